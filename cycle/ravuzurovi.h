#ifndef RAVUZUROVI_H
#define RAVUZUROVI_H

#include <QRgb>
#include <QSqlQuery>
#include <QVector>
#include <QWidget>

class QTimer;
class Edit;
class WizardParaWidget;
class DrawROIWidget;
class IndexButton;
class CammerWidget;
class HttpApiServer;

// The main window: owns every page and camera view and runs the moulding cycle.
class RaVuZurovi : public QWidget
{
    Q_OBJECT
public:
    explicit RaVuZurovi(QWidget* parent = nullptr);
    ~RaVuZurovi() override;

    // Operation record: appends an entry (time, login level, text).
    void InsertRecord(QString text);
    // Closes the window's database connections and waits 500 ms; called before power-off or reboot.
    void FLushAll();
    // Login checks: CheckPassword returns the login level (2 when protection is off);
    // CheckRoot returns 1 when the service level is logged in.
    int CheckPassword();
    int CheckRoot();
    void ChangeCammer();
    void CameraSetSpeed();
    void LostCamera();
    void RunAlgorithm(int camera, int point);
    void CheckNG(bool);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void Run();
    void SlotSystemPara();
    void SlotManualTrig();
    void TimerLCD();
    void TimerLogout();

public:
    Edit* currentEdit = nullptr;
    int loginLevel = 0;        // 0 none, 1 operator, 2 service
    int okMouldCount = 0;
    int productionAlarm = 0;
    int lcdOff = 0;
    QTimer* lcdTimer = nullptr;
    QTimer* logoutTimer = nullptr;
    QSqlQuery paramQuery;      // on the connection "dbIn" (PARAM.db), GUI thread only
    int firstStage = 1;
    int currentCamera = 0;
    int currentDetect = 1;
    int editedDetect = 0;
    int drawTool = 0;          // 0 none, 1 rectangle, 2 polygon, 4 ring
    bool drawFreehand = false;
    bool copyPending = false;
    int runState = 0;          // 3 = detection stopped
    int resultState = 0;       // 0 none, 1 OK shown, 2 NG alarm stop, 3 area setting
    int cyclePhase = 3;        // 1 detecting, 2 detected, 3 waiting
    int pictureState[8][8] = {};
    int safetyDoorRun = 0;
    QVector<QRgb>* greyColorTable = nullptr;
    double viewOffset[2] = {0.0, 0.0};
    double viewZoom = 1.0;
    int zoomMode = 0;
    int lastTouchX = 0;
    int lastTouchY = 0;
    int probeX = 0;
    int probeY = 0;
    QTimer* delayTimers[8] = {};
    float delayCountdown[8] = {};
    HttpApiServer* apiServer = nullptr;
    WizardParaWidget* settingsPage = nullptr;
    DrawROIWidget* roiEditor = nullptr;
    IndexButton* sideBar = nullptr;
    CammerWidget* cameraViews[8] = {};
};

#endif // RAVUZUROVI_H
