// The main screen of the main window: layout of the camera views, zoom and pan, and the
// operator actions of the side bar.

#include "ravuzurovi.h"

#include "cammerwidget.h"
#include "colorbutton.h"
#include "main.h"

#include <QTimer>

#include <algorithm>

// currentCamera from 0 to numCamera - 1 shows that one view full size, while the value numCamera
// itself selects the grid of all views. Either way zoom and pan start afresh.
void RaVuZurovi::ChangeCammer()
{
    const int W = gShowW;
    const int H = gShowH;
    const int H2 = H / 2;
    panX = panY = 0.0;
    zoom = 1.0;
    auto place = [this](int view, int x, int y, int w, int h) {
        if (CammerWidget* v = cameraViews[view]) {
            v->setGeometry(x, y, w, h);
            v->show();
        }
    };

    if (numCamera == 1) {
        currentCamera = 0;
        place(0, 0, 0, W, H);
        MShowHide(1);
        return;
    }

    // c and h hold the size of one cell; they stay at full size for a single view and feed the
    // scale factors at the end.
    int c = W;
    int h = H;
    if (currentCamera == numCamera) {
        if (numCamera == 2) {
            c = W / 2;
            place(0, 0, 0, c, H);
            place(1, c, 0, c, H);
        } else if (numCamera <= 4) {
            c = W / 2;
            h = H2;
            // Remainder gives the column and quotient the row: view 3 lands at column 1, row 1,
            // the lower right quarter.
            for (int i = 0; i < numCamera; ++i)
                place(i, (i % 2) * c, (i / 2) * H2, c, H2);
        } else if (numCamera <= 6) {
            // The extra pixel makes up for the integer division: with W = 1024, t is 341 and three
            // cells of 342 cover 1026 pixels, so no gap is left at the right edge.
            const int t = W / 3;
            c = t + 1;
            h = H2;
            for (int i = 0; i < numCamera; ++i)
                place(i, (i % 3) * c, (i / 3) * H2, c, H2);
        } else {
            c = W / 4;
            h = H2;
            for (int i = 0; i < numCamera; ++i)
                place(i, (i % 4) * c, (i / 4) * H2, c, H2);
        }
        MShowHide(0);
    } else {
        for (int i = 0; i < numCamera; ++i) {
            if (cameraViews[i] && i != currentCamera)
                cameraViews[i]->hide();
        }
        place(currentCamera, 0, 0, W, H);
        MShowHide(1);
    }

    // A view without an image size is skipped, since the size is the divisor below. For a cell 512
    // wide on a 1024 wide screen, winScale.x is 0.5, and an image 1280 wide gets showScale.x 0.4.
    for (int i = 0; i < numCamera; ++i) {
        CammerWidget* v = cameraViews[i];
        if (!v || v->imageWidth <= 0 || v->imageHeight <= 0)
            continue;
        v->winScale.x = float(c) / float(W);
        v->winScale.y = float(h) / float(H);
        v->showScale.x = float(c) / float(v->imageWidth);
        v->showScale.y = float(h) / float(v->imageHeight);
    }
}

// At zoom 1.0 there is nothing to pan. Otherwise the step grows with the zoom: at 4.0 a step of 1
// shifts the pan by 4.
void RaVuZurovi::SlotMove(int dx, int dy)
{
    if (zoom <= 1.0)
        return;
    panX += dx * zoom;
    panY += dy * zoom;
    update();
}

void RaVuZurovi::SlotMoveT()
{
    // Every press of a move or zoom button restarts the 30 seconds, so the buttons do not fold
    // away while in use.
    zoomButtonsTimer->start(30000);
    SlotMove(0, -1);
}

void RaVuZurovi::SlotMoveB()
{
    zoomButtonsTimer->start(30000);
    SlotMove(0, 1);
}

void RaVuZurovi::SlotMoveL()
{
    zoomButtonsTimer->start(30000);
    SlotMove(-1, 0);
}

void RaVuZurovi::SlotMoveR()
{
    zoomButtonsTimer->start(30000);
    SlotMove(1, 0);
}

// Folds the full button set back to the enlarge button; modes 0 and 1 stay as they are.
void RaVuZurovi::MHideAll()
{
    if (zoomButtonsMode == 2)
        MShowHide(1);
}

// Mode 0 hides all the buttons, 1 leaves only the enlarge button and 2 shows the whole set. Other
// values are ignored.
void RaVuZurovi::MShowHide(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    ColorButton* const buttons[] = {enlargeButton,  originButton,   reduceButton,   moveUpButton,
                                    moveDownButton, moveLeftButton, moveRightButton};
    for (ColorButton* b : buttons) {
        if (!b)
            continue;
        const bool visible = mode == 2 || (mode == 1 && b == enlargeButton);
        b->setVisible(visible);
        if (visible)
            b->raise();
    }
    zoomButtonsMode = mode;
}

// With the centre at 400, pan 0 and zoom 1.0, one step in gives zoom 1.2 and pan 400 - 480 = -80;
// (400 + 80) / 1.2 is again 400.
void RaVuZurovi::MScale(int delta)
{
    // The picture point under the zoom centre stays where it is.
    const float rx = float((zoomCentreX - panX) / zoom);
    const float ry = float((zoomCentreY - panY) / zoom);
    if (delta == 0) {
        panX = panY = 0.0;
        zoom = 1.0;
        update();
        return;
    }
    if (delta > 0) {
        zoom = std::min(zoom * 1.2, 32.0);
    } else {
        double z = zoom / 1.2;
        // Snapping to exactly 1.0 absorbs rounding errors of repeated steps, so that the equality
        // test below holds and the pan is cleared.
        if (z < 1.1)
            z = 1.0;
        zoom = z;
    }
    panX = zoomCentreX - rx * zoom;
    panY = zoomCentreY - ry * zoom;
    if (zoom == 1.0)
        panX = panY = 0.0;
    update();
}

// The first press only unfolds the other buttons; from the second on it enlarges.
void RaVuZurovi::MEnlargeScale()
{
    zoomButtonsTimer->start(30000);
    if (zoomButtonsMode == 1)
        MShowHide(2);
    else if (zoomButtonsMode == 2)
        MScale(1);
}

void RaVuZurovi::MRecovery()
{
    zoomButtonsTimer->start(30000);
    MScale(0);
}

void RaVuZurovi::MReductionScale()
{
    zoomButtonsTimer->start(30000);
    MScale(-1);
}

void RaVuZurovi::MTimerScale()
{
    zoomButtonsTimer->stop();
    MHideAll();
}

void RaVuZurovi::SlotDrawHint()
{
    drawHintTimer->stop();
    gDrawHint = 0;
}

void RaVuZurovi::SlotShowAlarmImgae() {}
void RaVuZurovi::SlotReTrain() {}
void RaVuZurovi::SlotAdjustArea() {}
void RaVuZurovi::SlotHelp() {}
void RaVuZurovi::SlotNewUser() {}
void RaVuZurovi::SlotNewUserLastStep() {}
void RaVuZurovi::SlotSystemPara() {}
void RaVuZurovi::SlotReturn()
{
    if (numCamera > 1) {
        // The camera count used as an index makes ChangeCammer lay out the grid of all views.
        currentCamera = numCamera;
        ChangeCammer();
    } else {
        currentCamera = 0;
        panX = panY = 0.0;
        zoom = 1.0;
    }
}
void RaVuZurovi::CheckArea(bool) {}

int RaVuZurovi::CheckPassword()
{
    // Any logged-in level gives a non-zero result, whereas CheckRoot accepts only level 2.
    return loginLevel;
}

int RaVuZurovi::CheckRoot()
{
    return loginLevel == 2 ? 1 : 0;
}

void RaVuZurovi::AutogenerationRegion(int) {}
