// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "currentsheet.h"
#include "jobfollower.h"
#include "picture.h"
#include "platform.h"
#include "printjob.h"
#include "spoolerqueue.h"

#include <QFutureWatcher>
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
    const Picture& picture() const { return m_picture; }
    /** The large sheet window, if it was opened. */
    SheetWindow* sheetWindow() const { return m_folha; }

    /** Loads a picture file given from outside (the command line, a drop); reports failures. */
    void openFile(const QString& fileName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Every event reaches its handler through here: the one place where a
    // failed operation is caught and shown, and the window carries on.
    template <void (MainWindow::*Handler)()> void on();
    void report(const RuntimeError& error);

    void Form_Load();
    void cboTam_Click();
    void cboTam_Enter();
    void carregaTamanhos();
    void abreNovoTamanho();
    void novoTamanho_Save();
    void novoTamanho_Remove();
    const TamanhoProprio* proprioPorNome(const QString& nome) const;
    void mostraClasse(double tileAspect);
    void cmdCarregaIMG_Click();
    void img1_Click();
    void cboEscolhe_Change();
    void cboEscolhe_Click();
    void cmdPrint_Click();
    void pressionaEnter();
    void droppedFile_Load();

    void CarregaImpressoras();
    void MudaPrint();
    void atualizaImpressoras();
    void consultaImpressora(const QString& printer);
    void impressoras_Answer();
    void trabalho_Answer();
    void calibracao_Answer();
    void acompanhamento_Timer();
    void AjustaQuadrado();
    void AjustaRetrato();
    void AjustaPaisagem();
    bool carregaImagem();
    void atualizaFolha();
    void mudouFolha();
    QList<SheetView*> vistas() const;
    void sheetView_Click();
    void txtCopias_Change();
    void folhaQuadro_Click();
    void cmdTodos_Click();
    void chkMarcas_Click();
    void cmdCalibrar_Click();
    void calibracao_Print();
    void calibracao_Accept();
    void mostraImagem(const Picture& picture);
    void cboEnquadrar_Click();
    void chkEspelhar_Click();
    void folhaArraste_Move();
    void folhaZoom_Change();
    void procuraRosto();
    void rostoEncontrado();
    void mostraPrevia();

    struct Impressoras {
        QStringList names;
        QString current;
    };
    static constexpr int MaisTrabalhos = 3; // jobs shown at once

    std::unique_ptr<Ui::MainWindow> ui;
    Platform& m_platform;
    SpoolerQueue m_spooler; // every call to the printing service, in order
    // The spooler's answers, for the handlers that take them.
    SpoolerQueue::Answer<Impressoras> m_impressoras = Impressoras{};
    SpoolerQueue::Answer<FollowedJob> m_enviado = FollowedJob{};
    SpoolerQueue::Answer<bool> m_calibrado = true;
    bool m_consultando = false;             // the printer list is being asked
    JobFollower m_trabalhos{MaisTrabalhos}; // the jobs followed, newest last
    QTimer m_acompanhamento;                // asks about them once a second
    PrintState m_state;
    Picture m_picture;      // what the preview shows and the print job paints
    QString m_fileName;     // the Open dialog's file name, kept from one use to the next
    QString m_dropped;      // a file given from outside, waiting to be loaded
    QStringList m_printers; // the printer list as last asked, which typing is matched against
    CurrentSheet m_sheet;   // what Imprimir prints, which every view shows
    QString m_trabalho;     // what the last print did, shown until the next change
    SheetWindow* m_folha = nullptr; // the large sheet window, once opened
    QObject* m_enter = nullptr;     // the control where Enter was just pressed
    int m_quadroClicado = -1;       // the tile just clicked in the large window
    QPointF m_arraste;              // the picture just dragged in the large window, in tiles
    double m_zoom = 1;              // the frame just zoomed in the large window
    // The face search under way, off the window's thread, and its answer.
    struct Busca {
        std::optional<Face> face;
        QString erro; // why the detector could not run
    };
    std::unique_ptr<QFutureWatcher<Busca>> m_busca;
    QString m_previaChave;              // what the preview shows now
    QVector<TamanhoProprio> m_proprios; // the user's own layouts, as listed in "Tamanhos"
    TamanhoProprio m_salvar;            // the own layout just saved in the dialog
    QString m_apagar;                   // the own layout just deleted in the dialog
    QPointer<QDialog> m_novoTamanho;
    bool m_marcas = false; // the cut-marks box just clicked
    QPointF m_ajuste;      // the offset just confirmed in the calibration dialog
};

} // namespace quillon
