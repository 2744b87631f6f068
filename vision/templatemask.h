#ifndef TEMPLATEMASK_H
#define TEMPLATEMASK_H

#include <opencv2/core.hpp>

// The working mask of a template matcher of w x h pixels: every pixel when m is empty,
// otherwise the non-zero pixels of m, which must be an 8-bit mask of the same size.
// Returns false (mask untouched) for a bad size or mask.
inline bool makeTemplateMask(int w, int h, const cv::Mat& m, cv::Mat& mask)
{
    if (w <= 0 || h <= 0)
        return false;
    if (!m.empty() && (m.type() != CV_8UC1 || m.cols != w || m.rows != h))
        return false;
    if (m.empty())
        mask = cv::Mat(h, w, CV_8UC1, cv::Scalar(255));
    else
        cv::compare(m, 0, mask, cv::CMP_NE);
    return true;
}

#endif // TEMPLATEMASK_H
