// SPDX-License-Identifier: GPL-3.0-or-later
#include "ownlayoutdialog.h"

#include "layouts.h"
#include "sheet.h"
#include "sheettext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace quillon {

namespace {

// A common tile size offered under "Tamanhos comuns...": the label is what the list shows, and the
// tile is the text put into the tile box as width x height in millimetres.
struct Preset {
    const char* label;
    const char* tile;
};
// clang-format off
constexpr Preset presets[] = {
    {"3 x 4 cm (documentos)",           "30x40"},
    {"35 x 45 mm (passaporte, vistos)", "35x45"},
    {"51 x 51 mm (2 x 2 pol, EUA)",     "51x51"},
    {"5 x 7 cm",                        "50x70"},
};
// clang-format on

QString number(double mm) {
    // Uses Brazilian Portuguese with four significant digits, so 35.5 becomes "35,5" and 2 becomes
    // "2"; typed() reads that decimal comma back, so a loaded layout reads as it was saved.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(mm, 'g', 4);
}

} // namespace

// The saved list starts with the "(um tamanho novo)" entry, so the saved layout at position i sits
// at index i + 1; load() and the delete button rely on that offset.
OwnLayoutDialog::OwnLayoutDialog(const QVector<OwnLayout>& saved, const PrinterGeometry& printer,
                                 QWidget* parent)
    : QDialog(parent), m_saved(saved), m_printer(printer) {
    setWindowTitle(QStringLiteral("Novo tamanho"));
    setObjectName(QStringLiteral("novoTamanho"));
    m_list = new QComboBox;
    m_list->setObjectName(QStringLiteral("cboGuardados"));
    m_list->addItem(QStringLiteral("(um tamanho novo)"));
    for (const OwnLayout& t : m_saved)
        m_list->addItem(t.name);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("txtNome"));
    m_paper = new QComboBox;
    m_paper->setObjectName(QStringLiteral("cboPapel"));
    // Editable so that any paper can be typed; typed() accepts or refuses it through readPaper.
    m_paper->setEditable(true);
    // Each paper by its usual name, kept by the name the settings know it by.
    for (const auto& p : namedPapers)
        m_paper->addItem(QString::fromUtf8(p.usual), QString::fromLatin1(p.name));
    // Then the chosen printer's other papers, by their sizes.
    for (const PaperGeometry& paper : m_printer.papers) {
        // Sizes come in points and are shown in millimetres; the item data is rounded to 0.1 mm,
        // so a width of 101.63 mm is kept as 101.6. Borderless papers are skipped, and so is any
        // paper whose usual name is already listed.
        const QSizeF mm = paper.size / PointsPerMm;
        const QString usual = usualName(mm);
        if (!paper.borderless && m_paper->findText(usual) < 0)
            m_paper->addItem(usual, QStringLiteral("%1x%2")
                                        .arg(std::round(mm.width() * 10) / 10)
                                        .arg(std::round(mm.height() * 10) / 10));
    }
    m_borderless = new QCheckBox(QStringLiteral("Sem bordas"));
    m_borderless->setObjectName(QStringLiteral("chkSemBordas"));
    m_presets = new QComboBox;
    m_presets->setObjectName(QStringLiteral("cboComuns"));
    m_presets->addItem(QStringLiteral("Tamanhos comuns..."));
    for (const auto& p : presets)
        m_presets->addItem(QString::fromUtf8(p.label));
    m_tile = new QLineEdit;
    m_tile->setObjectName(QStringLiteral("txtQuadro"));
    m_tile->setPlaceholderText(QStringLiteral("35x45"));
    m_upright = new QCheckBox(QStringLiteral("Quadros sempre em pé (sem girar)"));
    m_upright->setObjectName(QStringLiteral("chkEmPe"));
    m_upright->setToolTip(QStringLiteral("Sem marcar, os quadros são girados quando assim cabem "
                                         "mais no papel; cada foto recortada sai igual."));
    // Starts at 2 mm between tiles.
    m_gap = new QLineEdit(QStringLiteral("2"));
    m_gap->setObjectName(QStringLiteral("txtEspaco"));
    m_result = new QLabel;
    m_result->setObjectName(QStringLiteral("lblResultado"));
    m_result->setWordWrap(true);
    m_result->setMinimumWidth(320);
    auto* buttons = new QDialogButtonBox;
    // The box's accepted signal is left unconnected, so Guardar only emits save through
    // saveClicked and the dialog stays open; only Close, through rejected, closes it.
    auto* saveButton = buttons->addButton(QStringLiteral("Guardar"), QDialogButtonBox::AcceptRole);
    saveButton->setObjectName(QStringLiteral("cmdGuardar"));
    auto* deleteButton =
        buttons->addButton(QStringLiteral("Apagar"), QDialogButtonBox::DestructiveRole);
    deleteButton->setObjectName(QStringLiteral("cmdApagar"));
    buttons->addButton(QDialogButtonBox::Close);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Tamanhos guardados:"), m_list);
    form->addRow(QStringLiteral("Nome:"), m_name);
    form->addRow(QStringLiteral("Papel:"), m_paper);
    form->addRow(QString(), m_borderless);
    form->addRow(QStringLiteral("Quadro (L x A mm):"), m_tile);
    form->addRow(QString(), m_presets);
    form->addRow(QStringLiteral("Espaço entre os quadros (mm):"), m_gap);
    form->addRow(QString(), m_upright);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_result);
    layout->addWidget(buttons);
    // Lets the dialog grow when the result label's text gets longer.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    // activated fires only on the user's picks, so the setCurrentIndex calls in load() and
    // preset() do not re-enter them.
    connect(m_list, &QComboBox::activated, this, &OwnLayoutDialog::load);
    connect(m_presets, &QComboBox::activated, this, &OwnLayoutDialog::preset);
    // Every edit runs typed() again, so the result line always matches what is typed, including
    // the reason for refusing it.
    for (QLineEdit* e : {m_name, m_tile, m_gap})
        connect(e, &QLineEdit::textChanged, this, &OwnLayoutDialog::showResult);
    connect(m_paper, &QComboBox::currentTextChanged, this, &OwnLayoutDialog::showResult);
    for (QCheckBox* c : {m_borderless, m_upright})
        connect(c, &QCheckBox::toggled, this, &OwnLayoutDialog::showResult);
    connect(saveButton, &QPushButton::clicked, this, &OwnLayoutDialog::saveClicked);
    // A layout deleted is gone for good: asked first, "Cancelar" the default.
    connect(deleteButton, &QPushButton::clicked, this, [this] {
        // Index 0 is the new-layout entry, so there is nothing to delete.
        if (m_list->currentIndex() <= 0)
            return;
        const QString name = m_list->currentText();
        // The box is window-modal through open() and deletes itself on close. Only the name is
        // emitted; removing the layout is left to whoever handles remove, and m_saved and the list
        // here stay as they were.
        auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Quillon"),
                                    QStringLiteral("Apagar o tamanho \u201c%1\u201d?").arg(name),
                                    QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("confirmaApagar"));
        box->setInformativeText(QStringLiteral("Ele sai da lista de tamanhos."));
        box->addButton(QStringLiteral("Apagar"), QMessageBox::DestructiveRole);
        box->setDefaultButton(box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole));
        box->setAttribute(Qt::WA_DeleteOnClose);
        connect(box, &QMessageBox::buttonClicked, this, [this, box, name](QAbstractButton* b) {
            if (box->buttonRole(b) == QMessageBox::DestructiveRole)
                emit remove(name);
        });
        box->open();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showResult();
}

// Ignores the placeholder and any index past the saved layouts. Each setText or setChecked below
// triggers showResult through the connections made in the constructor.
void OwnLayoutDialog::load(int index) {
    if (index <= 0 || index > m_saved.size())
        return;
    const OwnLayout& t = m_saved.at(index - 1);
    m_name->setText(t.name);
    // A paper is first looked up by its data (the settings name or the "WxH" size); if no item has
    // that data, it is shown as plain text.
    const int paper = m_paper->findData(t.paper);
    if (paper >= 0)
        m_paper->setCurrentIndex(paper);
    else
        m_paper->setCurrentText(t.paper);
    m_borderless->setChecked(t.borderless);
    m_tile->setText(QStringLiteral("%1x%2").arg(number(t.widthMm), number(t.heightMm)));
    m_gap->setText(number(t.gapMm));
    m_upright->setChecked(t.upright);
}

// Copies the tile text and fills the name only when it is empty, using the label's first three
// space-separated words, so "35 x 45 mm (passaporte, vistos)" gives "35 x 45".
void OwnLayoutDialog::preset(int index) {
    if (index <= 0)
        return;
    const Preset& p = presets[index - 1];
    m_tile->setText(QString::fromLatin1(p.tile));
    if (m_name->text().isEmpty())
        m_name->setText(QString::fromUtf8(p.label).section(QLatin1Char(' '), 0, 2));
    // Goes back to the "Tamanhos comuns..." heading, so the list always reads as a menu.
    m_presets->setCurrentIndex(0);
}

// Checks are made in order: name, clash with a built-in layout, paper, tile, gap, then bounds. The
// first one that fails writes its text into why, when why is given, and returns nothing.
std::optional<OwnLayout> OwnLayoutDialog::typed(QString* why) const {
    auto refuse = [&](const QString& text) {
        if (why)
            *why = text;
        return std::nullopt;
    };
    OwnLayout t;
    t.name = m_name->text().trimmed();
    if (t.name.isEmpty())
        return refuse(QStringLiteral("Dê um nome ao tamanho."));
    // The built-in layouts' names and the "Novo tamanho..." entry are reserved.
    if (layoutByName(t.name) || t.name == QLatin1String("Novo tamanho..."))
        return refuse(QStringLiteral("\u201c%1\u201d já é um dos tamanhos de sempre.").arg(t.name));
    t.paper = m_paper->currentText().trimmed();
    // A paper of the printer's list is kept by its size, which any printer can match.
    if (const int i = m_paper->findText(t.paper); i >= 0 && m_paper->itemData(i).isValid())
        t.paper = m_paper->itemData(i).toString();
    if (!readPaper(t.paper))
        return refuse(QStringLiteral("Papel: A4, A5, A6, Carta, 10x15, 13x18, Postal ou L x A em mm."));
    const auto tile = readTileSize(m_tile->text());
    if (!tile)
        return refuse(QStringLiteral("Quadro: largura x altura em milímetros, como 35x45 ou "
                                     "35,5x45,5."));
    t.widthMm = tile->width();
    t.heightMm = tile->height();
    bool ok = false;
    QString gap = m_gap->text().trimmed();
    // A decimal comma is accepted, so "2,5" gives 2.5; the !(t.gapMm >= 0) form also refuses NaN.
    t.gapMm = gap.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !(t.gapMm >= 0) || t.gapMm > 100)
        return refuse(QStringLiteral("Espaço: milímetros, de 0 a 100."));
    t.borderless = m_borderless->isChecked();
    t.upright = m_upright->isChecked();
    // The bounds text is joined to the refusal with a capital first letter and a full stop added.
    if (QString limits = outOfBounds(t); !limits.isEmpty()) {
        limits[0] = limits.at(0).toUpper();
        return refuse(limits + QLatin1Char('.'));
    }
    return t;
}

// What the layout gives on the chosen printer, as it is typed:
// "8 quadros de 3,5 x 4,5 cm em 10 x 15 cm, girados; em pé, 6"; the other
// way's count is said whenever turning changes it, for the user to choose.
void OwnLayoutDialog::showResult() {
    QString why;
    const auto t = typed(&why);
    if (!t) {
        m_result->setText(why);
        return;
    }
    // When there is no paper, that message is shown instead of the no-fit one. In both cases no
    // count line is made.
    const Sheet sheet = laySheet(*t, m_printer);
    QStringList lines;
    if (!sheet.noPaper.isEmpty())
        lines << sheet.noPaper;
    else if (!sheet.noFit.isEmpty())
        lines << sheet.noFit;
    else {
        // The other orientation is laid only to quote its count. When the sheet is turned, the
        // upright count is always given; when it is upright, the turned count is given only if
        // more tiles fit that way.
        OwnLayout other = *t;
        other.upright = !t->upright;
        const qsizetype otherCount = laySheet(other, m_printer).tiles.size();
        QString line = QStringLiteral("%1 de %2 em %3%4")
                           .arg(tilesText(sheet.tiles.size()), sizeInCm(t->tileMm()),
                                sheet.paperName, turnedSuffix(sheet));
        if (sheet.turned)
            line += QStringLiteral("; em pé, %1").arg(otherCount);
        else if (otherCount > sheet.tiles.size())
            line += QStringLiteral("; girados, %1").arg(otherCount);
        lines << line;
    }
    // The borderless warning is added even below a no-paper or no-fit line.
    if (const QString warning = borderlessWarning(sheet); !warning.isEmpty())
        lines << QStringLiteral("Aviso: ") + warning;
    m_result->setText(lines.join(QLatin1Char('\n')));
}

// A valid layout is emitted and the dialog stays open; otherwise the reason replaces the result
// line until the next edit.
void OwnLayoutDialog::saveClicked() {
    QString why;
    if (const auto t = typed(&why))
        emit save(*t);
    else
        m_result->setText(why);
}

} // namespace quillon
