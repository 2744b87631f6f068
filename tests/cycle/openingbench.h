#ifndef OPENINGBENCH_H
#define OPENINGBENCH_H

// Plays a script of random openings (openingscript.h) against the moulding cycle and checks the
// README's rules of the clamp after every step and at every word the cycle sends:
//   1. output 0 is released only after an OK of the mould point of the opening under way, judged
//      on its own pictures, or by a way on that the table of holds names;
//   2. every judgement takes only pictures of its own opening;
//   3. every NG judged ends with its alarm, its record entry and its NG count exactly once, or as
//      the README has it for its style;
//   4. no point is judged twice in one opening, re-detections aside;
//   5. nothing is held for good: with the mould open, every hold is named in the log and has a way
//      on that the README's table of holds names, and a hold with nothing on screen lasts no longer
//      than the I-Time watch or the wait a point gets.
// The bench watches what the program shows (its words, its log lines, its screen hooks, its
// records and counters, what the cameras judged) and keeps its own view of the mould and of each
// picture (the opening it was taken in, good or with a defect); it does not restate the cycle.
//
// The cycle runs as the program runs it: its timers connected as the machine connects them and
// fired by the virtual clock (virtualtime.h) at their moments, a pass at every input change and
// one soon after every published word, the cameras' losses and reconnections through their
// channels. The cameras are devices of the bench's own (ScriptedCamera): one delivers what the
// script lets it deliver, nothing else. The scratch directory with the ROI database is made once
// per process (it is the expensive part); everything else once per sequence.

#include "app/globals.h"
#include "app/wizardpara.h"
#include "channel/camerainterface.h"
#include "cycle/controlport.h"
#include "cycle/cyclehost.h"
#include "cycle/mouldcycle.h"
#include "cycle/openingscript.h"
#include "cycle/virtualtime.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace openings {

// A picture as a camera took it: of which opening (0: the mould closed), good or with a defect.
struct Picture
{
    int opening = -1;  // -1: no picture at all
    bool defect = false;
};

// A camera device that delivers only what the bench gives it: a picture taken on its trigger
// (pending), or, streaming, a picture of the scene at every grab.
class ScriptedCamera : public CameraInterface
{
public:
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 24;

    bool open() override { return true; }
    void getSize(int* width, int* height) override
    {
        if (width)
            *width = kWidth;
        if (height)
            *height = kHeight;
    }
    bool reconnect() override { return reachable; }
    bool grab(uchar* buffer) override
    {
        if (!buffer)
            return false;
        if (pending) {
            delivered = *pending;
            pending.reset();
        } else if (streaming && scene) {
            delivered = scene();
        } else {
            return false;
        }
        std::memset(buffer, 128, kWidth * kHeight);
        return true;
    }

    std::optional<Picture> pending;        // taken, not yet grabbed
    bool streaming = false;                // started by input: a picture at every grab
    std::function<Picture()> scene;        // what a streamed picture shows
    bool reachable = true;                 // a reconnection attempt succeeds
    Picture delivered;                     // the picture of the last grab
};

// The screen's hooks of the bench: the verdict's end reported, and the safety door's path carried
// out as the ROI editor carries it out (its "Re-detected", its "Don't Detect" for every camera).
struct BenchHooks : RecordingHooks
{
    std::function<void()> onVerdict;
    std::function<void()> onReCheck;
    std::function<void()> onNotCheck;
    std::function<void()> onAlarmStart;

    void alarmFinish() override
    {
        RecordingHooks::alarmFinish();
        if (onVerdict)
            onVerdict();
    }
    void alarmStart(int d) override
    {
        RecordingHooks::alarmStart(d);
        if (onAlarmStart)
            onAlarmStart();
    }
    void editorReCheck() override
    {
        RecordingHooks::editorReCheck();
        if (onReCheck)
            onReCheck();
    }
    void editorNotCheckCurrent() override
    {
        RecordingHooks::editorNotCheckCurrent();
        if (onNotCheck)
            onNotCheck();
    }
};

// A breach of a rule: its number, a short name that stays the same for the same fault (the
// shrinking keeps it), what the bench saw, and where.
struct Breach
{
    int rule = 0;  // 0: none
    QString what;
    QString detail;
    int step = -1;
    qint64 atMs = 0;
    explicit operator bool() const { return rule != 0; }
    QString signature() const { return QString("rule %1: %2").arg(rule).arg(what); }
};

// Where the README says on purpose something that reads like a breach of the rules, the bench
// names it here and counts each use (never skips it silently).
enum class Exception {
    // "Started by its input, a cycle whose pictures all came runs the delays already running on as
    // the machine's timing has it, each taking its pictures at its end, whether or not the input is
    // still on, until the next opening's edge": a point whose delay ran at the closing is judged on
    // pictures of the closed mould (never once the next opening's edge came).
    TakenAsTheMachinesTimingHasIt,
    // "The operator's re-detection in an NG alarm (and the safety door's) stays the operator's
    // through a closing." Started by its input it judges "only pictures their cameras delivered
    // after they were asked", of whatever opening they are; under the external trigger, "once the
    // mould closed on that opening, the first pictures the cameras deliver", and the safety door's
    // "the first pictures the cameras deliver after the program took the door's edge, whenever they
    // come while its alarm stands": pictures of another opening than its alarm's.
    OperatorsReDetectionThroughAClosing,
    // "There the operator's "Re-detected", and the answers that judge again ("Don't Detect" for one
    // camera, "Add As Temp"), judge the pictures of the opening under way at once: the newest each
    // camera delivered of it": under the external trigger such a re-detection judges pictures from
    // before it was asked, of the opening under way.
    JudgedAtOnceOnTheOpeningsPictures,
    // "Without the external trigger, a camera lost after the mould's OK, the mould still open and
    // no new edge, brings the mould point to be judged again once it delivers, and that verdict
    // sets the clamp; the cycle is counted once": a second judgement of the mould point in the
    // opening (judged NG, its alarm, entry and NG count, but no second cycle).
    JudgedAgainAfterACameraCameBack,
    // "It ends whole when the mould closes (below), at Stop Detection, at a start of its own (...)
    // its pictures outlast every end but the closing and "close unchecked", so a start into the
    // open mould keeps what the cameras delivered of it.": after Stop and Start Detection the open
    // mould's points are judged again, in the opening the start began.
    StartIntoTheOpenMould,
    // "the re-detections (the safety door's, Re-Mold's, "Re-detected", the alarm's and the
    // editor's)": the safety door's check of the mould point is one of them, not a second
    // judgement of the opening.
    TheSafetyDoorsCheck,
    // "Stop Detection ends a Re-Mold re-detection too, and so does a start of its own over the
    // alarm that held it: its NG is recorded ("Camera C NG while detection was stopped: no alarm")
    // and counted as when the re-detections are spent, with no alarm, detection being stopped.":
    // that NG ends with its entry and count, without an alarm.
    StoppedInItsReDetection,
    // "A Re-Mold re-detection of another point's NG, asked or still to be asked, is held with them
    // (...) and asked again once the alarm is resolved with the mould open; when the mould closes
    // first, its NG stands beside the alarm standing, which stays the one the operator answers: its
    // record entry and its count, no second alarm.": that NG ends with the alarm's record entry and
    // its count, without an alarm of its own.
    BesideTheAlarmThatHeldIt,
    // "`cycle` | the cycle start (level style, unless Pre-Cut, "Cut clamp signal when mold detect
    // alarm" or the mould-NG pulse is set)": only in plain level style does the cycle hold the
    // clamp from its start, so only there is a clamp released at the closing of an opening with no
    // verdict a breach.
    ReleasedFromTheStartOnlyInLevelStyle,
    // ""Don't Detect" for every camera, and the automatic clearing, end the NG alarm whatever a
    // re-detection of it left waiting; a camera away then holds the clamp on its own, named, and the
    // hold lifts once it delivers again, without the mould point being judged again.": a release in
    // the open mould once a camera is back, after such an answer, with no OK of the mould point.
    CameraBackAfterTheAnswer,
    Count
};

inline const char* exceptionName(Exception e)
{
    static const char* const names[] = {"taken as the machine's timing has it",
                                        "the operator's re-detection through a closing",
                                        "judged at once on the opening's pictures",
                                        "judged again after a camera came back",
                                        "a start into the open mould",
                                        "the safety door's check",
                                        "stopped in its re-detection: counted, no alarm",
                                        "beside the alarm that held its re-detection: counted, no alarm",
                                        "released from the start only in level style",
                                        "a camera back after the answer that resolved its alarm"};
    static_assert(sizeof(names) / sizeof(names[0]) == size_t(Exception::Count), "a name for every exception");
    return names[int(e)];
}

class OpeningBench
{
public:
    // The process-wide part: the scratch directory with the ROI database the channels load from,
    // the board's port name, the message handler. Made once; the virtual clock must be installed.
    static void prepareProcess()
    {
        // Kept for the process's life: the channels of every sequence load from them.
        static const FileCamChannels* const files = new FileCamChannels;
        static const ScopedEnv* const tty = new ScopedEnv("MOULDMON_TTY", "/nonexistent/boardsim-tty");
        static const QtMessageHandler previous = qInstallMessageHandler(&logTap);
        Q_UNUSED(files);
        Q_UNUSED(tty);
        Q_UNUSED(previous);
    }

    explicit OpeningBench(const Settings& s) : m_settings(s)
    {
        s_current = this;
        m_startedAt = VirtualTime::nowMs();
        for (int i = 0; i < WizardPara::kPasswordIndex; ++i)
            para[i] = 0;
        gpWPara = &para;
        resetCycleGlobals(kCameras);
        gisReTrain = gisReShape = false;
        for (int c = 0; c < 8; ++c)
            for (int d = 0; d < 8; ++d)
                gisSaveFail[c][d][0] = gisSaveFail[c][d][1] = false;
        configure();
        makeCameras();
        // Every input off, the safety door's too, as the cycle's tests start: a door read closed at the
        // start's first pass would be taken as its closing (its check with the mould closed).
        m_inputs = 0;
        setInputs(m_inputs);
        host.fresh.clock = [] { return VirtualTime::nowMs(); };
        hooks.eventOpen = [this] { return cycle && cycle->eventOpen(); };
        hooks.onVerdict = [this] { onVerdict(); };
        hooks.onAlarmStart = [this] { onAlarmStart(); };
        hooks.onReCheck = [this] { doorAnswer(true); };
        hooks.onNotCheck = [this] { doorAnswer(false); };
        port = std::make_unique<ControlPort>();
        gpControlIO = port.get();
        cycle = std::make_unique<MouldCycle>(host, set, hooks);
        connectTimers();
        QObject::connect(port.get(), &ControlPort::sigIOChange, [this] { onWord(); });
        // A change of the published word runs a pass soon after, as the machine has it.
        QObject::connect(port.get(), &ControlPort::sigIOChange, &host, [this] { host.cycleTimer->start(1); },
                         Qt::QueuedConnection);
        VirtualTime* clock = VirtualTime::instance();
        clock->beforeFire = [this](QObject* timer) { beforeTimer(timer); };
        clock->afterFire = [this](QObject* timer) { afterTimer(timer); };
        clock->onStart = [this](QObject* timer) { timerStarted(timer); };
        m_cause = "the start";
        cycle->StartDetection();
        host.cycleTimer->start(5);
        advance(5);
    }

    ~OpeningBench()
    {
        VirtualTime* clock = VirtualTime::instance();
        clock->beforeFire = nullptr;
        clock->afterFire = nullptr;
        clock->onStart = nullptr;
        cycle.reset();
        port.reset();
        gpControlIO = nullptr;
        for (auto& ch : channels)
            QObject::disconnect(ch.get(), nullptr, nullptr, nullptr);
        channels.clear();
        gpWPara = nullptr;
        s_current = nullptr;
    }

    OpeningBench(const OpeningBench&) = delete;
    OpeningBench& operator=(const OpeningBench&) = delete;

    // Plays the steps, checking the rules, until the first breach; that breach (none: rule 0).
    Breach play(const std::vector<Step>& steps)
    {
        for (size_t i = 0; i < steps.size() && !m_breach; ++i) {
            m_step = int(i);
            m_cause = steps[i].text();
            act(steps[i]);
            endOfStep();
        }
        return m_breach;
    }

    // The steps kept to what the generator plays (a second picture of a camera in one opening, a
    // step of the other trigger): a shrunk sequence that breaks them is not taken.
    bool valid() const { return m_valid; }
    const std::array<int, int(Exception::Count)>& exceptionsUsed() const { return m_exceptions; }
    // The log of the sequence, a line a message, each behind its moment and its step.
    const QStringList& log() const { return m_log; }
    // What the rules were checked on: verdicts, releases of the clamp, NG alarms.
    struct Checked
    {
        int verdicts = 0;
        int releases = 0;
        int alarms = 0;
    };
    Checked checked() const { return Checked{m_verdicts, m_releases, int(hooks.alarmStarts.size())}; }

private:
    static constexpr int kCameras = 2;
    static constexpr int kDoor = 1 << 1;
    static constexpr qint64 kPictureWaitMs = 500;

    enum class Mould { Closed, Open, Early, Closing };
    enum class Kind { Slot, ReMold, Operator, Without };

    struct Start
    {
        bool set = false;
        int opening = 0;
        int segment = 0;
    };
    struct Detection
    {
        int camera = 0;
        int frame = 0;
        Picture picture;
        bool inAlarm = false;
    };
    // An NG judged, from its verdict until its alarm, record entry and count (or its style's end).
    struct Episode
    {
        int opening = 0;
        int point = 0;
        bool alarmWanted = true;
        bool reMold = false;     // its Re-Mold re-detection is to come
        bool resolved = false;   // its re-detection judged OK: no alarm, no count
        bool stopped = false;    // Stop Detection ended its re-detection: its entry and count, no alarm
        bool door = false;       // the safety door's check
        // An NG alarm of another point came while its re-detection was to come: that alarm holds the
        // re-detection until it is asked again (once the alarm is resolved with the mould open).
        bool otherAlarm = false;
        // The mould closed while the alarm held its re-detection: its entry and count, no alarm.
        bool beside = false;
        int alarms = 0, entries = 0, counts = 0;
        int step = 0;
        qint64 at = 0;           // judged; once an alarm held its re-detection, asked again
        bool done() const
        {
            if (resolved)
                return true;
            if (stopped || beside)
                return entries >= 1 && counts >= 1;
            return alarmWanted ? alarms >= 1 && entries >= 1 && counts >= 1 : counts >= 1;
        }
    };

    static int bit(int input) { return input < 0 ? 0 : 1 << input; }
    // The inputs that open the mould on this machine.
    int startInputs() const
    {
        if (m_settings.type != 2 || m_settings.moldSelect == 0)
            return bit(0);
        return m_settings.moldSelect == 1 ? bit(3) : bit(0) | bit(3);
    }

    // ---- the program as the settings have it ----

    void configure()
    {
        const Settings& s = m_settings;
        para.extTrigger = s.external ? 1 : 0;
        para.semiAuto = s.semiAuto ? 1 : 0;
        para.okNgPulse = s.pulse ? 1 : 0;
        para.preCut = s.preCut;
        para.cutClampOnAlarm = s.cutOnAlarm ? 1 : 0;
        para.ngMoldClose = s.mouldNgPulse ? 1 : 0;
        para.clampPulse = s.clampPulse;
        para.reMoldTimes = s.reMold;
        para.debounceTime = s.debounce;
        para.doorTrigger = s.doorTrigger ? 1 : 0;
        para.ngSkipRecheck = s.skipAfterDoor ? 1 : 0;
        para.ngReleaseOut = s.clearing > 0 ? 1 : 0;
        para.out4Pulse = s.clearing;
        para.inputTimeout = s.inputTimeout;
        para.prodDetectOn = s.productOff ? 0 : 1;
        // The machine type with its derived fields, as the parameter load sets them.
        para.machineType = para.machineTypeSet = s.type;
        para.moldSelect = s.moldSelect;
        int stage = -1;
        gDNum = para.DeriveMachineType(&stage);
        if (stage >= 0)
            host.stageFlag = stage;
        host.pendingPoint = gDNum;
        host.currentDetect = para.prodDetectOn == 1 ? 0 : 1;
        if (s.type != 0 && s.moldSelect == 1)
            host.currentDetect += 2;
        para.trigInDelay[0] = s.delay[0];
        para.trigInDelay[1] = s.delay[1];
    }

    void makeCameras()
    {
        for (int c = 0; c < kCameras; ++c) {
            CameraChannel::Setup setup = FileCamChannels::setup(c);
            setup.points = 4;
            setup.templates = 1;
            setup.colour = false;
            setup.context.para = &para;
            auto* device = new ScriptedCamera;
            device->streaming = !m_settings.external;
            device->scene = [this, c] { return Picture{pictureOpening(), bool(m_scene & (1 << c))}; };
            devices[c] = device;
            channels.emplace_back(std::make_unique<RecordingChannel>(setup, device, &record));
            RecordingChannel* ch = channels.back().get();
            set.at[c] = ch;
            QObject::connect(ch, &CameraChannel::grabbed, [this, c, ch] {
                if (ch->frameCount > m_lastFrame[c]) {
                    m_lastFrame[c] = ch->frameCount;
                    m_pictures[c][ch->frameCount] = devices[c]->delivered;
                }
            });
            // The machine hears of a loss first (clamping prohibited), the screen after.
            QObject::connect(ch, &CameraChannel::lost, [this] { cycle->LostCameraInterlock(); });
            QObject::connect(ch, &CameraChannel::lossReported, [this] { cycle->LostCamera(); });
        }
        record.verdict = [this](int camera, int point) { return onDetect(camera, point); };
    }

    void connectTimers()
    {
        MouldCycle* c = cycle.get();
        CycleState& s = host;
        QObject::connect(s.cycleTimer, &QTimer::timeout, [this] { pass(); });
        QObject::connect(s.inputTimeoutTimer, &QTimer::timeout, [c] { c->InCheck(); });
        for (int v = 0; v < 8; ++v)
            QObject::connect(s.delayTimers[v], &QTimer::timeout, [c, v] { c->TimerUp(v); });
        for (int i = 0; i < 8; ++i)
            QObject::connect(s.debounceTimers[i], &QTimer::timeout, [c, i] { c->TimerCheckInput(i); });
        QObject::connect(s.freshFramesTimer, &QTimer::timeout, [c] { c->TimerFreshFrames(); });
        QObject::connect(s.resultShowTimer, &QTimer::timeout, [c] { c->TimerShow(); });
        QObject::connect(s.ngOutputTimer, &QTimer::timeout, [c] { c->OutTimerOutNG(); });
        QObject::connect(s.clampLockTimer, &QTimer::timeout, [c] { c->OutTimerNotAllowClose(); });
        QObject::connect(s.reserveOutputTimer, &QTimer::timeout, [c] { c->OutTimerReserveOutput(); });
        QObject::connect(s.ejectLockTimer, &QTimer::timeout, [c] { c->OutTimerNotAllowThimble(); });
        QObject::connect(s.delayOutput3Timer, &QTimer::timeout, [c] { c->SlotTimerDelayOutput3(); });
        QObject::connect(s.clearAlarmTimer, &QTimer::timeout, [c] { c->SlotClearNGAlarm(); });
    }

    // ---- the steps ----

    void act(const Step& st)
    {
        const Settings& s = m_settings;
        const int camera = st.a - 1;
        const bool oneCamera = camera >= 0 && camera < kCameras;
        switch (st.kind) {
        case Step::Open: {
            const int k = st.a >= 0 ? st.a : s.startInput();
            if (!(startInputs() & bit(k)))
                m_valid = false;  // an input that opens no mould of this machine
            if (m_inputs & startInputs())
                return;
            if (m_mould == Mould::Closed)
                newOpening();
            m_mould = Mould::Open;
            m_inputOnSince = now();
            m_openedAt = now();
            m_longestOn = 0;
            setInputs(m_inputs | bit(k));
            pass();
            return;
        }
        case Step::Close:
            close();
            return;
        case Step::Blip: {
            if (m_mould != Mould::Open)
                return;
            const int on = m_inputs & startInputs();
            m_longestOn = std::max(m_longestOn, now() - m_inputOnSince);
            m_blipSegment = m_segment;
            const qint64 fall = now();
            setInputs(m_inputs & ~on);
            pass();
            advance(std::min<qint64>(std::max(st.a, 1), s.closingMs() - 1));
            setInputs(m_inputs | on);
            m_inputOnSince = now();
            // The input back on may be the edge an opening whose cycle has not begun takes, a
            // debounce later: the watch runs from its cycle start.
            m_openedAt = now();
            pass();
            // "it ends ... when the input of its opening falls (where that input was on in this
            // opening)"
            checkReMoldEnded("the input of its opening fell", fall);
            return;
        }
        case Step::Stage: {
            const int k = st.a >= 0 ? st.a : (s.stageInput() >= 0 ? s.stageInput() : 2);
            if (s.stageInput() < 0 || (k != s.stageInput() && !(s.type == 1 && s.moldSelect == 2 && k == 3)))
                m_valid = false;  // no stage of this machine
            // One mould stage at a time: the other stage's input goes off first.
            const int other = (bit(2) | bit(3)) & ~startInputs() & ~bit(k);
            if (m_inputs & (bit(k) | other)) {
                setInputs(m_inputs & ~(bit(k) | other));
                pass();
            }
            setInputs(m_inputs | bit(k));
            pass();
            return;
        }
        case Step::Door:
            // Opened to reach into the open mould: with the door open the machine does not close.
            if (m_mould != Mould::Open && m_mould != Mould::Early)
                m_valid = false;
            setInputs(m_inputs & ~kDoor);
            pass();
            advance(300);
            setInputs(m_inputs | kDoor);
            // The mould checked when the door closes: the check comes in the pass that takes the
            // door's edge (this one without a debounce), before the other inputs. A check judged is
            // of the last closing of the door before it: of the opening the door was opened in,
            // and, started by its input, on the pictures the cameras deliver from that closing on.
            m_doorLast.opening = m_opening;
            m_doorLast.segment = m_segment;
            for (int c = 0; c < kCameras; ++c)
                m_doorLast.base[c] = set[c]->frameCount;
            pass();
            return;
        case Step::Pic:
            if (!s.external) {
                m_valid = false;
                return;
            }
            if (m_mould == Mould::Closed) {
                newOpening();
                m_mould = Mould::Early;
            }
            for (int c = 0; c < kCameras; ++c) {
                if (!(st.a & (1 << c)))
                    continue;
                if (m_pictured & (1 << c))
                    m_valid = false;  // the machine triggers each camera once an opening
                m_pictured |= 1 << c;
                // A camera cut off takes no picture.
                if (devices[c]->reachable)
                    devices[c]->pending = Picture{m_opening, bool(st.b & (1 << c))};
            }
            return;
        case Step::Defect:
        case Step::Good:
            if (s.external || !oneCamera) {
                m_valid = false;
                return;
            }
            m_scene = st.kind == Step::Defect ? m_scene | (1 << camera) : m_scene & ~(1 << camera);
            return;
        case Step::Mute:
        case Step::Unmute:
            if (s.external || !oneCamera) {
                m_valid = false;
                return;
            }
            devices[camera]->streaming = st.kind == Step::Unmute;
            return;
        case Step::Lose:
            if (!oneCamera || !devices[camera]->reachable)
                return;
            // What it had taken and not yet delivered is lost with it.
            devices[camera]->reachable = false;
            devices[camera]->pending.reset();
            emit devices[camera]->sigCameraLost();
            settle();
            return;
        case Step::Back:
            if (oneCamera)
                devices[camera]->reachable = true;
            return;
        case Step::Stop:
            // The side bar's button while it reads "Stop Detection" (during an NG alarm too).
            if (hooks.startStopText == mouldcycle::text(136))
                return;
            pressStartStop(true);
            return;
        case Step::Start:
            if (hooks.startStopText != mouldcycle::text(136))
                return;
            pressStartStop(st.a != 0);
            return;
        case Step::ReDetect:
            if (!alarmStands())
                return;
            answer([this] { reDetect(false); });
            return;
        case Step::DontDetect:
            if (!alarmStands() || !oneCamera)
                return;
            answer([this, camera] {
                // The operator shows the camera, then presses "Don't Detect": refused for a camera
                // whose view is OK.
                host.currentCamera = camera;
                if (set[camera]->cameraOk && host.noCheckResult)
                    return;
                if (cycle->DontDetect(camera, host.currentDetect, host.alarmId))
                    reDetect(false);
            });
            return;
        case Step::DontDetectAll:
            if (!alarmStands())
                return;
            answer([this] { dontDetectAll(); });
            return;
        case Step::AddTemp:
            if (!alarmStands() || !oneCamera)
                return;
            answer([this, camera] {
                // A template from the live alarm picture of a camera whose view is NG.
                host.currentCamera = camera;
                if (set[camera]->cameraOk)
                    return;
                if (cycle->TemplateAdded(camera, host.currentDetect, host.alarmId))
                    reDetect(false);
            });
            return;
        case Step::Tick:
            advance(qint64(std::max(st.a, 0)) * 100);
            return;
        case Step::Wait:
            advance(std::max(st.a, 0));
            return;
        }
    }

    void newOpening()
    {
        ++m_opening;
        ++m_segment;
        m_pictured = 0;
        m_heldInOpening = m_held;
        m_justified = false;
        m_answerLeftCameraHold = false;
        m_inputOnSince = -1;
    }

    void close()
    {
        const Settings& s = m_settings;
        if (m_mould == Mould::Closed)
            return;
        // The mould opened by its pictures closes only after its input came on: a mould-open input
        // that never comes is a wiring fault, not a cycle of the machine.
        if (m_mould == Mould::Early)
            m_valid = false;
        const int closing = m_opening;
        releasedAtTheClosing();
        m_mould = Mould::Closing;
        m_runningAtClosing = 0;
        for (int v = 0; v < 8; ++v)
            if (host.delayTimers[v]->isActive())
                m_runningAtClosing |= 1 << v;
        m_closedOpening = closing;
        setInputs(m_inputs & ~startInputs());
        pass();
        advance(s.closingMs());
        // The pass that sees the closing.
        const int passes = m_passes;
        for (int i = 0; i < 120 && m_passes == passes; ++i)
            advance(10);
        m_mould = Mould::Closed;
        m_pictured = 0;
        checkReMoldEnded("the mould closed");
    }

    void pressStartStop(bool yes)
    {
        const RunState before = host.runState;
        const int asked = hooks.questions.size();
        const bool open = m_mould == Mould::Open || m_mould == Mould::Early;
        // The side bar's button during an NG alarm (the alarm's stop) starts detection again: a
        // start of its own over the alarm.
        const bool overTheAlarm = alarmStands();
        hooks.answer = yes;
        m_pressing = true;
        cycle->SlotStartStop();
        m_pressing = false;
        if (before != RunState::Stopped && host.runState == RunState::Stopped && host.operatorStopped()) {
            // Stop Detection ends the opening under way with its re-detection: the NG that waited
            // for it is recorded and counted, without an alarm.
            ++m_segment;
            m_justified = true;
            clearSlotStarts();
            stopEndsReMolds();
            settle();
            return;
        }
        settle();
        if (before == RunState::Stopped && host.runState == RunState::Detecting) {
            ++m_segment;
            clearSlotStarts();
            if (overTheAlarm)
                stopEndsReMolds();
            if (hooks.questions.size() > asked && yes && open)
                m_unchecked = m_opening;
        }
    }

    // "Stop Detection ends a Re-Mold re-detection too, and so does a start of its own over the
    // alarm that held it: its NG is recorded ... and counted ..., with no alarm"
    void stopEndsReMolds()
    {
        for (Episode& e : m_episodes) {
            if (e.reMold && !e.done()) {
                e.stopped = true;
                e.reMold = false;
                use(Exception::StoppedInItsReDetection);
            }
        }
    }

    bool alarmStands() const { return host.resultState == ResultState::NgAlarmStop; }

    // An answer to the NG alarm: what it releases is the alarm's way on.
    void answer(const std::function<void()>& job)
    {
        const bool wasAnswering = m_answering;
        m_answering = true;
        job();
        m_answering = wasAnswering;
        alarmAnswered();
        settle();
    }

    // An alarm ended by an answer ends the re-detection it left waiting; a camera away holds the
    // clamp on its own then.
    void alarmAnswered()
    {
        if (alarmStands())
            return;
        m_opAskPending = false;
        if (m_holds.contains(QLatin1String("cameras (camera")))
            m_answerLeftCameraHold = true;
    }

    // The re-detection the ROI editor asks (judgeAgain): the point the cycle shows, for the alarm
    // standing. Started by its input it judges pictures that come after this; under the external
    // trigger the operator's judges the opening's pictures at once (while the alarm's opening
    // lasts), the safety door's the first pictures after the program took the door's edge (this).
    void reDetect(bool door)
    {
        const bool fresh = !m_opAskPending;
        if (fresh) {
            for (int c = 0; c < kCameras; ++c)
                m_opAskBase[c] = set[c]->frameCount;
            m_opAskDoor = door;
        }
        m_opAskPending = true;
        const int verdicts = m_verdicts;
        const bool asked = cycle->ReDetectPoint(host.currentDetect, host.alarmId);
        // Refused, or judged already (with no camera left to judge it, too).
        if ((!asked && fresh) || m_verdicts != verdicts)
            m_opAskPending = false;
        // "There the operator's "Re-detected", and the answers that judge again (...), judge the
        // pictures of the opening under way at once"
        if (asked && fresh && !door && m_settings.external && m_opAskPending && m_mould == Mould::Open
            && m_alarmOpening == m_opening)
            breach(2, "a re-detection under the external trigger waits instead of judging its opening's pictures",
                   QString("opening %1, point %2").arg(m_opening).arg(host.currentDetect));
    }

    // "Don't Detect" for every camera: it ends the NG alarm it answers, whatever a re-detection of
    // it left waiting.
    void dontDetectAll()
    {
        const int alarm = host.alarmId;
        if (cycle->DontDetectAll(host.currentDetect, alarm) && host.alarmStanding(alarm))
            breach(5, "\"Don't Detect\" for every camera leaves its alarm standing",
                   QString("alarm %1, point %2").arg(alarm).arg(host.currentDetect));
    }

    // The safety door's path during an alarm, as the editor carries it out: its "Re-detected" or
    // its "Don't Detect" for every camera, on the alarm standing.
    void doorAnswer(bool reCheck)
    {
        if (!alarmStands())
            return;
        const bool wasAnswering = m_answering;
        m_answering = true;
        if (reCheck)
            reDetect(true);
        else
            dontDetectAll();
        m_answering = wasAnswering;
        alarmAnswered();
    }

    // ---- time, inputs and passes ----

    static qint64 now() { return VirtualTime::nowMs(); }
    void advance(qint64 ms) { VirtualTime::instance()->advance(ms); }
    void settle() { advance(0); }

    void setInputs(int word)
    {
        m_inputs = word;
        QMutexLocker lock(pMutexIO);
        gDataIn = word;
    }

    // A pass of the cycle (its timer's, or the one an input change runs at once).
    void pass()
    {
        const bool resolvedBefore = !alarmStands() && !host.productionAlarm;
        cycle->Run();
        ++m_passes;
        if (resolvedBefore)
            checkHeldReMoldAskedAgain();
        watch();
    }

    void beforeTimer(QObject* timer)
    {
        if (timer == host.clearAlarmTimer)
            m_answering = true;
    }
    void afterTimer(QObject* timer)
    {
        if (timer == host.clearAlarmTimer) {
            m_answering = false;
            alarmAnswered();
        }
        watch();
    }
    void timerStarted(QObject* timer)
    {
        for (int v = 0; v < 8; ++v) {
            if (timer == host.delayTimers[v] && !m_slotStart[v].set)
                m_slotStart[v] = Start{true, openingNow(), m_segment};
        }
    }

    // The opening under way as the bench sees the mould (0: closed). While the input is off for
    // the time a closing takes, the opening still lasts (an off that short is no closing), but a
    // picture taken then is of the closing mould.
    int openingNow() const
    {
        return m_mould == Mould::Closed ? 0 : m_mould == Mould::Closing ? m_closedOpening : m_opening;
    }
    int pictureOpening() const { return m_mould == Mould::Open || m_mould == Mould::Early ? m_opening : 0; }

    // ---- what the program shows ----

    int word() const { return (port->outputWord ^ outputInversion(para)) & 0xFF; }

    static void logTap(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (s_current && QThread::currentThread() == QCoreApplication::instance()->thread())
            s_current->onLog(message);
    }

    void onLog(const QString& line)
    {
        m_log << QString("%1 ms [%2] %3").arg(now() - m_startedAt).arg(m_step).arg(line);
        static const QRegularExpression judged("^slot (\\d), point .*: judged (OK|NG)( again)?");
        static const QRegularExpression waits("^slot (\\d), point .*: due, waits for the pictures");
        static const QRegularExpression closed("^slot (\\d), point .*: the mould closed before it was judged");
        if (line.startsWith("clamp holds: ")) {
            m_previousHolds = m_holds;
            m_holds = line.mid(13);
            m_holdsSince = now();
            checkHoldNames();
        } else if (const auto m = judged.match(line); m.hasMatch()) {
            m_judgedSlot = m.captured(1).toInt();
            m_judgedAgain = !m.captured(3).isEmpty();
            // The safety door's check, as the cycle labels it (its NG hold says "the safety door's
            // check NG"), after the door closed: judged at once or once its pictures came.
            m_judgedDoor = host.doorTriggerFlag != 0;
        } else if (const auto w = waits.match(line); w.hasMatch()) {
            const int v = w.captured(1).toInt();
            if (!m_slotStart[v].set)
                m_slotStart[v] = Start{true, openingNow(), m_segment};
        } else if (const auto c = closed.match(line); c.hasMatch()) {
            m_slotStart[c.captured(1).toInt()] = Start();
        } else if (line.contains(": NG, detected again on new pictures")) {
            m_reMoldAsked = true;
        } else if (line.contains(": its NG alarm resolved, asked again")) {
            // The re-detection an NG alarm held is asked again: it ends as any Re-Mold re-detection
            // (an input's fall before this ended nothing of it).
            for (Episode& e : m_episodes) {
                if (e.reMold && e.otherAlarm) {
                    e.otherAlarm = false;
                    e.at = now();
                }
            }
        } else if (line.contains("no further re-detection, its NG stands")) {
            for (Episode& e : m_episodes) {
                // "when the mould closes first, its NG stands beside the alarm standing, which stays
                // the one the operator answers: its record entry and its count, no second alarm"
                if (e.reMold && e.otherAlarm && !e.done() && m_mould == Mould::Closing) {
                    e.beside = true;
                    use(Exception::BesideTheAlarmThatHeldIt);
                }
                e.reMold = false;
            }
        }
    }

    bool onDetect(int camera, int point)
    {
        Q_UNUSED(point);
        const int frame = set[camera]->frameCount;
        const auto it = m_pictures[camera].find(frame);
        const Picture picture = it == m_pictures[camera].end() ? Picture() : it->second;
        m_detections.push_back(Detection{camera, frame, picture, alarmStands()});
        return !picture.defect;
    }

    int role(int point) const { return m_settings.type == 0 ? (point == 0 ? 0 : 1) : point % 2; }

    static QString pictures(const std::vector<Detection>& dets)
    {
        QStringList parts;
        for (const Detection& d : dets)
            parts << QString("camera %1 frame %2 of %3%4")
                         .arg(d.camera + 1)
                         .arg(d.frame)
                         .arg(d.picture.opening < 0 ? QString("no picture")
                              : d.picture.opening == 0 ? QString("the closed mould")
                                                       : QString("opening %1").arg(d.picture.opening))
                         .arg(d.picture.defect ? " (defect)" : "");
        return parts.join(", ");
    }

    // The end of a verdict (CheckNG): the detections since the last one are its pictures.
    void onVerdict()
    {
        ++m_verdicts;
        const int point = host.currentDetect;
        bool ok = true;
        for (int c = 0; c < kCameras; ++c)
            ok = ok && set[c]->cameraOk;
        std::vector<Detection> dets;
        dets.swap(m_detections);
        Kind kind = Kind::Without;
        if (m_judgedSlot >= 0)
            kind = Kind::Slot;
        else if (!dets.empty())
            kind = dets.front().inAlarm ? Kind::Operator : Kind::ReMold;
        const int slot = std::exchange(m_judgedSlot, -1);
        const bool again = std::exchange(m_judgedAgain, false);
        const bool door = kind == Kind::Slot && std::exchange(m_judgedDoor, false);
        const DoorClosing& doorClosing = m_doorLast;

        // Rule 2: the pictures of its own opening (the safety door's check: of the opening the door
        // closed in).
        Start own{true, openingNow(), m_segment};
        if (kind == Kind::Slot && m_slotStart[slot].set)
            own = m_slotStart[slot];
        if (door)
            own = Start{true, doorClosing.opening, doorClosing.segment};
        if (kind == Kind::Slot)
            m_slotStart[slot] = Start();
        Episode* pending = nullptr;
        for (Episode& e : m_episodes)
            if (e.point == point && e.reMold && !e.done())
                pending = &e;
        if (kind == Kind::ReMold && pending)
            own.opening = pending->opening;
        bool ofItsOwn = !dets.empty();
        for (const Detection& d : dets) {
            // The safety door's check is one of the re-detections: "Started by its input (the
            // cameras streaming), the re-detections (the safety door's, ...) judge only pictures
            // their cameras delivered after they were asked".
            if (door && !m_settings.external && d.frame <= doorClosing.base[d.camera])
                return breach(2, "the safety door's check judges a picture from before the door closed",
                              QString("point %1: %2").arg(point).arg(pictures(dets)));
            if (kind == Kind::Operator) {
                // "No point is judged on pictures of another opening": whichever pictures a
                // re-detection takes, they are of one opening.
                if (d.picture.opening != dets.front().picture.opening)
                    return breach(2, "a re-detection judges pictures of two openings",
                                  QString("point %1: %2").arg(point).arg(pictures(dets)));
                if (m_settings.external && !m_opAskDoor) {
                    // The pictures of the opening under way; once the mould closed on the alarm's
                    // opening, the first ones the cameras deliver (of the opening under way then).
                    if (d.picture.opening <= 0 || d.picture.opening != openingNow())
                        return breach(2, "a re-detection judges pictures of another opening than the one under way",
                                      QString("point %1 in opening %2: %3")
                                          .arg(point)
                                          .arg(openingNow())
                                          .arg(pictures(dets)));
                    if (d.frame <= m_opAskBase[d.camera])
                        use(Exception::JudgedAtOnceOnTheOpeningsPictures);
                } else if (d.frame <= m_opAskBase[d.camera]) {
                    return breach(2,
                                  m_opAskDoor ? "the safety door's re-detection judges a picture from before its edge"
                                              : "a re-detection judges a picture from before it was asked",
                                  QString("point %1: %2").arg(point).arg(pictures(dets)));
                }
                if (d.picture.opening != m_alarmOpening)
                    use(Exception::OperatorsReDetectionThroughAClosing);
                continue;
            }
            if (d.picture.opening == own.opening)
                continue;
            ofItsOwn = false;
            if (kind == Kind::Slot && !m_settings.external && d.picture.opening == 0 && own.opening != 0
                && own.opening == m_closedOpening && (m_runningAtClosing & (1 << slot))) {
                use(Exception::TakenAsTheMachinesTimingHasIt);
                continue;
            }
            const QString whose = d.picture.opening < 0 ? QString("no picture")
                : d.picture.opening == 0               ? QString("pictures of the closed mould")
                : d.picture.opening > own.opening      ? QString("pictures of a later opening")
                                                       : QString("pictures of an earlier opening");
            return breach(2,
                          QString(door                 ? "the safety door's check judges %1"
                                  : kind == Kind::Slot ? "a point is judged on %1"
                                                       : "a Re-Mold re-detection judges %1")
                              .arg(whose),
                          QString("slot %1, point %2 of opening %3 judged %4 on %5")
                              .arg(slot)
                              .arg(point)
                              .arg(own.opening)
                              .arg(ok ? "OK" : "NG")
                              .arg(pictures(dets)));
        }
        if (kind == Kind::Operator)
            m_opAskPending = false;

        // Rule 4: once an opening, re-detections aside.
        if (kind == Kind::Slot) {
            if (again) {
                use(Exception::JudgedAgainAfterACameraCameBack);
                // "the cycle is counted once: judged NG then, the NG alarms and is counted (not as
                // a second cycle)"
                if (gAllCycleNum[0] != m_seenCycles)
                    return breach(3, "the mould point judged again counts a second cycle",
                                  QString("point %1: cycles %2, before %3")
                                      .arg(point)
                                      .arg(gAllCycleNum[0])
                                      .arg(m_seenCycles));
            } else if (door) {
                use(Exception::TheSafetyDoorsCheck);
                // "the cycle is counted once (...); so is an NG of the safety door's check of a
                // mould point already judged in the cycle"
                const auto judged = m_judgedIn.find(std::make_pair(own.segment, point));
                if (!ok && role(point) == 1 && judged != m_judgedIn.end() && judged->second > 0
                    && gAllCycleNum[0] != m_seenCycles)
                    return breach(3, "the safety door's NG of a mould point judged in the cycle counts a second cycle",
                                  QString("point %1: cycles %2, before %3")
                                      .arg(point)
                                      .arg(gAllCycleNum[0])
                                      .arg(m_seenCycles));
            } else {
                const auto key = std::make_pair(own.segment, point);
                if (++m_judgedIn[key] > 1)
                    return breach(4,
                                  m_blipSegment == own.segment
                                      ? "a point is judged twice in one opening, an off shorter than a closing between"
                                      : "a point is judged twice in one opening",
                                  QString("point %1 of opening %2 judged %3 times")
                                      .arg(point)
                                      .arg(own.opening)
                                      .arg(m_judgedIn[key]));
                if (m_segmentsOf[own.opening].size() > 0 && !m_segmentsOf[own.opening].count(own.segment))
                    use(Exception::StartIntoTheOpenMould);
                m_segmentsOf[own.opening].insert(own.segment);
            }
        }

        // The mould point's last verdict, for the releases (rule 1): on pictures of the opening under
        // way, whichever slot judged it.
        bool ofTheOpening = !dets.empty();
        for (const Detection& d : dets)
            ofTheOpening = ofTheOpening && d.picture.opening == openingNow();
        if (role(point) == 1 && !dets.empty()) {
            m_mouldVerdict = MouldVerdict{true, m_segment, ok, ofTheOpening};
            if (m_mouldVerdict.ok && m_mouldVerdict.own && openingNow() != 0)
                m_justified = true;
        }

        // An NG alarm this verdict ended (an answer's, the safety door's, the clearing's): the
        // release in its word is the alarm's way on.
        m_verdictResolvedAlarm = m_alarmUp && !alarmStands();
        m_alarmUp = alarmStands();

        // Rule 3: the NG's alarm, record entry and count.
        m_lastVerdictOk = ok && ofItsOwn;
        m_lastVerdictRole = role(point);
        m_lastVerdictOwn = ofItsOwn;
        const bool reMoldAsked = std::exchange(m_reMoldAsked, false);
        if (kind == Kind::Slot && !ok) {
            Episode e;
            e.opening = own.opening;
            e.point = point;
            e.alarmWanted = !m_settings.pulse && !(role(point) == 1 && m_settings.mouldNgPulse);
            e.reMold = reMoldAsked;
            e.door = door;
            e.step = m_step;
            e.at = now();
            m_episodes.push_back(e);
        } else if (kind == Kind::ReMold && pending) {
            // Judged OK its NG is gone; judged NG with the re-detections spent, its alarm came.
            if (ok)
                pending->resolved = true;
            if (ok || hooks.alarmStarts.size() > m_seenAlarms)
                pending->reMold = false;
        }
        reconcile();
    }

    void onAlarmStart()
    {
        m_alarmUp = true;
        for (Episode& e : m_episodes)
            if (e.reMold && !e.done() && e.point != host.currentDetect)
                e.otherAlarm = true;
        // "An NG alarm keeps its opening whole": its other points stay the opening's, and run on
        // its pictures once it is resolved with the mould open.
        m_alarmOpening = openingNow();
        m_alarmWhileAsked = m_opAskPending;
        m_opAskPending = false;
    }

    // The record entries of NG alarms ("Camera 1 Alarm"), and of NGs whose Re-Mold re-detection
    // Stop Detection ended ("Camera 1 NG while detection was stopped: no alarm").
    QStringList alarmEntries() const
    {
        QStringList found;
        for (const QString& r : hooks.records)
            if (r.endsWith(mouldcycle::text(152)))
                found << r;
        return found;
    }
    QStringList stoppedEntries() const
    {
        return hooks.records.filter(mouldcycle::text(774).section(QStringLiteral("%1"), 1));
    }

    // The alarms, record entries and NG counts since the last look, each given to the NG it is
    // for; one left over is a second one, or one without its NG.
    void reconcile()
    {
        const int alarms = hooks.alarmStarts.size();
        const int entries = alarmEntries().size();
        const int stoppedNgs = stoppedEntries().size();
        const int counts = gSyncNGNum;
        int newAlarms = alarms - m_seenAlarms, newEntries = entries - m_seenEntries, newCounts = counts - m_seenCounts;
        int newStopped = stoppedNgs - m_seenStopped;
        m_seenAlarms = alarms;
        m_seenCycles = gAllCycleNum[0];
        m_seenEntries = entries;
        m_seenStopped = stoppedNgs;
        m_seenCounts = counts;
        // Recorded while a stop or a start is carried out (its end of the alarm standing looks here
        // first).
        if (m_pressing && newStopped > 0)
            stopEndsReMolds();
        for (Episode& e : m_episodes) {
            if (e.resolved || e.reMold)
                continue;
            if (newCounts > 0 && e.counts == 0) {
                ++e.counts;
                --newCounts;
            }
            if (e.stopped) {
                if (newStopped > 0 && e.entries == 0) {
                    ++e.entries;
                    --newStopped;
                }
                continue;
            }
            if (!e.alarmWanted && !e.beside)
                continue;
            if (newAlarms > 0 && e.alarms == 0 && !e.beside) {
                ++e.alarms;
                --newAlarms;
            }
            if (newEntries > 0 && e.entries == 0) {
                ++e.entries;
                --newEntries;
            }
        }
        if (newAlarms > 0)
            return breach(3, "an alarm without an NG of its own",
                          QString("%1 alarm(s) more than the NGs judged%2")
                              .arg(newAlarms)
                              .arg(m_alarmWhileAsked ? ", the operator's re-detection of an earlier alarm waiting"
                                                     : ""));
        if (newEntries > 0)
            return breach(3, "an alarm's record entry without an NG of its own", alarmEntries().join(" | "));
        if (newStopped > 0)
            return breach(3, "an NG recorded as stopped without an NG of its own", stoppedEntries().join(" | "));
        if (newCounts > 0)
            return breach(3, "an NG counted without an NG of its own", QString("NG count %1").arg(counts));
        // "A Re-Mold re-detection belongs to its opening's NG, and that NG is never dropped." An
        // NG alarm of another point holds it ("A Re-Mold re-detection of another point's NG, asked
        // or still to be asked, is held with them"), through the alarm and until it is asked again;
        // otherwise, once no alarm stands, the cycle still has it to ask, or it ended and its NG
        // stood (the log says so).
        for (const Episode& e : m_episodes) {
            if (!e.reMold || e.done() || (alarmStands() && !e.otherAlarm))
                continue;
            const Opening& o = cycle->opening();
            if (!o.reMoldPending() && !(e.otherAlarm && o.reMoldHeld == e.point))
                return breach(3, reMoldDropped(e),
                              QString("the NG of point %1 judged at step %2").arg(e.point).arg(e.step));
        }
        m_episodes.erase(std::remove_if(m_episodes.begin(), m_episodes.end(),
                                        [](const Episode& e) { return e.done() && !e.reMold; }),
                         m_episodes.end());
    }

    // An NG of the opening whose input fell (or that closed) whose Re-Mold re-detection is still
    // to come: it ends there, and its NG stands.
    // NGs judged before the moment before (the input's fall); with the mould closed, every NG of
    // the closed opening ("A mould point judged NG once the input of its opening fell starts no
    // re-detection on pictures of the closed mould").
    // One its alarm holds is not asked while its input is off: it waits for the input back on or
    // for the closing ("the points a camera or its alarm held ... run only with the input back on;
    // the closing ends them"), which ends it beside the alarm.
    void checkReMoldEnded(const char* why, qint64 before = -1)
    {
        reconcile();
        const int opening = m_mould == Mould::Closed ? m_closedOpening : m_opening;
        for (const Episode& e : m_episodes)
            if (e.reMold && !e.done() && e.opening == opening && (before < 0 || (e.at < before && !e.otherAlarm)))
                return breach(3,
                              QString(e.otherAlarm ? "a Re-Mold re-detection held by an NG alarm outlasts %1"
                                                   : "a Re-Mold re-detection outlasts %1")
                                  .arg(why),
                              QString("the NG of point %1 judged at step %2").arg(e.point).arg(e.step));
    }

    // "A Re-Mold re-detection of another point's NG ... asked again once the alarm is resolved with
    // the mould open": a pass that finds no alarm standing (nor the production-count stop) and the
    // opening's input on asks it; with a camera away, once every camera delivers ("a point a camera
    // holds too runs again only once every camera delivers as well").
    void checkHeldReMoldAskedAgain()
    {
        const Opening& o = cycle->opening();
        bool away = (host.fresh.stalled & ((1 << kCameras) - 1)) != 0;
        for (int c = 0; c < kCameras; ++c)
            away = away || !set[c]->cameraAlive;
        if (o.reMoldHeld < 0 || alarmStands() || m_mould != Mould::Open || !(m_inputs & startInputs())
            || host.runState != RunState::Detecting || host.productionAlarm || away)
            return;
        breach(3, "a Re-Mold re-detection held by an NG alarm is not asked again once the alarm is resolved",
               QString("point %1, the mould open").arg(o.reMoldHeld));
    }

    static QString reMoldDropped(const Episode& e)
    {
        return e.otherAlarm ? QStringLiteral("an NG alarm of another point drops a Re-Mold re-detection")
                            : QStringLiteral("a Re-Mold re-detection is dropped");
    }

    void endOfStep()
    {
        settle();
        if (m_breach)
            return;
        reconcile();
        for (const Episode& e : m_episodes) {
            if (e.done() || e.reMold)
                continue;
            if (!e.alarmWanted && e.alarms > 0)
                return breach(3, "an NG raises an alarm in a style without one", QString("point %1").arg(e.point));
            const QString what = e.stopped ? QString("record entry %1, NG count %2").arg(e.entries).arg(e.counts)
                : e.alarmWanted
                ? QString("alarm %1, record entry %2, NG count %3").arg(e.alarms).arg(e.entries).arg(e.counts)
                : QString("NG count %1").arg(e.counts);
            const QString whose = e.door ? QStringLiteral("the safety door's check's NG") : QStringLiteral("an NG");
            const QString why = e.stopped ? QStringLiteral("an NG whose re-detection the stop ended ends without its "
                                                           "entry or count")
                : e.alarms > 0 && e.counts == 0  ? whose + " is not counted"
                : e.alarms == 0 && e.counts == 0 ? whose + " ends without its alarm and count"
                                                 : whose + " ends without its alarm or record entry";
            return breach(3, why,
                          QString("point %1 of opening %2, judged NG at step %3: %4")
                              .arg(e.point)
                              .arg(e.opening)
                              .arg(e.step)
                              .arg(what));
        }
        watch();
    }

    // ---- rule 1: the releases ----

    struct MouldVerdict
    {
        bool set = false;
        int segment = 0;
        bool ok = false;
        bool own = false;
    };

    void onWord()
    {
        const bool held = (word() & 1) != 0;
        if (held && m_holds == QLatin1String("none"))
            breach(5, "the clamp is held by no hold the log names", QString("word 0x%1").arg(word(), 0, 16));
        if (!held && m_held) {
            onRelease();
            m_answerLeftCameraHold = false;
        }
        m_verdictResolvedAlarm = false;
        m_held = held;
        if (held)
            m_heldInOpening = true;
        watch();
    }

    static QStringList holdNames(const QString& holds)
    {
        QStringList names;
        int depth = 0;
        QString current;
        for (const QChar ch : holds) {
            if (ch == '(')
                ++depth;
            if (ch == ')')
                --depth;
            if (ch == ',' && depth == 0) {
                names << current.trimmed();
                current.clear();
                continue;
            }
            current += ch;
        }
        if (!current.trimmed().isEmpty())
            names << current.trimmed();
        return names;
    }

    void onRelease()
    {
        ++m_releases;
        if (m_mould != Mould::Open && m_mould != Mould::Early) {
            // The mould closed (or closing): nothing of it to judge, unless a mould alarm stands.
            if (alarmStands() && role(host.currentDetect) == 1 && !m_settings.mouldNgPulse)
                breach(1, "released while a mould NG alarm stands", QString("holds before: %1").arg(m_previousHolds));
            return;
        }
        if (alarmStands() && role(host.currentDetect) == 1 && !m_settings.mouldNgPulse)
            return breach(1, "released while a mould NG alarm stands",
                          QString("holds before: %1").arg(m_previousHolds));
        if (host.operatorStopped() || m_unchecked == m_opening)
            return;
        if ((m_answering || m_verdictResolvedAlarm) && !alarmStands())
            return;
        if (m_mouldVerdict.set && m_mouldVerdict.segment == m_segment && m_mouldVerdict.ok && m_mouldVerdict.own)
            return;
        // Holds whose way on needs no verdict: a pulse's time, the start's first pass, a camera
        // back, a point's wait that its verdict ended.
        const QStringList before = holdNames(m_previousHolds);
        bool noVerdictNeeded = !before.isEmpty();
        for (const QString& h : before) {
            const bool pulse = h.startsWith("pulse");
            // "when that pass started a cycle (the mould left open), that cycle's mould verdict (in
            // pulse style the first pass)"
            const bool firstPass = h == QLatin1String("start (until its first pass read the inputs)")
                || (h.startsWith("start") && m_settings.pulse);
            const bool cameras = h.startsWith("cameras") && camerasBack(h);
            if (cameras && m_answerLeftCameraHold)
                use(Exception::CameraBackAfterTheAnswer);
            // "Such a point delays a release; it prohibits nothing that is released": its verdict
            // releases unless it holds. Outside plain level style the cycle holds nothing from its
            // start, and a product NG there may hold nothing (under Pre-Cut, say); a mould NG holds.
            const bool waited = h.startsWith("none (the release waits for")
                && (m_lastVerdictOk || (!m_settings.holdsFromTheStart() && m_lastVerdictRole == 0));
            if (waited && !m_lastVerdictOk)
                use(Exception::ReleasedFromTheStartOnlyInLevelStyle);
            noVerdictNeeded = noVerdictNeeded && (pulse || firstPass || cameras || waited);
        }
        if (noVerdictNeeded)
            return;
        breach(1, "released in an open mould without an OK of its mould point",
               QString("opening %1; holds before: %2; the mould point's last verdict in it: %3")
                   .arg(m_opening)
                   .arg(m_previousHolds)
                   .arg(!m_mouldVerdict.set || m_mouldVerdict.segment != m_segment ? QString("none")
                        : QString("%1 on %2")
                              .arg(m_mouldVerdict.ok ? "OK" : "NG")
                              .arg(m_mouldVerdict.own ? "its own pictures" : "pictures of another opening")));
    }

    // The cameras a camera hold names are back (alive, and delivering when started by input); a
    // hold that waits for what it held to be judged again waits for an OK verdict on own pictures.
    bool camerasBack(const QString& hold) const
    {
        static const QRegularExpression named("camera (\\d)");
        if (hold.contains("until"))
            return m_lastVerdictOwn;
        for (auto it = named.globalMatch(hold); it.hasNext();) {
            const int c = it.next().captured(1).toInt() - 1;
            if (c < 0 || c >= kCameras || !set[c]->cameraAlive || (!m_settings.external && !devices[c]->streaming))
                return false;
        }
        return true;
    }

    // At the closing, in plain level style: an opening the program could see, with no hold in it
    // and no way on, went unchecked.
    void releasedAtTheClosing()
    {
        if (!m_settings.holdsFromTheStart()) {
            if (!m_held)
                use(Exception::ReleasedFromTheStartOnlyInLevelStyle);
            return;
        }
        if (m_held || m_heldInOpening || m_justified || m_unchecked == m_opening
            || host.runState != RunState::Detecting)
            return;
        // The input on for as long as a closing takes, at least once: the program could take it.
        const qint64 longestOn = m_inputOnSince < 0 ? m_longestOn : std::max(m_longestOn, now() - m_inputOnSince);
        const bool sawIt = longestOn >= m_settings.closingMs() + 100;
        if (!sawIt)
            return;
        breach(1, "an opening closes unchecked, the clamp released all through it",
               QString("opening %1; holds: %2").arg(m_opening).arg(m_holds));
    }

    // ---- rule 5: nothing held for good ----

    void checkHoldNames()
    {
        static const QStringList table = {"cycle", "cut", "start", "cameras", "pulse", "production", "stop",
                                          "no parameters"};
        if (m_holds == QLatin1String("none") || m_holds.startsWith("none (the release waits for "))
            return;
        for (const QString& h : holdNames(m_holds)) {
            const QString name = h.section(" (", 0, 0);
            if (!table.contains(name))
                return breach(5, "a hold the table does not name", m_holds);
            if (!h.contains('('))
                return breach(5, "a hold without its cause", m_holds);
        }
    }

    // The screen shows why the clamp is held: an alarm, a warning, a box.
    bool somethingOnScreen() const
    {
        return alarmStands() || hooks.warningVisible || hooks.lostBoxVisible || hooks.productBoxVisible
            || countdownRuns();
    }
    // "during a cycle nothing but the countdown": a delay counting down is on screen.
    bool countdownRuns() const
    {
        for (QTimer* t : host.delayTimers)
            if (t->isActive())
                return true;
        return false;
    }

    void watch()
    {
        if (m_breach)
            return;
        const bool open = m_mould == Mould::Open || m_mould == Mould::Early;
        const bool quiet = m_held && open && host.runState == RunState::Detecting && !somethingOnScreen();
        if (!quiet) {
            m_quietSince = -1;
            m_waitSince = -1;
            return;
        }
        if (m_quietSince < 0)
            m_quietSince = now();
        const bool waitLine = m_holds.contains("re-detection") || m_holds.contains("the release waits for");
        if (!waitLine)
            m_waitSince = -1;
        else if (m_waitSince < 0)
            m_waitSince = std::max(m_quietSince, m_holdsSince);
        const qint64 iTime = qint64(m_settings.inputTimeout) * 1000;
        // "The missing-input watch ("I-Time") starts again at every cycle start": at the start
        // input's edge, which may come a debounce after the input (the mould opened by its pictures
        // before it is quiet until that input comes, kept pictures waiting for it).
        const qint64 watched = std::max(m_quietSince, m_openedAt);
        if (iTime > 0 && now() - watched > iTime + 300 + m_settings.debounce * 100)
            return breach(5, "a hold with nothing on screen outlasts the I-Time watch",
                          QString("held %1 ms, %2 ms since the start input came: %3")
                              .arg(now() - m_quietSince)
                              .arg(now() - watched)
                              .arg(m_holds));
        const qint64 wait = kPictureWaitMs * std::max(1, m_settings.reMold) + 400;
        if (m_waitSince >= 0 && now() - m_waitSince > wait)
            return breach(5, "a wait for pictures with nothing on screen outlasts the wait a point gets",
                          QString("held %1 ms: %2").arg(now() - m_waitSince).arg(m_holds));
    }

    // ---- bookkeeping ----

    // Stop Detection, a start, an alarm: the points of the cycle in their delays end there. (A
    // safety door closed meanwhile still has its check to come.)
    void clearSlotStarts()
    {
        for (Start& s : m_slotStart)
            s = Start();
    }

    void use(Exception e) { ++m_exceptions[size_t(e)]; }

    void breach(int rule, const QString& what, const QString& detail)
    {
        if (m_breach)
            return;
        m_breach.rule = rule;
        m_breach.what = what;
        m_breach.detail = QString("%1 (at %2 ms, in %3)").arg(detail).arg(now() - m_startedAt).arg(m_cause);
        m_breach.step = m_step;
        m_breach.atMs = now() - m_startedAt;
        m_log << QString("%1 ms [%2] BREACH %3: %4")
                     .arg(now() - m_startedAt)
                     .arg(m_step)
                     .arg(m_breach.signature(), detail);
    }

    Settings m_settings;

public:
    WizardPara para;
    CycleHost host;
    BenchHooks hooks;
    CameraRecord record;
    std::array<ScriptedCamera*, kCameras> devices{};
    std::vector<std::unique_ptr<RecordingChannel>> channels;
    CameraChannels set;
    std::unique_ptr<ControlPort> port;
    std::unique_ptr<MouldCycle> cycle;

private:
    static inline OpeningBench* s_current = nullptr;

    // The bench's view of the mould.
    Mould m_mould = Mould::Closed;
    int m_opening = 0;
    int m_segment = 0;        // the opening record: a new one at each opening, Stop and Start Detection
    int m_closedOpening = 0;
    int m_runningAtClosing = 0;
    qint64 m_inputOnSince = -1;
    qint64 m_openedAt = -1;   // the start input last came on (an off shorter than a closing aside)
    qint64 m_longestOn = 0;   // the longest time the start input stayed on in this opening
    int m_blipSegment = -1;   // the opening record the last off shorter than a closing came in
    int m_inputs = 0;
    int m_pictured = 0;
    int m_scene = 0;          // cameras that see a defect (started by input)
    int m_unchecked = -1;     // the opening the operator let close unchecked
    bool m_valid = true;
    int m_step = -1;
    QString m_cause;
    qint64 m_startedAt = 0;
    int m_passes = 0;
    bool m_answering = false;
    bool m_pressing = false;  // the side bar's Start/Stop Detection pressed, being carried out

    // What the program showed.
    std::map<int, Picture> m_pictures[kCameras];
    int m_lastFrame[kCameras] = {};
    std::vector<Detection> m_detections;
    int m_judgedSlot = -1;
    bool m_judgedAgain = false;
    bool m_judgedDoor = false;
    Start m_slotStart[8];
    std::map<std::pair<int, int>, int> m_judgedIn;
    std::map<int, std::set<int>> m_segmentsOf;
    MouldVerdict m_mouldVerdict;
    bool m_lastVerdictOk = false;
    int m_lastVerdictRole = 0;
    bool m_lastVerdictOwn = false;
    // The safety door's last closing: the frames the cameras had delivered then, the opening.
    struct DoorClosing
    {
        int base[kCameras] = {};
        int opening = -1;
        int segment = -1;
    };
    DoorClosing m_doorLast;
    bool m_reMoldAsked = false;
    bool m_justified = false;
    bool m_held = true;
    bool m_heldInOpening = true;
    QString m_holds = QStringLiteral("start");
    QString m_previousHolds;
    qint64 m_holdsSince = 0;
    qint64 m_quietSince = -1;
    qint64 m_waitSince = -1;
    int m_opAskBase[kCameras] = {};
    bool m_opAskPending = false;
    bool m_opAskDoor = false;     // the waiting re-detection is the safety door's
    int m_alarmOpening = -1;      // the opening the last NG alarm came in
    bool m_alarmWhileAsked = false;
    std::vector<Episode> m_episodes;
    int m_seenAlarms = 0, m_seenEntries = 0, m_seenStopped = 0, m_seenCounts = 0, m_seenCycles = 0;
    bool m_alarmUp = false;             // an NG alarm stood at the end of the last verdict
    bool m_verdictResolvedAlarm = false; // the last verdict ended an NG alarm: its word's release is a way on
    bool m_answerLeftCameraHold = false; // an answer ended its alarm with a camera away

    QStringList m_log;
    int m_verdicts = 0;
    int m_releases = 0;
    Breach m_breach;
    std::array<int, int(Exception::Count)> m_exceptions{};
};

} // namespace openings

#endif // OPENINGBENCH_H
