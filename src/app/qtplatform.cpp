// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtplatform.h"

#include "cupsspooler.h"
#include "faces.h"
#include "pdfdocument.h"
#include "pictureformats.h"
#include "pictureloader.h"
#include "portrait.h"
#include "sheetimage.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThreadPool>

#include <utility>

namespace quillon {

namespace {

// The resolution a picture is decoded for when the page goes to a file.
constexpr int FilePictureDpi = 600;

const QString DocumentTitle = QStringLiteral("Quillon");

[[noreturn]] void printerError(const QString& detail) {
    throw RuntimeError(ErrorCode::PrinterError, detail);
}

[[noreturn]] void spoolerDown(const QString& why) {
    printerError(QStringLiteral("O serviço de impressão não responde (%1).").arg(why));
}

} // namespace

struct QtPlatform::Document {
    std::unique_ptr<QTemporaryDir> folder; // holds a printer job's PDF until it is submitted
    // The PDF's file: a QSaveFile for a file of the user's, which replaces
    // the old one only when the document ends well.
    std::unique_ptr<QFileDevice> out;
    PdfDocument pdf;
    std::optional<ImageDocument> image; // painted instead of the PDF for a picture file
    QString imagePath;
    QString pdfPath;     // a PDF file's, empty for a printer job
    QString printer;     // a printer job's printer, as chosen when it began
    PaperGeometry paper; // a printer job's paper, for the spooler
    bool colour = true;  // the printer prints in colour: the job asks for it
    bool colourManaged = false; // its pictures are in the printer's own colours
};

QtPlatform::QtPlatform() = default;

QtPlatform::~QtPlatform() {
    killDoc();
}

QStringList QtPlatform::printerNames() {
    const auto dests = cups::destinations();
    if (!dests.error.isEmpty())
        spoolerDown(dests.error);
    return dests.names;
}

QString QtPlatform::current() {
    if (!m_current) {
        const auto dests = cups::destinations();
        if (!dests.error.isEmpty())
            spoolerDown(dests.error);
        // With no default set, the first printer is the one a user would expect.
        m_current = !dests.defaultName.isEmpty() ? dests.defaultName : dests.names.value(0);
    }
    return *m_current;
}

QString QtPlatform::currentPrinterName() {
    return current();
}

void QtPlatform::setCurrentPrinter(const QString& name) {
    m_current = name;
}

PrinterStatus QtPlatform::printerStatus(const QString& printer) {
    return cups::status(printer);
}

PrinterGeometry QtPlatform::printerGeometry(const QString& printer) {
    PrinterGeometry g = cups::geometry(printer);
    g.offsetMm = m_settings.printerOffset(printer);
    m_colour[printer] = g.colour;
    return g;
}

void QtPlatform::setPrinterOffset(const QString& printer, QPointF offsetMm) {
    m_settings.setPrinterOffset(printer, offsetMm);
}

void QtPlatform::setPaper(const PaperGeometry& paper) {
    m_paper = paper;
}

void QtPlatform::setCopies(qint16 copies) {
    if (copies < 1)
        throw RuntimeError(ErrorCode::InvalidPropertyValue,
                           QStringLiteral("O número de cópias deve ser pelo menos 1."));
    m_copies = copies;
}

void QtPlatform::setPaperSize(qint16 paperSize) {
    if (paperSize != PaperSizeA4)
        throw RuntimeError(ErrorCode::InvalidPropertyValue,
                           QStringLiteral("Tamanho de papel desconhecido: %1.").arg(paperSize));
}

void QtPlatform::beginPrinterDocument(Document& doc) {
    doc.printer = current();
    if (doc.printer.isEmpty())
        printerError(QStringLiteral("Nenhuma impressora está instalada."));
    // Its state asked again now: the printer may have stopped, or left,
    // since the sheet was laid out on its papers, which need no asking
    // again.
    cups::checkAcceptsJobs(doc.printer, printerStatus(doc.printer));
    std::optional<PrinterGeometry> asked;
    if (!m_colour.contains(doc.printer) || !m_paper)
        asked = printerGeometry(doc.printer);
    doc.colour = m_colour.value(doc.printer);
    doc.colourManaged = std::exchange(m_colourManaged, false);
    const PaperGeometry paper = m_paper ? *m_paper : asked->a4;
    doc.paper = paper;
    doc.folder =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillon-job-XXXXXX"));
    if (!doc.folder->isValid())
        printerError(QStringLiteral("Não foi possível criar a pasta temporária do trabalho: %1")
                         .arg(doc.folder->errorString()));
    doc.out = std::make_unique<QFile>(doc.folder->filePath(QStringLiteral("job.pdf")));
    if (!doc.out->open(QIODevice::WriteOnly) || !doc.pdf.begin(doc.out.get(), paper))
        printerError(
            QStringLiteral("Não foi possível começar o documento para %1.").arg(doc.printer));
}

void QtPlatform::beginPdfFileDocument(Document& doc, const QString& path) {
    // Written beside the target and renamed over it at the end, flushed to
    // disk first: a failed job leaves the old file as it was. A new file
    // gets the user's umask, an existing one keeps its mode, and a link
    // keeps pointing where it did, its target replaced.
    doc.pdfPath = path;
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: %2").arg(path, file->errorString()));
    doc.out = std::move(file);
    // The drawing area is the whole page.
    PaperGeometry page = m_paper ? *m_paper : wholePageA4().a4;
    page.dpi = FilePictureDpi;
    if (!doc.pdf.begin(doc.out.get(), page))
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("Não foi possível gravar %1.").arg(path));
}

void QtPlatform::beginImageDocument(Document& doc, const FileOutput& output) {
    // The whole page, as for a PDF file: nothing is asked of the spooler.
    const PaperGeometry page = m_paper ? *m_paper : wholePageA4().a4;
    doc.imagePath = output.path;
    doc.image.emplace();
    doc.image->begin(page, output.paper, output.dpi, output.iccProfile);
}

void QtPlatform::print() {
    killDoc();
    auto doc = std::make_unique<Document>();
    // A paper is chosen for one document; the next one chooses again.
    const auto forget = qScopeGuard([this] { m_paper.reset(); });
    beginPrinterDocument(*doc);
    m_doc = std::move(doc);
}

void QtPlatform::printToFile(const FileOutput& file) {
    killDoc();
    auto doc = std::make_unique<Document>();
    const auto forget = qScopeGuard([this] { m_paper.reset(); });
    if (file.kind == FileOutput::Kind::Picture)
        beginImageDocument(*doc, file);
    else
        beginPdfFileDocument(*doc, file.path);
    m_doc = std::move(doc);
}

void QtPlatform::newPage() {
    if (!m_doc)
        printerError(QStringLiteral("Nenhum documento foi começado."));
    if (m_doc->image)
        throw RuntimeError(ErrorCode::InvalidPropertyValue,
                           QStringLiteral("%1: este trabalho tem mais de uma folha, e uma imagem "
                                          "guarda uma folha só; salve em PDF.")
                               .arg(m_doc->imagePath));
    if (!m_doc->pdf.newPage())
        printerError(QStringLiteral("Não foi possível começar a folha seguinte."));
}

PagePainter& QtPlatform::page() {
    if (!m_doc)
        printerError(QStringLiteral("Nenhum documento foi começado."));
    return m_doc->image ? m_doc->image->page() : m_doc->pdf.page();
}

void QtPlatform::paintPicture(const Picture& picture, float x1, float y1, qint32 width1,
                              qint32 height1, const QRectF& source, bool turned) {
    page().paint(picture, x1, y1, width1, height1, source, turned);
}

void QtPlatform::paintLine(const QLineF& line, double width) {
    page().line(line, width);
}

void QtPlatform::paintText(const QPointF& at, const QString& text, double points) {
    page().text(at, text, points);
}

void QtPlatform::finish(Document& doc) {
    if (doc.image) {
        writeSheetImage(doc.image->end(), doc.imagePath);
        return;
    }
    if (!doc.pdf.end())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("Não foi possível terminar o documento."));
    if (!doc.pdfPath.isEmpty()) {
        if (!static_cast<QSaveFile&>(*doc.out).commit())
            throw RuntimeError(ErrorCode::PathFileAccess,
                               QStringLiteral("%1: %2").arg(doc.pdfPath, doc.out->errorString()));
        return;
    }
    if (!doc.out->flush())
        printerError(
            QStringLiteral("Não foi possível gravar o documento: %1").arg(doc.out->errorString()));
    doc.out->close();
    m_lastJob = cups::submit(doc.printer, doc.out->fileName(), DocumentTitle, doc.paper, m_copies,
                             doc.colour, doc.colourManaged);
    m_lastJobName = QStringLiteral("%1-%2").arg(doc.printer).arg(m_lastJob);
}

void QtPlatform::endDoc() {
    if (!m_doc)
        return;
    // Whatever happens now, this document is over: a failure throws it away.
    const std::unique_ptr<Document> doc = std::move(m_doc);
    finish(*doc);
}

void QtPlatform::killDoc() {
    m_doc.reset();
}

void QtPlatform::prepareFaces() {
    // Waited for by the thread pool when the program ends.
    QThreadPool::globalInstance()->start([] { faces::prepare(); });
}

QVector<Face> QtPlatform::findFaces(const Picture& picture) {
    const QImage kept = picture.preview();
    QVector<Face> found = faces::findAll(kept);
    if (kept.isNull())
        return found;
    // From the kept image's pixels to the picture's own.
    const QTransform back = QTransform::fromScale(double(picture.size().width()) / kept.width(),
                                                  double(picture.size().height()) / kept.height());
    for (Face& face : found)
        face = face.mapped(back);
    return found;
}

Portrait QtPlatform::preparePortrait(const Picture& picture, const Face& face,
                                     const Retouch& retouch) {
    return portrait::preparePortrait(picture, face, retouch);
}

QVariant QtPlatform::preference(const QString& key, const QVariant& fallback) {
    return m_settings.value(key, fallback);
}

void QtPlatform::setPreference(const QString& key, const QVariant& value) {
    m_settings.setValue(key, value);
}

void QtPlatform::abandonWaits() {
    cups::abandonWaits();
}

JobState QtPlatform::jobState(int id) {
    return cups::jobState(id);
}

Picture QtPlatform::loadPicture(const QString& fileName, Kept kept) {
    return loadPictureFile(fileName, kept);
}

bool QtPlatform::showOpen(QWidget* parent, QString& fileName) {
    const QString folder = fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath();
    // The pictures first, so that the folder shows what can be loaded;
    // every file second, for a picture with a name of its own.
    const QString filters = QStringLiteral("Imagens (%1);;Todos os arquivos (*)")
                                .arg(acceptedFilePatterns().join(QLatin1Char(' ')));
    const QString chosen = QFileDialog::getOpenFileName(parent, QString(), folder, filters);
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

QStringList QtPlatform::showOpenMany(QWidget* parent, const QString& fileName) {
    const QString folder = fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath();
    const QString filters = QStringLiteral("Imagens (%1);;Todos os arquivos (*)")
                                .arg(acceptedFilePatterns().join(QLatin1Char(' ')));
    return QFileDialog::getOpenFileNames(parent, QString(), folder, filters);
}

bool QtPlatform::showSave(QWidget* parent, QString& fileName) {
    QFileDialog dialog(parent, QStringLiteral("Salvar como imagem"), fileName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("JPEG (*.jpg *.jpeg)"), QStringLiteral("PNG (*.png)"),
                           QStringLiteral("TIFF (*.tif *.tiff)")});
    // A name typed without an ending becomes a JPEG, what labs ask for.
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

bool QtPlatform::showSheetFile(QWidget* parent, QString& fileName, bool save) {
    QFileDialog dialog(
        parent, save ? QStringLiteral("Salvar folha") : QStringLiteral("Abrir folha"), fileName);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("Folhas (*.json)"), QStringLiteral("Todos os arquivos (*)")});
    dialog.setDefaultSuffix(QStringLiteral("json"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

bool QtPlatform::showProfileFile(QWidget* parent, QString& fileName) {
    QFileDialog dialog(parent, QStringLiteral("Perfil de cor da impressora"), fileName);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Perfis de cor (*.icc *.icm *.ICC *.ICM)"),
                           QStringLiteral("Todos os arquivos (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

} // namespace quillon
