// SPDX-License-Identifier: GPL-3.0-or-later
#include "imageplatform.h"

namespace quillon::test {

// The name is ignored: every printer gets the same whole-page A4 at this platform's resolution,
// with no check against printers and no Geometry operation recorded.
PrinterGeometry ImagePlatform::printerGeometry(const QString&) {
    PrinterGeometry g = wholePageA4();
    g.a4.dpi = m_dpi;
    return g;
}

void ImagePlatform::setPaper(const PaperGeometry& paper) {
    FakePlatform::setPaper(paper);
    // The last paper given is kept for every later document of this platform; endDoc() does not
    // reset it.
    m_paper = paper;
}

void ImagePlatform::print() {
    // The base runs first, so a missing printer or a simulated failure throws before a document is
    // begun; the page is the paper's full size.
    FakePlatform::print();
    const PaperGeometry paper = m_paper ? *m_paper : printerGeometry(QString()).a4;
    m_document.emplace();
    m_document->begin(paper, paper.size, m_dpi);
}

void ImagePlatform::printToFile(const FileOutput& file) {
    FakePlatform::printToFile(file);
    const PaperGeometry paper = m_paper ? *m_paper : printerGeometry(QString()).a4;
    m_document.emplace();
    m_document->begin(paper, paper.size, m_dpi);
}

void ImagePlatform::paintPicture(const Picture& picture, float x1, float y1, qint32 width1,
                                 qint32 height1, const QRectF& source, bool turned) {
    FakePlatform::paintPicture(picture, x1, y1, width1, height1, source, turned);
    // Needs a document begun by print() or printToFile(); paintText() is not overridden here, so
    // text is recorded but not painted.
    m_document->page().paint(picture, x1, y1, width1, height1, source, turned);
}

void ImagePlatform::paintLine(const QLineF& line, double width) {
    FakePlatform::paintLine(line, width);
    m_document->page().line(line, width);
}

void ImagePlatform::endDoc() {
    FakePlatform::endDoc();
    *m_image = m_document->end();
    // Reset so that the next print() or printToFile() begins a fresh document.
    m_document.reset();
}

} // namespace quillon::test
