// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "face.h"
#include "picture.h"

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QVector>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;

namespace quillon {

class CurrentSheet;
class Platform;

/**
 * What goes into the tiles: the frame ("Esticar", "Preencher", "Rosto", by
 * hand) and "Espelhar". Looks for the face off the window's thread, and
 * moves a frame by hand as the picture is dragged in "Folha". Both choices
 * are kept for the next run.
 */
class FrameChooser : public QObject {
    Q_OBJECT
public:
    /** `pictures`: the sheet's pictures, in the sheet's order, as the window keeps them. */
    FrameChooser(Platform& platform, CurrentSheet& sheet, const QVector<Picture>& pictures,
                 QComboBox* frame, QCheckBox* mirror);
    /** The ID-photo choices: the document, the background, the levelling of the eyes. */
    void setIdControls(QComboBox* documento, QComboBox* fundo, QCheckBox* nivelar);
    /** A face search still running uses the platform: it ends first. */
    ~FrameChooser() override;

    /** The choices of the last run. */
    void load();
    /**
     * The selected picture replaced by a new one, or a picture added to the
     * sheet (and selected): framed as the last one was (by hand:
     * "Preencher", to start from). The window's list holds it already.
     */
    void setPicture(const Picture& picture, const QString& path = {});
    void addPicture(const Picture& picture, const QString& path = {});
    /** Another picture chosen in the list: its own frame shows. */
    void selectPicture(int index);

    void cboEnquadrar_Click();
    void cboDocumento_Click();
    void cboFundo_Click();
    void chkNivelar_Click();
    /** The layout was chosen: the document and the frame show what the sheet now has. */
    void layoutChosen();
    /**
     * Picture `index` as it prints: made ready for an ID photo (levelled,
     * its background replaced) once its face is found, otherwise as loaded.
     */
    Picture printed(int index) const;
    /** Every picture as it prints, in the sheet's order. */
    QVector<Picture> printed() const;
    void chkEspelhar_Click();
    /** The picture dragged in a tile of "Folha" by `delta`, a share of the tile. */
    void folha_Drag(QPointF delta);
    /** Ctrl+wheel in "Folha": the frame zoomed by `factor`. */
    void folha_Zoom(double factor);

signals:
    /** The frame or the mirror changed: the sheet is to be shown again. */
    void changed();
    /** A document was chosen: the sheet has its own layout now. */
    void documentChosen();

private:
    struct Busca {
        std::optional<Face> face;
        std::optional<Retrato> retrato; // the picture made ready, when a face was found
        QString erro; // why the detector could not run
    };
    void procuraRosto();
    Picture selecionada() const;
    void rostoEncontrado();
    void mostraModo();

    Platform& m_platform;
    CurrentSheet& m_sheet;
    QComboBox* m_frame;
    QCheckBox* m_mirror;
    QComboBox* m_documento = nullptr;
    QComboBox* m_fundo = nullptr;
    QCheckBox* m_nivelar = nullptr;
    const QVector<Picture>& m_pictures;
    QHash<qint32, Picture> m_prontas; // each loaded picture's handle: the picture made ready
    Retoque m_pedido;                 // what the search under way makes of its picture
    void mostraEscolhas();
    qint32 m_procurada = 0;                         // the picture whose face is being looked for
    std::unique_ptr<QFutureWatcher<Busca>> m_busca; // the face search under way
};

} // namespace quillon
