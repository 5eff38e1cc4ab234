// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturelist.h"

#include "sheetdocument.h"
#include "sheetplan.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace quillon {

PictureList::PictureList(SheetDocument& document, QListWidget* list, QSpinBox* count,
                         QPushButton* up, QPushButton* down, QWidget* panel, QWidget* logo)
    : QObject(list), m_document(document), m_list(list), m_count(count), m_up(up), m_down(down),
      m_panel(panel), m_logo(logo) {
    // A picture dragged to another place in the list takes it in the sheet.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                moveTo(start, row > start ? row - 1 : row);
            });
}

void PictureList::replace(const Picture& picture, const QString& path, FrameMode mode) {
    if (m_pictures.isEmpty()) {
        add(picture, path, mode);
        return;
    }
    m_pictures[m_selected] = picture;
    m_document.replacePicture(m_selected, path, picture.size());
    emit changed();
}

void PictureList::add(const Picture& picture, const QString& path, FrameMode mode) {
    SheetPicture entry;
    entry.path = path;
    entry.size = picture.size();
    entry.frame = mode == FrameMode::Manual ? FrameMode::Fill : mode;
    m_selected = m_document.addPicture(entry);
    m_pictures << picture;
    emit changed();
}

void PictureList::setPictures(const QVector<Picture>& pictures) {
    m_pictures = pictures;
    m_selected = 0;
    emit changed();
}

void PictureList::select(int index) {
    if (index < 0 || index >= m_pictures.size() || index == m_selected)
        return;
    m_selected = index;
    emit selectionChanged();
}

// The picture goes with its frame, count and the tiles given to it.
void PictureList::cmdRemover_Click() {
    if (m_pictures.isEmpty())
        return;
    m_document.removePicture(m_selected);
    m_pictures.removeAt(m_selected);
    m_selected = std::max(0, std::min(m_selected, int(m_pictures.size()) - 1));
    emit selectionChanged();
    emit changed();
}

void PictureList::move(int step) {
    moveTo(m_selected, m_selected + step);
}

// The picture at `from` goes to `to`, selected there, with its frame and count.
void PictureList::moveTo(int from, int to) {
    if (from < 0 || from >= m_pictures.size() || to < 0 || to >= m_pictures.size() || from == to)
        return;
    m_document.movePicture(from, to);
    m_pictures.move(from, to);
    m_selected = to;
    emit changed();
}

void PictureList::lstImagens_Change(int row) {
    select(row);
}

void PictureList::spnQuadros_Change(int count) {
    if (selected() < 0 || count == m_document.picture(m_selected).count)
        return;
    m_document.setCount(m_selected, count);
    emit changed();
}

// The list appears in place of the logo once the sheet has a picture.
void PictureList::show(const QVector<Sheet>& sheets) {
    m_panel->setVisible(!m_pictures.isEmpty());
    m_logo->setVisible(m_pictures.isEmpty());
    const QSignalBlocker blockList(m_list);
    const QSignalBlocker blockCount(m_count);
    const QVector<int> tiles = tilesOf(sheets, int(m_pictures.size()));
    while (m_list->count() > m_pictures.size())
        delete m_list->takeItem(m_list->count() - 1);
    for (int i = 0; i < m_pictures.size(); ++i) {
        if (i == m_list->count())
            m_list->addItem(new QListWidgetItem);
        QListWidgetItem* item = m_list->item(i);
        const Picture& picture = m_pictures.at(i);
        const QString key = QString::number(picture.handle());
        if (item->data(Qt::UserRole).toString() != key) {
            item->setData(Qt::UserRole, key);
            item->setIcon(QPixmap::fromImage(picture.preview().scaled(
                m_list->iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
        const int n = tiles.value(i);
        const QString name = QFileInfo(m_document.picture(i).path).fileName();
        item->setText(QStringLiteral("%1\n%2, %3")
                          .arg(name.isEmpty() ? QString::number(i + 1) : name,
                               frameModeName(m_document.picture(i).frame), tilesText(n)));
    }
    m_list->setCurrentRow(selected());
    // A picture alone fills every tile, whatever count it had among others:
    // the box says so rather than keep that count.
    const bool alone = m_pictures.size() == 1;
    m_count->setEnabled(!alone);
    m_count->setToolTip(alone ? QStringLiteral("Com uma só imagem, ela preenche todos os quadros")
                              : QString());
    m_count->setValue(selected() < 0 ? 0
                      : alone        ? tiles.value(0)
                                     : m_document.picture(m_selected).count);
    m_up->setEnabled(m_selected > 0);
    m_down->setEnabled(m_selected + 1 < m_pictures.size());
}

} // namespace quillon
