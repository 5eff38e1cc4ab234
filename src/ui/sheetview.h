// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colourprofile.h"
#include "picture.h"
#include "sheet.h"

#include <QImage>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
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
    /** The picture to show in the tiles (its kept image); the empty picture for none. */
    void setPicture(const Picture& picture) { setPictures({picture}); }
    /** The sheet's pictures, in its order: each tile shows the one the sheet gives it. */
    void setPictures(const QVector<Picture>& pictures);
    const Sheet& sheet() const { return m_sheet; }

    /**
     * The tiles and the paper shown as they will print through `profile`
     * (a soft proof), what it cannot reach in `outOfGamut` where valid; a
     * null profile shows the pictures as they are.
     */
    void setProof(const ColourProfile& profile, RenderingIntent intent, QColor outOfGamut = {});
    bool proofing() const { return !m_proof.isNull(); }

    /** Pixels per point of paper; 0 fits the paper into the widget. */
    void setZoom(double pixelsPerPoint);
    double zoom() const { return m_zoom; }
    /** Where the A4 paper is drawn, in the widget's pixels. */
    QRectF paperRect() const;
    QSize sizeHint() const override;

signals:
    void clicked();
    /** A click on tile `index` (painting order), with the keys held down. */
    void tileClicked(int index, Qt::KeyboardModifiers modifiers);
    /**
     * The picture dragged inside a tile, by `delta` as a share of the
     * tile's width and height (right and down positive), both as the
     * upright tile has them: a drag up a turned tile is a drag right.
     * `tile` is where the drag started (painting order).
     */
    void pictureDragged(QPointF delta, int tile);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Sheet m_sheet;
    QVector<Picture> m_pictures;
    std::optional<QPointF> m_pressed; // where a drag in a tile started, or went last
    int m_pressedTile = -1;           // the tile it started in
    bool m_dragged = false;
    double m_zoom = 0;
    ColourProfile m_proof; // none: the pictures as they are
    RenderingIntent m_proofIntent = RenderingIntent::Relative;
    QColor m_outOfGamut;
    QColor m_paper = Qt::white; // the paper's white, as the proof shows it
    // Each picture framed and mirrored to one tile: made again only when the
    // picture, its frame or the tile's size on screen changes, so repaints stay cheap.
    QVector<QImage> m_tiles;
    QStringList m_tileKeys;
};

/**
 * The large sheet window ("Folha"): the same drawing, resizable and
 * zoomable (fit the page, 100 %, the mouse wheel), closed with Esc; a click
 * on a tile switches it off or on, "Todos" switches all on, "Marcas de
 * corte" adds cut marks, "Salvar como imagem..." writes the sheet as a
 * picture for a photo lab, "Salvar folha..." and "Abrir folha..." keep the
 * sheet in a file and read one back, and "Calibrar impressora..." calibrates.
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
    /**
     * The job's sheets, shown one at a time with "folha 2 de 3" and buttons
     * to go through them; the one shown stays while there is one.
     */
    void setSheets(const QVector<Sheet>& sheets);
    /** The sheet shown, from 0. */
    int shownSheet() const { return m_shown; }
    /**
     * The colour profiles offered for the printer's paper, the one it
     * prints through (empty: none; one from elsewhere is offered too) and
     * its intent; `printer` names them, empty when there is no paper to
     * choose one for. Nothing is signalled.
     */
    void showProfiles(const QVector<InstalledProfile>& offered, const QString& chosen,
                      RenderingIntent intent, const QString& printer);
    /** "Prova na tela": the sheet as it will print, and what the printer cannot reach marked. */
    bool proofOn() const;
    bool gamutOn() const;

signals:
    void calibrate();
    void saveImage();
    /** "Salvar folha..." and "Abrir folha...": the sheet kept in a file, or one read back. */
    void saveSheet();
    void openSheet();
    /** Ctrl+wheel: the frame zoomed by `factor` (above 1 shows more of the picture). */
    void frameZoomed(double factor);
    void allTiles();
    void cutMarksToggled(bool on);
    /** A profile chosen in "Perfil de cor" for the printer's paper; empty for none. */
    void profileChosen(const QString& path);
    /** "Escolher arquivo..." in "Perfil de cor". */
    void profileFileWanted();
    void intentChosen(RenderingIntent intent);
    /** "Prova na tela" or its mark of what the printer cannot reach switched. */
    void proofChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyZoom(double pixelsPerPoint);
    void fillProfiles(const QVector<InstalledProfile>& offered, const QString& chosen,
                      const QString& printer);
    void showSheetAt(int index);

    QScrollArea* m_scroll;
    SheetView* m_view;
    QCheckBox* m_marks;
    QComboBox* m_profile;
    QComboBox* m_intent;
    QStringList m_profilesListed; // what "Perfil de cor" was filled with
    QCheckBox* m_proof;
    QCheckBox* m_gamut;
    QPushButton* m_previous;
    QPushButton* m_next;
    QLabel* m_page;
    QVector<Sheet> m_sheets;
    int m_shown = 0;
};

} // namespace quillon
