// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's PDF, read back with poppler's tools.
#include "fixtures.h"
#include "layouts.h"
#include "sheet.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace quillon::test;

namespace {
// How many images the PDF's pages place, and the distinct image objects they
// place, as pdfimages lists them.
std::pair<int, QSet<QString>> embeddedImages(const QString& pdf) {
    QString images;
    run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &images);
    QSet<QString> objects;
    int placements = 0;
    for (const QString& line : images.split('\n').mid(2)) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() > 11) {
            ++placements;
            objects << f[10];
        }
    }
    return {placements, objects};
}
} // namespace

class TestPdfOutput : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_picture;

private slots:
    void initTestCase() {
        QVERIFY(!quillonExe().isEmpty());
        m_picture = m_dir.filePath(QStringLiteral("quadrantes.png"));
        QVERIFY(quadrants().save(m_picture));
    }

    // Several pictures share the sheet: solid red, green and blue, each
    // found in the tiles the sharing rule gives it, each embedded once; with
    // numbers of tiles, as many pages as they need.
    void severalPictures_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("pages"); // the tiles in reading order: r, g, b, or - empty
        QTest::newRow("3x3 shared: 12, 12, 11")
            << QStringList{"--layout", "3x3"}
            << QStringList{QStringLiteral("r").repeated(12) + QStringLiteral("g").repeated(12) +
                           QStringLiteral("b").repeated(11)};
        QTest::newRow("8x8, 4, 2 and 3: two pages")
            << QStringList{"--layout", "8x8", "--count", "4,2,3"}
            << QStringList{"rrrrgg", "bbb---"};
        QTest::newRow("8x8, 2 of each, one page")
            << QStringList{"--layout", "8x8", "--count", "2"} << QStringList{"rrggbb"};
    }
    void severalPictures() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, pages);
        const QStringList pictures = solidPictures(m_dir.path(), QStringLiteral("rgb"));
        QCOMPARE(pictures.size(), 3);
        const QString pdf = m_dir.filePath(QStringLiteral("varias.pdf"));
        QString err;
        QCOMPARE(run(quillonExe(), QStringList{"--pdf", pdf} + pictures + options, nullptr, &err),
                 0);
        QString info;
        run(QStringLiteral("pdfinfo"), {pdf}, &info);
        QVERIFY2(info.contains(QStringLiteral("Pages:           %1").arg(pages.size())),
                 qPrintable(info));
        const quillon::Tamanho& layout = *quillon::layoutByName(options.at(1));
        const quillon::Sheet grid = quillon::laySheet(layout, quillon::wholePageA4());
        for (int p = 0; p < pages.size(); ++p) {
            const QImage page = rasterise(pdf, 72, p + 1);
            for (int i = 0; i < grid.tiles.size(); ++i) {
                const QPoint centre = grid.tileOnPage(i).center().toPoint();
                const QColor c = page.pixelColor(centre);
                const QChar seen = c.red() > 200 && c.green() < 60   ? u'r'
                                   : c.green() > 200 && c.red() < 60 ? u'g'
                                   : c.blue() > 200 && c.red() < 60  ? u'b'
                                   : c.lightness() > 240             ? u'-'
                                                                     : u'?';
                QCOMPARE(seen, pages.at(p).at(grid.numbers.at(i) - 1));
            }
        }
        // Each picture's image once in the document, however many tiles show it.
        QCOMPARE(embeddedImages(pdf).second.size(), 3);
    }

    void onePageWithThePictureOnce() {
        const QString pdf = m_dir.filePath(QStringLiteral("folha.pdf"));
        QString err;
        QCOMPARE(run(quillonExe(), {"--pdf", pdf, m_picture, "--layout", "2x2 Sem Bordas"}, nullptr,
                     &err),
                 0);
        QCOMPARE(err.trimmed(), QString());
        QString info;
        run(QStringLiteral("pdfinfo"), {pdf}, &info);
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        QVERIFY(info.contains(QStringLiteral("595 x 842 pts (A4)")));

        const auto [placements, objects] = embeddedImages(pdf);
        QCOMPARE(placements, 140);
        QCOMPARE(objects.size(), 1);
    }

    void tilesAtTheirTwips() {
        const QString pdf = m_dir.filePath(QStringLiteral("3x3.pdf"));
        QCOMPARE(run(quillonExe(), {"--pdf", pdf, m_picture, "--layout", "3x3"}), 0);
        // At 144 dpi a pixel is 10 twips; the drawing area is the whole page.
        const QImage page = rasterise(pdf, 144);
        QCOMPARE(page.size(), QSize(1190, 1684));
        QVERIFY(near(page.pixelColor(54, 100), Qt::white, 10));
        QVERIFY(near(page.pixelColor(60, 100), TopRight, 10));
        QVERIFY(near(page.pixelColor(224, 100), TopLeft, 10));
        QVERIFY(near(page.pixelColor(230, 100), Qt::white, 10));
        // Last tile: x 9639..11340, y 14175..15876.
        QVERIFY(near(page.pixelColor(1000, 1450), TopRight, 10));
        QVERIFY(near(page.pixelColor(1120, 1570), BottomLeft, 10));
        QVERIFY(near(page.pixelColor(1137, 1570), Qt::white, 10));
    }

    void qualityAtPrintResolution() {
        // A smooth photo-like picture larger than the tile needs at 600 dpi.
        QImage photo(1600, 1200, QImage::Format_RGB32);
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient sky(500, 400, 1200);
        sky.setColorAt(0, QColor(250, 220, 160));
        sky.setColorAt(1, QColor(40, 80, 150));
        p.fillRect(photo.rect(), sky);
        p.setBrush(QColor(200, 60, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(1100, 700), 300, 250);
        p.end();
        const QString jpeg = m_dir.filePath(QStringLiteral("suave.jpg"));
        QVERIFY(photo.save(jpeg, "JPEG", 95));
        const QImage source(jpeg);

        const QString pdf = m_dir.filePath(QStringLiteral("qualidade.pdf"));
        QCOMPARE(run(quillonExe(), {"--pdf", pdf, jpeg, "--layout", "3x3"}), 0);
        // Embedded once, at what a 3 cm tile needs at 600 dpi (1701 twips: 709 pixels).
        QString images;
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &images);
        QVERIFY2(images.split('\n').value(2).simplified().split(' ').mid(3, 2) ==
                     (QStringList{"709", "709"}),
                 qPrintable(images));

        // The first tile spans 236.25 to 945 pixels at 600 dpi on both axes.
        QTemporaryDir dir;
        const QString prefix = dir.filePath(QStringLiteral("tile"));
        run(QStringLiteral("pdftoppm"), {"-r", "600", "-x", "240", "-y", "240", "-W", "700", "-H",
                                         "700", "-png", "-singlefile", pdf, prefix});
        const QImage tile(prefix + QStringLiteral(".png"));
        QCOMPARE(tile.size(), QSize(700, 700));
        const QImage reference =
            source.scaled(709, 709, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .mirrored(true, false);
        double squared = 0;
        int samples = 0;
        for (int y = 2; y < 698; ++y)
            for (int x = 2; x < 698; ++x) {
                const QColor a = tile.pixelColor(x, y), b = reference.pixelColor(x + 4, y + 4);
                for (int d : {a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue()})
                    squared += d * d;
                samples += 3;
            }
        const double psnr = 10 * std::log10(255.0 * 255.0 / (squared / samples));
        qInfo("tile against the full picture: PSNR %.1f dB", psnr);
        QVERIFY2(psnr >= 40, qPrintable(QStringLiteral("PSNR %1 dB").arg(psnr)));
    }

    void unreadablePicture() {
        // Root reads every file, so as root the program runs as nobody here.
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
        const QString secret = dir.filePath(QStringLiteral("secreta.png"));
        QVERIFY(quadrants().save(secret));
        QVERIFY(QFile::setPermissions(secret, QFileDevice::Permissions()));
        const QString pdf = dir.filePath(QStringLiteral("saida.pdf"));
        // A copy beside it, in case the build folder is closed to other users.
        const QString exe = dir.filePath(QStringLiteral("quillon"));
        QVERIFY(QFile::copy(quillonExe(), exe));
        QStringList command{exe, "--pdf", pdf, secret, "--layout", "3x3"};
        if (geteuid() == 0)
            command =
                QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--"} + command;
        QString err;
        const int code = run(geteuid() == 0 ? QStringLiteral("setpriv") : command.takeFirst(),
                             command, nullptr, &err);
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(QStringLiteral("Erro 75: Erro de acesso a caminho/arquivo")),
                 qPrintable(err));
        QVERIFY(!QFile::exists(pdf));
    }

    void failuresLeaveNoFile_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing picture")
            << QStringList{"--layout", "3x3", "nada.png"} << 1 << "Erro 53: Arquivo não encontrado";
        QTest::newRow("unknown layout")
            << QStringList{"--layout", "3X3", "PICTURE"} << 2 << "tamanho desconhecido";
        QTest::newRow("no layout") << QStringList{"PICTURE"} << 2 << "falta --layout";
        QTest::newRow("unknown option")
            << QStringList{"--tamanho", "3x3", "PICTURE"} << 2 << "opção desconhecida: --tamanho";
        QTest::newRow("value missing")
            << QStringList{"PICTURE", "--layout"} << 2 << "falta o valor de --layout";
        QTest::newRow("tile past the last")
            << QStringList{"--layout", "8x8", "--tiles", "1-7", "PICTURE"} << 2 << "--tiles";
        QTest::newRow("reversed tiles")
            << QStringList{"--layout", "3x3", "--tiles", "9-3", "PICTURE"} << 2 << "--tiles";
        QTest::newRow("no tile at all")
            << QStringList{"--layout", "3x3", "--tiles", "", "PICTURE"} << 2 << "--tiles";
        // The picture is 300 x 200.
        for (const char* frame : {"rosto", "0,0,0,10", "0,0,10", "a,b,c,d", "10,10,-5,20"})
            QTest::newRow(qPrintable(QStringLiteral("frame %1").arg(frame)))
                << QStringList{"--layout", "3x3", "--frame", frame, "PICTURE"} << 2 << "--frame";
        for (const char* frame : {"-1,0,100,100", "250,0,100,100", "0,150,100,100"})
            QTest::newRow(qPrintable(QStringLiteral("frame %1 outside").arg(frame)))
                << QStringList{"--layout", "3x3", "--frame", frame, "PICTURE"} << 2
                << "sai da imagem, que tem 300 x 200 pixels";
    }
    void failuresLeaveNoFile() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString pdf = m_dir.filePath(QStringLiteral("falha.pdf"));
        arguments.replaceInStrings(QStringLiteral("PICTURE"), m_picture);
        message.replace(QStringLiteral("PICTURE"), m_picture);
        QString err;
        QCOMPARE(run(quillonExe(), QStringList{"--pdf", pdf} + arguments, nullptr, &err), exitCode);
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(!QFile::exists(pdf));
    }

    // A wrong command line is said in two lines, with or without a display,
    // before anything is started.
    void usageErrorsWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("first");
        QTest::newRow("misspelt option")
            << QStringList{"--layuot", "3x3"} << "quillon: opção desconhecida: --layuot";
        QTest::newRow("value missing") << QStringList{"--pdf"} << "quillon: falta o valor de --pdf";
        QTest::newRow("flag given a value")
            << QStringList{"--cut-marks=sim"} << "quillon: --cut-marks não leva valor";
        QTest::newRow("two pictures for the window")
            << QStringList{"a.png", "b.png"} << "quillon: dê no máximo uma imagem para abrir.";
    }
    void usageErrorsWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, first);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
        process.setProcessEnvironment(env);
        process.start(quillonExe(), arguments);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
                 first + QStringLiteral("\nUse quillon --help.\n"));
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }

    // Options in any order, "--option=value" as well as "--option value".
    void optionsInAnyOrder() {
        const QString pdf = m_dir.filePath(QStringLiteral("ordem.pdf"));
        QString err;
        QCOMPARE(run(quillonExe(), {"--layout=8x8", m_picture, "--cut-marks", "--pdf=" + pdf},
                     nullptr, &err),
                 0);
        QString images;
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &images);
        QCOMPARE(images.split('\n', Qt::SkipEmptyParts).size() - 2, 6); // 8x8's tiles
    }

    // Without the mirror the picture stands the right way round; a frame by
    // numbers shows just that part of it.
    void mirrorAndFrame_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<QColor>>(
            "quarters"); // the 8x8 tile's top-left, top-right, bottom-left quarter
        QTest::newRow("mirrored") << QStringList{} << QList<QColor>{TopRight, TopLeft, BottomRight};
        QTest::newRow("not mirrored")
            << QStringList{"--no-mirror"} << QList<QColor>{TopLeft, TopRight, BottomLeft};
        // The right half of the 300 x 200 picture only.
        QTest::newRow("right half") << QStringList{"--no-mirror", "--frame", "150,0,150,200"}
                                    << QList<QColor>{TopRight, TopRight, BottomRight};
    }
    void mirrorAndFrame() {
        QFETCH(QStringList, options);
        QFETCH(QList<QColor>, quarters);
        const QString pdf = m_dir.filePath(QStringLiteral("espelho.pdf"));
        QCOMPARE(
            run(quillonExe(), QStringList{"--pdf", pdf, m_picture, "--layout", "8x8"} + options),
            0);
        // 8x8's first tile: 567 to 5103 twips both ways, 57 to 510 pixels at 144 dpi.
        const QImage page = rasterise(pdf, 144);
        QVERIFY(near(page.pixelColor(57 + 100, 57 + 100), quarters.at(0)));
        QVERIFY(near(page.pixelColor(510 - 100, 57 + 100), quarters.at(1)));
        QVERIFY(near(page.pixelColor(57 + 100, 510 - 100), quarters.at(2)));
    }

    // One's own layout on a file's page of exactly the paper asked: 35 x 45 mm
    // tiles packed on 10 x 15 (4 x 6 in), Letter and A4, the first tile where
    // the packing rule puts it (worked out by hand), mirrored.
    void ownLayoutPages_data() {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("pageSize"); // pdfinfo's, whole points
        QTest::addColumn<int>("tiles");
        QTest::addColumn<QPoint>("first"); // twips from the page's corner
        QTest::newRow("10x15") << "10x15"
                               << "288 x 432" << 6 << QPoint(839, 380);
        QTest::newRow("Letter") << "Carta"
                                << "612 x 792" << 25 << QPoint(933, 1315);
        QTest::newRow("A4") << "A4"
                            << "595 x 842" << 30 << QPoint(765, 482);
    }
    void ownLayoutPages() {
        QFETCH(QString, paper);
        QFETCH(QString, pageSize);
        QFETCH(int, tiles);
        QFETCH(QPoint, first);
        const QString pdf = m_dir.filePath(QStringLiteral("proprio.pdf"));
        QString err;
        QCOMPARE(run(quillonExe(),
                     {"--pdf", pdf, m_picture, "--tile", "35x45", "--paper", paper, "--upright"},
                     nullptr, &err),
                 0);
        QString info;
        run(QStringLiteral("pdfinfo"), {pdf}, &info);
        QVERIFY2(info.contains("Page size:       " + pageSize), qPrintable(info));
        QString images;
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &images);
        QCOMPARE(images.split('\n', Qt::SkipEmptyParts).size() - 2, tiles);
        // At 1440 dpi a pixel is a twip: white just outside the corner, the
        // mirrored picture's top-right colour just inside.
        const QImage corner =
            rasteriseArea(pdf, 1440, QRect(first - QPoint(20, 20), QSize(40, 40)));
        QVERIFY(near(corner.pixelColor(17, 30), Qt::white, 12));
        QVERIFY(near(corner.pixelColor(23, 30), TopRight, 12));
        QVERIFY(near(corner.pixelColor(30, 17), Qt::white, 12));
        QVERIFY(near(corner.pixelColor(30, 23), TopRight, 12));
    }

    // Sizes that are no sizes: a usage error, nothing written, nothing kept.
    // Turned tiles hold the upright tile's picture turned a quarter
    // counter-clockwise, mirror included: 35 x 45 mm on 10 x 15 is 8 tiles
    // turned, 2 across and 4 down, the first at 272..2823 by 181..2166
    // twips (the block 92 x 146 mm, 4.8 and 3.2 mm in). The colour 30
    // pixels (3 mm) in from each of its corners, at 144 dpi, worked out by
    // hand: turned, the picture's top runs up the tile's left edge, so its
    // top-left corner lands at the tile's bottom-left; mirrored first, its
    // top-right does.
    void turnedTiles_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<QRect>("first"); // pixels at 144 dpi
        QTest::addColumn<QList<QColor>>(
            "corners"); // top-left, top-right, bottom-left, bottom-right
        const QRect turned(27, 18, 255, 198);
        QTest::newRow("turned, mirrored")
            << QStringList{} << 8 << turned
            << QList<QColor>{TopLeft, BottomLeft, TopRight, BottomRight};
        QTest::newRow("turned, not mirrored")
            << QStringList{"--no-mirror"} << 8 << turned
            << QList<QColor>{TopRight, BottomRight, TopLeft, BottomLeft};
        // Kept upright: 6 tiles, 839..2823 by 380..2931 twips.
        QTest::newRow("--upright, not mirrored")
            << QStringList{"--upright", "--no-mirror"} << 6 << QRect(84, 38, 198, 255)
            << QList<QColor>{TopLeft, TopRight, BottomLeft, BottomRight};
    }
    void turnedTiles() {
        QFETCH(QStringList, options);
        QFETCH(int, tiles);
        QFETCH(QRect, first);
        QFETCH(QList<QColor>, corners);
        const QString pdf = m_dir.filePath(QStringLiteral("girados.pdf"));
        QCOMPARE(run(quillonExe(),
                     QStringList{"--pdf", pdf, m_picture, "--tile", "35x45", "--paper", "10x15"} +
                         options),
                 0);
        // Every tile drawn from one embedded image.
        const auto [placements, objects] = embeddedImages(pdf);
        QCOMPARE(placements, tiles);
        QCOMPARE(objects.size(), 1);
        const QImage page = rasterise(pdf, 144);
        const QPoint at[] = {
            first.topLeft() + QPoint(30, 30), QPoint(first.right() - 30, first.top() + 30),
            QPoint(first.left() + 30, first.bottom() - 30), first.bottomRight() - QPoint(30, 30)};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(page.pixelColor(at[i]), corners.at(i)),
                     qPrintable(QStringLiteral("corner %1: %2, %3 expected")
                                    .arg(i)
                                    .arg(page.pixelColor(at[i]).name(), corners.at(i).name())));
        // Just outside the tile, the paper.
        QVERIFY(near(page.pixelColor(first.left() - 3, first.center().y()), Qt::white, 12));
        QVERIFY(near(page.pixelColor(first.right() + 3, first.center().y()), Qt::white, 12));
    }

    void badOwnSizes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("tile words") << QStringList{"--tile", "grande"} << "--tile";
        QTest::newRow("tile negative") << QStringList{"--tile", "-35x45"} << "--tile";
        QTest::newRow("tile zero") << QStringList{"--tile", "0x45"} << "--tile";
        QTest::newRow("gap negative") << QStringList{"--tile", "35x45", "--gap", "-1"} << "--gap";
        QTest::newRow("gap words") << QStringList{"--tile", "35x45", "--gap", "dois"} << "--gap";
        QTest::newRow("unknown paper")
            << QStringList{"--tile", "35x45", "--paper", "Ofício"} << "--paper";
        QTest::newRow("paper without tile")
            << QStringList{"--layout", "3x3", "--paper", "A5"} << "--paper";
        QTest::newRow("layout and tile") << QStringList{"--layout", "3x3", "--tile", "35x45"}
                                         << "dê só um de --layout, --tile e --id";
        // Millions of tiles, or a paper no printer has: refused before any is laid out.
        QTest::newRow("dust-sized tiles")
            << QStringList{"--tile", "0.01x0.01", "--gap", "0"} << "o quadro deve ter";
        QTest::newRow("a field of paper")
            << QStringList{"--tile", "35x45", "--paper", "100000x100000"} << "o papel deve ter";
    }
    void badOwnSizes() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const QString pdf = m_dir.filePath(QStringLiteral("ruim.pdf"));
        QString err;
        QCOMPARE(run(quillonExe(), QStringList{"--pdf", pdf, m_picture} + arguments, nullptr, &err),
                 2);
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(!QFile::exists(pdf));
    }

    // A layout saved is there for the next run: listed, and printed by name;
    // the thirteen's names, and sizes out of bounds, are refused. The
    // choice to keep tiles upright is kept with it.
    void savedLayoutSurvivesARestart() {
        QTemporaryDir config;
        auto quillon = [&](const QStringList& arguments, QString* out = nullptr) {
            return runWithSettings(config.path(), arguments, out);
        };
        QString out;
        QCOMPARE(
            quillon({"--save-layout", "Passaporte", "--tile", "35x45", "--paper", "10x15"}, &out),
            0);
        QCOMPARE(out,
                 QStringLiteral("Tamanho Passaporte guardado: quadros de 3,5 x 4,5 cm em 10x15, "
                                "espaço de 2 mm.\n"));
        QCOMPARE(
            quillon({"--save-layout", "Em pé", "--tile", "35x45", "--paper", "10x15", "--upright"},
                    &out),
            0);
        QCOMPARE(out, QStringLiteral("Tamanho Em pé guardado: quadros de 3,5 x 4,5 cm em 10x15, "
                                     "espaço de 2 mm, sempre em pé.\n"));
        QCOMPARE(quillon({"--save-layout", "3x3", "--tile", "30x30"}), 2);
        QCOMPARE(quillon({"--save-layout", "Pó", "--tile", "0.01x0.01", "--gap", "0"}), 2);
        QCOMPARE(quillon({"--delete-layout", "3x3"}), 2);
        QCOMPARE(quillon({"--list-layouts"}, &out), 0);
        QVERIFY2(out.endsWith(QStringLiteral(
                     "8x8_SB\nPassaporte \u2014 quadros de 3,5 x 4,5 cm em 10x15, espaço de 2 mm "
                     "(8 numa página inteira, girados)\nEm pé \u2014 quadros de 3,5 x 4,5 cm em "
                     "10x15, espaço de 2 mm, sempre em pé (6 numa página inteira)\n")),
                 qPrintable(out));
        const QString pdf = m_dir.filePath(QStringLiteral("guardado.pdf"));
        for (const auto& [name, tiles] : {std::pair{"Passaporte", 8}, std::pair{"Em pé", 6}}) {
            QCOMPARE(quillon({"--pdf", pdf, m_picture, "--layout", QString::fromUtf8(name)}), 0);
            QString images;
            run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &images);
            QCOMPARE(images.split('\n', Qt::SkipEmptyParts).size() - 2, tiles);
        }
        QCOMPARE(quillon({"--delete-layout", "Passaporte"}), 0);
        QCOMPARE(quillon({"--pdf", pdf, m_picture, "--layout", "Passaporte"}), 2);
    }

    // A part cut from a large photo is decoded at the scale that gives it the
    // tile's pixels: 2000 pixels of a 6000 x 4000 JPEG in an 8 cm tile reach
    // 1890 pixels (600 dpi), where the kept image alone would give 945.
    void framedTileStaysSharp() {
        QImage photo(6000, 4000, QImage::Format_RGB32);
        photo.fill(QColor(90, 140, 200));
        const QString path = m_dir.filePath(QStringLiteral("grande.jpg"));
        QVERIFY(photo.save(path, "JPEG", 90));
        const QString pdf = m_dir.filePath(QStringLiteral("nitida.pdf"));
        QCOMPARE(run(quillonExe(),
                     {"--pdf", pdf, path, "--layout", "8x8", "--frame", "1000,1000,2000,2000"}),
                 0);
        QString images;
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &images);
        QCOMPARE(images.split('\n').value(2).simplified().split(' ').mid(3, 2),
                 (QStringList{"1890", "1890"}));
    }

    // "fill" keeps shapes: a disc in a 2:1 picture stays round in a 3x4 tile,
    // where stretching the whole picture would make it an oval.
    void fillKeepsADiscRound() {
        QImage picture(800, 400, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(400, 200), 120, 120);
        }
        const QString path = m_dir.filePath(QStringLiteral("disco.png"));
        QVERIFY(picture.save(path));
        for (const char* frame : {"fill", "stretch"}) {
            const QString pdf = m_dir.filePath(QStringLiteral("disco.pdf"));
            QCOMPARE(run(quillonExe(), {"--pdf", pdf, path, "--layout", "3x4", "--frame", frame}),
                     0);
            // 3x4's first tile: x 150 to 1851, y 567 to 2835 twips; 10 twips a pixel.
            const QImage tile = rasteriseArea(pdf, 144, QRect(16, 58, 168, 224));
            QRect dark;
            for (int y = 0; y < tile.height(); ++y)
                for (int x = 0; x < tile.width(); ++x)
                    if (qGray(tile.pixel(x, y)) < 128)
                        dark |= QRect(x, y, 1, 1);
            const double ratio = double(dark.width()) / dark.height();
            if (QLatin1String(frame) == QLatin1String("fill"))
                QVERIFY2(qAbs(ratio - 1) < 0.05, qPrintable(QString::number(ratio)));
            else // 2:1 squeezed into 3:4: 1.5 times as tall as wide
                QVERIFY2(ratio < 0.8, qPrintable(QString::number(ratio)));
        }
    }

    // Only the chosen tiles, counted in reading order, and cut marks 1 mm
    // clear of their corners.
    void chosenTilesAndCutMarks() {
        const QString pdf = m_dir.filePath(QStringLiteral("alguns.pdf"));
        QCOMPARE(run(quillonExe(), {"--pdf", pdf, m_picture, "--layout", "3x3", "--tiles", "1-7,15",
                                    "--cut-marks"}),
                 0);
        const QImage page = rasterise(pdf, 288); // 5 twips a pixel
        auto at = [](int twipsX, int twipsY) { return QPoint(twipsX / 5, twipsY / 5); };
        QVERIFY(near(page.pixelColor(at(567 + 300, 567 + 300)), TopRight));    // tile 1
        QVERIFY(near(page.pixelColor(at(5103 + 850, 2835 + 850)), Qt::white)); // tile 8
        QVERIFY(near(page.pixelColor(at(9639 + 300, 5103 + 300)), TopRight));  // tile 15
        // Tile 1's mark above its left edge (x 567, y 510 to 340 twips);
        // none above tile 8, which does not print.
        int darkest = 255;
        for (int x = 567 / 5 - 3; x <= 567 / 5 + 3; ++x)
            darkest = std::min(darkest, qGray(page.pixel(x, 425 / 5)));
        QVERIFY2(darkest < 160, qPrintable(QString::number(darkest)));
        for (int x = 5103 / 5 - 3; x <= 5103 / 5 + 3; ++x)
            QVERIFY(qGray(page.pixel(x, (2835 - 85) / 5)) > 240);
    }

    // Written like any well-behaved program: a new file takes the umask's
    // mode, an existing one keeps its mode, a link keeps pointing where it
    // did, and a failure leaves the old file as it was.
    void filesAreWrittenWell() {
        const mode_t previous = umask(027);
        const QString fresh = m_dir.filePath(QStringLiteral("nova.pdf"));
        QCOMPARE(run(quillonExe(), {"--pdf", fresh, m_picture, "--layout", "3x3"}), 0);
        umask(previous);
        QCOMPARE(QFileInfo(fresh).permissions() & 0x0777, QFileDevice::Permissions(0x0640));

        const QString kept = m_dir.filePath(QStringLiteral("antiga.pdf"));
        QVERIFY(QFile::copy(fresh, kept));
        QVERIFY(QFile::setPermissions(kept, QFileDevice::Permissions(0x6604)));
        QCOMPARE(run(quillonExe(), {"--pdf", kept, m_picture, "--layout", "8x8"}), 0);
        QCOMPARE(QFileInfo(kept).permissions() & 0x0777, QFileDevice::Permissions(0x0604));

        const QString link = m_dir.filePath(QStringLiteral("atalho.pdf"));
        QVERIFY(QFile::link(kept, link));
        QCOMPARE(run(quillonExe(), {"--pdf", link, m_picture, "--layout", "Cart\u00e3o"}), 0);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), kept);
        QString info;
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), kept}, &info);
        QCOMPARE(info.split('\n', Qt::SkipEmptyParts).size() - 2, 12); // Cartão's tiles

        const QByteArray before = [&] {
            QFile f(kept);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QCOMPARE(run(quillonExe(), {"--pdf", link, m_dir.filePath("nada.png"), "--layout", "3x3"}),
                 1);
        QFile after(kept);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(
            QDir(m_dir.path()).entryList({QStringLiteral(".*.pdf*")}, QDir::Files | QDir::Hidden),
            QStringList());
    }

    // A sheet saved from a line prints the same from the file, from
    // wherever its folder has moved; saved alone it writes nothing else.
    void savedSheetPrintsTheSame_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("two pictures, counts, fill, tiles off, marks, no mirror")
            << QStringList{"--layout",    "8x8",     "--count", "2,3",         "--frame", "fill",
                           "--no-mirror", "--tiles", "1-4,6",   "--cut-marks", "--pdf",   "PDF"};
        QTest::newRow("own layout, turned, by hand; saved alone") << QStringList{
            "--tile", "35x45", "--paper", "10x15", "--gap", "3", "--frame", "10,5,60,80"};
    }
    void savedSheetPrintsTheSame() {
        QFETCH(QStringList, options);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("loja/fotos"));
        QImage other(120, 90, QImage::Format_RGB32);
        other.fill(Qt::darkCyan);
        const QString a = dir.filePath("loja/a.png"), b = dir.filePath("loja/fotos/b.png");
        QVERIFY(quadrants(QSize(120, 90)).save(a));
        QVERIFY(other.save(b));
        const QString line = dir.filePath("linha.pdf");
        const QString sheet = dir.filePath("loja/cliente.json");
        const bool alone = !options.contains("--pdf");
        options.replaceInStrings(QStringLiteral("PDF"), line);
        QString err;
        QCOMPARE(
            run(quillonExe(), QStringList{a, b, "--save-sheet", sheet} + options, nullptr, &err),
            0);
        QVERIFY(QFile::exists(sheet));
        QCOMPARE(QFile::exists(line), !alone);
        if (alone)
            QCOMPARE(run(quillonExe(), QStringList{a, b, "--pdf", line} + options, nullptr, &err),
                     0);
        QVERIFY(QDir(dir.path()).rename("loja", "movida"));
        const QString reopened = dir.filePath("de-novo.pdf");
        QCOMPARE(run(quillonExe(),
                     {"--pdf", reopened, "--sheet", dir.filePath("movida/cliente.json")}, nullptr,
                     &err),
                 0);
        QString infoLine, infoAgain;
        run(QStringLiteral("pdfinfo"), {line}, &infoLine);
        run(QStringLiteral("pdfinfo"), {reopened}, &infoAgain);
        const auto pages = [](const QString& info) {
            return info.section("Pages:", 1).section('\n', 0, 0);
        };
        QCOMPARE(pages(infoAgain), pages(infoLine));
        for (int p = 1; p <= pages(infoLine).trimmed().toInt(); ++p)
            QCOMPARE(rasterise(reopened, 72, p), rasterise(line, 72, p));
    }

    // A picture gone or changed is an error naming it (1); a damaged file
    // is a usage error with its reason (2); neither writes anything.
    void savedSheetRefused_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        QTest::newRow("picture gone") << "delete" << 1 << "b.png não existe mais";
        QTest::newRow("picture changed") << "change" << 1 << "b.png mudou";
        QTest::newRow("file damaged") << "json" << 2 << "--sheet: cliente.json: não é JSON";
        QTest::newRow("tile edited out of bounds") << "tiles" << 2 << "de 1 a 6";
    }
    void savedSheetRefused() {
        QFETCH(QString, damage);
        QFETCH(int, code);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString a = dir.filePath("a.png"), b = dir.filePath("b.png");
        QVERIFY(quadrants(QSize(60, 40)).save(a));
        QVERIFY(quadrants(QSize(60, 40)).save(b));
        const QString sheet = dir.filePath("cliente.json");
        QCOMPARE(run(quillonExe(), {"--save-sheet", sheet, a, b, "--layout", "8x8"}), 0);
        if (damage == "delete")
            QVERIFY(QFile::remove(b));
        if (damage == "change")
            QVERIFY(quadrants(QSize(61, 40)).save(b));
        if (damage == "json" || damage == "tiles") {
            QFile file(sheet);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray text = file.readAll();
            if (damage == "json") {
                text = text.left(text.size() / 2);
            } else {
                QJsonObject root = QJsonDocument::fromJson(text).object();
                root["tilesOff"] = QJsonArray{7}; // "8x8" has 6 tiles
                text = QJsonDocument(root).toJson();
            }
            QVERIFY(file.resize(0));
            file.write(text);
        }
        const QString pdf = dir.filePath("saida.pdf");
        QString out, err;
        QCOMPARE(run(quillonExe(), {"--pdf", pdf, "--sheet", sheet}, &out, &err), code);
        QVERIFY2(err.contains(said), qPrintable(err));
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_GUILESS_MAIN(TestPdfOutput)
#include "tst_pdfoutput.moc"
