// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtplatform.h"

#include "cupsspooler.h"
#include "pagepainter.h"
#include "pictureloader.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <filesystem>
#include <optional>

namespace quillon {

namespace {

// Device units of every PDF we write: one unit is one twip, so the tiles
// land exactly where their twips say.
constexpr int TwipsPerInch = 1440;
// The resolution a picture is decoded for when the page goes to a file.
constexpr double FilePictureDpi = 600;

const QString DocumentTitle = QStringLiteral("Quillon");

[[noreturn]] void printerError(const QString& detail) {
    throw RuntimeError(ErrorCode::PrinterError, detail);
}

} // namespace

struct QtPlatform::Document {
    std::unique_ptr<QTemporaryDir> folder; // holds a printer job's PDF until it is submitted
    QString file;                          // the PDF being written
    QString unfinished;                    // removed with the document unless it was kept
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    std::optional<PagePainter> tiles;

    ~Document() {
        if (painter.isActive())
            painter.end();
        if (!unfinished.isEmpty())
            QFile::remove(unfinished);
    }
};

// Starts painting an A4 PDF into doc.file with the drawing area inside
// `margins` (points); one device unit is one twip.
bool QtPlatform::beginPdf(Document& doc, const QMarginsF& margins, double pictureDpi) {
    QPrinter& printer = *doc.printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(doc.file);
    printer.setDocName(DocumentTitle);
    printer.setResolution(TwipsPerInch);
    printer.setFullPage(false);
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Point));
    if (!doc.painter.begin(&printer))
        return false;
    doc.tiles.emplace(doc.painter, printer.resolution(), pictureDpi);
    return true;
}

QtPlatform::QtPlatform() {
    const auto dests = cups::destinations();
    m_names = dests.names;
    // With no default set, the first printer is the one a user would expect.
    m_current = !dests.defaultName.isEmpty() ? dests.defaultName : m_names.value(0);
}

QtPlatform::~QtPlatform() {
    killDoc();
}

void QtPlatform::setPdfOutput(const QString& path) {
    m_output = Output::PdfFile;
    m_pdfPath = path;
}

void QtPlatform::setImageOutput(QImage* target, double dpi) {
    m_output = Output::Image;
    m_image = target;
    m_imageDpi = dpi;
}

QStringList QtPlatform::printerNames() {
    m_names = cups::destinations().names;
    return m_names;
}

QString QtPlatform::currentPrinterName() {
    return m_current;
}

void QtPlatform::setCurrentPrinter(int index) {
    if (index < 0 || index >= m_names.size())
        throw RuntimeError(ErrorCode::InvalidCall,
                           QStringLiteral("Não há impressora na posição %1.").arg(index));
    m_current = m_names.at(index);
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
    if (m_current.isEmpty())
        printerError(QStringLiteral("Nenhuma impressora está instalada."));
    cups::checkAcceptsJobs(m_current);

    // The printer's own page layout places the drawing area where the
    // printer can print; the job is then a PDF laid out on that area.
    doc.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *doc.printer;
    printer.setPrinterName(m_current);
    if (!printer.isValid())
        printerError(QStringLiteral("%1: a impressora não pode ser usada.").arg(m_current));
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Point);
    const double pictureDpi = qBound(150, printer.resolution(), 1200);

    doc.folder =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillon-job-XXXXXX"));
    if (!doc.folder->isValid())
        printerError(QStringLiteral("Não foi possível criar a pasta temporária do trabalho: %1")
                         .arg(doc.folder->errorString()));
    doc.file = doc.folder->filePath(QStringLiteral("job.pdf"));
    if (!beginPdf(doc, margins, pictureDpi))
        printerError(
            QStringLiteral("Não foi possível começar o documento para %1.").arg(m_current));
}

void QtPlatform::beginPdfFileDocument(Document& doc) {
    const QFileInfo target(m_pdfPath);
    // Written beside the target and renamed over it at the end, so that a
    // failed job never leaves a half-written file behind.
    QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: %2").arg(m_pdfPath, reserve.errorString()));
    doc.file = reserve.fileName();
    doc.unfinished = doc.file;
    reserve.close();

    doc.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // No margins: the drawing area is the whole page.
    if (!beginPdf(doc, QMarginsF(), FilePictureDpi))
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("Não foi possível gravar %1.").arg(m_pdfPath));
}

void QtPlatform::print() {
    killDoc();
    auto doc = std::make_unique<Document>();
    switch (m_output) {
    case Output::Printer:
        beginPrinterDocument(*doc);
        break;
    case Output::PdfFile:
        beginPdfFileDocument(*doc);
        break;
    case Output::Image:
        m_image->fill(Qt::white);
        doc->painter.begin(m_image);
        doc->tiles.emplace(doc->painter, m_imageDpi, m_imageDpi);
        break;
    }
    m_doc = std::move(doc);
}

void QtPlatform::paintPicture(const Picture& picture, float x1, float y1, qint32 width1,
                              qint32 height1) {
    if (!m_doc)
        printerError(QStringLiteral("Nenhum documento foi começado."));
    m_doc->tiles->paint(picture, x1, y1, width1, height1);
}

void QtPlatform::finish(Document& doc) {
    if (!doc.painter.end())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("Não foi possível terminar o documento."));
    switch (m_output) {
    case Output::Printer:
        cups::submit(m_current, doc.file, DocumentTitle, m_copies);
        break;
    case Output::PdfFile: {
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(doc.file).toStdString(),
                                QFile::encodeName(m_pdfPath).toStdString(), error);
        if (error)
            throw RuntimeError(
                ErrorCode::PathFileAccess,
                QStringLiteral("%1: %2").arg(m_pdfPath, QString::fromStdString(error.message())));
        doc.unfinished.clear();
        break;
    }
    case Output::Image:
        break;
    }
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

Picture QtPlatform::loadPicture(const QString& fileName) {
    return loadPictureFile(fileName);
}

bool QtPlatform::showOpen(QWidget* parent, QString& fileName) {
    const QString folder = fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(parent, QString(), folder);
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

} // namespace quillon
