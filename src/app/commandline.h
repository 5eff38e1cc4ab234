// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "colourprofile.h"
#include "documents.h"
#include "imagefile.h"
#include "ownlayout.h"

#include <cstdint>
#include <optional>
#include <variant>

namespace quillon {

class QtPlatform;

/** What the arguments ask for, read before anything else is started. */
struct CommandLine {
    enum class Mode {
        Window,
        Print,
        Pdf,
        Preview,
        Image,
        SaveSheet,
        Check,
        Calibration,
        SetOffset,
        SaveLayout,
        DeleteLayout,
        ListLayouts,
        ListPrinters,
        ListIds,
        Help,
        Version
    };
    Mode mode = Mode::Window;
    QString picture; ///< the picture to print, draw, or load into the window
    /** Every picture of the sheet, the first one first: they share its tiles. */
    QStringList pictures;
    /** --count: each picture's number of tiles, in order; the rest share. Empty: all share. */
    QVector<int> counts;
    QString output;    ///< --pdf's, --preview's or --image's file
    QString sheetFile; ///< --sheet: the saved sheet to print instead of pictures and a layout
    QString saveSheet; ///< --save-sheet: where to keep the sheet as built
    QString layout;
    QString idDocument;   ///< --id: the document's code; empty for none
    bool upright = false; ///< --upright with --id: the document's tiles never turned
    double gapMm = OwnLayout().gapMm; ///< --gap with --id: between the document's tiles
    int face = -1; ///< --face: the face to frame, from the picture's left, from 0; -1 the main one
    bool level = true;    ///< --no-level switches off the levelling of a document's eyes
    Background background = Background::Keep; ///< --background
    QString paper;           ///< --paper with --id: the paper the document's photos go on
    std::int16_t copies = 1; ///< --copies, read with copiesLocale()
    QString printer;         ///< empty: the current printer
    QString tiles;           ///< empty: every tile
    bool cutMarks = false;
    QString frame = QStringLiteral("stretch"); ///< --frame: stretch, fill, face or X,Y,W,H
    bool mirror = true;
    bool wait = false; ///< --wait: follow the job until the spooler says it ended
    /** A layout of one's own given by --tile (and --paper, --gap, --borderless), or saved. */
    std::optional<OwnLayout> ownLayout;
    /** --profile: the printer's colour profile; "none" for none; empty: with --print, the kept one. */
    QString profile;
    std::optional<RenderingIntent> intent; ///< --intent; none given: the kept one, or relative
    bool softProof = false;                ///< --soft-proof: the preview as it will print
    bool gamut = false;                    ///< --gamut: what the printer cannot reach marked
    int width = 1240;          ///< --preview's width in pixels
    int dpi = DefaultImageDpi; ///< --image's resolution
    double offsetX = 0, offsetY = 0;

    /** Whether it runs without the window (and so also where no display is). */
    bool withoutWindow() const { return mode != Mode::Window; }
};

/** Why the arguments cannot be run: one short line, said before "Use quillon --help." */
struct UsageError {
    QString why;
};

/**
 * Reads the arguments (the program's name first): options in any order,
 * "--option value" or "--option=value". Needs no application object and no
 * display, so that a wrong command line is said the same way everywhere.
 */
std::variant<CommandLine, UsageError> parseCommandLine(const QStringList& arguments);

/**
 * How --copies is read, whatever the system's language: as a Brazilian
 * writes numbers ("2", "2,0"), with no thousands separator, so that "1.000"
 * is refused rather than taken as one copy or a thousand.
 */
QLocale copiesLocale();

/** Writes a usage error: at most three lines, ending with where help is. */
void writeUsageError(QTextStream& err, const UsageError& error);
/** The help text of --help. */
QString usageText();

/**
 * Runs what the arguments asked for besides the window: prints, writes a
 * PDF or a drawing, lists or stores a calibration. Errors go to `err` as
 * "Erro N: descrição"; returns the exit code: 0, 1 for a run-time error, or
 * 2 for a frame that does not fit the picture (known once it is read).
 */
int runCommandLine(const CommandLine& command, QtPlatform& platform, QTextStream& out,
                   QTextStream& err);

} // namespace quillon
