// SPDX-License-Identifier: GPL-3.0-or-later
// Jobs to queues on real vendors' drivers in the private CUPS server: what
// each queue received (its spooled document), the page size its driver was
// given, and what the spooler's pdftopdf stage makes of the sheet.
#include "fixtures.h"
#include "printjob.h"
#include "qtplatform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace quillon;
using namespace quillon::test;

namespace {

constexpr int Dpi = 1440; // one pixel a twip

struct Printed {
    QString state;
    QString document; ///< the PDF the queue received
    QString pageSize; ///< the driver's page size the job was given
};

// Waits for the job to end; then what its queue received.
Printed spooled(int job) {
    Printed printed;
    printed.state = waitForJob(job);
    printed.document =
        cupsDir() + QStringLiteral("/spool/d%1-001").arg(job, 5, 10, QLatin1Char('0'));
    QFile log(cupsDir() + QStringLiteral("/log/error_log"));
    log.open(QIODevice::ReadOnly);
    const QRegularExpression options(
        QStringLiteral("\\[Job %1\\] argv\\[5\\]=\".*PageSize=([^ \"]+)").arg(job));
    printed.pageSize = options.match(QString::fromUtf8(log.readAll())).captured(1);
    return printed;
}

Printed printTo(const QString& queue, quint8 tipo) {
    QtPlatform platform;
    platform.setCurrentPrinter(queue);
    PrintState state;
    // Larger than any tile at any printer's resolution here.
    const Picture picture = Picture::fromImage(quadrants(QSize(3000, 2000)));
    printSheets(platform, state, QStringLiteral("1"),
                currentPrinterSheet(platform, *layoutByCode(tipo)), [&] { return picture; });
    return spooled(platform.lastJobId());
}

// `quillon --print` with these arguments; an empty state when no job was
// said to be sent (the command's output is in `said`).
Printed printWithCommandLine(const QStringList& arguments, QString* said) {
    QString out, err;
    const int code = run(quillonExe(), QStringList{"--print"} + arguments, &out, &err);
    *said = QStringLiteral("exit %1: %2%3").arg(code).arg(out, err);
    const auto job = QRegularExpression(QStringLiteral("-(\\d+) enviado")).match(out);
    return code == 0 && job.hasMatch() ? spooled(job.captured(1).toInt()) : Printed();
}

// The tiles painted on the page: every tile paints the one embedded picture.
int tilesIn(const QString& pdf) {
    QString out;
    run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &out);
    return int(out.split('\n', Qt::SkipEmptyParts).mid(2).size());
}

QString pdfInfo(const QString& pdf) {
    QString info;
    run(QStringLiteral("pdfinfo"), {pdf}, &info);
    return info;
}

// Checks that the first tile's top-left corner lies at `corner` (twips from
// the page's corner), within `slack` twips: white just outside, the mirrored
// picture's top-right colour just inside.
bool cornerAt(const QString& pdf, QPoint corner, int slack, QString* why) {
    const QRect area(corner - QPoint(40, 40), QSize(80, 80));
    const QImage image = rasteriseArea(pdf, Dpi, area);
    const QPoint c = corner - area.topLeft();
    const QColor outsideLeft = image.pixelColor(c + QPoint(-slack - 1, 30));
    const QColor insideLeft = image.pixelColor(c + QPoint(slack + 1, 30));
    const QColor outsideTop = image.pixelColor(c + QPoint(30, -slack - 1));
    const QColor insideTop = image.pixelColor(c + QPoint(30, slack + 1));
    *why = QStringLiteral("%1 %2 %3 %4")
               .arg(outsideLeft.name(), insideLeft.name(), outsideTop.name(), insideTop.name());
    return near(outsideLeft, Qt::white, 12) && near(insideLeft, TopRight, 12) &&
           near(outsideTop, Qt::white, 12) && near(insideTop, TopRight, 12);
}

} // namespace

class TestVendorQueues : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_picture; // the four-colour fixture, for the command line

private slots:
    void initTestCase() {
        if (cupsDir().isEmpty())
            QFAIL("run through scripts/test.sh, which starts the private CUPS server");
        m_picture = m_dir.filePath(QStringLiteral("q.png"));
        QVERIFY(quadrants().save(m_picture));
    }

    void sheetOnTheDriversOwnPaper_data() {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<quint8>("tipo");
        QTest::addColumn<QString>("pageSize"); // the driver's page the job must select
        QTest::addColumn<QString>("page");     // the page size of the document, in points
        QTest::addColumn<QPoint>(
            "origin"); // where the layout's twips start, from the page's corner
        QTest::addColumn<int>("pictureWidth"); // pixels embedded for one tile
        // Epson ESC/P-R: 2.96 mm (8.39 pt) all round, 300 dpi.
        // The printable area's corner: 8.39 pt (168 twips) in.
        QTest::newRow("Epson 8x8") << "quillon-epson" << quint8(11) << "A4"
                                   << "595 x 842" << QPoint(168, 168) << 945;
        QTest::newRow("Epson 2x2 Sem Bordas") << "quillon-epson" << quint8(12) << "TA4"
                                              << "595 x 842" << QPoint(0, 0) << 237;
        // HP hpcups: its borderless A4 is larger than A4 (215.55 x 301.91 mm),
        // for the overspray. The sheet starts at the paper's corner, centred
        // in the page: 2.775 mm (157 twips) and 2.455 mm (139) in, the same
        // place on the paper as on the Epson.
        QTest::newRow("HP 2x2 Sem Bordas") << "quillon-hp" << quint8(12) << "A4.FB"
                                           << "611 x 856" << QPoint(157, 139) << 237;
        // Canon PostScript office printer: 4 mm (227 twips) all round, 600 dpi, no borderless A4.
        QTest::newRow("Canon 2x2 Sem Bordas") << "quillon-canon" << quint8(12) << "A4"
                                              << "595 x 842" << QPoint(227, 227) << 473;
    }
    void sheetOnTheDriversOwnPaper() {
        QFETCH(QString, queue);
        QFETCH(quint8, tipo);
        QFETCH(QString, pageSize);
        QFETCH(QString, page);
        QFETCH(QPoint, origin);
        QFETCH(int, pictureWidth);
        const Printed printed = printTo(queue, tipo);
        QCOMPARE(printed.state, QStringLiteral("completed"));
        QCOMPARE(printed.pageSize, pageSize);
        QVERIFY2(pdfInfo(printed.document).contains("Page size:       " + page),
                 qPrintable(pdfInfo(printed.document)));

        const Tamanho* t = layoutByCode(tipo);
        const QPoint corner = origin + QPoint(t->InicioX - t->Largura, t->InicioY);
        QString why;
        QVERIFY2(cornerAt(printed.document, corner, 1, &why), qPrintable(why));

        // The spooler's pdftopdf stage, run by hand on the same document for
        // the same page: the tiles stay put. (Qt writes the page size in whole
        // points, so a page of 595.2 pt is centred within 0.1 pt: 2 twips.)
        QTemporaryDir dir;
        const QString filtered = dir.filePath(QStringLiteral("filtered.pdf"));
        QString out, err;
        QProcess cupsfilter;
        cupsfilter.setStandardOutputFile(filtered);
        cupsfilter.start(QStringLiteral("/usr/sbin/cupsfilter"),
                         {"-p", cupsDir() + "/ppd/" + queue + ".ppd", "-m",
                          "application/vnd.cups-pdf", "-o", "PageSize=" + pageSize, "-o",
                          "print-scaling=none", printed.document});
        QVERIFY(cupsfilter.waitForFinished(60000));
        QVERIFY2(cornerAt(filtered, corner, 3, &why), qPrintable(why));

        // The picture is embedded once (every tile shows the same object),
        // at the printer's resolution.
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), printed.document}, &out);
        const QStringList lines = out.split('\n', Qt::SkipEmptyParts).mid(2);
        QCOMPARE(lines.size(), t->tiles());
        for (const QString& line : lines) {
            QCOMPARE(line.simplified().section(' ', 10, 10),
                     lines.first().simplified().section(' ', 10, 10));
            QCOMPARE(line.simplified().section(' ', 3, 3).toInt(), pictureWidth);
        }
    }

    // One's own layout on 10 x 15 cm (4 x 6 in) photo paper, bordered and
    // borderless: the driver's own page asked for, the document that size,
    // 2 x 3 tiles of 35 x 45 mm with 2 mm gaps (a 72 x 139 mm block) centred
    // on the paper, 14.8 and 6.7 mm in from its corner, and the spooler's
    // pdftopdf moving nothing.
    void ownLayoutOnPhotoPaper_data() {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<bool>("borderless");
        QTest::addColumn<QString>("pageSize");
        QTest::addColumn<QString>("page");  // points, as Qt writes them: whole
        QTest::addColumn<QPoint>("corner"); // the first tile's, twips from the page's corner
        // clang-format off
        // The ink-tank printer's page is the paper; its printable area is
        // centred, so the block lands in the same place either way:
        // 14.8 mm = 839 twips, 6.7 mm = 380.
        QTest::newRow("ink-tank bordered")
            << "quillon-epson" << false << "4X6FULL" << "288 x 432" << QPoint(839, 380);
        QTest::newRow("ink-tank borderless")
            << "quillon-epson" << true << "T4X6FULL" << "288 x 432" << QPoint(839, 380);
        // The dye-sublimation printer has no A4 and no bordered paper: its
        // 4 x 6 in page is 104.99 x 162.56 mm (297.6 x 460.8 pt), printed
        // over 104.99 x 156.1 mm centred on it, past the paper's edges. The
        // paper lies centred in the page, (104.99 - 101.6) / 2 = 1.695 mm and
        // (162.56 - 152.4) / 2 = 5.08 mm in: the block at 16.495 mm (935
        // twips) and 11.78 mm (668), asked for bordered or not.
        QTest::newRow("dye-sub bordered")
            << "quillon-foto" << false << "w288h432" << "298 x 461" << QPoint(935, 668);
        QTest::newRow("dye-sub borderless")
            << "quillon-foto" << true << "w288h432" << "298 x 461" << QPoint(935, 668);
        // The postcard printer's one photo paper is a postcard, 100 x 148 mm,
        // which its driver names only in words ("Postcard 100x148mm") on a
        // page of 105.66 x 158.5 mm (299.52 x 449.28 pt) printed past it:
        // taken for 10 x 15, the sheet laid on the postcard, centred in the
        // page, 2.83 and 5.25 mm in; the block centred on the postcard, 14
        // and 4.5 mm in: at 16.83 mm (954 twips) and 9.75 mm (553).
        QTest::newRow("postcard printer, 10x15 asked")
            << "quillon-postal" << false << "Postcard" << "300 x 449" << QPoint(954, 553);
        QTest::newRow("postcard printer, 10x15 borderless asked")
            << "quillon-postal" << true << "Postcard" << "300 x 449" << QPoint(954, 553);
        // clang-format on
    }
    void ownLayoutOnPhotoPaper() {
        QFETCH(QString, queue);
        QFETCH(bool, borderless);
        QFETCH(QString, pageSize);
        QFETCH(QString, page);
        QFETCH(QPoint, corner);
        // Upright: the corners worked out above are those of upright tiles.
        QStringList arguments{m_picture, "--tile",    "35x45", "--paper",
                              "10x15",   "--printer", queue,   "--upright"};
        if (borderless)
            arguments << "--borderless";
        QString said;
        const Printed printed = printWithCommandLine(arguments, &said);
        QVERIFY2(printed.state == QLatin1String("completed"), qPrintable(said));
        QCOMPARE(printed.pageSize, pageSize);
        QVERIFY2(pdfInfo(printed.document).contains("Page size:       " + page + " pts"),
                 qPrintable(pdfInfo(printed.document)));
        QCOMPARE(tilesIn(printed.document), 6);
        QString why;
        QVERIFY2(cornerAt(printed.document, corner, 1, &why), qPrintable(why));
        // Qt writes a page of 297.6 pt as 298, and one of 299.52 as 300: the
        // spooler centres it on the driver's page within 0.24 pt (5 twips).
        QTemporaryDir dir;
        const QString filtered = dir.filePath(QStringLiteral("filtered.pdf"));
        QProcess cupsfilter;
        cupsfilter.setStandardOutputFile(filtered);
        cupsfilter.start(QStringLiteral("/usr/sbin/cupsfilter"),
                         {"-p", cupsDir() + "/ppd/" + queue + ".ppd", "-m",
                          "application/vnd.cups-pdf", "-o", "PageSize=" + pageSize, "-o",
                          "print-scaling=none", printed.document});
        QVERIFY(cupsfilter.waitForFinished(60000));
        QVERIFY2(cornerAt(filtered, corner, 5, &why), qPrintable(why));
    }

    // A document's photos on the postcard printer, the paper chosen by
    // itself: its postcard, taken for 10 x 15; 45 x 35 mm tiles turned, 2
    // mm apart, 2 by 4 (92 x 146 mm) on 100 x 148 where 10 x 15 would hold
    // as many. Listed with the postcard among its papers.
    void idDocumentOnThePostcardPrinter() {
        QString said;
        const Printed printed = printWithCommandLine(
            {m_picture, "--id", "icao-35x45", "--printer", "quillon-postal"}, &said);
        QVERIFY2(printed.state == QLatin1String("completed"), qPrintable(said));
        QCOMPARE(printed.pageSize, QStringLiteral("Postcard"));
        QCOMPARE(tilesIn(printed.document), 8);
        QString out;
        QCOMPARE(run(quillonExe(), {QStringLiteral("--list-printers")}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("  quillon-postal \u2014 sem papel A4; papéis: "
                                             "Postal 10 x 14,8 cm\n")),
                 qPrintable(out));
    }

    // The photo printer's papers are all it has: the thirteen A4 layouts
    // are refused before anything is sent.
    void photoPrinterRefusesA4Layouts() {
        auto jobs = [] {
            QString list;
            run(QStringLiteral("lpstat"), {"-W", "all", "-o", "quillon-foto"}, &list);
            return list.count('\n');
        };
        const int before = jobs();
        QString out, err;
        QCOMPARE(run(quillonExe(),
                     {"--print", m_picture, "--layout", "3x3", "--printer", "quillon-foto"}, &out,
                     &err),
                 1);
        QVERIFY2(err.contains(QStringLiteral("quillon-foto: a impressora não tem papel A4.")),
                 qPrintable(err));
        QCOMPARE(out, QString());
        QCOMPARE(jobs(), before);
        // Listed with the papers it has instead of A4 margins.
        QCOMPARE(run(quillonExe(), {QStringLiteral("--list-printers")}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("  quillon-foto \u2014 sem papel A4; papéis: "
                                             "10 x 15 cm (4 x 6 in), 13 x 18 cm (5 x 7 in)\n")),
                 qPrintable(out));
    }

    // Each paper found by its own size on the driver's list, and exact fits
    // counted as fits: the page the driver is given, the document's size,
    // and how many tiles it holds.
    void ownLayoutPaperAndCount_data() {
        QTest::addColumn<QString>("queue"); // empty: a file
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("pageSize");
        QTest::addColumn<QString>("page"); // points, whole
        QTest::addColumn<int>("tiles");
        // clang-format off
        const QStringList a4Halves{"--tile", "105x148.5", "--paper", "A4", "--borderless", "--gap", "0"};
        const QStringList letter{"--tile", "105x148.5", "--paper", "Carta", "--borderless", "--gap", "0"};
        const QStringList a5Quarters{"--tile", "74x105", "--paper", "A5", "--borderless", "--gap", "0"};
        const QStringList wholeA4{"--tile", "210x297", "--paper", "A4", "--borderless", "--gap", "0"};
        const QStringList a5WithGaps{"--tile", "72.5x102", "--paper", "A5", "--gap", "3"};
        // The generic driver lists a 5 x 13 in borderless page too, larger
        // than A4 in both directions: A4 is its own borderless A4.
        QTest::newRow("generic A4 borderless: its A4, 2 x 2 of 105 x 148.5")
            << "quillon-a" << a4Halves << "A4.Fullbleed" << "595 x 842" << 4;
        QTest::newRow("generic Letter borderless: 215.9 / 105 = 2 x 279.4 / 148.5 = 1")
            << "quillon-a" << letter << "Letter.Fullbleed" << "612 x 792" << 2;
        QTest::newRow("generic A5 borderless: 2 x 2 of 74 x 105")
            << "quillon-a" << a5Quarters << "A5.Fullbleed" << "420 x 595" << 4;
        // HP's borderless pages are larger than the paper (A5.FB 153.6 x
        // 215 mm): the tiles are packed on the paper itself.
        QTest::newRow("HP A5 borderless, larger page: 2 x 2 of 74 x 105")
            << "quillon-hp" << a5Quarters << "A5.FB" << "435 x 610" << 4;
        QTest::newRow("HP A4 borderless, larger page: one 210 x 297")
            << "quillon-hp" << wholeA4 << "A4.FB" << "611 x 856" << 1;
        QTest::newRow("Epson A4 borderless: one 210 x 297")
            << "quillon-epson" << wholeA4 << "TA4" << "595 x 842" << 1;
        // 2 x 72.5 + 3 = 148 and 2 x 102 + 3 = 207 fit A5 exactly.
        QTest::newRow("file A5: 2 x 2 of 72.5 x 102 with 3 mm gaps")
            << "" << a5WithGaps << "" << "420 x 595" << 4;
        // HP's A5 keeps 9 pt (3.175 mm) all round: 141.65 x 203.65 mm
        // printable, short of 148 x 207 both ways: one upright tile; turned,
        // 102 x 72.5 mm, one across and two down ((203.65 + 3) / 75.5).
        QTest::newRow("HP A5 bordered, 141.7 x 203.7 mm printable: one 72.5 x 102")
            << "quillon-hp" << (a5WithGaps + QStringList{"--upright"}) << "A5" << "420 x 595" << 1;
        QTest::newRow("HP A5 bordered, turned: two")
            << "quillon-hp" << a5WithGaps << "A5" << "420 x 595" << 2;
        // clang-format on
    }
    void ownLayoutPaperAndCount() {
        QFETCH(QString, queue);
        QFETCH(QStringList, layout);
        QFETCH(QString, pageSize);
        QFETCH(QString, page);
        QFETCH(int, tiles);
        QString document;
        if (queue.isEmpty()) {
            document = m_dir.filePath(QStringLiteral("propria.pdf"));
            QCOMPARE(run(quillonExe(), QStringList{"--pdf", document, m_picture} + layout), 0);
        } else {
            QString said;
            const Printed printed =
                printWithCommandLine(QStringList{m_picture, "--printer", queue} + layout, &said);
            QVERIFY2(printed.state == QLatin1String("completed"), qPrintable(said));
            QCOMPARE(printed.pageSize, pageSize);
            document = printed.document;
        }
        QVERIFY2(pdfInfo(document).contains("Page size:       " + page + " pts"),
                 qPrintable(pdfInfo(document)));
        QCOMPARE(tilesIn(document), tiles);
    }

    // A queue whose user set it to borderless A4 keeps it for every layout.
    void queueSetToBorderless() {
        QCOMPARE(run(QStringLiteral("lpadmin"), {"-p", "quillon-epson", "-o", "PageSize=TA4"}), 0);
        const Printed printed = printTo(QStringLiteral("quillon-epson"), 11); // 8x8
        run(QStringLiteral("lpadmin"), {"-p", "quillon-epson", "-o", "PageSize=A4"});
        QCOMPARE(printed.pageSize, QStringLiteral("TA4"));
        const Tamanho* t = layoutByCode(11);
        QString why;
        QVERIFY2(cornerAt(printed.document, QPoint(t->InicioX - t->Largura, t->InicioY), 1, &why),
                 qPrintable(why));
    }

    // A queue set to fit every page to its paper still gets the sheet at
    // full size: the first tile's corner and the last column's right edge.
    void fitToPageQueueScalesNothing() {
        const QString out = qEnvironmentVariable("QUILLON_CUPS_OUT") + "/quillon-fit.pdf";
        QFile::remove(out);
        const Printed printed = printTo(QStringLiteral("quillon-fit"), 1);
        QCOMPARE(printed.state, QStringLiteral("completed"));
        QString why;
        // The generic driver's printable area starts 18 pt (360 twips) from
        // the left, 36 pt (720) from the top; 3x3 starts 567 twips inside it.
        QVERIFY2(cornerAt(out, QPoint(360 + 567, 720 + 567), 3, &why), qPrintable(why));
        const QImage edge = rasteriseArea(out, Dpi, QRect(360 + 11340 - 40, 720 + 900, 80, 10));
        QVERIFY(near(edge.pixelColor(40 - 4, 5), TopLeft, 12));
        QVERIFY(near(edge.pixelColor(40 + 4, 5), Qt::white, 12));
    }

    void commandLineWarnsOfCutTiles_data() {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("warning");
        QTest::newRow("office printer cuts the borderless layout")
            << "quillon-canon"
            << "2x2 Sem Bordas"
            << "Aviso: a impressora quillon-canon não tem A4 sem bordas: a folha sai em A4 comum.\n"
               "Aviso: 14 quadros passam da área de impressão de quillon-canon, até 3,4 mm.\n";
        QTest::newRow("borderless paper fits it") << "quillon-epson"
                                                  << "2x2 Sem Bordas"
                                                  << "";
        QTest::newRow("8x8 fits an ink-tank printer") << "quillon-epson"
                                                      << "8x8"
                                                      << "";
    }
    void commandLineWarnsOfCutTiles() {
        QFETCH(QString, queue);
        QFETCH(QString, layout);
        QFETCH(QString, warning);
        QString out, err;
        QCOMPARE(run(quillonExe(), {"--print", m_picture, "--layout", layout, "--printer", queue},
                     &out, &err),
                 0);
        err.remove(QRegularExpression(QStringLiteral("QStandardPaths[^\n]*\n")));
        QCOMPARE(err, warning);
    }

    void listPrintersShowsPaper() {
        QString out;
        QCOMPARE(run(quillonExe(), {QStringLiteral("--list-printers")}, &out), 0);
        const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
        auto line = [&](const QString& queue) {
            for (const QString& l : lines)
                if (l.mid(2).startsWith(queue + QStringLiteral(" \u2014")))
                    return l;
            return QString();
        };
        QCOMPARE(line("quillon-a"),
                 QStringLiteral("* quillon-a \u2014 margens do A4: 6,3 mm à esquerda, 12,7 mm no "
                                "alto, 6,3 mm à direita, 12,7 mm embaixo; imprime A4 sem bordas"));
        QVERIFY2(line("quillon-epson").contains("3,0 mm à esquerda") &&
                     line("quillon-epson").endsWith("imprime A4 sem bordas"),
                 qPrintable(line("quillon-epson")));
        QVERIFY2(line("quillon-canon").contains("4,0 mm embaixo; sem A4 sem bordas"),
                 qPrintable(line("quillon-canon")));
    }

    // A queue that is stopped or takes no jobs is said under its line, with
    // the spooler's message, and no longer once it is resumed.
    void listPrintersSaysStoppedQueues_data() {
        QTest::addColumn<QString>("stop");   // the command that stops quillon-b, with -r
        QTest::addColumn<QString>("resume"); // the one that undoes it
        QTest::addColumn<QString>("said");
        QTest::newRow("stopped") << "cupsdisable"
                                 << "cupsenable"
                                 << "    A impressora está com problema: parada (Troca do "
                                    "cartucho). Resolva e retome-a no gerenciador de impressão.";
        QTest::newRow("taking no jobs")
            << "cupsreject"
            << "cupsaccept"
            << "    A impressora está com problema: não aceita trabalhos (Troca do cartucho). "
               "Resolva e retome-a no gerenciador de impressão.";
    }
    void listPrintersSaysStoppedQueues() {
        QFETCH(QString, stop);
        QFETCH(QString, resume);
        QFETCH(QString, said);
        QCOMPARE(run(stop, {"-r", "Troca do cartucho", "quillon-b"}), 0);
        auto resumed = qScopeGuard([&] { run(resume, {QStringLiteral("quillon-b")}); });
        QString out;
        QCOMPARE(run(quillonExe(), {QStringLiteral("--list-printers")}, &out), 0);
        const QStringList lines = out.split('\n');
        const qsizetype b =
            lines.indexOf(QRegularExpression(QStringLiteral("^  quillon-b \u2014.*")));
        QVERIFY2(b >= 0, qPrintable(out));
        QCOMPARE(lines.value(b + 1), said);
        resumed.dismiss();
        QCOMPARE(run(resume, {QStringLiteral("quillon-b")}), 0);
        QCOMPARE(run(quillonExe(), {QStringLiteral("--list-printers")}, &out), 0);
        QVERIFY2(!out.contains(QStringLiteral("Troca do cartucho")), qPrintable(out));
    }

    // --preview draws the paper edge to edge as the printer will print it:
    // its margins shaded, the tiles mirrored where they land, red where the
    // printer cuts them, and nothing red when all fits.
    void previewDrawsWhatPrints_data() {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<double>("margin"); // points
        QTest::addColumn<bool>("cut");
        QTest::newRow("office printer") << "quillon-canon" << 11.34 << true;
        QTest::newRow("borderless paper") << "quillon-epson" << 0.0 << false;
    }
    void previewDrawsWhatPrints() {
        QFETCH(QString, queue);
        QFETCH(double, margin);
        QFETCH(bool, cut);
        const QString png = m_dir.filePath(QStringLiteral("folha.png"));
        QString err;
        QCOMPARE(
            run(quillonExe(),
                {"--preview", png, m_picture, "--layout", "2x2 Sem Bordas", "--printer", queue},
                nullptr, &err),
            0);
        QCOMPARE(err.contains(QStringLiteral("Aviso: 14 quadros")), cut);
        // The same words as the window's for a borderless layout on plain A4.
        QCOMPARE(err.contains(QStringLiteral("Aviso: a impressora %1 não tem A4 sem bordas: a "
                                             "folha sai em A4 comum.\n")
                                  .arg(queue)),
                 cut);
        const QImage image(png);
        QCOMPARE(image.size(), QSize(1240, 1754));
        const double k = 1240 / (210 / 25.4 * 72); // pixels a point
        auto px = [&](double points) { return int(points * k); };
        if (margin > 0)
            QCOMPARE(image.pixelColor(px(margin / 2), 800), QColor(200, 200, 200));
        // The first tile: 300 twips (15 pt) right of the printable corner, 56.7 pt wide.
        const int y = px(margin + 14.85 + 10);
        QVERIFY(near(image.pixelColor(px(margin + 15 + 10), y), TopRight));
        QVERIFY(near(image.pixelColor(px(margin + 15 + 46), y), TopLeft));
        int red = 0;
        for (int yy = 0; yy < image.height(); yy += 2)
            for (int xx = 0; xx < image.width(); ++xx)
                red += image.pixelColor(xx, yy) == QColor(230, 0, 0);
        QCOMPARE(red > 0, cut);
        if (cut) // the last column ends at 593.2 pt, the printable area at 583.9
            QCOMPARE(image.pixelColor(px(589), y), QColor(230, 0, 0));
    }

    // One's own layout drawn on its own paper: 4 x 6 in at 1240 pixels
    // wide is 1860 tall, the six upright tiles' block 14.8 mm in from the left.
    void previewOfAnOwnLayout() {
        const QString png = m_dir.filePath(QStringLiteral("propria.png"));
        QCOMPARE(run(quillonExe(), {"--preview", png, m_picture, "--tile", "35x45", "--paper",
                                    "10x15", "--printer", "quillon-epson", "--upright"}),
                 0);
        const QImage image(png);
        QCOMPARE(image.size(), QSize(1240, 1860));
        const double k = 1240 / 101.6; // pixels a millimetre
        const int y = int((6.7 + 10) * k);
        QVERIFY(near(image.pixelColor(int((14.8 - 1) * k), y), Qt::white));
        QVERIFY(near(image.pixelColor(int((14.8 + 5) * k), y), TopRight));
    }

    void previewErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("width not a number") << QStringList{"--width", "largo"} << 2;
        QTest::newRow("width too small") << QStringList{"--width", "3"} << 2;
        QTest::newRow("copies") << QStringList{"--copies", "2"} << 2;
        QTest::newRow("unknown printer") << QStringList{"--printer", "nenhuma"} << 1;
    }
    void previewErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("folha.png"));
        QCOMPARE(run(quillonExe(),
                     QStringList{"--preview", png, m_picture, "--layout", "3x3"} + arguments),
                 exitCode);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A stored calibration moves every tile of a job to that printer by
    // exactly that much: 2 mm right (113 twips), 1 mm up (57).
    void storedOffsetMovesTheJob() {
        QtPlatform platform;
        platform.setPrinterOffset(QStringLiteral("quillon-epson"), QPointF(2, -1));
        const Printed printed = printTo(QStringLiteral("quillon-epson"), 11);
        platform.setPrinterOffset(QStringLiteral("quillon-epson"), QPointF());
        QCOMPARE(printed.state, QStringLiteral("completed"));
        const Tamanho* t = layoutByCode(11);
        const int origin = qRound(8.39 * 20);
        const QPoint corner(origin + t->InicioX - t->Largura + 113, origin + t->InicioY - 57);
        QString why;
        QVERIFY2(cornerAt(printed.document, corner, 1, &why), qPrintable(why));
    }

    // --set-offset: stored only when the printer exists and both numbers lie
    // within -20..20 mm; what is not a number is a usage error.
    void setOffset_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("listed"); // what --list-printers says after
        QTest::newRow("comma and point")
            << QStringList{"quillon-b", "1,5", "-0.5"} << 0 << "ajuste X +1,5 mm, Y -0,5 mm";
        QTest::newRow("not a number") << QStringList{"quillon-b", "um", "0"} << 2 << "";
        QTest::newRow("too far") << QStringList{"quillon-b", "0", "20,5"} << 1 << "";
        QTest::newRow("no such printer") << QStringList{"nenhuma", "1", "1"} << 1 << "";
        QTest::newRow("too few values") << QStringList{"quillon-b", "1"} << 2 << "";
    }
    void setOffset() {
        QFETCH(QStringList, values);
        QFETCH(int, exitCode);
        QFETCH(QString, listed);
        QTemporaryDir config;
        auto quillon = [&](const QStringList& arguments, QString* out = nullptr) {
            return runWithSettings(config.path(), arguments, out);
        };
        QString out;
        QCOMPARE(quillon(QStringList{"--set-offset"} + values, &out), exitCode);
        if (exitCode == 0) // what was stored is said
            QCOMPARE(out, QStringLiteral("Ajuste de quillon-b guardado: X +1,5 mm, Y -0,5 mm.\n"));
        QCOMPARE(quillon({QStringLiteral("--list-printers")}, &out), 0);
        const QString line = out.split('\n').filter(QStringLiteral("  quillon-b ")).value(0);
        if (listed.isEmpty())
            QVERIFY2(!line.contains(QStringLiteral("ajuste")), qPrintable(line));
        else
            QVERIFY2(line.endsWith(listed), qPrintable(line));
        if (exitCode == 0) { // "0 0" removes it
            QCOMPARE(quillon({"--set-offset", "quillon-b", "0", "0"}, &out), 0);
            QCOMPARE(out, QStringLiteral("Ajuste de quillon-b removido.\n"));
            QCOMPARE(quillon({QStringLiteral("--list-printers")}, &out), 0);
            QVERIFY(!out.contains(QStringLiteral("ajuste")));
        }
    }

    // --print-calibration: one page on the chosen queue, its X scale's zero
    // 35 mm from the paper's left edge.
    void calibrationSheetPrints() {
        const QString out = qEnvironmentVariable("QUILLON_CUPS_OUT") + "/quillon-b.pdf";
        QFile::remove(out);
        QString stdOut;
        QCOMPARE(run(quillonExe(), {"--print-calibration", "--printer", "quillon-b"}, &stdOut), 0);
        const int job = stdOut.section('-', 2, 2).section(' ', 0, 0).toInt();
        QVERIFY2(job > 0, qPrintable(stdOut));
        QCOMPARE(waitForJob(job), QStringLiteral("completed"));
        // 35 mm = 1984 twips; the zero tick runs 5 mm up from the line at 62 mm.
        const QImage strip = rasteriseArea(out, Dpi, QRect(1984 - 20, 3515 - 200, 40, 100));
        int darkest = 255;
        for (int x = 0; x < strip.width(); ++x)
            darkest = std::min(darkest, qGray(strip.pixel(x, 50)));
        QVERIFY2(darkest < 128, qPrintable(QString::number(darkest)));
        QVERIFY(qGray(strip.pixel(0, 50)) > 240 && qGray(strip.pixel(39, 50)) > 240);
    }

    // A printer whose driver has no A4 at all is refused before anything is
    // sent: the generic driver with its A4 sizes taken out.
    void printerWithoutA4() {
        QFile generic(QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"));
        QVERIFY(generic.open(QIODevice::ReadOnly));
        QByteArray ppd;
        for (const QByteArray& line : generic.readAll().split('\n'))
            if (!line.contains("A4"))
                ppd += line + '\n';
        const QString path = m_dir.filePath(QStringLiteral("sem-a4.ppd"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(ppd) == ppd.size());
        file.close();
        QCOMPARE(run(QStringLiteral("lpadmin"),
                     {"-p", "quillon-carta", "-E", "-v", "file:/dev/null", "-P", path}),
                 0);
        QString out, err;
        const int code = run(
            quillonExe(), {"--print", m_picture, "--layout", "3x3", "--printer", "quillon-carta"},
            &out, &err);
        QString pending;
        run(QStringLiteral("lpstat"), {QStringLiteral("-o"), QStringLiteral("quillon-carta")},
            &pending);
        run(QStringLiteral("lpadmin"), {"-x", "quillon-carta"});
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(QStringLiteral("quillon-carta: a impressora não tem papel A4.")),
                 qPrintable(err));
        QCOMPARE(out, QString());
        QCOMPARE(pending.trimmed(), QString());
    }

    // A spooler that does not answer is an error, not an empty list.
    void listPrintersWithoutASpooler() {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("/nonexistent/quillon/cups.sock"));
        process.setProcessEnvironment(env);
        process.start(quillonExe(), {QStringLiteral("--list-printers")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("Erro 482")) && err.contains("não responde"),
                 qPrintable(err));
    }
};

QTEST_MAIN(TestVendorQueues)
#include "tst_vendorqueues.moc"
