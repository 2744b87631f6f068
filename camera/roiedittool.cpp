/*
 * Turns touches on a camera view into changes of the view's edit model: rectangles, rings and
 * polygons that mark the ROIs of a detection point. Press chooses an operation from the armed
 * drawing tool and what lies under the touch, Move applies it to the shape's screen geometry, and
 * Release settles the shape and rebuilds its mask. A point's ROIs lie without gaps at index point
 * * 100 + k, and count says how many are in use. Edits stay in the edit model and edit masks;
 * RestorMask carries the masks over and then applies the ignore-point clears collected by
 * deletions.
 */
#include "camera/roiedittool.h"

#include <QDateTime>
#include <QPolygon>

#include <algorithm>
#include <cstdlib>

#include "app/wizardpara.h"
#include "camera/viewcontext.h"
#include "vision/cammersingleton.h"
#include "vision/cammerviewdata.h"
#include "vision/miscfunc.h"
#include "vision/repolygon.h"

namespace {

const WizardPara& para()
{
    return viewPara();
}

QString text(int id)
{
    return viewText(id);
}

// The previous tap, one for all camera views.
qint64 gPrevTapMs = -1;
// Holds a position only while gPrevTapMs is not negative.
QPoint gPrevTap;

// The smallest rectangle holding every point, edges included (empty without points).
QRect inclusiveBounds(const QVector<QPoint>& pts)
{
    // QPolygon's bounds include the last pixel: points at x 10 and 20 give right() 20 and width
    // 11.
    return QPolygon(pts).boundingRect();
}

} // namespace

// Shared by the tools of all views and empty until the editor assigns them, so each call is
// preceded by a test.
std::function<void()> RoiEditTool::editorStartPolygon;
std::function<void()> RoiEditTool::editorDrawPolygon;
std::function<void()> RoiEditTool::editorDrawRect;
std::function<void()> RoiEditTool::editorDrawCircle;
std::function<void()> RoiEditTool::editorDrawHand;

// The four editing pointers start on the tool's own fields, so a tool works alone until its view
// redirects them to the editor's record. A null v is accepted: the size is then 0 and the
// operations find no model.
RoiEditTool::RoiEditTool(CammerViewData* v)
    : drawTool(&ownDrawTool),
      drawFreehand(&ownFreehand),
      copyPending(&ownCopyPending),
      editedDetect(&ownEditedDetect),
      viewWidth(v ? v->context.screen.width() : 0),
      viewHeight(v ? v->context.screen.height() : 0),
      view(v)
{
    // The list is sized once, because Press and Move write into it by index. pointCount, not the
    // list's size, tells how many entries are in use.
    points.resize(kMaxPoints);
}

CammerSingleton* RoiEditTool::edit() const
{
    return view ? view->editModel : nullptr;
}

// A point out of range, such as -1, is taken as 0, so the result can index count and the other
// per-point arrays without a further check.
int RoiEditTool::point() const
{
    const int g = editedDetect ? *editedDetect : 0;
    return (g >= 0 && g < CammerSingleton::kPoints) ? g : 0;
}

bool RoiEditTool::continuation() const
{
    return para().continueArea != 0;
}

void RoiEditTool::cursor(Qt::CursorShape c)
{
    if (setCursor)
        setCursor(c);
}

void RoiEditTool::redraw()
{
    if (repaint)
        repaint();
}

void RoiEditTool::refreshPanel()
{
    if (showHidePara)
        showHidePara();
}

QSize RoiEditTool::screen() const
{
    return view ? view->context.screen : QSize();
}

void RoiEditTool::clampScreen(QPoint& p) const
{
    int x = p.x(), y = p.y();
    CheckInRange(&x, 1, screen());
    CheckInRange(&y, 0, screen());
    p = QPoint(x, y);
}

// ---------------------------------------------------------------------------------------------
// Selection

bool RoiEditTool::ShapeSelected(int s) const
{
    const CammerSingleton* m = edit();
    if (!m || s < 0 || s >= CammerSingleton::kSlots)
        return false;
    // A slot has an entry in each of the three shape arrays, and shapeType says which one counts.
    // The other two may still hold an earlier shape.
    switch (m->shapeType[s]) {
    case CammerSingleton::kRect: return m->rect[s].IsSelected();
    case CammerSingleton::kRing: return m->circle[s].IsSelected();
    case CammerSingleton::kPolygon: return m->polygon[s].IsSelected();
    default: return false;
    }
}

void RoiEditTool::SetShapeSelected(int s, bool on)
{
    CammerSingleton* m = edit();
    if (!m || s < 0 || s >= CammerSingleton::kSlots)
        return;
    switch (m->shapeType[s]) {
    case CammerSingleton::kRect: m->rect[s].SetSelected(on); break;
    case CammerSingleton::kRing: m->circle[s].SetSelected(on); break;
    case CammerSingleton::kPolygon: m->polygon[s].SetSelected(on); break;
    default: break;
    }
}

void RoiEditTool::DeselectROI()
{
    operation = Idle;
    started = false;
    // In continuation mode the tool stays armed and the collected points stay too. Press calls
    // this on each press while drawing, so clearing them here would lose the polygon's earlier
    // corners.
    if (!continuation()) {
        *drawTool = DrawTool::None;
        pointCount = 0;
    }
    if (selected >= 0) {
        SetShapeSelected(Slot(selected), false);
        selected = -1;
    }
}

// Tests the selected ROI only. A point inside the shape ends the test before PtInCtrl runs, so
// activeHandle is not updated then; Press therefore asks for the handle again.
bool RoiEditTool::PtInRegion(QPoint p)
{
    CammerSingleton* m = edit();
    const int g = point();
    if (!m || selected < 0 || selected >= m->count[g])
        return false;
    const int s = Slot(selected);
    switch (m->shapeType[s]) {
    case CammerSingleton::kRect:
        return m->rect[s].Contains(p) || m->rect[s].PtInCtrl(p, &activeHandle);
    case CammerSingleton::kRing:
        return m->circle[s].Contains(p) || m->circle[s].PtInCtrl(p, &activeHandle);
    case CammerSingleton::kPolygon:
        return m->polygon[s].Contains(p) || m->polygon[s].PtInCtrl(p, &activeHandle);
    default:
        return false;
    }
}

// The same hit test for a slot of the caller's choice. The handle goes to the caller's variable,
// so hovering need not disturb activeHandle.
static bool hitSlot(CammerSingleton* m, int s, QPoint p, int* handle)
{
    switch (m->shapeType[s]) {
    case CammerSingleton::kRect: return m->rect[s].Contains(p) || m->rect[s].PtInCtrl(p, handle);
    case CammerSingleton::kRing:
        return m->circle[s].Contains(p) || m->circle[s].PtInCtrl(p, handle);
    case CammerSingleton::kPolygon:
        return m->polygon[s].Contains(p) || m->polygon[s].PtInCtrl(p, handle);
    default: return false;
    }
}

bool RoiEditTool::PtInRect(QPoint p)
{
    CammerSingleton* m = edit();
    if (!m)
        return false;
    const int g = point();
    const int n = m->count[g];
    // The search starts at the selected ROI and wraps round, so where ROIs overlap the selected
    // one is found first: with 3 ROIs and 1 selected the order is 1, 2, 0.
    const int start = (selected >= 0 && selected < n) ? selected : 0;
    for (int i = 0; i < n; ++i) {
        const int k = (start + i) % n;
        if (hitSlot(m, Slot(k), p, &activeHandle)) {
            selected = k;
            // Remembered for NextROI, which steps through the ROIs lying under this point.
            cyclePoint = p;
            return true;
        }
    }
    return false;
}

bool RoiEditTool::PtInRectMove(QPoint p)
{
    CammerSingleton* m = edit();
    if (!m)
        return false;
    const int n = m->count[point()];
    // A local handle keeps this hover test free of side effects: neither the selection nor
    // activeHandle changes.
    int handle = -1;
    for (int k = 0; k < n; ++k)
        if (hitSlot(m, Slot(k), p, &handle))
            return true;
    return false;
}

// Brings the selected index in line with the flags stored in the shapes. The lowest flagged index
// wins, so no more than one ROI of a point should be flagged. Without a flag the index is left as
// it was.
bool RoiEditTool::GetSelectedRect()
{
    CammerSingleton* m = edit();
    if (!m)
        return false;
    const int n = m->count[point()];
    for (int k = 0; k < n; ++k) {
        if (ShapeSelected(Slot(k))) {
            selected = k;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Touch

void RoiEditTool::Press(QPoint p)
{
    CammerSingleton* m = edit();
    operation = Idle;
    pressed = true;
    if (!m)
        return;
    const int g = point();
    // A pending copy uses up the press. It is cleared before CopyArea asks its question, so a
    // refusal doesn't leave the copy waiting for the next press.
    if (*copyPending) {
        *copyPending = false;
        CopyArea(p);
        return;
    }
    if (*drawTool != DrawTool::None) {
        // Takes the selection off the ROI drawn before; the armed tool and the collected corners
        // survive this in continuation mode.
        if (continuation())
            DeselectROI();
        cursor(Qt::CrossCursor);
        currentPoint = lastPoint = p;
        if (*drawTool == DrawTool::Rectangle || *drawTool == DrawTool::Ring) {
            // The tool's value doubles as the stored shape type, 1 or 4, which Move and Release
            // test. The shape grows in newRect or newCircle and enters the model only at Release.
            newShapeType = static_cast<int>(*drawTool);
            if (*drawTool == DrawTool::Rectangle) {
                newRect = ClustomRect();
                newRect.displayRect = QRect(p, p);
            } else {
                newCircle = Circle();
                newCircle.displayRect = QRect(p, p);
            }
            operation = NewPressed;
            shapeDrag = true;
        } else {
            // This press is the second tap of the double tap that closed the polygon. It must not
            // add a corner; it selects the point's last ROI instead.
            if (polygonClosed) {
                const int n = m->count[g];
                if (n > 0) {
                    selected = n - 1;
                    SetShapeSelected(Slot(n - 1), true);
                }
                polygonClosed = false;
                redraw();
                return;
            }
            operation = Drawing;
            if (!started) {
                started = true;
                if (continuation() && !*drawFreehand && editorStartPolygon)
                    editorStartPolygon();
            }
            // Free-hand points are collected in Move, while here each press adds one corner. Once
            // the list is full, the press is not stored and the last corner is given up, so the
            // next press can set it anew.
            if (!*drawFreehand) {
                if (pointCount >= kMaxPoints) {
                    pointCount = kMaxPoints - 1;
                    if (warn)
                        warn(text(35));
                } else {
                    points[pointCount++] = p;
                }
            }
        }
    } else if (GetSelectedRect()) {
        const int s = Slot(selected);
        // The selected ROI takes the press even where another one overlaps it.
        if (PtInRegion(p)) {
            if (m->shapeType[s] == CammerSingleton::kPolygon) {
                // Asked again because PtInRegion may have matched the inside of the shape without
                // looking at the handles. A handle takes precedence over moving.
                if (m->polygon[s].PtInCtrl(p, &activeHandle)) {
                    started = true;
                    operation = HandleDrag;
                    lastPoint = p;
                } else {
                    cursor(Qt::SizeAllCursor);
                    lastPoint = p;
                    operation = Moving;
                    started = true;
                }
            } else {
                const bool handle = m->shapeType[s] == CammerSingleton::kRect
                    ? m->rect[s].PtInCtrl(p, &activeHandle)
                    : m->circle[s].PtInCtrl(p, &activeHandle);
                if (handle) {
                    operation = HandleDrag;
                } else {
                    cursor(Qt::SizeAllCursor);
                    operation = Moving;
                }
                lastPoint = p;
                shapeDrag = true;
            }
        } else {
            // A press beside the selected ROI only deselects it; another ROI under the touch is
            // picked by the next press. The index is kept in lastSelected, so CopyArea still knows
            // its source.
            lastSelected = selected;
            selected = -1;
            cursor(Qt::CrossCursor);
            currentPoint = lastPoint = p;
            SetShapeSelected(s, false);
        }
    } else if (PtInRect(p)) {
        // PtInRect has just set the selected index. The press that selects an ROI can also drag
        // it, but handles respond only from the next press on.
        const int s = Slot(selected);
        cursor(Qt::SizeAllCursor);
        SetShapeSelected(s, true);
        lastPoint = p;
        subObject = 0;
        operation = Moving;
        // Move and Release tell the two kinds of drag apart by these flags: started for polygons,
        // shapeDrag for rectangles and rings.
        if (m->shapeType[s] == CammerSingleton::kPolygon)
            started = true;
        else
            shapeDrag = true;
    }
    redraw();
}

// Returns true when the tool has no use for the move and the caller may pan the picture: without a
// model, or over empty ground with the left button held and nothing being drawn or dragged.
bool RoiEditTool::Move(QPoint p, bool leftButton)
{
    CammerSingleton* m = edit();
    if (!m)
        return true;
    GetSelectedRect();
    const int g = point();
    const bool haveSel = selected >= 0 && selected < m->count[g];
    const int s = haveSel ? Slot(selected) : -1;
    // Small jitters don't move an ROI. The distance is divided by the ROI scale, so at 0.5 a step
    // of 1 pixel counts as 2 and is ignored, while 2 pixels count as 4 and move it. As lastPoint
    // stays put meanwhile, slow movement adds up until it passes the limit.
    auto belowThreshold = [&] {
        const QPoint d = p - lastPoint;
        return std::abs(d.x()) / roiScaleX < 3.0f && std::abs(d.y()) / roiScaleY < 3.0f;
    };
    if (shapeDrag) {
        if (operation == NewPressed || operation == Drawing) {
            if (operation == Drawing) {
                redraw();
                clampScreen(p);
            }
            // Marks that the touch has moved since the press; Release throws away a shape that is
            // still in NewPressed.
            operation = Drawing;
            if (newShapeType == 4) {
                newCircle.displayRect.setBottomRight(p);
                newCircle.UpdateAll();
            } else {
                newRect.displayRect.setBottomRight(p);
            }
        } else if (operation == Moving && haveSel) {
            if (belowThreshold())
                return false;
            currentPoint = p;
            const QPoint d = p - lastPoint;
            if (m->shapeType[s] == CammerSingleton::kRect) {
                m->rect[s].displayRect.translate(d);
                CheckInRange(&m->rect[s].displayRect, screen(), true);
            } else if (m->shapeType[s] == CammerSingleton::kRing) {
                m->circle[s].displayRect.translate(d);
                CheckInRange(&m->circle[s].displayRect, screen(), true);
                // A ring has values derived from its rectangle, so they are updated after the
                // rectangle has its final, checked position.
                m->circle[s].UpdateAll();
            }
            // The next move is measured from here, so each event applies only its own step.
            lastPoint = p;
            redraw();
        } else if (operation == HandleDrag && haveSel) {
            currentPoint = p;
            if (m->shapeType[s] == CammerSingleton::kRect) {
                m->rect[s].Resize(activeHandle, lastPoint, p);
                CheckInRange(&m->rect[s].displayRect, screen(), false);
            } else if (m->shapeType[s] == CammerSingleton::kRing) {
                m->circle[s].Resize(activeHandle, lastPoint, p);
                CheckInRange(&m->circle[s].displayRect, screen(), false);
                m->circle[s].UpdateAll();
            }
            lastPoint = p;
            redraw();
        }
        return false;
    }
    if (started) {
        if (operation == Moving && pressed && haveSel
            && m->shapeType[s] == CammerSingleton::kPolygon) {
            if (belowThreshold())
                return false;
            const QPoint d = p - lastPoint;
            // A step that would take a corner too near the edge is skipped and lastPoint stays, so
            // the polygon follows again once the touch comes back.
            if (polygonMovable(s, d.x(), d.y())) {
                RePolygon& poly = m->polygon[s];
                for (QPoint& q : poly.displayPoints)
                    q += d;
                poly.setShowA(roiScaleX, roiScaleY);
                poly.setImageRect(screen());
                lastPoint = p;
                redraw();
            }
        } else if (operation == HandleDrag && pressed && haveSel
                   && m->shapeType[s] == CammerSingleton::kPolygon) {
            currentPoint = p;
            m->polygon[s].Resize(activeHandle, lastPoint, p, roiScaleX, roiScaleY, screen());
            lastPoint = p;
            redraw();
        } else if (operation == Drawing && *drawFreehand) {
            // Free-hand points beyond the limit are dropped without a warning, and drawing goes on
            // with those already stored.
            if (pointCount < kMaxPoints - 1)
                points[pointCount++] = p;
            redraw();
        }
        // Also reached between the corners of an unfinished polygon, so the picture doesn't pan
        // while one is being drawn.
        return false;
    }
    // Hovering: cursor feedback.
    int handle = -1;
    // Handles four apart share a cursor: handle 5 gives index 1, the vertical arrow, just as
    // handle 1 does.
    if (haveSel && m->shapeType[s] == CammerSingleton::kRect && m->rect[s].PtInCtrl(p, &handle)) {
        static const Qt::CursorShape shapes[4] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                  Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        cursor(shapes[handle % 4]);
    } else if (haveSel && m->shapeType[s] == CammerSingleton::kRing
               && m->circle[s].PtInCtrl(p, &handle)) {
        static const Qt::CursorShape shapes[4] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                  Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        cursor(shapes[handle % 4]);
    } else if (haveSel && m->shapeType[s] == CammerSingleton::kPolygon
               && m->polygon[s].PtInCtrl(p, &handle)) {
        cursor(Qt::SizeFDiagCursor);
    } else if (PtInRectMove(p)) {
        cursor(Qt::SizeAllCursor);
    } else {
        cursor(Qt::ArrowCursor);
        redraw();
        return leftButton;
    }
    redraw();
    return false;
}

// Ends what Press began: stores a drawn rectangle or ring, settles a moved or resized ROI, or
// closes a free-hand polygon. A polygon drawn corner by corner stays open across releases until
// SavePolygon is called.
void RoiEditTool::Release()
{
    CammerSingleton* m = edit();
    if (!m)
        return;
    const int g = point();
    bool handled = false;
    if (shapeDrag) {
        if (operation == Drawing) {
            handled = true;
            const QRect r = newShapeType == 4 ? newCircle.displayRect : newRect.displayRect;
            // The edges must be at least 10 apart both ways: 100 to 110 is kept, 100 to 109 is
            // dropped. A drag up or to the left gives a negative difference and is dropped too.
            const bool big = r.right() - r.left() > 9 && r.bottom() - r.top() > 9;
            if (big && m->count[g] >= CammerSingleton::kRois) {
                if (warn)
                    warn(text(36));
                shapeDrag = false; // the drawn shape stays until the next press
            } else {
                if (big) {
                    // The new ROI goes into the first unused slot. Its type has to be stored
                    // before RebuildMask, which chooses the shape by it, and newRoiDefaults comes
                    // last because it raises the count.
                    const int n = m->count[g];
                    const int s = Slot(n);
                    if (newShapeType == 4) {
                        m->circle[s] = newCircle;
                        m->circle[s].r2 = 0;
                        m->circle[s].SetSelected(true);
                        m->circle[s].setShowA(roiScaleX, roiScaleY);
                        m->circle[s].setImageRect(screen());
                        m->shapeType[s] = CammerSingleton::kRing;
                    } else {
                        m->rect[s] = newRect;
                        m->rect[s].SetSelected(true);
                        m->rect[s].setShowA(roiScaleX, roiScaleY);
                        m->rect[s].setImageRect(screen());
                        m->shapeType[s] = CammerSingleton::kRect;
                    }
                    RebuildMask(s);
                    newRoiDefaults(g, n);
                }
                if (!continuation())
                    *drawTool = DrawTool::None;
                operation = Idle;
                shapeDrag = false;
            }
        } else if (operation == NewPressed) {
            // Pressed but never moved: nothing is stored, and outside continuation mode the tool
            // is disarmed all the same.
            handled = true;
            if (!continuation())
                *drawTool = DrawTool::None;
            operation = Idle;
            shapeDrag = false;
        } else {
            shapeDrag = false;
        }
    }
    if (!handled) {
        // While a rectangle or ring is dragged only its screen geometry changes. The scale, the
        // image geometry and the mask are brought up to date here, once per drag.
        if (operation == Moving || operation == HandleDrag) {
            if (selected >= 0 && selected < m->count[g]) {
                const int s = Slot(selected);
                switch (m->shapeType[s]) {
                case CammerSingleton::kRect:
                    m->rect[s].setShowA(roiScaleX, roiScaleY);
                    m->rect[s].setImageRect(screen());
                    break;
                case CammerSingleton::kRing:
                    m->circle[s].setShowA(roiScaleX, roiScaleY);
                    m->circle[s].setImageRect(screen());
                    break;
                case CammerSingleton::kPolygon:
                    m->polygon[s].setShowA(roiScaleX, roiScaleY);
                    m->polygon[s].setImageRect(screen());
                    break;
                default: break;
                }
                RebuildMask(s);
            }
            started = false;
            operation = Idle;
        } else if (operation == Drawing && started && *drawFreehand) {
            // A free-hand line needs at least 6 points to become a polygon; a shorter one is
            // discarded.
            if (pointCount > 5) {
                SavePolygon();
            } else {
                started = false;
                operation = Idle;
                if (!continuation())
                    *drawTool = DrawTool::None;
                pointCount = 0;
            }
        }
    }
    refreshPanel();
    pressed = false;
    redraw();
}

// Two taps pair when they are at most 799 ms and 19 pixels apart on each axis: (100,100) and
// (110,95) after 500 ms pair, after 800 ms they don't. A negative interval, as after the clock is
// set back, doesn't pair. Each tap becomes the previous one, so a quick third tap pairs with the
// second.
bool RoiEditTool::CheckDoubleClicked(QPoint p, qint64 nowMs, bool act)
{
    bool doubleTap = false;
    if (gPrevTapMs >= 0) {
        const qint64 dt = nowMs - gPrevTapMs;
        doubleTap = dt >= 0 && dt <= 799 && std::abs(p.x() - gPrevTap.x()) <= 19
            && std::abs(p.y() - gPrevTap.y()) <= 19;
    }
    gPrevTapMs = nowMs;
    gPrevTap = p;
    // With act false the result is only reported; the tap has been recorded either way.
    if (!doubleTap || !act)
        return doubleTap;
    const DrawTool tool = *drawTool;
    if (tool == DrawTool::Polygon && *drawFreehand) {
        if (editorDrawHand)
            editorDrawHand();
    } else if (tool == DrawTool::Polygon) {
        // The first tap of the pair has already added a corner through Press, so it is taken back.
        // After three corners the first tap makes 4, and this returns to 3.
        if (pointCount > 0)
            --pointCount;
        // Set before the editor is called, for the Press that follows this same tap.
        polygonClosed = true;
        if (editorDrawPolygon)
            editorDrawPolygon();
    } else if (tool == DrawTool::Ring) {
        if (editorDrawCircle)
            editorDrawCircle();
    } else if (tool == DrawTool::Rectangle) {
        if (editorDrawRect)
            editorDrawRect();
    }
    return true;
}

// After this the next tap counts as a first one, whatever came before.
void RoiEditTool::ResetDoubleTap()
{
    gPrevTapMs = -1;
    gPrevTap = QPoint();
}

// ---------------------------------------------------------------------------------------------
// Creation and removal

bool RoiEditTool::GetFuncInitParam(int function, int& p1, int& p2, int& p3)
{
    // Some functions leave p2 or p3 untouched: 4 and 5 set no p3, and 6 sets p1 only. Callers
    // should therefore initialise all three, as those in this class do with 0.
    const WizardPara& w = para();
    switch (function) {
    case 0: p1 = 45; p2 = w.minArea; p3 = w.filterSize; return true;
    case 1: p1 = 80; p2 = 500; p3 = 12800; return true;
    case 2: p1 = 0; p2 = 0; p3 = 30; return true;
    case 3: p1 = 10; p2 = 0; p3 = 1; return true;
    case 4: p1 = 50; p2 = 100; return true;
    case 5: p1 = 200; p2 = 100; return true;
    case 6: p1 = 80; return true;
    case 7:
    case 8: p1 = 128; p2 = 6553601; p3 = 1; return true;
    case 10: p1 = 1; p2 = 1; p3 = 1; return true;
    default:
        // Function 9 and numbers above 10 return false but still receive the values of function 0.
        // A negative number receives them as well and returns true.
        p1 = 45;
        p2 = w.minArea;
        p3 = w.filterSize;
        return function != 9 && function <= 10;
    }
}

// Fills in the parameters of the ROI just placed at index n and puts it in use. The shape, its
// type and its mask must be in the slot already.
void RoiEditTool::newRoiDefaults(int g, int n)
{
    CammerSingleton* m = edit();
    const int s = g * 100 + n;
    // A further ROI takes over the function and parameters of the one before it, so an adjustment
    // made once carries on through the ROIs drawn next.
    if (n > 0) {
        const int prev = s - 1;
        m->param1[s] = m->param1[prev];
        m->param2[s] = m->param2[prev];
        m->param3[s] = m->param3[prev];
        m->function[s] = m->function[prev];
    } else {
        const WizardPara& w = para();
        // The first ROI gets the first function found switched on in this order. If none of these
        // is on, it stays with function 0.
        int f = 0;
        if (w.spotOn) f = 1;
        else if (w.blackAreaOn) f = 4;
        else if (w.whiteAreaOn) f = 5;
        else if (w.similarityOn) f = 6;
        else if (w.whiteNumOn) f = 7;
        else if (w.blackNumOn) f = 8;
        int p1 = 0, p2 = 0, p3 = 0;
        GetFuncInitParam(f, p1, p2, p3);
        m->param1[s] = p1;
        m->param2[s] = p2;
        m->param3[s] = p3;
        m->function[s] = f;
    }
    view->roiValue[g][n] = 0;
    if (g == 0)
        m->outN[n] = 0;
    // The count goes up only after the slot is filled, and the new ROI becomes the selected one.
    m->count[g] = n + 1;
    selected = n;
}

// Must follow each change to a shape's geometry, or the edit mask keeps the old outline. Only the
// edit mask is replaced; the active one stays as it is until RestorMask.
void RoiEditTool::RebuildMask(int s)
{
    CammerSingleton* m = edit();
    if (!m || !view || s < 0 || s >= CammerSingleton::kSlots)
        return;
    switch (m->shapeType[s]) {
    case CammerSingleton::kRect: view->editMasks[s] = m->rect[s].UpdateMask(); break;
    case CammerSingleton::kRing: view->editMasks[s] = m->circle[s].UpdateMask(); break;
    case CammerSingleton::kPolygon: view->editMasks[s] = m->polygon[s].UpdateMask(); break;
    default: break;
    }
}

void RoiEditTool::SavePolygon()
{
    CammerSingleton* m = edit();
    // Acts only on a polygon that is still being drawn, so a call at another time changes nothing.
    // Release leaves the operation at Drawing between corners, which keeps this test true until
    // the polygon is closed.
    if (!m || operation != Drawing || *drawTool != DrawTool::Polygon)
        return;
    const int g = point();
    if (m->count[g] >= CammerSingleton::kRois) {
        if (warn)
            warn(text(36));
        return;
    }
    // Fewer than 3 points enclose no area. They are dropped, but the tool stays armed so that
    // drawing can begin again.
    if (pointCount < 3) {
        pointCount = 0;
        return;
    }
    const int used = std::min(pointCount, kMaxPoints - 1);
    const int n = m->count[g];
    const int s = Slot(n);
    m->polygon[s] = RePolygon(used, points.constData());
    m->polygon[s].setShowA(roiScaleX, roiScaleY);
    m->polygon[s].setImageRect(screen());
    m->shapeType[s] = CammerSingleton::kPolygon;
    m->polygon[s].SetSelected(true);
    m->polygon[s].SetHand(*drawFreehand);
    RebuildMask(s);
    newRoiDefaults(g, n);
    started = false;
    operation = Idle;
    // Only free-hand drawing in continuation mode keeps the tool armed. After a polygon set corner
    // by corner it is disarmed in either mode.
    if (!(continuation() && *drawFreehand))
        *drawTool = DrawTool::None;
    pointCount = 0;
    refreshPanel();
    redraw();
}

// Adds a copy of an ROI at p, with its function and parameters, after asking. The copy becomes the
// selected ROI.
void RoiEditTool::CopyArea(QPoint p)
{
    CammerSingleton* m = edit();
    if (!m)
        return;
    const int g = point();
    const int n = m->count[g];
    if (n <= 0)
        return;
    // Without an ask callback no consent can be given, so nothing is copied.
    if (!ask || !ask(text(38)))
        return;
    if (n >= CammerSingleton::kRois) {
        if (warn)
            warn(text(36));
        return;
    }
    // The source is the selected ROI, else the one deselected last by a press beside it, else the
    // newest. The middle case matters because the press that deselects also clears the selected
    // index.
    int src = selected;
    if (src < 0 || src >= n)
        src = (lastSelected >= 0 && lastSelected < n) ? lastSelected : n - 1;
    selected = src;
    const int S = Slot(src);
    const int s = Slot(n);
    // A rectangle or ring copies with its centre on p, kept on the screen (settle: what the
    // shape derives from its moved rectangle), selected in place of its source.
    auto copyShape = [&](auto* shapes, int type, auto settle) {
        auto shape = shapes[S];
        const QRect d = shape.displayRect;
        // Moves the centre onto p: edges 10 and 30 have their centre at 20, so for p.x 100 the
        // shift is 80 and the copy spans 90 to 110.
        shape.displayRect.translate(p.x() - (d.left() + d.right()) / 2, p.y() - (d.top() + d.bottom()) / 2);
        CheckInRange(&shape.displayRect, screen(), true);
        settle(shape);
        shape.SetSelected(true);
        shape.setShowA(roiScaleX, roiScaleY);
        shape.setImageRect(screen());
        shapes[s] = shape;
        m->shapeType[s] = type;
        RebuildMask(s);
        // If the source stayed flagged, GetSelectedRect would find it before the copy, which has
        // the higher index, and the next drag would move the wrong ROI.
        shapes[S].SetSelected(false);
    };
    switch (m->shapeType[S]) {
    case CammerSingleton::kRect:
        copyShape(m->rect, CammerSingleton::kRect, [](ClustomRect&) {});
        break;
    case CammerSingleton::kRing:
        copyShape(m->circle, CammerSingleton::kRing, [](Circle& c) { c.UpdateAll(); });
        break;
    case CammerSingleton::kPolygon: {
        const RePolygon& from = m->polygon[S];
        QVector<QPoint> pts = from.displayPoints;
        // A polygon is placed by its first point, not its centre. Each point is then kept on the
        // screen separately, so a copy that reaches over the edge changes its outline.
        const QPoint d = pts.isEmpty() ? QPoint() : p - pts[0];
        for (QPoint& q : pts) {
            q += d;
            clampScreen(q);
        }
        RePolygon poly(pts.size(), pts.constData());
        poly.setShowA(roiScaleX, roiScaleY);
        poly.setImageRect(screen());
        poly.SetSelected(true);
        poly.SetHand(from.getHand());
        m->polygon[s] = poly;
        m->shapeType[s] = CammerSingleton::kPolygon;
        RebuildMask(s);
        m->polygon[S].SetSelected(false);
        break;
    }
    default:
        break;
    }
    m->shapeType[s] = m->shapeType[S];
    m->param3[s] = m->param3[S];
    m->param1[s] = m->param1[S];
    m->param2[s] = m->param2[S];
    m->function[s] = m->function[S];
    // The copy has no measured value of its own yet.
    view->roiValue[g][n] = 0;
    if (g == 0)
        m->outN[n] = m->outN[src];
    m->count[g] = n + 1;
    selected = n;
    refreshPanel();
    redraw();
}

// Gives the area an ROI covers in the image, or a null rectangle without a model, for a slot out
// of range or for an unknown shape type; DeleteROI tests for that with isValid().
QRect RoiEditTool::ImageExtent(int s) const
{
    const CammerSingleton* m = edit();
    if (!m || s < 0 || s >= CammerSingleton::kSlots)
        return QRect();
    switch (m->shapeType[s]) {
    case CammerSingleton::kRect: return m->rect[s].imageRect;
    case CammerSingleton::kRing: return m->circle[s].imageRect;
    case CammerSingleton::kPolygon: return inclusiveBounds(m->polygon[s].imagePoints);
    default: return QRect();
    }
}

void RoiEditTool::DeleteROI(int k)
{
    CammerSingleton* m = edit();
    if (!m || k < 0 || k >= CammerSingleton::kRois)
        return;
    const int g = point();
    // The ignore points under the ROI are cleared only when the edit is saved: the ignore-point
    // file belongs to the active model, which keeps this ROI until then.
    const QRect r = ImageExtent(Slot(k));
    if (r.isValid())
        pendingClears.append({g, r});
    const int n = m->count[g];
    if (k < n) {
        // The following ROIs each move down one slot to keep the row free of gaps: with 4 ROIs,
        // deleting 1 copies 2 to 1 and 3 to 2. Going upwards reads each slot before it is
        // overwritten. The last slot keeps its old contents, which the lower count puts out of
        // use.
        for (int j = k + 1; j < n; ++j) {
            const int to = Slot(j - 1), from = Slot(j);
            switch (m->shapeType[from]) {
            case CammerSingleton::kRect: m->rect[to] = m->rect[from]; break;
            case CammerSingleton::kRing: m->circle[to] = m->circle[from]; break;
            case CammerSingleton::kPolygon: m->polygon[to] = m->polygon[from]; break;
            default: break;
            }
            view->editMasks[to] = view->editMasks[from];
            m->param3[to] = m->param3[from];
            m->shapeType[to] = m->shapeType[from];
            m->param1[to] = m->param1[from];
            m->param2[to] = m->param2[from];
            m->function[to] = m->function[from];
            if (g == 0)
                m->outN[j - 1] = m->outN[j];
        }
        m->count[g] = n - 1;
        // The selected index keeps naming the same shape.
        if (selected == k)
            selected = -1;
        else if (selected > k)
            --selected;
        if (lastSelected >= m->count[g])
            lastSelected = -1;
    }
}

// Clears the collected areas in the ignore masks and saves each point concerned once, however many
// of its ROIs were deleted. An empty list returns at once, so nothing is saved.
void RoiEditTool::CommitDeletedIgnorePoints()
{
    if (!view || pendingClears.isEmpty())
        return;
    bool touched[CammerSingleton::kPoints] = {};
    for (const PendingClear& c : pendingClears) {
        unsigned char* mask = view->ignoreMask[c.point];
        if (!mask)
            continue;
        // Clipped to the image so that the row fills below stay within the mask, which holds
        // imageWidth bytes per row.
        const QRect r = c.rect.intersected(QRect(0, 0, view->imageWidth, view->imageHeight));
        // QRect's right and bottom are inside the rectangle, hence <= for the rows and + 1 for the
        // end that std::fill excludes.
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill(mask + y * view->imageWidth + r.left(),
                      mask + y * view->imageWidth + r.right() + 1, 0);
        touched[c.point] = true;
    }
    pendingClears.clear();
    for (int g = 0; g < CammerSingleton::kPoints; ++g)
        if (touched[g] && saveIgnorePoint)
            saveIgnorePoint(g);
}

// For an edit that is given up: the ignore masks and their saved points stay as they were.
void RoiEditTool::DropDeletedIgnorePoints()
{
    pendingClears.clear();
}

// Puts the whole image on the list for this point, so its ignore points go with the same commit as
// those of deleted ROIs, and are kept if the edit is dropped.
void RoiEditTool::ClearIgnorePointsOnCommit(int point)
{
    if (view && point >= 0 && point < CammerSingleton::kPoints)
        pendingClears.append({point, QRect(0, 0, view->imageWidth, view->imageHeight)});
}

// ---------------------------------------------------------------------------------------------
// Stepping moves

bool RoiEditTool::polygonMovable(int s, int dx, int dy) const
{
    const RePolygon& poly = edit()->polygon[s];
    for (const QPoint& q : poly.displayPoints) {
        const int x = q.x() + dx, y = q.y() + dy;
        // Each corner must stay more than 2 pixels inside the view: in a view 800 wide x may run
        // from 3 to 796. The step is refused as a whole, so the outline never gets distorted.
        if (!(x > 2 && x < viewWidth - 3 && y > 2 && y < viewHeight - 3))
            return false;
    }
    return true;
}

// Moves one ROI and rebuilds its mask. It fails only for a polygon that would get too near the
// edge; rectangles and rings are put back on the screen by CheckInRange instead.
bool RoiEditTool::moveSlot(int s, int dx, int dy)
{
    CammerSingleton* m = edit();
    switch (m->shapeType[s]) {
    case CammerSingleton::kPolygon: {
        if (!polygonMovable(s, dx, dy))
            return false;
        RePolygon& poly = m->polygon[s];
        for (QPoint& q : poly.displayPoints)
            q += QPoint(dx, dy);
        poly.setShowA(roiScaleX, roiScaleY);
        poly.setImageRect(screen());
        break;
    }
    case CammerSingleton::kRect:
        m->rect[s].displayRect.translate(dx, dy);
        CheckInRange(&m->rect[s].displayRect, screen(), true);
        m->rect[s].setShowA(roiScaleX, roiScaleY);
        m->rect[s].setImageRect(screen());
        break;
    case CammerSingleton::kRing:
        m->circle[s].displayRect.translate(dx, dy);
        CheckInRange(&m->circle[s].displayRect, screen(), true);
        m->circle[s].UpdateAll();
        m->circle[s].setShowA(roiScaleX, roiScaleY);
        m->circle[s].setImageRect(screen());
        break;
    default:
        return true;
    }
    RebuildMask(s);
    return true;
}

// Moves the selected ROI, or with panelMode 2 all ROIs of the point, by a step in screen pixels.
void RoiEditTool::MoveBy(int dx, int dy)
{
    CammerSingleton* m = edit();
    if (!m)
        return;
    const int g = point();
    // The slots are collected first so that the polygons among them can be tested before a single
    // ROI has moved.
    QVector<int> slots;
    if (panelMode == 2) {
        for (int k = 0; k < m->count[g]; ++k)
            slots.append(Slot(k));
    } else if (selected >= 0 && selected < m->count[g]) {
        slots.append(Slot(selected));
    }
    // All or nothing: a polygon that cannot move keeps every ROI where it is.
    for (int s : slots)
        if (m->shapeType[s] == CammerSingleton::kPolygon && !polygonMovable(s, dx, dy))
            return;
    for (int s : slots)
        moveSlot(s, dx, dy);
    refreshPanel();
    redraw();
}

// ---------------------------------------------------------------------------------------------
// Parameter panel helpers

int RoiEditTool::NextFunction(int current)
{
    const WizardPara& w = para();
    // The index in this table differs from the function number at the end only: there is no
    // function 9, so index 9 stands for function 10. The switches in on must keep the same order.
    static const int cycle[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10};
    const int on[10] = {w.defectOn, w.spotOn, w.ignoreAreaOn, w.manualLocateOn, w.blackAreaOn,
                        w.whiteAreaOn, w.similarityOn, w.whiteNumOn, w.blackNumOn, w.angleCorrect};
    int start = 0; // index in the cycle of the first candidate
    // Functions 0 to 7 continue with the next index, while 8 and 9 go on to index 9, which is
    // function 10. With current 3, function 4 off and 5 on, the result is 5.
    if (current >= 0 && current <= 7)
        start = current + 1;
    else if (current == 8 || current == 9)
        start = 9;
    else
        start = 0;
    if (current >= 10 || current < 0) {
        for (int i = 0; i < 10; ++i)
            if (on[i])
                return cycle[i];
        return -1;
    }
    // The search wraps round and tries the current function last, so if it is the only one
    // switched on it is returned again.
    for (int i = 0; i < 10; ++i) {
        const int idx = (start + i) % 10;
        if (on[idx])
            return cycle[idx];
    }
    return -1;
}

// Gives the selected ROI the next function that is switched on, together with that function's
// starting parameters. Earlier adjustments are lost, even when the search comes back to the same
// function.
bool RoiEditTool::ChangeFunction()
{
    CammerSingleton* m = edit();
    if (!m || selected < 0 || selected >= m->count[point()])
        return false;
    const int s = Slot(selected);
    const int f = NextFunction(m->function[s]);
    if (f < 0)
        return false; // no function is switched on: the ROI keeps its function
    int p1 = 0, p2 = 0, p3 = 0;
    GetFuncInitParam(f, p1, p2, p3);
    m->param1[s] = p1;
    m->param2[s] = p2;
    m->param3[s] = p3;
    m->function[s] = f;
    return true;
}

// Chooses which part of the selected ROI SizeStep changes: one of two corners of a rectangle, one
// of three settings of a ring, or one of a polygon's points. After the last it starts again at 0.
void RoiEditTool::NextSubObject()
{
    CammerSingleton* m = edit();
    if (!m || selected < 0)
        return;
    const int s = Slot(selected);
    int limit;
    switch (m->shapeType[s]) {
    case CammerSingleton::kRect: limit = 2; break;
    case CammerSingleton::kRing: limit = 3; break;
    default: limit = m->polygon[s].Count(); break;
    }
    ++subObject;
    if (subObject >= limit)
        subObject = 0;
}

void RoiEditTool::SizeStep(int step)
{
    CammerSingleton* m = edit();
    if (!m || selected < 0 || selected >= m->count[point()] || step < 0 || step > 3)
        return;
    const int s = Slot(selected);
    // Steps 0 to 3 mean up, left, down and right for corners, points and the ring's centre. For
    // the ring's first two settings the same steps mean +10, +1, -1 and -10.
    static const int dxs[4] = {0, -1, 0, 1};
    static const int dys[4] = {-1, 0, 1, 0};
    static const int radius[4] = {10, 1, -1, -10};
    switch (m->shapeType[s]) {
    case CammerSingleton::kRect: {
        QRect& r = m->rect[s].displayRect;
        if (subObject == 0)
            r.setTopLeft(r.topLeft() + QPoint(dxs[step], dys[step]));
        else
            r.setBottomRight(r.bottomRight() + QPoint(dxs[step], dys[step]));
        CheckInRange(&r, screen(), false);
        m->rect[s].setShowA(roiScaleX, roiScaleY);
        m->rect[s].setImageRect(screen());
        break;
    }
    case CammerSingleton::kRing: {
        Circle& c = m->circle[s];
        if (subObject == 0) {
            c.r2 += radius[step];
        } else if (subObject == 1) {
            c.r += radius[step];
            c.UpdateRect();
        } else {
            c.cx += dxs[step];
            c.cy += dys[step];
            c.UpdateRect();
        }
        // The range check works on the rectangle, so the ring's new values have to be in it by
        // now; UpdateAll then derives the ring again from the checked rectangle.
        CheckInRange(&c.displayRect, screen(), false);
        c.UpdateAll();
        c.setShowA(roiScaleX, roiScaleY);
        c.setImageRect(screen());
        break;
    }
    default: {
        RePolygon& poly = m->polygon[s];
        // subObject may have been chosen on a shape with more parts than this polygon has points.
        // In that case nothing changes and the mask stays.
        if (subObject >= poly.Count())
            return;
        QPoint q = poly.displayPoints[subObject] + QPoint(dxs[step], dys[step]);
        clampScreen(q);
        poly.displayPoints[subObject] = q;
        poly.setShowA(roiScaleX, roiScaleY);
        poly.setImageRect(screen());
        break;
    }
    }
    RebuildMask(s);
    redraw();
}

// Steps through overlapping ROIs under the point where one was last picked. It starts after the
// selected ROI and tries that one last: with 3 ROIs and 0 selected the order is 1, 2, 0. A single
// ROI there is simply selected again.
bool RoiEditTool::NextROI()
{
    CammerSingleton* m = edit();
    if (!m)
        return false;
    const int n = m->count[point()];
    if (n <= 0)
        return false;
    const int start = selected >= 0 && selected < n ? selected + 1 : 0;
    for (int i = 0; i < n; ++i) {
        const int k = (start + i) % n;
        const int s = Slot(k);
        int handle = -1;
        bool hit;
        if (m->shapeType[s] == CammerSingleton::kRect)
            hit = m->rect[s].Contains(cyclePoint) || m->rect[s].PtInCtrl(cyclePoint, &handle);
        else if (m->shapeType[s] == CammerSingleton::kRing)
            hit = m->circle[s].Contains(cyclePoint) || m->circle[s].PtInCtrl(cyclePoint, &handle);
        else
            hit = m->polygon[s].Contains(cyclePoint) || m->polygon[s].PtInCtrl(cyclePoint, &handle);
        if (hit) {
            // Has to come before the new index is set, since it clears selected. Outside
            // continuation mode it also disarms the drawing tool and drops collected points.
            DeselectROI();
            selected = k;
            SetShapeSelected(s, true);
            return true;
        }
    }
    return false;
}

// Returns the centre of the bounding box, not the mean: x values 10, 20 and 60 give 35. Without
// points the result is 499999 on both axes, far off any screen, so callers should check for it.
QPoint RoiEditTool::getPointsCenter() const
{
    if (pointCount <= 0)
        return QPoint(499999, 499999);
    int minX = 999999, minY = 999999, maxX = 0, maxY = 0;
    for (int i = 0; i < pointCount && i < points.size(); ++i) {
        minX = std::min(minX, points[i].x());
        maxX = std::max(maxX, points[i].x());
        minY = std::min(minY, points[i].y());
        maxY = std::max(maxY, points[i].y());
    }
    return QPoint((minX + maxX) / 2, (minY + maxY) / 2);
}

// ---------------------------------------------------------------------------------------------
// Model and mask copies

void RoiEditTool::CopyPoints(CammerSingleton& a, int machineType, cv::Mat* masks)
{
    // Replaces the ROIs of one point with those of another, shape by shape, and leaves the copies
    // unselected. The masks are optional and use the same slot numbers as the model.
    auto copyPoint = [&](int from, int to) {
        a.count[to] = a.count[from];
        for (int k = 0; k < a.count[from]; ++k) {
            const int s = from * 100 + k, d = to * 100 + k;
            switch (a.shapeType[s]) {
            case CammerSingleton::kRect:
                a.rect[d] = a.rect[s];
                a.rect[d].SetSelected(false);
                break;
            case CammerSingleton::kRing:
                a.circle[d] = a.circle[s];
                a.circle[d].SetSelected(false);
                break;
            case CammerSingleton::kPolygon:
                a.polygon[d] = a.polygon[s];
                a.polygon[d].SetSelected(false);
                break;
            default: break;
            }
            if (masks)
                masks[d] = masks[s];
            a.shapeType[d] = a.shapeType[s];
            a.param3[d] = a.param3[s];
            a.param1[d] = a.param1[s];
            a.param2[d] = a.param2[s];
            a.function[d] = a.function[s];
        }
    };
    // Machine types 1 and 2 repeat points 0 and 1 on points 2 and 3; type 0 repeats point 0 on
    // point 1. Other types copy nothing.
    if (machineType == 1 || machineType == 2) {
        copyPoint(1, 3);
        copyPoint(0, 2);
    } else if (machineType == 0) {
        copyPoint(0, 1);
    }
}

// Works on the active model and its masks, not on those being edited, so an open edit doesn't see
// the result by itself.
void RoiEditTool::CopyPara()
{
    if (view && view->activeModel)
        CopyPoints(*view->activeModel, para().machineType, view->activeMasks);
}

// Begins the mask side of an edit anew: the edit masks are taken from the active ones, and clears
// left from an earlier edit are dropped with it.
void RoiEditTool::BackMask()
{
    if (!view)
        return;
    const int points = std::min(std::max(gDNum, 0), int(CammerSingleton::kPoints));
    // Assigning a cv::Mat shares its pixels instead of duplicating them. An edit mask must
    // therefore be replaced as a whole, as RebuildMask does; writing into it would change the
    // active mask too.
    for (int g = 0; g < points; ++g)
        for (int k = 0; k < CammerSingleton::kRois; ++k)
            view->editMasks[g * 100 + k] = view->activeMasks[g * 100 + k];
    DropDeletedIgnorePoints();
}

// The reverse of BackMask: puts the edit masks in force and then clears the ignore points of
// deleted ROIs, which have to wait for this moment.
void RoiEditTool::RestorMask()
{
    if (!view)
        return;
    const WizardPara& w = para();
    const int points = std::min(std::max(gDNum, 0), int(CammerSingleton::kPoints));
    for (int g = 0; g < points; ++g) {
        // With shared parameters some points follow others, so their active masks are left alone
        // here: points 2 and 3 for types 1 and 2, which CopyPoints fills from 0 and 1, and the odd
        // points for type 0 while point 0 is detected.
        if (w.sameParam) {
            if ((w.machineType == 1 || w.machineType == 2) && (g == 2 || g == 3))
                continue;
            if (w.machineType == 0 && w.detectOn[0] && (g % 2) == 1)
                continue;
        }
        for (int k = 0; k < CammerSingleton::kRois; ++k)
            view->activeMasks[g * 100 + k] = view->editMasks[g * 100 + k];
    }
    CommitDeletedIgnorePoints();
}
