// Polygon masks of the ROI editor: an 8000-point freehand outline over a 1280 x 1024 frame,
// and the per-pixel test the scan-line rasterisation replaces (on a smaller polygon).

#include <benchmark/benchmark.h>

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "vision/repolygon.h"

namespace {

QVector<QPoint> outline(int n, double cx, double cy, double radius)
{
    QVector<QPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        // Twenty-five lobes swing the radius by 15% either way, so a radius of 340 runs from 289
        // to 391 and the outline is strongly concave.
        const double r = radius + 0.15 * radius * std::sin(25.0 * a);
        // The casts drop fractions: with 8000 points at radius 340, neighbours at a lobe tip are
        // about 0.3 pixel apart, so consecutive points can coincide.
        pts.append(QPoint(static_cast<int>(cx + r * std::cos(a)), static_cast<int>(cy + r * std::sin(a))));
    }
    return pts;
}

void BM_PolygonMaskScanLine(benchmark::State& state)
{
    RePolygon poly;
    poly.SetPoints(outline(static_cast<int>(state.range(0)), 512, 384, 340));
    poly.setShowA(0.8f, 0.75f);
    poly.setImageRect(QSize(1024, 768));
    for (auto _ : state)
        benchmark::DoNotOptimize(poly.UpdateMask());
}
BENCHMARK(BM_PolygonMaskScanLine)->Arg(100)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_PolygonMaskPerPixel(benchmark::State& state)
{
    RePolygon poly;
    // The test walks the contour for each pixel, so time grows with area times points; hence
    // radius 60 here.
    poly.SetPoints(outline(static_cast<int>(state.range(0)), 512, 384, 60));
    poly.setShowA(0.8f, 0.75f);
    poly.setImageRect(QSize(1024, 768));
    // Converted before the timed loop, so only the mask allocation and the pixel tests are
    // measured.
    std::vector<cv::Point> contour;
    for (const QPoint& q : poly.imagePoints)
        contour.emplace_back(q.x(), q.y());
    const QRect r = poly.imageRect;
    for (auto _ : state) {
        cv::Mat m(r.height(), r.width(), CV_8UC1, cv::Scalar(0));
        // Mask cell (0, 0) stands for r's top-left corner; points exactly on the outline give 0
        // and stay unset.
        for (int i = 0; i < r.height(); ++i)
            for (int j = 0; j < r.width(); ++j)
                if (cv::pointPolygonTest(contour, cv::Point2f(r.left() + j, r.top() + i), false) > 0)
                    m.at<uchar>(i, j) = 255;
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_PolygonMaskPerPixel)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
