// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobrunner.h"

#include "idcheck.h"
#include "imagefile.h"
#include "platform.h"
#include "sheetdrawing.h"
#include "sheetfile.h"
#include "sheetplan.h"
#include "sheettext.h"
#include "twips.h"

#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include <cmath>

namespace quillon {

JobBuilder::JobBuilder(SheetDocument document, const PrinterGeometry& printer, int dpi)
    : m_document(std::move(document)), m_printer(printer), m_dpi(dpi) {
    // The grid is laid first because every refusal below is read from it, before any picture is
    // loaded.
    m_grid = layGrid(m_document, m_printer);
    // Refused before any picture is read: a job that cannot print, or
    // would take more sheets than a job may, is known from its counts.
    if (!m_grid.noPaper.isEmpty())
        throw RuntimeError(ErrorCode::PrinterError, m_grid.noPaper);
    // No paper is reported as a printer error; a tile that cannot fit is reported as an invalid
    // value in the document.
    if (!m_grid.noFit.isEmpty())
        throw RuntimeError(ErrorCode::InvalidPropertyValue, m_grid.noFit);
    // The count is taken once, in the if's initializer, and both the count and the limit go into
    // the message.
    if (const int needed = sheetsNeeded(m_document, m_grid); needed > MaxSheets)
        throw RuntimeError(
            ErrorCode::InvalidPropertyValue,
            QStringLiteral("São %1 folhas: mais de %2 num trabalho.").arg(needed).arg(MaxSheets));
    // Any zero or negative dpi falls back to the grid paper's own resolution. This runs after the
    // refusals, so the grid is one that can print.
    if (m_dpi <= 0)
        m_dpi = m_grid.paper.dpi;
    // There is one empty slot per document picture, filled by take() at the same index. A picture
    // never taken reaches finish() as an empty Picture.
    m_pictures.resize(m_document.pictureCount());
}

// An index outside the document is ignored rather than thrown. Each call keeps only what the tiles
// print, so the caller may drop `loaded` afterwards.
void JobBuilder::take(int index, const Picture& loaded, const Preparation& prepared) {
    if (index < 0 || index >= m_pictures.size())
        return;
    // A size already known (a saved one) is kept. Only an unknown size is taken from the loaded
    // picture, so later layout and warnings can judge it.
    if (m_document.picture(index).size.isEmpty())
        m_document.setPictureSize(index, loaded.size());
    // With no tile size there is nothing to cut to, so the prepared picture is kept whole. It goes
    // through the profile only when one is set.
    if (m_grid.tileSize.isEmpty()) {
        const Picture whole = prepared.printed(loaded);
        // part({}, whole.size()) gives the whole picture as a QImage at its own size, which
        // colourOf can convert.
        m_pictures[index] = m_colour.profile.isNull()
                                ? whole
                                : Picture::fromImage(colourOf(whole.part({}, whole.size())));
        return;
    }
    // The tile's size as the photo is cut from the sheet, at the job's resolution.
    const QSize wanted(int(std::ceil(m_grid.tileSize.width() * m_dpi / double(TwipsPerInch))),
                       int(std::ceil(m_grid.tileSize.height() * m_dpi / double(TwipsPerInch))));
    // Stretch passes an empty frame, so the whole picture is squeezed into the tile. Every other
    // mode cuts the frame that the document and its preparation give.
    const QRectF frame = m_document.picture(index).frame == FrameMode::Stretch
                             ? QRectF()
                             : frameOf(m_document, index, prepared);
    // `wanted` turns twips into pixels, rounding up. For example, a tile 1701 twips wide at 300
    // dpi is ceil(1701 × 300 / 1440) = 355 pixels.
    QImage part = prepared.printed(loaded).part(frame, wanted);
    // Cut to whole pixels, the part may be a pixel off the tile's size: the
    // tile's own, unless the photo has fewer pixels than it (never enlarged).
    if (part.width() >= wanted.width() - 1 && part.height() >= wanted.height() - 1 &&
        part.size() != wanted)
        part = part.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Colour is converted here, once per picture, rather than once per tile.
    m_pictures[index] = Picture::fromImage(colourOf(part));
}

// The part as it prints: in the printer's own values through its profile,
// or as it will look printed, for the screen.
QImage JobBuilder::colourOf(const QImage& part) const {
    // With no profile the part is returned unchanged, leaving colour to the driver.
    if (m_colour.profile.isNull())
        return part;
    return m_colour.proof ? m_colour.profile.proof(part, m_colour.intent, m_colour.outOfGamut)
                          : m_colour.profile.toPrinter(part, m_colour.intent);
}

// A proof gets the profile's paper white but no ICC bytes, so a proof job is never
// colourManaged(). Only a printer-values job carries the profile.
Job JobBuilder::finish() const {
    Job job;
    // Pictures that were never taken are copied as empty Pictures.
    job.pictures = m_pictures;
    if (!m_colour.profile.isNull() && m_colour.proof)
        job.paper = m_colour.profile.paperWhite(m_colour.intent);
    else if (!m_colour.profile.isNull())
        job.iccProfile = m_colour.profile.bytes();
    // Each picture is its frame already: its tiles show all of it.
    job.sheets = laySheets(m_document, m_printer, QVector<QRectF>(m_document.pictureCount()));
    return job;
}

// Pictures are read, prepared and handed to the builder one at a time. When a callback refuses,
// its reason is returned at once, and the pictures before it stay taken in `job`.
QString takeFromFiles(Platform& platform, JobBuilder& job, const FileReading& reading,
                      QStringList& desk) {
    const int count = job.document().pictureCount();
    // A face is looked for only when reading prepares pictures and the document needs a face for
    // that picture.
    const auto face = [&](int i) { return reading.prepare && needsFace(job.document(), i); };
    // The detector's models load while the first picture does.
    for (int i = 0; i < count; ++i)
        if (face(i)) {
            // The face models are started once, on the first picture that needs them; the break
            // stops further calls.
            platform.prepareFaces();
            break;
        }
    for (int i = 0; i < count; ++i) {
        const SheetPicture p = job.document().picture(i);
        // A picture whose face is looked for is loaded whole; every other picture is loaded
        // reduced.
        const Picture picture = platform.loadPicture(p.path, face(i) ? Kept::Whole : Kept::Reduced);
        // The check against the saved sheet runs before any callback sees the picture.
        if (reading.saved)
            checkPicture(p, picture.size());
        if (reading.refuse)
            if (const QString why = reading.refuse(i, picture); !why.isEmpty())
                return why;
        Preparation prepared;
        if (face(i))
            prepared = prepare(platform, picture,
                               preparationRequest(job.document(), i, picture.size()));
        // A detector that cannot run, or a picture that cannot be made
        // ready, is the program's failure, never the photo's: said as an
        // error, and nothing printed as if nothing were wrong.
        if (prepared.state == Preparation::State::Failed)
            throw RuntimeError(prepared.failure, prepared.reason);
        // The `prepared` callback only hears pictures that were prepared around a face.
        if (reading.prepared && face(i))
            if (const QString why = reading.prepared(i, prepared); !why.isEmpty())
                return why;
        // A search that ran but found no face warns once. The picture is still taken, centred.
        if (reading.warn && prepared.searched && !prepared.face)
            reading.warn(QStringLiteral("Aviso: nenhum rosto encontrado: recorte centrado."));
        job.take(i, picture, prepared);
        // A picture read without preparation is kept as it is and gets no desk warnings.
        if (!reading.prepare)
            continue;
        // With several pictures each warning is prefixed by its file name, as in "a.jpg: warning";
        // with one picture the warning stands alone.
        for (const QString& warning : photoWarnings(job.document(), i, prepared))
            desk << (count > 1 ? QStringLiteral("%1: %2").arg(QFileInfo(p.path).fileName(), warning)
                               : warning);
    }
    return {};
}

namespace {
// The function holds `job` by reference, so it may be used only while that Job lives, as it is
// within each call below. value(i) gives an empty Picture for an index past the end.
std::function<Picture(int)> picturesOf(const Job& job) {
    return [&job](int i) { return job.pictures.value(i); };
}
} // namespace

FollowedJob printJob(Platform& platform, PrintState& state, const Job& job, const QString& copies,
                     const QLocale& locale) {
    // Colour management is set before the sheets go out, so the spooler learns whether it must
    // leave colour alone.
    platform.setColourManaged(job.colourManaged());
    printSheets(platform, state, copies, job.sheets, picturesOf(job), locale);
    // The queue named on the first sheet wins. With no sheets, or no queue named, the current
    // printer is recorded.
    const QString printer = job.sheets.isEmpty() || job.sheets.first().printer.isEmpty()
                                ? platform.currentPrinterName()
                                : job.sheets.first().printer;
    // Name and id come from the platform's last job, read right after printSheets; copies come
    // from `state`.
    return {platform.lastJob(), platform.lastJobId(), state.Copias, printer};
}

void writePdf(Platform& platform, const Job& job, const QString& path) {
    // Only the path is set; every other output setting keeps its FileOutput default.
    FileOutput pdf;
    pdf.path = path;
    printSheetsToFile(platform, job.sheets, picturesOf(job), pdf);
}

QStringList writeImages(Platform& platform, const Job& job, const QString& path, int dpi) {
    // Both checks throw before any file is written.
    if (!imageFileFormat(path))
        throw RuntimeError(
            ErrorCode::InvalidPropertyValue,
            QStringLiteral("%1: o nome deve terminar em .jpg, .png ou .tif.").arg(path));
    if (dpi < MinImageDpi || dpi > MaxImageDpi)
        throw RuntimeError(ErrorCode::InvalidPropertyValue,
                           QStringLiteral("A resolução deve ser de %1 a %2 dpi (foi %3).")
                               .arg(MinImageDpi)
                               .arg(MaxImageDpi)
                               .arg(dpi));
    // One file a sheet: "folha-1.jpg", "folha-2.jpg", ... when there are several.
    QStringList files;
    const int count = int(job.sheets.size());
    // Each sheet gets its own file and its own output. For example, three sheets give files
    // numbered 1 to 3 by sheetImagePath().
    for (int f = 0; f < count; ++f) {
        const Sheet& sheet = job.sheets.at(f);
        const QString file = sheetImagePath(path, f + 1, count);
        FileOutput picture;
        picture.kind = FileOutput::Kind::Picture;
        picture.path = file;
        picture.dpi = dpi;
        picture.paper = sheet.paperSize;
        picture.iccProfile = job.iccProfile;
        printSheetsToFile(platform, {sheet}, picturesOf(job), picture);
        files << file;
    }
    return files;
}

// paperSize is in points, 72 to an inch. For example, a sheet 595 points wide (8.26 in) previewed
// 1200 pixels wide gives ceil(145.2) = 146 dpi. The floor of 1 keeps a zero width from giving 0.
int previewDpi(const Sheet& grid, int width) {
    const double inches = grid.paperSize.width() / 72.0;
    return std::max(1, int(std::ceil(width / inches)));
}

void writePreview(const Job& job, const QString& path, int width) {
    // A job with no sheets writes no file and raises no error.
    if (job.sheets.isEmpty())
        return;
    const Sheet& sheet = job.sheets.first();
    // The first non-empty reason throws. noPaper comes first, so a PrinterError is thrown only for
    // it, and the other reasons are thrown as InvalidPropertyValue.
    for (const QString& why : {sheet.noPaper, sheet.noFit, tooManySheets(job.sheets)})
        if (!why.isEmpty())
            throw RuntimeError(sheet.noPaper.isEmpty() ? ErrorCode::InvalidPropertyValue
                                                       : ErrorCode::PrinterError,
                               why);
    // The sheet's own paper, `width` pixels wide: A4, or 10 x 15, ...
    const QSize size(width,
                     int(std::lround(width * sheet.paperSize.height() / sheet.paperSize.width())));
    // The height keeps the paper's ratio: for 595 × 842 points at 800 pixels wide, lround(800 ×
    // 842 / 595) = 1132. A size too large to allocate gives a null image, which is reported as out
    // of memory.
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: não há memória para o desenho.").arg(path));
    const QRectF paper(QPointF(0, 0), QSizeF(size));
    QPainter painter(&image);
    const QSize tile = tilePixels(sheet, paper);
    QVector<QImage> tiles;
    // Each picture is cut to its frame on this sheet at the tile's pixel size. The index of each
    // tile follows the picture's index.
    for (int i = 0; i < job.pictures.size(); ++i) {
        const QImage part = job.pictures.at(i).part(sheet.frameOf(i), tile);
        tiles << tileImage(part, part.size(), QRectF(), sheet.mirror, tile);
    }
    drawSheet(painter, paper, sheet, tiles, false, job.paper);
    painter.end();
    // QSaveFile writes beside the path and replaces it only on commit. A failed open, save or
    // commit leaves any old file in place and throws with the file's error.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: %2").arg(path, file.errorString()));
}

QStringList photoWarnings(const SheetDocument& document, int index, const Preparation& prepared,
                          Said where) {
    // An index outside the document gives no warnings.
    if (index < 0 || index >= document.pictureCount())
        return {};
    const SheetPicture& picture = document.picture(index);
    const IdDocument* idDocument = document.idDocument();
    // A face counts only when the preparation was used and found one.
    const bool faceFound = prepared.used() && prepared.face;
    // Without a document, a picture framed on its face found is judged by
    // its resolution: a small face enlarged to a tile prints soft.
    if (picture.size.isEmpty() || (!idDocument && !(picture.frame == FrameMode::Face && faceFound)))
        return {};
    // With a document, Stretch and Fill are answered with this one line, without examining the
    // picture.
    if (idDocument && (picture.frame == FrameMode::Stretch || picture.frame == FrameMode::Fill))
        return {QStringLiteral("O documento pede a foto enquadrada no rosto: escolha "
                               "\u201cRosto\u201d (ou ajuste à mão em \u201cFolha\u201d).")};
    Examination e;
    e.idDocument = idDocument;
    // A layout's height is in twips; 25.4 / 1440 turns it into millimetres. For example, Altura
    // 2268 gives 40.0 mm.
    e.heightMm = document.ownLayout() ? document.ownLayout()->heightMm
                                      : document.layout().Altura * 25.4 / TwipsPerInch;
    e.pictureSize = QSizeF(picture.size);
    bool adjusted = false;
    // frameOf reports through `adjusted` whether it moved the frame, and the examination needs
    // that.
    e.frame = frameOf(document, index, prepared, &adjusted);
    e.adjusted = adjusted;
    e.roomBeyond = prepared.roomBeyond();
    e.where = where;
    e.byHand = picture.frame == FrameMode::Manual;
    if (faceFound)
        e.face = prepared.face;
    // Failed counts as searched, alongside Ready.
    e.searched =
        prepared.state == Preparation::State::Ready || prepared.state == Preparation::State::Failed;
    // The measurements of a preparation that was not used are left at the Examination's defaults.
    if (prepared.used()) {
        e.top = prepared.top;
        e.tilt = prepared.tilt;
        e.backgroundSpread = prepared.backgroundSpread;
        e.clothesLost = prepared.clothesLost;
        e.faceLost = prepared.faceLost;
        e.sharpness = prepared.sharpness;
    }
    // Levelled only where the picture was made ready around its face.
    e.levelled = document.level() && faceFound && !prepared.picture.isNull();
    e.background = document.background();
    return examine(e);
}

QStringList faceLines(const SheetDocument& document, int index, const Preparation& prepared) {
    // Only a picture framed on its face, with a valid index, has face lines.
    if (index < 0 || index >= document.pictureCount() ||
        document.picture(index).frame != FrameMode::Face)
        return {};
    using State = Preparation::State;
    switch (prepared.state) {
    case State::NotNeeded:
        return {};
    case State::Waiting:
        return {QStringLiteral("Procurando o rosto...")};
    // Failed splits in two: a face framed but a picture not prepared, or no search at all, leaving
    // a centred crop.
    case State::Failed:
        if (prepared.face)
            return {QStringLiteral("Rosto enquadrado; a foto não foi preparada (%1)")
                        .arg(prepared.reason)};
        return {QStringLiteral("Rosto não procurado (%1): recorte centrado").arg(prepared.reason)};
    case State::Ready:
        break;
    }
    // A Ready preparation without a face says so, except under an ID document.
    if (!prepared.face) {
        // A document's photo without a face is said among its warnings.
        if (document.idDocument())
            return {};
        return {QStringLiteral("Nenhum rosto encontrado: recorte centrado")};
    }
    QStringList lines;
    // An empty result means one face with nothing more to say, so only "Rosto enquadrado" is
    // shown.
    const QString found = facesFound(prepared);
    if (found.isEmpty())
        lines << QStringLiteral("Rosto enquadrado");
    else if (prepared.faces.size() > 1)
        lines << found + QStringLiteral("; para trocar, clique em outro em "
                                        "\u201cOutro rosto...\u201d");
    else
        lines << found;
    // The background line is added whenever the background is not kept.
    if (document.background() != Background::Keep)
        lines << QStringLiteral("Fundo trocado por %1").arg(backgroundName(document.background()));
    return lines;
}

// For example, with 4 faces: index 0 is "o da esquerda", 1 is "o 2º da esquerda", 2 is "o 2º da
// direita" and 3 is "o da direita". An odd count's centre is "o do meio", and that includes a
// single face.
QString facePlace(int index, int count) {
    if (count % 2 == 1 && index == count / 2)
        return QStringLiteral("o do meio");
    if (index < count / 2)
        return index == 0 ? QStringLiteral("o da esquerda")
                          : QStringLiteral("o %1\u00ba da esquerda").arg(index + 1);
    const int fromRight = count - index;
    return fromRight == 1 ? QStringLiteral("o da direita")
                          : QStringLiteral("o %1\u00ba da direita").arg(fromRight);
}

QString facesFound(const Preparation& prepared) {
    const int count = int(prepared.faces.size());
    // A preparation with no chosen face says nothing.
    if (prepared.chosen < 0)
        return {};
    // `asked` is the face the preparation was made for, and `chosen` is the face it framed.
    const int asked = prepared.madeFor.chosen;
    const QString framed = facePlace(prepared.chosen, count);
    // A sheet saved with another face of a photo that shows fewer now.
    if (asked >= count)
        return QStringLiteral("O rosto %1 não foi encontrado (%2 na foto): enquadrado %3")
            .arg(asked + 1)
            .arg(count)
            .arg(framed);
    // One face, found where asked, needs no line.
    if (count < 2)
        return {};
    return QStringLiteral("%1 rostos na foto: enquadrado %2").arg(count).arg(framed);
}

QStringList sheetLines(const SheetDocument& document, const QVector<Sheet>& sheets, int selected,
                       const Preparation& prepared, QSize shown) {
    QStringList lines;
    // This line comes first and is given even when there are no sheets.
    if (!document.chosen())
        lines << QStringLiteral("Nenhum tamanho escolhido: Imprimir usa %1")
                     .arg(document.layout().name().toString());
    if (sheets.isEmpty())
        return lines;
    const Sheet& sheet = sheets.first();
    lines << sheetTextLines(sheet, shown);
    // Framing lines appear only for a valid selection whose size is known.
    if (selected >= 0 && selected < document.pictureCount() &&
        !document.picture(selected).size.isEmpty()) {
        switch (document.picture(selected).frame) {
        case FrameMode::Stretch:
            break;
        case FrameMode::Fill:
            lines << QStringLiteral("Recorte centrado");
            break;
        case FrameMode::Face:
            lines << faceLines(document, selected, prepared);
            break;
        case FrameMode::Manual:
            lines << QStringLiteral("Recorte à mão");
            break;
        }
        // Both ways: a sheet that mirrors where the user did not expect it
        // (an ID photo's sheet left for a fixed layout) is seen at once.
        lines << (document.mirrored() ? QStringLiteral("Espelhado") : QStringLiteral("Sem espelhar"));
    }
    lines << tilesNotOnSheet(document, sheet);
    // With too many sheets the error is the last line, and the sheet and tile counts are left out.
    if (const QString why = tooManySheets(sheets); !why.isEmpty()) {
        lines << QStringLiteral("Erro: ") + why;
        return lines;
    }
    // A single picture cannot be left without a tile among others, so nothing more is said.
    if (document.pictureCount() < 2)
        return lines;
    if (sheets.size() > 1)
        lines << QStringLiteral("%1 folhas").arg(sheets.size());
    // tilesOf counts tiles per picture across all sheets. A picture with none is named by its
    // 1-based number.
    const QVector<int> tiles = tilesOf(sheets, document.pictureCount());
    for (int i = 0; i < tiles.size(); ++i)
        if (tiles.at(i) == 0)
            lines << QStringLiteral("Aviso: a imagem %1 ficou sem quadro").arg(i + 1);
    return lines;
}

} // namespace quillon
