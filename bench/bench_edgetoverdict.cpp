// The installed program on the board simulator with 1 and with 8 file cameras of 1280 x 1024
// grey, angle correction on (int 149) and one spot ROI per point: the time from the mould-open
// edge on the wire (the first status reply of the board that carries input 0) to the product
// verdict on the wire (the set-outputs command that releases the ejector). Both ends are
// time-stamped by the board simulator on the machine's monotonic clock.
// Budget: 8 cameras at most 1.5 x 1 camera on 8 cores (1.3 x 8 / cores on fewer).
//
// Needs the installed application directory: cmake --install build --prefix build/appdir

#include "main.h"
#include "wizardpara.h"

#include "cycle/installedsetup.h"
#include "cycle/simboard.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kW = 1280;
constexpr int kH = 1024;
constexpr int kEject = 2;

std::map<int, double> gMedianMs; // cameras -> median edge-to-verdict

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
    InstalledProgram(int cameras, const cv::Mat& frame)
    {
        if (!app.ok()) {
            error = "no installed application directory: cmake --install build --prefix build/appdir";
            return;
        }
        for (int c = 1; c <= cameras; ++c) {
            const QString folder = app.file(QString("cams/BENCHCAM-%1").arg(c, 4, 10, QChar('0')));
            QDir().mkpath(folder);
            cv::imwrite((folder + "/frame.png").toStdString(), frame);
        }
        inversion = setParameters(app.path(), [](WizardPara& p) {
            plainMachine(p);
            p.trigInDelay[0] = 0;  // the product check at the edge
            p.trigInDelay[1] = 5;  // the mould check 0.5 s later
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
        env.insert("MOULDMON_COMMAND_LOG", app.file("commands.log"));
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

void BM_EdgeToProductVerdict(benchmark::State& state)
{
    const int cameras = int(state.range(0));
    InstalledProgram program(cameras, partFrame());
    if (!program.error.isEmpty()) {
        state.SkipWithError(qPrintable(program.error));
        return;
    }
    program.cycle(); // the first detections allocate their buffers
    std::vector<double> times;
    const double cpuBefore = program.cpuSeconds();
    for (auto _ : state) {
        const double t = program.cycle();
        if (t < 0) {
            state.SkipWithError("no product verdict on the wire");
            return;
        }
        times.push_back(t);
        state.SetIterationTime(t);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2] * 1000.0;
    gMedianMs[cameras] = median;
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = times.back() * 1000.0;
    // Processor time of a whole cycle (product and mould checks, the passes in between).
    state.counters["cpu_ms_per_cycle"] = (program.cpuSeconds() - cpuBefore) * 1000.0 / double(times.size());
}

BENCHMARK(BM_EdgeToProductVerdict)->Arg(1)->Arg(8)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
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
    return 0;
}
