/*
 * Checks an image pixel by pixel against a grey band learned from templates. AddTemp() folds each
 * template into a running darkest and brightest picture, Train() widens these into the bounds low
 * and high, and Match() marks masked pixels outside them. Create() must come first, since it sets
 * the size that templates and images must have.
 */
#include "vision/graymatch.h"

#include "vision/templatemask.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

GrayMatch::GrayMatch() = default;

int GrayMatch::Tolerance(int sensitivity, int amplify)
{
    const int s = std::clamp(sensitivity, 0, 255);
    const int a = std::clamp(amplify, 0, 4);
    const int base = (255 - s) * 40 / 255 + 4; // 44 at sensitivity 0, 4 at 255
    // Sensitivity 128 gives a base of 127 * 40 / 255 + 4 = 23, and amplify 1 makes it 23 * 3 / 2 =
    // 34, both divisions rounding down.
    return base * (2 + a) / 2;                 // amplify 4 triples it
}

bool GrayMatch::Create(int w, int h, const cv::Mat& m, int)
{
    Clear();
    if (!makeTemplateMask(w, h, m, mask))
        return false;
    width = w;
    height = h;
    return true;
}

bool GrayMatch::AddTemp(const cv::Mat& temp)
{
    if (width <= 0 || temp.type() != CV_8UC1 || temp.cols != width || temp.rows != height)
        return false;
    if (templateCount == 0) {
        temp.copyTo(darkest);
        temp.copyTo(brightest);
    } else {
        cv::min(darkest, temp, darkest);
        cv::max(brightest, temp, brightest);
    }
    ++templateCount;
    // The bounds no longer reflect all templates, so Match() returns -1 until Train() runs again.
    valid = false;
    return true;
}

bool GrayMatch::Train(int sensitivity, int amplify, int, int)
{
    valid = false;
    if (templateCount == 0)
        return false;
    const int tol = Tolerance(sensitivity, amplify);
    const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
    // Taking the 3x3 minimum here and maximum below lets an edge shift by one pixel without being
    // marked.
    cv::erode(darkest, low, k, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    cv::dilate(brightest, high, k, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    cv::subtract(low, cv::Scalar(tol), low);  // saturates at 0
    cv::add(high, cv::Scalar(tol), high);     // saturates at 255
    valid = true;
    return true;
}

int GrayMatch::Match(const cv::Mat& image, cv::Mat& out)
{
    if (!valid || image.type() != CV_8UC1 || image.cols != width || image.rows != height)
        return -1;
    if (out.type() != CV_8UC1 || out.cols != width || out.rows != height)
        out = cv::Mat::zeros(height, width, CV_8UC1);
    cv::Mat inside;
    cv::inRange(image, low, high, inside);
    cv::bitwise_not(inside, out, mask); // only masked pixels are written
    return cv::countNonZero(out);
}

void GrayMatch::Clear()
{
    width = height = templateCount = 0;
    valid = false;
    mask.release();
    darkest.release();
    brightest.release();
    low.release();
    high.release();
}
