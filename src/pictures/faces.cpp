// SPDX-License-Identifier: GPL-3.0-or-later
#include "faces.h"

#include "runtimeerror.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/serialize.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace quillon::faces {

namespace {

// The detector finds faces of 80 pixels and more: it looks first on a copy
// of this size, where a portrait's face is found quickly, and then on one
// twice as large, for a face that fills less of a larger picture.
constexpr int DetectionSides[] = {1000, 2000};
constexpr double DetectionThreshold = -0.5;

struct Models {
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    dlib::shape_predictor landmarks;
};

// Loaded on first use (the landmark model takes about half a second) and
// kept; one search at a time uses them.
std::mutex modelsMutex;
std::unique_ptr<Models> loaded;

Models& models() {
    if (!loaded) {
        auto m = std::make_unique<Models>();
        try {
            dlib::deserialize(modelPath().toStdString()) >> m->landmarks;
        } catch (const std::exception& e) {
            throw RuntimeError(ErrorCode::FileNotFound,
                               QStringLiteral("O modelo de rostos não pôde ser lido (%1): %2")
                                   .arg(modelPath(), QString::fromLocal8Bit(e.what())));
        }
        loaded = std::move(m);
    }
    return *loaded;
}

QPointF mean(const dlib::full_object_detection& shape, int from, int to) {
    QPointF sum;
    for (int i = from; i <= to; ++i)
        sum += QPointF(shape.part(i).x(), shape.part(i).y());
    return sum / (to - from + 1);
}

QPointF point(const dlib::full_object_detection& shape, int i) {
    return QPointF(shape.part(i).x(), shape.part(i).y());
}

// The 68 landmarks: 0-16 the jaw from ear to ear (8 the chin), 30 the tip of
// the nose, 36-41 and 42-47 the eyes, 48-67 the mouth. A patch, a badge or a
// flag that the detector took for a face does not arrange them as a face
// does. Everything is measured in eye distances, along the line through the
// eyes and across it, so that a tilted head measures as an upright one.
//
// The bounds hold with a margin on real portraits (two public-domain ones,
// also smaller, blurred, paler, tilted 20 degrees and mirrored): eyes 0.36 to
// 0.50 of the box apart, the nose tip at most 0.05 off the middle and 0.47 to
// 0.71 below the eyes, the chin 0.54 to 0.77 below the mouth, the jaw 2.1 to
// 2.3 wide, its two halves mirror images within 0.17. What the detector
// found on suits, badges and flags in the same pictures fails them: the
// mission patch with its nose tip 0.29 off the middle, its chin 1.1 below the
// mouth, its jaw 2.6 wide and lopsided by 0.87; a name badge lopsided by 0.33.
constexpr double EyesApartMin = 0.3, EyesApartMax = 0.65; // of the box's width
constexpr double MaxTilt = 0.5;                           // the eye line's slope, about 27 degrees
constexpr double NoseOffMiddleMax = 0.15;
constexpr double NoseBelowEyesMin = 0.35, NoseBelowEyesMax = 0.9;
constexpr double ChinBelowMouthMin = 0.4, ChinBelowMouthMax = 1.0;
constexpr double JawWidthMin = 1.7, JawWidthMax = 2.5;
constexpr double JawLopsidedMax = 0.22;

std::optional<Face> plausible(const dlib::full_object_detection& shape, const QRectF& box,
                              double score) {
    Face face;
    face.box = box;
    face.score = score;
    face.leftEye = mean(shape, 36, 41);
    face.rightEye = mean(shape, 42, 47);
    face.chin = point(shape, 8);
    for (unsigned long i = 0; i < shape.num_parts(); ++i)
        face.points.append(point(shape, int(i)));
    const QPointF eyes = (face.leftEye + face.rightEye) / 2;
    const QPointF eyeLine = face.rightEye - face.leftEye;
    const double apart = std::hypot(eyeLine.x(), eyeLine.y());
    if (eyeLine.x() <= 0 || apart < EyesApartMin * box.width() ||
        apart > EyesApartMax * box.width() || std::abs(eyeLine.y()) > MaxTilt * eyeLine.x())
        return std::nullopt;
    // Both eyes in the upper half of the box.
    if (!box.contains(eyes) || std::max(face.leftEye.y(), face.rightEye.y()) > box.center().y())
        return std::nullopt;

    // In eye distances from the point between the eyes: along the eye line
    // (to the picture's right) and across it (down the face).
    const QPointF along = eyeLine / apart;
    const QPointF down(-along.y(), along.x());
    const auto across = [&](QPointF p) { return QPointF::dotProduct(p - eyes, along) / apart; };
    const auto below = [&](QPointF p) { return QPointF::dotProduct(p - eyes, down) / apart; };

    const QPointF nose = point(shape, 30);
    const QPointF mouth = mean(shape, 48, 67);
    if (std::abs(across(nose)) > NoseOffMiddleMax || below(nose) < NoseBelowEyesMin ||
        below(nose) > NoseBelowEyesMax || below(mouth) <= below(nose))
        return std::nullopt;
    const double chinBelowMouth = below(face.chin) - below(mouth);
    if (chinBelowMouth < ChinBelowMouthMin || chinBelowMouth > ChinBelowMouthMax)
        return std::nullopt;

    const double jaw = across(point(shape, 16)) - across(point(shape, 0));
    if (jaw < JawWidthMin || jaw > JawWidthMax)
        return std::nullopt;
    // Each jaw point against its partner on the other side (0 and 16, 1 and
    // 15, ...) mirrored about the face's middle: how far apart they land.
    double lopsided = 0;
    for (int i = 0; i < 8; ++i) {
        const QPointF left = point(shape, i), right = point(shape, 16 - i);
        lopsided += std::abs(across(left) + across(right)) + std::abs(below(left) - below(right));
    }
    if (lopsided / 8 > JawLopsidedMax)
        return std::nullopt;
    return face;
}

} // namespace

QString modelPath() {
    return QStringLiteral("/usr/share/dlib/shape_predictor_68_face_landmarks.dat");
}

namespace {

std::optional<Face> findAt(const QImage& image, int side) {
    const double scale = std::min(1.0, double(side) / std::max(image.width(), image.height()));
    const QImage gray = (scale < 1 ? image.scaled(image.size() * scale, Qt::KeepAspectRatio,
                                                  Qt::SmoothTransformation)
                                   : image)
                            .convertToFormat(QImage::Format_Grayscale8);
    dlib::array2d<unsigned char> pixels(gray.height(), gray.width());
    for (int y = 0; y < gray.height(); ++y)
        std::copy_n(gray.constScanLine(y), gray.width(), &pixels[y][0]);

    const std::lock_guard<std::mutex> lock(modelsMutex);
    Models& m = models();
    // Generous: a face turned a little scores below the detector's own
    // threshold; whatever is not a face is then left out by its landmarks
    // and its lower score.
    std::vector<dlib::rect_detection> found;
    m.detector(pixels, found, DetectionThreshold);
    std::optional<Face> best;
    for (const dlib::rect_detection& d : found) {
        const QRectF box(d.rect.left(), d.rect.top(), d.rect.width(), d.rect.height());
        const auto face = plausible(m.landmarks(pixels, d.rect), box, d.detection_confidence);
        if (face && (!best || face->score > best->score))
            best = face;
    }
    if (!best)
        return std::nullopt;
    // Back to the image's own pixels.
    const double back = double(image.width()) / gray.width();
    best->box = QRectF(best->box.topLeft() * back, best->box.size() * back);
    best->leftEye *= back;
    best->rightEye *= back;
    best->chin *= back;
    for (QPointF& p : best->points)
        p *= back;
    return best;
}

} // namespace

std::optional<Face> find(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    const int longSide = std::max(image.width(), image.height());
    int searched = 0;
    for (const int side : DetectionSides) {
        if (searched >= longSide)
            break;
        if (auto face = findAt(image, side))
            return face;
        searched = side;
    }
    return std::nullopt;
}

void prepare() {
    const std::lock_guard<std::mutex> lock(modelsMutex);
    try {
        models();
    } catch (const RuntimeError&) {
        // find() says so, when a face is looked for.
    }
}

} // namespace quillon::faces
