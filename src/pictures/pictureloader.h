// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture.h"

#include <QString>

namespace quillon {

/**
 * The decoded image that a loaded picture keeps has at least this shorter
 * side (the picture's own, if smaller): an 8 cm tile at 600 dpi, so that
 * printing to a file seldom decodes the photo a second time.
 */
inline constexpr int KeptShortSide = 1890;
/** ... and at most this longer side, for pictures of extreme proportions. */
inline constexpr int KeptLongSide = 8192;

/**
 * A picture framed on a face keeps its whole decode, up to this many
 * pixels (200 MB): its tile is cut from the small part of it around the
 * face, which needs the photo's own pixels, so that reduced it would be
 * decoded a second time in full to print.
 */
inline constexpr qint64 MaxWholeKeptPixels = 50'000'000;
/**
 * ... but a JPEG above this many pixels keeps half its sides, which
 * libjpeg decodes fastest of its reductions: a close-up's face needs no
 * more to be found and cut for any document at 600 dpi (a face that
 * needs more is decoded again for its part), in a quarter of the memory.
 */
inline constexpr qint64 WholeJpegKeptPixels = 24'000'000;

/**
 * Reads a picture file of one of the accepted formats (JPEG, PNG, BMP, GIF,
 * TIFF, WebP, HEIC, AVIF), told apart by the file's content, whatever its
 * name. Its orientation is applied and its colours converted to sRGB from
 * its own profile, if any. A file that is missing, unreadable, of another
 * kind, damaged or too large to decode throws RuntimeError. An empty name
 * gives the empty picture.
 */
Picture loadPictureFile(const QString& fileName, Kept kept = Kept::Reduced);

/** The same for a file's bytes already read; `fileName` only names it in errors. */
Picture pictureFromData(const QByteArray& data, const QString& fileName, Kept kept = Kept::Reduced);

} // namespace quillon
