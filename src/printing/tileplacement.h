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
void walkTiles(const Tamanho& layout, TileWalker& walker,
               const std::function<void(std::int32_t posX, std::int32_t posY)>& tile);

/** Every tile of `tamanho` as a rectangle in twips, in the order they are painted. */
QVector<QRect> tileRects(const Tamanho& layout);

struct Sheet;

/**
 * Paints one sheet on the current printer's begun document: each printed
 * tile with the picture the sheet gives it (`picture(index)` fetches it,
 * afresh for every tile), where the sheet places it, its frame, mirrored
 * left to right unless the sheet says otherwise and turned with the sheet's
 * turned tiles, walking the layout column by column; then the cut marks.
 * The document stays open for the print job to end.
 */
void ImprimeFolha(const Sheet& sheet, Platform& platform, TileWalker& walker,
                  const std::function<Picture(int)>& picture);

} // namespace quillon
