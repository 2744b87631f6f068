#ifndef XVFBSHOTS_H
#define XVFBSHOTS_H

// Screenshots of the program's windows on a real X server (Xvfb at the panel's 1920 x 1080),
// kept as PNG files in the build tree (tests/screenshots) to be looked at. A screenshot test
// program started offscreen (as ctest does) runs itself again under xvfb-run (runUnderXvfb in
// main, xvfbrun.h).

#include "screenshotsupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

namespace xvfbshots {

// True on the X server at the panel's size.
inline bool onXServer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The X screen as it is now, after the windows painted everything; saved as name.png.
inline QImage screenshot(const QString& name)
{
    return shootScreen(name);
}

} // namespace xvfbshots

#endif // XVFBSHOTS_H
