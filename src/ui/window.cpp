// SPDX-License-Identifier: GPL-3.0-or-later
#include "window.h"

#include "mainwindow.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quillon {

bool installTranslations() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    // QTranslator::load builds the file name from the prefix, the separator and the locale, so
    // this looks for qtbase_pt_BR.qm (then its shorter fallbacks) in Qt's own translations folder;
    // parenting the translator to the application keeps it alive once installed.
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

int runWindow(Platform& platform, const QString& picture) {
    MainWindow window(platform);
    window.show();
    // An empty path opens the window with no picture in it.
    if (!picture.isEmpty())
        window.openFile(picture);
    return QApplication::exec();
}

} // namespace quillon
