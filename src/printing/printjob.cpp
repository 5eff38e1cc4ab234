// SPDX-License-Identifier: GPL-3.0-or-later
#include "printjob.h"

#include "layouts.h"
#include "opendocument.h"
#include "platform.h"
#include "sheetplan.h"
#include "tileplacement.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace quillon {

std::int16_t convertCopies(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || std::isnan(value))
        throw RuntimeError(
            ErrorCode::TypeMismatch,
            QStringLiteral("O número de cópias \u201c%1\u201d não é um número.").arg(text));
    // The default rounding mode rounds to nearest, ties to even: 2.5 -> 2, 3.5 -> 4.
    const double whole = std::nearbyint(value);
    if (!(whole >= std::numeric_limits<std::int16_t>::min() &&
          whole <= std::numeric_limits<std::int16_t>::max()))
        throw RuntimeError(
            ErrorCode::Overflow,
            QStringLiteral("O número de cópias \u201c%1\u201d é grande demais.").arg(text));
    const auto copies = static_cast<std::int16_t>(whole);
    if (copies < 1)
        throw RuntimeError(
            ErrorCode::InvalidPropertyValue,
            QStringLiteral("O número de cópias deve ser pelo menos 1 (foi %1).").arg(copies));
    return copies;
}

void printSheets(Platform& platform, PrintState& state, const QString& copiesText,
                 const Sheet& sheet, const std::function<Picture()>& picture,
                 const QLocale& locale) {
    printSheets(
        platform, state, copiesText, QVector<Sheet>{sheet}, [&](int) { return picture(); }, locale);
}

namespace {

// Nothing begins unless every sheet can print as shown: a picture for every
// tile, the sheet's paper, some tile, and the printer it was laid out for.
void checkSheets(Platform& platform, const QVector<Sheet>& sheets,
                 const std::function<Picture(int)>& picture) {
    if (sheets.isEmpty())
        throw RuntimeError(ErrorCode::InvalidCall, QStringLiteral("Nenhum tamanho foi escolhido."));
    const Sheet& sheet = sheets.first();
    // Every picture a tile shows is there before anything begins.
    for (const Sheet& each : sheets)
        for (int i = 0; i < each.tiles.size(); ++i)
            if (each.printed.at(i) && picture(each.pictureAt(i)).isNull())
                throw RuntimeError(ErrorCode::NoPicture,
                                   QStringLiteral("Carregue uma imagem antes de imprimir."));
    if (picture(0).isNull())
        throw RuntimeError(ErrorCode::NoPicture,
                           QStringLiteral("Carregue uma imagem antes de imprimir."));
    // A printer without the sheet's paper: nothing is sent.
    if (!sheet.noPaper.isEmpty())
        throw RuntimeError(ErrorCode::PrinterError, sheet.noPaper);
    if (!sheet.noFit.isEmpty())
        throw RuntimeError(ErrorCode::InvalidPropertyValue, sheet.noFit);
    if (sheet.tiles.isEmpty())
        throw RuntimeError(ErrorCode::InvalidCall, QStringLiteral("Nenhum tamanho foi escolhido."));
    if (const QString why = tooManySheets(sheets); !why.isEmpty())
        throw RuntimeError(ErrorCode::InvalidPropertyValue, why);
    // The sheet shown is the sheet printed: one laid out on another
    // printer's paper would land elsewhere than the user saw.
    if (!sheet.printer.isEmpty() && sheet.printer != platform.currentPrinterName())
        throw RuntimeError(ErrorCode::PrinterError,
                           QStringLiteral("A folha foi montada para %1, não para %2.")
                               .arg(sheet.printer, platform.currentPrinterName()));
    if (sheet.printedTiles() == 0)
        throw RuntimeError(ErrorCode::InvalidPropertyValue,
                           QStringLiteral("Nenhum quadro está escolhido para imprimir."));
}

// Paints every sheet of a begun document, a page each, and hands it over.
void paintSheets(Platform& platform, PrintState& state, const QVector<Sheet>& sheets,
                 const std::function<Picture(int)>& picture) {
    OpenDocument document(platform);
    for (int f = 0; f < sheets.size(); ++f) {
        if (f > 0)
            platform.newPage();
        ImprimeFolha(sheets.at(f), platform, state.walker, picture);
    }
    document.end();
}

} // namespace

void printSheets(Platform& platform, PrintState& state, const QString& copiesText,
                 const QVector<Sheet>& sheets, const std::function<Picture(int)>& picture,
                 const QLocale& locale) {
    state.Copias = convertCopies(copiesText, locale);
    checkSheets(platform, sheets, picture);
    const Sheet& sheet = sheets.first();
    platform.setCopies(state.Copias);
    // The table's layouts are A4 sheets; one's own names its paper itself.
    if (sheet.layout)
        platform.setPaperSize(PaperSizeA4);
    platform.setPaper(sheet.paper);
    platform.print();
    // One document, a page a sheet; copies repeat the whole set.
    paintSheets(platform, state, sheets, picture);
}

void printSheetsToFile(Platform& platform, const QVector<Sheet>& sheets,
                       const std::function<Picture(int)>& picture, const FileOutput& file) {
    checkSheets(platform, sheets, picture);
    PrintState state;
    platform.setPaper(sheets.first().paper);
    platform.printToFile(file);
    paintSheets(platform, state, sheets, picture);
}

PrinterGeometry currentGeometry(Platform& platform) {
    const QString printer = platform.currentPrinterName();
    if (printer.isEmpty())
        throw RuntimeError(ErrorCode::PrinterError,
                           QStringLiteral("Nenhuma impressora está instalada."));
    return platform.printerGeometry(printer);
}

Sheet currentPrinterSheet(Platform& platform, const Tamanho& layout, const SheetOptions& options) {
    return laySheet(layout, currentGeometry(platform), options);
}

namespace {
const QString OwnLayoutsKey = QStringLiteral("tamanhos");
} // namespace

QVector<OwnLayout> savedLayouts(Platform& platform, QStringList* ignored) {
    QVector<OwnLayout> list;
    for (const QString& text : platform.preference(OwnLayoutsKey, QStringList()).toStringList()) {
        QString why;
        if (const auto t = decodeLayout(text, &why))
            list << *t;
        else if (ignored)
            ignored->append(QStringLiteral("Aviso: o tamanho guardado %1 foi deixado de lado: %2.")
                                .arg(text.section(QLatin1Char('\t'), 0, 0), why));
    }
    return list;
}

namespace {
// Rewrites the kept layouts, each through `keep` (which returns it, changed,
// or nullopt to drop it). An entry that cannot be read stays as it was
// written: a hand edit gone wrong is the user's to mend, not ours to lose.
template <typename Keep> void rewriteLayouts(Platform& platform, Keep keep) {
    QStringList kept;
    for (const QString& text : platform.preference(OwnLayoutsKey, QStringList()).toStringList()) {
        const auto t = decodeLayout(text);
        if (!t)
            kept << text;
        else if (const std::optional<OwnLayout> changed = keep(*t))
            kept << encodeLayout(*changed);
    }
    platform.setPreference(OwnLayoutsKey, kept);
}
} // namespace

void saveLayout(Platform& platform, const OwnLayout& layout) {
    bool replaced = false;
    rewriteLayouts(platform, [&](const OwnLayout& t) {
        const bool same = t.name == layout.name;
        replaced |= same;
        return same ? layout : t;
    });
    if (!replaced) {
        QStringList kept = platform.preference(OwnLayoutsKey, QStringList()).toStringList();
        kept << encodeLayout(layout);
        platform.setPreference(OwnLayoutsKey, kept);
    }
}

bool deleteLayout(Platform& platform, const QString& name) {
    bool found = false;
    rewriteLayouts(platform, [&](const OwnLayout& t) -> std::optional<OwnLayout> {
        if (t.name != name)
            return t;
        found = true;
        return std::nullopt;
    });
    return found;
}

QString describeLayout(const OwnLayout& t) {
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("quadros de %1 em %2%3, espaço de %4 mm%5")
        .arg(sizeInCm(t.tileMm()), t.paper,
             t.borderless ? QStringLiteral(" sem bordas") : QString(), pt.toString(t.gapMm, 'g', 4),
             t.upright ? QStringLiteral(", sempre em pé") : QString());
}

void calibratePrinter(Platform& platform, const QString& printer, QPointF offsetMm) {
    if (!(qAbs(offsetMm.x()) <= MaxOffsetMm && qAbs(offsetMm.y()) <= MaxOffsetMm))
        throw RuntimeError(
            ErrorCode::InvalidPropertyValue,
            QStringLiteral("O ajuste deve ficar entre -20 e 20 mm em cada direção."));
    if (!platform.printerNames().contains(printer))
        throw RuntimeError(ErrorCode::PrinterError,
                           QStringLiteral("%1: a impressora não existe.").arg(printer));
    platform.setPrinterOffset(printer, offsetMm);
}

namespace {

// Where the zero of each scale lies, in millimetres from the paper's left
// (X) and top (Y) edges; the scales run 20 mm either side, and lie so that
// neither comes near the other nor the text.
constexpr double ScaleZeroMm = 35;
constexpr double ScaleXAtMm = 62; // the X scale's line, from the top edge
constexpr double ScaleYAtMm = 62; // the Y scale's line, from the left edge

QString signedNumber(int n) {
    return n > 0   ? QStringLiteral("+%1").arg(n)
           : n < 0 ? QStringLiteral("\u2212%1").arg(-n)
                   : QStringLiteral("0");
}

} // namespace

void printCalibration(Platform& platform) {
    const PrinterGeometry geometry = currentGeometry(platform);
    // The calibration sheet measures the printer itself: no offset, plain A4.
    const PaperGeometry paper = geometry.a4;
    const QString name = geometry.printer;
    platform.setCopies(1);
    platform.setPaperSize(PaperSizeA4);
    platform.setPaper(paper);
    platform.print();
    OpenDocument document(platform);
    // Millimetres from the paper's corner to twips from the printable corner.
    const QTransform fromPage = paper.twipsToPage().inverted();
    auto at = [&](double xMm, double yMm) {
        return fromPage.map(QPointF(xMm * PointsPerMm, yMm * PointsPerMm));
    };
    constexpr double Thin = 0.1 * TwipsPerMm;
    // Scale X: ticks at ScaleZeroMm + n mm from the left edge, labelled n.
    platform.paintLine(QLineF(at(ScaleZeroMm - 20, ScaleXAtMm), at(ScaleZeroMm + 20, ScaleXAtMm)),
                       Thin);
    platform.paintLine(QLineF(at(ScaleYAtMm, ScaleZeroMm - 20), at(ScaleYAtMm, ScaleZeroMm + 20)),
                       Thin);
    for (int half = -40; half <= 40; ++half) {
        const double mm = half / 2.0;
        const double length = half % 10 == 0 ? 5 : half % 2 == 0 ? 3 : 1.5;
        platform.paintLine(
            QLineF(at(ScaleZeroMm + mm, ScaleXAtMm), at(ScaleZeroMm + mm, ScaleXAtMm - length)),
            Thin);
        platform.paintLine(
            QLineF(at(ScaleYAtMm, ScaleZeroMm + mm), at(ScaleYAtMm + length, ScaleZeroMm + mm)),
            Thin);
        if (half % 10 == 0) {
            const QString label = signedNumber(half / 2);
            // Every 10 mm under X, so that the labels keep apart; every 5 beside Y.
            if (half % 20 == 0)
                platform.paintText(at(ScaleZeroMm + mm - 0.8 * label.size(), ScaleXAtMm - 6.5),
                                   label, 8);
            platform.paintText(at(ScaleYAtMm + 6.5, ScaleZeroMm + mm + 1.2), label, 8);
        }
    }
    platform.paintText(at(ScaleZeroMm - 24, ScaleXAtMm + 1), QStringLiteral("X"), 14);
    platform.paintText(at(ScaleYAtMm - 1.5, ScaleZeroMm - 22), QStringLiteral("Y"), 14);
    const QStringList lines = {
        QStringLiteral("Folha de calibração de %1").arg(name),
        QString(),
        QStringLiteral("1. Encoste o zero de uma régua na borda esquerda do papel, ao longo da "
                       "escala X."),
        QStringLiteral("   O traço da escala X que fica sob a marca de 35 mm da régua é o "
                       "ajuste X (em mm)."),
        QStringLiteral("2. Encoste o zero da régua na borda de cima do papel, ao longo da "
                       "escala Y."),
        QStringLiteral("   O traço da escala Y que fica sob a marca de 35 mm da régua é o "
                       "ajuste Y (em mm)."),
        QStringLiteral("3. Digite os dois números em \u201cCalibrar impressora...\u201d, na "
                       "janela Folha, ou:"),
        QStringLiteral("   quillon --set-offset %1 X Y").arg(name),
        QString(),
        QStringLiteral("Uma impressora exata dá 0 e 0. Meio traço é meio milímetro; use "
                       "vírgula: 1,5."),
    };
    for (int i = 0; i < lines.size(); ++i)
        platform.paintText(at(20, 90 + 7 * i), lines.at(i), 11);
    document.end();
}

} // namespace quillon
