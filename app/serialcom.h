#ifndef SERIALCOM_H
#define SERIALCOM_H

#include <QString>

// Serial link to the I/O board. Every command goes out as one 6-byte frame:
// 0x5F, command, value low byte, value high byte, check byte (sum of the four bytes before it,
// modulo 256), 0xF5.

// The I/O board's port: the one named by MOULDMON_TTY when that is set, otherwise
// "/dev/ttyS<com>", port number gisCOM when none is given.
QString ComPortName();
QString ComPortName(int com);

// Creates, opens (read-write, non-blocking) and configures the I/O board's port (ComPortName) in
// gpCom: 115200 baud, 8 data bits, no parity, one stop bit, no flow control. A port that cannot
// be opened leaves writes without effect.
void ComInit();
void ComInit(int com);

// Writes one command frame to gpCom; only the low 8 bits of cmd and the low 16 bits of value
// are sent. Does nothing without a port.
void ComSend(int cmd, int value);

// Sum of len bytes modulo 256 (0 for len 0); no complement, no exclusive-or.
unsigned char calcLRC(unsigned char* data, unsigned short len);

#endif // SERIALCOM_H
