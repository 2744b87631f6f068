#ifndef REPOLYGON_H
#define REPOLYGON_H

// Polygon ROI shape, drawn point by point or freehand. The points are held by their real number
// (at most kMaxPoints); the point vectors are implicitly shared, so copying a polygon is cheap and
// the copy detaches only when it is changed. Display and image geometry as for ClustomRect.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>
#include <opencv2/core.hpp>

class QPainter;

class RePolygon
{
public:
    static constexpr int kMaxPoints = 8096;

    RePolygon();
    // Copies the first n points (n is cut to 0..kMaxPoints) into the display points.
    RePolygon(int n, const QPoint* points);
    ~RePolygon() = default;

    int Count() const { return displayPoints.size(); }
    // Replaces the display points (cut to kMaxPoints); image points and rectangles follow with
    // setImageRect.
    void SetPoints(const QVector<QPoint>& points);

    bool IsSelected() const { return selected; }
    void SetSelected(bool on) { selected = on; }
    void setShowA(float sx, float sy);
    // Keeps the display points on the screen (3 .. size - 3), derives the image points (kept
    // inside the frame that the screen and the scale factors imply) and both bounding rectangles.
    void setImageRect(QSize screen);
    // Vertex test (tolerance 20); only a selected polygon has vertex handles.
    bool PtInCtrl(QPoint p, int* handle);
    // Strictly inside the display polygon for a polygon of at least 80 x 80 px bounding box,
    // else inside the display bounding rectangle.
    bool Contains(QPoint& p) const;
    // Moves one vertex by to - from when it stays strictly within 2 .. size - 2 of the screen.
    void Resize(int vertex, QPoint from, QPoint to, float sx, float sy, QSize screen);
    // Recomputes both bounding rectangles from the points.
    void BoundingRect();
    // Mask of the image bounding rectangle: 255 for pixels strictly inside the image polygon
    // (odd-even rule), 0 on an edge or outside.
    cv::Mat UpdateMask() const;
    void Draw(QPainter& painter) const;
    void SetHand(bool on) { freehand = on; }
    bool getHand() const { return freehand; }
    void setNode(int vertex) { activeHandle = vertex; }

    bool operator==(const RePolygon& o) const;
    bool operator!=(const RePolygon& o) const { return !(*this == o); }

    QVector<QPoint> displayPoints;   // in drawing order
    QVector<QPoint> imagePoints;     // derived one by one from the display points
    QRect displayRect;               // touch area: 20 px margin at the left and top
    QRect imageRect;                 // extent of the mask
    bool selected;
    bool freehand;
    float scaleX;
    float scaleY;
    int activeHandle;                // active vertex, -1 none
};

// Mask of `rect` (image coordinates): 255 for pixels strictly inside the closed polygon `pts`
// by the odd-even rule, 0 for pixels on an edge or outside. Scan-line rasterisation; gives the
// same bytes as testing every pixel with cv::pointPolygonTest(pts, pixel, false) > 0.
cv::Mat PolygonInteriorMask(const QVector<QPoint>& pts, const QRect& rect);

#endif // REPOLYGON_H
