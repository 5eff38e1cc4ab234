// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "qtplatform.h"
#include "window.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The command line also runs where no display is, as in a print script.
    if (quillon::wantsCommandLine(arguments) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillon"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));

    quillon::QtPlatform platform;
    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto request = quillon::runCommandLine(app.arguments(), platform, out, err);
    if (!request.openWindow)
        return request.exitCode;
    quillon::instalaTraducoes();
    return quillon::runWindow(platform, request.picture);
}
