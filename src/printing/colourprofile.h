// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

#include "papergeometry.h"

#include <optional>

namespace quillon {

class Platform;

/** How colours the printer cannot print are brought into its range. */
enum class RenderingIntent {
    /** Every colour moved a little so that those beyond the printer's range keep their differences. */
    Perceptual,
    /** The colours it can print exactly as they are, the others to the nearest it has; black to its black. */
    Relative,
};

/** The colour a proof shows what the printer cannot reach in: bright, found in no photo's skin or sky. */
inline const QColor OutOfGamutMark(255, 0, 255);

/** "perceptual" or "relative", as the command line and the settings write it. */
QString intentName(RenderingIntent intent);
/** The intent a name gives; false when the name is neither. */
bool intentFromName(const QString& name, RenderingIntent& intent);

/**
 * A printer's colour profile (ICC) for one paper, read and checked: an RGB
 * profile that can be printed through. Cheap to copy and safe to share
 * between threads: each conversion opens its own copy of the bytes.
 */
class ColourProfile {
public:
    /** No profile: the printer's driver manages colour. */
    ColourProfile() = default;

    /**
     * Reads `path` and checks that a photo can be printed through it.
     * Throws RuntimeError (InvalidPropertyValue) naming the file and why:
     * it cannot be read, is not an ICC profile, is CMYK or grey, or cannot
     * be used for output (a link, abstract or named-colour profile).
     */
    static ColourProfile open(const QString& path);

    bool isNull() const { return m_bytes.isEmpty(); }
    QString path() const { return m_path; }
    /** The profile's own description, or its file's name when it has none. */
    QString description() const { return m_description; }
    /** The profile as its file holds it. */
    QByteArray bytes() const { return m_bytes; }

    /**
     * `image` (sRGB, as every picture is once read) in the printer's own
     * values through this profile: what the driver must then print as it
     * is. The image itself when there is no profile.
     */
    QImage toPrinter(const QImage& image, RenderingIntent intent) const;

    /**
     * `image` as it will look printed through this profile, on the screen
     * (sRGB), with the paper's white; colours the printer cannot reach are
     * shown in `outOfGamut` when that is valid.
     */
    QImage proof(const QImage& image, RenderingIntent intent, QColor outOfGamut = {}) const;
    /** The paper's white as proof() shows it. */
    QColor paperWhite(RenderingIntent intent) const;

private:
    QString m_path;
    QString m_description;
    QByteArray m_bytes;
};

/** A profile chosen for a printer's paper, as the settings keep it. */
struct KeptProfile {
    QString printer;
    QString paper; ///< the paper's name as the user reads it ("A4", "10 x 15 cm (4 x 6 in)")
    QString path;
    RenderingIntent intent = RenderingIntent::Relative;
};

/** The name a paper's profile is kept under: its label, or the spooler's words for it. */
QString paperKey(const PaperGeometry& paper);
/** Every profile kept, in the order chosen. */
QVector<KeptProfile> keptProfiles(Platform& platform);
/** The profile kept for `printer`'s `paper`; none when it prints without one. */
std::optional<KeptProfile> keptProfile(Platform& platform, const QString& printer,
                                       const PaperGeometry& paper);
/** Keeps `kept` for its printer and paper, in place of any before; an empty path keeps none. */
void keepProfile(Platform& platform, const KeptProfile& kept);
/**
 * Forgets the profiles kept for printers no longer among `printers`; a
 * line for each ("O perfil de cor de X foi esquecido: a impressora não
 * está mais instalada.").
 */
QStringList forgetProfilesOfGone(Platform& platform, const QStringList& printers);

/** The folders where the system and the user keep colour profiles, in the order they are listed. */
QStringList profileFolders();
/** A profile file offered to choose from. */
struct InstalledProfile {
    QString path;
    QString description; ///< its own, or its file's name
};
/**
 * The RGB profiles found in those folders that a printer's can be (a
 * printer's, or a display's), the user's first, each folder's by name.
 */
QVector<InstalledProfile> installedProfiles();

} // namespace quillon
