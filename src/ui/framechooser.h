// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "face.h"
#include "picture.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointF>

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
    FrameChooser(Platform& platform, CurrentSheet& sheet, QComboBox* frame, QCheckBox* mirror);
    /** A face search still running uses the platform: it ends first. */
    ~FrameChooser() override;

    /** The choices of the last run. */
    void load();
    /** A new picture: framed as the last one was (by hand: "Preencher", to start from). */
    void setPicture(const Picture& picture);

    void cboEnquadrar_Click();
    void chkEspelhar_Click();
    /** The picture dragged in a tile of "Folha" by `delta`, a share of the tile. */
    void folha_Drag(QPointF delta);
    /** Ctrl+wheel in "Folha": the frame zoomed by `factor`. */
    void folha_Zoom(double factor);

signals:
    /** The frame or the mirror changed: the sheet is to be shown again. */
    void changed();

private:
    struct Busca {
        std::optional<Face> face;
        QString erro; // why the detector could not run
    };
    void procuraRosto();
    void rostoEncontrado();
    void mostraModo();

    Platform& m_platform;
    CurrentSheet& m_sheet;
    QComboBox* m_frame;
    QCheckBox* m_mirror;
    Picture m_picture;
    std::unique_ptr<QFutureWatcher<Busca>> m_busca; // the face search under way
};

} // namespace quillon
