// SPDX-License-Identifier: GPL-3.0-or-later
// The job follower that the window and --wait share, driven against the
// fake platform (a real server cannot abort a job, or hold one for
// authentication, on demand), and the spooler's answers it is fed from.
#include "cupsspooler.h"
#include "fakeplatform.h"
#include "jobfollower.h"

#include <cups/cups.h>

#include <QTest>

#include <vector>

using namespace quillon;
using Phase = JobState::Phase;

namespace {

// Builds a JobState from only the fields these rows vary; the empty defaults let a row name just
// its phase, or its phase and reason.
JobState state(Phase phase, const QString& reason = {}, const QStringList& reasons = {},
               const QString& holdUntil = {}) {
    JobState s;
    s.phase = phase;
    s.reason = reason;
    s.reasons = reasons;
    s.holdUntil = holdUntil;
    return s;
}

// Builds the printer's status as the spooler would report it beside the job: whether it is
// stopped, its reason keywords and its free-text message.
PrinterStatus printer(bool stopped, const QStringList& reasons = {}, const QString& message = {}) {
    PrinterStatus s;
    s.stopped = stopped;
    s.reasons = reasons;
    s.message = message;
    return s;
}

} // namespace

// Drives JobFollower through whole rounds against FakePlatform, then checks cups::jobStateFrom on
// IPP answers built by hand.
class TestJobFollower : public QObject {
    Q_OBJECT
private slots:
    // Each row: what the spooler says of job 1 (to 2 copies on "P") and of
    // its printer, for `rounds` rounds; the job's line, whether following
    // it ends, and --wait's exit code (-1: --wait goes on asking).
    void followed_data() {
        QTest::addColumn<JobState>("job");
        QTest::addColumn<PrinterStatus>("status");
        QTest::addColumn<bool>("silent"); // the spooler cannot be asked
        QTest::addColumn<int>("rounds");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<int>("exitCode");
        // A default-constructed status, for rows whose printer has nothing to add to the job's
        // line.
        const PrinterStatus fine;
        // The sentence shared by every line whose job is still in the queue and needs a hand in
        // the print manager.
        const QString stays = QStringLiteral("Ele continua na fila: ");

        // Only a completed job gives exit code 0; following it ends after one round.
        QTest::newRow("printed") << state(Phase::Completed) << fine << false << 1
                                 << "Trabalho fake-1 impresso: 2 cópias" << true << 0;
        // An aborted job ends the following with exit 1, and its line says nothing was printed.
        QTest::newRow("aborted") << state(Phase::Aborted, "Filter failed") << fine << false << 1
                                 << "Trabalho fake-1 parou: Filter failed. Nada foi impresso; "
                                    "veja a impressora e imprima de novo."
                                 << true << 1;
        // A known cancel keyword is put into words; an unknown one, as in the next row, is shown
        // as the spooler sent it, after a comma.
        QTest::newRow("cancelled")
            << state(Phase::Canceled, "job-canceled-by-user") << fine << false << 1
            << "Trabalho fake-1 cancelado: a pedido de um usuário" << true << 1;
        QTest::newRow("cancelled, a reason of its own")
            << state(Phase::Canceled, "job-canceled-at-device, com.example-reason") << fine
            << false << 1
            << "Trabalho fake-1 cancelado: na própria impressora, com.example-reason"
            << true << 1;
        // A stopped job is still followed (ended false), yet --wait already returns 1, because
        // someone must act before it can go on.
        QTest::newRow("job stopped")
            << state(Phase::Stopped, "Filter failed") << fine << false << 1
            << "Trabalho fake-1 parou: Filter failed. " + stays +
                   "veja a impressora e retome-o no gerenciador de impressão."
            << false << 1;
        QTest::newRow("waiting") << state(Phase::Waiting) << fine << false << 1
                                 << "Trabalho fake-1: na fila" << false << -1;
        // A stopped printer turns a waiting job into exit 1, and its message is appended after an
        // em dash.
        QTest::newRow("waiting on a stopped printer")
            << state(Phase::Waiting) << printer(true, {}, "Pausada") << false << 1
            << "Trabalho fake-1: na fila \u2014 impressora parada: Pausada. " + stays +
                   "veja a impressora e retome-a no gerenciador de impressão."
            << false << 1;
        // With the printer still running, a reason keyword is put into words and the message
        // follows in parentheses; --wait keeps asking.
        QTest::newRow("printing, out of paper")
            << state(Phase::Printing) << printer(false, {"media-empty-error"}, "Bandeja 1 vazia")
            << false << 1 << "Trabalho fake-1: imprimindo \u2014 sem papel (Bandeja 1 vazia)"
            << false << -1;
        // A known keyword is translated; an unknown one is listed verbatim; the two are joined
        // with a comma.
        QTest::newRow("printing, low ink and a reason of its own")
            << state(Phase::Printing)
            << printer(false, {"marker-supply-low-warning", "com.example-lever-error"}) << false
            << 1 << "Trabalho fake-1: imprimindo \u2014 pouca tinta, com.example-lever-error"
            << false << -1;
        // A message with no reason keyword is left out of the job's line.
        QTest::newRow("printing, the printer chatting")
            << state(Phase::Printing) << printer(false, {}, "Printing page 2") << false << 1
            << "Trabalho fake-1: imprimindo" << false << -1;
        // Every held row gives exit 3; the hold-until value decides the sentence: "indefinite"
        // waits for a release.
        QTest::newRow("held by the queue")
            << state(Phase::Held, {}, {"job-hold-until-specified"}, "indefinite") << fine << false
            << 1
            << "Trabalho fake-1 retido: espera alguém liberá-lo. " + stays +
                   "libere-o no gerenciador de impressão."
            << false << 3;
        // The cups-held-for-authentication reason and the auth-info-required hold-until give the
        // same line.
        QTest::newRow("held for authentication")
            << state(Phase::Held, {}, {"cups-held-for-authentication"}, "auth-info-required")
            << fine << false << 1
            << "Trabalho fake-1 retido: o servidor pede usuário e senha para imprimir. " + stays +
                   "autentique-se no gerenciador de impressão."
            << false << 3;
        // CUPS leaves out a reason that starts with "account-": the hold-until alone says it.
        QTest::newRow("held for authentication, said by its hold-until alone")
            << state(Phase::Held, {}, {}, "auth-info-required") << fine << false << 1
            << "Trabalho fake-1 retido: o servidor pede usuário e senha para imprimir. " + stays +
                   "autentique-se no gerenciador de impressão."
            << false << 3;
        // A hold-until time such as 22:30:00 is cut to hours and minutes and marked as UTC.
        QTest::newRow("held until a time")
            << state(Phase::Held, {}, {"job-hold-until-specified"}, "22:30:00") << fine << false
            << 1
            << "Trabalho fake-1 retido: espera as 22:30 (UTC). " + stays +
                   "libere-o no gerenciador de impressão."
            << false << 3;
        // A job that left the queue ends the following with exit 4, since its outcome cannot be
        // known.
        QTest::newRow("gone") << state(Phase::Gone) << fine << false << 1
                              << "Trabalho fake-1: o trabalho saiu da fila do servidor sem dizer "
                                 "como terminou (pode ter sido impresso; veja na impressora)."
                              << true << 4;
        // With failOn set to "JobState", the fake's failure text becomes the line; one failure
        // neither ends the following nor sets an exit code.
        QTest::newRow("no answer once")
            << state(Phase::Completed) << fine << true << 1
            << "Trabalho fake-1: falha simulada em JobState" << false << -1;
        // After three rounds without an answer, --wait gives up with 1 and the line warns the job
        // may remain queued.
        QTest::newRow("no answer three times")
            << state(Phase::Completed) << fine << true << 3
            << "Trabalho fake-1: falha simulada em JobState O trabalho pode continuar na fila."
            << false << 1;
    }
    // Runs one table row: starts following, then for each round takes the one due job, asks the
    // fake spooler and feeds the answer back through take().
    void followed() {
        QFETCH(JobState, job);
        QFETCH(PrinterStatus, status);
        QFETCH(bool, silent);
        QFETCH(int, rounds);
        QFETCH(QString, line);
        QFETCH(bool, ended);
        QFETCH(int, exitCode);
        test::FakePlatform platform;
        platform.printers = {"P"};
        platform.geometries["P"] = test::geometryWithMargins("P", 18, 36, 18, 36, false);
        platform.geometries["P"].status = status;
        platform.jobStates[1] = job;
        // Makes every JobState query fail, to simulate a spooler that does not answer.
        if (silent)
            platform.failOn = QStringLiteral("JobState");

        JobFollower follower;
        // The job's name, spooler id, copy count and printer; the "enviado" line exists before any
        // question is asked.
        follower.follow({"fake-1", 1, 2, "P"});
        QCOMPARE(follower.lines(), QStringList{"Trabalho fake-1 enviado: 2 cópias"});
        for (int round = 0; round < rounds; ++round) {
            const QVector<FollowedJob> due = follower.toAsk();
            QCOMPARE(due.size(), 1);
            // Once a job has been handed out, a second toAsk() returns nothing until take() brings
            // its answer back.
            QVERIFY(follower.toAsk().isEmpty()); // asked once at a time
            follower.take(due.first().id, askJob(platform, due.first()));
        }
        const JobFollower::Job& followed = follower.jobs().constFirst();
        QCOMPARE(followed.line, line);
        QCOMPARE(followed.ended, ended);
        QCOMPARE(follower.following(), !ended);
        QCOMPARE(follower.toAsk().isEmpty(), ended); // an ended job is asked no more
        // exitCode() is used only once there is an outcome; Following maps to the table's -1.
        QCOMPARE(followed.outcome == JobOutcome::Following ? -1
                                                           : quillon::exitCode(followed.outcome),
                 exitCode);
    }

    // Room for three jobs: a fourth keeps the one just sent, the oldest goes.
    void newestJobsKept() {
        // Capacity 3: following a fourth job drops the oldest, so P-1 is no longer listed.
        JobFollower follower(3);
        for (int id = 1; id <= 4; ++id)
            follower.follow({QStringLiteral("P-%1").arg(id), id, 1, "P"});
        QStringList kept;
        for (const JobFollower::Job& j : follower.jobs())
            kept << j.job.name;
        QCOMPARE(kept, (QStringList{"P-2", "P-3", "P-4"}));
        // One copy is written in the singular, "cópia".
        QCOMPARE(follower.lines().last(), QStringLiteral("Trabalho P-4 enviado: 1 cópia"));
    }

    // The spooler's answer about a job, read: no known job state is no
    // state at all, never "printed".
    void spoolerAnswerRead_data() {
        // The job-state value is an IPP enum, for example 4 held, 6 stopped, 9 completed; 0 leaves
        // the attribute out.
        QTest::addColumn<int>("ippState"); // 0: none in the answer
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QString>("holdUntil");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("phase"); // -1: no state read
        QTest::addColumn<QString>("reason");
        QTest::newRow("no job-state") << 0 << QStringList{"job-printing"} << ""
                                      << "" << -1 << "";
        // 42 is not a job state, so nothing is read, even though the answer exists.
        QTest::newRow("an unknown job-state") << 42 << QStringList{} << ""
                                              << "" << -1 << "";
        QTest::newRow("completed") << 9 << QStringList{"job-completed-successfully"} << ""
                                   << "" << int(Phase::Completed) << "";
        // With no printer message, the first reason keyword becomes the reason.
        QTest::newRow("held") << 4 << QStringList{"job-hold-until-specified"} << "indefinite"
                              << "" << int(Phase::Held) << "job-hold-until-specified";
        // The job-printer-state-message wins over the reason keywords.
        QTest::newRow("stopped, the printer's words first")
            << 6 << QStringList{"job-completed-with-errors"} << ""
            << "Filter failed" << int(Phase::Stopped) << "Filter failed";
    }
    void spoolerAnswerRead() {
        QFETCH(int, ippState);
        QFETCH(QStringList, reasons);
        QFETCH(QString, holdUntil);
        QFETCH(QString, message);
        QFETCH(int, phase);
        QFETCH(QString, reason);
        ipp_t* answer = ippNew();
        if (ippState)
            ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", ippState);
        // The QByteArrays own the UTF-8 bytes, so the pointers in values remain valid until
        // ippAddStrings has used them.
        QByteArrayList utf8;
        std::vector<const char*> values;
        for (const QString& r : reasons)
            utf8 << r.toUtf8();
        for (const QByteArray& r : utf8)
            values.push_back(r.constData());
        // The reasons attribute is added only when there are reasons, never as an empty set.
        if (!values.empty())
            ippAddStrings(answer, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-state-reasons",
                          int(values.size()), nullptr, values.data());
        if (!holdUntil.isEmpty())
            ippAddString(answer, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr,
                         holdUntil.toUtf8().constData());
        if (!message.isEmpty())
            ippAddString(answer, IPP_TAG_JOB, IPP_TAG_TEXT, "job-printer-state-message", nullptr,
                         message.toUtf8().constData());
        const std::optional<JobState> read = cups::jobStateFrom(answer);
        ippDelete(answer);
        // nullopt is compared as -1; reason and hold-until are checked only for a state that was
        // read.
        QCOMPARE(read ? int(read->phase) : -1, phase);
        if (read) {
            QCOMPARE(read->reason, reason);
            QCOMPARE(read->holdUntil, holdUntil);
        }
    }
};

// No GUI is needed: only the core event loop runs.
QTEST_GUILESS_MAIN(TestJobFollower)
#include "tst_jobfollower.moc"
