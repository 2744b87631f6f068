/*
 * Puts a widget over one CameraChannel: camera commands go straight through to the channel, while
 * its signals come back here to fill the view's own copy of the shown frame and request repaints.
 * That copy and a 32-bit drawing area share one block made in the constructor, and only when the
 * camera opened, so without it the display pointers stay null. The same drawing area serves as
 * scratch space when SaveFailImage marks up an evaluated picture for its slot. Alarm-clear stamps
 * are added later by reading such a slot back, drawing on it and writing it again. Settings are
 * read from the live parameters or their edit copy, chosen anew on each call.
 */
#include "camera/cammerwidget.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/camerahost.h"
#include "channel/camerainterface.h"
#include "camera/cameraservices.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/reconghooks.h"

#include <QFont>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>
#include <QtDebug>

#include <cstring>

QMap<QString, CameraInterface*> cameraInterfaceMap;

namespace {

// The view's repaint as its channel's engine holds it; the view knows it again when it goes.
struct ViewRepaint
{
    // Raw pointer without ownership; the destructor compares it with its own address to recognise
    // the hook it installed.
    CammerWidget* view;
    void operator()() const { view->update(); }
};

} // namespace

CammerWidget::CammerWidget(QWidget* parent, CameraChannel& channel) : QWidget(parent), m_channel(&channel)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    hide();

    // Everything after the early return below is set up only for an opened camera: without one
    // there are no signal connections, buffers or timers, so code that uses them has to allow for
    // null.
    CameraChannel& ch = *m_channel;
    // A camera that did not open leaves an empty view.
    if (!ch.cameraOpened)
        return;

    showScale = ch.roiScale;
    connect(&ch, &CameraChannel::lossReported, this, &CammerWidget::SlotLoss);
    connect(&ch, &CameraChannel::grabbed, this, &CammerWidget::frameGrabbed);
    // A template taken from the current frame is what the view shows.
    connect(&ch, &CameraChannel::templateTaken, this, [this] {
        std::memcpy(displaySource, m_channel->workImage, size_t(m_channel->frameBytes));
    });
    // Large blocks come zero-filled from the system: pages nobody writes cost no memory.
    displayStore = CammerFrames::ZeroBlock(size_t(ch.frameBytes) + size_t(ch.pixelCount) * 4);
    // One block holds both buffers: frameBytes for the raw frame, then four bytes per pixel for
    // the 32-bit picture. A grey 640 x 480 frame at one byte per pixel puts displayRgb at offset
    // 307200.
    displaySource = displayStore.get();
    displayRgb = displayStore.get() + ch.frameBytes;
    // The QImage only wraps displayRgb and copies nothing, so displayStore must stay alive as long
    // as displayImage is in use. The explicit stride of imageWidth * 4 keeps the rows packed.
    displayImage = QImage(displayRgb, ch.imageWidth, ch.imageHeight, ch.imageWidth * 4,
                          ch.colour ? QImage::Format_RGBX8888 : QImage::Format_RGB32);
    blinkState = 0;
    // The engine's services of the main window, and the view's repaint.
    if (CameraHost::instance)
        ch.recong->hooks = CameraHost::instance->recongHooks();
    // Must follow the assignment of the whole hooks object above, which would otherwise overwrite
    // this repaint.
    ch.recong->hooks.repaint = ViewRepaint{this};
    // Timers.
    blinkTimer = new QTimer(this);
    connect(blinkTimer, &QTimer::timeout, this, &CammerWidget::TimerShowAlarm);
    fpsTimer = new QTimer(this);
    connect(fpsTimer, &QTimer::timeout, this, &CammerWidget::TimerFPS);
    // Reads the frame rate once a second. blinkTimer, in contrast, is only created and connected
    // here, not started.
    fpsTimer->start(1000);
}

CammerWidget::~CammerWidget()
{
    // The engine outlives the view: the repaint it holds of this view goes with it.
    if (CammerRecong* recong = m_channel->recong) {
        // target() gives null when the hook is empty or holds another kind of callable. Together
        // with the address check this leaves alone a repaint that some other view has installed in
        // the meantime.
        const ViewRepaint* repaint = recong->hooks.repaint.target<ViewRepaint>();
        if (repaint && repaint->view == this)
            recong->hooks.repaint = nullptr;
    }
}

// ---------------------------------------------------------------- camera control

void CammerWidget::CameraOpen()
{
    m_channel->CameraOpen();
}

void CammerWidget::CameraClose()
{
    m_channel->CameraClose();
}

bool CammerWidget::CameraStart()
{
    return m_channel->CameraStart();
}

void CammerWidget::CameraStop()
{
    m_channel->CameraStop();
}

void CammerWidget::initSetting()
{
    m_channel->initSetting();
}

// Picks the parameter record the setters below read: the edit copy while the settings page is
// visible, so that edits show on the camera at once, else the live record. The result may be null,
// and the setters then do nothing.
WizardPara* CammerWidget::settingsRecord() const
{
    if (CameraServices::SettingsPageVisible() && gpWParaBak)
        return gpWParaBak;
    return gpWPara;
}

void CammerWidget::SetExposeTime()
{
    if (WizardPara* p = settingsRecord())
        m_channel->SetExposeTime(p->exposeTime[m_channel->cameraNo]);
}

void CammerWidget::SetAdjustPlus()
{
    if (WizardPara* p = settingsRecord())
        m_channel->SetAdjustPlus(p->adjustPlus[m_channel->cameraNo]);
}

void CammerWidget::SetSharp()
{
    if (WizardPara* p = settingsRecord())
        m_channel->SetSharp(p->sharp[m_channel->cameraNo]);
}

void CammerWidget::SetContrast()
{
    if (WizardPara* p = settingsRecord())
        m_channel->SetContrast(p->contrast[m_channel->cameraNo]);
}

void CammerWidget::SetGamma()
{
    if (WizardPara* p = settingsRecord())
        m_channel->SetGamma(p->gamma[m_channel->cameraNo]);
}

void CammerWidget::SetWDR()
{
    // Unlike the per-camera arrays used by the neighbouring setters, autoShading is a single value
    // shared by all cameras.
    if (WizardPara* p = settingsRecord())
        m_channel->SetWDR(p->autoShading != 0);
}

void CammerWidget::SetSpeed()
{
    m_channel->SetSpeed();
}

void CammerWidget::SetHMirror()
{
    if (WizardPara* p = settingsRecord())
        m_channel->SetHMirror(p->hMirror[m_channel->cameraNo] != 0);
}

void CammerWidget::SetVMirror()
{
    if (WizardPara* p = settingsRecord())
        m_channel->SetVMirror(p->vMirror[m_channel->cameraNo] != 0);
}

void CammerWidget::SetWB()
{
    m_channel->SetWB();
}

void CammerWidget::RestoreDefaultSettings()
{
    // Works on the edit copy alone, whether or not the settings page is visible; without that copy
    // nothing is restored.
    if (gpWParaBak)
        m_channel->RestoreDefaultSettings(*gpWParaBak);
}

void CammerWidget::CameraChangeTrig(bool triggered)
{
    m_channel->CameraChangeTrig(triggered);
}

void CammerWidget::ManualUpdateImage()
{
    m_channel->ManualUpdateImage();
}

void CammerWidget::HotCameraUpdateROI()
{
    m_channel->HotCameraUpdateROI();
}

int CammerWidget::HotCameraGetTemperature(int detect, int funcNO)
{
    return m_channel->HotCameraGetTemperature(detect, funcNO);
}

CameraInterface* CammerWidget::CreateCamera(_cameraInfo info)
{
    // An unknown plug-in name yields null rather than an entry added to the map, so callers must
    // be ready for a null camera.
    CameraInterface* plugin = cameraInterfaceMap.value(info.pluginName, nullptr);
    return plugin ? plugin->createCamera(info) : nullptr;
}

// ---------------------------------------------------------------- masks

void CammerWidget::LoadIgnorePoint()
{
    m_channel->LoadIgnorePoint();
}

void CammerWidget::SaveIgnorePoint(int detect)
{
    m_channel->SaveIgnorePoint(detect);
}

// ---------------------------------------------------------------- timers

void CammerWidget::TimerShowAlarm()
{
    // While the camera is not ok each tick flips blinkState between 0 and 1. The first tick after
    // it recovers resets the state to 0 and stops the timer, so the view does not stay in the lit
    // phase.
    if (m_channel->cameraOk) {
        blinkState = 0;
        if (blinkTimer)
            blinkTimer->stop();
    } else if (blinkState == 1) {
        blinkState = 0;
    } else if (blinkState == 0) {
        blinkState = 1;
    }
    update();
}

void CammerWidget::TimerFPS()
{
    m_channel->ReadFps();
}

// ---------------------------------------------------------------- grabbing and loss

bool CammerWidget::UpdateImage()
{
    return m_channel->Grab();
}

void CammerWidget::showCameraPicture(bool evaluated)
{
    const unsigned char* from = evaluated ? m_channel->workImage : m_channel->grabBuffer;
    // Both pointers can be null, displaySource for a camera that did not open; the repaint is
    // requested regardless.
    if (displaySource && from)
        std::memcpy(displaySource, from, size_t(m_channel->frameBytes));
    update();
}

void CammerWidget::frameGrabbed()
{
    // A new frame replaces the shown one only if the source is -1 or 1, external triggering is off
    // and no alarm picture is being held. Otherwise the picture on display stays until something
    // else changes it, such as showCameraPicture.
    const bool sourceLive = gSource == -1 || gSource == 1;
    const bool external = gpWPara && gpWPara->extTrigger != 0;
    // All conditions must hold: the option is on and the cycle has stopped on an NG alarm. Without
    // parameters or a camera host nothing is held.
    const bool holdAlarm =
        gpWPara && gpWPara->holdAlarmImage != 0 && CameraHost::instance && CameraHost::instance->cycleState().resultState == ResultState::NgAlarmStop;
    if (sourceLive && !external && !holdAlarm) {
        std::memcpy(displaySource, m_channel->grabBuffer, size_t(m_channel->frameBytes));
        update();
    }
}

void CammerWidget::SlotLoss()
{
    CameraServices::LostCamera();
    update();
    CameraServices::Record(gaLanStr[655][gLan].arg(m_channel->cameraNo + 1).arg(m_channel->lossCount));
}

// ---------------------------------------------------------------- pictures

void CammerWidget::SaveReTrainImage(int detect)
{
    m_channel->SaveReTrainImage(detect);
}

// Draws the result, the ROIs and their values over the evaluated frame and writes it to the
// picture slot of this camera and detection point, 1 for OK and 0 for NG. It reads workImage and
// the channel's current results, so it has to run before the next detection replaces them.
void CammerWidget::SaveFailImage(int detect, int ok)
{
    const CameraChannel& ch = *m_channel;
    if (!ch.cameraOpened || detect < 0 || detect >= kPoints || !ch.activeModel)
        return;
    const int slot = ok ? 1 : 0;
    // Overwrites the view's own 32-bit drawing area instead of allocating a picture. This relies
    // on painting refilling that area each time and on both running in the GUI thread.
    CammerFrames::FrameToRgb32(ch.workImage, displayRgb, ch.pixelCount, ch.colour);
    QImage picture(displayRgb, ch.imageWidth, ch.imageHeight, ch.imageWidth * 4, QImage::Format_RGB32);
    {
        // The inner block ends the painter before WriteSlot reads the pixels from displayRgb.
        QPainter p(&picture);
        const QString label =
            (CameraHost::instance && CameraHost::instance->cycleState().doorTriggerFlag != 0) ? gaLanStr[265][gLan] : QString();
        QFont big("wqy-microhei");
        big.setPixelSize(26);
        p.setFont(big);
        p.setPen(ok ? Qt::green : Qt::red);
        p.drawText(QPoint(5, 80), ok ? "OK" : "NG");
        p.drawText(QPoint(5, 110), label);

        QFont small("wqy-microhei");
        small.setPixelSize(16);
        p.setFont(small);
        // Where the value text goes. Each shape moves it to its own corner; a polygon without
        // points leaves it where the previous ROI put it, or here for the first one.
        QPoint anchor(5, 80);
        const int count = qBound(0, ch.activeModel->count[detect], int(CammerViewData::kRois));
        for (int k = 0; k < count; ++k) {
            // The model's arrays are flat over all points, kRois entries per point, whereas the
            // result arrays are indexed by point and ROI separately.
            const int s = detect * CammerViewData::kRois + k;
            const bool roiGood = ch.roiOk[detect][k];
            if (!roiGood) {
                CammerFrames::MarkFirstNg(ch.context.pictures, ch.cameraNo, detect, k + 1);
                p.setPen(Qt::red);
                // Entry 0 carries the number of rectangles and the rectangles start at entry 1,
                // hence the clamp to kRects - 1 to stay inside the array.
                const int n = qBound(0, ch.ngRects[detect][k][0][0], int(CammerViewData::kRects) - 1);
                for (int r = 1; r <= n; ++r) {
                    // With left 10 and right 15 the width passed is 4, and because a one-pixel
                    // outline extends one pixel past the given width it covers columns 10 to 14.
                    const int* q = ch.ngRects[detect][k][r];
                    // outline on the pixels left .. right - 1, top .. bottom - 1
                    p.drawRect(QRect(q[0], q[1], q[2] - 1 - q[0], q[3] - 1 - q[1]));
                }
            } else {
                p.setPen(Qt::green);
            }
            p.setBrush(Qt::NoBrush);
            // Only the low byte selects the shape; the higher bits are ignored here.
            const int type = ch.activeModel->shapeType[s] & 0xff;
            if (type == CammerSingleton::kPolygon) {
                const QVector<QPoint>& pts = ch.activeModel->polygon[s].imagePoints;
                if (!pts.isEmpty()) {
                    p.drawPolygon(pts.constData(), pts.size());
                    anchor = pts.first();
                }
            } else if (type == CammerSingleton::kRect) {
                p.drawRect(ch.activeModel->rect[s].imageRect);
                anchor = ch.activeModel->rect[s].imageRect.topLeft();
            } else if (type == CammerSingleton::kRing) {
                p.save();
                // The ring draws itself in screen coordinates, so the painter is scaled back to
                // frame size. save and restore keep that scale off the text and the ROIs that
                // follow, and the anchor is taken from imageRect, which needs no scaling.
                p.scale(1.0 / ch.roiScale.x, 1.0 / ch.roiScale.y);
                ch.activeModel->circle[s].Draw(p);
                p.restore();
                anchor = ch.activeModel->circle[s].imageRect.topLeft();
            }
            p.setPen(roiGood ? Qt::green : Qt::red);
            const QString value = QString("%1").arg(ch.roiValue[detect][k]);
            const int f = ch.activeModel->function[s];
            const int p1 = ch.activeModel->param1[s];
            const int p2 = ch.activeModel->param2[s];
            // The limit shown depends on the function. Function 0 uses the common minArea unless
            // showAllParam is set, in which case it falls through to p2. Functions 7 and 8 pack
            // two 16-bit bounds into p2, low half first: 13107250 is 200 * 65536 + 50 and reads
            // "50--200". The unsigned cast keeps a large upper bound from turning negative.
            QString limit;
            if (f == 0 && gpWPara && gpWPara->showAllParam == 0)
                limit = QString::number(gpWPara->minArea);
            else if (f == 6)
                limit = QString::number(p1);
            else if (f == 1)
                limit = QString("%1--%2").arg(p1).arg(p2);
            else if (f == 7 || f == 8)
                limit = QString("%1--%2").arg(quint32(p2) & 0xffffu).arg(quint32(p2) >> 16);
            else
                limit = QString::number(p2);
            // Up to ten ROIs show limit and value, as in "3: 50--200 / 120"; with more, the limit
            // is dropped to keep the texts short.
            const QString text = count <= 10 ? QString("%1: %2 / %3 ").arg(k + 1).arg(limit, value)
                                             : QString("%1: %2").arg(k + 1).arg(value);
            p.drawText(QRect(QPoint(anchor.x(), anchor.y() - 26), QPoint(anchor.x() + 399, anchor.y() - 2)),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
    CammerFrames::WriteSlot(ch.context.pictures, ch.cameraNo, detect, slot, displayRgb, ch.pixelCount);
}

// A small state machine for the alarm-clear stamp. States 4, 5 and 6 stamp once and end in 9;
// state 7 stamps and goes to 8, which stamps a second text on the next call and ends in 10. Other
// states, 9 and 10 included, give no text and stay as they are, so repeated calls do not stamp
// again. nextState must not be null.
QString CammerWidget::StampText(int state, int* nextState)
{
    auto t = [](int id) { return gaLanStr[id][gLan]; };
    switch (state) {
    case 4: *nextState = 9; return t(120) + t(47);
    case 5: *nextState = 9; return t(120) + t(48);
    case 6: *nextState = 9; return t(120) + t(338);
    case 7: *nextState = 8; return t(120) + t(61);
    case 8: *nextState = 10; return t(143);
    default: *nextState = state; return QString();
    }
}

void CammerWidget::StampFailImage(int detect, int slot, int& state)
{
    const CameraChannel& ch = *m_channel;
    if (!ch.cameraOpened || ch.pixelCount <= 0)
        return;
    // A picture of its own, so stamping leaves the view's display buffers untouched.
    QImage picture(ch.imageWidth, ch.imageHeight, QImage::Format_RGB32);
    // Returning before the state is changed means a slot that cannot be read keeps its pending
    // stamp for a later call.
    if (!CammerFrames::ReadSlot(ch.context.pictures, ch.cameraNo, detect, slot, picture.bits(), ch.pixelCount))
        return;
    int next = state;
    const QString stamp = StampText(state, &next);
    state = next;
    if (!stamp.isEmpty()) {
        QPainter p(&picture);
        QFont font("wqy-microhei");
        font.setPixelSize(26);
        p.setFont(font);
        p.setPen(Qt::red);
        p.drawText(QPoint(55, 80), stamp);
    }
    // Runs even when there was no stamp, in which case the picture goes back as it was read.
    CammerFrames::WriteSlot(ch.context.pictures, ch.cameraNo, detect, slot, picture.constBits(), ch.pixelCount);
}

void CammerWidget::UpdateFailImage(int detect, int slot, int& state)
{
    if (detect < 0 || detect >= kPoints)
        return;
    StampFailImage(detect, slot, state);
}

// Painting: cammerwidget_paint.cpp.
