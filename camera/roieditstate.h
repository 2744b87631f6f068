#ifndef ROIEDITSTATE_H
#define ROIEDITSTATE_H

// The drawing tool armed on the camera views; the rectangle and the ring carry the stored shape
// types of their ROIs.
enum class DrawTool : int
{
    None = 0,
    Rectangle = 1,
    Polygon = 2,
    Ring = 4,
};

// The editing fields that the camera views share with the ROI editor: the point being edited,
// the drawing tool, free-hand drawing and a pending copy. The editor owns the record; each view's
// editing tool works on it through pointers (RoiEditTool), and a view without an editor on its
// own copy.
struct RoiEditState
{
    int editedDetect = 0;
    DrawTool drawTool = DrawTool::None;
    bool copyPending = false;
    bool freehandDraw = false;
};

#endif // ROIEDITSTATE_H
