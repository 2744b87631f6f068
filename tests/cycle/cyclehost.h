#ifndef CYCLEHOST_H
#define CYCLEHOST_H

// A stand-in for the main window in the cycle tests: the cycle's state record, owning its
// timers, and recording camera views, boxes, editor and reports.

#include "app/cyclestate.h"
#include "cycle/cyclehooks.h"

#include <QObject>
#include <QPair>
#include <QRgb>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>

struct CycleHost : QObject, CycleState
{
    CycleHost()
    {
        createTimers(this);
        currentDetect = 0;
        pendingPoint = 2;
    }
};

// Camera views, screen and reports that record what the cycle asked of them.
struct RecordingHooks : CycleHooks
{
    // Verdict of a detection of (camera, point); all OK unless set.
    std::function<bool(int camera, int point)> verdict = [](int, int) { return true; };

    bool alive[8] = {true, true, true, true, true, true, true, true};
    bool delivering[8] = {true, true, true, true, true, true, true, true};  // a grab gives a new frame
    int grabs[8] = {};
    bool ok[8] = {true, true, true, true, true, true, true, true};
    bool skip[8][8] = {};
    bool learn[8][8] = {};
    int roiAttr[8][100] = {};
    int rois = 0;
    bool roiResult[8][100] = {};
    int recentNg[8][8] = {};
    QVector<QPair<int, int>> detections;        // (camera, point)
    QVector<QVector<int>> failImages;           // (camera, point, ok)
    QVector<QVector<int>> failUpdates;          // (camera, point, ok)
    QVector<QPair<int, int>> clearMethods;      // (camera, method)
    QVector<QPair<int, int>> retrained;         // (camera, point)
    QVector<QPair<int, int>> reTrainImages;     // (camera, point)
    QVector<QPair<int, bool>> shownImages;      // (camera, evaluated image rather than the frame)
    QStringList records;
    QStringList warnings;
    bool warningVisible = false;
    bool lostBoxVisible = false;
    bool productBoxVisible = false;
    bool answer = true;
    bool settings = false;
    bool editor = false;
    int password = 0;
    int editorReChecks = 0;
    int editorNotChecks = 0;
    int editorResets = 0;
    int editorRestarts = 0;
    int editorSaves = 0;
    int countWrites = 0;
    std::function<void()> onCountWrite;         // runs inside countWrite
    int statistics = 0;
    int checkAreas = 0;
    QVector<bool> detectOnce;                   // sendDetectOnce(allOk)
    QVector<QPair<int, bool>> httpReports;      // (detect, allOk)
    QVector<int> alarmStarts;
    int alarmsHandled = 0;
    int alarmFinishes = 0;
    QVector<QPair<int, int>> tempLists;
    QString startStopText;

    bool cameraAlive(int c) override { return alive[c]; }
    bool viewOk(int c) override { return ok[c]; }
    void setViewOk(int c, bool v) override { ok[c] = v; }
    void setSkipPoint(int c, int p, bool s) override { skip[c][p] = s; }
    bool learnPending(int c, int p) override { return learn[c][p]; }
    void setLearnPending(int c, int p, bool v) override { learn[c][p] = v; }
    bool updateImage(int c) override
    {
        ++grabs[c];
        return delivering[c];
    }
    void manualUpdateImage(int) override {}
    void setWhiteBalance(int) override {}
    void setSpeed(int) override {}
    bool reconnect(int c) override { return alive[c]; }
    void detect(int c, int p) override
    {
        detections.append({c, p});
        ok[c] = verdict(c, p);
        for (int i = 0; i < rois; ++i)
            roiResult[c][i] = ok[c];
    }
    void retrain(int c, int p) override { retrained.append({c, p}); }
    int cameraNumber(int c) override { return c; }
    const unsigned char* rawFrame(int, int*, int*) override { return nullptr; }
    void saveReTrainImage(int c, int p) override { reTrainImages.append({c, p}); }
    void showEvaluatedImage(int c, bool evaluated) override { shownImages.append({c, evaluated}); }
    int roiCount(int, int) override { return rois; }
    bool roiOk(int c, int, int r) override { return roiResult[c][r]; }
    int roiAttribute(int c, int r) override { return roiAttr[c][r]; }
    void storeRecentNg(int c, int p) override { ++recentNg[c][p]; }
    void resetResults(int c, int) override { ok[c] = true; }
    void repaintView(int) override {}
    void repaintCountdown(int) override {}
    void startAlarmBlink(int) override {}
    void saveFailImage(int c, int p, int v) override { failImages.append({c, p, v}); }
    void updateFailImage(int c, int p, int v) override { failUpdates.append({c, p, v}); }
    bool simulatedCameras() override { return false; }
    void repaintWindow() override {}
    void processEvents() override {}
    void showWarning(const QString& t) override
    {
        warnings << t;
        warningVisible = true;
    }
    void execWarning(const QString& t) override { warnings << t; }
    void hideWarning() override { warningVisible = false; }
    void showLostCameraBox() override { lostBoxVisible = true; }
    void hideLostCameraBox() override { lostBoxVisible = false; }
    bool productAlarmBoxVisible() override { return productBoxVisible; }
    void showProductAlarmBox() override { productBoxVisible = true; }
    bool confirm(const QString&) override { return answer; }
    bool settingsVisible() override { return settings; }
    bool editorVisible() override { return editor; }
    void hidePagesForAlarm() override {}
    void setStartStopText(const QString& t) override { startStopText = t; }
    void editorNotCheckCurrent() override { ++editorNotChecks; }
    void editorReCheck() override { ++editorReChecks; }
    void editorReset() override { ++editorResets; }
    void editorRestart() override { ++editorRestarts; }
    void editorSaveData() override { ++editorSaves; }
    void insertRecord(const QString& t) override { records << t; }
    void countWrite() override
    {
        ++countWrites;
        if (onCountWrite)
            onCountWrite();
    }
    void addStatistics() override { ++statistics; }
    void changeCammer() override {}
    void checkArea() override { ++checkAreas; }
    int checkPassword() override { return password; }
    void led(int, int) override {}
    void lcdOn() override {}
    void sendDetectOnce(bool allOk) override { detectOnce << allOk; }
    void httpDetectOnce(int d, bool allOk) override { httpReports.append({d, allOk}); }
    void alarmStart(int d) override { alarmStarts << d; }
    void alarmHandled() override { ++alarmsHandled; }
    void addClearMethod(int c, int m) override { clearMethods.append({c, m}); }
    void alarmFinish() override { ++alarmFinishes; }
    void syncTempList(int c, int p) override { tempLists.append({c, p}); }
};

#endif // CYCLEHOST_H
