// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "papergeometry.h"
#include "runtimeerror.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>

class QComboBox;

namespace quillon {

class Platform;
class SpoolerQueue;

/**
 * The printer box: the spooler's printers, asked off the window's thread,
 * and the chosen printer's papers and state. The printer used is always the
 * one the box shows: a name typed that is no installed printer is said,
 * and nothing prints until the box names one. The choice is kept for the
 * next run.
 */
class PrinterChooser : public QObject {
    Q_OBJECT
public:
    PrinterChooser(Platform& platform, SpoolerQueue& spooler, QComboBox* box);

    /** Asks the spooler for its printers; the last run's printer is chosen, or the default. */
    void CarregaImpressoras();
    /** Whether the printer list is being asked for. */
    bool consulting() const { return m_askingList; }
    /**
     * After a job, good or failed: the list asked again (a printer may have
     * gone, another come) and the chosen printer's papers and state.
     */
    void refreshAfterJob();
    /** Asks the chosen printer's papers again (after a calibration). */
    void askPrinterAgain() { askPapers(m_chosen); }

    /** The printer whose papers the sheet is laid on; empty for none. */
    const QString& printer() const { return m_printer; }
    /**
     * Whether the chosen printer's own papers are known: only then does the
     * sheet lie on them. Until then (being asked, or asking failed) it lies
     * on a stand-in, to be shown and never printed.
     */
    bool ready() const { return m_geometry.has_value(); }
    /** Whether the printer's papers are being asked for. */
    bool asking() const { return m_asking; }
    /** Why the printer's papers could not be had; empty when they could. */
    const QString& problem() const { return m_problem; }
    /** The printer's papers as last asked; a page printable to its edges until then. */
    PrinterGeometry geometry() const;
    /** What is being asked, or why it could not be: lines beside the sheet. */
    QStringList lines() const;

    /** The text of the box changed: typed, or chosen in the list. */
    void cboEscolhe_Change();
    /** Enter in the box, or the list about to drop down: a queue added since is found. */
    void cboEscolhe_Refresh();

signals:
    /** The sheet's printer, its papers or the lines about them changed. */
    void changed();
    /** The printer list could not be had. */
    void failed(const RuntimeError& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Printers {
        QStringList names;
        QString current;
    };
    void printers_Answer(const Printers& found);
    void fillList(const QStringList& names);
    void choose(const QString& printer, bool byUser);
    void askPapers(const QString& printer);
    void lookForTyped();
    void setProblem(const QString& printer, const QString& problem);

    Platform& m_platform;
    SpoolerQueue& m_spooler;
    QComboBox* m_box;
    QString m_printer;                         // whose papers the sheet is laid on
    std::optional<PrinterGeometry> m_geometry; // its papers, once they came
    QString m_problem;                         // why they could not be had
    QStringList m_forgotten; // the colour profiles forgotten with their printers, said
    bool m_asking = false;
    QStringList m_printers;    // the list as last asked, which typing is matched against
    QString m_chosen;          // the printer the sheet is laid on
    bool m_askingList = false; // the list is being asked for
    bool m_looking = false;    // a name typed is being looked for in a fresh list
    QTimer m_typing;           // a pause in typing an unknown name asks the list again
};

} // namespace quillon
