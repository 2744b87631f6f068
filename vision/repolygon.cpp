/*
 * Holds a polygon ROI as display points and as image points, and rasterises the image points into
 * a byte mask. The display points are the source: setImageRect divides them by the factors that
 * setShowA stored, keeps both sets in range and ends with BoundingRect, whose rectangles feed
 * Contains and UpdateMask. SetPoints and Resize leave the rectangles as they were, so hit tests
 * and masks use the old extents until setImageRect or BoundingRect runs.
 */
#include "vision/repolygon.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "vision/miscfunc.h"
#include "vision/roigeometry.h"

using roigeometry::roundEven;

namespace {

// Rounds the quotient towards minus infinity, where C++ division cuts towards zero: -7 / 2 gives
// -3 with a remainder of unlike sign to den, so the result becomes -4. Without this, crossings on
// edges that run leftwards could land one column too far right. den must not be 0; the caller
// skips horizontal edges first.
int64_t floorDiv(int64_t num, int64_t den)
{
    int64_t q = num / den;
    if (num % den != 0 && ((num < 0) != (den < 0)))
        --q;
    return q;
}

} // namespace

cv::Mat PolygonInteriorMask(const QVector<QPoint>& pts, const QRect& rect)
{
    const int width = rect.width();
    const int height = rect.height();
    // Points that all share one column or row give a rectangle of width or height 0, and so an
    // empty Mat instead of a zeroed one.
    if (width <= 0 || height <= 0)
        return cv::Mat();
    cv::Mat mask(height, width, CV_8UC1, cv::Scalar(0));
    const int n = pts.size();
    if (n < 3)
        return mask;
    const int left = rect.left(), top = rect.top();
    const int bottom = top + height - 1, right = left + width - 1;

    // Odd-even rule on the pixel centres: an edge crosses row y when one end lies at or above y
    // and the other below it (half-open); a pixel is inside when an odd number of crossings lie
    // left of it. Each crossing toggles the parity from the first column strictly right of it;
    // the toggles are collected in the mask bytes themselves and then summed along each row.
    for (int i = 0; i < n; ++i) {
        // Edge i starts at the point before it; for i = 0 that is the last point, which closes the
        // polygon.
        const QPoint a = pts[(i + n - 1) % n];
        const QPoint b = pts[i];
        if (a.y() == b.y())
            continue;
        // The row of the lower end is left out: an edge from y = 2 to y = 5 crosses rows 2, 3 and
        // 4. A vertex where the outline carries on downwards is thus counted by one of its two
        // edges, not by both, which would cancel out.
        const int y0 = std::max(std::min(a.y(), b.y()), top);
        const int y1 = std::min(std::max(a.y(), b.y()) - 1, bottom);
        const int64_t den = b.y() - a.y();
        const int64_t ex = b.x() - a.x();
        for (int y = y0; y <= y1; ++y) {
            // From (0,0) to (3,2), row 1 is crossed at x = 1.5: c is 1 and the toggle goes to
            // column 2. A crossing exactly at x = 1 gives the same column, since pixel 1 is then
            // not strictly right of it.
            const int64_t c = a.x() + floorDiv(static_cast<int64_t>(y - a.y()) * ex, den);
            int64_t s = c + 1 - left;
            if (s >= width)
                continue;   // no pixel of the mask lies right of this crossing
            // A crossing left of the mask still flips the whole row, so it is moved to column 0
            // instead of being dropped.
            if (s < 0)
                s = 0;
            mask.ptr<uchar>(y - top)[s] ^= 1;
        }
    }
    for (int r = 0; r < height; ++r) {
        uchar* m = mask.ptr<uchar>(r);
        uchar parity = 0;
        for (int c = 0; c < width; ++c) {
            // Running parity along the row: toggles 0 1 0 0 1 0 become 0 255 255 255 0 0. The
            // toggle must be read before its byte is overwritten.
            parity ^= m[c];
            m[c] = parity ? 255 : 0;
        }
    }

    // Pixels lying exactly on an edge are outside.
    for (int i = 0; i < n; ++i) {
        const QPoint a = pts[(i + n - 1) % n];
        const QPoint b = pts[i];
        if (a.y() == b.y()) {
            if (a.y() < top || a.y() > bottom)
                continue;
            const int x0 = std::max(std::min(a.x(), b.x()), left);
            const int x1 = std::min(std::max(a.x(), b.x()), right);
            uchar* m = mask.ptr<uchar>(a.y() - top);
            for (int x = x0; x <= x1; ++x)
                m[x - left] = 0;
            continue;
        }
        const int y0 = std::max(std::min(a.y(), b.y()), top);
        // Unlike the first pass this one includes the lower end's row, so that both end points of
        // the edge are cleared.
        const int y1 = std::min(std::max(a.y(), b.y()), bottom);
        const int64_t den = b.y() - a.y();
        const int64_t ex = b.x() - a.x();
        for (int y = y0; y <= y1; ++y) {
            const int64_t num = static_cast<int64_t>(y - a.y()) * ex;
            // Only rows where the edge meets a pixel centre count: from (0,0) to (3,2), row 1
            // leaves 3 % 2 = 1 and is skipped, while rows 0 and 2 clear x = 0 and x = 3.
            if (num % den != 0)
                continue;
            const int64_t x = a.x() + num / den;
            if (x >= left && x <= right)
                mask.ptr<uchar>(y - top)[x - left] = 0;
        }
    }
    return mask;
}

RePolygon::RePolygon()
    : displayPoints(), imagePoints(), displayRect(), imageRect(), selected(false),
      freehand(false), scaleX(1.0f), scaleY(1.0f), activeHandle(-1)
{
}

// A null pointer or a count of 0 or less gives an empty polygon. Image points and rectangles stay
// empty until setImageRect.
RePolygon::RePolygon(int n, const QPoint* points) : RePolygon()
{
    n = std::max(0, std::min(n, kMaxPoints));
    if (points && n > 0) {
        displayPoints.reserve(n);
        for (int i = 0; i < n; ++i)
            displayPoints.append(points[i]);
    }
}

void RePolygon::SetPoints(const QVector<QPoint>& points)
{
    displayPoints = points.size() > kMaxPoints ? points.mid(0, kMaxPoints) : points;
}

void RePolygon::setShowA(float sx, float sy)
{
    scaleX = sx;
    scaleY = sy;
}

void RePolygon::setImageRect(QSize screen)
{
    int fw = 0, fh = 0;
    const bool haveFrame = roigeometry::frameSize(screen, scaleX, scaleY, &fw, &fh);
    const int n = displayPoints.size();
    if (haveFrame) {
        // Points drawn freehand may leave the screen; keep them where a loaded polygon's are.
        const QVector<QPoint>& cp = displayPoints;
        for (int i = 0; i < n; ++i) {
            int x = cp[i].x(), y = cp[i].y();
            CheckInRange(&x, 1, screen);
            CheckInRange(&y, 0, screen);
            // Written only on a change: reading through the const reference does not detach the
            // shared vector, whereas this non-const access does.
            if (x != cp[i].x() || y != cp[i].y())
                displayPoints[i] = QPoint(x, y);
        }
    }
    QVector<QPoint> img(n);
    for (int i = 0; i < n; ++i) {
        const QPoint& p = displayPoints.at(i);
        int x = roundEven(static_cast<float>(p.x()) / scaleX);
        int y = roundEven(static_cast<float>(p.y()) / scaleY);
        if (haveFrame) {
            // Rounding can reach one past the frame: an 800 px screen at factor 8 gives a frame
            // width of 100, and display x = 797 gives 99.6, rounded to 100 and cut to 99.
            x = roigeometry::clampInt(x, 0, fw - 1);
            y = roigeometry::clampInt(y, 0, fh - 1);
        }
        img[i] = QPoint(x, y);
    }
    if (img != imagePoints)
        imagePoints = img;
    BoundingRect();
}

// The first vertex in drawing order within reach wins. A miss, or a test on an unselected polygon,
// resets activeHandle, which also decides the vertex that Draw shows in yellow.
bool RePolygon::PtInCtrl(QPoint p, int* handle)
{
    activeHandle = -1;
    if (selected) {
        const int n = displayPoints.size();
        for (int i = 0; i < n; ++i) {
            if (PointAround(displayPoints.at(i), p, 20)) {
                activeHandle = i;
                break;
            }
        }
    }
    if (handle)
        *handle = activeHandle;
    return activeHandle >= 0;
}

bool RePolygon::Contains(QPoint& p) const
{
    // The rectangle includes the 20 px margin: points spanning 60 px give a difference of 79 and
    // are tested against the outline, while 59 px give 78 and the whole rectangle counts as a hit.
    if (displayRect.right() - displayRect.left() > 78 && displayRect.bottom() - displayRect.top() > 78) {
        std::vector<cv::Point> contour;
        contour.reserve(displayPoints.size());
        for (const QPoint& q : displayPoints)
            contour.emplace_back(q.x(), q.y());
        if (contour.empty())
            return false;
        return cv::pointPolygonTest(contour, cv::Point2f(static_cast<float>(p.x()),
                                                          static_cast<float>(p.y())), false) > 0;
    }
    return p.x() >= displayRect.left() && p.x() <= displayRect.right()
        && p.y() >= displayRect.top() && p.y() <= displayRect.bottom();
}

// A move that would bring the vertex too near the screen border is refused as a whole, not cut to
// the limit. The image point is computed with the sx and sy passed in, not with the stored
// factors.
void RePolygon::Resize(int vertex, QPoint from, QPoint to, float sx, float sy, QSize screen)
{
    if (vertex < 0 || vertex >= displayPoints.size())
        return;
    const QPoint np = displayPoints.at(vertex) + (to - from);
    if (!(np.x() > 2 && np.x() < screen.width() - 2 && np.y() > 2 && np.y() < screen.height() - 2))
        return;
    displayPoints[vertex] = np;
    // After SetPoints the image points may still have their old number; equal sizes make the index
    // below valid.
    if (imagePoints.size() != displayPoints.size())
        imagePoints.resize(displayPoints.size());
    int x = roundEven(static_cast<float>(np.x()) / sx);
    int y = roundEven(static_cast<float>(np.y()) / sy);
    int fw = 0, fh = 0;
    if (roigeometry::frameSize(screen, sx, sy, &fw, &fh)) {
        x = roigeometry::clampInt(x, 0, fw - 1);
        y = roigeometry::clampInt(y, 0, fh - 1);
    }
    imagePoints[vertex] = QPoint(x, y);
}

void RePolygon::BoundingRect()
{
    auto extent = [](const QVector<QPoint>& pts, int* minX, int* minY, int* maxX, int* maxY) {
        const QPoint first = pts.isEmpty() ? QPoint(0, 0) : pts.at(0);
        *minX = *maxX = first.x();
        *minY = *maxY = first.y();
        for (const QPoint& q : pts) {
            *minX = std::min(*minX, q.x());
            *maxX = std::max(*maxX, q.x());
            *minY = std::min(*minY, q.y());
            *maxY = std::max(*maxY, q.y());
        }
    };
    int a, b, c, d;
    extent(imagePoints, &a, &b, &c, &d);
    // The width c - a leaves out the last column, and the height the last row: for x from 10 to 20
    // the mask covers 10 to 19. Column 20 could hold only edge pixels, which are 0 by rule.
    imageRect = QRect(a, b, c - a, d - b);
    extent(displayPoints, &a, &b, &c, &d);
    displayRect = QRect(QPoint(a - 20, b - 20), QPoint(c - 1, d - 1));
}

cv::Mat RePolygon::UpdateMask() const
{
    return PolygonInteriorMask(imagePoints, imageRect);
}

void RePolygon::Draw(QPainter& painter) const
{
    painter.save();
    QPen pen = painter.pen();
    pen.setWidth(3);
    if (selected && !freehand) {
        for (int i = 0; i < displayPoints.size(); ++i) {
            const QPoint& q = displayPoints.at(i);
            pen.setColor(i == activeHandle ? Qt::yellow : Qt::magenta);
            painter.setPen(pen);
            painter.drawRect(QRect(QPoint(q.x() - 10, q.y() - 10), QPoint(q.x() + 9, q.y() + 9)));
        }
    }
    // Resets the colour after the handles, as the last one may have been yellow. An unselected
    // polygon keeps the colour of the caller's pen.
    if (selected)
        pen.setColor(Qt::magenta);
    painter.setPen(pen);
    painter.drawPolygon(displayPoints.constData(), displayPoints.size(), Qt::OddEvenFill);
    painter.restore();
}

// Selection, active handle and scale factors count too, so two polygons with the same points can
// still differ.
bool RePolygon::operator==(const RePolygon& o) const
{
    return displayPoints == o.displayPoints && imagePoints == o.imagePoints
        && displayRect == o.displayRect && imageRect == o.imageRect && selected == o.selected
        && freehand == o.freehand && scaleX == o.scaleX && scaleY == o.scaleY
        && activeHandle == o.activeHandle;
}
