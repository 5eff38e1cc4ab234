// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "currentsheet.h"
#include "jobfollower.h"
#include "picture.h"
#include "platform.h"
#include "printjob.h"
#include "spoolerqueue.h"

#include "framechooser.h"
#include "layoutchooser.h"
#include "printerchooser.h"

#include <QPointer>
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
 * The one working window: the layout list, the preview, the picture loader,
 * the copies box, the printer list and the print button. Its handlers stay
 * thin; the work is the printing core's and the platform's.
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
    /** What Imprimir prints now: the layout, tiles and printer the views show. */
    const CurrentSheet& currentSheet() const { return m_sheet; }
    /** The picture selected in the list: the one the preview shows and the frame choices change. */
    Picture picture() const { return m_pictures.value(m_sheet.selectedPicture()); }
    /** The sheet's pictures, in the list's order. */
    const QVector<Picture>& pictures() const { return m_pictures; }
    /** The large sheet window, if it was opened. */
    SheetWindow* sheetWindow() const { return m_folha; }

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

private:
    // Every event reaches its handler through here: the one place where a
    // failed operation is caught and shown, and the window carries on.
    template <typename Handler> void on(Handler&& handler);
    void report(const RuntimeError& error);

    void Form_Load();
    void documento_Chosen();
    void layout_Chosen(std::optional<double> tileAspect);
    void mostraClasse(double tileAspect);
    void cmdCarregaIMG_Click();
    void img1_Click();
    void cmdPrint_Click();
    void enviaTrabalho();
    void pressionaEnter(QObject* where);
    void droppedFile_Load(const QString& fileName);

    void trabalho_Answer(const SpoolerQueue::Answer<FollowedJob>& answer);
    void calibracao_Answer(const SpoolerQueue::Answer<bool>& answer);
    void acompanhamento_Timer();
    void AjustaQuadrado();
    void AjustaRetrato();
    void AjustaPaisagem();
    bool carregaImagem();
    void atualizaFolha();
    void mudouFolha();
    void atualizaImprimir();
    QList<SheetView*> vistas() const;
    void sheetView_Click();
    void txtCopias_Change();
    void folhaQuadro_Click(int index, Qt::KeyboardModifiers modifiers);
    void folha_Drag(QPointF delta, int tile);
    void cmdTodos_Click();
    void chkMarcas_Click(bool on);
    void cmdCalibrar_Click();
    void calibracao_Print();
    void calibracao_Accept(QPointF offset);
    void cmdSalvarImagem_Click();
    void cmdSalvarFolha_Click();
    void cmdAbrirFolha_Click();
    void mostraImagem(const Picture& picture, const QString& path);
    void adicionaImagem(const Picture& picture, const QString& path);
    void cmdAdicionar_Click();
    void cmdRemover_Click();
    void moveImagem(int step);
    void lstImagens_Change(int row);
    void spnQuadros_Change(int count);
    void imagensMudaram();
    void atualizaLista(const QVector<Sheet>& folhas);
    void mostraPrevia(const Sheet& sheet);

    static constexpr int MaisTrabalhos = 3; // jobs shown at once

    std::unique_ptr<Ui::MainWindow> ui;
    Platform& m_platform;
    SpoolerQueue m_spooler; // every call to the printing service, in order
    CurrentSheet m_sheet;   // what Imprimir prints, which every view shows
    LayoutChooser* m_layouts = nullptr;
    PrinterChooser* m_printers = nullptr;
    FrameChooser* m_frame = nullptr;
    JobFollower m_trabalhos{MaisTrabalhos}; // the jobs followed, newest last
    QTimer m_acompanhamento;                // asks about them once a second
    PrintState m_state;
    QVector<Picture> m_pictures;    // the sheet's pictures, as CurrentSheet orders them
    QString m_fileName;             // the Open dialog's file name, kept from one use to the next
    QString m_trabalho;             // what the last print did, shown until the next change
    bool m_imprimivel = false;      // a layout or a picture was chosen: Imprimir may be pressed
    bool m_enviando = false;        // a job is on its way to the spooler
    bool m_fechar = false;          // the user agreed to close with jobs still in the queue
    SheetWindow* m_folha = nullptr; // the large sheet window, once opened
    QString m_previaChave;          // what the preview shows now
    QString m_imageName;            // the Save dialog's file name, kept like the Open dialog's
    QString m_sheetName;            // the sheet file's name, kept likewise
};

} // namespace quillon
