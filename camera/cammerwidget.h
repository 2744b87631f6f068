#ifndef CAMMERWIDGET_H
#define CAMMERWIDGET_H

// The view of one camera: makes the camera object through the camera manager and holds the
// camera's channel (channel/camerachannel.h: the camera object, frame buffers, learned
// templates, ignore-point masks, both ROI models, the detection engine and its results), shows
// its frames, templates and pictures, edits its ROIs, passes the camera settings of the system
// parameters (or their edit copy) to it, reacts to its loss and annotates the OK/NG pictures for
// the archiver. The members the engine and the cycle name (grabBuffer, activeModel, roiOk,
// cameraAlive, ...) are the channel's: view->channel().grabBuffer. GUI thread only.

#include <QImage>
#include <QMetaType>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "camera/cameramanager.h"
#include "channel/camerachannel.h"
#include "vision/cammerframes.h"
#include "widgets/textfit.h"

#include <memory>

class CameraInterface;

class QTimer;
class RoiEditTool;
class RoiParaPanel;
struct CammerPaintState;
struct CammerStatus;
class WizardPara;

// Plug-in name -> root object, for CammerWidget::CreateCamera (nothing fills it).
extern QMap<QString, CameraInterface*> cameraInterfaceMap;

class CammerWidget : public QWidget, public PaintedTexts
{
    Q_OBJECT
public:
    using ScalePair = CameraChannel::ScalePair;
    static const int kPoints = CammerViewData::kPoints;

    // The view of channel (the machine's; it outlives the view).
    CammerWidget(QWidget* parent, CameraChannel& channel);
    ~CammerWidget() override;

    // The camera's channel: device, frames, templates, masks, models, engine and results.
    CameraChannel& channel() const { return *m_channel; }

    // ---- camera control ----
    void CameraOpen();
    void CameraClose();
    bool CameraStart();
    void CameraStop();
    void initSetting();
    void SetExposeTime();
    void SetAdjustPlus();
    void SetSharp();
    void SetContrast();
    void SetGamma();
    void SetWDR();
    void SetSpeed();
    void SetHMirror();
    void SetVMirror();
    void SetWB();
    void RestoreDefaultSettings();
    void CameraChangeTrig(bool triggered);
    void ManualUpdateImage();
    void HotCameraUpdateROI();
    int HotCameraGetTemperature(int detect, int funcNO);
    CameraInterface* CreateCamera(_cameraInfo info);

    // ---- masks ----
    void LoadIgnorePoint();
    void SaveIgnorePoint(int detect);

    // ---- grabbing ----
    // Grabs one frame into the channel's grabBuffer (the shown frame follows when the image
    // source and the alarm state allow it). True: a new frame came.
    bool UpdateImage();
    // The view shows its camera's own picture: the evaluated image of its last detection
    // (evaluated), else the newest frame the camera delivered; never a template or stored picture
    // shown before.
    void showCameraPicture(bool evaluated);
    // The status its header starts with now, as the view paints it.
    CammerStatus headerStatus() const; // cammerwidget_paint.cpp

    // Draws the alarm-clear stamp that `state` (the cycle's picture state of this camera and
    // point) asks for into a picture slot and moves the state on.
    void StampFailImage(int detect, int slot, int& state);
    // Stamp text and next state for a picture state (empty text: no stamp, state unchanged).
    static QString StampText(int state, int* nextState);

    // ---- ROI geometry editing (cammerwidget_touch.cpp) ----
    // The editing state machine and the parameter panel, built on first use.
    RoiEditTool* EditTool();
    RoiParaPanel* ParaPanel();
    // Points the editing tool at the ROI editor's edit state (CameraHost::editState) once there
    // is one; the main window calls it when it has built the editor.
    void WireEditState();
    void DeselectROI();
    bool PtInRegion(QPoint p);
    bool PtInRect(QPoint p);
    bool PtInRectMove(QPoint p);
    bool GetSelectedRect();
    void SavePolygon();
    void DeleteROI(int k);
    static bool GetFuncInitParam(int function, int& p1, int& p2, int& p3);
    void CopyPara();
    void BackMask();
    void RestorMask();
    void setWinSW();
    void setWinSH();
    void setShowSW();
    void setShowSH();
    void MUpdateXYV(int x, int y);
    QPoint getPointsCenter();

signals:
    void clicked(QPoint);

public slots:
    void SaveReTrainImage(int detect);
    void SaveFailImage(int detect, int ok);
    void UpdateFailImage(int detect, int slot, int& state);
    void TimerShowAlarm();
    void TimerFPS();
    // The channel's loss notice: the main window's lost-camera handling, a repaint and the
    // record entry (the channel reconnects in place).
    void SlotLoss();
    // ROI editing and the parameter panel (cammerwidget_touch.cpp).
    void ShowHideROIPara();
    void SlotCheckDoubleClicked(QPoint p);
    void SlotCopyArea(QPoint p);
    void SlotMove(int dx, int dy);
    void SlotMoveT();
    void SlotMoveB();
    void SlotMoveL();
    void SlotMoveR();

    // The texts the view fits into a room of their own and the colour squares beside them: the
    // template legend while the view shows the template (the header lines are fitted to the
    // view's width where they are painted).
    QVector<TextFit::Painted> paintedTexts() const override; // cammerwidget_paint.cpp
    QVector<QRect> paintedPictures() const override;

protected:
    void paintEvent(QPaintEvent* event) override; // cammerwidget_paint.cpp
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public:
    // ---- geometry ----
    ScalePair showScale;
    ScalePair winScale;

    // ---- display ----
    unsigned char* displaySource = nullptr; // frameBytes: the frame, template or picture shown
    unsigned char* displayRgb = nullptr;    // 4 x pixelCount: the shown picture, 32-bit
    QImage displayImage;                    // laid over displayRgb

    // ---- painting, timers ----
    int averageValue = 0;
    QTimer* blinkTimer = nullptr;
    QTimer* fpsTimer = nullptr;
    int blinkState = 0;

private:
    QPoint viewPoint(const QMouseEvent* event) const;
    // What the view paints: its own, the main window's and the ROI editor's state, with the
    // editing tool given (null: none); no display image.
    CammerPaintState paintState(const RoiEditTool* edit) const;
    RoiParaPanel* roiPanel = nullptr; // owns the editing tool

    WizardPara* settingsRecord() const; // edit copy while the settings pages show, else live
    // After each grab: the grabbed frame is shown when the image source and the alarm state
    // allow it.
    void frameGrabbed();

    CameraChannel* m_channel;
    CammerFrames::Block displayStore;
};

#endif // CAMMERWIDGET_H
