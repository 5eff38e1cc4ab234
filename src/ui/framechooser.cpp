// SPDX-License-Identifier: GPL-3.0-or-later
#include "framechooser.h"

#include "documents.h"
#include "facedialog.h"
#include "picturelist.h"
#include "platform.h"
#include "preparer.h"
#include "sheetdocument.h"
#include "sheetplan.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

namespace quillon {

namespace {
const QString MirrorKey = QStringLiteral("espelhar");
const QString FrameKey = QStringLiteral("enquadramento");
const QString BackgroundKey = QStringLiteral("fundo");
const QString LevelKey = QStringLiteral("nivelar");
} // namespace

FrameChooser::FrameChooser(Platform& platform, SheetDocument& document, const PictureList& pictures,
                           const Preparer& preparer, QComboBox* frame, QCheckBox* mirror)
    : QObject(frame), m_platform(platform), m_document(document), m_pictures(pictures),
      m_preparer(preparer), m_frame(frame), m_mirror(mirror) {
}

void FrameChooser::setIdControls(QComboBox* idDocument, QComboBox* background, QCheckBox* level) {
    m_idDocument = idDocument;
    m_idDocumentTip = idDocument->toolTip();
    m_backgroundTip = background->toolTip();
    m_background = background;
    m_level = level;
    m_idDocument->addItem(QStringLiteral("nenhum"));
    // The documents by their names; the codes are the command line's.
    for (const IdDocument& d : idDocuments()) {
        m_idDocument->addItem(d.name, d.code);
        m_idDocument->setItemData(m_idDocument->count() - 1,
                                  QStringLiteral("%1 (--id %2 na linha de comando)").arg(d.name, d.code),
                                  Qt::ToolTipRole);
    }
    // The box is narrow; its list shows the names whole.
    m_idDocument->view()->setMinimumWidth(m_idDocument->view()->sizeHintForColumn(0) + 24);
}

// Mirrored unless the user switched it off last time; framed as last time
// (a shop making ID photos one after another keeps "Rosto").
void FrameChooser::load() {
    m_document.setMirror(m_platform.preference(MirrorKey, true).toBool());
    const int mode = m_platform.preference(FrameKey, 0).toInt();
    if (mode >= int(FrameMode::Stretch) && mode <= int(FrameMode::Face))
        m_mode = FrameMode(mode);
    if (m_background) {
        const int background = m_platform.preference(BackgroundKey, 0).toInt();
        if (background >= int(Background::Keep) && background <= int(Background::Blue))
            m_document.setBackground(Background(background));
        m_document.setLevel(m_platform.preference(LevelKey, true).toBool());
    }
    show();
}

FrameMode FrameChooser::modeForNew() const {
    if (m_document.idDocument())
        return FrameMode::Face;
    const int selected = m_pictures.selected();
    const FrameMode mode = selected >= 0 ? m_document.picture(selected).frame : m_mode;
    // A frame by hand belongs to its picture: the next one starts from "Preencher".
    return mode == FrameMode::Manual ? FrameMode::Fill : mode;
}

void FrameChooser::show() {
    const int selected = m_pictures.selected();
    if (selected >= 0)
        m_mode = m_document.picture(selected).frame;
    const QSignalBlocker f(m_frame), m(m_mirror);
    m_frame->setCurrentIndex(int(m_mode));
    // An ID document's photo is never mirrored: the choice waits for its return.
    m_mirror->setChecked(m_document.mirrored());
    m_mirror->setEnabled(!m_document.idDocument());
    if (!m_idDocument)
        return;
    const QSignalBlocker a(m_idDocument), b(m_background), c(m_level);
    m_idDocument->setCurrentIndex(
        m_document.idDocument() ? m_idDocument->findData(m_document.idDocument()->code) : 0);
    // The chosen document's whole name where the pointer rests on the narrow box.
    m_idDocument->setToolTip(m_document.idDocument()
                                 ? m_idDocument->currentData(Qt::ToolTipRole).toString()
                                 : m_idDocumentTip);
    m_background->setCurrentIndex(int(m_document.background()));
    // The background is told from the person by the face: it changes only
    // in a document's photos and in pictures framed on the face.
    bool face = m_document.idDocument() || (m_document.pictureCount() == 0 && m_mode == FrameMode::Face);
    for (int i = 0; i < m_document.pictureCount(); ++i)
        face |= m_document.picture(i).frame == FrameMode::Face;
    m_background->setEnabled(face);
    m_background->setToolTip(face ? m_backgroundTip
                                  : QStringLiteral("O fundo só se troca nas fotos de documento "
                                                   "ou enquadradas no rosto (\u201cRosto\u201d)"));
    m_level->setChecked(m_document.level());
    m_level->setEnabled(m_document.idDocument() != nullptr);
}

// What the selected picture's tiles show now.
QRectF FrameChooser::shownFrame() const {
    const int selected = m_pictures.selected();
    return frameOf(m_document, selected, m_preparer.preparations().at(selected));
}

void FrameChooser::cboEnquadrar_Click() {
    const auto mode = FrameMode(m_frame->currentIndex());
    const int selected = m_pictures.selected();
    if (selected >= 0)
        m_document.setFrame(selected, mode, shownFrame());
    m_mode = mode;
    m_platform.setPreference(FrameKey, int(mode == FrameMode::Manual ? FrameMode::Fill : mode));
    emit changed();
}

// An ID document's photos: its tile on the paper the printer has for them,
// each picture framed on its face and made ready again.
void FrameChooser::cboDocumento_Click() {
    const int index = m_idDocument->currentIndex();
    m_document.chooseIdDocument(index > 0 ? &idDocuments().at(index - 1) : nullptr);
    show();
    emit documentChosen();
    emit changed();
}

void FrameChooser::cboFundo_Click() {
    m_document.setBackground(Background(m_background->currentIndex()));
    m_platform.setPreference(BackgroundKey, m_background->currentIndex());
    emit changed();
}

void FrameChooser::chkNivelar_Click() {
    m_document.setLevel(m_level->isChecked());
    m_platform.setPreference(LevelKey, m_level->isChecked());
    emit changed();
}

void FrameChooser::chkEspelhar_Click() {
    m_document.setMirror(m_mirror->isChecked());
    m_platform.setPreference(MirrorKey, m_mirror->isChecked());
    emit changed();
}

// A group photo: the face framed is the user's to choose, kept with the
// picture (and in its saved sheet).
void FrameChooser::cmdRosto_Click() {
    const int selected = m_pictures.selected();
    const Preparation& prepared = m_preparer.preparations().at(selected);
    if (selected < 0 || prepared.faces.size() < 2)
        return;
    const Picture picture = m_pictures.selectedPicture();
    auto* dialog = new FaceDialog(picture.preview(), picture.size(), prepared.faces,
                                  prepared.chosen, m_frame->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog keeps the window's pictures as they are until it closes.
    connect(dialog, &QDialog::accepted, this, [this, dialog, selected] {
        m_document.setFace(selected, dialog->chosen());
        emit changed();
    });
    dialog->open();
}

// The picture dragged in a tile of the large window: the frame moves the
// other way, by as much of itself as the drag is of the tile; a mirrored
// tile shows the picture the other way round.
void FrameChooser::sheet_Drag(QPointF delta) {
    const int selected = m_pictures.selected();
    if (selected < 0)
        return;
    const QRectF frame = shownFrame();
    const double across = m_document.mirrored() ? 1 : -1;
    const Preparation& prepared = m_preparer.preparations().at(selected);
    m_document.setHandFrame(
        selected,
        moveHandFrame(frame,
                      QPointF(across * delta.x() * frame.width(), -delta.y() * frame.height()),
                      QSizeF(m_document.picture(selected).size), m_document.tileAspect(),
                      prepared.used() ? prepared.levelling : Levelling{}));
    show();
    emit changed();
}

void FrameChooser::sheet_Zoom(double factor) {
    const int selected = m_pictures.selected();
    if (selected < 0)
        return;
    const Preparation& prepared = m_preparer.preparations().at(selected);
    m_document.setHandFrame(
        selected,
        zoomHandFrame(shownFrame(), factor, QSizeF(m_document.picture(selected).size),
                      m_document.tileAspect(), prepared.used() ? prepared.levelling : Levelling{}));
    show();
    emit changed();
}

} // namespace quillon
