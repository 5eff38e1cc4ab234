// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictureloader.h"

#include "runtimeerror.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

struct Format {
    const char* name; // Qt's name of the decoder
    const char* label;
};

// clang-format off
constexpr Format acceptedFormats[] = {
    {"jpeg", "JPEG"},
    {"png",  "PNG"},
    {"bmp",  "BMP"},
    {"gif",  "GIF"},
    {"tiff", "TIFF"},
    {"webp", "WebP"},
};
// clang-format on

// The largest file read at all, and the largest picture decoded in full.
// A 50-megapixel photo decodes to 200 MB; JPEGs beyond it are decoded reduced.
constexpr qint64 MaxFileBytes = 512ll * 1024 * 1024;
constexpr qint64 MaxFullPixels = 60ll * 1000 * 1000;
constexpr int AllocationLimitMB = 512;

QString acceptedList() {
    QStringList labels;
    for (const auto& f : acceptedFormats)
        labels << QString::fromLatin1(f.label);
    return labels.join(QStringLiteral(", "));
}

// Tells the format by the file's first bytes, so that only the decoders of
// the accepted formats ever see the file.
QByteArray sniffFormat(const QByteArray& d) {
    auto starts = [&](const char* magic, int n, int at = 0) {
        return d.size() >= at + n && std::equal(magic, magic + n, d.constData() + at);
    };
    if (starts("\xFF\xD8\xFF", 3))
        return "jpeg";
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return "png";
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return "gif";
    if (starts("BM", 2) && d.size() >= 26)
        return "bmp";
    if (starts("II*\0", 4) || starts("MM\0*", 4))
        return "tiff";
    if (starts("RIFF", 4) && starts("WEBP", 4, 8))
        return "webp";
    return {};
}

// Qt's JPEG reader fills a damaged or cut-off file with grey and only logs a
// warning; this turns such a warning into a failure of the read.
class JpegWarnings {
public:
    JpegWarnings() {
        s_count = 0;
        m_previous = qInstallMessageHandler(&JpegWarnings::handler);
        s_previous = m_previous;
    }
    ~JpegWarnings() { qInstallMessageHandler(m_previous); }
    bool any() const { return s_count > 0; }
    JpegWarnings(const JpegWarnings&) = delete;
    JpegWarnings& operator=(const JpegWarnings&) = delete;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && context.category &&
            qstrcmp(context.category, "qt.gui.imageio.jpeg") == 0) {
            ++s_count;
            return;
        }
        if (s_previous)
            s_previous(type, context, text);
    }
    QtMessageHandler m_previous;
    static inline QtMessageHandler s_previous = nullptr;
    static inline int s_count = 0;
};

bool swapsAxes(QImageIOHandler::Transformations t) {
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}

QImage readImage(const QByteArray& data, const QByteArray& format, QSize orientedTarget,
                 const QString& fileName) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(AllocationLimitMB);
    if (orientedTarget.isValid()) {
        // The reader scales before it turns the picture upright.
        const QSize raw =
            swapsAxes(reader.transformation()) ? orientedTarget.transposed() : orientedTarget;
        reader.setScaledSize(raw);
    }
    JpegWarnings warnings;
    QImage image = reader.read();
    if (image.isNull())
        throw RuntimeError(ErrorCode::InvalidPicture,
                           QStringLiteral("%1: %2").arg(fileName, reader.errorString()));
    if (warnings.any())
        throw RuntimeError(
            ErrorCode::InvalidPicture,
            QStringLiteral("%1: o arquivo está danificado ou incompleto.").arg(fileName));
    return image;
}

// The size of the image a picture keeps: reduced, never enlarged.
QSize keptSize(QSize size, const QByteArray& format) {
    const double shortSide = std::min(size.width(), size.height());
    const double longSide = std::max(size.width(), size.height());
    const double scale = std::min({1.0, KeptShortSide / shortSide, KeptLongSide / longSide});
    const QSize wanted(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
    if (format == "jpeg") {
        // libjpeg decodes at 1/2, 1/4 or 1/8 for little more than the entropy
        // decoding; asking for exactly such a size spares a second resampling.
        for (int denominator : {8, 4, 2}) {
            const QSize reduced((size.width() + denominator - 1) / denominator,
                                (size.height() + denominator - 1) / denominator);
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

Picture loadPictureFile(const QString& fileName) {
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
        throw RuntimeError(ErrorCode::InvalidPicture,
                           QStringLiteral("%1: o arquivo é grande demais.").arg(fileName));
    return pictureFromData(file.readAll(), fileName);
}

Picture pictureFromData(const QByteArray& data, const QString& fileName) {
    if (data.isEmpty())
        throw RuntimeError(ErrorCode::InvalidPicture,
                           QStringLiteral("%1: o arquivo está vazio.").arg(fileName));

    const QByteArray format = sniffFormat(data);
    if (format.isEmpty())
        throw RuntimeError(ErrorCode::InvalidPicture,
                           QStringLiteral("%1 não é uma imagem de um formato aceito (%2).")
                               .arg(fileName, acceptedList()));

    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader probe(&buffer, format);
    probe.setAutoDetectImageFormat(false);
    const QSize raw = probe.size();
    if (!raw.isValid() || raw.isEmpty())
        throw RuntimeError(ErrorCode::InvalidPicture,
                           QStringLiteral("%1: %2").arg(fileName, probe.errorString()));
    const qint64 pixels = qint64(raw.width()) * raw.height();
    if (pixels > MaxFullPixels && format != "jpeg")
        throw RuntimeError(ErrorCode::InvalidPicture,
                           QStringLiteral("%1: a imagem (%2 x %3 pixels) é grande demais.")
                               .arg(fileName)
                               .arg(raw.width())
                               .arg(raw.height()));
    probe.setAutoTransform(true);
    const QSize oriented = swapsAxes(probe.transformation()) ? raw.transposed() : raw;

    QImage preview = readImage(data, format, keptSize(oriented, format), fileName);
    return Picture::fromEncoded(data, format, oriented, std::move(preview));
}

QImage decodePicture(const Picture& picture, QSize wanted) {
    const QSize target = wanted.boundedTo(picture.size()).expandedTo(QSize(1, 1));
    const QImage preview = picture.preview();
    // Most tiles need no more than the kept image: the file is not decoded again.
    const bool previewSuffices =
        preview.width() >= target.width() && preview.height() >= target.height();
    if (picture.encoded().isEmpty() || previewSuffices) {
        if (preview.size() == target)
            return preview;
        return preview.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return readImage(picture.encoded(), picture.format(), target, QStringLiteral("A imagem"));
}

} // namespace quillon
