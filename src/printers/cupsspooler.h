// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "papergeometry.h"
#include "platform.h"

#include <QString>
#include <QStringList>

#include <optional>

typedef struct _ipp_s ipp_t; // libcups's, for the one reader below

namespace quillon::cups {

/** The spooler's destinations (no instances), in its order, and the default one. */
struct Destinations {
    QStringList names;
    QString defaultName;
    QString error; ///< why the spooler could not be asked; empty when it answered
};
Destinations destinations();

/**
 * The papers of `printer` from the spooler's description of its driver
 * (media sizes, margins, defaults), its A4 among them if it has one.
 * Throws PrinterError when the printer is missing or its description
 * cannot be had.
 */
PrinterGeometry geometry(const QString& printer);

/**
 * The printer's state now, asked of the spooler alone (no driver read).
 * Throws PrinterError when the printer is missing or the spooler does not
 * answer.
 */
PrinterStatus status(const QString& printer);

/**
 * Throws PrinterError with the spooler's reason when a printer in this
 * state would not print a job now (stopped, or taking no jobs).
 */
void checkAcceptsJobs(const QString& printer, const PrinterStatus& status);

/**
 * Hands the PDF file to the spooler for `printer`, on `paper`, `copies`
 * times, at its own size (no fitting to the page), in colour where the
 * printer has colour. Returns the job id; throws PrinterError with the
 * spooler's reason when it refuses the job.
 */
int submit(const QString& printer, const QString& pdfFile, const QString& title,
           const PaperGeometry& paper, int copies, bool colour, bool colourManaged = false);

/**
 * Where job `id` stands; Gone when the spooler has no such job. Throws
 * PrinterError when the spooler cannot be asked, refuses to say, or answers
 * without the job's state.
 */
JobState jobState(int id);

/** Reads the spooler's answer about a job; nullopt when it carries no known job state. */
std::optional<JobState> jobStateFrom(ipp_t* response);

/**
 * Every call here waits at most this long for the spooler; then it gives up
 * with "O serviço de impressão não responde".
 */
inline constexpr int TimeLimitSeconds = 10;

/** Makes every call still waiting for the spooler give up at once (the window is closing). */
void abandonWaits();

} // namespace quillon::cups
