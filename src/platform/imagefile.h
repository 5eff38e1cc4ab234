// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace quillon {

/** The picture files a sheet can be written as, for photo labs and print services. */
enum class ImageFileFormat { Jpeg, Png, Tiff };

/**
 * The format a sheet's picture file is written in, told by its name's
 * ending (.jpg/.jpeg, .png, .tif/.tiff, in any case); nullopt for any other.
 */
std::optional<ImageFileFormat> imageFileFormat(const QString& path);

/** The resolution a sheet is written at unless one is asked for: what labs print a 10x15 at. */
inline constexpr int DefaultImageDpi = 300;
/**
 * Below this a 3 x 4 cm tile has fewer than 120 x 160 pixels: a proof for a
 * screen at best, no print.
 */
inline constexpr int MinImageDpi = 100;
/**
 * Above this no lab's printer resolves more, and an A4 sheet would already
 * be 140 megapixels (560 MB while it is painted).
 */
inline constexpr int MaxImageDpi = 1200;

/**
 * The file of sheet `sheet` (from 1) of `sheets`: `path` itself for a lone
 * sheet, "name-2.jpg" beside it for the second of several.
 */
QString sheetImagePath(const QString& path, int sheet, int sheets);

} // namespace quillon
