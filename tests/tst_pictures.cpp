// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files as users bring them, good and bad, made here in code.
#include "fixtures.h"
#include "pictureloader.h"
#include "runtimeerror.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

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

// A JPEG whose EXIF block says "turn 90 degrees clockwise to show", as a
// phone held upright writes it.
QByteArray jpegTurnedClockwise(const QImage& image) {
    const QByteArray jpeg = encode(image, "jpeg");
    const char exif[] = "\xFF\xE1\x00\x22"
                        "Exif\0\0"
                        "MM\0*\0\0\0\x08"
                        "\0\x01"
                        "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"
                        "\0\0\0\0";
    return jpeg.left(2) + QByteArray(exif, sizeof exif - 1) + jpeg.mid(2);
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
            QTest::newRow(format) << write(QStringLiteral("foto.") + format, encode(q, format)) << 0;
        // Qt writes no GIF; ImageMagick does.
        const QString gif = m_dir.filePath(QStringLiteral("foto.gif"));
        run(QStringLiteral("convert"), {write(QStringLiteral("para-gif.png"), encode(q, "png")), gif});
        QTest::newRow("gif") << gif << 0;
        QTest::newRow("PNG named .jpg") << write("renomeada.jpg", encode(q, "png")) << 0;
        QTest::newRow("blanks and accents")
            << write(QStringLiteral("minha foto \u00e0 m\u00e3o.png"), encode(q, "png")) << 0;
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
            QVERIFY(near(p.preview().pixelColor(10, 10), TopLeft));
        } catch (const RuntimeError& e) {
            QCOMPARE(e.number(), error);
        }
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
        QCOMPARE(decodePicture(p, QSize(100, 100)).size(), QSize(100, 100));
    }

    void emptyNameIsTheEmptyPicture() { QCOMPARE(loadPictureFile(QString()).handle(), 0); }

    void phonePhotoStandsUpright() {
        const Picture p = loadPictureFile(write("celular.jpg", jpegTurnedClockwise(quadrants())));
        QCOMPARE(p.size(), QSize(200, 300));
        // Turned clockwise, the stored bottom-left corner comes to the top left.
        QVERIFY(near(p.preview().pixelColor(10, 10), BottomLeft));
        QVERIFY(near(decodePicture(p, QSize(100, 150)).pixelColor(5, 5), BottomLeft));
    }
};

QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
