/*
 * Keeps the port settings in m_settings and has the derived class's applySettings() carry them to
 * the driver. Each line setter stores its value before that call, since applySettings() takes no
 * argument and can find the new value only there. Setting several values on an open port applies
 * the settings once per setter.
 */
#include "app/qextserialbase.h"

QextSerialBase::QextSerialBase(const QString& name, QueryMode mode)
    : m_portName(name), m_queryMode(mode)
{
}

QextSerialBase::~QextSerialBase() = default;

void QextSerialBase::setBaudRate(BaudRateType rate)
{
    m_settings.BaudRate = rate;
    if (isOpen())
        applySettings();
}

void QextSerialBase::setDataBits(DataBitsType bits)
{
    m_settings.DataBits = bits;
    if (isOpen())
        applySettings();
}

void QextSerialBase::setParity(ParityType parity)
{
    m_settings.Parity = parity;
    if (isOpen())
        applySettings();
}

void QextSerialBase::setStopBits(StopBitsType bits)
{
    m_settings.StopBits = bits;
    if (isOpen())
        applySettings();
}

void QextSerialBase::setFlowControl(FlowType flow)
{
    m_settings.FlowControl = flow;
    if (isOpen())
        applySettings();
}

void QextSerialBase::setTimeout(long millisec)
{
    // The port never waits: reads return what has arrived. The value is kept for callers.
    m_settings.Timeout_Millisec = millisec;
}
