#ifndef DEFECTSCENE_H
#define DEFECTSCENE_H

// A part as a file camera sees it, with or without a defect, and what tells them apart: the
// good frame as template 0 and one spot ROI on the plain left part of each detection point. A
// good frame is OK, a defective one (a large dark area over the left part) NG. Shared by the
// tests that run moulding cycles, installed or in the test program.

#include "installedsetup.h"

#include <QDir>
#include <QFile>
#include <QRect>
#include <QString>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <functional>

namespace defectscene {

constexpr int kW = 320;
constexpr int kH = 256;

// A plain grey left part and a textured right part (for the positioning).
inline cv::Mat goodFrame()
{
    cv::Mat base(kH, kW, CV_8UC1, cv::Scalar(128));
    cv::RNG rng(77);
    for (int i = 0; i < 40; ++i)
        cv::circle(base, cv::Point(rng.uniform(210, 300), rng.uniform(30, 110)), rng.uniform(4, 9),
                   cv::Scalar(rng.uniform(0, 256)), cv::FILLED);
    return base;
}

inline cv::Mat frame(bool defect)
{
    cv::Mat img = goodFrame();
    if (defect)
        img(cv::Rect(0, 0, 180, 200)).setTo(0);
    return img;
}

// The camera folder's frame.png, replaced in one step (the camera re-reads it when it changes).
inline bool writePicture(const QString& cameraFolder, const cv::Mat& picture)
{
    QDir().mkpath(cameraFolder);
    const QString tmp = cameraFolder + "/next.png";
    if (!cv::imwrite(tmp.toStdString(), picture))
        return false;
    QFile::remove(cameraFolder + "/frame.png");
    return QFile::rename(tmp, cameraFolder + "/frame.png");
}

inline bool writeFrame(const QString& cameraFolder, bool defect)
{
    return writePicture(cameraFolder, frame(defect));
}

// Template 0 (the good frame) and one spot ROI on the left part of points 0 and 1 of the first
// `cameras` cameras, in the application directory appDir; extra may add to each model.
inline bool addSpotRois(const QString& appDir, int cameras, const std::function<void(CammerSingleton&)>& extra = {})
{
    return ::addSpotRois(appDir, cameras, goodFrame(), QRect(QPoint(20, 20), QPoint(100, 100)), extra);
}

} // namespace defectscene

#endif // DEFECTSCENE_H
