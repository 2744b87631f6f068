#ifndef POSIX_QEXTSERIALPORT_H
#define POSIX_QEXTSERIALPORT_H

#include "app/qextserialbase.h"

// Serial port over the POSIX terminal interface. The device is opened non-blocking and in
// raw mode; reads and writes return at once.
class Posix_QextSerialPort : public QextSerialBase
{
    Q_OBJECT
public:
    Posix_QextSerialPort(const QString& name, QueryMode mode = Polling);
    ~Posix_QextSerialPort() override;

    bool open(OpenMode mode) override;
    void close() override;
    qint64 bytesAvailable() const override;

    int handle() const { return m_fd; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;
    bool applySettings() override;

private:
    int m_fd = -1;
};

#endif // POSIX_QEXTSERIALPORT_H
