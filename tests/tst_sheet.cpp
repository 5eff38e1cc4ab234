// SPDX-License-Identifier: GPL-3.0-or-later
// The sheet value: which paper a layout takes on a printer, where its tiles
// land, and which of them the printer cuts. No window, no printer.
#include "fakeplatform.h"
#include "sheet.h"

#include <QTest>

#include <algorithm>

using namespace quillon;
using quillon::test::geometryWithMargins;

Q_DECLARE_METATYPE(quillon::PrinterGeometry)

namespace {

// The generic PDF driver's A4: 18 pt at the sides, 36 pt top and bottom.
PrinterGeometry generic() {
    return geometryWithMargins(QStringLiteral("generica"), 18, 36, 18, 36, true);
}
// An ink-tank printer's: 8.39 pt all round (2.96 mm), and a borderless A4.
PrinterGeometry inkTank() {
    return geometryWithMargins(QStringLiteral("tanque"), 8.39, 8.39, 8.39, 8.39, true);
}
// An office laser without borderless paper: 11.34 pt (4 mm) all round.
PrinterGeometry office() {
    return geometryWithMargins(QStringLiteral("escritorio"), 11.34, 11.34, 11.34, 11.34, false);
}
PrinterGeometry officeSetToBorderless() {
    PrinterGeometry g = inkTank();
    g.defaultBorderless = true;
    return g;
}

} // namespace

class TestSheet : public QObject {
    Q_OBJECT
private slots:
    void paperAndClippedTiles_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<PrinterGeometry>("printer");
        QTest::addColumn<bool>("borderless");
        QTest::addColumn<int>("clipped");
        QTest::addColumn<double>("worstMm");
        // 3x3 ends at 567 x 793.8 pt from the printable corner: past the
        // generic driver's 559 x 770 pt (its last column and last row, 11
        // tiles, 23.8 pt = 8.4 mm at worst), inside the ink tank's 578 x 825.
        QTest::newRow("3x3 generic") << "3x3" << generic() << false << 11 << 8.40;
        QTest::newRow("3x3 ink tank") << "3x3" << inkTank() << false << 0 << 0.0;
        // The borderless layout on its borderless paper: all 140 tiles fit.
        QTest::newRow("2x2 SB ink tank") << "2x2 Sem Bordas" << inkTank() << true << 0 << 0.0;
        // Without borderless paper it falls back to plain A4 and is cut: the
        // last column ends at 581.9 pt, the area at 595 - 2 x 11.34 pt.
        QTest::newRow("2x2 SB office") << "2x2 Sem Bordas" << office() << false << 14 << 3.38;
        // 8x8_SB is 8x8 on borderless paper; plain 8x8 stays on plain A4.
        QTest::newRow("8x8_SB ink tank") << "8x8_SB" << inkTank() << true << 0 << 0.0;
        QTest::newRow("8x8 ink tank") << "8x8" << inkTank() << false << 0 << 0.0;
        // A printer set to borderless by its user: every layout takes it.
        QTest::newRow("3x3 default borderless")
            << "3x3" << officeSetToBorderless() << true << 0 << 0.0;
    }
    void paperAndClippedTiles() {
        QFETCH(QString, layout);
        QFETCH(PrinterGeometry, printer);
        QFETCH(bool, borderless);
        QFETCH(int, clipped);
        QFETCH(double, worstMm);
        const Tamanho* t = layoutByName(layout);
        QVERIFY(t);
        const Sheet sheet = laySheet(*t, printer);
        QCOMPARE(sheet.paper.borderless, borderless);
        QCOMPARE(sheet.tiles.size(), t->tiles());
        QCOMPARE(sheet.clippedTiles(), clipped);
        QVERIFY2(qAbs(sheet.maxOverflowMm() - worstMm) < 0.02,
                 qPrintable(QString::number(sheet.maxOverflowMm())));
        QCOMPARE(cutWarning(sheet).isEmpty(), clipped == 0);
        QCOMPARE(sheet.borderlessMissing, t->borderless && !borderless);
    }

    // The generic driver cuts the right column and the bottom rows of
    // "2x2 Sem Bordas": exactly the tiles whose edges pass 559 x 770 pt; the
    // last row ends 38.65 pt (13.6 mm) below.
    void whichTilesAreCut() {
        PrinterGeometry g = generic();
        g.a4Borderless.reset();
        const Sheet sheet = laySheet(*layoutByName(u"2x2 Sem Bordas"), g);
        const QRectF area = sheet.printableTwips();
        QCOMPARE(area, QRectF(0, 0, 559 * 20, 770 * 20));
        int expected = 0;
        for (int i = 0; i < sheet.tiles.size(); ++i) {
            const QRect& t = sheet.tiles.at(i);
            const bool out = t.x() + t.width() > area.right() || t.y() + t.height() > area.bottom();
            QCOMPARE(sheet.overflow.at(i) > 0.5, out);
            expected += out;
        }
        QCOMPARE(sheet.clippedTiles(), expected);
        QCOMPARE(cutWarning(sheet),
                 QStringLiteral("%1 quadros passam da área de impressão de generica, até 13,6 mm")
                     .arg(expected));
        // On the page, a tile sits at the printable area's corner plus its twips.
        QCOMPARE(sheet.tileOnPage(0), QRectF(18 + 300 / 20.0, 36 + 297 / 20.0, 56.7, 56.7));
    }

    // The printer's calibration moves every tile alike, and can move some
    // out of the printable area.
    void offsetMovesEveryTile() {
        const Tamanho& t = *layoutByName(u"3x3");
        const Sheet plain = laySheet(t, inkTank());
        PrinterGeometry calibrated = inkTank();
        calibrated.offsetMm = QPointF(1.5, -0.5);
        const Sheet moved = laySheet(t, calibrated);
        QCOMPARE(moved.tiles.size(), plain.tiles.size());
        for (int i = 0; i < plain.tiles.size(); ++i) // 1.5 mm = 85 twips, 0.5 mm = 28
            QCOMPARE(moved.tiles.at(i), plain.tiles.at(i).translated(85, -28));
        calibrated.offsetMm = QPointF(0, -12);
        QCOMPARE(laySheet(t, calibrated).clippedTiles(), 5); // the top row
    }

    // A negative calibration can move the left column past the printable
    // area's left edge: that is said like any other cut. 3x3 starts 10 mm
    // in; moved 12 mm left, its first column runs 2 mm (113 twips) past the
    // ink tank's edge.
    void tilesLeftOfThePrintableArea() {
        PrinterGeometry calibrated = inkTank();
        calibrated.offsetMm = QPointF(-12, 0);
        const Sheet sheet = laySheet(*layoutByName(u"3x3"), calibrated);
        QCOMPARE(sheet.clippedTiles(), 7);
        for (int i = 0; i < 7; ++i)
            QVERIFY(sheet.clipped(i));
        QVERIFY2(qAbs(sheet.maxOverflowMm() - 113 / TwipsPerMm) < 0.01,
                 qPrintable(QString::number(sheet.maxOverflowMm())));
    }

    // A tile switched off is never cut: on the generic driver 3x3 loses 11
    // tiles at its right and bottom; with the last one switched off, 10.
    void switchedOffTilesAreNotCut() {
        SheetOptions options;
        options.tilesOff = {35};
        const Sheet sheet = laySheet(*layoutByName(u"3x3"), generic(), options);
        QVERIFY(sheet.clipped(34));
        QCOMPARE(sheet.clippedTiles(), 10);
        QVERIFY(cutWarning(sheet).startsWith(QStringLiteral("10 quadros")));
    }

    void tileLists_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QList<int>>("numbers"); // in reading order; empty: refused
        QTest::newRow("range and one") << "3x3"
                                       << "1-7,15" << QList<int>{1, 2, 3, 4, 5, 6, 7, 15};
        QTest::newRow("blanks") << "3x3"
                                << " 2 , 4-5 " << QList<int>{2, 4, 5};
        QTest::newRow("all of 8x8") << "8x8"
                                    << "1-6" << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("twice") << "8x8"
                               << "2,2,1-2" << QList<int>{1, 2};
        QTest::newRow("past the last") << "8x8"
                                       << "7" << QList<int>{};
        QTest::newRow("zero") << "3x3"
                              << "0-3" << QList<int>{};
        QTest::newRow("reversed") << "3x3"
                                  << "9-3" << QList<int>{};
        QTest::newRow("letters") << "3x3"
                                 << "a" << QList<int>{};
        QTest::newRow("empty item") << "3x3"
                                    << "1,,2" << QList<int>{};
        QTest::newRow("two dashes") << "3x3"
                                    << "1-2-3" << QList<int>{};
        QTest::newRow("negative") << "3x3"
                                  << "-2" << QList<int>{};
        QTest::newRow("nothing") << "3x3"
                                 << "" << QList<int>{};
    }
    void tileLists() {
        QFETCH(QString, layout);
        QFETCH(QString, list);
        QFETCH(QList<int>, numbers);
        const Tamanho& t = *layoutByName(layout);
        const auto listed = readTileList(list, t.tiles());
        QCOMPARE(!listed, numbers.isEmpty());
        if (numbers.isEmpty())
            return;
        QCOMPARE(*listed, numbers);
        SheetOptions options;
        options.tilesOff = otherTiles(*listed, t.tiles());
        const Sheet sheet = laySheet(t, inkTank(), options);
        QList<int> printed;
        for (int i = 0; i < sheet.tiles.size(); ++i)
            if (sheet.printed.at(i))
                printed << sheet.numbers.at(i);
        std::sort(printed.begin(), printed.end());
        QCOMPARE(printed, numbers);
        // Reading order: number 2 is right of number 1, in the same row.
        const int one = int(sheet.numbers.indexOf(1)), two = int(sheet.numbers.indexOf(2));
        QCOMPARE(sheet.tiles.at(two).y(), sheet.tiles.at(one).y());
        QVERIFY(sheet.tiles.at(two).x() > sheet.tiles.at(one).x());
    }

    // Cut marks lie clear of every tile, printed or not, and inside the
    // printable area; none between tiles that touch.
    void cutMarks_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<PrinterGeometry>("printer");
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<int>("marks");
        // 35 tiles 1 cm apart, 8 marks each, all on a borderless page; on
        // the ink tank's plain A4 the right column's right marks pass its
        // 8.39 pt margin by a twip.
        QTest::newRow("3x3 borderless") << "3x3" << officeSetToBorderless() << "" << 280;
        QTest::newRow("3x3 ink tank") << "3x3" << inkTank() << "" << 280 - 14;
        // Past the generic driver's area: the last column's right marks and
        // the bottom row's lower ones, and the 1 cm between tile and edge.
        QTest::newRow("3x3 generic") << "3x3" << generic() << "" << 0;
        QTest::newRow("one tile") << "3x3" << inkTank() << "8" << 8;
        // Touching tiles: marks only along the outer edges (10 columns and
        // 14 rows, the fourth column 2 twips over the third: one edge more).
        QTest::newRow("2x2 Sem Bordas") << "2x2 Sem Bordas" << inkTank() << "" << 2 * 12 + 2 * 15;
    }
    // Where tiles stand closer than a mark with its clearance at both ends,
    // the mark is shortened: "3x3 [48]" has 235 twips between columns, so a
    // mark there runs 235 - 2 x 1 mm = 121.6 twips, not 3 mm.
    void cutMarksShortenedBetweenCloseTiles() {
        SheetOptions options;
        options.cutMarks = true;
        const Sheet sheet = laySheet(*layoutByName(u"3x3 [48]"), officeSetToBorderless(), options);
        int between = 0;
        for (const QLineF& m : sheet.marks) {
            // Horizontal marks in the gap between the first two columns (x 1851 to 2086).
            if (m.y1() != m.y2() || std::min(m.x1(), m.x2()) < 1851 ||
                std::max(m.x1(), m.x2()) > 2086)
                continue;
            ++between;
            QVERIFY2(qAbs(m.length() - (235 - 2 * TwipsPerMm)) < 0.1,
                     qPrintable(QString::number(m.length())));
        }
        QCOMPARE(between, 2 * 8 * 2); // from each side, at each tile's top and bottom, in 8 rows
    }

    void cutMarks() {
        QFETCH(QString, layout);
        QFETCH(PrinterGeometry, printer);
        QFETCH(QString, tiles);
        QFETCH(int, marks);
        const Tamanho& t = *layoutByName(layout);
        SheetOptions options;
        options.cutMarks = true;
        if (!tiles.isEmpty())
            options.tilesOff = otherTiles(*readTileList(tiles, t.tiles()), t.tiles());
        const Sheet sheet = laySheet(t, printer, options);
        if (marks > 0)
            QCOMPARE(sheet.marks.size(), marks);
        const QRectF area = sheet.printableTwips();
        for (const QLineF& m : sheet.marks) {
            QVERIFY(area.contains(m.p1()) && area.contains(m.p2()));
            QVERIFY(m.length() >= 56 && m.length() <= 171);
            for (const QRect& tile : sheet.tiles) // never on a tile
                QVERIFY(
                    !QRectF(tile)
                         .adjusted(-50, -50, 50, 50)
                         .intersects(
                             QRectF(m.p1(), m.p2()).normalized().adjusted(-0.1, -0.1, 0.1, 0.1)));
        }
        if (layout == QLatin1String("3x3") && printer.a4.printable.left() == 18) {
            // The generic driver: the left column's left marks fit in its
            // 1 cm, the right column's right ones do not fit in 8 pt.
            QVERIFY(!sheet.marks.isEmpty());
            for (const QLineF& m : sheet.marks)
                QVERIFY(m.x2() < area.right());
        }
    }
};

QTEST_MAIN(TestSheet)
#include "tst_sheet.moc"
