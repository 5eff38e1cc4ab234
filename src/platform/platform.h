// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "face.h"
#include "papergeometry.h"
#include "picture.h"
#include "runtimeerror.h"

#include <QLineF>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QWidget;

namespace quillon {

/** The paper code of A4 (210 by 297 mm). */
inline constexpr qint16 PaperSizeA4 = 9;

/** Where a job handed to the spooler stands. */
struct JobState {
    enum class Phase {
        Waiting,   ///< in the queue, not yet printing
        Held,      ///< kept in the queue until someone releases it (or authenticates)
        Printing,  ///< being printed
        Completed, ///< printed
        Stopped,   ///< stopped, still in the queue: the job or its printer needs a hand
        Canceled,  ///< cancelled by someone
        Aborted,   ///< given up by the spooler
        Gone,      ///< the spooler no longer knows the job: how it ended is not known
    };
    Phase phase = Phase::Waiting;
    QString reason; ///< the spooler's own words, when it has any
    /** The spooler's reason keywords ("job-hold-until-specified", ...), "none" left out. */
    QStringList reasons;
    /** Until when a held job is held: "indefinite", "night", "auth-info-required", "22:00:00". */
    QString holdUntil;

    bool ended() const {
        return phase == Phase::Completed || phase == Phase::Canceled || phase == Phase::Aborted ||
               phase == Phase::Gone;
    }
};

/** A document that goes to a file instead of a printer. */
struct FileOutput {
    enum class Kind {
        Pdf,     ///< a PDF of the page setPaper() gives, printable to its edges
        Picture, ///< a picture of `paper`, white, the page laid at its corner
    };
    Kind kind = Kind::Pdf;
    QString path;  ///< a picture's format is told by the name's ending
    int dpi = 300; ///< a picture's pixels to the inch
    QSizeF paper;  ///< a picture's paper, in points
    /**
     * The colour profile a picture's values are in (a printer's or a lab's,
     * written into the file with them); empty for sRGB, as pictures are read.
     */
    QByteArray iccProfile;
};

/**
 * What the program prints, loads and asks through: the installed printers and
 * the current one, the picture loader, the face detector and the dialogs. A
 * failing operation throws RuntimeError.
 *
 * Threads. The window calls the spooler's operations (the printers, their
 * papers and states, the current printer, a document from setCopies() to
 * endDoc(), jobState(), setPrinterOffset()) from one thread of its own, one
 * call at a time, never from its user-interface thread, so that a spooler
 * that does not answer never freezes it. findFaces() and preparePortrait() run on a
 * worker thread, at the same time as those. The dialogs, preferences and
 * prepareFaces() are called from the user-interface thread only; a command
 * line calls everything from its one thread. An implementation keeps its
 * printing state (the current printer, the open document) for the one
 * thread that prints, and makes loading pictures and finding faces safe
 * beside it.
 *
 * Printer coordinates are twips (1440 to the inch) from the top-left corner
 * of the current printer's drawing area, y downwards.
 */
class Platform {
public:
    Platform() = default;
    virtual ~Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    /** The DeviceName of each installed printer, in the spooler's order. */
    virtual QStringList printerNames() = 0;
    /** The DeviceName of the current printer (at first the system default). */
    virtual QString currentPrinterName() = 0;
    /**
     * Makes the printer of that name the current printer. Chosen by name,
     * never by a place in a list that may have changed since it was read:
     * a printer that has left the spooler since fails the next document
     * with PrinterError, and nothing is sent.
     */
    virtual void setCurrentPrinter(const QString& name) = 0;

    /**
     * What the spooler says of the printer's state now, without reading its
     * driver's papers. Throws PrinterError when the printer does not exist
     * or the spooler does not answer.
     */
    virtual PrinterStatus printerStatus(const QString& printer) = 0;
    /**
     * The papers of the installed printer `printer`, as its driver declares
     * them (a photo printer may have no A4). Throws PrinterError when the
     * printer does not exist, its driver cannot be read or the spooler does
     * not answer.
     */
    virtual PrinterGeometry printerGeometry(const QString& printer) = 0;
    /**
     * Stores the user's calibration of an installed printer, in millimetres
     * (0, 0 removes it); printerGeometry() reports it from then on.
     */
    virtual void setPrinterOffset(const QString& printer, QPointF offsetMm) = 0;

    /** The number of copies of the next document. */
    virtual void setCopies(qint16 copies) = 0;
    /** The paper of the next document; only PaperSizeA4 is known. */
    virtual void setPaperSize(qint16 paperSize) = 0;
    /**
     * The paper of the next document, one that printerGeometry() offered
     * (or a file's page): its page size, its printable area (the origin of
     * the twips) and what the spooler is asked for.
     */
    virtual void setPaper(const PaperGeometry& paper) = 0;
    /**
     * Whether the next document's pictures are already in the printer's own
     * colours (printed through its colour profile): then the spooler and
     * the driver are asked to leave colour alone. Holds for one document.
     */
    virtual void setColourManaged(bool managed) = 0;
    /** Begins the document and its one page for the current printer; nothing visible is printed. */
    virtual void print() = 0;
    /**
     * Begins the document and its one page in `file` instead of a printer,
     * on the paper setPaper() gave. The file appears, whole, when the
     * document ends; until then an earlier file of that name stays.
     */
    virtual void printToFile(const FileOutput& file) = 0;
    /**
     * Ends the page painted so far and begins the next one of the same
     * paper, for a job of several sheets.
     */
    virtual void newPage() = 0;
    /**
     * Paints the picture stretched into the rectangle at (x1, y1) of width1
     * by height1 twips: the part `source` of it (in pixels of the upright
     * picture), or the whole picture when `source` is empty. A negative
     * width mirrors it left to right, and x1 is then the right edge.
     * `turned`: the rectangle is a tile turned a quarter, and the picture
     * goes into it as into an upright tile height1 wide and |width1| high
     * (mirrored first, if it is), then turned a quarter counter-clockwise:
     * its top along the rectangle's left edge.
     */
    virtual void paintPicture(const Picture& picture, float x1, float y1, qint32 width1,
                              qint32 height1, const QRectF& source, bool turned) = 0;
    /** Draws a black straight line `width` twips wide. */
    virtual void paintLine(const QLineF& line, double width) = 0;
    /** Writes black text of `points` size with its baseline's left end at `at`. */
    virtual void paintText(const QPointF& at, const QString& text, double points) = 0;
    /** Ends the document and hands it to the printer. */
    virtual void endDoc() = 0;
    /**
     * Throws away an open document, or a picture file asked for and not
     * begun: nothing of it reaches the printer or the file.
     */
    virtual void killDoc() = 0;
    /**
     * The spooler's name of the last document handed to a printer
     * ("quillon-a-12"); empty before any, and for a file.
     */
    virtual QString lastJob() = 0;
    /** The spooler's number of that job; 0 before any. */
    virtual int lastJobId() = 0;
    /**
     * Where job `id` stands, with the spooler's own reason when it stopped,
     * is held or ended badly; Gone when the spooler answers that it has no
     * such job. Throws PrinterError when the spooler cannot be asked or its
     * answer says nothing of the job's state.
     */
    virtual JobState jobState(int id) = 0;

    /**
     * Every face in the picture, in its pixels, numbered from its left (by
     * the middle of the eyes); none when there is none. Takes up to a
     * second, on a worker thread. Throws RuntimeError when the detector
     * cannot run (its model is missing or damaged).
     */
    virtual QVector<Face> findFaces(const Picture& picture) = 0;
    /**
     * Starts reading the face detector's models off the caller's thread,
     * so that the first face search finds them ready. Nothing by default.
     */
    virtual void prepareFaces() {}
    /**
     * Makes `picture`, whose face is `face`, ready for an ID photo: finds the
     * top of the head, levels the eyes and replaces the background as
     * `retoque` asks, and measures what a desk judges (the background's
     * spread, the face's sharpness). Runs on a worker thread.
     */
    virtual Portrait preparePortrait(const Picture& picture, const Face& face,
                                     const Retouch& retouch) = 0;

    /**
     * Makes every call still waiting on the spooler give up at once (the
     * window is closing); calls made afterwards wait as usual.
     */
    virtual void abandonWaits() {}

    /** A choice of the user's kept between runs ("espelhar", ...); `fallback` when none is kept. */
    virtual QVariant preference(const QString& key, const QVariant& fallback) = 0;
    virtual void setPreference(const QString& key, const QVariant& value) = 0;

    /**
     * Reads a picture file, keeping as much of it decoded as `kept` says; an
     * empty name gives the empty picture. Safe beside the spooler's thread.
     */
    virtual Picture loadPicture(const QString& fileName, Kept kept) = 0;
    /** Reads a picture file, reduced for the screen and the common tile sizes. */
    Picture loadPicture(const QString& fileName) { return loadPicture(fileName, Kept::Reduced); }
    /**
     * Shows the modal Open dialog. Returns true with the chosen path in
     * fileName, or false when the user cancelled (fileName untouched).
     */
    virtual bool showOpen(QWidget* parent, QString& fileName) = 0;
    /**
     * The Open dialog choosing one file or several, starting where fileName
     * is. Returns the paths chosen; none when the user cancelled.
     */
    virtual QStringList showOpenMany(QWidget* parent, const QString& fileName) = 0;
    /**
     * Shows the modal Save dialog for a picture of the sheet, starting at
     * fileName. Returns true with the chosen path in fileName, or false when
     * the user cancelled (fileName untouched).
     */
    virtual bool showSave(QWidget* parent, QString& fileName) = 0;
    /**
     * Shows the modal Open (or, when `save`, Save) dialog for a sheet file
     * (.json), starting at fileName; answers as showOpen does.
     */
    virtual bool showSheetFile(QWidget* parent, QString& fileName, bool save) = 0;
    /** Shows the modal Open dialog for a colour profile (.icc, .icm); answers as showOpen does. */
    virtual bool showProfileFile(QWidget* parent, QString& fileName) = 0;
};

} // namespace quillon
