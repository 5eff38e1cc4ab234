// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet.h"

#include "tileplacement.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace quillon {

namespace {
// Below half a twip a tile is inside: the printable area comes from
// hundredths of a millimetre, the tiles from whole twips.
constexpr double OverflowTolerance = 0.5;
} // namespace

namespace {

// Tiles are painted column by column: tile i is in row i % linhas, column
// i / linhas. Its number counts rows from the top, left to right, from 1.
int readingNumber(int columns, int rows, int i) {
    return (i % rows) * columns + i / rows + 1;
}

} // namespace

PaperGeometry choosePaper(const Tamanho& layout, const PrinterGeometry& printer) {
    if (printer.a4Borderless && (layout.borderless || printer.defaultBorderless))
        return *printer.a4Borderless;
    return printer.a4;
}

QRectF Sheet::printableTwips() const {
    return QRectF(0, 0, paper.printable.width() * TwipsPerPoint,
                  paper.printable.height() * TwipsPerPoint);
}

bool Sheet::clipped(int i) const {
    return overflow.at(i) > OverflowTolerance;
}

int Sheet::printedTiles() const {
    return int(std::count(printed.begin(), printed.end(), true));
}

// Only the tiles that print count: one switched off is never cut.
int Sheet::clippedTiles() const {
    int n = 0;
    for (int i = 0; i < overflow.size(); ++i)
        n += printed.at(i) && clipped(i);
    return n;
}

double Sheet::maxOverflowMm() const {
    double worst = 0;
    for (int i = 0; i < overflow.size(); ++i)
        if (printed.at(i) && clipped(i))
            worst = std::max(worst, overflow.at(i));
    return worst / TwipsPerMm;
}

namespace {

// Cut marks: 3 mm lines that start 1 mm clear of a tile's corner, in line
// with its edges, shortened to keep 1 mm clear of any other tile, and left
// out where fewer than 1 mm remain (between tiles that touch) or where any
// part would fall outside the printable area.
constexpr double MarkGap = 1.0 * TwipsPerMm;
constexpr double MarkLength = 3.0 * TwipsPerMm;
constexpr double MarkShortest = 1.0 * TwipsPerMm;

// The tiles near each place of the sheet, so that a mark is checked against
// the few tiles it may come near rather than all of them: a sheet of
// thousands of small tiles gets its marks at once.
class TilesNearby {
public:
    explicit TilesNearby(const QVector<QRect>& tiles) : m_tiles(tiles) {
        for (const QRect& t : tiles)
            m_bounds |= reach(t);
        m_columns = std::max(1, int(std::ceil(m_bounds.width() / Cell)));
        m_rows = std::max(1, int(std::ceil(m_bounds.height() / Cell)));
        m_cells.resize(qsizetype(m_columns) * m_rows);
        for (int i = 0; i < tiles.size(); ++i)
            forCells(reach(tiles.at(i)), [&](QVector<int>& cell) { cell.append(i); });
    }
    /** Calls `f` once with each tile whose reach meets `area`. */
    template <typename F> void near(const QRectF& area, F f) const {
        m_seen.clear();
        const_cast<TilesNearby*>(this)->forCells(area, [&](QVector<int>& cell) {
            for (int i : cell)
                if (!m_seen.contains(i)) {
                    m_seen.insert(i);
                    f(m_tiles.at(i));
                }
        });
    }

private:
    static constexpr double Cell = MarkGap + MarkLength;
    static QRectF reach(const QRect& t) {
        return QRectF(t).adjusted(-MarkGap, -MarkGap, MarkGap, MarkGap);
    }
    template <typename F> void forCells(const QRectF& area, F f) {
        const int c0 = std::max(0, int(std::floor((area.left() - m_bounds.left()) / Cell)));
        const int r0 = std::max(0, int(std::floor((area.top() - m_bounds.top()) / Cell)));
        const int c1 =
            std::min(m_columns - 1, int(std::floor((area.right() - m_bounds.left()) / Cell)));
        const int r1 =
            std::min(m_rows - 1, int(std::floor((area.bottom() - m_bounds.top()) / Cell)));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                f(m_cells[qsizetype(r) * m_columns + c]);
    }

    const QVector<QRect>& m_tiles;
    QRectF m_bounds;
    int m_columns = 1, m_rows = 1;
    QVector<QVector<int>> m_cells;
    mutable QSet<int> m_seen;
};

QVector<QLineF> cutMarksOf(const Sheet& sheet) {
    const QRectF area = sheet.printableTwips();
    const TilesNearby nearby(sheet.tiles);
    QVector<QLineF> marks;
    // Marks of touching corners fall on each other: each line once.
    std::set<std::array<double, 4>> drawn;
    auto add = [&](QPointF start, QPointF direction) {
        // How far the line may run before it comes within MarkGap of a tile.
        const bool horizontal = direction.x() != 0;
        const double from = horizontal ? start.x() : start.y();
        const double across = horizontal ? start.y() : start.x();
        const double sign = horizontal ? direction.x() : direction.y();
        double length = MarkLength;
        nearby.near(
            QRectF(start, start + direction * MarkLength).normalized().adjusted(-1, -1, 1, 1),
            [&](const QRect& t) {
                if (length < 0)
                    return;
                const double lo = (horizontal ? t.x() : t.y()) - MarkGap;
                const double hi = (horizontal ? t.x() + t.width() : t.y() + t.height()) + MarkGap;
                const double acrossLo = (horizontal ? t.y() : t.x()) - MarkGap;
                const double acrossHi =
                    (horizontal ? t.y() + t.height() : t.x() + t.width()) + MarkGap;
                if (!(across > acrossLo && across < acrossHi))
                    return;
                if (from > lo && from < hi) {
                    length = -1; // starts too close to another tile
                    return;
                }
                const double ahead = sign > 0 ? lo - from : from - hi;
                if (ahead >= 0)
                    length = std::min(length, ahead);
            });
        if (length < MarkShortest)
            return;
        const QLineF line(start, start + direction * length);
        if (!area.contains(line.p1()) || !area.contains(line.p2()))
            return;
        if (drawn.insert({line.x1(), line.y1(), line.x2(), line.y2()}).second)
            marks.append(line);
    };
    for (int i = 0; i < sheet.tiles.size(); ++i) {
        if (!sheet.printed.at(i))
            continue;
        const QRectF t(sheet.tiles.at(i));
        const double l = t.left(), r = t.left() + t.width(), top = t.top(),
                     b = t.top() + t.height();
        // Each corner: one mark along each of its two edges, pointing away.
        add(QPointF(l - MarkGap, top), QPointF(-1, 0));
        add(QPointF(l, top - MarkGap), QPointF(0, -1));
        add(QPointF(r + MarkGap, top), QPointF(1, 0));
        add(QPointF(r, top - MarkGap), QPointF(0, -1));
        add(QPointF(l - MarkGap, b), QPointF(-1, 0));
        add(QPointF(l, b + MarkGap), QPointF(0, 1));
        add(QPointF(r + MarkGap, b), QPointF(1, 0));
        add(QPointF(r, b + MarkGap), QPointF(0, 1));
    }
    return marks;
}

} // namespace

namespace {

// What every sheet gets once its paper and tiles are known: the printer's
// calibration, the tiles' numbers, which print and which the printer cuts,
// the cut marks, the frame and the mirror.
Sheet complete(Sheet sheet, const PrinterGeometry& printer, const SheetOptions& options) {
    sheet.printer = printer.printer;
    sheet.monochrome = !printer.colour;
    sheet.status = printer.status;
    sheet.offsetMm = printer.offsetMm;
    // The calibration moves every tile alike, to the nearest twip (1/57 mm).
    const QPoint offset(int(std::lround(printer.offsetMm.x() * TwipsPerMm)),
                        int(std::lround(printer.offsetMm.y() * TwipsPerMm)));
    for (int i = 0; i < sheet.tiles.size(); ++i) {
        sheet.tiles[i].translate(offset);
        sheet.numbers.append(readingNumber(sheet.columns, sheet.rows, i));
    }
    sheet.printed = QVector<bool>(sheet.tiles.size(), true);
    for (int i = 0; i < sheet.tiles.size(); ++i)
        sheet.printed[i] = !std::binary_search(options.tilesOff.begin(), options.tilesOff.end(),
                                               sheet.numbers.at(i));
    // A tile no picture was given (the last of several sheets) prints nothing.
    if (options.pictureOf.size() == sheet.tiles.size()) {
        sheet.pictureOf = options.pictureOf;
        for (int i = 0; i < sheet.tiles.size(); ++i)
            sheet.printed[i] = sheet.printed.at(i) && sheet.pictureOf.at(i) >= 0;
    }
    sheet.frames = options.frames;
    sheet.sheetNumber = options.sheetNumber;
    sheet.sheetCount = options.sheetCount;
    const QRectF area = sheet.printableTwips();
    sheet.overflow.reserve(sheet.tiles.size());
    for (const QRect& t : std::as_const(sheet.tiles)) {
        // QRect's right() is one short of the edge: use x + width.
        const double past =
            std::max({0.0, area.left() - t.x(), area.top() - t.y(),
                      t.x() + t.width() - area.right(), t.y() + t.height() - area.bottom()});
        sheet.overflow.append(past);
    }
    if (options.cutMarks)
        sheet.marks = cutMarksOf(sheet);
    sheet.frame = options.frame;
    sheet.mirror = options.mirror;
    return sheet;
}

} // namespace

Sheet laySheet(const Tamanho& layout, const PrinterGeometry& printer, const SheetOptions& options) {
    Sheet sheet;
    sheet.layout = &layout;
    sheet.name = layout.name().toString();
    sheet.tileSize = QSize(layout.Largura, layout.Altura);
    sheet.columns = layout.Colunas;
    sheet.rows = layout.Linhas;
    sheet.paperSize = a4Paper();
    sheet.paperName = QStringLiteral("A4");
    sheet.paperAsked = sheet.paperName;
    if (printer.a4Missing) {
        // Shown on A4, with no tile, and said; nothing can be printed.
        sheet.paper = wholePageA4().a4;
        sheet.noPaper = QStringLiteral("%1: a impressora não tem papel A4.").arg(printer.printer);
        return complete(sheet, printer, options);
    }
    sheet.paper = choosePaper(layout, printer);
    // A page printable to its edges (a file's) lacks nothing.
    sheet.borderlessMissing = layout.borderless && !sheet.paper.borderless &&
                              sheet.paper.printable != QRectF(QPointF(0, 0), sheet.paper.size);
    sheet.tiles = tileRects(layout);
    return complete(sheet, printer, options);
}

Sheet laySheet(const OwnLayout& layout, const PrinterGeometry& printer,
               const SheetOptions& options) {
    Sheet sheet;
    sheet.name = layout.name;
    const QSizeF mm = readPaper(layout.paper).value_or(QSizeF(210, 297));
    sheet.paperSize = mm * PointsPerMm;
    sheet.paperName = usualName(layout.paper);
    sheet.paperAsked = layout.paper;
    if (printer.printer.isEmpty()) {
        sheet.paper = wholePage(mm); // a file gets exactly the size asked
    } else {
        auto paper = layout.borderless ? printerPaper(printer, mm, true) : std::nullopt;
        sheet.borderlessMissing = layout.borderless && !paper;
        if (!paper)
            paper = printerPaper(printer, mm, false);
        // A photo printer prints its papers only edge to edge: there the
        // whole paper is the printable area the tiles are packed in.
        if (!paper && !layout.borderless)
            paper = printerPaper(printer, mm, true);
        if (!paper) {
            // Shown as asked, with no tile, and said; nothing can be printed
            // (not even on a paper with borders).
            sheet.paper = wholePage(mm);
            sheet.borderlessMissing = false;
            sheet.noPaper = QStringLiteral("%1: a impressora não tem papel %2.")
                                .arg(printer.printer, sheet.paperName);
            return complete(sheet, printer, options);
        }
        sheet.paper = *paper;
        sheet.paperSize = paper->borderless ? paper->printable.size() : paper->size;
        // The paper the sheet is laid on, where it is another than asked
        // (a postcard for 10 x 15 cm).
        if (paper->borderless)
            sheet.paperName = usualName(paper->printable.size() / PointsPerMm);
    }
    const Packing e = pack(sheet.paper.printable.size() * TwipsPerPoint, layout.tileMm(),
                           layout.gapMm, !layout.upright);
    sheet.tileSize = (layout.tileMm() * TwipsPerMm).toSize();
    sheet.turned = e.turned;
    sheet.columns = e.columns;
    sheet.rows = e.rows;
    sheet.tiles = e.tiles;
    if (e.tiles.isEmpty())
        sheet.noFit = QStringLiteral("Um quadro de %1 não cabe no papel %2.")
                          .arg(sizeInCm(layout.tileMm()), sheet.paperName);
    return complete(sheet, printer, options);
}

std::optional<QVector<int>> readTileList(const QString& text, int count) {
    QVector<bool> byNumber(count + 1, false);
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& part : parts) {
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        if (ends.size() > 2)
            return std::nullopt;
        bool okFirst = false, okLast = false;
        const int first = ends.first().trimmed().toInt(&okFirst);
        const int last = ends.size() == 2 ? ends.last().trimmed().toInt(&okLast) : first;
        if (!okFirst || (ends.size() == 2 && !okLast) || first < 1 || last > count || first > last)
            return std::nullopt;
        for (int n = first; n <= last; ++n)
            byNumber[n] = true;
    }
    QVector<int> numbers;
    for (int n = 1; n <= count; ++n)
        if (byNumber.at(n))
            numbers << n;
    return numbers;
}

QVector<int> otherTiles(const QVector<int>& listed, int count) {
    QVector<int> others;
    for (int n = 1; n <= count; ++n)
        if (!listed.contains(n))
            others << n;
    return others;
}

QSizeF a4Paper() {
    return QSizeF(210 * PointsPerMm, 297 * PointsPerMm);
}

QPointF pageOnPaper(const Sheet& sheet) {
    return QPointF((sheet.paperSize.width() - sheet.paper.size.width()) / 2,
                   (sheet.paperSize.height() - sheet.paper.size.height()) / 2);
}

QString cutWarning(const Sheet& sheet) {
    const int n = sheet.clippedTiles();
    if (n == 0)
        return {};
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    const QString where = sheet.printer.isEmpty() ? QStringLiteral("da página")
                                                  : QStringLiteral("de %1").arg(sheet.printer);
    const QString mm = pt.toString(std::max(0.1, sheet.maxOverflowMm()), 'f', 1);
    return n == 1
               ? QStringLiteral("1 quadro passa da área de impressão %1, até %2 mm").arg(where, mm)
               : QStringLiteral("%1 quadros passam da área de impressão %2, até %3 mm")
                     .arg(n)
                     .arg(where, mm);
}

QString borderlessWarning(const Sheet& sheet) {
    if (!sheet.borderlessMissing)
        return {};
    const QString who = sheet.printer.isEmpty()
                            ? QStringLiteral("a página")
                            : QStringLiteral("a impressora %1").arg(sheet.printer);
    const QString paper = sheet.layout ? QStringLiteral("A4") : sheet.paperName;
    return QStringLiteral("%1 não tem %2 sem bordas: a folha sai em %2 comum").arg(who, paper);
}

QStringList sheetWarnings(const Sheet& sheet) {
    QStringList lines;
    for (const QString& warning : {borderlessWarning(sheet), cutWarning(sheet)})
        if (!warning.isEmpty())
            lines << QStringLiteral("Aviso: ") + warning;
    return lines;
}

} // namespace quillon
