#include "OlmCameraCore/cameraimage.h"

#include <QDebug>
#include <QJsonValue>

#include <opencv2/imgproc.hpp>

CameraImage::CameraImage() = default;

CameraImage::~CameraImage() = default;

void CameraImage::setMediaType(QJsonObject head)
{
    const QJsonValue v = head.value(QStringLiteral("mediaType"));
    if (v.isUndefined())
        return;
    mediaType = v.toInt(0);
}

void CameraImage::tranImageType(cv::Mat src, cv::Mat& dst)
{
    // The conversion asserts on any other shape; a picture from the wire is checked first.
    if (src.empty()) {
        dst.release();
        return;
    }
    if (src.type() != CV_8UC1 || src.cols % 2 != 0 || src.rows % 3 != 0) {
        qInfo().noquote() << "kvnbug:" << "picture of" << src.cols << "x" << src.rows << "type" << src.type()
                          << "is no YUV 4:2:0 buffer, not converted";
        dst.release();
        return;
    }
    cv::cvtColor(src, dst, cv::COLOR_YUV2GRAY_420);
}

namespace {

// The pixels of a shared image stay with it: its cv::Mat header holds them until the QImage and
// every copy of it have gone.
void releaseMat(void* info)
{
    delete static_cast<cv::Mat*>(info);
}

QImage sharedImage(const cv::Mat& image, QImage::Format format)
{
    auto* keep = new cv::Mat(image);
    return QImage(keep->data, keep->cols, keep->rows, int(keep->step), format, releaseMat, keep);
}

} // namespace

QImage Mat2QImage(const cv::Mat& image)
{
    if (image.empty())
        return QImage();
    switch (image.type()) {
    case CV_8UC3:
        return QImage(image.data, image.cols, image.rows, int(image.step), QImage::Format_RGB888).rgbSwapped();
    case CV_8UC4:
        return sharedImage(image, QImage::Format_ARGB32);
    case CV_8UC1:
        return sharedImage(image, QImage::Format_Grayscale8);
    default:
        qDebug("ERROR: Mat could not be converted to QImage.");
        return QImage();
    }
}
