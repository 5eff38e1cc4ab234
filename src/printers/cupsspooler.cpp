// SPDX-License-Identifier: GPL-3.0-or-later
#include "cupsspooler.h"

#include "runtimeerror.h"

#include <cups/cups.h>

#include <optional>

namespace quillon::cups {

namespace {

QString lastError() {
    return QString::fromUtf8(cupsLastErrorString());
}

[[noreturn]] void fail(const QString& printer, const QString& why) {
    throw RuntimeError(ErrorCode::PrinterError, QStringLiteral("%1: %2").arg(printer, why));
}

cups_dest_t* namedDest(const QString& printer) {
    const QByteArray name = printer.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest) {
        const ipp_status_t status = cupsLastError();
        if (status == IPP_STATUS_OK || status == IPP_STATUS_ERROR_NOT_FOUND)
            fail(printer, QStringLiteral("a impressora não existe mais no serviço de impressão."));
        fail(printer,
             QStringLiteral("o serviço de impressão não respondeu (%1).").arg(lastError()));
    }
    return dest;
}

// Sizes and margins of cups_size_t are in hundredths of a millimetre.
constexpr double PointsPerHmm = 72.0 / 2540.0;

// A4 is 21000 x 29700; drivers round it a little, and a borderless page
// may be larger still, for the ink that sprays past the paper's edges.
bool a4Sized(int width, int length, int slack) {
    return width >= 20900 && width <= 21000 + slack && length >= 29600 && length <= 29700 + slack;
}
constexpr int PlainSlack = 100;
constexpr int OversprayLimit = 1200;

bool zeroMargins(const cups_size_t& s) {
    return s.left == 0 && s.right == 0 && s.top == 0 && s.bottom == 0;
}

PaperGeometry paperOf(const cups_size_t& s, int dpi) {
    PaperGeometry paper;
    paper.size = QSizeF(s.width * PointsPerHmm, s.length * PointsPerHmm);
    paper.printable = QRectF(s.left * PointsPerHmm, s.top * PointsPerHmm,
                             (s.width - s.left - s.right) * PointsPerHmm,
                             (s.length - s.top - s.bottom) * PointsPerHmm);
    paper.borderless = zeroMargins(s);
    // A size with its margins picks the driver's own page: a PPD queue maps a
    // borderless "media-col" to its borderless page (TA4, A4.FB, ...), while
    // the borderless media name alone falls back to plain A4. The name goes
    // along so that the job says which paper it asked for.
    paper.media = QStringLiteral("media=%7 media-col={media-size={x-dimension=%1 y-dimension=%2} "
                                 "media-bottom-margin=%3 media-left-margin=%4 "
                                 "media-right-margin=%5 media-top-margin=%6}")
                      .arg(s.width)
                      .arg(s.length)
                      .arg(s.bottom)
                      .arg(s.left)
                      .arg(s.right)
                      .arg(s.top)
                      .arg(QString::fromUtf8(s.media));
    paper.dpi = dpi;
    return paper;
}

// The printer's default resolution, kept between 300 and 600 dpi: enough
// for any driver here, and no larger job than the printer can use.
int defaultDpi(cups_dest_t* dest, cups_dinfo_t* info) {
    ipp_attribute_t* attr =
        cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
    if (!attr || ippGetValueTag(attr) != IPP_TAG_RESOLUTION)
        return 600;
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    int x = ippGetResolution(attr, 0, &y, &units);
    if (units == IPP_RES_PER_CM)
        x = int(x * 2.54 + 0.5);
    return x > 0 ? qBound(300, x, 600) : 600;
}

int integerMember(ipp_t* collection, const char* name) {
    ipp_attribute_t* attr = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return attr ? ippGetInteger(attr, 0) : -1;
}

// Whether the queue's own default paper is a borderless A4: how a user sets
// a printer to borderless in its settings.
bool defaultIsBorderlessA4(cups_dest_t* dest, cups_dinfo_t* info) {
    ipp_attribute_t* attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-col");
    if (!attr || ippGetValueTag(attr) != IPP_TAG_BEGIN_COLLECTION)
        return false;
    ipp_t* col = ippGetCollection(attr, 0);
    ipp_attribute_t* sizeAttr = ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
    if (!sizeAttr)
        return false;
    ipp_t* size = ippGetCollection(sizeAttr, 0);
    cups_size_t s{};
    s.width = integerMember(size, "x-dimension");
    s.length = integerMember(size, "y-dimension");
    s.left = integerMember(col, "media-left-margin");
    s.right = integerMember(col, "media-right-margin");
    s.top = integerMember(col, "media-top-margin");
    s.bottom = integerMember(col, "media-bottom-margin");
    return zeroMargins(s) && a4Sized(s.width, s.length, OversprayLimit);
}

bool defaultIsMonochrome(cups_dest_t* dest, cups_dinfo_t* info) {
    ipp_attribute_t* attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "print-color-mode");
    const char* mode = attr ? ippGetString(attr, 0, nullptr) : nullptr;
    return mode && (qstrcmp(mode, "monochrome") == 0 || qstrcmp(mode, "process-monochrome") == 0);
}

} // namespace

PrinterGeometry geometry(const QString& printer) {
    cups_dest_t* dest = namedDest(printer);
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info) {
        const QString why = lastError();
        cupsFreeDests(1, dest);
        fail(
            printer,
            QStringLiteral("a descrição do driver da impressora não pôde ser lida (%1).").arg(why));
    }
    PrinterGeometry g;
    g.printer = printer;
    const int dpi = defaultDpi(dest, info);
    cups_size_t plain{};
    bool hasPlain = cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, "iso_a4_210x297mm",
                                           CUPS_MEDIA_FLAGS_DEFAULT, &plain) &&
                    !zeroMargins(plain) && a4Sized(plain.width, plain.length, PlainSlack);
    std::optional<cups_size_t> borderless;
    const int count =
        cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t s{};
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT,
                                     &s))
            continue;
        if (zeroMargins(s)) {
            // The one closest to A4 wins: an exact page before an overspray one.
            if (a4Sized(s.width, s.length, OversprayLimit) &&
                (!borderless || s.width * s.length < borderless->width * borderless->length))
                borderless = s;
        } else if (!hasPlain && a4Sized(s.width, s.length, PlainSlack)) {
            plain = s;
            hasPlain = true;
        }
    }
    g.defaultBorderless = borderless && defaultIsBorderlessA4(dest, info);
    g.defaultMonochrome = defaultIsMonochrome(dest, info);
    cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    if (!hasPlain && borderless) {
        // A driver whose only A4 is edge to edge prints every sheet that way.
        plain = *borderless;
        hasPlain = true;
    }
    if (!hasPlain)
        fail(printer, QStringLiteral("a impressora não tem papel A4."));
    g.a4 = paperOf(plain, dpi);
    if (borderless)
        g.a4Borderless = paperOf(*borderless, dpi);
    return g;
}

Destinations destinations() {
    Destinations result;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // No destinations with "not found" is a spooler without printers; any
    // other failure means the spooler itself could not be asked.
    const ipp_status_t status = cupsLastError();
    if (count == 0 && status > IPP_STATUS_OK_EVENTS_COMPLETE &&
        status != IPP_STATUS_ERROR_NOT_FOUND)
        result.error = lastError();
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
    cups_dest_t* dest = namedDest(printer);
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

int submit(const QString& printer, const QString& pdfFile, const QString& title,
           const PaperGeometry& paper, int copies) {
    cups_option_t* options = nullptr;
    int count = cupsParseOptions(paper.media.toUtf8().constData(), 0, &options);
    // The sheet is laid out on the driver's own page: a queue set to fit
    // pages to the paper would shrink and move every tile.
    count = cupsAddOption("print-scaling", "none", count, &options);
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
