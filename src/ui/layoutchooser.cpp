// SPDX-License-Identifier: GPL-3.0-or-later
#include "layoutchooser.h"

#include "currentsheet.h"
#include "layouts.h"
#include "ownlayoutdialog.h"
#include "platform.h"
#include "printjob.h"

#include <QComboBox>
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

LayoutChooser::LayoutChooser(Platform& platform, CurrentSheet& sheet, QComboBox* box,
                             QWidget* dialogParent)
    : QObject(box), m_platform(platform), m_sheet(sheet), m_box(box),
      m_dialogParent(dialogParent) {}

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
        m_box->setEditText(m_sheet.chosen() ? m_sheet.nome() : QString());
        abreNovoTamanho();
        return;
    }
    escolhe(texto);
}

// A name of the table's, or one of the user's own; anything else changes nothing.
bool LayoutChooser::escolhe(const QString& texto) {
    std::optional<double> aspect;
    if (const Tamanho* tamanho = tamanhoPorNome(texto)) {
        m_sheet.choose(*tamanho);
        if (tamanho->codigo != PreviaSemForma)
            aspect = double(tamanho->Largura) / tamanho->Altura;
    } else if (const TamanhoProprio* proprio = proprioPorNome(texto)) {
        m_sheet.chooseOwn(*proprio);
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
void LayoutChooser::chooseFromFile(const QString& nome,
                                   const std::optional<TamanhoProprio>& proprio) {
    if (!proprio) {
        escolhe(nome);
        return;
    }
    m_sheet.chooseOwn(*proprio);
    {
        const QSignalBlocker blocker(m_box);
        m_box->setCurrentIndex(
            m_box->findText(proprio->nome, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_box->setEditText(proprio->nome);
    }
    emit chosen(proprio->larguraMm / proprio->alturaMm);
}

void LayoutChooser::cboTam_Enter() {
    if (!escolhe(m_box->currentText()))
        m_box->setEditText(m_sheet.chosen() ? m_sheet.nome() : QString());
}

void LayoutChooser::abreNovoTamanho() {
    if (m_novoTamanho) {
        m_novoTamanho->raise();
        return;
    }
    auto* dialog = new OwnLayoutDialog(m_proprios, m_sheet.geometry(), m_dialogParent);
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
    const bool chosen = m_sheet.proprio() && m_sheet.proprio()->nome == nome;
    carregaTamanhos();
    if (chosen) // the layout printed until then is gone: back to "3x3"
        escolhe(QStringLiteral("3x3"));
}

} // namespace quillon
