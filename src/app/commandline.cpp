// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "frame.h"
#include "layouts.h"
#include "printjob.h"
#include "qtplatform.h"
#include "sheet.h"
#include "sheetcommand.h"
#include "sheetfile.h"
#include "sheettext.h"

#include <QCoreApplication>
#include <QLocale>

#include <optional>

namespace quillon {

namespace {

using Mode = CommandLine::Mode;

// Each mode gets one bit, at its enum value, and a set of modes is the OR of those bits. Every
// Mode value must stay below the bit width of unsigned, or the shift overflows.
constexpr unsigned bit(Mode mode) {
    return 1u << unsigned(mode);
}
// The modes that lay out a sheet of tiles. A row carrying this set is accepted by any of them,
// because checkCompanions tests bit(c.mode) against the row's modes. Mode::SaveLayout is not in
// the set, so rows that also serve --save-layout add its bit themselves.
constexpr unsigned SheetModes = bit(Mode::Print) | bit(Mode::Pdf) | bit(Mode::Preview) |
                                bit(Mode::Image) | bit(Mode::SaveSheet) | bit(Mode::Check);
// Every bit set. The help and version rows carry it, and modeOptions(AllModes) uses it to list
// every option that chooses a mode.
constexpr unsigned AllModes = ~0u;
// Where the pictures' colours are made: for a printer, a file, or the screen.
constexpr unsigned ColourModes =
    bit(Mode::Print) | bit(Mode::Pdf) | bit(Mode::Preview) | bit(Mode::Image);

// Nothing is a flag. Value takes one argument, either after '=' or the next word on the line.
// Offset takes the next three words exactly as they come, stores them in Given::offset, and never
// accepts an inline value.
enum class Takes { Nothing, Value, Offset };

// One row an option: what it takes, the mode it chooses (Window for none:
// the window is what no mode option chooses), the modes it goes with, an
// option it needs beside it, and its help. The help's lines are broken
// where they break on the screen; one that starts with a line break starts
// below the option's name.
struct OptionRow {
    // Written without dashes. It is matched exactly, case included, against what follows "--" up
    // to the first '='.
    const char* name;
    char letter; ///< its one-letter form, "-h"; 0 for none
    // How readOptions collects the option's argument, if it has one.
    Takes takes;
    // Used by usageText only when not null. The Offset case of readOptions also prints it in its
    // "use:" message.
    const char* value; ///< its value's name in the help
    // readMode counts every given row whose value here is not Mode::Window. Two or more such rows
    // are an error.
    Mode chooses;
    // A mask of bit() values. checkCompanions refuses the option whenever the chosen mode's bit is
    // missing here.
    unsigned modes;
    // Another row's name, without dashes, or nullptr. checkCompanions checks it only after the
    // modes. Rows can chain: --gamut needs --soft-proof, which needs --profile.
    const char* needs;
    // UTF-8 text that usageText trims and then indents at every '\n'.
    const char* help;
};

// clang-format off
constexpr OptionRow optionTable[] = {
    {"print",             0,   Takes::Value,   "IMAGEM",     Mode::Print,        bit(Mode::Print),        nullptr,
     "imprime IMAGEM na impressora escolhida (ou na padrão)"},
    {"copies",            0,   Takes::Value,   "TEXTO",      Mode::Window,       bit(Mode::Print),        nullptr,
     "o número de cópias (padrão: 1), escrito como no Brasil:\n"
     "2, ou 2,0; sem separador de milhar"},
    {"wait",              0,   Takes::Nothing, nullptr,      Mode::Window,       bit(Mode::Print),        nullptr,
     "com --print, acompanha o trabalho até a impressora dizer\n"
     "que terminou: 0 se imprimiu, 1 se parou (e por quê), 3\n"
     "se ficou retido na fila (e lá continua), 4 se saiu da\n"
     "fila do servidor sem dizer como terminou"},
    {"pdf",               0,   Takes::Value,   "SAIDA.pdf",  Mode::Pdf,          bit(Mode::Pdf),          nullptr,
     "grava a folha num PDF de uma página do tamanho do papel\n"
     "(A4 para os treze tamanhos), a página inteira como área\n"
     "de impressão"},
    {"preview",           0,   Takes::Value,   "SAIDA.png",  Mode::Preview,      bit(Mode::Preview),      nullptr,
     "desenha a folha como sairá na impressora (margens que\n"
     "ela não imprime em cinza, o que ela corta em vermelho);\n"
     "sem --printer e sem serviço de impressão, no papel inteiro"},
    {"width",             0,   Takes::Value,   "PX",         Mode::Window,       bit(Mode::Preview),      nullptr,
     "a largura do desenho de --preview (padrão: 1240)"},
    {"image",             0,   Takes::Value,   "SAIDA.jpg",  Mode::Image,        bit(Mode::Image),        nullptr,
     "grava a folha como uma imagem do tamanho do papel, para\n"
     "laboratórios de foto: JPEG, PNG ou TIFF pelo fim do nome\n"
     "(.jpg, .png, .tif), a folha de --pdf, com a resolução e\n"
     "o perfil sRGB gravados"},
    {"dpi",               0,   Takes::Value,   "N",          Mode::Window,       bit(Mode::Image),        nullptr,
     "a resolução de --image em pontos por polegada, de 100 a\n"
     "1200 (padrão: 300)"},
    {"layout",            0,   Takes::Value,   "NOME",       Mode::Window,       SheetModes,              nullptr,
     "o tamanho, exatamente como na lista (ex.: \"3x3\", \"Cartão\"),\n"
     "ou um tamanho próprio guardado"},
    {"id",                0,   Takes::Value,   "DOCUMENTO",  Mode::Window,       SheetModes,              nullptr,
     "em vez de --layout: fotos de um documento (veja\n"
     "--list-ids) no papel de --paper (padrão: 10x15, ou A4\n"
     "numa impressora sem 10x15), cada uma enquadrada no rosto\n"
     "pelas medidas do documento, com os olhos nivelados"},
    {"no-level",          0,   Takes::Nothing, nullptr,      Mode::Window,       SheetModes,              "id",
     "com --id: sem girar a foto para nivelar os olhos"},
    {"background",        0,   Takes::Value,   "FUNDO",      Mode::Window,       SheetModes,              nullptr,
     "com --id ou --frame face: keep (o fundo da foto; o\n"
     "padrão), white, grey ou blue (branco, cinza claro ou azul\n"
     "claro liso atrás da pessoa)"},
    {"face",              0,   Takes::Value,   "N",          Mode::Window,       SheetModes,              nullptr,
     "com --id ou --frame face, numa foto com várias pessoas:\n"
     "o rosto N, contados da esquerda a partir de 1 (--check\n"
     "diz quantos há); sem ela, o maior, o mais perto do meio"},
    {"check",             0,   Takes::Nothing, nullptr,      Mode::Check,        bit(Mode::Check),        "id",
     "com --id: diz o que o balcão recusaria em cada foto\n"
     "(resolução, cabeça, olhos, fundo, foco) e sai com 0"},
    {"list-ids",          0,   Takes::Nothing, nullptr,      Mode::ListIds,      bit(Mode::ListIds),      nullptr,
     "lista os documentos de --id e as medidas de cada um"},
    {"tile",              0,   Takes::Value,   "LxA",        Mode::Window,       SheetModes | bit(Mode::SaveLayout), nullptr,
     "em vez de --layout: quadros de L x A mm, quantos couberem\n"
     "(de 10 a 500 mm de cada lado)"},
    {"paper",             0,   Takes::Value,   "PAPEL",      Mode::Window,       SheetModes | bit(Mode::SaveLayout), nullptr,
     "com --tile ou --id: A4 (o padrão), A5, A6, Carta, 10x15, 13x18,\n"
     "Postal (10 x 14,8 cm) ou LxA em mm (até 500 mm); o papel da\n"
     "impressora que tem esse tamanho (10x15: o Postal onde não há 10x15)"},
    {"gap",               0,   Takes::Value,   "MM",         Mode::Window,       SheetModes | bit(Mode::SaveLayout), nullptr,
     "com --tile ou --id: o espaço entre os quadros (padrão:\n"
     "2 mm, até 100 mm), por onde se corta"},
    {"borderless",        0,   Takes::Nothing, nullptr,      Mode::Window,       SheetModes | bit(Mode::SaveLayout), "tile",
     "com --tile: papel sem bordas, se a impressora tiver"},
    {"upright",           0,   Takes::Nothing, nullptr,      Mode::Window,       SheetModes | bit(Mode::SaveLayout), nullptr,
     "com --tile ou --id: os quadros sempre em pé; sem ela, são girados\n"
     "quando assim cabem mais (cada foto sai igual)"},
    {"tiles",             0,   Takes::Value,   "LISTA",      Mode::Window,       SheetModes,              nullptr,
     "só estes quadros, contados em linhas de cima para baixo e\n"
     "da esquerda para a direita a partir de 1 (ex.: 1-7,15)"},
    {"count",             0,   Takes::Value,   "N",          Mode::Window,       SheetModes,              nullptr,
     "com várias imagens, quantos quadros cada uma tem: N para\n"
     "todas, ou um número para cada, na ordem (ex.: 4,2,3); as\n"
     "sem número repartem os quadros que sobram. Sem --count, as\n"
     "imagens repartem a folha em partes iguais"},
    {"sheet",             0,   Takes::Value,   "ARQUIVO.json", Mode::Window,     SheetModes,              nullptr,
     "em vez de IMAGEM... e do tamanho: a folha salva com\n"
     "--save-sheet ou \"Salvar folha...\" (imagens, tamanho,\n"
     "enquadramentos, quadros, espelho, marcas); uma imagem\n"
     "que sumiu ou mudou desde então é um erro"},
    {"save-sheet",        0,   Takes::Value,   "ARQUIVO.json", Mode::Window,     SheetModes,              nullptr,
     "salva a folha num arquivo JSON, para imprimir de novo\n"
     "com --sheet ou \"Abrir folha...\"; com --print, --pdf,\n"
     "--preview ou --image, além de fazer o que eles fazem;\n"
     "sozinha, só salva"},
    {"cut-marks",         0,   Takes::Nothing, nullptr,      Mode::Window,       SheetModes,              nullptr,
     "marcas de corte em volta dos quadros"},
    {"frame",             0,   Takes::Value,   "ENQUADRAMENTO", Mode::Window,    SheetModes,              nullptr,
     "a parte da imagem em cada quadro: stretch (toda,\n"
     "esticada; o padrão), fill (recorte centrado), face (o\n"
     "rosto, como em foto 3x4) ou X,Y,W,H (em pixels da imagem)"},
    {"no-mirror",         0,   Takes::Nothing, nullptr,      Mode::Window,       SheetModes,              nullptr,
     "sem espelhar (adesivos, fotos de documento)"},
    {"profile",           0,   Takes::Value,   "ARQUIVO.icc", Mode::Window,      ColourModes,             nullptr,
     "imprime pelo perfil de cor (ICC, RGB) da impressora e do\n"
     "papel: as fotos vão nas cores da impressora, e o serviço\n"
     "de impressão e o driver não as corrigem de novo; none: sem\n"
     "perfil (o driver cuida da cor). Com --print, sem ela: o\n"
     "perfil escolhido na janela para essa impressora e papel"},
    {"intent",            0,   Takes::Value,   "INTENCAO",   Mode::Window,       ColourModes,             nullptr,
     "com um perfil: relative (o padrão: as cores que a\n"
     "impressora alcança exatas, o preto o dela) ou perceptual\n"
     "(todas as cores aproximadas juntas, para fotos de cores\n"
     "que ela não alcança)"},
    {"soft-proof",        0,   Takes::Nothing, nullptr,      Mode::Window,       bit(Mode::Preview),      "profile",
     "com --preview e --profile: desenha a folha como sairá\n"
     "impressa pelo perfil, no branco do papel"},
    {"gamut",             0,   Takes::Nothing, nullptr,      Mode::Window,       bit(Mode::Preview),      "soft-proof",
     "com --soft-proof: pinta de magenta o que a impressora não\n"
     "alcança"},
    {"printer",           0,   Takes::Value,   "NOME",       Mode::Window,       bit(Mode::Print) | bit(Mode::Preview) | bit(Mode::Calibration), nullptr,
     "a impressora, exatamente como em --list-printers"},
    {"save-layout",       0,   Takes::Value,   "NOME",       Mode::SaveLayout,   bit(Mode::SaveLayout),   nullptr,
     "guarda --tile, --paper, --gap, --borderless e --upright\n"
     "como o tamanho NOME, que a janela e --layout passam a\n"
     "oferecer"},
    {"delete-layout",     0,   Takes::Value,   "NOME",       Mode::DeleteLayout, bit(Mode::DeleteLayout), nullptr,
     "apaga um tamanho próprio guardado"},
    {"list-layouts",      0,   Takes::Nothing, nullptr,      Mode::ListLayouts,  bit(Mode::ListLayouts),  nullptr,
     "lista os tamanhos"},
    {"list-printers",     0,   Takes::Nothing, nullptr,      Mode::ListPrinters, bit(Mode::ListPrinters), nullptr,
     "lista as impressoras instaladas (a atual tem um *), com\n"
     "as margens do A4, se imprimem A4 sem bordas e, numa\n"
     "linha abaixo, se estão paradas ou com problema, e por quê"},
    {"print-calibration", 0,   Takes::Nothing, nullptr,      Mode::Calibration,  bit(Mode::Calibration),  nullptr,
     "imprime a folha de calibração da impressora"},
    {"set-offset",        0,   Takes::Offset,  "IMPRESSORA DX DY", Mode::SetOffset, bit(Mode::SetOffset), nullptr,
     "\nguarda o ajuste da impressora em mm (para a direita e\n"
     "para baixo; de -20 a 20; \"0 0\" remove)"},
    {"help",              'h', Takes::Nothing, nullptr,      Mode::Help,         AllModes,                nullptr,
     "mostra esta ajuda"},
    {"version",           'v', Takes::Nothing, nullptr,      Mode::Version,      AllModes,                nullptr,
     "mostra a versão"},
};
// clang-format on

const char* const usageHead = R"(Uso:
  quillon [IMAGEM]
  quillon --print IMAGEM... (--layout NOME | TAMANHO) [--copies TEXTO] [--printer NOME] [--wait] [FOLHA]
  quillon --pdf SAIDA.pdf IMAGEM... (--layout NOME | TAMANHO) [FOLHA]
  quillon --preview SAIDA.png IMAGEM... (--layout NOME | TAMANHO) [--printer NOME] [--width PX] [FOLHA]
  quillon --image SAIDA.jpg IMAGEM... (--layout NOME | TAMANHO) [--dpi N] [FOLHA]
  quillon --save-sheet ARQUIVO.json IMAGEM... (--layout NOME | TAMANHO) [FOLHA]
  quillon --check IMAGEM... --id DOCUMENTO [--paper PAPEL] [--no-level] [--background FUNDO]
  quillon (--print | --pdf SAIDA.pdf | --preview SAIDA.png | --image SAIDA.jpg) --sheet ARQUIVO.json
  quillon --save-layout NOME TAMANHO
  quillon --delete-layout NOME
  quillon --list-layouts
  quillon --list-printers
  quillon --list-ids
  quillon --print-calibration [--printer NOME]
  quillon --set-offset IMPRESSORA DX DY

Imprime uma imagem repetida em todos os quadros de uma folha, espelhada da
esquerda para a direita: num dos treze tamanhos, folhas A4, ou num tamanho
próprio, no papel que ele pede. Várias imagens repartem os quadros (veja
--count). TAMANHO: --tile LxA [--paper PAPEL] [--gap MM]
[--borderless] [--upright]. FOLHA: [--tiles LISTA] [--cut-marks] [--frame ENQUADRAMENTO]
[--no-mirror] [--count N]. Sem opções, abre a janela (com IMAGEM carregada, se for dada).
As opções vão em qualquer ordem, como "--opção valor" ou "--opção=valor", e
cada uma uma vez só.

Opções:
)";

// usageText appends this after the generated option list. The codes it lists match runCommandLine:
// 1 for a RuntimeError, 2 for a usage error from the sheet command, and --wait's own code
// otherwise.
const char* const usageTail = R"(
Quadros que a impressora não consegue imprimir inteiros, e um tamanho sem
bordas numa impressora sem papel sem bordas, são avisados numa linha
"Aviso: ..." na saída de erros, e a folha é impressa assim mesmo.

Saída: 0 se tudo deu certo; 1 se houve um erro (mostrado como "Erro N: ...",
como uma imagem de --sheet que sumiu ou mudou); 2 se a linha de comando está
errada (ou o arquivo de --sheet estragado); 3 e 4: veja --wait.
)";

// The entry at the end of the window's list of layouts that opens the
// dialog for a new one: a layout of that name could never be chosen there.
const QString NewLayoutEntry = QStringLiteral("Novo tamanho...");

// A number of tiles for one picture: a shop's order of a thousand ID photos
// at most, and so a job of at most a thousand sheets.
constexpr int MaxCount = 1000;
// The inclusive bounds that readOutput gives readNumber for --width. A value outside them is a
// usage error, not a clamp.
constexpr int MinPreviewWidth = 100;
constexpr int MaxPreviewWidth = 10000;

// A linear search of the table by exact name, returning nullptr when the name is unknown.
// Given::has and Given::value look up their constant names here. The hash never holds a null key,
// so a misspelt name there simply reads as absent.
const OptionRow* findOption(const QString& name) {
    for (const auto& o : optionTable)
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

// Only rows with a nonzero letter can match. The o.letter test keeps rows without a letter from
// matching a NUL character.
const OptionRow* findLetter(QChar letter) {
    for (const auto& o : optionTable)
        if (o.letter && letter == QLatin1Char(o.letter))
            return &o;
    return nullptr;
}

// "print" becomes "--print", the form used in every message and in the help.
QString dashed(const char* name) {
    return QStringLiteral("--") + QLatin1String(name);
}

// "--a, --b ou --c", as a list is said.
QString spoken(const QStringList& names, const QString& last) {
    // With no names the result is an empty string, and with one name it is that name alone. For
    // example, {"--a", "--b", "--c"} with "ou" gives "--a, --b ou --c".
    if (names.size() < 2)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QLatin1Char(' ') + last +
           QLatin1Char(' ') + names.last();
}

// The options that choose one of `modes`, in the table's order.
QStringList modeOptions(unsigned modes) {
    // The Window, Help and Version rows are skipped. So even with AllModes, --help and --version
    // never appear in a "choose only one" list, and the order follows the table.
    QStringList names;
    for (const auto& o : optionTable)
        if (o.chooses != Mode::Window && o.chooses != Mode::Help && o.chooses != Mode::Version &&
            (modes & bit(o.chooses)))
            names << dashed(o.name);
    return names;
}

// The options as given: each one's value, in the order given.
struct Given {
    // Keyed by table row, so "-h" and "--help" are the same key. The value is empty for flags and
    // for a --print with no picture. A QHash keeps no order of arrival.
    QHash<const OptionRow*, QString> values;
    // Words that do not start with '-', a lone "-", and every word after "--".
    QStringList positional;
    // Filled only for --set-offset, and then always with exactly three strings.
    QStringList offset; // --set-offset's three values
    // True even when the value given is empty, as in "--gap=".
    bool has(const char* name) const { return values.contains(findOption(QLatin1String(name))); }
    // An empty string when the option is absent, which cannot be told apart from an empty value;
    // use has() for that.
    QString value(const char* name) const { return values.value(findOption(QLatin1String(name))); }
};

// Skips arguments[0], the program's name, and stops at the first error. Only the spelling is read
// here: which options fit together, and what their values mean, is decided later.
std::variant<Given, UsageError> readOptions(const QStringList& arguments) {
    // Filled as the words are read, then returned whole if no word is wrong.
    Given given;
    // Set by "--"; from then on nothing is read as an option.
    bool optionsEnd = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // A file whose name starts with '-' can still be given after "--", e.g. "-- -x.jpg".
        if (optionsEnd || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            given.positional << a;
            continue;
        }
        // The "--" itself is consumed and is never a positional argument.
        if (a == QLatin1String("--")) {
            optionsEnd = true;
            continue;
        }
        const OptionRow* option = nullptr;
        std::optional<QString> inlineValue;
        // For "--name=value" the name is what comes before the first '='. The option is looked up
        // before its value is considered.
        if (a.startsWith(QLatin1String("--"))) {
            const QString name = a.mid(2).section(QLatin1Char('='), 0, 0);
            option = findOption(name);
            if (!option)
                return UsageError{QStringLiteral("opção desconhecida: --%1").arg(name)};
            // Everything after the first '=' is the value: "--frame=a=b" gives "a=b", and "--gap="
            // gives an empty value that still counts as given.
            if (a.contains(QLatin1Char('=')))
                inlineValue = a.section(QLatin1Char('='), 1);
        } else if (a.size() == 2) {
            // Only a single dash with exactly one letter, as in "-h", is looked up. "-hv" or "-5"
            // falls through to the unknown-option error below.
            option = findLetter(a.at(1));
        }
        if (!option)
            return UsageError{QStringLiteral("opção desconhecida: %1").arg(a)};
        const QString name = dashed(option->name);
        // Checked by row, so "-h -h" and "-h --help" are both reported as repeats.
        if (given.values.contains(option))
            return UsageError{QStringLiteral("opção repetida: %1").arg(name)};
        QString value;
        switch (option->takes) {
        // Three more words must exist, so i + 3 must be a valid index. The words are copied even
        // when they start with '-', so "-0,5" reaches readMillimetres.
        case Takes::Offset:
            // Its values may be negative, "-1,5": taken as they come, not as options.
            if (inlineValue || i + 3 >= arguments.size())
                return UsageError{
                    QStringLiteral("use: quillon %1 %2").arg(name, QLatin1String(option->value))};
            given.offset = arguments.mid(i + 1, 3);
            // Skips the three values so the loop does not read them again.
            i += 3;
            break;
        case Takes::Value:
            // A next word is taken as the value even when it starts with '-', so "--gap -1"
            // reaches readGap and fails there. --print's value is left empty when it is the last
            // word or is followed by --sheet, and readOutput then requires --sheet.
            if (inlineValue)
                value = *inlineValue;
            // A saved sheet names the pictures: "--print --sheet F" prints it.
            else if (option->chooses == Mode::Print &&
                     (i + 1 == arguments.size() ||
                      arguments.at(i + 1) == QLatin1String("--sheet") ||
                      arguments.at(i + 1).startsWith(QLatin1String("--sheet="))))
                value.clear();
            else if (i + 1 < arguments.size())
                value = arguments.at(++i);
            else
                return UsageError{QStringLiteral("falta o valor de %1").arg(name)};
            break;
        // A flag is stored with an empty value; only an inline "=..." is refused.
        case Takes::Nothing:
            if (inlineValue)
                return UsageError{QStringLiteral("%1 não leva valor").arg(name)};
            break;
        }
        // Every option is stored here, including --set-offset, whose values live in Given::offset.
        given.values.insert(option, value);
    }
    return given;
}

// Used by the modes that take no pictures. It reports only the first leftover word.
std::optional<UsageError> noneLeft(const Given& g) {
    if (!g.positional.isEmpty())
        return UsageError{QStringLiteral("argumento a mais: %1").arg(g.positional.first())};
    return std::nullopt;
}

// --gap, in mm, a comma or a point before the decimals.
std::optional<UsageError> readGap(const Given& g, double& gapMm) {
    // When --gap is absent, gapMm keeps its caller's default.
    if (!g.has("gap"))
        return std::nullopt;
    bool ok = false;
    QString gap = g.value("gap").trimmed();
    const double mm = gap.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Written as !(mm >= 0) so that NaN ("nan") is refused along with negatives. The upper bound
    // is checked elsewhere: by outOfBounds for own layouts, and by readLayout against MaxGapMm for
    // --id.
    if (!ok || !(mm >= 0))
        return UsageError{
            QStringLiteral("--gap: \u201c%1\u201d não é um espaço em mm.").arg(g.value("gap"))};
    gapMm = mm;
    return std::nullopt;
}

// An own layout given by its sizes: read, and kept within the sizes a sheet may have.
std::variant<OwnLayout, UsageError> readOwnLayout(const Given& g, const QString& name) {
    // name is the --save-layout name, or "--tile" for a layout used only on this line.
    OwnLayout t;
    t.name = name;
    const auto tile = readTileSize(g.value("tile"));
    if (!tile)
        return UsageError{
            QStringLiteral("--tile: \u201c%1\u201d não é LxA em mm positivos (ex.: 35x45).")
                .arg(g.value("tile"))};
    // readTileSize has already refused text that is not LxA in positive millimetres.
    t.widthMm = tile->width();
    t.heightMm = tile->height();
    if (g.has("paper")) {
        // Kept as the trimmed text. readPaper only checks it here, and when --paper is absent the
        // OwnLayout's default stays.
        t.paper = g.value("paper").trimmed();
        if (!readPaper(t.paper))
            return UsageError{QStringLiteral("--paper: \u201c%1\u201d não é A4, A5, A6, Carta, "
                                             "10x15, 13x18, Postal nem LxA em mm.")
                                  .arg(t.paper)};
    }
    // When --gap is absent, t.gapMm keeps the OwnLayout's own default.
    if (const auto error = readGap(g, t.gapMm))
        return *error;
    t.borderless = g.has("borderless");
    t.upright = g.has("upright");
    // Refused here, before anything is laid out: a sheet of tiny tiles or a
    // huge paper would take the memory and the time of millions of tiles.
    if (const QString why = outOfBounds(t); !why.isEmpty())
        return UsageError{why + QLatin1Char('.')};
    return t;
}

} // namespace

// The locale for convertCopies: a comma before the decimals, "2,0". With RejectGroupSeparator,
// Qt's number reading refuses text that contains a thousands separator.
QLocale copiesLocale() {
    QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

// The fixed head, then one block per table row in table order, then the fixed tail.
QString usageText() {
    QString text = QString::fromUtf8(usageHead);
    // The help text starts at column 21. Every continuation line is indented by this many spaces.
    constexpr int HelpColumn = 21;
    const QString indent(HelpColumn, QLatin1Char(' '));
    for (const auto& o : optionTable) {
        QString left = QStringLiteral("  ");
        // A row with a letter shows both forms, "-h, --help".
        if (o.letter)
            left += QStringLiteral("-%1, ").arg(QLatin1Char(o.letter));
        left += dashed(o.name);
        if (o.value)
            left += QLatin1Char(' ') + QLatin1String(o.value);
        QString help = QString::fromUtf8(o.help);
        // A help that starts with '\n' goes on the next line, indented. A left part of up to 19
        // characters, such as "  --print IMAGEM" at 16, is padded to column 21. A longer one, such
        // as "  --delete-layout NOME" at 22, gets two spaces and its help on the same line.
        if (help.startsWith(QLatin1Char('\n')))
            left += QLatin1Char('\n') + indent;
        else if (left.size() <= HelpColumn - 2)
            left = left.leftJustified(HelpColumn);
        else
            left += QStringLiteral("  ");
        // trimmed() drops the leading '\n' that was already used above. Every inner line break
        // gets the indent.
        text += left + help.trimmed().replace(QLatin1Char('\n'), QLatin1Char('\n') + indent) +
                QLatin1Char('\n');
    }
    return text + QString::fromUtf8(usageTail);
}

// Flushed at once, because the caller returns its exit code straight after.
void writeUsageError(QTextStream& err, const UsageError& error) {
    err << "quillon: " << error.why << "\nUse quillon --help.\n";
    err.flush();
}

namespace {

using Usage = std::optional<UsageError>;

// The mode the options choose: at most one; --save-sheet alone only keeps the sheet.
Usage readMode(const Given& g, CommandLine& c) {
    // c.mode ends up as whichever choosing row the hash yields last. Since two or more are
    // refused, that order only matters when there is exactly one.
    int chosen = 0;
    for (auto it = g.values.keyBegin(); it != g.values.keyEnd(); ++it)
        if ((*it)->chooses != Mode::Window) {
            c.mode = (*it)->chooses;
            ++chosen;
        }
    // For example, "--pdf a.pdf --preview b.png" is refused, and the message lists every mode
    // option joined with "e".
    if (chosen > 1)
        return UsageError{QStringLiteral("escolha só uma de %1.")
                              .arg(spoken(modeOptions(AllModes), QStringLiteral("e")))};
    // The --save-sheet row chooses Window, so beside --print or another mode option it only adds
    // saving. Alone, it becomes the mode.
    if (chosen == 0 && g.has("save-sheet"))
        c.mode = Mode::SaveSheet;
    return std::nullopt;
}

// Each option goes with the modes of its row, and with what its row needs, in the table's order.
Usage checkCompanions(const Given& g, const CommandLine& c) {
    // Walks the table, not the line, so the first offending option in table order is the one
    // reported.
    for (const auto& o : optionTable) {
        if (!g.values.contains(&o))
            continue;
        // For example, --width with --pdf gives "--width vai com --preview.", since that row
        // carries only the Preview bit.
        if (!(o.modes & bit(c.mode))) {
            QStringList with = modeOptions(o.modes);
            // --save-sheet chooses its mode only when alone, so no row says it.
            if ((o.modes & bit(Mode::SaveSheet)) && qstrcmp(o.name, "save-sheet") != 0)
                with.insert(with.indexOf(QStringLiteral("--image")) + 1,
                            QStringLiteral("--save-sheet"));
            return UsageError{QStringLiteral("%1 vai com %2.")
                                  .arg(dashed(o.name), spoken(with, QStringLiteral("ou")))};
        }
        // Checked only after the modes, so an option in the wrong mode is reported for its mode
        // first.
        if (o.needs && !g.has(o.needs))
            return UsageError{
                QStringLiteral("%1 vai com %2.").arg(dashed(o.name), dashed(o.needs))};
    }
    // The three ways of giving a layout exclude one another.
    if (int(g.has("tile")) + int(g.has("layout")) + int(g.has("id")) > 1)
        return UsageError{QStringLiteral("dê só um de --layout, --tile e --id.")};
    // --borderless is not in this list because its row already needs --tile.
    for (const char* option : {"paper", "gap", "upright"})
        if (g.has(option) && !g.has("tile") && !g.has("id"))
            return UsageError{QStringLiteral("%1 vai com --tile ou --id.").arg(dashed(option))};
    return std::nullopt;
}

// --save-layout and --delete-layout: a name that is one's own, and for saving its sizes.
Usage readLayoutName(const Given& g, CommandLine& c) {
    // Naming a layout takes no pictures.
    if (const auto error = noneLeft(g))
        return error;
    const bool saving = c.mode == Mode::SaveLayout;
    // Trimmed, so "  Meu  " is saved or deleted as "Meu".
    c.layout = g.value(saving ? "save-layout" : "delete-layout").trimmed();
    // A name that contains a tab is refused in the same way as an empty one.
    if (c.layout.isEmpty() || c.layout.contains(QLatin1Char('\t')))
        return UsageError{QStringLiteral("dê um nome ao tamanho.")};
    // Names from the fixed table are refused for saving and deleting alike, each with its own
    // message.
    if (layoutByName(c.layout))
        return UsageError{
            saving ? QStringLiteral("\u201c%1\u201d é um dos treze tamanhos de sempre; escolha "
                                    "outro nome.")
                         .arg(c.layout)
                   : QStringLiteral("\u201c%1\u201d é um dos treze tamanhos de sempre, que não "
                                    "podem ser apagados; só os tamanhos próprios podem.")
                         .arg(c.layout)};
    if (!saving)
        return std::nullopt;
    // The window's "new layout" entry is refused in any letter case, since a layout with that name
    // could never be chosen in the list.
    if (c.layout.compare(NewLayoutEntry, Qt::CaseInsensitive) == 0)
        return UsageError{QStringLiteral("\u201c%1\u201d é a entrada da janela que cria "
                                         "tamanhos; escolha outro nome.")
                              .arg(c.layout)};
    // Saving needs the sizes; --paper, --gap and the flags are optional.
    if (!g.has("tile"))
        return UsageError{QStringLiteral("--save-layout pede --tile LxA.")};
    auto own = readOwnLayout(g, c.layout);
    if (auto* error = std::get_if<UsageError>(&own))
        return *error;
    // runCommandLine's SaveLayout case dereferences this without checking, so it relies on being
    // set here.
    c.ownLayout = std::get<OwnLayout>(own);
    return std::nullopt;
}

// The three words come from readOptions exactly as given: the printer's name, DX and DY.
Usage readOffset(const Given& g, CommandLine& c) {
    if (const auto error = noneLeft(g))
        return error;
    // The printer name is kept as is; it is not checked here against the installed printers.
    c.printer = g.offset.at(0);
    const auto dx = readMillimetres(g.offset.at(1));
    const auto dy = readMillimetres(g.offset.at(2));
    // Either value failing to parse refuses both.
    if (!dx || !dy)
        return UsageError{
            QStringLiteral("--set-offset: DX e DY devem ser números em mm (ex.: 1,5 -0,5).")};
    c.offsetX = *dx;
    c.offsetY = *dy;
    return std::nullopt;
}

// A number option within bounds, said as "--dpi deve ser um número de 100 a 1200.".
Usage readNumber(const Given& g, const char* option, int lo, int hi, int& value) {
    // When the option is absent, value keeps the caller's default.
    if (!g.has(option))
        return std::nullopt;
    bool ok = false;
    value = g.value(option).toInt(&ok);
    // Both bounds are inclusive. For example, "--width 50" gives "--width deve ser um número de
    // 100 a 10000."
    if (!ok || value < lo || value > hi)
        return UsageError{QStringLiteral("%1 deve ser um número de %2 a %3.")
                              .arg(dashed(option))
                              .arg(lo)
                              .arg(hi)};
    return std::nullopt;
}

// What a sheet mode prints, writes or draws: its pictures (or a saved
// sheet), its output file, and the copies read before anything is asked.
Usage readOutput(const Given& g, CommandLine& c) {
    // --print's own value is the first picture, unlike the other modes, whose value is the output.
    if (c.mode == Mode::Print) {
        c.picture = g.value("print");
        // More pictures may follow the first: they share the sheet.
        c.pictures = QStringList{c.picture} + g.positional;
        if (c.picture.isEmpty() && !g.has("sheet"))
            return UsageError{QStringLiteral("--print pede uma imagem (ou --sheet ARQUIVO.json).")};
        if (g.has("sheet") && !c.picture.isEmpty())
            return UsageError{
                QStringLiteral("--sheet já diz as imagens: %1 a mais.").arg(c.picture)};
        // Read before anything is sent, so a bad count is a usage error with exit 2 rather than a
        // RuntimeError from the job.
        if (g.has("copies")) {
            try {
                c.copies = convertCopies(g.value("copies"), copiesLocale());
            } catch (const RuntimeError& error) {
                return UsageError{QStringLiteral("--copies: %1").arg(error.detail())};
            }
        }
        return std::nullopt;
    }
    // The option whose value is this mode's output. --check is a flag, so its output is empty, and
    // in SaveSheet mode the output is the JSON path.
    const char* option = c.mode == Mode::Pdf       ? "pdf"
                         : c.mode == Mode::Preview ? "preview"
                         : c.mode == Mode::Image   ? "image"
                         : c.mode == Mode::Check   ? "check"
                                                   : "save-sheet";
    // Here the pictures are all positional; with --sheet, they may be missing.
    if (g.positional.isEmpty() && !g.has("sheet"))
        return UsageError{QStringLiteral("%1 pede uma imagem.").arg(dashed(option))};
    c.picture = g.positional.value(0);
    c.pictures = g.positional;
    c.output = g.value(option);
    // The format is chosen by the name's ending alone.
    if (c.mode == Mode::Image && !imageFileFormat(c.output))
        return UsageError{QStringLiteral("--image: \u201c%1\u201d deve terminar em .jpg, "
                                         ".jpeg, .png, .tif ou .tiff.")
                              .arg(c.output)};
    // Both are read in every sheet mode. checkCompanions has already limited --dpi to --image and
    // --width to --preview.
    if (const auto error = readNumber(g, "dpi", MinImageDpi, MaxImageDpi, c.dpi))
        return error;
    return readNumber(g, "width", MinPreviewWidth, MaxPreviewWidth, c.width);
}

// The saved sheet says all that makes the sheet; nothing on the line may say it twice.
Usage readSheetFileOption(const Given& g, CommandLine& c) {
    // parseCommandLine calls this only when --sheet is given, and then skips readLayout and
    // readFraming.
    c.sheetFile = g.value("sheet");
    if (!g.positional.isEmpty())
        return UsageError{
            QStringLiteral("--sheet já diz as imagens: %1 a mais.").arg(g.positional.first())};
    // Any option that describes the sheet would repeat what the file already holds, so each is
    // refused.
    for (const char* option : {"layout", "tile", "id", "tiles", "count", "cut-marks", "frame",
                               "no-mirror", "no-level", "background", "face"})
        if (g.has(option))
            return UsageError{QStringLiteral("%1 não vai com --sheet: a folha salva já o diz.")
                                  .arg(dashed(option))};
    // Removes the empty first entry that --print leaves when it is followed by --sheet.
    c.pictures.clear();
    c.picture.clear();
    return std::nullopt;
}

// The layout: a table's or a saved one's name, sizes of one's own, or an ID document's.
Usage readLayout(const Given& g, CommandLine& c) {
    // A one-off own layout, named "--tile" because it is not saved.
    if (g.has("tile")) {
        auto own = readOwnLayout(g, QStringLiteral("--tile"));
        if (auto* error = std::get_if<UsageError>(&own))
            return *error;
        c.ownLayout = std::get<OwnLayout>(own);
    } else if (g.has("id")) {
        c.idDocument = g.value("id").trimmed();
        // Checked against the known documents now, so a wrong name fails before any picture is
        // read.
        if (!idDocument(c.idDocument))
            return UsageError{QStringLiteral("--id: \u201c%1\u201d não é um documento conhecido "
                                             "(veja --list-ids).")
                                  .arg(c.idDocument)};
        c.level = !g.has("no-level");
        c.upright = g.has("upright");
        // A shop prints ID photos on 10 x 15 photo paper; a printer without it, on A4.
        c.paper = g.value("paper").trimmed();
        if (!c.paper.isEmpty() && !readPaper(c.paper))
            return UsageError{QStringLiteral("--paper: \u201c%1\u201d não é A4, A5, A6, Carta, "
                                             "10x15, 13x18, Postal nem LxA em mm.")
                                  .arg(c.paper)};
        // A shop leaves room to cut the photos apart.
        if (const auto error = readGap(g, c.gapMm))
            return error;
        // Own layouts get their gap bound from outOfBounds. An ID sheet has no OwnLayout, so its
        // gap is bounded here.
        if (c.gapMm > MaxGapMm)
            return UsageError{QStringLiteral("o espaço entre os quadros deve ser de 0 a %1 mm.")
                                  .arg(MaxGapMm)};
        // Set before readFraming runs, so its --background and --face checks accept an ID sheet as
        // framed on the face.
        c.frame = QStringLiteral("face");
    } else if (!g.has("layout")) {
        return UsageError{QStringLiteral("falta --layout (ou --tile, ou --id).")};
    }
    // Empty for --tile and --id. readFraming looks it up in the table only when neither of them
    // was given.
    c.layout = g.value("layout");
    return std::nullopt;
}

// Through which colour profile the pictures print, and how.
Usage readColour(const Given& g, CommandLine& c) {
    // A path, or "none"; an empty --profile value is refused.
    c.profile = g.value("profile");
    if (g.has("profile") && c.profile.isEmpty())
        return UsageError{QStringLiteral("--profile: falta o arquivo do perfil (ou none).")};
    // When --intent is absent, c.intent keeps its default.
    if (g.has("intent")) {
        RenderingIntent intent;
        if (!intentFromName(g.value("intent").trimmed(), intent))
            return UsageError{QStringLiteral("--intent: \u201c%1\u201d não é perceptual nem "
                                             "relative.")
                                  .arg(g.value("intent"))};
        c.intent = intent;
    }
    // Soft-proofing needs a real profile. --soft-proof's row only checks that --profile is
    // present, not what it says.
    if (g.has("soft-proof") && c.profile == QLatin1String("none"))
        return UsageError{QStringLiteral("--soft-proof precisa de um perfil em --profile.")};
    c.softProof = g.has("soft-proof");
    // Needs no check of its own: the table makes --gamut need --soft-proof.
    c.gamut = g.has("gamut");
    return std::nullopt;
}

// How the pictures go into the tiles: the frame, the background, the counts, the tiles.
Usage readFraming(const Given& g, CommandLine& c) {
    c.cutMarks = g.has("cut-marks");
    c.mirror = !g.has("no-mirror");
    if (g.has("frame")) {
        c.frame = g.value("frame");
        // A manual X,Y,W,H frame with an empty rectangle is refused like text that cannot be read.
        const auto frame = readFrame(c.frame);
        if (!frame || (frame->mode == FrameMode::Manual && frame->rect.isEmpty()))
            return UsageError{QStringLiteral("--frame: \u201c%1\u201d não é stretch, fill, face "
                                             "nem X,Y,W,H positivos.")
                                  .arg(c.frame)};
    }
    // keep is always accepted; any other background needs face framing, through --id or --frame
    // face.
    if (g.has("background")) {
        const auto background = readBackground(g.value("background").trimmed());
        if (!background)
            return UsageError{QStringLiteral("--background: \u201c%1\u201d não é keep, white, "
                                             "grey nem blue.")
                                  .arg(g.value("background"))};
        // The person is told from the background by the face.
        if (*background != Background::Keep && c.idDocument.isEmpty() &&
            c.frame != QLatin1String("face"))
            return UsageError{QStringLiteral("--background vai com --id ou --frame face.")};
        c.background = *background;
    }
    // 1-based on the line and stored 0-based: "--face 2" gives c.face = 1.
    if (g.has("face")) {
        bool ok = false;
        const int face = g.value("face").trimmed().toInt(&ok);
        if (!ok || face < 1 || face > MaxFacesInFile)
            return UsageError{QStringLiteral("--face: \u201c%1\u201d não é um número de rosto "
                                             "de 1 a %2.")
                                  .arg(g.value("face"))
                                  .arg(MaxFacesInFile)};
        // A face number only makes sense where the picture is framed on a face.
        if (c.idDocument.isEmpty() && c.frame != QLatin1String("face"))
            return UsageError{QStringLiteral("--face vai com --id ou --frame face.")};
        c.face = face - 1;
    }
    // Uses c.pictures, which readOutput filled earlier.
    if (g.has("count")) {
        // Each a whole number of tiles, one for every picture or one each.
        const QStringList numbers = g.value("count").split(QLatin1Char(','));
        // There may be fewer numbers than pictures, but never more.
        if (numbers.size() > c.pictures.size())
            return UsageError{QStringLiteral("--count: %1 números para %2 imagens.")
                                  .arg(numbers.size())
                                  .arg(c.pictures.size())};
        for (const QString& number : numbers) {
            bool ok = false;
            const int n = number.trimmed().toInt(&ok);
            // An empty item, as in "--count=" or "4,,2", fails toInt and is refused.
            if (!ok || n < 1 || n > MaxCount)
                return UsageError{QStringLiteral("--count: \u201c%1\u201d não é um número de "
                                                 "quadros de 1 a %2.")
                                      .arg(number)
                                      .arg(MaxCount)};
            c.counts << n;
        }
        // A single number applies to every picture: with three pictures, "--count 4" gives {4, 4,
        // 4}. With several numbers, counts holds only those given.
        if (numbers.size() == 1)
            c.counts = QVector<int>(c.pictures.size(), c.counts.first());
    }
    // Kept as text, to be read later with the sheet.
    if (g.has("tiles")) {
        c.tiles = g.value("tiles");
        // One's own layout has as many tiles as fit: its list is read with the sheet.
        const Tamanho* layout =
            c.ownLayout || !c.idDocument.isEmpty() ? nullptr : layoutByName(c.layout);
        if (layout && !readTileList(c.tiles, layout->tiles()))
            return UsageError{QStringLiteral("--tiles: \u201c%1\u201d não é uma lista de quadros "
                                             "de 1 a %2 (ex.: 1-7,15).")
                                  .arg(c.tiles)
                                  .arg(layout->tiles())};
        if (!layout && c.tiles.trimmed().isEmpty())
            return UsageError{QStringLiteral("--tiles: a lista está vazia.")};
    }
    return std::nullopt;
}

} // namespace

// The steps run in a fixed order and the first error wins: read the words, answer help or version,
// settle the mode, check the options' companions, then run the mode's readers.
std::variant<CommandLine, UsageError> parseCommandLine(const QStringList& arguments) {
    auto read = readOptions(arguments);
    if (auto* error = std::get_if<UsageError>(&read))
        return *error;
    const Given& g = std::get<Given>(read);
    CommandLine c;
    // Asking for help or the version is never wrong, whatever else is given.
    if (g.has("help") || g.has("version")) {
        c.mode = g.has("help") ? Mode::Help : Mode::Version;
        return c;
    }
    if (const auto error = readMode(g, c))
        return *error;
    if (const auto error = checkCompanions(g, c))
        return *error;
    // Read for every mode. checkCompanions has already refused --printer and --wait where their
    // rows do not allow them.
    c.printer = g.value("printer");
    c.wait = g.has("wait");
    std::optional<UsageError> error;
    switch (c.mode) {
    case Mode::Window:
        // The window opens at most one picture given on the line.
        if (g.positional.size() > 1)
            return UsageError{QStringLiteral("dê no máximo uma imagem para abrir.")};
        c.picture = g.positional.value(0);
        return c;
    case Mode::SaveLayout:
    case Mode::DeleteLayout:
        error = readLayoutName(g, c);
        break;
    case Mode::SetOffset:
        error = readOffset(g, c);
        break;
    case Mode::Calibration:
    case Mode::ListLayouts:
    case Mode::ListPrinters:
    case Mode::ListIds:
        error = noneLeft(g);
        break;
    case Mode::Print:
    case Mode::Pdf:
    case Mode::Preview:
    case Mode::Image:
    case Mode::SaveSheet:
    case Mode::Check:
        // The readers run in order because each uses earlier results: readFraming needs c.pictures
        // from readOutput, and c.idDocument, c.ownLayout, c.layout and c.frame from readLayout.
        c.saveSheet = g.value("save-sheet");
        error = readOutput(g, c);
        if (!error)
            error = readColour(g, c);
        if (!error && g.has("sheet"))
            error = readSheetFileOption(g, c);
        else if (!error)
            error = readLayout(g, c);
        // With --sheet, the framing is whatever the saved file says.
        if (!error && !g.has("sheet"))
            error = readFraming(g, c);
        break;
    case Mode::Help:
    case Mode::Version:
        break;
    }
    if (error)
        return *error;
    return c;
}

namespace {
// The message is written as it comes, and the exit code is always 1.
int runtimeError(QTextStream& err, const RuntimeError& error) {
    err << error.message() << '\n';
    err.flush();
    return 1;
}

} // namespace

// Runs a parsed CommandLine. A RuntimeError from any mode gives exit 1, a usage error from the
// sheet command gives 2, and a non-zero --wait code is returned as it is. Window mode does nothing
// here.
int runCommandLine(const CommandLine& c, QtPlatform& platform, QTextStream& out, QTextStream& err) {
    try {
        switch (c.mode) {
        case Mode::Help:
            out << usageText();
            break;
        case Mode::Version:
            out << "quillon " << QCoreApplication::applicationVersion() << '\n';
            break;
        case Mode::ListLayouts: {
            // The fixed layouts are listed by name, followed by each own layout with the number of
            // tiles that fit a whole A4 page.
            for (const auto& t : Tamanhos)
                out << t.name().toString() << '\n';
            // One's own, each with what fits a whole page of its paper.
            for (const OwnLayout& t : usableLayouts(platform, err)) {
                const Sheet page = laySheet(t, wholePageA4());
                out << t.name << " \u2014 " << describeLayout(t)
                    << QStringLiteral(" (%1 numa página inteira%2)")
                           .arg(page.tiles.size())
                           .arg(turnedSuffix(page))
                    << '\n';
            }
            break;
        }
        case Mode::SaveLayout: {
            // The name is taken from c.layout, the trimmed --save-layout name.
            OwnLayout t = *c.ownLayout;
            t.name = c.layout;
            saveLayout(platform, t);
            out << QStringLiteral("Tamanho %1 guardado: %2.").arg(t.name, describeLayout(t))
                << '\n';
            break;
        }
        case Mode::DeleteLayout:
            // Deleting a name that is not saved is a RuntimeError (exit 1), not a usage error.
            if (!deleteLayout(platform, c.layout))
                throw RuntimeError(
                    ErrorCode::InvalidPropertyValue,
                    QStringLiteral("Não há tamanho próprio chamado %1.").arg(c.layout));
            out << QStringLiteral("Tamanho %1 apagado.").arg(c.layout) << '\n';
            break;
        case Mode::ListPrinters:
            say(out, printerList(platform));
            break;
        case Mode::ListIds:
            say(out, idDocumentList());
            break;
        case Mode::SetOffset: {
            const QPointF offset(c.offsetX, c.offsetY);
            calibratePrinter(platform, c.printer, offset);
            // An offset of 0 0 is reported as removed rather than saved.
            out << (offset.isNull() ? QStringLiteral("Ajuste de %1 removido.").arg(c.printer)
                                    : QStringLiteral("Ajuste de %1 guardado: X %2 mm, Y %3 mm.")
                                          .arg(c.printer, signedMillimetres(c.offsetX),
                                               signedMillimetres(c.offsetY)))
                << '\n';
            break;
        }
        case Mode::Calibration:
            // Without --printer, the printer already selected stays as it is.
            if (!c.printer.isEmpty())
                selectPrinter(platform, c.printer);
            printCalibration(platform);
            // One sheet, the calibration sheet.
            out << jobSentLine(platform.lastJob(), 1) << '\n';
            break;
        case Mode::Print:
        case Mode::Pdf:
        case Mode::Preview:
        case Mode::Image:
        case Mode::SaveSheet:
        case Mode::Check: {
            // runSheetCommand sets this only for --wait.
            int exitCode = 0; // --wait's, for a job that did not print
            if (const auto usage = runSheetCommand(c, platform, out, err, exitCode)) {
                writeUsageError(err, *usage);
                return 2;
            }
            // Flushed here because this return skips the flush at the end.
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
