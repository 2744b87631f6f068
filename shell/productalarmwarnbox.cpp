#include "shell/productalarmwarnbox.h"

#include "app/globals.h"
#include "cycle/controlport.h"
#include "cycle/mouldcycle.h"
#include "shell/ravuzurovi.h"

ProductAlarmWarnBox* gpProductAlarmWarnBox = nullptr;

ProductAlarmWarnBox::ProductAlarmWarnBox(QWidget* parent) : WarnBox(parent)
{
    setText(tr("生产已达设定次数，请确认后复位"));
}

void ProductAlarmWarnBox::accept()
{
    const bool ngStop = gpWin && gpWin->resultState == ResultState::NgAlarmStop;
    mouldcycle::releaseProductionAlarm(gpControlIO, ngStop, gpWin && !gpWin->camerasOk);
    if (gpWin) {
        gpWin->okMouldCount = 0;
        gpWin->productionAlarm = 0;
    }
    WarnBox::accept();
}
