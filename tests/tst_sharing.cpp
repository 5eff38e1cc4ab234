// SPDX-License-Identifier: GPL-3.0-or-later
// Several pictures on one layout: which picture each tile shows, on how
// many sheets. No window, no printer.
#include "fixtures.h"
#include "layouts.h"
#include "sharing.h"
#include "sheet.h"
#include "sheetdocument.h"
#include "sheetplan.h"

#include <QTest>

using namespace quillon;

namespace {
// A sheet's tiles in reading order: the picture's number, or '-' for none.
QString inReadingOrder(const Sheet& grid, const QVector<int>& pictureOf) {
    QString text(grid.tiles.size(), QLatin1Char('-'));
    for (int i = 0; i < grid.tiles.size(); ++i)
        if (pictureOf.at(i) >= 0)
            text[grid.numbers.at(i) - 1] = QLatin1Char(char('0' + pictureOf.at(i)));
    return text;
}
// The same for the tiles that print.
QString printedInReadingOrder(const Sheet& sheet) {
    QVector<int> shown = sheet.pictureOf;
    for (int i = 0; i < shown.size(); ++i)
        if (!sheet.printed.at(i))
            shown[i] = -1;
    return inReadingOrder(sheet, shown);
}
} // namespace

class TestSharing : public QObject {
    Q_OBJECT
private slots:
    // "8x8" has 6 tiles, 2 across and 3 down; "3x3" 35. Worked out by hand
    // from the rule: numbers first, in the list's order; the rest shared
    // equally, the first pictures one more.
    void sharing_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QVector<int>>("counts"); // 0: an equal share
        QTest::addColumn<QString>("off");         // tiles switched off, reading order
        QTest::addColumn<QStringList>("sheets");
        QTest::newRow("two share") << "8x8" << QVector<int>{0, 0} << "" << QStringList{"000111"};
        QTest::newRow("four share 6: 2, 2, 1, 1")
            << "8x8" << QVector<int>{0, 0, 0, 0} << "" << QStringList{"001123"};
        QTest::newRow("numbers 4, 2, 3: a second sheet")
            << "8x8" << QVector<int>{4, 2, 3} << "" << QStringList{"000011", "222---"};
        QTest::newRow("4 of each of two")
            << "8x8" << QVector<int>{4, 4} << "" << QStringList{"000011", "11----"};
        QTest::newRow("4 of one, the others share the 2 left")
            << "8x8" << QVector<int>{4, 0, 0} << "" << QStringList{"000012"};
        QTest::newRow("a full sheet of one, the other a sheet of its own")
            << "8x8" << QVector<int>{6, 0} << "" << QStringList{"000000", "111111"};
        QTest::newRow("switched-off tiles skipped")
            << "8x8" << QVector<int>{0, 0} << "2,5" << QStringList{"0-01-1"};
        QTest::newRow("more pictures than tiles")
            << "8x8" << QVector<int>(8, 0) << "" << QStringList{"012345"};
        QTest::newRow("3x3: 12, 12, 11")
            << "3x3" << QVector<int>{0, 0, 0} << ""
            << QStringList{QStringLiteral("0").repeated(12) + QStringLiteral("1").repeated(12) +
                           QStringLiteral("2").repeated(11)};
    }
    void sharing() {
        QFETCH(QString, layout);
        QFETCH(QVector<int>, counts);
        QFETCH(QString, off);
        QFETCH(QStringList, sheets);
        const Tamanho& table = *layoutByName(layout);
        SheetOptions options;
        if (!off.isEmpty())
            options.tilesOff = *readTileList(off, table.tiles());
        const Sheet grid = laySheet(table, wholePageA4(), options);
        const Sharing r = share(grid, counts);
        QStringList got;
        for (const QVector<int>& sheet : r.sheets)
            got << inReadingOrder(grid, sheet);
        QCOMPARE(got, sheets);
    }

    // The document's sheets: every sheet of the job, each picture with its
    // own frame; one picture alone is the sheet as it always was.
    void documentPictures() {
        SheetDocument document;
        document.chooseLayout(*layoutByName(u"8x8"));
        document.addPicture(test::entry(QStringLiteral("a.jpg"), QSize(300, 200), FrameMode::Fill));
        auto lay = [&] { return laySheets(document, wholePageA4(), framesOf(document, {})); };
        QCOMPARE(lay().size(), 1);
        QVERIFY(lay().first().pictureOf.isEmpty());
        document.addPicture(
            test::entry(QStringLiteral("b.jpg"), QSize(200, 400), FrameMode::Stretch));
        document.setCount(0, 4);
        document.setCount(1, 4);
        const QVector<Sheet> sheets = lay();
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets.at(1).sheetNumber, 2);
        QCOMPARE(sheets.at(1).sheetCount, 2);
        QCOMPARE(inReadingOrder(sheets.at(0), sheets.at(0).pictureOf), QStringLiteral("000011"));
        QCOMPARE(inReadingOrder(sheets.at(1), sheets.at(1).pictureOf), QStringLiteral("11----"));
        QCOMPARE(sheets.at(1).printedTiles(), 2);                   // the empty ones print nothing
        QCOMPARE(sheets.at(0).frameOf(0), QRectF(50, 0, 200, 200)); // a's centred square
        QCOMPARE(sheets.at(0).frameOf(1), QRectF());                // b whole
        // Moved first, b takes the first tiles; removed, a is alone again.
        document.movePicture(1, 0);
        QCOMPARE(document.picture(0).path, QStringLiteral("b.jpg"));
        QCOMPARE(inReadingOrder(lay().first(), lay().first().pictureOf), QStringLiteral("000011"));
        QCOMPARE(document.picture(0).count, 4);
        document.removePicture(0);
        QCOMPARE(document.pictureCount(), 1);
        QCOMPARE(document.picture(0).path, QStringLiteral("a.jpg"));
        QCOMPARE(lay().size(), 1);
    }

    // How many sheets a job takes is known from the counts alone, before a
    // picture is read, and agrees with the sheets laid out; beyond the
    // limit none is laid out but the first, which says how many.
    void sheetsNeeded_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QVector<int>>("counts");
        QTest::addColumn<QString>("off");    // tiles switched off
        QTest::addColumn<QString>("byHand"); // tile:picture
        QTest::addColumn<int>("sheets");
        QTest::newRow("shared equally") << "8x8" << QVector<int>{0, 0, 0} << ""
                                        << "" << 1;
        QTest::newRow("counted, one sheet each") << "8x8" << QVector<int>{6, 6} << ""
                                                 << "" << 2;
        QTest::newRow("counted, the sharers take what is left") << "8x8" << QVector<int>{4, 0} << ""
                                                                << "" << 1;
        QTest::newRow("counted fill the sheet: the sharers get one of their own")
            << "8x8" << QVector<int>{6, 0} << ""
            << "" << 2;
        QTest::newRow("tiles off count") << "8x8" << QVector<int>{5, 5} << "1,2"
                                         << "" << 3;
        QTest::newRow("a tile by hand on the first sheet only") << "8x8" << QVector<int>{6, 1} << ""
                                                                << "1:1" << 2;
        QTest::newRow("a thousand of a thousand on 3x3") << "3x3" << QVector<int>(1000, 1000) << ""
                                                         << "" << 28572;
        QTest::newRow("ten thousand of ten on 8x8") << "8x8" << QVector<int>(10, 1000) << ""
                                                    << "" << 1667;
    }
    void sheetsNeeded() {
        QFETCH(QString, layout);
        QFETCH(QVector<int>, counts);
        QFETCH(QString, off);
        QFETCH(QString, byHand);
        QFETCH(int, sheets);
        SheetDocument document;
        document.chooseLayout(*layoutByName(layout));
        for (int count : counts)
            document.addPicture(test::entry(QString(), QSize(100, 100), FrameMode::Stretch, count));
        if (!off.isEmpty())
            document.setTilesOff(*readTileList(off, document.layout().tiles()));
        if (!byHand.isEmpty())
            document.giveTile(byHand.section(':', 0, 0).toInt(), byHand.section(':', 1).toInt());
        const Sheet grid = layGrid(document, wholePageA4());
        QCOMPARE(quillon::sheetsNeeded(document, grid), sheets);
        const QVector<Sheet> laid = laySheets(document, wholePageA4(), {});
        if (sheets <= MaxSheets) {
            QCOMPARE(laid.size(), sheets);
            QVERIFY(tooManySheets(laid).isEmpty());
        } else {
            QCOMPARE(laid.size(), 1);
            QCOMPARE(laid.first().sheetCount, sheets);
            QCOMPARE(tooManySheets(laid),
                     QStringLiteral("São %1 folhas: mais de 1000 num trabalho.").arg(sheets));
        }
    }

    // Tiles of the first sheet given a picture by hand in "Folha": outside
    // the sharing, whose numbers count the other tiles; the later sheets
    // use every tile. Worked out by hand on "8x8" (6 tiles).
    void tilesGivenByHand_data() {
        QTest::addColumn<QVector<int>>("counts"); // one a picture
        QTest::addColumn<QString>("given");       // tile:picture, tiles in reading order
        QTest::addColumn<QString>("then");
        QTest::addColumn<QStringList>("sheets");
        QTest::newRow("one given, five shared 2, 2, 1") << QVector<int>{0, 0, 0} << "1:2"
                                                        << "" << QStringList{"200112"};
        QTest::newRow("numbers count the shared tiles; the next sheet uses every tile")
            << QVector<int>{4, 4} << "1:1"
            << "" << QStringList{"100001", "111---"};
        QTest::newRow("a given tile keeps its picture when it moves first")
            << QVector<int>{0, 0, 0} << "1:2"
            << "move 2 0" << QStringList{"000112"};
        QTest::newRow("a picture removed: the given tile keeps its own")
            << QVector<int>{0, 0, 0} << "1:2"
            << "remove 0" << QStringList{"100011"};
        QTest::newRow("the removed picture's tile goes back to the sharing")
            << QVector<int>{0, 0, 0} << "1:2"
            << "remove 2" << QStringList{"000111"};
        QTest::newRow("a given tile switched off stays off") << QVector<int>{0, 0} << "1:1"
                                                             << "off 1" << QStringList{"-00011"};
        QTest::newRow("given again to the same picture: shared again")
            << QVector<int>{0, 0} << "3:1"
            << "again" << QStringList{"000111"};
    }
    void tilesGivenByHand() {
        QFETCH(QVector<int>, counts);
        QFETCH(QString, given);
        QFETCH(QString, then);
        QFETCH(QStringList, sheets);
        SheetDocument document;
        document.chooseLayout(*layoutByName(u"8x8"));
        for (int count : counts)
            document.addPicture(test::entry(QString(), QSize(100, 100), FrameMode::Stretch, count));
        const int tileGiven = given.section(':', 0, 0).toInt();
        const int picture = given.section(':', 1).toInt();
        document.giveTile(tileGiven, picture);
        const QStringList op = then.split(' ');
        if (op.first() == "move")
            document.movePicture(op.at(1).toInt(), op.at(2).toInt());
        else if (op.first() == "remove")
            document.removePicture(op.at(1).toInt());
        else if (op.first() == "off")
            document.switchTile(op.at(1).toInt());
        else if (op.first() == "again")
            document.giveTile(tileGiven, picture);
        QStringList got;
        for (const Sheet& sheet : laySheets(document, wholePageA4(), {}))
            got << printedInReadingOrder(sheet);
        QCOMPARE(got, sheets);
    }
};

QTEST_APPLESS_MAIN(TestSharing)
#include "tst_sharing.moc"
