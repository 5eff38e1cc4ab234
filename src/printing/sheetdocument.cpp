// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheetdocument.h"

#include "sheet.h"
#include "twips.h"

#include <QLocale>

#include <algorithm>

namespace quillon {

// The lookup is dereferenced as it stands: m_tipo only ever holds its starting 1 or the code of a
// layout passed to chooseLayout.
const Tamanho& SheetDocument::layout() const {
    return *layoutByCode(m_tipo);
}

// The own layout is copied, so the stored one keeps its paper as chosen and comparing or saving
// the document never depends on the printer. Only an automatic paper, which needs an ID document,
// is swapped for the printer's.
std::optional<OwnLayout> SheetDocument::ownLayoutOn(const PrinterGeometry& printer) const {
    std::optional<OwnLayout> t = m_own;
    if (t && automaticPaper())
        t->paper = paperForIdDocument(printer);
    return t;
}

// An own layout, an ID document's included, takes precedence over the table's code, which stays in
// m_tipo unused while m_own is set. For example, a 35 x 45 mm tile gives about 0.778.
double SheetDocument::tileAspect() const {
    if (m_own)
        return m_own->widthMm / m_own->heightMm;
    return double(layout().Largura) / layout().Altura;
}

QString SheetDocument::name(const Sheet& laid) const {
    // Short enough for the layout box: the document's name is beside it,
    // the paper among the sheet's lines.
    if (m_idDocument && m_own) {
        // Sizes are written with the Brazilian decimal comma and up to four significant digits.
        // For example, 35 and 45 give "8 fotos 35x45 mm", and 3.5 gives "3,5".
        const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
        return QStringLiteral("%1 fotos %2x%3 mm")
            .arg(laid.printedTiles())
            .arg(pt.toString(m_idDocument->widthMm, 'g', 4),
                 pt.toString(m_idDocument->heightMm, 'g', 4));
    }
    return m_own ? m_own->name : layout().name().toString();
}

// The tiles switched off or given by hand belong to the layout they were
// chosen on: another layout's tiles are others.
void SheetDocument::forgetTiles() {
    m_tilesOff.clear();
    m_tilesByHand.clear();
}

// A frame by hand keeps its centre and height, and takes the new tile's shape.
void SheetDocument::refitHandFrames() {
    // The shape is read once, after the caller has switched the layout, so frames are refitted to
    // the new tile. Pictures of unknown size, or not framed by hand, are left as they are.
    const double aspect = tileAspect();
    for (SheetPicture& p : m_pictures)
        if (p.frame == FrameMode::Manual && !p.size.isEmpty())
            p.hand =
                frameByHand(QSizeF(p.size), handFrameOf(p.hand, QSizeF(p.size), aspect), aspect);
}

void SheetDocument::chooseLayout(const Tamanho& layout) {
    // Leaving an own layout forgets the tiles even when the code already kept is chosen. Choosing
    // again the table layout already chosen keeps them.
    if (layout.code != m_tipo || m_own)
        forgetTiles();
    // The old shape is taken before anything changes, so it can be compared once the layout is
    // switched; the comparison is exact, so a layout of the same tile shape leaves frames by hand
    // untouched.
    const double aspect = tileAspect();
    m_idDocument = nullptr;
    m_tipo = layout.code;
    m_own.reset();
    m_chosen = true;
    if (tileAspect() != aspect)
        refitHandFrames();
}

void SheetDocument::chooseOwnLayout(const OwnLayout& layout) {
    // The tiles are kept only when the new own layout has the same name, whatever its sizes.
    // Picking the same ID document again therefore keeps its tiles switched off.
    if (!m_own || m_own->name != layout.name)
        forgetTiles();
    const double aspect = tileAspect();
    // Cleared here; chooseIdDocument sets it again after this call returns.
    m_idDocument = nullptr;
    m_own = layout;
    m_chosen = true;
    if (tileAspect() != aspect)
        refitHandFrames();
}

void SheetDocument::chooseIdDocument(const IdDocument* document, const QString& paper,
                                     bool upright, double gapMm) {
    if (!document) {
        // Its photos stay, named by their size: a document's code is the
        // command line's word.
        if (m_idDocument && m_own) {
            // The own layout stays, renamed from the document's code to its size, as "Fotos 35x45
            // mm". m_automaticPaper is left as it was, but automaticPaper() reads false without a
            // document.
            const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
            m_own->name = QStringLiteral("Fotos %1x%2 mm")
                              .arg(pt.toString(m_idDocument->widthMm, 'g', 4),
                                   pt.toString(m_idDocument->heightMm, 'g', 4));
        }
        m_idDocument = nullptr;
        return;
    }
    // The document's tile becomes an own layout named by its code, so switching to another
    // document forgets the tiles through chooseOwnLayout.
    OwnLayout t;
    t.name = document->code;
    // Kept as chosen; an automatic paper is chosen again for each printer.
    t.paper = paper.isEmpty() ? QStringLiteral("10x15") : paper;
    t.widthMm = document->widthMm;
    t.heightMm = document->heightMm;
    t.upright = upright;
    t.gapMm = gapMm;
    chooseOwnLayout(t);
    m_idDocument = document;
    // Records only whether the paper was left empty; the layout itself holds "10x15" in that case.
    m_automaticPaper = paper.isEmpty();
    // Pictures already on the sheet are framed on their face and lose any frame by hand;
    // addPicture does the same for pictures added later.
    for (SheetPicture& p : m_pictures) {
        p.frame = FrameMode::Face;
        p.hand = QRectF();
    }
}

Retouch SheetDocument::retouch() const {
    // Levelling needs both an ID document and the level switch. The third value says whether there
    // is an ID document at all, and the last member is left at its default.
    return {m_idDocument && m_level, backgroundColour(m_background), m_idDocument != nullptr, {}};
}

void SheetDocument::switchTile(int number) {
    // No upper bound is checked here; the file writer checks numbers against the layout.
    if (number < 1)
        return;
    // m_tilesOff stays sorted and free of repeats, because the binary search finds where the
    // number is or belongs. With {2, 5}, tile 5 gives {2} and tile 3 gives {2, 3, 5}.
    const auto at = std::lower_bound(m_tilesOff.begin(), m_tilesOff.end(), number);
    if (at != m_tilesOff.end() && *at == number)
        m_tilesOff.erase(at);
    else
        m_tilesOff.insert(at, number);
}

void SheetDocument::setTilesOff(QVector<int> numbers) {
    // The numbers are put in the order switchTile keeps: [3, 0, 3, -1, 1] sorts to [-1, 0, 1, 3,
    // 3], loses the repeat, and ends as [1, 3].
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    numbers.removeIf([](int n) { return n < 1; });
    m_tilesOff = numbers;
}

void SheetDocument::giveTile(int number, int picture) {
    // An out-of-range picture is ignored, so every stored value indexes m_pictures.
    if (number < 1 || picture < 0 || picture >= m_pictures.size())
        return;
    // The default -1 never equals a valid picture, so an absent tile is inserted. Tile 4 given to
    // picture 1 twice goes back to the sharing; given to picture 2 instead, it is reassigned.
    if (m_tilesByHand.value(number, -1) == picture)
        m_tilesByHand.remove(number);
    else
        m_tilesByHand.insert(number, picture);
}

void SheetDocument::setTilesByHand(QMap<int, int> tiles) {
    // Each key comes from a map once and the map starts empty, so giveTile never toggles an entry
    // off here; it only drops invalid ones.
    m_tilesByHand.clear();
    for (auto it = tiles.cbegin(); it != tiles.cend(); ++it)
        giveTile(it.key(), it.value());
}

int SheetDocument::addPicture(SheetPicture picture) {
    if (m_idDocument) {
        picture.frame = FrameMode::Face;
        picture.hand = QRectF();
    }
    picture.count = std::max(0, picture.count);
    m_pictures << picture;
    return int(m_pictures.size()) - 1;
}

void SheetDocument::replacePicture(int index, const QString& path, QSize size) {
    if (index < 0 || index >= m_pictures.size())
        return;
    SheetPicture& p = m_pictures[index];
    p.path = path;
    p.size = size;
    // The file identity described the old file, so it is blanked.
    p.file = {};
    p.face = -1; // another photo: its own faces
    // Only a frame by hand is reset; other frame modes, the count and the tiles given by hand
    // stay.
    if (p.frame == FrameMode::Manual) {
        p.frame = m_idDocument ? FrameMode::Face : FrameMode::Fill;
        p.hand = QRectF();
    }
}

void SheetDocument::removePicture(int index) {
    if (index < 0 || index >= m_pictures.size())
        return;
    m_pictures.removeAt(index);
    // Tiles given to the removed picture are dropped, and higher indices move down one. With {1→0,
    // 2→2, 3→1}, removing picture 1 leaves {1→0, 2→1}.
    QMap<int, int> kept;
    for (auto it = m_tilesByHand.cbegin(); it != m_tilesByHand.cend(); ++it)
        if (it.value() != index)
            kept.insert(it.key(), it.value() > index ? it.value() - 1 : it.value());
    // One picture fills every tile again.
    m_tilesByHand = m_pictures.size() > 1 ? kept : QMap<int, int>();
}

void SheetDocument::movePicture(int from, int to) {
    if (from < 0 || to < 0 || from >= m_pictures.size() || to >= m_pictures.size())
        return;
    // With three pictures, moving 0 to 2 makes the old 1 the new 0 and the old 2 the new 1. The
    // loop below renumbers the tiles given by hand the same way, so a tile given to 2 then names
    // 1.
    m_pictures.move(from, to);
    // The tiles given by hand keep their pictures, wherever those now stand.
    for (int& picture : m_tilesByHand) {
        if (picture == from)
            picture = to;
        else if (from < picture && picture <= to)
            --picture;
        else if (to <= picture && picture < from)
            ++picture;
    }
}

void SheetDocument::setCount(int index, int count) {
    if (index >= 0 && index < m_pictures.size())
        m_pictures[index].count = std::max(0, count);
}

void SheetDocument::setFrame(int index, FrameMode mode, const QRectF& shown) {
    if (index < 0 || index >= m_pictures.size())
        return;
    SheetPicture& p = m_pictures[index];
    if (mode == FrameMode::Manual) {
        // A frame by hand starts from what the tiles show now, in the tile's shape.
        if (p.frame != FrameMode::Manual && !p.size.isEmpty()) {
            // A frame is seeded only on entering the manual mode with a known size. A picture
            // already framed by hand keeps its frame, and with no shown part the whole picture is
            // the start.
            const QRectF from = shown.isEmpty() ? QRectF(QPointF(), QSizeF(p.size)) : shown;
            p.hand = frameByHand(QSizeF(p.size), handFrameOf(from, QSizeF(p.size), tileAspect()),
                                 tileAspect());
        }
    } else {
        p.hand = QRectF();
    }
    p.frame = mode;
}

void SheetDocument::setHandFrame(int index, const QRectF& frame) {
    if (index < 0 || index >= m_pictures.size())
        return;
    // The frame is not fitted to the tile's shape; the file reader restores a saved frame exactly
    // through this.
    m_pictures[index].frame = FrameMode::Manual;
    m_pictures[index].hand = frame;
}

void SheetDocument::setFace(int index, int face) {
    if (index >= 0 && index < m_pictures.size())
        m_pictures[index].face = std::max(-1, face);
}

void SheetDocument::setPictureSize(int index, QSize size) {
    if (index >= 0 && index < m_pictures.size())
        m_pictures[index].size = size;
}

void SheetDocument::setPictureFile(int index, const PictureFile& file) {
    if (index >= 0 && index < m_pictures.size())
        m_pictures[index].file = file;
}

// An index out of range gives false. On an ID document's sheet every picture needs its face,
// whatever its frame.
bool needsFace(const SheetDocument& document, int index) {
    return index >= 0 && index < document.pictureCount() &&
           (document.picture(index).frame == FrameMode::Face || document.idDocument());
}

} // namespace quillon
