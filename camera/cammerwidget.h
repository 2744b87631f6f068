#ifndef CAMMERWIDGET_H
#define CAMMERWIDGET_H

// The view and owner of one camera: opens the camera object through its plug-in, keeps the
// frame buffers, learned templates, ignore-point masks, both ROI models and the detection
// engine (the data part is CammerViewData), passes the camera settings of the system
// parameters to the camera, grabs one frame per cycle pass, reconnects a lost camera and
// annotates the OK/NG pictures for the archiver. GUI thread only.

#include <QImage>
#include <QMetaType>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "camera/cameramanager.h"
#include "vision/cammerframes.h"
#include "vision/cammersingleton.h"
#include "vision/cammerviewdata.h"

class CameraInterface;
class CammerRecong;

class QTimer;
class RoiEditTool;
class RoiParaPanel;
class WizardPara;

Q_DECLARE_METATYPE(CammerSingleton*)

// Plug-in name -> root object, for CammerWidget::CreateCamera (nothing fills it).
extern QMap<QString, CameraInterface*> cameraInterfaceMap;

class CammerWidget : public QWidget, public CammerViewData
{
    Q_OBJECT
public:
    struct ScalePair {
        float x = 1.0f;
        float y = 1.0f;
    };

    CammerWidget(QWidget* parent, int camera, _cameraInfo info);
    ~CammerWidget() override;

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
    // Grabs one frame into grabBuffer and refreshes the shown frame when the image source and
    // the alarm state allow it. True: a new frame came.
    bool UpdateImage();

    // Draws the alarm-clear stamp that `state` (the main window's picture state of this camera
    // and point) asks for into a picture slot and moves the state on. UpdateFailImage uses the
    // main window's state.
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
    void UpdateFailImage(int detect, int slot);
    void TimerShowAlarm();
    void TimerFPS();
    void SlotLoss();
    // One reconnect attempt of a lost camera (every 1000 ms until it succeeds).
    void TimerReconnect();
    // ROI editing and the parameter panel (cammerwidget_touch.cpp).
    void ShowHideROIPara();
    void SlotCheckDoubleClicked(QPoint p);
    void SlotCopyArea(QPoint p);
    void SlotMove(int dx, int dy);
    void SlotMoveT();
    void SlotMoveB();
    void SlotMoveL();
    void SlotMoveR();

protected:
    void paintEvent(QPaintEvent* event) override; // cammerwidget_paint.cpp
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public:
    // ---- camera and identity ----
    char serialNo[100] = {};
    QString pluginName;
    CameraInterface* cameraObject = nullptr;
    bool cameraOpened = false;
    bool cameraAlive = true;
    bool snapshotAllowed = true;
    int lossCount = 0;
    int fps = 0;

    // ---- geometry ----
    ScalePair roiScale;
    ScalePair showScale;
    ScalePair winScale;

    // ---- display ----
    unsigned char* displaySource = nullptr; // frameBytes: the frame, template or picture shown
    unsigned char* displayRgb = nullptr;    // 4 x pixelCount: the shown picture, 32-bit
    QImage displayImage;                    // laid over displayRgb

    // ---- per detection point ----
    unsigned char* recentNg[kPoints][3] = {};
    int recentNgCount[kPoints] = {};
    int recentNgShown = 0;
    bool retrainPending[kPoints] = {};
    bool pointFlag[kPoints] = {};

    // ---- results, timers ----
    CammerRecong* recong = nullptr;
    int averageValue = 0;
    QTimer* blinkTimer = nullptr;
    QTimer* fpsTimer = nullptr;
    QTimer* reconnectTimer = nullptr; // single shot, 1000 ms, while the camera is lost
    int blinkState = 0;

private:
    QPoint viewPoint(const QMouseEvent* event) const;
    RoiParaPanel* roiPanel = nullptr; // owns the editing tool

    WizardPara* settingsRecord() const; // edit copy while the settings pages show, else live
    void allocate();
    void loadTemplates();

    CammerFrames::Block displayStore;
    CammerFrames::Block templateBlock;
    CammerFrames::Block recentNgBlock;
};

#endif // CAMMERWIDGET_H
