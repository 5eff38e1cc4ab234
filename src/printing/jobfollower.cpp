// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobfollower.h"

#include "sheettext.h"

#include <QRegularExpression>
#include <QThread>

namespace quillon {

namespace {

struct Hold {
    const char* until; // job-hold-until
    const char* words;
};

// clang-format off
// Why the spooler holds a job, by the job's job-hold-until. The named
// periods are the server's local hours; a time of day is in UTC.
constexpr Hold holds[] = {
    {"indefinite",   "espera alguém liberá-lo"},
    {"day-time",     "espera o horário do dia (das 6h às 18h)"},
    {"evening",      "espera a noite (das 18h às 6h)"},
    {"night",        "espera a noite (das 18h às 6h)"},
    {"second-shift", "espera o segundo turno (das 16h à meia-noite)"},
    {"third-shift",  "espera o terceiro turno (da meia-noite às 8h)"},
    {"weekend",      "espera o fim de semana"},
};
// clang-format on

bool forAuthentication(const JobState& state) {
    return state.reasons.contains(QLatin1String("cups-held-for-authentication")) ||
           state.holdUntil == QLatin1String("auth-info-required");
}

QString whyHeld(const JobState& state) {
    if (forAuthentication(state))
        return QStringLiteral("o servidor pede usuário e senha para imprimir");
    for (const Hold& h : holds)
        if (state.holdUntil == QLatin1String(h.until))
            return QString::fromUtf8(h.words);
    static const QRegularExpression timeOfDay(QStringLiteral("^\\d\\d:\\d\\d(:\\d\\d)?$"));
    if (timeOfDay.match(state.holdUntil).hasMatch())
        return QStringLiteral("espera as %1 (UTC)").arg(state.holdUntil.left(5));
    if (!state.holdUntil.isEmpty() && state.holdUntil != QLatin1String("no-hold"))
        return QStringLiteral("espera \u201c%1\u201d").arg(state.holdUntil);
    return state.reason.isEmpty() ? QStringLiteral("sem motivo dado") : state.reason;
}

struct JobReason {
    const char* keyword; // job-state-reasons
    const char* words;
};

// clang-format off
// The job-state-reasons a job can end or stop with, in words; others as
// the spooler says them.
constexpr JobReason jobReasons[] = {
    {"job-canceled-by-user",        "a pedido de um usuário"},
    {"job-canceled-by-operator",    "a pedido do operador da impressora"},
    {"job-canceled-at-device",      "na própria impressora"},
    {"aborted-by-system",           "interrompido pelo serviço de impressão"},
    {"job-aborted-by-system",       "interrompido pelo serviço de impressão"},
    {"document-format-error",       "o documento não pôde ser lido pelo driver"},
    {"unsupported-document-format", "o driver não aceita o documento"},
    {"document-access-error",       "o documento não pôde ser lido"},
    {"submission-interrupted",      "o envio foi interrompido"},
    {"job-completed-with-errors",   "terminou com erros"},
    {"job-completed-with-warnings", "terminou com avisos"},
    {"job-stopped",                 "parado"},
    {"printer-stopped",             "a impressora parou"},
    {"printer-stopped-partly",      "a impressora parou em parte"},
    {"service-off-line",            "o serviço de impressão está fora do ar"},
    {"resources-are-not-ready",     "a impressora não está pronta"},
    {"job-data-insufficient",       "faltam dados do trabalho"},
};
// clang-format on

// The spooler's reason in words: its own message as it is, its keywords
// ("job-canceled-by-user, ...") each in words where known.
QString reasonWords(const QString& reason) {
    if (reason.isEmpty())
        return QStringLiteral("sem motivo dado");
    QStringList words;
    for (const QString& part : reason.split(QStringLiteral(", "))) {
        QString said = part;
        for (const JobReason& r : jobReasons)
            if (part == QLatin1String(r.keyword))
                said = QString::fromUtf8(r.words);
        words << said;
    }
    return words.join(QStringLiteral(", "));
}

QString copies(int n) {
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? QStringLiteral("cópia")
                                                     : QStringLiteral("cópias"));
}

// The printer's problems after a job that waits or prints: " — sem papel
// (Sem papel na bandeja 1)"; nothing when it has none. Its message alone
// is not said: printers chat while they print ("Printing page 2").
QString printerProblems(const PrinterStatus& status) {
    QStringList problems;
    // A printer stopped says why where it was given a reason (the one
    // typed when it was paused, "Sem papel"): after the words, not in
    // parentheses as a printer's chatter.
    if (status.stopped)
        problems << (status.message.isEmpty()
                         ? QStringLiteral("impressora parada")
                         : QStringLiteral("impressora parada: %1").arg(status.message));
    for (const QString& r : status.reasons) {
        const QString words = printerReasonWords(r);
        if (!problems.contains(words))
            problems << words;
    }
    if (problems.isEmpty())
        return {};
    QString text = QStringLiteral(" \u2014 ") + problems.join(QStringLiteral(", "));
    if (!status.stopped && !status.message.isEmpty())
        text += QStringLiteral(" (%1)").arg(status.message);
    if (status.stopped)
        text += QStringLiteral(". Ele continua na fila: veja a impressora e retome-a no "
                               "gerenciador de impressão.");
    return text;
}

// What a job has come to, from what the spooler just said of it.
void describe(JobFollower::Job& j, const JobState& state,
              const std::optional<PrinterStatus>& printer) {
    const QString& name = j.job.name;
    const QString reason = reasonWords(state.reason);
    j.ended = state.ended();
    j.outcome = JobOutcome::Following;
    switch (state.phase) {
    case JobState::Phase::Waiting:
    case JobState::Phase::Printing:
        j.line =
            QStringLiteral("Trabalho %1: %2")
                .arg(name, state.phase == JobState::Phase::Waiting ? QStringLiteral("na fila")
                                                                   : QStringLiteral("imprimindo"));
        if (printer) {
            j.line += printerProblems(*printer);
            // It would wait for as long as no one resumes the printer.
            if (printer->stopped)
                j.outcome = JobOutcome::Failed;
        }
        break;
    case JobState::Phase::Held:
        j.line = QStringLiteral("Trabalho %1 retido: %2. Ele continua na fila: %3 no "
                                "gerenciador de impressão.")
                     .arg(name, whyHeld(state),
                          forAuthentication(state) ? QStringLiteral("autentique-se")
                                                   : QStringLiteral("libere-o"));
        j.outcome = JobOutcome::Held;
        break;
    case JobState::Phase::Completed:
        j.line = QStringLiteral("Trabalho %1 impresso: %2").arg(name, copies(j.job.copies));
        j.outcome = JobOutcome::Printed;
        break;
    case JobState::Phase::Stopped:
        j.line = QStringLiteral("Trabalho %1 parou: %2. Ele continua na fila: veja a impressora "
                                "e retome-o no gerenciador de impressão.")
                     .arg(name, reason);
        j.outcome = JobOutcome::Failed;
        break;
    case JobState::Phase::Canceled:
        j.line = QStringLiteral("Trabalho %1 cancelado: %2").arg(name, reason);
        j.outcome = JobOutcome::Failed;
        break;
    case JobState::Phase::Aborted:
        j.line = QStringLiteral("Trabalho %1 parou: %2. Nada foi impresso; veja a impressora e "
                                "imprima de novo.")
                     .arg(name, reason);
        j.outcome = JobOutcome::Failed;
        break;
    case JobState::Phase::Gone:
        j.line = QStringLiteral("Trabalho %1: o trabalho saiu da fila do servidor sem dizer "
                                "como terminou (pode ter sido impresso; veja na impressora).")
                     .arg(name);
        j.outcome = JobOutcome::Gone;
        break;
    }
}

} // namespace

JobAnswer askJob(Platform& platform, const FollowedJob& job) {
    JobAnswer answer;
    try {
        answer.job = platform.jobState(job.id);
    } catch (const RuntimeError& error) {
        answer.error = error.detail();
        return answer;
    }
    const auto phase = answer.job->phase;
    if (phase == JobState::Phase::Waiting || phase == JobState::Phase::Printing) {
        // The job's state is news enough without its printer's.
        try {
            answer.printer = platform.printerStatus(job.printer);
        } catch (const RuntimeError&) {
        }
    }
    return answer;
}

int exitCode(JobOutcome outcome) {
    switch (outcome) {
    case JobOutcome::Printed:
        return 0;
    case JobOutcome::Failed:
    case JobOutcome::Following:
        return 1;
    case JobOutcome::Held:
        return 3;
    case JobOutcome::Gone:
        return 4;
    }
    return 1;
}

void JobFollower::follow(const FollowedJob& job) {
    Job j;
    j.job = job;
    j.line = jobSentLine(job.name, job.copies);
    m_jobs.append(j);
    while (m_jobs.size() > m_most)
        m_jobs.removeFirst();
}

QVector<FollowedJob> JobFollower::toAsk() {
    QVector<FollowedJob> due;
    for (Job& j : m_jobs) {
        if (j.ended || j.asking)
            continue;
        j.asking = true;
        due << j.job;
    }
    return due;
}

void JobFollower::take(int id, const JobAnswer& answer) {
    for (Job& j : m_jobs) {
        if (j.job.id != id)
            continue;
        j.asking = false;
        if (answer.job) {
            j.unanswered = 0;
            describe(j, *answer.job, answer.printer);
            continue;
        }
        // What was known of the job stays unknown, never taken for printed.
        j.line = QStringLiteral("Trabalho %1: %2").arg(j.job.name, answer.error);
        j.outcome = ++j.unanswered >= MostUnanswered ? JobOutcome::Failed : JobOutcome::Following;
        if (j.outcome == JobOutcome::Failed)
            j.line += QStringLiteral(" O trabalho pode continuar na fila.");
    }
}

bool JobFollower::following() const {
    for (const Job& j : m_jobs)
        if (!j.ended)
            return true;
    return false;
}

QStringList JobFollower::lines() const {
    QStringList result;
    for (const Job& j : m_jobs)
        result << j.line;
    return result;
}

JobOutcome followJob(Platform& platform, const FollowedJob& job,
                     const std::function<void(const QString&)>& say) {
    JobFollower follower(1);
    follower.follow(job);
    QString said;
    for (int wait = 200;; wait = 1000) {
        QThread::msleep(wait);
        for (const FollowedJob& due : follower.toAsk())
            follower.take(due.id, askJob(platform, due));
        const JobFollower::Job& followed = follower.jobs().constFirst();
        if (followed.outcome == JobOutcome::Failed)
            throw RuntimeError(ErrorCode::PrinterError, followed.line);
        if (followed.line != said) {
            say(followed.line);
            said = followed.line;
        }
        if (followed.outcome != JobOutcome::Following)
            return followed.outcome;
    }
}


} // namespace quillon
