// SPDX-License-Identifier: GPL-3.0-or-later
// Layouts of one's own: the packing rule, the paper matched on a printer,
// the sizes read, and how they are kept. No window, no printer.
#include "fakeplatform.h"
#include "ownlayout.h"
#include "printjob.h"
#include "sheet.h"

#include <QTest>

using namespace quillon;

namespace {
// A printer with these papers (mm), bordered with 3 mm margins, and borderless.
PrinterGeometry withPapers(const QList<QSizeF>& mm) {
    PrinterGeometry g = test::geometryWithMargins(QStringLiteral("p"), 8.5, 8.5, 8.5, 8.5, true);
    for (const QSizeF& size : mm) {
        PaperGeometry bordered = wholePage(size);
        bordered.printable = QRectF(QPointF(), bordered.size).adjusted(8.5, 8.5, -8.5, -8.5);
        bordered.label = QStringLiteral("%1 x %2 mm").arg(size.width()).arg(size.height());
        PaperGeometry borderless = wholePage(size);
        borderless.borderless = true;
        g.papers << bordered << borderless;
    }
    return g;
}
} // namespace

class TestOwnLayouts : public QObject {
    Q_OBJECT
private slots:
    // Worked out by hand: columns = floor((usable width + gap) / (tile
    // width + gap)), rows likewise, the block centred, in twips; where the
    // tiles may turn, the same for a tile as wide as it is high, taken only
    // when it gives more.
    void packing_data() {
        QTest::addColumn<QSizeF>("paperMm");
        QTest::addColumn<QSizeF>("tileMm");
        QTest::addColumn<double>("gapMm");
        QTest::addColumn<bool>("mayTurn");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QPoint>("first"); // the first tile's corner, twips
        // 4 x 6 in: 2 columns (103.6 / 37), 3 rows (154.4 / 47); the block
        // 72 x 139 mm, 14.8 mm and 6.7 mm in.
        QTest::newRow("35x45 on 10x15, upright") << QSizeF(101.6, 152.4) << QSizeF(35, 45) << 2.0
                                                 << false << false << 2 << 3 << QPoint(839, 380);
        // Turned, 45 wide and 35 high: 2 columns (103.6 / 47), 4 rows
        // (154.4 / 37), 8 tiles; the block 92 x 146 mm, 4.8 and 3.2 mm in.
        QTest::newRow("35x45 on 10x15, turned") << QSizeF(101.6, 152.4) << QSizeF(35, 45) << 2.0
                                                << true << true << 2 << 4 << QPoint(272, 181);
        // 3 x 4 cm on A4: upright 6 x 7 = 42 (212 / 32, 299 / 42), the block
        // 190 x 292 mm, 10 and 2.5 mm in; turned
        // 5 x 9 = 45 (212 / 42, 299 / 32); the block 208 x 286 mm, 1 and
        // 5.5 mm in.
        QTest::newRow("30x40 on A4, upright") << QSizeF(210, 297) << QSizeF(30, 40) << 2.0 << false
                                              << false << 6 << 7 << QPoint(567, 142);
        QTest::newRow("30x40 on A4, turned") << QSizeF(210, 297) << QSizeF(30, 40) << 2.0 << true
                                             << true << 5 << 9 << QPoint(57, 312);
        // A4: 5 x 6 = 30 upright; turned 4 x 8 = 32 (212 / 47, 299 / 37),
        // the block 186 x 294 mm, 12 and 1.5 mm in.
        QTest::newRow("35x45 on A4, upright") << QSizeF(210, 297) << QSizeF(35, 45) << 2.0 << false
                                              << false << 5 << 6 << QPoint(765, 482);
        QTest::newRow("35x45 on A4, turned") << QSizeF(210, 297) << QSizeF(35, 45) << 2.0 << true
                                             << true << 4 << 8 << QPoint(680, 85);
        // Letter: 5 x 5; the block 183 x 233 mm, 16.45 and 23.2 mm in.
        QTest::newRow("35x45 on Letter, upright") << QSizeF(215.9, 279.4) << QSizeF(35, 45) << 2.0
                                                  << false << false << 5 << 5 << QPoint(933, 1315);
        // Touching tiles: 30 mm into 210 exactly 7 times; 7 rows of 40 leave
        // 17 mm, 8.5 above. Turned only 5 x 9 = 45 fit: upright wins.
        QTest::newRow("30x40 on A4, no gap: upright wins")
            << QSizeF(210, 297) << QSizeF(30, 40) << 0.0 << true << false << 7 << 7
            << QPoint(0, 482);
        // One column 25.3 mm in, two rows (104 mm) 24.2 mm down; a square
        // turned is the same square.
        QTest::newRow("51x51 on 10x15") << QSizeF(101.6, 152.4) << QSizeF(51, 51) << 2.0 << true
                                        << false << 1 << 2 << QPoint(1434, 1372);
        QTest::newRow("too large either way") << QSizeF(101.6, 152.4) << QSizeF(100, 160) << 2.0
                                              << true << false << 0 << 0 << QPoint();
        // 120 wide fits only turned, once: 80 x 120 mm, 10.8 and 16.2 mm in.
        QTest::newRow("fits only turned") << QSizeF(101.6, 152.4) << QSizeF(120, 80) << 2.0 << true
                                          << true << 1 << 1 << QPoint(612, 918);
        // Exact fits: 2 x 72.5 + 3 = 148 mm across A5, 2 x 102 + 3 = 207
        // down (1.5 mm above: 85 twips); 2 x 74 by 2 x 105 is A5 itself;
        // a tile of the whole paper fits once.
        QTest::newRow("exact 72.5x102 on A5") << QSizeF(148, 210) << QSizeF(72.5, 102) << 3.0
                                              << true << false << 2 << 2 << QPoint(0, 85);
        QTest::newRow("exact 74x105 on A5, no gap") << QSizeF(148, 210) << QSizeF(74, 105) << 0.0
                                                    << true << false << 2 << 2 << QPoint(0, 0);
        QTest::newRow("exact A4 tile on A4") << QSizeF(210, 297) << QSizeF(210, 297) << 0.0 << true
                                             << false << 1 << 1 << QPoint(0, 0);
        // A tenth of a millimetre short: one column less; turned also 2
        // (150.9 / 105, 213 / 75.5), and a tie stays upright.
        QTest::newRow("just short, a tie") << QSizeF(147.9, 210) << QSizeF(72.5, 102) << 3.0 << true
                                           << false << 1 << 2 << QPoint(2137, 85);
    }
    void packing() {
        QFETCH(QSizeF, paperMm);
        QFETCH(QSizeF, tileMm);
        QFETCH(double, gapMm);
        QFETCH(bool, mayTurn);
        QFETCH(bool, turned);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QPoint, first);
        const Packing e = pack(paperMm * TwipsPerMm, tileMm, gapMm, mayTurn);
        QCOMPARE(e.turned, turned);
        QCOMPARE(e.columns, columns);
        QCOMPARE(e.rows, rows);
        QCOMPARE(e.tiles.size(), columns * rows);
        if (columns > 0) {
            QCOMPARE(e.tiles.first().topLeft(), first);
            // A turned tile lies on its side: as wide as the tile is high.
            const QSizeF onPaper = turned ? tileMm.transposed() : tileMm;
            QVERIFY(std::abs(e.tiles.first().width() - onPaper.width() * TwipsPerMm) <= 1);
            QVERIFY(std::abs(e.tiles.first().height() - onPaper.height() * TwipsPerMm) <= 1);
            // Column by column: the second tile is below the first.
            if (rows > 1)
                QCOMPARE(e.tiles.at(1).x(), first.x());
        }
    }

    // A paper is the printer's within 3 mm on each side: "10x15" is 4 x 6
    // in; a borderless one where asked and there; none, said.
    void paperOnAPrinter() {
        const PrinterGeometry g = withPapers({{101.6, 152.4}, {100, 148}, {210, 297}});
        OwnLayout t;
        t.name = QStringLiteral("passaporte");
        t.paper = QStringLiteral("10x15");
        t.widthMm = 35;
        t.heightMm = 45;
        Sheet sheet = laySheet(t, g);
        QCOMPARE(sheet.paperName, QStringLiteral("10 x 15 cm (4 x 6 in)"));
        QVERIFY(!sheet.paper.borderless);
        // Turned, 2 x 4 fit in 95.6 x 146.4 mm too; upright 2 x 3.
        QCOMPARE(sheet.tiles.size(), 8);
        QVERIFY(sheet.turned);
        QCOMPARE(sheet.tileSize, (QSizeF(35, 45) * TwipsPerMm).toSize()); // the photo, upright
        t.upright = true;
        sheet = laySheet(t, g);
        QVERIFY(!sheet.turned);
        QCOMPARE(sheet.tiles.size(), 6);
        // From the printable corner, 8.5 pt (170 twips) in: the block is
        // centred in the printable area, so it stands where it would on
        // the whole paper.
        QCOMPARE(sheet.tiles.first().topLeft(), QPoint(839 - 170, 380 - 170));
        t.borderless = true;
        sheet = laySheet(t, g);
        QVERIFY(sheet.paper.borderless);
        QCOMPARE(sheet.tiles.first().topLeft(), QPoint(839, 380));
        // Typed in millimetres, within 3 mm of the printer's 4 x 6 in.
        t.borderless = false;
        t.paper = QStringLiteral("100x152");
        QCOMPARE(laySheet(t, g).paperSize, QSizeF(101.6, 152.4) * PointsPerMm);
        QCOMPARE(laySheet(t, g).paperName, QStringLiteral("100 x 152 mm"));
        // Of two papers within the slack, the nearer: 100 x 148 for 100 x 150.
        t.paper = QStringLiteral("100x150");
        QCOMPARE(laySheet(t, g).paperSize, QSizeF(100, 148) * PointsPerMm);
        // Borderless asked of a printer without: the bordered paper, and said.
        PrinterGeometry bordered = g;
        bordered.papers.removeIf([](const PaperGeometry& p) { return p.borderless; });
        t.paper = QStringLiteral("10x15");
        t.borderless = true;
        sheet = laySheet(t, bordered);
        QVERIFY(!sheet.paper.borderless);
        QCOMPARE(sheet.tiles.size(), 6);
        QCOMPARE(
            borderlessWarning(sheet),
            QStringLiteral("a impressora p não tem 10 x 15 cm (4 x 6 in) sem bordas: a folha sai "
                           "em 10 x 15 cm (4 x 6 in) comum"));
        // A paper it has not at all, borderless asked: that it has none is
        // all that is said, never that the sheet comes out on a bordered one.
        t.paper = QStringLiteral("13x18");
        sheet = laySheet(t, g);
        QVERIFY(!sheet.noPaper.isEmpty());
        QVERIFY(sheet.tiles.isEmpty());
        QCOMPARE(borderlessWarning(sheet), QString());
        test::FakePlatform platform;
        PrintState state;
        try {
            printSheets(platform, state, QStringLiteral("1"), sheet,
                        [] { return Picture::fromImage(QImage(2, 2, QImage::Format_RGB32)); });
            QFAIL("printed on a paper the printer does not have");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.code(), ErrorCode::PrinterError);
            QVERIFY2(e.detail().contains(
                         QStringLiteral("p: a impressora não tem papel 13 x 18 cm (5 x 7 in).")),
                     qPrintable(e.detail()));
        }
        QVERIFY(platform.calls.isEmpty());
    }

    // A borderless sheet is packed on the whole paper, whatever margins the
    // printer keeps on its bordered one (here 3 pt left, 30 pt at the foot).
    void borderlessPackedOnTheWholePaper() {
        PrinterGeometry g = withPapers({{101.6, 152.4}});
        g.papers[0].printable = QRectF(QPointF(), g.papers[0].size).adjusted(3, 3, -3, -30);
        OwnLayout t;
        t.paper = QStringLiteral("10x15");
        t.widthMm = 35;
        t.heightMm = 45;
        t.borderless = true;
        t.upright = true;
        const Sheet sheet = laySheet(t, g);
        QCOMPARE(sheet.tiles.size(), 6);
        // 2 x 3 tiles of 35 x 45 and 2 mm gaps: 14.8 mm in, 6.7 mm down.
        const QPointF corner = sheet.tileOnPage(0).topLeft() / PointsPerMm;
        QVERIFY2(std::abs(corner.x() - 14.8) < 0.02 && std::abs(corner.y() - 6.7) < 0.02,
                 qPrintable(QStringLiteral("%1, %2").arg(corner.x()).arg(corner.y())));
    }

    // Each paper is matched on its own size: a borderless page may be
    // larger than its paper by the ink's overspray, and no more.
    void paperMatching_data() {
        QTest::addColumn<QSizeF>("askedMm");
        QTest::addColumn<bool>("borderless");
        QTest::addColumn<QSizeF>("pagePt"); // empty: none
        const QSizeF a4(595.28, 841.89), letter(612, 792), custom(360, 936), photo(288, 432);
        QTest::newRow("A4 borderless: the exact page") << QSizeF(210, 297) << true << a4;
        QTest::newRow("Letter borderless is Letter") << QSizeF(215.9, 279.4) << true << letter;
        QTest::newRow("4x6 borderless") << QSizeF(101.6, 152.4) << true << photo;
        QTest::newRow("5x13 in is itself") << QSizeF(127, 330.2) << false << custom;
        // A4 is 7 mm larger each way than 203 x 290: another paper, not overspray.
        QTest::newRow("no page beyond the overspray") << QSizeF(203, 290) << true << QSizeF();
        QTest::newRow("A4 bordered") << QSizeF(210, 297) << false << a4;
    }
    void paperMatching() {
        QFETCH(QSizeF, askedMm);
        QFETCH(bool, borderless);
        QFETCH(QSizeF, pagePt);
        // As a driver lists them: A4, HP's larger borderless A4, Letter,
        // a custom 5 x 13 in page and 4 x 6 in, each bordered and borderless.
        QVector<PaperGeometry> papers;
        for (const QSizeF size : {QSizeF(595.28, 841.89), QSizeF(610.99, 855.79), QSizeF(612, 792),
                                  QSizeF(360, 936), QSizeF(288, 432)})
            for (const bool edge : {true, false}) {
                PaperGeometry p;
                p.size = size;
                p.printable =
                    QRectF(QPointF(), size)
                        .adjusted(edge ? 0 : 9, edge ? 0 : 9, edge ? 0 : -9, edge ? 0 : -9);
                p.borderless = edge;
                papers << p;
            }
        // The overspray page first, so that the largest of two would win.
        std::swap(papers[0], papers[2]);
        const auto found = nominalPaper(papers, askedMm, borderless);
        QCOMPARE(found.has_value(), !pagePt.isEmpty());
        if (!found)
            return;
        QCOMPARE(found->size, pagePt);
        if (borderless) {
            // Laid out on the paper asked, centred in the page.
            QVERIFY(std::abs(found->printable.width() / PointsPerMm - askedMm.width()) < 0.01);
            QVERIFY(std::abs(found->printable.center().x() - pagePt.width() / 2) < 0.01);
        }
    }

    // A dye-sublimation page is larger than its paper and prints past the
    // paper's edges with unprinted margins beyond: it is that paper's
    // borderless page, the paper centred in it. A page with margins that
    // prints no more than a paper (Letter's printable area is 8 x 10 in) or
    // prints off-centre is no such page.
    void bleedPages_data() {
        QTest::addColumn<QSizeF>("askedMm");
        QTest::addColumn<bool>("borderless");
        QTest::addColumn<QRectF>("printable"); // points; empty: no paper
        // clang-format off
        QTest::newRow("4x6 on the 4x6 bleed page")
            << QSizeF(101.6, 152.4) << true << QRectF(4.8, 14.4, 288, 432);
        QTest::newRow("4x6 bordered: the page is 10 mm taller")
            << QSizeF(101.6, 152.4) << false << QRectF();
        QTest::newRow("8 x 10 in is not Letter's printable area")
            << QSizeF(203.2, 254) << true << QRectF();
        QTest::newRow("5x7 is not the off-centre page")
            << QSizeF(127, 177.8) << true << QRectF();
        // clang-format on
    }
    void bleedPages() {
        QFETCH(QSizeF, askedMm);
        QFETCH(bool, borderless);
        QFETCH(QRectF, printable);
        auto page = [](QSizeF size, QMarginsF margins) {
            PaperGeometry p;
            p.size = size;
            p.printable = QRectF(QPointF(), size).marginsRemoved(margins);
            return p;
        };
        const QVector<PaperGeometry> papers{
            // 4 x 6 in: 297.6 x 460.8 pt, 9.12 pt unprinted at head and foot.
            page(QSizeF(297.6, 460.8), QMarginsF(0, 9.12, 0, 9.12)),
            // Letter with 18 pt at the sides, 36 at head and foot.
            page(QSizeF(612, 792), QMarginsF(18, 36, 18, 36)),
            // A page printing 5 x 7 in and 3 mm more, all of its margin at the foot.
            page(QSizeF(377, 541), QMarginsF(0, 0, 0, 30)),
        };
        const auto found = nominalPaper(papers, askedMm, borderless);
        QCOMPARE(found.has_value(), !printable.isEmpty());
        if (!found)
            return;
        QVERIFY(found->borderless);
        QVERIFY2(std::abs(found->printable.left() - printable.left()) < 0.01 &&
                     std::abs(found->printable.top() - printable.top()) < 0.01 &&
                     std::abs(found->printable.width() - printable.width()) < 0.01,
                 qPrintable(QStringLiteral("%1 %2 %3")
                                .arg(found->printable.left())
                                .arg(found->printable.top())
                                .arg(found->printable.width())));
    }

    void sizesRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSizeF>("mm"); // empty: refused
        QTest::newRow("35x45") << "35x45" << QSizeF(35, 45);
        QTest::newRow("comma and blanks") << "3,5 x 4,5" << QSizeF(3.5, 4.5);
        QTest::newRow("point") << "101.6X152.4" << QSizeF(101.6, 152.4);
        QTest::newRow("negative") << "-35x45" << QSizeF();
        QTest::newRow("zero") << "0x45" << QSizeF();
        QTest::newRow("one number") << "35" << QSizeF();
        QTest::newRow("words") << "grande" << QSizeF();
        QTest::newRow("three") << "1x2x3" << QSizeF();
    }
    void sizesRead() {
        QFETCH(QString, text);
        QFETCH(QSizeF, mm);
        const auto read = readTileSize(text);
        QCOMPARE(read.has_value(), !mm.isEmpty());
        if (read)
            QCOMPARE(*read, mm);
    }

    // An entry edited by hand beyond the sizes a layout may have is left
    // out and said; saving or deleting another keeps it as it was written.
    void handEditedEntry() {
        test::FakePlatform platform;
        const QString bad = QStringLiteral("Pó\tA4\t0\t0.01\t0.01\t0");
        platform.preferences[QStringLiteral("tamanhos")] =
            QStringList{bad, QStringLiteral("Foto\t10x15\t0\t35\t45\t2")};
        QStringList ignored;
        const auto kept = savedLayouts(platform, &ignored);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(ignored, QStringList{QStringLiteral(
                              "Aviso: o tamanho guardado Pó foi deixado de lado: o quadro deve "
                              "ter de 10 a 500 mm de cada lado.")});
        OwnLayout other = kept.first();
        other.name = QStringLiteral("Outro");
        saveLayout(platform, other);
        QVERIFY(deleteLayout(platform, QStringLiteral("Foto")));
        QCOMPARE(platform.preferences.value(QStringLiteral("tamanhos")).toStringList(),
                 (QStringList{bad, encodeLayout(other)}));
    }

    // The choice to keep tiles upright is kept with the layout; an entry
    // kept before tiles could turn has no such field, and may turn. On a
    // 10 x 15 page, 35 x 45 mm tiles are 6 upright, 8 turned.
    void uprightKept_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("upright"); // -1: refused
        QTest::addColumn<int>("tiles");
        QTest::newRow("six fields: may turn") << "Foto\t10x15\t0\t35\t45\t2" << 0 << 8;
        QTest::newRow("may turn") << "Foto\t10x15\t0\t35\t45\t2\t0" << 0 << 8;
        QTest::newRow("upright") << "Foto\t10x15\t0\t35\t45\t2\t1" << 1 << 6;
        QTest::newRow("neither") << "Foto\t10x15\t0\t35\t45\t2\tsim" << -1 << 0;
        QTest::newRow("a field too many") << "Foto\t10x15\t0\t35\t45\t2\t1\t0" << -1 << 0;
    }
    void uprightKept() {
        QFETCH(QString, text);
        QFETCH(int, upright);
        QFETCH(int, tiles);
        const auto t = decodeLayout(text);
        QCOMPARE(t.has_value(), upright >= 0);
        if (!t)
            return;
        QCOMPARE(t->upright, upright == 1);
        // Written back with the field, whatever it was read from.
        QCOMPARE(encodeLayout(*t),
                 text.section(QLatin1Char('\t'), 0, 5) +
                     (upright == 1 ? QStringLiteral("\t1") : QStringLiteral("\t0")));
        const Sheet sheet = laySheet(*t, wholePageA4());
        QCOMPARE(sheet.tiles.size(), tiles);
        QCOMPARE(sheet.turned, upright == 0);
    }

    // Kept in the settings as text; changed by name; forgotten by name.
    void keptByName() {
        test::FakePlatform platform;
        OwnLayout a;
        a.name = QStringLiteral("Passaporte");
        a.paper = QStringLiteral("10x15");
        a.widthMm = 35;
        a.heightMm = 45;
        OwnLayout b = a;
        b.name = QStringLiteral("EUA");
        b.widthMm = b.heightMm = 51;
        b.borderless = true;
        b.gapMm = 0;
        saveLayout(platform, a);
        saveLayout(platform, b);
        a.gapMm = 3;
        saveLayout(platform, a); // changed, not added
        const auto kept = savedLayouts(platform);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0).gapMm, 3.0);
        QCOMPARE(kept.at(1).name, QStringLiteral("EUA"));
        QVERIFY(kept.at(1).borderless);
        QVERIFY(deleteLayout(platform, QStringLiteral("Passaporte")));
        QVERIFY(!deleteLayout(platform, QStringLiteral("Passaporte")));
        QCOMPARE(savedLayouts(platform).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestOwnLayouts)
#include "tst_ownlayouts.moc"
