// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sheetdocument.h"
#include "smallgamutprofile.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QPair>
#include <QString>
#include <QVector>

namespace quillon {
class Picture;
}

namespace quillon::test {

// The four quadrants of the fixture picture: one picture shows position,
// stretch and mirror at once.
inline const QColor TopLeft = Qt::red;
inline const QColor TopRight = Qt::blue;
inline const QColor BottomLeft = Qt::green;
inline const QColor BottomRight = Qt::yellow;

/** A picture of `size` with four coloured quadrants. */
QImage quadrants(QSize size = QSize(300, 200));
/**
 * Pictures of one colour each, 40 x 40, saved as PNG files in `folder`
 * ("r.png", "g.png", "b.png" for "rgb"): which picture went where on a sheet
 * shows at a glance.
 */
QStringList solidPictures(const QString& folder, const QString& colours);

/**
 * A JPEG of `image` with an EXIF block holding only the orientation tag
 * (1 to 8), in either byte order: Motorola ("MM", as many cameras write it)
 * or Intel ("II", as many Android phones do).
 */
QByteArray jpegWithOrientation(const QImage& image, int orientation, bool bigEndian);

/**
 * How far `painted` is from the part `frame` of `original` (its upright
 * pixels) at the painted picture's size: the mean difference of every
 * channel of every pixel, 0 to 255. A job paints each picture cut to its
 * frame: this tells which part it cut.
 */
double partDifference(const QImage& painted, const Picture& original, const QRectF& frame);

/** A picture of a sheet's document: read from `path`, of `size`, framed `frame`, with `count`
 * tiles. */
SheetPicture entry(const QString& path, QSize size, FrameMode frame = FrameMode::Stretch,
                   int count = 0);

/** Whether two colours agree within `tolerance` on every channel. */
bool near(QColor a, QColor b, int tolerance = 40);

/** Runs a program; returns its exit code, with standard output and error in `out` and `err`. */
int run(const QString& program, const QStringList& arguments, QString* out = nullptr,
        QString* err = nullptr, const QByteArray& input = {});

/**
 * Runs the built quillon with its settings in `configFolder` (as
 * XDG_CONFIG_HOME); returns its exit code, with standard output in `out`.
 */
int runWithSettings(const QString& configFolder, const QStringList& arguments,
                    QString* out = nullptr);

/** The built quillon executable. */
QString quillonExe();



/**
 * Real photo `name` of tests/data/photos.tsv, as scripts/fetch-photos.sh
 * takes it out of its package: in $QUILLON_PHOTOS, or ~/.cache/quillon/photos.
 */
QString photo(const QString& name);

/** A face marked by hand in a real photo (tests/data/faces.tsv). */
struct MarkedFace {
    QRectF box;        ///< round the face, in the upright picture's pixels
    bool main = false; ///< the one framed of itself
};
/** The photos of tests/data/faces.tsv with their faces marked, in the table's order. */
QVector<QPair<QString, QVector<MarkedFace>>> markedFaces();

/** Rasterises page `page` of a PDF at `dpi` with pdftoppm. */
QImage rasterise(const QString& pdf, int dpi, int page = 1);

/** Rasterises the part `area` (in pixels at `dpi`) of the first page of a PDF. */
QImage rasteriseArea(const QString& pdf, int dpi, const QRect& area);

/** The private CUPS server's folder, as the test script started it. */
QString cupsDir();

/** Waits until job `id` has ended; returns its final IPP state ("completed", "aborted", ...). */
QString waitForJob(int id);

} // namespace quillon::test
