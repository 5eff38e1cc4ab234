// SPDX-License-Identifier: GPL-3.0-or-later
#include "papergeometry.h"

#include <QPageSize>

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

} // namespace quillon
