// SPDX-License-Identifier: GPL-3.0-or-later
// The part of the picture every tile shows: a centred crop, ID-photo framing
// on a face, a frame by hand, all kept inside the picture. No window.
#include "currentsheet.h"
#include "frame.h"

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
        const QRectF got = recorteCentrado(picture, aspect);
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
        const QRectF got = enquadraRosto(picture, face, 1701.0 / 2268);
        QVERIFY2(close(got, frame), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                   .arg(got.x())
                                                   .arg(got.y())
                                                   .arg(got.width())
                                                   .arg(got.height())));
    }

    // The current sheet: a new picture is shown whole; "Preencher" and
    // "Rosto" follow the layout's tile; a frame by hand keeps its centre
    // and zoom across layouts and never leaves the picture.
    void currentSheetFrames() {
        CurrentSheet sheet; // "3x3" until a layout is chosen
        sheet.setPicture(QSize(4000, 3000));
        QCOMPARE(sheet.frame(), QRectF(0, 0, 4000, 3000));
        sheet.setFrameMode(Enquadramento::Preencher);
        QCOMPARE(sheet.frame(), QRectF(500, 0, 3000, 3000));
        sheet.choose(*tamanhoPorNome(u"Cart\u00e3o")); // 9:4
        QVERIFY(close(sheet.frame(), QRectF(0, 611.111, 4000, 1777.778)));
        sheet.setFrameMode(Enquadramento::Rosto); // no answer yet: the centred crop
        QVERIFY(close(sheet.frame(), QRectF(0, 611.111, 4000, 1777.778)));
        sheet.setFace(faceAt({1000, 1000}, {1100, 1000}, {1050, 1200}));
        QVERIFY(close(sheet.frame(), QRectF(435, 789.533, 1230, 546.667))); // 9:4, eyes centred

        sheet.choose(*tamanhoPorNome(u"3x3"));
        sheet.setFrameMode(Enquadramento::Preencher);
        sheet.zoomFrame(0.5); // by hand from the centred square: half as tall
        QCOMPARE(sheet.frameMode(), Enquadramento::Manual);
        QVERIFY(close(sheet.frame(), QRectF(1250, 750, 1500, 1500)));
        sheet.moveFrame(QPointF(-5000, 100)); // far left: stops at the edge
        QVERIFY(close(sheet.frame(), QRectF(0, 850, 1500, 1500)));
        sheet.choose(*tamanhoPorNome(u"3x4")); // same centre and zoom, the new shape
        QVERIFY(close(sheet.frame(), QRectF(750 - 562.5, 850, 1125, 1500)));
        // A new picture: a frame by hand was the last picture's, so the
        // centred 3:4 crop of the new one; "Rosto" stays, and looks again.
        sheet.setPicture(QSize(300, 200));
        QCOMPARE(sheet.frameMode(), Enquadramento::Preencher);
        QCOMPARE(sheet.frame(), QRectF(75, 0, 150, 200));
        sheet.setFrameMode(Enquadramento::Rosto);
        sheet.setFace(faceAt({100, 100}, {110, 100}, {105, 120}));
        sheet.setPicture(QSize(200, 300));
        QCOMPARE(sheet.frameMode(), Enquadramento::Rosto);
        QVERIFY(!sheet.faceSearched());
        QVERIFY(close(sheet.frame(), QRectF(0, 16.667, 200, 266.667)));
    }

    // A frame given as numbers is shown exactly, not reshaped to the tile;
    // a drag afterwards starts from where it is, in the tile's shape.
    void currentSheetHandFrame() {
        CurrentSheet sheet; // "3x3": square tiles
        sheet.setPicture(QSize(300, 200));
        sheet.setHandFrame(QRectF(150, 50, 50, 100)); // 1:2
        QCOMPARE(sheet.frameMode(), Enquadramento::Manual);
        QCOMPARE(sheet.frame(), QRectF(150, 50, 50, 100));
        QCOMPARE(sheet.sheet().frame, QRectF(150, 50, 50, 100));
        // A square as tall, about the same centre (175, 100), 10 pixels left.
        sheet.moveFrame(QPointF(-10, 0));
        QVERIFY(close(sheet.frame(), QRectF(115, 50, 100, 100)));
        sheet.setHandFrame(QRectF(0, 0, 100, 100));
        sheet.setFrameMode(Enquadramento::Preencher); // another choice forgets the numbers
        sheet.setFrameMode(Enquadramento::Manual);
        QVERIFY(close(sheet.frame(), QRectF(50, 0, 200, 200)));
    }
};

QTEST_APPLESS_MAIN(TestFrame)
#include "tst_frame.moc"
