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
enum class Background { Keep, White, Grey, Blue };
/** The colour of a plain background; invalid for "manter". */
QColor backgroundColour(Background background);
/** "manter", "branco", "cinza claro", "azul claro": as the window's list reads. */
QString backgroundName(Background background);
/** The command line's words: keep, white, grey, blue. */
std::optional<Background> readBackground(const QString& text);
/** The command line's word for `fundo`. */
QString backgroundWord(Background background);

/**
 * A document's photo, as the authority that issues the document measures
 * it. Lengths in millimetres; the head from the bottom of the chin to the
 * top of the head.
 */
struct IdDocument {
    QString code; ///< "icao-35x45": what --id takes
    QString name; ///< what the window's list shows
    double widthMm = 0, heightMm = 0;
    double headMinMm = 0, headMaxMm = 0;
    /**
     * Whether the rule measures the head to the top of the hair (or of a
     * hat worn for religious reasons) rather than to the top of the skull.
     */
    bool withHair = true;
    /** The eye line's height above the photo's bottom edge; 0, 0 where the rule sets none. */
    double eyesMinMm = 0, eyesMaxMm = 0;
    QString background; ///< the background the rule asks, in its words
    /** The plain backgrounds the rule takes, as bits of 1 << Fundo. */
    unsigned backgrounds = 1u << unsigned(Background::White);

    QSizeF tileMm() const { return {widthMm, heightMm}; }
    bool hasEyeLine() const { return eyesMaxMm > 0; }
};

/** Every document the program knows, in the order the window lists them. */
const QVector<IdDocument>& idDocuments();
/** The document of `codigo`; nullptr for none. */
const IdDocument* idDocument(const QString& code);

/**
 * Where a document puts the head in its tile, as shares of the tile's
 * height from its top: the middle of the document's bands.
 */
struct HeadBands {
    double head = 0.75; ///< chin to the top of the head
    bool withHair = true;
    /** The eye line below the top; none: the head is placed by the space above it. */
    std::optional<double> eyes;
    /** The space above the top of the hair, as a share of the height the head leaves. */
    double aboveShare = 0.4;
};
HeadBands bandsOf(const IdDocument& idDocument);

/**
 * The paper a document's photos go on by default: 10 x 15 photo paper,
 * which a shop prints ID photos on, where the printer has it (a file's
 * page always), else A4.
 */
QString paperForIdDocument(const PrinterGeometry& printer);

/** Whether the document's rule takes `fundo` (the photo's own background is judged apart). */
bool takesBackground(const IdDocument& idDocument, Background background);

/**
 * One line a document, as `--list-ids` says them: its code, its name, and
 * what its rule measures.
 */
QStringList idDocumentList();

} // namespace quillon
