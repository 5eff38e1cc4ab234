// SPDX-License-Identifier: GPL-3.0-or-later
#include "currentsheet.h"

#include "idcheck.h"
#include "sharing.h"
#include "sheettext.h"
#include "twips.h"

#include <algorithm>

namespace quillon {

const Tamanho& CurrentSheet::tamanho() const {
    return *tamanhoPorCodigo(m_tipo);
}

void CurrentSheet::choose(const Tamanho& tamanho) {
    leaveDocument();
    if (tamanho.codigo != m_tipo || m_proprio) {
        m_options.printed.clear();
        m_porMao.clear();
    }
    m_tipo = tamanho.codigo;
    m_proprio.reset();
    m_chosen = true;
}

void CurrentSheet::chooseOwn(const TamanhoProprio& tamanho) {
    leaveDocument();
    if (!m_proprio || m_proprio->nome != tamanho.nome) {
        m_options.printed.clear();
        m_porMao.clear();
    }
    m_proprio = tamanho;
    m_chosen = true;
}

// Another layout: no document's photos any more. The eyes are no longer
// levelled, and the tiles mirror again if they did before the document.
void CurrentSheet::leaveDocument() {
    if (!m_documento)
        return;
    m_documento = nullptr;
    lookAgain();
    m_options.mirror = m_mirrorSemDocumento;
}

QString CurrentSheet::nome() const {
    return m_documento && m_proprio ? nome(sheet()) : nome(Sheet());
}

QString CurrentSheet::nome(const Sheet& laid) const {
    // A document's sheet, by what it holds: "8 fotos icao-35x45 em 10x15".
    if (m_documento && m_proprio)
        return QStringLiteral("%1 fotos %2 em %3")
            .arg(laid.printedTiles())
            .arg(m_documento->codigo, m_proprio->papel);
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

void CurrentSheet::giveTile(int index, int picture) {
    if (index < 0 || index >= sheet().tiles.size() || picture < 0 || picture >= m_pictures.size())
        return;
    if (m_porMao.value(index, -1) == picture)
        m_porMao.remove(index);
    else
        m_porMao.insert(index, picture);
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
    // A document's photos go on the paper this printer has for them.
    if (m_documento && m_proprio && m_papelAutomatico)
        m_proprio->papel = papelParaDocumento(geometry);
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

void CurrentSheet::setPicture(QSize size, const QString& path) {
    p().size = size;
    p().path = path;
    // The choice of frame stays; a frame by hand was the last picture's.
    // A document's photos are all framed on the face.
    if (p().mode == Enquadramento::Manual)
        p().mode = m_documento ? Enquadramento::Rosto : Enquadramento::Preencher;
    p().face.reset();
    p().faceSearched = false;
    p().faceProblem.clear();
    p().handRect.reset();
    p().retratado = false;
    p().topo.reset();
    p().nivel = {};
}

void CurrentSheet::setFrameMode(Enquadramento mode) {
    if (mode != Enquadramento::Manual)
        p().handRect.reset();
    // A frame by hand starts from what the tiles show now.
    if (mode == Enquadramento::Manual && p().mode != Enquadramento::Manual && !p().size.isEmpty())
        p().hand = aMaoDe(frame(), p().size, tileAspect());
    p().mode = mode;
}

void CurrentSheet::setFace(std::optional<Face> face, const QString& problem) {
    setFace(m_selected, face, problem);
}

void CurrentSheet::setFace(int index, std::optional<Face> face, const QString& problem) {
    if (index < 0 || index >= m_pictures.size())
        return;
    m_pictures[index].face = face;
    m_pictures[index].faceSearched = true;
    m_pictures[index].faceProblem = problem;
    // Not made ready: the picture prints as loaded.
    m_pictures[index].retratado = false;
    m_pictures[index].topo.reset();
    m_pictures[index].nivel = {};
}

void CurrentSheet::setRetrato(int index, const Retrato& retrato) {
    if (index < 0 || index >= m_pictures.size())
        return;
    Imagem& imagem = m_pictures[index];
    imagem.face = retrato.face;
    imagem.faceSearched = true;
    imagem.faceProblem.clear();
    imagem.retratado = true;
    imagem.topo = retrato.topo;
    imagem.nivel = {retrato.angle, retrato.pivot};
    imagem.inclinacao = retrato.inclinacao;
    imagem.fundoIrregular = retrato.fundoIrregular;
    imagem.nitidez = retrato.nitidez;
}

// The faces are found again and their pictures made ready as now chosen;
// until each answer comes, the picture stays as it was made, so that the
// sheet does not jump to a centred crop and back.
void CurrentSheet::lookAgain() {
    for (Imagem& imagem : m_pictures)
        if (imagem.mode == Enquadramento::Rosto || imagem.retratado) {
            imagem.faceSearched = false;
            // Not framed on its face and no document's: nothing will look
            // at it again, and it prints as it was taken.
            if (imagem.mode != Enquadramento::Rosto && !m_documento) {
                imagem.retratado = false;
                imagem.face.reset();
                imagem.topo.reset();
                imagem.nivel = {};
            }
        }
}

void CurrentSheet::chooseDocument(const Documento* documento, const QString& papel,
                                  bool sempreEmPe) {
    if (!documento) {
        leaveDocument();
        return;
    }
    TamanhoProprio t;
    t.nome = documento->codigo;
    m_papelAutomatico = papel.isEmpty();
    t.papel = m_papelAutomatico ? papelParaDocumento(geometry()) : papel;
    t.larguraMm = documento->larguraMm;
    t.alturaMm = documento->alturaMm;
    t.sempreEmPe = sempreEmPe;
    chooseOwn(t);
    if (!m_documento)
        m_mirrorSemDocumento = m_options.mirror;
    m_documento = documento;
    // A document's photo shows the person as they are seen.
    m_options.mirror = false;
    for (Imagem& imagem : m_pictures) {
        imagem.mode = Enquadramento::Rosto;
        imagem.handRect.reset();
    }
    lookAgain();
}

void CurrentSheet::setNivelar(bool on) {
    if (on != m_nivelar && m_documento)
        lookAgain();
    m_nivelar = on;
}

void CurrentSheet::setFundo(Fundo fundo) {
    if (fundo != m_fundo)
        lookAgain();
    m_fundo = fundo;
}

Retoque CurrentSheet::retoque() const {
    return {m_documento && m_nivelar, corDoFundo(m_fundo), m_documento != nullptr};
}

QStringList CurrentSheet::avisos(int index) const {
    if (index < 0 || index >= m_pictures.size())
        return {};
    const Imagem& imagem = m_pictures.at(index);
    // Without a document, a picture framed on its face found is judged by
    // its resolution: a small face enlarged to a tile prints soft.
    if (imagem.size.isEmpty() ||
        (!m_documento && !(imagem.mode == Enquadramento::Rosto && imagem.face)))
        return {};
    if (m_documento &&
        (imagem.mode == Enquadramento::Esticar || imagem.mode == Enquadramento::Preencher))
        return {QStringLiteral("O documento pede a foto enquadrada no rosto: escolha "
                               "\u201cRosto\u201d (ou ajuste à mão em \u201cFolha\u201d).")};
    Exame e;
    e.documento = m_documento;
    e.alturaMm = m_proprio ? m_proprio->alturaMm : tamanho().Altura * 25.4 / TwipsPerInch;
    e.pictureSize = QSizeF(imagem.size);
    bool ajustado = false;
    e.frame = frameOf(imagem, &ajustado);
    e.ajustado = ajustado;
    e.aMao = imagem.mode == Enquadramento::Manual;
    e.face = imagem.face;
    e.procurado = imagem.faceSearched;
    e.topo = imagem.topo;
    e.inclinacao = imagem.inclinacao;
    e.nivelado = m_nivelar && imagem.retratado;
    e.fundo = m_fundo;
    e.fundoIrregular = imagem.fundoIrregular;
    e.nitidez = imagem.nitidez;
    return examina(e);
}

void CurrentSheet::setHandFrame(const QRectF& frame) {
    p().mode = Enquadramento::Manual;
    p().handRect = frame;
}

// A move or a zoom works on the tile's proportions, starting from the rectangle.
void CurrentSheet::handFromRect() {
    if (p().handRect)
        p().hand = aMaoDe(*p().handRect, p().size, tileAspect());
    p().handRect.reset();
}

void CurrentSheet::moveFrame(QPointF delta) {
    setFrameMode(Enquadramento::Manual);
    handFromRect();
    // Kept where the frame can really go, so that dragging back starts at once.
    p().hand.centre = frame().translated(delta).center();
    p().hand = aMaoDe(enquadraAMao(p().size, p().hand, tileAspect(), p().nivel), p().size,
                      tileAspect());
}

void CurrentSheet::zoomFrame(double factor) {
    setFrameMode(Enquadramento::Manual);
    handFromRect();
    p().hand.zoom = std::clamp(p().hand.zoom * factor, 0.02, 1.0);
}

QRectF CurrentSheet::frame() const {
    return frameOf(p());
}

QRectF CurrentSheet::frameOf(const Imagem& imagem) const {
    return frameOf(imagem, nullptr);
}

QRectF CurrentSheet::frameOf(const Imagem& imagem, bool* ajustado) const {
    if (imagem.size.isEmpty())
        return {};
    const QSizeF picture(imagem.size);
    // A levelled picture's frames keep clear of the corners its turn brought in.
    const Nivel& nivel = imagem.nivel;
    switch (imagem.mode) {
    case Enquadramento::Esticar:
        return QRectF(QPointF(), picture);
    case Enquadramento::Preencher:
        return dentroDaFoto(recorteCentrado(picture, tileAspect()), picture, nivel);
    case Enquadramento::Rosto:
        if (!imagem.face)
            return recorteCentrado(picture, tileAspect());
        if (m_documento)
            return enquadraDocumento(picture, *imagem.face, tileAspect(), imagem.topo,
                                     faixasDe(*m_documento), nivel, ajustado);
        return enquadraRosto(picture, *imagem.face, tileAspect(), imagem.topo, nivel);
    case Enquadramento::Manual:
        return imagem.handRect ? *imagem.handRect
                               : enquadraAMao(picture, imagem.hand, tileAspect(), nivel);
    }
    return {};
}

int CurrentSheet::addPicture(QSize size, const QString& path) {
    if (pictureCount() == 0) {
        setPicture(size, path);
        return m_selected;
    }
    Imagem imagem;
    imagem.size = size;
    imagem.path = path;
    imagem.mode = m_documento                             ? Enquadramento::Rosto
                  : p().mode == Enquadramento::Manual ? Enquadramento::Preencher
                                                      : p().mode;
    m_pictures << imagem;
    m_selected = int(m_pictures.size()) - 1;
    return m_selected;
}

void CurrentSheet::removePicture(int index) {
    if (index < 0 || index >= m_pictures.size())
        return;
    if (m_pictures.size() == 1) {
        const Enquadramento mode = p().mode;
        m_pictures[0] = Imagem();
        m_pictures[0].mode = mode == Enquadramento::Manual ? Enquadramento::Preencher : mode;
        return;
    }
    m_pictures.removeAt(index);
    QMap<int, int> porMao;
    for (auto it = m_porMao.cbegin(); it != m_porMao.cend(); ++it)
        if (it.value() != index)
            porMao.insert(it.key(), it.value() > index ? it.value() - 1 : it.value());
    // One picture fills every tile again.
    m_porMao = m_pictures.size() > 1 ? porMao : QMap<int, int>();
    m_selected =
        std::min(m_selected > index ? m_selected - 1 : m_selected, int(m_pictures.size()) - 1);
}

void CurrentSheet::movePicture(int from, int to) {
    if (from < 0 || to < 0 || from >= m_pictures.size() || to >= m_pictures.size())
        return;
    const bool selected = m_selected == from;
    m_pictures.move(from, to);
    // The tiles given by hand keep their pictures, wherever those now stand.
    for (int& picture : m_porMao) {
        if (picture == from)
            picture = to;
        else if (from < picture && picture <= to)
            --picture;
        else if (to <= picture && picture < from)
            ++picture;
    }
    if (selected)
        m_selected = to;
    else if (from < m_selected && to >= m_selected)
        --m_selected;
    else if (from > m_selected && to <= m_selected)
        ++m_selected;
}

void CurrentSheet::selectPicture(int index) {
    if (index >= 0 && index < m_pictures.size())
        m_selected = index;
}

int CurrentSheet::pictureCount() const {
    return m_pictures.size() == 1 && m_pictures.first().size.isEmpty() ? 0 : int(m_pictures.size());
}

void CurrentSheet::setCount(int index, int count) {
    if (index >= 0 && index < m_pictures.size())
        m_pictures[index].count = std::max(0, count);
}

// Until the printer's papers are known, a page printable to its edges, as a
// file's: shown, never printed, and no paper looked for on it.
PrinterGeometry CurrentSheet::geometry() const {
    return m_geometry ? *m_geometry : wholePageA4();
}

Sheet CurrentSheet::sheet() const {
    return sheets().first();
}

QVector<Sheet> CurrentSheet::sheets() const {
    const PrinterGeometry geometry = this->geometry();
    SheetOptions options = m_options;
    auto lay = [&](const SheetOptions& o) {
        return m_proprio ? montaFolhaPropria(*m_proprio, geometry, o)
                         : montaFolha(tamanho(), geometry, o);
    };
    // The whole picture goes without a source rectangle, as it always did.
    QVector<QRectF> frames;
    for (const Imagem& imagem : m_pictures)
        frames << (imagem.mode == Enquadramento::Esticar ? QRectF() : frameOf(imagem));
    options.frame = frames.first();
    if (m_pictures.size() == 1)
        return {lay(options)};
    // Several pictures share the tiles, over as many sheets as their numbers need.
    options.frames = frames;
    const Sheet grid = lay(options);
    QVector<int> counts;
    for (const Imagem& imagem : m_pictures)
        counts << imagem.count;
    // Tiles given a picture by hand, on the first sheet, are outside the
    // sharing: the numbers of tiles count the others.
    Sheet shared = grid;
    QMap<int, int> porMao;
    for (auto it = m_porMao.cbegin(); it != m_porMao.cend(); ++it)
        if (it.key() < grid.tiles.size() && grid.printed.at(it.key()) &&
            it.value() < m_pictures.size()) {
            shared.printed[it.key()] = false;
            porMao.insert(it.key(), it.value());
        }
    const Reparticao reparticao = reparte(shared, counts);
    if (reparticao.folhas.isEmpty() && porMao.isEmpty())
        return {grid};
    // The pictures in the order the sharing gives them, laid again: the
    // first sheet on the tiles left to it, the next ones on every tile.
    auto emLeitura = [](const Sheet& s) {
        QVector<int> lugares;
        for (int i = 0; i < s.tiles.size(); ++i)
            if (s.printed.at(i))
                lugares << i;
        std::sort(lugares.begin(), lugares.end(),
                  [&](int a, int b) { return s.numbers.value(a) < s.numbers.value(b); });
        return lugares;
    };
    const QVector<int> lugaresDaPrimeira = emLeitura(shared);
    const QVector<int> lugares = emLeitura(grid);
    QVector<int> sequencia;
    for (const QVector<int>& folha : reparticao.folhas)
        for (int lugar : lugaresDaPrimeira)
            if (folha.at(lugar) >= 0)
                sequencia << folha.at(lugar);
    QVector<QVector<int>> pictureOf{QVector<int>(grid.tiles.size(), -1)};
    for (auto it = porMao.cbegin(); it != porMao.cend(); ++it)
        pictureOf[0][it.key()] = it.value();
    qsizetype k = 0;
    for (int lugar : lugaresDaPrimeira)
        if (k < sequencia.size())
            pictureOf[0][lugar] = sequencia.at(k++);
    while (k < sequencia.size() && !lugares.isEmpty()) {
        QVector<int> folha(grid.tiles.size(), -1);
        for (int lugar : lugares)
            if (k < sequencia.size())
                folha[lugar] = sequencia.at(k++);
        pictureOf << folha;
    }
    QVector<Sheet> folhas;
    options.folhas = int(pictureOf.size());
    for (int f = 0; f < pictureOf.size(); ++f) {
        options.pictureOf = pictureOf.at(f);
        options.folha = f + 1;
        folhas << lay(options);
    }
    return folhas;
}

QVector<int> CurrentSheet::tilesOf(const QVector<Sheet>& folhas) const {
    QVector<int> tiles(m_pictures.size(), 0);
    for (const Sheet& folha : folhas)
        for (int i = 0; i < folha.tiles.size(); ++i)
            if (folha.printed.at(i) && folha.pictureAt(i) >= 0 && folha.pictureAt(i) < tiles.size())
                ++tiles[folha.pictureAt(i)];
    return tiles;
}

QStringList CurrentSheet::picturesLines(const QVector<Sheet>& folhas) const {
    if (pictureCount() < 2)
        return {};
    QStringList linhas;
    if (folhas.size() > 1)
        linhas << QStringLiteral("%1 folhas").arg(folhas.size());
    const QVector<int> tiles = tilesOf(folhas);
    for (int i = 0; i < tiles.size(); ++i)
        if (tiles.at(i) == 0)
            linhas << QStringLiteral("Aviso: a imagem %1 ficou sem quadro").arg(i + 1);
    return linhas;
}

QStringList CurrentSheet::lines(const Sheet& sheet, QSize picture) const {
    QStringList linhas;
    if (!m_chosen)
        linhas << QStringLiteral("Nenhum tamanho escolhido: Imprimir usa %1")
                      .arg(tamanho().nome().toString());
    const QRectF shown = frame();
    linhas << linhasDaFolha(sheet,
                            p().mode == Enquadramento::Esticar ? picture : shown.size().toSize());
    if (!picture.isEmpty()) {
        switch (p().mode) {
        case Enquadramento::Esticar:
            break;
        case Enquadramento::Preencher:
            linhas << QStringLiteral("Recorte centrado");
            break;
        case Enquadramento::Rosto:
            // A document's photo without a face is said among its warnings.
            if (m_documento && p().faceSearched && !p().face && p().faceProblem.isEmpty())
                break;
            linhas << (!p().faceSearched ? QStringLiteral("Procurando o rosto...")
                       : p().face        ? QStringLiteral("Rosto enquadrado")
                       : !p().faceProblem.isEmpty()
                           ? QStringLiteral("Rosto não procurado (%1): recorte centrado")
                                 .arg(p().faceProblem)
                           : QStringLiteral("Nenhum rosto encontrado: recorte centrado"));
            if (m_fundo != Fundo::Manter && p().face)
                linhas << QStringLiteral("Fundo trocado por %1").arg(nomeDoFundo(m_fundo));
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
