// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QRectF>

namespace quillon {

/** A face the detector found, in pixels of the upright picture. */
struct Face {
    QRectF box;
    double score = 0; ///< how sure the detector is
    QPointF leftEye;  ///< the centre of the eye on the picture's left
    QPointF rightEye;
    QPointF chin; ///< the lowest point of the jaw
};

} // namespace quillon
