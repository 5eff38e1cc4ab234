// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts.h"
#include "layouttable.h"
#include "tileplacement.h"

#include <QSet>
#include <QTest>

using namespace quillon;

// Checks the Tamanhos table: that each layout can be looked up, and where tileRects and walkTiles
// put its tiles.
class TestLayouts : public QObject {
    Q_OBJECT
private slots:
    // Each entry must come back by its code and by its name, as the same table object; a duplicate
    // code or name would make the sets hold fewer than 13.
    void everyCodeAndNameOnce() {
        QSet<int> codes;
        QSet<QString> names;
        QList<int> tiles;
        for (const auto& t : Tamanhos) {
            codes << t.code;
            names << t.name().toString();
            tiles << t.tiles();
            QCOMPARE(layoutByCode(t.code), &t);
            QCOMPARE(layoutByName(t.name()), &t);
        }
        QCOMPARE(codes.size(), 13);
        QCOMPARE(names.size(), 13);
        // The tile counts, in table order, catch a row or column changed in any layout.
        QCOMPARE(tiles, (QList<int>{35, 36, 25, 24, 15, 48, 12, 12, 88, 90, 6, 140, 6}));
        QVERIFY(!layoutByCode(0));
        QVERIFY(!layoutByCode(14));
    }

    void tilesStayInTheirArea() {
        for (const auto& t : Tamanhos) {
            const auto rects = tileRects(t);
            QCOMPARE(rects.size(), t.tiles());
            QRect all;
            for (const QRect& r : rects)
                all |= r;
            // QRect::right() is left + width − 1, so the +1 compares the true edge with the area's
            // 11638 × 16173 bound.
            QVERIFY2(all.left() >= 150 && all.right() + 1 <= 11638 && all.top() >= 297 &&
                         all.bottom() + 1 <= 16173,
                     qPrintable(t.name().toString()));
        }
    }

    // Names match exactly: only the precomposed ã, with case and blanks counted; an empty name
    // finds nothing.
    void lookupByName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::newRow("Cartão") << QStringLiteral("Cart\u00e3o") << 7;
        QTest::newRow("Cartão decomposed") << QStringLiteral("Carta\u0303o") << 0;
        QTest::newRow("no tilde") << QStringLiteral("Cartao") << 0;
        QTest::newRow("small c") << QStringLiteral("cart\u00e3o") << 0;
        QTest::newRow("capital X") << QStringLiteral("3X3") << 0;
        QTest::newRow("trailing blank") << QStringLiteral("3x3 ") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("8x8_SB") << QStringLiteral("8x8_SB") << 13;
        QTest::newRow("2x2 Sem Bordas") << QStringLiteral("2x2 Sem Bordas") << 12;
    }
    void lookupByName() {
        QFETCH(QString, name);
        QFETCH(int, code);
        const Tamanho* t = layoutByName(name);
        // 0 stands for no layout found.
        QCOMPARE(t ? int(t->code) : 0, code);
    }

    // 3x3 fills its columns top to bottom, 7 tiles each, so rects[c * 7] heads column c; 1701-twip
    // tiles step 2268, leaving 567 between them.
    void threeByThreeWalk() {
        const auto rects = tileRects(*layoutByCode(1));
        QList<int> tops, rights;
        for (int i = 0; i < 7; ++i)
            tops << rects[i].top();
        for (int c = 0; c < 5; ++c)
            rights << rects[c * 7].left() + rects[c * 7].width();
        QCOMPARE(tops, (QList<int>{567, 2835, 5103, 7371, 9639, 11907, 14175}));
        QCOMPARE(rights, (QList<int>{2268, 4536, 6804, 9072, 11340}));
        QCOMPARE(rects.first(), QRect(567, 567, 1701, 1701));
        QCOMPARE(rects.last(), QRect(9639, 14175, 1701, 1701));
    }

    // Code 12's tiles are 1134 wide with no gap; column 3 starts at 3700, 2 twips left of column
    // 2's right edge at 3702, and later columns step 1134 from there.
    void borderlessColumnShift() {
        const Tamanho& t = *layoutByCode(12);
        const auto rects = tileRects(t);
        QList<int> rights;
        for (int c = 0; c < t.Colunas; ++c)
            rights << rects[c * t.Linhas].left() + t.Largura;
        QCOMPARE(rights,
                 (QList<int>{1434, 2568, 3702, 4834, 5968, 7102, 8236, 9370, 10504, 11638}));
        // The fourth column overlaps the third by 2 twips; the tiles of a column touch.
        QCOMPARE(rects[3 * 14].left(), 3700);
        QCOMPARE(rects[1].top(), 297 + 1134);
        // Row 13 starts at 297 + 13 × 1134 = 15039.
        QCOMPARE(rects[13].top(), 15039);

        // After the walk, the walker's position lies just past the last column and row: 297 + 14 ×
        // 1134 = 16173, the bottom bound checked earlier.
        TileWalker walker;
        walkTiles(t, walker, [](auto, auto) {});
        QCOMPARE(walker.PosX, 11638);
        QCOMPARE(walker.PosY, 297 + 14 * 1134);
    }

    // Every layout's tiles where the table puts them: the first, the ones
    // that show the row gap, the column gap and the adjusted column, and the
    // last, against values worked out by hand.
    void everyLayoutsTiles_data() {
        // One row for each expected layout, named by its UTF-16 name.
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(test::expectedLayouts)); ++i)
            QTest::newRow(qPrintable(QString::fromUtf16(test::expectedLayouts[i].name))) << i;
    }
    void everyLayoutsTiles() {
        QFETCH(int, row);
        const test::ExpectedLayout& e = test::expectedLayouts[row];
        const Tamanho* t = layoutByName(QStringView(e.name));
        QVERIFY(t);
        const QVector<QRect> rects = tileRects(*t);
        QCOMPARE(rects.size(), e.tiles);
        QCOMPARE(rects.at(0), e.first);
        QCOMPARE(rects.at(1), e.secondInColumn);
        // Index perColumn is the first tile of the second column, which shows the column gap.
        QCOMPARE(rects.at(e.perColumn), e.secondColumn);
        QCOMPARE(rects.last(), e.last);
        // Only layouts with an adjusted column give an index for it; −1 skips the check.
        if (e.adjustedIndex >= 0)
            QCOMPARE(rects.at(e.adjustedIndex), e.adjusted);
    }

    void eightByEightTwins() {
        // Codes 11 and 13 are two entries with identical tiles.
        QCOMPARE(tileRects(*layoutByCode(11)), tileRects(*layoutByCode(13)));
    }
};

// The layout code needs no application object.
QTEST_APPLESS_MAIN(TestLayouts)
#include "tst_layouts.moc"
