/*
 * Holds the set time as one atomic number of milliseconds; the lowest qint64 means none is set.
 */
#include "cycle/statisticsclock.h"

#include <atomic>
#include <limits>

namespace {

constexpr qint64 kWallClock = std::numeric_limits<qint64>::min();
std::atomic<qint64> gSetMs{kWallClock};

} // namespace

QDateTime StatisticsClock::now()
{
    const qint64 ms = gSetMs.load();
    return ms == kWallClock ? QDateTime::currentDateTime() : QDateTime::fromMSecsSinceEpoch(ms);
}

void StatisticsClock::set(const QDateTime& t)
{
    gSetMs.store(t.isValid() ? t.toMSecsSinceEpoch() : kWallClock);
}

void StatisticsClock::advance(qint64 seconds)
{
    qint64 ms = gSetMs.load();
    // A failed exchange reloads ms, so the step is added to the newest value, or dropped once the
    // clock is unset.
    while (ms != kWallClock && !gSetMs.compare_exchange_weak(ms, ms + seconds * 1000)) {
    }
}

bool StatisticsClock::isSet()
{
    return gSetMs.load() != kWallClock;
}
