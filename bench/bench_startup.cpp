// Start-up of the main window in a fresh application directory (default databases, one file
// camera, no board): from the start of its construction to the first cycle pass in the event loop.
// Budget: under 3 s from start-up to the first cycle pass with the environment prepared.
//
// The installed program on the board simulator, from its exec, on the machine's monotonic clock
// (the simulator's time stamps): started while another program holds its PARAM.db, to the first
// output word with clamping prohibited that the board takes; started ordinarily, to the first
// command the board takes (and, beside it, to that first word). Budget: under 1 s. Both need the
// installed application directory: cmake --install build --prefix build/appdir.

#include "app/appdefaults.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "camera/cameramanager.h"
#include "cycle/controlport.h"
#include "cycle/savefialimagethread.h"
#include "shell/lostcamerawarnbox.h"
#include "shell/mapplication.h"
#include "shell/productalarmwarnbox.h"
#include "shell/ravuzurovi.h"
#include "widgets/choosebox.h"
#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"
#include "widgets/passwordbox.h"
#include "widgets/warnbox.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "cycle/simboard.h"
#include "mainwindowsupport.h"
#include "testsupport.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include <time.h>

namespace {

void tearDown(RaVuZurovi* window)
{
    destroyMainWindow(window);
    delete CameraManager::_instance;  // the next start loads the plug-ins anew
    CameraManager::_instance = nullptr;
}

void BM_WindowToFirstCyclePass(benchmark::State& state)
{
    const QString previous = QDir::currentPath();
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QString error;
        if (!writeApplicationDefaults(dir.path(), &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        QDir::setCurrent(dir.path());
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        RaVuZurovi* window = new RaVuZurovi(nullptr);
        bool passed = false;
        QObject::connect(window->mouldMachine().state().cycleTimer, &QTimer::timeout, [&] { passed = true; });
        QDeadlineTimer deadline(10000);
        while (!passed && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);

        state.PauseTiming();
        tearDown(window);
        QDir::setCurrent(previous);
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst * 1000.0;
    state.counters["budget_ms"] = 3000.0;
}
BENCHMARK(BM_WindowToFirstCyclePass)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

double monotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Output 0 of the default parameters is a plain contact: its bit set is clamping prohibited.
bool clampProhibited(const SimBoard::Event& e)
{
    return e.kind == "outputs" && (e.arg(0) & 1);
}

// One start of the installed program from a scratch copy of its application directory on the
// board simulator, PARAM.db held by another program when held: the seconds from right before its
// exec to the first command the board takes and to the first word with clamping prohibited.
// False, with why, when it could not be measured.
bool measureStart(bool held, double* command, double* prohibited, const char** why)
{
    ScratchAppDir app;
    if (!app.ok()) {
        *why = "no installed application directory: cmake --install build --prefix build/appdir";
        return false;
    }
    SimBoard board(QCoreApplication::applicationDirPath() + "/../boardsim");
    std::unique_ptr<LockHolder> lock;
    if (held)
        lock = std::make_unique<LockHolder>(app.file("PARAM.db"), -1);
    if (board.path().isEmpty() || (lock && !lock->ok)) {
        *why = "the board simulator or the lock on PARAM.db did not start";
        return false;
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/Qt5.15.7/plugins/platforms");
    env.insert("MOULDMON_COMMAND_LOG", app.file("commands.log"));
    env.insert("MOULDMON_TTY", board.path());
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(app.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());

    const double started = monotonicSeconds();
    program.start(app.file("mouldmon"), QStringList());
    // The time stamp of the board's first event that taken accepts, waited for up to 60 s.
    auto first = [&](const std::function<bool(const SimBoard::Event&)>& taken) {
        double time = -1;
        SimBoard::waitFor(
            [&] {
                for (const SimBoard::Event& e : board.events())
                    if (taken(e)) {
                        time = e.time;
                        return true;
                    }
                return false;
            },
            60000);
        return time;
    };
    const double commandTime = first([](const SimBoard::Event& e) { return e.kind == "rx"; });
    const double prohibitedTime = first(clampProhibited);
    program.kill();
    program.waitForFinished(10000);
    if (commandTime < 0 || prohibitedTime < 0) {
        *why = "no command, or no output word with clamping prohibited, reached the board";
        return false;
    }
    *command = commandTime - started;
    *prohibited = prohibitedTime - started;
    return true;
}

// Starts timed to the first word with clamping prohibited behind a held PARAM.db, otherwise to the
// first command; worst_ms is the worst of those, the other counter the worst of the other time.
void timeStarts(benchmark::State& state, bool held)
{
    double worst = 0;
    double worstOther = 0;
    for (auto _ : state) {
        double command = 0, prohibited = 0;
        const char* why = "";
        if (!measureStart(held, &command, &prohibited, &why)) {
            state.SkipWithError(why);
            break;
        }
        state.SetIterationTime(held ? prohibited : command);
        worst = std::max(worst, held ? prohibited : command);
        worstOther = std::max(worstOther, held ? command : prohibited);
    }
    state.counters["worst_ms"] = worst * 1000.0;
    state.counters[held ? "command_worst_ms" : "prohibited_worst_ms"] = worstOther * 1000.0;
    state.counters["budget_ms"] = 1000.0;
}

void BM_HeldParametersStartToClampProhibited(benchmark::State& state)
{
    timeStarts(state, true);
}
BENCHMARK(BM_HeldParametersStartToClampProhibited)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// An ordinary start (PARAM.db free): from the exec to the first command the board takes; beside
// it, the worst time to the first word with clamping prohibited. Budget: under 1 s.
void BM_StartToFirstCommand(benchmark::State& state)
{
    timeStarts(state, false);
}
BENCHMARK(BM_StartToFirstCommand)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Machine commands (a restore's sync and reboot) are only recorded.
    QTemporaryDir commandDir;
    qputenv("MOULDMON_COMMAND_LOG", commandDir.filePath("commands.log").toUtf8());
    qputenv("MOULDMON_TTY", "/nonexistent/bench-startup-tty");
    MApplication::_instance = new MApplication(argc, argv);
    // One file camera from the plug-in of the build tree.
    QTemporaryDir cameraDir;
    QDir().mkpath(cameraDir.filePath("FILECAM-0001"));
    QImage frame(1280, 1024, QImage::Format_Grayscale8);
    frame.fill(90);
    frame.save(cameraDir.filePath("FILECAM-0001/frame.png"));
    qputenv("MOULDMON_FILECAM_DIR", cameraDir.path().toUtf8());
    CameraManager::pluginRoot = QCoreApplication::applicationDirPath() + "/..";
    // A question box would wait for an answer that no one gives here.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(20);
    createMutexes();
    FillTextTable();
    RaVuZurovi::modbusPort = 0;
    RaVuZurovi::httpApiPort = 0;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
