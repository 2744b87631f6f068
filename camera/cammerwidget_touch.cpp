// Touch handling of the camera view and its ROI editing operations. The state machine itself is
// RoiEditTool; the parameter panel is RoiParaPanel.

#include "camera/cammerwidget.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/camerahost.h"
#include "camera/cameraservices.h"
#include "camera/cammerviewhooks.h"
#include "camera/roieditstate.h"
#include "camera/roiedittool.h"
#include "camera/roiparapanel.h"
#include "vision/cammerrecongnize.h"

// One set of hooks serves every camera view. Each is empty until it is assigned, and calling an
// empty std::function throws, so callers test it first.
std::function<void(ResultState)> CammerViewHooks::sideBarPress;
std::function<void(int)> CammerViewHooks::editorCameraSelect;
std::function<void(CammerPaintState&)> CammerViewHooks::editorPictures;
std::function<int(const QWidget*)> CammerViewHooks::editorCover;

namespace {

// Counts as off while there is no settings record.
bool continuationMode()
{
    return gpWPara && gpWPara->continueArea != 0;
}

// The main window counts the views; a view without one stands alone.
int viewCount(int cameraNo)
{
    // With numCamera 1 and camera number 2 a lone view gets 3, so the range checks in the mouse
    // handlers let its touches through.
    return CameraHost::instance ? numCamera : std::max(numCamera, cameraNo + 1);
}

} // namespace

RoiEditTool* CammerWidget::EditTool()
{
    return ParaPanel()->Tool();
}

// Creates the panel and its tool on first use and wires the tool's callbacks to this view. The
// callbacks capture the view, so the tool must not be used after the view is gone.
RoiParaPanel* CammerWidget::ParaPanel()
{
    if (!roiPanel) {
        auto* tool = new RoiEditTool(m_channel);
        tool->warn = [](const QString& text) { CameraServices::Warn(text); };
        tool->ask = [](const QString& text) { return CameraServices::Ask(text); };
        tool->repaint = [this] { update(); };
        tool->setCursor = [this](Qt::CursorShape shape) { setCursor(shape); };
        tool->saveIgnorePoint = [this](int point) { m_channel->SaveIgnorePoint(point); };
        // The size is set here because resizeEvent passes it on only once the panel exists.
        tool->viewWidth = width();
        tool->viewHeight = height();
        roiPanel = new RoiParaPanel(this, tool, true);
        tool->showHidePara = [this] { roiPanel->ShowHideROIPara(); };
        roiPanel->runTest = [this](int point, int roi) {
            if (m_channel->recong)
                m_channel->recong->RunTest(point, roi);
        };
        // Connected once, together with the panel. mousePressEvent calls EditTool() before it
        // emits clicked, so even the first tap reaches the double-tap check.
        connect(this, &CammerWidget::clicked, this, &CammerWidget::SlotCheckDoubleClicked);
        WireEditState();
    }
    RoiEditTool* tool = roiPanel->Tool();
    // The tool keeps its own copy of the channel's scales, so they are refreshed on each access
    // and a changed scale takes effect with the next touch or paint.
    tool->roiScaleX = m_channel->roiScale.x;
    tool->roiScaleY = m_channel->roiScale.y;
    return roiPanel;
}

// Redirects the tool from its own editing fields to the editor's shared record, so that arming a
// tool or changing the point there is seen here at once. Values held in the tool's own fields are
// not carried over. Does nothing until both the panel and the editor exist.
void CammerWidget::WireEditState()
{
    RoiEditState* state = CameraHost::instance ? CameraHost::instance->editState() : nullptr;
    if (!roiPanel || !state)
        return;
    RoiEditTool* tool = roiPanel->Tool();
    tool->drawTool = &state->drawTool;
    tool->drawFreehand = &state->freehandDraw;
    tool->copyPending = &state->copyPending;
    tool->editedDetect = &state->editedDetect;
}

// ---------------------------------------------------------------- operations

void CammerWidget::DeselectROI() { EditTool()->DeselectROI(); }
bool CammerWidget::PtInRegion(QPoint p) { return EditTool()->PtInRegion(p); }
bool CammerWidget::PtInRect(QPoint p) { return EditTool()->PtInRect(p); }
bool CammerWidget::PtInRectMove(QPoint p) { return EditTool()->PtInRectMove(p); }
bool CammerWidget::GetSelectedRect() { return EditTool()->GetSelectedRect(); }
void CammerWidget::SavePolygon() { EditTool()->SavePolygon(); }
void CammerWidget::DeleteROI(int k) { EditTool()->DeleteROI(k); }
bool CammerWidget::GetFuncInitParam(int function, int& p1, int& p2, int& p3)
{
    return RoiEditTool::GetFuncInitParam(function, p1, p2, p3);
}
void CammerWidget::CopyPara() { EditTool()->CopyPara(); }
void CammerWidget::BackMask() { EditTool()->BackMask(); }
void CammerWidget::RestorMask() { EditTool()->RestorMask(); }
QPoint CammerWidget::getPointsCenter() { return EditTool()->getPointsCenter(); }
void CammerWidget::ShowHideROIPara() { ParaPanel()->ShowHideROIPara(); }
void CammerWidget::SlotCopyArea(QPoint p) { EditTool()->CopyArea(p); }
void CammerWidget::SlotMove(int dx, int dy) { EditTool()->MoveBy(dx, dy); }
void CammerWidget::SlotMoveT() { SlotMove(0, -1); }
void CammerWidget::SlotMoveB() { SlotMove(0, 1); }
void CammerWidget::SlotMoveL() { SlotMove(-1, 0); }
void CammerWidget::SlotMoveR() { SlotMove(1, 0); }

// Each tap is recorded, whatever the mode, but the tool acts on a double tap only in continuation
// mode with gSource 0.
void CammerWidget::SlotCheckDoubleClicked(QPoint p)
{
    EditTool()->CheckDoubleClicked(p, QDateTime::currentMSecsSinceEpoch(),
                                   continuationMode() && gSource == 0);
}

void CammerWidget::setWinSW() { winScale.x = float(width()) / float(gShowW); }
void CammerWidget::setWinSH() { winScale.y = float(height()) / float(gShowH); }
// Keeps the previous scale while the image width is unknown. A view 640 wide over an image 1280
// wide gives 0.5.
void CammerWidget::setShowSW()
{
    if (m_channel->imageWidth > 0)
        showScale.x = float(width()) / float(m_channel->imageWidth);
}
void CammerWidget::setShowSH()
{
    if (m_channel->imageHeight > 0)
        showScale.y = float(height()) / float(m_channel->imageHeight);
}

// Finds the image pixel under a view point by taking off the pan and then the zoom. With x 500,
// panX 100, zoom 2, gShowW 800 and an image 1600 wide: 400 * 1600 / 1600 = 400. Both divisors are
// checked first.
void CammerWidget::MUpdateXYV(int x, int y)
{
    CameraHost* w = CameraHost::instance;
    if (!w || gShowW <= 0 || gShowH <= 0 || w->zoom == 0.0)
        return;
    w->zoomCentreX = int((x - w->panX) * m_channel->imageWidth / (gShowW * w->zoom));
    w->zoomCentreY = int((y - w->panY) * m_channel->imageHeight / (gShowH * w->zoom));
}

// ---------------------------------------------------------------- touch

QPoint CammerWidget::viewPoint(const QMouseEvent* event) const
{
    const QPoint r = event->localPos().toPoint();
    const CameraHost* w = CameraHost::instance;
    if (!w || w->zoom == 0.0)
        return r;
    // Undoes pan and zoom, because the ROIs are kept in unzoomed view coordinates: x 500 with panX
    // 100 and zoom 2 becomes 200.
    return QPoint(int((r.x() - w->panX) / w->zoom), int((r.y() - w->panY) / w->zoom));
}

void CammerWidget::mousePressEvent(QMouseEvent* event)
{
    RoiEditTool* tool = EditTool();
    const QPoint r = event->localPos().toPoint();
    // The slot runs before the rest of this handler, so a double tap that closes a polygon has set
    // its flag by the time Press looks at it. It gets the raw point, without pan and zoom removed.
    emit clicked(r);
    CameraHost* w = CameraHost::instance;
    // Sets the starting point for the picture drag in mouseMoveEvent, which adds up differences
    // from the last touch.
    if (w && m_channel->cameraNo == w->cycleState().currentCamera) {
        w->lastTouchX = r.x();
        w->lastTouchY = r.y();
        MUpdateXYV(r.x(), r.y());
    }
    if (CammerViewHooks::sideBarPress)
        CammerViewHooks::sideBarPress(w ? w->cycleState().resultState : ResultState::None);
    if (m_channel->cameraNo >= viewCount(m_channel->cameraNo))
        return;
    // While all cameras are shown, a tap only chooses the one to enlarge. It returns before Press,
    // so the same tap can't start a shape or move an ROI.
    if (w && w->cycleState().currentCamera == numCamera) {
        w->machine().showCamera(m_channel->cameraNo);
        w->ChangeCammer();
        if (w->cycleState().resultState == ResultState::NgAlarmStop && gSource == 1 && CammerViewHooks::editorCameraSelect)
            CammerViewHooks::editorCameraSelect(m_channel->cameraNo);
        return;
    }
    if (gSource != 0) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    tool->Press(viewPoint(event));
    update();
    QWidget::mousePressEvent(event);
}

void CammerWidget::mouseMoveEvent(QMouseEvent* event)
{
    RoiEditTool* tool = EditTool();
    const QPoint r = event->localPos().toPoint();
    CameraHost* w = CameraHost::instance;
    if (w && m_channel->cameraNo == w->cycleState().currentCamera)
        MUpdateXYV(r.x(), r.y());
    if (m_channel->cameraNo >= viewCount(m_channel->cameraNo)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const bool left = event->buttons() & Qt::LeftButton;
    // Works on raw view points, since the pan is itself in view pixels. Moving the last touch
    // along each time makes every event add just its own step.
    auto dragImage = [&] {
        if (!w || w->zoomButtonsMode != 2 || w->zoom <= 1.1 || !left)
            return;
        w->panX += r.x() - w->lastTouchX;
        w->panY += r.y() - w->lastTouchY;
        w->lastTouchX = r.x();
        w->lastTouchY = r.y();
        update();
    };
    if (gSource == -1 || gSource == 1)
        dragImage();
    // The tool gets the move first; the picture pans only if the tool has no use for it, so
    // dragging an ROI doesn't shift the picture as well.
    if (gSource == 0 && tool->Move(viewPoint(event), left))
        dragImage();
    QWidget::mouseMoveEvent(event);
}

void CammerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_channel->cameraNo < viewCount(m_channel->cameraNo) && gSource == 0)
        EditTool()->Release();
    QWidget::mouseReleaseEvent(event);
}

void CammerWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Double taps are found by SlotCheckDoubleClicked.
    QWidget::mouseDoubleClickEvent(event);
}

void CammerWidget::resizeEvent(QResizeEvent* event)
{
    setWinSW();
    setWinSH();
    setShowSW();
    setShowSH();
    // Uses the panel directly, not EditTool(), so that a resize doesn't create it. The tool needs
    // the new size for its polygon edge check.
    if (roiPanel) {
        roiPanel->Tool()->viewWidth = width();
        roiPanel->Tool()->viewHeight = height();
    }
    QWidget::resizeEvent(event);
}
