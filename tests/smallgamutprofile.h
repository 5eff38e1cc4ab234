// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillon::test {

/**
 * Writes an RGB printer profile in tables, for a printer whose colours are
 * sRGB's pulled 45 % of the way to grey: its colorimetric table clips what
 * it cannot print, its perceptual one brings chroma above 20 in and leaves
 * weaker colours as they are. Debian ships no RGB printer profile.
 */
bool writeSmallGamutPrinter(const QString& path);

} // namespace quillon::test
