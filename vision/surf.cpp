/*
 * Scores how alike an 8-bit crop and a set of stored templates are, by correlating normalised
 * pixels under one mask. Create comes first, as it discards the earlier model; AddTemp stores each
 * template already normalised, and Train makes the model valid. AddTemp makes it invalid again, so
 * Train has to follow the last template before Match can score.
 */
#include "vision/surf.h"

#include "vision/templatemask.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {
// Standard deviation below which a picture counts as flat (no structure to correlate).
constexpr double kFlatDeviation = 1.0;
// Normalised difference above which a pixel is marked.
constexpr double kMarkDifference = 3.0;
}

SURF::SURF() = default;

bool SURF::Create(int w, int h, const cv::Mat& m)
{
    Clear();
    if (!makeTemplateMask(w, h, m, mask))
        return false;
    width = w;
    height = h;
    usable = cv::countNonZero(mask);
    return true;
}

bool SURF::Normalise(const cv::Mat& image, Normalised& n) const
{
    cv::Scalar mean, dev;
    cv::meanStdDev(image, mean, dev, mask);
    n.mean = mean[0];
    n.deviation = dev[0];
    image.convertTo(n.z, CV_32F);
    cv::subtract(n.z, cv::Scalar(n.mean), n.z);
    // A flat picture only has its mean removed; dividing by a deviation near 0 would blow its
    // noise up into structure.
    if (n.deviation >= kFlatDeviation)
        n.z *= 1.0 / n.deviation;
    // Zeros outside the mask add nothing to the dot product in Match, which therefore sums over
    // usable pixels only.
    n.z.setTo(0, mask == 0);
    return true;
}

bool SURF::AddTemp(const cv::Mat& temp, int, int, int score)
{
    if (width <= 0 || temp.type() != CV_8UC1 || temp.cols != width || temp.rows != height)
        return false;
    Normalised n;
    Normalise(temp, n);
    templates.push_back(std::move(n));
    // One score serves the whole model: that of the template added last.
    minScore = score;
    valid = false;
    return true;
}

bool SURF::Train(int, int, int, int)
{
    valid = !templates.empty() && usable > 0;
    return valid;
}

float SURF::Match(cv::Mat& image, cv::Mat& out)
{
    if (!valid || image.type() != CV_8UC1 || image.cols != width || image.rows != height)
        return 0.0f;
    if (out.type() != CV_8UC1 || out.cols != width || out.rows != height)
        out = cv::Mat::zeros(height, width, CV_8UC1);

    Normalised crop;
    Normalise(image, crop);
    const bool cropFlat = crop.deviation < kFlatDeviation;

    double best = -1.0;
    const Normalised* bestTemplate = nullptr;
    for (const Normalised& t : templates) {
        double score;
        const bool tFlat = t.deviation < kFlatDeviation;
        // Two flat pictures with means 120 and 100 score 1 - 20 / 100 = 0.8, returned as 80.
        if (cropFlat || tFlat)
            score = (cropFlat && tFlat) ? std::max(0.0, 1.0 - std::abs(crop.mean - t.mean) / 100.0) : 0.0;
        else
            score = crop.z.dot(t.z) / usable; // correlation coefficient over the usable pixels
        if (score > best) {
            best = score;
            bestTemplate = &t;
        }
    }
    if (bestTemplate && !cropFlat && bestTemplate->deviation >= kFlatDeviation) {
        cv::Mat diff;
        cv::absdiff(crop.z, bestTemplate->z, diff);
        cv::Mat marked = diff > kMarkDifference; // 0 outside the mask, where both are 0
        // Writes the marked pixels only, so marks already in a fitting out buffer stay.
        marked.copyTo(out, marked);
    }
    // Rounded to thousandths so that an identical crop scores exactly 100, not 99.99...
    return static_cast<float>(std::round(std::clamp(best, 0.0, 1.0) * 100000.0) / 1000.0);
}

void SURF::Clear()
{
    width = height = minScore = usable = 0;
    valid = false;
    mask.release();
    templates.clear();
}
