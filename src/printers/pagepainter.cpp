// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagepainter.h"

#include "runtimeerror.h"
#include "twips.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <cstdlib>

namespace quillon {

PagePainter::PagePainter(QPainter& painter, double deviceDpi, double pictureDpi)
    : m_painter(painter), m_pictureDpi(pictureDpi) {
    m_painter.scale(deviceDpi / TwipsPerInch, deviceDpi / TwipsPerInch);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

void PagePainter::paint(const Picture& picture, float x1, float y1, qint32 width1, qint32 height1,
                        const QRectF& source, bool turned) {
    if (picture.isNull())
        throw RuntimeError(ErrorCode::NoPicture,
                           QStringLiteral("Carregue uma imagem antes de imprimir."));
    if (width1 == 0 || height1 == 0)
        return;
    // A turned tile holds the upright picture: the tile's height is its width.
    const qint32 across = turned ? height1 : std::abs(width1);
    const qint32 down = turned ? std::abs(width1) : height1;
    const QSize wanted(int(std::ceil(across * m_pictureDpi / TwipsPerInch)),
                       int(std::ceil(down * m_pictureDpi / TwipsPerInch)));
    // The tiles of one picture have the same size and frame: one decode,
    // and one embedded image, serve all of them, however the sheet's
    // pictures take turns from tile to tile.
    const QString key = QStringLiteral("%1 %2x%3 %4 %5 %6 %7")
                            .arg(picture.handle())
                            .arg(wanted.width())
                            .arg(wanted.height())
                            .arg(source.x())
                            .arg(source.y())
                            .arg(source.width())
                            .arg(source.height());
    auto found = m_images.constFind(key);
    if (found == m_images.constEnd())
        found = m_images.insert(key, picture.part(source, wanted));
    const QImage& image = *found;
    m_painter.save();
    if (turned) {
        // The upright tile's top-left corner at the turned tile's
        // bottom-left, its top edge running up the left edge: a transform,
        // so the page still holds one image for all its tiles.
        const double left = width1 < 0 ? x1 + width1 : x1;
        m_painter.translate(left, y1 + height1);
        m_painter.rotate(-90);
        const bool mirror = width1 < 0;
        m_painter.translate(mirror ? across : 0, 0);
        m_painter.scale(double(mirror ? -across : across) / image.width(),
                        double(down) / image.height());
    } else {
        m_painter.translate(x1, y1);
        m_painter.scale(double(width1) / image.width(), double(height1) / image.height());
    }
    m_painter.drawImage(QPointF(0, 0), image);
    m_painter.restore();
}

void PagePainter::line(const QLineF& line, double width) {
    m_painter.save();
    m_painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
    m_painter.drawLine(line);
    m_painter.restore();
}

void PagePainter::text(const QPointF& at, const QString& text, double points) {
    m_painter.save();
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // In twips, whatever the device's resolution: 20 to the point.
    font.setPixelSize(int(std::lround(points * TwipsPerPoint)));
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    m_painter.drawText(at, text);
    m_painter.restore();
}

} // namespace quillon
