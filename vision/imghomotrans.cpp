#include "vision/imghomotrans.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kWorkPixels = 500000.0; // feature detection works on about this many pixels

// The part of the working image that SIFT has to see for the features inside the mask: the mask's
// bounding box, widened by a margin for the blurs around its edge, with its top-left corner on a
// multiple of 64 so that every octave of the pyramid samples the same pixels as on the whole
// image. The features found there are those of the whole image inside the mask (but for a few
// coarse ones right at the mask's edge), for a fraction of the work when the mask is small.
cv::Rect featureArea(const cv::Mat& mask)
{
    constexpr int kMargin = 32;
    constexpr int kGrid = 64;
    const cv::Rect box = cv::boundingRect(mask);
    if (box.empty())
        return cv::Rect(0, 0, mask.cols, mask.rows);
    const int x0 = std::max(0, box.x - kMargin) / kGrid * kGrid;
    const int y0 = std::max(0, box.y - kMargin) / kGrid * kGrid;
    const int x1 = std::min(mask.cols, box.br().x + kMargin);
    const int y1 = std::min(mask.rows, box.br().y + kMargin);
    return cv::Rect(x0, y0, x1 - x0, y1 - y0);
}
} // namespace

ImgHomoTrans::ImgHomoTrans() : features(2)
{
}

bool ImgHomoTrans::setTemplate(const cv::Mat& temp, const cv::Mat& maskImage, int minKeypoints)
{
    features.resize(2);
    const float area = float(temp.rows) * float(temp.cols);
    if (area == 0.0f)
        return false;
    scale = std::min(float(std::sqrt(kWorkPixels / area)), 1.0f);
    if (!maskImage.empty()) {
        if (maskImage.type() != CV_8UC1 || maskImage.size() != temp.size())
            return false;
        if (scale == 1.0f)
            mask = maskImage.clone();
        else
            cv::resize(maskImage, mask, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);
    } else {
        mask = cv::Mat();
    }
    findFeature(temp, features[1], 1);
    return int(features[1].keypoints.size()) >= minKeypoints;
}

void ImgHomoTrans::findFeature(const cv::Mat& image, cv::detail::ImageFeatures& f, int index)
{
    if (image.empty())
        return;
    if (!detector)
        detector = cv::SIFT::create(0, 3, 0.04, 10.0, 1.6);
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else
        grey = image;
    cv::Mat work;
    if (scale == 1.0f)
        work = grey;
    else
        cv::resize(grey, work, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);
    if (!mask.empty() && mask.type() == CV_8UC1 && mask.size() == work.size()) {
        const cv::Rect area = featureArea(mask);
        cv::detail::computeImageFeatures(detector, work(area), f, mask(area));
        for (cv::KeyPoint& k : f.keypoints)
            k.pt += cv::Point2f(float(area.x), float(area.y));
        f.img_size = work.size();
    } else {
        cv::detail::computeImageFeatures(detector, work, f);
    }
    f.img_idx = index;
}

bool ImgHomoTrans::transImageHomo(const cv::Mat& src, cv::Mat& dst, float matchConf, cv::Mat* homography)
{
    if (homography)
        homography->release();
    if (src.empty())
        return false;
    features.resize(2);
    findFeature(src, features[0], 0);
    // No features on one side (no template yet, a blank frame): nothing can match.
    if (features[0].descriptors.empty() || features[1].descriptors.empty())
        return false;
    if (!matcher || matcherConf != matchConf) {
        matcher = cv::makePtr<cv::detail::BestOf2NearestMatcher>(false, matchConf, 6, 6);
        matcherConf = matchConf;
    }
    cv::detail::MatchesInfo info;
    (*matcher)(features[0], features[1], info);
    matcher->collectGarbage();

    std::vector<cv::Point2f> framePts, templatePts;
    framePts.reserve(info.matches.size());
    templatePts.reserve(info.matches.size());
    for (const cv::DMatch& m : info.matches) {
        const cv::Point2f q = features[0].keypoints[m.queryIdx].pt;
        const cv::Point2f t = features[1].keypoints[m.trainIdx].pt;
        framePts.emplace_back(q.x / scale, q.y / scale);
        templatePts.emplace_back(t.x / scale, t.y / scale);
    }
    if (framePts.size() < 4)
        return false;
    const cv::Mat h = cv::findHomography(framePts, templatePts, cv::RANSAC, 3.0, cv::noArray(), 2000, 0.995);
    if (h.empty())
        return false;
    cv::warpPerspective(src, dst, h, src.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    if (homography)
        *homography = h;
    return true;
}
