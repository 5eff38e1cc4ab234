// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace quillon {

/** A job handed to the spooler, to follow. */
struct FollowedJob {
    QString name; ///< the spooler's name of it, "quillon-a-12"
    int id = 0;   ///< the spooler's number of it
    int copies = 1;
    QString printer; ///< the queue it went to
};

/** What one round of asking the spooler about a job brought. */
struct JobAnswer {
    std::optional<JobState> job;          ///< nullopt when the spooler could not be asked
    std::optional<PrinterStatus> printer; ///< its printer's, asked while the job waits or prints
    QString error;                        ///< why the spooler could not be asked
};

/**
 * One round of asking about `job`: its state and, while it waits or prints,
 * its printer's state. Never throws: a spooler that cannot be asked is an
 * answer too. Whoever follows a job asks this, on whatever thread it asks
 * the spooler from.
 */
JobAnswer askJob(Platform& platform, const FollowedJob& job);

/** What following a job came to, as `--wait` ends on it. */
enum class JobOutcome {
    Following, ///< nothing decided yet: ask again
    Printed,   ///< the spooler says it printed
    Failed,    ///< it stopped, was cancelled or given up, its printer is stopped, or no answer
    Held,      ///< held in the queue, where it stays
    Gone,      ///< the spooler no longer knows it: it may have printed
};

/** The exit code of `quillon --print --wait` for that outcome: 0, 1, 3 or 4. */
int exitCode(JobOutcome outcome);

/**
 * The jobs being followed and what each has come to: a line in the user's
 * words and whether it has ended. It asks nothing itself: whoever drives it
 * asks askJob() once a second for each job that toAsk() gives, and hands the
 * answer to take(). The window and `quillon --wait` both follow jobs so.
 */
class JobFollower {
public:
    /** A followed job and what is known of it. */
    struct Job {
        FollowedJob job;
        QString line; ///< "Trabalho quillon-a-12: imprimindo — sem papel"
        /** The spooler is done with it (printed, cancelled, given up, gone): no more asking. */
        bool ended = false;
        JobOutcome outcome = JobOutcome::Following;
        bool asking = false; ///< a round of asking is under way
        int unanswered = 0;  ///< rounds in a row the spooler could not be asked
    };

    /** Rounds in a row without an answer before `--wait` gives up on the spooler. */
    static constexpr int MostUnanswered = 3;

    /** Follows at most `most` jobs; a new one beyond that drops the oldest. */
    explicit JobFollower(int most = 3) : m_most(most) {}

    /** Starts following a job just handed to the spooler. */
    void follow(const FollowedJob& job);
    /** The jobs to ask about now: not ended and not being asked; marks them asked. */
    QVector<FollowedJob> toAsk();
    /** Takes the answer of a round of asking about job `id`. */
    void take(int id, const JobAnswer& answer);

    /** Whether any job has not ended. */
    bool following() const;
    /** Each job's line, oldest first. */
    QStringList lines() const;
    /** The jobs followed, the newest few, ended or not; oldest first. */
    const QVector<Job>& jobs() const { return m_jobs; }

private:
    int m_most;
    QVector<Job> m_jobs;
};

/**
 * Follows `job` until the spooler is done with it, as `--wait` does: asks
 * once a second (first after 200 ms: a small job on an idle printer has
 * often ended by then), handing each new line to `say`, until the follower
 * decides; returns that outcome. A job that failed throws PrinterError with
 * its line.
 */
JobOutcome followJob(Platform& platform, const FollowedJob& job,
                     const std::function<void(const QString&)>& say);

} // namespace quillon
