#ifndef RECONGHOOKS_H
#define RECONGHOOKS_H

#include <QString>

#include <functional>

#include "vision/param_roi.h"

// What the detection engine needs of the rest of the program, as plain callables so the engine
// runs on its own in tests and tools. A camera view installs those of its host
// (CameraHost::recongHooks, which the main window implements) and its own repaint.
struct RecongHooks
{
    std::function<int()> currentDetect;               // detection point of the running cycle
    std::function<void(const QString&)> insertRecord; // operation-record entry
    std::function<void(const param_roi&)> publish;    // one ROI result for the network lists
    std::function<void()> repaint;                    // repaint of the camera view
};

#endif // RECONGHOOKS_H
