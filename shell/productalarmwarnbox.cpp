/*
 * Confirming the box first tells the machine, then closes it; without a main window it just
 * closes.
 */
#include "shell/productalarmwarnbox.h"

#include "app/globals.h"
#include "shell/ravuzurovi.h"

ProductAlarmWarnBox* gpProductAlarmWarnBox = nullptr;

ProductAlarmWarnBox::ProductAlarmWarnBox(QWidget* parent) : WarnBox(parent)
{
    setText(tr("生产已达设定次数，请确认后复位"));
}

void ProductAlarmWarnBox::accept()
{
    if (gpWin)
        gpWin->machine().productionAlarmConfirmed();
    WarnBox::accept();
}
