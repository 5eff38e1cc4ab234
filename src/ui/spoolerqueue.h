// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtimeerror.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <variant>

class QThread;

namespace quillon {

/** Where the window's calls to the printing service run. */
enum class SpoolerCalls {
    Thread, ///< on a thread of their own: a slow or hung spooler never freezes the window
    Inline, ///< at once, where they are asked: for a platform that never waits
};

/**
 * Runs the window's calls to the printing service (printer lists, papers,
 * jobs, their states) one after another, in the order they are asked, and
 * hands each answer, or the error it raised, back on the window's thread.
 * Calls that touch the platform's printer go through here and nowhere
 * else, so they never overlap.
 */
class SpoolerQueue : public QObject {
    Q_OBJECT
public:
    explicit SpoolerQueue(SpoolerCalls mode, QObject* parent = nullptr);
    ~SpoolerQueue() override;

    /** An answer: the call's result, or the error it raised. */
    template <class R> using Answer = std::variant<R, RuntimeError>;

    /** Runs `call` in turn; `done` gets its answer on the window's thread. */
    template <class R>
    void run(std::function<R()> call, std::function<void(const Answer<R>&)> done) {
        post([call = std::move(call), done = std::move(done)]() -> std::function<void()> {
            Answer<R> answer = [&]() -> Answer<R> {
                try {
                    return call();
                } catch (const RuntimeError& error) {
                    return error;
                }
            }();
            return [done, answer] { done(answer); };
        });
    }
    /** The same for a call with no result. */
    void run(std::function<void()> call, std::function<void(const Answer<bool>&)> done = {});

    /**
     * Ends the queue for good (the window is closing): calls not yet begun
     * are dropped, `abandon` makes the one running give up its wait at
     * once, and the thread is joined, so that nothing the calls use is
     * touched after this. No answer is handed back any more.
     */
    void close(const std::function<void()>& abandon);

    /** Whether no call is waiting or running. */
    bool idle() const { return m_pending == 0; }

private:
    // A task runs on the queue's thread and returns what to do on the window's.
    void post(std::function<std::function<void()>()> task);

    SpoolerCalls m_mode;
    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr;
    int m_pending = 0;
    std::shared_ptr<std::atomic<bool>> m_closed = std::make_shared<std::atomic<bool>>(false);
};

} // namespace quillon
