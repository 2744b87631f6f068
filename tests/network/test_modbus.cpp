// Modbus TCP server: request frames and their replies (the register map, the counter reset, the
// exceptions), framing by the MBAP length over a real connection (split and merged frames, a lost
// stream), the reset in this thread before its reply, the connection limit, sockets freed on
// disconnect, and a stop while a reset waits.

#include "httppeer.h"
#include "testsupport.h"

#include "app/globals.h"
#include "network/modbusserver.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

using httppeer::waitFor;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

const std::array<quint16, 4> kRegisters{1, 2, 0x1234, 0xBEEF};

// The kernel's queues of the loopback connection from client port to server port, as
// /proc/net/tcp and tcp6 show them (a dual-stack server's end is an IPv6 socket): the bytes the
// client sent and the server did not acknowledge yet, and the bytes the server's socket holds
// unread. -1 each while the connection is not listed.
struct TcpQueues
{
    long unacked = -1;
    long unread = -1;
};

TcpQueues tcpQueues(quint16 client, quint16 server)
{
    TcpQueues q;
    QByteArray text;
    for (const char* name : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile table(QString::fromLatin1(name));
        if (table.open(QIODevice::ReadOnly))
            text += table.readAll();
    }
    const auto port = [](const QByteArray& address) { return address.mid(address.indexOf(':') + 1).toUInt(nullptr, 16); };
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 5 || !f[4].contains(':'))
            continue;
        const QList<QByteArray> queues = f[4].split(':');
        if (port(f[1]) == client && port(f[2]) == server)
            q.unacked = queues[0].toLong(nullptr, 16);
        else if (port(f[1]) == server && port(f[2]) == client)
            q.unread = queues[1].toLong(nullptr, 16);
    }
    return q;
}

TEST(ModbusFrames, RepliesFollowTheRegisterMap)
{
    const struct {
        const char* name;
        const char* request;
        const char* reply; // "" no reply
        bool reset;
    } cases[] = {
        {"read 4 from 0", "0001 0000 0006 01 03 0000 0004", "0001 0000 000b 01 03 08 0001 0002 1234 beef", false},
        {"read 2 from 3", "0002 0000 0006 07 03 0003 0002", "0002 0000 0007 07 03 04 beef 0000", false},
        {"read 0", "0003 0000 0006 01 03 0001 0000", "0003 0000 0003 01 03 00", false},
        {"read 125 from 65411", "0004 0000 0006 01 03 ff83 007d", nullptr, false},
        {"write 1 to HR4", "0005 0000 0009 01 10 0004 0001 02 0001", "0005 0000 0006 01 10 0004 0001", true},
        {"write 0..4 with HR4 = 1", "0006 0000 0011 01 10 0000 0005 0a 0000 0000 0000 0000 0001",
         "0006 0000 0006 01 10 0000 0005", true},
        {"write 2 to HR4", "0007 0000 0009 01 10 0004 0001 02 0002", "0007 0000 0009 01 10 0004 0001 02 0002", false},
        {"write 1 to HR5", "0008 0000 0009 01 10 0005 0001 02 0001", "0008 0000 0009 01 10 0005 0001 02 0001", false},
        {"write 1 to HR3", "0009 0000 0009 01 10 0003 0001 02 0001", "0009 0000 0009 01 10 0003 0001 02 0001", false},
        {"function 6", "000a 0000 0006 01 06 0004 0001", "000a 0000 0003 01 86 01", false},
        {"function 4", "000b 0000 0006 01 04 0000 0001", "000b 0000 0003 01 84 01", false},
        {"read 126", "000c 0000 0006 01 03 0000 007e", "000c 0000 0003 01 83 03", false},
        {"read past 65535", "000d 0000 0006 01 03 ffff 0002", "000d 0000 0003 01 83 02", false},
        {"write past 65535", "000e 0000 000b 01 10 ffff 0002 04 0000 0000", "000e 0000 0003 01 90 02", false},
        {"byte count too small", "000f 0000 0009 01 10 0004 0002 02 0001", "000f 0000 0003 01 90 03", false},
        {"byte count past the frame", "0010 0000 0009 01 10 0004 0001 04 0001", "0010 0000 0003 01 90 03", false},
        {"read without quantity", "0011 0000 0004 01 03 0000", "0011 0000 0003 01 83 03", false},
        {"write without byte count", "0012 0000 0006 01 10 0004 0001", "0012 0000 0003 01 90 03", false},
        {"protocol 1", "0013 0001 0006 01 03 0000 0001", "", false},
    };
    for (const auto& c : cases) {
        const QByteArray request = hex(c.request);
        ASSERT_EQ(ModbusServer::frameLength(request), request.size()) << c.name;
        const ModbusServer::Outcome out = ModbusServer::analysis(request, kRegisters);
        if (!c.reply) {
            // 125 registers, all past the map: zeros.
            ASSERT_EQ(out.reply.size(), 9 + 250) << c.name;
            EXPECT_EQ(out.reply.left(9), hex("0004 0000 00fd 01 03 fa")) << c.name;
            EXPECT_EQ(out.reply.mid(9), QByteArray(250, 0)) << c.name;
        } else {
            EXPECT_EQ(out.reply.toHex(' '), hex(c.reply).toHex(' ')) << c.name;
        }
        EXPECT_EQ(out.reset, c.reset) << c.name;
    }
}

TEST(ModbusFrames, LengthFieldFramesTheStream)
{
    const struct {
        const char* bytes;
        int length;
    } cases[] = {
        {"", 0},
        {"0001 0000 00", 0},
        {"0001 0000 0006 01 03 00", 0},             // incomplete
        {"0001 0000 0006 01 03 0000 0004", 12},     // whole
        {"0001 0000 0006 01 03 0000 0004 00 02", 12}, // the next one begins
        {"0001 0000 0001 01", -1},                  // no function code
        {"0001 0000 0000", -1},
        {"0001 0000 00ff 01", -1},                  // more than a PDU
        {"4745 5420 2f20 4854", -1},                // "GET / HT"
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModbusServer::frameLength(hex(c.bytes)), c.length) << c.bytes;
}

class ModbusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<ModbusServer>(0);
        ASSERT_TRUE(server->isListening());
        server->setRegisters(kRegisters);
        server->counterReset = [this] {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            events << "reset";
        };
    }

    std::unique_ptr<QTcpSocket> connectClient()
    {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, server->serverPort());
        EXPECT_TRUE(waitFor([&] { return s->state() == QAbstractSocket::ConnectedState; }));
        return s;
    }

    // Reads until n bytes came; what came.
    QByteArray receive(QTcpSocket& s, int n)
    {
        QByteArray got;
        waitFor([&] {
            got += s.readAll();
            return got.size() >= n;
        });
        return got;
    }

    QStringList events;
    std::unique_ptr<ModbusServer> server;
};

TEST_F(ModbusTest, SplitAndMergedFramesAreAnsweredOnceEach)
{
    auto s = connectClient();
    const QByteArray read = hex("0001 0000 0006 01 03 0000 0004");
    const QByteArray reply = hex("0001 0000 000b 01 03 08 0001 0002 1234 beef");
    // Split over two writes, the second after the server read the first from its socket.
    s->write(read.left(5));
    s->flush();
    const AllOf<> read1{WAIT_PART(tcpQueues(s->localPort(), server->serverPort()).unacked == 0),
                        WAIT_PART(tcpQueues(s->localPort(), server->serverPort()).unread == 0)};
    ASSERT_TRUE(waitFor(read1)) << "the server did not read the first part: " << read1;
    s->write(read.mid(5));
    EXPECT_EQ(receive(*s, reply.size()).toHex(' '), reply.toHex(' '));
    // Two in one write, and a third split in the middle of the header.
    const QByteArray second = hex("0002 0000 0006 01 03 0003 0001");
    s->write(read + second + read.left(3));
    s->flush();
    const QByteArray both = reply + hex("0002 0000 0005 01 03 02 beef");
    EXPECT_EQ(receive(*s, both.size()).toHex(' '), both.toHex(' '));
    s->write(read.mid(3));
    EXPECT_EQ(receive(*s, reply.size()).toHex(' '), reply.toHex(' '));
    // A frame of another protocol is passed over; the stream goes on.
    s->write(hex("0003 0001 0006 01 03 0000 0001") + read);
    EXPECT_EQ(receive(*s, reply.size()).toHex(' '), reply.toHex(' '));
}

TEST_F(ModbusTest, ResetRunsInThisThreadBeforeItsReply)
{
    auto s = connectClient();
    // A read behind the write is answered after the write's reply.
    s->write(hex("0005 0000 0009 01 10 0004 0001 02 0001") + hex("0006 0000 0006 01 03 0000 0001"));
    QByteArray got;
    ASSERT_TRUE(waitFor([&] {
        const QByteArray more = s->readAll();
        if (!more.isEmpty())
            events << "reply " + more.toHex(' ');
        got += more;
        return got.size() >= 12 + 11;
    }));
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first(), "reset");
    EXPECT_EQ(got.toHex(' '), hex("0005 0000 0006 01 10 0004 0001 0006 0000 0005 01 03 02 0001").toHex(' '));
    EXPECT_EQ(events.count("reset"), 1);
}

TEST_F(ModbusTest, DefaultResetClearsTheDetectionCountsOnly)
{
    server.reset();
    server = std::make_unique<ModbusServer>(0);
    for (int i = 0; i < 8; ++i) {
        gAllNum[i] = 100 + i;
        gFailNum[i] = i;
        gAllCycleNum[i] = 50;
    }
    gSyncNGNum = 9;
    gSyncNGCycleNum = 4;
    server->getData();
    EXPECT_EQ(server->registers()[2], 107);
    EXPECT_EQ(server->registers()[3], 9);
    auto s = connectClient();
    s->write(hex("0001 0000 0009 01 10 0004 0001 02 0001"));
    EXPECT_EQ(receive(*s, 12).toHex(' '), hex("0001 0000 0006 01 10 0004 0001").toHex(' '));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(gAllNum[i], 0) << i;
        EXPECT_EQ(gFailNum[i], 0) << i;
        EXPECT_EQ(gAllCycleNum[i], 50) << i;
    }
    EXPECT_EQ(gSyncNGNum, 9);
    EXPECT_EQ(gSyncNGCycleNum, 4);
    // The registers follow at once.
    s->write(hex("0002 0000 0006 01 03 0002 0002"));
    EXPECT_EQ(receive(*s, 13).toHex(' '), hex("0002 0000 0007 01 03 04 0000 0009").toHex(' '));
    gSyncNGNum = gSyncNGCycleNum = 0;
    for (int i = 0; i < 8; ++i)
        gAllCycleNum[i] = 0;
}

TEST_F(ModbusTest, LostStreamClosesAndClosedSocketsAreFreed)
{
    auto junk = connectClient();
    auto good = connectClient();
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == 2; }));
    junk->write("GET / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(waitFor([&] { return junk->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 1; }));
    good->write(hex("0001 0000 0006 01 03 0000 0001"));
    EXPECT_EQ(receive(*good, 11).toHex(' '), hex("0001 0000 0005 01 03 02 0001").toHex(' '));
    good->disconnectFromHost();
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 0; }));
}

TEST_F(ModbusTest, BeyondTheLimitTheQuietestConnectionGoes)
{
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < ModbusServer::kMaxConnections; ++i)
        clients.push_back(connectClient());
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == ModbusServer::kMaxConnections; }));
    // Every connection but the first has spoken since.
    for (size_t i = 1; i < clients.size(); ++i)
        clients[i]->write(hex("0001 0000 0006 01 03 0000 0001"));
    for (size_t i = 1; i < clients.size(); ++i)
        ASSERT_EQ(receive(*clients[i], 11).size(), 11) << i;
    auto newest = connectClient();
    EXPECT_TRUE(waitFor([&] { return clients[0]->state() == QAbstractSocket::UnconnectedState; }));
    newest->write(hex("0001 0000 0006 01 03 0000 0001"));
    EXPECT_EQ(receive(*newest, 11).size(), 11);
    // Counted once the newest has been answered: the quiet one may be closed before the newest is
    // taken in.
    EXPECT_EQ(server->connectionCount(), ModbusServer::kMaxConnections);
    EXPECT_EQ(clients[1]->state(), QAbstractSocket::ConnectedState);
}

TEST_F(ModbusTest, StopWhileAResetWaitsForThisThread)
{
    // The worker asks for the reset; this thread has not run it when the server stops: it waits
    // for the worker's request without turning its event loop.
    const auto asked = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(server.get(), &ModbusServer::modifyData, server.get(), [asked] { *asked = true; },
                     Qt::DirectConnection);
    auto s = connectClient();
    s->write(hex("0005 0000 0009 01 10 0004 0001 02 0001"));
    s->flush();
    ASSERT_EQ(s->bytesToWrite(), 0);
    QDeadlineTimer deadline(10000);
    while (!*asked && !deadline.hasExpired())
        QThread::usleep(200);
    ASSERT_TRUE(*asked) << "the worker did not ask for the reset";
    server.reset();
    EXPECT_TRUE(waitFor([&] { return s->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(events.isEmpty());
}

} // namespace

int main(int argc, char** argv)
{
    return runQtTests<QCoreApplication>(argc, argv);
}
