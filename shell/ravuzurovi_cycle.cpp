// What the moulding cycle does on the main window's screen: the machine (machine/mouldmachine.h)
// runs the cycle and decides; the window gives its cycle what the camera views show, the boxes,
// pages, records and reports (CycleHooks).

#include "shell/ravuzurovi.h"

#include "app/devicehelpers.h"
#include "app/globals.h"
#include "app/wizardpara.h"
#include "cycle/controlport.h"
#include "cycle/mouldcycle.h"
#include "cycle/savefialimagethread.h"
#include "machine/mouldmachine.h"
#include "network/httpapiserver.h"
#include "network/modbusserver.h"
#include "network/network.h"
#include "shell/indexbutton.h"
#include "shell/screenpages.h"
#include "widgets/colorbutton.h"

#include "shell/lostcamerawarnbox.h"
#include "shell/productalarmwarnbox.h"
#include "shell/warningline.h"
#include "widgets/choosebox.h"
#include "widgets/warnbox.h"

#include "camera/cameramanager.h"
#include "camera/cammerwidget.h"
#include "channel/camerachannel.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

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
    WindowCycleHooks(RaVuZurovi* window, MouldMachine& machine) : w(window), m(machine) {}

    // ---- camera views ----
    void showEvaluatedImage(int camera, bool evaluated) override
    {
        if (CammerWidget* v = view(camera))
            v->showCameraPicture(evaluated);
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
        if (CammerWidget* v = view(camera); v && point >= 0 && point < 8)
            v->UpdateFailImage(point, ok, m.state().pictureState[camera][point]);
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
    void showReDetectionWait(const QString& text) override
    {
        w->warningLine->say(text);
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
    // Each start and stop: the side bar's button, and the no-camera banner with what the clamp
    // does now.
    void setStartStopText(const QString& text) override
    {
        if (w->sideBar && w->sideBar->startStopButton)
            w->sideBar->startStopButton->setText(text);
        w->followNoCamera();
    }
    void editorNotCheckCurrent() override { ScreenPages::editorNotCheckCurrent(*w); }
    void editorReCheck() override { ScreenPages::editorReCheck(*w); }
    void editorRestart() override { ScreenPages::editorRestart(*w); }
    void editorReset(int alarm) override { ScreenPages::editorOpenOnAlarm(*w, alarm); }
    bool editorSaveData(std::function<void()> then) override { return ScreenPages::editorSaveData(*w, std::move(then)); }

    // ---- operations of the window ----
    void insertRecord(const QString& text) override { w->InsertRecord(text); }
    void countWrite() override { w->CountWrite(); }
    void addStatistics() override { w->AddStatistics(); }
    void takeBackStatistics() override { w->TakeBackStatistics(); }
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
    MouldMachine& m;
};

} // namespace

QSize MainWindowFrameSize(int camera)
{
    if (!gpWin || camera < 0 || camera >= 8 || camera >= numCamera || !gpWin->cameraViews[camera])
        return QSize();
    const CameraChannel& ch = gpWin->cameraViews[camera]->channel();
    return QSize(ch.imageWidth, ch.imageHeight);
}

// Constructor step, the first: the machine the window shows (its own unless main made one), with
// what its cycle does on the screen.
void RaVuZurovi::makeMachine(MouldMachine* given)
{
    if (!given) {
        ownMachine = std::make_unique<MouldMachine>();
        given = ownMachine.get();
    }
    m_machine = given;
    cycleHooks = std::make_unique<WindowCycleHooks>(this, *m_machine);
    m_machine->attach(*cycleHooks);
}

MachineFace& RaVuZurovi::machine() const
{
    return *m_machine;
}
