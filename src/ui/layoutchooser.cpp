// SPDX-License-Identifier: GPL-3.0-or-later
#include "layoutchooser.h"

#include "layouts.h"
#include "ownlayoutdialog.h"
#include "platform.h"
#include "printerchooser.h"
#include "printjob.h"
#include "sheetdocument.h"
#include "sheetplan.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace quillon {

namespace {

// The last entry of "Tamanhos": it opens the dialog for one's own layouts.
const QString NovoTamanho = QStringLiteral("Novo tamanho...");
// The layout chosen last, for the next run.
const QString TamanhoKey = QStringLiteral("tamanho");

// The one layout whose preview keeps the shape it had: "3x4.7".
constexpr std::uint8_t PreviaSemForma = 3;

} // namespace

LayoutChooser::LayoutChooser(Platform& platform, SheetDocument& document,
                             const PrinterChooser& printers, QComboBox* box, QWidget* dialogParent)
    : QObject(box), m_platform(platform), m_document(document), m_printers(printers), m_box(box),
      m_dialogParent(dialogParent) {
}

// The name of the layout chosen, laid on the printer's papers (an ID
// document's sheet is named by what it holds); none before a choice.
QString LayoutChooser::chosenName() const {
    return m_document.chosen() ? m_document.name(layGrid(m_document, m_printers.geometry()))
                               : QString();
}

void LayoutChooser::load() {
    carregaTamanhos();
    const QString last = m_platform.preference(TamanhoKey, QString()).toString();
    if (!last.isEmpty() && last != NovoTamanho)
        escolhe(last);
}

// The user's own layouts follow the twelve, after a line, and then the
// entry that makes a new one.
void LayoutChooser::carregaTamanhos() {
    m_ignored.clear();
    m_proprios = tamanhosGuardados(m_platform, &m_ignored);
    const QSignalBlocker blocker(m_box);
    const QString texto = m_box->currentText();
    while (m_box->count() > 12)
        m_box->removeItem(12);
    m_box->insertSeparator(12);
    for (const TamanhoProprio& t : std::as_const(m_proprios))
        m_box->addItem(t.nome);
    m_box->addItem(NovoTamanho);
    // Every entry in sight when the list drops down, one's own included.
    m_box->setMaxVisibleItems(std::max(12, m_box->count()));
    m_box->setCurrentIndex(-1);
    m_box->setEditText(texto);
}

const TamanhoProprio* LayoutChooser::proprioPorNome(const QString& nome) const {
    for (const TamanhoProprio& t : m_proprios)
        if (t.nome == nome)
            return &t;
    return nullptr;
}

void LayoutChooser::cboTam_Click() {
    const QString texto = m_box->currentText();
    if (texto == NovoTamanho) {
        m_box->setEditText(chosenName());
        abreNovoTamanho();
        return;
    }
    escolhe(texto);
}

// A name of the table's, or one of the user's own; anything else changes nothing.
bool LayoutChooser::escolhe(const QString& texto) {
    std::optional<double> aspect;
    if (const Tamanho* tamanho = tamanhoPorNome(texto)) {
        m_document.chooseLayout(*tamanho);
        if (tamanho->codigo != PreviaSemForma)
            aspect = double(tamanho->Largura) / tamanho->Altura;
    } else if (const TamanhoProprio* proprio = proprioPorNome(texto)) {
        m_document.chooseOwnLayout(*proprio);
        aspect = proprio->larguraMm / proprio->alturaMm;
    } else {
        return false;
    }
    {
        const QSignalBlocker blocker(m_box);
        const int item = m_box->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive);
        m_box->setCurrentIndex(item);
        m_box->setEditText(texto);
    }
    m_platform.setPreference(TamanhoKey, texto);
    emit chosen(aspect);
    return true;
}

// Enter in the layout box takes what was typed as a choice, as a click on
// that name in the list would, and prints nothing: the user sees the new
// sheet first. A text that names no layout gives way to the chosen name.
void LayoutChooser::showChosen() {
    const QString name = chosenName();
    {
        const QSignalBlocker blocker(m_box);
        m_box->setCurrentIndex(
            m_document.idDocument()
                ? -1
                : m_box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_box->setEditText(name);
        m_box->lineEdit()->setCursorPosition(
            0); // an ID document's sheet: its number of photos first
    }
    if (m_document.ownLayout())
        emit chosen(m_document.tileAspect());
    else if (m_document.tipo() != PreviaSemForma)
        emit chosen(m_document.tileAspect());
    else
        emit chosen(std::nullopt);
}

void LayoutChooser::cboTam_Enter() {
    if (!escolhe(m_box->currentText()))
        m_box->setEditText(chosenName());
}

void LayoutChooser::abreNovoTamanho() {
    if (m_novoTamanho) {
        m_novoTamanho->raise();
        return;
    }
    auto* dialog = new OwnLayoutDialog(m_proprios, m_printers.geometry(), m_dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &OwnLayoutDialog::save, this, [this, dialog](const TamanhoProprio& t) {
        novoTamanho_Save(t);
        dialog->close();
    });
    connect(dialog, &OwnLayoutDialog::remove, this, [this, dialog](const QString& nome) {
        novoTamanho_Remove(nome);
        dialog->close();
    });
    m_novoTamanho = dialog;
    dialog->open();
}

// A layout saved is chosen at once, so that the sheet shows it.
void LayoutChooser::novoTamanho_Save(const TamanhoProprio& tamanho) {
    guardaTamanho(m_platform, tamanho);
    carregaTamanhos();
    escolhe(tamanho.nome);
}

void LayoutChooser::novoTamanho_Remove(const QString& nome) {
    apagaTamanho(m_platform, nome);
    const bool chosen =
        m_document.ownLayout() && !m_document.idDocument() && m_document.ownLayout()->nome == nome;
    carregaTamanhos();
    if (chosen) // the layout printed until then is gone: back to "3x3"
        escolhe(QStringLiteral("3x3"));
}

} // namespace quillon
