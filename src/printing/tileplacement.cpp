// SPDX-License-Identifier: GPL-3.0-or-later
#include "tileplacement.h"

#include "opendocument.h"
#include "platform.h"
#include "sheet.h"

namespace quillon {

namespace {
// A tenth of a millimetre: thin, yet visible on any printer.
constexpr double CutMarkWidth = 0.1 * TwipsPerMm;
} // namespace

void walkTiles(const Tamanho& layout, TileWalker& walker,
               const std::function<void(std::int32_t, std::int32_t)>& tile) {
    walker.Largura = layout.Largura;
    walker.Altura = layout.Altura;
    walker.EspacoX = layout.EspacoX;
    walker.EspacoY = layout.EspacoY;
    walker.PosX = layout.InicioX;
    for (std::int32_t column = 1; column <= layout.Colunas; ++column) {
        if (column > 1) {
            walker.PosX += walker.EspacoX + walker.Largura;
            // The one adjusted column shifts itself and, through PosX, every column after it.
            if (column == layout.AjusteColuna)
                walker.PosX += layout.AjusteX;
        }
        walker.PosY = layout.InicioY;
        for (std::int32_t line = 1; line <= layout.Linhas; ++line) {
            tile(walker.PosX, walker.PosY);
            walker.PosY += walker.EspacoY + walker.Altura;
        }
    }
}

QVector<QRect> tileRects(const Tamanho& layout) {
    QVector<QRect> rects;
    rects.reserve(layout.tiles());
    TileWalker walker;
    walkTiles(layout, walker, [&](std::int32_t posX, std::int32_t posY) {
        rects.append(QRect(posX - layout.Largura, posY, layout.Largura, layout.Altura));
    });
    return rects;
}

void ImprimeFolha(const Sheet& sheet, Platform& platform, TileWalker& walker,
                  const std::function<Picture(int)>& picture) {
    int i = 0;
    const auto paintTile = [&](std::int32_t, std::int32_t) {
        const int index = i++;
        if (!sheet.printed.at(index))
            return; // switched off, or no picture's: its place stays empty
        const QRect& tile = sheet.tiles.at(index);
        const int which = sheet.pictureAt(index);
        // Mirrored, the picture is painted leftwards from the tile's right edge.
        if (sheet.mirror)
            platform.paintPicture(picture(which), static_cast<float>(tile.x() + tile.width()),
                                  static_cast<float>(tile.y()), -tile.width(), tile.height(),
                                  sheet.frameOf(which), sheet.turned);
        else
            platform.paintPicture(picture(which), static_cast<float>(tile.x()),
                                  static_cast<float>(tile.y()), tile.width(), tile.height(),
                                  sheet.frameOf(which), sheet.turned);
    };
    if (sheet.layout)
        walkTiles(*sheet.layout, walker, paintTile);
    else // a layout of the user's own: its packed tiles, column by column
        for (int n = 0; n < sheet.tiles.size(); ++n)
            paintTile(0, 0);
    for (const QLineF& mark : sheet.marks)
        platform.paintLine(mark, CutMarkWidth);
}

} // namespace quillon
