// I/O board link: time from an input change on the wire (the first status reply of the board that
// carries the new input word) to the new output word on the wire (the set-outputs command that the board
// receives). In between: the polling thread reads the reply, signals the GUI thread, a cycle pass there
// sets the output from the input and publishes the word, and the polling thread sends it after the next
// status reply. Both ends are time-stamped by the board simulator on the machine's monotonic clock.
// Budget: under 20 ms.

#include "app/globals.h"
#include "app/wizardpara.h"
#include "cycle/controlport.h"
#include "cycle/iothread.h"

#include "cycle/simboard.h"

#include <QCoreApplication>
#include <QMutex>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<SimBoard> gSim;

// The stand-in cycle pass: output 0 follows the mould-open input, and the heartbeat is stamped.
void cyclePass()
{
    gpControlIO->IOInTrigger(0);
    gpControlIO->IOSetOut(0, gpControlIO->IOState(0, 0));
    gpControlIO->IOFlashOut();
    gpControlIO->updateThreadProtectTiming();
}

void BM_InputChangeToOutputWord(benchmark::State& state)
{
    int level = 0;
    double worst = 0;
    long failures = 0;
    for (auto _ : state) {
        level ^= 1;
        const int from = gSim->events().size();
        gSim->send(QString("in %1").arg(level));
        double txTime = -1, rxTime = -1;
        const bool done = SimBoard::waitFor([&] {
            const auto& ev = gSim->events();
            for (int i = from; i < ev.size(); ++i) {
                if (txTime < 0 && ev[i].kind == "tx" && ev[i].arg(1) == level)
                    txTime = ev[i].time;
                if (rxTime < 0 && ev[i].kind == "rx" && ev[i].arg(0) == 1 && ev[i].arg(1) == level)
                    rxTime = ev[i].time;
            }
            return txTime >= 0 && rxTime >= 0;
        }, 2000);
        if (!done) {
            ++failures;
            state.SetIterationTime(2.0);
            continue;
        }
        const double latency = rxTime - txTime;
        worst = std::max(worst, latency);
        state.SetIterationTime(latency);
        gSim->clearEvents();
    }
    state.counters["worst_ms"] = worst * 1000.0;
    state.counters["budget_ms"] = 20.0;
    state.counters["lost"] = static_cast<double>(failures);
}
BENCHMARK(BM_InputChangeToOutputWord)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pMutexIO = new QMutex;
    WizardPara para;
    for (int i = 0; i < WizardPara::kPasswordIndex; ++i)
        para[i] = 0;
    gpWPara = &para;

    gSim = std::make_unique<SimBoard>(QCoreApplication::applicationDirPath() + "/../boardsim");
    if (gSim->path().isEmpty()) {
        std::fprintf(stderr, "board simulator did not start (expected next to the bench folder)\n");
        return 1;
    }
    qputenv("MOULDMON_TTY", gSim->path().toUtf8());
    gpControlIO = new ControlPort;
    gpControlIO->InitIOThread();
    QObject::connect(gpControlIO->pollThread, &IOThread::sigIOChange, &app, &cyclePass);
    gSim->waitCommands(10);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    delete gpControlIO;
    gSim.reset();
    return 0;
}
