// The program started from an installed application directory, offscreen: it writes its version
// file, logs its version, sends the start notification through the command layer, and shows its
// splash steps in their order, with the environment prepared and while the network cards and
// cameras come up; the I/O board is polled with clamping prohibited before that wait and through
// it, and before the graphics set-up.

#include "cycle/simboard.h"
#include "testsupport.h"

#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Waits (polling) until pred holds or the deadline passes; returns pred's last value.
template <typename Pred> bool waitFor(Pred pred, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

const char* const kVersionLine = "*********************** application 18.0.1.41 ***********************";

// One start of the installed program with one file camera (without any camera the start stops
// at the camera-set question), run until it has sent its start notification and then stopped.
class Start
{
public:
    Start(bool prepared, const QByteArray& config = QByteArray())
    {
        if (!app.ok())
            return;
        if (!config.isEmpty() && !writeFile(app.file("vez_net/config.json"), config))
            return;
        QImage frame(64, 48, QImage::Format_Grayscale8);
        frame.fill(80);
        QDir().mkpath(app.file("cams/FILECAM-0001"));
        if (!frame.save(app.file("cams/FILECAM-0001/frame.png")))
            return;

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MOULDMON_FILECAM_DIR", app.file("cams"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (prepared)
            env.insert("QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/Qt5.15.7/plugins/platforms");
        else
            env.remove("QT_QPA_PLATFORM_PLUGIN_PATH");
        env.insert("MOULDMON_COMMAND_LOG", app.file("commands.log"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(app.path());
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(app.file("mouldmon"), QStringList());
        if (!program.waitForStarted(kMomentMs))
            return;
        notified = waitFor(
            [&] {
                program.waitForReadyRead(10);
                output += program.readAll();
                return readFile(app.file("commands.log")).contains("notify-send");
            },
            90000);
        program.terminate();
        if (!program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished(5000);
        }
        output += program.readAll();
    }

    // The INFO log of the run.
    QString infoLog() const
    {
        QByteArray info;
        QDir logDir(app.file("vez_net/workspace/log"));
        for (const QString& f : logDir.entryList({"LOG_*"}, QDir::Files))
            info += readFile(logDir.filePath(f));
        return QString::fromUtf8(info);
    }

    // "step text" of every splash step shown, in order, and "version" where the version was
    // logged: step 0 from the program's output (it comes before the log set-up), the rest from
    // the INFO log.
    QStringList sequence() const
    {
        static const QRegularExpression splash("splash (\\d+) ([^\\n]*)");
        QStringList steps;
        const QRegularExpressionMatch first = splash.match(QString::fromUtf8(output));
        if (first.hasMatch() && first.captured(1) == "0")
            steps << "0 " + first.captured(2);
        for (const QString& line : infoLog().split('\n')) {
            const QRegularExpressionMatch m = splash.match(line);
            if (m.hasMatch())
                steps << m.captured(1) + " " + m.captured(2);
            else if (line.contains(kVersionLine))
                steps << "version";
        }
        return steps;
    }

    // The language the installed parameters choose.
    int language()
    {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(app.path());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
            db.setDatabaseName("PARAM.db");
            db.open();
            WizardPara para;
            para.LoadDatafromFile();
            db.close();
        }
        QSqlDatabase::removeDatabase("dbIn");
        QDir::setCurrent(previous);
        return gLan;
    }

    ScratchAppDir app;
    bool notified = false;
    QByteArray output;
};

// The steps from 50 on: the same whether or not the environment was prepared.
QStringList stepsFrom50(int language)
{
    return {"50 相机等待完毕...",
            "version",
            "60 加载应用程序...",
            "71 加载界面中...",
            "75 加载数据...",
            "80 " + gaLanStr[649][language],
            "85 " + gaLanStr[650][language],
            "90 " + gaLanStr[651][language],
            "100 " + gaLanStr[652][language]};
}

} // namespace

TEST(InstalledProgram, StartsWritesConfigLogsVersionAndNotifies)
{
    Start start(true, R"({"devicename":"line-7","device_worknetfunc":false})");
    ASSERT_TRUE(start.app.ok()) << "installed application directory missing: "
                                << qPrintable(ScratchAppDir::installedAppDir());
    ASSERT_TRUE(start.notified);
    const ScratchAppDir& app = start.app;

    EXPECT_TRUE(QString::fromUtf8(readFile(app.file("commands.log"))).contains("notify-send \"监视器已开启\""));
    EXPECT_FALSE(readFile(app.file("commands.log")).contains("rovid20_upnetcard")); // environment prepared

    const QJsonObject config = QJsonDocument::fromJson(readFile(app.file("vez_net/config.json"))).object();
    EXPECT_EQ(config.value("version").toString(), "18.0.1.41");
    EXPECT_TRUE(config.value("camcount").isDouble());
    EXPECT_EQ(config.value("camcount").toInt(-1), 1) << "the one file camera";
    EXPECT_EQ(config.value("devicename").toString(), "line-7");

    EXPECT_TRUE(start.infoLog().contains(kVersionLine));
}

TEST(InstalledProgram, SplashStepsInOrderWithTheEnvironmentPrepared)
{
    Start start(true);
    ASSERT_TRUE(start.app.ok());
    ASSERT_TRUE(start.notified);
    EXPECT_EQ(start.sequence(), QStringList{"0 启动..."} + stepsFrom50(start.language()));
}

TEST(InstalledProgram, SplashStepsInOrderAndTheBoardKeptPolledWhileTheNetworkAndCamerasComeUp)
{
    Start start(false);
    ASSERT_TRUE(start.app.ok());
    ASSERT_TRUE(start.notified);
    QStringList expected{"0 启动..."};
    for (int step : {6, 7, 8, 9, 10})
        expected << QString("%1 配置网卡中...").arg(step);
    for (int step : {15, 18, 21, 23, 26, 29, 31, 34, 37, 39, 42})
        expected << QString("%1 等待相机开启...").arg(step);
    EXPECT_EQ(start.sequence(), expected + stepsFrom50(start.language()));
    EXPECT_TRUE(readFile(start.app.file("commands.log")).contains("python3 ./vez_net/rovid20_upnetcard.py"));
    // The wait (15 s) keeps the heartbeat of the board's polling thread fresh: it never stops.
    EXPECT_FALSE(start.infoLog().contains("main_thread > 10s")) << "the polling thread stopped";
}

// The installed program of a scratch application directory on the board simulator, started with
// env and the board's port; the test holds it somewhere in its start.
struct BoardStart
{
    bool start(QProcessEnvironment env)
    {
        env.insert("MOULDMON_TTY", board.path());
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(app.path());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(app.file("mouldmon"), QStringList());
        return program.waitForStarted(kMomentMs);
    }
    // The board polled for a while; its output word then.
    ::testing::AssertionResult polled(int* word)
    {
        const AllOf<> steps{{"a word on the board",
                             [&] { return SimBoard::waitFor([&] { return board.count("outputs") > 0; }, kMomentMs); }},
                            {"20 more commands", [&] { return board.waitCommands(20, kMomentMs); }}};
        const bool done = steps();
        *word = board.outputWord();
        if (done)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << steps;
    }
    void stop()
    {
        program.kill();
        program.waitForFinished(10000);
    }

    ScratchAppDir app;
    SimBoard board{QStringLiteral(MOULDMON_BUILD_DIR "/boardsim")};
    QProcess program;
};

TEST(InstalledProgram, TheBoardIsPolledWithClampingProhibitedBeforeTheWaitForTheNetworkAndCameras)
{
    // The command record is a pipe that nobody reads: the program stops at its first entry, the
    // network-card script with which the wait for the network cards and cameras begins (the
    // environment not prepared), and goes no further.
    BoardStart run;
    ASSERT_TRUE(run.app.ok());
    const QString record = run.app.file("commands.log");
    ASSERT_EQ(::mkfifo(QFile::encodeName(record).constData(), 0600), 0);
    ASSERT_FALSE(run.board.path().isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("QT_QPA_PLATFORM_PLUGIN_PATH");
    env.insert("MOULDMON_COMMAND_LOG", record);
    ASSERT_TRUE(run.start(env));

    // Held there, it polls the board with clamping prohibited (output 0 a plain contact in the
    // installed parameters).
    int word = 0;
    const ::testing::AssertionResult polled = run.polled(&word);

    // Where it was held: the record's first entry, read now, is the wait's script.
    const int fd = ::open(QFile::encodeName(record).constData(), O_RDONLY | O_NONBLOCK);
    QByteArray first;
    SimBoard::waitFor(
        [&] {
            char buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                first.append(buffer, int(n));
            return first.contains('\n');
        },
        kMomentMs);
    run.stop();
    ::close(fd);

    EXPECT_TRUE(polled) << "the board is polled before the wait";
    EXPECT_EQ(word & 1, 1) << "clamping prohibited";
    EXPECT_EQ(first.left(first.indexOf('\n')), QByteArray("python3 ./vez_net/rovid20_upnetcard.py"));
}

TEST(InstalledProgram, TheBoardIsPolledWithClampingProhibitedWhileTheGraphicsComeUp)
{
    // A display that takes the connection and never answers: the program's graphics set-up (its
    // application object) waits there for good, and the splash and the fonts never come.
    QTcpServer display;
    int number = 50;
    while (number < 100 && !display.listen(QHostAddress::LocalHost, quint16(6000 + number)))
        ++number;
    ASSERT_TRUE(display.isListening()) << "no free display port";
    BoardStart run;
    ASSERT_TRUE(run.app.ok());
    ASSERT_FALSE(run.board.path().isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString("127.0.0.1:%1").arg(number));
    env.insert("MOULDMON_COMMAND_LOG", run.app.file("commands.log"));
    ASSERT_TRUE(run.start(env));

    const bool held = SimBoard::waitFor([&] { return display.hasPendingConnections(); }, kMomentMs);
    int word = 0;
    const ::testing::AssertionResult polled = run.polled(&word);
    const bool running = run.program.state() == QProcess::Running;
    run.stop();

    EXPECT_TRUE(held) << "the program connects to its display";
    EXPECT_TRUE(running) << "the program waits for its display";
    EXPECT_TRUE(polled) << "the board is polled while the graphics come up";
    EXPECT_EQ(word & 1, 1) << "clamping prohibited";
}

int main(int argc, char** argv)
{
    return runProgramTests<QCoreApplication>(argc, argv);
}
