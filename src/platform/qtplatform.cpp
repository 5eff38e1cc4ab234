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
#include <QPdfWriter>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <optional>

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
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    std::optional<PagePainter> tiles;
    PaperGeometry paper; // a printer job's paper, for the spooler

    ~Document() {
        if (painter.isActive())
            painter.end();
    }
};

// Starts painting a one-page PDF of the paper's size into doc.out, with the
// origin at the top-left corner of the paper's printable area; one device
// unit is one twip.
bool QtPlatform::beginPdf(Document& doc, const PaperGeometry& paper) {
    doc.writer = std::make_unique<QPdfWriter>(doc.out.get());
    QPdfWriter& writer = *doc.writer;
    writer.setTitle(DocumentTitle);
    writer.setCreator(DocumentTitle);
    // One device unit is one twip, so the tiles land exactly where their twips say.
    writer.setResolution(TwipsPerInch);
    // The driver's own page size: a page that differs from the paper is
    // moved by the spooler. (Qt's PDF writer rounds it to whole points.)
    const QPageSize size(paper.size, QPageSize::Point, QString(), QPageSize::ExactMatch);
    if (!writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF())))
        return false;
    if (!doc.painter.begin(&writer))
        return false;
    // Qt keeps page margins in whole points, so the origin is moved here
    // instead, to the twip: 8.39 pt would otherwise become 8.
    doc.painter.translate(paper.printable.topLeft() * (writer.resolution() / 72.0));
    doc.tiles.emplace(doc.painter, writer.resolution(), paper.dpi);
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
    const auto dests = cups::destinations();
    if (!dests.error.isEmpty())
        spoolerDown(dests.error);
    m_names = dests.names;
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

PrinterGeometry QtPlatform::printerGeometry(const QString& printer) {
    PrinterGeometry g = cups::geometry(printer);
    g.offsetMm = m_settings.printerOffset(printer);
    return g;
}

void QtPlatform::setPrinterOffset(const QString& printer, QPointF offsetMm) {
    m_settings.setPrinterOffset(printer, offsetMm);
}

PrinterGeometry QtPlatform::outputGeometry() {
    switch (m_output) {
    case Output::Printer:
        break;
    case Output::PdfFile:
        return wholePageA4();
    case Output::Image: {
        PrinterGeometry g = wholePageA4();
        g.a4.dpi = int(m_imageDpi);
        return g;
    }
    }
    if (m_current.isEmpty()) {
        const auto dests = cups::destinations();
        if (!dests.error.isEmpty())
            spoolerDown(dests.error);
        printerError(QStringLiteral("Nenhuma impressora está instalada."));
    }
    return printerGeometry(m_current);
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
    const PaperGeometry paper = m_paper ? *m_paper : outputGeometry().a4;
    cups::checkAcceptsJobs(m_current);
    doc.paper = paper;
    doc.folder =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillon-job-XXXXXX"));
    if (!doc.folder->isValid())
        printerError(QStringLiteral("Não foi possível criar a pasta temporária do trabalho: %1")
                         .arg(doc.folder->errorString()));
    doc.out = std::make_unique<QFile>(doc.folder->filePath(QStringLiteral("job.pdf")));
    if (!doc.out->open(QIODevice::WriteOnly) || !beginPdf(doc, paper))
        printerError(
            QStringLiteral("Não foi possível começar o documento para %1.").arg(m_current));
}

void QtPlatform::beginPdfFileDocument(Document& doc) {
    // Written beside the target and renamed over it at the end, flushed to
    // disk first: a failed job leaves the old file as it was. A new file
    // gets the user's umask, an existing one keeps its mode, and a link
    // keeps pointing where it did, its target replaced.
    auto file = std::make_unique<QSaveFile>(m_pdfPath);
    if (!file->open(QIODevice::WriteOnly))
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: %2").arg(m_pdfPath, file->errorString()));
    doc.out = std::move(file);
    // The drawing area is the whole page.
    PaperGeometry page = m_paper ? *m_paper : wholePageA4().a4;
    page.dpi = FilePictureDpi;
    if (!beginPdf(doc, page))
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("Não foi possível gravar %1.").arg(m_pdfPath));
}

void QtPlatform::print() {
    killDoc();
    auto doc = std::make_unique<Document>();
    // A paper is chosen for one document; the next one chooses again.
    const auto forget = qScopeGuard([this] { m_paper.reset(); });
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
        if (m_paper)
            doc->painter.translate(m_paper->printable.topLeft() * TwipsPerPoint);
        break;
    }
    m_doc = std::move(doc);
}

PagePainter& QtPlatform::page() {
    if (!m_doc)
        printerError(QStringLiteral("Nenhum documento foi começado."));
    return *m_doc->tiles;
}

void QtPlatform::paintPicture(const Picture& picture, float x1, float y1, qint32 width1,
                              qint32 height1) {
    page().paint(picture, x1, y1, width1, height1);
}

void QtPlatform::paintLine(const QLineF& line, double width) {
    page().line(line, width);
}

void QtPlatform::paintText(const QPointF& at, const QString& text, double points) {
    page().text(at, text, points);
}

void QtPlatform::finish(Document& doc) {
    if (!doc.painter.end())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("Não foi possível terminar o documento."));
    switch (m_output) {
    case Output::Printer:
        if (!doc.out->flush())
            printerError(QStringLiteral("Não foi possível gravar o documento: %1")
                             .arg(doc.out->errorString()));
        doc.out->close();
        m_lastJob =
            cups::submit(m_current, doc.out->fileName(), DocumentTitle, doc.paper, m_copies);
        m_lastJobName = QStringLiteral("%1-%2").arg(m_current).arg(m_lastJob);
        break;
    case Output::PdfFile:
        if (!static_cast<QSaveFile&>(*doc.out).commit())
            throw RuntimeError(ErrorCode::PathFileAccess,
                               QStringLiteral("%1: %2").arg(m_pdfPath, doc.out->errorString()));
        break;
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
