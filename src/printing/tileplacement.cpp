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

void walkTiles(const Tamanho& tamanho, TileWalker& walker,
               const std::function<void(std::int32_t, std::int32_t)>& tile) {
    walker.Largura = tamanho.Largura;
    walker.Altura = tamanho.Altura;
    walker.EspacoX = tamanho.EspacoX;
    walker.EspacoY = tamanho.EspacoY;
    walker.PosX = tamanho.InicioX;
    for (std::int32_t coluna = 1; coluna <= tamanho.Colunas; ++coluna) {
        if (coluna > 1) {
            walker.PosX += walker.EspacoX + walker.Largura;
            // The one adjusted column shifts itself and, through PosX, every column after it.
            if (coluna == tamanho.AjusteColuna)
                walker.PosX += tamanho.AjusteX;
        }
        walker.PosY = tamanho.InicioY;
        for (std::int32_t linha = 1; linha <= tamanho.Linhas; ++linha) {
            tile(walker.PosX, walker.PosY);
            walker.PosY += walker.EspacoY + walker.Altura;
        }
    }
}

QVector<QRect> tileRects(const Tamanho& tamanho) {
    QVector<QRect> rects;
    rects.reserve(tamanho.tiles());
    TileWalker walker;
    walkTiles(tamanho, walker, [&](std::int32_t posX, std::int32_t posY) {
        rects.append(QRect(posX - tamanho.Largura, posY, tamanho.Largura, tamanho.Altura));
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
                                  sheet.frameOf(which), sheet.girado);
        else
            platform.paintPicture(picture(which), static_cast<float>(tile.x()),
                                  static_cast<float>(tile.y()), tile.width(), tile.height(),
                                  sheet.frameOf(which), sheet.girado);
    };
    if (sheet.tamanho)
        walkTiles(*sheet.tamanho, walker, paintTile);
    else // a layout of the user's own: its packed tiles, column by column
        for (int n = 0; n < sheet.tiles.size(); ++n)
            paintTile(0, 0);
    for (const QLineF& mark : sheet.marks)
        platform.paintLine(mark, CutMarkWidth);
}

} // namespace quillon
