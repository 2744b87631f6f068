#ifndef STATISTICSCLOCK_H
#define STATISTICSCLOCK_H

#include <QDateTime>

// The one clock of the production statistics: the hour a record is counted in, the statistics
// day and its roll-over, and the export's folder stamp all read it. It is the local wall clock
// unless a test has set it; a set clock stands still until it is set or advanced again. Safe to
// use from any thread.
class StatisticsClock
{
public:
    static QDateTime now();

    // From now on the clock shows t (local time); an invalid t gives the wall clock back.
    static void set(const QDateTime& t);
    // Moves a set clock on by the given seconds; the wall clock is not touched.
    static void advance(qint64 seconds);
    // True while a test has set the clock.
    static bool isSet();
};

#endif // STATISTICSCLOCK_H
