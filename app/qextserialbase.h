#ifndef QEXTSERIALBASE_H
#define QEXTSERIALBASE_H

#include <QIODevice>
#include <QString>

// Settings of a serial port and the common part of the port classes. The numeric values of
// the enumerations are the ones the callers hand over (baud rate 19 is 115200 baud, data
// bits 3 is eight data bits, ...).
enum BaudRateType {
    BAUD9600 = 12,
    BAUD19200 = 14,
    BAUD38400 = 15,
    BAUD57600 = 17,
    BAUD115200 = 19
};

enum DataBitsType { DATA_5 = 0, DATA_6 = 1, DATA_7 = 2, DATA_8 = 3 };

enum ParityType { PAR_NONE = 0, PAR_ODD = 1, PAR_EVEN = 2 };

enum StopBitsType { STOP_1 = 0, STOP_2 = 2 };

enum FlowType { FLOW_OFF = 0, FLOW_HARDWARE = 1, FLOW_XONXOFF = 2 };

struct PortSettings {
    BaudRateType BaudRate = BAUD115200;
    DataBitsType DataBits = DATA_8;
    ParityType Parity = PAR_NONE;
    StopBitsType StopBits = STOP_1;
    FlowType FlowControl = FLOW_OFF;
    long Timeout_Millisec = 0;
};

// A serial port as a sequential, unbuffered QIODevice. Reading and writing never block:
// read() hands back what has arrived, write() what the driver took at once.
class QextSerialBase : public QIODevice
{
    Q_OBJECT
public:
    enum QueryMode { Polling = 0, EventDriven = 1 };

    QextSerialBase(const QString& name, QueryMode mode);
    ~QextSerialBase() override;

    QString portName() const { return m_portName; }
    void setPortName(const QString& name) { m_portName = name; }
    QueryMode queryMode() const { return m_queryMode; }

    // The setters take effect at once on an open port and otherwise at the next open.
    virtual void setBaudRate(BaudRateType rate);
    virtual void setDataBits(DataBitsType bits);
    virtual void setParity(ParityType parity);
    virtual void setStopBits(StopBitsType bits);
    virtual void setFlowControl(FlowType flow);
    virtual void setTimeout(long millisec);

    BaudRateType baudRate() const { return m_settings.BaudRate; }
    DataBitsType dataBits() const { return m_settings.DataBits; }
    ParityType parity() const { return m_settings.Parity; }
    StopBitsType stopBits() const { return m_settings.StopBits; }
    FlowType flowControl() const { return m_settings.FlowControl; }
    long timeout() const { return m_settings.Timeout_Millisec; }

    bool isSequential() const override { return true; }

protected:
    // Hands the current settings to the driver of the open port.
    virtual bool applySettings() = 0;

    QString m_portName;
    QueryMode m_queryMode;
    PortSettings m_settings;
};

#endif // QEXTSERIALBASE_H
