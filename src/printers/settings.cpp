// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings.h"

#include "runtimeerror.h"

#include <QSettings>
#include <QUrl>

namespace quillon {

namespace {

// One file, quillon/quillon.ini under the configuration folder.
QSettings open() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quillon"),
                     QStringLiteral("quillon"));
}

// A printer's name as a key: QSettings reads "/" and "\\" as groups.
QString key(const QString& printer) {
    return QStringLiteral("calibracao/") + QString::fromLatin1(QUrl::toPercentEncoding(printer));
}

} // namespace

QPointF Settings::printerOffset(const QString& printer) const {
    const QSettings settings = open();
    const QStringList xy = settings.value(key(printer)).toString().split(QLatin1Char(' '));
    if (xy.size() != 2)
        return {};
    bool okX = false, okY = false;
    const double x = xy.at(0).toDouble(&okX);
    const double y = xy.at(1).toDouble(&okY);
    // A value edited by hand into nonsense counts as none.
    if (!okX || !okY || !(qAbs(x) <= 20) || !(qAbs(y) <= 20))
        return {};
    return QPointF(x, y);
}

QVariant Settings::value(const QString& key, const QVariant& fallback) const {
    return open().value(QStringLiteral("preferencias/") + key, fallback);
}

void Settings::setValue(const QString& key, const QVariant& value) {
    QSettings settings = open();
    settings.setValue(QStringLiteral("preferencias/") + key, value);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: não foi possível gravar as configurações.")
                               .arg(settings.fileName()));
}

void Settings::setPrinterOffset(const QString& printer, QPointF offsetMm) {
    QSettings settings = open();
    if (offsetMm.isNull())
        settings.remove(key(printer));
    else
        settings.setValue(
            key(printer),
            QStringLiteral("%1 %2").arg(offsetMm.x(), 0, 'g', 6).arg(offsetMm.y(), 0, 'g', 6));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: não foi possível gravar as configurações.")
                               .arg(settings.fileName()));
}

} // namespace quillon
