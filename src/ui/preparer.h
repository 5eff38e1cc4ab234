// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture.h"
#include "preparation.h"

#include <QFutureWatcher>
#include <QObject>
#include <QVector>

#include <memory>

namespace quillon {

class Platform;
class SheetDocument;

/**
 * Drives the preparation of the sheet's pictures off the window's thread:
 * one picture at a time, each as the document asks, the sheet shown again
 * as each one is ready. Printing and saving wait until none is waiting.
 */
class Preparer : public QObject {
    Q_OBJECT
public:
    explicit Preparer(Platform& platform, QObject* parent = nullptr);
    /** A preparation still running uses the platform: it ends first. */
    ~Preparer() override;

    /**
     * The document or its pictures (as loaded, in its order) changed: the
     * preparations follow, and the next one waiting starts.
     */
    void update(const SheetDocument& document, const QVector<Picture>& pictures);
    const Preparations& preparations() const { return m_preparations; }

signals:
    /** A picture's preparation ended: the sheet is to be shown again. */
    void changed();

private:
    void startNext();
    void finished();

    Platform& m_platform;
    Preparations m_preparations;
    qint32 m_running = 0; // the picture being prepared
    std::unique_ptr<QFutureWatcher<Preparation>> m_watcher;
};

} // namespace quillon
