#ifndef XVFBRUN_H
#define XVFBRUN_H

// Screenshot tests run on a real X server at the panel's screen size: started offscreen (as
// ctest does), the program runs itself again under "xvfb-run -a" with a 1920 x 1080 screen.
// Listing the tests needs no display. Without xvfb-run the program goes on offscreen and its
// screenshot tests skip themselves (they check the platform name).

#include <QByteArray>
#include <QtGlobal>

#include <cstring>
#include <vector>

#include <unistd.h>

inline void rerunUnderXvfb(int argc, char** argv, const char* marker)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (listing || !qEnvironmentVariableIsEmpty(marker) || access("/usr/bin/xvfb-run", X_OK) != 0)
        return;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv(marker, "1");
    qputenv("QT_QPA_PLATFORM", "xcb");
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1920x1080x24 -nolisten tcp")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execv("/usr/bin/xvfb-run", args.data());
    // Not reached unless the exec failed: the tests then skip.
    qputenv("QT_QPA_PLATFORM", platform);
}

#endif // XVFBRUN_H
