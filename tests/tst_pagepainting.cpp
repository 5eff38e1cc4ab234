// SPDX-License-Identifier: GPL-3.0-or-later
// The page painted by the real painting code into an image, checked at chosen
// pixels: enough to catch a wrong offset, stretch or mirror.
#include "fixtures.h"
#include "imageplatform.h"
#include "layouts.h"
#include "layouttable.h"
#include "printjob.h"
#include "tileplacement.h"

#include <QTest>

using namespace quillon;
using namespace quillon::test;

namespace {
constexpr double Dpi = 144; // 10 twips to the pixel
QPoint px(double twipsX, double twipsY) {
    return QPoint(int(twipsX * Dpi / 1440), int(twipsY * Dpi / 1440));
}
} // namespace

class TestPagePainting : public QObject {
    Q_OBJECT
private slots:
    void everyLayout_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(expectedLayouts)); ++i)
            QTest::newRow(qPrintable(QString::fromUtf16(expectedLayouts[i].name))) << i;
    }
    void everyLayout() {
        QFETCH(int, row);
        const ExpectedLayout& e = expectedLayouts[row];
        const Tamanho& t = *layoutByName(QStringView(e.name));
        QImage page(1191, 1684, QImage::Format_RGB32);
        ImagePlatform platform(&page, Dpi);
        PrintState state;
        // Not the tile's proportions: the picture must be stretched, not cropped.
        const Picture picture = Picture::fromImage(quadrants(QSize(300, 200)));
        printSheets(platform, state, QStringLiteral("1"), test::sheetOn(platform, t),
                    [&] { return picture; });

        // Where the table puts the tiles, worked out by hand.
        for (const QRect& r : {e.first, e.secondInColumn, e.secondColumn, e.last}) {
            const double qx = r.width() / 4.0, qy = r.height() / 4.0;
            const double l = r.left(), top = r.top(), rt = r.left() + r.width(),
                         b = r.top() + r.height();
            // Mirrored: the picture's left side shows at the tile's right edge.
            QVERIFY(near(page.pixelColor(px(rt - qx, top + qy)), TopLeft));
            QVERIFY(near(page.pixelColor(px(l + qx, top + qy)), TopRight));
            QVERIFY(near(page.pixelColor(px(rt - qx, b - qy)), BottomLeft));
            QVERIFY(near(page.pixelColor(px(l + qx, b - qy)), BottomRight));
        }
        // Outside every tile the paper stays white.
        QVERIFY(near(page.pixelColor(px(100, 100)), Qt::white));
        QVERIFY(near(page.pixelColor(px(11700, 16600)), Qt::white));
    }

    void exactEdges() {
        // 3x3's first tile spans x 567..2268, y 567..2268: 56.7..226.8 pixels.
        QImage page(1191, 1684, QImage::Format_RGB32);
        ImagePlatform platform(&page, Dpi);
        PrintState state;
        const Picture picture = Picture::fromImage(quadrants());
        printSheets(platform, state, QStringLiteral("1"), test::sheetOn(platform, *layoutByCode(1)),
                    [&] { return picture; });
        QVERIFY(near(page.pixelColor(55, 100), Qt::white, 10));
        QVERIFY(near(page.pixelColor(58, 100), TopRight, 10));
        QVERIFY(near(page.pixelColor(225, 100), TopLeft, 10));
        QVERIFY(near(page.pixelColor(228, 100), Qt::white, 10));
        QVERIFY(near(page.pixelColor(100, 55), Qt::white, 10));
        QVERIFY(near(page.pixelColor(100, 225), BottomRight, 10));
        QVERIFY(near(page.pixelColor(100, 228), Qt::white, 10));
    }
};

QTEST_MAIN(TestPagePainting)
#include "tst_pagepainting.moc"
