// SPDX-License-Identifier: GPL-3.0-or-later
// The real window, driven through its controls; the fake platform stands in
// for the paper printer and for the person answering the Open dialog.
#include "colourprofile.h"
#include "faces.h"
#include "facedialog.h"
#include "fakeplatform.h"
#include "fixtures.h"
#include "mainwindow.h"
#include "qtplatform.h"
#include "sheetdrawing.h"
#include "sheetfile.h"
#include "sheetview.h"
#include "updown.h"
#include "window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

using namespace quillon;
using quillon::test::FakePlatform;

namespace {

struct Window {
    FakePlatform platform;
    std::unique_ptr<MainWindow> w;

    explicit Window(QStringList printers = {"quillon-a"}, int current = 0,
                    const QList<PrinterGeometry>& geometries = {}) {
        platform.printers = printers;
        platform.current = printers.value(current);
        for (const PrinterGeometry& g : geometries)
            platform.geometries[g.printer] = g;
        // The fake printer never waits: its calls run where they are asked.
        w = std::make_unique<MainWindow>(platform, nullptr, SpoolerCalls::Inline);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        platform.calls.clear(); // start-up's own choice of the current printer
    }
    template <class T> T* get(const char* name) const {
        return w->findChild<T*>(QLatin1String(name));
    }
    QComboBox* cboTam() const { return get<QComboBox>("cboTam"); }
    QComboBox* cboEscolhe() const { return get<QComboBox>("cboEscolhe"); }
    QPushButton* cmdPrint() const { return get<QPushButton>("cmdPrint"); }
    QPushButton* cmdCarregaIMG() const { return get<QPushButton>("cmdCarregaIMG"); }
    QLineEdit* txtCopias() const { return get<QLineEdit>("txtCopias"); }
    QLabel* img1() const { return get<QLabel>("img1"); }
    // The lines beside the sheet, one a line, as the user reads them.
    QString lines() const { return linesOf(w.get()); }
    // The jobs' lines among them, in the order shown.
    QStringList jobLines() const {
        return lines().split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^Trabalho ")));
    }
    // The colour of the line that starts with `start`, and whether it is in sight.
    QColor lineColour(const QString& start) const {
        for (QTextBlock b = linesBox()->document()->begin(); b.isValid(); b = b.next())
            if (b.text().startsWith(start))
                return b.begin().fragment().charFormat().foreground().color();
        return {};
    }
    bool lineInSight(const QString& start) const {
        QTextBrowser* box = linesBox();
        for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
            if (b.text().startsWith(start))
                return box->viewport()->rect().contains(box->cursorRect(QTextCursor(b)));
        return false;
    }
    QTextBrowser* linesBox() const { return get<QTextBrowser>("txtLinhas"); }
    static QString linesOf(const QWidget* w) {
        return w->findChild<QTextBrowser*>(QStringLiteral("txtLinhas"))->toPlainText();
    }

    void chooseLayout(const QString& text) const {
        const int index = cboTam()->findText(text);
        if (index >= 0)
            cboTam()->setCurrentIndex(index);
        else
            cboTam()->setEditText(text);
        emit cboTam()->activated(index);
    }
    // Opens "Folha" from the miniature; its view, once laid out.
    SheetView* bigView() const {
        QTest::mouseClick(get<SheetView>("sheetView"), Qt::LeftButton);
        SheetView* big = w->sheetWindow()->view();
        [&] { QTRY_VERIFY(big->width() > 300); }();
        return big;
    }
    // Tile `i` of the sheet as `view` shows it, in its pixels.
    static QRectF tileIn(const SheetView* view, int i) {
        const QRectF paper = view->paperRect();
        const double k = paper.width() / a4Paper().width();
        return QRectF(view->sheet().tileOnPage(i).topLeft() * k + paper.topLeft(),
                      view->sheet().tileOnPage(i).size() * k);
    }
    // A press at `from`, one move to `to` with the button down, and the release there.
    static void drag(SheetView* view, QPoint from, QPoint to) {
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    }
    // The message box that a failed handler opened; closes it and returns its text.
    // With `detail`, the box's detail line (the file, the spooler's words) instead.
    QString takeError(bool detail = false) const {
        auto* box = w->findChild<QMessageBox*>(QStringLiteral("erro"));
        if (!box)
            return {};
        const QString text = detail ? box->informativeText() : box->text();
        box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return text;
    }
};

// The printed job, a text a page: the letter of each tile's picture
// (`letters` by picture handle) in reading order, top row first.
QStringList pagesPrinted(const QStringList& calls, const QHash<QString, QChar>& letters) {
    struct Tile {
        double top, left;
        QChar letter;
    };
    QStringList pages;
    QVector<Tile> page;
    auto endPage = [&] {
        std::sort(page.begin(), page.end(), [](const Tile& a, const Tile& b) {
            return a.top != b.top ? a.top < b.top : a.left < b.left;
        });
        QString text;
        for (const Tile& t : page)
            text += t.letter;
        pages << text;
        page.clear();
    };
    for (const QString& call : calls) {
        const QStringList f = call.split(' ');
        if (f.first() == "NewPage")
            endPage();
        else if (f.first() == "PaintPicture")
            // A mirrored tile is painted from its right edge, leftwards.
            page.append({f.at(3).toDouble(),
                         std::min(f.at(2).toDouble(), f.at(2).toDouble() + f.at(4).toDouble()),
                         letters.value(f.at(1), '?')});
    }
    endPage();
    return pages;
}

const QRect Square(427, 14, 333, 333);
const QRect Upright(469, 14, 250, 333);
const QRect Landscape(427, 107, 333, 148);

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_picture;
    QStringList m_solid; // red 60 x 40, green and blue 40 x 40

    // The letter of each solid picture the job painted, by its handle.
    static QHash<QString, QChar> letters(const Window& win) {
        QHash<QString, QChar> byHandle;
        for (auto it = win.platform.painted.cbegin(); it != win.platform.painted.cend(); ++it) {
            const Picture& p = it.value();
            const QColor c = p.preview().pixelColor(0, 0);
            byHandle[it.key()] = c.red() > 200     ? 'r'
                                 : c.green() > 200 ? 'g'
                                 : c.blue() > 200  ? 'b'
                                                   : 'q';
        }
        return byHandle;
    }

private slots:
    void initTestCase() {
        m_picture = m_dir.filePath(QStringLiteral("foto.png"));
        QVERIFY(test::quadrants().save(m_picture));
        const std::pair<const char*, QColor> solids[] = {
            {"vermelho.png", Qt::red}, {"verde.png", Qt::green}, {"azul.png", Qt::blue}};
        for (const auto& [name, colour] : solids) {
            QImage solid(colour == QColor(Qt::red) ? QSize(60, 40) : QSize(40, 40),
                         QImage::Format_RGB32);
            solid.fill(colour);
            m_solid << m_dir.filePath(QLatin1String(name));
            QVERIFY(solid.save(m_solid.last()));
        }
    }

    // Several pictures on one sheet: each prints on the tiles the sharing
    // gives it, in reading order, over as many pages as the numbers need.
    void severalPicturesPrint_data() {
        QTest::addColumn<QVector<int>>("counts");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("line");
        // "8x8": 6 tiles, 2 across and 3 down.
        QTest::newRow("equal share") << QVector<int>{0, 0, 0} << QStringList{"rrggbb"} << "";
        QTest::newRow("four of each, two sheets")
            << QVector<int>{4, 4, 4} << QStringList{"rrrrgg", "ggbbbb"} << "2 folhas";
        // Green's 5 leave one tile: red's, and none for blue.
        QTest::newRow("a picture left without a tile")
            << QVector<int>{0, 5, 0} << QStringList{"rggggg"}
            << "Aviso: a imagem 3 ficou sem quadro";
    }
    void severalPicturesPrint() {
        QFETCH(QVector<int>, counts);
        QFETCH(QStringList, pages);
        QFETCH(QString, line);
        Window win;
        win.chooseLayout(QStringLiteral("8x8"));
        win.platform.openAnswers = {m_solid.join('\n')};
        QTest::mouseClick(win.cmdCarregaIMG(), Qt::LeftButton); // three chosen at once
        QCOMPARE(win.w->pictures().size(), 3);
        auto* list = win.get<QListWidget>("lstImagens");
        QVERIFY(list->isVisible());
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("vermelho.png\nEsticar, 2 quadros"));
        auto* countBox = win.get<QSpinBox>("spnQuadros");
        QCOMPARE(countBox->text(), QStringLiteral("repartir"));
        for (int i = 0; i < 3; ++i) {
            list->setCurrentRow(i);
            countBox->setValue(counts.at(i));
        }
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        QCOMPARE(pagesPrinted(win.platform.calls, letters(win)), pages);
        QCOMPARE(win.platform.callsOf("NewPage").size(), pages.size() - 1);
        const QString lines = win.lines();
        QVERIFY2(line.isEmpty() ? !lines.contains("folhas") && !lines.contains("sem quadro")
                                : lines.contains(line),
                 qPrintable(lines));
    }

    // Each picture's warnings show when it is chosen in the list; that the
    // others have some is said, so that none goes unseen.
    void otherPicturesWarnings() {
        Window win;
        win.platform.openAnswers = {m_solid.join('\n')};
        QTest::mouseClick(win.cmdCarregaIMG(), Qt::LeftButton);
        auto* idDocument = win.get<QComboBox>("cboDocumento");
        idDocument->setCurrentIndex(idDocument->findData(QStringLiteral("br-3x4")));
        emit idDocument->activated(idDocument->currentIndex());
        QTRY_COMPARE(win.w->preparations().waiting(), 0);
        auto* list = win.get<QListWidget>("lstImagens");
        list->setCurrentRow(0);
        QVERIFY2(win.lines().contains(QStringLiteral(
                     "Aviso: outras 2 fotos da folha têm avisos (verde.png, azul.png): escolha-as "
                     "na lista para vê-los.")),
                 qPrintable(win.lines()));
        list->setCurrentRow(1);
        QVERIFY2(win.lines().contains(QStringLiteral("(vermelho.png, azul.png)")),
                 qPrintable(win.lines()));
        // Without a document the tiny pictures have nothing to say.
        idDocument->setCurrentIndex(idDocument->findText(QStringLiteral("nenhum")));
        emit idDocument->activated(idDocument->currentIndex());
        QVERIFY(!win.lines().contains(QStringLiteral("fotos da folha têm avisos")));
    }

    // Each picture keeps its frame; the list's order is the sharing's.
    void removeReorderAndFramePerPicture() {
        Window win;
        win.chooseLayout(QStringLiteral("8x8"));
        win.platform.openAnswers = {m_solid.first(), m_solid.mid(1).join('\n')};
        QTest::mouseClick(win.cmdCarregaIMG(), Qt::LeftButton);
        QCOMPARE(win.w->pictures().size(), 1);
        win.get<QPushButton>("cmdAdicionar")->click(); // two more, after it
        QCOMPARE(win.w->pictures().size(), 3);
        auto* list = win.get<QListWidget>("lstImagens");
        auto* frameBox = win.get<QComboBox>("cboEnquadrar");
        auto print = [&] {
            win.platform.calls.clear();
            QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
            return pagesPrinted(win.platform.calls, letters(win)).join('|');
        };
        QCOMPARE(print(), "rrggbb");
        // The list took the logo's place; every caption beside it fits.
        QVERIFY(!win.get<QWidget>("imgLogo")->isVisible());
        for (const char* name : {"lblQuadros", "cmdAdicionar", "cmdRemover"}) {
            auto* w = win.get<QWidget>(name);
            QVERIFY2(w->isVisible(), name);
            const QString text = w->property("text").toString();
            QVERIFY2(QFontMetrics(w->font()).horizontalAdvance(text) <= w->width() - 4, name);
        }

        // Red (60 x 40) centred in the square tiles; the others stay stretched.
        list->setCurrentRow(0);
        frameBox->setCurrentIndex(1);
        emit frameBox->activated(1);
        list->setCurrentRow(1);
        QCOMPARE(frameBox->currentText(), QStringLiteral("Esticar"));
        list->setCurrentRow(0);
        QCOMPARE(frameBox->currentText(), QStringLiteral("Preencher"));
        QCOMPARE(list->item(0)->text(), QStringLiteral("vermelho.png\nPreencher, 2 quadros"));
        print();
        const QStringList paints = win.platform.callsOf("PaintPicture");
        const QString red = QString::number(win.w->pictures().at(0).handle());
        for (const QString& paint : paints)
            QCOMPARE(paint.endsWith(" de 10 0 40 40"), paint.section(' ', 1, 1) == red);

        list->setCurrentRow(2);
        win.get<QPushButton>("cmdSubir")->click(); // blue before green
        QCOMPARE(print(), "rrbbgg");
        QCOMPARE(list->currentRow(), 1);
        win.get<QPushButton>("cmdRemover")->click(); // blue goes
        QCOMPARE(print(), "rrrggg");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(1)->text(), QStringLiteral("verde.png\nEsticar, 3 quadros"));
        // Delete in the list does as "Remover"; elsewhere it is the field's own key.
        QTest::keyClick(win.txtCopias(), Qt::Key_Delete);
        QCOMPARE(list->count(), 2);
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Delete); // red goes
        QCOMPARE(list->count(), 1);
        const QString alone = print();
        QVERIFY(!alone.contains('r'));
        // Alone, green fills every tile: the count box says how many, not its old 3.
        auto* count = win.get<QSpinBox>("spnQuadros");
        QCOMPARE(count->value(), int(alone.size()));
        QVERIFY(!count->isEnabled());
    }

    // A job of several sheets: "Folha" shows each in turn, "folha 2 de 3",
    // with its own pictures; a job of one sheet shows no such controls.
    void everySheetInFolha() {
        Window win;
        win.chooseLayout(QStringLiteral("8x8")); // 6 tiles
        win.platform.openAnswers = {m_solid.join('\n')};
        QTest::mouseClick(win.cmdCarregaIMG(), Qt::LeftButton);
        win.bigView();
        SheetWindow* folha = win.w->sheetWindow();
        auto* page = folha->findChild<QLabel*>("lblPagina");
        auto* next = folha->findChild<QPushButton*>("cmdFolhaSeguinte");
        auto* previous = folha->findChild<QPushButton*>("cmdFolhaAnterior");
        QVERIFY(!page->isVisible()); // three pictures sharing one sheet
        // Red and green a sheet each, blue sharing a third of its own.
        auto* list = win.get<QListWidget>("lstImagens");
        auto* countBox = win.get<QSpinBox>("spnQuadros");
        for (int i = 0; i < 2; ++i) {
            list->setCurrentRow(i);
            countBox->setValue(6);
        }
        QVERIFY(page->isVisible());
        QCOMPARE(page->text(), QStringLiteral("folha 1 de 3"));
        QVERIFY(!previous->isEnabled());
        QCOMPARE(folha->view()->sheet().pictureAt(0), 0);
        next->click();
        QCOMPARE(page->text(), QStringLiteral("folha 2 de 3"));
        QCOMPARE(folha->view()->sheet().pictureAt(0), 1);
        next->click();
        QCOMPARE(page->text(), QStringLiteral("folha 3 de 3"));
        QCOMPARE(folha->view()->sheet().pictureAt(0), 2);
        QVERIFY(!next->isEnabled());
        // The sheet shown stays while the job changes and still has it (red
        // 7 and green 6 leave blue 5 tiles of a third sheet); the first when
        // it is gone (red 5 and green 6 leave blue 1 of the second).
        list->setCurrentRow(0);
        countBox->setValue(7);
        QCOMPARE(page->text(), QStringLiteral("folha 3 de 3"));
        previous->click();
        QCOMPARE(page->text(), QStringLiteral("folha 2 de 3"));
        next->click();
        countBox->setValue(5);
        QCOMPARE(page->text(), QStringLiteral("folha 1 de 2"));
    }

    // Ctrl+Z undoes the sheet's changes one by one, newest first: a picture
    // removed comes back with its count, the layout chosen goes back, the
    // count set goes back, pictures added go.
    void undoSteps() {
        Window win;
        win.chooseLayout(QStringLiteral("8x8"));
        win.platform.openAnswers = {m_solid.join('\n')};
        QTest::mouseClick(win.cmdCarregaIMG(), Qt::LeftButton);
        auto* list = win.get<QListWidget>("lstImagens");
        auto* countBox = win.get<QSpinBox>("spnQuadros");
        list->setCurrentRow(1);
        countBox->setValue(4);
        win.chooseLayout(QStringLiteral("3x3"));
        list->setCurrentRow(1);
        win.get<QPushButton>("cmdRemover")->click();
        QCOMPARE(win.w->pictures().size(), 2);
        const auto undo = [&] { QTest::keyClick(win.w.get(), Qt::Key_Z, Qt::ControlModifier); };
        undo(); // the picture back, with its count
        QCOMPARE(win.w->pictures().size(), 3);
        QCOMPARE(win.w->document().picture(1).count, 4);
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("3x3"));
        undo(); // the layout back
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("8x8"));
        QCOMPARE(win.w->document().picture(1).count, 4);
        undo(); // the count back
        QCOMPARE(win.w->document().picture(1).count, 0);
        undo(); // the pictures gone
        QCOMPARE(win.w->pictures().size(), 0);
        undo(); // nothing more to undo: nothing happens
        QCOMPARE(win.w->pictures().size(), 0);
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("8x8"));

        // Ctrl+Shift+Z (or Ctrl+Y) makes the changes again, oldest first.
        const auto redo = [&](bool y) {
            if (y)
                QTest::keyClick(win.w.get(), Qt::Key_Y, Qt::ControlModifier);
            else
                QTest::keyClick(win.w.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        };
        redo(false); // the pictures back
        QCOMPARE(win.w->pictures().size(), 3);
        QCOMPARE(win.w->document().picture(1).count, 0);
        redo(true); // the count
        QCOMPARE(win.w->document().picture(1).count, 4);
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("8x8"));
        redo(false); // the layout
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("3x3"));
        redo(true); // the picture removed again
        QCOMPARE(win.w->pictures().size(), 2);
        redo(false); // nothing more ahead
        QCOMPARE(win.w->pictures().size(), 2);
        // A new change after an undo: what was undone is no longer ahead.
        undo();
        QCOMPARE(win.w->pictures().size(), 3);
        win.chooseLayout(QStringLiteral("4x4"));
        redo(true);
        QCOMPARE(win.w->pictures().size(), 3);
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("4x4"));
    }

    // The window grows and gives the room to the sheet: the miniature, the
    // lines beside it and the picture list grow, the rest keeps its size at
    // its corner; nothing overlaps; the size is there at the next run.
    void windowGrows() {
        Window win;
        win.platform.openAnswers = {m_solid.join('\n')};
        QTest::mouseClick(win.cmdCarregaIMG(), Qt::LeftButton);
        win.chooseLayout(QStringLiteral("3x3"));
        auto* view = win.get<SheetView>("sheetView");
        auto* lines = win.get<QTextBrowser>("txtLinhas");
        auto* list = win.get<QListWidget>("lstImagens");
        const auto controls = [&] {
            QList<QWidget*> shown;
            for (QWidget* c : win.w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (c->isVisible() && c->objectName() != QLatin1String("Image2") &&
                    c->objectName() != QLatin1String("Shape1")) // the background; the preview's outline
                    shown << c;
            return shown;
        };
        const auto noOverlap = [&] {
            const QList<QWidget*> shown = controls();
            QVERIFY(shown.size() >= 15);
            for (QWidget* a : shown) {
                QVERIFY2(win.w->rect().contains(a->geometry()), qPrintable(a->objectName()));
                for (QWidget* b : shown)
                    QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                             qPrintable(a->objectName() + " / " + b->objectName()));
            }
        };
        // The form as designed.
        QCOMPARE(win.w->size(), QSize(780, 463));
        QCOMPARE(view->geometry(), QRect(16, 88, 121, 170));
        QCOMPARE(lines->geometry(), QRect(146, 138, 261, 120));
        noOverlap();
        // A4's 595 x 842 pt in 119 x 168 px: 118 px wide.
        QCOMPARE(int(view->paperRect().width()), 118);

        win.w->resize(1280, 900); // 500 x 437 more
        // Two thirds of the height gained, 291 px, to the miniature, and
        // the width an A4 page needs in 459 px: 459 x 595 / 842 = 324 px.
        QTRY_COMPARE(view->size(), QSize(324 + 2, 170 + 291));
        QCOMPARE(int(view->paperRect().width()), 324);
        QCOMPARE(lines->geometry(), QRect(146 + 205, 138, 261 + 500 - 205, 120 + 291));
        QCOMPARE(list->size(), QSize(282 + 500, 141 + 146));
        QCOMPARE(win.cmdPrint()->geometry(), QRect(630 + 500, 367 + 437, 132, 38));
        QCOMPARE(win.img1()->pos().x(), 427 + 500); // a square tile's preview
        noOverlap();

        // Kept between runs.
        win.w->close();
        Window next;
        next.platform.preferences = win.platform.preferences;
        next.w = std::make_unique<MainWindow>(next.platform, nullptr, SpoolerCalls::Inline);
        QCOMPARE(next.w->size(), QSize(1280, 900));
    }

    // "Perfil de cor" in "Folha": a profile chosen for the printer's paper
    // is kept for it, said beside the sheet and printed through (the tiles
    // in the printer's values, the spooler told to leave colour alone);
    // "Prova na tela" shows the sheet as it will print, what the printer
    // cannot reach marked; a profile that cannot be printed through is
    // refused and the one before stays.
    void colourProfileInFolha() {
        QTemporaryDir dir;
        const QString small = dir.filePath(QStringLiteral("impressora.icc"));
        QVERIFY(test::writeSmallGamutPrinter(small));
        const QString swapped = QStringLiteral("/usr/share/color/icc/colord/SwappedRedAndGreen.icc");
        QImage red(300, 300, QImage::Format_RGB32);
        red.fill(QColor(224, 16, 16));
        const QString picture = dir.filePath(QStringLiteral("vermelho.png"));
        QVERIFY(red.save(picture));
        Window win;
        win.w->openFile(picture);
        win.chooseLayout(QStringLiteral("3x3"));
        SheetView* big = win.bigView();
        auto* profiles = win.w->sheetWindow()->findChild<QComboBox*>(QStringLiteral("cboPerfil"));
        QCOMPARE(profiles->itemText(0), QStringLiteral("Nenhum (o driver cuida da cor)"));
        QCOMPARE(profiles->itemText(profiles->count() - 1), QStringLiteral("Escolher arquivo..."));
        const auto choose = [&](int index) {
            profiles->setCurrentIndex(index);
            emit profiles->activated(index);
        };
        // The system's profiles are offered (colord-data's among them).
        QVERIFY(profiles->findData(swapped) > 0);
        choose(profiles->findData(swapped));
        QVERIFY2(win.lines().contains(
                     QStringLiteral("Perfil de cor: SwappedRedAndGreen.icc, intenção relativa")),
                 qPrintable(win.lines()));
        const auto tileColour = [&] {
            return big->grab().toImage().pixelColor(Window::tileIn(big, 0).center().toPoint());
        };
        const auto printedColour = [&] {
            win.platform.calls.clear();
            QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
            const QStringList painted = win.platform.callsOf(QStringLiteral("PaintPicture"));
            if (painted.isEmpty())
                return QColor();
            const QImage tile =
                win.platform.painted.value(painted.first().section(QLatin1Char(' '), 1, 1)).preview();
            return tile.pixelColor(tile.width() / 2, tile.height() / 2);
        };
        // Printed through it: red in the printer's values is green.
        QVERIFY(test::near(printedColour(), QColor(16, 224, 16), 20));
        QCOMPARE(win.platform.callsOf(QStringLiteral("ColourManaged")).size(), 1);

        // One that cannot be printed through is refused; the one before stays.
        win.platform.openAnswers = {QStringLiteral("/usr/share/color/icc/ghostscript/default_cmyk.icc"),
                                    small};
        win.platform.openCount = 0;
        choose(profiles->count() - 1);
        QVERIFY(win.takeError(true).contains(QStringLiteral("CMYK")));
        QCOMPARE(profiles->currentData().toString(), swapped);
        // One from elsewhere, chosen by its file: offered with the rest from then on.
        choose(profiles->count() - 1);
        QCOMPARE(win.takeError(), QString());
        QCOMPARE(profiles->currentData().toString(), small);
        QVERIFY(win.lines().contains(QStringLiteral("Perfil de cor: impressora.icc")));

        // The soft proof: the strong red it cannot reach marked in magenta, and
        // the sheet as it is again without it.
        QVERIFY(test::near(tileColour(), QColor(224, 16, 16), 12));
        win.w->sheetWindow()->findChild<QCheckBox*>(QStringLiteral("chkProva"))->setChecked(true);
        win.w->sheetWindow()->findChild<QCheckBox*>(QStringLiteral("chkForaDoAlcance"))->setChecked(true);
        QVERIFY2(test::near(tileColour(), OutOfGamutMark, 6), qPrintable(tileColour().name()));
        win.w->sheetWindow()->findChild<QCheckBox*>(QStringLiteral("chkProva"))->setChecked(false);
        QVERIFY(test::near(tileColour(), QColor(224, 16, 16), 12));

        // The intent, kept with the profile.
        auto* intent = win.w->sheetWindow()->findChild<QComboBox*>(QStringLiteral("cboIntencao"));
        intent->setCurrentIndex(intent->findData(int(RenderingIntent::Perceptual)));
        emit intent->activated(intent->currentIndex());
        QVERIFY(win.lines().contains(QStringLiteral("intenção perceptiva")));
        QCOMPARE(keptProfiles(win.platform).value(0).intent, RenderingIntent::Perceptual);

        // "Nenhum": printed as before, colour left to the driver.
        choose(0);
        QVERIFY(!win.lines().contains(QStringLiteral("Perfil de cor")));
        QVERIFY(test::near(printedColour(), QColor(224, 16, 16), 12));
        QVERIFY(win.platform.callsOf(QStringLiteral("ColourManaged")).isEmpty());

        // A printer no longer installed takes its profile with it, said.
        Window next;
        next.platform.preferences[QStringLiteral("perfis")] =
            QStringList{QStringLiteral("velha\tA4\t%1\trelative").arg(swapped)};
        next.w = std::make_unique<MainWindow>(next.platform, nullptr, SpoolerCalls::Inline);
        QVERIFY2(next.lines().contains(QStringLiteral(
                     "Aviso: O perfil de cor de velha foi esquecido: a impressora não está mais "
                     "instalada.")),
                 qPrintable(next.lines()));
        QVERIFY(keptProfiles(next.platform).isEmpty());
    }

    // Pictures are reordered by dragging them in the list, as with ▲ and ▼.
    void dragReorder() {
        Window win;
        win.platform.openAnswers = {m_solid.join('\n')};
        QTest::mouseClick(win.cmdCarregaIMG(), Qt::LeftButton);
        auto* list = win.get<QListWidget>("lstImagens");
        QCOMPARE(list->dragDropMode(), QAbstractItemView::InternalMove);
        const QString first = win.w->document().picture(0).path;
        const QString last = win.w->document().picture(2).path;
        win.get<QSpinBox>("spnQuadros")->setValue(0);
        list->setCurrentRow(0);
        win.get<QSpinBox>("spnQuadros")->setValue(5);
        // What the list's drop does with the item dropped below the last.
        QVERIFY(list->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
        QCOMPARE(win.w->document().picture(2).path, first);
        QCOMPARE(win.w->document().picture(2).count, 5); // with its count
        QCOMPARE(win.w->document().picture(1).path, last);
        QCOMPARE(win.w->selectedPicture(), 2);
        QVERIFY(list->item(2)->text().startsWith(QFileInfo(first).fileName()));
        QTest::keyClick(win.w.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(win.w->document().picture(0).path, first);
    }

    // Tab goes through every control: the form's own first, in their
    // order, then the sheet's from top to bottom, and round again; Enter on
    // the miniature opens "Folha".
    void tabOrder() {
        Window win;
        win.platform.openAnswers = {m_solid.join('\n')};
        QTest::mouseClick(win.cmdCarregaIMG(), Qt::LeftButton);
        const QStringList expected{
            "cmdPrint",    "cmdCarregaIMG", "txtCopias",    "cboEscolhe", "UpDown1",
            "cboTam",      "cboDocumento",  "cboFundo",     "sheetView",  "cboEnquadrar",
            "chkEspelhar", "chkNivelar",    "txtLinhas",    "lstImagens", "spnQuadros",
            "cmdAdicionar", "cmdRemover",   "cmdSubir",     "cmdDescer",  "cmdPrint"};
        win.cmdPrint()->setFocus();
        QStringList visited;
        for (int i = 0; i < expected.size(); ++i) {
            QWidget* at = QApplication::focusWidget();
            while (at && at->objectName().isEmpty()) // a box's own line edit
                at = at->parentWidget();
            visited << (at ? at->objectName() : QStringLiteral("?"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // A control switched off is passed over (▲ at the list's top; "Fundo" and
        // "Nivelar os olhos" without a document or a face).
        QStringList reachable;
        for (const QString& name : expected)
            if (win.w->findChild<QWidget*>(name)->isEnabled())
                reachable << name;
        QVERIFY(reachable.size() >= expected.size() - 3);
        QCOMPARE(visited.mid(0, reachable.size()), reachable);
        win.get<SheetView>("sheetView")->setFocus();
        QTest::keyClick(win.get<SheetView>("sheetView"), Qt::Key_Return);
        QVERIFY(win.w->sheetWindow() && win.w->sheetWindow()->isVisible());
    }

    // The keys of a desktop program, from the window and from "Folha":
    // Ctrl+S saves the sheet, Ctrl+O opens a saved one, Ctrl+P prints.
    void keyboardShortcuts() {
        Window win;
        win.w->openFile(m_picture);
        QTemporaryDir dir;
        const QString sheet = dir.filePath(QStringLiteral("folha.json"));
        win.platform.saveAnswers = {sheet};
        QTest::keyClick(win.w.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(win.takeError(), QString());
        QVERIFY(QFile::exists(sheet));
        QCOMPARE(readSheetFile(sheet).pictureCount(), 1);

        win.get<QPushButton>("cmdRemover")->click();
        QCOMPARE(win.w->pictures().size(), 0);
        win.platform.openAnswers = {sheet};
        win.platform.openCount = 0;
        QTest::keyClick(win.bigView(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(win.takeError(), QString());
        QCOMPARE(win.w->pictures().size(), 1);

        win.platform.calls.clear();
        QTest::keyClick(win.w.get(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(!win.platform.callsOf("PaintPicture").isEmpty());
    }

    // In "Folha" a click gives a tile the picture chosen in the list, and
    // the view draws it there; Ctrl+click switches a tile off.
    void tileClickedGetsThePicture() {
        Window win;
        win.chooseLayout(QStringLiteral("8x8"));
        win.platform.openAnswers = {m_solid.join('\n')};
        QTest::mouseClick(win.cmdCarregaIMG(), Qt::LeftButton);
        SheetView* big = win.bigView();
        // The gestures said under the sheet and on it.
        auto* hint = win.w->sheetWindow()->findChild<QLabel*>("lblGestos");
        QVERIFY(hint && hint->isVisible());
        for (const char* gesture : {"Clique num quadro", "Ctrl+clique", "Ctrl+roda"})
            QVERIFY2(hint->text().contains(QString::fromUtf8(gesture)), gesture);
        QCOMPARE(big->toolTip(), hint->text());
        auto clickTile = [&](int index, Qt::KeyboardModifiers keys = {}) {
            QTest::mouseClick(big, Qt::LeftButton, keys,
                              Window::tileIn(big, index).center().toPoint());
        };
        auto colourOf = [&](int index) {
            return QColor(
                big->grab().toImage().pixel(Window::tileIn(big, index).center().toPoint()));
        };
        QVERIFY(test::near(colourOf(0), Qt::red));
        win.get<QListWidget>("lstImagens")->setCurrentRow(2);
        clickTile(0); // the top left tile is blue's; the other five shared
        QVERIFY(test::near(colourOf(0), Qt::blue));
        QCOMPARE(big->sheet().printedTiles(), 6);
        auto print = [&] {
            win.platform.calls.clear();
            QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
            return pagesPrinted(win.platform.calls, letters(win)).join('|');
        };
        QCOMPARE(print(), "brrggb");
        auto* list = win.get<QListWidget>("lstImagens");
        QCOMPARE(list->item(2)->text(), QStringLiteral("azul.png\nEsticar, 2 quadros"));
        // A drag in blue's tile frames blue by hand, whichever is chosen.
        list->setCurrentRow(0);
        const QPoint from = Window::tileIn(big, 0).center().toPoint();
        Window::drag(big, from, from + QPoint(int(Window::tileIn(big, 0).width() / 8), 0));
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(list->item(2)->text(), QStringLiteral("azul.png\nÀ mão, 2 quadros"));
        QCOMPARE(list->item(0)->text(), QStringLiteral("vermelho.png\nEsticar, 2 quadros"));
        clickTile(1, Qt::ControlModifier); // off: the four left shared 2, 1, 1
        QCOMPARE(big->sheet().printedTiles(), 5);
        QCOMPARE(print(), "brrgb");
        clickTile(0);               // blue again: back to the sharing
        QCOMPARE(print(), "rrggb"); // five tiles shared 2, 2, 1
        QVERIFY(test::near(colourOf(0), Qt::red));
    }

    // A document chosen in the window: its photos on the printer's paper,
    // named by what they make, framed on the face and unmirrored; what the
    // desk would refuse beside the miniature, until it is fixed. A real
    // portrait (the officer before a flag, twice its size on a wall), its
    // real face.
    void documentPhotos() {
        const QString portrait = m_dir.filePath(QStringLiteral("oficial.png"));
        {
            const QImage officer(
                QStringLiteral("/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg"));
            QImage studio(2200, 2400, QImage::Format_RGB32);
            studio.fill(QColor(136, 153, 170));
            QPainter p(&studio);
            p.drawImage(QRectF(588, 400, 1024, 1200), officer);
            p.end();
            QVERIFY(studio.save(portrait));
        }
        // A photo printer's 10 x 15 paper, 8.39 points of margin all round.
        PrinterGeometry photo = test::geometryWithMargins("foto", 8.39, 8.39, 8.39, 8.39, true);
        PaperGeometry fourBySix;
        fourBySix.size = QSizeF(288, 432);
        fourBySix.printable = QRectF(8.39, 8.39, 288 - 16.78, 432 - 16.78);
        fourBySix.media = QStringLiteral("media=na_index-4x6_4x6in");
        photo.papers << fourBySix;
        Window win({"foto"}, 0, {photo});
        win.platform.faces = faces::findAll(QImage(portrait));
        QCOMPARE(win.platform.faces.size(), 1);
        win.w->openFile(portrait);
        auto* idDocument = win.get<QComboBox>("cboDocumento");
        // Stretched with no document, the picture's background cannot change: "Fundo" is off.
        QVERIFY(!win.get<QComboBox>("cboFundo")->isEnabled());
        // Shown by its name; its code is the command line's.
        QCOMPARE(idDocument->itemText(idDocument->findData(QStringLiteral("us-2x2"))),
                 QStringLiteral("Passaporte e visto americanos (2x2 pol.)"));
        QVERIFY(idDocument->findText(QStringLiteral("us-2x2")) < 0);
        idDocument->setCurrentIndex(idDocument->findData(QStringLiteral("us-2x2")));
        emit idDocument->activated(idDocument->currentIndex());
        // 10 x 15 less 2.96 mm all round, 95.7 x 146.5 mm: 1 column of 50.8
        // mm and 2 rows 2 mm apart (3 need 156.4).
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("2 fotos 50,8x50,8 mm"));
        QCOMPARE(win.get<QComboBox>("cboEnquadrar")->currentText(), QStringLiteral("Rosto"));
        QVERIFY(win.get<QComboBox>("cboFundo")->isEnabled());
        QVERIFY(!win.get<QCheckBox>("chkEspelhar")->isChecked());
        QVERIFY(!win.get<QCheckBox>("chkEspelhar")->isEnabled());
        QVERIFY(win.get<QCheckBox>("chkNivelar")->isEnabled());
                QVERIFY(win.lines().contains(QStringLiteral("\nSem espelhar")));
        QTRY_VERIFY2(win.lines().contains(QStringLiteral("Aviso: O fundo não é liso")),
                     qPrintable(win.lines()));
        // The window's warning names the window's control, not an option.
        QVERIFY2(win.lines().contains(QStringLiteral("fundo liso (\u201cFundo\u201d)")),
                 qPrintable(win.lines()));
        QVERIFY(!win.lines().contains(QStringLiteral("--background")));
        const int prepared = win.platform.portraitsPrepared;
        // A white background: the portrait made again (its faces kept), the warning gone,
        // the preview's top corner white.
        auto* background = win.get<QComboBox>("cboFundo");
        background->setCurrentIndex(1);
        emit background->activated(1);
        QTRY_COMPARE(win.platform.portraitsPrepared, prepared + 1);
        const auto corner = [&] {
            const QImage preview = win.img1()->pixmap().toImage();
            return preview.pixelColor(preview.width() / 20, preview.height() / 20);
        };
        QTRY_VERIFY(test::near(corner(), Qt::white, 4));
        QVERIFY2(!win.lines().contains(QStringLiteral("fundo")),
                 qPrintable(win.lines()));
        // Grey, then light blue before the grey picture is ready: only blue
        // ever prints, never the picture made for grey.
        background->setCurrentIndex(2);
        emit background->activated(2);
        background->setCurrentIndex(3);
        emit background->activated(3);
        QTRY_COMPARE(win.platform.portraitsPrepared, prepared + 3);
        QTRY_VERIFY2(test::near(corner(), QColor(206, 226, 244), 4), qPrintable(corner().name()));
        // "Nivelar" switched off: made again.
        win.get<QCheckBox>("chkNivelar")->click();
        QTRY_COMPARE(win.platform.portraitsPrepared, prepared + 4);
        // Filled into the tile rather than framed on the face, the photo is
        // still a document's: a new background reaches it too.
        auto* frameBox = win.get<QComboBox>("cboEnquadrar");
        frameBox->setCurrentIndex(int(FrameMode::Fill));
        emit frameBox->activated(frameBox->currentIndex());
        background->setCurrentIndex(1);
        emit background->activated(1);
        QTRY_COMPARE(win.platform.portraitsPrepared, prepared + 5);
        QTRY_VERIFY2(test::near(corner(), Qt::white, 4), qPrintable(corner().name()));
        // Saved, and opened again after another layout: the document's sheet.
        const QString sheet = m_dir.filePath(QStringLiteral("documento.json"));
        win.platform.saveAnswers = {sheet};
        win.bigView();
        SheetWindow* bigSheet = win.w->sheetWindow();
        bigSheet->findChild<QPushButton*>("cmdSalvarFolha")->click();
        QCOMPARE(win.takeError(), QString());
        // Another layout: no document any more, mirrored again as before.
        win.chooseLayout(QStringLiteral("3x4"));
        QCOMPARE(idDocument->currentText(), QStringLiteral("nenhum"));
        QVERIFY(win.get<QCheckBox>("chkEspelhar")->isChecked());
        // Said, so that ID photos printed mirrored by a slip are seen.
        QVERIFY(win.lines().contains(QStringLiteral("\nEspelhado")));
        QVERIFY(!win.get<QCheckBox>("chkNivelar")->isEnabled());
        // Filled into its tile with no document: the photo as it was taken,
        // its wall in the corner.
        QTRY_VERIFY2(test::near(corner(), QColor(136, 153, 170), 4), qPrintable(corner().name()));
        win.platform.openAnswers = {sheet};
        bigSheet->findChild<QPushButton*>("cmdAbrirFolha")->click();
        QCOMPARE(win.takeError(), QString());
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("2 fotos 50,8x50,8 mm"));
        // The whole name in the layout box.
        {
            QStyleOptionComboBox option;
            option.initFrom(win.cboTam());
            option.editable = true;
            const QRect text = win.cboTam()->style()->subControlRect(
                QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, win.cboTam());
            QVERIFY2(win.cboTam()->fontMetrics().horizontalAdvance(win.cboTam()->currentText()) <=
                         text.width() - 4,
                     qPrintable(QString::number(text.width())));
        }
        QCOMPARE(idDocument->currentData().toString(), QStringLiteral("us-2x2"));
        QCOMPARE(background->currentIndex(), 1);
        QVERIFY(!win.get<QCheckBox>("chkNivelar")->isChecked());
        QVERIFY(!win.get<QCheckBox>("chkEspelhar")->isChecked());
        QTRY_COMPARE(win.platform.portraitsPrepared, prepared + 6);
        QTRY_VERIFY2(test::near(corner(), Qt::white, 4), qPrintable(corner().name()));
        // "nenhum" chosen: the document's photos stay, named by their size,
        // never by the document's code; so after a name typed that is no layout.
        idDocument->setCurrentIndex(idDocument->findText(QStringLiteral("nenhum")));
        emit idDocument->activated(idDocument->currentIndex());
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("Fotos 50,8x50,8 mm"));
        win.cboTam()->setEditText(QStringLiteral("3x5"));
        QTest::keyClick(win.cboTam(), Qt::Key_Return);
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("Fotos 50,8x50,8 mm"));
    }

    // "Rosto" looks for the face of every picture framed so, one after another.
    void facePerPicture() {
        Window win;
        Face face;
        face.leftEye = QPointF(17, 16); // a small face: its frame inside every picture
        face.rightEye = QPointF(23, 16);
        face.chin = QPointF(20, 22);
        win.platform.faces = {face};
        win.w->openFile(m_solid.at(1));
        auto* frameBox = win.get<QComboBox>("cboEnquadrar");
        frameBox->setCurrentIndex(2);
        emit frameBox->activated(2);
        QTRY_COMPARE(win.platform.facesSearched, 1);
        win.platform.openAnswers = {m_solid.join('\n')};
        win.get<QPushButton>("cmdAdicionar")->click(); // framed as the chosen one
        QTRY_COMPARE(win.platform.facesSearched, 4);
        auto* list = win.get<QListWidget>("lstImagens");
        for (int i = 0; i < 4; ++i)
            QVERIFY(list->item(i)->text().contains(QStringLiteral("Rosto")));
        QTRY_VERIFY(win.lines().contains("Rosto enquadrado"));
        // Every tile of every picture framed on its face: none stretched
        // whole, none the centred square a picture without a face gets;
        // each cut to the small frame about the face.
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        const QStringList paints = win.platform.callsOf("PaintPicture");
        QCOMPARE(paints.size(), 35);
        for (const QString& paint : paints) {
            const QSize cut = win.platform.painted.value(paint.section(' ', 1, 1)).size();
            QVERIFY2(cut.width() < 30 && cut.height() < 30, qPrintable(paint));
        }
    }

    // A photo of three people: the one in the middle framed of itself, said
    // beside the sheet; "Outro rosto..." shows them to click another, which
    // the picture keeps (in its saved sheet too) without looking again; the
    // next photo starts from its own faces.
    void groupPhotoChooseAFace() {
        Window win;
        const auto face = [](double x) {
            Face f;
            f.leftEye = QPointF(x - 5, 100);
            f.rightEye = QPointF(x + 5, 100);
            f.chin = QPointF(x, 115);
            f.box = QRectF(x - 12, 85, 24, 24);
            return f;
        };
        win.platform.faces = {face(60), face(150), face(240)};
        win.w->openFile(m_picture); // 300 x 200
        auto* frameBox = win.get<QComboBox>("cboEnquadrar");
        frameBox->setCurrentIndex(int(FrameMode::Face));
        emit frameBox->activated(frameBox->currentIndex());
        QTRY_VERIFY2(win.lines().contains(QStringLiteral(
                         "3 rostos na foto: enquadrado o do meio; para trocar, clique em outro em "
                         "\u201cOutro rosto...\u201d")),
                     qPrintable(win.lines()));
        QVERIFY(qAbs(win.w->frame().center().x() - 150) < 1);
        auto* other = win.get<QPushButton>("cmdRosto");
        QVERIFY(!other->isHidden());

        other->click();
        auto* dialog = win.w->findChild<FaceDialog*>("escolheRosto");
        QVERIFY(dialog);
        auto* photo = dialog->findChild<QWidget*>("fotoRostos");
        QTest::mouseClick(photo, Qt::LeftButton, {}, dialog->faceArea(2).center().toPoint());
        QTRY_VERIFY(!win.w->findChild<FaceDialog*>("escolheRosto"));
        QCOMPARE(win.w->document().picture(0).face, 2);
        QTRY_VERIFY2(win.lines().contains(QStringLiteral("3 rostos na foto: enquadrado o da "
                                                           "direita")),
                     qPrintable(win.lines()));
        QVERIFY(qAbs(win.w->frame().center().x() - 240) < 1);
        QCOMPARE(win.platform.facesSearched, 1);

        QTemporaryDir dir;
        const QString sheet = dir.filePath(QStringLiteral("grupo.json"));
        win.platform.saveAnswers = {sheet};
        win.bigView();
        win.w->sheetWindow()->findChild<QPushButton*>("cmdSalvarFolha")->click();
        QCOMPARE(win.takeError(), QString());
        QCOMPARE(readSheetFile(sheet).picture(0).face, 2);

        win.platform.faces = {face(150)};
        win.w->openFile(m_picture);
        QTRY_VERIFY(win.lines().contains(QStringLiteral("Rosto enquadrado")));
        QCOMPARE(win.w->document().picture(0).face, -1);
        QVERIFY(other->isHidden());
    }

    // Several files dropped together are added; one dropped takes the
    // selected picture's place, as it always did.
    void dropSeveralFiles() {
        Window win;
        auto drop = [&](const QStringList& files) {
            QMimeData data;
            QList<QUrl> urls;
            for (const QString& f : files)
                urls << QUrl::fromLocalFile(f);
            data.setUrls(urls);
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(win.w.get(), &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(win.w.get(), &dropped);
        };
        drop({m_picture});
        QCOMPARE(win.w->pictures().size(), 1);
        drop(m_solid);
        QCOMPARE(win.w->pictures().size(), 4);
        QCOMPARE(win.get<QListWidget>("lstImagens")->count(), 4);
        QCOMPARE(win.w->picture().size(), QSize(40, 40)); // the last added is chosen
        const qint32 first = win.w->pictures().first().handle();
        drop({m_picture}); // in place of blue
        QCOMPARE(win.w->pictures().size(), 4);
        QCOMPARE(win.w->pictures().first().handle(), first);
        QCOMPARE(win.w->picture().size(), QSize(300, 200));
    }

    void startUp() {
        Window win({"quillon-a", "quillon-b"}, 1);
        QCOMPARE(win.w->windowTitle(), QStringLiteral("Quillon - Ver. 1.3.2_Varnel"));
        QCOMPARE(win.w->size(), QSize(780, 463));
        QCOMPARE(win.w->document().tipo(), 1);
        QCOMPARE(win.w->state().Copias, 1);
        // The twelve, a line, and the entry for one's own layouts.
        QCOMPARE(win.cboTam()->count(), 14);
        QCOMPARE(win.cboTam()->itemText(0), QStringLiteral("2x2"));
        QCOMPARE(win.cboTam()->itemText(8), QStringLiteral("Cart\u00e3o"));
        QCOMPARE(win.cboTam()->itemText(11), QStringLiteral("8x8"));
        QCOMPARE(win.cboTam()->itemText(13), QStringLiteral("Novo tamanho..."));
        QCOMPARE(win.cboTam()->currentIndex(), -1);
        QCOMPARE(win.cboTam()->currentText(), QString());
        QVERIFY(win.img1()->pixmap().isNull());
        QCOMPARE(win.img1()->geometry(), Square);
        QCOMPARE(win.txtCopias()->text(), QStringLiteral("1"));
        QCOMPARE(win.cboEscolhe()->count(), 2);
        QCOMPARE(win.cboEscolhe()->currentText(), QStringLiteral("quillon-b"));
        QCOMPARE(win.platform.current, QStringLiteral("quillon-b"));
        QVERIFY(!win.cmdPrint()->isEnabled());
        // No layout chosen yet: the miniature shows the "3x3" that Imprimir prints.
        QCOMPARE(win.get<SheetView>("sheetView")->sheet().tiles.size(), 35);
        QTRY_COMPARE(QApplication::focusWidget(), win.cmdCarregaIMG());
        QCOMPARE(win.get<QLabel>("Label1")->text(), QStringLiteral("N\u00ba de c\u00f3pias:"));
        QCOMPARE(win.cmdPrint()->font().pointSizeF(), 13.5);
        QVERIFY(win.cmdPrint()->font().bold());

        // Every caption fits its control.
        for (const char* name : {"Label1", "Label2", "cmdPrint", "cmdCarregaIMG"}) {
            auto* w = win.get<QWidget>(name);
            const QString text = w->property("text").toString();
            QVERIFY2(QFontMetrics(w->font()).horizontalAdvance(text) <= w->width() - 4, name);
        }
        // Tab order.
        QWidget* expected[] = {win.cmdPrint(),   win.cmdCarregaIMG(),         win.txtCopias(),
                               win.cboEscolhe(), win.get<QWidget>("UpDown1"), win.cboTam()};
        QWidget* w = expected[0];
        for (int i = 1; i < 6; ++i) {
            w = w->nextInFocusChain();
            while (w->focusPolicy() == Qt::NoFocus || w->focusProxy() || !w->isVisible())
                w = w->nextInFocusChain();
            QCOMPARE(w, expected[i]);
        }
    }

    void chooseLayout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::addColumn<QRect>("preview");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("3x3") << "3x3" << 1 << Square << true;
        QTest::newRow("3x4") << "3x4" << 2 << Upright << true;
        QTest::newRow("3x4.7 stores only its code") << "3x4.7" << 3 << Square << false;
        QTest::newRow("Cartão") << QStringLiteral("Cart\u00e3o") << 7 << Landscape << true;
        QTest::newRow("Plaqueta") << "Plaqueta" << 10 << Landscape << true;
        QTest::newRow("2x2 Sem Bordas") << "2x2 Sem Bordas" << 12 << Square << true;
        QTest::newRow("8x8_SB typed") << "8x8_SB" << 13 << Square << true;
        QTest::newRow("capital X") << "3X3" << 1 << Square << false;
        QTest::newRow("trailing blank") << "3x4 " << 1 << Square << false;
        QTest::newRow("Cartao without tilde") << "Cartao" << 1 << Square << false;
        QTest::newRow("empty") << "" << 1 << Square << false;
    }
    void chooseLayout() {
        QFETCH(QString, name);
        QFETCH(int, code);
        QFETCH(QRect, preview);
        QFETCH(bool, enabled);
        Window win;
        win.chooseLayout(name);
        QCOMPARE(int(win.w->document().tipo()), code);
        QCOMPARE(win.img1()->geometry(), preview);
        QCOMPARE(win.get<QWidget>("Shape1")->geometry(), preview);
        QCOMPARE(win.cmdPrint()->isEnabled(), enabled);
    }

    void previewKeepsItsClass() {
        Window win;
        win.chooseLayout(QStringLiteral("Cart\u00e3o"));
        win.chooseLayout(QStringLiteral("3x4.7"));
        QCOMPARE(win.img1()->geometry(), Landscape);
        QCOMPARE(int(win.w->document().tipo()), 3);
        win.chooseLayout(QStringLiteral("3x4"));
        win.chooseLayout(QStringLiteral("3x3"));
        QCOMPARE(win.img1()->geometry(), Square);
    }

    void loadPicture_data() {
        QTest::addColumn<bool>("byPreview");
        QTest::newRow("button") << false;
        QTest::newRow("preview") << true;
    }
    void loadPicture() {
        QFETCH(bool, byPreview);
        Window win;
        auto click = [&] {
            if (byPreview)
                QTest::mouseClick(win.img1(), Qt::LeftButton);
            else
                QTest::mouseClick(win.cmdCarregaIMG(), Qt::LeftButton);
        };
        const QString notPicture = m_dir.filePath(QStringLiteral("notas.txt"));
        QFile f(notPicture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("isto não é uma imagem");
        f.close();
        win.platform.openAnswers = {QString(), notPicture, m_picture, QString()};

        click(); // cancelled: nothing happens
        QCOMPARE(win.w->picture().handle(), 0);
        QVERIFY(!win.cmdPrint()->isEnabled());
        QCOMPARE(win.takeError(), QString());

        click(); // no picture: an error, nothing changes
        QVERIFY(win.takeError().startsWith(QStringLiteral("Erro 481")));
        QCOMPARE(win.w->picture().handle(), 0);
        QVERIFY(!win.cmdPrint()->isEnabled());

        click(); // a picture
        QVERIFY(win.w->picture().handle() != 0);
        QVERIFY(!win.img1()->pixmap().isNull());
        QVERIFY(win.cmdPrint()->isEnabled());
        const qint32 loaded = win.w->picture().handle();

        click(); // cancelled after a load: the picture stays, nothing is reloaded
        QCOMPARE(win.w->picture().handle(), loaded);
        QCOMPARE(win.takeError(), QString());
        QCOMPARE(win.platform.openCount, 4);
    }

    void badFileKeepsThePreview() {
        Window win;
        win.w->openFile(m_picture);
        const qint32 loaded = win.w->picture().handle();
        win.w->openFile(m_dir.filePath(QStringLiteral("sumiu.png")));
        QVERIFY(win.takeError().startsWith(QStringLiteral("Erro 53")));
        QCOMPARE(win.w->picture().handle(), loaded);
        QVERIFY(!win.img1()->pixmap().isNull());
    }

    void duplicatePrinterNames() {
        Window win({"laser", "jato", "laser"}, 1);
        QCOMPARE(win.cboEscolhe()->count(), 3);
        win.cboEscolhe()->setCurrentIndex(2);
        emit win.cboEscolhe()->activated(2);
        QCOMPARE(win.platform.current, QStringLiteral("laser"));
    }

    // Beside the sheet, in a few lines: the tiles, the paper, the tiles the
    // printer cuts, a stretched picture, black and white, the last job.
    void linesBesideTheSheet() {
        PrinterGeometry office =
            test::geometryWithMargins("escritorio", 11.34, 11.34, 11.34, 11.34, false);
        office.colour = false; // a black-and-white laser
        // A colour printer whose queue defaults to black and white: asked
        // for colour, nothing to say.
        PrinterGeometry tank = test::geometryWithMargins("tanque", 8.39, 8.39, 8.39, 8.39, true);
        tank.defaultMonochrome = true;
        Window win({"tanque", "escritorio"}, 0, {tank, office});
        // Before any layout: the sheet that Imprimir would print.
        QCOMPARE(win.lines(), QStringLiteral("Nenhum tamanho escolhido: Imprimir usa 3x3\n"
                                               "35 quadros de 3,0 x 3,0 cm\nPapel: A4"));
        win.chooseLayout(QStringLiteral("2x2 Sem Bordas"));
        QCOMPARE(win.lines(),
                 QStringLiteral("140 quadros de 2,0 x 2,0 cm\nPapel: A4 sem bordas"));
        win.w->openFile(m_picture); // 300 x 200
        win.cboEscolhe()->lineEdit()->setText(QStringLiteral("escritorio"));
        QCOMPARE(win.lines(),
                 QStringLiteral(
                     "140 quadros de 2,0 x 2,0 cm\n"
                     "Papel: A4\n"
                     "Foto 3:2 esticada em quadro 1:1\n"
                     "A impressora está em preto e branco\n"
                     "Espelhado\n"
                     "Aviso: a impressora escritorio não tem A4 sem bordas: a folha sai em A4 "
                     "comum\n"
                     "Aviso: 14 quadros passam da área de impressão de escritorio, até 3,4 mm"));
        QVERIFY(!win.w->findChild<QMessageBox*>());
        // Warnings in amber, the rest in the text's colour.
        const QColor amber = win.lineColour(QStringLiteral("Aviso: 14 quadros"));
        QVERIFY2(amber.red() > amber.green() + 40 && amber.green() > amber.blue(),
                 qPrintable(amber.name()));
        QCOMPARE(win.lineColour(QStringLiteral("Papel:")), QColor(Qt::black));
        win.chooseLayout(QStringLiteral("Cart\u00e3o"));
        win.txtCopias()->setText(QStringLiteral("2"));
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        // The jobs last, the newest first.
        QCOMPARE(win.jobLines().value(0), QStringLiteral("Trabalho fake-1 enviado: 2 cópias"));
        // Followed until the spooler says it printed.
        QTRY_COMPARE(win.jobLines().value(0), QStringLiteral("Trabalho fake-1 impresso: 2 cópias"));
        // The next change: the job's line stays, for the shop to keep track.
        win.txtCopias()->setText(QStringLiteral("3"));
        QCOMPARE(win.jobLines().value(0), QStringLiteral("Trabalho fake-1 impresso: 2 cópias"));
        // Another picture chosen in the list: the same.
        win.platform.openAnswers = {m_solid.join('\n')};
        win.platform.openCount = 0;
        win.get<QPushButton>("cmdAdicionar")->click();
        win.get<QListWidget>("lstImagens")->setCurrentRow(0);
        QCOMPARE(win.jobLines().value(0), QStringLiteral("Trabalho fake-1 impresso: 2 cópias"));
    }

    // The miniature draws the sheet as it prints: the unprintable margin
    // shaded, the picture mirrored in each tile; the large window the same,
    // with what the printer cuts in red.
    void sheetIsDrawn() {
        Window win({"escritorio"}, 0,
                   {test::geometryWithMargins("escritorio", 11.34, 11.34, 11.34, 11.34, false)});
        win.w->openFile(m_picture);
        win.chooseLayout(QStringLiteral("8x8"));
        auto* view = win.get<SheetView>("sheetView");
        QImage shot = view->grab().toImage();
        const QRectF paper = view->paperRect();
        const double k = paper.width() / a4Paper().width(); // pixels a point
        auto at = [&](double xPt, double yPt) {
            return QPoint(int(paper.left() + xPt * k), int(paper.top() + yPt * k));
        };
        // The left margin, halfway down: shaded.
        QCOMPARE(shot.pixelColor(at(4, 400)), UnprintableShade);
        // 8x8's first tile: 11.34 + 28.35 pt from the corner, 226.8 pt wide; mirrored.
        QVERIFY(test::near(shot.pixelColor(at(39.7 + 40, 39.7 + 40)), test::TopRight));
        QVERIFY(test::near(shot.pixelColor(at(39.7 + 190, 39.7 + 40)), test::TopLeft));
        QVERIFY(test::near(shot.pixelColor(at(39.7 + 40, 39.7 + 190)), test::BottomRight));

        QTest::mouseClick(view, Qt::LeftButton);
        SheetWindow* sheetWindow = win.w->sheetWindow();
        QVERIFY(sheetWindow && sheetWindow->isVisible());
        QCOMPARE(sheetWindow->windowTitle(), QStringLiteral("Folha"));
        QVERIFY(!sheetWindow->isModal());
        sheetWindow->resize(700, 980);
        win.chooseLayout(QStringLiteral("2x2 Sem Bordas")); // the large window follows
        QCOMPARE(sheetWindow->view()->sheet().tiles.size(), 140);
        QTRY_VERIFY(sheetWindow->view()->width() > 500);
        shot = sheetWindow->view()->grab().toImage();
        const QRectF big = sheetWindow->view()->paperRect();
        const double kb = big.width() / a4Paper().width();
        // The last column's right edge reaches 11.34 + 581.9 pt, past the
        // printable area's 583.9: red from there, the picture before it.
        const int y = int(big.top() + (11.34 + 14.85 + 28) * kb);
        QCOMPARE(shot.pixelColor(int(big.left() + 589 * kb), y), CutRed);
        QVERIFY(shot.pixelColor(int(big.left() + 580 * kb), y) != CutRed);
        QTest::keyClick(sheetWindow, Qt::Key_Escape);
        QVERIFY(!sheetWindow->isVisible());
    }

    // In the large window: a click switches a tile off or on, "Todos" all
    // on again, for this layout only; cut marks go with the job.
    void chooseTilesAndMarks() {
        Window win;
        win.w->openFile(m_picture);
        win.chooseLayout(QStringLiteral("8x8"));
        QTest::mouseClick(win.get<SheetView>("sheetView"), Qt::LeftButton);
        SheetWindow* sheetWindow = win.w->sheetWindow();
        QVERIFY(sheetWindow);
        SheetView* big = sheetWindow->view();
        QTRY_VERIFY(big->width() > 300);
        auto clickTile = [&](int index) {
            const QRectF paper = big->paperRect();
            const double k = paper.width() / a4Paper().width();
            const QPointF centre = big->sheet().tileOnPage(index).center() * k + paper.topLeft();
            QTest::mouseClick(big, Qt::LeftButton, {}, centre.toPoint());
        };
        clickTile(0);
        clickTile(4);
        QCOMPARE(big->sheet().printedTiles(), 4);
        QVERIFY(win.lines().contains("4 deles escolhidos para imprimir"));
        clickTile(4); // on again
        QCOMPARE(big->sheet().printedTiles(), 5);
        win.platform.calls.clear();
        sheetWindow->findChild<QCheckBox*>("chkMarcas")->click();
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        QCOMPARE(win.platform.callsOf("PaintPicture").size(), 5);
        QVERIFY(!win.platform.callsOf("Line").isEmpty());

        sheetWindow->findChild<QPushButton*>("cmdTodos")->click();
        QCOMPARE(big->sheet().printedTiles(), 6);
        clickTile(1);
        win.chooseLayout(QStringLiteral("3x3")); // another layout: all its tiles
        QCOMPARE(big->sheet().printedTiles(), 35);
    }

    // A job of more sheets than one may take is said beside the sheet as
    // soon as the counts make it, and Imprimir sends nothing.
    void tooManySheets() {
        Window win;
        win.chooseLayout(QStringLiteral("8x8"));
        win.w->addFiles(QStringList(10, m_solid.at(0)));
        auto* list = win.get<QListWidget>("lstImagens");
        auto* countBox = win.get<QSpinBox>("spnQuadros");
        for (int i = 0; i < 10; ++i) {
            list->setCurrentRow(i);
            countBox->setValue(1000);
        }
        // 10 000 tiles, 6 a sheet.
        QVERIFY2(win.lines()
                     .contains(QStringLiteral("Erro: São 1667 folhas: mais de 1000 num trabalho.")),
                 qPrintable(win.lines()));
        win.platform.calls.clear();
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        QVERIFY(win.takeError().startsWith(QStringLiteral("Erro 380")));
        QVERIFY(win.platform.callsOf("Print").isEmpty());
    }

    // Tiles are known by their numbers in reading order everywhere: switched
    // off on one printer's sheet, the same numbers stay off on another's,
    // and those the other sheet lacks are said. "Salvar como imagem..."
    // writes the sheet on the whole paper with the same tiles off, and says
    // first that it holds other tiles than this printer's sheet.
    void tilesKeptByNumber() {
        // 25 mm tiles, 2 mm apart: 7 x 10 on 197.3 x 271.6 mm, 7 x 9 on
        // 197.3 x 257 mm (20 mm margins above and below), 7 x 11 on the whole A4.
        PrinterGeometry wide = test::geometryWithMargins("larga", 18, 36, 18, 36, false);
        wide.papers = {wide.a4};
        PrinterGeometry narrow = test::geometryWithMargins("estreita", 18, 56.7, 18, 56.7, false);
        narrow.papers = {narrow.a4};
        Window win({"larga", "estreita"}, 0, {wide, narrow});
        win.platform.preferences["tamanhos"] = QStringList{"Adesivo 25\tA4\t0\t25\t25\t2\t0"};
        win.w = std::make_unique<MainWindow>(win.platform, nullptr, SpoolerCalls::Inline);
        win.w->show();
        win.w->openFile(m_picture);
        win.chooseLayout(QStringLiteral("Adesivo 25"));
        SheetView* big = win.bigView();
        QCOMPARE(big->sheet().tiles.size(), 70);
        auto clickNumber = [&](int n) {
            const int index = int(big->sheet().numbers.indexOf(n));
            QTest::mouseClick(big, Qt::LeftButton, {},
                              Window::tileIn(big, index).center().toPoint());
        };
        for (int n : {1, 2, 3, 4, 5, 6, 7, 64, 65, 66, 67, 68, 69, 70}) // the first and last rows
            clickNumber(n);
        QCOMPARE(big->sheet().printedTiles(), 56);

        win.cboEscolhe()->setCurrentIndex(1);
        emit win.cboEscolhe()->activated(1);
        QCOMPARE(big->sheet().printer, QStringLiteral("estreita"));
        QCOMPARE(big->sheet().tiles.size(), 63);
        QCOMPARE(big->sheet().printedTiles(), 56);
        for (int i = 0; i < 63; ++i)
            QCOMPARE(big->sheet().printed.at(i), big->sheet().numbers.at(i) > 7);
        const QString lines = win.lines();
        QVERIFY2(lines.contains(QStringLiteral("esta folha tem 63 quadros: os quadros 64-70, "
                                               "desligados, ficaram de fora")),
                 qPrintable(lines));

        const QString name = m_dir.filePath(QStringLiteral("adesivos.png"));
        win.platform.saveAnswers = {name};
        win.platform.calls.clear();
        win.w->sheetWindow()->findChild<QPushButton*>("cmdSalvarImagem")->click();
        QVERIFY(win.platform.callsOf("PrintToFile").isEmpty()); // asked first
        auto* box = win.w->sheetWindow()->findChild<QMessageBox*>("confirmaImagem");
        QVERIFY(box);
        QCOMPARE(box->text(),
                 QStringLiteral("A imagem terá 63 quadros no papel inteiro, sem as margens da "
                                "impressora."));
        QVERIFY2(box->informativeText().startsWith(
                     QStringLiteral("A folha desta impressora tem 56 quadros")),
                 qPrintable(box->informativeText()));
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Salvar"))
                button->click();
        QCOMPARE(win.takeError(), QString());
        QCOMPARE(win.platform.callsOf("PrintToFile"),
                 QStringList{"PrintToFile " + name + " 300 595x842"});
        // 77 on the whole paper, the same 14 numbers off: 63.
        QCOMPARE(win.platform.callsOf("PaintPicture").size(), 63);
    }

    // The calibration dialog: the sheet printed on request, the numbers
    // checked, stored on confirm only.
    void calibrationDialog_data() {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("stored"); // the Offset call; empty: none
        QTest::newRow("confirm") << "1,5"
                                 << "-0,5" << true << "Offset quillon-a 1.5 -0.5";
        QTest::newRow("a point too") << "2.25"
                                     << "0" << true << "Offset quillon-a 2.25 0";
        QTest::newRow("cancel") << "1,5"
                                << "2" << false << "";
        QTest::newRow("not a number") << "um"
                                      << "0" << true << "";
        QTest::newRow("out of range") << "0"
                                      << "-21" << true << "";
    }
    void calibrationDialog() {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(bool, confirm);
        QFETCH(QString, stored);
        Window win;
        QTest::mouseClick(win.get<SheetView>("sheetView"), Qt::LeftButton);
        win.w->sheetWindow()->findChild<QPushButton*>("cmdCalibrar")->click();
        auto* dialog = win.w->findChild<QDialog*>("calibracao");
        QVERIFY(dialog && dialog->isVisible());
        dialog->findChild<QPushButton*>("cmdImprimirCalibracao")->click();
        QCOMPARE(win.platform.callsOf("EndDoc").size(), 1);
        QVERIFY(!win.platform.callsOf("Text").isEmpty());
        dialog->findChild<QLineEdit*>("txtAjusteX")->setText(x);
        dialog->findChild<QLineEdit*>("txtAjusteY")->setText(y);
        auto* box = dialog->findChild<QDialogButtonBox*>();
        box->button(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        QCOMPARE(win.platform.callsOf("Offset"),
                 stored.isEmpty() ? QStringList() : QStringList{stored});
        // A wrong number keeps the dialog open, saying why.
        const bool refused = confirm && stored.isEmpty();
        QCOMPARE(dialog->isVisible(), refused);
        if (refused) {
            QVERIFY(!dialog->findChild<QLabel*>("lblErro")->text().isEmpty());
            // Every wrapped line shows: the dialog grew for the error.
            for (const char* name : {"lblErro", "lblInstrucoes"}) {
                auto* label = dialog->findChild<QLabel*>(name);
                QTRY_VERIFY2(label->height() >= label->heightForWidth(label->width()), name);
            }
        } else if (!stored.isEmpty())
            QVERIFY(win.lines().contains("Ajuste da impressora: X +"));
    }

    // Qt's own dialogs speak Portuguese, whatever the system's language.
    void openDialogIsPortuguese_data() {
        QTest::addColumn<bool>("several");
        QTest::newRow("one file") << false;
        QTest::newRow("several files") << true;
    }
    void openDialogIsPortuguese() {
        QFETCH(bool, several);
        QVERIFY(installTranslations());
        QtPlatform platform;
        QStringList buttons, filters;
        QTimer::singleShot(200, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            for (auto* b : dialog->findChildren<QPushButton*>())
                buttons << b->text();
            if (auto* files = qobject_cast<QFileDialog*>(dialog))
                filters = files->nameFilters();
            static_cast<QDialog*>(dialog)->reject();
        });
        QString file;
        if (several)
            QVERIFY(platform.showOpenMany(nullptr, file).isEmpty());
        else
            QVERIFY(!platform.showOpen(nullptr, file));
        QVERIFY2(buttons.contains(QStringLiteral("&Abrir")) && buttons.contains("Cancelar"),
                 qPrintable(buttons.join(", ")));
        // The pictures first, in either case, then every file.
        QCOMPARE(filters.size(), 2);
        QVERIFY2(filters.first().startsWith(QStringLiteral("Imagens (*.jpg *.jpeg")),
                 qPrintable(filters.first()));
        for (const char* name : {"*.png", "*.heic", "*.avif", "*.webp", "*.JPG", "*.HEIC"})
            QVERIFY2(filters.first().contains(QLatin1String(name)), name);
        QCOMPARE(filters.last(), QStringLiteral("Todos os arquivos (*)"));
    }

    void typedPrinterName() {
        Window win({"jato", "jato2"}, 0);
        QLineEdit* edit = win.cboEscolhe()->lineEdit();
        edit->clear();
        win.platform.calls.clear();
        QTest::keyClicks(edit, QStringLiteral("jato"));
        QCOMPARE(win.platform.callsOf("SetPrinter"), QStringList{"SetPrinter jato"}); // at "jato"
        QTest::keyClicks(edit, QStringLiteral("2"));
        QCOMPARE(win.platform.current, QStringLiteral("jato2"));
        // Typing is matched against the list as last asked, not the spooler.
        QCOMPARE(win.platform.namesAsked, 1);
        QTest::keyClicks(edit, QStringLiteral("x"));
        QCOMPARE(win.platform.current, QStringLiteral("jato2"));
        edit->setText(QStringLiteral("JATO"));
        QCOMPARE(win.platform.current, QStringLiteral("jato2"));
        edit->setText(QStringLiteral("jato "));
        QCOMPARE(win.platform.current, QStringLiteral("jato2"));
        // The window closed with a name typed and the focus still in the box:
        // the box takes the name as the focus leaves it, as the window goes.
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->setText(QStringLiteral("jato"));
        win.w.reset();
    }

    // The printer shown is the printer printed on, whatever the spooler's
    // list has become since the window read it: a queue added ahead of it,
    // or the chosen one gone (a network printer switched off).
    void printerListChangesUnderneath() {
        Window win({"quillon-a", "quillon-hp"}, 0);
        win.w->openFile(m_picture);
        win.platform.printers = QStringList{"aaa-nova", "quillon-a", "quillon-hp"};
        win.cboEscolhe()->setCurrentIndex(1);
        emit win.cboEscolhe()->activated(1);
        QCOMPARE(win.cboEscolhe()->currentText(), QStringLiteral("quillon-hp"));
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        QCOMPARE(win.takeError(), QString());
        QCOMPARE(win.platform.printedOn, QStringList{"quillon-hp"});
        // After a print the list is asked again: the new queue can be chosen.
        QCOMPARE(win.cboEscolhe()->count(), 3);

        win.platform.printers = QStringList{"aaa-nova", "quillon-a"};
        win.platform.calls.clear();
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        auto* box = win.w->findChild<QMessageBox*>(QStringLiteral("erro"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Erro 482: Erro de impressora"));
        QVERIFY2(box->informativeText().contains(QStringLiteral("não existe mais")),
                 qPrintable(box->informativeText()));
        win.takeError();
        QVERIFY(win.platform.callsOf("Print").isEmpty());
        QCOMPARE(win.platform.printedOn, QStringList{"quillon-hp"});
        QCOMPARE(win.cboEscolhe()->count(), 2);
        QCOMPARE(win.cboEscolhe()->currentText(), QStringLiteral("quillon-hp"));
        QVERIFY(win.lines().contains(QStringLiteral("não existe mais")));
    }

    // Enter in the layout box takes the typed name as a choice and prints
    // nothing; a name the table lacks gives way to the chosen one. Anywhere
    // else Enter prints, once a press: a held key's repeats print nothing.
    // The printer used is the one the box shows: a name that is no printer
    // is said and prints nothing, Enter included; a queue added since the
    // list was read is found when Enter is pressed on its name.
    void printerBoxPrintsWhatItShows() {
        Window win({"quillon-a"}, 0);
        win.w->openFile(m_picture);
        QLineEdit* edit = win.cboEscolhe()->lineEdit();
        edit->setText(QStringLiteral("nova"));
        QVERIFY(win.lines()
                    .contains(QStringLiteral("\u201cnova\u201d não é uma impressora instalada.")));
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        auto* box = win.w->findChild<QMessageBox*>(QStringLiteral("erro"));
        QVERIFY(box);
        QCOMPARE(box->informativeText(),
                 QStringLiteral("\u201cnova\u201d não é uma impressora instalada."));
        win.takeError();
        QVERIFY(win.platform.callsOf("Print").isEmpty());
        QCOMPARE(win.platform.current, QStringLiteral("quillon-a"));

        win.platform.printers << QStringLiteral("nova");
        QTest::keyClick(edit, Qt::Key_Return); // looks, finds and chooses; prints nothing
        QCOMPARE(win.platform.current, QStringLiteral("nova"));
        QTest::keyClick(edit, Qt::Key_Return); // Enter in the box never prints
        QVERIFY(win.platform.callsOf("Print").isEmpty());
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        QCOMPARE(win.platform.printedOn, QStringList{"nova"});
        // A name is never completed as it is typed: "quillon-" stays what it is.
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("quillon-"));
        QCOMPARE(win.cboEscolhe()->currentText(), QStringLiteral("quillon-"));
    }

    // While the printer's papers are being asked for, the sheet lies on a
    // stand-in page: Imprimir waits for them. When asking fails, it says why
    // and sends nothing.
    void neverPrintsOnAStandIn() {
        struct Slow : FakePlatform {
            QSemaphore gate;
            PrinterGeometry printerGeometry(const QString& printer) override {
                gate.acquire();
                return FakePlatform::printerGeometry(printer);
            }
        } platform;
        platform.printers = QStringList{"quillon-a", "quillon-b"};
        platform.gate.release(); // the papers asked at start
        {
            MainWindow w(platform, nullptr, SpoolerCalls::Thread);
            w.show();
            QTRY_VERIFY(w.spoolerIdle());
            w.openFile(m_picture);
            auto* print = w.findChild<QPushButton*>("cmdPrint");
            QVERIFY(print->isEnabled());
            print->click();
            // A second click while the job is on its way sends nothing.
            print->click();
            // The job is followed, and the printer's papers asked again: held here.
            QTRY_VERIFY(Window::linesOf(&w)
                            .contains(QStringLiteral("Consultando a impressora quillon-a...")));
            QVERIFY(!print->isEnabled());
            QTest::keyClick(w.findChild<QLineEdit*>("txtCopias"), Qt::Key_Return);
            platform.gate.release();
            QTRY_VERIFY(print->isEnabled());
            QTRY_VERIFY(w.spoolerIdle());
            QCOMPARE(platform.printedOn, QStringList{"quillon-a"});
            platform.gate.release(100);
        }
        Window win({"quillon-a", "quillon-b"}, 0);
        win.w->openFile(m_picture);
        win.platform.failOn = QStringLiteral("Geometry");
        win.cboEscolhe()->lineEdit()->setText(QStringLiteral("quillon-b"));
        QVERIFY(
            win.lines()
                .contains(QStringLiteral("Impressora não consultada: falha simulada em Geometry")));
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        auto* box = win.w->findChild<QMessageBox*>(QStringLiteral("erro"));
        QVERIFY(box);
        QCOMPARE(box->informativeText(), QStringLiteral("falha simulada em Geometry"));
        win.takeError();
        QVERIFY(win.platform.callsOf("Print").isEmpty());
        // The spooler back: Imprimir asks again, with no need to choose the
        // printer anew, and prints once it has the papers.
        win.platform.failOn.clear();
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        QCOMPARE(win.takeError(), QString());
        QCOMPARE(win.platform.printedOn, QStringList{"quillon-b"});
    }

    // The layout, the printer and the frame chosen are the next run's; the
    // next picture is framed as the last.
    void choicesKeptBetweenRuns() {
        Window first({"quillon-a", "quillon-b"}, 0);
        first.chooseLayout(QStringLiteral("Cart\u00e3o"));
        first.cboEscolhe()->lineEdit()->setText(QStringLiteral("quillon-b"));
        auto* frameBox = first.get<QComboBox>("cboEnquadrar");
        frameBox->setCurrentIndex(int(FrameMode::Face));
        emit frameBox->activated(int(FrameMode::Face));
        first.w->openFile(m_picture);
        QCOMPARE(frameBox->currentText(), QStringLiteral("Rosto"));
        QTRY_COMPARE(first.platform.facesSearched, 1);
        first.w->openFile(m_picture); // the next customer's photo
        QCOMPARE(frameBox->currentText(), QStringLiteral("Rosto"));
        QTRY_COMPARE(first.platform.facesSearched, 2);
        auto* background = first.get<QComboBox>("cboFundo");
        background->setCurrentIndex(int(Background::Grey));
        emit background->activated(background->currentIndex());
        // Made ready again for it, its faces not looked for again.
        QTRY_COMPARE(first.w->preparations().waiting(), 0);
        QCOMPARE(first.platform.facesSearched, 2);

        Window next({"quillon-a", "quillon-b"}, 0);
        next.platform.preferences = first.platform.preferences;
        next.w = std::make_unique<MainWindow>(next.platform, nullptr, SpoolerCalls::Inline);
        QCOMPARE(next.cboTam()->currentText(), QStringLiteral("Cart\u00e3o"));
        QVERIFY(next.w->document().chosen());
        QCOMPARE(int(next.w->document().tipo()), 7);
        QCOMPARE(next.cboEscolhe()->currentText(), QStringLiteral("quillon-b"));
        QCOMPARE(next.platform.current, QStringLiteral("quillon-b"));
        QCOMPARE(next.get<QComboBox>("cboEnquadrar")->currentText(), QStringLiteral("Rosto"));
        QCOMPARE(next.get<QComboBox>("cboFundo")->currentText(), QStringLiteral("cinza claro"));
        QCOMPARE(next.w->document().background(), Background::Grey);

        // A layout of one's own edited by hand into nonsense: said, and left out.
        Window edited;
        edited.platform.preferences[QStringLiteral("tamanhos")] =
            QStringList{QStringLiteral("Pó\tA4\t0\t0.01\t0.01\t0")};
        edited.w = std::make_unique<MainWindow>(edited.platform, nullptr, SpoolerCalls::Inline);
        QVERIFY(edited.lines()
                    .contains(QStringLiteral("Aviso: o tamanho guardado Pó foi deixado de lado")));
        QCOMPARE(edited.cboTam()->findText(QStringLiteral("Pó")), -1);

        // A printer gone since: the spooler's default, said nowhere as chosen.
        Window gone({"quillon-a"}, 0);
        gone.platform.preferences = first.platform.preferences;
        gone.w = std::make_unique<MainWindow>(gone.platform, nullptr, SpoolerCalls::Inline);
        QCOMPARE(gone.cboEscolhe()->currentText(), QStringLiteral("quillon-a"));
        QVERIFY(gone.w->printers().ready());
    }

    // More than 20 copies are asked about first; the box shows four digits whole.
    void manyCopiesAreAsked() {
        Window win;
        win.w->openFile(m_picture);
        QLineEdit* copies = win.txtCopias();
        QStyleOptionFrame option;
        option.initFrom(copies);
        option.rect = copies->contentsRect();
        option.lineWidth =
            copies->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, copies);
        const QRect text =
            copies->style()->subElementRect(QStyle::SE_LineEditContents, &option, copies);
        // QLineEdit keeps 2 pixels clear on each side of its text.
        QVERIFY2(copies->fontMetrics().horizontalAdvance(QStringLiteral("9999")) <=
                     text.width() - 4,
                 qPrintable(QString::number(text.width())));

        copies->setText(QStringLiteral("21"));
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        auto* box = win.w->findChild<QMessageBox*>(QStringLiteral("confirmaCopias"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Imprimir 21 cópias da folha?"));
        QVERIFY(win.platform.callsOf("Print").isEmpty());
        box->defaultButton()->click(); // "Cancelar"
        QVERIFY(win.platform.callsOf("Print").isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        box = win.w->findChild<QMessageBox*>(QStringLiteral("confirmaCopias"));
        QVERIFY(box);
        box->buttons().first()->click(); // "Imprimir"
        QCOMPARE(win.platform.callsOf("Copies"), QStringList{"Copies 21"});
        win.platform.calls.clear();
        copies->setText(QStringLiteral("20"));
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        QCOMPARE(win.platform.callsOf("Copies"), QStringList{"Copies 20"});
    }

    // Closing with a job still in the queue says it stays there, and the
    // user decides.
    void closingWithAJobInTheQueue() {
        Window win;
        win.w->openFile(m_picture);
        win.platform.jobStates[1] = JobState(); // waiting in the queue
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        win.w->close();
        auto* box = win.w->findChild<QMessageBox*>(QStringLiteral("confirmaFechar"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("O trabalho fake-1 continua na fila da impressora."));
        QVERIFY(win.w->isVisible());
        box->defaultButton()->click(); // "Voltar"
        QVERIFY(win.w->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        win.w->close();
        box = win.w->findChild<QMessageBox*>(QStringLiteral("confirmaFechar"));
        QVERIFY(box);
        box->buttons().first()->click(); // "Fechar"
        QTRY_VERIFY(!win.w->isVisible());
    }

    // In "Folha", a hand that moves within the drag distance clicks (the
    // tile goes off, the frame stays); a drag moves the frame, the other
    // way round in a mirrored tile.
    void aSmallDragIsAClick() {
        Window win;
        win.w->openFile(m_picture); // 300 x 200
        win.chooseLayout(QStringLiteral("8x8"));
        auto* frameBox = win.get<QComboBox>("cboEnquadrar");
        frameBox->setCurrentIndex(int(FrameMode::Fill));
        emit frameBox->activated(int(FrameMode::Fill));
        QCOMPARE(win.w->frame(), QRectF(50, 0, 200, 200));
        SheetView* big = win.bigView();
        const QRectF tile = Window::tileIn(big, 0);
        auto drag = [&](QPoint by) {
            const QPoint from = tile.center().toPoint();
            Window::drag(big, from, from + by);
        };
        drag(QPoint(3, 3));
        QCOMPARE(frameBox->currentText(), QStringLiteral("Preencher"));
        QCOMPARE(win.w->frame(), QRectF(50, 0, 200, 200));
        QCOMPARE(big->sheet().printedTiles(), 5);
        // An eighth of the tile to the right, mirrored: the picture shows
        // the other way round, so the frame moves 25 pixels right.
        QVERIFY(tile.width() / 8 > QApplication::startDragDistance());
        drag(QPoint(int(tile.width() / 8), 0));
        QCOMPARE(frameBox->currentText(), QStringLiteral("À mão"));
        QVERIFY2(qAbs(win.w->frame().x() - 75) < 2,
                 qPrintable(QString::number(win.w->frame().x())));
    }

    // A turned tile holds the upright picture turned a quarter: a drag up
    // the sheet is a drag right in the photo, and the picture follows the
    // hand (a document's photo is never mirrored): the frame moves left.
    void dragInATurnedTile() {
        PrinterGeometry office = test::geometryWithMargins("quillon-a", 18, 36, 18, 36, false);
        office.papers = {office.a4};
        Window win({"quillon-a"}, 0, {office});
        win.w->openFile(m_picture); // 300 x 200
        auto* idDocument = win.get<QComboBox>("cboDocumento");
        idDocument->setCurrentIndex(idDocument->findData(QStringLiteral("icao-35x45")));
        emit idDocument->activated(idDocument->currentIndex());
        QTRY_VERIFY(win.w->preparations().waiting() == 0);
        SheetView* big = win.bigView();
        QVERIFY(big->sheet().turned); // 35 x 45 on the fake printer's A4: 28 turned, 25 upright
        const QRectF before = win.w->frame();
        const QRectF tile = Window::tileIn(big, 0);
        QVERIFY(tile.width() > tile.height()); // turned on the sheet
        const QPoint from = tile.center().toPoint();
        Window::drag(big, from, from - QPoint(0, int(tile.height() / 8)));
        const QRectF after = win.w->frame();
        QVERIFY2(qAbs(after.x() - (before.x() - before.width() / 8)) < 2,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before.x()).arg(after.x())));
        QVERIFY(qAbs(after.y() - before.y()) < 2);
    }

    // The preview shows one tile as it prints: mirrored with "Espelhar"
    // (the photo's top right, blue, at the left), the right way round without.
    void previewFollowsTheMirror() {
        Window win;
        win.w->openFile(m_picture);
        win.chooseLayout(QStringLiteral("3x3"));
        auto corner = [&] { return win.img1()->pixmap().toImage().pixelColor(5, 5); };
        QVERIFY(win.get<QCheckBox>("chkEspelhar")->isChecked());
        QVERIFY2(test::near(corner(), test::TopRight), qPrintable(corner().name()));
        win.get<QCheckBox>("chkEspelhar")->click();
        QVERIFY2(test::near(corner(), test::TopLeft), qPrintable(corner().name()));
    }

    void enterInTheLayoutBox() {
        Window win;
        win.w->openFile(m_picture); // the print button is enabled
        QLineEdit* edit = win.cboTam()->lineEdit();
        auto type = [&](const QString& text) {
            edit->clear();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        };
        type(QStringLiteral("5x5"));
        QCOMPARE(int(win.w->document().tipo()), 5);
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("5x5"));
        QCOMPARE(win.get<SheetView>("sheetView")->sheet().tiles.size(), 15);
        type(QStringLiteral("8x8_SB")); // not in the list, but a layout all the same
        QCOMPARE(int(win.w->document().tipo()), 13);
        type(QStringLiteral("9x9"));
        QCOMPARE(int(win.w->document().tipo()), 13);
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("8x8_SB"));
        QVERIFY(win.platform.callsOf("Print").isEmpty());

        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(win.txtCopias(), &repeat);
        QVERIFY(win.platform.callsOf("Print").isEmpty());
        QTest::keyClick(win.txtCopias(), Qt::Key_Return);
        QCOMPARE(win.platform.callsOf("Print").size(), 1);
        QCOMPARE(win.platform.callsOf("PaintPicture").size(), 6); // 8x8_SB

        Window fresh; // no layout chosen yet: a wrong name leaves the box empty
        fresh.cboTam()->lineEdit()->setText(QStringLiteral("nada"));
        QTest::keyClick(fresh.cboTam()->lineEdit(), Qt::Key_Return);
        QCOMPARE(fresh.cboTam()->currentText(), QString());
        QVERIFY(!fresh.w->document().chosen());
    }

    // "Salvar como imagem..." in "Folha" writes the sheet on a file's whole
    // page (no margins, whatever the printer's) at 300 dpi, once: a
    // cancelled dialog writes nothing, and Imprimir afterwards prints to the
    // printer on its own paper again.
    void saveAsImage() {
        Window win; // the fake printer's A4 has 18 and 36 pt margins
        win.w->openFile(m_picture);
        win.chooseLayout(QStringLiteral("3x3"));
        win.bigView();
        auto* saveButton = win.w->sheetWindow()->findChild<QPushButton*>("cmdSalvarImagem");
        QVERIFY(saveButton);
        const QString name = m_dir.filePath(QStringLiteral("folha.jpg"));
        win.platform.saveAnswers = {QString(), name};
        win.platform.calls.clear();
        saveButton->click();
        QCOMPARE(win.platform.calls, QStringList());

        saveButton->click();
        QCOMPARE(win.takeError(), QString());
        QCOMPARE(win.platform.callsOf("PrintToFile"),
                 QStringList{"PrintToFile " + name + " 300 595x842"});
        QCOMPARE(win.platform.callsOf("PaintPicture").size(), 35);
        QCOMPARE(win.platform.calls.last(), QStringLiteral("EndDoc"));
        QCOMPARE(win.platform.papers.last().printable.topLeft(), QPointF(0, 0));
        QVERIFY(win.lines().contains("Folha salva em " + name));

        win.platform.calls.clear();
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        QCOMPARE(win.platform.callsOf("PrintToFile"), QStringList());
        QCOMPARE(win.platform.printedOn.last(), QStringLiteral("quillon-a"));
        QCOMPARE(win.platform.papers.last().printable.topLeft(), QPointF(18, 36));

        // The first picture on a sheet of its own, green and blue sharing
        // the next (18 and 17): a file a sheet, each with its pictures.
        win.platform.openAnswers = {m_solid.mid(1).join('\n')};
        win.get<QPushButton>("cmdAdicionar")->click();
        win.get<QListWidget>("lstImagens")->setCurrentRow(0);
        win.get<QSpinBox>("spnQuadros")->setValue(35);
        win.platform.saveAnswers << name;
        win.platform.calls.clear();
        saveButton->click();
        QCOMPARE(win.takeError(), QString());
        QCOMPARE(win.platform.callsOf("PrintToFile"),
                 (QStringList{"PrintToFile " + m_dir.filePath("folha-1.jpg") + " 300 595x842",
                              "PrintToFile " + m_dir.filePath("folha-2.jpg") + " 300 595x842"}));
        QString lettersPainted;
        const QHash<QString, QChar> byHandle = letters(win);
        for (const QString& paint : win.platform.callsOf("PaintPicture"))
            lettersPainted += byHandle.value(paint.section(' ', 1, 1));
        // The photo's top left is red; the pages paint in their own order.
        QCOMPARE(lettersPainted.left(35), QStringLiteral("r").repeated(35));
        QString second = lettersPainted.mid(35);
        std::sort(second.begin(), second.end());
        QCOMPARE(second, QStringLiteral("b").repeated(17) + QStringLiteral("g").repeated(18));
    }

    // "Salvar folha..." keeps the sheet, "Abrir folha..." brings it back
    // over whatever the window shows since; a picture gone is named and the
    // rest of the sheet opens with the next one.
    void saveAndOpenSheet() {
        Window win;
        QTemporaryDir dir;
        const QString customer = dir.filePath(QStringLiteral("cliente.png"));
        QVERIFY(quillon::test::quadrants(QSize(120, 90)).save(customer));
        win.w->openFile(customer);
        win.chooseLayout(QStringLiteral("8x8"));
        win.get<QCheckBox>("chkEspelhar")->click(); // off
        auto* frameBox = win.get<QComboBox>("cboEnquadrar");
        frameBox->setCurrentIndex(int(FrameMode::Fill));
        emit frameBox->activated(frameBox->currentIndex());
        SheetView* big = win.bigView();
        QTest::mouseClick(big, Qt::LeftButton, {}, Window::tileIn(big, 0).center().toPoint());
        SheetWindow* sheetWindow = win.w->sheetWindow();
        sheetWindow->findChild<QCheckBox*>("chkMarcas")->click();
        QCOMPARE(win.w->sheets().first().printedTiles(), 5);

        const QString sheet = dir.filePath(QStringLiteral("cliente.json"));
        win.platform.saveAnswers = {sheet};
        sheetWindow->findChild<QPushButton*>("cmdSalvarFolha")->click();
        QCOMPARE(win.takeError(), QString());
        QVERIFY(QFile::exists(sheet));

        // Another picture, layout, frame and mirror since.
        win.w->openFile(m_picture);
        win.chooseLayout(QStringLiteral("3x3"));
        win.get<QCheckBox>("chkEspelhar")->click();
        frameBox->setCurrentIndex(int(FrameMode::Stretch));
        emit frameBox->activated(frameBox->currentIndex());
        sheetWindow->findChild<QCheckBox*>("chkMarcas")->click();

        win.platform.openAnswers = {sheet};
        sheetWindow->findChild<QPushButton*>("cmdAbrirFolha")->click();
        QCOMPARE(win.takeError(), QString());
        QCOMPARE(win.w->picture().size(), QSize(120, 90));
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("8x8"));
        QVERIFY(!win.get<QCheckBox>("chkEspelhar")->isChecked());
        QCOMPARE(frameBox->currentIndex(), int(FrameMode::Fill));
        QVERIFY(sheetWindow->findChild<QCheckBox*>("chkMarcas")->isChecked());
        const Sheet reopened = win.w->sheets().first();
        QCOMPARE(reopened.printedTiles(), 5);
        QVERIFY(!reopened.printed.at(0));
        QVERIFY(!reopened.marks.isEmpty());

        // The sheet's first picture gone: named, and the second one opens.
        {
            QFile file(sheet);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
            file.close();
            QJsonArray pictures = root["pictures"].toArray();
            QJsonObject gone = pictures.first().toObject();
            gone["path"] = dir.filePath(QStringLiteral("sumiu.png"));
            pictures.prepend(gone);
            root["pictures"] = pictures;
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QJsonDocument(root).toJson());
        }
        win.w->openFile(m_picture);
        win.chooseLayout(QStringLiteral("3x3"));
        win.platform.openAnswers = {sheet};
        win.platform.openCount = 0;
        sheetWindow->findChild<QPushButton*>("cmdAbrirFolha")->click();
        auto* box = win.get<QMessageBox>("erro");
        QVERIFY(box);
        QVERIFY2(box->informativeText().contains(dir.filePath(QStringLiteral("sumiu.png"))),
                 qPrintable(box->informativeText()));
        box->close();
        QCOMPARE(win.w->picture().size(), QSize(120, 90));
        // The sheet's pictures, no more: the window's own are let go.
        QCOMPARE(win.w->pictures().size(), 1);
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("8x8"));
    }

    // "Espelhar" off prints every tile the right way round and is kept for
    // the next run; the frame chosen, found on a face, or dragged by hand in
    // "Folha" is what the job prints.
    void frameAndMirrorReachTheJob() {
        Window win;
        win.w->openFile(m_picture); // 300 x 200
        win.chooseLayout(QStringLiteral("8x8"));
        auto* mirrorBox = win.get<QCheckBox>("chkEspelhar");
        auto* frameBox = win.get<QComboBox>("cboEnquadrar");
        QVERIFY(mirrorBox->isChecked());
        QCOMPARE(frameBox->currentText(), QStringLiteral("Esticar"));
        const Picture photo = win.w->picture();
        // The first tile as the job painted it: its call, and how far what it
        // printed is from the part `frame` of the photo.
        QString tileCall;
        auto firstTile = [&](const QRectF& frame) {
            win.platform.calls.clear();
            win.platform.painted.clear();
            QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
            tileCall = win.platform.callsOf("PaintPicture").value(0);
            const Picture painted = win.platform.painted.value(tileCall.section(' ', 1, 1));
            return test::partDifference(painted.preview(), photo, frame);
        };
        const QRectF whole(0, 0, 300, 200);
        QVERIFY(firstTile(whole) < 2);
        QVERIFY2(tileCall.endsWith(" 5103 567 -4536 4536"), qPrintable(tileCall));
        mirrorBox->click();
        QCOMPARE(win.platform.preferences.value("espelhar"), QVariant(false));
        QVERIFY(firstTile(whole) < 2);
        QVERIFY2(tileCall.endsWith(" 567 567 4536 4536"), qPrintable(tileCall));

        // The centred square of the 300 x 200 picture, no other part.
        frameBox->setCurrentIndex(1);
        emit frameBox->activated(1);
        QVERIFY(firstTile(QRectF(50, 0, 200, 200)) < 2);
        QVERIFY(firstTile(QRectF(0, 0, 200, 200)) > 20);
        QVERIFY(win.lines().contains("Recorte centrado"));

        // Dragged an eighth of a tile to the right in "Folha": the picture
        // follows, so the frame moves an eighth of itself (25 pixels) left.
        SheetView* big = win.bigView();
        const QRectF tile = Window::tileIn(big, 0);
        const QPoint from = tile.center().toPoint();
        Window::drag(big, from, from + QPoint(int(tile.width() / 8), 0));
        QCOMPARE(frameBox->currentText(), QStringLiteral("À mão"));
        QCOMPARE(big->sheet().printedTiles(), 6); // a drag is no click: every tile still prints
        QVERIFY(qAbs(win.w->frame().x() - 25) < 2);
        QVERIFY(firstTile(win.w->frame()) < 2);
        QVERIFY(firstTile(QRectF(50, 0, 200, 200)) > 5);

        // A face: framed on it once the detector, off the window's thread, answers.
        Face face;
        face.leftEye = QPointF(140, 80);
        face.rightEye = QPointF(160, 80);
        face.chin = QPointF(150, 110);
        win.platform.faces = {face};
        frameBox->setCurrentIndex(2);
        emit frameBox->activated(2);
        QTRY_VERIFY(win.lines().contains("Rosto enquadrado"));
        // Eyes 30 above the chin: a head of 61.5, a frame 82 tall, its top
        // 31.57 above the eyes, centred on them.
        const QRectF framed = win.w->frame();
        QCOMPARE(framed.x(), 109.0);
        QVERIFY(qAbs(framed.y() - 48.43) < 0.01);
        QCOMPARE(framed.width(), 82.0);
        QVERIFY(firstTile(framed) < 2);
        QCOMPARE(win.platform.facesSearched, 1);

        Window next; // the next run keeps the mirror off
        next.platform.preferences = win.platform.preferences;
        next.w = std::make_unique<MainWindow>(next.platform, nullptr, SpoolerCalls::Inline);
        QVERIFY(!next.get<QCheckBox>("chkEspelhar")->isChecked());
    }

    // After "enviado" the job line follows the spooler to the end: printing,
    // printed, or stopped with its reason and what to do; a printer's
    // problems are said before anything is printed.
    void jobsFollowedToTheEnd() {
        PrinterGeometry stopped = test::geometryWithMargins("parada", 18, 36, 18, 36, true);
        stopped.status.stopped = true;
        stopped.status.reasons = QStringList{"media-empty-error"};
        stopped.status.message = QStringLiteral("Sem papel na bandeja 1");
        Window win({"quillon-a", "parada"}, 0, {stopped});
        win.w->openFile(m_picture);
        JobState printing;
        printing.phase = JobState::Phase::Printing;
        win.platform.jobStates[1] = printing;
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        QTRY_COMPARE(win.jobLines().value(0), QStringLiteral("Trabalho fake-1: imprimindo"));
        // Its printer runs out of paper while it prints: said on the job's line.
        PrinterGeometry empty = test::geometryWithMargins("quillon-a", 18, 36, 18, 36, true);
        empty.status.reasons = QStringList{"media-empty-error"};
        win.platform.geometries["quillon-a"] = empty;
        QTRY_COMPARE(win.jobLines().value(0),
                     QStringLiteral("Trabalho fake-1: imprimindo \u2014 sem papel"));
        win.platform.geometries.remove("quillon-a");
        JobState failed;
        failed.phase = JobState::Phase::Stopped;
        failed.reason = QStringLiteral("Filter failed");
        win.platform.jobStates[1] = failed;
        QTRY_VERIFY2(
            win.lines().contains(QStringLiteral("Trabalho fake-1 parou: Filter failed. Ele "
                                                  "continua na fila")),
            qPrintable(win.lines()));
        // A job that stopped is in red.
        const QColor red = win.lineColour(QStringLiteral("Trabalho fake-1 parou"));
        QVERIFY2(red.red() > 150 && red.green() < 60 && red.blue() < 60, qPrintable(red.name()));
        // A second job while the first is still followed: both lines.
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        QTRY_COMPARE(win.jobLines().value(0), QStringLiteral("Trabalho fake-2 impresso: 1 cópia"));
        // The job's news is brought into sight, below the sheet's lines.
        QVERIFY(win.lineInSight(QStringLiteral("Trabalho fake-2 impresso")));
        QVERIFY(win.lines().contains(QStringLiteral("Trabalho fake-1 parou")));
        // The stopped job leaves the server (deleted with its printer).
        JobState gone;
        gone.phase = JobState::Phase::Gone;
        win.platform.jobStates[1] = gone;
        QTRY_VERIFY2(win.lines().contains(
                         QStringLiteral("Trabalho fake-1: o trabalho saiu da fila do servidor")),
                     qPrintable(win.lines()));

        win.cboEscolhe()->lineEdit()->setText(QStringLiteral("parada"));
        QVERIFY2(win.lines().contains(QStringLiteral(
                     "A impressora está com problema: parada, sem papel (Sem papel na bandeja 1). "
                     "Resolva e retome-a no gerenciador de impressão")),
                 qPrintable(win.lines()));
        // What stops the sheet from printing is in red, with the warnings.
        const QColor problemColour = win.lineColour(QStringLiteral("A impressora está com problema"));
        QVERIFY2(problemColour.red() > 150 && problemColour.green() < 60, qPrintable(problemColour.name()));
        // More lines than the box shows at the window's first size: it
        // scrolls, and holds them all, each whole.
        QVERIFY2(win.linesBox()->verticalScrollBar()->maximum() > 0, qPrintable(win.lines()));
        QVERIFY(win.lines().contains(QStringLiteral("Trabalho fake-2 impresso: 1 cópia")));
    }

    // One's own layouts: made in "Novo tamanho...", kept, listed after the
    // twelve, chosen like them, and printed on the printer's paper of that size.
    void ownLayoutsInTheWindow() {
        PrinterGeometry photo = test::geometryWithMargins("foto", 8.39, 8.39, 8.39, 8.39, true);
        PaperGeometry fourBySix;
        fourBySix.size = QSizeF(288, 432);
        fourBySix.printable = QRectF(8.39, 8.39, 288 - 16.78, 432 - 16.78);
        fourBySix.label = QStringLiteral("10 x 15 cm (4 x 6 in)");
        fourBySix.media = QStringLiteral("media=na_index-4x6_4x6in");
        photo.papers << fourBySix;
        Window win({"foto"}, 0, {photo});
        win.w->openFile(m_picture);
        const int newEntry = win.cboTam()->findText(QStringLiteral("Novo tamanho..."));
        win.cboTam()->setCurrentIndex(newEntry);
        emit win.cboTam()->activated(newEntry);
        auto* dialog = win.w->findChild<QDialog*>("novoTamanho");
        QVERIFY(dialog && dialog->isVisible());
        auto* result = dialog->findChild<QLabel*>("lblResultado");
        dialog->findChild<QLineEdit*>("txtNome")->setText(QStringLiteral("3x3"));
        dialog->findChild<QComboBox*>("cboPapel")->setCurrentText(QStringLiteral("10x15"));
        dialog->findChild<QLineEdit*>("txtQuadro")->setText(QStringLiteral("35x45"));
        QVERIFY(result->text().contains(QStringLiteral("já é um dos tamanhos de sempre")));
        dialog->findChild<QPushButton*>("cmdGuardar")->click();
        QVERIFY(win.platform.preferences.value("tamanhos").toStringList().isEmpty());
        dialog->findChild<QLineEdit*>("txtNome")->setText(QStringLiteral("Passaporte"));
        // 95.7 x 146.5 mm printable: 2 x 4 turned, 2 x 3 upright.
        QCOMPARE(result->text(),
                 QStringLiteral("8 quadros de 3,5 x 4,5 cm em 10 x 15 cm (4 x 6 in), girados; em "
                                "pé, 6"));
        auto* emPe = dialog->findChild<QCheckBox*>("chkEmPe");
        emPe->click();
        QCOMPARE(result->text(),
                 QStringLiteral("6 quadros de 3,5 x 4,5 cm em 10 x 15 cm (4 x 6 in); girados, 8"));
        emPe->click();
        dialog->findChild<QPushButton*>("cmdGuardar")->click();
        QCOMPARE(win.platform.preferences.value("tamanhos").toStringList(),
                 QStringList{"Passaporte\t10x15\t0\t35\t45\t2\t0"});
        // Listed after the twelve and the line, chosen at once.
        QCOMPARE(win.cboTam()->itemText(13), QStringLiteral("Passaporte"));
        QCOMPARE(win.cboTam()->itemText(14), QStringLiteral("Novo tamanho..."));
        QCOMPARE(win.cboTam()->currentText(), QStringLiteral("Passaporte"));
        QVERIFY(win.lines()
                    .startsWith(QStringLiteral(
                        "8 quadros de 3,5 x 4,5 cm, girados\nPapel: 10 x 15 cm (4 x 6 in)")));
        QCOMPARE(win.img1()->geometry(), Upright); // one photo as cut: upright
        win.platform.calls.clear();
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        const QStringList painted = win.platform.callsOf("PaintPicture");
        QCOMPARE(painted.size(), 8);
        QVERIFY2(painted.first().endsWith(QStringLiteral(" girado")), qPrintable(painted.first()));
        QVERIFY(win.platform.callsOf("PaperSize").isEmpty()); // not the A4 of the table's layouts
        QCOMPARE(win.platform.papers.last().media, QStringLiteral("media=na_index-4x6_4x6in"));

        Window next; // the next run lists it too
        next.platform.preferences = win.platform.preferences;
        next.w = std::make_unique<MainWindow>(next.platform, nullptr, SpoolerCalls::Inline);
        QCOMPARE(next.cboTam()->itemText(13), QStringLiteral("Passaporte"));

        // "Apagar" asks first: "Cancelar" keeps the layout, "Apagar" deletes it.
        const auto apagar = [&] {
            const int entry = win.cboTam()->findText(QStringLiteral("Novo tamanho..."));
            win.cboTam()->setCurrentIndex(entry);
            emit win.cboTam()->activated(entry);
            auto* again = win.w->findChild<QDialog*>("novoTamanho");
            auto* saved = again->findChild<QComboBox*>("cboGuardados");
            saved->setCurrentIndex(saved->findText(QStringLiteral("Passaporte")));
            again->findChild<QPushButton*>("cmdApagar")->click();
            auto* box = again->findChild<QMessageBox*>(QStringLiteral("confirmaApagar"));
            return box;
        };
        QMessageBox* box = apagar();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Apagar o tamanho \u201cPassaporte\u201d?"));
        box->defaultButton()->click(); // "Cancelar"
        QCOMPARE(win.platform.preferences.value("tamanhos").toStringList().size(), 1);
        win.w->findChild<QDialog*>("novoTamanho")->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        box = apagar();
        QVERIFY(box);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("Apagar"))
                b->click();
        QVERIFY(win.platform.preferences.value("tamanhos").toStringList().isEmpty());
        QCOMPARE(win.cboTam()->findText(QStringLiteral("Passaporte")), -1);
    }

    // The own-layout dialog's words: sizes said exactly as typed, in
    // millimetres where typed so, plurals, papers by the names shops use.
    void ownLayoutDialogWords() {
        PrinterGeometry photo = test::geometryWithMargins("foto", 8.39, 8.39, 8.39, 8.39, true);
        PaperGeometry fourBySix;
        fourBySix.size = QSizeF(288, 432);
        fourBySix.printable = QRectF(8.39, 8.39, 288 - 16.78, 432 - 16.78);
        fourBySix.label = QStringLiteral("4 x 6 \""); // as a driver names it
        photo.papers << fourBySix;
        Window win({"foto"}, 0, {photo});
        const int newEntry = win.cboTam()->findText(QStringLiteral("Novo tamanho..."));
        win.cboTam()->setCurrentIndex(newEntry);
        emit win.cboTam()->activated(newEntry);
        auto* dialog = win.w->findChild<QDialog*>("novoTamanho");
        QVERIFY(dialog);
        auto* paper = dialog->findChild<QComboBox*>("cboPapel");
        QVERIFY(paper->findText(QStringLiteral("10 x 15 cm (4 x 6 in)")) >= 0);
        QCOMPARE(paper->findText(QStringLiteral("4 x 6 \"")), -1);
        paper->setCurrentIndex(paper->findText(QStringLiteral("10 x 15 cm (4 x 6 in)")));
        dialog->findChild<QLineEdit*>("txtNome")->setText(QStringLiteral("Fotos"));
        auto* tileSize = dialog->findChild<QLineEdit*>("txtQuadro");
        auto* result = dialog->findChild<QLabel*>("lblResultado");
        // 95.7 x 146.5 mm printable: 2 x 3 tiles of 35.5 x 45.5 with 2 mm gaps.
        tileSize->setText(QStringLiteral("35,5x45,5"));
        QCOMPARE(result->text(),
                 QStringLiteral("6 quadros de 3,55 x 4,55 cm em 10 x 15 cm (4 x 6 in)"));
        tileSize->setText(QStringLiteral("95x140"));
        QCOMPARE(result->text(),
                 QStringLiteral("1 quadro de 9,5 x 14 cm em 10 x 15 cm (4 x 6 in)"));
        tileSize->setText(QStringLiteral("3,5x4,5")); // millimetres, not centimetres
        QCOMPARE(result->text(), QStringLiteral("O quadro deve ter de 10 a 500 mm de cada lado."));
        tileSize->setText(QStringLiteral("grande"));
        QVERIFY(result->text().contains(QStringLiteral("milímetros")));
        tileSize->setText(QStringLiteral("35x45"));
        paper->setCurrentIndex(paper->findData(QStringLiteral("13x18")));
        QCOMPARE(result->text(),
                 QStringLiteral("foto: a impressora não tem papel 13 x 18 cm (5 x 7 in)."));
    }

    void enterPrintsOnlyWhenEnabled() {
        Window win;
        win.w->openFile(m_picture); // enables the print button
        Window fresh;
        QTest::keyClick(fresh.txtCopias(), Qt::Key_Return);
        QVERIFY(fresh.platform.callsOf("Print").isEmpty());

        win.txtCopias()->setText(QStringLiteral("3"));
        QTest::keyClick(win.txtCopias(), Qt::Key_Return);
        QCOMPARE(win.platform.calls.first(), QStringLiteral("Copies 3"));
        QCOMPARE(win.platform.callsOf("PaintPicture").size(), 35); // 3x3 although none was chosen
        QCOMPARE(win.platform.calls.last(), QStringLiteral("EndDoc"));
    }

    void spinner() {
        Window win;
        auto* updown = win.get<UpDown>("UpDown1");
        QTest::mouseClick(updown->downButton(), Qt::LeftButton);
        QCOMPARE(win.txtCopias()->text(), QStringLiteral("1"));
        QTest::mouseClick(updown->upButton(), Qt::LeftButton);
        QCOMPARE(win.txtCopias()->text(), QStringLiteral("2"));
        for (int i = 0; i < 60; ++i)
            QTest::mouseClick(updown->upButton(), Qt::LeftButton);
        QCOMPARE(win.txtCopias()->text(), QStringLiteral("50"));
        win.txtCopias()->setText(QStringLiteral("uma"));
        QCOMPARE(win.txtCopias()->text(), QStringLiteral("uma")); // typed text stays as typed
        win.txtCopias()->setText(QStringLiteral("10"));
        QTest::mouseClick(updown->upButton(), Qt::LeftButton);
        QCOMPARE(win.txtCopias()->text(), QStringLiteral("11"));
    }

    void errorsAreShownAndTheWindowGoesOn() {
        Window win;
        win.w->openFile(m_picture);
        win.txtCopias()->setText(QStringLiteral("muitas"));
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        QCOMPARE(win.takeError(), QStringLiteral("Erro 13: Tipos incompat\u00edveis"));
        QVERIFY(win.platform.calls.isEmpty());

        win.platform.failOn = QStringLiteral("PaintPicture");
        win.platform.failAfter = 3;
        win.txtCopias()->setText(QStringLiteral("2"));
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        QCOMPARE(win.takeError(), QStringLiteral("Erro 482: Erro de impressora"));
        QCOMPARE(win.platform.calls.last(), QStringLiteral("KillDoc"));
        QCOMPARE(win.w->state().Copias, 2);

        win.platform.failOn.clear();
        win.platform.calls.clear();
        QTest::mouseClick(win.cmdPrint(), Qt::LeftButton);
        QCOMPARE(win.platform.calls.last(), QStringLiteral("EndDoc"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
