// SPDX-License-Identifier: GPL-3.0-or-later
#include "portrait.h"

#include "background.h"

#include <QPainter>
#include <QTransform>
#include <QtMath>

#include <cmath>

namespace quillon::portrait {

namespace {

// The eyes' slope below which no turn is made: a turn resamples the photo,
// and so little cannot be seen.
constexpr double LevelEnough = 0.05; // degrees

Face mapped(const Face& face, const QTransform& t) {
    Face f = face;
    f.box = t.mapRect(face.box);
    f.leftEye = t.map(face.leftEye);
    f.rightEye = t.map(face.rightEye);
    f.chin = t.map(face.chin);
    for (QPointF& p : f.points)
        p = t.map(p);
    return f;
}

// The same face in an image `scale` times the picture's size.
Face scaled(const Face& face, double scale) {
    return mapped(face, QTransform::fromScale(scale, scale));
}

// From the photo as taken to the levelled one: turned back by `angle`
// about `pivot`.
QTransform leveller(double angle, QPointF pivot) {
    return QTransform()
        .translate(pivot.x(), pivot.y())
        .rotate(-angle)
        .translate(-pivot.x(), -pivot.y());
}

// An image of the whole picture, `whole` pixels in its own size, turned as
// the levelled picture is; the corners the turn brings in are white (the
// frame never shows them).
QImage levelled(const QImage& image, QSizeF whole, double angle, QPointF pivot) {
    const double scale = image.width() / whole.width();
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setTransform(leveller(angle, pivot * scale));
    p.drawImage(QPointF(0, 0), image);
    return out;
}

// The spread of the Laplacian of a sharp face at 128 pixels, in levels.
constexpr double SharpLaplacian = 10;

} // namespace

double inclinacao(const Face& face) {
    const QPointF line = face.rightEye - face.leftEye;
    return qRadiansToDegrees(std::atan2(line.y(), line.x()));
}

double nitidez(const QImage& image, const QRectF& faceBox) {
    // The face at 128 pixels across, in grey; the spread of the
    // Laplacian, in levels: a sharp face has crisp lashes, brows and lips.
    constexpr int Side = 128;
    const QRect box = faceBox.toAlignedRect().intersected(image.rect());
    if (box.width() < 8 || box.height() < 8)
        return -1;
    const QImage face = image.copy(box)
                            .scaled(Side, Side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = 1; y < Side - 1; ++y) {
        const uchar* up = face.constScanLine(y - 1);
        const uchar* row = face.constScanLine(y);
        const uchar* down = face.constScanLine(y + 1);
        for (int x = 1; x < Side - 1; ++x) {
            const double lap = up[x] + down[x] + row[x - 1] + row[x + 1] - 4.0 * row[x];
            sum += lap;
            squares += lap * lap;
            ++n;
        }
    }
    const double mean = sum / n;
    // Scaled so that the sharp portraits measured come to about 1 and more.
    return std::sqrt(squares / n - mean * mean) / SharpLaplacian;
}

Retrato retrata(const Picture& picture, const Face& face, const Retoque& retoque) {
    Retrato r;
    r.picture = picture;
    r.face = face;
    r.inclinacao = inclinacao(face);
    r.pivot = (face.leftEye + face.rightEye) / 2;
    const QImage kept = picture.preview();
    if (picture.isNull() || kept.isNull())
        return r;
    const QSizeF whole(picture.size());
    const double keptScale = kept.width() / whole.width();
    if (retoque.nivelar && std::abs(r.inclinacao) > LevelEnough) {
        r.angle = r.inclinacao;
        r.face = mapped(face, leveller(r.angle, r.pivot));
    }
    // Measured on the photo as levelled, before a new background.
    const QImage straight =
        r.angle != 0 ? levelled(kept, whole, r.angle, r.pivot) : kept;
    const Face keptFace = scaled(r.face, keptScale);
    if (const auto top = background::crown(straight, keptFace))
        r.topo = *top / keptScale;
    r.fundoIrregular = background::spread(straight, keptFace);
    r.nitidez = nitidez(straight, keptFace.box);

    if (r.angle == 0 && !retoque.fundo.isValid())
        return r;
    const double angle = r.angle;
    const QPointF pivot = r.pivot;
    const Face levelledFace = r.face;
    const QColor fundo = retoque.fundo;
    r.picture = picture.retouched([=](const QImage& image) {
        QImage out = angle != 0 ? levelled(image, whole, angle, pivot) : image;
        if (fundo.isValid())
            out = background::replace(out, scaled(levelledFace, image.width() / whole.width()),
                                      fundo);
        return out;
    });
    return r;
}

} // namespace quillon::portrait
