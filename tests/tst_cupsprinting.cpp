// SPDX-License-Identifier: GPL-3.0-or-later
// Jobs through the private CUPS server that the test script starts: queues
// with the generic PDF driver, writing their output into files.
#include "fixtures.h"
#include "printjob.h"
#include "qtplatform.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace quillon;
using namespace quillon::test;

namespace {

QString outputOf(const QString& queue) {
    return qEnvironmentVariable("QUILLON_CUPS_OUT") + QLatin1Char('/') + queue +
           QStringLiteral(".pdf");
}

// Waits until the spooler has finished every job.
bool waitForJobs() {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        QString pending;
        run(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &pending);
        if (pending.trimmed().isEmpty())
            return true;
        QThread::msleep(100);
    }
    return false;
}

int pages(const QString& pdf) {
    QString info;
    run(QStringLiteral("pdfinfo"), {pdf}, &info);
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

void printOn(QtPlatform& platform, const QString& copies, quint8 tipo = 1) {
    PrintState state;
    const Picture picture = Picture::fromImage(quadrants());
    imprime(
        platform, state, copies, folhaDaSaida(platform, *tamanhoPorCodigo(tipo)),
        [&] { return picture; }, QLocale::c());
}

} // namespace

class TestCupsPrinting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER") ||
            qEnvironmentVariableIsEmpty("QUILLON_CUPS_OUT"))
            QFAIL("run through scripts/test.sh, which starts the private CUPS server");
    }

    void printersAndDefault() {
        QtPlatform platform;
        const QStringList names = platform.printerNames();
        QVERIFY(names.contains(QStringLiteral("quillon-a")));
        QVERIFY(names.contains(QStringLiteral("quillon-b")));
        QCOMPARE(platform.currentPrinterName(), QStringLiteral("quillon-a"));
    }

    void twoCopiesLandWhereTheyBelong() {
        QtPlatform platform;
        platform.setCurrentPrinter("quillon-b");
        QFile::remove(outputOf("quillon-b"));
        printOn(platform, QStringLiteral("2"));
        QVERIFY(waitForJobs());
        QCOMPARE(pages(outputOf("quillon-b")), 2);

        // The drawing area starts at the printable area: 18 pt from the
        // left, 36 pt from the top for this driver (36 and 72 pixels at 144
        // dpi). Tiles are 10 twips to the pixel from there.
        const QImage page = rasterise(outputOf("quillon-b"), 144);
        const int ox = 36, oy = 72;
        QVERIFY(near(page.pixelColor(ox + 54, oy + 100), Qt::white, 10));
        QVERIFY(near(page.pixelColor(ox + 60, oy + 100), TopRight, 10));
        QVERIFY(near(page.pixelColor(ox + 224, oy + 100), TopLeft, 10));
        QVERIFY(near(page.pixelColor(ox + 230, oy + 100), Qt::white, 10));
        QVERIFY(near(page.pixelColor(ox + 100, oy + 54), Qt::white, 10));
        QVERIFY(near(page.pixelColor(ox + 100, oy + 224), BottomRight, 10));
    }

    void refusedJobIsAnError() {
        QtPlatform platform;
        try {
            printOn(platform, QStringLiteral("20000")); // above the server's MaxCopies
            QFAIL("a job the spooler refused was reported as printed");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.code(), ErrorCode::PrinterError);
            QVERIFY2(e.detail().contains(QStringLiteral("copies")), qPrintable(e.detail()));
        }
        QVERIFY(QDir::temp().entryList({QStringLiteral("quillon-job-*")}, QDir::Dirs).isEmpty());
    }

    void printerFaults_data() {
        QTest::addColumn<QStringList>("fault"); // a command that makes it
        QTest::addColumn<QString>("reason");
        QTest::newRow("deleted") << QStringList{"lpadmin", "-x", "quillon-falha"} << "não existe";
        QTest::newRow("disabled") << QStringList{"cupsdisable", "quillon-falha"} << "parada";
        QTest::newRow("rejecting")
            << QStringList{"cupsreject", "quillon-falha"} << "não está aceitando";
    }
    void printerFaults() {
        QFETCH(QStringList, fault);
        QFETCH(QString, reason);
        const QString out = outputOf(QStringLiteral("quillon-falha"));
        QCOMPARE(run(QStringLiteral("lpadmin"),
                     {"-p", "quillon-falha", "-E", "-v", "file:" + out, "-P",
                      "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"}),
                 0);
        QtPlatform platform;
        platform.setCurrentPrinter("quillon-falha");
        QCOMPARE(run(fault.first(), fault.mid(1)), 0);
        try {
            printOn(platform, QStringLiteral("1"));
            QFAIL("printed to a printer that cannot take the job");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.code(), ErrorCode::PrinterError);
            QVERIFY2(e.detail().contains(reason), qPrintable(e.detail()));
        }
        QString pending;
        run(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &pending);
        QCOMPARE(pending.trimmed(), QString());
        QVERIFY(!QFile::exists(out));
        run(QStringLiteral("lpadmin"), {"-x", "quillon-falha"});
    }

    void commandLinePrints() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("q.jpg"));
        QVERIFY(quadrants().save(picture));
        QFile::remove(outputOf("quillon-a"));
        QString err;
        QCOMPARE(
            run(quillonExe(),
                {"--print", picture, "--layout", "8x8", "--copies", "3", "--printer", "quillon-a"},
                nullptr, &err),
            0);
        QVERIFY(waitForJobs());
        QCOMPARE(pages(outputOf("quillon-a")), 3);

        QCOMPARE(run(quillonExe(), {"--print", picture, "--layout", "8x8", "--printer", "nenhuma"},
                     nullptr, &err),
                 1);
        QVERIFY(err.startsWith(QStringLiteral("Erro 482: Erro de impressora")));
    }
};

QTEST_MAIN(TestCupsPrinting)
#include "tst_cupsprinting.moc"
