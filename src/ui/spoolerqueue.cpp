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

// Every call gives up within the spooler's time limit; a window that closes
// waits a moment for the one running, and otherwise leaves it to end with
// the program, which no longer needs its answer.
SpoolerQueue::~SpoolerQueue() {
    if (!m_thread)
        return;
    m_thread->quit();
    if (m_thread->wait(2000))
        delete m_thread;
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
    ++m_pending;
    if (m_mode == SpoolerCalls::Inline) {
        const std::function<void()> then = task();
        --m_pending;
        then();
        return;
    }
    QMetaObject::invokeMethod(
        m_worker,
        [this, task = std::move(task)] {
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
