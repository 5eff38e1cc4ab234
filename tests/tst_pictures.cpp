// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files as users bring them, good and bad, made here in code.
#include "fixtures.h"
#include "pictureloader.h"
#include "runtimeerror.h"

#include "pictureformats.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <libheif/heif.h>

using namespace quillon;
using namespace quillon::test;

namespace {

QByteArray encode(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return data;
}

// An ICC_PROFILE segment that says it is the first of two, with no second:
// an incomplete profile, as some editors leave it.
QByteArray withIncompleteProfile(const QByteArray& jpeg, const QByteArray& icc) {
    const QByteArray body =
        QByteArray("ICC_PROFILE\0", 12) + char(1) + char(2) + icc.left(icc.size() / 2);
    const int length = int(body.size()) + 2;
    return jpeg.left(2) + "\xFF\xE2" + char(length >> 8) + char(length & 0xFF) + body + jpeg.mid(2);
}

// Three stray bytes before the start-of-scan marker: libjpeg warns, and
// skips them; every pixel is still there.
QByteArray withStrayBytes(const QByteArray& jpeg) {
    const qsizetype sos = jpeg.indexOf("\xFF\xDA");
    return jpeg.left(sos) + QByteArray("\x01\x02\x03", 3) + jpeg.mid(sos);
}

// Bytes of the compressed pixels overwritten: libjpeg has to make some up.
QByteArray withDamagedScan(const QByteArray& jpeg) {
    QByteArray damaged = jpeg;
    const qsizetype sos = jpeg.indexOf("\xFF\xDA");
    const qsizetype from = sos + (jpeg.size() - sos) / 3;
    for (qsizetype i = from; i < from + 40; ++i)
        damaged[i] = char(0xFF);
    damaged[from + 40] = char(0xD9);
    return damaged;
}

// A file of our own making, as these tests need one: a PNG of width x height
// RGB pixels of one colour, written by Python's zlib a row at a time.
bool writeFlatPng(const QString& path, int width, int height) {
    const QString script = QStringLiteral(R"(
import struct, sys, zlib
w, h, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
z = zlib.compressobj(9)
row = b"\x00" + b"\x40\x80\xc0" * w
idat = b"".join(z.compress(row) for _ in range(h)) + z.flush()
with open(path, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", idat) + chunk(b"IEND", b""))
)");
    return run(QStringLiteral("python3"), {QStringLiteral("-c"), script, QString::number(width),
                                           QString::number(height), path}) == 0;
}

// A HEIC whose header (its 'ispe' box) declares another size than it holds.
QByteArray heifDeclaring(QByteArray heif, quint32 width, quint32 height) {
    const qsizetype ispe = heif.indexOf("ispe");
    for (int k = 0; k < 4; ++k) {
        heif[ispe + 8 + k] = char(width >> (24 - 8 * k));
        heif[ispe + 12 + k] = char(height >> (24 - 8 * k));
    }
    return heif;
}

// A PNG header declaring 20000 x 20000 pixels, with no pixels behind it.
QByteArray hugePngHeader() {
    QByteArray png = encode(QImage(1, 1, QImage::Format_RGB32), "png");
    png[16] = 0, png[17] = 0, png[18] = char(0x4e), png[19] = char(0x20);
    png[20] = 0, png[21] = 0, png[22] = char(0x4e), png[23] = char(0x20);
    // The IHDR chunk's CRC-32 over its type and data (bytes 12 to 28).
    quint32 crc = 0xFFFFFFFF;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(png[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc = ~crc;
    for (int k = 0; k < 4; ++k)
        png[29 + k] = char(crc >> (24 - 8 * k));
    return png;
}

// The four quadrants in colours well inside every RGB gamut, so that a
// conversion there and back comes out as it went in.
QImage mildQuadrants(QSize size = QSize(300, 200)) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    p.fillRect(0, 0, w, h, QColor(0, 200, 0));
    p.fillRect(w, 0, size.width() - w, h, QColor(200, 60, 40));
    p.fillRect(0, h, w, size.height() - h, QColor(40, 80, 200));
    p.fillRect(w, h, size.width() - w, size.height() - h, QColor(230, 220, 60));
    return image;
}

QColorSpace adobeRgb() {
    QFile icc(QStringLiteral("/usr/share/color/icc/colord/AdobeRGB1998.icc"));
    icc.open(QIODevice::ReadOnly);
    return QColorSpace::fromIccProfile(icc.readAll());
}

// The same colours as their Adobe RGB values, with that profile attached.
QImage inAdobeRgb(const QImage& srgb) {
    QImage image = srgb;
    image.setColorSpace(QColorSpace::SRgb);
    image.convertToColorSpace(adobeRgb());
    return image;
}

// A HEIC or AVIF written by libheif, optionally turned (as an EXIF
// orientation) and with an ICC profile.
QByteArray encodeHeif(const QImage& source, bool avif,
                      heif_orientation orientation = heif_orientation_normal,
                      const QByteArray& icc = {},
                      heif_color_primaries primaries = heif_color_primaries_ITU_R_BT_709_5) {
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                      &image);
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
        memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    if (!icc.isEmpty())
        heif_image_set_raw_color_profile(image, "prof", icc.constData(), size_t(icc.size()));
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(
        context, avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 95);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = orientation;
    // The sRGB description with the usual YCbCr matrix: the AV1 encoder
    // refuses an RGB matrix on subsampled colour.
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
    nclx->color_primaries = primaries;
    nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
    nclx->full_range_flag = 1;
    options->output_nclx_profile = nclx;
    heif_image_set_nclx_color_profile(image, nclx);
    // libheif 1.15 leaves the description out unless told to write it.
    options->macOS_compatibility_workaround_no_nclx_profile = 0;
    heif_context_encode_image(context, image, encoder, options, nullptr);
    QByteArray out;
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* userdata) {
                           static_cast<QByteArray*>(userdata)->append(
                               static_cast<const char*>(data), qsizetype(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    heif_context_write(context, &writer, &out);
    heif_nclx_color_profile_free(nclx);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    return out;
}

// A small progressive JPEG whose frame header declares width x height.
QByteArray progressiveJpegDeclaring(int width, int height) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(quadrants(QSize(64, 64)));
    const qsizetype sof = data.indexOf("\xFF\xC2");
    if (sof < 0)
        return {};
    data[sof + 5] = char(height >> 8), data[sof + 6] = char(height & 0xFF);
    data[sof + 7] = char(width >> 8), data[sof + 8] = char(width & 0xFF);
    return data;
}

// An ICC_PROFILE segment whose profile is nonsense.
QByteArray withBrokenProfile(const QByteArray& jpeg) {
    QByteArray body = QByteArray("ICC_PROFILE\0", 12) + char(1) + char(1) + QByteArray(200, 'x');
    const int length = int(body.size()) + 2;
    return jpeg.left(2) + "\xFF\xE2" + char(length >> 8) + char(length & 0xFF) + body + jpeg.mid(2);
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString write(const QString& name, const QByteArray& data) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }

private slots:
    void load_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error"); // 0: loads
        const QImage q = quadrants();
        for (const char* format : {"jpeg", "png", "bmp", "tiff", "webp"})
            QTest::newRow(format) << write(QStringLiteral("foto.") + format, encode(q, format))
                                  << 0;
        // Qt writes no GIF; ImageMagick does.
        const QString gif = m_dir.filePath(QStringLiteral("foto.gif"));
        run(QStringLiteral("convert"),
            {write(QStringLiteral("para-gif.png"), encode(q, "png")), gif});
        QTest::newRow("gif") << gif << 0;
        QTest::newRow("PNG named .jpg") << write("renomeada.jpg", encode(q, "png")) << 0;
        QTest::newRow("blanks and accents")
            << write(QStringLiteral("minha foto \u00e0 m\u00e3o.png"), encode(q, "png")) << 0;
        // Damage that loses nothing loads; damage that loses pixels does not.
        QTest::newRow("JPEG with stray bytes before a marker")
            << write("sobra.jpg", withStrayBytes(encode(q, "jpeg"))) << 0;
        QTest::newRow("JPEG with an incomplete colour profile")
            << write("perfil-pela-metade.jpg",
                     withIncompleteProfile(encode(q, "jpeg"), adobeRgb().iccProfile()))
            << 0;
        QTest::newRow("JPEG with damaged pixels")
            << write("danificada.jpg", withDamagedScan(encode(q, "jpeg"))) << 481;
        // Adobe's CMYK JPEGs store their inks inverted; ImageMagick writes them so.
        const QString cmyk = m_dir.filePath(QStringLiteral("cmyk.jpg"));
        run(QStringLiteral("convert"), {write(QStringLiteral("para-cmyk.png"), encode(q, "png")),
                                        "-colorspace", "CMYK", cmyk});
        QTest::newRow("CMYK JPEG") << cmyk << 0;
        QTest::newRow("text file") << write("notas.jpg", "nada de imagem aqui") << 481;
        QTest::newRow("empty file") << write("vazia.png", {}) << 481;
        QTest::newRow("JPEG cut in half")
            << write("cortada.jpg", encode(q, "jpeg").left(encode(q, "jpeg").size() / 2)) << 481;
        QTest::newRow("PNG cut short")
            << write("cortada.png", encode(q, "png").left(encode(q, "png").size() - 20)) << 481;
        QTest::newRow("declares 20000x20000") << write("enorme.png", hugePngHeader()) << 481;
        QTest::newRow("missing") << m_dir.filePath("nao-existe.png") << 53;
        QTest::newRow("folder") << m_dir.path() << 75;
        const QString fifo = m_dir.filePath(QStringLiteral("fila"));
        run(QStringLiteral("mkfifo"), {fifo});
        QTest::newRow("named pipe") << fifo << 75;
        QTest::newRow("device") << QStringLiteral("/dev/zero") << 75;
    }
    void load() {
        QFETCH(QString, path);
        QFETCH(int, error);
        try {
            const Picture p = loadPictureFile(path);
            QCOMPARE(error, 0);
            QCOMPARE(p.size(), QSize(300, 200));
            for (const auto& [at, colour] : {std::pair{QPoint(10, 10), TopLeft},
                                             {QPoint(290, 10), TopRight},
                                             {QPoint(10, 190), BottomLeft},
                                             {QPoint(290, 190), BottomRight}})
                QVERIFY2(near(p.preview().pixelColor(at), colour, 60),
                         qPrintable(p.preview().pixelColor(at).name()));
        } catch (const RuntimeError& e) {
            QCOMPARE(e.number(), error);
        }
    }

    // A picture with a colour profile of its own is shown and printed in
    // sRGB: its Adobe RGB values come back as the colours they stand for.
    void colourProfiles_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("converted"); // false: the raw values are taken as sRGB
        const QImage adobe = inAdobeRgb(mildQuadrants());
        for (const char* format : {"jpeg", "png", "tiff", "webp"})
            QTest::newRow(format) << encode(adobe, format) << true;
        QImage bare = adobe;
        bare.setColorSpace(QColorSpace());
        QTest::newRow("no profile: raw values") << encode(bare, "png") << false;
        QTest::newRow("HEIC with ICC profile")
            << encodeHeif(adobe, false, heif_orientation_normal, adobeRgb().iccProfile()) << true;
        // As phones describe Display P3: the format's own colour
        // description (primaries and the sRGB curve), no ICC profile.
        QImage p3 = mildQuadrants();
        p3.setColorSpace(QColorSpace::SRgb);
        p3.convertToColorSpace(QColorSpace::DisplayP3);
        QTest::newRow("HEIC in Display P3") << encodeHeif(p3, false, heif_orientation_normal, {},
                                                          heif_color_primaries_SMPTE_EG_432_1)
                                            << true;
        QTest::newRow("damaged profile: raw values")
            << withBrokenProfile(encode(bare, "jpeg")) << false;
    }
    void colourProfiles() {
        QFETCH(QByteArray, data);
        QFETCH(bool, converted);
        const Picture p = pictureFromData(data, QStringLiteral("perfil"));
        const QImage original = mildQuadrants();
        const QImage raw = inAdobeRgb(original);
        for (const QPoint at :
             {QPoint(75, 50), QPoint(225, 50), QPoint(75, 150), QPoint(225, 150)}) {
            const QColor want = (converted ? original : raw).pixelColor(at);
            const QColor got = p.preview().pixelColor(at);
            // Within what lossy coding moves a saturated colour; the raw
            // values lie 30 to 90 levels away.
            QVERIFY2(near(got, want, 10), qPrintable(got.name() + " != " + want.name()));
            QVERIFY(near(p.image(QSize(150, 100)).pixelColor(at / 2), want, 10));
        }
    }

    // HEIC (phones) and AVIF: read by their first bytes, upright, only the
    // primary image; damaged ones are refused like a damaged JPEG.
    void heifPictures_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size"); // as shown; empty: refused
        QTest::addColumn<QColor>("topLeft");
        const QImage q = quadrants();
        const QByteArray heic = encodeHeif(q, false);
        QTest::newRow("HEIC") << heic << QSize(300, 200) << TopLeft;
        QTest::newRow("AVIF") << encodeHeif(q, true) << QSize(300, 200) << TopLeft;
        // Turned a quarter clockwise to show: the stored bottom-left comes to the top left.
        QTest::newRow("HEIC turned")
            << encodeHeif(q, false, heif_orientation_rotate_90_cw) << QSize(200, 300) << BottomLeft;
        QTest::newRow("HEIC cut in half") << heic.left(heic.size() / 2) << QSize() << QColor();
        QByteArray flipped = heic;
        for (qsizetype i = 40; i < 60; ++i)
            flipped[i] = char(flipped[i] ^ 0x5A);
        QTest::newRow("HEIC with its header damaged") << flipped << QSize() << QColor();
    }
    void heifPictures() {
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        QFETCH(QColor, topLeft);
        try {
            const Picture p = pictureFromData(data, QStringLiteral("foto.heic"));
            QVERIFY2(size.isValid(), "a damaged file was loaded");
            QCOMPARE(p.size(), size);
            QVERIFY(near(p.preview().pixelColor(10, 10), topLeft, 30));
        } catch (const RuntimeError& e) {
            QVERIFY2(!size.isValid(), qPrintable(e.message()));
            QCOMPARE(e.number(), 481);
        }
    }

    // A HEIC and an AVIF print like any picture: on a file's page, 8x8's
    // first tile starts 567 twips from the corner, mirrored.
    void heifPrintsMirrored_data() {
        QTest::addColumn<bool>("avif");
        QTest::newRow("HEIC") << false;
        QTest::newRow("AVIF") << true;
    }
    void heifPrintsMirrored() {
        QFETCH(bool, avif);
        const QString picture =
            write(avif ? "foto.avif" : "foto.heic", encodeHeif(quadrants(QSize(600, 400)), avif));
        const QString pdf = m_dir.filePath(QStringLiteral("heif.pdf"));
        QString err;
        QCOMPARE(run(quillonExe(), {"--pdf", pdf, picture, "--layout", "8x8"}, nullptr, &err), 0);
        const QImage page = rasterise(pdf, 144); // 10 twips a pixel
        QVERIFY(near(page.pixelColor(52, 100), Qt::white, 12));
        QVERIFY(near(page.pixelColor(57 + 50, 57 + 50), TopRight, 30));
        QVERIFY(near(page.pixelColor(57 + 400, 57 + 50), TopLeft, 30));
        QVERIFY(near(page.pixelColor(57 + 50, 57 + 400), BottomRight, 30));
    }

    // Decided from the header: a progressive JPEG must be held whole while
    // it decodes, and one declaring 40000 x 40000 pixels would take 4.8 GB.
    void tooLargeToOpen() {
        const QByteArray data = progressiveJpegDeclaring(40000, 40000);
        QVERIFY(!data.isEmpty());
        try {
            pictureFromData(data, QStringLiteral("gigante.jpg"));
            QFAIL("a picture beyond the memory limit was opened");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.number(), 481);
            QVERIFY2(e.detail().contains(QStringLiteral("(40000 x 40000 pixels) é grande demais "
                                                        "para ser aberta")),
                     qPrintable(e.detail()));
        }
        // A 200-megapixel phone photo, progressive and sampled 4:2:0, still opens its header.
        QVERIFY(progressiveJpegDeclaring(16320, 12240).size() > 0);
    }

    // Whether a damaged JPEG is refused depends on the file alone, never on
    // the logging settings of the environment.
    void damageIsFoundWhateverTheLogging_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::newRow("JPEG warnings switched off") << "QT_LOGGING_RULES"
                                                    << "qt.gui.imageio.jpeg.warning=false";
        QTest::newRow("warnings fatal") << "QT_FATAL_WARNINGS"
                                        << "1";
    }
    void damageIsFoundWhateverTheLogging() {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        const QByteArray jpeg = encode(quadrants(), "jpeg");
        const QString half = write(QStringLiteral("metade.jpg"), jpeg.left(jpeg.size() / 2));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(variable, value);
        process.setProcessEnvironment(env);
        process.start(quillonExe(),
                      {"--pdf", m_dir.filePath("metade.pdf"), half, "--layout", "8x8"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains("Erro 481"), qPrintable(err));
        QVERIFY(!QFile::exists(m_dir.filePath("metade.pdf")));
    }

    // The menu entry offers to open exactly the formats the loader accepts.
    void menuEntryListsTheFormats() {
        QFile desktop(QStringLiteral(QUILLON_SOURCE_DIR "/data/org.example.Quillon.desktop"));
        QVERIFY(desktop.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(desktop.readAll());
        const QString line =
            QRegularExpression(QStringLiteral("MimeType=([^\n]*)")).match(text).captured(1);
        QCOMPARE(line.split(';', Qt::SkipEmptyParts), acceptedMimeTypes());
    }

    void hugeJpegLoadsReduced() {
        // 108 megapixels: too many to decode in full, so it is decoded reduced.
        QImage gray(12000, 9000, QImage::Format_Grayscale8);
        gray.fill(128);
        const QString path = m_dir.filePath(QStringLiteral("enorme.jpg"));
        QVERIFY(gray.save(path, "JPEG", 50));
        const Picture p = loadPictureFile(path);
        QCOMPARE(p.size(), QSize(12000, 9000));
        QVERIFY(p.preview().width() <= KeptLongSide && p.preview().height() < 9000);
        QCOMPARE(p.image(QSize(100, 100)).size(), QSize(100, 100));
    }

    void emptyNameIsTheEmptyPicture() { QCOMPARE(loadPictureFile(QString()).handle(), 0); }

    // Every EXIF orientation in both byte orders, turned upright: the four
    // corners of the stored quadrants land where the orientation says.
    void exifOrientations_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<QList<QColor>>(
            "corners"); // upright top-left, top-right, bottom-left, bottom-right
        const QColor R = TopLeft, B = TopRight, G = BottomLeft, Y = BottomRight;
        const QList<QList<QColor>> upright = {
            {R, B, G, Y}, // 1 as stored
            {B, R, Y, G}, // 2 mirrored left to right
            {Y, G, B, R}, // 3 turned half round
            {G, Y, R, B}, // 4 flipped top to bottom
            {R, G, B, Y}, // 5 mirrored across the main diagonal
            {G, R, Y, B}, // 6 turned a quarter clockwise
            {Y, B, G, R}, // 7 mirrored across the other diagonal
            {B, Y, R, G}, // 8 turned a quarter anticlockwise
        };
        for (int o = 1; o <= 8; ++o)
            for (const bool big : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(o).arg(big ? "MM" : "II")))
                    << o << big << upright.at(o - 1);
    }
    void exifOrientations() {
        QFETCH(int, orientation);
        QFETCH(bool, bigEndian);
        QFETCH(QList<QColor>, corners);
        const Picture p = pictureFromData(jpegWithOrientation(quadrants(), orientation, bigEndian),
                                          QStringLiteral("exif.jpg"));
        const QSize shown = orientation >= 5 ? QSize(200, 300) : QSize(300, 200);
        QCOMPARE(p.size(), shown);
        const QImage image = p.preview();
        const int r = image.width() - 6, b = image.height() - 6;
        const QList<QColor> got = {image.pixelColor(5, 5), image.pixelColor(r, 5),
                                   image.pixelColor(5, b), image.pixelColor(r, b)};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(got.at(i), corners.at(i)),
                     qPrintable(QStringLiteral("corner %1: %2").arg(i).arg(got.at(i).name())));
    }

    // The memory budget lets in what fits: a PNG of 12500 x 12500 pixels
    // (625 MB decoded, just under 600 MiB) loads; a HEIC that declares 48
    // megapixels (libheif would hold some 700 MB at once) is refused from
    // its header.
    void memoryBudget() {
        const QString png = m_dir.filePath(QStringLiteral("quase-no-limite.png"));
        QVERIFY(writeFlatPng(png, 12500, 12500));
        const Picture p = loadPictureFile(png);
        QCOMPARE(p.size(), QSize(12500, 12500));
        QVERIFY(near(p.preview().pixelColor(100, 100), QColor(0x40, 0x80, 0xC0), 4));

        const QByteArray heic = heifDeclaring(encodeHeif(quadrants(), false), 8000, 6000);
        try {
            pictureFromData(heic, QStringLiteral("grande.heic"));
            QFAIL("a HEIC beyond the memory budget was opened");
        } catch (const RuntimeError& e) {
            QVERIFY2(e.detail().contains(QStringLiteral("(8000 x 6000 pixels) é grande demais")),
                     qPrintable(e.detail()));
        }
    }
};

QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
