// The main window: construction (the second half of start-up), the operation record, the
// production counters, the idle timers and the window's own touch handling.

#include "shell/ravuzurovi.h"

#include "app/commandrunner.h"
#include "app/databasestart.h"
#include "app/devicehelpers.h"
#include "app/durablefile.h"
#include "app/globals.h"
#include "app/paramdefaults.h"
#include "app/sqlitefile.h"
#include "app/wizardpara.h"
#include "camera/cameramanager.h"
#include "camera/cameraservices.h"
#include "camera/cammerwidget.h"
#include "channel/camerachannel.h"
#include "cycle/controlport.h"
#include "cycle/resstatisticsdatabase.h"
#include "cycle/resstatisticsparam.h"
#include "cycle/savefialimagethread.h"
#include "cycle/statisticsclock.h"
#include "cycle/statisticswidget.h"
#include "machine/mouldmachine.h"
#include "network/httpapiserver.h"
#include "network/modbusserver.h"
#include "network/network.h"
#include "network/productionstatus.h"
#include "network/videothread.h"
#include "settings/paragroupstore.h"
#include "shell/indexbutton.h"
#include "shell/iostatus.h"
#include "shell/lostcamerawarnbox.h"
#include "shell/productalarmwarnbox.h"
#include "shell/warningline.h"
#include "shell/screenpages.h"
#include "widgets/choosebox.h"
#include "widgets/colorbutton.h"
#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"
#include "widgets/passwordbox.h"
#include "widgets/splashframe.h"
#include "widgets/tapthroughguard.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QSqlError>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <type_traits>


quint16 RaVuZurovi::modbusPort = ModbusServer::kDefaultPort;
quint16 RaVuZurovi::httpApiPort = HttpApiServer::kDefaultPort;

namespace {

const char* const kParamDb = "PARAM.db";
const char* const kRecordDb = "RECORD.db";
const char* const kRecordTemplate = "RECORDNULL.db";
const char* const kRecordDayFile = "time.txt";
const int kCountLimit = 100000000;

// Why the start cannot use a database, for the log.
QString unusable(const DatabaseStart& start)
{
    return start.file + (start.outcome == DatabaseStart::Outcome::Busy ? QStringLiteral(" held by another program")
                                                                      : QStringLiteral(" unusable"));
}

void splashStep(int step, const QString& text)
{
    if (g_splashframe)
        g_splashframe->flushstep(step, text);
}

// Shows text in the shared message box and waits until it is confirmed; the text is also logged.
void showMessage(const QString& text)
{
    qWarning("%s", qUtf8Printable(text));
    if (gpWarnBox) {
        gpWarnBox->setText(text);
        gpWarnBox->exec();
    }
}

// A working database replaced by its template at start: the machine syncs and restarts.
void restartMachine()
{
    CommandRunner::run({"sync"}, 30000);
    CommandRunner::run({"reboot"}, 30000);
}

// The table RECORD.db and its template hold.
QStringList recordTables()
{
    return {"RECORD"};
}

// A connection on a database the start could not use: it never creates the file, never writes
// to it and never waits for another program's lock.
void holdConnection(QSqlDatabase& db)
{
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
}

// The named connection on file, reused when it is registered already (closed first).
QSqlDatabase sqliteConnection(const QString& name, const QString& file)
{
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase("QSQLITE", name);
    db.close();
    db.setDatabaseName(file);
    // Whoever opens the connection while the file is missing must not create an empty one.
    db.setConnectOptions(QFile::exists(file) ? QString() : QStringLiteral("QSQLITE_OPEN_READONLY"));
    return db;
}

// Opens db only when its file exists, so that a missing database is never replaced by an empty
// file without tables (which would hide it from the restore at the next start).
bool openExisting(QSqlDatabase& db)
{
    if (db.isOpen())
        return true;
    if (!db.isValid() || !QFile::exists(db.databaseName()))
        return false;
    db.setConnectOptions(QString());
    if (!db.open()) {
        qWarning("%s cannot be opened: %s", qUtf8Printable(db.databaseName()),
                 qUtf8Printable(db.lastError().text()));
        return false;
    }
    return true;
}

bool isDay(const QString& text)
{
    return QDate::fromString(text, "yyyy-MM-dd").isValid();
}

bool writeDayFile(const QString& day)
{
    QFile file(kRecordDayFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(day.toLatin1()) == day.size();
}

// Appends the rows of the record file from to the record file to (both with table RECORD).
bool appendRecordRows(const QString& from, const QString& to)
{
    const QString name = "recordmerge-" + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(to);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare("ATTACH DATABASE ? AS ended");
            query.addBindValue(QFileInfo(from).absoluteFilePath());
            if (query.exec()) {
                ok = query.exec("INSERT INTO RECORD(recordtime, recordpassword, remarks) "
                                "SELECT recordtime, recordpassword, remarks FROM ended.RECORD");
                if (!ok)
                    qWarning("record rows cannot be appended to %s: %s", qUtf8Printable(to),
                             qUtf8Printable(query.lastError().text()));
                query.exec("DETACH DATABASE ended");
            }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Writes the file at path through to the disk, and the folder entry that names it.
void syncToDisk(const QString& path)
{
    DurableFile::sync(path);
    DurableFile::sync(QFileInfo(path).absolutePath());
}

void readCounterList(QSettings* file, const char* key, int* counters)
{
    const QVariant value = file->value(key, QVariantList());
    QVariantList list = value.toList();
    if (value.type() == QVariant::String)  // a list of one entry reads back as plain text
        list = {value};
    const int n = qMin(list.size(), 8);
    for (int i = 0; i < n; ++i) {
        bool ok = false;
        const int v = list.at(i).toString().trimmed().toInt(&ok);
        counters[i] = (!ok || v < 0 || v > kCountLimit) ? 0 : v;
    }
}

QVariantList counterList(const int* counters)
{
    QVariantList list;
    for (int i = 0; i < 8; ++i)
        list << counters[i];
    return list;
}

} // namespace

RaVuZurovi::RaVuZurovi(QWidget* parent, MouldMachine* machine) : QWidget(parent)
{
    // The plain members carry their start values from the class declaration.
    splashStep(71, "加载界面中...");
    gpWin = this;
    makeMachine(machine);
    wireFaces();
    fitScreen();
    startServers();
    makeTimers();

    splashStep(75, "加载数据...");
    gpWarnBox = new WarnBox(nullptr);  // the start-up's messages go into it
    openControlPort();
    StartFindings found;
    finishParameterGroupRestore(found);
    openParameterDatabase(found);
    openRecordDatabase(found);
    loadParameters();
    followPortParameters(found);
    findCameras(found);
    createSharedBoxes();

    splashStep(80, gaLanStr[649][gLan]);
    buildCameraViews();

    splashStep(85, gaLanStr[650][gLan]);
    buildPages();
    makePictureFolders();
    connectCycleTimers();
    startPictureArchiver();
    openRecordDay();
    startStatistics(found);
    startCycle();
    recordStart(found);
    startCycleClock();
    restoreCounters();
    startScreenOffTimer();
    adoptSharedBoxes();
    createAlarmBoxes();
    tellStartFindings(found);
}

// Constructor step: the screen on, the window frameless and as large as the screen, dark where
// no camera view lies.
void RaVuZurovi::fitScreen()
{
    LCDOnOff(1);
    setWindowFlags(Qt::CustomizeWindowHint);

    // Screen size: every page and box is placed against it.
    QRect screen(0, 0, 1920, 1080);
    if (QGuiApplication::primaryScreen())
        screen = QGuiApplication::primaryScreen()->geometry();
    gShowW = screen.width();
    gShowH = screen.height();
    setFixedSize(gShowW, gShowH);
    // Dark where no camera view lies (the empty cell of an odd camera count).
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x1E, 0x23, 0x2B));
    setPalette(dark);
    setAutoFillBackground(true);
}

// Constructor step: the production counters' file, the Modbus TCP server (it resets the
// counters through CountWrite) and the HTTP JSON API.
void RaVuZurovi::startServers()
{
    const QString workspace = QDir::currentPath() + "/vez_net/workspace/";
    if (!QDir().mkpath(workspace))
        qWarning("workspace folder %s cannot be created", qUtf8Printable(workspace));
    counterFile = new QSettings(workspace + "count.ini", QSettings::IniFormat, QCoreApplication::instance());

    modbusServer = QSharedPointer<ModbusServer>::create(modbusPort, [this] { CountWrite(); });
    httpApiServer = QSharedPointer<HttpApiServer>::create();
    httpApiServer->startReactor(QHostAddress::Any, httpApiPort, Qt::AutoConnection);
}

// Constructor step: the cycle's timers, the logout and screen-off timers and the inputs'
// debounce timers.
void RaVuZurovi::makeTimers()
{
    gpWPara = nullptr;
    screenOffTimer = m_machine->state().lcdTimer;
    logoutTimer = new QTimer(this);
    connect(logoutTimer, SIGNAL(timeout()), this, SLOT(TimerLogout()));
    connect(screenOffTimer, SIGNAL(timeout()), this, SLOT(TimerLCD()));
}

// Constructor step, before anything may wait: the I/O board, polled from here on with clamping
// prohibited, on the port and contact types the start finds until the parameters are loaded (the
// port main opened is taken as it is). While the start waits for a database another program
// holds, the board stays polled.
void RaVuZurovi::openControlPort()
{
    m_machine->openBoard();
}

// Constructor step: a parameter-group restore that a kill or power loss cut off is finished, or
// the earlier files put back, before anything reads them.
void RaVuZurovi::finishParameterGroupRestore(StartFindings& found)
{
    const ParaGroupStore::Recovery recovery = ParaGroupStore().finishInterruptedRestore();
    switch (recovery.outcome) {
    case ParaGroupStore::Recovery::None:
        return;
    case ParaGroupStore::Recovery::Finished:
        found.records << gaLanStr[754][gLan].arg(recovery.group);
        found.restoreRecovered = true;
        return;
    case ParaGroupStore::Recovery::Undone:
        found.records << gaLanStr[755][gLan].arg(recovery.group);
        found.restoreRecovered = true;
        return;
    case ParaGroupStore::Recovery::Failed:
        break;
    }
    // A mix of two parameter sets is no set of parameters.
    const QString text = gaLanStr[756][gLan].arg(recovery.group, recovery.changed.join(", "));
    found.records << text;
    found.notices << text;
    m_machine->runWithoutParameters(QString("%1 of parameter group %2 half restored").arg(kParamDb, recovery.group));
}

// Constructor step: PARAM.db on the connection "dbIn". A missing or damaged one (kept beside it)
// is replaced by a sound default copy and the machine restarts. When neither it nor its default
// can be used, or another program holds it, the monitor runs without its parameters.
void RaVuZurovi::openParameterDatabase(StartFindings& found)
{
    const DatabaseStart start = DatabaseStart::prepare(kParamDb, defaultDbPath(kParamDb), paramDbTables());
    if (start.outcome == DatabaseStart::Outcome::Restored) {
        showMessage(gaLanStr[160][1]);
        restartMachine();
    }
    dbIn = sqliteConnection("dbIn", kParamDb);
    if (start.usable()) {
        openExisting(dbIn);
        found.parametersRead = true;
    } else {
        // Start values and no regions must never be saved over parameters that are only held.
        holdConnection(dbIn);
        m_machine->runWithoutParameters(unusable(start));
        found.notices << start.notice();
    }
    paramQuery = QSqlQuery(dbIn);
}

// Constructor step: RECORD.db on the connection "dbRecord". A damaged one is kept beside it and
// the record starts again from a sound empty record, with an entry saying so; a missing one is
// restored from it and the machine restarts.
void RaVuZurovi::openRecordDatabase(StartFindings& found)
{
    const DatabaseStart start = DatabaseStart::prepare(kRecordDb, kRecordTemplate, recordTables());
    if (start.outcome == DatabaseStart::Outcome::Restored) {
        if (start.wasDamaged()) {
            found.records << gaLanStr[732][gLan].arg(kRecordDb, QFileInfo(start.keptAs).fileName());
        } else {
            showMessage(gaLanStr[135][1]);
            restartMachine();
        }
    }
    if (!start.usable())
        found.notices << start.notice();
    dbRecord = sqliteConnection("dbRecord", kRecordDb);
    openExisting(dbRecord);
}

// Constructor step: the system parameters and their edit copy; the first detection point and
// stage, and the globals taken from the parameters.
void RaVuZurovi::loadParameters()
{
    m_machine->loadParameters();

    gTempNum = gpWPara->tempNum;
    gPicNumNG = gpWPara->ngPicNum;
    gPicNumOK = gpWPara->okPicNum;
    gisCOM = gpWPara->comPort;
    gisGrayHue = gpWPara->grayChannel;
    gisColor = gpWPara->colorCamera;
}

// Constructor step: the I/O board on the port and contact types of the parameters, which are kept
// in the application directory for the next start; start values that no parameter database gave
// leave the board on those it started on. Clamping still prohibited.
void RaVuZurovi::followPortParameters(const StartFindings& found)
{
    m_machine->followBoardParameters(found.parametersRead);
}

// Constructor step: the camera plug-ins, the stored serial numbers and the cameras found, in
// order.
void RaVuZurovi::findCameras(StartFindings& found)
{
    if (!CameraManager::_instance)
        CameraManager::_instance = new CameraManager;
    CameraManager* cameras = CameraManager::_instance;
    cameras->loadPlugins();
    cameras->loadCameraSN();
    // Without the stored camera order each camera's regions could be judged on another one.
    if (!cameras->snStart.usable()) {
        m_machine->runWithoutParameters(unusable(cameras->snStart));
        found.notices << cameras->snStart.notice();
    }
    cameras->findCameras();
    cameras->sortCamera();
}

// Constructor step: the shared choice box and the two keypads (a keypad that goes is made
// anew).
void RaVuZurovi::createSharedBoxes()
{
    gpChooseBox = new ChooseBox(nullptr, 750, 370);
    gpNumPad = new NumberInput(nullptr);
    connect(gpNumPad, &QObject::destroyed, gpNumPad, [] { gpNumPad = new NumberInput(nullptr); },
            Qt::DirectConnection);
    gpNumCharPad = new NumCharInput(nullptr);
    connect(gpNumCharPad, &QObject::destroyed, gpNumCharPad, [] { gpNumCharPad = new NumCharInput(nullptr); },
            Qt::DirectConnection);
}

// Constructor step: the machine's channels of the cameras that open (simulated cameras when none
// does) and one view each; all cameras on screen unless there is one.
void RaVuZurovi::buildCameraViews()
{
    m_machine->buildChannels();
    const CameraChannels channels = m_machine->channels();
    for (int c = 0; c < numCamera; ++c)
        cameraViews[c] = new CammerWidget(this, *channels[c]);
    m_machine->showCamera((numCamera == 1) ? 0 : numCamera);
    // Made after the views, before everything else: it lies over the views and under the rest.
    warningLine = new WarningLine(this);
}

// Constructor step: the I/O status panel, the side bar, the zoom and pan buttons, the pages and
// the password box; the pages hidden and the cameras laid out.
void RaVuZurovi::buildPages()
{
    ioStatusPanel = new IOStatusWidget(this);
    sideBar = new IndexButton(this);

    panX = panY = 0.0;
    zoom = 1.0;
    zoomCentreX = zoomCentreY = 0;
    const struct {
        ColorButton** button;
        int y;
        const char* icon;
        const char* slot;
        bool repeat;
    } zoomButtons[] = {
        {&enlargeButton, 300, "./images/EnlargeScale.png", SLOT(MEnlargeScale()), true},
        {&originButton, 375, "./images/Origin.png", SLOT(MRecovery()), false},
        {&reduceButton, 450, "./images/ReductionScale.png", SLOT(MReductionScale()), true},
        {&moveUpButton, 525, "./images/MoveUp.png", SLOT(SlotMoveT()), true},
        {&moveDownButton, 600, "./images/MoveDown.png", SLOT(SlotMoveB()), true},
        {&moveLeftButton, 675, "./images/MoveLeft.png", SLOT(SlotMoveL()), true},
        {&moveRightButton, 750, "./images/MoveRight.png", SLOT(SlotMoveR()), true},
    };
    for (const auto& b : zoomButtons) {
        ColorButton* button = new ColorButton(QString(), this, 3);
        button->setGeometry(5, b.y, 70, 70);
        button->setIcon(QIcon(b.icon));
        button->setIconSize(QSize(70, 70));
        if (b.repeat)
            button->SetRepeat();
        connect(button, SIGNAL(clicked()), this, b.slot);
        button->hide();
        *b.button = button;
    }
    zoomButtonsTimer = new QTimer(this);
    connect(zoomButtonsTimer, SIGNAL(timeout()), this, SLOT(MTimerScale()));
    // The pages of the ROI editor, the settings, help, camera renumbering and terminal names,
    // made after the zoom and pan buttons: they cover them, which act on the camera views only.
    ScreenPages::create(*this);

    gpPasswordBox = new PasswordBox(nullptr);
    for (ScreenPages::Page page : {ScreenPages::Help, ScreenPages::Settings, ScreenPages::RoiEditor,
                                   ScreenPages::CameraRenumber})
        ScreenPages::hide(*this, page);
    ChangeCammer();
}

// Constructor step: the picture folders of every camera in use and detection point.
void RaVuZurovi::makePictureFolders()
{
    QDir here(".");
    for (int c = 1; c <= numCamera; ++c) {
        for (int d = 1; d <= 8; ++d) {
            const QString base = QString("%1//camera%2//detect%3//").arg("./alarmimage").arg(c).arg(d);
            alarmFolders[c - 1][d - 1][0] = QDir(base + "NG");
            alarmFolders[c - 1][d - 1][1] = QDir(base + "OK");
            for (const QString& folder : {base + "NG", base + "OK", QString("./cammer%1%2").arg(c).arg(d),
                                          QString("%1//cammer%2%3").arg("./originalimage").arg(c).arg(d)}) {
                if (!here.mkpath(folder))
                    qWarning("folder %s cannot be created", qUtf8Printable(folder));
            }
        }
    }
}

// Constructor step: the drawing hint; after each cycle pass the Modbus registers take what it
// left. (The machine runs the cycle's own timers.)
void RaVuZurovi::connectCycleTimers()
{
    drawHintTimer = new QTimer(this);
    connect(drawHintTimer, SIGNAL(timeout()), this, SLOT(SlotDrawHint()));
    connect(m_machine, &MouldMachine::passed, this, [this] {
        if (modbusServer)
            modbusServer->getData();
    });
}

// Constructor step: the archiver's picture slots (one NG and one OK picture per camera and
// detection point) and its thread.
void RaVuZurovi::startPictureArchiver()
{
    for (int c = 0; c < numCamera; ++c) {
        for (int d = 0; d < 8; ++d) {
            const qsizetype bytes = qsizetype(cameraViews[c]->channel().pixelCount) * 4;
            for (int s = 0; s < 2; ++s) {
                gpFailImage[c][d][s] = new unsigned char[bytes];
                gisSaveFail[c][d][s] = false;
            }
        }
    }
    if (!gpSaveFialImageThread) {
        gpSaveFialImageThread = new SaveFialImageThread;
        gpSaveFialImageThread->setFrameSize(MainWindowFrameSize);
        gpSaveFialImageThread->start(QThread::InheritPriority);
    }
}

// Constructor step: the record and statistics folders, the day check, and the day the current
// record file belongs to.
void RaVuZurovi::openRecordDay()
{
    QDir here(".");
    recordFolder = QDir("./RECORD");
    if (!here.mkpath("./RECORD"))
        qWarning("folder ./RECORD cannot be created");
    statisticsFolder = QDir("./ResStatistics");
    if (!here.mkpath("./ResStatistics"))
        qWarning("folder ./ResStatistics cannot be created");

    dateCheckTimer = new QTimer(this);
    connect(dateCheckTimer, SIGNAL(timeout()), this, SLOT(SlotCheckDate()));

    // The day the current record file belongs to; only a real date is taken from the file, since
    // it names the stored file of that day.
    QFile dayFile(kRecordDayFile);
    if (dayFile.open(QIODevice::ReadOnly)) {
        QTextStream in(&dayFile);
        in >> recordDate;
        dayFile.close();
    }
    if (!isDay(recordDate)) {
        if (!recordDate.isEmpty() || dayFile.exists())
            qWarning("time.txt holds no day; the record is taken as today's");
        recordDate = QDate::currentDate().toString("yyyy-MM-dd");
        if (!writeDayFile(recordDate))
            qWarning("time.txt cannot be written");
    }
    SlotCheckDate();
}

// Constructor step: the per-hour statistics, the model with its database thread, fed by
// sendRecord, and the viewer; what the statistics database's start found is added to found.
void RaVuZurovi::startStatistics(StartFindings& found)
{
    gpResStatisticsParam = new ResStatisticsParam;
    gpResStatisticsParam->setTimer(gpWPara->useStatistics != 0);
    connect(this, SIGNAL(sendRecord(int,int,QList<bool>)), gpResStatisticsParam, SLOT(addRecord(int,int,QList<bool>)));
    connect(this, SIGNAL(takeBackRecord(int,QList<bool>)), gpResStatisticsParam, SLOT(takeBackOk(int,QList<bool>)));
    if (!StatisticsWidget::instance)
        StatisticsWidget::instance = new StatisticsWidget(gpWin);
    connect(StatisticsWidget::instance, SIGNAL(sigUpdateRecord(int,QString)), gpResStatisticsParam,
            SLOT(slotUpdateRecord(int,QString)));
    connect(gpResStatisticsParam, SIGNAL(sigLoadFinish(bool)), StatisticsWidget::instance, SLOT(slotUpdateRecord(bool)));
    const DatabaseStart& start = gpResStatisticsParam->database->start;
    if (start.wasDamaged())
        found.records << gaLanStr[732][gLan].arg(ResStatisticsDatabase::kDatabaseFile, QFileInfo(start.keptAs).fileName());
    if (!start.usable())
        found.notices << start.notice();
}

// Constructor step: detection on, the window's touch filter and the guard that keeps the second
// tap of a double tap from going through a closing keypad, box or page, the cycle pass and the day
// check running; an input change runs a pass at once.
void RaVuZurovi::startCycle()
{
    m_machine->start();

    installEventFilter(this);
    tapGuard = new TapThroughGuard([this](const QObject* o) { return ScreenPages::isPage(*this, o); }, this);
    gpWarnBox->hide();

    connect(m_machine, &MouldMachine::outputsPublished, this, [this] {
        if (ioStatusPanel)
            ioStatusPanel->update();
    });
    dateCheckTimer->start(60000);
}

// Constructor step: the operation record says which databases started again, what became of a
// cut off parameter-group restore, and how many cameras there are.
void RaVuZurovi::recordStart(const StartFindings& found)
{
    for (const QString& text : found.records)
        InsertRecord(text);
    // The restore's outcome is kept on disk until its entry is written.
    if (found.restoreRecovered)
        ParaGroupStore().closeRecovery();
    InsertRecord(gaLanStr[150][gLan].arg(numCamera));
}

// Constructor step: the frame rate count and the cycle time from now.
void RaVuZurovi::startCycleClock()
{
    QTimer* fps = m_machine->state().fpsTimer;
    connect(fps, SIGNAL(timeout()), this, SLOT(SlotFPS()));
    fps->start(1000);
}

// Constructor step: the production counters from their file, also in the Modbus registers.
void RaVuZurovi::restoreCounters()
{
    CountRead();
    modbusServer->getData();
}

// Constructor step: the screen goes off after the set idle time.
void RaVuZurovi::startScreenOffTimer()
{
    if (gpWPara->screenOffTime > 0)
        screenOffTimer->start(gpWPara->screenOffTime * 1000);
}

// Constructor step: the shared boxes and keypads become the window's.
void RaVuZurovi::adoptSharedBoxes()
{
    // From here on the shared boxes and keypads belong to the window. The boxes stay dialog
    // windows over it, modal while they wait (a bare setParent would make them plain children of
    // the window, stacked under any page it shows and taking no input first); the keypads go
    // into the page of the field that opens them.
    for (QDialog* box : {static_cast<QDialog*>(gpWarnBox), static_cast<QDialog*>(gpChooseBox),
                         static_cast<QDialog*>(gpPasswordBox)})
        box->setParent(this, box->windowFlags());
    gpChooseBox->setWindowFlags(gpChooseBox->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    gpNumPad->setParent(this);
    gpNumCharPad->setParent(this);
    // A re-parented widget would come up with the window unless it is hidden explicitly.
    for (QWidget* shared : {static_cast<QWidget*>(gpWarnBox), static_cast<QWidget*>(gpChooseBox),
                            static_cast<QWidget*>(gpNumPad), static_cast<QWidget*>(gpNumCharPad),
                            static_cast<QWidget*>(gpPasswordBox)})
        shared->hide();
}

// Constructor step: the lost-camera and production-alarm boxes.
void RaVuZurovi::createAlarmBoxes()
{
    gpLostCameraWarnBox = new LostCameraWarnBox(nullptr);
    gpProductAlarmWarnBox = new ProductAlarmWarnBox(this);
    gpProductAlarmWarnBox->hide();
}

// Constructor step: files the start could not use are told once the window stands (the box
// waits for no one, so the outputs and the board's link come up as usual); while the monitor
// runs without its parameters the main screen keeps saying so. A start without a camera is said
// on the main screen too (without parameters nothing but that hold counts).
void RaVuZurovi::tellStartFindings(const StartFindings& found)
{
    const bool withoutParameters = cycleState().withoutParameters;
    if (numCamera == 0 && !withoutParameters)
        tellNoCamera();
    if (found.notices.isEmpty() && !withoutParameters)
        return;
    QStringList lines = found.notices;
    if (withoutParameters)
        lines.prepend(gaLanStr[753][gLan]);
    const QString text = lines.join('\n');
    qWarning("%s", qUtf8Printable(text));
    if (withoutParameters)
        parametersWarning = startBanner(text);
    QTimer::singleShot(0, this, [text] {
        if (gpWarnBox) {
            gpWarnBox->setText(text);
            gpWarnBox->show();
        }
    });
}

// No camera opened at the start: the cycle holds the clamp while detection runs, and the cameras
// are found only at a start. The banner says what the clamp does; it follows each start and stop
// (followNoCamera) and, at every pass, "Stop clamping when stopping detection".
void RaVuZurovi::tellNoCamera()
{
    noCameraWarning = startBanner(noCameraText());
    qWarning("%s", qUtf8Printable(noCameraWarning->text()));
    connect(m_machine, &MouldMachine::passed, noCameraWarning, [this] { followNoCamera(); });
}

// While detection runs: nothing is checked and clamping is prohibited, with the way on as the
// setting has it. Stopped by the operator: the machine runs unchecked, unless the setting keeps
// clamping prohibited.
QString RaVuZurovi::noCameraText() const
{
    const bool stopHolds = gpWPara && gpWPara->stopClampOnStop == 1;
    if (cycleState().operatorStopped() && !stopHolds)
        return gaLanStr[770][gLan];
    const QString wayOn = stopHolds ? gaLanStr[769][gLan].arg(gaLanStr[179][gLan]) : gaLanStr[768][gLan];
    return gaLanStr[767][gLan] + "\n" + wayOn;
}

void RaVuZurovi::followNoCamera()
{
    if (!noCameraWarning)
        return;
    const QString now = noCameraText();
    if (noCameraWarning->text() != now) {
        noCameraWarning->setText(now);
        noCameraWarning->adjustSize();
    }
}

// A banner at the top of the main screen, beside the side bar.
QLabel* RaVuZurovi::startBanner(const QString& text)
{
    QLabel* banner = new QLabel(text, this);
    banner->setWordWrap(true);
    banner->setMargin(12);
    banner->setStyleSheet("QLabel { background-color: #B00020; color: white; font-size: 28px; font-weight: bold; }");
    const int left = 90;
    banner->setFixedWidth(qMax(200, gShowW - left - IndexButton::kWidth - 10));
    banner->adjustSize();
    banner->move(left, 10);
    banner->show();
    banner->raise();
    return banner;
}

RaVuZurovi* gpWin = nullptr;

void RaVuZurovi::wireFaces()
{
    CameraHost::instance = this;
    PanelState::setCurrent(this);
    mainScreen = this;
    ProductionStatus::setCycleState(&cycleState());
    VideoThread::setFrameSource([] { return VideoThread::windowFrame(gpWin); });
    CameraServices::WireEngine();
}

RaVuZurovi::~RaVuZurovi()
{
    // The guard asks after the pages, which the base destructor takes down after this one.
    delete tapGuard;
    tapGuard = nullptr;
    // The views show the machine's channels: they go first.
    for (CammerWidget*& view : cameraViews) {
        delete view;
        view = nullptr;
    }
    PanelState::release(this);
    if (ProductionStatus::cycleState() == &cycleState())
        ProductionStatus::setCycleState(nullptr);
    // A machine that outlives the window no longer asks it.
    if (m_machine && !ownMachine)
        m_machine->detach();
    if (gpWin == this)
        gpWin = nullptr;
}

// ---- operation record ----

void RaVuZurovi::InsertRecord(QString text)
{
    if (!dbRecord.isValid())
        dbRecord = sqliteConnection("dbRecord", kRecordDb);
    if (!openExisting(dbRecord)) {
        qWarning("record entry lost: %s (%s cannot be opened)", qUtf8Printable(text), kRecordDb);
        return;
    }

    const QString time = QTime::currentTime().toString("hh.mm.ss");
    const QString level = gaLanStr[loginLevel == 2 ? 154 : loginLevel == 1 ? 155 : 156][gLan];

    // The values are bound, so any text (quotes included) is stored as it is.
    QSqlQuery query(dbRecord);
    query.prepare("INSERT INTO RECORD(recordtime, recordpassword, remarks) VALUES(?, ?, ?)");
    query.addBindValue(time);
    query.addBindValue(level);
    query.addBindValue(text);
    if (!query.exec()) {
        qWarning("record entry lost: %s (%s)", qUtf8Printable(text), qUtf8Printable(query.lastError().text()));
        return;
    }

    // Only an entry that is in the record goes to the monitoring link.
    QJsonObject record;
    record.insert("recordtime", time);
    record.insert("recordpassword", level);
    record.insert("remarks", text);
    KVN_NETMN::getInstance()->sndRecordOperate(record);
}

void RaVuZurovi::ClearRecord()
{
    if (!dbRecord.isValid())
        dbRecord = sqliteConnection("dbRecord", kRecordDb);
    if (!openExisting(dbRecord))
        return;
    QSqlQuery query(dbRecord);
    if (!query.exec("DELETE FROM RECORD"))
        qWarning("record cannot be cleared: %s", qUtf8Printable(query.lastError().text()));
}

void RaVuZurovi::FLushAll()
{
    paramQuery.finish();
    dbIn.close();
    dbRecord.close();
    QThread::msleep(500);
}

void RaVuZurovi::SlotCheckDate()
{
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    if (today == recordDate)
        return;
    // The ended day is stored only when a sound empty record can start the new one; until then
    // the entries go on into the ended day's file and the next check tries again.
    QString why;
    if (SqliteFile::check(kRecordTemplate, recordTables(), 0, &why) != SqliteFile::Health::Sound) {
        qWarning("record of %s is not stored yet: %s cannot be used: %s", qUtf8Printable(recordDate), kRecordTemplate,
                 qUtf8Printable(why));
        return;
    }

    dbRecord.close();
    if (!QDir().mkpath(recordFolder.path()))
        qWarning("folder %s cannot be created", qUtf8Printable(recordFolder.path()));

    // The ended day's file goes to the record folder under its day. A stored file of that day
    // (possible after the clock was set back) is never replaced: the rows are added to it.
    const QString stored = recordFolder.absoluteFilePath(recordDate + ".db");
    bool moved = true;
    if (QFile::exists(kRecordDb)) {
        if (QFile::exists(stored))
            moved = appendRecordRows(kRecordDb, stored) && QFile::remove(kRecordDb);
        else
            moved = QFile::rename(kRecordDb, stored);
    }
    if (!moved) {
        // RECORD.db stays as it is; the next check tries again.
        qWarning("record of %s cannot be stored as %s", qUtf8Printable(recordDate), qUtf8Printable(stored));
        return;
    }
    SqliteFile::copyTemplate(kRecordTemplate, kRecordDb, recordTables());

    recordDate = today;
    if (!writeDayFile(recordDate))
        qWarning("time.txt cannot be written");
}

// ---- production counters ----

void RaVuZurovi::CountRead()
{
    for (int i = 0; i < 8; ++i)
        gAllNum[i] = gFailNum[i] = gAllCycleNum[i] = gFailCycleNum[i] = 0;
    gSyncNGNum = gSyncNGCycleNum = 0;
    if (!counterFile)
        return;
    counterFile->sync();
    readCounterList(counterFile, "list_allnum", gAllNum);
    readCounterList(counterFile, "list_failnum", gFailNum);
    readCounterList(counterFile, "list_allcyclenum", gAllCycleNum);
    readCounterList(counterFile, "list_failcyclenum", gFailCycleNum);
    gSyncNGNum = counterFile->value("gSyncNGNum", 0).toInt();
    gSyncNGCycleNum = counterFile->value("gSyncNGcycleNum", 0).toInt();
}

void RaVuZurovi::CountWrite()
{
    if (!counterFile)
        return;
    counterFile->setValue("list_allnum", counterList(gAllNum));
    counterFile->setValue("list_failnum", counterList(gFailNum));
    counterFile->setValue("gSyncNGNum", gSyncNGNum);
    counterFile->setValue("list_allcyclenum", counterList(gAllCycleNum));
    counterFile->setValue("list_failcyclenum", counterList(gFailCycleNum));
    counterFile->setValue("gSyncNGcycleNum", gSyncNGCycleNum);
    // Written through at once: a power loss right after a cycle must not lose what was counted.
    counterFile->sync();
    if (counterFile->status() != QSettings::NoError)
        qWarning("%s cannot be written", qUtf8Printable(counterFile->fileName()));
    else
        syncToDisk(counterFile->fileName());
}

void RaVuZurovi::AddStatistics()
{
    const int hour = StatisticsClock::now().time().hour();
    emit sendRecord(cycleState().currentDetect, hour, cameraResults());
}

void RaVuZurovi::TakeBackStatistics()
{
    emit takeBackRecord(cycleState().currentDetect, cameraResults());
}

QList<bool> RaVuZurovi::cameraResults() const
{
    QList<bool> camOK;
    for (int c = 0; c < numCamera; ++c)
        camOK << (cameraViews[c] ? cameraViews[c]->channel().cameraOk : true);
    return camOK;
}

// ---- idle timers and touch handling ----

void RaVuZurovi::TimerLogout()
{
    logoutTimer->stop();
    loginLevel = 0;
}

void RaVuZurovi::TimerLCD()
{
    screenOffTimer->stop();
    LCDOnOff(0);
}

void RaVuZurovi::SlotFPS()
{
    static int toggle = 0;
    if (cycleState().runState == RunState::Stopped) {
        LEDOnOff(5, 1);
    } else if (toggle == 0) {
        toggle = 1;
        LEDOnOff(5, 0);
    } else {
        toggle = 0;
        LEDOnOff(5, 1);
    }
    update();
}

bool RaVuZurovi::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (gpNumPad && gpNumPad->isVisible() && watched != gpNumPad)
            gpNumPad->hide();
        if (gpNumCharPad && gpNumCharPad->isVisible() && watched != gpNumCharPad)
            gpNumCharPad->hide();
    }
    return QObject::eventFilter(watched, event);
}

// Without a camera there is no view to press: a press anywhere on the main screen brings the
// side bar, as a press on a view does.
void RaVuZurovi::mousePressEvent(QMouseEvent* event)
{
    if (numCamera == 0 && sideBar)
        sideBar->cameraViewPressed(cycleState().resultState);
    QWidget::mousePressEvent(event);
}

void RaVuZurovi::mouseReleaseEvent(QMouseEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    QWidget::mouseReleaseEvent(event);
}
