// SPDX-License-Identifier: GPL-3.0-or-later
#include "documents.h"

#include <QLocale>

#include <cmath>

#include "ownlayout.h"

namespace quillon {

QColor backgroundColour(Background background) {
    switch (background) {
    case Background::Keep:
        return {};
    case Background::White:
        return QColor(255, 255, 255);
    case Background::Grey:
        return QColor(224, 224, 224);
    case Background::Blue:
        return QColor(206, 226, 244);
    }
    return {};
}

QString backgroundName(Background background) {
    switch (background) {
    case Background::Keep:
        return QStringLiteral("manter");
    case Background::White:
        return QStringLiteral("branco");
    case Background::Grey:
        return QStringLiteral("cinza claro");
    case Background::Blue:
        return QStringLiteral("azul claro");
    }
    return {};
}

QString backgroundWord(Background background) {
    switch (background) {
    case Background::Keep:
        return QStringLiteral("keep");
    case Background::White:
        return QStringLiteral("white");
    case Background::Grey:
        return QStringLiteral("grey");
    case Background::Blue:
        return QStringLiteral("blue");
    }
    return {};
}

std::optional<Background> readBackground(const QString& text) {
    if (text == QLatin1String("keep"))
        return Background::Keep;
    if (text == QLatin1String("white"))
        return Background::White;
    if (text == QLatin1String("grey") || text == QLatin1String("gray"))
        return Background::Grey;
    if (text == QLatin1String("blue"))
        return Background::Blue;
    return std::nullopt;
}

// One row a document. Where each number comes from (the authorities' own
// pages were not all reachable; the wording below is theirs, as published
// or as reproduced word for word where noted):
//
// br-3x4: the Brazilian documents (RG, CNH, carteira de trabalho) ask for a
//   3x4 colour photo "de frente contra um fundo branco" (Instituto de
//   Identificação de Minas Gerais, Portaria nº 2 de 15/04/2019, art. 2); no
//   Brazilian authority publishes a head height in millimetres. The same
//   Portaria says "O rosto ... deve cobrir entre 70 a 80% da foto, desde o
//   queixo"; 70 to 80 % of 40 mm is 28 to 32 mm, the share passports use
//   (ICAO: chin to crown 70-80 % of the height), so a 3x4 made here passes a
//   desk that checks it like a passport photo. Measured to the top of the
//   skull, as the passports are. ANAC's photo rule asks the head "totalmente
//   enquadrada, sem nenhum tipo de corte" and "olhos em linha horizontal".
// icao-35x45: passports and Schengen visas. "Die Gesichtshöhe muss 70 - 80 %
//   des Fotos einnehmen. Dies entspricht einer Höhe von 32 - 36 mm von der
//   Kinnspitze bis zum oberen Kopfende. Dabei ist das obere Kopfende unter
//   Vernachlässigung der Frisur anzunehmen" (German Federal Ministry of the
//   Interior / Bundesdruckerei, Foto-Mustertafel, the EU passport rule as
//   one member state publishes it); ICAO Doc 9303's photo guidance: "crown is
//   the position of the top of the head if there were no hair". Background
//   "einfarbig hell" (plain and light).
// uk-35x45: GOV.UK "Photos for passports" (HM Passport Office): "45
//   millimetres (mm) high by 35mm wide", "from the crown of your head to your
//   chin - must be between 29mm and 34mm high", "a plain cream or light grey
//   background". The rule does not say whether hair counts: measured to the
//   top of the hair, the stricter reading.
// us-2x2: U.S. Department of State (travel.state.gov, and its embassies'
//   "Photo requirements"): "2 x 2 inches", "the head is between 1 inch and 1
//   3/8 inches ... from the bottom of the chin to the top of the head", "a
//   plain white or off-white background"; its photographers' guide: "full
//   head from top of hair to bottom of chin" and "eye level is between 1 1/8
//   inch to 1 3/8 inch ... from bottom of photo". Kept in inches (25.4 mm).
// ca-50x70: Canada.ca "Passport photos" (IRCC): "50 mm wide X 70 mm high",
//   "the height of the face measures between 31 mm (1 1/4 inches) and 36 mm
//   (1 7/16 inches) from chin to crown of head (natural top of head)", "a
//   plain white or light-coloured background"; IRCC's photo sheet: crown is
//   "where the top of the head or skull would be" under hair.
constexpr unsigned White = 1u << unsigned(Background::White);
constexpr unsigned Grey = 1u << unsigned(Background::Grey);
constexpr unsigned Blue = 1u << unsigned(Background::Blue);

const QVector<IdDocument>& idDocuments() {
    static const QVector<IdDocument> table{
        // code, name, tile, head band, hair counted, eye line from the bottom,
        // background in words, the plain ones taken
        {QStringLiteral("br-3x4"), QStringLiteral("3x4 (RG, CNH, carteira de trabalho)"), 30, 40,
         28, 32, false, 0, 0, QStringLiteral("branco"), White},
        {QStringLiteral("icao-35x45"), QStringLiteral("Passaporte e visto Schengen (35x45 mm)"), 35,
         45, 32, 36, false, 0, 0, QStringLiteral("claro e liso (branco ou cinza claro)"),
         White | Grey},
        {QStringLiteral("uk-35x45"), QStringLiteral("Passaporte britânico (35x45 mm)"), 35, 45, 29,
         34, true, 0, 0, QStringLiteral("creme ou cinza claro, liso"), Grey},
        {QStringLiteral("us-2x2"), QStringLiteral("Passaporte e visto americanos (2x2 pol.)"), 50.8,
         50.8, 25.4, 34.925, true, 28.575, 34.925, QStringLiteral("branco ou quase branco, liso"),
         White},
        {QStringLiteral("ca-50x70"), QStringLiteral("Passaporte canadense (50x70 mm)"), 50, 70, 31,
         36, false, 0, 0, QStringLiteral("branco ou de cor clara, liso"), White | Grey | Blue},
    };
    return table;
}

const IdDocument* idDocument(const QString& code) {
    for (const IdDocument& d : idDocuments())
        if (d.code == code)
            return &d;
    return nullptr;
}

bool takesBackground(const IdDocument& d, Background background) {
    return background == Background::Keep || (d.backgrounds & (1u << unsigned(background)));
}

QString paperForIdDocument(const PrinterGeometry& printer) {
    if (printer.printer.isEmpty())
        return QStringLiteral("10x15"); // a file's page is any paper
    const QSizeF photo = *readPaper(QStringLiteral("10x15"));
    return printerPaper(printer, photo, false) || printerPaper(printer, photo, true)
               ? QStringLiteral("10x15")
               : QStringLiteral("A4");
}

HeadBands bandsOf(const IdDocument& d) {
    HeadBands f;
    f.head = (d.headMinMm + d.headMaxMm) / 2 / d.heightMm;
    f.withHair = d.withHair;
    if (d.hasEyeLine())
        f.eyes = 1 - (d.eyesMinMm + d.eyesMaxMm) / 2 / d.heightMm;
    return f;
}

QStringList idDocumentList() {
    static const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    const auto n = [](double mm) { return pt.toString(mm, 'f', std::fmod(mm, 1) == 0 ? 0 : 1); };
    QStringList lines;
    for (const IdDocument& d : idDocuments()) {
        QString line = d.code + QStringLiteral(" \u2014 ") + d.name + QStringLiteral(": ") +
                       QStringLiteral("%1 x %2 mm; cabeça de %3 a %4 mm, do queixo ao alto %5")
                           .arg(n(d.widthMm), n(d.heightMm), n(d.headMinMm), n(d.headMaxMm),
                                d.withHair ? QStringLiteral("do cabelo")
                                           : QStringLiteral("do crânio (sem o cabelo)"));
        if (d.hasEyeLine())
            line += QStringLiteral("; olhos de %1 a %2 mm acima da borda de baixo")
                        .arg(n(d.eyesMinMm), n(d.eyesMaxMm));
        lines << line + QStringLiteral("; fundo %1").arg(d.background);
    }
    return lines;
}

} // namespace quillon
