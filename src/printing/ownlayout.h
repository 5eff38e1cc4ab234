// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "papergeometry.h"

#include <QRect>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace quillon {

/**
 * A layout of the user's own: a tile size on a paper, packed as many times
 * as fit. Lengths in millimetres.
 */
struct OwnLayout {
    QString name;
    QString paper = QStringLiteral("A4"); ///< a name (A4, A5, A6, Carta, 10x15, 13x18, Postal) or WxH
    bool borderless = false;
    double widthMm = 0;  ///< tile width
    double heightMm = 0; ///< tile height
    double gapMm = 2;    ///< gap between tiles, both ways
    /** Tiles never turned, even where turned ones would fit more. */
    bool upright = false;

    QSizeF tileMm() const { return QSizeF(widthMm, heightMm); }
    bool operator==(const OwnLayout&) const = default;
};

/**
 * The sizes an own layout may have, in millimetres. The smallest tile is
 * the smallest sticker or label cut by hand; the largest paper is beyond
 * A3+ (329 x 483 mm, 13 x 19 in), the largest sheet a photo printer takes.
 * Together they keep a sheet to at most 50 x 50 tiles.
 */
inline constexpr double MinTileMm = 10;
inline constexpr double MaxPaperMm = 500;
inline constexpr double MaxGapMm = 100;

/**
 * Why `tamanho` is outside those sizes, in the user's words ("o quadro
 * deve ter de 10 a 500 mm de cada lado"); empty when it is within them.
 */
QString outOfBounds(const OwnLayout& layout);

/** The paper names the user can give, their sizes in millimetres, and how they are said. */
struct NamedPaper {
    const char* name;
    double width, height;
    const char* usual; ///< "10 x 15 cm (4 x 6 in)": the name shops sell it by
};
extern const NamedPaper namedPapers[7];

/** "35x45", "3,5 x 4,5", "101.6x152.4": millimetres, width by height; nullopt for anything else. */
std::optional<QSizeF> readTileSize(const QString& text);
/** A paper by its name (A4, A5, A6, Carta, 10x15, 13x18, Postal) or as WxH millimetres. */
std::optional<QSizeF> readPaper(const QString& text);

/**
 * The printer's paper of `mm` (within 3 mm on each side), borderless or
 * not; nullopt when it has none.
 */
std::optional<PaperGeometry> printerPaper(const PrinterGeometry& printer, QSizeF mm,
                                          bool borderless);

/**
 * A paper as the user reads it: "A4", "10 x 15 cm (4 x 6 in)" for a size
 * that is one of the named papers (within the slack), "100 x 150 mm"
 * otherwise.
 */
QString usualName(QSizeF mm);
/** The paper an own layout asks for ("10x15", "100x150"), as the user reads it. */
QString usualName(const QString& paper);

/** A page of `mm` printable to its edges, as a file's. */
PaperGeometry wholePage(QSizeF mm);

/** Tiles packed into a usable area: how many columns and rows, and where each tile lands. */
struct Packing {
    int columns = 0;
    int rows = 0;
    /**
     * Every tile turned a quarter: `tiles` are then as wide as the tile is
     * high, and as high as it is wide.
     */
    bool turned = false;
    /** In twips from the usable area's corner, column by column as the table's are painted. */
    QVector<QRect> tiles;
};
/**
 * As many tiles as fit in `usable` (twips): columns = floor((usable width +
 * gap) / (tile width + gap)), rows likewise, counted in whole hundredths of
 * a millimetre so that an exact fit is a fit; the block centred, every
 * position rounded to the twip. When `mayTurn`, the tiles turned a quarter
 * are packed the same way, and taken when more of them fit; as many either
 * way stay upright.
 */
Packing pack(QSizeF usableTwips, QSizeF tileMm, double gapMm, bool mayTurn);

/** How an own layout is kept in the settings, one text each. */
QString encodeLayout(const OwnLayout& t);
/** nullopt for a text that is no layout, or one outside the sizes allowed; `why` says which. */
std::optional<OwnLayout> decodeLayout(const QString& text, QString* why = nullptr);

/** "3,5 x 4,5 cm", "3,55 x 4,55 cm": a tile size as it is said, to the tenth of a millimetre. */
QString sizeInCm(QSizeF mm);
/** "1 quadro", "6 quadros". */
QString tilesText(qsizetype n);

} // namespace quillon
