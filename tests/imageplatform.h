// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fakeplatform.h"
#include "sheetimage.h"

#include <optional>

namespace quillon::test {

/**
 * The fake printer, painting each document as a picture file would be
 * painted (the real page painter into the real image document) at `dpi`:
 * the page, printable to its edges unless a paper is given, to check at
 * chosen pixels without any PDF. `page` receives it when the document ends.
 */
class ImagePlatform : public FakePlatform {
public:
    ImagePlatform(QImage* page, int dpi) : m_image(page), m_dpi(dpi) {}

    /** Every printer's paper is a page printable to its edges, at the platform's resolution. */
    PrinterGeometry printerGeometry(const QString& printer) override;
    void setPaper(const PaperGeometry& paper) override;
    void print() override;
    void printToFile(const FileOutput& file) override;
    void paintPicture(const Picture& picture, float x1, float y1, qint32 width1, qint32 height1,
                      const QRectF& source, bool turned) override;
    void paintLine(const QLineF& line, double width) override;
    void endDoc() override;

private:
    QImage* m_image;
    int m_dpi;
    std::optional<PaperGeometry> m_paper;
    std::optional<ImageDocument> m_document;
};

} // namespace quillon::test
