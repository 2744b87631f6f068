#ifndef ROISHAPE_H
#define ROISHAPE_H

// What the rectangle and the ring ROI shapes have in common: the display rectangle (pixels of
// the screen-sized camera view) and the image rectangle (frame pixels), the selection, the scale
// factors (display pixels per image pixel) and the handle of the last handle test. A plain
// value, copied and compared with the shape.

#include <QRect>

struct RoiShape
{
    bool IsSelected() const { return selected; }
    void SetSelected(bool on) { selected = on; }
    void setShowA(float sx, float sy)
    {
        scaleX = sx;
        scaleY = sy;
    }
    void GetRectExt(QRect& out) const { out = displayRect; }

    bool operator==(const RoiShape& o) const
    {
        return displayRect == o.displayRect && imageRect == o.imageRect && selected == o.selected
            && scaleX == o.scaleX && scaleY == o.scaleY && activeHandle == o.activeHandle;
    }

    QRect displayRect;       // null (0,0)-(-1,-1) when new
    QRect imageRect;         // derived by the shape's setImageRect
    bool selected = false;
    float scaleX = 1.0f;     // display pixels per image pixel, horizontal
    float scaleY = 1.0f;     // display pixels per image pixel, vertical
    int activeHandle = -1;   // handle found by the last PtInCtrl, -1 none
};

#endif // ROISHAPE_H
