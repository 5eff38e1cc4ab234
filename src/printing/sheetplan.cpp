// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheetplan.h"

#include "sharing.h"

#include <QMap>

#include <algorithm>
#include <numeric>

namespace quillon {

// Gives the crop rectangle in the picture's own pixels for picture `index`. It is empty when the
// picture has no size, and it is also empty for a mode the switch does not handle. Only the
// identity-document branch can set `adjusted`.
QRectF frameOf(const SheetDocument& document, int index, const Preparation& prepared,
               bool* adjusted) {
    const SheetPicture& picture = document.picture(index);
    if (picture.size.isEmpty())
        return {};
    const QSizeF size(picture.size);
    const double aspect = document.tileAspect();
    // A levelled picture's frames keep clear of the corners its turn brought in.
    const Levelling levelling = prepared.used() ? prepared.levelling : Levelling{};
    switch (picture.frame) {
    case FrameMode::Stretch:
        return QRectF(QPointF(), size);
    case FrameMode::Fill:
        return keptInPhoto(centredFrame(size, aspect), size, levelling);
    case FrameMode::Face:
        // Face mode without a found face falls back to the same centred crop as Fill, minus the
        // levelling clamp.
        if (!prepared.used() || !prepared.face)
            return centredFrame(size, aspect);
        // A picture given a plain background goes on beyond its edges in it.
        if (const IdDocument* d = document.idDocument())
            return frameIdDocument(size, *prepared.face, aspect, prepared.top, bandsOf(*d),
                                   levelling, adjusted, prepared.roomBeyond());
        return frameFace(size, *prepared.face, aspect, prepared.top, levelling);
    case FrameMode::Manual:
        // A manual frame is returned exactly as stored, without being centred or kept inside the
        // photo.
        return picture.hand;
    }
    return {};
}

// Stretch pictures get an empty rectangle instead of their full size. `prepared.value(i)` yields a
// default, unused Preparation when `prepared` is shorter than the picture list.
QVector<QRectF> framesOf(const SheetDocument& document, const QVector<Preparation>& prepared) {
    QVector<QRectF> frames;
    for (int i = 0; i < document.pictureCount(); ++i)
        frames << (document.picture(i).frame == FrameMode::Stretch
                       ? QRectF()
                       : frameOf(document, i, prepared.value(i)));
    return frames;
}

namespace {

SheetOptions optionsOf(const SheetDocument& document) {
    SheetOptions options;
    options.tilesOff = document.tilesOff();
    options.cutMarks = document.cutMarks();
    options.mirror = document.mirrored();
    return options;
}

Sheet lay(const SheetDocument& document, const PrinterGeometry& printer,
          const SheetOptions& options) {
    // A layout the document keeps for this printer wins over its general layout.
    if (const auto own = document.ownLayoutOn(printer))
        return laySheet(*own, printer, options);
    return laySheet(document.layout(), printer, options);
}

// The printed tiles of `sheet`, in reading order, as painting indexes.
QVector<int> inReadingOrder(const Sheet& sheet) {
    QVector<int> places;
    for (int i = 0; i < sheet.tiles.size(); ++i)
        if (sheet.printed.at(i))
            places << i;
    // Painting indexes are ordered by printed tile number. A tile missing from `numbers` sorts as
    // 0.
    std::sort(places.begin(), places.end(),
              [&](int a, int b) { return sheet.numbers.value(a) < sheet.numbers.value(b); });
    return places;
}

// The tiles of `grid` given a picture by hand that it prints, by painting index.
QMap<int, int> tilesByHandOn(const SheetDocument& document, const Sheet& grid) {
    QMap<int, int> byHand;
    const QMap<int, int>& given = document.tilesByHand();
    for (int i = 0; i < grid.tiles.size(); ++i) {
        // `tilesByHand` is keyed by tile number, not painting index, so each tile's number is
        // looked up. Pictures out of range and unprinted tiles are dropped.
        const int picture = given.value(grid.numbers.at(i), -1);
        if (picture >= 0 && picture < document.pictureCount() && grid.printed.at(i))
            byHand.insert(i, picture);
    }
    return byHand;
}

QVector<int> countsOf(const SheetDocument& document) {
    QVector<int> counts;
    for (const SheetPicture& p : document.pictures())
        counts << p.count;
    return counts;
}

} // namespace

Sheet layGrid(const SheetDocument& document, const PrinterGeometry& printer) {
    return lay(document, printer, optionsOf(document));
}

// For example, take first=10, every=12 and counts {7,8,0}. Then counted=15, and 15%10=5, so the
// zero-count picture takes the 5 left and tiles=20. That leaves (20-10+11)/12=1 more sheet, so 2
// in all. With counted=20 the sharers get a whole extra 10, which gives 3.
int sheetsNeeded(const SheetDocument& document, const Sheet& grid) {
    // A single picture fills one sheet whatever its count.
    if (document.pictureCount() < 2)
        return 1;
    // The first sheet shares the tiles not given by hand; the next ones, every printed tile.
    const int first = grid.printedTiles() - int(tilesByHandOn(document, grid).size());
    const int every = grid.printedTiles();
    // No tile to share on the first sheet, or none at all, means the formula would divide by zero,
    // so one sheet is reported.
    if (first <= 0 || every <= 0)
        return 1;
    const QVector<int> counts = countsOf(document);
    const qint64 counted = std::accumulate(counts.begin(), counts.end(), qint64(0));
    const bool sharers = counts.contains(0);
    // The pictures without a count share what the counted ones leave of their
    // last sheet, or a sheet of their own.
    const qint64 tiles =
        counted + (sharers ? (counted % first == 0 ? first : first - counted % first) : 0);
    // The cap keeps the qint64 quotient inside int; anything above MaxSheets is only reported,
    // never laid.
    return 1 + int(std::min<qint64>((std::max<qint64>(0, tiles - first) + every - 1) / every,
                                    qint64(MaxSheets) * 1000));
}

QVector<Sheet> laySheets(const SheetDocument& document, const PrinterGeometry& printer,
                         const QVector<QRectF>& frames) {
    SheetOptions options = optionsOf(document);
    // The first frame is set even for one picture, which lays with it alone.
    options.frame = frames.value(0);
    if (document.pictureCount() < 2)
        return {lay(document, printer, options)};
    // Several pictures share the tiles, over as many sheets as their counts need.
    options.frames = frames;
    Sheet grid = lay(document, printer, options);
    const int needed = sheetsNeeded(document, grid);
    // Too many sheets yields just the grid carrying the count, which tooManySheets() then reports.
    if (needed > MaxSheets) {
        grid.sheetCount = needed;
        return {grid};
    }
    // Tiles given a picture by hand, on the first sheet, are outside the
    // sharing: the counts count the others.
    Sheet shared = grid;
    const QMap<int, int> byHand = tilesByHandOn(document, grid);
    for (auto it = byHand.cbegin(); it != byHand.cend(); ++it)
        shared.printed[it.key()] = false;
    const Sharing sharing = share(shared, countsOf(document));
    // Nothing shared and nothing by hand leaves the grid as laid.
    if (sharing.sheets.isEmpty() && byHand.isEmpty())
        return {grid};
    // The pictures in the order the sharing gives them, laid again: the
    // first sheet on the tiles left to it, the next ones on every tile.
    const QVector<int> firstPlaces = inReadingOrder(shared);
    const QVector<int> places = inReadingOrder(grid);
    QVector<int> sequence;
    // Each sharing sheet maps painting places to pictures, -1 for none. Reading them in
    // first-sheet reading order gives one flat queue of pictures.
    for (const QVector<int>& sheet : sharing.sheets)
        for (int place : firstPlaces)
            if (sheet.at(place) >= 0)
                sequence << sheet.at(place);
    // The first sheet holds the hand-given tiles, then the start of the queue on the free places.
    QVector<QVector<int>> pictureOf{QVector<int>(grid.tiles.size(), -1)};
    for (auto it = byHand.cbegin(); it != byHand.cend(); ++it)
        pictureOf[0][it.key()] = it.value();
    qsizetype k = 0;
    for (int place : firstPlaces)
        if (k < sequence.size())
            pictureOf[0][place] = sequence.at(k++);
    // Later sheets take the rest of the queue over every printed place. The `places` check stops
    // an endless loop when nothing is printed.
    while (k < sequence.size() && !places.isEmpty()) {
        QVector<int> sheet(grid.tiles.size(), -1);
        for (int place : places)
            if (k < sequence.size())
                sheet[place] = sequence.at(k++);
        pictureOf << sheet;
    }
    QVector<Sheet> sheets;
    // The total is set before laying, so each sheet knows both its own number and the count.
    options.sheetCount = int(pictureOf.size());
    for (int f = 0; f < pictureOf.size(); ++f) {
        options.pictureOf = pictureOf.at(f);
        options.sheetNumber = f + 1;
        sheets << lay(document, printer, options);
    }
    return sheets;
}

QString tooManySheets(const QVector<Sheet>& sheets) {
    // Only the first sheet's count is read; laySheets sets the same count on every sheet it
    // returns.
    const int count = sheets.isEmpty() ? 0 : sheets.first().sheetCount;
    if (count <= MaxSheets)
        return {};
    return QStringLiteral("São %1 folhas: mais de %2 num trabalho.").arg(count).arg(MaxSheets);
}

QVector<int> tilesOf(const QVector<Sheet>& sheets, int pictures) {
    QVector<int> tiles(pictures, 0);
    // When the sheets are refused, every picture counts zero tiles.
    if (!tooManySheets(sheets).isEmpty())
        return tiles;
    for (const Sheet& sheet : sheets)
        for (int i = 0; i < sheet.tiles.size(); ++i)
            if (sheet.printed.at(i) && sheet.pictureAt(i) >= 0 && sheet.pictureAt(i) < pictures)
                ++tiles[sheet.pictureAt(i)];
    return tiles;
}

// Joins runs of consecutive ascending numbers, so {3,4,5,9} becomes "3-5, 9". Input that is not in
// ascending order splits into separate parts.
QString tileList(const QVector<int>& numbers) {
    QStringList parts;
    for (int i = 0; i < numbers.size();) {
        int j = i;
        while (j + 1 < numbers.size() && numbers.at(j + 1) == numbers.at(j) + 1)
            ++j;
        parts << (j == i ? QString::number(numbers.at(i))
                         : QStringLiteral("%1-%2").arg(numbers.at(i)).arg(numbers.at(j)));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

// Warns about tiles that are switched off or given by hand but have numbers above this grid's tile
// count, so they cannot be on this sheet. Each kind gets a line of its own.
QStringList tilesNotOnSheet(const SheetDocument& document, const Sheet& grid) {
    const int count = int(grid.tiles.size());
    // "o quadro 64, desligado, ficou" or "os quadros 64-70, desligados, ficaram".
    const auto said = [&](const QVector<int>& numbers, const QString& how) {
        const bool one = numbers.size() == 1;
        return QStringLiteral("Aviso: esta folha tem %1: %2 %3, %4, %5 de fora")
            .arg(tilesText(count), one ? QStringLiteral("o quadro") : QStringLiteral("os quadros"),
                 tileList(numbers), how.arg(one ? QString() : QStringLiteral("s")),
                 one ? QStringLiteral("ficou") : QStringLiteral("ficaram"));
    };
    QStringList lines;
    QVector<int> off;
    // The numbers keep the document's order, and tileList() groups only those that are adjacent in
    // it.
    for (int n : document.tilesOff())
        if (n > count)
            off << n;
    if (!off.isEmpty())
        lines << said(off, QStringLiteral("desligado%1"));
    QVector<int> byHand;
    const QMap<int, int>& given = document.tilesByHand();
    // QMap iterates in ascending key order, so the tile numbers reach tileList() sorted.
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        if (it.key() > count)
            byHand << it.key();
    if (!byHand.isEmpty())
        lines << said(byHand, QStringLiteral("dado%1 à mão a uma imagem"));
    return lines;
}

} // namespace quillon
