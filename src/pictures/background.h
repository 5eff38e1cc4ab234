// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "face.h"

#include <QColor>
#include <QImage>

#include <optional>

/**
 * The person told from the background in a portrait, for ID photos: where
 * the head ends at the top (for framing on the face), the person's share of
 * every pixel, the background replaced by a plain colour, and how plain the
 * background already is.
 *
 * The person is cut out by OpenCV's grabCut on a reduced copy, seeded from
 * the face's landmarks (the face, the neck and the chest sure person; the
 * head and shoulders around them probably person; the picture's borders
 * beside and above the head sure background) and from the top of the head
 * found column by column. At full size, in a band about the cut's edge,
 * each pixel's share comes from where its colour lies between the nearby
 * background's and the nearby person's, or, where those are alike, from a
 * guided filter of the cut with the picture as guide: the edge follows the
 * hair and is soft where the hair is.
 */
namespace quillon::background {

/**
 * The top of the head (hair, or a hat or cap where one is worn) in `image`'s
 * pixels: the y of the highest point of the person's head above `face`,
 * found in the picture. nullopt when it cannot be told: the face came
 * without its landmarks, or is too small to cut out; the head runs out of
 * the picture at its top; or what was cut out ends too close to the eyes to
 * be a head, or reaches as high as the search goes (hair or a hat that melts
 * into the background). Looks only at the surroundings of the head, on a
 * copy of about 160 pixels across: a few tens of milliseconds.
 */
std::optional<double> crown(const QImage& image, const Face& face);

/**
 * The person's share of every pixel of `image` (a portrait's frame as
 * printed, sRGB), 0 background to 255 person, Format_Grayscale8 of
 * `image`'s size; soft at the hair. A null image when `face` has no
 * landmarks.
 */
QImage personMask(const QImage& image, const Face& face);

/**
 * `image` with its background replaced by `colour`: hair edges soft, their
 * colour freed of the old background's (no halo), face and clothes
 * unchanged. `image` unchanged when `face` has no landmarks. `clothesLost`,
 * where given, is set to the share of the clothes below the neck that went
 * with the background (-1 when there is none in the image): the cut could
 * not tell the person from the background there. `faceLost`, where given,
 * is set to the share of the face itself (within its landmarks' outline,
 * brows to chin) that went with the background (-1 when it is not in the
 * image): the cut went wrong there, whatever the colours.
 */
QImage replace(const QImage& image, const Face& face, QColor colour,
               double* clothesLost = nullptr, double* faceLost = nullptr);

/**
 * How far the background (outside the person, away from its edge) is from
 * plain: the root-mean-square distance of its pixels' colours from a smooth
 * fit over it (a quadratic in x and y for each channel, so that a wall lit
 * from one side or darker in its corners is still plain), in sRGB levels (0
 * to 255 on each channel, the distance over the three); 0 for a flat colour
 * or an even gradient. A mottled studio wall measures about 10; a flag and
 * the sky, or a flag and a model shuttle, 75 to 110. -1 when it cannot be
 * measured (no landmarks, or hardly any background in the frame).
 */
double spread(const QImage& image, const Face& face);

/** Above this spread a desk refuses the background as too busy for an ID photo. */
inline constexpr double BusySpread = BusyBackgroundSpread;

} // namespace quillon::background
