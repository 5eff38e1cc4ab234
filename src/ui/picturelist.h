// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frame.h"
#include "picture.h"
#include "sheet.h"

#include <QObject>
#include <QString>
#include <QVector>

class QListWidget;
class QPushButton;
class QSpinBox;
class QWidget;

namespace quillon {

class SheetDocument;

/**
 * The sheet's pictures as the window holds them: each as loaded, in the
 * document's order, and the one selected, which the preview shows and the
 * frame choices change. The list beside the sheet shows each with its
 * frame and its tiles; its buttons remove and move them, and its box sets
 * the selected one's number of tiles.
 */
class PictureList : public QObject {
    Q_OBJECT
public:
    /** `panel` holds the list and its buttons; `logo` shows in its place while it is empty. */
    PictureList(SheetDocument& document, QListWidget* list, QSpinBox* count, QPushButton* up,
                QPushButton* down, QWidget* panel, QWidget* logo);

    const QVector<Picture>& pictures() const { return m_pictures; }
    /** The selected picture's index; -1 when there is none. */
    int selected() const { return m_pictures.isEmpty() ? -1 : m_selected; }
    Picture selectedPicture() const { return m_pictures.value(m_selected); }

    /**
     * A new picture in place of the selected one (the first one when there
     * is none), framed `mode` when it is the first: a shop making ID
     * photos one after another loads the next customer's photo over the
     * last, never beside it.
     */
    void replace(const Picture& picture, const QString& path, FrameMode mode);
    /** A picture after the others, framed `mode`, and selected. */
    void add(const Picture& picture, const QString& path, FrameMode mode);
    /** The pictures of a sheet read back, in its document's order; the first selected. */
    void setPictures(const QVector<Picture>& pictures);
    void select(int index);

    void cmdRemover_Click();
    /** Up (-1) or down (+1) the list: the order the pictures share the tiles in. */
    void move(int step);
    void moveTo(int from, int to);
    void lstImagens_Change(int row);
    void spnQuadros_Change(int count);

    /** Shows every picture with its frame and how many tiles it prints on `sheets`. */
    void show(const QVector<Sheet>& sheets);

signals:
    /** Pictures added, removed or moved, or a count changed: the sheet is laid out again. */
    void changed();
    /** Another picture selected: its frame shows. */
    void selectionChanged();

private:
    SheetDocument& m_document;
    QListWidget* m_list;
    QSpinBox* m_count;
    QPushButton* m_up;
    QPushButton* m_down;
    QWidget* m_panel;
    QWidget* m_logo;
    QVector<Picture> m_pictures;
    int m_selected = 0;
};

} // namespace quillon
