// Killed without warning (SIGKILL) at random moments while it exports data, saves the hourly
// statistics and commits ROI edits, round after round, the monitor leaves every database whole
// and keeps everything it reported as saved, committed or exported before the kill.
//
// The program reaches these operations only through its screens, so the test program runs
// itself once more as a child in a scratch copy of the installed application directory: the
// installed camera plug-in and databases, the main window built as the program builds it, and in
// it the program's own code paths, over and over until the kill: the ROI editor's commit
// (DrawROIWidget::SlotSaveData), the statistics model with its database thread saving the counts
// of the cycles so far (what the minute's timer does), the cycle's raw-frame saving, and the data
// export's worker beside them on a thread of its own. After each finished operation the child
// writes one line to its standard output: what the parent may then expect to find.
//
// Each round is about one kind of work (a commit, a count save, an export) and one of its runs in
// the child: the child says where it is in that run, step by step (each SQL statement of the
// commit and the save, a statement repeated row after row once; each file or folder the export
// writes through to the disk), and the parent kills it at a random step of the run, the child
// holding still there, or once the run is done. Every kind of work is cut off in some rounds and
// finished in others.

#include "cycle/installedcycle.h"
#include "cycle/modalanswers.h"
#include "cycle/statisticstest.h"

#include "app/startup.h"
#include "app/texttable.h"
#include "camera/cameramanager.h"
#include "camera/cammerwidget.h"
#include "cycle/mouldcycle.h"
#include "cycle/statisticsclock.h"
#include "machine/mouldmachine.h"
#include "settings/dataexport.h"
#include "settings/drawroiwidget.h"
#include "settings/roieditorrules.h"
#include "settings/wizardparawidget.h"
#include "widgets/combobox.h"
#include "shell/indexbutton.h"
#include "shell/ravuzurovi.h"
#include "vision/cammersingleton.h"
#include "widgets/choosebox.h"
#include "widgets/colorbutton.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QTest>
#include <QThread>

#include <atomic>
#include <iterator>
#include <mutex>
#include <ostream>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

namespace {

const char* const kChildDir = "MOULDMON_KILL_CHILD";  // the application directory of the child
const char* const kChildRound = "MOULDMON_KILL_ROUND";
const char* const kKillAt = "MOULDMON_KILL_AT";                 // the round's work, its run and step
const char* const kRestoreStep = "MOULDMON_KILL_RESTORE_STEP"; // the restore's step to be killed at
const char* const kStartOnly = "MOULDMON_KILL_START";           // a start, and nothing else
constexpr int kRounds = 6;      // of each kind of work: runs done and cut off in turn
constexpr int kMostRounds = 10; // rounds past kRounds bring what has not happened yet

// A raw frame written as the cycle writes one (a grey camera's frame of the defect scene).
bool saveFrame(const QString& path)
{
    static const cv::Mat frame = defectscene::goodFrame();
    QVector<QRgb> greys;
    for (int i = 0; i < 256; ++i)
        greys << qRgb(i, i, i);
    return mouldcycle::saveRawFrame(frame.data, frame.cols, frame.rows, false, &greys, path);
}

// ---- the child ----

// One report line, written at once and whole (a single write of a short line to a pipe).
void report(const QByteArray& line)
{
    const QByteArray text = line + '\n';
    (void)!::write(STDOUT_FILENO, text.constData(), size_t(text.size()));
}

// A question is answered yes, a message confirmed.
void answerYes(QWidget* modal)
{
    if (modal == gpChooseBox)
        gpChooseBox->yesButton()->click();
    else if (modal == gpWarnBox)
        gpWarnBox->confirmButton()->click();
    else
        modal->close();
}

// The main window built as the program builds it, in the application directory appDir.
RaVuZurovi* startWindow(const QString& appDir)
{
    QDir::setCurrent(appDir);
    loadSkinPixmaps();
    // A statistics day that the run never leaves.
    StatisticsClock::set(QDateTime(QDate(2024, 6, 3), QTime(12, 0)));
    CameraManager::pluginRoot = appDir;
    RaVuZurovi::modbusPort = 0;
    RaVuZurovi::httpApiPort = 0;
    RaVuZurovi* w = nullptr;
    {
        // Questions of the start (the camera set) are answered no.
        ModalAnswers no([](QWidget* modal) { modal->close(); });
        w = new RaVuZurovi(nullptr);
    }
    w->show();
    return w;
}

// ---- the child's progress ----

// The kinds of work the child does over and over; each kind's runs are counted from 1.
enum class Work { Commit, Save, Export };
constexpr int kWorks = 3;
const char* const kWorkNames[kWorks] = {"commit", "save", "export"};

// The round's work and run (MOULDMON_KILL_AT, "<work> <run> <step>"): the child reports every step
// of that run and holds still at step `step` (none when 0), where the parent kills it.
struct KillAt
{
    int work = -1;
    int run = 0;
    int step = 0;
};
KillAt killAt;

// The run of each kind under way (0: none), its steps so far and what the last one did.
struct Running
{
    std::atomic<int> runs{0};
    std::atomic<int> run{0};
    std::atomic<int> steps{0};
    std::mutex mutex;
    QByteArray last;
};
Running running[kWorks];

QByteArray runName(Work work, int run)
{
    return QByteArray("at ") + kWorkNames[int(work)] + ' ' + QByteArray::number(run);
}

// A run of a kind of work begins ("at <work> <run> begins") and ends ("... done <steps> steps").
class Run
{
public:
    explicit Run(Work w) : work(w)
    {
        Running& r = running[int(work)];
        number = ++r.runs;
        r.steps = 0;
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            r.last.clear();
        }
        r.run = number;
        report(runName(work, number) + " begins");
    }
    ~Run()
    {
        Running& r = running[int(work)];
        r.run = 0;
        report(runName(work, number) + " done " + QByteArray::number(r.steps) + " steps");
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

private:
    Work work;
    int number = 0;
};

// The run of work under way, if one is, does what: a step when it did something else before (a
// statement repeated row after row is one step). Reported in the round's run, where the child
// holds still at the round's step until it is killed.
void step(Work work, const QByteArray& what)
{
    Running& r = running[int(work)];
    const int run = r.run;
    if (run == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (what == r.last)
            return;
        r.last = what;
    }
    const int n = ++r.steps;
    if (killAt.work != int(work) || killAt.run != run)
        return;
    report(runName(work, run) + " step " + QByteArray::number(n) + ": " + what);
    if (n == killAt.step)
        for (;;)
            ::pause();
}

// SQLite's statement trace, from the SQLite library that the Qt driver loaded: each statement on a
// connection is a step of the work that writes its file.
struct sqlite3;
using TraceCallback = int (*)(unsigned type, void* context, void* statement, void* sql);
using TraceV2 = int (*)(sqlite3*, unsigned mask, TraceCallback, void* context);
constexpr unsigned kTraceStatement = 0x01; // SQLITE_TRACE_STMT: a statement begins, with its text

TraceV2 sqliteTrace()
{
    static const TraceV2 trace = [] {
        void* library = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<TraceV2>(::dlsym(library, "sqlite3_trace_v2")) : nullptr;
    }();
    return trace;
}

struct TracedFile
{
    const char* name;
    Work work;
};
const TracedFile kTracedFiles[] = {{"PARAM.db", Work::Commit}, {"RECORD.db", Work::Commit},
                                   {"ResStatistics.db", Work::Save}};

int onStatement(unsigned, void* context, void*, void* sql)
{
    const TracedFile& file = *static_cast<const TracedFile*>(context);
    step(file.work, QByteArray(file.name) + ": " + QByteArray(static_cast<const char*>(sql)).simplified());
    return 0;
}

// Traces the statements on the program's open connections to its PARAM.db, RECORD.db and
// ResStatistics.db (all made in this thread); false when SQLite's trace is not to be had.
bool traceStatements()
{
    const TraceV2 trace = sqliteTrace();
    if (!trace)
        return false;
    QSet<const char*> traced;
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen() || !db.driver())
            continue;
        const QVariant handle = db.driver()->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            continue;
        for (const TracedFile& file : kTracedFiles) {
            if (QFileInfo(db.databaseName()).fileName() != QLatin1String(file.name))
                continue;
            trace(*static_cast<sqlite3* const*>(handle.constData()), kTraceStatement, onStatement,
                  const_cast<TracedFile*>(&file));
            traced.insert(file.name);
        }
    }
    return traced.size() == int(std::size(kTracedFiles));
}

int killChild(const QString& appDir, int round)
{
    const QStringList at = qEnvironmentVariable(kKillAt).split(' ');
    for (int w = 0; w < kWorks && at.size() == 3; ++w)
        if (at[0] == QLatin1String(kWorkNames[w]))
            killAt = {w, at[1].toInt(), at[2].toInt()};
    RaVuZurovi* w = startWindow(appDir);
    if (numCamera < 1 || !w->cameraViews[0] || !w->roiEditor) {
        report("no camera");
        return 1;
    }
    // The area setting opened as the operator opens it: the camera view tapped, then the side
    // bar's button; the editor takes copies of the regions in force to edit.
    const QPoint corner(20, 20);
    QTest::mouseClick(w->cameraViews[0], Qt::LeftButton, Qt::NoModifier, corner);
    w->sideBar->adjustAreaButton->click();
    if (!w->roiEditor->isVisible()) {
        report("no editor");
        return 1;
    }
    if (!traceStatements()) {
        report("no statement trace");
        return 1;
    }
    // From here on the commit's question is answered yes and messages are confirmed.
    ModalAnswers yes(answerYes);

    const QString disk = qEnvironmentVariable("MOULDMON_USB_DIR");
    const int cameras = numCamera;
    const int points = gDNum;
    std::atomic<bool> stop{false};
    std::thread exporter([&] {
        // Every file and folder of the copy written through to the disk is a step of the export.
        const DurableWrite durable([&](int fd) {
            const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
            step(Work::Export, "wrote through " + QDir(disk).relativeFilePath(path).toUtf8());
            return ::fsync(fd);
        });
        const QDateTime base = QDateTime(QDate(2030, 1, 1), QTime(0, 0)).addSecs(qint64(round) * 1000);
        const auto exportOnce = [&](int n) {
            Run run(Work::Export);
            const DataExport::Result r = DataExport::run(appDir, disk, base.addSecs(n), cameras, points, durable);
            if (r.ok())
                report("export " + QDir(disk).relativeFilePath(r.folder).toUtf8());
        };
        for (int n = 0; !stop; ++n) {
            exportOnce(n);
            QThread::msleep(100);
        }
    });

    DrawROIWidget* editor = w->roiEditor;
    CammerWidget* view = w->cameraViews[0];
    int frames = 0;
    int tick = 0;
    QTimer work;
    QObject::connect(&work, &QTimer::timeout, [&] {
        switch (tick++ % 3) {
        case 0: {
            // The commit's question waits in an event loop of its own, where this timer runs on:
            // no commit begins inside another.
            if (running[int(Work::Commit)].run != 0)
                break;
            Run run(Work::Commit);
            // An ROI edit committed: the spot's limit of point 0, region 0, one higher.
            const int limit = view->channel().activeModel->param2[0] + 1;
            view->channel().editModel->param2[0] = limit;
            editor->SlotSaveData();
            // The regions are put in force only once PARAM.db holds them.
            if (view->channel().activeModel->param2[0] == limit)
                report("commit " + QByteArray::number(limit));
            break;
        }
        case 1: {
            // A cycle counted, then saved by the database thread.
            Run run(Work::Save);
            for (int point = 0; point < points; ++point) {
                w->mouldMachine().state().currentDetect = point;
                w->AddStatistics();
            }
            gpResStatisticsParam->saveNow();
            const CountAllCamera& live = gpResStatisticsParam->liveCount;
            int total = 0;
            for (int h = 0; h < 24; ++h)
                total += live.ok.value(h) + live.ng.value(h);
            report("saved " + QByteArray::number(total));
            break;
        }
        default: {
            const QString name = QString("kill%1-%2.bmp").arg(round).arg(frames++);
            if (saveFrame("./originalimage/cammer11/" + name))
                report("frame " + name.toUtf8());
        }
        }
    });
    work.start(25);
    report("ready");
    const int result = QApplication::exec();
    stop = true;
    exporter.join();
    return result;
}

// The restore's steps, each logged as it is done: the child reports each ("step <what>") and
// holds still at the one named restoreStop, where it is killed.
const char* const kNoStep = "none"; // the restore runs to its end
QString restoreStop;
QtMessageHandler earlierHandler = nullptr;

void stopAtRestoreStep(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (earlierHandler)
        earlierHandler(type, context, message);
    if (!message.contains(QLatin1String(" restore: ")))
        return;
    const QString what = message.section(QLatin1String(" restore: "), 1);
    report("step " + what.toUtf8());
    if (what == restoreStop)
        for (;;)
            ::pause();
}

// Restores the parameter group "beta" as the operator does on the settings window's advanced
// page (Restore, then Yes), until killed at the step `stop`.
int restoreChild(const QString& appDir, const QString& stop)
{
    RaVuZurovi* w = startWindow(appDir);
    restoreStop = stop;
    earlierHandler = qInstallMessageHandler(stopAtRestoreStep);
    ModalAnswers yes(answerYes);
    WizardParaWidget* page = w->settingsPage;
    page->groupList->setCurrentIndex(page->groupList->findText("beta"));
    report("restoring");
    page->SlotParaGroupRestore();
    report("done");
    ::_exit(0);
}

// One start of the program in appDir; it reports once its window stands.
int startChild(const QString& appDir)
{
    startWindow(appDir);
    report("started");
    ::_exit(0);
}

// ---- the parent ----

// The machine's counted cycles (OK and NG, all hours) of the current day and the stored days.
int statisticsTotal(const ScratchAppDir& app)
{
    QStringList files{app.file("ResStatistics.db")};
    for (const QString& day : QDir(app.file("ResStatistics")).entryList({"*.db"}, QDir::Files))
        files << app.file("ResStatistics/" + day);
    int total = 0;
    for (const QString& file : files) {
        const StatisticsRow row = statisticsRows(file).value("C8_D8");
        for (int h = 0; h < row.first.size(); ++h)
            total += row.first[h] + row.second.value(h);
    }
    return total;
}

// The stored limit of camera 1, point 0, region 0.
int storedLimit(const ScratchAppDir& app)
{
    gDNum = 2;
    int limit = -1;
    withDatabase(app.file("PARAM.db"), [&](QSqlDatabase& db) {
        CammerSingleton model(0);
        if (!model.LoadFromDatabase(db, QSize(gShowW, gShowH), 1.0f, 1.0f, nullptr))
            return false;
        limit = model.param2[0];
        return true;
    });
    return limit;
}

class KillSafety : public InstalledCycle
{
protected:
    QString disk() const { return usb.path(); }

    // A child of this test program in the application directory; the settings (environment
    // variables) select what it does.
    void startChild(QProcess& child, const QMap<QString, QString>& settings)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildDir, app.path());
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            env.insert(it.key(), it.value());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("MOULDMON_COMMAND_LOG", app.file("commands.log"));
        env.insert("MOULDMON_TTY", app.file("no-board"));
        env.insert("MOULDMON_FILECAM_DIR", app.file("cams"));
        env.insert("MOULDMON_USB_DIR", disk());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
    }

    // True once the child has ended (at once when it has already; waitForFinished says false then).
    static bool ended(QProcess& child)
    {
        return child.state() == QProcess::NotRunning || child.waitForFinished(kMomentMs);
    }

    // Reads the child's output until it holds one of the lines or the child ends.
    static QByteArray readUntil(QProcess& child, const QList<QByteArray>& lines)
    {
        QByteArray out;
        SimBoard::waitFor(
            [&] {
                child.waitForReadyRead(20);
                out += child.readAllStandardOutput();
                for (const QByteArray& line : lines)
                    if (out.contains(line))
                        return true;
                return child.state() == QProcess::NotRunning;
            },
            kMomentMs);
        return out;
    }

    QTemporaryDir usb;
};

// The child killed while it commits, saves and exports, at a random step of a run of one kind of
// work or after its end, round after round: each case's kind has its runs cut off in some rounds
// and done in others.
struct RandomKillCase
{
    const char* name;
    Work work;
};
CASE_PRINTS_ITS_NAME(RandomKillCase);

class KillSafetyAtRandom : public KillSafety, public ::testing::WithParamInterface<RandomKillCase>
{
};

TEST_P(KillSafetyAtRandom, KilledWhileExportingSavingAndCommittingLosesNothing)
{
    const Work work = GetParam().work;
    const int w = int(work);
    configure([](WizardPara& p) {
        p.useStatistics = 1;
        p.isPswUsed = 0;
    });
    // One camera: the second one's folder goes.
    ASSERT_TRUE(QDir(camFolder(1)).removeRecursively());
    addRois(1);
    const QString prefix = gaLanStr[73][gLan].arg("1", RoiEditorRules::PointName(0, 0));
    const QString reference = app.file("reference.bmp");
    ASSERT_TRUE(saveFrame(reference));
    const QByteArray frameBytes = readFile(reference);
    QFile::remove(reference);

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(QString("random seed %1").arg(seed).toStdString());
    QRandomGenerator random(seed);
    int committed = storedLimit(app);
    const int firstLimit = committed;
    int commits = 0;
    int saved = statisticsTotal(app);
    QSet<QString> frames;
    int exports = 0;

    // The rounds that cut the run off and those that killed the child after the run's end, and the
    // fewest steps a whole run took (a cut falls within them).
    int cut = 0;
    int finished = 0;
    int fewestSteps = 0;

    for (int round = 0; round < kRounds || ((cut == 0 || finished == 0) && round < kMostRounds); ++round) {
        // Runs done and cut off in turn; past the rounds, what has not happened yet. The run (an
        // export takes longer) and the step are random.
        const bool cutOff = round < kRounds ? round % 2 == 1 : cut == 0;
        const int run = 1 + int(random.bounded(work == Work::Export ? 2u : 3u));
        const int atStep = cutOff ? 1 + int(random.bounded(quint32(std::max(1, fewestSteps)))) : 0;
        const QByteArray name = runName(work, run);
        const QByteArray plan = QByteArray(kWorkNames[w]) + ' ' + QByteArray::number(run) + ' '
                                + QByteArray::number(atStep);
        SCOPED_TRACE(QString("round %1: %2").arg(round).arg(QString::fromUtf8(plan)).toStdString());
        QProcess child;
        startChild(child, {{kChildRound, QString::number(round)}, {kKillAt, QString::fromUtf8(plan)}});
        ASSERT_TRUE(child.waitForStarted(kMomentMs));

        // The child runs until it holds still at the round's step, or its run is done; then it is
        // killed without warning.
        const QByteArray stepLine = name + " step " + QByteArray::number(atStep) + ": ";
        const QByteArray doneLine = name + " done ";
        QByteArray out = readUntil(child, atStep > 0 ? QList<QByteArray>{stepLine, doneLine} : QList<QByteArray>{doneLine});
        const bool came = out.contains(doneLine) || (atStep > 0 && out.contains(stepLine));
        child.kill();
        ASSERT_TRUE(ended(child));
        out += child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError();
        ASSERT_TRUE(came) << "the child did not come to " << (atStep > 0 ? stepLine : doneLine).constData() << "\n"
                          << out.right(3000).constData() << "\n" << errors.right(3000).constData();
        // A run with fewer steps than the one cut was done before the kill.
        const bool done = out.contains(doneLine);
        ++(done ? finished : cut);
        std::printf("round %2d: %s %s\n", round, name.constData() + 3,
                    done ? "done before the kill" : qPrintable("cut off at step " + QString::number(atStep)));

        const QList<QByteArray> lines = out.split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> word = line.split(' ');
            // "at <work> <run> done <steps> steps"
            if (word.size() == 6 && word[0] == "at" && word[1] == kWorkNames[w] && word[3] == "done") {
                const int steps = word[4].toInt();
                if (steps > 0)
                    fewestSteps = fewestSteps == 0 ? steps : qMin(fewestSteps, steps);
                continue;
            }
            if (word.size() != 2)
                continue;
            if (word[0] == "commit") {
                committed = qMax(committed, word[1].toInt());
                ++commits;
            } else if (word[0] == "saved") {
                saved = qMax(saved, word[1].toInt());
            } else if (word[0] == "frame") {
                frames.insert(QString::fromUtf8(word[1]));
            } else if (word[0] == "export") {
                ++exports;
            }
        }
        // Every database opens whole; none was found damaged and put aside.
        for (const char* db : {"PARAM.db", "SN.db", "RECORD.db", "ResStatistics.db"})
            EXPECT_EQ(integrityOf(app.file(db)), "ok") << db << "\n" << errors.right(2000).constData();
        EXPECT_TRUE(QDir(app.path()).entryList({"*.damaged-*"}).isEmpty());

        // Committed edits are stored, with their record entries.
        const int limit = storedLimit(app);
        EXPECT_GE(limit, committed);
        EXPECT_LE(limit, committed + 1) << "at most the commit under way is stored besides";
        committed = limit;
        EXPECT_GE(recordTexts(app.file("RECORD.db")).filter(QRegularExpression("^" + QRegularExpression::escape(prefix))).size(),
                  commits);

        // Saved counts are all there (counts since the last save are lost by design).
        const int total = statisticsTotal(app);
        EXPECT_GE(total, saved);
        saved = total;

        // Every raw frame is still in the application directory or in an export, whole; every
        // database that an export holds opens whole.
        QStringList exported;
        QDirIterator it(disk(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(".db"))
                EXPECT_EQ(integrityOf(path), "ok") << qPrintable(path);
            else if (path.contains("/originalimage/cammer11/"))
                exported << path;
        }
        for (const QString& frame : qAsConst(frames)) {
            const QString live = app.file("originalimage/cammer11/" + frame);
            if (QFile::exists(live)) {
                EXPECT_EQ(readFile(live), frameBytes) << qPrintable(frame);
                continue;
            }
            const QStringList copies = exported.filter("/" + frame);
            EXPECT_FALSE(copies.isEmpty()) << qPrintable(frame) << " deleted but not exported";
            for (const QString& copy : copies)
                EXPECT_EQ(readFile(copy), frameBytes) << qPrintable(copy);
        }
        // The disk is emptied for the next round; frames only it held are done with.
        for (const QString& folder : QDir(disk()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(disk() + "/" + folder).removeRecursively();
        for (auto f = frames.begin(); f != frames.end();)
            f = QFile::exists(app.file("originalimage/cammer11/" + *f)) ? std::next(f) : frames.erase(f);
        if (HasFailure())
            break;
    }
    // The work was cut off in some rounds and done in others, and done it left its mark: the edits
    // committed, the counts saved, the data exported.
    EXPECT_GT(cut, 0) << "no run cut off";
    EXPECT_GT(finished, 0) << "no run done before a kill";
    switch (work) {
    case Work::Commit:
        EXPECT_GT(committed, firstLimit);
        break;
    case Work::Save:
        EXPECT_GT(saved, 0);
        break;
    case Work::Export:
        EXPECT_GT(exports, 0);
        break;
    }
    std::printf("%s: %d runs cut off, %d done before the kill; %d commits and %d exports reported\n", kWorkNames[w],
                cut, finished, commits, exports);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KillSafetyAtRandom,
                         ::testing::Values(RandomKillCase{"commit", Work::Commit}, RandomKillCase{"save", Work::Save},
                                           RandomKillCase{"export", Work::Export}),
                         CaseName());

// ---- a parameter-group restore killed at each of its steps ----

const QStringList kCameraFolders = {"cammer11", "cammer12", "cammer21", "cammer22"};

// The parameters of the application directory as one set: the screen-off time stored in
// PARAM.db stands for the parameters, marker.txt for each camera folder, and sysadd.txt holds
// the current group's place in the list.
struct ParameterSet
{
    int screenOff = -1;
    QMap<QString, QByteArray> markers;
    QByteArray groupIndex;

    bool operator==(const ParameterSet& o) const
    {
        return screenOff == o.screenOff && markers == o.markers && groupIndex == o.groupIndex;
    }
};

std::ostream& operator<<(std::ostream& out, const ParameterSet& set)
{
    out << "screen-off " << set.screenOff << ", group index " << set.groupIndex.trimmed().constData();
    for (auto it = set.markers.cbegin(); it != set.markers.cend(); ++it)
        out << ", " << qPrintable(it.key()) << ": " << it.value().constData();
    return out;
}

ParameterSet liveSet(const ScratchAppDir& app)
{
    ParameterSet set;
    withDatabase(app.file("PARAM.db"), [&](QSqlDatabase& db) {
        WizardPara p;
        p.LoadFromDatabase(db);
        set.screenOff = p.screenOffTime;
        return true;
    });
    for (const QString& folder : kCameraFolders)
        if (QFile::exists(app.file(folder + "/marker.txt")))
            set.markers.insert(folder, readFile(app.file(folder + "/marker.txt")));
    set.groupIndex = readFile(app.file("sysadd.txt"));
    return set;
}

// The group "beta" restored over the live set, killed at one of the restore's steps (each logged as
// the restore does it), or not at all. The next start finishes the restore or leaves the earlier
// set: one whole set either way, and nothing of the restore left behind.
struct RestoreKillCase
{
    const char* name;
    const char* step; // as the restore logs it; null: not killed
};
CASE_PRINTS_ITS_NAME(RestoreKillCase);

// Every step of the restore of "beta" over the live set, in order (the camera folders of
// cameras 1 and 2, points 1 and 2, in use; the group has no cammer22).
const RestoreKillCase kRestoreKills[] = {
    {"staged", "the group's files are staged"},
    {"planned", "planned"},
    {"paramDbMovedAside", "PARAM.db moved aside"},
    {"cammer11MovedAside", "cammer11 moved aside"},
    {"cammer12MovedAside", "cammer12 moved aside"},
    {"cammer21MovedAside", "cammer21 moved aside"},
    {"cammer22MovedAside", "cammer22 moved aside"},
    {"paramDbPutInPlace", "PARAM.db put in place"},
    {"cammer11PutInPlace", "cammer11 put in place"},
    {"cammer12PutInPlace", "cammer12 put in place"},
    {"cammer21PutInPlace", "cammer21 put in place"},
    {"groupIndexStored", "group index stored"},
    {"finished", "finished"},
    {"replacedFilesRemoved", "replaced files removed"},
    {"notKilled", nullptr},
};

class KillSafetyRestore : public KillSafety, public ::testing::WithParamInterface<RestoreKillCase>
{
};

TEST_P(KillSafetyRestore, ARestoreKilledAtThisStepIsFinishedWholeAtTheNextStart)
{
    const RestoreKillCase rc = GetParam();
    // The live set, and the group "beta" (second in the list after "alpha") with other
    // parameters and camera folders of cameras 1 and 2 but no cammer22.
    setParameters(app.path(), [](WizardPara& p) { p.screenOffTime = 222; });
    ASSERT_TRUE(QDir().mkpath(app.file("paraGroup/beta")));
    ASSERT_TRUE(QFile::copy(app.file("PARAM.db"), app.file("paraGroup/beta/PARAM.db")));
    setParameters(app.path(), [](WizardPara& p) { p.screenOffTime = 111; });
    ASSERT_TRUE(QDir().mkpath(app.file("paraGroup/alpha")));
    ASSERT_TRUE(QFile::copy(app.file("PARAM.db"), app.file("paraGroup/alpha/PARAM.db")));
    ParameterSet oldSet{111, {}, "5\n"};
    ParameterSet newSet{222, {}, "1\n"};
    for (const QString& folder : kCameraFolders) {
        oldSet.markers.insert(folder, "old " + folder.toUtf8());
        ASSERT_TRUE(QDir(app.file(folder)).removeRecursively());
        ASSERT_TRUE(writeFile(app.file(folder + "/marker.txt"), oldSet.markers[folder]));
        if (folder != "cammer22") {
            newSet.markers.insert(folder, "new " + folder.toUtf8());
            ASSERT_TRUE(writeFile(app.file("paraGroup/beta/" + folder + "/marker.txt"), newSet.markers[folder]));
        }
    }
    ASSERT_TRUE(writeFile(app.file("sysadd.txt"), oldSet.groupIndex));
    ASSERT_EQ(liveSet(app), oldSet);
    const QString restored = gaLanStr[286][gLan].arg("beta");
    const QString finished = gaLanStr[754][gLan].arg("beta");
    const auto entries = [&](const QString& text) { return recordTexts(app.file("RECORD.db")).count(text); };
    const int restoredBefore = entries(restored);
    const int finishedBefore = entries(finished);

    QProcess child;
    startChild(child, {{kRestoreStep, rc.step ? rc.step : kNoStep}});
    ASSERT_TRUE(child.waitForStarted(kMomentMs));
    const QByteArray stepLine = "step " + QByteArray(rc.step ? rc.step : kNoStep) + "\n";
    const QByteArray out = readUntil(child, {stepLine, "done\n"});
    if (rc.step) {
        ASSERT_TRUE(out.contains(stepLine)) << "the restore did not come to the step\n"
                                            << out.constData() << child.readAllStandardError().right(3000).constData();
        child.kill();
        ASSERT_TRUE(ended(child));
    } else {
        ASSERT_TRUE(out.contains("done\n")) << out.constData() << child.readAllStandardError().right(3000).constData();
        ASSERT_TRUE(ended(child));
        // Every step the restore took is one of the cases.
        QStringList took;
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("step "))
                took << QString::fromUtf8(line.mid(5));
        QStringList steps;
        for (const RestoreKillCase& c : kRestoreKills)
            if (c.step)
                steps << c.step;
        EXPECT_EQ(took, steps);
    }

    // The next start.
    QFile::remove(app.file("commands.log"));
    QProcess next;
    startChild(next, {{kStartOnly, "1"}});
    ASSERT_TRUE(next.waitForStarted(kMomentMs));
    ASSERT_TRUE(readUntil(next, {"started\n"}).contains("started\n"))
        << next.readAllStandardError().right(3000).constData();
    ASSERT_TRUE(ended(next));

    // Cut off before its plan the restore left the earlier set; from the plan on the start
    // finishes it. Either way one whole set, and nothing of the restore left behind.
    const bool beforePlan = rc.step && QByteArray(rc.step) == "the group's files are staged";
    EXPECT_EQ(liveSet(app), beforePlan ? oldSet : newSet);
    EXPECT_EQ(integrityOf(app.file("PARAM.db")), "ok");
    EXPECT_TRUE(QDir(app.path()).entryList({".paraGroupRestore*"}, QDir::AllEntries | QDir::Hidden).isEmpty())
        << qPrintable(QDir(app.path()).entryList({".paraGroupRestore*"}, QDir::AllEntries | QDir::Hidden).join(" "));
    EXPECT_TRUE(QDir(app.path()).entryList({"*.damaged-*"}).isEmpty());
    EXPECT_FALSE(readFile(app.file("commands.log")).contains("reboot")) << "the start restarts nothing";
    // The record says the group was restored, or that the start finished the restore.
    if (beforePlan) {
        EXPECT_EQ(entries(restored) + entries(finished), restoredBefore + finishedBefore);
    } else {
        EXPECT_GT(entries(restored) + entries(finished), restoredBefore + finishedBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, KillSafetyRestore, ::testing::ValuesIn(kRestoreKills), CaseName());

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    createMutexes();
    FillTextTable();
    if (qEnvironmentVariableIsSet(kChildDir) && qEnvironmentVariableIsSet(kRestoreStep))
        return restoreChild(qEnvironmentVariable(kChildDir), qEnvironmentVariable(kRestoreStep));
    if (qEnvironmentVariableIsSet(kChildDir) && qEnvironmentVariableIsSet(kStartOnly))
        return startChild(qEnvironmentVariable(kChildDir));
    if (qEnvironmentVariableIsSet(kChildDir))
        return killChild(qEnvironmentVariable(kChildDir), qEnvironmentVariableIntValue(kChildRound));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
