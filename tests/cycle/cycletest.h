#ifndef CYCLETEST_H
#define CYCLETEST_H

// The fixture of the moulding cycle's unit tests: the cycle on a plain stand-in window
// (cyclehost.h), two real channels over file-camera folders whose verdicts a test forces, and the
// real I/O board front end without a board. The tests drive passes, delay ticks and the cycle's
// steady clock themselves.

#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "cycle/controlport.h"
#include "cycle/iothread.h"
#include "cycle/mouldcycle.h"

#include "cycle/cyclehost.h"
#include "testsupport.h"

#include <QMutex>
#include <QMutexLocker>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

enum Out { Clamp = 1, Eject = 2, Alarm = 4, Reserve = 8 };

class CycleTest : public ::testing::Test
{
protected:
    // The cycle with that many cameras (two unless a fixture says otherwise).
    explicit CycleTest(int cameras = 2) : cameraCount(cameras) {}

    void SetUp() override
    {
        for (int i = 0; i < WizardPara::kPasswordIndex; ++i)
            para[i] = 0;
        gpWPara = &para;
        resetCycleGlobals(cameraCount);
        gisReTrain = gisReShape = false;
        for (int c = 0; c < 8; ++c)
            for (int d = 0; d < 8; ++d)
                gisSaveFail[c][d][0] = gisSaveFail[c][d][1] = false;
        setInputs(0);
        machine(0);
        para.extTrigger = externalFromTheStart ? 1 : 0;
        clockMs = 0;
        host.fresh.clock = [] { return clockMs; };
        hooks.eventOpen = [this] { return cycle.eventOpen(); };
        port = std::make_unique<ControlPort>();
        gpControlIO = port.get();
        QObject::connect(port.get(), &ControlPort::sigIOChange, [this] { words << logical(); });
        cycle.StartDetect();
        cycle.Run();  // the start's first pass: no input on, nothing holds the clamp (with cameras)
        words.clear();
    }

    void TearDown() override
    {
        // Nothing that may wait for the operator ran while a step's word was still to go out.
        EXPECT_EQ(hooks.waitedInEvent, QStringList());
        port.reset();
        gpControlIO = nullptr;
        gpWPara = nullptr;
    }

    // Machine type with its derived fields, as the parameter load sets them.
    void machine(int type, int moldSelect = 0)
    {
        para.machineType = para.machineTypeSet = type;
        para.moldSelect = moldSelect;
        if (para.prodDetectOn == 0 && !prodOffWanted)
            para.prodDetectOn = 1;
        int stage = -1;
        gDNum = para.DeriveMachineType(&stage);
        if (stage >= 0)
            host.stageFlag = stage;
        host.pendingPoint = gDNum;
        host.currentDetect = (para.prodDetectOn == 1) ? 0 : 1;
        if (type != 0 && moldSelect == 1)
            host.currentDetect += 2;
    }

    static void setInputs(int word)
    {
        QMutexLocker lock(pMutexIO);
        gDataIn = word;
    }

    // The output word with the contact inversions taken out: bit i = output i active.
    int logical() const { return (port->outputWord ^ inversion()) & 0xFF; }

    // The published word (what the I/O thread sends the board), inversions taken out.
    int published() const
    {
        QMutexLocker lock(pMutexIO);
        return (gDataOut ^ inversion()) & 0xFF;
    }

    int inversion() const { return outputInversion(para); }

    // An edge of input i: the pass sees it active, the next pass sees it released, and it stays
    // released as long as a closing of the mould takes (the input that opened the mould is a level:
    // an off shorter than a closing is no closing).
    // held: inputs on all along (the mould held open while a stage's input pulses).
    void pulseInput(int i, int held = 0)
    {
        setInputs(held | 1 << i);
        cycle.Run();
        setInputs(held);
        cycle.Run();
        clockMs += std::max(100, para.debounceTime * 100);
    }

    // The mould opens (input 0 on, and it stays on) and its cycle is judged; what was judged and sent
    // is forgotten by the test. The safety door's check is of such an opening.
    void openingJudged()
    {
        setInputs(1);
        cycle.Run();
        settle();
        cams.detections.clear();
        words.clear();
    }

    // 100 ms steps of every running delay, and of the wait of points for their pictures, until
    // none runs.
    int settle() { return ticks(2000); }

    // At most n such steps; the steps taken.
    int ticks(int n)
    {
        int ticks = 0;
        for (; ticks < n; ++ticks) {
            bool any = false;
            for (int v = 0; v < 8; ++v) {
                if (host.delayTimers[v]->isActive()) {
                    any = true;
                    cycle.TimerUp(v);
                }
            }
            if (host.freshFramesTimer->isActive()) {
                any = true;
                cycle.TimerFreshFrames();
            }
            clockMs += 100;
            if (!any)
                break;
        }
        return ticks;
    }

    // Passes, every ms apart (100 ms: those of the cycle timer).
    void passes(int n, int ms = 100)
    {
        for (int i = 0; i < n; ++i) {
            cycle.Run();
            clockMs += ms;
        }
    }

    // The cameras of mask (bit per camera) deliver one picture each: their pictures are there for
    // one pass.
    void deliverOnce(int mask)
    {
        for (int c = 0; c < cameraCount; ++c) {
            if (mask & (1 << c)) {
                ASSERT_TRUE(cams.deliver(c, true));
            }
        }
        passes(1);
        for (int c = 0; c < cameraCount; ++c) {
            if (mask & (1 << c)) {
                ASSERT_TRUE(cams.deliver(c, false));
            }
        }
    }

    // Some word published since words was cleared released the clamp.
    bool releases() const
    {
        return std::any_of(words.begin(), words.end(), [](int w) { return (w & Clamp) == 0; });
    }

    // Detections of the mould point (1) so far, all cameras.
    int mouldRuns() const
    {
        int n = 0;
        for (const auto& d : cams.detections)
            n += d.second == 1;
        return n;
    }

    // The product OK; the mould NG on its first run, OK from the second on (runs counted in
    // mouldRuns).
    void mouldOkFromSecondRun(int& mouldRuns)
    {
        cams.verdict = [&mouldRuns](int camera, int point) {
            if (point == 0)
                return true;
            if (camera == 0)
                ++mouldRuns;
            return mouldRuns >= 2;
        };
    }

    void verdicts(bool productOk, bool mouldOk)
    {
        cams.verdict = [productOk, mouldOk](int, int point) { return point % 2 == 0 ? productOk : mouldOk; };
    }

    // A cycle whose mould point is NG (the product OK): the NG alarm, its automatic clearing timed
    // to run after 1 s.
    void mouldAlarmWithClearing()
    {
        para.ngReleaseOut = 1;
        para.out4Pulse = 10;
        verdicts(true, false);
        pulseInput(0);
    }

    // The cycle's steady clock, in ms: settle() moves it on.
    static inline qint64 clockMs = 0;
    const int cameraCount;
    bool prodOffWanted = false;
    bool externalFromTheStart = false;  // the external trigger on at the start's first pass
    WizardPara para;
    ScopedEnv tty{"MOULDMON_TTY", "/nonexistent/boardsim-tty"};
    CycleHost host;
    RecordingHooks hooks;
    CycleCameras cams{cameraCount, &para};
    std::unique_ptr<ControlPort> port;
    MouldCycle cycle{host, cams.set, hooks};
    QVector<int> words;
};

// What the cycle shows and records about its cameras.
const char* const kUnavailable = "Warning: The camera is unavailable, \r\n please check the connection!";
const char* const kReconnected = "Camera communication failed, \n now reconnected";
const char* const kSilent1 = "Camera 1 delivers no new pictures!";
const char* const kSilent2 = "Camera 2 delivers no new pictures!";

} // namespace

#endif // CYCLETEST_H
