// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colourprofile.h"
#include "jobfollower.h"
#include "picture.h"
#include "platform.h"
#include "preparation.h"
#include "printjob.h"
#include "sheetdocument.h"
#include "spoolerqueue.h"

#include "framechooser.h"
#include "layoutchooser.h"
#include "picturelist.h"
#include "preparer.h"
#include "printerchooser.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class MainWindow;
}

namespace quillon {

class Platform;
class RuntimeError;
class SheetView;
class SheetWindow;

/**
 * The one working window: the layout list, the preview, the picture list,
 * the copies box, the printer list and the print button. It only wires its
 * parts around the sheet's document: the printers, the layouts, the
 * pictures, their frames and preparation, and the jobs followed; the work
 * is the printing core's and the platform's.
 */
class MainWindow : public QWidget {
    Q_OBJECT
public:
    /**
     * `calls`: where the calls to the printing service run; on a thread of
     * their own unless the platform never waits.
     */
    explicit MainWindow(Platform& platform, QWidget* parent = nullptr,
                        SpoolerCalls calls = SpoolerCalls::Thread);
    /** Whether no call to the printing service is waiting or running. */
    bool spoolerIdle() const { return m_spooler.idle(); }
    ~MainWindow() override;

    const PrintState& state() const { return m_state; }
    /** What Imprimir prints: the sheet's document, which every view shows. */
    const SheetDocument& document() const { return m_document; }
    /** The sheet as it will print: laid on the chosen printer's papers (a stand-in until they
     * come). */
    QVector<Sheet> sheets() const;
    /** The printer box: the printer chosen and what is known of its papers. */
    const PrinterChooser& printers() const { return *m_printers; }
    /** The selected picture's index in the document; -1 when there is none. */
    int selectedPicture() const { return m_list->selected(); }
    /** The picture selected in the list: the one the preview shows and the frame choices change. */
    Picture picture() const { return m_list->selectedPicture(); }
    /** The sheet's pictures, as loaded, in the document's order. */
    const QVector<Picture>& pictures() const { return m_list->pictures(); }
    /** Each picture's preparation for the document as it stands. */
    const Preparations& preparations() const { return m_preparer->preparations(); }
    /** The part of the selected picture its tiles show, in its upright pixels. */
    QRectF frame() const;
    /** The large sheet window, if it was opened. */
    SheetWindow* sheetWindow() const { return m_sheetWindow; }

    /**
     * Loads a picture file given from outside (the command line, a drop) in
     * place of the selected picture; reports failures.
     */
    void openFile(const QString& fileName);
    /** Adds picture files to the sheet, each after the last; stops at the first that fails. */
    void addFiles(const QStringList& fileNames);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Every event reaches its handler through here: the one place where a
    // failed operation is caught and shown, and the window carries on.
    template <typename Handler> void on(Handler&& handler);
    void report(const RuntimeError& error);

    void setUpForm();
    void makeParts();
    void connectControls();
    void connectParts();

    void Form_Load();
    void idDocument_Chosen();
    void layout_Chosen(std::optional<double> tileAspect);
    void showTileShape(double tileAspect);
    void cmdCarregaIMG_Click();
    void img1_Click();
    void cmdPrint_Click();
    void sendJob();
    void pressEnter(QObject* where);
    void droppedFile_Load(const QString& fileName);

    void job_Answer(const SpoolerQueue::Answer<FollowedJob>& answer);
    void calibration_Answer(const SpoolerQueue::Answer<bool>& answer);
    void following_Timer();
    void arrange();
    void placePreview(QRect picture, QRect outline);
    void AjustaQuadrado();
    void AjustaRetrato();
    void AjustaPaisagem();
    bool loadPictures();
    void showSheet();
    void sheetChanged();
    void enablePrint();
    QVector<Picture> printedPictures() const;
    void sheetView_Click();
    void txtCopias_Change();
    void sheetTile_Click(int index, Qt::KeyboardModifiers modifiers);
    void sheet_Drag(QPointF delta, int tile);
    void cmdTodos_Click();
    void chkMarcas_Click(bool on);
    void cmdCalibrar_Click();
    void calibration_Print();
    void calibration_Accept(QPointF offset);
    void cmdSalvarImagem_Click();
    void saveImage(const QString& name);
    void cmdSalvarFolha_Click();
    void cmdAbrirFolha_Click();
    void cmdAdicionar_Click();
    void showPreview(const Sheet& sheet);
    struct StatusLine {
        enum Tone { Plain, Warning, Error } tone;
        QString text;
    };
    struct StatusLines {
        QVector<StatusLine> sheet, warnings, jobs; // jobs newest first
    };
    StatusLines lines(const QVector<Sheet>& sheets) const;
    void showLines(const StatusLines& lines);

    static constexpr int JobsShown = 3; // jobs shown at once

    std::unique_ptr<Ui::MainWindow> ui;
    Platform& m_platform;
    SpoolerQueue m_spooler;   // every call to the printing service, in order
    SheetDocument m_document; // what Imprimir prints, which every view shows
    PrinterChooser* m_printers = nullptr;
    LayoutChooser* m_layouts = nullptr;
    PictureList* m_list = nullptr;
    Preparer* m_preparer = nullptr;
    FrameChooser* m_frame = nullptr;
    JobFollower m_jobs{JobsShown}; // the jobs followed, newest last
    QTimer m_following;            // asks about them once a second
    PrintState m_state;
    QString m_fileName;       // the Open dialog's file name, kept from one use to the next
    QString m_news;           // what the last print did, shown until the next change
    bool m_printable = false; // a layout or a picture was chosen: Imprimir may be pressed
    bool m_sending = false;   // a job is on its way to the spooler
    bool m_closing = false;   // the user agreed to close with jobs still in the queue
    SheetWindow* m_sheetWindow = nullptr; // the large sheet window, once opened
    QString m_previewKey;                 // what the preview shows now
    QString m_imageName; // the Save dialog's file name, kept like the Open dialog's
    QString m_sheetName; // the sheet file's name, kept likewise
    QHash<QWidget*, QRect> m_formPlaces; // each control's place in the form as designed
    QString m_linesShown;   // the lines beside the sheet as last shown
    QStringList m_newsShown; // the jobs' and files' lines as last shown

    // Ctrl+Z: the sheet as it was before each change, newest last.
    struct Snapshot {
        SheetDocument document;
        QVector<Picture> pictures; // as loaded, in the document's order
        int selected = -1;
    };
    static constexpr int UndoSteps = 50;
    QVector<Snapshot> m_undo;
    QVector<Snapshot> m_redo; // the sheets undone, the last undone last
    std::optional<Snapshot> m_current; // the sheet as it stands, to be kept at the next change
    bool m_moving = false;    // a frame is being dragged or zoomed in "Folha"
    QElapsedTimer m_lastMove; // when it last moved: one gesture, one change
    int m_stepDepth = 0;      // inside one command that changes the sheet several times
    int m_step = 0;           // that command, counted
    int m_stepKept = -1;      // the command whose sheet before it is kept
    /** The changes until the guard ends are one, for Ctrl+Z (pictures added at once). */
    auto oneChange() {
        if (m_stepDepth++ == 0)
            ++m_step;
        return qScopeGuard([this] { --m_stepDepth; });
    }
    bool profileChoosable(const Sheet& sheet) const;
    std::optional<KeptProfile> keptProfileOf(const Sheet& sheet) const;
    void showColour(const Sheet& sheet);
    void profile_Chosen(const QString& path);
    void profileFile_Click();
    void intent_Chosen(RenderingIntent intent);
    QVector<InstalledProfile> m_profilesOffered; // the profiles "Perfil de cor" lists
    QString m_proofShown;  // what "Folha" shows the sheet through
    QString m_profileName; // the profile dialog's file name, kept like the Open dialog's

    void undo();
    void redo();
    void restore(const Snapshot& kept);
};

} // namespace quillon
