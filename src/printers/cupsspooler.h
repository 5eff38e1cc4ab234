// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "papergeometry.h"

#include <QString>
#include <QStringList>

namespace quillon::cups {

/** The spooler's destinations (no instances), in its order, and the default one. */
struct Destinations {
    QStringList names;
    QString defaultName;
    QString error; ///< why the spooler could not be asked; empty when it answered
};
Destinations destinations();

/**
 * The A4 papers of `printer` from the spooler's description of its driver
 * (media sizes, margins, defaults). Throws PrinterError when the printer is
 * missing, its description cannot be had, or it has no A4.
 */
PrinterGeometry geometry(const QString& printer);

/**
 * Checks that `printer` exists and takes jobs now; throws PrinterError with
 * the spooler's reason otherwise.
 */
void checkAcceptsJobs(const QString& printer);

/**
 * Hands the PDF file to the spooler for `printer`, on `paper`, `copies`
 * times, at its own size (no fitting to the page). Returns the job id;
 * throws PrinterError with the spooler's reason when it refuses the job.
 */
int submit(const QString& printer, const QString& pdfFile, const QString& title,
           const PaperGeometry& paper, int copies);

} // namespace quillon::cups
