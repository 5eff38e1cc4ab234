// SPDX-License-Identifier: GPL-3.0-or-later
// How level the eyes come out: each picture given, turned by each angle
// given (clockwise as seen, about its middle, the corners grey), made
// ready with its eyes levelled as a document's photo is: the turn the
// preparation made, against the slope of the line through the pupils,
// each found as the middle of the darkest part inside its eye's outline
// (the iris and pupil, weighted by how dark). What is left once levelled
// is their difference. Never part of the tests.
//
//     build/bench/quillon_bench_levelsurvey "ANGLE,ANGLE,..." PICTURE...
#include "faces.h"
#include "pictureloader.h"
#include "portrait.h"
#include "runtimeerror.h"

#include <QCoreApplication>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>
#include <optional>
#include <QFileInfo>
#include <QPainter>
#include <QTextStream>

namespace {

// The pupil of the eye whose outline is landmarks first..first+5: the
// centroid of what is darker than the outline's 35th percentile, weighted
// by how much darker.
std::optional<QPointF> pupil(const QImage& image, const quillon::Face& face, int first) {
    QPolygonF outline;
    for (int i = first; i < first + 6; ++i)
        outline << face.points.at(i);
    const QRect box = outline.boundingRect().toAlignedRect().intersected(image.rect());
    QVector<int> greys;
    QVector<QPoint> inside;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (outline.containsPoint(QPointF(x + 0.5, y + 0.5), Qt::OddEvenFill)) {
                greys << qGray(image.pixel(x, y));
                inside << QPoint(x, y);
            }
    if (greys.size() < 10)
        return std::nullopt;
    QVector<int> sorted = greys;
    std::sort(sorted.begin(), sorted.end());
    const int threshold = sorted.at(sorted.size() * 35 / 100);
    QPointF sum;
    double weight = 0;
    for (int i = 0; i < greys.size(); ++i)
        if (greys.at(i) < threshold) {
            const double w = threshold - greys.at(i);
            sum += (QPointF(inside.at(i)) + QPointF(0.5, 0.5)) * w;
            weight += w;
        }
    if (weight <= 0)
        return std::nullopt;
    return sum / weight;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        QTextStream(stderr) << "usage: quillon_bench_levelsurvey ANGLES PICTURE...\n";
        return 2;
    }
    QVector<double> angles;
    for (const QString& a : arguments.first().split(QLatin1Char(',')))
        angles << a.toDouble();
    out << "picture\teyesApart\tturned\tlevelledBy\tpupils\tleft\n";
    for (const QString& path : arguments.mid(1)) {
        try {
            const QImage original =
                quillon::loadPictureFile(path, quillon::Kept::Whole).preview().convertToFormat(
                    QImage::Format_RGB32);
            for (const double angle : angles) {
                QImage turned(original.size(), QImage::Format_RGB32);
                turned.fill(QColor(128, 128, 128));
                {
                    QPainter p(&turned);
                    p.setRenderHint(QPainter::SmoothPixmapTransform);
                    p.translate(original.width() / 2.0, original.height() / 2.0);
                    p.rotate(angle);
                    p.translate(-original.width() / 2.0, -original.height() / 2.0);
                    p.drawImage(0, 0, original);
                }
                const QVector<quillon::Face> found = quillon::faces::findAll(turned);
                const int main = quillon::mainFace(found, QSizeF(turned.size()));
                const QString name = QFileInfo(path).fileName();
                if (main < 0) {
                    out << name << '\t' << angle << "\tno face\n";
                    continue;
                }
                const quillon::Face& face = found.at(main);
                const quillon::Portrait ready = quillon::portrait::preparePortrait(
                    quillon::Picture::fromImage(turned), face, {true, {}, false, {}});
                const auto left = pupil(turned, face, 36), right = pupil(turned, face, 42);
                if (!left || !right) {
                    out << name << '\t' << angle << "\tno pupils\n";
                    continue;
                }
                const QPointF line = *right - *left;
                const double pupils = qRadiansToDegrees(std::atan2(line.y(), line.x()));
                out << name << '\t' << qRound(std::hypot(line.x(), line.y())) << '\t' << angle
                    << '\t' << ready.angle << '\t' << pupils << '\t' << pupils - ready.angle
                    << '\n';
            }
        } catch (const quillon::RuntimeError& e) {
            out << QFileInfo(path).fileName() << "\terror\t" << e.detail() << '\n';
        }
    }
    return 0;
}
