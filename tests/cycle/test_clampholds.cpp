// The clamp's holds: each prohibits clamping from its own cause until that cause ends, and
// nothing else lifts it. The production-count stop through camera losses and starts, a start into
// an open mould in every cut mode, the external trigger's frames of an earlier opening and its
// reconnected cameras, a mould stage's point under the external trigger, a Re-Mold re-detection
// across the mould's closing, the mould-NG pulse mode after a camera hold, alarm answers given
// after the alarm ended, a manual check while a point runs its delay, and the pulse timers after
// the operator's stop.

#include "cycle/cycletest.h"
#include "cycle/loglines.h"
#include "testmain.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace {

class HoldTest : public CycleTest
{
protected:
    explicit HoldTest(int cameras = 2) : CycleTest(cameras) {}

    // Ends the output pulses that run, as their timers would.
    void endPulses()
    {
        if (host.clampLockTimer->isActive())
            cycle.OutTimerNotAllowClose();
        if (host.ejectLockTimer->isActive())
            cycle.OutTimerNotAllowThimble();
        if (host.ngOutputTimer->isActive())
            cycle.OutTimerOutNG();
    }

    // Camera c delivers one picture: it delivers for one pass.
    void picture(int c)
    {
        ASSERT_TRUE(cams.deliver(c, true));
        passes(1);
        ASSERT_TRUE(cams.deliver(c, false));
    }

    // Camera c lost for a few passes, then back.
    void blip(int c)
    {
        cams[c].cameraAlive = false;
        cycle.LostCameraInterlock();
        passes(3);
        cams[c].cameraAlive = true;
        passes(3);
        settle();
    }

    // The words published before the detection of the mould point (point 1) released nothing.
    // Call before the cycle; the verdicts are the product's and the mould's.
    void watchTheMouldVerdict(bool productOk, bool mouldOk)
    {
        wordsAtMould = -1;
        cams.verdict = [this, productOk, mouldOk](int, int point) {
            if (point % 2 == 1 && wordsAtMould < 0)
                wordsAtMould = words.size();
            return point % 2 == 0 ? productOk : mouldOk;
        };
    }
    bool releasedBeforeTheMouldVerdict() const
    {
        const int n = wordsAtMould < 0 ? words.size() : wordsAtMould;
        return std::any_of(words.begin(), words.begin() + n, [](int w) { return (w & Clamp) == 0; });
    }

    int wordsAtMould = -1;

    // What the board had when a box came up (a nested event loop in which the cycle runs on), and
    // once camera 1 was lost while it was up.
    struct BoxWords
    {
        int atTheBox = -1;
        int afterTheLoss = -1;
    };
    // The box: camera 1 lost and back, then meanwhile, then the box is answered.
    void boxWithALostCamera(BoxWords& seen, const std::function<void()>& meanwhile)
    {
        QEventLoop box;
        QTimer::singleShot(0, &box, [&] {
            seen.atTheBox = published();
            cams[0].cameraAlive = false;
            cycle.LostCameraInterlock();
            seen.afterTheLoss = published();
            cams[0].cameraAlive = true;
            meanwhile();
            box.quit();
        });
        box.exec();
    }
};

// ---- the production-count stop ----

// Two good cycles reach the count with the mould left open. A camera lost and back, edges, a stop
// and a start: clamping and the alarm stay on until the operator confirms; then edges start cycles
// again. The log names the count reached, and what the start waits for.
struct ProductionCase
{
    const char* name;
    bool pulse;  // OK and NG output pulses
};
CASE_PRINTS_ITS_NAME(ProductionCase);

class ProductionStopTest : public HoldTest, public ::testing::WithParamInterface<ProductionCase>
{
};

TEST_P(ProductionStopTest, HoldsUntilTheOperatorConfirms)
{
    const ProductionCase pc = GetParam();
    para.okMoldLimit = 2;
    para.okNgPulse = pc.pulse ? 1 : 0;
    para.clampPulse = 5;
    para.stopClampOnStop = 2;
    const LogLines holds(QStringLiteral("clamp holds: "));
    const QString production = QStringLiteral("production (\"OK number of mold\" reached: 2)");
    pulseInput(0);
    endPulses();
    setInputs(1);
    cycle.Run();  // the second cycle; the mould stays open
    ASSERT_EQ(host.productionAlarm, 1);
    endPulses();
    ASSERT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm);
    EXPECT_EQ(holds.last(), "clamp holds: " + production);

    // The mould point is judged again once the camera is back; that ends the camera's hold only.
    words.clear();
    const int detections = cams.detections.size() + 2;
    blip(0);
    endPulses();
    EXPECT_EQ(cams.detections.size(), detections);
    for (int i = 0; i < 2; ++i) {
        setInputs(0);
        passes(2);
        setInputs(1);
        passes(2);
        settle();
    }
    EXPECT_FALSE(releases()) << ::testing::PrintToString(words);
    EXPECT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm);
    EXPECT_EQ(cams.detections.size(), detections);

    // The operator's stop follows its own rule; a start into the open mould does not end the
    // count's stop, and no cycle runs under it.
    cycle.StopDetect();
    EXPECT_EQ(logical() & (Clamp | Alarm), 0);
    words.clear();
    cycle.StartDetect();
    passes(3);
    settle();
    EXPECT_FALSE(releases()) << ::testing::PrintToString(words);
    EXPECT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm);
    EXPECT_EQ(host.productionAlarm, 1);
    EXPECT_EQ(cams.detections.size(), detections);
    EXPECT_EQ(holds.last(), "clamp holds: start (until the production-count stop is confirmed), " + production);

    // Confirmed: the opening the start found is judged, and its verdict releases.
    words.clear();
    cycle.ProductionAlarmConfirmed();
    passes(2);
    settle();
    endPulses();
    EXPECT_EQ(cams.detections.size(), detections + 4);
    EXPECT_EQ(logical() & (Clamp | Alarm), 0);
    EXPECT_EQ(host.okMouldCount, 1);
    // The next good cycle reaches the count again.
    setInputs(0);
    passes(1);
    pulseInput(0);
    settle();
    endPulses();
    EXPECT_EQ(cams.detections.size(), detections + 8);
    EXPECT_EQ(host.productionAlarm, 1);
    EXPECT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm);
}

INSTANTIATE_TEST_SUITE_P(Styles, ProductionStopTest,
                         ::testing::Values(ProductionCase{"level", false}, ProductionCase{"pulse", true}),
                         CaseName());

// ---- a start into an open mould ----

// The mould left open while detection was stopped: the start's first pass starts the cycle, and in
// every mode clamping stays prohibited until that cycle's mould point is judged; its verdict then
// gives what the mode gives. A camera silent after the start's first picture holds the clamp.
struct OpenStartCase
{
    const char* name;
    std::function<void(WizardPara&)> mode;
    bool operatorStart;     // Start Detection after Stop Detection, else the program's start
    bool mouldOk;
    bool silentCamera;      // camera 2 delivers no picture after the start
    int word;               // once the cycle is judged (pulses ended)
    bool releasedBefore;    // a word released clamping before the mould verdict
};
CASE_PRINTS_ITS_NAME(OpenStartCase);

class OpenStartTest : public HoldTest, public ::testing::WithParamInterface<OpenStartCase>
{
};

TEST_P(OpenStartTest, TheClampWaitsForTheFirstMouldVerdict)
{
    const OpenStartCase oc = GetParam();
    para.trigInDelay[0] = 3;
    para.trigInDelay[1] = 5;
    para.stopClampOnStop = 1;
    para.clampPulse = 5;
    oc.mode(para);
    cycle.StopDetect();
    setInputs(1);
    passes(2);  // the mould opens while detection is stopped
    watchTheMouldVerdict(true, oc.mouldOk);
    if (oc.silentCamera) {
        ASSERT_TRUE(cams.deliver(1, false));
    }
    words.clear();
    if (oc.operatorStart) {
        cycle.SlotStartStop();
    } else {
        cycle.StartDetect();
    }
    passes(2);
    settle();
    if (!oc.silentCamera) {
        EXPECT_GE(wordsAtMould, 0) << "the mould point was judged";
    }
    EXPECT_EQ(releasedBeforeTheMouldVerdict(), oc.releasedBefore) << ::testing::PrintToString(words);
    endPulses();
    passes(1);
    EXPECT_EQ(logical() & (Clamp | Alarm), oc.word) << ::testing::PrintToString(words);
}

const auto kStandard = [](WizardPara&) {};
const auto kPreCut = [](WizardPara& p) { p.preCut = 5; };
const auto kCutOnAlarm = [](WizardPara& p) { p.cutClampOnAlarm = 1; };
const auto kMouldNgPulse = [](WizardPara& p) { p.ngMoldClose = 1; };
const auto kPulseStyle = [](WizardPara& p) { p.okNgPulse = 1; };

INSTANTIATE_TEST_SUITE_P(
    Modes, OpenStartTest,
    ::testing::Values(OpenStartCase{"standard", kStandard, true, true, false, 0, false},
                      OpenStartCase{"preCut", kPreCut, false, true, false, 0, false},
                      OpenStartCase{"preCutOperatorsStart", kPreCut, true, true, false, 0, false},
                      OpenStartCase{"preCutSilentCamera", kPreCut, false, true, true, Clamp, false},
                      OpenStartCase{"cutOnAlarm", kCutOnAlarm, false, true, false, 0, false},
                      OpenStartCase{"cutOnAlarmNg", kCutOnAlarm, true, false, false, Clamp | Alarm, false},
                      OpenStartCase{"cutOnAlarmSilentCamera", kCutOnAlarm, false, true, true, Clamp, false},
                      OpenStartCase{"mouldNgPulse", kMouldNgPulse, false, true, false, 0, false},
                      OpenStartCase{"mouldNgPulseNg", kMouldNgPulse, true, false, false, 0, false},
                      // Pulse style: the clamp carries only the NG pulse; the start releases at once.
                      OpenStartCase{"pulseStyle", kPulseStyle, false, true, false, 0, true}),
    CaseName());

// ---- a start without a camera ----

// No camera opened at the start: nothing can be checked, so in every mode the clamp is held from
// the start's first pass through any number of openings, and the log names the missing camera.
// Stop Detection is the operator's way on: without "Stop clamping when stopping detection" it
// releases; with it the stop holds. Start Detection holds again.
struct NoCameraCase
{
    const char* name;
    std::function<void(WizardPara&)> mode;
};

CASE_PRINTS_ITS_NAME(NoCameraCase);

class NoCameraTest : public HoldTest, public ::testing::WithParamInterface<NoCameraCase>
{
protected:
    NoCameraTest() : HoldTest(0) {}

    // Made before the start in SetUp, so its first line is there.
    const LogLines holds{QStringLiteral("clamp holds: ")};
};

TEST_P(NoCameraTest, TheClampIsHeldFromTheStartAndStopIsTheWayOn)
{
    const NoCameraCase nc = GetParam();
    nc.mode(para);
    para.clampPulse = 5;
    para.stopClampOnStop = 2;
    cycle.SlotStartStop();  // Stop Detection, confirmed
    words.clear();
    cycle.SlotStartStop();  // Start Detection, in the row's mode
    passes(1);
    ASSERT_EQ(host.runState, RunState::Detecting);
    EXPECT_EQ(logical() & Clamp, Clamp);
    EXPECT_TRUE(holds.last().contains("cameras (no camera)")) << qPrintable(holds.last());

    for (int opening = 0; opening < 3; ++opening) {
        setInputs(1);
        passes(3);
        settle();
        endPulses();
        setInputs(0);
        passes(3);
        settle();
        endPulses();
    }
    EXPECT_FALSE(releases()) << ::testing::PrintToString(words);
    EXPECT_EQ(logical() & Clamp, Clamp);
    EXPECT_TRUE(holds.last().contains("cameras (no camera)")) << qPrintable(holds.last());

    // Stopped: only the stop's own setting holds.
    cycle.SlotStartStop();
    passes(2);
    ASSERT_EQ(host.runState, RunState::Stopped);
    EXPECT_EQ(logical() & Clamp, 0);
    EXPECT_EQ(holds.last(), "clamp holds: none");
    cycle.SlotStartStop();
    passes(2);
    EXPECT_EQ(logical() & Clamp, Clamp);
    EXPECT_TRUE(holds.last().contains("cameras (no camera)")) << qPrintable(holds.last());
    para.stopClampOnStop = 1;
    cycle.SlotStartStop();
    passes(2);
    EXPECT_EQ(logical() & Clamp, Clamp);
    EXPECT_TRUE(holds.last().startsWith("clamp holds: stop")) << qPrintable(holds.last());
    EXPECT_FALSE(holds.last().contains("cameras")) << qPrintable(holds.last());
}

INSTANTIATE_TEST_SUITE_P(Modes, NoCameraTest,
                         ::testing::Values(NoCameraCase{"levelStyle", kStandard}, NoCameraCase{"preCut", kPreCut},
                                           NoCameraCase{"cutOnAlarm", kCutOnAlarm},
                                           NoCameraCase{"mouldNgPulse", kMouldNgPulse},
                                           NoCameraCase{"pulseStyle", kPulseStyle},
                                           NoCameraCase{"externalTrigger", [](WizardPara& p) { p.extTrigger = 1; }}),
                         CaseName());

// A start with the mould open and the mould stage's input (2, or 3) on already: that input gives no
// edge of its own, so it counts as its edge once, after the start's cycle start, on every machine
// type; with camera 1 frozen at the start and thawed, the cycle's points are judged and the clamp is
// released. Where the input starts no point of the cycle it counts for nothing. Under the external
// trigger the cameras deliver while the points wait for their pictures: that one set of pictures is
// judged once and starts no second cycle.
struct StageStartCase
{
    const char* name;
    int type;
    bool semiAuto;
    int judged;     // detections once the camera is thawed, or the pictures came
    bool external;  // the external trigger
    int stage = 4;  // the stage's input on at the start, bit per input
    int moldSelect = 0;
};
CASE_PRINTS_ITS_NAME(StageStartCase);

class StageStartTest : public HoldTest, public ::testing::WithParamInterface<StageStartCase>
{
protected:
    void deliverAll(bool on)
    {
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(cams.deliver(c, on));
    }
};

TEST_P(StageStartTest, AnInputOnAtTheStartStartsItsPointAfterTheCycleStart)
{
    const StageStartCase sc = GetParam();
    para.semiAuto = sc.semiAuto ? 1 : 0;
    para.extTrigger = sc.external ? 1 : 0;
    machine(sc.type, sc.moldSelect);
    para.trigInDelay[0] = 3;
    para.trigInDelay[1] = 5;
    para.stopClampOnStop = 1;
    if (sc.external) {
        ASSERT_NO_FATAL_FAILURE(deliverAll(false));
    }
    cycle.StopDetect();
    setInputs(1 | sc.stage);  // the mould open and its stage's input on, while detection is stopped
    passes(2);
    if (!sc.external) {
        ASSERT_TRUE(cams.deliver(0, false));  // camera 1 frozen
    }
    words.clear();
    cycle.StartDetect();
    if (sc.external) {
        passes(1);
        ticks(6);  // the points due, waiting for their pictures
        ASSERT_EQ(logical() & Clamp, Clamp);
        ASSERT_NO_FATAL_FAILURE(deliverAll(true));
        ticks(2);
        ASSERT_NO_FATAL_FAILURE(deliverAll(false));
    } else {
        passes(2);
        settle();
        ASSERT_EQ(logical() & Clamp, Clamp);
        ASSERT_TRUE(cams.deliver(0, true));  // thawed
    }
    passes(2);
    settle();
    passes(2);
    settle();
    EXPECT_EQ(cams.detections.size(), sc.judged);
    EXPECT_EQ(logical() & Clamp, 0) << qPrintable(hooks.warnings.join(" | "));
    if (sc.external) {
        words.clear();
        passes(10);
        settle();
        EXPECT_EQ(cams.detections.size(), sc.judged);
        EXPECT_FALSE(std::any_of(words.begin(), words.end(), [](int w) { return (w & Clamp) != 0; }))
            << "a second cycle of the same pictures: " << ::testing::PrintToString(words);
        EXPECT_TRUE(hooks.records.filter("delivers no new pictures").isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, StageStartTest,
                         ::testing::Values(StageStartCase{"standard", 0, false, 4, false},
                                           StageStartCase{"standardSemiAuto", 0, true, 4, false},
                                           StageStartCase{"twoColour", 1, false, 4, false},
                                           StageStartCase{"twoColourSemiAuto", 1, true, 4, false},
                                           StageStartCase{"turntable", 2, false, 4, false},
                                           StageStartCase{"turntableSemiAuto", 2, true, 4, false},
                                           StageStartCase{"standardExternal", 0, false, 4, true},
                                           StageStartCase{"standardSemiAutoExternal", 0, true, 4, true},
                                           StageStartCase{"twoColourExternal", 1, false, 4, true, 8, 2},
                                           StageStartCase{"twoColourExternalInput2", 1, false, 4, true},
                                           StageStartCase{"turntableExternal", 2, false, 4, true}),
                         CaseName());

// "separate Detection signal": the mould point is started by input 2 in a cycle of its own; the
// start's hold ends with that point's verdict, not with the product's.
TEST_F(HoldTest, WithASeparateMouldSignalTheStartHoldsUntilTheMouldPointInput2Starts)
{
    para.separateSignal = 1;
    para.cutClampOnAlarm = 1;
    machine(0);
    para.trigInput[1] = 2;
    cycle.StopDetect();
    setInputs(1);
    passes(2);
    words.clear();
    cycle.StartDetect();
    passes(2);
    settle();
    ASSERT_EQ(cams.detections.size(), 2);  // the product point
    EXPECT_FALSE(releases()) << ::testing::PrintToString(words);
    setInputs(1 | 4);
    passes(1);
    settle();
    EXPECT_EQ(cams.detections.size(), 4);
    EXPECT_EQ(logical() & Clamp, 0);
}

// ---- the external trigger ----

// Start Detection under the external trigger with the mould open. Pictures of an opening the mould
// closed on start nothing: with cameras without a picture of this opening the start asks whether
// the mould may close unchecked; yes releases after the first pass (the start's timed cut with it)
// and is recorded, no waits for the pictures and names the cameras. Pictures of the opening under
// way start its cycle, and the start keeps those that only some cameras delivered (before it, or
// while it asked): the opening is judged once the rest came. The answer is about the opening it was
// asked of: when the mould closed and opened again while the question was up (with pictures of the
// new opening or without), or a camera it named delivered a picture of it meanwhile, yes lets
// nothing pass unchecked and says so; the pictures delivered are judged.
enum Before { kEarlierOpening, kThisOpening, kCamera1OfThisOpening };
enum WhileAsked { kNothing, kClosesAndOpens, kClosesAndOpensNg, kDelivers, kCamera1Delivers };

struct ExternalStartCase
{
    const char* name;
    Before before;             // the pictures delivered before the start
    bool yes;
    WhileAsked whileAsked;
    bool timedCut;             // "Cut the clamping at fixed time after mold ok" with a clamp time
    const char* asked;         // the cameras the question names; null: not asked
    bool camera2Later;         // camera 2 delivers its picture of the opening once the start waits
    int judged;                // detections after the start
    int word;                  // clamp and alarm
    int named;                 // cameras named as without pictures, bit per camera
    bool unchecked;            // the opening let close unchecked (recorded)
};
CASE_PRINTS_ITS_NAME(ExternalStartCase);

class ExternalStartTest : public HoldTest, public ::testing::WithParamInterface<ExternalStartCase>
{
};

TEST_P(ExternalStartTest, OnlyPicturesOfThisOpeningAreJudged)
{
    const ExternalStartCase ec = GetParam();
    para.extTrigger = 1;
    para.stopClampOnStop = 1;
    para.cutClampTimed = ec.timedCut ? 1 : 0;
    para.clampPulse = ec.timedCut ? 30 : 0;
    cams.verdict = [](int camera, int point) { return !(camera == 0 && point % 2 == 1); };
    if (ec.whileAsked != kClosesAndOpensNg)
        verdicts(true, true);
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(cams.deliver(c, false));
    passes(1);
    cams.detections.clear();
    cycle.SlotStartStop();  // Stop Detection, confirmed
    ASSERT_EQ(host.runState, RunState::Stopped);
    setInputs(1);
    passes(1);
    deliverOnce(ec.before == kCamera1OfThisOpening ? 1 : 3);
    passes(2);
    if (ec.before == kEarlierOpening) {
        setInputs(0);  // the mould closes
        passes(2);
        setInputs(1);  // and opens again without a picture: the trigger line is cut
        passes(2);
    }
    hooks.whileAsked = [&] {
        if (ec.whileAsked == kClosesAndOpens || ec.whileAsked == kClosesAndOpensNg) {
            setInputs(0);
            passes(2);
            setInputs(1);
            passes(1);
        }
        if (ec.whileAsked == kCamera1Delivers)
            deliverOnce(1);
        else if (ec.whileAsked == kClosesAndOpensNg || ec.whileAsked == kDelivers)
            deliverOnce(3);
        passes(2);
    };
    hooks.answer = ec.yes;
    hooks.questions.clear();
    hooks.records.clear();
    hooks.warnings.clear();
    cycle.SlotStartStop();  // Start Detection
    passes(12);
    settle();
    if (ec.camera2Later) {
        ASSERT_EQ(logical() & Clamp, Clamp);
        deliverOnce(2);
        passes(3);
        settle();
        passes(3);
        settle();
    }
    EXPECT_EQ(hooks.questions, ec.asked ? QStringList{mouldcycle::text(760).arg(ec.asked)} : QStringList{});
    EXPECT_EQ(cams.detections.size(), ec.judged);
    EXPECT_EQ(logical() & (Clamp | Alarm), ec.word) << qPrintable(hooks.warnings.join(" | "));
    QStringList records;
    if (ec.named & 1)
        records << kSilent1;
    if (ec.named & 2)
        records << kSilent2;
    if (ec.unchecked)
        records << mouldcycle::text(761).arg("1, 2");
    EXPECT_EQ(hooks.records.filter("picture"), records);
    EXPECT_EQ(hooks.warnings.contains(mouldcycle::text(762)), ec.yes && ec.whileAsked != kNothing);
}

INSTANTIATE_TEST_SUITE_P(
    Openings, ExternalStartTest,
    ::testing::Values(
        ExternalStartCase{"earlierOpeningAnsweredNo", kEarlierOpening, false, kNothing, false, "1, 2", false, 0, Clamp, 3,
                          false},
        ExternalStartCase{"earlierOpeningAnsweredYes", kEarlierOpening, true, kNothing, false, "1, 2", false, 0, 0, 0,
                          true},
        ExternalStartCase{"earlierOpeningAnsweredNoWithTheTimedCut", kEarlierOpening, false, kNothing, true, "1, 2",
                          false, 0, Clamp, 3, false},
        ExternalStartCase{"earlierOpeningAnsweredYesWithTheTimedCut", kEarlierOpening, true, kNothing, true, "1, 2",
                          false, 0, 0, 0, true},
        ExternalStartCase{"thisOpening", kThisOpening, true, kNothing, false, nullptr, false, 4, 0, 0, false},
        ExternalStartCase{"yesAfterTheMouldClosedAndOpened", kEarlierOpening, true, kClosesAndOpens, false, "1, 2",
                          false, 0, Clamp, 3, false},
        ExternalStartCase{"yesAfterTheMouldClosedAndOpenedNg", kEarlierOpening, true, kClosesAndOpensNg, false, "1, 2",
                          false, 4, Clamp | Alarm, 0, false},
        ExternalStartCase{"yesAfterThePicturesCame", kEarlierOpening, true, kDelivers, false, "1, 2", false, 4, 0, 0,
                          false},
        // Only camera 1 delivered of this opening: the start keeps its picture and waits for camera 2's.
        ExternalStartCase{"yesAfterCamera1Delivered", kEarlierOpening, true, kCamera1Delivers, false, "1, 2", true, 4,
                          0, 2, false},
        ExternalStartCase{"noAfterCamera1Delivered", kEarlierOpening, false, kCamera1Delivers, false, "1, 2", true, 4,
                          0, 2, false},
        ExternalStartCase{"camera1BeforeTheStartAnsweredNo", kCamera1OfThisOpening, false, kNothing, false, "2", true,
                          4, 0, 2, false}),
    CaseName());

// A missed trigger with "Stop clamping when stopping detection": the camera is named and holds
// the clamp, the stop keeps it prohibited, and Start Detection asks; the program's own start
// never asks.
TEST_F(HoldTest, AMissedTriggerIsTheOperatorsToLetPass)
{
    para.extTrigger = 1;
    para.stopClampOnStop = 1;
    ASSERT_TRUE(cams.deliver(1, false));
    setInputs(1);
    passes(1);  // camera 1's picture of this opening, none of camera 2
    ASSERT_TRUE(cams.deliver(0, false));
    passes(8);
    ASSERT_EQ(hooks.records.filter("delivers no new pictures"), QStringList{kSilent2});
    ASSERT_EQ(logical() & Clamp, Clamp);
    cycle.SlotStartStop();  // Stop Detection
    passes(2);
    EXPECT_EQ(logical() & Clamp, Clamp);

    hooks.questions.clear();
    cycle.StartDetect();  // the program's own start
    cycle.StopDetect();
    EXPECT_TRUE(hooks.questions.isEmpty());

    cycle.SlotStartStop();  // Start Detection, answered yes
    EXPECT_EQ(hooks.questions, QStringList{mouldcycle::text(760).arg("2")});
    passes(10);
    settle();
    EXPECT_EQ(logical() & Clamp, 0);
    EXPECT_TRUE(cams.detections.isEmpty());
    EXPECT_TRUE(hooks.records.contains(mouldcycle::text(761).arg("2")));
}

// External trigger: a camera lost after it delivered the cycle's picture counts that picture once it
// is back, the mould still open. Lost before the mould point: the held point is judged on the
// cycle's pictures and its OK releases. Lost after the verdict: the verdict stands, nothing is judged
// again or counted twice. No camera is named as without pictures.
struct ExternalReturnCase
{
    const char* name;
    bool afterTheVerdict;
};
CASE_PRINTS_ITS_NAME(ExternalReturnCase);

class ExternalReturnTest : public HoldTest, public ::testing::WithParamInterface<ExternalReturnCase>
{
};

TEST_P(ExternalReturnTest, ACameraBackCountsThePictureItDelivered)
{
    const ExternalReturnCase rc = GetParam();
    para.extTrigger = 1;
    para.trigInDelay[0] = 3;
    para.trigInDelay[1] = 5;
    para.okMoldLimit = 10;
    para.useStatistics = 1;
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(cams.deliver(c, false));
    passes(1);
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(cams.deliver(c, true));
    setInputs(1);
    cycle.Run();  // every camera's picture: the cycle
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(cams.deliver(c, false));
    if (rc.afterTheVerdict) {
        settle();
        ASSERT_EQ(words, (QVector<int>{Clamp | Eject, Clamp, 0}));
        ASSERT_EQ(cams.detections.size(), 4);
    } else {
        ticks(4);  // the product point judged, the mould point still to come
        ASSERT_EQ(cams.detections.size(), 2);
    }

    cams[1].cameraAlive = false;
    cycle.LostCameraInterlock();
    passes(3);
    ASSERT_EQ(published() & Clamp, Clamp);
    cams[1].cameraAlive = true;
    passes(3);
    settle();
    passes(2);
    EXPECT_EQ(cams.detections.size(), 4);
    EXPECT_EQ(published() & Clamp, 0);
    EXPECT_EQ(gAllCycleNum[0], 1);
    EXPECT_EQ(host.okMouldCount, 1);
    EXPECT_EQ(hooks.statistics, 2);  // one record per point
    EXPECT_TRUE(hooks.records.filter("delivers no new pictures").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Moments, ExternalReturnTest,
                         ::testing::Values(ExternalReturnCase{"beforeTheMouldPoint", false},
                                           ExternalReturnCase{"afterTheVerdict", true}),
                         CaseName());

// External trigger: an opening the mould closed on ends with everything of its cycle. Camera 1
// delivered its picture of opening A and camera 2 did not (late), or camera 1 delivered and was
// lost; the mould closes (input 0 off longer than a closing) and opens again (B), and camera 2
// delivers B's picture. Nothing is judged on A's pictures: the clamp stays held, camera 1 named,
// until camera 1's picture of B comes, which is NG, so B's verdict is an alarm, the one cycle
// counted. Without the closing (the controls) A's pictures count once camera 2's comes or camera 1
// is back, and the clamp is released.
struct ExternalClosingCase
{
    const char* name;
    bool lost;  // camera 1 lost after its picture of A, else camera 2's picture late
    int offMs;  // input 0 off this long; 0: the mould stays open
};
CASE_PRINTS_ITS_NAME(ExternalClosingCase);

class ExternalClosingTest : public HoldTest, public ::testing::WithParamInterface<ExternalClosingCase>
{
protected:
    void run()
    {
        passes(3);
        settle();
        passes(8);
        settle();
        passes(2);
    }
};

TEST_P(ExternalClosingTest, AnOpeningIsJudgedOnlyOnPicturesOfItsOwn)
{
    const ExternalClosingCase xc = GetParam();
    para.extTrigger = 1;
    para.trigInDelay[0] = 3;
    para.trigInDelay[1] = 5;
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(cams.deliver(c, false));
    passes(1);
    // Camera 1's picture of A is OK on the mould point; one taken after it (B's) is NG.
    int ofA = 0;
    cams.verdict = [this, &ofA](int camera, int point) { return !(camera == 0 && point == 1 && cams[0].frameCount > ofA); };

    setInputs(1);  // opening A
    ASSERT_NO_FATAL_FAILURE(picture(0));
    ofA = cams[0].frameCount;
    if (xc.lost) {
        cams[0].cameraAlive = false;
        cycle.LostCameraInterlock();
        ASSERT_NO_FATAL_FAILURE(picture(1));
    }
    run();
    ASSERT_EQ(logical() & Clamp, Clamp);
    ASSERT_TRUE(cams.detections.isEmpty());
    LogLines ended(QStringLiteral("the mould closed before it was judged"));
    if (xc.offMs > 0) {
        setInputs(0);
        passes(xc.offMs / 100 + 1);
        setInputs(1);  // opening B
        passes(1);
    }
    if (!xc.lost || xc.offMs > 0) {
        ASSERT_NO_FATAL_FAILURE(picture(1));  // camera 2's picture: of B, or A's late one
    }
    const int warned = hooks.warnings.size();
    if (xc.lost)
        cams[0].cameraAlive = true;  // back, with no new picture
    words.clear();
    run();
    if (xc.offMs == 0) {
        EXPECT_EQ(cams.detections.size(), 4);
        EXPECT_EQ(logical() & (Clamp | Alarm), 0) << ::testing::PrintToString(words);
        EXPECT_EQ(gAllCycleNum[0], 1);
        EXPECT_EQ(ended.count(), 0);
        return;
    }
    EXPECT_TRUE(cams.detections.isEmpty()) << "judged without camera 1's picture of B";
    EXPECT_FALSE(releases()) << ::testing::PrintToString(words);
    EXPECT_EQ(ended.count(), 2) << qPrintable(ended.lines().join('\n'));
    EXPECT_EQ(gAllCycleNum[0], 0);
    // Camera 1 is named, and nothing else said of it: it has no picture of B (back, it is not
    // reported reconnected).
    EXPECT_EQ(hooks.warnings.mid(warned), QStringList{kSilent1});
    EXPECT_TRUE(hooks.warningVisible);

    ASSERT_NO_FATAL_FAILURE(picture(0));  // camera 1's picture of B
    run();
    EXPECT_EQ(cams.detections.size(), 4);
    EXPECT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm) << ::testing::PrintToString(words);
    EXPECT_FALSE(releases()) << ::testing::PrintToString(words);
    EXPECT_EQ(gAllCycleNum[0], 1);
}

INSTANTIATE_TEST_SUITE_P(Closings, ExternalClosingTest,
                         ::testing::Values(ExternalClosingCase{"lateClosedLong", false, 1500},
                                           ExternalClosingCase{"lateClosedShort", false, 150},
                                           ExternalClosingCase{"lateClosed300ms", false, 300},
                                           ExternalClosingCase{"lateStillOpen", false, 0},
                                           ExternalClosingCase{"lostClosed", true, 1500},
                                           ExternalClosingCase{"lostStillOpen", true, 0}),
                         CaseName());

// Started by its input (standard machine): camera 2 lost while the mould point's delay runs, the
// product judged. Back with the mould still open, the held point is judged and releases. Back
// while the mould is closed, nothing is judged on pictures of the closed mould and the clamp
// stays held, nothing counted; semi-automatic, the mould stage's input (2) that comes after the
// closing starts no point of the ended cycle. Back after the mould opened again (B), B's edge
// starts B's cycle, every point of it judged on its own pictures, counted once, also when no pass
// ran between the one that read the mould closed and the one that read it open again. The turntable
// with "All molds" has two inputs that start a cycle: the other one's closing (input 3) ends
// nothing of the cycle of input 0. With every camera delivering, the mould closing while the mould
// point's delay runs ends nothing: the point is judged at the end of its delay and releases; but
// camera 2 lost after that closing holds a point of an ended opening, which ends unjudged then:
// nothing of A is judged once the camera is back, B's edge is taken and B judged on its own
// pictures.
struct InputClosingCase
{
    const char* name;
    bool closes;
    bool opensAgain;
    int judged;   // detections once the camera is back
    int word;
    int cycles;   // counted
    std::function<void(WizardPara&)> mode = kStandard;  // the machine
    bool lost = true;      // camera 2 lost while the mould point's delay runs
    int closedPasses = 3;  // the passes that read the mould closed, 300 ms in all
    int otherInput = -1;   // another input that starts a cycle: on and then off (a closing), camera 2 away
    bool lostOnceClosed = false;  // camera 2 lost only once the mould closed, the mould point's delay running
};
CASE_PRINTS_ITS_NAME(InputClosingCase);

class InputClosingTest : public HoldTest, public ::testing::WithParamInterface<InputClosingCase>
{
};

TEST_P(InputClosingTest, AHeldPointEndsWithItsOpening)
{
    const InputClosingCase ic = GetParam();
    const LogLines holds(QStringLiteral("clamp holds: "));
    ic.mode(para);
    machine(para.machineType, para.moldSelect);
    para.trigInDelay[0] = 3;
    para.trigInDelay[1] = 5;
    setInputs(1);  // opening A
    passes(1);
    ticks(4);
    ASSERT_EQ(cams.detections.size(), 2);  // the product point
    const bool semiAuto = para.semiAuto != 0;
    if (semiAuto) {
        setInputs(1 | 4);  // the mould stage's input starts the mould point
        passes(1);
        ASSERT_TRUE(host.delayTimers[1]->isActive());
    }
    const auto lose = [this] {
        cams[1].cameraAlive = false;
        cycle.LostCameraInterlock();
        passes(2);
    };
    if (ic.lost && !ic.lostOnceClosed)
        lose();
    if (ic.otherInput >= 0) {
        setInputs(1 | (1 << ic.otherInput));
        passes(2);
        setInputs(1);
        passes(3);
    }
    if (ic.closes) {
        setInputs(0);
        passes(ic.closedPasses, 300 / ic.closedPasses);
    }
    if (ic.lost && ic.lostOnceClosed)
        lose();
    if (ic.opensAgain) {
        setInputs(1);  // opening B
        passes(2);
    }
    cams[1].cameraAlive = true;
    passes(3);
    settle();
    if (semiAuto && ic.closes && !ic.opensAgain) {
        pulseInput(2);  // the mould stage's input again, the mould closed
    }
    passes(2);
    settle();
    EXPECT_EQ(cams.detections.size(), ic.judged);
    if (ic.opensAgain) {
        EXPECT_EQ(cams.detections.mid(2), (QVector<QPair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    }
    EXPECT_EQ(logical() & (Clamp | Alarm), ic.word) << ::testing::PrintToString(words);
    EXPECT_EQ(gAllCycleNum[0], ic.cycles);
    if (ic.lost && ic.closes && !ic.opensAgain) {
        EXPECT_TRUE(holds.last().contains("cameras (until the next opening is judged)")) << qPrintable(holds.last());
    }
}

const auto kSemiAuto = [](WizardPara& p) { p.semiAuto = 1; };
const auto kTurntableAllMoulds = [](WizardPara& p) {
    p.machineType = 2;
    p.moldSelect = 2;
};

INSTANTIATE_TEST_SUITE_P(
    Closings, InputClosingTest,
    ::testing::Values(InputClosingCase{"stillOpen", false, false, 4, 0, 1},
                      InputClosingCase{"closed", true, false, 2, Clamp, 0},
                      InputClosingCase{"closedAndOpenedAgain", true, true, 6, 0, 1},
                      InputClosingCase{"closedAndOpenedAgainBetweenTwoPasses", true, true, 6, 0, 1, kStandard, true, 1},
                      InputClosingCase{"semiAutoClosedThenTheMouldStagesInput", true, false, 2, Clamp, 0, kSemiAuto},
                      InputClosingCase{"turntableTheOtherMouldClosed", false, false, 4, 0, 1, kTurntableAllMoulds, true,
                                       3, 3},
                      InputClosingCase{"closedWhileTheDelayRunsEveryCameraDelivering", true, false, 4, 0, 1, kStandard,
                                       false},
                      InputClosingCase{"lostOnceClosedWhileTheDelayRuns", true, false, 2, Clamp, 0, kStandard, true, 3,
                                       -1, true},
                      InputClosingCase{"lostOnceClosedWhileTheDelayRunsOpenedAgain", true, true, 6, 0, 1, kStandard,
                                       true, 3, -1, true}),
    CaseName());

// External trigger, a machine with a mould stage started by its own input (two-colour left or right
// mould, turntable or standard machine in semi-auto): the cameras take their pictures when the mould
// opens, camera 2's a little or well after camera 1's, and the stage's input comes after them (or
// before them). The stage's point judges the pictures of its opening: every point is judged once on
// them and the clamp released, no camera named, each opening its own cycle. A stage input that
// comes once the mould closed judges nothing of the closed opening and names no camera: the
// cycle's hold stays until the next opening's verdicts. Nor does one that comes after a stop and
// a start with the mould closed in between: the stop ended the opening, every stage of it; the
// next opening is judged whole on its own pictures.
enum StageMoment { kAfterThePictures, kBeforeThePictures, kAfterTheClosing, kAfterAStop };
struct ExternalStageCase
{
    const char* name;
    int type;
    int moldSelect;
    bool semiAuto;
    int stage;             // the stage's input, bit per input
    int camera2Ticks;      // delay ticks between camera 1's picture and camera 2's
    StageMoment moment;    // when the stage's input of the first opening comes
};
CASE_PRINTS_ITS_NAME(ExternalStageCase);

class ExternalStageTest : public HoldTest, public ::testing::WithParamInterface<ExternalStageCase>
{
protected:
    void run()
    {
        settle();
        passes(2);
        settle();
    }
    // One opening: the cycle start (input 0), the pictures, the stage's input at its moment; the
    // mould stays open unless the moment closes it.
    void opening(const ExternalStageCase& xc, StageMoment moment)
    {
        setInputs(1);
        passes(1);
        if (moment == kBeforeThePictures) {
            setInputs(1 | xc.stage);
            passes(1);
        }
        ASSERT_NO_FATAL_FAILURE(picture(0));
        ticks(xc.camera2Ticks);
        ASSERT_NO_FATAL_FAILURE(picture(1));
        run();
        if (moment == kBeforeThePictures)
            return;
        passes(8);  // the stage's input 0.8 s after the opening
        if (moment == kAfterAStop) {
            cycle.SlotStartStop();  // Stop Detection
            ASSERT_EQ(host.runState, RunState::Stopped);
        }
        if (moment != kAfterThePictures)
            close();
        if (moment == kAfterAStop) {
            cycle.SlotStartStop();  // Start Detection, the mould closed
            ASSERT_EQ(host.runState, RunState::Detecting);
            passes(2);
        }
        setInputs((moment == kAfterThePictures ? 1 : 0) | xc.stage);
        passes(1);
        run();
    }
    void close()
    {
        setInputs(0);
        passes(3);
    }
};

TEST_P(ExternalStageTest, AStagePointJudgesThePicturesOfItsOpening)
{
    const ExternalStageCase xc = GetParam();
    para.extTrigger = 1;
    para.semiAuto = xc.semiAuto ? 1 : 0;
    machine(xc.type, xc.moldSelect);
    // An edge while a delay runs is not taken: the stage's input before the pictures comes while
    // the product point, due at once, waits for them.
    para.trigInDelay[0] = xc.moment == kBeforeThePictures ? 0 : 3;
    para.trigInDelay[1] = 5;
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(cams.deliver(c, false));
    passes(1);
    const LogLines ended(QStringLiteral("the mould closed before it was judged"));

    ASSERT_NO_FATAL_FAILURE(opening(xc, xc.moment));
    const bool judged = xc.moment == kAfterThePictures || xc.moment == kBeforeThePictures;
    if (!judged) {
        passes(10);
        run();
        EXPECT_EQ(cams.detections.size(), 2) << "a point was judged on pictures of the closed opening";
        // The closing keeps the cycle's hold until the next opening's verdicts. The stop ended the
        // opening, every stage of it, and its holds: the start into the closed mould released.
        if (xc.moment == kAfterAStop)
            EXPECT_EQ(logical() & Clamp, 0) << "the stopped opening's stage held the clamp";
        else
            EXPECT_EQ(logical() & Clamp, Clamp) << "released without a verdict of this opening's mould point";
        EXPECT_EQ(gAllCycleNum[0], 0);
    } else {
        EXPECT_EQ(cams.detections.size(), 4);
        EXPECT_EQ(logical() & (Clamp | Alarm), 0) << ::testing::PrintToString(words);
        EXPECT_EQ(gAllCycleNum[0], 1);
    }
    close();
    const int before = cams.detections.size();
    ASSERT_NO_FATAL_FAILURE(opening(xc, kAfterThePictures));  // the next opening
    passes(10);
    run();
    EXPECT_EQ(cams.detections.size(), before + 4) << "the next opening is judged once on its own pictures";
    EXPECT_EQ(logical() & (Clamp | Alarm), 0) << ::testing::PrintToString(words);
    EXPECT_EQ(gAllCycleNum[0], judged ? 2 : 1);
    EXPECT_TRUE(hooks.records.filter("delivers no new pictures").isEmpty()) << qPrintable(hooks.records.join(" | "));
    EXPECT_EQ(ended.count(), 0) << qPrintable(ended.lines().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Machines, ExternalStageTest,
    ::testing::Values(ExternalStageCase{"twoColourLeft", 1, 0, false, 4, 0, kAfterThePictures},
                      ExternalStageCase{"twoColourLeftCamera2Late", 1, 0, false, 4, 4, kAfterThePictures},
                      ExternalStageCase{"twoColourRight", 1, 1, false, 8, 0, kAfterThePictures},
                      ExternalStageCase{"twoColourRightCamera2Late", 1, 1, false, 8, 4, kAfterThePictures},
                      ExternalStageCase{"twoColourBothInput3", 1, 2, false, 8, 0, kAfterThePictures},
                      ExternalStageCase{"turntableSemiAuto", 2, 0, true, 4, 0, kAfterThePictures},
                      ExternalStageCase{"turntableSemiAutoCamera2Late", 2, 0, true, 4, 4, kAfterThePictures},
                      ExternalStageCase{"standardSemiAuto", 0, 0, true, 4, 0, kAfterThePictures},
                      ExternalStageCase{"twoColourLeftStageFirst", 1, 0, false, 4, 0, kBeforeThePictures},
                      ExternalStageCase{"turntableSemiAutoStageFirst", 2, 0, true, 4, 0, kBeforeThePictures},
                      ExternalStageCase{"twoColourLeftAfterTheClosing", 1, 0, false, 4, 0, kAfterTheClosing},
                      ExternalStageCase{"turntableSemiAutoAfterTheClosing", 2, 0, true, 4, 0, kAfterTheClosing},
                      ExternalStageCase{"twoColourLeftAfterAStop", 1, 0, false, 4, 0, kAfterAStop}),
    CaseName());

// A Re-Mold re-detection (standard machine, level style, "Cut clamp signal when mold detect alarm"
// or Pre-Cut) ends with its opening. Opening A's mould point is NG (Re-Mold 1) and its re-detection
// waits for new pictures: camera 2 delivers none (past the wait, so it is named and holds the
// clamp, or not yet when the mould closes). The mould closes; camera 2 delivers again, with the
// mould still closed or once it opened again (B). Nothing is judged on those pictures for A: the
// fall of A's input ends the re-detection without its pictures (logged), and A's NG stands as when
// the re-detections are spent: its alarm, its record entry, its NG count. While that alarm stands,
// B's edge starts no cycle: nothing of B is judged and nothing released. A mould point judged NG
// once its input fell (at the end of its delay) starts no re-detection on pictures of the closed
// mould, and a re-detection (Re-Mold 2) whose input falls while it waits for camera 2 judges nothing
// of camera 2's later picture: its NG stands (the alarm) and the cycle counts. When the mould opens
// again while A's mould delay runs, B's edge begins B: A's mould point ends unjudged, B is judged
// whole on its own pictures.
enum InputFalls { kStaysOn, kDuringTheDelay, kClosesAndOpensDuringTheDelay, kDuringTheReDetection };
struct ReMoldClosingCase
{
    const char* name;
    std::function<void(WizardPara&)> mode;
    bool silent;        // camera 2 named before the closing
    bool opensAgain;    // B opens before camera 2 delivers
    InputFalls falls;   // the input falls before the mould point's NG: during its delay, its re-detection
    int judged;         // detections in all
    int word;           // clamp and alarm
    int cycles;         // counted, each of them A's NG
};
CASE_PRINTS_ITS_NAME(ReMoldClosingCase);

class ReMoldClosingTest : public HoldTest, public ::testing::WithParamInterface<ReMoldClosingCase>
{
};

TEST_P(ReMoldClosingTest, AReDetectionEndsWithItsOpening)
{
    const ReMoldClosingCase rc = GetParam();
    para.reMoldTimes = rc.falls == kDuringTheReDetection ? 2 : 1;
    rc.mode(para);
    para.trigInDelay[0] = 3;
    para.trigInDelay[1] = 5;
    int runs = 0;
    mouldOkFromSecondRun(runs);
    if (rc.falls == kDuringTheReDetection)
        verdicts(true, false);
    const LogLines log(QStringLiteral("re-detection"));
    const auto logged = [&log](const char* line) { return log.lines().filter(QLatin1String(line)).size(); };
    const char* const ended = "the re-detection of point Mold: the input of its opening is off; no further "
                              "re-detection, its NG stands";

    setInputs(1);  // opening A
    passes(1);
    if (rc.falls == kDuringTheDelay || rc.falls == kClosesAndOpensDuringTheDelay) {
        ticks(4);  // the product judged
        setInputs(0);
        passes(3);
        if (rc.falls == kClosesAndOpensDuringTheDelay) {
            setInputs(1);  // opening B: its edge, after A closed, ends A's mould point unjudged
            passes(1);
            ASSERT_EQ(hooks.records.filter(mouldcycle::text(773).arg("Mold")).size(), 1);
        }
    } else {
        ticks(8);
        ASSERT_EQ(cams.detections.size(), 4);  // the mould point NG: its re-detection follows
        ASSERT_TRUE(cams.deliver(1, false));
        passes(1);
        ASSERT_EQ(cycle.opening().reDetect.point, 1) << "the re-detection waits for its pictures";
    }
    if (rc.falls == kDuringTheReDetection) {
        ASSERT_EQ(logged(ended), 0);
        setInputs(0);
        passes(1);  // the input read off, the mould not closed yet: the re-detection ends
        ASSERT_TRUE(cams.deliver(1, true));
        ticks(1);  // camera 2's picture, of the closing mould: nothing judged on it
    }
    if (rc.falls != kStaysOn) {
        passes(3);
        settle();
        passes(3);
        settle();
        EXPECT_EQ(cams.detections.size(), rc.judged);
        EXPECT_EQ(logical() & (Clamp | Alarm), rc.word) << ::testing::PrintToString(words);
        if (rc.falls == kClosesAndOpensDuringTheDelay) {
            // B is judged whole on its own pictures: its mould NG, re-detected OK, releases.
            EXPECT_EQ(hooks.alarmStarts.size(), 0);
            EXPECT_EQ(gAllCycleNum[0], 1);
            EXPECT_EQ(gFailCycleNum[0], 0);
            return;
        }
        EXPECT_EQ(hooks.alarmStarts.size(), 1);
        EXPECT_EQ(hooks.records.filter(mouldcycle::text(152)).size(), 1);
        EXPECT_EQ(gAllCycleNum[0], rc.cycles);
        EXPECT_EQ(gFailCycleNum[0], rc.cycles);
        EXPECT_EQ(logged(ended), rc.falls == kDuringTheReDetection ? 1 : 0);
        if (rc.falls != kDuringTheReDetection) {
            EXPECT_EQ(logged("no re-detection on pictures of the closed mould"), 1);
        }
        return;
    }
    if (rc.silent) {
        settle();
        ASSERT_EQ(hooks.records.filter("delivers no new pictures"), QStringList{kSilent2});
        ASSERT_EQ(logical() & Clamp, Clamp);
    }
    setInputs(0);  // the mould closes
    passes(3);
    EXPECT_EQ(logged(ended), 1);
    words.clear();
    if (rc.opensAgain) {
        setInputs(1);  // opening B, its edge taken while camera 2 is away
        passes(2);
    }
    ASSERT_TRUE(cams.deliver(1, true));
    passes(3);
    settle();
    passes(2);
    settle();
    passes(2);
    EXPECT_EQ(cams.detections.size(), rc.judged);
    EXPECT_EQ(logical() & (Clamp | Alarm), rc.word) << ::testing::PrintToString(words);
    EXPECT_FALSE(releases()) << ::testing::PrintToString(words);
    EXPECT_EQ(hooks.alarmStarts.size(), 1);
    EXPECT_EQ(hooks.records.filter(mouldcycle::text(152)).size(), 1);
    EXPECT_EQ(gAllCycleNum[0], rc.cycles);
    EXPECT_EQ(gFailCycleNum[0], rc.cycles);
}

INSTANTIATE_TEST_SUITE_P(
    Closings, ReMoldClosingTest,
    ::testing::Values(
        ReMoldClosingCase{"levelSilent", kStandard, true, false, kStaysOn, 4, Clamp | Alarm, 1},
        ReMoldClosingCase{"levelWaiting", kStandard, false, false, kStaysOn, 4, Clamp | Alarm, 1},
        ReMoldClosingCase{"cutOnAlarmSilent", kCutOnAlarm, true, false, kStaysOn, 4, Clamp | Alarm, 1},
        ReMoldClosingCase{"preCutSilent", kPreCut, true, false, kStaysOn, 4, Clamp | Alarm, 1},
        ReMoldClosingCase{"levelSilentOpensAgain", kStandard, true, true, kStaysOn, 4, Clamp | Alarm, 1},
        ReMoldClosingCase{"cutOnAlarmOpensAgain", kCutOnAlarm, true, true, kStaysOn, 4, Clamp | Alarm, 1},
        ReMoldClosingCase{"preCutOpensAgain", kPreCut, true, true, kStaysOn, 4, Clamp | Alarm, 1},
        ReMoldClosingCase{"levelWaitingOpensAgain", kStandard, false, true, kStaysOn, 4, Clamp | Alarm, 1},
        ReMoldClosingCase{"levelJudgedOnceTheInputFell", kStandard, false, false, kDuringTheDelay, 4, Clamp | Alarm, 1},
        ReMoldClosingCase{"cutOnAlarmJudgedOnceTheInputFell", kCutOnAlarm, false, false, kDuringTheDelay, 4,
                          Clamp | Alarm, 1},
        // B's edge after A's closing begins B: A's mould point ends unjudged, B is judged whole.
        ReMoldClosingCase{"levelClosedAndOpenedDuringTheDelay", kStandard, false, false,
                          kClosesAndOpensDuringTheDelay, 8, 0, 1},
        ReMoldClosingCase{"levelReDetectedOnceTheInputFell", kStandard, false, false, kDuringTheReDetection, 4,
                          Clamp | Alarm, 1}),
    CaseName());

// ---- one word per event ----

// A camera lost while the mould is closed, the mould opened while it is away (its edge kept), the
// camera back: the pass of its return starts the cycle, and no word releases clamping before that
// cycle's mould verdict, whatever the camera hold waited for.
struct ReturnCase
{
    const char* name;
    bool external;       // the external trigger
    bool afterAStart;    // the mould closed at a start that started no cycle, else after a good cycle
};
CASE_PRINTS_ITS_NAME(ReturnCase);

class CameraReturnTest : public HoldTest, public ::testing::WithParamInterface<ReturnCase>
{
protected:
    void pictures(bool on)
    {
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(cams.deliver(c, on));
    }
};

TEST_P(CameraReturnTest, NoWordReleasesBeforeTheVerdictOfTheCycleItStarts)
{
    const ReturnCase rc = GetParam();
    para.trigInDelay[0] = 3;
    para.trigInDelay[1] = 5;
    para.extTrigger = rc.external ? 1 : 0;
    para.stopClampOnStop = 2;
    if (rc.external)
        pictures(false);
    if (rc.afterAStart) {
        cycle.StopDetect();
        cycle.StartDetect();
        passes(2);
    } else {
        setInputs(1);
        if (rc.external)
            pictures(true);
        passes(1);
        if (rc.external)
            pictures(false);
        settle();
        setInputs(0);
        passes(2);
    }
    ASSERT_EQ(published() & Clamp, 0);

    cams[0].cameraAlive = false;
    cycle.LostCameraInterlock();
    passes(2);
    ASSERT_EQ(published() & Clamp, Clamp);
    setInputs(1);  // the mould opens while the camera is away
    if (rc.external)
        pictures(true);
    passes(2);
    watchTheMouldVerdict(true, true);
    words.clear();
    cams[0].cameraAlive = true;
    passes(1);
    if (rc.external)
        pictures(false);
    settle();
    passes(2);
    EXPECT_GE(wordsAtMould, 0) << "the opening was judged";
    EXPECT_FALSE(releasedBeforeTheMouldVerdict()) << ::testing::PrintToString(words);
    EXPECT_EQ(published() & Clamp, 0);
}

INSTANTIATE_TEST_SUITE_P(Holds, CameraReturnTest,
                         ::testing::Values(ReturnCase{"afterAGoodCycle", false, false},
                                           ReturnCase{"afterAStart", false, true},
                                           ReturnCase{"externalTrigger", true, false},
                                           ReturnCase{"externalTriggerAfterAStart", true, true}),
                         CaseName());

// The region check after a learning is asked once the step is over: while its box (a login) is up,
// every hold reaches the board at once, the learning's own and a camera's; no cycle starts before
// the check has run.
TEST_F(HoldTest, WhileTheRegionCheckIsUpEveryHoldReachesTheBoard)
{
    para.cutClampOnAlarm = 1;  // the cycle itself holds nothing before its mould verdict
    cycle.Resample(numCamera);
    BoxWords seen;
    int judgedInTheBox = -1;
    hooks.onCheckArea = [&] {
        boxWithALostCamera(seen, [&] {
            passes(2);
            setInputs(0);
            passes(2);
            setInputs(1);  // another opening while the box is up
            passes(2);
            settle();
            judgedInTheBox = cams.detections.size();
        });
    };
    setInputs(1);
    passes(1);  // both points learn
    settle();
    QCoreApplication::processEvents();
    ASSERT_EQ(hooks.checkAreas, 1);
    EXPECT_EQ(seen.atTheBox & Clamp, Clamp) << "the learning's hold";
    EXPECT_EQ(seen.afterTheLoss & Clamp, Clamp) << "a camera lost while the box is up";
    EXPECT_EQ(judgedInTheBox, 0) << "no cycle before the check";
    EXPECT_EQ(cams.reTrainImages.size(), 4);
    EXPECT_FALSE(host.areaCheckDue);
}

// The safety door's check runs at its closing, a delay running or not; but while the region check
// after a learning is still to run no edge is taken, the door's neither: it checks nothing.
TEST_F(HoldTest, TheDoorsClosingWhileTheRegionCheckIsUpChecksNothing)
{
    para.doorTrigger = 1;
    const LogLines notTaken(QStringLiteral("input 1: edge not taken, the region check after learning"));
    cycle.Resample(numCamera);
    int judgedInTheBox = -1;
    hooks.onCheckArea = [&] {
        const int before = cams.detections.size();
        setInputs(1 | 2);  // the door closes while the box is up
        passes(2);
        settle();
        judgedInTheBox = cams.detections.size() - before;
    };
    setInputs(1);
    passes(1);  // both points learn
    settle();
    QCoreApplication::processEvents();
    ASSERT_EQ(hooks.checkAreas, 1);
    EXPECT_EQ(judgedInTheBox, 0) << "the door's check ran before the region check";
    EXPECT_EQ(notTaken.lines().size(), 1);
}

// The safety door closes in the pass that asks the mould's Re-Mold re-detection still to be asked:
// that re-detection is the door's check, named so before its verdict, and judged at once on the
// pictures grabbed after the door's edge.
TEST_F(HoldTest, TheDoorsPassNamesTheReMoldItAsksAsItsCheck)
{
    para.doorTrigger = 1;
    para.reMoldTimes = 2;
    para.trigInDelay[0] = para.trigInDelay[1] = 0;
    verdicts(true, false);
    const LogLines log(QStringLiteral("the re-detection of point Mold: "));
    setInputs(1);
    passes(2);  // the mould's NG, and its first re-detection judged NG: the second is still to be asked
    ASSERT_EQ(log.lines().filter(QStringLiteral(": judged NG")).size(), 1);
    ASSERT_LT(cycle.opening().reDetect.point, 0);
    ASSERT_NE(cycle.opening().reCheckActive, 0);
    setInputs(1 | 2);  // the door closes
    passes(1);
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("the re-detection of point Mold: judged as the safety door's check"));
    EXPECT_EQ(lines[2], QStringLiteral("the re-detection of point Mold: judged NG"));
    EXPECT_EQ(hooks.alarmStarts.size(), 1);
}

// The safety door's edge taken while the product's NG alarm stands re-detects the product; the
// door's check of the mould is held by the alarm only while its opening lasts and an edge is taken
// at all. Its edge in its debounce when the mould closes, or when the editor opens on learnt
// templates (the region check still to run): no check of the mould is kept, nothing holds the
// clamp for it, and the log does not say it is held.
struct DoorInProductAlarmCase
{
    const char* name;
    bool mouldCloses;  // else the region check after a learning comes
};

class DoorInProductAlarmTest : public HoldTest, public ::testing::WithParamInterface<DoorInProductAlarmCase>
{
protected:
    // The debounces that run end, as their timers would.
    void endDebounces()
    {
        for (int i = 0; i < 8; ++i)
            if (host.debounceTimers[i]->isActive())
                cycle.TimerCheckInput(i);
    }
};

TEST_P(DoorInProductAlarmTest, KeepsNoDoorsCheckOfTheMould)
{
    const DoorInProductAlarmCase dc = GetParam();
    para.doorTrigger = 1;
    para.noEjectorCtrl = 1;  // the product's NG holds nothing itself
    para.debounceTime = 2;
    para.trigInDelay[0] = para.trigInDelay[1] = 0;
    verdicts(false, true);
    const LogLines held(QStringLiteral("the safety door's check held"));
    setInputs(1);
    passes(1);
    endDebounces();
    passes(1);
    settle();
    ASSERT_EQ(host.resultState, ResultState::NgAlarmStop);
    ASSERT_EQ(host.currentDetect, 0);
    setInputs(1 | 2);  // the door closes: its edge in its debounce
    passes(1);
    ASSERT_TRUE(host.debounceTimers[1]->isActive());
    if (dc.mouldCloses) {
        setInputs(2);
        for (int i = 0; i < 100 && cycle.opening().lasts(); ++i)
            passes(1);
        ASSERT_FALSE(cycle.opening().lasts());
    } else {
        gFromTrain = 1;  // the editor opened on the learnt templates
    }
    endDebounces();
    ASSERT_TRUE(host.latchedInputs[1]);
    passes(1);
    ASSERT_FALSE(host.latchedInputs[1]) << "the pass did not take the door's edge";
    gFromTrain = 0;
    EXPECT_EQ(host.resultState, ResultState::NgAlarmStop);
    EXPECT_EQ(held.count(), 0) << held.lines().join('\n').toStdString();
    EXPECT_FALSE(cycle.opening().doorEdge);
    const bool doorsCheckHolds = (host.gate.holds & CycleState::HoldCycle) != 0
                                 && host.gate.causes[0].startsWith(QLatin1String("the safety door's check"));
    EXPECT_FALSE(doorsCheckHolds) << "the clamp held by: " << host.gate.causes[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Moments, DoorInProductAlarmTest,
                         ::testing::Values(DoorInProductAlarmCase{"theMouldClosed", true},
                                           DoorInProductAlarmCase{"theRegionCheckStillToRun", false}),
                         CaseName());

// The editor opens on an NG alarm once the alarm's word is out: while its opening asks the operator
// (a notice, the login: a nested event loop), the alarm's clamp and output are on the board, and a
// camera lost meanwhile holds the clamp in a word of its own.
TEST_F(HoldTest, WhileTheAlarmEditorsBoxIsUpEveryHoldReachesTheBoard)
{
    para.cutClampOnAlarm = 1;  // nothing holds the clamp before the mould verdict
    verdicts(true, false);
    BoxWords seen;
    hooks.onEditorReset = [&] { boxWithALostCamera(seen, [&] { passes(3); }); };
    pulseInput(0);
    ASSERT_EQ(hooks.editorResets, 1);
    EXPECT_EQ(seen.atTheBox, Clamp | Alarm) << "the alarm's word";
    EXPECT_EQ(seen.afterTheLoss & Clamp, Clamp) << "a camera lost while the box is up";
    EXPECT_EQ(host.resultState, ResultState::NgAlarmStop);
    EXPECT_EQ(logical(), Clamp | Alarm);
}

// The safety door opens in the pass that reads the mould open: one word, with the alarm off and the
// new cycle's interlocks.
// Whether detection was stopped by the operator is known from the operator's Stop Detection, not
// read from what the screen shows: a page that writes its own result state over an NG alarm's stop
// does not turn the alarm's stop into the operator's, whose rule would release the clamp.
TEST_F(HoldTest, AnAlarmsStopIsNeverTheOperators)
{
    verdicts(true, false);
    pulseInput(0);
    ASSERT_EQ(host.resultState, ResultState::NgAlarmStop);
    ASSERT_EQ(host.runState, RunState::Stopped);
    words.clear();
    host.resultState = ResultState::AreaSetting;  // a page's state over the alarm's stop
    passes(2);
    EXPECT_FALSE(host.operatorStopped());
    EXPECT_FALSE(releases()) << ::testing::PrintToString(words);
    host.resultState = ResultState::NgAlarmStop;
    cycle.SlotStartStop();  // the operator's Stop Detection: its own rule
    ASSERT_EQ(host.runState, RunState::Detecting);
    cycle.SlotStartStop();
    ASSERT_EQ(host.runState, RunState::Stopped);
    EXPECT_TRUE(host.operatorStopped());
    EXPECT_EQ(logical() & Clamp, 0);
}

// Detection resumed after the operator's stop without a start (the editor opened from the cycle
// returning, BackTrain): an NG alarm that comes then stops detection as the cycle's, and its clamp
// holds.
TEST_F(HoldTest, AnAlarmAfterAStopResumedWithoutAStartIsTheCycles)
{
    cycle.StopDetect();
    ASSERT_TRUE(host.operatorStopped());
    cycle.BackTrain();
    ASSERT_EQ(host.runState, RunState::Detecting);
    verdicts(true, false);
    pulseInput(0);
    ASSERT_EQ(host.resultState, ResultState::NgAlarmStop);
    EXPECT_FALSE(host.operatorStopped());
    passes(2);
    EXPECT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm);
}

// The same resumed detection, its parameters then unusable: the pass that stops it is the cycle's,
// and its clamp holds.
TEST_F(HoldTest, AStopWithoutParametersAfterAStopResumedWithoutAStartIsTheCycles)
{
    cycle.StopDetect();
    ASSERT_TRUE(host.operatorStopped());
    cycle.BackTrain();
    ASSERT_EQ(host.runState, RunState::Detecting);
    host.withoutParameters = true;
    host.withoutParametersCause = QStringLiteral("PARAM.db unusable");
    passes(1);
    ASSERT_EQ(host.runState, RunState::Stopped);
    EXPECT_FALSE(host.operatorStopped());
    EXPECT_EQ(logical() & Clamp, Clamp);
}

TEST_F(HoldTest, TheDoorsOpeningGoesOutWithTheWordOfItsPass)
{
    para.ngMoldClose = 1;  // a mould NG pulses clamp and alarm
    para.clampPulse = 50;
    para.trigInDelay[0] = 3;
    para.trigInDelay[1] = 5;
    verdicts(true, false);
    setInputs(2);  // the door closed
    passes(1);
    setInputs(2 | 1);
    passes(1);
    settle();
    ASSERT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm);
    setInputs(2);
    passes(1);
    words.clear();
    setInputs(1);  // the door open and the mould open, read in one pass
    cycle.Run();
    EXPECT_EQ(words, QVector<int>{Clamp | Eject});
}

// ---- mould NG pulses ----

// Mould NG pulses the clamp (int 122): a camera hold ends once the held point is judged again; an
// OK leaves clamping released.
struct PulseHoldCase
{
    const char* name;
    bool lostAfterTheVerdict;  // else silent during the mould delay
    int judged;                // detections of the cycle, the second judgement included
};
CASE_PRINTS_ITS_NAME(PulseHoldCase);

class MouldPulseHoldTest : public HoldTest, public ::testing::WithParamInterface<PulseHoldCase>
{
};

TEST_P(MouldPulseHoldTest, TheCameraHoldEndsWithTheHeldPointsVerdict)
{
    const PulseHoldCase pc = GetParam();
    para.ngMoldClose = 1;
    para.clampPulse = 5;
    para.trigInDelay[0] = 3;
    para.trigInDelay[1] = 5;
    setInputs(1);
    cycle.Run();
    if (pc.lostAfterTheVerdict) {
        settle();
        ASSERT_EQ(logical() & Clamp, 0);
        blip(0);
    } else {
        ticks(4);  // the product point judged
        ASSERT_TRUE(cams.deliver(0, false));
        settle();
        ASSERT_EQ(logical() & Clamp, Clamp);
        ASSERT_EQ(hooks.records.filter("delivers no new pictures"), QStringList{kSilent1});
        ASSERT_TRUE(cams.deliver(0, true));
        passes(1);
        settle();
    }
    endPulses();
    EXPECT_EQ(cams.detections.size(), pc.judged);
    EXPECT_EQ(logical() & Clamp, 0);
}

INSTANTIATE_TEST_SUITE_P(Holds, MouldPulseHoldTest,
                         ::testing::Values(PulseHoldCase{"silentDuringTheDelay", false, 4},
                                           PulseHoldCase{"lostAfterTheVerdict", true, 6}),
                         CaseName());

// ---- alarm answers and resets inside a running cycle ----

// An answer to an alarm that ended by itself meanwhile, and learning's start, come while the next
// cycle's mould point runs its delay: nothing is judged early, nothing released before it.
struct LateAnswerCase
{
    const char* name;
    std::function<bool(MouldCycle&, int alarm)> act;  // false: refused
    bool refused;
};
CASE_PRINTS_ITS_NAME(LateAnswerCase);

class LateAnswerTest : public HoldTest, public ::testing::WithParamInterface<LateAnswerCase>
{
};

TEST_P(LateAnswerTest, KeepsTheRunningPointsMoment)
{
    const LateAnswerCase lc = GetParam();
    para.trigInDelay[0] = 10;
    para.trigInDelay[1] = 50;  // the mould point 6.0 s after the edge
    para.ngReleaseOut = 1;
    para.out4Pulse = 10;
    verdicts(true, false);
    pulseInput(0);
    settle();
    ASSERT_EQ(host.resultState, ResultState::NgAlarmStop);
    const int alarm = host.alarmId;  // the alarm the operator is asked about
    cycle.SlotClearNGAlarm();  // the alarm ends by itself
    ASSERT_NE(host.resultState, ResultState::NgAlarmStop);
    verdicts(true, true);
    endPulses();
    watchTheMouldVerdict(true, true);
    words.clear();
    cams.detections.clear();
    pulseInput(0);
    ticks(3);
    EXPECT_EQ(lc.act(cycle, alarm), !lc.refused);
    EXPECT_EQ(ticks(200), 57) << "the mould point's moment";
    EXPECT_EQ(cams.detections.size(), 4);
    EXPECT_FALSE(releasedBeforeTheMouldVerdict()) << ::testing::PrintToString(words);
    EXPECT_EQ(logical() & Clamp, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LateAnswerTest,
    ::testing::Values(LateAnswerCase{"dontDetectAll", [](MouldCycle& c, int a) { return c.DontDetectAll(1, a); }, true},
                      LateAnswerCase{"dontDetectOne", [](MouldCycle& c, int a) { return c.DontDetect(0, 1, a); }, true},
                      LateAnswerCase{"reDetect", [](MouldCycle& c, int a) { return c.ReDetectPoint(1, a); }, true},
                      LateAnswerCase{"templateAdded", [](MouldCycle& c, int a) { return c.TemplateAdded(0, 1, a); }, true},
                      LateAnswerCase{"resetRun",
                                     [](MouldCycle& c, int) {
                                         c.ResetRun();
                                         return true;
                                     },
                                     false}),
    CaseName());

// The answer to an alarm that ended by itself comes while the next alarm stands: it does nothing
// to that alarm (nothing skipped, judged again or recorded, clamping and the alarm held); the
// answer to the alarm standing resolves it.
class NextAlarmTest : public HoldTest, public ::testing::WithParamInterface<LateAnswerCase>
{
};

TEST_P(NextAlarmTest, AnAnswerBelongsToTheAlarmItWasAskedAbout)
{
    const LateAnswerCase lc = GetParam();
    mouldAlarmWithClearing();
    ASSERT_EQ(host.resultState, ResultState::NgAlarmStop);
    const int first = host.alarmId;
    cycle.SlotClearNGAlarm();  // the first alarm ends by itself
    pulseInput(0);             // the mould NG again: the second alarm
    ASSERT_EQ(host.resultState, ResultState::NgAlarmStop);
    const int second = host.alarmId;
    ASSERT_NE(second, first);
    const QStringList records = hooks.records;
    const int detections = cams.detections.size();
    const int saves = hooks.editorSaves;
    words.clear();

    EXPECT_FALSE(lc.act(cycle, first));
    passes(2);
    settle();
    EXPECT_EQ(host.resultState, ResultState::NgAlarmStop);
    EXPECT_EQ(hooks.editorSaves, saves) << "no edits settled for an alarm that ended";
    EXPECT_EQ(cams.detections.size(), detections);
    EXPECT_FALSE(cams[0].pointFlag[1]);
    EXPECT_EQ(hooks.records, records);
    EXPECT_FALSE(releases()) << ::testing::PrintToString(words);
    EXPECT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm);

    EXPECT_TRUE(lc.act(cycle, second));
}

INSTANTIATE_TEST_SUITE_P(Answers, NextAlarmTest,
                         ::testing::Values(LateAnswerCase{"dontDetectAll",
                                                          [](MouldCycle& c, int a) { return c.DontDetectAll(1, a); }, true},
                                           LateAnswerCase{"dontDetectOne",
                                                          [](MouldCycle& c, int a) { return c.DontDetect(0, 1, a); }, true},
                                           LateAnswerCase{"reDetect",
                                                          [](MouldCycle& c, int a) { return c.ReDetectPoint(1, a); }, true},
                                           LateAnswerCase{"templateAdded",
                                                          [](MouldCycle& c, int a) { return c.TemplateAdded(0, 1, a); },
                                                          true},
                                           // The automatic clearing timed for the first alarm.
                                           LateAnswerCase{"automaticClearing",
                                                          [](MouldCycle& c, int a) { return c.ClearNGAlarm(a); }, true}),
                         CaseName());

// The automatic clearing's time runs out while a save question of pending region edits is up: its
// own (the clearing asks it), or the editor's own (the clearing waits for the operator's answer, its
// alarm and clamp standing). Meanwhile its alarm ends by the program's own path (the safety door's
// re-detection) and the mould opens NG again: once answered, the clearing leaves that next alarm
// standing, with its clamp, its alarm output and its own clearing time.
struct ClearingQuestionCase
{
    const char* name;
    bool editorsQuestion;  // the editor's own question is up, else the clearing asks its own
};
CASE_PRINTS_ITS_NAME(ClearingQuestionCase);

class ClearingQuestionTest : public HoldTest, public ::testing::WithParamInterface<ClearingQuestionCase>
{
};

TEST_P(ClearingQuestionTest, TheAutomaticClearingClearsOnlyTheAlarmItWasTimedFor)
{
    const ClearingQuestionCase cc = GetParam();
    mouldAlarmWithClearing();
    ASSERT_EQ(host.resultState, ResultState::NgAlarmStop);
    const int first = host.alarmId;
    int second = -1;
    const auto meanwhile = [&] {
        verdicts(true, true);
        EXPECT_TRUE(cycle.ReDetectPoint(1, first));  // the door's re-detection
        passes(2);
        settle();
        EXPECT_NE(host.resultState, ResultState::NgAlarmStop) << "the first alarm ended";
        endPulses();
        verdicts(true, false);
        pulseInput(0);  // the mould closes and opens NG again
        second = host.alarmId;
    };
    ASSERT_TRUE(host.clearAlarmTimer->isActive());
    if (cc.editorsQuestion) {
        hooks.saveQuestionUp = true;
        cycle.SlotClearNGAlarm();  // the first alarm's clearing time ran out
        ASSERT_EQ(hooks.afterSaveQuestion.size(), 1u);
        EXPECT_TRUE(host.alarmStanding(first)) << "while the operator decides";
        EXPECT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm);
        meanwhile();
        hooks.answerSaveQuestion();
        EXPECT_EQ(hooks.editorSaves, 0) << "the operator's answer settled the edits";
    } else {
        bool asked = false;
        hooks.onEditorSave = [&] {
            if (asked)
                return;  // a save of the nested events answers at once
            asked = true;
            QEventLoop question;
            QTimer::singleShot(0, &question, [&] {
                meanwhile();
                question.quit();
            });
            question.exec();
        };
        cycle.SlotClearNGAlarm();  // the first alarm's clearing time ran out
        ASSERT_EQ(hooks.editorSaves, 1);
    }
    ASSERT_NE(second, first);
    words.clear();
    passes(2);
    EXPECT_TRUE(host.alarmStanding(second));
    EXPECT_TRUE(host.clearAlarmTimer->isActive()) << "the second alarm's own clearing time";
    EXPECT_EQ(hooks.records.count("All cameras do not detect this mold"), 0);
    EXPECT_FALSE(releases()) << ::testing::PrintToString(words);
    EXPECT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm);
}

INSTANTIATE_TEST_SUITE_P(Questions, ClearingQuestionTest,
                         ::testing::Values(ClearingQuestionCase{"itsOwn", false},
                                           ClearingQuestionCase{"theEditorsOwn", true}),
                         CaseName());

// Resampling between the product and the mould point: the next product point learns, and the start
// that follows the learning leaves the mould point's delay running.
TEST_F(HoldTest, LearningsStartKeepsTheMouldPointsMoment)
{
    para.trigInDelay[0] = 10;
    para.trigInDelay[1] = 50;
    pulseInput(0);
    ticks(12);
    ASSERT_EQ(cams.detections.size(), 2);
    cycle.Resample(numCamera);
    settle();  // the mould point learns
    ASSERT_EQ(cams.detections.size(), 2);
    cams.detections.clear();
    pulseInput(0);
    const int learnt = ticks(11);  // the product point learns
    QCoreApplication::processEvents();  // the region check it asks for
    EXPECT_EQ(hooks.checkAreas, 1);
    EXPECT_EQ(learnt + ticks(200), 60) << "the mould point's moment";
    EXPECT_EQ(cams.detections.size(), 2);  // the mould point, detected
}

// ---- a manual check ----

// A manual mould check is refused while a point of the running cycle is busy, and the points keep
// what they were started with: while the product point runs its delay (before the mould stage's
// input has started its point, the check is taken); while the cycle is held for a lost camera (the
// held points are judged once each, the mould point after its whole delay); and when the safety
// door's check, started in the very pass that would run a check taken before, waits for its pictures.
enum class Busy { Delay, HeldForACamera, DoorCheckInThePass };

struct ManualCase
{
    const char* name;
    int type;
    Busy busy;
};
CASE_PRINTS_ITS_NAME(ManualCase);

class ManualCheckTest : public HoldTest, public ::testing::WithParamInterface<ManualCase>
{
};

TEST_P(ManualCheckTest, RefusedWhileAPointOfTheCycleIsBusy)
{
    const ManualCase mc = GetParam();
    const QStringList refused{mouldcycle::text(758)};
    switch (mc.busy) {
    case Busy::Delay:
        para.semiAuto = 1;
        machine(mc.type);
        para.trigInDelay[0] = 30;
        setInputs(1);
        cycle.Run();
        ASSERT_TRUE(host.delayTimers[0]->isActive());
        hooks.warnings.clear();
        cycle.SlotManualTrig(1);
        EXPECT_EQ(hooks.warnings, refused);
        passes(2);
        EXPECT_TRUE(cams.detections.isEmpty());
        EXPECT_FALSE(releases());

        settle();  // the product point
        ASSERT_EQ(cams.detections.size(), 2);
        hooks.warnings.clear();
        cycle.SlotManualTrig(1);
        EXPECT_TRUE(hooks.warnings.isEmpty());
        passes(1);
        settle();
        EXPECT_EQ(cams.detections.size(), 4);
        break;
    case Busy::HeldForACamera:
        para.trigInDelay[0] = 3;
        para.trigInDelay[1] = 5;
        setInputs(1);  // the mould opens, and stays open
        cycle.Run();
        cams[1].cameraAlive = false;
        cycle.LostCameraInterlock();
        hooks.warnings.clear();
        cycle.SlotManualTrig(1);
        EXPECT_EQ(hooks.warnings, refused);
        EXPECT_EQ(host.pendingPoint, gDNum);
        cams[1].cameraAlive = true;
        cycle.Run();
        EXPECT_EQ(settle(), 8);
        EXPECT_EQ(cams.detections.size(), 4);
        EXPECT_EQ(words, (QVector<int>{Clamp | Eject, Clamp, 0}));
        break;
    case Busy::DoorCheckInThePass:
        para.doorTrigger = 1;
        openingJudged();
        cycle.SlotManualTrig(1);  // taken: nothing of the cycle is busy
        ASSERT_EQ(host.pendingPoint, 1);
        ASSERT_TRUE(cams.deliver(1, false));
        hooks.warnings.clear();
        setInputs(1 | 2);  // the door closes: its check starts in this pass and waits for camera 2
        cycle.Run();
        EXPECT_EQ(hooks.warnings.filter(mouldcycle::text(758)), refused);
        EXPECT_EQ(host.retrainState, 0) << "the manual check ran beside the door's";
        ASSERT_TRUE(cams.deliver(1, true));
        settle();
        EXPECT_EQ(cams.detections.size(), 2);  // the door's check, once
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, ManualCheckTest,
                         ::testing::Values(ManualCase{"standardSemiAutoDelay", 0, Busy::Delay},
                                           ManualCase{"twoColourDelay", 1, Busy::Delay},
                                           ManualCase{"heldForACamera", 0, Busy::HeldForACamera},
                                           ManualCase{"doorCheckInThePass", 0, Busy::DoorCheckInThePass}),
                         CaseName());

// A manual check the cycle cannot run now is refused now, with its reason: while the production
// count's stop stands, and while detection is stopped. Nothing of it stays to run after the
// confirmation or at the next start.
struct ManualRefusalCase
{
    const char* name;
    bool production;  // else detection stopped by the operator
};
CASE_PRINTS_ITS_NAME(ManualRefusalCase);

class ManualRefusalTest : public HoldTest, public ::testing::WithParamInterface<ManualRefusalCase>
{
};

TEST_P(ManualRefusalTest, RefusedWhileTheCycleCannotRunIt)
{
    const ManualRefusalCase mc = GetParam();
    para.okMoldLimit = 1;
    if (mc.production) {
        pulseInput(0);  // the count reached
        ASSERT_EQ(host.productionAlarm, 1);
    } else {
        cycle.StopDetect();
    }
    const int detections = cams.detections.size();
    hooks.warnings.clear();
    cycle.SlotManualTrig(1);
    EXPECT_EQ(hooks.warnings, QStringList{mouldcycle::text(mc.production ? 763 : 764)});
    EXPECT_EQ(host.pendingPoint, gDNum);
    passes(2);
    if (mc.production)
        cycle.ProductionAlarmConfirmed();
    else
        cycle.StartDetect();
    passes(3);
    settle();
    EXPECT_EQ(cams.detections.size(), detections) << "the check ran after all";
}

INSTANTIATE_TEST_SUITE_P(States, ManualRefusalTest,
                         ::testing::Values(ManualRefusalCase{"productionStop", true},
                                           ManualRefusalCase{"stopped", false}),
                         CaseName());

// The operator's yes to a start or a stop is not carried out when an alarm or a page came up
// while the question was up, even one that has ended by the yes (an alarm the automatic clearing
// ended, the region check after a learning); the operator is told why. Stop Detection's question
// notes what stands when it is asked: the alarm that stood then (detection running on after End
// Set), ended meanwhile or not, leaves the yes to stop detection as asked.
enum class Meanwhile { AnAlarm, AnAlarmThatEnded, TheRegionCheck, ThePage, TheAskedAlarmEnds, TheAskedAlarmStands };
struct StaleYesCase
{
    const char* name;
    bool stopping;  // the question of the stop, else of the start
    Meanwhile meanwhile;
    bool carriedOut;
};
CASE_PRINTS_ITS_NAME(StaleYesCase);

class StaleYesTest : public HoldTest, public ::testing::WithParamInterface<StaleYesCase>
{
};

TEST_P(StaleYesTest, TheOperatorIsToldWhyNothingHappened)
{
    const StaleYesCase yc = GetParam();
    para.extTrigger = yc.stopping ? 0 : 1;
    para.stopClampOnStop = 1;
    if (!yc.stopping) {
        cycle.StopDetect();
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(cams.deliver(c, false));
        setInputs(1);  // the mould open without its pictures: the start asks
        passes(2);
    }
    verdicts(true, false);
    const bool asked = yc.meanwhile == Meanwhile::TheAskedAlarmEnds || yc.meanwhile == Meanwhile::TheAskedAlarmStands;
    if (asked) {
        pulseInput(0);  // a mould NG: the alarm stop
        ASSERT_EQ(host.resultState, ResultState::NgAlarmStop);
        cycle.BackTrain();  // End Set: detection runs on, the NG and its alarm stand
        ASSERT_EQ(host.runState, RunState::Detecting);
    }
    if (yc.meanwhile == Meanwhile::TheRegionCheck) {
        cycle.Resample(numCamera);  // the next opening's points learn
        verdicts(true, true);
    }
    hooks.whileAsked = [&] {
        switch (yc.meanwhile) {
        case Meanwhile::AnAlarm:
            pulseInput(0);
            break;
        case Meanwhile::AnAlarmThatEnded:
        case Meanwhile::TheAskedAlarmEnds:
            if (yc.meanwhile == Meanwhile::AnAlarmThatEnded)
                pulseInput(0);
            ASSERT_EQ(host.resultState, ResultState::NgAlarmStop);
            ASSERT_TRUE(cycle.DontDetectAll(1, host.alarmId));  // as the automatic clearing ends it
            break;
        case Meanwhile::TheRegionCheck:
            pulseInput(0);
            ASSERT_TRUE(host.areaCheckDue);
            QCoreApplication::processEvents();  // the region check comes up, and goes
            ASSERT_EQ(hooks.checkAreas, 1);
            break;
        case Meanwhile::ThePage:
            hooks.settings = true;  // the settings opened
            break;
        case Meanwhile::TheAskedAlarmStands:
            break;
        }
    };
    hooks.answer = true;
    hooks.warnings.clear();
    hooks.records.clear();
    cycle.SlotStartStop();
    if (yc.carriedOut) {
        EXPECT_TRUE(hooks.warnings.filter(mouldcycle::text(765)).isEmpty()) << qPrintable(hooks.warnings.join(" | "));
        EXPECT_EQ(hooks.records.filter(mouldcycle::text(141)).size(), 1);
        EXPECT_TRUE(host.operatorStopped());
        EXPECT_EQ(logical() & (Clamp | Alarm), Clamp) << "the stop's own rule";
        return;
    }
    EXPECT_EQ(hooks.warnings.filter(mouldcycle::text(yc.stopping ? 765 : 766)).size(), 1)
        << qPrintable(hooks.warnings.join(" | "));
    EXPECT_TRUE(hooks.records.filter(mouldcycle::text(yc.stopping ? 141 : 142)).isEmpty());
    if (!yc.stopping) {
        EXPECT_EQ(host.runState, RunState::Stopped);
    } else if (yc.meanwhile == Meanwhile::AnAlarm) {
        EXPECT_EQ(host.resultState, ResultState::NgAlarmStop);
        EXPECT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm);
    } else {
        EXPECT_EQ(host.runState, RunState::Detecting);
        EXPECT_FALSE(host.operatorStopped());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Questions, StaleYesTest,
    ::testing::Values(StaleYesCase{"stopDuringAnAlarm", true, Meanwhile::AnAlarm, false},
                      StaleYesCase{"stopDuringAnAlarmThatEnded", true, Meanwhile::AnAlarmThatEnded, false},
                      StaleYesCase{"stopDuringTheRegionCheck", true, Meanwhile::TheRegionCheck, false},
                      StaleYesCase{"stopWhenTheAskedAlarmEnded", true, Meanwhile::TheAskedAlarmEnds, true},
                      StaleYesCase{"stopWhileTheAskedAlarmStands", true, Meanwhile::TheAskedAlarmStands, true},
                      StaleYesCase{"startWithThePageOpen", false, Meanwhile::ThePage, false}),
    CaseName());

// Turntable, external trigger, Re-Mold 1, product delay 0.5 s, mould delay 0; the cameras show a
// defect. The mould's NG at the cycle start asks its re-detection, which waits for pictures (none
// come); the product's NG alarm comes meanwhile and holds it. Answered while the mould is open, the
// re-detection is asked again and ends without pictures: the mould's NG alarms. When the mould
// closes while the product's alarm stands, the mould's NG stands beside it (its record entry and
// its count, no alarm), and the answer to the product's alarm after the closing acts on the
// product: it releases nothing, the cycle's hold waiting for the next opening. When it was answered
// before the closing, no alarm stands beside which that NG could stand: it alarms as when its
// re-detections are spent.
enum class Answered { WithTheMouldOpen, BeforeTheClosing, AfterTheClosing };
struct BesideCase
{
    const char* name;
    Answered answered;
    int alarms;
    int entries;  // alarm entries in the record
    int word;     // clamp and alarm
};
CASE_PRINTS_ITS_NAME(BesideCase);

class BesideTest : public HoldTest, public ::testing::WithParamInterface<BesideCase>
{
};

TEST_P(BesideTest, TheMouldsReMoldNgStandsBesideTheProductsAlarmOnlyWhileItStands)
{
    const BesideCase bc = GetParam();
    para.extTrigger = 1;
    para.reMoldTimes = 1;
    machine(2, 0);
    para.trigInDelay[0] = 5;
    para.trigInDelay[1] = 0;
    verdicts(false, false);
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(cams.deliver(c, false));  // the cameras take pictures on the machine's trigger
    ASSERT_NO_FATAL_FAILURE(deliverOnce(3));  // the pictures start the cycle: the mould's NG at once
    setInputs(1);                             // the mould's input, its edge stood for by them
    passes(1);
    ASSERT_EQ(cycle.opening().reDetect.point, 1) << "the mould's re-detection waits for its pictures";
    ticks(5);
    ASSERT_EQ(hooks.alarmStarts.size(), 1) << "the product's NG alarm";
    ASSERT_EQ(cycle.opening().reMoldHeld, 1) << "it holds the mould's re-detection";
    if (bc.answered != Answered::AfterTheClosing) {
        ASSERT_TRUE(cycle.DontDetectAll(0, host.alarmId));
    }
    if (bc.answered == Answered::WithTheMouldOpen) {
        passes(2);
        settle();
        passes(2);
    } else {
        setInputs(0);  // the mould closes
        passes(3);
    }
    if (bc.answered == Answered::AfterTheClosing) {
        ASSERT_TRUE(cycle.DontDetectAll(0, host.alarmId));
        passes(2);
    }
    EXPECT_EQ(hooks.alarmStarts.size(), bc.alarms);
    EXPECT_EQ(hooks.records.filter(mouldcycle::text(152)).size(), bc.entries) << qPrintable(hooks.records.join(" | "));
    EXPECT_EQ(gFailNum[0], 2) << "the product's NG and the mould's";
    EXPECT_EQ(logical() & (Clamp | Alarm), bc.word) << ::testing::PrintToString(words);
}

INSTANTIATE_TEST_SUITE_P(Answers, BesideTest,
                         ::testing::Values(BesideCase{"withTheMouldOpen", Answered::WithTheMouldOpen, 2, 2,
                                                      Clamp | Alarm},
                                           BesideCase{"beforeTheClosing", Answered::BeforeTheClosing, 2, 2,
                                                      Clamp | Alarm},
                                           BesideCase{"afterTheClosing", Answered::AfterTheClosing, 1, 2, Clamp}),
                         CaseName());

// ---- the pulse hold keeps its style ----

// The clamp's NG pulse ends by what ends it in the style it was set in, whatever the style is when
// it ends: a switch of the style during the pulse leaves no hold behind, and a pulse's time never
// sets the timed cut.
struct StyleSwitchCase
{
    const char* name;
    bool pulseStyle;  // "OK and NG output pulses", else a mould NG pulses (int 122)
    int clampPulse;   // tenths; 0: in pulse style only an OK ends the pulse
};
CASE_PRINTS_ITS_NAME(StyleSwitchCase);

class StyleSwitchTest : public HoldTest, public ::testing::WithParamInterface<StyleSwitchCase>
{
};

TEST_P(StyleSwitchTest, APulseEndsAsItsStyleEndsIt)
{
    const StyleSwitchCase sc = GetParam();
    para.okNgPulse = sc.pulseStyle ? 1 : 0;
    para.ngMoldClose = sc.pulseStyle ? 0 : 1;
    para.clampPulse = sc.clampPulse;
    verdicts(true, false);
    pulseInput(0);
    ASSERT_EQ(host.gate.holds & CycleState::HoldPulse, CycleState::HoldPulse);
    // Confirm in the settings: level style, no mould NG pulses, a timed cut after a mould OK.
    para.okNgPulse = 0;
    para.ngMoldClose = 0;
    para.cutClampTimed = 1;
    if (host.clampLockTimer->isActive())
        cycle.OutTimerNotAllowClose();
    EXPECT_EQ(host.gate.holds & CycleState::HoldCut, 0) << "a pulse's time cut the clamp";
    para.cutClampTimed = 0;
    verdicts(true, true);
    for (int n = 0; n < 3; ++n)
        pulseInput(0);
    EXPECT_EQ(host.gate.holds, 0);
    EXPECT_EQ(logical() & Clamp, 0);
}

INSTANTIATE_TEST_SUITE_P(Styles, StyleSwitchTest,
                         ::testing::Values(StyleSwitchCase{"pulseStyle", true, 5},
                                           StyleSwitchCase{"pulseStyleWithoutAClampTime", true, 0},
                                           StyleSwitchCase{"mouldNgPulse", false, 5}),
                         CaseName());

// A mould NG pulses clamp and alarm (int 122) with no clamp time to end the pulse: the next OK of
// the mould point ends it.
TEST_F(HoldTest, AMouldNgPulseWithoutAClampTimeEndsWithTheNextMouldOk)
{
    para.ngMoldClose = 1;
    para.clampPulse = 0;
    verdicts(true, false);
    pulseInput(0);
    ASSERT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm);
    verdicts(true, true);
    pulseInput(0);
    EXPECT_EQ(logical() & (Clamp | Alarm), 0);
    EXPECT_EQ(host.gate.holds, 0);
}

// ---- the external trigger's mould input ----

// With no mould-open input wired (none ever seen on), each set of pictures is an opening of its
// own: a camera that delivered a picture of one set begins the next with its next picture, and
// each set is judged by a cycle of its own.
TEST_F(HoldTest, WithoutAMouldInputEachSetOfPicturesIsAnOpening)
{
    para.extTrigger = 1;
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(cams.deliver(c, false));
    passes(1);
    cams.detections.clear();
    for (int set = 1; set <= 2; ++set) {
        ASSERT_NO_FATAL_FAILURE(picture(0));
        ASSERT_NO_FATAL_FAILURE(picture(1));
        settle();
        EXPECT_EQ(cams.detections.size(), 4 * set);
        EXPECT_EQ(gAllCycleNum[0], set);
    }
}


// After a released cycle the mould-open input goes off shorter than a closing takes (0.1 s, or the
// input's debounce time when that is longer) and on again: the opening goes on, its pictures stay,
// the edge starts no cycle and nothing is counted twice; a real closing still forgets the opening's
// pictures and the next opening is judged. One set of pictures starts one cycle: a second set
// every camera delivers while the mould point's delay runs (the opening's trigger twice) is that
// cycle's, and starts no cycle once the delay ended.
struct BlipCase
{
    const char* name;
    int debounce;             // tenths
    int offMs;                // the input's off; 0: none
    bool secondSet = false;   // every camera delivers again while the mould point's delay runs
};
CASE_PRINTS_ITS_NAME(BlipCase);

class BlipTest : public HoldTest, public ::testing::WithParamInterface<BlipCase>
{
protected:
    void deliverAll(bool on)
    {
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(cams.deliver(c, on));
    }
    // The mould opens with both cameras' pictures of the opening: the passes that read it, the
    // debounce of the input ended as its timer ends it.
    void openWithPictures()
    {
        ASSERT_NO_FATAL_FAILURE(deliverAll(true));
        setInputs(1);
        cycle.Run();
        ASSERT_NO_FATAL_FAILURE(deliverAll(false));
        for (int i = 0; i < 8; ++i)
            if (host.debounceTimers[i]->isActive())
                cycle.TimerCheckInput(i);
        cycle.Run();
    }
};

TEST_P(BlipTest, AnOffShorterThanAClosingIsNoClosing)
{
    const BlipCase bc = GetParam();
    para.extTrigger = 1;
    para.debounceTime = bc.debounce;
    para.trigInDelay[0] = 3;
    para.trigInDelay[1] = 5;
    ASSERT_NO_FATAL_FAILURE(deliverAll(false));
    passes(1);
    ASSERT_NO_FATAL_FAILURE(openWithPictures());
    if (bc.secondSet) {
        ticks(4);
        ASSERT_EQ(cams.detections.size(), 2);  // the product point; the mould point's delay runs
        ASSERT_NO_FATAL_FAILURE(deliverAll(true));
        cycle.Run();
        ASSERT_NO_FATAL_FAILURE(deliverAll(false));
    }
    settle();
    ASSERT_EQ(cams.detections.size(), 4);
    ASSERT_EQ(logical() & Clamp, 0);
    words.clear();

    if (bc.offMs > 0) {
        setInputs(0);  // off shorter than a closing
        cycle.Run();
        clockMs += bc.offMs;
        setInputs(1);
        cycle.Run();
        for (int i = 0; i < 8; ++i)
            if (host.debounceTimers[i]->isActive())
                cycle.TimerCheckInput(i);
    }
    passes(8);
    settle();
    EXPECT_EQ(cams.detections.size(), 4);
    EXPECT_EQ(gAllCycleNum[0], 1);
    EXPECT_FALSE(host.gate.holds & CycleState::HoldCycle);
    EXPECT_EQ(logical() & Clamp, 0) << ::testing::PrintToString(words);

    setInputs(0);  // a real closing
    passes(4);
    ASSERT_NO_FATAL_FAILURE(openWithPictures());
    settle();
    EXPECT_EQ(cams.detections.size(), 8);
    EXPECT_EQ(gAllCycleNum[0], 2);
    EXPECT_EQ(logical() & Clamp, 0);
}

INSTANTIATE_TEST_SUITE_P(Debounces, BlipTest,
                         ::testing::Values(BlipCase{"noDebounce", 0, 40}, BlipCase{"debounce200ms", 2, 40},
                                           BlipCase{"longerThan100msWithinTheDebounce", 3, 200},
                                           BlipCase{"secondSetWhileTheMouldDelayRuns", 0, 0, true}),
                         CaseName());

// ---- pulse timers after the operator's stop ----

// Stop Detection ends the clamp-lock and NG-output pulses: a time-out that comes after it writes no
// output; the clamp stays as the stop left it.
struct StopPulseCase
{
    const char* name;
    std::function<void(WizardPara&)> mode;
    bool productNg;
};
CASE_PRINTS_ITS_NAME(StopPulseCase);

class StopPulseTest : public HoldTest, public ::testing::WithParamInterface<StopPulseCase>
{
};

TEST_P(StopPulseTest, NoPulseTimerWritesAfterTheStop)
{
    const StopPulseCase sc = GetParam();
    para.clampPulse = 20;
    para.ejectorPulse = 20;
    para.stopClampOnStop = 1;
    sc.mode(para);
    verdicts(!sc.productNg, sc.productNg);
    pulseInput(0);
    ASSERT_TRUE(host.clampLockTimer->isActive() || host.ngOutputTimer->isActive());
    hooks.answer = true;
    cycle.SlotStartStop();  // Stop Detection
    EXPECT_FALSE(host.clampLockTimer->isActive());
    EXPECT_FALSE(host.ngOutputTimer->isActive());
    EXPECT_FALSE(host.ejectLockTimer->isActive());
    const int word = published();
    ASSERT_EQ(word & Clamp, Clamp);
    words.clear();
    cycle.OutTimerNotAllowClose();  // time-outs already on their way
    cycle.OutTimerNotAllowThimble();
    cycle.OutTimerOutNG();
    EXPECT_TRUE(words.isEmpty()) << ::testing::PrintToString(words);
    EXPECT_EQ(published(), word);
}

INSTANTIATE_TEST_SUITE_P(
    Pulses, StopPulseTest,
    ::testing::Values(StopPulseCase{"pulseStyleNg", [](WizardPara& p) { p.okNgPulse = 1; }, false},
                      StopPulseCase{"mouldNgPulse", [](WizardPara& p) { p.ngMoldClose = 1; }, false},
                      StopPulseCase{"productNgPulse", [](WizardPara& p) { p.ngEjectorPulse = 1; }, true}),
    CaseName());

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QCoreApplication>(argc, argv);
}
