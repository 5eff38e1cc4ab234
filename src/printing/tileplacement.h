// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "layouts.h"

#include <QRect>
#include <QVector>

#include <cstdint>
#include <functional>

namespace quillon {

class Platform;
class Picture;

/** Where the walk stands, in twips; the values of its last step stay after a job. */
struct TileWalker {
    std::int32_t PosX = 0;    ///< right edge of the current column
    std::int32_t PosY = 0;    ///< top of the next tile of the current column
    std::int32_t Largura = 0; ///< tile width
    std::int32_t Altura = 0;  ///< tile height
    std::int32_t EspacoX = 0; ///< horizontal gap between columns
    std::int32_t EspacoY = 0; ///< vertical gap between tiles
};

/**
 * Walks the tiles of `tamanho` column by column from the left, each column
 * from the top, calling `tile(PosX, PosY)` with the tile's right edge and top.
 */
void walkTiles(const Tamanho& tamanho, TileWalker& walker,
               const std::function<void(std::int32_t posX, std::int32_t posY)>& tile);

/** Every tile of `tamanho` as a rectangle in twips, in the order they are painted. */
QVector<QRect> tileRects(const Tamanho& tamanho);

struct Sheet;

/**
 * Paints `picture()`, or the part of it the sheet's frame chooses, into
 * every printed tile of `sheet` on the current printer's begun document,
 * where the sheet places it, mirrored left to right unless the sheet says
 * otherwise and turned with the sheet's turned tiles, walking the layout
 * column by column; then its cut marks; then ends
 * the document. The picture is
 * fetched afresh for every tile. On a failure the document is thrown away
 * and the error passes on.
 */
void ImprimeFolha(const Sheet& sheet, Platform& platform, TileWalker& walker,
                  const std::function<Picture()>& picture);

/**
 * Paints one sheet on the begun document's page: each printed tile with
 * the picture the sheet gives it (`picture(index)` fetches it), its frame
 * and mirror, then the cut marks. The document stays open.
 */
void PintaFolha(const Sheet& sheet, Platform& platform, TileWalker& walker,
                const std::function<Picture(int)>& picture);

} // namespace quillon
