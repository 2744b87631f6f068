// UDP socket core on real interfaces of a private network namespace: the interface table, the
// listening sockets and their loop, send_core's timing and answers. The peer host is a second
// namespace joined by a veth pair; test code plays it through sockets of that namespace.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QThread>

#include <unistd.h>

#include <memory>
#include <thread>

#include "NetCore/netns.h"
#include "NetCore/udp_core.h"
#include "testsupport.h"

namespace {

// Records what the core hands to its subclass.
class Recorder : public UDP_Core
{
public:
    using UDP_Core::UDP_Core;
    // Listening has to end here and not in the base destructor: by then the mutex and lists below
    // would be gone, while the listen thread could still call the overrides that use them.
    ~Recorder() override { stopListen(); }

    // Runs in the object's own thread or, with directAnalysis, in the listen thread. Recording the
    // thread lets the tests tell the two apart.
    QString AnalysisRecvMessage(sockaddr_in from, const QByteArray& data) override
    {
        QMutexLocker locker(&mutex);
        received << data;
        senders << from;
        handlerThreads << QThread::currentThread();
        return verdict;
    }
    // For a received datagram first is the verdict; for a sent one it is the line itself.
    void PrintRecvMsg(QString first, QString line) override
    {
        QMutexLocker locker(&mutex);
        printed << qMakePair(first, line);
    }
    int receivedCount()
    {
        QMutexLocker locker(&mutex);
        return received.size();
    }
    QList<QPair<QString, QString>> lines()
    {
        QMutexLocker locker(&mutex);
        return printed;
    }

    QMutex mutex;
    QString verdict = "handled";
    QList<QByteArray> received;
    QList<sockaddr_in> senders;
    QList<QThread*> handlerThreads;
    QList<QPair<QString, QString>> printed;
};

using NetNs::Fd;

// Everything that arrives on fd until nothing more comes for settleMs.
QList<QByteArray> drain(int fd, int settleMs = 300)
{
    QList<QByteArray> all;
    QByteArray d;
    // The wait starts again with each datagram, so an empty socket costs one settleMs and gives an
    // empty list.
    while (NetNs::receiveUdp(fd, settleMs, d))
        all << d;
    return all;
}

class UdpCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!NetNs::inside())
            GTEST_SKIP() << NetNs::unavailableReason().toStdString();
    }

    // The peer host at 10.77.1.2 on the link mmcore0 (10.77.1.1) <-> mmpeer0.
    void joinPeer()
    {
        // Called by the tests that need a link and not by SetUp(), because the loopback test
        // expects an empty interface table.
        peer = std::make_unique<NetNs::PeerHost>();
        ASSERT_TRUE(peer->addLink("mmcore0", "10.77.1.1/24", "mmpeer0", "10.77.1.2/24")) << peer->error().toStdString();
    }

    // A UDP socket of the peer bound to ip:port.
    int peerSocket(const char* ip, quint16 port)
    {
        const int fd = peer->socket(SOCK_DGRAM);
        // A socket that cannot be bound is closed here, so -1 leaves the caller nothing to clean
        // up.
        if (fd >= 0 && !NetNs::bindUdp(fd, ip, port)) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Null until joinPeer() has run, so peerSocket() must not be called before it.
    std::unique_ptr<NetNs::PeerHost> peer;
};

TEST_F(UdpCoreTest, InterfaceTableLeavesLoopbackOut)
{
    UDP_Core core;
    EXPECT_TRUE(core.netBases.isEmpty());
    // A lookup that finds nothing returns an entry with an empty name, so the name is what a
    // caller has to check.
    EXPECT_TRUE(core.foundNetBaseByIP("127.0.0.1").name.isEmpty());
    EXPECT_TRUE(core.getSameUseNet("127.0.0.1").isEmpty());
}

TEST_F(UdpCoreTest, InterfaceTableIsKeyedByMac)
{
    NetNs::VethPair pair("mmt0", "mmt1");
    ASSERT_TRUE(pair.ok()) << pair.error().toStdString();
    // The addresses are crossed on purpose: mmt1 gets the lower MAC and mmt0 the higher, so a
    // table sorted by name would fail the checks below.
    for (const QStringList& cmd : {QStringList{"ip", "link", "set", "mmt0", "address", "02:00:00:00:00:02"},
                                   QStringList{"ip", "link", "set", "mmt1", "address", "02:00:00:00:00:01"},
                                   QStringList{"ip", "addr", "add", "10.77.2.1/24", "dev", "mmt0"},
                                   QStringList{"ip", "addr", "add", "10.77.2.2/24", "dev", "mmt1"},
                                   QStringList{"ip", "link", "set", "mmt0", "up"},
                                   QStringList{"ip", "link", "set", "mmt1", "up"}}) {
        QString error;
        ASSERT_TRUE(NetNs::run(cmd, &error)) << error.toStdString();
    }
    {
        UDP_Core core;
        ASSERT_EQ(core.netBases.keys(), (QStringList{"02:00:00:00:00:01", "02:00:00:00:00:02"}));
        const NetBase b = core.netBases.value("02:00:00:00:00:01");
        EXPECT_EQ(b.name, "mmt1");
        EXPECT_EQ(b.ipv4, "10.77.2.2");
        EXPECT_EQ(b.netmask, "255.255.255.0");
        EXPECT_EQ(b.gateway, "0.0.0.0") << "no default route: usable, no gateway";
        EXPECT_EQ(core.foundNetBaseByIP("10.77.2.1").name, "mmt0");
        EXPECT_TRUE(core.foundNetBaseByIP("10.77.2.3").name.isEmpty());
        EXPECT_EQ(core.getSameUseNet("10.77.2.200"), "10.77.2.1") << "the interface whose MAC sorts last";
        EXPECT_TRUE(core.getSameUseNet("10.77.3.1").isEmpty());
        EXPECT_TRUE(core.getSameUseNet("garbage").isEmpty());
    }
    ASSERT_TRUE(NetNs::run({"ip", "route", "add", "default", "via", "10.77.2.254", "dev", "mmt0"}));
    // A new object is built after the route was added, so its table is read with the route in
    // place. The route goes through mmt0, yet both interfaces report the gateway.
    UDP_Core core;
    EXPECT_EQ(core.netBases.value("02:00:00:00:00:01").gateway, "10.77.2.254");
    EXPECT_EQ(core.netBases.value("02:00:00:00:00:02").gateway, "10.77.2.254");
}

TEST_F(UdpCoreTest, ListenErrors)
{
    joinPeer();
    Recorder core;
    EXPECT_EQ(core.addListen("10.99.9.9", 10460), 4) << "not a local address";
    EXPECT_EQ(core.addListen("10.77.1.1", 10460), 0);
    EXPECT_EQ(core.addListen("10.77.1.1", 10460), 4) << "no address reuse";
    EXPECT_EQ(core.addListen("0.0.0.0", 10461), 0);
    EXPECT_EQ(core.addListen("255.255.255.255", 10462), 0);
    // 70000 does not fit into a 16-bit port and has to be refused, not cut down to another port.
    EXPECT_EQ(core.addListen("10.77.1.1", 70000), 4);
}

// size and lineLength differ when the data holds a zero byte, because the log line counts text up
// to the first zero while the handler gets all the bytes.
struct DatagramCase {
    QByteArray sent;
    int size;        // what the handler gets
    int lineLength;  // the length the receive line gives
};

TEST_F(UdpCoreTest, DatagramsArriveAsExactlyTheirBytes)
{
    joinPeer();
    Recorder core;
    ASSERT_EQ(core.addListen("10.77.1.1", 10463), 0);
    Fd from(peerSocket("10.77.1.2", 10464));
    ASSERT_GE(from.fd, 0);
    // For "abc\0def" the handler gets 7 bytes and the line says 3. The 3000-byte datagram is cut
    // to RecvBlockSize, and a lone zero byte is delivered as 1 byte but logged as 0.
    const DatagramCase cases[] = {
        {"0123456789", 10, 10},
        {QByteArray("abc\0def", 7), 7, 3},
        {QByteArray(3000, 'x'), UDP_Core::RecvBlockSize, UDP_Core::RecvBlockSize},
        {QByteArray(1, '\0'), 1, 0},
    };
    int n = 0;
    for (const DatagramCase& c : cases) {
        ASSERT_TRUE(NetNs::sendUdp(from.fd, "10.77.1.1", 10463, c.sent));
        ++n;
        // The handler call is queued to this thread while the line is logged separately, so either
        // can come first and both counts have to be awaited.
        const AllOf<> received{WAIT_PART(core.receivedCount() == n), WAIT_PART(core.lines().size() == n)};
        ASSERT_TRUE(QTest::qWaitFor(received, 10000)) << received;
        const QByteArray got = core.received.last();
        EXPECT_EQ(got.size(), c.size);
        EXPECT_EQ(got, c.sent.left(c.size));
        EXPECT_EQ(QThread::currentThread(), core.handlerThreads.last()) << "queued into the object's thread";
        const QPair<QString, QString> line = core.lines().last();
        EXPECT_EQ(line.first, "success") << "the verdict of a queued call";
        EXPECT_TRUE(line.second.startsWith(
            QString("[UDP_RCV] 10.77.1.1/10463 <- 10.77.1.2/10464 (%1): ").arg(c.lineLength)))
            << line.second.toStdString();
    }
    EXPECT_TRUE(core.lines().first().second.endsWith("): 0123456789"));
}

TEST_F(UdpCoreTest, DirectAnalysisRunsInTheListenThread)
{
    joinPeer();
    Recorder core;
    // Set before addListen(), so the listen loop starts with it. The verdict is then known when
    // the line is logged, whereas a queued call logs a plain "success".
    core.directAnalysis = true;
    ASSERT_EQ(core.addListen("10.77.1.1", 10465), 0);
    Fd from(peerSocket("10.77.1.2", 0));
    ASSERT_TRUE(NetNs::sendUdp(from.fd, "10.77.1.1", 10465, "hello"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return core.lines().size() == 1; }, 10000));
    EXPECT_NE(core.handlerThreads.first(), QThread::currentThread());
    EXPECT_EQ(core.lines().first().first, "handled") << "the handler's verdict goes to the log hook";
}

TEST_F(UdpCoreTest, StopAndRestartServeTheOldSocketsToo)
{
    joinPeer();
    Recorder core;
    ASSERT_EQ(core.addListen("10.77.1.1", 10466), 0);
    // Stopping ends the loop but leaves the socket open. The next addListen() starts a loop that
    // serves both, which is why the datagram to 10466 still arrives.
    core.stopListen();
    Fd from(peerSocket("10.77.1.2", 0));
    ASSERT_EQ(core.addListen("10.77.1.1", 10467), 0);
    ASSERT_TRUE(NetNs::sendUdp(from.fd, "10.77.1.1", 10466, "old"));
    ASSERT_TRUE(NetNs::sendUdp(from.fd, "10.77.1.1", 10467, "new"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return core.receivedCount() == 2; }, 10000));
    EXPECT_TRUE(core.received.contains("old"));
    EXPECT_TRUE(core.received.contains("new"));
}

// Destroys the object with datagrams still coming in and handler calls possibly queued. Neither
// the listen thread nor a queued call may touch it afterwards.
TEST_F(UdpCoreTest, DestroyedWhileDatagramsArrive)
{
    joinPeer();
    Fd from(peerSocket("10.77.1.2", 0));
    for (int round = 0; round < 5; ++round) {
        auto core = std::make_unique<Recorder>();
        // The same port is used in each round without address reuse, so a result of 0 also shows
        // that the previous object closed its socket.
        ASSERT_EQ(core->addListen("10.77.1.1", 10468), 0);
        for (int i = 0; i < 50; ++i)
            NetNs::sendUdp(from.fd, "10.77.1.1", 10468, QByteArray::number(i));
        QCoreApplication::processEvents();
        core.reset(); // closes its socket: the port is free for the next round
    }
    // Gives a call left in the queue the chance to run, so that one aimed at a destroyed object
    // would show up here.
    QCoreApplication::processEvents();
}

// The count is a range because repeated sends depend on timing; result is the exact code
// send_core() returns.
struct SendCase {
    int waitMs;
    int intervalMs;
    int result;
    int minSent;
    int maxSent;
};

TEST_F(UdpCoreTest, SendCoreTimesAndRepeats)
{
    joinPeer();
    Fd to(peerSocket("10.77.1.2", 10470));
    ASSERT_GE(to.fd, 0);
    // With an interval the first datagram leaves after one full period: 300 ms in a 1000 ms wait
    // gives sends at about 300, 600 and 900 ms, so three at most. A negative wait or interval is
    // refused with 32.
    const SendCase cases[] = {
        {0, 0, 16, 1, 1},      // sent once, no wait
        {-1, 0, 32, 0, 0},     // nothing sent
        {100, -1, 32, 0, 0},
        {200, 500, 16, 0, 0},  // the wait ends before the first period
        {1000, 300, 16, 1, 3}, // repeated every 300 ms until the wait ends
        {1500, 0, 16, 1, 1},   // the wait is cut to 1000 ms
    };
    for (const SendCase& c : cases) {
        // A new object for each row, so its log holds the lines of that row alone. It never
        // listens, so no answer can arrive and valid timings end with 16.
        Recorder core;
        Udpsend_Cond cond;
        cond.dstIp = "10.77.1.2";
        cond.dstPort = 10470;
        cond.srcIp = "10.77.1.1";
        cond.waitMs = c.waitMs;
        cond.intervalMs = c.intervalMs;
        std::string reply = "unchanged";
        EXPECT_EQ(core.send_core(cond, std::string("ping", 4), reply), c.result) << c.waitMs << "/" << c.intervalMs;
        EXPECT_EQ(reply, "unchanged");
        const QList<QByteArray> sent = drain(to.fd);
        EXPECT_GE(sent.size(), c.minSent) << c.waitMs << "/" << c.intervalMs;
        EXPECT_LE(sent.size(), c.maxSent) << c.waitMs << "/" << c.intervalMs;
        for (const QByteArray& d : sent)
            EXPECT_EQ(d, "ping");
        EXPECT_EQ(core.lines().size(), sent.size()) << "one send line per datagram";
        if (!sent.isEmpty()) {
            const QPair<QString, QString> line = core.lines().first();
            EXPECT_EQ(line.first, line.second);
            EXPECT_TRUE(line.second.startsWith("[UDP_SND] 10.77.1.1/")) << line.second.toStdString();
            EXPECT_TRUE(line.second.endsWith(" -> 10.77.1.2/10470 (4): ping")) << line.second.toStdString();
        }
    }
}

TEST_F(UdpCoreTest, SendCoreSendsEveryByteAndNothingToAnEmptyAddress)
{
    joinPeer();
    Fd to(peerSocket("10.77.1.2", 10471));
    Recorder core;
    Udpsend_Cond cond;
    cond.dstIp = "10.77.1.2";
    cond.dstPort = 10471;
    cond.srcIp = "10.77.1.1";
    cond.waitMs = 0;
    std::string reply;
    // Three bytes leave, and the line gives the length as 3 although its text stops at the zero
    // byte. Receive lines count differently, only up to the zero.
    core.send_core(cond, std::string("a\0b", 3), reply);
    const QList<QByteArray> sent = drain(to.fd);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first(), QByteArray("a\0b", 3));
    EXPECT_TRUE(core.lines().first().second.endsWith("(3): a"));

    // An empty destination would read as the broadcast address: nothing leaves.
    Fd anyone(peerSocket("255.255.255.255", 10471));
    cond.dstIp = "";
    EXPECT_EQ(core.send_core(cond, "x", reply), 16);
    cond.dstIp = "10.77.1.2";
    // A missing source address also keeps the datagram from leaving, with the same result 16 as an
    // empty destination.
    cond.srcIp = "";
    EXPECT_EQ(core.send_core(cond, "x", reply), 16);
    EXPECT_TRUE(drain(to.fd).isEmpty());
    EXPECT_TRUE(drain(anyone.fd).isEmpty());
}

TEST_F(UdpCoreTest, SendCoreTakesOnlyTheAnswerOfItsUnicastDestination)
{
    joinPeer();
    ASSERT_TRUE(peer->run({"ip", "addr", "add", "10.77.1.3/24", "dev", "mmpeer0"}));
    UDP_Core core; // the base handler hands every datagram to waiting sends
    ASSERT_EQ(core.addListen("10.77.1.1", 10480), 0);
    Fd right(peerSocket("10.77.1.2", 10481));
    // Same port as the right peer but another address, so the address alone decides which answer
    // counts.
    Fd stranger(peerSocket("10.77.1.3", 10481));
    ASSERT_GE(right.fd, 0);
    ASSERT_GE(stranger.fd, 0);

    Udpsend_Cond cond;
    cond.dstIp = "10.77.1.2";
    cond.dstPort = 10481;
    cond.srcIp = "10.77.1.1";
    cond.waitMs = 1000;
    std::string reply;
    // Answers go to the listening port; the send socket is a throw-away one.
    std::thread peerSide([&] {
        QByteArray d;
        if (!NetNs::receiveUdp(right.fd, 10000, d))
            return;
        // The stranger answers first on purpose: taking whichever datagram comes first would give
        // "stranger" instead of "pong".
        NetNs::sendUdp(stranger.fd, "10.77.1.1", 10480, "stranger");
        NetNs::sendUdp(right.fd, "10.77.1.1", 10480, "pong");
    });
    EXPECT_EQ(core.send_core(cond, "ping", reply), 0);
    // Joined before the captured sockets are used again by the next part.
    peerSide.join();
    EXPECT_EQ(reply, "pong");

    // To the broadcast address whoever answers first is the answer.
    Fd broadcastListener(peerSocket("255.255.255.255", 10482));
    cond.dstIp = "255.255.255.255";
    cond.dstPort = 10482;
    std::thread anyPeer([&] {
        QByteArray d;
        if (!NetNs::receiveUdp(broadcastListener.fd, 10000, d))
            return;
        NetNs::sendUdp(stranger.fd, "10.77.1.1", 10480, "stranger");
    });
    EXPECT_EQ(core.send_core(cond, "ping", reply), 0);
    anyPeer.join();
    EXPECT_EQ(reply, "stranger");

    // No answer: time-out, reply unchanged.
    cond.dstIp = "10.77.1.2";
    cond.waitMs = 100;
    reply = "kept";
    EXPECT_EQ(core.send_core(cond, "ping", reply), 16);
    EXPECT_EQ(reply, "kept");
}

} // namespace

int main(int argc, char** argv)
{
    // Interfaces and routes are changed freely above, which has to happen in namespaces of the
    // test's own and not on the host.
    return NetNs::runTestsInOwnNamespaces(argc, argv);
}
