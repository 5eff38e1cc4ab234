// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <array>
#include <cstdint>

namespace quillon {

/**
 * One sheet layout: its code, its name and the numbers that place every tile
 * on the page, in twips from the top-left corner of the printer's drawing
 * area.
 */
struct Tamanho {
    std::uint8_t code;
    const char16_t* Nome;
    std::int32_t Largura;      ///< tile width
    std::int32_t Altura;       ///< tile height
    std::int32_t Colunas;      ///< number of tile columns
    std::int32_t Linhas;       ///< tiles in every column
    std::int32_t InicioX;      ///< right edge of the first column
    std::int32_t EspacoX;      ///< gap between a column and the next
    std::int32_t InicioY;      ///< top of the first tile of every column
    std::int32_t EspacoY;      ///< gap between a tile and the next below it
    std::int32_t AjusteColuna; ///< the one column whose advance gets AjusteX; 0 for none
    std::int32_t AjusteX;      ///< added to that one advance
    bool borderless;           ///< meant for paper printed edge to edge ("sem bordas")

    QStringView name() const { return QStringView(Nome); }
    std::int32_t tiles() const { return Colunas * Linhas; }
};

// clang-format off
inline constexpr std::array<Tamanho, 13> Tamanhos{{
//   code  Nome                 Largura Altura Col Lin InicioX EspacoX InicioY EspacoY AjCol AjX borderless
    { 1, u"3x3",                 1701,  1701,  5,  7,  2268,   567,    567,    567,    0,    0, false},
    { 2, u"3x4",                 1701,  2268,  6,  6,  1851,   235,    567,    367,    0,    0, false},
    { 3, u"3x4.7",               1701,  2665,  5,  5,  2268,   567,    567,    567,    0,    0, false},
    { 4, u"4x4",                 2268,  2268,  4,  6,  2835,   567,    567,    367,    0,    0, false},
    { 5, u"5x5",                 2835,  2835,  3,  5,  3702,   767,    567,    267,    0,    0, false},
    { 6, u"3x3 [48]",            1701,  1701,  6,  8,  1851,   235,    600,    275,    0,    0, false},
    { 7, u"Cart\u00e3o",         5103,  2268,  2,  6,  5753,   335,    587,    347,    0,    0, false},
    { 8, u"6x6",                 3402,  3402,  3,  4,  3852,   285,    600,    475,    0,    0, false},
    { 9, u"2x2",                 1134,  1134,  8, 11,  1434,   287,    297,    237,    0,    0, false},
    {10, u"Plaqueta",            1610,   793,  6, 15,  1810,   335,    307,    257,    0,    0, false},
    {11, u"8x8",                 4536,  4536,  2,  3,  5103,   567,    567,    367,    0,    0, false},
    {12, u"2x2 Sem Bordas",      1134,  1134, 10, 14,  1434,     0,    297,      0,    4,   -2, true },
    {13, u"8x8_SB",              4536,  4536,  2,  3,  5103,   567,    567,    367,    0,    0, true },
}};
// clang-format on

/** The entry whose code is `codigo` (1 to 13); nullptr for any other code. */
const Tamanho* layoutByCode(std::uint8_t code);
/** The entry whose name equals `nome` exactly (case, accents, blanks); nullptr if none. */
const Tamanho* layoutByName(QStringView name);

} // namespace quillon
