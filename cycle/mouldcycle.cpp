#include "cycle/mouldcycle.h"

#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "channel/camerachannel.h"
#include "cycle/controlport.h"
#include "vision/detectpool.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <sys/time.h>

bool gisReTrain = false;
bool gisReShape = false;

namespace mouldcycle {

int tenthsNow()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<int>(tv.tv_sec * 10 + tv.tv_usec / 100000);
}

bool saveRawFrame(const unsigned char* data, int width, int height, bool colour, const QVector<QRgb>* table,
                  const QString& path)
{
    if (!data || width <= 0 || height <= 0)
        return false;
    QImage image;
    if (colour) {
        image = QImage(data, width, height, width * 4, QImage::Format_RGB32);
    } else {
        image = QImage(data, width, height, width, QImage::Format_Indexed8);
        if (table)
            image.setColorTable(*table);
    }
    return image.save(path);
}

QString text(int id)
{
    if (id < 0 || id >= 2048 || gLan < 0 || gLan >= 4)
        return QString();
    return gaLanStr[id][gLan];
}

void countUp(int& counter)
{
    __atomic_add_fetch(&counter, 1, __ATOMIC_RELAXED);
}

} // namespace mouldcycle

namespace {

// The camera views show the live frames (normal run or live source); the ROI editor's template
// and stored-picture sources keep what they show.
bool liveSource()
{
    return gSource == -1 || gSource == 1;
}

} // namespace

MouldCycle::MouldCycle(CycleState& state, const CameraChannels& channels, CycleHooks& hooks)
    : w(state), cams(channels), h(hooks)
{
}

void MouldCycle::useChannels(const CameraChannels& channels)
{
    cams = channels;
}

// ---- cycle pass and detection start ----

void MouldCycle::Run()
{
    if (!gpWPara || !gpControlIO)
        return;
    Event event(*this);
    pass();
    // Every pass that ran, whichever way it ended, shows the window thread alive: the board stays
    // polled on its period through a camera hold and the production-count stop.
    gpControlIO->updateThreadProtectTiming();
}

void MouldCycle::pass()
{
    if (w.withoutParameters) {
        heldPass();
        return;
    }
    whiteBalanceOnce();
    // While a delay runs, or the region check after a learning is still to run, no edge is taken
    // (but the start edge that begins the next opening once the mould closed on this one).
    bool busy = delayRunning() || regionCheckRuns();
    // The pictures this pass grabs were taken on the machine's trigger before it: of the openings
    // under way before its edges, when they began one (another mould-open input's, say) or ended an
    // off shorter than a closing (that input was off as they were taken).
    int takenIn = m_levels.pictureOpening(nowMs(), closingMs());
    int takenAlsoIn = m_levels.otherPictureOpening();
    const int newestBefore = m_levels.newest();
    const int offBefore = ~m_levels.open();
    int openingsBefore[OpenInputs::kInputs] = {};
    for (int k = 0; k < OpenInputs::kInputs; ++k)
        openingsBefore[k] = m_levels.opening(k);
    latchTriggerEdges(busy);
    reopenLostCameras();
    bool backOn = false;
    for (int k = 0; k < OpenInputs::kInputs; ++k)
        backOn = backOn
            || ((m_levels.open() & offBefore & (1 << k)) && openingsBefore[k] != 0
                && m_levels.opening(k) == openingsBefore[k]);
    if (m_levels.newest() == newestBefore && !backOn) {
        takenIn = m_levels.pictureOpening(nowMs(), closingMs());
        takenAlsoIn = m_levels.otherPictureOpening();
    }
    grabFrames(takenIn, takenAlsoIn);
    const int lasting = m_opening.lasts() ? m_opening.number : 0;  // (the opening whose cycle runs)
    forgetClosedOpening();
    reDetectionLasts();
    if (!camerasPresent())
        return;
    camerasBack();
    // (Once the input of its opening fell, the held points wait for the closing or the input back.)
    if (m_opening.held && !openingGone())
        resumeHeld();
    if (m_opening.rejudge)
        rejudgeMould();
    if (w.productionAlarm) {
        productionAlarmPass();
        return;
    }
    if (w.resultState == ResultState::NgAlarmStop) {
        alarmStopPass();
        return;
    }
    // (Once the input of its opening fell, what the alarm held waits: for the closing that ends it,
    // or for the input back.)
    if ((m_opening.alarmHeld || m_opening.reMoldHeld >= 0) && !openingGone())
        resumeAlarmHeld();
    if (m_opening.reCheckActive) {
        // (Another mould-open input's edge that came with it is of its own opening: kept for it,
        // taken once the re-detection is judged.)
        keepLatchedStartEdges(false);
        // (The safety door's closing judges the Re-Mold re-detection waiting as its check.)
        doorTriggersMould();
        reCheckPass();
        return;
    }
    doorTriggersMould();
    // (The door's check alarmed in this pass: the edges that came with it are kept as during the
    // alarm, another mould-open input's for its own opening.)
    if (w.resultState == ResultState::NgAlarmStop)
        keepEdgesInAlarm();
    if (w.runState == RunState::Stopped) {
        stoppedPass();
        return;
    }
    if (!manualPoint())
        return;
    // A start edge whose debounce ended once the mould closed on the running cycle's opening (the
    // closing read in this pass, say) begins the next opening, as one that comes after the closing:
    // the delays of the closed one end there.
    if (closedOpeningGivesWay(busy) && latchedStartEdge() >= 0) {
        closedOpeningEnds();
        busy = delayRunning();
    }
    // (The closing this pass read may have ended the running opening whole, its delays with it: the
    // edge of a later opening of another mould-open input, its debounce ended meanwhile, would have
    // been kept for that opening; it begins its cycle as one after the closing.)
    if (m_levels.opening(latchedStartEdge()) > lasting)
        busy = busy && (delayRunning() || regionCheckRuns());
    const int picturesEdge = externalTrigger(busy);
    if (!busy)
        dispatchTriggers(picturesEdge);
    else
        dropLatchedEdges();
    settleStart();
    normalEnd();
}

// A monitor without its parameters judges nothing: detection stays stopped and clamping
// prohibited, whatever started it or changed an output since the last pass.
void MouldCycle::heldPass()
{
    if (w.runState != RunState::Stopped)
        SetStopDetect();
    bool busy = true;
    latchTriggerEdges(busy);  // the inputs are read, every edge dropped
    normalEnd();
}

// White balance once, 50 passes after start-up or after the cameras came back.
void MouldCycle::whiteBalanceOnce()
{
    if (++w.tR == 50)
        forEachChannel([](CameraChannel& ch) { ch.SetWB(); });
}

// While a delay runs, new trigger edges are not taken (but the safety door's).
bool MouldCycle::delayRunning() const
{
    bool busy = false;
    for (int v = 0; v < points(); ++v)
        busy = busy || w.delayTimers[v]->isActive();
    return busy;
}

// Trigger edges: every input on every pass, so edges seen while busy are consumed (and logged).
// A start edge after the mould closed on the running cycle begins the next opening: the closed
// opening's delays end there.
void MouldCycle::latchTriggerEdges(bool& busy)
{
    const WizardPara& p = *gpWPara;
    for (int j = 0; j < 8; ++j) {
        const bool edge = inputEdge(j);
        // The input word the cycle reads goes to the log whenever it changes.
        if (gpControlIO->inputSnapshot != w.inputsLogged) {
            w.inputsLogged = gpControlIO->inputSnapshot;
            qInfo("inputs read: 0x%03x", unsigned(w.inputsLogged));
        }
        if (!edge || offWasNoClosing(j))
            continue;
        m_edgeOpening[j] = m_levels.newest();
        if (startsCycle(j) && closedOpeningGivesWay(busy)) {
            closedOpeningEnds();
            busy = delayRunning();
        }
        // (The closing this read saw may have ended the opening whole, its delays with it.)
        busy = busy && (delayRunning() || regionCheckRuns());
        // The safety door's closing has the mould point checked at once, a delay running or not.
        const bool doorsCheck = j == 1 && p.doorTrigger != 0 && !regionCheckRuns();
        // (Its check is of the opening the door closed in: the one whose cycle runs, else the newest
        // whose input is on; started by its input, while the cycle of a start that found the mould
        // open is still to begin, of that cycle's opening, 0.)
        if (doorsCheck) {
            m_doorOfTheStart = !m_opening.lasts() && w.gate.startPending && m_startFoundOpen != 0 && p.extTrigger == 0;
            m_doorOpening = m_opening.lasts() ? m_opening.number : m_doorOfTheStart ? 0 : m_levels.newestOn();
            // (Under the external trigger, with no mould-open input on, the mould its pictures opened:
            // the check is of the opening they are of.)
            if (m_doorOpening == 0)
                m_doorOpening = m_opening.pictures.newest();
        }
        if (busy && !doorsCheck && !stageWaitsForTheRegionCheck(j)) {
            edgeNotTaken(j, busyReason());
            continue;
        }
        if (w.productionAlarm) {
            // No cycle starts while the production count is reached; the pass still ends
            // normally, so the cycle timer runs on and the board keeps being polled. The open
            // mould a start found, or an opening that came under the stop, is judged once the
            // stop is confirmed: the confirmation releases no opening unchecked. The pass goes on
            // reading the inputs' levels, so the openings and closings under the stop are seen.
            if (startsCycle(j) && !(w.gate.startEdges & (1 << j))) {
                w.gate.startEdges |= 1 << j;
                if (w.gate.startPending)
                    qInfo("input %d: the opening of the start is judged once the production count is confirmed", j);
                else
                    qInfo("input %d: the opening that came under the production-count stop is judged once it is confirmed", j);
            }
            // A stage's edge under the stop is of another mould-open input's opening whose edge is
            // kept: entered once that cycle begins, after the confirmation.
            if (gpWPara->extTrigger == 0)
                keepStageEdgeForKeptStarts(j);
            continue;
        }
        endManualCheckFor(j);
        if (edgeCollides(j)) {
            edgeNotTaken(j, "a point of the cycle is still due");
            continue;
        }
        if (p.shieldPin != 0 && j == 2) {
            const int before = w.input2SkipCount++;
            if (before < p.shieldPin)
                continue;
        }
        if (p.debounceTime == 0) {
            w.latchedInputs[j] = true;
        } else {
            w.debounceTimers[j]->stop();
            w.debounceTimers[j]->start(p.debounceTime * 100);
        }
    }
}

bool MouldCycle::closedOpeningGivesWay(bool busy) const
{
    return busy && m_opening.closed && !regionCheckRuns();
}

const char* MouldCycle::busyReason() const
{
    return regionCheckRuns() ? "the region check after learning is still to run" : "a delay of the cycle runs";
}

bool MouldCycle::regionCheckRuns() const
{
    // Asked, or its editor open on the learnt templates until its End Set.
    return w.areaCheckDue || gFromTrain != 0;
}

void MouldCycle::dropLatchedEdges()
{
    // An edge whose debounce ended while a delay runs is not taken either, and says so. The start
    // inputs first: a stage's edge of the same read is kept for the other mould-open input's
    // opening its start edge is kept for.
    for (int k : dispatchOrder()) {
        if (!w.latchedInputs[k])
            continue;
        w.latchedInputs[k] = false;
        // (A stage's edge of the opening under way is kept for it through the region check after a
        // learning: its stage is entered once the check has run.)
        if (stageWaitsForTheRegionCheck(k)) {
            keepEdge(m_opening.stageEdges, k, "its stage entered once the region check has run");
            continue;
        }
        edgeNotTaken(k, busyReason());
    }
}

bool MouldCycle::stageWaitsForTheRegionCheck(int k) const
{
    // (Asked of a busy pass: with no delay running, it is the region check that makes it busy.)
    return !delayRunning() && m_opening.lasts() && startsStagePoint(k);
}

// One frame per camera. An edge of this pass starts from the frames before this grab.
void MouldCycle::grabFrames(int of, int also)
{
    followLostCameras(of, also);
    for (int c = 0; c < cameras(); ++c) {
        w.fresh.edgeBase[c] = frames(c);
        handOverFramesTaken(c, of, also);
        if (grab(c))
            frameDelivered(c, of, also);
        // (Back, with nothing taken while it was lost: its pictures are of their moment again.)
        if (cameraAlive(c))
            m_whileLost[c].following = false;
    }
}

// Camera lost, or delivering no pictures: clamping prohibited, checked again every second. False
// when a camera is lost or without pictures; a lost camera counts as without pictures until it
// delivers again.
bool MouldCycle::camerasPresent()
{
    noteLostCameras();
    if (!camerasHoldClamp())
        return true;
    w.tR = 0;
    keepStageEdges();
    holdClampForCameras();
    const bool alive = CameraCheck();
    showAwayWarning(alive ? silentWarning(w.fresh.stalled & allCameras()) : mouldcycle::text(39));
    w.inputTimeoutTimer->stop();
    // A camera that is alive but silent does not slow the pictures of the others. A lost one is
    // tried again every second; under the external trigger the mould's closing is read as it comes
    // all the same: the pictures grabbed then were taken before it, those after it are of the next
    // opening.
    const int period = alive ? 100 : 1000;
    w.cycleTimer->start(gpWPara->extTrigger != 0 ? nextPassMs(period) : period);
    w.camerasOk = false;
    return false;
}

// The cameras are back.
void MouldCycle::camerasBack()
{
    endCameraHold();
    // With detection stopped by the operator a camera alive but still without pictures holds
    // nothing; it counts as back once it delivers.
    if (w.camerasOk || camerasAway())
        return;
    w.camerasOk = true;
    m_awayWarning.clear();
    if (gpWPara->cameraLostBox != 0)
        h.hideLostCameraBox();
    h.showWarning(mouldcycle::text(656));
    record(mouldcycle::text(656));
}

void MouldCycle::keepLatchedStartEdges(bool unlessDue)
{
    for (int k = 0; k < 8; ++k)
        if (w.latchedInputs[k] && !(unlessDue && startsPointStillDue(k)) && keepsStartEdge(k))
            w.latchedInputs[k] = false;
}

void MouldCycle::keepEdgesInAlarm()
{
    keepLatchedStartEdges(false);
    // (Started by its input, a stage's edge is kept for a kept start's opening too.)
    if (gpWPara->extTrigger == 0)
        for (int k = 0; k < 8; ++k)
            if (w.latchedInputs[k])
                keepStageEdgeForKeptStarts(k);
    keepStageEdges();
}

// NG alarm stop: the safety door re-detects or skips; the stage edges that come are the opening's.
void MouldCycle::alarmStopPass()
{
    const WizardPara& p = *gpWPara;
    ControlPort* io = gpControlIO;
    const int in0Active = io->IOState(0, 0);
    const int in3Active = io->IOState(0, 3);
    if (w.latchedInputs[1]) {
        w.latchedInputs[1] = false;
        if (p.ngSkipRecheck != 0 && w.currentDetect == 0) {
            // The product NG is skipped and the mould checked: its stage is entered once the skip
            // resolved the alarm, as if its input came (of the alarm's opening: once the mould closed
            // on it, the skip enters no stage of the next).
            afterWrites([this] { h.editorNotCheckCurrent(); });
            if (startsStagePoint(2) && m_opening.lasts())
                w.latchedInputs[2] = true;
        } else {
            clearSkipFlags();
            if (type() == 2) {
                if (in0Active && !in3Active)
                    w.stageFlag = 1;
                else if (!in0Active && in3Active)
                    w.stageFlag = 0;
            }
            m_doorAsks = w.alarmId;
            afterWrites([this] { h.editorReCheck(); });
            doorCheckHeldByTheAlarm();
        }
    }
    keepEdgesInAlarm();
    reDetectWhenBack();
    // The operator's re-detection that waits for the cameras' next pictures looks again.
    if (m_opening.reDetect.point >= 0 && !w.freshFramesTimer->isActive())
        reDetectionStep();
    dropPendingPoint(764);
    // (An alarm its re-detection resolved in this pass has the watch started again.)
    if (w.resultState == ResultState::NgAlarmStop)
        w.inputTimeoutTimer->stop();
    normalEnd();
}

// With "Safety door trigger detection" the door's closing has the mould point checked, in an NG
// alarm too: the alarm of another point keeps that check for its opening, and it runs once the
// alarm is resolved with the mould open (a check from before the door releases nothing more).
void MouldCycle::doorCheckHeldByTheAlarm()
{
    const WizardPara& p = *gpWPara;
    if (p.doorTrigger == 0 || role(w.currentDetect) == 1 || !m_opening.lasts() || regionCheckRuns())
        return;
    if (!m_opening.doorEdge)
        qInfo("input 1: the safety door's check held until the NG alarm is resolved");
    m_opening.doorEdge = true;
    holdForTheDoorsCheck();
}

// Re-detection while the budget lasts. The missing-input watch of its cycle runs on: a hold that
// stays after it (the timed cut after its OK) has the watch over it.
void MouldCycle::reCheckPass()
{
    // (Judged as the safety door's check in this pass, OK or its NG alarming: nothing is left to ask.)
    if (m_opening.reCheckActive)
        askReMold();
    normalEnd();
}

void MouldCycle::askReMold()
{
    // The re-detection is of its NG's point, whatever point was judged since (a delay that ended).
    w.currentDetect = reMoldPointPending();
    const int idx = role(w.currentDetect);
    if (m_opening.reDetect.point < 0 && m_opening.reCheckBudget[idx] > 0) {
        --m_opening.reCheckBudget[idx];
        ReCheck();
    }
}

// Stopped: only the stage selection of the two-colour machine follows the inputs. Stopped by the
// operator, the clamp is as the stop's rule has it (the pass's word carries it).
void MouldCycle::stoppedPass()
{
    if (type() == 1) {
        if (w.latchedInputs[2] && gpWPara->moldSelect != 1)
            w.stageFlag = 1;
        if (w.latchedInputs[3] && gpWPara->moldSelect != 0)
            w.stageFlag = 0;
    }
    dropPendingPoint(764);
    w.inputTimeoutTimer->stop();
    normalEnd();
}

// A manually triggered point runs at once. False when it ended the pass (an NG alarm stop).
bool MouldCycle::manualPoint()
{
    if (w.pendingPoint == gDNum)
        return true;
    const int pp = w.pendingPoint;
    w.pendingPoint = gDNum;
    const bool enabled = pointEnabled(pp) || (twoStage() && pointEnabled(pp + 2));
    if (pp < 0 || pp >= 8 || !enabled)
        return true;
    // The points of the cycle still to be judged keep what they were started with.
    if (cycleBusy()) {
        h.showWarning(mouldcycle::text(758));
        return true;
    }
    // Asked while the cameras held the passes, or with the edge in this pass: the start edge that
    // came meanwhile is the opening's, and its cycle is what the machine runs now.
    if (const int k = latchedStartEdge(); k >= 0) {
        qInfo("slot %d, point %s: the manual check ends unjudged, input %d starts a cycle", pp,
              qPrintable(pointName(pointOfSlot(pp))), k);
        return true;
    }
    // Templates relearnt on request whose first verdict is still to come keep that verdict should
    // the check end unjudged.
    w.relearntUnderManual = w.relearntUnderManual || w.retrainState == 1;
    w.retrainState = 2;
    stampCycle();
    if (pp == 0)
        clearNgOutputFlags();
    m_opening.reCheckBudget[0] = m_opening.reCheckBudget[1] = 0;
    for (int c = 0; c < cameras(); ++c)
        w.pictureState[c][pp] = 1;
    // Its NG outputs follow its verdict (manualNgOutputs), now or after a wait for pictures.
    m_opening.manualSlots |= 1 << pp;
    m_opening.noteSlot(pp, 0, -1, pointOfSlot(pp));
    takeFrameBase(pp);
    // It judges the snapshots its cameras delivered since the press: those handed over at the press,
    // or, put off by a camera hold, after it.
    for (int c = 0; c < 8; ++c)
        m_opening.slotBase[pp][c] = std::min(m_opening.slotBase[pp][c], m_pressFrames[c]);
    TimerUp(pp);
    if (w.resultState != ResultState::NgAlarmStop)
        return true;
    // (Its NG alarmed in this pass: the edges that came with it are kept as during the alarm.)
    keepEdgesInAlarm();
    normalEnd();
    return false;
}

void MouldCycle::manualNgOutputs(int point)
{
    const WizardPara& p = *gpWPara;
    if (p.okNgPulse == 0) {
        // (A product's NG too: its alarm holds the opening that comes while it stands.)
        if (point == 0 || p.ngMoldClose == 0)
            hold(Hold::HoldCycle, QString("manual check NG, point %1").arg(pointName(point)));
        if (point == 0 && p.noEjectorCtrl == 0 && p.ngEjectorPulse == 0)
            out(1, 1);
    }
}

// External trigger: a cycle starts when every camera delivered a new frame; the start input whose
// edge those pictures stand for, -1 none. A camera that stays silent while the others delivered is
// handled as a camera without pictures.
int MouldCycle::externalTrigger(bool busy)
{
    if (gpWPara->extTrigger == 0)
        return -1;
    const int all = allCameras();
    Opening::Pictures& pictures = m_opening.pictures;
    // The newest pictures: a set of one opening (a cycle started in this pass from them, or by an
    // edge of their opening, starts from them: cycleStart).
    const int opening = pictures.newest();
    const int delivered = pictures.delivered(opening) & all;
    // The pictures that come while the region check after a learning is still to run wait for it:
    // once it has run with the mould open, the cycle starts from them; a closing forgets them.
    if (regionCheckRuns()) {
        pictures.extWaitSince = -1;
        return -1;
    }
    if (numCamera == 0)
        return 0;
    if (delivered == all) {
        // They stand for the edge of the mould in use's start input; on the turntable with both
        // moulds and its inputs wired, they wait for the start input that comes.
        const int k = picturesInput();
        pictures.extWaitSince = -1;
        if (k < 0 || pictures.taken == opening)
            return -1;
        // That input under way in a later opening than theirs (it came on after they were taken):
        // its edge is its own opening's, and they stand for none of it.
        if (m_levels.opening(k) > opening && (m_levels.on(k) || m_levels.falling(k)))
            return -1;
        // Pictures a start after a stop judges again are of the mould it found open: that mould's
        // input fallen by the start's first read, the opening is closing and they start nothing.
        if (w.gate.startPending && opening == m_judgedAgainAfterStop && m_levels.falling(k)) {
            qInfo("external trigger: the mould the start found open is closing; its pictures start nothing");
            picturesTaken(opening);
            return -1;
        }
        // One opening's pictures start one cycle at the most: pictures that come while a point of
        // the cycle is due are that cycle's, and so are those of an opening whose cycle runs (its
        // input's edge began it, or its input came on in it).
        // (Input k's edge stood for already in its opening, or its edge began that opening's cycle,
        // whatever cycle runs then, the one the separate signal's input 2 began, say: the pictures
        // are that cycle's.)
        const bool ofTheCycle = m_opening.lasts()
            && ((m_opening.input == k && (!m_opening.byPictures || m_opening.inputOn))
                || (m_stoodFor[k] != 0 && m_levels.opening(k) == m_stoodFor[k])
                || m_cycleOf[k] == opening
                // (On the turntable with both moulds, so are those of the opening whose cycle the
                // other mould's input began, of this mould's opening too: they start no cycle of it.)
                || (bothMoulds() && m_opening.input >= 0 && m_opening.input < 8
                    && m_cycleOf[m_opening.input] == opening));
        if (ofTheCycle)
            qInfo("external trigger: pictures of the opening whose cycle runs, no second cycle");
        const bool starts = !cycleBusy() && !ofTheCycle;
        picturesTaken(opening);
        return starts ? k : -1;
    }
    // The wait is measured in time: passes also run on every input change. A set already judged
    // waits for no camera: each delivered a picture of it. Nor does the opening the operator let
    // close unchecked: only a full set of it starts a cycle, and a late picture of a camera the
    // question named holds nothing.
    if (delivered == 0 || busy || pictures.taken == opening || (opening != 0 && opening == pictures.letClose)) {
        pictures.extWaitSince = -1;
        return -1;
    }
    const qint64 now = nowMs();
    if (pictures.extWaitSince < 0)
        pictures.extWaitSince = now;
    if (now - pictures.extWaitSince <= Opening::kPictureWaitMs)
        return -1;
    // The cameras that delivered keep their frames for this cycle: only the silent ones are named,
    // and the cycle starts once they deliver. A camera whose newest picture is of a later opening
    // took the machine's trigger in this one (its picture kept, or forgotten at that opening's
    // closing): it is not silent, and none is named when no other is left.
    pictures.extWaitSince = -1;
    const int silent = all & ~delivered & ~camerasOfALaterOpening(opening);
    if (silent == 0)
        return -1;
    camerasWithoutPictures(silent);
    return -1;
}

// Trigger dispatch, the inputs that start a cycle first, then the others, each in input order,
// until detection stops inside a dispatch: a stage's edge that came with the edge of its cycle
// start (both kept through a camera hold) enters the stage of that cycle, and so do the stage edges
// the opening kept and, after a start's cycle start, the stage inputs that start found on. A stage
// edge starts nothing once the mould closed on its opening. picturesEdge: the start input the
// external trigger's pictures stand for, -1 none.
void MouldCycle::dispatchTriggers(int picturesEdge)
{
    // A start edge that came before the pictures (kept through a camera hold, or in its debounce as
    // they came) is taken before the edge they stand for: its cycle start holds what it holds, as
    // when it was taken in its own pass.
    // (A start edge of this dispatch that began the running cycle: another one of the same read is
    // not kept for an opening of its own.)
    m_cycleStartedInRead = false;
    // (With "separate Detection signal", input 0 they stand for with an edge of its own latched too,
    // kept through a camera hold with input 2's: its edge is taken in its opening's turn, before
    // input 2's of a later opening, whose cycle it would take over.)
    // (So is the edge of the input they stand for kept for its opening, the cycle it waited for done
    // before they came: another input's edge of a later opening is not taken before it.)
    const bool keptBefore = picturesEdge >= 0 && (m_keptStarts & (1 << picturesEdge)) && runningCycleDone();
    const int last = (type() == 0 && picturesEdge >= 0 && w.latchedInputs[picturesEdge]) || keptBefore ? -1 : picturesEdge;
    for (const bool starts : {true, false}) {
        for (int k : dispatchOrder(last)) {
            if (startsCycle(k) != starts)
                continue;
            const int bit = 1 << k;
            // Another mould-open input's edge kept for its opening is taken once the running cycle's
            // points are done, with its input on. (A step of this pass that learnt its templates, the
            // safety door's check say, has its verdict from the region check still to run.)
            // (Nor under the production-count stop its verdict raised: begun once it is confirmed.)
            const bool keptStart = (m_keptStarts & bit) && (runningCycleDone() || doorsCheckJudged(k))
                && gpControlIO->IOState(0, k) && !regionCheckRuns() && !w.productionAlarm;
            const bool latched = w.latchedInputs[k] || keptStart;
            // (A stage's edge kept for the opening is judged on the models of the templates the
            // editor's End Set left: judged before they are rebuilt, its OK releases nothing. They are
            // rebuilt for it now, not at the end of the result shown, which a later verdict prolongs.)
            const bool kept = (m_opening.stageEdges & bit) != 0;
            if (kept && gisReTrain)
                rebuildLearntModels();
            if (!(latched || kept || k == picturesEdge))
                continue;
            const bool keptFor = (m_keptStarts & bit) != 0;
            // (Pictures of both openings that the cycle begun in this read took do not begin the other
            // one's cycle for its edge kept: it stays kept until that cycle's points are done.)
            if (starts && !latched && k == picturesEdge && keptFor && m_cycleStartedInRead)
                continue;
            m_keptStarts &= ~bit;
            m_keptForTheDoor[k] = -1;
            int keptStages = 0;
            if (keptStart) {
                qInfo("input %d: its edge kept for the opening is taken", k);
                keptStages = std::exchange(m_keptStageEdges, 0);
                // (The mould closed on the running cycle: its delay still to run ends unjudged, as
                // for a start edge that comes after the closing.)
                if (m_opening.input >= 0 && m_opening.closed && !regionCheckRuns())
                    closedOpeningEnds();
            }
            // Under the external trigger the cameras' pictures stand for the edge of a start input.
            const bool pictures = !latched && k == picturesEdge;
            w.latchedInputs[k] = false;
            // The start input whose edge the opening's pictures stood for: its edge is that opening's,
            // and starts no second cycle in it, when it was on as they came (in its debounce, say)
            // or comes while their cycle still has points to judge (a Re-Mold re-detection among
            // them) and no later set of pictures began an opening of its own since.
            const bool stillToJudge = (m_opening.stageCameraMask[0] | m_opening.stageCameraMask[1]) != 0 || cycleBusy()
                || m_opening.reMoldPending();
            const bool itsOpening = m_opening.number != 0 && m_levels.opening(k) == m_opening.number;
            // (On the standard machine the pictures stand for input 0's edge: the separate signal's
            // input 2, taken as the opening's own, still starts its own point.)
            const bool standsFor = type() != 0 || k == 0;
            // (On as they came, in the same opening: whatever cycle began since, another input's say.)
            const bool onAsTheyCame = m_levels.opening(k) == m_stoodFor[k];
            if (starts && !pictures && standsFor
                && ((m_opening.lasts() && m_opening.byPictures && m_opening.input == k
                     && ((stillToJudge && m_levels.opening(k) <= m_opening.number) || itsOpening))
                    || onAsTheyCame)) {
                qInfo("input %d: its edge was stood for by the pictures of its opening", k);
                m_stoodForOnLater[k] = m_levels.opening(k);
                continue;
            }
            // Another mould-open input's edge while the running cycle still has points to judge (its
            // mould stage still to come, say) is kept for its own opening, unless it starts one of
            // them (the mould slot's own trigger input). While the running cycle's Re-Mold
            // re-detection is still to be judged it is kept all the same (both edges taken in a
            // start's first pass, say): a cycle of its own would drop that re-detection.
            if (starts && !pictures && k != m_opening.input && !runningCycleDone()
                && (!startsPointStillDue(k) || m_opening.reMoldPending()) && keepsStartEdge(k))
                continue;
            // So is one that would begin a cycle of its own while the safety door's check of the
            // running cycle's opening is still to come (the door's edge in its debounce): its cycle
            // would leave that check to no opening. It is taken once that check is judged.
            if (starts && !pictures && k != m_opening.input && m_doorOpening == m_opening.number && doorsCheckDue()
                && keepsStartEdge(k)) {
                m_keptForTheDoor[k] = m_levels.opening(k);
                continue;
            }
            // So is one of the read whose step learnt its templates: that step has its verdict from
            // the region check still to run, which a cycle begun now would take from the opening it
            // was judged for. It is taken once the check has run.
            if (regionCheckRuns() && keepsStartEdge(k, true))
                continue;
            m_opening.stageEdges &= ~bit;
            if (starts)
                endManualCheckFor(k);
            // Pictures that a cycle of their opening, begun in this read by a start edge that came with
            // them (the separate signal's input 2 entering the mould stage), judged start no other.
            // (Taken with both inputs on they are of its opening too: input 0's newer opening, which
            // they are of as well, has no cycle of them.)
            const Opening::Pictures& taken = m_opening.pictures;
            const bool ofItsOpening = (taken.delivered(taken.newest()) & ~taken.delivered(m_opening.number)) == 0;
            if (pictures && m_cycleStartedInRead && m_opening.lasts() && m_opening.mouldJudged && ofItsOpening) {
                qInfo("external trigger: pictures of the opening whose cycle runs, no second cycle");
                continue;
            }
            if (starts && (edgeCollides(k) || delayRunning())) {
                // (Pictures that come while a point of the cycle is due are that cycle's: they keep
                // no edge of the input they stand for while it is off, which comes on later in an
                // opening of its own.)
                if (pictures && !m_levels.on(k)) {
                    qInfo("input %d: edge not taken, a point of the cycle is still due", k);
                    continue;
                }
                // (Under the external trigger the input of the opening its pictures began, on in a
                // later set's opening, is that opening's: its edge is kept for it, its cycle start's
                // hold in force, until the running cycle's points are done.)
                if (!pictures && k == m_opening.input && m_opening.byPictures
                    && m_levels.opening(k) > m_opening.number) {
                    keepEdge(m_keptStarts, k, "taken once the running cycle's points are done");
                    continue;
                }
                edgeNotTaken(k, "a point of the cycle is still due");
                continue;
            }
            // A start input is a level: an edge kept (through a camera hold) whose input is off
            // again is of an opening that is closing or closed.
            if (starts && !pictures && !gpControlIO->IOState(0, k)) {
                // (Off for less than a closing so far, the mould is open: the edge waits for its input
                // back on, and its closing ends it.)
                if (latched && m_levels.falling(k)) {
                    qInfo("input %d: edge kept for its opening, taken once its input is back on", k);
                    m_keptStarts |= bit;
                    continue;
                }
                qInfo("input %d: edge not taken, the input is off again", k);
                continue;
            }
            // (Under the external trigger, the pictures of a later opening wait for their input: the
            // stage's edge is that opening's, entered once its cycle begins.)
            if (!starts && startsStagePoint(k) && laterOpeningToBegin()) {
                keepEdge(m_opening.nextStageEdges, k);
                continue;
            }
            if (!starts && !m_opening.lasts()) {
                if (!startsStagePoint(k))
                    continue;
                // An opening under way whose cycle has not begun yet has it: entered once it begins.
                if (openingToBegin()) {
                    keepEdge(m_opening.nextStageEdges, k);
                } else {
                    qInfo("input %d: edge not taken, the mould closed on its opening", k);
                }
                continue;
            }
            // (Whatever the running opening does with it, its input fallen too, a stage's edge is
            // kept for a kept start's opening as well; under the external trigger not while it
            // starts a point of the running cycle still due.)
            if (!starts && latched && (gpWPara->extTrigger == 0 || !edgeCollides(k)))
                keepStageEdgeForKeptStarts(k);
            // Once the input of its opening fell, a stage's edge waits in the opening: for the
            // closing that ends it, or for the input back.
            if (!starts && openingGone() && startsStagePoint(k)) {
                m_opening.stageEdges |= bit;
                continue;
            }
            if (!starts && edgeCollides(k))
                continue;
            // (So is a start edge kept for its opening whose cycle its pictures begin.)
            if (kept || (pictures && keptFor))
                qInfo("input %d: its edge kept for the opening is taken", k);
            // The cycle of a start into the open mould: the stage inputs that start found on give
            // no edge of their own; each counts as its edge once, after the cycle start.
            // (An NG alarm inside keeps them for the opening, as it keeps the edges that came.)
            const bool startsTheStart = w.gate.startPending && starts;
            // (The stage edges kept for the opening still to begin that came once another kept start's
            // opening began, both moulds of the turntable open say, are of that opening too: kept
            // for it as well.)
            int keptForBoth = 0;
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 8; ++j)
                    if ((m_opening.nextStageEdges & (1 << i)) && (m_keptStarts & (1 << j))
                        && m_edgeOpening[i] >= m_levels.opening(j))
                        keptForBoth |= 1 << i;
            const bool stopped = dispatch(k, pictures);
            if (starts && m_opening.lasts() && m_opening.input == k)
                m_cycleStartedInRead = true;
            // (The stage edges kept with it are its opening's: entered after its cycle start.)
            if (keptStart && m_opening.lasts() && m_opening.input == k)
                m_opening.stageEdges |= keptStages;
            // (So are those kept while its edge was in its debounce, the other mould's cycle running.)
            if (starts)
                m_opening.stageEdges |= std::exchange(m_keptStageEdges, 0);
            m_keptStageEdges |= keptForBoth;
            if (startsTheStart && m_opening.startStages != 0) {
                // (The other openings the start found open whose cycle is still to begin: the edge
                // kept until this cycle's points are done, or the start input off for less than a
                // closing, its edge back on still to come.)
                int foundToBegin = 0;
                for (int j = 0; j < 8; ++j)
                    if ((m_startFoundOpen & ~(1 << k) & (1 << j))
                        && ((m_keptStarts & (1 << j)) || startWaitsFor(j)))
                        foundToBegin |= 1 << j;
                for (int i = 0; i < 8; ++i) {
                    if ((m_opening.startStages & (1 << i)) && gpControlIO->IOState(0, i)) {
                        // (An NG alarm of the start's cycle keeps it for the opening, as it keeps an
                        // edge that came: its closing ends it.)
                        if (stopped && w.resultState == ResultState::NgAlarmStop)
                            qInfo("input %d: edge kept for its opening, on at the start, its cycle's NG alarm stands", i);
                        else
                            qInfo("input %d: on at the start, taken as its edge after the cycle start", i);
                        m_opening.stageEdges |= 1 << i;
                        // (On at the start, the stage input is the other opening's too.)
                        if (foundToBegin != 0 && !(m_keptStageEdges & (1 << i))) {
                            qInfo("input %d: edge kept for its opening", i);
                            m_keptStageEdges |= 1 << i;
                        }
                    }
                }
                m_opening.startStages = 0;
            }
            if (stopped) {
                // (On the turntable an NG alarm inside keeps the other mould's edge of this read for
                // its own opening, as it keeps every edge that comes during it.)
                if (w.resultState == ResultState::NgAlarmStop && type() == 2) {
                    keepEdgesInAlarm();
                } else {
                    // (So does the separate signal's: input 0's cycle that alarmed keeps input 2's
                    // edge of this read for its own opening, unless it starts a point of that cycle
                    // still due; both openings taken at an alarm's end, say.)
                    keepLatchedStartEdges(true);
                    keepStageEdges();
                }
                m_cycleStartedInRead = false;
                return;
            }
        }
    }
    m_cycleStartedInRead = false;
}

void MouldCycle::CheckInput(int input)
{
    if (input < 0 || input >= 8 || !gpControlIO)
        return;
    w.latchedInputs[input] = gpControlIO->IOState(0, input) != 0;
}

void MouldCycle::TimerCheckInput(int input)
{
    if (input < 0 || input >= 8)
        return;
    w.debounceTimers[input]->stop();
    CheckInput(input);
}

// One tick of the delay of slot v.
void MouldCycle::TimerUp(int v)
{
    if (!gpWPara || v < 0 || v >= 8)
        return;
    const WizardPara& p = *gpWPara;
    Event event(*this);

    // Pre-Cut: clamping is prohibited this many tenths before the mould detection.
    if (v == 1 && p.preCut >= 1 && p.preCut <= 99 && p.okNgPulse == 0
        && p.preCut + 0.01 >= 10.0 * w.delayCountdown[1])
        hold(Hold::HoldCut, QStringLiteral("Pre-Cut before the mould check"));

    if (w.delayCountdown[v] > 0.11f) {
        w.delayCountdown[v] -= 0.1f;
        followFrameBase(v);
        for (int c = 0; c < cameras(); ++c)
            h.repaintCountdown(c);
        return;
    }

    // The safety door closed while the mould delay ran, its edge still in its debounce (or not yet
    // taken by a pass): the delay ends with the door's check, which judges the point once.
    if (v == 1 && p.doorTrigger != 0 && w.delayTimers[1]->isActive()
        && (w.debounceTimers[1]->isActive() || w.latchedInputs[1]))
        return;
    w.delayTimers[v]->stop();
    pointDue(v);
}

void MouldCycle::judge(int v)
{
    const WizardPara& p = *gpWPara;
    // The point is due until its verdict is decided: the event's word carries both.
    const int bit = 1 << v;
    const bool door = m_opening.doorSlots & bit;
    const bool manual = m_opening.manualSlots & bit;
    const bool again = m_opening.rejudgeSlots & bit;
    m_opening.doorSlots &= ~bit;
    m_opening.manualSlots &= ~bit;
    m_opening.rejudgeSlots &= ~bit;
    // A safety-door check that had to wait for its pictures keeps its label.
    if (door)
        w.doorTriggerFlag = 1;

    // The slot judges the point it was started with, whatever stage an edge set meanwhile.
    const int point = m_opening.slotPoint[v];
    const bool noReDetection = noReDetectionAfterClosing(point);
    detectPoint(point);
    picturesJudged();
    const bool allOk = allViewsOk();
    if (role(point) == 1) {
        m_opening.mouldJudged = true;
        m_opening.mouldSlot = v;
        // Judged again (by the safety door's check held with it, say): no second judgement follows.
        m_opening.rejudge = false;
    }

    // Each judgement of a point goes to the log: what a release followed, and what it did not.
    qInfo("slot %d, point %s: judged %s%s", v, qPrintable(pointName(point)), allOk ? "OK" : "NG",
          again ? " again, a camera went away after its OK" : "");
    if (noReDetection && !allOk)
        qInfo("slot %d, point %s: the input of its opening is off, no re-detection on pictures of the closed mould",
              v, qPrintable(pointName(point)));
    // Judged again in its cycle (after a camera's return, or by the safety door once counted): an NG
    // counts, not a second cycle.
    // (A product judged meanwhile leaves the mould's as it is.)
    if (role(point) == 1)
        m_opening.judgedAgain = again || (door && w.pointCounted[1]);
    CheckNG(false);
    // A step judged while the region check after a learning is still to run has its verdict then.
    if (regionCheckRuns())
        m_opening.verdictDue |= bit;
    // The budget is kept per role (product, mould), as the pass and the verdict keep it.
    if (m_opening.reCheckBudget[role(w.currentDetect)] != 0 && !allOk) {
        w.cyclePhase = 2;
    } else {
        h.sendDetectOnce(allOk);
        h.httpDetectOnce(w.currentDetect, allOk);
        w.cyclePhase = 2;

        if (w.resultState != ResultState::NgAlarmStop && v == 1 && allOk && !m_opening.reCheckActive
            && p.tempAutoUpdate != 0) {
            gisReShape = true;
            forEachChannel([](CameraChannel& ch) { ch.SaveReTrainImage(1); });
        }
    }
    if (door)
        w.doorTriggerFlag = 0;
    if (manual && w.resultState == ResultState::NgAlarmStop)
        manualNgOutputs(v);
}

void MouldCycle::picturesJudged()
{
    if (gpWPara->extTrigger == 0)
        return;
    // (They stay the pictures of their opening: the next opening's, judged by a re-detection after
    // its own opening closed, are what that opening's cycle starts from.)
    m_opening.pictures.extWaitSince = -1;
    picturesTaken(m_opening.pictures.newest());
}

void MouldCycle::picturesTaken(int opening)
{
    if (opening == 0)
        return;
    m_levels.beginByPictures(opening, opening != m_snapshotOf);
    m_opening.pictures.taken = opening;
}

void MouldCycle::TimerFreshFrames()
{
    if (!gpWPara)
        return;
    Event event(*this);
    const bool waiting = slotsWaitStep();
    const bool reDetection = reDetectionStep();
    if (!waiting && !reDetection)
        w.freshFramesTimer->stop();
}

bool MouldCycle::slotsWaitStep()
{
    while (m_opening.waitingCount > 0) {
        const int v = m_opening.waiting[0];
        if (camerasAway()) {
            holdCycle();
            return false;
        }
        // Pictures taken once the input of its opening fell are of the closing mould: the point
        // judges those its cameras delivered before (no new grab, none newer), or waits, naming no
        // camera, until the input is back or the closing ends it.
        const bool fell = openingGone() && !(m_opening.manualSlots & (1 << v));
        bool newer = false;
        for (int c = 0; c < cameras(); ++c)
            newer = newer || frames(c) > m_opening.fallBase[c];
        if (fell && (staleCameras(v) != 0 || newer)) {
            if (!w.freshFramesTimer->isActive())
                w.freshFramesTimer->start(Opening::kPictureRecheckMs);
            return true;
        }
        if (fell || framesFresh(v)) {
            // The slots behind it keep waiting, in order; an NG alarm of this one holds them as it
            // holds the delays that run.
            m_opening.dequeue();
            judge(v);
            continue;
        }
        if (nowMs() - m_opening.waitSince[v] < Opening::kPictureWaitMs) {
            if (!w.freshFramesTimer->isActive())
                w.freshFramesTimer->start(Opening::kPictureRecheckMs);
            return true;
        }
        // A camera that took the machine's trigger in a later opening of the cycle's own input
        // (its newest picture of that one, alone or with the other input's) is not silent: the
        // point waits for its picture of the cycle's opening, naming it not. One whose newest
        // picture is of the other input's later opening alone still owes this opening one, and is
        // named once the wait is over.
        int later = camerasOfALaterOpening();
        const int own = m_levels.opening(m_opening.input);
        for (int c = 0; c < cameras(); ++c)
            if (m_opening.pictures.of[c] != own && m_opening.pictures.alsoOf[c] != own)
                later &= ~(1 << c);
        const int silent = staleCameras(v) & ~later & ~camerasOfThisOpeningBefore(m_opening.number);
        if (silent == 0) {
            if (!w.freshFramesTimer->isActive())
                w.freshFramesTimer->start(Opening::kPictureRecheckMs);
            return true;
        }
        camerasWithoutPictures(silent);
        return false;
    }
    return false;
}

// No trigger within the input time-out after a cycle start.
void MouldCycle::InCheck()
{
    Event event(*this);
    hold(Hold::HoldCycle, QStringLiteral("no input signal"));
    w.inputTimeoutTimer->stop();
    record(mouldcycle::text(335));
    h.showWarning(mouldcycle::text(335));
    w.inputTimeoutShown = true;
}

void MouldCycle::SlotManualTrig(int point)
{
    if (!gpWPara || point < 0 || point >= 8)
        return;
    if (h.settingsVisible() || h.editorVisible())
        return;
    // A check that cannot run now is refused now: nothing is left to run after the confirmation
    // or the next start.
    if (w.productionAlarm) {
        h.execWarning(mouldcycle::text(763));
        return;
    }
    if (w.runState == RunState::Stopped) {
        h.execWarning(mouldcycle::text(764));
        return;
    }
    if (point == 0 && gpWPara->prodDetectOn == 0) {
        h.execWarning(mouldcycle::text(145));
        return;
    }
    // A cycle with points still to be judged keeps its points as they are (those its NG alarm held
    // too, until they run again).
    if (cycleBusy() || m_opening.alarmHeld != 0) {
        h.execWarning(mouldcycle::text(758));
        return;
    }
    // With the external trigger a camera that takes no snapshot delivers only on its trigger:
    // a manual check would wait for a picture that does not come.
    if (gpWPara->extTrigger != 0) {
        QStringList refused;
        for (int c = 0; c < cameras(); ++c)
            if (const CameraChannel* ch = channel(c); ch && !(ch->cameraOpened && ch->snapshotAllowed))
                refused << mouldcycle::text(757).arg(c + 1);
        if (!refused.isEmpty()) {
            h.execWarning(refused.join('\n'));
            return;
        }
    }
    // A lost camera is tried again at the press, as at a mould-open input's change: opened then, it
    // hands over below the picture it took before the press.
    int reopened = 0;
    if (gpWPara->extTrigger != 0)
        for (int c = 0; c < cameras(); ++c)
            if (!cameraAlive(c) && channel(c)->ReconnectNow())
                reopened |= 1 << c;
    // The pictures the machine's trigger took before the press are handed over first, by every
    // camera present (the end of a camera's hold is the pass's to see): those of an opening under
    // way show the mould open.
    const int present = gpWPara->extTrigger != 0 ? aliveCameras() & ~w.fresh.stalled : 0;
    const int takenIn = m_levels.pictureOpening(nowMs(), closingMs());
    handOverPictures(takenIn, present, true);
    // A camera alive but without pictures hands its pictures over in the next pass, each a frame
    // of its own: one taken before the press shows the mould open too.
    const int away = gpWPara->extTrigger != 0 ? aliveCameras() & w.fresh.stalled : 0;
    const auto grabAway = [this, away] {
        int grabbed = 0;
        for (int c = 0; c < cameras(); ++c)
            if ((away & (1 << c)) && grab(c))
                grabbed |= 1 << c;
        return grabbed;
    };
    const int takenBefore = grabAway();
    m_framesTaken |= takenBefore;
    w.pendingPoint = point;
    // Its snapshot is of the mould as it is at the press: with the mould closed (every mould-open
    // input off, no picture of the opening to come), it is the check's alone, of no opening.
    m_snapshotClosed = takenIn > m_levels.newest() && m_opening.pictures.newest() < takenIn && takenBefore == 0;
    // (A camera marked lost takes none: its next picture is the machine's. Nor does one opened again
    // at the press with no picture to hand over.)
    const int noSnapshot = reopened & ~takenBefore;
    m_snapshotCameras = aliveCameras() & ~noSnapshot;
    // (Before any mould-open input was seen on, the set of pictures under way at the press.)
    m_snapshotSet = setUnderWay();
    for (int c = 0; c < 8; ++c)
        m_pressFrames[c] = frames(c);
    // ... and the check judges the picture it kept, its newest (none comes before its trigger). One
    // that never delivered keeps none: it stays marked lost or without pictures until its first
    // picture, and no point is judged while a camera is away, so its base below its first frame
    // never counts.
    for (int c = 0; c < cameras(); ++c)
        if (!(m_snapshotCameras & (1 << c)))
            m_pressFrames[c] = frames(c) - 1;
    clearSkipFlags();
    for (int c = 0; c < cameras(); ++c)
        if (CameraChannel* ch = channel(c); ch && !(noSnapshot & (1 << c)))
            ch->ManualUpdateImage();
    // A snapshot a camera hands over at once is taken now, before the machine's trigger can take
    // another picture in its place; the check judges it from the frame before it (m_pressFrames).
    handOverPictures(takenIn, present);
    // So is that of a camera alive but without pictures, handed over in the next pass (the end of
    // its hold is the pass's to see): a picture the trigger takes after the press is one of its own.
    m_framesTaken |= grabAway();
}

void MouldCycle::handOverFramesTaken(int camera, int of, int also)
{
    if (!(m_framesTaken & (1 << camera)))
        return;
    m_framesTaken &= ~(1 << camera);
    frameDelivered(camera, of, also);
}

void MouldCycle::handOverPictures(int of, int present, bool byPress)
{
    for (int c = 0; c < cameras(); ++c)
        if ((present & (1 << c)) && grab(c))
            frameDelivered(c, of, m_levels.otherPictureOpening(), byPress);
}

// ---- detection run of one camera ----

void MouldCycle::RunAlgorithm(int camera, int detect)
{
    if (!gpWPara || camera < 0 || camera >= cameras() || detect < 0 || detect >= 8)
        return;
    Event event(*this);
    detectCamera(camera, pointOfSlot(detect));
}

void MouldCycle::detectCamera(int camera, int point)
{
    beginRun(camera, point);
    // Templates are learnt only from a frame the camera delivered; a camera without pictures is
    // judged on its current one, as a step that no edge started is, and learns later.
    if (learnPending(camera, point) && !(w.fresh.stalled & (1 << camera))) {
        learn(camera, point);
        return;
    }
    // Detection of the point, then what follows it.
    if (CameraChannel* ch = channel(camera))
        ch->detect(point);
    endRun(camera, point);
}

void MouldCycle::RunAlgorithms(int detect)
{
    if (!gpWPara || detect < 0 || detect >= 8)
        return;
    Event event(*this);
    detectPoint(pointOfSlot(detect));
}

void MouldCycle::detectPoint(int point)
{
    if (!gpWPara || point < 0 || point >= 8)
        return;
    const int n = cameras();

    // A step that learns templates on some camera starts detection again in the middle of the
    // cameras: it keeps the camera-by-camera order.
    bool learning = false;
    for (int c = 0; c < n; ++c)
        learning = learning || learnPending(c, point);
    std::vector<std::function<void()>> jobs;
    if (n > 1 && !learning) {
        jobs.resize(size_t(n));
        for (int c = 0; c < n; ++c) {
            CameraChannel* ch = channel(c);
            if (ch && ch->prepareDetect(point))
                jobs[size_t(c)] = [ch] { ch->runDetect(); };
        }
    }
    const bool pooled = std::any_of(jobs.begin(), jobs.end(), [](const std::function<void()>& j) { return bool(j); });
    if (!pooled) {
        for (int c = 0; c < n; ++c)
            detectCamera(c, point);
        return;
    }

    // The cameras' detections side by side; everything around them in the GUI thread, in
    // camera order, exactly as one camera after the other would have it.
    for (int c = 0; c < n; ++c)
        beginRun(c, point);
    DetectPool::instance().runDetections(jobs);
    for (int c = 0; c < n; ++c) {
        if (CameraChannel* ch = channel(c)) {
            if (jobs[size_t(c)])
                ch->issueDetect();
            else
                ch->detect(point);
        }
        endRun(c, point);
    }
}

int MouldCycle::pointOfSlot(int detect) const
{
    // Slot to point of the running stage.
    if (!twoStage())
        return detect;
    return detect % 2 + (w.stageFlag == 0 ? 2 : 0);
}

void MouldCycle::beginRun(int camera, int point)
{
    // The point runs; the camera is done with its stage role.
    w.currentDetect = point;
    m_opening.stageCameraMask[point % 2] &= ~(1 << camera);

    // Raw frames kept as test images.
    const CameraChannel* ch = channel(camera);
    if (w.saveRawFrames && ch && ch->grabBuffer) {
        const QString path = QString("./originalimage/cammer%1%2/template%3.bmp")
                                 .arg(camera + 1)
                                 .arg(point + 1)
                                 .arg(QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss-zzz"));
        mouldcycle::saveRawFrame(ch->grabBuffer, ch->imageWidth, ch->imageHeight, ch->colour, w.greyTable, path);
    }
}

void MouldCycle::learn(int camera, int point)
{
    // A pending learning takes the frame as template instead of a detection.
    CameraChannel* ch = channel(camera);
    if (ch) {
        if (pointEnabled(point)) {
            ch->SaveReTrainImage(point);
            h.syncTempList(ch->cameraNo, point);
        }
        if (point >= 0 && point < 8)
            ch->retrainPending[point] = false;
        ch->cameraOk = true;
    }
    setSkipPoint(camera, point, true);
    bool stillLearning = false;
    for (int c = 0; c < cameras(); ++c)
        for (int v = 0; v < points(); ++v)
            stillLearning = stillLearning || (pointEnabled(v) && learnPending(c, v));
    if (!stillLearning) {
        // The operator checks the regions on the learnt templates; clamping waits for it. The check
        // (a login box, the editor) is asked after the step, from the event loop; until it has run
        // no cycle starts. The opening stays, with its Re-Mold re-detection, asked or still to be
        // asked, and what is left of its budget (an asked one gets its run back).
        const bool reMold = m_opening.reMoldPending();
        if (reMold)
            dropReDetection();
        std::array<int, 8> budget{};
        std::copy(std::begin(m_opening.reCheckBudget), std::end(m_opening.reCheckBudget), budget.begin());
        // Its points waiting for their pictures stay its own too, in their order: judged as they
        // come, as the points in their delays are.
        const Opening waiting = m_opening;
        startDetect(Start::Continued, gpWPara->okNgPulse == 0);
        if (reMold) {
            std::copy(budget.begin(), budget.end(), std::begin(m_opening.reCheckBudget));
            m_opening.reCheckActive = 1;
        }
        keepWaiting(waiting);
        if (w.gate.holds & Hold::HoldCycle)
            w.gate.causes[0] = QStringLiteral("templates learnt, the region check");
        askAreaCheck();
    } else if (liveSource()) {
        h.repaintView(camera);
    }
}

void MouldCycle::endRun(int camera, int point)
{
    const WizardPara& p = *gpWPara;
    const int r = point % 2;
    const bool ng = !viewOk(camera);
    // Which image the view shows: the NG picture that raises the alarm stays on screen
    // with "Suppress image refresh after alarm". While the ROI editor shows a template or a
    // stored picture (any source but the live one) the view keeps showing it, as grabbing does.
    const bool live = liveSource();
    const bool keepEvaluated = h.simulatedCameras()
        || (ng && live && p.holdAlarmImage != 0 && p.okNgPulse == 0
            && ((r == 0 && p.ngEjectorPulse == 0) || (r == 1 && p.ngMoldClose == 0)));
    if (live)
        h.showEvaluatedImage(camera, keepEvaluated);

    if (ng)
        ngInterlocks(camera, point);

    // Failed product ROIs ask for their extra NG outputs.
    CameraChannel* ch = channel(camera);
    if (ng && r == 0 && p.ngEjectorPulse != 0 && ch) {
        const int n = ch->roiCount(0);
        for (int i = 0; i < n; ++i) {
            if (ch->roiOk[0][i])
                continue;
            const int a = ch->roiAttribute(i);
            if (a >= 0 && a < 4)
                w.ngOutputFlags[a] = true;
        }
    }

    // Recent NG pictures of the point.
    if (ng && w.pictureState[camera][point] == 1 && m_opening.reCheckBudget[r] == 0 && ch)
        ch->storeRecentNg(point);

    // The view shows the result; the outputs go with the event's word.
    if (liveSource())
        h.repaintView(camera);
}

void MouldCycle::ngInterlocks(int camera, int point)
{
    const WizardPara& p = *gpWPara;
    if (p.okNgPulse != 0)
        return;
    if (point % 2 == 0) {
        if (p.noEjectorCtrl == 0 && p.ngEjectorPulse == 0) {
            out(1, 1);
            if (p.preCut == 0 && p.cutClampOnAlarm == 0 && p.separateSignal == 0 && p.ngMoldClose == 0)
                hold(Hold::HoldCycle, QString("product NG, camera %1 point %2").arg(camera + 1).arg(pointName(point)));
        }
        if (p.ngEjectorPulse == 0 && m_opening.reCheckBudget[0] == 0)
            out(2, 1);
    } else if (p.ngMoldClose == 0 && m_opening.reCheckBudget[1] == 0) {
        hold(Hold::HoldCycle, QString("mould NG, camera %1 point %2").arg(camera + 1).arg(pointName(point)));
        out(2, 1);
    }
}

// ---- run state and camera supervision ----

void MouldCycle::StartDetect()
{
    startDetect(Start::Fresh, false);
}

void MouldCycle::startDetect(Start kind, bool holdClamp, int unchecked)
{
    if (w.withoutParameters) {
        StopDetect();
        return;
    }
    Event event(*this);
    if (kind == Start::Fresh) {
        // A start of its own: no cycle runs, and nothing is released before the first pass has
        // read the inputs; an input that starts a cycle and is on already (the mould left open) is
        // that cycle's edge, and then the start holds until that cycle's mould verdict. A camera
        // alive is asked for its pictures again: no mark of a camera without pictures is kept.
        // Nothing of an opening's cycle runs on through it; the pictures the cameras delivered of
        // the opening under way stay for the start's cycle.
        w.gate = CycleState::ClampGate();
        w.gate.startPending = true;
        w.gate.holds = Hold::HoldStart;
        w.fresh.stalled &= ~aliveCameras();
        // A Re-Mold NG whose re-detection the start ends (an alarm of another point held it) is
        // not dropped: recorded and counted, without an alarm.
        if (m_opening.reMoldPending() || m_opening.reMoldHeld >= 0)
            ngStandsStopped();
        // The pictures of the opening under way (a start over its alarm, or after a stop: those of
        // the opening a cycle began for, while no mould-open input began another since them), those
        // its cycle judged among them, are judged again by the start's cycle. A manual check's
        // snapshot is of no opening.
        const int kept = m_opening.pictures.newest();
        m_judgedAgainAfterStop = 0;
        if (m_opening.lasts())
            m_opening.pictures.taken = 0;
        else if (kept == m_levels.newest() && kept == m_opening.pictures.cycleOf) {
            m_opening.pictures.taken = 0;
            m_judgedAgainAfterStop = kept;
        }
        m_opening.end();
        m_keptStarts = m_keptStageEdges = 0;
        std::fill(std::begin(m_begunSinceStart), std::end(m_begunSinceStart), 0);
        // (The start's cycle is the opening's now: no edge of it was stood for by pictures.)
        std::fill(std::begin(m_stoodFor), std::end(m_stoodFor), 0);
        m_startFoundOpen = 0;
        m_opening.pictures.lostWithFrame = 0;
        // The operator let the open mould close without a check of this opening: no camera is
        // waited for it, nor does its input start anything (an edge of it not yet taken is taken
        // now), and the start's timed cut ends with the start's hold. The pictures its cameras
        // delivered stay its own, no other opening's: a named camera's picture that comes after
        // all completes them.
        if (unchecked != 0) {
            const int letClose = openingUnderWay();
            // (The question is about the newest opening: another mould-open input's opening keeps its
            // pictures, its cycle the start's.)
            int other = 0;
            for (int k = 0; k < 8; ++k)
                if (gpControlIO && startsCycle(k) && m_levels.opening(k) != letClose)
                    other = m_levels.opening(k);
            m_opening.pictures.keepOnly(letClose, other);
            m_opening.pictures.letClose = letClose;
            w.gate.startCut = holdClamp;
        }
        // (The mould open: a start input on, or under the external trigger its pictures taken.)
        const bool open = gpControlIO && openingToBegin();
        for (int k = 0; k < 8; ++k) {
            if (!gpControlIO)
                continue;
            if (startsCycle(k)) {
                // An edge of it kept from before the start (through a camera hold, or in its
                // debounce) is the start's own edge now, once. With two mould-open inputs on, the
                // yes is about the newest opening: the other one is the start's to judge. (The separate
                // signal's input 0 starts the points of input 2's cycle: its edge is still that
                // cycle's, whose points wait for the pictures.)
                w.latchedInputs[k] = false;
                w.debounceTimers[k]->stop();
                if (unchecked != 0 && m_levels.opening(k) == m_opening.pictures.letClose
                    && !(k == 0 && startsCycle(2) && gpControlIO->IOState(0, 2))) {
                    inputEdge(k);
                    // (Its opening goes on unchecked through an off shorter than a closing.)
                    if (gpControlIO->IOState(0, k))
                        m_letClose[k] = m_levels.opening(k);
                } else {
                    gpControlIO->IOReArm(k);
                    // (An opening whose input's off is shorter than a closing is open too, the one
                    // beside the opening let close unchecked among them: the start waits for it back
                    // on, or for its closing.)
                    if (gpControlIO->IOState(0, k) || m_levels.falling(k))
                        m_startFoundOpen |= 1 << k;
                }
            } else if (open && startsStagePoint(k) && gpControlIO->IOState(0, k)) {
                // On already with the mould open: its point is started after the start's cycle start
                // (let close unchecked, once pictures of the opening start a cycle in the start's pass).
                m_opening.startStages |= 1 << k;
            }
        }
    }
    // The other outputs idle; the clamp as the start decides, in the same word.
    idleOutputs();
    if (gpWPara && gpWPara->cutEjectorOnClamp != 0)
        out(1, 1);
    if (holdClamp) {
        if (kind == Start::Fresh)
            hold(Hold::HoldCut, QStringLiteral("timed cut at the start"));
        else
            hold(Hold::HoldCycle, QStringLiteral("detection continued"));
    }
    dropWaiting();
    if (w.clearAlarmTimer)  // the constructor starts detection before it makes this timer
        w.clearAlarmTimer->stop();
    w.resultState = ResultState::None;
    m_opening.reCheckActive = 0;
    for (int& budget : m_opening.reCheckBudget)
        budget = 0;
    ResetRun();
    // (Whose stop the next one is, each stop says: the operator's Stop Detection, an NG alarm's or
    // the held pass's.)
    w.runState = RunState::Detecting;
    // A start does not end the production-count stop: its alarm output stays on.
    if (w.productionAlarm)
        out(2, 1);
    w.input2SkipCount = 0;
    h.setStartStopText(mouldcycle::text(127));
}

void MouldCycle::StopDetect()
{
    Event event(*this);
    // Stopped first: the idle word follows the stopped detection's rule (only a camera that is not
    // alive holds the clamp), so a lost camera gets no releasing word. No pulse of the cycle
    // outlives the stop. The opening under way ends whole, every stage of it: nothing of it is
    // judged after a start (its pictures stay for a start into the open mould). A Re-Mold NG whose
    // re-detection the stop ends is not dropped: recorded and counted, without an alarm.
    if (m_opening.reMoldPending() || m_opening.reMoldHeld >= 0)
        ngStandsStopped();
    SetStopDetect();
    w.stoppedByOperator = true;
    w.gate = CycleState::ClampGate();
    m_opening.end();
    m_keptStarts = m_keptStageEdges = 0;
    for (QTimer* pulse : {w.clampLockTimer, w.ejectLockTimer, w.ngOutputTimer, w.delayOutput3Timer})
        if (pulse)
            pulse->stop();
    idleOutputs();
    w.pendingPoint = gDNum;  // a manual check not yet run does not wait for the next start
    for (int i = 0; i < 8; ++i) {
        forEachChannel([i](CameraChannel& ch) { ch.retrainPending[i] = false; });
        w.latchedInputs[i] = false;
        w.debounceTimers[i]->stop();
    }
    h.setStartStopText(mouldcycle::text(136));
}

void MouldCycle::SetStopDetect()
{
    Event event(*this);
    const int r = (type() == 0) ? (w.currentDetect != 0 ? 1 : 0) : (w.currentDetect % 2);
    m_opening.stageCameraMask[r] = 0;
    for (int v = 0; v < points(); ++v) {
        if (w.delayTimers[v]->isActive()) {
            w.delayTimers[v]->stop();
            w.delayCountdown[v] = 0;
        }
    }
    dropWaiting();
    w.runState = RunState::Stopped;
    w.stoppedByOperator = false;
}

void MouldCycle::ResetRun()
{
    forEachChannel([this](CameraChannel& ch) { ch.resetResults(points()); });
    // A delay that runs keeps its moment: a reset clears results, it makes no point due early.
    for (int v = 0; v < points(); ++v)
        if (!w.delayTimers[v]->isActive())
            w.delayCountdown[v] = 0;
}

void MouldCycle::SlotStartStop()
{
    if (h.settingsVisible() || h.editorVisible() || !gpWPara)
        return;
    const WizardPara& p = *gpWPara;
    if (w.runState == RunState::Stopped) {
        if (w.withoutParameters) {
            h.showWarning(mouldcycle::text(753));
            return;
        }
        // Under the external trigger no camera takes a picture of an opening under way before the
        // mould closes: the operator decides whether it may close without a check of it. The answer
        // is about that opening: when the mould closed while it was asked, or a camera it named
        // has delivered a picture of it since, nothing goes unchecked and the start waits for the
        // pictures, as after no. It asks about the pictures the cameras took before the press, those
        // no pass has taken in yet among them.
        grabPicturesTaken();
        const int missing = camerasWithoutThisOpening();
        const int opening = w.fresh.closings;
        bool unchecked = missing != 0 && h.confirm(mouldcycle::text(760).arg(cameraList(missing)));
        const int delivered = m_opening.pictures.delivered(openingUnderWay());
        if (unchecked && (w.fresh.closings != opening || (delivered & missing) != 0)) {
            unchecked = false;
            h.showWarning(mouldcycle::text(762));
        }
        if (w.runState != RunState::Stopped)
            return;
        if (h.settingsVisible() || h.editorVisible()) {
            h.execWarning(mouldcycle::text(766));
            return;
        }
        StartDetection(unchecked ? missing : 0);
        h.insertRecord(mouldcycle::text(142));
        if (unchecked)
            h.insertRecord(mouldcycle::text(761).arg(cameraList(missing)));
        h.led(4, 1);
        h.repaintWindow();
        return;
    }
    // What stands when the operator is asked: an alarm or a page that comes up while the login or
    // the question is up keeps detection running, even if it has ended by the yes; the alarm that
    // stood at the asking (ended meanwhile or not) does not.
    const int alarms = w.alarmId;
    const int areaChecks = m_areaChecks;
    if (p.pswStopDetect != 0 && h.checkPassword() == 0)
        return;
    if (!h.confirm(mouldcycle::text(140)))
        return;
    if (h.settingsVisible() || h.editorVisible() || w.alarmId != alarms || m_areaChecks != areaChecks) {
        h.execWarning(mouldcycle::text(765));
        return;
    }
    StopDetect();
    h.insertRecord(mouldcycle::text(141));
    h.led(4, 0);
    h.repaintWindow();
}

// Resumes the cycle after the ROI editor was used from the cycle.
void MouldCycle::BackTrain()
{
    if (!gpWPara || w.withoutParameters)
        return;
    const WizardPara& p = *gpWPara;
    Event event(*this);
    if (p.okNgPulse == 0 && p.cutEjectorOnClamp != 0 && p.detectOn[0] != 0 && p.noEjectorCtrl == 0
        && p.ngEjectorPulse == 0 && type() == 0)
        out(1, 1);
    w.runState = RunState::Detecting;
    // The verdict decides the clamp: only an OK of the cycle's mould point, judged in this cycle,
    // releases it.
    const int due = m_opening.verdictDue;
    CheckNG(true);
    gisReTrain = true;
    // A learnt mould step whose verdict went to a later step of its cycle, judged while the check was
    // still to run, is judged again on the models of the templates the End Set left: on pictures of
    // its opening (its input on), and not while an NG alarm holds the opening's points.
    if (role(w.currentDetect) == 1 || openingGone() || w.resultState == ResultState::NgAlarmStop)
        return;
    for (int v = 0; v < 8; ++v)
        if ((due & (1 << v)) && role(m_opening.slotPoint[v]) == 1) {
            rebuildLearntModels();
            judge(v);
            return;
        }
}

void MouldCycle::LostCameraInterlock()
{
    if (!gpWPara)
        return;
    Event event(*this);
    noteLostCameras();
    // The cameras are away from the loss on: their return is seen, its warning taken down, even
    // when no pass ran in between.
    w.camerasOk = false;
    if (w.runState != RunState::Stopped)
        holdCycle();
}

void MouldCycle::LostCamera()
{
    // The interlock's word is on its way before the box shows and the pending events run.
    LostCameraInterlock();
    afterWrites([this] {
        if (gpWPara && gpWPara->cameraLostBox != 0)
            h.showLostCameraBox();
        else
            showAwayWarning(mouldcycle::text(39));
        h.repaintWindow();
        h.processEvents();
    });
}

bool MouldCycle::CameraCheck()
{
    for (int c = 0; c < cameras(); ++c)
        if (!cameraAlive(c))
            return false;
    return true;
}

void MouldCycle::CameraRestart()
{
    bool all = true;
    for (int c = 0; c < cameras(); ++c)
        if (CameraChannel* ch = channel(c); ch && !ch->cameraAlive)
            all = ch->Reconnect() && all;
    if (all) {
        h.hideWarning();
        w.fpsTimer->start(1000);
    }
}

void MouldCycle::CameraSetSpeed()
{
    forEachChannel([](CameraChannel& ch) { ch.SetSpeed(); });
}

// ---- helpers ----

int MouldCycle::type() const
{
    return gpWPara ? gpWPara->machineType : 0;
}

bool MouldCycle::twoStage() const
{
    return type() == 1 || type() == 2;
}

// Role of a point: 0 product, 1 mould.
int MouldCycle::role(int point) const
{
    return twoStage() ? point % 2 : (point == 0 ? 0 : 1);
}

QString MouldCycle::pointName(int point) const
{
    constexpr int kEnglish = 1;
    const QString name = PointName(type(), point, kEnglish);
    return name.isEmpty() ? QString::number(point) : name;
}

int MouldCycle::points() const
{
    return gDNum < 0 ? 0 : (gDNum > 8 ? 8 : gDNum);
}

bool MouldCycle::pointEnabled(int point) const
{
    return gpWPara && point >= 0 && point < 8 && gpWPara->detectOn[point] != 0;
}

int MouldCycle::cameras() const
{
    return numCamera < 0 ? 0 : (numCamera > 8 ? 8 : numCamera);
}

int MouldCycle::allCameras() const
{
    return (1 << cameras()) - 1;
}

void MouldCycle::out(int index, int flag)
{
    // The clamp is never set here: the word derives it from the holds.
    if (index <= 0 || index > 8)
        return;
    // The production-count stop holds the alarm output until the operator confirms it; the
    // operator's stop follows its own rule.
    if (index == 2 && flag == 0 && w.productionAlarm && !operatorStopped())
        flag = 1;
    w.outputs = flag != 0 ? (w.outputs | (1 << index)) : (w.outputs & ~(1 << index));
}

bool MouldCycle::inputEdge(int k)
{
    const bool edge = gpControlIO->IOInTrigger(k);
    // Standard machine: the safety door opened; the alarm output goes off with the event's word.
    if (gpControlIO->takeDoorOpened())
        w.outputs &= ~(1 << 2);
    return edge;
}

void MouldCycle::idleOutputs()
{
    for (int i = 1; i < 9; ++i)
        out(i, 0);
}

MouldCycle::Event::~Event()
{
    // An alarm resolved with the mould opened again: that opening begins in this event, its word
    // holding what its cycle start holds.
    if (m.m_events == 1 && m.m_openingThatCame != 0)
        m.beginOpeningThatCame();
    if (m.m_events == 1 && std::exchange(m.m_stageAtResolution, false))
        m.dispatchTriggers(-1);
    // The running cycle's points done: another mould-open input's opening, its edge kept, begins in
    // the same event.
    if (m.m_events == 1 && m.m_keptStarts != 0)
        m.takeKeptStarts();
    if (--m.m_events > 0)
        return;
    // The re-detection the screen said was waiting has ended, however it ended.
    if (m.m_reDetectionShown && m.m_opening.reDetect.point < 0)
        m.reDetectionWaitShown(0);
    m.sendWord();
    // What waited for the word runs outside every event: an event it causes sends its own word.
    // The writes first: a box opened after them finds the event on record and counted. Both
    // queues are taken before either runs: what they start is an event of its own.
    std::vector<std::function<void()>> writes;
    std::vector<std::function<void()>> mayWait;
    writes.swap(m.m_afterWord);
    mayWait.swap(m.m_afterWrites);
    for (const auto* queue : {&writes, &mayWait})
        for (const std::function<void()>& job : *queue)
            job();
}

void MouldCycle::outsideEvents(std::vector<std::function<void()>>& queue, std::function<void()> job)
{
    if (m_events > 0)
        queue.push_back(std::move(job));
    else
        job();
}

void MouldCycle::afterWord(std::function<void()> job)
{
    outsideEvents(m_afterWord, std::move(job));
}

void MouldCycle::afterWrites(std::function<void()> job)
{
    outsideEvents(m_afterWrites, std::move(job));
}

void MouldCycle::record(const QString& text)
{
    afterWord([this, text] { h.insertRecord(text); });
}

void MouldCycle::showAwayWarning(const QString& text)
{
    if (text == m_awayWarning)
        return;
    m_awayWarning = text;
    h.showWarning(text);
}

void MouldCycle::askAreaCheck()
{
    w.areaCheckDue = true;
    QTimer::singleShot(0, m_queue.get(), [this] {
        ++m_areaChecks;
        h.checkArea();
        // The check has run: cycles start again. The editor opened on the learnt templates leaves
        // the verdict to its End Set; without it (the login refused) the learnt step is judged now,
        // as the step would have judged it.
        w.areaCheckDue = false;
        if (!gFromTrain && w.resultState != ResultState::AreaSetting)
            CheckNG(false);
    });
}

void MouldCycle::sendWord()
{
    if (!gpControlIO)
        return;
    // What holds the clamp goes to the log whenever it changes: the technician's answer to "why".
    const int inForce = holdsInForce();
    w.gate.inForce = inForce;
    w.gate.prohibiting = clampProhibited(inForce);
    const QString holds = holdsText(inForce);
    if (holds != m_holdsLogged) {
        m_holdsLogged = holds;
        qInfo("clamp holds: %s", qPrintable(holds));
    }
    // Output 3 first: where it mirrors another output, that output's write sets it last.
    ControlPort& port = *gpControlIO;
    port.IOSetOut(3, (w.outputs >> 3) & 1);
    for (int i = 1; i <= 8; ++i)
        if (i != 3)
            port.IOSetOut(i, (w.outputs >> i) & 1);
    port.IOSetOut(0, w.gate.prohibiting ? 1 : 0);
    port.IOFlashOut();
}

int MouldCycle::aliveCameras() const
{
    int alive = 0;
    for (int c = 0; c < cameras(); ++c)
        if (cameraAlive(c))
            alive |= 1 << c;
    return alive;
}

bool MouldCycle::allViewsOk()
{
    bool ok = true;
    for (int c = 0; c < cameras(); ++c)
        ok = viewOk(c) && ok;
    return ok;
}

void MouldCycle::clearSkipFlags()
{
    for (int c = 0; c < cameras(); ++c)
        for (int v = 0; v < 8; ++v)
            setSkipPoint(c, v, false);
}

void MouldCycle::clearNgOutputFlags()
{
    for (bool& flag : w.ngOutputFlags)
        flag = false;
}

bool MouldCycle::picturesAlsoOf(int k, int other) const
{
    const Opening::Pictures& pictures = m_opening.pictures;
    const int of = pictures.delivered(m_levels.opening(k));
    return (of & ~pictures.delivered(m_levels.opening(other))) == 0;
}

void MouldCycle::stampCycle()
{
    const int now = mouldcycle::tenthsNow();
    w.cycleTime = now - w.cycleStartStamp;
    w.cycleStartStamp = now;
}

int MouldCycle::nextPassMs(int periodMs) const
{
    // A mould-open input's closing is read at its moment: under the external trigger the pictures
    // the cameras took before it are grabbed in the pass that reads it, not in one that also reads
    // the next opening's edge.
    if (const qint64 closing = msToClosing(); closing >= 0)
        return int(std::min<qint64>(periodMs, std::max<qint64>(1, closing)));
    return periodMs;
}

// Normal end of a pass.
void MouldCycle::normalEnd()
{
    w.cycleTimer->start(nextPassMs(100));
    for (bool& latched : w.latchedInputs)
        latched = false;
}

void MouldCycle::productionAlarmPass()
{
    dropPendingPoint(763);
    w.inputTimeoutTimer->stop();
    if (!h.productAlarmBoxVisible())
        h.showProductAlarmBox();
    w.cycleTimer->start(100);
    normalEnd();
}

// Dispatch of a triggered input; true when detection stopped inside it.
bool MouldCycle::dispatch(int k, bool pictures)
{
    const WizardPara& p = *gpWPara;
    auto mouldMask = [this] { return m_opening.stageCameraMask[1]; };
    switch (type()) {
    case 0:
        if (k == 0) {
            // (Started by its input, input 0's edge in the opening whose cycle input 2 began begins
            // a cycle of its own: input 2's edge is kept for its opening, its cycle start's hold in
            // force, until this cycle's points are done. In semi-auto input 2's edge entered its own
            // mould stage, and under the external trigger the opening's pictures stand for input 0's
            // edge in input 2's cycle: nothing of it is kept.)
            // (Under the external trigger too when input 2's opening is under way and what this cycle
            // judges is not of it: pictures of input 0's opening alone, say both edges taken at an
            // alarm's resolution, would otherwise lift input 2's cycle start. So with input 2 on
            // when none of input 0's opening came yet: what comes may be of input 0's alone.)
            const bool noneYet = m_opening.pictures.delivered(m_levels.opening(0)) == 0 && m_levels.on(2);
            if (p.semiAuto == 0 && m_opening.input == 2
                && (p.extTrigger == 0 || !picturesAlsoOf(0, 2) || noneYet)) {
                if (!(m_keptStarts & (1 << 2)))
                    qInfo("input 2: edge kept for its opening, taken once the running cycle's points are done");
                m_keptStarts |= 1 << 2;
            }
            cycleStart(k, pictures);
            return mouldMask() ? select(k) : false;
        }
        if (k == 2) {
            if (p.separateSignal == 1)
                cycleStart(k, pictures);
            if (!mouldMask())
                return false;
            return p.semiAuto != 0 ? mouldStageEntry(k) : select(k);
        }
        return mouldMask() ? select(k) : false;
    case 1:
        if (k == 0) {
            cycleStart(k, pictures);
            return mouldMask() ? select(k) : false;
        }
        if (k == 2 || k == 3) {
            if (!mouldMask())
                return false;
            const int selfSelect = (k == 2) ? 1 : 0;  // mould selection that makes it a plain select
            if (p.moldSelect != selfSelect) {
                w.stageFlag = (k == 2) ? 1 : 0;
                return mouldStageEntry(k);
            }
            return select(k);
        }
        return mouldMask() ? select(k) : false;
    case 2:
        if ((k == 0 && p.moldSelect != 1) || (k == 3 && p.moldSelect != 0)) {
            // (Pictures of both openings that stand for this mould's kept edge while the other
            // mould's running cycle has judged none of its points yet, its mould stage still to come:
            // that mould's edge is kept for its opening, taken again once this cycle's points are
            // done. Its product point or its mould point judged, a cycle begun again would judge it
            // twice.)
            const int other = k == 0 ? 3 : 0;
            if (pictures && m_opening.input == other && !w.pointCounted[0] && !w.pointCounted[1]) {
                if (!(m_keptStarts & (1 << other)))
                    qInfo("input %d: edge kept for its opening, taken once the running cycle's points are done", other);
                m_keptStarts |= 1 << other;
            }
            cycleStart(k, pictures);
            w.stageFlag = (k == 0) ? 1 : 0;
            return mouldMask() ? select(k) : false;
        }
        if (k == 2)
            return mouldMask() ? mouldStageEntry(k) : false;
        return mouldMask() ? select(k) : false;
    default:
        return false;
    }
}

void MouldCycle::cycleStart(int k, bool pictures)
{
    const WizardPara& p = *gpWPara;
    qInfo("input %d: cycle start%s", k, pictures ? ", its edge stood for by every camera's picture" : "");
    // A manual check that ended unjudged leaves the cycle's verdicts to count as the machine's (one
    // whose learnt templates the region check is still to judge keeps its own): the first of them
    // is the relearnt templates' when the check came before it.
    if (w.retrainState == 2 && !regionCheckRuns())
        w.retrainState = std::exchange(w.relearntUnderManual, false) ? 1 : 0;
    // Nothing counted yet in the new cycle.
    for (int i = 0; i < 8; ++i) {
        w.pointCounted[i] = false;
        w.cameraNgInCycle[i] = false;
    }
    stampCycle();
    // The missing-input watch starts again, also with the cycle start that ends its warning: a
    // cycle that stays held has the watch over it.
    if (w.inputTimeoutShown) {
        w.inputTimeoutShown = false;
        h.hideWarning();
        // The warning of a camera away stays on the screen.
        if (camerasAway() && !m_awayWarning.isEmpty())
            h.showWarning(m_awayWarning);
    }
    if (p.inputTimeout > 0)
        w.inputTimeoutTimer->start(p.inputTimeout * 1000);
    // Nothing of the new cycle judged yet; the first cycle of a start holds the clamp until its
    // mould verdict, whatever the mode.
    if (w.gate.startPending)
        w.gate.startCycle = true;
    // The opening's cycle begins: its pictures are those it starts from (with the external trigger
    // those its cameras delivered of it, before the edge or standing for it), or later ones of the
    // same opening; its stages, re-detections and verdicts start again.
    const bool on = gpControlIO->IOState(0, k) != 0;
    // (The separate signal's input 2 that the opening its pictures began took as its own: its cycle
    // judges that opening's pictures.)
    // (Of input 0's opening too, taken with both inputs on: once that opening closed they are its
    // own opening's alone, which its cycle judges them for.)
    const bool tookIt = type() == 0 && k != 0 && m_opening.lasts() && m_opening.byPictures && m_opening.input == k;
    const int took = m_levels.closedByAny(m_opening.number) ? m_levels.opening(k) : m_opening.number;
    const int opening = pictures ? m_opening.pictures.newest() : tookIt ? took : on ? m_levels.opening(k) : 0;
    if (p.extTrigger != 0)
        for (int c = 0; c < cameras(); ++c) {
            if (m_opening.pictures.delivered(opening) & (1 << c))
                w.fresh.edgeBase[c] = m_opening.pictures.trigBase[c];
            else if (opening != 0)
                // (A camera without a picture of this opening waits for one: what it delivered is of
                // another opening, whose cycle may have begun in this pass.)
                w.fresh.edgeBase[c] = std::max(w.fresh.edgeBase[c], frames(c));
        }
    m_opening.begin(k, pictures, on, w.fresh.edgeBase, (p.okNgPulse == 0 && p.ngMoldClose == 0) ? p.reMoldTimes : 0);
    m_opening.number = opening;
    if (on && !pictures && k >= 0 && k < 8) {
        m_cycleOf[k] = m_begunSinceStart[k] = opening;
        m_cycleOrder[k] = ++m_cyclesBegun;
    }
    // (Its input on as the pictures came, its edge in its debounce say: that edge is of their
    // cycle, whatever cycle another input begins meanwhile, the separate signal's input 2. So it is
    // read off in the pass that grabbed them: they were taken before that fall.)
    // (Read back on in that pass after an off shorter than a closing, it was off as they were taken:
    // beside another input's opening they are that opening's alone, and its edge is still to come.)
    bool ofItsOpening = opening == m_levels.opening(k);
    for (int c = 0; c < cameras() && c < 8 && k >= 0 && k < 8; ++c)
        ofItsOpening = ofItsOpening || m_opening.pictures.alsoOf[c] == m_levels.opening(k);
    if (pictures && k >= 0 && k < 8 && (on || m_levels.fellAtLastRead(k)) && ofItsOpening) {
        m_stoodFor[k] = m_levels.opening(k);
        m_stoodForOrder[k] = ++m_cyclesBegun;
    }
    m_opening.pictures.cycleOf = opening;
    clearNgOutputFlags();
    gisSafeDoorOpen = false;
    // Every enabled point of every camera is to be detected and pictured.
    for (int c = 0; c < cameras(); ++c) {
        for (int v = 0; v < points(); ++v) {
            if (pointEnabled(v))
                m_opening.stageCameraMask[v % 2] |= 1 << c;
            setSkipPoint(c, v, false);
            w.pictureState[c][v] = 1;
        }
    }
    // Clamping and ejection prohibited for the new cycle.
    if (p.okNgPulse == 0) {
        if (cycleStartHolds(k))
            hold(Hold::HoldCycle, pictures ? QString("cycle start, every camera's picture under the external trigger")
                                           : QString("cycle start, input %1").arg(k));
        if (m_opening.stageCameraMask[0] != 0) {
            if (p.ngEjectorPulse != 0 || p.cutEjectorOnAlarm != 0) {
                out(1, 0);
                for (int i = 4; i < 8; ++i)
                    out(i, 0);
            } else if (p.noEjectorCtrl == 0 && (type() != 0 || k == 0 || p.separateSignal != 1)) {
                out(1, 1);
            }
        }
    }
}

bool MouldCycle::cycleStartHolds(int k) const
{
    const WizardPara& p = *gpWPara;
    const bool clamp = p.okNgPulse == 0 && p.preCut == 0 && p.cutClampOnAlarm == 0 && p.ngMoldClose == 0;
    return type() == 0 ? clamp && (p.separateSignal != 1 || k == 2) : clamp;
}

bool MouldCycle::mouldStageEntry(int k)
{
    const WizardPara& p = *gpWPara;
    const bool enabled = pointEnabled(1) || (twoStage() && pointEnabled(3));
    m_opening.stageCameraMask[1] = enabled ? allCameras() : 0;
    clearSkipFlags();
    // The stage's mould point is still to be judged.
    m_opening.mouldJudged = m_opening.mouldOk = m_opening.rejudge = false;
    if (p.okNgPulse == 0 && p.cutClampOnAlarm == 0 && p.ngMoldClose == 0 && p.preCut == 0)
        hold(Hold::HoldCycle, QString("mould stage, input %1").arg(k));
    return m_opening.stageCameraMask[1] != 0 ? select(k) : false;
}

// Starts the delay of every slot that input k starts; true when detection stopped inside (an NG
// alarm: it holds the slots the edge had still to start).
bool MouldCycle::select(int k)
{
    const WizardPara& p = *gpWPara;
    const int slotCount = (type() == 0) ? points() : 2;
    int which = 0;
    for (int v = 0; v < slotCount; ++v) {
        const int point = (twoStage() && w.stageFlag == 0) ? v + 2 : v;
        if (pointEnabled(point) && !slotBusy(v) && slotTriggeredBy(v, k))
            which |= 1 << v;
    }
    // With the external trigger no camera takes a picture for a stage's input: the point judges the
    // pictures of its opening, and waits only for a camera that delivered none of it.
    const bool ofTheOpening = picturesOfTheOpening(k);
    for (int v = 0; v < slotCount; ++v) {
        if (!(which & (1 << v)))
            continue;
        int x = p.trigInDelay[v];
        if (type() == 0 && v >= 1 && p.semiAuto == 0 && p.prodDetectOn != 0)
            x += w.lastDelay;  // the mould delay counts on from the product delay
        w.lastDelay = x;
        m_opening.doorSlots &= ~(1 << v);
        m_opening.manualSlots &= ~(1 << v);
        if (ofTheOpening)
            for (int c = 0; c < 8; ++c)
                m_opening.slotBase[v][c] = m_opening.cycleBase[c];
        if (startSlot(v, x, k, -1, ofTheOpening)) {
            const int rest = which & ~((2 << v) - 1);
            for (int u = v + 1; u < slotCount; ++u) {
                if (!(rest & (1 << u)))
                    continue;
                if (!ofTheOpening)
                    takeFrameBase(u);
                else
                    for (int c = 0; c < 8; ++c)
                        m_opening.slotBase[u][c] = m_opening.cycleBase[c];
                m_opening.noteSlot(u, p.trigInDelay[u], k, pointOfSlot(u));
            }
            alarmHolds(rest);
            return true;
        }
    }
    h.repaintWindow();
    return false;
}

// ---- the points of the cycle ----

bool MouldCycle::startSlot(int v, int x, int edge, int point, bool keepBase)
{
    if (!keepBase)
        takeFrameBase(v);
    m_opening.noteSlot(v, x, edge, point >= 0 ? point : pointOfSlot(v));
    if (x > 0) {
        w.delayCountdown[v] = x / 10.0f;
        w.delayTimers[v]->start(100);
        w.cyclePhase = 1;
        return false;
    }
    w.delayCountdown[v] = 0;
    TimerUp(v);
    return w.runState == RunState::Stopped;
}

void MouldCycle::pointDue(int v)
{
    if (camerasAway()) {
        holdCycle(v);
        return;
    }
    // Behind a slot that waits: no verdict releases clamping before the earlier point's. A point of
    // an opening the mould closed on gets no picture of it by waiting: it ends.
    if (m_opening.waitingCount > 0 || !framesFresh(v)) {
        if (m_opening.closed && !(m_opening.manualSlots & (1 << v))) {
            pointsEndUnjudged(1 << v);
            return;
        }
        enqueueWaiting(v);
        return;
    }
    judge(v);
}

void MouldCycle::enqueueWaiting(int v)
{
    if (m_opening.isWaiting(v) || m_opening.waitingCount >= Opening::kSlots)
        return;
    m_opening.enqueue(v, nowMs());
    qInfo("slot %d, point %s: due, waits for the pictures of its moment", v,
          qPrintable(pointName(m_opening.slotPoint[v])));
    if (!w.freshFramesTimer->isActive())
        w.freshFramesTimer->start(Opening::kPictureRecheckMs);
}

void MouldCycle::holdCycle(int due)
{
    int held = m_opening.held;
    if (due >= 0 && due < 8)
        held |= 1 << due;
    for (int v = 0; v < 8; ++v) {
        if (w.delayTimers[v]->isActive()) {
            w.delayTimers[v]->stop();
            w.delayCountdown[v] = 0;
            held |= 1 << v;
        }
    }
    for (int i = 0; i < m_opening.waitingCount; ++i)
        held |= 1 << m_opening.waiting[i];
    m_opening.waitingCount = 0;
    // (The operator's re-detection under the external trigger waits for its pictures while its
    // alarm stands, a camera's loss too.)
    if (!(gpWPara->extTrigger != 0 && m_opening.reDetect.editor))
        dropReDetection();
    w.freshFramesTimer->stop();
    // A point taken off its time goes to the log once: it comes again when the cameras deliver.
    for (int v = 0; v < 8; ++v)
        if (held & ~m_opening.held & (1 << v))
            qInfo("slot %d, point %s: held until the cameras deliver", v, qPrintable(pointName(m_opening.slotPoint[v])));
    m_opening.held = held;
    holdClampForCameras();
    // The mould closed on the cycle before (its pictures had all come, so it ran on): a point held
    // now would be judged on another opening's pictures once the cameras deliver. It ends here.
    if (m_opening.closed && m_opening.held != 0)
        endOpening();
}

void MouldCycle::noteLostCameras()
{
    const int alive = aliveCameras();
    const int lost = allCameras() & ~alive;
    if (gpWPara->extTrigger != 0) {
        // A camera takes pictures only on its trigger: one that delivered the frame of the cycle
        // (or of the opening under way) before its loss keeps it, and counts as having delivered
        // it once back. One that had not is without pictures until its next trigger.
        const int opening = m_opening.pictures.delivered(m_opening.pictures.newest()) & allCameras();
        int stale = 0;  // cameras without a frame for a point of the running cycle
        for (int v = 0; v < 8; ++v)
            if (slotBusy(v))
                stale |= staleCameras(v);
        for (int c = 0; c < cameras(); ++c) {
            const int bit = 1 << c;
            if (!(lost & bit) || (w.fresh.stalled & bit))
                continue;
            bool delivered;
            if (cycleBusy())
                delivered = !(stale & bit);
            else
                delivered = opening != 0 ? (opening & bit) != 0 : frames(c) > m_opening.pictures.trigBase[c];
            if (delivered)
                m_opening.pictures.lostWithFrame |= bit;
        }
        const int back = m_opening.pictures.lostWithFrame & alive;
        w.fresh.stalled &= ~back;
        m_opening.pictures.lostWithFrame &= ~back;
    }
    w.fresh.stalled |= lost;
    // A camera lost before it delivered a manual check's snapshot owes none: its next picture is
    // the machine's. (One the press grabbed already is the check's, handed over as it is.)
    m_snapshotCameras &= alive | m_framesTaken;
}

void MouldCycle::followLostCameras(int of, int also)
{
    if (gpWPara->extTrigger == 0)
        return;
    for (int c = 0; c < cameras(); ++c) {
        if (cameraAlive(c))
            continue;
        WhileLost& lost = m_whileLost[c];
        // (Found still lost in this pass, it took nothing before it: the openings from the next
        // pass on.)
        if (lost.tried) {
            lost = WhileLost{};
            continue;
        }
        if (!lost.following) {
            lost = WhileLost{true, of, also};
            continue;
        }
        // (The openings it may have taken a picture in: those under way all along.)
        const auto all = [&](int o) { return o != 0 && (o == of || o == also) ? o : 0; };
        const int a = all(lost.of);
        const int b = all(lost.also);
        lost.of = std::max(a, b);
        lost.also = std::min(a, b);
    }
}

// A lost camera's picture is handed over once the program opens it again; taken meanwhile, it is
// of the openings under way at a moment the program cannot tell. Tried again as a mould-open input
// changes (its closing too), before its edge is taken, the camera opened hands over a picture taken
// before that edge, and one found still lost took none before it. (The cameras' hold keeps the
// clamp then.)
void MouldCycle::reopenLostCameras()
{
    if (gpWPara->extTrigger == 0 || (openCycleInputs() == m_levels.lastRead() && msToClosing() != 0))
        return;
    for (int c = 0; c < cameras(); ++c)
        if (!cameraAlive(c) && !channel(c)->ReconnectNow())
            m_whileLost[c].tried = true;
}

void MouldCycle::resumeHeld()
{
    // A manual check the cameras held gives way to a start edge that came meanwhile: the opening's
    // cycle starts in this pass.
    if (const int k = latchedStartEdge(); k >= 0) {
        endManualCheckFor(k);
        if (m_opening.held == 0)
            return;
    }
    // A point its NG alarm holds too runs only once the alarm is resolved (resumeAlarmHeld), once:
    // the camera's return ends the camera's hold on it, not the alarm's.
    const int held = m_opening.held & ~m_opening.alarmHeld;
    m_opening.held = 0;
    // Edges latched and frames collected while the cycle was held belong to it: they start no
    // second cycle beside it (the frames are of its opening). An edge that starts a point of it (a
    // stage's input) is its own: it is dispatched in this pass, once the held points run again.
    // So is the safety door's closing: its check runs in this pass.
    for (int i = 0; i < 8; ++i) {
        if (startsStagePoint(i) || (i == 1 && gpWPara->doorTrigger != 0))
            continue;
        // (Another mould-open input's edge is of its own opening: kept for it.)
        if (w.latchedInputs[i])
            keepsStartEdge(i);
        w.latchedInputs[i] = false;
        w.debounceTimers[i]->stop();
    }
    // Each held point with what it was started with; with the external trigger the frames that
    // started the cycle stay its pictures (no picture comes without the machine's next cycle).
    runHeldSlots(held, false);
    h.repaintWindow();
}

void MouldCycle::keepWaiting(const Opening& before)
{
    for (int i = 0; i < before.waitingCount; ++i) {
        const int v = before.waiting[i];
        m_opening.enqueue(v, before.waitSince[v]);
        const int bit = 1 << v;
        m_opening.doorSlots |= before.doorSlots & bit;
        m_opening.manualSlots |= before.manualSlots & bit;
        m_opening.rejudgeSlots |= before.rejudgeSlots & bit;
    }
}

void MouldCycle::dropWaiting()
{
    m_opening.dropPoints();
    m_opening.reDetect.point = -1;
    if (w.freshFramesTimer)
        w.freshFramesTimer->stop();
}

bool MouldCycle::camerasAway() const
{
    for (int c = 0; c < cameras(); ++c)
        if (!cameraAlive(c))
            return true;
    return (w.fresh.stalled & allCameras()) != 0;
}

QString MouldCycle::silentWarning(int silent) const
{
    QStringList lines;
    for (int c = 0; c < cameras(); ++c)
        if (silent & (1 << c))
            lines << mouldcycle::text(740).arg(c + 1);
    return lines.join('\n');
}

qint64 MouldCycle::nowMs() const
{
    if (w.fresh.clock)
        return w.fresh.clock();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

void MouldCycle::camerasWithoutPictures(int silent)
{
    const int reported = silent & aliveCameras() & ~w.fresh.stalled;
    w.fresh.stalled |= silent;
    holdCycle();
    showAwayWarning(silentWarning(silent));
    for (int c = 0; c < cameras(); ++c)
        if (reported & (1 << c))
            record(mouldcycle::text(740).arg(c + 1));
    w.camerasOk = false;
}

// ---- the clamp's holds ----

bool MouldCycle::operatorStopped() const
{
    return w.operatorStopped();
}

bool MouldCycle::camerasHoldClamp() const
{
    return operatorStopped() ? aliveCameras() != allCameras() : camerasAway();
}

bool MouldCycle::pointsPending() const
{
    return m_opening.waitingCount > 0 || m_opening.held != 0 || m_opening.reDetect.point >= 0
        || m_opening.verdictDue != 0;
}

int MouldCycle::holdsInForce() const
{
    if (w.withoutParameters)
        return Hold::HoldNoParameters;
    // No camera opened at the start: nothing can be checked while detection runs. The cameras are
    // found only at a start; the operator's stop lets the machine run unchecked.
    const bool noCamera = cameras() == 0 && !operatorStopped();
    int holds = (noCamera || camerasHoldClamp()) ? int(Hold::HoldCameras) : 0;
    // Stopped by the operator: the stop's own rule; it is the operator's way on.
    if (operatorStopped())
        return holds | ((gpWPara && gpWPara->stopClampOnStop == 1) ? int(Hold::HoldStop) : 0);
    holds |= w.gate.holds;
    if (keptStartsHold() != 0)
        holds |= Hold::HoldCycle;
    if (w.productionAlarm)
        holds |= Hold::HoldProduction;
    return holds;
}

bool MouldCycle::clampProhibited(int inForce) const
{
    // A point still to be judged delays a release; it prohibits nothing released.
    return inForce != 0 || (w.gate.prohibiting && pointsPending());
}

QString MouldCycle::holdsText(int inForce) const
{
    static const char* const names[] = {"cycle", "cut", "start", "cameras", "pulse", "production", "stop",
                                        "no parameters"};
    QStringList in;
    for (int i = 0; i < 8; ++i) {
        if (!(inForce & (1 << i)))
            continue;
        QString cause = w.gate.causes[i];
        // (The cycle start of another mould-open input's opening, its edge kept.)
        if ((1 << i) == Hold::HoldCycle && keptStartsHold() != 0) {
            QStringList inputs;
            bool on = false;
            for (int k = 0; k < 8; ++k)
                if (keptStartsHold() & (1 << k)) {
                    inputs << QString::number(k);
                    on = on || gpControlIO->IOState(0, k);
                }
            // (An edge whose input is off for less than a closing waits for it back on.)
            const QString kept = QString("cycle start, input %1: its edge kept until %2")
                                     .arg(inputs.join(QStringLiteral(", ")),
                                          on ? QStringLiteral("the running cycle's points are done")
                                             : QStringLiteral("its input is back on"));
            cause = (w.gate.holds & Hold::HoldCycle) ? QString("%1; %2").arg(cause, kept) : kept;
        }
        // The holds kept by a state name it; the start what it waits for (under the
        // production-count stop no pass of it goes on before the stop is confirmed).
        if ((1 << i) == Hold::HoldStart)
            cause = w.gate.startCycle        ? QStringLiteral("until its cycle's mould verdict")
                    : w.productionAlarm != 0 ? QStringLiteral("until the production-count stop is confirmed")
                                             : QStringLiteral("until its first pass read the inputs");
        if ((1 << i) == Hold::HoldProduction)
            cause = QString("\"OK number of mold\" reached: %1").arg(w.okMouldCount);
        if ((1 << i) == Hold::HoldStop)
            cause = QStringLiteral("\"Stop clamping when stopping detection\"");
        if ((1 << i) == Hold::HoldNoParameters)
            cause = w.withoutParametersCause;
        if ((1 << i) == Hold::HoldCameras) {
            QStringList away;
            for (int c = 0; c < cameras(); ++c) {
                if (!cameraAlive(c))
                    away << QString("camera %1 lost").arg(c + 1);
                else if (w.fresh.stalled & (1 << c))
                    away << QString("camera %1 without pictures").arg(c + 1);
            }
            if (cameras() == 0)
                away << QStringLiteral("no camera");
            if (away.isEmpty() && w.gate.camerasOwe != 0)
                away << (w.gate.oweNextOpening ? QStringLiteral("until the next opening is judged")
                                               : QStringLiteral("until what it held is judged again"));
            cause = away.join(QStringLiteral(", "));
        }
        in << (cause.isEmpty() ? QLatin1String(names[i]) : QString("%1 (%2)").arg(QLatin1String(names[i]), cause));
    }
    QString text = in.isEmpty() ? QStringLiteral("none") : in.join(QStringLiteral(", "));
    // A point of the cycle still due keeps clamping prohibited until its verdict.
    if (inForce == 0 && w.gate.prohibiting) {
        QStringList due;
        for (int v = 0; v < 8; ++v)
            if ((m_opening.waitingSlots() | m_opening.held | m_opening.verdictDue) & (1 << v))
                due << QString("slot %1, point %2").arg(v).arg(pointName(m_opening.slotPoint[v]));
        if (m_opening.reDetect.point >= 0)
            due << QString("the re-detection of point %1").arg(pointName(m_opening.reDetect.point));
        text += QString(" (the release waits for %1)").arg(due.join(QStringLiteral(", ")));
    }
    return text;
}

void MouldCycle::hold(Hold which, const QString& cause)
{
    w.gate.holds |= which;
    for (int i = 0; i < 8; ++i)
        if (which == (1 << i))
            w.gate.causes[i] = cause;
    if (which == Hold::HoldCycle || which == Hold::HoldCut)
        m_opening.mouldOk = false;
}

void MouldCycle::lift(int which)
{
    w.gate.holds &= ~which;
}

void MouldCycle::holdClampForCameras()
{
    if (!operatorStopped()) {
        // The camera hold waits for the points it held to be judged again, and for the mould
        // point whose OK released clamping (judged again once the camera is back, or in the next
        // cycle). With the external trigger the pictures that OK was judged on stay the cycle's.
        for (int v = 0; v < 8; ++v) {
            if (m_opening.held & (1 << v)) {
                w.gate.camerasOwe |= 1 << role(m_opening.slotPoint[v]);
                w.gate.oweNextOpening = false;
            }
        }
        // (An opening that came during the NG alarm, the alarm's own opening closed: its cycle
        // start, taken at the resolution, holds the clamp; the camera hold waits for that opening to
        // be judged. Under the external trigger too: the camera's picture of it ends no hold.)
        if (w.resultState == ResultState::NgAlarmStop && !m_opening.lasts())
            for (int k = 0; k < 8; ++k)
                if (startsCycle(k) && cycleStartHolds(k) && gpControlIO->IOState(0, k)) {
                    w.gate.camerasOwe |= 1 << 1;
                    w.gate.oweNextOpening = true;
                }
        if (m_opening.mouldOk) {
            m_opening.mouldOk = false;
            if (gpWPara->extTrigger == 0) {
                // (Once the mould closed on it, the next opening is judged instead.)
                m_opening.rejudge = !m_opening.closed;
                w.gate.oweNextOpening = w.gate.oweNextOpening || m_opening.closed;
                w.gate.camerasOwe |= 1 << 1;
            }
        }
        w.gate.holds |= Hold::HoldCameras;
    }
}

void MouldCycle::endCameraHold()
{
    if ((w.gate.holds & Hold::HoldCameras) && w.gate.camerasOwe == 0 && !camerasAway())
        lift(Hold::HoldCameras);
}

void MouldCycle::clampVerdictOk()
{
    // A verdict on results this cycle's mould point did not produce (the editor's End Set before
    // the point ran) lifts nothing.
    if (!m_opening.mouldJudged)
        return;
    lift(Hold::HoldCycle | Hold::HoldCut);
    // The start's timed cut ended here: a cut set after this OK is the mould OK's, not the start's.
    w.gate.startCut = false;
    // The operator's answer is no picture's verdict: a camera that goes away after it does not
    // bring the mould point to be judged again.
    m_opening.mouldOk = !m_answerResolves;
}

void MouldCycle::verdictSettled(int r)
{
    // (Started by its input, a start that still waits for the separate signal's other input, off
    // for less than a closing or its edge in its debounce or not yet taken: that edge and its
    // opening are the start's, and its hold stays for them.)
    bool waits = false;
    if (w.gate.startPending && gpWPara->extTrigger == 0 && type() == 0)
        for (int k = 0; k < 8; ++k)
            waits = waits
                || (k != m_opening.input && (startWaitsFor(k) || (startsCycle(k) && w.latchedInputs[k])));
    if (r == 1 && m_opening.mouldJudged && w.gate.startCycle && !waits) {
        w.gate.startCycle = false;
        lift(Hold::HoldStart);
    }
    if (!camerasAway()) {
        w.gate.camerasOwe &= ~(1 << r);
        w.gate.oweNextOpening = w.gate.oweNextOpening && w.gate.camerasOwe != 0;
        endCameraHold();
    }
}

bool MouldCycle::bothMoulds() const
{
    return type() == 2 && gpWPara->moldSelect == 2;
}

bool MouldCycle::startWaitsFor(int k) const
{
    return startsCycle(k) && (w.debounceTimers[k]->isActive() || m_levels.falling(k));
}

void MouldCycle::settleStart()
{
    if (!w.gate.startPending)
        return;
    // An edge of the start still in its debounce belongs to it, and so does the input's edge back on
    // while its off is shorter than a closing (the mould is open): the start waits for it, or for
    // that closing.
    for (int k = 0; k < 8; ++k)
        if (startWaitsFor(k))
            return;
    w.gate.startPending = false;
    // The stage inputs it found on with the mould opened by its pictures, their start input still
    // to come: kept for that opening, each entered once its cycle begins.
    if (!w.gate.startCycle && openingToBegin())
        for (int k = 0; k < 8; ++k)
            if ((m_opening.startStages & (1 << k)) && gpControlIO->IOState(0, k)) {
                qInfo("input %d: on at the start, kept for its opening", k);
                m_opening.nextStageEdges |= 1 << k;
            }
    m_opening.startStages = 0;
    // In pulse style the clamp carries only the NG pulse.
    if (!w.gate.startCycle || gpWPara->okNgPulse != 0) {
        w.gate.startCycle = false;
        lift(Hold::HoldStart);
        // The operator let the opening go: the start's timed cut goes with the start's hold.
        if (w.gate.startCut) {
            w.gate.startCut = false;
            lift(Hold::HoldCut);
        }
    }
}

void MouldCycle::rejudgeMould()
{
    m_opening.rejudge = false;
    // With the external trigger no picture comes without the machine's next cycle; a new edge, or
    // the mould closed meanwhile, leaves it to the next cycle; an alarm or a stop to the operator.
    const int k = m_opening.input;
    const int v = m_opening.mouldSlot;
    if (gpWPara->extTrigger != 0 || w.runState != RunState::Detecting
        || w.resultState == ResultState::NgAlarmStop || k < 0 || k >= 8 || v < 0 || v >= 8)
        return;
    if (w.latchedInputs[k] || w.debounceTimers[k]->isActive() || !gpControlIO->IOState(0, k) || slotBusy(v))
        return;
    m_opening.rejudgeSlots |= 1 << v;
    startSlot(v, 0, -1, m_opening.slotPoint[v]);
}

void MouldCycle::dropPendingPoint(int why)
{
    if (w.pendingPoint == gDNum)
        return;
    w.pendingPoint = gDNum;
    afterWrites([this, why] { h.execWarning(mouldcycle::text(why)); });
}

bool MouldCycle::cycleBusy() const
{
    for (int v = 0; v < 8; ++v)
        if (slotBusy(v))
            return true;
    return m_opening.reDetect.point >= 0;
}

QString MouldCycle::cameraList(int mask)
{
    QStringList numbers;
    for (int c = 0; c < 8; ++c)
        if (mask & (1 << c))
            numbers << QString::number(c + 1);
    return numbers.join(QStringLiteral(", "));
}

// ---- the cameras' channels ----

CameraChannel* MouldCycle::channel(int camera) const
{
    return camera < cameras() ? cams[camera] : nullptr;
}

bool MouldCycle::cameraAlive(int camera) const
{
    const CameraChannel* ch = channel(camera);
    return !ch || ch->cameraAlive;
}

bool MouldCycle::viewOk(int camera) const
{
    const CameraChannel* ch = channel(camera);
    return !ch || ch->cameraOk;
}

bool MouldCycle::grab(int camera)
{
    CameraChannel* ch = channel(camera);
    return ch && ch->Grab();
}

int MouldCycle::frames(int camera) const
{
    const CameraChannel* ch = channel(camera);
    return ch ? ch->frameCount : 0;
}

void MouldCycle::setSkipPoint(int camera, int point, bool skip)
{
    if (CameraChannel* ch = channel(camera); ch && point >= 0 && point < 8)
        ch->pointFlag[point] = skip;
}

bool MouldCycle::learnPending(int camera, int point) const
{
    const CameraChannel* ch = channel(camera);
    return ch && point >= 0 && point < 8 && ch->retrainPending[point];
}
