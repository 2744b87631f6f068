/*
 * Counts the calls inside each object by its address and puts off deleting a released object until
 * its count reaches zero.
 */
#include "OlmCameraCore/occupancy.h"

#include <QObject>

Occupancy::~Occupancy()
{
    qDeleteAll(m_released);
}

Occupancy::Use::Use(Occupancy& occupancy, QObject* object) : m_occupancy(occupancy), m_object(object)
{
    if (m_object)
        ++m_occupancy.m_calls[m_object];
}

Occupancy::Use::~Use()
{
    if (m_object)
        m_occupancy.leave(m_object);
}

bool Occupancy::busy(QObject* object) const
{
    return m_calls.value(object) > 0;
}

void Occupancy::release(QObject* object)
{
    if (!object)
        return;
    if (busy(object))
        m_released.insert(object);
    else
        delete object;
}

void Occupancy::leave(QObject* object)
{
    auto it = m_calls.find(object);
    // With two nested uses, the first exit lowers 2 to 1 and returns; the second reaches 0 and
    // goes on.
    if (it == m_calls.end() || --it.value() > 0)
        return;
    m_calls.erase(it);
    if (m_released.remove(object))
        delete object;
}
