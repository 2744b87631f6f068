// The detection pool and the detection run of one camera as a job: every job runs once and the
// caller sees its work, a failing job is reported after the others ended, a job keeps what its
// engine reports until it is issued in order, and eight engines over one parameter record run
// on eight threads with the results of one after the other, and cameras of different frame
// sizes and colour modes detected side by side are each judged by their own set-up. The engine
// tests are also built with the thread sanitizer (tsan/run.sh).

#include <gtest/gtest.h>

#include "app/wizardpara.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/cammerviewdata.h"
#include "vision/detectpool.h"
#include "vision/detectrun.h"
#include "vision/enginecamera.h"
#include "vision/synthimage.h"

#include <QStringList>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// ---- the pool ----------------------------------------------------------------------------------

struct PoolCase
{
    int workers;
    int jobs;
};

class PoolTest : public ::testing::TestWithParam<PoolCase>
{
};

TEST_P(PoolTest, EveryJobRunsOnceAndItsWorkIsSeenByTheCaller)
{
    const PoolCase pc = GetParam();
    DetectPool pool(pc.workers);
    for (int round = 0; round < 50; ++round) {
        std::vector<int> done(size_t(pc.jobs), 0);
        std::vector<std::function<void()>> jobs;
        for (int i = 0; i < pc.jobs; ++i)
            jobs.push_back([&done, i, round] { done[size_t(i)] += round + 1; });
        pool.run(jobs);
        for (int i = 0; i < pc.jobs; ++i)
            ASSERT_EQ(done[size_t(i)], round + 1) << "job " << i << " round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PoolTest,
                         ::testing::Values(PoolCase{0, 8},    // the caller alone
                                           PoolCase{7, 8},    // a camera for every thread
                                           PoolCase{3, 8},    // more cameras than threads
                                           PoolCase{7, 1},    // one camera
                                           PoolCase{7, 0}));  // nothing to do

TEST(DetectPool, EmptyJobsAreSkipped)
{
    DetectPool pool(2);
    int ran = 0;
    pool.run({{}, [&ran] { ++ran; }, {}});
    EXPECT_EQ(ran, 1);
}

TEST(DetectPool, FailingJobIsReportedAfterTheOthersEnded)
{
    DetectPool pool(3);
    std::atomic<int> ended{0};
    std::vector<std::function<void()>> jobs;
    for (int i = 0; i < 8; ++i) {
        jobs.push_back([&ended, i] {
            if (i == 2)
                throw std::runtime_error("camera 3 failed");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++ended;
        });
    }
    try {
        pool.run(jobs);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "camera 3 failed");
    }
    EXPECT_EQ(ended.load(), 7);

    // The pool goes on working.
    int ran = 0;
    pool.run({[&ran] { ++ran; }});
    EXPECT_EQ(ran, 1);
}

// Inside detection jobs OpenCV's own parallel loops stay in the job's thread; outside them they
// are OpenCV's again.
TEST(DetectPool, DetectionJobsKeepOpenCvLoopsInTheirThread)
{
    DetectPool pool(3);
    std::vector<std::thread::id> loopThreads[4];
    std::thread::id jobThreads[4];
    std::mutex mutex;
    std::vector<std::function<void()>> jobs;
    for (int j = 0; j < 4; ++j) {
        jobs.push_back([&, j] {
            jobThreads[j] = std::this_thread::get_id();
            cv::parallel_for_(cv::Range(0, 64), [&, j](const cv::Range& r) {
                std::lock_guard<std::mutex> lock(mutex);
                for (int i = r.start; i < r.end; ++i)
                    loopThreads[j].push_back(std::this_thread::get_id());
            });
        });
    }
    pool.runDetections(jobs);
    for (int j = 0; j < 4; ++j) {
        ASSERT_EQ(loopThreads[j].size(), 64u);
        for (const std::thread::id& t : loopThreads[j])
            EXPECT_EQ(t, jobThreads[j]) << "job " << j;
    }

    // The region is closed again: a loop outside may run wherever OpenCV likes, and runs whole.
    std::atomic<int> done{0};
    cv::parallel_for_(cv::Range(0, 64), [&done](const cv::Range& r) { done += r.end - r.start; });
    EXPECT_EQ(done.load(), 64);
}

TEST(DetectPool, ProgramPoolLeavesACoreToTheCaller)
{
    const int cores = int(std::thread::hardware_concurrency());
    EXPECT_EQ(DetectPool::instance().workers(), std::clamp(cores - 1, 0, 7));
}

// ---- engines -----------------------------------------------------------------------------------

constexpr int W = 320;
constexpr int H = 256;
const cv::Rect kPart(40, 30, 240, 190); // the structured moulded part
const cv::Rect kSpot(150, 100, 24, 24); // checked for dark pixels
const cv::Rect kPlain(140, 90, 44, 44);  // light around the spot; a defect paints it black

// Eight cameras with their own engines over one parameter record: angle correction and
// positioning on, a dark-spot ROI on point 0 of each.
class EnginesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        para.detectOn[0] = 1;
        para.detectOn[1] = 0;
        para.angleCorrect = 1;
        para.motionCorrect = 0;
        para.shapeOffset = 20;
        para.minSpot = 1;
        good = cv::Mat(H, W, CV_8UC1, cv::Scalar(128));
        SynthPart(kPart.size(), 91, 90).copyTo(good(kPart));
        good(kPlain).setTo(200);
        for (int c = 0; c < 8; ++c) {
            cams.push_back(std::make_unique<EngineCamera>(c, cv::Size(W, H), 1, &para));
            EngineCamera& cam = *cams.back();
            cam.setTemplate(0, good);
            cam.addRoi(0, 1, 0, 30, 0x3200, kSpot); // grey 0..50: at most 30 pixels
            if (c == 6)
                cam.addRoi(0, 1, 0, 30, 0x3200, cv::Rect(W + 10, 10, 20, 20)); // outside: an error record
            cam.build();
            cam.engine->hooks.currentDetect = [] { return 7; }; // the window's point: never asked
            cam.engine->hooks.insertRecord = [this, c](const QString& t) { records[c] << t; };
            cam.engine->hooks.publish = [this, c](const param_roi& r) { results[c].push_back(r); };
        }
    }
    void TearDown() override
    {
        cams.clear();
    }

    // Frame of camera c in round n: moved a little, camera 4 defective in odd rounds.
    cv::Mat frame(int c, int n) const
    {
        cv::Mat f = TurnAndMove(good, cv::Point2f(W / 2.0f, H / 2.0f), 0.0, cv::Point((c + n) % 3 - 1, (c * n) % 3 - 1));
        if (c == 4 && n % 2 == 1)
            f(kPlain).setTo(0);
        return f;
    }

    struct Outcome
    {
        bool ok[8];
        int value[8];
        QStringList records;
        std::vector<param_roi> results;
    };

    // One round: frames in, every camera detected, reports issued in camera order.
    Outcome detectRound(int n, DetectPool* pool)
    {
        for (int c = 0; c < 8; ++c) {
            cams[size_t(c)]->setFrame(frame(c, n));
            records[c].clear();
            results[c].clear();
        }
        DetectRun runs[8];
        std::vector<std::function<void()>> jobs;
        for (int c = 0; c < 8; ++c) {
            runs[c].prepare(cams[size_t(c)]->engine.get(), 0);
            jobs.push_back([&runs, c] { runs[c].run(); });
        }
        // Odd rounds as the cycle runs them, OpenCV's own loops kept in each job's thread; even
        // rounds with OpenCV free to spread them over its workers.
        if (pool && n % 2 == 1)
            pool->runDetections(jobs);
        else if (pool)
            pool->run(jobs);
        else
            for (auto& job : jobs)
                job();
        Outcome o;
        for (int c = 0; c < 8; ++c) {
            runs[c].issue();
            o.ok[c] = cams[size_t(c)]->view.cameraOk;
            o.value[c] = cams[size_t(c)]->view.roiValue[0][0];
            o.records << records[c];
            o.results.insert(o.results.end(), results[c].begin(), results[c].end());
        }
        return o;
    }

    WizardPara para;
    cv::Mat good;
    std::vector<std::unique_ptr<EngineCamera>> cams;
    QStringList records[8];
    std::vector<param_roi> results[8];
};

TEST_F(EnginesTest, RunKeepsItsReportsUntilIssuedAndFixesThePoint)
{
    DetectRun run;
    EngineCamera& cam = *cams[6];
    cam.setFrame(frame(6, 0));
    run.prepare(cam.engine.get(), 0);
    run.run();
    EXPECT_TRUE(records[6].isEmpty());
    EXPECT_TRUE(results[6].empty());
    EXPECT_TRUE(bool(cam.engine->hooks.insertRecord)); // the engine's own hooks are back
    run.issue();
    EXPECT_EQ(records[6], QStringList{"REG RUN ERROR = 6, 0, -3"});
    ASSERT_EQ(results[6].size(), 1u);
    EXPECT_EQ(results[6][0].camera, 6);
    EXPECT_EQ(results[6][0].detect, 0);
    run.issue(); // issued once only
    EXPECT_EQ(records[6].size(), 1);
}

// Eight engines on eight threads over the same parameter record, many times: the first rounds
// give what the same rounds give one camera after the other, and every round its verdicts and
// reports in camera order.
TEST_F(EnginesTest, EightEnginesOnEightThreadsGiveTheResultsOfOneAfterTheOther)
{
    DetectPool pool(7);
    for (int n = 0; n < 8; ++n) {
        const Outcome side = detectRound(n, &pool);
        if (n < 2) {
            const Outcome alone = detectRound(n, nullptr);
            for (int c = 0; c < 8; ++c) {
                EXPECT_EQ(side.ok[c], alone.ok[c]) << "camera " << c << " round " << n;
                EXPECT_EQ(side.value[c], alone.value[c]) << "camera " << c << " round " << n;
            }
            EXPECT_EQ(side.records, alone.records) << "round " << n;
            ASSERT_EQ(side.results.size(), alone.results.size());
            for (size_t i = 0; i < side.results.size(); ++i) {
                EXPECT_EQ(side.results[i].value, alone.results[i].value) << i;
                EXPECT_EQ(side.results[i].ok, alone.results[i].ok) << i;
            }
        }
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(side.ok[c], c == 6 ? false : c == 4 ? n % 2 == 0 : true) << "camera " << c << " round " << n;
        EXPECT_EQ(side.value[4], n % 2 == 0 ? 0 : kSpot.area()) << "round " << n;
        EXPECT_EQ(side.records, QStringList{"REG RUN ERROR = 6, 0, -3"}) << "round " << n;
        // One result per evaluated ROI, in camera order (camera 6's second ROI is the error).
        ASSERT_EQ(side.results.size(), 8u) << "round " << n;
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(side.results[size_t(c)].camera, c) << "round " << n;
    }
}

// ---- cameras of different set-ups ------------------------------------------------------------

// One camera of its own frame size and colour mode, judged on its own plane: its frame is grey 128
// (a colour frame grey (128, 128, 128)) with a spot painted on it, black on a grey camera and
// blue on a colour one, and one spot ROI of function func over it. Template 0 is the frame
// without the spot.
struct SetUpCase
{
    const char* name;
    cv::Size frame;
    bool colour;
    int grayHue;     // a colour camera judged on its grey plane (1) or its hue (0)
    cv::Rect spot;
    int func, p1, p2, p3;
    bool ok;         // the camera's verdict
    int value;       // the ROI's measured value
};

class SetUpCamera
{
public:
    SetUpCamera(int camera, const SetUpCase& c, const WizardPara* para)
        : model(std::make_unique<CammerSingleton>(camera))
    {
        view.AllocateFrames(c.frame.width, c.frame.height, c.colour, 1, 1);
        view.cameraNo = camera;
        view.activeModel = model.get();
        view.context.para = para;
        view.context.grayHue = c.grayHue;
        const std::vector<unsigned char> plain = frame(c, false);
        std::memcpy(view.templates[0][0], plain.data(), plain.size());
        view.templateValid[0][0] = 1;
        view.templateCount[0] = 1;
        addRectRoi(*model, view, 0, c.func, c.p1, c.p2, c.p3, c.spot + cv::Size(20, 20) - cv::Point(10, 10));
        engine = std::make_unique<CammerRecong>(model.get(), &view);
        const std::vector<unsigned char> spotted = frame(c, true);
        std::memcpy(view.grabBuffer, spotted.data(), spotted.size());
    }

    // The camera's frame as it delivers it: grey bytes, or red, green, blue, unused.
    static std::vector<unsigned char> frame(const SetUpCase& c, bool spot)
    {
        const int bytes = c.colour ? 4 : 1;
        std::vector<unsigned char> f(size_t(c.frame.area()) * bytes, 128);
        for (int y = 0; y < c.frame.height; ++y)
            for (int x = 0; x < c.frame.width; ++x) {
                unsigned char* px = f.data() + (size_t(y) * c.frame.width + x) * bytes;
                if (c.colour)
                    px[3] = 0;
                if (!spot || !c.spot.contains(cv::Point(x, y)))
                    continue;
                px[0] = 0;
                if (c.colour) {
                    px[1] = 0;
                    px[2] = 255;
                }
            }
        return f;
    }

    CammerViewData view;
    std::unique_ptr<CammerSingleton> model;
    std::unique_ptr<CammerRecong> engine;
};

// Cameras of different frame sizes and colour modes in one process, detected side by side on the
// pool's threads over one parameter record: each is judged on its own frames and its own plane.
TEST(EnginesOfDifferentSetUps, EachCameraIsJudgedByItsOwnSetUpSideBySide)
{
    const SetUpCase cases[] = {
        // dark grey 0..50: 20 x 15 black pixels within 80..500
        {"grey camera", {320, 256}, false, 0, {20, 20, 20, 15}, 1, 80, 500, 0x3200, true, 300},
        // on the hue plane blue is 170 and grey 0: 30 x 20 bright hue pixels, at most 100
        {"colour camera on hue", {640, 480}, true, 0, {40, 30, 30, 20}, 5, 150, 100, 0, false, 600},
        // on the grey plane blue is 29 and grey 127: 10 x 10 dark pixels within 80..500
        {"colour camera on grey", {200, 150}, true, 1, {60, 50, 10, 10}, 1, 80, 500, 0x3200, true, 100},
    };
    WizardPara para;
    para.detectOn[0] = 1;
    para.angleCorrect = 0;
    para.motionCorrect = -1;
    para.minSpot = 1;
    std::vector<std::unique_ptr<SetUpCamera>> cams;
    for (int c = 0; c < 3; ++c)
        cams.push_back(std::make_unique<SetUpCamera>(c, cases[c], &para));

    DetectPool pool(3);
    for (int round = 0; round < 6; ++round) {
        DetectRun runs[3];
        std::vector<std::function<void()>> jobs;
        for (int c = 0; c < 3; ++c) {
            runs[c].prepare(cams[size_t(c)]->engine.get(), 0);
            jobs.push_back([&runs, c] { runs[c].run(); });
        }
        if (round % 2)
            pool.runDetections(jobs);
        else
            pool.run(jobs);
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(cases[c].name);
            std::vector<param_roi> results;
            cams[size_t(c)]->engine->hooks.publish = [&results](const param_roi& r) { results.push_back(r); };
            runs[c].issue();
            const CammerViewData& v = cams[size_t(c)]->view;
            EXPECT_EQ(v.cameraOk, cases[c].ok) << "round " << round;
            EXPECT_EQ(v.roiValue[0][0], cases[c].value) << "round " << round;
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0].camera, c);
            EXPECT_EQ(results[0].roiOk, cases[c].ok ? 1 : 0);
        }
    }
}

} // namespace
