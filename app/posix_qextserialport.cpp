/*
 * Runs a serial port as a Qt device on top of a non-blocking POSIX descriptor. open obtains the
 * descriptor, marks the device open and then applies the line settings; reads and writes on the
 * device arrive in readData and writeData, which pass on what the driver can give or take at that
 * moment. m_fd is the state they share: a negative value means no port, and the methods that use
 * the descriptor check for it first.
 */
#include "app/posix_qextserialport.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

speed_t toSpeed(BaudRateType rate)
{
    switch (rate) {
    case BAUD9600: return B9600;
    case BAUD19200: return B19200;
    case BAUD38400: return B38400;
    case BAUD57600: return B57600;
    case BAUD115200: return B115200;
    }
    // Reached only by a value outside the listed rates.
    return B115200;
}

tcflag_t toCharSize(DataBitsType bits)
{
    switch (bits) {
    case DATA_5: return CS5;
    case DATA_6: return CS6;
    case DATA_7: return CS7;
    case DATA_8: return CS8;
    }
    return CS8;
}

} // namespace

Posix_QextSerialPort::Posix_QextSerialPort(const QString& name, QueryMode mode)
    : QextSerialBase(name, mode)
{
}

Posix_QextSerialPort::~Posix_QextSerialPort()
{
    // Closed here because a base class destructor can no longer reach this class's close.
    if (isOpen())
        close();
}

bool Posix_QextSerialPort::open(OpenMode mode)
{
    if (isOpen())
        return true;
    int access = O_RDWR;
    if ((mode & ReadWrite) == ReadOnly)
        access = O_RDONLY;
    else if ((mode & ReadWrite) == WriteOnly)
        access = O_WRONLY;
    const QByteArray path = QFile::encodeName(m_portName);
    int fd;
    do {
        // O_NOCTTY keeps the port from becoming the process's controlling terminal, and O_NONBLOCK
        // keeps open from waiting for a carrier signal.
        fd = ::open(path.constData(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        qWarning("serial port %s cannot be opened: %s", path.constData(), std::strerror(errno));
        setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_fd = fd;
    // Unbuffered stops QIODevice from keeping read data in a buffer of its own, so bytes stay in
    // the driver until asked for.
    QIODevice::open(mode | Unbuffered);
    applySettings();
    return true;
}

void Posix_QextSerialPort::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Marks the descriptor as gone, so a second close cannot hit a number the system has since
        // given to another file.
        m_fd = -1;
    }
    QIODevice::close();
}

qint64 Posix_QextSerialPort::bytesAvailable() const
{
    int count = 0;
    if (m_fd < 0 || ::ioctl(m_fd, FIONREAD, &count) < 0)
        count = 0;
    return count + QIODevice::bytesAvailable();
}

qint64 Posix_QextSerialPort::readData(char* data, qint64 maxSize)
{
    if (m_fd < 0)
        return -1;
    ssize_t n;
    do {
        n = ::read(m_fd, data, size_t(maxSize));
    } while (n < 0 && errno == EINTR);
    // No data yet is not an error: it reads as 0 bytes, and -1 is left for real failures.
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    return n;
}

qint64 Posix_QextSerialPort::writeData(const char* data, qint64 maxSize)
{
    if (m_fd < 0)
        return -1;
    qint64 done = 0;
    // Goes on after partial writes. With 10 bytes to send, if the driver takes 6 and then reports
    // it is full, the result is 6 and the caller still has 4 to send.
    while (done < maxSize) {
        const ssize_t n = ::write(m_fd, data + done, size_t(maxSize - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break; // the driver's buffer is full; never wait for it
            // Bytes already accepted are reported in place of the error, so the caller does not
            // send them twice.
            return done > 0 ? done : -1;
        }
        done += n;
    }
    return done;
}

bool Posix_QextSerialPort::applySettings()
{
    if (m_fd < 0)
        return false;
    termios tio;
    if (::tcgetattr(m_fd, &tio) < 0) {
        qWarning("serial port %s is not a terminal: %s", qUtf8Printable(m_portName),
                 std::strerror(errno));
        return false;
    }
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines and CREAD turns the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    // Cleared first because the settings below only set bits; a size, parity or stop bit left from
    // earlier use would otherwise remain.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= toCharSize(m_settings.DataBits);
    if (m_settings.Parity != PAR_NONE) {
        tio.c_cflag |= PARENB;
        if (m_settings.Parity == PAR_ODD)
            tio.c_cflag |= PARODD;
    }
    if (m_settings.StopBits == STOP_2)
        tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (m_settings.FlowControl == FLOW_HARDWARE)
        tio.c_cflag |= CRTSCTS;
    else if (m_settings.FlowControl == FLOW_XONXOFF)
        tio.c_iflag |= IXON | IXOFF;
    // With both at 0, a read returns at once with whatever has arrived, even nothing.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, toSpeed(m_settings.BaudRate));
    ::cfsetospeed(&tio, toSpeed(m_settings.BaudRate));
    if (::tcsetattr(m_fd, TCSANOW, &tio) < 0) {
        qWarning("serial port %s cannot be configured: %s", qUtf8Printable(m_portName),
                 std::strerror(errno));
        return false;
    }
    return true;
}
