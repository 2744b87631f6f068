// Moulding cycles of the installed program against the board simulator: the output words on the
// wire for good cycles, the production-count alarm and the missing-input time-out, with the
// operation record and count.ini.

#include "testsupport.h"
#include "simboard.h"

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

#include <functional>

namespace {

enum Out { Clamp = 1, Eject = 2, Alarm = 4 };

QStringList recordTexts(const QString& path)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "it-cycle-record");
        db.setDatabaseName(path);
        if (QFile::exists(path) && db.open()) {
            QSqlQuery q(db);
            q.exec("SELECT remarks FROM RECORD ORDER BY rowid");
            while (q.next())
                rows << q.value(0).toString();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("it-cycle-record");
    return rows;
}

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
        for (const char* serial : {"FILECAM-0001", "FILECAM-0002"}) {
            QImage frame(160, 120, QImage::Format_Grayscale8);
            frame.fill(90);
            QDir().mkpath(app.file(QString("cams/") + serial));
            ASSERT_TRUE(frame.save(app.file(QString("cams/%1/frame.png").arg(serial))));
        }
    }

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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    createMutexes();
    FillTextTable();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
