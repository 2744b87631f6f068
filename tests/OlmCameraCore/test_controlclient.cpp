// The camera control client against a scripted camera in this process (a server reactor on an
// ephemeral port of 127.0.0.1): the requests it sends and how it reads the replies.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QTcpServer>
#include <QTest>

#include <functional>
#include <memory>

#include "NetCore/tcpreactor.h"
#include "OlmCameraCore/tcpmanager_client.h"
#include "testmain.h"
#include "testsupport.h"

namespace {

// A camera whose replies the test writes: script fills the reply to each request, or returns
// false to leave it unanswered.
class ScriptedCamera : public QObject
{
public:
    // The handler is connected before the reactor listens, so no request can come in unrecorded.
    // Each one is stored in requests even when the script leaves it unanswered.
    ScriptedCamera()
    {
        connect(reactor.get(), &KVNC::TcpReactor::sigRequest, this, [this](CTask_FormData req) {
            requests << req;
            CTask_FormData resp;
            // The task id lets the client match the reply to its request, and the session index
            // sends it back over the link the request came from.
            resp.uuid = req.uuid;
            resp.session_index = req.session_index;
            if (script && script(req, resp))
                reactor->post_async(resp);
        });
        // Port 0 lets the system choose a free port, so parallel runs do not collide; port() gives
        // the number chosen.
        listening = reactor->reAction(QHostAddress::LocalHost, 0);
    }

    quint16 port() { return reactor->serverPort(); }

    std::shared_ptr<KVNC::TcpServReactor> reactor = std::make_shared<KVNC::TcpServReactor>();
    std::function<bool(const CTask_FormData&, CTask_FormData&)> script;
    QList<CTask_FormData> requests;
    bool listening = false;
};

QJsonObject table()
{
    return QJsonObject{{"exposure", QJsonObject{{"value", 100}, {"min", 10}, {"max", 1000}}},
                       {"gain", QJsonObject{{"value", 2}, {"min", 1}, {"max", 16}}}};
}

bool answerWith(const QJsonObject& result, CTask_FormData& resp)
{
    // The client reads parameter tables and statuses from the member "result"; without it a reply
    // counts as not connected.
    resp.variants.insert("result", result);
    return true;
}

cv::Mat flat(int value)
{
    return cv::Mat(4, 6, CV_8UC1, cv::Scalar(value));
}

class ControlClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(camera.listening);
        // A fatal failure in SetUp keeps the test body from running, so the tests can take the
        // first link for granted.
        ASSERT_TRUE(client.startReactor(QHostAddress::LocalHost, camera.port()));
    }

    QJsonObject sentBody(int i) const
    {
        // The request must have arrived: QList::at has no fallback for an index out of range.
        return camera.requests.at(i).variants.value("body").toJsonObject();
    }

    // Declared before the client and so destroyed after it: the client goes while its camera still
    // exists.
    ScriptedCamera camera;
    TcpManager_Client client;
};

// ---- Parameters ----

TEST_F(ControlClientTest, GetParamsReadsTheWholeTable)
{
    camera.script = [](const CTask_FormData&, CTask_FormData& resp) { return answerWith(table(), resp); };
    QJsonObject params{{"old", 1}};
    EXPECT_EQ(client.act_getparams(params), 0);
    EXPECT_EQ(params, table()) << "replaced, not merged";

    QVariantMap map{{"old", 1}};
    EXPECT_EQ(client.act_getparam("exposure", map), 0);
    EXPECT_EQ(map.keys(), (QStringList{"exposure", "gain"})) << "the name does not narrow the reply";
    EXPECT_EQ(map.value("gain").toMap().value("max").toInt(), 16);
    EXPECT_TRUE(client.isConnect());

    // Three requests for act_getparams, act_getparam and isConnect: isConnect keeps no state of
    // its own here but asks the camera for the table and judges the reply.
    ASSERT_EQ(camera.requests.size(), 3);
    for (const CTask_FormData& req : qAsConst(camera.requests)) {
        EXPECT_EQ(req.method, "POST");
        EXPECT_EQ(req.url, "/trel2/camera/getparams");
        EXPECT_EQ(req.variants.value("body").toJsonObject(), QJsonObject()) << "body {}";
        EXPECT_TRUE(req.uuid.startsWith("dovozodi#")) << req.uuid.toStdString();
    }
}

TEST_F(ControlClientTest, RepliesWithoutResultOrWithoutJson)
{
    // "result" is an empty object: connected, an empty table.
    camera.script = [](const CTask_FormData&, CTask_FormData& resp) { return answerWith(QJsonObject(), resp); };
    QJsonObject params = table();
    EXPECT_TRUE(client.isConnect());
    EXPECT_EQ(client.act_getparams(params), 0);
    EXPECT_TRUE(params.isEmpty());

    // No "result" member: not connected, an empty table.
    camera.script = [](const CTask_FormData&, CTask_FormData&) { return true; };
    params = table();
    EXPECT_FALSE(client.isConnect());
    // Still 0, although isConnect is false for the same reply: the status says that an answer
    // came, not that it held a table.
    EXPECT_EQ(client.act_getparams(params), 0);
    EXPECT_TRUE(params.isEmpty());
    EXPECT_TRUE(client.act_setparams({{"gain", 2}}).isEmpty());

    // No JSON at all (a byte block): connected, the outputs stay.
    camera.script = [](const CTask_FormData&, CTask_FormData& resp) {
        // A reply with a byte block and no variants, so there is no JSON from which a table could
        // be read or found missing.
        resp.bytes.insert(QString(), QByteArray("raw"));
        return true;
    };
    params = table();
    EXPECT_TRUE(client.isConnect());
    // 0 again, but nothing was written. A caller that has to know whether a table came must start
    // with an empty output and look at it afterwards.
    EXPECT_EQ(client.act_getparams(params), 0);
    EXPECT_EQ(params, table());
    QVariantMap map{{"keep", 1}};
    EXPECT_EQ(client.act_getparam("x", map), 0);
    EXPECT_EQ(map, QVariantMap({{"keep", 1}}));
}

TEST_F(ControlClientTest, NoReplyInTimeLeavesTheOutputs)
{
    // Unanswered requests run until the client's own time limit, so this test lasts as long as the
    // waits of its calls together.
    camera.script = [](const CTask_FormData&, CTask_FormData&) { return false; };
    LogCapture log;
    QJsonObject params{{"keep", 1}};
    // -12 stands for no reply, and the output keeps its old content, unlike after a reply without
    // "result", which empties it.
    EXPECT_EQ(client.act_getparams(params), -12);
    EXPECT_EQ(params, QJsonObject({{"keep", 1}}));
    EXPECT_FALSE(client.isConnect());
    // The map calls have no status code: a timeout gives an empty map, the same as a reply without
    // statuses. Only the log tells the two apart.
    EXPECT_TRUE(client.act_setparams({{"gain", 3}}).isEmpty());
    EXPECT_EQ(log.count("/trel2/camera/setparams act_getParams work error!"), 1);
    EXPECT_EQ(log.count(QString(47, '-')), 1);
    EXPECT_TRUE(client.act_Command({{"play", 1}}).isEmpty());
    EXPECT_EQ(log.count("/trel2/camera/commands act_Command work error!"), 1);
}

TEST_F(ControlClientTest, SetParamsAndCommandsSendTheMapAndReadTheStatuses)
{
    camera.script = [](const CTask_FormData& req, CTask_FormData& resp) {
        QJsonObject statuses;
        const QJsonObject body = req.variants.value("body").toJsonObject();
        // Answers each name in the body with a status of its own, 2 for "bad" and 0 for the
        // others, so the test can see that statuses stay with their names.
        for (auto it = body.constBegin(); it != body.constEnd(); ++it)
            statuses.insert(it.key(), it.key() == "bad" ? 2 : 0);
        return answerWith(statuses, resp);
    };
    LogCapture log;
    // The client neither filters nor judges: the bool goes out although
    // CameraParam::checkParamsType would refuse that type, and the 2 for "bad" comes back as a
    // plain entry. The caller has to go through the statuses.
    const QVariantMap reply =
        client.act_setparams({{"contrast", 40}, {"gain", 2.5}, {"name", "x"}, {"on", true}, {"bad", 1}});
    EXPECT_EQ(reply, QVariantMap({{"bad", 2}, {"contrast", 0}, {"gain", 0}, {"name", 0}, {"on", 0}}));
    ASSERT_EQ(camera.requests.size(), 1);
    EXPECT_EQ(camera.requests[0].url, "/trel2/camera/setparams");
    EXPECT_EQ(sentBody(0), QJsonObject({{"bad", 1}, {"contrast", 40}, {"gain", 2.5}, {"name", "x"}, {"on", true}}));
    EXPECT_EQ(log.count("/trel2/camera/setparams response:"), 1);
    EXPECT_EQ(log.count(QString(47, '-')), 1);

    EXPECT_TRUE(client.act_setparams({}).isEmpty());
    EXPECT_EQ(sentBody(1), QJsonObject()) << "an empty map sends {}";

    EXPECT_EQ(client.act_Command({{"play", 1}}), QVariantMap({{"play", 0}}));
    EXPECT_EQ(camera.requests[2].url, "/trel2/camera/commands");
    EXPECT_EQ(sentBody(2), QJsonObject({{"play", 1}}));
    EXPECT_EQ(log.count("/trel2/camera/commands act_Command success!"), 1);
}

// ---- Pictures ----

TEST_F(ControlClientTest, PictureRequestTakesTheLastImageAndHeadInKeyOrder)
{
    // Two images and two heads, although act_getPicture has room for one of each. The client goes
    // through them in key order and the later overwrites the earlier, so 2 and {"n": 2} remain.
    camera.script = [](const CTask_FormData&, CTask_FormData& resp) {
        resp.mats.insert("a", flat(1));
        resp.mats.insert("b", flat(2));
        resp.variants.insert("h1", QJsonObject{{"n", 1}});
        resp.variants.insert("h2", QJsonObject{{"n", 2}});
        return true;
    };
    cv::Mat image;
    QJsonObject head;
    EXPECT_EQ(client.act_getPicture(image, head, 5000), 0);
    EXPECT_EQ(image.at<uchar>(0, 0), 2);
    EXPECT_EQ(head, QJsonObject({{"n", 2}}));
    ASSERT_EQ(camera.requests.size(), 1);
    EXPECT_EQ(camera.requests[0].url, "/trel2/camera/getpic");
    EXPECT_EQ(sentBody(0), QJsonObject({{"compulsive", false}}));

    CTask_FormData reply;
    EXPECT_EQ(client.act_getPicture_sync(reply, 5000), 0);
    // The images were sent as "a" and "b" but arrive under "a-info" and "b-info". Code that reads
    // the whole reply must not look them up by the sender's name.
    EXPECT_EQ(reply.mats.keys(), (QStringList{"a-info", "b-info"}));
    EXPECT_EQ(reply.mats.first().at<uchar>(0, 0), 1);
    // Not strictly greater, as both times may fall on the same clock reading.
    EXPECT_GE(reply.tsk_info.finishact_timing, reply.tsk_info.create_timing);
    EXPECT_GE(reply.tsk_info.recv_times, 1);

    // No time to wait: nothing is sent.
    image = flat(9);
    // A wait of 0 gives the same -12 as a camera that stays silent. The request count of 2 comes
    // from the two calls above and shows that this one sent nothing.
    EXPECT_EQ(client.act_getPicture(image, head, 0), -12);
    EXPECT_EQ(image.at<uchar>(0, 0), 9);
    EXPECT_EQ(camera.requests.size(), 2);
}

TEST_F(ControlClientTest, PictureReplyWithoutImagesLeavesTheImage)
{
    camera.script = [](const CTask_FormData&, CTask_FormData& resp) { return answerWith(QJsonObject{{"getpic", 1}}, resp); };
    cv::Mat image = flat(9);
    QJsonObject head;
    // 0 means only that a reply came. With a picture buffer used again and again, the old picture
    // would pass for a new one.
    EXPECT_EQ(client.act_getPicture(image, head, 5000), 0);
    EXPECT_EQ(image.at<uchar>(0, 0), 9);

    camera.script = [](const CTask_FormData&, CTask_FormData&) { return false; };
    CTask_FormData reply;
    // The synchronous form reports a missing reply as -1, where act_getPicture gives -12.
    EXPECT_EQ(client.act_getPicture_sync(reply, 300), -1);
}

TEST_F(ControlClientTest, AsynchronousPictureIsMatchedByItsTaskId)
{
    camera.script = [](const CTask_FormData&, CTask_FormData& resp) {
        resp.mats.insert("a", flat(1));
        resp.mats.insert("b", flat(2));
        return true;
    };
    QList<int> got;
    // The signal comes once for each image of the reply, so one request can deliver several
    // pictures.
    QObject::connect(&client, &TcpManager_Client::sigRecvPic, [&](cv::Mat m) { got << m.at<uchar>(0, 0); });
    client.act_getPicture_async();
    // Copied before the wait, because the matching reply clears lastAsyncUuid.
    const QString sent = client.lastAsyncUuid;
    ASSERT_FALSE(sent.isEmpty());
    // qWaitFor keeps the event loop running, which the sockets and signals need; a plain sleep
    // would stop them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, 10000));
    EXPECT_EQ(got, (QList<int>{1, 2}));
    EXPECT_EQ(camera.requests.last().uuid, sent);
    EXPECT_TRUE(client.lastAsyncUuid.isEmpty());

    // A reply under another id: nothing, the pending id stays; an empty image is skipped.
    client.lastAsyncUuid = "pending";
    // From here on the slot is called directly with handmade replies, so that ids and images can
    // be combined that the scripted camera would not send.
    CTask_FormData other;
    other.uuid = "other";
    other.mats.insert("a", flat(5));
    client.SlotRecvResponse_async(other);
    EXPECT_EQ(client.lastAsyncUuid, "pending");
    CTask_FormData mine;
    mine.uuid = "pending";
    mine.mats.insert("a", cv::Mat());
    mine.mats.insert("b", flat(7));
    // The empty image under "a" gives no signal, so only 7 is added, and the id is used up all the
    // same.
    client.SlotRecvResponse_async(mine);
    EXPECT_EQ(got, (QList<int>{1, 2, 7}));
    EXPECT_TRUE(client.lastAsyncUuid.isEmpty());
    // Nothing pending: a reply without a task id delivers nothing.
    CTask_FormData anonymous;
    // Both ids are empty strings here and so compare equal. Equality alone would let this image
    // through; the slot also has to require that a request is pending.
    anonymous.mats.insert("a", flat(8));
    client.SlotRecvResponse_async(anonymous);
    EXPECT_EQ(got.size(), 3);
}

// ---- The link ----

TEST_F(ControlClientTest, LinkClosedByTheCameraIsMadeAnewByTheNextRequest)
{
    camera.script = [](const CTask_FormData&, CTask_FormData& resp) { return answerWith(table(), resp); };
    QJsonObject params;
    ASSERT_EQ(client.act_getparams(params), 0);
    // The client's own port as the camera sees it. It belongs to one connection, so a different
    // number later proves a new link.
    const int firstPort = camera.requests.last().peer_port;
    ASSERT_TRUE(client.linked());

    camera.reactor->remove_ClientSession(-1);
    // The close reaches the client through its event loop. Waiting for it makes sure that the next
    // request starts without a link and does not go out on the dying one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.linked(); }, 10000));
    params = QJsonObject();
    // No second startReactor: the request itself makes the connection anew before it is sent.
    EXPECT_EQ(client.act_getparams(params), 0);
    EXPECT_EQ(params, table());
    EXPECT_NE(camera.requests.last().peer_port, firstPort) << "a new connection";
}

TEST_F(ControlClientTest, RequestsFromTheCameraAreIgnored)
{
    bool answered = false;
    // Would fire in the camera if the client answered the request.
    QObject::connect(camera.reactor.get(), &KVNC::TcpReactor::sigResponse_async, [&] { answered = true; });
    camera.script = [](const CTask_FormData&, CTask_FormData& resp) { return answerWith(table(), resp); };
    QJsonObject params;
    ASSERT_EQ(client.act_getparams(params), 0); // the camera knows the session now
    CTask_FormData req;
    req.url = "/trel2/camera/notify";
    // A camera can only send to a session it has seen, which is why an ordinary request comes
    // first.
    req.session_index = camera.requests.last().session_index;
    req.variants.insert("body", QJsonObject{{"x", 1}});
    camera.reactor->post_async(req);
    // Something that must not happen cannot be waited for, so the test gives an unwanted answer a
    // fixed 300 ms to arrive.
    QTest::qWait(300);
    EXPECT_FALSE(answered);
    EXPECT_TRUE(client.linked());
}

TEST(ControlClientWithoutReactor, ReturnsWithoutSending)
{
    TcpManager_Client client;
    LogCapture log;
    EXPECT_FALSE(client.isConnect());
    EXPECT_FALSE(client.linked());
    QJsonObject params{{"keep", 1}};
    // Without a reactor the call gives 0, not -12, and leaves the output alone: here 0 does not
    // even mean that a request was sent. act_getPicture does the same, while act_getPicture_sync
    // gives -1.
    EXPECT_EQ(client.act_getparams(params), 0);
    EXPECT_EQ(params, QJsonObject({{"keep", 1}}));
    QVariantMap map{{"keep", 1}};
    EXPECT_EQ(client.act_getparam("x", map), 0);
    EXPECT_EQ(map, QVariantMap({{"keep", 1}}));
    EXPECT_TRUE(client.act_setparams({{"gain", 1}}).isEmpty());
    EXPECT_EQ(log.count(QString(47, '-')), 1) << "the closing line comes also without a reactor";
    EXPECT_TRUE(client.act_Command({{"play", 1}}).isEmpty());
    EXPECT_EQ(log.count("act_Command"), 0);
    cv::Mat image = flat(3);
    QJsonObject head{{"keep", 1}};
    EXPECT_EQ(client.act_getPicture(image, head, 100), 0);
    EXPECT_EQ(image.at<uchar>(0, 0), 3);
    CTask_FormData reply;
    EXPECT_EQ(client.act_getPicture_sync(reply, 100), -1);
    client.act_getPicture_async();
    // No id may be left pending, since no reply will come to clear it.
    EXPECT_TRUE(client.lastAsyncUuid.isEmpty());
}

TEST(ControlClientWithoutCamera, StartReactorFailsAndRequestsGetNoReply)
{
    // A port of this host that nobody listens on: taken and given back.
    quint16 port = 0;
    {
        // The inner scope closes this server before the client starts; while it listened, it would
        // accept the connection.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    TcpManager_Client client;
    LogCapture log;
    EXPECT_FALSE(client.startReactor(QHostAddress::LocalHost, port));
    EXPECT_EQ(log.count("TcpManager::startReactor reAction: false"), 1);
    QJsonObject params{{"keep", 1}};
    // After a failed start the client does have a reactor, so requests are tried and end with -12,
    // unlike those of a client that was never started.
    EXPECT_EQ(client.act_getparams(params), -12);
    EXPECT_EQ(params, QJsonObject({{"keep", 1}}));
    EXPECT_FALSE(client.isConnect());
}

} // namespace

int main(int argc, char** argv)
{
    // The sockets and the waits need a Qt application object, which gtest's own main does not
    // create.
    return runQtTests<QCoreApplication>(argc, argv);
}
