// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Starting the toolkit. Without a display Qt aborts the program with a message
// about platform plugins; the host ends it instead, with exit code 1 and one
// line that says how to get a display.
#include "QtHostCore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace desk::qt {

namespace {

[[noreturn]] void EndWithoutDisplay(const std::string& programName, const std::string& why) {
    std::fprintf(stderr,
                 "%s: %s; run it in a desktop session, set DISPLAY to a running X server, "
                 "or start it on a virtual one with xvfb-run -a\n",
                 programName.c_str(), why.c_str());
    std::fflush(stderr);
    // Qt is half started here: end without running its clean-up.
    std::_Exit(1);
}

const char* Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

/// Ends the program when it would start Qt's default window system (X11 or
/// Wayland) with neither DISPLAY nor WAYLAND_DISPLAY set. A platform chosen
/// through QT_QPA_PLATFORM or -platform (offscreen, say) is left to Qt.
void RequireDisplay(const std::string& programName, int argc, char** argv) {
#if defined(__unix__) && !defined(__APPLE__)
    if (Environment("QT_QPA_PLATFORM") != nullptr) return;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return;
    if (Environment("DISPLAY") == nullptr && Environment("WAYLAND_DISPLAY") == nullptr)
        EndWithoutDisplay(programName, "no display to open a window on (DISPLAY is not set)");
#else
    (void)programName;
    (void)argc;
    (void)argv;
#endif
}

// While the application starts, a fatal message (the display named in
// DISPLAY cannot be reached, no window-system plugin loads) ends the program
// as above; every other message goes where it would have gone. Qt's message
// handler is a plain function, so it finds the start-up in progress here;
// null at every other time.
struct TStarting {
    const std::string& programName;
    QtMessageHandler previousHandler;
};
const TStarting* starting = nullptr;

void StartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const char* display = Environment("DISPLAY");
        const std::string why = display != nullptr ? std::string("cannot open a window on the display ") + display
                                                   : std::string("cannot open a window");
        EndWithoutDisplay(starting->programName, why);
    }
    if (starting->previousHandler != nullptr) starting->previousHandler(type, context, text);
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, std::string& programName) {
    if (argc > 0 && argv[0] != nullptr && *argv[0] != '\0') {
        const char* slash = std::strrchr(argv[0], '/');
        programName = slash != nullptr ? slash + 1 : argv[0];
    }
    RequireDisplay(programName, argc, argv);
    TStarting startup{programName, nullptr};
    starting = &startup;
    startup.previousHandler = qInstallMessageHandler(StartupMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(startup.previousHandler);
    starting = nullptr;
    return app;
}

}  // namespace desk::qt
