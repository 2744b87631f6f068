// Camera discovery between the application side and the device side, on veth links between
// private network namespaces: the application's client against scripted cameras, the device's
// server against a scripted application, and both ends together (client and camsim).
//
// Address and clock commands are only recorded (MOULDMON_COMMAND_LOG).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <unistd.h>

#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "NetCore/netns.h"
#include "NetCore/publictools_2.h"
#include "NetCore/udp_acam_client.h"
#include "NetCore/udp_acam_gvcp.h"
#include "NetCore/udp_acam_server.h"
#include "testsupport.h"

namespace {

// The client logs this rule once for each datagram of 8 bytes or more that it has handled, so
// counting it tells a test how far the client has got.
const QString kDashes53(53, '-');
// The server's counterpart: one for each force IP request it has dealt with, obeyed or not.
const QString kDashes33(33, '-');

QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), int(s.size()));
}

// The command or reply code in the header. A datagram without a readable header gives 0, which
// matches none of the codes the tests wait for.
quint16 valueOf(const QByteArray& d)
{
    Gvcp::Header h;
    return Gvcp::readHeader(d, h) ? h.value : 0;
}

QString addressOf(const sockaddr_in& a)
{
    return nint2string(a.sin_addr.s_addr);
}

using NetNs::Fd;

// A datagram with its sender's dotted address, which shows the interface it left through.
struct Datagram {
    QByteArray data;
    QString from;
};

// Everything that arrives on fd until nothing more has come for settleMs, while this thread's
// events are processed (so a server living here can answer).
QList<Datagram> collect(int fd, int atLeast, int settleMs = 300)
{
    QList<Datagram> all;
    QDeadlineTimer deadline(kMomentMs);
    QDeadlineTimer quiet(settleMs);
    // Both conditions have to be met before the deadline: enough datagrams and a quiet spell. With
    // atLeast 1 a second, unwanted datagram is therefore still caught, and with atLeast 0 an empty
    // result means 300 ms of silence.
    while (!deadline.hasExpired() && (all.size() < atLeast || !quiet.hasExpired())) {
        QCoreApplication::processEvents();
        QByteArray d;
        sockaddr_in from{};
        // The wait is kept to 5 ms because a client or server on this thread gets no events while
        // it lasts.
        if (NetNs::receiveUdp(fd, 5, d, &from)) {
            all << Datagram{d, addressOf(from)};
            // Each arrival starts the quiet spell again, so a burst is taken whole.
            quiet.setRemainingTime(settleMs);
        }
    }
    return all;
}

// A table entry for the client, made by encoding a discovery reply and reading it back. The fields
// so have the byte order and layout of an entry that came over the network.
gvcp_discover_ack_payload payload(const QString& id, const char* deviceIp, const char* mask, const char* hostIp)
{
    const std::string reply = UDP_ACam_Server::gvcp_ack_discover(id.toLatin1().constData(), hostIp, deviceIp, mask,
                                                                 "0.0.0.0", "02:00:00:00:00:99");
    gvcp_discover_ack_payload p{};
    Gvcp::readRecord(bytes(reply), p);
    return p;
}

// Note the order of the addresses: the encoder takes the host's before the device's, this helper
// the device's first.
QByteArray discoveryReply(const char* id, const char* deviceIp, const char* mask, const char* hostIp)
{
    return bytes(UDP_ACam_Server::gvcp_ack_discover(id, hostIp, deviceIp, mask, "0.0.0.0", "02:00:00:00:00:99"));
}

// The device address is passed a second time in the gateway's place, as the client's own commands
// name the new address as gateway too.
QByteArray forceIpReply(const char* id, const char* deviceIp, const char* hostIp)
{
    return bytes(UDP_ACam_Server::gvcp_ack_forceip(id, hostIp, deviceIp, "255.255.255.0", deviceIp, "02:00:00:00:00:99"));
}

// ---- The application side against scripted cameras ----

// A camera host at 10.77.0.2 (or farCidr) joined to the application's interface mmapp0; the test
// plays its cameras with sockets there.
class ClientTest : public ::testing::Test
{
protected:
    // A skip in SetUp() also keeps the test's body from running, so the tests need no check of
    // their own.
    void SetUp() override
    {
        if (!NetNs::inside())
            GTEST_SKIP() << NetNs::unavailableReason().toStdString();
    }

    // Makes the camera host and its two standing sockets. It can be called again within one test:
    // the assignments close the earlier host and sockets.
    void joinCameras(const QString& appCidr, const QString& camCidr = "10.77.0.2/24")
    {
        cameraHost = std::make_unique<NetNs::PeerHost>();
        ASSERT_TRUE(cameraHost->addLink("mmapp0", appCidr, "mmcam0", camCidr)) << cameraHost->error().toStdString();
        requests.reset(cameraHost->socket(SOCK_DGRAM));
        // Bound to the limited broadcast address, the socket hears only datagrams sent to
        // 255.255.255.255. A request sent to a single camera's address would not show up here.
        ASSERT_TRUE(NetNs::bindUdp(requests.fd, "255.255.255.255", Gvcp::PortDevice));
        replies.reset(cameraHost->socket(SOCK_DGRAM));
        ASSERT_TRUE(NetNs::bindUdp(replies.fd, camCidr.section('/', 0, 0).toLatin1().constData(), 0));
    }

    // A socket of the camera host at a further address of it (which the test adds first).
    int socketAt(const char* ip)
    {
        // The fixture keeps the descriptor and closes it; callers use the returned number and must
        // not close it.
        sources.push_back(std::make_unique<Fd>(cameraHost->socket(SOCK_DGRAM)));
        EXPECT_TRUE(NetNs::bindUdp(sources.back()->fd, ip, 0)) << ip;
        return sources.back()->fd;
    }

    // Sends from the camera host's own address, or from the socket fd.
    void reply(const QByteArray& d, int fd = -1)
    {
        NetNs::sendUdp(fd < 0 ? replies.fd : fd, "255.255.255.255", Gvcp::PortApplication, d);
    }

    // Answers the first request of the given kind with the datagrams, from the camera host (each
    // from the socket at the same place in fds, when there is one).
    std::thread answer(quint16 request, QList<QByteArray> datagrams, QList<int> fds = {})
    {
        // A thread is needed because the client's call that sends the request returns only after
        // its pause, and the answers have to arrive within it. The lists are captured by value, so
        // they outlive the caller's temporaries; the caller must join the thread before the
        // fixture goes.
        return std::thread([this, request, datagrams, fds] {
            // Without the request the thread gives up here, so the caller's join() returns and the
            // test fails on its expectations instead of hanging.
            QDeadlineTimer deadline(kMomentMs);
            QByteArray d;
            while (!deadline.hasExpired()) {
                // Other requests, such as the clock command sent by the client's constructor, are
                // read and dropped.
                if (NetNs::receiveUdp(requests.fd, 100, d) && valueOf(d) == request) {
                    for (int i = 0; i < datagrams.size(); ++i)
                        reply(datagrams.at(i), fds.value(i, -1));
                    return;
                }
            }
        });
    }

    // Waits until the client has handled n more datagrams of 8 bytes or more.
    bool handled(LogCapture& log, int n)
    {
        // The count runs from the making of the LogCapture, so n is a total: after five datagrams,
        // a test waits for the sixth with 6. qWaitFor() processes events meanwhile, which lets the
        // client receive.
        return QTest::qWaitFor([&] { return log.count(kDashes53) >= n; }, kMomentMs);
    }

    std::unique_ptr<NetNs::PeerHost> cameraHost;
    Fd requests; // 255.255.255.255:3956 on the camera host
    // The camera host's own address with a port of the kernel's choice: the default source for
    // reply().
    Fd replies;
    // Held by pointer because an Fd can be neither copied nor moved, which a growing vector would
    // need.
    std::vector<std::unique_ptr<Fd>> sources;
};

TEST_F(ClientTest, ConstructionSetsTheCamerasClocks)
{
    joinCameras("10.77.0.1/24");
    // The clock is read on both sides of the constructor, so the time sent must lie between the
    // two readings, however slow the machine is.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    UDP_ACam_Client client;
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QList<Datagram> got = collect(requests.fd, 1);
    ASSERT_EQ(got.size(), 1) << "one per local interface";
    EXPECT_EQ(got[0].from, "10.77.0.1");
    // 8 bytes of header and 16 of payload.
    ASSERT_EQ(got[0].data.size(), 24);
    gvcp_time_payload t;
    Gvcp::readRecord(got[0].data, t);
    EXPECT_EQ(valueOf(got[0].data), Gvcp::TimeCmd);
    EXPECT_EQ(Gvcp::subCommand(t), Gvcp::SubUpdateTime);
    EXPECT_GE(Gvcp::timeMs(t), before);
    EXPECT_LE(Gvcp::timeMs(t), after);
}

TEST_F(ClientTest, FindCameraTakesEveryReplyOfItsPause)
{
    joinCameras("10.77.0.1/24");
    UDP_ACam_Client client;
    collect(requests.fd, 1); // the clock
    LogCapture log;

    // 224 bytes of valid reply and 900 of filler. Bytes 4 and 5 hold the payload length, 00D8
    // (216) in a true reply; here they claim 65535, more than was sent. The client is expected to
    // read the record all the same.
    QByteArray oversized = discoveryReply("CAM-BIG", "10.77.0.33", "255.255.255.0", "10.77.0.1") + QByteArray(900, 'Z');
    oversized[4] = char(0xFF);
    oversized[5] = char(0xFF);
    // Six datagrams, five of them long enough to be logged. They leave four entries, as CAM-A
    // comes twice and the 5-byte one makes none.
    const QList<QByteArray> script = {
        discoveryReply("CAM-B", "10.77.0.31", "255.255.255.0", "10.77.0.1"),
        discoveryReply("CAM-A", "10.77.0.30", "255.255.255.0", "10.77.0.1"),
        discoveryReply("CAM-A", "10.77.0.32", "255.255.255.0", "10.77.0.1"), // the later reply wins
        QByteArray("\x00\x00\x00\x03\x00", 5),                               // shorter than a header
        oversized,
        discoveryReply("CAM-CUT", "10.77.0.34", "255.255.255.0", "10.77.0.1").left(8 + 16),
    };
    // Started before findCamera(), which takes replies only while it runs.
    std::thread cameras = answer(Gvcp::DiscoveryCmd, script);
    const QMap<QString, gvcp_discover_ack_payload> found = client.findCamera();
    // Joined before the first expectation: destroying a thread that is still joinable would end
    // the whole program.
    cameras.join();

    EXPECT_EQ(found.keys(), (QStringList{"", "CAM-A", "CAM-B", "CAM-BIG"})) << "a truncated reply has no id";
    EXPECT_EQ(nint2string(found.value("CAM-A").deviceIp), "10.77.0.32");
    EXPECT_EQ(nint2string(found.value("CAM-B").hostIp), "10.77.0.1");
    EXPECT_EQ(nint2string(found.value("CAM-BIG").deviceIp), "10.77.0.33");
    EXPECT_EQ(Gvcp::fieldText(found.value("CAM-BIG").model), UDP_ACam_Server::Model);
    EXPECT_EQ(nint2string(found.value("").deviceIp), "10.77.0.34");
    EXPECT_EQ(nint2string(found.value("").netmask), "0.0.0.0") << "bytes the datagram lacks stay zero";
    // The returned map and the client's own table have to agree, since ActForceIP() and
    // ActRebootDaemon() work from the table.
    EXPECT_EQ(client.cameras.keys(), found.keys());
    EXPECT_EQ(log.count("AppCli-Recv(GVCP_DISCOVERY_ACK): OlmCamera CAM-A 10.77.0.32 255.255.255.0 -> 10.77.0.1"), 1);
    EXPECT_EQ(log.count(kDashes53), 5) << "one per block of 8 bytes or more";

    reply(discoveryReply("CAM-LATE", "10.77.0.40", "255.255.255.0", "10.77.0.1"));
    // The log line proves that the client has read the late reply; without it, the missing entry
    // could just mean that the reply had not arrived yet.
    ASSERT_TRUE(handled(log, 6));
    EXPECT_FALSE(client.cameras.contains("CAM-LATE")) << "a reply outside a discovery is not taken";
}

TEST_F(ClientTest, DiscoverLeavesThroughEveryInterface)
{
    joinCameras("10.77.0.1/24");
    UDP_ACam_Client client;
    // Takes the constructor's clock command off the socket, so that the next collect() holds the
    // discovery alone.
    collect(requests.fd, 1);
    client.findCamera();
    const QList<Datagram> got = collect(requests.fd, 1);
    ASSERT_EQ(got.size(), 1);
    // A bare header: the key byte 0x42, the command 0002 in bytes 2 and 3, and a payload length of
    // 0000 in bytes 4 and 5.
    EXPECT_EQ(got[0].data, QByteArray::fromHex("4211000200000001"));
    EXPECT_EQ(got[0].from, "10.77.0.1");
}

TEST_F(ClientTest, NoInterfaceNoCamera)
{
    UDP_ACam_Client client; // only "lo" here
    EXPECT_TRUE(client.netBases.isEmpty());
    EXPECT_TRUE(client.findCamera().isEmpty());
    // There is nothing to check afterwards: the call has only to return with no interface and no
    // camera.
    client.ActForceIP();
}

// One row for the client's table, as a discovery would have entered it.
struct Camera {
    QString id;
    const char* ip;
    const char* mask;
};

// One situation: our interface's address, the cameras already known, and the exact commands
// expected, in order.
struct ForceIpCase {
    const char* name;
    const char* appCidr;
    QList<Camera> cameras;
    QList<QPair<QString, QString>> commands; // id, new address (the gateway too)
    const char* mask;                        // of the commands
};

// The table is filled directly instead of by a discovery, so a case can hold cameras at addresses
// that nothing on the link has.
TEST_F(ClientTest, ForceIpMovesCamerasOntoFreeAddressesOfTheLocalSubnet)
{
    // The search starts one above our last octet, and cameras are settled in the order of their
    // ids. In the second case CAM-1 shares our .20 and gets .21; CAM-2, which had .21, then has to
    // move to .22. In the third, CAM-1 has already kept .50 when CAM-2 is settled, so the search
    // from .50 gives .51.
    const ForceIpCase cases[] = {
        {"outside the subnet", "10.77.0.20/24", {{"CAM-1", "10.99.0.5", "255.0.0.0"}}, {{"CAM-1", "10.77.0.21"}},
         "255.255.255.0"},
        {"on our own address, then on the next one",
         "10.77.0.20/24",
         {{"CAM-1", "10.77.0.20", "255.255.255.0"}, {"CAM-2", "10.77.0.21", "255.255.255.0"}},
         {{"CAM-1", "10.77.0.21"}, {"CAM-2", "10.77.0.22"}},
         "255.255.255.0"},
        {"a camera in the subnet keeps its address",
         "10.77.0.49/24",
         {{"CAM-1", "10.77.0.50", "255.255.255.0"}, {"CAM-2", "10.99.0.5", "255.0.0.0"}},
         {{"CAM-2", "10.77.0.51"}},
         "255.255.255.0"},
        {"last octet 253 starts at 1", "10.77.0.253/24", {{"CAM-1", "10.99.0.5", "255.0.0.0"}}, {{"CAM-1", "10.77.0.1"}},
         "255.255.255.0"},
        {"last octet 252 starts at 253", "10.77.0.252/24", {{"CAM-1", "10.99.0.5", "255.0.0.0"}},
         {{"CAM-1", "10.77.0.253"}}, "255.255.255.0"},
        {"no id, no command", "10.77.0.20/24", {{"", "10.99.0.5", "255.0.0.0"}}, {}, "255.255.255.0"},
        // 10.77.0.64/26: .127 is its broadcast address, .128 to .253 and .1 to .63 lie outside,
        // .64 is its network address.
        {"a subnet narrower than /24", "10.77.0.126/26", {{"CAM-1", "10.99.0.5", "255.0.0.0"}},
         {{"CAM-1", "10.77.0.65"}}, "255.255.255.192"},
    };
    for (const ForceIpCase& c : cases) {
        SCOPED_TRACE(c.name);
        joinCameras(c.appCidr);
        const QString host = QString(c.appCidr).section('/', 0, 0);
        {
            // The inner block ends the client before its interface is taken away at the end of the
            // case.
            UDP_ACam_Client client;
            for (const Camera& cam : c.cameras)
                client.cameras.insert(cam.id, payload(cam.id, cam.ip, cam.mask, host.toLatin1().constData()));
            // The constructor's clock command would otherwise be counted as the first force IP
            // command.
            collect(requests.fd, 1);
            client.ActForceIP();
            // For the case without commands this waits for silence; for the others it also catches
            // a command too many.
            QList<Datagram> got = collect(requests.fd, c.commands.size());
            // An ASSERT, because the loop below indexes the expected commands with the position of
            // the received ones.
            ASSERT_EQ(got.size(), c.commands.size());
            for (int i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].from, host);
                ASSERT_EQ(got[i].data.size(), 64);
                EXPECT_EQ(valueOf(got[i].data), Gvcp::ForceIpCmd);
                gvcp_forceip_payload p;
                Gvcp::readRecord(got[i].data, p);
                EXPECT_EQ(Gvcp::fieldText(p.deviceId), c.commands[i].first);
                EXPECT_EQ(nint2string(p.newIp), c.commands[i].second);
                EXPECT_EQ(nint2string(p.gateway), c.commands[i].second);
                EXPECT_EQ(nint2string(p.netmask), c.mask);
            }
        }
        // Removes the link along with its address; the next case joins a new host under the same
        // interface names.
        cameraHost.reset();
    }
}

TEST_F(ClientTest, ForceIpTakesTheLastFreeCandidateOrNone)
{
    joinCameras("10.77.0.20/24");
    // Run twice because the two outcomes differ by a single camera: with one address left the
    // search must reach it, with none it must end without a command.
    for (bool lastFree : {true, false}) {
        UDP_ACam_Client client;
        collect(requests.fd, 1);
        // Candidates from .21 upward: .21 to .253, then .1 to .17 (250 in all). Cameras in the
        // subnet keep every one of them but the last (or all).
        QList<int> taken;
        for (int v = 21; v <= 253; ++v)
            taken << v;
        // .21 to .253 are 233 addresses. With .1 to .16 that makes 249 cameras and leaves .17;
        // with .17 too all 250 candidates are taken.
        for (int v = 1; v <= (lastFree ? 16 : 17); ++v)
            taken << v;
        for (int v : taken) {
            // Padded to three digits, as in "A021". All these ids sort before "Z", so the
            // addresses are already claimed when Z's turn comes.
            const QString id = QString("A%1").arg(v, 3, 10, QChar('0'));
            client.cameras.insert(id, payload(id, QString("10.77.0.%1").arg(v).toLatin1().constData(), "255.255.255.0",
                                              "10.77.0.20"));
        }
        client.cameras.insert("Z", payload("Z", "10.99.0.5", "255.0.0.0", "10.77.0.20"));
        client.ActForceIP();
        const QList<Datagram> got = collect(requests.fd, lastFree ? 1 : 0);
        if (lastFree) {
            ASSERT_EQ(got.size(), 1);
            gvcp_forceip_payload p;
            Gvcp::readRecord(got[0].data, p);
            EXPECT_EQ(Gvcp::fieldText(p.deviceId), "Z");
            EXPECT_EQ(nint2string(p.newIp), "10.77.0.17");
        } else {
            EXPECT_TRUE(got.isEmpty());
        }
    }
}

TEST_F(ClientTest, ForceIpRepliesCountOnlyFromTheCommandedCameraOnTheCommandedAddress)
{
    joinCameras("10.77.0.20/24");
    // The camera host needs these addresses before sockets can be bound to them, and the source
    // address is part of what the client checks.
    for (const char* extra : {"10.77.0.21/24", "10.77.0.66/24", "10.77.0.98/24", "10.77.0.99/24"})
        ASSERT_TRUE(cameraHost->run({"ip", "addr", "add", extra, "dev", "mmcam0"}));
    // Kept in a variable because it is used twice: for the reply that counts and for the one sent
    // after the force IP has ended. The -1 in the list below makes the third reply leave from
    // 10.77.0.2.
    const int at21 = socketAt("10.77.0.21");
    UDP_ACam_Client client;
    collect(requests.fd, 1);
    client.cameras.insert("CAM-OUT", payload("CAM-OUT", "10.99.0.5", "255.0.0.0", "10.77.0.20"));
    client.cameras.insert("CAM-IN", payload("CAM-IN", "10.77.0.50", "255.255.255.0", "10.77.0.20"));
    LogCapture log;
    // CAM-OUT is commanded to 10.77.0.21. Its reply from there counts; after it come replies
    // that would show if they counted: another address than the one commanded, the commanded
    // address from another source (with another host address), a camera not commanded and one
    // not discovered.
    std::thread cameras = answer(Gvcp::ForceIpCmd,
                                 {forceIpReply("CAM-OUT", "10.77.0.21", "10.77.0.20"),
                                  forceIpReply("CAM-OUT", "10.77.0.66", "10.77.0.20"),
                                  forceIpReply("CAM-OUT", "10.77.0.21", "10.77.0.77"),
                                  forceIpReply("CAM-IN", "10.77.0.99", "10.77.0.20"),
                                  forceIpReply("CAM-NEW", "10.77.0.98", "10.77.0.20")},
                                 {at21, socketAt("10.77.0.66"), -1, socketAt("10.77.0.99"), socketAt("10.77.0.98")});
    client.ActForceIP();
    cameras.join();
    // All five must have been handled before the table is examined, or a wrongly accepted reply
    // could still be on its way.
    ASSERT_TRUE(handled(log, 5));
    EXPECT_EQ(nint2string(client.cameras.value("CAM-OUT").deviceIp), "10.77.0.21");
    EXPECT_EQ(nint2string(client.cameras.value("CAM-OUT").hostIp), "10.77.0.20");
    EXPECT_EQ(nint2string(client.cameras.value("CAM-OUT").netmask), "255.255.255.0");
    EXPECT_EQ(Gvcp::fieldText(client.cameras.value("CAM-OUT").model), UDP_ACam_Server::Model) << "the rest stays";
    EXPECT_EQ(nint2string(client.cameras.value("CAM-IN").deviceIp), "10.77.0.50") << "not commanded";
    EXPECT_FALSE(client.cameras.contains("CAM-NEW"));
    // The count without an id covers every accepted reply. Together with the next line it shows
    // that the single one accepted was CAM-OUT's.
    EXPECT_EQ(log.count("AppCli-Recv(GVCP_FORCEIP_ACK) found:"), 1);
    EXPECT_EQ(log.count("AppCli-Recv(GVCP_FORCEIP_ACK) found: CAM-OUT 10.77.0.21"), 1);

    reply(forceIpReply("CAM-OUT", "10.77.0.21", "10.77.0.77"), at21);
    client.ActUpdateTime();
    ASSERT_TRUE(handled(log, 6));
    EXPECT_EQ(nint2string(client.cameras.value("CAM-OUT").hostIp), "10.77.0.20") << "no force IP under way";
}

TEST_F(ClientTest, RebootDaemonGoesToTheCameraThroughItsSubnet)
{
    joinCameras("10.77.0.20/24");
    UDP_ACam_Client client;
    collect(requests.fd, 1);
    client.cameras.insert("CAM-IN", payload("CAM-IN", "10.77.0.50", "255.255.255.0", "10.77.0.20"));
    client.cameras.insert("CAM-FAR", payload("CAM-FAR", "10.99.0.5", "255.0.0.0", "10.77.0.20"));
    LogCapture log;

    client.ActRebootDaemon("CAM-NONE");
    EXPECT_EQ(log.count("Reboot OlmCamera error!"), 1);
    client.ActRebootDaemon("CAM-FAR");
    // A known camera that cannot be reached is passed over without a datagram.
    EXPECT_TRUE(collect(requests.fd, 0).isEmpty()) << "no local interface in the camera's subnet";

    client.ActRebootDaemon("CAM-IN");
    const QList<Datagram> got = collect(requests.fd, 1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].from, "10.77.0.20");
    EXPECT_EQ(got[0].data, bytes(UDP_ACam_Client::gvcp_cmd_rebootdaemon()));
    // Still the one for CAM-NONE: the error line is for unknown ids, and neither of the two known
    // cameras added to it.
    EXPECT_EQ(log.count("Reboot OlmCamera error!"), 1);
}

// ---- The device side against a scripted application ----

// The device (this namespace) has two interfaces, mmdev0 10.77.0.1 and mmdev1 10.78.0.1; the
// application host is at 10.77.0.2 and 10.78.0.2.
class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!NetNs::inside())
            GTEST_SKIP() << NetNs::unavailableReason().toStdString();
        ASSERT_TRUE(app.addLink("mmdev0", "10.77.0.1/24", "mmapp0", "10.77.0.2/24")) << app.error().toStdString();
        ASSERT_TRUE(app.addLink("mmdev1", "10.78.0.1/24", "mmapp1", "10.78.0.2/24")) << app.error().toStdString();
        // A veth interface gets a random hardware address, so fixed ones are set for the tests to
        // compare with the replies.
        ASSERT_TRUE(NetNs::run({"ip", "link", "set", "mmdev0", "address", "02:00:00:00:01:01"}));
        ASSERT_TRUE(NetNs::run({"ip", "link", "set", "mmdev1", "address", "02:00:00:00:01:02"}));
        replies.reset(app.socket(SOCK_DGRAM));
        ASSERT_TRUE(NetNs::bindUdp(replies.fd, "255.255.255.255", Gvcp::PortApplication));
        requests.reset(app.socket(SOCK_DGRAM));
        // The bound address becomes the source of the requests, and so the host address expected
        // in the replies.
        ASSERT_TRUE(NetNs::bindUdp(requests.fd, "10.77.0.2", 0));
        // Set before the server exists, so that whatever commands a test brings about go to the
        // file commands() reads.
        commandLog = std::make_unique<ScopedEnv>("MOULDMON_COMMAND_LOG", dir.filePath("commands.log").toUtf8());
        server = std::make_unique<UDP_ACam_Server>();
        server->deviceUuid = "CAM-1";
        // The lambda uses the fixture's counters; the connection ends with the server, which the
        // fixture owns.
        QObject::connect(server.get(), &UDP_ACam_Server::sig_updatetime, [this] { ++updates; });
        QObject::connect(server.get(), &UDP_ACam_Server::sig_rebootdaemon, [this] { ++reboots; });
    }

    // Only sends. The server lives on this thread, so it sees the request once the test processes
    // events, in collect() or qWaitFor().
    void request(const std::string& d) { NetNs::sendUdp(requests.fd, "255.255.255.255", Gvcp::PortDevice, bytes(d)); }

    // The commands recorded so far, oldest first. Empty parts are dropped, so the newline that
    // ends the last command adds no entry.
    QStringList commands() const
    {
        const QString text = QString::fromUtf8(readFile(dir.filePath("commands.log")));
        return text.split('\n', Qt::SkipEmptyParts);
    }

    NetNs::PeerHost app;
    Fd replies;  // 255.255.255.255:10400 on the application host
    Fd requests; // 10.77.0.2
    QTemporaryDir dir;
    std::unique_ptr<ScopedEnv> commandLog;
    // Declared after app and commandLog, and so destroyed before them: the server never outlives
    // its interfaces or the recording of its commands.
    std::unique_ptr<UDP_ACam_Server> server;
    int updates = 0;
    int reboots = 0;
};

TEST_F(ServerTest, DiscoverIsAnsweredThroughEveryInterface)
{
    ASSERT_EQ(server->netBases.size(), 2);
    request(UDP_ACam_Client::gvcp_cmd_discover());
    const QList<Datagram> got = collect(replies.fd, 2);
    ASSERT_EQ(got.size(), 2);
    // Keyed by sender. Two replies through the same interface would fall together here and show as
    // a missing key below.
    QMap<QString, gvcp_discover_ack_payload> byFrom;
    for (const Datagram& d : got) {
        ASSERT_EQ(d.data.size(), 224);
        // Code 0003 in bytes 2 and 3, then the payload length 00D8, which is 216; with the 8
        // header bytes that gives the 224 above.
        EXPECT_EQ(d.data.left(8), QByteArray::fromHex("0000000300D80001"));
        Gvcp::readRecord(d.data, byFrom[d.from]);
    }
    ASSERT_EQ(byFrom.keys(), (QStringList{"10.77.0.1", "10.78.0.1"})) << "each answer leaves through its interface";
    const gvcp_discover_ack_payload a = byFrom.value("10.77.0.1");
    const gvcp_discover_ack_payload b = byFrom.value("10.78.0.1");
    EXPECT_EQ(ethaddr2string(const_cast<unsigned char*>(a.mac)), "02:00:00:00:01:01");
    EXPECT_EQ(ethaddr2string(const_cast<unsigned char*>(b.mac)), "02:00:00:00:01:02");
    EXPECT_EQ(nint2string(a.deviceIp), "10.77.0.1");
    EXPECT_EQ(nint2string(b.deviceIp), "10.78.0.1");
    for (const gvcp_discover_ack_payload& p : {a, b}) {
        EXPECT_EQ(nint2string(p.hostIp), "10.77.0.2") << "the requester, as the device saw it";
        EXPECT_EQ(nint2string(p.netmask), "255.255.255.0");
        EXPECT_EQ(nint2string(p.gateway), "0.0.0.0");
        EXPECT_EQ(Gvcp::fieldText(p.deviceId), "CAM-1");
        EXPECT_EQ(Gvcp::fieldText(p.manufacturer), UDP_ACam_Server::Manufacturer);
    }
}

TEST_F(ServerTest, ForceIpForAnotherIdChangesNothing)
{
    LogCapture log;
    request(UDP_ACam_Client::gvcp_cmd_forceip("10.77.0.9", "255.255.255.0", "10.77.0.254", "CAM-2"));
    // Waits for the sign that the request was dealt with; silence and an empty command list prove
    // nothing before that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.count(kDashes33) == 1; }, kMomentMs));
    EXPECT_TRUE(collect(replies.fd, 0).isEmpty());
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_EQ(log.count("ArmServ-Recv(gvcp_forceip_req): CAM-2 10.77.0.9 255.255.255.0 10.77.0.254"), 1);
}

TEST_F(ServerTest, ForceIpIsObeyedThroughTheCommandLayer)
{
    request(UDP_ACam_Client::gvcp_cmd_forceip("10.77.0.9", "255.255.255.0", "10.77.0.254", "CAM-1"));
    const QList<Datagram> got = collect(replies.fd, 1);
    ASSERT_EQ(got.size(), 1);
    // Read after the reply has come, which the server sends once the commands are given. The
    // interface named is the one the request came in through, and the old address and routes go
    // before the new ones are set.
    EXPECT_EQ(commands(), (QStringList{"ip addr flush dev mmdev0", "ip route flush table main",
                                       "ifconfig mmdev0 10.77.0.9 netmask 255.255.255.0",
                                       "route add default gw 10.77.0.254"}));
    ASSERT_EQ(got[0].data.size(), 64);
    // Code 0005 and a payload length of 0038, which is 56; with the header that makes 64 bytes.
    EXPECT_EQ(got[0].data.left(8), QByteArray::fromHex("0000000500380001"));
    gvcp_forceip_ack_payload ack;
    Gvcp::readRecord(got[0].data, ack);
    EXPECT_EQ(Gvcp::fieldText(ack.deviceId), "CAM-1");
    EXPECT_EQ(nint2string(ack.hostIp), "10.77.0.2");
    EXPECT_EQ(nint2string(ack.deviceIp), "10.77.0.1") << "read back: the commands were only recorded";
    EXPECT_EQ(ethaddr2string(ack.mac), "02:00:00:00:01:01");
}

TEST_F(ServerTest, ForceIpReplyAndLaterDiscoveriesReportTheAddressReadBack)
{
    // What the recorded commands would have done, done here by the test.
    ASSERT_TRUE(NetNs::run({"ip", "addr", "flush", "dev", "mmdev0"}));
    ASSERT_TRUE(NetNs::run({"ip", "addr", "add", "10.77.0.9/24", "dev", "mmdev0"}));
    request(UDP_ACam_Client::gvcp_cmd_forceip("10.77.0.9", "255.255.255.0", "10.77.0.254", "CAM-1"));
    QList<Datagram> got = collect(replies.fd, 1);
    ASSERT_EQ(got.size(), 1);
    // The reply already leaves from the new address, although the server was made while the
    // interface still had 10.77.0.1.
    EXPECT_EQ(got[0].from, "10.77.0.9");
    gvcp_forceip_ack_payload ack;
    Gvcp::readRecord(got[0].data, ack);
    EXPECT_EQ(nint2string(ack.deviceIp), "10.77.0.9");

    request(UDP_ACam_Client::gvcp_cmd_discover());
    got = collect(replies.fd, 2);
    ASSERT_EQ(got.size(), 2);
    QStringList addresses;
    for (const Datagram& d : got) {
        gvcp_discover_ack_payload p;
        Gvcp::readRecord(d.data, p);
        addresses << nint2string(p.deviceIp);
    }
    // The two replies may arrive in either order.
    addresses.sort();
    EXPECT_EQ(addresses, (QStringList{"10.77.0.9", "10.78.0.1"}));
}

// A request that must be refused, with the id the server has at that moment.
struct RefusedCase {
    const char* uuid;
    const char* id;
    const char* ip;
    const char* gateway;
};

TEST_F(ServerTest, ForceIpRefusesEmptyIdsAndAddressesNoHostMayTake)
{
    const RefusedCase cases[] = {
        {"", "", "10.77.0.9", "10.77.0.254"}, // an all-zero id never names a device
        {"CAM-1", "CAM-1", "0.0.0.0", "10.77.0.254"},
        {"CAM-1", "CAM-1", "255.255.255.255", "10.77.0.254"},
        {"CAM-1", "CAM-1", "224.0.0.1", "10.77.0.254"},
        {"CAM-1", "CAM-1", "10.77.0.255", "10.77.0.254"}, // the subnet's broadcast
        {"CAM-1", "CAM-1", "10.77.0.0", "10.77.0.254"},   // the subnet's network address
        {"CAM-1", "CAM-1", "10.77.0.9", "0.0.0.0"},
        {"CAM-1", "CAM-1", "10.77.0.9", "239.1.1.1"},
    };
    LogCapture log;
    int n = 0;
    for (const RefusedCase& c : cases) {
        server->deviceUuid = c.uuid;
        request(UDP_ACam_Client::gvcp_cmd_forceip(c.ip, "255.255.255.0", c.gateway, c.id));
        ++n;
        // The log is shared by all cases, so the n-th rule marks the end of the n-th request.
        // Waiting for it also keeps the next case from changing deviceUuid too early.
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(kDashes33) == n; }, kMomentMs)) << c.ip;
        EXPECT_EQ(log.count("ArmServ: force IP refused"), n) << c.ip << " " << c.gateway;
    }
    EXPECT_TRUE(collect(replies.fd, 0).isEmpty());
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(ServerTest, SetTimeSetsZoneClockAndHardwareClock)
{
    // Local time. Test and server share one process and so one zone, which makes the expected text
    // the same wherever the test runs.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    const gvcp_time_payload t = Gvcp::timePayload(Gvcp::SubUpdateTime, when.toMSecsSinceEpoch());
    request(Gvcp::command(Gvcp::TimeCmd, &t, sizeof t));
    const QList<Datagram> got = collect(replies.fd, 1);
    ASSERT_EQ(got.size(), 1) << "one reply, from the first interface";
    EXPECT_EQ(got[0].from, "10.77.0.1");
    // Code 0083, payload length 0010 (16), then the sub-command 1 with its low byte first and four
    // zero bytes. The last 8 of the 24 bytes are not compared.
    EXPECT_EQ(got[0].data.left(16), QByteArray::fromHex("0000008300100001" "01000000" "00000000"));
    // The order matters: date -s reads its text in the current zone, so the zone comes first, and
    // hwclock copies the system clock, so it comes last.
    EXPECT_EQ(commands(), (QStringList{"cp /usr/share/zoneinfo/Asia/Shanghai /etc/localtime",
                                       "date -s \"20260304 05:06:07\"", "hwclock --systohc"}));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(reboots, 0);
}

TEST_F(ServerTest, SetTimeRefusesTimesThatAreNoDate)
{
    LogCapture log;
    int n = 0;
    // The epoch itself, a time before it and one far beyond any calendar date.
    for (qint64 ms : {qint64(0), qint64(-1000), std::numeric_limits<qint64>::max()}) {
        const gvcp_time_payload t = Gvcp::timePayload(Gvcp::SubUpdateTime, ms);
        request(Gvcp::command(Gvcp::TimeCmd, &t, sizeof t));
        ++n;
        // Each refusal is awaited before the next request, so a time that was not refused is named
        // in the failure.
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.count("ArmServ: set time refused") == n; }, kMomentMs)) << ms;
    }
    EXPECT_TRUE(collect(replies.fd, 0).isEmpty());
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_EQ(updates, 0);
}

TEST_F(ServerTest, RebootDaemonIsReportedAndOtherSubCommandsIgnored)
{
    // 3 is neither of the two sub-commands the server acts on, 1 for the clock and 2 for the
    // daemon.
    const gvcp_time_payload other = Gvcp::timePayload(3, 0);
    request(Gvcp::command(Gvcp::TimeCmd, &other, sizeof other));
    // Also gives the server the time to handle the request, so it is done before the next one is
    // sent.
    EXPECT_TRUE(collect(replies.fd, 0).isEmpty());
    request(UDP_ACam_Client::gvcp_cmd_rebootdaemon());
    const QList<Datagram> got = collect(replies.fd, 1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].data.left(16), QByteArray::fromHex("0000008300100001" "02000000" "00000000"));
    EXPECT_EQ(reboots, 1);
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(ServerTest, ShortForeignTruncatedAndOversizedRequests)
{
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = inet_addr("10.77.0.2");
    // The handler is called directly, which gives its verdict without the network. "no success" is
    // for datagrams shorter than the 8-byte header; "success" says only that a header was there,
    // as the next cases show, not that a request was obeyed.
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(server->AnalysisRecvMessage(from, QByteArray(n, '\x42')), "no success") << n;
    EXPECT_EQ(server->AnalysisRecvMessage(from, QByteArray::fromHex("0011000200000001")), "success") << "no key byte";
    const QByteArray forceIp =
        bytes(UDP_ACam_Client::gvcp_cmd_forceip("10.77.0.9", "255.255.255.0", "10.77.0.254", "CAM-1"));
    // 20 bytes are the header and the first 12 of the record, which end before the device id.
    EXPECT_EQ(server->AnalysisRecvMessage(from, forceIp.left(20)), "success") << "truncated: no id, not obeyed";
    EXPECT_TRUE(collect(replies.fd, 0).isEmpty());
    EXPECT_TRUE(commands().isEmpty());

    // 64 bytes of valid request and 1900 of filler, with a length field that claims 65535.
    QByteArray oversized = forceIp + QByteArray(1900, 'Z');
    oversized[4] = char(0xFF);
    oversized[5] = char(0xFF);
    EXPECT_EQ(server->AnalysisRecvMessage(from, oversized), "success");
    // The same four commands as for a request of the right size.
    EXPECT_EQ(commands().size(), 4) << "cut to its record, a valid request";
    EXPECT_EQ(collect(replies.fd, 1).size(), 1);
}

// ---- Both ends: the application's client against camsim ----

class EndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!NetNs::inside())
            GTEST_SKIP() << NetNs::unavailableReason().toStdString();
        // Goes into the environment given to camsim, a process of its own; this process's
        // environment stays as it is.
        env.insert("MOULDMON_COMMAND_LOG", dir.filePath("commands.log"));
    }

    // Starts camsim with the id on the host (the process in *started, when given); a success once
    // it says it listens.
    ::testing::AssertionResult startCamera(NetNs::PeerHost& host, const QString& id, QProcess** started = nullptr)
    {
        QProcess* sim = host.start({MOULDMON_BUILD_DIR "/camsim", "--id", id}, env);
        if (started)
            *started = sim;
        // Until camsim listens, a request sent to it would be lost, and the client's constructor
        // sends its clock command only once.
        if (QTest::qWaitFor([&] { return output(sim).contains("ready\n"); }, kMomentMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "camsim " << id.toStdString() << " did not say it listens: "
                                             << QString::fromUtf8(sim->readAllStandardError()).toStdString();
    }

    // Reading takes the bytes out of the process, so they are gathered here. Lines that arrive
    // together with "ready" are then still found by a later wait.
    QByteArray output(QProcess* sim)
    {
        outputs[sim] += sim->readAllStandardOutput();
        return outputs[sim];
    }

    QStringList commands() const
    {
        return QString::fromUtf8(readFile(dir.filePath("commands.log"))).split('\n', Qt::SkipEmptyParts);
    }

    // The simulators belong to PeerHosts local to each test, so they have ended before this folder
    // is removed.
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QMap<QProcess*, QByteArray> outputs;
};

TEST_F(EndToEndTest, ClientFindsTheCameraSetsItsClockAndRestartsItsDaemon)
{
    NetNs::PeerHost camera;
    ASSERT_TRUE(camera.addLink("mmapp0", "10.77.0.1/24", "mmcam0", "10.77.0.2/24")) << camera.error().toStdString();
    QProcess* sim = nullptr;
    // Before the client is made, since its constructor sends the clock command checked next.
    ASSERT_TRUE(startCamera(camera, "CAM-SIM", &sim));

    UDP_ACam_Client client;
    ASSERT_TRUE(QTest::qWaitFor([&] { return output(sim).contains("updatetime\n"); }, kMomentMs));
    // Zone, clock and hardware clock. The count is used again below to show that no address
    // command was added.
    ASSERT_EQ(commands().size(), 3);
    EXPECT_EQ(commands().first(), "cp /usr/share/zoneinfo/Asia/Shanghai /etc/localtime");
    // Only the beginning is compared, as the rest is the current time.
    EXPECT_TRUE(commands().at(1).startsWith("date -s \""));

    const QMap<QString, gvcp_discover_ack_payload> found = client.findCamera();
    ASSERT_EQ(found.keys(), QStringList{"CAM-SIM"});
    const gvcp_discover_ack_payload p = found.first();
    EXPECT_EQ(nint2string(p.deviceIp), "10.77.0.2");
    EXPECT_EQ(nint2string(p.hostIp), "10.77.0.1");
    EXPECT_EQ(Gvcp::fieldText(p.model), UDP_ACam_Server::Model);

    client.ActForceIP();
    EXPECT_EQ(commands().size(), 3) << "a camera in our subnet on a free address keeps it";

    client.ActRebootDaemon("CAM-SIM");
    EXPECT_TRUE(QTest::qWaitFor([&] { return output(sim).contains("rebootdaemon\n"); }, kMomentMs));
}

TEST_F(EndToEndTest, CameraOnAnotherSubnetIsCommandedIntoOurs)
{
    NetNs::PeerHost camera;
    // The two ends of the link are in different subnets. Discovery works nevertheless, because
    // requests and replies are broadcast.
    ASSERT_TRUE(camera.addLink("mmapp0", "10.77.0.1/24", "mmcam0", "10.88.0.2/24")) << camera.error().toStdString();
    ASSERT_TRUE(startCamera(camera, "CAM-SIM"));
    UDP_ACam_Client client;
    LogCapture log;
    ASSERT_EQ(client.findCamera().keys(), QStringList{"CAM-SIM"});
    EXPECT_EQ(nint2string(client.cameras.first().deviceIp), "10.88.0.2");
    // The discovery has already logged its own reply, so the force IP reply is counted from here.
    const int before = log.count(kDashes53);
    client.ActForceIP();
    const QStringList cmds = commands();
    // Our last octet is 1, so the first candidate is .2, and no camera in the table holds it.
    EXPECT_TRUE(cmds.contains("ifconfig mmcam0 10.77.0.2 netmask 255.255.255.0")) << cmds.join('|').toStdString();
    EXPECT_TRUE(cmds.contains("route add default gw 10.77.0.2"));
    // The simulator only records the commands: its reply, handled within the pause, reports the
    // address it still has, which is not the one commanded, and so the table keeps that one.
    EXPECT_EQ(log.count(kDashes53), before + 1);
    EXPECT_EQ(log.count("AppCli-Recv(GVCP_FORCEIP_ACK) found:"), 0);
    EXPECT_EQ(nint2string(client.cameras.first().deviceIp), "10.88.0.2");
}

TEST_F(EndToEndTest, TwoCamerasOnOneSwitch)
{
    // Declared before the cameras, so it is destroyed after them, when their ports are gone.
    NetNs::Bridge sw("mmbr0", "10.77.0.1/24");
    ASSERT_TRUE(sw.ok()) << sw.error().toStdString();
    NetNs::PeerHost cam1;
    NetNs::PeerHost cam2;
    // The near end is a port of the bridge and needs no address, as the bridge has ours. Both far
    // ends can be called mmcam0 because each is in a namespace of its own; the near names share
    // ours and must differ.
    ASSERT_TRUE(cam1.addLink("mmport1", "", "mmcam0", "10.77.0.11/24", &sw)) << cam1.error().toStdString();
    ASSERT_TRUE(cam2.addLink("mmport2", "", "mmcam0", "10.77.0.12/24", &sw)) << cam2.error().toStdString();
    ASSERT_TRUE(startCamera(cam1, "CAM-1"));
    ASSERT_TRUE(startCamera(cam2, "CAM-2"));
    UDP_ACam_Client client;
    const QMap<QString, gvcp_discover_ack_payload> found = client.findCamera();
    ASSERT_EQ(found.keys(), (QStringList{"CAM-1", "CAM-2"}));
    EXPECT_EQ(nint2string(found.value("CAM-1").deviceIp), "10.77.0.11");
    EXPECT_EQ(nint2string(found.value("CAM-2").deviceIp), "10.77.0.12");
    // The bridge's address: both cameras saw the request come from it.
    EXPECT_EQ(nint2string(found.value("CAM-2").hostIp), "10.77.0.1");
}

} // namespace

// The tests need this main instead of gtest's ready-made one: the namespaces are entered before
// the application object is made and the tests run.
int main(int argc, char** argv)
{
    return NetNs::runTestsInOwnNamespaces(argc, argv);
}
