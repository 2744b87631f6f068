// Killed without warning (SIGKILL) at random moments while it exports data, saves the hourly
// statistics and commits ROI edits, 20 times over, the monitor leaves every database whole and
// keeps everything it reported as saved, committed or exported before the kill.
//
// The program reaches these operations only through its screens, so the test program runs
// itself once more as a child in a scratch copy of the installed application directory: the
// installed camera plug-in and databases, the main window built as the program builds it, and in
// it the program's own code paths, over and over until the kill: the ROI editor's commit
// (DrawROIWidget::SlotSaveData), the statistics model with its database thread saving the counts
// of the cycles so far (what the minute's timer does), the cycle's raw-frame saving, and the data
// export's worker beside them on a thread of its own. After each finished operation the child
// writes one line to its standard output: what the parent may then expect to find.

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
#include <QTest>
#include <QThread>

#include <atomic>
#include <ostream>
#include <thread>

#include <unistd.h>

namespace {

const char* const kChildDir = "MOULDMON_KILL_CHILD";  // the application directory of the child
const char* const kChildRound = "MOULDMON_KILL_ROUND";
const char* const kRestoreStep = "MOULDMON_KILL_RESTORE_STEP"; // the restore's step to be killed at
const char* const kStartOnly = "MOULDMON_KILL_START";           // a start, and nothing else
constexpr int kRounds = 20;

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

int killChild(const QString& appDir, int round)
{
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
    // From here on the commit's question is answered yes and messages are confirmed.
    ModalAnswers yes(answerYes);

    const QString disk = qEnvironmentVariable("MOULDMON_USB_DIR");
    const int cameras = numCamera;
    const int points = gDNum;
    std::atomic<bool> stop{false};
    std::thread exporter([&] {
        const QDateTime base = QDateTime(QDate(2030, 1, 1), QTime(0, 0)).addSecs(qint64(round) * 1000);
        for (int n = 0; !stop; ++n) {
            const DataExport::Result r = DataExport::run(appDir, disk, base.addSecs(n), cameras, points);
            if (r.ok())
                report("export " + QDir(disk).relativeFilePath(r.folder).toUtf8());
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

// The restore's steps, each logged as it is done: the child stops at the one numbered
// restoreStop (1 = the first) and waits there to be killed.
int restoreStop = 0;
int restoreSteps = 0;
QtMessageHandler earlierHandler = nullptr;

void stopAtRestoreStep(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (earlierHandler)
        earlierHandler(type, context, message);
    if (!message.contains(QLatin1String(" restore: ")) || ++restoreSteps != restoreStop)
        return;
    report("step " + QByteArray::number(restoreSteps) + " " + message.section(QLatin1String(" restore: "), 1).toUtf8());
    for (;;)
        ::pause();
}

// Restores the parameter group "beta" as the operator does on the settings window's advanced
// page (Restore, then Yes), until killed at step `stop`.
int restoreChild(const QString& appDir, int stop)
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

    // A child of this test program in the application directory; `mode` selects what it does.
    void startChild(QProcess& child, const QString& mode, const QString& value)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildDir, app.path());
        env.insert(mode, value);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("MOULDMON_COMMAND_LOG", app.file("commands.log"));
        env.insert("MOULDMON_TTY", app.file("no-board"));
        env.insert("MOULDMON_FILECAM_DIR", app.file("cams"));
        env.insert("MOULDMON_USB_DIR", disk());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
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

TEST_F(KillSafety, KilledAtRandomWhileExportingSavingAndCommittingLosesNothing)
{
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

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(QString("round %1").arg(round).toStdString());
        QProcess child;
        startChild(child, kChildRound, QString::number(round));
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        ASSERT_TRUE(SimBoard::waitFor(
            [&] {
                child.waitForReadyRead(20);
                out += child.readAllStandardOutput();
                return out.contains("ready\n") || child.state() == QProcess::NotRunning;
            },
            kMomentMs))
            << child.readAllStandardError().right(3000).constData();
        ASSERT_TRUE(out.contains("ready\n")) << out.constData() << child.readAllStandardError().right(3000).constData();

        // Working for a random while, then killed without warning.
        const int workMs = 100 + int(random.bounded(800u));
        SimBoard::waitFor([&] {
            child.waitForReadyRead(10);
            out += child.readAllStandardOutput();
            return false;
        }, workMs);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        out += child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError();

        const QList<QByteArray> lines = out.split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> word = line.split(' ');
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
    // The rounds did work: edits were committed, counts saved, data exported.
    EXPECT_GT(committed, firstLimit);
    EXPECT_GT(saved, 0);
    EXPECT_GT(exports, 0);
    std::printf("killed %d times after %d commits and %d exports\n", kRounds, commits, exports);
}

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

TEST_F(KillSafety, ARestoreKilledAtAnyStepIsFinishedWholeAtTheNextStart)
{
    // The live set, and the group "beta" (second in the list after "alpha") with other
    // parameters and camera folders of cameras 1 and 2 but no cammer22.
    setParameters(app.path(), [](WizardPara& p) { p.screenOffTime = 222; });
    ASSERT_TRUE(QDir().mkpath(app.file("paraGroup/beta")));
    ASSERT_TRUE(QFile::copy(app.file("PARAM.db"), app.file("paraGroup/beta/PARAM.db")));
    setParameters(app.path(), [](WizardPara& p) { p.screenOffTime = 111; });
    ASSERT_TRUE(QDir().mkpath(app.file("paraGroup/alpha")));
    ASSERT_TRUE(QFile::copy(app.file("PARAM.db"), app.file("paraGroup/alpha/PARAM.db")));
    ASSERT_TRUE(QFile::copy(app.file("PARAM.db"), app.file("old-PARAM.db")));
    ParameterSet oldSet{111, {}, "5\n"};
    ParameterSet newSet{222, {}, "1\n"};
    for (const QString& folder : kCameraFolders) {
        oldSet.markers.insert(folder, "old " + folder.toUtf8());
        if (folder != "cammer22") {
            newSet.markers.insert(folder, "new " + folder.toUtf8());
            ASSERT_TRUE(writeFile(app.file("paraGroup/beta/" + folder + "/marker.txt"), newSet.markers[folder]));
        }
    }
    const auto writeOldSet = [&] {
        QFile::remove(app.file("PARAM.db"));
        QFile::copy(app.file("old-PARAM.db"), app.file("PARAM.db"));
        for (const QString& folder : kCameraFolders) {
            QDir(app.file(folder)).removeRecursively();
            writeFile(app.file(folder + "/marker.txt"), oldSet.markers[folder]);
        }
        writeFile(app.file("sysadd.txt"), oldSet.groupIndex);
    };
    const QString restored = gaLanStr[286][gLan].arg("beta");
    const QString finished = gaLanStr[754][gLan].arg("beta");
    const auto entries = [&](const QString& text) { return recordTexts(app.file("RECORD.db")).count(text); };

    int killed = 0;
    bool done = false;
    for (int stop = 1; !done && stop < 40; ++stop) {
        SCOPED_TRACE(QString("killed at step %1").arg(stop).toStdString());
        writeOldSet();
        ASSERT_EQ(liveSet(app), oldSet);
        const int restoredBefore = entries(restored);
        const int finishedBefore = entries(finished);

        QProcess child;
        startChild(child, kRestoreStep, QString::number(stop));
        ASSERT_TRUE(child.waitForStarted(10000));
        const QByteArray out = readUntil(child, {"step " + QByteArray::number(stop) + " ", "done\n"});
        QByteArray step;
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("step "))
                step = line.mid(line.indexOf(' ', 5) + 1);
        done = step.isEmpty();
        if (done) {
            ASSERT_TRUE(out.contains("done\n")) << out.constData() << child.readAllStandardError().right(3000).constData();
            ASSERT_TRUE(child.waitForFinished(30000));
        } else {
            child.kill();
            ASSERT_TRUE(child.waitForFinished(10000));
            ++killed;
        }
        std::printf("step %d: %s\n", stop, done ? "(restore done)" : step.constData());

        // The next start.
        QFile::remove(app.file("commands.log"));
        QProcess next;
        startChild(next, kStartOnly, "1");
        ASSERT_TRUE(next.waitForStarted(10000));
        ASSERT_TRUE(readUntil(next, {"started\n"}).contains("started\n"))
            << next.readAllStandardError().right(3000).constData();
        next.waitForFinished(30000);

        // Cut off before its plan the restore left the earlier set; from the plan on the start
        // finishes it. Either way one whole set, and nothing of the restore left behind.
        const bool beforePlan = step == "the group's files are staged";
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
        if (HasFailure())
            break;
    }
    EXPECT_TRUE(done) << "the restore ran to its end";
    EXPECT_GE(killed, 12) << "every step was cut off once";
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    createMutexes();
    FillTextTable();
    if (qEnvironmentVariableIsSet(kChildDir) && qEnvironmentVariableIsSet(kRestoreStep))
        return restoreChild(qEnvironmentVariable(kChildDir), qEnvironmentVariableIntValue(kRestoreStep));
    if (qEnvironmentVariableIsSet(kChildDir) && qEnvironmentVariableIsSet(kStartOnly))
        return startChild(qEnvironmentVariable(kChildDir));
    if (qEnvironmentVariableIsSet(kChildDir))
        return killChild(qEnvironmentVariable(kChildDir), qEnvironmentVariableIntValue(kChildRound));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
