// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictureformats.h"

#include <algorithm>
#include <initializer_list>

namespace quillon {

namespace {

bool startsWith(QByteArrayView d, QByteArrayView magic, qsizetype at = 0) {
    return d.size() >= at + magic.size() && d.sliced(at, magic.size()) == magic;
}

bool isJpeg(QByteArrayView d) {
    return startsWith(d, "\xFF\xD8\xFF");
}
bool isPng(QByteArrayView d) {
    return startsWith(d, "\x89PNG\r\n\x1A\n");
}
bool isBmp(QByteArrayView d) {
    return startsWith(d, "BM") && d.size() >= 26;
}
bool isGif(QByteArrayView d) {
    return startsWith(d, "GIF87a") || startsWith(d, "GIF89a");
}
bool isTiff(QByteArrayView d) {
    return startsWith(d, QByteArrayView("II*\0", 4)) || startsWith(d, QByteArrayView("MM\0*", 4));
}
bool isWebp(QByteArrayView d) {
    return startsWith(d, "RIFF") && startsWith(d, "WEBP", 8);
}

// An ISO media file: its first box is 'ftyp', whose major brand and
// compatible brands say what it holds.
bool hasBrand(QByteArrayView d, std::initializer_list<const char*> brands) {
    if (!startsWith(d, "ftyp", 4) || d.size() < 16)
        return false;
    const quint32 boxSize = quint32(quint8(d[0])) << 24 | quint32(quint8(d[1])) << 16 |
                            quint32(quint8(d[2])) << 8 | quint32(quint8(d[3]));
    const qsizetype end = std::min<qsizetype>(d.size(), boxSize);
    auto brandAt = [&](qsizetype at) {
        return std::any_of(brands.begin(), brands.end(),
                           [&](const char* b) { return d.sliced(at, 4) == QByteArrayView(b, 4); });
    };
    if (brandAt(8))
        return true;
    for (qsizetype at = 16; at + 4 <= end; at += 4)
        if (brandAt(at))
            return true;
    return false;
}
bool isHeic(QByteArrayView d) {
    return hasBrand(d, {"heic", "heix", "heim", "heis", "hevc", "hevx"});
}
bool isAvif(QByteArrayView d) {
    return !isHeic(d) && hasBrand(d, {"avif", "avis"});
}

} // namespace

// clang-format off
const PictureFormat pictureFormats[8] = {
//   name    label   MIME type     file names                decoder             first bytes
    {"jpeg", "JPEG", "image/jpeg", "*.jpg *.jpeg *.jpe",     Decoder::Jpeg,     isJpeg},
    {"png",  "PNG",  "image/png",  "*.png",                  Decoder::QtReader, isPng},
    {"bmp",  "BMP",  "image/bmp",  "*.bmp",                  Decoder::QtReader, isBmp},
    {"gif",  "GIF",  "image/gif",  "*.gif",                  Decoder::QtReader, isGif},
    {"tiff", "TIFF", "image/tiff", "*.tif *.tiff",           Decoder::QtReader, isTiff},
    {"webp", "WebP", "image/webp", "*.webp",                 Decoder::QtReader, isWebp},
    {"heic", "HEIC", "image/heic", "*.heic *.heif",          Decoder::Heif,     isHeic},
    {"avif", "AVIF", "image/avif", "*.avif",                 Decoder::Heif,     isAvif},
};
// clang-format on

const PictureFormat* formatOf(QByteArrayView data) {
    for (const auto& f : pictureFormats)
        if (f.matches(data))
            return &f;
    return nullptr;
}

QString acceptedFormatLabels() {
    QStringList labels;
    for (const auto& f : pictureFormats)
        labels << QString::fromLatin1(f.label);
    return labels.join(QStringLiteral(", "));
}

QStringList acceptedFilePatterns() {
    QStringList lower;
    for (const auto& f : pictureFormats)
        lower << QString::fromLatin1(f.patterns).split(QLatin1Char(' '));
    // Cameras and phones write IMG_0001.JPG: the dialog matches names by case.
    QStringList upper;
    for (const QString& p : std::as_const(lower))
        upper << p.toUpper();
    return lower + upper;
}

QStringList acceptedMimeTypes() {
    QStringList types;
    for (const auto& f : pictureFormats)
        types << QString::fromLatin1(f.mimeType);
    return types;
}

} // namespace quillon
