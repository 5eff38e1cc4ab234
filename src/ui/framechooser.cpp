// SPDX-License-Identifier: GPL-3.0-or-later
#include "framechooser.h"

#include "currentsheet.h"
#include "documents.h"
#include "platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace quillon {

namespace {
const QString EspelharKey = QStringLiteral("espelhar");
const QString EnquadramentoKey = QStringLiteral("enquadramento");
const QString FundoKey = QStringLiteral("fundo");
const QString NivelarKey = QStringLiteral("nivelar");
} // namespace

FrameChooser::FrameChooser(Platform& platform, CurrentSheet& sheet,
                           const QVector<Picture>& pictures, QComboBox* frame, QCheckBox* mirror)
    : QObject(frame), m_platform(platform), m_sheet(sheet), m_frame(frame), m_mirror(mirror),
      m_pictures(pictures) {
}

void FrameChooser::setIdControls(QComboBox* documento, QComboBox* fundo, QCheckBox* nivelar) {
    m_documento = documento;
    m_fundo = fundo;
    m_nivelar = nivelar;
    m_documento->addItem(QStringLiteral("nenhum"));
    for (const Documento& d : documentos()) {
        m_documento->addItem(d.codigo);
        m_documento->setItemData(m_documento->count() - 1, d.nome, Qt::ToolTipRole);
    }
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
    if (m_fundo) {
        const int fundo = m_platform.preference(FundoKey, 0).toInt();
        if (fundo >= int(Fundo::Manter) && fundo <= int(Fundo::Azul))
            m_sheet.setFundo(Fundo(fundo));
        m_sheet.setNivelar(m_platform.preference(NivelarKey, true).toBool());
    }
    mostraModo();
}

void FrameChooser::mostraModo() {
    m_frame->setCurrentIndex(int(m_sheet.frameMode()));
    mostraEscolhas();
}

void FrameChooser::mostraEscolhas() {
    if (!m_documento)
        return;
    const QSignalBlocker a(m_documento), b(m_fundo), c(m_nivelar), d(m_mirror);
    m_documento->setCurrentIndex(
        m_sheet.documento() ? m_documento->findText(m_sheet.documento()->codigo) : 0);
    m_fundo->setCurrentIndex(int(m_sheet.fundo()));
    m_nivelar->setChecked(m_sheet.nivelar());
    m_nivelar->setEnabled(m_sheet.documento() != nullptr);
    m_mirror->setChecked(m_sheet.mirror());
}

Picture FrameChooser::printed(int index) const {
    const Picture loaded = m_pictures.value(index);
    return m_sheet.retratado(index) ? m_prontas.value(loaded.handle(), loaded) : loaded;
}

QVector<Picture> FrameChooser::printed() const {
    QVector<Picture> all;
    for (int i = 0; i < m_pictures.size(); ++i)
        all << printed(i);
    return all;
}

// A document's photos: its tile on the paper the printer has for them, each
// picture framed on its face, made ready again.
void FrameChooser::cboDocumento_Click() {
    const int index = m_documento->currentIndex();
    const Documento* documento = index > 0 ? &documentos().at(index - 1) : nullptr;
    m_sheet.chooseDocument(documento);
    mostraModo();
    procuraRosto();
    emit documentChosen();
    emit changed();
}

void FrameChooser::cboFundo_Click() {
    m_sheet.setFundo(Fundo(m_fundo->currentIndex()));
    m_platform.setPreference(FundoKey, m_fundo->currentIndex());
    procuraRosto();
    emit changed();
}

void FrameChooser::chkNivelar_Click() {
    m_sheet.setNivelar(m_nivelar->isChecked());
    m_platform.setPreference(NivelarKey, m_nivelar->isChecked());
    procuraRosto();
    emit changed();
}

void FrameChooser::layoutChosen() {
    mostraModo();
    procuraRosto();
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
    procuraRosto();
    emit changed();
}

// The detector takes up to a second on a large photo: it runs off the
// window's thread, one picture at a time, for each picture framed on its
// face and not yet looked at; the sheet follows as each face is found. A
// document's photos are all looked at, whatever their frame: filled into
// the tile or set by hand, a photo is still levelled, given its background
// and judged by its face, as the command line makes it.
void FrameChooser::procuraRosto() {
    if (m_busca)
        return; // the next one is looked for when this search ends
    Picture picture;
    for (int i = 0; i < m_pictures.size() && picture.isNull(); ++i)
        if ((m_sheet.frameModeOf(i) == Enquadramento::Rosto || m_sheet.documento()) &&
            !m_sheet.faceSearchedOf(i))
            picture = m_pictures.at(i);
    if (picture.isNull())
        return;
    m_procurada = picture.handle();
    m_pedido = m_sheet.retoque();
    m_busca = std::make_unique<QFutureWatcher<Busca>>();
    connect(m_busca.get(), &QFutureWatcher<Busca>::finished, this, &FrameChooser::rostoEncontrado);
    m_busca->setFuture(QtConcurrent::run([&platform = m_platform, picture, pedido = m_pedido] {
        Busca busca;
        try {
            busca.face = platform.findFace(picture);
            if (busca.face)
                busca.retrato = platform.retrata(picture, *busca.face, pedido);
        } catch (const RuntimeError& error) {
            busca.erro = error.detail();
        }
        return busca;
    }));
}

void FrameChooser::rostoEncontrado() {
    const Busca busca = m_busca->result();
    m_busca.reset();
    // Made for a background or a levelling chosen since: looked at again.
    const bool atual = m_sheet.retoque() == m_pedido;
    // The picture may have moved in the list, or left it, meanwhile.
    QHash<qint32, Picture> prontas;
    for (int i = 0; i < m_pictures.size(); ++i) {
        const qint32 handle = m_pictures.at(i).handle();
        if (handle == m_procurada && atual) {
            if (busca.retrato) {
                m_sheet.setRetrato(i, *busca.retrato);
                m_prontas.insert(handle, busca.retrato->picture);
            } else {
                m_sheet.setFace(i, busca.face, busca.erro);
            }
        }
        // Only the sheet's pictures are kept ready.
        if (m_prontas.contains(handle))
            prontas.insert(handle, m_prontas.value(handle));
    }
    m_prontas = prontas;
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
