// Screenshots of the main screen on a real X server (Xvfb at 1920 x 1080) with 1, 2, 3, 5 and 8
// file cameras: the grid of camera views, the side bar shown by a press on a camera view and
// the I/O status panel along the bottom. The pictures are kept as PNG files in the build tree
// (tests/screenshots) to be looked at; the test checks what lies where on them.
//
// The program runs itself again under xvfb-run when it was not started on an X display.

#include "cycle/xvfbshots.h"
#include "shell/mainscreenhost.h"
#include "testmain.h"

#include "app/globals.h"
#include "app/startup.h"
#include "app/texttable.h"
#include "camera/cammerwidget.h"
#include "screenshotsupport.h"
#include "shell/indexbutton.h"
#include "shell/iostatus.h"
#include "widgets/colorbutton.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>


namespace {

class MainScreenShot : public xvfbshots::OnScreen<MainScreenTest<::testing::TestWithParam<int>>>
{
protected:
    // Builds the window with n cameras full screen and waits until every camera sent frames.
    RaVuZurovi* show(int n)
    {
        EXPECT_TRUE(host.writeCameras(n, QSize(800, 600)));
        EXPECT_TRUE(host.editParams([](WizardPara& p) {
            p.showSnapshot = 1;
            p.prodDetectOn = 1;
            p.useStatistics = 1;
            p.isPswUsed = 1;
        }));
        RaVuZurovi* w = host.build();
        w->showFullScreen();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, 10000));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (int c = 0; c < numCamera; ++c)
                    if (w->cameraViews[c]->channel().frameCount < 2)
                        return false;
                return true;
            },
            20000));
        return w;
    }
};

TEST_P(MainScreenShot, GridWithSideBarAndStatusPanel)
{
    const int n = GetParam();
    RaVuZurovi* w = show(n);
    ASSERT_EQ(numCamera, n);
    ASSERT_EQ(gShowW, 1920);
    ASSERT_EQ(gShowH, 1080);

    // A press on a camera view shows the side bar (and picks that camera); "Multi-screen" goes
    // back to the grid.
    QTest::mouseClick(w->cameraViews[0], Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    ASSERT_TRUE(w->sideBar->isVisible());
    QTest::mouseClick(w->sideBar->returnButton, Qt::LeftButton);
    EXPECT_EQ(w->mouldMachine().state().currentCamera, n == 1 ? 0 : n);
    EXPECT_EQ(w->sideBar->geometry(), QRect(1680, 0, 240, 1080));
    EXPECT_EQ(w->ioStatusPanel->geometry(), QRect(0, 900, 1920, 180));

    const QImage shot = shootScreen(QString("mainscreen-%1camera%2").arg(n).arg(n == 1 ? "" : "s"));
    ASSERT_EQ(shot.size(), QSize(1920, 1080));
    // Every camera view shows its picture (above the status panel, left of the side bar).
    for (int c = 0; c < n; ++c) {
        const QRect cell = w->cameraViews[c]->geometry().intersected(QRect(0, 0, 1680, 900));
        EXPECT_GT(colourSpread(shot, cell.adjusted(10, 10, -10, -10), 7), 40) << "camera " << c + 1;
    }
    // The side bar's buttons are on the screen, its captions painted.
    EXPECT_GT(colourSpread(shot, w->sideBar->returnButton->geometry().translated(1680, 0), 7), 40);
    EXPECT_TRUE(w->sideBar->moldSnapshotButton->isVisible());
    EXPECT_TRUE(w->sideBar->statisticsButton->isVisible());

    if (n == 3) {
        // One camera of several full screen, the zoom buttons unfolded.
        w->mouldMachine().state().currentCamera = 2;
        w->ChangeCammer();
        w->MEnlargeScale();
        w->zoomCentreX = 400;
        w->zoomCentreY = 300;
        w->MEnlargeScale();
        w->MEnlargeScale();
        EXPECT_EQ(w->zoomButtonsMode, 2);
        const QImage single = shootScreen("mainscreen-3cameras-camera3-zoomed");
        EXPECT_GT(colourSpread(single, QRect(200, 100, 1400, 700), 7), 40);
        // The zoom and move buttons show their pictures on their faces.
        for (QPushButton* b : {w->enlargeButton, w->originButton, w->reduceButton, w->moveUpButton, w->moveDownButton,
                               w->moveLeftButton, w->moveRightButton})
            EXPECT_GT(colourSpread(single, b->geometry().adjusted(10, 10, -10, -10), 2), 40) << b->y();
    }
}

INSTANTIATE_TEST_SUITE_P(Cameras, MainScreenShot, ::testing::Values(1, 2, 3, 5, 8));

} // namespace

int main(int argc, char** argv)
{
    // Under ctest the program is started offscreen: it runs itself again on an X server of its
    // own, at the panel's screen size. Listing the tests needs no display.
    runUnderXvfb(argc, argv);
    return runProgramTests<QApplication>(argc, argv);
}
