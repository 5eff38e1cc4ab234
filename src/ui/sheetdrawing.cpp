// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheetdrawing.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillon {

namespace {

// Points on the printer's page to pixels on the drawn paper.
QTransform pageToPixels(const Sheet& sheet, const QRectF& paper) {
    const double scale = paper.width() / papelA4().width();
    const QPointF origin = paginaNoPapel(sheet);
    return QTransform::fromTranslate(origin.x(), origin.y()) *
           QTransform::fromScale(scale, scale) *
           QTransform::fromTranslate(paper.left(), paper.top());
}

} // namespace

QSize tilePixels(const Sheet& sheet, const QRectF& paper) {
    if (sheet.tiles.isEmpty())
        return {};
    const QRectF r = pageToPixels(sheet, paper).mapRect(sheet.tileOnPage(0));
    return QSize(std::max(1, int(std::ceil(r.width()))), std::max(1, int(std::ceil(r.height()))));
}

QImage tileImage(const QImage& picture, QSize size) {
    if (picture.isNull() || size.isEmpty())
        return {};
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .mirrored(true, false);
}

void drawSheet(QPainter& painter, const QRectF& paper, const Sheet& sheet, const QImage& tile) {
    painter.save();
    painter.setClipRect(paper);
    painter.fillRect(paper, Qt::white);
    const QTransform toPixels = pageToPixels(sheet, paper);
    const QRectF printable = toPixels.mapRect(sheet.paper.printable);

    QPainterPath unprintable;
    unprintable.addRect(paper);
    QPainterPath printablePath;
    printablePath.addRect(printable);
    painter.fillPath(unprintable.subtracted(printablePath), UnprintableShade);

    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < sheet.tiles.size(); ++i) {
        const QRectF r = toPixels.mapRect(sheet.tileOnPage(i));
        if (tile.isNull()) {
            painter.fillRect(r, QColor(225, 232, 242));
            painter.setPen(QPen(QColor(120, 130, 150), 0));
            painter.drawRect(r);
        } else {
            painter.drawImage(r, tile);
        }
        if (sheet.clipped(i)) {
            QPainterPath outside;
            outside.addRect(r);
            painter.fillPath(outside.subtracted(printablePath), CutRed);
        }
    }
    painter.restore();
}

} // namespace quillon
