// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace quillon {

class QtPlatform;

/** What main() does with its arguments. */
struct LaunchRequest {
    bool openWindow = false;
    QString picture; ///< a picture to load into the window, if any
    int exitCode = 0;
};

/** Whether the arguments ask for work without the window (print, PDF, lists, help). */
bool wantsCommandLine(const QStringList& arguments);

/**
 * Runs the command line: prints, writes a PDF or lists, or says that the
 * window is to open. Errors go to `err` as "Erro N: descrição"; exit code 1
 * for a run-time error, 2 for a usage error.
 */
LaunchRequest runCommandLine(const QStringList& arguments, QtPlatform& platform, QTextStream& out,
                             QTextStream& err);

} // namespace quillon
