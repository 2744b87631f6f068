// The main screen of the main window: layout of the camera views, zoom and pan, and the
// operator actions of the side bar.

#include "ravuzurovi.h"

#include "main.h"

#include <QTimer>

void RaVuZurovi::ChangeCammer()
{
    panX = panY = 0.0;
    zoom = 1.0;
}

void RaVuZurovi::SlotMove(int, int) {}
void RaVuZurovi::SlotMoveT() {}
void RaVuZurovi::SlotMoveB() {}
void RaVuZurovi::SlotMoveL() {}
void RaVuZurovi::SlotMoveR() {}
void RaVuZurovi::MHideAll() {}
void RaVuZurovi::MShowHide(int) {}
void RaVuZurovi::MScale(int) {}
void RaVuZurovi::MEnlargeScale() {}
void RaVuZurovi::MRecovery() {}
void RaVuZurovi::MReductionScale() {}

void RaVuZurovi::MTimerScale()
{
    zoomButtonsTimer->stop();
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
void RaVuZurovi::SlotReturn() {}
void RaVuZurovi::CheckArea(bool) {}

int RaVuZurovi::CheckPassword()
{
    return loginLevel;
}

int RaVuZurovi::CheckRoot()
{
    return loginLevel == 2 ? 1 : 0;
}

void RaVuZurovi::AutogenerationRegion(int) {}
