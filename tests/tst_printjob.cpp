// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeplatform.h"
#include "fixtures.h"
#include "printjob.h"
#include "settings.h"

#include <QTemporaryDir>

#include <QTest>

using namespace quillon;
using quillon::test::FakePlatform;

// Drives the print job against a FakePlatform that records each platform call as a string, and
// checks the exact call sequence: Copies, PaperSize and Print first, then one PaintPicture per
// printed tile, any Line or Text calls, and EndDoc, or KillDoc after a failure.
class TestPrintJob : public QObject {
    Q_OBJECT
    const Picture picture = Picture::fromImage(test::quadrants());
    // printSheets gets the picture through a callback, so each call returns this same member
    // picture.
    std::function<Picture()> current() const {
        return [this] { return picture; };
    }
    // The print button's job for layout `tipo` on the platform's current output.
    void job(Platform& platform, PrintState& state, const QString& copies, quint8 tipo = 1,
             const SheetOptions& options = {}, const QLocale& locale = QLocale::c()) const {
        // Builds the sheet for the layout on the fake platform's current output, then runs the
        // same printSheets call the print button makes.
        printSheets(platform, state, copies, test::sheetOn(platform, *layoutByCode(tipo), options),
                    current(), locale);
    }

private slots:
    void threeCopiesOfThreeByThree() {
        FakePlatform platform;
        PrintState state;
        job(platform, state, QStringLiteral("3"));
        QCOMPARE(state.Copias, 3);
        // Three setup calls (Copies, PaperSize, Print), 35 tiles of layout 1 painted one call
        // each, then EndDoc: 39 calls.
        QCOMPARE(platform.calls.size(), 3 + 35 + 1);
        QCOMPARE(platform.calls.mid(0, 3), (QStringList{"Copies 3", "PaperSize 9", "Print"}));
        const QString h = QString::number(picture.handle());
        // The four numbers are the tile's X, Y, width and height in twips; the width is negative,
        // so X 2268 is the right edge and the picture runs left to 2268 - 1701 = 567.
        QCOMPARE(platform.calls[3], "PaintPicture " + h + " 2268 567 -1701 1701");
        // The second tile lies below the first (567 + 2268 = 2835), so tiles are painted down a
        // column before moving across.
        QCOMPARE(platform.calls[4], "PaintPicture " + h + " 2268 2835 -1701 1701");
        // Call 10 is the eighth tile, the top of the second column at 2268 + 2268 = 4536: each
        // column holds 7 tiles, and 5 columns make the 35.
        QCOMPARE(platform.calls[10], "PaintPicture " + h + " 4536 567 -1701 1701");
        // The last tile is at the fifth column (5 × 2268 = 11340) and seventh row (567 + 6 × 2268
        // = 14175).
        QCOMPARE(platform.calls[37], "PaintPicture " + h + " 11340 14175 -1701 1701");
        QCOMPARE(platform.calls.last(), "EndDoc");
    }

    void borderlessAndTwins() {
        FakePlatform platform;
        PrintState state;
        job(platform, state, QStringLiteral("1"), 12);
        // Layout 12 sends one PaintPicture for each of its 140 tiles.
        QCOMPARE(platform.callsOf("PaintPicture").size(), 140);

        FakePlatform eight, eightSb;
        job(eight, state, QStringLiteral("1"), 11);
        job(eightSb, state, QStringLiteral("1"), 13);
        // On the default fake platform, layout 13 sends the very same calls as layout 11.
        QCOMPARE(eight.calls, eightSb.calls);
    }

    // The job asks for the paper its layout needs on the current printer,
    // and paints in twips from that paper's printable corner.
    void paperFollowsTheLayout_data() {
        QTest::addColumn<quint8>("tipo");
        QTest::addColumn<bool>("printerHasBorderless");
        QTest::addColumn<bool>("borderless");
        // Borderless paper is asked for only when both the layout and the printer's geometry allow
        // it.
        QTest::newRow("2x2 Sem Bordas, borderless printer") << quint8(12) << true << true;
        QTest::newRow("8x8_SB, borderless printer") << quint8(13) << true << true;
        // Layout 11 never asks for borderless paper, even from a printer that has it.
        QTest::newRow("8x8, borderless printer") << quint8(11) << true << false;
        // A borderless layout on a printer without borderless paper falls back to ordinary paper.
        QTest::newRow("2x2 Sem Bordas, office printer") << quint8(12) << false << false;
    }
    void paperFollowsTheLayout() {
        QFETCH(quint8, tipo);
        QFETCH(bool, printerHasBorderless);
        QFETCH(bool, borderless);
        FakePlatform platform;
        platform.printers = {QStringLiteral("p")};
        platform.geometries[QStringLiteral("p")] =
            test::geometryWithMargins(QStringLiteral("p"), 8, 9, 10, 11, printerHasBorderless);
        PrintState state;
        const Sheet sheet = test::sheetOn(platform, *layoutByCode(tipo));
        printSheets(platform, state, QStringLiteral("1"), sheet, current(), QLocale::c());
        // Exactly one paper request is made per job.
        QCOMPARE(platform.papers.size(), 1);
        QCOMPARE(platform.papers.first().borderless, borderless);
        QCOMPARE(platform.papers.first().media, sheet.paper.media);
        QCOMPARE(platform.calls.mid(0, 3), (QStringList{"Copies 1", "PaperSize 9", "Print"}));
        // The first tile's right edge and top, in twips from the printable corner.
        const Tamanho* t = layoutByCode(tipo);
        // The first tile's numbers are the layout table's own values, unchanged by the printer's
        // margins, since painting is measured from the printable corner.
        QVERIFY(platform.calls[3].endsWith(QStringLiteral(" %1 %2 %3 %4")
                                               .arg(t->InicioX)
                                               .arg(t->InicioY)
                                               .arg(-t->Largura)
                                               .arg(t->Altura)));
    }

    // Only the chosen tiles are painted, at their usual places, then the cut
    // marks; with none chosen nothing reaches the printer.
    void chosenTilesAndMarks() {
        FakePlatform platform;
        PrintState state; // 3x3
        SheetOptions options;
        // Every tile except 1 and 35 is switched off, out of layout 1's 35.
        options.tilesOff = otherTiles({1, 35}, 35);
        options.cutMarks = true;
        job(platform, state, QStringLiteral("1"), 1, options);
        const QString h = QString::number(picture.handle());
        // Only two paints are sent, at the same positions as the first and last tiles of a full
        // job.
        QCOMPARE(platform.callsOf("PaintPicture"),
                 (QStringList{"PaintPicture " + h + " 2268 567 -1701 1701",
                              "PaintPicture " + h + " 11340 14175 -1701 1701"}));
        // Tile 1's marks, 1 mm (57 twips) clear of its corner; the generic
        // driver's area leaves tile 35's right and lower ones out.
        QVERIFY2(platform.calls.contains("Line 510.307 567 340.228 567 5.66929"),
                 qPrintable(platform.callsOf("Line").join(" | ")));
        QVERIFY(!platform.callsOf("Line").isEmpty());
        QCOMPARE(platform.calls.last(), "EndDoc");
        // Cut marks are drawn only after the last tile has been painted.
        QVERIFY(platform.calls.indexOf(platform.callsOf("Line").first()) >
                platform.calls.indexOf(platform.callsOf("PaintPicture").last()));

        FakePlatform none;
        // With every tile switched off, the job throws InvalidPropertyValue before it sends the
        // Print call.
        options.tilesOff = otherTiles({}, 35);
        try {
            job(none, state, QStringLiteral("1"), 1, options);
            QFAIL("a sheet with no tile was printed");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.code(), ErrorCode::InvalidPropertyValue);
        }
        QVERIFY(none.callsOf("Print").isEmpty());
    }

    // The printer's calibration moves every tile of a job, and only a job
    // to that printer's paper.
    void offsetMovesTheJob() {
        FakePlatform platform;
        platform.printers = {QStringLiteral("p")};
        PrinterGeometry g = test::geometryWithMargins("p", 18, 36, 18, 36, true);
        // 2 mm is 113.4 twips and -1 mm is -56.7; rounded, they move the first tile from 2268, 567
        // to 2381, 510.
        g.offsetMm = QPointF(2, -1); // 113 and -57 twips
        platform.geometries["p"] = g;
        PrintState state;
        job(platform, state, QStringLiteral("1"));
        const QString h = QString::number(picture.handle());
        // The first tile's X and Y are shifted by the calibration offset, while its width and
        // height stay the same.
        QCOMPARE(platform.calls[3], "PaintPicture " + h + " 2381 510 -1701 1701");
    }

    // The calibration sheet: printed with no offset, the zero of its X
    // scale 35 mm from the paper's left edge (1984 twips, less the 18 pt
    // margin), its instructions in words.
    void calibrationSheet() {
        FakePlatform platform;
        platform.printers = {QStringLiteral("p")};
        PrinterGeometry g = test::geometryWithMargins("p", 18, 36, 18, 36, true);
        // This offset is set on purpose; the calibration sheet must ignore it.
        g.offsetMm = QPointF(5, 5);
        platform.geometries["p"] = g;
        printCalibration(platform);
        QCOMPARE(platform.calls.mid(0, 3), (QStringList{"Copies 1", "PaperSize 9", "Print"}));
        QCOMPARE(platform.calls.last(), "EndDoc");
        // The calibration sheet uses ordinary paper even on a printer that offers borderless
        // paper.
        QVERIFY(!platform.papers.first().borderless);
        // The zero tick of X: 35 mm = 1984.25 twips from the edge, 5 mm long, at 62 mm.
        QVERIFY2(platform.calls.contains("Line 1624.25 2794.96 1624.25 2511.5 5.66929"),
                 qPrintable(platform.callsOf("Line 1624").join(" | ")));
        // One Text call gives the command to store an offset, naming the printer "p".
        QVERIFY(!platform.callsOf("Text").filter("quillon --set-offset p X Y").isEmpty());
    }

    void storingAnOffset_data() {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<int>("error"); // 0: stored
        // Offsets of ±20 mm on either axis are still accepted.
        QTest::newRow("within") << "p" << QPointF(-20, 20) << 0;
        // A zero offset is stored like any other value, which removes the calibration.
        QTest::newRow("removed") << "p" << QPointF(0, 0) << 0;
        // Just past 20 mm, the offset is refused with error 380.
        QTest::newRow("too far right") << "p" << QPointF(20.01, 0) << 380;
        QTest::newRow("too far up") << "p" << QPointF(0, -25) << 380;
        // An offset for a printer the platform does not list is refused with error 482.
        QTest::newRow("no printer") << "q" << QPointF(1, 1) << 482;
    }
    void storingAnOffset() {
        QFETCH(QString, printer);
        QFETCH(QPointF, offset);
        QFETCH(int, error);
        FakePlatform platform;
        platform.printers = {QStringLiteral("p")};
        try {
            calibratePrinter(platform, printer, offset);
            QCOMPARE(error, 0);
            // Reading the printer's geometry back gives the offset just stored.
            QCOMPARE(platform.printerGeometry(printer).offsetMm, offset);
        } catch (const RuntimeError& e) {
            QCOMPARE(e.number(), error);
            // A refused offset leaves no Offset call recorded.
            QVERIFY(platform.callsOf("Offset").isEmpty());
        }
    }

    // Each printer keeps its own calibration in the user's settings file,
    // whatever its name holds (slashes, blanks, accents).
    void offsetsArePerPrinter() {
        QTemporaryDir config;
        // Points XDG_CONFIG_HOME at an empty temporary directory for the rest of this process
        // before any Settings object is made.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        Settings settings;
        const QString a = QStringLiteral("quillon-a"), b = QStringLiteral("Sala 2/Jato \u00e7");
        settings.setPrinterOffset(a, QPointF(1.5, -0.5));
        settings.setPrinterOffset(b, QPointF(-3, 2.25));
        // Fresh Settings objects read the values back, so they persist beyond the object that
        // wrote them.
        QCOMPARE(Settings().printerOffset(a), QPointF(1.5, -0.5));
        QCOMPARE(Settings().printerOffset(b), QPointF(-3, 2.25));
        // A printer that was never calibrated reads back as a null QPointF.
        QCOMPARE(Settings().printerOffset(QStringLiteral("quillon-c")), QPointF());
        // Storing a zero offset for one printer leaves the other printer's value untouched.
        settings.setPrinterOffset(a, QPointF());
        QCOMPARE(Settings().printerOffset(a), QPointF());
        QCOMPARE(Settings().printerOffset(b), QPointF(-3, 2.25));
    }

    void twoClicksTwoDocuments() {
        FakePlatform platform;
        PrintState state;
        job(platform, state, QStringLiteral("1"));
        job(platform, state, QStringLiteral("2"));
        QCOMPARE(platform.callsOf("Print").size(), 2);
        QCOMPARE(platform.callsOf("EndDoc").size(), 2);
        // The first job takes 39 calls (3 + 35 + 1), so call 39 opens the second document with its
        // own copy count.
        QCOMPARE(platform.calls[39], "Copies 2");
    }

    void copiesText_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("copies"); // or minus the error number
        QTest::newRow("3") << "C"
                           << "3" << 3;
        // Halves round to even: 2.5 gives 2, while 3.5 gives 4.
        QTest::newRow("2.5 to even") << "C"
                                     << "2.5" << 2;
        QTest::newRow("3.5 to even") << "C"
                                     << "3.5" << 4;
        QTest::newRow("blanks around") << "C"
                                       << " 7 " << 7;
        QTest::newRow("plus sign") << "C"
                                   << "+4" << 4;
        // Text that does not parse as a whole number is refused with error 13.
        QTest::newRow("empty") << "C"
                               << "" << -13;
        QTest::newRow("letters") << "C"
                                 << "abc" << -13;
        QTest::newRow("number and letters") << "C"
                                            << "3x" << -13;
        QTest::newRow("nan") << "C"
                             << "nan" << -13;
        QTest::newRow("32767") << "C"
                               << "32767" << 32767;
        // Counts above 32767, including 32767.5 once rounded, and counts of -32769 or below are
        // refused with error 6.
        QTest::newRow("32768") << "C"
                               << "32768" << -6;
        QTest::newRow("32767.5 rounds over") << "C"
                                             << "32767.5" << -6;
        QTest::newRow("-32769") << "C"
                                << "-32769" << -6;
        QTest::newRow("inf") << "C"
                             << "inf" << -6;
        // A count that rounds to less than 1 is refused with error 380.
        QTest::newRow("0") << "C"
                           << "0" << -380;
        QTest::newRow("-1") << "C"
                            << "-1" << -380;
        QTest::newRow("0.4 rounds to 0") << "C"
                                         << "0.4" << -380;
        QTest::newRow("pt_BR decimal comma") << "pt_BR"
                                             << "2,5" << 2;
        QTest::newRow("pt_BR 3,5") << "pt_BR"
                                   << "3,5" << 4;
        // Parsing follows the given locale: in pt_BR the comma is the decimal point and the dot
        // groups thousands.
        QTest::newRow("pt_BR grouping") << "pt_BR"
                                        << "1.000" << 1000;
    }
    void copiesText() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(int, copies);
        FakePlatform platform;
        PrintState state;
        // Starts from 9, so a refused text can be seen to leave the count as it was.
        state.Copias = 9;
        try {
            job(platform, state, text, 1, {}, QLocale(locale));
            QCOMPARE(int(state.Copias), copies);
            // The parsed count is the first thing sent to the printer.
            QCOMPARE(platform.calls.first(), QStringLiteral("Copies %1").arg(copies));
        } catch (const RuntimeError& e) {
            // The data column holds the error number negated.
            QCOMPARE(-e.number(), copies);
            QCOMPARE(state.Copias, 9); // a refused text keeps the last count
            QVERIFY(platform.calls.isEmpty());
        }
    }

    void noPictureSendsNothing() {
        FakePlatform platform;
        PrintState state;
        try {
            // The callback returns a default Picture, so the job throws NoPicture before making
            // any platform call.
            printSheets(platform, state, QStringLiteral("1"),
                        test::sheetOn(platform, *layoutByCode(1)), [] { return Picture(); });
            QFAIL("printed without a picture");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.code(), ErrorCode::NoPicture);
        }
        QVERIFY(platform.calls.isEmpty());
    }

    void failureLeavesNothingPrinted_data() {
        QTest::addColumn<QString>("failOn");
        QTest::addColumn<int>("failAfter");
        QTest::addColumn<QStringList>("expected");
        const QString h = QString::number(picture.handle());
        // The expected lists show that the call which fails is not recorded.
        QTest::newRow("copies") << "Copies" << 0 << QStringList{};
        QTest::newRow("paper") << "PaperSize" << 0 << QStringList{"Copies 1"};
        // A failure before Print is followed by no KillDoc, since no document has been started.
        QTest::newRow("begin") << "Print" << 0 << QStringList{"Copies 1", "PaperSize 9"};
        // failAfter 2 lets two paints through, so the third tile fails and the started document is
        // killed.
        QTest::newRow("third tile") << "PaintPicture" << 2
                                    << QStringList{"Copies 1",
                                                   "PaperSize 9",
                                                   "Print",
                                                   "PaintPicture " + h + " 2268 567 -1701 1701",
                                                   "PaintPicture " + h + " 2268 2835 -1701 1701",
                                                   "KillDoc"};
    }
    void failureLeavesNothingPrinted() {
        QFETCH(QString, failOn);
        QFETCH(int, failAfter);
        QFETCH(QStringList, expected);
        FakePlatform platform;
        platform.failOn = failOn;
        platform.failAfter = failAfter;
        PrintState state;
        QVERIFY_THROWS_EXCEPTION(RuntimeError, job(platform, state, QStringLiteral("1")));
        QCOMPARE(platform.calls, expected);
    }

    void failedEndThrowsTheDocumentAway() {
        FakePlatform platform;
        // If ending the document fails, the document is killed rather than left half sent.
        platform.failOn = QStringLiteral("EndDoc");
        PrintState state;
        QVERIFY_THROWS_EXCEPTION(RuntimeError, job(platform, state, QStringLiteral("1")));
        QCOMPARE(platform.calls.last(), "KillDoc");
        QVERIFY(platform.callsOf("EndDoc").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPrintJob)
#include "tst_printjob.moc"
