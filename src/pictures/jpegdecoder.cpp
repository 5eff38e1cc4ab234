// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpegdecoder.h"

#include "runtimeerror.h"

#include <QColorSpace>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>
// The message codes (JWRN_...): jerror.h defines them when read after jpeglib.h.
#include <jerror.h>

namespace quillon::jpeg {

namespace {

constexpr int App1 = JPEG_APP0 + 1;
constexpr int App2 = JPEG_APP0 + 2;

// libjpeg reports a fatal error through error_exit, which must not return:
// it jumps back to the decode that set the jump point. Warnings are sorted
// here, by this decode alone, whatever the process's logging settings: some
// mean libjpeg had to make up pixels (a cut-off or damaged file, which it
// fills with grey), others lose nothing.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool lostData = false;
};

// The warnings after which the picture is not the one that was taken.
bool losesData(int code) {
    switch (code) {
    case JWRN_JPEG_EOF:          // premature end of the file
    case JWRN_HIT_MARKER:        // premature end of a data segment
    case JWRN_MUST_RESYNC:       // damage skipped to the next restart marker
    case JWRN_HUFF_BAD_CODE:     // a code that decodes to nothing
    case JWRN_ARITH_BAD_CODE:    // the same for arithmetic coding
    case JWRN_NOT_SEQUENTIAL:    // a scan that cannot be read
    case JWRN_BOGUS_PROGRESSION: // coefficients sent out of order
        return true;
    default:
        // Extraneous bytes before a marker, a bad colour-profile marker
        // (the profile is then ignored), an unknown JFIF revision, ...
        return false;
    }
}

void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void emitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0)
        return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    ++cinfo->err->num_warnings;
    if (losesData(cinfo->err->msg_code) && !err->lostData) {
        err->lostData = true;
        (*cinfo->err->format_message)(cinfo, err->message);
    }
}

// Owns a decompressor; destroying it frees every libjpeg allocation.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};

    explicit Decompressor(const QByteArray& data) {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = errorExit;
        err.pub.emit_message = emitMessage;
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                     static_cast<unsigned long>(data.size()));
        jpeg_save_markers(&cinfo, App1, 0xFFFF);
        jpeg_save_markers(&cinfo, App2, 0xFFFF);
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    QString why() const { return QString::fromLocal8Bit(err.message); }
};

[[noreturn]] void damaged(const QString& fileName, const QString& why) {
    throw RuntimeError(
        ErrorCode::InvalidPicture,
        QStringLiteral("%1: o arquivo está danificado ou incompleto (%2).").arg(fileName, why));
}

// The EXIF orientation tag of IFD0, 1 when absent or unreadable.
int exifOrientation(jpeg_decompress_struct& cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker != App1 || m->data_length < 14 ||
            QByteArrayView(reinterpret_cast<const char*>(m->data), 6) !=
                QByteArrayView("Exif\0\0", 6))
            continue;
        const unsigned char* tiff = m->data + 6;
        const qsizetype n = qsizetype(m->data_length) - 6;
        const bool big = tiff[0] == 'M';
        auto u16 = [&](qsizetype at) -> int {
            if (at < 0 || at + 2 > n)
                return -1;
            return big ? tiff[at] << 8 | tiff[at + 1] : tiff[at + 1] << 8 | tiff[at];
        };
        auto u32 = [&](qsizetype at) -> qint64 {
            if (at < 0 || at + 4 > n)
                return -1;
            const quint32 v = big ? quint32(tiff[at]) << 24 | quint32(tiff[at + 1]) << 16 |
                                        quint32(tiff[at + 2]) << 8 | tiff[at + 3]
                                  : quint32(tiff[at + 3]) << 24 | quint32(tiff[at + 2]) << 16 |
                                        quint32(tiff[at + 1]) << 8 | tiff[at];
            return v;
        };
        const qint64 ifd = u32(4);
        const int entries = u16(ifd);
        for (int i = 0; i < entries; ++i) {
            const qint64 entry = ifd + 2 + 12 * qint64(i);
            if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
                const int value = u16(entry + 8);
                return value >= 1 && value <= 8 ? value : 1;
            }
            if (u16(entry) < 0)
                break;
        }
        return 1;
    }
    return 1;
}

// Bytes of DCT coefficients that libjpeg keeps for the whole image when the
// file has several scans (progressive ones do): two bytes per coefficient.
qint64 coefficientBytes(jpeg_decompress_struct& cinfo) {
    if (!jpeg_has_multiple_scans(&cinfo))
        return 0;
    qint64 blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        // Rounded up to whole sampling units, as libjpeg allocates them.
        const qint64 w = (qint64(comp.width_in_blocks) + comp.h_samp_factor - 1) /
                         comp.h_samp_factor * comp.h_samp_factor;
        const qint64 h = (qint64(comp.height_in_blocks) + comp.v_samp_factor - 1) /
                         comp.v_samp_factor * comp.v_samp_factor;
        blocks += w * h;
    }
    return blocks * DCTSIZE2 * qint64(sizeof(JCOEF));
}

QColorSpace embeddedProfile(jpeg_decompress_struct& cinfo) {
    JOCTET* icc = nullptr;
    unsigned int length = 0;
    if (!jpeg_read_icc_profile(&cinfo, &icc, &length) || !icc)
        return {};
    const QColorSpace space = QColorSpace::fromIccProfile(
        QByteArray(reinterpret_cast<const char*>(icc), qsizetype(length)));
    std::free(icc);
    return space;
}

// A jump back from libjpeg skips every frame in between, so whatever is
// alive across a libjpeg call and needs destroying lives here, on the heap,
// made before the jump point; the frames in between hold plain values only.
struct Decode {
    Decompressor d;
    QImage image;
    QByteArray cmykRow;
    QColorSpace profile;
    explicit Decode(const QByteArray& data) : d(data) {}
};

// libjpeg-turbo scales by M/8 within the inverse DCT, at about the cost of
// a 1/2 decode: the smallest M that covers the target.
int eighthsFor(const jpeg_decompress_struct& cinfo, QSize storedTarget) {
    for (int m = 1; m < 8; ++m) {
        const QSize reduced =
            reducedSize(QSize(int(cinfo.image_width), int(cinfo.image_height)), m);
        if (reduced.width() >= storedTarget.width() && reduced.height() >= storedTarget.height())
            return m;
    }
    return 8;
}

void readScanlines(Decode& s, QSize storedTarget, qint64 memoryLimit) {
    jpeg_decompress_struct& cinfo = s.d.cinfo;
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg-turbo keeps nothing on disk: past this it fails instead of
    // taking all the machine's memory.
    cinfo.mem->max_memory_to_use = long(memoryLimit);
    cinfo.scale_num = unsigned(eighthsFor(cinfo, storedTarget));
    cinfo.scale_denom = 8;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    cinfo.out_color_space = cmyk ? JCS_CMYK : gray ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    if (!cmyk)
        s.profile = embeddedProfile(cinfo);

    jpeg_start_decompress(&cinfo);
    s.image = QImage(int(cinfo.output_width), int(cinfo.output_height),
                     gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (s.image.isNull())
        return;
    if (cmyk)
        s.cmykRow.resize(qsizetype(cinfo.output_width) * 4);
    // Adobe's writers store CMYK inverted; their marker says so.
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW row = cmyk ? reinterpret_cast<JSAMPROW>(s.cmykRow.data()) : s.image.scanLine(y);
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (!cmyk)
            continue;
        auto* out = reinterpret_cast<QRgb*>(s.image.scanLine(y));
        const auto* in = reinterpret_cast<const unsigned char*>(s.cmykRow.constData());
        for (unsigned x = 0; x < cinfo.output_width; ++x, in += 4) {
            const int c = inverted ? in[0] : 255 - in[0];
            const int m = inverted ? in[1] : 255 - in[1];
            const int ye = inverted ? in[2] : 255 - in[2];
            const int k = inverted ? in[3] : 255 - in[3];
            out[x] = qRgb(c * k / 255, m * k / 255, ye * k / 255);
        }
    }
    jpeg_finish_decompress(&cinfo);
}

} // namespace

QSize reducedSize(QSize size, int eighths) {
    // As libjpeg rounds its output size: up.
    return QSize(int((qint64(size.width()) * eighths + 7) / 8),
                 int((qint64(size.height()) * eighths + 7) / 8));
}

Header readHeader(const QByteArray& data, const QString& fileName) {
    const auto s = std::make_unique<Decode>(data);
    if (setjmp(s->d.err.jump))
        damaged(fileName, s->d.why());
    jpeg_read_header(&s->d.cinfo, TRUE);
    Header h;
    h.size = QSize(int(s->d.cinfo.image_width), int(s->d.cinfo.image_height));
    h.orientation = exifOrientation(s->d.cinfo);
    h.wholeBytes = coefficientBytes(s->d.cinfo);
    return h;
}

QImage decode(const QByteArray& data, QSize storedTarget, qint64 memoryLimit,
              const QString& fileName) {
    const auto s = std::make_unique<Decode>(data);
    if (setjmp(s->d.err.jump))
        damaged(fileName, s->d.why());
    readScanlines(*s, storedTarget, memoryLimit);
    if (s->image.isNull())
        throw RuntimeError(ErrorCode::InvalidPicture,
                           QStringLiteral("%1: não há memória para a imagem.").arg(fileName));
    if (s->d.err.lostData)
        damaged(fileName, s->d.why());
    QImage image = std::move(s->image);
    if (s->profile.isValid())
        image.setColorSpace(s->profile);
    if (storedTarget.isValid() && image.size() != storedTarget)
        image = image.scaled(storedTarget, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace quillon::jpeg
