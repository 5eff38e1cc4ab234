// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

namespace quillon {

struct Sheet;

/** Which picture every tile of every sheet shows, when several share a layout. */
struct Sharing {
    /** Per sheet, per tile in painting order: the picture's index, or -1 for none. */
    QVector<QVector<int>> sheets;
    /** How many tiles each picture got, over all the sheets. */
    QVector<int> tiles;
};

/**
 * Shares the printed tiles of `grid` among pictures, in the list's order:
 * `counts` holds each picture's number of tiles, 0 for an equal share.
 * Pictures with a number take their tiles one after another in reading
 * order (rows from the top, left to right), over as many sheets as they
 * need, every one full but the last. The pictures without one share the
 * printed tiles left on the last sheet (a sheet of their own when none are
 * left), equally, the first ones getting one more where the tiles do not
 * divide evenly. No pictures, or a grid without printed tiles: no sheets.
 */
Sharing share(const Sheet& grid, const QVector<int>& counts);

} // namespace quillon
