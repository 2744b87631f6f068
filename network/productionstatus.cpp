#include "network/productionstatus.h"

#include "app/cyclestate.h"
#include "app/globals.h"

#include <algorithm>

namespace {

// The cycle adds to the counters with atomic adds; they are read the same way. The window's
// states and the camera count are single words written by the GUI thread; the HTTP API reads
// them from its worker thread, one word at a time.
template <typename Word>
Word load(const Word& word)
{
    return __atomic_load_n(&word, __ATOMIC_RELAXED);
}

const CycleState* gCycleState = nullptr;

} // namespace

void ProductionStatus::setCycleState(const CycleState* state)
{
    __atomic_store_n(&gCycleState, state, __ATOMIC_RELEASE);
}

const CycleState* ProductionStatus::cycleState()
{
    return __atomic_load_n(&gCycleState, __ATOMIC_ACQUIRE);
}

ProductionStatus ProductionStatus::current()
{
    ProductionStatus s;
    if (const CycleState* w = cycleState()) {
        s.runState = load(w->runState);
        s.resultState = load(w->resultState);
        s.currentDetect = load(w->currentDetect);
    }
    s.cameras = qBound(0, load(numCamera), 8);
    for (int i = 0; i < 8; ++i) {
        s.allNum[i] = load(gAllNum[i]);
        s.failNum[i] = load(gFailNum[i]);
        s.allCycleNum[i] = load(gAllCycleNum[i]);
    }
    s.syncNg = load(gSyncNGNum);
    s.syncNgCycle = load(gSyncNGCycleNum);
    return s;
}

bool ProductionStatus::operator==(const ProductionStatus& o) const
{
    return runState == o.runState && resultState == o.resultState && currentDetect == o.currentDetect
        && cameras == o.cameras && std::equal(std::begin(allNum), std::end(allNum), std::begin(o.allNum))
        && std::equal(std::begin(failNum), std::end(failNum), std::begin(o.failNum))
        && std::equal(std::begin(allCycleNum), std::end(allCycleNum), std::begin(o.allCycleNum))
        && syncNg == o.syncNg && syncNgCycle == o.syncNgCycle;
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
