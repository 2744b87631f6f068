// One camera channel over the file camera plug-in, without a screen: opening, grabbing and the
// frame numbers the cycle's fresh-frame rule reads, loss and reconnection in place, the current
// frame as template 0, the detection of a point as a job whose reports wait for its issue, the
// results the cycle reads and the ring of recent NG pictures.

#include "app/globals.h"
#include "app/wizardpara.h"
#include "channel/camerachannel.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"

#include "channel/filecamchannels.h"
#include "testmain.h"
#include "testsupport.h"
#include "vision/enginecamera.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int W = 64;
constexpr int H = 48;

// A grey picture of one level with a dark square of side n at (8, 8).
QImage picture(int level, int n = 0)
{
    QImage image(W, H, QImage::Format_Grayscale8);
    image.fill(level);
    for (int y = 8; y < 8 + n; ++y)
        for (int x = 8; x < 8 + n; ++x)
            image.scanLine(y)[x] = 0;
    return image;
}

class ChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < WizardPara::kPasswordIndex; ++i)
            para[i] = 0;
        para.minSpot = 1;
        para.motionCorrect = -1;
        gDNum = 2;
        gTempNum = 2;
        gisColor = 0;
        gLan = 1;
    }

    // The channel of camera 0 over a folder serving pic.
    CameraChannel& open(const QImage& pic, int camera = 0)
    {
        EXPECT_TRUE(cams.setPicture(camera, pic));
        CameraChannel::Setup s = FileCamChannels::setup(camera);
        s.context.para = &para;
        return *cams.add(s);
    }

    WizardPara para;
    FileCamChannels cams;
};

TEST_F(ChannelTest, OpensWithFramesTemplatesAndEngineOrStaysEmpty)
{
    CameraChannel& ch = open(picture(128));
    ASSERT_TRUE(ch.cameraOpened);
    EXPECT_EQ(ch.imageWidth, W);
    EXPECT_EQ(ch.imageHeight, H);
    EXPECT_EQ(ch.frameBytes, W * H);
    EXPECT_NE(ch.grabBuffer, nullptr);
    ASSERT_EQ(ch.templates[1].size(), 2u);
    EXPECT_EQ(ch.templateCount[1], 1);  // the stand-in for the missing first template
    EXPECT_EQ(ch.templates[2].size(), 0u);  // a point not in use
    EXPECT_NE(ch.recong, nullptr);
    EXPECT_NE(ch.activeModel, nullptr);
    EXPECT_TRUE(ch.cameraAlive);

    // No folder: no camera object, nothing allocated, no engine, nothing to grab or detect.
    CameraChannel& none = *cams.add(FileCamChannels::setup(5));
    EXPECT_FALSE(none.cameraOpened);
    EXPECT_EQ(none.grabBuffer, nullptr);
    EXPECT_EQ(none.recong, nullptr);
    EXPECT_FALSE(none.Grab());
    EXPECT_FALSE(none.prepareDetect(0));
    EXPECT_EQ(none.roiCount(0), 0);
    EXPECT_EQ(none.roiAttribute(0), -1);
}

TEST_F(ChannelTest, EveryGrabIsAnnouncedAndOnlyNewFramesAreCounted)
{
    CameraChannel& ch = open(picture(77));
    int grabs = 0;
    QObject::connect(&ch, &CameraChannel::grabbed, [&] { ++grabs; });

    EXPECT_TRUE(ch.Grab());
    EXPECT_TRUE(ch.Grab());
    EXPECT_EQ(ch.frameCount, 2);
    EXPECT_EQ(grabs, 2);
    EXPECT_EQ(ch.grabBuffer[0], 77);

    // The folder taken away: grabs still run and are announced, no frame is counted.
    ASSERT_TRUE(cams.deliver(0, false));
    EXPECT_FALSE(ch.Grab());
    EXPECT_FALSE(ch.Grab());
    EXPECT_EQ(ch.frameCount, 2);
    EXPECT_EQ(grabs, 4);
    EXPECT_TRUE(ch.cameraAlive);  // silent, not lost

    ASSERT_TRUE(cams.deliver(0, true));
    EXPECT_TRUE(ch.Grab());
    EXPECT_EQ(ch.frameCount, 3);
}

// Whoever drives the machine hears of a loss first, then the device object (the file camera logs
// its part), then the screen; and a device marked lost is not read, even when it would deliver.
TEST_F(ChannelTest, TheMachineHearsOfALossBeforeTheDeviceAndTheScreenAfterIt)
{
    CameraChannel& ch = open(picture(90));
    static QStringList order;
    order.clear();
    QObject::connect(&ch, &CameraChannel::lost,
                     [&] { order << QString("machine alive %1 losses %2").arg(ch.cameraAlive).arg(ch.lossCount); });
    QObject::connect(&ch, &CameraChannel::lossReported, [&] { order << "screen"; });
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.startsWith("filecamera") && m.endsWith("lost"))
            order << "device";
    });
    ASSERT_TRUE(writeFile(cams.folder(0) + "/lost", "1"));
    EXPECT_FALSE(ch.Grab());
    const bool heard = QTest::qWaitFor([&] { return order.size() >= 3; }, 5000);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(heard);
    EXPECT_EQ(order, (QStringList{"machine alive 0 losses 1", "device", "screen"}));

    CameraChannel& healthy = open(picture(90), 1);
    ASSERT_TRUE(healthy.Grab());
    healthy.cameraAlive = false;
    const int frames = healthy.frameCount;
    EXPECT_FALSE(healthy.Grab());
    EXPECT_EQ(healthy.frameCount, frames);
}

// A manual snapshot goes to a camera that is there, never to one marked lost.
TEST_F(ChannelTest, ASnapshotIsNeverAskedOfALostCamera)
{
    CameraChannel& ch = open(picture(90));
    static int triggers = 0;
    triggers = 0;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.startsWith("filecamera") && m.endsWith("soft trigger"))
            ++triggers;
    });
    ch.ManualUpdateImage();
    ch.cameraAlive = false;
    ch.ManualUpdateImage();
    qInstallMessageHandler(previous);
    EXPECT_EQ(triggers, 1);
}

TEST_F(ChannelTest, ALostCameraIsNoticedOnceAndReconnectedInPlace)
{
    CameraChannel& ch = open(picture(90));
    int notices = 0;
    QObject::connect(&ch, &CameraChannel::lost, [&] {
        ++notices;
        EXPECT_FALSE(ch.cameraAlive);
        EXPECT_EQ(ch.lossCount, notices);
    });
    ASSERT_TRUE(writeFile(cams.folder(0) + "/lost", "1"));
    EXPECT_FALSE(ch.Grab());
    EXPECT_FALSE(ch.Grab());
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices > 0; }, 5000));
    EXPECT_FALSE(ch.cameraAlive);
    EXPECT_FALSE(ch.Reconnect());  // the camera is still gone

    // The camera comes back: one of the attempts a second finds it.
    QFile::remove(cams.folder(0) + "/lost");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ch.cameraAlive; }, 10000));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(ch.lossCount, 1);
    EXPECT_TRUE(ch.Grab());
}

TEST_F(ChannelTest, TheCurrentFrameBecomesTemplateZero)
{
    CameraChannel& ch = open(picture(200));
    QVector<int> taken;
    QObject::connect(&ch, &CameraChannel::templateTaken, [&](int point) {
        taken << point;
        EXPECT_EQ(ch.workImage[0], 200);  // the frame is in workImage when it is announced
    });
    ASSERT_TRUE(ch.Grab());
    ch.SaveReTrainImage(1);
    EXPECT_EQ(taken, QVector<int>{1});
    EXPECT_EQ(ch.templates[1][0][0], 200);
    const QImage stored(QStringLiteral("cammer12/template0.bmp"));
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.size(), QSize(W, H));
    EXPECT_EQ(qGray(stored.pixel(0, 0)), 200);

    // A point without templates takes nothing.
    ch.SaveReTrainImage(5);
    EXPECT_EQ(taken, QVector<int>{1});
}

// A point that never learned a template is NG on its template-compare ROI until the current
// frame is learned as template 0 in place of the stand-in; then the same frame is OK.
TEST_F(ChannelTest, ALearnedTemplateZeroTakesThePlaceOfTheStandIn)
{
    CameraChannel& ch = open(picture(180, 6));
    addRectRoi(*ch.activeModel, ch, 0, 0, 128, 0, 0, cv::Rect(4, 4, 24, 24));
    ch.retrain(0);
    ASSERT_TRUE(ch.Grab());
    ch.detect(0);
    EXPECT_FALSE(ch.roiOk[0][0]) << "nothing learned";
    EXPECT_EQ(ch.templateCount[0], 1);

    ch.SaveReTrainImage(0);
    ch.retrain(0);
    ch.detect(0);
    EXPECT_TRUE(ch.roiOk[0][0]);
    EXPECT_TRUE(ch.cameraOk);
    EXPECT_EQ(ch.templateCount[0], 1);
}

// A spot ROI (at most 30 dark pixels) over frames with dark squares of different sides.
struct SpotCase
{
    const char* name;
    int side;
    bool ok;
};
CASE_PRINTS_ITS_NAME(SpotCase);

class SpotTest : public ChannelTest, public ::testing::WithParamInterface<SpotCase>
{
};

TEST_P(SpotTest, ADetectionJobReportsOnlyWhenIssued)
{
    const SpotCase sc = GetParam();
    CameraChannel& ch = open(picture(180, sc.side));
    addRectRoi(*ch.activeModel, ch, 0, 1, 0, 30, 0x3200, cv::Rect(4, 4, 24, 24));
    ch.activeModel->outN[0] = 2;
    ch.retrain(0);
    std::vector<param_roi> published;
    ch.recong->hooks.publish = [&](const param_roi& r) { published.push_back(r); };
    ASSERT_TRUE(ch.Grab());

    ASSERT_TRUE(ch.prepareDetect(0));
    std::thread worker([&] { ch.runDetect(); });
    worker.join();
    EXPECT_TRUE(published.empty());  // the run keeps what it reports
    EXPECT_EQ(ch.cameraOk, sc.ok);
    ch.issueDetect();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].value, sc.side * sc.side);
    EXPECT_EQ(published[0].ok, sc.ok ? 1 : 0);

    // What the cycle reads.
    EXPECT_EQ(ch.roiCount(0), 1);
    EXPECT_EQ(ch.roiOk[0][0], sc.ok);
    EXPECT_EQ(ch.roiAttribute(0), 2);
    ch.resetResults(1);
    EXPECT_TRUE(ch.cameraOk);
    EXPECT_TRUE(ch.roiOk[0][0]);
    EXPECT_EQ(ch.roiValue[0][0], 0);
}

INSTANTIATE_TEST_SUITE_P(Spots, SpotTest,
                         ::testing::Values(SpotCase{"small", 5, true}, SpotCase{"large", 8, false}),
                         CaseName());

TEST_F(ChannelTest, RecentNgPicturesWrapAfterThree)
{
    CameraChannel& ch = open(picture(10));
    for (int n = 1; n <= 4; ++n) {
        std::memset(ch.workImage, n, size_t(ch.frameBytes));
        ch.storeRecentNg(1);
    }
    EXPECT_EQ(ch.recentNgCount[1], 4);
    EXPECT_EQ(ch.recentNg[1][0][0], 4);  // the oldest was overwritten
    EXPECT_EQ(ch.recentNg[1][1][0], 2);
    EXPECT_EQ(ch.recentNg[1][2][0], 3);
    ch.storeRecentNg(6);  // a point not in use keeps nothing
    EXPECT_EQ(ch.recentNgCount[6], 0);
}

TEST_F(ChannelTest, SettingsReachTheCameraOnlyWhileItIsOpen)
{
    para.exposeTime[0] = 321;
    CameraChannel& ch = open(picture(50));
    EXPECT_EQ(ch.cameraObject->getSettings(0).value("ExposureTime").toInt(), 321);
    ch.SetExposeTime(654);
    EXPECT_EQ(ch.cameraObject->getSettings(0).value("ExposureTime").toInt(), 654);
    ch.CameraClose();
    ch.SetExposeTime(987);
    EXPECT_EQ(ch.cameraObject->getSettings(0).value("ExposureTime").toInt(), 654);
}

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QCoreApplication>(argc, argv);
}
