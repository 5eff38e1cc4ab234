// SPDX-License-Identifier: GPL-3.0-or-later
// The real window on the real platform: printing through the print button
// into the private CUPS server of the test script, and starting up where no
// spooler answers at all.
#include "fixtures.h"
#include "mainwindow.h"
#include "qtplatform.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace quillon;
using namespace quillon::test;

class TestWindowPrinting : public QObject {
    Q_OBJECT
    bool noSpooler() const { return qEnvironmentVariableIsSet("QUILLON_EXPECT_NO_SPOOLER"); }

private slots:
    void printButtonPrints() {
        if (noSpooler())
            QSKIP("this run has no spooler");
        const QString out = qEnvironmentVariable("QUILLON_CUPS_OUT") + "/quillon-b.pdf";
        QFile::remove(out);
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("foto com acento \u00e7.jpg"));
        QVERIFY(quadrants().save(picture));

        QtPlatform platform;
        MainWindow w(platform);
        w.show();
        w.findChild<QComboBox*>("cboEscolhe")->lineEdit()->setText(QStringLiteral("quillon-b"));
        QCOMPARE(platform.currentPrinterName(), QStringLiteral("quillon-b"));
        w.openFile(picture);
        auto* cboTam = w.findChild<QComboBox*>("cboTam");
        cboTam->setCurrentIndex(cboTam->findText(QStringLiteral("Cart\u00e3o")));
        emit cboTam->activated(cboTam->currentIndex());
        w.findChild<QLineEdit*>("txtCopias")->setText(QStringLiteral("2"));
        QTest::mouseClick(w.findChild<QPushButton*>("cmdPrint"), Qt::LeftButton);
        QVERIFY(!w.findChild<QMessageBox*>());

        QDeadlineTimer deadline(60000);
        QString pending = QStringLiteral("?");
        while (!pending.trimmed().isEmpty() && !deadline.hasExpired()) {
            QThread::msleep(100);
            run(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &pending);
        }
        QString info;
        run(QStringLiteral("pdfinfo"), {out}, &info);
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))),
                 qPrintable(info));
        // Cartão's first tile: x 650..5753, y 587..2855 twips from the
        // printable area (36, 72 pixels at 144 dpi); mirrored.
        const QImage page = rasterise(out, 144);
        QVERIFY(near(page.pixelColor(36 + 100, 72 + 80), TopRight, 12));
        QVERIFY(near(page.pixelColor(36 + 560, 72 + 80), TopLeft, 12));
        QVERIFY(near(page.pixelColor(36 + 100, 72 + 270), BottomRight, 12));
    }

    // A spooler that cannot be reached is said to be so, at start-up and at
    // printing; it is not taken for a machine without printers.
    void startsWithoutASpooler() {
        if (!noSpooler())
            QSKIP("run with QUILLON_EXPECT_NO_SPOOLER and CUPS_SERVER pointing nowhere");
        QtPlatform platform;
        MainWindow w(platform);
        w.show();
        auto* box = w.findChild<QMessageBox*>();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Erro 482: Erro de impressora"));
        QVERIFY2(box->informativeText().contains(QStringLiteral("não responde")),
                 qPrintable(box->informativeText()));
        box->close();
        QTRY_VERIFY(!w.findChild<QMessageBox*>());
        QCOMPARE(w.findChild<QComboBox*>("cboEscolhe")->count(), 0);

        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("q.png"));
        QVERIFY(quadrants().save(picture));
        w.openFile(picture);
        QTest::mouseClick(w.findChild<QPushButton*>("cmdPrint"), Qt::LeftButton);
        box = w.findChild<QMessageBox*>();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Erro 482: Erro de impressora"));
        QVERIFY2(box->informativeText().contains(QStringLiteral("não responde")),
                 qPrintable(box->informativeText()));
    }
};

QTEST_MAIN(TestWindowPrinting)
#include "tst_windowprinting.moc"
