// One detection point of one camera: 1280 x 1024 grey frame, homography alignment and shape
// positioning on, 10 ROIs of mixed functions, one core; beside it the same OpenCV calls made
// bare. BM_DetectionPoint reports its time as a multiple of the bare calls ("x_bare").

#include <benchmark/benchmark.h>

#include "cammerrecongnize.h"
#include "cammersingleton.h"
#include "cammerviewdata.h"
#include "main.h"
#include "miscfunc.h"
#include "wizardpara.h"
#include "../tests/camera/synthimage.h"

#include <QtGlobal>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/stitching/detail/matchers.hpp>

#include <malloc.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace {

constexpr int W = 1280;
constexpr int H = 1024;

struct RoiSpec
{
    int func, p1, p2, p3;
    cv::Rect r;
};

// 10 evaluated ROIs plus the positioning box.
const RoiSpec kRois[] = {
    {1, 80, 500, 12800, {100, 100, 200, 150}},   {4, 50, 100, 0, {350, 100, 150, 150}},
    {5, 200, 100, 0, {550, 100, 150, 150}},      {7, 200, 6553601, 1, {750, 100, 200, 150}},
    {8, 50, 6553601, 2, {1000, 100, 180, 150}},  {0, 45, 100, 3, {100, 700, 200, 200}},
    {0, 60, 100, 3, {350, 700, 250, 200}},       {6, 80, 0, 0, {650, 700, 200, 200}},
    {9, 10, 100, 3, {900, 700, 150, 150}},       {1, 0, 99999, 0x6400, {1080, 700, 150, 250}},
    {3, 10, 0, 1, {440, 312, 400, 400}},
};

bool gPositioned = false;

// Positioning logs one line per run; the benchmark only notes whether the target was found.
void NoteLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    gPositioned = text.startsWith(QStringLiteral("OK"));
}

struct Scene
{
    WizardPara para;
    CammerViewData view;
    std::unique_ptr<CammerSingleton> model;
    std::unique_ptr<CammerRecong> engine;
    cv::Mat taught;
    cv::Mat frame;

    Scene()
    {
        qInstallMessageHandler(NoteLog);
        gisColor = 0;
        para.detectOn[0] = 1;
        para.detectOn[1] = 0;
        para.angleCorrect = 1;
        para.motionCorrect = 0;
        para.shapeOffset = 40;
        para.minSpot = 3;
        para.filterSize = 3;
        para.minArea = 100;
        gpWPara = &para;

        taught = SynthPart(cv::Size(W, H), 2024, 2500);
        // The frame: the template slightly skewed with two defects painted on.
        const std::vector<cv::Point2f> from = {{0, 0}, {W - 1.0f, 0}, {W - 1.0f, H - 1.0f}, {0, H - 1.0f}};
        const std::vector<cv::Point2f> to = {{8, 5}, {W - 4.0f, 9}, {W - 9.0f, H - 3.0f}, {3, H - 8.0f}};
        cv::warpPerspective(taught, frame, cv::getPerspectiveTransform(from, to), taught.size());
        cv::rectangle(frame, cv::Rect(150, 750, 12, 9), cv::Scalar(255), cv::FILLED);
        cv::circle(frame, cv::Point(180, 160), 9, cv::Scalar(0), cv::FILLED);

        view.AllocateFrames(W, H, false, 2, 3);
        std::memcpy(view.templates[0][0], taught.data, size_t(W * H));
        view.templateValid[0][0] = 1;
        view.templateCount[0] = 1;
        model = std::make_unique<CammerSingleton>(0);
        for (const RoiSpec& s : kRois) {
            const int k = model->count[0]++;
            model->function[k] = s.func;
            model->param1[k] = s.p1;
            model->param2[k] = s.p2;
            model->param3[k] = s.p3;
            model->shapeType[k] = CammerSingleton::kRect;
            model->rect[k].imageRect = QRect(s.r.x, s.r.y, s.r.width, s.r.height);
            view.activeMasks[k] = cv::Mat(s.r.size(), CV_8UC1, cv::Scalar(255));
        }
        engine = std::make_unique<CammerRecong>(model.get(), &view);
        engine->hooks.publish = [](const param_roi& r) { benchmark::DoNotOptimize(r.ok); };
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// ---- the same OpenCV calls, bare -------------------------------------------------------------

struct Bare
{
    cv::Ptr<cv::Feature2D> sift = cv::SIFT::create(0, 3, 0.04, 10.0, 1.6);
    cv::Ptr<cv::detail::BestOf2NearestMatcher> matcher =
        cv::makePtr<cv::detail::BestOf2NearestMatcher>(false, 0.4f, 6, 6);
    float scale;
    cv::Mat mask;
    cv::detail::ImageFeatures templateFeatures;
    std::vector<cv::Mat> shapePyramid;
    cv::Rect box, search;
    std::vector<cv::Mat> grey[2];       // min/max envelope of the two defect ROIs
    cv::Mat surfTemplate;
    cv::Mat alarm = cv::Mat::zeros(H, W, CV_8UC1);
    cv::Mat aligned = cv::Mat(H, W, CV_8UC1);
    cv::Mat work = cv::Mat(H, W, CV_8UC1);

    explicit Bare(const cv::Mat& taught)
    {
        scale = float(std::sqrt(500000.0 / (double(W) * H)));
        cv::Mat full = cv::Mat::zeros(H, W, CV_8UC1);
        full(cv::Rect(W / 4, H / 4, 3 * W / 4, 3 * H / 4) & cv::Rect(0, 0, W, H)).setTo(255);
        cv::resize(full, mask, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);
        cv::Mat small;
        cv::resize(taught, small, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);
        cv::detail::computeImageFeatures(sift, small, templateFeatures, mask);
        box = kRois[10].r;
        search = cv::Rect(box.x - 40, box.y - 40, box.width + 80, box.height + 80);
        shapePyramid.push_back(taught(box).clone());
        while (std::min(shapePyramid.back().cols, shapePyramid.back().rows) / 2 >= 32) {
            cv::Mat next;
            cv::pyrDown(shapePyramid.back(), next);
            shapePyramid.push_back(next);
        }
        surfTemplate = cv::Mat(kRois[7].r.size(), CV_32F);
        taught(kRois[7].r).convertTo(surfTemplate, CV_32F);
    }

    void Align(const cv::Mat& grab)
    {
        cv::Mat small;
        cv::resize(grab, small, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);
        cv::detail::ImageFeatures f;
        cv::detail::computeImageFeatures(sift, small, f, mask);
        cv::detail::MatchesInfo info;
        (*matcher)(f, templateFeatures, info);
        matcher->collectGarbage();
        std::vector<cv::Point2f> a, b;
        for (const cv::DMatch& m : info.matches) {
            a.push_back(f.keypoints[m.queryIdx].pt / scale);
            b.push_back(templateFeatures.keypoints[m.trainIdx].pt / scale);
        }
        const cv::Mat h = cv::findHomography(a, b, cv::RANSAC, 3.0, cv::noArray(), 2000, 0.995);
        cv::warpPerspective(grab, aligned, h, grab.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    }

    void Position()
    {
        std::vector<cv::Mat> img(1, aligned(search).clone());
        while (img.size() < shapePyramid.size()) {
            cv::Mat next;
            cv::pyrDown(img.back(), next);
            img.push_back(next);
        }
        cv::Mat res;
        double best;
        cv::Point loc;
        cv::matchTemplate(img.back(), shapePyramid.back(), res, cv::TM_CCOEFF_NORMED);
        cv::minMaxLoc(res, nullptr, &best, nullptr, &loc);
        for (int l = int(img.size()) - 2; l >= 0; --l) {
            const cv::Mat& t = shapePyramid[l];
            const cv::Rect win(loc.x * 2 - 4 + 0, loc.y * 2 - 4, t.cols + 8, t.rows + 8);
            cv::Mat w = cv::Mat::zeros(win.size(), CV_8UC1);
            const cv::Rect part = win & cv::Rect(0, 0, img[l].cols, img[l].rows);
            img[l](part).copyTo(w(part - win.tl()));
            cv::matchTemplate(w, t, res, cv::TM_CCOEFF_NORMED);
            cv::minMaxLoc(res, nullptr, &best, nullptr, &loc);
            loc += win.tl();
        }
        MoveImage(aligned, work, box.x - search.x - loc.x, box.y - search.y - loc.y);
    }

    static void Blobs(const cv::Mat& o)
    {
        cv::Mat labels, stats, centroids;
        benchmark::DoNotOptimize(cv::connectedComponentsWithStats(o, labels, stats, centroids, 8, CV_32S));
    }

    void Evaluate(const cv::Mat& taught)
    {
        alarm.setTo(0);
        for (int k = 0; k < 10; ++k) {
            const RoiSpec& s = kRois[k];
            const cv::Mat in = work(s.r);
            cv::Mat d = cv::Mat::zeros(s.r.size(), CV_8UC1), usable;
            int kernel = 3;
            if (s.func == 0) {
                cv::Mat inside;
                cv::inRange(in, taught(s.r) - 30, taught(s.r) + 30, inside);
                cv::bitwise_not(inside, d);
            } else if (s.func == 6) {
                cv::Mat f;
                in.clone().convertTo(f, CV_32F);
                cv::Scalar m, dev;
                cv::meanStdDev(in, m, dev);
                f -= m;
                benchmark::DoNotOptimize(f.dot(surfTemplate));
                cv::Mat diff;
                cv::absdiff(f, surfTemplate, diff);
                kernel = 1;
            } else {
                cv::inRange(in, cv::Scalar(0), cv::Scalar(s.p1 & 255), d);
                cv::bitwise_and(d, cv::Mat(s.r.size(), CV_8UC1, cv::Scalar(255)), usable);
                if (s.func == 7 || s.func == 8)
                    kernel = 2 * s.p3 + 1;
            }
            cv::Mat o;
            if (kernel > 1)
                cv::morphologyEx(d, o, cv::MORPH_OPEN,
                                 cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(kernel, kernel)));
            else
                o = d;
            o.copyTo(alarm(s.r));
            Blobs(o);
        }
    }
};

double gBareSeconds = 0.0;

void BM_BareOpenCvCalls(benchmark::State& state)
{
    Scene& scene = TheScene();
    Bare bare(scene.taught);
    cv::Mat grab(H, W, CV_8UC1);
    size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(grab.data, scene.frame.data, size_t(W * H));
        bare.Align(grab);
        bare.Position();
        bare.Evaluate(scene.taught);
        ++n;
    }
    gBareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(n);
}
BENCHMARK(BM_BareOpenCvCalls)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_DetectionPoint(benchmark::State& state)
{
    Scene& scene = TheScene();
    gpWPara = &scene.para;
    size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(scene.view.grabBuffer, scene.frame.data, size_t(W * H));
        scene.engine->HomoTransShape(0);
        scene.engine->ShapeMatch(0);
        scene.engine->Run(0);
        ++n;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(n);
    if (gBareSeconds > 0.0)
        state.counters["x_bare"] = seconds / gBareSeconds;
    state.counters["camera_ok"] = scene.view.cameraOk ? 1 : 0;
    state.counters["positioned"] = gPositioned ? 1 : 0;
    int ng = 0;
    for (int k = 0; k < 10; ++k)
        ng += scene.view.roiOk[0][k] ? 0 : 1;
    state.counters["ng_rois"] = ng;
    // Mean grey difference to the template inside the frame: small when the alignment worked.
    const cv::Rect inner(100, 100, W - 200, H - 200);
    state.counters["aligned_diff"] = MeanDiff(scene.view.GreyMat(scene.view.alignedImage), scene.taught, inner);
    state.counters["grabbed_diff"] = MeanDiff(scene.frame, scene.taught, inner);
}
BENCHMARK(BM_DetectionPoint)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    // As the program does at start-up: keep OpenCV's large temporaries in the heap instead of
    // mapping and faulting them in afresh on every call.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    cv::setNumThreads(1); // one core
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
