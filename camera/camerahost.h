#ifndef CAMERAHOST_H
#define CAMERAHOST_H

// What the camera views and the camera services take from the main window: its views, the
// machine they show (its cycle's state, its cameras' channels, and what a view asks of it), the
// zoom and pan of the views, the ROI editor's edit state, the engine's hooks, the operation
// record, the camera switch, the lost-camera handling and the database flush. The main window
// implements it and is the instance while it exists; without one the views stand alone and the
// services take their own defaults.

#include "camera/machineface.h"
#include "channel/camerachannels.h"
#include "vision/reconghooks.h"

#include <QString>

class CammerWidget;
struct RoiEditState;

// Zoom and pan of the camera views, shared by all of them.
struct ViewZoom
{
    double panX = 0.0;
    double panY = 0.0;
    double zoom = 1.0;
    int zoomButtonsMode = 0;
    int zoomCentreX = 0;       // image position under the last touch of the current view
    int zoomCentreY = 0;
    int lastTouchX = 0;        // rounded position of the last press on the current view
    int lastTouchY = 0;
};

class CameraHost : public ViewZoom
{
public:
    virtual ~CameraHost();

    // The main window while it exists, else null.
    static CameraHost* instance;

    // The camera views the window keeps, by camera index (null past numCamera).
    CammerWidget* cameraViews[8] = {};

    // The machine the views show and ask.
    virtual MachineFace& machine() const = 0;
    // Its cycle's state and its cameras' channels (what the settings commit and the ROI editor
    // drive).
    const CycleState& cycleState() const { return machine().cycleState(); }
    CameraChannels channels() const { return machine().channels(); }
    // The ROI editor's record; null while there is no editor.
    virtual RoiEditState* editState() = 0;
    // The detection engine's services for a view's engine (repaint is the view's own).
    virtual RecongHooks recongHooks() = 0;
    virtual void InsertRecord(QString text) = 0;
    // After a touch made a view the current camera (currentCamera is set).
    virtual void ChangeCammer() = 0;
    virtual void FLushAll() = 0;
};

#endif // CAMERAHOST_H
