// Monitoring link without a relay: configuration switches, supervision rules, reply switches,
// report bodies, gating while reporting is not allowed, and the clock sync against a time
// service on an ephemeral port.

#include "testsupport.h"

#include "network/network.h"
#include "testmain.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Tick = KVN_NETMN::TickAction;

// Fixture for tests that write a configuration or look at the commands the link issues. Each test
// gets its own scratch directory, so configuration and command log start afresh. The LinkRules
// tests do without it.
class LinkTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // vez_net directory.
    void SetUp() override { ASSERT_TRUE(writeFile(dir.file("vez_net/.keep"), "")); }
    // ASSERT_TRUE returns from this helper alone: after a failed write the test is marked failed,
    // but the caller's next statement still runs.
    void config(const QByteArray& json) { ASSERT_TRUE(writeFile(dir.file("vez_net/config.json"), json)); }
    QByteArray commands() const { return readFile(dir.file("commands.log")); }

    // Has to stay declared before seam: members are initialised in declaration order, and seam's
    // initialiser calls dir.file().
    ScratchDir dir;
    // While this variable names a file, commands such as killall, date and hwclock are recorded
    // there instead of being run, one per line and in order. Without it these tests would act on
    // the machine they run on.
    ScopedEnv seam{"MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8()};
};

// A switch is on only for a JSON true. The string "true", the number 1, a missing key, text that
// is not JSON and an absent file all leave it off.
TEST_F(LinkTest, SwitchesAreTakenOnlyAsJsonBooleans)
{
    const struct {
        const char* json; // null: no file
        bool net;
        bool video;
    } cases[] = {
        {R"({"device_worknetfunc":true,"device_workvideo":true})", true, true},
        {R"({"device_worknetfunc":true,"device_workvideo":false})", true, false},
        {R"({"device_worknetfunc":"true","device_workvideo":1})", false, false},
        {R"({"devicename":"x"})", false, false},
        {"not json", false, false},
        {nullptr, false, false},
    };
    for (const auto& c : cases) {
        // Removes what the previous case wrote; otherwise the null case would read "not json"
        // instead of finding no file.
        QFile::remove(dir.file("vez_net/config.json"));
        if (c.json)
            config(c.json);
        // Built anew for each case because the constructor is what reads the switches; no other
        // call comes before the checks.
        KVN_NETMN link;
        EXPECT_EQ(link.__WorkNetFunc.load(), c.net) << (c.json ? c.json : "(no file)");
        EXPECT_EQ(link.__WorkVideo.load(), c.video) << (c.json ? c.json : "(no file)");
    }
}

TEST_F(LinkTest, ConfigFieldsKeepTheirJsonType)
{
    config(R"({"serveraddr":"10.1.2.3","serverport":10432,"flag":false})");
    EXPECT_EQ(KVN_NETMN::getConfigField("serveraddr").userType(), int(QMetaType::QString));
    // The difference matters to the clock sync, which asks the time service when the port is a
    // string and does not when it is a number.
    EXPECT_NE(KVN_NETMN::getConfigField("serverport").userType(), int(QMetaType::QString)); // a JSON number
    EXPECT_EQ(KVN_NETMN::getConfigField("serverport").toInt(), 10432);
    EXPECT_EQ(KVN_NETMN::getConfigField("flag").userType(), int(QMetaType::Bool));
    // A missing key gives an invalid variant, which a caller can tell from the valid variant
    // holding false that "flag" gives.
    EXPECT_FALSE(KVN_NETMN::getConfigField("missing").isValid());
}

TEST_F(LinkTest, NetworkOffStopsTheOutsideProgramsAndStaysIdle)
{
    // The string "true" counts as off, so InitStart takes the path for a disabled network.
    config(R"({"device_worknetfunc":"true"})");
    KVN_NETMN link;
    link.InitStart();
    // The commands run in the link's own thread for them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return commands() == "killall -9 relay_agent\nkillall -9 vidsrv_main\n"; }, 10000))
        << commands().constData();
    EXPECT_FALSE(link.__TimersndHB->isActive());
    EXPECT_EQ(link.isAllowSnd(), -1);
    EXPECT_EQ(link.relayPid(), 0);
}

// isAllowSnd gives the code of the first condition that fails: -1 with the network function off,
// then -2 without a session. The relay tests go on with -3 for cntserver, -4 for register and 1
// when reports may go out.
TEST_F(LinkTest, AllowCodesFollowTheSwitchesInOrder)
{
    KVN_NETMN link;
    EXPECT_EQ(link.isAllowSnd(), -1);
    link.setWorkTask(true, false);
    // With both relay switches on, the -2 below can come only from the missing session. InitStart
    // is not called, so nothing has tried to connect.
    link.__VezServer = true;
    link.__Register = true;
    EXPECT_EQ(link.isAllowSnd(), -2); // no session
    EXPECT_FALSE(link.getSoftCnted());
}

TEST(LinkRules, TickActions)
{
    // Default timing, which the table relies on. A multiple of restartTicks wins over everything:
    // 1200 is also 3 * 400, yet gives Restart, alive or not. Otherwise a dead link gives Reconnect
    // on whatever tick it is, even 3. A live link sends a heartbeat on multiples of 3 (1203 = 3 *
    // 401) and does nothing on the rest, such as 1201.
    const KVN_NETMN::Timing t;
    const struct {
        quint64 tick;
        bool alive;
        Tick action;
    } cases[] = {
        {1, true, Tick::Nothing},     {2, true, Tick::Nothing},      {3, true, Tick::Heartbeat},
        {6, true, Tick::Heartbeat},   {9, true, Tick::Heartbeat},    {1200, true, Tick::Restart},
        {1200, false, Tick::Restart}, {2400, true, Tick::Restart},   {1201, true, Tick::Nothing},
        {1203, true, Tick::Heartbeat}, {4, false, Tick::Reconnect},  {3, false, Tick::Reconnect},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(KVN_NETMN::tickAction(c.tick, c.alive, t)), int(c.action)) << c.tick << " " << c.alive;
    // Pins the defaults: 1200 ticks of 1000 ms put a restart every 20 minutes, and 8000 ms of
    // silence spans the heartbeats due after 3 and 6 seconds.
    EXPECT_EQ(t.restartTicks, 1200u);
    EXPECT_EQ(t.tickMs, 1000);
    EXPECT_EQ(t.silenceMs, 8000);
}

TEST(LinkRules, LivenessBoundary)
{
    // A fixed time keeps the boundary exact: silence of 8000 ms still counts as live, 8001 ms does
    // not. With the first argument false the link is dead even with no silence at all.
    const qint64 now = 1700000000000;
    EXPECT_TRUE(KVN_NETMN::isLive(true, now - 8000, now, 8000));
    EXPECT_FALSE(KVN_NETMN::isLive(true, now - 8001, now, 8000));
    EXPECT_FALSE(KVN_NETMN::isLive(false, now, now, 8000));
}

TEST(LinkRules, HeartbeatReplySwitches)
{
    const struct {
        const char* body;
        bool cntserver, reg, okimg, video;
    } cases[] = {
        {R"({"code":0,"msg":"OK","result":{"cntserver":true,"register":true,"needokimg":true,"needvideo":true}})",
         true, true, true, true},
        {R"({"result":{"cntserver":true,"register":1}})", true, false, false, false},
        {R"({"result":{"cntserver":"true","needvideo":true}})", false, false, false, true},
        {R"({"result":[true]})", false, false, false, false},
        {"no json", false, false, false, false},
    };
    KVN_NETMN link;
    for (const auto& c : cases) {
        // Every switch starts on, so a false afterwards shows that the reply cleared it. A switch
        // missing from the reply, or not a JSON boolean, goes off, and a reply that cannot be read
        // turns all four off.
        link.__VezServer = link.__Register = link.__NeedOkImg = link.__NeedVideo = true;
        link.handle_HeartBeat(QString::fromUtf8(c.body));
        EXPECT_EQ(link.__VezServer.load(), c.cntserver) << c.body;
        EXPECT_EQ(link.__Register.load(), c.reg) << c.body;
        EXPECT_EQ(link.__NeedOkImg.load(), c.okimg) << c.body;
        EXPECT_EQ(link.__NeedVideo.load(), c.video) << c.body;
    }
}

TEST(LinkRules, DeviceStateTexts)
{
    const struct {
        int result, run;
        const char* text;
    } cases[] = {
        {2, 1, "检测完毕NG"}, {2, 3, "检测完毕NG"}, {3, 1, "设置区域中"}, {1, 1, "检测完毕OK"},
        {0, 2, "模板训练中"}, {0, 1, "运行中"},     {0, 3, "停止检测"},   {0, 0, "UNKNOW"},
    };
    // The result decides first: 1, 2 and 3 each have their own text, and for 2 the run state is
    // shown to make no difference. With result 0 the run state picks the text, and 0 with 0 falls
    // through to UNKNOW.
    for (const auto& c : cases)
        EXPECT_EQ(KVN_NETMN::deviceStateText(ResultState(c.result), RunState(c.run)), QString::fromUtf8(c.text)) << c.result << c.run;
}

TEST(LinkRules, ClearMethodPhrases)
{
    const char* phrases[] = {"unknow", "不检测此模解除", "添加为模板解除", "重新检测切换到模腔检测",
                             "进行重检检测", "重检检测OK", "unknow"};
    // Codes 4 to 8 have phrases; 3 and 9 are the neighbours on either side and give "unknow". Code
    // 5, for example, is compared with phrases[2].
    for (int code = 3; code <= 9; ++code)
        EXPECT_EQ(KVN_NETMN::clearMethodPhrase(code), QString::fromUtf8(phrases[code - 3])) << code;
}

TEST(LinkRules, DetectionReportGroupsByCameraAndPoint)
{
    // Fields get differing values so that a mix-up shows: index 2 gives value 20 beside high 50,
    // and extra 99 must not turn up in the report.
    auto roi = [](int camera, int detect, int index, int ok) {
        param_roi r;
        r.camera = camera;
        r.detect = detect;
        r.roi = index;
        r.func = 1;
        r.value = 10 * index;
        r.low = 0;
        r.high = 50;
        r.extra = 99;
        r.ok = ok;
        r.roiOk = ok;
        return r;
    };
    // The results go in out of order, camera 1 first. Four results make three groups, as two share
    // camera 0 and point 0, and the groups come out sorted by camera, then point.
    const QJsonObject body =
        KVN_NETMN::detectOnceBody(false, {roi(1, 0, 0, 1), roi(0, 0, 2, 0), roi(0, 0, 2, 1), roi(0, 1, 5, 1)});
    EXPECT_EQ(body.value("result"), QJsonValue(false));
    const QJsonArray detail = body.value("detect_detail").toArray();
    // Fatal, because the lines below index into the array.
    ASSERT_EQ(detail.size(), 3);
    const int order[3][2] = {{0, 0}, {0, 1}, {1, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(detail[i].toObject().value("camera").toInt(), order[i][0]);
        EXPECT_EQ(detail[i].toObject().value("detect").toInt(), order[i][1]);
    }
    const QJsonArray first = detail[0].toObject().value("roi_detail").toArray();
    ASSERT_EQ(first.size(), 2); // both results of ROI 2, in collection order
    EXPECT_EQ(first[0].toObject(), (QJsonObject{{"roi_id", 2}, {"algorithm_type", 1}, {"algorithm_result", 20},
                                                {"algorithm_sensitivity", 0}, {"algorithm_areaMin", 50},
                                                {"is_alarm", 0}}));
    EXPECT_EQ(first[1].toObject().value("is_alarm").toInt(), 1);
}

TEST_F(LinkTest, NothingIsReportedOrKeptWhileNotAllowed)
{
    KVN_NETMN link;
    param_roi r;
    // Two results are waiting when the report is refused. The list is emptied all the same, so
    // results do not pile up while the link may not send.
    link.__RoiList << r << r;
    link.sndDetectOnceInfo(true);
    EXPECT_TRUE(link.__RoiList.isEmpty());

    // Starts with text in place to show that a refused call discards what was gathered earlier,
    // besides not adding its own phrase.
    link.__ClearMethod = " 相机1:unknow";
    link.addClearMethod(0, 5);
    EXPECT_TRUE(link.__ClearMethod.isEmpty());

    // A refused start must leave the alarm as it was: no new uuid and no change of state.
    link.__AlarmUuid = "old";
    link.__AlarmState = 0;
    link.sndAlarmStartTiming(2);
    EXPECT_EQ(link.__AlarmUuid, "old");
    EXPECT_EQ(link.__AlarmState, 0);

    link.__AlarmState = 2;
    link.sndAlarmFinishTiming();
    EXPECT_EQ(link.__AlarmState, 2); // the finish goes out at the next call made while allowed
}

TEST(LinkRules, ClockTextFromTimeAnswersHasTheBuildDayAsItsFloor)
{
    // Built on 1 March 2024: the floor is that day's local midnight, the ceiling 50 years on. The
    // panel's own clock plays no part.
    const QDateTime built(QDate(2024, 3, 1), QTime(0, 0));
    // The floor is passed in, so the cases do not depend on the day this test was built.
    const qint64 floor = built.toMSecsSinceEpoch();
    const auto reply = [](qint64 ms) { return "{\"result\":{\"time\":" + QByteArray::number(ms) + "}}"; };
    const auto text = [](const QDateTime& t) { return t.toString("yyyyMMdd hh:mm:ss"); };
    // 3723 seconds are 1 h 2 min 3 s, so the expected text is "20300301 01:02:03" and swapped
    // hours, minutes or seconds would show.
    const QDateTime later = built.addYears(6).addSecs(3723);
    // An empty text means the answer is refused. The floor itself is accepted and the ceiling is
    // not: one second below it passes. The time must be a JSON number inside "result"; a string or
    // a top-level "time" is refused.
    const struct {
        QByteArray reply;
        QString text;
    } cases[] = {
        {reply(floor - 1), QString()},                                            // before the build day
        {reply(floor), text(built)},                                              // the build day itself
        {reply(later.toMSecsSinceEpoch()), text(later)},                          // years ahead of any clock
        {reply(later.toMSecsSinceEpoch()).replace("}}", ".75}}"), text(later)},   // fraction cut off
        {reply(built.addYears(50).toMSecsSinceEpoch() - 1000), text(built.addYears(50).addSecs(-1))},
        {reply(built.addYears(50).toMSecsSinceEpoch()), QString()},               // the ceiling
        {reply(later.toMSecsSinceEpoch() * 1000), QString()},                     // microseconds
        {"{\"result\":{\"time\":1000}}", QString()},                              // 1970
        {"{\"result\":{\"time\":\"" + QByteArray::number(floor) + "\"}}", QString()}, // a string
        {"{\"time\":" + QByteArray::number(floor) + "}", QString()},
        {"garbage", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KVN_NETMN::clockTextFromReply(c.reply, floor), c.text) << c.reply.constData();
    // The program's own floor is the day it was built, which lies behind the clock of this machine.
    EXPECT_LE(KVN_NETMN::buildDayMs(), QDateTime::currentMSecsSinceEpoch());
    // The check above would also pass for 0 or a negative value; this one demands a real date.
    EXPECT_GT(KVN_NETMN::buildDayMs(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)).toMSecsSinceEpoch());
}

// A time service on an ephemeral port that answers every request with `body`.
class TimeService
{
public:
    // Works through signals, so requests are answered only while this thread's event loop turns,
    // which the sync has to allow while it waits.
    explicit TimeService(QByteArray body) : m_body(std::move(body))
    {
        // Port 0 lets the system pick a free port, so tests read it back through port() and write
        // it into the configuration.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this]() {
            QTcpSocket* s = m_server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s]() {
                // A request may arrive in pieces, so they are gathered until the blank line that
                // ends the headers; answering earlier could leave request() with half a request.
                m_request += s->readAll();
                if (!m_request.contains("\r\n\r\n"))
                    return;
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                // Closes once the pending bytes are written, so the answer is not cut short.
                s->disconnectFromHost();
            });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_request;
};

TEST_F(LinkTest, ClockSyncSetsTheClockThroughTheCommandLayer)
{
    // An hour ahead (an hour behind could fall before the day the program was built).
    const qint64 t = QDateTime::currentMSecsSinceEpoch() + 3600000;
    TimeService service("{\"code\":0,\"result\":{\"time\":" + QByteArray::number(t) + "}}");
    config(QString(R"({"device_worknetfunc":true,"serveraddr":"127.0.0.1","serverport":"%1"})")
               .arg(service.port())
               .toUtf8());
    KVN_NETMN link; // syncs at construction with the network function on
    // Checked without waiting: the constructor returns only after the exchange is over.
    EXPECT_TRUE(service.request().startsWith("GET /halvek17/api/time HTTP/1.1"));
    const QString text = QDateTime::fromMSecsSinceEpoch(t).toString("yyyyMMdd hh:mm:ss");
    // The whole log is compared, so each command ran once and in this order: hwclock copies the
    // system time to the hardware clock and must come after date has set it.
    EXPECT_EQ(QString::fromUtf8(commands()), QString("date -s \"%1\"\nhwclock --systohc\n").arg(text));
}

TEST_F(LinkTest, ClockSyncTakesATimeYearsAheadOfThePanelsClock)
{
    // The panel's clock fell back years: the server's time is taken all the same.
    const qint64 t = QDateTime::currentMSecsSinceEpoch() + 3LL * 365 * 86400000;
    TimeService service("{\"result\":{\"time\":" + QByteArray::number(t) + "}}");
    // No network switch here: the sync called directly needs just the address and the port.
    config(QString(R"({"serveraddr":"127.0.0.1","serverport":"%1"})").arg(service.port()).toUtf8());
    KVN_NETMN::getNTP_Timing_sync();
    const QString text = QDateTime::fromMSecsSinceEpoch(t).toString("yyyyMMdd hh:mm:ss");
    EXPECT_EQ(QString::fromUtf8(commands()), QString("date -s \"%1\"\nhwclock --systohc\n").arg(text));
}

TEST_F(LinkTest, ClockSyncRefusesImplausibleOrUnconfiguredTimes)
{
    TimeService service("{\"result\":{\"time\":1000}}"); // 1970: before the program was built
    // The first pass writes the port as a JSON string, the second as a number. The quotes are part
    // of the value, so the template below has none around %1.
    for (const QString& port : {QString("\"%1\"").arg(service.port()), QString::number(service.port())}) {
        config(QString(R"({"serveraddr":"127.0.0.1","serverport":%1})").arg(port).toUtf8());
        KVN_NETMN::getNTP_Timing_sync();
    }
    EXPECT_FALSE(service.request().isEmpty()); // asked once (string port), the answer refused
    // Neither pass may set the clock: the first gets a time below the floor, the second gets no
    // answer to use.
    EXPECT_TRUE(commands().isEmpty());
}

} // namespace

int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}
