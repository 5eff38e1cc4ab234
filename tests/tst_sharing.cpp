// SPDX-License-Identifier: GPL-3.0-or-later
// Several pictures on one layout: which picture each tile shows, on how
// many sheets. No window, no printer.
#include "currentsheet.h"
#include "layouts.h"
#include "sharing.h"
#include "sheet.h"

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
        const Tamanho& tamanho = *tamanhoPorNome(layout);
        SheetOptions options;
        if (!off.isEmpty()) {
            options.printed = leQuadros(QStringLiteral("1-%1").arg(tamanho.tiles()), tamanho);
            for (const QString& n : off.split(QLatin1Char(',')))
                options.printed = [&] {
                    QVector<bool> printed = options.printed;
                    const QVector<bool> one = leQuadros(n, tamanho);
                    for (int i = 0; i < printed.size(); ++i)
                        printed[i] = printed.at(i) && !one.at(i);
                    return printed;
                }();
        }
        const Sheet grid = montaFolha(tamanho, wholePageA4(), options);
        const Reparticao r = reparte(grid, counts);
        QStringList got;
        for (const QVector<int>& folha : r.folhas)
            got << inReadingOrder(grid, folha);
        QCOMPARE(got, sheets);
    }

    // The current sheet gives every sheet of the job, each picture with its
    // own frame; one picture alone is the sheet as it always was.
    void currentSheetPictures() {
        CurrentSheet current;
        current.choose(*tamanhoPorNome(u"8x8"));
        current.addPicture(QSize(300, 200), QStringLiteral("a.jpg"));
        QCOMPARE(current.sheets().size(), 1);
        QVERIFY(current.sheet().pictureOf.isEmpty());
        current.setFrameMode(Enquadramento::Preencher); // a's centred square
        current.addPicture(QSize(200, 400), QStringLiteral("b.jpg"));
        QCOMPARE(current.frameMode(), Enquadramento::Preencher); // framed as the last
        current.setFrameMode(Enquadramento::Esticar);            // b whole
        current.setCount(0, 4);
        current.setCount(1, 4);
        const QVector<Sheet> sheets = current.sheets();
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets.at(1).folha, 2);
        QCOMPARE(sheets.at(1).folhas, 2);
        QCOMPARE(inReadingOrder(sheets.at(0), sheets.at(0).pictureOf), QStringLiteral("000011"));
        QCOMPARE(inReadingOrder(sheets.at(1), sheets.at(1).pictureOf), QStringLiteral("11----"));
        QCOMPARE(sheets.at(1).printedTiles(), 2); // the empty ones print nothing
        QCOMPARE(sheets.at(0).frameOf(0), QRectF(50, 0, 200, 200));
        QCOMPARE(sheets.at(0).frameOf(1), QRectF());
        // Moved first, b takes the first tiles; removed, a is alone again.
        current.movePicture(1, 0);
        QCOMPARE(current.picturePath(0), QStringLiteral("b.jpg"));
        QCOMPARE(inReadingOrder(current.sheet(), current.sheet().pictureOf),
                 QStringLiteral("000011"));
        QCOMPARE(current.count(0), 4);
        current.removePicture(0);
        QCOMPARE(current.pictureCount(), 1);
        QCOMPARE(current.picturePath(0), QStringLiteral("a.jpg"));
        QCOMPARE(current.sheets().size(), 1);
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
        CurrentSheet current;
        current.choose(*tamanhoPorNome(u"8x8"));
        for (int i = 0; i < counts.size(); ++i) {
            current.addPicture(QSize(100, 100));
            current.setCount(i, counts.at(i));
        }
        const Sheet grid = current.sheet();
        auto tile = [&](int reading) { return int(grid.numbers.indexOf(reading)); };
        const int tileGiven = tile(given.section(':', 0, 0).toInt());
        const int picture = given.section(':', 1).toInt();
        current.giveTile(tileGiven, picture);
        const QStringList op = then.split(' ');
        if (op.first() == "move")
            current.movePicture(op.at(1).toInt(), op.at(2).toInt());
        else if (op.first() == "remove")
            current.removePicture(op.at(1).toInt());
        else if (op.first() == "off")
            current.toggleTile(tile(op.at(1).toInt()));
        else if (op.first() == "again")
            current.giveTile(tileGiven, picture);
        QStringList got;
        for (const Sheet& sheet : current.sheets())
            got << printedInReadingOrder(sheet);
        QCOMPARE(got, sheets);
    }
};

QTEST_APPLESS_MAIN(TestSharing)
#include "tst_sharing.moc"
