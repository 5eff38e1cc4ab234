// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "face.h"

namespace quillon::portrait {

/**
 * `picture`, whose face is `face`, made ready for an ID photo as `retoque`
 * asks: turned about the point between the eyes until they are level, its
 * background replaced; the top of the head found, and the background's
 * spread and the face's sharpness measured. The picture keeps its size;
 * only its kept image is retouched now, the rest as it is decoded.
 */
Portrait preparePortrait(const Picture& picture, const Face& face, const Retouch& retouch);

/** The eye line's slope in `face`, clockwise as seen, in degrees. */
double tilt(const Face& face);

/**
 * How sharp the face in `image` is: the spread of its second differences
 * on the face reduced to a fixed size, so that a face of any size in any
 * picture measures alike. Sharp portraits measure 1 and more.
 */
double sharpness(const QImage& image, const QRectF& faceBox);

} // namespace quillon::portrait
