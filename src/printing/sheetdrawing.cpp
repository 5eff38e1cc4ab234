// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheetdrawing.h"

#include "picture.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillon {

namespace {

// Points on the printer's page to pixels on the drawn paper.
QTransform pageToPixels(const Sheet& sheet, const QRectF& paper) {
    // The scale from page points to pixels comes from the widths alone and is used on both axes.
    // The product applies left to right: shift by the page's place on the paper, scale, then move
    // to the drawn rectangle. For example, a 595-point paper drawn 1190 pixels wide gives a scale
    // of 2, so a page point (10, 10) with origin (5, 5) lands 30 pixels right of and below the
    // rectangle's corner.
    const double scale = paper.width() / sheet.paperSize.width();
    const QPointF origin = pageOnPaper(sheet);
    return QTransform::fromTranslate(origin.x(), origin.y()) * QTransform::fromScale(scale, scale) *
           QTransform::fromTranslate(paper.left(), paper.top());
}

} // namespace

QSize tilePixels(const Sheet& sheet, const QRectF& paper) {
    // A sheet with no tiles has no tile size.
    if (sheet.tiles.isEmpty())
        return {};
    // The size is measured on the first tile; sides round up and are at least 1 pixel. For
    // example, 99.2 x 140.1 gives 100 x 141, or 141 x 100 when turned.
    const QRectF r = pageToPixels(sheet, paper).mapRect(sheet.tileOnPage(0));
    const QSize size(std::max(1, int(std::ceil(r.width()))),
                     std::max(1, int(std::ceil(r.height()))));
    return sheet.turned ? size.transposed() : size;
}

int tileAt(const Sheet& sheet, const QRectF& paper, QPointF position) {
    const QTransform toPixels = pageToPixels(sheet, paper);
    // Returns the first tile, in index order, whose drawn rectangle holds the point.
    for (int i = 0; i < sheet.tiles.size(); ++i)
        if (toPixels.mapRect(sheet.tileOnPage(i)).contains(position))
            return i;
    return -1;
}

QImage tileImage(const QImage& image, QSize pictureSize, const QRectF& frame, bool mirror,
                 QSize size, QColor surround) {
    if (image.isNull() || size.isEmpty() || pictureSize.isEmpty())
        return {};
    QImage part = image;
    // The frame is in the picture's own pixels, not the decoded image's, so cutOut gets both
    // sizes.
    if (!frame.isEmpty())
        part = cutOut(image, QSizeF(pictureSize), frame, surround);
    // The aspect ratio is ignored: the part is stretched to the tile whatever its shape.
    part = part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return mirror ? part.mirrored(true, false) : part;
}

QString tileKey(qint64 picture, QSize size, const Sheet& sheet) {
    const QRectF& f = sheet.frame;
    // The fields are separated by spaces, so neighbouring numbers cannot run together into another
    // key.
    return QStringLiteral("%1 %2x%3 %4 %5 %6 %7 %8")
        .arg(picture)
        .arg(size.width())
        .arg(size.height())
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .arg(sheet.mirror);
}

void drawSheet(QPainter& painter, const QRectF& paper, const Sheet& sheet, const QImage& tile,
               bool outlines) {
    // The single image is picture 0's. Tiles of other pictures find no image in the vector and are
    // drawn plain.
    drawSheet(painter, paper, sheet, QVector<QImage>{tile}, outlines);
}

void drawSheet(QPainter& painter, const QRectF& paper, const Sheet& sheet,
               const QVector<QImage>& tiles, bool outlines, const QColor& paperColour) {
    painter.save();
    painter.setClipRect(paper);
    painter.fillRect(paper, paperColour);
    const QTransform toPixels = pageToPixels(sheet, paper);
    const QRectF printable = toPixels.mapRect(sheet.paper.printable);

    QPainterPath unprintable;
    unprintable.addRect(paper);
    QPainterPath printablePath;
    printablePath.addRect(printable);
    // The shade covers the paper minus the printable rectangle.
    painter.fillPath(unprintable.subtracted(printablePath), UnprintableShade);

    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < sheet.tiles.size(); ++i) {
        const QRectF r = toPixels.mapRect(sheet.tileOnPage(i));
        if (!sheet.printed.at(i)) {
            // Switched off: an empty outline where it would print.
            painter.setPen(QPen(QColor(150, 150, 150), 0, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            continue;
        }
        // A picture index beyond `tiles` yields a null image, which is drawn as a plain tile.
        const QImage tile = tiles.value(sheet.pictureAt(i));
        if (tile.isNull()) {
            painter.fillRect(r, QColor(225, 232, 242));
            painter.setPen(QPen(QColor(120, 130, 150), 0));
            painter.drawRect(r);
        } else if (sheet.turned) {
            // The upright tile turned a quarter counter-clockwise, as printed.
            painter.save();
            // Moving the origin to the tile's bottom-left corner and rotating by -90 degrees lays
            // the image's width along the tile's height. That is why the target rectangle is
            // height by width.
            painter.translate(r.left(), r.top() + r.height());
            painter.rotate(-90);
            painter.drawImage(QRectF(0, 0, r.height(), r.width()), tile);
            painter.restore();
        } else {
            painter.drawImage(r, tile);
        }
        // Tile edges are skipped when there are cut marks, which already show them.
        if (outlines && sheet.marks.isEmpty()) {
            painter.setPen(QPen(TileEdge, 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
        }
        // Only the part of the tile outside the printable rectangle turns red.
        if (sheet.clipped(i)) {
            QPainterPath outside;
            outside.addRect(r);
            painter.fillPath(outside.subtracted(printablePath), CutRed);
        }
    }
    if (!sheet.marks.isEmpty()) {
        // Twips from the printable corner to pixels; at least a pixel wide.
        const QTransform marksToPixels = sheet.paper.twipsToPage() * toPixels;
        painter.setPen(QPen(Qt::black, 0));
        for (const QLineF& mark : sheet.marks)
            painter.drawLine(marksToPixels.map(mark));
    }
    painter.restore();
}

} // namespace quillon
