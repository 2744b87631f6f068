// What the screen asks of the cycle outside its passes and timers: the operator's start, the ROI
// editor's handling of an NG alarm, the confirmation of the production-count alarm and
// resampling. The screen asks; the cycle decides the outputs.

#include "cycle/mouldcycle.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "channel/camerachannel.h"
#include "cycle/controlport.h"

#include <algorithm>
#include <utility>

void MouldCycle::StartDetection(int unchecked)
{
    // With the timed clamp cut clamping is prohibited at once, in the start's own word.
    startDetect(Start::Fresh, gpWPara && gpWPara->cutClampTimed != 0 && gpWPara->clampPulse > 0, unchecked);
}

namespace {

// Cameras that judge point again: those that do not skip it.
int reDetectingCameras(const CameraChannels& cams, int cameras, int point)
{
    int again = 0;
    if (gpWPara->detectOn[point] == 0)
        return 0;
    for (int c = 0; c < cameras; ++c)
        if (const CameraChannel* ch = cams[c]; ch && !ch->pointFlag[point])
            again |= 1 << c;
    return again;
}

} // namespace

bool MouldCycle::ReDetectPoint(int point, int alarm)
{
    // An answer to an alarm that has ended meanwhile does nothing: the running cycle keeps its
    // points as they are, and a later alarm is not the one the operator answered.
    if (!gpWPara || point < 0 || point >= 8 || !w.alarmStanding(alarm))
        return false;
    Event event(*this);
    // One re-detection at a time: a second press while it waits for its pictures adds nothing, nor
    // does the safety door's edge meanwhile (its ask is not left for the operator's next press).
    if (m_opening.reDetect.point >= 0) {
        m_doorAsks = 0;
        return true;
    }
    const WizardPara& p = *gpWPara;

    // The interlock of the re-detected role holds while it runs.
    const int r = role(point);
    m_opening.stageCameraMask[r] = 0;
    if (r == 1) {
        if (p.cutClampOnAlarm == 0 && p.ngMoldClose == 0)
            hold(Hold::HoldCycle, QString("re-detection asked, point %1").arg(pointName(point)));
    } else if (p.noEjectorCtrl == 0 && p.ngEjectorPulse == 0 && p.cutEjectorOnAlarm == 0) {
        out(1, 1);
    }

    // Every camera that judges the point detects it again on a picture it delivers from now on.
    // Under the external trigger no camera is owed a picture: the operator's re-detection judges the
    // pictures of the opening under way at once (the newest each camera delivered of it, after the
    // operator's edits); once the mould closed on it, the first pictures the cameras deliver, as
    // does the safety door's whenever its pictures come, none named while its alarm stands.
    const int again = reDetectingCameras(cams, cameras(), point);
    const bool door = std::exchange(m_doorAsks, 0) == alarm;
    // "Don't Detect" for one camera resolves the alarm as it records: the camera left out, the
    // others' verdict on the opening's pictures ends it, a camera away or not (that camera then
    // holds the clamp on its own until it delivers again, as after "Don't Detect" for every camera).
    const bool leftOut = std::exchange(m_leftOutFor, 0) == alarm;
    // (The opening whose pictures the cycle judged may have closed while its cycle has another
    // input on: the separate signal's input 0 that came on after the pictures of input 2's opening,
    // in an opening of its own. Its pictures are forgotten: the cameras' next ones are judged. A
    // cycle of no opening, its input off at its start, has none to judge at once either.)
    // (Taken with both inputs on, they stay the other opening's, the cycle's input still under way:
    // they are judged at once.)
    const int k = m_opening.input;
    const bool theyStay = k >= 0 && k < 8 && m_levels.opening(k) != m_opening.number
        && (m_levels.on(k) || m_levels.falling(k))
        && (m_opening.pictures.delivered(m_levels.opening(k)) & again) == again;
    const bool itsPicturesClosed = m_levels.closedByAny(m_opening.number) && !theyStay;
    // (Its input off as long as a closing takes, no pass having read that yet: the mould closed on
    // it all the same.)
    const bool closedUnread = m_levels.falling(k) && nowMs() - m_levels.offSince(k) >= closingMs();
    // (A camera whose newest picture is of a later opening alone took the machine's trigger since:
    // before any mould-open input was seen on, a set of pictures of its own; the alarm's opening is
    // over as if the mould had closed on it.)
    const bool laterOpening = (camerasOfALaterOpening() & ~m_opening.pictures.delivered(m_opening.number)) != 0;
    if (again == 0
        || (gpWPara->extTrigger != 0 && !door && m_opening.lasts() && !itsPicturesClosed && !closedUnread
            && !laterOpening))
        reDetected(point, again, leftOut);
    else
        askReDetection(point, again, true);
    return true;
}

void MouldCycle::reDetected(int point, int asked, bool answer)
{
    Event event(*this);
    ResetRun();
    const int r = role(point);
    // The cameras it was asked for that still judge the point (the operator may have left one out
    // meanwhile); a camera put back meanwhile has no picture asked for.
    const int again = asked & reDetectingCameras(cams, cameras(), point);
    for (int c = 0; c < cameras(); ++c) {
        if (!(again & (1 << c)))
            continue;
        m_opening.stageCameraMask[r] |= 1 << c;
        if (w.pictureState[c][point] == 3)
            w.pictureState[c][point] = 7;
    }
    // The point as it is, whatever stage an edge set meanwhile.
    for (int c = 0; c < cameras(); ++c)
        if (again & (1 << c))
            detectCamera(c, point);

    // The verdict; an OK one ends the alarm and the editor's view of it.
    w.noCheckCurrent = true;
    m_answerResolves = answer;
    CheckNG(true);
    m_answerResolves = false;
    qInfo("the re-detection of point %s: judged %s", qPrintable(pointName(point)), allViewsOk() ? "OK" : "NG");
    if (answer && w.resultState != ResultState::NgAlarmStop && camerasAway())
        qInfo("the re-detection of point %s: the answer resolves its alarm with a camera away; the camera holds the "
              "clamp until it delivers again",
              qPrintable(pointName(point)));
    // Judged OK with a camera away, the alarm stands with all its ways on, and the point is judged
    // again once the camera is back.
    if (w.resultState == ResultState::NgAlarmStop && camerasAway() && allViewsOk())
        m_answerWhenBack = AnswerWhenBack{w.alarmId, point, asked};
    if (w.resultState != ResultState::NgAlarmStop)
        gSource = -1;
}

void MouldCycle::reDetectWhenBack()
{
    const AnswerWhenBack a = m_answerWhenBack;
    if (a.alarm == 0 || camerasAway() || m_opening.reDetect.point >= 0)
        return;
    m_answerWhenBack = AnswerWhenBack();
    if (!w.alarmStanding(a.alarm))
        return;
    qInfo("the re-detection of point %s: asked again, every camera delivers again", qPrintable(pointName(a.point)));
    // (Under the external trigger the opening's pictures at once; once the mould closed on it, the
    // first pictures the cameras deliver.)
    if (gpWPara->extTrigger != 0 && m_opening.lasts()) {
        reDetected(a.point, a.cameras);
        return;
    }
    askReDetection(a.point, a.cameras, true);
    if (gpWPara->extTrigger == 0)
        return;
    // (Those a camera delivered of the next opening before every camera was back are among them.)
    const Opening::Pictures& pictures = m_opening.pictures;
    const int next = pictures.delivered(pictures.newest());
    int base[8] = {};
    for (int c = 0; c < 8; ++c)
        base[c] = (next & (1 << c)) ? pictures.trigBase[c] : frames(c);
    reDetectionFrom(base);
}

bool MouldCycle::DontDetect(int camera, int point, int alarm)
{
    if (!w.alarmStanding(alarm) || point < 0 || point >= 8 || !channel(camera))
        return false;
    setSkipPoint(camera, point, true);
    if (w.pictureState[camera][point] == 3)
        w.pictureState[camera][point] = 4;
    record(mouldcycle::text(106).arg(camera + 1));
    m_leftOutFor = alarm;
    return true;
}

bool MouldCycle::DontDetectAll(int point, int alarm)
{
    if (!w.alarmStanding(alarm))
        return false;
    Event event(*this);
    ResetRun();
    if (point >= 0 && point < 8)
        for (int c = 0; c < cameras(); ++c)
            if (w.pictureState[c][point] == 3)
                w.pictureState[c][point] = 4;
    w.noCheckCurrent = true;
    resolveByAnswer(true);
    record(mouldcycle::text(103));
    return true;
}

bool MouldCycle::TemplateAdded(int camera, int point, int alarm)
{
    if (!w.alarmStanding(alarm) || point < 0 || point >= 8 || !channel(camera))
        return false;
    setSkipPoint(camera, point, true);
    if (w.pictureState[camera][point] == 3)
        w.pictureState[camera][point] = 5;
    return true;
}

void MouldCycle::AlarmPictureLeft()
{
    if (w.resultState != ResultState::NgAlarmStop)
        return;
    Event event(*this);
    out(2, 0);
}

void MouldCycle::ProductionAlarmConfirmed()
{
    // The stop's hold ends; whatever else holds the clamp (an NG alarm stop, a camera) holds it
    // still, and an NG alarm stop keeps the alarm on.
    Event event(*this);
    w.okMouldCount = 0;
    w.productionAlarm = 0;
    if (w.resultState != ResultState::NgAlarmStop)
        out(2, 0);
    // The opening a start found under the stop is judged now, while the mould is still open. An
    // opening that came under the stop, the mould still open on it, begins in this event as one
    // that came during an alarm: the word that ends the stop holds what its cycle start holds.
    const int kept = std::exchange(w.gate.startEdges, 0);
    if (!gpControlIO)
        return;
    // (With detection stopped no cycle begins: a start finds the mould open.)
    // With the cycle of one mould's opening lasting, another mould's opening that came under the
    // stop is begun in this event as well: the confirmation does not release that mould unchecked.
    if (w.runState != RunState::Stopped && !w.gate.startPending && w.resultState != ResultState::NgAlarmStop) {
        m_openingThatCame = kept & (m_opening.lasts() ? openingsBesideTheLasting() : openCycleInputs());
        // Its points take the pictures delivered from the confirmation on: no pass grabbed one of
        // the opening for this event.
        if (m_openingThatCame && gpWPara->extTrigger == 0)
            for (int c = 0; c < cameras(); ++c)
                w.fresh.edgeBase[c] = frames(c);
    }
    // (So does the opening of a start judged once the stop is confirmed: its start input's edge goes
    // to the next pass, and a stage input on with it.)
    const bool begins = m_openingThatCame != 0 || w.gate.startPending;
    for (int k = 0; k < 8; ++k) {
        if ((kept & ~m_openingThatCame) & (1 << k))
            gpControlIO->IOReArm(k);
        // A stage input that starts a point and is on gives that opening its edge in the next pass
        // (its edge under the stop was not kept).
        else if (begins && startsStagePoint(k) && gpControlIO->IOState(0, k))
            gpControlIO->IOReArm(k);
    }
}

void MouldCycle::Resample(int camera)
{
    if (!gpWPara)
        return;
    const WizardPara& p = *gpWPara;
    Event event(*this);
    w.resultState = ResultState::None;
    if (w.runState == RunState::Stopped) {
        StartDetection();
        h.led(4, 1);
    }
    const bool all = camera == numCamera;
    for (int c = 0; c < cameras(); ++c) {
        CameraChannel* ch = channel(c);
        if (!ch || !(p.sampleSeparately == 0 || c == camera || all))
            continue;
        ch->cameraOk = true;
        for (int d = 0; d < points() && d < CammerViewData::kPoints; ++d) {
            if (p.detectOn[d] != 0)
                ch->retrainPending[d] = true;
            if (ch->ignoreMask[d] && ch->pixelCount > 0) {
                std::fill(ch->ignoreMask[d], ch->ignoreMask[d] + ch->pixelCount, 0);
                ch->SaveIgnorePoint(d);
            }
            for (bool& ok : ch->roiOk[d])
                ok = true;
        }
    }
    // A manual check still to be judged keeps its own verdict out of the production count.
    if (w.retrainState == 2)
        w.relearntUnderManual = true;
    else
        w.retrainState = 1;
}
