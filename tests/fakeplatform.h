// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform.h"
#include "sheet.h"

#include <QHash>
#include <QStringList>

namespace quillon::test {

/**
 * Stands in for what cannot run here: a paper printer and a person in front
 * of the Open dialog. It records every printer operation as a line of text
 * and can be told to fail at the n-th operation of a kind. Like the
 * spooler, it refuses a document for a printer that is no longer in
 * `printers`.
 */
class FakePlatform : public Platform {
public:
    QStringList calls;

    QStringList printers; ///< the installed printers, duplicates allowed
    QString current;      ///< the current printer's name; the first printer when empty

    QString failOn;    ///< operation name ("Copies", "PaintPicture", ...) that fails
    int failAfter = 0; ///< how many of that operation succeed first

    /**
     * The printers' papers by name; a printer not listed has the generic
     * PDF driver's: 18 pt left and right, 36 pt top and bottom, and a
     * borderless A4.
     */
    QHash<QString, PrinterGeometry> geometries;
    QList<PaperGeometry> papers; ///< every paper a document was given, in order

    QStringList openAnswers; ///< what the next Open dialogs answer; an empty text cancels
    int openCount = 0;
    QStringList saveAnswers; ///< what the next Save dialogs answer; an empty text cancels
    int saveCount = 0;

    int namesAsked = 0;    ///< how often the printer list was asked for
    QStringList printedOn; ///< the printer each document was begun for, in order
    /** Every picture painted, by its handle as the calls name it: what each tile printed. */
    QHash<QString, Picture> painted;

    QStringList printerNames() override {
        ++namesAsked;
        return printers;
    }
    QString currentPrinterName() override {
        return current.isEmpty() ? printers.value(0) : current;
    }
    void setCurrentPrinter(const QString& name) override;

    /** The status in the printer's geometry; fails as printerGeometry() does. */
    PrinterStatus printerStatus(const QString& printer) override;
    PrinterGeometry printerGeometry(const QString& printer) override;
    void setPrinterOffset(const QString& printer, QPointF offsetMm) override;

    void setCopies(qint16 copies) override;
    void setPaperSize(qint16 paperSize) override;
    void setPaper(const PaperGeometry& paper) override { papers << paper; }
    /** Recorded as "ColourManaged" when the job is in the printer's own colours; nothing otherwise. */
    void setColourManaged(bool managed) override {
        if (managed)
            record(QStringLiteral("ColourManaged"), QStringLiteral("ColourManaged"));
    }
    void print() override;
    /** Recorded as "PrintToFile PATH" for a PDF, "PrintToFile PATH DPI WxH" for a picture (the
     * paper in whole points). */
    void printToFile(const FileOutput& file) override;
    void newPage() override { record(QStringLiteral("NewPage"), QStringLiteral("NewPage")); }
    void paintPicture(const Picture& picture, float x1, float y1, qint32 width1, qint32 height1,
                      const QRectF& source, bool turned) override;
    void paintLine(const QLineF& line, double width) override;
    void paintText(const QPointF& at, const QString& text, double points) override;
    void endDoc() override;
    void killDoc() override;
    int lastJobId() override { return m_jobs; }
    /**
     * What each job's state is when asked, by job number; completed when not
     * set. "JobState" in failOn makes asking fail as a silent spooler does.
     */
    QHash<int, JobState> jobStates;
    JobState jobState(int id) override;
    QString lastJob() override {
        return m_jobs ? QStringLiteral("fake-%1").arg(m_jobs) : QString();
    }

    /** The faces the detector finds, from the picture's left; none unless a test sets them. */
    QVector<Face> faces;
    int facesSearched = 0;
    QVector<Face> findFaces(const Picture&) override {
        ++facesSearched;
        return faces;
    }
    int portraitsPrepared = 0; ///< how many times a portrait was made ready around its face
    /** The real preparation: the picture is real, only the face is given. */
    Portrait preparePortrait(const Picture& picture, const Face& face,
                             const Retouch& retouch) override;
    QHash<QString, QVariant> preferences; ///< the user's choices, as if kept between runs
    QVariant preference(const QString& key, const QVariant& fallback) override {
        return preferences.value(key, fallback);
    }
    void setPreference(const QString& key, const QVariant& value) override {
        preferences[key] = value;
    }

    int picturesLoaded = 0; ///< how many pictures were read from their files
    using Platform::loadPicture;
    Picture loadPicture(const QString& fileName, Kept kept) override;
    bool showOpen(QWidget* parent, QString& fileName) override;
    QStringList showOpenMany(QWidget* parent, const QString& fileName) override;
    bool showSave(QWidget* parent, QString& fileName) override;
    /** Answers from openAnswers or saveAnswers, as the other dialogs do. */
    bool showSheetFile(QWidget* parent, QString& fileName, bool save) override;
    /** Answered as showOpen() is. */
    bool showProfileFile(QWidget* parent, QString& fileName) override {
        return showOpen(parent, fileName);
    }

    /** The recorded calls whose text starts with `prefix`. */
    QStringList callsOf(const QString& prefix) const;

private:
    void record(const QString& operation, const QString& text);
    QHash<QString, int> m_seen;
    int m_jobs = 0;
};

/**
 * The layout on the current printer's paper, as the fake gives it: with no
 * printers set, a printer of no name, printable as the generic driver is.
 */
Sheet sheetOn(Platform& platform, const Tamanho& layout, const SheetOptions& options = {});

/** A printer whose A4 has these margins in points, and a borderless A4 if `borderless`. */
PrinterGeometry geometryWithMargins(const QString& printer, double left, double top, double right,
                                    double bottom, bool borderless);

} // namespace quillon::test
