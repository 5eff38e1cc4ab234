// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "layouts.h"
#include "papergeometry.h"

#include <QRect>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

namespace quillon {

/** Whether a layout is meant for paper printed edge to edge ("sem bordas"). */
bool semBordas(const Tamanho& tamanho);

/**
 * The paper a layout prints on with a printer: its borderless A4 for a
 * borderless layout, or for any layout when the queue's own default paper is
 * that borderless A4; plain A4 otherwise.
 */
PaperGeometry escolhePapel(const Tamanho& tamanho, const PrinterGeometry& printer);

/**
 * One sheet of a layout on a printer's paper: where every tile lands and
 * which of them the printer cannot print whole. Computed once; the job, the
 * views and the warnings read it.
 */
struct Sheet {
    const Tamanho* tamanho = nullptr;
    QString printer;          ///< empty for a file
    PaperGeometry paper;
    bool borderlessMissing = false; ///< a borderless layout on a printer without borderless A4
    bool monochrome = false;        ///< the printer prints black and white unless asked
    /** Each tile in twips from the printable area's top-left corner, in painting order. */
    QVector<QRect> tiles;
    /** How far each tile runs past the printable area, in twips; 0 when it fits. */
    QVector<double> overflow;

    /** The printable area in twips, from its own top-left corner. */
    QRectF printableTwips() const;
    /** Tile `i` in points from the page's top-left corner. */
    QRectF tileOnPage(int i) const;
    /** Whether the printer cuts part of tile `i`. */
    bool clipped(int i) const;
    int clippedTiles() const;
    /** The largest overflow of any tile, in millimetres. */
    double maxOverflowMm() const;
};

Sheet montaFolha(const Tamanho& tamanho, const PrinterGeometry& printer);

/** The printer's paper with no layout on it yet: its own default A4. */
Sheet folhaVazia(const PrinterGeometry& printer);

/** The A4 sheet of paper, in points. */
QSizeF papelA4();
/**
 * Where the printer's page lies on the A4 sheet, in points: at its corner
 * for an A4 page, centred for a borderless page larger than the paper (the
 * ink that sprays past its edges).
 */
QPointF paginaNoPapel(const Sheet& sheet);

/**
 * The warning for tiles that the printer will cut, in the user's words
 * ("6 quadros passam da área de impressão de P, até 4,2 mm"); empty when
 * every tile fits.
 */
QString avisoCorte(const Sheet& sheet);

} // namespace quillon
