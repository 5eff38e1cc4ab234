// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cmath>

#include <optional>

namespace quillon {

/**
 * A detection at or above this score is a face whatever its landmarks say:
 * on a set of 74 real photos, faces smiling, turned a little, in glasses,
 * with a beard, in webcam frames and group photos score up to 3; what else
 * the detector took for a face (a mission patch, a leaflet, a billiard
 * ball, legs) scored below, but a dog at 0.51.
 */
inline constexpr double ConfidentScore = 0.55;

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

    /** The same face in pixels `t` maps these to: a scaled, moved or turned copy of the picture. */
    Face mapped(const QTransform& t) const {
        Face f = *this;
        f.box = t.mapRect(box);
        f.leftEye = t.map(leftEye);
        f.rightEye = t.map(rightEye);
        f.chin = t.map(chin);
        for (QPointF& p : f.points)
            p = t.map(p);
        return f;
    }
};

/**
 * Of several faces in a picture, the one to frame: of those the detector
 * is sure of (ConfidentScore; all, where it is sure of none), the largest,
 * and of those nearly as large (at least three quarters as wide), the
 * nearest the picture's middle, as a customer stands in the middle of the
 * photo. -1 when there is none.
 */
inline int mainFace(const QVector<Face>& faces, QSizeF picture) {
    // The detector's box: a face turned aside has its eyes nearer together,
    // not a smaller head. Two and a half eye distances where there is no box.
    const auto apart = [](const Face& f) {
        const QPointF d = f.rightEye - f.leftEye;
        return f.box.isEmpty() ? 2.5 * std::hypot(d.x(), d.y()) : f.box.width();
    };
    const bool sure = std::any_of(faces.begin(), faces.end(),
                                  [](const Face& f) { return f.score >= ConfidentScore; });
    const auto counts = [&](const Face& f) { return !sure || f.score >= ConfidentScore; };
    double largest = 0;
    for (const Face& f : faces)
        if (counts(f))
            largest = std::max(largest, apart(f));
    const QPointF middle(picture.width() / 2, picture.height() / 2);
    int best = -1;
    double nearest = 0;
    for (int i = 0; i < faces.size(); ++i) {
        if (!counts(faces.at(i)) || apart(faces.at(i)) < 0.75 * largest)
            continue;
        const QPointF eyes = (faces.at(i).leftEye + faces.at(i).rightEye) / 2 - middle;
        const double distance = std::hypot(eyes.x(), eyes.y());
        if (best < 0 || distance < nearest) {
            best = i;
            nearest = distance;
        }
    }
    return best;
}

/**
 * Above this spread of its colours (in sRGB levels, about a smooth fit of
 * the light) a background is too busy for an ID photo: a plain wall lit
 * unevenly measures up to about 12, a room, a flag or a shelf 40 and more.
 */
inline constexpr double BusyBackgroundSpread = 25;

/** What an ID photo asks of a portrait besides its frame. */
struct Retouch {
    bool level = false;   ///< the picture turned so that the eyes are level
    QColor background;    ///< the background replaced by this colour; invalid: kept
    bool measure = false; ///< what a desk judges measured too (a document's photo)
    /**
     * Where the picture is retouched beyond the head and round it: a frame
     * set by hand, which may show more than that; empty for none.
     */
    QRectF reach;
    bool operator==(const Retouch& o) const {
        return level == o.level && background == o.background && measure == o.measure &&
               reach == o.reach;
    }
};

/**
 * A portrait made ready for an ID photo: the picture as it prints, what was
 * found in it, and what was done to it. Every position in the pixels of
 * `picture`, which has the original's size.
 */
struct Portrait {
    Picture picture; ///< levelled and with its new background, as asked; else the original
    Face face;       ///< the face, where it is in `picture`
    /** The top of the head (hair, or a hat or cap) found in `picture`; none when it could not be
     * told. */
    std::optional<double> top;
    double angle = 0; ///< the turn that levelled the eyes, clockwise as seen, in degrees; 0: none
    QPointF pivot;    ///< the point it turned about: between the eyes
    double tilt = 0;  ///< how far the eye line slopes in the photo as taken, in degrees
    /**
     * How far the background around the person is from a plain one (its
     * spread, BusyBackgroundSpread and more for a busy one); < 0 unknown.
     */
    double backgroundSpread = -1;
    /** How sharp the face is (0 blurred, 1 and more sharp); < 0 unknown. */
    double sharpness = -1;
    /**
     * The share of the clothes below the neck that a new background took
     * with it: the person not told from the background there; < 0 unknown
     * (or the background kept).
     */
    double clothesLost = -1;
    /**
     * The share of the face itself (brows to chin) that a new background
     * took: the person not told from the background where they surely are;
     * < 0 unknown (or the background kept).
     */
    double faceLost = -1;
};

} // namespace quillon
