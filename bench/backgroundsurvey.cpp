// SPDX-License-Identifier: GPL-3.0-or-later
// Each picture given made ready with a white background, as a document's
// photo is (its face framed, not levelled, so that it keeps the original's
// pixels where nothing was retouched): the picture as loaded and as made
// ready are written side by side into a folder, with the scale from the
// picture's pixels to theirs and the 35 x 45 mm document's frame, for
// bench/background.py to score against regions marked by hand. Never part
// of the tests.
//
//     build/bench/quillon_bench_backgroundsurvey FOLDER PICTURE...
#include "documents.h"
#include "faces.h"
#include "frame.h"
#include "pictureloader.h"
#include "portrait.h"
#include "runtimeerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        QTextStream(stderr) << "usage: quillon_bench_backgroundsurvey FOLDER PICTURE...\n";
        return 2;
    }
    const QDir folder(arguments.first());
    folder.mkpath(QStringLiteral("."));
    out << "picture\tscale\tseconds\tleft\ttop\tright\tbottom\tclothesLost\tfaceLost\n";
    for (const QString& path : arguments.mid(1)) {
        try {
            const quillon::Picture picture =
                quillon::loadPictureFile(path, quillon::Kept::Whole);
            const QImage image = picture.preview();
            const double scale = double(image.width()) / picture.size().width();
            const QVector<quillon::Face> found = quillon::faces::findAll(image);
            const int main = quillon::mainFace(found, QSizeF(image.size()));
            const QString name = QFileInfo(path).completeBaseName();
            if (main < 0) {
                out << name << "\tno face\n";
                continue;
            }
            const quillon::Picture whole = quillon::Picture::fromImage(image);
            QElapsedTimer timer;
            timer.start();
            const quillon::Portrait ready = quillon::portrait::preparePortrait(
                whole, found.at(main), {false, QColor(Qt::white), false, {}});
            const double seconds = timer.elapsed() / 1000.0;
            image.save(folder.filePath(name + QStringLiteral(".orig.png")));
            ready.picture.preview().save(folder.filePath(name + QStringLiteral(".white.png")));
            // The document's frame as printed, in the picture's own pixels.
            const quillon::IdDocument& d = *quillon::idDocument(QStringLiteral("icao-35x45"));
            const double back = 1 / scale;
            const QRectF frame = quillon::frameIdDocument(
                QSizeF(picture.size()), ready.face.mapped(QTransform::fromScale(back, back)),
                d.widthMm / d.heightMm, ready.top ? std::optional(*ready.top * back) : std::nullopt,
                quillon::bandsOf(d), {}, nullptr, true);
            out << name << '\t' << scale << '\t' << seconds << '\t' << frame.left() << '\t'
                << frame.top() << '\t' << frame.right() << '\t' << frame.bottom() << '\t'
                << ready.clothesLost << '\t' << ready.faceLost << '\n';
        } catch (const quillon::RuntimeError& e) {
            out << QFileInfo(path).fileName() << "\terror\t" << e.detail() << '\n';
        }
    }
    return 0;
}
