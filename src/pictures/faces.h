// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "face.h"

#include <QImage>
#include <QString>

#include <optional>

namespace quillon::faces {

/** Where Debian's libdlib-data installs the 68-point landmark model, in dlib's form. */
QString dlibModelPath();

/**
 * The models that find() reads: the program's own copy of dlib's detector
 * and Debian's landmark model, which opens in milliseconds, from its data
 * folder (share/quillon beside bin/, as installed or in the build tree);
 * Debian's landmark model, a second to read, where the copy is missing.
 */
QString modelPath();

/**
 * Finds the face in `image` that dlib's frontal face detector is surest of,
 * among those whose landmarks are arranged as a real face's are (eyes side
 * by side in the upper half, the nose tip between and below them, the chin
 * below the mouth, a jaw as wide as a face's and nearly symmetric), in
 * `image`'s pixels. Works on a
 * copy of about 1000 pixels, then one of 2000; when neither shows a face,
 * on one enlarged up to three times, for faces down to about 30 pixels
 * wide. The models are loaded once, on first use. Throws RuntimeError when
 * the landmark model cannot be read or is damaged.
 */
std::optional<Face> find(const QImage& image);

/**
 * Loads the models now (milliseconds for the program's own copy, more
 * than a second for dlib's), so that a search started later does not wait for them; a
 * failure is said by find().
 */
void prepare();

} // namespace quillon::faces
