// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "frame.h"
#include "jobfollower.h"

#include "layouts.h"
#include "printjob.h"
#include "qtplatform.h"
#include "sheet.h"
#include "sheetdrawing.h"
#include "sheettext.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QSaveFile>
#include <QThread>

#include <cmath>
#include <optional>

namespace quillon {

namespace {

const char* const helpText = R"(Uso:
  quillon [IMAGEM]
  quillon --print IMAGEM --layout NOME [--copies TEXTO] [--printer NOME] [--wait] [FOLHA]
  quillon --pdf SAIDA.pdf IMAGEM --layout NOME [FOLHA]
  quillon --preview SAIDA.png IMAGEM --layout NOME [--printer NOME] [--width PX] [FOLHA]
  quillon --save-layout NOME --tile LxA [--paper PAPEL] [--gap MM] [--borderless]
  quillon --delete-layout NOME
  quillon --list-layouts
  quillon --list-printers
  quillon --print-calibration [--printer NOME]
  quillon --set-offset IMPRESSORA DX DY

Imprime uma imagem repetida em todos os quadros de uma folha A4, espelhada
da esquerda para a direita. FOLHA: [--tiles LISTA] [--cut-marks] [--frame
ENQUADRAMENTO] [--no-mirror]. Sem opções,
abre a janela (com IMAGEM carregada, se for dada). As opções vão em qualquer
ordem, como "--opção valor" ou "--opção=valor".

Opções:
  --print IMAGEM     imprime IMAGEM na impressora escolhida (ou na padrão)
  --wait             com --print, acompanha o trabalho até a impressora dizer
                     que terminou: 0 se imprimiu, 1 se parou (e por quê), 3
                     se ficou retido na fila (e lá continua), 4 se saiu da
                     fila do servidor sem dizer como terminou
  --pdf SAIDA.pdf    grava a folha num PDF de uma página A4
  --preview SAIDA.png  desenha a folha como sairá na impressora (margens que
                     ela não imprime em cinza, o que ela corta em vermelho)
  --width PX         a largura do desenho de --preview (padrão: 1240, 150 dpi)
  --tiles LISTA      só estes quadros, contados em linhas de cima para baixo e
                     da esquerda para a direita a partir de 1 (ex.: 1-7,15)
  --cut-marks        marcas de corte em volta dos quadros
  --frame ENQUADRAMENTO  a parte da imagem em cada quadro: stretch (toda,
                     esticada; o padrão), fill (recorte centrado), face (o
                     rosto, como em foto 3x4) ou X,Y,W,H (em pixels da imagem)
  --no-mirror        sem espelhar (adesivos, fotos de documento)
  --print-calibration  imprime a folha de calibração da impressora
  --set-offset IMPRESSORA DX DY
                     guarda o ajuste da impressora em mm (para a direita e
                     para baixo; de -20 a 20; "0 0" remove)
  --layout NOME      o tamanho, exatamente como na lista (ex.: "3x3", "Cartão"),
                     ou um tamanho próprio guardado
  --tile LxA         em vez de --layout: quadros de L x A mm, quantos couberem
  --paper PAPEL      com --tile: A4 (o padrão), A5, A6, Carta, 10x15, 13x18 ou
                     LxA em mm; o papel da impressora que tem esse tamanho
  --gap MM           com --tile: o espaço entre os quadros (padrão: 2 mm)
  --borderless       com --tile: papel sem bordas, se a impressora tiver
  --save-layout NOME guarda --tile, --paper, --gap e --borderless como o
                     tamanho NOME, que a janela e --layout passam a oferecer
  --delete-layout NOME  apaga um tamanho próprio guardado
  --copies TEXTO     o número de cópias (padrão: 1)
  --printer NOME     a impressora, exatamente como em --list-printers
  --list-layouts     lista os tamanhos
  --list-printers    lista as impressoras instaladas (a atual tem um *), com
                     as margens do A4 e se imprimem A4 sem bordas
  -h, --help         mostra esta ajuda
  -v, --version      mostra a versão

Quadros que a impressora não consegue imprimir inteiros, e um tamanho sem
bordas numa impressora sem A4 sem bordas, são avisados numa linha
"Aviso: ..." na saída de erros, e a folha é impressa assim mesmo.

Saída: 0 se tudo deu certo; 1 se houve um erro (mostrado como "Erro N: ...");
2 se a linha de comando está errada; 3 e 4: veja --wait.
)";

constexpr int MinPreviewWidth = 100;
constexpr int MaxPreviewWidth = 10000;

// The options, and whether each takes a value.
struct KnownOption {
    const char* name;
    bool value;
};
// clang-format off
constexpr KnownOption knownOptions[] = {
    {"print", true},   {"pdf", true},     {"preview", true},  {"width", true},
    {"tiles", true},   {"cut-marks", false}, {"print-calibration", false},
    {"set-offset", false}, {"layout", true}, {"copies", true}, {"printer", true},
    {"list-layouts", false}, {"list-printers", false}, {"help", false}, {"version", false},
    {"frame", true}, {"no-mirror", false}, {"wait", false},
    {"tile", true}, {"paper", true}, {"gap", true}, {"borderless", false},
    {"save-layout", true}, {"delete-layout", true},
};
// clang-format on

const KnownOption* findOption(const QString& name) {
    for (const auto& o : knownOptions)
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

// The options as given: each name with its value, in order.
struct Given {
    QHash<QString, QString> values;
    QStringList order;
    QStringList positional;
    QStringList offset; // --set-offset's three values
    bool has(const char* name) const { return values.contains(QLatin1String(name)); }
    QString value(const char* name) const { return values.value(QLatin1String(name)); }
};

std::variant<Given, UsageError> readOptions(const QStringList& arguments) {
    Given given;
    bool optionsEnd = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (optionsEnd || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            given.positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnd = true;
            continue;
        }
        QString name;
        std::optional<QString> inlineValue;
        if (a == QLatin1String("-h"))
            name = QStringLiteral("help");
        else if (a == QLatin1String("-v"))
            name = QStringLiteral("version");
        else if (a.startsWith(QLatin1String("--"))) {
            name = a.mid(2).section(QLatin1Char('='), 0, 0);
            if (a.contains(QLatin1Char('=')))
                inlineValue = a.section(QLatin1Char('='), 1);
        } else {
            return UsageError{QStringLiteral("opção desconhecida: %1").arg(a)};
        }
        const KnownOption* known = findOption(name);
        if (!known)
            return UsageError{QStringLiteral("opção desconhecida: --%1").arg(name)};
        if (name == QLatin1String("set-offset")) {
            // Its values may be negative, "-1,5": taken as they come, not as options.
            if (inlineValue || i + 3 >= arguments.size())
                return UsageError{QStringLiteral("use: quillon --set-offset IMPRESSORA DX DY")};
            given.offset = arguments.mid(i + 1, 3);
            i += 3;
            given.values.insert(name, QString());
            given.order << name;
            continue;
        }
        QString value;
        if (known->value) {
            if (inlineValue)
                value = *inlineValue;
            else if (i + 1 < arguments.size())
                value = arguments.at(++i);
            else
                return UsageError{QStringLiteral("falta o valor de --%1").arg(name)};
        } else if (inlineValue) {
            return UsageError{QStringLiteral("--%1 não leva valor").arg(name)};
        }
        given.values.insert(name, value);
        given.order << name;
    }
    return given;
}

} // namespace

QString usageText() {
    return QString::fromUtf8(helpText);
}

void writeUsageError(QTextStream& err, const UsageError& error) {
    err << "quillon: " << error.why << "\nUse quillon --help.\n";
    err.flush();
}

std::variant<CommandLine, UsageError> parseCommandLine(const QStringList& arguments) {
    auto read = readOptions(arguments);
    if (auto* error = std::get_if<UsageError>(&read))
        return *error;
    const Given& g = std::get<Given>(read);
    CommandLine c;
    if (g.has("help")) {
        c.mode = CommandLine::Mode::Help;
        return c;
    }
    if (g.has("version")) {
        c.mode = CommandLine::Mode::Version;
        return c;
    }

    using Mode = CommandLine::Mode;
    const std::pair<const char*, Mode> modes[] = {
        {"print", Mode::Print},
        {"pdf", Mode::Pdf},
        {"preview", Mode::Preview},
        {"print-calibration", Mode::Calibration},
        {"set-offset", Mode::SetOffset},
        {"save-layout", Mode::SaveLayout},
        {"delete-layout", Mode::DeleteLayout},
        {"list-layouts", Mode::ListLayouts},
        {"list-printers", Mode::ListPrinters},
    };
    int chosen = 0;
    for (const auto& [name, mode] : modes)
        if (g.has(name)) {
            c.mode = mode;
            ++chosen;
        }
    if (chosen > 1)
        return UsageError{QStringLiteral("escolha só uma de --print, --pdf, --preview, "
                                         "--print-calibration, --set-offset, --list-layouts e "
                                         "--list-printers.")};
    // Each option with the modes it goes with.
    const bool sheet = c.mode == Mode::Print || c.mode == Mode::Pdf || c.mode == Mode::Preview;
    if ((g.has("tiles") || g.has("cut-marks") || g.has("layout") || g.has("frame") ||
         g.has("no-mirror")) &&
        !sheet)
        return UsageError{QStringLiteral("--layout, --tiles, --cut-marks, --frame e --no-mirror "
                                         "vão com --print, --pdf ou --preview.")};
    if (g.has("copies") && c.mode != Mode::Print)
        return UsageError{QStringLiteral("--copies vai com --print.")};
    if (g.has("wait") && c.mode != Mode::Print)
        return UsageError{QStringLiteral("--wait vai com --print.")};
    c.wait = g.has("wait");
    if (g.has("printer") && c.mode != Mode::Print && c.mode != Mode::Preview &&
        c.mode != Mode::Calibration)
        return UsageError{
            QStringLiteral("--printer vai com --print, --preview ou --print-calibration.")};
    if (g.has("width") && c.mode != Mode::Preview)
        return UsageError{QStringLiteral("--width vai com --preview.")};
    // A layout of one's own, given by its sizes.
    const bool saving = c.mode == Mode::SaveLayout;
    if ((g.has("paper") || g.has("gap") || g.has("borderless")) && !g.has("tile"))
        return UsageError{QStringLiteral("--paper, --gap e --borderless vão com --tile.")};
    if (g.has("tile")) {
        if (!sheet && !saving)
            return UsageError{
                QStringLiteral("--tile vai com --print, --pdf, --preview ou --save-layout.")};
        if (g.has("layout"))
            return UsageError{QStringLiteral("dê --layout ou --tile, não os dois.")};
        TamanhoProprio t;
        t.nome = saving ? g.value("save-layout") : QStringLiteral("--tile");
        const auto tile = leMedidas(g.value("tile"));
        if (!tile)
            return UsageError{QStringLiteral("--tile: \u201c%1\u201d não é LxA em mm "
                                             "positivos (ex.: 35x45).")
                                  .arg(g.value("tile"))};
        t.larguraMm = tile->width();
        t.alturaMm = tile->height();
        if (g.has("paper")) {
            t.papel = g.value("paper").trimmed();
            if (!lePapel(t.papel))
                return UsageError{QStringLiteral("--paper: \u201c%1\u201d não é A4, A5, A6, "
                                                 "Carta, 10x15, 13x18 nem LxA em mm.")
                                      .arg(t.papel)};
        }
        if (g.has("gap")) {
            bool ok = false;
            QString gap = g.value("gap").trimmed();
            t.espacoMm = gap.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (!ok || !(t.espacoMm >= 0) || t.espacoMm > 100)
                return UsageError{QStringLiteral("--gap: \u201c%1\u201d não é um espaço em mm "
                                                 "(de 0 a 100).")
                                      .arg(g.value("gap"))};
        }
        t.semBordas = g.has("borderless");
        c.proprio = t;
    } else if (saving) {
        return UsageError{QStringLiteral("--save-layout pede --tile LxA.")};
    }

    c.printer = g.value("printer");
    switch (c.mode) {
    case Mode::Window:
        if (g.positional.size() > 1)
            return UsageError{QStringLiteral("dê no máximo uma imagem para abrir.")};
        c.picture = g.positional.value(0);
        return c;
    case Mode::SaveLayout:
    case Mode::DeleteLayout: {
        if (!g.positional.isEmpty())
            return UsageError{QStringLiteral("argumento a mais: %1").arg(g.positional.first())};
        c.layout = g.value(saving ? "save-layout" : "delete-layout").trimmed();
        if (c.layout.isEmpty() || c.layout.contains(QLatin1Char('\t')))
            return UsageError{QStringLiteral("dê um nome ao tamanho.")};
        // The thirteen keep their names.
        if (tamanhoPorNome(c.layout))
            return UsageError{
                QStringLiteral("\u201c%1\u201d é um dos tamanhos de sempre; escolha outro nome.")
                    .arg(c.layout)};
        return c;
    }
    case Mode::SetOffset: {
        if (!g.positional.isEmpty())
            return UsageError{QStringLiteral("argumento a mais: %1").arg(g.positional.first())};
        c.printer = g.offset.at(0);
        const auto dx = leMilimetros(g.offset.at(1));
        const auto dy = leMilimetros(g.offset.at(2));
        if (!dx || !dy)
            return UsageError{
                QStringLiteral("--set-offset: DX e DY devem ser números em mm (ex.: 1,5 -0,5).")};
        c.offsetX = *dx;
        c.offsetY = *dy;
        return c;
    }
    case Mode::Calibration:
    case Mode::ListLayouts:
    case Mode::ListPrinters:
        if (!g.positional.isEmpty())
            return UsageError{QStringLiteral("argumento a mais: %1").arg(g.positional.first())};
        return c;
    case Mode::Print:
        if (!g.positional.isEmpty())
            return UsageError{QStringLiteral("argumento a mais: %1").arg(g.positional.first())};
        c.picture = g.value("print");
        if (g.has("copies"))
            c.copies = g.value("copies");
        break;
    case Mode::Pdf:
    case Mode::Preview: {
        const char* name = c.mode == Mode::Pdf ? "--pdf" : "--preview";
        if (g.positional.size() != 1)
            return UsageError{QStringLiteral("%1 pede uma imagem.").arg(QLatin1String(name))};
        c.picture = g.positional.first();
        c.output = g.value(c.mode == Mode::Pdf ? "pdf" : "preview");
        if (g.has("width")) {
            bool ok = false;
            c.width = g.value("width").toInt(&ok);
            if (!ok || c.width < MinPreviewWidth || c.width > MaxPreviewWidth)
                return UsageError{QStringLiteral("--width deve ser um número de %1 a %2.")
                                      .arg(MinPreviewWidth)
                                      .arg(MaxPreviewWidth)};
        }
        break;
    }
    case Mode::Help:
    case Mode::Version:
        return c;
    }
    if (!g.has("layout") && !c.proprio)
        return UsageError{QStringLiteral("falta --layout (ou --tile).")};
    c.layout = g.value("layout");
    const Tamanho* tamanho = c.proprio ? nullptr : tamanhoPorNome(c.layout);
    c.cutMarks = g.has("cut-marks");
    c.mirror = !g.has("no-mirror");
    if (g.has("frame")) {
        c.frame = g.value("frame");
        const auto frame = leEnquadramento(c.frame);
        if (!frame || (frame->mode == Enquadramento::Manual && frame->rect.isEmpty()))
            return UsageError{QStringLiteral("--frame: \u201c%1\u201d não é stretch, fill, face "
                                             "nem X,Y,W,H positivos.")
                                  .arg(c.frame)};
    }
    if (g.has("tiles")) {
        c.tiles = g.value("tiles");
        // One's own layout has as many tiles as fit: its list is read with the sheet.
        if (tamanho && leQuadros(c.tiles, *tamanho).isEmpty())
            return UsageError{QStringLiteral("--tiles: \u201c%1\u201d não é uma lista de quadros "
                                             "de 1 a %2 (ex.: 1-7,15).")
                                  .arg(c.tiles)
                                  .arg(tamanho->tiles())};
        if (!tamanho && c.tiles.trimmed().isEmpty())
            return UsageError{QStringLiteral("--tiles: a lista está vazia.")};
    }
    return c;
}

namespace {

int runtimeError(QTextStream& err, const RuntimeError& error) {
    err << error.message() << '\n';
    err.flush();
    return 1;
}

// A printer named on the command line must be installed now.
void selectPrinter(QtPlatform& platform, const QString& name) {
    if (!platform.printerNames().contains(name))
        throw RuntimeError(ErrorCode::PrinterError,
                           QStringLiteral("%1: a impressora não existe.").arg(name));
    platform.setCurrentPrinter(name);
}

// Printed (or drawn) all the same: the positions are the layout's, and the user decides.
void warn(QTextStream& err, const Sheet& sheet) {
    for (const QString& aviso : avisos(sheet))
        err << aviso << ".\n";
    err.flush();
}

// The current printer's papers; with no printer installed, a page that is
// printable to its edges, as a file's.
PrinterGeometry previewGeometry(QtPlatform& platform) {
    const QString printer = platform.currentPrinterName();
    if (printer.isEmpty())
        return wholePageA4();
    return platform.printerGeometry(printer);
}

// The sheet drawn as it will print, on an A4 paper `width` pixels wide,
// written beside the file and renamed over it once whole.
void writePreview(const QString& path, const Sheet& sheet, const Picture& picture, int width) {
    // The sheet's own paper, `width` pixels wide: A4, or 10 x 15, ...
    const QSize size(width, int(std::lround(width * sheet.papel.height() / sheet.papel.width())));
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: não há memória para o desenho.").arg(path));
    const QRectF paper(QPointF(0, 0), QSizeF(size));
    QPainter painter(&image);
    const QSize tile = tilePixels(sheet, paper);
    // The frame's part, already cut out at the tile's pixels.
    const QImage part = picture.part(sheet.frame, tile);
    drawSheet(painter, paper, sheet, tileImage(part, part.size(), QRectF(), sheet.mirror, tile));
    painter.end();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: %2").arg(path, file.errorString()));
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

// The part of the picture every tile shows. A face not found, or a
// detector that cannot run, falls back to the centred crop, and says so.
QRectF frameFor(const FrameChoice& choice, const Picture& picture, QSize tile, QtPlatform& platform,
                QTextStream& err) {
    const QSizeF size = picture.size();
    const double aspect = double(tile.width()) / tile.height();
    switch (choice.mode) {
    case Enquadramento::Esticar:
        return {};
    case Enquadramento::Preencher:
        return recorteCentrado(size, aspect);
    case Enquadramento::Manual:
        return choice.rect;
    case Enquadramento::Rosto:
        break;
    }
    try {
        if (const auto face = platform.findFace(picture))
            return enquadraRosto(size, *face, aspect);
        err << "Aviso: nenhum rosto encontrado: recorte centrado.\n";
    } catch (const RuntimeError& error) {
        err << "Aviso: rosto não procurado (" << error.detail() << "): recorte centrado.\n";
    }
    err.flush();
    return recorteCentrado(size, aspect);
}

// Follows the job just sent through the window's own follower, once a
// second (first after 200 ms: a small job on an idle printer has often
// ended by then), saying each new line, until the follower decides: the
// exit code of its outcome. A job that failed is an error with its line.
int followJob(QtPlatform& platform, const FollowedJob& job, QTextStream& out) {
    JobFollower follower(1);
    follower.follow(job);
    QString said;
    for (int wait = 200;; wait = 1000) {
        QThread::msleep(wait);
        for (const FollowedJob& due : follower.toAsk())
            follower.take(due.id, askJob(platform, due));
        const JobFollower::Job& followed = follower.jobs().constFirst();
        if (followed.outcome == JobOutcome::Failed)
            throw RuntimeError(ErrorCode::PrinterError, followed.line);
        if (followed.line != said) {
            out << followed.line << '\n';
            out.flush();
            said = followed.line;
        }
        if (followed.outcome != JobOutcome::Following)
            return exitCode(followed.outcome);
    }
}

// Prints, writes or draws the sheet. A frame by numbers that leaves the
// picture is a usage error, known only once the picture is read.
std::optional<UsageError> runSheet(const CommandLine& c, QtPlatform& platform, QTextStream& out,
                                   QTextStream& err, int& exitCode) {
    using Mode = CommandLine::Mode;
    // A table's layout, one given by its sizes, or one the user saved.
    const Tamanho* tamanho = c.proprio ? nullptr : tamanhoPorNome(c.layout);
    std::optional<TamanhoProprio> proprio = c.proprio;
    if (!tamanho && !proprio) {
        for (const TamanhoProprio& t : tamanhosGuardados(platform))
            if (t.nome == c.layout)
                proprio = t;
        if (!proprio)
            return UsageError{
                QStringLiteral("tamanho desconhecido: \u201c%1\u201d (veja --list-layouts).")
                    .arg(c.layout)};
    }
    SheetOptions options;
    options.cutMarks = c.cutMarks;
    options.mirror = c.mirror;
    if (c.mode == Mode::Pdf)
        platform.setPdfOutput(c.output);
    else if (!c.printer.isEmpty())
        selectPrinter(platform, c.printer);
    const PrinterGeometry geometry =
        c.mode == Mode::Preview ? previewGeometry(platform) : platform.outputGeometry();
    auto lay = [&](const SheetOptions& o) {
        return tamanho ? montaFolha(*tamanho, geometry, o)
                       : montaFolhaPropria(*proprio, geometry, o);
    };
    if (!c.tiles.isEmpty()) {
        const Sheet grid = lay(options);
        options.printed = leQuadros(c.tiles, grid);
        if (options.printed.isEmpty() && grid.tiles.size() > 0)
            return UsageError{QStringLiteral("--tiles: \u201c%1\u201d não é uma lista de quadros "
                                             "de 1 a %2 (ex.: 1-7,15).")
                                  .arg(c.tiles)
                                  .arg(grid.tiles.size())};
    }
    const FrameChoice choice = *leEnquadramento(c.frame);
    // The detector's models load while the picture does.
    if (choice.mode == Enquadramento::Rosto)
        platform.prepareFaceSearch();
    const Picture picture = platform.loadPicture(c.picture);
    if (choice.mode == Enquadramento::Manual &&
        !QRectF(QPointF(), QSizeF(picture.size())).contains(choice.rect))
        return UsageError{QStringLiteral("--frame: %1 sai da imagem, que tem %2 x %3 pixels.")
                              .arg(c.frame)
                              .arg(picture.size().width())
                              .arg(picture.size().height())};
    const QSize tile = lay(options).quadro;
    if (!tile.isEmpty())
        options.frame = frameFor(choice, picture, tile, platform, err);
    const Sheet sheet = lay(options);
    if (c.mode == Mode::Preview) {
        // Drawn as it would print; a sheet that cannot print is an error here too.
        for (const QString& why : {sheet.semPapel, sheet.naoCabe})
            if (!why.isEmpty())
                throw RuntimeError(sheet.semPapel.isEmpty() ? ErrorCode::InvalidPropertyValue
                                                            : ErrorCode::PrinterError,
                                   why);
        writePreview(c.output, sheet, picture, c.width);
        warn(err, sheet);
        return std::nullopt;
    }
    PrintState state;
    imprime(platform, state, c.copies, sheet, [&] { return picture; });
    warn(err, sheet);
    if (c.mode == Mode::Print) {
        out << trabalhoEnviado(platform.lastJob(), state.Copias) << '\n';
        out.flush();
        if (c.wait)
            exitCode =
                followJob(platform,
                          {platform.lastJob(), platform.lastJobId(), state.Copias,
                           sheet.printer.isEmpty() ? platform.currentPrinterName() : sheet.printer},
                          out);
    }
    return std::nullopt;
}

} // namespace

int runCommandLine(const CommandLine& c, QtPlatform& platform, QTextStream& out, QTextStream& err) {
    using Mode = CommandLine::Mode;
    try {
        switch (c.mode) {
        case Mode::Help:
            out << usageText();
            break;
        case Mode::Version:
            out << "quillon " << QCoreApplication::applicationVersion() << '\n';
            break;
        case Mode::ListLayouts: {
            for (const auto& t : Tamanhos)
                out << t.nome().toString() << '\n';
            // One's own, each with what fits a whole page of its paper.
            for (const TamanhoProprio& t : tamanhosGuardados(platform)) {
                const Sheet page = montaFolhaPropria(t, wholePageA4());
                out << t.nome << " \u2014 " << descreveTamanho(t)
                    << QStringLiteral(" (%1 numa página inteira)").arg(page.tiles.size()) << '\n';
            }
            break;
        }
        case Mode::SaveLayout: {
            TamanhoProprio t = *c.proprio;
            t.nome = c.layout;
            guardaTamanho(platform, t);
            out << QStringLiteral("Tamanho %1 guardado: %2.").arg(t.nome, descreveTamanho(t))
                << '\n';
            break;
        }
        case Mode::DeleteLayout:
            if (!apagaTamanho(platform, c.layout))
                throw RuntimeError(
                    ErrorCode::InvalidPropertyValue,
                    QStringLiteral("Não há tamanho próprio chamado %1.").arg(c.layout));
            out << QStringLiteral("Tamanho %1 apagado.").arg(c.layout) << '\n';
            break;
        case Mode::ListPrinters:
            listPrinters(platform, out);
            break;
        case Mode::SetOffset: {
            const QPointF offset(c.offsetX, c.offsetY);
            calibraImpressora(platform, c.printer, offset);
            out << (offset.isNull() ? QStringLiteral("Ajuste de %1 removido.").arg(c.printer)
                                    : QStringLiteral("Ajuste de %1 guardado: X %2 mm, Y %3 mm.")
                                          .arg(c.printer, milimetrosComSinal(c.offsetX),
                                               milimetrosComSinal(c.offsetY)))
                << '\n';
            break;
        }
        case Mode::Calibration:
            if (!c.printer.isEmpty())
                selectPrinter(platform, c.printer);
            imprimeCalibracao(platform);
            out << trabalhoEnviado(platform.lastJob(), 1) << '\n';
            break;
        case Mode::Print:
        case Mode::Pdf:
        case Mode::Preview: {
            int exitCode = 0; // --wait's, for a job that did not print
            if (const auto usage = runSheet(c, platform, out, err, exitCode)) {
                writeUsageError(err, *usage);
                return 2;
            }
            if (exitCode != 0) {
                out.flush();
                return exitCode;
            }
            break;
        }
        case Mode::Window:
            break;
        }
    } catch (const RuntimeError& error) {
        return runtimeError(err, error);
    }
    out.flush();
    return 0;
}

} // namespace quillon
