#ifndef VIRTUALTIME_H
#define VIRTUALTIME_H

// The main thread's event dispatcher on a clock of the test's own: every Qt timer of the thread
// fires when the test moves the clock on (advance), at its moment, timers due at the same moment in
// the order they were started; the events posted meanwhile are delivered after each timer. Nothing
// waits for the wall clock, so a run replays the same moments on an idle or a loaded machine.
// Installed before the application object: QCoreApplication::setEventDispatcher(new VirtualTime).
// Only the main thread's timers run on it; other threads keep their own dispatchers.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimerEvent>

#include <algorithm>
#include <functional>
#include <vector>

class VirtualTime : public QAbstractEventDispatcher
{
public:
    VirtualTime() { s_instance = this; }
    ~VirtualTime() override { s_instance = nullptr; }

    static VirtualTime* instance() { return s_instance; }
    // Milliseconds since the clock started.
    static qint64 nowMs() { return s_instance ? s_instance->m_now : 0; }

    // Moves the clock on by ms, firing every timer that falls due on the way at its moment.
    void advance(qint64 ms)
    {
        const qint64 until = m_now + std::max<qint64>(ms, 0);
        QCoreApplication::sendPostedEvents();
        for (;;) {
            const Timer* next = nullptr;
            for (const Timer& t : m_timers)
                if (t.due <= until && (!next || t.due < next->due || (t.due == next->due && t.order < next->order)))
                    next = &t;
            if (!next)
                break;
            m_now = std::max(m_now, next->due);
            const int id = next->id;
            QObject* object = next->object;
            // The next period's moment is set before it fires: a timer stopped or started again
            // inside its own slot replaces this entry.
            reschedule(id);
            if (beforeFire)
                beforeFire(object);
            QTimerEvent event(id);
            QCoreApplication::sendEvent(object, &event);
            QCoreApplication::sendPostedEvents();
            if (afterFire)
                afterFire(object);
        }
        m_now = until;
    }

    // Called around each timer's firing with its object, and when a timer starts.
    std::function<void(QObject*)> beforeFire;
    std::function<void(QObject*)> afterFire;
    std::function<void(QObject*)> onStart;

    bool processEvents(QEventLoop::ProcessEventsFlags) override
    {
        QCoreApplication::sendPostedEvents();
        return false;
    }
    bool hasPendingEvents() override { return false; }
    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}
    void registerTimer(int id, int interval, Qt::TimerType type, QObject* object) override
    {
        m_timers.push_back(Timer{id, interval, type, object, m_now + interval, ++m_order});
        if (onStart)
            onStart(object);
    }
    bool unregisterTimer(int id) override
    {
        const auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
        if (it == m_timers.end())
            return false;
        m_timers.erase(it);
        return true;
    }
    bool unregisterTimers(QObject* object) override
    {
        const auto end =
            std::remove_if(m_timers.begin(), m_timers.end(), [object](const Timer& t) { return t.object == object; });
        const bool any = end != m_timers.end();
        m_timers.erase(end, m_timers.end());
        return any;
    }
    QList<TimerInfo> registeredTimers(QObject* object) const override
    {
        QList<TimerInfo> list;
        for (const Timer& t : m_timers)
            if (t.object == object)
                list.append(TimerInfo(t.id, t.interval, t.type));
        return list;
    }
    int remainingTime(int id) override
    {
        for (const Timer& t : m_timers)
            if (t.id == id)
                return int(std::max<qint64>(t.due - m_now, 0));
        return -1;
    }
    void wakeUp() override {}
    void interrupt() override {}
    void flush() override {}

private:
    struct Timer
    {
        int id;
        int interval;
        Qt::TimerType type;
        QObject* object;
        qint64 due;
        quint64 order;
    };

    void reschedule(int id)
    {
        for (Timer& t : m_timers) {
            if (t.id == id) {
                t.due += std::max(t.interval, 1);
                t.order = ++m_order;
                return;
            }
        }
    }

    std::vector<Timer> m_timers;
    qint64 m_now = 0;
    quint64 m_order = 0;
    static inline VirtualTime* s_instance = nullptr;
};

#endif // VIRTUALTIME_H
