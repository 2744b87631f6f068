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
// moulding cycle. Other parts reach it through gpWin and use its members directly.
//
// The operations are spread over three sources: ravuzurovi.cpp (construction, operation record,
// production counters, idle timers and touch handling), ravuzurovi_cycle.cpp (cycle pass,
// detection, verdict, outputs, run state and camera supervision) and ravuzurovi_screen.cpp
// (layout of the views and the operator actions of the main screen).
class RaVuZurovi : public QWidget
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
    void AutogenerationRegion(int camera);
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
    int currentCamera = 0;
    bool inputTimeoutShown = false;
    QDir alarmFolders[8][8][2];
    QDir statisticsFolder;
    QDir recordFolder;
    QString recordDate;
    QTimer* cycleTimer = nullptr;
    QTimer* resultShowTimer = nullptr;
    QTimer* inputTimeoutTimer = nullptr;
    QTimer* drawHintTimer = nullptr;
    QTimer* debounceTimers[8] = {};
    QTimer* clearAlarmTimer = nullptr;
    QTimer* delayTimers[8] = {};
    float delayCountdown[8] = {};
    QTimer* ngOutputTimer = nullptr;
    QTimer* clampLockTimer = nullptr;
    QTimer* ejectLockTimer = nullptr;
    QTimer* reserveOutputTimer = nullptr;
    QTimer* logoutTimer = nullptr;
    QTimer* dateCheckTimer = nullptr;
    QTimer* delayOutput3Timer = nullptr;
    QTimer* fpsTimer = nullptr;
    int frameCount[8] = {};
    QTimer* lcdTimer = nullptr;
    int lcdOff = 0;
    int pendingPoint = 0;
    int stageCameraMask[2] = {};
    int pictureState[8][8] = {};
    QVector<QRgb>* greyTable = nullptr;
    int currentDetect = 1;
    int lastJudgedPoint = 0;
    int editedDetect = 0;
    int drawTool = 0;          // 0 none, 1 rectangle, 2 polygon, 4 ring
    Edit* currentEdit = nullptr;
    int runState = 1;          // 1 detecting, 3 stopped
    int resultState = 0;       // 0 none, 1 OK shown, 2 NG alarm stop, 3 area setting
    int cyclePhase = 3;        // 1 detecting, 2 detected, 3 waiting
    int loginLevel = 0;        // 0 none, 1 operator, 2 service
    int stageFlag = 1;         // stage of the two-stage machine types: 1 points 0 and 1, 0 points 2 and 3
    int resetDelayPoint = -1;
    int doorTriggerFlag = 0;
    bool saveRawFrames = false;
    bool copyPending = false;
    bool freehandDraw = false;
    bool ngOutputFlags[4] = {};
    int reCheckBudget[8] = {};
    int reCheckActive = 0;
    QSqlDatabase dbRecord;
    QSqlDatabase dbIn;
    QSqlQuery paramQuery;      // on the connection "dbIn" (PARAM.db), GUI thread only
    int cycleTime = 0;
    int cycleStartStamp = 0;
    bool pointCounted[8] = {};
    bool cameraNgInCycle[8] = {};
    int input2SkipCount = 0;
    int forcedTrigger = -1;
    int retrainState = 0;
    bool latchedInputs[8] = {};
    bool noCheckCurrent = false;
    bool noCheckResult = false;
    bool camerasOk = true;
    int okMouldCount = 0;
    int productionAlarm = 0;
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
    // Kept by the cycle pass between passes: pass counter, cameras that delivered a frame for
    // the external trigger, and the last started delay (tenths).
    int tR = 0;
    int cTrigImage = 0;
    int lastDelay = 0;
};

#endif // RAVUZUROVI_H
