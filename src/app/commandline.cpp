// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "layouts.h"
#include "printjob.h"
#include "qtplatform.h"
#include "sheet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>

namespace quillon {

namespace {

const char* const usageText = R"(Uso:
  quillon [IMAGEM]
  quillon --print IMAGEM --layout NOME [--copies TEXTO] [--printer NOME]
  quillon --pdf SAIDA.pdf IMAGEM --layout NOME
  quillon --list-layouts
  quillon --list-printers

Imprime uma imagem repetida em todos os quadros de uma folha A4, espelhada
da esquerda para a direita. Sem opções, abre a janela (com IMAGEM carregada,
se for dada).

Opções:
  --print IMAGEM     imprime IMAGEM na impressora escolhida (ou na padrão)
  --pdf SAIDA.pdf    grava a folha num PDF de uma página A4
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
    const QCommandLineOption layoutOpt(QStringLiteral("layout"), {}, QStringLiteral("NOME"));
    const QCommandLineOption copiesOpt(QStringLiteral("copies"), {}, QStringLiteral("TEXTO"));
    const QCommandLineOption printerOpt(QStringLiteral("printer"), {}, QStringLiteral("NOME"));
    const QCommandLineOption listLayoutsOpt(QStringLiteral("list-layouts"));
    const QCommandLineOption listPrintersOpt(QStringLiteral("list-printers"));
    const QCommandLineOption helpOpt(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOpt(
        QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({printOpt, pdfOpt, layoutOpt, copiesOpt, printerOpt, listLayoutsOpt,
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
                      int(parser.isSet(listLayoutsOpt)) + int(parser.isSet(listPrintersOpt));
    if (modes > 1)
        return usageError(err, QStringLiteral("escolha só uma de --print, --pdf, --list-layouts "
                                              "e --list-printers."));
    if (modes == 0) {
        if (parser.isSet(layoutOpt) || parser.isSet(copiesOpt) || parser.isSet(printerOpt))
            return usageError(err, QStringLiteral("--layout, --copies e --printer vão com --print "
                                                  "ou --pdf."));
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
    if (parser.isSet(printOpt)) {
        if (!positional.isEmpty())
            return usageError(err, QStringLiteral("argumento a mais: %1").arg(positional.first()));
        picturePath = parser.value(printOpt);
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
        PrintState state;
        state.Tipo = tamanho->codigo;
        const QString copies =
            parser.isSet(copiesOpt) ? parser.value(copiesOpt) : QStringLiteral("1");
        const Sheet sheet = imprime(platform, state, copies, [&] { return picture; });
        // Printed all the same: the positions are the layout's, and the user decides.
        const QString aviso = avisoCorte(sheet);
        if (!aviso.isEmpty()) {
            err << "Aviso: " << aviso << ".\n";
            err.flush();
        }
    } catch (const RuntimeError& error) {
        return runtimeError(err, error);
    }
    return {};
}

} // namespace quillon
