// One detection point of one camera: 1280 x 1024 grey frame, homography alignment and shape
// positioning on, 10 ROIs of mixed functions and shapes (rectangles, rings, polygons, an ignore
// area and ignore points), one core. Every stage runs beside its own bare OpenCV counterpart that
// does the same work on the same input with the same masks, ranges and kernels:
//
//   Align          HomoTransShape     SIFT at the working scale, matching, homography, warp
//   Position       ShapeMatch         pyramid search of the ring-shaped positioning ROI (masked
//                                     correlation), shift only
//   PositionAngle  ShapeMatch         the same with an angle range of 10 degrees, then the turn
//   PositionEdge   ShapeMatch         a rectangular positioning ROI at the frame's right edge on
//                                     an aligned frame whose black warp border lies in the box:
//                                     the border left out of the score
//   Evaluate       Run                every ROI on its usable pixels (ROI mask AND the point's
//                                     valid mask): grey ranges, envelope compare, similarity,
//                                     opening, blobs
//   Point          all three          all of the above
//
// Each benchmark of the program's code reports its processor time as a multiple of its bare
// counterpart's, measured just before it in the same run ("x_bare"), plus what it found, so the
// two can be seen to do the same work.

#include <benchmark/benchmark.h>

#include "app/wizardpara.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/cammerviewdata.h"
#include "vision/graymatch.h"
#include "vision/miscfunc.h"
#include "vision/synthimage.h"

#include <QtGlobal>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/stitching/detail/matchers.hpp>

#include <malloc.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <time.h>

namespace {

constexpr int W = 1280;
constexpr int H = 1024;
constexpr int kAngleRange = 10;
const cv::Point kShift(6, -4);     // how far the part moved in the positioning frames
constexpr double kTurn = 4.0;      // how far it turned in the angle frame

enum Shape { Rect, Ring, Polygon };

struct RoiSpec
{
    int func, p1, p2, p3;
    cv::Rect r;
    Shape shape;
};

// 10 evaluated ROIs, then an ignore area and the positioning ROI.
const RoiSpec kRois[] = {
    {1, 80, 500, 12800, {100, 100, 200, 150}, Rect},      {4, 50, 100, 0, {350, 100, 150, 150}, Ring},
    {5, 200, 100, 0, {550, 100, 150, 150}, Polygon},      {7, 200, 6553601, 1, {750, 100, 200, 150}, Rect},
    {8, 50, 6553601, 2, {1000, 100, 180, 150}, Ring},     {0, 45, 100, 3, {100, 700, 200, 200}, Ring},
    {0, 60, 100, 3, {350, 700, 250, 200}, Polygon},       {6, 80, 0, 0, {650, 700, 200, 200}, Ring},
    {9, 10, 100, 3, {900, 700, 150, 150}, Rect},          {1, 0, 99999, 0x6400, {1080, 700, 150, 250}, Polygon},
    {2, 0, 0, 0, {160, 760, 60, 50}, Polygon},            {3, 10, 0, 1, {440, 312, 400, 400}, Ring},
};
constexpr int kEvaluated = 10;
constexpr int kPositioning = 11;
// The positioning ROI of the edge stage, in place of the ring.
const RoiSpec kEdgePositioning = {3, 10, 0, 1, {880, 312, 400, 400}, Rect};

cv::Mat ShapeMask(const RoiSpec& s)
{
    cv::Mat m = cv::Mat::zeros(s.r.size(), CV_8UC1);
    const cv::Point c(s.r.width / 2, s.r.height / 2);
    const int r = std::min(s.r.width, s.r.height) / 2 - 1;
    switch (s.shape) {
    case Rect:
        m.setTo(255);
        break;
    case Ring:
        cv::circle(m, c, r, cv::Scalar(255), cv::FILLED);
        cv::circle(m, c, r * 3 / 5, cv::Scalar(0), cv::FILLED);
        break;
    case Polygon: {
        const int w = s.r.width - 1, h = s.r.height - 1;
        const std::vector<cv::Point> p = {{0, h / 5}, {w / 2, 0}, {w, h / 3}, {w * 4 / 5, h}, {w / 6, h * 4 / 5}};
        cv::fillPoly(m, std::vector<std::vector<cv::Point>>{p}, cv::Scalar(255));
        break;
    }
    }
    return m;
}

bool gPositioned = false;
int gFoundDx = 0, gFoundDy = 0;

// Positioning logs one line per run ("OK运行时间 ms x:  dx y:  dy a:  angle"); the benchmark
// notes what was found.
void NoteLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    gPositioned = text.startsWith(QStringLiteral("OK"));
    const QStringList items = text.split(' ');
    if (gPositioned && items.size() >= 8) {
        gFoundDx = items[4].toInt();
        gFoundDy = items[7].toInt();
    }
}

struct Scene
{
    WizardPara para;
    CammerViewData view;
    std::unique_ptr<CammerSingleton> model;
    std::unique_ptr<CammerRecong> engine;      // positioning by shift
    std::unique_ptr<CammerRecong> angleEngine; // positioning with an angle range
    std::unique_ptr<CammerRecong> edgeEngine;  // positioning ROI at the right edge
    cv::Mat taught;
    cv::Mat frame;       // the grabbed frame: the template skewed, with two defects
    cv::Mat defective;   // the template with the defects, as alignment leaves it
    cv::Mat moved;       // the template moved by kShift
    cv::Mat turned;      // the template turned by kTurn about the reference point and moved
    cv::Mat edgeAligned; // moved, grabbed and aligned back: black where the warp left it

    Scene()
    {
        qInstallMessageHandler(NoteLog);
        para.detectOn[0] = 1;
        para.detectOn[1] = 0;
        para.angleCorrect = 1;
        para.motionCorrect = 0;
        para.shapeOffset = 40;
        para.minSpot = 3;
        para.filterSize = 3;
        para.minArea = 100;

        taught = SynthPart(cv::Size(W, H), 2024, 2500);
        const std::vector<cv::Point2f> from = {{0, 0}, {W - 1.0f, 0}, {W - 1.0f, H - 1.0f}, {0, H - 1.0f}};
        const std::vector<cv::Point2f> to = {{8, 5}, {W - 4.0f, 9}, {W - 9.0f, H - 3.0f}, {3, H - 8.0f}};
        defective = taught.clone();
        cv::rectangle(defective, cv::Rect(150, 750, 12, 9), cv::Scalar(255), cv::FILLED);
        cv::circle(defective, cv::Point(180, 160), 9, cv::Scalar(0), cv::FILLED);
        cv::warpPerspective(defective, frame, cv::getPerspectiveTransform(from, to), taught.size());
        const cv::Rect box = kRois[kPositioning].r;
        const cv::Point2f ref(box.x + box.width / 2, box.y + box.height / 2);
        moved = TurnAndMove(taught, ref, 0.0, kShift);
        turned = TurnAndMove(taught, ref, kTurn, kShift);

        view.AllocateFrames(W, H, false, 2, 3);
        view.context.para = &para;
        std::memcpy(view.templates[0][0], taught.data, size_t(W * H));
        view.templateValid[0][0] = 1;
        view.templateCount[0] = 1;
        // A few ignore points among the ROIs.
        cv::Mat ignore = view.GreyMat(view.ignoreMask[0]);
        for (int i = 0; i < 40; ++i)
            cv::circle(ignore, cv::Point(120 + i * 27, 180 + (i % 7) * 90), 4, cv::Scalar(1), cv::FILLED);
        model = std::make_unique<CammerSingleton>(0);
        for (const RoiSpec& s : kRois) {
            const int k = model->count[0]++;
            model->function[k] = s.func;
            model->param1[k] = s.p1;
            model->param2[k] = s.p2;
            model->param3[k] = s.p3;
            const QRect image(s.r.x, s.r.y, s.r.width, s.r.height);
            model->shapeType[k] = s.shape == Rect ? CammerSingleton::kRect
                                  : s.shape == Ring ? CammerSingleton::kRing
                                                    : CammerSingleton::kPolygon;
            model->rect[k].imageRect = image;
            model->circle[k].imageRect = image;
            model->polygon[k].imageRect = image;
            view.activeMasks[k] = ShapeMask(s);
        }
        engine = std::make_unique<CammerRecong>(model.get(), &view);
        para.angleRange = kAngleRange;
        angleEngine = std::make_unique<CammerRecong>(model.get(), &view);
        para.angleRange = 0;
        SetPositioning(kEdgePositioning);
        edgeEngine = std::make_unique<CammerRecong>(model.get(), &view);
        SetPositioning(kRois[kPositioning]);
        for (CammerRecong* e : {engine.get(), angleEngine.get(), edgeEngine.get()})
            e->hooks.publish = [](const param_roi& r) { benchmark::DoNotOptimize(r.ok); };
        std::memcpy(view.grabBuffer, moved.data, size_t(W * H));
        edgeEngine->HomoTransShape(0);
        edgeAligned = view.GreyMat(view.alignedImage).clone();
    }

    void SetPositioning(const RoiSpec& s)
    {
        model->shapeType[kPositioning] = s.shape == Rect ? CammerSingleton::kRect : CammerSingleton::kRing;
        model->rect[kPositioning].imageRect = QRect(s.r.x, s.r.y, s.r.width, s.r.height);
        model->circle[kPositioning].imageRect = model->rect[kPositioning].imageRect;
        view.activeMasks[kPositioning] = ShapeMask(s);
    }

    int NgRois() const
    {
        int ng = 0;
        for (int k = 0; k < kEvaluated; ++k)
            ng += view.roiOk[0][k] ? 0 : 1;
        return ng;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// ---- the same work done with bare OpenCV calls --------------------------------------------------

struct Bare
{
    // alignment
    cv::Ptr<cv::Feature2D> sift = cv::SIFT::create(0, 3, 0.04, 10.0, 1.6);
    cv::Ptr<cv::detail::BestOf2NearestMatcher> matcher =
        cv::makePtr<cv::detail::BestOf2NearestMatcher>(false, 0.4f, 6, 6);
    float scale;
    cv::Mat featureMask;
    cv::detail::ImageFeatures templateFeatures;
    cv::Mat homography;                  // of the last alignment
    // positioning: template and usable pixels per pyramid layer (none when the whole box
    // counts), as trained, and the search region
    struct Positioner
    {
        std::vector<cv::Mat> shapes, shapeMasks;
        cv::Rect box, search;
        cv::Point ref;
    };
    Positioner centre, edge;
    cv::Mat edgeHomography;              // of the frame of the edge stage
    double minScore = 0.55;
    // evaluation
    cv::Mat valid;                       // the point's usable pixels
    cv::Mat roiMask[kEvaluated];         // per ROI: its shape's mask
    cv::Mat usable[kEvaluated];          // per ROI: valid AND the ROI's mask, as trained
    cv::Mat low[kEvaluated], high[kEvaluated];  // grey envelopes of the defect ROIs
    cv::Mat similarity[kEvaluated];      // normalised template of the similarity ROI
    double usableCount[kEvaluated] = {};
    cv::Mat alarm = cv::Mat::zeros(H, W, CV_8UC1);
    cv::Mat aligned = cv::Mat(H, W, CV_8UC1);
    cv::Mat work = cv::Mat(H, W, CV_8UC1);
    // results, to compare with the program's
    int dx = 0, dy = 0;
    double angle = 0.0;
    int ng = 0;

    Bare(const Scene& scene)
    {
        const cv::Mat& taught = scene.taught;
        scale = float(std::sqrt(500000.0 / (double(W) * H)));
        cv::Mat full = cv::Mat::zeros(H, W, CV_8UC1);
        full(cv::Rect(W / 4, H / 4, 3 * W / 4, 3 * H / 4) & cv::Rect(0, 0, W, H)).setTo(255);
        cv::resize(full, featureMask, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);
        cv::Mat small;
        cv::resize(taught, small, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);
        cv::detail::computeImageFeatures(sift, small, templateFeatures, featureMask);

        minScore = 0.30 + 0.05 * scene.para.shapeAccuracy;
        centre = Train(taught, kRois[kPositioning], scene.para.zoomLayers);
        edge = Train(taught, kEdgePositioning, scene.para.zoomLayers);
        Align(scene.moved);
        edgeHomography = homography.clone();

        valid = scene.view.GreyMat(scene.view.ignoreMask[0]).clone();
        const RoiSpec& ignoreArea = kRois[kEvaluated];
        ShapeMask(ignoreArea).copyTo(valid(ignoreArea.r));
        cv::compare(valid, 0, valid, cv::CMP_EQ);
        for (int k = 0; k < kEvaluated; ++k) {
            const RoiSpec& s = kRois[k];
            roiMask[k] = ShapeMask(s);
            cv::bitwise_and(valid(s.r), roiMask[k], usable[k]);
            usableCount[k] = cv::countNonZero(usable[k]);
            if (s.func == 0) {
                const int tol = GrayMatch::Tolerance(s.p1, scene.para.amplify);
                const cv::Mat k3 = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
                cv::erode(taught(s.r), low[k], k3, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
                cv::dilate(taught(s.r), high[k], k3, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
                cv::subtract(low[k], cv::Scalar(tol), low[k]);
                cv::add(high[k], cv::Scalar(tol), high[k]);
            } else if (s.func == 6) {
                similarity[k] = Normalised(taught(s.r), usable[k]);
            }
        }
    }

    static Positioner Train(const cv::Mat& taught, const RoiSpec& pos, int layers)
    {
        Positioner p;
        p.box = pos.r;
        p.search = cv::Rect(p.box.x - 40, p.box.y - 40, p.box.width + 80, p.box.height + 80) & cv::Rect(0, 0, W, H);
        p.ref = cv::Point(p.box.x + p.box.width / 2, p.box.y + p.box.height / 2);
        p.shapes.push_back(taught(p.box).clone());
        const cv::Mat mask = ShapeMask(pos);
        p.shapeMasks.push_back(cv::countNonZero(mask) == int(mask.total()) ? cv::Mat() : mask);
        for (int l = 1; l <= layers; ++l) {
            if (std::min(p.shapes.back().cols, p.shapes.back().rows) / 2 < 32)
                break;
            cv::Mat next, nextMask;
            cv::pyrDown(p.shapes.back(), next);
            if (!p.shapeMasks.back().empty()) {
                cv::pyrDown(p.shapeMasks.back(), nextMask);
                nextMask = nextMask > 127;
            }
            p.shapes.push_back(next);
            p.shapeMasks.push_back(nextMask);
        }
        return p;
    }

    static cv::Mat Normalised(const cv::Mat& img, const cv::Mat& mask)
    {
        cv::Scalar mean, dev;
        cv::meanStdDev(img, mean, dev, mask);
        cv::Mat z;
        img.convertTo(z, CV_32F);
        cv::subtract(z, mean, z);
        if (dev[0] >= 1.0)
            z *= 1.0 / dev[0];
        z.setTo(0, mask == 0);
        return z;
    }

    void Align(const cv::Mat& grab)
    {
        cv::Mat small;
        cv::resize(grab, small, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);
        cv::detail::ImageFeatures f;
        cv::detail::computeImageFeatures(sift, small, f, featureMask);
        cv::detail::MatchesInfo info;
        (*matcher)(f, templateFeatures, info);
        matcher->collectGarbage();
        std::vector<cv::Point2f> a, b;
        for (const cv::DMatch& m : info.matches) {
            a.push_back(f.keypoints[m.queryIdx].pt / scale);
            b.push_back(templateFeatures.keypoints[m.trainIdx].pt / scale);
        }
        homography = cv::findHomography(a, b, cv::RANSAC, 3.0, cv::noArray(), 2000, 0.995);
        cv::warpPerspective(grab, aligned, homography, grab.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar(0));
    }

    // The window of size win centred on c of img turned by angle about c (m), zero outside img.
    static cv::Mat Window(const cv::Mat& img, const cv::Mat& m, cv::Point c, double angle, cv::Size win)
    {
        cv::Mat w;
        if (angle == 0.0) {
            w = cv::Mat::zeros(win, CV_8UC1);
            const cv::Rect src(c.x - win.width / 2, c.y - win.height / 2, win.width, win.height);
            const cv::Rect part = src & cv::Rect(0, 0, img.cols, img.rows);
            img(part).copyTo(w(part - src.tl()));
        } else {
            cv::warpAffine(img, w, m, win, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        }
        return w;
    }

    // Normalised correlation over the usable template pixels (mask, empty: all) that fall on
    // pixels not marked in uncovered: sums over the whole window, less the uncovered pixels' share
    // summed pixel by pixel (they are a thin border here).
    static void UncoveredCorrelation(const cv::Mat& img, const cv::Mat& uncovered, const cv::Mat& t8,
                                     const cv::Mat& mask, cv::Mat& res)
    {
        const cv::Size places(img.cols - t8.cols + 1, img.rows - t8.rows + 1);
        cv::Mat t, i, m;
        t8.convertTo(t, CV_32F);
        t -= mask.empty() ? cv::mean(t8) : cv::mean(t8, mask);
        img.convertTo(i, CV_32F);
        i -= cv::mean(img, uncovered == 0);
        double n0, st0, stt0;
        cv::Mat si, sii, sit;
        if (mask.empty()) {
            cv::Mat sum, sqsum;
            cv::integral(i, sum, sqsum, CV_64F, CV_64F);
            const cv::Rect a(0, 0, places.width, places.height), b = a + cv::Point(t.cols, 0),
                           c = a + cv::Point(0, t.rows), d = a + cv::Point(t.cols, t.rows);
            si = sum(d) - sum(b) - sum(c) + sum(a);
            sii = sqsum(d) - sqsum(b) - sqsum(c) + sqsum(a);
            cv::matchTemplate(i, t, sit, cv::TM_CCORR);
            n0 = double(t.total());
            st0 = cv::sum(t)[0];
            stt0 = t.dot(t);
        } else {
            mask.convertTo(m, CV_32F, 1.0 / 255.0);
            const cv::Mat mt = m.mul(t);
            cv::matchTemplate(i, m, si, cv::TM_CCORR);
            cv::matchTemplate(i.mul(i), m, sii, cv::TM_CCORR);
            cv::matchTemplate(i, mt, sit, cv::TM_CCORR);
            si.convertTo(si, CV_64F);
            sii.convertTo(sii, CV_64F);
            n0 = cv::sum(m)[0];
            st0 = cv::sum(mt)[0];
            stt0 = mt.dot(t);
        }
        sit.convertTo(sit, CV_64F);
        cv::Mat share[6];
        for (cv::Mat& h : share)
            h = cv::Mat::zeros(places, CV_64F);
        std::vector<cv::Point> points;
        cv::findNonZero(uncovered, points);
        for (const cv::Point q : points) {
            const double v = i.at<float>(q);
            for (int y = std::max(0, q.y - t.rows + 1); y <= std::min(places.height - 1, q.y); ++y)
                for (int x = std::max(0, q.x - t.cols + 1); x <= std::min(places.width - 1, q.x); ++x) {
                    if (!m.empty() && m.at<float>(q.y - y, q.x - x) == 0.0f)
                        continue;
                    const double tv = t.at<float>(q.y - y, q.x - x);
                    share[0].at<double>(y, x) += 1.0;
                    share[1].at<double>(y, x) += tv;
                    share[2].at<double>(y, x) += tv * tv;
                    share[3].at<double>(y, x) += v;
                    share[4].at<double>(y, x) += v * v;
                    share[5].at<double>(y, x) += v * tv;
                }
        }
        res = cv::Mat::zeros(places, CV_32F);
        for (int y = 0; y < places.height; ++y)
            for (int x = 0; x < places.width; ++x) {
                const double k = n0 - share[0].at<double>(y, x);
                const double a = si.at<double>(y, x) - share[3].at<double>(y, x), b = st0 - share[1].at<double>(y, x);
                const double vi = sii.at<double>(y, x) - share[4].at<double>(y, x) - a * a / k;
                const double vt = stt0 - share[2].at<double>(y, x) - b * b / k;
                if (k >= 0.5 * n0 && vi >= 0.25 * k && vt >= 0.25 * k)
                    res.at<float>(y, x) = float(std::clamp(
                        (sit.at<double>(y, x) - share[5].at<double>(y, x) - a * b / k) / std::sqrt(vi * vt), -1.0, 1.0));
            }
    }

    // Best correlation of t over img turned by angle about c, in a window of size win centred on
    // c, over t's usable pixels (mask, empty: all) and not over img's uncovered ones (if given);
    // the reference point found, mapped back into img.
    static double MatchAt(const cv::Mat& img, const cv::Mat& uncovered, const cv::Mat& t, const cv::Mat& mask,
                          cv::Point c, double angle, cv::Size win, cv::Point2d& found)
    {
        cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(c.x), float(c.y)), angle, 1.0);
        m.at<double>(0, 2) += win.width / 2 - c.x;
        m.at<double>(1, 2) += win.height / 2 - c.y;
        const cv::Mat w = Window(img, m, c, angle, win);
        cv::Mat wu;
        if (!uncovered.empty()) {
            wu = Window(uncovered, m, c, angle, win);
            if (cv::countNonZero(wu) == 0)
                wu.release();
        }
        cv::Mat res;
        if (!wu.empty()) {
            UncoveredCorrelation(w, wu, t, mask, res);
        } else if (mask.empty()) {
            cv::matchTemplate(w, t, res, cv::TM_CCOEFF_NORMED);
        } else {
            cv::matchTemplate(w, t, res, cv::TM_CCOEFF_NORMED, mask);
            cv::patchNaNs(res, 0.0);
            res.setTo(0.0, (res > 1.001) | (res < -1.001));
        }
        double best;
        cv::Point loc;
        cv::minMaxLoc(res, nullptr, &best, nullptr, &loc);
        const cv::Point2d p(loc.x + t.cols / 2, loc.y + t.rows / 2);
        cv::Mat inv;
        cv::invertAffineTransform(m, inv);
        found = cv::Point2d(inv.at<double>(0, 0) * p.x + inv.at<double>(0, 1) * p.y + inv.at<double>(0, 2),
                            inv.at<double>(1, 0) * p.x + inv.at<double>(1, 1) * p.y + inv.at<double>(1, 2));
        return best;
    }

    // With a homography (the frame was aligned), the pixels of the search region that the warp
    // did not fill from inside the grabbed frame are left out of the score.
    void Position(const cv::Mat& from, int range, const Positioner& pos, const cv::Mat& warp = cv::Mat())
    {
        const std::vector<cv::Mat>& shapes = pos.shapes;
        const std::vector<cv::Mat>& shapeMasks = pos.shapeMasks;
        const cv::Rect search = pos.search;
        std::vector<cv::Mat> img(1, from(search).clone());
        std::vector<cv::Mat> uncovered(1);
        if (!warp.empty()) {
            const cv::Matx33d toSearch(1, 0, -search.x, 0, 1, -search.y, 0, 0, 1);
            cv::warpPerspective(cv::Mat(H, W, CV_8UC1, cv::Scalar(255)), uncovered[0],
                                cv::Mat(toSearch * cv::Matx33d(warp)), search.size(), cv::INTER_LINEAR,
                                cv::BORDER_CONSTANT, cv::Scalar(0));
            uncovered[0] = uncovered[0] != 255;
        }
        while (img.size() < shapes.size()) {
            cv::Mat next, nextUncovered;
            cv::pyrDown(img.back(), next);
            img.push_back(next);
            if (!uncovered.back().empty()) {
                cv::pyrDown(uncovered.back(), nextUncovered);
                nextUncovered = nextUncovered != 0;
            }
            uncovered.push_back(nextUncovered);
        }
        const int top = int(img.size()) - 1;
        const cv::Mat& ci = img[top];
        const cv::Point cc(ci.cols / 2, ci.rows / 2);
        const double radius = 0.5 * std::hypot(shapes[top].cols, shapes[top].rows);
        double step = range > 0 ? std::max(0.1, 1.5 / radius * 180.0 / CV_PI) : 0.0;
        cv::Point2d centre;
        double score = -2.0;
        angle = 0.0;
        if (range == 0) {
            score = MatchAt(ci, uncovered[top], shapes[top], shapeMasks[top], cc, 0.0, ci.size(), centre);
        } else {
            const int side = int(std::ceil(std::hypot(ci.cols, ci.rows))) + 2;
            const int n = int(std::ceil(range / step));
            for (int i = -n; i <= n; ++i) {
                const double a = std::clamp(i * step, -double(range), double(range));
                cv::Point2d p;
                const double s =
                    MatchAt(ci, uncovered[top], shapes[top], shapeMasks[top], cc, a, cv::Size(side, side), p);
                if (s > score) {
                    score = s;
                    centre = p;
                    angle = a;
                }
            }
        }
        for (int l = top - 1; l >= 0; --l) {
            const cv::Mat& t = shapes[l];
            const cv::Point c(cvRound(centre.x * 2.0), cvRound(centre.y * 2.0));
            const cv::Size win(t.cols + 8, t.rows + 8);
            const double a0 = angle;
            score = MatchAt(img[l], uncovered[l], t, shapeMasks[l], c, a0, win, centre);
            if (range > 0) {
                step *= 0.5;
                for (double a : {a0 - step, a0 + step}) {
                    cv::Point2d p;
                    const double s = MatchAt(img[l], uncovered[l], t, shapeMasks[l], c, a, win, p);
                    if (s > score) {
                        score = s;
                        centre = p;
                        angle = a;
                    }
                }
            }
        }
        if (score < minScore) {
            from.copyTo(work);
            return;
        }
        dx = pos.ref.x - int(std::lround(centre.x)) - search.x;
        dy = pos.ref.y - int(std::lround(centre.y)) - search.y;
        if (range > 0)
            TransformImage(from, work, cv::Point(dx, dy), pos.ref, angle);
        else
            MoveImage(from, work, dx, dy);
    }

    void Evaluate(const cv::Mat& image)
    {
        alarm.setTo(0);
        ng = 0;
        for (int k = 0; k < kEvaluated; ++k) {
            const RoiSpec& s = kRois[k];
            const cv::Mat in = image(s.r);
            cv::Mat d = cv::Mat::zeros(s.r.size(), CV_8UC1);
            int kernel = 3;
            int score = 0;
            if (s.func == 0) {
                cv::Mat inside;
                cv::inRange(in, low[k], high[k], inside);
                cv::bitwise_not(inside, d, usable[k]);
            } else if (s.func == 6) {
                kernel = 1;
                const cv::Mat z = Normalised(in.clone(), usable[k]);
                score = int(std::round(std::clamp(z.dot(similarity[k]) / usableCount[k], 0.0, 1.0) * 100.0));
                cv::Mat diff;
                cv::absdiff(z, similarity[k], diff);
                cv::Mat marked = diff > 3.0;
                marked.copyTo(d, marked);
            } else {
                int lo = 0, hi = 255;
                if (s.func == 1) {
                    lo = std::min(s.p3 & 0xFF, (s.p3 >> 8) & 0xFF);
                    hi = std::max(s.p3 & 0xFF, (s.p3 >> 8) & 0xFF);
                } else if (s.func == 4 || s.func == 8) {
                    hi = s.p1 & 0xFF;
                } else if (s.func == 5 || s.func == 7) {
                    lo = s.p1 & 0xFF;
                }
                cv::Mat u; // the ROI's usable pixels, combined on every run as the program does
                cv::bitwise_and(valid(s.r), roiMask[k], u);
                cv::inRange(in, cv::Scalar(lo), cv::Scalar(hi), d);
                cv::bitwise_and(d, u, d);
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
            cv::Mat labels, stats, centroids;
            const int n = cv::connectedComponentsWithStats(o, labels, stats, centroids, 8, CV_32S) - 1;
            long area = 0;
            for (int i = 1; i <= n; ++i)
                area += stats.at<int>(i, cv::CC_STAT_AREA);
            bool bad;
            switch (s.func) {
            case 1: bad = area < s.p1 || area > s.p2; break;
            case 4: case 5: bad = area > s.p2; break;
            case 6: bad = score < s.p1; break;
            case 7: case 8: bad = n < (s.p2 & 0xFFFF) || n > int(unsigned(s.p2) >> 16); break;
            default: bad = area > 100; break; // minArea
            }
            ng += bad ? 1 : 0;
        }
    }
};

Bare& TheBare()
{
    static Bare bare(TheScene());
    return bare;
}

// Seconds per iteration of each bare stage, for the ratio of the program's stage after it.
std::map<std::string, double> gBareSeconds;

// Processor time of this thread: other work on a shared machine does not count.
double ThreadSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Runs once per iteration; returns the processor seconds per iteration.
double Time(benchmark::State& state, const std::function<void()>& once)
{
    size_t n = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        once();
        ++n;
    }
    return (ThreadSeconds() - start) / double(n ? n : 1);
}

void RunBare(benchmark::State& state, const std::string& stage, const std::function<void(Bare&)>& once)
{
    Bare& bare = TheBare();
    gBareSeconds[stage] = Time(state, [&] { once(bare); });
}

void Ratio(benchmark::State& state, const std::string& stage, double seconds)
{
    const auto bare = gBareSeconds.find(stage);
    if (bare != gBareSeconds.end() && bare->second > 0.0)
        state.counters["x_bare"] = seconds / bare->second;
}

// ---- the stages --------------------------------------------------------------------------------

void BM_Bare_Align(benchmark::State& state)
{
    const cv::Mat grab = TheScene().frame.clone();
    RunBare(state, "Align", [&](Bare& b) { b.Align(grab); });
}
BENCHMARK(BM_Bare_Align)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Align(benchmark::State& state)
{
    Scene& s = TheScene();
    const double seconds = Time(state, [&] {
        std::memcpy(s.view.grabBuffer, s.frame.data, size_t(W * H));
        s.engine->HomoTransShape(0);
    });
    Ratio(state, "Align", seconds);
    const cv::Rect inner(100, 100, W - 200, H - 200);
    state.counters["aligned_diff"] = MeanDiff(s.view.GreyMat(s.view.alignedImage), s.defective, inner);
    state.counters["bare_aligned_diff"] = MeanDiff(TheBare().aligned, s.defective, inner);
}
BENCHMARK(BM_Align)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Bare_Position(benchmark::State& state)
{
    RunBare(state, "Position", [&](Bare& b) { b.Position(TheScene().moved, 0, b.centre); });
    state.counters["dx"] = TheBare().dx;
    state.counters["dy"] = TheBare().dy;
}
BENCHMARK(BM_Bare_Position)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The program's positioning by engine of frame, given as the aligned frame, timed per run.
void RunPosition(benchmark::State& state, const std::string& stage, CammerRecong& engine, const cv::Mat& frame,
                 int angleRange)
{
    Scene& s = TheScene();
    s.para.angleRange = angleRange;
    gPositioned = false;
    const double seconds = Time(state, [&] {
        std::memcpy(s.view.alignedImage, frame.data, size_t(W * H));
        engine.ShapeMatch(0);
    });
    s.para.angleRange = 0;
    Ratio(state, stage, seconds);
    state.counters["positioned"] = gPositioned ? 1 : 0;
}

void BM_Position(benchmark::State& state)
{
    RunPosition(state, "Position", *TheScene().engine, TheScene().moved, 0);
    state.counters["dx"] = gFoundDx;
    state.counters["dy"] = gFoundDy;
}
BENCHMARK(BM_Position)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Bare_PositionAngle(benchmark::State& state)
{
    RunBare(state, "PositionAngle", [&](Bare& b) { b.Position(TheScene().turned, kAngleRange, b.centre); });
    state.counters["angle"] = TheBare().angle;
}
BENCHMARK(BM_Bare_PositionAngle)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PositionAngle(benchmark::State& state)
{
    Scene& s = TheScene();
    RunPosition(state, "PositionAngle", *s.angleEngine, s.turned, kAngleRange);
    const cv::Rect box = kRois[kPositioning].r;
    state.counters["restored_diff"] = MeanDiff(s.view.GreyMat(s.view.workImage), s.taught, box);
}
BENCHMARK(BM_PositionAngle)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Bare_PositionEdge(benchmark::State& state)
{
    RunBare(state, "PositionEdge",
            [&](Bare& b) { b.Position(TheScene().edgeAligned, 0, b.edge, b.edgeHomography); });
    state.counters["dx"] = TheBare().dx;
    state.counters["dy"] = TheBare().dy;
}
BENCHMARK(BM_Bare_PositionEdge)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PositionEdge(benchmark::State& state)
{
    RunPosition(state, "PositionEdge", *TheScene().edgeEngine, TheScene().edgeAligned, 0);
    state.counters["dx"] = gFoundDx;
    state.counters["dy"] = gFoundDy;
}
BENCHMARK(BM_PositionEdge)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Bare_Evaluate(benchmark::State& state)
{
    RunBare(state, "Evaluate", [&](Bare& b) { b.Evaluate(TheScene().defective); });
    state.counters["ng_rois"] = TheBare().ng;
}
BENCHMARK(BM_Bare_Evaluate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Evaluate(benchmark::State& state)
{
    Scene& s = TheScene();
    const double seconds = Time(state, [&] {
        std::memcpy(s.view.workImage, s.defective.data, size_t(W * H));
        s.engine->Run(0);
    });
    Ratio(state, "Evaluate", seconds);
    state.counters["ng_rois"] = s.NgRois();
}
BENCHMARK(BM_Evaluate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Bare_Point(benchmark::State& state)
{
    const cv::Mat grab = TheScene().frame.clone();
    RunBare(state, "Point", [&](Bare& b) {
        b.Align(grab);
        b.Position(b.aligned, 0, b.centre);
        b.Evaluate(b.work);
    });
}
BENCHMARK(BM_Bare_Point)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Point(benchmark::State& state)
{
    Scene& s = TheScene();
    s.para.angleRange = 0;
    const double seconds = Time(state, [&] {
        std::memcpy(s.view.grabBuffer, s.frame.data, size_t(W * H));
        s.engine->HomoTransShape(0);
        s.engine->ShapeMatch(0);
        s.engine->Run(0);
    });
    Ratio(state, "Point", seconds);
    state.counters["camera_ok"] = s.view.cameraOk ? 1 : 0;
    state.counters["positioned"] = gPositioned ? 1 : 0;
    state.counters["ng_rois"] = s.NgRois();
}
BENCHMARK(BM_Point)->Unit(benchmark::kMillisecond)->MinTime(3.0);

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
