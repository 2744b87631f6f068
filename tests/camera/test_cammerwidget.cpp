// The camera view with a file camera of the build tree's plug-in: templates and ignore points
// from bitmaps (odd widths), the stand-in template, re-train capture, grabbing and the shown
// frame, loss and reconnection in place, colour frames in pictures and on screen, the OK/NG
// picture slots shared with the archiver thread, and the engine's repaint of the view.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAtomicInt>
#include <QDir>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/cameramanager.h"
#include "camera/cameraservices.h"
#include "camera/cammerwidget.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "filecamtest.h"
#include "testmain.h"
#include "testsupport.h"

namespace {

// The serial number doubles as the folder name under cams: cam() builds the path from it and
// view() compares it with serialNumber() of the cameras found.
const QString kSerial = "FILECAM0001";
const QString kSerial2 = "FILECAM0002";

// Messages gathered since the fixture's SetUp; tests filter them by a word such as "settings" to
// see what was sent to a camera or logged.
QStringList gLog;
QtMessageHandler gPrevious = nullptr;

// Keeps a copy of the message and hands it on, so the normal test output is not swallowed.
void collect(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    gLog << msg;
    // gPrevious gets its value from the very call that installs this handler, so it can still be
    // null when a message arrives in between.
    if (gPrevious)
        gPrevious(type, ctx, msg);
}

// The value depends on both x and y, so a shifted or swapped row does not compare equal: with seed
// 5 the pixel (2, 1) is 14 + 13 + 5 = 32. The grey colour table makes the index the grey level
// itself.
QImage greyImage(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_Indexed8);
    image.setColorTable(CammerFrames::GreyTable());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.scanLine(y)[x] = uchar((x * 7 + y * 13 + seed) & 0xff);
    return image;
}

// Gives a test its own scratch folder, globals, parameter objects, database and service hooks. The
// globals outlive the test, so what SetUp allocates or hooks in has its counterpart in TearDown. A
// test writes its camera pictures first and calls view() afterwards, as opening the camera takes
// the frame size from them.
class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before view() creates the manager, so that the camera search already finds this
        // test's own folder.
        env = std::make_unique<ScopedEnv>("MOULDMON_FILECAM_DIR", dir.file("cams").toUtf8());
        gShowW = 1024;
        gShowH = 768;
        gDNum = 2;
        gTempNum = 3;
        numCamera = 2;
        gisColor = 0;
        gSource = -1;
        gLan = 1;
        // Texts are indexed by number and then by language; gLan is 1, so column 1 is filled.
        // Tests compare whole strings built from these entries.
        gaLanStr[655][1] = "Camera %1 lost for the %2 time!";
        gaLanStr[120][1] = "Alarm clear method:";
        gaLanStr[47][1] = "Don't Detect";
        gaLanStr[48][1] = "Add As Temp";
        gaLanStr[338][1] = "Re-detect switch to mold detection";
        gaLanStr[61][1] = "Re-detected";
        gaLanStr[143][1] = "OK Image Re-detect";
        // Created once for the whole run and shared by later tests; TearDown leaves it in place.
        if (!pMutexSaveFail)
            pMutexSaveFail = new QMutex;
        gpWPara = new WizardPara;
        gpWParaBak = new WizardPara;
        // An unusual value, looked for again in the settings message by
        // SettingsGoToTheCameraAfterOpen.
        gpWPara->exposeTime[0] = 1234;
        records.clear();
        losses = 0;
        // The hooks capture this fixture object, which exists for one test, so TearDown has to
        // clear them.
        CameraServices::record = [this](const QString& t) { records << t; };
        CameraServices::lostCamera = [this] { ++losses; };
        CameraServices::warn = [](const QString&) {};
        {
            // The block ends the life of the connection handle and the query. Qt wants no handle
            // in use when TearDown removes the connection by name.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
            db.setDatabaseName(dir.file("PARAM.db"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (int c = 0; c < 2; ++c)
                q.exec(QString("create table cammer%1(name text, value text)").arg(c));
        }
        gLog.clear();
        gPrevious = qInstallMessageHandler(collect);
    }
    void TearDown() override
    {
        qInstallMessageHandler(gPrevious);
        // Views hold references to their channels, and the channels were opened by the manager, so
        // they are taken down in that order: views, channels, manager.
        views.clear();
        channels.clear();
        delete CameraManager::_instance;
        CameraManager::_instance = nullptr;
        for (auto& c : gpFailImage)
            for (auto& d : c)
                for (auto& s : d) {
                    // The pointers must go back to null: view() allocates a slot where it finds
                    // none, and the next test may have larger frames than this one.
                    delete[] s;
                    s = nullptr;
                }
        std::memset(gFailIndex, 0, sizeof(gFailIndex));
        delete gpWPara;
        delete gpWParaBak;
        gpWPara = gpWParaBak = nullptr;
        CameraServices::record = nullptr;
        CameraServices::lostCamera = nullptr;
        CameraServices::warn = nullptr;
        // With false the connection is not opened again just to be closed. The temporary handle is
        // gone at the end of the statement, before removeDatabase runs.
        QSqlDatabase::database("dbIn", false).close();
        QSqlDatabase::removeDatabase("dbIn");
    }

    // Camera folder with one picture; the view of the camera with that serial number.
    CammerWidget* view(const QString& serial, int cameraNo = 0)
    {
        // The search runs once a test, at the first call. A test with two cameras therefore
        // creates both folders before it asks for the first view.
        if (!CameraManager::_instance) {
            CameraManager::_instance = newBuildTreeManager();
            CameraManager::_instance->findCameras();
        }
        for (const _cameraInfo& info : qAsConst(CameraManager::_instance->cameras)) {
            if (info.serialNumber() != serial)
                continue;
            // The channel is owned through a pointer, so the reference given to the view stays
            // good when the vector grows with a second camera.
            channels.push_back(CameraManager::_instance->openChannel(cameraNo, info));
            views.emplace_back(new CammerWidget(nullptr, *channels.back()));
            CammerWidget* v = views.back().get();
            // Two picture slots for each of 8 points, 4 bytes a pixel and zeroed. A camera that
            // failed to open has no pixels and gets no slots.
            for (int d = 0; d < 8 && v->channel().pixelCount > 0; ++d)
                for (int s = 0; s < 2; ++s)
                    if (!gpFailImage[cameraNo][d][s])
                        gpFailImage[cameraNo][d][s] = new unsigned char[size_t(v->channel().pixelCount) * 4]();
            return v;
        }
        // Reports the failure and returns null; callers assert on the pointer before they use it.
        ADD_FAILURE() << "no camera " << serial.toStdString();
        return nullptr;
    }
    QString cam(const QString& serial, const QString& file = QString()) const
    {
        return dir.file("cams/" + serial + (file.isEmpty() ? QString() : "/" + file));
    }
    // Reads a picture slot of camera 0 as 32-bit words without row padding: in a picture 200 wide,
    // (150, 30) is word 30 * 200 + 150 = 6150.
    QRgb slotPixel(int point, int slot, int x, int y, int width) const
    {
        const auto* words = reinterpret_cast<const quint32*>(gpFailImage[0][point][slot]);
        return words[y * width + x];
    }

    // Members are destroyed in reverse order, so the environment variable is restored before the
    // folder it names goes away.
    ScratchDir dir;
    std::unique_ptr<ScopedEnv> env;
    std::vector<std::unique_ptr<CameraChannel>> channels;  // the views' channels outlive them
    std::vector<std::unique_ptr<CammerWidget>> views;
    QStringList records;
    int losses = 0;
};

} // namespace

TEST_F(ViewTest, TemplatesOfOddWidthLoadRowByRow)
{
    const int w = 101, h = 75; // rows of a bitmap are padded to 4 bytes
    // The camera's picture fixes the frame at 101 x 75; template files are measured against that
    // size. A row of 101 bytes takes 104 in a bitmap, so a loader that kept the 3 padding bytes
    // would shift each following row further.
    ASSERT_TRUE(saveImage(cam(kSerial, "a.png"), greyImage(w, h, 0)));
    const QImage t1 = greyImage(w, h, 5);
    // Saving does not create a folder, hence the second try after mkpath. In the folder name
    // camera and point count from 1: cammer12 is camera 0, point 1.
    ASSERT_TRUE(t1.save("cammer12/template1.bmp") || (QDir().mkpath("cammer12") && t1.save("cammer12/template1.bmp")));
    // a 32-bit file for a grey camera and a file of another size are not valid
    ASSERT_TRUE(flatImage(w, h, Qt::white).save("cammer12/template2.bmp"));
    QDir().mkpath("cammer11");
    ASSERT_TRUE(greyImage(w + 1, h, 1).save("cammer11/template1.bmp"));

    CammerWidget* v = view(kSerial);
    ASSERT_TRUE(v && v->channel().cameraOpened);
    EXPECT_EQ(v->channel().imageWidth, w);
    EXPECT_EQ(v->channel().frameBytes, w * h);

    // point 1: template 1 from its file, template 0 the stand-in, template 2 refused
    EXPECT_EQ(v->channel().templateValid[1], std::vector<int>({1, 1, 0}));
    EXPECT_EQ(v->channel().templateCount[1], 2);
    for (int y = 0; y < h; ++y)
        ASSERT_EQ(std::memcmp(v->channel().templates[1][1] + y * w, t1.constScanLine(y), size_t(w)), 0) << "row " << y;
    // The refused file must not have been copied in part: the buffer is still zero.
    EXPECT_EQ(v->channel().templates[1][2][0], 0);

    // point 0: nothing valid, the stand-in only
    EXPECT_EQ(v->channel().templateCount[0], 1);
    const uchar* s = v->channel().templates[0][0];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= w / 4 && x <= 3 * (w / 4) && y >= h / 4 && y <= 3 * (h / 4);
            ASSERT_EQ(s[y * w + x], inside ? 255 : 0) << x << "," << y;
        }
}

TEST_F(ViewTest, StandInTemplateOf640x480)
{
    // Here the quarters are exact, so the white area runs from 160 to 480 and from 120 to 360. The
    // checks take two opposite corners and the first pixel beyond each side.
    ASSERT_TRUE(saveImage(cam(kSerial, "a.png"), flatImage(640, 480, Qt::black)));
    CammerWidget* v = view(kSerial);
    ASSERT_TRUE(v && v->channel().cameraOpened);
    const uchar* s = v->channel().templates[0][0];
    EXPECT_EQ(s[120 * 640 + 160], 255);
    EXPECT_EQ(s[360 * 640 + 480], 255);
    EXPECT_EQ(s[119 * 640 + 160], 0);
    EXPECT_EQ(s[120 * 640 + 159], 0);
    EXPECT_EQ(s[361 * 640 + 480], 0);
    EXPECT_EQ(s[360 * 640 + 481], 0);
}

TEST_F(ViewTest, IgnorePointsOfAnyDepthOfTheFrameSize)
{
    const int w = 37, h = 20;
    ASSERT_TRUE(saveImage(cam(kSerial, "a.png"), greyImage(w, h, 0)));
    QDir().mkpath("cammer11");
    QDir().mkpath("cammer12");
    const QImage mask = greyImage(w, h, 9);
    ASSERT_TRUE(mask.save("cammer11/ignorepoint.bmp"));
    // One row too many: this file has to be refused, which leaves the mask of point 1 all zero.
    ASSERT_TRUE(greyImage(w, h + 1, 9).save("cammer12/ignorepoint.bmp"));
    CammerWidget* v = view(kSerial);
    ASSERT_TRUE(v && v->channel().cameraOpened);
    for (int y = 0; y < h; ++y)
        ASSERT_EQ(std::memcmp(v->channel().ignoreMask[0] + y * w, mask.constScanLine(y), size_t(w)), 0);
    EXPECT_EQ(std::count(v->channel().ignoreMask[1], v->channel().ignoreMask[1] + w * h, 0), w * h);

    // written back and read again unchanged
    v->channel().ignoreMask[1][5] = 7;
    // The save replaces the refused file of point 1 with one of the right size, so the following
    // load accepts it and the changed byte can only be confirmed through the file's contents or
    // the untouched buffer.
    v->SaveIgnorePoint(1);
    v->LoadIgnorePoint();
    EXPECT_EQ(v->channel().ignoreMask[1][5], 7);
    EXPECT_EQ(QImage("cammer12/ignorepoint.bmp").format(), QImage::Format_Indexed8);
}

TEST_F(ViewTest, RetrainCaptureWritesTheTemplateWhole)
{
    const int w = 45, h = 30;
    ASSERT_TRUE(saveImage(cam(kSerial, "a.png"), greyImage(w, h, 3)));
    CammerWidget* v = view(kSerial);
    ASSERT_TRUE(v && v->channel().cameraOpened);
    ASSERT_TRUE(v->UpdateImage());
    // Makes sure that the save has to create the folder itself.
    ASSERT_FALSE(QDir("cammer12").exists());
    v->SaveReTrainImage(1);
    EXPECT_EQ(std::memcmp(v->channel().templates[1][0], v->channel().grabBuffer, size_t(v->channel().frameBytes)), 0);
    // After the capture the view shows the new template, which is the frame just grabbed.
    EXPECT_EQ(std::memcmp(v->displaySource, v->channel().grabBuffer, size_t(v->channel().frameBytes)), 0);
    // the folder was made, no temporary file is left, and the file loads as the template
    EXPECT_EQ(QDir("cammer12").entryList(QDir::Files), QStringList({"template0.bmp"}));
    // The buffer has no row padding while the file pads 45 bytes to 48, so comparing it whole also
    // proves that the padding was dropped.
    std::vector<uchar> back(size_t(w * h));
    ASSERT_TRUE(CammerFrames::LoadTemplate("cammer12/template0.bmp", w, h, false, back.data()));
    EXPECT_EQ(std::memcmp(back.data(), v->channel().grabBuffer, back.size()), 0);
}

TEST_F(ViewTest, GrabRefreshesTheShownFrameOnlyForLiveSources)
{
    ASSERT_TRUE(saveImage(cam(kSerial, "a.png"), flatImage(16, 8, QColor(10, 10, 10))));
    ASSERT_TRUE(saveImage(cam(kSerial, "b.png"), flatImage(16, 8, QColor(20, 20, 20))));
    CammerWidget* v = view(kSerial);
    ASSERT_TRUE(v && v->channel().cameraOpened);
    struct Case {
        int source;
        int external;
        uchar shown;
    };
    // frames alternate 10, 20, 10, ...
    const Case cases[] = {{-1, 0, 10}, {1, 0, 20}, {0, 0, 20}, {2, 0, 20}, {-1, 1, 20}, {-1, 0, 20}};
    // The shown frame follows the grab for sources -1 and 1 without external trigger. The third
    // grab brings 10 but source 0 keeps 20 on view, and the fifth brings 10 again but the external
    // trigger keeps 20.
    for (const Case& c : cases) {
        gSource = c.source;
        gpWPara->extTrigger = c.external;
        EXPECT_TRUE(v->UpdateImage());
        EXPECT_EQ(v->displaySource[0], c.shown) << "source " << c.source << " external " << c.external;
    }
    gSource = -1;
}

TEST_F(ViewTest, SettingsGoToTheCameraAfterOpen)
{
    ASSERT_TRUE(saveImage(cam(kSerial, "a.png"), flatImage(16, 8, Qt::gray)));
    CammerWidget* v = view(kSerial);
    ASSERT_TRUE(v && v->channel().cameraOpened);
    // The settings are read from the message log; the last such message is the one checked, with
    // the exposure value from SetUp and the other entries by key.
    const QStringList sent = gLog.filter("settings");
    ASSERT_FALSE(sent.isEmpty());
    for (const char* key : {"\"exposetime\":1234", "\"gain\"", "\"contrast\"", "\"sharp\"", "\"gammma\"",
                            "\"WDR\"", "\"VMirror\"", "\"HMirror\"", "\"sysUsage\"", "\"speed\""})
        EXPECT_TRUE(sent.last().contains(key)) << key;
}

// The engine outlives its views: the repaint it holds goes with the view that set it, and a view
// that goes leaves a later view's in place.
TEST_F(ViewTest, TheEnginesRepaintGoesWithItsView)
{
    ASSERT_TRUE(saveImage(cam(kSerial, "a.png"), flatImage(16, 8, Qt::gray)));
    CammerWidget* first = view(kSerial);
    ASSERT_TRUE(first && first->channel().cameraOpened);
    CameraChannel& ch = first->channel();
    CammerRecong& engine = *ch.recong;
    // A second view on the same channel takes over the repaint hook. The first view then goes, and
    // must notice that the hook is no longer its own.
    views.emplace_back(new CammerWidget(nullptr, ch));
    views.front().reset();
    EXPECT_TRUE(engine.hooks.repaint) << "the later view's repaint";
    views.back().reset();
    ASSERT_FALSE(engine.hooks.repaint);
    // The editor's test of a region repaints the view: none is left to repaint.
    ch.editModel->count[0] = 1;
    ch.editModel->function[0] = 0;
    // There is no expectation after this call: the test passes when the engine gets through it
    // with an empty hook.
    engine.RunTest(0, 0);
}

TEST_F(ViewTest, OpenFailureLeavesAnEmptyViewAndOneLogLine)
{
    // A folder without pictures: the camera is found by its serial number, but it cannot be opened
    // because there is no frame to take a size from.
    QDir().mkpath(cam(kSerial));
    CammerWidget* v = view(kSerial);
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->channel().cameraOpened);
    EXPECT_EQ(v->channel().grabBuffer, nullptr);
    EXPECT_EQ(gLog.filter("camera open fail").size(), 1);
    // Without a camera there is no buffer either, so both calls must report failure instead of
    // going on.
    EXPECT_FALSE(v->CameraStart());
    EXPECT_FALSE(v->UpdateImage());
}

// A file named "lost" in a camera's folder takes that camera away, and removing it lets the camera
// come back. The views and channels stay the same objects throughout.
TEST_F(ViewTest, LostCameraIsReconnectedInPlace)
{
    ASSERT_TRUE(saveImage(cam(kSerial, "a.png"), flatImage(16, 8, Qt::gray)));
    ASSERT_TRUE(saveImage(cam(kSerial2, "a.png"), flatImage(16, 8, Qt::gray)));
    CammerWidget* a = view(kSerial, 0);
    CammerWidget* b = view(kSerial2, 1);
    ASSERT_TRUE(a && a->channel().cameraOpened && b && b->channel().cameraOpened);

    // both cameras lost at once
    ASSERT_TRUE(writeFile(cam(kSerial, "lost"), ""));
    ASSERT_TRUE(writeFile(cam(kSerial2, "lost"), ""));
    EXPECT_FALSE(a->UpdateImage());
    EXPECT_FALSE(b->UpdateImage());
    QCoreApplication::processEvents(); // the loss signals; SlotLoss returns at once
    EXPECT_FALSE(a->channel().cameraAlive);
    EXPECT_FALSE(b->channel().cameraAlive);
    EXPECT_EQ(losses, 2);
    EXPECT_EQ(records, QStringList({"Camera 1 lost for the 1 time!", "Camera 2 lost for the 1 time!"}));

    // camera 2 comes back first; camera 1 keeps trying
    const int settingsBefore = gLog.filter("settings").size();
    ASSERT_TRUE(QFile::remove(cam(kSerial2, "lost")));
    // qWaitFor keeps the event loop running, so the reconnection can proceed while the test waits
    // for up to 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->channel().cameraAlive; }, 5000));
    // The two cameras recover independently: one coming back neither revives the other nor is held
    // up by it.
    EXPECT_FALSE(a->channel().cameraAlive);
    EXPECT_EQ(gLog.filter("settings").size(), settingsBefore + 1); // settings sent again
    EXPECT_TRUE(b->UpdateImage());

    ASSERT_TRUE(QFile::remove(cam(kSerial, "lost")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->channel().cameraAlive; }, 5000));
    EXPECT_TRUE(a->UpdateImage());

    // a second loss counts on
    ASSERT_TRUE(writeFile(cam(kSerial, "lost"), ""));
    a->UpdateImage();
    QCoreApplication::processEvents();
    EXPECT_EQ(records.last(), "Camera 1 lost for the 2 time!");
    // The count belongs to the channel and survives the reconnection, so the second loss reads 2
    // and not 1.
    EXPECT_EQ(a->channel().lossCount, 2);
}

TEST_F(ViewTest, ColourFramesKeepRedInPicturesAndOnScreen)
{
    // Has to be set before view(), since the frame format is settled when the camera opens.
    gisColor = 1;
    const int w = 64, h = 48;
    ASSERT_TRUE(saveImage(cam(kSerial, "a.png"), flatImage(w, h, QColor(255, 0, 0))));
    CammerWidget* v = view(kSerial);
    ASSERT_TRUE(v && v->channel().cameraOpened);
    EXPECT_EQ(v->channel().frameBytes, 4 * w * h);
    ASSERT_TRUE(v->UpdateImage());
    // UpdateImage leaves the frame in grabBuffer; the test copies it to workImage itself before it
    // saves the picture.
    std::memcpy(v->channel().workImage, v->channel().grabBuffer, size_t(v->channel().frameBytes));

    // OK picture in slot 1: 32-bit RGB words
    v->SaveFailImage(0, 1);
    const QRgb px = slotPixel(0, 1, w - 1, h - 1, w);
    EXPECT_EQ(qRed(px), 255);
    EXPECT_EQ(qBlue(px), 0);

    // the view on screen (its status texts drawn over the frame): red, never blue
    v->resize(640, 480);
    const QImage shown = v->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int red = 0, blue = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            // Each comparison adds 0 or 1. The limits leave room for blended text edges. If red
            // and blue were swapped anywhere on the way to the screen, nearly the whole view would
            // count as blue.
            red += qRed(c) > 200 && qGreen(c) < 50 && qBlue(c) < 50;
            blue += qBlue(c) > 200 && qRed(c) < 50 && qGreen(c) < 50;
        }
    EXPECT_GT(red, shown.width() * shown.height() / 2);
    EXPECT_EQ(blue, 0);

    // a re-learned colour template is written and read back red
    v->SaveReTrainImage(0);
    EXPECT_EQ(QImage("cammer11/template0.bmp").pixelColor(1, 1), QColor(255, 0, 0));
    std::vector<uchar> back(size_t(v->channel().frameBytes));
    // The file is read back in the frame's own byte order, red first, so byte 0 is red and byte 2
    // is blue.
    ASSERT_TRUE(CammerFrames::LoadTemplate("cammer11/template0.bmp", w, h, true, back.data()));
    EXPECT_EQ(back[0], 255);
    EXPECT_EQ(back[2], 0);
}

TEST_F(ViewTest, NgPictureMarksTheFirstNgRoiAndLeavesFlagsToTheCycle)
{
    const int w = 200, h = 150;
    ASSERT_TRUE(saveImage(cam(kSerial, "a.png"), flatImage(w, h, Qt::black)));
    CammerWidget* v = view(kSerial);
    ASSERT_TRUE(v && v->channel().cameraOpened);
    CammerSingleton& m = *v->channel().activeModel;
    m.count[0] = 10;
    // Ten squares of 10 pixels, 15 apart: ROI 0 starts at x 10 and ROI 3 at x 55, all at y 100 and
    // so clear of the NG rectangle higher up.
    for (int k = 0; k < 10; ++k) {
        m.shapeType[k] = CammerSingleton::kRect;
        m.rect[k].imageRect = QRect(10 + k * 15, 100, 10, 10);
        m.function[k] = 2;
    }
    v->channel().roiOk[0][3] = false;
    v->channel().roiOk[0][7] = false;
    // Entry 0 holds the number of rectangles; the entries after it hold left, top, right and
    // bottom. Right and bottom lie one past the last pixel, so 171 and 41 draw an edge at 170 and
    // 40.
    v->channel().ngRects[0][3][0][0] = 1;
    v->channel().ngRects[0][3][1][0] = 150;
    v->channel().ngRects[0][3][1][1] = 20;
    v->channel().ngRects[0][3][1][2] = 171;
    v->channel().ngRects[0][3][1][3] = 41;

    v->SaveFailImage(0, 0);
    // The stored index counts from 1: ROI 3 is the first NG one and gives 4, although ROI 7 is NG
    // too.
    EXPECT_EQ(gFailIndex[0][0], 4);
    // Saving the picture must not raise these flags.
    EXPECT_FALSE(gisSaveFail[0][0][0]);
    EXPECT_FALSE(gisSaveFail[0][0][1]);
    // the NG rectangle's outline from (150, 20) to (170, 40), red
    EXPECT_EQ(QColor(slotPixel(0, 0, 150, 30, w)), QColor(Qt::red));
    EXPECT_EQ(QColor(slotPixel(0, 0, 170, 40, w)), QColor(Qt::red));
    EXPECT_EQ(QColor(slotPixel(0, 0, 160, 30, w)), QColor(Qt::black));
    // an OK ROI outline is green
    EXPECT_EQ(QColor(slotPixel(0, 0, 10, 105, w)), QColor(Qt::green));

    // the archiver has not taken the previous NG picture yet: the index stays
    v->channel().roiOk[0][3] = true;
    // With ROI 3 now OK, ROI 7 would be the first NG one and give 8; the index staying at 4 shows
    // that it was not written again.
    v->SaveFailImage(0, 0);
    EXPECT_EQ(gFailIndex[0][0], 4);
}

TEST_F(ViewTest, AlarmClearStamps)
{
    struct Case {
        int state, next;
        bool stamped;
    };
    // States 4, 5 and 6 end in 9. State 7 is stamped and becomes 8, which is itself stamped once
    // more and becomes 10. The others come back unchanged with no text.
    const Case cases[] = {{4, 9, true}, {5, 9, true}, {6, 9, true}, {7, 8, true},
                          {8, 10, true}, {3, 3, false}, {0, 0, false}, {9, 9, false}};
    for (const Case& c : cases) {
        // Starts at a value no case expects, so the function must also write the state that it
        // leaves as it is.
        int next = -1;
        const QString text = CammerWidget::StampText(c.state, &next);
        EXPECT_EQ(next, c.next) << c.state;
        EXPECT_EQ(!text.isEmpty(), c.stamped) << c.state;
    }
    int next = 0;
    // State 4 joins the heading of text 120 with text 47, while state 8 gives text 143 alone.
    EXPECT_EQ(CammerWidget::StampText(4, &next), "Alarm clear method:Don't Detect");
    EXPECT_EQ(CammerWidget::StampText(8, &next), "OK Image Re-detect");

    const int w = 300, h = 100;
    ASSERT_TRUE(saveImage(cam(kSerial, "a.png"), flatImage(w, h, Qt::black)));
    CammerWidget* v = view(kSerial);
    ASSERT_TRUE(v && v->channel().cameraOpened);
    // A black slot makes anything drawn by the stamp show up as non-zero bytes.
    std::memset(gpFailImage[0][1][0], 0, size_t(w * h * 4));
    int state = 3;
    v->StampFailImage(1, 0, state);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(std::count(gpFailImage[0][1][0], gpFailImage[0][1][0] + w * h * 4, 0), w * h * 4);
    state = 4;
    v->StampFailImage(1, 0, state);
    EXPECT_EQ(state, 9);
    // Counts clearly red pixels, not exact red, because the edges of letters may be blended with
    // the black behind them.
    EXPECT_GT(std::count_if(reinterpret_cast<quint32*>(gpFailImage[0][1][0]),
                            reinterpret_cast<quint32*>(gpFailImage[0][1][0]) + w * h,
                            [](quint32 p) { return qRed(p) > 128 && qGreen(p) < 64; }),
              20);
}

TEST_F(ViewTest, ArchiverNeverSeesHalfAPicture)
{
    const int w = 320, h = 240;
    ASSERT_TRUE(saveImage(cam(kSerial, "a.png"), flatImage(w, h, QColor(40, 40, 40))));
    ASSERT_TRUE(saveImage(cam(kSerial, "b.png"), flatImage(w, h, QColor(200, 200, 200))));
    CammerWidget* v = view(kSerial);
    ASSERT_TRUE(v && v->channel().cameraOpened);
    // Without ROIs no outlines are drawn, so the rows checked below hold nothing but the frame's
    // grey.
    v->channel().activeModel->count[0] = 0;

    // The archiver's side: copy out under the mutex, check the picture is one frame's.
    std::atomic<bool> stop{false};
    // Shared between the two threads, hence atomic.
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::unique_ptr<QThread> archiver(QThread::create([&] {
        std::vector<quint32> copy(size_t(w * h));
        while (!stop) {
            {
                QMutexLocker lock(pMutexSaveFail);
                std::memcpy(copy.data(), gpFailImage[0][0][1], copy.size() * 4);
            }
            // the bottom row carries no label: it is all of one grey
            const quint32 first = copy[size_t((h - 1) * w)];
            // The bottom row and the right end of the middle row must agree. The frames alternate
            // between two greys, so a picture caught halfway through writing would mix them. The
            // still empty slot is all zero and passes too.
            for (int x = 0; x < w; ++x)
                if (copy[size_t((h - 1) * w + x)] != first || copy[size_t(h / 2 * w + w - 1)] != first) {
                    ++torn;
                    break;
                }
            ++reads;
        }
    }));
    archiver->start();
    // Writes at least 60 pictures and goes on until the reader has checked 20, so a slow thread
    // start cannot let the test pass without any reads.
    for (int i = 0; i < 60 || reads < 20; ++i) {
        ASSERT_TRUE(v->UpdateImage());
        std::memcpy(v->channel().workImage, v->channel().grabBuffer, size_t(v->channel().frameBytes));
        v->SaveFailImage(0, 1);
    }
    stop = true;
    // The thread must have ended before its result is read and before TearDown frees the slot that
    // it copies from.
    archiver->wait();
    EXPECT_EQ(torn, 0);
}

TEST_F(ViewTest, BlinkTimerToggles)
{
    ASSERT_TRUE(saveImage(cam(kSerial, "a.png"), flatImage(8, 8, Qt::gray)));
    CammerWidget* v = view(kSerial);
    ASSERT_TRUE(v && v->channel().cameraOpened);
    v->channel().cameraOk = false;
    // The slot is called directly, so the test does not depend on the timer's timing.
    v->TimerShowAlarm();
    EXPECT_EQ(v->blinkState, 1);
    v->TimerShowAlarm();
    EXPECT_EQ(v->blinkState, 0);
    // Any state other than 0 and 1 would be lost by a plain toggle; 2 has to stay as it is while
    // the camera is NG.
    v->blinkState = 2;
    v->TimerShowAlarm();
    EXPECT_EQ(v->blinkState, 2);
    v->channel().cameraOk = true;
    // Started just to be seen stopping: once the camera is OK the next tick clears the blink state
    // and ends the timer.
    v->blinkTimer->start(1000);
    v->TimerShowAlarm();
    EXPECT_EQ(v->blinkState, 0);
    EXPECT_FALSE(v->blinkTimer->isActive());
}

int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}
