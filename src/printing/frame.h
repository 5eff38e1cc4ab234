// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documents.h"
#include "face.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace quillon {

/** How the part of the picture that every tile shows is chosen. */
enum class FrameMode {
    Stretch, ///< the whole picture, stretched to the tile
    Fill,    ///< the largest centred part with the tile's proportions
    Face,    ///< framed on a face as ID photos are
    Manual,  ///< placed and sized by hand
};

/** The largest centred rectangle of `aspect` (width / height) within `picture`. */
QRectF centredFrame(QSizeF picture, double aspect);

/**
 * `frame` moved inside the picture, never showing anything outside it;
 * shrunk about its centre, keeping its proportions, when it is larger.
 */
QRectF keptInPhoto(QRectF frame, QSizeF picture);

/**
 * How a picture was turned to level a face's eyes: by `angle` degrees
 * (clockwise as seen) about `pivot`, the picture keeping its size; the
 * corners the turn brings in hold nothing of the photo.
 */
struct Levelling {
    double angle = 0;
    QPointF pivot;
};
/**
 * keptInPhoto() for a picture turned by `nivel`: `frame` never shows what
 * lies outside the photo as it was before the turn.
 */
QRectF keptInPhoto(QRectF frame, QSizeF picture, const Levelling& levelling);

/** Where ID-photo framing puts a face in a tile, as fractions of the tile's height. */
inline constexpr double EyeLineFromTop = 0.385; ///< the eye line: 35 to 42 % below the top
inline constexpr double HeadOfTile = 0.75;      ///< chin to the top of the head: 70 to 80 %
/**
 * The top of the head lies above the eyes by this much of the eyes' height
 * above the chin: the eyes stand about halfway down a head.
 */
inline constexpr double CrownOverChin = 1.05;

/**
 * ID-photo framing of `face` for a tile of `aspect`: the eyes' midpoint on
 * the tile's vertical centre line, the eye line 38.5 % below its top, the
 * head 75 % of its height; then kept inside the picture (a picture too small
 * around the face gives a smaller frame, the head taking more of the tile).
 */
QRectF frameFace(QSizeF picture, const Face& face, double aspect);
/**
 * The same, knowing the top of the head (the hair, a cap) found at `topo`
 * (y in the picture's pixels): the frame is enlarged about the eyes, as
 * far as needed, to keep the whole head inside with a little room above.
 */
QRectF frameFace(QSizeF picture, const Face& face, double aspect, std::optional<double> top,
                 const Levelling& levelling = {});

/**
 * A document's framing of a face with level eyes: the head (chin to the
 * top of the hair at `topo`, or of the skull as the landmarks put it, as
 * the document measures it) the middle of the document's band; the eyes at
 * their band's middle where the document has one, otherwise the room above
 * the hair that the head leaves, shared as `faixas` says; the eyes' midpoint
 * on the vertical centre line. With `roomBeyond` (a plain background that
 * goes on beyond the picture's edges) the frame may take room above and
 * beside the head that the photo lacks; below, the photo must reach the
 * frame's bottom, or the frame moves up. Otherwise kept inside the picture:
 * where the photo has too little room round the face, the nearest frame
 * that fits and shows the whole head (the head larger in the tile), never
 * a stretch. `adjusted` says when the frame is not the document's.
 */
QRectF frameIdDocument(QSizeF picture, const Face& face, double aspect, std::optional<double> top,
                       const HeadBands& bands, const Levelling& levelling = {},
                       bool* adjusted = nullptr, bool roomBeyond = false);
/** The top of the skull as the landmarks put it: above the eyes by 1.05 times their height above
 * the chin. */
double estimatedTop(const Face& face);
/**
 * The top of the head as a document measures it: the hair's found at
 * `topo` (the skull's where none was found above the eyes), or the
 * skull's, never below it, where the rule leaves the hair out.
 */
double measuredTop(const Face& face, std::optional<double> top, bool withHair);

/**
 * A frame set by hand: its centre, and its height as a share of the
 * largest frame of the tile's proportions that fits the picture (1 is
 * that largest, smaller zooms in). Kept inside the picture.
 */
struct FrameByHand {
    QPointF centre;
    double zoom = 1;
};
QRectF frameByHand(QSizeF picture, const FrameByHand& hand, double aspect,
                   const Levelling& levelling = {});
/** The hand-set frame that shows `frame`. */
FrameByHand handFrameOf(QRectF frame, QSizeF picture, double aspect);
/**
 * A frame by hand moved by `delta` picture pixels, in the tile's shape and
 * kept where it can go in the picture (levelled by `nivel`): dragging back
 * starts at once.
 */
QRectF moveHandFrame(const QRectF& frame, QPointF delta, QSizeF picture, double aspect,
                     const Levelling& levelling = {});
/** A frame by hand zoomed by `factor` (below 1 shows less), kept in the picture. */
QRectF zoomHandFrame(const QRectF& frame, double factor, QSizeF picture, double aspect,
                     const Levelling& levelling = {});

/** "Esticar", "Preencher", "Rosto", "À mão": as the frame choice reads. */
QString frameModeName(FrameMode e);

/**
 * Reads the command line's frame: "stretch", "fill", "face", or "X,Y,W,H"
 * in pixels of the upright picture; nullopt for anything else.
 */
struct FrameChoice {
    FrameMode mode = FrameMode::Stretch;
    QRectF rect; ///< for X,Y,W,H
};
std::optional<FrameChoice> readFrame(const QString& text);

} // namespace quillon
