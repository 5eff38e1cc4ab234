// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sheet.h"

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

namespace quillon {

/** The colours of the drawn sheet: what the printer cannot print, and what it cuts. */
inline const QColor UnprintableShade(200, 200, 200);
inline const QColor CutRed(230, 0, 0);
/** A printed tile's edge in a view, where no cut marks show it. */
inline const QColor TileEdge(170, 170, 170);

/**
 * The size in pixels of one tile of `sheet` drawn with its paper at
 * `paper`, upright as tileImage() makes it: turned tiles are as wide as
 * they are high on the paper.
 */
QSize tilePixels(const Sheet& sheet, const QRectF& paper);

/** The tile of `sheet` under `position` (pixels) when its paper is drawn at `paper`; -1 for none.
 */
int tileAt(const Sheet& sheet, const QRectF& paper, QPointF position);

/**
 * The picture as one tile shows it, `size` pixels: its part `frame` (all of
 * it when empty) stretched to the tile, mirrored left to right if `mirror`.
 * `image` is the picture decoded at any size; `pictureSize` its own size,
 * in which the frame is given; beyond its edges the frame shows `surround`
 * (the picture's own, see Picture::surround()).
 */
QImage tileImage(const QImage& image, QSize pictureSize, const QRectF& frame, bool mirror,
                 QSize size, QColor surround = {});

/**
 * What a tile image made by tileImage() depends on, as a key: the picture
 * (its cache key or handle), the size, and the sheet's frame and mirror.
 */
QString tileKey(qint64 picture, QSize size, const Sheet& sheet);

/**
 * Draws `sheet` on its A4 paper, seen from above, into the rectangle `paper`
 * (pixels): the paper white, what the printer cannot print shaded, every
 * printed tile with `tile` (from tileImage(), or a plain tile when it is
 * null; turned a quarter counter-clockwise into a sheet's turned tiles), a
 * dashed outline for a tile switched off, in red whatever part of a printed
 * tile falls outside the printable area, and the cut marks. With
 * `outlines` (a view, never a print), each printed tile's edge in grey where
 * no cut marks show it: white tiles on white paper have no edge otherwise.
 */
void drawSheet(QPainter& painter, const QRectF& paper, const Sheet& sheet, const QImage& tile,
               bool outlines = false);
/** The same for a sheet of several pictures: each tile drawn with its picture's `tiles` image. */
void drawSheet(QPainter& painter, const QRectF& paper, const Sheet& sheet,
               const QVector<QImage>& tiles, bool outlines = false,
               const QColor& paperColour = Qt::white);

} // namespace quillon
