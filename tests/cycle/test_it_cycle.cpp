// Moulding cycles of the installed program against the board simulator: the output words on the
// wire for good cycles, the production-count alarm and the missing-input time-out, with the
// operation record and count.ini.

#include "testsupport.h"
#include "simboard.h"

#include "cammersingleton.h"
#include "main.h"
#include "startup.h"
#include "texttable.h"
#include "wizardpara.h"

#include <QApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <functional>

namespace {

enum Out { Clamp = 1, Eject = 2, Alarm = 4, Reserve = 8 };
constexpr int kW = 320;
constexpr int kH = 256;

// Changes the system parameters stored in the application directory; returns the contact
// inversion mask of the outputs that the program will use.
int setParameters(const QString& appDir, const std::function<void(WizardPara&)>& change)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(appDir);
    int inversion = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
        db.setDatabaseName("PARAM.db");
        db.open();
        WizardPara para;
        para.LoadDatafromFile();
        change(para);
        para.SaveDatatoFile();
        para.LoadDatafromFile();  // derived fields as the program will have them
        for (int i = 0; i < 8; ++i)
            inversion |= (para.outInitState[i] != 0) << i;
        db.close();
    }
    QSqlDatabase::removeDatabase("dbIn");
    QDir::setCurrent(previous);
    return inversion;
}

class InstalledCycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.ok()) << "installed application directory missing";
        // A frame with a textured part on the right for the positioning; the left is plain.
        base = cv::Mat(kH, kW, CV_8UC1, cv::Scalar(128));
        cv::RNG rng(77);
        for (int i = 0; i < 40; ++i)
            cv::circle(base, cv::Point(rng.uniform(210, 300), rng.uniform(30, 110)), rng.uniform(4, 9),
                       cv::Scalar(rng.uniform(0, 256)), cv::FILLED);
        for (int c = 0; c < 2; ++c)
            frame(c, false);
    }

    QString camFolder(int c) const { return app.file(QString("cams/FILECAM-000%1").arg(c + 1)); }

    // A defective frame has a large dark area over the left part.
    void frame(int c, bool defect)
    {
        cv::Mat img = base.clone();
        if (defect)
            img(cv::Rect(0, 0, 180, 200)).setTo(0);
        QDir().mkpath(camFolder(c));
        const QString tmp = camFolder(c) + "/next.png";
        ASSERT_TRUE(cv::imwrite(tmp.toStdString(), img));
        QFile::remove(camFolder(c) + "/frame.png");
        ASSERT_TRUE(QFile::rename(tmp, camFolder(c) + "/frame.png"));
    }

    // Templates (the good frame) and one spot ROI on the left part of points 0 and 1 of both
    // cameras: a good frame is OK, a defective one NG.
    void addRois()
    {
        cv::Mat good = base.clone();
        for (int c = 1; c <= 2; ++c)
            for (int d = 1; d <= 2; ++d) {
                QDir().mkpath(app.file(QString("cammer%1%2").arg(c).arg(d)));
                ASSERT_TRUE(cv::imwrite(app.file(QString("cammer%1%2/template0.bmp").arg(c).arg(d)).toStdString(), good));
            }
        const QString previous = QDir::currentPath();
        QDir::setCurrent(app.path());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "it-cycle-rois");
            db.setDatabaseName("PARAM.db");
            ASSERT_TRUE(db.open());
            for (int c = 0; c < 2; ++c) {
                QSqlQuery q(db);
                q.exec(QString("create table if not exists cammer%1(name text, value text)").arg(c));
                CammerSingleton model(c);
                model.LoadFromDatabase(db, 1.0f, 1.0f, nullptr);
                for (int point = 0; point < 2; ++point) {
                    const int r = point * 100;
                    model.count[point] = 1;
                    model.function[r] = 1;
                    model.param1[r] = 0;   // dark area allowed: 0 .. 50 pixels
                    model.param2[r] = 50;
                    model.param3[r] = 12800;
                    model.shapeType[r] = CammerSingleton::kRect;
                    model.rect[r].displayRect = QRect(QPoint(20, 20), QPoint(100, 100));
                }
                ASSERT_TRUE(model.SaveToDatabase(db));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("it-cycle-rois");
        QDir::setCurrent(previous);
    }

    static QStringList jpgs(const QString& folder) { return QDir(folder).entryList({"*.jpg"}, QDir::Files); }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            if (!program.waitForFinished(10000)) {
                program.kill();
                program.waitForFinished(5000);
            }
        }
    }

    // Standard machine, product and mould detection with delays of 0.5 s and 1.0 s after the
    // mould-open edge, level outputs, nothing else switched on.
    void configure(const std::function<void(WizardPara&)>& extra)
    {
        inversion = setParameters(app.path(), [&](WizardPara& p) {
            p.machineTypeSet = 0;
            p.prodDetectOn = 1;
            p.semiAuto = 0;
            p.trigInDelay[0] = 5;
            p.trigInDelay[1] = 5;
            p.okNgPulse = 0;
            p.cutEjectorOnClamp = 0;
            p.cutClampTimed = 0;
            p.cutEjectorTimed = 0;
            p.reMoldTimes = 0;
            p.inputTimeout = 0;
            p.debounceTime = 0;
            p.okMoldLimit = 0;
            p.doorTrigger = 0;
            p.extTrigger = 0;
            p.preCut = 0;
            p.useStatistics = 0;
            p.minSpot = 1;
            p.okPicNum = 5;
            p.ngPicNum = 5;
            for (int i = 0; i < 8; ++i)
                p.inInvert[i] = 0;
            p.in4Use = 0;
            p.out4Use = 0;
            extra(p);
        });
    }

    bool start()
    {
        board = std::make_unique<SimBoard>(QStringLiteral(MOULDMON_BUILD_DIR "/boardsim"));
        if (board->path().isEmpty())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/Qt5.15.7/plugins/platforms");
        env.insert("MOULDMON_COMMAND_LOG", app.file("commands.log"));
        env.insert("MOULDMON_TTY", board->path());
        env.insert("MOULDMON_FILECAM_DIR", app.file("cams"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(app.path());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(app.file("mouldmon"), QStringList());
        if (!program.waitForStarted(10000))
            return false;
        if (!SimBoard::waitFor([&] { return readFile(app.file("commands.log")).contains("notify-send"); }, 60000))
            return false;
        // The board carries the detection start's word.
        return waitWord(0, 10000);
    }

    // Cameras of the running program; without camera views no detection point ever starts and
    // clamping simply stays prohibited, so the cycles below need them.
    int cameras() const
    {
        return QJsonDocument::fromJson(readFile(app.file("vez_net/config.json"))).object().value("camcount").toInt(0);
    }

    // The board's output word as the program sees it (contact inversions taken out).
    int word()
    {
        int out = -1;
        if (!board->state(nullptr, &out))
            return -1;
        return (out ^ inversion) & 0xFF;
    }

    bool waitWord(int wanted, int timeoutMs)
    {
        return SimBoard::waitFor([&] { return word() == wanted; }, timeoutMs);
    }

    // The logical words the board took, in order, from the events since index from.
    QVector<int> wordsSince(int from) const
    {
        QVector<int> words;
        const auto& events = board->events();
        for (int i = from; i < events.size(); ++i)
            if (events[i].kind == "outputs")
                words << ((events[i].arg(0) ^ inversion) & 0xFF);
        return words;
    }

    // Mould open for 0.3 s.
    void openMould()
    {
        board->send("set 0 1");
        SimBoard::waitFor([] { return false; }, 300);
        board->send("set 0 0");
    }

    ScratchAppDir app;
    cv::Mat base;
    std::unique_ptr<SimBoard> board;
    QProcess program;
    int inversion = 0;
};

TEST_F(InstalledCycle, GoodCyclesDriveClampAndEjectorAndAreCounted)
{
    configure([](WizardPara&) {});
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";

    for (int n = 1; n <= 3; ++n) {
        const int from = board->events().size();
        openMould();
        // Clamping and ejector prohibited at the cycle start, the ejector released after the
        // product OK (0.5 s), clamping released after the mould OK (1.0 s).
        ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 3; }, 10000)) << "cycle " << n;
        EXPECT_EQ(wordsSince(from), (QVector<int>{Clamp | Eject, Clamp, 0})) << "cycle " << n;
        SimBoard::waitFor([] { return false; }, 300);
    }

    QSettings counts(app.file("vez_net/workspace/count.ini"), QSettings::IniFormat);
    const QVariantList cycles = counts.value("list_allcyclenum").toList();
    ASSERT_EQ(cycles.size(), 8);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(cycles[c].toInt(), c < cameras() ? 3 : 0) << c;
    EXPECT_EQ(counts.value("gSyncNGcycleNum").toInt(), 0);
    EXPECT_TRUE(SimBoard::waitFor([&] { return !jpgs(app.file("alarmimage/camera1/detect2/OK")).isEmpty(); }, 5000));
}

TEST_F(InstalledCycle, ProductionCountAlarmHoldsClampAndAlarm)
{
    configure([](WizardPara& p) { p.okMoldLimit = 2; });
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    for (int n = 0; n < 2; ++n) {
        const int from = board->events().size();
        openMould();
        ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 2; }, 10000));
        SimBoard::waitFor([] { return false; }, 1500);
    }
    ASSERT_TRUE(waitWord(Clamp | Alarm, 5000));

    // A further edge starts no cycle, and the board is still polled.
    const int from = board->events().size();
    openMould();
    SimBoard::waitFor([] { return false; }, 1500);
    EXPECT_TRUE(wordsSince(from).isEmpty());
    EXPECT_EQ(word(), Clamp | Alarm);
    EXPECT_TRUE(board->waitCommands(20, 5000));
}

TEST_F(InstalledCycle, MissingInputProhibitsClampingAndIsRecorded)
{
    int language = 0;
    configure([&](WizardPara& p) { p.inputTimeout = 2; });
    setParameters(app.path(), [&](WizardPara&) { language = gLan; });
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    const int from = board->events().size();
    openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 3; }, 10000));
    // No further trigger: 2 s after the cycle start clamping is prohibited.
    ASSERT_TRUE(waitWord(Clamp, 10000));
    EXPECT_TRUE(SimBoard::waitFor(
        [&] { return recordTexts(app.file("RECORD.db")).contains(gaLanStr[335][language]); }, 5000));

    // The next cycle starts normally and releases clamping again after the mould check.
    openMould();
    EXPECT_TRUE(SimBoard::waitFor([&] { return word() == 0; }, 10000));
}


TEST_F(InstalledCycle, DefectiveProductStopsWithAlarm)
{
    int language = 0;
    configure([](WizardPara&) {});
    addRois();
    setParameters(app.path(), [&](WizardPara&) { language = gLan; });
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    frame(1, true);
    SimBoard::waitFor([] { return false; }, 300);
    const int from = board->events().size();
    openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 2; }, 10000));
    EXPECT_EQ(wordsSince(from), (QVector<int>{Clamp | Eject, Clamp | Eject | Alarm}));
    const QString alarm = gaLanStr[151][language].arg(2).chopped(1) + gaLanStr[152][language];
    EXPECT_TRUE(SimBoard::waitFor([&] { return recordTexts(app.file("RECORD.db")).contains(alarm); }, 5000));

    // Detection stays stopped: the next mould opening changes nothing.
    const int next = board->events().size();
    openMould();
    SimBoard::waitFor([] { return false; }, 1500);
    EXPECT_TRUE(wordsSince(next).isEmpty());
}

TEST_F(InstalledCycle, MouldReDetectedTwiceThenAlarmClearedAutomatically)
{
    int language = 0;
    configure([](WizardPara& p) {
        p.reMoldTimes = 2;
        p.ngReleaseOut = 1;
        p.out4Pulse = 10;  // cleared after 1 s
    });
    addRois();
    setParameters(app.path(), [&](WizardPara&) { language = gLan; });
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    const int from = board->events().size();
    openMould();
    // The product is good; the mould frame becomes defective before the mould check.
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 2; }, 10000));
    frame(0, true);
    // Re-detected twice, then clamping, alarm and output 4 held; released by the automatic
    // clearing 1 s later.
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).contains(Clamp | Alarm | Reserve); }, 10000));
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).last() == 0; }, 10000));
    const QVector<int> words = wordsSince(from);
    EXPECT_EQ(words.mid(0, 2), (QVector<int>{Clamp | Eject, Clamp}));
    EXPECT_TRUE(SimBoard::waitFor(
        [&] { return recordTexts(app.file("RECORD.db")).contains(gaLanStr[103][language]); }, 5000));

    // Three mould runs, one count; the handled alarm picture is archived.
    QSettings counts(app.file("vez_net/workspace/count.ini"), QSettings::IniFormat);
    const QVariantList all = counts.value("list_allnum").toList();
    const QVariantList failed = counts.value("list_failnum").toList();
    ASSERT_EQ(all.size(), 8);
    EXPECT_EQ(all[0].toInt(), 2);
    EXPECT_EQ(failed[0].toInt(), 1);
    EXPECT_EQ(failed[1].toInt(), 0);
    EXPECT_EQ(counts.value("gSyncNGcycleNum").toInt(), 1);
    EXPECT_TRUE(SimBoard::waitFor([&] { return !jpgs(app.file("alarmimage/camera1/detect2/NG")).isEmpty(); }, 5000));
}

TEST_F(InstalledCycle, CameraLossProhibitsClampingThenTheBoardGoesQuiet)
{
    configure([](WizardPara&) {});
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    ASSERT_TRUE(writeFile(camFolder(1) + "/lost", "1"));
    ASSERT_TRUE(waitWord(Clamp, 10000));
    // No normal pass while the camera is lost: after 10 s the board is no longer polled.
    EXPECT_TRUE(SimBoard::waitFor(
        [&] {
            const int before = board->count("rx");
            SimBoard::waitFor([] { return false; }, 300);
            return board->count("rx") == before;
        },
        20000));
}


TEST_F(InstalledCycle, PulseStyleGivesTimedPulsesAndNeverStops)
{
    configure([](WizardPara& p) {
        p.okNgPulse = 1;
        p.clampPulse = 5;
    });
    addRois();
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    // Good cycle: the OK pulse on output 1, ended 0.5 s after the mould check.
    int from = board->events().size();
    openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 2; }, 10000));
    EXPECT_EQ(wordsSince(from), (QVector<int>{Eject, 0}));

    // Defective frames: NG pulses on outputs 0 and 2, ended by the pulse time; detection goes on.
    frame(0, true);
    SimBoard::waitFor([] { return false; }, 300);
    from = board->events().size();
    openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).contains(Clamp | Alarm); }, 10000));
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).last() == 0; }, 10000));
    EXPECT_FALSE(wordsSince(from).contains(Eject));
    frame(0, false);
    from = board->events().size();
    openMould();
    EXPECT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 2; }, 10000));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    createMutexes();
    FillTextTable();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
