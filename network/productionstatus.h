#ifndef PRODUCTIONSTATUS_H
#define PRODUCTIONSTATUS_H

// The machine's state as the outward services report it (the HTTP API's product information,
// the Modbus holding registers): run and result state, the current detection point, the camera
// count and the production counters.

#include "app/cyclestate.h"

#include <QtGlobal>

#include <array>

struct ProductionStatus
{
    RunState runState = RunState::Detecting;
    ResultState resultState = ResultState::None;
    int currentDetect = 0;
    int cameras = 0;       // cameras in use, 0..8
    int allNum[8] = {};
    int failNum[8] = {};
    int allCycleNum[8] = {};
    int syncNg = 0;
    int syncNgCycle = 0;

    // Any thread: the states of the cycle handed in by setCycleState (the defaults without
    // one) and the counters, each word read whole.
    static ProductionStatus current();
    // The cycle's state record the outward services report; the main window hands in its own
    // when it is built and takes it back when it goes (null).
    static void setCycleState(const CycleState* state);
    static const CycleState* cycleState();

    // 1 while detection runs, 0 when it is stopped.
    int runStatus() const { return runState == RunState::Stopped ? 0 : 1; }
    // 0 unless in an NG alarm stop; then 1 at point 0, 2 at any other point.
    int detectStatus() const { return resultState != ResultState::NgAlarmStop ? 0 : (currentDetect == 0 ? 1 : 2); }
    // The largest of the eight entries, whatever the camera count.
    int maxAllNum() const;
    int maxAllCycleNum() const;

    bool operator==(const ProductionStatus& other) const;

    // Holding registers 0..3: run status, detect status, the largest detection count and the NG
    // count over all cameras, each in its low 16 bits.
    std::array<quint16, 4> holdingRegisters() const;
};

#endif // PRODUCTIONSTATUS_H
