#include "vision/findshape.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kMinCoarseSide = 32;   // shorter template side kept at the coarsest layer
constexpr int kMinCoarseUsable = 64; // usable template pixels kept at the coarsest layer
constexpr int kWindowMargin = 4;     // search margin around a candidate at the finer layers
constexpr double kFlatDeviation = 2.0;
constexpr double kFlatVariance = 0.25; // grey variance below which covered pixels count as flat
constexpr double kSparseWork = 40.0;   // per image pixel: uncovered pixel-places still summed one by one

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

// Normalised correlation of tmpl over img as correlate() takes it, with the pixels of img marked
// in uncovered (non-zero) left out. The sums over the usable template pixels are taken over the
// whole window at every place and the uncovered pixels' share is then taken off again, place by
// place: little work while they are a thin border. Places where less than half the usable
// template pixels remain, or where what remains has no grey structure, score 0.
void correlateUncovered(const cv::Mat& img, const cv::Mat& uncovered, const cv::Mat& tmpl, const cv::Mat& mask,
                        cv::Mat& res)
{
    const cv::Size places(img.cols - tmpl.cols + 1, img.rows - tmpl.rows + 1);
    // Both sides centred, so that the float sums keep their precision.
    cv::Mat t, i;
    tmpl.convertTo(t, CV_32F);
    t -= mask.empty() ? cv::mean(tmpl) : cv::mean(tmpl, mask);
    img.convertTo(i, CV_32F);
    i -= cv::mean(img, uncovered == 0);

    // Over the whole window: the count, the template's sum and square sum (the same everywhere);
    // the image's sum and square sum and the sum of image times template (per place).
    double n0, st0, stt0;
    cv::Mat si, sii, sit;
    cv::Mat m;
    if (mask.empty()) {
        cv::Mat sum, sqsum;
        cv::integral(i, sum, sqsum, CV_64F, CV_64F);
        const cv::Rect a(0, 0, places.width, places.height);
        const cv::Rect b = a + cv::Point(tmpl.cols, 0), c = a + cv::Point(0, tmpl.rows);
        const cv::Rect d = a + cv::Point(tmpl.cols, tmpl.rows);
        si = sum(d) - sum(b) - sum(c) + sum(a);
        sii = sqsum(d) - sqsum(b) - sqsum(c) + sqsum(a);
        cv::matchTemplate(i, t, sit, cv::TM_CCORR);
        n0 = double(tmpl.total());
        st0 = cv::sum(t)[0];
        stt0 = t.dot(t);
    } else {
        cv::Mat(mask != 0).convertTo(m, CV_32F, 1.0 / 255.0);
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

    // The uncovered pixels' share of the six sums at every place: count, template, template
    // squared, image, image squared, image times template. Pixel by pixel while that is less work
    // than six more correlations (a thin border), else by those correlations.
    cv::Mat share[6];
    std::vector<cv::Point> points;
    cv::findNonZero(uncovered, points);
    double work = 0.0;
    for (const cv::Point q : points)
        work += double(std::min(q.x, places.width - 1) - std::max(0, q.x - tmpl.cols + 1) + 1) *
                double(std::min(q.y, places.height - 1) - std::max(0, q.y - tmpl.rows + 1) + 1);
    if (work <= kSparseWork * double(img.total())) {
        for (cv::Mat& h : share)
            h = cv::Mat::zeros(places, CV_64F);
        for (const cv::Point q : points) {
            const double v = i.at<float>(q);
            const int x0 = std::max(0, q.x - tmpl.cols + 1), x1 = std::min(places.width - 1, q.x);
            const int y0 = std::max(0, q.y - tmpl.rows + 1), y1 = std::min(places.height - 1, q.y);
            for (int y = y0; y <= y1; ++y) {
                const float* tr = t.ptr<float>(q.y - y);
                const float* mr = m.empty() ? nullptr : m.ptr<float>(q.y - y);
                double* h[6];
                for (int k = 0; k < 6; ++k)
                    h[k] = share[k].ptr<double>(y);
                for (int x = x0; x <= x1; ++x) {
                    const int tx = q.x - x;
                    if (mr && mr[tx] == 0.0f)
                        continue;
                    const double tv = tr[tx];
                    h[0][x] += 1.0;
                    h[1][x] += tv;
                    h[2][x] += tv * tv;
                    h[3][x] += v;
                    h[4][x] += v * v;
                    h[5][x] += v * tv;
                }
            }
        }
    } else {
        const cv::Mat mm = m.empty() ? cv::Mat(tmpl.size(), CV_32F, cv::Scalar(1.0)) : m;
        cv::Mat u;
        cv::Mat(uncovered != 0).convertTo(u, CV_32F, 1.0 / 255.0);
        const cv::Mat ui = i.mul(u), mt = mm.mul(t);
        const std::pair<cv::Mat, cv::Mat> sums[6] = {{u, mm}, {u, mt}, {u, mt.mul(t)},
                                                     {ui, mm}, {ui.mul(i), mm}, {ui, mt}};
        for (int k = 0; k < 6; ++k) {
            cv::matchTemplate(sums[k].first, sums[k].second, share[k], cv::TM_CCORR);
            share[k].convertTo(share[k], CV_64F);
        }
    }

    const double least = 0.5 * n0;
    res.create(places, CV_32F);
    for (int y = 0; y < places.height; ++y) {
        float* r = res.ptr<float>(y);
        for (int x = 0; x < places.width; ++x) {
            r[x] = 0.0f;
            const double k = n0 - share[0].at<double>(y, x);
            if (k < least)
                continue;
            const double a = si.at<double>(y, x) - share[3].at<double>(y, x);
            const double b = st0 - share[1].at<double>(y, x);
            const double vi = sii.at<double>(y, x) - share[4].at<double>(y, x) - a * a / k;
            const double vt = stt0 - share[2].at<double>(y, x) - b * b / k;
            if (vi < kFlatVariance * k || vt < kFlatVariance * k)
                continue;
            const double v = (sit.at<double>(y, x) - share[5].at<double>(y, x) - a * b / k) / std::sqrt(vi * vt);
            r[x] = float(std::clamp(v, -1.0, 1.0));
        }
    }
}

struct Candidate
{
    double score = -2.0;
    cv::Point2d centre; // reference point found, in the layer's image coordinates
    double angle = 0.0;
};

// The window of size win centred on c of img turned by angle about c (m: the affine map from img
// into the window); zero outside img.
cv::Mat window(const cv::Mat& img, const cv::Mat& m, cv::Point c, double angle, cv::Size win)
{
    cv::Mat w;
    if (angle == 0.0) {
        // A pure integer shift: cut the window out instead of warping.
        w = cv::Mat::zeros(win, CV_8UC1);
        const cv::Rect src(c.x - win.width / 2, c.y - win.height / 2, win.width, win.height);
        const cv::Rect part = src & cv::Rect(0, 0, img.cols, img.rows);
        if (!part.empty())
            img(part).copyTo(w(part - src.tl()));
    } else {
        cv::warpAffine(img, w, m, win, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    }
    return w;
}

// Turns img by angle about c into a window of size win centred on c, correlates the template
// there and maps the best position back into img's coordinates. Pixels of img marked in
// uncovered (if given) do not count, nor window pixels interpolated from them.
Candidate matchAt(const cv::Mat& img, const cv::Mat& uncovered, const cv::Mat& tmpl, const cv::Mat& mask,
                  cv::Point c, double angle, cv::Size win)
{
    Candidate best;
    best.angle = angle;
    if (win.width < tmpl.cols || win.height < tmpl.rows)
        return best;
    cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(c.x), float(c.y)), angle, 1.0);
    m.at<double>(0, 2) += win.width / 2 - c.x;
    m.at<double>(1, 2) += win.height / 2 - c.y;
    const cv::Mat w = window(img, m, c, angle, win);
    cv::Mat wu;
    if (!uncovered.empty()) {
        wu = window(uncovered, m, c, angle, win);
        if (cv::countNonZero(wu) == 0)
            wu.release(); // the window holds none of them
    }
    cv::Mat res;
    if (wu.empty())
        correlate(w, tmpl, mask, res);
    else
        correlateUncovered(w, wu, tmpl, mask, res);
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
    return Find(image, cv::Mat(), x, y, score, angle);
}

bool FindShape::Find(cv::Mat& image, const cv::Mat& covered, int* x, int* y, double* score, double* angle)
{
    if (!valid || image.empty() || image.type() != CV_8UC1)
        return false;
    const cv::Mat& full = pyramid.front();
    if (image.cols < full.cols || image.rows < full.rows)
        return false;
    if (!covered.empty() && (covered.type() != CV_8UC1 || covered.size() != image.size()))
        return false;

    // Layers of the search crop, as many as the template has (and the crop still holds it), and,
    // when part of it holds no picture, of the uncovered pixels: a coarse pixel made partly of
    // uncovered ones is uncovered.
    std::vector<cv::Mat> img(1, image);
    std::vector<cv::Mat> uncovered(1);
    if (!covered.empty() && cv::countNonZero(covered) < int(covered.total()))
        uncovered[0] = (covered == 0);
    while (img.size() < pyramid.size()) {
        cv::Mat next;
        cv::pyrDown(img.back(), next);
        const cv::Mat& t = pyramid[img.size()];
        if (next.cols < t.cols || next.rows < t.rows)
            break;
        cv::Mat nextUncovered;
        if (!uncovered.back().empty()) {
            cv::pyrDown(uncovered.back(), nextUncovered);
            nextUncovered = nextUncovered != 0;
        }
        img.push_back(next);
        uncovered.push_back(nextUncovered);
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
        best = matchAt(ci, uncovered[top], ct, cm, cc, 0.0, ci.size());
    } else {
        const int side = int(std::ceil(std::hypot(ci.cols, ci.rows))) + 2;
        const int n = int(std::ceil(range / step));
        for (int i = -n; i <= n; ++i) {
            const double a = std::clamp(i * step, -double(range), double(range));
            Candidate c = matchAt(ci, uncovered[top], ct, cm, cc, a, cv::Size(side, side));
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
        best = matchAt(img[l], uncovered[l], t, masks[l], c, a0, win);
        if (range > 0) {
            step *= 0.5;
            for (double a : {a0 - step, a0 + step}) {
                if (std::abs(a) > range)
                    continue;
                Candidate cand = matchAt(img[l], uncovered[l], t, masks[l], c, a, win);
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
