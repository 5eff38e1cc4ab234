// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the command line, and the executable where there is no display
// or no spooler to ask.
#include "commandline.h"
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace quillon;
using namespace quillon::test;

namespace {

// Puts the program name first, since parseCommandLine reads the list as a whole command line, and
// gives back the UsageError's text. An empty string means the line was accepted, which is what
// withinBounds checks for.
QString whyRefused(const QStringList& arguments) {
    const auto parsed = parseCommandLine(QStringList{QStringLiteral("quillon")} + arguments);
    if (const auto* error = std::get_if<UsageError>(&parsed))
        return error->why;
    return {};
}

// An X display that nothing listens on: no socket of that number.
QString displayNobodyListensOn() {
    // Counts up from 7391 and stops at the first number with no socket file under /tmp/.X11-unix.
    // For example, if X7391 exists and X7392 does not, it returns ":7392", a display that no local
    // X server serves.
    for (int n = 7391;; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            return QStringLiteral(":%1").arg(n);
}

// The outcome of one run. code stays -1 when the process did not finish within the wait or did not
// exit normally, so no expected exit code can match it by chance.
struct Ran {
    int code = -1;
    QString out, err;
};

// Runs quillon with `set` added to the environment and `unset` taken out of it.
Ran runIn(const QStringList& arguments, const QHash<QString, QString>& set,
          const QStringList& unset = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removal comes before insertion, so a name given in both `unset` and `set` ends up set.
    for (const QString& name : unset)
        env.remove(name);
    for (auto it = set.begin(); it != set.end(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.start(quillonExe(), arguments);
    Ran ran;
    // After 60 seconds it gives up and returns with code -1 and empty output.
    if (!process.waitForFinished(60000))
        return ran;
    ran.out = QString::fromUtf8(process.readAllStandardOutput());
    ran.err = QString::fromUtf8(process.readAllStandardError());
    // A crash reports -1 instead of whatever exit code Qt holds for it.
    ran.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return ran;
}

// Given as CUPS_SERVER so that the executable finds no spooler to ask.
const QString NoSpooler = QStringLiteral("/nonexistent/quillon/cups.sock");

} // namespace

// Checks command lines in two ways: in-process through parseCommandLine, and by running the built
// executable with a changed environment. m_dir lives as long as the test case, so m_picture stays
// on disk for every test.
class TestCommandLine : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_picture;

private slots:
    void initTestCase() {
        // Saved once, before any test, so every run of the executable has a real picture to read.
        // If saving fails, the whole case fails.
        m_picture = m_dir.filePath(QStringLiteral("quadrantes.png"));
        QVERIFY(quadrants().save(m_picture));
    }

    // Lines that cannot run, each said in the words of the option table.
    void refused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("why");
        // The same refusal for every row that names two modes, whichever two they are.
        const QString everyMode = QStringLiteral(
            "escolha só uma de --print, --pdf, --preview, --image, --check, --list-ids, "
            "--save-layout, --delete-layout, --list-layouts, --list-printers, --print-calibration "
            "e --set-offset.");
        // Counts are taken from 1 to 1000, so 0 and -2 get the same message as a word does.
        QTest::newRow("count zero")
            << QStringList{"--pdf", "o.pdf", "a.png", "b.png", "--layout", "3x3", "--count", "0"}
            << "--count: \u201c0\u201d não é um número de quadros de 1 a 1000.";
        QTest::newRow("count negative")
            << QStringList{"--pdf", "o.pdf", "a.png", "--layout", "3x3", "--count=-2"}
            << "--count: \u201c-2\u201d não é um número de quadros de 1 a 1000.";
        // There is one count per picture, so three counts for two pictures is refused, not cut
        // short.
        QTest::newRow("more counts than pictures")
            << QStringList{"--pdf",    "o.pdf", "a.png",   "b.png",
                           "--layout", "3x3",   "--count", "4,2,3"}
            << "--count: 3 números para 2 imagens.";
        QTest::newRow("count not a number")
            << QStringList{"--print", "a.png", "b.png", "--layout", "3x3", "--count", "quatro"}
            << "--count: \u201cquatro\u201d não é um número de quadros de 1 a 1000.";
        // An option given twice is refused even when its two values differ.
        QTest::newRow("picture given twice")
            << QStringList{"--print", "a.png", "--print", "b.png", "--layout", "3x3"}
            << "opção repetida: --print";
        QTest::newRow("flag given twice")
            << QStringList{"--pdf", "o.pdf",       "a.png",      "--layout",
                           "3x3",   "--cut-marks", "--cut-marks"}
            << "opção repetida: --cut-marks";
        // The "=" form and the separate-value form count as the same option, so mixing them is
        // still a repeat.
        QTest::newRow("both forms of one option")
            << QStringList{"--pdf", "o.pdf", "a.png", "--layout=3x3", "--layout", "3x3"}
            << "opção repetida: --layout";
        QTest::newRow("offset given twice")
            << QStringList{"--set-offset", "P", "1", "1", "--set-offset", "P", "2", "2"}
            << "opção repetida: --set-offset";
        QTest::newRow("saving while printing")
            << QStringList{"--save-layout", "X", "--tile", "35x45", "--print", "a.png"}
            << everyMode;
        QTest::newRow("deleting while listing")
            << QStringList{"--delete-layout", "X", "--list-layouts"} << everyMode;
        QTest::newRow("tile while listing")
            << QStringList{"--list-layouts", "--tile", "35x45"}
            << "--tile vai com --print, --pdf, --preview, --image, --save-sheet, --check ou --save-layout.";
        QTest::newRow("saving a sheet while listing")
            << QStringList{"--list-layouts", "--save-sheet", "s.json"}
            << "--save-sheet vai com --print, --pdf, --preview, --image ou --check.";
        // A saved sheet already holds its layout and pictures. A layout, a face or extra pictures
        // beside it are refused, and the refusal names the extra picture.
        QTest::newRow("saved sheet and a layout")
            << QStringList{"--pdf", "o.pdf", "--sheet", "s.json", "--layout", "3x3"}
            << "--layout não vai com --sheet: a folha salva já o diz.";
        QTest::newRow("saved sheet and pictures")
            << QStringList{"--print", "a.png", "--sheet", "s.json"}
            << "--sheet já diz as imagens: a.png a mais.";
        QTest::newRow("print with neither picture nor sheet")
            << QStringList{"--layout", "3x3", "--print"}
            << "--print pede uma imagem (ou --sheet ARQUIVO.json).";
        QTest::newRow("sheet saved alone, no layout")
            << QStringList{"--save-sheet", "s.json", "a.png"} << "falta --layout (ou --tile, ou --id).";
        QTest::newRow("printer while saving")
            << QStringList{"--save-layout", "X", "--tile", "35x45", "--printer", "P"}
            << "--printer vai com --print, --preview ou --print-calibration.";
        QTest::newRow("copies for a file")
            << QStringList{"--pdf", "o.pdf", "a.png", "--layout", "3x3", "--copies", "2"}
            << "--copies vai com --print.";
        QTest::newRow("gap without tile or id")
            << QStringList{"--pdf", "o.pdf", "a.png", "--layout", "3x3", "--gap", "1"}
            << "--gap vai com --tile ou --id.";
        QTest::newRow("upright without tile")
            << QStringList{"--pdf", "o.pdf", "a.png", "--layout", "3x3", "--upright"}
            << "--upright vai com --tile ou --id.";
        // The person is told from the background by the face: none is looked for.
        QTest::newRow("background without a face")
            << QStringList{"--pdf", "o.pdf", "a.png", "--layout", "3x3", "--background", "white"}
            << "--background vai com --id ou --frame face.";
        // Faces are numbered only where they are looked for, from 1.
        QTest::newRow("face without a face frame")
            << QStringList{"--pdf", "o.pdf", "a.png", "--layout", "3x3", "--face", "2"}
            << "--face vai com --id ou --frame face.";
        // Faces are numbered from 1, so 0 is out of range just as 1001 would be.
        QTest::newRow("face 0")
            << QStringList{"--pdf", "o.pdf", "a.png", "--id", "br-3x4", "--face", "0"}
            << "--face: \u201c0\u201d não é um número de rosto de 1 a 1000.";
        QTest::newRow("face with a saved sheet")
            << QStringList{"--pdf", "o.pdf", "--sheet", "f.json", "--face", "1"}
            << "--face não vai com --sheet: a folha salva já o diz.";
        // The 100 mm gap limit also holds for identity documents, not only for own tiles.
        QTest::newRow("document's gap over 10 cm")
            << QStringList{"--pdf", "o.pdf", "a.png", "--id", "br-3x4", "--gap", "101"}
            << "o espaço entre os quadros deve ser de 0 a 100 mm.";

        // A shared prefix ending in --copies, so each row adds only the value under test.
        const QStringList print{"--print", "a.png", "--layout", "3x3", "--copies"};
        QTest::newRow("no copies") << print + QStringList{"0"}
                                   << "--copies: O número de cópias deve ser pelo menos 1 (foi 0).";
        QTest::newRow("copies in words")
            << print + QStringList{"duas"}
            << "--copies: O número de cópias \u201cduas\u201d não é um número.";
        // A thousands separator is not read, so "1.000" is refused instead of being taken as one
        // thousand.
        QTest::newRow("thousands separator")
            << print + QStringList{"1.000"}
            << "--copies: O número de cópias \u201c1.000\u201d não é um número.";
        // A number that reads cleanly can still be refused as too large.
        QTest::newRow("copies past the counter")
            << print + QStringList{"40000"}
            << "--copies: O número de cópias \u201c40000\u201d é grande demais.";

        // Own sizes beyond what a sheet may have, on every mode that takes them.
        const QString tile = QStringLiteral("o quadro deve ter de 10 a 500 mm de cada lado.");
        const QString paper = QStringLiteral("o papel deve ter de 10 a 500 mm de cada lado.");
        // The same 10 to 500 mm bound holds on every mode: 0.01 is far below it, 9.9 is just below
        // and 500.5 is just above. Each gets the tile message, and the paper gets its own message.
        QTest::newRow("dust-sized tiles on a file")
            << QStringList{"--pdf", "o.pdf", "a.png", "--tile", "0.01x0.01", "--gap", "0"} << tile;
        QTest::newRow("tile just under 1 cm on a printer")
            << QStringList{"--print", "a.png", "--tile", "9.9x45"} << tile;
        QTest::newRow("tile over 50 cm in a drawing")
            << QStringList{"--preview", "o.png", "a.png", "--tile", "35x500.5"} << tile;
        QTest::newRow("a field of paper")
            << QStringList{"--print", "a.png", "--tile", "35x45", "--paper", "100000x100000"}
            << paper;
        // "100,5" is read with a decimal comma as 100.5 mm, which is just over the 100 mm gap
        // limit.
        QTest::newRow("gap over 10 cm")
            << QStringList{"--pdf", "o.pdf", "a.png", "--tile", "35x45", "--gap", "100,5"}
            << "o espaço entre os quadros deve ser de 0 a 100 mm.";
        QTest::newRow("saving dust-sized tiles")
            << QStringList{"--save-layout", "Pó", "--tile", "0.01x0.01", "--gap", "0"} << tile;
        QTest::newRow("saving a field of paper")
            << QStringList{"--save-layout", "Campo", "--tile", "35x45", "--paper", "501x600"}
            << paper;

        // Table layouts cannot be deleted; the message explains why.
        QTest::newRow("deleting a table layout")
            << QStringList{"--delete-layout", "3x3"}
            << "\u201c3x3\u201d é um dos treze tamanhos de sempre, que não podem ser apagados; "
               "só os tamanhos próprios podem.";
        // This name is refused because the window already uses it for its own entry.
        QTest::newRow("saving as the window's own entry")
            << QStringList{"--save-layout", "Novo tamanho...", "--tile", "35x45"}
            << "\u201cNovo tamanho...\u201d é a entrada da janela que cria tamanhos; escolha "
               "outro nome.";
    }
    // Compares the text exactly, so any change to a message's wording shows up here.
    void refused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, why);
        QCOMPARE(whyRefused(arguments), why);
    }

    // Sizes at the very bounds are taken.
    void withinBounds_data() {
        // Every bound is inclusive: tiles of 10 mm, 100 and 1200 dpi, 500 mm paper and a 100 mm
        // gap are all accepted.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("smallest tile, no gap")
            << QStringList{"--pdf", "o.pdf", "a.png", "--tile", "10x10", "--gap", "0"};
        QTest::newRow("lowest resolution")
            << QStringList{"--image", "o.jpg", "a.png", "--layout", "3x3", "--dpi", "100"};
        QTest::newRow("highest resolution")
            << QStringList{"--image", "o.tif", "a.png", "--layout", "3x3", "--dpi", "1200"};
        QTest::newRow("printing a saved sheet")
            << QStringList{"--print", "--sheet", "s.json", "--copies", "2"};
        // The mode may come last, and --sheet may take its value after "=".
        QTest::newRow("printing a saved sheet, mode last")
            << QStringList{"--sheet=s.json", "--print"};
        QTest::newRow("saving the sheet alone")
            << QStringList{"--save-sheet", "s.json", "a.png", "b.png", "--tile", "35x45"};
        QTest::newRow("background on a face frame")
            << QStringList{"--pdf",   "o.pdf", "a.png",        "--layout", "3x4",
                           "--frame", "face",  "--background", "grey"};
        // "keep" asks for no face work, so unlike a colour it needs neither --id nor a face frame.
        QTest::newRow("background kept, any frame")
            << QStringList{"--pdf", "o.pdf", "a.png", "--layout", "3x3", "--background", "keep"};
        QTest::newRow("largest paper and gap") << QStringList{
            "--save-layout", "Grande", "--tile", "500x500", "--paper", "500x500", "--gap", "100"};
    }
    void withinBounds() {
        QFETCH(QStringList, arguments);
        QCOMPARE(whyRefused(arguments), QString());
    }

    // --copies reads the same whatever the system's language.
    void copiesWhateverTheLocale_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("copies");
        QTest::addColumn<int>("count");
        QTest::newRow("plain number, American") << "en_US"
                                                << "2" << 2;
        // A comma is read as the decimal point even under en_US, and a half is rounded to the even
        // number: 2,5 becomes 2, while 3,5 under C becomes 4.
        QTest::newRow("decimal comma, American") << "en_US"
                                                 << "2,5" << 2; // half to even
        QTest::newRow("decimal comma, C") << "C"
                                          << "3,5" << 4;
        // Surrounding blanks are dropped, so " 7 " under de_DE gives 7.
        QTest::newRow("blanks, German") << "de_DE"
                                        << " 7 " << 7;
    }
    void copiesWhateverTheLocale() {
        QFETCH(QString, system);
        QFETCH(QString, copies);
        QFETCH(int, count);
        // The old default is put back before any check can fail, so a failing row cannot leave its
        // locale on later tests.
        const QLocale before;
        QLocale::setDefault(QLocale(system));
        const auto parsed = parseCommandLine(
            {"quillon", "--print", "a.png", "--layout", "3x3", "--copies", copies});
        QLocale::setDefault(before);
        const auto* line = std::get_if<CommandLine>(&parsed);
        // When the line is refused, the refusal's own text becomes the failure message.
        if (!line)
            QFAIL(qPrintable(std::get<UsageError>(parsed).why));
        QCOMPARE(int(line->copies), count);
    }

    // A copies count that cannot be is refused before the picture is read
    // or the spooler asked: neither exists here.
    void copiesBeforeAnythingElse() {
        // The picture does not exist, the printer is a made-up name and the spooler cannot be
        // reached. Getting exit 2 with the --copies message still proves the count was checked
        // before any of them was touched.
        const Ran ran = runIn({"--print", m_dir.filePath("nada.png"), "--layout", "3x3", "--copies",
                               "0", "--printer", "nenhuma"},
                              {{"CUPS_SERVER", NoSpooler}});
        QCOMPARE(ran.code, 2);
        QVERIFY2(ran.err.startsWith(QStringLiteral("quillon: --copies:")), qPrintable(ran.err));
    }

    // A job of more sheets than a job may take is refused from its counts,
    // before any picture is read: none of these exists.
    void tooManySheetsBeforeAnyPicture() {
        // A thousand picture paths, none of them created, each with a count of 1000: a million
        // frames in all.
        QStringList arguments{"--pdf", m_dir.filePath("muitas.pdf")};
        for (int i = 0; i < 1000; ++i)
            arguments << m_dir.filePath(QStringLiteral("cliente-%1.jpg").arg(i));
        arguments << "--layout" << "3x3" << "--count" << "1000";
        const Ran ran = runIn(arguments, {});
        // Exit 1 with the sheet count shows the job was refused from its counts alone. No PDF is
        // left behind.
        QCOMPARE(ran.code, 1);
        QVERIFY2(ran.err.contains(QStringLiteral("São 28572 folhas: mais de 1000 num trabalho.")),
                 qPrintable(ran.err));
        QVERIFY(!QFile::exists(m_dir.filePath("muitas.pdf")));
    }

    // --list-ids: each document with what its rule measures, as published
    // (inches in millimetres, to a tenth): the tile, the head's band to the
    // hair or to the skull, the eye line's band where the rule sets one.
    void listIds_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("measures");
        // Inches are shown in millimetres with a decimal comma: 2 in is 50,8 mm, 1 in is 25,4 mm,
        // and 1 3/8 in is 34,925 mm, shown as 34,9.
        QTest::newRow("us-2x2") << "us-2x2"
                                << "50,8 x 50,8 mm; cabeça de 25,4 a 34,9 mm, do queixo ao alto "
                                   "do cabelo; olhos de 28,6 a 34,9 mm acima da borda de baixo; "
                                   "fundo";
        QTest::newRow("uk-35x45") << "uk-35x45"
                                  << "35 x 45 mm; cabeça de 29 a 34 mm, do queixo ao alto do "
                                     "cabelo; fundo";
        QTest::newRow("icao-35x45") << "icao-35x45"
                                    << "35 x 45 mm; cabeça de 32 a 36 mm, do queixo ao alto do "
                                       "crânio (sem o cabelo); fundo";
    }
    void listIds() {
        QFETCH(QString, document);
        QFETCH(QString, measures);
        const Ran ran = runIn({"--list-ids"}, {});
        QCOMPARE(ran.code, 0);
        const QStringList lines = ran.out.split(QLatin1Char('\n'));
        // The space after the code stops a longer code that starts the same way from matching.
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
            return l.startsWith(document + QLatin1Char(' '));
        });
        QVERIFY2(line != lines.end(), qPrintable(ran.out));
        QVERIFY2(line->contains(measures), qPrintable(*line));
    }

    // The help speaks of every paper, not only of A4 sheets.
    void helpIsNotOnlyA4() {
        const QString help = usageText();
        // The first list holds phrases the help must no longer contain; the second holds options
        // it must mention.
        for (const char* stale : {"folha A4", "página A4"})
            QVERIFY2(!help.contains(QLatin1String(stale)), stale);
        for (const char* mode : {"--save-layout NOME", "--delete-layout NOME", "--paper PAPEL"})
            QVERIFY2(help.contains(QLatin1String(mode)), mode);
    }

    // A saved layout edited by hand beyond the sizes a sheet may have is
    // left out, and said; the others are listed and print.
    void savedLayoutOutOfBounds() {
        QTemporaryDir config;
        {
            QSettings ini(config.filePath(QStringLiteral("quillon/quillon.ini")),
                          QSettings::IniFormat);
            // The first entry carries tile sides below 10 mm, and the second carries sides within
            // bounds.
            ini.setValue(QStringLiteral("preferencias/tamanhos"),
                         QStringList{QStringLiteral("Pó\tA4\t0\t0.01\t0.01\t0"),
                                     QStringLiteral("Foto\t10x15\t0\t35\t45\t2")});
        }
        // XDG_CONFIG_HOME points the executable at this directory, where it finds
        // quillon/quillon.ini.
        const QHash<QString, QString> settings{{"XDG_CONFIG_HOME", config.path()}};
        Ran ran = runIn({"--list-layouts"}, settings);
        QCOMPARE(ran.code, 0);
        // "Foto" starts a line and is followed by a dash, while "Pó" appears nowhere in the
        // listing.
        QVERIFY2(ran.out.contains(QStringLiteral("\nFoto \u2014")) &&
                     !ran.out.contains(QStringLiteral("Pó")),
                 qPrintable(ran.out));
        const QString said = QStringLiteral("Aviso: o tamanho guardado Pó foi deixado de lado: o "
                                            "quadro deve ter de 10 a 500 mm de cada lado.\n");
        QVERIFY2(ran.err.contains(said), qPrintable(ran.err));
        const QString pdf = config.filePath(QStringLiteral("folha.pdf"));
        // Asking for the left-out layout by name ends in exit 2 with the same warning, and writes
        // no PDF. The layout that stayed still prints with exit 0.
        ran = runIn({"--pdf", pdf, m_picture, "--layout", "Pó"}, settings);
        QCOMPARE(ran.code, 2);
        QVERIFY2(ran.err.contains(said), qPrintable(ran.err));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(runIn({"--pdf", pdf, m_picture, "--layout", "Foto"}, settings).code, 0);
    }

    // With DISPLAY naming an X server that is not there, the command line
    // runs as it does anywhere; only the window needs it, and says so.
    void deadDisplay_data() {
        // Rows use PICTURE and names starting with OUT as placeholders; the test swaps in the
        // saved picture and a file in a fresh directory for each row.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err"); // a part of standard error
        QTest::newRow("list layouts") << QStringList{"--list-layouts"} << 0 << "";
        QTest::newRow("pdf") << QStringList{"--pdf", "OUT.pdf", "PICTURE", "--layout", "3x3"} << 0
                             << "";
        QTest::newRow("preview") << QStringList{"--preview", "OUT.png", "PICTURE", "--tile",
                                                "35x45",     "--paper", "10x15"}
                                 << 0 << "";
        QTest::newRow("wrong line")
            << QStringList{"--layuot", "3x3"} << 2 << "quillon: opção desconhecida: --layuot";
        // A picture alone opens the window, the only case that needs a display, so only this row
        // fails, with exit 1.
        QTest::newRow("window") << QStringList{"PICTURE"} << 1
                                << "quillon: não foi possível abrir a tela";
    }
    void deadDisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        QTemporaryDir dir;
        const QString output =
            dir.filePath(arguments.contains("--pdf") ? "folha.pdf" : "folha.png");
        arguments.replaceInStrings(QStringLiteral("PICTURE"), m_picture);
        // The anchored pattern replaces the whole argument, so "OUT.pdf" and "OUT.png" both become
        // the output path.
        arguments.replaceInStrings(QRegularExpression(QStringLiteral("^OUT\\..*")), output);
        const Ran ran =
            runIn(arguments, {{"DISPLAY", displayNobodyListensOn()}, {"CUPS_SERVER", NoSpooler}},
                  {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"});
        QCOMPARE(ran.code, exitCode);
        QVERIFY2(ran.err.contains(err), qPrintable(ran.err));
        // Only rows that wrote to a file check for it; arguments hold the output path only when an
        // OUT placeholder was replaced.
        if (arguments.contains(output))
            QVERIFY(QFile::exists(output));
    }

    // --preview with no spooler to ask draws the paper alone, as for a file,
    // and says no printer was asked; a printer named must still be asked.
    void previewWithoutASpooler_data() {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<int>("exitCode");
        // The width is always 1240 and the height follows the paper. 10 x 15 cm gives 1240 ×
        // 150/100 = 1860, and A4 gives 1240 × 297/210 = 1753.7, rounded to 1754.
        QTest::addColumn<QSize>("size"); // at 1240 pixels wide
        QTest::newRow("own layout on 10 x 15")
            << QStringList{"--tile", "35x45", "--paper", "10x15"} << 0 << QSize(1240, 1860);
        QTest::newRow("table layout on A4")
            << QStringList{"--layout", "3x3"} << 0 << QSize(1240, 1754);
        // A named printer must be asked, so with no spooler this row fails with exit 1 and no
        // size.
        QTest::newRow("printer named")
            << QStringList{"--tile", "35x45", "--paper", "10x15", "--printer", "quillon-a"} << 1
            << QSize();
    }
    void previewWithoutASpooler() {
        QFETCH(QStringList, layout);
        QFETCH(int, exitCode);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("folha.png"));
        const Ran ran =
            runIn(QStringList{"--preview", png, m_picture} + layout, {{"CUPS_SERVER", NoSpooler}});
        QCOMPARE(ran.code, exitCode);
        if (exitCode != 0) {
            QVERIFY2(ran.err.contains(QStringLiteral("Erro 482")), qPrintable(ran.err));
            // Hidden files are listed too, so not even a partly written file may remain.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
            return;
        }
        QVERIFY2(ran.err.contains(QStringLiteral("Aviso: nenhuma impressora consultada")),
                 qPrintable(ran.err));
        const QImage image(png);
        QCOMPARE(image.size(), size);
        // Printable to its edges: nothing shaded in the corner, as a printer's margin would be.
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
    }
};

// The test process itself needs no display; only the executables it starts meet the dead DISPLAY.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
