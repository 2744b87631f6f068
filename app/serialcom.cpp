/*
 * Manages the shared port object gpCom: ComInit replaces and configures it, and ComSend builds a
 * frame and writes it there.
 */
#include "app/serialcom.h"

#include "app/globals.h"
#include "app/posix_qextserialport.h"

#include <QString>
#include <QtGlobal>

QString ComPortName()
{
    return ComPortName(gisCOM);
}

QString ComPortName(int com)
{
    const QString name = qEnvironmentVariable("MOULDMON_TTY");
    return name.isEmpty() ? QString("/dev/ttyS%1").arg(com) : name;
}

void ComInit()
{
    ComInit(gisCOM);
}

void ComInit(int com)
{
    const QString name = ComPortName(com);
    // A repeated call deletes the former port object, so a pointer copied from gpCom before it
    // must not be used afterwards.
    if (gpCom) {
        gpCom->close();
        delete gpCom;
    }
    gpCom = new Posix_QextSerialPort(name, QextSerialBase::Polling);
    // Opened before the setters run, so each line setting reaches the driver as it is made.
    gpCom->open(QIODevice::ReadWrite);
    gpCom->setBaudRate(BAUD115200);
    gpCom->setDataBits(DATA_8);
    gpCom->setParity(PAR_NONE);
    gpCom->setStopBits(STOP_1);
    gpCom->setFlowControl(FLOW_OFF);
    gpCom->setTimeout(1);
}

void ComSend(int cmd, int value)
{
    unsigned char frame[6];
    frame[0] = 0x5F;
    frame[1] = static_cast<unsigned char>(cmd & 0xFF);
    frame[2] = static_cast<unsigned char>(value & 0xFF);
    frame[3] = static_cast<unsigned char>((value >> 8) & 0xFF);
    // Needs the first four bytes filled in. For cmd 1 and value 300 (0x012C) they are 5F 01 2C 01,
    // and the sum is 0x8D.
    frame[4] = calcLRC(frame, 4);
    frame[5] = 0xF5;
    if (gpCom && gpCom->isOpen())
        gpCom->write(reinterpret_cast<const char*>(frame), sizeof frame);
}

unsigned char calcLRC(unsigned char* data, unsigned short len)
{
    unsigned char sum = 0;
    for (unsigned short i = 0; i < len; ++i)
        sum = static_cast<unsigned char>(sum + data[i]);
    return sum;
}
