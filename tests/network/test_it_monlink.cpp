// The installed program with the monitoring link and the video share switched on, its own relay
// program beside it, the board simulator and two file cameras: heartbeats, the cycle's reports,
// the screen in shared memory, and a reader that dies holding the lock. Runs in network and IPC
// namespaces of its own (port 10431 and the share's keys are fixed).

#include "cycle/installedcycle.h"
#include "netnamespace.h"
#include "videoreader.h"

#include "app/startup.h"
#include "app/texttable.h"
#include "testmain.h"

#include <QApplication>
#include <QJsonArray>

#include <csignal>

namespace {

class InstalledLink : public InstalledCycle
{
protected:
    void SetUp() override
    {
        InstalledCycle::SetUp();
        QJsonObject config = QJsonDocument::fromJson(readFile(app.file("vez_net/config.json"))).object();
        config.insert("device_worknetfunc", true);
        config.insert("device_workvideo", true);
        ASSERT_TRUE(writeFile(app.file("vez_net/config.json"), QJsonDocument(config).toJson()));
        ASSERT_TRUE(writeFile(app.file("vez_net/relay_agent/relay_agent.json"),
                              R"({"cntserver":true,"register":true,"needokimg":true,"needvideo":true})"));
    }

    // The relay that this test's program started outlives it by up to 30 s: it is ended here, found
    // by the configuration path it was given, so that the next test meets no relay on its port.
    void TearDown() override
    {
        InstalledCycle::TearDown();
        const QByteArray config = app.file("vez_net/config.json").toUtf8();
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
            const QByteArray command = readFile("/proc/" + pid + "/cmdline");
            if (pid.toInt() > 0 && command.contains("relay_agent") && command.contains(config))
                kill(pid_t(pid.toInt()), SIGKILL);
        }
    }

    // Bodies of the requests of one url in the relay's log, oldest first.
    QList<QJsonObject> logged(const QString& url) const
    {
        QList<QJsonObject> out;
        for (const QByteArray& line : readFile(app.file("vez_net/relay_agent/relay_agent.log")).split('\n')) {
            const int at = line.indexOf(" /inline/bymain/" + url.toUtf8() + " ");
            if (at >= 0)
                out << QJsonDocument::fromJson(line.mid(line.indexOf('{', at))).object();
        }
        return out;
    }

    bool waitLogged(const QString& url, int count, int ms = kMomentMs)
    {
        return SimBoard::waitFor([&] { return logged(url).size() >= count; }, ms);
    }
};

TEST_F(InstalledLink, ReportsAndScreenReachTheRelay)
{
    configure([](WizardPara&) {});
    addRois();
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";

    // Heartbeats every 3 s with their body, the video offer at the start.
    ASSERT_TRUE(waitLogged("heartbeat", 2));
    const QJsonObject beat = logged("heartbeat").first();
    EXPECT_EQ(beat.value("deviceBaseinfo").toString(), QString::fromUtf8("cpu：10%，memory：10%，disk：10%"));
    EXPECT_EQ(beat.value("deviceState").toString(), QString::fromUtf8("运行中"));
    EXPECT_EQ(beat.value("isPutVideo"), QJsonValue(true));
    EXPECT_EQ(beat.value("cameracount").toInt(), cameras());
    ASSERT_TRUE(waitLogged("offervideomem", 1));
    const QJsonObject offer = logged("offervideomem").first().value("memoryinfo").toArray().at(0).toObject();
    const int size = offer.value("size").toInt();
    ASSERT_GT(size, 0);
    EXPECT_EQ(size, offer.value("width").toInt() * offer.value("height").toInt() * 3 / 2);

    // A good cycle: one detection report per point, with the ROI results.
    openMould();
    ASSERT_TRUE(waitLogged("detectonceinfo", 2));
    const QJsonObject first = logged("detectonceinfo").first();
    EXPECT_EQ(first.value("result"), QJsonValue(true));
    const QJsonArray detail = first.value("detect_detail").toArray();
    ASSERT_EQ(detail.size(), cameras());
    EXPECT_EQ(detail[0].toObject().value("camera").toInt(), 0);
    EXPECT_EQ(detail[0].toObject().value("roi_detail").toArray().size(), 1);

    // The archived OK pictures, which the relay asked for.
    ASSERT_TRUE(waitLogged("alarmpicture", 1));
    const QJsonObject picture = logged("alarmpicture").first();
    EXPECT_EQ(picture.value("result").toInt(), 1);
    EXPECT_TRUE(picture.value("camera").isDouble());
    EXPECT_TRUE(QFile::exists(picture.value("alarmpic_path").toString()));

    // A defective product: the alarm's start and the record entry.
    frame(1, true);
    openMould();
    ASSERT_TRUE(waitLogged("alarm_starttiming", 1));
    EXPECT_EQ(logged("alarm_starttiming").first().value("uuid").toString().size(), 36);
    EXPECT_TRUE(waitLogged("recordoperate", 1));

    // The screen in shared memory: an I420 frame with the window's content.
    VideoReader reader;
    ASSERT_TRUE(reader.attach());
    QByteArray frameBytes;
    QByteArray y;
    const AllOf<> shared{{"a whole frame's Y plane",
                          [&] {
                              frameBytes = reader.read(size);
                              y = frameBytes.left(size * 2 / 3);
                              return y.size() == size * 2 / 3;
                          }},
                         {"the Y plane is not of one value", [&] { return y.count(y.at(0)) != y.size(); }}};
    ASSERT_TRUE(SimBoard::waitFor(shared, kMomentMs)) << shared;

    // A reader that dies holding the lock freezes nothing: heartbeats go on.
    ASSERT_TRUE(reader.dieHoldingTheLock([](const std::function<bool()>& c) { return SimBoard::waitFor(c, kMomentMs); }));
    const int beats = logged("heartbeat").size();
    EXPECT_TRUE(waitLogged("heartbeat", beats + 2));
    EXPECT_EQ(program.state(), QProcess::Running);
}

// The relay program is missing: the link keeps trying and restarting it every second, yet every
// cycle gets its words, and the program's log names the missing relay once.
TEST_F(InstalledLink, MissingRelayHoldsNoCycleAndIsLoggedOnce)
{
    ASSERT_TRUE(QFile::remove(app.file("vez_net/relay_agent/relay_agent")));
    configure([](WizardPara&) {});
    addRois();
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    for (int n = 1; n <= 4; ++n) {
        const int from = board->events().size();
        openMould();
        ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 3; }, kMomentMs)) << "cycle " << n;
        EXPECT_EQ(wordsSince(from), (QVector<int>{Clamp | Eject, Clamp, 0})) << "cycle " << n;
    }
    EXPECT_TRUE(SimBoard::waitFor(
        [&] { return readFile(app.file("commands.log")).count("killall -9 relay_agent") >= 4; }, kMomentMs));
    QStringList naming;
    const QDir logs(app.file("vez_net/workspace/log"));
    for (const QString& name : logs.entryList({"LOG_*"}, QDir::Files))
        for (const QByteArray& line : readFile(logs.filePath(name)).split('\n'))
            if (line.contains("relay_agent"))
                naming << QString::fromUtf8(line);
    ASSERT_EQ(naming.size(), 1) << naming.join('\n').toStdString();
    EXPECT_TRUE(naming[0].contains("relay ./vez_net/relay_agent/relay_agent missing on port 10431"));
}

} // namespace

int main(int argc, char** argv)
{
    enterOwnNamespaces(argc, argv);
    return runProgramTests<QApplication>(argc, argv);
}
