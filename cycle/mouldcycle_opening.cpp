// The opening under way: the pictures and inputs that belong to it, its closing and what the
// closing ends, the fresh frames its points judge, its stage edges and the points its NG alarm
// holds, which inputs start a cycle or a point of it, the re-detections of its points on pictures
// asked for, the end of a Re-Mold re-detection that its pictures do not reach (its NG stands), and
// the safety door's check of the open mould.

#include "cycle/mouldcycle.h"

#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "channel/camerachannel.h"
#include "cycle/controlport.h"

#include <QTimer>

#include <algorithm>
#include <array>

// ---- the opening's pictures, inputs and closing ----

int MouldCycle::camerasWithoutThisOpening() const
{
    if (!gpWPara || gpWPara->extTrigger == 0 || !gpControlIO)
        return 0;
    const int opening = openingUnderWay();
    return openCycleInputs() != 0
        ? allCameras() & ~m_opening.pictures.delivered(opening) & ~camerasOfThisOpeningBefore(opening)
            & ~(bothMoulds() ? camerasOfALaterOpening(opening) : 0)
        : 0;
}

void MouldCycle::grabPicturesTaken()
{
    // The pictures the cameras took since the last pass were taken before this moment: of the
    // openings under way as that pass left them, as a pass's own grab takes them.
    if (!gpWPara || gpWPara->extTrigger == 0)
        return;
    const int of = m_levels.pictureOpening(nowMs(), closingMs());
    const int also = m_levels.otherPictureOpening();
    for (int c = 0; c < cameras(); ++c) {
        handOverFramesTaken(c, of, also);
        if (grab(c))
            frameDelivered(c);
    }
}

int MouldCycle::openingUnderWay() const
{
    const int on = m_levels.newestOn();
    return on != 0 ? on : m_levels.pictureOpening(nowMs(), closingMs());
}

int MouldCycle::openCycleInputs() const
{
    int open = 0;
    for (int k = 0; k < 8; ++k)
        if (startsCycle(k) && gpControlIO->IOState(0, k))
            open |= 1 << k;
    return open;
}

int MouldCycle::openingsBesideTheLasting() const
{
    if (!m_opening.lasts())
        return 0;
    int beside = 0;
    const int open = openCycleInputs();
    for (int k = 0; k < 8; ++k)
        // (The input of the opening its pictures began, on in a later opening, is that opening's.)
        if ((open & (1 << k)) && (k != m_opening.input || m_opening.byPictures)
            && m_levels.opening(k) > m_opening.number)
            beside |= 1 << k;
    return beside;
}

void MouldCycle::forgetClosedOpening()
{
    if (!gpControlIO)
        return;
    const int open = openCycleInputs();
    const int before = m_levels.lastRead();
    // (Pictures taken while no opening was begun are of the opening still to come.)
    const int meanwhile = m_levels.newest() + 1;
    // Each input its own level: its off is timed by itself, and so is its closing.
    const int closings = m_levels.read(open, nowMs(), closingMs());
    if (const int wentOff = before & ~open) {
        // The last pictures of the opening: started by its input the cameras stream, and a frame
        // grabbed in the pass that read the input off may be of the closing mould; under the
        // external trigger a picture is taken on the machine's trigger, before that pass.
        if (const int k = m_opening.input; k >= 0 && k < 8 && (wentOff & (1 << k))) {
            for (int c = 0; c < 8; ++c)
                m_opening.fallBase[c] = gpWPara->extTrigger != 0 ? frames(c) : w.fresh.edgeBase[c];
            // A re-detection that waits takes pictures of one side of the fall: those after it.
            reDetectionFrom(nullptr);
        }
    } else if ((open & ~before) && (type() != 0 || !(open & before))) {
        // The mould opened: a re-detection that waits (through the closing before) takes pictures
        // of this opening, none a camera delivered with the mould closed. (On the standard machine
        // the separate signal's input coming on beside the other one, on, opened nothing of its one
        // mould: the wait goes on as it was.) (Another mould opening beside the one it waits in, its
        // input on already, leaves it the time it had.)
        reDetectionFrom(w.fresh.edgeBase, m_opening.input < 0 || !(before & (1 << m_opening.input)));
    }
    // Its input on: an opening started by its pictures has it as its own; one they started for an
    // input never seen on in it (both moulds' pictures before either input) has the start input
    // that comes on as its own. (Not one that came on in a later opening than theirs: it begins
    // that opening's cycle. The separate signal's input 2 on in theirs as their cycle began, input 0
    // on since in an opening of its own: input 2 is theirs.)
    const int own = m_opening.input;
    const bool ownLater = own >= 0 && own < 8 && m_levels.opening(own) > m_opening.number;
    if (m_opening.lasts() && m_opening.byPictures && !m_opening.inputOn && open != 0
        && (!(open & (1 << own)) || ownLater))
        for (int j = 0; j < 8; ++j)
            if ((open & (1 << j)) && m_levels.opening(j) <= m_opening.number) {
                m_opening.input = j;
                break;
            }
    if (const int k = m_opening.input; k >= 0 && k < 8 && (open & (1 << k)) && m_opening.lasts())
        m_opening.inputOn = true;
    // The mould closed: its opening is over.
    if (closings != 0)
        mouldClosed(closings, meanwhile);
}

qint64 MouldCycle::closingMs() const
{
    // No mould closes and opens again faster than this; the input's debounce time is the least.
    constexpr qint64 kShortestClosingMs = 100;
    return std::max<qint64>(kShortestClosingMs, qint64(gpWPara->debounceTime) * 100);
}

qint64 MouldCycle::msToClosing() const
{
    qint64 until = -1;
    for (int k = 0; k < OpenInputs::kInputs; ++k)
        if (m_levels.falling(k)) {
            const qint64 left = std::max<qint64>(0, m_levels.offSince(k) + closingMs() - nowMs());
            until = until < 0 ? left : std::min(until, left);
        }
    return until;
}

void MouldCycle::mouldClosed(int inputs, int meanwhile)
{
    ++w.fresh.closings;
    // An edge of those inputs not yet taken (kept through a camera hold, or in its debounce) was of
    // the opening that closed. With the external trigger its pictures are forgotten, and so are
    // those taken since with no opening begun: of the closing mould. The pictures of an opening
    // another input began stay its own.
    Opening::Pictures& pictures = m_opening.pictures;
    // (The cameras with a picture of the opening the running cycle's input closed last.)
    const int ofItsInputsOpening = pictures.delivered(m_levels.closedOpening(m_opening.input));
    int forgotten = pictures.delivered(meanwhile);
    pictures.forget(meanwhile);
    // The open mould a start found closed before the start's cycle began (its input read off, or its
    // edge in its debounce, at the start's first pass): that opening's points end unjudged.
    // (On the turntable with both moulds, the points of each closing input's own mould.)
    // (The other opening it found, still open, ends so at its own closing.)
    if (const int found = m_startFoundOpen & inputs; w.gate.startPending && found) {
        m_startFoundOpen &= ~inputs;
        // (Each closing input's opening has its points: with "separate Detection signal" both.)
        for (int k = 0; k < 8; ++k)
            if (found & (1 << k))
                unbegunPointsEndUnjudged(bothMoulds() ? k : -1);
    }
    const auto openingOfAnotherInput = [this](int k, int opening) {
        for (int i = 0; i < 8; ++i)
            if (i != k && m_levels.opening(i) == opening)
                return true;
        return false;
    };
    for (int k = 0; k < 8; ++k) {
        if (!(inputs & (1 << k)))
            continue;
        const bool latched = std::exchange(w.latchedInputs[k], false);
        w.debounceTimers[k]->stop();
        // A kept edge of it ends with its opening, which its cycle start held: that hold stays, as a
        // closed opening's holds stay, until the next opening's verdicts.
        if (m_keptStarts & (1 << k)) {
            qInfo("input %d: its edge kept for the opening ends, the mould closed on it", k);
            if (keptStartsHold() & (1 << k))
                hold(Hold::HoldCycle, QString("cycle start, input %1, the mould closed on its opening").arg(k));
            // (The opening that came during the alarm, its input off at the resolution: its cycle
            // never began, and its points end unjudged; on the turntable with both moulds, those of
            // its own mould.)
            // So do the points of one kept while another input's cycle ran: its opening closed
            // before that cycle's points were done.
            if (m_keptAtResolution[k] == m_levels.closedOpening(k) && !bothMoulds())
                unbegunPointsEndUnjudged();
            else
                unbegunPointsEndUnjudged(k);
        } else if (latched && k != m_opening.input) {
            // So do the points of an edge a camera's hold kept, of another input than the running
            // cycle's (or with none running): its cycle never began.
            unbegunPointsEndUnjudged(k);
        } else if (w.resultState == ResultState::NgAlarmStop && !m_opening.lasts()) {
            // An opening that came during the NG alarm and closes before the alarm is resolved: its
            // cycle never began, and its points end unjudged.
            unbegunPointsEndUnjudged(bothMoulds() ? k : -1);
        }
        m_keptStarts &= ~(1 << k);
        // (Another input's start edge whose debounce ended in this read is still to be taken: the
        // stage edges kept for it are its opening's.)
        if (!startEdgeWaits() && latchedStartEdge() < 0)
            m_keptStageEdges = 0;
        forgotten |= pictures.delivered(m_levels.closedOpening(k));
        pictures.forget(m_levels.closedOpening(k));
        // The sets of pictures before the one that closed (each an opening of its own before the
        // input was seen on) are over with it, and no camera is waited for them; the opening of
        // another mould-open input, still under way, keeps its pictures.
        for (int c = 0; c < 8; ++c)
            if (const int earlier = pictures.of[c]; earlier != 0 && earlier < m_levels.closedOpening(k)
                && !openingOfAnotherInput(k, earlier))
                pictures.forget(earlier);
    }
    if (const int cameras = forgotten & allCameras(); cameras && gpWPara->extTrigger != 0)
        qInfo("external trigger: the mould closed; the pictures of cameras %s of that opening are forgotten",
              qPrintable(cameraList(cameras)));
    // A camera lost after it delivered the picture of that opening has nothing to count once back.
    pictures.lostWithFrame = 0;
    pictures.extWaitSince = -1;
    // So are the stage edges that came with it while the alarm of the opening before stood. (Started
    // by its input, and on the turntable with both moulds under the external trigger too, another
    // mould-open input's closing is not that opening's: they stay while an input that is not closing
    // is on.)
    const bool byItsInput = gpWPara->extTrigger == 0 || bothMoulds();
    bool anotherOn = false;
    for (int k = 0; k < 8; ++k)
        anotherOn = anotherOn || (byItsInput && startsCycle(k) && !(inputs & (1 << k))
                                  && (gpControlIO->IOState(0, k) || m_levels.falling(k)));
    if (!anotherOn)
        m_opening.nextStageEdges = 0;
    // The cycle of that opening ends with it: the cycle of its input, and the one its pictures
    // started for an input not on in it, which takes the input of their opening as its own (its
    // closing among them when that input fell before it was taken).
    const int k = m_opening.input;
    bool ofIt = k >= 0 && k < 8 && (inputs & (1 << k));
    // (The cycle that the pictures of another input's opening, still under way, began for its edge
    // is of that opening alone when none of them is of the older opening its input closed: it ends
    // at that input's closing, the separate signal's input 2.)
    if (ofIt && ofItsInputsOpening == 0 && m_levels.closedOpening(k) < m_opening.number)
        for (int i = 0; i < 8; ++i)
            if (m_levels.opening(i) == m_opening.number && !m_levels.closed(i))
                ofIt = false;
    if (m_opening.byPictures && !m_opening.inputOn && m_opening.number != 0)
        for (int j = 0; j < 8; ++j)
            ofIt = ofIt || ((inputs & (1 << j)) && m_levels.closedOpening(j) == m_opening.number);
    // A re-detection that waits through the closing takes pictures of one opening: none a camera
    // delivered of the closed one. (Another mould's closing, not of the opening it waits in, leaves
    // it the time it had.)
    reDetectionFrom(nullptr, ofIt);
    if (ofIt && endOpening())
        uncheckedOpeningReleases();
}

void MouldCycle::uncheckedOpeningReleases()
{
    // Another mould-open input's opening that the operator let close unchecked (the turntable's other
    // mould, the separate signal's other input), still under way (its input on, or off for less than
    // a closing), has no cycle whose verdict would release it: the yes released it. The cycle whose
    // points the closing ended unjudged leaves it no hold, or that mould could never close: the holds
    // of that cycle (its cycle start's, Pre-Cut's, the start's with its timed cut) end with its
    // closing, and the next opening's cycle start holds what it holds. An NG alarm standing keeps
    // its hold, and a timed cut after a mould OK is that OK's.
    if (w.resultState == ResultState::NgAlarmStop)
        return;
    for (int k = 0; k < 8; ++k) {
        if (m_letClose[k] == 0 || m_levels.opening(k) != m_letClose[k]
            || !(gpControlIO->IOState(0, k) || m_levels.falling(k)))
            continue;
        qInfo("input %d: its opening let close unchecked goes on: the holds of the cycle closed before it was judged end",
              k);
        w.gate.startCycle = false;
        w.gate.startCut = false;
        lift(Hold::HoldCycle | Hold::HoldStart);
        if (w.gate.causes[1] != QLatin1String(kCutAfterMouldOk))
            lift(Hold::HoldCut);
        return;
    }
}

bool MouldCycle::endOpening()
{
    // A mould point that was OK before a camera went away is not judged again on pictures of
    // another opening: the next opening's verdicts end the camera hold.
    w.gate.oweNextOpening = w.gate.camerasOwe != 0;
    m_opening.rejudge = false;
    m_opening.closed = true;
    // What of the opening has not started ends: its stage edges and stages not yet entered (a stage
    // input starts nothing once it closed), the points its NG alarm holds. Started by its input, a
    // cycle takes its pictures at the end of each delay: one whose pictures all came runs the delays
    // that run as the machine's timing has it, until the next opening's edge. One whose point waits
    // for its pictures or is held ends whole, and with the external trigger every cycle does: no
    // camera takes a picture for it before the next opening.
    const bool whole = gpWPara->extTrigger != 0 || m_opening.waitingCount > 0 || m_opening.held != 0;
    int ending = m_opening.alarmHeld;
    for (int v = 0; v < 8; ++v)
        if (whole && slotBusy(v))
            ending |= 1 << v;
    pointsEndUnjudged(ending);
    // The points its kept stage edges were still to start (its NG alarm standing, say) end with it
    // too: those edges start nothing now.
    const int slotCount = type() == 0 ? points() : 2;
    for (int v = 0; v < slotCount; ++v)
        for (int k = 0; k < 8; ++k)
            if ((m_opening.stageEdges & (1 << k)) && slotTriggeredBy(v, k)) {
                pointEndsUnjudged(v, pointOfSlot(v));
                ending |= 1 << v;
                break;
            }
    m_opening.stageEdges = 0;
    // So does the safety door's check its NG alarm held or that waited for the input of its opening
    // back on: the mould point ends unjudged, said so like the points the alarm held.
    // So does one a camera's hold kept, to be checked once every camera delivers again.
    const bool doorKeptByCameras = gpWPara->doorTrigger != 0 && w.latchedInputs[1] && !w.camerasOk;
    if ((std::exchange(m_opening.doorEdge, false) || doorKeptByCameras) && !(ending & (1 << 1)))
        pointEndsUnjudged(1, pointOfSlot(1));
    // The re-detection of its NG ends too: the pictures it waits for would be of the closed mould
    // or of the next opening. Its NG stands: beside the alarm of another point that held it, while
    // that alarm stands; once it was resolved, as when the re-detections are spent (its alarm).
    if (m_opening.reMoldHeld >= 0) {
        if (w.resultState == ResultState::NgAlarmStop)
            ngStandsBesideTheAlarm("the mould closed before it was judged");
        else
            reMoldReleased();
    }
    reDetectionEnds("the mould closed before it was judged");
    if (!whole)
        return ending != 0;
    m_opening.endBesideItsAlarm(w.resultState == ResultState::NgAlarmStop);
    if (m_opening.reDetect.point < 0)
        w.freshFramesTimer->stop();
    w.cyclePhase = 3;
    h.repaintWindow();
    return ending != 0;
}

void MouldCycle::reDetectionLasts()
{
    if (m_opening.reMoldPending() && openingGone())
        reDetectionEnds("the input of its opening is off");
}

void MouldCycle::reDetectionEnds(const char* why)
{
    Opening::ReDetection& r = m_opening.reDetect;
    // An NG alarm's re-detection (the operator's, the safety door's) stays the operator's.
    const bool asked = r.point >= 0 && !r.editor;
    if (!asked && m_opening.reCheckActive == 0)
        return;
    // Asked, or to be asked for the point of its NG.
    const int point = reMoldPointPending();
    if (asked)
        r.point = -1;
    m_opening.reCheckActive = 0;
    if (point < 0 || point >= 8)
        return;
    m_opening.reCheckBudget[role(point)] = 0;
    qInfo("the re-detection of point %s: %s; no further re-detection, its NG stands", qPrintable(pointName(point)),
          why);
    ngStands(point);
}

void MouldCycle::ngStands(int point)
{
    Event event(*this);
    // The views show the NG the re-detection was asked for again: another point judged while it
    // waited, or templates learnt meanwhile, changed them.
    w.currentDetect = point;
    if (point == m_opening.reMoldPoint)
        showReMoldNg();
    for (int c = 0; c < cameras(); ++c) {
        if (viewOk(c))
            continue;
        ngInterlocks(c, point);
        if (CameraChannel* ch = channel(c); ch && w.pictureState[c][point] == 1)
            ch->storeRecentNg(point);
    }
    // (It is no step judged on learnt templates: its alarm does not wait for the region check.)
    m_ngStandsNow = true;
    CheckNG(false);
    m_ngStandsNow = false;
    h.sendDetectOnce(false);
    h.httpDetectOnce(point, false);
}

int MouldCycle::reMoldEnds(int& ngCameras)
{
    Opening::ReDetection& r = m_opening.reDetect;
    const bool held = m_opening.reMoldHeld >= 0;
    int point = held ? m_opening.reMoldHeld : reMoldPointPending();
    if (r.point >= 0 && !r.editor)
        r.point = -1;
    m_opening.reCheckActive = 0;
    m_opening.reMoldHeld = -1;
    if (point < 0 || point >= 8)
        return -1;
    m_opening.reCheckBudget[role(point)] = 0;
    // Its cameras NG were noted when it was asked: the views may show another judgement since (a
    // product's, templates learnt).
    ngCameras = m_opening.reMoldNg;
    w.currentDetect = point;
    return point;
}

void MouldCycle::ngStandsStopped()
{
    int ng = 0;
    const int point = reMoldEnds(ng);
    if (point < 0)
        return;
    qInfo("the re-detection of point %s: detection stopped before it was judged; its NG is recorded and counted, "
          "no alarm",
          qPrintable(pointName(point)));
    if (countStandingNg(point, ng))
        afterWord([this] { h.countWrite(); });
    record(mouldcycle::text(774).arg(cameraList(ng)));
}

void MouldCycle::ngStandsBesideTheAlarm(const char* why)
{
    const int alarmPoint = w.currentDetect;
    int ng = 0;
    const int point = reMoldEnds(ng);
    if (point < 0)
        return;
    qInfo("the re-detection of point %s: %s; no further re-detection, its NG stands beside the alarm of point %s",
          qPrintable(pointName(point)), why, qPrintable(pointName(alarmPoint)));
    if (countStandingNg(point, ng))
        afterWord([this] { h.countWrite(); });
    record(alarmEntry(ng));
    for (int c = 0; c < cameras(); ++c)
        if (ng & (1 << c))
            ngInterlocks(c, point);
    h.sendDetectOnce(false);
    h.httpDetectOnce(point, false);
    // The alarm standing stays the one the operator answers.
    w.currentDetect = alarmPoint;
}

bool MouldCycle::countStandingNg(int point, int ngCameras)
{
    // (A point judged again in its cycle, the safety door's check of a mould counted, counts its NG,
    // not a second cycle.)
    const bool again = m_opening.judgedAgain && role(point) == 1;
    m_opening.judgedAgain = false;
    // The counters and the hour's statistics take the views' results, and the views may show another
    // judgement since the re-detection was asked: they show its NG while it is counted.
    std::array<bool, 8> shown{};
    for (int c = 0; c < cameras() && c < 8; ++c)
        if (CameraChannel* ch = channel(c)) {
            shown[c] = ch->cameraOk;
            ch->cameraOk = !(ngCameras & (1 << c));
        }
    // (It was judged before any templates relearnt since: the hour's statistics take it all the same.)
    if (!again) {
        const int relearning = std::exchange(w.retrainState, 0);
        addToStatistics(role(point));
        w.retrainState = relearning;
    }
    const bool counted = again ? countAgain(true, false) : countPoint(role(point), ngCameras, false);
    for (int c = 0; c < cameras() && c < 8; ++c)
        if (CameraChannel* ch = channel(c))
            ch->cameraOk = shown[c];
    return counted;
}

int MouldCycle::reMoldPointPending() const
{
    const Opening::ReDetection& r = m_opening.reDetect;
    if (r.point >= 0 && !r.editor)
        return r.point;
    return m_opening.reMoldPoint >= 0 ? m_opening.reMoldPoint : w.currentDetect;
}

bool MouldCycle::noReDetectionAfterClosing(int point)
{
    if (role(point) != 1 || m_opening.reCheckBudget[1] == 0 || !openingGone())
        return false;
    m_opening.reCheckBudget[1] = 0;
    return true;
}

bool MouldCycle::openingGone() const
{
    const int k = m_opening.input;
    return m_opening.gone(k >= 0 && k < 8 && gpControlIO && !gpControlIO->IOState(0, k));
}

bool MouldCycle::offWasNoClosing(int k)
{
    if (!startsCycle(k))
        return false;
    // (The opening still to come while it was off: the pictures taken meanwhile are marked so.)
    const int meanwhile = m_levels.newest() + 1;
    qint64 off = 0;
    switch (m_levels.edge(k, nowMs(), closingMs(), &off)) {
    case OpenInputs::Off::None:
        return false;
    case OpenInputs::Off::Closing:
        // Off long enough, back on before a pass saw it: the closing ends here, before this pass
        // grabs the pictures of the new opening.
        mouldClosed(1 << k, meanwhile);
        return false;
    case OpenInputs::Off::Short:
        break;
    }
    // The mould-open inputs are levels: an off shorter than a closing is no closing, in both
    // triggers, and its edge starts no second cycle in the opening. (An opening whose cycle has not
    // begun, its first edge lost in the input's debounce and none kept, takes it as its edge; the
    // opening the operator let close unchecked goes on unchecked.) Started by its input, with another
    // mould-open input's cycle running or last begun, its own opening's cycle is the one its edge
    // began (or still to begin: its edge in its debounce), whether that other opening lasts or
    // closed. Under the external trigger the separate signal's input 2, in the opening whose
    // pictures began the running cycle (for input 0's edge, or taking input 2 as its own), has its
    // own edge still to come when none of it began a cycle there (lost in its debounce, say).
    // (So does the turntable's with both moulds under the external trigger: the other mould's cycle
    // is not its own, and its edge lost in its debounce is still to come.)
    const bool anothers = (gpWPara->extTrigger == 0 || bothMoulds()) && m_opening.input >= 0 && m_opening.input != k;
    // (Its edge began its opening's cycle, and another input's cycle began after it, ended since
    // with that other opening: under the external trigger too.)
    // (Later as the cycles began, not as their openings did: the other mould opened first, its
    // edge taken after this one's.)
    const int itsCycle = m_cycleOf[k];
    bool laterCycle = false;
    for (const int order : m_cycleOrder)
        laterCycle = laterCycle || order > m_cycleOrder[k];
    // (Begun since detection started: a start's cycle of the opening is still to run.)
    const bool itsCycleBegun = laterCycle && itsCycle == m_levels.opening(k) && m_begunSinceStart[k] == itsCycle;
    const bool separates = gpWPara->extTrigger != 0 && type() == 0 && k == 2 && m_opening.lasts() && m_opening.byPictures;
    // (And input 0 in its own opening while input 2's edge began the running cycle: its edge lost
    // in its debounce, no pictures standing for it, its back on is that edge.)
    const bool besideInput2 = gpWPara->extTrigger != 0 && type() == 0 && k == 0 && m_opening.lasts()
        && !m_opening.byPictures && m_opening.input == 2 && m_stoodFor[0] != m_levels.opening(0);
    const bool noCycle = (anothers || separates || besideInput2)
        ? m_cycleOf[k] != m_levels.opening(k) && !w.debounceTimers[k]->isActive()
        : !m_opening.lasts() && !itsCycleBegun;
    if (noCycle && !w.latchedInputs[k] && !(m_keptStarts & (1 << k)) && m_levels.opening(k) != m_letClose[k])
        return false;
    qInfo("input %d: back on after %lld ms off, shorter than a closing: the opening goes on", k, off);
    return true;
}

bool MouldCycle::openingToBegin() const
{
    if (m_opening.lasts())
        return false;
    // (A start input off shorter than a closing so far is of an open mould too.)
    for (int k = 0; k < 8; ++k)
        if (startsCycle(k) && (gpControlIO->IOState(0, k) || m_levels.falling(k)))
            return true;
    // (Under the external trigger, pictures no cycle took yet stand for its edge; so do those a
    // manual check alone judged: no cycle began for their opening, which still waits for its input.)
    const Opening::Pictures& pictures = m_opening.pictures;
    const int newest = pictures.newest();
    return gpWPara->extTrigger != 0 && newest != 0 && (pictures.taken != newest || pictures.cycleOf != newest);
}

bool MouldCycle::laterOpeningToBegin() const
{
    // Under the external trigger, with one mould-open input, the opening its pictures began lasts
    // until that input comes; pictures of a later opening delivered meanwhile (its input on since,
    // or not yet) are an opening whose cycle has not begun yet: a stage's edge now is of it.
    if (gpWPara->extTrigger == 0 || twoInputsPictures() || !m_opening.lasts())
        return false;
    return setUnderWay() > m_opening.number;
}

bool MouldCycle::picturesOfTheOpening(int k) const
{
    // Without a cycle since the start, or since the stop, there are no pictures of its opening to
    // take. (Once the mould closed on the cycle its stages start nothing: endOpening.)
    return gpWPara->extTrigger != 0 && startsStagePoint(k) && m_opening.lasts();
}

int MouldCycle::picturesInput() const
{
    if (type() != 2 || gpWPara->moldSelect == 0)
        return 0;
    // The turntable's right mould, or both: a start input on, its edge taken (not in its debounce).
    for (const int k : {0, 3})
        if (startsCycle(k) && gpControlIO->IOState(0, k) && !w.debounceTimers[k]->isActive())
            return k;
    // None: the pictures wait for the start input that comes; with both moulds and neither input
    // ever seen on (not wired), they stand for input 0's edge.
    const int both = (1 << 0) | (1 << 3);
    return gpWPara->moldSelect == 2 && (m_levels.seen() & both) == 0 ? 0 : -1;
}


bool MouldCycle::startsStagePoint(int k) const
{
    if (!gpWPara || k < 0 || k >= 8 || startsCycle(k))
        return false;
    const WizardPara& p = *gpWPara;
    if ((type() == 0 && p.semiAuto != 0 && k == 2) || (type() == 1 && (k == 2 || k == 3)) || (type() == 2 && k == 2))
        return true;  // a mould-stage entry
    const int slotCount = (type() == 0) ? points() : 2;
    for (int v = 0; v < slotCount; ++v)
        if (slotTriggeredBy(v, k))
            return true;
    return false;
}

// ---- the pictures of its points: fresh frames ----

void MouldCycle::frameDelivered(int camera)
{
    frameDelivered(camera, m_levels.pictureOpening(nowMs(), closingMs()), m_levels.otherPictureOpening());
}

void MouldCycle::frameDelivered(int camera, int of, int also, bool byPress)
{
    // Only a camera alive delivers: its pictures are back.
    w.fresh.stalled &= ~(1 << camera);
    // Every picture is of the opening it was taken in (with two mould-open inputs on, of both).
    // During an NG alarm the pictures are its opening's; once the mould closed on that opening,
    // they are of the next.
    // A manual check's snapshot is the camera's first picture after the press, whatever became of
    // the check (a stop drops it, and the snapshot still comes).
    const bool snapshot = (m_snapshotCameras & (1 << camera)) != 0;
    m_snapshotCameras &= ~(1 << camera);
    // The first picture of a camera back was taken while the program had it lost, at a moment it
    // cannot tell: with two mould-open inputs on, it is of the newer opening too only when that
    // opening was under way all that time.
    if (WhileLost& lost = m_whileLost[camera]; lost.following) {
        lost.following = false;
        if (also != 0 && of != lost.of && of != lost.also)
            of = std::exchange(also, 0);
    }
    // (During an NG alarm too: one taken with another mould-open input's opening under way is that
    // opening's as well, whose cycle, kept behind the alarm, judges it.)
    if (gpWPara->extTrigger != 0) {
        int opening = of;
        // A snapshot of the closed mould is the manual check's alone, of no opening: the opening
        // that comes next (its input's edge before the check ran too) waits for pictures of its own.
        if (snapshot && m_snapshotClosed)
            return;
        // Pictures that come while a point of the cycle its pictures began is due are that cycle's.
        if (opening > m_levels.newest() && m_opening.lasts() && m_opening.byPictures
            && m_opening.number == m_levels.newest() && cycleBusy())
            opening = m_levels.newest();
        // With no mould-open input seen on, each set of pictures is an opening of its own: a
        // camera's picture completes the newest set while that set lacks its picture (a manual
        // check judged the others' before it came).
        if (m_levels.seen() == 0) {
            // The set after the newest set begun (none begun yet: the first set) is the newest as
            // soon as a picture of it came: a camera that delivered one of it begins the set after
            // that, a point of the judged set's cycle due or not (that cycle is of its own set), and
            // leaves the set it had delivered to an opening of its own (its picture of it replaced,
            // that set is never judged), with detection stopped by the operator too. (A manual
            // check's snapshot is of the set under way, and so are the pictures its press hands
            // over; on the turntable's right mould the pictures are kept for its input.)
            const int begun = m_levels.newest();
            const bool keptForTheInput = type() == 2 && gpWPara->moldSelect == 1;
            const bool nextSetBegins = !snapshot && !byPress && !keptForTheInput;
            // (The set under way is the newest one for what a manual check's press brings too: a
            // camera that delivered a picture of it never goes back to the set before.)
            int newestSet = keptForTheInput ? begun : setUnderWay();
            // (A snapshot handed over in a pass is of the set under way at the press, not of one
            // another camera's picture began since.)
            if (snapshot && m_snapshotSet < newestSet)
                newestSet = m_snapshotSet;
            const int set = m_opening.pictures.delivered(newestSet);
            if (set != 0 && !(set & (1 << camera))) {
                opening = newestSet;
            } else if (newestSet != begun && nextSetBegins) {
                m_levels.beginByPictures(newestSet);
                opening = newestSet + 1;
            } else if (keptForTheInput && begun != 0) {
                // (Kept for the right mould's input, a picture after a manual check judged the set
                // is of the opening the set began all the same.)
                opening = begun;
            }
        }
        // The pictures the cameras took as they opened, grabbed before the first pass read the
        // inputs, with none of them on, are of the closed mould too.
        const bool closedMould = !m_levels.everRead();
        if (closedMould && opening > m_levels.newest())
            m_snapshotOf = opening;
        m_levels.pictureTaken(opening);
        // (A picture of another opening alone replaces the one of the opening it kept: that camera
        // took the machine's trigger in it all the same.)
        for (const int was : {m_opening.pictures.of[camera], m_opening.pictures.alsoOf[camera]})
            if (was != 0 && was != opening && was != also)
                m_pictureReplaced[camera] = was;
        m_opening.pictures.deliver(camera, opening, frames(camera), also);
        m_pictureOf[camera] = std::max(opening, also);
        m_pictureOfBefore[camera] = std::max(m_pictureOfBefore[camera], m_pictureOf[camera]);
    }
}

void MouldCycle::takeFrameBase(int v)
{
    if (v < 0 || v >= 8)
        return;
    for (int c = 0; c < 8; ++c)
        m_opening.slotBase[v][c] = w.fresh.edgeBase[c];
}

void MouldCycle::followFrameBase(int v)
{
    // With the external trigger the cameras deliver only on their trigger: the cycle's frames
    // stay its pictures.
    if (gpWPara->extTrigger != 0)
        return;
    for (int c = 0; c < cameras(); ++c)
        m_opening.slotBase[v][c] = frames(c);
}

int MouldCycle::staleCameras(int v) const
{
    // Under the external trigger a point of the cycle takes no picture of a later opening: a camera
    // whose newest picture is of a later one alone (taken while the cycle's input was off, the other
    // mould open; forgotten since, that opening closed) has none of the cycle's opening yet.
    const int later = gpWPara->extTrigger != 0
        ? camerasOfALaterOpening() & ~m_opening.pictures.delivered(m_opening.number)
        : 0;
    int stale = later;
    // With "separate Detection signal" nor does one whose newest picture is of an earlier opening
    // alone: taken while the cycle's input was off for less than a closing, input 2's opening on
    // (on the turntable with both moulds, the other mould's opening).
    if (twoInputsPictures() && m_opening.number != 0)
        for (int c = 0; c < cameras(); ++c)
            if (m_pictureOf[c] != 0 && m_pictureOf[c] < m_opening.number
                && !(m_opening.pictures.delivered(m_opening.number) & (1 << c)))
                stale |= 1 << c;
    for (int c = 0; c < cameras(); ++c)
        if (frames(c) == m_opening.slotBase[v][c])
            stale |= 1 << c;
    return stale;
}

int MouldCycle::setUnderWay() const
{
    const int begun = m_levels.newest();
    return m_opening.pictures.delivered(begun + 1) != 0 ? begun + 1 : begun;
}

bool MouldCycle::separatePictures() const
{
    return gpWPara->extTrigger != 0 && gpWPara->separateSignal == 1 && type() == 0;
}

bool MouldCycle::twoInputsPictures() const
{
    return separatePictures() || (gpWPara->extTrigger != 0 && bothMoulds());
}

int MouldCycle::camerasOfALaterOpening() const
{
    return camerasOfALaterOpening(m_opening.number);
}

int MouldCycle::camerasOfALaterOpening(int number) const
{
    // A camera whose newest picture is of a later opening than the cycle's took the machine's
    // trigger after the cycle's opening began, whether that opening's pictures are kept or were
    // forgotten since (its closing).
    int later = 0;
    for (int c = 0; c < cameras(); ++c)
        if (number != 0 && m_pictureOf[c] > number)
            later |= 1 << c;
    return later;
}

int MouldCycle::camerasOfThisOpeningBefore(int number) const
{
    // (With "separate Detection signal", a camera whose picture of input 0's opening was replaced
    // by one of input 2's opening alone took the machine's trigger in it all the same; so did, on
    // the turntable with both moulds, one whose picture of an opening was replaced by one of the
    // other mould's opening alone. So it is whichever of the two openings is the later one.)
    if (!twoInputsPictures() || number == 0)
        return 0;
    int before = 0;
    for (int c = 0; c < cameras(); ++c)
        if ((m_pictureOf[c] < number && m_pictureOfBefore[c] >= number) || m_pictureReplaced[c] == number)
            before |= 1 << c;
    return before;
}

bool MouldCycle::framesFresh(int v)
{
    const int stale = staleCameras(v);
    for (int c = 0; c < cameras(); ++c)
        if ((stale & (1 << c)) && grab(c))
            frameDelivered(c);
    return staleCameras(v) == 0;
}

// ---- the opening's edges, and its points an NG alarm holds ----

// The stage edges latched and not taken (during an NG alarm, a camera hold, behind a dispatch that
// stopped inside) are the opening's while it lasts: kept in it until the cycle goes on. During the
// NG alarm of an opening the mould closed on, those that come with the next opening (the mould open
// again) are that opening's: kept for its cycle, which begins once the alarm is resolved.
void MouldCycle::keepStageEdges()
{
    // (The next opening: its start input on, or under the external trigger its pictures come.)
    const bool next = !m_opening.lasts() && w.resultState == ResultState::NgAlarmStop && openingToBegin();
    // (Under the external trigger, a later opening's pictures waiting for their input: its own.)
    const bool later = laterOpeningToBegin();
    if (!m_opening.lasts() && !next)
        return;
    int& kept = next || later ? m_opening.nextStageEdges : m_opening.stageEdges;
    for (int k = 0; k < 8; ++k) {
        if (w.latchedInputs[k] && startsStagePoint(k)) {
            w.latchedInputs[k] = false;
            if (!(kept & (1 << k)))
                qInfo(next ? "input %d: edge kept for the opening that came during the alarm" : "input %d: edge kept for its opening", k);
            kept |= 1 << k;
            // (Another mould-open input's edge latched with it, or before it, through the hold: kept
            // for its own opening now, so that this edge, which came in that opening too, is kept
            // for it as well.)
            keepLatchedStartEdges(true);
            // (Another mould-open input's edge kept meanwhile: it came in that opening too.)
            keepStageEdgeForKeptStarts(k);
        }
    }
    // (In semi-auto the separate signal's input 2 enters the running cycle's mould stage, its own or
    // input 0's: kept for its opening as a stage's edge. Once the mould closed on it, its edge is the
    // next opening's, taken at the alarm's resolution.)
    if (!next && w.latchedInputs[2] && input2EntersItsStage()) {
        w.latchedInputs[2] = false;
        if (!(m_opening.stageEdges & (1 << 2)))
            qInfo("input 2: edge kept for its opening");
        m_opening.stageEdges |= 1 << 2;
    }
}

bool MouldCycle::input2EntersItsStage() const
{
    return gpWPara->semiAuto != 0 && startsCycle(2);
}

void MouldCycle::resumeAlarmHeld()
{
    // (The mould's closing, and the operator's stop, ended what the alarm held: what is left is of
    // the open mould.)
    const int which = m_opening.alarmHeld;
    m_opening.alarmHeld = 0;
    runHeldSlots(which, true);
    // The Re-Mold re-detection it held is asked again, on new pictures, unless an alarm came again.
    if (m_opening.reMoldHeld >= 0 && w.resultState != ResultState::NgAlarmStop)
        reMoldReleased();
}

void MouldCycle::reMoldReleased()
{
    w.currentDetect = m_opening.reMoldHeld;
    m_opening.reMoldHeld = -1;
    m_opening.reCheckActive = 1;
    // The views show its NG again, as when it was asked: what ends it without pictures stands on
    // that NG.
    showReMoldNg();
    qInfo("the re-detection of point %s: its NG alarm resolved, asked again", qPrintable(pointName(w.currentDetect)));
}

void MouldCycle::showReMoldNg()
{
    for (int c = 0; c < cameras(); ++c)
        if (CameraChannel* ch = channel(c))
            ch->cameraOk = !(m_opening.reMoldNg & (1 << c));
}

void MouldCycle::runHeldSlots(int which, bool ownDelay)
{
    const bool external = gpWPara->extTrigger != 0;
    for (int v = 0; v < 8; ++v) {
        if (!(which & (1 << v)))
            continue;
        const int delay = ownDelay ? gpWPara->trigInDelay[v] : m_opening.slotDelay[v];
        if (ownDelay)
            qInfo("slot %d, point %s: its NG alarm resolved, runs its delay of %d tenths", v,
                  qPrintable(pointName(m_opening.slotPoint[v])), delay);
        if (startSlot(v, delay, m_opening.slotEdge[v], m_opening.slotPoint[v], external)) {
            alarmHolds(which & ~((2 << v) - 1));
            return;
        }
    }
}

void MouldCycle::alarmHolds(int which)
{
    if (w.resultState != ResultState::NgAlarmStop || which == 0)
        return;
    for (int v = 0; v < 8; ++v)
        if (which & ~m_opening.alarmHeld & (1 << v))
            qInfo("slot %d, point %s: held until the NG alarm is resolved", v,
                  qPrintable(pointName(m_opening.slotPoint[v])));
    m_opening.alarmHeld |= which;
}

void MouldCycle::holdForAlarm()
{
    // The alarm keeps its opening: its other points in their delays, due or held stay its own, and
    // so does the Re-Mold re-detection of another point's NG, asked or to be asked.
    if (m_opening.reMoldPending()) {
        const int point = reMoldPointPending();
        if (point >= 0 && point != w.currentDetect) {
            dropReDetection();  // an asked one gets its run back
            m_opening.reCheckActive = 0;
            m_opening.reMoldHeld = point;
            qInfo("the re-detection of point %s: held until the NG alarm is resolved", qPrintable(pointName(point)));
        }
    }
    int which = m_opening.held | m_opening.waitingSlots();
    for (int v = 0; v < 8; ++v) {
        if (w.delayTimers[v]->isActive()) {
            w.delayTimers[v]->stop();
            w.delayCountdown[v] = 0;
            which |= 1 << v;
        }
    }
    // An alarm judged once the mould closed on its opening (its delays ran on): the points still
    // to come of that opening end, none runs in the next.
    if (m_opening.closed) {
        pointsEndUnjudged(which);
        which = 0;
    }
    m_opening.waitingCount = 0;
    if (!m_opening.reDetect.editor)
        m_opening.reDetect.point = -1;
    if (m_opening.reDetect.point < 0)
        w.freshFramesTimer->stop();
    alarmHolds(which);
}

void MouldCycle::pointsEndUnjudged(int which)
{
    for (int v = 0; v < 8; ++v) {
        if (!(which & (1 << v)))
            continue;
        w.delayTimers[v]->stop();
        w.delayCountdown[v] = 0;
        pointEndsUnjudged(v, m_opening.slotPoint[v]);
    }
    m_opening.dropPoints(which);
    m_opening.alarmHeld &= ~which;
}

void MouldCycle::unbegunPointsEndUnjudged(int input)
{
    const int slotCount = type() == 0 ? points() : 2;
    for (int v = 0; v < slotCount; ++v) {
        // (The turntable's left mould is input 0's, its right one input 3's.)
        const int point = type() == 2 && (input == 0 || input == 3) ? v % 2 + (input == 3 ? 2 : 0) : pointOfSlot(v);
        if (pointEnabled(point))
            pointEndsUnjudged(v, point);
    }
}

void MouldCycle::pointEndsUnjudged(int slot, int point)
{
    qInfo("slot %d, point %s: the mould closed before it was judged; its opening counts nothing and releases "
          "nothing",
          slot, qPrintable(pointName(point)));
    const QString name = PointName(type(), point, gLan);
    record(mouldcycle::text(773).arg(name.isEmpty() ? QString::number(point) : name));
}

void MouldCycle::closedOpeningEnds()
{
    int running = 0;
    for (int v = 0; v < 8; ++v)
        if (slotBusy(v))
            running |= 1 << v;
    pointsEndUnjudged(running);
    // (The stage edges kept for the next opening, whose start edge ends the closed one, stay its own.)
    const int next = m_opening.nextStageEdges;
    m_opening.end();
    m_opening.nextStageEdges = next;
    w.cyclePhase = 3;
    h.repaintWindow();
}

// ---- the inputs: which start a cycle or a point of it, and which collide with points still due ----

std::array<int, 8> MouldCycle::dispatchOrder(int last) const
{
    std::array<int, 8> order{};
    size_t n = 0;
    for (const bool starts : {true, false}) {
        for (int k = 0; k < 8; ++k)
            if (startsCycle(k) == starts && k != last)
                order[n++] = k;
        if (starts) {
            // The start inputs in the order their openings came: the older opening's cycle first.
            std::stable_sort(order.begin(), order.begin() + n,
                             [this](int a, int b) { return m_levels.opening(a) < m_levels.opening(b); });
            if (last >= 0 && last < 8)
                order[n++] = last;
        }
    }
    return order;
}

bool MouldCycle::startsCycle(int k) const
{
    if (!gpWPara)
        return false;
    const WizardPara& p = *gpWPara;
    switch (type()) {
    case 0:
        return k == 0 || (k == 2 && p.separateSignal == 1);
    case 1:
        return k == 0;
    case 2:
        return (k == 0 && p.moldSelect != 1) || (k == 3 && p.moldSelect != 0);
    default:
        return false;
    }
}

bool MouldCycle::slotTriggeredBy(int v, int k) const
{
    const WizardPara& p = *gpWPara;
    const int t = p.trigInput[v];
    if (type() == 0)
        return t == k;
    return t == k || (t == 255 && ((type() == 1 && (k == 2 || k == 3)) || (type() == 2 && (k == 0 || k == 3))));
}

bool MouldCycle::edgeCollides(int k) const
{
    const int due = m_opening.held | m_opening.waitingSlots();
    if (due == 0)
        return false;
    if (startsCycle(k))
        return true;
    for (int v = 0; v < 8; ++v)
        if ((due & (1 << v)) && slotTriggeredBy(v, k))
            return true;
    return false;
}

void MouldCycle::endManualCheckFor(int k)
{
    // A manual check that still waits for its pictures when a cycle's start edge comes ends there:
    // the opening's cycle is what the machine runs now.
    const int due = m_opening.held | m_opening.waitingSlots();
    if (!startsCycle(k) || due == 0 || (due & ~m_opening.manualSlots) != 0)
        return;
    for (int v = 0; v < 8; ++v)
        if (due & (1 << v))
            qInfo("slot %d, point %s: the manual check ends unjudged, input %d starts a cycle", v,
                  qPrintable(pointName(m_opening.slotPoint[v])), k);
    m_opening.dropPoints(due);
    if (m_opening.reDetect.point < 0)
        w.freshFramesTimer->stop();
}

int MouldCycle::latchedStartEdge() const
{
    for (int k : dispatchOrder())
        if (startsCycle(k) && w.latchedInputs[k] && gpControlIO->IOState(0, k))
            return k;
    return -1;
}

bool MouldCycle::keepsStartEdge(int k, bool learnt)
{
    // Each mould-open input has its own opening: an edge of another one than the running cycle's
    // input begins that opening's cycle once the running one's points are done.
    const bool detecting = w.runState == RunState::Detecting || w.resultState == ResultState::NgAlarmStop;
    // (So is the edge of the input the running cycle's pictures stood for, in an older opening of its
    // own that they are not of: taken while it was off beside another input's opening.)
    const bool olderOpening = k == m_opening.input && m_opening.byPictures && m_levels.opening(k) != 0
        && m_levels.opening(k) < m_opening.number && m_stoodFor[k] != m_levels.opening(k);
    if (!startsCycle(k) || !m_opening.lasts() || (k == m_opening.input && !olderOpening)
        || (regionCheckRuns() && !learnt) || !detecting)
        return false;
    // The opening the pictures began with no input of it on yet has the input that comes as its own.
    // Two inputs whose edges are taken in one read are each their own, under the external trigger
    // too: the other one's edge is kept, and its cycle judges the pictures taken with both on.
    if (m_opening.byPictures && !m_opening.inputOn)
        return false;
    if (!(m_keptStarts & (1 << k))) {
        qInfo("input %d: edge kept for its opening, taken once the running cycle's points are done", k);
        // The running cycle began in this read (started by its input): the stage edges kept for it
        // while neither cycle had begun came in this opening too.
        if (m_cycleStartedInRead && m_opening.stageEdges != 0) {
            for (int i = 0; i < 8; ++i)
                if ((m_opening.stageEdges & ~m_keptStageEdges) & (1 << i))
                    qInfo("input %d: edge kept for its opening", i);
            m_keptStageEdges |= m_opening.stageEdges;
        }
    }
    m_keptStarts |= 1 << k;
    return true;
}

void MouldCycle::edgeNotTaken(int k, const char* why)
{
    if (keepsStartEdge(k))
        return;
    qInfo("input %d: edge not taken, %s", k, why);
    keepStageEdgeForKeptStarts(k);
}

void MouldCycle::keepStageEdgeForKeptStarts(int k)
{
    if (!startEdgeWaits() || startsCycle(k) || !startsStagePoint(k))
        return;
    keepEdge(m_keptStageEdges, k);
}

void MouldCycle::keepEdge(int& kept, int k, const char* until)
{
    // Said once, as it is first kept.
    if (!(kept & (1 << k)))
        qInfo("input %d: edge kept for its opening%s%s", k, until ? ", " : "", until ? until : "");
    kept |= 1 << k;
}

bool MouldCycle::startEdgeWaits() const
{
    if (m_keptStarts != 0)
        return true;
    for (int k = 0; k < 8; ++k)
        if (startWaitsFor(k))
            return true;
    return false;
}

bool MouldCycle::runningCycleDone() const
{
    if (!m_opening.lasts())
        return true;
    // (The safety door closed in the running cycle's opening, its edge still in its debounce: its
    // check of that opening's mould is one of the cycle's points still to judge.)
    // (Closed before the cycle of a start that found the mould open began: of that cycle's opening.)
    return (m_opening.stageCameraMask[0] | m_opening.stageCameraMask[1]) == 0 && !cycleBusy()
        && !m_opening.reMoldPending() && m_opening.alarmHeld == 0 && m_opening.reMoldHeld < 0
        && w.resultState != ResultState::NgAlarmStop && !doorsCheckDue();
}

bool MouldCycle::doorsCheckDue() const
{
    const bool doorsOpening = m_doorOpening == m_opening.number || m_doorOfTheStart;
    return m_opening.lasts() && doorsOpening && (w.debounceTimers[1]->isActive() || w.latchedInputs[1]);
}

bool MouldCycle::doorsCheckJudged(int k) const
{
    // (Kept so in the opening its input is on in: an edge kept so before is of an earlier opening.)
    return m_levels.opening(k) == m_keptForTheDoor[k] && !doorsCheckDue();
}

void MouldCycle::takeKeptStarts()
{
    if (!runningCycleDone() || w.runState != RunState::Detecting || w.productionAlarm || regionCheckRuns()
        || camerasAway())
        return;
    // Its points take the pictures delivered from now on.
    for (int c = 0; c < cameras(); ++c)
        w.fresh.edgeBase[c] = frames(c);
    dispatchTriggers(-1);
}

bool MouldCycle::startsPointStillDue(int k) const
{
    // (On the turntable with both moulds the other mould's input starts none of the running
    // cycle's points: those are its own input's.)
    if (bothMoulds() && startsCycle(k) && k != m_opening.input)
        return false;
    const int slotCount = (type() == 0) ? points() : 2;
    for (int v = 0; v < slotCount; ++v)
        if (m_opening.stageCameraMask[v % 2] != 0 && pointEnabled(pointOfSlot(v)) && slotTriggeredBy(v, k))
            return true;
    return false;
}

int MouldCycle::keptStartsHold() const
{
    int holding = 0;
    for (int k = 0; k < 8; ++k)
        if ((m_keptStarts & (1 << k)) && cycleStartHolds(k))
            holding |= 1 << k;
    return holding;
}

bool MouldCycle::slotBusy(int v) const
{
    return v >= 0 && v < 8
        && (w.delayTimers[v]->isActive() || m_opening.isWaiting(v)
            || (m_opening.held & (1 << v)));
}

// ---- re-detections on pictures asked for ----

void MouldCycle::askReDetection(int point, int cameras, bool editor)
{
    Opening::ReDetection& r = m_opening.reDetect;
    r.point = point;
    r.editor = editor;
    r.cameras = cameras;
    r.since = nowMs();
    for (int c = 0; c < 8; ++c)
        r.base[c] = frames(c);
    if (reDetectionStep() && !w.freshFramesTimer->isActive())
        w.freshFramesTimer->start(Opening::kPictureRecheckMs);
}

void MouldCycle::reDetectionFrom(const int* base, bool again)
{
    Opening::ReDetection& r = m_opening.reDetect;
    if (r.point < 0)
        return;
    for (int c = 0; c < 8; ++c)
        r.base[c] = base ? base[c] : frames(c);
    // (A camera is named only once it delivered nothing of them within the wait.)
    if (again)
        r.since = nowMs();
}

bool MouldCycle::reDetectionStep()
{
    Opening::ReDetection& r = m_opening.reDetect;
    if (r.point < 0)
        return false;
    if (camerasAway()) {
        holdCycle();
        return false;
    }
    int stale = 0;
    for (int c = 0; c < cameras(); ++c) {
        const int bit = 1 << c;
        if (!(r.cameras & bit) || frames(c) != r.base[c])
            continue;
        if (grab(c))
            frameDelivered(c);
        if (frames(c) == r.base[c])
            stale |= bit;
    }
    if (stale == 0) {
        const int point = r.point;
        const bool editor = r.editor;
        const int asked = r.cameras;
        r.point = -1;
        // Once the mould closed on its opening the pictures it judged are the next opening's: they
        // stay that opening's, its cycle judged on them.
        if (m_opening.lasts())
            picturesJudged();
        else
            m_opening.pictures.extWaitSince = -1;
        if (editor)
            reDetected(point, asked);
        else
            reChecked(point);
        return false;
    }
    if (nowMs() - r.since < Opening::kPictureWaitMs)
        return true;
    // With the external trigger no camera takes a picture without its trigger, so none is owed one
    // for a re-detection: the Re-Mold re-detection ends, and its NG stands; the operator's (and the
    // safety door's) waits for the cameras' next pictures while its alarm stands, the passes
    // looking again, and the screen says what it waits for.
    if (gpWPara->extTrigger != 0) {
        if (r.editor)
            reDetectionWaitShown(stale);
        else
            reDetectionEnds("no picture came within the wait");
        return false;
    }
    // A camera without pictures: nothing is judged on what it held (an alarm stays), it is named.
    dropReDetection();
    camerasWithoutPictures(stale);
    return false;
}

void MouldCycle::reDetectionWaitShown(int cameras)
{
    const bool shown = cameras != 0;
    if (shown == m_reDetectionShown)
        return;
    m_reDetectionShown = shown;
    h.showReDetectionWait(shown ? mouldcycle::text(775).arg(cameraList(cameras)) : QString());
    if (!shown) {
        // A camera's own warning, when one is away, stays.
        if (!camerasAway())
            h.hideWarning();
        return;
    }
    qInfo("the re-detection of point %s: waits for the next pictures of cameras %s",
          qPrintable(pointName(m_opening.reDetect.point)), qPrintable(cameraList(cameras)));
    h.showWarning(mouldcycle::text(775).arg(cameraList(cameras)));
}

void MouldCycle::dropReDetection()
{
    Opening::ReDetection& r = m_opening.reDetect;
    if (r.point < 0)
        return;
    if (!r.editor)
        ++m_opening.reCheckBudget[role(r.point)];
    r.point = -1;
}

// ---- the safety door's check of the open mould ----

// The mould point is detected at once when the safety door closes.
void MouldCycle::holdForTheDoorsCheck()
{
    if (gpWPara->okNgPulse == 0 && gpWPara->ngMoldClose == 0)
        hold(Hold::HoldCycle, QString("the safety door's check, point %1").arg(pointName(pointOfSlot(1))));
}

void MouldCycle::doorTriggersMould()
{
    if (gpWPara->doorTrigger == 0 || w.runState == RunState::Stopped)
        return;
    // (A door's closing kept while the input of its opening was off runs with that input back on.)
    if (!w.latchedInputs[1] && !(m_opening.doorEdge && !openingGone()))
        return;
    w.latchedInputs[1] = false;
    // An edge whose debounce ended while the region check after a learning is still to run is not
    // taken, as none is then.
    if (regionCheckRuns()) {
        qInfo("input 1: edge not taken, %s", busyReason());
        return;
    }
    // The opening the door closed in (the one whose cycle ran, else the newest whose input was on)
    // has closed since, or had closed: there is nothing of it to check, nor is the check of another.
    // (A later closing of the door, its edge in its debounce, keeps the opening it closed in.)
    int doorOpening = w.debounceTimers[1]->isActive() ? m_doorOpening : std::exchange(m_doorOpening, 0);
    // (The running cycle's pictures, of two openings, stood for its input's edge in the older one,
    // that input still on: the door's check is of that opening, unless the other input opened again
    // since, the door closing in that newer opening.)
    if (const int k = m_opening.input; k >= 0 && k < 8 && doorOpening == m_opening.number && m_levels.on(k)
        && m_levels.newestOn() <= doorOpening && m_stoodFor[k] == m_levels.opening(k))
        doorOpening = m_stoodFor[k];
    m_doorOfTheStart = false;
    if (doorOpening != 0 && m_levels.closedByAny(doorOpening)) {
        qInfo("input 1: the safety door's check not taken, no opening of the mould under way");
        return;
    }
    // With two mould-open inputs the later opening may close first: the door closed in the other
    // one, still open (or its input off shorter than a closing so far: the check waits for it back
    // on), whose own cycle (begun by its input) ran before the later one's. The check is
    // of that opening, its mould point judged again in the cycle counted last: what that cycle
    // counted stays, an NG of the check taking back its OK of the mould.
    // (The later one's cycle may have ended whole at its closing: its opening closed all the same.
    // Later as the cycles began: the door's opening's cycle ran first.)
    if (!m_opening.lasts())
        for (int k = 0; k < 8; ++k) {
            // (Under the external trigger its cycle may have begun on its pictures, its edge, on after
            // they came, stood for by them.)
            if ((!m_levels.on(k) && !m_levels.falling(k)) || m_levels.opening(k) != doorOpening
                || (m_cycleOf[k] != doorOpening && m_stoodForOnLater[k] != doorOpening))
                continue;
            bool laterClosed = false;
            for (int j = 0; j < 8; ++j)
                laterClosed = laterClosed
                    || (m_levels.closedOpening(j) == m_cycleOf[j] && m_cycleOrder[j] > m_cycleOrder[k])
                    // (So is one the external trigger's pictures began, standing for its edge.)
                    || (m_levels.closedOpening(j) == m_stoodFor[j] && m_stoodForOrder[j] > m_cycleOrder[k]);
            if (!laterClosed)
                continue;
            const int okCounted = m_opening.okCounted;
            // (Started by its input, the later one's delays still running on its closing end here
            // unjudged, as at the next opening's edge.)
            closedOpeningEnds();
            // (Under the external trigger its pictures are those its cameras delivered of it.)
            int base[8];
            for (int c = 0; c < 8; ++c)
                base[c] = (m_opening.pictures.delivered(doorOpening) & (1 << c)) ? m_opening.pictures.trigBase[c]
                                                                                 : w.fresh.edgeBase[c];
            m_opening.begin(k, false, true, base, 0);
            m_opening.number = doorOpening;
            m_opening.okCounted = okCounted;
            // (On the turntable the check is of that mould's point, not the closed one's.)
            if (type() == 2)
                w.stageFlag = k == 0 ? 1 : 0;
            break;
        }
    // The check is of the open mould: with the mould closed (or none of its openings begun) there
    // is nothing of it to check.
    if (!m_opening.lasts()) {
        qInfo("input 1: the safety door's check not taken, no opening of the mould under way");
        return;
    }
    // The running cycle is of another mould-open input's opening than the one the door closed in:
    // that opening's edge, kept behind the running cycle, begins its cycle after the door closed,
    // its points on pictures from then on; or its cycle ended and the later one's began since (in
    // the door's debounce, at the resolution of an alarm). The check judges neither. (Under the
    // external trigger the running cycle's pictures say nothing of the door's opening either: its own
    // cycle judges it on its pictures once its edge is taken, or it was let close unchecked.)
    // (With "separate Detection signal" a running cycle whose pictures stood for input 0's edge in
    // the door's opening, input 2's entering it since, is of both openings: the check is of it.)
    // (Its pictures of the door's opening too: taken with input 0 off, they are input 2's alone.)
    const bool bothOpenings = m_stoodFor[0] == doorOpening
        && (m_opening.pictures.delivered(doorOpening) & allCameras()) == allCameras();
    if (doorOpening != 0 && m_opening.number != doorOpening && !bothOpenings) {
        bool begins = false;
        for (int k = 0; k < 8; ++k)
            begins = begins || (m_levels.opening(k) == doorOpening && m_cycleOf[k] != doorOpening);
        qInfo("input 1: the safety door's check not taken, %s",
              gpWPara->extTrigger != 0 ? "the running cycle is of another opening than the door's"
              : begins                 ? "its opening's cycle begins after it"
                                       : "the cycle of a later opening runs");
        return;
    }
    // The input of its opening off, shorter than a closing so far: the check waits for it back on,
    // and the closing ends it.
    if (openingGone()) {
        if (!m_opening.doorEdge)
            qInfo("input 1: the safety door's check waits for the input of its opening back on");
        m_opening.doorEdge = true;
        return;
    }
    m_opening.doorEdge = false;
    // A Re-Mold re-detection waiting for its pictures (or to be asked) is judged as the door's check:
    // on pictures taken after the door closed (under the external trigger, those of its opening),
    // the point judged once.
    if (m_opening.reMoldPending()) {
        Opening::ReDetection& r = m_opening.reDetect;
        // (One still to be asked is asked now, and judged at once when this pass's pictures came:
        // the log names it the door's check before its verdict.)
        const int point = reMoldPointPending();
        if (r.point >= 0 ? !r.editor : m_opening.reCheckBudget[role(point)] > 0)
            qInfo("the re-detection of point %s: judged as the safety door's check", qPrintable(pointName(point)));
        askReMold();
        if (r.point < 0 || r.editor)
            return;
        for (int c = 0; c < 8; ++c)
            r.base[c] = gpWPara->extTrigger != 0 ? m_opening.cycleBase[c] : w.fresh.edgeBase[c];
        if (reDetectionStep() && !w.freshFramesTimer->isActive())
            w.freshFramesTimer->start(Opening::kPictureRecheckMs);
        return;
    }
    for (int c = 0; c < cameras(); ++c) {
        setSkipPoint(c, 1, false);
        w.pictureState[c][1] = 1;
        if (twoStage()) {
            setSkipPoint(c, 3, false);
            w.pictureState[c][3] = 1;
        }
    }
    w.doorTriggerFlag = 1;
    // A mould delay running ends with the door's check: the point is judged once, now. (The door
    // closing again while its check waits: the check takes pictures after that closing.)
    if (w.delayTimers[1]->isActive()) {
        w.delayTimers[1]->stop();
        w.delayCountdown[1] = 0;
    }
    // The point of slot 1 waiting for its pictures or held is judged once too: as the door's check.
    if (!slotBusy(1))
        m_opening.noteSlot(1, 0, -1, pointOfSlot(1));
    // (A manual check of it so waiting becomes the door's check, a verdict of the cycle.)
    if (m_opening.manualSlots & (1 << 1)) {
        m_opening.manualSlots &= ~(1 << 1);
        if (w.retrainState == 2)
            w.retrainState = std::exchange(w.relearntUnderManual, false) ? 1 : 0;
    }
    m_opening.doorSlots |= 1 << 1;
    // With the external trigger no camera takes a picture for the door: the check judges the
    // pictures of its opening.
    if (gpWPara->extTrigger != 0)
        for (int c = 0; c < 8; ++c)
            m_opening.slotBase[1][c] = m_opening.cycleBase[c];
    else
        takeFrameBase(1);
    // Waiting for its pictures already, it waits for those after this closing as long as any point
    // waits from its moment: no camera is named for the pictures before it.
    if (gpWPara->extTrigger == 0 && m_opening.isWaiting(1))
        m_opening.waitSince[1] = nowMs();
    // A check standing from before the door no longer releases: the door's check decides.
    holdForTheDoorsCheck();
    TimerUp(1);
    w.doorTriggerFlag = 0;
}
