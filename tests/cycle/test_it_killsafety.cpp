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
#include "settings/dataexport.h"
#include "settings/drawroiwidget.h"
#include "settings/roieditorrules.h"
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
#include <thread>

#include <unistd.h>

namespace {

const char* const kChildDir = "MOULDMON_KILL_CHILD";  // the application directory of the child
const char* const kChildRound = "MOULDMON_KILL_ROUND";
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

int killChild(const QString& appDir, int round)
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
    ModalAnswers yes([](QWidget* modal) {
        if (modal == gpChooseBox)
            gpChooseBox->yesButton()->click();
        else if (modal == gpWarnBox)
            gpWarnBox->confirmButton()->click();
        else
            modal->close();
    });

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
                w->currentDetect = point;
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildDir, app.path());
        env.insert(kChildRound, QString::number(round));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("MOULDMON_COMMAND_LOG", app.file("commands.log"));
        env.insert("MOULDMON_TTY", app.file("no-board"));
        env.insert("MOULDMON_FILECAM_DIR", app.file("cams"));
        env.insert("MOULDMON_USB_DIR", disk());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        ASSERT_TRUE(SimBoard::waitFor(
            [&] {
                child.waitForReadyRead(20);
                out += child.readAllStandardOutput();
                return out.contains("ready\n") || child.state() == QProcess::NotRunning;
            },
            60000))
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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    createMutexes();
    FillTextTable();
    if (qEnvironmentVariableIsSet(kChildDir))
        return killChild(qEnvironmentVariable(kChildDir), qEnvironmentVariableIntValue(kChildRound));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
