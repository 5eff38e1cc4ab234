// SPDX-License-Identifier: GPL-3.0-or-later
#include "printerchooser.h"

#include "colourprofile.h"

#include "platform.h"
#include "spoolerqueue.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace quillon {

namespace {
// The printer chosen last, for the next run.
const QString PrinterKey = QStringLiteral("impressora");
// How long typing pauses before an unknown name is looked for among the spooler's printers.
constexpr int TypingPauseMs = 700;
} // namespace

PrinterChooser::PrinterChooser(Platform& platform, SpoolerQueue& spooler, QComboBox* box)
    : QObject(box), m_platform(platform), m_spooler(spooler), m_box(box) {
    m_typing.setSingleShot(true);
    m_typing.setInterval(TypingPauseMs);
    connect(&m_typing, &QTimer::timeout, this, &PrinterChooser::lookForTyped);
    // The list about to drop down is asked again first.
    m_box->installEventFilter(this);
    // No completing a name as it is typed: the printer printed on is the one
    // the user typed or picked, never one the box guessed.
    m_box->setCompleter(nullptr);
}

// The printers are asked off the window's thread: the window shows at once,
// saying that it is asking, and a spooler that does not answer is said to
// be so within its time limit.
void PrinterChooser::CarregaImpressoras() {
    {
        const QSignalBlocker blocker(m_box);
        m_box->clear();
        m_box->setEditText(QStringLiteral("Consultando as impressoras..."));
    }
    m_askingList = true;
    m_spooler.run<Printers>(
        [&platform = m_platform] {
            return Printers{platform.printerNames(), platform.currentPrinterName()};
        },
        [this](const SpoolerQueue::Answer<Printers>& answer) {
            m_askingList = false;
            if (const auto* error = std::get_if<RuntimeError>(&answer)) {
                {
                    const QSignalBlocker blocker(m_box);
                    m_box->setEditText(QString());
                }
                setProblem(QString(), error->detail());
                emit changed();
                emit failed(*error);
                return;
            }
            printers_Answer(std::get<Printers>(answer));
        });
}

void PrinterChooser::printers_Answer(const Printers& found) {
    fillList(found.names);
    // The printer of the last run, if it is still there; the spooler's default otherwise.
    const QString last = m_platform.preference(PrinterKey, QString()).toString();
    const QString printer = m_printers.contains(last) ? last : found.current;
    {
        const QSignalBlocker blocker(m_box);
        m_box->setEditText(printer);
    }
    // A current printer the list lacks (none installed) is said beside the sheet.
    if (!m_printers.contains(printer)) {
        m_chosen = printer;
        setProblem(printer, QStringLiteral("Nenhuma impressora está instalada."));
        emit changed();
        return;
    }
    choose(printer, false);
}

// Filling the list is not the user's choice of a printer: the text of the
// box stays as the user left it.
void PrinterChooser::fillList(const QStringList& names) {
    m_printers = names;
    // A printer removed takes its colour profiles with it, said.
    for (const QString& line : forgetProfilesOfGone(m_platform, names))
        m_forgotten << QStringLiteral("Aviso: ") + line;
    const QSignalBlocker blocker(m_box);
    const QString text = m_box->currentText();
    m_box->clear();
    m_box->addItems(m_printers);
    m_box->setCurrentIndex(int(m_printers.indexOf(text)));
    m_box->setEditText(text);
}

// Matched against the list as last asked: asking the spooler at every
// keystroke would make typing lag behind a network print server. A name
// the list lacks is said at once, and looked for again once typing pauses.
void PrinterChooser::cboEscolhe_Change() {
    if (m_askingList)
        return;
    const QString text = m_box->currentText();
    if (m_printers.contains(text)) {
        m_typing.stop();
        choose(text, true);
        return;
    }
    m_chosen = text;
    setProblem(text,
               text.isEmpty()
                   ? QStringLiteral("Nenhuma impressora escolhida.")
                   : QStringLiteral("\u201c%1\u201d não é uma impressora instalada.").arg(text));
    m_typing.start();
    emit changed();
}

void PrinterChooser::cboEscolhe_Refresh() {
    m_typing.stop();
    lookForTyped();
}

// The spooler's printers asked again, for a queue added since the list was
// read; the name in the box is chosen if it is one of them now.
void PrinterChooser::lookForTyped() {
    if (m_askingList || m_looking)
        return;
    m_looking = true;
    m_spooler.run<QStringList>([&platform = m_platform] { return platform.printerNames(); },
                               [this](const SpoolerQueue::Answer<QStringList>& answer) {
                                   m_looking = false;
                                   if (!std::holds_alternative<QStringList>(answer))
                                       return;
                                   fillList(std::get<QStringList>(answer));
                                   const QString text = m_box->currentText();
                                   if (text != m_printer || !ready())
                                       if (m_printers.contains(text))
                                           choose(text, true);
                               });
}

// The printer is chosen by its name, whatever has become of the list since.
void PrinterChooser::choose(const QString& printer, bool byUser) {
    if (byUser)
        m_platform.setPreference(PrinterKey, printer);
    m_spooler.run([&platform = m_platform, printer] { platform.setCurrentPrinter(printer); });
    if (printer == m_chosen && (ready() || asking()))
        return;
    askPapers(printer);
}

// The printer's papers and state, asked again: after a choice of printer, a
// print, a failure or a calibration. An answer for a printer no longer
// chosen is dropped.
void PrinterChooser::askPapers(const QString& printer) {
    m_chosen = printer;
    if (printer.isEmpty()) {
        emit changed();
        return;
    }
    m_printer = printer;
    m_geometry.reset();
    m_problem.clear();
    m_asking = true;
    emit changed();
    m_spooler.run<PrinterGeometry>(
        [&platform = m_platform, printer] { return platform.printerGeometry(printer); },
        [this, printer](const SpoolerQueue::Answer<PrinterGeometry>& answer) {
            if (printer != m_chosen)
                return;
            if (const auto* error = std::get_if<RuntimeError>(&answer)) {
                setProblem(printer, error->detail());
            } else {
                m_printer = printer;
                m_geometry = std::get<PrinterGeometry>(answer);
                m_problem.clear();
                m_asking = false;
            }
            emit changed();
        });
}

void PrinterChooser::setProblem(const QString& printer, const QString& problem) {
    m_printer = printer;
    m_geometry.reset();
    m_problem = problem;
    m_asking = false;
}

// Until the printer's papers are known, a page printable to its edges, as a
// file's: shown, never printed, and no paper looked for on it.
PrinterGeometry PrinterChooser::geometry() const {
    return m_geometry ? *m_geometry : wholePageA4();
}

QStringList PrinterChooser::lines() const {
    QStringList lines;
    if (m_asking)
        lines << QStringLiteral("Consultando a impressora %1...").arg(m_printer);
    if (m_askingList)
        lines << QStringLiteral("Consultando as impressoras...");
    return lines + m_forgotten;
}

void PrinterChooser::refreshAfterJob() {
    m_spooler.run<QStringList>([&platform = m_platform] { return platform.printerNames(); },
                               [this](const SpoolerQueue::Answer<QStringList>& answer) {
                                   // The job's own error is the one to show.
                                   if (std::holds_alternative<QStringList>(answer))
                                       fillList(std::get<QStringList>(answer));
                               });
    askPapers(m_chosen);
}

bool PrinterChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box && event->type() == QEvent::MouseButtonPress)
        cboEscolhe_Refresh();
    return QObject::eventFilter(watched, event);
}

} // namespace quillon
