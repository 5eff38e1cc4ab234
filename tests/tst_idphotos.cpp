// SPDX-License-Identifier: GPL-3.0-or-later
// ID photos end to end: real public-domain portraits (the astronaut in
// python3-skimage, the naval officer in a cap in python-matplotlib-data)
// put through `quillon --id`, the first tile read back from the PDF. Marks
// painted between the eyes and on the chin, where they were measured by
// hand on each portrait, show where the face landed; the top of the hair or
// cap, measured by hand too, is placed from them.
#include "documents.h"
#include "fakeplatform.h"
#include "fixtures.h"
#include "frame.h"
#include "idcheck.h"
#include "jobrunner.h"
#include "layouts.h"
#include "sheetdocument.h"
#include "sheetplan.h"

#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

Q_DECLARE_METATYPE(quillon::Face)

using namespace quillon;
using namespace quillon::test;

namespace {

struct Sitter {
    QString path;
    QPointF eyes; // between the eyes
    QPointF chin; // the chin's lowest point
    double crown; // the top of the hair or cap
};
const Sitter Astronaut{QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"),
                       {225, 102},
                       {230, 176},
                       15.5};
const Sitter Officer{QStringLiteral("/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg"),
                     {265, 192},
                     {265, 326},
                     22.5};
const QColor EyeMark(255, 0, 255);
const QColor ChinMark(0, 255, 255);
const QColor Wall(136, 153, 170);
constexpr int Dpi = 300; // the tiles read back: a pixel is 0.085 mm

// The portrait marked, `scale` times its size, turned `angle` degrees
// (clockwise as seen) about the point between its eyes, in a plain picture
// with room all round: a studio photo with the person in it.
QImage photo(const Sitter& portrait, double scale, double angle = 0, bool marks = true) {
    QImage face = QImage(portrait.path).convertToFormat(QImage::Format_RGB32);
    if (marks) {
        QPainter p(&face);
        p.fillRect(QRectF(portrait.eyes - QPointF(3, 3), QSizeF(6, 6)), EyeMark);
        p.fillRect(QRectF(portrait.chin - QPointF(3, 3), QSizeF(6, 6)), ChinMark);
    }
    QImage out(QSize(int(face.width() * scale * 1.8), int(face.height() * scale * 1.7)),
               QImage::Format_RGB32);
    out.fill(Wall);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF at(out.width() / 2.0, out.height() * 0.4);
    p.translate(at);
    p.rotate(angle);
    p.scale(scale, scale);
    p.translate(-portrait.eyes);
    p.drawImage(QPointF(0, 0), face);
    return out;
}

// Whether a 32-bit pixel is within `tolerance` of `c` on every channel.
bool close(QRgb p, QColor c, int tolerance) {
    return std::abs(qRed(p) - c.red()) <= tolerance &&
           std::abs(qGreen(p) - c.green()) <= tolerance &&
           std::abs(qBlue(p) - c.blue()) <= tolerance;
}

// Where a mark lies in `image`, in its pixels.
std::optional<QPointF> findMark(const QImage& picture, QColor mark) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QPointF sum;
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (close(row[x], mark, 40)) {
                sum += QPointF(x, y);
                ++n;
            }
    }
    if (n == 0)
        return std::nullopt;
    return sum / n;
}

// The first tile of a page: the picture's wall is the page's first thing
// that is not white, from the top-left.
QRect firstTile(const QImage& rendered, QSizeF tileMm, int dpi) {
    const QImage page = rendered.convertToFormat(QImage::Format_RGB32);
    int left = page.width(), top = page.height();
    for (int y = 0; y < page.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < std::min(left, int(page.width())); ++x)
            if (!close(row[x], Qt::white, 12)) {
                left = std::min(left, x);
                top = std::min(top, y);
                break;
            }
    }
    return QRect(left, top, int(tileMm.width() / 25.4 * dpi), int(tileMm.height() / 25.4 * dpi));
}

QColor mean(const QImage& image, const QRect& area) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    return QColor(int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(b / n)));
}

// A frontal face's 68 landmarks, drawn to the usual proportions: eyes 100
// pixels apart, open; the nose tip in the middle.
Face frontalFace() {
    Face f;
    f.points.resize(68);
    for (int i = 0; i <= 16; ++i) { // the jaw, ear to ear round the chin
        const double a = M_PI * i / 16;
        f.points[i] = QPointF(500 - 110 * std::cos(a), 520 + 130 * std::sin(a));
    }
    const auto eye = [&](int first, double cx) {
        f.points[first] = QPointF(cx - 22, 500);
        f.points[first + 1] = QPointF(cx - 8, 490);
        f.points[first + 2] = QPointF(cx + 8, 490);
        f.points[first + 3] = QPointF(cx + 22, 500);
        f.points[first + 4] = QPointF(cx + 8, 510);
        f.points[first + 5] = QPointF(cx - 8, 510);
    };
    eye(36, 450);
    eye(42, 550);
    f.points[30] = QPointF(500, 560);
    f.leftEye = QPointF(450, 500);
    f.rightEye = QPointF(550, 500);
    f.chin = f.points[8];
    f.box = QRectF(390, 420, 220, 230);
    return f;
}

} // namespace

class TestIdPhotos : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString save(const QString& name, const QImage& image) {
        const QString path = m_dir.filePath(name);
        image.save(path);
        return path;
    }
    // A file of its own for each row: a failed run never leaves the previous row's to read.
    QString rowFile(const QString& stem) {
        QString tag = QString::fromUtf8(QTest::currentDataTag());
        tag.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        return m_dir.filePath(stem + QLatin1Char('-') + tag + QStringLiteral(".pdf"));
    }
    // The document's first tile, printed to a PDF of 10 x 15 photo paper
    // with the tiles upright, at 300 dpi; null, and the row failed, when
    // the run fails.
    QImage printedTile(const QString& picture, const IdDocument& d, QStringList more = {}) {
        const QString pdf = rowFile(QStringLiteral("id-") + QFileInfo(picture).baseName());
        QString err;
        const int code = run(quillonExe(),
                             QStringList{"--pdf", pdf, picture, "--id", d.code, "--upright"} + more,
                             nullptr, &err);
        if (code != 0) {
            QTest::qFail(qPrintable(QStringLiteral("exit %1: %2").arg(code).arg(err)), __FILE__,
                         __LINE__);
            return {};
        }
        const QImage page = rasterise(pdf, Dpi);
        return page.copy(firstTile(page, d.tileMm(), Dpi));
    }
    // The first page of a PDF made with `arguments`, at 300 dpi; null, and
    // the row failed, when the run fails.
    QImage printedPage(const QStringList& arguments) {
        const QString pdf = rowFile(QStringLiteral("pagina"));
        QString err;
        const int code = run(quillonExe(), QStringList{"--pdf", pdf} + arguments, nullptr, &err);
        if (code != 0) {
            QTest::qFail(qPrintable(QStringLiteral("exit %1: %2").arg(code).arg(err)), __FILE__,
                         __LINE__);
            return {};
        }
        return rasterise(pdf, Dpi);
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFile::exists(Astronaut.path), "python3-skimage is not installed");
        QVERIFY2(QFile::exists(Officer.path), "python-matplotlib-data is not installed");
    }

    // The head's height, chin to the top of the head as the document
    // measures it, and the eye line, in millimetres on the printed tile: the
    // middle of each document's band, as its table row says; the whole head
    // inside. The documents that measure to the skull put it where the
    // landmarks do, above the eyes by 1.05 times their height above the
    // chin; the hair may take the room above it, and is never cut. A tight
    // photo (the top of the hair 2 % of the head below its edge, a third of
    // a head at each side) with a plain background meets the bands too, the
    // missing room in the background's colour; with its background kept,
    // the head is never cut.
    void headInTheBand_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("portrait");          // 0 astronaut, 1 officer
        QTest::addColumn<bool>("tight");            // cut close round the head
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<double>("head");           // chin to the top, mm; 0: not checked
        QTest::addColumn<double>("eyes"); // the eye line above the bottom edge, mm; 0: not checked
        const QStringList none, grey{"--background", "grey"};
        // us-2x2: 1 to 1 3/8 in, the middle 30.16 mm; eyes 1 1/8 to 1 3/8 in up, 31.75 mm.
        QTest::newRow("us-2x2, the officer's cap")
            << "us-2x2" << 1 << false << none << 30.1625 << 31.75;
        QTest::newRow("us-2x2, the astronaut's hair")
            << "us-2x2" << 0 << false << none << 30.1625 << 31.75;
        QTest::newRow("us-2x2, tight, plain background")
            << "us-2x2" << 1 << true << grey << 30.1625 << 31.75;
        QTest::newRow("us-2x2, the astronaut tight, plain background")
            << "us-2x2" << 0 << true << grey << 30.1625 << 31.75;
        QTest::newRow("us-2x2, tight, background kept")
            << "us-2x2" << 1 << true << none << 0.0 << 0.0;
        // uk-35x45: 29 to 34 mm, the middle 31.5.
        QTest::newRow("uk-35x45") << "uk-35x45" << 1 << false << none << 31.5 << 0.0;
        // To the skull: icao-35x45 32 to 36 mm, ca-50x70 31 to 36, br-3x4 28 to 32.
        QTest::newRow("icao-35x45") << "icao-35x45" << 1 << false << none << 34.0 << 0.0;
        QTest::newRow("icao-35x45, tight, plain background")
            << "icao-35x45" << 1 << true << grey << 34.0 << 0.0;
        QTest::newRow("ca-50x70") << "ca-50x70" << 0 << false << none << 33.5 << 0.0;
        QTest::newRow("br-3x4") << "br-3x4" << 1 << false << none << 30.0 << 0.0;
        QTest::newRow("br-3x4, tight, background kept")
            << "br-3x4" << 1 << true << none << 0.0 << 0.0;
    }
    void headInTheBand() {
        QFETCH(QString, document);
        QFETCH(int, portrait);
        QFETCH(bool, tight);
        QFETCH(QStringList, options);
        QFETCH(double, head);
        QFETCH(double, eyes);
        const Sitter& p = portrait ? Officer : Astronaut;
        const IdDocument& d = *idDocument(document);
        QImage picture = photo(p, 3);
        if (tight) {
            const double h = 3 * (p.chin.y() - p.crown); // the head, in the photo's pixels
            const QPointF eyesAt(picture.width() / 2.0, picture.height() * 0.4);
            const double crownAt = eyesAt.y() - 3 * (p.eyes.y() - p.crown);
            picture = picture.copy(QRectF(eyesAt.x() - 0.66 * h, crownAt - 0.02 * h, 1.32 * h,
                                          eyesAt.y() - crownAt + 1.14 * h)
                                       .toRect());
        }
        const QImage tile = printedTile(save(QStringLiteral("retrato.png"), picture), d, options);
        QVERIFY(!tile.isNull());
        const auto eyeMark = findMark(tile, EyeMark);
        const auto chinMark = findMark(tile, ChinMark);
        QVERIFY(eyeMark && chinMark);
        const double pxPerMm = Dpi / 25.4;
        // The top of the hair, from the marks: the picture's scale in the tile.
        const double scale = (chinMark->y() - eyeMark->y()) / (p.chin.y() - p.eyes.y());
        const double crown = eyeMark->y() - (p.eyes.y() - p.crown) * scale;
        const double skull = eyeMark->y() - 1.05 * (chinMark->y() - eyeMark->y());
        const QString where = QStringLiteral("eyes %1 mm up, chin %2 mm, crown %3 mm down")
                                  .arg((tile.height() - eyeMark->y()) / pxPerMm)
                                  .arg(chinMark->y() / pxPerMm)
                                  .arg(crown / pxPerMm);
        QVERIFY2(crown > 0.5 * pxPerMm, qPrintable(where)); // the whole head, with some room
        // A tight photo, levelled, shows the corners its turn brought in:
        // they go on with the photo, or are the new background; never the
        // page's white.
        if (tight)
            for (const QPoint& corner : {QPoint(0, 0), QPoint(tile.width() - 6, 0)}) {
                const QColor got = mean(tile, QRect(corner, QSize(6, 6)));
                QVERIFY2(!near(got, Qt::white, 12), qPrintable(got.name()));
            }
        // The head within the document's band, and near its middle: the
        // landmarks put the chin up to 0.9 mm below the hand's mark, and
        // the skull, reckoned from the chin, twice that.
        if (head > 0) {
            const double measured = (chinMark->y() - (d.withHair ? crown : skull)) / pxPerMm;
            const QString said = where + QStringLiteral(", head %1 mm").arg(measured);
            const double slack = d.withHair ? 0 : 0.8;
            QVERIFY2(measured >= d.headMinMm - slack && measured <= d.headMaxMm + slack,
                     qPrintable(said));
            QVERIFY2(std::abs(measured - head) < (d.withHair ? 1.2 : 2.0), qPrintable(said));
        }
        if (eyes > 0)
            QVERIFY2(std::abs((tile.height() - eyeMark->y()) / pxPerMm - eyes) < 0.5,
                     qPrintable(where));
        QVERIFY2(std::abs(eyeMark->x() / tile.width() - 0.5) < 0.03, qPrintable(where));
    }

    // A portrait turned by a known angle comes out as level as the one not
    // turned: the line from between the eyes to the chin stands the same
    // way in both tiles. Each is levelled on its own landmarks, which
    // wander by a few tenths of a degree from one look to the next
    // (measured 0.2 to 0.6 between the two): the two agree within 0.75
    // degrees, each within half a degree of level. Without levelling the
    // turn stays.
    void levelled_data() {
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("level");
        QTest::newRow("turned 8 degrees") << 8.0 << true;
        QTest::newRow("turned -12 degrees") << -12.0 << true;
        QTest::newRow("turned 8 degrees, not levelled") << 8.0 << false;
    }
    void levelled() {
        QFETCH(double, angle);
        QFETCH(bool, level);
        const IdDocument& d = *idDocument(QStringLiteral("icao-35x45"));
        const auto slope = [&](const QImage& tile) {
            const auto eyes = findMark(tile, EyeMark);
            const auto chin = findMark(tile, ChinMark);
            if (!eyes || !chin)
                return qQNaN();
            const QPointF down = *chin - *eyes;
            return qRadiansToDegrees(std::atan2(down.x(), down.y()));
        };
        const QStringList options = level ? QStringList() : QStringList{"--no-level"};
        const double upright =
            slope(printedTile(save(QStringLiteral("reto.png"), photo(Officer, 3)), d, options));
        const double turned = slope(
            printedTile(save(QStringLiteral("girado.png"), photo(Officer, 3, angle)), d, options));
        QVERIFY(!qIsNaN(upright) && !qIsNaN(turned));
        const QString where = QStringLiteral("upright %1, turned %2").arg(upright).arg(turned);
        if (level)
            QVERIFY2(std::abs(turned - upright) < 0.75, qPrintable(where));
        else // turned clockwise: the chin swings to the left of the eyes
            QVERIFY2(std::abs(turned - upright + angle) < 1, qPrintable(where));
    }

    // The corners a levelling turn brings in hold nothing of the photo: no
    // frame shows them. The officer turned, filled into the tile (the
    // largest centred part of the photo, which the turn cuts into): each of
    // the tile's corners is the wall, never the page's white.
    void levelledFrameShowsOnlyThePhoto_data() {
        QTest::addColumn<double>("angle");
        QTest::newRow("turned 8 degrees") << 8.0;
        QTest::newRow("turned -12 degrees") << -12.0;
    }
    void levelledFrameShowsOnlyThePhoto() {
        QFETCH(double, angle);
        const QString picture = save(QStringLiteral("cheia.png"), photo(Officer, 3, angle, false));
        const QImage page = printedPage(
            {picture, "--id", "icao-35x45", "--upright", "--frame", "fill", "--tiles", "1"});
        // The one tile printed: from the page's first pixel that is not white.
        const IdDocument& d = *idDocument(QStringLiteral("icao-35x45"));
        const QRect tile = firstTile(page, d.tileMm(), Dpi);
        const QSize corner(tile.width() / 20, tile.height() / 20);
        for (const QPoint& at : {tile.topLeft(), QPoint(tile.right() - corner.width(), tile.top()),
                                 QPoint(tile.left(), tile.bottom() - corner.height()),
                                 tile.bottomRight() - QPoint(corner.width(), corner.height())}) {
            const QColor got = mean(page, QRect(at, corner));
            QVERIFY2(near(got, Wall, 8), qPrintable(got.name()));
        }
    }

    // A document's sheet in a file: on 10 x 15 photo paper unless another is
    // asked; the tiles upright when asked, otherwise turned where more fit
    // (35 x 45 mm, 2 mm apart, on 101.6 x 152.4 mm: 2 by 3 upright, 2 by 4
    // turned; on A4, 5 by 6).
    void documentSheetInThePdf_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("pageSize"); // pdfinfo's, whole points
        QTest::addColumn<int>("tiles");
        QTest::newRow("10x15, upright")
            << QStringList{"--id", "icao-35x45", "--upright"} << "288 x 432" << 6;
        QTest::newRow("10x15, turned") << QStringList{"--id", "icao-35x45"} << "288 x 432" << 8;
        QTest::newRow("A4 asked") << QStringList{"--id", "icao-35x45", "--paper", "A4", "--upright"}
                                  << "595 x 842" << 30;
    }
    void documentSheetInThePdf() {
        QFETCH(QStringList, options);
        QFETCH(QString, pageSize);
        QFETCH(int, tiles);
        const QString pdf = rowFile(QStringLiteral("folha"));
        QCOMPARE(run(quillonExe(), QStringList{"--pdf", pdf, Officer.path} + options), 0);
        QString info;
        run(QStringLiteral("pdfinfo"), {pdf}, &info);
        QVERIFY2(info.contains("Page size:       " + pageSize), qPrintable(info));
        QString images;
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &images);
        QCOMPARE(images.split('\n', Qt::SkipEmptyParts).size() - 2, tiles);
    }

    // A plain background behind the person: the tile's top corners, where
    // the flag and the sky were, take the colour; the face keeps its own.
    void background_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("white") << "white" << QColor(255, 255, 255);
        QTest::newRow("light grey") << "grey" << QColor(224, 224, 224);
        QTest::newRow("light blue") << "blue" << QColor(206, 226, 244);
    }
    void background() {
        QFETCH(QString, choice);
        QFETCH(QColor, colour);
        const IdDocument& d = *idDocument(QStringLiteral("us-2x2"));
        const QString picture = save(QStringLiteral("oficial.png"), photo(Officer, 3, 0, false));
        // The tile's frame stays clear of the page's white: found on the kept background.
        const QString pdf = rowFile(QStringLiteral("fundo"));
        QCOMPARE(run(quillonExe(), {"--pdf", pdf, picture, "--id", "us-2x2", "--upright",
                                    "--background", choice}),
                 0);
        const QString kept = rowFile(QStringLiteral("mantido"));
        QCOMPARE(run(quillonExe(), {"--pdf", kept, picture, "--id", "us-2x2", "--upright"}), 0);
        const QImage keptPage = rasterise(kept, 300);
        const QRect where = firstTile(keptPage, d.tileMm(), 300);
        const QImage before = keptPage.copy(where);
        const QImage after = rasterise(pdf, 300).copy(where);
        const int w = after.width(), h = after.height();
        for (const QRect& corner : {QRect(w / 30, h / 30, w / 8, h / 10),
                                    QRect(w - w / 30 - w / 8, h / 30, w / 8, h / 10)}) {
            const QColor got = mean(after, corner);
            QVERIFY2(near(got, colour, 3), qPrintable(got.name()));
        }
        // Cheeks, nose and mouth: between the eye line and the chin.
        const QRect face(int(w * 0.42), int(h * 0.45), int(w * 0.16), int(h * 0.12));
        QVERIFY2(
            near(mean(after, face), mean(before, face), 4),
            qPrintable(mean(after, face).name() + QLatin1Char(' ') + mean(before, face).name()));
    }

    // A document's photo framed otherwise than on the face, in a wide plain
    // picture where the frame shows far more than the head (the officer's
    // portrait, 512 x 600, in a wall of 3000 x 2000): the new background
    // reaches the whole frame, by hand or filled, its corners the colour,
    // never the wall left round a patch about the head.
    void retouchFollowsTheFrame_data() {
        QTest::addColumn<QString>("frame");
        QTest::newRow("by hand") << "500,0,2000,2000";
        QTest::newRow("filled") << "fill";
    }
    void retouchFollowsTheFrame() {
        QFETCH(QString, frame);
        QImage wide(3000, 2000, QImage::Format_RGB32);
        wide.fill(Wall);
        QPainter(&wide).drawImage(QPoint(1244, 700), photo(Officer, 1, 0, false));
        const QString picture = save(QStringLiteral("parede-larga.png"), wide);
        const QImage page = printedPage({picture, "--id", "us-2x2", "--upright", "--tiles", "1",
                                         "--frame", frame, "--background", "blue"});
        QVERIFY(!page.isNull());
        const IdDocument& d = *idDocument(QStringLiteral("us-2x2"));
        const QImage tile = page.copy(firstTile(page, d.tileMm(), Dpi));
        const int w = tile.width(), h = tile.height();
        for (const QRect& corner : {QRect(w / 30, h / 30, w / 10, h / 10),
                                    QRect(w - w / 30 - w / 10, h - h / 30 - h / 10, w / 10, h / 10)}) {
            const QColor got = mean(tile, corner);
            QVERIFY2(near(got, QColor(206, 226, 244), 6), qPrintable(got.name()));
        }
    }

    // A sheet saved with its photos made ready (levelled, a new background,
    // framed on the face or by hand) reopens as the very same sheet: the lab
    // image written from the saved file is the one written when it was
    // saved, pixel for pixel; and so is it from a copy of the job's folder,
    // whose files have new times.
    void savedSheetPrintsTheSame_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("a document framed by hand, levelled, on white") << QStringList{
            "--id", "icao-35x45", "--frame", "300,150,700,900", "--background", "white"};
        QTest::newRow("a face on light blue, no document") << QStringList{
            "--layout", "3x4", "--frame", "face", "--background", "blue", "--no-mirror"};
        QTest::newRow("a document's photos, automatic paper") << QStringList{"--id", "br-3x4"};
    }
    void savedSheetPrintsTheSame() {
        QFETCH(QStringList, options);
        QTemporaryDir job;
        const QString picture = job.filePath(QStringLiteral("cliente.png"));
        QVERIFY(photo(Officer, 2, 6, false).save(picture));
        const QString sheet = job.filePath(QStringLiteral("folha.json"));
        const QString direct = m_dir.filePath(QStringLiteral("direta.png"));
        QString err;
        QCOMPARE(run(quillonExe(),
                     QStringList{"--image", direct, picture, "--save-sheet", sheet} + options,
                     nullptr, &err),
                 0);
        const QImage written(direct);
        QVERIFY(!written.isNull());
        const QString again = m_dir.filePath(QStringLiteral("de-novo.png"));
        QCOMPARE(run(quillonExe(), {"--image", again, "--sheet", sheet}, nullptr, &err), 0);
        QCOMPARE(QImage(again), written);

        QTemporaryDir copy;
        for (const QString& name : {QStringLiteral("cliente.png"), QStringLiteral("folha.json")}) {
            QFile::remove(copy.filePath(name));
            QVERIFY(QFile::copy(job.filePath(name), copy.filePath(name)));
            QFile f(copy.filePath(name));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(120),
                                  QFileDevice::FileModificationTime));
        }
        const QString copied = m_dir.filePath(QStringLiteral("copia.png"));
        QCOMPARE(run(quillonExe(), {"--image", copied, "--sheet", copy.filePath("folha.json")},
                     nullptr, &err),
                 0);
        QVERIFY2(err.isEmpty() || !err.contains(QStringLiteral("Erro")), qPrintable(err));
        QCOMPARE(QImage(copied), written);
    }

    // What a desk would refuse, each from a small case that shows it, as
    // `--check` says it (and exits 0); the same picture without the fault
    // says nothing of it.
    void warnings_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("said");
        const QString sharp = save(QStringLiteral("nitida.png"), photo(Officer, 3, 0, false));
        QTest::newRow("a small photo") << Officer.path << QStringList{} << "dpi" << true;
        QTest::newRow("a large photo") << sharp << QStringList{} << "dpi" << false;
        const QString tilted = save(QStringLiteral("inclinada.png"), photo(Officer, 3, 8, false));
        QTest::newRow("tilted, left so")
            << tilted << QStringList{"--no-level"} << "olhos estão inclinados" << true;
        QTest::newRow("tilted, levelled")
            << tilted << QStringList{} << "olhos estão inclinados" << false;
        const QString otherWay =
            save(QStringLiteral("inclinada-esquerda.png"), photo(Officer, 3, -8, false));
        QTest::newRow("tilted the other way, left so")
            << otherWay << QStringList{"--no-level"} << "olhos estão inclinados" << true;
        QTest::newRow("tilted the other way, levelled")
            << otherWay << QStringList{} << "olhos estão inclinados" << false;
        // The flag and the sky behind the officer.
        QTest::newRow("busy background kept")
            << sharp << QStringList{} << "fundo não é liso" << true;
        QTest::newRow("busy background kept: the option named")
            << sharp << QStringList{} << "fundo liso (--background)" << true;
        QTest::newRow("busy background replaced")
            << sharp << QStringList{"--background", "white"} << "fundo não é liso" << false;
        QImage blurred = QImage(sharp);
        blurred =
            blurred.scaled(blurred.size() / 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(blurred.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QTest::newRow("blurred") << save(QStringLiteral("borrada.png"), blurred) << QStringList{}
                                 << "desfocada" << true;
        QTest::newRow("sharp") << sharp << QStringList{} << "desfocada" << false;
        // By hand, far more than the face: the head (910 pixels) takes 17 of
        // the tile's 50.8 mm.
        QTest::newRow("framed by hand, head too small")
            << sharp << QStringList{"--frame", "30,300,2700,2700"} << "aproxime o enquadramento"
            << true;
        // By hand, close round the head (the cap's top at 716, the chin at
        // 1626): the head takes 46 of the tile's 50.8 mm.
        QTest::newRow("framed by hand, head too large")
            << sharp << QStringList{"--frame", "882,676,1000,1000"} << "afaste o enquadramento"
            << true;
        QTest::newRow("framed on the face") << sharp << QStringList{} << "A cabeça mede" << false;
        // By hand, the head in its band (910 pixels in 1541, 30 mm) and the
        // eyes (at 1224) 24.8 mm below the top, 26 mm up; then 19 mm below
        // it, 31.75 mm up, the middle of the eye band.
        QTest::newRow("framed by hand, eyes too low")
            << sharp << QStringList{"--frame", "612,472,1541,1541"} << "Os olhos ficam a 2"
            << true;
        QTest::newRow("framed by hand, eyes in their band")
            << sharp << QStringList{"--frame", "612,646,1541,1541"} << "Os olhos ficam" << false;
        QTest::newRow("framed on the face, eyes") << sharp << QStringList{} << "Os olhos ficam"
                                                  << false;
        // Cut just above the cap (the eyes at 1224, the cap's top 508 above
        // them): no room above the head.
        QImage edge = QImage(sharp).copy(256, 695, 2252, 2300);
        QTest::newRow("too little room") << save(QStringLiteral("borda.png"), edge) << QStringList{}
                                         << "justa demais para este documento" << true;
        QTest::newRow("too little room, a plain background")
            << save(QStringLiteral("borda.png"), edge) << QStringList{"--background", "white"}
            << "justa demais" << false;
        // A real portrait, a dark coat before a dark wall: the new
        // background takes most of the coat, and says so.
        const QString darkCoat = test::photo(QStringLiteral("gramps-Aksel_Andersson.jpg"));
        QTest::newRow("clothes taken with the background")
            << darkCoat << QStringList{"--background", "white"} << "levado parte da roupa" << true;
        QTest::newRow("clothes, the background kept")
            << darkCoat << QStringList{} << "levado parte da roupa" << false;
        QTest::newRow("clothes kept with a new background")
            << sharp << QStringList{"--background", "white"} << "levado parte da roupa" << false;
        // A real photo where the cut takes a cheek and an eye's corner with
        // the wall: said; the officer's face comes through whole.
        const QString cheek = test::photo(QStringLiteral("faceapi-sample5.jpg"));
        QTest::newRow("face taken with the background")
            << cheek << QStringList{"--background", "white"} << "apagado parte do rosto" << true;
        QTest::newRow("face, the background kept")
            << cheek << QStringList{} << "apagado parte do rosto" << false;
        QTest::newRow("face kept with a new background")
            << sharp << QStringList{"--background", "white"} << "apagado parte do rosto" << false;
        QImage wall(1500, 1800, QImage::Format_RGB32);
        wall.fill(Wall);
        QTest::newRow("no face") << save(QStringLiteral("parede.png"), wall) << QStringList{}
                                 << "Nenhum rosto encontrado" << true;
        QTest::newRow("a face") << sharp << QStringList{} << "Nenhum rosto encontrado" << false;
    }
    void warnings() {
        QFETCH(QString, picture);
        QFETCH(QStringList, options);
        QFETCH(QString, warning);
        QFETCH(bool, said);
        QString out;
        QCOMPARE(
            run(quillonExe(), QStringList{"--check", picture, "--id", "us-2x2"} + options, &out),
            0);
        QVERIFY2(out.contains(warning) == said, qPrintable(out));
    }

    // "Rosto" without a document says only when the photo is too small for
    // the tile. The officer's frame on "3x4" keeps her eyes 38.5 % down and
    // her cap 6 % below the top: 169.5 / 0.325 = 521.5 pixels tall at her
    // size, 365 (232 dpi over 40 mm) at 70 % of it, 1564 (993 dpi) at three
    // times.
    void plainFaceResolution_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("said");
        QTest::newRow("70 % of her size") << 0.7 << true;
        QTest::newRow("three times larger") << 3.0 << false;
    }
    void plainFaceResolution() {
        QFETCH(double, scale);
        QFETCH(bool, said);
        const QString picture =
            save(QStringLiteral("simples.png"), photo(Officer, scale, 0, false));
        QString err;
        QCOMPARE(run(quillonExe(),
                     {"--pdf", m_dir.filePath(QStringLiteral("simples.pdf")), picture, "--layout",
                      "3x4", "--frame", "face"},
                     nullptr, &err),
                 0);
        QVERIFY2(err.contains(QStringLiteral("dpi no tamanho do quadro")) == said, qPrintable(err));
    }

    // A document's sheet: its paper follows the printer (10 x 15 where the
    // printer has it, a file's page always, A4 otherwise); every picture,
    // even one loaded after a frame by hand, is framed on its face;
    // leaving the document mirrors the tiles again as before.
    void documentSheet() {
        SheetDocument sheet;
        sheet.chooseIdDocument(idDocument(QStringLiteral("icao-35x45")));
        QCOMPARE(sheet.ownLayoutOn(wholePageA4())->paper, QStringLiteral("10x15")); // a file
        QVERIFY(!sheet.mirrored());
        PrinterGeometry office = test::geometryWithMargins("escritorio", 18, 36, 18, 36, true);
        QCOMPARE(sheet.ownLayoutOn(office)->paper, QStringLiteral("A4"));
        PrinterGeometry photo = office;
        photo.printer = QStringLiteral("foto");
        PaperGeometry fourBySix;
        fourBySix.size = QSizeF(288, 432);
        fourBySix.printable = QRectF(8.39, 8.39, 288 - 16.78, 432 - 16.78);
        photo.papers << fourBySix;
        QCOMPARE(sheet.ownLayoutOn(photo)->paper, QStringLiteral("10x15"));
        // 95.68 x 146.48 mm printable, tiles 35 x 45 with 2 mm between:
        // upright 2 x 3 (72 x 139 mm), turned 2 x 4 (92 x 146 mm): 8.
        QCOMPARE(sheet.name(layGrid(sheet, photo)), QStringLiteral("8 fotos 35x45 mm"));

        sheet.addPicture(test::entry(QStringLiteral("a.jpg"), QSize(3000, 4000), FrameMode::Fill));
        QCOMPARE(sheet.picture(0).frame, FrameMode::Face);
        sheet.setHandFrame(0, QRectF(0, 0, 1000, 1000));
        sheet.replacePicture(0, QStringLiteral("b.jpg"), QSize(3000, 4000));
        QCOMPARE(sheet.picture(0).frame, FrameMode::Face);
        sheet.setFrame(0, FrameMode::Fill);
        QVERIFY(
            photoWarnings(sheet, 0, {}).join(' ').contains(QStringLiteral("enquadrada no rosto")));

        sheet.setMirror(true);
        QVERIFY(!sheet.mirrored());
        sheet.chooseLayout(*layoutByName(u"3x4"));
        QVERIFY(!sheet.idDocument());
        QVERIFY(sheet.mirrored());
    }

    // Closed eyes and a face turned away, from the landmarks: a frontal
    // face, the same with its lids shut, and with its nose towards one ear.
    // The head measured as each document measures it: hair found 60
    // pixels (6.6 mm) above the skull's top counts where the document
    // measures to the hair, and only there.
    void fromTheLandmarks_data() {
        QTest::addColumn<Face>("face");
        QTest::addColumn<QString>("document");
        QTest::addColumn<double>("hair"); // the top of the hair above the skull's, pixels
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("said");
        const Face open = frontalFace();
        Face closed = open;
        for (int i : {37, 38, 43, 44})
            closed.points[i].ry() = 499;
        for (int i : {40, 41, 46, 47})
            closed.points[i].ry() = 501;
        Face turned = open;
        turned.points[30].rx() = 570; // 70 of the jaw's 220 off its middle
        const QString icao = QStringLiteral("icao-35x45");
        QTest::newRow("white background, asked") << open << icao << 0.0 << "pede fundo" << false;
        QTest::newRow("light blue background, not taken")
            << open << icao << 0.0 << "pede fundo" << true;
        QTest::newRow("open eyes") << open << icao << 0.0 << "fechados" << false;
        QTest::newRow("closed eyes") << closed << icao << 0.0 << "fechados" << true;
        QTest::newRow("facing the camera") << open << icao << 0.0 << "virado" << false;
        QTest::newRow("turned away") << turned << icao << 0.0 << "virado" << true;
        QTest::newRow("hair, measured to the skull")
            << open << icao << 60.0 << "A cabeça mede" << false;
        // uk-35x45 takes 29 to 34 mm to the top of the hair: 40.6 here.
        QTest::newRow("hair, measured to the hair")
            << open << "uk-35x45" << 60.0 << "A cabeça mede" << true;
    }
    void fromTheLandmarks() {
        QFETCH(Face, face);
        QFETCH(QString, document);
        QFETCH(double, hair);
        QFETCH(QString, warning);
        QFETCH(bool, said);
        Examination e;
        e.idDocument = idDocument(document);
        e.face = face;
        if (hair > 0)
            e.top = estimatedTop(face) - hair;
        e.searched = true;
        e.levelled = true;
        e.background = QString::fromLatin1(QTest::currentDataTag()).contains("blue")
                           ? Background::Blue
                           : Background::White;
        // A frame putting the head (chin 650 to the estimated skull top) at 34 mm of 45.
        const double top = estimatedTop(face);
        const double height = (face.chin.y() - top) / (34.0 / 45);
        e.frame = QRectF(500 - height * 35 / 90, top - height * 0.05, height * 35 / 45, height);
        const QString all = examine(e).join(QLatin1Char('\n'));
        QVERIFY2(all.contains(warning) == said, qPrintable(all));
    }
};

QTEST_MAIN(TestIdPhotos)
#include "tst_idphotos.moc"
