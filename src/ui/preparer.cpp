// SPDX-License-Identifier: GPL-3.0-or-later
#include "preparer.h"

#include "platform.h"
#include "sheetdocument.h"

#include <QtConcurrent/QtConcurrentRun>

namespace quillon {

Preparer::Preparer(Platform& platform, QObject* parent) : QObject(parent), m_platform(platform) {
}

Preparer::~Preparer() {
    if (m_watcher)
        m_watcher->waitForFinished();
}

void Preparer::update(const SheetDocument& document, const QVector<Picture>& pictures) {
    m_preparations.update(document, pictures);
    startNext();
}

// The face detector takes up to a second on a large photo, the levelling and
// the new background as much again: one picture at a time, off the window's
// thread; the next starts when it ends.
void Preparer::startNext() {
    if (m_watcher)
        return;
    const auto next = m_preparations.next();
    if (!next)
        return;
    m_running = next->picture.handle();
    m_preparations.started(m_running);
    m_watcher = std::make_unique<QFutureWatcher<Preparation>>();
    connect(m_watcher.get(), &QFutureWatcher<Preparation>::finished, this, &Preparer::finished);
    m_watcher->setFuture(QtConcurrent::run(
        [&platform = m_platform, picture = next->picture, request = next->request,
         found = next->found] { return prepare(platform, picture, request, found); }));
}

void Preparer::finished() {
    const Preparation done = m_watcher->result();
    m_watcher.reset();
    m_preparations.take(m_running, done);
    m_running = 0;
    startNext();
    emit changed();
}

} // namespace quillon
