#ifndef MAINWINDOWSUPPORT_H
#define MAINWINDOWSUPPORT_H

// Building a main window in a test or benchmark, and tearing it down with the process-wide objects
// its constructor made, so the next window starts from nothing.

#include "app/wizardpara.h"
#include "cycle/controlport.h"
#include "cycle/resstatisticsparam.h"
#include "cycle/savefialimagethread.h"
#include "machine/mouldmachine.h"
#include "shell/lostcamerawarnbox.h"
#include "shell/productalarmwarnbox.h"
#include "shell/ravuzurovi.h"
#include "widgets/choosebox.h"
#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"
#include "widgets/passwordbox.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QTimer>

// Builds the main window; a box that comes up while it is built (without cameras the start asks
// whether to keep the camera set) is answered no.
inline RaVuZurovi* buildMainWindowAnsweringNo()
{
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    answer.start(20);
    return new RaVuZurovi(nullptr);
}

inline void destroyMainWindow(RaVuZurovi* window)
{
    delete window;
    // The statistics model ends its database thread and closes ResStatistics.db.
    delete gpResStatisticsParam;
    // The window owned the re-parented boxes; the keypads put replacements in place.
    gpPasswordBox = nullptr;
    gpWarnBox = nullptr;
    gpChooseBox = nullptr;
    gpProductAlarmWarnBox = nullptr;
    delete gpLostCameraWarnBox;
    gpLostCameraWarnBox = nullptr;
    delete gpNumPad;
    gpNumPad = nullptr;
    delete gpNumCharPad;
    gpNumCharPad = nullptr;
    // The window's machine took its port, parameter records and channels with it; a port the
    // test opened itself is left.
    delete gpControlIO;
    gpControlIO = nullptr;
    delete gpSaveFialImageThread;
}

#endif // MAINWINDOWSUPPORT_H
