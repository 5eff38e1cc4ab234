// SPDX-License-Identifier: GPL-3.0-or-later
// The part of the picture every tile shows: a centred crop, ID-photo framing
// on a face, a frame by hand, all kept inside the picture. No window.
#include "fixtures.h"
#include "frame.h"
#include "sheetdocument.h"
#include "sheetplan.h"

#include <QTest>

using namespace quillon;

Q_DECLARE_METATYPE(quillon::Face)

namespace {
Face faceAt(QPointF leftEye, QPointF rightEye, QPointF chin) {
    Face f;
    f.leftEye = leftEye;
    f.rightEye = rightEye;
    f.chin = chin;
    f.box = QRectF(leftEye - QPointF(50, 50), chin + QPointF(50, 0)).normalized();
    f.score = 1;
    return f;
}
bool close(const QRectF& a, const QRectF& b) {
    return qAbs(a.x() - b.x()) < 0.01 && qAbs(a.y() - b.y()) < 0.01 &&
           qAbs(a.width() - b.width()) < 0.01 && qAbs(a.height() - b.height()) < 0.01;
}
} // namespace

class TestFrame : public QObject {
    Q_OBJECT
private slots:
    void centredCrop_data() {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QRectF>("frame");
        // A 4:3 photo in a 3x4 tile: the full height, 2250 wide, centred.
        QTest::newRow("4:3 into 3:4")
            << QSizeF(4000, 3000) << 1701.0 / 2268 << QRectF(875, 0, 2250, 3000);
        // A portrait in "Cartão" (9:4): the full width, 1333.3 tall, centred.
        QTest::newRow("portrait into 9:4")
            << QSizeF(3000, 4000) << 5103.0 / 2268 << QRectF(0, 1333.333, 3000, 1333.333);
        QTest::newRow("square into square") << QSizeF(500, 500) << 1.0 << QRectF(0, 0, 500, 500);
    }
    void centredCrop() {
        QFETCH(QSizeF, picture);
        QFETCH(double, aspect);
        QFETCH(QRectF, frame);
        const QRectF got = centredFrame(picture, aspect);
        QVERIFY2(close(got, frame), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                   .arg(got.x())
                                                   .arg(got.y())
                                                   .arg(got.width())
                                                   .arg(got.height())));
    }

    // Eyes at (1000, 1000) and (1100, 1000), chin 200 below them: the head
    // is 200 x 2.05 = 410 tall, 75 % of a frame 546.67 tall (410 wide in a
    // 3:4 tile), its eye line 38.5 % (210.47) below the frame's top.
    void faceFraming_data() {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<Face>("face");
        QTest::addColumn<QRectF>("frame");
        const Face centred = faceAt({1000, 1000}, {1100, 1000}, {1050, 1200});
        QTest::newRow("room all round")
            << QSizeF(4000, 3000) << centred << QRectF(845, 789.533, 410, 546.667);
        // Near the left edge: moved right, inside the picture.
        QTest::newRow("near the left edge")
            << QSizeF(4000, 3000) << faceAt({50, 1000}, {150, 1000}, {100, 1200})
            << QRectF(0, 789.533, 410, 546.667);
        // A picture shorter than the frame: the largest frame that fits,
        // centred where it would be and kept inside (the head takes more).
        QTest::newRow("picture too small")
            << QSizeF(600, 500) << faceAt({250, 250}, {350, 250}, {300, 450})
            << QRectF(112.5, 0, 375, 500);
    }
    void faceFraming() {
        QFETCH(QSizeF, picture);
        QFETCH(Face, face);
        QFETCH(QRectF, frame);
        const QRectF got = frameFace(picture, face, 1701.0 / 2268);
        QVERIFY2(close(got, frame), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                   .arg(got.x())
                                                   .arg(got.y())
                                                   .arg(got.width())
                                                   .arg(got.height())));
    }

    // A document's framing, worked out by hand from each document's
    // published band. Eyes at (1000, 1000) and (1100, 1000), chin at 1200:
    // the landmarks put the top of the skull 1.05 x 200 above the eyes, at
    // 790; the hair, where found, rises to 700. The head (to the skull or to
    // the hair, as the document measures it) is its band's middle share of
    // the frame; the eyes sit at their band's middle where the document has
    // one, otherwise 40 % of the room the head leaves goes above the hair.
    void documentFraming_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<double>("top"); // the top of the hair found; NaN: none
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<bool>("adjusted");
        const QSizeF room(4000, 3000);
        // icao-35x45, 32 to 36 mm of 45 to the skull: 410 pixels are 34/45
        // of 542.647; the hair's 500 leave 42.647, 17.059 of them above it.
        QTest::newRow("to the skull, the hair above it")
            << "icao-35x45" << room << 700.0 << QRectF(838.9706, 682.9412, 422.0588, 542.6471)
            << false;
        // No hair found: the skull's 410 leave 132.647, 53.059 above it.
        QTest::newRow("to the skull, no hair found")
            << "icao-35x45" << room << qQNaN() << QRectF(838.9706, 736.9412, 422.0588, 542.6471)
            << false;
        // Found below the eyes: no top of a head.
        QTest::newRow("a top below the eyes")
            << "icao-35x45" << room << 1100.0 << QRectF(838.9706, 736.9412, 422.0588, 542.6471)
            << false;
        // uk-35x45, 29 to 34 mm of 45 to the hair: 500 pixels are 31.5/45
        // of 714.286; 214.286 left, 85.714 above the hair.
        QTest::newRow("to the hair") << "uk-35x45" << room << 700.0
                                     << QRectF(772.2222, 614.2857, 555.5556, 714.2857) << false;
        // us-2x2, 1 to 1 3/8 in of 2 to the hair: 500 pixels are
        // 30.1625/50.8 of 842.105; the eyes 1 1/8 to 1 3/8 in up, 19.05 of
        // 50.8 mm (0.375) below the top.
        QTest::newRow("the eyes' band")
            << "us-2x2" << room << 700.0 << QRectF(628.9474, 684.2105, 842.1053, 842.1053) << false;
        // The photo ends 100 pixels below the chin: the same frame moved up
        // to its bottom edge, not shrunk, and said.
        QTest::newRow("too little photo below the chin")
            << "us-2x2" << QSizeF(2000, 1300) << 700.0
            << QRectF(628.9474, 457.8947, 842.1053, 842.1053) << true;
    }
    void documentFraming() {
        QFETCH(QString, document);
        QFETCH(QSizeF, picture);
        QFETCH(double, top);
        QFETCH(QRectF, frame);
        QFETCH(bool, adjusted);
        const IdDocument& d = *idDocument(document);
        bool said = !adjusted;
        const QRectF got = frameIdDocument(
            picture, faceAt({1000, 1000}, {1100, 1000}, {1050, 1200}), d.widthMm / d.heightMm,
            qIsNaN(top) ? std::nullopt : std::optional<double>(top), bandsOf(d), {}, &said);
        QVERIFY2(close(got, frame), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                   .arg(got.x())
                                                   .arg(got.y())
                                                   .arg(got.width())
                                                   .arg(got.height())));
        QCOMPARE(said, adjusted);
    }

    // A tight photo as a us-2x2 (the head 380 pixels, chin to the hair's
    // top at 20; 30.1625 of 50.8 mm make the frame 640 pixels, its top 240
    // above the eyes at 200, at -40). Kept in a photo 500 wide, the nearest
    // frame that fits, shrunk about its centre, would start at 30 and cut
    // the hair: instead the largest frame from 3 % of itself above the hair
    // that the photo has (500, from 5). With a plain background the
    // document's own frame, the room above and beside in that colour;
    // unless the photo ends above its bottom: moved up to where it ends.
    void tightPhoto_data() {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<double>("hair"); // the top of the hair found
        QTest::addColumn<bool>("roomBeyond");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<bool>("adjusted");
        QTest::newRow("kept, the whole head") << QSizeF(500, 900) << 20.0 << false
                                              << QRectF(0, 5, 500, 500) << true;
        // The hair 10 from the photo's top, less than the 15 of room: the
        // frame from the photo's top (the head 390 of 500, as near as it is).
        QTest::newRow("kept, the hair near the photo's top")
            << QSizeF(500, 900) << 10.0 << false << QRectF(0, 0, 500, 500) << true;
        QTest::newRow("room wide enough: moved down only")
            << QSizeF(700, 900) << 20.0 << false << QRectF(30, 0, 640, 640) << true;
        QTest::newRow("plain background") << QSizeF(500, 900) << 20.0 << true
                                          << QRectF(30, -40, 640, 640) << false;
        QTest::newRow("plain background, the photo ends 150 below the chin")
            << QSizeF(500, 550) << 20.0 << true << QRectF(30, -90, 640, 640) << true;
    }
    void tightPhoto() {
        QFETCH(QSizeF, picture);
        QFETCH(double, hair);
        QFETCH(bool, roomBeyond);
        QFETCH(QRectF, frame);
        QFETCH(bool, adjusted);
        const IdDocument& d = *idDocument(QStringLiteral("us-2x2"));
        bool said = !adjusted;
        const QRectF got = frameIdDocument(picture, faceAt({300, 200}, {400, 200}, {350, 400}), 1,
                                           hair, bandsOf(d), {}, &said, roomBeyond);
        QVERIFY2(close(got, frame), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                   .arg(got.x())
                                                   .arg(got.y())
                                                   .arg(got.width())
                                                   .arg(got.height())));
        QCOMPARE(said, adjusted);
    }

    // The document's frames: a new picture is shown whole; "Preencher" and
    // "Rosto" follow the layout's tile; a frame by hand keeps its centre
    // and height across layouts and never leaves the picture.
    void documentFrames() {
        SheetDocument document; // "3x3" until a layout is chosen
        document.addPicture(test::entry(QString(), QSize(4000, 3000)));
        Preparation none;
        const auto frame = [&](const Preparation& p) { return frameOf(document, 0, p); };
        QCOMPARE(frame(none), QRectF(0, 0, 4000, 3000));
        document.setFrame(0, FrameMode::Fill);
        QCOMPARE(frame(none), QRectF(500, 0, 3000, 3000));
        document.chooseLayout(*layoutByName(u"Cart\u00e3o")); // 9:4
        QVERIFY(close(frame(none), QRectF(0, 611.111, 4000, 1777.778)));
        document.setFrame(0, FrameMode::Face);
        Preparation waiting; // no answer yet: the centred crop
        waiting.state = Preparation::State::Waiting;
        QVERIFY(close(frame(waiting), QRectF(0, 611.111, 4000, 1777.778)));
        Preparation found;
        found.state = Preparation::State::Ready;
        found.searched = true;
        found.face = faceAt({1000, 1000}, {1100, 1000}, {1050, 1200});
        QVERIFY(close(frame(found), QRectF(435, 789.533, 1230, 546.667))); // 9:4, eyes centred
        // Found, but no longer asked for: the picture's own frame.
        found.state = Preparation::State::NotNeeded;
        document.setFrame(0, FrameMode::Fill);
        QVERIFY(close(frame(found), QRectF(0, 611.111, 4000, 1777.778)));

        document.chooseLayout(*layoutByName(u"3x3"));
        const QSizeF picture(4000, 3000);
        // By hand from the centred square, half as tall.
        document.setHandFrame(0, zoomHandFrame(frame(none), 0.5, picture, 1));
        QVERIFY(close(frame(none), QRectF(1250, 750, 1500, 1500)));
        // Far left: stops at the edge.
        document.setHandFrame(0, moveHandFrame(frame(none), QPointF(-5000, 100), picture, 1));
        QVERIFY(close(frame(none), QRectF(0, 850, 1500, 1500)));
        document.chooseLayout(*layoutByName(u"3x4")); // same centre and height, the new shape
        QVERIFY(close(frame(none), QRectF(750 - 562.5, 850, 1125, 1500)));
        // A new picture: a frame by hand was the last picture's, so the
        // centred 3:4 crop of the new one; "Rosto" stays.
        document.replacePicture(0, QString(), QSize(300, 200));
        QCOMPARE(document.picture(0).frame, FrameMode::Fill);
        QCOMPARE(frame(none), QRectF(75, 0, 150, 200));
        document.setFrame(0, FrameMode::Face);
        document.replacePicture(0, QString(), QSize(200, 300));
        QCOMPARE(document.picture(0).frame, FrameMode::Face);
        QVERIFY(close(frame(waiting), QRectF(0, 16.667, 200, 266.667)));
    }

    // A frame given as numbers is shown exactly, not reshaped to the tile;
    // a drag afterwards starts from where it is, in the tile's shape.
    void documentHandFrame() {
        SheetDocument document; // "3x3": square tiles
        document.addPicture(test::entry(QString(), QSize(300, 200)));
        document.setHandFrame(0, QRectF(150, 50, 50, 100)); // 1:2
        QCOMPARE(document.picture(0).frame, FrameMode::Manual);
        QCOMPARE(frameOf(document, 0, {}), QRectF(150, 50, 50, 100));
        QCOMPARE(laySheets(document, wholePageA4(), framesOf(document, {})).first().frame,
                 QRectF(150, 50, 50, 100));
        // A square as tall, about the same centre (175, 100), 10 pixels left.
        document.setHandFrame(
            0, moveHandFrame(frameOf(document, 0, {}), QPointF(-10, 0), QSizeF(300, 200), 1));
        QVERIFY(close(frameOf(document, 0, {}), QRectF(115, 50, 100, 100)));
        // Another choice forgets the numbers; by hand again starts from what shows.
        document.setFrame(0, FrameMode::Fill);
        document.setFrame(0, FrameMode::Manual, frameOf(document, 0, {}));
        QVERIFY(close(frameOf(document, 0, {}), QRectF(50, 0, 200, 200)));
    }
};

QTEST_APPLESS_MAIN(TestFrame)
#include "tst_frame.moc"
