// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace quillon::heif {

/**
 * The size of a HEIC or AVIF file's primary image as shown (its rotation
 * and mirroring applied); throws InvalidPicture for what libheif cannot read.
 */
QSize readSize(const QByteArray& data, const QString& fileName);

/**
 * Decodes the primary image upright, with its colour profile (embedded ICC
 * or the format's colour description) attached. Throws InvalidPicture with
 * libheif's reason for a damaged or cut-off file.
 */
QImage decode(const QByteArray& data, const QString& fileName);

} // namespace quillon::heif
