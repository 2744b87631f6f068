#ifndef MACHINEFACE_H
#define MACHINEFACE_H

// What the screen reads of the machine and asks of it. The machine (the moulding cycle and its
// state, the I/O board, the cameras' channels and the parameter records) implements it; the main
// window, its pages and the camera views hold it and go through it: no screen writes the cycle's
// state or an output word itself.
//
// Camera indexes are 0 .. numCamera-1 (numCamera: every camera on screen), points 0..7.

#include "app/cyclestate.h"
#include "channel/camerachannels.h"

class WizardPara;

class MachineFace
{
public:
    virtual ~MachineFace();

    // ---- what the screen reads ----
    virtual const CycleState& cycleState() const = 0;
    virtual CameraChannels channels() const = 0;
    // Input (0) or output (1) i of the board as last read or published; 0 without a board.
    virtual int boardState(int kind, int i) const = 0;

    // A camera reported itself lost (the view tells it after its camera object): the lost-camera
    // box or warning.
    virtual void cameraLost() = 0;

    // ---- run state ----
    // The side bar's start/stop button: starts detection (under the external trigger, into an open
    // mould without its pictures, after asking whether it may close unchecked), or stops it after
    // the login and the question; recorded.
    virtual void startStop() = 0;
    // Detection starts; with the timed clamp cut on, clamping is prohibited first.
    virtual void startDetection() = 0;
    // The side bar's snapshot of a point.
    virtual void manualCheck(int point) = 0;
    // The regions are edited on the screen (on), or no longer (off: no result shown). Nothing
    // changes while an NG alarm stop stands: that state is the cycle's.
    virtual void areaSetting(bool on) = 0;
    // The area check after a learning ends without the editor: detection goes on (not while an
    // NG alarm stop stands).
    virtual void resumeDetection() = 0;
    // Every camera in use (one, or all for numCamera) learns its templates anew at its next
    // detection; detection starts if it was stopped.
    virtual void resample(int camera) = 0;

    // ---- an NG alarm, from the ROI editor ----
    // Each answer carries the alarm it answers: cycleState().alarmId when its question came up (or
    // the button was pressed). An answer to an alarm that is no longer the one standing (it ended,
    // maybe another came) returns false and does nothing.
    // The point is judged again on pictures the cameras deliver from the request on, each camera
    // that does not skip it (at once when they have one, else once they deliver); an OK verdict
    // ends the alarm.
    virtual bool reDetect(int point, int alarm) = 0;
    // A re-detection asked before waits for its pictures: a reDetect now adds nothing to it.
    virtual bool reDetectionWaits() const = 0;
    // Camera no longer judges the point in this cycle (recorded); the point is then to be judged
    // again (reDetect).
    virtual bool dontDetect(int camera, int point, int alarm) = 0;
    // No camera judges the point in this cycle: the alarm ends (recorded).
    virtual bool dontDetectAll(int point, int alarm) = 0;
    // The camera's current picture became the point's template: the camera no longer judges the
    // point in this cycle.
    virtual bool templateAdded(int camera, int point, int alarm) = 0;
    // The cycle goes on after the editor was used from it.
    virtual void resumeAfterEditor() = 0;
    // The alarm's live picture is no longer shown: the alarm output goes off.
    virtual void alarmPictureLeft() = 0;

    // ---- the production-count alarm ----
    // The operator confirmed it: its hold on the clamp and the alarm output ends, the count starts
    // again.
    virtual void productionAlarmConfirmed() = 0;

    // ---- settings ----
    // A committed settings record is in force: the live record, the first stage of the machine
    // type (-1 unchanged) and whether raw frames are kept.
    virtual void applySettings(const WizardPara& committed, int stage) = 0;
    virtual void keepRawFrames(bool on) = 0;
    // The cameras' speed of the live record.
    virtual void setCameraSpeed() = 0;

    // ---- what the views show ----
    // The camera on screen (numCamera: all of them).
    virtual void showCamera(int camera) = 0;
};

#endif // MACHINEFACE_H
