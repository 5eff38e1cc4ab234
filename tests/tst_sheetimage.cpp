// SPDX-License-Identifier: GPL-3.0-or-later
// The sheet written as a picture for a photo lab (--image), read back by
// tools other than the program's own: its size, resolution and colour
// profile, and its tiles against the PDF of the same sheet.
#include "fixtures.h"
#include "imagefile.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace quillon;
using namespace quillon::test;

namespace {

// Where ink starts and ends along one axis: the runs of rows (or columns)
// that hold a pixel darker than mid-grey in any channel.
QVector<QPair<int, int>> inkRuns(const QImage& image, Qt::Orientation along) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int length = along == Qt::Horizontal ? rgb.width() : rgb.height();
    const int across = along == Qt::Horizontal ? rgb.height() : rgb.width();
    QVector<QPair<int, int>> runs;
    bool inside = false;
    for (int i = 0; i < length; ++i) {
        bool ink = false;
        for (int j = 0; j < across && !ink; ++j) {
            const QRgb p = along == Qt::Horizontal ? rgb.pixel(i, j) : rgb.pixel(j, i);
            ink = std::min({qRed(p), qGreen(p), qBlue(p)}) < 128;
        }
        if (ink && !inside)
            runs.append({i, i});
        if (ink)
            runs.last().second = i;
        inside = ink;
    }
    return runs;
}

QString describe(const QVector<QPair<int, int>>& runs) {
    QStringList parts;
    for (const auto& r : runs)
        parts << QStringLiteral("%1-%2").arg(r.first).arg(r.second);
    return parts.join(QLatin1Char(' '));
}

bool withinOnePixel(const QVector<QPair<int, int>>& a, const QVector<QPair<int, int>>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::abs(a[i].first - b[i].first) > 1 || std::abs(a[i].second - b[i].second) > 1)
            return false;
    return true;
}

} // namespace

class TestSheetImage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_picture;

private slots:
    void initTestCase() {
        QVERIFY(!quillonExe().isEmpty());
        m_picture = m_dir.filePath(QStringLiteral("quadrantes.png"));
        QVERIFY(quadrants().save(m_picture));
    }

    // round(paper x dpi): A4 is 210 x 297 mm, "10x15" photo paper 4 x 6 in.
    void pixelSize_data() {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("dpi"); // empty: the default
        QTest::addColumn<QSize>("size");
        const QStringList a4{"--layout", "3x3"};
        const QStringList photo{"--tile", "35x45", "--paper", "10x15"};
        // 210 / 25.4 x 300 = 2480.3; 297 / 25.4 x 300 = 3507.9
        QTest::newRow("A4, 300 dpi by default") << a4 << QString() << QSize(2480, 3508);
        // 1240.2 and 1753.9
        QTest::newRow("A4, 150 dpi") << a4 << "150" << QSize(1240, 1754);
        QTest::newRow("10x15, 300 dpi") << photo << "300" << QSize(1200, 1800);
        QTest::newRow("10x15, 150 dpi") << photo << "150" << QSize(600, 900);
    }
    void pixelSize() {
        QFETCH(QStringList, layout);
        QFETCH(QString, dpi);
        QFETCH(QSize, size);
        const QString out = m_dir.filePath(QStringLiteral("tamanho.jpg"));
        QStringList arguments{"--image", out, m_picture};
        arguments << layout;
        if (!dpi.isEmpty())
            arguments << "--dpi" << dpi;
        QCOMPARE(run(quillonExe(), arguments), 0);
        QCOMPARE(QImageReader(out).size(), size);
    }

    // Each format by the name's ending, with its resolution and an sRGB
    // profile as ImageMagick reads them (PNG keeps pixels per metre).
    void resolutionAndProfile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::newRow("JPEG") << "folha.jpg"
                              << "JPEG";
        QTest::newRow("JPEG, long ending") << "folha.jpeg"
                                           << "JPEG";
        QTest::newRow("PNG") << "folha.png"
                             << "PNG";
        QTest::newRow("TIFF, upper case") << "FOLHA.TIF"
                                          << "TIFF";
    }
    void resolutionAndProfile() {
        QFETCH(QString, name);
        QFETCH(QString, format);
        const QString out = m_dir.filePath(name);
        QCOMPARE(run(quillonExe(),
                     {"--image", out, m_picture, "--layout", "8x8", "--dpi", "150", "--no-mirror"}),
                 0);
        QString said;
        QCOMPARE(run(QStringLiteral("identify"), {"-format", "%m|%x|%y|%U|%[icc:description]", out},
                     &said),
                 0);
        const QStringList f = said.trimmed().split(QLatin1Char('|'));
        QCOMPARE(f.size(), 5);
        QCOMPARE(f[0], format);
        const double perUnit = f[3] == QLatin1String("PixelsPerCentimeter") ? 2.54 : 1.0;
        QVERIFY2(f[3] == QLatin1String("PixelsPerInch") || perUnit != 1.0, qPrintable(said));
        QVERIFY2(std::abs(f[1].toDouble() * perUnit - 150) < 0.05, qPrintable(said));
        QVERIFY2(std::abs(f[2].toDouble() * perUnit - 150) < 0.05, qPrintable(said));
        QCOMPARE(f[4], QStringLiteral("sRGB"));
    }

    // The tiles land where the PDF of the same sheet puts them, within a
    // pixel, cut marks too; mirrored as the PDF is.
    void tilesWhereThePdfPutsThem_data() {
        QTest::addColumn<QStringList>("sheet");
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("3x4, cut marks") << QStringList{"--layout", "3x4", "--cut-marks"} << true;
        // Upright: the colours checked are those of an upright tile's corners.
        QTest::newRow("own layout on 10x15, not mirrored")
            << QStringList{"--tile", "35x45", "--paper", "10x15", "--no-mirror", "--upright"}
            << false;
        QTest::newRow("some tiles off") << QStringList{"--layout", "8x8", "--tiles", "2-5"} << true;
    }
    void tilesWhereThePdfPutsThem() {
        QFETCH(QStringList, sheet);
        QFETCH(bool, mirrored);
        constexpr int Dpi = 150;
        const QString pdf = m_dir.filePath(QStringLiteral("posicoes.pdf"));
        const QString png = m_dir.filePath(QStringLiteral("posicoes.png"));
        QCOMPARE(run(quillonExe(), QStringList{"--pdf", pdf, m_picture} + sheet), 0);
        QCOMPARE(run(quillonExe(),
                     QStringList{"--image", png, m_picture, "--dpi", QString::number(Dpi)} + sheet),
                 0);
        const QImage fromPdf = rasterise(pdf, Dpi);
        const QImage image(png);
        QVERIFY(!fromPdf.isNull() && !image.isNull());
        for (const Qt::Orientation axis : {Qt::Horizontal, Qt::Vertical}) {
            const auto expected = inkRuns(fromPdf, axis);
            const auto found = inkRuns(image, axis);
            QVERIFY(!expected.isEmpty());
            QVERIFY2(withinOnePixel(found, expected),
                     qPrintable(QStringLiteral("image %1\n   PDF %2")
                                    .arg(describe(found), describe(expected))));
        }
        // The first printed tile's top corners, a quarter in: mirrored, the
        // picture's right half shows on the tile's left.
        QRect tile;
        for (int y = 0; y < image.height() && tile.isNull(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near(image.pixelColor(x, y), TopLeft) ||
                    near(image.pixelColor(x, y), TopRight)) {
                    int right = x;
                    while (!near(image.pixelColor(right + 1, y), Qt::white))
                        ++right;
                    int bottom = y;
                    while (!near(image.pixelColor(x, bottom + 1), Qt::white))
                        ++bottom;
                    tile = QRect(QPoint(x, y), QPoint(right, bottom));
                    break;
                }
        QVERIFY(tile.width() > 20 && tile.height() > 20);
        const QPoint left(tile.left() + tile.width() / 4, tile.top() + tile.height() / 4);
        const QPoint right(tile.right() - tile.width() / 4, left.y());
        QVERIFY(near(image.pixelColor(left), mirrored ? TopRight : TopLeft));
        QVERIFY(near(image.pixelColor(right), mirrored ? TopLeft : TopRight));
    }

    // Refused on the command line, and nothing written at all.
    void refused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("GIF ending") << QStringList{"--image", "folha.gif"};
        QTest::newRow("no ending") << QStringList{"--image", "folha"};
        QTest::newRow("dpi below 100") << QStringList{"--image", "folha.jpg", "--dpi", "99"};
        QTest::newRow("dpi above 1200") << QStringList{"--image", "folha.jpg", "--dpi", "1201"};
        QTest::newRow("dpi in words") << QStringList{"--image", "folha.jpg", "--dpi", "300dpi"};
        QTest::newRow("dpi for a PDF") << QStringList{"--pdf", "folha.pdf", "--dpi", "300"};
    }
    void refused() {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        QStringList line = arguments;
        line[1] = dir.filePath(line[1]);
        line << m_picture << "--layout"
             << "3x3";
        QString err;
        QCOMPARE(run(quillonExe(), line, nullptr, &err), 2);
        QVERIFY2(err.endsWith(QStringLiteral("Use quillon --help.\n")), qPrintable(err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), {});
    }

    // A sheet whose picture would not fit in memory (a 500 mm paper at
    // 1200 dpi: 23622 pixels a side, 2.2 GB) is an error, and no file appears.
    void tooLargeRefused() {
        QTemporaryDir dir;
        QString err;
        QCOMPARE(run(quillonExe(),
                     {"--image", dir.filePath("grande.png"), m_picture, "--tile", "400x400",
                      "--paper", "500x500", "--dpi", "1200"},
                     nullptr, &err),
                 1);
        QVERIFY2(err.contains(QStringLiteral("23622 x 23622 pixels, grande demais")),
                 qPrintable(err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), {});
    }

    // Several sheets are written one file a sheet, numbered before the ending.
    void namePerSheet_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<QString>("file");
        QTest::newRow("one sheet") << "out/folha.jpg" << 1 << 1 << "out/folha.jpg";
        QTest::newRow("second of three") << "out/folha.jpg" << 2 << 3 << "out/folha-2.jpg";
        QTest::newRow("dots in the name") << "a.b/f.v2.tiff" << 1 << 2 << "a.b/f.v2-1.tiff";
    }
    void namePerSheet() {
        QFETCH(QString, path);
        QFETCH(int, sheet);
        QFETCH(int, sheets);
        QFETCH(QString, file);
        QCOMPARE(sheetImagePath(path, sheet, sheets), file);
    }
};

QTEST_MAIN(TestSheetImage)
#include "tst_sheetimage.moc"
