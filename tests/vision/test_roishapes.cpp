// ROI shapes: hit tests, resizing, image coordinates, masks and the clamps to the frame.

#include <gtest/gtest.h>

#include <QPainter>
#include <QImage>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "vision/circle.h"
#include "vision/clustomrect.h"
#include "vision/repolygon.h"

namespace {

class ShapeTest : public ::testing::Test
{
protected:
    // Display coordinates are kept within 3 to 1021 across and 3 to 765 down on this screen.
    // Dividing its size by a shape's scale gives the size of the image frame.
    const QSize screen{1024, 768}; // the display of the shapes' display coordinates
};

// The corners are inclusive, so 100 to 200 is 101 px wide. displayRect is set directly, without
// any clamping, which lets tests build inverted rectangles and ones that run off the screen.
ClustomRect makeRect(int x1, int y1, int x2, int y2, bool selected = true)
{
    ClustomRect r;
    r.displayRect = QRect(QPoint(x1, y1), QPoint(x2, y2));
    r.SetSelected(selected);
    return r;
}

// UpdateRect has to follow the assignments, as it derives displayRect from centre and radius and
// brings r2 into 0 to r.
Circle makeRing(int cx, int cy, int r, int r2 = 0, bool selected = true)
{
    Circle c;
    c.cx = cx;
    c.cy = cy;
    c.r = r;
    c.r2 = r2;
    c.UpdateRect();
    c.SetSelected(selected);
    return c;
}

// The reference: every pixel of the rectangle tested on its own.
cv::Mat referenceMask(const QVector<QPoint>& pts, const QRect& rect)
{
    // pointPolygonTest returns 0 on an edge, so "> 0" counts strictly interior pixels. Slow, but
    // independent of the row-wise order in which a mask may be filled.
    std::vector<cv::Point> contour;
    for (const QPoint& p : pts)
        contour.emplace_back(p.x(), p.y());
    cv::Mat m(rect.height(), rect.width(), CV_8UC1, cv::Scalar(0));
    for (int i = 0; i < rect.height(); ++i)
        for (int j = 0; j < rect.width(); ++j)
            if (cv::pointPolygonTest(contour, cv::Point2f(rect.left() + j, rect.top() + i), false) > 0)
                m.at<uchar>(i, j) = 255;
    return m;
}

} // namespace

TEST_F(ShapeTest, RectangleHandles)
{
    // Handles run clockwise from the top left corner: even numbers are corners, odd ones sides, -1
    // is none. The side tolerance is strict: at 40 px wide, a touch 9 px from the left side hits
    // and one 10 px away misses.
    struct Case { QRect rect; QPoint touch; int handle; } cases[] = {
        // side tolerance a quarter of the width: 40 px wide -> 10
        {QRect(QPoint(100, 100), QPoint(139, 199)), QPoint(109, 150), 7},
        {QRect(QPoint(100, 100), QPoint(139, 199)), QPoint(110, 150), -1},
        {QRect(QPoint(100, 100), QPoint(139, 199)), QPoint(130, 150), 3},
        // 400 px wide -> 100, clamped to 50
        {QRect(QPoint(100, 100), QPoint(499, 199)), QPoint(149, 150), 7},
        {QRect(QPoint(100, 100), QPoint(499, 199)), QPoint(150, 150), -1},
        // 8 px wide -> 2, raised to 3
        {QRect(QPoint(100, 100), QPoint(107, 299)), QPoint(102, 200), 7},
        {QRect(QPoint(100, 100), QPoint(107, 299)), QPoint(103, 200), -1},
        // corners win over sides, within 19 px
        {QRect(QPoint(100, 100), QPoint(299, 299)), QPoint(110, 105), 0},
        {QRect(QPoint(100, 100), QPoint(299, 299)), QPoint(281, 119), 2},
        {QRect(QPoint(100, 100), QPoint(299, 299)), QPoint(119, 281), 6},
        {QRect(QPoint(100, 100), QPoint(299, 299)), QPoint(318, 318), 4},
        {QRect(QPoint(100, 100), QPoint(299, 299)), QPoint(200, 110), 1},
        {QRect(QPoint(100, 100), QPoint(299, 299)), QPoint(200, 290), 5},
        // a side band ends with the side's extent
        {QRect(QPoint(100, 100), QPoint(299, 299)), QPoint(105, 348), 5},   // 49 px: bottom band
        {QRect(QPoint(100, 100), QPoint(299, 299)), QPoint(105, 360), -1},
    };
    for (const Case& c : cases) {
        ClustomRect r;
        r.displayRect = c.rect;
        r.SetSelected(true);
        // Starting at 99 shows that a miss writes -1 and doesn't leave the old value in place.
        int handle = 99;
        EXPECT_EQ(r.PtInCtrl(c.touch, &handle), c.handle >= 0) << c.touch.x() << "," << c.touch.y();
        EXPECT_EQ(handle, c.handle) << c.touch.x() << "," << c.touch.y();
        EXPECT_EQ(r.activeHandle, c.handle);
    }
    // Even a touch exactly on a corner finds no handle while the rectangle is not selected.
    ClustomRect notSelected = makeRect(100, 100, 299, 299, false);
    int handle = 99;
    EXPECT_FALSE(notSelected.PtInCtrl(QPoint(100, 100), &handle));
    EXPECT_EQ(handle, -1);
}

TEST_F(ShapeTest, RectangleAreaAndResize)
{
    ClustomRect r = makeRect(100, 100, 200, 200, false);
    // The area is the rectangle grown by 20 px on each side, border included: x = 220 and y = 80
    // are in, 221 and 79 are out. It does not depend on selection.
    EXPECT_TRUE(r.Contains(QPoint(219, 150)));
    EXPECT_TRUE(r.Contains(QPoint(220, 80)));
    EXPECT_FALSE(r.Contains(QPoint(221, 150)));
    EXPECT_FALSE(r.Contains(QPoint(150, 79)));

    // The drag is (+10, -5), and a handle moves just the edges it touches: handle 0 takes left to
    // 110 and top to 95, handle 3 takes right to 210 and ignores the vertical part. Numbers
    // outside 0 to 7 change nothing.
    struct Case { int handle; QRect want; } cases[] = {
        {0, QRect(QPoint(110, 95), QPoint(200, 200))}, {1, QRect(QPoint(100, 95), QPoint(200, 200))},
        {2, QRect(QPoint(100, 95), QPoint(210, 200))}, {3, QRect(QPoint(100, 100), QPoint(210, 200))},
        {4, QRect(QPoint(100, 100), QPoint(210, 195))}, {5, QRect(QPoint(100, 100), QPoint(200, 195))},
        {6, QRect(QPoint(110, 100), QPoint(200, 195))}, {7, QRect(QPoint(110, 100), QPoint(200, 200))},
        {-1, QRect(QPoint(100, 100), QPoint(200, 200))}, {8, QRect(QPoint(100, 100), QPoint(200, 200))},
    };
    for (const Case& c : cases) {
        ClustomRect t = r;
        t.Resize(c.handle, QPoint(50, 50), QPoint(60, 45));
        EXPECT_EQ(t.displayRect, c.want) << c.handle;
    }
    // Dragging the left side past the right one is not normalised.
    ClustomRect t = r;
    // The side moves by the length of the drag, 150, so left goes from 100 to 250 while right
    // stays at 200.
    t.Resize(7, QPoint(100, 150), QPoint(250, 150));
    EXPECT_EQ(t.displayRect.left(), 250);
    EXPECT_EQ(t.displayRect.right(), 200);
}

TEST_F(ShapeTest, RectangleImageRectAndMask)
{
    // Position and size are each divided by the scale and rounded on their own. At 0.8, left 50
    // becomes 62.5 and so 62, while the 51 px width becomes 63.75 and so 64. The cut at the frame
    // comes on top: from 1000, 24 columns are left of 1024.
    struct Case { QRect display; float sx, sy; QRect image; } cases[] = {
        // ties to even: 25.5 -> 26
        {QRect(QPoint(50, 50), QPoint(100, 100)), 2.0f, 2.0f, QRect(25, 25, 26, 26)},
        {QRect(QPoint(50, 50), QPoint(100, 100)), 1.0f, 1.0f, QRect(50, 50, 51, 51)},
        {QRect(QPoint(51, 50), QPoint(52, 100)), 2.0f, 2.0f, QRect(26, 25, 1, 26)},   // 25.5 -> 26, 1.0
        {QRect(QPoint(49, 50), QPoint(50, 100)), 2.0f, 2.0f, QRect(24, 25, 1, 26)},   // 24.5 -> 24
        {QRect(QPoint(50, 60), QPoint(100, 100)), 0.8f, 0.75f, QRect(62, 80, 64, 55)},
        // reaching past the frame (1024 x 768 at scale 1): cut at the frame
        {QRect(QPoint(1000, 700), QPoint(1100, 800)), 1.0f, 1.0f, QRect(1000, 700, 24, 68)},
    };
    for (const Case& c : cases) {
        ClustomRect r;
        r.displayRect = c.display;
        // The scale has to be set first, because setImageRect divides by it.
        r.setShowA(c.sx, c.sy);
        r.setImageRect(screen);
        EXPECT_EQ(r.imageRect, c.image) << c.display.left() << "," << c.display.top();
        const cv::Mat m = r.UpdateMask();
        EXPECT_EQ(m.cols, c.image.width());
        EXPECT_EQ(m.rows, c.image.height());
        EXPECT_EQ(cv::countNonZero(m), c.image.width() * c.image.height());
    }
    // An inverted rectangle yields an empty mask, not a failure.
    ClustomRect inverted = makeRect(200, 100, 100, 200);
    // From 200 to 100 the width is -99; it must not reach the mask as a matrix size.
    inverted.setImageRect(screen);
    EXPECT_TRUE(inverted.UpdateMask().empty());
}

TEST_F(ShapeTest, RingHandles)
{
    // The corners are numbered differently from the rectangle's: here 0 is bottom left, 2 bottom
    // right, 4 top right and 6 top left, while the sides agree. The diagonal points lie 71 px from
    // the centre on each axis, about 100 / sqrt(2). A touch counts up to 20 px outside the circle.
    struct Case { QPoint touch; int handle; } cases[] = {
        {QPoint(581, 400), 3},  {QPoint(579, 400), -1}, {QPoint(621, 400), -1},
        {QPoint(620, 400), 3},  {QPoint(419, 400), 7},  {QPoint(500, 300), 1},
        {QPoint(500, 500), 5},  {QPoint(429, 471), 0},  {QPoint(429, 329), 6},
        {QPoint(571, 471), 2},  {QPoint(571, 329), 4},
    };
    for (const Case& c : cases) {
        // A new ring for each touch, so no active handle is carried over from the case before.
        Circle ring = makeRing(500, 400, 100);
        int handle = 99;
        EXPECT_EQ(ring.PtInCtrl(c.touch, &handle), c.handle >= 0) << c.touch.x() << "," << c.touch.y();
        EXPECT_EQ(handle, c.handle) << c.touch.x() << "," << c.touch.y();
    }
    Circle idle = makeRing(500, 400, 100, 0, false);
    // The handle pointer may be null; activeHandle is still reset.
    EXPECT_FALSE(idle.PtInCtrl(QPoint(600, 400), nullptr));
    EXPECT_EQ(idle.activeHandle, -1);
    // Contains also works on a ring that is not selected and reaches about 20 px past the radius.
    EXPECT_TRUE(idle.Contains(QPoint(619, 400)));
    EXPECT_FALSE(idle.Contains(QPoint(621, 400)));
}

TEST_F(ShapeTest, RingRadiiAndRectangles)
{
    Circle ring;
    EXPECT_EQ(ring.r, 0);
    EXPECT_EQ(ring.cx, 0);
    EXPECT_TRUE(ring.displayRect.isNull());

    // An inner radius larger than the outer one is cut down to it.
    ring = makeRing(500, 400, 100, 150);
    EXPECT_EQ(ring.r2, 100);
    // Writing r2 directly bypasses the limits until UpdateRect is called, which raises -5 to 0.
    ring.r2 = -5;
    ring.UpdateRect();
    EXPECT_EQ(ring.r2, 0);
    // The box is exactly 2 * r wide, from cx - r to cx + r - 1, one pixel less than the full
    // diameter with both ends. The mask has the same size rule.
    EXPECT_EQ(ring.displayRect, QRect(400, 300, 200, 200));

    // The radius becomes the distance from the centre to the drag's end: (30, 40) from (500, 400)
    // gives 50. The start point has no influence.
    ring.Resize(3, QPoint(0, 0), QPoint(530, 440));   // distance 50
    EXPECT_EQ(ring.r, 50);
    EXPECT_EQ(ring.displayRect, QRect(450, 350, 100, 100));

    // UpdateAll goes the other way, from rectangle to ring. The shorter side sets the radius, 60 /
    // 2 = 30, and the centre is placed that far from the top left corner, so cx is 130 and not the
    // middle of the 80 px width.
    ring.displayRect = QRect(QPoint(100, 200), QPoint(179, 259));   // 80 x 60
    ring.UpdateAll();
    EXPECT_EQ(ring.r, 30);
    EXPECT_EQ(ring.cx, 130);
    EXPECT_EQ(ring.cy, 230);
}

TEST_F(ShapeTest, RingImageGeometryAndMask)
{
    Circle ring = makeRing(400, 300, 100, 50);
    // With different scales for x and y a circle would become an ellipse, so each radius is
    // converted with both scales and averaged. The centre uses each axis on its own: 400 / 0.8 and
    // 300 / 0.75.
    ring.setShowA(0.8f, 0.75f);
    ring.setImageRect(screen);
    EXPECT_EQ(ring.icx, 500);
    EXPECT_EQ(ring.icy, 400);
    EXPECT_EQ(ring.ir, 129);    // (125 + 133.33) / 2
    EXPECT_EQ(ring.ir2, 65);    // (62.5 + 66.67) / 2 = 64.58
    EXPECT_EQ(ring.imageRect, QRect(371, 271, 258, 258));

    // Equal radii leave no pixel set, because the inner limit is inclusive and the outer one
    // exclusive. Radius 1 gives a 2 x 2 mask with just its centre (1, 1) set.
    struct Case { int ir, ir2; } cases[] = {{10, 0}, {10, 10}, {10, 4}, {1, 0}};
    for (const Case& c : cases) {
        Circle m;
        // The image radii are set directly: UpdateMask needs neither a display ring nor an image
        // rectangle.
        m.ir = c.ir;
        m.ir2 = c.ir2;
        const cv::Mat mask = m.UpdateMask();
        ASSERT_EQ(mask.rows, 2 * c.ir);
        ASSERT_EQ(mask.cols, 2 * c.ir);
        for (int i = 0; i < mask.rows; ++i)
            for (int j = 0; j < mask.cols; ++j) {
                const int d2 = (i - c.ir) * (i - c.ir) + (j - c.ir) * (j - c.ir);
                const int want = (c.ir2 * c.ir2 <= d2 && d2 < c.ir * c.ir) ? 255 : 0;
                ASSERT_EQ(mask.at<uchar>(i, j), want) << c.ir << "/" << c.ir2 << " at " << i << "," << j;
            }
    }
    Circle small;
    small.ir = 10;
    const cv::Mat m = small.UpdateMask();
    EXPECT_EQ(m.at<uchar>(10, 10), 255);
    // Corner (0, 0) is at squared distance 200 from the centre (10, 10), and (19, 19) at 162; both
    // are beyond 100. The two differ because the centre sits half a pixel off the middle of an
    // even-sized mask.
    EXPECT_EQ(m.at<uchar>(0, 0), 0);
    EXPECT_EQ(m.at<uchar>(19, 19), 0);
    EXPECT_TRUE(Circle().UpdateMask().empty());
}

TEST_F(ShapeTest, RingKeptInsideTheFrame)
{
    // The frame is the screen divided by the scale, such as 768 / 2 = 384. In the third case the
    // ring fits the screen, but its image radius (200 + 100) / 2 = 150 around y = 125 would start
    // at -25, so limiting display coordinates alone is not enough.
    struct Case { int cx, cy, r, r2; float sx, sy; int frameW, frameH; } cases[] = {
        {1000, 400, 100, 50, 1.0f, 1.0f, 1024, 768},    // near the right edge
        {400, 300, 500, 0, 1.0f, 1.0f, 1024, 768},      // larger than the screen
        {500, 250, 200, 190, 1.0f, 2.0f, 1024, 384},    // fits the screen, not the frame
        {5, 5, 30, 0, 0.8f, 0.75f, 1280, 1024},
        {400, 300, 100, 50, 0.8f, 0.75f, 1280, 1024},   // fits: unchanged
    };
    for (const Case& c : cases) {
        Circle ring = makeRing(c.cx, c.cy, c.r, c.r2, false);
        ring.setShowA(c.sx, c.sy);
        ring.setImageRect(screen);
        const QRect frame(0, 0, c.frameW, c.frameH);
        // A ring that has been cut down to nothing is accepted as well.
        EXPECT_TRUE(frame.contains(ring.imageRect) || ring.imageRect.isEmpty())
            << c.cx << "," << c.cy << " r " << c.r;
        // After clamping, the ring must still be consistent: inner radius not above the outer, in
        // display and image alike, and displayRect matching centre and radius, since drawing, hit
        // tests and mask all start from these.
        EXPECT_LE(ring.r2, ring.r);
        EXPECT_LE(ring.ir2, ring.ir);
        EXPECT_EQ(ring.displayRect, QRect(ring.cx - ring.r, ring.cy - ring.r, 2 * ring.r, 2 * ring.r));
        const cv::Mat m = ring.UpdateMask();
        EXPECT_EQ(m.cols, ring.imageRect.width());
        // Picks out the last case, the one that already fits and must not shrink.
        if (c.cx == 400 && c.r == 100) {
            EXPECT_EQ(ring.r, 100);
        }
    }
}

TEST_F(ShapeTest, PolygonVerticesAndDrag)
{
    const QPoint pts[4] = {QPoint(100, 100), QPoint(300, 100), QPoint(300, 300), QPoint(100, 300)};
    RePolygon poly(4, pts);
    EXPECT_EQ(poly.Count(), 4);
    EXPECT_FALSE(poly.PtInCtrl(QPoint(100, 100), nullptr));   // not selected
    poly.SetSelected(true);
    int vertex = -5;
    // For polygons the handle is the index of a vertex: (290, 115) is 10 and 15 px away from
    // vertex 1.
    EXPECT_TRUE(poly.PtInCtrl(QPoint(290, 115), &vertex));
    EXPECT_EQ(vertex, 1);
    // Inside the polygon but far from its vertices, so no vertex is hit and -1 is written.
    EXPECT_FALSE(poly.PtInCtrl(QPoint(200, 200), &vertex));
    EXPECT_EQ(vertex, -1);

    poly.setShowA(1.0f, 1.0f);
    // Fills imagePoints, which the refused moves below must leave at (100, 100).
    poly.setImageRect(screen);
    // The image point follows with the scale passed in (2.0 here), rounded ties to even.
    struct Case { QPoint to; QPoint want; QPoint image; } cases[] = {
        {QPoint(2, 100), QPoint(100, 100), QPoint(100, 100)},    // x = 2: refused
        {QPoint(3, 100), QPoint(3, 100), QPoint(2, 50)},          // 1.5 -> 2
        {QPoint(1022, 100), QPoint(100, 100), QPoint(100, 100)},  // screen width - 2: refused
        {QPoint(1021, 765), QPoint(1021, 765), QPoint(510, 382)}, // 510.5 -> 510, 382.5 -> 382
        {QPoint(500, 766), QPoint(100, 100), QPoint(100, 100)},
    };
    for (const Case& c : cases) {
        RePolygon t = poly;
        // A target outside the screen limits is refused as a whole, not clamped: (500, 766) fails
        // on y alone, yet x stays at 100 too.
        t.Resize(0, QPoint(100, 100), c.to, 2.0f, 2.0f, screen);
        EXPECT_EQ(t.displayPoints[0], c.want) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(t.imagePoints[0], c.image) << c.to.x() << "," << c.to.y();
    }
    // a copy shares nothing visible: changing it leaves the original
    RePolygon copy = poly;
    EXPECT_TRUE(copy == poly);
    copy.Resize(2, QPoint(0, 0), QPoint(5, 5), 1.0f, 1.0f, screen);
    EXPECT_FALSE(copy == poly);
    EXPECT_EQ(poly.displayPoints[2], QPoint(300, 300));
}

TEST_F(ShapeTest, PolygonBoundsAndContains)
{
    // 60 x 60 span: display bounding box 80 x 80, exact test
    const QPoint big[3] = {QPoint(100, 100), QPoint(160, 100), QPoint(100, 160)};
    RePolygon tri(3, big);
    tri.setShowA(1.0f, 1.0f);
    tri.setImageRect(screen);
    // The display box starts 20 px before the smallest vertex and is 60 + 20 = 80 px wide, so it
    // ends at 159. The image box has no such margin.
    EXPECT_EQ(tri.displayRect, QRect(QPoint(80, 80), QPoint(159, 159)));
    EXPECT_EQ(tri.imageRect, QRect(100, 100, 60, 60));
    QPoint p(110, 110);
    EXPECT_TRUE(tri.Contains(p));
    // The slanted side runs along x + y = 260, and this point has 300.
    p = QPoint(150, 150);   // in the box, outside the triangle
    EXPECT_FALSE(tri.Contains(p));
    p = QPoint(130, 100);   // on an edge
    EXPECT_FALSE(tri.Contains(p));

    // 58 x 58 span: bounding-box test, borders included
    const QPoint small[3] = {QPoint(100, 100), QPoint(158, 100), QPoint(100, 158)};
    RePolygon t2(3, small);
    // The box is now 58 + 20 = 78 px, which is small enough for the easier box test. It covers 80
    // to 157, so a touch at 158 is outside although a vertex lies there.
    t2.setImageRect(screen);
    p = QPoint(150, 150);
    EXPECT_TRUE(t2.Contains(p));
    p = QPoint(80, 80);
    EXPECT_TRUE(t2.Contains(p));
    p = QPoint(158, 150);
    EXPECT_FALSE(t2.Contains(p));

    RePolygon empty;
    // Without points there is no smallest or largest coordinate, so the rectangle must be set to 0
    // explicitly.
    empty.BoundingRect();
    EXPECT_EQ(empty.imageRect, QRect(0, 0, 0, 0));
    EXPECT_TRUE(empty.UpdateMask().empty());
}

TEST_F(ShapeTest, PolygonMaskEdgesAreOutside)
{
    // A 4 x 4 square from (10,10) to (14,14): only the 3 x 3 pixels strictly inside are set;
    // the mask covers (10,10) .. (13,13), so its row 0 and column 0 lie on edges.
    const QPoint sq[4] = {QPoint(10, 10), QPoint(14, 10), QPoint(14, 14), QPoint(10, 14)};
    RePolygon poly(4, sq);
    poly.setShowA(1.0f, 1.0f);
    poly.setImageRect(screen);
    const cv::Mat m = poly.UpdateMask();
    ASSERT_EQ(m.rows, 4);
    ASSERT_EQ(m.cols, 4);
    // Column 14 and row 14 also lie on edges, but the mask is 14 - 10 = 4 px wide and doesn't
    // reach them.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m.at<uchar>(i, j), (i > 0 && j > 0) ? 255 : 0) << i << "," << j;
}

TEST_F(ShapeTest, PolygonMaskMatchesPixelTest)
{
    // Outlines that are hard for a row-wise fill: several spans in a row, sides that cross, a
    // zero-length side, horizontal sides. In the one with a hole both loops run the same way
    // round, so the inside must be decided by even and odd crossings; the link between the loops
    // is run twice and cancels out.
    std::vector<QVector<QPoint>> shapes = {
        {QPoint(10, 10), QPoint(50, 12), QPoint(30, 40)},
        {QPoint(10, 10), QPoint(50, 10), QPoint(50, 40), QPoint(30, 20), QPoint(10, 40)},   // concave
        {QPoint(10, 10), QPoint(50, 40), QPoint(50, 10), QPoint(10, 40)},                   // bow tie
        {QPoint(5, 5), QPoint(45, 5), QPoint(45, 45), QPoint(5, 45), QPoint(5, 5),
         QPoint(15, 15), QPoint(35, 15), QPoint(35, 35), QPoint(15, 35), QPoint(15, 15)},  // hole
        {QPoint(20, 5), QPoint(20, 5), QPoint(40, 25), QPoint(20, 45), QPoint(0, 25)},     // repeated point
        {QPoint(0, 0), QPoint(30, 0), QPoint(30, 0), QPoint(30, 30), QPoint(15, 15), QPoint(0, 30)},
        {QPoint(10, 10), QPoint(40, 10)},                                                  // a line
        {QPoint(3, 7), QPoint(41, 9), QPoint(17, 33), QPoint(29, 2), QPoint(8, 28)},       // star
    };
    // A fixed seed, so a failing shape number means the same shape on the next run.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(0, 60);
    for (int k = 0; k < 40; ++k) {
        QVector<QPoint> pts;
        // Gives 3 to 11 points, mostly with crossing sides.
        const int n = 3 + k % 9;
        for (int i = 0; i < n; ++i)
            pts.append(QPoint(coord(rng), coord(rng)));
        shapes.push_back(pts);
    }
    for (size_t k = 0; k < shapes.size(); ++k) {
        RePolygon poly;
        poly.SetPoints(shapes[k]);
        // Moves the points before setImageRect derives the image points from them. Coordinates
        // start at 0, and 3 is the smallest one allowed on the screen.
        for (QPoint& q : poly.displayPoints)
            q += QPoint(3, 3);   // on the screen, so nothing is clamped
        poly.setShowA(1.0f, 1.0f);
        poly.setImageRect(screen);
        const cv::Mat got = poly.UpdateMask();
        // The reference uses the polygon's own image points and rectangle, so only the fill is
        // compared here, not the rounding or clamping.
        const cv::Mat want = referenceMask(poly.imagePoints, poly.imageRect);
        // The straight line has a bounding box of height 0 and so no mask; there is nothing to
        // compare.
        if (want.empty()) {
            EXPECT_TRUE(got.empty()) << "shape " << k;
            continue;
        }
        ASSERT_EQ(got.size(), want.size()) << "shape " << k;
        EXPECT_EQ(cv::countNonZero(got != want), 0) << "shape " << k;
        // also against a window that cuts through the polygon
        const QRect window(15, 11, 25, 30);
        // The window starts inside the shapes, so sides lying wholly to the left of it or crossing
        // its top row still have to be counted correctly.
        const cv::Mat part = PolygonInteriorMask(poly.imagePoints, window);
        EXPECT_EQ(cv::countNonZero(part != referenceMask(poly.imagePoints, window)), 0) << "shape " << k;
    }
}

TEST_F(ShapeTest, PolygonOfManyPointsKeptInFrame)
{
    // A freehand outline of 8000 points that runs off the screen: display points are kept on
    // the screen, image points in the frame, and the mask matches the pixel test.
    QVector<QPoint> pts;
    // A circle with 25 waves around (900, 400), with radii from 260 to 340. It reaches x = 1240,
    // past the right limit of 1021, while y stays between 60 and 740, so the right side is what
    // gets clamped.
    for (int i = 0; i < 8000; ++i) {
        const double a = 2.0 * M_PI * i / 8000.0;
        const double rr = 300.0 + 40.0 * std::sin(25.0 * a);
        pts.append(QPoint(static_cast<int>(900 + rr * std::cos(a)), static_cast<int>(400 + rr * std::sin(a))));
    }
    RePolygon poly;
    poly.SetPoints(pts);
    poly.SetHand(true);
    poly.setShowA(0.8f, 0.75f);   // frame 1280 x 1024
    poly.setImageRect(screen);
    for (const QPoint& q : poly.displayPoints) {
        ASSERT_GE(q.x(), 3);
        ASSERT_LE(q.x(), 1021);
        ASSERT_GE(q.y(), 3);
        ASSERT_LE(q.y(), 765);
    }
    // Clamping the display points is not the whole rule: the image box has to lie in the larger
    // frame after division by the scales.
    EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(poly.imageRect));
    const cv::Mat m = poly.UpdateMask();
    EXPECT_EQ(m.cols, poly.imageRect.width());
    EXPECT_EQ(m.rows, poly.imageRect.height());
    // spot check a few rows against the pixel test
    std::vector<cv::Point> contour;
    for (const QPoint& q : poly.imagePoints)
        contour.emplace_back(q.x(), q.y());
    // The pixel test walks the whole outline of 8000 points for each pixel, so just one row in 97
    // is checked, over its full width.
    for (int i = 0; i < m.rows; i += 97)
        for (int j = 0; j < m.cols; ++j) {
            const bool in = cv::pointPolygonTest(contour, cv::Point2f(poly.imageRect.left() + j,
                                                                      poly.imageRect.top() + i), false) > 0;
            ASSERT_EQ(m.at<uchar>(i, j), in ? 255 : 0) << i << "," << j;
        }
    // A count above the limit is cut to kMaxPoints, not refused.
    EXPECT_EQ(RePolygon(9000, pts.constData()).Count(), RePolygon::kMaxPoints);
}

TEST_F(ShapeTest, DrawingPaintsTheOutline)
{
    QImage img(300, 300, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter painter(&img);
    painter.setPen(Qt::green);
    ClustomRect r = makeRect(20, 20, 100, 100);
    // Set directly, as PtInCtrl would do on a touch: the active side is drawn in another colour
    // than the rest.
    r.activeHandle = 3;
    r.Draw(painter);
    Circle c = makeRing(200, 200, 50, 20, false);
    // The same painter goes on being used, so each Draw must leave the pen as it found it;
    // otherwise the ring and the polygon would not come out green.
    c.Draw(painter);
    const QPoint pts[3] = {QPoint(20, 200), QPoint(100, 200), QPoint(60, 280)};
    RePolygon p(3, pts);
    p.Draw(painter);
    // Painting must be finished before the image is read.
    painter.end();
    EXPECT_EQ(img.pixelColor(100, 60), QColor(Qt::yellow));    // active right side
    EXPECT_EQ(img.pixelColor(60, 20), QColor(Qt::magenta));    // other sides
    EXPECT_EQ(img.pixelColor(250, 200), QColor(Qt::green));    // ring in the painter's colour
    // The inner circle at 200 + 20 is yellow even though the ring is not selected.
    EXPECT_EQ(img.pixelColor(220, 200), QColor(Qt::yellow));   // inner circle
    EXPECT_EQ(img.pixelColor(60, 200), QColor(Qt::green));     // polygon edge
}
