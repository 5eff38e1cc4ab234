// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile.h"

#include <QFileInfo>

namespace quillon {

std::optional<ImageFileFormat> imageFileFormat(const QString& path) {
    const QString ending = QFileInfo(path).suffix().toLower();
    if (ending == QLatin1String("jpg") || ending == QLatin1String("jpeg"))
        return ImageFileFormat::Jpeg;
    if (ending == QLatin1String("png"))
        return ImageFileFormat::Png;
    if (ending == QLatin1String("tif") || ending == QLatin1String("tiff"))
        return ImageFileFormat::Tiff;
    return std::nullopt;
}

QString sheetImagePath(const QString& path, int sheet, int sheets) {
    if (sheets <= 1)
        return path;
    // The number goes before the ending, so that the file still opens as what it is.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (dot <= slash + 1)
        return QStringLiteral("%1-%2").arg(path).arg(sheet);
    return QStringLiteral("%1-%2%3").arg(path.left(dot)).arg(sheet).arg(path.mid(dot));
}

} // namespace quillon
