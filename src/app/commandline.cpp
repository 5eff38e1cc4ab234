// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "layouts.h"
#include "printjob.h"
#include "qtplatform.h"
#include "pictureloader.h"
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
  quillon --print IMAGEM --layout NOME [--copies TEXTO] [--printer NOME]
  quillon --pdf SAIDA.pdf IMAGEM --layout NOME
  quillon --preview SAIDA.png IMAGEM --layout NOME [--printer NOME] [--width PX]
  quillon --list-layouts
  quillon --list-printers

Imprime uma imagem repetida em todos os quadros de uma folha A4, espelhada
da esquerda para a direita. Sem opções, abre a janela (com IMAGEM carregada,
se for dada).

Opções:
  --print IMAGEM     imprime IMAGEM na impressora escolhida (ou na padrão)
  --pdf SAIDA.pdf    grava a folha num PDF de uma página A4
  --preview SAIDA.png  desenha a folha como sairá na impressora (margens que
                     ela não imprime em cinza, o que ela corta em vermelho)
  --width PX         a largura do desenho de --preview (padrão: 1240, 150 dpi)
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

const QStringList commandOptions = {QStringLiteral("print"),        QStringLiteral("pdf"),
                                    QStringLiteral("preview"),
                                    QStringLiteral("list-layouts"), QStringLiteral("list-printers"),
                                    QStringLiteral("help"),         QStringLiteral("h"),
                                    QStringLiteral("version"),      QStringLiteral("v")};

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

QString mm(double points) {
    static const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    return pt.toString(points * 25.4 / 72.0, 'f', 1);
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
    QCommandLineParser parser;
    const QCommandLineOption printOpt(QStringLiteral("print"), {}, QStringLiteral("IMAGEM"));
    const QCommandLineOption pdfOpt(QStringLiteral("pdf"), {}, QStringLiteral("SAIDA"));
    const QCommandLineOption previewOpt(QStringLiteral("preview"), {}, QStringLiteral("SAIDA"));
    const QCommandLineOption widthOpt(QStringLiteral("width"), {}, QStringLiteral("PX"));
    const QCommandLineOption layoutOpt(QStringLiteral("layout"), {}, QStringLiteral("NOME"));
    const QCommandLineOption copiesOpt(QStringLiteral("copies"), {}, QStringLiteral("TEXTO"));
    const QCommandLineOption printerOpt(QStringLiteral("printer"), {}, QStringLiteral("NOME"));
    const QCommandLineOption listLayoutsOpt(QStringLiteral("list-layouts"));
    const QCommandLineOption listPrintersOpt(QStringLiteral("list-printers"));
    const QCommandLineOption helpOpt(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOpt(
        QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({printOpt, pdfOpt, previewOpt, widthOpt, layoutOpt, copiesOpt, printerOpt, listLayoutsOpt,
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
                      int(parser.isSet(listPrintersOpt));
    if (modes > 1)
        return usageError(err, QStringLiteral("escolha só uma de --print, --pdf, --preview, "
                                              "--list-layouts e --list-printers."));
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

    try {
        if (parser.isSet(pdfOpt))
            platform.setPdfOutput(parser.value(pdfOpt));
        else if (parser.isSet(printerOpt))
            selectPrinter(platform, parser.value(printerOpt));
        const Picture picture = platform.loadPicture(picturePath);
        if (parser.isSet(previewOpt)) {
            const Sheet sheet = montaFolha(*tamanho, previewGeometry(platform));
            writePreview(parser.value(previewOpt), sheet, picture, width);
            warn(err, sheet);
            return {};
        }
        PrintState state;
        state.Tipo = tamanho->codigo;
        const QString copies =
            parser.isSet(copiesOpt) ? parser.value(copiesOpt) : QStringLiteral("1");
        const Sheet sheet = imprime(platform, state, copies, [&] { return picture; });
        warn(err, sheet);
        if (parser.isSet(printOpt))
            out << trabalhoEnviado(platform.lastJob(), state.Copias) << '\n';
    } catch (const RuntimeError& error) {
        return runtimeError(err, error);
    }
    return {};
}

} // namespace quillon
