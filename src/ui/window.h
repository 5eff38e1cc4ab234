// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillon {

class Platform;

/** Opens the main window (with `picture` loaded, if given) and runs until it closes. */
int runWindow(Platform& platform, const QString& picture);

} // namespace quillon
