/*
 * Encodes and decodes the camera protocol's datagrams: a big-endian header followed by a payload
 * record. Both kinds of outgoing message go through packet, and readPayload relies on readHeader
 * before it copies anything. The time record is the exception in byte order, as its fields are
 * little-endian.
 */
#include "NetCore/udp_acam_gvcp.h"

#include <QtEndian>

#include <algorithm>

namespace Gvcp {

namespace {

// The caller must make sure that two bytes exist at the offset; readHeader does so with its size
// check.
quint16 be16(const QByteArray& bytes, int offset)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(bytes.constData()) + offset);
}

std::string packet(quint8 first, quint8 second, quint16 value, const void* payload, int length)
{
    // The header's length field has 16 bits, so 70000 is cut to 65535 and a negative length
    // becomes 0. A null payload with a positive length leaves that many zero bytes.
    length = std::max(0, std::min(length, 0xFFFF));
    std::string out(size_t(HeaderSize + length), '\0');
    uchar* p = reinterpret_cast<uchar*>(&out[0]);
    p[0] = first;
    p[1] = second;
    qToBigEndian<quint16>(value, p + 2);
    qToBigEndian<quint16>(quint16(length), p + 4);
    qToBigEndian<quint16>(1, p + 6);
    if (length > 0 && payload != nullptr)
        std::memcpy(p + HeaderSize, payload, size_t(length));
    return out;
}

} // namespace

bool readHeader(const QByteArray& datagram, Header& header)
{
    if (datagram.size() < HeaderSize)
        return false;
    header.key = quint8(datagram.at(0));
    header.flags = quint8(datagram.at(1));
    header.value = be16(datagram, 2);
    header.length = be16(datagram, 4);
    header.id = be16(datagram, 6);
    return true;
}

int readPayload(const QByteArray& datagram, void* record, int recordSize)
{
    std::memset(record, 0, size_t(recordSize));
    Header header;
    if (!readHeader(datagram, header))
        return -1;
    // The announced length is not relied on alone: with 100 announced, 20 received and a 40-byte
    // record, 20 bytes are copied and the other 20 stay zero.
    const int count = std::min({int(header.length), datagram.size() - HeaderSize, recordSize});
    std::memcpy(record, datagram.constData() + HeaderSize, size_t(count));
    return count;
}

std::string command(quint16 value, const void* payload, int length)
{
    return packet(Key, Flags, value, payload, length);
}

std::string acknowledge(quint16 value, const void* payload, int length)
{
    return packet(0, 0, value, payload, length);
}

QString fieldText(const char* field, int size)
{
    // The search stops at the field's end, so a text that fills the field without a terminator is
    // taken whole.
    const void* zero = std::memchr(field, 0, size_t(size));
    const int length = zero ? int(static_cast<const char*>(zero) - field) : size;
    return QString::fromLatin1(field, length);
}

void setFieldText(char* field, int size, const QByteArray& text)
{
    std::memset(field, 0, size_t(size));
    // One byte is kept for the terminator: a 16-byte field takes at most 15 characters.
    const int length = std::min(text.size(), size - 1);
    if (length > 0)
        std::memcpy(field, text.constData(), size_t(length));
}

gvcp_time_payload timePayload(quint32 sub, qint64 ms)
{
    gvcp_time_payload payload{};
    qToLittleEndian<quint32>(sub, &payload.subCommand);
    qToLittleEndian<qint64>(ms, &payload.timeMs);
    return payload;
}

quint32 subCommand(const gvcp_time_payload& payload)
{
    return qFromLittleEndian<quint32>(&payload.subCommand);
}

qint64 timeMs(const gvcp_time_payload& payload)
{
    return qFromLittleEndian<qint64>(&payload.timeMs);
}

bool isHostAddress(quint32 ip, quint32 netmask)
{
    // Both arguments come in network order and are converted so that the host part sits in the low
    // bits.
    const quint32 host = qFromBigEndian(ip);
    const quint32 hostBits = ~qFromBigEndian(netmask);
    if (host == 0 || host == 0xFFFFFFFFu || (host & 0xF0000000u) == 0xE0000000u)
        return false;
    // Subnets of four addresses or more have a network and a broadcast address of their own.
    return hostBits < 3 || ((host & hostBits) != hostBits && (host & hostBits) != 0);
}

} // namespace Gvcp
