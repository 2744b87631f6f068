#ifndef RAVUZUROVI_H
#define RAVUZUROVI_H

#include <QDir>
#include <QList>
#include <QPair>
#include <QRgb>
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <memory>

#include "settings/settingshost.h"

class QLabel;
class QMouseEvent;
class QSize;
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
class TapThroughGuard;
class VersionDownloadDialog;
class WarningLine;
class WidgetChangeCamera;
class WizardParaWidget;
class MouldMachine;
class CycleHooks;

// The one full-screen window: owns every page and camera view and the running state of the
// moulding cycle (CycleState, whose members it carries under their own names). The parts below
// it reach it through the faces it implements: the camera views through CameraHost (the cycle's
// state, zoom and pan, the ROI editor's edit state), the settings pages through SettingsHost,
// the toolkit through the panel state (PanelState: login level, current edit field, screen
// off), the cycle through CycleHooks; the outward services get the state, the counter reset and
// a grab of the window handed in when it builds them. The shell itself reaches it through gpWin.
//
// The operations are spread over three sources: ravuzurovi.cpp (construction, operation record,
// production counters, idle timers and touch handling), ravuzurovi_cycle.cpp (cycle pass,
// detection, verdict, outputs, run state and camera supervision) and ravuzurovi_screen.cpp
// (layout of the views and the operator actions of the main screen).
class RaVuZurovi : public QWidget, public SettingsHost
{
    Q_OBJECT
public:
    // The window over machine (none: a machine of its own).
    explicit RaVuZurovi(QWidget* parent = nullptr, MouldMachine* machine = nullptr);
    ~RaVuZurovi() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    int CheckPassword() override;
    int CheckRoot() override;
    void AddStatistics();
    // The current point's OK in the hour's statistics becomes NG on its NG cameras.
    void TakeBackStatistics();
    // Adds a polygon ROI around what differs between the product and the mould-cavity template
    // of the current camera to detection point `detect` (nothing when they do not differ).
    void AutogenerationRegion(int detect);

    // ---- faces for the camera views and the settings pages ----
    MachineFace& machine() const override;
    // The machine itself, for the start-up and for tests that set its state up.
    MouldMachine& mouldMachine() const { return *m_machine; }
    RoiEditState* editState() override;
    RecongHooks recongHooks() override;
    void showSideBar() override;
    void foldSideBar() override;
    void setStatusPanelVisible(bool visible) override;
    bool hasPage(Page page) override;
    bool showPage(Page page, const char* action) override;
    void settingsShutDown() override;

    // TCP ports of the two servers the constructor creates (Modbus TCP and the HTTP JSON API).
    // Tests set them (0 = any free port) before they build a window.
    static quint16 modbusPort;
    static quint16 httpApiPort;

signals:
    void sendRecord(int detect, int hour, QList<bool> camOK);
    void takeBackRecord(int detect, QList<bool> camOK);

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
    void ChangeCammer() override;
    void SlotCheckDate();
    void SlotDrawHint();
    void TimerLogout();
    void TimerLCD();
    void InsertRecord(QString text) override;
    void ClearRecord() override;
    void SlotShowAlarmImgae();
    void SlotReTrain();
    void SlotAdjustArea();
    void SlotHelp();
    void SlotNewUser();
    void SlotSystemPara();
    void SlotReturn();
    void SlotFPS();
    void FLushAll() override;
    void CountRead();
    void CountWrite() override;
    void SlotNewUserLastStep();
    void CheckArea(bool Flag = false);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The views' verdicts of the point judged last, one flag per camera (true: OK).
    QList<bool> cameraResults() const;
    // What the start found of its files: entries for the operation record once it stands, and
    // what the operator is told when the window stands (files that cannot be used).
    struct StartFindings
    {
        QStringList records;
        QStringList notices;
        bool restoreRecovered = false; // a cut off parameter-group restore was finished or undone
        bool parametersRead = false;   // the parameters are loaded from PARAM.db
    };

    // Constructor steps, in their order (ravuzurovi.cpp says what each does).
    // The window becomes the host of the faces the parts below reach it through, and hands the
    // outward services its state, counter store and grab.
    void wireFaces();
    void fitScreen();
    void startServers();
    void makeMachine(MouldMachine* given);
    void makeTimers();
    void openControlPort();
    void finishParameterGroupRestore(StartFindings& found);
    void openParameterDatabase(StartFindings& found);
    void openRecordDatabase(StartFindings& found);
    void loadParameters();
    void followPortParameters(const StartFindings& found);
    void findCameras(StartFindings& found);
    void createSharedBoxes();
    void buildCameraViews();
    void buildPages();
    void makePictureFolders();
    void connectCycleTimers();
    void startPictureArchiver();
    void connectOutputTimers();
    void openRecordDay();
    void startStatistics(StartFindings& found);
    void startCycle();
    void recordStart(const StartFindings& found);
    void startCycleClock();
    void restoreCounters();
    void startScreenOffTimer();
    void adoptSharedBoxes();
    void createAlarmBoxes();
    void tellStartFindings(const StartFindings& found);
    void tellNoCamera();
    QString noCameraText() const;
    QLabel* startBanner(const QString& text);

public:
    DrawROIWidget* roiEditor = nullptr;
    WizardParaWidget* settingsPage = nullptr;
    IOStatusWidget* ioStatusPanel = nullptr;
    IndexButton* sideBar = nullptr;
    HelpWidget* helpPage = nullptr;
    WidgetChangeCamera* cameraRenumberPage = nullptr;
    CustomIONameWidget* ioNamePage = nullptr;
    HardwareConfigurationWidget* hardwarePage = nullptr;
    QDir statisticsFolder;
    QString recordDate;
    QTimer* drawHintTimer = nullptr;
    QTimer* logoutTimer = nullptr;
    QTimer* dateCheckTimer = nullptr;
    QSqlDatabase dbIn;
    QSqlQuery paramQuery;      // on the connection "dbIn" (PARAM.db), GUI thread only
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
    // Drops the second tap of a double tap that closed a page onto what the main screen shows
    // under the finger.
    TapThroughGuard* tapGuard = nullptr;
    // Shown on the main screen for as long as the monitor runs without its parameters: which
    // files cannot be used and where their damaged copies are kept.
    QLabel* parametersWarning = nullptr;
    // Shown on the main screen for as long as the monitor runs without a camera: connect one and
    // restart; the way on meanwhile.
    QLabel* noCameraWarning = nullptr;
    // The main screen's warning line: what holds the clamp for as long as it holds (the operator's
    // re-detection waiting for the cameras' next pictures).
    WarningLine* warningLine = nullptr;
    // The no-camera banner says what the clamp does now (detection running or stopped, "Stop
    // clamping when stopping detection"); nothing without the banner.
    void followNoCamera();
    // The machine the window shows (its own unless one was given) and what its cycle does on
    // the screen.
    MouldMachine* m_machine = nullptr;
    std::unique_ptr<MouldMachine> ownMachine;
    std::unique_ptr<CycleHooks> cycleHooks;
};

// The one main window, set by its constructor.
extern RaVuZurovi* gpWin;

// Frame size of a camera view of the main window; an empty size when there is none (the picture
// archiver's frame sizes).
QSize MainWindowFrameSize(int camera);

#endif // RAVUZUROVI_H
