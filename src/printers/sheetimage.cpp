// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheetimage.h"

#include "imagefile.h"
#include "runtimeerror.h"
#include "twips.h"

#include <QColorSpace>
#include <QImageWriter>
#include <QSaveFile>

#include <cmath>
#include <utility>

namespace quillon {

namespace {

constexpr double InchesPerMeter = 1 / 0.0254;

// Visually lossless at print size, with half the bytes of 100: labs take
// files of a few megabytes, and a 10x15 at 300 dpi is 1 to 2 MB at 95.
constexpr int JpegQuality = 95;

} // namespace

ImageDocument::~ImageDocument() {
    if (m_painter.isActive())
        m_painter.end();
}

void ImageDocument::begin(const PaperGeometry& page, QSizeF paper, int dpi,
                          const QByteArray& iccProfile) {
    const QSize pixels(int(std::lround(paper.width() / 72 * dpi)),
                       int(std::lround(paper.height() / 72 * dpi)));
    const qint64 bytes = qint64(pixels.width()) * pixels.height() * 4;
    if (pixels.isEmpty() || bytes > MaxSheetImageBytes)
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("A imagem da folha teria %1 x %2 pixels, grande demais; "
                                          "use uma resolução menor.")
                               .arg(pixels.width())
                               .arg(pixels.height()));
    m_image = QImage(pixels, QImage::Format_RGB32);
    if (m_image.isNull())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("Não há memória para a imagem da folha (%1 x %2 pixels).")
                               .arg(pixels.width())
                               .arg(pixels.height()));
    const int dotsPerMeter = int(std::lround(dpi * InchesPerMeter));
    m_image.setDotsPerMeterX(dotsPerMeter);
    m_image.setDotsPerMeterY(dotsPerMeter);
    // The pictures were converted to sRGB as they were read: that is what
    // the pixels are, unless they went through a printer's or a lab's
    // profile. A profile in tables is one Qt cannot carry: the file is then
    // left without one, rather than said to be sRGB.
    m_image.setColorSpace(iccProfile.isEmpty() ? QColorSpace(QColorSpace::SRgb)
                                               : QColorSpace::fromIccProfile(iccProfile));
    m_image.fill(Qt::white);
    m_painter.begin(&m_image);
    m_painter.setTransform(page.twipsToPage() * QTransform::fromScale(dpi / 72.0, dpi / 72.0));
    m_page.emplace(m_painter, TwipsPerInch, dpi);
}

QImage ImageDocument::end() {
    m_page.reset();
    if (m_painter.isActive())
        m_painter.end();
    return std::exchange(m_image, QImage());
}

void writeSheetImage(const QImage& image, const QString& path) {
    const auto format = imageFileFormat(path);
    if (!format)
        throw RuntimeError(
            ErrorCode::InvalidPropertyValue,
            QStringLiteral("%1: o nome deve terminar em .jpg, .png ou .tif.").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: %2").arg(path, file.errorString()));
    QImageWriter writer(&file, *format == ImageFileFormat::Jpeg  ? "jpeg"
                               : *format == ImageFileFormat::Png ? "png"
                                                                 : "tiff");
    if (*format == ImageFileFormat::Jpeg)
        writer.setQuality(JpegQuality);
    // Lossless either way; compressed, a sheet of white paper takes little room.
    if (*format == ImageFileFormat::Tiff)
        writer.setCompression(1);
    if (!writer.write(image))
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: %2").arg(path, writer.errorString()));
    if (!file.commit())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: %2").arg(path, file.errorString()));
}

} // namespace quillon
