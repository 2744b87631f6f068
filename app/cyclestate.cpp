/*
 * Creates the cycle's timers, owned by a Qt parent and not yet started, and tells an operator's
 * stop from other stops; the timer pointers stay null until createTimers runs.
 */
#include "app/cyclestate.h"

#include <QTimer>

void CycleState::createTimers(QObject* owner)
{
    auto make = [owner](bool singleShot) {
        QTimer* timer = new QTimer(owner);
        timer->setSingleShot(singleShot);
        return timer;
    };
    cycleTimer = make(true);
    clearAlarmTimer = make(true);
    for (QTimer** timer : {&resultShowTimer, &inputTimeoutTimer, &ngOutputTimer, &clampLockTimer, &ejectLockTimer,
                           &reserveOutputTimer, &delayOutput3Timer, &fpsTimer, &lcdTimer, &freshFramesTimer})
        *timer = make(false);
    for (int i = 0; i < 8; ++i) {
        debounceTimers[i] = make(false);
        delayTimers[i] = make(false);
    }
}

bool CycleState::operatorStopped() const
{
    // The flag describes the last stop, so it counts only while Stopped.
    return runState == RunState::Stopped && stoppedByOperator;
}
