// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace quillon::cups {

/** The spooler's destinations (no instances), in its order, and the default one. */
struct Destinations {
    QStringList names;
    QString defaultName;
};
Destinations destinations();

/**
 * Checks that `printer` exists and takes jobs now; throws PrinterError with
 * the spooler's reason otherwise.
 */
void checkAcceptsJobs(const QString& printer);

/**
 * Hands the PDF file to the spooler for `printer`, on A4, `copies` times.
 * Returns the job id; throws PrinterError with the spooler's reason when it
 * refuses the job.
 */
int submit(const QString& printer, const QString& pdfFile, const QString& title, int copies);

} // namespace quillon::cups
