// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fakeplatform.h"
#include "pagepainter.h"

#include <QPainter>

#include <optional>

namespace quillon::test {

/**
 * The fake printer, painting each document with the real page painter into
 * an image of the whole A4 page at `dpi`, printable to its edges: a page to
 * check at chosen pixels without any PDF.
 */
class ImagePlatform : public FakePlatform {
public:
    ImagePlatform(QImage* page, double dpi) : m_image(page), m_dpi(dpi) {}

    PrinterGeometry outputGeometry() override;
    void setPaper(const PaperGeometry& paper) override;
    void print() override;
    void paintPicture(const Picture& picture, float x1, float y1, qint32 width1, qint32 height1,
                      const QRectF& source, bool turned) override;
    void paintLine(const QLineF& line, double width) override;
    void endDoc() override;

private:
    QImage* m_image;
    double m_dpi;
    std::optional<PaperGeometry> m_paper;
    QPainter m_painter;
    std::optional<PagePainter> m_page;
};

} // namespace quillon::test
