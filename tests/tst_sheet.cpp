// SPDX-License-Identifier: GPL-3.0-or-later
// The sheet value: which paper a layout takes on a printer, where its tiles
// land, and which of them the printer cuts. No window, no printer.
#include "fakeplatform.h"
#include "sheet.h"

#include <QTest>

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
        QTest::newRow("3x3 default borderless") << "3x3" << officeSetToBorderless() << true << 0
                                                << 0.0;
    }
    void paperAndClippedTiles() {
        QFETCH(QString, layout);
        QFETCH(PrinterGeometry, printer);
        QFETCH(bool, borderless);
        QFETCH(int, clipped);
        QFETCH(double, worstMm);
        const Tamanho* t = tamanhoPorNome(layout);
        QVERIFY(t);
        const Sheet sheet = montaFolha(*t, printer);
        QCOMPARE(sheet.paper.borderless, borderless);
        QCOMPARE(sheet.tiles.size(), t->tiles());
        QCOMPARE(sheet.clippedTiles(), clipped);
        QVERIFY2(qAbs(sheet.maxOverflowMm() - worstMm) < 0.02,
                 qPrintable(QString::number(sheet.maxOverflowMm())));
        QCOMPARE(avisoCorte(sheet).isEmpty(), clipped == 0);
        QCOMPARE(sheet.borderlessMissing, semBordas(*t) && !borderless);
    }

    // The generic driver cuts the right column and the bottom rows of
    // "2x2 Sem Bordas": exactly the tiles whose edges pass 559 x 770 pt; the
    // last row ends 38.65 pt (13.6 mm) below.
    void whichTilesAreCut() {
        PrinterGeometry g = generic();
        g.a4Borderless.reset();
        const Sheet sheet = montaFolha(*tamanhoPorNome(u"2x2 Sem Bordas"), g);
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
        QCOMPARE(avisoCorte(sheet),
                 QStringLiteral("%1 quadros passam da área de impressão de generica, até 13,6 mm")
                     .arg(expected));
        // On the page, a tile sits at the printable area's corner plus its twips.
        QCOMPARE(sheet.tileOnPage(0), QRectF(18 + 300 / 20.0, 36 + 297 / 20.0, 56.7, 56.7));
    }
};

QTEST_MAIN(TestSheet)
#include "tst_sheet.moc"
