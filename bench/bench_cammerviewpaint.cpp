// One repaint of a camera view: a 1280 x 1024 grey frame shown on a 1920 x 1080 screen with 20
// rectangle ROIs and their labels, live (ROIs shown) and in template mode (ignore points marked).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>

#include "camera/cammerviewpaint.h"
#include "camera/roiedithost.h"

namespace {

// Times PaintCammerView drawing into an off-screen image. Both benchmarks go through paintLoop and
// differ only in the source value they pass, -1 or 0. The frame, ROIs, ignore points and paint
// state are prepared once, ahead of the timed loop.
constexpr int W = 1280;
constexpr int H = 1024;

void paintLoop(benchmark::State& state, int source)
{
    RoiEditHost h(1920, 1080, W, H);
    h.para->liveRoi = 1;
    for (int i = 0; i < W * H; ++i)
        h.data.grabBuffer[i] = static_cast<unsigned char>(i * 7);
    // Ten columns 180 apart in two rows: i = 13 spans (580, 550) to (730, 850), and the last
    // column ends at 1810, inside the 1920 width.
    for (int i = 0; i < 20; ++i) {
        const int x = 40 + (i % 10) * 180, y = 150 + (i / 10) * 400;
        h.rect(QPoint(x, y), QPoint(x + 150, y + 300));
    }
    h.tool->DeselectROI();
    *h.active = *h.edit;
    for (int i = 0; i < W * H; i += 97)
        h.data.ignoreMask[0][i] = 1;
    QImage display = MakeDisplayImage(W, H, false);
    CammerPaintState st;
    st.view = &h.data;
    st.edit = h.tool.get();
    st.displaySource = h.data.grabBuffer;
    st.displayImage = &display;
    st.viewSize = QSize(1920, 1080);
    // The axes scale differently: 1.5 across and about 1.05 down.
    st.showScale = QPointF(1920.0 / W, 1080.0 / H);
    st.roiScale = st.showScale;
    st.currentDetect = 0;
    st.source = source;
    QImage out(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        // Made afresh each pass; its destructor ends painting on out before the next painter
        // begins.
        QPainter p(&out);
        PaintCammerView(p, st);
    }
}

void BM_PaintLive(benchmark::State& state)
{
    paintLoop(state, -1);
}
BENCHMARK(BM_PaintLive)->Unit(benchmark::kMillisecond);

void BM_PaintTemplate(benchmark::State& state)
{
    paintLoop(state, 0);
}
BENCHMARK(BM_PaintTemplate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
