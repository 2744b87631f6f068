// Requests per second of the HTTP request router on its reactor, driven by
// many connections at once, beside a bare QTcpServer answering the same bytes
// in the same run; and the resident memory growth of the router under a
// 60 s load.
//
// Each connection sends a request and waits for the whole reply before the
// next one (as the API's clients do). The router's manager lives in the main
// thread like the program's, the load comes from a thread of its own. The
// router's per-request log line is dropped here (the program writes it to its
// log files).

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "httpmanager.h"
#include "sci_execobj_send.h"
#include "tcpreactor.h"

namespace {

const QByteArray kBody = "{}";
const QByteArray kRequest = "POST /v18/http/get_product_infos HTTP/1.1\r\nUser-Agent: bench-task\r\n"
                            "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";

QJsonObject productInfo()
{
    return QJsonObject({{"camera_count", 2},
                        {"devicename", "mould-01"},
                        {"allnum", 123456},
                        {"failnum", 12},
                        {"cyclenum", 61728},
                        {"version", "18.0.1.41"}});
}

// The bytes the router answers kRequest with.
QByteArray replyBytes()
{
    CTask_FormData r;
    r.uuid = "bench-task";
    r.variants.insert("result", productInfo());
    return SCI_ExecObj_Send::responseJsonBytes(r, 0, "OK");
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

class BenchApi : public HttpManager
{
public:
    BenchApi() : HttpManager(0)
    {
        _routeMap.insert("/v18/http/get_product_infos", [this](CTask_FormData req) {
            CTask_FormData resp;
            resp.uuid = req.uuid;
            resp.session_index = req.session_index;
            resp.variants.insert("result", productInfo());
            _netcore->post_async(resp);
        });
    }
    void SlotRecvResponse_Async(CTask_FormData) override {}
    quint16 port() { return static_cast<KVNC::TcpServReactor*>(_netcore.get())->serverPort(); }
};

// A plain server: finds each request by its header end and Content-Length and
// writes the prepared reply.
class BareServer : public QObject
{
public:
    explicit BareServer(const QByteArray& reply) : reply_(reply)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                auto* buffer = new QByteArray;
                connect(s, &QObject::destroyed, [buffer]() { delete buffer; });
                connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QIODevice::readyRead, s, [this, s, buffer]() {
                    buffer->append(s->readAll());
                    for (;;) {
                        const int end = buffer->indexOf("\r\n\r\n");
                        if (end < 0)
                            break;
                        const int at = buffer->indexOf("Content-Length:");
                        int length = 0;
                        if (at >= 0 && at < end)
                            length = buffer->mid(at + 15, buffer->indexOf("\r\n", at) - at - 15).trimmed().toInt();
                        if (buffer->size() < end + 4 + length)
                            break;
                        buffer->remove(0, end + 4 + length);
                        s->write(reply_);
                    }
                });
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
    QByteArray reply_;
};

// `conns` connections, each sending the request again as soon as the whole
// reply is in, for `ms` milliseconds; returns the replies received.
qint64 drive(quint16 port, int conns, int ms, const QByteArray& request, int replySize)
{
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    std::vector<int> fds(size_t(conns), -1);
    std::vector<int> pending(size_t(conns), 0);
    for (int i = 0; i < conns; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
            ::close(fd);
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        epoll_event ev {};
        ev.events = EPOLLIN;
        ev.data.u32 = uint32_t(i);
        ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
        fds[size_t(i)] = fd;
        ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    }
    qint64 done = 0;
    std::vector<char> buf(1 << 16);
    std::vector<epoll_event> evs(256);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const int n = ::epoll_wait(ep, evs.data(), int(evs.size()), 50);
        for (int e = 0; e < n; ++e) {
            const size_t i = evs[size_t(e)].data.u32;
            for (;;) {
                const ssize_t k = ::recv(fds[i], buf.data(), buf.size(), 0);
                if (k <= 0)
                    break;
                pending[i] += int(k);
            }
            while (pending[i] >= replySize) {
                pending[i] -= replySize;
                ++done;
                ::send(fds[i], request.constData(), size_t(request.size()), MSG_NOSIGNAL);
            }
        }
    }
    for (int fd : fds) {
        if (fd >= 0)
            ::close(fd);
    }
    ::close(ep);
    return done;
}

// Runs the load against `port` while this thread serves its event loop.
double requestsPerSecond(quint16 port, int conns, int ms)
{
    const QByteArray reply = replyBytes();
    std::atomic<qint64> done {-1};
    std::thread load([&]() { done = drive(port, conns, ms, kRequest, reply.size()); });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (done.load() >= 0)
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    load.join();
    return double(done.load()) * 1000.0 / ms;
}

double residentMB()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Router against the bare server, same connections, same run.
void BM_RouterAgainstBareServer(benchmark::State& state)
{
    const int conns = int(state.range(0));
    const int ms = 5000;
    double router = 0, bare = 0;
    for (auto _ : state) {
        BareServer plain(replyBytes());
        bare = requestsPerSecond(plain.port(), conns, ms);
        BenchApi api;
        api.startReactor(QHostAddress::LocalHost, 0, Qt::AutoConnection);
        router = requestsPerSecond(api.port(), conns, ms);
    }
    state.counters["bare_req_per_s"] = bare;
    state.counters["router_req_per_s"] = router;
    state.counters["ratio"] = bare > 0 ? router / bare : 0;
}
BENCHMARK(BM_RouterAgainstBareServer)->Arg(64)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Resident memory of the process before and after 60 s of router load (after
// a 5 s warm-up that sizes the allocator's pools).
void BM_RouterResidentGrowth60s(benchmark::State& state)
{
    double before = 0, after = 0, rps = 0;
    for (auto _ : state) {
        BenchApi api;
        api.startReactor(QHostAddress::LocalHost, 0, Qt::AutoConnection);
        requestsPerSecond(api.port(), 64, 5000);
        before = residentMB();
        rps = requestsPerSecond(api.port(), 64, 60000);
        after = residentMB();
    }
    state.counters["router_req_per_s"] = rps;
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_MB"] = after;
    state.counters["rss_growth_MB"] = after - before;
}
BENCHMARK(BM_RouterResidentGrowth60s)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quiet);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
