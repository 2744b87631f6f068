// The moulding cycle's decisions: trigger edges, delays, the output words of OK and NG cycles in
// every machine type, re-detection, pulse style, automatic clearing, the production-count alarm,
// the missing-input time-out, camera loss and the fresh-frame rule. The window is a plain
// stand-in (cyclehost.h); the cameras are real channels over file-camera folders (a camera whose
// folder is taken away delivers no new pictures) whose verdicts the tests force; the outputs go
// through the real I/O board front end, without a board.

#include "vision/cammersingleton.h"

#include "cycle/cycletest.h"
#include "cycle/loglines.h"
#include "testmain.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// ---- OK and NG cycles of every machine type ----

struct TypeCase
{
    const char* name;
    int type;
    int moldSelect;
    int mouldInput;  // input that starts the mould slot after the product (-1: the same edge)
    int productPoint;
    int mouldPoint;
    const char* mouldPointName;  // as the screen and the log name it
};
CASE_PRINTS_ITS_NAME(TypeCase);

class MachineTypeTest : public CycleTest, public ::testing::WithParamInterface<TypeCase>
{
protected:
    // The mould opens (its start input on, as long as it is open) and its cycle runs; the stage's
    // input, where the mould slot has one of its own, comes while the mould is open.
    void openingWithItsStage(const TypeCase& tc)
    {
        const int start = 1 << (tc.type == 2 && tc.moldSelect == 1 ? 3 : 0);
        setInputs(start);
        cycle.Run();
        settle();
        if (tc.mouldInput >= 0) {
            setInputs(start | 1 << tc.mouldInput);
            cycle.Run();
            setInputs(start);
            cycle.Run();
            settle();
        }
    }
};

TEST_P(MachineTypeTest, GoodCycleReleasesEjectorAfterProductAndClampAfterMould)
{
    const TypeCase tc = GetParam();
    machine(tc.type, tc.moldSelect);
    para.trigInDelay[0] = 3;
    para.trigInDelay[1] = 5;
    verdicts(true, true);

    EXPECT_EQ(logical(), 0);  // idle
    openingWithItsStage(tc);
    EXPECT_EQ(words, (QVector<int>{Clamp | Eject, Clamp, 0}));
    ASSERT_EQ(cams.detections.size(), 4);
    EXPECT_EQ(cams.detections[0].second, tc.productPoint);
    EXPECT_EQ(cams.detections[3].second, tc.mouldPoint);
    EXPECT_EQ(host.runState, RunState::Detecting);
    EXPECT_EQ(host.resultState, ResultState::OkShown);
    EXPECT_EQ(gAllCycleNum[0], 1);
    EXPECT_EQ(gAllNum[1], 2);
    EXPECT_EQ(hooks.countWrites, 1);
    EXPECT_EQ(hooks.detectOnce, (QVector<bool>{true, true}));
    ASSERT_EQ(hooks.httpReports.size(), 2);
    EXPECT_EQ(hooks.httpReports[1].first, tc.mouldPoint);
}

TEST_P(MachineTypeTest, ProductNgStopsWithAlarm)
{
    const TypeCase tc = GetParam();
    machine(tc.type, tc.moldSelect);
    cams.verdict = [](int camera, int point) { return !(camera == 1 && point % 2 == 0); };

    pulseInput(tc.type == 2 && tc.moldSelect == 1 ? 3 : 0);
    settle();
    // Without delays the cycle start and the product's verdict are one pass: one word.
    EXPECT_EQ(words, QVector<int>{Clamp | Eject | Alarm});
    EXPECT_EQ(host.runState, RunState::Stopped);
    EXPECT_EQ(host.resultState, ResultState::NgAlarmStop);
    EXPECT_EQ(hooks.alarmStarts, QVector<int>{tc.productPoint});
    EXPECT_EQ(hooks.records.last(), QString("Camera 2Alarm"));
    EXPECT_EQ(cams.detections.size(), 2);  // the mould slot did not start
    EXPECT_EQ(gFailNum[1], 1);
    EXPECT_EQ(gFailNum[0], 0);
    EXPECT_EQ(gSyncNGNum, 1);

    // A new mould-open edge starts nothing while the alarm is up.
    pulseInput(0);
    settle();
    EXPECT_EQ(cams.detections.size(), 2);
    EXPECT_EQ(logical(), Clamp | Eject | Alarm);
}

TEST_P(MachineTypeTest, MouldNgHoldsClampAndCountsTheCycleForThatCamera)
{
    const TypeCase tc = GetParam();
    machine(tc.type, tc.moldSelect);
    cams.verdict = [](int camera, int point) { return !(camera == 0 && point % 2 == 1); };
    const LogLines holds(QStringLiteral("clamp holds: "));

    openingWithItsStage(tc);
    // Without delays every pass's steps go out in one word: the product's OK with the cycle start,
    // the mould's NG with its own edge or with both.
    EXPECT_EQ(words, tc.mouldInput >= 0 ? (QVector<int>{Clamp, Clamp | Alarm}) : QVector<int>{Clamp | Alarm});
    EXPECT_EQ(host.resultState, ResultState::NgAlarmStop);
    EXPECT_EQ(hooks.alarmStarts, QVector<int>{tc.mouldPoint});
    // The log names the cause of the hold.
    EXPECT_EQ(holds.last(), QString("clamp holds: cycle (mould NG, camera 1 point %1)").arg(tc.mouldPointName));
    EXPECT_EQ(gFailCycleNum[0], 1);
    EXPECT_EQ(gFailCycleNum[1], 0);
    EXPECT_EQ(gAllCycleNum[1], 1);
    EXPECT_EQ(gSyncNGCycleNum, 1);
}

INSTANTIATE_TEST_SUITE_P(Types, MachineTypeTest,
                         ::testing::Values(TypeCase{"standard", 0, 0, -1, 0, 1, "Mold"},  // one edge starts both
                                           TypeCase{"twoColourLeftMould", 1, 0, 2, 0, 1, "Left mold"},
                                           TypeCase{"twoColourRightMould", 1, 1, 3, 2, 3, "Right mold"},
                                           TypeCase{"turntableLeftMould", 2, 0, -1, 0, 1, "Left mold"},
                                           TypeCase{"turntableRightMould", 2, 1, -1, 2, 3, "Right mold"}),
                         CaseName());

// ---- trigger edges and delays ----

TEST_F(CycleTest, MouldDelayCountsOnFromProductDelay)
{
    para.trigInDelay[0] = 15;
    para.trigInDelay[1] = 20;
    setInputs(1);
    cycle.Run();
    int tick = 0;
    QVector<int> firedAt;
    for (; tick < 100 && (host.delayTimers[0]->isActive() || host.delayTimers[1]->isActive()); ++tick) {
        const int before = cams.detections.size();
        for (int v = 0; v < 2; ++v)
            if (host.delayTimers[v]->isActive())
                cycle.TimerUp(v);
        if (cams.detections.size() > before)
            firedAt << tick + 1;
    }
    EXPECT_EQ(firedAt, (QVector<int>{15, 35}));
    EXPECT_EQ(host.delayTimers[0]->interval(), 100);

    // Without product detection the mould point fires after its own delay.
    cams.detections.clear();
    prodOffWanted = true;
    para.prodDetectOn = 0;
    machine(0);
    setInputs(0);
    cycle.Run();
    clockMs += 100;  // the mould closes
    setInputs(1);
    cycle.Run();
    EXPECT_EQ(settle(), 20);
}

TEST_F(CycleTest, ZeroDelayDetectsInsideThePass)
{
    setInputs(1);
    cycle.Run();
    EXPECT_EQ(cams.detections.size(), 4);
    EXPECT_EQ(host.cyclePhase, 2);
}

TEST_F(CycleTest, EdgeWhileDelayRunsIsLostAndHeldInputTriggersOnce)
{
    para.trigInDelay[0] = 5;
    para.trigInDelay[1] = 5;
    setInputs(1);
    cycle.Run();
    setInputs(0);
    cycle.Run();
    setInputs(1);
    cycle.Run();  // edge while busy: consumed
    settle();
    cycle.Run();  // held: no new edge
    settle();
    EXPECT_EQ(cams.detections.size(), 4);
}

TEST_F(CycleTest, DebounceLatchesOnlyAnInputStillActive)
{
    para.debounceTime = 3;
    setInputs(1);
    cycle.Run();
    EXPECT_TRUE(host.debounceTimers[0]->isActive());
    EXPECT_EQ(host.debounceTimers[0]->interval(), 300);
    EXPECT_TRUE(cams.detections.isEmpty());

    setInputs(0);
    cycle.Run();                 // the input dropped within the debounce time
    cycle.TimerCheckInput(0);
    cycle.Run();
    EXPECT_TRUE(cams.detections.isEmpty());

    setInputs(1);
    cycle.Run();
    cycle.TimerCheckInput(0);    // still active
    EXPECT_FALSE(host.debounceTimers[0]->isActive());
    cycle.Run();
    EXPECT_EQ(cams.detections.size(), 4);
}

TEST_F(CycleTest, ShieldPinIgnoresFirstInput2EdgesUntilMouldOk)
{
    para.semiAuto = 1;  // the mould slot follows input 2
    para.shieldPin = 2;
    machine(0);
    setInputs(1);  // the mould opens, and stays open
    cycle.Run();
    pulseInput(2, 1);
    pulseInput(2, 1);
    EXPECT_EQ(mouldRuns(), 0);
    pulseInput(2, 1);
    EXPECT_EQ(mouldRuns(), 2);  // two cameras
    EXPECT_EQ(host.input2SkipCount, 0);  // the OK mould check resets the count
}

TEST_F(CycleTest, PreCutProhibitsClampingHalfASecondBeforeTheMouldCheck)
{
    para.preCut = 5;
    para.trigInDelay[1] = 20;
    prodOffWanted = true;
    para.prodDetectOn = 0;
    machine(0);
    setInputs(1);
    cycle.Run();
    EXPECT_EQ(logical() & Clamp, 0);
    int tick = 0;
    while (!(logical() & Clamp) && tick < 30) {
        cycle.TimerUp(1);
        ++tick;
    }
    EXPECT_EQ(tick, 16);  // 2.0 s delay, clamping prohibited with 0.5 s left
    EXPECT_TRUE(cams.detections.isEmpty());
}

// ---- re-detection ----

TEST_F(CycleTest, MouldNgWithReMold2RunsThreeTimesAndCountsOnce)
{
    para.reMoldTimes = 2;
    verdicts(true, false);
    setInputs(1);
    cycle.Run();  // product OK, mould NG with budget left: one word
    EXPECT_EQ(words, QVector<int>{Clamp});
    EXPECT_EQ(cycle.opening().reCheckActive, 1);
    EXPECT_TRUE(hooks.alarmStarts.isEmpty());
    passes(3);  // the mould stays open: a re-detection ends with its opening
    EXPECT_EQ(mouldRuns(), 6);  // three runs of two cameras
    EXPECT_EQ(words, (QVector<int>{Clamp, Clamp | Alarm}));
    EXPECT_EQ(hooks.alarmStarts.size(), 1);
    EXPECT_EQ(gAllNum[0], 2);   // product and mould, each once
    EXPECT_EQ(gFailNum[0], 1);
    EXPECT_EQ(gAllCycleNum[0], 1);
    // Reported once for the product and once for the final mould result.
    EXPECT_EQ(hooks.detectOnce, (QVector<bool>{true, false}));
}

TEST_F(CycleTest, ReDetectionThatTurnsOkReleasesTheClamp)
{
    para.reMoldTimes = 2;
    int mouldRuns = 0;
    mouldOkFromSecondRun(mouldRuns);
    setInputs(1);
    cycle.Run();
    passes(3);  // the mould stays open: the re-detection is asked while its opening lasts
    setInputs(0);
    passes(3);
    EXPECT_EQ(words, (QVector<int>{Clamp, 0}));
    EXPECT_EQ(cycle.opening().reCheckActive, 0);
    EXPECT_EQ(host.runState, RunState::Detecting);
    EXPECT_EQ(gFailNum[0], 0);
}

TEST_F(CycleTest, StageBReDetectionIsNotReportedBeforeItsFinalResult)
{
    para.reMoldTimes = 1;
    machine(1, 1);  // two-colour, right mould: points 2 and 3
    verdicts(true, false);
    setInputs(1);  // the mould opens and stays open: a re-detection ends with its opening
    cycle.Run();
    setInputs(1 | 1 << 3);
    cycle.Run();
    EXPECT_EQ(hooks.detectOnce, QVector<bool>{true});  // product only; the mould NG re-detects
    setInputs(1);
    passes(2);
    EXPECT_EQ(hooks.detectOnce, (QVector<bool>{true, false}));
    EXPECT_EQ(hooks.alarmStarts, QVector<int>{3});
}

// ---- pulse style and timers ----

TEST_F(CycleTest, PulseStylePulsesAndNeverStops)
{
    para.okNgPulse = 1;
    para.clampPulse = 5;
    para.reMoldTimes = 2;  // no budget in pulse style
    verdicts(true, false);
    setInputs(1);
    cycle.Run();  // the product's OK pulse and the mould's NG pulse in one pass: the NG's word
    EXPECT_EQ(words, QVector<int>{Clamp | Alarm});
    EXPECT_EQ(host.runState, RunState::Detecting);
    EXPECT_EQ(host.resultState, ResultState::OkShown);
    EXPECT_TRUE(hooks.alarmStarts.isEmpty());
    EXPECT_TRUE(host.clampLockTimer->isActive());
    EXPECT_EQ(host.clampLockTimer->interval(), 500);
    cycle.OutTimerNotAllowClose();
    EXPECT_EQ(logical(), 0);
    EXPECT_FALSE(host.clampLockTimer->isActive());
}

TEST_F(CycleTest, ZeroPulseTimeStartsNoTimer)
{
    para.okNgPulse = 1;
    para.clampPulse = 0;
    setInputs(1);
    cycle.Run();
    EXPECT_FALSE(host.clampLockTimer->isActive());
    EXPECT_EQ(logical(), Eject);  // the OK pulse waits for the next verdict
}

// "Cut the clamping at fixed time after mold ok": the clamp released by the mould OK is cut once
// the clamp-lock time has run out. With detection stopped meanwhile the time-out changes nothing:
// stopped by the operator, or by a product NG's alarm that holds no clamp ("Cut clamp signal when
// mold detect alarm").
enum class WhileTheLockRuns { Nothing, OperatorsStop, ProductAlarm };

struct TimedCutCase
{
    const char* name;
    WhileTheLockRuns meanwhile;
    int word;  // after the time-out
};
CASE_PRINTS_ITS_NAME(TimedCutCase);

class TimedCutTest : public CycleTest, public ::testing::WithParamInterface<TimedCutCase>
{
};

TEST_P(TimedCutTest, ClampReleasedForFixedTimeAfterMouldOk)
{
    const TimedCutCase tc = GetParam();
    para.cutClampTimed = 1;
    para.clampPulse = 8;
    para.cutClampOnAlarm = tc.meanwhile == WhileTheLockRuns::ProductAlarm ? 1 : 0;
    setInputs(1);
    cycle.Run();
    EXPECT_EQ(logical(), 0);
    ASSERT_TRUE(host.clampLockTimer->isActive());
    EXPECT_EQ(host.clampLockTimer->interval(), 800);
    if (tc.meanwhile == WhileTheLockRuns::OperatorsStop)
        cycle.SetStopDetect();
    if (tc.meanwhile == WhileTheLockRuns::ProductAlarm) {
        verdicts(false, true);
        setInputs(0);
        cycle.Run();
        clockMs += 100;  // the mould closes
        setInputs(1);
        cycle.Run();  // the next cycle's product NG
        ASSERT_EQ(host.resultState, ResultState::NgAlarmStop);
        ASSERT_TRUE(host.clampLockTimer->isActive());
    }
    cycle.OutTimerNotAllowClose();
    EXPECT_EQ(logical(), tc.word);
}

INSTANTIATE_TEST_SUITE_P(Stops, TimedCutTest,
                         ::testing::Values(TimedCutCase{"detecting", WhileTheLockRuns::Nothing, Clamp},
                                           TimedCutCase{"operatorsStop", WhileTheLockRuns::OperatorsStop, 0},
                                           TimedCutCase{"productAlarmWithCutOnAlarm", WhileTheLockRuns::ProductAlarm,
                                                        Eject | Alarm}),
                         CaseName());

TEST_F(CycleTest, ProductNgWithEjectorPulsePulsesTheRoiOutputs)
{
    para.ngEjectorPulse = 1;
    para.ejectorPulse = 4;
    machine(0);  // outputs 4..7 are plain contacts with the ejector pulse
    for (int c = 0; c < 2; ++c)
        cams[c].activeModel->count[0] = 3;
    cams[1].activeModel->outN[0] = 0;
    cams[1].activeModel->outN[1] = 2;
    cams[1].activeModel->outN[2] = 7;  // names no output
    cams.verdict = [](int camera, int point) { return !(camera == 1 && point == 0); };
    setInputs(1);
    cycle.Run();
    EXPECT_EQ(host.runState, RunState::Detecting);  // no alarm
    EXPECT_TRUE(host.ngOutputTimer->isActive());
    EXPECT_EQ(host.ngOutputTimer->interval(), 400);
    // The product's NG pulses and the mould's OK of the same pass go out in one word.
    EXPECT_EQ(words, QVector<int>{Eject | 0x10 | 0x40});
    cycle.OutTimerOutNG();
    EXPECT_EQ(logical() & (Eject | 0xF0), 0);
}

// ---- automatic clearing ----

TEST_F(CycleTest, AutomaticClearingEndsTheMouldAlarm)
{
    para.ngReleaseOut = 1;
    para.out4Pulse = 30;
    gPicNumNG = 5;
    verdicts(true, false);
    setInputs(1);
    cycle.Run();
    EXPECT_EQ(logical(), Clamp | Alarm | Reserve);
    ASSERT_TRUE(host.clearAlarmTimer->isActive());
    EXPECT_EQ(host.clearAlarmTimer->interval(), 3000);
    EXPECT_EQ(host.pictureState[0][1], 3);

    cycle.SlotClearNGAlarm();
    EXPECT_EQ(logical(), 0);
    EXPECT_EQ(host.runState, RunState::Detecting);
    EXPECT_EQ(host.resultState, ResultState::OkShown);  // shown as an OK result
    EXPECT_EQ(hooks.records.last(), QString("All cameras do not detect this mold"));
    EXPECT_EQ(hooks.clearMethods, (QVector<QPair<int, int>>{{0, 4}, {1, 4}}));
    EXPECT_TRUE(gisSaveFail[0][1][0]);  // the handled alarm picture goes to the archive
    EXPECT_EQ(host.pictureState[0][1], 0);

    // A late time-out after the alarm ended judges nothing.
    const int records = hooks.records.size();
    cycle.SlotClearNGAlarm();
    EXPECT_EQ(hooks.records.size(), records);
}

TEST_F(CycleTest, ZeroClearingTimeLeavesTheAlarmToTheOperator)
{
    para.ngReleaseOut = 1;
    para.out4Pulse = 0;
    verdicts(true, false);
    setInputs(1);
    cycle.Run();
    EXPECT_FALSE(host.clearAlarmTimer->isActive());
    EXPECT_EQ(host.resultState, ResultState::NgAlarmStop);
}

// ---- production count ----

TEST_F(CycleTest, ProductionCountAlarmBlocksCyclesButKeepsThePassAlive)
{
    para.okMoldLimit = 2;
    IOThread* thread = new IOThread;  // not started; the port owns it
    port->pollThread = thread;
    pulseInput(0);
    EXPECT_EQ(host.productionAlarm, 0);
    pulseInput(0);
    EXPECT_EQ(host.productionAlarm, 1);
    EXPECT_EQ(logical(), Clamp | Alarm);
    const int runs = cams.detections.size();

    thread->mainHeartbeat = 0;
    host.cycleTimer->stop();
    hooks.productBoxVisible = false;
    setInputs(1);
    cycle.Run();  // an edge during the alarm
    EXPECT_EQ(cams.detections.size(), runs);
    EXPECT_TRUE(hooks.productBoxVisible);
    EXPECT_TRUE(host.cycleTimer->isActive());
    EXPECT_NE(thread->mainHeartbeat.load(), 0);
    EXPECT_EQ(logical(), Clamp | Alarm);

    // A manually triggered point is not counted.
    host.productionAlarm = 0;
    host.okMouldCount = 0;
    setInputs(0);
    cycle.SlotManualTrig(1);
    cycle.Run();
    EXPECT_EQ(host.okMouldCount, 0);
}

TEST_F(CycleTest, ProductionCountAlarmStopsTheMissingInputTimeOut)
{
    para.okMoldLimit = 2;
    para.inputTimeout = 5;
    pulseInput(0);
    EXPECT_TRUE(host.inputTimeoutTimer->isActive());
    pulseInput(0);
    ASSERT_EQ(host.productionAlarm, 1);
    EXPECT_FALSE(host.inputTimeoutTimer->isActive());
    cycle.Run();
    EXPECT_FALSE(host.inputTimeoutTimer->isActive());

    // Confirmed: the next cycle start arms it again.
    host.productionAlarm = 0;
    host.okMouldCount = 0;
    pulseInput(0);
    EXPECT_TRUE(host.inputTimeoutTimer->isActive());
}

// The counters go to disk (with an fsync) only after the verdict's outputs are published, so a
// slow write never holds back the word of the step that closes the cycle.
struct CountWriteCase
{
    const char* name;
    int ngMoldClose;  // int 122: mould NG pulses clamp and alarm
    int okMoldLimit;  // int 156: production count
    bool mouldOk;
    int word;         // the word of the mould verdict
};
CASE_PRINTS_ITS_NAME(CountWriteCase);

class CountWriteOrder : public CycleTest, public ::testing::WithParamInterface<CountWriteCase>
{
};

TEST_P(CountWriteOrder, OutputsArePublishedBeforeTheCountersAreWritten)
{
    const CountWriteCase wc = GetParam();
    para.ngMoldClose = wc.ngMoldClose;
    para.okMoldLimit = wc.okMoldLimit;
    verdicts(true, wc.mouldOk);
    QVector<int> atWrite;
    hooks.onCountWrite = [&] { atWrite << published(); };
    pulseInput(0);
    ASSERT_EQ(hooks.countWrites, 1);
    EXPECT_EQ(logical(), wc.word);
    EXPECT_EQ(atWrite, QVector<int>{wc.word});
}

INSTANTIATE_TEST_SUITE_P(Steps, CountWriteOrder,
                         ::testing::Values(CountWriteCase{"mouldNgPulsed", 1, 0, false, Clamp | Alarm},
                                           CountWriteCase{"productionCount", 0, 1, true, Clamp | Alarm}),
                         CaseName());

// The editor's opening on an NG alarm may wait for the operator (its notice, its login): the
// alarm's record entry and the counters are written before it opens, not once it is answered.
TEST_F(CycleTest, AnAlarmIsRecordedAndCountedBeforeTheEditorOpens)
{
    verdicts(true, false);
    QStringList recordedAtTheOpening;
    int countWritesAtTheOpening = -1;
    hooks.onEditorReset = [&] {
        recordedAtTheOpening = hooks.records;
        countWritesAtTheOpening = hooks.countWrites;
    };
    pulseInput(0);
    ASSERT_EQ(hooks.editorResets, 1);
    ASSERT_EQ(hooks.records.size(), 1);  // the alarm's entry, naming the NG cameras
    EXPECT_EQ(recordedAtTheOpening, hooks.records);
    EXPECT_EQ(countWritesAtTheOpening, 1);
    EXPECT_EQ(hooks.countWrites, 1);
}

// ---- missing input and camera loss ----

// The operator confirms the production-count alarm: the clamp and the alarm are released unless
// an NG alarm stop or a lost camera holds them; the ejector is not the alarm's.
struct ConfirmCase
{
    const char* name;
    bool ngStop;
    bool cameraLost;
    int word;  // after the confirmation
};
CASE_PRINTS_ITS_NAME(ConfirmCase);

class ProductionConfirmTest : public CycleTest, public ::testing::WithParamInterface<ConfirmCase>
{
};

TEST_P(ProductionConfirmTest, ReleasesOnlyWhatNothingElseHolds)
{
    const ConfirmCase cc = GetParam();
    para.cutEjectorOnClamp = 1;  // the ejector stays prohibited after an OK mould
    para.okMoldLimit = cc.ngStop ? 0 : 1;
    verdicts(true, !cc.ngStop);
    setInputs(1);
    cycle.Run();
    ASSERT_EQ(host.resultState == ResultState::NgAlarmStop, cc.ngStop);
    if (cc.ngStop)
        host.productionAlarm = 1;  // the count was reached before this alarm
    ASSERT_EQ(host.productionAlarm, 1);
    ASSERT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm);
    if (cc.cameraLost) {
        cams[1].cameraAlive = false;
        cycle.LostCameraInterlock();
    }
    cycle.ProductionAlarmConfirmed();
    EXPECT_EQ(logical(), cc.word);
    EXPECT_EQ(published(), logical());
    EXPECT_EQ(host.productionAlarm, 0);
    EXPECT_EQ(host.okMouldCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Holds, ProductionConfirmTest,
                         ::testing::Values(ConfirmCase{"nothingElse", false, false, Eject},
                                           ConfirmCase{"ngStop", true, false, Clamp | Alarm},
                                           ConfirmCase{"cameraLost", false, true, Clamp | Eject},
                                           ConfirmCase{"ngStopAndCameraLost", true, true, Clamp | Alarm}),
                         CaseName());

TEST_F(CycleTest, MissingInputTimeOutProhibitsClampingUntilTheNextCycle)
{
    para.inputTimeout = 5;
    pulseInput(0);
    ASSERT_TRUE(host.inputTimeoutTimer->isActive());
    EXPECT_EQ(host.inputTimeoutTimer->interval(), 5000);
    EXPECT_EQ(logical(), 0);
    cycle.InCheck();
    EXPECT_EQ(logical(), Clamp);
    EXPECT_EQ(hooks.records.last(), QString("Warnning: No Input Signal"));
    EXPECT_TRUE(hooks.warningVisible);
    EXPECT_FALSE(host.inputTimeoutTimer->isActive());

    pulseInput(0);  // hides the warning, and the watch starts again over the new cycle
    EXPECT_FALSE(hooks.warningVisible);
    EXPECT_TRUE(host.inputTimeoutTimer->isActive());
}

TEST_F(CycleTest, CameraLossProhibitsClampingAndKeepsTheBoardPolled)
{
    IOThread* thread = new IOThread;
    port->pollThread = thread;
    para.trigInDelay[1] = 10;
    setInputs(1);
    cycle.Run();
    const LogLines holds(QStringLiteral("clamp holds: "));
    cams[1].cameraAlive = false;
    cycle.LostCamera();
    EXPECT_EQ(logical() & Clamp, Clamp);
    EXPECT_TRUE(holds.last().contains("cameras (camera 2 lost)")) << qPrintable(holds.last());
    EXPECT_TRUE(hooks.warningVisible);

    // The pass of a lost camera is a pass that ran: the window thread is alive, the board keeps
    // being polled (with clamping prohibited).
    thread->mainHeartbeat = 0;
    cycle.Run();
    EXPECT_EQ(host.cycleTimer->interval(), 1000);
    EXPECT_FALSE(host.camerasOk);
    EXPECT_NE(thread->mainHeartbeat.load(), 0);
    EXPECT_EQ(hooks.warnings.last(), QString("Warning: The camera is unavailable, \r\n please check the connection!"));

    cams[1].cameraAlive = true;
    thread->mainHeartbeat = 0;
    cycle.Run();
    EXPECT_TRUE(host.camerasOk);
    EXPECT_EQ(host.cycleTimer->interval(), 100);
    EXPECT_NE(thread->mainHeartbeat.load(), 0);
    EXPECT_EQ(hooks.records.last(), QString("Camera communication failed, \n now reconnected"));
}

TEST_F(CycleTest, LostCameraBoxAndStoppedDetection)
{
    para.cameraLostBox = 1;
    cycle.SetStopDetect();
    cycle.LostCamera();
    EXPECT_TRUE(hooks.lostBoxVisible);
    EXPECT_EQ(logical(), 0);  // stopped: outputs untouched
    cams[0].cameraAlive = false;
    cycle.Run();
    cams[0].cameraAlive = true;
    cycle.Run();
    EXPECT_FALSE(hooks.lostBoxVisible);
}

// ---- pictures delivered after the edge ----

// Camera 2 stops delivering frames in production without being lost: the next mould-open edge
// judges nothing on its old picture and holds the clamp; once it delivers again the cycle goes on.
struct SilentCase
{
    const char* name;
    int productDelay;
    int mouldDelay;
    QVector<int> goodCycle;  // the words of a good cycle
    QVector<int> resumed;    // the words of the held cycle, from its start to its verdicts
};
CASE_PRINTS_ITS_NAME(SilentCase);

class SilentCameraTest : public CycleTest, public ::testing::WithParamInterface<SilentCase>
{
};

TEST_P(SilentCameraTest, NoReleaseUntilTheCameraDeliversAgain)
{
    const SilentCase sc = GetParam();
    para.trigInDelay[0] = sc.productDelay;
    para.trigInDelay[1] = sc.mouldDelay;
    IOThread* thread = new IOThread;  // not started; the port owns it
    port->pollThread = thread;
    pulseInput(0);
    settle();
    ASSERT_EQ(words, sc.goodCycle);
    const int detections = cams.detections.size();
    const QVector<bool> reports = hooks.detectOnce;

    ASSERT_TRUE(cams.deliver(1, false));
    words.clear();
    const int grabsBefore = cams.grabs[1];
    setInputs(1);  // the mould opens, and stays open while camera 2 is silent
    cycle.Run();
    settle();
    EXPECT_EQ(cams.detections.size(), detections);  // nothing judged
    EXPECT_EQ(words, QVector<int>{Clamp | Eject});     // never released
    EXPECT_EQ(published() & Clamp, Clamp);
    EXPECT_EQ(hooks.detectOnce, reports);              // no report of the point
    ASSERT_FALSE(hooks.warnings.isEmpty());
    EXPECT_EQ(hooks.warnings.last(), kSilent2);        // the warning names the camera
    EXPECT_EQ(hooks.records.filter("delivers no new pictures"), QStringList{kSilent2});
    EXPECT_GE(cams.grabs[1] - grabsBefore, 2 + 5);    // grabbed again while the point waited
    EXPECT_FALSE(host.camerasOk);
    EXPECT_EQ(gAllCycleNum[0], 1);

    // The passes are those of a lost camera, but every 100 ms: the camera that delivers keeps
    // showing its pictures, and the board keeps being polled. Edges while the cycle is held start
    // nothing (an off shorter than a closing and its edge). The warning is shown (and logged) once,
    // not on every pass.
    thread->mainHeartbeat = 0;
    const int shown = hooks.warnings.size();
    passes(3);
    setInputs(0);
    passes(1, 50);
    setInputs(1);
    cycle.Run();
    EXPECT_EQ(host.cycleTimer->interval(), 100);
    EXPECT_NE(thread->mainHeartbeat.load(), 0);
    EXPECT_EQ(hooks.records.filter("delivers no new pictures").size(), 1);
    EXPECT_EQ(hooks.warnings.last(), kSilent2);
    EXPECT_EQ(hooks.warnings.size(), shown);
    EXPECT_EQ(logical() & Clamp, Clamp);
    EXPECT_EQ(cams.detections.size(), detections);

    // Frames again: reported as a camera that came back, and the held cycle goes on by itself,
    // each point with its delay, judged and counted once, without a new cycle start.
    ASSERT_TRUE(cams.deliver(1, true));
    cycle.Run();
    EXPECT_TRUE(host.camerasOk);
    EXPECT_EQ(host.cycleTimer->interval(), 100);
    EXPECT_NE(thread->mainHeartbeat.load(), 0);
    EXPECT_EQ(hooks.warnings.last(), kReconnected);
    EXPECT_EQ(hooks.records.filter("now reconnected").size(), 1);
    settle();
    EXPECT_EQ(words, sc.resumed);
    EXPECT_EQ(cams.detections.size(), detections + 4);
    EXPECT_EQ(gAllCycleNum[0], 2);
    EXPECT_EQ(hooks.countWrites, 2);
    passes(3);
    EXPECT_EQ(cams.detections.size(), detections + 4);  // no second cycle from the held edge

    setInputs(0);  // the mould closes
    passes(2);
    words.clear();
    pulseInput(0);
    settle();
    EXPECT_EQ(words, sc.goodCycle);
    EXPECT_EQ(cams.detections.size(), detections + 8);
}

// Without delays a good cycle is one pass and one word, which leaves clamping released.
INSTANTIATE_TEST_SUITE_P(Delays, SilentCameraTest,
                         ::testing::Values(SilentCase{"zeroDelays", 0, 0, {}, {Clamp | Eject, 0}},
                                           SilentCase{"delays", 3, 5, {Clamp | Eject, Clamp, 0},
                                                      {Clamp | Eject, Clamp, 0}}),
                         CaseName());

TEST_F(CycleTest, AFrameWithinTheWaitIsJudged)
{
    ASSERT_TRUE(cams.deliver(1, false));
    setInputs(1);
    cycle.Run();
    EXPECT_TRUE(cams.detections.isEmpty());
    for (int i = 0; i < 4; ++i) {
        clockMs += 100;
        cycle.TimerFreshFrames();
    }
    EXPECT_TRUE(cams.detections.isEmpty());
    ASSERT_TRUE(cams.deliver(1, true));
    settle();
    EXPECT_EQ(cams.detections.size(), 4);
    EXPECT_EQ(logical(), 0);
    EXPECT_TRUE(hooks.records.isEmpty());
}

// A camera lost during the delays: the points not yet judged are held, nothing is released
// until its pictures are back, then they run with their delays; a point judged before the loss
// keeps its outputs. The loss reaches the cycle as the program wires it: the channel's notice.
TEST_F(CycleTest, ACameraLostDuringTheDelaysHoldsTheCycleUntilItDeliversAgain)
{
    para.trigInDelay[0] = 5;
    para.trigInDelay[1] = 5;  // the mould point 1.0 s after the edge
    QObject::connect(&cams[1], &CameraChannel::lost, [this] { cycle.LostCameraInterlock(); });
    setInputs(1);  // the mould opens, and stays open while the camera is away
    cycle.Run();
    ASSERT_TRUE(writeFile(cams.folder(1) + "/lost", "1"));
    cycle.TimerUp(0);
    cycle.TimerUp(1);
    cycle.Run();  // the grab finds the camera lost; it reports it from the event loop
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cams[1].cameraAlive; }, 5000));
    EXPECT_EQ(words, QVector<int>{Clamp | Eject});
    settle();
    passes(5);
    EXPECT_TRUE(cams.detections.isEmpty());
    EXPECT_EQ(words, QVector<int>{Clamp | Eject});
    EXPECT_TRUE(hooks.detectOnce.isEmpty());

    // Back: reconnected, and once it delivered the held points run with their delays.
    QFile::remove(cams.folder(1) + "/lost");
    ASSERT_TRUE(QTest::qWaitFor([&] { return cams[1].cameraAlive; }, 5000));
    cycle.Run();
    EXPECT_TRUE(cams.detections.isEmpty());
    EXPECT_EQ(settle(), 10);
    EXPECT_EQ(words, (QVector<int>{Clamp | Eject, Clamp, 0}));
    EXPECT_EQ(cams.detections.size(), 4);
    EXPECT_EQ(gAllCycleNum[0], 1);

    // Lost after the product point: its released ejector stays released, the clamp is held.
    words.clear();
    cams.detections.clear();
    setInputs(0);  // the next opening
    cycle.Run();
    clockMs += 100;
    setInputs(1);
    cycle.Run();
    for (int i = 0; i < 5; ++i) {
        cycle.TimerUp(0);
        cycle.TimerUp(1);
    }
    ASSERT_EQ(cams.detections.size(), 2);
    cams[1].cameraAlive = false;
    cycle.LostCameraInterlock();
    settle();
    EXPECT_EQ(words, (QVector<int>{Clamp | Eject, Clamp}));
    EXPECT_EQ(cams.detections.size(), 2);
    cams[1].cameraAlive = true;
    cycle.Run();
    settle();
    EXPECT_EQ(words, (QVector<int>{Clamp | Eject, Clamp, 0}));
    EXPECT_EQ((QVector<QPair<int, int>>{cams.detections.begin() + 2, cams.detections.end()}),
              (QVector<QPair<int, int>>{{0, 1}, {1, 1}}));  // only the mould point again
    EXPECT_EQ(gAllCycleNum[0], 2);
}

// A verdict while a camera is lost releases nothing: here the automatic clearing of a mould
// alarm, which otherwise judges the point OK and releases the clamp.
// The clearing ends its alarm while a camera is lost: the camera holds the clamp on its own, and a
// start while it is lost releases nothing either.
TEST_F(CycleTest, NoVerdictReleasesAnythingWhileACameraIsLost)
{
    mouldAlarmWithClearing();
    ASSERT_EQ(host.resultState, ResultState::NgAlarmStop);
    cams[0].cameraAlive = false;
    cycle.LostCamera();
    cycle.SlotClearNGAlarm();
    EXPECT_EQ(logical() & Clamp, Clamp);
    EXPECT_NE(host.resultState, ResultState::NgAlarmStop);
    EXPECT_EQ(hooks.records.filter(mouldcycle::text(103)).size(), 1);
    cycle.StartDetect();
    EXPECT_EQ(logical() & Clamp, Clamp);  // nor does a start while it is lost
}

// A camera that freezes just after the edge: the point due later judges no picture from before
// its own moment.
TEST_F(CycleTest, APictureFromBeforeThePointsMomentIsNotJudged)
{
    para.trigInDelay[0] = 5;
    setInputs(1);  // the mould opens, and stays open
    cycle.Run();
    cycle.TimerUp(0);
    ASSERT_TRUE(cams.deliver(1, false));
    settle();
    EXPECT_TRUE(cams.detections.isEmpty());
    EXPECT_EQ(words, QVector<int>{Clamp | Eject});
    EXPECT_EQ(hooks.records.filter("delivers no new pictures"), QStringList{kSilent2});
    EXPECT_TRUE(hooks.warnings.contains(kSilent2));
}

// Two-colour machine, product on input 0 and mould on input 2, both without delay, and a camera
// one pass late: the wait for its picture takes no edge, and the mould verdict waits for the
// product's. An NG product stops with its alarm, and the mould edge that waited behind it is kept
// through the alarm's passes: once the operator's re-detection finds the product OK, the mould
// point runs without a new edge.
struct WaitOrderCase
{
    const char* name;
    bool productOk;
    QVector<QPair<int, int>> detections;
    QVector<int> words;
};
CASE_PRINTS_ITS_NAME(WaitOrderCase);

class WaitOrderTest : public CycleTest, public ::testing::WithParamInterface<WaitOrderCase>
{
};

TEST_P(WaitOrderTest, AWaitForPicturesTakesNoEdgeAndKeepsThePointOrder)
{
    const WaitOrderCase wc = GetParam();
    machine(1);
    verdicts(wc.productOk, true);
    ASSERT_TRUE(cams.deliver(1, false));
    setInputs(1);
    cycle.Run();
    EXPECT_TRUE(cams.detections.isEmpty());
    clockMs += 100;
    ASSERT_TRUE(cams.deliver(1, true));
    setInputs(1 | 4);
    cycle.Run();  // the mould edge, and the late picture
    EXPECT_TRUE(cams.detections.isEmpty());
    setInputs(1);  // the mould stays open
    settle();
    if (!wc.productOk) {
        ASSERT_EQ(host.resultState, ResultState::NgAlarmStop);
        passes(3);  // the alarm's
        // The operator re-detects the product, now OK; the next pass runs the mould point the alarm
        // held.
        verdicts(true, true);
        for (int c = 0; c < numCamera; ++c)
            cycle.RunAlgorithm(c, 0);
        cycle.CheckNG(false);
        cycle.Run();
    }
    EXPECT_EQ(cams.detections, wc.detections);
    EXPECT_EQ(words, wc.words);
    EXPECT_TRUE(hooks.records.filter("delivers no new pictures").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    ProductVerdicts, WaitOrderTest,
    // The product's and the mould's verdicts come in one event once the late picture is in: one word.
    ::testing::Values(WaitOrderCase{"productOk", true, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {Clamp | Eject, 0}},
                      WaitOrderCase{"productNgThenReDetectedOk",
                                    false,
                                    {{0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 1}},
                                    {Clamp | Eject, Clamp | Eject | Alarm, Clamp, 0}}),
    CaseName());

// The safety door's check that had to wait for its pictures is judged as the door's.
TEST_F(CycleTest, ADoorCheckThatWaitedKeepsItsLabel)
{
    para.doorTrigger = 1;
    openingJudged();
    QVector<int> flags;
    cams.verdict = [&](int, int) {
        flags << host.doorTriggerFlag;
        return true;
    };
    ASSERT_TRUE(cams.deliver(1, false));
    setInputs(1 | 2);
    cycle.Run();
    ASSERT_TRUE(cams.deliver(1, true));
    setInputs(1);
    settle();
    EXPECT_EQ(flags, (QVector<int>{1, 1}));
    EXPECT_EQ(host.doorTriggerFlag, 0);
}

// A manual check of the mould point that had to wait for its pictures, after a good cycle released
// everything: its NG verdict stops with the alarm and keeps clamping prohibited.
TEST_F(CycleTest, AManualPointThatWaitedKeepsItsNgOutputs)
{
    pulseInput(0);
    settle();
    ASSERT_EQ(logical(), 0);
    const int detections = cams.detections.size();
    verdicts(true, false);
    ASSERT_TRUE(cams.deliver(1, false));
    cycle.SlotManualTrig(1);
    cycle.Run();
    EXPECT_EQ(cams.detections.size(), detections);
    clockMs += 100;
    ASSERT_TRUE(cams.deliver(1, true));
    settle();
    EXPECT_EQ(cams.detections.mid(detections), (QVector<QPair<int, int>>{{0, 1}, {1, 1}}));
    EXPECT_EQ(host.resultState, ResultState::NgAlarmStop);
    passes(3);
    EXPECT_EQ(logical(), Clamp | Alarm);
    EXPECT_EQ(published(), logical());
}

// Points run right after the grab of their pass judge the frame of that pass, without waiting:
// a delay of 0, the safety door and a manual snapshot.
enum class Trigger { MouldOpen, SafetyDoor, Manual };

struct SamePassCase
{
    const char* name;
    Trigger trigger;
    int judged;  // detections in the pass
};
CASE_PRINTS_ITS_NAME(SamePassCase);

class SamePassTest : public CycleTest, public ::testing::WithParamInterface<SamePassCase>
{
};

TEST_P(SamePassTest, TheFrameGrabbedInTheTriggerPassIsFresh)
{
    const SamePassCase sc = GetParam();
    para.doorTrigger = sc.trigger == Trigger::SafetyDoor;
    if (sc.trigger == Trigger::SafetyDoor)
        openingJudged();  // the door's check is of the open mould
    ASSERT_TRUE(cams.deliver(1, false));
    passes(3);
    ASSERT_TRUE(cams.deliver(1, true));
    if (sc.trigger == Trigger::MouldOpen)
        setInputs(1);
    else if (sc.trigger == Trigger::SafetyDoor)
        setInputs(1 | 2);
    else
        cycle.SlotManualTrig(1);
    cycle.Run();
    EXPECT_EQ(cams.detections.size(), sc.judged);
    for (int v = 0; v < 8; ++v)
        EXPECT_FALSE(host.delayTimers[v]->isActive()) << v;
    EXPECT_EQ(logical() & Clamp, 0);
    EXPECT_TRUE(hooks.records.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Triggers, SamePassTest,
                         ::testing::Values(SamePassCase{"zeroDelay", Trigger::MouldOpen, 4},
                                           SamePassCase{"safetyDoor", Trigger::SafetyDoor, 2},
                                           SamePassCase{"manualPoint", Trigger::Manual, 2}),
                         CaseName());

// A re-detection judges only pictures each of its cameras delivered after it was asked: the
// Re-Mold budget's, and the operator's during an alarm (the editor's "Re-detected", the safety
// door's). Camera 2 stopped delivering: nothing is judged on its old picture, it is named, nothing
// is released and the alarm stays; once it delivers, the re-detection is judged.
struct ReDetectCase
{
    const char* name;
    bool alarm;  // the mould point's NG raised the alarm (no budget); else Re-Mold 1
};
CASE_PRINTS_ITS_NAME(ReDetectCase);

class ReDetectionTest : public CycleTest, public ::testing::WithParamInterface<ReDetectCase>
{
};

TEST_P(ReDetectionTest, JudgesOnlyPicturesAskedFor)
{
    const ReDetectCase rc = GetParam();
    para.reMoldTimes = rc.alarm ? 0 : 1;
    int mouldRuns = 0;
    mouldOkFromSecondRun(mouldRuns);
    setInputs(1);
    cycle.Run();
    ASSERT_EQ(mouldRuns, 1);
    ASSERT_EQ(host.resultState == ResultState::NgAlarmStop, rc.alarm);
    ASSERT_EQ(cycle.opening().reCheckActive, rc.alarm ? 0 : 1);
    ASSERT_TRUE(cams.deliver(1, false));
    words.clear();  // the mould stays open: a re-detection ends with its opening
    auto reDetect = [&] {
        if (rc.alarm)
            cycle.ReDetectPoint(1, host.alarmId);
        else
            cycle.Run();  // the pass runs the re-detection
    };
    reDetect();
    settle();
    EXPECT_EQ(mouldRuns, 1) << "judged on an old picture";
    EXPECT_EQ(hooks.records.filter("delivers no new pictures"), QStringList{kSilent2});
    ASSERT_FALSE(hooks.warnings.isEmpty());
    EXPECT_EQ(hooks.warnings.last(), kSilent2);
    EXPECT_EQ(published() & Clamp, Clamp);
    EXPECT_FALSE(releases());
    EXPECT_EQ(host.resultState == ResultState::NgAlarmStop, rc.alarm);

    // Pictures again: the re-detection is judged on them and releases the clamp.
    ASSERT_TRUE(cams.deliver(1, true));
    cycle.Run();
    if (rc.alarm)
        reDetect();
    settle();
    EXPECT_EQ(mouldRuns, 2);
    EXPECT_EQ(logical() & Clamp, 0);
    EXPECT_NE(host.resultState, ResultState::NgAlarmStop);
    EXPECT_EQ(gAllCycleNum[0], 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReDetectionTest,
                         ::testing::Values(ReDetectCase{"reMold", false}, ReDetectCase{"operatorDuringAlarm", true}),
                         CaseName());

// Under the external trigger without a mould-open input (input 0 never on) the cameras' pictures
// start the cycle: a mould NG with Re-Mold 1 is detected again on the next pictures when they come
// within the wait a point gets (0.5 s): they are OK and release the clamp, the one cycle counted.
// When none came within that wait, the re-detection ends without its pictures: no camera is named
// (none owed a picture for it), the NG stands with its alarm, its record entry and its NG count,
// and the pictures that come later judge nothing while the alarm stands.
struct NextPicturesCase
{
    const char* name;
    bool pastTheWait;  // the next pictures come once the re-detection's wait is over
};
CASE_PRINTS_ITS_NAME(NextPicturesCase);

class ExternalReDetectionTest : public CycleTest, public ::testing::WithParamInterface<NextPicturesCase>
{
};

TEST_P(ExternalReDetectionTest, WithoutTheMouldInputReDetectsOnlyOnPicturesWithinTheWait)
{
    const bool late = GetParam().pastTheWait;
    para.extTrigger = 1;
    para.reMoldTimes = 1;
    int mouldRuns = 0;
    mouldOkFromSecondRun(mouldRuns);
    const auto pictures = [this](bool on) {
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(cams.deliver(c, on));
    };
    ASSERT_NO_FATAL_FAILURE(pictures(false));
    passes(1);
    ASSERT_NO_FATAL_FAILURE(pictures(true));
    passes(1);  // every camera's picture: the cycle, its points at once
    ASSERT_NO_FATAL_FAILURE(pictures(false));
    ASSERT_EQ(mouldRuns, 1);
    ASSERT_EQ(cycle.opening().reCheckActive, 1) << "the mould NG is detected again";
    passes(1);
    ASSERT_EQ(cycle.opening().reDetect.point, 1) << "the re-detection waits for the next pictures";
    if (late)
        settle();  // its wait runs out
    else
        passes(1);
    ASSERT_NO_FATAL_FAILURE(pictures(true));  // the next pictures
    if (late)
        passes(1);
    settle();
    ASSERT_NO_FATAL_FAILURE(pictures(false));
    passes(2);
    EXPECT_EQ(mouldRuns, late ? 1 : 2);
    EXPECT_EQ(hooks.alarmStarts.size(), late ? 1 : 0);
    EXPECT_EQ(hooks.records.filter(mouldcycle::text(152)).size(), late ? 1 : 0);
    EXPECT_TRUE(hooks.records.filter("delivers no new pictures").isEmpty()) << qPrintable(hooks.records.join(" | "));
    EXPECT_EQ(logical() & (Clamp | Alarm), late ? Clamp | Alarm : 0) << ::testing::PrintToString(words);
    EXPECT_EQ(gAllCycleNum[0], 1);
    EXPECT_EQ(gFailCycleNum[0], late ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(NextPictures, ExternalReDetectionTest,
                         ::testing::Values(NextPicturesCase{"withinTheWait", false},
                                           NextPicturesCase{"pastTheWait", true}),
                         CaseName());

TEST_F(CycleTest, NoTemplateIsLearntFromACameraWithoutPictures)
{
    cams[0].retrainPending[0] = cams[1].retrainPending[0] = true;
    ASSERT_TRUE(cams.deliver(1, false));
    setInputs(1);  // the mould opens, and stays open while camera 2 is silent
    cycle.Run();
    settle();
    EXPECT_TRUE(cams.reTrainImages.isEmpty());
    EXPECT_TRUE(cams[1].retrainPending[0]);
    EXPECT_EQ(hooks.records.filter("delivers no new pictures"), QStringList{"Camera 2 delivers no new pictures!"});

    // A step that no edge started judges the camera on what it holds and learns nothing from it.
    cycle.RunAlgorithm(1, 0);
    EXPECT_TRUE(cams.reTrainImages.isEmpty());
    EXPECT_TRUE(cams[1].retrainPending[0]);
    EXPECT_EQ(cams.detections, (QVector<QPair<int, int>>{{1, 0}}));

    // Frames again: the next cycle learns from them.
    setInputs(0);  // the mould closes
    passes(2);
    ASSERT_TRUE(cams.deliver(1, true));
    cycle.Run();
    pulseInput(0);
    settle();
    EXPECT_EQ(cams.reTrainImages, (QVector<QPair<int, int>>{{0, 0}, {1, 0}}));
    EXPECT_FALSE(cams[1].retrainPending[0]);
}

// With the external trigger the cameras deliver before the start: fresh is since the last start.
// A camera that stays silent while the others delivered is reported after a wait measured in time,
// not in passes (passes also run on every input change, here one toggling at each): many quick
// passes within the wait report nothing, a few slow ones past it report the camera. Once it
// delivers, the cycle starts.
struct ExternalWaitCase
{
    const char* name;
    int passes;
    int gapMs;  // between passes
    bool reported;
};
CASE_PRINTS_ITS_NAME(ExternalWaitCase);

class ExternalWaitTest : public CycleTest, public ::testing::WithParamInterface<ExternalWaitCase>
{
};

TEST_P(ExternalWaitTest, ACameraThatStaysSilentIsReportedAfterTheWaitInTime)
{
    const ExternalWaitCase wc = GetParam();
    para.extTrigger = 1;
    ASSERT_TRUE(cams.deliver(1, false));
    for (int i = 0; i < wc.passes; ++i) {
        setInputs(i % 2 ? 1 << 5 : 0);
        passes(1, wc.gapMs);
    }
    setInputs(0);
    EXPECT_TRUE(cams.detections.isEmpty());
    EXPECT_EQ(hooks.records.filter("delivers no new pictures"), wc.reported ? QStringList{kSilent2} : QStringList{});
    EXPECT_EQ(logical() & Clamp, wc.reported ? Clamp : 0);
    if (wc.reported) {
        ASSERT_FALSE(hooks.warnings.isEmpty());
        EXPECT_EQ(hooks.warnings.last(), kSilent2);
    }

    ASSERT_TRUE(cams.deliver(1, true));
    cycle.Run();  // every camera has a new frame: the cycle starts
    if (wc.reported) {
        EXPECT_EQ(hooks.records.last(), kReconnected);
    }
    EXPECT_EQ(cams.detections.size(), 4);
    EXPECT_EQ(logical(), 0);
}

// The wait is 0.5 s from the first pass without the camera's picture.
INSTANTIATE_TEST_SUITE_P(PassesAndGaps, ExternalWaitTest,
                         ::testing::Values(ExternalWaitCase{"fortyPassesIn390ms", 40, 10, false},
                                           ExternalWaitCase{"fourPassesIn600ms", 4, 200, true}),
                         CaseName());

TEST_F(CycleTest, ExternalTriggerMouldOpenEdgeJudgesNoOldPicture)
{
    para.extTrigger = 1;
    setInputs(1);
    cycle.Run();  // the mould open, every camera delivered: a cycle
    ASSERT_EQ(cams.detections.size(), 4);
    ASSERT_TRUE(cams.deliver(0, false));
    ASSERT_TRUE(cams.deliver(1, false));
    setInputs(0);  // it closes
    passes(2);
    setInputs(1);  // the next opening
    passes(1);
    settle();
    EXPECT_EQ(cams.detections.size(), 4);
    EXPECT_EQ(logical() & Clamp, Clamp);
    EXPECT_EQ(hooks.records.filter("delivers no new pictures"),
              (QStringList{"Camera 1 delivers no new pictures!", "Camera 2 delivers no new pictures!"}));
}

// External trigger with the board's mould-open edge wired too: each cycle's pictures come on
// the cameras' trigger after the edge. When the trigger line is cut, the next edge judges no
// picture of an earlier cycle: it is held and the cameras named.
TEST_F(CycleTest, ExternalTriggerEdgeWithoutNewPicturesIsHeld)
{
    para.extTrigger = 1;
    para.trigInDelay[0] = 5;
    para.trigInDelay[1] = 5;
    auto trigger = [this](bool on) { return cams.deliver(0, on) && cams.deliver(1, on); };
    ASSERT_TRUE(trigger(false));
    passes(2);
    for (int n = 1; n <= 3; ++n) {
        words.clear();
        setInputs(1);  // the mould opens
        passes(1);
        ASSERT_TRUE(trigger(true));
        passes(1);  // the triggered pictures
        ASSERT_TRUE(trigger(false));
        settle();
        ASSERT_EQ(words, (QVector<int>{Clamp | Eject, Clamp, 0})) << "cycle " << n;
        setInputs(0);  // and closes
        passes(2);
    }
    ASSERT_EQ(cams.detections.size(), 12);
    words.clear();
    setInputs(1);  // the trigger line cut
    passes(1);
    settle();
    EXPECT_EQ(cams.detections.size(), 12);
    EXPECT_EQ(words, QVector<int>{Clamp | Eject});
    EXPECT_EQ(hooks.records.filter("delivers no new pictures"), (QStringList{kSilent1, kSilent2}));
}

// The log names what started a cycle under the external trigger: the pictures of every camera, or
// the board's mould-open edge wired too.
TEST_F(CycleTest, ExternalTriggerTheLogNamesWhatStartedTheCycle)
{
    para.extTrigger = 1;
    para.trigInDelay[0] = para.trigInDelay[1] = 5;
    const LogLines cycleHold(QStringLiteral("clamp holds: cycle"));
    passes(1);  // every camera delivered: a cycle
    EXPECT_EQ(cycleHold.last(),
              QString("clamp holds: cycle (cycle start, every camera's picture under the external trigger)"));
    settle();
    ASSERT_EQ(logical(), 0);
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(cams.deliver(c, false));
    // The board's mould-open edge, once that cycle was judged, is of the opening those pictures
    // began: no second cycle. The next opening's edge, after its closing: a cycle of its own.
    setInputs(1);
    passes(1);
    EXPECT_EQ(cycleHold.last(),
              QString("clamp holds: cycle (cycle start, every camera's picture under the external trigger)"));
    setInputs(0);
    passes(3);
    setInputs(1);
    passes(1);
    EXPECT_EQ(cycleHold.last(), QString("clamp holds: cycle (cycle start, input 0)"));
}

// The external trigger on from the start: the cameras deliver a picture as they open, which the
// start's first pass grabs with the mould-open input off.
class ExternalStartTest : public CycleTest
{
protected:
    ExternalStartTest() { externalFromTheStart = true; }
};

// The pictures the cameras took as they opened are of the closed mould: their cycle judges them,
// and the mould-open input that comes then begins an opening of its own, held until its own
// pictures are judged.
TEST_F(ExternalStartTest, ThePicturesTakenAsTheCamerasOpenedAreOfNoOpening)
{
    settle();
    ASSERT_EQ(mouldRuns(), 2) << "the cycle of the pictures taken as the cameras opened";
    ASSERT_EQ(logical(), 0);
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(cams.deliver(c, false));
    const LogLines cycleHold(QStringLiteral("clamp holds: cycle"));
    words.clear();
    setInputs(1);
    passes(1);
    EXPECT_EQ(cycleHold.lines().value(0), QString("clamp holds: cycle (cycle start, input 0)"));
    settle();
    EXPECT_EQ(mouldRuns(), 2) << "judged before its pictures came";
    EXPECT_FALSE(releases()) << "released before its pictures came";
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(cams.deliver(c, true));
    passes(1);
    settle();
    EXPECT_EQ(mouldRuns(), 4) << "the opening's own pictures";
    EXPECT_EQ(logical(), 0);
}

// With the external trigger a manual point cannot get a picture of a camera that takes no
// snapshot: refused by name, nothing judged, nothing marked silent.
TEST_F(CycleTest, ExternalTriggerManualPointIsRefusedForACameraWithoutSnapshots)
{
    para.extTrigger = 1;
    cycle.Run();
    ASSERT_EQ(cams.detections.size(), 4);
    cams[1].snapshotAllowed = false;
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(cams.deliver(c, false));
    hooks.warnings.clear();
    cycle.SlotManualTrig(1);
    EXPECT_EQ(hooks.warnings, QStringList{"Manual check refused: camera 2 takes pictures only on its external trigger"});
    EXPECT_EQ(host.pendingPoint, gDNum);
    passes(10);
    settle();
    EXPECT_EQ(cams.detections.size(), 4);
    EXPECT_EQ(host.fresh.stalled, 0);
    EXPECT_TRUE(hooks.records.filter("delivers no new pictures").isEmpty());
}

// ---- run state ----

TEST_F(CycleTest, StartAndStopSetTheIdleOutputs)
{
    para.cutEjectorOnClamp = 1;
    cycle.StartDetect();
    EXPECT_EQ(logical(), Clamp | Eject);  // until the start's first pass has read the inputs
    cycle.Run();
    EXPECT_EQ(logical(), Eject);
    EXPECT_EQ(hooks.startStopText, QString("Stop Detection"));

    para.stopClampOnStop = 1;
    const LogLines holds(QStringLiteral("clamp holds: "));
    cycle.SlotStartStop();
    EXPECT_EQ(logical(), Clamp);
    EXPECT_EQ(host.runState, RunState::Stopped);
    EXPECT_EQ(hooks.records.last(), QString("Stop the detection manually "));
    EXPECT_EQ(holds.last(), QString("clamp holds: stop (\"Stop clamping when stopping detection\")"));
    para.stopClampOnStop = 2;
    cycle.StopDetect();
    EXPECT_EQ(logical(), 0);

    cycle.SlotStartStop();
    EXPECT_EQ(host.runState, RunState::Detecting);
    EXPECT_EQ(hooks.records.last(), QString("Start the detection manually "));

    hooks.answer = false;
    cycle.SlotStartStop();
    EXPECT_EQ(host.runState, RunState::Detecting);
    hooks.answer = true;
    hooks.editor = true;
    cycle.SlotStartStop();
    EXPECT_EQ(host.runState, RunState::Detecting);
}

TEST_F(CycleTest, WithoutItsParametersTheCycleJudgesNothingAndNeverReleasesTheClamp)
{
    host.withoutParameters = true;
    host.withoutParametersCause = QStringLiteral("PARAM.db unusable");
    const LogLines holds(QStringLiteral("clamp holds: "));
    cycle.StartDetect();
    EXPECT_EQ(host.runState, RunState::Stopped);
    EXPECT_EQ(logical() & Clamp, Clamp);
    EXPECT_EQ(holds.last(), QString("clamp holds: no parameters (PARAM.db unusable)"));

    // A mould-open edge: nothing is judged and clamping stays prohibited on the wire.
    setInputs(1);
    cycle.Run();
    settle();
    setInputs(0);
    cycle.Run();
    EXPECT_TRUE(cams.detections.isEmpty());
    EXPECT_EQ(logical() & Clamp, Clamp);
    EXPECT_EQ(published() & Clamp, Clamp);

    // The operator's start is refused and says why.
    cycle.SlotStartStop();
    EXPECT_EQ(host.runState, RunState::Stopped);
    ASSERT_FALSE(hooks.warnings.isEmpty());
    EXPECT_EQ(hooks.warnings.last(), mouldcycle::text(753));

    // Whatever else resumes detection or frees the clamp, the cycle never does.
    cycle.BackTrain();
    EXPECT_EQ(host.runState, RunState::Stopped);
    host.runState = RunState::Detecting;
    port->IOSetOut(0, 0);
    port->IOFlashOut();
    cycle.Run();
    EXPECT_EQ(host.runState, RunState::Stopped);
    EXPECT_EQ(published() & Clamp, Clamp);
    cycle.OutTimerNotAllowClose();
    EXPECT_EQ(logical() & Clamp, Clamp);
    setInputs(1);
    cycle.Run();
    EXPECT_TRUE(cams.detections.isEmpty());
}

TEST_F(CycleTest, SetStopDetectStopsRunningDelaysAndKeepsTheOtherStageMask)
{
    para.trigInDelay[0] = 10;
    para.trigInDelay[1] = 10;
    setInputs(1);
    cycle.Run();
    ASSERT_TRUE(host.delayTimers[0]->isActive());
    ASSERT_TRUE(host.delayTimers[1]->isActive());
    host.currentDetect = 0;
    cycle.SetStopDetect();
    EXPECT_FALSE(host.delayTimers[0]->isActive());
    EXPECT_FALSE(host.delayTimers[1]->isActive());
    EXPECT_EQ(host.delayCountdown[0], 0.0f);
    EXPECT_EQ(cycle.opening().stageCameraMask[0], 0);
    EXPECT_EQ(cycle.opening().stageCameraMask[1], 3);
}

TEST_F(CycleTest, ProductAlarmResolvedByOkStartsTheMouldSlot)
{
    para.trigInDelay[1] = 5;
    cams.verdict = [](int, int point) { return point != 0; };
    setInputs(1);
    cycle.Run();
    EXPECT_EQ(host.resultState, ResultState::NgAlarmStop);
    EXPECT_EQ(cycle.opening().alarmHeld, 1 << 1) << "the alarm holds the mould slot its edge was to start";
    // The operator re-detects and the product is now OK.
    cams.verdict = [](int, int) { return true; };
    for (int c = 0; c < numCamera; ++c)
        cycle.RunAlgorithm(c, 0);
    cycle.CheckNG(false);
    EXPECT_EQ(host.runState, RunState::Detecting);
    cycle.Run();  // the next pass starts the mould slot's own delay, the mould still open
    ASSERT_TRUE(host.delayTimers[1]->isActive());
    EXPECT_FLOAT_EQ(host.delayCountdown[1], 0.5f);
    settle();
    EXPECT_EQ(cams.detections.last().second, 1);
    EXPECT_EQ(logical(), 0);
}

TEST_F(CycleTest, PendingLearningStartsDetectionWhenEveryCameraLearnt)
{
    cams[0].retrainPending[0] = cams[1].retrainPending[0] = true;
    cycle.SetStopDetect();
    cycle.RunAlgorithm(0, 0);
    EXPECT_EQ(host.runState, RunState::Stopped);
    EXPECT_EQ(cams.reTrainImages.size(), 1);
    EXPECT_TRUE(cams[0].pointFlag[0]);
    cycle.RunAlgorithm(1, 0);
    EXPECT_EQ(host.runState, RunState::Detecting);
    EXPECT_EQ(logical(), Clamp);
    // The region check is asked once the step is over.
    EXPECT_EQ(hooks.checkAreas, 0);
    EXPECT_TRUE(host.areaCheckDue);
    QCoreApplication::processEvents();
    EXPECT_EQ(hooks.checkAreas, 1);
    EXPECT_FALSE(host.areaCheckDue);
    EXPECT_TRUE(cams.detections.isEmpty());
}

// A detection run puts its image into the view only while the view shows live pictures: the
// template or stored picture that the ROI editor shows stays.
TEST_F(CycleTest, DetectionRunsShowTheirImageOnlyOnTheLiveSource)
{
    for (int source : {-1, 0, 1, 2, 3, 4}) {
        gSource = source;
        hooks.shownImages.clear();
        cycle.RunAlgorithm(0, 0);
        const bool live = source == -1 || source == 1;
        EXPECT_EQ(hooks.shownImages.size(), live ? 1 : 0) << "source " << source;
    }
    gSource = -1;
}

TEST_F(CycleTest, TimerShowAdvancesToTheNextExpectedPoint)
{
    host.currentDetect = 0;
    host.lastJudgedPoint = 0;
    host.resultState = ResultState::OkShown;
    cycle.TimerShow();
    EXPECT_EQ(host.currentDetect, 1);
    EXPECT_EQ(host.resultState, ResultState::None);
    host.lastJudgedPoint = 1;
    cycle.TimerShow();
    EXPECT_EQ(host.currentDetect, 0);
}

TEST_F(CycleTest, PicturesGoToTheArchiverByState)
{
    gPicNumOK = 3;
    gPicNumNG = 3;
    para.ngEjectorPulse = 1;  // product NG raises no alarm
    cams.verdict = [](int camera, int point) { return !(camera == 0 && point == 0); };
    setInputs(1);
    cycle.Run();
    EXPECT_TRUE(gisSaveFail[0][0][0]);   // NG picture without alarm
    EXPECT_FALSE(gisSaveFail[0][0][1]);
    EXPECT_TRUE(gisSaveFail[1][0][1]);   // OK pictures
    EXPECT_TRUE(gisSaveFail[0][1][1]);
    EXPECT_EQ(host.pictureState[0][0], 0);
}

// ---- one gate for the clamp ----

// Standard machine: input 0 bounces while the mould point waits for the picture of a camera that
// froze: the bounce starts no cycle under the waiting point, which is judged once its picture
// comes; the cycle is counted once.
TEST_F(CycleTest, AnEdgeWhileAPointWaitsForItsPictureStartsNoCycleUnderIt)
{
    para.trigInDelay[0] = 3;
    para.trigInDelay[1] = 5;  // the mould point 0.8 s after the edge
    setInputs(1);
    cycle.Run();
    ticks(3);  // the product point
    ASSERT_EQ(cams.detections.size(), 2);
    ASSERT_TRUE(cams.deliver(1, false));
    ticks(6);  // the mould point due, waiting for camera 2
    ASSERT_TRUE(host.freshFramesTimer->isActive());
    setInputs(0);
    cycle.Run();
    setInputs(1);
    cycle.Run();  // the bounce
    EXPECT_FALSE(host.delayTimers[0]->isActive());
    ASSERT_TRUE(cams.deliver(1, true));
    settle();
    passes(2);
    EXPECT_EQ(words, (QVector<int>{Clamp | Eject, Clamp, 0}));
    EXPECT_EQ(cams.detections, (QVector<QPair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(gAllCycleNum[0], 1);
}

// A turntable whose product delay is longer than its mould delay: the mould point falls due first
// and waits for camera 2, and the product point, whose moment camera 1 misses too, waits behind
// it. Camera 2's picture gets the mould point judged OK while the product point still waits: the
// clamp stays prohibited until the product point is judged, released by its OK, held by its NG.
struct MouldFirstCase
{
    const char* name;
    bool productOk;
    QVector<int> words;
};
CASE_PRINTS_ITS_NAME(MouldFirstCase);

class MouldFirstTest : public CycleTest, public ::testing::WithParamInterface<MouldFirstCase>
{
};

TEST_P(MouldFirstTest, TheMouldsOkReleasesOnceThePointWaitingBehindItIsJudged)
{
    const MouldFirstCase mc = GetParam();
    machine(2, 0);
    para.trigInDelay[0] = 5;  // the product point 0.5 s after the edge
    para.trigInDelay[1] = 2;  // the mould point 0.2 s after it
    verdicts(mc.productOk, true);
    const LogLines holds(QStringLiteral("clamp holds: "));
    setInputs(1);
    cycle.Run();
    ASSERT_TRUE(cams.deliver(1, false));
    ticks(2);  // the mould point due, waiting for camera 2
    ASSERT_TRUE(host.freshFramesTimer->isActive());
    ASSERT_TRUE(cams.deliver(0, false));
    ticks(3);  // the product point due, waiting behind it
    ASSERT_TRUE(cams.deliver(1, true));
    cycle.TimerFreshFrames();
    ASSERT_EQ(cams.detections, (QVector<QPair<int, int>>{{0, 1}, {1, 1}})) << "the mould point judged alone";
    EXPECT_EQ(published() & Clamp, Clamp) << "released while the product point waits";
    // The log says what the release waits for.
    EXPECT_EQ(holds.last(), QString("clamp holds: none (the release waits for slot 0, point Left prod)"));

    ASSERT_TRUE(cams.deliver(0, true));
    settle();
    EXPECT_EQ(cams.detections.mid(2), (QVector<QPair<int, int>>{{0, 0}, {1, 0}}));
    EXPECT_EQ(words, mc.words);
    EXPECT_EQ(published() & Clamp, mc.productOk ? 0 : Clamp);
}

INSTANTIATE_TEST_SUITE_P(ProductVerdicts, MouldFirstTest,
                         ::testing::Values(MouldFirstCase{"productOk", true, {Clamp | Eject, 0}},
                                           MouldFirstCase{"productNg", false, {Clamp | Eject, Clamp | Eject | Alarm}}),
                         CaseName());

// Two-stage machines: stage A's mould point waits for a late picture of camera 1 when an edge of
// stage B comes (input 3). The edge starts nothing and the slot is judged on stage A's point: its
// NG raises the alarm, where stage B's point would have let the mould pass.
struct StageCase
{
    const char* name;
    int type;
};
CASE_PRINTS_ITS_NAME(StageCase);

class StageEdgeTest : public CycleTest, public ::testing::WithParamInterface<StageCase>
{
protected:
    // Stage A's mould point was judged, on its own regions: its NG stops with the alarm, clamping
    // prohibited throughout.
    void expectJudgedOnStageA()
    {
        for (const auto& d : cams.detections)
            EXPECT_LT(d.second, 2) << "judged on stage B's point " << d.second;
        EXPECT_EQ(cams.detections.count({0, 1}) + cams.detections.count({1, 1}), 2);
        EXPECT_EQ(host.resultState, ResultState::NgAlarmStop);
        EXPECT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm);
        EXPECT_FALSE(releases());
    }
};

TEST_P(StageEdgeTest, AnEdgeOfTheOtherStageDuringTheWaitChangesNotThePointJudged)
{
    const StageCase sc = GetParam();
    machine(sc.type, 2);
    cams.verdict = [](int, int point) { return point != 1; };
    if (sc.type == 1) {
        setInputs(1);
        cycle.Run();  // the cycle and the product point
        ASSERT_EQ(cams.detections.size(), 2);
        ASSERT_TRUE(cams.deliver(0, false));
        setInputs(1 | 4);
        cycle.Run();  // stage A's mould edge: the point waits for camera 1
    } else {
        ASSERT_TRUE(cams.deliver(0, false));
        setInputs(1);
        cycle.Run();  // stage A's cycle: both points wait for camera 1
    }
    ASSERT_TRUE(host.freshFramesTimer->isActive());
    setInputs((sc.type == 1 ? 1 | 4 : 1) | 8);
    cycle.Run();  // stage B's edge
    ASSERT_TRUE(cams.deliver(0, true));
    setInputs(0);
    settle();
    expectJudgedOnStageA();
}

// The settings' Confirm of a mould selection of stage B alone (int 168) while stage A's mould
// point runs its delay: the stage changes under the running slot, which is still judged on stage
// A's point.
TEST_P(StageEdgeTest, AConfirmOfTheOtherStageDuringTheDelayChangesNotThePointJudged)
{
    const StageCase sc = GetParam();
    machine(sc.type, 2);
    para.trigInDelay[1] = 5;
    cams.verdict = [](int, int point) { return point != 1; };
    setInputs(1);
    cycle.Run();  // the cycle and the product point
    if (sc.type == 1) {
        setInputs(1 | 4);
        cycle.Run();  // stage A's mould edge
    }
    ASSERT_TRUE(host.delayTimers[1]->isActive());
    ticks(2);
    // What the Confirm puts in force: the parameters and the stage they select.
    para.moldSelect = 1;
    int stage = -1;
    para.DeriveMachineType(&stage);
    ASSERT_EQ(stage, 0);
    host.stageFlag = stage;
    setInputs(0);
    settle();
    expectJudgedOnStageA();
}

INSTANTIATE_TEST_SUITE_P(Machines, StageEdgeTest,
                         ::testing::Values(StageCase{"twoColour", 1}, StageCase{"turntable", 2}),
                         CaseName());

// The operator's Start Detection after a stop that prohibited clamping: nothing is released
// before the first pass has read the inputs; with the timed clamp cut the start prohibits clamping
// in its own word. (A start into the open mould, in every mode: OpenStartTest.)
struct StartCase
{
    const char* name;
    bool mouldOpen;
    bool timedCut;
    QVector<int> words;  // published from the start on
};
CASE_PRINTS_ITS_NAME(StartCase);

class StartTest : public CycleTest, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(StartTest, AStartReleasesNothingBeforeItsFirstPass)
{
    const StartCase sc = GetParam();
    para.stopClampOnStop = 1;
    para.cutClampTimed = sc.timedCut ? 1 : 0;
    para.clampPulse = sc.timedCut ? 5 : 0;
    cycle.SlotStartStop();  // Stop Detection, confirmed
    ASSERT_EQ(host.runState, RunState::Stopped);
    setInputs(sc.mouldOpen ? 1 : 0);
    passes(3);  // the mould opens while detection is stopped
    ASSERT_EQ(published() & Clamp, Clamp);
    words.clear();
    cycle.SlotStartStop();  // Start Detection
    EXPECT_FALSE(releases()) << "released before the first pass";
    cycle.Run();
    settle();
    EXPECT_EQ(words, sc.words);
    EXPECT_EQ(cams.detections.size(), sc.mouldOpen ? 4 : 0);
}

INSTANTIATE_TEST_SUITE_P(Starts, StartTest,
                         ::testing::Values(StartCase{"mouldClosed", false, false, {0}},
                                           StartCase{"timedCut", false, true, {}}),
                         CaseName());

// End Set of the ROI editor opened from the cycle judges the current step again before anything
// is released: a product NG stops with the alarm, clamping prohibited; a mould point not yet
// judged in this cycle releases nothing, however its results look.
struct EndSetCase
{
    const char* name;
    bool productOk;
    bool mouldNext;  // the result display moved on to the mould point, which is still to run
};
CASE_PRINTS_ITS_NAME(EndSetCase);

class EndSetTest : public CycleTest, public ::testing::WithParamInterface<EndSetCase>
{
};

TEST_P(EndSetTest, TheClampWaitsForTheVerdict)
{
    const EndSetCase ec = GetParam();
    para.trigInDelay[0] = 3;
    para.trigInDelay[1] = 5;
    verdicts(ec.productOk, true);
    pulseInput(0);
    gFromTrain = 1;  // the area check opens from the cycle while the product's delay runs (no cycle
                     // starts while it is open)
    ticks(3);  // the product point, not judged while the editor is open
    ASSERT_EQ(cams.detections.size(), 2);
    if (ec.mouldNext)
        host.currentDetect = 1;
    words.clear();
    gFromTrain = 0;
    cycle.BackTrain();
    EXPECT_FALSE(releases());
    EXPECT_EQ(published() & Clamp, Clamp);
    EXPECT_EQ(host.resultState == ResultState::NgAlarmStop, !ec.productOk);
}

INSTANTIATE_TEST_SUITE_P(Steps, EndSetTest,
                         ::testing::Values(EndSetCase{"productNg", false, false},
                                           EndSetCase{"mouldNotYetJudged", true, true}),
                         CaseName());

// The next opening begins a whole record: of the one before only its pictures are left (they
// outlast every end but the closing) and the stage inputs that were on at the start; nothing of its
// edges, held points, re-detections, slots or verdicts.
TEST(OpeningRecord, BeginKeepsOnlyThePicturesAndTheStartsStageInputs)
{
    Opening o;
    const int before[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    o.begin(0, false, true, before, 1);
    o.closed = true;
    o.fallBase[0] = 9;
    o.stageCameraMask[1] = 3;
    o.stageEdges = 1 << 2;
    o.startStages = 1 << 2;
    o.noteSlot(1, 5, 2, 1);
    o.slotBase[1][0] = 4;
    o.enqueue(1, 10);
    o.held = o.alarmHeld = o.doorSlots = o.manualSlots = o.rejudgeSlots = 1 << 1;
    o.reDetect.point = 1;
    o.reDetect.editor = true;
    o.reCheckActive = 1;
    o.reMoldPoint = o.reMoldHeld = 1;
    o.reMoldNg = 2;
    o.mouldJudged = o.mouldOk = o.rejudge = o.judgedAgain = true;
    o.okCounted = 3;
    o.mouldSlot = 3;
    o.number = 4;
    o.pictures.deliver(0, 4, 8);
    o.pictures.deliver(1, 4, 3);
    o.pictures.taken = 4;

    const int base[8] = {10, 20};
    o.begin(3, true, false, base, 2);

    Opening fresh;
    fresh.input = 3;
    fresh.byPictures = true;
    fresh.cycleBase[0] = 10;
    fresh.cycleBase[1] = 20;
    fresh.reCheckBudget[1] = 2;
    fresh.startStages = 1 << 2;
    fresh.pictures = o.pictures;
    EXPECT_EQ(o.pictures.delivered(4), 3);
    EXPECT_EQ(o.pictures.trigBase[0], 7);
    EXPECT_EQ(o.pictures.taken, 4);
    const auto fields = [](const Opening& r) {
        QVector<qint64> v{r.input, r.number, r.byPictures, r.inputOn, r.closed, r.stageEdges, r.startStages,
                          r.waitingCount, r.held, r.alarmHeld, r.doorSlots, r.manualSlots, r.rejudgeSlots,
                          r.reDetect.point, r.reDetect.editor, r.reDetect.cameras, r.reDetect.since,
                          r.reCheckActive, r.reMoldPoint, r.reMoldNg, r.reMoldHeld, r.mouldJudged, r.mouldOk,
                          r.rejudge, r.judgedAgain, r.okCounted, r.mouldSlot, r.stageCameraMask[0],
                          r.stageCameraMask[1]};
        for (int c = 0; c < 8; ++c)
            v << r.cycleBase[c] << r.fallBase[c] << r.reDetect.base[c] << r.reCheckBudget[c];
        for (int i = 0; i < Opening::kSlots; ++i) {
            v << r.slotDelay[i] << r.slotEdge[i] << r.slotPoint[i] << r.waiting[i] << r.waitSince[i];
            for (int c = 0; c < 8; ++c)
                v << r.slotBase[i][c];
        }
        return v;
    };
    EXPECT_EQ(fields(o), fields(fresh)) << "a field of the opening before is left in the new one";
}

// The safety door's check of a mould point its cycle counted NG (OK and NG pulses: no alarm stop),
// NG again: counted as its NG, not a second cycle, and nothing is taken back from the OK counts, the
// point was never counted OK.
TEST_F(CycleTest, TheDoorsNgOfAMouldCountedNgTakesNothingBack)
{
    para.okNgPulse = 1;
    para.doorTrigger = 1;
    para.okMoldLimit = 10;
    para.useStatistics = 1;
    host.okMouldCount = 3;
    cams.verdict = [](int camera, int point) { return !(camera == 1 && point == 1); };
    setInputs(2);  // the door closed
    passes(1);
    setInputs(2 | 1);  // the mould opens: its cycle, the mould NG
    passes(1);
    settle();
    ASSERT_EQ(cams.detections.size(), 4);
    ASSERT_EQ(gSyncNGCycleNum, 1);
    setInputs(1);  // the door opens
    passes(2);
    setInputs(2 | 1);  // and closes: its check of the mould point, NG again
    passes(1);
    settle();
    ASSERT_EQ(cams.detections.size(), 6);
    EXPECT_EQ(gAllCycleNum[0], 1);
    EXPECT_EQ(gSyncNGCycleNum, 1);
    EXPECT_EQ(gSyncNGNum, 2);
    EXPECT_EQ(host.okMouldCount, 3);
    EXPECT_EQ(hooks.statisticsTakenBack, 0);
}

// A camera lost just after the mould verdict released the clamp. Once it delivers again with the
// mould still open and no new edge, the mould point is judged again on new pictures, counted once,
// and its verdict releases the clamp; with the mould closed meanwhile the next cycle decides, also
// when the mould opened again before the camera came back and the production count's stop took no
// edge of that opening: nothing of it is judged as the mould point of the cycle before. Judged again
// NG (camera 1 shows a defect once back), the NG alarms and is counted, not a second cycle: the
// cycle counts once, as NG, and its first OK is taken back from the production count and the hour's
// statistics. (With the external trigger the verdict stands: ExternalReturnTest.)
struct LostAfterCase
{
    const char* name;
    bool mouldStaysOpen;
    bool judgedAgain;
    bool released;
    bool opensAgain = false;  // the mould closes and opens again while the camera is away
    int okMoldLimit = 10;     // "OK number of mold"; 1: the cycle reaches it
    bool ngWhenBack = false;  // camera 1 shows a defect once the camera is back
};
CASE_PRINTS_ITS_NAME(LostAfterCase);

class LostAfterVerdictTest : public CycleTest, public ::testing::WithParamInterface<LostAfterCase>
{
};

TEST_P(LostAfterVerdictTest, TheMouldPointIsJudgedAgainOnceTheCameraIsBack)
{
    const LostAfterCase lc = GetParam();
    para.trigInDelay[0] = 3;
    para.trigInDelay[1] = 5;
    para.okMoldLimit = lc.okMoldLimit;
    para.useStatistics = 1;
    setInputs(1);
    cycle.Run();  // the cycle: the mould-open edge
    settle();
    if (lc.okMoldLimit == 1) {
        ASSERT_EQ(host.productionAlarm, 1);
    } else {
        ASSERT_EQ(words, (QVector<int>{Clamp | Eject, Clamp, 0}));
    }
    ASSERT_EQ(cams.detections.size(), 4);
    const int statistics = hooks.statistics;

    cams[1].cameraAlive = false;
    cycle.LostCameraInterlock();
    passes(2);
    ASSERT_EQ(published() & Clamp, Clamp);
    if (!lc.mouldStaysOpen)
        setInputs(0);
    if (lc.opensAgain) {
        passes(3);
        setInputs(1);
        passes(2);
    }
    if (lc.ngWhenBack)
        cams.verdict = [](int camera, int point) { return !(camera == 0 && point == 1); };
    cams[1].cameraAlive = true;
    passes(3);
    settle();
    passes(2);

    EXPECT_EQ(cams.detections.size(), lc.judgedAgain ? 6 : 4);
    if (lc.ngWhenBack) {
        EXPECT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm);
        EXPECT_EQ(hooks.records.filter(mouldcycle::text(152)).size(), 1);
        EXPECT_EQ(gAllCycleNum[0], 1);
        EXPECT_EQ(gFailCycleNum[0], 1);
        EXPECT_EQ(gFailCycleNum[1], 0);
        EXPECT_EQ((QVector<int>{gAllNum[0], gFailNum[0], gFailNum[1]}), (QVector<int>{2, 1, 0}));
        EXPECT_EQ(gSyncNGNum, 1);
        EXPECT_EQ(gSyncNGCycleNum, 1);
        EXPECT_EQ(host.okMouldCount, 0);
        EXPECT_EQ(hooks.statistics, statistics);
        EXPECT_EQ(hooks.statisticsTakenBack, 1);
        return;
    }
    if (lc.judgedAgain) {
        EXPECT_EQ(cams.detections.mid(4), (QVector<QPair<int, int>>{{0, 1}, {1, 1}}));
    }
    EXPECT_EQ(published() & Clamp, lc.released ? 0 : Clamp);
    EXPECT_EQ(gAllCycleNum[0], 1);
    EXPECT_EQ(host.okMouldCount, 1);
    EXPECT_EQ(hooks.statistics, statistics);
    EXPECT_TRUE(hooks.records.filter("delivers no new pictures").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Returns, LostAfterVerdictTest,
                         ::testing::Values(LostAfterCase{"mouldStillOpen", true, true, true},
                                           LostAfterCase{"mouldClosedMeanwhile", false, false, false},
                                           LostAfterCase{"closedAndOpenedUnderTheCountsStop", false, false, false,
                                                         true, 1},
                                           LostAfterCase{"mouldStillOpenNgWhenBack", true, true, false, false, 10,
                                                         true}),
                         CaseName());

// External trigger: camera 1's picture of the cycle came, camera 2's only 1.3 s later. Only
// camera 2 is named, and once its picture comes the cycle is judged on both, camera 1's
// picture of the cycle counting; a cycle held for a lost camera resumes on the frames that
// started it.
TEST_F(CycleTest, ExternalTriggerKeepsTheFramesTheCycleGot)
{
    para.extTrigger = 1;
    ASSERT_TRUE(cams.deliver(1, false));
    passes(1);  // camera 1's picture
    ASSERT_TRUE(cams.deliver(0, false));
    passes(12);
    EXPECT_TRUE(cams.detections.isEmpty());
    EXPECT_EQ(hooks.records.filter("delivers no new pictures"), QStringList{kSilent2});
    ASSERT_TRUE(cams.deliver(1, true));
    passes(1);  // camera 2's picture
    ASSERT_TRUE(cams.deliver(1, false));
    settle();
    EXPECT_EQ(cams.detections.size(), 4);
    EXPECT_EQ(logical(), 0);

    // A cycle held for a lost camera: on its return the cycle's own pictures still count.
    para.trigInDelay[0] = para.trigInDelay[1] = 5;
    cams.detections.clear();
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(cams.deliver(c, true));
    passes(1);  // both pictures: a cycle
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(cams.deliver(c, false));
    cycle.TimerUp(0);
    cams[1].cameraAlive = false;
    cycle.LostCameraInterlock();
    passes(2);
    cams[1].cameraAlive = true;
    ASSERT_TRUE(cams.deliver(1, true));
    passes(1);  // camera 2 back with a picture; camera 1 sends none before the next cycle
    settle();
    EXPECT_EQ(cams.detections.size(), 4);
    EXPECT_EQ(logical(), 0);
    EXPECT_EQ(hooks.records.filter("delivers no new pictures"), QStringList{kSilent2});
}

// Stop Detection is the operator's way on: stopped, only a camera that is not alive holds the
// clamp, and the stop sends no releasing word while one is lost; a camera back but without a new
// picture holds nothing. Start Detection asks it for pictures again: the next cycle waits for them,
// and a camera that stays silent is named and holds the clamp until it delivers.
TEST_F(CycleTest, StopDetectionIsTheOperatorsWayOn)
{
    pulseInput(0);
    settle();
    cams[1].cameraAlive = false;
    cycle.LostCamera();
    ASSERT_EQ(published() & Clamp, Clamp);
    words.clear();
    cycle.StopDetect();
    passes(2);
    EXPECT_FALSE(releases()) << "released while the camera is lost";
    EXPECT_EQ(published() & Clamp, Clamp);

    ASSERT_TRUE(cams.deliver(1, false));
    cams[1].cameraAlive = true;
    passes(2);
    EXPECT_EQ(published() & Clamp, 0);

    cycle.StartDetect();
    passes(2);
    EXPECT_EQ(published() & Clamp, 0);
    words.clear();
    setInputs(1);  // the mould opens, and stays open while camera 2 is silent
    cycle.Run();
    settle();
    EXPECT_EQ(words, QVector<int>{Clamp | Eject});
    EXPECT_EQ(hooks.warnings.last(), kSilent2);
    ASSERT_TRUE(cams.deliver(1, true));
    passes(2);
    settle();
    EXPECT_EQ(published() & Clamp, 0);
}

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QCoreApplication>(argc, argv);
}
