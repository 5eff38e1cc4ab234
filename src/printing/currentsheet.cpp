// SPDX-License-Identifier: GPL-3.0-or-later
#include "currentsheet.h"

#include "sheettext.h"

#include <algorithm>

namespace quillon {

const Tamanho& CurrentSheet::tamanho() const {
    return *tamanhoPorCodigo(m_tipo);
}

void CurrentSheet::choose(const Tamanho& tamanho) {
    if (tamanho.codigo != m_tipo || m_proprio)
        m_options.printed.clear();
    m_tipo = tamanho.codigo;
    m_proprio.reset();
    m_chosen = true;
}

void CurrentSheet::chooseOwn(const TamanhoProprio& tamanho) {
    if (!m_proprio || m_proprio->nome != tamanho.nome)
        m_options.printed.clear();
    m_proprio = tamanho;
    m_chosen = true;
}

QString CurrentSheet::nome() const {
    return m_proprio ? m_proprio->nome : tamanho().nome().toString();
}

void CurrentSheet::toggleTile(int index) {
    const int count = int(sheet().tiles.size());
    if (index < 0 || index >= count)
        return;
    if (m_options.printed.size() != count)
        m_options.printed = QVector<bool>(count, true);
    m_options.printed[index] = !m_options.printed[index];
}

void CurrentSheet::allTiles() {
    m_options.printed.clear();
}

void CurrentSheet::setCutMarks(bool on) {
    m_options.cutMarks = on;
}

void CurrentSheet::askPrinter(const QString& printer) {
    m_printer = printer;
    m_geometry.reset();
    m_problem.clear();
    m_asking = true;
}

void CurrentSheet::setGeometry(const QString& printer, const PrinterGeometry& geometry) {
    m_printer = printer;
    m_geometry = geometry;
    m_problem.clear();
    m_asking = false;
}

void CurrentSheet::setProblem(const QString& printer, const QString& problem) {
    m_printer = printer;
    m_geometry.reset();
    m_problem = problem;
    m_asking = false;
}

double CurrentSheet::tileAspect() const {
    if (m_proprio)
        return m_proprio->larguraMm / m_proprio->alturaMm;
    return double(tamanho().Largura) / tamanho().Altura;
}

void CurrentSheet::setPicture(QSize size) {
    m_picture = size;
    // The choice of frame stays; a frame by hand was the last picture's.
    if (m_mode == Enquadramento::Manual)
        m_mode = Enquadramento::Preencher;
    m_face.reset();
    m_faceSearched = false;
    m_faceProblem.clear();
    m_handRect.reset();
}

void CurrentSheet::setFrameMode(Enquadramento mode) {
    if (mode != Enquadramento::Manual)
        m_handRect.reset();
    // A frame by hand starts from what the tiles show now.
    if (mode == Enquadramento::Manual && m_mode != Enquadramento::Manual && !m_picture.isEmpty())
        m_hand = aMaoDe(frame(), m_picture, tileAspect());
    m_mode = mode;
}

void CurrentSheet::setFace(std::optional<Face> face, const QString& problem) {
    m_face = face;
    m_faceSearched = true;
    m_faceProblem = problem;
}

void CurrentSheet::setHandFrame(const QRectF& frame) {
    m_mode = Enquadramento::Manual;
    m_handRect = frame;
}

// A move or a zoom works on the tile's proportions, starting from the rectangle.
void CurrentSheet::handFromRect() {
    if (m_handRect)
        m_hand = aMaoDe(*m_handRect, m_picture, tileAspect());
    m_handRect.reset();
}

void CurrentSheet::moveFrame(QPointF delta) {
    setFrameMode(Enquadramento::Manual);
    handFromRect();
    // Kept where the frame can really go, so that dragging back starts at once.
    m_hand.centre = frame().translated(delta).center();
    m_hand = aMaoDe(enquadraAMao(m_picture, m_hand, tileAspect()), m_picture, tileAspect());
}

void CurrentSheet::zoomFrame(double factor) {
    setFrameMode(Enquadramento::Manual);
    handFromRect();
    m_hand.zoom = std::clamp(m_hand.zoom * factor, 0.02, 1.0);
}

QRectF CurrentSheet::frame() const {
    if (m_picture.isEmpty())
        return {};
    const QSizeF picture(m_picture);
    switch (m_mode) {
    case Enquadramento::Esticar:
        return QRectF(QPointF(), picture);
    case Enquadramento::Preencher:
        return recorteCentrado(picture, tileAspect());
    case Enquadramento::Rosto:
        return m_face ? enquadraRosto(picture, *m_face, tileAspect())
                      : recorteCentrado(picture, tileAspect());
    case Enquadramento::Manual:
        return m_handRect ? *m_handRect : enquadraAMao(picture, m_hand, tileAspect());
    }
    return {};
}

PrinterGeometry CurrentSheet::geometry() const {
    PrinterGeometry geometry = m_geometry ? *m_geometry : wholePageA4();
    if (!m_geometry)
        geometry.printer = m_printer;
    return geometry;
}

Sheet CurrentSheet::sheet() const {
    const PrinterGeometry geometry = this->geometry();
    SheetOptions options = m_options;
    // The whole picture goes without a source rectangle, as it always did.
    if (m_mode != Enquadramento::Esticar)
        options.frame = frame();
    return m_proprio ? montaFolhaPropria(*m_proprio, geometry, options)
                     : montaFolha(tamanho(), geometry, options);
}

QStringList CurrentSheet::lines(const Sheet& sheet, QSize picture) const {
    QStringList linhas;
    if (!m_chosen)
        linhas << QStringLiteral("Nenhum tamanho escolhido: Imprimir usa %1")
                      .arg(tamanho().nome().toString());
    const QRectF shown = frame();
    linhas << linhasDaFolha(sheet,
                            m_mode == Enquadramento::Esticar ? picture : shown.size().toSize());
    if (!picture.isEmpty()) {
        switch (m_mode) {
        case Enquadramento::Esticar:
            break;
        case Enquadramento::Preencher:
            linhas << QStringLiteral("Recorte centrado");
            break;
        case Enquadramento::Rosto:
            linhas << (!m_faceSearched ? QStringLiteral("Procurando o rosto...")
                       : m_face        ? QStringLiteral("Rosto enquadrado")
                       : !m_faceProblem.isEmpty()
                           ? QStringLiteral("Rosto não procurado (%1): recorte centrado")
                                 .arg(m_faceProblem)
                           : QStringLiteral("Nenhum rosto encontrado: recorte centrado"));
            break;
        case Enquadramento::Manual:
            linhas << QStringLiteral("Recorte à mão");
            break;
        }
        if (!m_options.mirror)
            linhas << QStringLiteral("Sem espelhar");
    }
    if (m_asking)
        linhas << QStringLiteral("Consultando a impressora %1...").arg(m_printer);
    if (!m_problem.isEmpty())
        linhas << QStringLiteral("Impressora não consultada: %1").arg(m_problem);
    return linhas;
}

} // namespace quillon
