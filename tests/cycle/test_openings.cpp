// An opening is judged on its own pictures through every transition: the mould's closing, the
// operator's Stop Detection, a start into the open mould, the operator's "close unchecked" answer,
// the end of a camera hold and a re-detection's ask; on the machines with a mould stage's input
// (two-colour left and right mould, turntable left and right mould in semi-auto, standard machine in
// semi-auto), on the turntable's right mould (start input 3), started by the input and under the
// external trigger; and the guards that keep it so: the frame base of a second opening, the
// operator's re-detection through the closing, a product judged while the input is briefly off.
// Every row is held to the same four rules: the clamp is released only on an OK verdict of the
// mould point of the opening under way, judged on pictures of that opening (or by the operator's
// stop, with the mould closed, or for an opening the operator let close unchecked); each opening
// has every point judged on its own pictures and nothing judged on another's; every NG stands with
// its alarm, its record entry and its count; no camera is named as without pictures that owed none.

#include "cycle/cycletest.h"
#include "cycle/loglines.h"
#include "testmain.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QMap>

#include <functional>

namespace {

// A machine as the parameters choose it.
struct Machine
{
    int type;
    int moldSelect;
    bool semiAuto;
    int start = -1;  // the start input the mould opens with, -1: the mould in use's
};
const Machine kStandard{0, 0, false};
const Machine kStandardSemiAuto{0, 0, true};
const Machine kTwoColourLeft{1, 0, false};
const Machine kTwoColourRight{1, 1, false};
const Machine kTurntableLeftSemiAuto{2, 0, true};
const Machine kTurntableRightSemiAuto{2, 1, true};
const Machine kTurntableRight{2, 1, false};
const Machine kTurntableLeft{2, 0, false};
const Machine kTurntableBothMouldsRight{2, 2, false, 3};
const Machine kTurntableBothMoulds{2, 2, false, 0};

enum Trigger { kByInput, kExternal };

// What happens to the opening: the transition a row goes through.
enum Script {
    // Stop Detection while opening A's product delay runs, the mould closes while stopped, Start
    // Detection, the stage's input with the mould closed; then opening B with its own stage input.
    kStopInTheDelay,
    // The same, stopped once A's product was judged and its result display ended.
    kStopAfterTheDisplay,
    // Re-Mold 1: A's mould NG, its re-detection waits for camera 2; Stop Detection, the mould
    // closes while stopped, Start Detection; then opening B.
    kStopInTheReDetection,
    // Stop Detection in A's product delay (camera 1 delivered A's picture, camera 2 none), Start
    // Detection with A open answered yes (A may close unchecked), the stage's input in A; A closes;
    // then opening B.
    kStopThenCloseUnchecked,
    // Stop Detection in A's product delay, Start Detection with A still open; then A's stage input.
    kStopThenStartIntoTheOpening,
    // A's product NG; the operator's "Don't Detect" for every camera resolves its alarm and leaves
    // the mould slot to input 1.
    kResolvedProductAlarm,
    // Camera 2 lost in A's product delay; the stage's input comes while it is away; camera 2 back
    // with the mould open.
    kStageInputDuringACameraHold,
    // A: camera 2 delivers nothing (named), the mould closes. B: the start input and, 0.8 s later,
    // the stage's input come while camera 2 is held; then B's pictures.
    kHeldStartAndStageEdges,
    // Two openings whose pictures come 0.3 s before the start input.
    kPicturesBeforeTheStartInput,
    // Delays 0, the input's debounce 0.2 s: the pictures come, then the start input, judged once
    // its debounce ends.
    kPicturesBeforeADebouncedStartInput,
    // A's product NG alarm; Start Detection with A open: both cameras delivered A's pictures, so
    // nothing is asked and the start judges them again (A's product NG alarms again, answered); A's
    // stage input; A closes; then opening B.
    kStartFromAProductAlarm,
    // Re-Mold 2, cameras delivering: the mould NG, its re-detection 1 NG with input 0 on; input 0
    // falls before re-detection 2 is asked.
    kReMoldAskedAfterTheFall,
    // A cycle started by the pictures; input 0 on and off; the mould point judged NG (Re-Mold 1)
    // after the fall, before a closing's time; then the closing.
    kNgAfterTheFallByPictures,
    // Re-Mold 1 under the external trigger: the mould NG, its re-detection asked, and no picture
    // comes; then the closing.
    kReDetectionWithoutPictures,
    // Product detection off, a second opening: camera 1's picture, the stage's input, camera 2's
    // picture late, while the mould point waits for it.
    kSecondOpeningsFrameBase,
    // The mould NG alarm; the mould closes; the operator's "Don't Detect" for every camera.
    kDontDetectAllAtTheClosing,
    // The mould NG alarm; the operator's re-detection waits for camera 2's picture when the mould
    // closes; camera 2 delivers. Under the external trigger the operator's re-detection judges the
    // opening's pictures at once: the safety door's, which waits for the cameras' next pictures,
    // is the one that waits at the closing.
    kOperatorsReDetectionAtTheClosing,
    // Re-Mold 1: the product judged while input 0 is off for less than a closing, the mould NG
    // once it is back on.
    kProductJudgedInABlip,
    // A's product point waits for camera 2's picture; the stage's input comes meanwhile and starts
    // the mould slot's delay; camera 2 delivers, the product NG alarm; "Don't Detect" for every
    // camera.
    kProductNgWhileTheMouldWaits,
    // Camera 2 lost in A's product delay, the stage's input while it is away, camera 2 back: the
    // product NG alarm; "Don't Detect" for every camera.
    kProductNgAfterAHold,
    // A's product NG alarm; the stage's input comes during it; "Don't Detect" for every camera.
    kStageInputDuringTheProductAlarm,
    // A's product NG alarm (the stage's input during it, where there is one); the mould closes;
    // "Don't Detect" for every camera; then opening B.
    kProductAlarmAnsweredAfterTheClosing,
    // "Safety door trigger detection": A's product NG alarm answered ("Don't Detect" for every
    // camera); A closes; B's mould point is judged at the end of its whole delay from B's edge.
    kResolvedAlarmThenTheDoor,
    // Cameras streaming, product delay 0.5 s, mould delay 3.0 s: A opens and closes at +0.7 s, off
    // 1.5 s; B opens at +2.2 s, inside A's mould delay; B's mould shows a defect.
    kOpensAgainInsideTheDelay,
    // Pulse style, Resample: A's points learn; while the region check's box is up the mould closes
    // and B opens with its pictures.
    kPicturesDuringTheRegionCheck,
    // Camera 2 late (alive): A's product point waits for its picture when the mould closes; camera 2
    // delivers with the mould closed; then opening B.
    kWaitingAtTheClosing,
    // The pictures come while the start input of the mould in use is off (input 0 never on, or the
    // other mould's input on), the start input 0.3 s later where it comes.
    kPicturesWithoutTheStartInput,
    kPicturesWithTheOtherMouldsInput,
    // Camera 2 lost in A's product delay, A's stage input while it is away; A closes; B opens while
    // camera 2 is still away; camera 2 back: B's product, then B's own stage input.
    kStageEdgeOfAClosedOpening,
    // A's product OK; the mould closes; A's stage input with the mould closed; then opening B.
    kStageInputAfterTheClosing,
    // Both moulds' start inputs come in one pass: the first starts its cycle, the other's edge is
    // not taken while that cycle's delays run.
    kBothStartInputsInOnePass,
    // A's mould NG alarm; the operator's "Re-detected".
    kOperatorsReDetection,
    // Product delay 0, the start input and the stage's input read in one pass: A's product NG alarm
    // comes inside that pass; "Don't Detect" for every camera.
    kStartAndStageInOnePass,
    // A's mould NG alarm; the safety door closes (its pass asks the editor's re-detection); no
    // picture for 3 s, then the cameras' next pictures.
    kDoorReDetectionLate,
    // A's mould NG alarm; camera 2 lost; "Don't Detect" for every camera; camera 2 back.
    kDontDetectAllWhileACameraIsAway,
    // A's mould NG alarm; camera 2 silent; the operator's re-detection waits for it; "Don't Detect"
    // for every camera; camera 2 delivers again.
    kDontDetectAllWhileAReDetectionWaits,
    // A opens with its start input and is judged; that input goes off and the other mould-open
    // input (the other mould's, or the standard machine's input 2 with "separate Detection signal")
    // comes on 50 ms later: B; B closes.
    kOtherInputAfterTheFall,
    // "Separate Detection signal", product delay 0, mould delay 3.0 s: input 0, then input 2 (the
    // mould's delay starts); input 0 off for good, input 2 off 300 ms later; input 0 on again (B)
    // while A's mould delay runs; B's input 2.
    kSecondInputsClosing,
    // Delays 0, a debounce of 0.5 s, Re-Mold 1, the safety door's check: A's pictures (its mould
    // shows a defect) start its cycle; the door closes and the start input comes, both in their
    // debounce: the door's check and the start edge in one pass.
    kDoorAndTheStartEdgeInOnePass,
    // The safety door's check: mould delay 0, product delay 0.5 s; the mould judged OK at the edge;
    // the door closes during the product's delay (its check OK, or the mould now shows a defect).
    kDoorInTheProductsDelay,
    kDoorFindsADefectInTheProductsDelay,
    // ... and camera 2 delivers nothing then: the door's check waits for its picture, the mould's
    // OK from before the door releasing nothing meanwhile; then camera 2 delivers.
    kDoorsCheckWaitsInTheProductsDelay,
    // The safety door's check: product delay 0, mould delay 3.0 s; the door closes 0.5 s into the
    // mould's delay.
    kDoorInTheMouldsDelay,
    // A debounce of 0.5 s, delays 0.1 s, the pictures 0.1 s after the start input: three openings.
    kDebouncedInputAfterItsPictures,
    // A's mould NG alarm; A closes; B opens while it stands; the operator's "Re-detected" (or the
    // safety door's re-detection); B's pictures come.
    kOperatorsReDetectionOfTheNextOpening,
    kDoorsReDetectionOfTheNextOpening,
    // A judged OK and released; Stop Detection, Start Detection with A still open.
    kStartAfterItsPicturesJudged,
    // Re-Mold 1: A's mould NG, its re-detection waits; Stop Detection, Start Detection with A still
    // open.
    kStartAfterAStopInTheReDetection,
    // A's mould NG alarm; A closes and B opens (its pictures) while the alarm stands; the automatic
    // clearing, or the operator's "Re-detected" on B's pictures, resolves A's alarm.
    kClearingWithTheNextOpeningOpen,
    kReDetectedWithTheNextOpeningOpen,
    // The same with "OK number of mold" 1: the clearing's OK counts no mould, B's reaches the
    // production-count stop.
    kClearingReachesTheProductionCount,
    // A's product NG alarm; A closes; B opens with its stage's input while the alarm stands; "Don't
    // Detect" for every camera.
    kStageInputWithTheNextOpeningInTheAlarm,
    // The same, but B closes (its stage's input came) and C opens while the alarm stands; then C's
    // own stage input.
    kStageInputOfAnOpeningClosedInTheAlarm,
    // "NG skipped when the door opens": A's product NG alarm; A closes; B opens; the safety door
    // closes (the skip); then B's own stage input.
    kDoorSkipWithTheNextOpeningOpen,
    // Turntable, Re-Mold 1, product delay 0.5 s, mould delay 0: A's mould NG at the edge (its
    // re-detection to come); camera 2 lost holds the product's delay; A's input off and back within
    // a closing (the re-detection ends, its NG stands: the alarm). Camera 2 back during the alarm,
    // or once "Don't Detect" for every camera resolved it.
    kHeldByACameraThenByTheAlarm,
    kHeldByACameraThenByTheAlarmBackAfter,
    // Product delay 0.3 s, mould delay 0.5 s counted on from it: A's product NG alarm holds the
    // mould slot; "Don't Detect" for every camera: the mould point runs its own delay.
    kProductAlarmResumesTheMouldsOwnDelay,
    // A's mould NG alarm on camera 1 only; camera 2 lost; "Don't Detect" for camera 1 (its
    // re-detection); camera 2 back.
    kDontDetectOneCameraWithAnotherLost,
    // The safety door's check, delays 0: A's mould judged at the edge; A's input off for less than a
    // closing, the door closes meanwhile; the input back on.
    kDoorInAShortOff,
    // The safety door's check, product delay 0.5 s: A's mould judged at the edge; camera 2 lost holds
    // the product's delay; the door closes; camera 2 back.
    kDoorInACameraHold,
    // The safety door's check, Re-Mold 1, delays 0: A's mould NG on its pictures, its re-detection
    // asked (no picture comes); the door closes within the wait.
    kDoorWhileTheReMoldWaits,
    // The safety door's check with a debounce of 0.1 s, Resample: the door closes in the start input's
    // debounce; A's points learn (the region check due); the door's debounce ends while the region
    // check is still to run.
    kDoorInTheRegionCheck,
    // A debounce of 1.0 s: the start input and the stage's input come together; the start input off
    // for 0.95 s (its debounce starts again), the stage's debounce ends before the cycle begins.
    kStageEdgeInTheStartEdgesDebounce,
    // Re-Mold 1, product delay 0.1 s, mould delay 0: A's mould NG at the edge (its re-detection to be
    // asked at the next pass); the product judged OK first; then that pass, Stop Detection, or A's
    // input off.
    kProductOkBeforeTheReMoldIsAsked,
    kStopBeforeTheReMoldIsAsked,
    kFallBeforeTheReMoldIsAsked,
};

struct OpeningCase
{
    const char* name;
    Machine machine;
    Trigger trigger;
    Script script;
    // The detections, by the opening their pictures are of (A, B, ...; "-" before any), product and
    // mould: "A:P2M2 B:P2M2".
    const char* judged;
    int word;             // clamp and alarm at the end
    int alarms;           // NG alarms, each with its record entry
    int cycles;           // cycles counted
    int ngCycles;         // NG cycles counted
    int silent = 0;       // cameras named as delivering no pictures, bit per camera
    int mouldNgRuns = 0;  // the mould point NG on its first runs, OK from then on
    bool productNg = false;  // opening A's product NG
    std::function<void(WizardPara&)> mode = [](WizardPara&) {};
    int defectOf = -1;       // the opening whose mould shows a defect (every run NG)
};
CASE_PRINTS_ITS_NAME(OpeningCase);

const auto kCutOnAlarm = [](WizardPara& p) { p.cutClampOnAlarm = 1; };
const auto kPreCut = [](WizardPara& p) { p.preCut = 5; };
const auto kSeparateSignal = [](WizardPara& p) { p.separateSignal = 1; };

class OpeningTest : public CycleTest, public ::testing::WithParamInterface<OpeningCase>
{
protected:
    // The machine, its trigger and what is watched: the opening of each picture, of each detection
    // and each word that releases the clamp.
    void prepare(const OpeningCase& oc)
    {
        external = oc.trigger == kExternal;
        para.extTrigger = external ? 1 : 0;
        para.semiAuto = oc.machine.semiAuto ? 1 : 0;
        if (oc.script == kSecondOpeningsFrameBase || oc.script == kDoorAndTheStartEdgeInOnePass) {
            prodOffWanted = true;
            para.prodDetectOn = 0;
        }
        oc.mode(para);
        machine(oc.machine.type, oc.machine.moldSelect);
        para.trigInDelay[0] = 3;
        para.trigInDelay[1] = 5;
        const Machine& m = oc.machine;
        startInput = m.start >= 0 ? m.start : (m.type == 2 && m.moldSelect == 1) ? 3 : 0;
        stageInput = m.type == 1 ? (m.moldSelect == 1 ? 3 : 2) : (m.semiAuto ? 2 : -1);

        for (int c = 0; c < 2; ++c) {
            QObject::connect(&cams[c], &CameraChannel::grabbed, [this, c] {
                const int frame = cams[c].frameCount;
                if (!pictureOf[c].contains(frame))
                    pictureOf[c][frame] = opening;
            });
        }
        cams.verdict = [this, oc](int camera, int point) { return judge(oc, camera, point); };
        held = (logical() & Clamp) != 0;
        QObject::connect(port.get(), &ControlPort::sigIOChange, [this] { wordOut(); });
        if (external) {
            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE(cams.deliver(c, false));
            passes(1);
        }
    }

    bool judge(const OpeningCase& oc, int camera, int point)
    {
        const bool mould = point % 2 == 1;
        if (mould && camera == 0)
            ++mouldRuns;
        const int of = pictureOf[camera].value(cams[camera].frameCount, 0);
        const bool ok =
            mould ? mouldRuns > oc.mouldNgRuns && of != oc.defectOf && !defectNow : !(oc.productNg && of == 1);
        ++(mould ? judgedMould : judgedProduct)[of];
        if (mould) {
            // The cameras of one mould verdict come in camera order.
            if (lastMouldCamera < 0 || camera <= lastMouldCamera) {
                mouldVerdictOk = ok;
                mouldVerdictOf = of;
            } else {
                mouldVerdictOk = mouldVerdictOk && ok;
                mouldVerdictOf = mouldVerdictOf == of ? of : -1;
            }
            lastMouldCamera = camera;
        }
        return ok;
    }

    // A word that releases the clamp: the operator's stop, an opening let close unchecked, the
    // mould closed with nothing of it to judge, or an OK verdict of the mould point of the opening
    // under way, on its pictures.
    void wordOut()
    {
        const bool released = (logical() & Clamp) == 0;
        if (released && held) {
            const bool ownVerdict = opening > 0 && mouldVerdictOk && mouldVerdictOf == opening;
            if (!(host.operatorStopped() || !open || unchecked == opening || answered == opening || ownVerdict))
                wrongReleases << QString("released in opening %1 on %2")
                                     .arg(name(opening))
                                     .arg(lastMouldCamera < 0 ? QString("no mould verdict")
                                                              : QString("a mould %1 on pictures of %2")
                                                                    .arg(mouldVerdictOk ? "OK" : "NG")
                                                                    .arg(name(mouldVerdictOf)));
        }
        held = !released;
    }

    // An opening as the rows name it: A, B, ...; "-" before the first, "several" for a verdict on
    // pictures of more than one.
    static QString name(int of)
    {
        return of < 0 ? QStringLiteral("several") : of == 0 ? QStringLiteral("-") : QString(QChar('A' + of - 1));
    }

    // The log lines so far that contain text.
    int logged(const QString& text) const { return log.lines().filter(text).size(); }
    static QString inputsRead(int word) { return QString("inputs read: 0x%1").arg(word, 3, 16, QChar('0')); }

    QString judged() const
    {
        QStringList parts;
        for (int of = 0; of < 8; ++of) {
            const int p = judgedProduct.value(of);
            const int m = judgedMould.value(of);
            if (p + m == 0)
                continue;
            QString part = name(of) + ':';
            if (p > 0)
                part += QString("P%1").arg(p);
            if (m > 0)
                part += QString("M%1").arg(m);
            parts << part;
        }
        return parts.join(' ');
    }

    int bit(int input) const { return input < 0 ? 0 : 1 << input; }

    // The mould opens (its pictures may come before the start input).
    void newOpening()
    {
        ++opening;
        open = true;
    }
    // The mould opens: the start input on.
    void openMould()
    {
        newOpening();
        setInputs(bit(startInput));
        passes(1);
    }
    void closeMould()
    {
        const int closings = host.fresh.closings;
        open = false;
        setInputs(0);
        passes(3);
        ASSERT_GT(host.fresh.closings, closings) << "the mould closed";
    }
    // The stage's input comes (the start input as it is).
    void stage()
    {
        setInputs((open ? bit(startInput) : 0) | bit(stageInput));
        passes(1);
    }
    void run()
    {
        settle();
        passes(2);
        settle();
    }
    // n tenths of a second of the running machine: a pass, then a tick of every running delay.
    void tenths(int n)
    {
        for (int i = 0; i < n; ++i) {
            cycle.Run();
            ticks(1);
        }
    }
    // In the mould NG alarm the safety door closes: its pass asks the editor's re-detection.
    void doorAsksTheReDetection()
    {
        doorCloses();
        ASSERT_EQ(hooks.editorReChecks, 1);
    }
    // The re-detection of the mould point is asked, and waits for the cameras' pictures.
    void reDetectionWaits()
    {
        ASSERT_TRUE(cycle.ReDetectPoint(1, host.alarmId));
        ASSERT_EQ(cycle.opening().reDetect.point, 1) << "the re-detection waits for the cameras' pictures";
    }
    // "Safety door trigger detection", the product's and the mould's delays (tenths): the mould
    // opens.
    void openWithTheDoorsCheck(int productDelay, int mouldDelay)
    {
        para.doorTrigger = 1;
        para.trigInDelay[0] = productDelay;
        para.trigInDelay[1] = mouldDelay;
        openMould();
    }
    // The safety door closes for a pass (the mould open).
    void doorCloses()
    {
        setInputs(bit(startInput) | 2);
        passes(1);
        setInputs(bit(startInput));
    }
    // The debounce of every input in it ends.
    void debounceEnds()
    {
        for (int k = 0; k < 8; ++k)
            if (host.debounceTimers[k]->isActive())
                cycle.TimerCheckInput(k);
    }
    // The other mould-open input: the other mould's, or the standard machine's input 2.
    int otherInput() const { return startInput != 0 ? 0 : para.machineType == 0 ? 2 : 3; }
    // Camera 2 reports itself lost.
    void loseCamera2()
    {
        cams[1].cameraAlive = false;
        cycle.LostCameraInterlock();
        passes(1);
    }
    // The NG alarm stands; the operator's "Don't Detect" for every camera resolves it, and the
    // cycle goes on.
    void dontDetectAll(int point)
    {
        ASSERT_EQ(host.resultState, ResultState::NgAlarmStop) << "the NG alarm";
        if (point % 2 == 1)
            answered = opening;
        ASSERT_TRUE(cycle.DontDetectAll(point, host.alarmId));
        ASSERT_NE(host.resultState, ResultState::NgAlarmStop) << "the alarm resolved";
        passes(2);
        run();
    }
    // Opening A's product NG alarm, its product judged at the end of its delay.
    void productAlarm()
    {
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        run();
        ASSERT_EQ(host.resultState, ResultState::NgAlarmStop) << "A's product NG alarm";
    }
    // Opening A's mould NG alarm, its mould judged at the end of its delay.
    void mouldAlarm()
    {
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        ticks(8);
        ASSERT_EQ(host.resultState, ResultState::NgAlarmStop) << "the mould NG alarm";
    }
    // A whole opening: the start input, the pictures, the product's delay, the stage's input 0.8 s
    // later, the mould's delay.
    void wholeOpening()
    {
        openMould();
        if (external) {
            ASSERT_NO_FATAL_FAILURE(deliverOnce(3));
        }
        run();
        if (stageInput >= 0) {
            passes(8);
            stage();
            run();
        }
    }
    void stop()
    {
        hooks.answer = true;
        cycle.SlotStartStop();
        ASSERT_EQ(host.runState, RunState::Stopped);
    }
    void start(bool answer)
    {
        hooks.questions.clear();
        hooks.answer = answer;
        cycle.SlotStartStop();
        ASSERT_EQ(host.runState, RunState::Detecting);
        passes(2);
    }
    // Re-Mold reMold: the mould opens, A's mould point judged NG once (its re-detection to come).
    void mouldNg(int reMold)
    {
        para.reMoldTimes = reMold;
        openMould();
        ticks(8);
        ASSERT_EQ(mouldRuns, 1);
    }
    // Start Detection with A open, answered yes (A may close unchecked); A's stage input; A closes;
    // then opening B.
    void startUncheckedThenB()
    {
        unchecked = opening;
        ASSERT_NO_FATAL_FAILURE(start(true));
        ASSERT_EQ(hooks.questions, QStringList{mouldcycle::text(760).arg("2")})
            << "asked whether A may close unchecked, for camera 2 alone";
        passes(8);
        stage();  // A's stage input
        run();
        ASSERT_NO_FATAL_FAILURE(closeMould());
        ASSERT_NO_FATAL_FAILURE(wholeOpening());  // B
    }
    // Opening A under way with its product's delay running.
    void openingInItsDelay()
    {
        openMould();
        if (external) {
            ASSERT_NO_FATAL_FAILURE(deliverOnce(3));
        }
        ASSERT_TRUE(host.delayTimers[0]->isActive()) << "A's product delay runs";
    }

    // Tenths of a second, a tick each, until the mould point is judged (most at the most).
    int tenthsToTheMould(int most)
    {
        const int before = mouldRuns;
        int tenths = 0;
        while (mouldRuns == before && tenths < most) {
            ticks(1);
            ++tenths;
        }
        return tenths;
    }

    void script(const OpeningCase& oc);

    bool external = false;
    int startInput = 0;
    int stageInput = -1;
    int opening = 0;          // the openings so far; the pictures are of the last one
    bool open = false;        // the mould is open
    int unchecked = -1;       // the opening the operator let close unchecked
    int answered = -1;        // the opening whose mould NG alarm the operator's "Don't Detect" for all ended
    QMap<int, int> pictureOf[2];  // [camera] frame -> its opening
    QMap<int, int> judgedProduct; // opening -> detections
    QMap<int, int> judgedMould;
    int mouldRuns = 0;        // camera 1's detections of the mould point
    bool defectNow = false;   // the mould shows a defect from now on
    bool mouldVerdictOk = false;  // the last mould verdict: OK on every camera
    int mouldVerdictOf = 0;       // ... on pictures of this opening (-1: of several)
    int lastMouldCamera = -1;
    bool held = false;        // the clamp prohibited in the last word
    QStringList wrongReleases;
    const LogLines log{QString()};
};

void OpeningTest::script(const OpeningCase& oc)
{
    switch (oc.script) {
    case kDoorInAShortOff:
        openWithTheDoorsCheck(0, 0);
        ASSERT_EQ(mouldRuns, 1) << "A's mould judged at the edge";
        setInputs(0);  // A's input off, shorter than a closing
        passes(1, 20);
        setInputs(2);  // the door closes meanwhile
        passes(1, 20);
        ASSERT_EQ(mouldRuns, 1) << "the door's check waits for the input back on";
        ASSERT_EQ(logged("input 1: the safety door's check waits for the input of its opening back on"), 1);
        setInputs(bit(startInput) | 2);  // back on
        passes(1);
        ASSERT_EQ(mouldRuns, 2) << "the door's check with the input back on";
        setInputs(bit(startInput));
        run();
        ASSERT_NO_FATAL_FAILURE(closeMould());
        break;
    case kDoorInACameraHold:
        openWithTheDoorsCheck(5, 0);
        ASSERT_EQ(mouldRuns, 1) << "A's mould judged at the edge";
        loseCamera2();
        doorCloses();
        ASSERT_EQ(mouldRuns, 1) << "nothing judged with camera 2 away";
        cams[1].cameraAlive = true;
        passes(1);
        // (Judged again after the camera's return, and by the door's check.)
        ASSERT_EQ(mouldRuns, 3) << "the door's check once every camera delivers";
        run();
        ASSERT_NO_FATAL_FAILURE(closeMould());
        break;
    case kDoorWhileTheReMoldWaits:
        para.reMoldTimes = 1;
        openWithTheDoorsCheck(0, 0);
        ASSERT_NO_FATAL_FAILURE(deliverOnce(3));  // A's pictures
        ticks(1);
        ASSERT_EQ(mouldRuns, 1) << "A's mould NG";
        passes(1);
        ASSERT_EQ(cycle.opening().reDetect.point, 1) << "the re-detection waits for pictures";
        doorCloses();
        ASSERT_EQ(mouldRuns, 2) << "the re-detection judged at the door's closing";
        run();
        ASSERT_NO_FATAL_FAILURE(closeMould());
        break;
    case kDoorInTheRegionCheck:
        para.debounceTime = 1;
        para.doorTrigger = 1;
        para.trigInDelay[0] = para.trigInDelay[1] = 0;
        cycle.Resample(numCamera);
        newOpening();
        setInputs(bit(startInput));
        passes(1);
        setInputs(bit(startInput) | 2);  // the door closes: both edges in their debounce
        passes(1);
        cycle.TimerCheckInput(startInput);
        passes(1);
        ASSERT_TRUE(host.areaCheckDue) << "A's points learnt: the region check is due";
        cycle.TimerCheckInput(1);  // the door's debounce ends
        passes(1);
        ASSERT_EQ(logged("input 1: edge not taken, the region check after learning is still to run"), 1);
        setInputs(bit(startInput));
        QCoreApplication::processEvents();  // the region check: the learnt step judged
        ASSERT_FALSE(host.areaCheckDue);
        run();
        ASSERT_NO_FATAL_FAILURE(closeMould());
        break;
    case kStageEdgeInTheStartEdgesDebounce:
        para.debounceTime = 10;
        newOpening();
        setInputs(bit(startInput) | bit(stageInput));  // both in their debounce
        passes(1);
        setInputs(bit(stageInput));  // the start input off 0.95 s, shorter than a closing
        passes(1, 950);
        setInputs(bit(startInput) | bit(stageInput));  // back on: its debounce starts again
        passes(1);
        debounceEnds();  // the stage's, then the start input's
        passes(1);
        run();
        open = false;
        setInputs(0);
        passes(11);  // a closing takes the debounce time
        break;
    case kProductOkBeforeTheReMoldIsAsked:
    case kStopBeforeTheReMoldIsAsked:
    case kFallBeforeTheReMoldIsAsked:
        para.reMoldTimes = 1;
        para.trigInDelay[0] = 1;
        para.trigInDelay[1] = 0;
        openMould();
        ASSERT_EQ(mouldRuns, 1) << "A's mould NG at the edge";
        ticks(1);  // the product judged OK before the next pass
        ASSERT_EQ(judged(), "A:P2M2");
        if (oc.script == kStopBeforeTheReMoldIsAsked) {
            ASSERT_NO_FATAL_FAILURE(stop());
            break;
        }
        if (oc.script == kFallBeforeTheReMoldIsAsked) {
            setInputs(0);
            passes(1, 20);
            ASSERT_EQ(host.resultState, ResultState::NgAlarmStop) << "A's mould NG stands";
            break;
        }
        passes(1);
        run();
        ASSERT_NO_FATAL_FAILURE(closeMould());
        break;
    case kStopInTheDelay:
    case kStopAfterTheDisplay:
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        if (oc.script == kStopAfterTheDisplay) {
            run();
            ASSERT_EQ(judged(), "A:P2") << "A's product judged";
            cycle.TimerShow();  // its result display ends
        }
        ASSERT_NO_FATAL_FAILURE(stop());
        ASSERT_NO_FATAL_FAILURE(closeMould());
        ASSERT_NO_FATAL_FAILURE(start(true));
        ASSERT_TRUE(hooks.questions.isEmpty()) << "started with the mould closed";
        stage();  // the stage's input, the mould closed
        run();
        setInputs(0);
        passes(2);
        ASSERT_NO_FATAL_FAILURE(wholeOpening());  // B
        break;
    case kStopInTheReDetection:
        para.reMoldTimes = 1;
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        ticks(8);
        ASSERT_EQ(mouldRuns, 1);
        if (!external) {
            ASSERT_TRUE(cams.deliver(1, false));
        }
        passes(1);
        ASSERT_EQ(cycle.opening().reDetect.point, 1) << "the re-detection waits for camera 2";
        ASSERT_NO_FATAL_FAILURE(stop());
        if (!external) {
            ASSERT_TRUE(cams.deliver(1, true));
        }
        ASSERT_NO_FATAL_FAILURE(closeMould());
        ASSERT_NO_FATAL_FAILURE(start(true));
        ASSERT_NO_FATAL_FAILURE(wholeOpening());  // B
        break;
    case kStopThenCloseUnchecked:
        // Camera 1 delivered A's picture, camera 2 none: the start asks for camera 2 alone.
        openMould();
        if (external) {
            ASSERT_NO_FATAL_FAILURE(deliverOnce(1));
        }
        ASSERT_TRUE(host.delayTimers[0]->isActive()) << "A's product delay runs";
        ASSERT_NO_FATAL_FAILURE(stop());
        ASSERT_NO_FATAL_FAILURE(startUncheckedThenB());
        break;
    case kStopThenStartIntoTheOpening:
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        ASSERT_NO_FATAL_FAILURE(stop());
        ASSERT_NO_FATAL_FAILURE(start(false));
        run();
        passes(8);
        stage();  // A's stage input
        run();
        break;
    case kResolvedProductAlarm:
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        run();
        ASSERT_NO_FATAL_FAILURE(dontDetectAll(0));
        passes(2);
        run();
        break;
    case kStageInputDuringACameraHold:
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        loseCamera2();
        ASSERT_EQ(logged("held until the cameras deliver"), 1) << "A's product point held";
        stage();
        passes(1);
        ASSERT_EQ(logged(inputsRead(bit(startInput) | bit(stageInput))), 1) << "the stage's input read, camera 2 away";
        ASSERT_TRUE(cams.detections.isEmpty());
        cams[1].cameraAlive = true;
        passes(1);
        run();
        passes(2);
        run();
        break;
    case kHeldStartAndStageEdges:
        openMould();  // A
        ASSERT_NO_FATAL_FAILURE(deliverOnce(1));
        run();
        passes(8);
        run();
        ASSERT_EQ(hooks.records.filter("delivers no new pictures"), QStringList{kSilent2});
        ASSERT_NO_FATAL_FAILURE(closeMould());
        newOpening();  // B
        setInputs(bit(startInput));
        passes(9);
        stage();  // 0.8 s after the start input
        ASSERT_EQ(logged(inputsRead(bit(startInput) | bit(stageInput))), 1) << "B's inputs read";
        ASSERT_TRUE(hooks.warningVisible);
        ASSERT_EQ(hooks.warnings.last(), kSilent2) << "while camera 2 is held";
        ASSERT_NO_FATAL_FAILURE(deliverOnce(3));
        run();
        passes(2);
        run();
        break;
    case kPicturesBeforeTheStartInput:
        for (int i = 0; i < 2; ++i) {
            newOpening();
            ASSERT_NO_FATAL_FAILURE(deliverOnce(3));
            passes(3);
            setInputs(bit(startInput));  // 0.3 s after the pictures
            passes(1);
            if (stageInput >= 0) {
                run();
                passes(8);
                stage();
            }
            run();
            passes(2);
            run();
            ASSERT_NO_FATAL_FAILURE(closeMould());
        }
        // The mould the start input opened was judged.
        if (oc.machine.start == 3) {
            ASSERT_EQ(logged("point Right mold: judged OK"), 1) << "B judged on the right mould";
        }
        break;
    case kPicturesBeforeADebouncedStartInput:
        para.debounceTime = 2;
        para.trigInDelay[0] = para.trigInDelay[1] = 0;
        newOpening();
        ASSERT_NO_FATAL_FAILURE(deliverOnce(3));
        passes(3);
        setInputs(bit(startInput));  // 0.3 s after the pictures
        passes(1);
        ASSERT_TRUE(host.debounceTimers[startInput]->isActive()) << "the start input in its debounce";
        passes(1);
        cycle.TimerCheckInput(startInput);  // its debounce ends
        passes(1);
        run();
        passes(6);
        run();
        ASSERT_NO_FATAL_FAILURE(closeMould());
        break;
    case kStartFromAProductAlarm:
        // Both cameras delivered A's pictures: the start asks nothing and judges them again, its
        // product NG alarms again; answered, A's stage input judges A's mould; A closes; then B.
        ASSERT_NO_FATAL_FAILURE(productAlarm());
        ASSERT_NO_FATAL_FAILURE(start(true));
        ASSERT_EQ(hooks.questions, QStringList()) << "every camera delivered a picture of A";
        run();
        ASSERT_NO_FATAL_FAILURE(dontDetectAll(0));
        passes(8);
        stage();
        run();
        ASSERT_NO_FATAL_FAILURE(closeMould());
        ASSERT_NO_FATAL_FAILURE(wholeOpening());
        break;
    case kReMoldAskedAfterTheFall:
        ASSERT_NO_FATAL_FAILURE(mouldNg(2));
        ASSERT_EQ(logged("NG, detected again on new pictures"), 1);
        passes(1);
        ASSERT_EQ(mouldRuns, 2) << "re-detection 1 judged NG, input 0 on; re-detection 2 to come";
        open = false;
        setInputs(0);  // input 0 falls
        passes(1);
        passes(3);
        run();
        passes(2);
        break;
    case kNgAfterTheFallByPictures:
        para.reMoldTimes = 1;
        newOpening();
        ASSERT_NO_FATAL_FAILURE(deliverOnce(3));
        ASSERT_TRUE(host.delayTimers[0]->isActive()) << "the cycle started from the pictures, input 0 off";
        setInputs(1);  // input 0 on while the delays run
        passes(1);
        ticks(7);
        ASSERT_EQ(judged(), "A:P2");
        ASSERT_TRUE(host.delayTimers[1]->isActive()) << "the mould point due at its next tick";
        setInputs(0);  // input 0 falls: a closing takes 100 ms
        passes(1, 60);
        ASSERT_EQ(port->IOState(0, 0), 0) << "input 0 read off";
        cycle.TimerUp(1);
        ASSERT_EQ(mouldRuns, 1) << "the mould point judged NG 60 ms after the fall";
        EXPECT_EQ(logged("no re-detection on pictures of the closed mould"), 1) << "its input was on in the opening";
        open = false;
        clockMs += 40;
        passes(3);  // the mould closed before the re-detection is asked
        run();
        passes(2);
        break;
    case kReDetectionWithoutPictures:
        para.reMoldTimes = 1;
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        settle();
        ASSERT_EQ(mouldRuns, 1);
        ASSERT_EQ(logged("NG, detected again on new pictures"), 1);
        passes(1);
        ASSERT_EQ(cycle.opening().reDetect.point, 1) << "the re-detection waits for its pictures";
        run();  // none comes within the wait
        passes(3);
        ASSERT_NO_FATAL_FAILURE(closeMould());
        passes(2);
        break;
    case kSecondOpeningsFrameBase:
        ASSERT_EQ(para.detectOn[0], 0) << "product detection off";
        ASSERT_NO_FATAL_FAILURE(wholeOpening());  // A
        ASSERT_EQ(judged(), "A:M2");
        ASSERT_NO_FATAL_FAILURE(closeMould());
        openMould();  // B
        ASSERT_NO_FATAL_FAILURE(deliverOnce(1));
        passes(2);
        stage();
        ticks(5);
        EXPECT_EQ(logged("waits for the pictures of its moment"), 1) << "B's mould point waits for camera 2's picture";
        ASSERT_NO_FATAL_FAILURE(deliverOnce(2));
        run();
        break;
    case kOperatorsReDetectionAtTheClosing: {
        ASSERT_NO_FATAL_FAILURE(mouldAlarm());
        if (!external) {
            ASSERT_TRUE(cams.deliver(1, false));
        } else {
            ASSERT_NO_FATAL_FAILURE(doorAsksTheReDetection());
        }
        ASSERT_NO_FATAL_FAILURE(reDetectionWaits());
        const int closings = host.fresh.closings;
        open = false;
        setInputs(0);
        passes(2);
        ASSERT_GT(host.fresh.closings, closings) << "the mould closed";
        if (external) {
            ASSERT_NO_FATAL_FAILURE(deliverOnce(3));  // the cameras' next pictures
        } else {
            ASSERT_TRUE(cams.deliver(1, true));
        }
        ticks(1);
        passes(2);
        break;
    }
    case kDontDetectAllAtTheClosing:
        ASSERT_NO_FATAL_FAILURE(mouldAlarm());
        ASSERT_NO_FATAL_FAILURE(closeMould());
        ASSERT_TRUE(cycle.DontDetectAll(1, host.alarmId));
        passes(2);
        break;
    case kProductJudgedInABlip: {
        para.reMoldTimes = 1;
        openMould();
        ticks(2);
        ASSERT_TRUE(cams.detections.isEmpty());
        ASSERT_TRUE(host.delayTimers[0]->isActive()) << "the product due at its next tick";
        const int closings = host.fresh.closings;
        setInputs(0);  // input 0 off for 20 ms
        passes(1, 20);
        ASSERT_EQ(port->IOState(0, 0), 0) << "input 0 read off";
        cycle.TimerUp(0);
        ASSERT_EQ(judged(), "A:P2") << "the product judged while input 0 is off";
        setInputs(bit(startInput));
        passes(1, 20);
        ASSERT_EQ(host.fresh.closings, closings) << "no closing";
        run();
        passes(2);
        run();
        break;
    }
    case kProductNgWhileTheMouldWaits:
        openMould();
        if (external) {
            ASSERT_NO_FATAL_FAILURE(deliverOnce(1));
        } else {
            ASSERT_TRUE(cams.deliver(1, false));
        }
        ticks(3);
        ASSERT_GT(cycle.opening().waitingCount, 0) << "A's product point waits for camera 2's picture";
        stage();
        ASSERT_TRUE(host.delayTimers[1]->isActive()) << "the stage's input starts the mould slot's delay";
        if (external) {
            ASSERT_NO_FATAL_FAILURE(deliverOnce(2));
        } else {
            ASSERT_TRUE(cams.deliver(1, true));
        }
        ticks(1);
        ASSERT_EQ(cycle.opening().alarmHeld, 1 << 1) << "the alarm holds the mould slot";
        ASSERT_NO_FATAL_FAILURE(dontDetectAll(oc.machine.type == 2 && oc.machine.moldSelect == 1 ? 2 : 0));
        break;
    case kProductNgAfterAHold:
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        loseCamera2();
        stage();
        passes(1);
        cams[1].cameraAlive = true;
        passes(1);
        run();
        ASSERT_NO_FATAL_FAILURE(dontDetectAll(0));
        break;
    case kStageInputDuringTheProductAlarm:
        ASSERT_NO_FATAL_FAILURE(productAlarm());
        stage();
        passes(1);
        ASSERT_NO_FATAL_FAILURE(dontDetectAll(host.currentDetect));
        break;
    case kProductAlarmAnsweredAfterTheClosing:
        ASSERT_NO_FATAL_FAILURE(productAlarm());
        if (stageInput >= 0) {
            stage();
            passes(1);
        }
        ASSERT_NO_FATAL_FAILURE(closeMould());
        ASSERT_NO_FATAL_FAILURE(dontDetectAll(0));
        ASSERT_EQ(judged(), "A:P2") << "nothing of the closed opening is judged";
        ASSERT_NO_FATAL_FAILURE(wholeOpening());  // B
        break;
    case kResolvedAlarmThenTheDoor: {
        para.doorTrigger = 1;
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        run();
        ASSERT_NO_FATAL_FAILURE(dontDetectAll(0));
        passes(2);
        ASSERT_NO_FATAL_FAILURE(closeMould());
        openMould();  // B
        if (external) {
            ASSERT_NO_FATAL_FAILURE(deliverOnce(3));
        }
        EXPECT_EQ(tenthsToTheMould(50), 8) << "B's mould point after the product's delay and its own";
        run();
        break;
    }
    case kOpensAgainInsideTheDelay:
        para.trigInDelay[0] = 5;
        para.trigInDelay[1] = 30;
        openMould();  // A
        tenths(7);
        ASSERT_EQ(judged(), "A:P2");
        open = false;
        setInputs(0);  // A closes
        tenths(15);
        ASSERT_TRUE(host.delayTimers[1]->isActive()) << "A's mould delay runs on";
        openMould();  // B, 2.2 s after A
        tenths(40);
        run();
        break;
    case kPicturesDuringTheRegionCheck:
        cycle.Resample(numCamera);
        hooks.onCheckArea = [this] {
            closeMould();
            openMould();  // B, with its pictures, while the check's box is up
            deliverOnce(3);
            passes(2);
        };
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        run();
        ASSERT_TRUE(host.areaCheckDue) << "A's points learnt: the region check is due";
        QCoreApplication::processEvents();
        ASSERT_EQ(hooks.checkAreas, 1);
        passes(2);
        run();
        passes(2);
        run();
        break;
    case kWaitingAtTheClosing:
        openMould();
        ASSERT_TRUE(cams.deliver(1, false));
        ticks(3);
        ASSERT_GT(cycle.opening().waitingCount, 0) << "A's product point waits for camera 2's picture";
        ASSERT_NO_FATAL_FAILURE(closeMould());
        ASSERT_EQ(cycle.opening().waitingCount, 0) << "the closing ends the point that waits";
        ASSERT_EQ(hooks.records.filter(mouldcycle::text(773).arg(QStringLiteral("Prod"))).size(), 1);
        ASSERT_TRUE(cams.deliver(1, true));
        ticks(1);
        passes(2);
        run();
        ASSERT_NO_FATAL_FAILURE(wholeOpening());  // B
        break;
    case kPicturesWithoutTheStartInput:
        newOpening();
        ASSERT_NO_FATAL_FAILURE(deliverOnce(3));
        run();
        passes(2);
        run();
        break;
    case kStageEdgeOfAClosedOpening:
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        loseCamera2();
        stage();  // A's
        passes(1);
        ASSERT_NO_FATAL_FAILURE(closeMould());
        openMould();  // B, camera 2 still away
        passes(1);
        cams[1].cameraAlive = true;
        passes(1);
        run();
        ASSERT_EQ(judged(), "B:P2") << "B's mould waits for B's own stage input";
        passes(8);
        stage();  // B's
        run();
        break;
    case kStageInputAfterTheClosing:
        openMould();
        run();
        ASSERT_EQ(judged(), "A:P2");
        ASSERT_NO_FATAL_FAILURE(closeMould());
        stage();  // A's stage input, the mould closed
        run();
        ASSERT_EQ(judged(), "A:P2") << "nothing of A judged on pictures of the closed mould";
        ASSERT_EQ(logged("edge not taken, the mould closed on its opening"), 1);
        setInputs(0);
        passes(2);
        ASSERT_NO_FATAL_FAILURE(wholeOpening());  // B
        break;
    case kBothStartInputsInOnePass:
        newOpening();
        setInputs(1 | 8);
        passes(1);
        ASSERT_EQ(logged("input 3: edge kept for its opening"), 1);
        run();
        passes(2);
        run();
        break;
    case kStartAndStageInOnePass:
        para.trigInDelay[0] = 0;
        newOpening();
        setInputs(bit(startInput) | bit(stageInput));
        passes(1);
        ASSERT_EQ(host.resultState, ResultState::NgAlarmStop) << "the product NG alarm";
        passes(1);
        ASSERT_NO_FATAL_FAILURE(dontDetectAll(host.currentDetect));
        break;
    case kOperatorsReDetection:
        ASSERT_NO_FATAL_FAILURE(mouldAlarm());
        ASSERT_TRUE(cycle.ReDetectPoint(1, host.alarmId));
        if (!external) {
            run();
        }
        passes(2);
        break;
    case kDoorReDetectionLate:
        ASSERT_NO_FATAL_FAILURE(mouldAlarm());
        setInputs(bit(startInput) | 2);  // the safety door closes
        passes(1);
        ASSERT_EQ(hooks.editorReChecks, 1);
        ASSERT_TRUE(cycle.ReDetectPoint(1, host.alarmId));  // as the editor's re-detection does
        tenths(30);
        EXPECT_EQ(logical() & (Clamp | Alarm), Clamp | Alarm) << "the alarm stands while the pictures wait";
        EXPECT_TRUE(hooks.warningVisible && hooks.warnings.last() == mouldcycle::text(775).arg("1, 2"))
            << qPrintable(hooks.warnings.join(" | "));
        ASSERT_NO_FATAL_FAILURE(deliverOnce(3));
        passes(2);
        EXPECT_FALSE(hooks.warningVisible) << "the wait's warning goes with the wait";
        break;
    case kDontDetectAllWhileACameraIsAway: {
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        ticks(8);
        loseCamera2();
        ASSERT_NO_FATAL_FAILURE(dontDetectAll(1));
        EXPECT_EQ(logical() & (Clamp | Alarm), Clamp) << "camera 2 away holds the clamp";
        const int detections = cams.detections.size();
        cams[1].cameraAlive = true;
        passes(2);
        run();
        EXPECT_EQ(cams.detections.size(), detections) << "the mould point is not judged again";
        break;
    }
    case kDontDetectAllWhileAReDetectionWaits:
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        ticks(8);
        ASSERT_TRUE(cams.deliver(1, false));
        ASSERT_TRUE(cycle.ReDetectPoint(1, host.alarmId));
        ASSERT_EQ(cycle.opening().reDetect.point, 1) << "the re-detection waits for camera 2";
        ASSERT_NO_FATAL_FAILURE(dontDetectAll(1));
        ASSERT_TRUE(cams.deliver(1, true));
        run();
        break;
    case kOtherInputAfterTheFall: {
        if (para.machineType == 0)
            para.trigInput[1] = 2;  // the mould point: input 2, "separate Detection signal"
        openMould();
        if (external) {
            ASSERT_NO_FATAL_FAILURE(deliverOnce(3));
        }
        run();
        setInputs(0);  // A's input off
        cycle.Run();
        clockMs += 50;
        newOpening();
        setInputs(bit(otherInput()));  // the other input, 50 ms later
        cycle.Run();
        clockMs += 50;
        passes(2);
        if (external) {
            ASSERT_NO_FATAL_FAILURE(deliverOnce(3));
        }
        run();
        ASSERT_NO_FATAL_FAILURE(closeMould());
        break;
    }
    case kSecondInputsClosing:
        para.trigInput[1] = 2;
        para.trigInDelay[0] = 0;
        para.trigInDelay[1] = 30;
        openMould();  // input 0: A's product judged at once
        setInputs(1 | 4);  // input 2: the mould's delay
        passes(1);
        ASSERT_TRUE(host.delayTimers[1]->isActive()) << "A's mould delay runs";
        setInputs(4);  // input 0 off for good
        passes(3);
        setInputs(0);  // input 2, 300 ms later
        passes(3);
        newOpening();
        setInputs(1);  // input 0 on again: B, A's mould delay still running
        ASSERT_TRUE(host.delayTimers[1]->isActive()) << "A's mould delay runs";
        passes(1);
        setInputs(1 | 4);  // B's input 2
        passes(1);
        run();
        ASSERT_NO_FATAL_FAILURE(closeMould());
        break;
    case kDoorAndTheStartEdgeInOnePass:
        para.reMoldTimes = 1;
        para.debounceTime = 5;
        para.doorTrigger = 1;
        para.trigInDelay[0] = para.trigInDelay[1] = 0;
        newOpening();
        ASSERT_NO_FATAL_FAILURE(deliverOnce(3));  // A's pictures: its cycle
        setInputs(bit(startInput) | 2);  // the door closes, the start input comes: both in their debounce
        passes(1);
        clockMs += 500;
        debounceEnds();
        passes(1);  // the door's pass, with the start edge
        run();
        passes(8);
        run();
        break;
    case kDoorsCheckWaitsInTheProductsDelay:
        openWithTheDoorsCheck(5, 0);  // the mould judged OK at the edge
        ASSERT_EQ(logical() & Clamp, 0) << "the mould's OK released";
        ASSERT_TRUE(cams.deliver(1, false));
        doorCloses();  // in the product's delay
        ASSERT_EQ(cycle.opening().waitingCount, 1) << "the door's check waits for camera 2's picture";
        EXPECT_EQ(logical() & Clamp, Clamp) << "the check from before the door released";
        ASSERT_TRUE(cams.deliver(1, true));
        run();
        break;
    case kDoorInTheProductsDelay:
    case kDoorFindsADefectInTheProductsDelay:
        openWithTheDoorsCheck(5, 0);  // the mould judged at the edge
        ASSERT_TRUE(host.delayTimers[0]->isActive()) << "the product's delay runs";
        ASSERT_EQ(mouldRuns, 1);
        defectNow = oc.script == kDoorFindsADefectInTheProductsDelay;
        doorCloses();  // in the product's delay
        run();
        break;
    case kDoorInTheMouldsDelay:
        openWithTheDoorsCheck(0, 30);
        tenths(5);
        ASSERT_TRUE(host.delayTimers[1]->isActive()) << "the mould's delay runs";
        doorCloses();  // in the mould's delay
        ASSERT_EQ(mouldRuns, 1) << "the mould judged at the door's closing";
        run();
        passes(30);
        run();
        break;
    case kDebouncedInputAfterItsPictures:
        para.debounceTime = 5;
        para.trigInDelay[0] = para.trigInDelay[1] = 1;
        for (int n = 0; n < 3; ++n) {
            newOpening();
            setInputs(bit(startInput));  // the start input, in its debounce
            passes(1);
            ASSERT_NO_FATAL_FAILURE(deliverOnce(3));  // its pictures, 0.1 s later
            tenths(3);
            clockMs += 100;
            debounceEnds();  // the input's edge, 0.5 s after it came
            passes(1);
            run();
            open = false;
            setInputs(0);
            passes(6);  // a closing: the debounce time
        }
        break;
    case kOperatorsReDetectionOfTheNextOpening:
    case kDoorsReDetectionOfTheNextOpening:
        ASSERT_NO_FATAL_FAILURE(mouldAlarm());
        ASSERT_NO_FATAL_FAILURE(closeMould());
        newOpening();
        setInputs(bit(startInput));  // B opens while A's alarm stands
        passes(1);
        if (oc.script == kDoorsReDetectionOfTheNextOpening) {
            ASSERT_NO_FATAL_FAILURE(doorAsksTheReDetection());
        }
        ASSERT_NO_FATAL_FAILURE(reDetectionWaits());
        ASSERT_NO_FATAL_FAILURE(deliverOnce(3));  // B's pictures
        ticks(1);
        passes(2);
        run();
        ASSERT_NO_FATAL_FAILURE(closeMould());
        break;
    case kStartAfterItsPicturesJudged:
        ASSERT_NO_FATAL_FAILURE(wholeOpening());
        ASSERT_NO_FATAL_FAILURE(stop());
        ASSERT_NO_FATAL_FAILURE(start(true));
        ASSERT_EQ(hooks.questions, QStringList()) << "every camera delivered a picture of A";
        run();
        break;
    case kStartAfterAStopInTheReDetection:
        para.reMoldTimes = 1;
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        ticks(8);
        ASSERT_EQ(mouldRuns, 1);
        passes(1);
        ASSERT_EQ(cycle.opening().reDetect.point, 1) << "the re-detection waits";
        ASSERT_NO_FATAL_FAILURE(stop());
        ASSERT_NO_FATAL_FAILURE(start(true));
        ASSERT_EQ(hooks.questions, QStringList()) << "every camera delivered a picture of A";
        run();
        break;
    case kClearingWithTheNextOpeningOpen:
    case kClearingReachesTheProductionCount:
    case kReDetectedWithTheNextOpeningOpen: {
        para.ngReleaseOut = 1;
        para.out4Pulse = 10;
        if (oc.script == kClearingReachesTheProductionCount)
            para.okMoldLimit = 1;
        ASSERT_NO_FATAL_FAILURE(mouldAlarm());
        ASSERT_NO_FATAL_FAILURE(closeMould());
        openMould();  // B
        const bool reDetected = oc.script == kReDetectedWithTheNextOpeningOpen;
        if (reDetected) {
            ASSERT_TRUE(cycle.ReDetectPoint(1, host.alarmId));  // judges the cameras' next pictures, B's
        }
        if (external) {
            ASSERT_NO_FATAL_FAILURE(deliverOnce(3));
        }
        passes(2);
        if (!reDetected) {
            ASSERT_EQ(host.resultState, ResultState::NgAlarmStop) << "A's alarm stands with B open";
            cycle.SlotClearNGAlarm();
        }
        ASSERT_NE(host.resultState, ResultState::NgAlarmStop) << "A's alarm resolved";
        EXPECT_EQ(logged("the opening that came during the alarm is taken now"), 1);
        run();
        passes(2);
        run();
        break;
    }
    case kStageInputWithTheNextOpeningInTheAlarm:
    case kStageInputOfAnOpeningClosedInTheAlarm:
    case kDoorSkipWithTheNextOpeningOpen: {
        const bool skip = oc.script == kDoorSkipWithTheNextOpeningOpen;
        para.ngSkipRecheck = skip ? 1 : 0;
        ASSERT_NO_FATAL_FAILURE(productAlarm());
        ASSERT_NO_FATAL_FAILURE(closeMould());
        openMould();  // B
        if (oc.script == kStageInputOfAnOpeningClosedInTheAlarm) {
            stage();  // B's, while the alarm stands
            passes(1);
            ASSERT_NO_FATAL_FAILURE(closeMould());
            openMould();  // C
        }
        if (external) {
            ASSERT_NO_FATAL_FAILURE(deliverOnce(3));
        }
        if (skip) {
            setInputs(bit(startInput) | 2);  // the safety door closes: the product NG skipped
            passes(1);
            ASSERT_EQ(hooks.editorNotChecks, 1);
            setInputs(bit(startInput));
            passes(1);
        } else if (oc.script == kStageInputWithTheNextOpeningInTheAlarm) {
            stage();  // B's, while the alarm stands
            passes(1);
        }
        ASSERT_NO_FATAL_FAILURE(dontDetectAll(0));
        passes(2);
        run();
        if (oc.script != kStageInputWithTheNextOpeningInTheAlarm) {
            // Nothing enters the stage before the opening's own stage input.
            ASSERT_EQ(judged(), skip ? "A:P2 B:P2" : "A:P2 C:P2");
            passes(8);
            stage();
            run();
        }
        break;
    }
    case kHeldByACameraThenByTheAlarm:
    case kHeldByACameraThenByTheAlarmBackAfter: {
        const bool backAfter = oc.script == kHeldByACameraThenByTheAlarmBackAfter;
        para.reMoldTimes = 1;
        para.trigInDelay[0] = 5;
        para.trigInDelay[1] = 0;
        openMould();
        ASSERT_EQ(judged(), "A:M2") << "A's mould judged at the edge";
        loseCamera2();
        ASSERT_EQ(cycle.opening().held, 1 << 0) << "camera 2 holds the product";
        setInputs(0);  // A's input off: its re-detection ends, its NG stands
        passes(1, 20);
        ASSERT_EQ(host.resultState, ResultState::NgAlarmStop) << "A's mould NG alarm";
        ASSERT_EQ(cycle.opening().alarmHeld, 1 << 0) << "the alarm holds the product too";
        setInputs(bit(startInput));  // back within a closing
        passes(1, 20);
        if (!backAfter) {
            cams[1].cameraAlive = true;
            passes(2);
            run();
            ASSERT_EQ(judged(), "A:M2") << "nothing the alarm holds is judged during it";
            ASSERT_EQ(host.resultState, ResultState::NgAlarmStop);
        }
        ASSERT_NO_FATAL_FAILURE(dontDetectAll(1));
        if (backAfter) {
            cams[1].cameraAlive = true;
            passes(2);
            run();
        }
        passes(2);
        run();
        break;
    }
    case kProductAlarmResumesTheMouldsOwnDelay: {
        ASSERT_NO_FATAL_FAILURE(openingInItsDelay());
        ticks(3);
        ASSERT_EQ(host.resultState, ResultState::NgAlarmStop) << "A's product NG alarm";
        ASSERT_EQ(cycle.opening().alarmHeld, 1 << 1) << "the alarm holds the mould slot";
        ASSERT_TRUE(cycle.DontDetectAll(0, host.alarmId));
        passes(1);
        EXPECT_EQ(logged("slot 1, point Mold: its NG alarm resolved, runs its delay of 5 tenths"), 1);
        EXPECT_EQ(tenthsToTheMould(20), 5) << "the mould's own delay, not the one counted on from the product's";
        run();
        break;
    }
    case kDontDetectOneCameraWithAnotherLost: {
        const auto judgeOf = cams.verdict;
        cams.verdict = [judgeOf](int camera, int point) { return judgeOf(camera, point) || camera == 1; };
        ASSERT_NO_FATAL_FAILURE(mouldAlarm());
        loseCamera2();
        answered = opening;
        ASSERT_TRUE(cycle.DontDetect(0, 1, host.alarmId));
        ASSERT_TRUE(cycle.ReDetectPoint(1, host.alarmId));
        EXPECT_NE(host.resultState, ResultState::NgAlarmStop) << "the answer resolves the alarm";
        EXPECT_EQ(hooks.records.filter(mouldcycle::text(106).arg(1)).size(), 1);
        passes(2);
        EXPECT_EQ(logical() & (Clamp | Alarm), Clamp) << "camera 2 away holds the clamp";
        cams[1].cameraAlive = true;
        passes(2);
        run();
        break;
    }
    case kPicturesWithTheOtherMouldsInput:
        newOpening();
        setInputs(1);  // the left mould's input 0 on
        passes(1);
        ASSERT_NO_FATAL_FAILURE(deliverOnce(3));
        passes(3);
        setInputs(1 | bit(startInput));  // input 3, 0.3 s after the pictures
        passes(1);
        run();
        passes(2);
        run();
        break;
    }
}

TEST_P(OpeningTest, IsJudgedOnItsOwnPicturesThroughEveryTransition)
{
    const OpeningCase oc = GetParam();
    ASSERT_NO_FATAL_FAILURE(prepare(oc));
    ASSERT_NO_FATAL_FAILURE(script(oc));

    EXPECT_EQ(wrongReleases, QStringList());
    EXPECT_EQ(judged(), QString(oc.judged));
    EXPECT_EQ(hooks.alarmStarts.size(), oc.alarms);
    EXPECT_EQ(hooks.records.filter(mouldcycle::text(152)).size(), oc.alarms) << qPrintable(hooks.records.join(" | "));
    EXPECT_EQ(gAllCycleNum[0], oc.cycles);
    EXPECT_EQ(gFailCycleNum[0], oc.ngCycles);
    QStringList silent;
    if (oc.silent & 1)
        silent << kSilent1;
    if (oc.silent & 2)
        silent << kSilent2;
    EXPECT_EQ(hooks.records.filter("delivers no new pictures"), silent);
    EXPECT_EQ(logical() & (Clamp | Alarm), oc.word) << ::testing::PrintToString(words);
    // A Re-Mold NG that stands without its pictures is reported and kept as a recent NG picture, as
    // one whose re-detections are spent.
    if (oc.script == kStopInTheReDetection || oc.script == kStopBeforeTheReMoldIsAsked) {
        EXPECT_EQ(hooks.records.filter(mouldcycle::text(774).arg("1, 2")).size(), 1)
            << qPrintable(hooks.records.join(" | "));
    }
    // An edge of one input is never the other's "back on"; the closing of each is taken.
    if (oc.script == kOtherInputAfterTheFall) {
        EXPECT_EQ(logged("back on after"), 0);
        EXPECT_EQ(host.fresh.closings, 2);
    }
    if (oc.script == kSecondInputsClosing) {
        EXPECT_EQ(logged("point Mold: the mould closed before it was judged"), 1);
    }
    if (oc.script == kDebouncedInputAfterItsPictures) {
        EXPECT_EQ(logged("its edge was stood for by the pictures of its opening"), 3);
    }
    if (oc.script == kStartAfterAStopInTheReDetection) {
        EXPECT_EQ(hooks.records.filter(mouldcycle::text(774).arg("1, 2")).size(), 1);
    }
    if (oc.script == kReDetectionWithoutPictures) {
        EXPECT_EQ(hooks.detectOnce, (QVector<bool>{true, false}));
        EXPECT_EQ(hooks.httpReports.value(1), (QPair<int, bool>{1, false}));
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(cams[c].recentNgCount[1], 1) << "camera " << c + 1;
    }
}

constexpr int kNg = 99;  // the mould point NG on every run

INSTANTIATE_TEST_SUITE_P(
    Transitions, OpeningTest,
    ::testing::Values(
        // Stop Detection in A's product delay ends A: the stage's input with the mould closed
        // starts nothing, and B is judged whole on its own pictures.
        OpeningCase{"stopInTheDelayTwoColourLeft", kTwoColourLeft, kExternal, kStopInTheDelay, "B:P2M2", 0, 0, 1, 0},
        OpeningCase{"stopInTheDelayTwoColourRight", kTwoColourRight, kExternal, kStopInTheDelay, "B:P2M2", 0, 0, 1, 0},
        OpeningCase{"stopInTheDelayTurntableLeftSemiAuto", kTurntableLeftSemiAuto, kExternal, kStopInTheDelay,
                    "B:P2M2", 0, 0, 1, 0},
        OpeningCase{"stopInTheDelayTurntableRightSemiAuto", kTurntableRightSemiAuto, kExternal, kStopInTheDelay,
                    "B:P2M2", 0, 0, 1, 0},
        OpeningCase{"stopInTheDelayStandardSemiAuto", kStandardSemiAuto, kExternal, kStopInTheDelay, "B:P2M2", 0, 0,
                    1, 0},
        OpeningCase{"stopInTheDelayTwoColourLeftByInput", kTwoColourLeft, kByInput, kStopInTheDelay, "B:P2M2", 0, 0,
                    1, 0},
        OpeningCase{"stopInTheDelayTurntableRightSemiAutoByInput", kTurntableRightSemiAuto, kByInput, kStopInTheDelay,
                    "B:P2M2", 0, 0, 1, 0},
        // ... and its re-detection: no alarm comes of it while stopped or after, but the NG is
        // recorded and counted.
        OpeningCase{"stopInTheReDetectionStandard", kStandard, kByInput, kStopInTheReDetection, "A:P2M2 B:P2M2", 0, 0,
                    2, 1, 0, 1},
        OpeningCase{"stopInTheReDetectionStandardExternal", kStandard, kExternal, kStopInTheReDetection,
                    "A:P2M2 B:P2M2", 0, 0, 2, 1, 0, 1},
        OpeningCase{"stopAfterTheDisplayTwoColourLeft", kTwoColourLeft, kExternal, kStopAfterTheDisplay,
                    "A:P2 B:P2M2", 0, 0, 1, 0},
        // The operator lets A close unchecked: A's stage input starts nothing, B is judged whole.
        OpeningCase{"closeUncheckedTwoColourLeft", kTwoColourLeft, kExternal, kStopThenCloseUnchecked, "B:P2M2", 0,
                    0, 1, 0},
        OpeningCase{"closeUncheckedTurntableRightSemiAuto", kTurntableRightSemiAuto, kExternal,
                    kStopThenCloseUnchecked, "B:P2M2", 0, 0, 1, 0},
        // A start of its own ends the opening an alarm kept, and a start into the open mould
        // judges the pictures its cameras delivered of it: A's product NG alarms again.
        OpeningCase{"startFromAProductAlarmTwoColourLeft", kTwoColourLeft, kExternal, kStartFromAProductAlarm,
                    "A:P4M2 B:P2M2", 0, 2, 2, 1, 0, 0, true},
        // A start into the open mould: the input on counts as its edge once, the opening is judged.
        OpeningCase{"startIntoTheOpeningTwoColourLeftByInput", kTwoColourLeft, kByInput,
                    kStopThenStartIntoTheOpening, "A:P2M2", 0, 0, 1, 0},
        // The mould slot a resolved product alarm leaves to input 1 judges the opening's pictures.
        OpeningCase{"resolvedProductAlarmStandard", kStandard, kExternal, kResolvedProductAlarm, "A:P2M2", 0, 1, 1, 1,
                    0, 0, true},
        OpeningCase{"resolvedProductAlarmStandardByInput", kStandard, kByInput, kResolvedProductAlarm, "A:P2M2", 0, 1,
                    1, 1, 0, 0, true},
        // A camera hold's end keeps the stage edge that came for the opening.
        OpeningCase{"stageInputDuringACameraHoldTwoColourLeft", kTwoColourLeft, kExternal,
                    kStageInputDuringACameraHold, "A:P2M2", 0, 0, 1, 0},
        OpeningCase{"stageInputDuringACameraHoldTwoColourLeftByInput", kTwoColourLeft, kByInput,
                    kStageInputDuringACameraHold, "A:P2M2", 0, 0, 1, 0},
        OpeningCase{"stageInputDuringACameraHoldTwoColourRight", kTwoColourRight, kExternal,
                    kStageInputDuringACameraHold, "A:P2M2", 0, 0, 1, 0},
        OpeningCase{"stageInputDuringACameraHoldTurntableRightSemiAutoByInput", kTurntableRightSemiAuto, kByInput,
                    kStageInputDuringACameraHold, "A:P2M2", 0, 0, 1, 0},
        OpeningCase{"stageInputDuringACameraHoldStandardSemiAutoByInput", kStandardSemiAuto, kByInput,
                    kStageInputDuringACameraHold, "A:P2M2", 0, 0, 1, 0},
        OpeningCase{"heldStartAndStageEdgesTurntableRight", kTurntableRightSemiAuto, kExternal,
                    kHeldStartAndStageEdges, "B:P2M2", 0, 0, 1, 0, 2},
        OpeningCase{"heldStartAndStageEdgesTurntableRightNg", kTurntableRightSemiAuto, kExternal,
                    kHeldStartAndStageEdges, "B:P2M2", Clamp | Alarm, 1, 1, 1, 2, kNg},
        // Pictures that came before the start input are the opening's, every opening.
        OpeningCase{"picturesBeforeInput3Turntable", kTurntableRight, kExternal, kPicturesBeforeTheStartInput,
                    "A:P2M2 B:P2M2", 0, 0, 2, 0},
        OpeningCase{"picturesBeforeInput3TurntableSemiAuto", kTurntableRightSemiAuto, kExternal,
                    kPicturesBeforeTheStartInput, "A:P2M2 B:P2M2", 0, 0, 2, 0},
        // With both moulds, once their inputs were seen on, the pictures wait for the start input
        // that comes: the first opening, inputs not yet seen, is judged as the left mould's.
        OpeningCase{"picturesBeforeInput3TurntableBothMoulds", kTurntableBothMouldsRight, kExternal,
                    kPicturesBeforeTheStartInput, "A:P2M2 B:P2M2", 0, 0, 2, 0},
        // A start input in its debounce when the pictures come: its edge starts the one cycle.
        OpeningCase{"picturesBeforeADebouncedInput3Turntable", kTurntableRight, kExternal,
                    kPicturesBeforeADebouncedStartInput, "A:P2M2", 0, 0, 1, 0},
        OpeningCase{"picturesBeforeInput0TwoColourLeft", kTwoColourLeft, kExternal, kPicturesBeforeTheStartInput,
                    "A:P2M2 B:P2M2", 0, 0, 2, 0},
        OpeningCase{"picturesBeforeInput0Standard", kStandard, kExternal, kPicturesBeforeTheStartInput,
                    "A:P2M2 B:P2M2", 0, 0, 2, 0},
        // A Re-Mold re-detection is asked only while its opening lasts: the NG stands.
        OpeningCase{"reMoldAskedAfterTheFallLevel", kStandard, kByInput, kReMoldAskedAfterTheFall, "A:P2M4",
                    Clamp | Alarm, 1, 1, 1, 0, 2},
        OpeningCase{"reMoldAskedAfterTheFallCutOnAlarm", kStandard, kByInput, kReMoldAskedAfterTheFall, "A:P2M4",
                    Clamp | Alarm, 1, 1, 1, 0, 2, false, kCutOnAlarm},
        OpeningCase{"reMoldAskedAfterTheFallPreCut", kStandard, kByInput, kReMoldAskedAfterTheFall, "A:P2M4",
                    Clamp | Alarm, 1, 1, 1, 0, 2, false, kPreCut},
        // An NG is never dropped: judged after the fall of a cycle the pictures started, or its
        // re-detection without pictures under the external trigger.
        OpeningCase{"ngAfterTheFallByPicturesLevel", kStandard, kExternal, kNgAfterTheFallByPictures, "A:P2M2",
                    Clamp | Alarm, 1, 1, 1, 0, 1},
        OpeningCase{"ngAfterTheFallByPicturesCutOnAlarm", kStandard, kExternal, kNgAfterTheFallByPictures, "A:P2M2",
                    Clamp | Alarm, 1, 1, 1, 0, 1, false, kCutOnAlarm},
        OpeningCase{"reDetectionWithoutPictures", kStandard, kExternal, kReDetectionWithoutPictures, "A:P2M2",
                    Clamp | Alarm, 1, 1, 1, 0, 1},
        OpeningCase{"reDetectionWithoutPicturesCutOnAlarm", kStandard, kExternal, kReDetectionWithoutPictures,
                    "A:P2M2", Clamp | Alarm, 1, 1, 1, 0, 1, false, kCutOnAlarm},
        // Guards: the second opening's frame base; the operator's re-detection through the closing;
        // a product judged in a blip spends no re-detection of the mould.
        OpeningCase{"secondOpeningsFrameBaseTwoColourLeft", kTwoColourLeft, kExternal, kSecondOpeningsFrameBase,
                    "A:M2 B:M2", 0, 0, 2, 0},
        OpeningCase{"operatorsReDetectionAtTheClosing", kStandard, kByInput, kOperatorsReDetectionAtTheClosing,
                    "A:P2M4", 0, 1, 1, 1, 0, 1},
        OpeningCase{"operatorsReDetectionAtTheClosingExternal", kStandard, kExternal,
                    kOperatorsReDetectionAtTheClosing, "A:P2M4", 0, 1, 1, 1, 0, 1},
        // ... and the operator's answer after the closing resolves the alarm and releases.
        OpeningCase{"dontDetectAllAtTheClosingExternal", kStandard, kExternal, kDontDetectAllAtTheClosing, "A:P2M2", 0,
                    1, 1, 1, 0, 1},
        OpeningCase{"dontDetectAllAtTheClosing", kStandard, kByInput, kDontDetectAllAtTheClosing, "A:P2M2", 0, 1, 1,
                    1, 0, 1},
        OpeningCase{"productJudgedInABlip", kStandard, kByInput, kProductJudgedInABlip, "A:P2M4", 0, 0, 1, 0, 0, 1},
        // An NG alarm keeps its opening whole: the mould slot its opening started is held and runs
        // its own delay once the alarm is resolved with the mould open, on that opening's pictures.
        OpeningCase{"productNgWhileTheMouldWaitsLevel", kTwoColourLeft, kByInput, kProductNgWhileTheMouldWaits,
                    "A:P2M2", 0, 1, 1, 1, 0, 0, true},
        OpeningCase{"productNgWhileTheMouldWaitsPreCut", kTwoColourLeft, kByInput, kProductNgWhileTheMouldWaits,
                    "A:P2M2", 0, 1, 1, 1, 0, 0, true, kPreCut},
        OpeningCase{"productNgWhileTheMouldWaitsCutOnAlarm", kTwoColourLeft, kByInput,
                    kProductNgWhileTheMouldWaits, "A:P2M2", 0, 1, 1, 1, 0, 0, true, kCutOnAlarm},
        OpeningCase{"productNgWhileTheMouldWaitsTwoColourRight", kTwoColourRight, kByInput,
                    kProductNgWhileTheMouldWaits, "A:P2M2", 0, 1, 1, 1, 0, 0, true},
        OpeningCase{"productNgWhileTheMouldWaitsStandardSemiAuto", kStandardSemiAuto, kByInput,
                    kProductNgWhileTheMouldWaits, "A:P2M2", 0, 1, 1, 1, 0, 0, true},
        OpeningCase{"productNgWhileTheMouldWaitsTurntableLeftSemiAuto", kTurntableLeftSemiAuto, kByInput,
                    kProductNgWhileTheMouldWaits, "A:P2M2", 0, 1, 1, 1, 0, 0, true},
        OpeningCase{"productNgAfterAHoldExternal", kTwoColourLeft, kExternal, kProductNgAfterAHold, "A:P2M2", 0, 1, 1,
                    1, 0, 0, true},
        // ... and the stage input that comes during the alarm, for either mould.
        OpeningCase{"stageInputDuringTheProductAlarmTwoColourLeft", kTwoColourLeft, kExternal,
                    kStageInputDuringTheProductAlarm, "A:P2M2", 0, 1, 1, 1, 0, 0, true},
        OpeningCase{"stageInputDuringTheProductAlarmTwoColourRight", kTwoColourRight, kExternal,
                    kStageInputDuringTheProductAlarm, "A:P2M2", 0, 1, 1, 1, 0, 0, true},
        OpeningCase{"stageInputDuringTheProductAlarmTurntableRightSemiAuto", kTurntableRightSemiAuto, kExternal,
                    kStageInputDuringTheProductAlarm, "A:P2M2", 0, 1, 1, 1, 0, 0, true},
        OpeningCase{"stageInputDuringTheProductAlarmTurntableRightSemiAutoByInput", kTurntableRightSemiAuto,
                    kByInput, kStageInputDuringTheProductAlarm, "A:P2M2", 0, 1, 1, 1, 0, 0, true},
        // After its closing the resolved alarm starts nothing of the closed opening: the cycle's
        // hold waits for B's verdicts.
        OpeningCase{"productAlarmAnsweredAfterTheClosingStandard", kStandard, kByInput,
                    kProductAlarmAnsweredAfterTheClosing, "A:P2 B:P2M2", 0, 1, 1, 0, 0, 0, true},
        OpeningCase{"productAlarmAnsweredAfterTheClosingStandardSemiAuto", kStandardSemiAuto, kByInput,
                    kProductAlarmAnsweredAfterTheClosing, "A:P2 B:P2M2", 0, 1, 1, 0, 0, 0, true},
        // The slot the resolved alarm held ends with its opening: B's mould keeps its whole delay.
        OpeningCase{"resolvedAlarmThenTheDoorStandard", kStandard, kByInput, kResolvedAlarmThenTheDoor,
                    "A:P2M2 B:P2M2", 0, 1, 2, 1, 0, 0, true},
        // B's edge after A's closing begins B: A's mould point ends unjudged, B is judged whole and
        // its defect alarms.
        OpeningCase{"opensAgainInsideTheDelayPreCut", kStandard, kByInput, kOpensAgainInsideTheDelay, "A:P2 B:P2M2",
                    Clamp | Alarm, 1, 1, 1, 0, 0, false, kPreCut, 2},
        OpeningCase{"opensAgainInsideTheDelayLevel", kStandard, kByInput, kOpensAgainInsideTheDelay, "A:P2 B:P2M2",
                    Clamp | Alarm, 1, 1, 1, 0, 0, false, [](WizardPara&) {}, 2},
        // The pictures that come while the region check is up start their cycle once it has run.
        // (A's learnt step is judged and counted once the check has run.)
        OpeningCase{"picturesDuringTheRegionCheck", kStandard, kExternal, kPicturesDuringTheRegionCheck, "B:P2M2", 0,
                    0, 2, 0, 0, 0, false, [](WizardPara& p) { p.okNgPulse = 1; }},
        // Guards: a point waiting for a late camera's picture ends at the closing of a cycle started
        // by its input; the pictures stand for the edge of the mould in use's start input.
        OpeningCase{"waitingAtTheClosing", kStandard, kByInput, kWaitingAtTheClosing, "B:P2M2", 0, 0, 1, 0},
        OpeningCase{"picturesWithoutTheStartInputTurntableLeft", kTurntableLeft, kExternal,
                    kPicturesWithoutTheStartInput, "A:P2M2", 0, 0, 1, 0},
        OpeningCase{"picturesWithTheOtherMouldsInputTurntableRight", kTurntableRight, kExternal,
                    kPicturesWithTheOtherMouldsInput, "A:P2M2", 0, 0, 1, 0},
        // A stage edge kept for its opening ends with it; a stage input after the closing starts
        // nothing; of two start edges in one pass the second is not taken while the first's
        // cycle runs.
        OpeningCase{"stageEdgeOfAClosedOpeningTwoColourLeft", kTwoColourLeft, kByInput, kStageEdgeOfAClosedOpening,
                    "B:P2M2", 0, 0, 1, 0},
        OpeningCase{"stageInputAfterTheClosingTwoColourLeftCutOnAlarm", kTwoColourLeft, kByInput,
                    kStageInputAfterTheClosing, "A:P2 B:P2M2", 0, 0, 1, 0, 0, 0, false, kCutOnAlarm},
        // Both moulds' inputs in one pass, started by their inputs: each begins its own cycle, the
        // right one's edge kept until the left one's points are judged (both moulds' points judged
        // on the pictures of the fixture's one opening).
        OpeningCase{"bothStartInputsInOnePassTurntable", kTurntableBothMouldsRight, kByInput,
                    kBothStartInputsInOnePass, "A:P4M4", 0, 0, 2, 0},
        OpeningCase{"startAndStageInOnePassStandardSemiAuto", kStandardSemiAuto, kByInput, kStartAndStageInOnePass,
                    "A:P2M2", 0, 1, 1, 1, 0, 0, true},
        // Under the external trigger the operator's re-detection judges the opening's pictures at
        // once; the safety door's waits for the cameras' next pictures, naming none; started by its
        // input, the operator's judges new pictures.
        OpeningCase{"operatorsReDetectionExternal", kStandard, kExternal, kOperatorsReDetection, "A:P2M4", 0, 1, 1, 1,
                    0, 1},
        OpeningCase{"operatorsReDetectionByInput", kStandard, kByInput, kOperatorsReDetection, "A:P2M4", 0, 1, 1, 1, 0,
                    1},
        OpeningCase{"doorReDetectionLateExternal", kStandard, kExternal, kDoorReDetectionLate, "A:P2M4", 0, 1, 1, 1, 0,
                    1},
        // "Don't Detect" for every camera ends the alarm whatever a camera or a re-detection left.
        OpeningCase{"dontDetectAllWhileACameraIsAway", kStandard, kByInput, kDontDetectAllWhileACameraIsAway,
                    "A:P2M2", 0, 1, 1, 1, 0, kNg},
        OpeningCase{"dontDetectAllWhileAReDetectionWaits", kStandard, kByInput, kDontDetectAllWhileAReDetectionWaits,
                    "A:P2M2", 0, 1, 1, 1, 0, kNg},
        // Each mould-open input is a level of its own: the other input on 50 ms after the first
        // went off begins its own opening, and the first one's closing comes in its own time.
        OpeningCase{"otherInputAfterTheFallTurntable", kTurntableBothMoulds, kByInput, kOtherInputAfterTheFall,
                    "A:P2M2 B:P2M2", 0, 0, 2, 0},
        OpeningCase{"otherInputAfterTheFallTurntableFrom3", kTurntableBothMouldsRight, kByInput,
                    kOtherInputAfterTheFall, "A:P2M2 B:P2M2", 0, 0, 2, 0},
        OpeningCase{"otherInputAfterTheFallTurntableExternal", kTurntableBothMoulds, kExternal,
                    kOtherInputAfterTheFall, "A:P2M2 B:P2M2", 0, 0, 2, 0},
        OpeningCase{"otherInputAfterTheFallStandardSeparateSignal", kStandard, kByInput, kOtherInputAfterTheFall,
                    "A:P2 B:M2", 0, 0, 1, 0, 0, 0, false, kSeparateSignal},
        // ... and the closing of the input that started the cycle ends it: the next opening's edge
        // is taken, the old mould delay ends unjudged.
        OpeningCase{"secondInputsClosingStandardSeparateSignal", kStandard, kByInput, kSecondInputsClosing,
                    "A:P2 B:P2M2", 0, 0, 1, 0, 0, 0, false, kSeparateSignal},
        // The safety door's check and the start edge in one pass: the edge does not end the check,
        // and its NG stands with its alarm, record and count.
        OpeningCase{"doorAndTheStartEdgeTwoColourLeft", kTwoColourLeft, kExternal, kDoorAndTheStartEdgeInOnePass,
                    "A:M2", Clamp | Alarm, 1, 1, 1, 0, 0, false, [](WizardPara&) {}, 1},
        OpeningCase{"doorAndTheStartEdgeTwoColourLeftCutOnAlarm", kTwoColourLeft, kExternal,
                    kDoorAndTheStartEdgeInOnePass, "A:M2", Clamp | Alarm, 1, 1, 1, 0, 0, false, kCutOnAlarm, 1},
        OpeningCase{"doorAndTheStartEdgeStandardSemiAuto", kStandardSemiAuto, kExternal,
                    kDoorAndTheStartEdgeInOnePass, "A:M2", Clamp | Alarm, 1, 1, 1, 0, 0, false,
                    [](WizardPara&) {}, 1},
        // The safety door's check runs at its closing, a delay running or not.
        OpeningCase{"doorInTheProductsDelayTurntableLeft", kTurntableLeft, kByInput, kDoorInTheProductsDelay,
                    "A:P2M4", 0, 0, 1, 0},
        OpeningCase{"doorFindsADefectInTheProductsDelayTurntableLeft", kTurntableLeft, kByInput,
                    kDoorFindsADefectInTheProductsDelay, "A:M4", Clamp | Alarm, 1, 1, 1},
        OpeningCase{"doorsCheckWaitsInTheProductsDelayTurntableLeft", kTurntableLeft, kByInput,
                    kDoorsCheckWaitsInTheProductsDelay, "A:P2M4", 0, 0, 1, 0},
        OpeningCase{"doorInTheMouldsDelayTurntableLeft", kTurntableLeft, kByInput, kDoorInTheMouldsDelay, "A:P2M2", 0,
                    0, 1, 0},
        // Under the external trigger one opening's pictures start one cycle at the most, the
        // input's debounced edge after them too.
        OpeningCase{"debouncedInputAfterItsPicturesStandard", kStandard, kExternal, kDebouncedInputAfterItsPictures,
                    "A:P2M2 B:P2M2 C:P2M2", 0, 0, 3, 0},
        // A re-detection that judged the next opening's pictures leaves them to that opening's
        // cycle: no camera named silent.
        OpeningCase{"operatorsReDetectionOfTheNextOpeningLevel", kStandard, kExternal,
                    kOperatorsReDetectionOfTheNextOpening, "A:P2M2 B:P2M4", 0, 1, 2, 1, 0, 0, false,
                    [](WizardPara&) {}, 1},
        OpeningCase{"operatorsReDetectionOfTheNextOpeningPreCut", kStandard, kExternal,
                    kOperatorsReDetectionOfTheNextOpening, "A:P2M2 B:P2M4", 0, 1, 2, 1, 0, 0, false, kPreCut, 1},
        OpeningCase{"doorsReDetectionOfTheNextOpeningLevel", kStandard, kExternal, kDoorsReDetectionOfTheNextOpening,
                    "A:P2M2 B:P2M4", 0, 1, 2, 1, 0, 0, false, [](WizardPara&) {}, 1},
        OpeningCase{"doorsReDetectionOfTheNextOpeningPreCut", kStandard, kExternal,
                    kDoorsReDetectionOfTheNextOpening, "A:P2M2 B:P2M4", 0, 1, 2, 1, 0, 0, false, kPreCut, 1},
        // A start into the open mould judges the pictures its cameras delivered of it, and asks
        // nothing for them.
        OpeningCase{"startAfterItsPicturesJudgedStandard", kStandard, kExternal, kStartAfterItsPicturesJudged,
                    "A:P4M4", 0, 0, 2, 0},
        OpeningCase{"startAfterAStopInTheReDetectionStandard", kStandard, kExternal, kStartAfterAStopInTheReDetection,
                    "A:P4M4", 0, 0, 2, 1, 0, 1},
        // The alarm resolved with the next opening open: that opening's cycle begins in the event of
        // the resolution, its hold in the resolution's word, and its own verdict releases.
        OpeningCase{"clearingWithTheNextOpeningOpen", kStandard, kByInput, kClearingWithTheNextOpeningOpen,
                    "A:P2M2 B:P2M2", 0, 1, 2, 1, 0, 0, false, [](WizardPara&) {}, 1},
        OpeningCase{"clearingWithTheNextOpeningOpenExternal", kStandard, kExternal, kClearingWithTheNextOpeningOpen,
                    "A:P2M2 B:P2M2", 0, 1, 2, 1, 0, 0, false, [](WizardPara&) {}, 1},
        OpeningCase{"reDetectedWithTheNextOpeningOpen", kStandard, kByInput, kReDetectedWithTheNextOpeningOpen,
                    "A:P2M2 B:P2M4", 0, 1, 2, 1, 0, 0, false, [](WizardPara&) {}, 1},
        // With "OK number of mold" 1 the clearing's OK counts no mould: B's own OK reaches the
        // production-count stop.
        OpeningCase{"clearingReachesTheProductionCount", kStandard, kByInput, kClearingReachesTheProductionCount,
                    "A:P2M2 B:P2M2", Clamp | Alarm, 1, 2, 1, 0, 0, false, [](WizardPara&) {}, 1},
        // The stage's input that came with the next opening during the alarm is that opening's: its
        // stage is entered once its cycle begins, on every machine. An edge of an opening that closed
        // during the alarm, and the safety door's skip, enter no stage of the next.
        OpeningCase{"stageInputWithTheNextOpeningInTheAlarmStandardSemiAuto", kStandardSemiAuto, kByInput,
                    kStageInputWithTheNextOpeningInTheAlarm, "A:P2 B:P2M2", 0, 1, 1, 0, 0, 0, true},
        OpeningCase{"stageInputWithTheNextOpeningInTheAlarmStandardSemiAutoExternal", kStandardSemiAuto, kExternal,
                    kStageInputWithTheNextOpeningInTheAlarm, "A:P2 B:P2M2", 0, 1, 1, 0, 0, 0, true},
        OpeningCase{"stageInputWithTheNextOpeningInTheAlarmTwoColourLeft", kTwoColourLeft, kByInput,
                    kStageInputWithTheNextOpeningInTheAlarm, "A:P2 B:P2M2", 0, 1, 1, 0, 0, 0, true},
        OpeningCase{"stageInputWithTheNextOpeningInTheAlarmTwoColourRight", kTwoColourRight, kExternal,
                    kStageInputWithTheNextOpeningInTheAlarm, "A:P2 B:P2M2", 0, 1, 1, 0, 0, 0, true},
        OpeningCase{"stageInputWithTheNextOpeningInTheAlarmTurntableLeftSemiAuto", kTurntableLeftSemiAuto, kByInput,
                    kStageInputWithTheNextOpeningInTheAlarm, "A:P2 B:P2M2", 0, 1, 1, 0, 0, 0, true},
        OpeningCase{"stageInputOfAnOpeningClosedInTheAlarm", kStandardSemiAuto, kByInput,
                    kStageInputOfAnOpeningClosedInTheAlarm, "A:P2 C:P2M2", 0, 1, 1, 0, 0, 0, true},
        OpeningCase{"doorSkipWithTheNextOpeningOpen", kStandardSemiAuto, kByInput, kDoorSkipWithTheNextOpeningOpen,
                    "A:P2 B:P2M2", 0, 1, 1, 0, 0, 0, true},
        // A point held by a camera and then by the NG alarm runs once, with its own delay, once the
        // alarm is resolved and every camera delivers: never during the alarm.
        OpeningCase{"heldByACameraThenByTheAlarm", kTurntableLeft, kByInput, kHeldByACameraThenByTheAlarm, "A:P2M2",
                    0, 1, 1, 1, 0, 0, false, [](WizardPara&) {}, 1},
        OpeningCase{"heldByACameraThenByTheAlarmBackAfter", kTurntableLeft, kByInput,
                    kHeldByACameraThenByTheAlarmBackAfter, "A:P2M2", 0, 1, 1, 1, 0, 0, false, [](WizardPara&) {}, 1},
        OpeningCase{"productAlarmResumesTheMouldsOwnDelay", kStandard, kByInput, kProductAlarmResumesTheMouldsOwnDelay,
                    "A:P2M2", 0, 1, 1, 1, 0, 0, true},
        // "Don't Detect" for the NG camera with another lost resolves the alarm as it records:
        // the camera away holds the clamp until it is back.
        OpeningCase{"dontDetectOneCameraWithAnotherLost", kStandard, kExternal, kDontDetectOneCameraWithAnotherLost,
                    "A:P2M3", 0, 1, 1, 1, 0, 0, false, [](WizardPara&) {}, 1},
        // The safety door's check at its closing wherever the opening stands: with its input back on
        // after a short off, once the cameras deliver after a hold, and as the Re-Mold re-detection
        // that waits (its OK releasing). A door's closing debounced while the region check after a
        // learning is still to run is not taken.
        OpeningCase{"doorInAShortOff", kStandard, kByInput, kDoorInAShortOff, "A:P2M4", 0, 0, 1, 0},
        OpeningCase{"doorInACameraHold", kTurntableLeft, kByInput, kDoorInACameraHold, "A:P2M6", 0, 0, 1, 0},
        OpeningCase{"doorWhileTheReMoldWaits", kStandard, kExternal, kDoorWhileTheReMoldWaits, "A:P2M4", 0, 0, 1, 0,
                    0, 1},
        OpeningCase{"doorInTheRegionCheck", kStandard, kByInput, kDoorInTheRegionCheck, "", 0, 0, 1, 0, 0, 0, false,
                    [](WizardPara& p) { p.okNgPulse = 1; }},
        // A stage's edge that comes before the cycle of its opening begins is that cycle's.
        OpeningCase{"stageEdgeInTheStartEdgesDebounce", kTwoColourLeft, kByInput, kStageEdgeInTheStartEdgesDebounce,
                    "A:P2M2", 0, 0, 1, 0},
        // A product's OK leaves the mould's Re-Mold re-detection to be asked.
        OpeningCase{"productOkBeforeTheReMoldIsAsked", kTurntableLeft, kByInput, kProductOkBeforeTheReMoldIsAsked,
                    "A:P2M4", 0, 0, 1, 0, 0, 1},
        // ... and ends, by the stop or the fall of A's input, as the mould's: its NG recorded and
        // counted (with its alarm once the input fell).
        OpeningCase{"stopBeforeTheReMoldIsAsked", kTurntableLeft, kByInput, kStopBeforeTheReMoldIsAsked, "A:P2M2", 0,
                    0, 1, 1, 0, 1},
        OpeningCase{"fallBeforeTheReMoldIsAsked", kTurntableLeft, kByInput, kFallBeforeTheReMoldIsAsked, "A:P2M2",
                    Clamp | Alarm, 1, 1, 1, 0, 1}),
    CaseName());

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QCoreApplication>(argc, argv);
}
