// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sheet.h"
#include "tileplacement.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>

namespace quillon {

class Platform;
class Picture;

/** What the window keeps for its print jobs. */
struct PrintState {
    std::int16_t Copias = 1; ///< copies of the last job whose copies text was accepted
    std::uint8_t Tipo = 1;   ///< the chosen layout's code
    TileWalker walker;
};

/**
 * Reads the copies text as the user's locale writes numbers: blanks around
 * it are ignored, a fractional part is rounded half to even. Throws
 * TypeMismatch for text that is no number, Overflow outside -32768..32767,
 * and InvalidPropertyValue for a count below 1 (the spooler would print its
 * own default count instead).
 */
std::int16_t converteCopias(const QString& texto, const QLocale& locale = QLocale());

/**
 * The print job of the print button: converts the copies text, lays the
 * layout `state.Tipo` out on the current printer's paper, sets the copies
 * and that A4 paper, begins the document and paints every tile the options
 * choose, and their cut marks. Printing without a picture, or with every
 * tile switched off, is refused before anything reaches the printer.
 * Returns the sheet as printed, for the warnings of tiles the printer cuts.
 */
Sheet imprime(Platform& platform, PrintState& state, const QString& copiasTexto,
              const std::function<Picture()>& picture, const QLocale& locale = QLocale(),
              const SheetOptions& options = {});

/** The largest calibration offset on either axis, in millimetres. */
inline constexpr double MaxOffsetMm = 20;

/**
 * Stores `offsetMm` as the calibration of the installed printer `printer`.
 * Throws InvalidPropertyValue for a value outside -20..20 mm, PrinterError
 * for a printer that is not installed; nothing is stored then.
 */
void calibraImpressora(Platform& platform, const QString& printer, QPointF offsetMm);

/**
 * Prints the calibration sheet on the current printer, with no offset: two
 * millimetre scales at known distances from the paper's edges and the
 * instructions to read them.
 */
void imprimeCalibracao(Platform& platform);

} // namespace quillon
