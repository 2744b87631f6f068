#ifndef PUBLICTOOLS_2_H
#define PUBLICTOOLS_2_H

#include <QString>
#include <QtGlobal>

// Network helper functions of the UDP components and the networked-camera SDK. Numeric IPv4
// addresses are 32-bit values in network byte order, as inet_addr and inet_ntoa use them.
// None of them keeps state.

// (milliseconds since the epoch / 10) modulo 10^9: a time in units of 10 ms.
int curtime_qint64_2_int();
// Wall-clock time in microseconds.
qint64 gettimeofday_us();

// Dotted text of a numeric address.
QString nint2string(unsigned int addr);
// Numeric address of a dotted text as inet_addr reads it; 0xFFFFFFFF for a text that is no address.
unsigned int string2nint(const QString& text);
// True when the text is four parts of one to three decimal digits, each 0 to 255, joined by dots
// ("192.168.1.20"; no signs, blanks, hex or fewer parts, which inet_addr would take). The address
// goes to value, if given, in host byte order.
bool isDottedQuad(const QString& text, quint32* value = nullptr);

// Six bytes as "00:1a:2b:3c:4d:5e".
QString ethaddr2string(unsigned char* mac);
// Reads "00:1a:2b:3c:4d:5e" into six bytes; with other than six parts the output is left alone.
// Always 0.
int string2ethaddr(const QString& text, unsigned char* mac);

// Adds O_NONBLOCK to the descriptor's status flags; 0, or -1 on failure.
int set_socket_nonblock(int fd);

// A value of rand() whose low 16 bits, taken as a UDP port, lie above 10000 and outside
// 10410..10419 (the text protocol's ports).
int RandPort();

// Reads one interface: writes its address, netmask, default gateway and MAC as NUL-terminated
// texts into the four buffers (32 bytes each at least). 0 when all four were written;
// -1 no socket, -2 no such interface (or a name too long), -4 no IPv4 address, -5 no netmask,
// -6 routing table not readable, -8 the routing table has no default route (the gateway buffer
// is left as it was; the routing table is never changed). Buffers written before a failing step
// keep their texts.
int GetIfAddr(char* ifname, char* addr, char* netmask, char* gateway, char* mac);

// Replaces the last part of a four-part dotted text by the number; false (text unchanged)
// when the text does not have four parts.
bool setIPLast(QString& ip, int last);
// Part-wise AND of a dotted address and mask; empty for malformed input.
QString getSubNet(const QString& ip, const QString& netmask);
// The subnet broadcast address of a dotted address and mask (every host bit set:
// 172.16.5.9/255.255.0.0 gives 172.16.255.255); empty unless both are four parts 0 to 255.
QString getSubNetBroadcast(const QString& ip, const QString& netmask);

// True when some up interface other than "lo" has an IPv4 address outside 169.254.
bool FirstFoundBaseIP();

#endif // PUBLICTOOLS_2_H
