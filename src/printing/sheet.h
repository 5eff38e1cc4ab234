// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "layouts.h"
#include "ownlayout.h"
#include "papergeometry.h"

#include <QLineF>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>

#include <optional>

namespace quillon {

/**
 * The paper a layout prints on with a printer: its borderless A4 for a
 * borderless layout, or for any layout when the queue's own default paper is
 * that borderless A4; plain A4 otherwise.
 */
PaperGeometry choosePaper(const Tamanho& layout, const PrinterGeometry& printer);

/** What the user chose for a sheet besides its layout and printer. */
struct SheetOptions {
    /** The tiles switched off, by their numbers in reading order (from 1); none: all print. */
    QVector<int> tilesOff;
    bool cutMarks = false;
    /** The part of the picture every tile shows, in upright picture pixels; empty: all of it. */
    QRectF frame;
    /** Every tile mirrored left to right, as transfer prints need. */
    bool mirror = true;
    /**
     * Which of the sheet's pictures each tile shows, in painting order, -1
     * for none (the tile stays empty); empty: the first picture in every tile.
     */
    QVector<int> pictureOf;
    /** Each picture's frame, by its index; empty: `frame` for the one picture. */
    QVector<QRectF> frames;
    int sheetNumber = 1,
        sheetCount = 1; ///< which sheet of how many, when the pictures need several
};

/**
 * One sheet of a layout on a printer's paper: where every tile lands and
 * which of them the printer cannot print whole. Computed once; the job, the
 * views and the warnings read it.
 */
struct Sheet {
    const Tamanho* layout = nullptr; ///< the table's layout; none for one of the user's own
    QString name;                    ///< the layout's name
    /**
     * One tile's size in twips, upright as the photo is cut from the sheet
     * and framed, even when the tiles are turned on it.
     */
    QSize tileSize;
    int columns = 0, rows = 0; ///< the grid, for the tiles' numbers in reading order
    QSizeF paperSize;          ///< the sheet of paper, in points (A4 for the table's)
    QString paperName;         ///< "A4", or the printer's name for the paper
    QString paperAsked;        ///< the paper as the layout names it: "A4", "10x15", "100x150"
    QString noPaper; ///< why this printer cannot take the sheet's paper; empty when it can
    QString noFit;   ///< why not one tile fits the paper; empty when some do
    QString printer; ///< empty for a file
    PaperGeometry paper;
    bool borderlessMissing = false; ///< a borderless layout on a printer without borderless A4
    bool monochrome = false;        ///< the printer cannot print in colour
    PrinterStatus status;           ///< the printer's state when the sheet was laid out
    QPointF offsetMm;               ///< the printer's calibration, already in `tiles`
    /**
     * Each tile in twips from the printable area's top-left corner, in
     * painting order (column by column), the printer's calibration applied.
     */
    QVector<QRect> tiles;
    /** Each tile's number in reading order (rows from the top, left to right), from 1. */
    QVector<int> numbers;
    /** Whether each tile prints; a tile switched off keeps its place, empty. */
    QVector<bool> printed;
    /** Cut marks, in twips like the tiles: short lines in line with the printed tiles' edges. */
    QVector<QLineF> marks;
    /** How far each tile runs past the printable area, in twips; 0 when it fits. */
    QVector<double> overflow;
    /** The part of the (first) picture every tile shows; empty: all of it. */
    QRectF frame;
    bool mirror = true; ///< every tile mirrored left to right
    /** Which picture each tile shows, in painting order; empty: the first in every one. */
    QVector<int> pictureOf;
    /** Each picture's frame, by its index; empty: `frame`. */
    QVector<QRectF> frames;
    int sheetNumber = 1, sheetCount = 1; ///< which sheet of the job this is, of how many

    /** The picture tile `i` shows: its index among the sheet's pictures. */
    int pictureAt(int i) const { return pictureOf.isEmpty() ? 0 : pictureOf.at(i); }
    /** The part of picture `picture` its tiles show; empty: all of it. */
    QRectF frameOf(int picture) const { return frames.isEmpty() ? frame : frames.value(picture); }
    /**
     * Every tile turned a quarter on the sheet (as wide as `quadro` is
     * high): each holds the upright tile's picture, mirror and frame
     * included, turned a quarter counter-clockwise, its top along the
     * tile's left edge. Only one's own layouts turn, and all tiles alike.
     */
    bool turned = false;

    /** The printable area in twips, from its own top-left corner. */
    QRectF printableTwips() const;
    /** Tile `i` in points from the page's top-left corner. */
    QRectF tileOnPage(int i) const { return paper.twipsToPage().mapRect(QRectF(tiles.at(i))); }
    /** Whether the printer cuts part of tile `i`. */
    bool clipped(int i) const;
    /** How many tiles print, and how many of them the printer cuts. */
    int printedTiles() const;
    int clippedTiles() const;
    /** The largest overflow of any tile, in millimetres. */
    double maxOverflowMm() const;
};

Sheet laySheet(const Tamanho& layout, const PrinterGeometry& printer,
               const SheetOptions& options = {});
/**
 * One of the user's own layouts on the printer's paper of that size (a
 * file's page of exactly that size when `printer` is a file's): as many
 * tiles as fit its printable area (the whole paper when borderless),
 * centred, turned a quarter where that fits more unless the layout keeps
 * them upright. A printer without that paper, or a tile that fits not once,
 * gives a sheet with no tiles that says why.
 */
Sheet laySheet(const OwnLayout& layout, const PrinterGeometry& printer,
               const SheetOptions& options = {});

/**
 * Reads a list of tiles in reading order ("1-7,15") for a sheet of `count`
 * tiles: the numbers it names, ascending. nullopt for text that is no such
 * list (a number the sheet lacks, a reversed range, anything else).
 */
std::optional<QVector<int>> readTileList(const QString& text, int count);
/** The tiles of a sheet of `count` tiles that are not among `listed`: those switched off. */
QVector<int> otherTiles(const QVector<int>& listed, int count);

/** The A4 sheet of paper, in points. */
QSizeF a4Paper();
/**
 * Where the printer's page lies on the A4 sheet, in points: at its corner
 * for an A4 page, centred for a borderless page larger than the paper (the
 * ink that sprays past its edges).
 */
QPointF pageOnPaper(const Sheet& sheet);

/**
 * The warning for tiles that the printer will cut, in the user's words
 * ("6 quadros passam da área de impressão de P, até 4,2 mm"); empty when
 * every tile fits.
 */
QString cutWarning(const Sheet& sheet);

/**
 * The warning for a borderless layout on a printer without borderless A4
 * ("a impressora P não tem A4 sem bordas: a folha sai em A4 comum"); empty
 * otherwise.
 */
QString borderlessWarning(const Sheet& sheet);

/** Every warning about a sheet, as "Aviso: ..." lines: what the window and the command line say. */
QStringList sheetWarnings(const Sheet& sheet);

} // namespace quillon
