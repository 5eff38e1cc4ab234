// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "face.h"

#include <QImage>
#include <QString>

#include <optional>

namespace quillon::faces {

/** Where Debian's libdlib-data installs the 68-point landmark model. */
QString modelPath();

/**
 * Finds the face in `image` that dlib's frontal face detector is surest of,
 * among those whose landmarks are arranged as a real face's are (eyes side
 * by side in the upper half, the nose tip between and below them, the chin
 * below the mouth, a jaw as wide as a face's and nearly symmetric), in
 * `image`'s pixels. Works on a
 * copy of about 1000 pixels; the models are loaded once, on first use.
 * Throws RuntimeError when the landmark model cannot be read.
 */
std::optional<Face> find(const QImage& image);

/**
 * Loads the models now (about a second for the landmark model), so that a
 * search started later does not wait for them; a failure is said by find().
 */
void prepare();

} // namespace quillon::faces
