// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colourprofile.h"
#include "idcheck.h"
#include "jobfollower.h"
#include "preparation.h"
#include "printjob.h"
#include "sheet.h"
#include "sheetdocument.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace quillon {

class Platform;

/** How a job's colours are made: through a printer's profile, or left to its driver. */
struct JobColour {
    ColourProfile profile; ///< none: the driver manages colour, as without one
    RenderingIntent intent = RenderingIntent::Relative;
    /**
     * The pictures shown as they will print through the profile, for the
     * screen (a preview), instead of in the printer's own values.
     */
    bool proof = false;
    QColor outOfGamut; ///< with `proof`: the colour of what the printer cannot reach; invalid shows it as it prints
};

/** What a job prints: its sheets, and each picture cut to its frame at the size it prints. */
struct Job {
    QVector<Sheet> sheets;
    QVector<Picture> pictures; ///< by the document's index; each is its frame already
    QColor paper = Qt::white; ///< the paper as the preview shows it (its white, in a proof)
    /** The profile the pictures' values are in; empty for sRGB, as pictures are read. */
    QByteArray iccProfile;
    /** The pictures are in the printer's own colours: the spooler must leave colour alone. */
    bool colourManaged() const { return !iccProfile.isEmpty(); }
};

/**
 * Makes the job of a document, one picture at a time, for the window and
 * every command-line mode alike. Made, it has laid the document on the
 * printer's papers and refused a job that cannot print (no paper, no tile
 * that fits, more than MaxSheets sheets) before any picture is read. Each
 * picture taken is kept only as its tiles print it (its frame's part at the
 * job's resolution) and the picture itself let go, so that a sheet of many
 * large photos never holds them all.
 */
class JobBuilder {
public:
    /**
     * `dpi`: the resolution the pictures are cut at; 0 for the paper's own
     * (a printer's, or 600 for a PDF file).
     */
    JobBuilder(SheetDocument document, const PrinterGeometry& printer, int dpi = 0);

    /** The document as taken so far: each picture taken gives it its size. */
    const SheetDocument& document() const { return m_document; }
    /** The first sheet, its tiles not yet shared among the pictures. */
    const Sheet& grid() const { return m_grid; }

    /**
     * Prints every picture taken from now on through `colour`'s profile,
     * once each (not once a tile).
     */
    void setColour(const JobColour& colour) { m_colour = colour; }
    /** Takes picture `index` as loaded, and what its preparation made of it. */
    void take(int index, const Picture& loaded, const Preparation& prepared);
    /** The job: every sheet laid out on the pictures taken. */
    Job finish() const;

private:
    QImage colourOf(const QImage& part) const;

    SheetDocument m_document;
    PrinterGeometry m_printer;
    Sheet m_grid;
    int m_dpi;
    JobColour m_colour;
    QVector<Picture> m_pictures;
};

/** How a job's pictures are read from their files. */
struct FileReading {
    bool saved = false;  ///< each checked against the sheet file it was saved in
    bool prepare = true; ///< each prepared as the document asks; not for a sheet only kept
    /** May refuse a picture once it is read (a frame that leaves it): says why; empty takes it. */
    std::function<QString(int index, const Picture& picture)> refuse;
    /** Hears each warning as it comes ("Aviso: nenhum rosto encontrado: recorte centrado."). */
    std::function<void(const QString&)> warn;
    /** Hears each picture's preparation, and may refuse it (a face asked for that is not there): says why. */
    std::function<QString(int index, const Preparation& prepared)> prepared;
};

/**
 * Takes every picture of `job`'s document from its file, one at a time,
 * and lets it go once its tiles have what they print: read (whole when its
 * face is looked for), checked against the saved sheet, prepared as the
 * document asks. What the desk would refuse of each picture goes to `desk`
 * (named by its file when there are several). Returns why `reading.refuse`
 * stopped it; empty when every picture was taken. Throws as reading and
 * checking a picture do, and with the preparation's own error when a
 * picture cannot be prepared (the face detector's model cannot be read).
 */
QString takeFromFiles(Platform& platform, JobBuilder& job, const FileReading& reading,
                      QStringList& desk);

/** Prints `job` on the current printer, `copies` as the user wrote them; the job to follow. */
FollowedJob printJob(Platform& platform, PrintState& state, const Job& job, const QString& copies,
                     const QLocale& locale = QLocale());
/** Writes `job` as a PDF, a page a sheet, laid on a file's page. */
void writePdf(Platform& platform, const Job& job, const QString& path);
/**
 * Writes `job` as picture files for a photo lab, one a sheet named by
 * sheetImagePath(): white paper at `dpi`, the page laid at its corner.
 * Returns the files written. A name with another ending than .jpg, .png or
 * .tif, or a resolution outside MinImageDpi to MaxImageDpi, is refused
 * (InvalidPropertyValue) and nothing is written.
 */
QStringList writeImages(Platform& platform, const Job& job, const QString& path, int dpi);
/**
 * Draws the job's first sheet as the printer will print it, `width` pixels
 * wide, into a PNG written beside `path` and renamed over it once whole.
 */
void writePreview(const Job& job, const QString& path, int width);

/** The resolution a preview `width` pixels wide shows the pictures of `grid` at. */
int previewDpi(const Sheet& grid, int width);

/**
 * What a desk would refuse in picture `index` as it prints, each in words
 * that say what to fix: with an ID document, all it judges; for a picture
 * framed on its face alone, its resolution. `where` says which controls
 * the words name: the window's, or the command line's options.
 */
QStringList photoWarnings(const SheetDocument& document, int index, const Preparation& prepared,
                          Said where = Said::OnTheCommandLine);

/**
 * What the preparation of picture `index`, framed on its face, says of it
 * in lines beside the sheet: "Procurando o rosto...", "Nenhum rosto
 * encontrado: recorte centrado", ...; none when there is nothing to say.
 */
QStringList faceLines(const SheetDocument& document, int index, const Preparation& prepared);

/**
 * Where face `index` of `count` found in a picture stands, counted from its
 * left as they are numbered: "o da esquerda", "o do meio", "o 2º da
 * direita", ...
 */
QString facePlace(int index, int count);

/**
 * What the preparation found when the picture has several faces (how many,
 * which one is framed), or when the face asked for is not among those
 * found; empty otherwise.
 */
QString facesFound(const Preparation& prepared);

/**
 * The lines beside the sheet about the document as laid out (`sheets`,
 * from laySheets()): the tiles, their size and the paper, the warnings,
 * how picture `selected` is framed (`prepared` its preparation, `shown`
 * the size of the part its tiles show), and with several pictures how
 * many sheets they take and which is left without a tile.
 */
QStringList sheetLines(const SheetDocument& document, const QVector<Sheet>& sheets, int selected,
                       const Preparation& prepared, QSize shown);

} // namespace quillon
