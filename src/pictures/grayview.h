// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include <dlib/image_processing/generic_image.h>

namespace quillon::faces {

/**
 * A Format_Grayscale8 QImage as dlib's detector and shape predictor read an
 * image of their own, without copying its pixels. The image outlives the view.
 */
struct GrayView {
    const QImage* image;
};

inline long num_rows(const GrayView& v) {
    return v.image->height();
}
inline long num_columns(const GrayView& v) {
    return v.image->width();
}
inline const void* image_data(const GrayView& v) {
    return v.image->constBits();
}
inline long width_step(const GrayView& v) {
    return v.image->bytesPerLine();
}

} // namespace quillon::faces

namespace dlib {
template <> struct image_traits<quillon::faces::GrayView> { typedef unsigned char pixel_type; };
} // namespace dlib
