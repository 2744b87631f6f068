#ifndef PANELSTATE_H
#define PANELSTATE_H

// The state of the touch panel that the toolkit's fields and boxes share with the main window:
// who is logged in, which touch field the keypads type into and whether the backlight is off.
// The main window carries the record (under these names) and makes it the current one while it
// exists; without a window a record of start values stands in, so the toolkit works alone in
// tools and tests.

#include <functional>

class Edit;
class QTimer;
class QWidget;

struct PanelState
{
    Edit* currentEdit = nullptr;      // touch field the keypads type into
    int loginLevel = 0;               // 0 none, 1 operator, 2 service
    int lcdOff = 0;                   // 1 while the backlight is off (LCDOnOff sets it)
    QTimer* screenOffTimer = nullptr; // the window's screen-off timer, none without a window
    QWidget* mainScreen = nullptr;    // the full-screen window, repainted when a keypad goes away

    // The window's record while there is one, else the stand-in.
    static PanelState& current();
    // The window makes its record current when it is built and gives it up when it goes.
    static void setCurrent(PanelState* state);
    static void release(PanelState* state);

    // Stops the application's long-press timer (the touch calibration) after a dialog that
    // took a long touch; set by the application object, empty without one.
    static std::function<void()> stopLongPress;
};

#endif // PANELSTATE_H
