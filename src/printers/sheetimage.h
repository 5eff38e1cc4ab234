// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pagepainter.h"
#include "papergeometry.h"

#include <QImage>
#include <QPainter>

#include <optional>

namespace quillon {

/**
 * A sheet painted into a picture instead of a PDF, with the same page
 * painter: white paper of the sheet's size at `dpi`, its origin at the
 * page's corner as in the PDF, so that every tile lands on the pixel the
 * PDF puts it on.
 */
class ImageDocument {
public:
    ImageDocument() = default;
    ~ImageDocument();
    ImageDocument(const ImageDocument&) = delete;
    ImageDocument& operator=(const ImageDocument&) = delete;

    /**
     * Starts painting `page` (its printable corner the origin of the twips)
     * on white paper of `paper` points, round(paper x dpi) pixels, its
     * values in `iccProfile` (sRGB when empty). Throws
     * PathFileAccess when that picture would take more memory than a sheet
     * may, or cannot be had.
     */
    void begin(const PaperGeometry& page, QSizeF paper, int dpi, const QByteArray& iccProfile = {});
    PagePainter& page() { return *m_page; }
    /** Ends painting: the sheet, its resolution and colour space set. */
    QImage end();

private:
    QImage m_image;
    QPainter m_painter;
    std::optional<PagePainter> m_page;
};

/** The largest picture of a sheet, in bytes while it is painted (an A4 at 1200 dpi is 557 MB). */
inline constexpr qint64 MaxSheetImageBytes = 600ll * 1024 * 1024;

/**
 * Writes a painted sheet as `path` in the format its ending says (JPEG,
 * PNG, TIFF), with its resolution and an sRGB profile, beside its name and
 * renamed into place once whole: a failure leaves an old file untouched.
 * Throws PathFileAccess when it cannot be written, InvalidPropertyValue for
 * another ending.
 */
void writeSheetImage(const QImage& image, const QString& path);

} // namespace quillon
