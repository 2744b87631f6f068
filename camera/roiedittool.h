#ifndef ROIEDITTOOL_H
#define ROIEDITTOOL_H

// ROI geometry editing of one camera view, without any widget: the touch state machine for
// drawing, selecting, moving, resizing, copying and deleting rectangles, rings and polygons, the
// stepping of the parameter panel and the copies between the active and the editing model and
// mask sets. The camera view feeds it touch positions in display coordinates (already mapped
// through the main window's pan and zoom) and binds the main window's drawing state to it; tests
// drive it directly.
//
// Everything edits the view's editModel and editMasks at the detection point that *editedDetect
// names; CopyPara and RestorMask work on activeModel and activeMasks.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <Qt>

#include <functional>

#include "camera/roieditstate.h"
#include "vision/circle.h"
#include "vision/clustomrect.h"

class CammerSingleton;
class CammerViewData;
namespace cv {
class Mat;
}

class RoiEditTool
{
public:
    static constexpr int kMaxPoints = 8096;

    // Editing operations.
    enum Operation {
        Idle = 0,
        Drawing = 1,       // a polygon is entered, or a new rectangle or ring is dragged
        Moving = 2,        // the selected ROI is dragged
        HandleDrag = 3,    // a handle or vertex of the selected ROI is dragged
        NewPressed = 5,    // a new rectangle or ring was pressed but not yet dragged
    };

    explicit RoiEditTool(CammerViewData* view);

    // ---- bindings (the camera view points them at the ROI editor's RoiEditState) ----
    DrawTool* drawTool;
    bool* drawFreehand;     // the polygon tool draws freehand
    bool* copyPending;      // the next editing press copies the selected ROI there
    int* editedDetect;      // detection point being edited

    // ---- services ----
    std::function<void(const QString&)> warn;   // shared message box (modal)
    std::function<bool(const QString&)> ask;    // shared confirmation box, true = accepted
    std::function<void()> showHidePara;         // refresh of the parameter panel
    std::function<void()> repaint;
    std::function<void(Qt::CursorShape)> setCursor;
    std::function<void(int point)> saveIgnorePoint; // writes ignoreMask of a point to its file
    // The ROI editor's tool buttons and polygon caption, one editor for all views; the editor
    // installs them when it is built (empty while there is none).
    static std::function<void()> editorStartPolygon;
    static std::function<void()> editorDrawPolygon;
    static std::function<void()> editorDrawRect;
    static std::function<void()> editorDrawCircle;
    static std::function<void()> editorDrawHand;

    // Size of the view in display pixels (polygon moves stay 3 px inside it); the screen until the
    // view tells its own.
    int viewWidth = 0;
    int viewHeight = 0;
    // Display pixels per image pixel (the view's roiScale).
    float roiScaleX = 1.0f;
    float roiScaleY = 1.0f;

    // ---- touch (p in display coordinates) ----
    // Editing part of a press (the template is shown and the view shows its own camera).
    void Press(QPoint p);
    // Move while the template is shown. Returns true when the finger hovers over no ROI and no
    // gesture runs, so the caller may drag a zoomed image.
    bool Move(QPoint p, bool leftButton);
    void Release();
    // Double-tap detector fed with every press position and its time (ms since the epoch).
    // Returns true for a double tap. The previous tap is shared by all views. Acts only when
    // `act` (continuation mode and the template shown) is set.
    bool CheckDoubleClicked(QPoint p, qint64 nowMs, bool act);
    static void ResetDoubleTap();

    // ---- selection ----
    void DeselectROI();
    bool PtInRegion(QPoint p);
    bool PtInRect(QPoint p);
    bool PtInRectMove(QPoint p);
    bool GetSelectedRect();
    bool ShapeSelected(int slot) const;
    void SetShapeSelected(int slot, bool on);

    // ---- ROI creation and removal ----
    void SavePolygon();
    void CopyArea(QPoint p);
    void DeleteROI(int k);
    // Applies the ignore-point clears of ROIs deleted since the editor opened (the editor's
    // commit; RestorMask calls it) and writes the changed ignore-point files.
    void CommitDeletedIgnorePoints();
    // Forgets them (the editor opened or was left without saving; BackMask calls it).
    void DropDeletedIgnorePoints();
    // Every ignore point of a detection point goes at the next commit (all its ROIs deleted).
    void ClearIgnorePointsOnCommit(int point);
    int PendingIgnoreClears() const { return pendingClears.size(); }

    // Moves the selected ROI, or in panel mode 2 every ROI of the point, by one step. A polygon
    // that would leave the view stops the whole move before anything moved.
    void MoveBy(int dx, int dy);

    // ---- parameter panel geometry and functions ----
    static bool GetFuncInitParam(int function, int& p1, int& p2, int& p3);
    // First function after `current` in the cycle 0..8, 10 whose switch is on; -1 none.
    static int NextFunction(int current);
    // Function button: next function with its default parameters. False when nothing changed.
    bool ChangeFunction();
    // Stepping buttons (0 "Y -1"/"+10" ... 3 "X +1"/"-10") on the sub-object.
    void SizeStep(int step);
    // Change-object button: next corner, radius / centre or vertex.
    void NextSubObject();
    // Next-ROI button: the next ROI under the cycling point. True when one was selected.
    bool NextROI();
    // Image extent of a slot (rectangle: image rectangle, ring: image square, polygon: image
    // bounding rectangle, corners included); invalid for other shape types.
    QRect ImageExtent(int slot) const;

    // ---- model and mask copies ----
    // "Two same parameters": the product point's ROIs (and their masks, when given) duplicated
    // into the mould point on machine type 0, the left points into the right ones on types 1
    // and 2.
    static void CopyPoints(CammerSingleton& model, int machineType, cv::Mat* masks = nullptr);
    // CopyPoints on the active model and masks.
    void CopyPara();
    void BackMask();
    void RestorMask();

    // Rebuilds the editing mask of a slot from its shape.
    void RebuildMask(int slot);
    QPoint getPointsCenter() const;
    int Slot(int k) const { return point() * 100 + k; }
    int point() const;

    // ---- editing state ----
    int activeHandle = -1;
    int operation = Idle;
    bool shapeDrag = false;
    int newShapeType = 0;        // 1 rectangle or 4 ring while one is drawn
    ClustomRect newRect;
    Circle newCircle;
    QPoint lastPoint;
    QPoint currentPoint;
    QPoint cyclePoint;
    QVector<QPoint> points;      // polygon points entered, kMaxPoints capacity
    int pointCount = 0;
    bool started = false;
    bool pressed = false;
    int selected = -1;
    int lastSelected = -1;
    bool polygonClosed = false;
    // Parameter panel state kept with the editing state.
    int subObject = 0;
    int panelMode = 0;           // 0 panel shown, 1 hidden, 2 hidden and moves move all ROIs
    bool secondValue = false;

    CammerViewData* view;

private:
    CammerSingleton* edit() const;
    bool continuation() const;
    void cursor(Qt::CursorShape c);
    void redraw();
    void refreshPanel();
    void newRoiDefaults(int g, int n);
    bool moveSlot(int slot, int dx, int dy);
    bool polygonMovable(int slot, int dx, int dy) const;
    void clampScreen(QPoint& p) const;
    // The screen the ROIs' display coordinates belong to (the view's detection context).
    QSize screen() const;

    DrawTool ownDrawTool = DrawTool::None;
    bool ownFreehand = false;
    bool ownCopyPending = false;
    int ownEditedDetect = 0;
    struct PendingClear {
        int point;
        QRect rect;
    };
    QVector<PendingClear> pendingClears;
};

#endif // ROIEDITTOOL_H
