#ifndef RECONGHOOKS_H
#define RECONGHOOKS_H

#include <QString>

#include <functional>

#include "vision/param_roi.h"

// What the detection engine needs of the rest of the program, as plain callables so the engine
// runs on its own in tests and tools. A camera view installs those of its host (the main
// window's ForMainWindow(), defined in shell/reconghooks.cpp).
struct RecongHooks
{
    std::function<int()> currentDetect;               // detection point of the running cycle
    std::function<void(const QString&)> insertRecord; // operation-record entry
    std::function<void(const param_roi&)> publish;    // one ROI result for the network lists
    std::function<void()> repaint;                    // repaint of the camera view

    // currentDetect and insertRecord through the main window, publish into the monitoring
    // link's and the HTTP API's result lists; repaint is left to the caller (the view). Defined
    // by the shell, the only caller.
    static RecongHooks ForMainWindow();
};

#endif // RECONGHOOKS_H
