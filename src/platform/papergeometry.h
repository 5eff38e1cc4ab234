// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "twips.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVector>

#include <optional>

namespace quillon {

/** One paper of a printer as its driver declares it; lengths in points (1/72 inch). */
struct PaperGeometry {
    QSizeF size;      ///< the whole page
    QRectF printable; ///< where the printer can print, from the page's top-left corner
    bool borderless = false;
    /**
     * What the job asks the spooler for to get this paper: the platform's
     * own words, carried through untouched (empty for a file).
     */
    QString media;
    int dpi = 600; ///< the resolution a picture is embedded at on this paper
    QString label; ///< its name as the user reads it ("10 x 15 cm (4 x 6 in)"); empty for a file's
    /**
     * The paper's own size where its driver names it ("Postcard 100x148mm"
     * for a page of 105.7 x 158.5 mm that prints past the paper); empty
     * where the driver says no size in its words.
     */
    QSizeF nominalMm;

    /**
     * From the twips a sheet is laid out in (from the printable area's
     * top-left corner) to points from the page's top-left corner: the one
     * conversion every painter and view of a sheet uses.
     */
    QTransform twipsToPage() const;
};

/** What the spooler says of a printer's state now. */
struct PrinterStatus {
    bool stopped = false;   ///< jobs wait in its queue unprinted
    bool rejecting = false; ///< it takes no new jobs
    /** Problems it reports (media-empty, media-jam, door-open, offline, ...), none for "none". */
    QStringList reasons;
    QString message; ///< the spooler's own words about it, if any
};

/** What a printer offers for an A4 sheet. */
struct PrinterGeometry {
    QString printer;                           ///< empty for a file, whose page is all printable
    PaperGeometry a4;                          ///< plain A4
    std::optional<PaperGeometry> a4Borderless; ///< its borderless A4, if the driver has one
    /** Every paper the driver offers, bordered and borderless, in its order. */
    QVector<PaperGeometry> papers;
    /** The driver offers no A4 at all (photo printers): `a4` is then no paper of the printer's. */
    bool a4Missing = false;
    bool defaultBorderless = false; ///< the queue's own default paper is that borderless A4
    bool defaultMonochrome = false; ///< the queue prints in black and white unless asked
    bool colour = true;             ///< the printer can print in colour
    PrinterStatus status;
    /**
     * The user's calibration of this printer, in millimetres, right and down
     * positive: every tile of a job to it moves by this much.
     */
    QPointF offsetMm;
};

/** An A4 page that is printable edge to edge, as a file is. */
PrinterGeometry wholePageA4();

/**
 * A printer's paper is the paper asked for when each side is within this
 * much of it: drivers name 10 x 15 cm paper 4 x 6 in, and round sizes to
 * whole points.
 */
inline constexpr double PaperSlackMm = 3;
/**
 * A borderless page may be up to this much larger than its paper: the ink
 * that sprays past the paper's edges. The largest seen is HP's A4.FB, 5.5 mm
 * wider and 5 mm taller than A4; a dye-sublimation printer's 4 x 6 in print
 * runs 3.4 mm wider than its paper. Any more, and the page is another
 * paper's (a DNP printer's two 4 x 6 prints on 6 x 8 paper are no A5).
 */
inline constexpr double OversprayMm = 6;

/**
 * The paper of `papers` that is the paper of `mm` millimetres, borderless or
 * not: the nearest one within the slack (and, borderless, within the
 * overspray); nullopt when there is none. Borderless, a page counts by
 * what it prints: a borderless page whole, and a page that prints past the
 * paper's edges with margins beyond (the bleed of dye-sublimation printers)
 * by its printable area, centred in the page. The one found is laid out on
 * the paper itself, centred in its page: borderless, its printable area
 * exactly `mm`, wherever the page is larger or a little smaller. A
 * borderless page whose driver names its paper's size is that paper,
 * whatever the page's size: its printable area the named size.
 */
std::optional<PaperGeometry> nominalPaper(const QVector<PaperGeometry>& papers, QSizeF mm,
                                          bool borderless);

/**
 * The size a paper's name gives, in millimetres: "Postcard 100x148mm",
 * "4x6in", a PWG name's "jpn_hagaki_100x148mm"; empty when the name says
 * no size with its unit.
 */
QSizeF namedSizeMm(const QString& name);

} // namespace quillon
