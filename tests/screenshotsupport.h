#ifndef SCREENSHOTSUPPORT_H
#define SCREENSHOTSUPPORT_H

// Helpers of the screenshot tests besides the re-run under xvfb-run (xvfbrun.h): the folder the
// pictures are kept in, the picture of the screen, and a check that a region of a picture is
// painted.

#include "xvfbrun.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// Folder of the pictures: tests/screenshots in the build tree.
inline QString screenshotDir()
{
    const QString dir = QStringLiteral(MOULDMON_BUILD_DIR "/tests/screenshots");
    QDir().mkpath(dir);
    return dir;
}

// The screen as it is now, after the windows painted everything; saved as name.png in
// screenshotDir().
inline QImage shootScreen(const QString& name)
{
    QTest::qWait(300);
    QApplication::processEvents();
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_TRUE(image.save(screenshotDir() + "/" + name + ".png"));
    return image;
}

// Grey-value spread of a region of a picture, every step-th pixel: painted text, pictures and
// widgets are no flat area.
inline int colourSpread(const QImage& image, const QRect& region, int step = 7)
{
    int lo = 255, hi = 0;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += step)
        for (int x = r.left(); x <= r.right(); x += step) {
            const int v = qGray(image.pixel(x, y));
            lo = qMin(lo, v);
            hi = qMax(hi, v);
        }
    return hi - lo;
}

// Share of the widget's own picture (what it paints, children included) that the screen picture
// shows at the widget's place, every step-th pixel in both directions: near 1 when the widget is
// drawn there and nothing covers it, low when it is missing, moved or hidden behind another.
inline double shownShare(const QImage& screen, QWidget* widget, int step = 3)
{
    const QImage own = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    int same = 0;
    int all = 0;
    for (int y = 0; y < own.height(); y += step)
        for (int x = 0; x < own.width(); x += step) {
            const QPoint at = origin + QPoint(x, y);
            ++all;
            if (screen.rect().contains(at) && (screen.pixel(at) & 0xFFFFFF) == (own.pixel(x, y) & 0xFFFFFF))
                ++same;
        }
    return all == 0 ? 0.0 : double(same) / all;
}

#endif // SCREENSHOTSUPPORT_H
