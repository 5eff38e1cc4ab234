// SPDX-License-Identifier: GPL-3.0-or-later
#include "faces.h"

#include "grayview.h"
#include "landmarkmodel.h"
#include "runtimeerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlib/image_processing/frontal_face_detector.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <sstream>
#include <thread>

namespace quillon::faces {

namespace {

// The detector finds faces of 80 pixels and more, on a pyramid of copies
// each 5/6 of the one above. It looks first on a copy of 1000 pixels (the
// whole pyramid), where a portrait's face is found quickly; then, for a
// face that fills less of a larger picture, on one twice as large, but
// only on the levels finer than the first look's; then, for a face of
// 30 pixels in a small picture, on one enlarged up to three times (at
// most 3000 pixels), again only on the finer levels. Only what the
// previous look did not find pays for the next.
constexpr int FirstSide = 1000;
constexpr int SecondSide = 2000;
constexpr double MaxEnlargement = 3;
constexpr int EnlargedSide = 3000;
constexpr double LevelStep = 5.0 / 6; // dlib's pyramid_down<6>
constexpr unsigned long AllLevels = 1000;
constexpr double DetectionThreshold = -0.5;
// A look on an enlarged copy stops at this many pixels: a 35-pixel face in
// a 1920-pixel photo is found at three times its size, and a 24-megapixel
// photo is looked at whole, at its own size.
constexpr double MaxEnlargedPixels = 24e6;

struct Models {
    dlib::frontal_face_detector detector;
    std::unique_ptr<LandmarkModel> landmarks;
};

// Loaded on first use and kept; one search at a time uses them.
std::mutex modelsMutex;
std::unique_ptr<Models> loaded;

Models& models() {
    if (!loaded) {
        auto m = std::make_unique<Models>();
        m->landmarks = LandmarkModel::open(modelPath());
        const QByteArray detector = m->landmarks->detector();
        if (detector.isEmpty()) {
            m->detector = dlib::get_frontal_face_detector();
        } else {
            try {
                std::istringstream in(detector.toStdString());
                dlib::deserialize(m->detector, in);
            } catch (const std::exception& e) {
                throw RuntimeError(ErrorCode::PathFileAccess,
                                   QStringLiteral("O modelo de rostos %1 está danificado: %2.")
                                       .arg(modelPath(), QString::fromLocal8Bit(e.what())));
            }
        }
        loaded = std::move(m);
    }
    return *loaded;
}

using Shape = QVector<QPoint>;

QPointF mean(const Shape& shape, int from, int to) {
    QPointF sum;
    for (int i = from; i <= to; ++i)
        sum += QPointF(shape.at(i));
    return sum / (to - from + 1);
}

QPointF point(const Shape& shape, int i) {
    return QPointF(shape.at(i));
}

// The 68 landmarks: 0-16 the jaw from ear to ear (8 the chin), 30 the tip of
// the nose, 36-41 and 42-47 the eyes, 48-67 the mouth. Everything is
// measured in eye distances, along the line through the eyes and across it,
// so that a tilted head measures as an upright one.
//
// They judge only what the detector is unsure of (below ConfidentScore):
// in a group, a face turned aside or in shadow beside the sure ones; alone,
// a small or blurred face. The bounds are those
// of the real faces of at least 40 pixels in two thirds of a set of 74
// public-domain and freely licensed photos (portraits, webcam frames, group
// photos, children, glasses, beards, hats, smiles, turned heads), widened
// by a twentieth of each range; the other third was kept aside to check
// them. A small or blurred face's landmarks wander: its jaw reads lopsided
// up to 1.5 and up to 3.2 wide, its nose up to two thirds of an eye
// distance off the middle. The astronaut's mission patch fails them (its
// chin 1.08 below its mouth), and most of what else the detector takes for
// a face scores below WeakFloor.
constexpr double WeakFloor = -0.3;
// Beside a face the detector is sure of, an unsure finding is only offered
// to choose, never framed of itself: there, faces turned aside in the
// group photos scored down to -0.45, and nothing else that passed the
// landmarks scored below -0.15.
constexpr double BesideSureFloor = -0.45;
// In a picture with no sure face, the unsure findings far less sure than
// the surest are left out: a portrait's face scored 0.4, softened, and the
// mission patch on the suit below it -0.3; in the set, the faces the
// detector was unsure of lay within 0.5 of the picture's surest.
constexpr double WeakMargin = 0.6;
constexpr double EyesApartMin = 0.25, EyesApartMax = 0.56; // of the box's width
constexpr double MaxTilt = 0.42;                           // the eye line's slope, 23 degrees
constexpr double NoseOffMiddleMax = 0.67;
constexpr double NoseBelowEyesMin = 0.14, NoseBelowEyesMax = 0.94;
constexpr double ChinBelowMouthMin = 0.38, ChinBelowMouthMax = 1.05;
constexpr double JawWidthMin = 1.96, JawWidthMax = 3.24;
constexpr double JawLopsidedMax = 1.55;

// How a found face's landmarks lie, in eye distances along the eye line and
// across it; the face itself in the detector's pixels.
struct Measured {
    Face face;
    FaceMeasures m;
};

std::optional<Measured> measure(const Shape& shape, const QRectF& box, double score) {
    if (shape.size() != 68)
        return std::nullopt;
    Measured r;
    Face& face = r.face;
    face.box = box;
    face.score = score;
    face.leftEye = mean(shape, 36, 41);
    face.rightEye = mean(shape, 42, 47);
    face.chin = point(shape, 8);
    for (const QPoint& p : shape)
        face.points.append(QPointF(p));
    const QPointF eyes = (face.leftEye + face.rightEye) / 2;
    const QPointF eyeLine = face.rightEye - face.leftEye;
    const double apart = std::max(1e-6, std::hypot(eyeLine.x(), eyeLine.y()));
    FaceMeasures& m = r.m;
    m.eyesApart = apart / std::max(1.0, box.width());
    m.tilt = eyeLine.x() > 0 ? std::abs(eyeLine.y()) / eyeLine.x() : 99;
    m.eyesInUpperHalf =
        box.contains(eyes) && std::max(face.leftEye.y(), face.rightEye.y()) <= box.center().y();
    // In eye distances from the point between the eyes: along the eye line
    // (to the picture's right) and across it (down the face).
    const QPointF along = eyeLine / apart;
    const QPointF down(-along.y(), along.x());
    const auto across = [&](QPointF p) { return QPointF::dotProduct(p - eyes, along) / apart; };
    const auto below = [&](QPointF p) { return QPointF::dotProduct(p - eyes, down) / apart; };
    const QPointF nose = point(shape, 30);
    const QPointF mouth = mean(shape, 48, 67);
    m.noseOffMiddle = std::abs(across(nose));
    m.noseBelowEyes = below(nose);
    m.mouthBelowNose = below(mouth) - below(nose);
    m.chinBelowMouth = below(face.chin) - below(mouth);
    m.jawWidth = across(point(shape, 16)) - across(point(shape, 0));
    // Each jaw point against its partner on the other side (0 and 16, 1 and
    // 15, ...) mirrored about the face's middle: how far apart they land.
    double lopsided = 0;
    for (int i = 0; i < 8; ++i) {
        const QPointF left = point(shape, i), right = point(shape, 16 - i);
        lopsided += std::abs(across(left) + across(right)) + std::abs(below(left) - below(right));
    }
    m.jawLopsided = lopsided / 8;
    return r;
}

} // namespace

QString FaceMeasures::failed() const {
    if (tilt >= 99 || eyesApart < EyesApartMin || eyesApart > EyesApartMax || tilt > MaxTilt)
        return QStringLiteral("olhos");
    if (!eyesInUpperHalf)
        return QStringLiteral("olhos fora da metade de cima");
    if (noseOffMiddle > NoseOffMiddleMax || noseBelowEyes < NoseBelowEyesMin ||
        noseBelowEyes > NoseBelowEyesMax || mouthBelowNose <= 0)
        return QStringLiteral("nariz");
    if (chinBelowMouth < ChinBelowMouthMin || chinBelowMouth > ChinBelowMouthMax)
        return QStringLiteral("queixo");
    if (jawWidth < JawWidthMin || jawWidth > JawWidthMax)
        return QStringLiteral("largura do queixo");
    if (jawLopsided > JawLopsidedMax)
        return QStringLiteral("queixo torto");
    return {};
}

namespace {

} // namespace

QString dlibModelPath() {
    return QStringLiteral("/usr/share/dlib/shape_predictor_68_face_landmarks.dat");
}

QString modelPath() {
    // Installed, the program is in bin/ and its data in share/quillon/; in
    // the build tree, the program is a folder further down (src/app/) and
    // the tests are not.
    static const QString path = [] {
        if (QCoreApplication::instance()) {
            const QDir here(QCoreApplication::applicationDirPath());
            for (const char* up : {"../share/quillon", "../../share/quillon"}) {
                const QString flat = here.filePath(QLatin1String(up) + "/facemodels.bin");
                if (QFileInfo::exists(flat))
                    return QDir::cleanPath(flat);
            }
        }
        return dlibModelPath();
    }();
    return path;
}

namespace {

// `image` at `size`, in gray: scaled in colour (Qt's smooth scaling of
// RGB32 is fast, of gray slow), then converted. Qt's conversion weighs
// the channels as the landmarks' plausible ranges were measured with: a
// plain luma moves the officer's jaw by a third of its margin.
QImage grayAt(const QImage& image, QSize size) {
    return (size != image.size()
                ? image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                : image)
        .convertToFormat(QImage::Format_Grayscale8);
}

// What one run of the detector found, on its gray copy.
struct Run {
    QImage gray;
    std::vector<dlib::rect_detection> found;
};

// The detector on `gray`, on `levels` levels of its pyramid.
Run detect(const dlib::frontal_face_detector& model, QImage gray, unsigned long levels) {
    Run run;
    run.gray = std::move(gray);
    // A detector of its own: dlib's keeps the pyramid it scans in itself.
    dlib::frontal_face_detector::image_scanner_type scanner;
    scanner.copy_configuration(model.get_scanner());
    scanner.set_max_pyramid_levels(levels);
    std::vector<dlib::frontal_face_detector::feature_vector_type> weights;
    for (unsigned long i = 0; i < model.num_detectors(); ++i)
        weights.push_back(model.get_w(i));
    dlib::frontal_face_detector detector(scanner, model.get_overlap_tester(), weights);
    // Generous: a face turned a little scores below the detector's own
    // threshold; whatever is not a face is then left out by its landmarks
    // and its lower score.
    detector(GrayView{&run.gray}, run.found, DetectionThreshold);
    return run;
}

// One look: `levels` levels of the pyramid of `image` seen at `scale` (the
// detector stops by itself at its smallest window). A look of several
// levels is shared between two threads (unless its copy is so small that
// it takes a few milliseconds), the finest level(s) on one and the rest on
// the other, split where their pixels are nearest to even; the other's
// copy is made as the detector's own pyramid makes it, so that together
// they scan what one run would, and the landmarks are found on the finest
// copy whichever level the face was found at, as in one run.
std::vector<Run> look(const dlib::frontal_face_detector& model, const QImage& image, double scale,
                      unsigned long levels) {
    QImage top = grayAt(image, QSize(std::max(1, int(std::lround(image.width() * scale))),
                                     std::max(1, int(std::lround(image.height() * scale)))));
    if (levels < 2 || double(top.width()) * top.height() < 250'000)
        return {detect(model, std::move(top), levels)};
    const auto pixels = [&](unsigned long from, unsigned long to) {
        double sum = 0;
        for (unsigned long k = from; k < std::min(to, 40ul); ++k)
            sum += std::pow(LevelStep, 2.0 * k);
        return sum;
    };
    unsigned long split = 1;
    for (unsigned long j = 2; j < std::min(levels, 40ul); ++j)
        if (std::max(pixels(0, j), pixels(j, levels)) <
            std::max(pixels(0, split), pixels(split, levels)))
            split = j;
    std::vector<Run> runs(2);
    std::exception_ptr failed;
    std::thread coarse([&] {
        try {
            dlib::pyramid_down<6> down;
            dlib::array2d<unsigned char> level, next;
            down(GrayView{&top}, level);
            for (unsigned long k = 1; k < split; ++k) {
                down(level, next);
                dlib::swap(level, next);
            }
            QImage gray(int(level.nc()), int(level.nr()), QImage::Format_Grayscale8);
            for (int y = 0; y < gray.height(); ++y)
                std::copy_n(&level[y][0], gray.width(), gray.scanLine(y));
            runs[1] = detect(model, std::move(gray), levels - split);
            // Its boxes in the finest copy's pixels, as the detector's own
            // pyramid gives them, for the landmarks to be found there.
            for (dlib::rect_detection& d : runs[1].found) {
                const dlib::drectangle up = down.rect_up(dlib::drectangle(d.rect), split);
                d.rect =
                    dlib::rectangle(long(std::floor(up.left())), long(std::floor(up.top())),
                                    long(std::floor(up.right())), long(std::floor(up.bottom())));
            }
            runs[1].gray = top;
        } catch (...) {
            failed = std::current_exception();
        }
    });
    try {
        runs[0] = detect(model, top, split);
    } catch (...) {
        coarse.join();
        throw;
    }
    coarse.join();
    if (failed)
        std::rethrow_exception(failed);
    return runs;
}

// The levels of a look at `scale` that are finer than those of a look at
// `searched` (which covered its own scale and everything coarser), and one
// more: the two pyramids' steps do not fall at the same sizes, and a face
// can pass at a size between them and fail at both (the officer at twice
// her size in a 1324 x 1500 picture: missed without it).
unsigned long levelsAbove(double scale, double searched) {
    return std::max(1l, std::lround(std::log(searched / scale) / std::log(LevelStep))) + 1;
}

// Every face of those found: the detector's confident ones whatever their
// landmarks, the others only where the landmarks make a face; each once
// (the same face found twice, at two levels or by the two halves of a
// look, keeps its surer finding), in `image`'s pixels.
QVector<Detection> candidates(const std::vector<Run>& runs, const LandmarkModel& landmarks,
                              const QImage& image) {
    QVector<Detection> found;
    for (const Run& run : runs)
        for (const dlib::rect_detection& d : run.found) {
            const QRect box(QPoint(int(d.rect.left()), int(d.rect.top())),
                            QPoint(int(d.rect.right()), int(d.rect.bottom())));
            const auto measured = measure(landmarks.points(run.gray, box),
                                          QRectF(box.topLeft(), box.size()), d.detection_confidence);
            if (!measured)
                continue;
            const double back = double(image.width()) / run.gray.width();
            Detection detection;
            detection.face = measured->face.mapped(QTransform::fromScale(back, back));
            detection.measures = measured->m;
            detection.confident = d.detection_confidence >= ConfidentScore;
            detection.accepted =
                detection.confident ||
                (d.detection_confidence >= BesideSureFloor && measured->m.failed().isEmpty());
            found << detection;
        }
    return found;
}

// The same face found twice (at two levels, by the two halves of a look, or
// by two looks): the surer finding stays.
QVector<Detection> once(QVector<Detection> found) {
    std::sort(found.begin(), found.end(),
              [](const Detection& a, const Detection& b) { return a.face.score > b.face.score; });
    QVector<Detection> kept;
    for (const Detection& d : std::as_const(found)) {
        const bool seen = std::any_of(kept.begin(), kept.end(), [&](const Detection& o) {
            const QRectF common = o.face.box.intersected(d.face.box);
            const double overlap = common.width() * common.height();
            const double smaller = std::min(o.face.box.width() * o.face.box.height(),
                                            d.face.box.width() * d.face.box.height());
            return smaller > 0 && overlap / smaller > 0.5;
        });
        if (!seen)
            kept << d;
    }
    return kept;
}

// The looks, each only when the ones before found no face the detector is
// sure of: a copy of about 1000 pixels, one of 2000 on its finer levels,
// then one enlarged (up to three times, within MaxEnlargedPixels) on its
// finer levels still. The faces it is sure of; where there is none, the
// unsure ones whose landmarks make a face.
QVector<Detection> search(const QImage& image, bool keepRejected) {
    QVector<Detection> all;
    if (image.isNull())
        return all;
    const std::lock_guard<std::mutex> lock(modelsMutex);
    Models& m = models();
    const auto sure = [](const QVector<Detection>& found) {
        return std::any_of(found.begin(), found.end(),
                           [](const Detection& d) { return d.confident; });
    };
    const int longSide = std::max(image.width(), image.height());
    const double first = std::min(1.0, double(FirstSide) / longSide);
    all << candidates(look(m.detector, image, first, AllLevels), *m.landmarks, image);
    double searched = first;
    const double second = std::min(1.0, double(SecondSide) / longSide);
    if (!sure(all) && second > searched * 1.2) {
        all << candidates(look(m.detector, image, second, levelsAbove(second, searched)),
                          *m.landmarks, image);
        searched = second;
    }
    const double pixels = double(image.width()) * image.height();
    const double enlarged = std::min(MaxEnlargement, std::sqrt(MaxEnlargedPixels / pixels));
    if (!sure(all) && enlarged > searched * 1.2)
        all << candidates(look(m.detector, image, enlarged, levelsAbove(enlarged, searched)),
                          *m.landmarks, image);
    all = once(all);
    // Where the detector is sure of no face, unsure findings count from
    // WeakFloor, and only near the surest of them.
    if (!sure(all)) {
        double surest = WeakFloor;
        for (const Detection& d : std::as_const(all))
            if (d.accepted)
                surest = std::max(surest, d.face.score);
        for (Detection& d : all)
            d.accepted = d.accepted && d.face.score >= WeakFloor &&
                         d.face.score >= surest - WeakMargin;
    }
    if (!keepRejected)
        all.removeIf([](const Detection& d) { return !d.accepted; });
    return all;
}

} // namespace

QVector<Face> findAll(const QImage& image) {
    QVector<Face> faces;
    for (const Detection& d : search(image, false))
        faces << d.face;
    // Numbered from the picture's left, as the user reads them.
    std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) {
        return a.leftEye.x() + a.rightEye.x() < b.leftEye.x() + b.rightEye.x();
    });
    return faces;
}

std::optional<Face> find(const QImage& image) {
    const QVector<Face> faces = findAll(image);
    const int main = mainFace(faces, image.size());
    if (main < 0)
        return std::nullopt;
    return faces.at(main);
}

QVector<Detection> survey(const QImage& image) {
    return search(image, true);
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
