// SPDX-License-Identifier: GPL-3.0-or-later
#include "papergeometry.h"

#include <QPageSize>
#include <QRegularExpression>

#include <cmath>

namespace quillon {

QTransform PaperGeometry::twipsToPage() const {
    return QTransform::fromScale(1 / TwipsPerPoint, 1 / TwipsPerPoint) *
           QTransform::fromTranslate(printable.left(), printable.top());
}

PrinterGeometry wholePageA4() {
    PrinterGeometry g;
    g.a4.size = QPageSize(QPageSize::A4).size(QPageSize::Point);
    g.a4.printable = QRectF(QPointF(0, 0), g.a4.size);
    return g;
}

namespace {

// The least a bleed page must print past its paper on each side; a bordered
// page of a larger paper whose printable area is just the size asked (Letter
// with its margins is 8 x 10 in) prints past nothing.
constexpr double MinBleedMm = 0.5;

// Where a page prints the paper of `mm` edge to edge, in millimetres: the
// whole of a borderless page; the printable area of a page whose driver
// prints over the paper and a little past it, with unprinted margins beyond
// (dye-sublimation printers: a 4 x 6 in page of 105 x 162.6 mm that prints
// 105 x 156.1 mm centred on it). Empty when the page prints no such paper.
QSizeF edgeToEdge(const PaperGeometry& paper, QSizeF mm) {
    const QRectF printed(paper.printable.topLeft() / PointsPerMm,
                         paper.printable.size() / PointsPerMm);
    if (paper.borderless)
        return printed.size();
    const QSizeF page = paper.size / PointsPerMm;
    const bool centred =
        std::abs(printed.left() - (page.width() - printed.right())) <= MinBleedMm &&
        std::abs(printed.top() - (page.height() - printed.bottom())) <= MinBleedMm;
    const bool bleeds = printed.width() >= mm.width() + 2 * MinBleedMm &&
                        printed.height() >= mm.height() + 2 * MinBleedMm;
    return centred && bleeds ? printed.size() : QSizeF();
}

} // namespace

std::optional<PaperGeometry> nominalPaper(const QVector<PaperGeometry>& papers, QSizeF mm,
                                          bool borderless) {
    std::optional<PaperGeometry> best;
    double bestDistance = 0;
    for (const PaperGeometry& paper : papers) {
        if (!borderless && paper.borderless)
            continue;
        // A bordered paper is the same paper a little either way; a
        // borderless one prints it edge to edge, and past its edges by the
        // ink's overspray or the bleed, never more.
        // A page printed past its paper by more than any overspray (a
        // postcard printer's 105.7 x 158.5 mm page for 100 x 148 mm paper)
        // is known by the size its driver names.
        const bool named = borderless && paper.borderless && !paper.nominalMm.isEmpty();
        const QSizeF size = named        ? paper.nominalMm
                            : borderless ? edgeToEdge(paper, mm)
                                         : paper.size / PointsPerMm;
        if (size.isEmpty())
            continue;
        const double dw = size.width() - mm.width();
        const double dh = size.height() - mm.height();
        const double above = borderless && !named ? OversprayMm : PaperSlackMm;
        if (dw < -PaperSlackMm || dh < -PaperSlackMm || dw > above || dh > above)
            continue;
        const double distance = std::abs(dw) + std::abs(dh);
        if (!best || distance < bestDistance) {
            best = paper;
            bestDistance = distance;
        }
    }
    if (best && borderless) {
        // The paper lies centred in the page, whatever the page's corner.
        const QSizeF nominal =
            (best->borderless && !best->nominalMm.isEmpty() ? best->nominalMm : mm) * PointsPerMm;
        best->printable = QRectF(QPointF((best->size.width() - nominal.width()) / 2,
                                         (best->size.height() - nominal.height()) / 2),
                                 nominal);
        best->borderless = true;
    }
    return best;
}

QSizeF namedSizeMm(const QString& name) {
    // Width by height and a unit, the last such in the name: "100x148mm",
    // "4 x 6 in", "101,6x152,4 mm".
    static const QRegularExpression size(QStringLiteral(
        "(\\d{1,4}(?:[.,]\\d{1,3})?)\\s?[x\u00d7]\\s?(\\d{1,4}(?:[.,]\\d{1,3})?)\\s?(mm|in)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch last;
    for (auto it = size.globalMatch(name); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return {};
    const auto number = [](QString text) { return text.replace(QLatin1Char(','), '.').toDouble(); };
    const double unit = last.captured(3).compare(QLatin1String("in"), Qt::CaseInsensitive) == 0
                            ? 25.4
                            : 1.0;
    const QSizeF mm(number(last.captured(1)) * unit, number(last.captured(2)) * unit);
    return mm.width() > 0 && mm.height() > 0 ? mm : QSizeF();
}

} // namespace quillon
