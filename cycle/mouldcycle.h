#ifndef MOULDCYCLE_H
#define MOULDCYCLE_H

// The moulding cycle: cycle pass and detection start, detection run of one camera, verdict,
// re-detection and outputs, run state and camera supervision.
//
// MouldCycle works on a CycleState (the main window's, or a test's of its own), on the I/O board
// front end gpControlIO and the live parameter record gpWPara, drives the cameras' channels
// (grab, detection, learning, re-training, results) and reaches the screen, the records and the
// reports through CycleHooks, so every decision of the cycle is checked without a screen. All of
// it runs in the GUI thread; the detections of a step's cameras run side by side on the detection
// pool. The pass, the delays, the detection run and the run state are in mouldcycle.cpp; the
// verdict, the Re-Mold re-detection's run and the output timers in mouldcycle_verdict.cpp; the
// opening under way (Opening), its inputs and edges, its pictures (the fresh frames of its points),
// its closing, the points its NG alarm holds and the re-detections' wait for their pictures in
// mouldcycle_opening.cpp; what the screen asks in mouldcycle_requests.cpp.
//
// One word per event: every event the cycle handles (a pass, a timer, a request of the screen, an
// answer) opens an Event. Its steps only decide: they set holds and outputs in the cycle's state.
// When the outermost Event ends, the word goes to the board once, derived from everything the
// steps decided (sendWord, the only place that writes the port); only then comes what waited for
// the word, in two queues: first everything the event records and writes (record entries, counter
// writes, the pictures' hand-off: afterWord), then what may wait for the operator (the editor's
// moves, the boxes: afterWrites), so nothing of the event waits for an answer to be on record. A
// box or question that waits for the operator is never opened inside a step, so the events that
// run while it is up send their own words.

#include "app/cyclestate.h"
#include "channel/camerachannels.h"
#include "cycle/cyclehooks.h"
#include "cycle/openinputs.h"
#include "cycle/opening.h"

#include <QObject>
#include <QRgb>
#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ControlPort;

// Templates of every enabled point are relearnt when the result display ends.
extern bool gisReTrain;
// The mould templates are relearnt when the result display ends.
extern bool gisReShape;

namespace mouldcycle {

// Now in whole tenths of a second: seconds since the epoch x 10 + microseconds / 100000.
int tenthsNow();
// Saves a raw frame (colour: 32-bit RGB, else 8-bit indexed with table) at path; false when the
// file could not be written.
bool saveRawFrame(const unsigned char* data, int width, int height, bool colour, const QVector<QRgb>* table,
                  const QString& path);
// The text of id in the current language.
QString text(int id);
// Adds one to a production counter; the network servers read the counters from other threads.
void countUp(int& counter);

} // namespace mouldcycle

class MouldCycle
{
public:
    MouldCycle(CycleState& state, const CameraChannels& channels, CycleHooks& hooks);
    // The cameras' channels the cycle drives from now on.
    void useChannels(const CameraChannels& channels);

    // ---- cycle pass and detection start ----
    void Run();
    void CheckInput(int input);
    void TimerCheckInput(int input);
    // One tick of the delay of slot v.
    void TimerUp(int v);
    // Re-check of the due slots that wait for their cameras' pictures.
    void TimerFreshFrames();
    // No trigger within the input time-out after a cycle start.
    void InCheck();
    void SlotManualTrig(int point);

    // ---- detection run of one camera ----
    void RunAlgorithm(int camera, int detect);
    // The detection runs of every camera for slot or point detect: the cameras' detections on
    // the detection pool at the same time, all the rest in the GUI thread in camera order. What
    // the outputs, records and pictures see is the same as RunAlgorithm camera after camera.
    void RunAlgorithms(int detect);

    // ---- verdict, re-detection and outputs ----
    void CheckNG(bool fromEditor);
    // One re-detection of the Re-Mold budget, on pictures the cameras deliver from now on.
    void ReCheck();
    // End of the 2 s result display.
    void TimerShow();
    void OutTimerOutNG();
    void OutTimerNotAllowClose();
    void OutTimerNotAllowThimble();
    void OutTimerReserveOutput();
    void SlotTimerDelayOutput3();
    // Automatic clearing of an NG alarm after the set time: clears the alarm its timer was started
    // for (ClearNGAlarm).
    void SlotClearNGAlarm();
    // The automatic clearing of the alarm numbered alarm (CycleState::alarmId): the operator's
    // pending region edits settled, then the point's NG cameras taken as not detecting it, which
    // ends the alarm (recorded). False, and nothing more done, when that alarm does not stand, or
    // no longer once the edits are settled (another may stand by then). While the editor's own
    // save question is up, false for now: the clearing comes once the operator answered it, that
    // answer settling the edits.
    bool ClearNGAlarm(int alarm);

    // ---- run state and camera supervision ----
    // A start of its own: the other outputs idle, clamping prohibited until the first pass has read
    // the inputs (an input that starts a cycle and is on already starts it, and then clamping waits
    // for that cycle's mould verdict), results cleared.
    void StartDetect();
    // Outputs idle by the stop's rule (clamping as "Stop clamping when stopping detection" says,
    // held only by a camera that is not alive), the pulse timers stopped, learning and inputs
    // cleared, detection stopped.
    void StopDetect();
    void SetStopDetect();
    void ResetRun();
    // The side bar's start/stop button. Under the external trigger, a start that finds the mould open
    // with cameras that have no picture of this opening asks whether the mould may close without a
    // check of it. Stop Detection's yes is not carried out when an NG alarm or a page (the region
    // check after a learning) came up while its login or question was up, even one that has ended.
    void SlotStartStop();
    // Resumes the cycle after the ROI editor was used from the cycle: the current step judged again,
    // its verdict deciding the clamp.
    void BackTrain();
    // Detection starts; with the timed clamp cut ("Cut clamp signal" with a clamp pulse time),
    // clamping is prohibited at once (the operator's start, the start-up, resampling). unchecked:
    // the cameras without a picture of the open mould that the operator let close unchecked.
    void StartDetection(int unchecked = 0);

    // ---- what the screen asks outside the passes ----
    // The answers to an NG alarm carry the alarm they were asked about (CycleState::alarmId when
    // the question came up): an answer to an alarm that is no longer the one standing (it ended,
    // and maybe another came) returns false and does nothing.
    // The ROI editor's re-detection of point during the alarm: every camera that does not skip
    // the point judges it again on a picture it delivers from the request on (waited for as a due
    // point waits, else the camera is named and the alarm stays), the role's interlock held
    // meanwhile; an OK verdict ends the alarm. A request while one waits adds nothing.
    bool ReDetectPoint(int point, int alarm);
    // Camera no longer judges point in this cycle (recorded); the caller then has the point
    // judged again (ReDetectPoint).
    bool DontDetect(int camera, int point, int alarm);
    // No camera judges point in this cycle: the verdict ends the alarm (recorded).
    bool DontDetectAll(int point, int alarm);
    // Camera's current picture became a template of point: it no longer judges it in this cycle.
    bool TemplateAdded(int camera, int point, int alarm);
    // The alarm's live picture is left for another one: the alarm output goes off.
    void AlarmPictureLeft();
    // The operator confirmed the production-count alarm: its hold on the clamp and the alarm output
    // ends and the count starts again.
    void ProductionAlarmConfirmed();
    // Every camera in use (camera, or all for numCamera; all without "sample separately") learns
    // the templates of its enabled points at its next detection, its ignore points cleared and
    // its results OK; detection starts if it was stopped.
    void Resample(int camera);
    // A camera reported itself lost: clamping prohibited (its word sent), the points of the
    // running cycle not yet judged held until every camera delivers again; then the box.
    void LostCamera();
    // The first part of it alone, run before anything else hears of the loss.
    void LostCameraInterlock();
    bool CameraCheck();
    void CameraRestart();
    void CameraSetSpeed();

    // An event of the cycle is open: what its steps decided has not gone to the board yet. What
    // may wait for the operator is never called while one is.
    bool eventOpen() const { return m_events > 0; }
    // The opening under way, as the cycle keeps it.
    const Opening& opening() const { return m_opening; }

private:
    int type() const;
    bool twoStage() const;
    // Point of slot (or point) detect in the running stage.
    int pointOfSlot(int detect) const;
    // The detection runs of every camera for point (RunAlgorithms), and of one camera
    // (RunAlgorithm), the point given as it is.
    void detectPoint(int point);
    void detectCamera(int camera, int point);
    // The detection run of one camera before its detection (current point, stage mask, raw
    // frame), a pending learning instead of it, and everything after it (shown image, outputs,
    // extra NG outputs, recent NG pictures).
    void beginRun(int camera, int point);
    // The level-style interlocks of a camera's NG of point: the ejector, the clamp and the alarm
    // output as the role and the settings have them.
    void ngInterlocks(int camera, int point);
    void learn(int camera, int point);
    void endRun(int camera, int point);
    // Role of a point: 0 product, 1 mould.
    int role(int point) const;
    // The point as the screen names it ("Mold", "Left prod", ...), in English: the log's name.
    QString pointName(int point) const;
    int points() const;
    bool pointEnabled(int point) const;
    int cameras() const;
    int allCameras() const;
    // Output index (1..8; the clamp is derived, see sendWord) active or inactive in the word the
    // event sends. The production-count stop keeps the alarm output on until the operator confirms
    // it, but for Stop Detection (which idles it) and the safety door's opening on the standard
    // machine (which takes it off, inputEdge).
    void out(int index, int flag);
    // The event's word: output 0 derived from the holds as they stand, the outputs as the steps set
    // them, written to the port and published. Sent once, when the outermost Event ends.
    void sendWord();
    // The board's input edge of input k (ControlPort::IOInTrigger); the safety door's opening that
    // the port noted lifts the alarm output in the event's word.
    bool inputEdge(int k);
    // Every output but the clamp inactive.
    void idleOutputs();
    bool allViewsOk();
    void clearSkipFlags();
    void clearNgOutputFlags();
    void stampCycle();
    // The NG alarm is resolved (its editor told, the missing-input watch started again). When the
    // mould closed on its opening and opened again meanwhile, that opening begins at the end of the
    // event (beginOpeningThatCame).
    void alarmResolved();
    // The opening that came during the resolved alarm begins, as a pass begins an opening: its
    // start input's edge with the pictures its cameras delivered of it, and the stage edges kept for
    // it. Run by the outermost event before its word.
    void beginOpeningThatCame();
    // Normal end of a pass.
    void normalEnd();
    // When the next pass comes: after periodMs, or sooner to read a closing at its moment.
    int nextPassMs(int periodMs) const;
    void productionAlarmPass();
    void handOffPictures();
    // Dispatch of a triggered input; true when detection stopped inside it. pictures: the
    // external trigger's pictures of every camera stand for the edge of k.
    bool dispatch(int k, bool pictures = false);
    void cycleStart(int k, bool pictures);
    // The cycle start of input k holds the clamp until the mould verdict (level style, unless
    // Pre-Cut, "Cut clamp signal when mold detect alarm" or the mould-NG pulse, and on the standard
    // machine with "separate Detection signal" only input 2's).
    bool cycleStartHolds(int k) const;
    bool mouldStageEntry(int k);
    // Starts the delay of every slot that input k starts; true when detection stopped inside.
    bool select(int k);
    // Input k starts a cycle of this machine type.
    bool startsCycle(int k) const;
    // Input k starts slot v (by its trigger input, or as the slot a resolved alarm starts).
    bool slotTriggeredBy(int v, int k) const;
    // While a point of the cycle waits for its pictures or is held, an edge that would start a new
    // cycle, or one of those slots again, is not taken.
    bool edgeCollides(int k) const;
    // A start edge of input k ends a manual check that still waits for its pictures.
    void endManualCheckFor(int k);
    // The start input whose edge is latched for this pass (its input on), -1 none: a manual check
    // still to run or held gives way to its cycle.
    int latchedStartEdge() const;
    // The edge of input k, another mould-open input than the running cycle's, while that cycle's
    // points are still to judge: kept for its own opening (true), taken once they are done.
    // learnt: kept so while the region check after a learning of this read is still to run.
    bool keepsStartEdge(int k, bool learnt = false);
    // An edge of input k the cycle does not take now (why): kept for its own opening when it is
    // another mould-open input's, else said not taken.
    void edgeNotTaken(int k, const char* why);
    // A stage's edge (input k) that comes while another mould-open input's edge is kept (or in its
    // debounce) came in that opening too, whose cycle has not begun: kept for it as well, its stage
    // entered once that cycle begins.
    void keepStageEdgeForKeptStarts(int k);
    // Input k's edge is kept in kept (a bit per input), logged "edge kept for its opening" (", until"
    // when given) as it is first kept.
    void keepEdge(int& kept, int k, const char* until = nullptr);
    // A mould-open input's edge is kept, or in its debounce (or its off is shorter than a closing
    // before its edge was taken): a stage's edge that comes then came in that input's opening, whose
    // cycle has not begun.
    bool startEdgeWaits() const;
    // The running cycle has nothing left to judge (or no opening of it lasts): a kept start edge is
    // taken now.
    bool runningCycleDone() const;
    // The safety door closed in the running cycle's opening, its edge not taken yet: its check of
    // that opening's mould is still to judge.
    bool doorsCheckDue() const;
    // Input k's edge, kept while that check was still to come, is taken now: the check is judged.
    bool doorsCheckJudged(int k) const;
    // Every picture delivered of input k's opening is of input other's opening too.
    bool picturesAlsoOf(int k, int other) const;
    // Input k starts a point of the running cycle still to judge.
    bool startsPointStillDue(int k) const;
    // The kept start edges whose cycle start holds the clamp: they hold it until taken, bit per
    // input.
    int keptStartsHold() const;
    // The kept start edges are taken once the running cycle's points are done (detection running,
    // every camera delivering), each with its input on; run by the outermost event before its word.
    void takeKeptStarts();

    // ---- the clamp's holds (CycleState::gate) ----
    using Hold = CycleState::ClampHold;
    // Detection stopped by the operator (not by an alarm).
    bool operatorStopped() const;
    // Cameras that hold the clamp: with detection stopped by the operator a camera that is not
    // alive, else also one without pictures.
    bool camerasHoldClamp() const;
    // Points of the cycle still due: waiting for pictures, held, or a re-detection waiting.
    bool pointsPending() const;
    // The holds in force now: those set, and the production-count stop, the operator's stop, a
    // start without a camera and a monitor without parameters as their states have them.
    int holdsInForce() const;
    // The one function of output 0: clamping prohibited, given the holds in force.
    bool clampProhibited(int inForce) const;
    // What holds the clamp, for the log: the names of the holds in force with their causes,
    // "cycle (mould NG, camera 1 point Mold), cameras (camera 2 lost)"; "none" without any, and what
    // a release waits for while a point of the cycle is still due.
    QString holdsText(int inForce) const;
    // A hold set with its cause, or lifted; the event's word carries it.
    void hold(Hold which, const QString& cause);
    void lift(int which);
    // The cause of the cut hold that the clamp-lock time after a mould OK sets (that OK's own).
    static constexpr const char* kCutAfterMouldOk = "timed cut after the mould OK";
    // The clamp-lock timer started for what it times.
    void startClampLock(CycleState::Lock what);
    // An OK verdict ends an NG pulse that was set in pulse style; an OK of the mould point ends a
    // mould NG's pulse that no clamp time ends.
    void okEndsPulse(int r);
    // One event the cycle handles, from its first step to its word. Events nest (a step that runs
    // another entry of the cycle); the outermost sends the word and then runs what waited for it.
    class Event
    {
    public:
        explicit Event(MouldCycle& cycle) : m(cycle) { ++m.m_events; }
        ~Event();
        Event(const Event&) = delete;
        Event& operator=(const Event&) = delete;

    private:
        MouldCycle& m;
    };
    // What a step leaves for after the word. afterWord: what the event records and writes (record
    // entries, counter writes, the pictures' hand-off), which never waits for the operator;
    // afterWrites: what may wait for the operator (the editor's opening and presses, boxes), run
    // once every write of the event is done. Each queue keeps its order; both run at once outside
    // every event.
    void afterWord(std::function<void()> job);
    void afterWrites(std::function<void()> job);
    // job queued for after the outermost event's word, or run at once outside every event.
    void outsideEvents(std::vector<std::function<void()>>& queue, std::function<void()> job);
    // A record entry, after the word.
    void record(const QString& text);
    // The warning of cameras lost or without pictures, shown when it changes.
    void showAwayWarning(const QString& text);
    // The operator's region check after a learning, asked from the event loop once the step is
    // over; CycleState::areaCheckDue until it has run.
    void askAreaCheck();
    // A camera lost or without pictures: the camera hold, with what it waits for: the held points
    // judged again, and the mould point whose OK verdict had released clamping.
    void holdClampForCameras();
    // The camera hold ends once every camera delivers and nothing it waits for is left.
    void endCameraHold();
    // An OK verdict of the mould point judged in this cycle lifts the cycle's holds.
    void clampVerdictOk();
    // The verdict of role r is final (no re-detection follows) and applied: the start and the camera
    // hold stop waiting for it.
    void verdictSettled(int r);
    // The first pass of a start has read the inputs: the start's hold ends unless the pass started
    // a cycle.
    void settleStart();
    // The start waits for start input k's edge: in its debounce, or back on to come while its off is
    // shorter than a closing.
    bool startWaitsFor(int k) const;
    // The turntable with both moulds: inputs 0 and 3 each the mould-open input of its own mould.
    bool bothMoulds() const;
    enum class Start { Fresh, Continued };
    // Detection starts. Fresh: a start of its own (the operator's, the program's, resampling): the
    // holds start again and an input that starts a cycle and is on already counts as its edge,
    // unless the operator let the open mould close unchecked (unchecked: the cameras without a
    // picture of it). Continued: inside the cycle (a resolved alarm, learnt templates): the clamp
    // stays as the cycle left it. holdClamp: clamping prohibited in the same word (the timed cut of
    // a fresh start, the cycle's hold of a continued one).
    void startDetect(Start kind, bool holdClamp, int unchecked = 0);
    // Under the external trigger with the mould open: the cameras without a picture of this
    // opening; 0 otherwise.
    int camerasWithoutThisOpening() const;
    // Under the external trigger: the pictures the cameras took since the last pass are taken in
    // now, each of the opening it was taken in.
    void grabPicturesTaken();
    // The opening under way that a start into the open mould is about: the newest whose input is
    // on (with two mould-open inputs, one may have closed since), else the one a picture taken now
    // is of.
    int openingUnderWay() const;
    // The inputs that start a cycle and are on (the mould open), bit per input.
    int openCycleInputs() const;
    // Of those, the other moulds' inputs whose opening came after the one whose cycle lasts: their
    // cycle has not begun. Bit per input.
    int openingsBesideTheLasting() const;
    // The mould closed: an input that starts a cycle stayed off as long as a closing takes
    // (closingMs); a shorter off is no closing.
    void forgetClosedOpening();
    qint64 closingMs() const;
    // The time until the first of the inputs that start a cycle, off now, has been off as long as
    // a closing takes (0: in this pass); -1 when none is off short of a closing.
    qint64 msToClosing() const;
    // The mould closed, inputs being the inputs that start a cycle whose off lasted a closing: the
    // closings' count moves on and the pictures of their openings are forgotten, and so are those
    // marked of opening meanwhile (taken since, no opening begun: of the closing mould). When the
    // running cycle's own input closed, that cycle's opening is over (endOpening).
    void mouldClosed(int inputs, int meanwhile);
    // The mould closed on the opening under way: no point of it is judged on pictures of another
    // opening. Its Re-Mold re-detection ends and its NG stands (reDetectionEnds). Its points still
    // due (in their delays, waiting for their pictures, held) end unjudged and are logged, and the
    // opening ends whole, when one of them waits or is held, and always with the external trigger;
    // otherwise its points run on. The points that end count nothing and release nothing: the
    // holds the cycle set, and a camera hold with what it waited to see judged again, end with the
    // next opening's verdicts. Whether points of it ended unjudged.
    bool endOpening();
    // The running cycle closed with points of it unjudged while another mould-open input's opening
    // that the operator let close unchecked is under way: the closed cycle's holds end, that opening
    // having nothing to release it.
    void uncheckedOpeningReleases();
    // A Re-Mold re-detection lasts while its opening does: once the opening's input fell it ends.
    void reDetectionLasts();
    // The Re-Mold re-detection of the opening's NG (waiting for its pictures, or to be asked, again
    // once a camera delivers) ends without them, why says why: no further re-detection is asked and
    // the NG stands as when the budget is spent (ngStands).
    void reDetectionEnds(const char* why);
    // The NG of point, whose re-detection ended unjudged, is final: its interlocks, the alarm, its
    // record entry and its count, as when the budget is spent.
    void ngStands(int point);
    // The running cycle's opening is over, or its input, on in it, is off: pictures taken now are
    // not of its opening.
    bool openingGone() const;
    // Judged once the input of its opening fell, the mould point is not detected again: the
    // pictures a re-detection waits for would be of the closed mould. Its budget is spent, so its
    // NG stands as with the re-detections spent; true when it had some left.
    bool noReDetectionAfterClosing(int point);
    // The Re-Mold re-detection of the opening's NG (asked, to be asked, or held by the alarm of
    // another point) ends: no further re-detection, its budget spent; its point (-1 none), with
    // ngCameras its cameras NG. The views are left showing it.
    int reMoldEnds(int& ngCameras);
    // The point of the Re-Mold re-detection asked, or to be asked: the point of the NG that asked it,
    // whatever point was judged since.
    int reMoldPointPending() const;
    // Stop Detection (or a start of its own) ends the Re-Mold re-detection of the opening's NG: the
    // NG is recorded and counted as when the re-detections are spent, without an alarm (detection
    // is stopped).
    void ngStandsStopped();
    // The Re-Mold re-detection the alarm of another point held ends with its opening (why): its NG
    // is recorded and counted beside the alarm standing, which stays the one answered.
    void ngStandsBesideTheAlarm(const char* why);
    // Counts the NG of a Re-Mold re-detection ended unjudged (point, judged again in its cycle or
    // not) on the cameras it was asked for, in the counters and the hour's statistics; true when
    // it counted the cycle.
    bool countStandingNg(int point, int ngCameras);
    // The edge of input k, an input that starts a cycle, ends an off of it: an off as long as a
    // closing takes that no pass saw is a closing. With the external trigger true when that off
    // was shorter than a closing: the opening goes on and the edge starts nothing.
    bool offWasNoClosing(int k);
    // Input k starts a point of a cycle without starting the cycle: a mould-stage entry, or a slot's
    // own trigger input (never the safety door's input 1).
    bool startsStagePoint(int k) const;
    // With the external trigger, input k starts a point of the running cycle on the pictures of its
    // opening (those its cycle start started from, or later ones of the same opening), not on
    // pictures taken after the edge: no camera takes one for a stage's input.
    bool picturesOfTheOpening(int k) const;
    // An opening under way whose cycle has not begun: a start input on (its edge in its debounce,
    // say) or off shorter than a closing so far, or under the external trigger pictures of an
    // opening that no cycle took yet.
    bool openingToBegin() const;
    bool laterOpeningToBegin() const;
    // The start input whose edge the external trigger's pictures stand for: input 0 (the mould in
    // use's on the standard and two-colour machines and the turntable's left mould); on the
    // turntable's right mould, or with both moulds (or the standard machine's "separate Detection
    // signal": inputs 0 and 2), the start input that is on, else -1: the pictures are kept for the
    // start input that comes (with both inputs never seen on, input 0).
    int picturesInput() const;
    // The inputs in dispatch order: those that start a cycle first (last among them, the start
    // input the external trigger's pictures stood for, -1 none), then the others.
    std::array<int, 8> dispatchOrder(int last = -1) const;
    // A pending manual check that cannot run (the production-count stop, detection stopped) is
    // dropped, and the operator told why.
    void dropPendingPoint(int why);
    // Any point of the running cycle in its delay, waiting for pictures or held, or a re-detection
    // waiting.
    bool cycleBusy() const;
    // The numbers of the cameras in mask, "1, 2".
    static QString cameraList(int mask);
    // The cycle's mould point judged again after the cameras came back, when its OK had released
    // clamping and the mould is still open without a new edge.
    void rejudgeMould();
    // Slot v is running its delay, waiting for pictures or held.
    bool slotBusy(int v) const;

    // The steps of the verdict of a point (CheckNG), in order.
    struct Decision
    {
        bool alarm = false;             // an NG alarm stop starts
        bool reCheckRequested = false;  // the point is detected again
    };
    bool blinkNgViews();
    void noteResult(int r, bool ng);
    Decision verdictOutputs(int r, bool ng);
    void okReleasesOutputs(int r);
    void startAlarm(int r);
    // The record entry of an NG alarm (or of an NG beside it) of the cameras NG, bit per camera.
    QString alarmEntry(int ngCameras) const;
    void showResult(bool ng);
    void ejectorAfterOkMould(int r, bool ng);
    // The point judged (currentDetect, role r) goes into the hour's statistics when its cycle counts
    // it now.
    void addToStatistics(int r);
    // ngCameras: the cameras NG, bit per camera.
    bool countPoint(int r, int ngCameras, bool reCheckPending);
    // The count of the mould point judged again in its cycle (after a camera's return, by the safety
    // door): an NG (no re-detection pending) is counted, not a second cycle, and a first verdict
    // counted OK is taken back; true when counted.
    bool countAgain(bool ng, bool reCheckPending);
    // The cameras whose view shows an NG, bit per camera.
    int ngViews() const;
    void followUpOutputs(int r, bool ng);
    void productionCount(int r, bool ng);
    void storePictures(int r, bool reCheckPending);
    // The rest of ClearNGAlarm once the edits are settled: the alarm cleared while it stands.
    bool clearSettled(int alarm);
    // The verdict of an answer that resolves the NG alarm ("Don't Detect" for every camera, the
    // automatic clearing): it resolves it whatever cameras are away, which hold the clamp on their
    // own, and brings no judgement again.
    void resolveByAnswer(bool fromEditor);

    // The pass of a monitor without its parameters.
    void heldPass();
    // The steps of a cycle pass (Run), in order; those returning bool end the pass on false.
    void whiteBalanceOnce();
    bool delayRunning() const;
    // busy: edges are not taken; a start edge that ends the closed opening's delays takes that back.
    void latchTriggerEdges(bool& busy);
    // Why edges are not taken while the pass is busy, for the log.
    const char* busyReason() const;
    // The region check after a learning is still to run: asked, or its editor open on the learnt
    // templates until its End Set. No cycle starts meanwhile.
    bool regionCheckRuns() const;
    // A stage's edge of the opening under way that a busy pass keeps for it: no delay runs, the
    // region check after a learning is still to run.
    bool stageWaitsForTheRegionCheck(int k) const;
    // The models of the templates the editor's End Set left are rebuilt (at the end of its result
    // shown, or before a stage's edge kept for the opening is entered).
    void rebuildLearntModels();
    // The edges latched (their debounce ended) while the pass is busy are not taken, logged.
    void dropLatchedEdges();
    // The delays of the opening the mould closed on still run (busy): a start edge taken now ends
    // them, the next opening beginning (not while the region check after a learning is to run).
    bool closedOpeningGivesWay(bool busy) const;
    // One frame per camera; under the external trigger a picture is of the openings it was taken
    // in: of (and also, the other opening under way), as they were before this pass's edges.
    void grabFrames(int of, int also);
    // Between passes: the pictures the cameras present (a bit each) hold, each of opening of,
    // handed over now (byPress: by a manual check's press, the pictures taken before it).
    void handOverPictures(int of, int present, bool byPress = false);
    // The frames a manual check's press grabbed of a camera without pictures (before a pass's or a
    // start's own grab), of opening of, handed over now.
    void handOverFramesTaken(int camera, int of, int also);
    bool camerasPresent();
    void camerasBack();
    void alarmStopPass();
    void doorCheckHeldByTheAlarm();
    void reCheckPass();
    // The Re-Mold re-detection to be asked is asked now (its budget allowing), of its NG's point.
    void askReMold();
    // Re-detections judge only pictures asked for: point by cameras, the operator's (editor) or the
    // budget's.
    void askReDetection(int point, int cameras, bool editor);
    // The waiting re-detection takes the pictures after base (each camera's frame number; nullptr:
    // their frame numbers now), and waits for them as long as from its asking (again: from now).
    void reDetectionFrom(const int* base, bool again = true);
    // One look at the waiting re-detection; true while it still waits.
    bool reDetectionStep();
    // A waiting re-detection ends unrun; the budget's gets its run back.
    void dropReDetection();
    // The screen and the log say which cameras' next pictures the operator's re-detection waits for
    // under the external trigger (none: the wait ended, the warning goes).
    void reDetectionWaitShown(int cameras);
    // The rest of ReCheck and of ReDetectPoint, on the pictures asked for.
    void reChecked(int point);
    // asked: the cameras the re-detection was asked for. answer: the verdict is an answer's that
    // resolves the alarm as "Don't Detect" for every camera does (resolveByAnswer): an OK ends it
    // whatever cameras are away.
    void reDetected(int point, int asked, bool answer = false);
    // The operator's re-detection an OK with a camera away left standing is judged again once every
    // camera delivers, while its alarm stands.
    void reDetectWhenBack();
    // The due slots' wait for pictures; true while one still waits.
    bool slotsWaitStep();
    void doorTriggersMould();
    // The door's check decides: with a style that holds from the cycle start, the clamp waits for it.
    void holdForTheDoorsCheck();
    void stoppedPass();
    bool manualPoint();
    int externalTrigger(bool busy);
    void dispatchTriggers(int picturesEdge);
    // The stage edges latched and not taken are kept in the opening while it lasts.
    void keepStageEdges();
    // In semi-auto the separate signal's input 2 enters the mould stage of the running cycle (input
    // 0's, or the one its pictures began for input 0's edge): an edge of it that no opening of its
    // own kept is that stage's.
    bool input2EntersItsStage() const;
    // During an NG alarm: the stage edges latched are kept in the opening, another mould-open
    // input's start edge for its own opening.
    void keepEdgesInAlarm();
    // Keeps the latched edges of the other mould-open inputs for their own openings (keepsStartEdge);
    // unlessDue: not one that starts a point of the running cycle still due.
    void keepLatchedStartEdges(bool unlessDue);

    // Fresh frames (the numbers in CycleState::fresh).
    // A frame of the camera arrived, taken now (or, under the external trigger, in opening of, and
    // also in the other opening under way; byPress: handed over by a manual check's press).
    void frameDelivered(int camera);
    void frameDelivered(int camera, int of, int also, bool byPress = false);
    // Slot v starts from what the running pass's edge started from.
    void takeFrameBase(int v);
    // The base of slot v follows its countdown: what the cameras delivered so far is old.
    void followFrameBase(int v);
    // Cameras without a frame since the base of slot v.
    int staleCameras(int v) const;
    // Under the external trigger, the cameras whose newest picture is of a later opening than the
    // cycle's (or than opening number): they took the machine's trigger in it, and are not silent.
    int camerasOfALaterOpening() const;
    int camerasOfALaterOpening(int number) const;
    // ... and those whose newest picture is of an earlier opening, after one of opening number
    // (the cycle's, the one under way): they took it too, and are not silent.
    int camerasOfThisOpeningBefore(int number) const;
    // Before any mould-open input was seen on: the set of pictures under way (the newest opening,
    // or the one after it once a picture of that came).
    int setUnderWay() const;
    // Under the external trigger, the standard machine's "separate Detection signal".
    bool separatePictures() const;
    // ... or the turntable's with both moulds: pictures of two mould-open inputs' openings.
    bool twoInputsPictures() const;
    // Grabs again the cameras of slot v without a frame since its base; true when every camera
    // delivered one.
    bool framesFresh(int v);
    // Starts slot v for point (-1: the point of the running stage): its frame base (kept with
    // keepBase), then its delay of x tenths, or at once when x is 0 (true when detection stopped
    // inside). edge: the input that started it, -1 none.
    bool startSlot(int v, int x, int edge, int point = -1, bool keepBase = false);
    // Slot v is due: judged when every camera delivered a picture of its moment; otherwise it
    // waits a short while for them, behind any slot that waits already.
    void pointDue(int v);
    // The detection of slot v, its verdict and its reports.
    void judge(int v);
    // With the external trigger the pictures a point or a re-detection judged start no cycle of
    // their own; they stay the pictures of their opening, for a cycle its input's edge starts.
    void picturesJudged();
    // The pictures of opening start no cycle (again); pictures of no opening begun yet begin one.
    void picturesTaken(int opening);
    void enqueueWaiting(int v);
    // The slots of the cycle not yet judged (delays running, waiting for pictures, and due) are
    // held until every camera delivers again; clamping is prohibited.
    void holdCycle(int due = -1);
    // A camera that is not alive counts as without pictures until it delivers again.
    void noteLostCameras();
    // Under the external trigger, the openings a picture taken now is of (of, also): each camera
    // the program has lost keeps those it took pictures in all along since its loss (since the
    // last attempt that found it still lost).
    void followLostCameras(int of, int also);
    // Under the external trigger, in a pass that reads a mould-open input's change (its closing
    // among them), each camera the program has lost is tried again before the edge is taken.
    void reopenLostCameras();
    // Every camera is alive and delivered again: the held slots run again, in slot order (those the
    // NG alarm holds too once it is resolved).
    void resumeHeld();
    // The NG alarm was resolved with the mould still open: the slots it held run their own delays
    // again, in slot order.
    void resumeAlarmHeld();
    // The views show the NG cameras the Re-Mold re-detection was asked for, and only them.
    void showReMoldNg();
    // The Re-Mold re-detection the resolved NG alarm held is its opening's again, to be asked: its
    // point the current one, its NG on the views as when it was asked.
    void reMoldReleased();
    // Starts the slots again, each with its own delay (ownDelay) or the one it was started with; an
    // NG alarm inside holds the rest.
    void runHeldSlots(int which, bool ownDelay);
    // The slots are held by the NG alarm that stands (nothing without one).
    void alarmHolds(int which);
    // An NG alarm starts: the opening's points in their delays, due or held are held by it.
    void holdForAlarm();
    // The slots end unjudged, the mould having closed on them: logged and recorded.
    void pointsEndUnjudged(int which);
    void pointEndsUnjudged(int slot, int point);
    // An opening whose cycle never began closed: each enabled point of it ends unjudged (on the
    // turntable those of the mould of its start input, when one is given).
    void unbegunPointsEndUnjudged(int input = -1);
    // A start edge after the mould closed on the running cycle: the closed opening's delays end
    // unjudged, and the opening with them.
    void closedOpeningEnds();
    // The points that waited for their pictures before a continued start wait on, in their order.
    void keepWaiting(const Opening& before);
    // The waits and holds of the cycle end (detection stopped or restarted).
    void dropWaiting();
    // Some camera is lost or without pictures: no verdict releases anything.
    bool camerasAway() const;
    // The warning naming the cameras without pictures.
    QString silentWarning(int silent) const;
    qint64 nowMs() const;
    // Cameras that deliver no pictures: clamping prohibited, the warning, a record entry for each
    // camera newly without, and the points still to run in the cycle held.
    void camerasWithoutPictures(int silent);
    // A manual point that ended in an NG alarm stop prohibits what its role guards.
    void manualNgOutputs(int point);
    int aliveCameras() const;

    // The channel of a camera in use, else null (a missing channel counts as alive and OK and
    // delivers nothing).
    CameraChannel* channel(int camera) const;
    // Runs f on the channel of every camera in use.
    template <typename F>
    void forEachChannel(F f) const
    {
        for (int c = 0; c < cameras(); ++c)
            if (CameraChannel* ch = channel(c))
                f(*ch);
    }
    bool cameraAlive(int camera) const;
    bool viewOk(int camera) const;
    // One grab; true when a new frame came.
    bool grab(int camera);
    // The camera's frame number (frames delivered so far).
    int frames(int camera) const;
    void setSkipPoint(int camera, int point, bool skip);
    bool learnPending(int camera, int point) const;

    // The steps of a pass (Run), in order.
    void pass();

    CycleState& w;
    CameraChannels cams;
    CycleHooks& h;
    Opening m_opening;                              // the opening under way
    OpenInputs m_levels;                            // the mould-open inputs' levels, and the openings' numbers
    bool m_snapshotClosed = false;                  // a manual check's snapshot is of the closed mould
    int m_snapshotCameras = 0;                      // the cameras whose snapshot is still to come
    int m_snapshotSet = 0;                          // the set of pictures under way at the press
    int m_framesTaken = 0;                          // the cameras whose frames a press grabbed, not handed over
    int m_pressFrames[8] = {};                      // the cameras' frame numbers at a manual check's press
    // By camera the program lost (under the external trigger): the openings a picture was of at
    // every moment since its loss, or since the last attempt that found it still lost (tried: in
    // this pass) (0: none). Its first picture once back was taken meanwhile.
    struct WhileLost { bool following = false; int of = 0; int also = 0; bool tried = false; } m_whileLost[8];
    int m_judgedAgainAfterStop = 0;                 // the opening whose pictures a start after a stop judges again
    int m_snapshotOf = 0;                           // the opening pictures of the closed mould came in
    int m_pictureOfBefore[8] = {};                  // the newest opening any picture of each camera was of
    int m_pictureReplaced[8] = {};                  // the opening whose picture a picture of another opening alone replaced last
    int m_pictureOf[8] = {};                        // the newest opening each camera's newest picture is of (kept when forgotten: never below Pictures::of)
    int m_doorAsks = 0;                             // the alarm whose re-detection the safety door asked
    int m_leftOutFor = 0;                           // the alarm whose "Don't Detect" left a camera out
    // The operator's re-detection judged OK with a camera away: its alarm, point and cameras asked,
    // judged again once every camera delivers.
    struct AnswerWhenBack { int alarm = 0; int point = -1; int cameras = 0; } m_answerWhenBack;
    int m_areaChecks = 0;                           // region checks after a learning that came up
    bool m_answerResolves = false;                  // the verdict running is the operator's answer (or the clearing's)
    bool m_ngStandsNow = false;                     // the verdict running is an NG standing without its re-detection
    bool m_reDetectionShown = false;                // the screen says what the waiting re-detection waits for
    int m_events = 0;                               // events open (nested)
    std::vector<std::function<void()>> m_afterWord; // what waits for the outermost event's word
    std::vector<std::function<void()>> m_afterWrites; // ... and then for its writes
    int m_clearingAlarm = 0;                        // the alarm the clearing's timer was started for
    int m_openingThatCame = 0;                      // its start inputs, to begin before the event's word
    bool m_stageAtResolution = false;               // the resolved alarm's opening enters its kept start input's stage before the event's word
    int m_letClose[8] = {};                         // by start input: the opening the operator let close unchecked
    int m_cycleOf[8] = {};                          // by start input: the opening whose cycle its edge began last
    int m_cycleOrder[8] = {};                       // ... and when, in the order the cycles began (0: none)
    int m_cyclesBegun = 0;                          // the cycles the start inputs' edges (or pictures standing for them) began
    int m_begunSinceStart[8] = {};                  // by start input: its opening whose cycle its edge began since detection started
    int m_stoodFor[8] = {};                         // by start input: its opening whose edge the external trigger's pictures stood for, on as they came
    int m_stoodForOnLater[8] = {};                  // ... and the one whose edge, on after they came, they stood for
    int m_stoodForOrder[8] = {};                    // ... when the cycle of m_stoodFor began, in the order of m_cycleOrder
    int m_doorOpening = 0;                          // the opening the safety door closed in (its edge seen), 0: none
    bool m_doorOfTheStart = false;                  // it closed before the cycle of a start that found the mould open began
    int m_keptStarts = 0;                           // other mould-open inputs' edges kept for their openings
    int m_keptForTheDoor[8] = {-1, -1, -1, -1, -1, -1, -1, -1}; // ... by input: its opening whose edge is kept for the door's check alone, -1: none
    int m_startFoundOpen = 0;                       // start inputs on at a start of its own, its cycle not begun
    int m_keptAtResolution[8] = {};                 // by start input: the opening that came during the alarm, its edge kept at the resolution
    int m_keptStageEdges = 0;                       // ... and the stage edges that came meanwhile, kept for them too
    int m_edgeOpening[8] = {};                      // by input: the newest opening begun as its last edge came
    bool m_cycleStartedInRead = false;              // a start edge of this dispatch began the running cycle
    QString m_awayWarning;                          // the warning of cameras away last shown
    QString m_holdsLogged;                          // what holds the clamp, as last logged
    // Context of what the cycle asks of the operator after its event (the region check after a
    // learning): queued to the event loop, dropped when the cycle goes.
    std::unique_ptr<QObject> m_queue = std::make_unique<QObject>();
};

#endif // MOULDCYCLE_H
