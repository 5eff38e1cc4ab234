// SPDX-License-Identifier: GPL-3.0-or-later
#include "framechooser.h"

#include "currentsheet.h"
#include "platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace quillon {

namespace {
const QString EspelharKey = QStringLiteral("espelhar");
const QString EnquadramentoKey = QStringLiteral("enquadramento");
} // namespace

FrameChooser::FrameChooser(Platform& platform, CurrentSheet& sheet, QComboBox* frame,
                           QCheckBox* mirror)
    : QObject(frame), m_platform(platform), m_sheet(sheet), m_frame(frame), m_mirror(mirror) {}

FrameChooser::~FrameChooser() {
    if (m_busca)
        m_busca->waitForFinished();
}

// Mirrored unless the user switched it off last time; framed as last time
// (a shop making ID photos one after another keeps "Rosto").
void FrameChooser::load() {
    m_mirror->setChecked(m_platform.preference(EspelharKey, true).toBool());
    m_sheet.setMirror(m_mirror->isChecked());
    const int mode = m_platform.preference(EnquadramentoKey, 0).toInt();
    if (mode >= int(Enquadramento::Esticar) && mode <= int(Enquadramento::Rosto))
        m_sheet.setFrameMode(Enquadramento(mode));
    mostraModo();
}

void FrameChooser::mostraModo() {
    m_frame->setCurrentIndex(int(m_sheet.frameMode()));
}

void FrameChooser::setPicture(const Picture& picture) {
    m_picture = picture;
    m_busca.reset();
    m_sheet.setPicture(picture.size());
    mostraModo();
    if (m_sheet.frameMode() == Enquadramento::Rosto && !m_picture.isNull())
        procuraRosto();
}

void FrameChooser::cboEnquadrar_Click() {
    const auto mode = Enquadramento(m_frame->currentIndex());
    m_sheet.setFrameMode(mode);
    // A frame by hand belongs to its picture: the next one starts from "Preencher".
    m_platform.setPreference(EnquadramentoKey, int(mode == Enquadramento::Manual
                                                       ? Enquadramento::Preencher
                                                       : mode));
    if (mode == Enquadramento::Rosto && !m_picture.isNull() && !m_sheet.faceSearched() && !m_busca)
        procuraRosto();
    emit changed();
}

// The detector takes up to a second on a large photo: it runs off the
// window's thread, and the sheet follows when the face is found.
void FrameChooser::procuraRosto() {
    m_busca = std::make_unique<QFutureWatcher<Busca>>();
    connect(m_busca.get(), &QFutureWatcher<Busca>::finished, this, &FrameChooser::rostoEncontrado);
    m_busca->setFuture(QtConcurrent::run([&platform = m_platform, picture = m_picture] {
        Busca busca;
        try {
            busca.face = platform.findFace(picture);
        } catch (const RuntimeError& error) {
            busca.erro = error.detail();
        }
        return busca;
    }));
}

void FrameChooser::rostoEncontrado() {
    const Busca busca = m_busca->result();
    m_busca.reset();
    m_sheet.setFace(busca.face, busca.erro);
    emit changed();
}

void FrameChooser::chkEspelhar_Click() {
    m_sheet.setMirror(m_mirror->isChecked());
    m_platform.setPreference(EspelharKey, m_mirror->isChecked());
    emit changed();
}

// The picture dragged in a tile of the large window: the frame moves the
// other way, by as much of itself as the drag is of the tile; a mirrored
// tile shows the picture the other way round.
void FrameChooser::folha_Drag(QPointF delta) {
    if (m_picture.isNull())
        return;
    const QRectF frame = m_sheet.frame();
    const double across = m_sheet.mirror() ? 1 : -1;
    m_sheet.moveFrame(QPointF(across * delta.x() * frame.width(), -delta.y() * frame.height()));
    mostraModo();
    emit changed();
}

void FrameChooser::folha_Zoom(double factor) {
    if (m_picture.isNull())
        return;
    m_sheet.zoomFrame(factor);
    mostraModo();
    emit changed();
}

} // namespace quillon
