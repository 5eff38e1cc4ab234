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
 * beside and above the head sure background), and the cut is brought back
 * to full size by a guided filter with the picture as guide, so that the
 * edge follows the hair and is soft where the hair is.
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
 * unchanged. `image` unchanged when `face` has no landmarks.
 */
QImage replace(const QImage& image, const Face& face, QColor colour);

/**
 * How far the background (outside the person, away from its edge) is from
 * plain: the root-mean-square distance of its pixels' colours from their
 * mean, in sRGB levels (0 to 255 on each channel, the distance over the
 * three), so 0 for a flat colour. A plain wall, lit unevenly, measures up to
 * about 12; a room, a flag or a shelf behind the person, 40 and more. -1 when
 * it cannot be measured (no landmarks, or no background left in the frame).
 */
double spread(const QImage& image, const Face& face);

/** Above this spread a background is too busy for an ID photo. */
inline constexpr double BusySpread = 25;

} // namespace quillon::background
