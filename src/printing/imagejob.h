// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "currentsheet.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quillon {

class Platform;
class Picture;

/**
 * Writes the sheet as picture files, for photo labs and print services that
 * print from a JPEG: `current` laid on a file's page as a PDF of it is (the
 * whole page printable, no printer asked, no calibration), painted by the
 * print job itself into a picture of the paper at `dpi`, one file a sheet
 * named by sheetImagePath(). Returns the files written. A name with another
 * ending than .jpg, .png or .tif, or a resolution outside MinImageDpi to
 * MaxImageDpi, is refused (InvalidPropertyValue) and nothing is written; so
 * is a sheet that could not print. `picture(index)` gives each of the
 * sheet's pictures.
 */
QStringList salvaComoImagem(Platform& platform, CurrentSheet current,
                            const std::function<Picture(int)>& picture, const QString& path,
                            int dpi);

} // namespace quillon
