#ifndef CYCLEHOST_H
#define CYCLEHOST_H

// A stand-in for the main window in the cycle tests: the cycle's state record, owning its
// timers, and recording camera views, boxes, editor and reports; and the cameras: real channels
// over file-camera folders whose detections a test forces and records.

#include "app/cyclestate.h"
#include "app/globals.h"
#include "app/wizardpara.h"
#include "channel/camerachannel.h"
#include "channel/filecamchannels.h"
#include "cycle/cyclehooks.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPair>
#include <QRgb>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>
#include <utility>
#include <vector>

// Contact inversions of a parameter record's outputs: bit i when output i is a close contact.
inline int outputInversion(const WizardPara& p)
{
    int inv = 0;
    for (int i = 0; i < 8; ++i)
        inv |= (p.outInitState[i] != 0) << i;
    return inv;
}

// The process-wide state a cycle test starts from: the English texts, cameras in use, the live
// image source, no learning and no pictures kept, the counters at zero, the board's words clear.
inline void resetCycleGlobals(int cameras)
{
    {
        QMutexLocker lock(pMutexIO);
        gDataIn = gDataOut = 0;
    }
    gLan = 1;
    numCamera = cameras;
    gSource = -1;
    gFromTrain = 0;
    gPicNumNG = gPicNumOK = 0;
    for (int c = 0; c < 8; ++c)
        gAllNum[c] = gFailNum[c] = gAllCycleNum[c] = gFailCycleNum[c] = 0;
    gSyncNGNum = gSyncNGCycleNum = 0;
}

struct CycleHost : QObject, CycleState
{
    CycleHost()
    {
        createTimers(this);
        currentDetect = 0;
        pendingPoint = 2;
    }
};

// What the cycle asked of the cameras' channels, and the verdicts a test forces.
struct CameraRecord
{
    // Verdict of a detection of (camera, point); all OK unless set.
    std::function<bool(int camera, int point)> verdict = [](int, int) { return true; };

    int grabs[8] = {};                          // grabs asked of each camera
    QVector<QPair<int, int>> detections;        // (camera, point)
    QVector<QPair<int, int>> reTrainImages;     // (camera, point): the frame became template 0
};

// A real channel whose detection a test forces: the point's verdict comes from the record (every
// ROI of the point judged as the camera) instead of the engine; what the cycle asked is recorded.
class RecordingChannel : public CameraChannel
{
public:
    RecordingChannel(const Setup& setup, CameraInterface* device, CameraRecord* record)
        : CameraChannel(setup, device), rec(record)
    {
        connect(this, &CameraChannel::grabbed, [this] { ++rec->grabs[cameraNo]; });
        connect(this, &CameraChannel::templateTaken, [this](int point) { rec->reTrainImages.append({cameraNo, point}); });
    }

    bool prepareDetect(int point) override
    {
        rec->detections.append({cameraNo, point});
        judged = point;
        verdict = rec->verdict(cameraNo, point);
        return true;
    }
    void issueDetect() override
    {
        cameraOk = verdict;
        for (int i = 0; i < roiCount(judged); ++i)
            roiOk[judged][i] = verdict;
    }

private:
    CameraRecord* rec;
    int judged = 0;
    bool verdict = true;
};

// The cameras of a cycle test: count recording channels over file-camera folders serving a small
// grey picture each, for up to 4 detection points with 1 template, on the parameter record para.
struct CycleCameras : FileCamChannels, CameraRecord
{
    CycleCameras(int count, const WizardPara* para)
    {
        QImage picture(32, 24, QImage::Format_Grayscale8);
        picture.fill(128);
        for (int c = 0; c < count; ++c) {
            setPicture(c, picture);
            CameraChannel::Setup s = setup(c);
            s.points = 4;
            s.templates = 1;
            s.colour = false;
            s.context.para = para;
            add<RecordingChannel>(s, static_cast<CameraRecord*>(this));
        }
    }

    RecordingChannel& operator[](int camera) const { return *static_cast<RecordingChannel*>(set[camera]); }
};

// Camera views, screen and reports that record what the cycle asked of them.
struct RecordingHooks : CycleHooks
{
    QVector<QVector<int>> failImages;           // (camera, point, ok)
    QVector<QVector<int>> failUpdates;          // (camera, point, ok)
    QVector<QPair<int, int>> clearMethods;      // (camera, method)
    QVector<QPair<int, bool>> shownImages;      // (camera, evaluated image rather than the frame)
    QStringList records;
    QStringList warnings;
    QStringList questions;                      // asked by confirm
    std::function<void()> whileAsked;           // runs while confirm's question is up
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
    int statisticsTakenBack = 0;
    int checkAreas = 0;
    std::function<void()> onCheckArea;          // runs inside checkArea (its box)
    std::function<void()> onEditorReset;        // runs inside editorReset (its boxes)
    std::function<void()> onEditorSave;         // runs inside editorSaveData (its question)
    // The editor's own save question is up: editorSaveData asks nothing and keeps what waits for
    // the answer (answerSaveQuestion).
    bool saveQuestionUp = false;
    std::vector<std::function<void()>> afterSaveQuestion;
    // Whether the cycle has an event open; the hooks that may wait for the operator (a box, a
    // question, a login, a nested event loop) are named in waitedInEvent when called while it has.
    std::function<bool()> eventOpen;
    QStringList waitedInEvent;
    QVector<bool> detectOnce;                   // sendDetectOnce(allOk)
    QVector<QPair<int, bool>> httpReports;      // (detect, allOk)
    QVector<int> alarmStarts;
    int alarmsHandled = 0;
    int alarmFinishes = 0;
    QVector<QPair<int, int>> tempLists;
    QString startStopText;

    void showEvaluatedImage(int c, bool evaluated) override { shownImages.append({c, evaluated}); }
    void repaintView(int) override {}
    void repaintCountdown(int) override {}
    void startAlarmBlink(int) override {}
    void saveFailImage(int c, int p, int v) override { failImages.append({c, p, v}); }
    void updateFailImage(int c, int p, int v) override { failUpdates.append({c, p, v}); }
    bool simulatedCameras() override { return false; }
    void repaintWindow() override {}
    void processEvents() override { mayWait("processEvents"); }
    void showWarning(const QString& t) override
    {
        warnings << t;
        warningVisible = true;
    }
    void execWarning(const QString& t) override
    {
        mayWait("execWarning");
        warnings << t;
    }
    void hideWarning() override { warningVisible = false; }
    void showLostCameraBox() override { lostBoxVisible = true; }
    void hideLostCameraBox() override { lostBoxVisible = false; }
    bool productAlarmBoxVisible() override { return productBoxVisible; }
    void showProductAlarmBox() override { productBoxVisible = true; }
    bool confirm(const QString& question) override
    {
        mayWait("confirm");
        questions << question;
        if (whileAsked)
            whileAsked();
        return answer;
    }
    bool settingsVisible() override { return settings; }
    bool editorVisible() override { return editor; }
    void hidePagesForAlarm() override {}
    void setStartStopText(const QString& t) override { startStopText = t; }
    void editorNotCheckCurrent() override
    {
        mayWait("editorNotCheckCurrent");
        ++editorNotChecks;
    }
    void editorReCheck() override
    {
        mayWait("editorReCheck");
        ++editorReChecks;
    }
    void editorReset(int) override
    {
        mayWait("editorReset");
        ++editorResets;
        if (onEditorReset)
            onEditorReset();
    }
    void editorRestart() override { ++editorRestarts; }
    bool editorSaveData(std::function<void()> then) override
    {
        mayWait("editorSaveData");
        if (saveQuestionUp) {
            afterSaveQuestion.push_back(std::move(then));
            return false;
        }
        ++editorSaves;
        if (onEditorSave)
            onEditorSave();
        return true;
    }
    // The operator answered the editor's own save question.
    void answerSaveQuestion()
    {
        saveQuestionUp = false;
        std::vector<std::function<void()>> waiting;
        waiting.swap(afterSaveQuestion);
        for (const std::function<void()>& job : waiting)
            job();
    }
    void insertRecord(const QString& t) override { records << t; }
    void countWrite() override
    {
        ++countWrites;
        if (onCountWrite)
            onCountWrite();
    }
    void addStatistics() override { ++statistics; }
    void takeBackStatistics() override { ++statisticsTakenBack; }
    void changeCammer() override {}
    void checkArea() override
    {
        mayWait("checkArea");
        ++checkAreas;
        if (onCheckArea)
            onCheckArea();
    }
    int checkPassword() override
    {
        mayWait("checkPassword");
        return password;
    }
    void led(int, int) override {}
    void lcdOn() override {}
    void sendDetectOnce(bool allOk) override { detectOnce << allOk; }
    void httpDetectOnce(int d, bool allOk) override { httpReports.append({d, allOk}); }
    void alarmStart(int d) override { alarmStarts << d; }
    void alarmHandled() override { ++alarmsHandled; }
    void addClearMethod(int c, int m) override { clearMethods.append({c, m}); }
    void alarmFinish() override { ++alarmFinishes; }
    void syncTempList(int c, int p) override { tempLists.append({c, p}); }

private:
    void mayWait(const char* hook)
    {
        if (eventOpen && eventOpen())
            waitedInEvent << hook;
    }
};

#endif // CYCLEHOST_H
