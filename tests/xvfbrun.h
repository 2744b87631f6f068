#ifndef XVFBRUN_H
#define XVFBRUN_H

// Screenshot tests call runUnderXvfb() first thing in main: unless the program is only listing
// its tests, it runs itself again on an X server of its own (xvfb-run -a) with a screen of the
// panel's size, so the pictures show what a panel PC shows. Without xvfb-run it carries on
// offscreen and its tests skip themselves (QGuiApplication::platformName() is not "xcb").

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

#include <cstring>
#include <vector>

inline void runUnderXvfb(int argc, char** argv, const char* screen = "1920x1080x24")
{
    static const char* const marker = "MOULDMON_SCREENSHOT_XVFB";
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (listing || !qEnvironmentVariableIsEmpty(marker) || access("/usr/bin/xvfb-run", X_OK) != 0)
        return;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv(marker, "1");
    qputenv("QT_QPA_PLATFORM", "xcb");
    static QByteArray server = QByteArray("-screen 0 ") + screen + " -nolisten tcp";
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               server.data()};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execv("/usr/bin/xvfb-run", args.data());
    // Not reached unless the exec failed: the tests then skip.
    qputenv("QT_QPA_PLATFORM", platform);
}

#endif // XVFBRUN_H
