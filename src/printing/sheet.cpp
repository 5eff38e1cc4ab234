// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet.h"

#include "tileplacement.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {
// Below half a twip a tile is inside: the printable area comes from
// hundredths of a millimetre, the tiles from whole twips.
constexpr double OverflowTolerance = 0.5;
} // namespace

namespace {

// Tiles are painted column by column: tile i is in row i % Linhas, column
// i / Linhas. Its number counts rows from the top, left to right, from 1.
int numeroDeLeitura(const Tamanho& tamanho, int i) {
    return (i % tamanho.Linhas) * tamanho.Colunas + i / tamanho.Linhas + 1;
}

} // namespace

PaperGeometry escolhePapel(const Tamanho& tamanho, const PrinterGeometry& printer) {
    if (printer.a4Borderless && (tamanho.semBordas || printer.defaultBorderless))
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

QVector<QLineF> marcasDeCorte(const Sheet& sheet) {
    const QRectF area = sheet.printableTwips();
    QVector<QLineF> marks;
    auto add = [&](QPointF start, QPointF direction) {
        // How far the line may run before it comes within MarkGap of a tile.
        const bool horizontal = direction.x() != 0;
        const double from = horizontal ? start.x() : start.y();
        const double across = horizontal ? start.y() : start.x();
        const double sign = horizontal ? direction.x() : direction.y();
        double length = MarkLength;
        for (const QRect& t : sheet.tiles) {
            const double lo = (horizontal ? t.x() : t.y()) - MarkGap;
            const double hi = (horizontal ? t.x() + t.width() : t.y() + t.height()) + MarkGap;
            const double acrossLo = (horizontal ? t.y() : t.x()) - MarkGap;
            const double acrossHi = (horizontal ? t.y() + t.height() : t.x() + t.width()) + MarkGap;
            if (!(across > acrossLo && across < acrossHi))
                continue;
            if (from > lo && from < hi) {
                length = -1; // starts too close to another tile
                break;
            }
            const double ahead = sign > 0 ? lo - from : from - hi;
            if (ahead >= 0)
                length = std::min(length, ahead);
        }
        if (length < MarkShortest)
            return;
        const QLineF line(start, start + direction * length);
        if (!area.contains(line.p1()) || !area.contains(line.p2()))
            return;
        if (!marks.contains(line))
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

Sheet montaFolha(const Tamanho& tamanho, const PrinterGeometry& printer,
                 const SheetOptions& options) {
    Sheet sheet;
    sheet.tamanho = &tamanho;
    sheet.printer = printer.printer;
    sheet.paper = escolhePapel(tamanho, printer);
    // A page printable to its edges (a file's) lacks nothing.
    sheet.borderlessMissing = tamanho.semBordas && !sheet.paper.borderless &&
                              sheet.paper.printable != QRectF(QPointF(0, 0), sheet.paper.size);
    sheet.monochrome = !printer.colour;
    sheet.status = printer.status;
    sheet.offsetMm = printer.offsetMm;
    // The calibration moves every tile alike, to the nearest twip (1/57 mm).
    const QPoint offset(int(std::lround(printer.offsetMm.x() * TwipsPerMm)),
                        int(std::lround(printer.offsetMm.y() * TwipsPerMm)));
    sheet.tiles = tileRects(tamanho);
    for (int i = 0; i < sheet.tiles.size(); ++i) {
        sheet.tiles[i].translate(offset);
        sheet.numbers.append(numeroDeLeitura(tamanho, i));
    }
    sheet.printed = options.printed.size() == sheet.tiles.size()
                        ? options.printed
                        : QVector<bool>(sheet.tiles.size(), true);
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
        sheet.marks = marcasDeCorte(sheet);
    sheet.frame = options.frame;
    sheet.mirror = options.mirror;
    return sheet;
}

QVector<bool> leQuadros(const QString& text, const Tamanho& tamanho) {
    const int count = tamanho.tiles();
    QVector<bool> byNumber(count + 1, false);
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& part : parts) {
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        if (ends.size() > 2)
            return {};
        bool okFirst = false, okLast = false;
        const int first = ends.first().trimmed().toInt(&okFirst);
        const int last = ends.size() == 2 ? ends.last().trimmed().toInt(&okLast) : first;
        if (!okFirst || (ends.size() == 2 && !okLast) || first < 1 || last > count || first > last)
            return {};
        for (int n = first; n <= last; ++n)
            byNumber[n] = true;
    }
    QVector<bool> printed(count, false);
    for (int i = 0; i < count; ++i)
        printed[i] = byNumber[numeroDeLeitura(tamanho, i)];
    return printed;
}

QSizeF papelA4() {
    return QSizeF(210 * PointsPerMm, 297 * PointsPerMm);
}

QPointF paginaNoPapel(const Sheet& sheet) {
    const QSizeF a4 = papelA4();
    return QPointF((a4.width() - sheet.paper.size.width()) / 2,
                   (a4.height() - sheet.paper.size.height()) / 2);
}

QString avisoCorte(const Sheet& sheet) {
    const int n = sheet.clippedTiles();
    if (n == 0)
        return {};
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    const QString onde = sheet.printer.isEmpty() ? QStringLiteral("da página")
                                                 : QStringLiteral("de %1").arg(sheet.printer);
    const QString mm = pt.toString(std::max(0.1, sheet.maxOverflowMm()), 'f', 1);
    return n == 1
               ? QStringLiteral("1 quadro passa da área de impressão %1, até %2 mm").arg(onde, mm)
               : QStringLiteral("%1 quadros passam da área de impressão %2, até %3 mm")
                     .arg(n)
                     .arg(onde, mm);
}

QString avisoSemBordas(const Sheet& sheet) {
    if (!sheet.borderlessMissing)
        return {};
    const QString quem = sheet.printer.isEmpty()
                             ? QStringLiteral("a página")
                             : QStringLiteral("a impressora %1").arg(sheet.printer);
    return QStringLiteral("%1 não tem A4 sem bordas: a folha sai em A4 comum").arg(quem);
}

QStringList avisos(const Sheet& sheet) {
    QStringList linhas;
    for (const QString& aviso : {avisoSemBordas(sheet), avisoCorte(sheet)})
        if (!aviso.isEmpty())
            linhas << QStringLiteral("Aviso: ") + aviso;
    return linhas;
}

} // namespace quillon
