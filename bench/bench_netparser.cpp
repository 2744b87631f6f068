// Throughput of the TCP message parser: large binary bodies and many small JSON
// messages, cut from a byte stream the way a session receives it.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>

#include <malloc.h>
#include <memory>

#include "NetCore/ctask_formdata.h"
#include "NetCore/recvassembler.h"
#include "NetCore/sci_execobj_recv.h"
#include "NetCore/session.h"
#include "NetCore/tcpreactor.h"

namespace {

// Finishes every message as a session does: decode the body, copy the record out.
struct Finisher : RecvAssembler::Listener {
    qint64 done = 0;
    qint64 bodyBytes = 0;
    void onHeader(SCI_ExecObj_Recv&) override {}
    void onBodyRead(SCI_ExecObj_Recv&) override {}
    void onComplete(const std::shared_ptr<SCI_ExecObj_Recv>& m) override
    {
        if (m->analysisIntegrality()) {
            const CTask_FormData rec = m->getFormData();
            bodyBytes += rec.bytes.isEmpty() ? 0 : rec.bytes.first().size();
            ++done;
        }
    }
};

QByteArray octetMessage(int size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        body[i] = char(i * 31);
    return "HTTP/1.1 200 OK\r\nUser-Agent: bench\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           QByteArray::number(size) + "\r\n\r\n" + body;
}

QByteArray jsonMessage(int i)
{
    const QByteArray body = R"({"camera":1,"detect":0,"result":1,"seq":)" + QByteArray::number(i) + "}";
    return "POST /inline/bymain/heartbeat HTTP/1.1\r\nUser-Agent: dovozodi#20260101_120000_000_" + QByteArray::number(i) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Slices of the size a socket read typically delivers.
QList<QByteArray> slices(const QByteArray& stream, int chunk)
{
    QList<QByteArray> out;
    for (int i = 0; i < stream.size(); i += chunk)
        out << stream.mid(i, chunk);
    return out;
}

void BM_LargeBinaryBodies(benchmark::State& state)
{
    const int bodySize = int(state.range(0));
    const QList<QByteArray> reads = slices(octetMessage(bodySize) + octetMessage(bodySize), 65536);
    qint64 bytes = 0;
    for (auto _ : state) {
        Finisher f;
        RecvAssembler a(1, &f);
        for (const QByteArray& r : reads)
            a.feed(r);
        if (f.done != 2)
            state.SkipWithError("message lost");
        bytes += f.bodyBytes;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_LargeBinaryBodies)->Arg(1 << 20)->Arg(8 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

void BM_SmallJsonMessages(benchmark::State& state)
{
    const int count = 20000;
    QByteArray stream;
    for (int i = 0; i < count; ++i)
        stream += jsonMessage(i);
    const QList<QByteArray> reads = slices(stream, 65536);
    qint64 items = 0;
    for (auto _ : state) {
        Finisher f;
        RecvAssembler a(1, &f);
        for (const QByteArray& r : reads)
            a.feed(r);
        if (f.done != count)
            state.SkipWithError("message lost");
        items += f.done;
    }
    state.SetItemsProcessed(items);
    state.SetBytesProcessed(qint64(state.iterations()) * stream.size());
}
BENCHMARK(BM_SmallJsonMessages)->Unit(benchmark::kMillisecond);

// The same messages through a session of a reactor: the parser plus the task
// timing records the reactor keeps for every request.
void BM_SessionSmallJsonMessages(benchmark::State& state)
{
    const int count = 20000;
    QByteArray stream;
    for (int i = 0; i < count; ++i)
        stream += jsonMessage(i);
    const QList<QByteArray> reads = slices(stream, 65536);
    KVNC::TcpServReactor reactor;
    qint64 items = 0;
    for (auto _ : state) {
        Session session(&reactor, nullptr, 1);
        qint64 got = 0;
        QObject::connect(&session, &Session::sigRequest, [&got](const CTask_FormData&) { ++got; });
        for (const QByteArray& r : reads)
            session.receiveBytes(r);
        if (got != count || reactor.syncTaskCount() != 0)
            state.SkipWithError("message lost or task left behind");
        items += got;
    }
    state.SetItemsProcessed(items);
}
BENCHMARK(BM_SessionSmallJsonMessages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The program tunes glibc's allocator the same way at start-up, so that
    // large buffers are reused instead of being mapped and faulted in afresh.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    QCoreApplication app(argc, argv); // the reactor's sweep timers need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
