#ifndef UDP_ACAM_GVCP_H
#define UDP_ACAM_GVCP_H

// Datagrams of the camera discovery protocol (GigE-Vision-style headers): discovery of cameras,
// forcing a camera onto a new IPv4 address, setting its clock and restarting its daemon.
// Devices listen on UDP port 3956, the application on 10400; every datagram goes to
// 255.255.255.255 from a socket bound to the chosen interface address.
//
// Header fields are big-endian, addresses 4 bytes in network order, the sub-command and time of
// 0x0082/0x0083 little-endian; texts are zero-padded fields (at most size-1 bytes written).

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <string>

namespace Gvcp {

constexpr quint16 PortDevice = 3956;
constexpr quint16 PortApplication = 10400;
constexpr int HeaderSize = 8;
constexpr quint8 Key = 0x42;
constexpr quint8 Flags = 0x11;

enum : quint16 {
    DiscoveryCmd = 0x0002,
    DiscoveryAck = 0x0003,
    ForceIpCmd = 0x0004,
    ForceIpAck = 0x0005,
    TimeCmd = 0x0082, // sub-command 1 set time, 2 reboot daemon
    TimeAck = 0x0083,
};

enum : quint32 { SubUpdateTime = 1, SubRebootDaemon = 2 };

} // namespace Gvcp

// Payload of the discovery reply (216 bytes). The application keeps one per camera.
struct gvcp_discover_ack_payload {
    unsigned char mac[6];
    unsigned char pad[2];
    quint32 hostIp;   // where the discover came from, as the device saw it
    quint32 deviceIp; // the answering device interface
    quint32 netmask;
    quint32 gateway;
    char manufacturer[32];
    char model[32];
    char version[32];
    char info[48];
    char deviceId[32];
    char reserved[16];
};
static_assert(sizeof(gvcp_discover_ack_payload) == 216, "discovery reply payload is 216 bytes");

// Payload of the force-IP command (56 bytes).
struct gvcp_forceip_payload {
    char reserved[12];
    quint32 newIp;
    quint32 netmask;
    quint32 gateway;
    char deviceId[32]; // the device that is to obey
};
static_assert(sizeof(gvcp_forceip_payload) == 56, "force-IP payload is 56 bytes");

// Payload of the force-IP reply (56 bytes): the discovery reply's first 24 bytes and the id.
struct gvcp_forceip_ack_payload {
    unsigned char mac[6];
    unsigned char pad[2];
    quint32 hostIp; // where the command came from
    quint32 deviceIp; // the device's address after the change
    quint32 netmask;
    quint32 gateway;
    char deviceId[32];
};
static_assert(sizeof(gvcp_forceip_ack_payload) == 56, "force-IP reply payload is 56 bytes");

// Payload of 0x0082 and 0x0083 (16 bytes); both numbers little-endian on the wire.
struct gvcp_time_payload {
    quint32 subCommand;
    quint32 zero;
    qint64 timeMs; // milliseconds since the epoch (UTC)
};
static_assert(sizeof(gvcp_time_payload) == 16, "time payload is 16 bytes");

namespace Gvcp {

struct Header {
    quint8 key = 0;    // commands: 0x42
    quint8 flags = 0;
    quint16 value = 0;  // command or acknowledge
    quint16 length = 0; // payload bytes announced
    quint16 id = 0;
};

// The header of a datagram (a command's key and flags, or an acknowledge's status, share the
// first two bytes); false for a datagram shorter than 8 bytes.
bool readHeader(const QByteArray& datagram, Header& header);

// Copies the payload into a zeroed record of recordSize bytes: no more than the header's length,
// the bytes that really follow the header, and the record's size. Returns the bytes copied, -1
// for a datagram shorter than a header.
int readPayload(const QByteArray& datagram, void* record, int recordSize);

template <class Record>
bool readRecord(const QByteArray& datagram, Record& record)
{
    return readPayload(datagram, &record, int(sizeof(Record))) >= 0;
}

// A command (key 0x42, flags 0x11, id 1) or an acknowledge (status 0, id 1) with its payload.
std::string command(quint16 value, const void* payload, int length);
std::string acknowledge(quint16 value, const void* payload, int length);

// The text of a zero-padded field: the bytes before its first zero byte, one character per byte.
QString fieldText(const char* field, int size);
template <int N>
QString fieldText(const char (&field)[N])
{
    return fieldText(field, N);
}
// Writes at most size-1 bytes of text and zero-fills the rest of the field.
void setFieldText(char* field, int size, const QByteArray& text);
template <int N>
void setFieldText(char (&field)[N], const QByteArray& text)
{
    setFieldText(field, N, text);
}

gvcp_time_payload timePayload(quint32 subCommand, qint64 timeMs);
quint32 subCommand(const gvcp_time_payload& payload);
qint64 timeMs(const gvcp_time_payload& payload);

// Whether a host may take ip (network order) with netmask: not 0.0.0.0, not 255.255.255.255,
// not multicast, and neither the network nor the broadcast address of its own subnet.
bool isHostAddress(quint32 ip, quint32 netmask);

} // namespace Gvcp

#endif // UDP_ACAM_GVCP_H
