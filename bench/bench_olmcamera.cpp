// Pictures of 1280x1024 from the camera simulator through the camera SDK: frames per second and
// copies per frame, through the picture pump into the image callback (paced at 20 per second)
// and through OlmCameraGetImageBuffer (as fast as the link goes), grey and colour.
//
// Copies per frame: the bytes of every memory block of 4 KiB or more that this process allocates
// while the frames arrive, divided by the frames and by the bytes of one frame. Every copy of a
// frame's pixels goes into a block of its own (socket read buffers, the message body, the
// decoded picture), so this counts the frame copies on the receiving side; the simulator runs
// in a process of its own and is not counted.
//
// The program runs in network namespaces of its own (the simulator binds 10401 and 10402).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonObject>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "netnamespace.h"
#include "OlmCameraCore/camsimtest.h"
#include "OlmCameraCore/olmCameraApi.h"

// ---- Counting large allocations ----

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_realloc(void* ptr, size_t size);
void* __libc_calloc(size_t n, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

const size_t kLargeBlock = 4096;
std::atomic<long long> gLargeBytes{0};

inline void noteBlock(size_t size)
{
    if (size >= kLargeBlock)
        gLargeBytes.fetch_add((long long)size, std::memory_order_relaxed);
}

} // namespace

extern "C" void* malloc(size_t size)
{
    noteBlock(size);
    return __libc_malloc(size);
}

extern "C" void* realloc(void* ptr, size_t size)
{
    noteBlock(size);
    return __libc_realloc(ptr, size);
}

extern "C" void* calloc(size_t n, size_t size)
{
    noteBlock(n * size);
    return __libc_calloc(n, size);
}

extern "C" int posix_memalign(void** out, size_t alignment, size_t size)
{
    noteBlock(size);
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

extern "C" void* aligned_alloc(size_t alignment, size_t size)
{
    noteBlock(size);
    return __libc_memalign(alignment, size);
}

extern "C" void* memalign(size_t alignment, size_t size)
{
    noteBlock(size);
    return __libc_memalign(alignment, size);
}

namespace {

const int kWidth = 1280;
const int kHeight = 1024;

// The simulator serving one 1280x1024 picture and the camera opened on it.
struct Camera {
    explicit Camera(int channels)
    {
        const QString folder = sim.writePictures({CamSimTest::pattern(kWidth, kHeight, channels, 1)});
        if (!sim.start({"--id", "CAM-BENCH", "--listen", "127.0.0.1", "--pictures", folder}))
            return;
        tOlmCameraDevInfo info = CamSimTest::record("127.0.0.1", "CAM-BENCH");
        if (OlmCameraInit(&info, 0, 0, handle) != 0)
            handle = -1;
    }
    ~Camera()
    {
        if (handle > 0)
            OlmCameraUnInit(handle);
    }
    CamSimTest::Sim sim;
    int handle = -1;
};

struct Arrivals {
    std::mutex lock;
    std::condition_variable arrived;
    long count = 0;
    static void callback(cv::Mat, void* context)
    {
        auto* self = static_cast<Arrivals*>(context);
        {
            std::lock_guard<std::mutex> hold(self->lock);
            ++self->count;
        }
        self->arrived.notify_all();
    }
    // Waits for the frame after `seen`; false after 10 s without one.
    bool waitPast(long seen)
    {
        std::unique_lock<std::mutex> hold(lock);
        return arrived.wait_for(hold, std::chrono::seconds(10), [&] { return count > seen; });
    }
    long now()
    {
        std::lock_guard<std::mutex> hold(lock);
        return count;
    }
};

void report(benchmark::State& state, long frames, long long bytes, int channels)
{
    const double frameBytes = double(kWidth) * kHeight * channels;
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["copies_per_frame"] = frames > 0 ? double(bytes) / double(frames) / frameBytes : 0.0;
    state.counters["MB_per_s"] =
        benchmark::Counter(double(frames) * frameBytes / 1e6, benchmark::Counter::kIsRate);
}

void BM_PumpToCallback(benchmark::State& state)
{
    const int channels = int(state.range(0));
    Camera camera(channels);
    if (camera.handle < 0) {
        state.SkipWithError("camera simulator not reached");
        return;
    }
    Arrivals arrivals;
    OlmCameraRegisterImageCallBack(camera.handle, &Arrivals::callback, &arrivals);
    OlmCameraPlay(camera.handle);
    if (!arrivals.waitPast(0)) {
        state.SkipWithError("no picture");
        return;
    }
    long seen = arrivals.now();
    const long first = seen;
    const long long bytesBefore = gLargeBytes.load();
    for (auto _ : state) {
        if (!arrivals.waitPast(seen)) {
            state.SkipWithError("pictures stopped");
            break;
        }
        seen = arrivals.now();
    }
    const long long bytes = gLargeBytes.load() - bytesBefore;
    report(state, seen - first, bytes, channels);
    OlmCameraStop(camera.handle);
    OlmCameraRegisterImageCallBack(camera.handle, nullptr, nullptr);
}
BENCHMARK(BM_PumpToCallback)->ArgName("channels")->Arg(1)->Arg(3)->Iterations(60)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GetImageBuffer(benchmark::State& state)
{
    const int channels = int(state.range(0));
    Camera camera(channels);
    if (camera.handle < 0) {
        state.SkipWithError("camera simulator not reached");
        return;
    }
    cv::Mat image;
    QJsonObject head;
    if (OlmCameraGetImageBuffer(camera.handle, image, head, 10000) != 0) { // connects the picture link
        state.SkipWithError("no picture");
        return;
    }
    long frames = 0;
    const long long bytesBefore = gLargeBytes.load();
    for (auto _ : state) {
        image.release();
        if (OlmCameraGetImageBuffer(camera.handle, image, head, 10000) != 0) {
            state.SkipWithError("picture request failed");
            break;
        }
        ++frames;
    }
    const long long bytes = gLargeBytes.load() - bytesBefore;
    report(state, frames, bytes, channels);
}
BENCHMARK(BM_GetImageBuffer)->ArgName("channels")->Arg(1)->Arg(3)->Iterations(100)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    enterOwnNamespaces(argc, argv);
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
