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

std::int16_t converteCopias(const QString& texto, const QLocale& locale) {
    bool ok = false;
    const double valor = locale.toDouble(texto.trimmed(), &ok);
    if (!ok || std::isnan(valor))
        throw RuntimeError(
            ErrorCode::TypeMismatch,
            QStringLiteral("O número de cópias \u201c%1\u201d não é um número.").arg(texto));
    // The default rounding mode rounds to nearest, ties to even: 2.5 -> 2, 3.5 -> 4.
    const double inteiro = std::nearbyint(valor);
    if (!(inteiro >= std::numeric_limits<std::int16_t>::min() &&
          inteiro <= std::numeric_limits<std::int16_t>::max()))
        throw RuntimeError(
            ErrorCode::Overflow,
            QStringLiteral("O número de cópias \u201c%1\u201d é grande demais.").arg(texto));
    const auto copias = static_cast<std::int16_t>(inteiro);
    if (copias < 1)
        throw RuntimeError(
            ErrorCode::InvalidPropertyValue,
            QStringLiteral("O número de cópias deve ser pelo menos 1 (foi %1).").arg(copias));
    return copias;
}

void imprime(Platform& platform, PrintState& state, const QString& copiasTexto, const Sheet& sheet,
             const std::function<Picture()>& picture, const QLocale& locale) {
    imprime(
        platform, state, copiasTexto, QVector<Sheet>{sheet}, [&](int) { return picture(); },
        locale);
}

namespace {

// Nothing begins unless every sheet can print as shown: a picture for every
// tile, the sheet's paper, some tile, and the printer it was laid out for.
void confirmaFolhas(Platform& platform, const QVector<Sheet>& folhas,
                    const std::function<Picture(int)>& picture) {
    if (folhas.isEmpty())
        throw RuntimeError(ErrorCode::InvalidCall, QStringLiteral("Nenhum tamanho foi escolhido."));
    const Sheet& sheet = folhas.first();
    // Every picture a tile shows is there before anything begins.
    for (const Sheet& folha : folhas)
        for (int i = 0; i < folha.tiles.size(); ++i)
            if (folha.printed.at(i) && picture(folha.pictureAt(i)).isNull())
                throw RuntimeError(ErrorCode::NoPicture,
                                   QStringLiteral("Carregue uma imagem antes de imprimir."));
    if (picture(0).isNull())
        throw RuntimeError(ErrorCode::NoPicture,
                           QStringLiteral("Carregue uma imagem antes de imprimir."));
    // A printer without the sheet's paper: nothing is sent.
    if (!sheet.semPapel.isEmpty())
        throw RuntimeError(ErrorCode::PrinterError, sheet.semPapel);
    if (!sheet.naoCabe.isEmpty())
        throw RuntimeError(ErrorCode::InvalidPropertyValue, sheet.naoCabe);
    if (sheet.tiles.isEmpty())
        throw RuntimeError(ErrorCode::InvalidCall, QStringLiteral("Nenhum tamanho foi escolhido."));
    if (const QString why = tooManySheets(folhas); !why.isEmpty())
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
void pintaFolhas(Platform& platform, PrintState& state, const QVector<Sheet>& folhas,
                 const std::function<Picture(int)>& picture) {
    OpenDocument document(platform);
    for (int f = 0; f < folhas.size(); ++f) {
        if (f > 0)
            platform.newPage();
        ImprimeFolha(folhas.at(f), platform, state.walker, picture);
    }
    document.end();
}

} // namespace

void imprime(Platform& platform, PrintState& state, const QString& copiasTexto,
             const QVector<Sheet>& folhas, const std::function<Picture(int)>& picture,
             const QLocale& locale) {
    state.Copias = converteCopias(copiasTexto, locale);
    confirmaFolhas(platform, folhas, picture);
    const Sheet& sheet = folhas.first();
    platform.setCopies(state.Copias);
    // The table's layouts are A4 sheets; one's own names its paper itself.
    if (sheet.tamanho)
        platform.setPaperSize(PaperSizeA4);
    platform.setPaper(sheet.paper);
    platform.print();
    // One document, a page a sheet; copies repeat the whole set.
    pintaFolhas(platform, state, folhas, picture);
}

void imprimeNoArquivo(Platform& platform, const QVector<Sheet>& folhas,
                      const std::function<Picture(int)>& picture, const FileOutput& file) {
    confirmaFolhas(platform, folhas, picture);
    PrintState state;
    platform.setPaper(folhas.first().paper);
    platform.printToFile(file);
    pintaFolhas(platform, state, folhas, picture);
}

PrinterGeometry geometriaAtual(Platform& platform) {
    const QString printer = platform.currentPrinterName();
    if (printer.isEmpty())
        throw RuntimeError(ErrorCode::PrinterError,
                           QStringLiteral("Nenhuma impressora está instalada."));
    return platform.printerGeometry(printer);
}

Sheet folhaDaSaida(Platform& platform, const Tamanho& tamanho, const SheetOptions& options) {
    return montaFolha(tamanho, geometriaAtual(platform), options);
}

namespace {
const QString TamanhosKey = QStringLiteral("tamanhos");
} // namespace

QVector<TamanhoProprio> tamanhosGuardados(Platform& platform, QStringList* ignorados) {
    QVector<TamanhoProprio> list;
    for (const QString& text : platform.preference(TamanhosKey, QStringList()).toStringList()) {
        QString why;
        if (const auto t = decodificaTamanho(text, &why))
            list << *t;
        else if (ignorados)
            ignorados->append(
                QStringLiteral("Aviso: o tamanho guardado %1 foi deixado de lado: %2.")
                    .arg(text.section(QLatin1Char('\t'), 0, 0), why));
    }
    return list;
}

namespace {
// Rewrites the kept layouts, each through `keep` (which returns it, changed,
// or nullopt to drop it). An entry that cannot be read stays as it was
// written: a hand edit gone wrong is the user's to mend, not ours to lose.
template <typename Keep> void reescreveTamanhos(Platform& platform, Keep keep) {
    QStringList kept;
    for (const QString& text : platform.preference(TamanhosKey, QStringList()).toStringList()) {
        const auto t = decodificaTamanho(text);
        if (!t)
            kept << text;
        else if (const std::optional<TamanhoProprio> changed = keep(*t))
            kept << codificaTamanho(*changed);
    }
    platform.setPreference(TamanhosKey, kept);
}
} // namespace

void guardaTamanho(Platform& platform, const TamanhoProprio& tamanho) {
    bool replaced = false;
    reescreveTamanhos(platform, [&](const TamanhoProprio& t) {
        const bool same = t.nome == tamanho.nome;
        replaced |= same;
        return same ? tamanho : t;
    });
    if (!replaced) {
        QStringList kept = platform.preference(TamanhosKey, QStringList()).toStringList();
        kept << codificaTamanho(tamanho);
        platform.setPreference(TamanhosKey, kept);
    }
}

bool apagaTamanho(Platform& platform, const QString& nome) {
    bool found = false;
    reescreveTamanhos(platform, [&](const TamanhoProprio& t) -> std::optional<TamanhoProprio> {
        if (t.nome != nome)
            return t;
        found = true;
        return std::nullopt;
    });
    return found;
}

QString descreveTamanho(const TamanhoProprio& t) {
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("quadros de %1 em %2%3, espaço de %4 mm%5")
        .arg(medidasEmCm(t.quadroMm()), t.papel,
             t.semBordas ? QStringLiteral(" sem bordas") : QString(),
             pt.toString(t.espacoMm, 'g', 4),
             t.sempreEmPe ? QStringLiteral(", sempre em pé") : QString());
}

void calibraImpressora(Platform& platform, const QString& printer, QPointF offsetMm) {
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

QString assinado(int n) {
    return n > 0   ? QStringLiteral("+%1").arg(n)
           : n < 0 ? QStringLiteral("\u2212%1").arg(-n)
                   : QStringLiteral("0");
}

} // namespace

void imprimeCalibracao(Platform& platform) {
    const PrinterGeometry geometry = geometriaAtual(platform);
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
            const QString label = assinado(half / 2);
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
