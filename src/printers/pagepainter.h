// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture.h"

#include <QHash>
#include <QImage>
#include <QLineF>
#include <QRectF>

class QPainter;

namespace quillon {

/**
 * Paints pictures into twips rectangles on a painter whose origin is the
 * drawing area's top-left corner. The painter's transform maps twips to
 * device units once; every tile is drawn from one decoded image through a
 * mirroring transform, so a PDF embeds the picture only once however many
 * tiles it has.
 */
class PagePainter {
public:
    /**
     * deviceDpi: the painter's device units per inch. pictureDpi: the
     * resolution the picture is decoded for (the printer's own, at most).
     */
    PagePainter(QPainter& painter, double deviceDpi, double pictureDpi);

    /**
     * The picture's part `source` (all of it when empty) stretched into the
     * tile, as Platform::paintPicture() says: mirrored for a negative width,
     * turned a quarter counter-clockwise into a `turned` tile.
     */
    void paint(const Picture& picture, float x1, float y1, qint32 width1, qint32 height1,
               const QRectF& source = QRectF(), bool turned = false);
    /** A black line, in twips. */
    void line(const QLineF& line, double width);
    /** Black text, its baseline's left end at `at` (twips). */
    void text(const QPointF& at, const QString& text, double points);

private:
    QPainter& m_painter;
    double m_pictureDpi;
    QHash<QString, QImage> m_images; // each picture's part at its tiles' size, decoded once
};

} // namespace quillon
