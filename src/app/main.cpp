// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "qtplatform.h"
#include "window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibrary>

#include <cstdio>

namespace {

// Why the window cannot open on this machine's display, in the user's
// words; empty when it can. Qt aborts the whole program when its platform
// cannot connect, so the X display it would use (the default here, unless
// another platform is asked for) is tried first the way Qt's own xcb
// platform tries it: the same library, the same DISPLAY, its authorisation.
QString displayProblem() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return {};
    if (platform.isEmpty() && qgetenv("XDG_SESSION_TYPE") == "wayland" &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("não há tela para abrir a janela (DISPLAY está vazio).");
    QLibrary xcb(QStringLiteral("xcb"), 1);
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(xcb.resolve("xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(xcb.resolve("xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(xcb.resolve("xcb_disconnect"));
    if (!connect || !hasError || !disconnect)
        return {}; // Qt's xcb platform cannot load either: it says why itself
    void* connection = connect(nullptr, nullptr);
    const bool failed = hasError(connection) != 0;
    disconnect(connection);
    if (failed)
        return QStringLiteral("não foi possível abrir a tela \u201c%1\u201d (DISPLAY) para a "
                              "janela.")
            .arg(display);
    return {};
}

} // namespace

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

    if (command.withoutWindow()) {
        // Nothing of the command line is shown: pictures, PDFs and drawings
        // need fonts and painting, never a display, so it runs the same in a
        // print script, over ssh, or with a display that is gone.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("quillon"));
        QGuiApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));
        quillon::QtPlatform platform;
        return quillon::runCommandLine(command, platform, out, err);
    }

    if (const QString why = displayProblem(); !why.isEmpty()) {
        err << "quillon: " << why << "\nSem tela, use as opções da linha de comando: quillon "
            << "--help.\n";
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillon"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));
    quillon::QtPlatform platform;
    quillon::installTranslations();
    return quillon::runWindow(platform, command.picture);
}
