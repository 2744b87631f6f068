#include "shell/productalarmwarnbox.h"

#include "app/main.h"
#include "cycle/controlport.h"
#include "shell/ravuzurovi.h"

ProductAlarmWarnBox* gpProductAlarmWarnBox = nullptr;

ProductAlarmWarnBox::ProductAlarmWarnBox(QWidget* parent) : WarnBox(parent)
{
    setText(tr("生产已达设定次数，请确认后复位"));
}

void ProductAlarmWarnBox::releaseAlarmOutputs(ControlPort* port, bool ngStop, bool cameraLost)
{
    // An NG alarm stop keeps clamping prohibited and the alarm on; a lost camera keeps clamping
    // prohibited. Only what nothing else holds is released.
    if (!port)
        return;
    if (!ngStop && !cameraLost)
        port->IOSetOut(0, 0);
    if (!ngStop)
        port->IOSetOut(2, 0);
    port->IOFlashOut();
}

void ProductAlarmWarnBox::accept()
{
    releaseAlarmOutputs(gpControlIO, gpWin && gpWin->resultState == ResultState::NgAlarmStop, gpWin && !gpWin->camerasOk);
    if (gpWin) {
        gpWin->okMouldCount = 0;
        gpWin->productionAlarm = 0;
    }
    WarnBox::accept();
}
