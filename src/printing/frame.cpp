// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace quillon {

QRectF recorteCentrado(QSizeF picture, double aspect) {
    QSizeF size(picture.height() * aspect, picture.height());
    if (size.width() > picture.width())
        size = QSizeF(picture.width(), picture.width() / aspect);
    return QRectF(
        QPointF((picture.width() - size.width()) / 2, (picture.height() - size.height()) / 2),
        size);
}

QRectF dentroDaFoto(QRectF frame, QSizeF picture) {
    const double shrink =
        std::min({1.0, picture.width() / frame.width(), picture.height() / frame.height()});
    if (shrink < 1) {
        const QPointF centre = frame.center();
        frame.setSize(frame.size() * shrink);
        frame.moveCenter(centre);
    }
    frame.moveLeft(std::clamp(frame.left(), 0.0, picture.width() - frame.width()));
    frame.moveTop(std::clamp(frame.top(), 0.0, picture.height() - frame.height()));
    return frame;
}

QRectF enquadraRosto(QSizeF picture, const Face& face, double aspect) {
    const QPointF eyes = (face.leftEye + face.rightEye) / 2;
    const double eyesToChin = std::max(1.0, face.chin.y() - eyes.y());
    const double head = eyesToChin * (1 + CrownOverChin);
    const double height = head / HeadOfTile;
    const QRectF ideal(eyes.x() - height * aspect / 2, eyes.y() - EyeLineFromTop * height,
                       height * aspect, height);
    return dentroDaFoto(ideal, picture);
}

QRectF enquadraAMao(QSizeF picture, const FrameByHand& hand, double aspect) {
    const QSizeF largest = recorteCentrado(picture, aspect).size();
    const double zoom = std::clamp(hand.zoom, 0.02, 1.0);
    QRectF frame(QPointF(), largest * zoom);
    frame.moveCenter(hand.centre);
    return dentroDaFoto(frame, picture);
}

FrameByHand aMaoDe(QRectF frame, QSizeF picture, double aspect) {
    const QSizeF largest = recorteCentrado(picture, aspect).size();
    return {frame.center(), std::clamp(frame.height() / largest.height(), 0.02, 1.0)};
}

QString nomeDoEnquadramento(Enquadramento e) {
    switch (e) {
    case Enquadramento::Esticar:
        return QStringLiteral("Esticar");
    case Enquadramento::Preencher:
        return QStringLiteral("Preencher");
    case Enquadramento::Rosto:
        return QStringLiteral("Rosto");
    case Enquadramento::Manual:
        return QStringLiteral("À mão");
    }
    return {};
}

std::optional<FrameChoice> leEnquadramento(const QString& text) {
    if (text == QLatin1String("stretch"))
        return FrameChoice{Enquadramento::Esticar, {}};
    if (text == QLatin1String("fill"))
        return FrameChoice{Enquadramento::Preencher, {}};
    if (text == QLatin1String("face"))
        return FrameChoice{Enquadramento::Rosto, {}};
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v[i]))
            return std::nullopt;
    }
    return FrameChoice{Enquadramento::Manual, QRectF(v[0], v[1], v[2], v[3])};
}

} // namespace quillon
