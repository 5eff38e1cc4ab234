// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace quillon {

/** Which code decodes a format. */
enum class Decoder {
    QtReader, ///< Qt's image reader of that name
    Jpeg,     ///< libjpeg, through our own error manager
    Heif,     ///< libheif (HEIC and AVIF)
};

/** What the program knows of one accepted picture format. */
struct PictureFormat {
    const char* name;     ///< our name, and Qt's reader's name where Qt decodes it
    const char* label;    ///< as the user reads it
    const char* mimeType; ///< as the menu entry declares it
    const char* patterns; ///< the names such files usually have, for the Open dialog
    Decoder decoder;
    bool (*matches)(QByteArrayView firstBytes);
};

/** The accepted formats, one row each. */
extern const PictureFormat pictureFormats[8];

/** The format whose first bytes `data` starts with; nullptr for any other content. */
const PictureFormat* formatOf(QByteArrayView data);

/** "JPEG, PNG, ..." for messages. */
QString acceptedFormatLabels();
/** Every accepted format's MIME type. */
QStringList acceptedMimeTypes();
/** "*.jpg", "*.JPG", ...: the names the accepted formats usually have, in both cases. */
QStringList acceptedFilePatterns();

} // namespace quillon
