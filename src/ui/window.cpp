// SPDX-License-Identifier: GPL-3.0-or-later
#include "window.h"

namespace quillon {
int runWindow(Platform&, const QString&) { return 0; }
} // namespace quillon
