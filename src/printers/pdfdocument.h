// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pagepainter.h"
#include "papergeometry.h"

#include <QPainter>

#include <memory>
#include <optional>

class QIODevice;
class QPdfWriter;

namespace quillon {

/**
 * A one-page PDF of exactly one paper's size, being painted: its origin at
 * the paper's printable corner and one device unit a twip, so that every
 * tile lands where its twips say, on any driver's page.
 */
class PdfDocument {
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    /**
     * Starts painting into `out` (kept open by the caller until end()), with
     * pictures embedded at the paper's resolution. False when the page
     * cannot be begun.
     */
    bool begin(QIODevice* out, const PaperGeometry& paper);
    PagePainter& page() { return *m_page; }
    /** Ends the page and begins the next, of the same size; false when it cannot. */
    bool newPage();
    /** Finishes the PDF; false when it could not be written whole. */
    bool end();

private:
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    std::optional<PagePainter> m_page;
};

} // namespace quillon
