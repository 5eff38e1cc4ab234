// SPDX-License-Identifier: GPL-3.0-or-later
#include "background.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>

#include <algorithm>
#include <cmath>

namespace quillon::background {

namespace {

// The cut runs on a copy whose long side is about this many pixels: grabCut
// takes about a tenth of a second there and the guided filter brings the
// edge back to full size. The crown's search looks at the head alone, on a
// smaller copy.
constexpr int CutSide = 256;
constexpr int CrownCopyWidth = 112;
constexpr int CutIterations = 3;

/** Where the head and the body are expected, from the landmarks. */
// How far (in sRGB levels, over the three channels) a colour must be from
// the background just above the head to be the head's.
constexpr double MinContrast = 30;

struct Head {
    QPointF eyes;    // between the eyes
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

cv::Mat rgbOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    return cv::Mat(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                   size_t(rgb.bytesPerLine()))
        .clone();
}

std::vector<cv::Point> points(const QPolygonF& polygon) {
    std::vector<cv::Point> out;
    for (const QPointF& p : polygon)
        out.emplace_back(cvRound(p.x()), cvRound(p.y()));
    return out;
}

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

    // Surely background: far beside the head down to the shoulders, and far
    // above it (hair rises at most about 0.7 of the eyes' height above the
    // chin over a bare head, which itself ends about 1.05 above the eyes).
    const auto far = [&](int x, int y) {
        if (y > chin.y + 0.2 * t)
            return false;
        const double dx = (x - h.centre) / (2.0 * w), dy = (y - eyes.y) / (2.0 * t);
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
            else if (far(x, y) || (border && y < chin.y + 0.2 * t))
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

/** grabCut's person (1) and background (0) on `rgb`, seeded around `h`. */
cv::Mat cut(const cv::Mat& rgb, const Head& h) {
    cv::Mat mask = seeds(rgb.size(), h);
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

// The cut, 0 or 1, brought to the size of `guide` (float RGB, 0 to 1) and
// made soft by a guided filter: its edge moves to where the colours change
// and becomes a blend where hair and background mix. The filter reaches
// `radius` pixels; only a band about the cut's edge takes its result, so a
// face or a shirt that resembles the wall cannot fade away.
cv::Mat soften(const cv::Mat& coarse, const cv::Mat& guide, int radius) {
    cv::Mat up;
    coarse.convertTo(up, CV_32F);
    cv::resize(up, up, guide.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat alpha;
    cv::ximgproc::guidedFilter(guide, up, alpha, radius, 1e-3, CV_32F);
    cv::Mat edge;
    {
        cv::Mat inside = up > 0.5f, grown, shrunk;
        const cv::Mat kernel =
            cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1));
        cv::dilate(inside, grown, kernel);
        cv::erode(inside, shrunk, kernel);
        edge = grown & ~shrunk;
    }
    cv::Mat hard;
    cv::Mat(up > 0.5f).convertTo(hard, CV_32F, 1.0 / 255);
    hard.copyTo(alpha, ~edge);
    cv::min(cv::max(alpha, 0.0), 1.0, alpha);
    // Nearly sure is sure: the face and the wall keep their colours exactly.
    alpha.setTo(1.0f, alpha > 0.98f);
    alpha.setTo(0.0f, alpha < 0.02f);
    return alpha;
}

cv::Mat floatGuide(const cv::Mat& rgb) {
    cv::Mat guide;
    rgb.convertTo(guide, CV_32FC3, 1.0 / 255);
    return guide;
}

int radiusFor(cv::Size size) {
    return std::max(2, cvRound(0.008 * std::max(size.width, size.height)));
}

/** The person's share of every pixel of `rgb`, 0 to 1; empty when it cannot be cut. */
cv::Mat alphaOf(const cv::Mat& rgb, const Head& head) {
    const double scale = reduction(QSize(rgb.cols, rgb.rows), CutSide);
    const cv::Mat small = reduced(rgb, scale);
    const cv::Mat coarse = cut(small, mapped(head, QPointF(), scale));
    if (coarse.empty())
        return {};
    return soften(coarse, floatGuide(rgb), radiusFor(rgb.size()));
}

// The mean colour of the pixels weighted by `weight` around each pixel, over
// about `reach` pixels: the nearby background's colour behind a strand of
// hair, or the nearby hair's colour in front of it. Worked out on a copy
// reduced four times, where a wide blur is cheap.
cv::Mat nearbyMean(const cv::Mat& rgbF, const cv::Mat& weight, int reach) {
    const double s = 0.25;
    cv::Mat smallRgb, smallW;
    cv::resize(rgbF, smallRgb, cv::Size(), s, s, cv::INTER_AREA);
    cv::resize(weight, smallW, smallRgb.size(), 0, 0, cv::INTER_AREA);
    cv::Mat weighted;
    cv::Mat w3;
    cv::merge(std::vector<cv::Mat>{smallW, smallW, smallW}, w3);
    cv::multiply(smallRgb, w3, weighted);
    const int k = 2 * std::max(1, cvRound(reach * s)) + 1;
    cv::blur(weighted, weighted, cv::Size(k, k));
    cv::blur(w3, w3, cv::Size(k, k));
    // A second pass reaches further where the first found nothing.
    cv::Mat out;
    cv::divide(weighted, cv::max(w3, 1e-4), out);
    cv::Mat wide, wideW, wideOut;
    cv::blur(weighted, wide, cv::Size(4 * k + 1, 4 * k + 1));
    cv::blur(w3, wideW, cv::Size(4 * k + 1, 4 * k + 1));
    cv::divide(wide, cv::max(wideW, 1e-4), wideOut);
    wideOut.copyTo(out, w3 < 1e-3);
    cv::resize(out, out, rgbF.size(), 0, 0, cv::INTER_LINEAR);
    return out;
}

} // namespace

std::optional<double> crown(const QImage& image, const Face& face) {
    const auto head = headOf(face);
    if (!head || image.isNull())
        return std::nullopt;
    // The surroundings of the head: far enough to either side and above it
    // that the seeds find background there.
    const double w = head->half, t = head->tall;
    const QRectF around(head->centre - 2.3 * w, head->eyes.y() - 2.2 * t, 4.6 * w,
                        head->chin.y() + 0.8 * t - (head->eyes.y() - 2.2 * t));
    const QRect area = around.toAlignedRect().intersected(image.rect());
    const double scale = std::min(1.0, double(CrownCopyWidth) / area.width());
    if (area.isEmpty() || 2 * w * scale < 12)
        return std::nullopt;
    const cv::Mat rgb = rgbOf(image.copy(area));
    const cv::Mat small = reduced(rgb, scale);
    const Head h = mapped(*head, area.topLeft(), double(small.cols) / rgb.cols);
    const cv::Mat coarse = cut(small, h);
    if (coarse.empty())
        return std::nullopt;

    // The cut's part joined to the face, less what hangs on to it by a
    // thread (a star of a flag touching a cap): its highest row, in the
    // columns of the head, where it is more than a stray hair across. The
    // opening keeps the round top of a head, wider than its brush.
    cv::Mat opened, labels;
    const int brush = std::max(3, cvRound(0.3 * h.half)) | 1;
    cv::morphologyEx(coarse, opened, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(brush, brush)));
    cv::connectedComponents(opened, labels, 4);
    const int faceLabel =
        labels.at<int>(std::clamp(cvRound(h.eyes.y()), 0, labels.rows - 1),
                       std::clamp(cvRound(h.eyes.x()), 0, labels.cols - 1));
    if (faceLabel == 0)
        return std::nullopt;
    const int left = std::max(0, cvRound(h.centre - 1.4 * h.half));
    const int right = std::min(labels.cols - 1, cvRound(h.centre + 1.4 * h.half));
    const int least = std::max(2, cvRound(0.04 * h.half));
    int top = -1;
    for (int y = 0; y < cvRound(h.eyes.y()) && top < 0; ++y) {
        int n = 0;
        for (int x = left; x <= right; ++x)
            n += labels.at<int>(y, x) == faceLabel;
        if (n >= least)
            top = y;
    }
    if (top < 0)
        return std::nullopt;
    // Too close to the eyes to be the top of a head, or as high as the
    // seeds let it go: the head melted into the background.
    if (top > h.eyes.y() - 0.6 * h.tall || top < h.eyes.y() - 1.65 * h.tall)
        return std::nullopt;
    if (top == 0 && area.top() == 0)
        return std::nullopt; // the head runs out of the picture

    // At full size, column by column over the top of the head: the colour
    // just above the cut's top is the background there; going down, the
    // crown is where the colour leaves it for good, half-way through the
    // change. The cut alone is coarse, and misses a rim that resembles some
    // other part of the background (a cap's navy against a flag's).
    const double back = double(rgb.cols) / small.cols;
    const double coarseTop = top * back;
    const int ya = std::max(0, cvRound(coarseTop - 0.35 * t));
    const int yb = cvRound(coarseTop - 0.1 * t);
    const int inside = std::max(2, cvRound(0.02 * t)); // how far in the colour settles
    const int yEnd = std::min(rgb.rows - 1 - inside, cvRound(coarseTop + back + 0.1 * t));
    // The head's columns: where the cut holds it a little below its top.
    const int spanRow = std::min(labels.rows - 1, top + std::max(1, cvRound(0.1 * h.tall)));
    int spanLeft = -1, spanRight = -1;
    for (int x = left; x <= right; ++x)
        if (labels.at<int>(spanRow, x) == faceLabel) {
            if (spanLeft < 0)
                spanLeft = x;
            spanRight = x;
        }
    std::vector<double> columns;
    if (yb - ya >= 3 && spanLeft >= 0) {
        const int x1 = std::min(rgb.cols, cvRound((spanRight + 1) * back));
        for (int x = cvRound(spanLeft * back); x < x1; ++x) {
            // Not where the cut took something above the head for the
            // person (what the opening took away): no background to go by.
            const int sx = std::min(small.cols - 1, int(x / back));
            bool clear = true;
            for (int sy = int(ya / back); sy <= std::min(small.rows - 1, int(yb / back)); ++sy)
                clear = clear && coarse.at<uchar>(sy, sx) == 0;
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
            const double threshold =
                std::max(MinContrast, 4 * std::sqrt(variance / (yb - ya + 1)));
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
                columns.push_back(z - 1 + std::clamp((half - before) / std::max(1e-6, after - before),
                                                     0.0, 1.0));
                break;
            }
        }
    }
    // The highest point that more than a stray hair or two reaches.
    const int across = std::max(3, cvRound(0.06 * w));
    double found = area.top() + (top + 0.5) * back - 0.5;
    if (int(columns.size()) >= across) {
        std::nth_element(columns.begin(), columns.begin() + (across - 1), columns.end());
        found = area.top() + columns[size_t(across - 1)];
    }
    if (found > head->eyes.y() - 0.6 * t || found < head->eyes.y() - 1.65 * t)
        return std::nullopt;
    return found;
}

QImage personMask(const QImage& image, const Face& face) {
    const auto head = headOf(face);
    if (!head || image.isNull())
        return {};
    const cv::Mat alpha = alphaOf(rgbOf(image), *head);
    QImage out(image.size(), QImage::Format_Grayscale8);
    if (alpha.empty()) {
        out.fill(255);
        return out;
    }
    for (int y = 0; y < out.height(); ++y) {
        const float* a = alpha.ptr<float>(y);
        uchar* o = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x)
            o[x] = uchar(cvRound(a[x] * 255));
    }
    return out;
}

QImage replace(const QImage& image, const Face& face, QColor colour) {
    const auto head = headOf(face);
    if (!head || image.isNull())
        return image;
    const cv::Mat rgb = rgbOf(image);
    const cv::Mat alpha = alphaOf(rgb, *head);
    if (alpha.empty())
        return image;
    cv::Mat rgbF;
    rgb.convertTo(rgbF, CV_32FC3);
    // Behind each pixel of the edge: the nearby background's colour, and in
    // front of it the nearby person's, to take the old background out of a
    // strand's colour (a pixel is share × strand + (1 − share) × background).
    const int reach = std::max(4, cvRound(0.03 * std::max(rgb.cols, rgb.rows)));
    cv::Mat sure;
    cv::Mat(alpha == 1.0f).convertTo(sure, CV_32F, 1.0 / 255);
    cv::Mat bgWeight;
    cv::Mat(alpha == 0.0f).convertTo(bgWeight, CV_32F, 1.0 / 255);
    const cv::Mat back = nearbyMean(rgbF, bgWeight, reach);
    const cv::Mat front = nearbyMean(rgbF, sure, reach);

    QImage out(image.size(), QImage::Format_RGB32);
    const float c[3] = {float(colour.red()), float(colour.green()), float(colour.blue())};
    for (int y = 0; y < out.height(); ++y) {
        const float* a = alpha.ptr<float>(y);
        const cv::Vec3f* px = rgbF.ptr<cv::Vec3f>(y);
        const cv::Vec3f* b = back.ptr<cv::Vec3f>(y);
        const cv::Vec3f* f = front.ptr<cv::Vec3f>(y);
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const float share = a[x];
            if (share >= 1.0f) {
                o[x] = qRgb(int(px[x][0]), int(px[x][1]), int(px[x][2]));
                continue;
            }
            if (share <= 0.0f) {
                o[x] = colour.rgb();
                continue;
            }
            int v[3];
            for (int k = 0; k < 3; ++k) {
                // The strand's own colour, solved from the blend and kept to
                // what a colour can be; where it is faint, mostly the nearby
                // hair's colour, for the solution is noise there.
                const float solved =
                    std::clamp((px[x][k] - (1 - share) * b[x][k]) / share, 0.0f, 255.0f);
                const float strand = share * solved + (1 - share) * f[x][k];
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
    const cv::Mat rgb = rgbOf(image);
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
    cv::Scalar mean, deviation;
    cv::meanStdDev(small, mean, deviation, background);
    return std::sqrt(deviation[0] * deviation[0] + deviation[1] * deviation[1] +
                     deviation[2] * deviation[2]);
}

} // namespace quillon::background
