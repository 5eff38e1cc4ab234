// SPDX-License-Identifier: GPL-3.0-or-later
// Many jobs in a row, and a spooler that has gone away, against real CUPS
// servers started by the test script and by this test.
#include "fixtures.h"
#include "printjob.h"
#include "qtplatform.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace quillon;
using namespace quillon::test;

namespace {

// Queue created in initTestCase and deleted in cleanupTestCase.
const QString Queue = QStringLiteral("quillon-carga");

// Lines of lpstat's completed-jobs list for the queue, one per job.
QStringList completedJobs() {
    QString out;
    run(QStringLiteral("lpstat"), {"-W", "completed", "-o", Queue}, &out);
    return out.split('\n', Qt::SkipEmptyParts);
}

// Polls lpstat every 200 ms for up to 300 s until the queue has no pending jobs; returns false if
// it never empties.
bool drained() {
    QDeadlineTimer deadline(300000);
    while (!deadline.hasExpired()) {
        QString pending;
        run(QStringLiteral("lpstat"), {"-o", Queue}, &pending);
        if (pending.trimmed().isEmpty())
            return true;
        QThread::msleep(200);
    }
    return false;
}

// Counts this process's open file descriptors as entries of /proc/self/fd; only differences
// between two counts are compared.
int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Job files and folders in Qt's temporary directory, which initTestCase points at the test's own
// folder.
QStringList jobFolders() {
    return QDir::temp().entryList({QStringLiteral("quillon-job-*")}, QDir::Dirs | QDir::Files);
}

// Job ids as "quillon-carga-17" in lpstat's first column, as numbers.
QList<int> jobIds(const QStringList& lines) {
    QList<int> ids;
    for (const QString& line : lines)
        ids << line.section(' ', 0, 0).section('-', -1).toInt();
    return ids;
}

} // namespace

class TestPrintLoad : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Path of the JPEG saved in initTestCase and printed by every test.
    QString m_picture;

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("QUILLON_CUPS_OUT"))
            QFAIL("run through scripts/test.sh, which starts the private CUPS server");
        // Job folders of this test's own, here and in the quillon it runs:
        // other programs on the machine make and remove theirs in /tmp.
        const QString temp = m_dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        // Set before anything asks for the temporary path, so this process and every quillon it
        // runs make their job folders there.
        qputenv("TMPDIR", QFile::encodeName(temp));
        QCOMPARE(QDir::tempPath(), temp);
        m_picture = m_dir.filePath(QStringLiteral("q.jpg"));
        QVERIFY(quadrants().save(m_picture));
        // Adds the queue, enabled (-E), whose device writes to carga.pdf under QUILLON_CUPS_OUT
        // using the generic PDF PPD; lpadmin must exit 0.
        QCOMPARE(run(QStringLiteral("lpadmin"),
                     {"-p", Queue, "-E", "-v",
                      "file:" + qEnvironmentVariable("QUILLON_CUPS_OUT") + "/carga.pdf", "-P",
                      "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"}),
                 0);
    }
    void cleanupTestCase() { run(QStringLiteral("lpadmin"), {"-x", Queue}); }

    void twoHundredFromTheCommandLine() {
        const QList<int> before = jobIds(completedJobs());
        // Highest job id completed before this test, or 0 if none, so only later ids are counted.
        const int last = before.isEmpty() ? 0 : *std::max_element(before.begin(), before.end());
        const QStringList foldersBefore = jobFolders();
        for (int i = 0; i < 200; ++i) {
            QString err;
            const int code =
                run(quillonExe(), {"--print", m_picture, "--layout", "2x2", "--printer", Queue},
                    nullptr, &err);
            QVERIFY2(code == 0, qPrintable(QStringLiteral("job %1: %2").arg(i).arg(err)));
        }
        // The queue must empty before the completed list is read, or jobs still printing would be
        // missed.
        QVERIFY(drained());
        QList<int> ids;
        for (int id : jobIds(completedJobs()))
            if (id > last)
                ids << id;
        std::sort(ids.begin(), ids.end());
        // Each run made exactly one job, none lost and none twice, one after the other.
        QCOMPARE(ids.size(), 200);
        QCOMPARE(QSet<int>(ids.begin(), ids.end()).size(), 200);
        // 200 distinct sorted ids that span exactly 199 are consecutive.
        QCOMPARE(ids.last() - ids.first(), 199);
        // No job file or folder is left behind by the 200 runs.
        QCOMPARE(jobFolders(), foldersBefore);
    }

    void manyJobsLeaveNothingBehind() {
        QtPlatform platform;
        platform.setCurrentPrinter(Queue);
        const Picture picture = platform.loadPicture(m_picture);
        auto job = [&](const QString& copies) {
            PrintState state;
            printSheets(
                platform, state, copies, currentPrinterSheet(platform, *layoutByCode(1)),
                [&] { return picture; }, QLocale::c());
        };
        job(QStringLiteral("1")); // the first job opens what stays open for good (plugins, fonts)
        const int fds = openDescriptors();
        const QStringList folders = jobFolders();
        for (int i = 0; i < 50; ++i) {
            job(QStringLiteral("1"));
            // Each refused job must also release whatever it opened.
            QVERIFY_THROWS_EXCEPTION(RuntimeError, job(QStringLiteral("20000"))); // refused
        }
        QCOMPARE(openDescriptors(), fds);
        QCOMPARE(jobFolders(), folders);
        QVERIFY(drained());
    }

    void spoolerGoneAway() {
        // A second private server, started and stopped again: its socket leads nowhere.
        QTemporaryDir base(QStringLiteral("/tmp/quillon-cups2.XXXXXX"));
        const QString dir = base.path() + QStringLiteral("/srv");
        const QString script = QStringLiteral(QUILLON_SOURCE_DIR "/scripts/cups-test-server.sh");
        QString socket;
        // The script prints the server's socket path on standard output.
        QCOMPARE(run(QStringLiteral("bash"), {script, "start", dir}, &socket), 0);
        socket = socket.trimmed();
        QCOMPARE(run(QStringLiteral("bash"), {script, "stop", dir}), 0);

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // CUPS_SERVER sends the child's printing to the stopped server's socket.
        env.insert(QStringLiteral("CUPS_SERVER"), socket);
        process.setProcessEnvironment(env);
        process.start(quillonExe(),
                      {"--print", m_picture, "--layout", "3x3", "--printer", "quillon-a"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // The child exits with code 1 and reports error 482, the number storingAnOffset expects
        // for a printer that cannot be found.
        QVERIFY2(err.contains(QStringLiteral("Erro 482: Erro de impressora")), qPrintable(err));
    }
};

QTEST_MAIN(TestPrintLoad)
#include "tst_printload.moc"
