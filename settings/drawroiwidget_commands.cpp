// Commands of the ROI editor that change ROIs or act on the current detection: the drawing
// tools, copy and delete, the ignore-point mask, re-detection and not detecting the mould.
// Drawing itself happens on the camera view, which follows drawTool, freehandDraw and
// copyPending; every ROI change goes to the editing model until it is committed.

#include "settings/drawroiwidget.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/cammerwidget.h"
#include "camera/roiedittool.h"
#include "channel/camerachannel.h"
#include "settings/roieditorrules.h"
#include "settings/settingshost.h"
#include "vision/cammersingleton.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"

#include <QSignalBlocker>

#include <algorithm>

namespace {

QString text(int id)
{
    return gaLanStr[id][gLan];
}

// A text as the log names it: in English, on one line.
QString logText(int id)
{
    return gaLanStr[id][1].simplified();
}

} // namespace

// copyPending cleared, nothing selected on the current view, the tool armed.
void DrawROIWidget::armTool(DrawTool tool)
{
    copyPending = false;
    if (CammerWidget* v = currentView()) {
        v->DeselectROI();
        v->ShowHideROIPara();
    }
    drawTool = tool;
}

void DrawROIWidget::startDrawPloygn()
{
    drawPolygonButton->setText(text(670));
}

// The rectangle and the ring tool: own is the tool's button (text ownText, endText while armed in
// continuation mode), other the other of the two (text otherText).
void DrawROIWidget::drawShape(DrawTool tool, ColorButton* own, int ownText, const QString& endText, ColorButton* other,
                              int otherText)
{
    if (!currentIsCamera() || gSource != 0)
        return;
    if (!continuation()) {
        armTool(tool);
        drawPolygonButton->setText(text(53));
    } else if (drawTool == tool) {
        drawTool = DrawTool::None;
        own->setText(text(ownText));
    } else {
        armTool(tool);
        drawPolygonButton->setText(text(53));
        other->setText(text(otherText));
        own->setText(endText);
    }
    setCheckable();
}

void DrawROIWidget::SlotDrawRect()
{
    drawShape(DrawTool::Rectangle, drawRectButton, 49, tr("结束画矩形"), drawCircleButton, 51);
}

void DrawROIWidget::SlotDrawCircle()
{
    drawShape(DrawTool::Ring, drawCircleButton, 51, tr("结束画圆形"), drawRectButton, 49);
}

void DrawROIWidget::SlotDrawHand()
{
    if (!currentIsCamera() || gSource != 0)
        return;
    if (!continuation()) {
        armTool(DrawTool::Polygon);
        freehandDraw = true;
        drawPolygonButton->setText(text(53));
    } else if (drawTool == DrawTool::Polygon && freehandDraw) {
        freehandDraw = false;
        drawTool = DrawTool::None;
        drawHandButton->setText(text(104));
    } else {
        if (CammerWidget* v = currentView())
            v->EditTool()->pointCount = 0;
        armTool(DrawTool::Polygon);
        freehandDraw = true;
        drawPolygonButton->setText(text(53));
        drawHandButton->setText(tr("结束手势区域"));
        drawCircleButton->setText(text(51));
        drawRectButton->setText(text(49));
    }
    setCheckable();
}

void DrawROIWidget::SlotDrawPloygn()
{
    CammerWidget* v = currentView();
    if (!v || gSource != 0)
        return;
    RoiEditTool* tool = v->EditTool();
    copyPending = false;
    if (!continuation()) {
        freehandDraw = false;
        if (drawTool != DrawTool::Polygon) {
            armTool(DrawTool::Polygon);
            drawPolygonButton->setText(text(33));
        } else {
            v->SavePolygon();
            if (drawTool == DrawTool::None)
                drawPolygonButton->setText(text(53));
            v->update();
        }
    } else if (drawTool != DrawTool::Polygon || freehandDraw) {
        freehandDraw = false;
        tool->pointCount = 0;
        armTool(DrawTool::Polygon);
        drawPolygonButton->setText(text(33));
        drawCircleButton->setText(text(51));
        drawRectButton->setText(text(49));
        drawHandButton->setText(text(104));
    } else {
        // Armed: close the polygon entered so far and stay armed for the next one; without a
        // point placed, leave the tool.
        const bool started = tool->started;
        v->SavePolygon();
        if (drawTool == DrawTool::None)
            drawPolygonButton->setText(text(53));
        if (continuation()) {
            if (started) {
                tool->started = false;
                tool->operation = RoiEditTool::Idle;
                v->ShowHideROIPara();
                drawTool = DrawTool::Polygon;
                drawPolygonButton->setText(text(33));
            } else {
                drawTool = DrawTool::None;
                drawPolygonButton->setText(text(53));
            }
            drawCircleButton->setText(text(51));
            drawRectButton->setText(text(49));
        }
        v->update();
    }
    setCheckable();
}

void DrawROIWidget::setCheckable()
{
    ColorButton* const drawing[] = {drawRectButton, drawCircleButton, drawPolygonButton, drawHandButton};
    if (!continuation()) {
        for (ColorButton* b : drawing) {
            b->setChecked(false);
            b->setCheckable(false);
        }
        return;
    }
    for (ColorButton* b : drawing) {
        b->setCheckable(true);
        b->setChecked(false);
    }
    ColorButton* const all[] = {drawRectButton,  drawCircleButton, drawPolygonButton,  drawHandButton,
                                copyButton,      deleteRoiButton,  deleteAllRoiButton, changeOpButton};
    if (drawTool == DrawTool::None) {
        for (ColorButton* b : all)
            b->setEnabled(true);
        return;
    }
    for (ColorButton* b : all)
        b->setEnabled(false);
    ColorButton* armed = nullptr;
    if (drawTool == DrawTool::Rectangle)
        armed = drawRectButton;
    else if (drawTool == DrawTool::Ring)
        armed = drawCircleButton;
    else if (drawTool == DrawTool::Polygon)
        armed = freehandDraw ? drawHandButton : drawPolygonButton;
    if (armed) {
        armed->setEnabled(true);
        armed->setChecked(true);
    }
}

void DrawROIWidget::SlotCopyArea()
{
    if (!currentIsCamera() || gSource != 0)
        return;
    copyPending = true;
    drawTool = DrawTool::None;
    drawPolygonButton->setText(text(53));
}

void DrawROIWidget::SlotDeleteROI()
{
    SettingsHost& w = *window;
    CammerWidget* v = currentView();
    if (!v || gSource != 0)
        return;
    copyPending = false;
    if (v->EditTool()->selected < 0) {
        warn(text(65));
        w.mainScreen->update();
        return;
    }
    if (ask(text(66))) {
        // The box ran an event loop: the camera and the source may have changed meanwhile.
        if (CammerWidget* still = currentView(); still == v && gSource != 1) {
            RoiEditTool* tool = v->EditTool();
            if (tool->selected >= 0) {
                v->DeleteROI(tool->selected);
                tool->selected = -1;
            }
            v->ShowHideROIPara();
        }
    }
    w.mainScreen->update();
    v->update();
}

void DrawROIWidget::SlotDeleteAllROI()
{
    SettingsHost& w = *window;
    CammerWidget* v = currentView();
    if (!v || gSource != 0)
        return;
    copyPending = false;
    if (ask(text(67)) && currentView() == v && gSource == 0) {
        const int d = editedDetect;
        if (d >= 0 && d < CammerSingleton::kPoints && v->channel().editModel) {
            RoiEditTool* tool = v->EditTool();
            // The ignore points of the point go with its ROIs when the edit is committed: the
            // mask belongs to the active model until then.
            tool->ClearIgnorePointsOnCommit(d);
            v->channel().editModel->count[d] = 0;
            tool->selected = -1;
            v->ShowHideROIPara();
        }
    }
    w.mainScreen->update();
    v->update();
}

// ---------------------------------------------------------------- ignore points

namespace {

// The ignore-point commands work on the camera that raised the alarm.
CammerWidget* alarmView(SettingsHost& w, CammerWidget* current)
{
    if (w.cycleState().currentCamera == numCamera || !current || current->channel().cameraOk)
        return nullptr;
    return current;
}

} // namespace

void DrawROIWidget::SlotShowHideAlarmPoint()
{
    CammerWidget* v = alarmView(*window, currentView());
    if (!v) {
        warn(text(107));
        return;
    }
    if (v->blinkState == 2) {
        v->blinkState = 0;
        showIgnoreButton->setText(text(64));
    } else {
        v->blinkState = 2;
        showIgnoreButton->setText(text(112));
    }
    v->update();
}

void DrawROIWidget::SlotIgnoreAlarmPoint()
{
    SettingsHost& w = *window;
    CammerWidget* v = alarmView(w, currentView());
    if (!v) {
        warn(text(107));
        return;
    }
    if (w.CheckPassword() == 0 || !ask(text(113)))
        return;
    CameraChannel& ch = v->channel();
    const int d = w.cycleState().currentDetect;
    if (d < 0 || d >= CammerSingleton::kPoints || !ch.ignoreMask[d] || !ch.activeModel)
        return;
    w.InsertRecord(text(114).arg(w.cycleState().currentCamera + 1));
    const int width = ch.imageWidth;
    const int height = ch.imageHeight;
    const int n = std::min(std::max(ch.activeModel->count[d], 0), int(CammerSingleton::kRois));
    for (int k = 0; k < n; ++k) {
        if (ch.roiOk[d][k])
            continue;
        if (ch.roiValue[d][k] > 2000) {
            warn(text(115).arg(2000));
            continue;
        }
        const int rects = std::min(std::max(ch.ngRects[d][k][0][0], 0), int(CammerViewData::kRects) - 1);
        for (int r = 1; r <= rects; ++r) {
            // left, top, right and bottom (exclusive) of a defect, kept inside the frame
            const int* q = ch.ngRects[d][k][r];
            const int x0 = std::max(q[0], 0), y0 = std::max(q[1], 0);
            const int x1 = std::min(q[2], width), y1 = std::min(q[3], height);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (ch.alarmMap && ch.alarmMap[y * width + x])
                        ch.ignoreMask[d][y * width + x] = 255;
        }
    }
    v->update();
    v->SaveIgnorePoint(d);
    ch.VarTrain(d);
}

void DrawROIWidget::SlotDeleteIgnorePoint()
{
    SettingsHost& w = *window;
    CammerWidget* v = alarmView(w, currentView());
    if (!v) {
        warn(text(107));
        return;
    }
    if (!ask(text(116)))
        return;
    CameraChannel& ch = v->channel();
    const int d = w.cycleState().currentDetect;
    if (d < 0 || d >= CammerSingleton::kPoints || !ch.ignoreMask[d])
        return;
    w.InsertRecord(text(117).arg(w.cycleState().currentCamera + 1));
    std::fill(ch.ignoreMask[d], ch.ignoreMask[d] + ch.pixelCount, 0);
    v->update();
    v->SaveIgnorePoint(d);
    ch.VarTrain(d);
}

// ---------------------------------------------------------------- re-detection

void DrawROIWidget::SlotReCheck()
{
    reCheck(window->cycleState().alarmId, false);
}

void DrawROIWidget::SlotReCheckPressed()
{
    reCheck(window->cycleState().alarmId, true);
}

bool DrawROIWidget::loggedInFor(int alarm)
{
    SettingsHost& w = *window;
    if (w.CheckPassword() == 0)
        return false;
    // The login box ran an event loop: an alarm that ended meanwhile stays ended, and a later one
    // is not the one answered.
    if (w.cycleState().alarmStanding(alarm))
        return true;
    warn(text(759));
    return false;
}

bool DrawROIWidget::editsSettledFor(int alarm, const QString& asked)
{
    if (commitEdits(alarm, asked) != Commit::AlarmEnded)
        return true;
    warn(text(759));
    return false;
}

void DrawROIWidget::reCheck(int alarm, bool pressed)
{
    const Command command(*this);
    // The edits are committed first (asked); the point is judged again only while the alarm
    // answered still stands once that question is answered.
    if (!editsSettledFor(alarm))
        return;
    // One re-detection at a time: the operator's press while one waits for its pictures asks
    // nothing more, and says so. (The safety door's re-detection meanwhile says nothing: the main
    // screen names the wait.)
    if (pressed && window->machine().reDetectionWaits()) {
        warn(text(782));
        return;
    }
    judgeAgain(alarm);
}

void DrawROIWidget::judgeAgain(int alarm)
{
    SettingsHost& w = *window;
    if (!gpWPara)
        return;
    const int d = w.cycleState().currentDetect;
    const int c = w.cycleState().currentCamera;
    if (d < 0 || d >= CammerSingleton::kPoints)
        return;

    // The machine judges the point again; an OK verdict ends the alarm and closes the editor view.
    // An alarm other than the one answered is not judged.
    if (!w.machine().reDetect(d, alarm)) {
        warn(text(759));
        return;
    }

    // With the alarm still on, the next NG camera is shown.
    if (c >= 0 && c < numCamera && w.cycleState().resultState == ResultState::NgAlarmStop && gSource == 1) {
        const int next = RoiEditorRules::NextNgCamera(c, numCamera, [this](int i) {
            const CammerWidget* v = view(i);
            return v && !v->channel().cameraOk;
        });
        w.machine().showCamera(next);
        w.ChangeCammer();
        const QSignalBlocker blocker(cameraBox);
        cameraBox->setCurrentIndex(w.cycleState().currentCamera);
    }
    if (w.cycleState().resultState != ResultState::NgAlarmStop)
        gSource = -1;
}

// ---------------------------------------------------------------- not detecting the mould

void DrawROIWidget::SlotNoCheckCur()
{
    const Command command(*this);
    SettingsHost& w = *window;
    if (!gpWPara)
        return;
    const WizardPara& p = *gpWPara;
    // The answer is to the alarm standing at the press, whatever comes while the operator is
    // asked (the login included).
    const int alarm = w.cycleState().alarmId;
    if (p.pswNoCheck != 0 && !loggedInFor(alarm))
        return;
    if (!gisSafeDoorOpen && p.doorClearsAlarm != 0) {
        warn(text(195));
        return;
    }
    if (w.cycleState().currentCamera == numCamera) {
        if (ask(text(102)))
            allCamerasNoCheck(alarm);
        return;
    }
    const int c = w.cycleState().currentCamera;
    CammerWidget* v = view(c);
    const int d = w.cycleState().currentDetect;
    if (!v || d < 0 || d >= CammerSingleton::kPoints)
        return;
    if (v->channel().cameraOk && w.cycleState().noCheckResult) {
        warn(text(107));
        return;
    }
    if (!ask(text(105).arg(c + 1)))
        return;
    // Every box first (the save question of the pending edits too): the camera is left out and the
    // point judged again only while the alarm answered still stands. An alarm that ended while the
    // operator was asked stays ended, and a later one is not the one answered.
    if (!editsSettledFor(alarm, logText(105).arg(c + 1)))
        return;
    if (w.machine().dontDetect(c, d, alarm))
        judgeAgain(alarm);
    else
        warn(text(759));
}

void DrawROIWidget::notCheckcur()
{
    allCamerasNoCheck(window->cycleState().alarmId);
}

void DrawROIWidget::allCamerasNoCheck(int alarm)
{
    const Command command(*this);
    SettingsHost& w = *window;
    // An alarm that ended while the operator was asked stays ended: no edit is committed for it,
    // neither when it ended before the save question nor while it was up.
    if (!w.cycleState().alarmStanding(alarm)) {
        warn(text(759));
        return;
    }
    if (!editsSettledFor(alarm))
        return;
    const int d = w.cycleState().currentDetect;
    gSource = -1;
    if (!w.machine().dontDetectAll(d, alarm))
        warn(text(759));
}
