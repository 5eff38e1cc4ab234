// SPDX-License-Identifier: GPL-3.0-or-later
#include "idcheck.h"

#include "frame.h"

#include <QLineF>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

QString numero(double value, int decimals = 0) {
    static const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    return pt.toString(value, 'f', decimals);
}

double distance(QPointF a, QPointF b) {
    return QLineF(a, b).length();
}

} // namespace

double aberturaDosOlhos(const Face& face) {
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

double giroDoRosto(const Face& face) {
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

double cabecaMm(const Exame& e) {
    if (!e.face || !e.documento || e.frame.isEmpty())
        return 0;
    const double top = topoMedido(*e.face, e.topo, e.documento->comCabelo);
    return (e.face->chin.y() - top) / e.frame.height() * e.documento->alturaMm;
}

QStringList examina(const Exame& e) {
    QStringList avisos;
    const double alturaMm = e.documento ? e.documento->alturaMm : e.alturaMm;
    if (e.frame.isEmpty() || alturaMm <= 0)
        return avisos;
    const double dpi = e.frame.height() / (alturaMm / 25.4);
    if (dpi < MinDocumentDpi)
        avisos << QStringLiteral("A foto dá só %1 dpi no tamanho %2 (o mínimo é %3): use uma foto "
                                 "maior, ou tirada mais perto da pessoa.")
                      .arg(numero(dpi),
                           e.documento ? QStringLiteral("do documento")
                                       : QStringLiteral("do quadro"))
                      .arg(numero(MinDocumentDpi));
    // A face framed without a document: only how sharp it can print.
    if (!e.documento)
        return avisos;
    const Documento& d = *e.documento;
    if (e.procurado && !e.face) {
        avisos << QStringLiteral("Nenhum rosto encontrado: o documento pede uma foto de frente, "
                                 "com o rosto inteiro à vista.");
        return avisos;
    }
    if (!e.face)
        return avisos;
    if (e.ajustado)
        avisos << QStringLiteral("Falta foto em volta da cabeça para o enquadramento do "
                                 "documento: foi usado o mais próximo que cabe. Use uma foto com "
                                 "mais espaço em volta da pessoa.");
    const double head = cabecaMm(e);
    if (head < d.cabecaMinMm - 0.05 || head > d.cabecaMaxMm + 0.05)
        avisos << QStringLiteral("A cabeça mede %1 mm do queixo ao alto da cabeça; o documento "
                                 "pede de %2 a %3 mm: %4.")
                      .arg(numero(head, 1), numero(d.cabecaMinMm, 1), numero(d.cabecaMaxMm, 1),
                           head < d.cabecaMinMm ? QStringLiteral("aproxime o enquadramento")
                                                : QStringLiteral("afaste o enquadramento"));
    if (!e.nivelado && std::abs(e.inclinacao) > MaxTiltDegrees)
        avisos << QStringLiteral("Os olhos estão inclinados %1 graus: ligue \u201cNivelar os "
                                 "olhos\u201d, ou tire outra foto com a cabeça reta.")
                      .arg(numero(std::abs(e.inclinacao), 1));
    if (std::abs(giroDoRosto(*e.face)) > TurnedAbove)
        avisos << QStringLiteral("O rosto está virado para o lado: a pessoa deve olhar de frente "
                                 "para a câmera.");
    if (const double olhos = aberturaDosOlhos(*e.face); olhos >= 0 && olhos < ClosedEyesBelow)
        avisos << QStringLiteral("Os olhos parecem fechados: tire outra foto, com os olhos bem "
                                 "abertos.");
    if (e.fundo == Fundo::Manter && e.fundoIrregular > BusyBackgroundSpread)
        avisos << QStringLiteral("O fundo não é liso: troque-o por um fundo liso "
                                 "(\u201cFundo\u201d; --background na linha de comando), ou "
                                 "fotografe contra uma parede lisa.");
    if (!aceitaFundo(d, e.fundo))
        avisos << QStringLiteral("O documento pede fundo %1, não %2: escolha outro fundo.")
                      .arg(d.fundo, nomeDoFundo(e.fundo));
    if (e.nitidez >= 0 && e.nitidez < BlurredBelow)
        avisos << QStringLiteral("A foto parece desfocada ou tremida: tire outra, com o foco no "
                                 "rosto.");
    return avisos;
}

} // namespace quillon
