// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "layouts.h"
#include "pictureloader.h"
#include "printjob.h"
#include "qtplatform.h"
#include "sheet.h"
#include "sheetdrawing.h"
#include "sheettext.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QSaveFile>

#include <cmath>

namespace quillon {

namespace {

const char* const usageText = R"(Uso:
  quillon [IMAGEM]
  quillon --print IMAGEM --layout NOME [--copies TEXTO] [--printer NOME] [QUADROS]
  quillon --pdf SAIDA.pdf IMAGEM --layout NOME [QUADROS]
  quillon --preview SAIDA.png IMAGEM --layout NOME [--printer NOME] [--width PX] [QUADROS]
  quillon --list-layouts
  quillon --list-printers
  quillon --print-calibration [--printer NOME]
  quillon --set-offset IMPRESSORA DX DY

Imprime uma imagem repetida em todos os quadros de uma folha A4, espelhada
da esquerda para a direita. QUADROS: [--tiles LISTA] [--cut-marks]. Sem opções, abre a janela (com IMAGEM carregada,
se for dada).

Opções:
  --print IMAGEM     imprime IMAGEM na impressora escolhida (ou na padrão)
  --pdf SAIDA.pdf    grava a folha num PDF de uma página A4
  --preview SAIDA.png  desenha a folha como sairá na impressora (margens que
                     ela não imprime em cinza, o que ela corta em vermelho)
  --width PX         a largura do desenho de --preview (padrão: 1240, 150 dpi)
  --tiles LISTA      só estes quadros, contados em linhas de cima para baixo e
                     da esquerda para a direita a partir de 1 (ex.: 1-7,15)
  --cut-marks        marcas de corte em volta dos quadros
  --print-calibration  imprime a folha de calibração da impressora
  --set-offset IMPRESSORA DX DY
                     guarda o ajuste da impressora em mm (para a direita e
                     para baixo; de -20 a 20; "0 0" remove)
  --layout NOME      o tamanho, exatamente como na lista (ex.: "3x3", "Cartão")
  --copies TEXTO     o número de cópias (padrão: 1)
  --printer NOME     a impressora, exatamente como em --list-printers
  --list-layouts     lista os tamanhos
  --list-printers    lista as impressoras instaladas (a atual tem um *), com
                     as margens do A4 e se imprimem A4 sem bordas
  -h, --help         mostra esta ajuda
  -v, --version      mostra a versão

Quadros que a impressora não consegue imprimir inteiros são avisados numa
linha "Aviso: ..." na saída de erros, e a folha é impressa assim mesmo.

Saída: 0 se tudo deu certo; 1 se houve um erro (mostrado como "Erro N: ...");
2 se a linha de comando está errada.
)";

const QStringList commandOptions = {QStringLiteral("print"),
                                    QStringLiteral("pdf"),
                                    QStringLiteral("preview"),
                                    QStringLiteral("set-offset"),
                                    QStringLiteral("print-calibration"),
                                    QStringLiteral("list-layouts"),
                                    QStringLiteral("list-printers"),
                                    QStringLiteral("help"),
                                    QStringLiteral("h"),
                                    QStringLiteral("version"),
                                    QStringLiteral("v")};

LaunchRequest usageError(QTextStream& err, const QString& why) {
    err << "quillon: " << why << "\n\n" << usageText;
    err.flush();
    return {false, {}, 2};
}

LaunchRequest runtimeError(QTextStream& err, const RuntimeError& error) {
    err << error.message() << '\n';
    err.flush();
    return {false, {}, 1};
}

void selectPrinter(QtPlatform& platform, const QString& name) {
    const QStringList names = platform.printerNames();
    const auto index = names.indexOf(name);
    if (index < 0)
        throw RuntimeError(ErrorCode::PrinterError,
                           QStringLiteral("%1: a impressora não existe.").arg(name));
    platform.setCurrentPrinter(int(index));
}

constexpr int DefaultPreviewWidth = 1240; // A4 at 150 dpi
constexpr int MinPreviewWidth = 100;
constexpr int MaxPreviewWidth = 10000;

// Printed (or drawn) all the same: the positions are the layout's, and the user decides.
void warn(QTextStream& err, const Sheet& sheet) {
    const QString aviso = avisoCorte(sheet);
    if (aviso.isEmpty())
        return;
    err << "Aviso: " << aviso << ".\n";
    err.flush();
}

// The current printer's papers; with no printer installed, a page that is
// printable to its edges, as a file's.
PrinterGeometry previewGeometry(QtPlatform& platform) {
    const QString printer = platform.currentPrinterName();
    if (printer.isEmpty()) {
        platform.printerNames(); // says so if the spooler does not answer
        return wholePageA4();
    }
    return platform.printerGeometry(printer);
}

// The sheet drawn as it will print, on an A4 paper `width` pixels wide,
// written beside the file and renamed over it once whole.
void writePreview(const QString& path, const Sheet& sheet, const Picture& picture, int width) {
    const QSize size(width, int(std::lround(width * 297.0 / 210.0)));
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: não há memória para o desenho.").arg(path));
    const QRectF paper(QPointF(0, 0), QSizeF(size));
    QPainter painter(&image);
    const QSize tile = tilePixels(sheet, paper);
    const QImage picturePixels = decodePicture(picture, tile);
    drawSheet(painter, paper, sheet, tileImage(picturePixels, tile));
    painter.end();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: %2").arg(path, file.errorString()));
}

LaunchRequest runSetOffset(const QStringList& arguments, qsizetype at, QtPlatform& platform,
                           QTextStream& err) {
    if (arguments.size() != at + 4 || at != 1)
        return usageError(err, QStringLiteral("use: quillon --set-offset IMPRESSORA DX DY"));
    const QString printer = arguments.at(at + 1);
    const auto dx = leMilimetros(arguments.at(at + 2));
    const auto dy = leMilimetros(arguments.at(at + 3));
    if (!dx || !dy)
        return usageError(err, QStringLiteral("--set-offset: DX e DY devem ser números em mm "
                                              "(ex.: 1,5 -0,5)."));
    try {
        calibraImpressora(platform, printer, QPointF(*dx, *dy));
    } catch (const RuntimeError& error) {
        return runtimeError(err, error);
    }
    return {};
}

QString mm(double points) {
    static const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    return pt.toString(points / PointsPerMm, 'f', 1);
}

// One line a printer: its A4 margins and whether it prints borderless A4.
void listPrinters(QtPlatform& platform, QTextStream& out) {
    const QStringList names = platform.printerNames();
    const QString current = platform.currentPrinterName();
    for (const QString& name : names) {
        out << (name == current ? "* " : "  ") << name << " \u2014 ";
        try {
            const PrinterGeometry g = platform.printerGeometry(name);
            const QSizeF& size = g.a4.size;
            const QRectF& p = g.a4.printable;
            out << QStringLiteral("margens do A4: %1 mm à esquerda, %2 mm no alto, %3 mm à "
                                  "direita, %4 mm embaixo; %5")
                       .arg(mm(p.left()), mm(p.top()), mm(size.width() - p.right()),
                            mm(size.height() - p.bottom()),
                            g.a4Borderless ? QStringLiteral("imprime A4 sem bordas")
                                           : QStringLiteral("sem A4 sem bordas"));
            if (g.defaultBorderless)
                out << QStringLiteral(" (o padrão da impressora)");
            if (!g.offsetMm.isNull())
                out << QStringLiteral("; ajuste X %1 mm, Y %2 mm")
                           .arg(milimetrosComSinal(g.offsetMm.x()),
                                milimetrosComSinal(g.offsetMm.y()));
        } catch (const RuntimeError& error) {
            out << error.detail();
        }
        out << '\n';
    }
}

} // namespace

bool wantsCommandLine(const QStringList& arguments) {
    for (const QString& a : arguments.mid(1)) {
        if (!a.startsWith(QLatin1Char('-')))
            continue;
        QString option = a.mid(a.startsWith(QStringLiteral("--")) ? 2 : 1);
        option = option.section(QLatin1Char('='), 0, 0);
        if (commandOptions.contains(option))
            return true;
    }
    return false;
}

LaunchRequest runCommandLine(const QStringList& arguments, QtPlatform& platform, QTextStream& out,
                             QTextStream& err) {
    // Read apart from the parser: its offsets may be negative, "-1,5",
    // which the parser would take for options.
    const qsizetype setOffset = arguments.indexOf(QStringLiteral("--set-offset"));
    if (setOffset >= 0)
        return runSetOffset(arguments, setOffset, platform, err);

    QCommandLineParser parser;
    const QCommandLineOption printOpt(QStringLiteral("print"), {}, QStringLiteral("IMAGEM"));
    const QCommandLineOption pdfOpt(QStringLiteral("pdf"), {}, QStringLiteral("SAIDA"));
    const QCommandLineOption previewOpt(QStringLiteral("preview"), {}, QStringLiteral("SAIDA"));
    const QCommandLineOption widthOpt(QStringLiteral("width"), {}, QStringLiteral("PX"));
    const QCommandLineOption tilesOpt(QStringLiteral("tiles"), {}, QStringLiteral("LISTA"));
    const QCommandLineOption cutMarksOpt(QStringLiteral("cut-marks"));
    const QCommandLineOption calibrationOpt(QStringLiteral("print-calibration"));
    const QCommandLineOption layoutOpt(QStringLiteral("layout"), {}, QStringLiteral("NOME"));
    const QCommandLineOption copiesOpt(QStringLiteral("copies"), {}, QStringLiteral("TEXTO"));
    const QCommandLineOption printerOpt(QStringLiteral("printer"), {}, QStringLiteral("NOME"));
    const QCommandLineOption listLayoutsOpt(QStringLiteral("list-layouts"));
    const QCommandLineOption listPrintersOpt(QStringLiteral("list-printers"));
    const QCommandLineOption helpOpt(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOpt(
        QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({printOpt, pdfOpt, previewOpt, widthOpt, tilesOpt, cutMarksOpt,
                       calibrationOpt, layoutOpt, copiesOpt, printerOpt, listLayoutsOpt,
                       listPrintersOpt, helpOpt, versionOpt});
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!parser.parse(arguments)) {
        // The parser's own words are English; the user reads Portuguese.
        const QStringList unknown = parser.unknownOptionNames();
        return usageError(err, unknown.isEmpty()
                                   ? QStringLiteral("falta o valor de uma opção.")
                                   : QStringLiteral("opção desconhecida: %1").arg(unknown.first()));
    }

    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(helpOpt)) {
        out << usageText;
        return {};
    }
    if (parser.isSet(versionOpt)) {
        out << "quillon " << QCoreApplication::applicationVersion() << '\n';
        return {};
    }
    const int modes = int(parser.isSet(printOpt)) + int(parser.isSet(pdfOpt)) +
                      int(parser.isSet(previewOpt)) + int(parser.isSet(listLayoutsOpt)) +
                      int(parser.isSet(listPrintersOpt)) + int(parser.isSet(calibrationOpt));
    if (modes > 1)
        return usageError(err, QStringLiteral("escolha só uma de --print, --pdf, --preview, "
                                              "--print-calibration, --list-layouts e "
                                              "--list-printers."));
    const bool sheetMode =
        parser.isSet(printOpt) || parser.isSet(pdfOpt) || parser.isSet(previewOpt);
    if (!sheetMode && (parser.isSet(tilesOpt) || parser.isSet(cutMarksOpt)))
        return usageError(err, QStringLiteral("--tiles e --cut-marks vão com --print, --pdf ou "
                                              "--preview."));
    if (parser.isSet(calibrationOpt)) {
        if (!positional.isEmpty() || parser.isSet(layoutOpt) || parser.isSet(copiesOpt))
            return usageError(err, QStringLiteral("--print-calibration só aceita --printer."));
        try {
            if (parser.isSet(printerOpt))
                selectPrinter(platform, parser.value(printerOpt));
            imprimeCalibracao(platform);
            out << trabalhoEnviado(platform.lastJob(), 1) << '\n';
        } catch (const RuntimeError& error) {
            return runtimeError(err, error);
        }
        return {};
    }
    if (parser.isSet(widthOpt) && !parser.isSet(previewOpt))
        return usageError(err, QStringLiteral("--width vai com --preview."));
    if (modes == 0) {
        if (parser.isSet(layoutOpt) || parser.isSet(copiesOpt) || parser.isSet(printerOpt))
            return usageError(err, QStringLiteral("--layout, --copies e --printer vão com --print, "
                                                  "--pdf ou --preview."));
        if (positional.size() > 1)
            return usageError(err, QStringLiteral("dê no máximo uma imagem para abrir."));
        return {true, positional.value(0), 0};
    }

    if (parser.isSet(listLayoutsOpt)) {
        for (const auto& t : Tamanhos)
            out << t.nome().toString() << '\n';
        return {};
    }
    if (parser.isSet(listPrintersOpt)) {
        try {
            listPrinters(platform, out);
        } catch (const RuntimeError& error) {
            return runtimeError(err, error);
        }
        return {};
    }

    QString picturePath;
    int width = DefaultPreviewWidth;
    if (parser.isSet(printOpt)) {
        if (!positional.isEmpty())
            return usageError(err, QStringLiteral("argumento a mais: %1").arg(positional.first()));
        picturePath = parser.value(printOpt);
    } else if (parser.isSet(previewOpt)) {
        if (parser.isSet(copiesOpt))
            return usageError(err, QStringLiteral("--copies não vale com --preview."));
        if (positional.size() != 1)
            return usageError(err, QStringLiteral("--preview pede uma imagem."));
        picturePath = positional.first();
        if (parser.isSet(widthOpt)) {
            bool ok = false;
            width = parser.value(widthOpt).toInt(&ok);
            if (!ok || width < MinPreviewWidth || width > MaxPreviewWidth)
                return usageError(err, QStringLiteral("--width deve ser um número de %1 a %2.")
                                           .arg(MinPreviewWidth)
                                           .arg(MaxPreviewWidth));
        }
    } else {
        if (parser.isSet(copiesOpt) || parser.isSet(printerOpt))
            return usageError(err, QStringLiteral("--copies e --printer não valem com --pdf."));
        if (positional.size() != 1)
            return usageError(err, QStringLiteral("--pdf pede uma imagem."));
        picturePath = positional.first();
    }
    if (!parser.isSet(layoutOpt))
        return usageError(err, QStringLiteral("falta --layout."));
    const Tamanho* tamanho = tamanhoPorNome(parser.value(layoutOpt));
    if (!tamanho)
        return usageError(err, QStringLiteral("tamanho desconhecido: \u201c%1\u201d (veja "
                                              "--list-layouts).")
                                   .arg(parser.value(layoutOpt)));
    SheetOptions options;
    options.cutMarks = parser.isSet(cutMarksOpt);
    if (parser.isSet(tilesOpt)) {
        options.printed = leQuadros(parser.value(tilesOpt), *tamanho);
        if (options.printed.isEmpty())
            return usageError(err, QStringLiteral("--tiles: \u201c%1\u201d não é uma lista de "
                                                  "quadros de 1 a %2 (ex.: 1-7,15).")
                                       .arg(parser.value(tilesOpt))
                                       .arg(tamanho->tiles()));
    }

    try {
        if (parser.isSet(pdfOpt))
            platform.setPdfOutput(parser.value(pdfOpt));
        else if (parser.isSet(printerOpt))
            selectPrinter(platform, parser.value(printerOpt));
        const Picture picture = platform.loadPicture(picturePath);
        if (parser.isSet(previewOpt)) {
            const Sheet sheet = montaFolha(*tamanho, previewGeometry(platform), options);
            writePreview(parser.value(previewOpt), sheet, picture, width);
            warn(err, sheet);
            return {};
        }
        PrintState state;
        state.Tipo = tamanho->codigo;
        const QString copies =
            parser.isSet(copiesOpt) ? parser.value(copiesOpt) : QStringLiteral("1");
        const Sheet sheet = imprime(
            platform, state, copies, [&] { return picture; }, QLocale(), options);
        warn(err, sheet);
        if (parser.isSet(printOpt))
            out << trabalhoEnviado(platform.lastJob(), state.Copias) << '\n';
    } catch (const RuntimeError& error) {
        return runtimeError(err, error);
    }
    return {};
}

} // namespace quillon
