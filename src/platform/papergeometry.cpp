// SPDX-License-Identifier: GPL-3.0-or-later
#include "papergeometry.h"

#include <QPageSize>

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

std::optional<PaperGeometry> papelNominal(const QVector<PaperGeometry>& papers, QSizeF mm,
                                          bool borderless) {
    std::optional<PaperGeometry> best;
    double bestDistance = 0;
    for (const PaperGeometry& paper : papers) {
        if (paper.borderless != borderless)
            continue;
        const QSizeF page = paper.size / PointsPerMm;
        const double dw = page.width() - mm.width();
        const double dh = page.height() - mm.height();
        // A bordered paper is the same paper a little either way; a
        // borderless page may also be larger, by its overspray, never more.
        const double above = borderless ? OversprayMm : PaperSlackMm;
        if (dw < -PaperSlackMm || dh < -PaperSlackMm || dw > above || dh > above)
            continue;
        const double distance = std::abs(dw) + std::abs(dh);
        if (!best || distance < bestDistance) {
            best = paper;
            bestDistance = distance;
        }
    }
    if (best && borderless) {
        const QSizeF nominal = mm * PointsPerMm;
        best->printable = QRectF(QPointF((best->size.width() - nominal.width()) / 2,
                                         (best->size.height() - nominal.height()) / 2),
                                 nominal);
    }
    return best;
}

} // namespace quillon
