// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QString>
#include <QVariant>

namespace quillon {

/**
 * The user's settings, in the user's configuration folder (it follows
 * XDG_CONFIG_HOME): for now each printer's calibration offset.
 */
class Settings {
public:
    /** The printer's offset in millimetres, right and down positive; 0, 0 when none is stored. */
    QPointF printerOffset(const QString& printer) const;
    /** Stores the printer's offset; 0, 0 removes it. Throws PathFileAccess when it cannot be
     * written. */
    void setPrinterOffset(const QString& printer, QPointF offsetMm);

    /** One of the user's choices ("espelhar", ...); `fallback` when none is stored. */
    QVariant value(const QString& key, const QVariant& fallback) const;
    /** Stores one of the user's choices. Throws PathFileAccess when it cannot be written. */
    void setValue(const QString& key, const QVariant& value);
};

} // namespace quillon
