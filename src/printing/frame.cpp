// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame.h"

#include <QLineF>
#include <QStringList>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace quillon {

QRectF centredFrame(QSizeF picture, double aspect) {
    QSizeF size(picture.height() * aspect, picture.height());
    if (size.width() > picture.width())
        size = QSizeF(picture.width(), picture.width() / aspect);
    return QRectF(
        QPointF((picture.width() - size.width()) / 2, (picture.height() - size.height()) / 2),
        size);
}

QRectF keptInPhoto(QRectF frame, QSizeF picture) {
    const double shrink =
        std::min({1.0, picture.width() / frame.width(), picture.height() / frame.height()});
    if (shrink < 1) {
        const QPointF centre = frame.center();
        frame.setSize(frame.size() * shrink);
        frame.moveCenter(centre);
    }
    frame.moveLeft(std::clamp(frame.left(), 0.0, picture.width() - frame.width()));
    frame.moveTop(std::clamp(frame.top(), 0.0, picture.height() - frame.height()));
    return frame;
}

QRectF keptInPhoto(QRectF frame, QSizeF picture, const Levelling& levelling) {
    if (levelling.angle == 0)
        return keptInPhoto(frame, picture);
    // The frame's corners taken back to the photo before the turn: there
    // the frame is a turned rectangle whose extent along each axis is
    // known; shrink it to fit, move its centre in, and turn back.
    const QTransform toPhoto = QTransform()
                                   .translate(levelling.pivot.x(), levelling.pivot.y())
                                   .rotate(levelling.angle)
                                   .translate(-levelling.pivot.x(), -levelling.pivot.y());
    const double c = std::abs(std::cos(qDegreesToRadians(levelling.angle)));
    const double s = std::abs(std::sin(qDegreesToRadians(levelling.angle)));
    const double across = frame.width() * c + frame.height() * s;
    const double down = frame.width() * s + frame.height() * c;
    const double shrink = std::min({1.0, picture.width() / across, picture.height() / down});
    const QPointF centre = toPhoto.map(frame.center());
    const QPointF kept(
        std::clamp(centre.x(), across * shrink / 2, picture.width() - across * shrink / 2),
        std::clamp(centre.y(), down * shrink / 2, picture.height() - down * shrink / 2));
    frame.setSize(frame.size() * shrink);
    frame.moveCenter(toPhoto.inverted().map(kept));
    return frame;
}

double estimatedTop(const Face& face) {
    const QPointF eyes = (face.leftEye + face.rightEye) / 2;
    return eyes.y() - CrownOverChin * std::max(1.0, face.chin.y() - eyes.y());
}

double measuredTop(const Face& face, std::optional<double> top, bool withHair) {
    const QPointF eyes = (face.leftEye + face.rightEye) / 2;
    const double skull = estimatedTop(face);
    const double hair = top && *top < eyes.y() ? *top : skull;
    return withHair ? hair : std::max(hair, skull);
}

// The room left above the top of the hair by plain "Rosto", as a share of
// the frame's height: the top of the head is found within about 2 % of it
// (5 pixels of 250 on a portrait pasted into a larger picture), and the hair
// must never touch the tile's edge.
constexpr double RoomAboveHair = 0.06;

QRectF frameFace(QSizeF picture, const Face& face, double aspect, std::optional<double> top,
                 const Levelling& levelling) {
    const QPointF eyes = (face.leftEye + face.rightEye) / 2;
    const double eyesToChin = std::max(1.0, face.chin.y() - eyes.y());
    double height = eyesToChin * (1 + CrownOverChin) / HeadOfTile;
    // Hair or a cap above where the frame would cut: more of the picture,
    // the eyes where they were in the tile.
    if (top && *top < eyes.y())
        height = std::max(height, (eyes.y() - *top) / (EyeLineFromTop - RoomAboveHair));
    const QRectF ideal(eyes.x() - height * aspect / 2, eyes.y() - EyeLineFromTop * height,
                       height * aspect, height);
    return keptInPhoto(ideal, picture, levelling);
}

namespace {

// The room kept above the hair by a frame that had to come nearer than the
// document's: a share of its height.
constexpr double RoomAboveHeadKept = 0.03;

} // namespace

QRectF frameIdDocument(QSizeF picture, const Face& face, double aspect, std::optional<double> found,
                       const HeadBands& bands, const Levelling& levelling, bool* adjusted,
                       bool roomBeyond) {
    const QPointF eyes = (face.leftEye + face.rightEye) / 2;
    const double chin = std::max(face.chin.y(), eyes.y() + 1);
    const double hair = measuredTop(face, found, true);
    const double top = measuredTop(face, found, bands.withHair);
    const double height = (chin - top) / bands.head;
    double frameTop;
    if (bands.eyes)
        frameTop = eyes.y() - *bands.eyes * height;
    else
        frameTop = hair - bands.aboveShare * std::max(0.0, height - (chin - hair));
    const QRectF ideal(eyes.x() - height * aspect / 2, frameTop, height * aspect, height);
    const auto setAdjusted = [&](const QRectF& used) {
        if (adjusted)
            *adjusted = std::abs(used.height() - ideal.height()) > 0.005 * ideal.height() ||
                        QLineF(used.center(), ideal.center()).length() > 0.01 * ideal.height();
        return used;
    };
    if (roomBeyond) {
        // The room the photo lacks above and beside the head is the plain
        // background's. Below, the photo must go on (a head cut off at the
        // neck is no document): there the frame moves up as far as needed.
        QRectF frame = ideal;
        if (frame.bottom() > picture.height())
            frame.moveBottom(std::max(picture.height(), chin + 0.02 * height));
        return setAdjusted(frame);
    }
    const QRectF kept = keptInPhoto(ideal, picture, levelling);
    if (kept.top() <= hair || hair < 0)
        return setAdjusted(kept);
    // The nearest frame cuts the head: the largest frame from just above the
    // hair (from the photo's top, where it has less room than that) down
    // that the photo has, centred on the eyes as far as it can be. The head
    // then takes more of the tile than the document wants, and the warnings
    // say so; it is never cut.
    const auto nearer = [&](double h, const Levelling& turn) {
        QRectF frame(eyes.x() - h * aspect / 2, std::max(0.0, hair - RoomAboveHeadKept * h),
                     h * aspect, h);
        // Sideways, as far in as the photo is.
        frame.moveLeft(
            std::clamp(frame.left(), 0.0, std::max(0.0, picture.width() - frame.width())));
        // Moved in only as much as a levelled photo's turned edge needs.
        return keptInPhoto(frame, picture, turn);
    };
    // The largest such frame that the photo has room for, all of it, the
    // top of the head still in it.
    const auto largest = [&](const Levelling& turn) {
        double low = 0, high = ideal.height();
        for (int i = 0; i < 40; ++i) {
            const double h = (low + high) / 2;
            const QRectF frame = nearer(h, turn);
            (frame.height() >= h * (1 - 1e-6) && frame.top() <= hair ? low : high) = h;
        }
        return low;
    };
    if (const double h = largest(levelling); h >= chin - hair)
        return setAdjusted(nearer(h, levelling));
    // A levelled photo whose turn took the room above the head: the frame
    // shows a sliver of the corners the turn brought in (which continue
    // the photo's edge) rather than cut the head.
    if (const double h = largest({}); h >= chin - hair)
        return setAdjusted(nearer(h, {}));
    return setAdjusted(kept); // not even the head itself fits
}

QRectF frameFace(QSizeF picture, const Face& face, double aspect) {
    return frameFace(picture, face, aspect, std::nullopt);
}

QRectF frameByHand(QSizeF picture, const FrameByHand& hand, double aspect,
                   const Levelling& levelling) {
    const QSizeF largest = centredFrame(picture, aspect).size();
    const double zoom = std::clamp(hand.zoom, 0.02, 1.0);
    QRectF frame(QPointF(), largest * zoom);
    frame.moveCenter(hand.centre);
    return keptInPhoto(frame, picture, levelling);
}

FrameByHand handFrameOf(QRectF frame, QSizeF picture, double aspect) {
    const QSizeF largest = centredFrame(picture, aspect).size();
    return {frame.center(), std::clamp(frame.height() / largest.height(), 0.02, 1.0)};
}

QRectF moveHandFrame(const QRectF& frame, QPointF delta, QSizeF picture, double aspect,
                     const Levelling& levelling) {
    FrameByHand hand = handFrameOf(frame, picture, aspect);
    hand.centre = frame.translated(delta).center();
    return frameByHand(picture, hand, aspect, levelling);
}

QRectF zoomHandFrame(const QRectF& frame, double factor, QSizeF picture, double aspect,
                     const Levelling& levelling) {
    FrameByHand hand = handFrameOf(frame, picture, aspect);
    hand.zoom = std::clamp(hand.zoom * factor, 0.02, 1.0);
    return frameByHand(picture, hand, aspect, levelling);
}

QString frameModeName(FrameMode e) {
    switch (e) {
    case FrameMode::Stretch:
        return QStringLiteral("Esticar");
    case FrameMode::Fill:
        return QStringLiteral("Preencher");
    case FrameMode::Face:
        return QStringLiteral("Rosto");
    case FrameMode::Manual:
        return QStringLiteral("À mão");
    }
    return {};
}

std::optional<FrameChoice> readFrame(const QString& text) {
    if (text == QLatin1String("stretch"))
        return FrameChoice{FrameMode::Stretch, {}};
    if (text == QLatin1String("fill"))
        return FrameChoice{FrameMode::Fill, {}};
    if (text == QLatin1String("face"))
        return FrameChoice{FrameMode::Face, {}};
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v[i]))
            return std::nullopt;
    }
    return FrameChoice{FrameMode::Manual, QRectF(v[0], v[1], v[2], v[3])};
}

} // namespace quillon
