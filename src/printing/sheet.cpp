// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet.h"

#include "tileplacement.h"

#include <QLocale>

#include <algorithm>

namespace quillon {

namespace {
constexpr double TwipsPerPoint = 20.0;
constexpr double TwipsPerMm = 1440.0 / 25.4;
// Below half a twip a tile is inside: the printable area comes from
// hundredths of a millimetre, the tiles from whole twips.
constexpr double OverflowTolerance = 0.5;
} // namespace

bool semBordas(const Tamanho& tamanho) {
    return tamanho.codigo == 12 || tamanho.codigo == 13;
}

PaperGeometry escolhePapel(const Tamanho& tamanho, const PrinterGeometry& printer) {
    if (printer.a4Borderless && (semBordas(tamanho) || printer.defaultBorderless))
        return *printer.a4Borderless;
    return printer.a4;
}

QRectF Sheet::printableTwips() const {
    return QRectF(0, 0, paper.printable.width() * TwipsPerPoint,
                  paper.printable.height() * TwipsPerPoint);
}

QRectF Sheet::tileOnPage(int i) const {
    const QRect& t = tiles.at(i);
    return QRectF(paper.printable.left() + t.x() / TwipsPerPoint,
                  paper.printable.top() + t.y() / TwipsPerPoint, t.width() / TwipsPerPoint,
                  t.height() / TwipsPerPoint);
}

bool Sheet::clipped(int i) const {
    return overflow.at(i) > OverflowTolerance;
}

int Sheet::clippedTiles() const {
    return int(std::count_if(overflow.begin(), overflow.end(),
                             [](double o) { return o > OverflowTolerance; }));
}

double Sheet::maxOverflowMm() const {
    const auto it = std::max_element(overflow.begin(), overflow.end());
    return it == overflow.end() || *it <= OverflowTolerance ? 0 : *it / TwipsPerMm;
}

Sheet montaFolha(const Tamanho& tamanho, const PrinterGeometry& printer) {
    Sheet sheet;
    sheet.tamanho = &tamanho;
    sheet.printer = printer.printer;
    sheet.paper = escolhePapel(tamanho, printer);
    sheet.borderlessMissing = semBordas(tamanho) && !sheet.paper.borderless;
    sheet.monochrome = printer.defaultMonochrome;
    sheet.tiles = tileRects(tamanho);
    const QRectF area = sheet.printableTwips();
    sheet.overflow.reserve(sheet.tiles.size());
    for (const QRect& t : std::as_const(sheet.tiles)) {
        // QRect's right() is one short of the edge: use x + width.
        const double past = std::max({0.0, area.left() - t.x(), area.top() - t.y(),
                                      t.x() + t.width() - area.right(),
                                      t.y() + t.height() - area.bottom()});
        sheet.overflow.append(past);
    }
    return sheet;
}

Sheet folhaVazia(const PrinterGeometry& printer) {
    Sheet sheet;
    sheet.printer = printer.printer;
    sheet.paper = printer.defaultBorderless && printer.a4Borderless ? *printer.a4Borderless
                                                                    : printer.a4;
    sheet.monochrome = printer.defaultMonochrome;
    return sheet;
}

QSizeF papelA4() {
    return QSizeF(210 / 25.4 * 72, 297 / 25.4 * 72);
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
    return n == 1 ? QStringLiteral("1 quadro passa da área de impressão %1, até %2 mm")
                        .arg(onde, mm)
                  : QStringLiteral("%1 quadros passam da área de impressão %2, até %3 mm")
                        .arg(n)
                        .arg(onde, mm);
}

} // namespace quillon
