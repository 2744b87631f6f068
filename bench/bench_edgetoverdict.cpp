// The installed program on the board simulator with 1 and with 8 file cameras of 1280 x 1024
// grey, angle correction on (int 149) and one spot ROI per point: the time from the mould-open
// edge on the wire (the first status reply of the board that carries input 0) to the product
// verdict on the wire (the set-outputs command that releases the ejector). Both ends are
// time-stamped by the board simulator on the machine's monotonic clock.
// Budget: 8 cameras at most 1.5 x 1 camera on 8 cores (1.3 x 8 / cores on fewer).
// Beside it, the same alignment made of bare OpenCV calls (SIFT in the default feature area,
// best-of-two-nearest matching, homography, warp) on one frame alone and on eight frames side by
// side, one thread each: what the machine itself allows for the ratio. And two readings of why:
// one frame with OpenCV held to a single thread (how much OpenCV's own parallel loops give one
// camera), and plain memory streams on one core and on eight at once (how far the cores share the
// memory bandwidth that SIFT's float pyramids lean on).
// With 1 camera streaming at 10 frames a second and the product check 0.5 s after the edge: the
// time beyond the delay, the point judging a picture of its own moment (goal: at most one frame
// interval more than a point that took any picture delivered since the edge).
// With 2 cameras, in the same run: idle, with the monitoring link on and its relay program
// missing (the link retries and restarts the relay every second), and under a flood of valid
// requests on the HTTP API and Modbus TCP; the median and the worst cycle of each. Goal: the
// worst with the relay missing within 100 ms of the idle worst. Beside it a reading that other
// processes on the machine disturb less: the longest stall of this process's own event loop over
// 15 s, without the monitoring link and with it on and nothing on the relay's port. And the
// longest stall of the installed program's GUI thread over 25 s with its outside commands run for
// real (stand-ins that behave as the real ones come first on the PATH; the command record would
// hide what a command costs): the link off, against the link on with its relay missing and the
// video share on. Goal: at most 50 ms more.
//
// Needs the installed application directory: cmake --install build --prefix build/appdir. Runs in
// network and IPC namespaces of its own (the program's ports 502, 10100 and 10431 are fixed).

#include "app/globals.h"
#include "app/wizardpara.h"

#include "vision/detectpool.h"

#include "cycle/installedsetup.h"
#include "cycle/simboard.h"
#include "loaddriver.h"
#include "netnamespace.h"
#include "network/httpapiserver.h"
#include "network/network.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/stitching/detail/matchers.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int kW = 1280;
constexpr int kH = 1024;
constexpr int kEject = 2;

std::map<int, double> gMedianMs; // cameras -> median edge-to-verdict
std::map<int, double> gBareMs;   // frames -> median wall time of the bare alignments
double gBareOneThreadMs = 0;     // one frame, OpenCV on a single thread
std::map<int, double> gStreamMs; // threads -> median wall time of the memory streams

// What else goes on while the cycles run.
enum Condition { Idle, RelayMissing, Flooded, RelayMissingVideo };
const char* const kConditionNames[] = {"idle", "relay missing", "HTTP and Modbus flood",
                                       "relay missing, video share on"};
struct Spread
{
    double medianMs = 0, worstMs = 0;
    int cycles = 0;
    QString note; // what shows that the condition held
};
std::map<int, Spread> gBeside; // condition -> the cycles of the 2-camera runs
std::map<int, double> gStallMs; // link on -> longest event-loop stall
struct GuiStall
{
    double longestMs = 0;
    double tenthLongestMs = 0; // less moved by other processes than the longest
    int over50ms = 0;          // waits longer than 50 ms
    qint64 replies = 0;
    double residentMb = 0;
    int restarts = 0;
};
std::map<int, GuiStall> gGuiStall; // condition -> the GUI thread's longest stall, real commands

// What the stand-ins of the machine-changing commands do: each appends its command line to the
// record and ends as the real one would on a panel without the relay: killall looks for its
// process as long as the real one takes here (about 20 ms) and finds none; the others succeed at
// once.
bool writeStandIns(const QString& folder, const QString& record)
{
    const QStringList names = {"reboot", "init", "sync", "date", "hwclock", "mount", "umount", "notify-send",
                               "killall", "ifconfig", "ip", "route", "iwconfig", "ipcrm", "poweroff",
                               "shutdown", "blkid", "vidsrv_main"};
    for (const QString& name : names) {
        QByteArray script = "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" + record.toUtf8() + "'\n";
        if (name == "killall")
            script += "sleep 0.02\necho \"$3: no process found\" >&2\nexit 1\n";
        const QString path = folder + "/" + name;
        if (!writeFile(path, script) ||
            !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return false;
    }
    return true;
}

// Resident memory of a process in MB (VmRSS), 0 when it cannot be read.
double residentMb(qint64 pid)
{
    for (const QByteArray& line : readFile(QString("/proc/%1/status").arg(pid)).split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// A textured moulded part all over the frame (features for the alignment), no pixel darker than
// 90, so the spot ROI finds nothing and every check is OK.
cv::Mat partFrame()
{
    cv::Mat img(kH, kW, CV_8UC1, cv::Scalar(128));
    cv::RNG rng(1234);
    for (int i = 0; i < 700; ++i)
        cv::circle(img, cv::Point(rng.uniform(0, kW), rng.uniform(0, kH)), rng.uniform(6, 30),
                   cv::Scalar(rng.uniform(90, 256)), cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(img, img, cv::Size(3, 3), 0.8);
    return img;
}

class InstalledProgram
{
public:
    // realCommands: the machine-changing commands run for real, the stand-ins of writeStandIns first
    // on the PATH (they write the command record themselves); otherwise only recorded.
    // productDelay: tenths of a second of the product check after the edge; fps: the cameras
    // stream at that frame rate (0: a new frame at every grab).
    InstalledProgram(int cameras, const cv::Mat& frame, Condition condition = Idle, bool realCommands = false,
                     int productDelay = 0, double fps = 0)
    {
        if (!app.ok()) {
            error = "no installed application directory: cmake --install build --prefix build/appdir";
            return;
        }
        if (condition == RelayMissing || condition == RelayMissingVideo) {
            QJsonObject config = QJsonDocument::fromJson(readFile(app.file("vez_net/config.json"))).object();
            config.insert("device_worknetfunc", true);
            config.insert("device_workvideo", condition == RelayMissingVideo);
            if (!writeFile(app.file("vez_net/config.json"), QJsonDocument(config).toJson()) ||
                !QFile::remove(app.file("vez_net/relay_agent/relay_agent"))) {
                error = "the monitoring link cannot be switched on without its relay";
                return;
            }
        }
        for (int c = 1; c <= cameras; ++c) {
            const QString folder = app.file(QString("cams/BENCHCAM-%1").arg(c, 4, 10, QChar('0')));
            QDir().mkpath(folder);
            cv::imwrite((folder + "/frame.png").toStdString(), frame);
            if (fps > 0)
                writeFile(folder + "/fps", QByteArray::number(fps));
        }
        inversion = setParameters(app.path(), [productDelay](WizardPara& p) {
            plainMachine(p);
            p.trigInDelay[0] = productDelay;  // the product check at the edge, or later
            p.trigInDelay[1] = 5;  // the mould check 0.5 s after it
            p.angleCorrect = 1;
        });
        if (!addSpotRois(app.path(), cameras, frame, QRect(QPoint(20, 20), QPoint(100, 100)))) {
            error = "templates and ROIs cannot be written";
            return;
        }

        board = std::make_unique<SimBoard>(QCoreApplication::applicationDirPath() + "/../boardsim");
        if (board->path().isEmpty()) {
            error = "the board simulator did not start";
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/Qt5.15.7/plugins/platforms");
        if (realCommands) {
            const QString standIns = app.file("standins");
            if (!QDir().mkpath(standIns) || !writeStandIns(standIns, app.file("commands.log"))) {
                error = "the command stand-ins cannot be written";
                return;
            }
            env.insert("PATH", standIns + ":" + env.value("PATH"));
        } else {
            env.insert("MOULDMON_COMMAND_LOG", app.file("commands.log"));
        }
        env.insert("MOULDMON_TTY", board->path());
        env.insert("MOULDMON_FILECAM_DIR", app.file("cams"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(app.path());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start(app.file("mouldmon"), QStringList());
        const bool up = program.waitForStarted(10000)
            && SimBoard::waitFor([&] { return readFile(app.file("commands.log")).contains("notify-send"); }, 60000)
            && SimBoard::waitFor([&] { return word() == 0; }, 20000);
        if (!up)
            error = "the program did not come up";
    }

    ~InstalledProgram()
    {
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            if (!program.waitForFinished(10000)) {
                program.kill();
                program.waitForFinished(5000);
            }
        }
    }

    // Processor time the program has used so far, in seconds.
    double cpuSeconds() const
    {
        const QList<QByteArray> fields =
            readFile(QString("/proc/%1/stat").arg(program.processId())).split(')').value(1).split(' ');
        // After the command: state is field 3, utime and stime are fields 14 and 15.
        if (fields.size() < 15)
            return 0;
        return (fields[12].toLongLong() + fields[13].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }

    int word()
    {
        int out = -1;
        return board && board->state(nullptr, &out) ? (out ^ inversion) & 0xFF : -1;
    }

    // One moulding cycle; the seconds from the edge to the product verdict, or -1.
    double cycle()
    {
        const int from = board->events().size();
        double edge = -1, verdict = -1;
        board->send("set 0 1");
        const bool seen = SimBoard::waitFor(
            [&] {
                const auto& ev = board->events();
                bool prohibited = false;  // the cycle start's word came first
                for (int i = from; i < ev.size(); ++i) {
                    if (edge < 0 && ev[i].kind == "tx" && (ev[i].arg(1) & 1))
                        edge = ev[i].time;
                    if (edge >= 0 && ev[i].kind == "outputs") {
                        const int w = (ev[i].arg(0) ^ inversion) & 0xFF;
                        if (w & kEject)
                            prohibited = true;
                        else if (prohibited) {
                            verdict = ev[i].time;
                            return true;
                        }
                    }
                }
                return false;
            },
            30000);
        board->send("set 0 0");
        // The mould check ends the cycle with every output released.
        SimBoard::waitFor([&] { return word() == 0; }, 30000);
        SimBoard::waitFor([] { return false; }, 300);
        return seen ? verdict - edge : -1;
    }

    ScratchAppDir app;
    std::unique_ptr<SimBoard> board;
    QProcess program;
    int inversion = 0;
    QString error;
};

// One cycle per iteration, each its own time; sorted, in seconds. Empty when a cycle had no
// verdict (the state then carries the error). Sets the counters median_ms and worst_ms.
std::vector<double> timedCycles(benchmark::State& state, InstalledProgram& program)
{
    std::vector<double> times;
    for (auto _ : state) {
        const double t = program.cycle();
        if (t < 0) {
            state.SkipWithError("no product verdict on the wire");
            return {};
        }
        times.push_back(t);
        state.SetIterationTime(t);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2] * 1000.0;
        state.counters["worst_ms"] = times.back() * 1000.0;
    }
    return times;
}

void BM_EdgeToProductVerdict(benchmark::State& state)
{
    const int cameras = int(state.range(0));
    InstalledProgram program(cameras, partFrame());
    if (!program.error.isEmpty()) {
        state.SkipWithError(qPrintable(program.error));
        return;
    }
    program.cycle(); // the first detections allocate their buffers
    const double cpuBefore = program.cpuSeconds();
    const std::vector<double> times = timedCycles(state, program);
    if (times.empty())
        return;
    gMedianMs[cameras] = times[times.size() / 2] * 1000.0;
    // Processor time of a whole cycle (product and mould checks, the passes in between).
    state.counters["cpu_ms_per_cycle"] = (program.cpuSeconds() - cpuBefore) * 1000.0 / double(times.size());
}

BENCHMARK(BM_EdgeToProductVerdict)->Arg(1)->Arg(8)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// One camera streaming at 10 frames a second and the product check 0.5 s after the edge: the
// point judges a picture of its own moment. Goal: at most one frame interval (100 ms) more than
// the same point judged on any picture delivered since the edge.
constexpr double kStreamFps = 10;
constexpr int kStreamDelay = 5;
double gDelayedBeyondMs = -1; // median edge-to-verdict less the delay

void BM_EdgeToDelayedVerdictAtFrameRate(benchmark::State& state)
{
    InstalledProgram program(1, partFrame(), Idle, false, kStreamDelay, kStreamFps);
    if (!program.error.isEmpty()) {
        state.SkipWithError(qPrintable(program.error));
        return;
    }
    program.cycle();
    const std::vector<double> times = timedCycles(state, program);
    if (times.empty())
        return;
    gDelayedBeyondMs = times[times.size() / 2] * 1000.0 - kStreamDelay * 100.0;
    state.counters["beyond_delay_ms"] = gDelayedBeyondMs;
}

BENCHMARK(BM_EdgeToDelayedVerdictAtFrameRate)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// One valid request of each outward service: the product information, and Modbus FC3 of the four
// holding registers.
const QByteArray kProductInfos = "POST /v18/http/get_product_infos HTTP/1.1\r\nUser-Agent: bench-flood\r\n"
                                 "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
const QByteArray kReadRegisters = QByteArray::fromHex("000100000006010300000004");

void BM_EdgeToProductVerdictBeside(benchmark::State& state)
{
    const auto condition = Condition(state.range(0));
    InstalledProgram program(2, partFrame(), condition);
    if (!program.error.isEmpty()) {
        state.SkipWithError(qPrintable(program.error));
        return;
    }
    std::unique_ptr<Flood> flood;
    if (condition == Flooded)
        flood = std::make_unique<Flood>(std::vector<Flood::Target>{
            {10100, 16, kProductInfos, httpMessageLength}, {502, 16, kReadRegisters, mbapFrameLength}});
    const auto restarts = [&] { return readFile(program.app.file("commands.log")).count("killall -9 relay_agent"); };
    // The first detections allocate their buffers, and the first cycles after the start meet the
    // start-up's own work (up to 0.6 s with 2 cameras here): three cycles are not counted.
    for (int i = 0; i < 3; ++i)
        program.cycle();
    const int restartsBefore = restarts();
    QElapsedTimer wall;
    wall.start();
    const std::vector<double> times = timedCycles(state, program);
    if (times.empty())
        return;
    Spread& spread = gBeside[condition];
    spread.medianMs = times[times.size() / 2] * 1000.0;
    spread.worstMs = times.back() * 1000.0;
    spread.cycles = int(times.size());
    const double seconds = double(wall.elapsed()) / 1000.0;
    if (condition == RelayMissing)
        spread.note = QString("%1 relay restarts").arg(restarts() - restartsBefore);
    if (flood)
        spread.note = QString("%1 HTTP and %2 Modbus replies a second")
                          .arg(double(flood->replies(0)) / seconds, 0, 'f', 0)
                          .arg(double(flood->replies(1)) / seconds, 0, 'f', 0);
}

BENCHMARK(BM_EdgeToProductVerdictBeside)
    ->Arg(Idle)
    ->Arg(RelayMissing)
    ->Arg(Flooded)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The longest time between two turns of this thread's event loop (a 2 ms timer) over 15 s, with
// the monitoring link off or on; on, nothing listens on the relay's port and the relay program is
// missing, so the link retries and restarts it every second.
void BM_EventLoopStallWithoutRelay(benchmark::State& state)
{
    const bool link = state.range(0) != 0;
    ScratchDir dir;
    writeFile(dir.file("vez_net/config.json"), R"({"device_worknetfunc":true,"device_workvideo":false})");
    ScopedEnv seam("MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8());
    std::unique_ptr<KVN_NETMN> monitor;
    if (link) {
        monitor = std::make_unique<KVN_NETMN>();
        monitor->InitStart();
    }
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer since;
        since.start();
        QTimer turn;
        QObject::connect(&turn, &QTimer::timeout, [&] {
            worst = std::max(worst, double(since.nsecsElapsed()) / 1e6);
            since.restart();
        });
        turn.start(2);
        QEventLoop loop;
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        state.SetIterationTime(15.0);
    }
    gStallMs[link] = worst;
    state.counters["worst_stall_ms"] = worst;
    state.counters["relay_restarts"] = readFile(dir.file("commands.log")).count("killall -9 relay_agent");
}

BENCHMARK(BM_EventLoopStallWithoutRelay)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The installed program with 2 cameras and no moulding cycle, its outside commands run for real
// (stand-ins first on the PATH): the longest wait over 25 s for the latest-detection record, which
// its GUI thread answers, asked again 2 ms after each answer; the 25 s begin after 3 s of asking
// (the program that has just come up still finishes its start). Link off against link on with the
// relay program missing (the link retries and restarts the relay every second) and the video share
// on; the program's resident memory beside it (a command's fork copies its page tables).
void BM_GuiThreadStallRealCommands(benchmark::State& state)
{
    constexpr int kWarmUpMs = 3000;
    const auto condition = Condition(state.range(0));
    InstalledProgram program(2, partFrame(), condition, true);
    if (!program.error.isEmpty()) {
        state.SkipWithError(qPrintable(program.error));
        return;
    }
    const auto restarts = [&] { return readFile(program.app.file("commands.log")).count("killall -9 relay_agent"); };
    const QByteArray request = "POST /v18/http/get_last_detectinfo HTTP/1.1\r\nUser-Agent: bench-probe\r\n"
                               "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
    GuiStall& stall = gGuiStall[condition];
    for (auto _ : state) {
        const int restartsBefore = restarts();
        ReplyWaitProbe probe(HttpApiServer::kDefaultPort, request, 2, kWarmUpMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(kWarmUpMs + 25000));
        probe.stop();
        const std::vector<double> waits = probe.waitsMs();
        stall.replies = qint64(waits.size());
        stall.longestMs = waits.empty() ? 0 : waits.front();
        stall.tenthLongestMs = waits.size() < 10 ? 0 : waits[9];
        stall.over50ms = int(std::count_if(waits.begin(), waits.end(), [](double w) { return w > 50.0; }));
        stall.residentMb = residentMb(program.program.processId());
        stall.restarts = restarts() - restartsBefore;
        state.SetIterationTime(25.0);
    }
    if (stall.replies == 0) {
        state.SkipWithError("the program answered no request");
        return;
    }
    state.counters["longest_stall_ms"] = stall.longestMs;
    state.counters["tenth_longest_ms"] = stall.tenthLongestMs;
    state.counters["stalls_over_50ms"] = stall.over50ms;
    state.counters["replies"] = double(stall.replies);
    state.counters["resident_mb"] = stall.residentMb;
    state.counters["relay_restarts"] = stall.restarts;
}

BENCHMARK(BM_GuiThreadStallRealCommands)
    ->Arg(Idle)
    ->Arg(RelayMissing)
    ->Arg(RelayMissingVideo)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One camera's alignment as bare OpenCV calls, its template taught from the frame itself.
struct BareAligner
{
    explicit BareAligner(const cv::Mat& taught) : frame(taught.clone())
    {
        scale = float(std::min(std::sqrt(500000.0 / double(kW * kH)), 1.0));
        cv::Mat area = cv::Mat::zeros(frame.size(), CV_8UC1);
        area(cv::Rect(kW / 4, kH / 4, kW - kW / 4, kH - kH / 4)).setTo(255);
        cv::resize(area, mask, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);
        cv::Mat small;
        cv::resize(frame, small, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);
        cv::detail::computeImageFeatures(sift, small, taughtFeatures, mask);
    }

    void align()
    {
        cv::Mat small;
        cv::resize(frame, small, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);
        cv::detail::ImageFeatures f;
        cv::detail::computeImageFeatures(sift, small, f, mask);
        cv::detail::MatchesInfo info;
        matcher(f, taughtFeatures, info);
        matcher.collectGarbage();
        std::vector<cv::Point2f> from, to;
        for (const cv::DMatch& m : info.matches) {
            from.push_back(f.keypoints[size_t(m.queryIdx)].pt / scale);
            to.push_back(taughtFeatures.keypoints[size_t(m.trainIdx)].pt / scale);
        }
        const cv::Mat h = cv::findHomography(from, to, cv::RANSAC, 3.0, cv::noArray(), 2000, 0.995);
        if (!h.empty())
            cv::warpPerspective(frame, aligned, h, frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    }

    cv::Mat frame, mask, aligned;
    float scale = 1.0f;
    cv::Ptr<cv::Feature2D> sift = cv::SIFT::create(0, 3, 0.04, 10.0, 1.6);
    cv::detail::BestOf2NearestMatcher matcher{false, 0.4f, 6, 6};
    cv::detail::ImageFeatures taughtFeatures;
};

// Runs once per iteration, each timed by hand; returns the median in milliseconds.
double medianMs(benchmark::State& state, const std::function<void()>& once)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        once();
        times.push_back(double(t.nsecsElapsed()) / 1e9);
        state.SetIterationTime(times.back());
    }
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0.0 : times[times.size() / 2] * 1000.0;
    state.counters["median_ms"] = median;
    return median;
}

void BM_BareAlignment(benchmark::State& state)
{
    const int frames = int(state.range(0));
    std::vector<std::unique_ptr<BareAligner>> aligners;
    for (int i = 0; i < frames; ++i)
        aligners.push_back(std::make_unique<BareAligner>(partFrame()));
    std::vector<std::function<void()>> jobs;
    for (auto& a : aligners)
        jobs.push_back([&a] { a->align(); });
    // On the program's pool, as it runs its cameras (one alone runs in the calling thread).
    const auto once = [&] { DetectPool::instance().runDetections(jobs); };
    once(); // buffers
    gBareMs[frames] = medianMs(state, once);
}

BENCHMARK(BM_BareAlignment)->Arg(1)->Arg(8)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareAlignmentOneThread(benchmark::State& state)
{
    BareAligner aligner(partFrame());
    const int threadsBefore = cv::getNumThreads();
    cv::setNumThreads(1);
    aligner.align(); // buffers
    gBareOneThreadMs = medianMs(state, [&aligner] { aligner.align(); });
    cv::setNumThreads(threadsBefore);
}

BENCHMARK(BM_BareAlignmentOneThread)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each thread reads and rewrites a buffer of its own, far larger than the caches.
void BM_MemoryStreams(benchmark::State& state)
{
    const int threads = int(state.range(0));
    constexpr size_t kBytes = size_t(64) << 20;
    std::vector<std::vector<unsigned char>> buffers(size_t(threads), std::vector<unsigned char>(kBytes, 1));
    std::vector<std::function<void()>> jobs;
    for (auto& b : buffers)
        jobs.push_back([&b] {
            for (int pass = 0; pass < 4; ++pass) {
                unsigned sum = 0;
                for (size_t i = 0; i < b.size(); i += 64)
                    sum += b[i];
                std::fill(b.begin(), b.end(), static_cast<unsigned char>(sum + unsigned(pass)));
            }
        });
    gStreamMs[threads] = medianMs(state, [&jobs] { DetectPool::instance().run(jobs); });
}

BENCHMARK(BM_MemoryStreams)->Arg(1)->Arg(8)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    enterOwnNamespaces(argc, argv);
    // As the program does: OpenCV's large temporaries stay with the process between calls.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gMedianMs.count(1) && gMedianMs.count(8) && gMedianMs[1] > 0) {
        const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
        const double budget = cores >= 8 ? 1.5 : 1.3 * 8.0 / cores;
        const double ratio = gMedianMs[8] / gMedianMs[1];
        std::printf("edge to product verdict, median: 1 camera %.1f ms, 8 cameras %.1f ms, ratio %.2f "
                    "(budget %.2f on %d cores): %s\n",
                    gMedianMs[1], gMedianMs[8], ratio, budget, cores, ratio <= budget ? "within" : "OVER");
    }
    if (gDelayedBeyondMs >= 0)
        std::printf("edge to a product verdict 0.5 s after the edge, camera at %.0f frames a second: median %.1f ms "
                    "beyond the delay (a frame interval is %.0f ms)\n",
                    kStreamFps, gDelayedBeyondMs, 1000.0 / kStreamFps);
    for (const auto& [condition, spread] : gBeside)
        std::printf("edge to product verdict, 2 cameras, %s: median %.1f ms, worst %.1f ms of %d cycles%s%s\n",
                    kConditionNames[condition], spread.medianMs, spread.worstMs, spread.cycles,
                    spread.note.isEmpty() ? "" : "; ", qPrintable(spread.note));
    if (gBeside.count(Idle) && gBeside.count(RelayMissing)) {
        const double over = gBeside[RelayMissing].worstMs - gBeside[Idle].worstMs;
        std::printf("relay missing: worst %.1f ms over the idle worst (goal at most 100 ms): %s\n", over,
                    over <= 100.0 ? "within" : "OVER");
    }
    if (gStallMs.count(0) && gStallMs.count(1))
        std::printf("longest event-loop stall over 15 s: %.1f ms without the link, %.1f ms with it on and the relay "
                    "missing\n",
                    gStallMs[0], gStallMs[1]);
    if (gGuiStall.count(Idle) && gGuiStall.count(RelayMissingVideo)) {
        const GuiStall& off = gGuiStall[Idle];
        const GuiStall& on = gGuiStall[RelayMissingVideo];
        const double over = on.longestMs - off.longestMs;
        std::printf("the program's GUI thread, longest stall over 25 s, outside commands run by stand-ins: link off "
                    "%.1f ms (%.0f MB resident), link on with the relay missing and the video share on %.1f ms (%.0f MB "
                    "resident, %d relay restarts): %.1f ms more (goal at most 50 ms): %s\n",
                    off.longestMs, off.residentMb, on.longestMs, on.residentMb, on.restarts, over,
                    over <= 50.0 ? "within" : "OVER");
        for (const auto& [condition, s] : gGuiStall)
            std::printf("  %s: longest %.1f ms, tenth longest %.1f ms, %d stalls over 50 ms, %lld answers\n",
                        condition == Idle ? "link off" : kConditionNames[condition], s.longestMs, s.tenthLongestMs,
                        s.over50ms, static_cast<long long>(s.replies));
    }
    if (gBareMs.count(1) && gBareMs.count(8) && gBareMs[1] > 0)
        std::printf("bare OpenCV alignment, median: 1 frame %.1f ms, 8 frames side by side %.1f ms, ratio %.2f\n",
                    gBareMs[1], gBareMs[8], gBareMs[8] / gBareMs[1]);
    if (gBareOneThreadMs > 0 && gBareMs.count(1))
        std::printf("one frame with OpenCV on a single thread %.1f ms: its own parallel loops give one camera %.2fx\n",
                    gBareOneThreadMs, gBareOneThreadMs / gBareMs[1]);
    if (gStreamMs.count(1) && gStreamMs.count(8) && gStreamMs[1] > 0)
        std::printf("memory streams of 64 MB, median: 1 core %.1f ms, 8 cores side by side %.1f ms, ratio %.2f\n",
                    gStreamMs[1], gStreamMs[8], gStreamMs[8] / gStreamMs[1]);
    return 0;
}
