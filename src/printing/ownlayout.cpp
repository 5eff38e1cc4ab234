// SPDX-License-Identifier: GPL-3.0-or-later
#include "ownlayout.h"

#include "twips.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace quillon {

// clang-format off
const NamedPaper namedPapers[7] = {
    {"A4",    210,   297,   "A4"},
    {"A5",    148,   210,   "A5"},
    {"A6",    105,   148,   "A6"},
    {"Carta", 215.9, 279.4, "Carta"},
    // Photo paper as it is sold: 4 x 6 in and 5 x 7 in.
    {"10x15", 101.6, 152.4, "10 x 15 cm (4 x 6 in)"},
    {"13x18", 127,   177.8, "13 x 18 cm (5 x 7 in)"},
    // The postcard of dye-sublimation photo printers.
    {"Postal", 100,  148,   "Postal 10 x 14,8 cm"},
};
// clang-format on

QString outOfBounds(const OwnLayout& t) {
    // The bounds are inclusive at both ends, so a 10 mm or a 500 mm side passes and 9.99 mm fails.
    const auto within = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
    // The tile is checked before the paper, so a layout that is wrong in both gets only the tile's
    // reason.
    if (!within(t.widthMm, MinTileMm, MaxPaperMm) || !within(t.heightMm, MinTileMm, MaxPaperMm))
        return QStringLiteral("o quadro deve ter de 10 a 500 mm de cada lado");
    // A WxH paper only has to have positive sides to be read, so its sides are checked against the
    // limits again below.
    const auto paper = readPaper(t.paper);
    if (!paper)
        return QStringLiteral("o papel \u201c%1\u201d não é A4, A5, A6, Carta, 10x15, 13x18, Postal nem "
                              "LxA em mm")
            .arg(t.paper);
    if (!within(paper->width(), MinTileMm, MaxPaperMm) ||
        !within(paper->height(), MinTileMm, MaxPaperMm))
        return QStringLiteral("o papel deve ter de 10 a 500 mm de cada lado");
    if (!within(t.gapMm, 0, MaxGapMm))
        return QStringLiteral("o espaço entre os quadros deve ser de 0 a 100 mm");
    return {};
}

// The pattern takes no sign and no exponent, so a negative side never matches. A dot or a comma
// may separate decimals, and x, X or × may separate the sides, with any spaces around them.
std::optional<QSizeF> readTileSize(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d+(?:[.,]\\d+)?)\\s*[xX×]\\s*(\\d+(?:[.,]\\d+)?)\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    auto number = [](QString s) {
        return s.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    };
    const QSizeF size(number(match.captured(1)), number(match.captured(2)));
    // A side of zero matches the pattern but is refused here: "0x40" gives nullopt.
    if (!(size.width() > 0 && size.height() > 0))
        return std::nullopt;
    return size;
}

std::optional<QSizeF> readPaper(const QString& text) {
    // Names are tried before WxH and compared trimmed and case-insensitively. So " 10x15 " is the
    // named photo paper of 101.6 x 152.4 mm, not 10 x 15 mm.
    for (const auto& p : namedPapers)
        if (text.trimmed().compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return QSizeF(p.width, p.height);
    return readTileSize(text);
}

std::optional<PaperGeometry> printerPaper(const PrinterGeometry& printer, QSizeF mm,
                                          bool borderless) {
    // A paper of the printer that matches `mm` itself is preferred over the postcard substitute
    // below.
    if (auto paper = nominalPaper(printer.papers, mm, borderless))
        return paper;
    // A printer of postcards and no 4 x 6 in photo paper (a dye-sublimation
    // printer's only paper): its postcard is the photo paper a shop means
    // by "10x15", the sheet laid on the postcard's own size.
    const QSizeF photo(101.6, 152.4), postcard(100, 148);
    // Width is compared with width, so a landscape 152.4 x 101.6 request does not take the
    // postcard, and a paper with borders never does.
    if (borderless && std::abs(mm.width() - photo.width()) <= PaperSlackMm / 2 &&
        std::abs(mm.height() - photo.height()) <= PaperSlackMm / 2)
        if (auto paper = nominalPaper(printer.papers, postcard, true))
            return paper;
    return std::nullopt;
}

QString usualName(QSizeF mm) {
    // Each side must be within half the slack, and the first paper in table order that matches
    // gives the name.
    for (const auto& p : namedPapers)
        if (std::abs(mm.width() - p.width) <= PaperSlackMm / 2 &&
            std::abs(mm.height() - p.height) <= PaperSlackMm / 2)
            return QString::fromUtf8(p.usual);
    // Brazilian Portuguese writes a decimal comma: 101.63 x 152.4 becomes "101,6 x 152,4 mm".
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("%1 x %2 mm")
        .arg(pt.toString(std::round(mm.width() * 10) / 10, 'g', 5),
             pt.toString(std::round(mm.height() * 10) / 10, 'g', 5));
}

QString usualName(const QString& paper) {
    for (const auto& p : namedPapers)
        if (paper.trimmed().compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(p.usual);
    const auto mm = readPaper(paper);
    // Text that is neither a name nor WxH is returned unchanged.
    return mm ? usualName(*mm) : paper;
}

PaperGeometry wholePage(QSizeF mm) {
    PaperGeometry page;
    page.size = mm * PointsPerMm;
    // The printable area is the whole page, with no margin.
    page.printable = QRectF(QPointF(0, 0), page.size);
    return page;
}

namespace {

Packing packUpright(QSizeF usableTwips, QSizeF tileMm, double gapMm) {
    Packing e;
    const QSizeF tile = tileMm * TwipsPerMm;
    const double gap = gapMm * TwipsPerMm;
    // Whole hundredths of a millimetre: 148 mm holds two tiles of 72,5 mm
    // and a gap of 3, which a quotient of doubles puts just below 2.
    auto hundredths = [](double mm) { return std::llround(mm * 100); };
    const long long gapH = hundredths(gapMm);
    // The usable twips are turned back into hundredths of a millimetre and floor-divided by one
    // tile and one gap. The extra gap added to the area counts the last tile, which needs none:
    // 148 mm with 72.5 mm tiles and a 3 mm gap gives 15100 / 7550 = 2.
    auto fit = [&](double usable, double tileSide) {
        const long long step = hundredths(tileSide) + gapH;
        // The check on `step` keeps a zero tile with a zero gap from dividing by zero.
        return step > 0 ? int((hundredths(usable / TwipsPerMm) + gapH) / step) : 0;
    };
    e.columns = fit(usableTwips.width(), tileMm.width());
    e.rows = fit(usableTwips.height(), tileMm.height());
    // When either count is zero, both are zeroed and `tiles` stays empty, so the packing holds no
    // tiles at all.
    if (e.columns < 1 || e.rows < 1) {
        e.columns = e.rows = 0;
        return e;
    }
    const double blockW = e.columns * tile.width() + (e.columns - 1) * gap;
    const double blockH = e.rows * tile.height() + (e.rows - 1) * gap;
    const QPointF corner((usableTwips.width() - blockW) / 2, (usableTwips.height() - blockH) / 2);
    // The column loop is outside, so `tiles` lists column by column.
    for (int c = 0; c < e.columns; ++c)
        for (int r = 0; r < e.rows; ++r) {
            const double x = corner.x() + c * (tile.width() + gap);
            const double y = corner.y() + r * (tile.height() + gap);
            // Each edge is rounded on its own, not the width, so tiles with no gap share an edge
            // with no twip between or over them. Widths may then differ by one twip.
            const int left = int(std::lround(x)), top = int(std::lround(y));
            e.tiles << QRect(left, top, int(std::lround(x + tile.width())) - left,
                             int(std::lround(y + tile.height())) - top);
        }
    return e;
}

} // namespace

Packing pack(QSizeF usableTwips, QSizeF tileMm, double gapMm, bool mayTurn) {
    Packing upright = packUpright(usableTwips, tileMm, gapMm);
    if (!mayTurn)
        return upright;
    Packing turned = packUpright(usableTwips, tileMm.transposed(), gapMm);
    // On a tie the upright packing is kept.
    if (turned.tiles.size() <= upright.tiles.size())
        return upright;
    turned.turned = true;
    return turned;
}

QString encodeLayout(const OwnLayout& t) {
    // The seven tab-separated fields are in the order decodeLayout reads them. Booleans are
    // written as 0 or 1.
    return QStringList{t.name,
                       t.paper,
                       t.borderless ? QStringLiteral("1") : QStringLiteral("0"),
                       QString::number(t.widthMm),
                       QString::number(t.heightMm),
                       QString::number(t.gapMm),
                       t.upright ? QStringLiteral("1") : QStringLiteral("0")}
        .join(QLatin1Char('\t'));
}

std::optional<OwnLayout> decodeLayout(const QString& text, QString* why) {
    auto refuse = [&](const QString& reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // Only the first field must be non-empty. An empty paper is caught by outOfBounds.
    const QStringList f = text.split(QLatin1Char('\t'));
    // Entries kept before tiles could turn have six fields, and may turn.
    if ((f.size() != 6 && f.size() != 7) || f.at(0).isEmpty())
        return refuse(QStringLiteral("a linha não é nome, papel, sem bordas, largura, altura, "
                                     "espaço e sempre em pé"));
    OwnLayout t;
    t.name = f.at(0);
    t.paper = f.at(1);
    // Only "1" counts as borderless; any other text is false.
    t.borderless = f.at(2) == QLatin1String("1");
    bool okW = false, okH = false, okG = false;
    t.widthMm = f.at(3).toDouble(&okW);
    t.heightMm = f.at(4).toDouble(&okH);
    t.gapMm = f.at(5).toDouble(&okG);
    if (!okW || !okH || !okG)
        return refuse(QStringLiteral("largura, altura e espaço devem ser números"));
    // A six-field entry keeps the default `upright` of false.
    if (f.size() == 7) {
        if (f.at(6) != QLatin1String("0") && f.at(6) != QLatin1String("1"))
            return refuse(QStringLiteral("sempre em pé deve ser 0 ou 1"));
        t.upright = f.at(6) == QLatin1String("1");
    }
    // The limits are checked last, so a text that parses but is out of range gives outOfBounds's
    // reason.
    if (const QString limits = outOfBounds(t); !limits.isEmpty())
        return refuse(limits);
    return t;
}

QString sizeInCm(QSizeF mm) {
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    // To the tenth of a millimetre, and no further digit: 35,5 mm is 3,55 cm, 30 mm is 3 cm.
    auto cm = [&](double v) { return pt.toString(std::round(v * 10) / 100, 'g', 6); };
    return QStringLiteral("%1 x %2 cm").arg(cm(mm.width()), cm(mm.height()));
}

QString tilesText(qsizetype n) {
    // Only 1 takes the singular; 0 is "0 quadros".
    return n == 1 ? QStringLiteral("1 quadro") : QStringLiteral("%1 quadros").arg(n);
}

} // namespace quillon
