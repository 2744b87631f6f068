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

// A screenshot test's fixture: Base's, skipped off the X server, and after Base's own set-up the
// screen must be the panel's.
template <class Base>
class OnScreen : public Base
{
protected:
    void SetUp() override
    {
        if (!onXServer())
            GTEST_SKIP() << "no X server (xvfb-run missing)";
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    }
};

} // namespace xvfbshots

#endif // XVFBSHOTS_H
