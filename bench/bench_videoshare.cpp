// Screen video share at 1920x1080: what one frame costs the GUI thread (grabbing a full-screen
// window with camera-view-like content into the frame cache) and the video thread (conversion to
// I420 and the copy into shared memory under the semaphore). Runs in network and IPC namespaces
// of its own, since the share's keys are fixed.

#include "netnamespace.h"

#include "network/network.h"
#include "network/videothread.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <benchmark/benchmark.h>

namespace {

const int kW = 1920;
const int kH = 1080;

// A full-screen window like the main window: a grid of picture views and a row of buttons.
class Screen : public QWidget
{
public:
    Screen()
    {
        auto* grid = new QGridLayout(this);
        QImage picture(640, 512, QImage::Format_RGB32);
        QPainter p(&picture);
        p.fillRect(picture.rect(), QColor(90, 90, 90));
        for (int i = 0; i < 40; ++i)
            p.fillRect(i * 16, (i * 37) % 480, 12, 30, QColor(20 * (i % 12), 200, 40));
        p.end();
        for (int i = 0; i < 4; ++i) {
            auto* view = new QLabel;
            view->setPixmap(QPixmap::fromImage(picture));
            view->setScaledContents(true);
            grid->addWidget(view, i / 2, i % 2);
        }
        for (int i = 0; i < 6; ++i)
            grid->addWidget(new QPushButton(QString("button %1").arg(i)), 2, i % 2);
        resize(kW, kH);
        show();
    }
};

void BM_GuiThreadGrabIntoCache(benchmark::State& state)
{
    Screen screen;
    QApplication::processEvents();
    VideoThread::setFrameSource([&screen] { return screen.grab().toImage(); });
    VideoThread thread(QMap<int, VideoShareInfo>{{0, VideoShareInfo()}}, nullptr);
    for (auto _ : state)
        thread.updateData_main2cache();
    thread.idestory();
    VideoThread::setFrameSource(nullptr);
}
BENCHMARK(BM_GuiThreadGrabIntoCache)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VideoThreadConvertAndCopy(benchmark::State& state)
{
    KVN_NETMN link;
    link.createVideoShare(0, kW, kH);
    QImage frame(kW, kH, QImage::Format_RGB32);
    frame.fill(QColor(30, 140, 220));
    VideoThread thread(link.__VideoShares, &link);
    for (auto _ : state) {
        if (!thread.UpdateMemory(0, frame.bits()))
            state.SkipWithError("frame not written");
    }
    thread.idestory();
    link.destoryVideoShare();
}
BENCHMARK(BM_VideoThreadConvertAndCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    enterOwnNamespaces(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
