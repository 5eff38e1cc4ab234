// SPDX-License-Identifier: GPL-3.0-or-later
// Jobs through the private CUPS server that the test script starts: queues
// with the generic PDF driver, writing their output into files.
#include "colourprofile.h"
#include "cupsspooler.h"
#include "fixtures.h"
#include "printjob.h"
#include "qtplatform.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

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
    printSheets(
        platform, state, copies, currentPrinterSheet(platform, *layoutByCode(tipo)),
        [&] { return picture; }, QLocale::c());
}

// The private server's port on the loopback.
int serverPort() {
    QFile conf(cupsDir() + QStringLiteral("/cupsd.conf"));
    conf.open(QIODevice::ReadOnly);
    return QRegularExpression(QStringLiteral("Listen 127\\.0\\.0\\.1:(\\d+)"))
        .match(QString::fromUtf8(conf.readAll()))
        .captured(1)
        .toInt();
}

// A server that answers a call's first requests and then goes silent: a
// proxy in front of the private server passing the first `answered` IPP
// requests of all the connections made to it, then nothing; the waits are
// abandoned at that moment, as a window closing does, so that the call gives
// up at once.
class StallingProxy {
public:
    explicit StallingProxy(int answered) : m_answered(answered) {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listen, 8);
        socklen_t length = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~StallingProxy() {
        m_stop = true;
        m_thread.join();
        for (const Pair& pair : m_pairs) {
            close(pair.client);
            close(pair.server);
        }
        close(m_listen);
    }
    int port() const { return m_port; }
    /** How many requests were made to it. */
    int requests() const { return m_requests; }

private:
    struct Pair {
        int client, server;
        QByteArray tail; // the last bytes the client sent: a request's start may be cut in two
        bool open = true;
    };
    // Every connection at once: libcups may open another while one waits.
    void serve() {
        char buffer[65536];
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const Pair& pair : m_pairs)
                if (pair.open) {
                    fds.push_back({pair.client, POLLIN, 0});
                    fds.push_back({pair.server, POLLIN, 0});
                }
            if (poll(fds.data(), nfds_t(fds.size()), 50) <= 0)
                continue;
            if (fds[0].revents)
                accepted();
            for (Pair& pair : m_pairs) {
                if (!pair.open)
                    continue;
                for (const pollfd& f : fds) {
                    if (!f.revents || (f.fd != pair.client && f.fd != pair.server))
                        continue;
                    const ssize_t n = read(f.fd, buffer, sizeof buffer);
                    if (n <= 0) {
                        pair.open = false;
                        break;
                    }
                    if (f.fd == pair.client)
                        fromClient(pair, QByteArray(buffer, int(n)));
                    else if (!m_silent)
                        write(pair.client, buffer, size_t(n));
                }
            }
        }
    }
    void accepted() {
        const int client = accept(m_listen, nullptr, nullptr);
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(serverPort()));
        ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a);
        m_pairs.push_back({client, server, {}});
    }
    void fromClient(Pair& pair, const QByteArray& bytes) {
        const QByteArray seen = pair.tail + bytes;
        m_requests += int(seen.count("POST /")) - int(pair.tail.count("POST /"));
        pair.tail = seen.right(5);
        if (m_requests > m_answered && !m_silent) {
            m_silent = true;
            cups::abandonWaits();
        }
        if (!m_silent)
            write(pair.server, bytes.constData(), size_t(bytes.size()));
    }

    int m_answered;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    bool m_silent = false;
    std::vector<Pair> m_pairs;
    std::thread m_thread;
};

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
        // Paused by hand: said in Portuguese, without the spooler's English word.
        QTest::newRow("disabled") << QStringList{"cupsdisable", "quillon-falha"}
                                  << "a impressora está parada.";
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
    // when the driver fails (whatever the queue's error policy); 3 at once,
    // the job left in the queue, when the queue holds it. While it prints,
    // the printer's problems are said with it.
    void waitForTheJob_data() {
        QTest::addColumn<QString>("filter"); // the driver's last filter; empty: the generic one
        QTest::addColumn<QStringList>("queueOptions");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("lastLine");      // standard output's, or error's when it fails
        QTest::addColumn<QString>("whilePrinting"); // a line said before the job may end
        QTest::newRow("printed") << QString() << QStringList{} << 0
                                 << "Trabalho quillon-espera-N impresso: 1 cópia" << QString();
        QTest::newRow("driver fails")
            << "/bin/false" << QStringList{} << 1
            << "Trabalho quillon-espera-N parou: Filter failed. Ele continua na fila: veja a "
               "impressora e retome-o no gerenciador de impressão."
            << QString();
        QTest::newRow("driver fails, abort-job")
            << "/bin/false" << QStringList{"-o", "printer-error-policy=abort-job"} << 1
            << "Trabalho quillon-espera-N parou: Filter failed. Ele continua na fila: veja a "
               "impressora e retome-o no gerenciador de impressão."
            << QString();
        QTest::newRow("held by the queue")
            << QString() << QStringList{"-o", "job-hold-until-default=indefinite"} << 3
            << "Trabalho quillon-espera-N retido: espera alguém liberá-lo. Ele continua na "
               "fila: libere-o no gerenciador de impressão."
            << QString();
        QTest::newRow("out of paper while printing")
            << "sem-papel" << QStringList{} << 0 << "Trabalho quillon-espera-N impresso: 1 cópia"
            << "Trabalho quillon-espera-N: imprimindo \u2014 sem papel (Sem papel na bandeja 1)";
    }
    void waitForTheJob() {
        QFETCH(QString, filter);
        QFETCH(QStringList, queueOptions);
        QFETCH(int, exitCode);
        QFETCH(QString, lastLine);
        QFETCH(QString, whilePrinting);
        QTemporaryDir dir;
        const QString release = qEnvironmentVariable("QUILLON_CUPS_OUT") + "/sem-papel.go";
        QFile::remove(release);
        if (filter == QLatin1String("sem-papel"))
            filter = cupsDir() + QStringLiteral("/filters/sem-papel");
        // The generic driver, its filter replaced when the row says so.
        QFile generic(QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"));
        QVERIFY(generic.open(QIODevice::ReadOnly));
        QString ppd = QString::fromUtf8(generic.readAll());
        if (!filter.isEmpty())
            ppd.replace(
                QRegularExpression(QStringLiteral("\\*cupsFilter:[^\n]*")),
                QStringLiteral("*cupsFilter: \"application/vnd.cups-pdf 0 %1\"").arg(filter));
        const QString ppdFile = dir.filePath(QStringLiteral("espera.ppd"));
        QFile out(ppdFile);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(ppd.toUtf8()) > 0);
        out.close();
        QCOMPARE(run(QStringLiteral("lpadmin"),
                     QStringList{"-p", "quillon-espera", "-E", "-v",
                                 "file:" + outputOf("quillon-espera"), "-P", ppdFile} +
                         queueOptions),
                 0);
        auto removeQueue = qScopeGuard([&] {
            QFile(release).open(QIODevice::WriteOnly);
            run(QStringLiteral("lpadmin"), {"-x", "quillon-espera"});
        });
        const QString picture = dir.filePath(QStringLiteral("q.png"));
        QVERIFY(quadrants().save(picture));

        QProcess quillon;
        quillon.start(quillonExe(), {"--print", picture, "--layout", "8x8", "--printer",
                                     "quillon-espera", "--wait"});
        QString said;
        if (!whilePrinting.isEmpty()) {
            // The filter keeps the job printing until the line is seen.
            QDeadlineTimer deadline(60000);
            while (!said.contains(QStringLiteral("imprimindo")) && !deadline.hasExpired() &&
                   quillon.waitForReadyRead(int(deadline.remainingTime())))
                said += QString::fromUtf8(quillon.readAllStandardOutput());
            QFile(release).open(QIODevice::WriteOnly);
        }
        QVERIFY(quillon.waitForFinished(60000));
        said += QString::fromUtf8(quillon.readAllStandardOutput());
        const QString err = QString::fromUtf8(quillon.readAllStandardError());
        const QString id = QRegularExpression(QStringLiteral("quillon-espera-(\\d+) enviado"))
                               .match(said)
                               .captured(1);
        lastLine.replace(QStringLiteral("-N"), '-' + id);
        whilePrinting.replace(QStringLiteral("-N"), '-' + id);
        QCOMPARE(quillon.exitCode(), exitCode);
        const QString& last = exitCode == 1 ? err : said;
        QCOMPARE(last.trimmed().section('\n', -1), lastLine);
        if (exitCode == 1)
            QVERIFY2(err.startsWith(QStringLiteral("Erro 482: Erro de impressora")),
                     qPrintable(err));
        if (!whilePrinting.isEmpty())
            QVERIFY2(said.split('\n').contains(whilePrinting), qPrintable(said));
        if (exitCode == 3) {
            QString queued;
            run(QStringLiteral("lpstat"), {"-o", "quillon-espera"}, &queued);
            QVERIFY2(queued.contains(QStringLiteral("quillon-espera-") + id), qPrintable(queued));
        }
    }

    // A server that keeps no job history forgets a job as it ends: --wait
    // says what is known, never "impresso", and ends with 4.
    void waitForAJobTheServerForgets() {
        QTemporaryDir base(QStringLiteral("/tmp/quillon-cups3.XXXXXX"));
        // The printer's backend runs as user lp, and writes in there.
        QFile::setPermissions(base.path(), QFile::permissions(base.path()) | QFile::ReadOther |
                                               QFile::ExeOther | QFile::ReadGroup |
                                               QFile::ExeGroup);
        const QString serverDir = base.path() + QStringLiteral("/srv");
        const QString script = QStringLiteral(QUILLON_SOURCE_DIR "/scripts/cups-test-server.sh");
        QString socket;
        QCOMPARE(run(QStringLiteral("bash"), {script, "start", serverDir, "no-history"}, &socket),
                 0);
        auto stop = qScopeGuard([&] { run(QStringLiteral("bash"), {script, "stop", serverDir}); });
        const QString picture = base.filePath(QStringLiteral("q.png"));
        QVERIFY(quadrants().save(picture));
        QProcess quillon;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket.trimmed());
        quillon.setProcessEnvironment(env);
        quillon.start(quillonExe(),
                      {"--print", picture, "--layout", "8x8", "--printer", "quillon-a", "--wait"});
        QVERIFY(quillon.waitForFinished(60000));
        const QString said = QString::fromUtf8(quillon.readAllStandardOutput()).trimmed();
        QCOMPARE(quillon.exitCode(), 4);
        QVERIFY2(said.section('\n', -1).startsWith(QStringLiteral(
                     "Trabalho quillon-a-1: o trabalho saiu da fila do servidor sem dizer como "
                     "terminou")),
                 qPrintable(said));
        QVERIFY(!said.contains(QStringLiteral("impresso:")));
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

    // Pictures printed through a profile are in the printer's own values:
    // the job asks the filters to leave colour alone, and a driver with a
    // colour correction of its own (Gutenprint's) to switch it off. The
    // profile kept for the printer's paper is used unless "none" is said.
    void colourLeftAlone_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("leftAlone");
        QTest::addColumn<bool>("uncorrected");
        const QString swapped = QStringLiteral("/usr/share/color/icc/colord/SwappedRedAndGreen.icc");
        const QStringList a4{"--layout", "2x2", "--printer", "quillon-a"};
        const QStringList card{"--tile", "30x30", "--paper", "10x15", "--printer", "quillon-foto"};
        QTest::newRow("no profile") << a4 << false << false << false;
        QTest::newRow("--profile") << (a4 + QStringList{"--profile", swapped}) << false << true << false;
        QTest::newRow("Gutenprint") << (card + QStringList{"--profile", swapped}) << false << true
                                    << true;
        QTest::newRow("kept for the paper") << a4 << true << true << false;
        QTest::newRow("kept, but none") << (a4 + QStringList{"--profile", "none"}) << true << false
                                        << false;
    }
    void colourLeftAlone() {
        QFETCH(QStringList, options);
        QFETCH(bool, kept);
        QFETCH(bool, leftAlone);
        QFETCH(bool, uncorrected);
        QtPlatform platform;
        const PaperGeometry a4 = platform.printerGeometry(QStringLiteral("quillon-a")).a4;
        const KeptProfile profile{QStringLiteral("quillon-a"), paperKey(a4),
                                  QStringLiteral("/usr/share/color/icc/colord/SwappedRedAndGreen.icc"),
                                  RenderingIntent::Relative};
        if (kept)
            keepProfile(platform, profile);
        const auto forget = qScopeGuard([&] {
            keepProfile(platform, {profile.printer, profile.paper, QString(), profile.intent});
        });
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("q.png"));
        QVERIFY(quadrants().save(picture));
        QString out, err;
        QCOMPARE(run(quillonExe(), QStringList{"--print", picture} + options, &out, &err), 0);
        const QRegularExpressionMatch sent =
            QRegularExpression(QStringLiteral("Trabalho \\S+-(\\d+)")).match(out + err);
        QVERIFY2(sent.hasMatch(), qPrintable(out + err));
        QString attributes;
        run(QStringLiteral("ipptool"),
            {"-tv", QStringLiteral("ipp://127.0.0.1:%1/jobs/%2").arg(serverPort()).arg(sent.captured(1)),
             "get-job-attributes.test"},
            &attributes);
        QCOMPARE(attributes.contains(QStringLiteral("cm-calibration")), leftAlone);
        QCOMPARE(attributes.contains(QRegularExpression(
                     QStringLiteral("StpColorCorrection \\([^)]*\\) = Uncorrected"))),
                 uncorrected);
        waitForJob(sent.captured(1).toInt());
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

    // A job of two sheets (six tiles of red, then six of green on "8x8"),
    // two copies: the set again, red, green, red, green, never each sheet
    // twice over.
    // A call to the spooler that gives up half-way, its server gone silent
    // after answering a part of it, leaves nothing behind: the printer's
    // destination, its driver's description and the answers read so far
    // are freed. Asked over and over, the program's memory stays as it was.
    void givingUpLeavesNothingBehind() {
        const QByteArray before = qgetenv("CUPS_SERVER");
        const auto restore = qScopeGuard([&] {
            qputenv("CUPS_SERVER", before);
            cupsSetServer(nullptr);
        });
        int answered = 0;
        {
            // How many requests a printer's papers take, answered whole.
            StallingProxy all(1000);
            qputenv("CUPS_SERVER", QStringLiteral("127.0.0.1:%1").arg(all.port()).toUtf8());
            cupsSetServer(nullptr);
            QCOMPARE(cups::geometry(QStringLiteral("quillon-a")).printer,
                     QStringLiteral("quillon-a"));
            answered = all.requests();
        }
        QVERIFY(answered >= 3);
        // Silent at each request after the first, the last one (the
        // printer's state) most of all.
        for (int stall = 1; stall < answered; ++stall) {
            auto ask = [stall] {
                StallingProxy proxy(stall);
                qputenv("CUPS_SERVER", QStringLiteral("127.0.0.1:%1").arg(proxy.port()).toUtf8());
                cupsSetServer(nullptr);
                try {
                    cups::geometry(QStringLiteral("quillon-a"));
                    return false;
                } catch (const RuntimeError&) {
                    return true;
                }
            };
            // Whatever the first calls keep for good. A few kilobytes a call
            // come and go with the proxy's threads and the spooler's own
            // caches; a destination and its driver's description left
            // behind are tens of kilobytes each time.
            for (int i = 0; i < 3; ++i)
                QVERIFY(ask());
            const size_t start = mallinfo2().uordblks;
            constexpr int Calls = 12;
            for (int i = 0; i < Calls; ++i)
                QVERIFY(ask());
            const qint64 grown = qint64(mallinfo2().uordblks) - qint64(start);
            QVERIFY2(grown < 8192 * Calls, qPrintable(QStringLiteral("silent at request %1: %2 "
                                                                     "bytes more after %3 calls")
                                                          .arg(stall + 1)
                                                          .arg(grown)
                                                          .arg(Calls)));
        }
    }

    void copiesRepeatTheSet() {
        QTemporaryDir dir;
        const QStringList pictures = solidPictures(dir.path(), QStringLiteral("rg"));
        QCOMPARE(pictures.size(), 2);
        QFile::remove(outputOf("quillon-a"));
        QString err;
        QCOMPARE(run(quillonExe(),
                     QStringList{"--print"} + pictures +
                         QStringList{"--layout", "8x8", "--count", "6", "--copies", "2",
                                     "--printer", "quillon-a"},
                     nullptr, &err),
                 0);
        QVERIFY(waitForJobs());
        QCOMPARE(pages(outputOf("quillon-a")), 4);
        const QString expected = QStringLiteral("rgrg");
        for (int p = 0; p < 4; ++p) {
            const QImage page = rasterise(outputOf("quillon-a"), 36, p + 1);
            // The middle of the first tile (8 cm square, 1 cm from the printable corner).
            const QColor c = page.pixelColor(page.width() / 4, page.height() / 5);
            QCOMPARE(c.red() > c.green() ? u'r' : u'g', expected.at(p));
        }
    }
};

QTEST_MAIN(TestCupsPrinting)
#include "tst_cupsprinting.moc"
