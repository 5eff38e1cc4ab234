// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the window, drawn here so that the program carries no
// picture files of its own.
#include "artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace quillon::artwork {

namespace {
const QColor Ink(0x1d, 0x3b, 0x57);
const QColor Accent(0xe0, 0x7a, 0x2e);
const QColor Paper(0xfb, 0xf8, 0xf2);

// A picture of `size` filled with a gradient from `from` at the top-left
// corner to `to` at `stop`.
QImage gradientImage(QSize size, QPointF stop, QColor from, QColor to) {
    QImage image(size, QImage::Format_RGB32);
    QLinearGradient g(QPointF(0, 0), stop);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    QPainter(&image).fillRect(image.rect(), g);
    return image;
}

QFont face(int pixels, bool bold) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}
} // namespace

QImage iconImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 48.0, side / 48.0);
    // A sheet of paper with six tiles, the last one turned to show the mirror.
    p.setPen(QPen(Ink, 2));
    p.setBrush(Paper);
    p.drawRoundedRect(QRectF(7, 2, 34, 44), 3, 3);
    p.setPen(Qt::NoPen);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            p.setBrush(r == 2 && c == 1 ? Accent : Ink);
            p.drawRect(QRectF(12 + c * 13, 7 + r * 12.5, 11, 10.5));
        }
    return image;
}

QIcon icon() {
    QIcon result;
    for (int side : {16, 32, 48})
        result.addPixmap(QPixmap::fromImage(iconImage(side)));
    return result;
}

QImage logo() {
    QImage image =
        gradientImage(QSize(1200, 810), QPointF(0, 810), Paper, QColor(0xf1, 0xe6, 0xd3));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // A row of tiles, the middle one mirrored.
    for (int i = 0; i < 5; ++i) {
        const QRectF tile(110 + i * 200, 90, 170, 170);
        p.setPen(Qt::NoPen);
        p.setBrush(i == 2 ? Accent : Ink);
        p.drawRoundedRect(tile, 14, 14);
        p.setFont(face(120, true));
        p.setPen(Paper);
        p.save();
        if (i == 2) {
            p.translate(tile.center());
            p.scale(-1, 1);
            p.translate(-tile.center());
        }
        p.drawText(tile, Qt::AlignCenter, QStringLiteral("Q"));
        p.restore();
    }
    p.setFont(face(210, true));
    p.setPen(Ink);
    p.drawText(QRectF(0, 290, 1200, 280), Qt::AlignCenter, QStringLiteral("Quillon"));
    p.setFont(face(72, false));
    p.setPen(Accent);
    p.drawText(QRectF(0, 580, 1200, 140), Qt::AlignCenter,
               QStringLiteral("fotos \u00b7 adesivos \u00b7 transfer"));
    return image;
}

QImage background() {
    QImage image = gradientImage(QSize(1301, 1223), QPointF(1301, 1223), QColor(0xd9, 0xe4, 0xec),
                                 QColor(0xa9, 0xbf, 0xcf));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Soft, scattered sheets in the distance.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 14; ++i) {
        const double x = (i * 397) % 1301, y = (i * 263) % 1223;
        p.save();
        p.translate(x, y);
        p.rotate((i * 37) % 50 - 25);
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawRect(QRectF(-110, -150, 220, 300));
        p.restore();
    }
    QRadialGradient light(300, 250, 700);
    light.setColorAt(0, QColor(255, 255, 255, 90));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), light);
    return image;
}

} // namespace quillon::artwork
