// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace quillon::jpeg {

/** What a JPEG's header says, before any pixel is decoded. */
struct Header {
    QSize size;            ///< as stored, before its EXIF orientation
    int orientation = 1;   ///< the EXIF orientation, 1 to 8
    qint64 wholeBytes = 0; ///< what a decode must hold whole (a progressive file's coefficients); 0
                           ///< for a streamed one
};

/** The size libjpeg decodes `size` at when it scales by `eighths`/8. */
QSize reducedSize(QSize size, int eighths);

/** Reads the header; throws InvalidPicture for what is no readable JPEG. */
Header readHeader(const QByteArray& data, const QString& fileName);

/**
 * Decodes the picture reduced by libjpeg to the smallest of 1/8, 2/8, ...
 * 8/8 that covers `storedTarget`, then stretched to it. The image is as
 * stored (not yet turned upright) and carries its embedded colour profile.
 * A decode that would hold more than `memoryLimit` bytes, and a file from
 * which libjpeg could not decode every pixel (cut off, damaged), throw
 * InvalidPicture; damage that loses nothing (stray bytes between markers, a
 * broken colour profile, which is then ignored) is decoded silently.
 */
QImage decode(const QByteArray& data, QSize storedTarget, qint64 memoryLimit,
              const QString& fileName);

} // namespace quillon::jpeg
