// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "artwork.h"
#include "calibrationdialog.h"
#include "layouts.h"
#include "ownlayoutdialog.h"
#include "platform.h"
#include "sheetdrawing.h"
#include "sheettext.h"
#include "sheetview.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace quillon {

namespace {

constexpr int TwipsPerPixel = 15;
// The largest side of the picture the preview holds: twice its widest shape, for sharp screens.
constexpr int PreviewScreenSide = 666;

enum class PreviewClass { None, Square, Portrait, Landscape };

// The last entry of "Tamanhos": it opens the dialog for one's own layouts.
const QString NovoTamanho = QStringLiteral("Novo tamanho...");

// clang-format off
// The preview's shape for each layout code, 1 to 13: the proportions of one tile.
constexpr PreviewClass previewClasses[] = {
    PreviewClass::Square,    //  1 3x3
    PreviewClass::Portrait,  //  2 3x4
    PreviewClass::None,      //  3 3x4.7
    PreviewClass::Square,    //  4 4x4
    PreviewClass::Square,    //  5 5x5
    PreviewClass::Square,    //  6 3x3 [48]
    PreviewClass::Landscape, //  7 Cartão
    PreviewClass::Square,    //  8 6x6
    PreviewClass::Square,    //  9 2x2
    PreviewClass::Landscape, // 10 Plaqueta
    PreviewClass::Square,    // 11 8x8
    PreviewClass::Square,    // 12 2x2 Sem Bordas
    PreviewClass::Square,    // 13 8x8_SB
};
// clang-format on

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

    connect(ui->cboTam, &QComboBox::activated, this, &MainWindow::on<&MainWindow::cboTam_Click>);
    connect(ui->cmdCarregaIMG, &QPushButton::clicked, this,
            &MainWindow::on<&MainWindow::cmdCarregaIMG_Click>);
    connect(ui->img1, &PreviewImage::clicked, this, &MainWindow::on<&MainWindow::img1_Click>);
    connect(ui->cboEscolhe, &QComboBox::editTextChanged, this,
            &MainWindow::on<&MainWindow::cboEscolhe_Change>);
    connect(ui->cboEscolhe, &QComboBox::activated, this,
            &MainWindow::on<&MainWindow::cboEscolhe_Click>);
    connect(ui->cmdPrint, &QPushButton::clicked, this,
            &MainWindow::on<&MainWindow::cmdPrint_Click>);
    connect(ui->sheetView, &SheetView::clicked, this,
            &MainWindow::on<&MainWindow::sheetView_Click>);
    connect(ui->txtCopias, &QLineEdit::textChanged, this,
            &MainWindow::on<&MainWindow::txtCopias_Change>);
    connect(ui->cboEnquadrar, &QComboBox::activated, this,
            &MainWindow::on<&MainWindow::cboEnquadrar_Click>);
    connect(ui->chkEspelhar, &QCheckBox::clicked, this,
            &MainWindow::on<&MainWindow::chkEspelhar_Click>);
    // Jobs are followed once a second until the spooler says they ended.
    m_acompanhamento.setInterval(1000);
    connect(&m_acompanhamento, &QTimer::timeout, this,
            &MainWindow::on<&MainWindow::acompanhamento_Timer>);

    on<&MainWindow::Form_Load>();
    ui->cmdCarregaIMG->setFocus();
}

// A face search still running uses the platform: it ends before the window.
MainWindow::~MainWindow() {
    QThreadPool::globalInstance()->waitForDone();
}

template <void (MainWindow::*Handler)()> void MainWindow::on() {
    try {
        (this->*Handler)();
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
    carregaTamanhos();
    // Mirrored unless the user switched it off last time.
    ui->chkEspelhar->setChecked(m_platform.preference(QStringLiteral("espelhar"), true).toBool());
    m_sheet.setMirror(ui->chkEspelhar->isChecked());
    // The empty sheet shows from the start, also when the printers cannot be listed.
    const auto sheetFirst = qScopeGuard([this] { atualizaFolha(); });
    CarregaImpressoras();
}

// --- Layouts and the preview -------------------------------------------------

// The user's own layouts follow the twelve, after a line, and then the
// entry that makes a new one.
void MainWindow::carregaTamanhos() {
    m_proprios = tamanhosGuardados(m_platform);
    const QSignalBlocker blocker(ui->cboTam);
    const QString texto = ui->cboTam->currentText();
    while (ui->cboTam->count() > 12)
        ui->cboTam->removeItem(12);
    ui->cboTam->insertSeparator(12);
    for (const TamanhoProprio& t : std::as_const(m_proprios))
        ui->cboTam->addItem(t.nome);
    ui->cboTam->addItem(NovoTamanho);
    // Every entry in sight when the list drops down, one's own included.
    ui->cboTam->setMaxVisibleItems(std::max(12, ui->cboTam->count()));
    ui->cboTam->setCurrentIndex(-1);
    ui->cboTam->setEditText(texto);
}

const TamanhoProprio* MainWindow::proprioPorNome(const QString& nome) const {
    for (const TamanhoProprio& t : m_proprios)
        if (t.nome == nome)
            return &t;
    return nullptr;
}

// The preview takes the tile's shape: square, portrait or landscape.
void MainWindow::mostraClasse(double tileAspect) {
    if (std::abs(tileAspect - 1) < 0.01)
        AjustaQuadrado();
    else if (tileAspect < 1)
        AjustaRetrato();
    else
        AjustaPaisagem();
}

void MainWindow::cboTam_Click() {
    const QString texto = ui->cboTam->currentText();
    if (texto == NovoTamanho) {
        ui->cboTam->setEditText(m_sheet.chosen() ? m_sheet.nome() : QString());
        abreNovoTamanho();
        return;
    }
    if (const TamanhoProprio* proprio = proprioPorNome(texto); proprio && !tamanhoPorNome(texto)) {
        m_sheet.chooseOwn(*proprio);
        mostraClasse(proprio->larguraMm / proprio->alturaMm);
        ui->cboTam->setEditText(proprio->nome);
        ui->cmdPrint->setEnabled(true);
        mudouFolha();
        return;
    }
    const Tamanho* tamanho = tamanhoPorNome(texto);
    if (!tamanho)
        return;
    m_sheet.choose(*tamanho);
    switch (previewClasses[tamanho->codigo - 1]) {
    case PreviewClass::None:
        mudouFolha();
        return;
    case PreviewClass::Square:
        AjustaQuadrado();
        break;
    case PreviewClass::Portrait:
        AjustaRetrato();
        break;
    case PreviewClass::Landscape:
        AjustaPaisagem();
        break;
    }
    ui->cmdPrint->setEnabled(true);
    mudouFolha();
}

// Enter in the layout box takes what was typed as a choice, as a click on
// that name in the list would, and prints nothing: the user sees the new
// sheet first. A text that names no layout gives way to the chosen name.
void MainWindow::cboTam_Enter() {
    const QString texto = ui->cboTam->currentText();
    if (tamanhoPorNome(texto) || proprioPorNome(texto)) {
        const int item = ui->cboTam->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (item >= 0)
            ui->cboTam->setCurrentIndex(item);
        cboTam_Click();
        return;
    }
    ui->cboTam->setEditText(m_sheet.chosen() ? m_sheet.nome() : QString());
}

void MainWindow::abreNovoTamanho() {
    if (m_novoTamanho) {
        m_novoTamanho->raise();
        return;
    }
    auto* dialog = new OwnLayoutDialog(m_proprios, m_sheet.geometry(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &OwnLayoutDialog::save, this, [this, dialog](const TamanhoProprio& t) {
        m_salvar = t;
        on<&MainWindow::novoTamanho_Save>();
        dialog->close();
    });
    connect(dialog, &OwnLayoutDialog::remove, this, [this, dialog](const QString& nome) {
        m_apagar = nome;
        on<&MainWindow::novoTamanho_Remove>();
        dialog->close();
    });
    m_novoTamanho = dialog;
    dialog->open();
}

// A layout saved is chosen at once, so that the sheet shows it.
void MainWindow::novoTamanho_Save() {
    guardaTamanho(m_platform, m_salvar);
    carregaTamanhos();
    ui->cboTam->setCurrentIndex(ui->cboTam->findText(m_salvar.nome));
    cboTam_Click();
}

void MainWindow::novoTamanho_Remove() {
    apagaTamanho(m_platform, m_apagar);
    const bool chosen = m_sheet.proprio() && m_sheet.proprio()->nome == m_apagar;
    carregaTamanhos();
    if (chosen) { // the layout printed until then is gone: back to "3x3"
        ui->cboTam->setCurrentIndex(ui->cboTam->findText(QStringLiteral("3x3")));
        cboTam_Click();
    }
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
bool MainWindow::carregaImagem() {
    if (!m_platform.showOpen(this, m_fileName))
        return false;
    const BusyCursor busy;
    mostraImagem(m_platform.loadPicture(m_fileName));
    return true;
}

// A new picture is shown whole ("Esticar") until the user frames it.
void MainWindow::mostraImagem(const Picture& picture) {
    m_picture = picture;
    m_busca.reset();
    m_sheet.setPicture(picture.size());
    ui->cboEnquadrar->setCurrentIndex(int(Enquadramento::Esticar));
    for (SheetView* view : vistas())
        view->setPicture(picture);
    mudouFolha();
}

// The preview shows what one tile prints: the frame's part of the picture,
// mirrored when the tiles are. Made again only when that changes.
void MainWindow::mostraPrevia() {
    const Sheet sheet = m_sheet.sheet();
    const QSize size =
        (ui->img1->size() * 2).boundedTo(QSize(PreviewScreenSide, PreviewScreenSide));
    const QString chave = tileKey(m_picture.handle(), size, sheet);
    if (chave == m_previaChave)
        return;
    m_previaChave = chave;
    if (m_picture.isNull()) {
        ui->img1->setPixmap(QPixmap());
        return;
    }
    ui->img1->setPixmap(QPixmap::fromImage(
        tileImage(m_picture.preview(), m_picture.size(), sheet.frame, sheet.mirror, size)));
}

void MainWindow::cboEnquadrar_Click() {
    const auto mode = Enquadramento(ui->cboEnquadrar->currentIndex());
    m_sheet.setFrameMode(mode);
    if (mode == Enquadramento::Rosto && !m_picture.isNull() && !m_sheet.faceSearched() && !m_busca)
        procuraRosto();
    mudouFolha();
}

// The detector takes up to a second on a large photo: it runs off the
// window's thread, and the sheet follows when the face is found.
void MainWindow::procuraRosto() {
    m_busca = std::make_unique<QFutureWatcher<Busca>>();
    connect(m_busca.get(), &QFutureWatcher<Busca>::finished, this,
            &MainWindow::on<&MainWindow::rostoEncontrado>);
    m_busca->setFuture(QtConcurrent::run([&platform = m_platform, picture = m_picture] {
        Busca busca;
        try {
            busca.face = platform.findFace(picture);
        } catch (const RuntimeError& error) {
            busca.erro = error.detail();
        }
        return busca;
    }));
}

void MainWindow::rostoEncontrado() {
    const Busca busca = m_busca->result();
    m_busca.reset();
    m_sheet.setFace(busca.face, busca.erro);
    mudouFolha();
}

void MainWindow::chkEspelhar_Click() {
    m_sheet.setMirror(ui->chkEspelhar->isChecked());
    m_platform.setPreference(QStringLiteral("espelhar"), ui->chkEspelhar->isChecked());
    mudouFolha();
}

// The picture dragged in a tile of the large window: the frame moves the
// other way, by as much of itself as the drag is of the tile; a mirrored
// tile shows the picture the other way round.
void MainWindow::folhaArraste_Move() {
    if (m_picture.isNull())
        return;
    const QRectF frame = m_sheet.frame();
    const double across = m_sheet.mirror() ? 1 : -1;
    m_sheet.moveFrame(
        QPointF(across * m_arraste.x() * frame.width(), -m_arraste.y() * frame.height()));
    ui->cboEnquadrar->setCurrentIndex(int(Enquadramento::Manual));
    mudouFolha();
}

void MainWindow::folhaZoom_Change() {
    if (m_picture.isNull())
        return;
    m_sheet.zoomFrame(m_zoom);
    ui->cboEnquadrar->setCurrentIndex(int(Enquadramento::Manual));
    mudouFolha();
}

void MainWindow::cmdCarregaIMG_Click() {
    if (carregaImagem())
        ui->cmdPrint->setEnabled(true);
}

void MainWindow::img1_Click() {
    if (carregaImagem() && m_picture.handle() != 0)
        ui->cmdPrint->setEnabled(true);
}

void MainWindow::openFile(const QString& fileName) {
    m_dropped = fileName;
    on<&MainWindow::droppedFile_Load>();
}

void MainWindow::droppedFile_Load() {
    const BusyCursor busy;
    mostraImagem(m_platform.loadPicture(m_dropped));
    m_fileName = m_dropped;
    ui->cmdPrint->setEnabled(true);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const auto urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    openFile(event->mimeData()->urls().first().toLocalFile());
}

// --- Printers ------------------------------------------------------------------

// The printers are asked off the window's thread: the window shows at once,
// saying that it is asking, and a spooler that does not answer is said to
// be so within its time limit.
void MainWindow::CarregaImpressoras() {
    {
        const QSignalBlocker blocker(ui->cboEscolhe);
        ui->cboEscolhe->clear();
        ui->cboEscolhe->setEditText(QStringLiteral("Consultando as impressoras..."));
    }
    m_consultando = true;
    m_spooler.run<Impressoras>(
        [&platform = m_platform] {
            return Impressoras{platform.printerNames(), platform.currentPrinterName()};
        },
        [this](const SpoolerQueue::Answer<Impressoras>& answer) {
            m_impressoras = answer;
            on<&MainWindow::impressoras_Answer>();
        });
}

void MainWindow::impressoras_Answer() {
    m_consultando = false;
    if (const auto* error = std::get_if<RuntimeError>(&m_impressoras)) {
        {
            const QSignalBlocker blocker(ui->cboEscolhe);
            ui->cboEscolhe->setEditText(QString());
        }
        m_sheet.setProblem(QString(), error->detail());
        atualizaFolha();
        throw *error;
    }
    const Impressoras& found = std::get<Impressoras>(m_impressoras);
    m_printers = found.names;
    {
        // Filling the list is not the user's choice of a printer.
        const QSignalBlocker blocker(ui->cboEscolhe);
        ui->cboEscolhe->clear();
        ui->cboEscolhe->addItems(m_printers);
        ui->cboEscolhe->setCurrentIndex(-1);
        ui->cboEscolhe->setEditText(QString());
    }
    ui->cboEscolhe->setEditText(found.current);
    // A current printer the list lacks (none installed) is said beside the sheet.
    if (!m_printers.contains(found.current)) {
        m_sheet.setProblem(found.current, QStringLiteral("Nenhuma impressora está instalada."));
        atualizaFolha();
    }
}

// Matched against the list as last asked: asking the spooler at every
// keystroke would make typing lag behind a network print server. The
// printer is chosen by its name, whatever has become of the list since.
void MainWindow::MudaPrint() {
    const QString texto = ui->cboEscolhe->currentText();
    if (!m_printers.contains(texto))
        return;
    m_spooler.run([&platform = m_platform, texto] { platform.setCurrentPrinter(texto); });
    if (texto == m_sheet.printer())
        return;
    consultaImpressora(texto);
    mudouFolha();
}

// The printer's papers and state, asked again: after a choice of printer, a
// print, a failure or a calibration. An answer for a printer no longer
// chosen is dropped.
void MainWindow::consultaImpressora(const QString& printer) {
    m_sheet.askPrinter(printer);
    m_spooler.run<PrinterGeometry>(
        [&platform = m_platform, printer] { return platform.printerGeometry(printer); },
        [this, printer](const SpoolerQueue::Answer<PrinterGeometry>& answer) {
            if (printer != m_sheet.printer())
                return;
            if (const auto* error = std::get_if<RuntimeError>(&answer))
                m_sheet.setProblem(printer, error->detail());
            else
                m_sheet.setGeometry(printer, std::get<PrinterGeometry>(answer));
            atualizaFolha();
        });
}

// The spooler's printers asked again, after a print failed (a printer may
// have gone, another come); the text of the box stays as the user left it.
void MainWindow::atualizaImpressoras() {
    m_spooler.run<QStringList>([&platform = m_platform] { return platform.printerNames(); },
                               [this](const SpoolerQueue::Answer<QStringList>& answer) {
                                   // The job's own error is the one to show.
                                   if (!std::holds_alternative<QStringList>(answer))
                                       return;
                                   m_printers = std::get<QStringList>(answer);
                                   const QSignalBlocker blocker(ui->cboEscolhe);
                                   const QString texto = ui->cboEscolhe->currentText();
                                   ui->cboEscolhe->clear();
                                   ui->cboEscolhe->addItems(m_printers);
                                   ui->cboEscolhe->setCurrentIndex(int(m_printers.indexOf(texto)));
                                   ui->cboEscolhe->setEditText(texto);
                               });
}

void MainWindow::cboEscolhe_Change() {
    MudaPrint();
}
void MainWindow::cboEscolhe_Click() {
    MudaPrint();
}

// --- Printing --------------------------------------------------------------------

// The sheet shown is the sheet printed: it goes to the spooler's thread as
// it stands, with the picture and the copies of this click. The copies are
// read here, so that a wrong text is said at once.
void MainWindow::cmdPrint_Click() {
    m_state.Copias = converteCopias(ui->txtCopias->text());
    const Sheet sheet = m_sheet.sheet();
    m_trabalho = QStringLiteral("Enviando o trabalho para %1...")
                     .arg(sheet.printer.isEmpty() ? QStringLiteral("a impressora") : sheet.printer);
    atualizaFolha();
    m_spooler.run<FollowedJob>(
        [&platform = m_platform, state = m_state, copias = ui->txtCopias->text(), sheet,
         picture = m_picture]() mutable {
            imprime(platform, state, copias, sheet, [picture] { return picture; });
            return FollowedJob{platform.lastJob(), platform.lastJobId(), state.Copias,
                               platform.currentPrinterName()};
        },
        [this](const SpoolerQueue::Answer<FollowedJob>& answer) {
            m_enviado = answer;
            on<&MainWindow::trabalho_Answer>();
        });
}

void MainWindow::trabalho_Answer() {
    m_trabalho.clear();
    // Whatever the outcome, the printers are asked again: a failed job may
    // mean a printer gone from the spooler, or one that stopped.
    atualizaImpressoras();
    consultaImpressora(m_sheet.printer());
    if (const auto* error = std::get_if<RuntimeError>(&m_enviado)) {
        atualizaFolha();
        throw *error;
    }
    const FollowedJob& enviado = std::get<FollowedJob>(m_enviado);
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
    for (const FollowedJob& job : m_trabalhos.toAsk())
        m_spooler.run<JobAnswer>([&platform = m_platform, job] { return askJob(platform, job); },
                                 [this, id = job.id](const SpoolerQueue::Answer<JobAnswer>& a) {
                                     m_trabalhos.take(id, std::get<JobAnswer>(a));
                                     atualizaFolha();
                                 });
}

// The sheet as it will print, for the layout, picture and printer of the
// moment, with a few lines about it; never a dialog.
void MainWindow::atualizaFolha() {
    const Sheet sheet = m_sheet.sheet();
    for (SheetView* view : vistas())
        view->setSheet(sheet);
    QStringList linhas = m_sheet.lines(m_picture.size());
    if (m_consultando)
        linhas << QStringLiteral("Consultando as impressoras...");
    linhas << m_trabalhos.lines();
    if (!m_trabalho.isEmpty())
        linhas << m_trabalho;
    ui->lblFolha->setText(linhas.join(QLatin1Char('\n')));
    mostraPrevia();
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
        m_folha->view()->setPicture(m_picture);
        m_folha->view()->setSheet(ui->sheetView->sheet());
        m_folha->showCutMarks(m_sheet.options().cutMarks);
        connect(m_folha->view(), &SheetView::tileClicked, this, [this](int index) {
            m_quadroClicado = index;
            on<&MainWindow::folhaQuadro_Click>();
        });
        connect(m_folha, &SheetWindow::allTiles, this,
                &MainWindow::on<&MainWindow::cmdTodos_Click>);
        connect(m_folha, &SheetWindow::cutMarksToggled, this, [this](bool on) {
            m_marcas = on;
            this->on<&MainWindow::chkMarcas_Click>();
        });
        connect(m_folha, &SheetWindow::calibrate, this,
                &MainWindow::on<&MainWindow::cmdCalibrar_Click>);
        connect(m_folha->view(), &SheetView::pictureDragged, this, [this](QPointF delta) {
            m_arraste = delta;
            on<&MainWindow::folhaArraste_Move>();
        });
        connect(m_folha, &SheetWindow::frameZoomed, this, [this](double factor) {
            m_zoom = factor;
            on<&MainWindow::folhaZoom_Change>();
        });
    }
    m_folha->show();
    m_folha->raise();
    m_folha->activateWindow();
}

// A click on a tile switches it off or on, for this layout only.
void MainWindow::folhaQuadro_Click() {
    m_sheet.toggleTile(m_quadroClicado);
    mudouFolha();
}

void MainWindow::cmdTodos_Click() {
    m_sheet.allTiles();
    mudouFolha();
}

void MainWindow::chkMarcas_Click() {
    m_sheet.setCutMarks(m_marcas);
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
            &MainWindow::on<&MainWindow::calibracao_Print>);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        m_ajuste = dialog->offset();
        on<&MainWindow::calibracao_Accept>();
    });
    dialog->open();
}

void MainWindow::calibracao_Print() {
    m_spooler.run<FollowedJob>(
        [&platform = m_platform] {
            imprimeCalibracao(platform);
            return FollowedJob{platform.lastJob(), platform.lastJobId(), 1,
                               platform.currentPrinterName()};
        },
        [this](const SpoolerQueue::Answer<FollowedJob>& answer) {
            m_enviado = answer;
            on<&MainWindow::trabalho_Answer>();
        });
}

void MainWindow::calibracao_Accept() {
    m_spooler.run([&platform = m_platform, printer = m_sheet.printer(),
                   ajuste = m_ajuste] { calibraImpressora(platform, printer, ajuste); },
                  [this](const SpoolerQueue::Answer<bool>& answer) {
                      m_calibrado = answer;
                      on<&MainWindow::calibracao_Answer>();
                  });
}

void MainWindow::calibracao_Answer() {
    if (const auto* error = std::get_if<RuntimeError>(&m_calibrado))
        throw *error;
    consultaImpressora(m_sheet.printer());
    mudouFolha();
}

void MainWindow::txtCopias_Change() {
    if (m_trabalho.isEmpty() && m_trabalhos.jobs().isEmpty())
        return;
    mudouFolha();
}

// Enter presses the print button, once per press: a key held down repeats
// and would print sheet after sheet. On the other button it presses that
// one, and in the layout box it takes the typed name.
void MainWindow::pressionaEnter() {
    if (m_enter == ui->cboTam || m_enter == ui->cboTam->lineEdit()) {
        cboTam_Enter();
        return;
    }
    QPushButton* target = m_enter == ui->cmdCarregaIMG ? ui->cmdCarregaIMG : ui->cmdPrint;
    if (target->isEnabled())
        target->click();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!key->isAutoRepeat()) {
                m_enter = watched;
                on<&MainWindow::pressionaEnter>();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillon
