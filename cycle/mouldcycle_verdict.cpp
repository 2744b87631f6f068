// The verdict of a detection step, the re-detection, the end of the result display, the output
// pulse timers and the automatic clearing of an NG alarm.

#include "cycle/mouldcycle.h"

#include "app/globals.h"
#include "app/panelstate.h"
#include "app/wizardpara.h"
#include "channel/camerachannel.h"
#include "cycle/controlport.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <array>
#include <utility>

void MouldCycle::CheckNG(bool fromEditor)
{
    // The editor opened from the cycle judges on its End Set; a learnt step waits for the region
    // check asked after it.
    if (((gFromTrain || w.areaCheckDue) && !m_ngStandsNow && w.resultState != ResultState::NgAlarmStop) || !gpWPara)
        return;
    m_opening.verdictDue = 0;
    // (Whether the editor asked for it or the cycle, the verdict counts what its cycle has not.)
    Q_UNUSED(fromEditor);
    Event event(*this);
    const int r = role(w.currentDetect);
    const bool ng = blinkNgViews();
    const bool reCheckPending = ng && m_opening.reCheckBudget[r] != 0;
    // A point judged again after the cameras came back was counted the first time.
    const bool again = m_opening.judgedAgain && r == 1;
    if (!again && !reCheckPending)
        addToStatistics(r);
    noteResult(r, ng);
    const bool applied = ng || !camerasAway();
    const bool reChecking = m_opening.reCheckActive;
    const Decision decision = verdictOutputs(r, ng);
    if (decision.reCheckRequested) {
        m_opening.reMoldPoint = w.currentDetect;
        m_opening.reMoldNg = ngViews();
    }
    if (decision.reCheckRequested && !reChecking)
        qInfo("point %s: NG, detected again on new pictures, %d times at most", qPrintable(pointName(w.currentDetect)),
              m_opening.reCheckBudget[r]);
    if (decision.alarm)
        startAlarm(r);
    if (!decision.alarm && !decision.reCheckRequested)
        showResult(ng);
    ejectorAfterOkMould(r, ng);
    const bool cycleCounted = again ? countAgain(ng, reCheckPending) : countPoint(r, ngViews(), reCheckPending);
    followUpOutputs(r, ng);
    // The production count counts the moulds counted OK in their cycle (an answer's OK is no mould
    // judged); relearnt templates start it again.
    if (!again && (cycleCounted || w.retrainState == 1))
        productionCount(r, ng);
    if (again && !reCheckPending)
        m_opening.judgedAgain = false;
    if (applied && !decision.reCheckRequested)
        verdictSettled(r);
    // The counters go to disk once the word of the verdict is on its way: the write waits for the
    // flash, the machine must not.
    if (cycleCounted)
        afterWord([this] { h.countWrite(); });
    storePictures(r, reCheckPending);
    // Hand-off to the archiver; the NG picture of an alarm stays in its slot until the alarm is
    // handled.
    const WizardPara& p = *gpWPara;
    if (!(ng && p.okNgPulse == 0 && p.ngEjectorPulse == 0 && p.ngMoldClose == 0))
        handOffPictures();
    w.retrainState = 0;
    w.relearntUnderManual = false;
    h.alarmFinish();
}

// Blinks every view whose detection was NG; true when one was.
bool MouldCycle::blinkNgViews()
{
    bool ng = false;
    for (int c = 0; c < cameras(); ++c) {
        if (!viewOk(c)) {
            ng = true;
            h.startAlarmBlink(c);
        }
    }
    return ng;
}

// The verdict for the editor and the shield pin's count.
void MouldCycle::noteResult(int r, bool ng)
{
    w.noCheckResult = ng;
    if (r == 1 && gpWPara->shieldPin != 0 && !ng)
        w.input2SkipCount = 0;
    w.noCheckCurrent = false;
}

// Outputs of the verdict and what follows it: an alarm to start or a re-detection to run.
MouldCycle::Decision MouldCycle::verdictOutputs(int r, bool ng)
{
    const WizardPara& p = *gpWPara;
    Decision d;
    if (!ng && camerasAway() && !m_answerResolves) {
        // A camera was lost or stopped delivering since the pictures were taken: an OK releases
        // nothing and resolves nothing until its pictures are back.
        m_opening.reCheckActive = 0;
        return d;
    }
    if (p.okNgPulse != 0) {
        // Pulse style: an NG pulses the clamp; an OK ends that pulse, and the mould's OK lifts the
        // cycle's holds.
        if (ng) {
            hold(Hold::HoldPulse, QStringLiteral("NG pulse"));
            w.pulseHoldStyle = CycleState::Lock::StylePulse;
        } else {
            okEndsPulse(r);
            if (r == 1)
                clampVerdictOk();
        }
        out(1, ng ? 0 : 1);
        out(2, ng ? 1 : 0);
        if (p.clampPulse > 0)
            startClampLock(CycleState::Lock::StylePulse);
    } else if (!ng) {
        okReleasesOutputs(r);
    } else if (r == 0 && p.ngEjectorPulse == 0) {
        if (w.resultState == ResultState::NgAlarmStop) {
        } else if (m_opening.reCheckBudget[0] > 0) {
            m_opening.reCheckActive = 1;
            d.reCheckRequested = true;
        } else {
            d.alarm = true;
        }
    } else if (r == 1) {
        if (p.ngMoldClose != 0 || w.resultState == ResultState::NgAlarmStop) {
        } else if (m_opening.reCheckBudget[1] > 0) {
            m_opening.reCheckActive = 1;
            d.reCheckRequested = true;
        } else {
            d.alarm = true;
        }
    }
    return d;
}

// An OK verdict with level outputs: the point's prohibition goes, and an alarm it ends is
// resolved (detection restarts).
void MouldCycle::okReleasesOutputs(int r)
{
    const WizardPara& p = *gpWPara;
    // An NG pulse set in pulse style ends with an OK, whatever style is in force now.
    okEndsPulse(r);
    if (r == 0) {
        if (p.noEjectorCtrl == 0 && p.ngEjectorPulse == 0)
            out(1, 0);
    } else if (!gisReTrain) {
        // With the mould NG pulses an NG pulse runs out by its own time.
        clampVerdictOk();
    }
    // (A product's OK leaves the mould's Re-Mold re-detection to be asked.)
    if (r == 1)
        m_opening.reCheckActive = 0;
    if (w.resultState != ResultState::NgAlarmStop)
        return;
    if (p.ngEjectorPulse == 0) {
        alarmResolved();
        if (r == 0) {
            out(2, 0);
            out(1, 0);
            w.resultState = ResultState::None;
            ResetRun();
            w.runState = RunState::Detecting;
        } else {
            startDetect(Start::Continued, false);
        }
    } else if (r == 1) {
        alarmResolved();
        startDetect(Start::Continued, false);
    }
}

// Alarm start: detection stops, the screen goes to the alarm, the record names the NG cameras.
void MouldCycle::startAlarm(int r)
{
    const WizardPara& p = *gpWPara;
    h.alarmStart(w.currentDetect);
    ++w.alarmId;
    if (w.doorTriggerFlag)
        hold(Hold::HoldCycle, QString("the safety door's check NG, point %1").arg(pointName(w.currentDetect)));
    if (PanelState::current().lcdOff) {
        h.lcdOn();
        if (p.screenOffTime > 0)
            w.lcdTimer->start(p.screenOffTime * 1000);
    }
    // Detection stops; the alarm keeps its opening whole: its other points are held and run again
    // once it is resolved with the mould still open.
    w.resultState = ResultState::NgAlarmStop;
    m_opening.stageCameraMask[r] = 0;
    holdForAlarm();
    w.runState = RunState::Stopped;
    w.stoppedByOperator = false;
    w.currentCamera = numCamera;
    h.changeCammer();
    h.hidePagesForAlarm();
    // The editor opens on the alarm once the alarm's word is out and its entry and counts are
    // written: its opening may ask the operator (a notice, the login), and the events that run
    // meanwhile send their own words. An alarm that ended before then is not opened on, and the
    // opening goes on past its boxes only while its alarm stands.
    afterWrites([this, alarm = w.alarmId] {
        if (w.alarmStanding(alarm))
            h.editorReset(alarm);
    });
    m_opening.reCheckActive = 0;
    h.led(6, 0);
    h.led(7, 1);
    if (r == 1 && p.ngReleaseOut != 0) {
        out(3, 1);
        // A zero time means the alarm waits for the operator. The clearing is this alarm's.
        if (p.out4Pulse > 0) {
            w.clearAlarmTimer->start(p.out4Pulse * 100);
            m_clearingAlarm = w.alarmId;
        }
    }
    record(alarmEntry(ngViews()));
}

QString MouldCycle::alarmEntry(int ngCameras) const
{
    QString entry;
    for (int c = 0; c < cameras(); ++c)
        if (ngCameras & (1 << c))
            entry += mouldcycle::text(151).arg(c + 1);
    entry.chop(1);
    return entry + mouldcycle::text(152);
}

// Result display for 2 s, unless an alarm or the area setting holds the screen or the settings
// are open.
void MouldCycle::showResult(bool ng)
{
    if (w.resultState == ResultState::NgAlarmStop || w.resultState == ResultState::AreaSetting || h.settingsVisible())
        return;
    w.resultState = ResultState::OkShown;
    w.resultShowTimer->start(2000);
    w.lastJudgedPoint = w.currentDetect;
    h.repaintWindow();
    if (ng && gpWPara->okNgPulse != 0) {
        h.led(6, 0);
        h.led(7, 1);
    } else {
        h.led(6, 1);
        h.led(7, 0);
    }
}

// An OK mould prohibits the ejector again while clamping.
void MouldCycle::ejectorAfterOkMould(int r, bool ng)
{
    const WizardPara& p = *gpWPara;
    if (r == 1 && !ng && pointEnabled(0) && p.cutEjectorOnClamp != 0 && p.noEjectorCtrl == 0
        && p.ngEjectorPulse == 0)
        out(1, 1);
}

void MouldCycle::addToStatistics(int r)
{
    // The hour's statistics take what the counters count: a point's final verdict, once in its cycle
    // (an answer's verdict, the automatic clearing's too, comes after its NG was counted), but for
    // templates relearnt on request and a manual check.
    if (gpWPara->useStatistics != 0 && w.retrainState == 0 && !w.pointCounted[r])
        h.addStatistics();
}

// Counting, once per point and cycle; true when the mould point counted the cycle.
bool MouldCycle::countPoint(int r, int ngCameras, bool reCheckPending)
{
    if (w.pointCounted[r] || reCheckPending)
        return false;
    w.pointCounted[r] = true;
    for (int c = 0; c < cameras(); ++c) {
        mouldcycle::countUp(gAllNum[c]);
        if (ngCameras & (1 << c)) {
            mouldcycle::countUp(gFailNum[c]);
            w.cameraNgInCycle[c] = true;
        }
    }
    if (ngCameras != 0)
        mouldcycle::countUp(gSyncNGNum);
    else
        m_opening.okCounted |= 1 << r;
    if (r != 1)
        return false;
    bool anyNg = false;
    for (int c = 0; c < cameras(); ++c) {
        mouldcycle::countUp(gAllCycleNum[c]);
        if (w.cameraNgInCycle[c]) {
            mouldcycle::countUp(gFailCycleNum[c]);
            anyNg = true;
        }
    }
    if (anyNg)
        mouldcycle::countUp(gSyncNGCycleNum);
    return true;
}

bool MouldCycle::countAgain(bool ng, bool reCheckPending)
{
    if (!ng || reCheckPending)
        return false;
    // The NG is counted now, and the cycle, counted once, is now an NG cycle of the cameras NG.
    bool cycleWasOk = true;
    for (int c = 0; c < cameras(); ++c)
        cycleWasOk = cycleWasOk && !w.cameraNgInCycle[c];
    for (int c = 0; c < cameras(); ++c) {
        if (viewOk(c))
            continue;
        mouldcycle::countUp(gFailNum[c]);
        if (!w.cameraNgInCycle[c])
            mouldcycle::countUp(gFailCycleNum[c]);
        w.cameraNgInCycle[c] = true;
    }
    mouldcycle::countUp(gSyncNGNum);
    if (cycleWasOk)
        mouldcycle::countUp(gSyncNGCycleNum);
    // A first verdict counted OK is taken back from the OK counts: the production count and the
    // hour's statistics.
    if (m_opening.okCounted & (1 << 1)) {
        m_opening.okCounted &= ~(1 << 1);
        if (gpWPara->okMoldLimit > 0 && w.okMouldCount > 0)
            --w.okMouldCount;
        if (gpWPara->useStatistics != 0)
            h.takeBackStatistics();
    }
    return true;
}

int MouldCycle::ngViews() const
{
    int ng = 0;
    for (int c = 0; c < cameras(); ++c)
        if (!viewOk(c))
            ng |= 1 << c;
    return ng;
}

// Follow-up outputs: the pulses of an NG without alarm and the timed cuts after an OK.
void MouldCycle::followUpOutputs(int r, bool ng)
{
    const WizardPara& p = *gpWPara;
    if (r == 0 && ng && p.ngEjectorPulse != 0) {
        for (int a = 0; a < 4; ++a)
            if (w.ngOutputFlags[a])
                out(4 + a, 1);
        if (p.noEjectorCtrl == 0)
            out(1, 1);
        if (p.ejectorPulse > 0)
            w.ngOutputTimer->start(p.ejectorPulse * 100);
    }
    if (r == 1 && ng && p.ngMoldClose != 0) {
        out(2, 1);
        hold(Hold::HoldPulse, QStringLiteral("mould NG pulse"));
        w.pulseHoldStyle = CycleState::Lock::MouldPulse;
        if (p.clampPulse > 0)
            startClampLock(CycleState::Lock::MouldPulse);
    }
    if (r == 0 && !ng && p.cutEjectorTimed != 0 && p.ejectorPulse > 0) {
        w.ejectLockTimer->start(p.ejectorPulse * 100);
        w.ejectLockInPulseStyle = p.okNgPulse != 0;
    }
    if (r == 1 && !ng && p.cutClampTimed != 0 && p.clampPulse > 0)
        startClampLock(CycleState::Lock::TimedCut);
}

void MouldCycle::startClampLock(CycleState::Lock what)
{
    w.clampLockTimer->start(gpWPara->clampPulse * 100);
    w.clampLockFor = what;
}

void MouldCycle::okEndsPulse(int r)
{
    const bool untimedMouldPulse = r == 1 && w.pulseHoldStyle == CycleState::Lock::MouldPulse
        && !(w.clampLockTimer->isActive() && w.clampLockFor == CycleState::Lock::MouldPulse);
    if (w.pulseHoldStyle == CycleState::Lock::StylePulse || untimedMouldPulse) {
        lift(Hold::HoldPulse);
        if (untimedMouldPulse)
            out(2, 0);
        w.pulseHoldStyle = CycleState::Lock::None;
    }
}

// Production count: the limit of OK moulds stops the machine until the operator confirms.
void MouldCycle::productionCount(int r, bool ng)
{
    const WizardPara& p = *gpWPara;
    if (r == 1 && !ng && p.okMoldLimit > 0) {
        if (w.retrainState == 1) {
            w.okMouldCount = 0;
        } else if (w.retrainState != 2) {
            if (++w.okMouldCount >= p.okMoldLimit) {
                // The production-count stop holds the clamp and its alarm output until confirmed.
                w.productionAlarm = 1;
                out(2, 1);
                // No cycle starts until the operator confirms: nothing is missing.
                w.inputTimeoutTimer->stop();
            }
        }
    }
}

// Pictures of the point: OK and NG pictures into their slots, the alarm's picture states
// resolved.
void MouldCycle::storePictures(int r, bool reCheckPending)
{
    const WizardPara& p = *gpWPara;
    const bool pulse = p.okNgPulse != 0;
    const int point = w.currentDetect;
    const bool ngWithoutAlarm = (r == 0 && p.ngEjectorPulse != 0) || (r == 1 && p.ngMoldClose != 0) || pulse;
    for (int c = 0; c < cameras(); ++c) {
        int& state = w.pictureState[c][point];
        const bool ok = viewOk(c);
        if (state == 1) {
            if (ok) {
                if (gPicNumOK > 0) {
                    state = 2;
                    h.saveFailImage(c, point, 1);
                } else {
                    state = 0;
                }
            } else if (!reCheckPending) {
                if (gPicNumNG > 0) {
                    state = ngWithoutAlarm ? 9 : 3;
                    h.saveFailImage(c, point, 0);
                } else {
                    state = 0;
                }
            }
        } else if (state == 4 || state == 5 || state == 6) {
            h.addClearMethod(c, state);
            h.updateFailImage(c, point, 0);
        } else if (state == 7) {
            if (ok) {
                h.updateFailImage(c, point, 0);
                h.saveFailImage(c, point, 1);
                h.updateFailImage(c, point, 1);
            } else {
                state = 3;
            }
        }
    }
}

void MouldCycle::ReCheck()
{
    if (!gpWPara)
        return;
    const WizardPara& p = *gpWPara;
    Event event(*this);
    const int point = w.currentDetect;
    const int idx = role(point);
    m_opening.stageCameraMask[idx] = 0;
    if (idx == 1) {
        if (!(p.preCut != 0 && m_opening.reCheckBudget[1] != 0))
            hold(Hold::HoldCycle, QString("re-detection of point %1").arg(pointName(point)));
    } else if (p.noEjectorCtrl == 0 && p.ngEjectorPulse == 0) {
        out(1, 1);
    }
    // The point is detected again on pictures its cameras deliver from now on.
    if (pointEnabled(point))
        askReDetection(point, allCameras(), false);
    else
        reChecked(point);
}

void MouldCycle::reChecked(int point)
{
    // Once the input of the opening fell, an NG stands: no further re-detection.
    noReDetectionAfterClosing(point);
    if (pointEnabled(point)) {
        Event event(*this);
        m_opening.stageCameraMask[role(point)] = allCameras();
        // The point as it is, whatever stage an edge set meanwhile.
        detectPoint(point);
    }
    CheckNG(false);
    qInfo("the re-detection of point %s: judged %s", qPrintable(pointName(point)), allViewsOk() ? "OK" : "NG");
    if (m_opening.reCheckBudget[role(w.currentDetect)] == 0)
        h.sendDetectOnce(allViewsOk());
}

// The models of the templates the editor's End Set left.
void MouldCycle::rebuildLearntModels()
{
    gisReTrain = false;
    for (int c = 0; c < cameras(); ++c)
        for (int v = 0; v < points(); ++v)
            if (CameraChannel* ch = channel(c); ch && pointEnabled(v))
                ch->retrain(v);
}

// End of the 2 s result display.
void MouldCycle::TimerShow()
{
    w.resultShowTimer->stop();
    if (w.resultState == ResultState::NgAlarmStop) {
        w.cyclePhase = 3;
    } else {
        h.led(6, 1);
        h.led(7, 1);
        if (!m_opening.reCheckActive && w.lastJudgedPoint == w.currentDetect && gDNum > 0 && gpWPara) {
            int next = (w.currentDetect + 1) % gDNum;
            if (next % 2 == 0 && gpWPara->prodDetectOn == 0)
                next = (next + 1) % gDNum;
            if (twoStage()) {
                if (gpWPara->moldSelect == 0)
                    next = next % 2;
                else if (gpWPara->moldSelect == 1)
                    next = next % 2 + 2;
            }
            w.currentDetect = next;
        }
        w.cyclePhase = 3;
        if (w.resultState == ResultState::OkShown) {
            w.resultState = ResultState::None;
            h.repaintWindow();
        }
    }

    if (gisReTrain) {
        rebuildLearntModels();
    } else if (gisReShape) {
        gisReShape = false;
        forEachChannel([](CameraChannel& ch) { ch.retrain(1); });
    }
}

// The pulse timers end what their pulse holds. The operator's stop stops them; a time-out already on
// its way then only turns off outputs the stop idled, and sets no hold while detection is stopped.
void MouldCycle::OutTimerOutNG()
{
    w.ngOutputTimer->stop();
    Event event(*this);
    if (gpWPara && gpWPara->noEjectorCtrl == 0)
        out(1, 0);
    for (int i = 4; i < 8; ++i)
        out(i, 0);
}

void MouldCycle::OutTimerNotAllowClose()
{
    w.clampLockTimer->stop();
    const CycleState::Lock what = w.clampLockFor;
    w.clampLockFor = CycleState::Lock::None;
    if (!gpWPara)
        return;
    Event event(*this);
    // An NG pulse's time ends that pulse in the style it was set in, whatever style is in force
    // now: it never cuts the clamp. The timed cut after a mould OK follows the style in force.
    CycleState::Lock style = what;
    if (what != CycleState::Lock::StylePulse && what != CycleState::Lock::MouldPulse)
        style = gpWPara->okNgPulse != 0   ? CycleState::Lock::StylePulse
            : gpWPara->ngMoldClose != 0 ? CycleState::Lock::MouldPulse
                                        : CycleState::Lock::TimedCut;
    if (style != CycleState::Lock::TimedCut) {
        if (w.pulseHoldStyle == style)
            w.pulseHoldStyle = CycleState::Lock::None;
        lift(Hold::HoldPulse);
        if (style == CycleState::Lock::StylePulse)
            out(1, 0);
        out(2, 0);
    } else if (w.runState != RunState::Stopped) {
        hold(Hold::HoldCut, QString::fromLatin1(kCutAfterMouldOk));
    }
}

void MouldCycle::OutTimerNotAllowThimble()
{
    w.ejectLockTimer->stop();
    const bool pulseStyle = w.ejectLockInPulseStyle;
    if (!gpWPara)
        return;
    Event event(*this);
    // Started in pulse style, it ends the pulse there, whatever style is in force now.
    if (pulseStyle) {
        okEndsPulse(0);
        out(1, 0);
    } else if (w.runState != RunState::Stopped) {
        out(1, 1);
    }
}

void MouldCycle::OutTimerReserveOutput()
{
    w.reserveOutputTimer->stop();
    Event event(*this);
    out(3, 0);
}

void MouldCycle::SlotTimerDelayOutput3()
{
    w.delayOutput3Timer->stop();
    Event event(*this);
    out(4, 1);
}

// Automatic clearing of an NG alarm after the set time: of the alarm the timer was started for.
void MouldCycle::SlotClearNGAlarm()
{
    w.clearAlarmTimer->stop();
    ClearNGAlarm(m_clearingAlarm);
}

bool MouldCycle::ClearNGAlarm(int alarm)
{
    // Only the alarm the clearing was timed for is cleared, while it stands: a late time-out must
    // not judge a later step as OK, nor clear a later alarm, and release its outputs.
    if (!w.alarmStanding(alarm))
        return false;
    // The operator's pending region edits are settled first, outside the event: a box of the
    // commit runs while no step waits for its word. While the editor's own save question is up,
    // the operator's answer to it settles them: the clearing waits for that answer, its alarm held
    // meanwhile, and asks nothing again.
    if (!h.editorSaveData([this, alarm] { clearSettled(alarm); })) {
        qInfo("automatic clearing of alarm %d: waits for the answer to the editor's save question", alarm);
        return false;
    }
    return clearSettled(alarm);
}

bool MouldCycle::clearSettled(int alarm)
{
    // An alarm that ended meanwhile stays ended, and one that came after it is not this clearing's.
    if (!w.alarmStanding(alarm)) {
        qInfo("automatic clearing of alarm %d: the alarm ended while its edits were settled, nothing more done", alarm);
        return false;
    }
    Event event(*this);
    gSource = -1;
    ResetRun();
    for (int c = 0; c < cameras(); ++c)
        if (w.pictureState[c][w.currentDetect] == 3)
            w.pictureState[c][w.currentDetect] = 4;
    w.noCheckCurrent = true;
    resolveByAnswer(false);
    record(mouldcycle::text(103));
    return true;
}

void MouldCycle::resolveByAnswer(bool fromEditor)
{
    // Whatever a re-detection of the alarm left waiting ends with it.
    if (m_opening.reDetect.editor)
        m_opening.reDetect.point = -1;
    m_answerResolves = true;
    CheckNG(fromEditor);
    m_answerResolves = false;
}

// ---- helpers ----

void MouldCycle::alarmResolved()
{
    if (w.clearAlarmTimer)
        w.clearAlarmTimer->stop();
    h.alarmHandled();
    h.editorRestart();
    // The cycle goes on: the missing-input watch, stopped while the alarm stood, starts again.
    if (gpWPara->inputTimeout > 0)
        w.inputTimeoutTimer->start(gpWPara->inputTimeout * 1000);
    // The mould closed on the alarm's opening and opened again while the alarm stood: the edge of
    // that opening, dropped during the alarm, is taken in this event, once what resolved the alarm
    // is done: its cycle starts before the word, so no word lets the clamp go between them.
    if (!m_opening.lasts() && gpControlIO) {
        m_openingThatCame = openCycleInputs();
        // (Its input off for less than a closing so far, the mould is open: its edge waits for it
        // back on, and its closing ends it.)
        for (int k = 0; k < 8; ++k)
            if (startsCycle(k) && m_levels.falling(k))
                m_openingThatCame |= 1 << k;
    } else if (gpControlIO) {
        // Another mould opened while the clamp was held for the alarm (or a camera before it): its
        // opening is taken in this event too, so the word that ends the alarm holds its mould. (An
        // edge of it kept for its opening waits, as it does, for the running cycle's points.)
        m_openingThatCame = openingsBesideTheLasting() & ~m_keptStarts;
        // (The mould stage its start input's edge was kept for during the alarm is entered in this
        // event too, so the word that ends the alarm holds what that entry holds.)
        m_stageAtResolution = input2EntersItsStage() && (m_opening.stageEdges & (1 << 2));
    }
    // An opening whose cycle its edge began since detection started is not begun again: its
    // points were judged (the alarm's opening, or one taken at an earlier alarm's end). One whose
    // cycle a stop ended is taken after the start: nothing of it was judged in the start's run.
    for (int k = 0; k < 8; ++k)
        if (m_begunSinceStart[k] == m_levels.opening(k))
            m_openingThatCame &= ~(1 << k);
}

void MouldCycle::beginOpeningThatCame()
{
    const int inputs = std::exchange(m_openingThatCame, 0);
    const int off = inputs & ~openCycleInputs();
    // (With "separate Detection signal", input 0 on as every camera delivered a picture of its
    // opening, all of input 2's opening too, both taken now: they stand for its edge, as in a pass,
    // their one cycle of both openings.)
    const bool stoodFor = separatePictures() && (inputs & (1 << 0)) && (inputs & (1 << 2)) && m_levels.on(0)
        && m_opening.pictures.delivered(m_levels.opening(0)) == allCameras() && picturesAlsoOf(0, 2);
    // In every style: where the cycle start holds nothing, an edge left to the next pass would be
    // lost with an input that falls before that pass reads it, its opening never judged.
    for (int k = 0; k < 8; ++k) {
        if (!(inputs & (1 << k)))
            continue;
        qInfo("input %d: the opening that came during the alarm is taken now", k);
        // Taken: an edge of it in its debounce is this one.
        w.latchedInputs[k] = !(stoodFor && k == 0);
        w.debounceTimers[k]->stop();
    }
    // As a pass takes it: with the pictures the cameras delivered of it under the external trigger,
    // and the stage edges that came with it.
    const int picturesEdge = externalTrigger(false);
    dispatchTriggers(stoodFor ? 0 : picturesEdge);
    for (bool& latched : w.latchedInputs)
        latched = false;
    // (An input of it off then waits for it back on: its closing ends that opening unjudged.)
    for (int k = 0; k < 8; ++k)
        if ((off & m_keptStarts) & (1 << k))
            m_keptAtResolution[k] = m_levels.opening(k);
}

void MouldCycle::handOffPictures()
{
    // Pending slots [camera][point]: bit 0 the NG picture, bit 1 the OK picture. The states move on now;
    // the archiver hears of the slots after the word.
    std::array<std::array<int, 8>, 8> pending{};
    bool any = false;
    for (int c = 0; c < cameras(); ++c) {
        for (int d = 0; d < points(); ++d) {
            int& state = w.pictureState[c][d];
            if (state == 2) {
                pending[c][d] = 2;
            } else if (state == 9 || state == 4 || state == 5 || state == 6) {
                // An NG picture without alarm, or the picture of a handled alarm with the
                // operator's method written on it.
                pending[c][d] = 1;
            } else if (state == 10) {
                pending[c][d] = 3;
            } else {
                continue;
            }
            state = 0;
            any = true;
        }
    }
    if (!any)
        return;
    afterWord([pending] {
        QMutexLocker lock(pMutexSaveFail);
        for (int c = 0; c < 8; ++c) {
            for (int d = 0; d < 8; ++d) {
                if (pending[c][d] & 1)
                    gisSaveFail[c][d][0] = true;
                if (pending[c][d] & 2)
                    gisSaveFail[c][d][1] = true;
            }
        }
    });
}
