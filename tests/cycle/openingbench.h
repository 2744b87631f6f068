#ifndef OPENINGBENCH_H
#define OPENINGBENCH_H

// Plays a script of random openings (openingscript.h) against the moulding cycle and checks the
// README's rules of the clamp after every step and at every word the cycle sends:
//   1. output 0 is released only by a way on that the table of holds names for every hold that was
//      in force, and with the mould open (where the style holds the clamp from the cycle start)
//      only after an OK of the mould point of the opening under way, judged on its own pictures;
//      whatever the style, every opening whose mould was open while detection ran has its mould
//      point judged, ends "closed before it was judged", or is held all through;
//   2. every judgement takes only pictures of its own opening;
//   3. every NG judged ends with its alarm, its record entry and its NG count exactly once (or as
//      the README has it for its style), and every count (points, cycles, NG cycles, per camera, the
//      production count, the hour's statistics) follows the points judged, each once in its cycle;
//   4. no point is judged twice in one opening, re-detections aside;
//   5. nothing is held for good: with the mould open, every hold is named in the log and has a way
//      on that the README's table of holds names, a hold with nothing on screen lasts no longer
//      than the I-Time watch or the wait a point gets, a camera is named without pictures only when
//      it delivered none it owed, and Stop Detection with the mould open frees the clamp but for
//      the holds that stay after a stop;
//   6. an answer acts only on the alarm it was pressed for, and Stop Detection's yes only on what
//      stood when its question was asked.
// The bench watches what the program shows (its words, its log lines, its screen hooks, its
// records and counters, what the cameras judged) and keeps its own view of the mould and of each
// picture (the opening it was taken in, good or with a defect, for which points); it does not
// restate the cycle.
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

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <tuple>
#include <memory>
#include <optional>
#include <set>

namespace openings {

constexpr int kMaxCameras = 3;

// A picture as a camera took it: of which openings (two mould-open inputs on: of both; none: the
// closed mould), and the roles whose points see a defect in it.
struct Picture
{
    bool taken = false;  // false: no picture at all
    int ids[2] = {0, 0};
    int defect = 0;      // Step::Roles
    bool beforeAnyInput = false; // taken before any mould-open input came on: its set is told as it is handed over
    bool unseen = false; // a manual check's snapshot in an opening the program saw nothing of

    bool of(int opening) const { return taken && opening > 0 && (ids[0] == opening || ids[1] == opening); }
    bool closedMould() const { return taken && ids[0] == 0 && ids[1] == 0; }
    int newest() const { return std::max(ids[0], ids[1]); }
    QString text() const
    {
        if (!taken)
            return QStringLiteral("no picture");
        if (closedMould())
            return QStringLiteral("the closed mould");
        QString t = QString("opening %1").arg(ids[0] ? ids[0] : ids[1]);
        if (ids[0] && ids[1])
            t += QString(" and %1").arg(ids[1]);
        return t;
    }
};

// A camera device that delivers only what the bench gives it: pictures taken on its trigger
// (pending, in order), or, streaming, a picture of the scene at every grab.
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
    bool reconnect() override
    {
        ++attempts;
        return reachable;
    }
    // A snapshot of the software trigger (a manual check): what it sees now.
    void softTrigger() override
    {
        if (reachable && scene && triggered)
            pending.push_back(scene());
    }
    bool grab(uchar* buffer) override
    {
        if (!buffer)
            return false;
        if (!pending.empty()) {
            // The newest picture taken since the last grab: a camera hands over its latest frame.
            delivered = pending.back();
            pending.clear();
        } else if (streaming && scene) {
            delivered = scene();
        } else {
            return false;
        }
        std::memset(buffer, 128, kWidth * kHeight);
        return true;
    }

    std::deque<Picture> pending;           // taken, not yet grabbed (the newest is handed over)
    bool streaming = false;                // started by input: a picture at every grab
    bool triggered = false;                // external trigger: a picture on a trigger only
    std::function<Picture()> scene;        // what a picture taken now shows
    bool reachable = true;                 // a reconnection attempt succeeds
    int attempts = 0;                      // reconnection attempts made
    Picture delivered;                     // the picture of the last grab
};

// The screen's hooks of the bench: the verdict's end reported, the safety door's path carried out
// as the ROI editor carries it out (its "Re-detected", its "Don't Detect" for every camera), and
// the hour's statistics as the window hands them on.
struct BenchHooks : RecordingHooks
{
    std::function<void()> onVerdict;
    std::function<void()> onReCheck;
    std::function<void()> onNotCheck;
    std::function<void(int)> onAlarmStart;
    std::function<void(bool)> onStatistics;  // true: taken back
    std::function<void(const QString&)> onRecord;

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
            onAlarmStart(d);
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
    void insertRecord(const QString& text) override
    {
        RecordingHooks::insertRecord(text);
        if (onRecord)
            onRecord(text);
    }
    void addStatistics() override
    {
        RecordingHooks::addStatistics();
        if (onStatistics)
            onStatistics(false);
    }
    void takeBackStatistics() override
    {
        RecordingHooks::takeBackStatistics();
        if (onStatistics)
            onStatistics(true);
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
    // clamp from its start, so only there is a release in an open mould before its mould's OK a
    // breach.
    ReleasedFromTheStartOnlyInLevelStyle,
    // ""Don't Detect" for every camera, and the automatic clearing, end the NG alarm whatever a
    // re-detection of it left waiting; a camera away then holds the clamp on its own, named, and the
    // hold lifts once it delivers again, without the mould point being judged again.": a release in
    // the open mould once a camera is back, after such an answer, with no OK of the mould point.
    CameraBackAfterTheAnswer,
    // "The closing ends, in both triggers, what of the opening has not started: its stages not yet
    // entered" and "while a point's delay runs, new edges are not taken": on a machine whose mould
    // point an input of its own starts (a mould stage's, the standard machine's separate signal in
    // semi-auto; without semi-auto input 0), an opening in which that input never came, or came while
    // a delay ran, has no mould point to judge.
    ItsMouldPointsInputNotTaken,
    // "When templates were learnt (resampling), the region check is asked after the step; until it
    // has run, no cycle starts and the learning's hold stays." and "End Set judges the current step
    // again and releases only what that verdict releases": the learnt step's verdict (the learnt
    // templates, no picture detected) is the learning hold's way on.
    TheRegionCheckJudgesTheLearntStep,
    // "A manual check is refused, with a message of its own, while any point of the running cycle is
    // in its delay, waits for its pictures or is held": a manual check judges its point outside the
    // cycle, on the pictures its snapshot took, as often as the operator asks.
    TheManualCheck,
    // "A start (...) releases nothing before its first pass has read the inputs. An input that starts
    // a cycle and is on already (the mould left open) starts that cycle": a start whose first pass
    // reads the mould-open input in an off shorter than a closing finds the mould closed, and
    // releases; the input back on then starts its cycle.
    TheInputReadOffInAShortOff,
    // "When templates were learnt (resampling), the region check is asked after the step; until it
    // has run, no cycle starts and the learning's hold stays" and "The editor opened from the cycle
    // judges on its End Set": an opening while the region check (its login, its editor) is still to
    // come is not judged; where the style sets no learning's hold, it is released all through.
    OpenedWhileTheRegionCheckIsDue,
    // "a manual check's snapshot, taken with the mould-open inputs off, is of the closed mould":
    // under the external trigger, in an opening the machine's trigger began with the inputs off and
    // none of whose pictures reached the program (every camera cut off as it came, or what one took
    // lost with it before a pass took it in), the snapshot is the closed mould's to the program, and
    // the opening's cycle names the camera silent once its input comes.
    TheSnapshotOfAnOpeningTheProgramDidNotSee,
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
                                        "a camera back after the answer that resolved its alarm",
                                        "its mould point's input not taken",
                                        "the region check judges the learnt step",
                                        "the manual check",
                                        "the mould-open input read in a short off",
                                        "opened while the region check is due",
                                        "the snapshot of an opening the program did not see"};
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
        // Kept for the process's life (removed at its end): the channels of every sequence load from
        // them.
        static const FileCamChannels files;
        static const ScopedEnv tty("MOULDMON_TTY", "/nonexistent/boardsim-tty");
        static const QtMessageHandler previous = qInstallMessageHandler(&logTap);
        Q_UNUSED(files);
        Q_UNUSED(tty);
        Q_UNUSED(previous);
    }

    explicit OpeningBench(const Settings& s) : m_settings(s), m_cameras(std::clamp(s.cameras, 1, kMaxCameras))
    {
        s_current = this;
        m_startedAt = VirtualTime::nowMs();
        for (int i = 0; i < WizardPara::kPasswordIndex; ++i)
            para[i] = 0;
        gpWPara = &para;
        resetCycleGlobals(m_cameras);
        gisReTrain = gisReShape = false;
        gisSafeDoorOpen = false;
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
        hooks.onAlarmStart = [this](int d) { onAlarmStart(d); };
        hooks.onReCheck = [this] { doorAnswer(true); };
        hooks.onNotCheck = [this] { doorAnswer(false); };
        hooks.onStatistics = [this](bool back) { onStatistics(back); };
        hooks.onCheckArea = [this] { onCheckArea(); };
        hooks.onRecord = [this](const QString& text) { onRecord(text); };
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
        gFromTrain = 0;
        s_current = nullptr;
        // The templates a resampling learnt go with the sequence: the next one starts from none.
        if (m_resampled || m_everResampled)
            for (int c = 0; c < kMaxCameras; ++c)
                for (int d = 0; d < 8; ++d)
                    QFile::remove(QString("./cammer%1%2/template0.bmp").arg(c + 1).arg(d + 1));
    }

    OpeningBench(const OpeningBench&) = delete;
    OpeningBench& operator=(const OpeningBench&) = delete;

    // Plays the steps, checking the rules, until the first breach; then, unless one came, the end of
    // every sequence: Stop Detection with the mould open, and the clamp free but for the holds that
    // stay after a stop. That breach (none: rule 0).
    Breach play(const std::vector<Step>& steps)
    {
        for (size_t i = 0; i < steps.size() && !m_breach; ++i) {
            m_step = int(i);
            m_cause = steps[i].text();
            act(steps[i]);
            endOfStep();
        }
        if (!m_breach) {
            m_step = int(steps.size());
            m_cause = "the end: Stop Detection with the mould open";
            finish();
        }
        return m_breach;
    }

    // The steps kept to what the generator plays (an input of another machine, a step of the other
    // trigger): a shrunk sequence that breaks them is not taken.
    bool valid() const { return m_valid; }
    const std::array<int, int(Exception::Count)>& exceptionsUsed() const { return m_exceptions; }
    // What the sequence drew, as far as the faults still open are told apart by it (Shape bits).
    enum Shape {
        TwoOpeningsAtOnce = 1,      // a mould-open input came on with another one on, or within a closing of its fall
        PicturesBeforeTheInput = 2, // under the external trigger, pictures taken before the mould-open input came
        ManualCheck = 4,            // a manual check
        ShortOff = 8,               // an off shorter than a closing
        PictureAtAReopening = 16,   // under the external trigger, a picture taken with every mould-open input off while the program had its camera lost
        SetInAnAlarm = 32,          // ... before any mould-open input, a set of pictures begun during an NG alarm
    };
    int shapes() const { return m_shapes; }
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
    // The attempts to reconnect the camera (from 0) made so far.
    int reconnectAttempts(int camera) const { return devices[camera]->attempts; }

private:
    static constexpr int kDoor = 1 << 1;
    static constexpr qint64 kPictureWaitMs = 500;

    enum class Kind { Slot, ReMold, Operator, Without };

    // The cycle the program started last: its number, its input, its opening, its opening record.
    struct CycleRef
    {
        int id = 0;
        int input = -1;
        int opening = 0;
        int segment = 0;
        int alsoOf = 0; // "separate Detection signal": the other opening its pictures stand for (below)
    };
    // What the counts should be, as the points judged have them.
    struct Tally
    {
        int all[kMaxCameras] = {}, fail[kMaxCameras] = {}, allCycle[kMaxCameras] = {}, failCycle[kMaxCameras] = {};
        int syncNg = 0, syncNgCycle = 0;
        int okMould = 0;
    };
    // The cycle's counting: roles counted, cameras NG in it, roles counted OK.
    struct CycleCount
    {
        bool counted[2] = {};
        int ngCameras = 0;
        bool okCounted[2] = {};
    };
    struct StatisticsRecord
    {
        int point = 0;
        int ngCameras = 0;
        bool back = false;
        bool operator==(const StatisticsRecord& o) const
        {
            return point == o.point && ngCameras == o.ngCameras && back == o.back;
        }
        bool operator!=(const StatisticsRecord& o) const { return !(*this == o); }
    };
    // The answer being carried out: the alarm it was pressed for and that alarm's point.
    struct AnswerFor
    {
        bool active = false;
        int alarm = 0;
        int point = -1;
    };


    // Where a point of the cycle starts from: its opening, the opening record (segment) and the
    // cycle it belongs to.
    struct Start
    {
        bool set = false;
        int opening = 0;
        int segment = 0;
        int cycle = 0;
    };
    struct Detection
    {
        int camera = 0;
        int frame = 0;
        int point = 0;
        Picture picture;
        bool inAlarm = false;
    };
    // An NG judged, from its verdict until its alarm, record entry and count (or its style's end).
    struct Episode
    {
        int opening = 0;
        int point = 0;
        int cameras = 0;         // its cameras NG
        bool alarmWanted = true;
        bool reMold = false;     // its Re-Mold re-detection is to come
        bool resolved = false;   // its re-detection judged OK: no alarm, no count
        bool stopped = false;    // Stop Detection ended its re-detection: its entry and count, no alarm
        bool door = false;       // the safety door's check
        bool again = false;      // the point judged again in its cycle: its NG counts, not a second cycle
        // An NG alarm of another point came while its re-detection was to come: that alarm holds the
        // re-detection until it is asked again (once the alarm is resolved with the mould open).
        bool otherAlarm = false;
        // The mould closed while the alarm held its re-detection: its entry and count, no alarm.
        bool beside = false;
        int alarms = 0, entries = 0, counts = 0;
        bool countWanted = true; // its NG is counted (not when its point was counted in the cycle already)
        int step = 0;
        qint64 at = 0;           // judged; once an alarm held its re-detection, asked again
        bool done() const
        {
            if (resolved)
                return true;
            const bool counted = counts >= 1 || !countWanted;
            if (stopped || beside)
                return entries >= 1 && counted;
            return alarmWanted ? alarms >= 1 && entries >= 1 && counted : counted;
        }
    };

    // A mould-open input as the bench drives it: its level, since when, and the opening it belongs to.
    struct Level
    {
        bool on = false;
        qint64 onSince = -1;
        qint64 offSince = -1;
        int opening = 0;
    };
    // An opening of the mould as the bench sees it, from its first input (or picture) to its closing.
    struct Track
    {
        int id = 0;
        int inputs = 0;            // the inputs that were on in it
        qint64 begun = 0;
        qint64 closedAt = -1;      // every input of it off as long as a closing takes since then
        qint64 longestOn = 0;      // the longest time one input stayed on in it
        bool seen = false;         // an input on long enough for the program to take its edge
        bool detected = false;     // detection ran (not stopped by the operator) while it was seen open
        bool judged = false;       // its mould point judged (or ended "closed before it was judged")
        bool mouldOk = false;      // ... its last mould verdict OK, on its own pictures
        bool released = false;     // the clamp released while it was seen open and detection ran
        bool stopped = false;      // Stop Detection (or a start) came while it was open
        bool unchecked = false;    // the operator let it close unchecked
        bool mouldInputCame = false;    // the input that starts its mould point came (machines where another does)
        bool mouldInputDropped = false; // ... its edge not taken, a delay or a point running
        bool alarmAnswered = false; // an NG alarm of it was answered (its way on)
        bool checked = false;      // the closing's rule was checked on it
        bool cycleBegun = false;   // a cycle of it started
        bool cycleStopped = false; // ... and Stop Detection ended it, none begun since
        bool doorDue = false;      // the safety door closed in it: its check of the mould is due
        qint64 doorClosedAt = -1;  // ... since then
        qint64 doorTakenAt = -1;   // ... its edge taken then (a debounce after): a mould OK from before
                                   // the door no longer releases from that moment on
        bool releasedAfterDoor = false; // the clamp released while that check was due
        int doorBase[kMaxCameras] = {}; // the cameras' frames before the pass that read that closing
        bool doorDueBefore = false;           // ... as they were before that closing (a closing shorter
        bool releasedAfterDoorBefore = false; // than its debounce takes its check back)
        bool blipped = false;      // an off shorter than a closing came in it
        bool regionCheckDue = false; // the region check after a learning was still to come while it was open
        int runningAtFall = 0;     // the delays that ran when its last input fell, bit per slot
        qint64 fellAt = -1;        // ... and when
        int segment = 0;           // its opening record
    };

    static int bit(int input) { return bitOf(input); }
    // The inputs that start the mould's point (its slot).
    int mouldInputs() const
    {
        const Settings& s = m_settings;
        if (s.type == 0)
            return s.semiAuto ? bit(2) : bit(0);
        if (s.type == 1)
            return s.moldSelect == 0 ? bit(2) : s.moldSelect == 1 ? bit(3) : bit(2) | bit(3);
        return s.semiAuto ? bit(2) : startInputs();
    }
    // The cycle of the opening holds the clamp from its start: in plain level style, and with
    // "separate Detection signal" only the cycle input 2 starts.
    bool heldFromTheStart(const Track& t) const
    {
        return m_settings.holdsFromTheStart() && (!m_settings.separate || (t.inputs & bit(2)));
    }
    // The mould's point is started by an input of its own, not by the edge that starts the cycle.
    bool mouldByItsOwnInput() const { return m_settings.stageInput() >= 0 || m_settings.separate; }
    int startInputs() const { return m_settings.startInputs(); }
    int allCameras() const { return (1 << m_cameras) - 1; }

    // ---- the program as the settings have it ----

    void configure()
    {
        const Settings& s = m_settings;
        para.extTrigger = s.external ? 1 : 0;
        para.semiAuto = s.semiAuto ? 1 : 0;
        para.separateSignal = s.separate ? 1 : 0;
        para.okNgPulse = s.pulse ? 1 : 0;
        para.preCut = s.preCut;
        para.cutClampOnAlarm = s.cutOnAlarm ? 1 : 0;
        para.ngMoldClose = s.mouldNgPulse ? 1 : 0;
        para.clampPulse = s.clampPulse;
        para.cutClampTimed = s.timedCut ? 1 : 0;
        para.reMoldTimes = s.reMold;
        para.debounceTime = s.debounce;
        para.doorTrigger = s.doorTrigger ? 1 : 0;
        para.ngSkipRecheck = s.skipAfterDoor ? 1 : 0;
        para.doorClearsAlarm = s.doorLifts ? 1 : 0;
        para.ngReleaseOut = s.clearing > 0 ? 1 : 0;
        para.out4Pulse = s.clearing;
        para.inputTimeout = s.inputTimeout;
        para.prodDetectOn = s.productOff ? 0 : 1;
        para.useStatistics = s.statistics ? 1 : 0;
        para.okMoldLimit = s.okLimit;
        para.noEjectorCtrl = s.noEjector ? 1 : 0;
        para.ngEjectorPulse = s.ejectorPulse ? 1 : 0;
        para.cutEjectorOnAlarm = s.cutEjectorOnAlarm ? 1 : 0;
        para.cutEjectorTimed = s.timedEjector ? 1 : 0;
        para.cutEjectorOnClamp = s.ejectorOnClamp ? 1 : 0;
        para.ejectorPulse = s.ejectorP;
        para.stopClampOnStop = s.stopClamps ? 1 : 0;
        para.cameraLostBox = s.lostBox ? 1 : 0;
        for (int i = 0; i < 8; ++i)
            para.inInvert[i] = (s.invert >> i) & 1;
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
        for (int c = 0; c < m_cameras; ++c) {
            CameraChannel::Setup setup = FileCamChannels::setup(c);
            setup.points = std::max(gDNum, 2);
            setup.templates = 1;
            setup.colour = false;
            setup.context.para = &para;
            auto* device = new ScriptedCamera;
            device->streaming = !m_settings.external;
            device->triggered = m_settings.external;
            device->scene = [this, c] {
                Picture p = pictureNow(m_scene[c]);
                p.unseen = p.of(m_unseenOpening);
                return p;
            };
            devices[c] = device;
            channels.emplace_back(std::make_unique<RecordingChannel>(setup, device, &record));
            RecordingChannel* ch = channels.back().get();
            set.at[c] = ch;
            QObject::connect(ch, &CameraChannel::grabbed, [this, c, ch] {
                if (ch->frameCount > m_lastFrame[c]) {
                    m_lastFrame[c] = ch->frameCount;
                    Picture picture = devices[c]->delivered;
                    if (picture.beforeAnyInput)
                        picture.ids[0] = setOf(c, picture.ids[0]);
                    m_pictures[c][ch->frameCount] = picture;
                    m_frameAt[c][ch->frameCount] = now();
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
        const bool oneCamera = camera >= 0 && camera < m_cameras;
        switch (st.kind) {
        case Step::Open: {
            int k = st.a;
            if (k < 0) {
                k = s.startInput();
                // With two mould-open inputs, the one that is off.
                for (const int j : {0, 2, 3})
                    if ((startInputs() & bit(j)) && (m_inputs & bit(k)) && !(m_inputs & bit(j)))
                        k = j;
            }
            if (!(startInputs() & bit(k))) {
                m_valid = false;  // an input that opens no mould of this machine
                return;
            }
            if (m_inputs & bit(k))
                return;
            inputOn(k);
            setInputs(m_inputs | bit(k));
            pass();
            return;
        }
        case Step::Off:
        case Step::Close: {
            const int which = st.a < 0 ? m_inputs & startInputs() : m_inputs & startInputs() & bit(st.a);
            if (st.a >= 0 && !(startInputs() & bit(st.a)))
                m_valid = false;
            if (which == 0) {
                // The mould opened by its pictures closes only after its input came on: a mould-open
                // input that never comes is a wiring fault, not a cycle of the machine.
                if (m_early)
                    m_valid = false;
                return;
            }
            inputsOff(which);
            if (st.kind == Step::Close)
                waitForTheClosing();
            return;
        }
        case Step::Blip: {
            const int on = (m_inputs & startInputs()) & (st.b < 0 ? ~0 : bit(st.b));
            if (on == 0)
                return;
            m_blipping = on;
            m_shapes |= ShortOff;
            for (int k = 0; k < 8; ++k)
                if (on & bit(k))
                    m_tracks[m_level[k].opening].blipped = true;
            const qint64 fall = now();
            for (int k = 0; k < 8; ++k)
                if (on & bit(k))
                    inputOff(k);
            setInputs(m_inputs & ~on);
            pass();
            advance(std::min<qint64>(std::max(st.a, 1), s.closingMs() - 1));
            for (int k = 0; k < 8; ++k)
                if (on & bit(k))
                    inputOn(k);
            m_blipping = 0;
            setInputs(m_inputs | on);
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
        case Step::Door: {
            // Opened to reach into the open mould: with the door open the machine does not close.
            if (!mouldOpen())
                m_valid = false;
            // (A closing of the door shorter than its debounce is no edge the program takes: no
            // check of it is due.)
            for (auto& [id, t] : m_tracks)
                if (t.doorTakenAt > now()) {
                    t.doorTakenAt = -1;
                    t.doorDue = t.doorDueBefore;
                    t.releasedAfterDoor = t.releasedAfterDoorBefore;
                }
            setInputs(m_inputs & ~kDoor);
            pass();
            advance(std::max(st.a, 1));
            setInputs(m_inputs | kDoor);
            // The mould checked when the door closes: the check comes in the pass that takes the
            // door's edge (this one without a debounce), before the other inputs. A check judged is
            // of the last closing of the door before it: of the opening the door was opened in,
            // and, started by its input, on the pictures the cameras deliver from that closing on.
            // (With two mould-open inputs on, the door's check is of the opening whose cycle runs: the
            // other one's edge, kept until that cycle's points are done, begins a cycle whose points
            // take pictures from then on, after the door closed.)
            m_doorBefore = m_doorLast;
            m_doorLast.opening = newestOpening();
            // "The one whose cycle ran, else the newest whose input was on": the opening of the cycle
            // that runs, still open (or its input off for less than a closing), the newest or not. (A
            // cycle Stop Detection ended is none that runs: after the next start the other opening's
            // cycle runs, this one's edge kept.)
            if (m_cycle.id > 0 && trackOf(m_doorLast.opening))
                if (const Track* r = trackOf(m_cycle.opening); r && r->closedAt < 0 && (openNow(*r, false) || falling(*r)))
                    m_doorLast.opening = m_cycle.opening;
            m_doorLast.segment = m_segment;
            m_doorLast.cycle = m_cycle.id;
            // (With "separate Detection signal" the other input's opening begun after the press, while
            // the start still waited, is the start's too: the check stays of the opening the door
            // closed in.)
            m_doorLast.ofTheStartsCycle = m_startsCycleToBegin && m_cycle.id == 0
                && (!m_settings.separate || m_doorLast.opening <= m_startsNewest);
            m_doorLast.closedAt = now();
            m_doorLast.checks = s.doorTrigger && host.runState == RunState::Detecting && !host.productionAlarm && !alarmStands();
            // "With "Safety door trigger detection" the safety door's closing (the edge of input 1) has
            // the mould point checked at once, while the opening it is about lasts": a check from
            // before the door releases nothing more.
            if (Track* t = trackOf(m_doorLast.opening); t && s.doorTrigger && t->cycleBegun && openNow(*t, false)
                && host.runState == RunState::Detecting && !host.productionAlarm && !alarmStands())
                {
                    t->doorDueBefore = t->doorDue;
                    t->releasedAfterDoorBefore = t->releasedAfterDoor;
                    t->doorDue = true;
                    t->doorClosedAt = now();
                    t->releasedAfterDoor = false;
                    for (int c = 0; c < m_cameras; ++c)
                        t->doorBase[c] = set[c]->frameCount;
                    // (Once its edge is taken: "The stage inputs (...) and the safety door's input 1
                    // are taken by their edges", a debounce after the closing.)
                    t->doorTakenAt = now() + m_settings.debounce * 100;
                }
            for (int c = 0; c < m_cameras; ++c)
                m_doorLast.base[c] = set[c]->frameCount;
            pass();
            return;
        }
        case Step::Pic: {
            if (!s.external) {
                m_valid = false;
                return;
            }
            if (st.a > m_cameras) {
                m_valid = false;
                return;
            }
            if (!mouldOpen() && !closingOpening()) {
                // The mould has opened: its start input comes after the pictures.
                m_early = newTrack();
                m_shapes |= PicturesBeforeTheInput;
            }
            for (int c = 0; c < m_cameras; ++c) {
                if (st.a != 0 && c != camera)
                    continue;
                // A camera cut off takes no picture.
                if (devices[c]->reachable) {
                    // (The machine's trigger only: a manual check's snapshot is of the opening under
                    // way as the press finds it.)
                    Picture p = pictureNow(st.b);
                    p.beforeAnyInput = !m_inputSeen && m_early != 0 && p.ids[0] == m_early && p.ids[1] == 0;
                    devices[c]->pending.push_back(p);
                    // (Handed over only once the program opened it again; with every mould-open
                    // input off, it may be of the mould closing or of the next opening.)
                    if (!set[c]->cameraAlive && !(m_inputs & startInputs()))
                        m_shapes |= PictureAtAReopening;
                }
            }
            return;
        }
        case Step::Defect:
        case Step::Good:
            if (s.external || !oneCamera) {
                m_valid = false;
                return;
            }
            m_scene[camera] = st.kind == Step::Defect ? m_scene[camera] | st.b : m_scene[camera] & ~st.b;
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
            if (!oneCamera) {
                m_valid = m_valid && camera < kMaxCameras;
                return;
            }
            if (!devices[camera]->reachable)
                return;
            // What it had taken and not yet delivered is lost with it.
            devices[camera]->reachable = false;
            devices[camera]->pending.clear();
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
            pressStartStop(true, st.a);
            return;
        case Step::Start:
            if (hooks.startStopText != mouldcycle::text(136))
                return;
            pressStartStop(st.a != 0, st.b);
            return;
        case Step::ReDetect:
            pressAnswer(st.a, [this](int alarm) { reDetect(false, alarm); });
            return;
        case Step::DontDetect:
            if (!oneCamera)
                return;
            pressAnswer(st.b, [this, camera](int alarm) {
                // The operator shows the camera, then presses "Don't Detect": refused for a camera
                // whose view is OK, and with "Open the safety door to lift the alarm" before the door
                // was opened.
                if (doorMustLift())
                    return;
                host.currentCamera = camera;
                if (set[camera]->cameraOk && host.noCheckResult)
                    return;
                if (cycle->DontDetect(camera, host.currentDetect, alarm))
                    reDetect(false, alarm);
            });
            return;
        case Step::DontDetectAll:
            pressAnswer(st.a, [this](int alarm) {
                if (!doorMustLift())
                    dontDetectAll(alarm);
            });
            return;
        case Step::AddTemp:
            if (!oneCamera)
                return;
            pressAnswer(st.b, [this, camera](int alarm) {
                // A template from the live alarm picture of a camera whose view is NG.
                if (doorMustLift())
                    return;
                host.currentCamera = camera;
                if (set[camera]->cameraOk)
                    return;
                if (cycle->TemplateAdded(camera, host.currentDetect, alarm))
                    reDetect(false, alarm);
            });
            return;
        case Step::Resample:
            // The side bar's "Resample" for every camera (hidden while an NG alarm holds the screen,
            // and refused while a page is open: the ROI editor of a region check among them).
            if (alarmStands() || hooks.editor)
                return;
            m_resampled = true;
            m_everResampled = true;
            m_retrainFirst = true;
            m_checkInTheEditor = st.a == 1;
            cycle->Resample(numCamera);
            settle();
            return;
        case Step::EndSet:
            // The ROI editor opened on the learnt templates by the region check: its "End Set" returns
            // to the cycle, which judges the step again.
            // (During an NG alarm it returns to the alarm's live pictures, the editor kept.)
            if (!gFromTrain || alarmStands())
                return;
            gFromTrain = 0;
            m_regionChecked = true;
            hooks.editor = false;
            if (host.resultState == ResultState::AreaSetting)
                host.resultState = ResultState::None;
            cycle->BackTrain();
            settle();
            return;
        case Step::Manual:
            // The side bar's manual check (hidden while an NG alarm holds the screen, and behind the
            // ROI editor).
            if (alarmStands() || hooks.editor)
                return;
            {
                const int warnings = hooks.warnings.size();
                const int before = std::exchange(m_manualSlot, st.a == 0 ? 0 : 1);
                const int openingBefore = std::exchange(m_manualOpening, manualOpening());
                m_shapes |= ManualCheck;
                // (Its snapshot may be taken at the press.)
                const int unseenBefore = std::exchange(m_unseenOpening, openingUnseen() ? m_early : 0);
                cycle->SlotManualTrig(m_manualSlot);
                // Refused with a message of its own (a check asked before keeps its point), or asked
                // for the next pass.
                if (hooks.warnings.size() != warnings) {
                    m_manualSlot = before;
                    m_manualOpening = openingBefore;
                    m_unseenOpening = unseenBefore;
                }
                m_manualPending = m_manualPending || hooks.warnings.size() == warnings;
            }
            settle();
            return;
        case Step::Confirm:
            if (!hooks.productBoxVisible)
                return;
            hooks.productBoxVisible = false;
            m_ways.confirm = true;
            // "its alarm's hold on the clamp and the alarm output ends and the count starts again"
            m_expect.okMould = 0;
            cycle->ProductionAlarmConfirmed();
            settle();
            return;
        case Step::Tick:
            advance(qint64(std::max(st.a, 0)) * 100);
            return;
        case Step::Wait:
            advance(std::max(st.a, 0));
            return;
        case Step::Kinds:
            return;
        }
    }

    // "Open the safety door to lift the alarm": the editor's "Don't Detect" and "Add As Temp" wait
    // for the door to be opened.
    bool doorMustLift() const { return m_settings.doorLifts && !gisSafeDoorOpen; }

    // ---- the mould: its inputs and openings ----

    qint64 closingMs() const { return m_settings.closingMs(); }
    bool mouldOpen() const { return (m_inputs & startInputs()) != 0 || m_early != 0; }
    // Under the external trigger, the mould-open inputs off: the opening the machine's trigger began
    // (its input not yet on) has no picture the program took in or will take in (every camera cut
    // off as it came, or what a camera took lost with it before a pass grabbed it). The program saw
    // no opening: to it the mould is closed.
    bool openingUnseen() const
    {
        if (!m_settings.external || m_early == 0 || (m_inputs & startInputs()) != 0 || m_blipping != 0)
            return false;
        for (int c = 0; c < m_cameras; ++c) {
            for (const auto& [frame, picture] : m_pictures[c])
                if (picture.of(m_early))
                    return false;
            // (One taken before any mould-open input is told its set as it is handed over.)
            for (const Picture& p : devices[c]->pending)
                if (p.of(m_early) || p.beforeAnyInput)
                    return false;
        }
        return true;
    }
    // Every mould-open input off, one of them for less than a closing takes.
    bool closingOpening() const
    {
        if (m_inputs & startInputs())
            return false;
        for (int k = 0; k < 8; ++k)
            if ((startInputs() & bit(k)) && m_level[k].opening > 0 && m_level[k].offSince >= 0
                && now() - m_level[k].offSince < closingMs() && m_tracks.at(m_level[k].opening).closedAt < 0)
                return true;
        return false;
    }

    // "once a mould-open input was seen on; until then each set of pictures without the input is an
    // opening of its own, as on a machine with no such input wired; a camera's picture joins the
    // newest set while that set has none of its pictures yet": the set of a picture camera c hands
    // over, taken before any such input (of the opening taken in, once the input came meanwhile).
    // A camera that delivered a picture of the newest set begins the next, but while a point of the
    // cycle that set began is due ("pictures that come while a point of the cycle is due are that
    // cycle's"); during its NG alarm too, a set of its own. (A camera hands over its newest
    // picture: one it took and never handed over is of no set.) On the turntable's right mould
    // alone the pictures stand for no edge until its input comes ("pictures that come before the
    // start input are kept for it"): the opening they began lasts until then.
    int setOf(int c, int takenIn)
    {
        const bool keptForTheInput = m_settings.type == 2 && m_settings.moldSelect == 1;
        if (m_inputSeen || !m_early || keptForTheInput)
            return takenIn;
        bool delivered = false;
        for (const auto& [frame, picture] : m_pictures[c])
            delivered = delivered || picture.of(m_early);
        if (delivered && !pointDueOf(m_early)) {
            m_early = newTrack();
            if (alarmStands())
                m_shapes |= SetInAnAlarm;
        }
        return m_early;
    }

    // A point of the running cycle, begun for that opening, is due: in its delay, waiting for its
    // pictures or held, or its Re-Mold re-detection.
    bool pointDueOf(int opening) const
    {
        const Opening& o = cycle->opening();
        return m_cycle.id > 0 && m_cycle.opening == opening
            && (countdownRuns() || o.waitingCount > 0 || o.held != 0 || o.reDetect.point >= 0);
    }

    int newTrack()
    {
        const int id = ++m_openingCount;
        Track t;
        t.id = id;
        t.begun = now();
        t.segment = ++m_segment;
        m_tracks[id] = t;
        m_answerLeftCameraHold = false;
        return id;
    }

    // The opening a manual check pressed now is of, 0 the one under way as it is judged. "On the
    // turntable with both moulds a manual check judges the mould of the cycle that runs": that cycle's
    // opening while it lasts (its input on, or off for less than a closing), the newest or not.
    int manualOpening()
    {
        if (!m_settings.bothMoulds() || m_cycle.id == 0)
            return 0;
        const Track* r = trackOf(m_cycle.opening);
        return r && r->closedAt < 0 && (openNow(*r, false) || falling(*r)) ? m_cycle.opening : 0;
    }

    // The opening under way: the newest whose input is on (or that its pictures began); 0 none.
    int newestOpening() const
    {
        int id = 0;
        for (int k = 0; k < 8; ++k)
            if ((m_inputs & startInputs() & bit(k)) || (m_blipping & bit(k)))
                id = std::max(id, m_level[k].opening);
        if (id == 0 && m_early)
            id = m_early;
        if (id == 0)
            for (int k = 0; k < 8; ++k)
                if ((startInputs() & bit(k)) && m_level[k].opening > 0 && m_level[k].offSince >= 0
                    && now() - m_level[k].offSince < closingMs())
                    id = std::max(id, m_level[k].opening);
        return id;
    }
    Track* currentTrack()
    {
        const int id = newestOpening();
        const auto it = m_tracks.find(id);
        return id > 0 && it != m_tracks.end() ? &it->second : nullptr;
    }
    Track* trackOf(int id)
    {
        const auto it = m_tracks.find(id);
        return it == m_tracks.end() ? nullptr : &it->second;
    }

    // A picture taken now: of every opening whose input is on (an off shorter than a closing inside
    // an off the bench makes short aside), or of the opening its pictures began.
    Picture pictureNow(int defect) const
    {
        Picture p;
        p.taken = true;
        p.defect = defect;
        int n = 0;
        for (int k = 0; k < 8 && n < 2; ++k) {
            if (!((m_inputs & startInputs() & bit(k)) || (m_blipping & bit(k))))
                continue;
            const int id = m_level[k].opening;
            if (id > 0 && p.ids[0] != id)
                p.ids[n++] = id;
        }
        if (n == 0 && m_early)
            p.ids[0] = m_early;
        // Under the external trigger a picture the machine takes while its input is off for less
        // than a closing is of that opening (an off that short is no closing).
        if (p.ids[0] == 0 && m_settings.external)
            p.ids[0] = closingOpening() ? newestOpening() : 0;
        return p;
    }

    // A mould-open input comes on: after an off shorter than a closing, its opening goes on; else it
    // begins one, each input its own ("an input that comes on while the other's off is shorter than a
    // closing begins an opening of its own"; pictures that came before it are of the opening it
    // begins).
    void inputOn(int k)
    {
        Level& l = m_level[k];
        const Track* t = trackOf(l.opening);
        const bool goesOn = t && t->closedAt < 0 && l.offSince >= 0 && now() - l.offSince < closingMs();
        for (int j = 0; j < 8; ++j)
            if (j != k && (startInputs() & bit(j))
                && (m_level[j].on || (m_level[j].offSince >= 0 && now() - m_level[j].offSince <= closingMs())))
                m_shapes |= TwoOpeningsAtOnce;
        if (goesOn)
            m_shapes |= ShortOff;
        if (!goesOn) {
            int id = 0;
            if (m_early)
                id = std::exchange(m_early, 0);
            if (id == 0)
                id = newTrack();
            l.opening = id;
            // A new opening: what the operator let close unchecked was the one before.
            if (Track* nt = trackOf(id); nt && !(nt->inputs))
                nt->begun = now();
        }
        l.on = true;
        l.onSince = now();
        l.offSince = -1;
        m_tracks[l.opening].inputs |= bit(k);
        m_inputSeen = true;

        // The input back on may be the edge an opening whose cycle has not begun takes, a debounce
        // later: the watch runs from its cycle start.
        m_openedAt = now();
    }

    void inputOff(int k)
    {
        Level& l = m_level[k];
        if (!l.on)
            return;
        l.on = false;
        l.offSince = now();
        Track& t = m_tracks[l.opening];
        t.longestOn = std::max(t.longestOn, now() - l.onSince);
        // The delays that run when the last input of the opening falls run on as the machine's
        // timing has it.
        bool another = false;
        for (int j = 0; j < 8; ++j)
            if (j != k && m_level[j].on && m_level[j].opening == l.opening)
                another = true;
        if (!another) {
            t.runningAtFall = 0;
            for (int v = 0; v < 8; ++v)
                if (host.delayTimers[v]->isActive())
                    t.runningAtFall |= 1 << v;
            t.fellAt = now();
        }
    }

    // The inputs go off: a pass reads them at once.
    void inputsOff(int which)
    {
        for (int k = 0; k < 8; ++k)
            if (which & bit(k))
                inputOff(k);
        setInputs(m_inputs & ~which);
        pass();
    }

    // The inputs stay off as long as a closing takes, and the pass that sees the closing runs.
    void waitForTheClosing()
    {
        advance(closingMs());
        const int passes = m_passes;
        for (int i = 0; i < 120 && m_passes == passes; ++i)
            advance(10);
        updateTracks();
        checkReMoldEnded("the mould closed");
    }

    // The openings whose every input is off as long as a closing takes are closed; an input on long
    // enough for the program to take its edge has its opening seen.
    void updateTracks()
    {
        const qint64 seenAfter = qint64(m_settings.debounce) * 100 + 150;
        for (auto& [id, t] : m_tracks) {
            if (t.closedAt >= 0)
                continue;
            bool on = false;
            qint64 lastOff = -1;
            for (int k = 0; k < 8; ++k) {
                if (!(t.inputs & bit(k)) || m_level[k].opening != id)
                    continue;
                if (m_level[k].on) {
                    on = true;
                    if (now() - m_level[k].onSince >= seenAfter)
                        see(t);
                } else {
                    lastOff = std::max(lastOff, m_level[k].offSince);
                }
            }
            if (t.longestOn >= seenAfter)
                see(t);
            if (host.areaCheckDue || gFromTrain)
                t.regionCheckDue = true;
            if (t.doorDue && !t.releasedAfterDoor && openNow(t))
                noteReleased(t);
            // The input that starts its mould point on long enough for the program to take its edge.
            for (int k = 0; k < 8; ++k)
                if ((mouldInputs() & bit(k)) && (m_inputs & bit(k)) && now() - m_onSince[k] >= seenAfter
                    && m_cameOpen[k] == id && (!(startInputs() & bit(k)) || m_level[k].opening == id) && openNow(t))
                    t.mouldInputCame = true;
            if (!on && t.inputs != 0 && lastOff >= 0 && now() - lastOff >= closingMs()) {
                t.closedAt = lastOff + closingMs();
                m_closedOpening = id;
                for (int k = 0; k < 8; ++k)
                    if (m_level[k].opening == id && !m_level[k].on)
                        m_level[k].offSince = -1;
            }
        }
    }

    // An opening seen open while detection runs: the clamp released then counts as released in it.
    void see(Track& t)
    {
        if (!t.seen) {
            t.seen = true;
            noteReleased(t);
        }
        if (detecting())
            t.detected = true;
    }
    // Detection runs ("while detection ran": an NG alarm's stop is no detection running).
    bool detecting() const { return host.runState == RunState::Detecting; }
    void noteReleased(Track& t)
    {
        if (!(word() & 1) && !host.operatorStopped() && !hooks.productBoxVisible) {
            t.released = true;
            // (Once the door's edge could be taken: a debounce after it.)
            t.releasedAfterDoor = t.releasedAfterDoor
                || (t.doorDue && now() >= t.doorClosedAt + m_settings.debounce * 100 + 150);
        }
    }

    // ---- the operator's presses ----

    // The side bar's start/stop button; its question (the stop's, the start's "close unchecked") is up
    // askedMs while the cycle runs on (an alarm, or the ROI editor of a region check, may come up and
    // go meanwhile), then answered yes or no.
    void pressStartStop(bool yes, int askedMs)
    {
        const RunState before = host.runState;
        const int asked = hooks.questions.size();
        const bool open = mouldOpen();
        // The side bar's button during an NG alarm (the alarm's stop) starts detection again: a
        // start of its own over the alarm.
        const bool overTheAlarm = alarmStands();
        const int alarmsBefore = hooks.alarmStarts.size();
        bool pageCame = false;
        bool alarmCame = false;
        hooks.answer = yes;
        int linkedWhenAsked = 0;
        hooks.whileAsked = [&] {
            // (The cameras the program had a link to as it asked, bit per camera.)
            for (int c = 0; c < m_cameras; ++c)
                if (set[c]->cameraAlive)
                    linkedWhenAsked |= 1 << c;
            if (before == RunState::Stopped && yes)
                m_startUnchecked = true;
            const int checks = hooks.checkAreas;
            advance(askedMs);
            alarmCame = hooks.alarmStarts.size() > alarmsBefore;
            // (The region check's ROI editor, its login asked, is a page that came up.)
            pageCame = hooks.editor || hooks.checkAreas > checks;
        };
        if (before == RunState::Stopped)
            m_startUnchecked = false;
        // (Whether the press started detection: its record entry. Over an alarm that ended while
        // its question was up detection runs on without a start.)
        auto starts = [this] {
            return std::count_if(hooks.records.begin(), hooks.records.end(),
                                 [](const QString& r) { return r.endsWith(mouldcycle::text(142)); });
        };
        const auto startsBefore = starts();
        const int cyclesBefore = m_cycleCount;
        // (The openings under way as it is pressed: a yes to its question lets the newest close unchecked.)
        int foundOpen = 0;
        for (int k = 0; k < 8; ++k)
            if ((startInputs() & bit(k)) && m_level[k].opening > 0
                && ((m_inputs & bit(k)) || (m_level[k].offSince >= 0 && now() - m_level[k].offSince < closingMs())))
                foundOpen |= bit(k);
        const int newestAtPress = newestOpening();
        m_pressing = true;
        cycle->SlotStartStop();
        m_pressing = false;
        hooks.whileAsked = nullptr;
        const bool questionAsked = hooks.questions.size() > asked;
        // "Start Detection that finds the mould open with cameras that have no picture of this
        // opening (...) asks whether the mould may close without a check of it": it names no camera
        // that delivered a picture of the opening.
        if (questionAsked && before == RunState::Stopped) {
            static const QRegularExpression listed(QRegularExpression::escape(mouldcycle::text(760).section("%1", 0, 0))
                                                   + "([0-9, ]+)");
            const auto m = listed.match(hooks.questions.last());
            const int opening = newestOpening();
            for (const QString& number : m.captured(1).split(',', Qt::SkipEmptyParts)) {
                const int c = number.trimmed().toInt() - 1;
                // A camera lost as it asked hands over a picture it took only once it is back: "A
                // yes that comes ... after a camera it named delivered a picture of that opening,
                // lets nothing pass unchecked".
                if (c < 0 || c >= m_cameras || !(linkedWhenAsked & (1 << c)))
                    continue;
                for (const auto& [frame, picture] : m_pictures[c])
                    if (picture.of(opening) && m_frameAt[c][frame] >= m_tracks[opening].begun)
                        return breach(5, "the start asks to close unchecked for a camera that delivered its opening's picture",
                                      QString("camera %1, frame %2 of %3").arg(c + 1).arg(frame).arg(picture.text()));
            }
        }
        if (before != RunState::Stopped) {
            const bool stopped = host.runState == RunState::Stopped && host.operatorStopped();
            // "Stop Detection's yes is not carried out when an NG alarm or a page came up while the
            // question was up"
            if (stopped && (alarmCame || pageCame))
                return breach(6,
                              alarmCame ? "Stop Detection's yes carried out after an NG alarm came up while its question was up"
                                        : "Stop Detection's yes carried out after a page came up while its question was up",
                              QString("the question up %1 ms").arg(askedMs));
            if (!stopped && yes && questionAsked && !alarmCame && !pageCame)
                return breach(6, "Stop Detection's yes is not carried out", QString("the question up %1 ms").arg(askedMs));
        } else if (questionAsked && pageCame && host.runState != RunState::Stopped) {
            return breach(6, "Start Detection carried out after a page came up while its question was up",
                          QString("the question up %1 ms").arg(askedMs));
        }
        if (before != RunState::Stopped && host.runState == RunState::Stopped && host.operatorStopped()) {
            // Stop Detection ends the opening under way with its re-detection: the NG that waited
            // for it is recorded and counted, without an alarm.
            ++m_segment;
            // ("Started by its input, a cycle whose pictures all came runs the delays already running
            // on as the machine's timing has it": a closed opening whose delay still runs is stopped
            // with it. A closing no pass read yet is none to the program so far: the stop ends that
            // opening as one under way.)
            for (auto& [id, t] : m_tracks)
                if (t.closedAt < 0 || (!t.checked && !t.judged && t.runningAtFall != 0)
                    || (!t.checked && m_lastPassAt < t.closedAt)) {
                    t.stopped = true;
                    t.mouldOk = false;
                    t.cycleStopped = t.cycleBegun;
                }
            clearSlotStarts();
            stopEndsReMolds();
            settle();
            return;
        }
        settle();
        if (before == RunState::Stopped && host.runState == RunState::Detecting && starts() > startsBefore) {
            ++m_segment;
            for (auto& [id, t] : m_tracks)
                if (t.closedAt < 0)
                    t.mouldOk = false;
            clearSlotStarts();
            if (overTheAlarm)
                stopEndsReMolds();
            if (questionAsked && yes && open)
                if (Track* t = currentTrack())
                    t->unchecked = true;
            // "Started by its input, with the cycle of a start that found the mould open still to
            // begin", the safety door's check is of that cycle's opening.
            for (int k = 0; k < 8; ++k)
                if ((foundOpen & bit(k)) && questionAsked && yes && m_level[k].opening == newestAtPress)
                    foundOpen &= ~bit(k);
            m_startsCycleToBegin = !m_settings.external && foundOpen != 0 && m_cycleCount == cyclesBefore;
            m_startsNewest = newestAtPress;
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

    // An answer to the NG alarm standing at the press: its boxes (the login, its question) are up
    // waitMs while the cycle runs on; then it acts, on the alarm it was pressed for.
    void pressAnswer(int waitMs, const std::function<void(int)>& job)
    {
        if (!alarmStands())
            return;
        const int alarm = host.alarmId;
        const int point = m_alarmPoint;
        if (waitMs > 0)
            advance(waitMs);
        const bool stands = host.alarmStanding(alarm);
        const int records = hooks.records.size();
        const int verdicts = m_verdicts;
        m_answerFor = AnswerFor{true, alarm, point};
        const bool wasAnswering = m_answering;
        m_answering = true;
        job(alarm);
        m_answering = wasAnswering;
        m_answerFor = AnswerFor();
        // "one answered after that alarm ended, even if another alarm stands now, does nothing (no
        // region edit is committed, no camera left out, no template added, nothing recorded)"
        if (!stands && (hooks.records.size() != records || m_verdicts != verdicts))
            return breach(6, "an answer to an alarm that has ended acts",
                          QString("alarm %1 ended %2 ms after the press; records: %3")
                              .arg(alarm)
                              .arg(waitMs)
                              .arg(hooks.records.mid(records).join(" | ")));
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
    // pressed for. Started by its input it judges pictures that come after this; under the external
    // trigger the operator's judges the opening's pictures at once (while the alarm's opening
    // lasts), the safety door's the first pictures after the program took the door's edge (this).
    void reDetect(bool door, int alarm)
    {
        const bool fresh = !m_opAskPending;
        if (fresh) {
            for (int c = 0; c < m_cameras; ++c)
                m_opAskBase[c] = set[c]->frameCount;
            m_opAskDoor = door;
        }
        m_opAskPending = true;
        const int verdicts = m_verdicts;
        const bool asked = cycle->ReDetectPoint(host.currentDetect, alarm);
        // Refused, or judged already (with no camera left to judge it, too).
        if ((!asked && fresh) || m_verdicts != verdicts)
            m_opAskPending = false;
        // "There the operator's "Re-detected", and the answers that judge again (...), judge the
        // pictures of the opening under way at once"
        if (asked && fresh && !door && !m_alarmOfManual && m_settings.external && m_opAskPending && mouldOpen()
            && m_alarmOpening == newestOpening() && !closingOpening())
            breach(2, "a re-detection under the external trigger waits instead of judging its opening's pictures",
                   QString("opening %1, point %2").arg(newestOpening()).arg(host.currentDetect));
    }

    // "Don't Detect" for every camera: it ends the NG alarm it answers, whatever a re-detection of
    // it left waiting.
    void dontDetectAll(int alarm)
    {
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
        m_answerFor = AnswerFor{true, host.alarmId, m_alarmPoint};
        // "The safety door's re-detection in an alarm judges the first pictures the cameras deliver
        // after the program took the door's edge": the door's edge taken in the alarm of a mould
        // point (closed before the alarm came, in its debounce) is that alarm's, whatever ends it.
        if (reCheck && role(m_alarmPoint) == 1)
            if (Track* t = trackOf(m_doorLast.opening)) {
                t->doorDue = false;
                t->doorTakenAt = -1;
            }
        // "... and where the edge skips the product's NG, with that setting, the skip is all it does":
        // the door that closed before the alarm, its edge taken in it as the skip, checks nothing.
        if (!reCheck)
            if (Track* t = trackOf(m_doorLast.opening); t && t->doorDue && t->doorClosedAt == m_doorLast.closedAt) {
                t->doorDue = false;
                t->doorTakenAt = -1;
            }
        if (reCheck)
            reDetect(true, host.alarmId);
        else
            dontDetectAll(host.alarmId);
        m_answerFor = AnswerFor();
        m_answering = wasAnswering;
        alarmAnswered();
    }

    // The region check after a learning: its login refused, the step is judged as it was; accepted,
    // the ROI editor opens on the learnt templates (no alarm standing), and its "End Set" judges it.
    void onCheckArea()
    {
        if (m_checkInTheEditor && !alarmStands()) {
            host.resultState = ResultState::AreaSetting;
            gFromTrain = 1;
            hooks.editor = true;
            return;
        }
        m_regionChecked = true;
    }

    // ---- time, inputs and passes ----

    static qint64 now() { return VirtualTime::nowMs(); }
    void advance(qint64 ms)
    {
        VirtualTime::instance()->advance(ms);
        updateTracks();
    }
    void settle() { advance(0); }

    void setInputs(int word)
    {
        for (int k = 0; k < 8; ++k)
            if ((word & bit(k)) && !(m_inputs & bit(k))) {
                m_onSince[k] = now();
                // The opening it came in (none: the mould closed).
                const Track* t = (startInputs() & bit(k)) ? trackOf(m_level[k].opening) : currentTrack();
                m_cameOpen[k] = t && (startInputs() & bit(k) || openNow(*t)) ? t->id : 0;
            }
        m_inputs = word;
        QMutexLocker lock(pMutexIO);
        gDataIn = word ^ (m_settings.invert & 0xFF);
    }

    // A pass of the cycle (its timer's, or the one an input change runs at once).
    void pass()
    {
        const bool resolvedBefore = !alarmStands() && !host.productionAlarm;
        m_ways.pass = true;
        m_lastPassAt = now();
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
        if (timer == host.clampLockTimer)
            m_ways.clampTimer = true;
        if (timer == host.ejectLockTimer)
            m_ways.ejectTimer = true;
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
                m_slotStart[v] = currentStart();
        }
    }

    // The other opening a point's cycle is of: the separate signal's pictures of both openings.
    int alsoOf(const Start& st) const
    {
        return st.set && st.cycle > 0 && st.cycle == m_cycle.id && st.opening == m_cycle.opening ? m_cycle.alsoOf : 0;
    }

    // Where a point of the running cycle starts from: the opening of the input whose edge started the
    // cycle (or that its pictures stood for), in the opening record under way.
    Start currentStart() const
    {
        if (m_cycle.id > 0)
            return Start{true, m_cycle.opening, m_cycle.segment, m_cycle.id};
        return Start{true, newestOpening(), m_segment, 0};
    }

    // ---- what the program shows ----

    int word() const { return (port->outputWord ^ outputInversion(para)) & 0xFF; }

    static void logTap(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (s_current && QThread::currentThread() == QCoreApplication::instance()->thread())
            s_current->onLog(message);
    }

    // The role of a point named as the log names it ("Prod", "Left mold", ...).
    static int roleOfName(const QString& name) { return name.contains("prod", Qt::CaseInsensitive) ? 0 : 1; }

    void onLog(const QString& line)
    {
        m_log << QString("%1 ms [%2] %3").arg(now() - m_startedAt).arg(m_step).arg(line);
        static const QRegularExpression judged("^slot (\\d), point .*: judged (OK|NG)( again)?");
        static const QRegularExpression waits("^slot (\\d), point .*: due, waits for the pictures");
        static const QRegularExpression closed("^slot (\\d), point (.*): the mould closed before it was judged");
        static const QRegularExpression started("^input (\\d): cycle start(, its edge stood for)?");
        static const QRegularExpression notTaken("^input (\\d): (edge not taken, (a delay of the cycle runs|a point of "
                                                 "the cycle is still due)|edge kept for its opening)");
        static const QRegularExpression keptTaken("^input (\\d): its edge kept for the opening is taken");
        static const QRegularExpression manualEnds("^slot (\\d), point .*: the manual check ends unjudged");
        static const QRegularExpression reMoldEnded("^the re-detection of point (.*): .*(no further re-detection, its NG "
                                                    "stands|its NG is recorded and counted)");
        static const QRegularExpression keptEnds("^input (\\d): its edge kept for the opening ends, the mould closed on it");
        // "The edge of another mould-open input kept for its opening while the running cycle's points
        // were due ends so too, and its opening's points (...) end "closed before it was judged", in
        // every style": with one mould-open input (the input of the opening the first set of pictures
        // began, kept for a later set's opening), the points the program ends right after that edge
        // are of the opening that closed, not of the running cycle's slots.
        const int keptEndsOf = std::exchange(m_keptEndsOf, 0);
        if (keptEndsOf != 0 && closed.match(line).hasMatch()) {
            m_keptEndsOf = keptEndsOf;
            if (roleOfName(closed.match(line).captured(2)) == 1)
                if (Track* t = trackOf(keptEndsOf)) {
                    t->judged = true;
                    t->doorDue = false;
                }
            m_ways.pointsEnded = true;
        } else if (const auto ke = keptEnds.match(line);
                   ke.hasMatch() && (startInputs() & (startInputs() - 1)) == 0) {
            updateTracks();
            m_keptEndsOf = m_level[ke.captured(1).toInt()].opening;
        } else if (line.startsWith("clamp holds: ")) {
            m_previousHolds = m_holds;
            m_holds = line.mid(13);
            m_holdsSince = now();
            m_waysBefore = m_ways;
            m_ways = Ways();
            checkHoldNames();
        } else if (const auto m = judged.match(line); m.hasMatch()) {
            // A judgement whose verdict never came (the editor open on learnt templates judges on its
            // End Set) leaves its pictures to none: the next verdict is of the next judgement.
            if (m_judgedSlot >= 0)
                m_detections.erase(m_detections.begin(), m_detections.begin() + long(m_judgeMark));
            m_judgeMark = m_detections.size();
            m_judgedSlot = m.captured(1).toInt();
            m_judgedAgain = !m.captured(3).isEmpty();
            // The safety door's check, as the cycle labels it (its NG hold says "the safety door's
            // check NG"), after the door closed: judged at once or once its pictures came.
            m_judgedDoor = host.doorTriggerFlag != 0;
        } else if (const auto w = waits.match(line); w.hasMatch()) {
            const int v = w.captured(1).toInt();
            if (!m_slotStart[v].set)
                m_slotStart[v] = currentStart();
        } else if (const auto c = closed.match(line); c.hasMatch()) {
            // (Of the openings as the pass that logs it read them: a closing it read is over.)
            updateTracks();
            const int v = c.captured(1).toInt();
            Start st = m_slotStart[v].set ? m_slotStart[v] : currentStart();
            // (No cycle begun, as in the open mould a start found, or none since the running cycle's
            // opening closed, as in an opening that came during an NG alarm: of the opening whose
            // closing the pass that logs it read.)
            const Track* own = trackOf(st.opening);
            if (!m_slotStart[v].set && ((m_cycle.id == 0 && st.opening == 0) || (own && own->closedAt >= 0))) {
                updateTracks();
                st.opening = m_closedOpening;
                // (With the separate signal both openings a start found open may close at once, each
                // one's points ending: the older one's first.)
                if (const Track* c = trackOf(st.opening); m_settings.separate && c)
                    for (const auto& [id, t] : m_tracks)
                        if (t.closedAt == c->closedAt && !t.checked && !t.judged) {
                            st.opening = id;
                            break;
                        }
            } else if (!m_slotStart[v].set && m_settings.separate && own && own->closedAt < 0) {
                // ("An opening's closing is the closing of the input that started its cycle": with
                // the separate signal, a point of no begun slot that ends while the opening of the
                // running cycle, or with none the newest, is still open is of the other opening,
                // whose closing this pass read, as the opening a start found open that closed
                // before that start's cycle began. Not when the running cycle's opening closes in
                // that pass too: the point is its own.)
                updateTracks();
                if (const Track* c = trackOf(m_closedOpening); own->closedAt < 0
                    && c && m_closedOpening != st.opening && c->closedAt >= 0 && !c->checked && !c->judged)
                    st.opening = m_closedOpening;
            }
            // (No cycle begun: not of the opening the operator let close unchecked, which has no
            // points, but of the other one the start found open.)
            if (const Track* u = trackOf(st.opening); u && u->unchecked && !m_slotStart[v].set && m_cycle.id == 0) {
                int other = 0;
                for (const auto& [id, t] : m_tracks)
                    if (id != st.opening && !t.unchecked && !t.checked && !t.judged)
                        other = id;
                if (other != 0)
                    st.opening = other;
            }
            // (On the turntable with both moulds the point's name tells its mould: a point of the other
            // mould than the running cycle's is of that mould's opening, whose edge was kept; the slot
            // stays the running cycle's. Started by its input, so is one taken above for an opening of
            // the other mould, no cycle running (as after a start that found both open): "those of its
            // own mould". (Under the external trigger an opening its pictures began is not yet the
            // other mould's.)
            const int mould = c.captured(2).startsWith(QLatin1String("Right")) ? 3 : 0;
            const bool otherMould = m_settings.bothMoulds() && m_cycle.id > 0 && m_cycle.input != mould;
            // (No cycle begun, as in the open moulds a start found, or none since the running cycle's
            // opening closed, as in the openings that came during an NG alarm: "on the turntable with
            // both moulds, those of its own mould" end with that mould's opening.)
            if (m_settings.bothMoulds() && !m_slotStart[v].set && (m_cycle.id == 0 || (own && own->closedAt >= 0))) {
                if (const Track* t = trackOf(m_level[mould].opening); t && t->closedAt >= 0 && (t->inputs & bit(mould)))
                    st.opening = t->id;
                // (Its input on again already in the pass that read its closing, as the other mould's
                // closing came in that pass too: the running cycle's opening of that mould is the one
                // that closed.)
                else if (own && own->closedAt >= 0 && m_cycle.id > 0 && m_cycle.input == mould && m_level[mould].on)
                    st.opening = own->id;
            }
            const Track* taken = trackOf(st.opening);
            const Track* ofItsMould = trackOf(m_level[mould].opening);
            const bool ofTheOtherMould = m_settings.bothMoulds() && !m_settings.external && taken
                && !(taken->inputs & bit(mould)) && ofItsMould && (ofItsMould->inputs & bit(mould));
            if (otherMould || ofTheOtherMould) {
                st.opening = m_level[mould].opening;
                // (Its input on again already, in the pass that read its closing: "an off as long as
                // a closing takes is the mould's closing", so the points that end are of the opening
                // that closed, not of the one its input began since.)
                const Track* current = trackOf(st.opening);
                const Track* closed = trackOf(m_closedOpening);
                if (m_level[mould].on && current && current->closedAt < 0 && closed && closed->closedAt >= 0
                    && (closed->inputs & bit(mould)) && m_closedOpening != st.opening)
                    st.opening = m_closedOpening;
            }
            // "The log says "slot V, point P: the mould closed before it was judged""
            if (roleOfName(c.captured(2)) == 1) {
                if (Track* t = trackOf(st.opening)) {
                    t->judged = true;
                    t->doorDue = false;
                }
                // (The one cycle of both of the separate signal's openings: ended for both.)
                if (Track* t = trackOf(alsoOf(st)))
                    t->judged = true;
            }
            if (!otherMould)
                m_slotStart[v] = Start();
            m_ways.pointsEnded = true;
        } else if (const auto s = started.match(line); s.hasMatch()) {
            const int k = s.captured(1).toInt();
            const bool byPictures = !s.captured(2).isEmpty();
            int opening = (!byPictures && (m_level[k].on || (m_blipping & bit(k)))) ? m_level[k].opening : newestOpening();
            if (!byPictures && !m_level[k].on && opening == 0)
                opening = m_level[k].opening;
            // The pictures that stood for the edge are of the opening they were taken in: with two
            // openings under way, pictures of the older one alone stand for its input's edge.
            // (Its input off for less than a closing is still of its opening.)
            const bool inOpening = m_level[k].on
                || (m_level[k].opening > 0 && m_level[k].offSince >= 0 && now() - m_level[k].offSince < closingMs());
            if (byPictures && inOpening)
                for (int c = 0; c < m_cameras; ++c)
                    if (const auto p = m_pictures[c].find(m_lastFrame[c]); p != m_pictures[c].end()
                        && p->second.taken && !p->second.of(opening) && p->second.of(m_level[k].opening))
                        opening = m_level[k].opening;
            m_cycle = CycleRef{++m_cycleCount, k, opening, m_segment};
            m_startsCycleToBegin = false;
            // (The door closed before the start's cycle began, its edge not yet taken: its check is of
            // this cycle's opening.)
            if (std::exchange(m_doorLast.ofTheStartsCycle, false) && opening != m_doorLast.opening)
                if (Track* to = trackOf(opening); to && to->closedAt < 0 && now() < m_doorLast.closedAt + m_settings.debounce * 100
                    && (m_inputs & kDoor)) {
                    if (Track* from = trackOf(m_doorLast.opening); from && from->doorTakenAt > now()) {
                        from->doorDue = from->doorDueBefore;
                        from->releasedAfterDoor = from->releasedAfterDoorBefore;
                        from->doorTakenAt = -1;
                    }
                    m_doorLast.opening = opening;
                    m_doorLast.cycle = m_cycle.id;
                    if (m_doorLast.checks) {
                        to->doorDueBefore = to->doorDue;
                        to->releasedAfterDoorBefore = to->releasedAfterDoor;
                        to->doorDue = true;
                        to->doorClosedAt = m_doorLast.closedAt;
                        to->releasedAfterDoor = false;
                        to->doorTakenAt = m_doorLast.closedAt + m_settings.debounce * 100;
                        for (int c = 0; c < m_cameras; ++c)
                            to->doorBase[c] = m_doorLast.base[c];
                    }
                }
            // "With "separate Detection signal" the pictures of input 2's opening stand for input 0's
            // edge ...: their cycle ends at input 2's closing", and input 0 on as they came has its
            // edge stood for, whatever cycle input 2 begins: pictures taken with both inputs' openings
            // under way start the one cycle of both, its mould point judged for each of them.
            if (byPictures && m_settings.separate && k == 0 && m_level[0].opening > 0 && m_level[2].opening > 0
                && m_level[0].opening != m_level[2].opening) {
                const int other = opening == m_level[0].opening ? m_level[2].opening
                    : opening == m_level[2].opening             ? m_level[0].opening
                                                                : 0;
                bool ofBoth = other > 0 && m_cameras > 0;
                for (int c = 0; c < m_cameras && ofBoth; ++c) {
                    const auto p = m_pictures[c].find(m_lastFrame[c]);
                    ofBoth = p != m_pictures[c].end() && p->second.of(opening) && p->second.of(other);
                }
                if (const Track* t = trackOf(other); ofBoth && t && t->closedAt < 0)
                    m_cycle.alsoOf = other;
            }
            // The cycle begins afresh: nothing of the points before it is judged in it, and the input
            // that starts its mould point is to come (or on already).
            for (Start& st : m_slotStart)
                st = Start();
            // (A manual check's learnt step is judged by the region check still to come.)
            if (!host.areaCheckDue)
                m_manualPending = false;
            if (Track* t = trackOf(opening)) {
                t->cycleBegun = true;
                t->cycleStopped = false;
                t->mouldInputCame = false;
                // (The separate signal's input 2 in semi-auto is its opening's start input and its
                // mould stage's: its one edge in the opening not taken while a delay ran, the cycle
                // that pictures of that opening begin for input 0's edge does not get it while the
                // input stays on.)
                const bool spent = byPictures && k == 0 && m_settings.separate && m_settings.semiAuto && (m_inputs & bit(2))
                    && m_level[2].opening == opening && m_startDroppedAt[2] >= m_onSince[2];
                t->mouldInputDropped = t->mouldInputDropped && spent;
            }
            m_cc = CycleCount();
        } else if (m_settings.doorTrigger
                   && line == QLatin1String("input 1: edge not taken, the region check after learning is still to run")) {
            // The safety door's closing "whose debounce ends while the region check after a learning is
            // still to run is not taken, as no edge is then": no check of it is due, and a check still
            // to have its verdict from the region check is of the closing before it.
            if (Track* t = trackOf(m_doorLast.opening))
                t->doorDue = false;
            m_doorLast = m_doorBefore;
        } else if (const auto n = notTaken.match(line); n.hasMatch()) {
            const int k = n.captured(1).toInt();
            if (mouldInputs() & bit(k)) {
                if (Track* t = currentTrack())
                    t->mouldInputDropped = true;
                // (A stage's edge not taken is of the opening it came in, whichever opening is the
                // newest once its debounce ended: with both moulds open, the older one's.)
                if (!n.captured(3).isEmpty() && !(startInputs() & bit(k)))
                    if (Track* t = trackOf(m_cameOpen[k]))
                        t->mouldInputDropped = true;
                // (A start input that starts the mould's point, the separate signal's input 2 in
                // semi-auto, has its edge of its own opening: "an opening in which that input (...)
                // came while a delay ran has no mould point to judge", whichever opening is newer.)
                if (!n.captured(3).isEmpty() && m_settings.separate && m_settings.semiAuto && k == 2 && m_level[k].on)
                    if (Track* t = trackOf(m_level[k].opening)) {
                        t->mouldInputDropped = true;
                        m_startDroppedAt[k] = now();
                    }
            }
        } else if (const auto me = manualEnds.match(line); me.hasMatch()) {
            m_slotStart[me.captured(1).toInt()] = Start();
            m_manualPending = false;
            m_ways.pointsEnded = true;
        } else if (const auto kt = keptTaken.match(line); kt.hasMatch()) {
            // (Another mould-open input's edge kept until the running cycle's points were done: its
            // cycle starts now, and the missing-input watch with it.)
            if (startInputs() & bit(kt.captured(1).toInt()))
                m_keptStartAt = now();
            if (mouldInputs() & bit(kt.captured(1).toInt()))
                if (Track* t = currentTrack())
                    t->mouldInputDropped = false;
        } else if (line.startsWith("the re-detection of point ") && line.endsWith(": asked again, every camera delivers again")) {
            // An answer judged OK with a camera away is asked again once every camera delivers: that
            // re-detection waits, the operator's, and "the door's edge meanwhile adds nothing either".
            for (int c = 0; c < m_cameras; ++c)
                m_opAskBase[c] = set[c]->frameCount;
            m_opAskDoor = false;
            m_opAskPending = true;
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
        } else if (const auto e = reMoldEnded.match(line); e.hasMatch()) {
            // Stopped in it: "its NG is recorded ("Camera C NG while detection was stopped: no alarm")
            // and counted"; beside the alarm that held it: "its record entry and its count, no second
            // alarm". Ended otherwise, its NG stands in the verdict that follows.
            const bool stopped = line.contains("its NG is recorded and counted");
            const bool beside = line.contains("beside the alarm");
            const int r = roleOfName(e.captured(1));
            for (Episode& ep : m_episodes) {
                if (!ep.reMold || ep.done())
                    continue;
                // ("beside the alarm standing": with none standing, the NG alarms as when spent.)
                if (beside && ep.otherAlarm && alarmStands()) {
                    ep.beside = true;
                    use(Exception::BesideTheAlarmThatHeldIt);
                }
                if (stopped) {
                    ep.stopped = true;
                    use(Exception::StoppedInItsReDetection);
                }
                if ((stopped || beside) && role(ep.point) == r)
                    ep.countWanted = countVerdict(ep.point, ep.cameras, true, ep.again, CountAs::Point);
                // (Ended otherwise, the verdict that follows ends it.)
                if (stopped || beside)
                    ep.reMold = false;
            }
        }
    }

    bool onDetect(int camera, int point)
    {
        const int frame = set[camera]->frameCount;
        const auto it = m_pictures[camera].find(frame);
        const Picture picture = it == m_pictures[camera].end() ? Picture() : it->second;
        m_detections.push_back(Detection{camera, frame, point, picture, alarmStands()});
        return !(picture.defect & (role(point) == 0 ? Step::Product : Step::Mould));
    }

    void onRecord(const QString& text)
    {
        // "Under the external trigger a camera is named silent only when it delivered nothing of the
        // opening; started by its input, only when it delivered nothing since its point's moment."
        static const QString silent = mouldcycle::text(740);
        // (Under the external trigger the opening a camera is silent in is the newest one the others
        // delivered pictures of, whether or not its cycle began.)
        // (Not one closed since: "after a closing it is without pictures until it delivers one of
        // the next opening".)
        const auto lasts = [this](int id) {
            const Track* t = trackOf(id);
            return !t || t->closedAt < 0;
        };
        int opening = lasts(m_cycle.opening) ? m_cycle.opening : 0;
        for (int c = 0; c < m_cameras; ++c)
            for (const auto& [frame, picture] : m_pictures[c])
                if (lasts(picture.newest()))
                    opening = std::max(opening, picture.newest());
        // (A camera whose newest picture is of the other mould-open input's later opening alone
        // "took none of the cycle's opening and owes it one: once the point's wait is over it is
        // named silent": while a point of the running cycle waits or is held, a camera with no
        // picture of that cycle's opening owes it one.)
        const Opening& o = cycle->opening();
        const bool pointWaits = m_settings.external && m_cycle.id > 0 && lasts(m_cycle.opening)
            && (o.waitingCount > 0 || o.held != 0);
        for (int c = 0; c < m_cameras; ++c) {
            if (text != silent.arg(c + 1) || !set[c]->cameraAlive)
                continue;
            bool ofTheCycle = false;
            for (const auto& [frame, picture] : m_pictures[c])
                ofTheCycle = ofTheCycle || picture.of(m_cycle.opening) || picture.of(m_cycle.alsoOf);
            if (pointWaits && !ofTheCycle)
                continue;
            bool unseenSnapshot = false;
            for (const auto& [frame, picture] : m_pictures[c]) {
                const bool owed = m_settings.external
                    ? picture.of(opening)
                    : m_frameAt[c][frame] > std::max(now() - kPictureWaitMs, m_openedAt);
                if (owed && picture.unseen) {
                    unseenSnapshot = true;
                    continue;
                }
                if (owed)
                    return breach(5,
                                  m_settings.external
                                      ? "a camera is named without pictures though it delivered its opening's picture"
                                      : "a camera is named without pictures though it delivered one since the point's moment",
                                  QString("camera %1, frame %2 of %3").arg(c + 1).arg(frame).arg(picture.text()));
            }
            if (unseenSnapshot)
                use(Exception::TheSnapshotOfAnOpeningTheProgramDidNotSee);
        }
    }

    int role(int point) const { return m_settings.type == 0 ? (point == 0 ? 0 : 1) : point % 2; }

    static QString pictures(const std::vector<Detection>& dets)
    {
        QStringList parts;
        for (const Detection& d : dets)
            parts << QString("camera %1 frame %2 of %3%4")
                         .arg(d.camera + 1)
                         .arg(d.frame)
                         .arg(d.picture.text())
                         .arg(d.picture.defect ? " (defect)" : "");
        return parts.join(", ");
    }
    static bool oneOpening(const Picture& a, const Picture& b)
    {
        if (!a.taken || !b.taken)
            return a.taken == b.taken;
        if (a.closedMould() || b.closedMould())
            return a.closedMould() == b.closedMould();
        return b.of(a.ids[0]) || (a.ids[1] && b.of(a.ids[1]));
    }

    // The end of a verdict (CheckNG): the detections since the last one are its pictures.
    void onVerdict()
    {
        ++m_verdicts;
        const int point = host.currentDetect;
        const int r = role(point);
        int ngCameras = 0;
        for (int c = 0; c < m_cameras; ++c)
            if (!set[c]->cameraOk)
                ngCameras |= 1 << c;
        const bool ok = ngCameras == 0;
        std::vector<Detection> dets;
        dets.swap(m_detections);
        m_judgeMark = 0;
        int slot = std::exchange(m_judgedSlot, -1);
        // (A slot's judgement, a learnt step's too, is the cycle's, never an answer's.)
        const bool ofASlot = slot >= 0;
        const bool again = std::exchange(m_judgedAgain, false);
        bool door = std::exchange(m_judgedDoor, false);
        // A manual check: the slot of the point it asked for, judged before any cycle started again
        // (one that learnt its templates has its verdict from the region check after it), not the
        // cycle's mould judged again once a camera came back.
        const bool manual = slot >= 0 && m_manualPending && slot == m_manualSlot && !door && !again;
        const bool doorLogged = door;
        if (manual)
            m_manualPending = false;
        // (The safety door's check that learnt its templates is of the opening the door closed in.)
        const bool doorLearnt = door && dets.empty() && slot >= 0;
        // A step that learnt its templates judges nothing: its verdict is the learnt templates'.
        if (dets.empty() && slot >= 0) {
            m_slotStart[slot] = Start();
            slot = -1;
            // (The safety door's check that learnt its templates is its check all the same.)
            if (door && role(point) == 1)
                if (Track* t = trackOf(m_doorLast.opening))
                    t->doorDue = false;
        }
        Kind kind = Kind::Without;
        if (slot >= 0)
            kind = Kind::Slot;
        else if (!dets.empty())
            kind = dets.front().inAlarm ? Kind::Operator : Kind::ReMold;
        door = door && kind == Kind::Slot;
        // A step that learnt its templates (after "Resample", until the region check has run): its
        // verdict is the learnt templates'.
        const bool learnt = m_resampled && dets.empty();
        if (std::exchange(m_regionChecked, false))
            m_resampled = false;
        // The first verdict after "Resample" is of the templates relearnt on request.
        const bool relearnt = std::exchange(m_retrainFirst, false);
        const DoorClosing& doorClosing = m_doorLast;
        // Rule 6: an answer judges the point of the alarm it was pressed for.
        if (m_answerFor.active && (kind == Kind::Operator || kind == Kind::Without) && !ofASlot && point != m_answerFor.point)
            return breach(6, "an answer acts on another point than its alarm's",
                          QString("alarm %1 of point %2; judged point %3").arg(m_answerFor.alarm).arg(m_answerFor.point).arg(point));

        // Rule 2: the pictures of its own opening (the safety door's check: of the opening the door
        // closed in).
        Start own = currentStart();
        if (kind == Kind::Slot && m_slotStart[slot].set)
            own = m_slotStart[slot];
        if (door || doorLearnt)
            own = Start{true, doorClosing.opening, doorClosing.segment, doorClosing.cycle};
        if (manual)
            own = Start{true, m_manualOpening > 0 ? m_manualOpening : newestOpening(), m_segment, m_cycle.id};
        if (kind == Kind::Slot)
            m_slotStart[slot] = Start();
        Episode* pending = nullptr;
        for (Episode& e : m_episodes)
            if (e.point == point && e.reMold && !e.done())
                pending = &e;
        if ((kind == Kind::ReMold || kind == Kind::Without) && pending)
            own.opening = pending->opening;
        // (A slot's step that learnt its templates in the answer's event is of the cycle that event
        // began, not the answer's.)
        else if ((kind == Kind::Operator || (kind == Kind::Without && m_answering && !ofASlot)) && m_alarmOpening > 0)
            own.opening = m_alarmOpening;
        bool ofItsOwn = !dets.empty();
        bool byTiming = false;
        for (const Detection& d : dets) {
            // The safety door's check is one of the re-detections: "Started by its input (the
            // cameras streaming), the re-detections (the safety door's, ...) judge only pictures
            // their cameras delivered after they were asked".
            if (door && !m_settings.external && d.frame <= doorClosing.base[d.camera])
                return breach(2, "the safety door's check judges a picture from before the door closed",
                              QString("point %1: %2").arg(point).arg(pictures(dets)));
            if (manual) {
                // Its snapshot, or the stream, of the mould as it is now.
                use(Exception::TheManualCheck);
                continue;
            }
            if (kind == Kind::Operator) {
                // "No point is judged on pictures of another opening": whichever pictures a
                // re-detection takes, they are of one opening.
                if (!oneOpening(d.picture, dets.front().picture))
                    return breach(2, "a re-detection judges pictures of two openings",
                                  QString("point %1: %2").arg(point).arg(pictures(dets)));
                if (m_settings.external && !m_opAskDoor) {
                    // The pictures of the opening under way; once the mould closed on the alarm's
                    // opening, the first ones the cameras deliver (of the opening under way then).
                    // (With two moulds open, the alarm's is the one under way while it lasts.)
                    const Track* alarmed = trackOf(m_alarmOpening);
                    const bool alarmsLasts = alarmed && alarmed->closedAt < 0 && alarmed->inputs;
                    const int underWay = alarmsLasts ? m_alarmOpening : newestOpening();
                    bool ofAnOpen = false;
                    for (const int id : d.picture.ids)
                        if (const Track* t = trackOf(id); t && t->closedAt < 0)
                            ofAnOpen = true;
                    if (!d.picture.of(underWay) && !(!alarmsLasts && ofAnOpen))
                        return breach(2, "a re-detection judges pictures of another opening than the one under way",
                                      QString("point %1 in opening %2: %3")
                                          .arg(point)
                                          .arg(underWay)
                                          .arg(pictures(dets)));
                    if (d.frame <= m_opAskBase[d.camera])
                        use(Exception::JudgedAtOnceOnTheOpeningsPictures);
                } else if (d.frame <= m_opAskBase[d.camera]) {
                    return breach(2,
                                  m_opAskDoor ? "the safety door's re-detection judges a picture from before its edge"
                                              : "a re-detection judges a picture from before it was asked",
                                  QString("point %1: %2").arg(point).arg(pictures(dets)));
                }
                if (!d.picture.of(m_alarmOpening))
                    use(Exception::OperatorsReDetectionThroughAClosing);
                continue;
            }
            if (d.picture.of(own.opening))
                continue;
            ofItsOwn = false;
            const Track* t = trackOf(own.opening);
            if (kind == Kind::Slot && !m_settings.external && t && t->fellAt >= 0 && (t->runningAtFall & (1 << slot))
                && m_frameAt[d.camera][d.frame] >= t->fellAt) {
                use(Exception::TakenAsTheMachinesTimingHasIt);
                byTiming = true;
                continue;
            }
            const QString whose = !d.picture.taken    ? QString("no picture")
                : d.picture.closedMould()             ? QString("pictures of the closed mould")
                : d.picture.newest() > own.opening    ? QString("pictures of a later opening")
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
        if (kind == Kind::Slot && !manual) {
            if (again) {
                use(Exception::JudgedAgainAfterACameraCameBack);
            } else if (door) {
                use(Exception::TheSafetyDoorsCheck);
            } else {
                // (Keyed by its opening too: the opening record a cycle begins in is the newest one, and
                // with two mould-open inputs the older opening's cycle may begin in the other's record.)
                const auto key = std::make_tuple(own.opening, own.segment, point);
                // (The one cycle of both of the separate signal's openings judges the point for both,
                // once for each: a point one of them had judged already, input 0's opening by the cycle
                // its edge began, is judged in it for the other alone. With input 2 read off as the
                // pictures came, input 0's opening is taken as the cycle's, input 2's as the other.)
                const int both = alsoOf(own);
                const auto alsoKey = std::make_tuple(both, own.segment, point);
                const bool forTheOtherAlone = both > 0 && m_judgedIn[key] > 0 && m_judgedIn[alsoKey] == 0;
                if (both > 0)
                    ++m_judgedIn[alsoKey];
                if (!forTheOtherAlone && ++m_judgedIn[key] > 1) {
                    const Track* t = trackOf(own.opening);
                    return breach(4,
                                  t && t->blipped ? "a point is judged twice in one opening, an off shorter than a closing between"
                                                  : "a point is judged twice in one opening",
                                  QString("point %1 of opening %2 judged %3 times")
                                      .arg(point)
                                      .arg(own.opening)
                                      .arg(m_judgedIn[key]));
                }
                if (m_segmentsOf[own.opening].size() > 0 && !m_segmentsOf[own.opening].count(own.segment))
                    use(Exception::StartIntoTheOpenMould);
                m_segmentsOf[own.opening].insert(own.segment);
            }
        }

        // The mould point's verdict for its opening: judged (whatever pictures, as its kind has them),
        // and OK on its own pictures.
        // An NG with Re-Mold re-detections of its role left is not final.
        const bool reCheckFollows = !ok && cycle->opening().reCheckBudget[r] != 0;
        if (r == 1 && !dets.empty()) {
            // (A manual check of the mould, on a picture of the open mould, checks its opening.)
            bool nowOfIt = manual && own.opening > 0;
            for (const Detection& d : dets)
                nowOfIt = nowOfIt && d.picture.of(own.opening);
            if (Track* t = trackOf(own.opening); t && (!manual || nowOfIt)) {
                t->judged = true;
                t->mouldOk = ok && (ofItsOwn || byTiming || nowOfIt);
            }
            // (The one cycle of both of the separate signal's openings: judged for both, OK on
            // pictures of each.)
            if (Track* t = trackOf(kind == Kind::Slot && !manual ? alsoOf(own) : 0)) {
                bool ofIt = true;
                for (const Detection& d : dets)
                    ofIt = ofIt && d.picture.of(t->id);
                t->judged = true;
                t->mouldOk = ok && ofIt;
            }

            ofItsOwn = ofItsOwn || nowOfIt;
        }
        // The door's check, or a check of the mould on pictures taken after the door closed (under the
        // external trigger, any check after it: the opening's pictures are its pictures).
        if (r == 1 && !dets.empty())
            if (Track* t = trackOf(own.opening)) {
                bool after = door || m_settings.external;
                if (!after) {
                    after = true;
                    // (A frame of the pass that read the door's closing is taken after it.)
                    for (const Detection& d : dets)
                        after = after && d.frame > t->doorBase[d.camera];
                }
                if (after) {
                    t->doorDue = false;
                    t->doorTakenAt = -1;
                }
            }
        // The ways on this verdict is, for the holds it may lift.
        m_ways.anyVerdict = true;
        m_ways.verdictOk = m_ways.verdictOk || ok;
        if (r == 1) {
            m_ways.mouldVerdict = true;
            m_ways.mouldOk = m_ways.mouldOk || (ok && (ofItsOwn || byTiming || (dets.empty() && learnt)));
        }
        if (learnt) {
            use(Exception::TheRegionCheckJudgesTheLearntStep);
            m_ways.learnt = true;
            if (r == 1 && ok)
                if (Track* t = trackOf(own.opening)) {
                    t->judged = true;
                    t->mouldOk = true;
                }
        }
        m_lastVerdictOk = ok && (ofItsOwn || dets.empty());
        m_lastVerdictRole = r;
        m_lastVerdictOwn = ofItsOwn || learnt;

        // An NG alarm this verdict ended (an answer's, a re-detection's, the safety door's, the
        // clearing's): the release in its word is that alarm's way on.
        const bool alarmCame = int(hooks.alarmStarts.size()) > m_seenAlarms;
        if (m_alarmUp && !alarmStands()) {
            m_ways.alarmEnded = true;
            if (Track* t = trackOf(m_alarmOpening))
                t->alarmAnswered = true;
        }
        // Rule 6: "An answer that judges again judges what it names": a re-detection judged OK ends
        // its alarm; with a camera away, once the camera is back and judges the point again.
        if (kind == Kind::Operator && ok && m_alarmUp && alarmStands() && !alarmCame) {
            if (!camerasAway())
                return breach(6, "a re-detection judged OK leaves its alarm standing",
                              QString("alarm %1, point %2").arg(host.alarmId).arg(point));
            m_alarmAwaitsCameras = host.alarmId;
            m_camerasBackSince = -1;
            m_awaitsPicturesAfterClosing = false;
        }
        m_alarmUp = alarmStands();
        if (alarmCame) {
            m_alarmOpening = own.opening;
            m_alarmOfManual = manual;
        }

        // Rule 3: the NG's alarm, record entry and count; every count of the verdict.
        const bool reMoldAsked = std::exchange(m_reMoldAsked, false);
        // Judged again in its cycle (a camera's return, the safety door once counted), through its
        // re-detections too.
        const bool judgedAgain = again || (doorLogged && m_cc.counted[1] && r == 1)
            || ((kind == Kind::ReMold || kind == Kind::Without) && pending && pending->again);
        const bool counted = countVerdict(point, ngCameras, !reCheckFollows, judgedAgain,
                                          manual ? CountAs::Manual : relearnt ? CountAs::Relearnt : CountAs::Point);
        if (kind == Kind::Slot && !ok) {
            Episode e;
            e.opening = own.opening;
            e.point = point;
            e.cameras = ngCameras;
            e.alarmWanted = !m_settings.pulse && !(r == 1 && m_settings.mouldNgPulse)
                && !(r == 0 && m_settings.ejectorPulse);
            e.reMold = reMoldAsked || (reCheckFollows && !manual);
            e.door = door;
            e.again = judgedAgain;
            e.countWanted = reCheckFollows || counted;
            e.step = m_step;
            e.at = now();
            m_episodes.push_back(e);
        } else if ((kind == Kind::ReMold || kind == Kind::Without) && pending) {
            // Judged OK its NG is gone; judged NG with the re-detections spent, its alarm came.
            if (ok)
                pending->resolved = true;
            if (ok || alarmCame || !reCheckFollows)
                pending->reMold = false;
            pending->cameras = ok ? pending->cameras : ngCameras;
            if (!ok && !reCheckFollows)
                pending->countWanted = counted;
        }
        reconcile();
    }

    void onAlarmStart(int point)
    {
        m_alarmUp = true;
        m_alarmPoint = point;
        for (Episode& e : m_episodes)
            if (e.reMold && !e.done() && e.point != point)
                e.otherAlarm = true;
        m_alarmWhileAsked = m_opAskPending;
        m_opAskPending = false;
    }

    // ---- rule 3: the counts ----

    // A verdict counts as a point judged; a manual check's and the first after "Resample" (the
    // templates relearnt on request) are counted in their cycle but not in the hour's statistics nor
    // towards the production count, which the relearnt mould's OK starts again.
    enum class CountAs { Point, Manual, Relearnt };

    // What a final verdict counts: a point once in its cycle, with its cameras NG; the cycle at its
    // mould point, as an NG cycle when a point of it was NG on some camera; an OK mould towards the
    // production count; the point in the hour's statistics. Judged again in its cycle, an NG counts
    // (not a second cycle) and the first OK is taken back.
    // True when it counted an NG.
    bool countVerdict(int point, int ngCameras, bool final, bool again, CountAs as)
    {
        if (!final)
            return false;
        const int r = role(point);
        const bool ng = ngCameras != 0;
        Tally& e = m_expect;
        if (again) {
            // "the cycle is counted once: judged NG then, the NG alarms and is counted (not as a
            // second cycle), the cycle counts as NG, and its first OK is taken back from the
            // production count and the hour's statistics"
            if (!ng)
                return false;
            const bool cycleWasOk = m_cc.ngCameras == 0;
            for (int c = 0; c < m_cameras; ++c) {
                if (!(ngCameras & (1 << c)))
                    continue;
                ++e.fail[c];
                if (!(m_cc.ngCameras & (1 << c)))
                    ++e.failCycle[c];
            }
            m_cc.ngCameras |= ngCameras;
            ++e.syncNg;
            if (cycleWasOk)
                ++e.syncNgCycle;
            if (m_cc.okCounted[1]) {
                m_cc.okCounted[1] = false;
                if (m_settings.okLimit > 0 && e.okMould > 0)
                    --e.okMould;
                if (m_settings.statistics)
                    m_statsExpected.push_back(StatisticsRecord{point, ngCameras, true});
            }
            return true;
        }
        if (as == CountAs::Relearnt && r == 1 && !ng)
            e.okMould = 0;
        if (m_cc.counted[r])
            return false;
        m_cc.counted[r] = true;
        for (int c = 0; c < m_cameras; ++c) {
            ++e.all[c];
            if (ngCameras & (1 << c))
                ++e.fail[c];
        }
        m_cc.ngCameras |= ngCameras;
        if (ng)
            ++e.syncNg;
        else
            m_cc.okCounted[r] = true;
        if (r == 1) {
            for (int c = 0; c < m_cameras; ++c) {
                ++e.allCycle[c];
                if (m_cc.ngCameras & (1 << c))
                    ++e.failCycle[c];
            }
            if (m_cc.ngCameras)
                ++e.syncNgCycle;
            if (!ng && as == CountAs::Point && m_settings.okLimit > 0)
                ++e.okMould;
        }
        if (m_settings.statistics && as == CountAs::Point)
            m_statsExpected.push_back(StatisticsRecord{point, ngCameras, false});
        return ng;
    }

    void onStatistics(bool back)
    {
        int ng = 0;
        for (int c = 0; c < m_cameras; ++c)
            if (!set[c]->cameraOk)
                ng |= 1 << c;
        m_statsSeen.push_back(StatisticsRecord{host.currentDetect, ng, back});
    }

    static QString statisticsText(const std::vector<StatisticsRecord>& records)
    {
        QStringList parts;
        for (const StatisticsRecord& s : records)
            parts << QString("%1point %2 NG cameras 0x%3").arg(s.back ? "taken back: " : "").arg(s.point).arg(s.ngCameras, 0, 16);
        return parts.join("; ");
    }

    // Every count as the points judged have it.
    void checkCounts()
    {
        const Tally& e = m_expect;
        auto mismatch = [this](const char* what, int seen, int wanted, int camera) {
            breach(3, QString("%1 differs from the points judged").arg(what),
                   QString("%1%2 is %3, the points judged make %4")
                       .arg(what)
                       .arg(camera >= 0 ? QString(" of camera %1").arg(camera + 1) : QString())
                       .arg(seen)
                       .arg(wanted));
        };
        for (int c = 0; c < m_cameras && !m_breach; ++c) {
            if (gAllNum[c] != e.all[c])
                return mismatch("the count of judged points", gAllNum[c], e.all[c], c);
            if (gFailNum[c] != e.fail[c])
                return mismatch("the NG count", gFailNum[c], e.fail[c], c);
            if (gAllCycleNum[c] != e.allCycle[c])
                return mismatch("the cycle count", gAllCycleNum[c], e.allCycle[c], c);
            if (gFailCycleNum[c] != e.failCycle[c])
                return mismatch("the NG cycle count", gFailCycleNum[c], e.failCycle[c], c);
        }
        if (gSyncNGNum != e.syncNg)
            return mismatch("the machine's NG count", gSyncNGNum, e.syncNg, -1);
        if (gSyncNGCycleNum != e.syncNgCycle)
            return mismatch("the machine's NG cycle count", gSyncNGCycleNum, e.syncNgCycle, -1);
        if (m_settings.okLimit > 0 && !host.productionAlarm && host.okMouldCount != e.okMould)
            return mismatch("the production count", host.okMouldCount, e.okMould, -1);
        if (m_statsSeen != m_statsExpected)
            return breach(3, "the hour's statistics differ from the points judged",
                          QString("recorded: %1\nthe points judged: %2")
                              .arg(statisticsText(m_statsSeen), statisticsText(m_statsExpected)));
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
        const int opening = before >= 0 ? newestOpening() : m_closedOpening;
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
        bool away = (host.fresh.stalled & allCameras()) != 0;
        for (int c = 0; c < m_cameras; ++c)
            away = away || !set[c]->cameraAlive;
        const int k = o.input;
        const bool inputOn = k >= 0 && k < 8 && (m_inputs & bit(k));
        if (o.reMoldHeld < 0 || alarmStands() || !inputOn || host.runState != RunState::Detecting
            || host.productionAlarm || away)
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
        checkCounts();
        checkOpenings(false);
        watch();
    }

    // ---- rule 1: the releases ----

    // What happened between two lines of the holds' log: the ways on the holds lifted there.
    struct Ways
    {
        bool pass = false;          // a pass read the inputs
        bool anyVerdict = false;
        bool verdictOk = false;
        bool mouldVerdict = false;  // a verdict of a mould point
        bool mouldOk = false;       // ... OK on its own pictures (or as the machine's timing has it)
        bool learnt = false;        // the learnt step judged after the region check
        bool alarmEnded = false;    // a verdict ended the NG alarm (an answer, a re-detection, the clearing)
        bool clampTimer = false;    // the clamp-lock time ran out
        bool ejectTimer = false;    // the ejector-lock time ran out
        bool confirm = false;       // the production-count stop confirmed
        bool pointsEnded = false;   // points of the cycle ended unjudged (the mould closed on them)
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
        m_held = held;
        if (!held)
            for (auto& [id, t] : m_tracks)
                if (t.closedAt < 0 && t.seen && openNow(t))
                    noteReleased(t);
        watch();
    }

    // The opening's input off for less than a closing so far: "the safety door's check waits for the
    // input of its opening back on".
    bool falling(const Track& t) const
    {
        for (int k = 0; k < 8; ++k)
            if ((t.inputs & bit(k)) && m_level[k].opening == t.id && !m_level[k].on && m_level[k].offSince >= 0
                && now() - m_level[k].offSince < closingMs())
                return true;
        return false;
    }
    // Some input of the opening is on (or, with blips, in an off shorter than a closing).
    bool openNow(const Track& t, bool blips = true) const
    {
        if (t.id == m_early)
            return true;
        for (int k = 0; k < 8; ++k)
            if ((t.inputs & bit(k)) && m_level[k].opening == t.id && (m_level[k].on || (blips && (m_blipping & bit(k)))))
                return true;
        return false;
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

    // The way on of a hold that was in force, as the table of holds names it, among what happened
    // since the holds were last logged.
    bool wayOn(const QString& h, const Ways& w) const
    {
        const QString name = h.section(" (", 0, 0);
        // "An opening that closes before it was judged while another mould-open input's opening that
        // the operator let close unchecked is under way leaves no hold of its cycle", no NG alarm
        // standing
        bool uncheckedGoesOn = false;
        for (const auto& [id, t] : m_tracks)
            uncheckedGoesOn = uncheckedGoesOn
                || (w.pointsEnded && !alarmStands() && t.unchecked && t.closedAt < 0 && (openNow(t) || falling(t)));
        if (uncheckedGoesOn && (name == QLatin1String("cycle") || name == QLatin1String("start")
                                || (name == QLatin1String("cut") && !h.contains("after the mould OK"))))
            return true;
        if (name == QLatin1String("cycle"))
            // "an OK verdict of the cycle's mould point"; in an NG alarm its answers, the safety door,
            // the automatic clearing; learnt templates: the region check
            return w.mouldOk || w.alarmEnded || w.learnt;
        if (name == QLatin1String("cut"))
            // "the next OK verdict of a mould point; the start's timed cut also ends with the start's
            // hold when the operator lets the open mould close unchecked"
            return w.mouldOk || w.alarmEnded || w.learnt || (h.contains("at the start") && m_startUnchecked);
        if (name == QLatin1String("start")) {
            if (h.contains("until its first pass read the inputs"))
                return w.pass || m_startUnchecked;
            if (h.contains("until the production-count stop is confirmed"))
                return w.confirm;
            // "that cycle's mould verdict (in pulse style the first pass)"
            return w.mouldVerdict || w.alarmEnded || w.learnt || (m_settings.pulse && w.pass);
        }
        if (name == QLatin1String("cameras"))
            // "the camera back (its connection, its trigger)"; what the loss held judged again
            return h.contains("until") ? w.anyVerdict || w.alarmEnded : camerasBack(h);
        if (name == QLatin1String("pulse"))
            // "its clamp-lock time ("Clamp P") ends; in pulse style an OK verdict and the ejector-lock
            // time ("Ejector P") end it too; a mould NG's pulse without a clamp-lock time ends with the
            // next OK of the mould point"
            return w.clampTimer || w.ejectTimer || w.verdictOk || w.mouldOk;
        if (name == QLatin1String("production"))
            return w.confirm;
        if (name == QLatin1String("stop") || name == QLatin1String("no parameters"))
            return false;
        // "none (the release waits for ...)": "Such a point delays a release; it prohibits nothing
        // that is released": its verdict releases unless it holds.
        if (h.startsWith("none (the release waits for"))
            return w.anyVerdict || w.alarmEnded || w.pointsEnded;
        return false;
    }

    void onRelease()
    {
        ++m_releases;
        // "Stop Detection is the operator's way on"
        if (host.operatorStopped())
            return;
        const Ways& w = m_waysBefore;
        for (const QString& h : holdNames(m_previousHolds)) {
            if (wayOn(h, w))
                continue;
            if (h.startsWith("cameras") && m_answerLeftCameraHold)
                continue;
            return breach(1, QString("released without a way on for the hold %1").arg(h.section(" (", 0, 0)),
                          QString("holds before: %1").arg(m_previousHolds));
        }
        if (alarmStands() && role(m_alarmPoint) == 1 && !m_settings.mouldNgPulse)
            return breach(1, "released while a mould NG alarm stands",
                          QString("holds before: %1").arg(m_previousHolds));
        // The opening under way, seen open while detection runs: where the style holds the clamp
        // from the cycle start, only its mould's OK (or its alarm's answer) releases.
        const Track* t = currentTrack();
        if (!t || !t->seen || t->unchecked || t->stopped || !openNow(*t) || hooks.productBoxVisible)
            return;
        // (A release in the very moment the door's debounce ends, before the program took its edge,
        // is still of the check before the door.)
        if (Track* d = trackOf(t->id);
            d && d->doorTakenAt >= 0 && now() >= d->doorTakenAt && !host.debounceTimers[1]->isActive()) {
            d->mouldOk = d->mouldOk && !d->doorDue;
            d->doorTakenAt = -1;
        }
        if (!openNow(*t, false) && !t->mouldOk && !t->alarmAnswered) {
            use(Exception::TheInputReadOffInAShortOff);
            return;
        }
        if (t->mouldOk || t->alarmAnswered)
            return;
        if (mouldByItsOwnInput() && t->mouldInputDropped) {
            use(Exception::ItsMouldPointsInputNotTaken);
            return;
        }
        // Its edge not taken, the region check after learning still to run: End Set releases on the
        // learnt step's verdict.
        if (t->regionCheckDue && !t->cycleBegun) {
            use(Exception::OpenedWhileTheRegionCheckIsDue);
            return;
        }
        for (const QString& h : holdNames(m_previousHolds))
            if (h.startsWith("cameras") && camerasBack(h) && m_answerLeftCameraHold) {
                use(Exception::CameraBackAfterTheAnswer);
                return;
            }
        if (!heldFromTheStart(*t)) {
            use(Exception::ReleasedFromTheStartOnlyInLevelStyle);
            return;
        }
        breach(1, "released in an open mould without an OK of its mould point",
               QString("opening %1; holds before: %2").arg(t->id).arg(m_previousHolds));
    }

    // The cameras a camera hold names are back (alive, and delivering when started by input); a
    // hold that waits for what it held to be judged again waits for an OK verdict on own pictures.
    bool camerasBack(const QString& hold) const
    {
        static const QRegularExpression named("camera (\\d)");
        if (hold.contains("until"))
            return m_lastVerdictOwn || m_waysBefore.alarmEnded;
        for (auto it = named.globalMatch(hold); it.hasNext();) {
            const int c = it.next().captured(1).toInt() - 1;
            if (c < 0 || c >= m_cameras || !set[c]->cameraAlive || (!m_settings.external && !devices[c]->streaming))
                return false;
        }
        return true;
    }

    // Whatever the style, an opening whose mould was open while detection ran has its mould point
    // judged, ends "closed before it was judged", or was held all through. Checked once it closed and
    // nothing of its cycle runs on (or at the end).
    void checkOpenings(bool atTheEnd)
    {
        const bool running = cycleRuns();
        // "A step judged meanwhile has its verdict from the region check": it waits for the operator
        // as long as the region check is still to run.
        const bool regionCheck = host.areaCheckDue || gFromTrain != 0;
        for (auto& [id, t] : m_tracks) {
            // (At the end, a cycle still running towards its verdict is left as it is.)
            if (t.checked || t.closedAt < 0 || (running && (atTheEnd || regionCheck || now() - t.closedAt < 10000)))
                continue;
            // (The program reads the inputs in its passes, every tenth of a second, every second
            // while a camera is away: a closing no pass read yet is not one to it so far.)
            if (!atTheEnd && m_lastPassAt < t.closedAt)
                continue;
            t.checked = true;
            if (!t.seen || !t.detected || t.stopped || t.unchecked)
                continue;
            // (The door's edge is taken a debounce after it: with the mould closed by then, it checks
            // nothing.)
            if (t.doorDue && t.releasedAfterDoor
                && (t.fellAt < 0 || t.fellAt - t.doorClosedAt >= m_settings.debounce * 100 + 150))
                return breach(1, "the safety door's check of an open mould is never judged",
                              QString("opening %1").arg(id));
            if (t.judged || !t.released)
                continue;
            if (t.regionCheckDue) {
                use(Exception::OpenedWhileTheRegionCheckIsDue);
                continue;
            }
            if (mouldByItsOwnInput() && (!t.mouldInputCame || t.mouldInputDropped)) {
                use(Exception::ItsMouldPointsInputNotTaken);
                continue;
            }
            return breach(1, "an opening closes with its mould point never judged, the clamp released in it",
                          QString("opening %1, open %2 ms at the longest").arg(id).arg(t.longestOn));
        }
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
            || countdownRuns() || host.areaCheckDue || hooks.editor;
    }
    // "during a cycle nothing but the countdown": a delay counting down is on screen.
    bool countdownRuns() const
    {
        for (QTimer* t : host.delayTimers)
            if (t->isActive())
                return true;
        return false;
    }

    // "once the mould closed on that opening, the first pictures the cameras deliver": under the
    // external trigger no camera delivers while the mould is closed, so the answer's judgement
    // waits for every camera's next picture after the closing.
    bool awaitsPicturesAfterClosing()
    {
        if (!m_settings.external)
            return false;
        if (!mouldOpen()) {
            for (int c = 0; c < m_cameras; ++c)
                m_framesAtClosing[c] = set[c]->frameCount;
            m_awaitsPicturesAfterClosing = true;
        }
        for (int c = 0; c < m_cameras && m_awaitsPicturesAfterClosing; ++c)
            if (set[c]->frameCount <= m_framesAtClosing[c])
                return true;
        m_awaitsPicturesAfterClosing = false;
        return false;
    }

    // A camera lost, or alive and silent (started by input).
    bool camerasAway() const
    {
        for (int c = 0; c < m_cameras; ++c)
            if (!set[c]->cameraAlive || (!m_settings.external && !devices[c]->streaming))
                return true;
        return false;
    }

    // Something of the cycle still runs towards a verdict: a delay, a point waiting or held, a
    // re-detection, an input's debounce, the region check (asked, or its editor open on the learnt
    // templates until its End Set judges the learnt step).
    bool cycleRuns() const
    {
        const Opening& o = cycle->opening();
        if (countdownRuns() || o.waitingCount > 0 || o.held != 0 || o.alarmHeld != 0 || o.reDetect.point >= 0
            || o.reCheckActive != 0 || host.areaCheckDue || gFromTrain != 0 || host.freshFramesTimer->isActive())
            return true;
        for (QTimer* t : host.debounceTimers)
            if (t->isActive())
                return true;
        return false;
    }

    void watch()
    {
        if (m_breach)
            return;
        // Rule 6: the alarm a re-detection judged OK with a camera away ends once the cameras are
        // back and the point is judged again.
        if (m_alarmAwaitsCameras != 0) {
            if (!host.alarmStanding(m_alarmAwaitsCameras)) {
                m_alarmAwaitsCameras = 0;
            } else if (camerasAway() || awaitsPicturesAfterClosing()) {
                m_camerasBackSince = -1;
            } else {
                if (m_camerasBackSince < 0)
                    m_camerasBackSince = now();
                if (now() - m_camerasBackSince > kPictureWaitMs + 1000)
                    return breach(6, "a re-detection judged OK with a camera away leaves its alarm standing once the camera is back",
                                  QString("alarm %1").arg(m_alarmAwaitsCameras));
            }
        }
        // Rule 5: a hold of the cycle with nothing on screen and nothing of the cycle left to run
        // once the input that starts the mould's point came: no way on but the operator's stop.
        {
            const Track* t = currentTrack();
            const bool stuck = m_held && mouldOpen() && host.runState == RunState::Detecting && !somethingOnScreen()
                && !host.productionAlarm && m_holds.startsWith("cycle (") && !cycleRuns() && t && t->cycleBegun
                && !t->judged && (!mouldByItsOwnInput() || (t->mouldInputCame && !t->mouldInputDropped));
            if (!stuck)
                m_stuckSince = -1;
            else if (m_stuckSince < 0)
                m_stuckSince = now();
            else if (now() - m_stuckSince > 1500)
                return breach(5, "a hold of the cycle with nothing on screen and nothing of its cycle left to run",
                              QString("opening %1: %2").arg(t->id).arg(m_holds));
        }
        // (Pictures before the mould-open input came: the machine has not said the mould is open.)
        const bool quiet = m_held && (m_inputs & startInputs()) && host.runState == RunState::Detecting
            && !somethingOnScreen();
        if (!quiet) {
            m_quietSince = -1;
            m_waitSince = -1;
            return;
        }
        if (m_quietSince < 0)
            m_quietSince = now();
        // "Between the fall of its input and the closing, what of an opening is still to run waits: a
        // point waiting for its pictures judges those its cameras delivered before the input fell
        // ..., and otherwise waits, naming no camera": with another mould-open input on beside it,
        // the wait of the cycle whose own input fell is that opening's closing, not a wait of an
        // open mould.
        const Level* own = m_cycle.id > 0 && m_cycle.input >= 0 && m_cycle.input < 8 ? &m_level[m_cycle.input] : nullptr;
        const bool itsInputFell = own && !own->on && own->opening == m_cycle.opening && own->offSince >= 0
            && now() - own->offSince < closingMs();
        const bool waitLine = m_holds.contains("re-detection")
            || (m_holds.contains("the release waits for") && !itsInputFell);
        if (!waitLine)
            m_waitSince = -1;
        else if (m_waitSince < 0)
            m_waitSince = std::max(m_quietSince, m_holdsSince);
        const qint64 iTime = qint64(m_settings.inputTimeout) * 1000;
        // "The missing-input watch ("I-Time") starts again at every cycle start": at the start
        // input's edge, which may come a debounce after the input (the mould opened by its pictures
        // before it is quiet until that input comes, kept pictures waiting for it).
        const qint64 watched = std::max({m_quietSince, m_openedAt, m_keptStartAt});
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

    // The end of every sequence: Stop Detection with the mould open frees the clamp but for the holds
    // the README keeps after a stop ("stopped, only a camera that is not alive holds the clamp (and the
    // stop itself, with "Stop clamping when stopping detection")").
    void finish()
    {
        settle();
        if (m_breach)
            return;
        // (A closing no pass read yet: the pass that reads it runs first, as after a close step.)
        auto closingUnread = [this] {
            for (const auto& [id, t] : m_tracks)
                if (!t.checked && t.closedAt >= 0 && m_lastPassAt < t.closedAt)
                    return true;
            return false;
        };
        for (int i = 0; i < 120 && closingUnread(); ++i)
            advance(10);
        if (m_breach)
            return;
        checkOpenings(true);
        if (m_breach)
            return;
        // The ROI editor open on learnt templates is left first ("End Set"; in an alarm the operator
        // leaves it for the side bar).
        if (gFromTrain) {
            if (!alarmStands()) {
                act(Step{Step::EndSet, -1, 0, 0});
                if (m_breach)
                    return;
            }
            gFromTrain = 0;
            hooks.editor = false;
        }
        if (!(m_inputs & startInputs())) {
            const int k = m_settings.startInput();
            inputOn(k);
            setInputs(m_inputs | bit(k));
        }
        // During an NG alarm the side bar's button starts detection again (a start over the alarm);
        // the next press stops it.
        for (int press = 0; press < 2 && !host.operatorStopped() && !m_breach; ++press) {
            if (host.runState == RunState::Stopped && !alarmStands() && !host.operatorStopped())
                break;
            pressStartStop(true, 0);
        }
        if (m_breach)
            return;
        advance(150);
        if (m_breach || !(word() & 1))
            return;
        if (!host.operatorStopped() && host.runState == RunState::Stopped)
            return;  // a stop the program refused, said why
        for (const QString& h : holdNames(m_holds)) {
            const QString name = h.section(" (", 0, 0);
            if (name == QLatin1String("stop") && m_settings.stopClamps)
                continue;
            if (name == QLatin1String("cameras")) {
                bool notAlive = false;
                for (int c = 0; c < m_cameras; ++c)
                    notAlive = notAlive || !set[c]->cameraAlive;
                if (notAlive)
                    continue;
            }
            return breach(5, "Stop Detection with the mould open leaves the clamp held",
                          QString("holds: %1").arg(m_holds));
        }
    }

    // ---- bookkeeping ----

    // Stop Detection, a start, an alarm: the points of the cycle in their delays end there. (A
    // safety door closed meanwhile still has its check to come.)
    void clearSlotStarts()
    {
        for (Start& s : m_slotStart)
            s = Start();
        m_cycle = CycleRef();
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
    int m_cameras = 2;

public:
    WizardPara para;
    CycleHost host;
    BenchHooks hooks;
    CameraRecord record;
    std::array<ScriptedCamera*, kMaxCameras> devices{};
    std::vector<std::unique_ptr<RecordingChannel>> channels;
    CameraChannels set;
    std::unique_ptr<ControlPort> port;
    std::unique_ptr<MouldCycle> cycle;

private:
    static inline OpeningBench* s_current = nullptr;

    // The bench's view of the mould.
    std::array<Level, 8> m_level{};
    std::map<int, Track> m_tracks;
    int m_openingCount = 0;
    int m_early = 0;          // the opening its pictures began, its input not yet on
    int m_keptEndsOf = 0;     // the opening whose kept edge ended in the line before, its points ending
    bool m_inputSeen = false; // a mould-open input came on (before it, each set of pictures is an opening)
    int m_blipping = 0;       // inputs in an off the bench makes shorter than a closing
    int m_segment = 0;        // the opening record: a new one at each opening, Stop and Start Detection
    int m_closedOpening = 0;
    qint64 m_openedAt = -1;   // a start input last came on (an off shorter than a closing aside)
    qint64 m_keptStartAt = -1; // a start input's kept edge last started its cycle
    int m_inputs = 0;
    qint64 m_onSince[8] = {}; // since when each input is on
    int m_cameOpen[8] = {};   // ... and the opening it came in
    qint64 m_startDroppedAt[8] = {-1, -1, -1, -1, -1, -1, -1, -1}; // a start input's edge last not taken in its opening
    int m_scene[kMaxCameras] = {}; // the roles whose defect each camera sees (started by input)
    bool m_valid = true;
    int m_step = -1;
    QString m_cause;
    qint64 m_startedAt = 0;
    int m_passes = 0;
    qint64 m_lastPassAt = -1; // when the cycle's last pass read the inputs
    bool m_answering = false;
    bool m_pressing = false;  // the side bar's Start/Stop Detection pressed, being carried out
    bool m_startUnchecked = false; // the last start let the open mould close unchecked
    bool m_startsCycleToBegin = false; // started by its input, the last start found the mould open: its cycle still to begin
    int m_startsNewest = 0;   // the newest opening under way as that start was pressed
    AnswerFor m_answerFor;
    bool m_resampled = false;
    bool m_regionChecked = false;
    bool m_retrainFirst = false;
    bool m_everResampled = false;
    bool m_checkInTheEditor = false; // the region check's login accepted: the editor opens
    bool m_manualPending = false;
    int m_manualSlot = -1;
    int m_manualOpening = 0; // ... and the opening it was pressed for (manualOpening)
    int m_unseenOpening = 0; // ... pressed in an opening the program saw nothing of (openingUnseen)

    // What the program showed.
    std::map<int, Picture> m_pictures[kMaxCameras];
    std::map<int, qint64> m_frameAt[kMaxCameras];
    int m_lastFrame[kMaxCameras] = {};
    std::vector<Detection> m_detections;
    size_t m_judgeMark = 0;   // the detections before the last judgement's
    int m_judgedSlot = -1;
    bool m_judgedAgain = false;
    bool m_judgedDoor = false;
    Start m_slotStart[8];
    CycleRef m_cycle;
    int m_cycleCount = 0;
    std::map<std::tuple<int, int, int>, int> m_judgedIn;
    std::map<int, std::set<int>> m_segmentsOf;
    bool m_lastVerdictOk = false;
    int m_lastVerdictRole = 0;
    bool m_lastVerdictOwn = false;
    // The safety door's last closing: the frames the cameras had delivered then, the opening.
    struct DoorClosing
    {
        int base[kMaxCameras] = {};
        int opening = -1;
        int segment = -1;
        int cycle = 0;
        bool ofTheStartsCycle = false; // closed with the cycle of a start that found the mould open still to begin
        qint64 closedAt = -1;          // ... then
        bool checks = false;           // ... while detection ran, no alarm standing
    };
    DoorClosing m_doorLast;
    DoorClosing m_doorBefore;      // the closing before the last, for one whose edge was not taken
    bool m_reMoldAsked = false;
    bool m_held = true;
    QString m_holds = QStringLiteral("start");
    QString m_previousHolds;
    Ways m_ways;
    Ways m_waysBefore;
    qint64 m_holdsSince = 0;
    qint64 m_quietSince = -1;
    qint64 m_waitSince = -1;
    qint64 m_stuckSince = -1;
    int m_alarmAwaitsCameras = 0;
    qint64 m_camerasBackSince = -1;
    bool m_awaitsPicturesAfterClosing = false;
    int m_framesAtClosing[kMaxCameras] = {};
    int m_opAskBase[kMaxCameras] = {};
    bool m_opAskPending = false;
    bool m_opAskDoor = false;     // the waiting re-detection is the safety door's
    int m_alarmOpening = -1;      // the opening the last NG alarm came in
    int m_alarmPoint = -1;        // ... and its point
    bool m_alarmOfManual = false; // ... raised by a manual check
    bool m_alarmWhileAsked = false;
    std::vector<Episode> m_episodes;
    int m_seenAlarms = 0, m_seenEntries = 0, m_seenStopped = 0, m_seenCounts = 0;
    bool m_alarmUp = false;             // an NG alarm stood at the end of the last verdict
    bool m_answerLeftCameraHold = false; // an answer ended its alarm with a camera away
    Tally m_expect;
    CycleCount m_cc;
    std::vector<StatisticsRecord> m_statsExpected;
    std::vector<StatisticsRecord> m_statsSeen;

    QStringList m_log;
    int m_verdicts = 0;
    int m_releases = 0;
    Breach m_breach;
    std::array<int, int(Exception::Count)> m_exceptions{};
    int m_shapes = 0;
};

} // namespace openings

#endif // OPENINGBENCH_H
