// The moulding cycle end to end on the board simulator: the I/O polling thread on its
// pseudo-terminal, the cycle on its real timers, camera channels over file-camera folders
// (frame.png, a "lost" file makes the camera lost) judged by their detection engines with one
// spot ROI per point. The output words are checked as the board received them.

#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "channel/camerachannel.h"
#include "cycle/controlport.h"
#include "cycle/iothread.h"
#include "cycle/mouldcycle.h"
#include "vision/cammerframes.h"
#include "vision/cammersingleton.h"

#include "channel/filecamchannels.h"
#include "cycle/cyclehost.h"
#include "cycle/simboard.h"
#include "cycle/stalewarnings.h"
#include "testmain.h"
#include "testsupport.h"
#include "vision/enginecamera.h"
#include "vision/synthimage.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <atomic>
#include <memory>

namespace {

constexpr int W = 320;
constexpr int H = 256;
enum Out { Clamp = 1, Eject = 2, Alarm = 4 };
// The spot ROI of both points: at most 500 dark pixels.
const cv::Rect kSpotRoi(10, 10, 60, 60);

std::atomic<int> gFakeNow{700000};
int fakeClock()
{
    return gFakeNow.load();
}

// Camera channels over file-camera folders: camera c serves its frame.png; a file "lost" in the
// folder makes it lost. A detection judges the frame the camera delivered, or frame<point>.png of
// its folder for a point that has one, on the channel's engine. Like a real grab, a detection
// starts once the board has taken the word published before it, so every word of the cycle
// reaches the wire however slowly the polling thread runs.
class FolderChannel : public CameraChannel
{
public:
    FolderChannel(const Setup& setup, CameraInterface* device, QString folder, SimBoard** simBoard,
                  QVector<QPair<int, int>>* judged)
        : CameraChannel(setup, device), dir(std::move(folder)), board(simBoard), detections(judged)
    {
    }

    bool prepareDetect(int point) override
    {
        detections->append({cameraNo, point});
        if (*board) {
            int published;
            {
                QMutexLocker lock(pMutexIO);
                published = gDataOut;
            }
            (*board)->waitOutputWord(published, 20000);
        }
        const QImage own(QString("%1/frame%2.png").arg(dir).arg(point));
        if (!own.isNull()) {
            const QImage grey = own.convertToFormat(QImage::Format_Grayscale8);
            for (int y = 0; y < imageHeight && y < grey.height(); ++y)
                std::memcpy(grabBuffer + size_t(y) * imageWidth, grey.constScanLine(y), size_t(imageWidth));
        }
        return CameraChannel::prepareDetect(point);
    }

private:
    QString dir;
    SimBoard** board;
    QVector<QPair<int, int>>* detections;
};

class CycleBoardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base = cv::Mat(H, W, CV_8UC1, cv::Scalar(128));
        SynthPart(cv::Size(110, 100), 77, 40).copyTo(base(cv::Rect(200, 20, 110, 100)));

        for (int i = 0; i < WizardPara::kPasswordIndex; ++i)
            para[i] = 0;
        // The detection parameters of the spot check: smallest spot 1, no motion correction.
        para.minSpot = 1;
        para.motionCorrect = 0;
        para.shapeOffset = 30;
        para.prodDetectOn = 1;
        para.trigInDelay[0] = 3;
        para.trigInDelay[1] = 3;
        int stage = -1;
        gDNum = para.DeriveMachineType(&stage);
        gpWPara = &para;
        resetCycleGlobals(2);
        host.pendingPoint = gDNum;

        // Both cameras learned the base picture for both points and check one spot ROI on it.
        for (int c = 0; c < 2; ++c) {
            for (int p = 0; p < 2; ++p)
                ASSERT_TRUE(CammerFrames::SaveFrameBitmap(CammerFrames::TemplatePath(c, p, 0), base.data, W, H, false,
                                                          CammerFrames::GreyTable()));
            frame(c, false);
            CameraChannel::Setup setup = FileCamChannels::setup(c);
            setup.templates = 1;
            setup.context.para = &para;
            FolderChannel& ch = *cams.add<FolderChannel>(setup, cams.folder(c), &simBoard, &detections);
            for (int p = 0; p < 2; ++p) {
                addRectRoi(*ch.activeModel, ch, p, 1, 80, 500, 12800, kSpotRoi);
                ch.retrain(p);
            }
        }
        cycle = std::make_unique<MouldCycle>(host, cams.set, hooks);

        IOThread::setClock(fakeClock);
        board = std::make_unique<SimBoard>(QStringLiteral(MOULDMON_BUILD_DIR "/boardsim"));
        ASSERT_FALSE(board->path().isEmpty()) << "board simulator did not start";
        simBoard = board.get();
        tty = std::make_unique<ScopedEnv>("MOULDMON_TTY", board->path().toUtf8());
        port = std::make_unique<ControlPort>();
        gpControlIO = port.get();
        wire();
        cycle->StartDetect();
        port->InitIOThread();
        QObject::connect(port->pollThread, &IOThread::sigIOChange, &host, [this] { cycle->Run(); });
        host.cycleTimer->start(5);
        ASSERT_TRUE(SimBoard::waitFor([&] { return board->count("rx") > 10; }, 10000));
        // The start has settled: its first pass read the inputs and the board took the released
        // word.
        ASSERT_TRUE(SimBoard::waitFor([&] { return boardWord() == 0; }, 10000)) << "the start released nothing";
    }

    void TearDown() override
    {
        simBoard = nullptr;
        port.reset();
        gpControlIO = nullptr;
        board.reset();
        IOThread::setClock(nullptr);
        gpWPara = nullptr;
    }

    // The window's timers run the cycle, as the main window connects them.
    void wire()
    {
        QObject::connect(host.cycleTimer, &QTimer::timeout, &host, [this] { cycle->Run(); });
        for (int v = 0; v < 8; ++v)
            QObject::connect(host.delayTimers[v], &QTimer::timeout, &host, [this, v] { cycle->TimerUp(v); });
        QObject::connect(host.freshFramesTimer, &QTimer::timeout, &host, [this] { cycle->TimerFreshFrames(); });
        for (int i = 0; i < 8; ++i)
            QObject::connect(host.debounceTimers[i], &QTimer::timeout, &host, [this, i] { cycle->TimerCheckInput(i); });
        QObject::connect(host.inputTimeoutTimer, &QTimer::timeout, &host, [this] { cycle->InCheck(); });
        QObject::connect(host.resultShowTimer, &QTimer::timeout, &host, [this] { cycle->TimerShow(); });
        QObject::connect(host.clampLockTimer, &QTimer::timeout, &host, [this] { cycle->OutTimerNotAllowClose(); });
        QObject::connect(host.ejectLockTimer, &QTimer::timeout, &host, [this] { cycle->OutTimerNotAllowThimble(); });
        QObject::connect(host.ngOutputTimer, &QTimer::timeout, &host, [this] { cycle->OutTimerOutNG(); });
        QObject::connect(host.clearAlarmTimer, &QTimer::timeout, &host, [this] { cycle->SlotClearNGAlarm(); });
        QObject::connect(port.get(), &ControlPort::sigIOChange, &host, [this] { host.cycleTimer->start(1); },
                         Qt::QueuedConnection);
    }

    // A good frame has a small dark spot in the ROI, a defective one a large spot. Without a
    // point, the camera serves it at every point that has no frame of its own.
    void frame(int camera, bool defect, int point = -1)
    {
        cv::Mat img = base.clone();
        img(defect ? cv::Rect(20, 20, 40, 30) : cv::Rect(20, 20, 20, 15)).setTo(0);
        const QString folder = cams.folder(camera);
        QDir().mkpath(folder);
        const QString name = point < 0 ? QString("frame.png") : QString("frame%1.png").arg(point);
        ASSERT_TRUE(cv::imwrite((folder + '/' + name).toStdString(), img));
    }

    // The output words the board took, in order, from event index from on.
    QVector<int> wordsSince(int from) const { return board->outputWordsSince(from, outputInversion(para)); }

    // Mould open until the cycle has taken the edge (generously: a loaded machine polls slowly).
    // The mould opens until the cycle saw it, then closes unless it stays open; the index of the
    // board's first event of it.
    int openMould(bool staysOpen = false)
    {
        const int from = board->events().size();
        board->send("set 0 1");
        EXPECT_TRUE(SimBoard::waitFor([&] { return host.cyclePhase == 1 || !detections.isEmpty(); }, 20000))
            << "the cycle did not see the mould open";
        if (!staysOpen)
            board->send("set 0 0");
        return from;
    }

    int boardWord() { return board->outputWord(outputInversion(para)); }

    FileCamChannels cams;
    cv::Mat base;
    WizardPara para;
    CycleHost host;
    RecordingHooks hooks;
    QVector<QPair<int, int>> detections; // (camera, point)
    SimBoard* simBoard = nullptr;
    std::unique_ptr<SimBoard> board;
    std::unique_ptr<ScopedEnv> tty;
    std::unique_ptr<ControlPort> port;
    std::unique_ptr<MouldCycle> cycle;
};

TEST_F(CycleBoardTest, GoodCycleOnTheWire)
{
    const int from = openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 3; }, 10000));
    EXPECT_EQ(wordsSince(from), (QVector<int>{Clamp | Eject, Clamp, 0}));
    EXPECT_EQ(gAllCycleNum[0], 1);
    EXPECT_EQ(gFailCycleNum[1], 0);
}

TEST_F(CycleBoardTest, DefectiveProductStopsWithAlarm)
{
    frame(1, true);
    const int from = openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 2; }, 10000));
    EXPECT_EQ(wordsSince(from), (QVector<int>{Clamp | Eject, Clamp | Eject | Alarm}));
    EXPECT_EQ(host.resultState, ResultState::NgAlarmStop);
    ASSERT_FALSE(hooks.records.isEmpty());
    // (the detection's parameter load sets the language of its database)
    EXPECT_EQ(hooks.records.last(), gaLanStr[151][gLan].arg(2).chopped(1) + gaLanStr[152][gLan]);
}

TEST_F(CycleBoardTest, MouldReDetectedTwiceThenAlarm)
{
    para.reMoldTimes = 2;
    // The product frame is good; the mould frame is defective.
    frame(0, true, 1);
    const int from = openMould(true);  // a re-detection ends with its opening
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 2; }, 10000));
    EXPECT_EQ(wordsSince(from).mid(0, 2), (QVector<int>{Clamp | Eject, Clamp}));
    ASSERT_TRUE(SimBoard::waitFor([&] { return host.resultState == ResultState::NgAlarmStop; }, 10000));
    ASSERT_TRUE(SimBoard::waitFor([&] { return boardWord() == (Clamp | Alarm); }, 5000));
    int mouldRuns = 0;
    for (const auto& d : detections)
        mouldRuns += d.first == 0 && d.second == 1;
    EXPECT_EQ(mouldRuns, 3);
    EXPECT_EQ(gAllNum[0], 2);
    EXPECT_EQ(gFailNum[0], 1);
}

TEST_F(CycleBoardTest, CameraLossProhibitsClampingAndKeepsTheBoardPolled)
{
    const int from = openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 3; }, 10000));
    ASSERT_TRUE(writeFile(cams.folder(1) + "/lost", "1"));
    ASSERT_TRUE(SimBoard::waitFor([&] { return boardWord() == Clamp; }, 5000));
    EXPECT_FALSE(host.camerasOk);

    // Every pass of the lost camera shows the window thread alive: more than 10 s on, the pass
    // stamped the heartbeat and the board is still polled, clamping prohibited.
    const StaleWarnings stale;
    for (int jump = 0; jump < 2; ++jump) {
        gFakeNow += 11;
        ASSERT_TRUE(SimBoard::waitFor([&] { return port->pollThread->mainHeartbeat.load() == gFakeNow.load(); }, 5000))
            << "no pass stamped the heartbeat";
        // The polling thread may have found the heartbeat stale just before the pass stamped it:
        // its warning and pause come first, then it polls again. Counted from there on, no
        // further warning comes while it polls.
        EXPECT_TRUE(board->waitCommands(20, 5000));
        const int lines = stale.count();
        EXPECT_TRUE(board->waitCommands(20, 5000));
        EXPECT_EQ(stale.count(), lines);
        EXPECT_EQ(boardWord(), Clamp);
    }

    // The camera is back.
    QFile::remove(cams.folder(1) + "/lost");
    EXPECT_TRUE(SimBoard::waitFor([&] { return host.camerasOk; }, 5000));
    ASSERT_FALSE(hooks.records.isEmpty());
    EXPECT_EQ(hooks.records.last(), gaLanStr[656][gLan]);
}

// The production count reached: clamping prohibited and the alarm on, held on the wire after
// the pulse timer that ends the last cycle's outputs, until the operator confirms the box.
struct ProductionCase
{
    const char* name;
    int okNgPulse;      // int 126
    int ngMoldClose;    // int 122
    int cutClampTimed;  // int 124
};
CASE_PRINTS_ITS_NAME(ProductionCase);

class ProductionCountOnBoard : public CycleBoardTest, public ::testing::WithParamInterface<ProductionCase>
{
};

TEST_P(ProductionCountOnBoard, AlarmHoldsClampAndAlarmUntilConfirmed)
{
    const ProductionCase pc = GetParam();
    para.okMoldLimit = 1;
    para.okNgPulse = pc.okNgPulse;
    para.ngMoldClose = pc.ngMoldClose;
    para.cutClampTimed = pc.cutClampTimed;
    para.clampPulse = 3;
    para.inputTimeout = 60;
    openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return host.productionAlarm == 1; }, 10000));
    ASSERT_TRUE(SimBoard::waitFor([&] { return boardWord() == (Clamp | Alarm); }, 5000));

    // The pulse time ends; the board has been polled since.
    ASSERT_TRUE(SimBoard::waitFor([&] { return !host.clampLockTimer->isActive(); }, 5000));
    ASSERT_TRUE(board->waitCommands(10, 5000));
    EXPECT_EQ(boardWord(), Clamp | Alarm);
    // The missing-input time-out does not run while the alarm holds.
    EXPECT_FALSE(host.inputTimeoutTimer->isActive());

    // A further mould opening starts nothing; the outputs stay.
    const int runs = detections.size();
    board->send("set 0 1");
    ASSERT_TRUE(board->waitCommands(10, 5000));
    board->send("set 0 0");
    ASSERT_TRUE(board->waitCommands(10, 5000));
    EXPECT_EQ(detections.size(), runs);
    EXPECT_EQ(boardWord(), Clamp | Alarm);

    // The operator confirms the box: both outputs are released.
    cycle->ProductionAlarmConfirmed();
    EXPECT_EQ(host.productionAlarm, 0);
    EXPECT_EQ(host.okMouldCount, 0);
    EXPECT_TRUE(SimBoard::waitFor([&] { return boardWord() == 0; }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Styles, ProductionCountOnBoard,
                         ::testing::Values(ProductionCase{"pulse", 1, 0, 0},
                                           ProductionCase{"levelMouldPulseTimedClamp", 0, 1, 1}),
                         CaseName());

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QCoreApplication>(argc, argv);
}
