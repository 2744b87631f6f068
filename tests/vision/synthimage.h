#ifndef TESTS_CAMERA_SYNTHIMAGE_H
#define TESTS_CAMERA_SYNTHIMAGE_H

// Synthetic grey pictures for the vision tests: a "moulded part" of random rectangles, discs and
// lines on a mid-grey background, the same for the same seed.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

inline cv::Mat SynthPart(cv::Size size, unsigned seed, int shapes = 120)
{
    cv::RNG rng(seed);
    cv::Mat img(size, CV_8UC1, cv::Scalar(110));
    for (int i = 0; i < shapes; ++i) {
        const cv::Point p(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const int r = rng.uniform(4, std::max(6, std::min(size.width, size.height) / 12));
        const cv::Scalar grey(rng.uniform(0, 256));
        switch (rng.uniform(0, 3)) {
        case 0:
            cv::rectangle(img, cv::Rect(p.x, p.y, r * 2, r + 3), grey, cv::FILLED);
            break;
        case 1:
            cv::circle(img, p, r, grey, cv::FILLED, cv::LINE_AA);
            break;
        default:
            cv::line(img, p, p + cv::Point(rng.uniform(-3 * r, 3 * r), rng.uniform(-3 * r, 3 * r)), grey, 2,
                     cv::LINE_AA);
        }
    }
    cv::GaussianBlur(img, img, cv::Size(3, 3), 0.8);
    return img;
}

// The picture turned by angle degrees (counter-clockwise on screen) about centre and then
// moved by shift; uncovered pixels 0.
inline cv::Mat TurnAndMove(const cv::Mat& src, cv::Point2f centre, double angle, cv::Point shift)
{
    cv::Mat m = cv::getRotationMatrix2D(centre, angle, 1.0);
    m.at<double>(0, 2) += shift.x;
    m.at<double>(1, 2) += shift.y;
    cv::Mat out;
    cv::warpAffine(src, out, m, src.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    return out;
}

// Mean absolute grey difference of two pictures inside rect.
inline double MeanDiff(const cv::Mat& a, const cv::Mat& b, cv::Rect rect)
{
    cv::Mat d;
    cv::absdiff(a(rect), b(rect), d);
    return cv::mean(d)[0];
}

#endif // TESTS_CAMERA_SYNTHIMAGE_H
