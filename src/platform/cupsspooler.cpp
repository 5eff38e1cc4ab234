// SPDX-License-Identifier: GPL-3.0-or-later
#include "cupsspooler.h"

#include "runtimeerror.h"

#include <cups/cups.h>

namespace quillon::cups {

namespace {

QString lastError() {
    return QString::fromUtf8(cupsLastErrorString());
}

[[noreturn]] void fail(const QString& printer, const QString& why) {
    throw RuntimeError(ErrorCode::PrinterError, QStringLiteral("%1: %2").arg(printer, why));
}

} // namespace

Destinations destinations() {
    Destinations result;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance)
            continue;
        const QString name = QString::fromUtf8(dests[i].name);
        result.names << name;
        if (dests[i].is_default)
            result.defaultName = name;
    }
    cupsFreeDests(count, dests);
    return result;
}

void checkAcceptsJobs(const QString& printer) {
    const QByteArray name = printer.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest) {
        const ipp_status_t status = cupsLastError();
        if (status == IPP_STATUS_OK || status == IPP_STATUS_ERROR_NOT_FOUND)
            fail(printer, QStringLiteral("a impressora não existe."));
        fail(printer,
             QStringLiteral("o serviço de impressão não respondeu (%1).").arg(lastError()));
    }
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char* reason = cupsGetOption("printer-state-message", dest->num_options, dest->options);
    const QString message =
        reason && *reason ? QStringLiteral(" (%1)").arg(QString::fromUtf8(reason)) : QString();
    const bool rejecting = accepting && qstrcmp(accepting, "false") == 0;
    // IPP printer-state 5 is "stopped": jobs would wait in the queue unprinted.
    const bool stopped = state && qstrcmp(state, "5") == 0;
    cupsFreeDests(1, dest);
    if (rejecting)
        fail(printer, QStringLiteral("a impressora não está aceitando trabalhos") + message + '.');
    if (stopped)
        fail(printer, QStringLiteral("a impressora está parada") + message + '.');
}

int submit(const QString& printer, const QString& pdfFile, const QString& title, int copies) {
    cups_option_t* options = nullptr;
    int count = 0;
    count = cupsAddOption("media", "A4", count, &options);
    count = cupsAddIntegerOption("copies", copies, count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(),
                                   pdfFile.toLocal8Bit().constData(), title.toUtf8().constData(),
                                   count, options);
    cupsFreeOptions(count, options);
    if (job == 0)
        fail(printer, lastError());
    return job;
}

} // namespace quillon::cups
