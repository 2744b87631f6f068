// The I/O box's end of the ZRP text protocol on a veth link between private network namespaces:
// the box (this namespace, mmbox0 10.77.0.1/24) against a peer host (10.77.0.2 and a stranger
// at 10.77.0.3) whose sockets play the application and the main camera.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "NetCore/netns.h"
#include "NetCore/udp_io_t2v.h"
#include "testsupport.h"

namespace {

using NetNs::address;
using NetNs::Received;
using NetNs::startsWith;
using NetNs::UdpRecorder;

// Text that does not parse gives an empty object, whose values read as empty strings, so a broken
// file shows up as a failed comparison and not as a crash.
QJsonObject jsonFile(const QString& path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// Each test writes a configuration if it needs one, starts the box and then talks to it through
// the recorders. The box is not created in SetUp because iocfg.json has to be in place before it
// starts.
class IoBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!NetNs::inside())
            GTEST_SKIP() << NetNs::unavailableReason().toStdString();
        // The link and the second peer address must exist before the recorders, since a socket can
        // bind only to an address its host has.
        ASSERT_TRUE(peer.addLink("mmbox0", "10.77.0.1/24", "mmpeer0", "10.77.0.2/24")) << peer.error().toStdString();
        ASSERT_TRUE(peer.run({"ip", "addr", "add", "10.77.0.3/24", "dev", "mmpeer0"}));
        app = std::make_unique<UdpRecorder>(&peer, "10.77.0.2", Zrp::PortApplication);
        camera = std::make_unique<UdpRecorder>(&peer, "10.77.0.2", Zrp::PortCamera);
        broadcasts = std::make_unique<UdpRecorder>(&peer, "10.77.0.255", Zrp::PortCamera);
        stranger = std::make_unique<UdpRecorder>(&peer, "10.77.0.3", Zrp::PortCamera);
        requester = std::make_unique<UdpRecorder>(&peer, "10.77.0.2", 40000);
        for (UdpRecorder* r : {app.get(), camera.get(), broadcasts.get(), stranger.get(), requester.get()})
            ASSERT_TRUE(r->ok());
    }

    // Writes the file the box finds at its start, so call it before startBox(). An empty uuid and
    // address mean that there is no main camera. A failed assertion in here ends this helper but
    // not the calling test.
    void configure(const QString& uuid, const QString& mainUuid, const QString& mainIp)
    {
        QJsonObject o;
        o.insert("pi_io_uuid", uuid);
        o.insert("pi_maincam_uuid", mainUuid);
        o.insert("pi_maincam_ip", mainIp);
        ASSERT_TRUE(writeFile(dir.file("iocfg.json"), QJsonDocument(o).toJson()));
    }

    void startBox()
    {
        box = std::make_unique<UDP_IO_T2v>();
        // The spy is attached after the constructor has returned, so a word signalled during
        // construction would not be recorded.
        outputs = std::make_unique<QSignalSpy>(box.get(), &UDP_IO_T2v::sigOutputChged);
    }

    // Sends text to the box from the application's request socket (source port 40000).
    void ask(const QByteArray& text, const char* to = "10.77.0.1") { requester->send(to, Zrp::PortBox, text); }

    // A request that is always answered, sent after others: once its answer is in, the box has
    // handled (and answered) everything sent before it.
    bool handledSoFar(const QString& uuid)
    {
        // Answers from earlier calls stay recorded, so the wait is for a higher count and not just
        // for a matching answer. qWaitFor keeps the event loop running meanwhile.
        const int before = app->matching(startsWith("<S;1;")).size();
        ask("<A;1>");
        return QTest::qWaitFor([&] { return app->matching(startsWith("<S;1;" + uuid.toUtf8())).size() > before; },
                               20000);
    }

    QList<int> outputWords() const
    {
        // Words are in the order they were signalled, repeats included. Output n is bit n, so
        // outputs 0 and 7 together give 129.
        QList<int> words;
        for (const QList<QVariant>& call : *outputs)
            words << call.at(0).toInt();
        return words;
    }

    // Members are destroyed in reverse order: the spy and the box go first, then the recorders,
    // then the peer host they were opened on, and the directory last. Keep this order when adding
    // members.
    ScratchDir dir;
    NetNs::PeerHost peer;
    std::unique_ptr<UdpRecorder> app;        // 10.77.0.2:10410
    std::unique_ptr<UdpRecorder> camera;     // 10.77.0.2:10412, the main camera
    std::unique_ptr<UdpRecorder> broadcasts; // 10.77.0.255:10412
    std::unique_ptr<UdpRecorder> stranger;   // 10.77.0.3:10412
    std::unique_ptr<UdpRecorder> requester;  // 10.77.0.2:40000
    std::unique_ptr<UDP_IO_T2v> box;
    std::unique_ptr<QSignalSpy> outputs;
};

TEST_F(IoBoxTest, NewBoxMakesItsUuidAndAnswersAtTheApplicationsPort)
{
    startBox();
    const QJsonObject file = jsonFile(dir.file("iocfg.json"));
    // keys() returns the names sorted, so the expected list is alphabetical and not in the order
    // of writing.
    EXPECT_EQ(file.keys(), (QStringList{"pi_io_uuid", "pi_maincam_ip", "pi_maincam_uuid"}));
    const QString uuid = file.value("pi_io_uuid").toString();
    // QUuid is null for text that is not a uuid, so this checks the form of the generated value
    // without knowing it.
    EXPECT_FALSE(QUuid(uuid).isNull()) << uuid.toStdString();
    EXPECT_EQ(box->deviceUuid, uuid);
    EXPECT_EQ(file.value("pi_maincam_uuid").toString(), "");
    EXPECT_EQ(box->linkState(), 0);

    ask("<A;1>");
    Received answer;
    ASSERT_TRUE(app->waitFor("<S;1;" + uuid.toUtf8() + ";0;;>", &answer));
    EXPECT_EQ(answer.from, "10.77.0.1");
    EXPECT_TRUE(requester->all().isEmpty()) << "never back to the request's source port";

    // Without the reset, startBox() would construct the new box while the old one still existed,
    // since the pointer lets go of the old object only afterwards.
    box.reset();
    startBox();
    EXPECT_EQ(box->deviceUuid, uuid) << "the uuid stays with the box";
}

TEST_F(IoBoxTest, ListensOnEveryAddressAndOnTheSubnetBroadcastOfItsMask)
{
    // The second link has a /16 mask, so a box that took every network for a /24 would miss the
    // broadcast sent below.
    ASSERT_TRUE(peer.addLink("mmbox1", "172.16.5.9/16", "mmpeer1", "172.16.7.7/16")) << peer.error().toStdString();
    UdpRecorder app2(&peer, "172.16.7.7", Zrp::PortApplication);
    UdpRecorder requester2(&peer, "172.16.7.7", 40000);
    ASSERT_TRUE(app2.ok() && requester2.ok());
    configure("BOX1", "", "");
    startBox();

    ask("<A;1>", "10.77.0.1");
    ask("<A;1>", "10.77.0.255");
    requester2.send("172.16.5.9", Zrp::PortBox, "<A;1>");
    requester2.send("172.16.255.255", Zrp::PortBox, "<A;1>"); // a /16: not 172.16.0.255
    const AllOf<> answered{WAIT_PART(app->all().size() == 2), WAIT_PART(app2.all().size() == 2)};
    EXPECT_TRUE(QTest::qWaitFor(answered, 20000)) << answered;
    // The wait above ends as soon as two answers are in; the pause gives a duplicate time to
    // arrive before the exact counts are checked.
    UdpRecorder::settle(300);
    ASSERT_EQ(app->all().size(), 2) << "each request answered once";
    ASSERT_EQ(app2.all().size(), 2);
    EXPECT_EQ(app->all().at(0).data, "<S;1;BOX1;0;;>");
    EXPECT_EQ(app->all().at(0).from, "10.77.0.1");
    EXPECT_EQ(app2.all().at(0).from, "172.16.5.9") << "from the address in the requester's network";
}

// One datagram and whether the box answers it. The datagram is a QByteArray because one case holds
// a zero byte, which a plain C string could not carry past.
struct WireCase {
    const char* name;
    QByteArray datagram;
    bool answered;
};

TEST_F(IoBoxTest, GrammarOnTheWire)
{
    configure("BOX1", "", "");
    startBox();
    // Spaces and one trailing carriage return are dropped, but a line feed is not. The number is
    // read as a value, so 07 is answered as 7. In the zero byte case the 11 bytes are two requests
    // of 5 with the zero between them, and the text ends at the zero.
    const WireCase cases[] = {
        {"plain", "<A;7>", true},
        {"spaces", " < A ; 7 > ", true},
        {"carriage return", "<A;7>\r", true},
        {"carriage return and line feed", "<A;7>\r\n", false},
        {"lower-case role", "<a;7>", false},
        {"leading zero", "<A;07>", true},
        {"bytes after a zero byte", QByteArray("<A;7>\0<A;1>", 11), true},
        {"the box's own role", "<S;7>", false},
        {"camera's role", "<C;7>", false},
        {"not in the catalogue", "<A;77>", false},
        {"the box's uuid", "<A;7;BOX1>", true},
        {"another uuid", "<A;7;BOX2>", false},
        {"too short", "<A>", false},
        {"empty", "", false},
    };
    for (const WireCase& c : cases) {
        app->clear();
        ask(c.datagram);
        // A missing answer proves nothing until the box has handled the datagram, so the later
        // request is awaited before counting.
        ASSERT_TRUE(handledSoFar("BOX1")) << c.name;
        const QList<Received> states = app->matching(startsWith("<S;7;"));
        EXPECT_EQ(states.size(), c.answered ? 1 : 0) << c.name;
        if (c.answered && !states.isEmpty()) {
            // The first word holds the inputs and the second the outputs, one character each; a
            // fresh box has both at zero.
            EXPECT_EQ(states.first().data, "<S;7;BOX1;00000000;00000000>") << c.name;
        }
    }
}

// A sender, a message and the exact string AnalysisRecvMessage returns for them; the strings are
// compared letter by letter, spelling included.
struct VerdictCase {
    const char* sender;
    const char* text;
    const char* verdict;
};

TEST_F(IoBoxTest, ChangesNeedTheirOwnersUuidAndAWellFormedValue)
{
    configure("BOX1", "CAM1", "10.77.0.2");
    startBox();
    const VerdictCase cases[] = {
        {"10.77.0.2", "<A;7>", "unknow error"},
        {"10.77.0.2", "<A>", "format_error"},
        {"10.77.0.2", "<X;99>", "unknow error"},
        // modify cells: the box's own uuid only, five fields, an address or nothing
        {"10.77.0.2", "<A;2;;CAM2;10.77.0.9>", "discard"},
        {"10.77.0.2", "<A;2;CAM1;CAM2;10.77.0.9>", "discard"},
        {"10.77.0.2", "<A;2;BOX2;CAM2;10.77.0.9>", "discard"},
        {"10.77.0.2", "<A;2;BOX1;CAM2>", "format_error"},
        {"10.77.0.2", "<A;2;BOX1;CAM2;10.77.0.9;x>", "format_error"},
        {"10.77.0.2", "<A;2;BOX1;CAM2;10.77.0.300>", "format_error"},
        // output orders: the main camera's uuid from its address, one eight-character word
        {"10.77.0.3", "<C;6;CAM1;11111111>", "discard"},
        {"10.77.0.2", "<C;6;;11111111>", "discard"},
        {"10.77.0.2", "<C;6;BOX1;11111111>", "discard"},
        {"10.77.0.2", "<C;6;CAM2;11111111>", "discard"},
        {"10.77.0.2", "<C;6;CAM1>", "format_error"},
        {"10.77.0.2", "<C;6;CAM1;1111111>", "format_error"},
        {"10.77.0.2", "<C;6;CAM1;111111111>", "format_error"},
        {"10.77.0.2", "<C;6;CAM1;1111111x>", "format_error"},
        {"10.77.0.2", "<C;6;CAM1;11111112>", "format_error"},
        {"10.77.0.2", "<C;6;CAM1;11111111;1>", "format_error"},
        // repair answers: the main camera's uuid and the address the answer comes from
        {"10.77.0.2", "<C;4;CAM2;10.77.0.9>", "discard"},
        {"10.77.0.2", "<C;4;BOX1;10.77.0.9>", "discard"},
        {"10.77.0.2", "<C;4;;10.77.0.9>", "discard"},
        {"10.77.0.2", "<C;4;;>", "discard"},
        {"10.77.0.2", "<C;4;CAM1;10.77.0.999>", "format_error"},
        {"10.77.0.2", "<C;4;CAM1>", "format_error"},
        {"10.77.0.2", "<C;4;CAM1;10.77.0.9>", "discard"},
        {"10.77.0.3", "<C;4;CAM1;10.77.0.2>", "discard"},
        // heartbeat answers: the main camera's uuid from its address
        {"10.77.0.2", "<C;3;CAM2>", "discard"},
        {"10.77.0.2", "<C;3;>", "discard"},
        {"10.77.0.3", "<C;3;CAM1>", "discard"},
    };
    // The parser is called directly, without a socket, so the sender's address can be chosen
    // freely for each row.
    for (const VerdictCase& c : cases)
        EXPECT_EQ(box->AnalysisRecvMessage(address(c.sender), c.text), c.verdict) << c.sender << " " << c.text;

    // A verdict alone does not show that nothing happened, so the settings, the file, the outputs
    // and the network are checked for traces of the refused messages.
    EXPECT_EQ(box->mainCamera().maincam_uuid, "CAM1");
    EXPECT_EQ(box->mainCamera().maincam_ip, "10.77.0.2");
    EXPECT_EQ(jsonFile(dir.file("iocfg.json")).value("pi_maincam_ip").toString(), "10.77.0.2");
    UdpRecorder::settle(300);
    EXPECT_EQ(box->outputWord(), 0);
    // The list need not be empty: the configured camera never answers here, and a lost link
    // signals word 0.
    for (int word : outputWords())
        EXPECT_EQ(word, 0) << "only the link loss signals";
    EXPECT_TRUE(camera->matching(startsWith("<S;6;")).isEmpty());
    EXPECT_TRUE(stranger->all().isEmpty());
    EXPECT_TRUE(app->matching(startsWith("<S;2;")).isEmpty());
}

TEST_F(IoBoxTest, ModifyCellsIsAnsweredOnceTheNewMainCameraIsSaved)
{
    configure("BOX1", "CAM0", "10.77.0.2");
    startBox();
    ask("<A;2;BOX1;CAM1;10.77.0.5>");
    // The file is read right after the OK with no further wait, so the test fails if the box
    // answers before it has saved.
    ASSERT_TRUE(app->waitFor("<S;2;BOX1;OK>"));
    const QJsonObject file = jsonFile(dir.file("iocfg.json"));
    EXPECT_EQ(file.value("pi_maincam_uuid").toString(), "CAM1");
    EXPECT_EQ(file.value("pi_maincam_ip").toString(), "10.77.0.5");
    EXPECT_EQ(file.value("pi_io_uuid").toString(), "BOX1");
    EXPECT_EQ(box->mainCamera().maincam_uuid, "CAM1");
    ASSERT_TRUE(handledSoFar("BOX1"));
    EXPECT_EQ(app->matching(startsWith("<S;1;")).last().data, "<S;1;BOX1;1;CAM1;10.77.0.5>");

    // No main camera at all: neither heartbeats nor repairs.
    app->clear();
    // Both fields empty is a valid order that removes the main camera. The link state then becomes
    // 0, which differs from 1, a link that is down.
    ask("<A;2;BOX1;;>");
    ASSERT_TRUE(app->waitFor("<S;2;BOX1;OK>"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->linkState() == 0; }, 20000));
    // Broadcasts from the time with a camera are dropped first, so anything recorded in the next
    // 1500 ms was sent without one.
    broadcasts->clear();
    UdpRecorder::settle(1500);
    EXPECT_TRUE(broadcasts->all().isEmpty());
}

TEST_F(IoBoxTest, ModifyCellsThatCannotBeSavedChangesNothingAndIsNotAnswered)
{
    configure("BOX1", "CAM0", "10.77.0.2");
    startBox();
    ASSERT_TRUE(QFile::remove(dir.file("iocfg.json")));
    // A directory under the file's name makes writing fail even for root, which taking away write
    // permission would not.
    ASSERT_TRUE(QDir().mkdir(dir.file("iocfg.json")));
    // Created after the box has started, so the single "cannot write" message counted below
    // belongs to this order.
    LogCapture log;
    ask("<A;2;BOX1;CAM1;10.77.0.5>");
    ASSERT_TRUE(handledSoFar("BOX1"));
    // The application gets no error message; the missing OK is the only sign that the order
    // failed.
    EXPECT_TRUE(app->matching(startsWith("<S;2;")).isEmpty());
    EXPECT_EQ(box->mainCamera().maincam_uuid, "CAM0");
    EXPECT_EQ(box->mainCamera().maincam_ip, "10.77.0.2");
    EXPECT_EQ(log.count("cannot write"), 1);
}

TEST_F(IoBoxTest, RepairAnswerBringsTheLinkUpAndHeartbeatsEvery300msKeepIt)
{
    configure("BOX1", "CAM1", "10.77.0.9"); // an address the camera no longer has
    startBox();
    EXPECT_EQ(box->linkState(), 1);
    // Shared by the test and both responders to switch the camera on and off; atomic, so it also
    // holds if a responder runs on another thread.
    std::atomic<bool> answering{true};
    broadcasts->setResponder([&](const Received& d) {
        if (answering && d.data.startsWith("<S;4;BOX1;"))
            camera->send(d.from, Zrp::PortBox, "<C;4;CAM1;10.77.0.2>");
    });
    camera->setResponder([&](const Received& d) {
        if (answering && d.data.startsWith("<S;3;BOX1;"))
            camera->send(d.from, Zrp::PortBox, "<C;3;CAM1>");
    });

    Received repair;
    ASSERT_TRUE(broadcasts->waitFor(startsWith("<S;4;"), &repair));
    EXPECT_EQ(repair.data, "<S;4;BOX1;10.77.0.1>");
    EXPECT_EQ(repair.from, "10.77.0.1");
    EXPECT_TRUE(outputWords().contains(0)) << "every output off while the link is down";

    ASSERT_TRUE(camera->waitFor(startsWith("<S;3;")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->linkState() == 2; }, 20000));
    EXPECT_EQ(jsonFile(dir.file("iocfg.json")).value("pi_maincam_ip").toString(), "10.77.0.2");
    // Input 0 is the leftmost character of the word, although it is the lowest bit of inputWord().
    box->chgInput(0, true);
    ASSERT_TRUE(camera->waitFor("<S;3;BOX1;10000000;00000000>"));

    // The box never sends faster than its period: at most one heartbeat per 300 ms after the
    // first, and one more when its timer catches up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->matching(startsWith("<S;3;")).size() >= 10; }, 20000));
    const QList<Received> beats = camera->matching(startsWith("<S;3;"));
    const qint64 spanUs = beats.last().stampUs - beats.first().stampUs;
    // This is only an upper bound, so a slow machine cannot fail it. Ten beats at 300 ms span
    // 2700000 us and allow 11; ten beats at 150 ms would span 1350000 us and allow 4 + 2 = 6,
    // which fails.
    EXPECT_LE(beats.size(), spanUs / 300000 + 2) << "span " << spanUs << " us";
    for (const Received& b : beats)
        EXPECT_EQ(b.from, "10.77.0.1");

    // The camera goes silent: outputs off, repair broadcasts, no more heartbeats.
    answering = false;
    // Cleared only once the camera is silent, because a 0 and repair broadcasts from the start of
    // the test would satisfy the waits at once.
    outputs->clear();
    broadcasts->clear();
    ASSERT_TRUE(broadcasts->waitFor(startsWith("<S;4;BOX1;")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return outputWords().contains(0); }, 20000));
    EXPECT_EQ(box->linkState(), 1);
    // Lets a heartbeat already on its way arrive before the count is taken. The 1200 ms that
    // follow would hold four more at the normal period.
    UdpRecorder::settle(200);
    const int heartbeats = camera->matching(startsWith("<S;3;")).size();
    UdpRecorder::settle(1200);
    EXPECT_EQ(camera->matching(startsWith("<S;3;")).size(), heartbeats);
    ASSERT_TRUE(handledSoFar("BOX1"));
    EXPECT_EQ(app->matching(startsWith("<S;1;")).last().data, "<S;1;BOX1;1;CAM1;10.77.0.2>");

    // It answers again: the link comes back.
    answering = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->linkState() == 2; }, 20000));
}

TEST_F(IoBoxTest, OnlyTheMainCameraFromItsAddressHoldsTheLinkUp)
{
    configure("BOX1", "CAM1", "10.77.0.2");
    startBox();
    std::atomic<bool> answering{true};
    broadcasts->setResponder([&](const Received& d) {
        if (answering && d.data.startsWith("<S;4;BOX1;"))
            camera->send(d.from, Zrp::PortBox, "<C;4;CAM1;10.77.0.2>");
    });
    camera->setResponder([&](const Received& d) {
        if (answering && d.data.startsWith("<S;3;BOX1;"))
            camera->send(d.from, Zrp::PortBox, "<C;3;CAM1>");
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->linkState() == 2; }, 20000));

    // The camera goes quiet while others answer for it, more often than the box looks: without
    // uuid, with the camera's uuid from another host, without uuid from the camera's address.
    answering = false;
    // The timer fires only while the event loop runs, which the wait below provides. At 200 ms it
    // is faster than the 300 ms heartbeat, so if one of these messages counted, the link would
    // stay at 2 and the wait would time out.
    QTimer forger;
    QObject::connect(&forger, &QTimer::timeout, [&] {
        stranger->send("10.77.0.1", Zrp::PortBox, "<C;3;>");
        stranger->send("10.77.0.1", Zrp::PortBox, "<C;4;;>");
        stranger->send("10.77.0.1", Zrp::PortBox, "<C;3;CAM1>");
        camera->send("10.77.0.1", Zrp::PortBox, "<C;3;>");
    });
    forger.start(200);
    outputs->clear();
    const AllOf<> lost{WAIT_PART(box->linkState() == 1), WAIT_PART(outputWords().contains(0))};
    EXPECT_TRUE(QTest::qWaitFor(lost, 20000)) << "the link is seen lost and every output goes off: " << lost;
    EXPECT_EQ(box->mainCamera().maincam_ip, "10.77.0.2");
    EXPECT_TRUE(stranger->matching(startsWith("<S;3;")).isEmpty());
}

TEST_F(IoBoxTest, RepairAnswersCountOnlyWhileTheLinkIsDownAndOnlyForTheirOwnAddress)
{
    configure("BOX1", "CAM1", "10.77.0.2");
    startBox();
    // The link is down from the start: answers that name another address than their own, or
    // another camera, move nothing.
    stranger->send("10.77.0.1", Zrp::PortBox, "<C;4;CAM1;10.77.0.9>");
    stranger->send("10.77.0.1", Zrp::PortBox, "<C;4;CAM2;10.77.0.3>");
    camera->send("10.77.0.1", Zrp::PortBox, "<C;4;CAM1;10.77.0.3>");
    ASSERT_TRUE(handledSoFar("BOX1"));
    EXPECT_EQ(box->mainCamera().maincam_ip, "10.77.0.2");

    // The main camera brings the link up.
    broadcasts->setResponder([&](const Received& d) {
        if (d.data.startsWith("<S;4;BOX1;"))
            camera->send(d.from, Zrp::PortBox, "<C;4;CAM1;10.77.0.2>");
    });
    camera->setResponder([&](const Received& d) {
        if (d.data.startsWith("<S;3;BOX1;"))
            camera->send(d.from, Zrp::PortBox, "<C;3;CAM1>");
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->linkState() == 2; }, 20000));

    // While it is up, a repair answer with the main camera's uuid from its own address does not
    // take the main camera's place.
    stranger->send("10.77.0.1", Zrp::PortBox, "<C;4;CAM1;10.77.0.3>");
    ASSERT_TRUE(handledSoFar("BOX1"));
    EXPECT_EQ(box->mainCamera().maincam_ip, "10.77.0.2");
    EXPECT_EQ(jsonFile(dir.file("iocfg.json")).value("pi_maincam_ip").toString(), "10.77.0.2");
    // 700 ms covers two heartbeat periods, enough for a heartbeat to reach the stranger if the
    // target had moved.
    UdpRecorder::settle(700);
    EXPECT_TRUE(stranger->matching(startsWith("<S;3;")).isEmpty()) << "the heartbeats stay with the camera";
    EXPECT_EQ(box->linkState(), 2);
}

TEST_F(IoBoxTest, InputUpdatesAreReportedOnceAfterABurst)
{
    configure("BOX1", "CAM1", "10.77.0.2");
    startBox();
    // Inputs are numbered 0 to 7, so 8 and -1 are ignored. The four calls follow each other
    // without the event loop running, which makes them one burst with one report.
    box->chgInput(8, true);
    box->chgInput(-1, true);
    box->chgInput(3, true);
    box->chgInput(4, true);
    Received report;
    ASSERT_TRUE(camera->waitFor(startsWith("<S;5;"), &report));
    // Inputs 3 and 4 are the fourth and fifth characters and the bits 8 + 16 = 24. The report goes
    // out although no camera answers here and the link is down.
    EXPECT_EQ(report.data, "<S;5;BOX1;00011000>");
    EXPECT_EQ(report.from, "10.77.0.1");
    EXPECT_EQ(box->inputWord(), 24);
    UdpRecorder::settle(500);
    EXPECT_EQ(camera->matching(startsWith("<S;5;")).size(), 1);

    box->chgInput(3, false);
    // A report carries the whole input word and not just the change, so input 4 still shows.
    ASSERT_TRUE(camera->waitFor("<S;5;BOX1;00001000>"));
}

TEST_F(IoBoxTest, OutputOrdersComeOnlyFromTheMainCameraAndAreAnsweredOnceCarriedOut)
{
    configure("BOX1", "CAM1", "10.77.0.2");
    startBox();
    camera->send("10.77.0.1", Zrp::PortBox, "<C;6;CAM1;10000001>");
    Received ok;
    ASSERT_TRUE(camera->waitFor(startsWith("<S;6;"), &ok));
    // Taken before the event loop can run again, so a word signalled only after the OK would not
    // be counted.
    const bool signalledBeforeOk = outputWords().contains(129);
    EXPECT_EQ(ok.data, "<S;6;BOX1;OK>");
    EXPECT_EQ(ok.from, "10.77.0.1");
    EXPECT_TRUE(signalledBeforeOk) << "the hardware had the word before the OK left";
    // The link is down and repair ticks signal 0, but outputWord() keeps the word last ordered.
    EXPECT_EQ(box->outputWord(), 129);

    // Refused orders: no answer, no word.
    stranger->send("10.77.0.1", Zrp::PortBox, "<C;6;CAM1;11111111>");
    // Each text breaks one rule: no uuid, another uuid, no word, seven characters, a letter, and a
    // digit other than 0 or 1.
    for (const char* text : {"<C;6;;11111111>", "<C;6;CAM2;11111111>", "<C;6;CAM1>", "<C;6;CAM1;1111111>",
                             "<C;6;CAM1;1111111x>", "<C;6;CAM1;11111112>"})
        camera->send("10.77.0.1", Zrp::PortBox, text);
    // Two orders in a row: both answered, the later word stays.
    camera->send("10.77.0.1", Zrp::PortBox, "<C;6;CAM1;00000001>");
    camera->send("10.77.0.1", Zrp::PortBox, "<C;6;CAM1;01000000>");
    // Three is the first order's OK plus these two; an answer to a refused order would push the
    // count past it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return camera->matching(startsWith("<S;6;")).size() == 3; }, 20000));
    UdpRecorder::settle(300);
    EXPECT_EQ(camera->matching(startsWith("<S;6;")).size(), 3);
    EXPECT_TRUE(stranger->all().isEmpty());
    // 255 is the word 11111111, which appears only in refused orders.
    EXPECT_FALSE(outputWords().contains(255));
    QList<int> ordered = outputWords();
    ordered.removeAll(0); // the link is down here: every repair tick signals all off
    // Only the order of the words matters here: 00000001 is 128, and 01000000, sent after it, is
    // 2.
    EXPECT_EQ(ordered.last(), 2);
    EXPECT_EQ(box->outputWord(), 2);

    ask("<A;7>");
    ASSERT_TRUE(app->waitFor("<S;7;BOX1;00000000;01000000>"));
}

} // namespace

// Replaces gtest's own main so that the tests run inside private namespaces, where links and
// addresses can be created. When they are not inside, SetUp skips each test with the reason.
int main(int argc, char** argv)
{
    return NetNs::runTestsInOwnNamespaces(argc, argv);
}
