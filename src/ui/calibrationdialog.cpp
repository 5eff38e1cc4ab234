// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibrationdialog.h"

#include "printjob.h"
#include "sheettext.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace quillon {

namespace {

QString number(double mm) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(mm, 'f', 1);
}

} // namespace

CalibrationDialog::CalibrationDialog(const QString& printer, QPointF current, QWidget* parent)
    : QDialog(parent), m_offset(current) {
    setWindowTitle(QStringLiteral("Calibrar impressora"));
    setObjectName(QStringLiteral("calibracao"));
    auto* intro = new QLabel(
        QStringLiteral("Imprima a folha de calibração em %1, meça-a com uma régua como ela "
                       "explica e digite os dois números (em milímetros, de -20 a 20).")
            .arg(printer));
    intro->setWordWrap(true);
    intro->setObjectName(QStringLiteral("lblInstrucoes"));
    // Wide enough to read in a few lines; the dialog grows with its words.
    intro->setMinimumWidth(380);
    auto* print = new QPushButton(QStringLiteral("Imprimir folha de calibração"));
    print->setObjectName(QStringLiteral("cmdImprimirCalibracao"));
    print->setAutoDefault(false);
    m_x = new QLineEdit(number(current.x()));
    m_x->setObjectName(QStringLiteral("txtAjusteX"));
    m_y = new QLineEdit(number(current.y()));
    m_y->setObjectName(QStringLiteral("txtAjusteY"));
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("lblErro"));
    m_error->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_error->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("X (para a direita):"), m_x);
    form->addRow(QStringLiteral("Y (para baixo):"), m_y);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(print);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
    // A layout that fits its contents: wrapped words are never cut off.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    connect(print, &QPushButton::clicked, this, &CalibrationDialog::printSheet);
    connect(buttons, &QDialogButtonBox::accepted, this, &CalibrationDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CalibrationDialog::reject);
}

void CalibrationDialog::showError(const QString& text) {
    m_error->setText(text);
    // A taller dialog for the wrapped words, now rather than at the next resize.
    layout()->activate();
    fitHeight();
}

// The layout's minimum size is that of its narrowest width, and Qt sizes a
// new window from its preferred width, then narrows it to the screen
// without asking the wrapped words again: at a large font the instructions
// lost a line. Whatever the width, the height is what the words need there.
void CalibrationDialog::fitHeight() {
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}

void CalibrationDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitHeight();
}

void CalibrationDialog::accept() {
    const auto x = readMillimetres(m_x->text());
    const auto y = readMillimetres(m_y->text());
    if (!x || !y) {
        showError(QStringLiteral("Digite números, como 1,5 ou -0,5."));
        return;
    }
    if (std::abs(*x) > MaxOffsetMm || std::abs(*y) > MaxOffsetMm) {
        showError(QStringLiteral("Cada número deve ficar entre -20 e 20 mm."));
        return;
    }
    m_offset = QPointF(*x, *y);
    QDialog::accept();
}

} // namespace quillon
