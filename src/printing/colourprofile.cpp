// SPDX-License-Identifier: GPL-3.0-or-later
#include "colourprofile.h"

#include "platform.h"
#include "runtimeerror.h"

#include <QColorSpace>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <lcms2.h>

#include <memory>

namespace quillon {

namespace {

// Profiles larger than this are no printer's: a damaged file is not read whole.
constexpr qint64 MostProfileBytes = 64 * 1024 * 1024;

// A LittleCMS context of one conversion's own, so that threads converting
// at once share nothing (the gamut alarm's colour is a context's setting).
struct Context {
    cmsContext id = cmsCreateContext(nullptr, nullptr);
    ~Context() { cmsDeleteContext(id); }
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

struct ProfileCloser {
    void operator()(void* h) const { cmsCloseProfile(h); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

Profile openBytes(const Context& c, const QByteArray& bytes) {
    return Profile(cmsOpenProfileFromMemTHR(c.id, bytes.constData(), cmsUInt32Number(bytes.size())));
}

cmsUInt32Number lcmsIntent(RenderingIntent intent) {
    return intent == RenderingIntent::Perceptual ? INTENT_PERCEPTUAL
                                                 : INTENT_RELATIVE_COLORIMETRIC;
}

cmsUInt32Number lcmsFlags(RenderingIntent intent) {
    // Relative keeps black the printer's own black rather than a grey.
    return intent == RenderingIntent::Relative ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0;
}

// The image in the byte order LittleCMS reads as BGRA, 8 bits a channel.
QImage eightBit(const QImage& image) {
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

// The profile's own description (as a Brazilian reader would have it,
// where it has one), or its file's name.
QString descriptionOf(void* profile, const QString& path) {
    wchar_t text[256] = {};
    QString description;
    if (profile && cmsGetProfileInfo(profile, cmsInfoDescription, "pt", "BR", text, 255) > 0)
        description = QString::fromWCharArray(text).trimmed();
    return description.isEmpty() ? QFileInfo(path).fileName() : description;
}

QImage apply(void* transform, const QImage& image, const QString& path) {
    if (!transform)
        throw RuntimeError(ErrorCode::InvalidPropertyValue,
                           QStringLiteral("O perfil de cor %1 não converte as fotos.").arg(path));
    QImage out = eightBit(image);
    for (int y = 0; y < out.height(); ++y) {
        uchar* line = out.scanLine(y);
        cmsDoTransform(transform, line, line, cmsUInt32Number(out.width()));
    }
    out.setColorSpace(QColorSpace());
    return out;
}

QString className(cmsProfileClassSignature c) {
    switch (c) {
    case cmsSigLinkClass:
        return QStringLiteral("ligação entre dois aparelhos");
    case cmsSigAbstractClass:
        return QStringLiteral("efeito (abstrato)");
    case cmsSigNamedColorClass:
        return QStringLiteral("cores nomeadas");
    case cmsSigColorSpaceClass:
        return QStringLiteral("espaço de cor");
    default:
        return QStringLiteral("outro tipo");
    }
}

QString spaceName(cmsColorSpaceSignature s) {
    switch (s) {
    case cmsSigCmykData:
        return QStringLiteral("CMYK");
    case cmsSigGrayData:
        return QStringLiteral("tons de cinza");
    case cmsSigLabData:
        return QStringLiteral("Lab");
    case cmsSigCmyData:
        return QStringLiteral("CMY");
    default:
        return QStringLiteral("outro espaço de cor");
    }
}

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw RuntimeError(ErrorCode::InvalidPropertyValue,
                       QStringLiteral("O perfil de cor %1 %2").arg(path, why));
}

} // namespace

QString intentName(RenderingIntent intent) {
    return intent == RenderingIntent::Perceptual ? QStringLiteral("perceptual")
                                                 : QStringLiteral("relative");
}

bool intentFromName(const QString& name, RenderingIntent& intent) {
    if (name == QLatin1String("perceptual"))
        intent = RenderingIntent::Perceptual;
    else if (name == QLatin1String("relative"))
        intent = RenderingIntent::Relative;
    else
        return false;
    return true;
}

ColourProfile ColourProfile::open(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile())
        refuse(path, QStringLiteral("não existe."));
    if (!file.open(QIODevice::ReadOnly))
        refuse(path, QStringLiteral("não pode ser lido (sem permissão de leitura?)."));
    if (file.size() > MostProfileBytes)
        refuse(path, QStringLiteral("não é um perfil ICC: o arquivo é grande demais."));
    ColourProfile p;
    p.m_path = path;
    p.m_bytes = file.readAll();
    const QString damaged = QStringLiteral("não é um perfil ICC que se possa ler (arquivo "
                                           "danificado ou de outro tipo).");
    // The header says how long the profile is: a file cut short is damaged.
    const auto declared = p.m_bytes.size() >= 4 ? qFromBigEndian<quint32>(p.m_bytes.constData()) : 0;
    const Context c;
    const Profile h = openBytes(c, p.m_bytes);
    if (!h || declared > quint32(p.m_bytes.size()))
        refuse(path, damaged);
    const cmsColorSpaceSignature space = cmsGetColorSpace(h.get());
    if (space != cmsSigRgbData)
        refuse(path, QStringLiteral("é %1: as fotos são enviadas em RGB; escolha o perfil RGB da "
                                    "impressora e do papel.")
                         .arg(space == cmsSigCmykData ? QStringLiteral("um perfil CMYK")
                                                      : QStringLiteral("de ") + spaceName(space)));
    const cmsProfileClassSignature kind = cmsGetDeviceClass(h.get());
    const bool output = kind == cmsSigOutputClass || kind == cmsSigDisplayClass ||
                        kind == cmsSigInputClass;
    if (!output)
        refuse(path, QStringLiteral("não é um perfil de saída (é de %1): escolha o perfil da "
                                    "impressora e do papel.")
                         .arg(className(kind)));
    // A device's profile without the tables a conversion to it needs is cut short.
    if (!cmsIsIntentSupported(h.get(), INTENT_RELATIVE_COLORIMETRIC, LCMS_USED_AS_OUTPUT))
        refuse(path, damaged);
    // Its tables read whole: a photo can be converted through it. Checked
    // without working the tables out into one (a twentieth of a second for
    // a printer's profile), which the conversion itself does.
    const Profile srgb(cmsCreate_sRGBProfileTHR(c.id));
    for (const RenderingIntent intent : {RenderingIntent::Relative, RenderingIntent::Perceptual})
        if (!Transform(cmsCreateTransformTHR(c.id, srgb.get(), TYPE_BGRA_8, h.get(), TYPE_BGRA_8,
                                             lcmsIntent(intent),
                                             lcmsFlags(intent) | cmsFLAGS_NOOPTIMIZE)))
            refuse(path, damaged);
    p.m_description = descriptionOf(h.get(), path);
    return p;
}

QImage ColourProfile::toPrinter(const QImage& image, RenderingIntent intent) const {
    if (isNull() || image.isNull())
        return image;
    const Context c;
    const Profile srgb(cmsCreate_sRGBProfileTHR(c.id));
    const Profile printer = openBytes(c, m_bytes);
    const Transform t(cmsCreateTransformTHR(c.id, srgb.get(), TYPE_BGRA_8, printer.get(), TYPE_BGRA_8,
                                            lcmsIntent(intent),
                                            lcmsFlags(intent) | cmsFLAGS_COPY_ALPHA));
    return apply(t.get(), image, m_path);
}

QImage ColourProfile::proof(const QImage& image, RenderingIntent intent, QColor outOfGamut) const {
    if (isNull() || image.isNull())
        return image;
    const Context c;
    const Profile srgb(cmsCreate_sRGBProfileTHR(c.id));
    const Profile screen(cmsCreate_sRGBProfileTHR(c.id));
    const Profile printer = openBytes(c, m_bytes);
    cmsUInt32Number flags = cmsFLAGS_SOFTPROOFING | cmsFLAGS_COPY_ALPHA | lcmsFlags(intent);
    if (outOfGamut.isValid()) {
        cmsUInt16Number alarm[cmsMAXCHANNELS] = {};
        alarm[0] = cmsUInt16Number(outOfGamut.red() * 257);
        alarm[1] = cmsUInt16Number(outOfGamut.green() * 257);
        alarm[2] = cmsUInt16Number(outOfGamut.blue() * 257);
        cmsSetAlarmCodesTHR(c.id, alarm);
        flags |= cmsFLAGS_GAMUTCHECK;
    }
    // The screen shows the print as measured, its paper's white included.
    const Transform t(cmsCreateProofingTransformTHR(
        c.id, srgb.get(), TYPE_BGRA_8, screen.get(), TYPE_BGRA_8, printer.get(),
        INTENT_ABSOLUTE_COLORIMETRIC, lcmsIntent(intent), flags));
    QImage out = apply(t.get(), image, m_path);
    out.setColorSpace(QColorSpace::SRgb);
    return out;
}

QColor ColourProfile::paperWhite(RenderingIntent intent) const {
    QImage white(1, 1, QImage::Format_RGB32);
    white.fill(Qt::white);
    return proof(white, intent).pixelColor(0, 0);
}

namespace {
const QString ProfilesKey = QStringLiteral("perfis");
} // namespace

QString paperKey(const PaperGeometry& paper) {
    return paper.label.isEmpty() ? paper.media : paper.label;
}

// Kept as lines "printer<TAB>paper<TAB>path<TAB>intent"; a line that is not
// four fields (edited by hand) is left out.
QVector<KeptProfile> keptProfiles(Platform& platform) {
    QVector<KeptProfile> kept;
    for (const QString& line : platform.preference(ProfilesKey, QStringList()).toStringList()) {
        const QStringList f = line.split(QLatin1Char('\t'));
        KeptProfile k;
        if (f.size() != 4 || f.at(2).isEmpty() || !intentFromName(f.at(3), k.intent))
            continue;
        k.printer = f.at(0);
        k.paper = f.at(1);
        k.path = f.at(2);
        kept << k;
    }
    return kept;
}

namespace {
void keepAll(Platform& platform, const QVector<KeptProfile>& kept) {
    QStringList lines;
    for (const KeptProfile& k : kept)
        lines << QStringList{k.printer, k.paper, k.path, intentName(k.intent)}.join(
            QLatin1Char('\t'));
    platform.setPreference(ProfilesKey, lines);
}
} // namespace

std::optional<KeptProfile> keptProfile(Platform& platform, const QString& printer,
                                       const PaperGeometry& paper) {
    for (const KeptProfile& k : keptProfiles(platform))
        if (k.printer == printer && k.paper == paperKey(paper))
            return k;
    return std::nullopt;
}

void keepProfile(Platform& platform, const KeptProfile& kept) {
    QVector<KeptProfile> all = keptProfiles(platform);
    all.removeIf([&](const KeptProfile& k) {
        return k.printer == kept.printer && k.paper == kept.paper;
    });
    if (!kept.path.isEmpty())
        all << kept;
    keepAll(platform, all);
}

QStringList forgetProfilesOfGone(Platform& platform, const QStringList& printers) {
    QVector<KeptProfile> all = keptProfiles(platform);
    QStringList said;
    all.removeIf([&](const KeptProfile& k) {
        if (printers.contains(k.printer))
            return false;
        const QString line = QStringLiteral("O perfil de cor de %1 foi esquecido: a impressora "
                                            "não está mais instalada.")
                                 .arg(k.printer);
        if (!said.contains(line))
            said << line;
        return true;
    });
    if (!said.isEmpty())
        keepAll(platform, all);
    return said;
}

QStringList profileFolders() {
    QStringList folders;
    // The user's own first: a shop's profile for its printer and paper.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        folders << data + QStringLiteral("/icc");
    folders << QDir::homePath() + QStringLiteral("/.color/icc")
            << QStringLiteral("/usr/local/share/color/icc") << QStringLiteral("/usr/share/color/icc");
    return folders;
}

QVector<InstalledProfile> installedProfiles() {
    QVector<InstalledProfile> found;
    for (const QString& folder : profileFolders()) {
        QStringList here;
        QDirIterator it(folder, {QStringLiteral("*.icc"), QStringLiteral("*.icm"),
                                 QStringLiteral("*.ICC"), QStringLiteral("*.ICM")},
                        QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The header says what the profile is: an RGB profile that can
            // be printed through ("prtr", or a display's "mntr").
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray header = file.read(24);
            if (header.size() < 24)
                continue;
            const QByteArray kind = header.mid(12, 4), space = header.mid(16, 4);
            if (space == "RGB " && (kind == "prtr" || kind == "mntr"))
                here << path;
        }
        here.sort();
        for (const QString& path : std::as_const(here)) {
            const Context c;
            const Profile h(cmsOpenProfileFromFileTHR(c.id, QFile::encodeName(path).constData(), "r"));
            found << InstalledProfile{path, descriptionOf(h.get(), path)};
        }
    }
    return found;
}

} // namespace quillon
