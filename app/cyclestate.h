#ifndef CYCLESTATE_H
#define CYCLESTATE_H

// The state of the moulding cycle as one record: run and result state, trigger latches, delay
// timers and countdowns, picture states, output timers, the clamp's holds and the production
// count. The main window derives from it (through the faces it implements for the camera views
// and the settings pages, CameraHost and SettingsHost), so those parts read and write these
// members under their own names; MouldCycle works on it, the outward services read it
// (ProductionStatus::setCycleState), and the tests build it without a window. What belongs to
// the opening under way (its stages, points, pictures, re-detection and mould verdict) is the
// cycle's own record of that opening, begun and ended as a whole.

#include <QRgb>
#include <QString>
#include <QtGlobal>
#include <QVector>

class QObject;
class QTimer;

// The cycle's run state. The numbers are those the monitoring link's heartbeat reads.
enum class RunState : int {
    Detecting = 1,
    Training = 2, // reported as such by the heartbeat; the cycle does not enter it
    Stopped = 3,
};

// What the main screen shows of the last result. The numbers are those the heartbeat reads.
enum class ResultState : int {
    None = 0,
    OkShown = 1,     // an OK (or pulse-style) result, for 2 s
    NgAlarmStop = 2, // from an alarm start until an OK result resolves it or detection restarts
    AreaSetting = 3, // regions being edited
};

struct CycleState
{
    // Makes the cycle's timers as children of owner (not connected): cycleTimer and
    // clearAlarmTimer single-shot, the others repeating.
    void createTimers(QObject* owner);
    // Detection stopped by the operator's Stop Detection, not by an NG alarm or the held pass:
    // the clamp follows the stop's rule. Known from the stop itself, whatever the screen shows.
    bool operatorStopped() const;

    // ---- timers ----
    QTimer* cycleTimer = nullptr;          // the cycle pass
    QTimer* resultShowTimer = nullptr;     // end of the 2 s result display
    QTimer* inputTimeoutTimer = nullptr;   // missing input
    QTimer* debounceTimers[8] = {};
    QTimer* delayTimers[8] = {};           // one per slot, 100 ms ticks
    QTimer* freshFramesTimer = nullptr;    // re-check of due slots waiting for their pictures
    QTimer* clearAlarmTimer = nullptr;     // automatic clearing of a mould alarm
    QTimer* ngOutputTimer = nullptr;
    QTimer* clampLockTimer = nullptr;
    QTimer* ejectLockTimer = nullptr;
    QTimer* reserveOutputTimer = nullptr;
    QTimer* delayOutput3Timer = nullptr;
    QTimer* fpsTimer = nullptr;
    QTimer* lcdTimer = nullptr;

    // ---- trigger inputs and delays ----
    float delayCountdown[8] = {};          // seconds left of each slot's delay
    bool latchedInputs[8] = {};
    int pendingPoint = 0;                  // manually triggered point, gDNum = none
    int input2SkipCount = 0;
    bool inputTimeoutShown = false;
    bool camerasOk = true;
    int stageFlag = 1;                     // stage of the two-stage machine types: 1 points 0 and 1, 0 points 2 and 3
    int doorTriggerFlag = 0;
    int cycleTime = 0;                     // tenths of a second
    int cycleStartStamp = 0;
    int inputsLogged = -1;                 // the input word the cycle last logged as read

    // ---- states ----
    RunState runState = RunState::Detecting;
    bool stoppedByOperator = false;        // the last stop was the operator's Stop Detection
    ResultState resultState = ResultState::None;
    int cyclePhase = 3;                    // 1 detecting, 2 detected, 3 waiting
    int currentDetect = 1;
    int currentCamera = 0;
    int lastJudgedPoint = 0;
    int retrainState = 0;                  // 0 none, 1 relearnt on request, 2 manual trigger
    bool manualOverRelearnt = false;       // the manual check was asked over templates relearnt on request
    bool noCheckCurrent = false;
    bool noCheckResult = false;
    // The start could not load the parameters (or the camera order): nothing is judged, detection
    // stays stopped and clamping stays prohibited for as long as the program runs.
    bool withoutParameters = false;
    QString withoutParametersCause;        // the files it could not use, for the log

    // ---- verdict ----
    int pictureState[8][8] = {};           // [camera][point]
    bool ngOutputFlags[4] = {};
    bool pointCounted[8] = {};
    bool cameraNgInCycle[8] = {};
    int okMouldCount = 0;
    int productionAlarm = 0;
    // The NG alarm stop's number, counted up at every alarm start. An operator's answer (Don't
    // Detect, Add As Temp, Re-detected) carries the number of the alarm it was asked about and does
    // nothing once another alarm, or none, stands.
    int alarmId = 0;
    bool alarmStanding(int alarm) const { return resultState == ResultState::NgAlarmStop && alarmId == alarm; }
    // Outputs 1..8 as the cycle's steps set them, bit per output (bit i: output i active); the
    // event's word carries them to the board with output 0 derived from the holds.
    int outputs = 0;
    // Templates were learnt: the operator's region check is asked after the step; until it has run
    // no cycle starts (the learning's hold stays).
    bool areaCheckDue = false;
    // What the running output timers time, as set when they started, whatever style is in force
    // when they end: the clamp-lock timer the NG pulse of the pulse style or of a mould NG (int 122),
    // or the timed clamp cut after a mould OK (int 124); the ejector-lock timer started in pulse
    // style ends the pulse there too. The NG pulse on the clamp keeps the style it was set in.
    enum class Lock : int { None, StylePulse, MouldPulse, TimedCut };
    Lock clampLockFor = Lock::None;
    bool ejectLockInPulseStyle = false;
    Lock pulseHoldStyle = Lock::None;

    // ---- raw frames ----
    bool saveRawFrames = false;
    QVector<QRgb>* greyTable = nullptr;    // colour table of grey raw frames (owned by the window)

    // Kept by the cycle pass between passes: pass counter and the last started delay (tenths).
    int tR = 0;
    int lastDelay = 0;

    // Fresh frames: a point judges only frames of its own moment, delivered by cameras alive from
    // then until the verdict. The numbers are the frame numbers of the cameras' channels (frames
    // delivered so far). What an opening of the mould keeps of them is the cycle's own record of
    // the opening under way; these are the cameras'.
    struct FreshFrames
    {
        int edgeBase[8] = {};     // before the running pass's grab: what an edge of that pass starts from
        int stalled = 0;          // cameras lost or without pictures, until they deliver again
        // The closings of the mould the passes have seen (an opening's number). The mould-open
        // inputs' own levels are the cycle's (OpenInputs).
        int closings = 0;
        // Milliseconds of a steady clock; null: the system's monotonic clock.
        qint64 (*clock)() = nullptr;
    };
    FreshFrames fresh;

    // The clamp's holds. Output 0 (clamping prohibited) is derived from them alone: prohibited
    // while any is set; released once none is and no point of the cycle still waits for its
    // pictures or is held (such a point delays a release, it prohibits nothing). Each is set and
    // lifted only by its own cause. The last three are kept by the state they stand for (the
    // production count, the run state, the parameters), never in holds; with detection stopped by
    // the operator only that stop and a camera that is not alive hold the clamp.
    enum ClampHold : int {
        HoldCycle = 1 << 0,    // the cycle's mould check: from the cycle start (or an NG, a re-detection, the
                               // missing input, learnt templates) until an OK verdict of its mould point
        HoldCut = 1 << 1,      // Pre-Cut before the mould check, the timed cut after an OK mould and at Start
                               // Detection: until the next OK verdict of a mould point
        HoldStart = 1 << 2,    // a start of its own: until its first pass has read the inputs or, when that pass
                               // started a cycle, until that cycle's mould point has its final verdict
        HoldCameras = 1 << 3,  // a camera lost or without pictures: until every camera delivers again and what
                               // the loss held (or released) is judged again; no camera at all: while
                               // detection runs
        HoldPulse = 1 << 4,    // the active phase of an NG pulse on the clamp: until its clamp-lock time ends; in
                               // pulse style also an OK verdict or the ejector-lock time
        HoldProduction = 1 << 5, // the production count reached (productionAlarm): until the operator confirms; a
                                 // start does not end it
        HoldStop = 1 << 6,     // detection stopped by the operator with "Stop clamping when stopping detection"
        HoldNoParameters = 1 << 7, // the monitor runs without its parameters
    };
    struct ClampGate
    {
        int holds = 0;             // ClampHold bits set by their causes
        QString causes[8];         // what set each of them, for the log
        bool prohibiting = true;   // output 0 as last derived
        int inForce = -1;          // the holds in force when output 0 was last derived
        bool startPending = false; // a start: its first pass has still to read the inputs
        bool startCycle = false;   // that pass started a cycle: the start holds until its mould verdict
        int camerasOwe = 0;        // roles (bit 0 product, bit 1 mould) to be judged before the camera hold ends
        bool oweNextOpening = false; // ... by the next opening, the mould having closed on what the loss held
        // A start into an open mould: edges of it kept through the production-count stop (judged
        // once it is confirmed).
        int startEdges = 0;
        bool startCut = false;     // the start's timed cut ends with the start's hold (the operator let the opening go)
    };
    ClampGate gate;
};

#endif // CYCLESTATE_H
