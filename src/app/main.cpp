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
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Read before anything needs a display: a wrong command line is said
    // the same way with one or without.
    const auto parsed = quillon::parseCommandLine(arguments);
    if (const auto* error = std::get_if<quillon::UsageError>(&parsed)) {
        quillon::writeUsageError(err, *error);
        return 2;
    }
    const quillon::CommandLine& command = std::get<quillon::CommandLine>(parsed);
    using Mode = quillon::CommandLine::Mode;
    if (command.mode == Mode::Help) {
        out << quillon::usageText();
        return 0;
    }
    if (command.mode == Mode::Version) {
        out << "quillon " << QUILLON_VERSION << '\n';
        return 0;
    }
    // The command line also runs where no display is, as in a print script.
    if (command.withoutWindow() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillon"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));

    quillon::QtPlatform platform;
    if (command.withoutWindow())
        return quillon::runCommandLine(command, platform, out, err);
    quillon::instalaTraducoes();
    return quillon::runWindow(platform, command.picture);
}
