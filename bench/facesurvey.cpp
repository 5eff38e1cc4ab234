// SPDX-License-Identifier: GPL-3.0-or-later
// Every finding of the face detector in each picture given, with its score
// and its landmarks' measures, as a table: what the rules that tell a face
// from a patch are measured on. Never part of the tests.
//
//     build/bench/quillon_bench_facesurvey PICTURE...
#include "faces.h"
#include "pictureloader.h"
#include "runtimeerror.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "picture\tface\tscore\twidth\tleft\ttop\taccepted\tfails\teyesApart\ttilt\tnoseOff\t"
           "noseBelow\tchinBelowMouth\tjaw\tlopsided\n";
    for (const QString& path : app.arguments().mid(1)) {
        try {
            const quillon::Picture picture = quillon::loadPictureFile(path);
            const QImage image = picture.preview();
            // In the picture's own pixels, as the program frames it.
            const double back = double(picture.size().width()) / image.width();
            QVector<quillon::faces::Detection> found = quillon::faces::survey(image);
            for (auto& d : found)
                d.face = d.face.mapped(QTransform::fromScale(back, back));
            int n = 0;
            for (const auto& d : found) {
                const auto& m = d.measures;
                out << QFileInfo(path).fileName() << '\t' << ++n << '\t' << d.face.score << '\t'
                    << qRound(d.face.box.width()) << '\t' << qRound(d.face.box.left()) << '\t'
                    << qRound(d.face.box.top()) << '\t' << (d.accepted ? "yes" : "no") << '\t'
                    << m.failed() << '\t' << m.eyesApart << '\t' << m.tilt << '\t'
                    << m.noseOffMiddle << '\t' << m.noseBelowEyes << '\t' << m.chinBelowMouth
                    << '\t' << m.jawWidth << '\t' << m.jawLopsided << '\n';
            }
            if (found.isEmpty())
                out << QFileInfo(path).fileName() << "\t0\n";
        } catch (const quillon::RuntimeError& error) {
            out << QFileInfo(path).fileName() << "\terror\t" << error.detail() << '\n';
        }
        out.flush();
    }
    return 0;
}
