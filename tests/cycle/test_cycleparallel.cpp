// Eight camera channels over file cameras with their real detection engines (angle correction
// and positioning on) through the moulding cycle, their detections one after the other and side
// by side on the detection pool:
// an NG on camera 5 gives the same output words, operation records, ROI results, counters and
// pictures either way, in camera order.

#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "channel/camerachannel.h"
#include "cycle/controlport.h"
#include "cycle/mouldcycle.h"

#include "channel/filecamchannels.h"
#include "cycle/cyclehost.h"
#include "testmain.h"
#include "testsupport.h"
#include "vision/cammerframes.h"
#include "vision/cammersingleton.h"
#include "vision/enginecamera.h"
#include "vision/synthimage.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

enum Out { Clamp = 1, Eject = 2, Alarm = 4 };
constexpr int W = 320;
constexpr int H = 256;
const cv::Rect kPart(40, 30, 240, 190);
const cv::Rect kSpot(150, 100, 24, 24);  // at most 30 dark pixels
const cv::Rect kPlain(140, 90, 44, 44);  // light around the spot; a defect paints it black
const cv::Rect kOutside(W + 10, 10, 20, 20);

// How the cameras' detections went: made as jobs for the pool, and issued.
struct DetectCounts
{
    int jobs = 0;
    int issued = 0;
};

// A channel over a file camera with its real engine. Its detection of a point judges the frame
// the test gives for that point (as the camera would have delivered it then); with side by side
// clear it makes no job, so the cycle detects the cameras one after the other.
class FrameChannel : public CameraChannel
{
public:
    FrameChannel(const Setup& setup, CameraInterface* device, bool sideBySide, DetectCounts* counts)
        : CameraChannel(setup, device), pooled(sideBySide), count(counts)
    {
    }

    bool prepareDetect(int point) override
    {
        std::memcpy(grabBuffer, frames[point % 2].data, size_t(pixelCount));
        const bool job = CameraChannel::prepareDetect(point) && pooled;
        count->jobs += job;
        return job;
    }
    void issueDetect() override
    {
        CameraChannel::issueDetect();
        ++count->issued;
    }

    cv::Mat frames[2];

private:
    bool pooled;
    DetectCounts* count;
};

// What the board, the records and the pictures saw of one cycle.
struct Outcome
{
    QVector<int> words;
    QStringList records;
    std::vector<std::tuple<int, int, int, int, int>> results; // camera, point, roi, value, ok
    QVector<int> counters;
    QVector<int> pictureStates;
    QVector<QVector<int>> failImages;
    QVector<int> alarmStarts;
    QVector<bool> detectOnce;

    bool operator==(const Outcome& o) const
    {
        return words == o.words && records == o.records && results == o.results && counters == o.counters
            && pictureStates == o.pictureStates && failImages == o.failImages && alarmStarts == o.alarmStarts
            && detectOnce == o.detectOnce;
    }
};

struct Scenario
{
    const char* name;
    int ngPoint;             // the point whose frame of camera 5 is defective
    QVector<int> errorCams;  // cameras with a mould ROI outside the frame
    QVector<int> words;
    QStringList records;
};

// Standard machine, product and mould detection without delays: one mould-open edge runs both.
class CycleRig
{
public:
    explicit CycleRig(const Scenario& sc, bool pooled)
    {
        for (int i = 0; i < WizardPara::kPasswordIndex; ++i)
            para[i] = 0;
        para.prodDetectOn = 1;
        para.angleCorrect = 1;
        para.motionCorrect = 0;
        para.shapeOffset = 20;
        para.minSpot = 1;
        gpWPara = &para;
        gDNum = para.DeriveMachineType(nullptr);
        gLan = 1;
        numCamera = 8;
        gSource = -1;
        gFromTrain = 0;
        gisColor = 0;
        gPicNumNG = gPicNumOK = 3;
        for (int c = 0; c < 8; ++c)
            gAllNum[c] = gFailNum[c] = gAllCycleNum[c] = gFailCycleNum[c] = 0;
        gSyncNGNum = gSyncNGCycleNum = 0;
        {
            QMutexLocker lock(pMutexIO);
            gDataIn = 0;
        }
        host.pendingPoint = gDNum;

        cv::Mat good(H, W, CV_8UC1, cv::Scalar(128));
        SynthPart(kPart.size(), 91, 90).copyTo(good(kPart));
        good(kPlain).setTo(200);
        const QImage picture(good.data, W, H, W, QImage::Format_Grayscale8);
        for (int c = 0; c < 8; ++c) {
            // The camera's picture and the learned template of both points, as files.
            cams.setPicture(c, picture);
            for (int p = 0; p < 2; ++p)
                CammerFrames::SaveFrameBitmap(CammerFrames::TemplatePath(c, p, 0), good.data, W, H, false,
                                              CammerFrames::GreyTable());
            CameraChannel::Setup setup = FileCamChannels::setup(c);
            setup.templates = 1;
            setup.context.para = &para;
            FrameChannel& cam = *cams.add<FrameChannel>(setup, pooled, &counts);
            for (int p = 0; p < 2; ++p) {
                addRectRoi(*cam.activeModel, cam, p, 1, 0, 30, 0x3200, kSpot);
                cam.frames[p] = TurnAndMove(good, cv::Point2f(W / 2.0f, H / 2.0f), 0.0,
                                            cv::Point(c % 3 - 1, p - (c % 2)));
                if (c == 4 && p == sc.ngPoint)
                    cam.frames[p](kPlain).setTo(0);
            }
            if (sc.errorCams.contains(c))
                addRectRoi(*cam.activeModel, cam, 1, 1, 0, 30, 0x3200, kOutside);
            for (int p = 0; p < 2; ++p)
                cam.retrain(p);
            cam.recong->hooks.insertRecord = [this](const QString& t) { hooks.records << t; };
            cam.recong->hooks.publish = [this](const param_roi& r) { results.push_back(r); };
        }
        cycle = std::make_unique<MouldCycle>(host, cams.set, hooks);

        port = std::make_unique<ControlPort>();
        gpControlIO = port.get();
        QObject::connect(port.get(), &ControlPort::sigIOChange, [this] { words << logical(); });
        cycle->StartDetect();
        words.clear();
    }

    ~CycleRig()
    {
        port.reset();
        gpControlIO = nullptr;
        gpWPara = nullptr;
    }

    int logical() const
    {
        int inv = 0;
        for (int i = 0; i < 8; ++i)
            inv |= (para.outInitState[i] != 0) << i;
        return (port->outputWord ^ inv) & 0xFF;
    }

    Outcome openMould()
    {
        {
            QMutexLocker lock(pMutexIO);
            gDataIn = 1;
        }
        cycle->Run();
        Outcome o;
        o.words = words;
        o.records = hooks.records;
        for (const param_roi& r : results)
            o.results.emplace_back(r.camera, r.detect, r.roi, r.value, r.ok);
        for (int c = 0; c < 8; ++c) {
            o.counters << gAllNum[c] << gFailNum[c] << gAllCycleNum[c] << gFailCycleNum[c];
            for (int p = 0; p < 2; ++p)
                o.pictureStates << host.pictureState[c][p];
        }
        o.counters << gSyncNGNum << gSyncNGCycleNum;
        o.failImages = hooks.failImages;
        o.alarmStarts = hooks.alarmStarts;
        o.detectOnce = hooks.detectOnce;
        return o;
    }

    WizardPara para;
    ScopedEnv tty{"MOULDMON_TTY", "/nonexistent/boardsim-tty"};
    CycleHost host;
    RecordingHooks hooks;
    FileCamChannels cams;
    DetectCounts counts;
    std::vector<param_roi> results;  // what the engines published, in order
    std::unique_ptr<ControlPort> port;
    std::unique_ptr<MouldCycle> cycle;
    QVector<int> words;
};

class EightCameras : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(EightCameras, NgOnCamera5GivesTheSameWordsRecordsAndPicturesSideBySide)
{
    const Scenario sc = GetParam();
    Outcome before;
    int issuedOneByOne = 0;
    {
        CycleRig rig(sc, false);
        before = rig.openMould();
        EXPECT_EQ(rig.counts.jobs, 0);
        issuedOneByOne = rig.counts.issued;
        EXPECT_GT(issuedOneByOne, 0);
    }
    Outcome after;
    {
        CycleRig rig(sc, true);
        after = rig.openMould();
        EXPECT_EQ(rig.counts.jobs, rig.counts.issued);  // every camera as a job
        EXPECT_EQ(rig.counts.issued, issuedOneByOne);
    }
    EXPECT_TRUE(after == before);
    EXPECT_EQ(after.words, sc.words);
    EXPECT_EQ(after.records, sc.records);
    EXPECT_EQ(after.records, before.records);
    EXPECT_EQ(after.failImages, before.failImages);

    // The ROI results come camera by camera, point by point.
    const int points = sc.ngPoint == 0 ? 1 : 2;
    ASSERT_EQ(after.results.size(), size_t(8 * points));
    for (size_t i = 0; i < after.results.size(); ++i) {
        EXPECT_EQ(std::get<0>(after.results[i]), int(i) % 8) << i;
        EXPECT_EQ(std::get<1>(after.results[i]), int(i) / 8) << i;
    }
    // Camera 5 alone failed its check of the point.
    const auto& ng = after.results[size_t(8 * sc.ngPoint + 4)];
    EXPECT_EQ(std::get<4>(ng), 0);
    EXPECT_EQ(std::get<3>(ng), kSpot.area());
    EXPECT_EQ(after.counters[4 * 4 + 1], 1);  // gFailNum[4]
}

INSTANTIATE_TEST_SUITE_P(
    Cycles, EightCameras,
    ::testing::Values(
        // The pass that reads the mould open judges both points: its steps go out in one word.
        Scenario{"productNg", 0, {}, {Clamp | Eject | Alarm}, {"Camera 5Alarm"}},
        Scenario{"mouldNgAndRoiErrorsOnCameras2And7",
                 1,
                 {1, 6},
                 {Clamp | Alarm},
                 {"REG RUN ERROR = 1, 1, -3", "REG RUN ERROR = 6, 1, -3", "Camera 2 Camera 5 Camera 7Alarm"}}),
    CaseName());

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QCoreApplication>(argc, argv);
}
