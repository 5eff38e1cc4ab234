// SPDX-License-Identifier: GPL-3.0-or-later
#include "idcheck.h"

#include "frame.h"

#include <QLineF>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

QString number(double value, int decimals = 0) {
    static const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    return pt.toString(value, 'f', decimals);
}

double distance(QPointF a, QPointF b) {
    return QLineF(a, b).length();
}

} // namespace

double eyeOpening(const Face& face) {
    if (face.points.size() < 48)
        return -1;
    const auto& p = face.points;
    // Each eye: its corners (first and fourth point), two points on each lid.
    const auto opening = [&](int first) {
        const double width = distance(p[first], p[first + 3]);
        const double height =
            (distance(p[first + 1], p[first + 5]) + distance(p[first + 2], p[first + 4])) / 2;
        return width > 0 ? height / width : 0.0;
    };
    return (opening(36) + opening(42)) / 2;
}

double faceTurn(const Face& face) {
    if (face.points.size() < 31)
        return 0;
    const auto& p = face.points;
    // Along the line from jaw end to jaw end: a face turned away shows less
    // of one cheek, and its nose moves towards that end.
    const QPointF left = p[0], right = p[16];
    const QPointF along = right - left;
    const double length2 = QPointF::dotProduct(along, along);
    if (length2 <= 0)
        return 0;
    const double t = QPointF::dotProduct(p[30] - left, along) / length2;
    return std::clamp(2 * t - 1, -1.0, 1.0);
}

double headMm(const Examination& e) {
    if (!e.face || !e.idDocument || e.frame.isEmpty())
        return 0;
    const double top = measuredTop(*e.face, e.top, e.idDocument->withHair);
    return (e.face->chin.y() - top) / e.frame.height() * e.idDocument->heightMm;
}

QStringList examine(const Examination& e) {
    QStringList sheetWarnings;
    const double heightMm = e.idDocument ? e.idDocument->heightMm : e.heightMm;
    if (e.frame.isEmpty() || heightMm <= 0)
        return sheetWarnings;
    const double dpi = e.frame.height() / (heightMm / 25.4);
    if (dpi < MinDocumentDpi)
        sheetWarnings << QStringLiteral(
                             "A foto dá só %1 dpi no tamanho %2 (o mínimo é %3): use uma foto "
                             "maior, ou tirada mais perto da pessoa.")
                             .arg(number(dpi), e.idDocument ? QStringLiteral("do documento")
                                                            : QStringLiteral("do quadro"))
                             .arg(number(MinDocumentDpi));
    // A face framed without a document: only how sharp it can print.
    if (!e.idDocument)
        return sheetWarnings;
    const IdDocument& d = *e.idDocument;
    if (e.searched && !e.face) {
        sheetWarnings << QStringLiteral(
            "Nenhum rosto encontrado: o documento pede uma foto de frente, "
            "com o rosto inteiro à vista.");
        return sheetWarnings;
    }
    if (!e.face)
        return sheetWarnings;
    // The control that replaces the background, where the warning is read.
    const QString backgroundControl = e.where == Said::InTheWindow
                                          ? QStringLiteral("\u201cFundo\u201d")
                                          : QStringLiteral("--background");
    const QString plainWord =
        QStringLiteral("um fundo liso (%1), que completa o espa\u00e7o que falta")
            .arg(backgroundControl);
    // Said of a frame the program chose (a frame by hand is never adjusted).
    if (e.adjusted && e.roomBeyond)
        sheetWarnings << QStringLiteral(
            "A foto acaba logo abaixo do queixo: o rosto ficou mais baixo no documento do que "
            "ele pede. Use uma foto que mostre o pescoço e os ombros.");
    else if (e.adjusted)
        sheetWarnings << QStringLiteral(
                             "A foto é justa demais para este documento: foi usado o "
                             "enquadramento mais próximo que mostra a cabeça inteira. Use uma "
                             "foto com mais espaço em volta da cabeça, ou %1.")
                             .arg(plainWord);
    const double head = headMm(e);
    if (head < d.headMinMm - 0.05 || head > d.headMaxMm + 0.05) {
        QString advice;
        if (e.byHand)
            advice = head < d.headMinMm ? QStringLiteral("aproxime o enquadramento")
                                        : QStringLiteral("afaste o enquadramento");
        else
            advice = head < d.headMinMm
                         ? QStringLiteral("use uma foto tirada mais perto da pessoa")
                         : QStringLiteral("use uma foto com mais espaço em volta da cabeça");
        sheetWarnings << QStringLiteral(
                             "A cabeça mede %1 mm do queixo ao alto da cabeça; o documento "
                             "pede de %2 a %3 mm: %4.")
                             .arg(number(head, 1), number(d.headMinMm, 1), number(d.headMaxMm, 1),
                                  advice);
    }
    if (d.hasEyeLine()) {
        const QPointF eyes = (e.face->leftEye + e.face->rightEye) / 2;
        const double up = (e.frame.bottom() - eyes.y()) / e.frame.height() * d.heightMm;
        if (up < d.eyesMinMm - 0.05 || up > d.eyesMaxMm + 0.05) {
            QString advice;
            if (e.byHand)
                advice = up < d.eyesMinMm ? QStringLiteral("desça o enquadramento")
                                          : QStringLiteral("suba o enquadramento");
            else
                advice = QStringLiteral("use uma foto com mais espaço em volta da cabeça");
            sheetWarnings << QStringLiteral("Os olhos ficam a %1 mm da borda de baixo; o "
                                            "documento pede de %2 a %3 mm: %4.")
                                 .arg(number(up, 1), number(d.eyesMinMm, 1),
                                      number(d.eyesMaxMm, 1), advice);
        }
    }
    if (!e.levelled && std::abs(e.tilt) > MaxTiltDegrees)
        sheetWarnings << QStringLiteral(
                             "Os olhos estão inclinados %1 graus: ligue \u201cNivelar os "
                             "olhos\u201d, ou tire outra foto com a cabeça reta.")
                             .arg(number(std::abs(e.tilt), 1));
    if (std::abs(faceTurn(*e.face)) > TurnedAbove)
        sheetWarnings << QStringLiteral(
            "O rosto está virado para o lado: a pessoa deve olhar de frente "
            "para a câmera.");
    if (const double eyes = eyeOpening(*e.face); eyes >= 0 && eyes < ClosedEyesBelow)
        sheetWarnings << QStringLiteral(
            "Os olhos parecem fechados: tire outra foto, com os olhos bem "
            "abertos.");
    if (e.background == Background::Keep && e.backgroundSpread > BusyBackgroundSpread)
        sheetWarnings << QStringLiteral("O fundo não é liso: troque-o por um fundo liso (%1), ou "
                                        "fotografe contra uma parede lisa.")
                             .arg(backgroundControl);
    if (e.background != Background::Keep && e.clothesLost > ClothesLostAbove)
        sheetWarnings << QStringLiteral(
            "O fundo novo pode ter levado parte da roupa (a roupa e o fundo têm cores "
            "parecidas): confira a foto na folha antes de imprimir; se faltar roupa, "
            "fotografe contra uma parede de cor diferente da roupa.");
    if (e.background != Background::Keep && e.faceLost > FaceLostAbove)
        sheetWarnings << QStringLiteral(
            "O fundo novo pode ter apagado parte do rosto (o rosto e o fundo têm cores "
            "parecidas, ou há outra pessoa perto): confira a foto na folha antes de imprimir; "
            "se faltar, fotografe contra uma parede lisa de cor diferente da pele e do cabelo.");
    if (!takesBackground(d, e.background))
        sheetWarnings << QStringLiteral("O documento pede fundo %1, não %2: escolha outro fundo.")
                             .arg(d.background, backgroundName(e.background));
    if (e.sharpness >= 0 && e.sharpness < BlurredBelow)
        sheetWarnings << QStringLiteral(
            "A foto parece desfocada ou tremida: tire outra, com o foco no "
            "rosto.");
    return sheetWarnings;
}

} // namespace quillon
