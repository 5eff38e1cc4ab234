// SPDX-License-Identifier: GPL-3.0-or-later
// "Calibrar impressora" at a large application font (28 pixels, as a user
// with poor sight sets it): every wrapped label shown whole, the
// instructions from the start and an error when it appears.
#include "calibrationdialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quillon;

namespace {

// Each visible word-wrapped label is as tall as its text at its width, and
// inside the dialog.
void checkLabelsWhole(QDialog& dialog) {
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->wordWrap() || !label->isVisible() || label->text().isEmpty())
            continue;
        const int needed = label->heightForWidth(label->width());
        const QString what = QStringLiteral("%1: %2 of %3 pixels shown, %4 wide")
                                 .arg(label->objectName())
                                 .arg(label->height())
                                 .arg(needed)
                                 .arg(label->width());
        QVERIFY2(label->height() >= needed, qPrintable(what));
        const QRect inDialog(label->mapTo(&dialog, QPoint(0, 0)), label->size());
        QVERIFY2(dialog.rect().contains(inDialog), qPrintable(what));
    }
}

// How many lines `label` takes at its width.
int lines(const QLabel* label) {
    return label->heightForWidth(label->width()) / label->fontMetrics().lineSpacing();
}

} // namespace

class TestCalibrationDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QFont font = QApplication::font();
        font.setPixelSize(28);
        QApplication::setFont(font);
    }

    void instructionsWhole_data() {
        QTest::addColumn<QString>("printer");
        QTest::newRow("short name") << "PDF";
        QTest::newRow("long name") << "Epson_L805_Series_Sala_de_Fotografia_Segundo_Andar";
    }
    void instructionsWhole() {
        QFETCH(QString, printer);
        CalibrationDialog dialog(printer, QPointF(1.5, -0.5));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(lines(dialog.findChild<QLabel*>("lblInstrucoes")) > 1);
        checkLabelsWhole(dialog);
    }

    // A number refused: the dialog stays, taller by the error's lines. At
    // this font the range error takes two lines, the other one.
    void errorWhole() {
        CalibrationDialog dialog(QStringLiteral("PDF"), QPointF());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const int before = dialog.height();
        auto* x = dialog.findChild<QLineEdit*>("txtAjusteX");
        auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        const QLabel* error = dialog.findChild<QLabel*>("lblErro");
        x->setText(QStringLiteral("25"));
        ok->click();
        QCoreApplication::processEvents(); // as the user sees it, once the click is handled
        QVERIFY(dialog.isVisible());
        QVERIFY2(lines(error) > 1, qPrintable(error->text()));
        QVERIFY(dialog.height() > before);
        checkLabelsWhole(dialog);
        x->setText(QStringLiteral("um e meio"));
        ok->click();
        QCoreApplication::processEvents();
        QVERIFY(dialog.isVisible());
        QVERIFY(error->text().startsWith(QStringLiteral("Digite números")));
        checkLabelsWhole(dialog);
    }
};

QTEST_MAIN(TestCalibrationDialog)
#include "tst_calibrationdialog.moc"
