// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform.h"
#include "sheet.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillon {

/**
 * A few short lines about a sheet, as the window shows them beside it: the
 * tiles and their size, the paper, the tiles the printer cuts, a picture
 * stretched to other proportions, a printer set to black and white.
 * `picture` is the loaded picture's size; empty when there is none.
 */
QStringList sheetTextLines(const Sheet& sheet, QSize picture);

/** ", girados" (", girado" for one tile) when the sheet's tiles are turned; empty otherwise. */
QString turnedSuffix(const Sheet& sheet);

/** "a:b" in small whole numbers, as proportions are spoken of ("4:3", "9:4"). */
QString proportion(double width, double height);

/** "+1,5", "-0,5", "0,0": millimetres with their sign, as offsets are shown. */
QString signedMillimetres(double mm);

/**
 * Reads millimetres as a user types them: a decimal comma or point, and
 * the minus sign the calibration sheet prints; nullopt for anything else.
 */
std::optional<double> readMillimetres(const QString& text);

/** What a print did: "Trabalho quillon-a-12 enviado: 2 cópias". */
QString jobSentLine(const QString& job, int copies);

/**
 * A printer-state-reasons keyword in the user's words ("media-empty-error":
 * "sem papel"); the keyword itself when there is no translation.
 */
QString printerReasonWords(const QString& keyword);

/**
 * What is wrong with a printer before anything is printed, in the user's
 * words with the spooler's own message: stopped, taking no jobs, out of
 * paper, jammed, ...; empty when nothing is.
 */
QString printerProblem(const PrinterStatus& status);

/**
 * One line a printer, as `--list-printers` says them (the current one
 * marked with a *): its A4 margins and whether it prints borderless A4, or
 * for a photo printer its papers; below it, indented, what stops it
 * printing, in the window's words.
 */
QStringList printerList(Platform& platform);

} // namespace quillon
