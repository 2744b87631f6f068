#ifndef CYCLEHOOKS_H
#define CYCLEHOOKS_H

#include <QString>

#include <functional>

// Everything the moulding cycle does outside its own state and the I/O words: the camera views,
// the boxes and pages of the screen, the window's record and counter operations, the LEDs and
// the reports to the monitoring link and the HTTP API. The main window implements it over its
// widgets; tests implement it with recording stand-ins, so the cycle's decisions run without a
// screen.
//
// Camera indexes are 0 .. numCamera-1, points 0..7.
class CycleHooks
{
public:
    virtual ~CycleHooks();

    // ---- camera views ----
    virtual bool cameraAlive(int camera) = 0;
    // Overall OK flag of the view's last detection.
    virtual bool viewOk(int camera) = 0;
    virtual void setViewOk(int camera, bool ok) = 0;
    // Exclusion flag of a point (the camera does not judge that point in this cycle).
    virtual void setSkipPoint(int camera, int point, bool skip) = 0;
    // Templates of the point are to be learnt from the next frame.
    virtual bool learnPending(int camera, int point) = 0;
    virtual void setLearnPending(int camera, int point, bool pending) = 0;
    // Grabs one frame; true when a new frame arrived.
    virtual bool updateImage(int camera) = 0;
    virtual void manualUpdateImage(int camera) = 0;
    virtual void setWhiteBalance(int camera) = 0;
    virtual void setSpeed(int camera) = 0;
    // Reconnects a lost camera; the result becomes the camera's alive flag.
    virtual bool reconnect(int camera) = 0;
    // Alignment, positioning and evaluation of every ROI of the point; sets the view's OK flags.
    virtual void detect(int camera, int point) = 0;
    // The same detection as a job for the detection pool, when a step detects every camera at
    // once. The job touches only that camera's engine, frames and results and reads the
    // parameter record; what it reports (operation records, ROI results) waits for
    // finishDetect. Asked for in the GUI thread before the jobs start. Empty: the camera is
    // detected by detect() in the GUI thread.
    virtual std::function<void()> detectJob(int camera, int point);
    // GUI thread, after every job of the step ended, in camera order: issues what the camera's
    // job reported.
    virtual void finishDetect(int camera, int point);
    // Rebuilds the positioning, angle-correction and template models of the point.
    virtual void retrain(int camera, int point) = 0;
    // The view's camera number (file names use it + 1).
    virtual int cameraNumber(int camera) = 0;
    // The raw frame as grabbed: width x height pixels, 4 bytes a pixel for colour cameras, else
    // 1; null when the view has none.
    virtual const unsigned char* rawFrame(int camera, int* width, int* height) = 0;
    // The current frame becomes template 0 of the point.
    virtual void saveReTrainImage(int camera, int point) = 0;
    // The view shows the evaluated image (true) or the raw frame (false).
    virtual void showEvaluatedImage(int camera, bool evaluated) = 0;
    virtual int roiCount(int camera, int point) = 0;
    virtual bool roiOk(int camera, int point, int roi) = 0;
    // Attribute (0..3) of ROI roi of point 0: which extra NG output it drives.
    virtual int roiAttribute(int camera, int roi) = 0;
    // Puts the evaluated image into the point's ring of recent NG pictures.
    virtual void storeRecentNg(int camera, int point) = 0;
    // Overall OK flag OK, every ROI flag OK and every ROI value 0 for points below points.
    virtual void resetResults(int camera, int points) = 0;
    virtual void repaintView(int camera) = 0;
    // Repaints the countdown area of the view.
    virtual void repaintCountdown(int camera) = 0;
    // Starts the NG blink of the view (1000 ms).
    virtual void startAlarmBlink(int camera) = 0;
    // OK/NG picture slots of the archiver.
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
    // ROI editor: do not check the current point / its "Re-detected" button / open it on the
    // alarm / restart after the alarm / settle pending region edits.
    virtual void editorNotCheckCurrent() = 0;
    virtual void editorReCheck() = 0;
    virtual void editorReset() = 0;
    virtual void editorRestart() = 0;
    virtual void editorSaveData() = 0;

    // ---- operations of the window ----
    virtual void insertRecord(const QString& text) = 0;
    virtual void countWrite() = 0;
    virtual void addStatistics() = 0;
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
