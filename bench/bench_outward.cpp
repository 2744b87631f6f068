// The outward services in one run: "/v18/http/get_product_infos" requests per second of the HTTP
// JSON API server beside a bare QTcpServer answering the same bytes, and Modbus TCP FC3 round
// trips per second (four holding registers). The API is driven by 1, 64 and 200 connections,
// Modbus by 1 and 64 (its limit); each connection sends its next request as soon as the whole
// reply is in. The API server lives in the main thread like the program's and answers from a
// fixed machine state; its log lines are dropped.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTcpSocket>

#include "loaddriver.h"
#include "network/httpapiserver.h"
#include "network/modbusserver.h"

namespace {

const QByteArray kRequest = "POST /v18/http/get_product_infos HTTP/1.1\r\nUser-Agent: bench-task\r\n"
                            "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
const int kMs = 5000;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

ProductionStatus benchStatus()
{
    ProductionStatus s;
    s.cameras = 4;
    for (int i = 0; i < 8; ++i) {
        s.allNum[i] = 12000 + i;
        s.failNum[i] = 30 + i;
        s.allCycleNum[i] = 6000 + i;
    }
    s.syncNg = 40;
    s.syncNgCycle = 20;
    return s;
}

// The whole reply of the server to one kRequest, taken off the wire.
QByteArray oneReply(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000))
        return QByteArray();
    s.write(kRequest);
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        s.waitForReadyRead(5);
        got += s.readAll();
        if (const int length = httpMessageLength(got))
            return got.left(length);
    }
    return QByteArray();
}

void BM_ProductInfosAgainstBareServer(benchmark::State& state)
{
    const int conns = int(state.range(0));
    double api = 0, bare = 0;
    for (auto _ : state) {
        HttpApiServer server;
        server.statusSource = &benchStatus;
        if (!server.startReactor(QHostAddress::LocalHost, 0)) {
            state.SkipWithError("the API server does not listen");
            return;
        }
        const QByteArray reply = oneReply(server.serverPort());
        if (reply.isEmpty()) {
            state.SkipWithError("no reply from the API server");
            return;
        }
        BareServer plain(reply);
        bare = exchangesPerSecond(plain.port(), conns, kMs, kRequest, reply.size());
        api = exchangesPerSecond(server.serverPort(), conns, kMs, kRequest, reply.size());
    }
    state.counters["bare_req_per_s"] = bare;
    state.counters["api_req_per_s"] = api;
    state.counters["ratio"] = bare > 0 ? api / bare : 0;
}
BENCHMARK(BM_ProductInfosAgainstBareServer)->Arg(1)->Arg(64)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ModbusReadRoundTrips(benchmark::State& state)
{
    const int conns = int(state.range(0));
    // Read holding registers 0..3 of unit 1: the reply has 8 bytes of values behind 9 of header.
    const QByteArray request = QByteArray::fromHex("000100000006010300000004");
    double rate = 0;
    for (auto _ : state) {
        ModbusServer server(0);
        if (!server.isListening()) {
            state.SkipWithError("the Modbus server does not listen");
            return;
        }
        server.setRegisters(benchStatus().holdingRegisters());
        rate = exchangesPerSecond(server.serverPort(), conns, kMs, request, 17);
    }
    state.counters["fc3_round_trips_per_s"] = rate;
}
BENCHMARK(BM_ModbusReadRoundTrips)->Arg(1)->Arg(64)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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
