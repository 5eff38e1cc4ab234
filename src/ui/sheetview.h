// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sheet.h"

#include <QImage>
#include <QWidget>

class QCheckBox;
class QLabel;
class QScrollArea;

namespace quillon {

/**
 * The sheet as it will print, drawn from the sheet value and the picture the
 * window keeps: the miniature in the main window and the large "Folha"
 * window are this one class at two sizes.
 */
class SheetView : public QWidget {
    Q_OBJECT
public:
    explicit SheetView(QWidget* parent = nullptr);

    void setSheet(const Sheet& sheet);
    /** The picture to show in the tiles (the window's kept image); null for none. */
    void setPicture(const QImage& picture);
    const Sheet& sheet() const { return m_sheet; }

    /** Pixels per point of paper; 0 fits the paper into the widget. */
    void setZoom(double pixelsPerPoint);
    double zoom() const { return m_zoom; }
    /** Where the A4 paper is drawn, in the widget's pixels. */
    QRectF paperRect() const;
    QSize sizeHint() const override;

signals:
    void clicked();
    /** A click on tile `index` (painting order). */
    void tileClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Sheet m_sheet;
    QImage m_picture;
    double m_zoom = 0;
    // The picture stretched and mirrored to one tile: made again only when
    // the picture or the tile's size on screen changes, so repaints stay cheap.
    QImage m_tile;
    qint64 m_tileKey = 0;
};

/**
 * The large sheet window ("Folha"): the same drawing, resizable and
 * zoomable (fit the page, 100 %, the mouse wheel), closed with Esc; a click
 * on a tile switches it off or on, "Todos" switches all on, "Marcas de
 * corte" adds cut marks, and "Calibrar impressora..." calibrates.
 */
class SheetWindow : public QWidget {
    Q_OBJECT
public:
    explicit SheetWindow(QWidget* parent = nullptr);
    SheetView* view() const { return m_view; }
    /** Fits the whole page into the window. */
    void fitPage();
    /** Shows the paper at its real size on the screen. */
    void actualSize();
    /** Multiplies the zoom by `factor`. */
    void zoomBy(double factor);
    /** Shows whether cut marks are on, without signalling. */
    void showCutMarks(bool on);

signals:
    void calibrate();
    void allTiles();
    void cutMarksToggled(bool on);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyZoom(double pixelsPerPoint);

    QScrollArea* m_scroll;
    SheetView* m_view;
    QCheckBox* m_marks;
};

} // namespace quillon
