/*
 * Computes, hit-tests, masks and draws a ring ROI. The display centre and radii lead: UpdateRect
 * derives the display square from them, setImageRect the image values, and UpdateMask reads the
 * image values alone. UpdateAll goes the other way, from a display rectangle back to centre and
 * radius. After Resize or UpdateAll the image values are stale until setImageRect runs again.
 */
#include "vision/circle.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "vision/miscfunc.h"
#include "vision/roigeometry.h"

using roigeometry::roundEven;

namespace {

// Averages the radius over both axes, so the ring stays a circle in the image even when the scales
// differ: r 100 at scales 0.5 and 0.4 gives (200 + 250) / 2 = 225.
int imageRadius(int r, float sx, float sy)
{
    return roundEven((static_cast<float>(r) / sx + static_cast<float>(r) / sy) * 0.5f);
}

} // namespace

void Circle::UpdateRect()
{
    displayRect = QRect(cx - r, cy - r, 2 * r, 2 * r);
    // The upper limit comes first, so a negative r still leaves r2 at 0.
    if (r2 > r)
        r2 = r;
    if (r2 < 0)
        r2 = 0;
}

void Circle::UpdateAll()
{
    // The shorter side decides: a 101 x 80 rectangle gives r 40, and the ring keeps the top-left
    // corner.
    r = std::min(displayRect.width() / 2, displayRect.height() / 2);
    cx = displayRect.left() + r;
    cy = displayRect.top() + r;
    UpdateRect();
}

void Circle::setImageRect(QSize screen)
{
    int fw = 0, fh = 0;
    const bool haveFrame = roigeometry::frameSize(screen, scaleX, scaleY, &fw, &fh);
    bool changed = false;
    if (haveFrame) {
        // The centre stays on the screen, as a loaded ring's does.
        const int ox = cx, oy = cy;
        CheckInRange(&cx, 1, screen);
        CheckInRange(&cy, 0, screen);
        changed = ox != cx || oy != cy;
    }
    if (r < 0) {
        r = 0;
        changed = true;
    }
    icx = static_cast<int>(static_cast<float>(cx) / scaleX);
    icy = static_cast<int>(static_cast<float>(cy) / scaleY);
    ir = imageRadius(r, scaleX, scaleY);
    if (haveFrame) {
        icx = roigeometry::clampInt(icx, 0, fw - 1);
        icy = roigeometry::clampInt(icy, 0, fh - 1);
        // The image square covers icx - ir up to but not including icx + ir, so ir may equal fw -
        // icx without leaving the frame.
        const int maxR = std::min(std::min(icx, icy), std::min(fw - icx, fh - icy));
        if (ir > maxR) {
            // Largest display radius whose image square still lies inside the frame.
            const float perPixel = 0.5f * (1.0f / scaleX + 1.0f / scaleY);
            // Starts one above the estimate and steps down until the rounded image radius fits.
            // With both scales 0.5 and maxR 101 it tries 51, which gives 102, then settles on 50,
            // which gives 100.
            int nr = static_cast<int>(static_cast<float>(maxR) / perPixel) + 1;
            while (nr > 0 && imageRadius(nr, scaleX, scaleY) > maxR)
                --nr;
            r = nr;
            changed = true;
            ir = imageRadius(r, scaleX, scaleY);
        }
    }
    // Must precede the ir2 line: UpdateRect may lower r2 to the reduced r, and ir2 is computed
    // from r2.
    if (changed)
        UpdateRect();
    ir2 = std::min(imageRadius(r2, scaleX, scaleY), ir);
    imageRect = QRect(icx - ir, icy - ir, 2 * ir, 2 * ir);
}

bool Circle::PtInCtrl(QPoint p, int* handle)
{
    activeHandle = -1;
    int hit = -1;
    if (selected) {
        const long dx = p.x() - cx, dy = p.y() - cy;
        const long d2 = dx * dx + dy * dy;
        // Compares squared distances, which avoids a root. With centre (200, 200) and r 100, a
        // press at (205, 110) has d2 8125, between 6400 and 14400, and gives handle 1, the top.
        const long lo = static_cast<long>(r - 20) * (r - 20);
        const long hi = static_cast<long>(r + 20) * (r + 20);
        if (d2 >= lo && d2 <= hi) {
            if (std::abs(dx) < 20)
                hit = p.y() <= cy ? 1 : 5;
            else if (std::abs(dy) < 20)
                hit = p.x() >= cx ? 3 : 7;
            else if (dx < 0)
                hit = dy > 0 ? 0 : 6;
            else
                hit = dy > 0 ? 2 : 4;
        }
    }
    activeHandle = hit;
    if (handle)
        *handle = hit;
    return hit >= 0;
}

bool Circle::Contains(QPoint p) const
{
    return p.x() >= displayRect.left() - 20 && p.x() <= displayRect.right() + 20
        && p.y() >= displayRect.top() - 20 && p.y() <= displayRect.bottom() + 20;
}

// Truncates the distance: centre (100, 100) dragged to (130, 140) gives r 50. An inner radius
// above that is cut down too and does not come back when the ring grows again.
void Circle::Resize(int /*handle*/, QPoint /*from*/, QPoint to)
{
    const float dx = static_cast<float>(to.x() - cx);
    const float dy = static_cast<float>(to.y() - cy);
    r = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    UpdateRect();
}

cv::Mat Circle::UpdateMask() const
{
    if (ir <= 0)
        return cv::Mat();
    const int side = 2 * ir;
    cv::Mat mask(side, side, CV_8UC1, cv::Scalar(0));
    const long outer = static_cast<long>(ir) * ir;
    const long inner = static_cast<long>(ir2) * ir2;
    for (int i = 0; i < side; ++i) {
        uchar* row = mask.ptr<uchar>(i);
        const long dy = i - ir;
        for (int j = 0; j < side; ++j) {
            // Distances are taken from pixel (ir, ir), so with ir 2 the first row and column stay
            // 0, since d2 is at least 4 there.
            const long dx = j - ir;
            const long d2 = dx * dx + dy * dy;
            if (inner <= d2 && d2 < outer)
                row[j] = 255;
        }
    }
    return mask;
}

void Circle::Draw(QPainter& painter) const
{
    painter.save();
    QPen pen = painter.pen();
    pen.setWidth(3);
    if (selected) {
        const QPoint handle[4] = {QPoint(cx, displayRect.top()), QPoint(displayRect.right(), cy),
                                  QPoint(cx, displayRect.bottom()), QPoint(displayRect.left(), cy)};
        for (int i = 0; i < 4; ++i) {
            // Odd handles 1, 3, 5 and 7 map to squares 0 to 3: top, right, bottom, left. A
            // diagonal hit highlights none.
            const bool active = activeHandle >= 0 && activeHandle % 2 == 1
                && (activeHandle - 1) / 2 == i;
            pen.setColor(active ? Qt::yellow : Qt::magenta);
            painter.setPen(pen);
            painter.drawRect(QRect(QPoint(handle[i].x() - 10, handle[i].y() - 10),
                                   QPoint(handle[i].x() + 9, handle[i].y() + 9)));
        }
        pen.setColor(Qt::magenta);
    }
    painter.setPen(pen);
    painter.drawEllipse(displayRect);
    pen.setColor(Qt::yellow);
    painter.setPen(pen);
    painter.drawEllipse(QRect(cx - r2, cy - r2, 2 * r2, 2 * r2));
    painter.restore();
}

bool Circle::operator==(const Circle& o) const
{
    return RoiShape::operator==(o) && cx == o.cx && cy == o.cy && r == o.r && r2 == o.r2 && icx == o.icx
        && icy == o.icy && ir == o.ir && ir2 == o.ir2;
}
