#ifndef CYCLESTATE_H
#define CYCLESTATE_H

// The state of the moulding cycle as one record: run and result state, trigger latches, delay
// timers and countdowns, stage masks, picture states, re-detect budgets, output timers and the
// production count. The main window derives from it (through the faces it implements for the
// camera views and the settings pages, CameraHost and SettingsHost), so those parts read and
// write these members under their own names; MouldCycle works on it, the outward services read
// it (ProductionStatus::setCycleState), and the tests build it without a window.

#include <QRgb>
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

    // ---- timers ----
    QTimer* cycleTimer = nullptr;          // the cycle pass
    QTimer* resultShowTimer = nullptr;     // end of the 2 s result display
    QTimer* inputTimeoutTimer = nullptr;   // missing input
    QTimer* debounceTimers[8] = {};
    QTimer* delayTimers[8] = {};           // one per slot, 100 ms ticks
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
    int forcedTrigger = -1;                // input handled as triggered on the next pass, -1 none
    int pendingPoint = 0;                  // manually triggered point, gDNum = none
    int input2SkipCount = 0;
    bool inputTimeoutShown = false;
    bool camerasOk = true;
    int stageCameraMask[2] = {};           // cameras still to run the product [0] / mould [1] role
    int stageFlag = 1;                     // stage of the two-stage machine types: 1 points 0 and 1, 0 points 2 and 3
    int resetDelayPoint = -1;
    int doorTriggerFlag = 0;
    int cycleTime = 0;                     // tenths of a second
    int cycleStartStamp = 0;

    // ---- states ----
    RunState runState = RunState::Detecting;
    ResultState resultState = ResultState::None;
    int cyclePhase = 3;                    // 1 detecting, 2 detected, 3 waiting
    int currentDetect = 1;
    int currentCamera = 0;
    int lastJudgedPoint = 0;
    int retrainState = 0;                  // 0 none, 1 relearnt on request, 2 manual trigger
    bool noCheckCurrent = false;
    bool noCheckResult = false;
    // The start could not load the parameters (or the camera order): nothing is judged, detection
    // stays stopped and clamping stays prohibited for as long as the program runs.
    bool withoutParameters = false;

    // ---- verdict ----
    int pictureState[8][8] = {};           // [camera][point]
    int reCheckBudget[8] = {};
    int reCheckActive = 0;
    bool ngOutputFlags[4] = {};
    bool pointCounted[8] = {};
    bool cameraNgInCycle[8] = {};
    int okMouldCount = 0;
    int productionAlarm = 0;

    // ---- raw frames ----
    bool saveRawFrames = false;
    QVector<QRgb>* greyTable = nullptr;    // colour table of grey raw frames (owned by the window)

    // Kept by the cycle pass between passes: pass counter, cameras that delivered a frame for
    // the external trigger, and the last started delay (tenths).
    int tR = 0;
    int cTrigImage = 0;
    int lastDelay = 0;

    // Fresh frames: a point started by an edge judges only frames that each camera delivered
    // after that edge. The numbers are the frame numbers of the cameras' channels (frames
    // delivered so far).
    struct FreshFrames
    {
        int edgeBase[8] = {};     // what an edge of the running pass starts from
        int cycleBase[8] = {};    // at the last cycle start (external trigger: fresh since then)
        int slotBase[8][8] = {};  // [slot][camera]: what the slot's edge started from
        int slotWait[8] = {};     // 100 ms ticks a due slot has waited for fresh frames
        int stalled = 0;          // cameras without pictures, handled as lost until they deliver
        int extWait = 0;          // passes the external trigger waited for a silent camera
    };
    FreshFrames fresh;
};

#endif // CYCLESTATE_H
