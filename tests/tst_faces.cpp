// SPDX-License-Identifier: GPL-3.0-or-later
// ID framing on real faces, end to end: public-domain portraits that Debian
// ships (the astronaut in python3-skimage, the naval officer in a cap and
// glasses in python-matplotlib-data) placed in larger pictures, framed by
// `quillon --pdf --frame face`, and the tile read back from the PDF. Two
// small marks painted on each portrait, between the eyes and on the chin
// (measured by hand on the portrait), show where the face landed in the tile.
#include "faces.h"
#include "fixtures.h"
#include "landmarkmodel.h"
#include "modelfile.h"
#include "pictureloader.h"
#include "runtimeerror.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace quillon::test;

Q_DECLARE_METATYPE(quillon::test::MarkedFace)

namespace {

struct Sitter {
    QString path;
    QPointF eyes; // between the eyes
    QPointF chin;
    QPointF leftEye; // the centre of each eye, measured on the portrait at 10 times its size
    QPointF rightEye;
    double crown; // the top of the hair or cap
};
const Sitter Astronaut{QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"),
                       {225, 102},
                       {230, 176},
                       {203, 102},
                       {247, 104},
                       15.5};
const Sitter Officer{QStringLiteral("/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg"),
                     {265, 192},
                     {265, 326},
                     {222, 189},
                     {305, 187},
                     22.5};
const QColor EyeMark(255, 0, 255);
const QColor ChinMark(0, 255, 255);

void paintMarks(QImage& image, QPointF eyes, QPointF chin, double side) {
    QPainter p(&image);
    const QSizeF size(side, side);
    p.fillRect(QRectF(eyes - QPointF(side, side) / 2, size), EyeMark);
    p.fillRect(QRectF(chin - QPointF(side, side) / 2, size), ChinMark);
}

// The portrait with its two marks, `scale` times its size.
QImage marked(const Sitter& portrait, double scale = 1) {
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
QImage softened(const Sitter& portrait) {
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

QImage gray(const QImage& image) {
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// The program's copy of the models with its bytes changed by `change`.
QByteArray
changed(QByteArray flat,
        const std::function<void(quillon::faces::modelfile::Header&, char* body)>& change,
        bool checksumRedone) {
    using namespace quillon::faces::modelfile;
    Header h;
    std::memcpy(&h, flat.constData(), sizeof h);
    change(h, flat.data() + sizeof h);
    if (checksumRedone)
        h.checksum = checksum(reinterpret_cast<const unsigned char*>(flat.constData()) + sizeof h,
                              std::size_t(flat.size()) - sizeof h);
    std::memcpy(flat.data(), &h, sizeof h);
    return flat;
}

} // namespace

class TestFaces : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<quillon::faces::LandmarkModel> m_dlibForm; // a second to read: once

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
    // down, the whole head inside: the top of the hair or the cap, placed
    // from the marks by the portrait's hand measure, at least 3 % below the
    // tile's top; the chin where a head of 70-80 % puts it, or higher where
    // the hair or a cap took more room (58-81 % down: the officer's cap, in
    // a picture that ends just above it).
    void framedOnTheFace_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("centred"); // false: moved inside at an edge
        QTest::addColumn<int>("which");    // 0 the astronaut, 1 the officer
        QTest::addColumn<QString>("program");
        const QString quillon = quillonExe();
        const QImage portrait = marked(Astronaut);
        const int astronaut = 0, officer = 1;
        // The portrait alone: its mission patch is also "a face" to the detector.
        QTest::newRow("astronaut")
            << save("astronauta.png", portrait) << true << astronaut << quillon;
        // A cap, glasses and a flag behind.
        QTest::newRow("officer") << save("oficial.png", marked(Officer)) << true << officer
                                 << quillon;
        QTest::newRow("softened astronaut")
            << save("astronauta-suave.png", softened(Astronaut)) << true << astronaut << quillon;
        QTest::newRow("softened officer")
            << save("oficial-suave.png", softened(Officer)) << true << officer << quillon;
        QImage wide(2000, 1500, QImage::Format_RGB32);
        wide.fill(QColor(136, 153, 170));
        QPainter(&wide).drawImage(1300, 200, portrait);
        QTest::newRow("off-centre")
            << save("fora-do-centro.png", wide) << true << astronaut << quillon;
        QImage edge(1600, 1200, QImage::Format_RGB32);
        edge.fill(QColor(136, 153, 170));
        QPainter(&edge).drawImage(-175, 300, portrait); // eyes 50 pixels from the left edge
        QTest::newRow("near an edge")
            << save("na-borda.png", edge) << false << astronaut << quillon;
        // Stored sideways, as a phone held upright writes it: EXIF orientation 6.
        const QString sideways = m_dir.filePath(QStringLiteral("deitada.jpg"));
        QFile file(sideways);
        file.open(QIODevice::WriteOnly);
        file.write(jpegWithOrientation(wide.transformed(QTransform().rotate(-90)), 6, false));
        file.close();
        QTest::newRow("stored sideways") << sideways << true << astronaut << quillon;
        // A photo's size: its face looked for on a decode of a quarter of
        // its pixels, and framed on the photo's own.
        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(QColor(136, 153, 170));
        QPainter(&photo).drawImage(2300, 700, marked(Astronaut, 2));
        const QString large = m_dir.filePath(QStringLiteral("foto.jpg"));
        QVERIFY(photo.save(large, "JPEG", 92));
        QTest::newRow("large JPEG") << large << true << astronaut << quillon;
        QImage two(2200, 1300, QImage::Format_RGB32);
        two.fill(QColor(136, 153, 170));
        {
            QPainter p(&two);
            p.drawImage(100, 400, marked(Astronaut));
            p.drawImage(1200, 200, marked(Astronaut, 1.5));
        }
        QTest::newRow("two faces") << save("dois-rostos.png", two) << true << astronaut << quillon;
        // The program where its own copy of the models is not beside it
        // reads dlib's, slower, to the same face.
        QDir(m_dir.path()).mkpath(QStringLiteral("sem-modelos/bin"));
        const QString alone = m_dir.filePath(QStringLiteral("sem-modelos/bin/quillon"));
        QVERIFY(QFile::copy(quillon, alone));
        QTest::newRow("dlib's own model")
            << save("astronauta.png", portrait) << true << astronaut << alone;
    }
    void framedOnTheFace() {
        QFETCH(QString, picture);
        QFETCH(bool, centred);
        QFETCH(int, which);
        const Sitter& p = which ? Officer : Astronaut;
        QFETCH(QString, program);
        const QString pdf = m_dir.filePath(QStringLiteral("rosto.pdf"));
        QString err;
        QCOMPARE(run(program,
                     {"--pdf", pdf, picture, "--layout", "3x4", "--frame", "face", "--no-mirror"},
                     nullptr, &err),
                 0);
        // Found and framed: the only word may be of the photo's resolution.
        QVERIFY2(!err.contains(QStringLiteral("rosto")), qPrintable(err));
        // 150 and 567 twips, 1701 x 2268: at 600 dpi, 62.5, 236.25, 708.75 x 945.
        const QImage tile = rasteriseArea(pdf, 600, QRect(64, 238, 706, 942));
        const auto eyes = findMark(tile, EyeMark);
        const auto chin = findMark(tile, ChinMark);
        QVERIFY(eyes && chin);
        const QString where =
            QStringLiteral("eyes %1, %2; chin %3").arg(eyes->x()).arg(eyes->y()).arg(chin->y());
        QVERIFY2(eyes->y() >= 0.35 && eyes->y() <= 0.42, qPrintable(where));
        QVERIFY2(chin->y() >= 0.58 && chin->y() <= 0.81, qPrintable(where));
        // The portrait's scale in the tile, from the marks' distance.
        const double crown = eyes->y() - (p.eyes.y() - p.crown) * (chin->y() - eyes->y()) /
                                             (p.chin.y() - p.eyes.y());
        QVERIFY2(crown >= 0.03, qPrintable(where + QStringLiteral("; crown %1").arg(crown)));
        if (centred)
            QVERIFY2(qAbs(eyes->x() - 0.5) < 0.03, qPrintable(where));
        else // never beyond the picture: its left edge is the tile's
            QVERIFY2(eyes->x() < 0.45, qPrintable(where));
    }

    // The program's copy of the landmark model gives dlib's own points, to
    // the pixel, on the real portraits: as they are, smaller, softened, and
    // in boxes moved and resized from the detector's (other leaves of the
    // trees, other pixels compared). In a box thousands of times the
    // face's size a pixel is a millionth of the box, and the smallest of
    // the 7500 trees' leaves shows.
    void modelFormsAgree_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QRect>("moved"); // added to the detector's box: x, y, and its size
        QTest::addColumn<int>("times");   // then grown about its centre
        for (const auto& [name, portrait] :
             {std::pair("astronaut", Astronaut), std::pair("officer", Officer)}) {
            const QImage image = QImage(portrait.path).convertToFormat(QImage::Format_RGB32);
            QTest::addRow("%s", name) << image << QRect() << 1;
            QTest::addRow("%s, box moved", name) << image << QRect(9, -7, 0, 0) << 1;
            QTest::addRow("%s, box larger", name) << image << QRect(-12, -12, 24, 24) << 1;
            QTest::addRow("%s, box 20 times", name) << image << QRect() << 20;
            QTest::addRow("%s, box 5000 times", name) << image << QRect() << 5000;
            QTest::addRow("%s, half size", name)
                << image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                << QRect() << 1;
            QTest::addRow("%s, softened", name) << softened(portrait) << QRect() << 1;
        }
    }
    void modelFormsAgree() {
        QFETCH(QImage, picture);
        QFETCH(QRect, moved);
        QFETCH(int, times);
        using quillon::faces::LandmarkModel;
        const auto flat = LandmarkModel::open(quillon::faces::modelPath());
        QVERIFY2(flat->isFlat(), qPrintable(quillon::faces::modelPath()));
        if (!m_dlibForm)
            m_dlibForm = LandmarkModel::open(quillon::faces::dlibModelPath());
        QVERIFY(!m_dlibForm->isFlat());
        const auto face = quillon::faces::find(picture);
        QVERIFY(face);
        const QRect found = face->box.toRect();
        QRect box(found.topLeft() + moved.topLeft(), found.size() + moved.size());
        const QPoint centre = box.center();
        box.setSize(box.size() * times);
        box.moveCenter(centre);
        const QVector<QPoint> fromDlib = m_dlibForm->points(gray(picture), box);
        QCOMPARE(fromDlib.size(), 68);
        QCOMPARE(flat->points(gray(picture), box), fromDlib);
    }

    // The program's copy of the models is read from outside: whatever is
    // wrong with it is said in Portuguese, and nothing of it is used.
    void damagedModel_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("why");
        QFile file(quillon::faces::modelPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray flat = file.readAll();
        using Header = quillon::faces::modelfile::Header;
        QTest::newRow("cut in half") << flat.left(flat.size() / 2) << "bytes, esperados";
        QTest::newRow("the header only") << flat.left(int(sizeof(Header))) << "bytes, esperados";
        QTest::newRow("a few bytes") << flat.left(10) << "incompleto";
        QTest::newRow("a byte more") << flat + 'x' << "bytes, esperados";
        QTest::newRow("a leaf changed")
            << changed(
                   flat, [&](Header&, char* body) { body[flat.size() - 200] ^= 0x40; }, false)
            << "soma de verificação";
        QTest::newRow("another version") << changed(
                                                flat, [](Header& h, char*) { h.version = 2; }, true)
                                         << "versão 2";
        QTest::newRow("no parts") << changed(
                                         flat, [](Header& h, char*) { h.parts = 0; }, true)
                                  << "dimensões";
        QTest::newRow("another byte order")
            << changed(
                   flat, [](Header& h, char*) { h.byteOrder = 0x04030201; }, true)
            << "ordem de bytes";
        // Past the checksum: what would read outside the arrays is refused.
        QTest::newRow("a tree splitting on a pixel it has not")
            << changed(
                   flat,
                   [](Header& h, char* body) {
                       const std::size_t splits = ((h.detectorBytes + 3) / 4 * 4) +
                                                  4 * 2 * h.parts + 4 * 3 * h.cascades * h.features;
                       const std::uint32_t beyond = h.features;
                       std::memcpy(body + splits + 12 * 1000, &beyond, 4);
                   },
                   true)
            << "divisão de árvore";
        QTest::newRow("a pixel following a point it has not")
            << changed(
                   flat,
                   [](Header& h, char* body) {
                       const std::size_t anchors = (h.detectorBytes + 3) / 4 * 4 + 4 * 2 * h.parts;
                       const std::uint32_t beyond = h.parts;
                       std::memcpy(body + anchors + 4 * 10, &beyond, 4);
                   },
                   true)
            << "pixel de comparação";
        // Not the program's form: dlib's parser says what is wrong.
        QTest::newRow("empty") << QByteArray() << "não pôde ser lido";
        QTest::newRow("something else") << QByteArray(5000, 'z') << "não pôde ser lido";
        QFile dlibFile(quillon::faces::dlibModelPath());
        QVERIFY(dlibFile.open(QIODevice::ReadOnly));
        QTest::newRow("dlib's model cut short") << dlibFile.read(4000) << "não pôde ser lido";
    }
    void damagedModel() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, why);
        const QString path = m_dir.filePath(QStringLiteral("modelos.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(contents), contents.size());
        file.close();
        const QImage picture = QImage(Astronaut.path).convertToFormat(QImage::Format_Grayscale8);
        try {
            const auto model = quillon::faces::LandmarkModel::open(path);
            model->points(picture, QRect(160, 50, 130, 130));
            QFAIL("a damaged model was read");
        } catch (const quillon::RuntimeError& error) {
            QVERIFY2(error.detail().contains(QStringLiteral("O modelo de rostos")),
                     qPrintable(error.detail()));
            QVERIFY2(error.detail().contains(why), qPrintable(error.detail()));
        }
    }

    // The program with a damaged copy of its models: every face it is asked
    // for is an error naming the model (exit 1), never a centred crop that
    // blames the photo; nothing is written.
    void programWithADamagedModel_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--check") << QStringList{"--check", "FOTO", "--id", "icao-35x45"};
        QTest::newRow("--pdf framed on the face")
            << QStringList{"--pdf", "SAIDA", "FOTO", "--layout", "3x4", "--frame", "face"};
    }
    void programWithADamagedModel() {
        QFETCH(QStringList, arguments);
        // The program finds its models in ../share/quillon beside its folder.
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("bin") && QDir(root.path()).mkpath("share/quillon"));
        const QString program = root.filePath("bin/quillon");
        QVERIFY(QFile::copy(quillon::test::quillonExe(), program));
        QFile model(quillon::faces::modelPath());
        QVERIFY(model.open(QIODevice::ReadOnly));
        QByteArray bytes = model.readAll();
        bytes[bytes.size() - 200] = char(bytes.at(bytes.size() - 200) ^ 0x40);
        const QString damaged = root.filePath("share/quillon/facemodels.bin");
        QFile out(damaged);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        const QString pdf = root.filePath("saida.pdf");
        arguments.replaceInStrings(QStringLiteral("FOTO"), Astronaut.path);
        arguments.replaceInStrings(QStringLiteral("SAIDA"), pdf);
        QString said, err;
        QCOMPARE(quillon::test::run(program, arguments, &said, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("Erro 75")) && err.contains(damaged) &&
                     err.contains(QStringLiteral("soma de verificação")),
                 qPrintable(err));
        QVERIFY2(!said.contains(QStringLiteral("Nenhum rosto")), qPrintable(said));
        QVERIFY(!QFile::exists(pdf));
    }

    // Faces of 30 to 50 pixels (the eyes 12 to 20 apart) in a plain
    // picture: too small for the detector's window of 80 until the picture
    // is looked at enlarged. The eyes where they were measured on the
    // portrait, scaled and moved with it.
    void smallFaces_data() {
        QTest::addColumn<QString>("portrait");
        QTest::addColumn<double>("eyesApart");
        QTest::addColumn<QSize>("picture");
        for (const double apart : {12.0, 14.0, 17.0, 20.0}) {
            QTest::addRow("astronaut, eyes %g apart", apart)
                << QStringLiteral("astronaut") << apart << QSize(640, 480);
            QTest::addRow("officer, eyes %g apart", apart)
                << QStringLiteral("officer") << apart << QSize(640, 480);
        }
        // A larger picture is enlarged less (up to 3000 pixels): 1.5 times here.
        QTest::addRow("astronaut in 1600 pixels, eyes 24 apart")
            << QStringLiteral("astronaut") << 24.0 << QSize(1600, 1200);
    }
    void smallFaces() {
        QFETCH(QString, portrait);
        QFETCH(double, eyesApart);
        QFETCH(QSize, picture);
        const Sitter& p = portrait == QLatin1String("astronaut") ? Astronaut : Officer;
        const QImage original = QImage(p.path).convertToFormat(QImage::Format_RGB32);
        const double scale = eyesApart / QLineF(p.leftEye, p.rightEye).length();
        const QImage small = original.scaled(original.size() * scale, Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(QColor(136, 153, 170));
        const QPoint at(picture.width() * 3 / 5, picture.height() / 4);
        QPainter(&image).drawImage(at, small);
        // Where the scaling put each pixel's centre.
        const auto placed = [&](QPointF q) {
            return QPointF(at) + QPointF((q.x() + 0.5) * small.width() / original.width() - 0.5,
                                         (q.y() + 0.5) * small.height() / original.height() - 0.5);
        };
        const auto face = quillon::faces::find(image);
        QVERIFY(face);
        const QString where = QStringLiteral("eyes at %1, %2 and %3, %4")
                                  .arg(face->leftEye.x())
                                  .arg(face->leftEye.y())
                                  .arg(face->rightEye.x())
                                  .arg(face->rightEye.y());
        // The astronaut's eyes land within a pixel; the officer's glasses
        // draw the landmarks' eyes outwards, by up to 3 pixels at this size.
        constexpr double Within = 3.5;
        QVERIFY2(QLineF(face->leftEye, placed(p.leftEye)).length() < Within, qPrintable(where));
        QVERIFY2(QLineF(face->rightEye, placed(p.rightEye)).length() < Within, qPrintable(where));
        QCOMPARE(face->points.size(), 68);
    }

    // Real photos (studio portraits, webcam frames, group photos, a beach,
    // a bar): every face marked by hand is found, nothing else is, they are
    // numbered from the left, and the face framed of itself is the largest
    // nearest the middle.
    void facesInRealPhotos_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVector<MarkedFace>>("marked");
        const auto photos = markedFaces();
        QVERIFY2(photos.size() >= 30, "tests/data/faces.tsv is not read");
        for (const auto& [name, faces] : photos)
            QTest::newRow(qPrintable(name)) << name << faces;
    }
    void facesInRealPhotos() {
        QFETCH(QString, file);
        QFETCH(QVector<MarkedFace>, marked);
        const QString path = photo(file);
        QVERIFY2(QFile::exists(path), "the photo is missing: run scripts/fetch-photos.sh");
        const quillon::Picture picture = quillon::loadPictureFile(path, quillon::Kept::Whole);
        const QImage image = picture.preview();
        const double back = double(picture.size().width()) / image.width();
        QVector<quillon::Face> found = quillon::faces::findAll(image);
        for (quillon::Face& face : found)
            face = face.mapped(QTransform::fromScale(back, back));
        const auto eyes = [](const quillon::Face& f) { return (f.leftEye + f.rightEye) / 2; };
        const auto on = [&](const MarkedFace& m) {
            return std::find_if(found.cbegin(), found.cend(), [&](const quillon::Face& f) {
                       return m.box.contains(eyes(f));
                   }) != found.cend();
        };
        for (const quillon::Face& f : std::as_const(found)) {
            const bool known = std::any_of(marked.cbegin(), marked.cend(), [&](const MarkedFace& m) {
                return m.box.contains(eyes(f));
            });
            QVERIFY2(known, qPrintable(QStringLiteral("a face found at %1, %2 is none of those "
                                                      "marked")
                                           .arg(eyes(f).x())
                                           .arg(eyes(f).y())));
        }
        for (const MarkedFace& m : std::as_const(marked))
            QVERIFY2(on(m), qPrintable(QStringLiteral("the face at %1, %2 is not found")
                                           .arg(m.box.x())
                                           .arg(m.box.y())));
        QCOMPARE(found.size(), marked.size());
        for (int i = 1; i < found.size(); ++i)
            QVERIFY(eyes(found.at(i - 1)).x() <= eyes(found.at(i)).x());
        const int main = quillon::mainFace(found, QSizeF(picture.size()));
        const auto framed = std::find_if(marked.cbegin(), marked.cend(),
                                         [](const MarkedFace& m) { return m.main; });
        if (framed == marked.cend()) {
            QCOMPARE(main, -1);
        } else {
            QVERIFY(main >= 0);
            QVERIFY2(framed->box.contains(eyes(found.at(main))),
                     qPrintable(QStringLiteral("framed the face at %1, %2")
                                    .arg(eyes(found.at(main)).x())
                                    .arg(eyes(found.at(main)).y())));
        }
    }

    // A group photo of three: the face framed of itself is the middle one
    // (the largest nearest the middle); --face N frames the Nth from the
    // left, kept by --save-sheet; --check says how many there are. A mark
    // of its own colour on each face (on the nose, where the marked box's
    // middle is) shows which one fills the tile.
    void chosenFaceInAGroup_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("framed"); // from 1; 0: an error
        QTest::addColumn<QString>("said");
        QTest::newRow("of itself") << QStringList{} << 2 << QString();
        QTest::newRow("--face 1") << QStringList{"--face", "1"} << 1 << QString();
        QTest::newRow("--face 3") << QStringList{"--face", "3"} << 3 << QString();
        QTest::newRow("--face 4")
            << QStringList{"--face", "4"} << 0 << QStringLiteral("--face 4: a foto tem 3 rostos.");
    }
    void chosenFaceInAGroup() {
        QFETCH(QStringList, options);
        QFETCH(int, framed);
        QFETCH(QString, said);
        const QString path = photo(QStringLiteral("faceapi-sample1.jpg"));
        QVERIFY2(QFile::exists(path), "the photo is missing: run scripts/fetch-photos.sh");
        QImage group = quillon::loadPictureFile(path, quillon::Kept::Whole).preview();
        const QVector<QColor> marks{QColor(255, 0, 255), QColor(0, 255, 255), QColor(0, 255, 0)};
        QVector<QRectF> faces;
        for (const auto& [name, marked] : markedFaces())
            if (name == QLatin1String("faceapi-sample1.jpg"))
                for (const MarkedFace& m : marked)
                    faces << m.box;
        QCOMPARE(faces.size(), 3);
        std::sort(faces.begin(), faces.end(),
                  [](const QRectF& a, const QRectF& b) { return a.x() < b.x(); });
        {
            QPainter p(&group);
            for (int i = 0; i < 3; ++i)
                p.fillRect(QRectF(faces.at(i).center() - QPointF(6, 6), QSizeF(12, 12)),
                           marks.at(i));
        }
        const QString picture = save(QStringLiteral("grupo.png"), group);
        const QString pdf = m_dir.filePath(QStringLiteral("grupo-%1.pdf").arg(QTest::currentDataTag()));
        const QString sheet = m_dir.filePath(QStringLiteral("grupo.json"));
        QString err;
        const int code = run(quillonExe(),
                             QStringList{"--pdf", pdf, picture, "--layout", "3x4", "--frame",
                                         "face", "--no-mirror", "--save-sheet", sheet} +
                                 options,
                             nullptr, &err);
        if (framed == 0) {
            QCOMPARE(code, 2);
            QVERIFY2(err.contains(said), qPrintable(err));
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        QCOMPARE(code, 0);
        // The first tile, as in framedOnTheFace: its own face's mark near
        // its middle, no other face's.
        const auto shown = [&](const QString& file) {
            const QImage tile = rasteriseArea(file, 600, QRect(64, 238, 706, 942));
            for (int i = 0; i < 3; ++i) {
                const auto at = findMark(tile, marks.at(i));
                if (i + 1 != framed) {
                    QVERIFY2(!at || qAbs(at->x() - 0.5) > 0.25,
                             qPrintable(QStringLiteral("face %1's mark at %2").arg(i + 1).arg(at->x())));
                    continue;
                }
                QVERIFY2(at, qPrintable(QStringLiteral("face %1 is not in the tile").arg(framed)));
                // On the nose of a head tilted aside: near the middle, not on it.
                QVERIFY2(qAbs(at->x() - 0.5) < 0.15 && at->y() > 0.3 && at->y() < 0.6,
                         qPrintable(QStringLiteral("%1, %2").arg(at->x()).arg(at->y())));
            }
        };
        shown(pdf);
        if (QTest::currentTestFailed())
            return;
        // The sheet saved keeps the face chosen.
        const QString again = m_dir.filePath(QStringLiteral("de-novo.pdf"));
        QCOMPARE(run(quillonExe(), {"--pdf", again, "--sheet", sheet}), 0);
        shown(again);
        if (options.isEmpty()) {
            QString out;
            QCOMPARE(run(quillonExe(), {"--check", picture, "--id", "br-3x4"}, &out), 0);
            QVERIFY2(out.contains(QStringLiteral("3 rostos na foto, numerados da esquerda: "
                                                 "enquadrado o 2 (o do meio); --face N enquadra "
                                                 "outro.")),
                     qPrintable(out));
        }
    }

    // Framed on a face, a picture keeps its whole decode, which its tile is
    // cut from; otherwise a copy of at least 1890 pixels (an 8 cm tile at
    // 600 dpi) on its shorter side. A JPEG above 24 megapixels keeps half
    // its sides, and a part that needs more is decoded again, sharp.
    void wholePictureForAFace_data() {
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<QSize>("size");
        QTest::newRow("reduced") << int(quillon::Kept::Reduced) << "grande.png" << QSize(4000, 2667)
                                 << QSize(2835, 1890);
        QTest::newRow("whole") << int(quillon::Kept::Whole) << "grande.png" << QSize(4000, 2667)
                               << QSize(4000, 2667);
        QTest::newRow("whole, a 26 MP JPEG") << int(quillon::Kept::Whole) << "enorme.jpg"
                                             << QSize(6000, 4400) << QSize(3000, 2200);
    }
    void wholePictureForAFace() {
        QFETCH(int, kept);
        QFETCH(QString, file);
        QFETCH(QSize, pictureSize);
        QFETCH(QSize, size);
        const QString path = m_dir.filePath(file);
        QVERIFY(quadrants(pictureSize).save(path, nullptr, 95));
        const quillon::Picture picture = quillon::loadPictureFile(path, quillon::Kept(kept));
        QCOMPARE(picture.size(), pictureSize);
        QCOMPARE(picture.preview().size(), size);
        // Where the quadrants meet, at the picture's own pixels: the edge
        // between two pixels, not smeared over two.
        const QPoint middle(pictureSize.width() / 2, pictureSize.height() / 2);
        const QImage part = picture.part(QRectF(middle - QPoint(10, 10), QSizeF(20, 20)), QSize(20, 20));
        QVERIFY(near(part.pixelColor(8, 4), TopLeft, 30));
        QVERIFY(near(part.pixelColor(11, 4), TopRight, 30));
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
