#ifndef INDEXBUTTON_H
#define INDEXBUTTON_H

#include "app/cyclestate.h"

#include <QWidget>

class ColorButton;
class QPushButton;
class QTimer;
class RaVuZurovi;

// The side bar: a column of operator buttons, 240 px wide and as high as the screen, at the
// right edge of the main window and over the camera views. A logo on top and nine text buttons
// that call the main window's operator actions (the statistics button shows the statistics
// viewer).
//
// Hidden after construction. A press on a camera view shows it (while no alarm or area setting
// holds the screen) and restarts the auto-hide timer; it hides itself 120 s after the last press
// on a camera view, when the logo is tapped and when the settings window opens.
class IndexButton : public QWidget
{
    Q_OBJECT
public:
    explicit IndexButton(RaVuZurovi* parent);
    ~IndexButton() override;

    // 0 hides the side bar, 1 shows or hides it by expanded, other values only set the buttons'
    // visibility again. The snapshot and statistics buttons follow the live parameters.
    void ShowHide(int mode);
    void Reset();
    // Expands a side bar that is not expanded.
    void checkShowHide();
    // A press on a camera view, with the main window's result state at that moment.
    void cameraViewPressed(ResultState resultState);

    static constexpr int kWidth = 240;
    static constexpr int kButtonHeight = 83;
    static constexpr int kAutoHideMs = 120000;

public slots:
    void SlotShowHideTimeout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

public:
    ColorButton* startStopButton = nullptr;
    QTimer* autoHideTimer = nullptr;
    bool expanded = false;
    QPushButton* logoButton = nullptr;
    ColorButton* reTrainButton = nullptr;
    ColorButton* adjustAreaButton = nullptr;
    ColorButton* helpButton = nullptr;
    ColorButton* systemParaButton = nullptr;
    ColorButton* returnButton = nullptr;
    ColorButton* statisticsButton = nullptr;
    ColorButton* productSnapshotButton = nullptr;
    ColorButton* moldSnapshotButton = nullptr;
    int logoHeight = 96;

private:
    RaVuZurovi* window;
};

#endif // INDEXBUTTON_H
