// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictureloader.h"

#include "heifdecoder.h"
#include "jpegdecoder.h"
#include "pictureformats.h"
#include "runtimeerror.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

// The largest file read at all.
constexpr qint64 MaxFileBytes = 512ll * 1024 * 1024;
// The most memory one picture's decode may hold at once: its pixels, or a
// progressive JPEG's coefficients. 600 MiB opens a 150-megapixel TIFF or
// PNG, a progressive JPEG of 200 megapixels (colour sampled 4:2:0, as
// cameras write it) and a 41-megapixel HEIC; baseline JPEGs of any size are
// decoded reduced, a few rows at a time.
constexpr qint64 MaxDecodeBytes = 600ll * 1024 * 1024;
constexpr int MaxDecodeMiB = int(MaxDecodeBytes / (1024 * 1024));
// libheif decodes only at full size, and holds its decoder's pictures, the
// decoded planes and the RGB image at once: measured at 12 to 14 bytes a
// pixel at the peak (a 48-megapixel HEIC peaked at 706 MB), so 15 keeps
// every accepted HEIC or AVIF (up to 41 megapixels) within the budget.
constexpr int HeifBytesPerPixel = 15;
constexpr int QtBytesPerPixel = 4;

// What a picture's header says, read before any decode is risked.
struct Probe {
    const PictureFormat* format = nullptr;
    QSize oriented;      // as shown
    int orientation = 1; // a JPEG's EXIF orientation, applied here
    qint64 decodeBytes = 0;
};

bool swapsAxes(QImageIOHandler::Transformations t) {
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}
bool swapsAxes(int exifOrientation) {
    return exifOrientation >= 5;
}

[[noreturn]] void invalid(const QString& detail) {
    throw RuntimeError(ErrorCode::InvalidPicture, detail);
}

QImageIOHandler::Transformations qtTransformation(int exifOrientation) {
    // clang-format off
    constexpr QImageIOHandler::Transformation byExif[] = {
        QImageIOHandler::TransformationNone,            // 1
        QImageIOHandler::TransformationMirror,          // 2
        QImageIOHandler::TransformationRotate180,       // 3
        QImageIOHandler::TransformationFlip,            // 4
        QImageIOHandler::TransformationFlipAndRotate90, // 5
        QImageIOHandler::TransformationRotate90,        // 6
        QImageIOHandler::TransformationMirrorAndRotate90, // 7
        QImageIOHandler::TransformationRotate270,       // 8
    };
    // clang-format on
    return byExif[qBound(1, exifOrientation, 8) - 1];
}

// Turns a stored image upright: mirror and flip first, then a quarter turn
// clockwise, as the EXIF orientations are defined.
QImage upright(QImage image, int exifOrientation) {
    const auto t = qtTransformation(exifOrientation);
    if (t == QImageIOHandler::TransformationNone)
        return image;
    if (t == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = image.mirrored(t.testFlag(QImageIOHandler::TransformationMirror),
                           t.testFlag(QImageIOHandler::TransformationFlip));
    return swapsAxes(t) ? image.transformed(QTransform().rotate(90)) : image;
}

// Every picture is printed and shown in sRGB: one with a profile of its own
// is converted once, here. A profile Qt cannot use leaves it as it is.
QImage toSrgb(QImage image) {
    const QColorSpace space = image.colorSpace();
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return image;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
    image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

Probe probe(const QByteArray& data, const QString& fileName) {
    Probe p;
    p.format = formatOf(data);
    if (!p.format)
        invalid(QStringLiteral("%1 não é uma imagem de um formato aceito (%2).")
                    .arg(fileName, acceptedFormatLabels()));
    QSize stored;
    switch (p.format->decoder) {
    case Decoder::Jpeg: {
        const jpeg::Header h = jpeg::readHeader(data, fileName);
        stored = h.size;
        p.orientation = h.orientation;
        p.oriented = swapsAxes(h.orientation) ? stored.transposed() : stored;
        p.decodeBytes = h.wholeBytes;
        break;
    }
    case Decoder::Heif:
        stored = p.oriented = heif::readSize(data, fileName);
        p.decodeBytes = qint64(stored.width()) * stored.height() * HeifBytesPerPixel;
        break;
    case Decoder::QtReader: {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, p.format->name);
        reader.setAutoDetectImageFormat(false);
        stored = reader.size();
        if (!stored.isValid() || stored.isEmpty())
            invalid(QStringLiteral("%1: %2").arg(fileName, reader.errorString()));
        reader.setAutoTransform(true);
        p.oriented = swapsAxes(reader.transformation()) ? stored.transposed() : stored;
        p.decodeBytes = qint64(stored.width()) * stored.height() * QtBytesPerPixel;
        break;
    }
    }
    if (!stored.isValid() || stored.isEmpty())
        invalid(QStringLiteral("%1: a imagem não tem tamanho.").arg(fileName));
    // Decided from the header alone, so that such a file is refused at once
    // instead of taking the machine's memory.
    if (p.decodeBytes > MaxDecodeBytes)
        invalid(QStringLiteral("%1: a imagem (%2 x %3 pixels) é grande demais para ser aberta.")
                    .arg(fileName)
                    .arg(stored.width())
                    .arg(stored.height()));
    return p;
}

QImage readWithQt(const QByteArray& data, const QByteArray& format, QSize orientedTarget,
                  const QString& fileName) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(MaxDecodeMiB);
    // The reader scales before it turns the picture upright.
    reader.setScaledSize(swapsAxes(reader.transformation()) ? orientedTarget.transposed()
                                                            : orientedTarget);
    QImage image = reader.read();
    if (image.isNull())
        invalid(QStringLiteral("%1: %2").arg(fileName, reader.errorString()));
    return image;
}

// The picture upright, at `target` pixels, in sRGB.
QImage decode(const QByteArray& data, const Probe& p, QSize target, const QString& fileName) {
    QImage image;
    switch (p.format->decoder) {
    case Decoder::Jpeg:
        image = upright(jpeg::decode(data, swapsAxes(p.orientation) ? target.transposed() : target,
                                     MaxDecodeBytes, fileName),
                        p.orientation);
        break;
    case Decoder::Heif:
        image = heif::decode(data, fileName);
        if (image.size() != target)
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        break;
    case Decoder::QtReader:
        image = readWithQt(data, p.format->name, target, fileName);
        break;
    }
    return toSrgb(std::move(image));
}

// The size of the image a picture keeps: reduced, never enlarged.
QSize keptSize(QSize size, Decoder decoder) {
    const double shortSide = std::min(size.width(), size.height());
    const double longSide = std::max(size.width(), size.height());
    const double scale = std::min({1.0, KeptShortSide / shortSide, KeptLongSide / longSide});
    const QSize wanted(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
    if (decoder == Decoder::Jpeg) {
        // libjpeg decodes at M/8 for about the cost of a 1/2 decode; asking
        // for exactly such a size spares a second resampling.
        for (int eighths = 1; eighths < 8; ++eighths) {
            const QSize reduced = jpeg::reducedSize(size, eighths);
            if (reduced.width() >= wanted.width() && reduced.height() >= wanted.height()) {
                // ... unless that keeps far more pixels than wanted in memory.
                const double extra = double(reduced.width()) * reduced.height() /
                                     (double(wanted.width()) * wanted.height());
                return extra <= 1.5 ? reduced : wanted;
            }
        }
        return size;
    }
    return wanted.boundedTo(size).expandedTo(QSize(1, 1));
}

} // namespace

Picture loadPictureFile(const QString& fileName, Kept kept) {
    if (fileName.isEmpty())
        return {};
    const QFileInfo info(fileName);
    if (!info.exists())
        throw RuntimeError(ErrorCode::FileNotFound, fileName);
    if (info.isDir())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1 é uma pasta, não um arquivo.").arg(fileName));
    // A pipe or a device would block the window or never end; only plain files are pictures.
    if (!info.isFile())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1 não é um arquivo comum.").arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    if (file.size() > MaxFileBytes)
        invalid(QStringLiteral("%1: o arquivo é grande demais.").arg(fileName));
    return pictureFromData(file.readAll(), fileName, kept);
}

Picture pictureFromData(const QByteArray& data, const QString& fileName, Kept kept) {
    if (data.isEmpty())
        invalid(QStringLiteral("%1: o arquivo está vazio.").arg(fileName));
    const Probe p = probe(data, fileName);
    const qint64 pixels = qint64(p.oriented.width()) * p.oriented.height();
    const bool whole = kept == Kept::Whole && pixels <= MaxWholeKeptPixels;
    QSize target = whole ? p.oriented : keptSize(p.oriented, p.format->decoder);
    if (whole && p.format->decoder == Decoder::Jpeg && pixels > WholeJpegKeptPixels)
        target = jpeg::reducedSize(p.oriented, 4);
    QImage image = decode(data, p, target, fileName);
    // The bytes are shared with the picture, not copied.
    auto again = [data, p](QSize target) {
        return decode(data, p, target, QStringLiteral("A imagem"));
    };
    return Picture::fromEncoded(data, p.format->name, p.oriented, std::move(image), again);
}

} // namespace quillon
