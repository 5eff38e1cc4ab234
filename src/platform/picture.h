// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

namespace quillon {

/** What a picture read from a file keeps decoded. */
enum class Kept {
    Reduced, ///< enough for the screen and the common tile sizes
    /**
     * All of it, within a budget: a picture framed on a face has its tile
     * cut from the small part around the face, which needs the photo's own
     * pixels; reduced, it would be decoded a second time in full to print.
     */
    Whole,
};

/**
 * A loaded picture, cheap to copy and safe to share between threads. A
 * picture read from a file keeps the file's encoded bytes, a reduced decoded
 * image and the way to decode the bytes again, so that a printer gets the
 * picture at the size its page needs and a 50-megapixel photo is never held
 * decoded in full. A picture made in code holds its image. The default
 * picture is empty: its handle is 0.
 */
class Picture {
public:
    /** Decodes the picture's bytes at a given size, upright and in sRGB. */
    using Decoder = std::function<QImage(QSize wanted)>;

    Picture() = default;

    static Picture fromImage(const QImage& image);
    /**
     * size is the picture's size as shown, after its orientation; preview
     * the kept decoded image; decode decodes `encoded` again at any size.
     */
    static Picture fromEncoded(QByteArray encoded, QByteArray format, QSize size, QImage preview,
                               Decoder decode);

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

    /**
     * The picture at `wanted` pixels (stretched to it, never enlarged beyond
     * the picture's own size on either axis): from the kept image when that
     * is large enough, otherwise decoded again from the file's bytes.
     * Throws RuntimeError when those bytes no longer decode.
     */
    QImage image(QSize wanted) const;
    /**
     * The part `source` of the picture (in its own pixels; all of it when
     * empty) at `wanted` pixels: decoded at the scale that gives the part
     * those pixels, so that a face cut from a photo stays sharp, then cut out.
     * Where `source` reaches beyond the picture, that room is the picture's
     * surround() colour (it is left out when the picture has none).
     */
    QImage part(const QRectF& source, QSize wanted) const;
    /**
     * The colour that continues the picture beyond its edges: a portrait
     * given a plain background can be framed with more room round the head
     * than the photo has. Invalid for every other picture.
     */
    QColor surround() const { return m_data ? m_data->surround : QColor(); }

    /** Makes, of an image of the whole picture at any size, the same image retouched. */
    using Retouch = std::function<QImage(const QImage& image)>;
    /**
     * This picture retouched: every image it gives, the kept one (retouched
     * now) and those decoded later, passes through `retouch`. A new handle,
     * so that nothing drawn of the picture as it was is taken for it.
     * Its kept image is `keptScale` times the picture's size where that is
     * less than this one's (decoded again from the file).
     */
    Picture retouched(Retouch retouch, QColor surround = {}, double keptScale = 1) const;

private:
    struct Data {
        qint32 handle;
        QByteArray encoded;
        QByteArray format;
        QSize size;
        QImage preview;
        Decoder decode;
        QColor surround;
    };
    std::shared_ptr<const Data> m_data;
};

/**
 * The part `source` (in the pixels of a picture of size `whole`) of `image`,
 * which shows that whole picture at any scale. Beyond the picture's edges
 * the part is `surround` where that colour is valid; otherwise it is cut
 * to what the picture has.
 */
QImage cutOut(const QImage& image, QSizeF whole, const QRectF& source, QColor surround = {});

} // namespace quillon
