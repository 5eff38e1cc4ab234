// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheettext.h"

#include "ownlayout.h"

#include <QLocale>

#include <cmath>

namespace quillon {

namespace {
// Proportions that differ by more than this are called stretched.
constexpr double StretchTolerance = 0.10;
// A centimetre is ten millimetres of twips; the table's tile sizes, kept in twips, are divided by
// this to be shown in centimetres.
constexpr double TwipsPerCm = 10 * TwipsPerMm;
} // namespace

// Tries every denominator q from 1 to 10 with the nearest numerator p, keeping the pair closest to
// the ratio, starting from 1:1. For 4000 by 3000, q=2 gives 3:2 (error 0.167) and q=3 gives 4:3
// (error 0), so the result is 4:3.
QString proportion(double width, double height) {
    const double ratio = width / height;
    int bestP = 1, bestQ = 1;
    double bestError = std::abs(ratio - 1);
    for (int q = 1; q <= 10; ++q) {
        const int p = std::max(1, int(std::lround(ratio * q)));
        const double error = std::abs(ratio - double(p) / q);
        // Only a pair better by more than 1e-9 replaces the best one, so the smallest denominator
        // wins a tie: 8:6 at q=6 never displaces 4:3.
        if (error < bestError - 1e-9) {
            bestError = error;
            bestP = p;
            bestQ = q;
        }
    }
    return QStringLiteral("%1:%2").arg(bestP).arg(bestQ);
}

QString turnedSuffix(const Sheet& sheet) {
    if (!sheet.turned)
        return {};
    // Singular when the sheet has a single tile, plural otherwise.
    return sheet.tiles.size() == 1 ? QStringLiteral(", girado") : QStringLiteral(", girados");
}

// An error line, when there is one, stands in place of the tile lines. A missing paper is reported
// before a layout that does not fit, and only one of the two is shown.
QStringList sheetTextLines(const Sheet& sheet, QSize picture) {
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    QStringList lines;
    const bool layout = !sheet.tileSize.isEmpty();
    if (!sheet.noPaper.isEmpty())
        lines << QStringLiteral("Erro: ") + sheet.noPaper;
    else if (!sheet.noFit.isEmpty())
        lines << QStringLiteral("Erro: ") + sheet.noFit;
    else if (layout) {
        // The table's sizes as they always read; one's own exactly as typed.
        lines << (sheet.layout ? QStringLiteral("%1 de %2 x %3 cm")
                                     .arg(tilesText(sheet.tiles.size()),
                                          pt.toString(sheet.tileSize.width() / TwipsPerCm, 'f', 1),
                                          pt.toString(sheet.tileSize.height() / TwipsPerCm, 'f', 1))
                               : QStringLiteral("%1 de %2%3")
                                     .arg(tilesText(sheet.tiles.size()),
                                          sizeInCm(QSizeF(sheet.tileSize) / TwipsPerMm),
                                          turnedSuffix(sheet)));
        // Shown only when some tiles are switched off or have no picture, so that the count
        // differs from the tiles laid out.
        if (sheet.printedTiles() < sheet.tiles.size())
            lines << QStringLiteral("%1 deles escolhidos para imprimir").arg(sheet.printedTiles());
        if (!sheet.marks.isEmpty())
            lines << QStringLiteral("Com marcas de corte");
    }
    // The paper line is always present; a sheet without a paper name reads as A4.
    lines << QStringLiteral("Papel: %1%2")
                 .arg(sheet.paperName.isEmpty() ? QStringLiteral("A4") : sheet.paperName,
                      sheet.paper.borderless ? QStringLiteral(" sem bordas") : QString());
    lines << sheetWarnings(sheet);
    if (layout && !picture.isEmpty()) {
        // The check compares the ratio of the two proportions with 1, within the tolerance. A 4000
        // by 3000 photo (1.333) in a square tile is 33% off and reads "Foto 4:3 esticada em quadro
        // 1:1".
        const double photoRatio = double(picture.width()) / picture.height();
        const double tileRatio = double(sheet.tileSize.width()) / sheet.tileSize.height();
        if (std::abs(photoRatio / tileRatio - 1) > StretchTolerance)
            lines << QStringLiteral("Foto %1 esticada em quadro %2")
                         .arg(proportion(picture.width(), picture.height()),
                              proportion(sheet.tileSize.width(), sheet.tileSize.height()));
    }
    if (!sheet.offsetMm.isNull())
        lines << QStringLiteral("Ajuste da impressora: X %1 mm, Y %2 mm")
                     .arg(signedMillimetres(sheet.offsetMm.x()),
                          signedMillimetres(sheet.offsetMm.y()));
    if (sheet.monochrome)
        lines << QStringLiteral("A impressora está em preto e branco");
    // A printer problem, when there is one, is always the last line.
    const QString problem = printerProblem(sheet.status);
    if (!problem.isEmpty())
        lines << problem;
    return lines;
}

// The sign is written apart from the absolute value so that positives get a "+". Zero has no sign:
// 1.5 gives "+1,5", and 0 gives "0,0".
QString signedMillimetres(double mm) {
    const QString number =
        QLocale(QLocale::Portuguese, QLocale::Brazil).toString(std::abs(mm), 'f', 1);
    return mm > 0 ? QLatin1Char('+') + number : mm < 0 ? QLatin1Char('-') + number : number;
}

// Commas become points and the true minus a hyphen, and the text is then read in the C locale. So
// "1,5" and "1.5" both give 1.5, while "1.000,5" becomes "1.000.5" and fails.
std::optional<double> readMillimetres(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.replace(QChar(0x2212), QLatin1Char('-')); // the calibration sheet prints a true minus
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    // Non-finite values such as infinities or NaN are refused as well as unreadable text.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

// One printer-state-reasons keyword, without its severity suffix, paired with the words shown for
// it.
struct Reason {
    const char* keyword;
    const char* words;
};

// clang-format off
// The printer-state-reasons a user can do something about, in their words.
constexpr Reason reasons[] = {
    {"media-empty",          "sem papel"},
    {"media-needed",         "sem papel"},
    {"media-jam",            "papel preso"},
    {"media-low",            "pouco papel"},
    {"marker-supply-empty",  "sem tinta"},
    {"marker-supply-low",    "pouca tinta"},
    {"toner-empty",          "sem toner"},
    {"toner-low",            "pouco toner"},
    {"marker-waste-full",    "reservatório de tinta usada cheio"},
    {"door-open",            "tampa aberta"},
    {"cover-open",           "tampa aberta"},
    {"offline",              "desligada ou desconectada"},
    {"connecting-to-device", "tentando se conectar"},
    {"input-tray-missing",   "bandeja de papel fora do lugar"},
    {"output-area-full",     "bandeja de saída cheia"},
    {"marker-waste-almost-full", "reservatório de tinta usada quase cheio"},
    {"interlock-open",       "trava aberta"},
    {"timed-out",            "não responde"},
    {"shutdown",             "desligando"},
    {"stopping",             "parando"},
    {"moving-to-paused",     "parando"},
    {"spool-area-full",      "sem espaço no servidor para os trabalhos"},
    {"cups-missing-filter",  "falta um filtro do driver no servidor"},
    {"cups-insecure-filter", "filtro do driver recusado pelo servidor"},
    {"cups-waiting-for-job-completed", "esperando a impressora terminar o trabalho"},
};
// clang-format on

} // namespace

// The "-error", "-warning" and "-report" suffixes are chopped before the lookup, so
// "media-empty-error" and "media-empty-warning" both read "sem papel". A keyword not in the table
// comes back whole, suffix included.
QString printerReasonWords(const QString& reason) {
    QString keyword = reason;
    for (const char* suffix : {"-error", "-warning", "-report"})
        if (keyword.endsWith(QLatin1String(suffix)))
            keyword.chop(int(qstrlen(suffix)));
    for (const auto& r : reasons)
        if (keyword == QLatin1String(r.keyword))
            return QString::fromUtf8(r.words);
    return reason;
}

// Stopped and rejecting come first, then each reason in its words. Duplicate words are dropped, so
// "door-open" with "cover-open" shows "tampa aberta" once.
QString printerProblem(const PrinterStatus& status) {
    QStringList problems;
    if (status.stopped)
        problems << QStringLiteral("parada");
    if (status.rejecting)
        problems << QStringLiteral("não aceita trabalhos");
    for (const QString& r : status.reasons) {
        const QString p = printerReasonWords(r);
        if (!problems.contains(p))
            problems << p;
    }
    if (problems.isEmpty())
        return {};
    QString line = QStringLiteral("A impressora está com problema: %1").arg(problems.join(", "));
    if (!status.message.isEmpty())
        line += QStringLiteral(" (%1)").arg(status.message);
    // The advice to resume is added only for the states the print manager clears, stopped or
    // rejecting jobs, and not for paper or ink reasons alone.
    if (status.stopped || status.rejecting)
        line += QStringLiteral(". Resolva e retome-a no gerenciador de impressão");
    return line;
}

// "cópia" only for exactly one copy, "cópias" for any other count, zero included.
QString jobSentLine(const QString& job, int copies) {
    return QStringLiteral("Trabalho %1 enviado: %2 %3")
        .arg(job)
        .arg(copies)
        .arg(copies == 1 ? QStringLiteral("cópia") : QStringLiteral("cópias"));
}

namespace {
// Turns a length in points into millimetres with one decimal and a Brazilian comma. The locale is
// built once and reused.
QString mm(double points) {
    static const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    return pt.toString(points / PointsPerMm, 'f', 1);
}
} // namespace

QStringList printerList(Platform& platform) {
    const QStringList names = platform.printerNames();
    const QString current = platform.currentPrinterName();
    QStringList lines;
    for (const QString& name : names) {
        // Every printer's line starts with two characters, "* " for the current one, so the names
        // line up.
        QString line = (name == current ? QStringLiteral("* ") : QStringLiteral("  ")) + name +
                       QStringLiteral(" \u2014 ");
        QString problem;
        // A printer whose geometry cannot be read gets the error's detail on its line and no
        // problem line, and the list goes on with the next printer.
        try {
            const PrinterGeometry g = platform.printerGeometry(name);
            const QSizeF& size = g.a4.size;
            const QRectF& p = g.a4.printable;
            if (g.a4Missing) {
                // A photo printer: the named papers it has, matched as a sheet's paper is.
                QStringList paperNames;
                for (const NamedPaper& named : namedPapers) {
                    const QSizeF paper(named.width, named.height);
                    // A named paper is listed when nominalPaper finds it among the printer's
                    // papers with either value of its last argument.
                    if (nominalPaper(g.papers, paper, false) || nominalPaper(g.papers, paper, true))
                        paperNames << QString::fromUtf8(named.usual);
                }
                line += QStringLiteral("sem papel A4; papéis: %1")
                            .arg(paperNames.isEmpty() ? QStringLiteral("nenhum dos conhecidos")
                                                      : paperNames.join(QStringLiteral(", ")));
            } else {
                // The right and bottom margins are the distances from the printable rectangle's
                // far edges to the paper's edges.
                line += QStringLiteral("margens do A4: %1 mm à esquerda, %2 mm no alto, %3 mm à "
                                       "direita, %4 mm embaixo; %5")
                            .arg(mm(p.left()), mm(p.top()), mm(size.width() - p.right()),
                                 mm(size.height() - p.bottom()),
                                 g.a4Borderless ? QStringLiteral("imprime A4 sem bordas")
                                                : QStringLiteral("sem A4 sem bordas"));
            }
            // Appended after either branch, right after the A4 or paper summary.
            if (g.defaultBorderless)
                line += QStringLiteral(" (o padrão da impressora)");
            if (!g.offsetMm.isNull())
                line +=
                    QStringLiteral("; ajuste X %1 mm, Y %2 mm")
                        .arg(signedMillimetres(g.offsetMm.x()), signedMillimetres(g.offsetMm.y()));
            problem = printerProblem(g.status);
        } catch (const RuntimeError& error) {
            line += error.detail();
        }
        lines << line;
        // The problem goes on its own indented line, ended with a period.
        if (!problem.isEmpty())
            lines << QStringLiteral("    ") + problem + QLatin1Char('.');
    }
    return lines;
}

} // namespace quillon
