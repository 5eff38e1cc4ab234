// SPDX-License-Identifier: GPL-3.0-or-later
// ID framing on real faces, end to end: the public-domain astronaut
// portrait (from Debian's python3-skimage) placed in larger pictures, framed
// by `quillon --pdf --frame face`, and the tile read back from the PDF. Two
// small marks painted on the portrait, between the eyes and on the chin
// (measured by hand on the 512-pixel portrait: (225, 102) and (230, 176)),
// show where the face landed in the tile.
#include "fixtures.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace quillon::test;

namespace {

const QString Astronaut =
    QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png");
const QColor EyeMark(255, 0, 255);
const QColor ChinMark(0, 255, 255);

// The portrait at `side` pixels with its two marks.
QImage markedAstronaut(int side) {
    QImage image = QImage(Astronaut).convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(QRectF(222, 99, 6, 6), EyeMark);
    p.fillRect(QRectF(227, 173, 6, 6), ChinMark);
    p.end();
    return side == 512 ? image
                       : image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Where a mark's colour lies in `image`, as a share of its width and height.
std::optional<QPointF> findMark(const QImage& image, QColor mark) {
    QPointF sum;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), mark, 70)) {
                sum += QPointF(x, y);
                ++n;
            }
    if (n == 0)
        return std::nullopt;
    return QPointF(sum.x() / n / image.width(), sum.y() / n / image.height());
}

} // namespace

class TestFaces : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString save(const QString& name, const QImage& image) {
        const QString path = m_dir.filePath(name);
        image.save(path);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(Astronaut), "python3-skimage is not installed"); }

    // The first tile of "3x4" (3 x 4 cm at x 150, y 567 twips on a file's
    // page), rasterised at 600 dpi: the eyes on the centre line and 35-42 %
    // down, the chin where a head of 70-80 % puts it (69-81 % down).
    void framedOnTheFace_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("centred"); // false: moved inside at an edge
        const QImage portrait = markedAstronaut(512);
        // The portrait alone: its mission patch is also "a face" to the detector.
        QTest::newRow("astronaut") << save("astronauta.png", portrait) << true;
        QImage wide(2000, 1500, QImage::Format_RGB32);
        wide.fill(QColor(136, 153, 170));
        QPainter(&wide).drawImage(1300, 200, portrait);
        QTest::newRow("off-centre") << save("fora-do-centro.png", wide) << true;
        QImage edge(1600, 1200, QImage::Format_RGB32);
        edge.fill(QColor(136, 153, 170));
        QPainter(&edge).drawImage(-175, 300, portrait); // eyes 50 pixels from the left edge
        QTest::newRow("near an edge") << save("na-borda.png", edge) << false;
        // Stored sideways, as a phone held upright writes it: EXIF orientation 6.
        const QString sideways = m_dir.filePath(QStringLiteral("deitada.jpg"));
        QFile file(sideways);
        file.open(QIODevice::WriteOnly);
        file.write(jpegWithOrientation(wide.transformed(QTransform().rotate(-90)), 6, false));
        file.close();
        QTest::newRow("stored sideways") << sideways << true;
        QImage two(2200, 1300, QImage::Format_RGB32);
        two.fill(QColor(136, 153, 170));
        {
            QPainter p(&two);
            p.drawImage(100, 400, markedAstronaut(512));
            p.drawImage(1200, 200, markedAstronaut(768));
        }
        QTest::newRow("two faces") << save("dois-rostos.png", two) << true;
    }
    void framedOnTheFace() {
        QFETCH(QString, picture);
        QFETCH(bool, centred);
        const QString pdf = m_dir.filePath(QStringLiteral("rosto.pdf"));
        QString err;
        QCOMPARE(run(quillonExe(),
                     {"--pdf", pdf, picture, "--layout", "3x4", "--frame", "face", "--no-mirror"},
                     nullptr, &err),
                 0);
        QVERIFY2(!err.contains(QStringLiteral("Aviso")), qPrintable(err));
        // 150 and 567 twips, 1701 x 2268: at 600 dpi, 62.5, 236.25, 708.75 x 945.
        const QImage tile = rasteriseArea(pdf, 600, QRect(64, 238, 706, 942));
        const auto eyes = findMark(tile, EyeMark);
        const auto chin = findMark(tile, ChinMark);
        QVERIFY(eyes && chin);
        const QString where =
            QStringLiteral("eyes %1, %2; chin %3").arg(eyes->x()).arg(eyes->y()).arg(chin->y());
        QVERIFY2(eyes->y() >= 0.35 && eyes->y() <= 0.42, qPrintable(where));
        QVERIFY2(chin->y() >= 0.69 && chin->y() <= 0.81, qPrintable(where));
        if (centred)
            QVERIFY2(qAbs(eyes->x() - 0.5) < 0.03, qPrintable(where));
        else // never beyond the picture: its left edge is the tile's
            QVERIFY2(eyes->x() < 0.45, qPrintable(where));
    }

    // No face: the centred crop, and a line that says so.
    void noFace() {
        const QString picture = save("sem-rosto.png", quadrants(QSize(800, 400)));
        const QString pdf = m_dir.filePath(QStringLiteral("sem-rosto.pdf"));
        QString err;
        QCOMPARE(run(quillonExe(), {"--pdf", pdf, picture, "--layout", "3x4", "--frame", "face"},
                     nullptr, &err),
                 0);
        QVERIFY2(err.contains(QStringLiteral("Aviso: nenhum rosto encontrado: recorte centrado.")),
                 qPrintable(err));
        // The centred crop of a 2:1 picture in a 3:4 tile: only the middle
        // 300 of its 800 pixels, the quadrants' meeting line in the middle.
        const QImage tile = rasteriseArea(pdf, 600, QRect(64, 238, 706, 942));
        QVERIFY(
            near(tile.pixelColor(100, 100), TopRight)); // mirrored: the right quadrant on the left
        QVERIFY(near(tile.pixelColor(600, 100), TopLeft));
    }
};

QTEST_GUILESS_MAIN(TestFaces)
#include "tst_faces.moc"
