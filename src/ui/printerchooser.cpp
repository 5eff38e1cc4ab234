// SPDX-License-Identifier: GPL-3.0-or-later
#include "printerchooser.h"

#include "platform.h"
#include "spoolerqueue.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace quillon {

namespace {
// The printer chosen last, for the next run.
const QString ImpressoraKey = QStringLiteral("impressora");
// How long typing pauses before an unknown name is looked for among the spooler's printers.
constexpr int PausaDeDigitacaoMs = 700;
} // namespace

PrinterChooser::PrinterChooser(Platform& platform, SpoolerQueue& spooler, QComboBox* box)
    : QObject(box), m_platform(platform), m_spooler(spooler), m_box(box) {
    m_digitacao.setSingleShot(true);
    m_digitacao.setInterval(PausaDeDigitacaoMs);
    connect(&m_digitacao, &QTimer::timeout, this, &PrinterChooser::procura);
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
    m_consultando = true;
    m_spooler.run<Impressoras>(
        [&platform = m_platform] {
            return Impressoras{platform.printerNames(), platform.currentPrinterName()};
        },
        [this](const SpoolerQueue::Answer<Impressoras>& answer) {
            m_consultando = false;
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
            impressoras_Answer(std::get<Impressoras>(answer));
        });
}

void PrinterChooser::impressoras_Answer(const Impressoras& found) {
    preencheLista(found.names);
    // The printer of the last run, if it is still there; the spooler's default otherwise.
    const QString last = m_platform.preference(ImpressoraKey, QString()).toString();
    const QString printer = m_printers.contains(last) ? last : found.current;
    {
        const QSignalBlocker blocker(m_box);
        m_box->setEditText(printer);
    }
    // A current printer the list lacks (none installed) is said beside the sheet.
    if (!m_printers.contains(printer)) {
        m_escolhida = printer;
        setProblem(printer, QStringLiteral("Nenhuma impressora está instalada."));
        emit changed();
        return;
    }
    escolhe(printer, false);
}

// Filling the list is not the user's choice of a printer: the text of the
// box stays as the user left it.
void PrinterChooser::preencheLista(const QStringList& names) {
    m_printers = names;
    const QSignalBlocker blocker(m_box);
    const QString texto = m_box->currentText();
    m_box->clear();
    m_box->addItems(m_printers);
    m_box->setCurrentIndex(int(m_printers.indexOf(texto)));
    m_box->setEditText(texto);
}

// Matched against the list as last asked: asking the spooler at every
// keystroke would make typing lag behind a network print server. A name
// the list lacks is said at once, and looked for again once typing pauses.
void PrinterChooser::cboEscolhe_Change() {
    if (m_consultando)
        return;
    const QString texto = m_box->currentText();
    if (m_printers.contains(texto)) {
        m_digitacao.stop();
        escolhe(texto, true);
        return;
    }
    m_escolhida = texto;
    setProblem(texto,
               texto.isEmpty()
                   ? QStringLiteral("Nenhuma impressora escolhida.")
                   : QStringLiteral("\u201c%1\u201d não é uma impressora instalada.").arg(texto));
    m_digitacao.start();
    emit changed();
}

void PrinterChooser::cboEscolhe_Refresh() {
    m_digitacao.stop();
    procura();
}

// The spooler's printers asked again, for a queue added since the list was
// read; the name in the box is chosen if it is one of them now.
void PrinterChooser::procura() {
    if (m_consultando || m_procurando)
        return;
    m_procurando = true;
    m_spooler.run<QStringList>([&platform = m_platform] { return platform.printerNames(); },
                               [this](const SpoolerQueue::Answer<QStringList>& answer) {
                                   m_procurando = false;
                                   if (!std::holds_alternative<QStringList>(answer))
                                       return;
                                   preencheLista(std::get<QStringList>(answer));
                                   const QString texto = m_box->currentText();
                                   if (texto != m_printer || !ready())
                                       if (m_printers.contains(texto))
                                           escolhe(texto, true);
                               });
}

// The printer is chosen by its name, whatever has become of the list since.
void PrinterChooser::escolhe(const QString& printer, bool byUser) {
    if (byUser)
        m_platform.setPreference(ImpressoraKey, printer);
    m_spooler.run([&platform = m_platform, printer] { platform.setCurrentPrinter(printer); });
    if (printer == m_escolhida && (ready() || asking()))
        return;
    consulta(printer);
}

// The printer's papers and state, asked again: after a choice of printer, a
// print, a failure or a calibration. An answer for a printer no longer
// chosen is dropped.
void PrinterChooser::consulta(const QString& printer) {
    m_escolhida = printer;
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
            if (printer != m_escolhida)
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
    if (!m_problem.isEmpty())
        lines << QStringLiteral("Impressora não consultada: %1").arg(m_problem);
    if (m_consultando)
        lines << QStringLiteral("Consultando as impressoras...");
    return lines;
}

void PrinterChooser::atualiza() {
    m_spooler.run<QStringList>([&platform = m_platform] { return platform.printerNames(); },
                               [this](const SpoolerQueue::Answer<QStringList>& answer) {
                                   // The job's own error is the one to show.
                                   if (std::holds_alternative<QStringList>(answer))
                                       preencheLista(std::get<QStringList>(answer));
                               });
    consulta(m_escolhida);
}

bool PrinterChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box && event->type() == QEvent::MouseButtonPress)
        cboEscolhe_Refresh();
    return QObject::eventFilter(watched, event);
}

} // namespace quillon
