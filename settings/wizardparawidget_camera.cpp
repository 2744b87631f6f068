// Camera page of the settings window: every change of exposure, gain, clarity, truth, gamma,
// mirroring or automatic shading goes into the edit copy and to the camera at once; the camera
// switch, the camera's defaults and the read-back of the camera's own exposure.

#include "settings/wizardparawidget.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "channel/camerainterface.h"
#include "camera/cammerwidget.h"
#include "settings/settingshost.h"
#include "widgets/checkbox.h"
#include "widgets/choosebox.h"
#include "widgets/editbox.h"

#include <QDialog>
#include <QJsonObject>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// Label text ids of the camera page's per-camera boxes, in record order (ints c, 8+c, ...).
const int kCameraBoxes[5] = {164, 165, 241, 242, 364};

} // namespace

CammerWidget* WizardParaWidget::pageView() const
{
    if (pageCamera < 0 || pageCamera >= numCamera || pageCamera >= 8)
        return nullptr;
    return window->cameraViews[pageCamera];
}

// The page edits camera 0 while there is no camera at all: the values go into the edit copy and
// no camera is called.
void WizardParaWidget::setCameraValue(int base, int value, void (CammerWidget::*send)())
{
    if (!gpWParaBak || pageCamera < 0 || pageCamera >= 8)
        return;
    (*gpWParaBak)[base + pageCamera] = value;
    if (CammerWidget* v = pageView())
        (v->*send)();
}

void WizardParaWidget::SetExposeTime(int value)
{
    setCameraValue(0, value, &CammerWidget::SetExposeTime);
}

void WizardParaWidget::SetAdjust(int value)
{
    setCameraValue(8, value, &CammerWidget::SetAdjustPlus);
}

void WizardParaWidget::SetSharp(int value)
{
    setCameraValue(16, value, &CammerWidget::SetSharp);
}

void WizardParaWidget::SetContrast(int value)
{
    setCameraValue(24, value, &CammerWidget::SetContrast);
}

void WizardParaWidget::SetGamma(int value)
{
    setCameraValue(32, value, &CammerWidget::SetGamma);
}

void WizardParaWidget::SetHMirror()
{
    setCameraValue(303, check(617)->value(), &CammerWidget::SetHMirror);
}

void WizardParaWidget::SetVMirror()
{
    setCameraValue(311, check(618)->value(), &CammerWidget::SetVMirror);
}

void WizardParaWidget::SetAutoWDR(int state)
{
    if (!gpWParaBak)
        return;
    gpWParaBak->autoShading = state;
    if (state == 0)
        wdrChanged = true;
    for (int c = 0; c < numCamera && c < 8; ++c)
        if (CammerWidget* v = window->cameraViews[c])
            v->SetWDR();
}

void WizardParaWidget::loadCameraBoxes(bool mirrors)
{
    if (!gpWParaBak || pageCamera < 0 || pageCamera >= 8)
        return;
    const WizardPara& p = *gpWParaBak;
    for (int k = 0; k < 5; ++k)
        fillBox(box(kCameraBoxes[k]), 8 * k + pageCamera);
    if (mirrors) {
        check(617)->setValue(p.hMirror[pageCamera]);
        check(618)->setValue(p.vMirror[pageCamera]);
    }
}

void WizardParaWidget::SlotChangeCamera()
{
    if (numCamera <= 1)
        return;
    pageCamera = pageCamera + 1 < numCamera ? pageCamera + 1 : 0;
    window->machine().showCamera(pageCamera);
    window->ChangeCammer();
    loadCameraBoxes(true);
    update();
}

void WizardParaWidget::SlotRestoreDefaultSettings()
{
    if (!gpChooseBox || !gpWParaBak)
        return;
    gpChooseBox->setText(gaLanStr[527][gLan]);
    if (gpChooseBox->exec() != QDialog::Accepted)
        return;
    if (CammerWidget* v = pageView())
        v->RestoreDefaultSettings();
    loadCameraBoxes(true);
    box(244)->setValue(gpWParaBak->cameraSpeed);
}

void WizardParaWidget::SlotAutoExposeTime() {}

void WizardParaWidget::SlotAutoExposeTimeTimeout()
{
    autoExposeTimer->stop();
    CammerWidget* v = pageView();
    if (!v || !v->channel().cameraObject || !gpWParaBak)
        return;
    const QJsonObject settings = v->channel().cameraObject->getSettings(0);
    const int c = pageCamera;
    if (settings.contains("ExposureTime")) {
        gpWParaBak->exposeTime[c] = int(settings.value("ExposureTime").toDouble() / 1000.0);
        EditBox* exposure = box(164);
        const QSignalBlocker block(exposure);
        exposure->setValue(gpWParaBak->exposeTime[c]);
    }
    if (settings.contains("Gain")) {
        gpWParaBak->adjustPlus[c] = settings.value("Gain").toInt();
        EditBox* gain = box(165);
        const QSignalBlocker block(gain);
        gain->setValue(gpWParaBak->adjustPlus[c]);
    }
    update();
}

void WizardParaWidget::SlotTuneCamera()
{
    // Without the renumbering page the settings stay open.
    if (!window->hasPage(SettingsHost::Page::CameraRenumber)) {
        window->showPage(SettingsHost::Page::CameraRenumber, "camera reordering");  // the log line
        return;
    }
    hide();
    window->showPage(SettingsHost::Page::CameraRenumber, "camera reordering");
}
