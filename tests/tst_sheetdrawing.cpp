// SPDX-License-Identifier: GPL-3.0-or-later
// The mirror in the drawn sheet: the window's miniature and "Folha" (one
// SheetView) and the --preview PNG show every tile mirrored for a transfer
// print and the right way round without, and turned tiles turned with the
// picture in them, as printed. The picture has four coloured
// quadrants; the first tile is found in the drawing by its colours, and
// the centre of each of its quarters says which quadrant landed there.
#include "fixtures.h"
#include "layouts.h"
#include "picture.h"
#include "sheet.h"
#include "sheetdrawing.h"
#include "sheetview.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace quillon;
using namespace quillon::test;

namespace {

const QColor Quadrants[] = {TopLeft, TopRight, BottomLeft, BottomRight};

// Which of the four quadrant colours `c` is; -1 for none (paper, shade, the
// blend where two quadrants meet).
int quadrantOf(QColor c) {
    for (int i = 0; i < 4; ++i)
        if (near(c, Quadrants[i], 60))
            return i;
    return -1;
}

// From `start`, steps of `step` over pixels of the quadrant colour there
// and then one other, across a few blended pixels where they meet; stops
// where neither goes on (the paper between tiles) or where the first comes
// back (the next tile). Returns the last pixel of the tile.
QPoint walk(const QImage& image, QPoint start, QPoint step) {
    const int first = quadrantOf(image.pixelColor(start));
    int second = -1;
    int unknown = 0;
    QPoint last = start;
    for (QPoint p = start + step; image.rect().contains(p) && unknown < 4; p += step) {
        const int q = quadrantOf(image.pixelColor(p));
        if (q < 0) {
            ++unknown;
            continue;
        }
        if (q != first && second < 0)
            second = q;
        if ((q == first && second >= 0) || (q != first && q != second))
            break;
        unknown = 0;
        last = p;
    }
    return last;
}

// The first tile in reading order: from the top-most, then left-most pixel
// of a quadrant colour, as far right and down as its colours go.
QRect firstTile(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (quadrantOf(image.pixelColor(x, y)) >= 0) {
                // Inside the anti-aliased edge.
                const QPoint start(x + 2, y + 2);
                return QRect(QPoint(x, y), QPoint(walk(image, start, QPoint(1, 0)).x(),
                                                  walk(image, start, QPoint(0, 1)).y()));
            }
    return {};
}

// The quadrants seen at the centres of the tile's quarters, in reading
// order, by [turned][mirror], worked out by hand: a turned tile holds the
// upright one's picture turned a quarter counter-clockwise, so the
// picture's top runs up the tile's left edge.
const QColor Seen[2][2][4] = {
    {{TopLeft, TopRight, BottomLeft, BottomRight}, {TopRight, TopLeft, BottomRight, BottomLeft}},
    {{TopRight, BottomRight, TopLeft, BottomLeft}, {TopLeft, BottomLeft, TopRight, BottomRight}},
};

void checkTile(const QImage& image, bool mirror, bool turned = false) {
    const QRect tile = firstTile(image);
    QVERIFY2(tile.width() > 20 && tile.height() > 20, "no tile drawn");
    const QColor* expected = Seen[turned][mirror];
    for (int i = 0; i < 4; ++i) {
        const QPoint at(tile.left() + tile.width() * (1 + 2 * (i % 2)) / 4,
                        tile.top() + tile.height() * (1 + 2 * (i / 2)) / 4);
        const QColor seen = image.pixelColor(at);
        QVERIFY2(near(seen, expected[i]),
                 qPrintable(QStringLiteral("tile %1,%2 %3x%4: %5 at %6,%7, %8 expected")
                                .arg(tile.x())
                                .arg(tile.y())
                                .arg(tile.width())
                                .arg(tile.height())
                                .arg(seen.name())
                                .arg(at.x())
                                .arg(at.y())
                                .arg(expected[i].name())));
    }
}

// 3x4's tiles, or tiles of 250 x 100 mm on A4: those fit only turned, 100
// wide and 250 high.
Sheet sheet(bool mirror, bool turned = false) {
    SheetOptions options;
    options.mirror = mirror;
    if (!turned)
        return laySheet(*layoutByName(u"3x4"), wholePageA4(), options);
    OwnLayout wide;
    wide.widthMm = 250;
    wide.heightMm = 100;
    return laySheet(wide, wholePageA4(), options);
}

// How many pixels of `image` have the grey of a tile's edge in a view.
int edgePixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += near(image.pixelColor(x, y), TileEdge, 12);
    return n;
}

} // namespace

class TestSheetDrawing : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // The same view drawn one way and then switched the other way: the tile
    // made for the first drawing is not the one shown after the switch.
    // "Folha" at a size to see the tiles by, and the main window's miniature.
    void view_data() {
        QTest::addColumn<double>("zoom"); // pixels per point; 0: fitted to the widget
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<bool>("turned");
        QTest::newRow("Folha, mirrored") << 1.0 << QSize() << true << false;
        QTest::newRow("Folha, the right way round") << 1.0 << QSize() << false << false;
        QTest::newRow("miniature, mirrored") << 0.0 << QSize(240, 340) << true << false;
        QTest::newRow("miniature, the right way round") << 0.0 << QSize(240, 340) << false << false;
        QTest::newRow("Folha, turned, mirrored") << 1.0 << QSize() << true << true;
        QTest::newRow("miniature, turned, the right way round")
            << 0.0 << QSize(240, 340) << false << true;
    }
    void view() {
        QFETCH(double, zoom);
        QFETCH(QSize, size);
        QFETCH(bool, mirror);
        QFETCH(bool, turned);
        SheetView view;
        view.setZoom(zoom);
        view.resize(size.isEmpty() ? view.sizeHint() : size);
        view.setPicture(Picture::fromImage(quadrants(QSize(300, 400))));
        view.setSheet(sheet(!mirror, turned));
        checkTile(view.grab().toImage(), !mirror, turned);
        view.setSheet(sheet(mirror, turned));
        checkTile(view.grab().toImage(), mirror, turned);
    }

    // White tiles on white paper: "Folha" draws each printed tile's edge in
    // grey, unless cut marks show where the tiles are; what is printed or
    // saved never has it.
    void tileEdgesInTheView_data() {
        QTest::addColumn<bool>("cutMarks");
        QTest::addColumn<bool>("edges");
        QTest::newRow("no cut marks") << false << true;
        QTest::newRow("cut marks") << true << false;
    }
    void tileEdgesInTheView() {
        QFETCH(bool, cutMarks);
        QFETCH(bool, edges);
        QImage white(300, 400, QImage::Format_RGB32);
        white.fill(Qt::white);
        SheetOptions options;
        options.cutMarks = cutMarks;
        SheetView view;
        view.setZoom(1.0);
        view.resize(view.sizeHint());
        view.setPicture(Picture::fromImage(white));
        view.setSheet(laySheet(*layoutByName(u"3x4"), wholePageA4(), options));
        QCOMPARE(edgePixels(view.grab().toImage()) > 100, edges);

        const QString picture = m_dir.filePath(QStringLiteral("branca.png"));
        QVERIFY(white.save(picture));
        const QString png = m_dir.filePath(QStringLiteral("branca-folha.png"));
        QStringList arguments{"--preview", png, picture, "--layout", "3x4", "--width", "800"};
        if (cutMarks)
            arguments << "--cut-marks";
        QString err;
        QCOMPARE(run(quillonExe(), arguments, nullptr, &err), 0);
        QCOMPARE(edgePixels(QImage(png)), 0);
    }

    // A frame that reaches beyond the picture (an ID photo on a plain
    // background, with more room round the head than the photo has): the
    // room beyond is the picture's surround colour, in the tile the window
    // draws and in the part the job prints; a picture with none is cut to
    // what it has. The frame takes the quadrants' picture's top-left
    // quarter into its bottom-right one.
    void beyondThePicture_data() {
        QTest::addColumn<bool>("printed"); // the job's part; otherwise the window's tile
        QTest::addColumn<QColor>("surround");
        QTest::addColumn<QColor>("topLeft");
        QTest::addColumn<QColor>("bottomRight");
        const QColor plain(206, 226, 244);
        QTest::newRow("window, a plain surround") << false << plain << plain << TopLeft;
        QTest::newRow("window, none") << false << QColor() << TopLeft << TopLeft;
        QTest::newRow("print, a plain surround") << true << plain << plain << TopLeft;
        QTest::newRow("print, none") << true << QColor() << TopLeft << TopLeft;
    }
    void beyondThePicture() {
        QFETCH(bool, printed);
        QFETCH(QColor, surround);
        QFETCH(QColor, topLeft);
        QFETCH(QColor, bottomRight);
        const QImage image = quadrants(QSize(300, 400));
        const QRectF frame(-150, -200, 300, 400);
        const QSize size(300, 400);
        const Picture picture = Picture::fromImage(image).retouched(
            [](const QImage& i) { return i; }, surround);
        const QImage tile = printed ? picture.part(frame, size)
                                    : tileImage(picture.preview(), picture.size(), frame, false,
                                                size, picture.surround());
        QVERIFY(!tile.isNull());
        const QImage shown = tile.scaled(size);
        QVERIFY2(near(shown.pixelColor(40, 50), topLeft, 8),
                 qPrintable(shown.pixelColor(40, 50).name()));
        QVERIFY2(near(shown.pixelColor(250, 350), bottomRight, 8),
                 qPrintable(shown.pixelColor(250, 350).name()));
    }

    // --preview: the PNG of the sheet as the chosen printer prints it.
    void preview_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<bool>("turned");
        const QStringList turnedLayout{"--tile", "250x100", "--paper", "A4"};
        QTest::newRow("mirrored (the default)") << QStringList{"--layout", "3x4"} << true << false;
        QTest::newRow("--no-mirror")
            << QStringList{"--layout", "3x4", "--no-mirror"} << false << false;
        QTest::newRow("turned, mirrored") << turnedLayout << true << true;
        QTest::newRow("turned, --no-mirror")
            << turnedLayout + QStringList{"--no-mirror"} << false << true;
    }
    void preview() {
        QFETCH(QStringList, options);
        QFETCH(bool, mirror);
        QFETCH(bool, turned);
        const QString picture = m_dir.filePath(QStringLiteral("quadrantes.png"));
        QVERIFY(quadrants(QSize(300, 400)).save(picture));
        const QString png = m_dir.filePath(QStringLiteral("folha.png"));
        QString err;
        QCOMPARE(run(quillonExe(),
                     QStringList{"--preview", png, picture, "--width", "1240"} + options, nullptr,
                     &err),
                 0);
        const QImage image(png);
        QCOMPARE(image.width(), 1240);
        checkTile(image.convertToFormat(QImage::Format_RGB32), mirror, turned);
    }
};

QTEST_MAIN(TestSheetDrawing)
#include "tst_sheetdrawing.moc"
