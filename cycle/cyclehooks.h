#ifndef CYCLEHOOKS_H
#define CYCLEHOOKS_H

#include <QString>

#include <functional>

// Everything the moulding cycle does outside its own state, the I/O words and the cameras'
// channels: what the camera views show, the boxes and pages of the screen, the window's record
// and counter operations, the LEDs and the reports to the monitoring link and the HTTP API. The
// main window implements it over its widgets; tests implement it with recording stand-ins, so
// the cycle's decisions run without a screen.
//
// Some of them may wait for the operator (a modal box, a login, a nested event loop):
// processEvents, execWarning, confirm, checkArea, checkPassword and the ROI editor's
// editorNotCheckCurrent, editorReCheck, editorReset and editorSaveData. The cycle calls these only
// outside its events (after an event's word, or before it opens one); the others return at once.
//
// Camera indexes are 0 .. numCamera-1, points 0..7.
class CycleHooks
{
public:
    virtual ~CycleHooks();

    // ---- camera views ----
    // The view shows the evaluated image (true) or the raw frame (false).
    virtual void showEvaluatedImage(int camera, bool evaluated) = 0;
    virtual void repaintView(int camera) = 0;
    // Repaints the countdown area of the view.
    virtual void repaintCountdown(int camera) = 0;
    // Starts the NG blink of the view (1000 ms).
    virtual void startAlarmBlink(int camera) = 0;
    // OK/NG picture slots of the archiver: the view annotates the camera's evaluated image.
    virtual void saveFailImage(int camera, int point, int ok) = 0;
    virtual void updateFailImage(int camera, int point, int ok) = 0;
    // The camera manager runs on simulated cameras only.
    virtual bool simulatedCameras() = 0;

    // ---- screen ----
    virtual void repaintWindow() = 0;
    virtual void processEvents() = 0;
    // The shared message box, shown without waiting / run modally / hidden.
    virtual void showWarning(const QString& text) = 0;
    virtual void execWarning(const QString& text) = 0;
    virtual void hideWarning() = 0;
    // The main screen's warning line names the operator's re-detection (the editor's, the safety
    // door's) that waits for the cameras' next pictures: text, until the wait ends (empty),
    // whatever becomes of the box that said it. Nothing without a screen.
    virtual void showReDetectionWait(const QString& text);
    virtual void showLostCameraBox() = 0;
    virtual void hideLostCameraBox() = 0;
    virtual bool productAlarmBoxVisible() = 0;
    virtual void showProductAlarmBox() = 0;
    // The shared yes/no box; true for yes.
    virtual bool confirm(const QString& question) = 0;
    virtual bool settingsVisible() = 0;
    virtual bool editorVisible() = 0;
    // Hides the help page, the settings page and the side bar (an NG alarm takes the screen).
    virtual void hidePagesForAlarm() = 0;
    // Caption of the side bar's start/stop button.
    virtual void setStartStopText(const QString& text) = 0;
    // ROI editor: do not check the current point / its "Re-detected" button / restart after the
    // alarm.
    virtual void editorNotCheckCurrent() = 0;
    virtual void editorReCheck() = 0;
    virtual void editorRestart() = 0;
    // Opens the editor on the NG alarm numbered alarm (CycleState::alarmId): its point, the live
    // pictures. Once the boxes of its move are answered it goes on only while that alarm stands;
    // otherwise it leaves the main screen as the alarm's end left it.
    virtual void editorReset(int alarm) = 0;
    // Settles the operator's pending region edits (the commit with its question): true once they
    // are settled. While the editor's own save question is up nothing is asked again: false, and
    // the editor runs then once the operator's answer to it is carried out, that answer settling
    // the edits.
    virtual bool editorSaveData(std::function<void()> then) = 0;

    // ---- operations of the window ----
    virtual void insertRecord(const QString& text) = 0;
    virtual void countWrite() = 0;
    virtual void addStatistics() = 0;
    // The point judged last, whose OK the hour's statistics hold, was judged again and is NG: its
    // OK (and its cycle's) becomes an NG there.
    virtual void takeBackStatistics() = 0;
    virtual void changeCammer() = 0;
    virtual void checkArea() = 0;
    virtual int checkPassword() = 0;

    // ---- devices ----
    virtual void led(int bit, int on) = 0;
    virtual void lcdOn() = 0;

    // ---- reports ----
    // Monitoring link: the ROI results of the step.
    virtual void sendDetectOnce(bool allOk) = 0;
    // HTTP API: latest-detection record and the push to the subscribers.
    virtual void httpDetectOnce(int detect, bool allOk) = 0;
    virtual void alarmStart(int detect) = 0;
    // The link's alarm state := 2 (handled).
    virtual void alarmHandled() = 0;
    virtual void addClearMethod(int camera, int method) = 0;
    virtual void alarmFinish() = 0;
    virtual void syncTempList(int camera, int point) = 0;
};

#endif // CYCLEHOOKS_H
