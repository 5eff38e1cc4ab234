// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

namespace quillon::test {

/**
 * Tiles of every layout, worked out by hand from the layout table's numbers
 * (not by the walk under test), in twips from the drawing area's corner:
 * the first tile, the second of the first column (the row gap), the first
 * of the second column (the column gap), the last, and for "2x2 Sem Bordas"
 * the first of its adjusted fourth column. Indices are in painting order.
 */
struct ExpectedLayout {
    const char16_t* name;
    int tiles;
    int perColumn; ///< tiles in a column: the index of the second column's first
    QRect first, secondInColumn, secondColumn, last;
    int adjustedIndex; ///< -1 for none
    QRect adjusted;
};

// clang-format off
inline const ExpectedLayout expectedLayouts[] = {
 {u"3x3",            35,  7, {567, 567, 1701, 1701},  {567, 2835, 1701, 1701},  {2835, 567, 1701, 1701}, {9639, 14175, 1701, 1701},  -1, {}},
 {u"3x4",            36,  6, {150, 567, 1701, 2268},  {150, 3202, 1701, 2268},  {2086, 567, 1701, 2268}, {9830, 13742, 1701, 2268},  -1, {}},
 {u"3x4.7",          25,  5, {567, 567, 1701, 2665},  {567, 3799, 1701, 2665},  {2835, 567, 1701, 2665}, {9639, 13495, 1701, 2665},  -1, {}},
 {u"4x4",            24,  6, {567, 567, 2268, 2268},  {567, 3202, 2268, 2268},  {3402, 567, 2268, 2268}, {9072, 13742, 2268, 2268},  -1, {}},
 {u"5x5",            15,  5, {867, 567, 2835, 2835},  {867, 3669, 2835, 2835},  {4469, 567, 2835, 2835}, {8071, 12975, 2835, 2835},  -1, {}},
 {u"3x3 [48]",       48,  8, {150, 600, 1701, 1701},  {150, 2576, 1701, 1701},  {2086, 600, 1701, 1701}, {9830, 14432, 1701, 1701},  -1, {}},
 {u"Cart\u00e3o",    12,  6, {650, 587, 5103, 2268},  {650, 3202, 5103, 2268},  {6088, 587, 5103, 2268}, {6088, 13662, 5103, 2268},  -1, {}},
 {u"6x6",            12,  4, {450, 600, 3402, 3402},  {450, 4477, 3402, 3402},  {4137, 600, 3402, 3402}, {7824, 12231, 3402, 3402},  -1, {}},
 {u"2x2",            88, 11, {300, 297, 1134, 1134},  {300, 1668, 1134, 1134},  {1721, 297, 1134, 1134}, {10247, 14007, 1134, 1134}, -1, {}},
 {u"Plaqueta",       90, 15, {200, 307, 1610, 793},   {200, 1357, 1610, 793},   {2145, 307, 1610, 793},  {9925, 15007, 1610, 793},   -1, {}},
 {u"8x8",             6,  3, {567, 567, 4536, 4536},  {567, 5470, 4536, 4536},  {5670, 567, 4536, 4536}, {5670, 10373, 4536, 4536},  -1, {}},
 {u"2x2 Sem Bordas", 140, 14, {300, 297, 1134, 1134}, {300, 1431, 1134, 1134},  {1434, 297, 1134, 1134}, {10504, 15039, 1134, 1134}, 42, {3700, 297, 1134, 1134}},
 {u"8x8_SB",          6,  3, {567, 567, 4536, 4536},  {567, 5470, 4536, 4536},  {5670, 567, 4536, 4536}, {5670, 10373, 4536, 4536},  -1, {}},
};
// clang-format on

} // namespace quillon::test
