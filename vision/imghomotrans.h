#ifndef IMGHOMOTRANS_H
#define IMGHOMOTRANS_H

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/stitching/detail/matchers.hpp>

#include <vector>

// Aligner of one detection point: warps a frame onto the geometry of the point's template by a
// homography estimated from SIFT matches inside a feature mask.
class ImgHomoTrans
{
public:
    ImgHomoTrans();

    // Sets the template and its feature mask (8-bit, the template's size, or empty for the whole
    // picture). True when the template yields at least minKeypoints keypoints.
    bool setTemplate(const cv::Mat& temp, const cv::Mat& maskImage, int minKeypoints);
    // Features of one image at the working scale (inside the mask when it fits).
    void findFeature(const cv::Mat& image, cv::detail::ImageFeatures& f, int index);
    // Warps src onto the template into dst (src's size, constant border 0). False, with dst not
    // written, when no homography was found. dst must not share memory with src. homography, if
    // given, receives the map from src to dst that was applied (3 x 3, double), or is emptied.
    bool transImageHomo(const cv::Mat& src, cv::Mat& dst, float matchConf, cv::Mat* homography = nullptr);

    cv::Mat mask;                                      // feature mask at the working scale
    std::vector<cv::detail::ImageFeatures> features;   // [0] last frame, [1] template
    float scale = 1.0f;                                // working scale of feature detection

private:
    // Made once and reused: building SIFT and the matcher costs more than a small frame's search.
    cv::Ptr<cv::Feature2D> detector;
    cv::Ptr<cv::detail::BestOf2NearestMatcher> matcher;
    float matcherConf = -1.0f;
};

#endif // IMGHOMOTRANS_H
