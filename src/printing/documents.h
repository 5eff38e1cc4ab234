// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "papergeometry.h"

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace quillon {

/** The background an ID photo gets: the picture's own, or a plain colour. */
enum class Fundo { Manter, Branco, Cinza, Azul };
/** The colour of a plain background; invalid for "manter". */
QColor corDoFundo(Fundo fundo);
/** "manter", "branco", "cinza claro", "azul claro": as the window's list reads. */
QString nomeDoFundo(Fundo fundo);
/** The command line's words: keep, white, grey, blue. */
std::optional<Fundo> leFundo(const QString& text);
/** The command line's word for `fundo`. */
QString palavraDoFundo(Fundo fundo);

/**
 * A document's photo, as the authority that issues the document measures
 * it. Lengths in millimetres; the head from the bottom of the chin to the
 * top of the head.
 */
struct Documento {
    QString codigo; ///< "icao-35x45": what --id takes
    QString nome;   ///< what the window's list shows
    double larguraMm = 0, alturaMm = 0;
    double cabecaMinMm = 0, cabecaMaxMm = 0;
    /**
     * Whether the rule measures the head to the top of the hair (or of a
     * hat worn for religious reasons) rather than to the top of the skull.
     */
    bool comCabelo = true;
    /** The eye line's height above the photo's bottom edge; 0, 0 where the rule sets none. */
    double olhosMinMm = 0, olhosMaxMm = 0;
    QString fundo; ///< the background the rule asks, in its words
    /** The plain backgrounds the rule takes, as bits of 1 << Fundo. */
    unsigned fundos = 1u << unsigned(Fundo::Branco);

    QSizeF quadroMm() const { return {larguraMm, alturaMm}; }
    bool temOlhos() const { return olhosMaxMm > 0; }
};

/** Every document the program knows, in the order the window lists them. */
const QVector<Documento>& documentos();
/** The document of `codigo`; nullptr for none. */
const Documento* documento(const QString& codigo);

/**
 * Where a document puts the head in its tile, as shares of the tile's
 * height from its top: the middle of the document's bands.
 */
struct FaixasDoRosto {
    double cabeca = 0.75; ///< chin to the top of the head
    bool comCabelo = true;
    /** The eye line below the top; none: the head is placed by the space above it. */
    std::optional<double> olhos;
    /** The space above the top of the hair, as a share of the height the head leaves. */
    double acimaDoQueSobra = 0.4;
};
FaixasDoRosto faixasDe(const Documento& documento);

/**
 * The paper a document's photos go on by default: 10 x 15 photo paper,
 * which a shop prints ID photos on, where the printer has it (a file's
 * page always), else A4.
 */
QString papelParaDocumento(const PrinterGeometry& printer);

/** Whether the document's rule takes `fundo` (the photo's own background is judged apart). */
bool aceitaFundo(const Documento& documento, Fundo fundo);

/**
 * One line a document, as `--list-ids` says them: its code, its name, and
 * what its rule measures.
 */
QStringList idDocumentList();

} // namespace quillon
