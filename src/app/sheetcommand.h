// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commandline.h"
#include "ownlayout.h"

#include <QStringList>
#include <QTextStream>
#include <QVector>

#include <optional>

namespace quillon {

class QtPlatform;

/**
 * The sheet modes of the command line (--print, --pdf, --preview, --image,
 * --save-sheet, --check): the document the options describe, or the one a
 * saved sheet keeps, handed to the job runner on the printer's papers or a
 * file's page. Returns a usage error to be said as one, when the picture
 * read shows the line was wrong; `exitCode` is --wait's for a job that did
 * not print. Throws RuntimeError as the job does.
 */
std::optional<UsageError> runSheetCommand(const CommandLine& command, QtPlatform& platform,
                                          QTextStream& out, QTextStream& err, int& exitCode);

/** Makes `name`, which must be installed now, the current printer. */
void selectPrinter(QtPlatform& platform, const QString& name);

/**
 * The saved layouts a sheet can be made of. One edited by hand beyond the
 * sizes a sheet may have would take the memory of millions of tiles: it is
 * left out, and said on `err`.
 */
QVector<OwnLayout> usableLayouts(QtPlatform& platform, QTextStream& err);

/** Writes each line, and flushes. */
void say(QTextStream& stream, const QStringList& lines);

} // namespace quillon
