// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>

namespace quillon::artwork {

/** The program's icon: a sheet of tiles, at 16, 32 and 48 pixels. */
QIcon icon();
/** The icon's picture at `side` pixels square. */
QImage iconImage(int side);
/** The logo, 1200 by 810 pixels. */
QImage logo();
/** The window's background, 1301 by 1223 pixels. */
QImage background();

} // namespace quillon::artwork
