#ifndef MISCFUNC_H
#define MISCFUNC_H

// Stateless helpers on raw frame buffers, OpenCV matrices and screen coordinates, shared by the
// detection engine, the ROI shapes, the ROI model and the camera view. Everything runs in the
// caller's thread.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <opencv2/core.hpp>

typedef unsigned char uchar;

// Grey weights as integer table: entry k*256+i = trunc(i * w_k * 1024), w = 0.299, 0.587, 0.114.
extern const int gaRGB2Gray[768];

// --- In use -----------------------------------------------------------------------------------

// Moves an 8-bit single-channel image right by dx and down by dy; uncovered pixels become 0.
// dst is (re)made with src's size and type when it does not have them.
void MoveImage(cv::Mat src, cv::Mat& dst, int dx, int dy);
// Shifts and then rotates (degrees, positive = counter-clockwise on screen) about centre, on a
// copy padded with a zero border; dst receives an image of src's size.
void TransformImage(cv::Mat src, cv::Mat& dst, cv::Point shift, cv::Point centre, double angle);

// 32-bit colour pixels (bits 0..7 red, 8..15 green, 16..23 blue) to 8-bit grey.
void RGBA2Gray(uchar* gray, int* rgba, int width, int height);
void RGB2Gray(uchar* gray, int* rgba, int width, int height);
// 32-bit colour pixels to hue bytes 0..254.
void RGBA2Hue(uchar* hue, int* rgba, int width, int height);
uchar RGB2HueByte(uchar r, uchar g, uchar b);
// Grey bytes to 32-bit pixels g * 0x010101.
void Gray2RGBA(uchar* gray, int* rgba, int width, int height);
void Gray2RGB(uchar* gray, int* rgba, int width, int height);

// Touch tolerances; the tolerance is kept within 3..50.
bool PointAround(QPoint a, QPoint b, int tolerance);
bool LineAround(int a, int b, int tolerance);
bool LineAround(int a, int b, int c, int low, int high, int tolerance);

// Keep display coordinates inside the screen: 3 .. size - 3 (horizontal: the width, else the
// height). keepSize moves a rectangle back without changing its size where it can; else each
// edge is clamped on its own.
void CheckInRange(int* value, int horizontal, QSize screen);
void CheckInRange(QRect* rect, QSize screen, bool keepSize);

// --- Further converters and utilities ---------------------------------------------------------

void Threshold(const cv::Mat& src, const cv::Mat& mask, cv::Mat dst, int low, int high);
void Bayer2RGBA(const uchar* raw, uchar* rgba, int width, int height);
void BorderBayer2RGBA(const uchar* row, const uchar* neighbourRow, uchar* out, int width, int phase,
                      int swap);
void Gray24To8(uchar* dst, uchar* src, int width, int height);
void RGB2RGBA(uchar* dst, uchar* src, int width, int height);
void ExtractRGBA(uchar* p0, uchar* p1, uchar* p2, uchar* rgba, int width, int height);
void GenRGBA(uchar* p0, uchar* p1, uchar* p2, uchar* rgba, int width, int height);
void yuv420sp2rgb(cv::Mat yuv, uchar* dst);
void yuv420sp2rgba(cv::Mat yuv, uchar* dst);
void yuv420sp2gray(cv::Mat yuv, uchar* dst);
bool YV12_to_Gray(uchar* src, uchar* dst, int width, int height, bool unused, bool flip);
bool YV12_to_RGB24(uchar* src, uchar* dst, int width, int height, bool unused, bool flip);
bool YV12_to_RGB32(uchar* src, uchar* dst, int width, int height, bool unused, bool flip);
bool checkDevelop(QString text);
void GenRGB2Gray();

#endif // MISCFUNC_H
