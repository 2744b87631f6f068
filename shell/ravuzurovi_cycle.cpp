// The moulding cycle of the main window: cycle pass and detection start, detection run of one
// camera, verdict and outputs, run state and camera supervision. The decisions are made by
// MouldCycle (mouldcycle.h) on the window's members and the cameras' channels; this file gives it
// what the window's camera views show, its boxes, pages and reports.

#include "shell/ravuzurovi.h"

#include "app/devicehelpers.h"
#include "app/globals.h"
#include "app/wizardpara.h"
#include "cycle/controlport.h"
#include "cycle/mouldcycle.h"
#include "cycle/savefialimagethread.h"
#include "network/httpapiserver.h"
#include "network/modbusserver.h"
#include "network/network.h"
#include "shell/indexbutton.h"
#include "shell/screenpages.h"
#include "widgets/colorbutton.h"

#include "shell/lostcamerawarnbox.h"
#include "shell/productalarmwarnbox.h"
#include "widgets/choosebox.h"
#include "widgets/warnbox.h"

#include "camera/cameramanager.h"
#include "camera/cammerwidget.h"
#include "channel/camerachannel.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <cstring>

#include <utility>

namespace {

// The box the cycle's last warning went into, and the cycle's own box for warnings that come
// while the shared one waits for a confirmation.
QPointer<WarnBox> cycleWarningBox;
QPointer<WarnBox> ownWarningBox;

// The cycle's view of the window.
class WindowCycleHooks : public CycleHooks
{
public:
    explicit WindowCycleHooks(RaVuZurovi* window) : w(window) {}

    // ---- camera views ----
    void showEvaluatedImage(int camera, bool evaluated) override
    {
        CammerWidget* v = view(camera);
        if (!v || !v->displaySource)
            return;
        const CameraChannel& ch = v->channel();
        const unsigned char* from = evaluated ? ch.workImage : ch.grabBuffer;
        if (from)
            std::memcpy(v->displaySource, from, size_t(ch.frameBytes));
    }
    void repaintView(int camera) override
    {
        if (CammerWidget* v = view(camera))
            v->update();
    }
    void repaintCountdown(int camera) override
    {
        if (CammerWidget* v = view(camera))
            v->update(QRect(int(520 * v->showScale.x), int(5 * v->showScale.y), 130, 36));
    }
    void startAlarmBlink(int camera) override
    {
        CammerWidget* v = view(camera);
        if (v && v->blinkTimer)
            v->blinkTimer->start(1000);
    }
    void saveFailImage(int camera, int point, int ok) override
    {
        if (CammerWidget* v = view(camera))
            v->SaveFailImage(point, ok);
    }
    void updateFailImage(int camera, int point, int ok) override
    {
        if (CammerWidget* v = view(camera))
            v->UpdateFailImage(point, ok);
    }
    bool simulatedCameras() override { return CameraManager::_instance && CameraManager::_instance->noRealCamera; }

    // ---- screen ----
    void repaintWindow() override { w->update(); }
    void processEvents() override { QCoreApplication::processEvents(); }
    void showWarning(const QString& text) override
    {
        qInfo("%s", qUtf8Printable(text));
        // The cycle's warnings wait for nobody. They go into the shared box unless that waits
        // for an operator's confirmation: then into a box of the cycle's own.
        WarnBox* box = gpWarnBox;
        if (box && box->isVisible() && box->isModal()) {
            if (!ownWarningBox)
                ownWarningBox = new WarnBox(w);
            box = ownWarningBox;
        }
        if (!box)
            return;
        // The cycle shows one warning at a time: one left in the other box gives way.
        if (cycleWarningBox && cycleWarningBox != box && !cycleWarningBox->isModal())
            cycleWarningBox->hide();
        // A box that shows is relabelled by showing it anew.
        if (box->isVisible() && box->text() != text)
            box->hide();
        box->setText(text);
        box->show();
        cycleWarningBox = box;
    }
    void execWarning(const QString& text) override
    {
        qInfo("%s", qUtf8Printable(text));
        if (gpWarnBox) {
            gpWarnBox->setText(text);
            gpWarnBox->exec();
        }
    }
    void hideWarning() override
    {
        // Only the cycle's own warning: a box that waits for a confirmation is not the cycle's.
        if (cycleWarningBox && !cycleWarningBox->isModal())
            cycleWarningBox->hide();
    }
    void showLostCameraBox() override
    {
        if (gpLostCameraWarnBox)
            gpLostCameraWarnBox->show();
    }
    void hideLostCameraBox() override
    {
        if (gpLostCameraWarnBox)
            gpLostCameraWarnBox->hide();
    }
    bool productAlarmBoxVisible() override
    {
        return gpProductAlarmWarnBox && gpProductAlarmWarnBox->isVisible();
    }
    void showProductAlarmBox() override
    {
        if (gpProductAlarmWarnBox)
            gpProductAlarmWarnBox->show();
    }
    bool confirm(const QString& question) override
    {
        if (gpChooseBox) {
            gpChooseBox->setText(question);
            return gpChooseBox->exec() == 1;
        }
        qInfo("%s: no confirmation box, answered no", qUtf8Printable(question));
        return false;
    }
    bool settingsVisible() override { return ScreenPages::visible(*w, ScreenPages::Settings); }
    bool editorVisible() override { return ScreenPages::visible(*w, ScreenPages::RoiEditor); }
    void hidePagesForAlarm() override
    {
        ScreenPages::hide(*w, ScreenPages::Help);
        ScreenPages::hide(*w, ScreenPages::Settings);
        if (w->sideBar)
            w->sideBar->hide();
    }
    void setStartStopText(const QString& text) override
    {
        if (w->sideBar && w->sideBar->startStopButton)
            w->sideBar->startStopButton->setText(text);
    }
    void editorNotCheckCurrent() override { ScreenPages::editorNotCheckCurrent(*w); }
    void editorReCheck() override { ScreenPages::editorReCheck(*w); }
    void editorReset() override { ScreenPages::editorReset(*w, false); }
    void editorRestart() override { ScreenPages::editorRestart(*w); }
    void editorSaveData() override { ScreenPages::editorSaveData(*w); }

    // ---- operations of the window ----
    void insertRecord(const QString& text) override { w->InsertRecord(text); }
    void countWrite() override { w->CountWrite(); }
    void addStatistics() override { w->AddStatistics(); }
    void changeCammer() override { w->ChangeCammer(); }
    void checkArea() override { w->CheckArea(false); }
    int checkPassword() override { return w->CheckPassword(); }

    // ---- devices ----
    void led(int bit, int on) override { LEDOnOff(bit, on); }
    void lcdOn() override { LCDOnOff(1); }

    // ---- reports ----
    void sendDetectOnce(bool allOk) override { KVN_NETMN::getInstance()->sndDetectOnceInfo(allOk); }
    void httpDetectOnce(int detect, bool allOk) override
    {
        if (!w->httpApiServer)
            return;
        w->httpApiServer->update_DetectOnceInfo(detect, allOk);
        w->httpApiServer->pushnode_lastdetect();
    }
    void alarmStart(int detect) override { KVN_NETMN::getInstance()->sndAlarmStartTiming(detect); }
    void alarmHandled() override { KVN_NETMN::getInstance()->__AlarmState = 2; }
    void addClearMethod(int camera, int method) override { KVN_NETMN::getInstance()->addClearMethod(camera, method); }
    void alarmFinish() override { KVN_NETMN::getInstance()->sndAlarmFinishTiming(); }
    void syncTempList(int camera, int point) override
    {
        QJsonObject where;
        where.insert("camera", camera);
        where.insert("detect", point);
        KVN_NETMN::getInstance()->syncTempList(where);
    }

private:
    CammerWidget* view(int camera) const
    {
        return (camera >= 0 && camera < 8 && camera < numCamera) ? w->cameraViews[camera] : nullptr;
    }

    RaVuZurovi* w;
};

} // namespace

CameraChannels RaVuZurovi::channels() const
{
    CameraChannels set;
    for (int c = 0; c < numCamera && c < 8; ++c)
        set.at[c] = cameraViews[c] ? &cameraViews[c]->channel() : nullptr;
    return set;
}

QSize MainWindowFrameSize(int camera)
{
    if (!gpWin || camera < 0 || camera >= 8 || camera >= numCamera || !gpWin->cameraViews[camera])
        return QSize();
    const CameraChannel& ch = gpWin->cameraViews[camera]->channel();
    return QSize(ch.imageWidth, ch.imageHeight);
}

#define MM_CYCLE(call)                                  \
    do {                                                \
        WindowCycleHooks hooks(this);                   \
        MouldCycle cycle(*this, channels(), hooks);     \
        cycle.call;                                     \
    } while (0)

void RaVuZurovi::Run()
{
    MM_CYCLE(Run());
    // Modbus reads answer from what this pass leaves.
    if (modbusServer)
        modbusServer->getData();
}
void RaVuZurovi::CheckInput(int input) { MM_CYCLE(CheckInput(input)); }

void RaVuZurovi::TimerCheckInput0() { MM_CYCLE(TimerCheckInput(0)); }
void RaVuZurovi::TimerCheckInput1() { MM_CYCLE(TimerCheckInput(1)); }
void RaVuZurovi::TimerCheckInput2() { MM_CYCLE(TimerCheckInput(2)); }
void RaVuZurovi::TimerCheckInput3() { MM_CYCLE(TimerCheckInput(3)); }
void RaVuZurovi::TimerCheckInput4() { MM_CYCLE(TimerCheckInput(4)); }
void RaVuZurovi::TimerCheckInput5() { MM_CYCLE(TimerCheckInput(5)); }
void RaVuZurovi::TimerCheckInput6() { MM_CYCLE(TimerCheckInput(6)); }
void RaVuZurovi::TimerCheckInput7() { MM_CYCLE(TimerCheckInput(7)); }

void RaVuZurovi::TimerUp(int value) { MM_CYCLE(TimerUp(value)); }
void RaVuZurovi::TimerUp0() { TimerUp(0); }
void RaVuZurovi::TimerUp1() { TimerUp(1); }
void RaVuZurovi::TimerUp2() { TimerUp(2); }
void RaVuZurovi::TimerUp3() { TimerUp(3); }
void RaVuZurovi::TimerUp4() { TimerUp(4); }
void RaVuZurovi::TimerUp5() { TimerUp(5); }
void RaVuZurovi::TimerUp6() { TimerUp(6); }
void RaVuZurovi::TimerUp7() { TimerUp(7); }
void RaVuZurovi::TimerFreshFrames() { MM_CYCLE(TimerFreshFrames()); }

void RaVuZurovi::InCheck() { MM_CYCLE(InCheck()); }

void RaVuZurovi::SlotManualTrig(int point) { MM_CYCLE(SlotManualTrig(point)); }
void RaVuZurovi::SlotManualTrig0() { SlotManualTrig(0); }
void RaVuZurovi::SlotManualTrig1() { SlotManualTrig(1); }

void RaVuZurovi::RunAlgorithm(int camera, int detect) { MM_CYCLE(RunAlgorithm(camera, detect)); }
void RaVuZurovi::CheckNG(bool isClearNG) { MM_CYCLE(CheckNG(isClearNG)); }
void RaVuZurovi::ReCheck() { MM_CYCLE(ReCheck()); }
void RaVuZurovi::TimerShow() { MM_CYCLE(TimerShow()); }

void RaVuZurovi::OutTimerOutNG() { MM_CYCLE(OutTimerOutNG()); }
void RaVuZurovi::OutTimerNotAllowClose() { MM_CYCLE(OutTimerNotAllowClose()); }
void RaVuZurovi::OutTimerNotAllowThimble() { MM_CYCLE(OutTimerNotAllowThimble()); }
void RaVuZurovi::OutTimerReserveOutput() { MM_CYCLE(OutTimerReserveOutput()); }
void RaVuZurovi::SlotClearNGAlarm() { MM_CYCLE(SlotClearNGAlarm()); }
void RaVuZurovi::SlotTimerDelayOutput3() { MM_CYCLE(SlotTimerDelayOutput3()); }

void RaVuZurovi::StartDetect() { MM_CYCLE(StartDetect()); }
void RaVuZurovi::StopDetect() { MM_CYCLE(StopDetect()); }
void RaVuZurovi::SetStopDetect() { MM_CYCLE(SetStopDetect()); }
void RaVuZurovi::ResetRun() { MM_CYCLE(ResetRun()); }
void RaVuZurovi::SlotStartStop() { MM_CYCLE(SlotStartStop()); }
void RaVuZurovi::BackTrain() { MM_CYCLE(BackTrain()); }
void RaVuZurovi::LostCamera() { MM_CYCLE(LostCamera()); }
void RaVuZurovi::LostCameraInterlock() { MM_CYCLE(LostCameraInterlock()); }

bool RaVuZurovi::CameraCheck()
{
    WindowCycleHooks hooks(this);
    return MouldCycle(*this, channels(), hooks).CameraCheck();
}

void RaVuZurovi::CameraRestart() { MM_CYCLE(CameraRestart()); }
void RaVuZurovi::CameraSetSpeed() { MM_CYCLE(CameraSetSpeed()); }
