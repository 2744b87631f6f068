/*
 * Converts, hit-tests, drags, masks and draws a rectangle ROI. PtInCtrl picks a handle and
 * remembers it, Resize moves the edges that belong to it, and Draw highlights it. Resize changes
 * the display rectangle alone, so setImageRect has to follow before UpdateMask, which takes its
 * size from the image rectangle.
 */
#include "vision/clustomrect.h"

#include <QPainter>
#include <QPen>

#include "vision/miscfunc.h"
#include "vision/roigeometry.h"

using roigeometry::roundEven;

void ClustomRect::setImageRect(QSize screen)
{
    const int x1 = displayRect.left(), y1 = displayRect.top();
    const int x2 = displayRect.right(), y2 = displayRect.bottom();
    const int left = roundEven(static_cast<float>(x1) / scaleX);
    const int top = roundEven(static_cast<float>(y1) / scaleY);
    // Position and size are rounded separately, and the + 1 counts the inclusive right edge:
    // display 10 to 109 at scale 0.5 becomes left 20, width 200.
    const int width = roundEven(static_cast<float>(x2 - x1 + 1) / scaleX);
    const int height = roundEven(static_cast<float>(y2 - y1 + 1) / scaleY);
    imageRect = QRect(left, top, width, height);
    // Keep the rectangle inside the frame so that crops and masks never reach outside it.
    int fw = 0, fh = 0;
    // A rectangle dragged inside out keeps its zero or negative size here, and UpdateMask then
    // returns an empty mask.
    if (width > 0 && height > 0 && roigeometry::frameSize(screen, scaleX, scaleY, &fw, &fh)) {
        const QRect inside = imageRect.intersected(QRect(0, 0, fw, fh));
        // Wholly outside the frame, the rectangle keeps its position but gets size 0, so it too
        // yields no mask.
        imageRect = inside.isEmpty() ? QRect(left, top, 0, 0) : inside;
    }
}

bool ClustomRect::PtInCtrl(QPoint p, int* handle)
{
    // Cleared before the test, so a miss or an unselected shape also removes the old highlight.
    activeHandle = -1;
    int hit = -1;
    if (selected) {
        const int x1 = displayRect.left(), y1 = displayRect.top();
        const int x2 = displayRect.right(), y2 = displayRect.bottom();
        // Corners are tried before edges, because a point near a corner may also lie near an edge.
        if (PointAround(QPoint(x1, y1), p, 20))
            hit = 0;
        else if (PointAround(QPoint(x2, y1), p, 20))
            hit = 2;
        else if (PointAround(QPoint(x1, y2), p, 20))
            hit = 6;
        else if (PointAround(QPoint(x2, y2), p, 20))
            hit = 4;
        else {
            // The edge tolerance grows with the shape: a width of 200 passes 50 for the left and
            // right edges.
            const int tw = (x2 - x1 + 1) / 4;
            const int th = (y2 - y1 + 1) / 4;
            if (LineAround(x1, p.x(), p.y(), y1, y2, tw))
                hit = 7;
            else if (LineAround(x2, p.x(), p.y(), y1, y2, tw))
                hit = 3;
            else if (LineAround(y1, p.y(), p.x(), x1, x2, th))
                hit = 1;
            else if (LineAround(y2, p.y(), p.x(), x1, x2, th))
                hit = 5;
        }
    }
    activeHandle = hit;
    if (handle)
        *handle = hit;
    return hit >= 0;
}

bool ClustomRect::Contains(QPoint p) const
{
    return p.x() >= displayRect.left() - 20 && p.x() <= displayRect.right() + 20
        && p.y() >= displayRect.top() - 20 && p.y() <= displayRect.bottom() + 20;
}

void ClustomRect::Resize(int handle, QPoint from, QPoint to)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    QRect& r = displayRect;
    // Each setter moves one edge and leaves the opposite one in place. The offset is added to the
    // current rectangle, so during a drag `from` must advance with every call: steps to 105 and
    // 110 with `from` left at 100 would move an edge by 15, not 10.
    switch (handle) {
    case 0: r.setLeft(r.left() + dx); r.setTop(r.top() + dy); break;
    case 1: r.setTop(r.top() + dy); break;
    case 2: r.setRight(r.right() + dx); r.setTop(r.top() + dy); break;
    case 3: r.setRight(r.right() + dx); break;
    case 4: r.setRight(r.right() + dx); r.setBottom(r.bottom() + dy); break;
    case 5: r.setBottom(r.bottom() + dy); break;
    case 6: r.setLeft(r.left() + dx); r.setBottom(r.bottom() + dy); break;
    case 7: r.setLeft(r.left() + dx); break;
    default: break;
    }
}

cv::Mat ClustomRect::UpdateMask() const
{
    if (imageRect.width() <= 0 || imageRect.height() <= 0)
        return cv::Mat();
    return cv::Mat(imageRect.height(), imageRect.width(), CV_8UC1, cv::Scalar(255));
}

void ClustomRect::Draw(QPainter& painter) const
{
    painter.save();
    QPen pen = painter.pen();
    pen.setWidth(3);
    if (!selected) {
        painter.setPen(pen);
        painter.drawRect(displayRect);
        painter.restore();
        return;
    }
    const QPoint corner[4] = {displayRect.topLeft(), displayRect.topRight(),
                              displayRect.bottomRight(), displayRect.bottomLeft()};
    for (int i = 0; i < 4; ++i) {
        // Corners run clockwise from the top left, so corner i is handle 2 * i; the edge from
        // corner i to the next is handle 2 * i + 1.
        const bool active = activeHandle >= 0 && activeHandle % 2 == 0 && activeHandle == 2 * i;
        pen.setColor(active ? Qt::yellow : Qt::magenta);
        painter.setPen(pen);
        painter.drawRect(QRect(QPoint(corner[i].x() - 10, corner[i].y() - 10),
                               QPoint(corner[i].x() + 9, corner[i].y() + 9)));
    }
    for (int i = 0; i < 4; ++i) {
        const bool active = activeHandle >= 0 && activeHandle % 2 == 1
            && (activeHandle - 1) / 2 == i;
        pen.setColor(active ? Qt::yellow : Qt::magenta);
        painter.setPen(pen);
        painter.drawLine(corner[i], corner[(i + 1) % 4]);
    }
    painter.restore();
}
