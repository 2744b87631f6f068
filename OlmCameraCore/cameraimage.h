#ifndef CAMERAIMAGE_H
#define CAMERAIMAGE_H

#include <QImage>
#include <QJsonObject>

#include <opencv2/core.hpp>

// The media type of a networked camera's pictures (member "mediaType" of a picture head) and
// the conversion of its YUV 4:2:0 pictures into grey images.
class CameraImage
{
public:
    // Media types a camera names in its picture heads.
    enum MediaType : qint32 {
        MediaGray = 1,   // 8-bit, one channel
        MediaBgr = 2,    // 8-bit, three channels, blue first
        MediaYuv420 = 3, // I420: one 8-bit channel of 3/2 times the picture's height
    };

    CameraImage();
    ~CameraImage();

    // mediaType = head's "mediaType" as an int (0 when it is no number); nothing without it.
    void setMediaType(QJsonObject head);
    // dst = the luminance plane of src, a one-channel 8-bit YUV 4:2:0 buffer (even width,
    // height a multiple of 3). A buffer of any other shape leaves dst empty.
    void tranImageType(cv::Mat src, cv::Mat& dst);

    qint32 mediaType = 0;
};

// A QImage over an OpenCV image: 8-bit BGR gives an RGB copy; 8-bit grey and 8-bit four-channel
// images share the pixels, which stay alive as long as the QImage does. Other types: a null
// image and a debug message.
QImage Mat2QImage(const cv::Mat& image);

#endif // CAMERAIMAGE_H
