// SPDX-License-Identifier: GPL-3.0-or-later
// The person told from the background on real portraits that Debian ships
// (public domain): the astronaut in python3-skimage, short hair against a
// mottled wall between a flag and a model shuttle; the naval officer in
// python-matplotlib-data, a dark cap against a flag and a blue sky. The
// face comes from dlib's detector; every expected value was measured by
// hand on the pictures (original pixels).
#include "background.h"
#include "faces.h"
#include "frame.h"

#include <QPainter>
#include <QTest>

#include <cmath>

using namespace quillon;

namespace {

struct Sitter {
    QString path;
    double crown;  // the top of the hair or cap: where the colour is half-way
                   // from the wall's to the hair's, in the landmarks' measure
    QRect frame;   // a 35 x 45 crop about the head, as framing on the face cuts one
    QRect wall[2]; // background in the frame, right and left of the head (the
                   // officer's left one on the flag)
    QRect face;    // cheeks, nose and mouth
    QRect clothes;
    QRect topOfHead; // just inside the hair or cap, at its top
    QRect aboveHead; // the wall just above it
};

// The astronaut: the hair's highest point is at x 227-236, where row 15 is
// still the wall's grey (about 192, 184, 182) blended a little and row 16
// already dark hair (about 90, 70, 50). The frame's left edge takes in the
// flag's edge.
const Sitter Astronaut{QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"),
                       15.5,
                       QRect(95, 0, 260, 334),
                       {QRect(305, 30, 40, 60), QRect(110, 20, 40, 70)},
                       QRect(205, 110, 40, 40),
                       QRect(130, 300, 40, 25),
                       QRect(222, 19, 14, 3),
                       QRect(218, 11, 20, 3)};
// The officer: the cap's top at x 250-265, sky blue (about 75, 105, 165)
// down to row 22, the cap's navy (about 10, 15, 50) from row 23. A star of
// the flag touches the cap's left, higher up.
const Sitter Officer{QStringLiteral("/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg"),
                     22.5,
                     QRect(105, 0, 320, 411),
                     {QRect(390, 100, 30, 100), QRect(110, 50, 30, 100)},
                     QRect(230, 230, 70, 60),
                     QRect(150, 380, 50, 25),
                     QRect(248, 25, 18, 4),
                     QRect(250, 16, 15, 4)};

QImage scaled(const QImage& image, double scale) {
    return scale == 1 ? image
                      : image.scaled(image.size() * scale, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
}

QImage load(const Sitter& p) {
    return QImage(p.path).convertToFormat(QImage::Format_RGB32);
}

// The landmarks' guess at the top of the head, as framing on the face makes it.
double guessedCrown(const Face& face) {
    const QPointF eyes = (face.leftEye + face.rightEye) / 2;
    return eyes.y() - CrownOverChin * (face.chin.y() - eyes.y());
}

// The frame of `p` at print size: 35 x 45 mm at 600 dpi is 830 pixels wide.
QImage printFrame(const Sitter& p, int width = 830) {
    return load(p).copy(p.frame).scaled(width, p.frame.height() * width / p.frame.width(),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// `r`, in the original's pixels, in the frame of `p` as printFrame() makes it.
QRect inFrame(const Sitter& p, QRect r, int width = 830) {
    const double k = double(width) / p.frame.width();
    return QRectF(QPointF(r.topLeft() - p.frame.topLeft()) * k, QSizeF(r.size()) * k).toRect();
}

// How far the pixels of `r` in `image` are from `colour`: their mean on the
// channel that is furthest, and their largest standard deviation.
struct Off {
    double mean = 0, spread = 0;
};
Off offFrom(const QImage& image, QRect r, QColor colour) {
    double sum[3] = {}, squares[3] = {};
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int d[3] = {c.red() - colour.red(), c.green() - colour.green(),
                              c.blue() - colour.blue()};
            for (int k = 0; k < 3; ++k) {
                sum[k] += d[k];
                squares[k] += d[k] * d[k];
            }
            ++n;
        }
    Off off;
    for (int k = 0; k < 3; ++k) {
        const double mean = sum[k] / n;
        off.mean = std::max(off.mean, std::abs(mean));
        off.spread = std::max(off.spread, std::sqrt(std::max(0.0, squares[k] / n - mean * mean)));
    }
    return off;
}

// The mean of how far each pixel of `r` moved from `before` to `after`, on
// its channel that moved most.
double moved(const QImage& before, const QImage& after, QRect r) {
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
            sum += std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                             std::abs(a.blue() - b.blue())});
        }
    return sum / (r.width() * r.height());
}

} // namespace

class TestBackground : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(QFile::exists(Astronaut.path), "python3-skimage is not installed");
        QVERIFY2(QFile::exists(Officer.path), "python-matplotlib-data is not installed");
    }

    // Within 3 of the original's pixels, about 2 % of the head's height
    // (crown to chin, 160 to 300 pixels): the edge itself spreads over one
    // or two pixels in these pictures, and the hand measure is good to one.
    // On a 45 mm photo that is under 0.7 mm of a head of 32 to 36 mm.
    void crown_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<double>("scale");    // the picture's pixels per original pixel
        QTest::addColumn<QPointF>("offset");  // where the original's corner lies in it
        QTest::addColumn<double>("expected"); // in the original's pixels; NaN: none
        const QImage astronaut = load(Astronaut), officer = load(Officer);
        QTest::newRow("astronaut") << astronaut << 1.0 << QPointF() << Astronaut.crown;
        QTest::newRow("officer's cap") << officer << 1.0 << QPointF() << Officer.crown;
        // The size of a picture's kept copy.
        QTest::newRow("astronaut, 1536 px")
            << scaled(astronaut, 3) << 3.0 << QPointF() << Astronaut.crown;
        QTest::newRow("officer, 1800 px")
            << scaled(officer, 3) << 3.0 << QPointF() << Officer.crown;
        // The portrait in a larger picture, far from its corner.
        QImage wide(1600, 1100, QImage::Format_RGB32);
        wide.fill(QColor(136, 153, 170));
        QPainter(&wide).drawImage(700, 300, officer);
        QTest::newRow("officer in a larger picture")
            << wide << 1.0 << QPointF(700, 300) << Officer.crown;
        // The picture's top cut through the hair: the head's top is not in it.
        QTest::newRow("astronaut, hair cut by the edge")
            << astronaut.copy(0, 30, 512, 482) << 1.0 << QPointF(0, -30) << qQNaN();
    }
    void crown() {
        QFETCH(QImage, picture);
        QFETCH(double, scale);
        QFETCH(QPointF, offset);
        QFETCH(double, expected);
        const auto face = faces::find(picture);
        QVERIFY(face);
        const auto found = background::crown(picture, *face);
        if (qIsNaN(expected)) {
            QVERIFY2(!found, qPrintable(QString::number(found.value_or(0))));
            return;
        }
        QVERIFY(found);
        const double crown = (*found - offset.y()) / scale;
        QVERIFY2(std::abs(crown - expected) <= 3,
                 qPrintable(QStringLiteral("crown at %1, measured %2").arg(crown).arg(expected)));
        // Both heads rise well above what the landmarks alone would say.
        const double guess = (guessedCrown(*face) - offset.y()) / scale;
        QVERIFY2(crown < guess - 5,
                 qPrintable(QStringLiteral("crown at %1, guessed %2").arg(crown).arg(guess)));
    }

    // The background becomes the colour, to within 3 levels on average and
    // evenly; the face and the clothes keep theirs, to within 2 levels.
    void replace_data() {
        QTest::addColumn<int>("portrait"); // 0 the astronaut, 1 the officer
        QTest::addColumn<QColor>("colour");
        const QColor colours[] = {Qt::white, QColor(220, 220, 220), QColor(200, 225, 245)};
        const char* names[] = {"white", "light grey", "light blue"};
        for (int p = 0; p < 2; ++p)
            for (int c = 0; c < 3; ++c)
                QTest::addRow("%s, %s", p == 0 ? "astronaut" : "officer", names[c])
                    << p << colours[c];
    }
    void replace() {
        QFETCH(int, portrait);
        QFETCH(QColor, colour);
        const Sitter& p = portrait == 0 ? Astronaut : Officer;
        const QImage frame = printFrame(p);
        const auto face = faces::find(frame);
        QVERIFY(face);
        const QImage out = background::replace(frame, *face, colour);
        QCOMPARE(out.size(), frame.size());
        for (const QRect& wall : {p.wall[0], p.wall[1], p.aboveHead}) {
            const Off off = offFrom(out, inFrame(p, wall), colour);
            QVERIFY2(off.mean <= 3 && off.spread <= 3,
                     qPrintable(QStringLiteral("background off by %1, spread %2")
                                    .arg(off.mean)
                                    .arg(off.spread)));
        }
        for (const QRect& kept : {p.face, p.clothes, p.topOfHead}) {
            const double by = moved(frame, out, inFrame(p, kept));
            QVERIFY2(by <= 2, qPrintable(QStringLiteral("person changed by %1").arg(by)));
        }
        // The person's share agrees: none on the wall, all on the face.
        const QImage mask = background::personMask(frame, *face);
        QCOMPARE(mask.format(), QImage::Format_Grayscale8);
        QCOMPARE(mask.size(), frame.size());
        QCOMPARE(offFrom(mask, inFrame(p, p.wall[0]), Qt::black).mean, 0.0);
        QCOMPARE(offFrom(mask, inFrame(p, p.face), Qt::white).mean, 0.0);
        // Soft at the top of the head, not cut out: going down from the wall
        // into the hair or the cap, nearly every column passes through shares
        // between the two.
        const QRect down = inFrame(p, p.aboveHead.united(p.topOfHead));
        int soft = 0;
        for (int x = down.left(); x <= down.right(); ++x) {
            bool between = false;
            for (int y = down.top(); y <= down.bottom(); ++y) {
                const int share = qGray(mask.pixel(x, y));
                between = between || (share > 12 && share < 243);
            }
            soft += between;
        }
        QVERIFY2(soft >= 0.9 * down.width(),
                 qPrintable(QStringLiteral("%1 of %2 columns soft").arg(soft).arg(down.width())));
    }

    // A plain wall, unevenly lit, well below the threshold (it measures
    // about 10; 24 without the fit for its uneven light); a flag and a
    // shuttle, or a flag and the sky, above it (75 to 110).
    void spread_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("busy");
        const QImage astronaut = load(Astronaut), officer = load(Officer);
        // Between the flag and the shuttle: the mottled wall alone.
        QTest::newRow("astronaut before the wall") << astronaut.copy(100, 0, 250, 330) << false;
        QTest::newRow("astronaut's print frame") << printFrame(Astronaut) << false;
        QTest::newRow("astronaut, flag and shuttle") << astronaut << true;
        QTest::newRow("officer, flag and sky") << officer << true;
        QTest::newRow("officer's print frame") << printFrame(Officer) << true;
    }
    void spread() {
        QFETCH(QImage, picture);
        QFETCH(bool, busy);
        const auto face = faces::find(picture);
        QVERIFY(face);
        const double spread = background::spread(picture, *face);
        const QString said = QString::number(spread);
        if (busy)
            QVERIFY2(spread > background::BusySpread, qPrintable(said));
        else // well inside: a plain wall lit a little more unevenly is still plain
            QVERIFY2(spread >= 0 && spread < background::BusySpread / 2, qPrintable(said));
    }

    // Timings, for `tst_background benchmark`: the crown on a picture's
    // kept copy, the mask and the replaced background on a print frame of
    // 35 x 45 mm at 600 dpi and on a large one.
    void benchmark_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QImage>("picture");
        QTest::newRow("crown, 1536 px") << "crown" << scaled(load(Astronaut), 3);
        for (const int width : {830, 2000}) {
            const QImage frame = printFrame(Officer, width);
            const QByteArray size =
                QByteArray::number(frame.width()) + "x" + QByteArray::number(frame.height());
            QTest::newRow("mask, " + size) << "mask" << frame;
            QTest::newRow("replace, " + size) << "replace" << frame;
        }
    }
    void benchmark() {
        QFETCH(QString, what);
        QFETCH(QImage, picture);
        const auto face = faces::find(picture);
        QVERIFY(face);
        QBENCHMARK {
            if (what == "crown")
                QVERIFY(background::crown(picture, *face));
            else if (what == "mask")
                QVERIFY(!background::personMask(picture, *face).isNull());
            else
                QVERIFY(!background::replace(picture, *face, Qt::white).isNull());
        }
    }
};

QTEST_GUILESS_MAIN(TestBackground)
#include "tst_background.moc"
