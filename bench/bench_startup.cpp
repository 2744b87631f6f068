// Start-up of the main window in a fresh application directory (default databases, one file
// camera, no board): from the start of its construction to the first cycle pass in the event loop.
// Budget: under 3 s from start-up to the first cycle pass with the environment prepared.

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
#include <QTemporaryDir>
#include <QTimer>

#include "mainwindowsupport.h"

#include <benchmark/benchmark.h>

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
        QObject::connect(window->cycleTimer, &QTimer::timeout, [&] { passed = true; });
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
