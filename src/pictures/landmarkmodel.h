// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

#include <memory>

namespace quillon::faces {

/**
 * The 68-point landmark model: where a face's jaw, brows, nose, eyes and
 * mouth lie in a box the detector found. Read from either of its two forms:
 * dlib's own file (Debian's, parsed in about a second) or this program's
 * flat copy of it (facemodels.bin, mapped in milliseconds, which also
 * carries the detector), which give the same points.
 */
class LandmarkModel {
public:
    /**
     * Opens the model at `path`, in whichever form its first bytes say.
     * Throws RuntimeError when the file is missing, unreadable, truncated
     * or damaged.
     */
    static std::unique_ptr<LandmarkModel> open(const QString& path);

    virtual ~LandmarkModel() = default;

    /**
     * The points of the face in `box` (in `gray`'s pixels, right and bottom
     * included) of a Format_Grayscale8 image, rounded to whole pixels as
     * dlib gives them. Throws RuntimeError when the model turns out to be
     * damaged.
     */
    virtual QVector<QPoint> points(const QImage& gray, const QRect& box) const = 0;

    /** true for this program's own form. */
    virtual bool isFlat() const = 0;

    /**
     * The face detector that this program's form carries, as dlib
     * serializes it (its checksum already checked); empty for dlib's file,
     * whose detector is the one built into dlib.
     */
    virtual QByteArray detector() const = 0;
};

} // namespace quillon::faces
