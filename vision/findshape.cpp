#include "vision/findshape.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinCoarseSide = 32;   // shorter template side kept at the coarsest layer
constexpr int kMinCoarseUsable = 64; // usable template pixels kept at the coarsest layer
constexpr int kWindowMargin = 4;     // search margin around a candidate at the finer layers
constexpr double kFlatDeviation = 2.0;

// Normalised correlation of tmpl over img; with a mask, over the usable pixels only. Windows
// without grey structure under the mask (whose correlation is undefined) score 0, as they do
// without a mask.
void correlate(const cv::Mat& img, const cv::Mat& tmpl, const cv::Mat& mask, cv::Mat& res)
{
    if (mask.empty()) {
        cv::matchTemplate(img, tmpl, res, cv::TM_CCOEFF_NORMED);
        return;
    }
    cv::matchTemplate(img, tmpl, res, cv::TM_CCOEFF_NORMED, mask);
    cv::patchNaNs(res, 0.0);
    res.setTo(0.0, (res > 1.001) | (res < -1.001));
}

struct Candidate
{
    double score = -2.0;
    cv::Point2d centre; // reference point found, in the layer's image coordinates
    double angle = 0.0;
};

// Turns img by angle about c into a window of size win centred on c, correlates the template
// there and maps the best position back into img's coordinates.
Candidate matchAt(const cv::Mat& img, const cv::Mat& tmpl, const cv::Mat& mask, cv::Point c, double angle,
                  cv::Size win)
{
    Candidate best;
    best.angle = angle;
    if (win.width < tmpl.cols || win.height < tmpl.rows)
        return best;
    cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(c.x), float(c.y)), angle, 1.0);
    m.at<double>(0, 2) += win.width / 2 - c.x;
    m.at<double>(1, 2) += win.height / 2 - c.y;
    cv::Mat w;
    if (angle == 0.0) {
        // A pure integer shift: cut the window out (zero outside img) instead of warping.
        w = cv::Mat::zeros(win, CV_8UC1);
        const cv::Rect src(c.x - win.width / 2, c.y - win.height / 2, win.width, win.height);
        const cv::Rect part = src & cv::Rect(0, 0, img.cols, img.rows);
        if (!part.empty())
            img(part).copyTo(w(part - src.tl()));
    } else {
        cv::warpAffine(img, w, m, win, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    }
    cv::Mat res;
    correlate(w, tmpl, mask, res);
    double maxVal = 0;
    cv::Point loc;
    cv::minMaxLoc(res, nullptr, &maxVal, nullptr, &loc);
    if (!std::isfinite(maxVal))
        return best;
    const cv::Point2d p(loc.x + tmpl.cols / 2, loc.y + tmpl.rows / 2);
    cv::Mat inv;
    cv::invertAffineTransform(m, inv);
    best.score = maxVal;
    best.centre = cv::Point2d(inv.at<double>(0, 0) * p.x + inv.at<double>(0, 1) * p.y + inv.at<double>(0, 2),
                              inv.at<double>(1, 0) * p.x + inv.at<double>(1, 1) * p.y + inv.at<double>(1, 2));
    return best;
}

} // namespace

FindShape::FindShape() = default;

double FindShape::MinScore(int accuracy)
{
    return 0.30 + 0.05 * std::clamp(accuracy, 0, 10);
}

bool FindShape::CreateShape(const cv::Mat& temp, double, int, int angleRange, int rx, int ry, bool,
                            int, cv::Mat mask, int accuracy, int layers)
{
    valid = false;
    pyramid.clear();
    masks.clear();
    if (temp.empty() || temp.type() != CV_8UC1)
        return false;
    if (!mask.empty() && (mask.type() != CV_8UC1 || mask.size() != temp.size()))
        return false;
    cv::Mat usable = mask.empty() ? cv::Mat(temp.size(), CV_8UC1, cv::Scalar(255)) : (mask != 0);
    const int usableCount = cv::countNonZero(usable);
    if (usableCount == 0)
        return false;
    cv::Scalar mean, dev;
    cv::meanStdDev(temp, mean, dev, usable);
    if (dev[0] < kFlatDeviation)
        return false;

    pyramid.push_back(temp.clone());
    masks.push_back(usableCount == int(temp.total()) ? cv::Mat() : usable);
    const int wanted = std::clamp(layers, 0, 10);
    for (int l = 1; l <= wanted; ++l) {
        const cv::Mat& prev = pyramid.back();
        if (std::min(prev.cols, prev.rows) / 2 < kMinCoarseSide)
            break;
        cv::Mat next, nextMask;
        cv::pyrDown(prev, next);
        if (!masks.back().empty()) {
            // A coarse pixel counts when mostly usable; a shape too thin to survive stops here.
            cv::pyrDown(masks.back(), nextMask);
            nextMask = nextMask > 127;
            if (cv::countNonZero(nextMask) < kMinCoarseUsable)
                break;
        }
        pyramid.push_back(next);
        masks.push_back(nextMask);
    }
    range = std::clamp(angleRange, 0, 180);
    refX = rx;
    refY = ry;
    minScore = MinScore(accuracy);
    valid = true;
    return true;
}

bool FindShape::Find(cv::Mat& image, int, int* x, int* y, double* score, double* angle)
{
    if (!valid || image.empty() || image.type() != CV_8UC1)
        return false;
    const cv::Mat& full = pyramid.front();
    if (image.cols < full.cols || image.rows < full.rows)
        return false;

    // Layers of the search crop, as many as the template has (and the crop still holds it).
    std::vector<cv::Mat> img(1, image);
    while (img.size() < pyramid.size()) {
        cv::Mat next;
        cv::pyrDown(img.back(), next);
        const cv::Mat& t = pyramid[img.size()];
        if (next.cols < t.cols || next.rows < t.rows)
            break;
        img.push_back(next);
    }
    const int top = int(img.size()) - 1;

    // Coarse layer: every angle step over the whole crop.
    const cv::Mat& ct = pyramid[top];
    const cv::Mat& cm = masks[top];
    const cv::Mat& ci = img[top];
    const double radius = 0.5 * std::hypot(ct.cols, ct.rows);
    double step = range > 0 ? std::max(0.1, 1.5 / radius * 180.0 / CV_PI) : 0.0;
    const cv::Point cc(ci.cols / 2, ci.rows / 2);
    Candidate best;
    if (range == 0) {
        best = matchAt(ci, ct, cm, cc, 0.0, ci.size());
    } else {
        const int side = int(std::ceil(std::hypot(ci.cols, ci.rows))) + 2;
        const int n = int(std::ceil(range / step));
        for (int i = -n; i <= n; ++i) {
            const double a = std::clamp(i * step, -double(range), double(range));
            Candidate c = matchAt(ci, ct, cm, cc, a, cv::Size(side, side));
            if (c.score > best.score)
                best = c;
        }
    }
    if (best.score < -1.0)
        return false;

    // Finer layers: a window around the candidate, the angle refined by half the step each time.
    for (int l = top - 1; l >= 0; --l) {
        const cv::Mat& t = pyramid[l];
        const cv::Point c(cvRound(best.centre.x * 2.0), cvRound(best.centre.y * 2.0));
        const cv::Size win(t.cols + 2 * kWindowMargin, t.rows + 2 * kWindowMargin);
        const double a0 = best.angle;
        best = matchAt(img[l], t, masks[l], c, a0, win);
        if (range > 0) {
            step *= 0.5;
            for (double a : {a0 - step, a0 + step}) {
                if (std::abs(a) > range)
                    continue;
                Candidate cand = matchAt(img[l], t, masks[l], c, a, win);
                if (cand.score > best.score)
                    best = cand;
            }
        }
    }

    if (score)
        *score = std::max(0.0, best.score);
    if (best.score < minScore)
        return false;
    if (x)
        *x = refX - int(std::lround(best.centre.x));
    if (y)
        *y = refY - int(std::lround(best.centre.y));
    if (angle)
        *angle = best.angle;
    return true;
}
