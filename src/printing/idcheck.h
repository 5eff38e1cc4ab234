// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documents.h"
#include "face.h"

#include <QRectF>
#include <QStringList>

#include <optional>

namespace quillon {

/** What a desk judges of an ID photo: the picture as framed and what was found in it. */
/** Where a warning is read: its words name the controls there. */
enum class Said { InTheWindow, OnTheCommandLine };

struct Examination {
    /** The document; none for a photo framed on its face alone, judged by its resolution only. */
    const IdDocument* idDocument = nullptr;
    double heightMm = 0;       ///< the tile's height as printed
    QSizeF pictureSize;        ///< in pixels
    QRectF frame;              ///< the part every tile shows, in the picture's pixels
    bool adjusted = false;     ///< the document's frame did not fit: the nearest one was used
    bool roomBeyond = false;   ///< the frame may take room beyond the photo, in its plain background
    bool byHand = false;       ///< the frame was set by hand
    std::optional<Face> face;  ///< as levelled, in the picture's pixels
    bool searched = false;     ///< a face was looked for
    std::optional<double> top; ///< the top of the head found
    double tilt = 0;           ///< the eye line's slope as taken, in degrees
    bool levelled = false;     ///< the picture was turned to level it
    Background background = Background::Keep; ///< the background chosen
    double backgroundSpread = -1;             ///< the background's spread as taken; < 0 unknown
    double clothesLost = -1; ///< the clothes a new background took with it; < 0 unknown
    double faceLost = -1;    ///< the face a new background took with it; < 0 unknown
    Said where = Said::OnTheCommandLine; ///< the controls the words name
    double sharpness = -1;                    ///< the face's sharpness; < 0 unknown
};

/** The resolution a document's photo needs at its printed size. */
inline constexpr double MinDocumentDpi = 300;
/** Eyes sloping more than this, left so, are seen at the desk. */
inline constexpr double MaxTiltDegrees = 2;
/**
 * Below this sharpness a face looks blurred. Measured on two real
 * portraits: the officer as it is and four times larger 0.89 to 1.06, the
 * astronaut (a face of 110 pixels) 0.46; blurred (a Gaussian of 2 to 6
 * pixels at their size, reduced to a third or a twelfth and back, or
 * enlarged three times) 0.11 to 0.31.
 */
inline constexpr double BlurredBelow = 0.4;
/** The eyes' opening (height over width, both eyes' mean) below which they look closed. */
inline constexpr double ClosedEyesBelow = 0.15;
/** How far the nose sits off the jaw's middle, as a share of the jaw, before the face reads as
 * turned. */
inline constexpr double TurnedAbove = 0.2;
/**
 * Above this share of the clothes below the neck taken with the background,
 * a new background is unsure. Measured on eight real portraits given a
 * white background: a dark coat before a dark wall lost 0.32 (most of the
 * coat erased); the others 0 to 0.13 with their clothes kept (a dinner
 * jacket whose edge went ragged 0.04, which this does not catch).
 */
inline constexpr double ClothesLostAbove = 0.25;
/**
 * The share of the face (its inner four fifths, brows to chin) a new
 * background may take before that is said: none of it should go; this
 * much is a few stray pixels. Measured on 27 photos: none above 0.0013
 * where the face came through whole, 0.005 where a cheek and an eye's
 * corner went.
 */
inline constexpr double FaceLostAbove = 0.003;

/** The eyes' opening: each eye's height over its width, the mean of both; < 0 without landmarks. */
double eyeOpening(const Face& face);
/**
 * How far the face is turned to a side: where the nose tip lies between the
 * jaw's two ends, from -1 (at the picture's left end) to 1, 0 in the
 * middle; 0 without landmarks.
 */
double faceTurn(const Face& face);
/** The head's height, chin to the top as the document measures it, in millimetres as printed. */
double headMm(const Examination& e);

/** Each thing the desk would refuse, in words that say what to fix; empty when none. */
QStringList examine(const Examination& e);

} // namespace quillon
