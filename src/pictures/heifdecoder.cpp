// SPDX-License-Identifier: GPL-3.0-or-later
#include "heifdecoder.h"

#include "runtimeerror.h"

#include <QColorSpace>

#include <libheif/heif.h>

#include <memory>

namespace quillon::heif {

namespace {

template <auto Free> struct Deleter {
    template <class T> void operator()(T* p) const { Free(p); }
};
using Context = std::unique_ptr<heif_context, Deleter<heif_context_free>>;
using Handle = std::unique_ptr<heif_image_handle, Deleter<heif_image_handle_release>>;
using Image = std::unique_ptr<heif_image, Deleter<heif_image_release>>;
using Nclx = std::unique_ptr<heif_color_profile_nclx, Deleter<heif_nclx_color_profile_free>>;

void check(heif_error error, const QString& fileName) {
    if (error.code != heif_error_Ok)
        throw RuntimeError(ErrorCode::InvalidPicture,
                           QStringLiteral("%1: o arquivo está danificado ou incompleto (%2).")
                               .arg(fileName, QString::fromUtf8(error.message)));
}

// The context reads the caller's bytes without copying them: `data` must
// outlive it.
struct Primary {
    Context context;
    Handle handle;
};

Primary openPrimary(const QByteArray& data, const QString& fileName) {
    Primary p;
    p.context.reset(heif_context_alloc());
    check(heif_context_read_from_memory_without_copy(p.context.get(), data.constData(),
                                                     size_t(data.size()), nullptr),
          fileName);
    heif_image_handle* handle = nullptr;
    check(heif_context_get_primary_image_handle(p.context.get(), &handle), fileName);
    p.handle.reset(handle);
    return p;
}

// The colour description of the format itself (nclx): primaries and white
// point as chromaticities, with the sRGB curve where it says so.
QColorSpace nclxColorSpace(const heif_color_profile_nclx& nclx) {
    // Unspecified, or BT.709 primaries with the sRGB or BT.709 curves: sRGB.
    if (nclx.color_primaries == heif_color_primaries_unspecified ||
        nclx.color_primaries == heif_color_primaries_ITU_R_BT_709_5)
        return {};
    const QColorSpace::TransferFunction curve =
        nclx.transfer_characteristics == heif_transfer_characteristic_linear
            ? QColorSpace::TransferFunction::Linear
            : QColorSpace::TransferFunction::SRgb;
    return QColorSpace(QPointF(nclx.color_primary_white_x, nclx.color_primary_white_y),
                       QPointF(nclx.color_primary_red_x, nclx.color_primary_red_y),
                       QPointF(nclx.color_primary_green_x, nclx.color_primary_green_y),
                       QPointF(nclx.color_primary_blue_x, nclx.color_primary_blue_y), curve);
}

QColorSpace colorSpaceOf(const heif_image_handle* handle) {
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)),
                       Qt::Uninitialized);
        if (icc.isEmpty() ||
            heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
            return {};
        return QColorSpace::fromIccProfile(icc);
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx* raw = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &raw).code != heif_error_Ok)
            return {};
        const Nclx nclx(raw);
        return nclxColorSpace(*nclx);
    }
    default:
        return {};
    }
}

} // namespace

QSize readSize(const QByteArray& data, const QString& fileName) {
    const Primary p = openPrimary(data, fileName);
    return QSize(heif_image_handle_get_width(p.handle.get()),
                 heif_image_handle_get_height(p.handle.get()));
}

QImage decode(const QByteArray& data, const QString& fileName) {
    const Primary p = openPrimary(data, fileName);
    const bool alpha = heif_image_handle_has_alpha_channel(p.handle.get());
    heif_image* raw = nullptr;
    // Rotation and mirroring are applied by the decoder (its default).
    check(heif_decode_image(p.handle.get(), &raw, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            nullptr),
          fileName);
    Image image(raw);
    int stride = 0;
    // Writable, so that attaching the colour profile below does not copy them.
    uint8_t* pixels = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0)
        throw RuntimeError(ErrorCode::InvalidPicture,
                           QStringLiteral("%1: a imagem não pôde ser decodificada.").arg(fileName));
    // The decoder's pixels themselves, not a copy: a full-size copy would
    // double what a large photo holds at once. The image frees them.
    QImage result(
        pixels, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888,
        [](void* info) { heif_image_release(static_cast<heif_image*>(info)); }, image.get());
    if (result.isNull())
        throw RuntimeError(ErrorCode::InvalidPicture,
                           QStringLiteral("%1: não há memória para a imagem.").arg(fileName));
    image.release();
    const QColorSpace space = colorSpaceOf(p.handle.get());
    if (space.isValid())
        result.setColorSpace(space);
    return result;
}

} // namespace quillon::heif
