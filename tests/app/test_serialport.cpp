// The I/O board's serial port and command frame, checked over a real pseudo-terminal pair.
#include "app/globals.h"
#include "app/posix_qextserialport.h"
#include "app/serialcom.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The far end of the link: the master side of a pseudo-terminal whose slave is the port.
class PtyPair
{
public:
    PtyPair()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slavePath = QString::fromLocal8Bit(ptsname(master));
    }
    ~PtyPair()
    {
        if (master >= 0)
            ::close(master);
    }

    // Reads until count bytes arrived or nothing more came within a second.
    QByteArray readFromPort(int count) const
    {
        QByteArray got;
        while (got.size() < count) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                break;
            char buf[64];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, int(n));
        }
        return got;
    }

    void writeToPort(const QByteArray& bytes) const
    {
        ASSERT_EQ(::write(master, bytes.constData(), size_t(bytes.size())), bytes.size());
    }

    int master = -1;
    QString slavePath;
};

class SerialPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pty.slavePath.isEmpty());
        qputenv("MOULDMON_TTY", pty.slavePath.toLocal8Bit());
        ComInit();
        ASSERT_NE(gpCom, nullptr);
        ASSERT_TRUE(gpCom->isOpen());
    }
    void TearDown() override
    {
        delete gpCom;
        gpCom = nullptr;
        qunsetenv("MOULDMON_TTY");
    }

    // Waits (in the test only) until the port has count bytes to read.
    bool waitForPortBytes(int count)
    {
        QDeadlineTimer deadline(10000);
        while (gpCom->bytesAvailable() < count && !deadline.hasExpired())
            ::usleep(5000);
        return gpCom->bytesAvailable() >= count;
    }

    PtyPair pty;
};

} // namespace

TEST(CalcLRC, IsAnAdditiveSumModulo256)
{
    unsigned char frame[] = {0x5F, 0x01, 0x34, 0x12};
    EXPECT_EQ(calcLRC(frame, 4), 0xA6);
    EXPECT_EQ(calcLRC(frame, 0), 0x00);
    unsigned char wrap[] = {0xFF, 0x02};
    EXPECT_EQ(calcLRC(wrap, 2), 0x01);
}

TEST_F(SerialPortTest, PortFollowsTheEnvironmentAndIsConfigured115200_8N1)
{
    EXPECT_EQ(gpCom->portName(), pty.slavePath);
    termios tio;
    ASSERT_EQ(::tcgetattr(gpCom->handle(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B115200));
    EXPECT_EQ(cfgetispeed(&tio), speed_t(B115200));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), tcflag_t(0));
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), tcflag_t(0));
    EXPECT_TRUE(::fcntl(gpCom->handle(), F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(::fcntl(gpCom->handle(), F_GETFL) & O_ACCMODE, O_RDWR);
}

TEST_F(SerialPortTest, ComSendWritesTheCommandFrame)
{
    ComSend(1, 0x1234);
    EXPECT_EQ(pty.readFromPort(6), QByteArray::fromHex("5F013412A6F5"));

    // Only the low 16 bits of the value and the low 8 bits of the command go out.
    ComSend(0x102, 0x7ABCD);
    QByteArray expected = QByteArray::fromHex("5F02CDAB");
    unsigned char sum = calcLRC(reinterpret_cast<unsigned char*>(expected.data()), 4);
    expected.append(char(sum)).append(char(0xF5));
    EXPECT_EQ(pty.readFromPort(6), expected);
}

TEST_F(SerialPortTest, ReadHandsBackWhatArrivedWithoutWaiting)
{
    EXPECT_EQ(gpCom->bytesAvailable(), 0);
    EXPECT_TRUE(gpCom->read(8).isEmpty()); // nothing there: returns at once

    const QByteArray reply = QByteArray::fromHex("5F0102030405C6F5"); // an 8-byte board reply
    pty.writeToPort(reply);
    ASSERT_TRUE(waitForPortBytes(reply.size()));
    EXPECT_EQ(gpCom->bytesAvailable(), reply.size());
    EXPECT_EQ(gpCom->read(gpCom->bytesAvailable()), reply);
    EXPECT_EQ(gpCom->bytesAvailable(), 0);
}

TEST(SerialPortMissing, OpenFailsQuietlyAndWritesHaveNoEffect)
{
    qputenv("MOULDMON_TTY", "/nonexistent/ttyNone");
    ComInit();
    ASSERT_NE(gpCom, nullptr);
    EXPECT_FALSE(gpCom->isOpen());
    ComSend(1, 2); // must not crash
    EXPECT_EQ(gpCom->bytesAvailable(), 0);
    delete gpCom;
    gpCom = nullptr;
    qunsetenv("MOULDMON_TTY");
}

TEST(SerialPortName, DefaultsToTtySWithThePortNumber)
{
    qunsetenv("MOULDMON_TTY");
    const int saved = gisCOM;
    gisCOM = 97; // a port that does not exist here
    ComInit();
    ASSERT_NE(gpCom, nullptr);
    EXPECT_EQ(gpCom->portName(), QString("/dev/ttyS97"));
    delete gpCom;
    gpCom = nullptr;
    gisCOM = saved;
}
