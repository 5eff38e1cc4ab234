// SPDX-License-Identifier: GPL-3.0-or-later
#include "cupsspooler.h"

#include "runtimeerror.h"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>

namespace quillon::cups {

namespace {

struct Words {
    const char* english;
    const char* portuguese;
};

// clang-format off
// The system's and the spooler's error texts a user meets most, in words:
// the network's (glibc's strerror), the spooler's status texts.
constexpr Words errorWords[] = {
    {"Host is down",                          "o servidor está fora do ar"},
    {"Connection refused",                    "a conexão foi recusada"},
    {"Connection timed out",                  "a conexão demorou demais"},
    {"Network is unreachable",                "a rede não chega ao servidor"},
    {"No route to host",                      "não há caminho até o servidor"},
    {"Connection reset by peer",              "o servidor fechou a conexão"},
    {"Broken pipe",                           "a conexão caiu"},
    {"No such file or directory",             "o endereço do serviço não existe"},
    {"Permission denied",                     "sem permissão"},
    {"No space left on device",               "não há espaço no disco"},
    {"Name or service not known",             "o nome do servidor não foi encontrado"},
    {"Temporary failure in name resolution",  "o nome do servidor não pôde ser encontrado agora"},
    {"Resource temporarily unavailable",      "o recurso está ocupado no momento"},
    {"Unable to connect to host.",            "não foi possível conectar ao servidor"},
    {"Forbidden",                             "o servidor recusou o acesso"},
    {"Unauthorized",                          "o servidor pede usuário e senha"},
    {"The printer or class does not exist.",  "a impressora não existe no servidor"},
    {"The printer or class is not shared.",   "a impressora não está compartilhada"},
    {"server-error-service-unavailable",      "o serviço de impressão está indisponível"},
    {"server-error-busy",                     "o servidor está ocupado"},
    {"server-error-not-accepting-jobs",       "a impressora não aceita trabalhos"},
    {"server-error-internal-error",           "erro interno do servidor"},
    {"client-error-not-found",                "não encontrado no servidor"},
    {"client-error-not-possible",             "o servidor não pode fazer isso agora"},
    {"client-error-document-format-not-supported", "o servidor não aceita o formato do documento"},
};
// clang-format on

// The spooler's last error in words where known; its own text otherwise.
QString lastError() {
    const QString said = QString::fromUtf8(cupsLastErrorString());
    for (const Words& w : errorWords)
        if (said == QLatin1String(w.english))
            return QString::fromUtf8(w.portuguese);
    return said;
}

[[noreturn]] void fail(const QString& printer, const QString& why) {
    throw RuntimeError(ErrorCode::PrinterError, QStringLiteral("%1: %2").arg(printer, why));
}

[[noreturn]] void notAnswering(const QString& why) {
    throw RuntimeError(ErrorCode::PrinterError,
                       QStringLiteral("O serviço de impressão não responde (%1).").arg(why));
}

// Raised each time the waits are abandoned: a connection made before gives up.
std::atomic<int> abandonments{0};

// A connection of our own to the spooler, for one call: libcups's default
// connection waits for an answer for as long as the server keeps the
// socket open, minutes for a hung server. This one checks every second and
// gives up after TimeLimitSeconds, or at once when the program ends.
class Connection {
public:
    Connection() {
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              TimeLimitSeconds * 1000, nullptr);
        if (!m_http)
            notAnswering(lastError());
        httpSetTimeout(m_http, 0.25, &Connection::keepWaiting, this);
        // A server that stops reading (frozen, or its disk full) would hold
        // a job's upload in a blocking send for good: libcups asks the
        // callback above only when a send gives up, so sends give up often.
        const timeval quarter{0, 250000};
        setsockopt(httpGetFd(m_http), SOL_SOCKET, SO_SNDTIMEO, &quarter, sizeof quarter);
    }
    ~Connection() { httpClose(m_http); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    http_t* http() const { return m_http; }
    /** Whether the last call gave up waiting. */
    bool timedOut() const { return m_timedOut; }
    /** Throws "does not answer" when the last call gave up waiting. */
    void check() const {
        if (m_timedOut)
            notAnswering(QStringLiteral("nenhuma resposta em %1 s").arg(TimeLimitSeconds));
    }

private:
    static int keepWaiting(http_t*, void* data) {
        auto* self = static_cast<Connection*>(data);
        if (abandonments == self->m_abandonments && !self->m_deadline.hasExpired())
            return 1;
        self->m_timedOut = true;
        return 0;
    }

    http_t* m_http = nullptr;
    QDeadlineTimer m_deadline{TimeLimitSeconds * 1000};
    const int m_abandonments = abandonments;
    bool m_timedOut = false;
};

// A destination and its driver's description, freed however the call that
// asked for them ends: a spooler that stops answering throws half-way.
using DestGuard = std::unique_ptr<cups_dest_t, void (*)(cups_dest_t*)>;
using InfoGuard = std::unique_ptr<cups_dinfo_t, decltype(&cupsFreeDestInfo)>;

DestGuard guarded(cups_dest_t* dest) {
    return DestGuard(dest, [](cups_dest_t* d) {
        if (d)
            cupsFreeDests(1, d);
    });
}

DestGuard namedDest(Connection& connection, const QString& printer) {
    const QByteArray name = printer.toUtf8();
    DestGuard dest = guarded(cupsGetNamedDest(connection.http(), name.constData(), nullptr));
    connection.check();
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

// The papers a queue's driver names by their text, from the queue's PPD:
// "*PaperDimension Postcard/Postcard 100x148mm: "299.520 449.280"", the
// size in points with the name the user reads. Empty for a queue without
// one (an IPP Everywhere printer names its papers in the PWG way).
struct DriverPaper {
    QSizeF points;
    QString text;
};
// The queue's PPD, as far as MostRead; empty for a queue without one.
QByteArray driverDescription(const Connection& connection, const QString& printer) {
    char path[1024] = "";
    time_t modified = 0;
    // The one way libcups gives a queue's PPD; deprecated with the PPD
    // files themselves, which every vendor's driver here still is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const http_status_t status = cupsGetPPD3(connection.http(), printer.toUtf8().constData(),
                                             &modified, path, sizeof path);
#pragma GCC diagnostic pop
    if (status != HTTP_STATUS_OK || !*path)
        return {};
    QFile file(QString::fromLocal8Bit(path));
    // A driver's description is a few hundred kilobytes; no more is read.
    constexpr qint64 MostRead = 16 << 20;
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.read(MostRead);
    file.remove();
    return text;
}

// The driver's own colour correction, switched off, where its PPD offers
// that: Gutenprint's "StpColorCorrection" as "Uncorrected" (or "Raw").
std::optional<std::pair<QByteArray, QByteArray>>
driverColourCorrectionOff(const Connection& connection, const QString& printer) {
    const QString text = QString::fromUtf8(driverDescription(connection, printer));
    for (const char* choice : {"Uncorrected", "Raw"}) {
        const QRegularExpression line(
            QStringLiteral("^\\*StpColorCorrection\\s+%1[/:]").arg(QLatin1String(choice)),
            QRegularExpression::MultilineOption);
        if (line.match(text).hasMatch())
            return std::make_pair(QByteArray("StpColorCorrection"), QByteArray(choice));
    }
    return std::nullopt;
}

QVector<DriverPaper> driverPapers(const Connection& connection, const QString& printer) {
    const QByteArray text = driverDescription(connection, printer);
    QVector<DriverPaper> papers;
    static const QRegularExpression line(
        QStringLiteral("^\\*PaperDimension\\s+[^/:\\s]+/([^:]{1,120}):\\s*\"\\s*"
                       "([0-9]+(?:\\.[0-9]+)?)\\s+([0-9]+(?:\\.[0-9]+)?)\\s*\""),
        QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(text)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        papers << DriverPaper{QSizeF(m.captured(2).toDouble(), m.captured(3).toDouble()),
                              m.captured(1).trimmed()};
    }
    return papers;
}

// The paper's own size, where its name says it: the PWG name (but for a
// "custom_" one, which is only the page's size), else the driver's text
// for a page of its size.
QSizeF namedSize(const PaperGeometry& paper, const cups_size_t& s,
                 const QVector<DriverPaper>& driver) {
    const QString media = QString::fromUtf8(s.media);
    if (!media.startsWith(QLatin1String("custom_")))
        return namedSizeMm(media);
    for (const DriverPaper& d : driver)
        if (std::abs(d.points.width() - paper.size.width()) < 0.5 &&
            std::abs(d.points.height() - paper.size.height()) < 0.5)
            if (const QSizeF mm = namedSizeMm(d.text); !mm.isEmpty())
                return mm;
    return {};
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

// A colour printer lists "color" among the colour modes it supports.
bool supportsColour(cups_dest_t* dest, cups_dinfo_t* info) {
    return cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info, "print-color-mode", "color");
}

// The printer's state now, asked of the spooler itself: the destination's
// own copy lacks the printer's message ("Sem papel na bandeja 1").
PrinterStatus statusOf(Connection& connection, cups_dest_t* dest) {
    PrinterStatus status;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const char* uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 uri ? uri : "ipp://localhost/");
    static const char* const wanted[] = {"printer-state", "printer-state-message",
                                         "printer-state-reasons", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr,
                  wanted);
    ipp_t* response = cupsDoRequest(connection.http(), request, "/");
    const std::unique_ptr<ipp_t, decltype(&ippDelete)> guard(response, &ippDelete);
    connection.check();
    if (!response)
        return status;
    // IPP printer-state 5 is "stopped": jobs would wait in the queue unprinted.
    status.stopped = ippGetInteger(ippFindAttribute(response, "printer-state", IPP_TAG_ENUM), 0) ==
                     IPP_PSTATE_STOPPED;
    ipp_attribute_t* accepting =
        ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    status.rejecting = accepting && !ippGetBoolean(accepting, 0);
    ipp_attribute_t* message = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT);
    if (message)
        status.message = QString::fromUtf8(ippGetString(message, 0, nullptr));
    // The spooler's own word for a queue paused by hand says no more than
    // "parada", in English: left out.
    if (status.message == QLatin1String("Paused"))
        status.message.clear();
    ipp_attribute_t* reasons = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD);
    for (int i = 0; reasons && i < ippGetCount(reasons); ++i) {
        const QString reason = QString::fromUtf8(ippGetString(reasons, i, nullptr));
        // "-report" is only information; "paused" is the stopped state itself.
        if (!reason.isEmpty() && reason != QLatin1String("none") &&
            !reason.endsWith(QLatin1String("-report")) && reason != QLatin1String("paused"))
            status.reasons << reason;
    }
    return status;
}

bool defaultIsMonochrome(cups_dest_t* dest, cups_dinfo_t* info) {
    ipp_attribute_t* attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "print-color-mode");
    const char* mode = attr ? ippGetString(attr, 0, nullptr) : nullptr;
    return mode && (qstrcmp(mode, "monochrome") == 0 || qstrcmp(mode, "process-monochrome") == 0);
}

} // namespace

PrinterGeometry geometry(const QString& printer) {
    Connection connection;
    const DestGuard destGuard = namedDest(connection, printer);
    cups_dest_t* dest = destGuard.get();
    const InfoGuard infoGuard(cupsCopyDestInfo(connection.http(), dest), &cupsFreeDestInfo);
    cups_dinfo_t* info = infoGuard.get();
    connection.check();
    if (!info)
        fail(printer, QStringLiteral("a descrição do driver da impressora não pôde ser lida (%1).")
                          .arg(lastError()));
    PrinterGeometry g;
    g.printer = printer;
    const int dpi = defaultDpi(dest, info);
    cups_size_t plain{};
    const bool namedA4 = cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, "iso_a4_210x297mm",
                                                CUPS_MEDIA_FLAGS_DEFAULT, &plain) &&
                         !zeroMargins(plain) && a4Sized(plain.width, plain.length, PlainSlack);
    const int count =
        cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    std::optional<QVector<DriverPaper>> driver; // read once, for the first page with no PWG name
    for (int i = 0; i < count; ++i) {
        cups_size_t s{};
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT,
                                     &s))
            continue;
        PaperGeometry paper = paperOf(s, dpi);
        if (!driver && qstrncmp(s.media, "custom_", 7) == 0)
            driver = driverPapers(connection, printer);
        paper.nominalMm = namedSize(paper, s, driver.value_or(QVector<DriverPaper>()));
        const char* label =
            cupsLocalizeDestMedia(connection.http(), dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &s);
        paper.label = label ? QString::fromUtf8(label) : QString::fromUtf8(s.media);
        g.papers << paper;
    }
    const QSizeF a4Mm(210, 297);
    // Each A4 by its own size: an exact borderless page before an overspray one.
    const auto borderless = nominalPaper(g.papers, a4Mm, true);
    const auto bordered =
        namedA4 ? std::optional(paperOf(plain, dpi)) : nominalPaper(g.papers, a4Mm, false);
    g.defaultBorderless = borderless && defaultIsBorderlessA4(dest, info);
    g.defaultMonochrome = defaultIsMonochrome(dest, info);
    g.colour = supportsColour(dest, info);
    g.status = statusOf(connection, dest);
    if (bordered)
        g.a4 = *bordered;
    else if (borderless)
        g.a4 = *borderless; // a driver whose only A4 is edge to edge prints every sheet that way
    else {
        g.a4Missing = true; // a photo printer: its own papers only
        g.a4 = wholePageA4().a4;
    }
    g.a4Borderless = borderless;
    return g;
}

Destinations destinations() {
    Destinations result;
    cups_dest_t* dests = nullptr;
    std::optional<Connection> connection;
    try {
        connection.emplace();
    } catch (const RuntimeError&) {
        result.error = lastError(); // said by the caller, in its own words
        return result;
    }
    const int count = cupsGetDests2(connection->http(), &dests);
    if (connection->timedOut()) {
        cupsFreeDests(count, dests);
        result.error = QStringLiteral("nenhuma resposta em %1 s").arg(TimeLimitSeconds);
        return result;
    }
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

void checkAcceptsJobs(const QString& printer, const PrinterStatus& status) {
    const QString message =
        status.message.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(status.message);
    if (status.rejecting)
        fail(printer, QStringLiteral("a impressora não está aceitando trabalhos") + message + '.');
    if (status.stopped)
        fail(printer, QStringLiteral("a impressora está parada") + message + '.');
}

int submit(const QString& printer, const QString& pdfFile, const QString& title,
           const PaperGeometry& paper, int copies, bool colour, bool colourManaged) {
    Connection connection;
    cups_option_t* options = nullptr;
    int count = cupsParseOptions(paper.media.toUtf8().constData(), 0, &options);
    // The sheet is laid out on the driver's own page: a queue set to fit
    // pages to the paper would shrink and move every tile.
    count = cupsAddOption("print-scaling", "none", count, &options);
    count = cupsAddIntegerOption("copies", copies, count, &options);
    // A job of several sheets is printed whole, again and again: the copies
    // repeat the set, not each sheet (the spooler's default here).
    count = cupsAddOption("multiple-document-handling", "separate-documents-collated-copies", count,
                          &options);
    count = cupsAddOption("Collate", "True", count, &options);
    // A photo in colour, whatever the queue's own default (some say monochrome).
    if (colour)
        count = cupsAddOption("print-color-mode", "color", count, &options);
    // Pictures already in the printer's colours (through its profile) are
    // printed as they are: the filters leave colour alone for a calibration
    // job, and a driver with a colour correction of its own has it off.
    if (colourManaged) {
        count = cupsAddOption("cm-calibration", "true", count, &options);
        if (const auto off = driverColourCorrectionOff(connection, printer))
            count = cupsAddOption(off->first.constData(), off->second.constData(), count, &options);
    }
    const int job = cupsPrintFile2(connection.http(), printer.toUtf8().constData(),
                                   pdfFile.toLocal8Bit().constData(), title.toUtf8().constData(),
                                   count, options);
    cupsFreeOptions(count, options);
    connection.check();
    if (job == 0)
        fail(printer, lastError());
    return job;
}

JobState jobState(int id) {
    Connection connection;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QStringLiteral("ipp://localhost/jobs/%1").arg(id).toUtf8();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ipp_t* response = cupsDoRequest(connection.http(), request, "/");
    std::unique_ptr<ipp_t, decltype(&ippDelete)> guard(response, &ippDelete);
    connection.check();
    if (!response)
        notAnswering(lastError());
    // A server keeping no job history forgets a job as soon as it ends, and
    // one whose printer was deleted forgets its jobs: the server answers,
    // but knows nothing of how the job ended.
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
        JobState gone;
        gone.phase = JobState::Phase::Gone;
        return gone;
    }
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        throw RuntimeError(ErrorCode::PrinterError,
                           QStringLiteral("O serviço de impressão não informou o estado do "
                                          "trabalho %1 (%2).")
                               .arg(id)
                               .arg(lastError()));
    const std::optional<JobState> state = jobStateFrom(response);
    if (!state)
        throw RuntimeError(ErrorCode::PrinterError,
                           QStringLiteral("O serviço de impressão respondeu sem o estado do "
                                          "trabalho %1.")
                               .arg(id));
    return *state;
}

std::optional<JobState> jobStateFrom(ipp_t* response) {
    ipp_attribute_t* stateAttr = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    if (!stateAttr)
        return std::nullopt;
    JobState state;
    switch (ippGetInteger(stateAttr, 0)) {
    case IPP_JSTATE_PENDING:
        state.phase = JobState::Phase::Waiting;
        break;
    case IPP_JSTATE_HELD:
        state.phase = JobState::Phase::Held;
        break;
    case IPP_JSTATE_PROCESSING:
        state.phase = JobState::Phase::Printing;
        break;
    case IPP_JSTATE_STOPPED:
        state.phase = JobState::Phase::Stopped;
        break;
    case IPP_JSTATE_CANCELED:
        state.phase = JobState::Phase::Canceled;
        break;
    case IPP_JSTATE_ABORTED:
        state.phase = JobState::Phase::Aborted;
        break;
    case IPP_JSTATE_COMPLETED:
        state.phase = JobState::Phase::Completed;
        break;
    default:
        return std::nullopt;
    }
    ipp_attribute_t* attr = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD);
    for (int i = 0; attr && i < ippGetCount(attr); ++i) {
        const QString r = QString::fromUtf8(ippGetString(attr, i, nullptr));
        if (!r.isEmpty() && r != QLatin1String("none"))
            state.reasons << r;
    }
    // Keyword ("indefinite") or name (a time, "22:00:00"), as the server has it.
    ipp_attribute_t* hold = ippFindAttribute(response, "job-hold-until", IPP_TAG_ZERO);
    if (hold && ippGetString(hold, 0, nullptr))
        state.holdUntil = QString::fromUtf8(ippGetString(hold, 0, nullptr));
    // The printer's own words ("Filter failed", "Sem papel na bandeja 1")
    // say more than the reason keywords.
    ipp_attribute_t* message =
        ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT);
    if (message && ippGetString(message, 0, nullptr) && *ippGetString(message, 0, nullptr))
        state.reason = QString::fromUtf8(ippGetString(message, 0, nullptr));
    if (state.reason.isEmpty()) {
        QStringList said;
        for (const QString& r : std::as_const(state.reasons))
            if (r != QLatin1String("job-printing") &&
                r != QLatin1String("job-completed-successfully") &&
                r != QLatin1String("processing-to-stop-point"))
                said << r;
        state.reason = said.join(QStringLiteral(", "));
    }
    return state;
}

PrinterStatus status(const QString& printer) {
    Connection connection;
    const DestGuard dest = namedDest(connection, printer);
    return statusOf(connection, dest.get());
}

void abandonWaits() {
    ++abandonments;
}

} // namespace quillon::cups
