// Start-up of the main window in a fresh application directory (default databases, one file
// camera, no board): from the start of its construction to the first cycle pass in the event loop.
// Budget: under 3 s from start-up to the first cycle pass with the environment prepared.
//
// The installed program on the board simulator, started while another program holds its
// PARAM.db: from the program's start to the first output word with clamping prohibited that the
// board takes, on the machine's monotonic clock (the simulator's time stamps). Budget: under 1 s.
// Needs the installed application directory: cmake --install build --prefix build/appdir.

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

void BM_HeldParametersStartToClampProhibited(benchmark::State& state)
{
    double worst = 0;
    for (auto _ : state) {
        ScratchAppDir app;
        if (!app.ok()) {
            state.SkipWithError("no installed application directory: cmake --install build --prefix build/appdir");
            break;
        }
        SimBoard board(QCoreApplication::applicationDirPath() + "/../boardsim");
        LockHolder lock(app.file("PARAM.db"), -1);
        if (board.path().isEmpty() || !lock.ok) {
            state.SkipWithError("the board simulator or the lock on PARAM.db did not start");
            break;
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
        double prohibited = -1;  // output 0 of the default parameters is a plain contact
        SimBoard::waitFor(
            [&] {
                for (const SimBoard::Event& e : board.events())
                    if (e.kind == "outputs" && (e.arg(0) & 1)) {
                        prohibited = e.time;
                        return true;
                    }
                return false;
            },
            60000);
        program.kill();
        program.waitForFinished(10000);
        if (prohibited < 0) {
            state.SkipWithError("no output word with clamping prohibited reached the board");
            break;
        }
        const double seconds = prohibited - started;
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
    }
    state.counters["worst_ms"] = worst * 1000.0;
    state.counters["budget_ms"] = 1000.0;
}
BENCHMARK(BM_HeldParametersStartToClampProhibited)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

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
