// SPDX-License-Identifier: GPL-3.0-or-later
#include "background.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace quillon::background {

namespace {

// The cut runs on a copy whose long side is about this many pixels, where
// grabCut takes 0.1 to 0.2 s (more pixels or iterations cost time and hold
// on to more of a busy background); the edge is then worked out at full
// size. The crown's search cuts the head's surroundings alone, on a copy
// this many pixels wide: about 20 ms.
constexpr int CutSide = 256;
constexpr int CrownCopyWidth = 112;
constexpr int CutIterations = 3;
// The guided filter works on a copy of at most this many pixels a side.
constexpr int GuideSide = 640;
// How far (in sRGB levels, over the three channels) a colour must be from
// the background just above the head to be the head's.
constexpr double MinContrast = 30;

/** Where the head and the body are expected, from the landmarks. */
struct Head {
    QPointF eyes; // between the eyes
    QPointF chin;
    double tall = 0; // the eyes' height above the chin
    double half = 0; // half the jaw's width, ear to ear
    double centre = 0;
    QPolygonF outline; // the jaw and the brows
};

std::optional<Head> headOf(const Face& face) {
    if (face.points.size() != 68)
        return std::nullopt;
    Head h;
    h.eyes = (face.leftEye + face.rightEye) / 2;
    h.chin = face.chin;
    h.tall = face.chin.y() - h.eyes.y();
    h.half = (face.points[16].x() - face.points[0].x()) / 2;
    h.centre = (face.points[16].x() + face.points[0].x()) / 2;
    if (h.tall <= 0 || h.half <= 0)
        return std::nullopt;
    for (int i = 0; i <= 16; ++i)
        h.outline << face.points[i];
    for (int i = 26; i >= 17; --i)
        h.outline << face.points[i];
    return h;
}

/** `head` in the pixels of a copy of `area` reduced by `scale`. */
Head mapped(const Head& head, QPointF origin, double scale) {
    const auto map = [&](QPointF p) { return (p - origin) * scale; };
    Head m;
    m.eyes = map(head.eyes);
    m.chin = map(head.chin);
    m.tall = head.tall * scale;
    m.half = head.half * scale;
    m.centre = (head.centre - origin.x()) * scale;
    for (const QPointF& p : head.outline)
        m.outline << map(p);
    return m;
}

/** A picture's pixels as OpenCV sees them (8-bit RGB), kept in a QImage. */
struct Rgb {
    QImage kept;
    cv::Mat mat;
};
Rgb rgbOf(const QImage& image) {
    Rgb rgb{image.convertToFormat(QImage::Format_RGB888), {}};
    rgb.mat = cv::Mat(rgb.kept.height(), rgb.kept.width(), CV_8UC3, rgb.kept.bits(),
                      size_t(rgb.kept.bytesPerLine()));
    return rgb;
}

std::vector<cv::Point> points(const QPolygonF& polygon) {
    std::vector<cv::Point> out;
    for (const QPointF& p : polygon)
        out.emplace_back(cvRound(p.x()), cvRound(p.y()));
    return out;
}

/** The top of the head in a picture's pixels: its highest point, and column
 *  by column over it, where the head begins and the stretch above that was
 *  seen to be background. */
struct TopOfHead {
    struct Column {
        int x;
        double top;                // where the head begins
        double clearFrom, clearTo; // background, plain, above it
    };
    double crown = 0;
    std::vector<Column> columns;
};

std::optional<TopOfHead> topOfHead(const QImage& image, const Head& head);

// Seeds for grabCut on a picture of `size` with the head `h` in its pixels.
// Everything starts as probably background; the head and the shoulders are
// probably person; the face (inside the jaw and the brows, drawn a little
// smaller), the neck and the chest are surely person; the picture's borders
// away from the head, and whatever lies far beside or above it, are surely
// background. A head cut by the picture's edge keeps that edge person.
cv::Mat seeds(cv::Size size, const Head& h) {
    cv::Mat mask(size, CV_8U, cv::Scalar(cv::GC_PR_BGD));
    const cv::Point2d eyes(h.eyes.x(), h.eyes.y()), chin(h.chin.x(), h.chin.y());
    const double w = h.half, t = h.tall;

    // Surely background: far above the head (a bare head ends about 1.05
    // of the eyes' height above the chin above the eyes; hair or a cap adds
    // less than another 0.9), and far beside it down to the mouth; not
    // lower, where long hair, a collar or the shoulders spread out.
    const auto far = [&](int x, int y) {
        if (y > chin.y - 0.3 * t)
            return false;
        const double dx = (x - h.centre) / (2.2 * w), dy = (y - eyes.y) / (2.0 * t);
        return dx * dx + (y < eyes.y ? dy * dy : 0.0) > 1.0;
    };
    // Probably person: the head with its hair, and the shoulders.
    const auto headZone = [&](int x, int y) {
        const double dx = (x - h.centre) / (1.25 * w);
        const double dy = y < eyes.y ? (y - eyes.y) / (1.5 * t) : 0.0;
        return y <= chin.y + 0.3 * t && dx * dx + dy * dy <= 1.0;
    };
    const int band = std::max(2, cvRound(0.03 * std::min(size.width, size.height)));
    for (int y = 0; y < size.height; ++y) {
        uchar* row = mask.ptr<uchar>(y);
        for (int x = 0; x < size.width; ++x) {
            const bool border = x < band || x >= size.width - band || y < band;
            if (headZone(x, y))
                row[x] = cv::GC_PR_FGD;
            else if (far(x, y) || (border && y < chin.y))
                row[x] = cv::GC_BGD;
        }
    }
    // The shoulders widen below the neck to about four jaws across.
    const std::vector<cv::Point> shoulders{
        {cvRound(h.centre - 0.8 * w), cvRound(chin.y + 0.2 * t)},
        {cvRound(h.centre + 0.8 * w), cvRound(chin.y + 0.2 * t)},
        {cvRound(h.centre + 2.0 * w), cvRound(chin.y + 1.2 * t)},
        {cvRound(h.centre + 2.3 * w), size.height},
        {cvRound(h.centre - 2.3 * w), size.height},
        {cvRound(h.centre - 2.0 * w), cvRound(chin.y + 1.2 * t)}};
    cv::fillConvexPoly(mask, shoulders, cv::GC_PR_FGD);

    // Surely person: the face drawn 85 % of its size about its middle (the
    // jaw's landmarks lie on its very edge), the forehead up to about where
    // hair begins, the neck and the chest.
    QPolygonF inner;
    const QPointF middle = h.outline.boundingRect().center();
    for (const QPointF& p : h.outline)
        inner << middle + (p - middle) * 0.85;
    std::vector<std::vector<cv::Point>> face{points(inner)};
    cv::fillPoly(mask, face, cv::GC_FGD);
    cv::rectangle(mask, cv::Point(cvRound(h.centre - 0.45 * w), cvRound(eyes.y - 0.45 * t)),
                  cv::Point(cvRound(h.centre + 0.45 * w), cvRound(eyes.y)), cv::GC_FGD, cv::FILLED);
    cv::rectangle(mask, cv::Point(cvRound(chin.x - 0.35 * w), cvRound(chin.y - 0.2 * t)),
                  cv::Point(cvRound(chin.x + 0.35 * w), cvRound(chin.y + 0.6 * t)), cv::GC_FGD,
                  cv::FILLED);
    cv::rectangle(mask, cv::Point(cvRound(chin.x - 1.0 * w), cvRound(chin.y + 0.5 * t)),
                  cv::Point(cvRound(chin.x + 1.0 * w), size.height), cv::GC_FGD, cv::FILLED);
    return mask;
}

/**
 * grabCut's person (1) and background (0) on `rgb`, seeded around `h`; and
 * where the head's top is known (in the pixels of a picture `scale` times
 * larger), the head below it surely person and the plain stretch above it
 * surely background.
 */
cv::Mat cut(const cv::Mat& rgb, const Head& h, const TopOfHead* known = nullptr, double scale = 1) {
    cv::Mat mask = seeds(rgb.size(), h);
    if (known) {
        for (const TopOfHead::Column& c : known->columns) {
            const int x = int(c.x * scale);
            if (x < 0 || x >= mask.cols)
                continue;
            for (int y = std::max(0, int(std::ceil(c.clearFrom * scale)));
                 y < std::min(mask.rows, int(c.clearTo * scale)); ++y)
                if (mask.at<uchar>(y, x) != cv::GC_FGD)
                    mask.at<uchar>(y, x) = cv::GC_BGD;
            for (int y = std::max(0, int(std::ceil((c.top + 1) * scale)));
                 y < std::min(mask.rows, cvRound(h.eyes.y())); ++y)
                mask.at<uchar>(y, x) = cv::GC_FGD;
        }
    }
    if (cv::countNonZero(mask == cv::GC_BGD) == 0 || cv::countNonZero(mask == cv::GC_FGD) == 0)
        return {};
    cv::Mat bgModel, fgModel;
    // The same seeds give the same cut: grabCut's colour models start from
    // k-means, which draws from OpenCV's generator.
    cv::theRNG().state = 0x5eed;
    cv::grabCut(rgb, mask, cv::Rect(), bgModel, fgModel, CutIterations, cv::GC_INIT_WITH_MASK);
    // Only what hangs together with the face, the neck or the chest is the
    // person: a patch of the background that matched the person's colours
    // and lies apart is not.
    cv::Mat person = mask & 1, labels;
    const int n = cv::connectedComponents(person, labels, 8, CV_32S);
    std::vector<uchar> keep(size_t(n), 0);
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            if (mask.at<uchar>(y, x) == cv::GC_FGD)
                keep[size_t(labels.at<int>(y, x))] = 1;
    keep[0] = 0;
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            person.at<uchar>(y, x) = keep[size_t(labels.at<int>(y, x))];
    return person;
}

/** The scale that brings `size`'s long side to about `side`, never enlarging. */
double reduction(QSize size, int side) {
    return std::min(1.0, double(side) / std::max(size.width(), size.height()));
}

cv::Mat reduced(const cv::Mat& rgb, double scale) {
    if (scale >= 1)
        return rgb;
    cv::Mat out;
    cv::resize(rgb, out, cv::Size(), scale, scale, cv::INTER_AREA);
    return out;
}

// The mean colour of the pixels in `where` (full size, 0 or 255) around each pixel, over
// about `reach` pixels: the nearby background's colour behind a strand of
// hair, or the nearby hair's colour in front of it. Worked out on `rgbF`, a
// copy reduced `NearbyScale` times, where a wide blur is cheap; looked up
// with colourAt() for the few pixels of the edge.
constexpr double NearbyScale = 0.25;
cv::Mat nearbyMean(const cv::Mat& rgbF, const cv::Mat& where, int reach) {
    cv::Mat w;
    cv::resize(where, w, rgbF.size(), 0, 0, cv::INTER_AREA);
    w.convertTo(w, CV_32F, 1.0 / 255);
    cv::Mat w3, weighted;
    cv::merge(std::vector<cv::Mat>{w, w, w}, w3);
    cv::multiply(rgbF, w3, weighted);
    const int k = 2 * std::max(1, cvRound(reach * NearbyScale)) + 1;
    cv::blur(weighted, weighted, cv::Size(k, k));
    cv::blur(w3, w3, cv::Size(k, k));
    cv::Mat out;
    cv::divide(weighted, cv::max(w3, 1e-4), out);
    // A second pass reaches further where the first found nothing.
    cv::Mat wide, wideW, wideOut;
    cv::blur(weighted, wide, cv::Size(4 * k + 1, 4 * k + 1));
    cv::blur(w3, wideW, cv::Size(4 * k + 1, 4 * k + 1));
    cv::divide(wide, cv::max(wideW, 1e-4), wideOut);
    wideOut.copyTo(out, w3 < 1e-3);
    return out;
}

/** `map` (a copy reduced `scale` times) at the full-size pixel x, y, between its pixels. */
template <typename T> T sampleAt(const cv::Mat& map, double scale, int x, int y) {
    const float fx = std::clamp(float((x + 0.5) * scale - 0.5), 0.0f, float(map.cols - 1));
    const float fy = std::clamp(float((y + 0.5) * scale - 0.5), 0.0f, float(map.rows - 1));
    const int x0 = int(fx), y0 = int(fy);
    const int x1 = std::min(x0 + 1, map.cols - 1), y1 = std::min(y0 + 1, map.rows - 1);
    const float ax = fx - x0, ay = fy - y0;
    const auto c = [&](int xx, int yy) { return map.at<T>(yy, xx); };
    return (c(x0, y0) * (1 - ax) + c(x1, y0) * ax) * (1 - ay) +
           (c(x0, y1) * (1 - ax) + c(x1, y1) * ax) * ay;
}
cv::Vec3f colourAt(const cv::Mat& map, int x, int y) {
    return sampleAt<cv::Vec3f>(map, NearbyScale, x, y);
}

// He, Sun and Tang's guided filter with a colour guide: `source` smoothed
// within boxes of 2 * radius + 1 pixels, its edges kept where `guide`
// (CV_32FC3) has them. Written here on imgproc's box filter: OpenCV's own
// lives in a module that brings a hundred libraries with it, loaded by every
// run of the program.
cv::Mat guidedFilter(const cv::Mat& guide, const cv::Mat& source, int radius, double eps) {
    const cv::Size box(2 * radius + 1, 2 * radius + 1);
    const auto mean = [&](const cv::Mat& m) {
        cv::Mat out;
        cv::boxFilter(m, out, CV_32F, box, cv::Point(-1, -1), true, cv::BORDER_REFLECT);
        return out;
    };
    cv::Mat I[3];
    cv::split(guide, I);
    const cv::Mat p = source;
    const cv::Mat meanP = mean(p);
    cv::Mat meanI[3], covIp[3];
    for (int c = 0; c < 3; ++c) {
        meanI[c] = mean(I[c]);
        covIp[c] = mean(I[c].mul(p)) - meanI[c].mul(meanP);
    }
    // The guide's 3 x 3 covariance in each box, eps on its diagonal.
    cv::Mat var[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) {
            var[i][j] = mean(I[i].mul(I[j])) - meanI[i].mul(meanI[j]);
            if (i == j)
                var[i][j] += eps;
        }
    cv::Mat a[3];
    for (int c = 0; c < 3; ++c)
        a[c] = cv::Mat(p.size(), CV_32F);
    for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.cols; ++x) {
            const cv::Matx33f sigma(
                var[0][0].at<float>(y, x), var[0][1].at<float>(y, x), var[0][2].at<float>(y, x),
                var[0][1].at<float>(y, x), var[1][1].at<float>(y, x), var[1][2].at<float>(y, x),
                var[0][2].at<float>(y, x), var[1][2].at<float>(y, x), var[2][2].at<float>(y, x));
            const cv::Vec3f cov(covIp[0].at<float>(y, x), covIp[1].at<float>(y, x),
                                covIp[2].at<float>(y, x));
            const cv::Vec3f ak = sigma.inv(cv::DECOMP_CHOLESKY) * cov;
            for (int c = 0; c < 3; ++c)
                a[c].at<float>(y, x) = ak[c];
        }
    cv::Mat b = meanP.clone();
    for (int c = 0; c < 3; ++c)
        b -= a[c].mul(meanI[c]);
    cv::Mat q = mean(b);
    for (int c = 0; c < 3; ++c)
        q += mean(a[c]).mul(I[c]);
    return q;
}

cv::Mat floatGuide(const cv::Mat& rgb) {
    cv::Mat guide;
    rgb.convertTo(guide, CV_32FC3, 1.0 / 255);
    return guide;
}

/** The person's share of every pixel, and the colours on either side of its edge. */
struct Matte {
    cv::Mat share;  // CV_32F, 0 background to 1 person
    cv::Mat behind; // CV_32FC3, 0 to 255, reduced: the nearby background's colour
    cv::Mat front;  // the nearby person's colour (hair, at the top)
};

// How wide the edge is where the colours decide, and how far the nearby
// colours are gathered from, as shares of the picture's long side.
constexpr double EdgeReach = 0.008;
constexpr double ColourReach = 0.03;
// Where the person's colour and the background's nearby differ by less than
// the first (in sRGB levels), the guided filter alone decides the share; by
// more than the first plus the second, the colours alone.
constexpr double AlikeColours = 20, ApartColours = 40;

// The cut, 0 or 1, brought to full size. Only a band about its edge is
// worked on, so that a face or a shirt that resembles the wall cannot fade
// away. There each pixel's share is where its colour lies between the
// nearby background's and the nearby person's (a strand over the wall is a
// blend of the two: its colour projected on the line between them), and
// where those two are alike, what the guided filter makes of the cut with
// the picture as guide: its edge moved to where the colours change. The
// guided filter alone blurs the edge over the band's width where the wall
// is flat, leaving a grey rim of the old wall about the hair.
// The cut itself is seeded also with the top of the head found column by
// column, so that a rim the colour models give to the background (a cap's
// navy, like a flag's) stays.
Matte matteOf(const QImage& image, const cv::Mat& rgb, const Head& head) {
    const double scale = reduction(QSize(rgb.cols, rgb.rows), CutSide);
    const cv::Mat small = reduced(rgb, scale);
    const auto top = topOfHead(image, head);
    const cv::Mat coarse = cut(small, mapped(head, QPointF(), scale), top ? &*top : nullptr, scale);
    if (coarse.empty())
        return {};
    const int longSide = std::max(rgb.cols, rgb.rows);
    const int radius = std::max({2, cvRound(EdgeReach * longSide), cvRound(1.5 / scale)});

    cv::Mat inside;
    cv::resize(coarse * 255, inside, rgb.size(), 0, 0, cv::INTER_LINEAR);
    inside = inside > 127;
    // The band, drawn on the cut's copy and brought to full size.
    cv::Mat edge;
    {
        const int r = std::max(1, cvRound(radius * scale));
        const cv::Mat kernel =
            cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1));
        cv::Mat grown, shrunk;
        cv::dilate(coarse, grown, kernel);
        cv::erode(coarse, shrunk, kernel);
        cv::resize((grown & ~shrunk) * 255, edge, rgb.size(), 0, 0, cv::INTER_LINEAR);
        edge = edge > 0;
    }
    Matte m;
    cv::Mat rgbF;
    cv::resize(rgb, rgbF, cv::Size(), NearbyScale, NearbyScale, cv::INTER_AREA);
    rgbF.convertTo(rgbF, CV_32FC3);
    const cv::Mat personW = inside & ~edge, backgroundW = ~inside & ~edge;
    const int reach = std::max(4, cvRound(ColourReach * longSide));
    m.behind = nearbyMean(rgbF, backgroundW, reach);
    // The person's colours change within a few pixels (a cap's navy rim
    // over its white band): only the nearest of them stand for a strand's.
    m.front = nearbyMean(rgbF, personW, 2 * radius);

    // The guided filter on a copy of at most GuideSide pixels: where it
    // decides, the colours are alike and the edge is soft anyway.
    cv::Mat guided;
    const double g = reduction(QSize(rgb.cols, rgb.rows), GuideSide);
    {
        const cv::Mat guide = floatGuide(reduced(rgb, g));
        cv::Mat source;
        coarse.convertTo(source, CV_32F);
        cv::resize(source, source, guide.size(), 0, 0, cv::INTER_LINEAR);
        guided = guidedFilter(guide, source, std::max(2, cvRound(radius * g)), 1e-3);
    }
    inside.convertTo(m.share, CV_32F, 1.0 / 255);
    for (int y = 0; y < rgb.rows; ++y) {
        const uchar* e = edge.ptr<uchar>(y);
        const cv::Vec3b* px = rgb.ptr<cv::Vec3b>(y);
        float* a = m.share.ptr<float>(y);
        for (int x = 0; x < rgb.cols; ++x) {
            if (!e[x])
                continue;
            const cv::Vec3f b = colourAt(m.behind, x, y);
            const cv::Vec3f apart = colourAt(m.front, x, y) - b;
            const float distance = float(cv::norm(apart));
            const float byColour =
                distance > 0 ? std::clamp((cv::Vec3f(px[x]) - b).dot(apart) / (distance * distance),
                                          0.0f, 1.0f)
                             : 0.0f;
            const float trust =
                std::clamp(float((distance - AlikeColours) / ApartColours), 0.0f, 1.0f);
            const float byGuide = std::clamp(sampleAt<float>(guided, g, x, y), 0.0f, 1.0f);
            a[x] = trust * byColour + (1 - trust) * byGuide;
        }
    }
    // Nearly sure is sure: the face and the wall keep their colours exactly.
    // (A plain wall's own grain, a JPEG's speckles, come to a few hundredths.)
    m.share.setTo(1.0f, m.share > 0.95f);
    m.share.setTo(0.0f, m.share < 0.08f);
    return m;
}

// The head as the cut on a small copy of its surroundings holds it: the
// part joined to the face, its highest row and its columns there.
struct CoarseHead {
    QRect area;     // the head's surroundings, in the picture's pixels
    Rgb pixels;     // those surroundings at full size
    cv::Mat coarse; // the cut on the small copy: 255 the person
    cv::Mat labels; // the cut's parts
    int faceLabel = 0;
    double back = 1;                   // from the small copy's pixels to full size
    int top = -1;                      // the highest row of the face's part, on the small copy
    int spanLeft = -1, spanRight = -1; // the head's columns a little below it
};

std::optional<CoarseHead> coarseHead(const QImage& image, const Head& head) {
    // The surroundings of the head: far enough to either side and above it
    // that the seeds find background there.
    const double w = head.half, t = head.tall;
    const QRectF around(head.centre - 2.3 * w, head.eyes.y() - 2.2 * t, 4.6 * w,
                        head.chin.y() + 0.8 * t - (head.eyes.y() - 2.2 * t));
    CoarseHead c;
    c.area = around.toAlignedRect().intersected(image.rect());
    const double scale = std::min(1.0, double(CrownCopyWidth) / std::max(1, c.area.width()));
    if (c.area.isEmpty() || 2 * w * scale < 12)
        return std::nullopt;
    c.pixels = rgbOf(image.copy(c.area));
    const cv::Mat& rgb = c.pixels.mat;
    const cv::Mat small = reduced(rgb, scale);
    c.back = double(rgb.cols) / small.cols;
    const Head h = mapped(head, c.area.topLeft(), double(small.cols) / rgb.cols);
    c.coarse = cut(small, h);
    if (c.coarse.empty())
        return std::nullopt;

    // The cut's part joined to the face, less what hangs on to it by a
    // thread (a star of a flag touching a cap): its highest row, in the
    // columns of the head, where it is more than a stray hair across. The
    // opening keeps the round top of a head, wider than its brush.
    cv::Mat opened;
    const int brush = std::max(3, cvRound(0.3 * h.half)) | 1;
    cv::morphologyEx(c.coarse, opened, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(brush, brush)));
    cv::connectedComponents(opened, c.labels, 4);
    c.faceLabel = c.labels.at<int>(std::clamp(cvRound(h.eyes.y()), 0, c.labels.rows - 1),
                                   std::clamp(cvRound(h.eyes.x()), 0, c.labels.cols - 1));
    if (c.faceLabel == 0)
        return std::nullopt;
    const int left = std::max(0, cvRound(h.centre - 1.4 * h.half));
    const int right = std::min(c.labels.cols - 1, cvRound(h.centre + 1.4 * h.half));
    const int least = std::max(2, cvRound(0.04 * h.half));
    for (int y = 0; y < cvRound(h.eyes.y()) && c.top < 0; ++y) {
        int n = 0;
        for (int x = left; x <= right; ++x)
            n += c.labels.at<int>(y, x) == c.faceLabel;
        if (n >= least)
            c.top = y;
    }
    if (c.top < 0)
        return std::nullopt;
    // Too close to the eyes to be the top of a head, or as high as the
    // seeds let it go: the head melted into the background.
    if (c.top > h.eyes.y() - 0.6 * h.tall || c.top < h.eyes.y() - 1.65 * h.tall)
        return std::nullopt;
    if (c.top == 0 && c.area.top() == 0)
        return std::nullopt; // the head runs out of the picture
    // The head's columns: where the cut holds it a little below its top.
    const int spanRow = std::min(c.labels.rows - 1, c.top + std::max(1, cvRound(0.1 * h.tall)));
    for (int x = left; x <= right; ++x)
        if (c.labels.at<int>(spanRow, x) == c.faceLabel) {
            if (c.spanLeft < 0)
                c.spanLeft = x;
            c.spanRight = x;
        }
    return c;
}

// At full size, column by column over the top of the head: the colour just
// above the cut's top is the background there; going down, the crown is
// where the colour leaves it for good, half-way through the change. The cut
// alone is coarse, and misses a rim that resembles some other part of the
// background (a cap's navy against a flag's). Each column found, in order,
// with the rows of plain background it was judged against.
std::vector<TopOfHead::Column> columnTops(const CoarseHead& c, double tall) {
    std::vector<TopOfHead::Column> columns;
    const cv::Mat& rgb = c.pixels.mat;
    const double coarseTop = c.top * c.back;
    const int ya = std::max(0, cvRound(coarseTop - 0.35 * tall));
    const int yb = cvRound(coarseTop - 0.1 * tall);
    const int inside = std::max(2, cvRound(0.02 * tall)); // how far in the colour settles
    const int yEnd = std::min(rgb.rows - 1 - inside, cvRound(coarseTop + c.back + 0.1 * tall));
    if (yb - ya < 3 || c.spanLeft < 0)
        return columns;
    const int x1 = std::min(rgb.cols, cvRound((c.spanRight + 1) * c.back));
    for (int x = cvRound(c.spanLeft * c.back); x < x1; ++x) {
        // Not where the cut took something above the head for the
        // person (what the opening took away): no background to go by.
        const int sx = std::min(c.coarse.cols - 1, int(x / c.back));
        bool clear = true;
        for (int sy = int(ya / c.back); sy <= std::min(c.coarse.rows - 1, int(yb / c.back)); ++sy)
            clear = clear && c.coarse.at<uchar>(sy, sx) == 0;
        if (!clear)
            continue;
        cv::Vec3d above(0, 0, 0);
        for (int y = ya; y <= yb; ++y)
            above += cv::Vec3d(rgb.at<cv::Vec3b>(y, x));
        above /= double(yb - ya + 1);
        const auto away = [&](int y) {
            return cv::norm(cv::Vec3d(rgb.at<cv::Vec3b>(y, x)) - above);
        };
        double variance = 0;
        for (int y = ya; y <= yb; ++y)
            variance += away(y) * away(y);
        const double threshold = std::max(MinContrast, 4 * std::sqrt(variance / (yb - ya + 1)));
        for (int y = yb + 1; y <= yEnd; ++y) {
            if (away(y) <= threshold || away(y + 1) <= threshold || away(y + 2) <= threshold)
                continue;
            double settled = 0;
            for (int k = 0; k <= inside; ++k)
                settled = std::max(settled, away(y + k));
            const double half = settled / 2;
            // The first row at least half-way: back up through a soft
            // edge, or go on into one that was not yet half-way.
            int z = y;
            while (z > yb + 1 && away(z - 1) >= half)
                --z;
            while (z < y + inside && away(z) < half)
                ++z;
            const double before = away(z - 1), after = away(z);
            columns.push_back(
                {c.area.left() + x,
                 c.area.top() + z - 1 +
                     std::clamp((half - before) / std::max(1e-6, after - before), 0.0, 1.0),
                 double(c.area.top() + ya), double(c.area.top() + yb)});
            break;
        }
    }
    return columns;
}

std::optional<TopOfHead> topOfHead(const QImage& image, const Head& head) {
    const auto c = coarseHead(image, head);
    if (!c)
        return std::nullopt;
    const std::vector<TopOfHead::Column> columns = columnTops(*c, head.tall);
    // The highest point that more than a stray hair or two reaches.
    const int across = std::max(3, cvRound(0.06 * head.half));
    TopOfHead found;
    found.crown = c->area.top() + (c->top + 0.5) * c->back - 0.5;
    if (int(columns.size()) >= across) {
        std::vector<double> tops;
        for (const TopOfHead::Column& column : columns)
            tops.push_back(column.top);
        std::vector<double> sorted = tops;
        std::nth_element(sorted.begin(), sorted.begin() + (across - 1), sorted.end());
        found.crown = sorted[size_t(across - 1)];
        // Each column's top, but for a stray hair: the median of its
        // neighbours' (the columns come in order, skipped ones left out).
        for (size_t i = 0; i < columns.size(); ++i) {
            const size_t from = i >= size_t(across / 2) ? i - size_t(across / 2) : 0;
            const size_t to = std::min(columns.size(), i + size_t(across / 2) + 1);
            std::vector<double> near(tops.begin() + long(from), tops.begin() + long(to));
            std::nth_element(near.begin(), near.begin() + long(near.size() / 2), near.end());
            TopOfHead::Column column = columns[i];
            column.top = near[near.size() / 2];
            found.columns.push_back(column);
        }
    }
    if (found.crown > head.eyes.y() - 0.6 * head.tall ||
        found.crown < head.eyes.y() - 1.65 * head.tall)
        return std::nullopt;
    return found;
}

} // namespace

std::optional<double> crown(const QImage& image, const Face& face) {
    const auto head = headOf(face);
    if (!head || image.isNull())
        return std::nullopt;
    const auto top = topOfHead(image, *head);
    if (!top)
        return std::nullopt;
    return top->crown;
}

QImage personMask(const QImage& image, const Face& face) {
    const auto head = headOf(face);
    if (!head || image.isNull())
        return {};
    const Matte m = matteOf(image, rgbOf(image).mat, *head);
    QImage out(image.size(), QImage::Format_Grayscale8);
    if (m.share.empty()) {
        out.fill(255);
        return out;
    }
    for (int y = 0; y < out.height(); ++y) {
        const float* a = m.share.ptr<float>(y);
        uchar* o = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x)
            o[x] = uchar(cvRound(a[x] * 255));
    }
    return out;
}

QImage replace(const QImage& image, const Face& face, QColor colour, double* clothesLost,
               double* faceLost) {
    const auto head = headOf(face);
    if (!head || image.isNull())
        return image;
    const Rgb pixels = rgbOf(image);
    const cv::Mat& rgb = pixels.mat;
    const Matte m = matteOf(image, rgb, *head);
    if (m.share.empty())
        return image;
    if (clothesLost) {
        // Below the neck and across the shoulders a portrait is the
        // person's clothes: what the cut gave the background there is
        // what it could not tell from it.
        const int top = std::max(0, cvRound(head->chin.y() + 1.0 * head->tall));
        const int bottom = std::min(image.height(), cvRound(head->chin.y() + 2.5 * head->tall));
        const int left = std::max(0, cvRound(head->centre - 2.2 * head->half));
        const int right = std::min(image.width(), cvRound(head->centre + 2.2 * head->half));
        int lost = 0, all = 0;
        for (int y = top; y < bottom; ++y) {
            const float* a = m.share.ptr<float>(y);
            for (int x = left; x < right; ++x, ++all)
                lost += a[x] < 0.5f;
        }
        *clothesLost = all > 0 ? double(lost) / all : -1;
    }
    if (faceLost) {
        // The face is the person by definition: the jaw's outline closed
        // over the brows, drawn in by a fifth towards its middle (the
        // outline's own edge is soft: a beard's, a cheek's against a pale wall).
        QPolygonF outline;
        for (int i = 0; i <= 16; ++i)
            outline << face.points.at(i);
        for (int i = 26; i >= 17; --i)
            outline << face.points.at(i);
        const QPointF middle = outline.boundingRect().center();
        for (QPointF& p : outline)
            p = middle + (p - middle) * 0.8;
        const QRect box = outline.boundingRect().toAlignedRect().intersected(image.rect());
        *faceLost = -1;
        if (box.width() > 2 && box.height() > 2) {
            cv::Mat inside = cv::Mat::zeros(box.height(), box.width(), CV_8U);
            cv::fillPoly(inside, std::vector<std::vector<cv::Point>>{
                                     points(outline.translated(-box.topLeft()))},
                         cv::Scalar(255));
            int lost = 0, all = 0;
            for (int y = 0; y < box.height(); ++y) {
                const uchar* in = inside.ptr<uchar>(y);
                const float* a = m.share.ptr<float>(y + box.top()) + box.left();
                for (int x = 0; x < box.width(); ++x)
                    if (in[x]) {
                        ++all;
                        lost += a[x] < 0.5f;
                    }
            }
            if (all > 0)
                *faceLost = double(lost) / all;
        }
    }
    QImage out(image.size(), QImage::Format_RGB32);
    const float c[3] = {float(colour.red()), float(colour.green()), float(colour.blue())};
    for (int y = 0; y < out.height(); ++y) {
        const float* a = m.share.ptr<float>(y);
        const cv::Vec3b* px = rgb.ptr<cv::Vec3b>(y);
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const float share = a[x];
            if (share >= 1.0f) {
                o[x] = qRgb(px[x][0], px[x][1], px[x][2]);
                continue;
            }
            if (share <= 0.0f) {
                o[x] = colour.rgb();
                continue;
            }
            const cv::Vec3f b = colourAt(m.behind, x, y), f = colourAt(m.front, x, y);
            int v[3];
            for (int k = 0; k < 3; ++k) {
                // The strand's own colour, the old background taken out of
                // the blend (pixel = share × strand + (1 − share) × behind)
                // and kept to what a colour can be; where the strand is
                // faint that is mostly noise, so the nearby hair's colour
                // weighs more.
                const float solved =
                    std::clamp((px[x][k] - (1 - share) * b[k]) / share, 0.0f, 255.0f);
                const float strand = share * solved + (1 - share) * f[k];
                v[k] = std::clamp(cvRound(share * strand + (1 - share) * c[k]), 0, 255);
            }
            o[x] = qRgb(v[0], v[1], v[2]);
        }
    }
    return out;
}

double spread(const QImage& image, const Face& face) {
    const auto head = headOf(face);
    if (!head || image.isNull())
        return -1;
    const Rgb pixels = rgbOf(image);
    const cv::Mat& rgb = pixels.mat;
    const double scale = reduction(image.size(), CutSide);
    const cv::Mat small = reduced(rgb, scale);
    const cv::Mat coarse = cut(small, mapped(*head, QPointF(), scale));
    if (coarse.empty())
        return -1;
    // The background away from the person's edge, where no hair blends in.
    cv::Mat background = coarse == 0;
    const int away = std::max(1, cvRound(0.02 * std::max(small.cols, small.rows)));
    cv::erode(background, background,
              cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * away + 1, 2 * away + 1)));
    if (cv::countNonZero(background) < 0.02 * small.total())
        return -1;
    // The colour about a smooth fit over the background (a quadratic in x
    // and y for each channel): a wall lit from one side or darker in its
    // corners is still plain; what the fit leaves over is the clutter.
    std::vector<cv::Point> at;
    cv::findNonZero(background, at);
    cv::Mat terms(int(at.size()), 6, CV_64F), values(int(at.size()), 3, CV_64F);
    const double sx = 1.0 / small.cols, sy = 1.0 / small.rows;
    for (int i = 0; i < int(at.size()); ++i) {
        const double x = at[size_t(i)].x * sx, y = at[size_t(i)].y * sy;
        double* row = terms.ptr<double>(i);
        row[0] = 1;
        row[1] = x;
        row[2] = y;
        row[3] = x * x;
        row[4] = y * y;
        row[5] = x * y;
        const cv::Vec3b c = small.at<cv::Vec3b>(at[size_t(i)]);
        for (int k = 0; k < 3; ++k)
            values.at<double>(i, k) = c[k];
    }
    cv::Mat fit;
    cv::solve(terms, values, fit, cv::DECOMP_NORMAL | cv::DECOMP_CHOLESKY);
    const cv::Mat left = values - terms * fit;
    return std::sqrt(cv::sum(left.mul(left))[0] / double(at.size()));
}

} // namespace quillon::background
