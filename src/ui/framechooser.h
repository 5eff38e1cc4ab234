// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frame.h"

#include <QObject>
#include <QPointF>

class QCheckBox;
class QComboBox;

namespace quillon {

class PictureList;
class Platform;
class Preparer;
class SheetDocument;

/**
 * What goes into the tiles: the frame ("Esticar", "Preencher", "Rosto", by
 * hand) of the selected picture, "Espelhar", and for ID photos the
 * document, the background and the levelling of the eyes. Moves a frame by
 * hand as the picture is dragged in "Folha". The choices are kept for the
 * next run, and the next picture is framed as the last.
 */
class FrameChooser : public QObject {
    Q_OBJECT
public:
    FrameChooser(Platform& platform, SheetDocument& document, const PictureList& pictures,
                 const Preparer& preparer, QComboBox* frame, QCheckBox* mirror);
    /** The ID-photo choices: the document, the background, the levelling of the eyes. */
    void setIdControls(QComboBox* idDocument, QComboBox* background, QCheckBox* level);

    /** The choices of the last run. */
    void load();
    /** How a new picture is framed: as the selected one (by hand: "Preencher"), or as the last. */
    FrameMode modeForNew() const;
    /** Shows the selected picture's frame and the document's choices. */
    void show();

    void cboEnquadrar_Click();
    void cboDocumento_Click();
    void cboFundo_Click();
    void chkNivelar_Click();
    void chkEspelhar_Click();
    /** "Outro rosto...": the selected picture's faces shown, to click the one to frame. */
    void cmdRosto_Click();
    /** The picture dragged in a tile of "Folha" by `delta`, a share of the tile. */
    void sheet_Drag(QPointF delta);
    /** Ctrl+wheel in "Folha": the frame zoomed by `factor`. */
    void sheet_Zoom(double factor);

signals:
    /** The frame, the mirror or an ID-photo choice changed: the sheet is shown again. */
    void changed();
    /** An ID document was chosen or left: the sheet has another layout. */
    void documentChosen();

private:
    QRectF shownFrame() const;

    Platform& m_platform;
    SheetDocument& m_document;
    const PictureList& m_pictures;
    const Preparer& m_preparer;
    QComboBox* m_frame;
    QCheckBox* m_mirror;
    QComboBox* m_idDocument = nullptr;
    QString m_idDocumentTip; // the box's own tooltip, when no document is chosen
    QString m_backgroundTip; // the background box's own tooltip, when it is enabled
    QComboBox* m_background = nullptr;
    QCheckBox* m_level = nullptr;
    FrameMode m_mode = FrameMode::Stretch; // the last picture's, for the next one
};

} // namespace quillon
