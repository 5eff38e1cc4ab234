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
const QString NewLayoutEntry = QStringLiteral("Novo tamanho...");
// The layout chosen last, for the next run.
const QString LayoutKey = QStringLiteral("tamanho");

// The one layout whose preview keeps the shape it had: "3x4.7".
constexpr std::uint8_t ShapelessLayoutCode = 3;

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
    loadOwnLayouts();
    const QString last = m_platform.preference(LayoutKey, QString()).toString();
    if (!last.isEmpty() && last != NewLayoutEntry)
        choose(last);
}

// The user's own layouts follow the twelve, after a line, and then the
// entry that makes a new one.
void LayoutChooser::loadOwnLayouts() {
    m_ignored.clear();
    m_ownLayouts = savedLayouts(m_platform, &m_ignored);
    const QSignalBlocker blocker(m_box);
    const QString text = m_box->currentText();
    while (m_box->count() > 12)
        m_box->removeItem(12);
    m_box->insertSeparator(12);
    for (const OwnLayout& t : std::as_const(m_ownLayouts))
        m_box->addItem(t.name);
    m_box->addItem(NewLayoutEntry);
    // Every entry in sight when the list drops down, one's own included.
    m_box->setMaxVisibleItems(std::max(12, m_box->count()));
    m_box->setCurrentIndex(-1);
    m_box->setEditText(text);
}

const OwnLayout* LayoutChooser::ownLayoutByName(const QString& name) const {
    for (const OwnLayout& t : m_ownLayouts)
        if (t.name == name)
            return &t;
    return nullptr;
}

void LayoutChooser::cboTam_Click() {
    const QString text = m_box->currentText();
    if (text == NewLayoutEntry) {
        m_box->setEditText(chosenName());
        openNewLayout();
        return;
    }
    choose(text);
}

// A name of the table's, or one of the user's own; anything else changes nothing.
bool LayoutChooser::choose(const QString& text) {
    std::optional<double> aspect;
    if (const Tamanho* layout = layoutByName(text)) {
        m_document.chooseLayout(*layout);
        if (layout->code != ShapelessLayoutCode)
            aspect = double(layout->Largura) / layout->Altura;
    } else if (const OwnLayout* ownLayout = ownLayoutByName(text)) {
        m_document.chooseOwnLayout(*ownLayout);
        aspect = ownLayout->widthMm / ownLayout->heightMm;
    } else {
        return false;
    }
    {
        const QSignalBlocker blocker(m_box);
        const int item = m_box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        m_box->setCurrentIndex(item);
        m_box->setEditText(text);
    }
    m_platform.setPreference(LayoutKey, text);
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
    else if (m_document.tipo() != ShapelessLayoutCode)
        emit chosen(m_document.tileAspect());
    else
        emit chosen(std::nullopt);
}

void LayoutChooser::cboTam_Enter() {
    if (!choose(m_box->currentText()))
        m_box->setEditText(chosenName());
}

void LayoutChooser::openNewLayout() {
    if (m_newLayout) {
        m_newLayout->raise();
        return;
    }
    auto* dialog = new OwnLayoutDialog(m_ownLayouts, m_printers.geometry(), m_dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &OwnLayoutDialog::save, this, [this, dialog](const OwnLayout& t) {
        newLayout_Save(t);
        dialog->close();
    });
    connect(dialog, &OwnLayoutDialog::remove, this, [this, dialog](const QString& name) {
        newLayout_Remove(name);
        dialog->close();
    });
    m_newLayout = dialog;
    dialog->open();
}

// A layout saved is chosen at once, so that the sheet shows it.
void LayoutChooser::newLayout_Save(const OwnLayout& layout) {
    saveLayout(m_platform, layout);
    loadOwnLayouts();
    choose(layout.name);
}

void LayoutChooser::newLayout_Remove(const QString& name) {
    deleteLayout(m_platform, name);
    const bool chosen =
        m_document.ownLayout() && !m_document.idDocument() && m_document.ownLayout()->name == name;
    loadOwnLayouts();
    if (chosen) // the layout printed until then is gone: back to "3x3"
        choose(QStringLiteral("3x3"));
}

} // namespace quillon
