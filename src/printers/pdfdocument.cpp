// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdfdocument.h"

#include "twips.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace quillon {

namespace {
const QString DocumentTitle = QStringLiteral("Quillon");
} // namespace

PdfDocument::PdfDocument() = default;

PdfDocument::~PdfDocument() {
    if (m_painter.isActive())
        m_painter.end();
}

bool PdfDocument::begin(QIODevice* out, const PaperGeometry& paper) {
    m_writer = std::make_unique<QPdfWriter>(out);
    m_writer->setTitle(DocumentTitle);
    m_writer->setCreator(DocumentTitle);
    // One device unit is one twip, so the tiles land exactly where their twips say.
    m_writer->setResolution(TwipsPerInch);
    // The driver's own page size: a page that differs from the paper is
    // moved by the spooler. (Qt's PDF writer rounds it to whole points.)
    const QPageSize size(paper.size, QPageSize::Point, QString(), QPageSize::ExactMatch);
    if (!m_writer->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF())))
        return false;
    if (!m_painter.begin(m_writer.get()))
        return false;
    // Qt keeps page margins in whole points, so the origin is moved here
    // instead, to the twip: 8.39 pt would otherwise become 8.
    m_painter.setTransform(paper.twipsToPage() *
                           QTransform::fromScale(TwipsPerPoint, TwipsPerPoint));
    m_page.emplace(m_painter, TwipsPerInch, paper.dpi);
    return true;
}

bool PdfDocument::newPage() {
    return m_writer->newPage();
}

bool PdfDocument::end() {
    return m_painter.end();
}

} // namespace quillon
