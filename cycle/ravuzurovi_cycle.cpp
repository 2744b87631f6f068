// The moulding cycle of the main window: cycle pass and detection start, detection run of one
// camera, verdict and outputs, run state and camera supervision.

#include "ravuzurovi.h"

#include "controlport.h"
#include "main.h"
#include "wizardpara.h"

#include <QTimer>

// Each pass only counts itself in gRunCount and touches no cycle state.
void RaVuZurovi::Run()
{
    ++gRunCount;
}

void RaVuZurovi::CheckInput(int) {}

// QTimer::timeout carries no argument, so each input has its own slot that passes its fixed index
// to CheckInput.
void RaVuZurovi::TimerCheckInput0() { CheckInput(0); }
void RaVuZurovi::TimerCheckInput1() { CheckInput(1); }
void RaVuZurovi::TimerCheckInput2() { CheckInput(2); }
void RaVuZurovi::TimerCheckInput3() { CheckInput(3); }
void RaVuZurovi::TimerCheckInput4() { CheckInput(4); }
void RaVuZurovi::TimerCheckInput5() { CheckInput(5); }
void RaVuZurovi::TimerCheckInput6() { CheckInput(6); }
void RaVuZurovi::TimerCheckInput7() { CheckInput(7); }

void RaVuZurovi::TimerUp(int) {}

void RaVuZurovi::TimerUp0() { TimerUp(0); }
void RaVuZurovi::TimerUp1() { TimerUp(1); }
void RaVuZurovi::TimerUp2() { TimerUp(2); }
void RaVuZurovi::TimerUp3() { TimerUp(3); }
void RaVuZurovi::TimerUp4() { TimerUp(4); }
void RaVuZurovi::TimerUp5() { TimerUp(5); }
void RaVuZurovi::TimerUp6() { TimerUp(6); }
void RaVuZurovi::TimerUp7() { TimerUp(7); }

void RaVuZurovi::InCheck()
{
    inputTimeoutTimer->stop();
}

void RaVuZurovi::SlotManualTrig(int) {}
void RaVuZurovi::SlotManualTrig0() { SlotManualTrig(0); }
void RaVuZurovi::SlotManualTrig1() { SlotManualTrig(1); }

void RaVuZurovi::RunAlgorithm(int, int detect)
{
    currentDetect = detect;
}

void RaVuZurovi::CheckNG(bool) {}
void RaVuZurovi::ReCheck() {}

// Ends the result display: the stop keeps a repeating timer from firing again, then the window
// goes back to no result (0) and the waiting phase (3).
void RaVuZurovi::TimerShow()
{
    resultShowTimer->stop();
    resultState = 0;
    cyclePhase = 3;
}

void RaVuZurovi::OutTimerOutNG() { ngOutputTimer->stop(); }
void RaVuZurovi::OutTimerNotAllowClose() { clampLockTimer->stop(); }
void RaVuZurovi::OutTimerNotAllowThimble() { ejectLockTimer->stop(); }
void RaVuZurovi::OutTimerReserveOutput() { reserveOutputTimer->stop(); }
void RaVuZurovi::SlotClearNGAlarm() {}
void RaVuZurovi::SlotTimerDelayOutput3() { delayOutput3Timer->stop(); }

// Clears what the last run left behind and switches to detecting. The state part also runs when
// there is no control I/O.
void RaVuZurovi::StartDetect()
{
    if (gpControlIO) {
        gpControlIO->IOResetAllOut();
        // The option's output is set between the reset and IOFlashOut, so that it belongs to the
        // same output update.
        if (gpWPara && gpWPara->cutEjectorOnClamp)
            gpControlIO->IOSetOut(1, 1);
        gpControlIO->IOFlashOut();
    }
    resultState = 0;
    reCheckActive = 0;
    for (int& budget : reCheckBudget)
        budget = 0;
    // The delay countdowns are zeroed before runState becomes 1, so no delay of the previous run
    // carries over.
    ResetRun();
    runState = 1;
    input2SkipCount = 0;
}

void RaVuZurovi::StopDetect()
{
    if (gpControlIO) {
        gpControlIO->IOResetAllOut();
        // Only the value 1 raises output 0; any other setting leaves it as the reset put it.
        if (gpWPara && gpWPara->stopClampOnStop == 1)
            gpControlIO->IOSetOut(0, 1);
        gpControlIO->IOFlashOut();
    }
    SetStopDetect();
}

// Changes the run state alone; StopDetect calls it once the outputs are dealt with.
void RaVuZurovi::SetStopDetect()
{
    runState = 3;
}

void RaVuZurovi::ResetRun()
{
    // gDNum limits the loop to the points in use, and 8 is the size of delayCountdown.
    for (int v = 0; v < gDNum && v < 8; ++v)
        delayCountdown[v] = 0;
}

void RaVuZurovi::SlotStartStop() {}
void RaVuZurovi::LostCamera() {}
void RaVuZurovi::CameraCheck() {}
void RaVuZurovi::CameraRestart() {}
void RaVuZurovi::CameraSetSpeed() {}
void RaVuZurovi::BackTrain() {}
