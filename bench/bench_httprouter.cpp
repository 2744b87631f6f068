// Requests per second of the HTTP request router on its reactor, driven by
// many connections at once, beside a bare QTcpServer answering the same bytes
// in the same run; and the resident memory growth of the router under a
// 60 s load.
//
// Each connection sends a request and waits for the whole reply before the
// next one (as the API's clients do). The router's manager lives in the main
// thread like the program's, the load comes from a thread of its own. The
// route is answered in the reactor's worker thread (as the program answers
// its production figures) or, second argument 0, in the manager's thread (as
// routes that touch the GUI thread's state are). The router's per-request log
// line is dropped here (the program writes it to its log files).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonObject>

#include <unistd.h>

#include <cstdio>

#include "loaddriver.h"
#include "NetCore/httpmanager.h"
#include "NetCore/sci_execobj_send.h"
#include "NetCore/tcpreactor.h"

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
    explicit BenchApi(bool onWorker = true) : HttpManager(0)
    {
        const RouteFunc route = [this](CTask_FormData req) {
            CTask_FormData resp;
            resp.uuid = req.uuid;
            resp.session_index = req.session_index;
            resp.variants.insert("result", productInfo());
            _netcore->post_async(resp);
        };
        if (onWorker)
            addWorkerRoute("/v18/http/get_product_infos", route);
        else
            _routeMap.insert("/v18/http/get_product_infos", route);
    }
    ~BenchApi() override { stopReactor(); }
    void SlotRecvResponse_Async(CTask_FormData) override {}
    quint16 port() { return static_cast<KVNC::TcpServReactor*>(_netcore.get())->serverPort(); }
};

// Runs the load against `port` while this thread serves its event loop.
double requestsPerSecond(quint16 port, int conns, int ms)
{
    return exchangesPerSecond(port, conns, ms, kRequest, replyBytes().size());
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
        BenchApi api(state.range(1) != 0);
        api.startReactor(QHostAddress::LocalHost, 0, Qt::AutoConnection);
        router = requestsPerSecond(api.port(), conns, ms);
    }
    state.counters["bare_req_per_s"] = bare;
    state.counters["router_req_per_s"] = router;
    state.counters["ratio"] = bare > 0 ? router / bare : 0;
}
BENCHMARK(BM_RouterAgainstBareServer)->Args({64, 1})->Args({200, 1})->Args({64, 0})->Args({200, 0})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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
