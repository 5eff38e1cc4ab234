// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillon {

class Platform;

/**
 * Installs Qt's own Portuguese words for its standard dialogs, buttons and
 * text-box menus, whatever the system's language: the program speaks only
 * Portuguese. Returns false when they are not installed on this machine.
 */
bool installTranslations();

/** Opens the main window (with `picture` loaded, if given) and runs until it closes. */
int runWindow(Platform& platform, const QString& picture);

} // namespace quillon
