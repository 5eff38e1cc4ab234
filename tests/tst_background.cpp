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

struct Portrait {
    QString path;
    double crown;  // the top of the hair or cap: where the colour is half-way
                   // from the wall's to the hair's, in the landmarks' measure
    QRect frame;   // a 35 x 45 frame about the head, as "Rosto" would cut it
    QRect wall[2]; // background, in the frame: near the hair and further off
    QRect face;    // cheeks, nose and mouth
    QRect clothes;
};

// The astronaut: the hair's highest point is at x 227-236, where row 15 is
// still the wall's grey (about 192, 184, 182) blended a little and row 16
// already dark hair (about 90, 70, 50). The frame's left edge takes in the
// flag's edge.
const Portrait Astronaut{QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"),
                         15.5,
                         QRect(95, 0, 260, 334),
                         {QRect(305, 30, 40, 60), QRect(110, 20, 40, 70)},
                         QRect(205, 110, 40, 40),
                         QRect(130, 300, 40, 25)};
// The officer: the cap's top at x 250-265, sky blue (about 75, 105, 165)
// down to row 22, the cap's navy (about 10, 15, 50) from row 23. A star of
// the flag touches the cap's left, higher up.
const Portrait Officer{QStringLiteral("/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg"),
                       22.5,
                       QRect(105, 0, 320, 411),
                       {QRect(390, 100, 30, 100), QRect(110, 50, 30, 100)},
                       QRect(230, 230, 70, 60),
                       QRect(150, 380, 50, 25)};

QImage scaled(const QImage& image, double scale) {
    return scale == 1 ? image
                      : image.scaled(image.size() * scale, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
}

QImage load(const Portrait& p) {
    return QImage(p.path).convertToFormat(QImage::Format_RGB32);
}

// The landmarks' guess at the top of the head, as framing on the face makes it.
double guessedCrown(const Face& face) {
    const QPointF eyes = (face.leftEye + face.rightEye) / 2;
    return eyes.y() - CrownOverChin * (face.chin.y() - eyes.y());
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
        QTest::addColumn<double>("scale"); // the picture's pixels per original pixel
        QTest::addColumn<QPointF>("offset"); // where the original's corner lies in it
        QTest::addColumn<double>("expected"); // in the original's pixels; NaN: none
        const QImage astronaut = load(Astronaut), officer = load(Officer);
        QTest::newRow("astronaut") << astronaut << 1.0 << QPointF() << Astronaut.crown;
        QTest::newRow("officer's cap") << officer << 1.0 << QPointF() << Officer.crown;
        // The size of a picture's kept copy.
        QTest::newRow("astronaut, 1536 px") << scaled(astronaut, 3) << 3.0 << QPointF()
                                            << Astronaut.crown;
        QTest::newRow("officer, 1800 px") << scaled(officer, 3) << 3.0 << QPointF()
                                          << Officer.crown;
        // The portrait in a larger picture, far from its corner.
        QImage wide(1600, 1100, QImage::Format_RGB32);
        wide.fill(QColor(136, 153, 170));
        QPainter(&wide).drawImage(700, 300, officer);
        QTest::newRow("officer in a larger picture") << wide << 1.0 << QPointF(700, 300)
                                                     << Officer.crown;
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
        QVERIFY2(crown < guess - 5, qPrintable(QStringLiteral("crown at %1, guessed %2")
                                                   .arg(crown)
                                                   .arg(guess)));
    }
};

QTEST_GUILESS_MAIN(TestBackground)
#include "tst_background.moc"
