#ifndef CLUSTOMRECT_H
#define CLUSTOMRECT_H

// Rectangle ROI shape. Display coordinates are pixels of the screen-sized camera view (the
// screen handed to setImageRect); image coordinates are frame pixels; a scale factor per axis
// gives display pixels per image pixel (RoiShape). Rectangles are inclusive (right = left +
// width - 1). A plain value: copy and compare it freely.

#include <QRect>
#include <QPoint>
#include <QSize>
#include <opencv2/core.hpp>

#include "vision/roishape.h"

class QPainter;

class ClustomRect : public RoiShape
{
public:
    // Image rectangle from the display rectangle and the scale factors, kept inside the frame
    // that the screen and the factors imply.
    void setImageRect(QSize screen);
    // Handle test (0..7 clockwise from the top-left corner, -1 none); only a selected shape has
    // handles. Stores the handle in activeHandle and through handle (when not null).
    bool PtInCtrl(QPoint p, int* handle);
    // Area test: the display rectangle grown by 20 px on every side.
    bool Contains(QPoint p) const;
    // Moves the dragged handle by to - from; no normalising, no clamping.
    void Resize(int handle, QPoint from, QPoint to);
    // Mask of the image rectangle's size, all 255 (empty when the rectangle is empty).
    cv::Mat UpdateMask() const;
    void Draw(QPainter& painter) const;

    bool operator==(const ClustomRect& o) const { return RoiShape::operator==(o); }
    bool operator!=(const ClustomRect& o) const { return !(*this == o); }
};

#endif // CLUSTOMRECT_H
