// The detection pool and the detection run of one camera as a job: every job runs once and the
// caller sees its work, a failing job is reported after the others ended, a job keeps what its
// engine reports until it is issued in order, and eight engines over one parameter record run
// on eight threads with the results of one after the other. The last test is also built with
// the thread sanitizer (tsan/run.sh).

#include <gtest/gtest.h>

#include "app/main.h"
#include "app/wizardpara.h"
#include "vision/cammerrecongnize.h"
#include "vision/detectpool.h"
#include "vision/detectrun.h"
#include "vision/enginecamera.h"
#include "vision/synthimage.h"

#include <QStringList>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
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
        savedPara = gpWPara;
        gpWPara = &para;
        gisColor = 0;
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
            cams.push_back(std::make_unique<EngineCamera>(c, cv::Size(W, H), 1));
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
        gpWPara = savedPara;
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
    WizardPara* savedPara = nullptr;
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

} // namespace
