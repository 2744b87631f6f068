// TCP reactor, sessions, request correlation, HTTP router and connection
// manager base, on 127.0.0.1 with ephemeral ports.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <QDir>
#include <QMutex>
#include <QProcess>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "NetCore/httpmanager.h"
#include "NetCore/recvassembler.h"
#include "NetCore/sci_execobj_recv.h"
#include "NetCore/sci_execobj_send.h"
#include "NetCore/tcpmanager.h"
#include "NetCore/tcpreactor.h"
#include "testmain.h"

namespace {

using KVNC::TcpCliReactor;
using KVNC::TcpServReactor;

// Cuts what a peer receives into records.
struct Collector : RecvAssembler::Listener {
    QList<CTask_FormData> recs;
    std::function<void(const CTask_FormData&)> onRecord;
    void onHeader(SCI_ExecObj_Recv&) override {}
    void onBodyRead(SCI_ExecObj_Recv&) override {}
    void onComplete(const std::shared_ptr<SCI_ExecObj_Recv>& m) override
    {
        if (!m->analysisIntegrality())
            return;
        recs << m->getFormData();
        if (onRecord)
            onRecord(recs.last());
    }
};

// A plain socket on the test's side, read through the event loop.
struct RawClient {
    QTcpSocket socket;
    Collector col;
    RecvAssembler asmb{0, &col};
    QByteArray raw;
    RawClient()
    {
        QObject::connect(&socket, &QIODevice::readyRead, [this]() {
            const QByteArray d = socket.readAll();
            raw += d;
            asmb.feed(d);
        });
    }
    bool open(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(3000);
    }
    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    bool waitFor(int n, int ms = 15000)
    {
        return QTest::qWaitFor([&]() { return col.recs.size() >= n; }, ms);
    }
};

// Log lines, also those written by the reactors' worker threads.
QMutex gLogLock;
QStringList gLog;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    QMutexLocker lock(&gLogLock);
    gLog << msg;
}
bool logHas(const QString& text)
{
    QMutexLocker lock(&gLogLock);
    return !gLog.filter(text).isEmpty();
}
// Captures the log while it lives.
struct LogCapture {
    QtMessageHandler old;
    LogCapture()
    {
        {
            QMutexLocker lock(&gLogLock);
            gLog.clear();
        }
        old = qInstallMessageHandler(captureLog);
    }
    ~LogCapture() { qInstallMessageHandler(old); }
};

// A JSON object of exactly `size` bytes in compact form.
QByteArray jsonOfSize(int size)
{
    return R"({"p":")" + QByteArray(size - 8, 'x') + R"("})";
}

// True when the server closes the connection after `bytes` (polled up to 20 s).
bool closedByServer(quint16 port, const QByteArray& bytes)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(10000))
        return false;
    if (!bytes.isEmpty())
        s.write(bytes);
    return QTest::qWaitFor([&]() {
        s.waitForReadyRead(10);
        return s.state() == QAbstractSocket::UnconnectedState;
    }, 20000);
}

// Waits while `progress` keeps growing, until `done`; false once it stood still for quietMs
// (a loaded machine may be slow, but a stalled transfer is a failure).
bool waitWhileProgressing(const std::function<qint64()>& progress, const std::function<bool()>& done, int quietMs)
{
    while (!done()) {
        const qint64 before = progress();
        if (!QTest::qWaitFor([&]() { return done() || progress() != before; }, quietMs))
            return false;
    }
    return true;
}

QByteArray request(const QByteArray& url, const QByteArray& uuid, const QByteArray& json = "{}")
{
    return "POST " + url + " HTTP/1.1\r\nUser-Agent: " + uuid + "\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(json.size()) + "\r\n\r\n" + json;
}

// ------------------------------------------------------------------ HTTP router

class EchoHttp : public HttpManager
{
public:
    EchoHttp() : HttpManager(0)
    {
        _routeMap.insert("/v18/http/known", [this](CTask_FormData req) {
            seen << req;
            CTask_FormData resp;
            resp.uuid = req.uuid;
            resp.session_index = req.session_index;
            resp.device_id = "dev";
            QJsonObject r = req.extract_jsonobject();
            r.insert("echo", req.url);
            resp.variants.insert("result", r);
            _netcore->post_async(resp);
        });
        _routeMap.insert("/v18/http/plain", [this](CTask_FormData req) { callback_immediately(req, true); });
    }
    quint16 port() { return static_cast<TcpServReactor*>(_netcore.get())->serverPort(); }
    KVNC::TcpReactor* reactor() { return _netcore.get(); }
    void SlotRecvResponse_Async(CTask_FormData) override {}
    QList<CTask_FormData> seen;
};

TEST(NetHttpRouter, KnownUnknownAndPipelinedRequests)
{
    EchoHttp http;
    ASSERT_TRUE(http.startReactor(QHostAddress::LocalHost, 0, Qt::AutoConnection));
    ASSERT_NE(http.port(), 0);

    RawClient c;
    ASSERT_TRUE(c.open(http.port()));
    c.send(request("/v18/http/nothing", "r1"));
    ASSERT_TRUE(c.waitFor(1));
    const QByteArray body404 = QString(R"({"code":404,"msg":"错误，未处理这条请求！","result":{}})").toUtf8();
    EXPECT_EQ(c.raw, "HTTP/1.1 200 OK\r\nUser-Agent: r1\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(body404.size()) + "\r\n\r\n" + body404);

    c.raw.clear();
    c.send(request("/v18/http/known", "r2", R"({"q":5})"));
    ASSERT_TRUE(c.waitFor(2));
    const QByteArray bodyOk = R"({"code":0,"msg":"OK","result":{"echo":"/v18/http/known","q":5}})";
    EXPECT_EQ(c.raw, "HTTP/1.1 200 OK\r\nUser-Agent: r2\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(bodyOk.size()) + "\r\nDevice-ID: dev\r\n\r\n" + bodyOk);
    // The route got the request with its receive timing.
    ASSERT_EQ(http.seen.size(), 1);
    const TcpTsk_Info& t = http.seen[0].tsk_info;
    EXPECT_EQ(t.uuid, "r2");
    EXPECT_GT(t.create_timing, 0);
    EXPECT_GE(t.firstrecv_timing, t.create_timing);
    EXPECT_GE(t.finishrecv_timing, t.firstrecv_timing);
    EXPECT_EQ(t.recvpacklength, 7);
    EXPECT_EQ(t.recv_times, 1);
    EXPECT_EQ(http.seen[0].peer_address, "127.0.0.1");

    // Exact urls only: case and a trailing slash do not match.
    c.send(request("/v18/http/KNOWN", "r3") + request("/v18/http/known/", "r4"));
    ASSERT_TRUE(c.waitFor(4));
    EXPECT_EQ(c.col.recs[2].extract_jsonobject().value("code").toInt(), 404);
    EXPECT_EQ(c.col.recs[3].extract_jsonobject().value("code").toInt(), 404);

    // Pipelined: many requests in one write, every one answered, in order.
    QByteArray burst;
    for (int i = 0; i < 50; ++i)
        burst += request(i % 2 ? "/v18/http/known" : "/v18/http/plain", "p-" + QByteArray::number(i),
                         QByteArray(R"({"i":)") + QByteArray::number(i) + "}");
    c.send(burst);
    ASSERT_TRUE(c.waitFor(54));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(c.col.recs[4 + i].uuid, "p-" + QString::number(i));

    // A request without a task id gets a generated one.
    c.send("GET /v18/http/plain HTTP/1.1\r\nUser-Agent:\r\n\r\n");
    ASSERT_TRUE(c.waitFor(55));
    EXPECT_TRUE(c.col.recs.last().uuid.startsWith("dovozodi#")) << c.col.recs.last().uuid.toStdString();

    // The requests' timing records have all left the task list.
    EXPECT_EQ(http.reactor()->syncTaskCount(), 0);
}

TEST(NetHttpRouter, RestartOnTheSamePortAndNameProperty)
{
    EchoHttp http;
    ASSERT_TRUE(http.startReactor(QHostAddress::LocalHost, 0, Qt::AutoConnection));
    const quint16 port = http.port();
    EXPECT_FALSE(http.reactor()->property("name").isValid());
    http.setProperty("name", "api");
    ASSERT_TRUE(http.startReactor(QHostAddress::LocalHost, port, Qt::AutoConnection));
    EXPECT_EQ(http.reactor()->property("name").toString(), "api");

    // A second server on a taken port does not run.
    EchoHttp other;
    EXPECT_FALSE(other.startReactor(QHostAddress::LocalHost, port, Qt::AutoConnection));
    EXPECT_FALSE(other.reactor()->isRunning());
    EXPECT_FALSE(other.reactor()->initialize());

    // A running reactor refuses a second start but restarts with reAction.
    EXPECT_FALSE(http.reactor()->initialize());
    EXPECT_TRUE(http.reactor()->reAction(QHostAddress::LocalHost, port));
}

TEST(NetHttpRouter, LineBreaksOfAPeerNeverReachTheReply)
{
    EchoHttp http;
    ASSERT_TRUE(http.startReactor(QHostAddress::LocalHost, 0, Qt::AutoConnection));
    RawClient c;
    ASSERT_TRUE(c.open(http.port()));
    // Blanks are removed from the task id after the header is cut into lines.
    c.send("POST /v18/http/plain HTTP/1.1\r\nUser-Agent: a\r \nX-Injected: 1\r\nContent-Type: application/json\r\n"
           "Content-Length: 2\r\n\r\n{}" +
           request("/v18/http/plain", "clean"));
    ASSERT_TRUE(c.waitFor(1));
    QTest::qWait(200);
    ASSERT_EQ(c.col.recs.size(), 1);
    EXPECT_EQ(c.col.recs[0].uuid, "clean");
    EXPECT_FALSE(c.raw.contains("X-Injected"));

    // Nor does a line break in a record of our own.
    CTask_FormData bad;
    bad.uuid = "x\r\nX-Injected: 2";
    bad.session_index = http.reactor()->getAliveSession().value(0);
    http.reactor()->post_async(bad);
    CTask_FormData after;
    after.uuid = "after";
    after.session_index = bad.session_index;
    http.reactor()->post_async(after);
    ASSERT_TRUE(c.waitFor(2));
    EXPECT_EQ(c.col.recs[1].uuid, "after");
    EXPECT_FALSE(c.raw.contains("X-Injected"));
}

// ------------------------------------------------------------------ sessions

// Runs the event loop until `pred` holds, checking often (qWaitFor sleeps 10 ms a turn).
bool spinUntil(const std::function<bool()>& pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(50);
    }
    return true;
}

TEST(NetReactor, ThousandConnectCloseCyclesLeaveNoSession)
{
    TcpServReactor server;
    ASSERT_TRUE(server.reAction(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    int leftBehind = 0;
    for (int i = 0; i < 1000; ++i) {
        {
            // One connection at a time: taken by the server before it closes.
            const int before = KVNC::TcpReactor::_increase_index_session.loadAcquire();
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            ASSERT_TRUE(s.waitForConnected(3000));
            ASSERT_TRUE(spinUntil(
                [&]() { return KVNC::TcpReactor::_increase_index_session.loadAcquire() > before; }, 15000));
            switch (i % 4) {
            case 0: // plain close
                s.disconnectFromHost();
                break;
            case 1: // reset
                s.abort();
                break;
            case 2: // a request, then gone before the answer
                s.write(request("/x", "c" + QByteArray::number(i)));
                s.waitForBytesWritten(1000);
                s.disconnectFromHost();
                break;
            default: // half a header, then gone
                s.write("POST /half HTTP/1.1\r\nUser-Ag");
                s.waitForBytesWritten(1000);
                s.abort();
                break;
            }
        }
        // Each connection's session is gone before the next one comes.
        if (!spinUntil([&]() { return server.sessionCount() == 0; }, 15000))
            ++leftBehind;
    }
    EXPECT_EQ(leftBehind, 0);
    EXPECT_EQ(server.sessionCount(), 0);
    EXPECT_TRUE(server.getAliveSession().isEmpty());
    EXPECT_EQ(server.syncTaskCount(), 0);
}

TEST(NetReactor, SessionIndexesAreUniqueAcrossReactors)
{
    TcpServReactor a, b;
    ASSERT_TRUE(a.reAction(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(b.reAction(QHostAddress::LocalHost, 0));
    QTcpSocket s1, s2, s3;
    s1.connectToHost(QHostAddress::LocalHost, a.serverPort());
    ASSERT_TRUE(s1.waitForConnected(3000));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return a.getAliveSession().size() == 1; }, 15000));
    s2.connectToHost(QHostAddress::LocalHost, a.serverPort());
    ASSERT_TRUE(s2.waitForConnected(3000));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return a.getAliveSession().size() == 2; }, 15000));
    s3.connectToHost(QHostAddress::LocalHost, b.serverPort());
    ASSERT_TRUE(s3.waitForConnected(3000));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return b.getAliveSession().size() == 1; }, 15000));
    const QList<int> ia = a.getAliveSession();
    EXPECT_EQ(ia[1], ia[0] + 1);
    EXPECT_FALSE(ia.contains(b.getAliveSession().first()));
    EXPECT_GT(a.getActFinallyTime(), 0);
}

TEST(NetReactor, LimitsCloseTheConnectionThemselves)
{
    TcpServReactor server;
    // Long idle and header times: the limits themselves have to close.
    server.setIdleTimeoutMs(600000);
    server.setHeaderTimeoutMs(600000);
    server.setMaxHeaderBytes(1024);
    server.setMaxBodyBytes(4096);
    ASSERT_TRUE(server.reAction(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    const QList<std::pair<const char*, QByteArray>> cases = {
        {"endless header", "POST /a HTTP/1.1\r\nUser-Agent: " + QByteArray(2000, 'x')},
        {"large body", "POST /a HTTP/1.1\r\nUser-Agent: x\r\nContent-Length: 5000\r\n\r\n"},
        {"negative length", "POST /a HTTP/1.1\r\nUser-Agent: x\r\nContent-Length: -1\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(closedByServer(port, c.second)) << c.first;
    EXPECT_TRUE(QTest::qWaitFor([&]() { return server.sessionCount() == 0; }, 20000));
}

TEST(NetReactor, IdleConnectionIsClosed)
{
    TcpServReactor server;
    server.setIdleTimeoutMs(200);
    ASSERT_TRUE(server.reAction(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    EXPECT_TRUE(closedByServer(port, QByteArray()));

    // A client that keeps talking stays connected for twice the idle time. It talks every 50 ms;
    // the idle time (taken by each new connection) lies far above any pause a loaded machine
    // puts between two of its bytes.
    const int idleMs = 2000;
    server.setIdleTimeoutMs(idleMs);
    QTcpSocket busy;
    busy.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(busy.waitForConnected(10000));
    QElapsedTimer talking;
    talking.start();
    while (talking.elapsed() < 2 * idleMs && busy.state() == QAbstractSocket::ConnectedState) {
        busy.write("x");
        busy.waitForBytesWritten(100);
        QTest::qWait(50);
    }
    EXPECT_EQ(busy.state(), QAbstractSocket::ConnectedState);
}

TEST(NetReactor, HeaderMustBeCompleteInTime)
{
    EchoHttp http;
    ASSERT_TRUE(http.startReactor(QHostAddress::LocalHost, 0, Qt::AutoConnection));
    http.reactor()->setIdleTimeoutMs(600000);
    http.reactor()->setHeaderTimeoutMs(300);
    LogCapture log;

    // A byte every 20 ms keeps the connection from idling, not its header
    // from the deadline.
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, http.port());
    ASSERT_TRUE(slow.waitForConnected(3000));
    slow.write("POST /v18/http/plain HTTP/1.1\r\nUser-Agent: ");
    EXPECT_TRUE(QTest::qWaitFor([&]() {
        slow.write("x");
        slow.waitForReadyRead(20);
        return slow.state() == QAbstractSocket::UnconnectedState;
    }, 15000));
    EXPECT_TRUE(logHas("header not complete within 300 ms")) << gLog.join('|').toStdString();

    // A request in two pieces is answered; the deadline does not touch a
    // connection that waits between messages. (A deadline that new
    // connections take, far above a loaded machine's pause between the pieces.)
    const int deadlineMs = 2000;
    http.reactor()->setHeaderTimeoutMs(deadlineMs);
    RawClient c;
    ASSERT_TRUE(c.open(http.port()));
    const QByteArray r = request("/v18/http/plain", "whole");
    c.send(r.left(20));
    QTest::qWait(50);
    c.send(r.mid(20));
    ASSERT_TRUE(c.waitFor(1));
    QTest::qWait(deadlineMs + 500);
    EXPECT_EQ(c.socket.state(), QAbstractSocket::ConnectedState);
}

TEST(NetReactor, DefaultLimits)
{
    TcpServReactor server;
    TcpCliReactor client;
    EXPECT_EQ(server.maxSessions(), 256);
    EXPECT_EQ(server.headerTimeoutMs(), 10000);
    EXPECT_EQ(client.headerTimeoutMs(), 10000);
    EXPECT_EQ(server.maxBodyBytes(), 1024 * 1024);
    EXPECT_EQ(client.maxBodyBytes(), 64 * 1024 * 1024); // pictures of the camera client
    EXPECT_EQ(server.bodyBudgetBytes(), 64 * 1024 * 1024);
    EXPECT_EQ(client.bodyBudgetBytes(), 64 * 1024 * 1024);

    // A server takes a body of 1 MiB and refuses one byte more.
    EchoHttp http;
    ASSERT_TRUE(http.startReactor(QHostAddress::LocalHost, 0, Qt::AutoConnection));
    RawClient c;
    ASSERT_TRUE(c.open(http.port()));
    c.send(request("/v18/http/plain", "mib", jsonOfSize(1024 * 1024)));
    ASSERT_TRUE(c.waitFor(1, 10000));
    EXPECT_TRUE(closedByServer(http.port(), "POST /v18/http/plain HTTP/1.1\r\nUser-Agent: big\r\nContent-Length: 1048577\r\n\r\n"));
}

TEST(NetReactor, BodiesBeingReceivedShareOneBudget)
{
    EchoHttp http;
    ASSERT_TRUE(http.startReactor(QHostAddress::LocalHost, 0, Qt::AutoConnection));
    KVNC::TcpReactor* r = http.reactor();
    r->setIdleTimeoutMs(600000);
    r->setBodyBudgetBytes(100000);
    r->setMaxBodyBytes(64 * 1024);
    LogCapture log;

    // A holds 60000 announced bytes while its body trickles in.
    RawClient a;
    ASSERT_TRUE(a.open(http.port()));
    const QByteArray ra = request("/v18/http/plain", "a", jsonOfSize(60000));
    a.send(ra.left(ra.size() - 100));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return r->bodyBytesHeld() == 60000; }, 10000));

    // B's body does not fit beside it: refused with a close and a log line.
    EXPECT_TRUE(closedByServer(http.port(), request("/v18/http/plain", "b", jsonOfSize(60000))));
    EXPECT_TRUE(logHas("over the budget")) << gLog.join('|').toStdString();

    // C's does.
    RawClient c;
    ASSERT_TRUE(c.open(http.port()));
    c.send(request("/v18/http/plain", "c", jsonOfSize(30000)));
    ASSERT_TRUE(c.waitFor(1));

    // Once A is complete its bytes leave the budget.
    a.send(ra.right(100));
    ASSERT_TRUE(a.waitFor(1));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return r->bodyBytesHeld() == 0; }, 10000));
    RawClient d;
    ASSERT_TRUE(d.open(http.port()));
    d.send(request("/v18/http/plain", "d", jsonOfSize(60000)));
    EXPECT_TRUE(d.waitFor(1));

    // A connection that goes in the middle of its body gives its share back.
    RawClient e;
    ASSERT_TRUE(e.open(http.port()));
    e.send(ra.left(ra.size() - 100));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return r->bodyBytesHeld() == 60000; }, 10000));
    e.socket.abort();
    const AllOf<> released{WAIT_PART(r->bodyBytesHeld() == 0), WAIT_PART(r->syncTaskCount() == 0)};
    EXPECT_TRUE(QTest::qWaitFor(released, 10000)) << released;
}

TEST(NetReactor, SessionCapHoldsFurtherPeersUntilOneEnds)
{
    EchoHttp http;
    ASSERT_TRUE(http.startReactor(QHostAddress::LocalHost, 0, Qt::AutoConnection));
    KVNC::TcpReactor* r = http.reactor();
    r->setMaxSessions(2);
    LogCapture log;
    std::vector<std::unique_ptr<RawClient>> c;
    for (int i = 0; i < 4; ++i) {
        c.push_back(std::make_unique<RawClient>());
        // The connections beyond the cap wait in the listen backlog.
        ASSERT_TRUE(c[i]->open(http.port()));
        c[i]->send(request("/v18/http/plain", "cap-" + QByteArray::number(i)));
        if (i < 2) {
            ASSERT_TRUE(c[i]->waitFor(1)) << i;
        }
    }
    QTest::qWait(300);
    EXPECT_EQ(r->sessionCount(), 2);
    EXPECT_TRUE(c[2]->col.recs.isEmpty());
    EXPECT_TRUE(c[3]->col.recs.isEmpty());
    EXPECT_TRUE(logHas("stops accepting: 2 sessions, the cap")) << gLog.join('|').toStdString();

    // Each session that ends lets one waiting peer in.
    c[0]->socket.abort();
    ASSERT_TRUE(c[2]->waitFor(1, 10000));
    EXPECT_LE(r->sessionCount(), 2);
    c[1]->socket.disconnectFromHost();
    ASSERT_TRUE(c[3]->waitFor(1, 10000));
    EXPECT_LE(r->sessionCount(), 2);
    EXPECT_TRUE(logHas("accepts again"));
}

// Open descriptors of this process.
int openDescriptors()
{
    return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
}

TEST(NetReactor, ServerLeavesDescriptorsToTheProgram)
{
    TcpServReactor server;
    server.setMaxSessions(0); // no cap: the descriptor limit decides
    server.setDescriptorReserve(32);
    ASSERT_TRUE(server.reAction(QHostAddress::LocalHost, 0));
    LogCapture log;

    // A peer in another process opens far more connections than fit.
    QProcess peer;
    peer.start("/usr/bin/python3", {"-c", R"(
import socket, sys
port, n = int(sys.argv[1]), int(sys.argv[2])
socks = []
for i in range(n):
    s = socket.socket()
    s.setblocking(False)
    try:
        s.connect(("127.0.0.1", port))
    except BlockingIOError:
        pass
    socks.append(s)
print("opened", flush=True)
sys.stdin.readline()
for s in socks:
    s.close()
print("closed", flush=True)
sys.stdin.readline()
)", QString::number(server.serverPort()), "400"});
    ASSERT_TRUE(peer.waitForStarted(10000));

    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    // Room for fewer connections than the listen backlog holds at once: the limit is reached
    // on the first ones, not on those the kernel makes retry their connect later.
    struct rlimit low = old;
    low.rlim_cur = rlim_t(openDescriptors() + 60);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);

    EXPECT_TRUE(QTest::qWaitFor([&]() { return peer.readAllStandardOutput().contains("opened"); }, 15000));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return logHas("stops accepting: fewer than 32 free descriptors"); }, 15000))
        << gLog.join('|').toStdString();
    // The rest of the program can still open files.
    std::vector<int> files;
    for (int i = 0; i < 16; ++i)
        files.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    for (int fd : files) {
        EXPECT_GE(fd, 0);
        if (fd >= 0)
            ::close(fd);
    }
    const int held = server.sessionCount();
    EXPECT_GT(held, 0);
    EXPECT_LT(held, 60);

    // When the peers go, the server accepts again.
    peer.write("\n");
    EXPECT_TRUE(QTest::qWaitFor([&]() { return server.sessionCount() == 0; }, 15000));
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    RawClient c;
    ASSERT_TRUE(c.open(server.serverPort()));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return server.sessionCount() == 1; }, 15000));
    EXPECT_TRUE(logHas("accepts again"));
    peer.write("\n");
    peer.waitForFinished(10000);
}

TEST(NetReactor, ReadsOfAMessageAreCounted)
{
    EchoHttp http;
    ASSERT_TRUE(http.startReactor(QHostAddress::LocalHost, 0, Qt::AutoConnection));
    KVNC::TcpReactor* r = http.reactor();
    const QByteArray body = R"({"q":"abcdefghijklmnop"})";
    const QByteArray whole = request("/v18/http/known", "reads", body);
    const int headerLength = whole.size() - body.size();
    RawClient c;
    ASSERT_TRUE(c.open(http.port()));
    // The header with the first part of the body, then two more parts.
    c.send(whole.left(headerLength + 5));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return r->getTcpTask("reads").recv_times == 1; }, 10000));
    c.send(whole.mid(headerLength + 5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return r->getTcpTask("reads").recv_times == 2; }, 10000));
    c.send(whole.mid(headerLength + 10));
    ASSERT_TRUE(c.waitFor(1));
    ASSERT_EQ(http.seen.size(), 1);
    EXPECT_EQ(http.seen[0].tsk_info.recv_times, 3);
    EXPECT_EQ(http.seen[0].tsk_info.recvpacklength, body.size());
    EXPECT_FALSE(r->isAliveTcpTask("reads"));
}

TEST(NetReactor, SessionSweepOnlyPrunesGoneSessions)
{
    TcpServReactor server;
    ASSERT_TRUE(server.reAction(QHostAddress::LocalHost, 0));
    QTcpSocket a, b;
    a.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(a.waitForConnected(3000));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return server.getAliveSession().size() == 1; }, 10000));
    b.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(b.waitForConnected(3000));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return server.getAliveSession().size() == 2; }, 10000));
    const QList<int> both = server.getAliveSession();

    server.remove_ClientSession(-2);
    QTest::qWait(200);
    EXPECT_EQ(server.getAliveSession(), both);

    // An index removes that session only.
    server.remove_ClientSession(both[0]);
    EXPECT_TRUE(QTest::qWaitFor([&]() {
        a.waitForReadyRead(10);
        return a.state() == QAbstractSocket::UnconnectedState;
    }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return server.sessionCount() == 1; }, 10000));
    EXPECT_EQ(server.getAliveSession(), QList<int>({both[1]}));
    server.remove_ClientSession(-2);
    EXPECT_EQ(server.getAliveSession(), QList<int>({both[1]}));
    EXPECT_EQ(b.state(), QAbstractSocket::ConnectedState);
}

TEST(NetReactor, PeerThatDoesNotReadIsCut)
{
    TcpServReactor server;
    server.setMaxWriteBacklog(256 * 1024);
    ASSERT_TRUE(server.reAction(QHostAddress::LocalHost, 0));
    QTcpSocket s;
    s.setReadBufferSize(1);
    s.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(s.waitForConnected(3000));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return server.getAliveSession().size() == 1; }, 3000));
    CTask_FormData big;
    big.session_index = server.getAliveSession().first();
    big.bytes.insert("", QByteArray(1024 * 1024, 'b'));
    // The peer never reads: the replies pile up in our socket until the cut. 64 MiB are far more
    // than the kernel's buffers and the backlog hold; the worker may take its time with them.
    bool cut = false;
    for (int i = 0; i < 64 && !cut; ++i) {
        CTask_FormData r = big;
        server.post_async(r);
        cut = QTest::qWaitFor([&]() { return server.sessionCount() == 0; }, 50);
    }
    EXPECT_TRUE(cut || QTest::qWaitFor([&]() { return server.sessionCount() == 0; }, 20000));
}

// Replies written one after another in the worker thread, with no turn of
// its event loop between them, reach a peer that reads: they go out as the
// socket takes them and never pile up to the backlog cut.
TEST(NetReactor, RepliesToAPipelinedBurstFlowToAReadingPeer)
{
    TcpServReactor server;
    server.setMaxWriteBacklog(256 * 1024);
    const QString pad(2000, 'p');
    QObject::connect(&server, &KVNC::TcpReactor::sigRequest, [&server, pad](const CTask_FormData& req) {
        CTask_FormData r;
        r.uuid = req.uuid;
        r.session_index = req.session_index;
        r.variants.insert("result", QJsonObject({{"pad", pad}}));
        server.post_async(r);
    });
    ASSERT_TRUE(server.reAction(QHostAddress::LocalHost, 0));

    const int n = 3000;
    QByteArray burst;
    qint64 expected = 0;
    for (int i = 0; i < n; ++i) {
        const QByteArray id = "b-" + QByteArray::number(i);
        burst += request("/burst", id);
        CTask_FormData r;
        r.uuid = id;
        r.variants.insert("result", QJsonObject({{"pad", pad}}));
        expected += SCI_ExecObj_Send::responseJsonBytes(r, 0, "OK").size();
    }

    // The peer writes and reads in threads of its own, with blocking calls. Its receive buffer
    // is as large as the system allows from the start: a reader that a loaded machine holds
    // back for a moment still has room for the replies sent meanwhile (replies that pile up
    // in our own socket instead, because a burst is written without a turn of the event loop,
    // are not helped by it).
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const int receiveBuffer = 8 * 1024 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.serverPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0);
    timeval tv {20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    std::atomic<qint64> got {0};
    std::thread reader([&]() {
        std::vector<char> buf(1 << 20);
        while (got < expected) {
            const ssize_t k = ::recv(fd, buf.data(), buf.size(), 0);
            if (k <= 0)
                break;
            got += k;
        }
    });
    std::thread writer([&]() {
        for (qint64 off = 0; off < burst.size();) {
            const ssize_t k = ::send(fd, burst.constData() + off, size_t(burst.size() - off), MSG_NOSIGNAL);
            if (k <= 0)
                break;
            off += k;
        }
    });
    writer.join();
    // The session has to be there before its end can be waited for: the peer may have written
    // the whole burst before the server's event loop took the connection.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return server.sessionCount() > 0 || got >= expected; }, 20000));
    EXPECT_TRUE(waitWhileProgressing([&]() { return got.load(); },
                                     [&]() { return got >= expected || server.sessionCount() == 0; }, 20000));
    ::shutdown(fd, SHUT_RDWR); // a reader still waiting ends
    reader.join();
    ::close(fd);
    EXPECT_EQ(got.load(), expected);
}

TEST(NetReactor, SendsDuringAFileSendFollowIt)
{
    QTemporaryDir dir;
    QByteArray content(3 * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 13 + (i >> 16));
    QFile f(dir.filePath("big.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    TcpServReactor server;
    server.setFileBaseDir(dir.path());
    ASSERT_TRUE(server.reAction(QHostAddress::LocalHost, 0));
    RawClient c;
    ASSERT_TRUE(c.open(server.serverPort()));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return server.getAliveSession().size() == 1; }, 3000));
    const int index = server.getAliveSession().first();

    CTask_FormData file;
    file.uuid = "file";
    file.session_index = index;
    file.bytes.insert("big.bin", QByteArray());
    server.post_async(file);
    for (int i = 0; i < 20; ++i) {
        CTask_FormData r;
        r.uuid = "j" + QString::number(i);
        r.session_index = index;
        r.variants.insert("result", QJsonObject({{"i", i}}));
        server.post_async(r);
    }
    ASSERT_TRUE(c.waitFor(21, 10000)) << c.col.recs.size();
    EXPECT_EQ(c.col.recs[0].uuid, "file");
    EXPECT_EQ(c.col.recs[0].bytes.value(""), content);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(c.col.recs[1 + i].uuid, "j" + QString::number(i));
}

// ------------------------------------------------------------------ correlation

// A peer that answers requests by script.
class Responder : public QObject
{
public:
    std::function<void(const CTask_FormData&, QTcpSocket*)> script;
    QList<CTask_FormData> received;
    QTcpServer server;
    std::list<std::pair<std::unique_ptr<Collector>, std::unique_ptr<RecvAssembler>>> parsers;

    Responder()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this]() {
            QTcpSocket* s = server.nextPendingConnection();
            auto col = std::make_unique<Collector>();
            col->onRecord = [this, s](const CTask_FormData& r) {
                received << r;
                if (script)
                    script(r, s);
            };
            auto a = std::make_unique<RecvAssembler>(0, col.get());
            RecvAssembler* ap = a.get();
            parsers.emplace_back(std::move(col), std::move(a));
            connect(s, &QIODevice::readyRead, this, [s, ap]() { ap->feed(s->readAll()); });
        });
    }
    quint16 port() const { return server.serverPort(); }

    static void reply(QTcpSocket* s, const QString& uuid, const QJsonObject& result)
    {
        CTask_FormData r;
        r.uuid = uuid;
        r.variants.insert("result", result);
        s->write(SCI_ExecObj_Send::responseJsonBytes(r, 0, "OK"));
    }
};

TEST(NetCorrelation, PostSyncMatchesTheExactTaskId)
{
    Responder peer;
    // "job-1" and "job-10" share a prefix; the answer to job-10 comes first.
    QTcpSocket* seen = nullptr;
    peer.script = [&](const CTask_FormData& r, QTcpSocket* s) {
        seen = s;
        if (r.uuid == "job-10") {
            Responder::reply(s, "job-10", QJsonObject({{"for", "job-10"}}));
            QTimer::singleShot(100, s, [s]() { Responder::reply(s, "job-1", QJsonObject({{"for", "job-1"}})); });
        } else if (r.uuid == "late") {
            QTimer::singleShot(400, s, [s]() { Responder::reply(s, "late", QJsonObject({{"for", "late"}})); });
        } else if (r.uuid == "near") {
            Responder::reply(s, "near-miss", QJsonObject());
        }
    };
    TcpCliReactor client;
    ASSERT_TRUE(client.reAction(QHostAddress::LocalHost, peer.port()));
    ASSERT_TRUE(client.hasSession());
    int asyncCount = 0;
    QList<QString> asyncIds;
    qint64 asyncCreated = 0;
    QObject::connect(&client, &KVNC::TcpReactor::sigResponse_async, [&](const CTask_FormData& r) {
        ++asyncCount;
        asyncIds << r.uuid;
        asyncCreated = r.tsk_info.create_timing;
    });

    CTask_FormData reqA, respA, reqB, respB;
    reqA.url = "/a";
    reqA.uuid = "job-1";
    reqB.url = "/b";
    reqB.uuid = "job-10";
    bool okB = false;
    QTimer::singleShot(0, [&]() { okB = client.post_sync(reqB, respB, 3000); });
    const bool okA = client.post_sync(reqA, respA, 3000);
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
    EXPECT_EQ(respA.uuid, "job-1");
    EXPECT_EQ(respA.extract_jsonobject().value("result").toObject().value("for").toString(), "job-1");
    EXPECT_EQ(respB.extract_jsonobject().value("result").toObject().value("for").toString(), "job-10");
    EXPECT_GT(respA.tsk_info.finishact_timing, 0);
    EXPECT_EQ(respA.tsk_info.url, "/a");
    EXPECT_EQ(asyncCount, 0);

    // No answer in time: false, the response record untouched; the late answer
    // still finds its record and is dropped, not taken as asynchronous.
    CTask_FormData late, lateResp;
    late.url = "/late";
    late.uuid = "late";
    lateResp.uuid = "untouched";
    EXPECT_FALSE(client.post_sync(late, lateResp, 150));
    EXPECT_EQ(lateResp.uuid, "untouched");
    EXPECT_EQ(client.syncTaskCount(), 1);
    QTest::qWait(500);
    EXPECT_EQ(client.syncTaskCount(), 0);
    EXPECT_EQ(asyncCount, 0);

    // A response whose id only contains the pending id is asynchronous.
    CTask_FormData near, nearResp;
    near.url = "/near";
    near.uuid = "near";
    EXPECT_FALSE(client.post_sync(near, nearResp, 300));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return asyncCount == 1; }, 2000));
    EXPECT_EQ(asyncIds.value(0), "near-miss");
    EXPECT_EQ(asyncCreated, -1); // an unknown task id carries a default timing record

    // Out-of-range waits send nothing.
    const int before = peer.received.size();
    CTask_FormData q, qr;
    q.url = "/q";
    EXPECT_FALSE(client.post_sync(q, qr, 0));
    EXPECT_FALSE(client.post_sync(q, qr, 60001));
    QTest::qWait(100);
    EXPECT_EQ(peer.received.size(), before);
    EXPECT_TRUE(q.uuid.isEmpty());
}

TEST(NetCorrelation, TaskSweepAndAsyncRecords)
{
    Responder peer;
    peer.script = [](const CTask_FormData& r, QTcpSocket* s) {
        if (r.uuid == "slow")
            QTimer::singleShot(300, s, [s]() { Responder::reply(s, "slow", QJsonObject()); });
        else
            Responder::reply(s, r.uuid, QJsonObject({{"ok", true}}));
    };
    TcpCliReactor client;
    ASSERT_TRUE(client.reAction(QHostAddress::LocalHost, peer.port()));
    QList<CTask_FormData> asyncs;
    QObject::connect(&client, &KVNC::TcpReactor::sigResponse_async,
                     [&](const CTask_FormData& r) { asyncs << r; });

    CTask_FormData a;
    a.url = "/async";
    EXPECT_TRUE(client.post_async(a));
    EXPECT_TRUE(a.uuid.startsWith("dovozodi#"));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return asyncs.size() == 1; }, 3000));
    EXPECT_EQ(asyncs[0].uuid, a.uuid);
    TcpTsk_Info info;
    EXPECT_TRUE(client.isAliveTcpTask_Async(a.uuid, info));
    EXPECT_EQ(info.url, "/async");

    // Two generated ids differ by their counter.
    CTask_FormData n1, n2;
    n1.session_index = -2;
    n2.session_index = -2;
    EXPECT_TRUE(client.post_async(n1));
    EXPECT_TRUE(client.post_async(n2));
    EXPECT_NE(n1.uuid, n2.uuid);
    const QRegularExpression form("^dovozodi#\\d{8}_\\d{6}_\\d{3}_\\d+$");
    EXPECT_TRUE(form.match(n1.uuid).hasMatch()) << n1.uuid.toStdString();

    // After the sweep (records older than 60000 ms), a late answer to a
    // synchronous request that timed out is asynchronous.
    CTask_FormData slow, slowResp;
    slow.url = "/slow";
    slow.uuid = "slow";
    EXPECT_FALSE(client.post_sync(slow, slowResp, 100));
    client.sweepTasks(QDateTime::currentMSecsSinceEpoch() + 60001);
    EXPECT_EQ(client.syncTaskCount(), 0);
    EXPECT_EQ(client.asyncTaskCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return asyncs.size() == 2; }, 3000));
    EXPECT_EQ(asyncs[1].uuid, "slow");
}

TEST(NetCorrelation, RepliesLeaveNoAsyncRecord)
{
    EchoHttp http;
    ASSERT_TRUE(http.startReactor(QHostAddress::LocalHost, 0, Qt::AutoConnection));
    RawClient c;
    ASSERT_TRUE(c.open(http.port()));
    QByteArray burst;
    for (int i = 0; i < 200; ++i)
        burst += request(i % 2 ? "/v18/http/known" : "/v18/http/nothing", "n-" + QByteArray::number(i));
    c.send(burst);
    ASSERT_TRUE(c.waitFor(200));
    EXPECT_EQ(http.reactor()->asyncTaskCount(), 0);
    EXPECT_EQ(http.reactor()->syncTaskCount(), 0);
}

TEST(NetCorrelation, AnsweredAsyncRecordsAreBoundedWaitingOnesKept)
{
    Responder peer;
    peer.script = [](const CTask_FormData& r, QTcpSocket* s) {
        if (r.uuid != "waiting")
            Responder::reply(s, r.uuid, QJsonObject());
    };
    TcpCliReactor client;
    client.setMaxAnsweredAsyncTasks(10);
    ASSERT_TRUE(client.reAction(QHostAddress::LocalHost, peer.port()));
    int answered = 0;
    QObject::connect(&client, &KVNC::TcpReactor::sigResponse_async, [&](const CTask_FormData&) { ++answered; });

    CTask_FormData w;
    w.url = "/inline/bymain/heartbeat";
    w.uuid = "waiting";
    client.post_async(w);
    for (int i = 0; i < 50; ++i) {
        CTask_FormData a;
        a.url = "/report";
        a.uuid = "r-" + QString::number(i);
        client.post_async(a);
        ASSERT_TRUE(QTest::qWaitFor([&]() { return answered == i + 1; }, 10000));
        EXPECT_LE(client.asyncTaskCount(), 11);
    }
    TcpTsk_Info info;
    EXPECT_TRUE(client.isAliveTcpTask_Async("waiting", info));
    EXPECT_EQ(info.url, "/inline/bymain/heartbeat");
    EXPECT_TRUE(client.isAliveTcpTask_Async("r-49", info)); // answered, still readable
    EXPECT_FALSE(client.isAliveTcpTask_Async("r-0", info));
}

TEST(NetCorrelation, ClientWithoutPeer)
{
    Responder peer;
    const quint16 port = peer.port();
    peer.server.close();
    TcpCliReactor client;
    EXPECT_FALSE(client.reAction(QHostAddress::LocalHost, port));
    EXPECT_FALSE(client.isRunning());
    EXPECT_FALSE(client.hasSession());
    CTask_FormData r, resp;
    r.url = "/x";
    EXPECT_FALSE(client.post_sync(r, resp, 100));
    EXPECT_TRUE(r.uuid.isEmpty());

    TcpServReactor server;
    ASSERT_TRUE(server.reAction(QHostAddress::LocalHost, 0));
    EXPECT_FALSE(server.post_sync(r, resp, 100)); // no client connected
}

TEST(NetCorrelation, ServerGoneLeavesTheClientWithoutSession)
{
    auto server = std::make_unique<TcpServReactor>();
    ASSERT_TRUE(server->reAction(QHostAddress::LocalHost, 0));
    TcpCliReactor client;
    ASSERT_TRUE(client.reAction(QHostAddress::LocalHost, server->serverPort()));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return server->sessionCount() == 1; }, 3000));
    server.reset(); // returns after its worker has finished
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !client.hasSession(); }, 3000));
    EXPECT_TRUE(client.isRunning());
}

// ------------------------------------------------------------------ connection manager

class LinkManager : public TcpManager
{
public:
    LinkManager() : TcpManager(1) {}
    QList<CTask_FormData> responses;
    QList<Qt::HANDLE> threads;
    void SlotRecvResponse_async(CTask_FormData resp) override
    {
        responses << resp;
        threads << QThread::currentThreadId();
    }
    void SlotRecvRequest(CTask_FormData) override {}
    KVNC::TcpReactor* reactor() { return _netcore.get(); }
};

TEST(NetConnectionManager, StartRestartAndResponses)
{
    Responder peer;
    peer.script = [](const CTask_FormData& r, QTcpSocket* s) { Responder::reply(s, r.uuid, QJsonObject()); };
    LinkManager link;
    ASSERT_TRUE(link.startReactor(QHostAddress::LocalHost, peer.port()));
    KVNC::TcpReactor* first = link.reactor();
    QPointer<KVNC::TcpReactor> firstGuard(first);
    ASSERT_TRUE(link.startReactor(QHostAddress::LocalHost, peer.port()));
    EXPECT_TRUE(firstGuard.isNull()); // the first reactor is gone, its worker finished

    CTask_FormData a;
    a.url = "/inline/bymain/heartbeat";
    link.reactor()->post_async(a);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return link.responses.size() == 1; }, 3000));
    EXPECT_EQ(link.threads[0], QThread::currentThreadId());

    CTask_FormData s, sr;
    s.url = "/sync";
    EXPECT_TRUE(link.reactor()->post_sync(s, sr, 2000));
    QTest::qWait(50);
    EXPECT_EQ(link.responses.size(), 1); // the synchronous answer went to its waiter

    const quint16 port = peer.port();
    peer.server.close();
    bool ok = true;
    {
        LogCapture log;
        LinkManager down;
        ok = down.startReactor(QHostAddress::LocalHost, port);
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(gLog.contains("kvnbug: TcpManager::startReactor reAction: false")) << gLog.join('|').toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    return runQtTests<QCoreApplication>(argc, argv);
}
