// Painting of the camera view: gathers the view's, the main window's and the ROI editor's state
// and paints it with PaintCammerView.

#include "camera/cammerwidget.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "app/globals.h"
#include "camera/camerahost.h"
#include "camera/cammerviewhooks.h"
#include "camera/cammerviewpaint.h"
#include "camera/roieditstate.h"
#include "camera/roiedittool.h"
#include "camera/roiparapanel.h"

// Collects the drawing inputs into one value, so that painting, the header status and the two
// legend queries below work from the same figures. The channel and the tool go in as plain
// pointers and must outlive the state. The picture itself is not set here; paintEvent adds it.
CammerPaintState CammerWidget::paintState(const RoiEditTool* edit) const
{
    CammerPaintState st;
    st.view = m_channel;
    st.edit = edit;
    st.displaySource = displaySource;
    st.colour = m_channel->colour;
    st.viewSize = size();
    st.showScale = QPointF(showScale.x, showScale.y);
    st.roiScale = QPointF(m_channel->roiScale.x, m_channel->roiScale.y);
    st.winScale = QPointF(winScale.x, winScale.y);
    st.blinkState = blinkState;
    st.fps = m_channel->fps;
    st.averageValue = averageValue;
    st.recentNgShown = m_channel->recentNgShown;
    std::copy(m_channel->recentNgCount, m_channel->recentNgCount + CammerViewData::kPoints, st.recentNgCount);
    std::copy(m_channel->retrainPending, m_channel->retrainPending + CammerViewData::kPoints, st.retrainPending);
    // The main window counts the views; a view without one stands alone.
    st.numCamera = CameraHost::instance ? numCamera : std::max(numCamera, m_channel->cameraNo + 1);
    st.source = gSource;
    st.tempTime = gTempTime;
    // The cycle counters are read for cameras 0 to 7 only. For another number both fields keep the
    // value the state was constructed with.
    if (m_channel->cameraNo >= 0 && m_channel->cameraNo < 8) {
        st.allCycleNum = gAllCycleNum[m_channel->cameraNo];
        st.failCycleNum = gFailCycleNum[m_channel->cameraNo];
    }
    // The editing tool's point and tool, where it has them.
    const int toolDetect = edit ? *edit->editedDetect : 0;
    const DrawTool toolDraw = edit ? *edit->drawTool : DrawTool::None;
    const bool toolFreehand = edit && *edit->drawFreehand;
    if (CameraHost* w = CameraHost::instance) {
        // The editor's edit state, or the tool's own while there is no editor.
        const RoiEditState* es = w->editState();
        const CycleState& cs = w->cycleState();
        st.currentCamera = cs.currentCamera;
        st.currentDetect = cs.currentDetect;
        // The editor's record wins over the tool. headerStatus passes no tool, so without an
        // editor its point falls back to 0 and its drawing tool to None.
        st.editedDetect = es ? es->editedDetect : toolDetect;
        st.drawTool = es ? es->drawTool : toolDraw;
        st.drawFreehand = es ? es->freehandDraw : toolFreehand;
        st.runState = cs.runState;
        st.resultState = cs.resultState;
        st.cyclePhase = cs.cyclePhase;
        st.cameraAway = CameraAway(cs, m_channel->cameraNo, m_channel->cameraAlive);
        st.panX = w->panX;
        st.panY = w->panY;
        st.zoom = w->zoom;
        for (int i = 0; i < 8; ++i) {
            // QTimer::timerId() is -1 while a timer is stopped, so a delay counts as running only
            // when its timer exists and has been started.
            st.delayRunning[i] = cs.delayTimers[i] && cs.delayTimers[i]->timerId() >= 0;
            st.delayCountdown[i] = cs.delayCountdown[i];
        }
    } else {
        // Without a main window the view stands alone: it is the current camera and shows the
        // point and tool that its editing tool holds.
        st.currentCamera = m_channel->cameraNo;
        st.editedDetect = toolDetect;
        st.currentDetect = toolDetect;
        st.drawTool = toolDraw;
        st.drawFreehand = toolFreehand;
    }
    // The hooks run last: editorPictures receives the filled state by reference and can replace
    // what was set above.
    if (CammerViewHooks::editorPictures)
        CammerViewHooks::editorPictures(st);
    if (CammerViewHooks::editorCover)
        st.coveredLeft = CammerViewHooks::editorCover(this);
    return st;
}

// Passing no tool keeps this const query from needing the parameter panel, which EditTool()
// creates on its first call.
CammerStatus CammerWidget::headerStatus() const
{
    return HeaderStatus(paintState(nullptr));
}

void CammerWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_channel->cameraOpened || !displaySource) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // EditTool() creates the panel and its tool here if no touch has done so yet, and refreshes
    // the tool's ROI scales before they are used.
    CammerPaintState st = paintState(EditTool());
    st.displayImage = &displayImage;
    PaintCammerView(p, st);
}

// Lays out the legend from the same state a paint would use and maps it from picture to view
// coordinates. Being const, it takes the editing tool only if the panel already exists.
QVector<TextFit::Painted> CammerWidget::paintedTexts() const
{
    if (!m_channel->cameraOpened || !displaySource)
        return {};
    const CammerPaintState st = paintState(roiPanel ? roiPanel->Tool() : nullptr);
    const QTransform toView = PictureTransform(st);
    QVector<TextFit::Painted> texts = TemplateLegend(st).texts;
    for (TextFit::Painted& t : texts) {
        t.rect = toView.mapRect(t.rect);
        // The legend's font has to be sized in pixels, because pixelSize() is -1 for a font sized
        // in points. At a horizontal scale of 1.5, 12 pixels become 18.
        t.font.setPixelSize(qRound(t.font.pixelSize() * toView.m11()));
    }
    return texts;
}

QVector<QRect> CammerWidget::paintedPictures() const
{
    if (!m_channel->cameraOpened || !displaySource)
        return {};
    const CammerPaintState st = paintState(roiPanel ? roiPanel->Tool() : nullptr);
    const QTransform toView = PictureTransform(st);
    QVector<QRect> squares = TemplateLegend(st).squares;
    for (QRect& r : squares)
        r = toView.mapRect(r);
    return squares;
}
