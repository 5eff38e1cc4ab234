// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeplatform.h"

#include "pictureloader.h"
#include "portrait.h"

namespace quillon::test {

// Only the operation named by failOn is counted, and the post-increment compares the count from
// before this call: with failAfter 2 the first two pass, and the third and every later one throw.
// A call that throws adds no line to calls.
void FakePlatform::record(const QString& operation, const QString& text) {
    if (operation == failOn && m_seen[operation]++ >= failAfter)
        throw RuntimeError(ErrorCode::PrinterError,
                           QStringLiteral("falha simulada em ") + operation);
    calls << text;
}

void FakePlatform::setCurrentPrinter(const QString& name) {
    // The call is recorded before the assignment, so a simulated failure leaves the current
    // printer unchanged.
    record(QStringLiteral("SetPrinter"), QStringLiteral("SetPrinter %1").arg(name));
    current = name;
}

PrinterGeometry geometryWithMargins(const QString& printer, double left, double top, double right,
                                    double bottom, bool borderless) {
    PrinterGeometry g = wholePageA4();
    g.printer = printer;
    // The printable area starts at the left and top margins and shrinks by both margins on each
    // axis: margins 18, 36, 18, 36 leave it 36 narrower and 72 shorter than the paper.
    g.a4.printable =
        QRectF(QPointF(left, top), g.a4.size).adjusted(0, 0, -left - right, -top - bottom);
    g.a4.media = QStringLiteral("A4");
    if (borderless) {
        // The borderless paper is a fresh whole-page A4, not a copy of the margined one, so it
        // reaches every edge.
        g.a4Borderless = wholePageA4().a4;
        g.a4Borderless->borderless = true;
        g.a4Borderless->media = QStringLiteral("A4 sem bordas");
    }
    return g;
}

Sheet sheetOn(Platform& platform, const Tamanho& layout, const SheetOptions& options) {
    // With no printers set, currentPrinterName() gives an empty name, which printerGeometry()
    // accepts and answers with the default margins.
    return laySheet(layout, platform.printerGeometry(platform.currentPrinterName()), options);
}

PrinterGeometry FakePlatform::printerGeometry(const QString& printer) {
    // Recording with an empty text and removing it at once lets failOn "Geometry" make this throw,
    // while asks that succeed leave no line in calls.
    record(QStringLiteral("Geometry"), QString());
    calls.removeLast();
    // An empty printers list accepts any name; otherwise an unlisted name throws.
    if (!printers.isEmpty() && !printers.contains(printer))
        throw RuntimeError(ErrorCode::PrinterError,
                           QStringLiteral("%1: a impressora não existe mais.").arg(printer));
    return geometries.contains(printer) ? geometries.value(printer)
                                        : geometryWithMargins(printer, 18, 36, 18, 36, true);
}

PrinterStatus FakePlatform::printerStatus(const QString& printer) {
    return printerGeometry(printer).status;
}

JobState FakePlatform::jobState(int id) {
    // The same record-and-remove as in printerGeometry(), so failOn "JobState" can make this fail
    // without leaving a line.
    record(QStringLiteral("JobState"), QString());
    calls.removeLast();
    JobState done;
    done.phase = JobState::Phase::Completed;
    return jobStates.value(id, done);
}

void FakePlatform::setPrinterOffset(const QString& printer, QPointF offsetMm) {
    // The offset is recorded before the geometry is read, and that read also counts as a
    // "Geometry" operation; storing the result gives an unlisted printer its own entry, so later
    // geometry asks return this offset.
    record(QStringLiteral("Offset"),
           QStringLiteral("Offset %1 %2 %3").arg(printer).arg(offsetMm.x()).arg(offsetMm.y()));
    PrinterGeometry g = printerGeometry(printer);
    g.offsetMm = offsetMm;
    geometries[printer] = g;
}

void FakePlatform::paintLine(const QLineF& line, double width) {
    record(QStringLiteral("Line"), QStringLiteral("Line %1 %2 %3 %4 %5")
                                       .arg(line.x1())
                                       .arg(line.y1())
                                       .arg(line.x2())
                                       .arg(line.y2())
                                       .arg(width));
}

void FakePlatform::paintText(const QPointF& at, const QString& text, double points) {
    record(QStringLiteral("Text"),
           QStringLiteral("Text %1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(points).arg(text));
}

void FakePlatform::setCopies(qint16 copies) {
    record(QStringLiteral("Copies"), QStringLiteral("Copies %1").arg(copies));
}

void FakePlatform::setPaperSize(qint16 paperSize) {
    record(QStringLiteral("PaperSize"), QStringLiteral("PaperSize %1").arg(paperSize));
}

void FakePlatform::printToFile(const FileOutput& file) {
    if (file.kind == FileOutput::Kind::Picture)
        record(QStringLiteral("PrintToFile"), QStringLiteral("PrintToFile %1 %2 %3x%4")
                                                  .arg(file.path)
                                                  .arg(file.dpi)
                                                  .arg(qRound(file.paper.width()))
                                                  .arg(qRound(file.paper.height())));
    else
        record(QStringLiteral("PrintToFile"), QStringLiteral("PrintToFile %1").arg(file.path));
}

void FakePlatform::print() {
    // The printer's existence is checked before recording, so a vanished printer throws with no
    // "Print" line and no printedOn entry.
    if (!printers.isEmpty() && !printers.contains(currentPrinterName()))
        throw RuntimeError(
            ErrorCode::PrinterError,
            QStringLiteral("%1: a impressora não existe mais.").arg(currentPrinterName()));
    record(QStringLiteral("Print"), QStringLiteral("Print"));
    printedOn << currentPrinterName();
}

void FakePlatform::paintPicture(const Picture& picture, float x1, float y1, qint32 width1,
                                qint32 height1, const QRectF& source, bool turned) {
    QString text = QStringLiteral("PaintPicture %1 %2 %3 %4 %5")
                       .arg(picture.handle())
                       .arg(double(x1))
                       .arg(double(y1))
                       .arg(width1)
                       .arg(height1);
    // An empty source leaves the line without its " de X Y W H" part.
    if (!source.isEmpty())
        text += QStringLiteral(" de %1 %2 %3 %4")
                    .arg(source.x())
                    .arg(source.y())
                    .arg(source.width())
                    .arg(source.height());
    if (turned)
        text += QStringLiteral(" girado");
    record(QStringLiteral("PaintPicture"), text);
    // Keyed by the handle's text, so painting the same picture again replaces its entry.
    painted.insert(QString::number(picture.handle()), picture);
}

void FakePlatform::endDoc() {
    record(QStringLiteral("EndDoc"), QStringLiteral("EndDoc"));
    // The job count rises only after a recorded end, so a failing EndDoc and any killDoc() leave
    // lastJobId() and lastJob() unchanged.
    ++m_jobs;
}
void FakePlatform::killDoc() {
    record(QStringLiteral("KillDoc"), QStringLiteral("KillDoc"));
}

Portrait FakePlatform::preparePortrait(const Picture& picture, const Face& face,
                                       const Retouch& retouch) {
    ++portraitsPrepared;
    return portrait::preparePortrait(picture, face, retouch);
}

Picture FakePlatform::loadPicture(const QString& fileName, Kept kept) {
    ++picturesLoaded;
    return loadPictureFile(fileName, kept);
}

bool FakePlatform::showOpen(QWidget*, QString& fileName) {
    // Each call uses up one answer even when it cancels; past the end of openAnswers the empty
    // default cancels.
    const QString answer = openAnswers.value(openCount++);
    if (answer.isEmpty())
        return false;
    fileName = answer;
    return true;
}

// One answer names every file chosen at once, a line each.
QStringList FakePlatform::showOpenMany(QWidget*, const QString&) {
    // Shares openAnswers and openCount with showOpen(); an empty or missing answer gives an empty
    // list.
    return openAnswers.value(openCount++).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool FakePlatform::showSave(QWidget*, QString& fileName) {
    // Works as showOpen() does, but from saveAnswers with its own count.
    const QString answer = saveAnswers.value(saveCount++);
    if (answer.isEmpty())
        return false;
    fileName = answer;
    return true;
}

bool FakePlatform::showSheetFile(QWidget* parent, QString& fileName, bool save) {
    return save ? showSave(parent, fileName) : showOpen(parent, fileName);
}

QStringList FakePlatform::callsOf(const QString& prefix) const {
    QStringList result;
    // A plain prefix match: "Print" also selects the "PrintToFile ..." lines.
    for (const QString& c : calls)
        if (c.startsWith(prefix))
            result << c;
    return result;
}

} // namespace quillon::test
