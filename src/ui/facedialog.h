// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "face.h"

#include <QDialog>
#include <QImage>
#include <QVector>

namespace quillon {

/**
 * The photo with every face found in it outlined and numbered from its
 * left: a click on a face (or its number's key) frames that one. For a
 * group photo, where the program framed the largest face nearest the
 * middle and the customer is another.
 */
class FaceDialog : public QDialog {
    Q_OBJECT
public:
    /**
     * `photo` shown in a window's room, `size` the picture's own size, in
     * whose pixels `faces` are; `framed` the one framed now.
     */
    FaceDialog(const QImage& photo, QSize size, const QVector<Face>& faces, int framed,
               QWidget* parent = nullptr);
    /** The face clicked, from the left, from 0; the one framed until one is. */
    int chosen() const { return m_chosen; }
    /** Where face `index` is drawn, in the photo widget's coordinates. */
    QRectF faceArea(int index) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int index);

    int m_chosen;
    class FacesView* m_view;
};

} // namespace quillon
