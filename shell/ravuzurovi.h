#ifndef RAVUZUROVI_H
#define RAVUZUROVI_H

#include <QDir>
#include <QList>
#include <QRgb>
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVector>
#include <QWidget>

#include "cyclestate.h"

class QMouseEvent;
class QSettings;
class QTimer;
class CammerWidget;
class ColorButton;
class CustomIONameWidget;
class DrawROIWidget;
class Edit;
class HardwareConfigurationWidget;
class HelpWidget;
class HttpApiServer;
class IndexButton;
class IOStatusWidget;
class ModbusServer;
class VersionDownloadDialog;
class WidgetChangeCamera;
class WizardParaWidget;

// The one full-screen window: owns every page and camera view and the running state of the
// moulding cycle (CycleState, whose members it carries under their own names). Other parts reach
// it through gpWin and use its members directly.
//
// The operations are spread over three sources: ravuzurovi.cpp (construction, operation record,
// production counters, idle timers and touch handling), ravuzurovi_cycle.cpp (cycle pass,
// detection, verdict, outputs, run state and camera supervision) and ravuzurovi_screen.cpp
// (layout of the views and the operator actions of the main screen).
class RaVuZurovi : public QWidget, public CycleState
{
    Q_OBJECT
public:
    explicit RaVuZurovi(QWidget* parent = nullptr);
    ~RaVuZurovi() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    void CheckInput(int input);
    int CheckPassword();
    int CheckRoot();
    void AddStatistics();
    // Adds a polygon ROI around what differs between the product and the mould-cavity template
    // of the current camera to detection point `detect` (nothing when they do not differ).
    void AutogenerationRegion(int detect);
    void LostCamera();
    bool CameraCheck();
    void CameraRestart();
    void CameraSetSpeed();

    // TCP ports of the two servers the constructor creates (Modbus TCP and the HTTP JSON API).
    // Tests set them (0 = any free port) before they build a window.
    static quint16 modbusPort;
    static quint16 httpApiPort;

signals:
    void sendRecord(int detect, int hour, QList<bool> camOK);

public slots:
    void SlotMove(int dx, int dy);
    void SlotMoveT();
    void SlotMoveB();
    void SlotMoveL();
    void SlotMoveR();
    void MHideAll();
    void MShowHide(int show);
    void MScale(int delta);
    void MEnlargeScale();
    void MRecovery();
    void MReductionScale();
    void MTimerScale();
    void Run();
    void ChangeCammer();
    void ResetRun();
    void StartDetect();
    void StopDetect();
    void SetStopDetect();
    void RunAlgorithm(int camera, int detect);
    void ReCheck();
    void InCheck();
    void SlotCheckDate();
    void TimerUp(int value);
    void TimerUp0();
    void TimerUp1();
    void TimerUp2();
    void TimerUp3();
    void TimerUp4();
    void TimerUp5();
    void TimerUp6();
    void TimerUp7();
    void CheckNG(bool isClearNG = false);
    void TimerShow();
    void SlotDrawHint();
    void OutTimerOutNG();
    void OutTimerNotAllowClose();
    void OutTimerNotAllowThimble();
    void OutTimerReserveOutput();
    void TimerLogout();
    void TimerLCD();
    void TimerCheckInput0();
    void TimerCheckInput1();
    void TimerCheckInput2();
    void TimerCheckInput3();
    void TimerCheckInput4();
    void TimerCheckInput5();
    void TimerCheckInput6();
    void TimerCheckInput7();
    void InsertRecord(QString text);
    void ClearRecord();
    void SlotShowAlarmImgae();
    void SlotReTrain();
    void SlotStartStop();
    void SlotAdjustArea();
    void SlotHelp();
    void SlotNewUser();
    void SlotManualTrig(int camera);
    void SlotSystemPara();
    void SlotReturn();
    void SlotManualTrig0();
    void SlotManualTrig1();
    void SlotFPS();
    void FLushAll();
    void CountRead();
    void CountWrite();
    void SlotNewUserLastStep();
    void CheckArea(bool Flag = false);
    void BackTrain();
    void SlotTimerDelayOutput3();
    void SlotClearNGAlarm();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

public:
    CammerWidget* cameraViews[8] = {};
    DrawROIWidget* roiEditor = nullptr;
    WizardParaWidget* settingsPage = nullptr;
    IOStatusWidget* ioStatusPanel = nullptr;
    IndexButton* sideBar = nullptr;
    HelpWidget* helpPage = nullptr;
    WidgetChangeCamera* cameraRenumberPage = nullptr;
    CustomIONameWidget* ioNamePage = nullptr;
    HardwareConfigurationWidget* hardwarePage = nullptr;
    VersionDownloadDialog* versionDialog = nullptr;
    QDir alarmFolders[8][8][2];
    QDir statisticsFolder;
    QDir recordFolder;
    QString recordDate;
    QTimer* drawHintTimer = nullptr;
    QTimer* logoutTimer = nullptr;
    QTimer* dateCheckTimer = nullptr;
    int editedDetect = 0;
    int drawTool = 0;          // 0 none, 1 rectangle, 2 polygon, 4 ring
    Edit* currentEdit = nullptr;
    int loginLevel = 0;        // 0 none, 1 operator, 2 service
    bool copyPending = false;
    bool freehandDraw = false;
    QSqlDatabase dbRecord;
    QSqlDatabase dbIn;
    QSqlQuery paramQuery;      // on the connection "dbIn" (PARAM.db), GUI thread only
    double panX = 0.0;
    double panY = 0.0;
    double zoom = 1.0;
    int zoomButtonsMode = 0;
    int zoomCentreX = 0;       // image position under the last touch of the current view
    int zoomCentreY = 0;
    int lastTouchX = 0;        // rounded position of the last press on the current view
    int lastTouchY = 0;
    QTimer* zoomButtonsTimer = nullptr;
    ColorButton* moveUpButton = nullptr;
    ColorButton* moveDownButton = nullptr;
    ColorButton* moveLeftButton = nullptr;
    ColorButton* moveRightButton = nullptr;
    ColorButton* enlargeButton = nullptr;
    ColorButton* originButton = nullptr;
    ColorButton* reduceButton = nullptr;
    QSettings* counterFile = nullptr;
    QSharedPointer<ModbusServer> modbusServer;
    QSharedPointer<HttpApiServer> httpApiServer;
};

#endif // RAVUZUROVI_H
