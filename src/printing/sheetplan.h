// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "preparation.h"
#include "sheet.h"
#include "sheetdocument.h"

#include <QRectF>
#include <QStringList>
#include <QVector>

namespace quillon {

/**
 * The part of picture `index` that its tiles show, in its upright pixels:
 * from its frame, and, framed on its face, from what its preparation found
 * (the face, the top of the head, the turn that levelled it). An ID
 * document's frame that did not fit the photo sets `adjusted`.
 */
QRectF frameOf(const SheetDocument& document, int index, const Preparation& prepared,
               bool* adjusted = nullptr);
/** Every picture's frame; the whole picture without a source rectangle, as it always went. */
QVector<QRectF> framesOf(const SheetDocument& document, const QVector<Preparation>& prepared);

/** The document's layout on the printer's papers, its tiles not yet shared among the pictures. */
Sheet layGrid(const SheetDocument& document, const PrinterGeometry& printer);

/**
 * How many sheets the pictures' counts need on `grid` (from layGrid()):
 * known from the counts alone, before any picture is read or any sheet but
 * the first laid out.
 */
int sheetsNeeded(const SheetDocument& document, const Sheet& grid);

/**
 * Every sheet of the document on the printer's papers, each tile given its
 * picture, each picture showing its part `frames` (by index; empty: all of
 * it). A job of more than MaxSheets sheets is not laid out: its first
 * sheet alone comes back, its `folhas` saying how many it would take.
 */
QVector<Sheet> laySheets(const SheetDocument& document, const PrinterGeometry& printer,
                         const QVector<QRectF>& frames);

/** "São 1667 folhas: mais de 1000 num trabalho."; empty for a job that can print. */
QString tooManySheets(const QVector<Sheet>& sheets);

/** How many tiles each of `pictures` pictures prints on `sheets`, by its index. */
QVector<int> tilesOf(const QVector<Sheet>& sheets, int pictures);

/**
 * The tiles the document switched off or gave by hand that `grid` does not
 * have (another printer's papers fit fewer), in the user's words: what the
 * sheet keeps is by number, and these numbers are gone from it.
 */
QStringList tilesNotOnSheet(const SheetDocument& document, const Sheet& grid);

/** "3, 7-9, 12": tile numbers as a list is read. */
QString tileList(const QVector<int>& numbers);

} // namespace quillon
