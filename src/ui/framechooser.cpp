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

FrameChooser::FrameChooser(Platform& platform, CurrentSheet& sheet,
                           const QVector<Picture>& pictures, QComboBox* frame, QCheckBox* mirror)
    : QObject(frame), m_platform(platform), m_sheet(sheet), m_frame(frame), m_mirror(mirror),
      m_pictures(pictures) {
}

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

Picture FrameChooser::selecionada() const {
    return m_pictures.value(m_sheet.selectedPicture());
}

void FrameChooser::setPicture(const Picture& picture, const QString& path) {
    m_sheet.setPicture(picture.size(), path);
    mostraModo();
    procuraRosto();
}

void FrameChooser::addPicture(const Picture& picture, const QString& path) {
    m_sheet.addPicture(picture.size(), path);
    mostraModo();
    procuraRosto();
}

void FrameChooser::selectPicture(int index) {
    m_sheet.selectPicture(index);
    mostraModo();
}

void FrameChooser::cboEnquadrar_Click() {
    const auto mode = Enquadramento(m_frame->currentIndex());
    m_sheet.setFrameMode(mode);
    // A frame by hand belongs to its picture: the next one starts from "Preencher".
    m_platform.setPreference(EnquadramentoKey,
                             int(mode == Enquadramento::Manual ? Enquadramento::Preencher : mode));
    if (mode == Enquadramento::Rosto)
        procuraRosto();
    emit changed();
}

// The detector takes up to a second on a large photo: it runs off the
// window's thread, one picture at a time, for each picture framed on its
// face and not yet looked at; the sheet follows as each face is found.
void FrameChooser::procuraRosto() {
    if (m_busca)
        return; // the next one is looked for when this search ends
    Picture picture;
    for (int i = 0; i < m_pictures.size() && picture.isNull(); ++i)
        if (m_sheet.frameModeOf(i) == Enquadramento::Rosto && !m_sheet.faceSearchedOf(i))
            picture = m_pictures.at(i);
    if (picture.isNull())
        return;
    m_procurada = picture.handle();
    m_busca = std::make_unique<QFutureWatcher<Busca>>();
    connect(m_busca.get(), &QFutureWatcher<Busca>::finished, this, &FrameChooser::rostoEncontrado);
    m_busca->setFuture(QtConcurrent::run([&platform = m_platform, picture] {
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
    // The picture may have moved in the list, or left it, meanwhile.
    for (int i = 0; i < m_pictures.size(); ++i)
        if (m_pictures.at(i).handle() == m_procurada)
            m_sheet.setFace(i, busca.face, busca.erro);
    procuraRosto();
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
    if (selecionada().isNull())
        return;
    const QRectF frame = m_sheet.frame();
    const double across = m_sheet.mirror() ? 1 : -1;
    m_sheet.moveFrame(QPointF(across * delta.x() * frame.width(), -delta.y() * frame.height()));
    mostraModo();
    emit changed();
}

void FrameChooser::folha_Zoom(double factor) {
    if (selecionada().isNull())
        return;
    m_sheet.zoomFrame(factor);
    mostraModo();
    emit changed();
}

} // namespace quillon
