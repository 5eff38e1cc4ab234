// SPDX-License-Identifier: GPL-3.0-or-later
#include "portrait.h"

#include "background.h"
#include "faces.h"

#include <QLineF>
#include <QPainter>
#include <QTransform>
#include <QtMath>

#include <atomic>
#include <cmath>
#include <memory>

namespace quillon::portrait {

namespace {

// The eyes' slope below which no turn is made: a turn resamples the photo,
// and so little cannot be seen.
constexpr double LevelEnough = 0.05; // degrees

// How much more fine detail a sharp face has than itself softened, less one.
constexpr double SharpRatio = 1;

// From the photo as taken to the levelled one: turned back by `angle`
// about `pivot`.
QTransform leveller(double angle, QPointF pivot) {
    return QTransform()
        .translate(pivot.x(), pivot.y())
        .rotate(-angle)
        .translate(-pivot.x(), -pivot.y());
}

// The tilt left in the face once the picture is turned by `angle` about
// `pivot`: its surroundings cut out at a size where the face is about 400
// pixels wide, turned, and the face found again there.
std::optional<double> tiltLeft(const Picture& picture, const Face& face, double angle,
                               QPointF pivot) {
    constexpr double FaceSide = 400;
    const double side = std::max(face.box.width(), face.box.height());
    if (side <= 0)
        return std::nullopt;
    QRectF around(QPointF(), QSizeF(side, side) * 2.2);
    around.moveCenter(pivot);
    around = around.intersected(QRectF(QPointF(), QSizeF(picture.size())));
    const double scale = std::min(2.0, FaceSide / side);
    const QSize wanted(int(around.width() * scale), int(around.height() * scale));
    if (wanted.isEmpty())
        return std::nullopt;
    const QImage part = picture.part(around, wanted);
    const QPointF centre = (pivot - around.topLeft()) * scale;
    QImage turned(part.size(), QImage::Format_RGB32);
    turned.fill(Qt::white);
    {
        QPainter p(&turned);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(leveller(angle, centre));
        p.drawImage(QPointF(0, 0), part);
    }
    const auto again = faces::find(turned);
    if (!again)
        return std::nullopt;
    // The same face: between its eyes where the turn put the first one's.
    const QPointF eyes = (again->leftEye + again->rightEye) / 2;
    if (QLineF(eyes, centre).length() > 0.3 * QLineF(again->leftEye, again->rightEye).length())
        return std::nullopt;
    return tilt(*again);
}

} // namespace

double tilt(const Face& face) {
    const QPointF line = face.rightEye - face.leftEye;
    return qRadiansToDegrees(std::atan2(line.y(), line.x()));
}

namespace {

// The spread of the Laplacian of a grey image: how much fine detail it has.
double laplacianSpread(const QImage& grey) {
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = 1; y < grey.height() - 1; ++y) {
        const uchar* up = grey.constScanLine(y - 1);
        const uchar* row = grey.constScanLine(y);
        const uchar* down = grey.constScanLine(y + 1);
        for (int x = 1; x < grey.width() - 1; ++x) {
            const double lap = up[x] + down[x] + row[x - 1] + row[x + 1] - 4.0 * row[x];
            sum += lap;
            squares += lap * lap;
            ++n;
        }
    }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

} // namespace

double sharpness(const QImage& image, const QRectF& faceBox) {
    // The face at 256 pixels across (about its size on a document's photo
    // printed at 300 dpi), in grey, against the same face
    // softened a little more: a sharp face loses much of its fine detail
    // (lashes, brows, the lips' edge) to the softening, a blurred one has
    // little left to lose. A ratio, so that a face's own contrast and
    // texture count for little.
    constexpr int Side = 256;
    const QRect box = faceBox.toAlignedRect().intersected(image.rect());
    if (box.width() < 8 || box.height() < 8)
        return -1;
    const QImage face = image.copy(box)
                            .scaled(Side, Side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    const QImage softer =
        face.scaled(Side / 2, Side / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .scaled(Side, Side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double fine = laplacianSpread(face), left = laplacianSpread(softer);
    if (left <= 0)
        return -1;
    return (fine / left - 1) / SharpRatio;
}

namespace {

// The part of the picture the preparation looks at and retouches: the head
// and round it, room for any document's frame about the face (a frame is
// about twice the face's height) and some to spare. The rest of a large
// photo is never turned nor cut out: it would cost seconds and hundreds of
// megabytes for what no tile shows.
QRectF surroundings(const Face& face, QSizeF whole) {
    const QPointF eyes = (face.leftEye + face.rightEye) / 2;
    const double side =
        std::max({face.box.width(), face.box.height(), face.chin.y() - eyes.y(), 1.0});
    return QRectF(eyes.x() - 2.5 * side, eyes.y() - 3 * side, 5 * side, 6.5 * side)
        .intersected(QRectF(QPointF(), whole));
}

// That part of an image of the whole picture, `scale` times its size, as
// the levelled picture has it, `reduce` times the image's size; `at` its
// top-left corner in the image so reduced. The corners the turn brings in
// are `fill`; where that is invalid, they go on with the photo's edges.
QImage levelledPart(const QImage& image, double scale, const QRectF& region, double angle,
                    QPointF pivot, QPoint& at, QColor fill = Qt::white, double reduce = 1) {
    const QRect part =
        QRectF(region.topLeft() * scale * reduce, region.size() * scale * reduce)
            .toAlignedRect()
            .intersected(QRectF(QPointF(), QSizeF(image.size()) * reduce).toAlignedRect());
    at = part.topLeft();
    if (angle == 0 && reduce == 1)
        return image.copy(part);
    QImage out(part.size(), QImage::Format_RGB32);
    out.fill(fill.isValid() ? fill : QColor(Qt::white));
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(-part.topLeft());
    p.scale(reduce, reduce);
    if (angle == 0) {
        p.drawImage(QPointF(0, 0), image);
        return out;
    }
    p.setTransform(leveller(angle, pivot * scale), true);
    if (!fill.isValid()) {
        // The corners the turn brings in continue the photo's edges: the
        // photo beneath, enlarged about the eyes just enough to cover them.
        const QPointF centre = pivot * scale;
        const QTransform back = QTransform().rotate(angle);
        double grow = 1;
        for (const QPointF corner : {QPointF(0, 0), QPointF(image.width(), 0),
                                     QPointF(0, image.height()),
                                     QPointF(image.width(), image.height())}) {
            const QPointF v = back.map(corner - centre);
            const double room[] = {v.x() > 0 ? image.width() - centre.x() : centre.x(),
                                   v.y() > 0 ? image.height() - centre.y() : centre.y()};
            const double reach[] = {std::abs(v.x()), std::abs(v.y())};
            for (int i = 0; i < 2; ++i)
                if (room[i] > 1)
                    grow = std::max(grow, reach[i] / room[i]);
        }
        grow = std::min(grow, 4.0);
        p.save();
        p.translate(centre);
        p.scale(grow, grow);
        p.translate(-centre);
        p.drawImage(QPointF(0, 0), image);
        p.restore();
    }
    p.drawImage(QPointF(0, 0), image);
    return out;
}

} // namespace

Portrait preparePortrait(const Picture& picture, const Face& face, const Retouch& retouch) {
    Portrait r;
    r.picture = picture;
    r.face = face;
    r.tilt = tilt(face);
    r.pivot = (face.leftEye + face.rightEye) / 2;
    const QImage kept = picture.preview();
    if (picture.isNull() || kept.isNull())
        return r;
    const QSizeF whole(picture.size());
    const double keptScale = kept.width() / whole.width();
    if (retouch.level && std::abs(r.tilt) > LevelEnough) {
        r.angle = r.tilt;
        r.face = face.mapped(leveller(r.angle, r.pivot));
        // The landmarks wander by a pixel or so and lean towards an upright
        // face's. Looked at again, turned and at a size where a pixel is
        // little of the eyes' distance, what is left of the tilt is added.
        if (const auto residual = tiltLeft(picture, face, r.angle, r.pivot)) {
            r.angle += *residual;
            r.face = face.mapped(leveller(r.angle, r.pivot));
        }
    }
    // Measured on the head's surroundings as levelled, before a new
    // background, at the kept image's resolution: the top of the head is
    // found to a pixel or two there, and a much reduced copy loses it to
    // the edge of whatever lies above the hair.
    // A close-up's face is looked at no larger than NearFaceSide: a
    // pixel there is still a fraction of a millimetre on any document, and
    // the copy of a 50-megapixel photo's head would take 200 MB.
    constexpr double NearFaceSide = 1000;
    const QRectF region = surroundings(r.face, whole);
    const double nearSide = std::max({r.face.box.width(), r.face.box.height(), 1.0}) * keptScale;
    const double reduce = std::min(1.0, NearFaceSide / nearSide);
    QPoint at;
    const QImage near =
        levelledPart(kept, keptScale, region, r.angle, r.pivot, at, Qt::white, reduce);
    // From the picture's pixels to the copy's.
    const QTransform toNear = QTransform::fromScale(keptScale * reduce, keptScale * reduce) *
                              QTransform::fromTranslate(-at.x(), -at.y());
    const Face nearFace = r.face.mapped(toNear);
    if (const auto top = background::crown(near, nearFace))
        r.top = toNear.inverted().map(QPointF(0, *top)).y();
    // Only a document's photo is judged: the spread takes a tenth of a second.
    if (retouch.measure) {
        r.backgroundSpread = background::spread(near, nearFace);
        r.sharpness = sharpness(near, nearFace.box);
    }

    if (r.angle == 0 && !retouch.background.isValid())
        return r;
    const double angle = r.angle;
    const QPointF pivot = r.pivot;
    const Face levelledFace = r.face;
    const QColor background = retouch.background;
    // A frame by hand may show more than the head's surroundings: it is
    // retouched whole, never a retouched patch within the photo as taken.
    const QRectF area = retouch.reach.isEmpty()
                                 ? region
                                 : region.united(retouch.reach).intersected(QRectF(QPointF(), whole));
    // With a plain background the picture goes on beyond its edges in that
    // colour: a document's frame may take room round the head that the
    // photo does not have, and the corners a turn brings in are the
    // background too.
    // The retouched picture is kept at the size where a frame about the
    // face (about three and a half faces tall) has FrameKeptPixels: enough
    // for a document's tile at 600 dpi up to 100 mm; a close-up needs far
    // less than all of its pixels.
    constexpr double FrameKeptPixels = 2400;
    const double faceSide =
        std::max({levelledFace.box.width(), levelledFace.box.height(),
                  levelledFace.chin.y() - (levelledFace.leftEye.y() + levelledFace.rightEye.y()) / 2,
                  1.0});
    const double retouchedScale = std::min(1.0, FrameKeptPixels / (3.5 * faceSide));
    // How much of the clothes the new background took, as the kept image
    // (retouched at once, below) says.
    const auto lost = std::make_shared<std::atomic<double>>(-1.0);
    const auto faceGone = std::make_shared<std::atomic<double>>(-1.0);
    r.picture = picture.retouched(
        [=](const QImage& image) {
        const double scale = image.width() / whole.width();
        QPoint corner;
        QImage part = levelledPart(image, scale, area, angle, pivot, corner, background);
        if (background.isValid()) {
            double clothes = -1, face = -1;
            part = background::replace(
                part,
                levelledFace.mapped(QTransform::fromScale(scale, scale) *
                                    QTransform::fromTranslate(-corner.x(), -corner.y())),
                background, &clothes, &face);
            double unknown = -1;
            lost->compare_exchange_strong(unknown, clothes);
            unknown = -1;
            faceGone->compare_exchange_strong(unknown, face);
        }
        QImage out = image.convertToFormat(QImage::Format_RGB32);
        QPainter(&out).drawImage(corner, part);
        return out;
        },
        background, retouchedScale);
    r.clothesLost = lost->load();
    r.faceLost = faceGone->load();
    return r;
}

} // namespace quillon::portrait
