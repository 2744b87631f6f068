// The main screen of the main window: layout of the camera views, zoom and pan, the operator
// actions of the side bar and the camera views, and the two permission checks.

#include "shell/ravuzurovi.h"

#include "app/devicehelpers.h"
#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/cameramanager.h"
#include "camera/cammerwidget.h"
#include "channel/camerachannel.h"
#include "settings/drawroiwidget.h"
#include "shell/indexbutton.h"
#include "shell/iostatus.h"
#include "shell/screenpages.h"
#include "widgets/choosebox.h"
#include "widgets/colorbutton.h"
#include "widgets/passwordbox.h"
#include "widgets/warnbox.h"

#include <QTimer>

#include <algorithm>

void RaVuZurovi::ChangeCammer()
{
    const int W = gShowW;
    const int H = gShowH;
    const int H2 = H / 2;
    panX = panY = 0.0;
    zoom = 1.0;
    auto place = [this](int view, int x, int y, int w, int h) {
        if (CammerWidget* v = cameraViews[view]) {
            v->setGeometry(x, y, w, h);
            v->show();
        }
    };

    if (numCamera == 1) {
        machine().showCamera(0);
        place(0, 0, 0, W, H);
        MShowHide(1);
        return;
    }

    int c = W;
    int h = H;
    const int currentCamera = cycleState().currentCamera;
    if (currentCamera == numCamera) {
        if (numCamera == 2) {
            c = W / 2;
            place(0, 0, 0, c, H);
            place(1, c, 0, c, H);
        } else if (numCamera <= 4) {
            c = W / 2;
            h = H2;
            for (int i = 0; i < numCamera; ++i)
                place(i, (i % 2) * c, (i / 2) * H2, c, H2);
        } else if (numCamera <= 6) {
            const int t = W / 3;
            c = t + 1;
            h = H2;
            for (int i = 0; i < numCamera; ++i)
                place(i, (i % 3) * c, (i / 3) * H2, c, H2);
        } else {
            c = W / 4;
            h = H2;
            for (int i = 0; i < numCamera; ++i)
                place(i, (i % 4) * c, (i / 4) * H2, c, H2);
        }
        MShowHide(0);
    } else {
        for (int i = 0; i < numCamera; ++i) {
            if (cameraViews[i] && i != currentCamera)
                cameraViews[i]->hide();
        }
        place(currentCamera, 0, 0, W, H);
        MShowHide(1);
    }

    for (int i = 0; i < numCamera; ++i) {
        CammerWidget* v = cameraViews[i];
        if (!v || v->channel().imageWidth <= 0 || v->channel().imageHeight <= 0)
            continue;
        v->winScale.x = float(c) / float(W);
        v->winScale.y = float(h) / float(H);
        v->showScale.x = float(c) / float(v->channel().imageWidth);
        v->showScale.y = float(h) / float(v->channel().imageHeight);
    }
}

void RaVuZurovi::SlotMove(int dx, int dy)
{
    if (zoom <= 1.0)
        return;
    panX += dx * zoom;
    panY += dy * zoom;
    update();
}

void RaVuZurovi::SlotMoveT()
{
    zoomButtonsTimer->start(30000);
    SlotMove(0, -1);
}

void RaVuZurovi::SlotMoveB()
{
    zoomButtonsTimer->start(30000);
    SlotMove(0, 1);
}

void RaVuZurovi::SlotMoveL()
{
    zoomButtonsTimer->start(30000);
    SlotMove(-1, 0);
}

void RaVuZurovi::SlotMoveR()
{
    zoomButtonsTimer->start(30000);
    SlotMove(1, 0);
}

void RaVuZurovi::MHideAll()
{
    if (zoomButtonsMode == 2)
        MShowHide(1);
}

void RaVuZurovi::MShowHide(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    ColorButton* const buttons[] = {enlargeButton,  originButton,   reduceButton,   moveUpButton,
                                    moveDownButton, moveLeftButton, moveRightButton};
    // Shown where they stand, over the camera views and under the pages.
    for (ColorButton* b : buttons) {
        if (b)
            b->setVisible(mode == 2 || (mode == 1 && b == enlargeButton));
    }
    zoomButtonsMode = mode;
}

void RaVuZurovi::MScale(int delta)
{
    // The picture point under the zoom centre stays where it is.
    const float rx = float((zoomCentreX - panX) / zoom);
    const float ry = float((zoomCentreY - panY) / zoom);
    if (delta == 0) {
        panX = panY = 0.0;
        zoom = 1.0;
        update();
        return;
    }
    if (delta > 0) {
        zoom = std::min(zoom * 1.2, 32.0);
    } else {
        double z = zoom / 1.2;
        if (z < 1.1)
            z = 1.0;
        zoom = z;
    }
    panX = zoomCentreX - rx * zoom;
    panY = zoomCentreY - ry * zoom;
    if (zoom == 1.0)
        panX = panY = 0.0;
    update();
}

void RaVuZurovi::MEnlargeScale()
{
    zoomButtonsTimer->start(30000);
    if (zoomButtonsMode == 1)
        MShowHide(2);
    else if (zoomButtonsMode == 2)
        MScale(1);
}

void RaVuZurovi::MRecovery()
{
    zoomButtonsTimer->start(30000);
    MScale(0);
}

void RaVuZurovi::MReductionScale()
{
    zoomButtonsTimer->start(30000);
    MScale(-1);
}

void RaVuZurovi::MTimerScale()
{
    zoomButtonsTimer->stop();
    MHideAll();
}

void RaVuZurovi::SlotDrawHint()
{
    drawHintTimer->stop();
    gDrawHint = 0;
    update();
}

// ---- operator actions ----

namespace {

// Hides the side bar, and with panel the I/O status panel, while the ROI editor takes the
// screen; the editor shows them again when it is left.
void coverScreen(RaVuZurovi& w, bool panel)
{
    if (w.sideBar)
        w.sideBar->hide();
    if (panel && w.ioStatusPanel)
        w.ioStatusPanel->hide();
}

// What covered the main screen before a box: a page, and the NG alarm standing (its number, 0 none).
struct ScreenBefore
{
    explicit ScreenBefore(const RaVuZurovi& w)
        : page(ScreenPages::anyOpen(w)),
          alarm(w.cycleState().resultState == ResultState::NgAlarmStop ? w.cycleState().alarmId : 0)
    {
    }
    bool page;
    int alarm;
};

// Past the box of an action that opens the ROI editor: an NG alarm or a page that came up while the
// box was up keeps the screen as it is now (the alarm's own opening of the editor stands), and the
// operator is told once. True when the action goes on.
bool editorMayOpen(const RaVuZurovi& w, const ScreenBefore& before, const char* action)
{
    const CycleState& state = w.cycleState();
    const bool alarmCame = state.resultState == ResultState::NgAlarmStop && state.alarmId != before.alarm;
    if (!alarmCame && (before.page || !ScreenPages::anyOpen(w)))
        return true;
    const QString text = gaLanStr[771][gLan];
    qInfo("%s: %s", action, qUtf8Printable(text));
    if (gpWarnBox) {
        gpWarnBox->setText(text);
        gpWarnBox->exec();
    }
    return false;
}

} // namespace

//
// The pages they open (ROI editor, settings window, help) are reached through ScreenPages; an
// action whose page is not part of the program yet stops with a log line before it changes
// anything, so the screen never waits for a page that cannot come.

void RaVuZurovi::SlotShowAlarmImgae()
{
    if (ScreenPages::anyOpen(*this) || cycleState().resultState == ResultState::NgAlarmStop)
        return;
    if (!ScreenPages::exists(*this, ScreenPages::RoiEditor)) {
        ScreenPages::missing(ScreenPages::RoiEditor, "alarm pictures");
        return;
    }
    machine().areaSetting(true);
    coverScreen(*this, true);
    ScreenPages::editorReset(*this, false, 4);
}

void RaVuZurovi::SlotAdjustArea()
{
    if (ScreenPages::anyOpen(*this) || cycleState().resultState == ResultState::NgAlarmStop)
        return;
    const ScreenBefore before(*this);
    if (CheckPassword() == 0 || !editorMayOpen(*this, before, "area settings"))
        return;
    if (!ScreenPages::exists(*this, ScreenPages::RoiEditor)) {
        ScreenPages::missing(ScreenPages::RoiEditor, "area settings");
        return;
    }
    machine().areaSetting(true);
    coverScreen(*this, true);
    ScreenPages::editorReset(*this, false);
}

void RaVuZurovi::CheckArea(bool)
{
    if (ScreenPages::visible(*this, ScreenPages::Settings))
        ScreenPages::hide(*this, ScreenPages::Settings);
    const ScreenBefore before(*this);
    if (CheckPassword() != 0) {
        // Nothing of the check is done over an alarm or a page that came up meanwhile: an alarm's
        // stop stands as the cycle left it.
        if (!editorMayOpen(*this, before, "area check after learning"))
            return;
        if (ScreenPages::exists(*this, ScreenPages::RoiEditor)) {
            machine().areaSetting(true);
            coverScreen(*this, false);
            ScreenPages::editorReset(*this, false);
            gFromTrain = 1;
            return;
        }
        ScreenPages::missing(ScreenPages::RoiEditor, "area check after learning");
    }
    machine().resumeDetection();
}

void RaVuZurovi::SlotSystemPara()
{
    if (ScreenPages::anyOpen(*this))
        return;
    // A service login does not carry over into the next opening of the settings.
    if (loginLevel == 2)
        loginLevel = (gpWPara && gpWPara->isPswUsed != 0) ? 1 : 0;
    if (CheckPassword() == 0 || cycleState().resultState == ResultState::NgAlarmStop)
        return;
    if (!ScreenPages::exists(*this, ScreenPages::Settings)) {
        ScreenPages::missing(ScreenPages::Settings, "system parameters");
        return;
    }
    if (gpWParaBak && gpWPara)
        *gpWParaBak = *gpWPara;  // the settings edit the copy
    if (sideBar)
        sideBar->SlotShowHideTimeout();
    ScreenPages::show(*this, ScreenPages::Settings, "system parameters");
}

void RaVuZurovi::SlotHelp()
{
    ScreenPages::show(*this, ScreenPages::Help, "help");
}

void RaVuZurovi::SlotReTrain()
{
    if (ScreenPages::anyOpen(*this) || CheckPassword() == 0 || !gpWPara)
        return;
    if (!gpChooseBox) {
        qWarning("resample: no confirmation box, nothing done");
        return;
    }
    gpChooseBox->setText(gaLanStr[137][gLan]);
    if (gpChooseBox->exec() != 1)
        return;
    if (ScreenPages::visible(*this, ScreenPages::Settings) || ScreenPages::visible(*this, ScreenPages::RoiEditor)
        || cycleState().resultState == ResultState::NgAlarmStop)
        return;

    // The templates but template 0 go; the next detection run of every affected camera learns
    // its templates anew.
    ScreenPages::editorTempDeleteAll(*this);
    const int currentCamera = cycleState().currentCamera;
    machine().resample(currentCamera);
    // Cameras are named from 1 in the record, as everywhere else.
    const bool grid = currentCamera == numCamera;
    InsertRecord((grid ? gaLanStr[585][gLan] : gaLanStr[586][gLan].arg(currentCamera + 1)) + gaLanStr[139][gLan]);
    if (CameraManager* cameras = CameraManager::_instance) {
        cameras->resetCameraSN();
        cameras->saveCameraSN();
    }
    update();
}

void RaVuZurovi::SlotNewUser() {}
void RaVuZurovi::SlotNewUserLastStep() {}

void RaVuZurovi::SlotReturn()
{
    if (ScreenPages::visible(*this, ScreenPages::Settings) || ScreenPages::visible(*this, ScreenPages::RoiEditor))
        return;
    if (numCamera > 1) {
        machine().showCamera(numCamera);
        ChangeCammer();
    } else {
        machine().showCamera(0);
        panX = panY = 0.0;
        zoom = 1.0;
    }
}

// ---- permission checks ----

// Runs the login box; its accept sets loginLevel.
static void askLogin()
{
    if (!gpPasswordBox) {
        qWarning("login asked, but there is no login box: refused");
        return;
    }
    gpPasswordBox->exec();
}

int RaVuZurovi::CheckPassword()
{
    if (gpWPara && gpWPara->isPswUsed == 0)
        return 2;
    if (loginLevel != 0)
        return loginLevel;
    askLogin();
    return loginLevel;
}

int RaVuZurovi::CheckRoot()
{
    if (loginLevel == 2)
        return 1;
    askLogin();
    return loginLevel == 2 ? 1 : 0;
}


// ---- faces for the camera views and the settings pages ----

RoiEditState* RaVuZurovi::editState()
{
    return roiEditor;
}

void RaVuZurovi::showSideBar()
{
    if (sideBar)
        sideBar->show();
}

void RaVuZurovi::foldSideBar()
{
    if (sideBar)
        sideBar->ShowHide(0);
}

void RaVuZurovi::setStatusPanelVisible(bool visible)
{
    if (ioStatusPanel)
        ioStatusPanel->setVisible(visible);
}

namespace {

ScreenPages::Page screenPage(SettingsHost::Page page)
{
    switch (page) {
    case SettingsHost::Page::Help:
        return ScreenPages::Help;
    case SettingsHost::Page::CameraRenumber:
        return ScreenPages::CameraRenumber;
    case SettingsHost::Page::IoNames:
        return ScreenPages::IoNames;
    }
    return ScreenPages::Help;
}

} // namespace

bool RaVuZurovi::hasPage(Page page)
{
    return ScreenPages::exists(*this, screenPage(page));
}

bool RaVuZurovi::showPage(Page page, const char* action)
{
    return ScreenPages::show(*this, screenPage(page), action);
}

void RaVuZurovi::settingsShutDown()
{
    ScreenPages::settingsShutDown(*this);
}
