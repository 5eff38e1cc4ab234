// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QRectF>
#include <QVector>

namespace quillon {

/** A face the detector found, in pixels of the upright picture. */
struct Face {
    QRectF box;
    double score = 0; ///< how sure the detector is
    QPointF leftEye;  ///< the centre of the eye on the picture's left
    QPointF rightEye;
    QPointF chin; ///< the lowest point of the jaw
    /**
     * The 68 landmarks, in the same pixels: 0-16 the jaw from the picture's
     * left ear to its right (8 the chin), 17-26 the brows, 27-35 the nose
     * (30 its tip), 36-41 and 42-47 the eyes (each from its outer or inner
     * corner round the upper lid, then the lower), 48-67 the mouth. Empty
     * when the face came without them.
     */
    QVector<QPointF> points;
};

} // namespace quillon
