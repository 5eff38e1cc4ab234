// SPDX-License-Identifier: GPL-3.0-or-later
#include "faces.h"

#include "runtimeerror.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/serialize.h>

#include <algorithm>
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

// The 68 landmarks: 36-41 and 42-47 the eyes, 30 the tip of the nose, 8 the
// chin. A sleeve, a badge or a patch the detector mistook for a face does
// not arrange them so.
std::optional<Face> plausible(const dlib::full_object_detection& shape, const QRectF& box,
                              double score) {
    Face face;
    face.box = box;
    face.score = score;
    face.leftEye = mean(shape, 36, 41);
    face.rightEye = mean(shape, 42, 47);
    face.chin = QPointF(shape.part(8).x(), shape.part(8).y());
    const QPointF nose(shape.part(30).x(), shape.part(30).y());
    const QPointF eyes = (face.leftEye + face.rightEye) / 2;
    const double apart = face.rightEye.x() - face.leftEye.x();
    const bool ok = apart > 0.25 * box.width() && apart < 0.7 * box.width() &&
                    std::abs(face.rightEye.y() - face.leftEye.y()) < 0.5 * apart &&
                    nose.y() > eyes.y() + 0.2 * apart && face.chin.y() > nose.y() + 0.2 * apart &&
                    face.chin.y() - eyes.y() < 2.5 * apart && box.contains(eyes);
    if (!ok)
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
