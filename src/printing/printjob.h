// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ownlayout.h"
#include "platform.h"
#include "sheet.h"
#include "tileplacement.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>

namespace quillon {

class Picture;

/** What the window keeps for its print jobs. */
struct PrintState {
    std::int16_t Copias = 1; ///< copies of the last job whose copies text was accepted
    TileWalker walker;
};

/**
 * Reads the copies text as the user's locale writes numbers: blanks around
 * it are ignored, a fractional part is rounded half to even. Throws
 * TypeMismatch for text that is no number, Overflow outside -32768..32767,
 * and InvalidPropertyValue for a count below 1 (the spooler would print its
 * own default count instead).
 */
std::int16_t convertCopies(const QString& text, const QLocale& locale = QLocale());

/**
 * The print job of the print button: converts the copies text, sets the
 * copies and the sheet's paper on the current printer, begins the document
 * and paints every tile the sheet prints, and its cut marks. The sheet is
 * the one the user sees, laid out on the current printer's paper (or a
 * file's page). Printing without a picture, with every tile switched off,
 * or a sheet laid out for another printer than the current one, is refused
 * before anything reaches the printer.
 */
void printSheets(Platform& platform, PrintState& state, const QString& copiesText,
                 const Sheet& sheet, const std::function<Picture()>& picture,
                 const QLocale& locale = QLocale());

/**
 * The same for a job of several sheets, one page each, whose tiles show the
 * pictures `picture(index)` gives, as each sheet says. The copies repeat
 * the whole set.
 */
void printSheets(Platform& platform, PrintState& state, const QString& copiesText,
                 const QVector<Sheet>& sheets, const std::function<Picture(int)>& picture,
                 const QLocale& locale = QLocale());

/**
 * The same sheets into `file` instead of a printer, laid on a file's page:
 * a PDF, a page a sheet, or a picture of one sheet. Refused as a print is,
 * before anything is written.
 */
void printSheetsToFile(Platform& platform, const QVector<Sheet>& sheets,
                       const std::function<Picture(int)>& picture, const FileOutput& file);

/**
 * The current printer's papers. Throws PrinterError when no printer is
 * installed, or the spooler cannot tell.
 */
PrinterGeometry currentGeometry(Platform& platform);

/** The layout on the current printer's paper. */
Sheet currentPrinterSheet(Platform& platform, const Tamanho& layout,
                          const SheetOptions& options = {});

/**
 * The user's own layouts, as kept in the settings, in the order they were
 * made. One that cannot be read, or is outside the sizes a layout may have
 * (edited by hand), is left out, and said in `ignorados` ("Aviso: o tamanho
 * guardado P foi deixado de lado: ...").
 */
QVector<OwnLayout> savedLayouts(Platform& platform, QStringList* ignored = nullptr);
/** Keeps an own layout (replacing one of that name). */
void saveLayout(Platform& platform, const OwnLayout& layout);
/** Forgets the own layout of that name; false when there is none. */
bool deleteLayout(Platform& platform, const QString& name);
/** "quadros de 3,5 x 4,5 cm em 10x15, espaço de 2 mm": an own layout in words. */
QString describeLayout(const OwnLayout& layout);

/** The largest calibration offset on either axis, in millimetres. */
inline constexpr double MaxOffsetMm = 20;

/**
 * Stores `offsetMm` as the calibration of the installed printer `printer`.
 * Throws InvalidPropertyValue for a value outside -20..20 mm, PrinterError
 * for a printer that is not installed; nothing is stored then.
 */
void calibratePrinter(Platform& platform, const QString& printer, QPointF offsetMm);

/**
 * Prints the calibration sheet on the current printer, with no offset: two
 * millimetre scales at known distances from the paper's edges and the
 * instructions to read them.
 */
void printCalibration(Platform& platform);

} // namespace quillon
