#ifndef ROIEDITSTATE_H
#define ROIEDITSTATE_H

// The editing fields that the camera views share with the ROI editor: the point being edited,
// the drawing tool, free-hand drawing and a pending copy. The editor owns the record; each view's
// editing tool works on it through pointers (RoiEditTool), and a view without an editor on its
// own copy.
struct RoiEditState
{
    int editedDetect = 0;
    int drawTool = 0;          // 0 none, 1 rectangle, 2 polygon, 4 ring
    bool copyPending = false;
    bool freehandDraw = false;
};

#endif // ROIEDITSTATE_H
