// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "artwork.h"
#include "calibrationdialog.h"
#include "imagefile.h"
#include "imagejob.h"
#include "layouts.h"
#include "ownlayoutdialog.h"
#include "platform.h"
#include "sheetdrawing.h"
#include "sheetfile.h"
#include "sheettext.h"
#include "sheetview.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr int TwipsPerPixel = 15;
// The largest side of the picture the preview holds: twice its widest shape, for sharp screens.
constexpr int PreviewScreenSide = 666;

struct TwipsRect {
    int left, top, width, height;
};

// Places a control at a rectangle given in twips; edges are rounded to
// pixels so that touching rectangles stay touching.
void place(QWidget* w, TwipsRect r) {
    auto px = [](int twips) { return int(std::lround(twips / double(TwipsPerPixel))); };
    const int x = px(r.left), y = px(r.top);
    w->setGeometry(x, y, px(r.left + r.width) - x, px(r.top + r.height) - y);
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
    {"lblFolha",      9,    false},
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
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(780, 463);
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

    m_layouts = new LayoutChooser(m_platform, m_sheet, ui->cboTam, this);
    m_printers = new PrinterChooser(m_platform, m_spooler, m_sheet, ui->cboEscolhe);
    m_frame = new FrameChooser(m_platform, m_sheet, m_pictures, ui->cboEnquadrar, ui->chkEspelhar);
    m_frame->setIdControls(ui->cboDocumento, ui->cboFundo, ui->chkNivelar);
    // The face models are read while the user picks a photo: "Rosto" and a
    // document answer at once.
    m_platform.prepareFaces();
    connect(m_layouts, &LayoutChooser::chosen, this,
            [this](std::optional<double> aspect) { on([&] { layout_Chosen(aspect); }); });
    connect(m_printers, &PrinterChooser::changed, this, [this] { on([&] { atualizaFolha(); }); });
    connect(m_printers, &PrinterChooser::failed, this,
            [this](const RuntimeError& error) { report(error); });
    connect(m_frame, &FrameChooser::changed, this, [this] { on([&] { imagensMudaram(); }); });
    connect(m_frame, &FrameChooser::documentChosen, this, [this] { on([&] { documento_Chosen(); }); });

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
            [this] { on([&] { cmdRemover_Click(); }); });
    connect(ui->cmdSubir, &QPushButton::clicked, this, [this] { on([&] { moveImagem(-1); }); });
    connect(ui->cmdDescer, &QPushButton::clicked, this, [this] { on([&] { moveImagem(1); }); });
    connect(ui->lstImagens, &QListWidget::currentRowChanged, this,
            [this](int row) { on([&] { lstImagens_Change(row); }); });
    connect(ui->spnQuadros, &QSpinBox::valueChanged, this,
            [this](int count) { on([&] { spnQuadros_Change(count); }); });
    // Jobs are followed once a second until the spooler says they ended.
    m_acompanhamento.setInterval(1000);
    connect(&m_acompanhamento, &QTimer::timeout, this,
            [this] { on([&] { acompanhamento_Timer(); }); });

    on([&] { Form_Load(); });
    ui->cmdCarregaIMG->setFocus();
}

// Calls still waiting on the spooler give up at once, and the thread that
// runs them ends before the platform they use can go; so does a face search.
MainWindow::~MainWindow() {
    m_spooler.close([&platform = m_platform] { platform.abandonWaits(); });
    // The parts go before the members they use.
    delete m_frame;
    delete m_printers;
    delete m_layouts;
    m_frame = nullptr;
    m_printers = nullptr;
    m_layouts = nullptr;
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
    const auto sheetFirst = qScopeGuard([this] { atualizaFolha(); });
    m_layouts->load();
    m_printers->CarregaImpressoras();
}

// --- Layouts and the preview -------------------------------------------------

// The preview takes the tile's shape, and Imprimir may be pressed; the
// one layout without a shape of its own only changes the sheet.
void MainWindow::layout_Chosen(std::optional<double> tileAspect) {
    if (tileAspect) {
        mostraClasse(*tileAspect);
        m_imprimivel = true;
    }
    m_frame->layoutChosen();
    mudouFolha();
}

// A document's photos: the layout box names the sheet they make.
void MainWindow::documento_Chosen() {
    if (m_sheet.documento()) {
        const QSignalBlocker blocker(ui->cboTam);
        ui->cboTam->setCurrentIndex(-1);
        ui->cboTam->setEditText(m_sheet.nome());
        ui->cboTam->lineEdit()->setCursorPosition(0); // the number of photos first
        mostraClasse(m_sheet.documento()->larguraMm / m_sheet.documento()->alturaMm);
        m_imprimivel = true;
    }
}

// Square, portrait or landscape.
void MainWindow::mostraClasse(double tileAspect) {
    if (std::abs(tileAspect - 1) < 0.01)
        AjustaQuadrado();
    else if (tileAspect < 1)
        AjustaRetrato();
    else
        AjustaPaisagem();
}

void MainWindow::AjustaQuadrado() {
    place(ui->img1, {6405, 210, 4995, 4995});
    place(ui->Shape1, {6405, 210, 4995, 4990});
}

void MainWindow::AjustaRetrato() {
    place(ui->img1, {7040, 210, 3746, 4995});
    place(ui->Shape1, {7040, 210, 3746, 4990});
}

void MainWindow::AjustaPaisagem() {
    place(ui->img1, {6405, 1600, 4995, 2220});
    place(ui->Shape1, {6405, 1600, 4995, 2220});
}

// --- Loading the picture -----------------------------------------------------

// Returns false when the user cancelled the dialog: then nothing is loaded.
// The first file chosen takes the selected picture's place, as one always
// did; more chosen at once are added after it.
bool MainWindow::carregaImagem() {
    const QStringList files = m_platform.showOpenMany(this, m_fileName);
    if (files.isEmpty())
        return false;
    m_fileName = files.first();
    const BusyCursor busy;
    mostraImagem(m_platform.loadPicture(files.first()), files.first());
    addFiles(files.mid(1));
    return true;
}

// A new picture in place of the selected one, framed as the last one was:
// a shop making ID photos one after another loads the next customer's photo
// over the last, never beside it.
void MainWindow::mostraImagem(const Picture& picture, const QString& path) {
    if (m_pictures.isEmpty())
        m_pictures << picture;
    else
        m_pictures[m_sheet.selectedPicture()] = picture;
    m_frame->setPicture(picture, path);
    imagensMudaram();
}

// A picture beside the others, framed as the selected one is, and selected.
void MainWindow::adicionaImagem(const Picture& picture, const QString& path) {
    if (m_pictures.isEmpty()) {
        mostraImagem(picture, path);
        return;
    }
    m_pictures << picture;
    m_frame->addPicture(picture, path);
    imagensMudaram();
}

// The pictures as they print: made ready for ID photos where they are.
void MainWindow::imagensMudaram() {
    const QVector<Picture> impressas = m_frame->printed();
    for (SheetView* view : vistas())
        view->setPictures(impressas);
    mudouFolha();
}

void MainWindow::cmdAdicionar_Click() {
    const QStringList files = m_platform.showOpenMany(this, m_fileName);
    if (files.isEmpty())
        return;
    addFiles(files);
}

void MainWindow::addFiles(const QStringList& fileNames) {
    const BusyCursor busy;
    for (const QString& file : fileNames) {
        adicionaImagem(m_platform.loadPicture(file), file);
        m_fileName = file;
        m_imprimivel = true;
    }
    atualizaImprimir();
}

void MainWindow::cmdRemover_Click() {
    if (m_pictures.isEmpty())
        return;
    const int index = m_sheet.selectedPicture();
    m_sheet.removePicture(index);
    m_pictures.removeAt(index);
    m_frame->selectPicture(m_sheet.selectedPicture());
    imagensMudaram();
}

// Up or down the list: the order the pictures share the tiles in.
void MainWindow::moveImagem(int step) {
    const int from = m_sheet.selectedPicture();
    const int to = from + step;
    if (to < 0 || to >= m_pictures.size())
        return;
    m_sheet.movePicture(from, to);
    m_pictures.move(from, to);
    imagensMudaram();
}

void MainWindow::lstImagens_Change(int row) {
    if (row < 0 || row == m_sheet.selectedPicture())
        return;
    m_frame->selectPicture(row);
    mudouFolha();
}

void MainWindow::spnQuadros_Change(int count) {
    if (count == m_sheet.count(m_sheet.selectedPicture()))
        return;
    m_sheet.setCount(m_sheet.selectedPicture(), count);
    mudouFolha();
}

namespace {
const char* const NomesDosEnquadramentos[] = {"Esticar", "Preencher", "Rosto", "À mão"};
} // namespace

// The list shows each picture with its frame and its tiles; it appears in
// place of the logo once the sheet has a picture.
void MainWindow::atualizaLista(const QVector<Sheet>& folhas) {
    ui->fraImagens->setVisible(!m_pictures.isEmpty());
    ui->imgLogo->setVisible(m_pictures.isEmpty());
    const QSignalBlocker blockList(ui->lstImagens);
    const QSignalBlocker blockCount(ui->spnQuadros);
    const QVector<int> tiles = m_sheet.tilesOf(folhas);
    while (ui->lstImagens->count() > m_pictures.size())
        delete ui->lstImagens->takeItem(ui->lstImagens->count() - 1);
    for (int i = 0; i < m_pictures.size(); ++i) {
        if (i == ui->lstImagens->count())
            ui->lstImagens->addItem(new QListWidgetItem);
        QListWidgetItem* item = ui->lstImagens->item(i);
        const Picture& picture = m_pictures.at(i);
        const QString chave = QString::number(picture.handle());
        if (item->data(Qt::UserRole).toString() != chave) {
            item->setData(Qt::UserRole, chave);
            item->setIcon(QPixmap::fromImage(picture.preview().scaled(
                ui->lstImagens->iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
        const int n = tiles.value(i);
        const QString nome = QFileInfo(m_sheet.picturePath(i)).fileName();
        item->setText(
            QStringLiteral("%1\n%2, %3 %4")
                .arg(nome.isEmpty() ? QString::number(i + 1) : nome)
                .arg(QString::fromUtf8(NomesDosEnquadramentos[int(m_sheet.frameModeOf(i))]))
                .arg(n)
                .arg(n == 1 ? QStringLiteral("quadro") : QStringLiteral("quadros")));
    }
    ui->lstImagens->setCurrentRow(m_sheet.selectedPicture());
    ui->spnQuadros->setValue(m_sheet.count(m_sheet.selectedPicture()));
    ui->cmdSubir->setEnabled(m_sheet.selectedPicture() > 0);
    ui->cmdDescer->setEnabled(m_sheet.selectedPicture() + 1 < m_pictures.size());
}

// The preview shows what one tile prints: the frame's part of the picture,
// mirrored when the tiles are. Made again only when that changes.
void MainWindow::mostraPrevia(const Sheet& sheet) {
    const QSize size =
        (ui->img1->size() * 2).boundedTo(QSize(PreviewScreenSide, PreviewScreenSide));
    const Picture picture = m_frame->printed(m_sheet.selectedPicture());
    Sheet own = sheet; // the selected picture's frame
    own.frame = sheet.frames.value(m_sheet.selectedPicture(), sheet.frame);
    const QString chave = tileKey(picture.handle(), size, own);
    if (chave == m_previaChave)
        return;
    m_previaChave = chave;
    if (picture.isNull()) {
        ui->img1->setPixmap(QPixmap());
        return;
    }
    ui->img1->setPixmap(QPixmap::fromImage(
        tileImage(picture.preview(), picture.size(), own.frame, own.mirror, size)));
}

void MainWindow::cmdCarregaIMG_Click() {
    if (carregaImagem()) {
        m_imprimivel = true;
        atualizaImprimir();
    }
}

void MainWindow::img1_Click() {
    if (carregaImagem() && picture().handle() != 0) {
        m_imprimivel = true;
        atualizaImprimir();
    }
}

void MainWindow::openFile(const QString& fileName) {
    on([&] { droppedFile_Load(fileName); });
}

void MainWindow::droppedFile_Load(const QString& fileName) {
    const BusyCursor busy;
    mostraImagem(m_platform.loadPicture(fileName), fileName);
    m_fileName = fileName;
    m_imprimivel = true;
    atualizaImprimir();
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
constexpr int CopiasSemPerguntar = 20;
} // namespace

// The sheet shown is the sheet printed: it goes to the spooler's thread as
// it stands, with the picture and the copies of this click, and only once
// the printer's own papers are known. The copies are read here, so that a
// wrong text is said at once.
void MainWindow::cmdPrint_Click() {
    // One job a click: a double click, or a click while the last job is
    // still on its way, sends nothing more.
    if (m_enviando)
        return;
    m_state.Copias = converteCopias(ui->txtCopias->text());
    if (!m_sheet.ready()) {
        if (m_sheet.asking())
            return; // Imprimir comes back when the printer has answered
        // Asked again: a spooler that did not answer may be back. Until it
        // answers, the problem is said and nothing is sent.
        const QString problem = m_sheet.problem();
        if (!problem.isEmpty() && m_sheet.printer() == ui->cboEscolhe->currentText())
            m_printers->consultaImpressora();
        if (!m_sheet.ready())
            throw RuntimeError(ErrorCode::PrinterError,
                               problem.isEmpty() ? QStringLiteral("Nenhuma impressora escolhida.")
                                                 : problem);
    }
    if (m_state.Copias > CopiasSemPerguntar) {
        auto* box =
            new QMessageBox(QMessageBox::Question, QStringLiteral("Quillon"),
                            QStringLiteral("Imprimir %1 cópias da folha?").arg(m_state.Copias),
                            QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("confirmaCopias"));
        box->setInformativeText(QStringLiteral("São %1 folhas de papel.").arg(m_state.Copias));
        box->addButton(QStringLiteral("Imprimir"), QMessageBox::AcceptRole);
        box->setDefaultButton(box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole));
        box->setAttribute(Qt::WA_DeleteOnClose);
        connect(box, &QMessageBox::accepted, this, [this] { on([&] { enviaTrabalho(); }); });
        box->open();
        return;
    }
    enviaTrabalho();
}

void MainWindow::enviaTrabalho() {
    const QVector<Sheet> folhas = m_sheet.sheets();
    const QString printer = folhas.first().printer;
    m_trabalho = QStringLiteral("Enviando o trabalho para %1...")
                     .arg(printer.isEmpty() ? QStringLiteral("a impressora") : printer);
    m_enviando = true;
    atualizaFolha();
    m_spooler.run<FollowedJob>(
        [&platform = m_platform, state = m_state, copias = ui->txtCopias->text(), folhas,
         pictures = m_frame->printed()]() mutable {
            quillon::imprime(platform, state, copias, folhas,
                             [pictures](int i) { return pictures.value(i); });
            return FollowedJob{platform.lastJob(), platform.lastJobId(), state.Copias,
                               platform.currentPrinterName()};
        },
        [this](const SpoolerQueue::Answer<FollowedJob>& answer) {
            on([&] { trabalho_Answer(answer); });
        });
}

void MainWindow::trabalho_Answer(const SpoolerQueue::Answer<FollowedJob>& answer) {
    m_trabalho.clear();
    m_enviando = false;
    // Whatever the outcome, the printers are asked again: a failed job may
    // mean a printer gone from the spooler, or one that stopped.
    m_printers->atualiza();
    if (const auto* error = std::get_if<RuntimeError>(&answer)) {
        atualizaFolha();
        throw *error;
    }
    const FollowedJob& enviado = std::get<FollowedJob>(answer);
    if (enviado.id != 0) {
        m_trabalhos.follow(enviado);
        m_acompanhamento.start();
    }
    atualizaFolha();
}

// Each job handed to the spooler is asked about, on the spooler's thread,
// until the spooler is done with it; each has a line beside the sheet.
void MainWindow::acompanhamento_Timer() {
    if (!m_trabalhos.following())
        m_acompanhamento.stop();
    // Asked only when nothing else waits on the spooler: a spooler that does
    // not answer would otherwise pile up questions ahead of the user's next job.
    if (!m_spooler.idle())
        return;
    for (const FollowedJob& job : m_trabalhos.toAsk())
        m_spooler.run<JobAnswer>([&platform = m_platform, job] { return askJob(platform, job); },
                                 [this, id = job.id](const SpoolerQueue::Answer<JobAnswer>& a) {
                                     m_trabalhos.take(id, std::get<JobAnswer>(a));
                                     atualizaFolha();
                                 });
}

// The sheet as it will print, for the layout, picture and printer of the
// moment, with a few lines about it; never a dialog. The newest job comes
// first, where it is always in sight.
void MainWindow::atualizaFolha() {
    const QVector<Sheet> folhas = m_sheet.sheets();
    const Sheet& sheet = folhas.first();
    for (SheetView* view : vistas())
        view->setSheet(sheet);
    // A document's sheet is named by what it holds, on this printer's paper.
    if (m_sheet.documento() && !ui->cboTam->hasFocus() &&
        ui->cboTam->currentText() != m_sheet.nome(sheet)) {
        const QSignalBlocker blocker(ui->cboTam);
        ui->cboTam->setEditText(m_sheet.nome(sheet));
        ui->cboTam->lineEdit()->setCursorPosition(0);
    }
    QStringList linhas;
    if (!m_trabalho.isEmpty())
        linhas << m_trabalho;
    const QStringList trabalhos = m_trabalhos.lines();
    for (auto t = trabalhos.crbegin(); t != trabalhos.crend(); ++t)
        linhas << *t;
    // What a desk would refuse in the selected picture comes first: the
    // lines beside the miniature hold only so many.
    for (const QString& aviso : m_sheet.avisos(m_sheet.selectedPicture()))
        linhas << QStringLiteral("Aviso: ") + aviso;
    linhas << m_sheet.lines(sheet, picture().size());
    linhas << m_sheet.picturesLines(folhas);
    if (m_printers->consulting())
        linhas << QStringLiteral("Consultando as impressoras...");
    linhas << m_layouts->ignored();
    ui->lblFolha->setText(linhas.join(QLatin1Char('\n')));
    // All of it, however long, where the pointer rests.
    ui->lblFolha->setToolTip(linhas.join(QLatin1Char('\n')));
    mostraPrevia(sheet);
    atualizaLista(folhas);
    atualizaImprimir();
}

// Imprimir waits for the printer's own papers: a sheet on a stand-in page is
// shown, never printed.
void MainWindow::atualizaImprimir() {
    ui->cmdPrint->setEnabled(m_imprimivel && !m_sheet.asking() && !m_enviando);
}

// Something the sheet depends on changed: what the last prints did is no
// longer news, but for the jobs still being printed.
void MainWindow::mudouFolha() {
    m_trabalho.clear();
    m_trabalhos.forgetEnded();
    atualizaFolha();
}

QList<SheetView*> MainWindow::vistas() const {
    QList<SheetView*> views{ui->sheetView};
    if (m_folha)
        views << m_folha->view();
    return views;
}

void MainWindow::sheetView_Click() {
    if (!m_folha) {
        m_folha = new SheetWindow(this);
        m_folha->view()->setPictures(m_frame->printed());
        m_folha->view()->setSheet(ui->sheetView->sheet());
        m_folha->showCutMarks(m_sheet.options().cutMarks);
        connect(m_folha->view(), &SheetView::tileClicked, this,
                [this](int index, Qt::KeyboardModifiers modifiers) {
                    on([&] { folhaQuadro_Click(index, modifiers); });
                });
        connect(m_folha, &SheetWindow::allTiles, this, [this] { on([&] { cmdTodos_Click(); }); });
        connect(m_folha, &SheetWindow::cutMarksToggled, this,
                [this](bool marks) { on([&] { chkMarcas_Click(marks); }); });
        connect(m_folha, &SheetWindow::calibrate, this,
                [this] { on([&] { cmdCalibrar_Click(); }); });
        connect(m_folha, &SheetWindow::saveImage, this,
                [this] { on([&] { cmdSalvarImagem_Click(); }); });
        connect(m_folha, &SheetWindow::saveSheet, this,
                [this] { on([&] { cmdSalvarFolha_Click(); }); });
        connect(m_folha, &SheetWindow::openSheet, this,
                [this] { on([&] { cmdAbrirFolha_Click(); }); });
        connect(m_folha->view(), &SheetView::pictureDragged, this,
                [this](QPointF delta, int tile) { on([&] { folha_Drag(delta, tile); }); });
        connect(m_folha, &SheetWindow::frameZoomed, this,
                [this](double factor) { on([&] { m_frame->folha_Zoom(factor); }); });
    }
    m_folha->show();
    m_folha->raise();
    m_folha->activateWindow();
}

// A click on a tile switches it off or on, for this layout only. With
// several pictures a click gives the tile the picture chosen in the list,
// and Ctrl+click switches it off or on.
void MainWindow::folhaQuadro_Click(int index, Qt::KeyboardModifiers modifiers) {
    if (m_pictures.size() > 1 && !(modifiers & Qt::ControlModifier))
        m_sheet.giveTile(index, m_sheet.selectedPicture());
    else
        m_sheet.toggleTile(index);
    mudouFolha();
}

// A frame by hand belongs to the picture of the tile it is dragged in.
void MainWindow::folha_Drag(QPointF delta, int tile) {
    const int picture = m_sheet.sheet().pictureAt(tile);
    if (m_pictures.size() > 1 && picture >= 0 && picture != m_sheet.selectedPicture())
        m_frame->selectPicture(picture);
    m_frame->folha_Drag(delta);
}

void MainWindow::cmdTodos_Click() {
    m_sheet.allTiles();
    mudouFolha();
}

void MainWindow::chkMarcas_Click(bool on) {
    m_sheet.setCutMarks(on);
    mudouFolha();
}

void MainWindow::cmdCalibrar_Click() {
    const QString printer = m_sheet.printer();
    if (printer.isEmpty())
        throw RuntimeError(ErrorCode::PrinterError,
                           QStringLiteral("Nenhuma impressora está instalada."));
    // As the printer's papers were last asked: no waiting on the spooler.
    const QPointF current = m_sheet.sheet().offsetMm;
    QWidget* owner = m_folha && m_folha->isVisible() ? static_cast<QWidget*>(m_folha) : this;
    auto* dialog = new CalibrationDialog(printer, current, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CalibrationDialog::printSheet, this,
            [this] { on([&] { calibracao_Print(); }); });
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { on([&] { calibracao_Accept(dialog->offset()); }); });
    dialog->open();
}

// The sheet as a picture for a photo lab, written as --image writes it. It
// waits its turn behind a job being painted: both go through the platform.
void MainWindow::cmdSalvarImagem_Click() {
    if (m_pictures.isEmpty())
        throw RuntimeError(ErrorCode::NoPicture,
                           QStringLiteral("Carregue uma imagem antes de salvar a folha."));
    if (!m_platform.showSave(m_folha, m_imageName))
        return;
    m_trabalho = QStringLiteral("Salvando %1...").arg(QFileInfo(m_imageName).fileName());
    atualizaFolha();
    m_spooler.run<QStringList>(
        [&platform = m_platform, sheet = m_sheet, pictures = m_frame->printed(),
         name = m_imageName] {
            return salvaComoImagem(
                platform, sheet, [pictures](int i) { return pictures.value(i); }, name,
                DefaultImageDpi);
        },
        [this](const SpoolerQueue::Answer<QStringList>& answer) {
            on([&] {
                m_trabalho.clear();
                if (const auto* error = std::get_if<RuntimeError>(&answer)) {
                    atualizaFolha();
                    throw *error;
                }
                m_trabalho = QStringLiteral("Folha salva em %1")
                                 .arg(std::get<QStringList>(answer).join(QStringLiteral(", ")));
                atualizaFolha();
            });
        });
}

// The sheet kept to print again, each picture by the file it was read from.
void MainWindow::cmdSalvarFolha_Click() {
    if (m_pictures.isEmpty())
        throw RuntimeError(ErrorCode::NoPicture,
                           QStringLiteral("Carregue uma imagem antes de salvar a folha."));
    if (!m_platform.showSheetFile(m_folha, m_sheetName, true))
        return;
    FolhaSalva folha = folhaDe(m_sheet);
    for (FolhaImagem& imagem : folha.pictures)
        imagem = imagemDoArquivo(imagem, imagem.path);
    gravaFolha(folha, m_sheetName);
    m_trabalho = QStringLiteral("Folha salva em %1").arg(m_sheetName);
    atualizaFolha();
}

// A sheet read back: its pictures that are as they were saved, with the
// layout, mirror, frames, counts, marks and tiles switched off. The
// pictures gone or changed are named; the rest of the sheet stays open.
void MainWindow::cmdAbrirFolha_Click() {
    if (!m_platform.showSheetFile(m_folha, m_sheetName, false))
        return;
    FolhaSalva folha = leFolha(m_sheetName);
    const BusyCursor busy;
    QStringList problemas;
    QVector<FolhaImagem> abertas;
    QVector<Picture> lidas;
    for (const FolhaImagem& imagem : std::as_const(folha.pictures)) {
        QString why = problemaDaImagem(imagem);
        if (why.isEmpty()) {
            const Picture picture = m_platform.loadPicture(imagem.path);
            why = problemaDaImagem(imagem, picture.size());
            if (why.isEmpty()) {
                abertas << imagem;
                lidas << picture;
            }
        }
        if (!why.isEmpty())
            problemas << why;
    }
    if (abertas.isEmpty())
        throw RuntimeError(ErrorCode::InvalidPicture, problemas.join(QLatin1Char('\n')));
    m_layouts->chooseFromFile(folha.layout, folha.proprio);
    folha.pictures = abertas;
    aplicaFolha(folha, m_sheet);
    documento_Chosen();
    m_pictures = lidas;
    m_imprimivel = true;
    ui->chkEspelhar->setChecked(m_sheet.mirror());
    imagensMudaram();
    // Chosen as the user would: a face is looked for again.
    m_frame->selectPicture(0);
    m_frame->cboEnquadrar_Click();
    if (m_folha)
        m_folha->showCutMarks(m_sheet.options().cutMarks);
    mudouFolha();
    if (!problemas.isEmpty())
        throw RuntimeError(ErrorCode::InvalidPicture, problemas.join(QLatin1Char('\n')));
}

void MainWindow::calibracao_Print() {
    m_spooler.run<FollowedJob>(
        [&platform = m_platform] {
            imprimeCalibracao(platform);
            return FollowedJob{platform.lastJob(), platform.lastJobId(), 1,
                               platform.currentPrinterName()};
        },
        [this](const SpoolerQueue::Answer<FollowedJob>& answer) {
            on([&] { trabalho_Answer(answer); });
        });
}

void MainWindow::calibracao_Accept(QPointF offset) {
    m_spooler.run([&platform = m_platform, printer = m_sheet.printer(),
                   offset] { calibraImpressora(platform, printer, offset); },
                  [this](const SpoolerQueue::Answer<bool>& answer) {
                      on([&] { calibracao_Answer(answer); });
                  });
}

void MainWindow::calibracao_Answer(const SpoolerQueue::Answer<bool>& answer) {
    if (const auto* error = std::get_if<RuntimeError>(&answer))
        throw *error;
    m_printers->consultaImpressora();
    mudouFolha();
}

void MainWindow::txtCopias_Change() {
    if (m_trabalho.isEmpty() && m_trabalhos.jobs().isEmpty())
        return;
    mudouFolha();
}

// Enter presses the print button, once per press: a key held down repeats
// and would print sheet after sheet. On the other button it presses that
// one; in the layout box it takes the typed name, and in the printer box it
// looks for a queue of the typed name: neither prints, so that a sheet
// never goes to a printer the user has not seen chosen.
void MainWindow::pressionaEnter(QObject* where) {
    if (where == ui->cboTam || where == ui->cboTam->lineEdit()) {
        m_layouts->cboTam_Enter();
        return;
    }
    if (where == ui->cboEscolhe || where == ui->cboEscolhe->lineEdit()) {
        if (ui->cboEscolhe->currentText() != m_sheet.printer() || !m_sheet.ready())
            if (!m_sheet.asking())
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
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!key->isAutoRepeat())
                on([&] { pressionaEnter(watched); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A job still in the queue prints with the program closed, or waits there:
// said before the window goes, and the user decides.
void MainWindow::closeEvent(QCloseEvent* event) {
    QStringList pendentes;
    bool retido = false;
    for (const JobFollower::Job& t : m_trabalhos.jobs())
        if (!t.ended) {
            pendentes << t.job.name;
            retido |= t.outcome == JobOutcome::Held;
        }
    if (m_fechar || (pendentes.isEmpty() && !m_enviando)) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    auto* box = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Quillon"),
        m_enviando ? QStringLiteral("Um trabalho ainda está sendo enviado à impressora.")
                   : QStringLiteral("O trabalho %1 continua na fila da impressora.")
                         .arg(pendentes.join(QStringLiteral(", "))),
        QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("confirmaFechar"));
    box->setInformativeText(
        m_enviando ? QStringLiteral("Fechar agora pode deixá-lo sem imprimir.")
        : retido   ? QStringLiteral("Ele fica lá, retido, depois que o Quillon fechar: só será "
                                    "impresso se alguém o liberar no gerenciador de impressão.")
                   : QStringLiteral("Ele fica lá depois que o Quillon fechar: será impresso, ou "
                                    "cancele-o no gerenciador de impressão."));
    box->addButton(QStringLiteral("Fechar"), QMessageBox::AcceptRole);
    box->setDefaultButton(box->addButton(QStringLiteral("Voltar"), QMessageBox::RejectRole));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::accepted, this, [this] {
        m_fechar = true;
        close();
    });
    box->open();
}

} // namespace quillon
