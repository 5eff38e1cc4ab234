// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include "picture.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>

namespace quillon::test {

SheetPicture entry(const QString& path, QSize size, FrameMode frame, int count) {
    SheetPicture p;
    p.path = path;
    p.size = size;
    p.frame = frame;
    p.count = count;
    return p;
}

// Both pictures become RGB32 at the painted size, the original's framed part smoothly scaled to
// it. The summed absolute channel differences are divided by three times the pixel count, so a
// picture that differs everywhere by 255 in red alone scores 85.
double partDifference(const QImage& painted, const Picture& original, const QRectF& frame) {
    const QImage a = painted.convertToFormat(QImage::Format_RGB32);
    const QImage b = original.part(frame, painted.size())
                         .scaled(painted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

QStringList solidPictures(const QString& folder, const QString& colours) {
    QStringList files;
    for (const QChar c : colours) {
        QImage solid(40, 40, QImage::Format_RGB32);
        // Any letter other than r or g gives blue.
        solid.fill(c == u'r' ? Qt::red : c == u'g' ? Qt::green : Qt::blue);
        files << QDir(folder).filePath(QString(c) + QStringLiteral(".png"));
        // A failed save returns an empty list, not the files saved so far.
        if (!solid.save(files.last()))
            return {};
    }
    return files;
}

QImage quadrants(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    // Integer halves: on odd sizes the right and bottom quadrants take the extra pixel, so a width
    // of 301 gives 150 and 151.
    const int w = size.width() / 2, h = size.height() / 2;
    p.fillRect(0, 0, w, h, TopLeft);
    p.fillRect(w, 0, size.width() - w, h, TopRight);
    p.fillRect(0, h, w, size.height() - h, BottomLeft);
    p.fillRect(w, h, size.width() - w, size.height() - h, BottomRight);
    return image;
}

QByteArray jpegWithOrientation(const QImage& image, int orientation, bool bigEndian) {
    // Writes a 16-bit value in the chosen byte order; u32 puts its two halves in that same order.
    auto u16 = [&](int v) {
        const char high = char(v >> 8), low = char(v & 0xFF);
        return bigEndian ? QByteArray(1, high) + low : QByteArray(1, low) + high;
    };
    auto u32 = [&](quint32 v) {
        return bigEndian ? u16(int(v >> 16)) + u16(int(v & 0xFFFF))
                         : u16(int(v & 0xFFFF)) + u16(int(v >> 16));
    };
    // A TIFF header (byte-order mark, first directory at offset 8) and one directory with a single
    // entry: tag 0x0112, type SHORT, count 1, the orientation left-aligned in its four-byte value
    // field, then a zero offset that ends the directory chain. That makes 26 bytes.
    const QByteArray tiff = (bigEndian ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4)) + u32(8) +
                            u16(1) + u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0) +
                            u32(0);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    // The APP1 length counts its own two bytes but not the marker: 6 + 26 + 2 = 34.
    const int length = int(body.size()) + 2;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    // The APP1 segment goes right after the JPEG's two-byte start-of-image marker, and its length
    // is written big-endian, as JPEG requires whatever the EXIF byte order.
    return jpeg.left(2) + "\xFF\xE1" + char(length >> 8) + char(length & 0xFF) + body + jpeg.mid(2);
}

bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

int run(const QString& program, const QStringList& arguments, QString* out, QString* err,
        const QByteArray& input) {
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start within 30 seconds returns -1 without touching out or err.
    if (!process.waitForStarted(30000))
        return -1;
    if (!input.isEmpty())
        process.write(input);
    // Closing the write channel ends standard input, so a program that reads it to the end does
    // not wait for more.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    if (out)
        *out = QString::fromUtf8(process.readAllStandardOutput());
    if (err)
        *err = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int runWithSettings(const QString& configFolder, const QStringList& arguments, QString* out) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is inherited unchanged; only the configuration home is replaced.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    process.setProcessEnvironment(env);
    process.start(quillonExe(), arguments);
    process.waitForFinished(60000);
    if (out)
        *out = QString::fromUtf8(process.readAllStandardOutput());
    return process.exitCode();
}

QString quillonExe() {
    return qEnvironmentVariable("QUILLON_EXE");
}

QString photo(const QString& name) {
    QString folder = qEnvironmentVariable("QUILLON_PHOTOS");
    // Without QUILLON_PHOTOS, the folder is quillon/photos under XDG_CACHE_HOME, or under ~/.cache
    // when that is unset too.
    if (folder.isEmpty()) {
        const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
        folder = (cache.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : cache) +
                 QStringLiteral("/quillon/photos");
    }
    return QDir(folder).filePath(name);
}

QVector<QPair<QString, QVector<MarkedFace>>> markedFaces() {
    QFile table(QStringLiteral(QUILLON_SOURCE_DIR "/tests/data/faces.tsv"));
    QVector<QPair<QString, QVector<MarkedFace>>> photos;
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return photos;
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The columns are name, x, y, side and the main flag; each box is a square of that side,
        // and only "1" marks the main face.
        const QStringList f = line.split(QLatin1Char('\t'));
        // Rows merge into one photo only while they follow each other; the same name further down
        // starts a second entry.
        if (photos.isEmpty() || photos.last().first != f.at(0))
            photos.append({f.at(0), {}});
        if (f.size() < 5) // a photo with no face to find
            continue;
        const double side = f.at(3).toDouble();
        photos.last().second.append(
            {QRectF(f.at(1).toDouble(), f.at(2).toDouble(), side, side), f.at(4) == QLatin1String("1")});
    }
    return photos;
}

QImage rasterise(const QString& pdf, int dpi, int page) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // Setting both -f and -l to the page picks that one page, and -singlefile makes pdftoppm write
    // prefix.png with no page number, the name read back below; the image is loaded before the
    // temporary folder is removed.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
         QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), pdf, prefix});
    // If pdftoppm fails, the file is missing and a null image is returned.
    return QImage(prefix + QStringLiteral(".png"));
}

QImage rasteriseArea(const QString& pdf, int dpi, const QRect& area) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("area"));
    // -x, -y, -W and -H crop in pixels at the given resolution; with no -f the first page is
    // taken.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-x"),
         QString::number(area.x()), QStringLiteral("-y"), QString::number(area.y()),
         QStringLiteral("-W"), QString::number(area.width()), QStringLiteral("-H"),
         QString::number(area.height()), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
         prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

QString cupsDir() {
    return qEnvironmentVariable("QUILLON_CUPS_DIR");
}

QString waitForJob(int id) {
    QFile conf(cupsDir() + QStringLiteral("/cupsd.conf"));
    conf.open(QIODevice::ReadOnly);
    // The private server's port is taken from its Listen line on 127.0.0.1.
    const QString port = QRegularExpression(QStringLiteral("Listen 127\\.0\\.0\\.1:(\\d+)"))
                             .match(QString::fromUtf8(conf.readAll()))
                             .captured(1);
    const QString uri = QStringLiteral("ipp://127.0.0.1:%1/jobs/%2").arg(port).arg(id);
    QDeadlineTimer deadline(120000);
    // Polls every 100 ms for up to two minutes; a pending, held or processing state, or no answer
    // at all, keeps it waiting.
    while (!deadline.hasExpired()) {
        QString out;
        run(QStringLiteral("ipptool"),
            {QStringLiteral("-tv"), uri, QStringLiteral("get-job-attributes.test")}, &out);
        const QString state = QRegularExpression(QStringLiteral("job-state \\(enum\\) = (\\S+)"))
                                  .match(out)
                                  .captured(1);
        // completed, aborted and canceled are the IPP job states after which a job no longer
        // changes.
        if (state == QLatin1String("completed") || state == QLatin1String("aborted") ||
            state == QLatin1String("canceled"))
            return state;
        QThread::msleep(100);
    }
    return QStringLiteral("timed out");
}

} // namespace quillon::test
