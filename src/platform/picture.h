// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

namespace quillon {

/**
 * A loaded picture, cheap to copy. A picture read from a file keeps the
 * file's encoded bytes and a reduced decoded image; the printer
 * decodes the bytes again at the size the page needs, so a 50-megapixel photo
 * is never held decoded in full. A picture made in code holds its image.
 * The default picture is empty: its handle is 0.
 */
class Picture {
public:
    Picture() = default;

    static Picture fromImage(const QImage& image);
    /** size is the picture's size as shown, after its EXIF orientation. */
    static Picture fromEncoded(QByteArray encoded, QByteArray format, QSize size, QImage preview);

    bool isNull() const { return !m_data; }
    /** 0 for the empty picture, otherwise a number unique to this load. */
    qint32 handle() const { return m_data ? m_data->handle : 0; }
    QSize size() const { return m_data ? m_data->size : QSize(); }
    /**
     * A decoded image, reduced for the screen and the common tile sizes; for
     * a picture made in code, the picture itself.
     */
    QImage preview() const { return m_data ? m_data->preview : QImage(); }
    /** The file's bytes; empty for a picture made in code. */
    QByteArray encoded() const { return m_data ? m_data->encoded : QByteArray(); }
    QByteArray format() const { return m_data ? m_data->format : QByteArray(); }

private:
    struct Data {
        qint32 handle;
        QByteArray encoded;
        QByteArray format;
        QSize size;
        QImage preview;
    };
    std::shared_ptr<const Data> m_data;
};

} // namespace quillon
