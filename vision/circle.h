#ifndef CIRCLE_H
#define CIRCLE_H

// Ring ROI shape: an outer circle with a concentric inner circle cut out. Display and image
// geometry as for ClustomRect. A plain value: copy and compare it freely.

#include <QRect>
#include <QPoint>
#include <QSize>
#include <opencv2/core.hpp>

#include "vision/roishape.h"

class QPainter;

class Circle : public RoiShape
{
public:
    // Image centre, radii and square from the display values. The centre is kept on the screen
    // and the outer radius is reduced (display and image) until the image square lies inside the
    // frame that the screen and the scale factors imply, so masks and crops never reach outside
    // the image.
    void setImageRect(QSize screen);
    // Handle test on the outer circle's +/-20 px band; only a selected ring has handles.
    bool PtInCtrl(QPoint p, int* handle);
    bool Contains(QPoint p) const;
    // Outer radius := distance from the centre to `to`; handle and `from` are not used.
    void Resize(int handle, QPoint from, QPoint to);
    // Square mask of 2*ir: 255 where ir2^2 <= d^2 < ir^2 (empty when ir <= 0).
    cv::Mat UpdateMask() const;
    void Draw(QPainter& painter) const;
    // Display square from centre and outer radius; inner radius kept within 0..r.
    void UpdateRect();
    // Largest ring whose square starts at the display rectangle's top-left corner.
    void UpdateAll();

    bool operator==(const Circle& o) const;
    bool operator!=(const Circle& o) const { return !(*this == o); }

    // displayRect: the square bounding the outer circle; imageRect: the same square in image
    // coordinates.
    int cx = 0, cy = 0, r = 0, r2 = 0;       // display centre, outer and inner radius
    int icx = 0, icy = 0, ir = 0, ir2 = 0;   // image centre, outer and inner radius
};

#endif // CIRCLE_H
