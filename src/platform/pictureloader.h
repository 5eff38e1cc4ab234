// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture.h"

#include <QString>

namespace quillon {

/** The longest side, in pixels, of the image that a loaded picture keeps for the screen. */
inline constexpr int PreviewSide = 1024;

/**
 * Reads a picture file: JPEG, PNG, BMP, GIF, TIFF or WebP, told apart by the
 * file's content, whatever its name. EXIF orientation is applied. A file that
 * is missing, unreadable, of another kind, damaged or too large throws
 * RuntimeError. An empty name gives the empty picture.
 */
Picture loadPictureFile(const QString& fileName);

/** The same for a file's bytes already read; `fileName` only names it in errors. */
Picture pictureFromData(const QByteArray& data, const QString& fileName);

/**
 * The picture decoded at `wanted` pixels (stretched to it, never enlarged
 * beyond the picture's own size on either axis).
 */
QImage decodePicture(const Picture& picture, QSize wanted);

} // namespace quillon
