#include "productionstatus.h"

#include "main.h"
#include "ravuzurovi.h"

#include <algorithm>

namespace {

// The cycle adds to the counters with atomic adds; they are read the same way.
int load(const int& counter)
{
    return __atomic_load_n(&counter, __ATOMIC_RELAXED);
}

} // namespace

ProductionStatus ProductionStatus::current()
{
    ProductionStatus s;
    if (gpWin) {
        s.runState = gpWin->runState;
        s.resultState = gpWin->resultState;
        s.currentDetect = gpWin->currentDetect;
    }
    s.cameras = qBound(0, numCamera, 8);
    for (int i = 0; i < 8; ++i) {
        s.allNum[i] = load(gAllNum[i]);
        s.failNum[i] = load(gFailNum[i]);
        s.allCycleNum[i] = load(gAllCycleNum[i]);
    }
    s.syncNg = load(gSyncNGNum);
    s.syncNgCycle = load(gSyncNGCycleNum);
    return s;
}

int ProductionStatus::maxAllNum() const
{
    return *std::max_element(std::begin(allNum), std::end(allNum));
}

int ProductionStatus::maxAllCycleNum() const
{
    return *std::max_element(std::begin(allCycleNum), std::end(allCycleNum));
}

std::array<quint16, 4> ProductionStatus::holdingRegisters() const
{
    return {quint16(runStatus()), quint16(detectStatus()), quint16(maxAllNum() & 0xFFFF), quint16(syncNg & 0xFFFF)};
}
