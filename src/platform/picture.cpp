// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture.h"

#include <QPainter>
#include <QRectF>

#include <atomic>
#include <cmath>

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
    p.m_data = std::make_shared<const Data>(Data{nextHandle(), {}, {}, image.size(), image, {}, {}});
    return p;
}

Picture Picture::fromEncoded(QByteArray encoded, QByteArray format, QSize size, QImage preview,
                             Decoder decode) {
    Picture p;
    p.m_data =
        std::make_shared<const Data>(Data{nextHandle(), std::move(encoded), std::move(format), size,
                                          std::move(preview), std::move(decode), {}});
    return p;
}

QImage Picture::image(QSize wanted) const {
    if (!m_data)
        return {};
    const QSize target = wanted.boundedTo(m_data->size).expandedTo(QSize(1, 1));
    const QImage& kept = m_data->preview;
    // Most tiles need no more than the kept image: the file is not decoded again.
    const bool keptSuffices = kept.width() >= target.width() && kept.height() >= target.height();
    if (!m_data->decode || keptSuffices) {
        if (kept.size() == target)
            return kept;
        return kept.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return m_data->decode(target);
}

QImage Picture::part(const QRectF& source, QSize wanted) const {
    const QSizeF whole = size();
    if (source.isEmpty() || source == QRectF(QPointF(), whole))
        return image(wanted);
    const QImage decoded =
        image(QSize(int(std::ceil(whole.width() * wanted.width() / source.width())),
                    int(std::ceil(whole.height() * wanted.height() / source.height()))));
    return cutOut(decoded, whole, source, surround());
}

QImage cutOut(const QImage& image, QSizeF whole, const QRectF& source, QColor surround) {
    const double kx = image.width() / whole.width(), ky = image.height() / whole.height();
    const QRect cut =
        QRectF(source.x() * kx, source.y() * ky, source.width() * kx, source.height() * ky)
            .toAlignedRect();
    const QRect inside = cut.intersected(image.rect());
    if (!surround.isValid() || inside == cut)
        return image.copy(inside);
    QImage out(cut.size(), QImage::Format_RGB32);
    if (out.isNull())
        return image.copy(inside);
    out.fill(surround);
    QPainter(&out).drawImage(inside.topLeft() - cut.topLeft(), image, inside);
    return out;
}

Picture Picture::retouched(Retouch retouch, QColor surround, double keptScale) const {
    if (!m_data)
        return {};
    Picture p;
    // The file decoded again, retouched: the original's own kept image is
    // not held on to, only its way of decoding.
    Decoder decode;
    if (m_data->decode)
        decode = [again = m_data->decode, retouch](QSize wanted) { return retouch(again(wanted)); };
    // Kept smaller where asked (a close-up kept whole to find its face and
    // the top of the head to a pixel, whose tiles need far fewer pixels):
    // retouching 50 megapixels would take seconds and a gigabyte for
    // nothing. A tile that needs more decodes the file again.
    QImage kept;
    const QSize preview = m_data->preview.size();
    const QSize smaller(qRound(m_data->size.width() * keptScale),
                        qRound(m_data->size.height() * keptScale));
    if (m_data->decode && keptScale < 1 && smaller.width() < preview.width())
        kept = retouch(m_data->decode(smaller.expandedTo(QSize(1, 1))));
    else
        kept = retouch(m_data->preview);
    p.m_data = std::make_shared<const Data>(Data{nextHandle(), m_data->encoded, m_data->format,
                                                 m_data->size, std::move(kept), std::move(decode),
                                                 surround});
    return p;
}

} // namespace quillon
