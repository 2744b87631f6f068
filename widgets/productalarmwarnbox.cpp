#include "productalarmwarnbox.h"

#include "controlport.h"
#include "main.h"
#include "ravuzurovi.h"

ProductAlarmWarnBox* gpProductAlarmWarnBox = nullptr;

ProductAlarmWarnBox::ProductAlarmWarnBox(QWidget* parent) : WarnBox(parent)
{
    setText(tr("生产已达设定次数，请确认后复位"));
}

void ProductAlarmWarnBox::accept()
{
    // An NG alarm stop keeps clamping prohibited and the alarm on; a lost camera keeps clamping
    // prohibited. Only what nothing else holds is released.
    const bool ngStop = gpWin && gpWin->resultState == 2;
    const bool cameraLost = gpWin && !gpWin->camerasOk;
    if (gpControlIO) {
        if (!ngStop && !cameraLost)
            gpControlIO->IOSetOut(0, 0);
        if (!ngStop)
            gpControlIO->IOSetOut(2, 0);
        gpControlIO->IOFlashOut();
    }
    if (gpWin) {
        gpWin->okMouldCount = 0;
        gpWin->productionAlarm = 0;
    }
    WarnBox::accept();
}
