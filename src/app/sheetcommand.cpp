// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheetcommand.h"

#include "jobfollower.h"
#include "jobrunner.h"
#include "layouts.h"
#include "printjob.h"
#include "qtplatform.h"
#include "sheet.h"
#include "sheetfile.h"
#include "sheetplan.h"
#include "sheettext.h"

#include <QFileInfo>

namespace quillon {

void selectPrinter(QtPlatform& platform, const QString& name) {
    if (!platform.printerNames().contains(name))
        throw RuntimeError(ErrorCode::PrinterError,
                           QStringLiteral("%1: a impressora não existe.").arg(name));
    platform.setCurrentPrinter(name);
}

QVector<OwnLayout> usableLayouts(QtPlatform& platform, QTextStream& err) {
    QStringList ignored;
    const QVector<OwnLayout> usable = savedLayouts(platform, &ignored);
    for (const QString& line : std::as_const(ignored))
        err << line << '\n';
    err.flush();
    return usable;
}

void say(QTextStream& stream, const QStringList& lines) {
    for (const QString& line : lines)
        stream << line << '\n';
    stream.flush();
}

namespace {

using Mode = CommandLine::Mode;
using Usage = std::optional<UsageError>;

// The papers the sheet is laid on: a file's whole page for --pdf, --image,
// --save-sheet and --check (a lab's printer, or a printer chosen later, is
// not ours to ask); the chosen (or current) printer's otherwise. --preview
// with no printer named draws on the whole paper, as for a file, when
// there is no printer or no spooler to ask: its paper needs none.
PrinterGeometry outputFor(const CommandLine& c, QtPlatform& platform, QTextStream& err) {
    if (c.mode == Mode::Pdf || c.mode == Mode::Image || c.mode == Mode::SaveSheet ||
        c.mode == Mode::Check)
        return wholePageA4();
    if (!c.printer.isEmpty())
        selectPrinter(platform, c.printer);
    if (c.mode == Mode::Print)
        return currentGeometry(platform);
    QString printer;
    try {
        printer = platform.currentPrinterName();
    } catch (const RuntimeError& error) {
        QString why = error.detail();
        if (why.endsWith(QLatin1Char('.')))
            why.chop(1);
        say(err, {QStringLiteral("Aviso: nenhuma impressora consultada (%1): a folha é desenhada "
                                 "no papel inteiro, como num arquivo.")
                      .arg(why)});
        return wholePageA4();
    }
    if (printer.isEmpty()) {
        say(err, {QStringLiteral("Aviso: nenhuma impressora instalada: a folha é desenhada no "
                                 "papel inteiro, como num arquivo.")});
        return wholePageA4();
    }
    return platform.printerGeometry(printer);
}

// The document the options ask for: its layout (a table's, a saved one's, one
// given by its sizes, or an ID document's), its pictures framed alike, in the
// order given, and the mirror, cut marks and background.
std::variant<SheetDocument, UsageError> documentOf(const CommandLine& c, QtPlatform& platform,
                                                   QTextStream& err) {
    SheetDocument document;
    if (c.ownLayout) {
        document.chooseOwnLayout(*c.ownLayout);
    } else if (!c.idDocument.isEmpty()) {
        document.chooseIdDocument(idDocument(c.idDocument), c.paper, c.upright, c.gapMm);
        document.setLevel(c.level);
    } else if (const Tamanho* layout = layoutByName(c.layout)) {
        document.chooseLayout(*layout);
    } else {
        std::optional<OwnLayout> saved;
        for (const OwnLayout& t : usableLayouts(platform, err))
            if (t.name == c.layout)
                saved = t;
        if (!saved)
            return UsageError{
                QStringLiteral("tamanho desconhecido: \u201c%1\u201d (veja --list-layouts).")
                    .arg(c.layout)};
        document.chooseOwnLayout(*saved);
    }
    document.setCutMarks(c.cutMarks);
    document.setMirror(c.mirror);
    document.setBackground(c.background);
    const FrameChoice choice = *readFrame(c.frame);
    for (int i = 0; i < c.pictures.size(); ++i) {
        SheetPicture picture;
        picture.path = c.pictures.at(i);
        picture.count = c.counts.value(i);
        picture.face = c.face;
        const int index = document.addPicture(picture);
        // As asked, an ID document's photos too: the desk judges what was asked.
        if (choice.mode == FrameMode::Manual)
            document.setHandFrame(index, choice.rect);
        else
            document.setFrame(index, choice.mode);
    }
    return document;
}

// --tiles: only those, counted on the sheet as it lies on this printer's paper.
Usage applyTiles(const CommandLine& c, SheetDocument& document, const PrinterGeometry& printer) {
    if (c.tiles.isEmpty())
        return std::nullopt;
    const int count = int(layGrid(document, printer).tiles.size());
    const auto listed = readTileList(c.tiles, count);
    if (!listed && count > 0)
        return UsageError{QStringLiteral("--tiles: \u201c%1\u201d não é uma lista de quadros "
                                         "de 1 a %2 (ex.: 1-7,15).")
                              .arg(c.tiles)
                              .arg(count)};
    document.setTilesOff(otherTiles(listed.value_or(QVector<int>()), count));
    return std::nullopt;
}

// The sheet file, refused whole when damaged, and when a picture is gone or
// has changed, before anything is asked, read or written.
std::variant<SheetDocument, UsageError> savedDocument(const CommandLine& c) {
    SheetDocument document;
    try {
        document = readSheetFile(c.sheetFile);
    } catch (const RuntimeError& error) {
        return UsageError{QStringLiteral("--sheet: %1").arg(error.detail())};
    }
    for (const SheetPicture& picture : document.pictures())
        checkPicture(picture);
    return document;
}

} // namespace

namespace {

// The colours of the job: through --profile, or with --print through the
// profile kept for the printer's paper; none with "none". A profile named
// on the command line that cannot be printed through is a usage error; a
// kept one that no longer can, an error that names it.
std::optional<UsageError> chooseColour(const CommandLine& c, Platform& platform,
                                       const PrinterGeometry& printer, const Sheet& grid,
                                       JobColour& colour) {
    colour.intent = c.intent.value_or(RenderingIntent::Relative);
    colour.proof = c.softProof;
    if (c.gamut)
        colour.outOfGamut = OutOfGamutMark;
    if (c.profile == QLatin1String("none"))
        return std::nullopt;
    if (!c.profile.isEmpty()) {
        try {
            colour.profile = ColourProfile::open(c.profile);
        } catch (const RuntimeError& error) {
            return UsageError{QStringLiteral("--profile: ") + error.detail()};
        }
    } else if (c.mode == Mode::Print) {
        if (const auto kept = keptProfile(platform, printer.printer, grid.paper)) {
            colour.profile = ColourProfile::open(kept->path);
            if (!c.intent)
                colour.intent = kept->intent;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<UsageError> runSheetCommand(const CommandLine& c, QtPlatform& platform,
                                          QTextStream& out, QTextStream& err, int& exitCode) {
    const bool saved = !c.sheetFile.isEmpty();
    auto made = saved ? savedDocument(c) : documentOf(c, platform, err);
    if (auto* error = std::get_if<UsageError>(&made))
        return *error;
    SheetDocument document = std::get<SheetDocument>(made);
    const PrinterGeometry printer = outputFor(c, platform, err);
    if (const auto error = applyTiles(c, document, printer))
        return error;
    const int dpi = c.mode == Mode::Image     ? c.dpi
                    : c.mode == Mode::Preview ? previewDpi(layGrid(document, printer), c.width)
                                              : 0;
    JobBuilder builder(document, printer, dpi);
    // A profile that cannot be printed through is refused before any picture is read.
    JobColour colour;
    if (const auto error = chooseColour(c, platform, printer, builder.grid(), colour))
        return error;
    builder.setColour(colour);
    FileReading reading;
    reading.saved = saved;
    // A sheet only kept looks for no face: the file keeps how each is framed.
    reading.prepare = c.mode != Mode::SaveSheet;
    // A frame by numbers that leaves the picture is a usage error, known
    // only once the picture is read.
    if (!saved)
        reading.refuse = [&](int i, const Picture& picture) {
            const SheetPicture& p = builder.document().picture(i);
            if (p.frame != FrameMode::Manual ||
                QRectF(QPointF(), QSizeF(picture.size())).contains(p.hand))
                return QString();
            return QStringLiteral("--frame: %1 sai da imagem%2, que tem %3 x %4 pixels.")
                .arg(c.frame, builder.document().pictureCount() > 1 ? QStringLiteral(" ") + p.path
                                                                    : QString())
                .arg(picture.size().width())
                .arg(picture.size().height());
        };
    reading.warn = [&](const QString& line) { say(err, {line}); };
    // Which face each picture is framed on: --check lists them, so that
    // --face can choose; a face asked for that is not there is an error, or
    // in a saved sheet, said.
    QStringList faces;
    reading.prepared = [&](int i, const Preparation& prepared) {
        const SheetPicture& p = builder.document().picture(i);
        const QString named = builder.document().pictureCount() > 1
                                  ? QFileInfo(p.path).fileName() + QStringLiteral(": ")
                                  : QString();
        const int count = int(prepared.faces.size());
        if (p.face >= count) {
            const QString photo = named.isEmpty() ? QStringLiteral("a foto")
                                                  : QFileInfo(p.path).fileName();
            if (!saved)
                return QStringLiteral("--face %1: %2 tem %3.")
                    .arg(p.face + 1)
                    .arg(photo)
                    .arg(count == 0   ? QStringLiteral("nenhum rosto que se encontre")
                         : count == 1 ? QStringLiteral("1 rosto")
                                      : QStringLiteral("%1 rostos").arg(count));
            if (count > 0)
                say(err, {QStringLiteral("Aviso: %1%2.").arg(named, facesFound(prepared))});
        } else if (c.mode == Mode::Check && count > 1) {
            faces << QStringLiteral("%1%2 rostos na foto, numerados da esquerda: enquadrado o %3 "
                                    "(%4); --face N enquadra outro.")
                         .arg(named)
                         .arg(count)
                         .arg(prepared.chosen + 1)
                         .arg(facePlace(prepared.chosen, count));
        }
        return QString();
    };
    QStringList desk;
    if (const QString why = takeFromFiles(platform, builder, reading, desk); !why.isEmpty())
        return UsageError{why};
    if (c.mode == Mode::Check) {
        say(out, faces);
        say(out, desk.isEmpty() ? QStringList{QStringLiteral("Nada a corrigir: a foto atende às "
                                                             "medidas de %1.")
                                                  .arg(c.idDocument)}
                                : desk);
        return std::nullopt;
    }
    for (const QString& warning : std::as_const(desk))
        err << "Aviso: " << warning << '\n';
    if (!c.saveSheet.isEmpty())
        writeSheetFile(builder.document(), {}, c.saveSheet);
    const Job job = builder.finish();
    const Sheet& sheet = job.sheets.first();
    QStringList warnings;
    for (const QString& warning : sheetWarnings(sheet))
        warnings << warning + QLatin1Char('.');
    switch (c.mode) {
    case Mode::SaveSheet:
        say(out, {QStringLiteral("Folha salva em %1.").arg(c.saveSheet)});
        break;
    case Mode::Preview:
        writePreview(job, c.output, c.width);
        break;
    case Mode::Image: {
        const QStringList files = writeImages(platform, job, c.output, c.dpi);
        if (files.size() > 1)
            say(out, files);
        break;
    }
    case Mode::Pdf:
        writePdf(platform, job, c.output);
        break;
    default: {
        PrintState state;
        const FollowedJob sent =
            printJob(platform, state, job, QString::number(c.copies), copiesLocale());
        say(err, warnings);
        warnings.clear();
        if (job.sheets.size() > 1)
            say(out, {QStringLiteral("O trabalho tem %1 folhas.").arg(job.sheets.size())});
        say(out, {jobSentLine(sent.name, sent.copies)});
        if (c.wait)
            exitCode = quillon::exitCode(
                followJob(platform, sent, [&](const QString& line) { say(out, {line}); }));
        break;
    }
    }
    say(err, warnings);
    return std::nullopt;
}

} // namespace quillon
