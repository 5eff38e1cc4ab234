// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quillon {

/** The program's unit of length on paper: the twip, 1/1440 inch. */
inline constexpr int TwipsPerInch = 1440;
inline constexpr double TwipsPerPoint = TwipsPerInch / 72.0;
inline constexpr double TwipsPerMm = TwipsPerInch / 25.4;
inline constexpr double PointsPerMm = 72.0 / 25.4;

} // namespace quillon
