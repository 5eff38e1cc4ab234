// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "face.h"

#include <QImage>
#include <QString>
#include <QVector>

#include <optional>

namespace quillon::faces {

/** Where Debian's libdlib-data installs the 68-point landmark model, in dlib's form. */
QString dlibModelPath();

/**
 * The models that find() reads: the program's own copy of dlib's detector
 * and Debian's landmark model, which opens in milliseconds, from its data
 * folder (share/quillon beside bin/, as installed or in the build tree);
 * Debian's landmark model, a second to read, where the copy is missing.
 */
QString modelPath();

/**
 * How the landmarks of a found face lie, in eye distances along the eye
 * line and across it: what tells a face from a patch or a badge that the
 * detector was unsure of.
 */
struct FaceMeasures {
    double eyesApart = 0;     ///< the eyes' distance, of the box's width
    double tilt = 0;          ///< the eye line's slope
    bool eyesInUpperHalf = true;
    double noseOffMiddle = 0; ///< the nose tip off the face's middle
    double noseBelowEyes = 0;
    double mouthBelowNose = 0;
    double chinBelowMouth = 0;
    double jawWidth = 0;    ///< ear to ear
    double jawLopsided = 0; ///< how far the jaw's two halves are from mirror images
    /** The first rule a face's landmarks fail, in a few words; empty when none. */
    QString failed() const;
};

/** One finding of the detector, with its landmarks' measures. */
struct Detection {
    Face face;
    FaceMeasures measures;
    bool confident = false; ///< scored at least ConfidentScore
    bool accepted = false;  ///< a face: confident, or landmarks that make one
};

/**
 * Every face in `image`, in its pixels, numbered from the picture's left:
 * dlib's frontal face detector's findings that it is sure of
 * (ConfidentScore), and those it is unsure of whose landmarks are arranged
 * as a real face's (eyes side by side in the upper half, the nose tip
 * between and below them, the chin below the mouth, a jaw as wide as a
 * face's): a face turned aside in a group, a small or blurred one. Works on a copy of about 1000 pixels, then
 * one of 2000; when neither shows a face, on one enlarged up to three
 * times, for faces down to about 30 pixels wide. The models are loaded
 * once, on first use. Throws RuntimeError when the landmark model cannot
 * be read or is damaged.
 */
QVector<Face> findAll(const QImage& image);

/** The face findAll() would frame: mainFace() of them; none when there is none. */
std::optional<Face> find(const QImage& image);

/** Every finding, kept or not, with its measures: what the rules were measured on. */
QVector<Detection> survey(const QImage& image);

/**
 * Loads the models now (milliseconds for the program's own copy, more
 * than a second for dlib's), so that a search started later does not wait for them; a
 * failure is said by find().
 */
void prepare();

} // namespace quillon::faces
