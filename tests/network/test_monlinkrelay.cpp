// Monitoring link against a relay on port 10431: a relay made in the test (to see every message
// and steer the replies) and the project's relay program. Video share with a reader in this
// process and a reader process that dies holding the lock. Runs in network and IPC namespaces of
// its own.

#include "netnamespace.h"
#include "testsupport.h"
#include "videoreader.h"

#include "app/globals.h"
#include "app/rotatinglog.h"
#include "NetCore/tcpreactor.h"
#include "network/network.h"
#include "network/videothread.h"
#include "testmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <atomic>

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// A relay on 127.0.0.1:10431 that keeps every request and answers heartbeats with `switches`
// (none at all while silent).
class TestRelay
{
public:
    TestRelay()
    {
        QObject::connect(&reactor, &KVNC::TcpReactor::sigRequest, &reactor, [this](const CTask_FormData& req) {
            QJsonObject body;
            CTask_FormData::variantToJsonObject(req.variants.value("body"), &body);
            requests << qMakePair(req.url, body);
            if (silent || req.url != "/inline/bymain/heartbeat")
                return;
            CTask_FormData resp;
            resp.uuid = req.uuid;
            resp.session_index = req.session_index;
            resp.variants.insert("result", switches);
            reactor.post_async(resp);
        }, Qt::QueuedConnection);
        listening = reactor.reAction(QHostAddress::LocalHost, 10431);
    }
    // Bodies of the requests of one url, oldest first.
    QList<QJsonObject> bodies(const QString& url) const
    {
        QList<QJsonObject> out;
        for (const auto& r : requests)
            if (r.first == "/inline/bymain/" + url)
                out << r.second;
        return out;
    }
    QStringList urls() const
    {
        QStringList out;
        for (const auto& r : requests)
            out << r.first.mid(QString("/inline/bymain/").size());
        return out;
    }
    // Waits for the next heartbeat after everything sent so far: whatever the link sent before it
    // has arrived by then.
    bool drain(KVN_NETMN& link)
    {
        const int before = bodies("heartbeat").size();
        link.sndHeartBeat();
        return waitFor([&] { return bodies("heartbeat").size() > before; });
    }

    KVNC::TcpServReactor reactor;
    bool listening = false;
    bool silent = false;
    QJsonObject switches{{"cntserver", true}, {"register", true}, {"needokimg", false}, {"needvideo", false}};
    QList<QPair<QString, QJsonObject>> requests;
};

class RelayLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeFile(dir.file("vez_net/config.json"), R"({"device_worknetfunc":true,"device_workvideo":false})"));
    }
    void TearDown() override { VideoThread::setFrameSource(nullptr); }

    // A link with short intervals: tick 100 ms, heartbeat every 3 ticks, dead after 1 s of silence.
    std::unique_ptr<KVN_NETMN> makeLink(bool video = false)
    {
        auto link = std::make_unique<KVN_NETMN>();
        KVN_NETMN::Timing t;
        t.tickMs = 100;
        t.silenceMs = 1000;
        t.restartTicks = 1000000;
        link->setTiming(t);
        link->setWorkTask(true, video);
        return link;
    }

    QByteArray commands() const { return readFile(dir.file("commands.log")); }

    ScratchDir dir;
    ScopedEnv seam{"MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8()};
};

TEST_F(RelayLink, HeartbeatsCarryTheirBodyAndRepliesOpenReporting)
{
    TestRelay relay;
    ASSERT_TRUE(relay.listening);
    auto link = makeLink();
    link->InitStart();
    ASSERT_TRUE(waitFor([&] { return relay.bodies("heartbeat").size() >= 2; }));
    EXPECT_EQ(relay.bodies("heartbeat").first(),
              (QJsonObject{{"deviceBaseinfo", QString::fromUtf8("cpu：10%，memory：10%，disk：10%")},
                           {"deviceState", "UNKNOW"},
                           {"isPutVideo", false},
                           {"cameracount", numCamera}}));
    EXPECT_TRUE(waitFor([&] { return link->isAllowSnd() == 1; }));

    const struct {
        QJsonObject result;
        int code;
    } cases[] = {
        {{{"cntserver", true}, {"register", 1}}, -4},
        {{{"cntserver", false}, {"register", true}}, -3},
        {{{"cntserver", true}, {"register", true}}, 1},
    };
    for (const auto& c : cases) {
        relay.switches = c.result;
        EXPECT_TRUE(waitFor([&] { return link->isAllowSnd() == c.code; })) << c.code;
    }
    // Relay and streamer stopped before the start, under the record seam.
    EXPECT_TRUE(commands().startsWith("killall -9 relay_agent\nkillall -9 vidsrv_main\n"));
}

TEST_F(RelayLink, ReportsGoOutWhileAllowedWithTheirBodies)
{
    TestRelay relay;
    auto link = makeLink();
    link->InitStart();
    ASSERT_TRUE(waitFor([&] { return link->isAllowSnd() == 1; }));

    param_roi a;
    a.camera = 1;
    a.roi = 3;
    param_roi b;
    b.camera = 0;
    b.roi = 4;
    link->__RoiList << a << b;
    link->sndDetectOnceInfo(true);
    EXPECT_TRUE(link->__RoiList.isEmpty());
    link->sndAlarmPicture(QJsonObject{{"camera", 1}, {"detect", 0}, {"result", 1}}, "/x/ok.jpg"); // not wanted
    link->sndAlarmStartTiming(1);
    const QString uuid = link->alarmUuid();
    link->sndAlarmPicture(QJsonObject{{"camera", 1}, {"detect", 0}, {"result", 0}}, "/x/ng.jpg");
    link->addClearMethod(0, 4);
    link->addClearMethod(2, 9);
    link->__AlarmState = 2;
    link->sndAlarmFinishTiming();
    link->sndAlarmFinishTiming();
    link->sndRecordOperate(QJsonObject{{"recordtime", "10.11.12"}, {"remarks", "x"}});
    link->syncTempList(QJsonObject{{"camera", 2}, {"detect", 1}});
    ASSERT_TRUE(relay.drain(*link));

    QStringList reports = relay.urls();
    reports.removeAll("heartbeat");
    EXPECT_EQ(reports, (QStringList{"detectonceinfo", "alarm_starttiming", "alarmpicture", "alarm_finishtiming",
                                    "recordoperate", "synctemplist"}));
    const QJsonArray detail = relay.bodies("detectonceinfo").value(0).value("detect_detail").toArray();
    ASSERT_EQ(detail.size(), 2);
    EXPECT_EQ(detail[0].toObject().value("camera").toInt(), 0);
    EXPECT_EQ(relay.bodies("detectonceinfo").value(0).value("result"), QJsonValue(true));

    EXPECT_EQ(uuid.size(), 36);
    EXPECT_FALSE(uuid.contains('\n'));
    EXPECT_EQ(relay.bodies("alarm_starttiming").value(0), (QJsonObject{{"alarm_detect", 1}, {"uuid", uuid}}));
    EXPECT_EQ(relay.bodies("alarmpicture").value(0),
              (QJsonObject{{"camera", 1}, {"detect", 0}, {"result", 0}, {"alarmpic_path", "/x/ng.jpg"}, {"uuid", uuid}}));
    EXPECT_EQ(relay.bodies("alarm_finishtiming").value(0),
              (QJsonObject{{"clear_method", QString::fromUtf8(" 相机1:不检测此模解除 相机3:unknow")}, {"uuid", uuid}}));
    EXPECT_EQ(link->__AlarmState, 0);
    EXPECT_EQ(relay.bodies("recordoperate").value(0),
              (QJsonObject{{"recordtime", "10.11.12"}, {"recordpassword", QJsonValue()}, {"remarks", "x"}}));
    EXPECT_EQ(relay.bodies("synctemplist").value(0),
              (QJsonObject{{"cameraId", 2}, {"detectId", 1}, {"pagenum", 1}, {"pagesize", 10}}));

    // OK pictures once the relay asks for them.
    relay.switches.insert("needokimg", true);
    ASSERT_TRUE(waitFor([&] { return link->__NeedOkImg.load(); }));
    link->sndAlarmPicture(QJsonObject{{"camera", 0}, {"detect", 1}, {"result", 1}}, "/x/ok2.jpg");
    ASSERT_TRUE(relay.drain(*link));
    EXPECT_EQ(relay.bodies("alarmpicture").size(), 2);
}

TEST_F(RelayLink, ReportsAreDroppedWhileTheRelayRefusesThem)
{
    TestRelay relay;
    relay.switches.insert("register", false);
    auto link = makeLink();
    link->InitStart();
    ASSERT_TRUE(waitFor([&] { return link->isAllowSnd() == -4; }));
    link->__RoiList << param_roi();
    link->sndDetectOnceInfo(false);
    link->sndAlarmStartTiming(0);
    link->sndAlarmPicture(QJsonObject{{"result", 0}}, "/x.jpg");
    link->sndRecordOperate(QJsonObject());
    link->syncTempList(QJsonObject());
    link->__AlarmState = 2;
    link->sndAlarmFinishTiming();
    ASSERT_TRUE(relay.drain(*link));
    const QStringList urls = relay.urls();
    EXPECT_EQ(QSet<QString>(urls.begin(), urls.end()), QSet<QString>{"heartbeat"});
    EXPECT_EQ(link->__AlarmState, 2);
}

TEST_F(RelayLink, SilenceMakesTheLinkReconnect)
{
    TestRelay relay;
    auto link = makeLink();
    link->InitStart();
    ASSERT_TRUE(waitFor([&] { return link->isAllowSnd() == 1; }));
    const auto first = link->getReactor();
    relay.silent = true;
    ASSERT_TRUE(waitFor([&] { return link->getReactor() != first; }));
    // The reconnect sends a heartbeat and the video offer at once; replies open reporting again.
    relay.silent = false;
    EXPECT_TRUE(waitFor([&] { return relay.bodies("offervideomem").size() >= 1; }));
    EXPECT_EQ(relay.bodies("offervideomem").value(0), (QJsonObject{{"memoryinfo", QJsonArray()}}));
    EXPECT_TRUE(waitFor([&] { return link->isAllowSnd() == 1; }));
}

TEST_F(RelayLink, NothingListeningRestartsTheRelayOnEveryFailedReconnect)
{
    auto link = makeLink();
    link->InitStart();
    EXPECT_EQ(link->isAllowSnd(), -2);
    EXPECT_TRUE(waitFor([&] { return commands().count("killall -9 relay_agent") >= 3; }));
}

QStringList gLog;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    gLog << text;
}

// No relay program and nothing on port 10431: the link goes on trying and restarting the relay
// every tick, says so once per outage, and connects as soon as a relay listens.
TEST_F(RelayLink, AMissingRelayIsLoggedOncePerOutage)
{
    gLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepLog);
    const auto naming = [] { return gLog.filter("relay_agent").size(); };
    auto link = makeLink();
    link->InitStart();
    ASSERT_TRUE(waitFor([&] { return commands().count("killall -9 relay_agent") >= 4; }));
    EXPECT_EQ(naming(), 1) << gLog.join('\n').toStdString();
    EXPECT_EQ(gLog.filter("relay_agent").value(0), "kvnbug: relay ./vez_net/relay_agent/relay_agent missing on port "
                                                    "10431 - the link tries again every tick; noted once until the "
                                                    "relay answers");

    // A relay comes: the link reconnects, reports, and says so.
    auto relay = std::make_unique<TestRelay>();
    ASSERT_TRUE(relay->listening);
    ASSERT_TRUE(waitFor([&] { return link->isAllowSnd() == 1; }));
    EXPECT_EQ(gLog.filter("relay answers on port 10431 again").size(), 1);

    // It goes again: one line more for the new outage, however many attempts follow.
    relay.reset();
    const int kills = commands().count("killall -9 relay_agent");
    ASSERT_TRUE(waitFor([&] { return commands().count("killall -9 relay_agent") >= kills + 4; }));
    qInstallMessageHandler(previous);
    EXPECT_EQ(naming(), 2) << gLog.join('\n').toStdString();
}

// The relay is stopped with commands run for real (no command record): a killall that waits to be
// let go, first on the PATH. The GUI thread's event loop keeps turning while it waits, and it is
// a turn of that loop that lets it go: each command of the restart ends as it should, none is cut
// off at its time limit.
TEST_F(RelayLink, RelayRestartLeavesItsCommandsToAnotherThread)
{
    ScopedEnv noRecord{"MOULDMON_COMMAND_LOG", ""};
    const QString standIns = dir.file("standins");
    const QString record = dir.file("standins.log");
    const QString release = dir.file("release");
    ASSERT_TRUE(writeFile(standIns + "/killall",
                          "#!/bin/sh\necho \"killall $*\" >> '" + record.toUtf8() + "'\nwhile [ ! -e '" +
                              release.toUtf8() + "' ]; do sleep 0.01; done\necho \"killall $* let go\" >> '" +
                              record.toUtf8() + "'\nexit 1\n"));
    ASSERT_TRUE(QFile::setPermissions(standIns + "/killall", QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ScopedEnv path{"PATH", standIns.toUtf8() + ":" + qgetenv("PATH")};
    ASSERT_EQ(QStandardPaths::findExecutable("killall"), standIns + "/killall"); // never the real one

    auto link = makeLink();
    int turnsWhileHeld = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (QFile::exists(release) || !readFile(record).contains("killall -9 relay_agent\n"))
            return;
        if (++turnsWhileHeld == 20)
            writeFile(release, "");
    });
    turn.start(5);
    link->InitStart();
    EXPECT_TRUE(waitFor([&] { return readFile(record).contains("killall -9 vidsrv_main let go\n"); }));
    EXPECT_EQ(turnsWhileHeld, 20);
    EXPECT_TRUE(readFile(record).startsWith("killall -9 relay_agent\nkillall -9 relay_agent let go\n"
                                            "killall -9 vidsrv_main\nkillall -9 vidsrv_main let go\n"))
        << readFile(record).constData();
    // The link goes on as before: the relay is missing, so every failed reconnect restarts it.
    EXPECT_TRUE(waitFor([&] { return readFile(record).count("killall -9 relay_agent let go") >= 3; }));
}

TEST_F(RelayLink, RequestsOfTheRelayAreNotAnswered)
{
    TestRelay relay;
    std::atomic<int> responses{0};
    QObject::connect(&relay.reactor, &KVNC::TcpReactor::sigResponse_async, [&](const CTask_FormData&) { ++responses; });
    auto link = makeLink();
    link->InitStart();
    const AllOf<> linked{WAIT_PART(relay.reactor.sessionCount() == 1), WAIT_PART(link->isAllowSnd() == 1)};
    ASSERT_TRUE(waitFor(linked)) << linked;
    // The link has dealt with the request once a slot of this thread, queued behind the link's own
    // one, has seen it; an answer would have been posted by then, and it goes out before the
    // heartbeat that drain sends after it.
    QObject seen;
    bool taken = false;
    QObject::connect(link->getReactor().get(), &KVNC::TcpReactor::sigRequest, &seen, [&](const CTask_FormData& r) {
        taken = taken || r.url == "/inline/byrelay/anything";
    });
    CTask_FormData req;
    req.url = "/inline/byrelay/anything";
    req.variants.insert("body", QJsonObject{{"a", 1}});
    relay.reactor.post_async(req);
    ASSERT_TRUE(waitFor([&] { return taken; })) << "the link did not take the request";
    ASSERT_TRUE(relay.drain(*link));
    EXPECT_EQ(responses, 0);
}

// ---------------------------------------------------------------- video share

QImage testScreen(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 90));
    QPainter(&img).fillRect(0, 0, w / 2, h, QColor(10, 220, 30));
    return img;
}

TEST_F(RelayLink, VideoShareCarriesTheScreenAsI420UnderTheSemaphore)
{
    TestRelay relay;
    relay.switches.insert("needvideo", true);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    VideoThread::setFrameSource([screen] { return testScreen(screen.width(), screen.height()); });
    auto link = makeLink(true);
    link->InitStart();
    ASSERT_TRUE(waitFor([&] { return relay.bodies("offervideomem").size() == 1; }));
    const QJsonObject offer = relay.bodies("offervideomem").first().value("memoryinfo").toArray().at(0).toObject();
    const int w = screen.width(), h = screen.height(), size = w * h * 3 / 2;
    EXPECT_EQ(offer.value("width").toInt(), w);
    EXPECT_EQ(offer.value("height").toInt(), h);
    EXPECT_EQ(offer.value("size").toInt(), size);
    EXPECT_EQ(offer.value("fps").toInt(), 20);
    EXPECT_EQ(offer.value("cameraid").toInt(), 0);

    VideoReader reader;
    ASSERT_TRUE(reader.attach());
    EXPECT_EQ(offer.value("shmid").toInt(), reader.shmid);
    EXPECT_EQ(offer.value("semid").toInt(), reader.semid);
    shmid_ds ds;
    ASSERT_EQ(shmctl(reader.shmid, IPC_STAT, &ds), 0);
    EXPECT_EQ(int(ds.shm_perm.mode & 0777), 0666);
    EXPECT_EQ(int(ds.shm_segsz), size);

    cv::Mat expected;
    const QImage img = testScreen(w, h);
    cv::cvtColor(cv::Mat(h, w, CV_8UC4, const_cast<uchar*>(img.constBits())), expected, cv::COLOR_BGRA2YUV_I420);
    const QByteArray want(reinterpret_cast<const char*>(expected.data), size);
    EXPECT_TRUE(waitFor([&] { return reader.read(size) == want; }));
}

TEST_F(RelayLink, ReaderKilledHoldingTheLockFreezesNothing)
{
    TestRelay relay;
    relay.switches.insert("needvideo", true);
    VideoThread::setFrameSource([] { return testScreen(64, 48); });
    auto link = makeLink(true);
    link->InitStart();
    const AllOf<> sharing{WAIT_PART(VideoThread::copiedFrames() > 0), WAIT_PART(link->isAllowSnd() == 1)};
    ASSERT_TRUE(waitFor(sharing)) << sharing;
    VideoReader reader;
    ASSERT_TRUE(reader.attach());

    ASSERT_TRUE(reader.dieHoldingTheLock([](const std::function<bool()>& c) { return waitFor(c); }));
    EXPECT_EQ(reader.lockValue(), 0);

    // The GUI thread goes on: heartbeats, and stopping the video thread returns.
    const int beats = relay.bodies("heartbeat").size();
    EXPECT_TRUE(waitFor([&] { return relay.bodies("heartbeat").size() >= beats + 2; }));
    link->startVideo(false);
    EXPECT_FALSE(link->__VideoThread);

    // A new start sets the lock free again and frames flow.
    link->InitStart();
    EXPECT_EQ(reader.lockValue(), 1);
    const quint64 copied = VideoThread::copiedFrames();
    EXPECT_TRUE(waitFor([&] { return VideoThread::copiedFrames() > copied; }));
}

TEST_F(RelayLink, NetworkOffRemovesTheShareButTheOfferKeepsItsIds)
{
    TestRelay relay;
    auto link = makeLink(true);
    link->InitStart();
    ASSERT_TRUE(waitFor([&] { return link->isAllowSnd() == 1; }));
    VideoReader reader;
    ASSERT_TRUE(reader.attach());
    link->setWorkTask(false, true);
    link->InitStart();
    EXPECT_FALSE(link->__VideoThread);
    EXPECT_EQ(shmget(ftok("/tmp", 1000), 0, 0), -1);
    EXPECT_EQ(semget(ftok("/tmp", 2000), 0, 0), -1);
    ASSERT_EQ(link->__VideoShares.size(), 1);
    EXPECT_EQ(link->__VideoShares.first().shmid, reader.shmid);
    EXPECT_EQ(link->isAllowSnd(), -1);
}

// ---------------------------------------------------------------- the relay program

class RelayProgram : public RelayLink
{
protected:
    void SetUp() override
    {
        RelayLink::SetUp();
        ASSERT_TRUE(QDir().mkpath(dir.file("vez_net/relay_agent")));
        ASSERT_TRUE(QFile::copy(MOULDMON_BUILD_DIR "/relay_agent", dir.file("vez_net/relay_agent/relay_agent")));
        setSwitches(true, true);
    }
    void setSwitches(bool cntserver, bool reg)
    {
        writeFile(dir.file("vez_net/relay_agent/relay_agent.json"),
                  QJsonDocument(QJsonObject{{"cntserver", cntserver}, {"register", reg}}).toJson());
    }
    // Lines of the relay's log for one url.
    QList<QJsonObject> logged(const QString& url) const
    {
        QList<QJsonObject> out;
        for (const QByteArray& line : readFile(dir.file("vez_net/relay_agent/relay_agent.log")).split('\n')) {
            const int at = line.indexOf(" /inline/bymain/" + url.toUtf8() + " ");
            if (at >= 0)
                out << QJsonDocument::fromJson(line.mid(line.indexOf('{', at))).object();
        }
        return out;
    }
};

// Real intervals: heartbeats every 3 s, the link dead after 8 s of silence.
TEST_F(RelayProgram, RealTimingHeartbeatsReportsAndReconnectAfterSilence)
{
    KVN_NETMN link;
    link.setWorkTask(true, false);
    link.InitStart();
    ASSERT_TRUE(waitFor([&] { return link.relayPid() > 0; }));
    ASSERT_TRUE(waitFor([&] { return logged("heartbeat").size() >= 2; }, 20000));
    EXPECT_EQ(logged("heartbeat").first().value("deviceBaseinfo").toString(),
              QString::fromUtf8("cpu：10%，memory：10%，disk：10%"));
    ASSERT_TRUE(waitFor([&] { return link.isAllowSnd() == 1; }));
    // The relay that answers: on a loaded machine the first one may not have listened in time
    // and been started again.
    const qint64 relay = link.relayPid();
    link.sndRecordOperate(QJsonObject{{"recordtime", "01.02.03"}, {"recordpassword", "op"}, {"remarks", "r"}});
    EXPECT_TRUE(waitFor([&] { return logged("recordoperate").size() == 1; }));
    EXPECT_EQ(logged("recordoperate").value(0).value("remarks").toString(), "r");

    // The relay stops answering: after 8 s the link reconnects.
    const auto reactor = link.getReactor();
    kill(pid_t(relay), SIGSTOP);
    EXPECT_TRUE(waitFor([&] { return link.isAllowSnd() == -2 || link.getReactor() != reactor; }, 20000));
    EXPECT_TRUE(waitFor([&] { return link.getReactor() != reactor; }, 20000));
    kill(pid_t(relay), SIGCONT);
    EXPECT_TRUE(waitFor([&] { return link.isAllowSnd() == 1; }, 20000));

    // A relay that refuses reports gets none.
    setSwitches(true, false);
    EXPECT_TRUE(waitFor([&] { return link.isAllowSnd() == -4; }, 20000));

    // Switched off: the relay this link started ends, though killall is only recorded.
    link.setWorkTask(false, false);
    link.InitStart();
    EXPECT_EQ(link.relayPid(), 0);
    EXPECT_TRUE(waitFor([&] { return kill(pid_t(relay), 0) != 0; }));
}

// The relay's log is bounded: a full log becomes relay_agent.log.1 and a new one is begun.
TEST_F(RelayProgram, FullLogTurnsOverKeepingOneOldFile)
{
    const QString log = dir.file("vez_net/relay_agent/relay_agent.log");
    const QByteArray line = QByteArray(99, 'x') + '\n';
    QByteArray full;
    while (full.size() + line.size() <= RotatingLog::kRelayLimitBytes)
        full += line;
    ASSERT_TRUE(writeFile(log, full));
    ASSERT_TRUE(writeFile(log + ".1", "the older log\n"));
    auto link = makeLink();
    link->InitStart();
    ASSERT_TRUE(waitFor([&] { return logged("heartbeat").size() >= 2; }));
    EXPECT_EQ(readFile(log + ".1"), full);
    EXPECT_FALSE(readFile(log).contains(line));
    EXPECT_LT(readFile(log).size(), 4096);
    link->setWorkTask(false, false);
    link->InitStart();
}

} // namespace

int main(int argc, char** argv)
{
    enterOwnNamespaces(argc, argv);
    return runQtTests<QApplication>(argc, argv);
}
