#ifndef CAMMERVIEWHOOKS_H
#define CAMMERVIEWHOOKS_H

// What a camera view's touch handling and painting need of the side bar and of the ROI editor,
// as replaceable calls. Their owners install them when they are built; while they are empty
// the view does without (no side bar to re-show, no stored pictures to paint, no panel to keep
// clear of).

#include "app/cyclestate.h"

#include <functional>

struct CammerPaintState;
class QWidget;

struct CammerViewHooks
{
    // A press on a camera view: restart the side bar's collapse timer (120000 ms) and, while
    // resultState is 0 or 1, re-expand a visible side bar, or show a hidden one (and put the
    // number keypad away) unless the settings pages are shown.
    static std::function<void(ResultState resultState)> sideBarPress;
    // The ROI editor's camera selector: setCurrentIndex(camera).
    static std::function<void(int camera)> editorCameraSelect;
    // The ROI editor's stored OK/NG picture (alarmPicCount, alarmPicIndex, alarmPicCamera,
    // alarmPicImage, alarmPicName) for the painting of image sources 3 and 4.
    static std::function<void(CammerPaintState&)> editorPictures;
    // How far the ROI editor's panel covers the view from its left edge, in the view's pixels (0
    // where it does not).
    static std::function<int(const QWidget* view)> editorCover;
};

#endif // CAMMERVIEWHOOKS_H
