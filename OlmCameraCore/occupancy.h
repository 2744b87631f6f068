#ifndef OCCUPANCY_H
#define OCCUPANCY_H

#include <QHash>
#include <QSet>

class QObject;

// Which objects a call is inside. The SDK's waits run nested event loops, so a timer of the
// caller can release an object (close a handle, make a new discovery client) while a call is
// still inside it; the object then goes only once the last such call has left it.
//
// Used from one thread, the SDK caller's.
class Occupancy
{
public:
    Occupancy() = default;
    // Deletes the objects released while a call was inside them that are still waiting.
    ~Occupancy();
    Occupancy(const Occupancy&) = delete;
    Occupancy& operator=(const Occupancy&) = delete;

    // One call inside an object, for as long as the Use lives. A null object is allowed.
    class Use
    {
    public:
        Use(Occupancy& occupancy, QObject* object);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        Occupancy& m_occupancy;
        QObject* m_object;
    };

    // Whether a call is inside the object.
    bool busy(QObject* object) const;
    // Deletes the object now when no call is inside it, otherwise when the last one leaves.
    void release(QObject* object);

private:
    void leave(QObject* object);

    QHash<QObject*, int> m_calls;
    QSet<QObject*> m_released;
};

#endif // OCCUPANCY_H
