#ifndef XVFBRUN_H
#define XVFBRUN_H

// Screenshot tests on an X server of their own (xvfb-run -a, never a fixed display) with a screen
// of the panel's size, so the pictures show what a panel PC shows. Two ways:
// - runUnderXvfb() first thing in main: unless the program is only listing its tests, it runs
//   itself again under xvfb-run. Without xvfb-run it carries on offscreen and its tests skip
//   themselves (QGuiApplication::platformName() is not "xcb").
// - startUnderXvfb(): one test starts the program again under xvfb-run as a child that takes
//   the pictures, and checks them afterwards.
// The folder of the pictures and the check that a region is painted: screenshotsupport.h.

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <unistd.h>

#include <cstring>
#include <vector>

// The panel's screen.
constexpr const char* kPanelScreen = "1920x1080x24";

// xvfb-run's path; empty when it is not installed.
inline QString xvfbRunPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
}

// The display number xvfb-run starts looking from (-n before -a), apart for each process: test
// programs started together do not race for the same free display, where one of them would meet
// the other's server and be refused.
inline QByteArray xvfbFirstDisplay()
{
    return QByteArray::number(100 + int(getpid() % 20000) * 4);
}

// The X server's arguments: one screen of the given size, no TCP listener.
inline QByteArray xvfbServerArguments(const char* screen)
{
    return QByteArray("-screen 0 ") + screen + " -nolisten tcp";
}

inline void runUnderXvfb(int argc, char** argv, const char* screen = kPanelScreen)
{
    static const char* const marker = "MOULDMON_SCREENSHOT_XVFB";
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (listing || !qEnvironmentVariableIsEmpty(marker))
        return;
    static QByteArray xvfb = xvfbRunPath().toLocal8Bit();
    if (xvfb.isEmpty())
        return;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv(marker, "1");
    qputenv("QT_QPA_PLATFORM", "xcb");
    static QByteArray server = xvfbServerArguments(screen);
    static QByteArray first = xvfbFirstDisplay();
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-n"), first.data(),
                               const_cast<char*>("-a"), const_cast<char*>("-s"), server.data()};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(xvfb.constData(), args.data());
    // Not reached unless the exec failed: the tests then skip.
    qputenv("QT_QPA_PLATFORM", platform);
}

// Starts this program again under xvfb-run on child with arguments and env (QT_QPA_PLATFORM
// becomes "xcb"). False when xvfb-run is not installed: the caller skips.
inline bool startUnderXvfb(QProcess& child, const QStringList& arguments,
                           QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                           const char* screen = kPanelScreen)
{
    const QString xvfb = xvfbRunPath();
    if (xvfb.isEmpty())
        return false;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.start(xvfb, QStringList{QStringLiteral("-n"), QString::fromLatin1(xvfbFirstDisplay()),
                                  QStringLiteral("-a"), QStringLiteral("-s"),
                                  QString::fromLatin1(xvfbServerArguments(screen)),
                                  QCoreApplication::applicationFilePath()} +
                          arguments);
    return true;
}

#endif // XVFBRUN_H
