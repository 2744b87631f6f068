// HTTP JSON API on an ephemeral port: the three routes on the wire, the product information for
// the machine's states, the latest-detection record from collected ROI results, subscriptions
// (checks, limit, subscriber file) and the push to subscribers (answer, expiry, dead and silent
// subscribers, never waiting for one).

#include "httppeer.h"
#include "testsupport.h"

#include "app/globals.h"
#include "network/httpapiserver.h"
#include "network/network.h"
#include "network/tcp_push2app.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSettings>

#include <functional>

#include <gtest/gtest.h>

namespace {

using httppeer::Message;
using httppeer::waitFor;

const QByteArray kProduct = "/v18/http/get_product_infos";
const QByteArray kLast = "/v18/http/get_last_detectinfo";
const QByteArray kSubscribe = "/v18/http/subscriber_detectinfo";

param_roi roi(int camera, int point, int index, int value, int ok, int low = 0, int high = 0, int extra = -1)
{
    param_roi r;
    r.camera = camera;
    r.detect = point;
    r.roi = index;
    r.func = 1;
    r.value = value;
    r.low = low;
    r.high = high;
    r.extra = extra;
    r.ok = ok;
    r.roiOk = ok;
    return r;
}

class ApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeFile(dir.file("vez_net/config.json"), R"({"devicename":"press-4"})"));
        make();
    }

    void make()
    {
        api.reset(new HttpApiServer);
        api->clock = [this] { return now; };
        api->statusSource = [this] { return status; };
        ASSERT_TRUE(api->startReactor(QHostAddress::LocalHost, 0));
        client.reset(new httppeer::Client(api->serverPort()));
        ASSERT_TRUE(client->connected());
    }

    Message call(const QByteArray& url, const QByteArray& body = "{}")
    {
        Message m;
        EXPECT_TRUE(client->call(url, body, &m)) << url.constData() << " " << body.constData();
        return m;
    }

    QVariantMap savedSubscribers() const
    {
        QSettings file(dir.file("vez_net/workspace/subscriber.ini"), QSettings::IniFormat);
        return file.value("subscriber_groups").toMap();
    }

    QByteArray subscription(const QString& ip, const QJsonValue& port)
    {
        return QJsonDocument(QJsonObject{{"subscriber", QJsonArray{QJsonObject{{"subscriber_ip", ip}, {"subscriber_port", port}}}}})
            .toJson(QJsonDocument::Compact);
    }

    ScratchDir dir;
    qint64 now = 1700000000000;
    ProductionStatus status;
    std::unique_ptr<HttpApiServer> api;
    std::unique_ptr<httppeer::Client> client;
};

TEST_F(ApiTest, ProductInfosCarryTheStateAndTheCounters)
{
    status.cameras = 2;
    for (int i = 0; i < 8; ++i) {
        status.allNum[i] = 10 + i;
        status.failNum[i] = i;
        status.allCycleNum[i] = 100 * i;
    }
    status.syncNgCycle = 7;
    const Message m = call(kProduct);
    EXPECT_EQ(m.startLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(m.header("Device-ID"), "press-4");
    EXPECT_EQ(m.header("User-Agent"), "task-1");
    const QJsonObject o = m.json();
    EXPECT_EQ(o.value("code").toInt(-1), 0);
    EXPECT_EQ(o.value("msg").toString(), "OK");
    const QJsonObject r = o.value("result").toObject();
    EXPECT_EQ(r.value("camera_count").toInt(), 2);
    EXPECT_EQ(r.value("run_status").toInt(), 1);
    EXPECT_EQ(r.value("detect_status").toInt(), 0);
    EXPECT_EQ(r.value("detect_all").toInt(), 700); // the largest of all eight cycle counters
    EXPECT_EQ(r.value("detect_ng").toInt(), 7);
    EXPECT_EQ(r.value("detect_all_detail").toArray(), (QJsonArray{10, 11}));
    EXPECT_EQ(r.value("detect_ng_detail").toArray(), (QJsonArray{0, 1}));
}

// Pollers ask many times between two detections; whatever figure changes, the next reply shows
// it, and the reply between two changes is the same.
TEST_F(ApiTest, ProductInfosFollowEveryChangeOfTheFigures)
{
    status.cameras = 2;
    const QByteArray first = call(kProduct).body;
    EXPECT_EQ(call(kProduct).body, first);
    const struct
    {
        const char* key;
        std::function<void(ProductionStatus&)> change;
        QJsonValue shown;
    } cases[] = {
        {"detect_all_detail", [](ProductionStatus& s) { s.allNum[1] = 41; }, QJsonArray{0, 41}},
        {"detect_ng_detail", [](ProductionStatus& s) { s.failNum[0] = 3; }, QJsonArray{3, 0}},
        {"detect_all", [](ProductionStatus& s) { s.allCycleNum[7] = 900; }, 900},
        {"detect_ng", [](ProductionStatus& s) { s.syncNgCycle = 5; }, 5},
        {"run_status", [](ProductionStatus& s) { s.runState = RunState::Stopped; }, 0},
        {"detect_status", [](ProductionStatus& s) { s.resultState = ResultState::NgAlarmStop; }, 1},
        {"detect_status", [](ProductionStatus& s) { s.currentDetect = 1; }, 2},
        {"camera_count", [](ProductionStatus& s) { s.cameras = 3; }, 3},
    };
    for (const auto& c : cases) {
        c.change(status);
        const QByteArray body = call(kProduct).body;
        EXPECT_EQ(QJsonDocument::fromJson(body).object().value("result").toObject().value(c.key), c.shown) << c.key;
        EXPECT_EQ(call(kProduct).body, body) << c.key;
    }
}

TEST(ApiStatus, RunAndDetectStatusFollowTheStates)
{
    const struct {
        int runState, resultState, point, run, detect;
    } cases[] = {
        {1, 0, 0, 1, 0}, {3, 0, 1, 0, 0}, {1, 1, 3, 1, 0}, {1, 2, 0, 1, 1}, {1, 2, 3, 1, 2}, {3, 2, 1, 0, 2},
    };
    for (const auto& c : cases) {
        ProductionStatus s;
        s.runState = RunState(c.runState);
        s.resultState = ResultState(c.resultState);
        s.currentDetect = c.point;
        const QJsonObject o = HttpApiServer::productInfo(s);
        EXPECT_EQ(o.value("run_status").toInt(), c.run) << c.runState << "/" << c.resultState << "/" << c.point;
        EXPECT_EQ(o.value("detect_status").toInt(), c.detect) << c.runState << "/" << c.resultState << "/" << c.point;
        EXPECT_EQ(s.holdingRegisters()[0], c.run);
        EXPECT_EQ(s.holdingRegisters()[1], c.detect);
    }
}

TEST_F(ApiTest, LastDetectInfoIsEmptyUntilBuiltThenTheRecord)
{
    const Message before = call(kLast);
    EXPECT_EQ(before.json().value("code").toInt(-1), 0);
    EXPECT_EQ(before.json().value("result"), QJsonValue(QJsonObject()));

    status.cameras = 2;
    api->roiList << roi(1, 0, 0, 5, 1) << roi(0, 0, 2, 0, 1) << roi(0, 0, 1, 9, 0);
    api->update_DetectOnceInfo(0, false);
    EXPECT_TRUE(api->roiList.isEmpty());
    const QJsonObject r = call(kLast).json().value("result").toObject();
    EXPECT_EQ(r, api->lastDetectInfo);
    EXPECT_EQ(r.value("result"), QJsonValue(false));
    EXPECT_EQ(r.value("camera_count").toInt(), 2);
    EXPECT_EQ(r.value("detect_index").toInt(), 0);
    EXPECT_TRUE(QDateTime::fromString(r.value("detect_time").toString(), "yyyy-MM-dd hh:mm:ss.zzz").isValid());
    const QJsonArray last = r.value("last_result").toArray();
    ASSERT_EQ(last.size(), 2);
    EXPECT_EQ(last[0].toObject().value("camera_index").toInt(), 0);
    EXPECT_EQ(last[0].toObject().value("camera_result"), QJsonValue(false));
    const QJsonArray rois = last[0].toObject().value("rois").toArray();
    ASSERT_EQ(rois.size(), 2);
    EXPECT_EQ(rois[0].toObject().value("roi_index").toInt(), 1); // ascending ROI index
    EXPECT_EQ(rois[0].toObject().value("roi_result"), QJsonValue(false));
    EXPECT_EQ(last[1].toObject().value("camera_index").toInt(), 1);
    EXPECT_EQ(last[1].toObject().value("camera_result"), QJsonValue(true));
}

TEST(ApiRecord, GroupsByCameraAndPointAndPacksTheLimits)
{
    // Two results of one ROI: the later one stands, the NG of either counts.
    const QList<param_roi> rois{roi(2, 1, 4, 70000, 0, 300, 2, -1), roi(2, 1, 4, 3, 1), roi(2, 0, 0, 1, 1),
                                roi(1, 1, 0, 0, 1)};
    const QJsonObject r = HttpApiServer::detectRecord(1, true, 3, "t", rois);
    const QJsonArray last = r.value("last_result").toArray();
    ASSERT_EQ(last.size(), 3);
    const char* keys[] = {"1;1", "2;0", "2;1"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject o = last[i].toObject();
        EXPECT_EQ(QString("%1;%2").arg(o.value("camera_index").toInt()).arg(o.value("camera_detect").toInt()), keys[i]);
    }
    const QJsonObject group = last[2].toObject();
    EXPECT_EQ(group.value("camera_result"), QJsonValue(false));
    const QJsonArray list = group.value("rois").toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject().value("roi_algorithm").toArray(), (QJsonArray{3, 0, 0, 255, 0, 0, 255}));

    const QJsonArray packed =
        HttpApiServer::detectRecord(0, true, 1, "t", {roi(0, 0, 0, 70000, 1, 300, 2, 0x1234)})
            .value("last_result").toArray()[0].toObject().value("rois").toArray()[0].toObject().value("roi_algorithm").toArray();
    EXPECT_EQ(packed, (QJsonArray{70000, 44, 2, 0x34, 1, 0, 0x12}));

    EXPECT_EQ(HttpApiServer::detectRecord(0, true, 1, "t", {}).value("last_result").toArray(), QJsonArray());
}

// The camera's running verdict (`ok`) falls with the first NG ROI; both reports give each ROI its
// own result (`roiOk`, as the engine sets it: tests/vision/test_detection.cpp,
// EachRoiKeepsItsOwnResultBesideTheRunningVerdict), so an OK ROI after an NG one is reported OK.
TEST(ApiRecord, ReportsGiveEachRoiItsOwnResult)
{
    const struct {
        int ok;    // the camera's running verdict after the ROI
        bool own;  // the ROI's own result: is_alarm, roi_result
    } cases[] = {{1, true}, {0, false}, {0, true}};
    QList<param_roi> results;
    for (int k = 0; k < 3; ++k) {
        param_roi r = roi(0, 0, k, 300, cases[k].ok, 80, 500);
        r.roiOk = cases[k].own ? 1 : 0;
        results << r;
    }
    const QJsonArray sent = KVN_NETMN::detectOnceBody(false, results)
                                .value("detect_detail").toArray().at(0).toObject().value("roi_detail").toArray();
    const QJsonObject record = HttpApiServer::detectRecord(0, false, 1, "t", results)
                                   .value("last_result").toArray().at(0).toObject();
    EXPECT_EQ(record.value("camera_result"), QJsonValue(false));
    const QJsonArray kept = record.value("rois").toArray();
    ASSERT_EQ(sent.size(), 3);
    ASSERT_EQ(kept.size(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(sent[k].toObject().value("is_alarm").toInt(-1), cases[k].own ? 1 : 0) << k;
        EXPECT_EQ(kept[k].toObject().value("roi_result"), QJsonValue(cases[k].own)) << k;
    }
}

TEST_F(ApiTest, SubscriptionsAreCheckedAndWrittenToTheFile)
{
    const struct {
        const char* name;
        QByteArray body;
        bool registered;
        QString key;
    } cases[] = {
        {"plain", subscription("127.0.0.1", 9000), true, "127.0.0.1:9000"},
        {"port as text", subscription("10.0.0.5", "9001"), true, "10.0.0.5:0"},
        {"empty list", R"({"subscriber":[]})", false, ""},
        {"element without port", R"({"subscriber":[{"subscriber_ip":"10.0.0.6"}]})", false, ""},
        {"host name", subscription("localhost", 9000), false, ""},
        {"short form", subscription("127.1", 9000), false, ""},
        {"leading zero", subscription("010.0.0.1", 9000), false, ""},
        {"IPv6", subscription("::1", 9000), false, ""},
        {"any address", subscription("0.0.0.0", 9000), false, ""},
        {"broadcast", subscription("255.255.255.255", 9000), false, ""},
        {"multicast", subscription("224.0.0.1", 9000), false, ""},
        {"number", R"({"subscriber":[{"subscriber_ip":2130706433,"subscriber_port":9000}]})", false, ""},
        {"port past 16 bits", subscription("10.0.0.7", 70000), false, ""},
        {"negative port", subscription("10.0.0.7", -1), false, ""},
    };
    int expected = 0;
    for (const auto& c : cases) {
        const QJsonObject o = call(kSubscribe, c.body).json();
        EXPECT_EQ(o.value("code").toInt(-1), c.registered ? 0 : 404) << c.name;
        if (c.registered) {
            ++expected;
            EXPECT_EQ(o.value("result"), QJsonValue(QJsonObject())) << c.name;
            EXPECT_TRUE(api->subscribers.contains(c.key)) << c.name;
        } else {
            EXPECT_EQ(o.value("msg").toString(), QString::fromUtf8("错误，未处理这条请求！")) << c.name;
        }
        EXPECT_EQ(api->subscribers.size(), expected) << c.name;
        EXPECT_EQ(savedSubscribers(), api->subscribers) << c.name;
    }

    // The same subscriber again: one entry, the newer time; and it is read back at the next start.
    now += 5000;
    call(kSubscribe, subscription("127.0.0.1", 9000));
    EXPECT_EQ(api->subscribers.size(), 2);
    EXPECT_EQ(api->subscribers.value("127.0.0.1:9000").toLongLong(), now);
    make();
    EXPECT_EQ(api->subscribers.value("127.0.0.1:9000").toLongLong(), now);
    EXPECT_EQ(api->subscribers.size(), 2);
}

TEST_F(ApiTest, SubscriptionWithoutTheMemberGetsNoReply)
{
    client->send(kSubscribe, "silent", R"({"subscribers":[]})");
    client->send(kLast, "after");
    Message m;
    ASSERT_TRUE(client->next(&m));
    EXPECT_EQ(m.header("User-Agent"), "after"); // the first reply on the connection is the second request's
    EXPECT_TRUE(api->subscribers.isEmpty());
}

TEST_F(ApiTest, SubscribersAreLimitedByTheSetting)
{
    ASSERT_TRUE(writeFile(dir.file("vez_net/config.json"), R"({"devicename":"press-4","api_subscriber_limit":2})"));
    api->updateLocalBaseInfo();
    EXPECT_EQ(api->subscriberLimit, 2);
    const QByteArray three = R"({"subscriber":[{"subscriber_ip":"10.0.0.1","subscriber_port":1},)"
                             R"({"subscriber_ip":"10.0.0.2","subscriber_port":2},)"
                             R"({"subscriber_ip":"10.0.0.3","subscriber_port":3}]})";
    EXPECT_EQ(call(kSubscribe, three).json().value("code").toInt(-1), 0);
    EXPECT_EQ(api->subscribers.keys(), (QStringList{"10.0.0.1:1", "10.0.0.2:2"}));
    // Full: a new one is refused, a known one renewed.
    EXPECT_EQ(call(kSubscribe, subscription("10.0.0.4", 4)).json().value("code").toInt(-1), 404);
    now += 1000;
    EXPECT_EQ(call(kSubscribe, subscription("10.0.0.2", 2)).json().value("code").toInt(-1), 0);
    EXPECT_EQ(api->subscribers.value("10.0.0.2:2").toLongLong(), now);
    // Past their hour the first two make room.
    now += HttpApiServer::kSubscriptionMs;
    EXPECT_EQ(call(kSubscribe, subscription("10.0.0.4", 4)).json().value("code").toInt(-1), 0);
    EXPECT_EQ(api->subscribers.keys(), (QStringList{"10.0.0.2:2", "10.0.0.4:4"}));

    // The default without the setting.
    ASSERT_TRUE(writeFile(dir.file("vez_net/config.json"), R"({"devicename":"press-4"})"));
    HttpApiServer fresh;
    EXPECT_EQ(fresh.subscriberLimit, 16);
}

// The production figures are answered by the reactor's worker: also while the GUI thread is busy
// (here it waits on its own socket and turns no events).
TEST_F(ApiTest, ProductInfosAreAnsweredWhileTheGuiThreadIsBusy)
{
    status.cameras = 1;
    status.allNum[0] = 5;
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, api->serverPort());
    ASSERT_TRUE(s.waitForConnected(10000));
    s.write(httppeer::request(kProduct, "busy-1", "{}"));
    ASSERT_TRUE(s.waitForBytesWritten(10000));
    QByteArray buffer;
    Message m;
    QDeadlineTimer deadline(20000);
    while (!httppeer::takeMessage(buffer, &m) && !deadline.hasExpired()) {
        s.waitForReadyRead(100);
        buffer += s.readAll();
    }
    EXPECT_EQ(m.startLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(m.header("User-Agent"), "busy-1");
    EXPECT_EQ(m.header("Device-ID"), "press-4");
    EXPECT_EQ(m.json().value("result").toObject().value("detect_all_detail").toArray(), QJsonArray{5});
}

// The replies of one connection keep the order of its requests: one answered in the GUI thread is
// not overtaken by a later one answered in the worker.
TEST_F(ApiTest, RepliesKeepTheOrderOfTheRequests)
{
    QByteArray burst;
    for (int i = 1; i <= 6; ++i)
        burst += httppeer::request(i % 2 ? kLast : kProduct, "order-" + QByteArray::number(i), "{}");
    client->socket.write(burst);
    for (int i = 1; i <= 6; ++i) {
        Message m;
        ASSERT_TRUE(client->next(&m)) << i;
        EXPECT_EQ(m.header("User-Agent"), "order-" + QByteArray::number(i));
        EXPECT_EQ(m.json().value("result").toObject().contains("run_status"), i % 2 == 0) << i;
    }
}

TEST_F(ApiTest, OtherUrlsGet404AndDeviceNameFollowsTheConfiguration)
{
    const QJsonObject o = call("/v18/http/nothing").json();
    EXPECT_EQ(o.value("code").toInt(-1), 404);
    // A configuration without a string name leaves the name as it was.
    ASSERT_TRUE(writeFile(dir.file("vez_net/config.json"), R"({"devicename":7})"));
    api->updateLocalBaseInfo();
    EXPECT_EQ(api->deviceName, "press-4");
    ASSERT_TRUE(writeFile(dir.file("vez_net/config.json"), R"({"devicename":"press-5"})"));
    api->updateLocalBaseInfo();
    EXPECT_EQ(call(kProduct).header("Device-ID"), "press-5");
}

TEST_F(ApiTest, PushReachesTheSubscriberAndItsAnswerIsLogged)
{
    httppeer::Subscriber sub;
    sub.answer = R"({"code":0,"msg":"OK","result":{"recv_time":5}})";
    call(kSubscribe, subscription("127.0.0.1", sub.port()));
    api->roiList << roi(0, 1, 0, 0, 1);
    api->update_DetectOnceInfo(1, true);
    LogCapture log;
    api->pushnode_lastdetect();
    ASSERT_TRUE(waitFor([&] { return sub.received.size() == 1; }));
    const Message& push = sub.received.first();
    EXPECT_EQ(push.startLine(), "POST /v18/http/subscriber_detectinfo HTTP/1.1");
    EXPECT_EQ(push.header("User-Agent"), QByteArray::number(now));
    EXPECT_EQ(push.header("Device-ID"), "press-4");
    EXPECT_EQ(push.json(), api->lastDetectInfo);
    ASSERT_TRUE(waitFor([&] { return log.count("app-recv(ms): 5 app-parse(ms): -1") == 1; }));
    EXPECT_EQ(log.count("[POST_2_APP] - last_detect_info : all-time(ms):"), 1);
    EXPECT_TRUE(waitFor([&] { return api->pushesInFlight() == 0; }));

    // An answer without a "result" object: -1 for both.
    EXPECT_EQ(Tcp_Push2APP::answerLine("t", 2, QJsonObject{{"code", 0}}),
              "[POST_2_APP] - t : all-time(ms): 2 app-recv(ms): -1 app-parse(ms): -1");
    EXPECT_EQ(Tcp_Push2APP::answerLine("t", 2, QJsonObject{{"result", QJsonObject{{"analysis_time", 3}}}}),
              "[POST_2_APP] - t : all-time(ms): 2 app-recv(ms): -1 app-parse(ms): 3");
}

TEST_F(ApiTest, SubscriptionsExpireAfterOneHourAtThePush)
{
    httppeer::Subscriber early, late;
    early.answer = late.answer = R"({"code":0})";
    call(kSubscribe, subscription("127.0.0.1", early.port()));
    now += 1;
    call(kSubscribe, subscription("127.0.0.1", late.port()));
    now += HttpApiServer::kSubscriptionMs; // the early one is 3600001 ms old, the late one 3600000
    api->pushnode_lastdetect();
    ASSERT_TRUE(waitFor([&] { return late.received.size() == 1; }));
    EXPECT_EQ(early.connections, 0);
    EXPECT_EQ(api->subscribers.keys(), QStringList{QString("127.0.0.1:%1").arg(late.port())});
    EXPECT_EQ(savedSubscribers(), api->subscribers);

    // The last one expires: the file is written without subscribers.
    now += 1;
    api->pushnode_lastdetect();
    EXPECT_TRUE(api->subscribers.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.file("vez_net/workspace/subscriber.ini")));
    EXPECT_TRUE(savedSubscribers().isEmpty());
}

// Every write of the subscriber file goes to the disk: it is written when the subscriptions
// change, as the settings facility writes the map, and not at every detection point. A comment
// added to the file shows whether it was written again (a write does not keep it).
TEST_F(ApiTest, SubscriberFileIsWrittenOnlyWhenTheSubscriptionsChange)
{
    const QString file = dir.file("vez_net/workspace/subscriber.ini");
    const auto mark = [&] {
        QFile f(file);
        return f.open(QIODevice::Append) && f.write("; untouched\n") > 0;
    };
    const auto written = [&] { return !readFile(file).contains("; untouched"); };
    // What the settings facility writes for the map.
    const auto plainWrite = [&](const QVariantMap& map) {
        const QString other = dir.file("plain.ini");
        QFile::remove(other);
        {
            QSettings settings(other, QSettings::IniFormat);
            settings.setValue("subscriber_groups", map);
        }
        return readFile(other);
    };
    call(kSubscribe, subscription("127.0.0.1", 9000));
    const struct {
        const char* name;
        std::function<void()> step;
        bool written;
    } cases[] = {
        {"push, nothing expired", [&] { api->pushnode_lastdetect(); }, false},
        {"subscription refused", [&] { call(kSubscribe, subscription("localhost", 9000)); }, false},
        {"subscription without a complete element", [&] { call(kSubscribe, R"({"subscriber":[]})"); }, false},
        {"new subscription", [&] { call(kSubscribe, subscription("127.0.0.1", 9001)); }, true},
        {"renewed subscription",
         [&] {
             now += 1000;
             call(kSubscribe, subscription("127.0.0.1", 9001));
         },
         true},
        {"push, nothing expired again", [&] { api->pushnode_lastdetect(); }, false},
        {"push dropping the expired one",
         [&] {
             now += HttpApiServer::kSubscriptionMs;
             api->pushnode_lastdetect();
         },
         true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(mark()) << c.name;
        c.step();
        EXPECT_EQ(written(), c.written) << c.name;
        EXPECT_EQ(savedSubscribers(), api->subscribers) << c.name;
        if (c.written) {
            EXPECT_EQ(readFile(file), plainWrite(api->subscribers)) << c.name;
        }
    }
    EXPECT_EQ(api->subscribers.keys(), QStringList{"127.0.0.1:9001"});

    // A change that could not be written is written at the next detection point.
    const QString folder = dir.file("vez_net/workspace");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(writeFile(folder, "a file where the folder was"));
    call(kSubscribe, subscription("127.0.0.1", 9002));
    ASSERT_TRUE(QFile::remove(folder));
    api->pushnode_lastdetect();
    EXPECT_EQ(savedSubscribers(), api->subscribers);
    EXPECT_EQ(api->subscribers.size(), 2);
}

TEST_F(ApiTest, DeadSubscriberCostsThePushNoWait)
{
    quint16 dead = 0;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
        dead = gone.serverPort();
    }
    httppeer::Subscriber alive;
    alive.answer = R"({"code":0})";
    call(kSubscribe, subscription("127.0.0.1", dead));
    call(kSubscribe, subscription("127.0.0.1", alive.port()));
    LogCapture log;
    api->pushnode_lastdetect();
    // The connections are made in the push clients' threads; their outcome comes back through
    // this thread's event loop, which has not turned yet.
    EXPECT_EQ(log.count("ERROR NO CONNECTED"), 0);
    EXPECT_EQ(api->pushesInFlight(), 2);
    ASSERT_TRUE(waitFor([&] { return log.count("ERROR NO CONNECTED") == 1; }));
    EXPECT_TRUE(waitFor([&] { return alive.received.size() == 1; }));
    EXPECT_TRUE(waitFor([&] { return api->pushesInFlight() == 0; }));
    // The dead subscriber stays registered until its hour is over.
    EXPECT_EQ(api->subscribers.size(), 2);
}

TEST_F(ApiTest, SilentSubscriberHoldsOnePushAtATime)
{
    httppeer::Subscriber silent; // takes the push and never answers
    call(kSubscribe, subscription("127.0.0.1", silent.port()));
    LogCapture log;
    api->pushnode_lastdetect();
    ASSERT_TRUE(waitFor([&] { return silent.received.size() == 1; }));
    api->pushnode_lastdetect();
    EXPECT_EQ(log.count("still busy with the previous push; skipped"), 1);
    // After 3 s the push client gives up; the next point pushes again.
    ASSERT_TRUE(waitFor([&] { return api->pushesInFlight() == 0; }, 20000));
    api->pushnode_lastdetect();
    EXPECT_TRUE(waitFor([&] { return silent.received.size() == 2; }));
    EXPECT_EQ(silent.connections, 2);
}

TEST_F(ApiTest, PushClientDeletedRightAfterItsPushEndsAtOnce)
{
    // The client's connection is made in a thread that may not have begun yet when the client
    // goes (the server goes with pushes under way): its stop must reach that thread all the same.
    httppeer::Subscriber sub;
    CTask_FormData request;
    request.url = QString::fromLatin1(kSubscribe);
    request.uuid = "1";
    for (int i = 0; i < 50; ++i) {
        auto* client = new Tcp_Push2APP;
        client->push(QHostAddress::LocalHost, sub.port(), request);
        delete client;
    }
    call(kSubscribe, subscription("127.0.0.1", sub.port()));
    api->pushnode_lastdetect();
    EXPECT_EQ(api->pushesInFlight(), 1);
    api.reset();
}

} // namespace

int main(int argc, char** argv)
{
    return runQtTests<QCoreApplication>(argc, argv);
}
