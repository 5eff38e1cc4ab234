// SPDX-License-Identifier: GPL-3.0-or-later
#include "window.h"

#include "mainwindow.h"

#include <QApplication>
#include <QScreen>

namespace quillon {

int runWindow(Platform& platform, const QString& picture) {
    MainWindow window(platform);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    if (!picture.isEmpty())
        window.openFile(picture);
    return QApplication::exec();
}

} // namespace quillon
