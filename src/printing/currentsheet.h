// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documents.h"
#include "frame.h"
#include "ownlayout.h"
#include "sheet.h"

#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace quillon {

/**
 * What the window is about to print: the layout, the tiles and cut marks
 * chosen for it, and the chosen printer's papers as last asked. It makes the
 * one Sheet that the miniature, "Folha", the print job and the warnings
 * read, so that what is shown is what prints.
 */
class CurrentSheet {
public:
    /** The layout code: 1 ("3x3") until a layout is chosen, as Imprimir prints then. */
    std::uint8_t tipo() const { return m_tipo; }
    /** Whether the user has chosen a layout yet. */
    bool chosen() const { return m_chosen; }
    const Tamanho& tamanho() const;
    /** Chooses a layout; the tiles switched off belong to the layout they were chosen on. */
    void choose(const Tamanho& tamanho);
    /** Chooses a layout of the user's own. */
    void chooseOwn(const TamanhoProprio& tamanho);
    /** The user's own layout chosen, if that is what is chosen. */
    const std::optional<TamanhoProprio>& proprio() const { return m_proprio; }
    /** The chosen layout's name. */
    QString nome() const;
    /** The same, for the sheet as already laid out by sheet(). */
    QString nome(const Sheet& laid) const;

    /** Switches tile `index` (painting order) off or on. */
    void toggleTile(int index);
    /** Every tile prints again. */
    void allTiles();
    /**
     * Gives tile `index` (painting order) of the first sheet to picture
     * `picture`, outside the sharing, whose numbers of tiles count the
     * others; given again to the same picture, it goes back to the sharing.
     * A tile switched off stays off. Belongs to the layout it was given on.
     */
    void giveTile(int index, int picture);
    /** The tiles given by hand: tile -> picture. */
    const QMap<int, int>& tilesByHand() const { return m_porMao; }
    void setCutMarks(bool on);
    const SheetOptions& options() const { return m_options; }

    /**
     * A new picture, of `size` upright pixels (empty for none), framed as
     * chosen; a frame by hand becomes "Preencher", and "Rosto" waits for
     * setFace() again.
     */
    void setPicture(QSize size, const QString& path = {});
    /** How the frame is chosen; "Rosto" waits for setFace() and shows "Preencher" until then. */
    void setFrameMode(Enquadramento mode);
    Enquadramento frameMode() const { return p().mode; }
    /**
     * What the face detector found in the picture: the surest face, or
     * none; `problem` says why it could not look (its model missing).
     */
    void setFace(std::optional<Face> face, const QString& problem = {});
    bool faceSearched() const { return p().faceSearched; }
    /** The same for picture `index`, whichever is selected. */
    void setFace(int index, std::optional<Face> face, const QString& problem = {});
    Enquadramento frameModeOf(int index) const { return m_pictures.value(index).mode; }
    bool faceSearchedOf(int index) const { return m_pictures.value(index).faceSearched; }
    /**
     * A frame by hand given as a rectangle of upright picture pixels: shown
     * exactly, whatever the tile's proportions (stretched into the tile).
     * A later move or zoom starts from it.
     */
    void setHandFrame(const QRectF& frame);
    /**
     * What was made of picture `index` for an ID photo, its face found:
     * the face, the top of the head and the turn that levelled it are what
     * its frames are cut on from now on, in the pixels of the picture as
     * levelled (`retrato.picture`, which prints instead of the original).
     */
    void setRetrato(int index, const Retrato& retrato);
    /** Whether picture `index` has been made ready (a face found and setRetrato() given). */
    bool retratado(int index) const { return m_pictures.value(index).retratado; }

    /**
     * Chooses a document's photo: its tile on `papel` (a paper name, as an
     * own layout's; empty: 10 x 15 photo paper where the printer has it,
     * else A4, again for each printer), every picture framed on its face to
     * the document's bands, the eyes levelled unless switched off, the
     * tiles unmirrored. nullptr goes back to no document (the layout stays).
     */
    void chooseDocument(const Documento* documento, const QString& papel = {},
                        bool sempreEmPe = false);
    const Documento* documento() const { return m_documento; }
    /** The eyes levelled, with a document; a change makes every face be looked at again. */
    void setNivelar(bool on);
    bool nivelar() const { return m_nivelar; }
    /** The background the faces' pictures get; a change makes every face be looked at again. */
    void setFundo(Fundo fundo);
    Fundo fundo() const { return m_fundo; }
    /** What the pictures framed on a face ask of the preparation, as chosen now. */
    Retoque retoque() const;
    /**
     * What a desk would refuse in picture `index` as it prints, each in
     * words that say what to fix: with a document, all it judges; for a
     * picture framed on its face alone, its resolution.
     */
    QStringList avisos(int index) const;

    /** The frame by hand: moved by `delta` picture pixels, or zoomed (below 1 shows less). */
    void moveFrame(QPointF delta);
    void zoomFrame(double factor);
    /** The part of the picture every tile shows now, in upright picture pixels. */
    QRectF frame() const;
    void setMirror(bool on) { m_options.mirror = on; }

    /**
     * Adds a picture to the sheet, of `size` upright pixels, read from
     * `path`, and selects it; framed as the selected one was (by hand:
     * "Preencher"). The first picture takes the place of none.
     */
    int addPicture(QSize size, const QString& path = {});
    /** Takes picture `index` off the sheet; the last one leaves none. */
    void removePicture(int index);
    /** Moves picture `from` to place `to` in the list (the order tiles are shared in). */
    void movePicture(int from, int to);
    /** The picture the frame choices (mode, face, frame by hand) apply to. */
    void selectPicture(int index);
    int selectedPicture() const { return m_selected; }
    /** How many pictures the sheet has (none: 0). */
    int pictureCount() const;
    /** Picture `index`'s number of tiles; 0 shares the tiles equally. */
    void setCount(int index, int count);
    int count(int index) const { return m_pictures.value(index).count; }
    QString picturePath(int index) const { return m_pictures.value(index).path; }
    /** Picture `index`'s size in upright pixels. */
    QSize pictureSize(int index) const { return m_pictures.value(index).size; }
    /** Every sheet the job prints: one, unless the pictures' numbers of tiles need more. */
    QVector<Sheet> sheets() const;
    bool mirror() const { return m_options.mirror; }
    /** How many tiles each picture prints on `folhas` (from sheets()), by its index. */
    QVector<int> tilesOf(const QVector<Sheet>& folhas) const;
    /**
     * With several pictures, the lines about them: how many sheets the job
     * takes ("3 folhas") and each picture left without a tile.
     */
    QStringList picturesLines(const QVector<Sheet>& folhas) const;

    /** The printer whose papers the sheet is laid on; empty for none. */
    const QString& printer() const { return m_printer; }
    /**
     * The printer whose papers are being asked for (after a choice of
     * printer, a print, a failure or a calibration); until they come the
     * sheet lies on a page printable to its edges, and its lines say so.
     */
    void askPrinter(const QString& printer);
    /** The papers of `printer`, as the spooler gave them. */
    void setGeometry(const QString& printer, const PrinterGeometry& geometry);
    /**
     * Why the papers of `printer` could not be had: shown among the
     * sheet's lines; the print job reports it again, with its number.
     */
    void setProblem(const QString& printer, const QString& problem);

    /**
     * Whether the chosen printer's own papers are known: only then does the
     * sheet lie on them. Until then (being asked, or asking failed) it lies
     * on a stand-in, to be shown and never printed.
     */
    bool ready() const { return m_geometry.has_value(); }
    /** Whether the printer's papers are being asked for. */
    bool asking() const { return m_asking; }
    /** Why the printer's papers could not be had; empty when they could. */
    const QString& problem() const { return m_problem; }

    /** The printer's papers as last asked; a page printable to its edges until then. */
    PrinterGeometry geometry() const;
    /** The sheet as it will print. */
    Sheet sheet() const;
    /**
     * The lines shown beside the sheet: what is printed, on which paper,
     * the warnings, and why the printer could not be asked, if it could not.
     * `picture` is the loaded picture's size; empty when there is none.
     */
    QStringList lines(const Sheet& sheet, QSize picture) const;

private:
    std::uint8_t m_tipo = 1;
    bool m_chosen = false;
    std::optional<TamanhoProprio> m_proprio;
    SheetOptions m_options;
    QString m_printer;
    std::optional<PrinterGeometry> m_geometry;
    QString m_problem; // why the printer's papers could not be had
    bool m_asking = false;
    double tileAspect() const;

    // One of the sheet's pictures and how it is framed.
    struct Imagem {
        QSize size; // upright pixels; empty for none
        QString path;
        int count = 0; // its number of tiles; 0 for an equal share
        Enquadramento mode = Enquadramento::Esticar;
        std::optional<Face> face;
        bool faceSearched = false;
        QString faceProblem;
        FrameByHand hand;
        std::optional<QRectF> handRect; // a frame by hand given as a rectangle
        // Made ready for an ID photo: the face above is then the levelled one.
        bool retratado = false;
        std::optional<double> topo; // the top of the head found
        Nivel nivel;
        double inclinacao = 0, fundoIrregular = -1, nitidez = -1;
    };
    const Documento* m_documento = nullptr;
    bool m_papelAutomatico = true; // the document's paper follows the printer
    bool m_mirrorSemDocumento = true; // the mirror as it was before the document
    bool m_nivelar = true;
    void leaveDocument();
    Fundo m_fundo = Fundo::Manter;
    void lookAgain();
    QRectF frameOf(const Imagem& imagem, bool* ajustado) const;
    // The sheet's pictures, never none: one without a size stands for no picture.
    QVector<Imagem> m_pictures{Imagem()};
    int m_selected = 0;      // the picture the frame choices apply to
    QMap<int, int> m_porMao; // tiles of the first sheet given a picture by hand
    Imagem& p() { return m_pictures[m_selected]; }
    const Imagem& p() const { return m_pictures.at(m_selected); }
    QRectF frameOf(const Imagem& imagem) const;
    void handFromRect();
};

} // namespace quillon
