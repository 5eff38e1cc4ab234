// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "artwork.h"
#include "calibrationdialog.h"
#include "imagefile.h"
#include "jobrunner.h"
#include "layouts.h"
#include "ownlayoutdialog.h"
#include "platform.h"
#include "sheetdrawing.h"
#include "sheetfile.h"
#include "sheetplan.h"
#include "sheettext.h"
#include "sheetview.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextBrowser>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr int TwipsPerPixel = 15;
// The form as designed, and the window's smallest size.
constexpr QSize FormSize(780, 463);
constexpr QSize FormSheetView(121, 170); // the miniature's size in the form
// The largest side of the picture the preview holds: twice its widest shape, for sharp screens.
constexpr int PreviewScreenSide = 666;

struct TwipsRect {
    int left, top, width, height;
};

// A rectangle given in twips, in pixels; edges are rounded to pixels so
// that touching rectangles stay touching.
QRect pixels(TwipsRect r) {
    auto px = [](int twips) { return int(std::lround(twips / double(TwipsPerPixel))); };
    const int x = px(r.left), y = px(r.top);
    return QRect(x, y, px(r.left + r.width) - x, px(r.top + r.height) - y);
}

struct ControlFont {
    const char* control;
    double points;
    bool bold;
};

// clang-format off
constexpr ControlFont controlFonts[] = {
    {"cboTam",        13.5, false},
    {"cboEscolhe",    12,   false},
    {"txtCopias",     13.5, true},
    {"cmdCarregaIMG", 12,   true},
    {"cmdPrint",      13.5, true},
    {"Label2",        13.5, false},
    {"Label1",        13.5, false},
    {"txtLinhas",     9,    false},
    {"cboEnquadrar",  9,    false},
    {"chkEspelhar",   9,    false},
};
// clang-format on

// Shows the busy cursor while a handler works without returning to the event loop.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

MainWindow::MainWindow(Platform& platform, QWidget* parent, SpoolerCalls calls)
    : QWidget(parent), ui(std::make_unique<Ui::MainWindow>()), m_platform(platform),
      m_spooler(calls) {
    setUpForm();
    makeParts();
    connectControls();
    connectParts();
    // The face models are read while the user picks a photo: "Rosto" and a
    // document answer at once.
    m_platform.prepareFaces();
    on([&] { Form_Load(); });
    // The size and place the user left it at; the first time, the form's
    // size in the middle of the screen.
    const QByteArray kept = m_platform.preference(QStringLiteral("janela"), {}).toByteArray();
    if (kept.isEmpty() || !restoreGeometry(kept)) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    ui->cmdCarregaIMG->setFocus();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// The form's controls where the window's size puts them. At the form's own
// size they are where they were designed; the room gained goes to the
// sheet: the miniature takes two thirds of the height gained and the width
// a page needs at that height, the lines beside it the rest of the width
// and the same height, the picture list below the rest of the height; the picture's preview keeps its size at the
// window's right, the copies, the printer and Imprimir at its bottom right.
void MainWindow::arrange() {
    const int dw = std::max(0, width() - FormSize.width());
    const int dh = std::max(0, height() - FormSize.height());
    const int sheetHeight = dh * 2 / 3;
    // As wide as an A4 page (595 x 842 pt) that high needs; the lines take the rest.
    const int sheetWidth =
        std::clamp((FormSheetView.height() + sheetHeight - 2) * 595 / 842 + 2 - FormSheetView.width(),
                   0, dw);
    auto put = [this](QWidget* w, int dx, int dy, int grownWidth, int grownHeight) {
        const QRect form = m_formPlaces.value(w);
        w->setGeometry(form.x() + dx, form.y() + dy, form.width() + grownWidth,
                       form.height() + grownHeight);
    };
    put(ui->Image2, 0, 0, dw, dh);
    put(ui->sheetView, 0, 0, sheetWidth, sheetHeight);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->cboEnquadrar, ui->chkEspelhar, ui->chkNivelar})
        put(w, sheetWidth, 0, 0, 0);
    put(ui->txtLinhas, sheetWidth, 0, dw - sheetWidth, sheetHeight);
    put(ui->cmdCarregaIMG, sheetWidth, sheetHeight, 0, 0);
    put(ui->cmdRosto, dw, sheetHeight, 0, 0);
    put(ui->fraImagens, 0, sheetHeight, dw, dh - sheetHeight);
    put(ui->lstImagens, 0, 0, dw, dh - sheetHeight);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->lblQuadros, ui->spnQuadros,
                                                      ui->cmdAdicionar, ui->cmdRemover,
                                                      ui->cmdSubir, ui->cmdDescer})
        put(w, dw, 0, 0, 0);
    // The logo keeps its shape, in the middle of the list's place.
    put(ui->imgLogo, dw / 2, sheetHeight + (dh - sheetHeight) / 2, 0, 0);
    put(ui->img1, dw, 0, 0, 0);
    put(ui->Shape1, dw, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label1, ui->txtCopias, ui->UpDown1,
                                                      ui->cmdPrint, ui->cboEscolhe})
        put(w, dw, dh, 0, 0);
}

// The form as designed: its size, title, artwork, fonts and keys.
void MainWindow::setUpForm() {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The form as designed is the smallest the window gets; the room it
    // gains goes to the sheet (arrange()).
    setMinimumSize(FormSize);
    resize(FormSize);
    for (QWidget* w : findChildren<QWidget*>())
        m_formPlaces.insert(w, w->geometry());
    setWindowTitle(QStringLiteral("Quillon - Ver. %1_Varnel").arg(QStringLiteral(QUILLON_VERSION)));
    setWindowIcon(artwork::icon());
    ui->Image2->setPixmap(QPixmap::fromImage(artwork::background()));
    ui->imgLogo->setPixmap(QPixmap::fromImage(artwork::logo()));
    for (const auto& f : controlFonts) {
        QFont font;
        font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        font.setPointSizeF(f.points);
        font.setBold(f.bold);
        findChild<QWidget*>(QLatin1String(f.control))->setFont(font);
    }
    ui->UpDown1->setBuddy(ui->txtCopias);
    // The miniature opens "Folha" from the keyboard too.
    ui->sheetView->setFocusPolicy(Qt::StrongFocus);
    // Reached by Tab, the lines' box says so: it has no cursor to show.
    ui->txtLinhas->setStyleSheet(QStringLiteral(
        "QTextBrowser { border: 1px solid palette(mid); background: palette(base); }"
        "QTextBrowser:focus { border: 2px solid palette(highlight); }"));
    ui->cboTam->setCurrentIndex(-1);
    ui->cboTam->setEditText(QString());
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->Image2, ui->imgLogo, ui->img1, ui->Label1, ui->Label2})
        w->setFocusPolicy(Qt::NoFocus);
    // Enter presses the print button from any control but the other button.
    for (QObject* o : std::initializer_list<QObject*>{
             ui->cmdPrint, ui->cmdCarregaIMG, ui->txtCopias, ui->cboEscolhe,
             ui->cboEscolhe->lineEdit(), ui->UpDown1, ui->cboTam, ui->cboTam->lineEdit()})
        o->installEventFilter(this);
    // Delete in the list removes the picture chosen there.
    ui->lstImagens->installEventFilter(this);
}

void MainWindow::makeParts() {
    m_printers = new PrinterChooser(m_platform, m_spooler, ui->cboEscolhe);
    m_layouts = new LayoutChooser(m_platform, m_document, *m_printers, ui->cboTam, this);
    m_list = new PictureList(m_document, ui->lstImagens, ui->spnQuadros, ui->cmdSubir,
                             ui->cmdDescer, ui->fraImagens, ui->imgLogo);
    m_preparer = new Preparer(m_platform, this);
    m_frame = new FrameChooser(m_platform, m_document, *m_list, *m_preparer, ui->cboEnquadrar,
                               ui->chkEspelhar);
    m_frame->setIdControls(ui->cboDocumento, ui->cboFundo, ui->chkNivelar);
}

// Each control's event to its handler, as the form names them.
void MainWindow::connectControls() {
    connect(ui->cboTam, &QComboBox::activated, this,
            [this] { on([&] { m_layouts->cboTam_Click(); }); });
    connect(ui->cmdCarregaIMG, &QPushButton::clicked, this,
            [this] { on([&] { cmdCarregaIMG_Click(); }); });
    connect(ui->img1, &PreviewImage::clicked, this, [this] { on([&] { img1_Click(); }); });
    connect(ui->cboEscolhe, &QComboBox::editTextChanged, this,
            [this] { on([&] { m_printers->cboEscolhe_Change(); }); });
    connect(ui->cboEscolhe, &QComboBox::activated, this,
            [this] { on([&] { m_printers->cboEscolhe_Change(); }); });
    connect(ui->cmdPrint, &QPushButton::clicked, this, [this] { on([&] { cmdPrint_Click(); }); });
    connect(ui->sheetView, &SheetView::clicked, this, [this] { on([&] { sheetView_Click(); }); });
    connect(ui->txtCopias, &QLineEdit::textChanged, this,
            [this] { on([&] { txtCopias_Change(); }); });
    connect(ui->cboEnquadrar, &QComboBox::activated, this,
            [this] { on([&] { m_frame->cboEnquadrar_Click(); }); });
    connect(ui->cmdRosto, &QPushButton::clicked, this,
            [this] { on([&] { m_frame->cmdRosto_Click(); }); });
    connect(ui->chkEspelhar, &QCheckBox::clicked, this,
            [this] { on([&] { m_frame->chkEspelhar_Click(); }); });
    connect(ui->cboDocumento, &QComboBox::activated, this,
            [this] { on([&] { m_frame->cboDocumento_Click(); }); });
    connect(ui->cboFundo, &QComboBox::activated, this,
            [this] { on([&] { m_frame->cboFundo_Click(); }); });
    connect(ui->chkNivelar, &QCheckBox::clicked, this,
            [this] { on([&] { m_frame->chkNivelar_Click(); }); });
    connect(ui->cmdAdicionar, &QPushButton::clicked, this,
            [this] { on([&] { cmdAdicionar_Click(); }); });
    connect(ui->cmdRemover, &QPushButton::clicked, this,
            [this] { on([&] { m_list->cmdRemover_Click(); }); });
    // The keys a desktop program has, from the window and from "Folha":
    // Ctrl+O opens a saved sheet, Ctrl+S saves it, Ctrl+P prints. A dialog
    // open on top takes the keys for itself.
    const auto shortcut = [this](QKeySequence keys, auto action) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::ApplicationShortcut);
        connect(s, &QShortcut::activated, this, [this, action] {
            if (!QApplication::activeModalWidget())
                on(action);
        });
    };
    shortcut(QKeySequence::Undo, [this] { undo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { redo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { redo(); });
    shortcut(QKeySequence::Open, [this] { cmdAbrirFolha_Click(); });
    shortcut(QKeySequence::Save, [this] { cmdSalvarFolha_Click(); });
    shortcut(QKeySequence::Print, [this] {
        if (ui->cmdPrint->isEnabled())
            cmdPrint_Click();
    });
    connect(ui->cmdSubir, &QPushButton::clicked, this, [this] { on([&] { m_list->move(-1); }); });
    connect(ui->cmdDescer, &QPushButton::clicked, this, [this] { on([&] { m_list->move(1); }); });
    connect(ui->lstImagens, &QListWidget::currentRowChanged, this,
            [this](int row) { on([&] { m_list->lstImagens_Change(row); }); });
    connect(ui->spnQuadros, &QSpinBox::valueChanged, this,
            [this](int count) { on([&] { m_list->spnQuadros_Change(count); }); });
    // Jobs are followed once a second until the spooler says they ended.
    m_following.setInterval(1000);
    connect(&m_following, &QTimer::timeout, this, [this] { on([&] { following_Timer(); }); });
}

// What each part says reaches the others through the window.
void MainWindow::connectParts() {
    connect(m_layouts, &LayoutChooser::chosen, this,
            [this](std::optional<double> aspect) { on([&] { layout_Chosen(aspect); }); });
    connect(m_printers, &PrinterChooser::changed, this, [this] { on([&] { showSheet(); }); });
    connect(m_printers, &PrinterChooser::failed, this,
            [this](const RuntimeError& error) { report(error); });
    connect(m_list, &PictureList::changed, this, [this] { on([&] { sheetChanged(); }); });
    connect(m_list, &PictureList::selectionChanged, this, [this] {
        on([&] {
            m_frame->show();
            sheetChanged();
        });
    });
    connect(m_preparer, &Preparer::changed, this, [this] { on([&] { showSheet(); }); });
    connect(m_frame, &FrameChooser::changed, this, [this] { on([&] { sheetChanged(); }); });
    connect(m_frame, &FrameChooser::documentChosen, this,
            [this] { on([&] { idDocument_Chosen(); }); });
}

// Calls still waiting on the spooler give up at once, and the thread that
// runs them ends before the platform they use can go; so does a preparation.
MainWindow::~MainWindow() {
    m_spooler.close([&platform = m_platform] { platform.abandonWaits(); });
    // The controls are closed after the parts are gone (a printer name
    // typed and not yet taken is taken as the focus leaves its box): they
    // no longer reach the window's handlers.
    for (QObject* control : findChildren<QObject*>())
        control->disconnect(this);
    // The parts go before the members they use.
    delete m_frame;
    delete m_preparer;
    delete m_list;
    delete m_layouts;
    delete m_printers;
    m_frame = nullptr;
    m_preparer = nullptr;
    m_list = nullptr;
    m_layouts = nullptr;
    m_printers = nullptr;
    QThreadPool::globalInstance()->waitForDone();
}

template <typename Handler> void MainWindow::on(Handler&& handler) {
    try {
        handler();
    } catch (const RuntimeError& error) {
        report(error);
    }
}

void MainWindow::report(const RuntimeError& error) {
    auto* box =
        new QMessageBox(QMessageBox::Critical, QStringLiteral("Quillon"),
                        QStringLiteral("Erro %1: %2").arg(error.number()).arg(error.description()),
                        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("erro"));
    box->setInformativeText(error.detail());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MainWindow::Form_Load() {
    m_state.Copias = 1;
    m_frame->load();
    // The empty sheet shows from the start, also when the printers cannot be listed.
    const auto sheetFirst = qScopeGuard([this] { showSheet(); });
    m_layouts->load();
    m_printers->CarregaImpressoras();
}

QVector<Sheet> MainWindow::sheets() const {
    return laySheets(m_document, m_printers->geometry(),
                     framesOf(m_document, m_preparer->preparations().all()));
}

QRectF MainWindow::frame() const {
    const int selected = m_list->selected();
    if (selected < 0)
        return {};
    return frameOf(m_document, selected, m_preparer->preparations().at(selected));
}

// Each picture as its tiles print it: made ready for ID photos where it is.
QVector<Picture> MainWindow::printedPictures() const {
    QVector<Picture> printed;
    const QVector<Picture>& loaded = m_list->pictures();
    for (int i = 0; i < loaded.size(); ++i)
        printed << m_preparer->preparations().at(i).printed(loaded.at(i));
    return printed;
}

// --- Layouts and the preview -------------------------------------------------

// The preview takes the tile's shape, and Imprimir may be pressed; the
// one layout without a shape of its own only changes the sheet.
void MainWindow::layout_Chosen(std::optional<double> tileAspect) {
    if (tileAspect) {
        showTileShape(*tileAspect);
        m_printable = true;
    }
    m_frame->show();
    sheetChanged();
}

// A document chosen or left: the layout box names the sheet its photos make.
void MainWindow::idDocument_Chosen() {
    if (m_document.chosen())
        m_layouts->showChosen();
}

// Square, portrait or landscape.
void MainWindow::showTileShape(double tileAspect) {
    if (std::abs(tileAspect - 1) < 0.01)
        AjustaQuadrado();
    else if (tileAspect < 1)
        AjustaRetrato();
    else
        AjustaPaisagem();
}

// The picture's preview, placed as designed for the form's size, then moved with the window's.
void MainWindow::placePreview(QRect picture, QRect outline) {
    m_formPlaces[ui->img1] = picture;
    m_formPlaces[ui->Shape1] = outline;
    arrange();
}

void MainWindow::AjustaQuadrado() {
    placePreview(pixels({6405, 210, 4995, 4995}), pixels({6405, 210, 4995, 4990}));
}

void MainWindow::AjustaRetrato() {
    placePreview(pixels({7040, 210, 3746, 4995}), pixels({7040, 210, 3746, 4990}));
}

void MainWindow::AjustaPaisagem() {
    placePreview(pixels({6405, 1600, 4995, 2220}), pixels({6405, 1600, 4995, 2220}));
}

// --- Loading the picture -----------------------------------------------------

// Returns false when the user cancelled the dialog: then nothing is loaded.
// The first file chosen takes the selected picture's place, as one always
// did; more chosen at once are added after it.
bool MainWindow::loadPictures() {
    const QStringList files = m_platform.showOpenMany(this, m_fileName);
    if (files.isEmpty())
        return false;
    m_fileName = files.first();
    const BusyCursor busy;
    const auto step = oneChange();
    m_list->replace(m_platform.loadPicture(files.first()), files.first(), m_frame->modeForNew());
    m_frame->show();
    addFiles(files.mid(1));
    return true;
}

void MainWindow::cmdAdicionar_Click() {
    const QStringList files = m_platform.showOpenMany(this, m_fileName);
    if (files.isEmpty())
        return;
    addFiles(files);
}

void MainWindow::addFiles(const QStringList& fileNames) {
    const BusyCursor busy;
    const auto step = oneChange();
    for (const QString& file : fileNames) {
        const Picture picture = m_platform.loadPicture(file);
        // The first picture takes the place of none; the others go beside it, framed alike.
        if (m_list->pictures().isEmpty())
            m_list->replace(picture, file, m_frame->modeForNew());
        else
            m_list->add(picture, file, m_frame->modeForNew());
        m_frame->show();
        m_fileName = file;
        m_printable = true;
    }
    enablePrint();
}

// The preview shows what one tile prints: the frame's part of the picture,
// mirrored when the tiles are. Made again only when that changes.
void MainWindow::showPreview(const Sheet& sheet) {
    const QSize size =
        (ui->img1->size() * 2).boundedTo(QSize(PreviewScreenSide, PreviewScreenSide));
    const int selected = m_list->selected();
    const Picture shown =
        selected < 0 ? Picture()
                     : m_preparer->preparations().at(selected).printed(m_list->selectedPicture());
    Sheet own = sheet; // the selected picture's frame
    own.frame = sheet.frameOf(selected);
    const QString key = tileKey(shown.handle(), size, own);
    if (key == m_previewKey)
        return;
    m_previewKey = key;
    if (shown.isNull()) {
        ui->img1->setPixmap(QPixmap());
        return;
    }
    ui->img1->setPixmap(
        QPixmap::fromImage(tileImage(shown.preview(), shown.size(), own.frame, own.mirror, size,
                                     shown.surround())));
}

void MainWindow::cmdCarregaIMG_Click() {
    if (loadPictures()) {
        m_printable = true;
        enablePrint();
    }
}

void MainWindow::img1_Click() {
    if (loadPictures() && picture().handle() != 0) {
        m_printable = true;
        enablePrint();
    }
}

void MainWindow::openFile(const QString& fileName) {
    on([&] { droppedFile_Load(fileName); });
}

void MainWindow::droppedFile_Load(const QString& fileName) {
    const BusyCursor busy;
    m_list->replace(m_platform.loadPicture(fileName), fileName, m_frame->modeForNew());
    m_frame->show();
    m_fileName = fileName;
    m_printable = true;
    enablePrint();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const auto urls = event->mimeData()->urls();
    if (!urls.isEmpty() &&
        std::all_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

// One file takes the selected picture's place, as a load does; several
// are added to the sheet, a shop's sticker designs dropped together.
void MainWindow::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        files << url.toLocalFile();
    if (files.size() == 1)
        openFile(files.first());
    else
        on([&] { addFiles(files); });
}

// --- Printing --------------------------------------------------------------------

namespace {
// More copies than this are asked about before anything is sent: a shop
// prints a customer's few sheets, and a key pressed once too often turns
// 2 into 22 or 10 into 100.
constexpr int CopiesWithoutAsking = 20;
} // namespace

// The sheet shown is the sheet printed: it goes to the spooler's thread as
// it stands, with the pictures and the copies of this click, and only once
// the printer's own papers are known and every picture is prepared. The
// copies are read here, so that a wrong text is said at once.
void MainWindow::cmdPrint_Click() {
    // One job a click: a double click, or a click while the last job is
    // still on its way, sends nothing more.
    if (m_sending)
        return;
    m_state.Copias = convertCopies(ui->txtCopias->text());
    if (!m_printers->ready()) {
        if (m_printers->asking())
            return; // Imprimir comes back when the printer has answered
        // Asked again: a spooler that did not answer may be back. Until it
        // answers, the problem is said and nothing is sent.
        const QString problem = m_printers->problem();
        if (!problem.isEmpty() && m_printers->printer() == ui->cboEscolhe->currentText())
            m_printers->askPrinterAgain();
        if (!m_printers->ready())
            throw RuntimeError(ErrorCode::PrinterError,
                               problem.isEmpty() ? QStringLiteral("Nenhuma impressora escolhida.")
                                                 : problem);
    }
    if (m_preparer->preparations().waiting() > 0)
        return; // Imprimir comes back when the pictures are ready
    if (m_state.Copias > CopiesWithoutAsking) {
        auto* box =
            new QMessageBox(QMessageBox::Question, QStringLiteral("Quillon"),
                            QStringLiteral("Imprimir %1 cópias da folha?").arg(m_state.Copias),
                            QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("confirmaCopias"));
        box->setInformativeText(QStringLiteral("São %1 folhas de papel.").arg(m_state.Copias));
        box->addButton(QStringLiteral("Imprimir"), QMessageBox::AcceptRole);
        box->setDefaultButton(box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole));
        box->setAttribute(Qt::WA_DeleteOnClose);
        connect(box, &QMessageBox::accepted, this, [this] { on([&] { sendJob(); }); });
        box->open();
        return;
    }
    sendJob();
}

// The job is made on the spooler's thread from the document as it stands,
// laid on the papers shown: each picture cut to its frame there, one at a time.
void MainWindow::sendJob() {
    // Through the profile kept for the printer's paper: one that can no
    // longer be read stops the job here, before anything is sent.
    JobColour colour;
    if (const auto kept = keptProfileOf(sheets().first())) {
        colour.profile = ColourProfile::open(kept->path);
        colour.intent = kept->intent;
    }
    const QString printer = m_printers->printer();
    m_news = QStringLiteral("Enviando o trabalho para %1...")
                 .arg(printer.isEmpty() ? QStringLiteral("a impressora") : printer);
    m_sending = true;
    showSheet();
    m_spooler.run<FollowedJob>(
        [&platform = m_platform, state = m_state, copies = ui->txtCopias->text(),
         document = m_document, geometry = m_printers->geometry(), pictures = m_list->pictures(),
         prepared = m_preparer->preparations().all(), colour]() mutable {
            JobBuilder builder(document, geometry);
            builder.setColour(colour);
            for (int i = 0; i < pictures.size(); ++i)
                builder.take(i, pictures.at(i), prepared.value(i));
            return printJob(platform, state, builder.finish(), copies);
        },
        [this](const SpoolerQueue::Answer<FollowedJob>& answer) {
            on([&] { job_Answer(answer); });
        });
}

void MainWindow::job_Answer(const SpoolerQueue::Answer<FollowedJob>& answer) {
    m_news.clear();
    m_sending = false;
    // Whatever the outcome, the printers are asked again: a failed job may
    // mean a printer gone from the spooler, or one that stopped.
    m_printers->refreshAfterJob();
    if (const auto* error = std::get_if<RuntimeError>(&answer)) {
        showSheet();
        throw *error;
    }
    const FollowedJob& sent = std::get<FollowedJob>(answer);
    if (sent.id != 0) {
        m_jobs.follow(sent);
        m_following.start();
    }
    showSheet();
}

// Each job handed to the spooler is asked about, on the spooler's thread,
// until the spooler is done with it; each has a line beside the sheet.
void MainWindow::following_Timer() {
    if (!m_jobs.following())
        m_following.stop();
    // Asked only when nothing else waits on the spooler: a spooler that does
    // not answer would otherwise pile up questions ahead of the user's next job.
    if (!m_spooler.idle())
        return;
    for (const FollowedJob& job : m_jobs.toAsk())
        m_spooler.run<JobAnswer>([&platform = m_platform, job] { return askJob(platform, job); },
                                 [this, id = job.id](const SpoolerQueue::Answer<JobAnswer>& a) {
                                     m_jobs.take(id, std::get<JobAnswer>(a));
                                     showSheet();
                                 });
}

// The lines beside the sheet, in three groups: the sheet, its pictures and
// its printer; what needs the user's eye (a desk would refuse the photo, a
// printer not asked, a picture left out); the jobs and files, newest first.
MainWindow::StatusLines MainWindow::lines(const QVector<Sheet>& sheets) const {
    StatusLines lines;
    // The shared texts mark what needs the user's eye with "Aviso:", and
    // what stops the sheet from printing with "Erro:" or the printer's problem.
    auto sort = [&lines](const QStringList& texts) {
        for (const QString& text : texts) {
            if (text.startsWith(QLatin1String("Aviso: ")))
                lines.warnings << StatusLine{StatusLine::Warning, text};
            else if (text.startsWith(QLatin1String("Erro")) ||
                     text.startsWith(QStringLiteral("A impressora está com problema")))
                lines.warnings << StatusLine{StatusLine::Error, text};
            else
                lines.sheet << StatusLine{StatusLine::Plain, text};
        }
    };
    const int selected = m_list->selected();
    const Preparation& prepared = m_preparer->preparations().at(selected);
    for (const QString& warning :
         photoWarnings(m_document, selected, prepared, Said::InTheWindow))
        lines.warnings << StatusLine{StatusLine::Warning, QStringLiteral("Aviso: ") + warning};
    // The other pictures' warnings are each picture's own to show; that
    // there are some is said here, so that none goes unseen.
    QStringList others;
    for (int i = 0; i < m_document.pictureCount(); ++i)
        if (i != selected && !photoWarnings(m_document, i, m_preparer->preparations().at(i),
                                            Said::InTheWindow)
                                  .isEmpty())
            others << QFileInfo(m_document.picture(i).path).fileName();
    if (!others.isEmpty())
        lines.warnings << StatusLine{
            StatusLine::Warning,
            (others.size() == 1
                 ? QStringLiteral("Aviso: outra foto da folha tem avisos (%1): escolha-a na lista "
                                  "para vê-los.")
                 : QStringLiteral("Aviso: outras %2 fotos da folha têm avisos (%1): escolha-as "
                                  "na lista para vê-los."))
                .arg(others.join(QStringLiteral(", ")))
                .arg(others.size())};
    const QSize shown = selected < 0 ? QSize()
                        : m_document.picture(selected).frame == FrameMode::Stretch
                            ? m_document.picture(selected).size
                            : sheets.first().frameOf(selected).size().toSize();
    sort(sheetLines(m_document, sheets, selected, prepared, shown));
    if (const int waiting = m_preparer->preparations().waiting(); waiting > 1)
        lines.sheet << StatusLine{StatusLine::Plain,
                                  QStringLiteral("Preparando %1 fotos...").arg(waiting)};
    if (const auto kept = keptProfileOf(sheets.first()))
        lines.sheet << StatusLine{StatusLine::Plain,
                                  QStringLiteral("Perfil de cor: %1, intenção %2")
                                      .arg(QFileInfo(kept->path).fileName(),
                                           kept->intent == RenderingIntent::Relative
                                               ? QStringLiteral("relativa")
                                               : QStringLiteral("perceptiva"))};
    sort(m_printers->lines());
    if (!m_printers->problem().isEmpty())
        lines.warnings << StatusLine{StatusLine::Error, QStringLiteral("Impressora não consultada: %1")
                                                            .arg(m_printers->problem())};
    for (const QString& text : m_layouts->ignored())
        lines.warnings << StatusLine{StatusLine::Warning, text};
    if (!m_news.isEmpty())
        lines.jobs << StatusLine{StatusLine::Plain, m_news};
    const QVector<JobFollower::Job>& jobs = m_jobs.jobs();
    for (auto t = jobs.crbegin(); t != jobs.crend(); ++t)
        lines.jobs << StatusLine{t->outcome == JobOutcome::Failed ? StatusLine::Error
                                 : t->outcome == JobOutcome::Held || t->unanswered > 0
                                     ? StatusLine::Warning
                                     : StatusLine::Plain,
                                 t->line};
    return lines;
}

// The lines as the user reads them: the groups a little apart, warnings in
// amber and errors in red, every line whole (the box scrolls). The reading
// place is kept, but news of a job or a file is brought into sight.
void MainWindow::showLines(const StatusLines& lines) {
    QString html;
    QString plain;
    bool first = true;
    for (const QVector<StatusLine>* group : {&lines.sheet, &lines.warnings, &lines.jobs}) {
        if (group == &lines.jobs)
            html += QStringLiteral("<a name=\"trabalhos\"></a>");
        for (qsizetype i = 0; i < group->size(); ++i) {
            const StatusLine& line = group->at(i);
            const char* colour = line.tone == StatusLine::Error     ? "#b00000"
                                 : line.tone == StatusLine::Warning ? "#8a4b00"
                                                                    : "";
            html += QStringLiteral("<p style=\"margin-top:%1px; margin-bottom:0;%2\">%3</p>")
                        .arg(i == 0 && !first ? 6 : 0)
                        .arg(*colour ? QStringLiteral(" color:%1;").arg(QLatin1String(colour))
                                     : QString())
                        .arg(line.text.toHtmlEscaped().replace(QLatin1Char('\n'),
                                                               QLatin1String("<br>")));
            plain += (plain.isEmpty() ? QString() : QStringLiteral("\n")) + line.text;
        }
        if (!group->isEmpty())
            first = false;
    }
    QStringList news;
    for (const StatusLine& line : lines.jobs)
        news << line.text;
    auto* box = ui->txtLinhas;
    if (html != m_linesShown) {
        const int at = box->verticalScrollBar()->value();
        box->setHtml(html);
        box->verticalScrollBar()->setValue(at);
        m_linesShown = html;
    }
    if (news != m_newsShown) {
        if (!lines.jobs.isEmpty())
            box->scrollToAnchor(QStringLiteral("trabalhos"));
        m_newsShown = news;
    }
    // All of it, however long, where the pointer rests.
    box->setToolTip(plain);
}

// The sheet as it will print, for the layout, pictures and printer of the
// moment, with a few lines about it; never a dialog.
void MainWindow::showSheet() {
    m_preparer->update(m_document, m_list->pictures());
    const QVector<Sheet> sheets = this->sheets();
    const Sheet& sheet = sheets.first();
    const QVector<Picture> printed = printedPictures();
    ui->sheetView->setPictures(printed);
    ui->sheetView->setSheet(sheet);
    // "Folha" shows every sheet of the job, one at a time.
    if (m_sheetWindow) {
        m_sheetWindow->view()->setPictures(printed);
        m_sheetWindow->setSheets(sheets);
        showColour(sheet);
    }
    // A document's sheet is named by what it holds, on this printer's paper.
    if (m_document.idDocument() && !ui->cboTam->hasFocus() &&
        ui->cboTam->currentText() != m_document.name(sheet)) {
        const QSignalBlocker blocker(ui->cboTam);
        ui->cboTam->setEditText(m_document.name(sheet));
        ui->cboTam->lineEdit()->setCursorPosition(0);
    }
    showLines(lines(sheets));
    showPreview(sheet);
    m_list->show(sheets);
    // A group photo: another face may be chosen.
    const Preparation& prepared = m_preparer->preparations().at(m_list->selected());
    ui->cmdRosto->setVisible(prepared.used() && prepared.faces.size() > 1);
    enablePrint();
}

// Imprimir waits for the printer's own papers and for the pictures'
// preparation: a sheet on a stand-in page, or with a picture not yet made
// ready, is shown, never printed.
void MainWindow::enablePrint() {
    ui->cmdPrint->setEnabled(m_printable && !m_printers->asking() && !m_sending &&
                             m_preparer->preparations().waiting() == 0);
}

// Something the sheet depends on changed. The jobs' lines stay, the newest
// few, printed or not: the shop keeps track of what went out. A line about
// a file the sheet was saved to is news only until the sheet changes.
void MainWindow::sheetChanged() {
    // The sheet as it was is kept for Ctrl+Z when this is a change of it.
    // A frame dragged or zoomed in "Folha" changes it at every step of the
    // mouse: the steps of one gesture are one change.
    Snapshot now{m_document, m_list->pictures(), m_list->selected()};
    if (m_current && !(m_current->document == now.document)) {
        m_news.clear();
        m_redo.clear(); // a new change: what was undone is no more ahead
        const bool sameGesture = (m_moving && m_lastMove.isValid() && m_lastMove.elapsed() < 1500) ||
                                 (m_stepDepth > 0 && m_stepKept == m_step);
        if (!sameGesture) {
            m_undo << *m_current;
            if (m_undo.size() > UndoSteps)
                m_undo.removeFirst();
            if (m_stepDepth > 0)
                m_stepKept = m_step;
        }
        if (m_moving)
            m_lastMove.start();
        else
            m_lastMove.invalidate();
    }
    m_current = now;
    showSheet();
}

// Ctrl+Z: the sheet as it was before its last change (pictures, counts,
// frames, tiles, layout, document), as an opened sheet is shown.
void MainWindow::undo() {
    if (m_undo.isEmpty() || !m_current)
        return;
    m_redo << *m_current;
    restore(m_undo.takeLast());
}

// Ctrl+Shift+Z or Ctrl+Y: the change undone last, made again.
void MainWindow::redo() {
    if (m_redo.isEmpty() || !m_current)
        return;
    m_undo << *m_current;
    restore(m_redo.takeLast());
}

void MainWindow::restore(const Snapshot& kept) {
    m_current = kept; // going back or forth is not a change to keep
    m_document = kept.document;
    m_list->setPictures(kept.pictures);
    m_list->select(kept.selected);
    m_layouts->showChosen();
    m_frame->show();
    if (m_sheetWindow)
        m_sheetWindow->showCutMarks(m_document.cutMarks());
    sheetChanged();
}

void MainWindow::sheetView_Click() {
    if (!m_sheetWindow) {
        m_sheetWindow = new SheetWindow(this);
        m_sheetWindow->view()->setPictures(printedPictures());
        m_sheetWindow->setSheets(sheets());
        m_sheetWindow->showCutMarks(m_document.cutMarks());
        connect(m_sheetWindow->view(), &SheetView::tileClicked, this,
                [this](int index, Qt::KeyboardModifiers modifiers) {
                    on([&] { sheetTile_Click(index, modifiers); });
                });
        connect(m_sheetWindow, &SheetWindow::allTiles, this,
                [this] { on([&] { cmdTodos_Click(); }); });
        connect(m_sheetWindow, &SheetWindow::cutMarksToggled, this,
                [this](bool marks) { on([&] { chkMarcas_Click(marks); }); });
        connect(m_sheetWindow, &SheetWindow::calibrate, this,
                [this] { on([&] { cmdCalibrar_Click(); }); });
        connect(m_sheetWindow, &SheetWindow::saveImage, this,
                [this] { on([&] { cmdSalvarImagem_Click(); }); });
        connect(m_sheetWindow, &SheetWindow::saveSheet, this,
                [this] { on([&] { cmdSalvarFolha_Click(); }); });
        connect(m_sheetWindow, &SheetWindow::openSheet, this,
                [this] { on([&] { cmdAbrirFolha_Click(); }); });
        connect(m_sheetWindow->view(), &SheetView::pictureDragged, this,
                [this](QPointF delta, int tile) { on([&] { sheet_Drag(delta, tile); }); });
        connect(m_sheetWindow, &SheetWindow::profileChosen, this,
                [this](const QString& path) { on([&] { profile_Chosen(path); }); });
        connect(m_sheetWindow, &SheetWindow::profileFileWanted, this,
                [this] { on([&] { profileFile_Click(); }); });
        connect(m_sheetWindow, &SheetWindow::intentChosen, this,
                [this](RenderingIntent intent) { on([&] { intent_Chosen(intent); }); });
        connect(m_sheetWindow, &SheetWindow::proofChanged, this,
                [this] { on([&] { showColour(sheets().first()); }); });
        m_profilesOffered = installedProfiles();
        showColour(sheets().first());
        connect(m_sheetWindow, &SheetWindow::frameZoomed, this, [this](double factor) {
            on([&] {
                m_moving = true;
                const auto done = qScopeGuard([this] { m_moving = false; });
                m_frame->sheet_Zoom(factor);
            });
        });
    }
    m_sheetWindow->show();
    m_sheetWindow->raise();
    m_sheetWindow->activateWindow();
}

// A click on a tile switches it off or on, for this layout only. With
// several pictures a click gives the tile the picture chosen in the list,
// and Ctrl+click switches it off or on. Tiles are known by their numbers.
void MainWindow::sheetTile_Click(int index, Qt::KeyboardModifiers modifiers) {
    const Sheet sheet = ui->sheetView->sheet();
    if (index < 0 || index >= sheet.numbers.size())
        return;
    const int number = sheet.numbers.at(index);
    if (m_list->pictures().size() > 1 && !(modifiers & Qt::ControlModifier))
        m_document.giveTile(number, m_list->selected());
    else
        m_document.switchTile(number);
    sheetChanged();
}

// A frame by hand belongs to the picture of the tile it is dragged in.
void MainWindow::sheet_Drag(QPointF delta, int tile) {
    const Sheet sheet = ui->sheetView->sheet();
    const int picture = tile >= 0 && tile < sheet.tiles.size() ? sheet.pictureAt(tile) : -1;
    if (m_list->pictures().size() > 1 && picture >= 0 && picture != m_list->selected())
        m_list->select(picture);
    m_moving = true;
    const auto done = qScopeGuard([this] { m_moving = false; });
    m_frame->sheet_Drag(delta);
}

void MainWindow::cmdTodos_Click() {
    m_document.allTilesOn();
    sheetChanged();
}

void MainWindow::chkMarcas_Click(bool on) {
    m_document.setCutMarks(on);
    sheetChanged();
}

void MainWindow::cmdCalibrar_Click() {
    const QString printer = m_printers->printer();
    if (printer.isEmpty())
        throw RuntimeError(ErrorCode::PrinterError,
                           QStringLiteral("Nenhuma impressora está instalada."));
    // As the printer's papers were last asked: no waiting on the spooler.
    const QPointF current = m_printers->geometry().offsetMm;
    QWidget* owner =
        m_sheetWindow && m_sheetWindow->isVisible() ? static_cast<QWidget*>(m_sheetWindow) : this;
    auto* dialog = new CalibrationDialog(printer, current, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CalibrationDialog::printSheet, this,
            [this] { on([&] { calibration_Print(); }); });
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { on([&] { calibration_Accept(dialog->offset()); }); });
    dialog->open();
}

// The sheet as a picture for a photo lab, written as --image writes it: on
// the whole paper, which a lab prints edge to edge, so that it may hold
// other tiles than this printer's sheet; that is said before anything is
// written. It waits its turn behind a job being painted.
void MainWindow::cmdSalvarImagem_Click() {
    if (m_list->pictures().isEmpty())
        throw RuntimeError(ErrorCode::NoPicture,
                           QStringLiteral("Carregue uma imagem antes de salvar a folha."));
    if (const int waiting = m_preparer->preparations().waiting(); waiting > 0)
        throw RuntimeError(ErrorCode::InvalidCall,
                           QStringLiteral("As fotos ainda estão sendo preparadas: salve quando "
                                          "estiverem prontas."));
    QString name = m_imageName;
    if (!m_platform.showSave(m_sheetWindow, name))
        return;
    m_imageName = name;
    const Sheet shown = layGrid(m_document, m_printers->geometry());
    const Sheet written = layGrid(m_document, wholePageA4());
    if (written.tiles.size() == shown.tiles.size() && written.turned == shown.turned) {
        saveImage(name);
        return;
    }
    auto* box = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Quillon"),
        QStringLiteral("A imagem terá %1%2 no papel inteiro, sem as margens da impressora.")
            .arg(tilesText(written.printedTiles()), turnedSuffix(written)),
        QMessageBox::NoButton, m_sheetWindow ? static_cast<QWidget*>(m_sheetWindow) : this);
    box->setObjectName(QStringLiteral("confirmaImagem"));
    box->setInformativeText(
        QStringLiteral("A folha desta impressora tem %1%2: um laboratório imprime a imagem de "
                       "borda a borda.")
            .arg(tilesText(shown.printedTiles()), turnedSuffix(shown)));
    box->addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    box->setDefaultButton(box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::accepted, this, [this, name] { on([&] { saveImage(name); }); });
    box->open();
}

void MainWindow::saveImage(const QString& name) {
    m_news = QStringLiteral("Salvando %1...").arg(QFileInfo(name).fileName());
    showSheet();
    m_spooler.run<QStringList>(
        [&platform = m_platform, document = m_document, pictures = m_list->pictures(),
         prepared = m_preparer->preparations().all(), name] {
            JobBuilder builder(document, wholePageA4(), DefaultImageDpi);
            for (int i = 0; i < pictures.size(); ++i)
                builder.take(i, pictures.at(i), prepared.value(i));
            return writeImages(platform, builder.finish(), name, DefaultImageDpi);
        },
        [this](const SpoolerQueue::Answer<QStringList>& answer) {
            on([&] {
                m_news.clear();
                if (const auto* error = std::get_if<RuntimeError>(&answer)) {
                    showSheet();
                    throw *error;
                }
                m_news = QStringLiteral("Folha salva em %1")
                             .arg(std::get<QStringList>(answer).join(QStringLiteral(", ")));
                showSheet();
            });
        });
}

// The sheet kept to print again, each picture by the file it was read from.
void MainWindow::cmdSalvarFolha_Click() {
    if (m_list->pictures().isEmpty())
        throw RuntimeError(ErrorCode::NoPicture,
                           QStringLiteral("Carregue uma imagem antes de salvar a folha."));
    if (!m_platform.showSheetFile(m_sheetWindow, m_sheetName, true))
        return;
    const BusyCursor busy;
    writeSheetFile(m_document, m_list->pictures(), m_sheetName);
    m_news = QStringLiteral("Folha salva em %1").arg(m_sheetName);
    showSheet();
}

// A sheet read back: its pictures that are as they were saved, with the
// layout, mirror, frames, counts, marks and tiles. The pictures gone or
// changed are named; the rest of the sheet stays open.
void MainWindow::cmdAbrirFolha_Click() {
    if (!m_platform.showSheetFile(m_sheetWindow, m_sheetName, false))
        return;
    const BusyCursor busy;
    const OpenedSheet opened = openSheet(m_platform, m_sheetName);
    if (opened.pictures.isEmpty())
        throw RuntimeError(ErrorCode::InvalidPicture, opened.problems.join(QLatin1Char('\n')));
    m_document = opened.document;
    m_list->setPictures(opened.pictures);
    m_printable = true;
    m_layouts->showChosen();
    m_frame->show();
    if (m_sheetWindow)
        m_sheetWindow->showCutMarks(m_document.cutMarks());
    sheetChanged();
    if (!opened.problems.isEmpty())
        throw RuntimeError(ErrorCode::PictureChanged, opened.problems.join(QLatin1Char('\n')));
}

void MainWindow::calibration_Print() {
    m_spooler.run<FollowedJob>(
        [&platform = m_platform] {
            printCalibration(platform);
            return FollowedJob{platform.lastJob(), platform.lastJobId(), 1,
                               platform.currentPrinterName()};
        },
        [this](const SpoolerQueue::Answer<FollowedJob>& answer) {
            on([&] { job_Answer(answer); });
        });
}

void MainWindow::calibration_Accept(QPointF offset) {
    m_spooler.run([&platform = m_platform, printer = m_printers->printer(),
                   offset] { calibratePrinter(platform, printer, offset); },
                  [this](const SpoolerQueue::Answer<bool>& answer) {
                      on([&] { calibration_Answer(answer); });
                  });
}

void MainWindow::calibration_Answer(const SpoolerQueue::Answer<bool>& answer) {
    if (const auto* error = std::get_if<RuntimeError>(&answer))
        throw *error;
    m_printers->askPrinterAgain();
    sheetChanged();
}

void MainWindow::txtCopias_Change() {
    if (m_news.isEmpty() && m_jobs.jobs().isEmpty())
        return;
    sheetChanged();
}

// Enter presses the print button, once per press: a key held down repeats
// and would print sheet after sheet. On the other button it presses that
// one; in the layout box it takes the typed name, and in the printer box it
// looks for a queue of the typed name: neither prints, so that a sheet
// never goes to a printer the user has not seen chosen.
void MainWindow::pressEnter(QObject* where) {
    if (where == ui->cboTam || where == ui->cboTam->lineEdit()) {
        m_layouts->cboTam_Enter();
        return;
    }
    if (where == ui->cboEscolhe || where == ui->cboEscolhe->lineEdit()) {
        if (ui->cboEscolhe->currentText() != m_printers->printer() || !m_printers->ready())
            if (!m_printers->asking())
                m_printers->cboEscolhe_Refresh();
        return;
    }
    QPushButton* target = where == ui->cmdCarregaIMG ? ui->cmdCarregaIMG : ui->cmdPrint;
    if (target->isEnabled())
        target->click();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == ui->lstImagens) {
            if (key->key() == Qt::Key_Delete && ui->cmdRemover->isEnabled()) {
                on([&] { m_list->cmdRemover_Click(); });
                return true;
            }
            return QWidget::eventFilter(watched, event);
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!key->isAutoRepeat())
                on([&] { pressEnter(watched); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- The printer's colour profile ---------------------------------------------

// A profile belongs to a printer's paper: none for a sheet on a stand-in
// page (the printer's papers not yet known) or without a printer.
bool MainWindow::profileChoosable(const Sheet& sheet) const {
    return !sheet.printer.isEmpty() && sheet.noPaper.isEmpty() && !m_printers->asking();
}

// The profile kept for the sheet's printer and paper.
std::optional<KeptProfile> MainWindow::keptProfileOf(const Sheet& sheet) const {
    if (!profileChoosable(sheet))
        return std::nullopt;
    return keptProfile(m_platform, sheet.printer, sheet.paper);
}

// "Perfil de cor" in "Folha" shows the profile of the sheet's printer and
// paper; "Prova na tela" shows the sheet through it.
void MainWindow::showColour(const Sheet& sheet) {
    if (!m_sheetWindow)
        return;
    const auto kept = keptProfileOf(sheet);
    m_sheetWindow->showProfiles(m_profilesOffered, kept ? kept->path : QString(),
                                kept ? kept->intent : RenderingIntent::Relative,
                                profileChoosable(sheet) ? sheet.printer : QString());
    const bool gamut = m_sheetWindow->gamutOn();
    const QString key = m_sheetWindow->proofOn() && kept
                            ? QStringList{kept->path, intentName(kept->intent),
                                          gamut ? QStringLiteral("g") : QString()}
                                  .join(QLatin1Char('\t'))
                            : QString();
    if (key == m_proofShown)
        return;
    m_proofShown = key;
    ColourProfile profile;
    if (!key.isEmpty()) {
        // A profile that can no longer be read shows the sheet as it is.
        try {
            profile = ColourProfile::open(kept->path);
        } catch (const RuntimeError&) {
        }
    }
    m_sheetWindow->view()->setProof(profile, kept ? kept->intent : RenderingIntent::Relative,
                                    gamut ? OutOfGamutMark : QColor());
}

// A profile chosen for the printer's paper: checked, then kept for it.
void MainWindow::profile_Chosen(const QString& path) {
    const auto again = qScopeGuard([this] { showSheet(); });
    const Sheet sheet = sheets().first();
    if (!profileChoosable(sheet))
        return;
    const auto kept = keptProfileOf(sheet);
    if (!path.isEmpty())
        ColourProfile::open(path); // said, and nothing kept, when it cannot be printed through
    keepProfile(m_platform, {sheet.printer, paperKey(sheet.paper), path,
                             kept ? kept->intent : RenderingIntent::Relative});
}

void MainWindow::profileFile_Click() {
    QString name = m_profileName;
    if (!m_platform.showProfileFile(this, name)) {
        showColour(sheets().first()); // "Escolher arquivo..." leaves the profile as it was
        return;
    }
    m_profileName = name;
    profile_Chosen(name);
}

void MainWindow::intent_Chosen(RenderingIntent intent) {
    const auto again = qScopeGuard([this] { showSheet(); });
    const Sheet sheet = sheets().first();
    if (auto kept = keptProfileOf(sheet)) {
        kept->intent = intent;
        keepProfile(m_platform, *kept);
    }
}

// A job still in the queue prints with the program closed, or waits there:
// said before the window goes, and the user decides.
void MainWindow::closeEvent(QCloseEvent* event) {
    QStringList pending;
    bool held = false;
    for (const JobFollower::Job& t : m_jobs.jobs())
        if (!t.ended) {
            pending << t.job.name;
            held |= t.outcome == JobOutcome::Held;
        }
    if (m_closing || (pending.isEmpty() && !m_sending)) {
        m_platform.setPreference(QStringLiteral("janela"), saveGeometry());
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    auto* box = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Quillon"),
        m_sending ? QStringLiteral("Um trabalho ainda está sendo enviado à impressora.")
                  : QStringLiteral("O trabalho %1 continua na fila da impressora.")
                        .arg(pending.join(QStringLiteral(", "))),
        QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("confirmaFechar"));
    box->setInformativeText(
        m_sending ? QStringLiteral("Fechar agora pode deixá-lo sem imprimir.")
        : held    ? QStringLiteral("Ele fica lá, retido, depois que o Quillon fechar: só será "
                                      "impresso se alguém o liberar no gerenciador de impressão.")
                  : QStringLiteral("Ele fica lá depois que o Quillon fechar: será impresso, ou "
                                      "cancele-o no gerenciador de impressão."));
    box->addButton(QStringLiteral("Fechar"), QMessageBox::AcceptRole);
    box->setDefaultButton(box->addButton(QStringLiteral("Voltar"), QMessageBox::RejectRole));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::accepted, this, [this] {
        m_closing = true;
        close();
    });
    box->open();
}

} // namespace quillon
