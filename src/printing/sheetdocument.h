// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documents.h"
#include "face.h"
#include "frame.h"
#include "layouts.h"
#include "ownlayout.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

namespace quillon {

struct PrinterGeometry;
struct Sheet;

/**
 * How a picture file is known again: its size and a hash of its content.
 * Its time is only a quick hint: a file copied elsewhere keeps its bytes
 * and gets a new time.
 */
struct PictureFile {
    qint64 bytes = -1;  ///< -1: not known
    QByteArray sha256;  ///< the content's SHA-256 in hex; empty: not known
    QDateTime modified; ///< the file's time when it was known, to the millisecond
    bool operator==(const PictureFile&) const = default;
};

/** One picture of a sheet and how its tiles show it. */
struct SheetPicture {
    QString path;
    QSize size; ///< upright pixels
    FrameMode frame = FrameMode::Stretch;
    QRectF hand;      ///< a frame by hand: the part shown, in upright picture pixels
    int count = 0;    ///< its number of tiles; 0 for an equal share
    /**
     * The face its tiles are framed on, of those found numbered from the
     * picture's left, from 0; -1 the one found to frame (the largest,
     * nearest the middle).
     */
    int face = -1;
    PictureFile file; ///< the file as it was when the sheet was saved or read
    bool operator==(const SheetPicture&) const = default;
};

/** More sheets than this are never laid out or printed in one job: a shop's order of a thousand. */
inline constexpr int MaxSheets = 1000;

/**
 * The sheet as one document: what is printed and what a saved sheet keeps.
 * The layout (one of the table's, one of the user's own, or an ID
 * document's photos with their paper kept "automatic" where it follows the
 * printer), the pictures in order with their frames and counts, the tiles
 * switched off and given by hand (by their numbers in reading order: rows
 * from the top, left to right, from 1), the mirror and the cut marks.
 *
 * It knows nothing of a printer, a selection or a window: the window, every
 * command-line mode, the saved file and the lab image read it, and lay it on
 * a printer's papers with laySheets().
 */
class SheetDocument {
public:
    /** The layout code of the table's layout: 1 ("3x3") until one is chosen. */
    std::uint8_t tipo() const { return m_tipo; }
    /** Whether a layout has been chosen (the window prints "3x3" until one is). */
    bool chosen() const { return m_chosen; }
    const Tamanho& layout() const;
    /** The user's own layout (or an ID document's), as chosen; none for the table's. */
    const std::optional<OwnLayout>& ownLayout() const { return m_own; }
    /**
     * The own layout as it lies on `printer`: an ID document's automatic
     * paper made the paper that printer has for its photos.
     */
    std::optional<OwnLayout> ownLayoutOn(const PrinterGeometry& printer) const;
    /** The tile's width over its height. */
    double tileAspect() const;
    /**
     * The sheet's name: the layout's, or for an ID document's sheet what it
     * holds on the paper it was laid on, "8 fotos icao-35x45 em 10x15".
     */
    QString name(const Sheet& laid) const;

    /**
     * Chooses a layout of the table, or one of the user's own. Another
     * layout than the one chosen leaves the ID document and forgets the
     * tiles switched off or given by hand: they belonged to it. Frames by
     * hand keep their centre and height and take the new tile's shape.
     */
    void chooseLayout(const Tamanho& layout);
    void chooseOwnLayout(const OwnLayout& layout);
    /**
     * Chooses an ID document's photos: its tile on `paper` (a paper name, as
     * an own layout's; empty: "automatic", 10 x 15 photo paper where the
     * printer has it, else A4, chosen again for each printer), `upright`
     * keeping the tiles from turning, `gapMm` apart to cut them; every
     * picture framed on its face. nullptr leaves the document (the layout
     * stays).
     */
    void chooseIdDocument(const IdDocument* document, const QString& paper = {},
                          bool upright = false, double gapMm = OwnLayout().gapMm);
    const IdDocument* idDocument() const { return m_idDocument; }
    /** Whether the ID document's paper follows the printer. */
    bool automaticPaper() const { return m_idDocument && m_automaticPaper; }

    /** The eyes of an ID document's photos levelled. */
    void setLevel(bool on) { m_level = on; }
    bool level() const { return m_level; }
    /** The background the photos framed on their face get. */
    void setBackground(Background background) { m_background = background; }
    Background background() const { return m_background; }
    /** What the pictures that need their face found ask of the preparation. */
    Retouch retouch() const;

    /**
     * The user's choice of mirroring. An ID document's photo shows the
     * person as they are seen: it is never mirrored, and the choice comes
     * back when the document is left.
     */
    void setMirror(bool on) { m_mirror = on; }
    bool mirrorChoice() const { return m_mirror; }
    /** Whether the tiles print mirrored. */
    bool mirrored() const { return m_mirror && !m_idDocument; }
    void setCutMarks(bool on) { m_cutMarks = on; }
    bool cutMarks() const { return m_cutMarks; }

    /** The tiles switched off, by number, ascending. */
    const QVector<int>& tilesOff() const { return m_tilesOff; }
    /** Switches tile `number` off, or on again. */
    void switchTile(int number);
    void setTilesOff(QVector<int> numbers);
    /** Every tile prints again. */
    void allTilesOn() { m_tilesOff.clear(); }
    /**
     * The tiles of the first sheet given a picture by hand (number ->
     * picture), outside the sharing, whose counts count the others.
     */
    const QMap<int, int>& tilesByHand() const { return m_tilesByHand; }
    /**
     * Gives tile `number` to picture `picture`; given again to the same
     * picture, it goes back to the sharing. A tile switched off stays off.
     */
    void giveTile(int number, int picture);
    void setTilesByHand(QMap<int, int> tiles);

    const QVector<SheetPicture>& pictures() const { return m_pictures; }
    int pictureCount() const { return int(m_pictures.size()); }
    const SheetPicture& picture(int index) const { return m_pictures.at(index); }
    /**
     * Adds a picture after the others, as given; an ID document frames it
     * on its face. Returns its index.
     */
    int addPicture(SheetPicture picture);
    /**
     * Picture `index` replaced by another file, keeping its place and its
     * count; a frame by hand, which was the last picture's, becomes
     * "Preencher" ("Rosto" on an ID document's sheet).
     */
    void replacePicture(int index, const QString& path, QSize size);
    /** Takes picture `index` off; the tiles given to it go back to the sharing. */
    void removePicture(int index);
    /** Moves picture `from` to place `to`: the order the tiles are shared in. */
    void movePicture(int from, int to);
    /** Picture `index`'s number of tiles; 0 shares the tiles equally. */
    void setCount(int index, int count);
    /**
     * How picture `index` is framed. A frame by hand starts from `shown`,
     * what its tiles show now.
     */
    void setFrame(int index, FrameMode mode, const QRectF& shown = {});
    /** A frame by hand, shown exactly (stretched into the tile whatever its shape). */
    void setHandFrame(int index, const QRectF& frame);
    /** Frames picture `index` on face `face` of those found in it (from 0); -1 the main one. */
    void setFace(int index, int face);
    /** Picture `index`'s size in upright pixels, once it is read. */
    void setPictureSize(int index, QSize size);
    /** Picture `index`'s file as known when the sheet was saved. */
    void setPictureFile(int index, const PictureFile& file);

    bool operator==(const SheetDocument&) const = default;

private:
    void refitHandFrames();
    void forgetTiles();

    std::uint8_t m_tipo = 1;
    bool m_chosen = false;
    std::optional<OwnLayout> m_own;
    const IdDocument* m_idDocument = nullptr;
    bool m_automaticPaper = true;
    bool m_level = true;
    Background m_background = Background::Keep;
    bool m_mirror = true;
    bool m_cutMarks = false;
    QVector<int> m_tilesOff;
    QMap<int, int> m_tilesByHand;
    QVector<SheetPicture> m_pictures;
};

/**
 * Whether the tiles' part of picture `index` is found from its face: it is
 * framed on it, or it is an ID document's photo (levelled, given its
 * background and judged by its face, whatever its frame).
 */
bool needsFace(const SheetDocument& document, int index);

} // namespace quillon
