// The main window built offscreen in a scratch application directory: what the construction
// leaves behind, the restore of missing databases, the operation record and its day roll-over,
// the production counters and the idle timers driven by touches through the application object.

#include "mainwindowsupport.h"
#include "screenpress.h"
#include "shell/mainwindowmain.h"
#include "testsupport.h"

#include "app/appdefaults.h"
#include "app/databasestart.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "camera/cameramanager.h"
#include "camera/cammerwidget.h"
#include "camera/roiedittool.h"
#include "cycle/boardsetup.h"
#include "cycle/controlport.h"
#include "cycle/resstatisticsdatabase.h"
#include "cycle/resstatisticsparam.h"
#include "cycle/savefialimagethread.h"
#include "cycle/statisticsclock.h"
#include "network/httpapiserver.h"
#include "network/modbusserver.h"
#include "settings/customionamewidget.h"
#include "settings/drawroiwidget.h"
#include "settings/hardwareconfigurationwidget.h"
#include "shell/lostcamerawarnbox.h"
#include "shell/mapplication.h"
#include "shell/productalarmwarnbox.h"
#include "shell/ravuzurovi.h"
#include "shell/screenpages.h"
#include "vision/cammersingleton.h"
#include "widgets/choosebox.h"
#include "widgets/combobox.h"
#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"
#include "widgets/passwordbox.h"
#include "widgets/warnbox.h"

#include <QDate>
#include <QLabel>
#include <QImage>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The file system calls of this program, traced while `tracing` is set: every fsync with the
// path it flushed and every rename, both as absolute paths, in order. The program's own calls
// and those of the libraries it loads come here first.
namespace {

std::atomic<bool> tracing{false};

QStringList& trace()
{
    static QStringList calls;
    return calls;
}

std::mutex& traceMutex()
{
    static std::mutex m;
    return m;
}

void note(const QString& call)
{
    std::lock_guard<std::mutex> lock(traceMutex());
    trace() << call;
}

QString absolute(const char* path)
{
    return QFileInfo(QFile::decodeName(path)).absoluteFilePath();
}

// True when the trace shows target taking its name by a rename from a file that was flushed
// before, with the folder flushed after it.
bool writtenThrough(const QString& target)
{
    std::lock_guard<std::mutex> lock(traceMutex());
    const QString want = QFileInfo(target).absoluteFilePath();
    for (int i = trace().size() - 1; i >= 0; --i) {
        const QStringList call = trace()[i].split(' ');
        if (call.size() != 3 || call[0] != "rename" || call[2] != want)
            continue;
        const bool flushedBefore = trace().mid(0, i).contains("fsync " + call[1]);
        const bool folderAfter = trace().mid(i + 1).contains("fsync " + QFileInfo(want).absolutePath());
        return flushedBefore && folderAfter;
    }
    return false;
}

} // namespace

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (tracing) {
        char path[PATH_MAX] = {};
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        if (readlink(link.constData(), path, sizeof path - 1) > 0)
            note("fsync " + QFile::decodeName(path));
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    if (tracing)
        note("rename " + absolute(from) + " " + absolute(to));
    return real(from, to);
}

namespace {

// Rows of table RECORD of an SQLite file, as "time|level|text" strings, in insertion order.
QStringList recordRows(const QString& path, bool withTime = false)
{
    QStringList rows;
    const QString name = "test-" + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        if (QFile::exists(path) && db.open()) {
            QSqlQuery q(db);
            q.exec("SELECT recordtime, recordpassword, remarks FROM RECORD ORDER BY rowid");
            while (q.next())
                rows << (withTime ? q.value(0).toString() + "|" : QString()) + q.value(1).toString() + "|" +
                            q.value(2).toString();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

void addRecordRow(const QString& path, const QString& text)
{
    const QString name = "test-" + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        q.prepare("INSERT INTO RECORD VALUES('01.02.03', 'x', ?)");
        q.addBindValue(text);
        ASSERT_TRUE(q.exec());
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Changes the stored system parameters of PARAM.db in the current directory.
void editParams(const std::function<void(WizardPara&)>& edit)
{
    const QString name = "test-" + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName("PARAM.db");
        ASSERT_TRUE(db.open());
        WizardPara p;
        p.LoadFromDatabase(db);
        edit(p);
        ASSERT_TRUE(p.SaveToDatabase(db, gLan));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString today()
{
    return QDate::currentDate().toString("yyyy-MM-dd");
}

// A scratch application directory with the default files, the command layer in record mode and
// no serial board; builds and tears down one main window at a time.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(writeApplicationDefaults(dir.path(), &error)) << qPrintable(error);
        RaVuZurovi::modbusPort = 0;
        RaVuZurovi::httpApiPort = 0;
        // A box that waits for a confirmation is confirmed by the test.
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* box = qobject_cast<WarnBox*>(modal))
                    messages << box->text();
                modal->close();
            }
        });
        closer.start();
    }

    void TearDown() override
    {
        destroyWindow();
        closer.stop();
    }

    RaVuZurovi* build()
    {
        destroyWindow();
        window = new RaVuZurovi(nullptr);
        return window;
    }

    void destroyWindow()
    {
        if (!window)
            return;
        destroyMainWindow(window);
        window = nullptr;
    }

    QStringList commands() const
    {
        return QString::fromUtf8(readFile(dir.file("commands.log"))).split('\n', Qt::SkipEmptyParts);
    }

    ScratchDir dir;
    ScopedEnv commandLog{"MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8()};
    ScopedEnv tty{"MOULDMON_TTY", dir.file("no-board").toUtf8()};
    QTimer closer;
    QStringList messages; // texts of the message boxes confirmed so far
    RaVuZurovi* window = nullptr;
};

TEST_F(MainWindowTest, ConstructionLeavesFoldersTimersAndTheStartEntry)
{
    writeFile(dir.file("vez_net/workspace/count.ini"),
              "[General]\nlist_allnum=5, 6\nlist_failnum=1\ngSyncNGNum=7\nlist_allcyclenum=3, 3, 3\n"
              "list_failcyclenum=0\ngSyncNGcycleNum=2\n");
    editParams([](WizardPara& p) {
        p.screenOffTime = 30;
        p.autoLogoutTime = 20;
    });
    RaVuZurovi* w = build();

    EXPECT_EQ(gpWin, w);
    EXPECT_EQ(gShowW, w->width());
    EXPECT_EQ(gShowH, w->height());
    for (const char* folder : {"RECORD", "ResStatistics", "vez_net/workspace"})
        EXPECT_TRUE(QFileInfo(dir.file(folder)).isDir()) << folder;
    for (int c = 1; c <= numCamera; ++c) {
        for (int d = 1; d <= 8; ++d) {
            for (const QString& f : {QString("alarmimage/camera%1/detect%2/NG").arg(c).arg(d),
                                     QString("alarmimage/camera%1/detect%2/OK").arg(c).arg(d),
                                     QString("cammer%1%2").arg(c).arg(d), QString("originalimage/cammer%1%2").arg(c).arg(d)})
                EXPECT_TRUE(QFileInfo(dir.file(f)).isDir()) << qPrintable(f);
        }
    }
    EXPECT_FALSE(QFileInfo(dir.file(QString("cammer%1%2").arg(numCamera + 1).arg(1))).exists());
    EXPECT_EQ(w->mouldMachine().state().currentCamera, numCamera == 1 ? 0 : numCamera);

    // Timers as the construction leaves them.
    EXPECT_TRUE(w->mouldMachine().state().cycleTimer->isSingleShot());
    EXPECT_TRUE(w->mouldMachine().state().cycleTimer->isActive());
    EXPECT_EQ(w->mouldMachine().state().cycleTimer->interval(), 5);
    EXPECT_TRUE(w->dateCheckTimer->isActive());
    EXPECT_EQ(w->dateCheckTimer->interval(), 60000);
    EXPECT_TRUE(w->mouldMachine().state().fpsTimer->isActive());
    EXPECT_EQ(w->mouldMachine().state().fpsTimer->interval(), 1000);
    EXPECT_TRUE(w->mouldMachine().state().lcdTimer->isActive());
    EXPECT_EQ(w->mouldMachine().state().lcdTimer->interval(), 30000);
    EXPECT_FALSE(w->logoutTimer->isActive());
    EXPECT_TRUE(w->mouldMachine().state().clearAlarmTimer->isSingleShot());
    for (QTimer* t : {w->mouldMachine().state().resultShowTimer, w->mouldMachine().state().inputTimeoutTimer, w->mouldMachine().state().ngOutputTimer, w->mouldMachine().state().clampLockTimer,
                      w->mouldMachine().state().ejectLockTimer, w->mouldMachine().state().reserveOutputTimer, w->mouldMachine().state().delayOutput3Timer, w->zoomButtonsTimer})
        EXPECT_FALSE(t->isActive());

    // Start values and what the start wrote.
    EXPECT_EQ(w->mouldMachine().state().runState, RunState::Detecting);
    EXPECT_EQ(w->mouldMachine().state().resultState, ResultState::None);
    EXPECT_EQ(w->mouldMachine().state().cyclePhase, 3);
    EXPECT_EQ(w->mouldMachine().state().pendingPoint, gDNum);
    EXPECT_EQ(w->recordDate, today());
    EXPECT_EQ(readFile(dir.file("time.txt")), today().toLatin1());
    EXPECT_EQ(recordRows(dir.file("RECORD.db")),
              QStringList{gaLanStr[156][gLan] + "|" + gaLanStr[150][gLan].arg(numCamera)});
    ASSERT_NE(gpControlIO, nullptr);
    EXPECT_TRUE(w->modbusServer->isListening());
    EXPECT_TRUE(w->httpApiServer->isListening());
    EXPECT_NE(gpSaveFialImageThread, nullptr);
    EXPECT_TRUE(w->dbIn.isOpen());
    EXPECT_TRUE(ScreenPages::exists(*w, ScreenPages::Settings));
    EXPECT_FALSE(ScreenPages::visible(*w, ScreenPages::Settings));

    // Counters from count.ini: short lists leave the other cameras at 0.
    EXPECT_EQ(gAllNum[0], 5);
    EXPECT_EQ(gAllNum[1], 6);
    EXPECT_EQ(gAllNum[2], 0);
    EXPECT_EQ(gFailNum[0], 1);
    EXPECT_EQ(gAllCycleNum[2], 3);
    EXPECT_EQ(gSyncNGNum, 7);
    EXPECT_EQ(gSyncNGCycleNum, 2);

    // Nothing was restored, so nothing was synced or rebooted.
    EXPECT_FALSE(commands().contains("reboot"));
}

TEST_F(MainWindowTest, MissingDatabaseIsRestoredThenSyncedAndRebooted)
{
    for (const char* file : {"PARAM.db", "RECORD.db"}) {
        QFile::remove(dir.file("commands.log"));
        ASSERT_TRUE(QFile::remove(dir.file(file)));
        build();
        EXPECT_TRUE(QFile::exists(dir.file(file))) << file;
        const QStringList log = commands();
        const int sync = log.indexOf("sync");
        EXPECT_GE(sync, 0) << file;
        EXPECT_GT(log.indexOf("reboot"), sync) << file;
        // The restored copy is a real database again.
        EXPECT_TRUE(window->dbIn.isOpen());
    }
    // The restored record holds the start-up entry.
    EXPECT_EQ(recordRows(dir.file("RECORD.db")).size(), 1);
}

TEST_F(MainWindowTest, FailedRestoreShowsTheErrorAndDoesNotReboot)
{
    const struct {
        const char* working;
        const char* copy;
    } cases[] = {{"PARAM.db", "paraGroup/default/PARAM.db"}, {"RECORD.db", "RECORDNULL.db"}};
    for (const auto& c : cases) {
        QFile::remove(dir.file("commands.log"));
        ASSERT_TRUE(QFile::remove(dir.file(c.working)));
        ASSERT_TRUE(QFile::remove(dir.file(c.copy)));
        build();
        EXPECT_FALSE(commands().contains("reboot")) << c.working;
        EXPECT_FALSE(commands().contains("sync")) << c.working;
        // No empty database file takes the missing one's place, so the next start restores again.
        EXPECT_FALSE(QFile::exists(dir.file(c.working))) << c.working;
        destroyWindow();
        writeApplicationDefaults(dir.path(), nullptr);
    }
}

// ---- start-up on damaged, empty, table-less, held databases and damaged default copies ----

// A working database of the application directory: its template and one of the tables it holds.
struct StartDatabase
{
    const char* file;
    const char* templ;
    const char* table;
    bool parameters; // the monitor cannot run without it
};
const StartDatabase kStartDatabases[] = {
    {"PARAM.db", "paraGroup/default/PARAM.db", "cammer3", true},
    {"SN.db", "paraGroup/default/SN.db", "sysparam", true},
    {"RECORD.db", "RECORDNULL.db", "RECORD", false},
    {"ResStatistics.db", "ResStatisticsNULL.db", "resstatistics", false},
};

bool hasTable(const QString& path, const QString& table)
{
    bool found = false;
    withDatabase(path, [&](QSqlDatabase& db) {
        found = db.tables().contains(table, Qt::CaseInsensitive);
        return true;
    });
    return found;
}

bool dropTable(const QString& path, const QString& table)
{
    return withDatabase(path, [&](QSqlDatabase& db) { return QSqlQuery(db).exec("DROP TABLE " + table); });
}

class StartUpTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        MainWindowTest::TearDown();
        forgetCameraManager();
        DatabaseStart::busyWaitMs = 30000;
    }

    // SN.db is read by a fresh camera manager at each start.
    static void forgetCameraManager()
    {
        delete CameraManager::_instance;
        CameraManager::_instance = nullptr;
    }

    RaVuZurovi* start()
    {
        destroyWindow();
        forgetCameraManager();
        QFile::remove(dir.file("commands.log"));
        messages.clear();
        RaVuZurovi* w = build();
        w->show();
        // The window stands: its first passes run and what the start found is told.
        QTest::qWait(300);
        return w;
    }

    QStringList kept(const QString& file) const
    {
        QStringList names = QDir(dir.path()).entryList({file + ".damaged-*"}, QDir::Files, QDir::Name);
        return names.filter(QRegularExpression("\\.damaged-[0-9-]+$"));
    }

    // Clamping is prohibited on the wire (output 0 active, its idle level taken into account).
    static bool clampProhibited()
    {
        return gpControlIO && gpWPara && (gpControlIO->IOState(1, 0) != 0) != (gpWPara->outInitState[0] != 0);
    }

    // The monitor runs without its parameters as an operator sees it: detection stopped,
    // clamping prohibited, and the main screen says so, naming the given texts (the start's
    // message confirmed). The log's hold names the file and why (cause).
    void expectHeld(RaVuZurovi* w, const QStringList& named, const QString& cause)
    {
        EXPECT_TRUE(w->mouldMachine().state().withoutParameters);
        EXPECT_EQ(w->mouldMachine().state().withoutParametersCause, cause);
        EXPECT_EQ(w->mouldMachine().state().runState, RunState::Stopped);
        EXPECT_TRUE(clampProhibited());
        ASSERT_NE(w->parametersWarning, nullptr);
        // Once the start's message is confirmed, the main screen still says it.
        if (gpWarnBox && gpWarnBox->isVisible()) {
            EXPECT_TRUE(pressOnScreen(gpWarnBox->confirmButton()));
        }
        EXPECT_FALSE(gpWarnBox && gpWarnBox->isVisible());
        EXPECT_TRUE(shownOnScreen(w->parametersWarning)) << "the warning stands on the main screen";
        EXPECT_TRUE(w->parametersWarning->text().contains(gaLanStr[753][gLan]));
        for (const QString& text : named)
            EXPECT_TRUE(w->parametersWarning->text().contains(text)) << qPrintable(text) << " | "
                                                                       << qPrintable(w->parametersWarning->text());
    }

    // A normal monitor: detection runs and nothing is told.
    void expectRunning(RaVuZurovi* w)
    {
        EXPECT_FALSE(w->mouldMachine().state().withoutParameters);
        EXPECT_EQ(w->mouldMachine().state().runState, RunState::Detecting);
        EXPECT_EQ(w->parametersWarning, nullptr);
    }

    // What the start told in the message box (it waits for no one).
    QString told() const { return gpWarnBox && gpWarnBox->isVisible() ? gpWarnBox->text() : QString(); }
};

TEST_F(StartUpTest, DamagedDatabaseIsKeptBesideAndStartsAgainFromItsDefault)
{
    // Each database with its bytes damaged, cut to zero bytes, or without its own table: it is
    // kept aside as it was, and a sound copy of its template takes its place. Parameters and
    // camera order then restart the machine; the record and the statistics start again with a
    // record entry.
    enum Fault { Damaged, ZeroBytes, TableMissing };
    for (const StartDatabase& db : kStartDatabases) {
        for (Fault fault : {Damaged, ZeroBytes, TableMissing}) {
            SCOPED_TRACE(std::string(db.file) + " fault " + std::to_string(fault));
            destroyWindow();
            ASSERT_TRUE(writeApplicationDefaults(dir.path(), nullptr));
            for (const QString& name : kept(db.file))
                QFile::remove(dir.file(name));
            const QString path = dir.file(db.file);
            if (fault == Damaged)
                ASSERT_TRUE(damageDatabase(path));
            else if (fault == ZeroBytes)
                ASSERT_TRUE(writeFile(path, QByteArray()));
            else
                ASSERT_TRUE(dropTable(path, db.table));
            const QByteArray before = readFile(path);

            start();
            const QStringList keptNames = kept(db.file);
            ASSERT_EQ(keptNames.size(), 1) << "the file is kept, never deleted";
            EXPECT_EQ(readFile(dir.file(keptNames[0])), before);
            EXPECT_EQ(integrityOf(path), "ok");
            EXPECT_TRUE(hasTable(path, db.table));
            const QStringList log = commands();
            if (db.parameters) {
                EXPECT_TRUE(messages.contains(gaLanStr[160][1]) || messages.contains(gaLanStr[160][gLan]))
                    << qPrintable(messages.join(" | "));
                EXPECT_GE(log.indexOf("sync"), 0);
                EXPECT_GT(log.indexOf("reboot"), log.indexOf("sync"));
            } else {
                EXPECT_FALSE(log.contains("reboot"));
                const QStringList record = recordTexts(dir.file("RECORD.db"));
                EXPECT_TRUE(record.contains(gaLanStr[732][gLan].arg(db.file, keptNames[0])))
                    << qPrintable(record.join(" | "));
                expectRunning(window);
            }
        }
    }
}

TEST_F(StartUpTest, DamagedOrMissingDefaultIsNeverCopiedAndTwoStartsAskNoReboot)
{
    // The working database damaged or missing and its default copy damaged or missing: nothing
    // is copied and nothing restarts, start after start; the operator is told which files are
    // damaged and where the kept copy is. Without its parameters or camera order the monitor
    // judges nothing and keeps clamping prohibited, and its main screen keeps saying why; the
    // log's hold names every file it cannot use (the parameters and the camera order together).
    enum Copy { DamagedCopy, MissingCopy };
    const struct {
        QVector<int> databases; // each damaged or missing alike, its default alike
        bool workingDamaged;    // else missing
        Copy copy;
        const char* cause;      // the hold's cause in the log; none while the monitor runs
    } cases[] = {
        {{0}, true, DamagedCopy, "PARAM.db unusable"},
        {{0}, false, DamagedCopy, "PARAM.db unusable"},
        {{0}, true, MissingCopy, "PARAM.db unusable"},
        {{1}, true, DamagedCopy, "SN.db unusable"},
        {{1}, false, MissingCopy, "SN.db unusable"},
        {{2}, true, DamagedCopy, nullptr},
        {{3}, true, DamagedCopy, nullptr},
        {{0, 1}, true, DamagedCopy, "PARAM.db unusable, SN.db unusable"},
    };
    for (const auto& c : cases) {
        QStringList files;
        for (int d : c.databases)
            files << kStartDatabases[d].file;
        SCOPED_TRACE(files.join(" and ").toStdString() + (c.workingDamaged ? " damaged" : " missing") +
                     (c.copy == DamagedCopy ? ", the default damaged" : ", the default missing"));
        destroyWindow();
        ASSERT_TRUE(writeApplicationDefaults(dir.path(), nullptr));
        QMap<int, QByteArray> working, copy;
        for (int d : c.databases) {
            const StartDatabase& db = kStartDatabases[d];
            for (const QString& name : kept(db.file))
                QFile::remove(dir.file(name));
            const QString path = dir.file(db.file);
            const QString templ = dir.file(db.templ);
            if (c.workingDamaged)
                ASSERT_TRUE(damageDatabase(path));
            else
                ASSERT_TRUE(QFile::remove(path));
            if (c.copy == DamagedCopy)
                ASSERT_TRUE(damageDatabase(templ));
            else
                ASSERT_TRUE(QFile::remove(templ));
            working[d] = readFile(path);
            copy[d] = readFile(templ);
        }

        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE("start " + std::to_string(run));
            RaVuZurovi* w = start();
            EXPECT_FALSE(commands().contains("reboot")) << qPrintable(commands().join(" "));
            QStringList named;
            for (int d : c.databases) {
                const StartDatabase& db = kStartDatabases[d];
                const QString templ = dir.file(db.templ);
                EXPECT_EQ(QFile::exists(templ), c.copy == DamagedCopy) << db.file;
                EXPECT_EQ(readFile(templ), copy[d]) << "the default is left as it is";
                const QStringList keptNames = kept(db.file);
                ASSERT_EQ(keptNames.size(), c.workingDamaged ? 1 : 0) << "one kept copy, from the first start";
                if (c.workingDamaged) {
                    EXPECT_EQ(readFile(dir.file(keptNames[0])), working[d]);
                }
                named << db.file << QDir::cleanPath(db.templ) << keptNames;
                if (db.parameters) {
                    EXPECT_FALSE(QFile::exists(dir.file(db.file))) << "no empty database takes the missing one's place";
                }
            }
            // Told at each start that finds the damaged default needed (a statistics day made
            // from scratch at the first start needs none at the second).
            if (c.cause || files.contains("RECORD.db") || run == 1) {
                for (const QString& text : named)
                    EXPECT_TRUE(told().contains(text)) << qPrintable(text) << " | " << qPrintable(told());
            }
            if (c.cause)
                expectHeld(w, named, c.cause);
            else
                expectRunning(w);
        }
    }
}

TEST_F(StartUpTest, ADatabaseHeldLongerThanSQLitesWaitIsWaitedForAndUsed)
{
    // Another program holds each database under an exclusive lock for 6 s when the monitor
    // starts: the start waits for it and runs on it as it is.
    writeFile(dir.file("vez_net/workspace/count.ini"), "[General]\nlist_allnum=5\n");
    for (const StartDatabase& db : kStartDatabases) {
        SCOPED_TRACE(db.file);
        destroyWindow();
        ASSERT_TRUE(writeApplicationDefaults(dir.path(), nullptr));
        editParams([](WizardPara& p) { p.screenOffTime = 30; });
        addRecordRow(dir.file("RECORD.db"), "kept entry");
        const QByteArray before = readFile(dir.file(db.file));
        LockHolder lock(dir.file(db.file), 6000);
        ASSERT_TRUE(lock.ok);
        RaVuZurovi* w = start();
        lock.release();
        EXPECT_TRUE(kept(db.file).isEmpty()) << "busy is no damage";
        EXPECT_FALSE(commands().contains("reboot"));
        EXPECT_EQ(gpWPara->screenOffTime, 30) << "the stored parameters are used";
        EXPECT_TRUE(recordTexts(dir.file("RECORD.db")).contains("kept entry"));
        if (db.file != QString("RECORD.db") && db.file != QString("ResStatistics.db")) {
            EXPECT_EQ(readFile(dir.file(db.file)), before);
        }
        expectRunning(w);
        EXPECT_TRUE(told().isEmpty()) << qPrintable(told());
    }
}

TEST_F(StartUpTest, ADatabaseHeldForTheWholeWaitIsLeftAsItIsAndTold)
{
    // Another program holds each database under an exclusive lock and never lets go while the
    // monitor starts (which waits 6 s for it): the file is left as it is, never set aside nor
    // replaced, the operator is told, and without its parameters or camera order the monitor
    // judges nothing. The statistics saved later do not overwrite the day's stored counts.
    DatabaseStart::busyWaitMs = 6000;
    for (const StartDatabase& db : kStartDatabases) {
        SCOPED_TRACE(db.file);
        destroyWindow();
        ASSERT_TRUE(writeApplicationDefaults(dir.path(), nullptr));
        ASSERT_TRUE(withDatabase(dir.file("ResStatistics.db"), [](QSqlDatabase& d) {
            return QSqlQuery(d).exec("UPDATE resstatistics SET value1 = '7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 '");
        }));
        const QByteArray before = readFile(dir.file(db.file));
        LockHolder lock(dir.file(db.file), -1);
        ASSERT_TRUE(lock.ok);
        RaVuZurovi* w = start();
        EXPECT_TRUE(kept(db.file).isEmpty()) << "busy is no damage";
        EXPECT_FALSE(commands().contains("reboot"));
        const QString text = gaLanStr[752][gLan].arg(db.file);
        EXPECT_TRUE(told().contains(text)) << qPrintable(told());
        if (db.parameters)
            expectHeld(w, {text}, db.file + QString(" held by another program"));
        else
            expectRunning(w);
        lock.release();
        if (db.file == QString("ResStatistics.db")) {
            w->AddStatistics();
            gpResStatisticsParam->saveNow();
        }
        EXPECT_EQ(readFile(dir.file(db.file)), before) << "left as it was";
    }
}

TEST_F(StartUpTest, ParametersHeldForTheWholeWaitLeaveTheBoardOnTheKeptContactTypes)
{
    // Output 0 is a close contact on this machine: a start that reads the parameters keeps their
    // contact types in the application directory.
    DatabaseStart::busyWaitMs = 1000;
    destroyWindow();
    ASSERT_TRUE(writeApplicationDefaults(dir.path(), nullptr));
    editParams([](WizardPara& p) { p.outInitState[0] = 1; });
    start();
    const QString keptFile = dir.file(BoardSetup::kFile);
    BoardSetup kept;
    ASSERT_TRUE(BoardSetup::recall(keptFile, &kept));
    EXPECT_EQ(kept.contacts[0], 1);
    const QByteArray keptText = readFile(keptFile);

    // Another program holds the parameters for the whole wait: the monitor runs on start values
    // that say nothing of this machine, and the board stays on the kept contact types with
    // clamping prohibited (output 0's contact open); the start values are not kept.
    LockHolder lock(dir.file("PARAM.db"), -1);
    ASSERT_TRUE(lock.ok);
    RaVuZurovi* w = start();
    EXPECT_TRUE(w->mouldMachine().state().withoutParameters);
    EXPECT_EQ(gpWPara->outInitState[0], 0);
    EXPECT_EQ(gpControlIO->IOState(1, 0), 0) << "clamping prohibited on the close contact";
    EXPECT_EQ(readFile(keptFile).toStdString(), keptText.toStdString()) << "the start values are not kept";
    lock.release();
}

TEST_F(StartUpTest, CopiesCutOffByAKillAreRemovedAtTheNextStartAndNothingElse)
{
    // A kill during a template copy leaves the copy's temporary file beside the working
    // database; the next start removes those of every working database and touches nothing else,
    // not even such a file that a live writer holds.
    destroyWindow();
    ASSERT_TRUE(writeApplicationDefaults(dir.path(), nullptr));
    QStringList leftovers;
    QStringList others = {".count.ini.part-1", "vez_net/workspace/.count.ini.part-2", "RECORD/.2024-06-01.db.part-3"};
    for (const StartDatabase& db : kStartDatabases) {
        const QString name = db.file;
        leftovers << "." + name + ".part-" + QUuid::createUuid().toString(QUuid::WithoutBraces)
                  << "." + name + ".part-4-journal";
        others << name + ".part-5" << "." + name + ".partial" << "." + name + "x.part-6";
        if (QFileInfo(db.templ).path() != ".")  // beside the default copy
            others << QFileInfo(db.templ).path() + "/." + name + ".part-7";
    }
    // One is filled by a live writer of another program, which holds it locked: left to it.
    const QString live = ".PARAM.db.part-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    others << live;
    for (const QString& name : leftovers + others)
        ASSERT_TRUE(writeFile(dir.file(name), name.toUtf8()));
    const int writer = ::open(QFile::encodeName(dir.file(live)).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    ASSERT_TRUE(QDir().mkpath(dir.file(".PARAM.db.part-folder")));
    QMap<QString, QByteArray> databases;
    for (const StartDatabase& db : kStartDatabases)
        databases.insert(db.file, readFile(dir.file(db.file)));

    RaVuZurovi* w = start();
    ::close(writer);
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(dir.file(name))) << qPrintable(name);
    for (const QString& name : others)
        EXPECT_EQ(readFile(dir.file(name)), name.toUtf8()) << qPrintable(name);
    EXPECT_TRUE(QFileInfo(dir.file(".PARAM.db.part-folder")).isDir());
    EXPECT_EQ(readFile(dir.file("PARAM.db")), databases.value("PARAM.db"));
    EXPECT_EQ(readFile(dir.file("SN.db")), databases.value("SN.db"));
    EXPECT_TRUE(kept("PARAM.db").isEmpty());
    EXPECT_FALSE(commands().contains("reboot"));
    expectRunning(w);
}

TEST_F(StartUpTest, TemplateCopiesAreWrittenThroughBeforeTheyTakeTheirName)
{
    // At start and at the day's roll-over the empty record and statistics day are copied through
    // a temporary file that is flushed before its rename: never a part of a copy under the name.
    tracing = true;
    for (const char* file : {"RECORD.db", "ResStatistics.db"}) {
        SCOPED_TRACE(file);
        destroyWindow();
        ASSERT_TRUE(writeApplicationDefaults(dir.path(), nullptr));
        ASSERT_TRUE(damageDatabase(dir.file(file)));
        trace().clear();
        start();
        EXPECT_TRUE(writtenThrough(dir.file(file))) << qPrintable(trace().join("\n"));
    }
    // The day's roll-over of the record.
    RaVuZurovi* w = window;
    w->recordDate = "2001-02-03";
    trace().clear();
    w->SlotCheckDate();
    EXPECT_TRUE(QFile::exists(dir.file("RECORD/2001-02-03.db")));
    EXPECT_TRUE(writtenThrough(dir.file("RECORD.db"))) << qPrintable(trace().join("\n"));
    // The statistics day's roll-over.
    destroyWindow();
    StatisticsClock::set(QDateTime(QDate(2024, 6, 3), QTime(12, 0)));
    writeFile(dir.file("restime.txt"), QByteArray::number(QDateTime(QDate(2024, 6, 1), QTime(8, 0)).toSecsSinceEpoch()));
    editParams([](WizardPara& p) { p.useStatistics = 1; });
    start();
    trace().clear();
    gpResStatisticsParam->saveNow();
    QMetaObject::invokeMethod(gpResStatisticsParam->database, "checkDate", Qt::BlockingQueuedConnection);
    StatisticsClock::set(QDateTime());
    EXPECT_TRUE(QFile::exists(dir.file("ResStatistics/2024-06-01.db")));
    EXPECT_TRUE(writtenThrough(dir.file("ResStatistics.db"))) << qPrintable(trace().join("\n"));
    tracing = false;
}

TEST_F(MainWindowTest, RecordEntriesKeepTheirTextLevelAndOrder)
{
    RaVuZurovi* w = build();
    const QString quoted = "Template 'A' \"front\"'); DROP TABLE RECORD; --";
    w->loginLevel = 2;
    w->InsertRecord(quoted);
    w->loginLevel = 1;
    w->InsertRecord("second");
    w->loginLevel = 7;
    w->InsertRecord("second");

    const QStringList rows = recordRows(dir.file("RECORD.db"), true);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[1].endsWith(gaLanStr[154][gLan] + "|" + quoted));
    EXPECT_TRUE(rows[2].endsWith(gaLanStr[155][gLan] + "|second"));
    EXPECT_TRUE(rows[3].endsWith(gaLanStr[156][gLan] + "|second"));
    EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d\\d\\|").match(rows[1]).hasMatch()) << qPrintable(rows[1]);

    // Cleared today; flushed connections open again for the next entry.
    w->ClearRecord();
    EXPECT_TRUE(recordRows(dir.file("RECORD.db")).isEmpty());
    w->FLushAll();
    EXPECT_FALSE(w->dbIn.isOpen());
    EXPECT_FALSE(w->dbRecord.isOpen());
    w->InsertRecord("after flush");
    EXPECT_EQ(recordRows(dir.file("RECORD.db")).size(), 1);
}

TEST_F(MainWindowTest, EntryThatCannotBeStoredIsLogged)
{
    RaVuZurovi* w = build();
    w->FLushAll();
    ASSERT_TRUE(QFile::remove(dir.file("RECORD.db")));
    MessageCapture log;
    w->InsertRecord("entry without a record file");
    EXPECT_TRUE(log.contains("record entry lost: entry without a record file")) << qPrintable(log.messages().join('\n'));
    EXPECT_FALSE(QFile::exists(dir.file("RECORD.db")));
}

TEST_F(MainWindowTest, DayRollOverStoresTheEndedDayWithoutOverwriting)
{
    RaVuZurovi* w = build();
    w->InsertRecord("last of the old day");
    w->recordDate = "2020-01-01";
    w->SlotCheckDate();

    const QString stored = dir.file("RECORD/2020-01-01.db");
    EXPECT_EQ(recordRows(stored).size(), 2);
    EXPECT_TRUE(recordRows(dir.file("RECORD.db")).isEmpty());
    EXPECT_EQ(w->recordDate, today());
    EXPECT_EQ(readFile(dir.file("time.txt")), today().toLatin1());
    w->InsertRecord("first of the new day");
    EXPECT_EQ(recordRows(dir.file("RECORD.db")).size(), 1);

    // The same day again (clock set back): the stored file keeps its rows and gains the new ones.
    w->recordDate = "2020-01-01";
    w->SlotCheckDate();
    QStringList rows = recordRows(stored);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[1].endsWith("|last of the old day"));
    EXPECT_TRUE(rows[2].endsWith("|first of the new day"));

    // Same day: nothing moves.
    w->InsertRecord("today");
    w->SlotCheckDate();
    EXPECT_EQ(recordRows(dir.file("RECORD.db")).size(), 1);
}

TEST_F(MainWindowTest, StartOnALaterDayStoresTheOldRecordBeforeTheStartEntry)
{
    addRecordRow(dir.file("RECORD.db"), "yesterday's entry");
    writeFile(dir.file("time.txt"), "2021-03-04");
    build();
    EXPECT_EQ(recordRows(dir.file("RECORD/2021-03-04.db")), QStringList{"x|yesterday's entry"});
    const QStringList rows = recordRows(dir.file("RECORD.db"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].endsWith(gaLanStr[150][gLan].arg(numCamera)));
}

TEST_F(MainWindowTest, DayFileThatHoldsNoDayIsTakenAsToday)
{
    addRecordRow(dir.file("RECORD.db"), "kept");
    writeFile(dir.file("time.txt"), "../../escape");
    RaVuZurovi* w = build();
    EXPECT_EQ(w->recordDate, today());
    EXPECT_EQ(readFile(dir.file("time.txt")), today().toLatin1());
    EXPECT_EQ(recordRows(dir.file("RECORD.db")).size(), 2);
    EXPECT_TRUE(QDir(dir.file("RECORD")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.file("../escape.db")));
}

TEST_F(MainWindowTest, CountersAreClampedOnLoadAndWrittenInFull)
{
    RaVuZurovi* w = build();
    writeFile(dir.file("vez_net/workspace/count.ini"),
              "[General]\n"
              "list_allnum=100000000, 100000001, -1, abc, 4, 5, 6, 7, 8, 9\n"
              "list_failnum=3\n"
              "gSyncNGNum=-5\n"
              "list_allcyclenum=\n"
              "list_failcyclenum=2, 2\n"
              "gSyncNGcycleNum=123456789012\n");
    gAllCycleNum[3] = 99;
    w->CountRead();
    const int all[8] = {100000000, 0, 0, 0, 4, 5, 6, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(gAllNum[i], all[i]) << i;
    EXPECT_EQ(gFailNum[0], 3);
    EXPECT_EQ(gFailNum[1], 0);
    EXPECT_EQ(gAllCycleNum[3], 0);
    EXPECT_EQ(gFailCycleNum[1], 2);
    EXPECT_EQ(gSyncNGNum, -5);  // the totals are taken as they are

    // A reset of the point counters (as the Modbus reset does) keeps the cycle counters.
    for (int i = 0; i < 8; ++i)
        gAllNum[i] = gFailNum[i] = 0;
    gFailCycleNum[7] = 11;
    gSyncNGCycleNum = 42;
    w->CountWrite();
    const QString text = QString::fromUtf8(readFile(dir.file("vez_net/workspace/count.ini")));
    EXPECT_TRUE(text.contains("list_allnum=0, 0, 0, 0, 0, 0, 0, 0")) << qPrintable(text);
    EXPECT_TRUE(text.contains("list_failcyclenum=2, 2, 0, 0, 0, 0, 0, 11")) << qPrintable(text);
    EXPECT_TRUE(text.contains("gSyncNGcycleNum=42")) << qPrintable(text);
    EXPECT_TRUE(text.contains("gSyncNGNum=-5")) << qPrintable(text);

    for (int i = 0; i < 8; ++i)
        gFailCycleNum[i] = -1;
    w->CountRead();
    EXPECT_EQ(gFailCycleNum[1], 2);
    EXPECT_EQ(gFailCycleNum[7], 11);
    EXPECT_EQ(gAllNum[0], 0);
    EXPECT_EQ(gSyncNGCycleNum, 42);
}

TEST_F(MainWindowTest, StatisticsRecordCarriesOneFlagPerCamera)
{
    RaVuZurovi* w = build();
    QSignalSpy spy(w, &RaVuZurovi::sendRecord);
    w->mouldMachine().state().currentDetect = 1;
    // The hour comes from the statistics clock, set apart from the wall clock's hour.
    const int hour = (QTime::currentTime().hour() + 7) % 24;
    StatisticsClock::set(QDateTime(QDate(2024, 5, 9), QTime(hour, 30)));
    w->AddStatistics();
    StatisticsClock::set(QDateTime());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 1);
    EXPECT_EQ(spy[0][1].toInt(), hour);
    EXPECT_EQ(spy[0][2].value<QList<bool>>().size(), numCamera);
}

TEST_F(MainWindowTest, TouchesRestartLogoutAndScreenOffAndWakeTheScreen)
{
    editParams([](WizardPara& p) {
        p.screenOffTime = 40;
        p.autoLogoutTime = 25;
    });
    RaVuZurovi* w = build();
    QPushButton* button = new QPushButton("b", w);
    button->setGeometry(100, 100, 80, 40);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    // With simulated cameras the very first press of the process only notes its time.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(400, 400));
    w->mouldMachine().state().lcdTimer->stop();
    QTest::qWait(20);  // presses closer than 10 ms count as one
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(w->logoutTimer->isActive());
    EXPECT_EQ(w->logoutTimer->interval(), 25000);
    EXPECT_TRUE(w->mouldMachine().state().lcdTimer->isActive());
    EXPECT_EQ(w->mouldMachine().state().lcdTimer->interval(), 40000);

    // Logout and screen-off.
    w->loginLevel = 2;
    w->TimerLogout();
    EXPECT_EQ(w->loginLevel, 0);
    EXPECT_FALSE(w->logoutTimer->isActive());
    w->TimerLCD();
    EXPECT_EQ(w->lcdOff, 1);
    EXPECT_FALSE(w->mouldMachine().state().lcdTimer->isActive());

    // A press on the dark screen only lights it; the button under it does not react.
    QTest::qWait(20);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(w->lcdOff, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(w->logoutTimer->isActive());
    EXPECT_TRUE(w->mouldMachine().state().lcdTimer->isActive());

    QTest::qWait(20);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
}

TEST_F(MainWindowTest, DelaysOfZeroStartNoIdleTimer)
{
    editParams([](WizardPara& p) {
        p.screenOffTime = 0;
        p.autoLogoutTime = 0;
    });
    RaVuZurovi* w = build();
    EXPECT_FALSE(w->mouldMachine().state().lcdTimer->isActive());
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::qWait(20);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_FALSE(w->mouldMachine().state().lcdTimer->isActive());
    EXPECT_FALSE(w->logoutTimer->isActive());
}

TEST_F(MainWindowTest, PressElsewhereClosesTheKeypadAndADestroyedKeypadIsReplaced)
{
    RaVuZurovi* w = build();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(gpNumPad->parentWidget(), w);
    gpNumPad->show();
    QTest::qWait(20);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(gShowW - 10, gShowH - 10));
    EXPECT_FALSE(gpNumPad->isVisible());

    NumberInput* old = gpNumPad;
    delete old;
    EXPECT_NE(gpNumPad, nullptr);
    EXPECT_NE(gpNumPad, old);
    NumCharInput* oldChar = gpNumCharPad;
    delete oldChar;
    EXPECT_NE(gpNumCharPad, nullptr);
    EXPECT_NE(gpNumCharPad, oldChar);
}

TEST_F(MainWindowTest, LongPressOnSimulatedCamerasRunsTheCalibrationToolThenReboots)
{
    RaVuZurovi* w = build();
    if (!CameraManager::_instance)
        CameraManager::_instance = new CameraManager;
    MApplication* app = MApplication::_instance;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QPoint at(400, 400);

    // Real cameras: holding a finger starts nothing.
    CameraManager::_instance->noRealCamera = false;
    QTest::qWait(20);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(app->longPressTimer->isActive());
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);

    // Simulated cameras: the first press of the process is only noted; a later one, held for
    // 5 s, arms the calibration and the release starts it.
    CameraManager::_instance->noRealCamera = true;
    QTest::qWait(20);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(app->longPressTimer->isActive());
    QTest::qWait(20);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(app->longPressTimer->isActive());
    EXPECT_EQ(app->longPressTimer->interval(), 5000);
    QMetaObject::invokeMethod(app->longPressTimer, "timeout", Qt::DirectConnection);
    EXPECT_FALSE(app->longPressTimer->isActive());
    EXPECT_TRUE(app->calibrationArmed);
    EXPECT_FALSE(commands().contains("./tsc"));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(app->calibrationArmed);
    const QStringList log = commands();
    EXPECT_GE(log.indexOf("./tsc"), 0);
    EXPECT_GT(log.indexOf("reboot"), log.indexOf("./tsc"));
    EXPECT_FALSE(w->dbIn.isOpen());  // flushed before the reboot

    CameraManager::_instance->noRealCamera = false;
}

TEST_F(MainWindowTest, FileCamerasGetViewsFoldersAndPictureSlots)
{
    const QString buildDir = QStringLiteral(MOULDMON_BUILD_DIR);
    if (QDir(buildDir + "/Plugins/Cameras").entryList({"*.so"}, QDir::Files).isEmpty())
        GTEST_SKIP() << "file camera plug-in not built";

    for (int n : {1, 2}) {
        const QString cams = dir.file(QString("cams%1").arg(n));
        for (int c = 0; c < n; ++c) {
            QImage frame(64, 48, QImage::Format_Grayscale8);
            frame.fill(100 + c);
            const QString folder = QString("%1/FILECAM-%2").arg(cams).arg(c + 1, 4, 10, QChar('0'));
            QDir().mkpath(folder);
            ASSERT_TRUE(frame.save(folder + "/frame.png"));
        }
        ScopedEnv camsEnv("MOULDMON_FILECAM_DIR", cams.toUtf8());
        delete CameraManager::_instance;  // a fresh manager finds the cameras of this folder
        CameraManager::_instance = nullptr;
        CameraManager::pluginRoot = buildDir;
        RaVuZurovi* w = build();

        EXPECT_EQ(numCamera, n);
        EXPECT_EQ(w->mouldMachine().state().currentCamera, n == 1 ? 0 : n);
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(w->cameraViews[c] != nullptr, c < n) << c;
        for (int c = 1; c <= n; ++c) {
            EXPECT_TRUE(QFileInfo(dir.file(QString("alarmimage/camera%1/detect8/OK").arg(c))).isDir());
            EXPECT_TRUE(QFileInfo(dir.file(QString("cammer%1%2").arg(c).arg(8))).isDir());
            EXPECT_EQ(w->alarmFolders[c - 1][7][0].path(), QString("./alarmimage//camera%1//detect8//NG").arg(c));
            EXPECT_NE(gpFailImage[c - 1][7][1], nullptr);
        }
        const QStringList rows = recordRows(dir.file("RECORD.db"));
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_TRUE(rows.last().endsWith(gaLanStr[150][gLan].arg(n)));

        // Layout: one camera fills the screen; two share it side by side, and choosing one
        // of them gives it the whole screen and hides the other.
        const int W = gShowW, H = gShowH;
        if (n == 1) {
            EXPECT_EQ(w->cameraViews[0]->geometry(), QRect(0, 0, W, H));
            EXPECT_EQ(w->zoomButtonsMode, 1);
        } else {
            EXPECT_EQ(w->cameraViews[0]->geometry(), QRect(0, 0, W / 2, H));
            EXPECT_EQ(w->cameraViews[1]->geometry(), QRect(W / 2, 0, W / 2, H));
            EXPECT_EQ(w->zoomButtonsMode, 0);
            EXPECT_FLOAT_EQ(w->cameraViews[1]->winScale.x, float(W / 2) / float(W));
            EXPECT_FLOAT_EQ(w->cameraViews[1]->showScale.x, float(W / 2) / 64.0f);
            w->mouldMachine().state().currentCamera = 1;
            w->ChangeCammer();
            EXPECT_EQ(w->cameraViews[1]->geometry(), QRect(0, 0, W, H));
            EXPECT_TRUE(w->cameraViews[0]->isHidden());
            EXPECT_FLOAT_EQ(w->cameraViews[1]->winScale.x, 1.0f);
            w->SlotReturn();
            EXPECT_EQ(w->mouldMachine().state().currentCamera, 2);
            EXPECT_FALSE(w->cameraViews[0]->isHidden());
        }
    }
    CameraManager::pluginRoot.clear();
}

TEST_F(MainWindowTest, StandbyPagesAndRegionGenerationOfTheCurrentCamera)
{
    const QString buildDir = QStringLiteral(MOULDMON_BUILD_DIR);
    if (QDir(buildDir + "/Plugins/Cameras").entryList({"*.so"}, QDir::Files).isEmpty())
        GTEST_SKIP() << "file camera plug-in not built";
    QImage frame(320, 240, QImage::Format_Grayscale8);
    frame.fill(90);
    QDir().mkpath(dir.file("cams/FILECAM-0001"));
    ASSERT_TRUE(frame.save(dir.file("cams/FILECAM-0001/frame.png")));
    ScopedEnv camsEnv("MOULDMON_FILECAM_DIR", dir.file("cams").toUtf8());
    delete CameraManager::_instance;
    CameraManager::_instance = nullptr;
    CameraManager::pluginRoot = buildDir;
    ASSERT_TRUE(writeFile(dir.file("conf.txt"), "Camera_type\tGigE\nCount\t8\n"));
    editParams([](WizardPara& p) {
        for (int k = 0; k < 8; ++k) {
            p.inNameIdx[k] = 15 - k;
            p.outNameIdx[k] = k + 2;
        }
    });
    RaVuZurovi* w = build();
    ASSERT_EQ(numCamera, 1);

    // The terminal-name page and the hardware table stand ready, hidden.
    ASSERT_NE(w->ioNamePage, nullptr);
    EXPECT_TRUE(w->ioNamePage->isHidden());
    EXPECT_EQ(w->ioNamePage->parentWidget(), w);
    EXPECT_EQ(w->ioNamePage->inputCombo(0)->currentIndex(), 15);
    EXPECT_EQ(w->ioNamePage->outputCombo(7)->currentIndex(), 9);
    w->show();
    EXPECT_TRUE(ScreenPages::exists(*w, ScreenPages::IoNames));
    EXPECT_FALSE(ScreenPages::anyOpen(*w));
    EXPECT_TRUE(ScreenPages::show(*w, ScreenPages::IoNames, "terminal names"));
    EXPECT_TRUE(ScreenPages::visible(*w, ScreenPages::IoNames));
    EXPECT_TRUE(ScreenPages::anyOpen(*w));
    ScreenPages::hide(*w, ScreenPages::IoNames);
    EXPECT_TRUE(w->ioNamePage->isHidden());
    ASSERT_NE(w->hardwarePage, nullptr);
    EXPECT_TRUE(w->hardwarePage->isHidden());
    ASSERT_NE(w->hardwarePage->countLabel, nullptr);
    w->hardwarePage->show();
    EXPECT_EQ(w->hardwarePage->countLabel->text(), "1");
    w->hardwarePage->hide();
    CameraManager::_instance->noRealCamera = true;  // simulated cameras count as none
    w->hardwarePage->show();
    EXPECT_EQ(w->hardwarePage->countLabel->text(), "0");
    CameraManager::_instance->noRealCamera = false;
    w->hardwarePage->hide();

    // Region generation: nothing while the two templates are alike.
    CammerWidget* v = w->cameraViews[0];
    const int pixels = v->channel().pixelCount;
    std::fill(v->channel().templates[0][0], v->channel().templates[0][0] + pixels, 90);
    std::fill(v->channel().templates[1][0], v->channel().templates[1][0] + pixels, 90);
    w->roiEditor->drawTool = DrawTool::Polygon;
    w->AutogenerationRegion(1);
    EXPECT_EQ(v->channel().editModel->count[1], 0);
    EXPECT_EQ(w->roiEditor->drawTool, DrawTool::Polygon);

    // A part in the product template: one polygon ROI around it, nothing left selected.
    for (int y = 80; y < 160; ++y)
        std::fill(v->channel().templates[0][0] + y * 320 + 100, v->channel().templates[0][0] + y * 320 + 200, 150);
    w->AutogenerationRegion(1);
    ASSERT_EQ(v->channel().editModel->count[1], 1);
    const int slot = 100;
    EXPECT_EQ(v->channel().editModel->shapeType[slot], 2);
    EXPECT_EQ(v->channel().editModel->param1[slot], 12);
    EXPECT_EQ(v->channel().editModel->param2[slot], gpWPara->minArea);
    const QRect box = v->channel().editModel->polygon[slot].imageRect;
    EXPECT_TRUE(box.contains(QRect(100, 80, 100, 80))) << box.x() << "," << box.y() << " " << box.width();
    EXPECT_FALSE(v->channel().editMasks[slot].empty());
    EXPECT_EQ(w->roiEditor->drawTool, DrawTool::None);
    EXPECT_EQ(v->EditTool()->selected, -1);
    w->AutogenerationRegion(1);
    EXPECT_EQ(v->channel().editModel->count[1], 2);

    // Without a single camera on the screen nothing is drawn.
    w->mouldMachine().state().currentCamera = numCamera;
    w->AutogenerationRegion(1);
    EXPECT_EQ(v->channel().editModel->count[1], 2);
    CameraManager::pluginRoot.clear();
}

TEST_F(MainWindowTest, TemplatesHoldTheEmptyRecordAndEveryStatisticsRow)
{
    EXPECT_TRUE(recordRows(dir.file("RECORDNULL.db")).isEmpty());
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "statistics-template");
        db.setDatabaseName(dir.file("ResStatisticsNULL.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT name, value1, value2 FROM resstatistics"));
        while (q.next()) {
            names << q.value(0).toString();
            EXPECT_EQ(q.value(1).toString(), QString("0 ").repeated(24));
            EXPECT_EQ(q.value(2).toString(), QString("0 ").repeated(24));
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("statistics-template");
    EXPECT_EQ(names.size(), 81);
    EXPECT_TRUE(names.contains("C0_D0"));
    EXPECT_TRUE(names.contains("C8_D8"));
    EXPECT_TRUE(names.contains("C3_D8"));
}

TEST(Servers, PortInUseLeavesTheServerIdle)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
    ModbusServer modbus(taken.serverPort());
    EXPECT_FALSE(modbus.isListening());
    EXPECT_EQ(modbus.serverPort(), 0);
    HttpApiServer api;
    EXPECT_FALSE(api.startReactor(QHostAddress::Any, taken.serverPort()));
    EXPECT_FALSE(api.isListening());
    EXPECT_TRUE(api.startReactor(QHostAddress::Any, 0));
    EXPECT_NE(api.serverPort(), 0);
}

} // namespace

int main(int argc, char** argv)
{
    return runMainWindowTests(argc, argv);
}
