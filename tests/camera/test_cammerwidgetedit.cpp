// ROI editing on a real camera view with a file camera: touch scripts draw, select, move, copy
// and delete ROIs, the parameter panel stores packed parameters, and the committed model lands
// in the camera's table of PARAM.db. The view's picture is kept as a PNG in the build tree.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "camera/cameramanager.h"
#include "camera/cameraservices.h"
#include "camera/cammerwidget.h"
#include "camera/roiedittool.h"
#include "camera/roiparapanel.h"
#include "filecamtest.h"
#include "screenshotsupport.h"
#include "testmain.h"
#include "testsupport.h"
#include "vision/cammersingleton.h"
#include "widgets/colorbutton.h"
#include "widgets/slider.h"

namespace {

// Drives a CammerWidget with simulated mouse input and checks the outcome in the channel's edit
// model. ViewEdit builds a file camera, its channel and the view anew for each test, and sizes the
// widget to the 1024 x 768 screen so that widget and display coordinates agree. Touches edit
// editModel and editMasks; activeModel and activeMasks follow only when the test copies the model
// and calls RestorMask, after which SaveDatatoFile writes the rows that row() reads back. Globals,
// service hooks and the "dbIn" connection are shared by the whole process, so TearDown has to undo
// them.
const QString kSerial = "FILECAMEDIT01";

class ViewEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<ScopedEnv>("MOULDMON_FILECAM_DIR", dir.file("cams").toUtf8());
        // The text table is global and outlives a test, so it is filled only while this entry is
        // still empty.
        if (gaLanStr[36][1].isEmpty())
            FillTextTable();
        gShowW = 1024;
        gShowH = 768;
        gDNum = 2;
        gTempNum = 2;
        gisColor = 0;
        gLan = 1;
        numCamera = 1;
        // Source 0 is the state in which touches edit; the second test switches to 1 and the same
        // drag draws nothing.
        gSource = 0;
        gpWPara = new WizardPara;
        gpWParaBak = new WizardPara;
        gpWPara->minArea = 30;
        gpWPara->filterSize = 3;
        gpWPara->defectOn = 1;
        gpWPara->spotOn = 1;
        // The hooks stand in for dialogs, which would block the script. Warnings are collected,
        // and every question is answered with yes, which the copy step needs.
        CameraServices::warn = [this](const QString& t) { warnings << t; };
        CameraServices::ask = [](const QString&) { return true; };
        CameraServices::record = [](const QString&) {};
        {
            // The block ends the local QSqlDatabase and QSqlQuery objects while the connection
            // stays open under its name. Other code fetches it by "dbIn", and TearDown can remove
            // it without a handle still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
            db.setDatabaseName(dir.file("PARAM.db"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("create table cammer0(name text, value text)"));
        }
        // A 512 x 384 grey frame: 2 screen pixels per image pixel.
        QImage frame(512, 384, QImage::Format_RGB32);
        for (int y = 0; y < 384; ++y)
            for (int x = 0; x < 512; ++x) {
                // A checkerboard of 32-pixel squares: at (0, 0) the sum is 0 and the grey 90, at
                // (32, 0) the sum is 1 and the grey 150.
                const int v = ((x / 32 + y / 32) % 2) ? 150 : 90;
                frame.setPixel(x, y, qRgb(v, v, v));
            }
        ASSERT_TRUE(saveImage(dir.file("cams/" + kSerial + "/frame.png"), frame));
        // The manager must exist and have searched before the loop below can find kSerial, and the
        // folder variable and the frame must be in place before that search.
        CameraManager::_instance = newBuildTreeManager();
        CameraManager::_instance->findCameras();
        for (const _cameraInfo& info : qAsConst(CameraManager::_instance->cameras))
            if (info.serialNumber() == kSerial)
                if ((channel = CameraManager::_instance->openChannel(0, info)))
                    v.reset(new CammerWidget(nullptr, *channel));
        ASSERT_TRUE(v && v->channel().cameraOpened);
        // All eight groups are emptied in the active model before it is copied to the edit model,
        // so both start equal and the first ROI drawn gets index 0.
        for (int g = 0; g < 8; ++g)
            v->channel().activeModel->count[g] = 0;
        *v->channel().editModel = *v->channel().activeModel;
        v->BackMask();
        v->UpdateImage();
        std::memcpy(v->displaySource, v->channel().grabBuffer, size_t(v->channel().frameBytes));
        v->resize(1024, 768);
        v->show();
        tool = v->EditTool();
    }
    void TearDown() override
    {
        // The view was built on a reference to the channel, so it has to go first, then the
        // channel, then the manager that opened it.
        v.reset();
        channel.reset();
        delete CameraManager::_instance;
        CameraManager::_instance = nullptr;
        delete gpWPara;
        delete gpWParaBak;
        gpWPara = gpWParaBak = nullptr;
        CameraServices::warn = nullptr;
        CameraServices::ask = nullptr;
        CameraServices::record = nullptr;
        // This static hook may hold a lambda that captured locals of the finished test; left set,
        // a later double tap would call into dead variables.
        RoiEditTool::editorDrawHand = nullptr;
        // The connection is closed through a temporary handle, so none is left when removeDatabase
        // runs.
        QSqlDatabase::database("dbIn", false).close();
        QSqlDatabase::removeDatabase("dbIn");
        gSource = -1;
    }

    // Touch script steps.
    void press(QPoint p) { QTest::mousePress(v.get(), Qt::LeftButton, Qt::NoModifier, p); }
    void release(QPoint p) { QTest::mouseRelease(v.get(), Qt::LeftButton, Qt::NoModifier, p); }
    void move(QPoint p)
    {
        // The event is built by hand so that its button state says the left button is held, which
        // makes it a drag and not a hover. sendEvent delivers it at once, so the model can be
        // checked as soon as move() returns.
        QMouseEvent e(QEvent::MouseMove, p, v->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(v.get(), &e);
    }
    void drag(QPoint a, QPoint b)
    {
        press(a);
        // The halfway stop makes the drag two moves, as with a real finger: from (100, 100) to
        // (300, 200) it passes (200, 150). The last move already reaches b, so the release adds no
        // distance.
        move((a + b) / 2);
        move(b);
        release(b);
    }
    void tap(QPoint p)
    {
        press(p);
        release(p);
    }
    CammerSingleton& edit() { return *v->channel().editModel; }
    QString row(const QString& name)
    {
        QSqlQuery q(QSqlDatabase::database("dbIn"));
        q.prepare("select value from cammer0 where name=?");
        q.addBindValue(name);
        return (q.exec() && q.next()) ? q.value(0).toString() : QString("<none>");
    }
    void shot(const char* name)
    {
        EXPECT_TRUE(v->grab().save(screenshotDir() + "/" + name + ".png"));
    }

    // Members are destroyed in reverse order, so the scratch folder declared first outlives the
    // environment variable, channel and view that depend on it.
    ScratchDir dir;
    std::unique_ptr<ScopedEnv> env;
    std::unique_ptr<CameraChannel> channel;
    std::unique_ptr<CammerWidget> v;
    RoiEditTool* tool = nullptr;
    QStringList warnings;
};

} // namespace

// One continuous script: each step relies on the ROI indices and the selection left by the step
// before, so steps cannot be reordered or removed alone.
TEST_F(ViewEdit, DrawSelectMoveCopyDeleteAndSave)
{
    // Rectangle: the spot switch makes the first ROI a spot ROI.
    *tool->drawTool = DrawTool::Rectangle;
    drag(QPoint(100, 100), QPoint(300, 200));
    ASSERT_EQ(edit().count[0], 1);
    EXPECT_EQ(edit().rect[0].displayRect, QRect(QPoint(100, 100), QPoint(300, 200)));
    EXPECT_EQ(edit().function[0], 1);
    // The maximum grey is stored times 256, so 12800 is a default of 50.
    EXPECT_EQ(edit().param3[0], 12800);
    EXPECT_FALSE(v->channel().editMasks[0].empty());
    EXPECT_EQ(*tool->drawTool, DrawTool::None);
    // The panel is up for the new ROI.
    RoiParaPanel* panel = v->ParaPanel();
    EXPECT_FALSE(panel->param3Slider->isHidden());

    // Ring.
    v->DeselectROI();
    *tool->drawTool = DrawTool::Ring;
    drag(QPoint(600, 300), QPoint(800, 500));
    ASSERT_EQ(edit().count[0], 2);
    EXPECT_EQ(edit().shapeType[1], CammerSingleton::kRing);
    // The dragged square is 200 pixels wide and high, so the outer radius is half of that, 100.
    EXPECT_EQ(edit().circle[1].r, 100);

    // Polygon point by point, closed by the editor's polygon button (SavePolygon).
    v->DeselectROI();
    *tool->drawTool = DrawTool::Polygon;
    for (QPoint p : {QPoint(100, 400), QPoint(400, 420), QPoint(350, 650), QPoint(120, 600)})
        tap(p);
    // The taps only collect vertices; the ROI enters the model when SavePolygon closes the shape,
    // so count is checked after it.
    v->SavePolygon();
    ASSERT_EQ(edit().count[0], 3);
    EXPECT_EQ(edit().polygon[2].Count(), 4);

    // Touch the rectangle: selected, then dragged by (50, 30).
    tap(QPoint(900, 80));
    // (900, 80) lies outside all three shapes, so the tap clears the selection and the next press
    // has to select afresh.
    EXPECT_EQ(tool->selected, -1);
    press(QPoint(200, 150));
    EXPECT_EQ(tool->selected, 0);
    // Two steps of (25, 15) add up to (50, 30); losing or doubling one would show in the final
    // rectangle.
    move(QPoint(225, 165));
    move(QPoint(250, 180));
    release(QPoint(250, 180));
    EXPECT_EQ(edit().rect[0].displayRect, QRect(QPoint(150, 130), QPoint(350, 230)));
    // At two screen pixels per image pixel the display corner (150, 130) becomes (75, 65).
    EXPECT_EQ(edit().rect[0].imageRect.topLeft(), QPoint(75, 65));

    // Packed parameter through the panel: max grey 60.
    panel->SlotChangeParaShow();
    panel->param3Slider->setValue(60);
    EXPECT_EQ(edit().param3[0], 60 * 256);

    // Copy the selected rectangle to (700, 150).
    *tool->copyPending = true;
    tap(QPoint(700, 150));
    ASSERT_EQ(edit().count[0], 4);
    // The rectangle from (150, 130) to (350, 230) has its centre at (250, 180), so the copy is
    // shifted by (450, -30) and spans (600, 100) to (800, 200).
    EXPECT_EQ(edit().rect[3].displayRect.center(), QPoint(700, 150));
    EXPECT_EQ(edit().param3[3], 60 * 256);

    // Delete the ring: the polygon and the copy move down.
    v->DeleteROI(1);
    ASSERT_EQ(edit().count[0], 3);
    EXPECT_EQ(edit().shapeType[1], CammerSingleton::kPolygon);
    EXPECT_EQ(edit().shapeType[2], CammerSingleton::kRect);
    EXPECT_EQ(tool->selected, 2); // the copy stays selected
    shot("view_template_edit");

    // The active model is untouched until the edit is committed.
    EXPECT_EQ(v->channel().activeModel->count[0], 0);
    *v->channel().activeModel = *v->channel().editModel;
    v->RestorMask();
    // Equal data pointers mean that both masks share one pixel buffer: RestorMask hands over the
    // cv::Mat header and does not clone the pixels.
    EXPECT_EQ(v->channel().activeMasks[2].data, v->channel().editMasks[2].data);
    ASSERT_TRUE(v->channel().activeModel->SaveDatatoFile());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(row(QString("ROI0-%1").arg(k)), v->channel().activeModel->RoiRowValue(k)) << k;
    EXPECT_EQ(row("detect0"), v->channel().activeModel->DetectRowValue(0));
    // A fresh model holds nothing from the edit, so what it shows after loading must have come
    // from the table, including the display position worked out with the ROI scale.
    CammerSingleton reread(0);
    ASSERT_TRUE(reread.LoadFromDatabase(QSqlDatabase::database("dbIn"), v->channel().context.screen, v->channel().roiScale.x,
                                        v->channel().roiScale.y, nullptr));
    EXPECT_EQ(reread.count[0], 3);
    EXPECT_EQ(reread.param3[2], 60 * 256);
    EXPECT_EQ(reread.rect[2].displayRect.center(), QPoint(700, 150));
}

TEST_F(ViewEdit, TouchesOutsideTheTemplateDoNotEdit)
{
    gSource = 1;
    *tool->drawTool = DrawTool::Rectangle;
    drag(QPoint(100, 100), QPoint(300, 200));
    EXPECT_EQ(edit().count[0], 0);
    shot("view_live");
}

TEST_F(ViewEdit, FreehandPolygonAndDoubleTapInContinuationMode)
{
    gpWPara->continueArea = 1;
    int handEnds = 0;
    RoiEditTool::editorDrawHand = [&] { ++handEnds; };
    *tool->drawTool = DrawTool::Polygon;
    *tool->drawFreehand = true;
    press(QPoint(500, 200));
    // The six moves supply the vertices of the freehand polygon; a stroke with five or fewer would
    // be dropped.
    for (QPoint p : {QPoint(600, 200), QPoint(650, 260), QPoint(640, 350), QPoint(560, 380),
                     QPoint(500, 330), QPoint(480, 260)})
        move(p);
    release(QPoint(480, 260));
    ASSERT_EQ(edit().count[0], 1);
    EXPECT_TRUE(edit().polygon[0].getHand());
    EXPECT_EQ(*tool->drawTool, DrawTool::Polygon); // continuation keeps the freehand tool
    // Two quick taps on one spot end the freehand tool through the editor.
    tap(QPoint(900, 600));
    // The second tap is only (5, 3) away from the first and follows at once, so it counts as a
    // double tap. The first is 400 pixels from the start of the stroke and cannot pair with it.
    tap(QPoint(905, 603));
    EXPECT_EQ(handEnds, 1);
}

TEST_F(ViewEdit, StepButtonsMoveEveryRoiInMoveAllMode)
{
    for (int i = 0; i < 3; ++i) {
        v->DeselectROI();
        *tool->drawTool = DrawTool::Rectangle;
        drag(QPoint(100 + 250 * i, 300), QPoint(300 + 250 * i, 400));
    }
    ASSERT_EQ(edit().count[0], 3);
    RoiParaPanel* panel = v->ParaPanel();
    panel->fineTuneButton->click();
    // Two clicks bring panelMode to 2, the mode in which a step moves all ROIs of the group and
    // not just the selected one.
    panel->modeButton->click();
    panel->modeButton->click();
    ASSERT_EQ(tool->panelMode, 2);
    QTest::mouseClick(panel->moveRightButton, Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(edit().rect[i].displayRect.left(), 101 + 250 * i);
    shot("view_move_all");
}

int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}
