// SPDX-License-Identifier: GPL-3.0-or-later
// The real window on the real platform: printing through the print button
// into the private CUPS server of the test script, and starting up where no
// spooler answers at all.
#include "fixtures.h"
#include "mainwindow.h"
#include "qtplatform.h"
#include "sheetfile.h"
#include "sheetview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QThread>

using namespace quillon;
using namespace quillon::test;

namespace {
// Chooses the private server's queue in the printer box, as the user types
// it, once the spooler's thread has brought the printers and their papers.
void chooseQueue(MainWindow& w, const QString& queue) {
    auto* cboEscolhe = w.findChild<QComboBox*>("cboEscolhe");
    QTRY_VERIFY(cboEscolhe->findText(queue) >= 0);
    cboEscolhe->lineEdit()->setText(queue);
    QTRY_VERIFY(w.spoolerIdle() && w.printers().ready());
    QCOMPARE(w.printers().printer(), queue);
}
} // namespace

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
        // The printers come from the spooler's thread.
        chooseQueue(w, QStringLiteral("quillon-b"));
        w.openFile(picture);
        auto* cboTam = w.findChild<QComboBox*>("cboTam");
        cboTam->setCurrentIndex(cboTam->findText(QStringLiteral("Cart\u00e3o")));
        emit cboTam->activated(cboTam->currentIndex());
        w.findChild<QLineEdit*>("txtCopias")->setText(QStringLiteral("2"));
        QTest::mouseClick(w.findChild<QPushButton*>("cmdPrint"), Qt::LeftButton);
        // Followed to the paper: the line says when the spooler has printed it.
        auto* lines = w.findChild<QTextBrowser*>("txtLinhas");
        QTRY_VERIFY_WITH_TIMEOUT(lines->toPlainText().contains(QRegularExpression(
                                     QStringLiteral("Trabalho quillon-b-\\d+ impresso: 2 cópias"))),
                                 60000);
        QVERIFY(!w.findChild<QMessageBox*>());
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

    // The sheet the window prints and the same sheet saved and printed by
    // the command line are one document: the two jobs the queue received
    // are the same page, pixel for pixel. Two pictures share the tiles, one
    // filled into them, one given a tile by hand; a tile is switched off,
    // the mirror is off and cut marks are on.
    void windowAndSavedSheetPrintTheSame() {
        if (noSpooler())
            QSKIP("this run has no spooler");
        const QString out = qEnvironmentVariable("QUILLON_CUPS_OUT") + "/quillon-b.pdf";
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("a.png"));
        QVERIFY(quadrants().save(first));
        const QString second = dir.filePath(QStringLiteral("b.png"));
        QVERIFY(quadrants(QSize(90, 160)).mirrored(true, true).save(second));

        QtPlatform platform;
        MainWindow w(platform);
        w.show();
        chooseQueue(w, QStringLiteral("quillon-b"));
        auto* cboTam = w.findChild<QComboBox*>("cboTam");
        cboTam->setCurrentIndex(cboTam->findText(QStringLiteral("3x4")));
        emit cboTam->activated(cboTam->currentIndex());
        w.openFile(first);
        auto* frameBox = w.findChild<QComboBox*>("cboEnquadrar");
        frameBox->setCurrentIndex(1); // Preencher
        emit frameBox->activated(1);
        w.addFiles({second});
        frameBox->setCurrentIndex(0); // the second stretched whole
        emit frameBox->activated(0);
        auto* mirrorBox = w.findChild<QCheckBox*>("chkEspelhar");
        if (mirrorBox->isChecked())
            mirrorBox->click();
        QTest::mouseClick(w.findChild<SheetView*>("sheetView"), Qt::LeftButton);
        SheetView* big = w.sheetWindow()->view();
        QTRY_VERIFY(big->width() > 300);
        auto clickNumber = [&](int n, Qt::KeyboardModifiers keys) {
            const QRectF paper = big->paperRect();
            const double k = paper.width() / a4Paper().width();
            const int i = int(big->sheet().numbers.indexOf(n));
            QTest::mouseClick(
                big, Qt::LeftButton, keys,
                (big->sheet().tileOnPage(i).center() * k + paper.topLeft()).toPoint());
        };
        clickNumber(2, Qt::ControlModifier); // off
        clickNumber(5, {});                  // to the second picture
        w.sheetWindow()->findChild<QCheckBox*>("chkMarcas")->click();
        QCOMPARE(w.document().tilesOff(), QVector<int>{2});
        QCOMPARE(w.document().tilesByHand(), (QMap<int, int>{{5, 1}}));

        const QString sheet = dir.filePath(QStringLiteral("folha.json"));
        writeSheetFile(w.document(), w.pictures(), sheet);
        QFile::remove(out);
        QTest::mouseClick(w.findChild<QPushButton*>("cmdPrint"), Qt::LeftButton);
        auto* lines = w.findChild<QTextBrowser*>("txtLinhas");
        QTRY_VERIFY_WITH_TIMEOUT(lines->toPlainText().contains(QStringLiteral("impresso")), 60000);
        const QImage fromWindow = rasterise(out, 100);
        QVERIFY(!fromWindow.isNull());

        QFile::remove(out);
        QString said;
        QCOMPARE(run(quillonExe(),
                     {"--print", "--sheet", sheet, "--printer", "quillon-b", "--wait"}, &said),
                 0);
        const QImage fromFile = rasterise(out, 100);
        QCOMPARE(fromFile.size(), fromWindow.size());
        QCOMPARE(fromFile, fromWindow);
    }

    // A spooler that cannot be reached is said to be so, at start-up and at
    // printing; it is not taken for a machine without printers.
    void startsWithoutASpooler() {
        if (!noSpooler())
            QSKIP("run with QUILLON_EXPECT_NO_SPOOLER and CUPS_SERVER pointing nowhere");
        QtPlatform platform;
        MainWindow w(platform);
        w.show();
        QTRY_VERIFY(w.findChild<QMessageBox*>());
        auto* box = w.findChild<QMessageBox*>();
        QCOMPARE(box->text(), QStringLiteral("Erro 482: Erro de impressora"));
        QVERIFY2(box->informativeText().contains(QStringLiteral("não responde")),
                 qPrintable(box->informativeText()));
        // The system's reason in words (no socket at the server's address: "Host is down").
        QVERIFY2(box->informativeText().contains(
                     QStringLiteral("(o servidor está fora do ar)")),
                 qPrintable(box->informativeText()));
        box->close();
        QTRY_VERIFY(!w.findChild<QMessageBox*>());
        QCOMPARE(w.findChild<QComboBox*>("cboEscolhe")->count(), 0);

        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("q.png"));
        QVERIFY(quadrants().save(picture));
        w.openFile(picture);
        QTest::mouseClick(w.findChild<QPushButton*>("cmdPrint"), Qt::LeftButton);
        QTRY_VERIFY(w.findChild<QMessageBox*>());
        box = w.findChild<QMessageBox*>();
        QCOMPARE(box->text(), QStringLiteral("Erro 482: Erro de impressora"));
        QVERIFY2(box->informativeText().contains(QStringLiteral("não responde")),
                 qPrintable(box->informativeText()));
    }

    // A print server that takes connections and never answers (a hung
    // cupsd, a server behind a dead link): the window shows at once, says it
    // is asking, answers the user meanwhile, and says within the time limit
    // that the service does not answer; the command line's PDF never asks
    // it, and its printer list gives up.
    void hungSpooler() {
        if (noSpooler())
            QSKIP("this run has no spooler");
        QTcpServer hung; // the kernel takes the connections; nobody answers
        QVERIFY(hung.listen(QHostAddress::LocalHost));
        const QByteArray before = qgetenv("CUPS_SERVER");
        const auto restore = qScopeGuard([&] { qputenv("CUPS_SERVER", before); });
        qputenv("CUPS_SERVER", QStringLiteral("127.0.0.1:%1").arg(hung.serverPort()).toUtf8());

        QElapsedTimer clock;
        clock.start();
        QtPlatform platform;
        MainWindow w(platform);
        w.show();
        QVERIFY(clock.elapsed() < 2000);
        auto* lines = w.findChild<QTextBrowser*>("txtLinhas");
        QVERIFY(lines->toPlainText().contains(QStringLiteral("Consultando as impressoras...")));
        auto* cboTam = w.findChild<QComboBox*>("cboTam");
        cboTam->setCurrentIndex(cboTam->findText(QStringLiteral("8x8")));
        emit cboTam->activated(cboTam->currentIndex());
        QVERIFY(lines->toPlainText().startsWith(QStringLiteral("6 quadros de 8,0 x 8,0 cm")));
        QVERIFY(clock.elapsed() < 3000);
        QTRY_VERIFY_WITH_TIMEOUT(w.findChild<QMessageBox*>(), 20000);
        QVERIFY2(w.findChild<QMessageBox*>()->informativeText().contains("não responde"),
                 qPrintable(w.findChild<QMessageBox*>()->informativeText()));

        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("q.png"));
        QVERIFY(quadrants().save(picture));
        QString err;
        clock.restart();
        QCOMPARE(run(quillonExe(), {"--pdf", dir.filePath("f.pdf"), picture, "--layout", "3x3"},
                     nullptr, &err),
                 0);
        QVERIFY(clock.elapsed() < 5000);
        clock.restart();
        QCOMPARE(run(quillonExe(), {"--list-printers"}, nullptr, &err), 1);
        QVERIFY(clock.elapsed() < 20000);
        QVERIFY2(err.contains(QStringLiteral("Erro 482")) && err.contains("não responde"),
                 qPrintable(err));
    }

    // Closing the window while a call waits on a hung spooler: the call
    // gives up and its thread ends with the window, before the platform it
    // uses can go; nothing is left waiting on the server afterwards.
    void closingDuringAHungCall() {
        if (noSpooler())
            QSKIP("this run has no spooler");
        QTcpServer hung;
        QVERIFY(hung.listen(QHostAddress::LocalHost));
        const QByteArray before = qgetenv("CUPS_SERVER");
        const auto restore = qScopeGuard([&] { qputenv("CUPS_SERVER", before); });
        qputenv("CUPS_SERVER", QStringLiteral("127.0.0.1:%1").arg(hung.serverPort()).toUtf8());
        auto platform = std::make_unique<QtPlatform>();
        auto w = std::make_unique<MainWindow>(*platform);
        w->show();
        QTRY_VERIFY(hung.hasPendingConnections()); // the printer list is being asked
        QTcpSocket* call = hung.nextPendingConnection();
        QVERIFY(!w->spoolerIdle());
        // Given up when the window goes, not at the end of the call's own
        // 10 s limit (half of it is a generous margin for a loaded machine).
        QElapsedTimer closing;
        closing.start();
        w.reset();
        QVERIFY2(closing.elapsed() < 5000, qPrintable(QString::number(closing.elapsed())));
        platform.reset();
        // The spooler's side of the call is closed, long before its 10 s limit.
        QTRY_VERIFY_WITH_TIMEOUT(call->state() == QAbstractSocket::UnconnectedState, 3000);
    }
};

QTEST_MAIN(TestWindowPrinting)
#include "tst_windowprinting.moc"
