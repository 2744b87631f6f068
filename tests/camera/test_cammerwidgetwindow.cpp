// Camera views inside the main window with two file cameras: a press on the all-cameras grid
// only switches the camera; touches are mapped through the window's pan and zoom; the drawing
// tool and the edited point are the window's own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "app/appdefaults.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "camera/cameramanager.h"
#include "camera/cammerwidget.h"
#include "camera/roiedittool.h"
#include "cycle/controlport.h"
#include "cycle/savefialimagethread.h"
#include "mainwindowsupport.h"
#include "shell/mainwindowmain.h"
#include "settings/drawroiwidget.h"
#include "shell/lostcamerawarnbox.h"
#include "shell/mapplication.h"
#include "shell/productalarmwarnbox.h"
#include "shell/ravuzurovi.h"
#include "testsupport.h"
#include "vision/cammersingleton.h"
#include "widgets/choosebox.h"
#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"
#include "widgets/passwordbox.h"
#include "widgets/warnbox.h"

namespace {

// Builds the complete main window on two file cameras and sends mouse events straight to one of
// its camera views. The fixture writes default application files and camera folders to a scratch
// directory, and environment variables point the program there before the window is created. A
// press on the view either switches the current camera or, when that camera is already shown,
// edits its channel's edit model after pan and zoom have been taken out. The tool, the edited
// point, pan and zoom are read from the window, so the tests set them there and not on the view.
class ViewInWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the built plug-in there would be no cameras to show, so the tests are skipped
        // instead of failing.
        const QString buildDir = QStringLiteral(MOULDMON_BUILD_DIR);
        if (QDir(buildDir + "/Plugins/Cameras").entryList({"*.so"}, QDir::Files).isEmpty())
            GTEST_SKIP() << "file camera plug-in not built";
        QString error;
        ASSERT_TRUE(writeApplicationDefaults(dir.path(), &error)) << qPrintable(error);
        RaVuZurovi::modbusPort = 0;
        RaVuZurovi::httpApiPort = 0;
        for (int c = 0; c < 2; ++c) {
            QImage frame(512, 384, QImage::Format_Grayscale8);
            // The two cameras get different greys, 90 and 130, so their pictures can be told
            // apart.
            frame.fill(90 + 40 * c);
            const QString folder = dir.file(QString("cams/FILECAM-VIEW%1").arg(c + 1));
            QDir().mkpath(folder);
            ASSERT_TRUE(frame.save(folder + "/frame.png"));
        }
        // A manager left by an earlier test would bring its own cameras along; it is deleted and
        // the pointer cleared before the new plug-in root is set.
        delete CameraManager::_instance;
        CameraManager::_instance = nullptr;
        CameraManager::pluginRoot = buildDir;
        // A modal dialog runs its own event loop and would hold up the test for good. The timer
        // still fires inside that loop and closes the dialog, so it must be running before the
        // window is constructed.
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start();
        window = new RaVuZurovi(nullptr);
    }
    void TearDown() override
    {
        closer.stop();
        // TearDown also runs after a skipped or failed SetUp, when no window was created.
        if (window)
            destroyMainWindow(window);
        CameraManager::pluginRoot.clear();
        gSource = -1;
    }
    void moveTo(QWidget* v, QPoint p)
    {
        // The left button is reported as held, so the view takes the move as part of a drag.
        QMouseEvent e(QEvent::MouseMove, p, v->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(v, &e);
    }

    // dir comes first because the initialisers below call dir.file(). The variables are thus set
    // during construction, before SetUp, and are restored before the folder is removed.
    ScratchDir dir;
    ScopedEnv commandLog{"MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8()};
    ScopedEnv tty{"MOULDMON_TTY", dir.file("no-board").toUtf8()};
    ScopedEnv cams{"MOULDMON_FILECAM_DIR", dir.file("cams").toUtf8()};
    QTimer closer;
    RaVuZurovi* window = nullptr;
};

TEST_F(ViewInWindow, GridPressOnlySwitchesTheCamera)
{
    ASSERT_EQ(numCamera, 2);
    CammerWidget* v1 = window->cameraViews[1];
    ASSERT_TRUE(v1);
    // Cameras count from 0, so with two of them the value 2 is no camera and selects the grid.
    window->mouldMachine().state().currentCamera = numCamera;
    gSource = 0;
    window->roiEditor->drawTool = DrawTool::Rectangle;
    v1->resize(gShowW, gShowH);
    QTest::mousePress(v1, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    moveTo(v1, QPoint(300, 300));
    QTest::mouseRelease(v1, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(window->mouldMachine().state().currentCamera, 1);
    // Equal counts show that the whole drag, and not just its press, left the edit model alone;
    // the armed tool below shows that it was not used up either.
    EXPECT_EQ(v1->channel().editModel->count[window->roiEditor->editedDetect], v1->channel().activeModel->count[window->roiEditor->editedDetect]);
    EXPECT_EQ(window->roiEditor->drawTool, DrawTool::Rectangle);
}

TEST_F(ViewInWindow, TouchesAreMappedThroughPanAndZoom)
{
    ASSERT_EQ(numCamera, 2);
    CammerWidget* v = window->cameraViews[1];
    ASSERT_TRUE(v);
    v->resize(gShowW, gShowH);
    window->mouldMachine().state().currentCamera = 1;
    // The new ROI goes to group 1, whose slots start at index 100, hence rect[100 + before]
    // further down.
    window->roiEditor->editedDetect = 1;
    const int before = v->channel().editModel->count[1];
    gSource = 0;
    window->panX = 40;
    window->panY = 20;
    window->zoom = 2.0;
    window->roiEditor->drawTool = DrawTool::Rectangle;
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(240, 220));
    // The last touch is kept in raw view coordinates, without pan and zoom.
    EXPECT_EQ(window->lastTouchX, 240);
    EXPECT_EQ(window->lastTouchY, 220);
    // The zoom centre is an image position: pan is subtracted, and the rest is scaled by image
    // width over zoomed view width. If gShowW is 1024, (240 - 40) * 512 / 2048 gives 50.
    EXPECT_EQ(window->zoomCentreX, int((240 - 40) * v->channel().imageWidth / (gShowW * 2.0)));
    EXPECT_EQ(window->zoomCentreY, int((220 - 20) * v->channel().imageHeight / (gShowH * 2.0)));
    moveTo(v, QPoint(340, 320));
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(340, 320));
    ASSERT_EQ(v->channel().editModel->count[1], before + 1);
    // View point ((240 - 40) / 2, (220 - 20) / 2) to ((340 - 40) / 2, (320 - 20) / 2).
    EXPECT_EQ(v->channel().editModel->rect[100 + before].displayRect, QRect(QPoint(100, 100), QPoint(150, 150)));
    EXPECT_EQ(window->roiEditor->drawTool, DrawTool::None); // the window's tool was disarmed
    // The drag reached the edit model only; the active model waits for a commit.
    EXPECT_EQ(v->channel().activeModel->count[1], before);
}

} // namespace

int main(int argc, char** argv)
{
    return runMainWindowTests(argc, argv);
}
