// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture.h"

#include <atomic>

namespace quillon {

namespace {
qint32 nextHandle() {
    static std::atomic<qint32> counter{0};
    return ++counter;
}
} // namespace

Picture Picture::fromImage(const QImage& image) {
    if (image.isNull())
        return {};
    Picture p;
    p.m_data = std::make_shared<const Data>(Data{nextHandle(), {}, {}, image.size(), image});
    return p;
}

Picture Picture::fromEncoded(QByteArray encoded, QByteArray format, QSize size, QImage preview) {
    Picture p;
    p.m_data = std::make_shared<const Data>(
        Data{nextHandle(), std::move(encoded), std::move(format), size, std::move(preview)});
    return p;
}

} // namespace quillon
