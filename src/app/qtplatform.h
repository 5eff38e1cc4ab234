// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform.h"
#include "settings.h"

#include <QHash>

#include <memory>
#include <optional>

namespace quillon {

/**
 * The real platform: the CUPS printers (printers/), the picture loader
 * (pictures/) and Qt's file dialog. A document is painted into a PDF laid
 * out on the printer's own printable area and handed to the spooler only
 * when it ends, so nothing half-made is ever printed and every refusal of
 * the spooler is reported. Nothing asks the spooler until a printer is
 * needed.
 */
class QtPlatform : public Platform {
public:
    QtPlatform();
    ~QtPlatform() override;

    /** The spooler's id of the last job handed over; 0 before any. */
    int lastJobId() override { return m_lastJob; }
    JobState jobState(int id) override;
    void abandonWaits() override;
    QString lastJob() override { return m_lastJobName; }

    QStringList printerNames() override;
    QString currentPrinterName() override;
    void setCurrentPrinter(const QString& name) override;

    PrinterStatus printerStatus(const QString& printer) override;
    PrinterGeometry printerGeometry(const QString& printer) override;
    void setPrinterOffset(const QString& printer, QPointF offsetMm) override;

    void setCopies(qint16 copies) override;
    void setColourManaged(bool managed) override { m_colourManaged = managed; }
    void setPaperSize(qint16 paperSize) override;
    void setPaper(const PaperGeometry& paper) override;
    void print() override;
    void printToFile(const FileOutput& file) override;
    void newPage() override;
    void paintPicture(const Picture& picture, float x1, float y1, qint32 width1, qint32 height1,
                      const QRectF& source, bool turned) override;
    void paintLine(const QLineF& line, double width) override;
    void paintText(const QPointF& at, const QString& text, double points) override;
    void endDoc() override;
    void killDoc() override;

    QVector<Face> findFaces(const Picture& picture) override;
    Portrait preparePortrait(const Picture& picture, const Face& face,
                             const Retouch& retouch) override;
    void prepareFaces() override;
    QVariant preference(const QString& key, const QVariant& fallback) override;
    void setPreference(const QString& key, const QVariant& value) override;

    using Platform::loadPicture;
    Picture loadPicture(const QString& fileName, Kept kept) override;
    bool showOpen(QWidget* parent, QString& fileName) override;
    QStringList showOpenMany(QWidget* parent, const QString& fileName) override;
    bool showSave(QWidget* parent, QString& fileName) override;
    bool showSheetFile(QWidget* parent, QString& fileName, bool save) override;
    bool showProfileFile(QWidget* parent, QString& fileName) override;

private:
    struct Document;

    void begin(std::unique_ptr<Document> doc);
    void beginPrinterDocument(Document& doc);
    void beginPdfFileDocument(Document& doc, const QString& path);
    void beginImageDocument(Document& doc, const FileOutput& output);
    void finish(Document& doc);
    /** The begun document's painter; throws when none is begun. */
    class PagePainter& page();
    /** The current printer, the spooler's default until one is chosen. */
    QString current();

    std::optional<QString> m_current; // asked of the spooler when first needed
    qint16 m_copies = 1;
    Settings m_settings;
    int m_lastJob = 0;
    QString m_lastJobName;
    std::optional<PaperGeometry> m_paper; // the next document's, once chosen
    QHash<QString, bool> m_colour;        // whether each printer asked so far prints colour
    bool m_colourManaged = false;         // the next document is in the printer's own colours
    std::unique_ptr<Document> m_doc;
};

} // namespace quillon
