// SPDX-License-Identifier: GPL-3.0-or-later
#include "spoolerqueue.h"

#include <QThread>

namespace quillon {

SpoolerQueue::SpoolerQueue(SpoolerCalls mode, QObject* parent) : QObject(parent), m_mode(mode) {
    if (m_mode == SpoolerCalls::Inline)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("spooler"));
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

SpoolerQueue::~SpoolerQueue() {
    close([] {});
}

// Every call gives up within the spooler's time limit, and at once when
// abandoned: joining the thread takes no longer than that.
void SpoolerQueue::close(const std::function<void()>& abandon) {
    if (m_closed->exchange(true) || !m_thread)
        return;
    abandon();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void SpoolerQueue::run(std::function<void()> call, std::function<void(const Answer<bool>&)> done) {
    run<bool>(
        [call = std::move(call)] {
            call();
            return true;
        },
        done ? std::move(done) : [](const Answer<bool>&) {});
}

void SpoolerQueue::post(std::function<std::function<void()>()> task) {
    if (*m_closed)
        return;
    ++m_pending;
    if (m_mode == SpoolerCalls::Inline) {
        const std::function<void()> then = task();
        --m_pending;
        then();
        return;
    }
    QMetaObject::invokeMethod(
        m_worker,
        [this, closed = m_closed, task = std::move(task)] {
            if (*closed)
                return; // the window is closing: nobody waits for this any more
            std::function<void()> then = task();
            QMetaObject::invokeMethod(
                this,
                [this, then = std::move(then)] {
                    --m_pending;
                    then();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace quillon
