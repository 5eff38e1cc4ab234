// SPDX-License-Identifier: GPL-3.0-or-later
// ID framing on real faces, end to end: public-domain portraits that Debian
// ships (the astronaut in python3-skimage, the naval officer in a cap and
// glasses in python-matplotlib-data) placed in larger pictures, framed by
// `quillon --pdf --frame face`, and the tile read back from the PDF. Two
// small marks painted on each portrait, between the eyes and on the chin
// (measured by hand on the portrait), show where the face landed in the tile.
#include "fixtures.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace quillon::test;

namespace {

struct Portrait {
    QString path;
    QPointF eyes; // between the eyes
    QPointF chin;
};
const Portrait Astronaut{
    QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"),
    {225, 102},
    {230, 176}};
const Portrait Officer{
    QStringLiteral("/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg"),
    {265, 192},
    {265, 326}};
const QColor EyeMark(255, 0, 255);
const QColor ChinMark(0, 255, 255);

void paintMarks(QImage& image, QPointF eyes, QPointF chin, double side) {
    QPainter p(&image);
    const QSizeF size(side, side);
    p.fillRect(QRectF(eyes - QPointF(side, side) / 2, size), EyeMark);
    p.fillRect(QRectF(chin - QPointF(side, side) / 2, size), ChinMark);
}

// The portrait with its two marks, `scale` times its size.
QImage marked(const Portrait& portrait, double scale = 1) {
    QImage image = QImage(portrait.path).convertToFormat(QImage::Format_RGB32);
    paintMarks(image, portrait.eyes, portrait.chin, 6);
    return scale == 1 ? image
                      : image.scaled(image.size() * scale, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
}

// A poorer photo of the same face: 70 % of its size, blurred (down to a
// third and back), its contrast halved towards grey. The detector is less
// sure of such a face (dlib scores the astronaut's 0.15 here, 1.5 in the
// original) yet it is a face to frame. The marks go on afterwards, sharp.
QImage softened(const Portrait& portrait) {
    constexpr double Scale = 0.7;
    const QImage image = QImage(portrait.path).convertToFormat(QImage::Format_RGB32);
    const QSize size = image.size() * Scale;
    QImage soft = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .scaled(size / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    {
        QPainter p(&soft);
        p.setOpacity(0.5);
        p.fillRect(soft.rect(), QColor(128, 128, 128));
    }
    paintMarks(soft, portrait.eyes * Scale, portrait.chin * Scale, 4);
    return soft;
}

// The astronaut with her face covered by a flat patch of skin colour: what
// the detector still "finds" is the mission patch on the suit and the name
// badge, neither of them a face.
const QPointF PaintedOutCentre(225, 128);
const QColor Skin(226, 170, 150);
QImage paintedOut() {
    QImage image = QImage(Astronaut.path).convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Skin);
    p.drawEllipse(PaintedOutCentre, 48, 62);
    return image;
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
    void initTestCase() {
        QVERIFY2(QFile::exists(Astronaut.path), "python3-skimage is not installed");
        QVERIFY2(QFile::exists(Officer.path), "python-matplotlib-data is not installed");
    }

    // The first tile of "3x4" (3 x 4 cm at x 150, y 567 twips on a file's
    // page), rasterised at 600 dpi: the eyes on the centre line and 35-42 %
    // down, the chin where a head of 70-80 % puts it (69-81 % down).
    void framedOnTheFace_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("centred"); // false: moved inside at an edge
        const QImage portrait = marked(Astronaut);
        // The portrait alone: its mission patch is also "a face" to the detector.
        QTest::newRow("astronaut") << save("astronauta.png", portrait) << true;
        // A cap, glasses and a flag behind.
        QTest::newRow("officer") << save("oficial.png", marked(Officer)) << true;
        QTest::newRow("softened astronaut")
            << save("astronauta-suave.png", softened(Astronaut)) << true;
        QTest::newRow("softened officer") << save("oficial-suave.png", softened(Officer)) << true;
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
            p.drawImage(100, 400, marked(Astronaut));
            p.drawImage(1200, 200, marked(Astronaut, 1.5));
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

    // No face: the centred crop, and a line that says so. Two points of the
    // tile (as shares of its width and height; mirrored) show the crop.
    void noFace_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QPointF>("at1");
        QTest::addColumn<QColor>("colour1");
        QTest::addColumn<QPointF>("at2");
        QTest::addColumn<QColor>("colour2");
        // The centred crop of a 2:1 picture in a 3:4 tile: only the middle
        // 300 of its 800 pixels, the quadrants' meeting line in the middle.
        QTest::newRow("quadrants")
            << save("sem-rosto.png", quadrants(QSize(800, 400))) << QPointF(0.14, 0.11) << TopRight
            << QPointF(0.85, 0.11) << TopLeft;
        // The middle 384 of 512 pixels: the painted-out face (225, 128) and
        // the wall behind her (330, 60), mirrored.
        QTest::newRow("face painted out")
            << save("rosto-apagado.png", paintedOut())
            << QPointF(1 - (PaintedOutCentre.x() - 64) / 384, PaintedOutCentre.y() / 512) << Skin
            << QPointF(1 - (330 - 64) / 384.0, 60 / 512.0) << QColor(210, 200, 190);
    }
    void noFace() {
        QFETCH(QString, picture);
        QFETCH(QPointF, at1);
        QFETCH(QColor, colour1);
        QFETCH(QPointF, at2);
        QFETCH(QColor, colour2);
        const QString pdf = m_dir.filePath(QStringLiteral("sem-rosto.pdf"));
        QString err;
        QCOMPARE(run(quillonExe(), {"--pdf", pdf, picture, "--layout", "3x4", "--frame", "face"},
                     nullptr, &err),
                 0);
        QVERIFY2(err.contains(QStringLiteral("Aviso: nenhum rosto encontrado: recorte centrado.")),
                 qPrintable(err));
        const QImage tile = rasteriseArea(pdf, 600, QRect(64, 238, 706, 942));
        for (const auto& [at, colour] : {std::pair(at1, colour1), std::pair(at2, colour2)}) {
            const QColor seen =
                tile.pixelColor(int(at.x() * tile.width()), int(at.y() * tile.height()));
            QVERIFY2(near(seen, colour), qPrintable(seen.name()));
        }
    }
};

QTEST_GUILESS_MAIN(TestFaces)
#include "tst_faces.moc"
