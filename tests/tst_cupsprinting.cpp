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
        QTest::newRow("disabled with a reason")
            << QStringList{"cupsdisable", "-r", "Sem papel na bandeja 1", "quillon-falha"}
            << "a impressora está parada (Sem papel na bandeja 1).";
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

    // --print --wait follows the job until the spooler says it ended: 0 and
    // "impresso" when it printed; 1, Erro 482 and the spooler's own reason
    // when the driver fails (whatever the queue's error policy).
    void waitForTheJob_data() {
        QTest::addColumn<QStringList>("queueOptions"); // empty: the generic driver, which works
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("printed") << QStringList{} << 0 << "impresso: 1 cópia";
        QTest::newRow("driver fails") << QStringList{"-P", "FALHA"} << 1 << "parou: Filter failed";
        QTest::newRow("driver fails, abort-job")
            << QStringList{"-P", "FALHA", "-o", "printer-error-policy=abort-job"} << 1
            << "Filter failed";
    }
    void waitForTheJob() {
        QFETCH(QStringList, queueOptions);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QTemporaryDir dir;
        // The generic driver with its filter pointed at /bin/false: every job fails.
        QFile generic(QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"));
        QVERIFY(generic.open(QIODevice::ReadOnly));
        QByteArray ppd = generic.readAll();
        ppd.replace(QRegularExpression(QStringLiteral("\\*cupsFilter:[^\n]*"))
                        .match(QString::fromUtf8(ppd))
                        .captured(0)
                        .toUtf8(),
                    "*cupsFilter: \"application/vnd.cups-pdf 0 /bin/false\"");
        const QString failing = dir.filePath(QStringLiteral("falha.ppd"));
        QFile out(failing);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(ppd) == ppd.size());
        out.close();
        queueOptions.replaceInStrings(QStringLiteral("FALHA"), failing);
        if (queueOptions.isEmpty())
            queueOptions = {"-P", "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"};
        QCOMPARE(run(QStringLiteral("lpadmin"), QStringList{"-p", "quillon-espera", "-E", "-v",
                                                            "file:" + outputOf("quillon-espera")} +
                                                    queueOptions),
                 0);
        const QString picture = dir.filePath(QStringLiteral("q.png"));
        QVERIFY(quadrants().save(picture));
        QString stdOut, err;
        const int code =
            run(quillonExe(),
                {"--print", picture, "--layout", "8x8", "--printer", "quillon-espera", "--wait"},
                &stdOut, &err);
        run(QStringLiteral("lpadmin"), {"-x", "quillon-espera"});
        QCOMPARE(code, exitCode);
        if (exitCode == 0) {
            QVERIFY2(stdOut.trimmed().section('\n', -1).contains(said), qPrintable(stdOut));
        } else {
            QVERIFY2(err.contains(QStringLiteral("Erro 482: Erro de impressora")) &&
                         err.contains(said),
                     qPrintable(err));
        }
    }

    // A colour printer whose queue defaults to black and white is asked for
    // colour: the job's own attributes say so.
    void colourAskedFor() {
        QCOMPARE(run(QStringLiteral("lpadmin"),
                     {"-p", "quillon-epson", "-o", "print-color-mode-default=monochrome"}),
                 0);
        QtPlatform platform;
        platform.setCurrentPrinter(QStringLiteral("quillon-epson"));
        printOn(platform, QStringLiteral("1"), 11);
        run(QStringLiteral("lpadmin"),
            {"-p", "quillon-epson", "-o", "print-color-mode-default=color"});
        QFile conf(cupsDir() + QStringLiteral("/cupsd.conf"));
        QVERIFY(conf.open(QIODevice::ReadOnly));
        const QString port = QRegularExpression(QStringLiteral("Listen 127\\.0\\.0\\.1:(\\d+)"))
                                 .match(QString::fromUtf8(conf.readAll()))
                                 .captured(1);
        QString attributes;
        run(QStringLiteral("ipptool"),
            {"-tv",
             QStringLiteral("ipp://127.0.0.1:%1/jobs/%2").arg(port).arg(platform.lastJobId()),
             "get-job-attributes.test"},
            &attributes);
        QVERIFY2(attributes.contains(QStringLiteral("print-color-mode (keyword) = color")),
                 qPrintable(attributes));
        waitForJob(platform.lastJobId());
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
