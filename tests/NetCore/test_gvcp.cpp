// Discovery protocol datagrams: every builder's bytes against the protocol's layout, and the
// readers on short, truncated and oversized datagrams.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QtEndian>

#include <arpa/inet.h>

#include <string>

#include "NetCore/udp_acam_client.h"
#include "NetCore/udp_acam_gvcp.h"
#include "NetCore/udp_acam_server.h"

namespace {

QByteArray bytes(const std::string& s)
{
    // The size is passed because these datagrams hold zero bytes near their start; a conversion
    // through a C string would end at the first one.
    return QByteArray(s.data(), int(s.size()));
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// Reads the time of a 24-byte time datagram. It sits at byte 16, after 8 header bytes, a 4-byte
// sub-command and 4 zero bytes, and is little-endian although the header is big-endian. The size
// is not checked here, so callers assert 24 bytes first.
qint64 leTime(const QByteArray& datagram)
{
    return qFromLittleEndian<qint64>(datagram.constData() + 16);
}

TEST(GvcpCommands, DiscoverIsEightBytes)
{
    // Bytes 2 and 3 hold the command and bytes 4 and 5 the payload length, both big-endian.
    // Discover has no payload, so the header is the whole datagram.
    EXPECT_EQ(bytes(UDP_ACam_Client::gvcp_cmd_discover()), hex("4211000200000001"));
}

TEST(GvcpCommands, RebootDaemonAndUpdateTime)
{
    // Reboot and time update share command 0x0082 and a 16-byte payload; the little-endian word
    // after the header tells them apart, 2 here and 1 below. The 12 zero bytes cover the time
    // field, so a reboot command carries no time.
    EXPECT_EQ(bytes(UDP_ACam_Client::gvcp_cmd_rebootdaemon()), hex("4211008200100001") + hex("02000000") + zeros(12));

    // The builder reads the clock itself, so the exact value is unknown; readings taken just
    // before and after bound it.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QByteArray up = bytes(UDP_ACam_Client::gvcp_cmd_uptime());
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    ASSERT_EQ(up.size(), 24);
    EXPECT_EQ(up.left(16), hex("4211008200100001") + hex("01000000") + zeros(4));
    EXPECT_GE(leTime(up), before);
    EXPECT_LE(leTime(up), after);
}

TEST(GvcpCommands, ForceIpLayout)
{
    const QByteArray d = bytes(UDP_ACam_Client::gvcp_cmd_forceip("192.168.1.10", "255.255.255.0", "192.168.1.1", ""));
    // 64 is the 8-byte header plus the 56 bytes (0x0038) announced in it. The address, mask and
    // gateway start at 20, 24 and 28, and the 32-byte id fills the rest.
    ASSERT_EQ(d.size(), 64);
    EXPECT_EQ(d.left(8), hex("4211000400380001"));
    EXPECT_EQ(d.mid(8, 12), zeros(12));
    EXPECT_EQ(d.mid(20, 12), hex("C0A8010AFFFFFF00C0A80101"));
    EXPECT_EQ(d.mid(32), zeros(32));

    const QByteArray named = bytes(UDP_ACam_Client::gvcp_cmd_forceip("bad", "255.255.255.0", "", "CAM-7"));
    // inet_addr gives all ones for text it cannot parse, and the empty gateway below ends up the
    // same way.
    EXPECT_EQ(named.mid(20, 4), hex("FFFFFFFF")) << "an address that does not parse";
    EXPECT_EQ(named.mid(28, 4), hex("FFFFFFFF"));
    // The length of 6 takes in the literal's closing zero, so the check covers the terminator too;
    // 26 of the field's 32 bytes remain.
    EXPECT_EQ(named.mid(32, 6), QByteArray("CAM-7", 6));
    EXPECT_EQ(named.mid(38), zeros(26));

    const std::string longId(40, 'x');
    const QByteArray cut = bytes(UDP_ACam_Client::gvcp_cmd_forceip("1.2.3.4", "255.0.0.0", "1.2.3.5", longId.c_str()));
    ASSERT_EQ(cut.size(), 64);
    EXPECT_EQ(cut.mid(32, 31), QByteArray(31, 'x'));
    EXPECT_EQ(cut.at(63), '\0') << "an id of 32 bytes or more is cut to 31 and a zero";
}

TEST(GvcpAcknowledges, DiscoveryReplyLayout)
{
    const QByteArray d = bytes(UDP_ACam_Server::gvcp_ack_discover("CAM-1", "10.0.0.1", "10.0.0.2", "255.255.255.0",
                                                                  "10.0.0.254", "00:11:22:33:44:55"));
    // 224 is the 8-byte header plus 216 (0x00D8). An acknowledge starts with two zero bytes where
    // a command has 42 11.
    ASSERT_EQ(d.size(), 224);
    EXPECT_EQ(d.left(8), hex("00000003" "00D80001"));
    EXPECT_EQ(d.mid(8, 8), hex("0011223344550000"));
    EXPECT_EQ(d.mid(16, 16), hex("0A000001" "0A000002" "FFFFFF00" "0A0000FE"));
    // Building a QByteArray from a bare pointer stops at the first zero byte, so these four lines
    // compare the text and not the padding of the fields.
    EXPECT_EQ(QByteArray(d.constData() + 32), QByteArray(UDP_ACam_Server::Manufacturer));
    EXPECT_EQ(QByteArray(d.constData() + 64), QByteArray(UDP_ACam_Server::Model));
    EXPECT_EQ(QByteArray(d.constData() + 96), QByteArray(UDP_ACam_Server::Version));
    EXPECT_EQ(QByteArray(d.constData() + 128), QByteArray(UDP_ACam_Server::Info));
    EXPECT_EQ(d.mid(176, 32), QByteArray("CAM-1") + zeros(27));
    EXPECT_EQ(d.mid(208), zeros(16));
}

TEST(GvcpAcknowledges, ForceIpTimeAndRebootReplies)
{
    const QByteArray f = bytes(UDP_ACam_Server::gvcp_ack_forceip("CAM-1", "10.0.0.1", "10.0.0.9", "255.255.255.0",
                                                                 "10.0.0.9", "02:00:00:00:00:0a"));
    ASSERT_EQ(f.size(), 64);
    EXPECT_EQ(f.left(8), hex("0000000500380001"));
    // The hardware address fills six bytes and two zero bytes pad it, which puts the four
    // addresses at 16 as in the discovery reply. Here the id follows them directly at 32.
    EXPECT_EQ(f.mid(8, 24), hex("02000000000A0000" "0A000001" "0A000009" "FFFFFF00" "0A000009"));
    EXPECT_EQ(f.mid(32), QByteArray("CAM-1") + zeros(27));

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QByteArray t = bytes(UDP_ACam_Server::gvcp_ack_updatetime());
    // Unlike the reboot command, whose time is zero, the reboot reply carries the clock, so both
    // replies go through the same time check.
    const QByteArray r = bytes(UDP_ACam_Server::gvcp_ack_rebootdaemon());
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    ASSERT_EQ(t.size(), 24);
    ASSERT_EQ(r.size(), 24);
    EXPECT_EQ(t.left(16), hex("0000008300100001" "01000000" "00000000"));
    EXPECT_EQ(r.left(16), hex("0000008300100001" "02000000" "00000000"));
    for (const QByteArray& d : {t, r}) {
        EXPECT_GE(leTime(d), before) << "the device's current time";
        EXPECT_LE(leTime(d), after);
    }
}

TEST(GvcpReading, CommandsBuiltByOneSideReadBackOnTheOther)
{
    const QByteArray cmd = bytes(UDP_ACam_Client::gvcp_cmd_forceip("10.1.2.3", "255.255.0.0", "10.1.0.1", "CAM-9"));
    Gvcp::Header h;
    ASSERT_TRUE(Gvcp::readHeader(cmd, h));
    EXPECT_EQ(h.key, Gvcp::Key);
    EXPECT_EQ(h.value, Gvcp::ForceIpCmd);
    // The header comes back in host byte order, while the addresses below stay in network order
    // and compare directly with inet_addr.
    EXPECT_EQ(h.length, 56);
    gvcp_forceip_payload p;
    EXPECT_EQ(Gvcp::readPayload(cmd, &p, sizeof p), 56);
    EXPECT_EQ(p.newIp, inet_addr("10.1.2.3"));
    EXPECT_EQ(p.netmask, inet_addr("255.255.0.0"));
    EXPECT_EQ(p.gateway, inet_addr("10.1.0.1"));
    EXPECT_EQ(Gvcp::fieldText(p.deviceId), "CAM-9");

    gvcp_time_payload t;
    ASSERT_TRUE(Gvcp::readRecord(bytes(UDP_ACam_Client::gvcp_cmd_rebootdaemon()), t));
    EXPECT_EQ(Gvcp::subCommand(t), Gvcp::SubRebootDaemon);
    EXPECT_EQ(Gvcp::timeMs(t), 0);
}

TEST(GvcpReading, ShortTruncatedAndOversizedDatagrams)
{
    gvcp_discover_ack_payload p;
    Gvcp::Header h;
    // Anything under 8 bytes has no complete header. The -1 keeps that case apart from 0, which is
    // a valid count for a header without payload.
    for (int n = 0; n < 8; ++n) {
        EXPECT_FALSE(Gvcp::readHeader(zeros(n), h)) << n;
        EXPECT_EQ(Gvcp::readPayload(zeros(n), &p, sizeof p), -1) << n;
    }

    const QByteArray full = bytes(UDP_ACam_Server::gvcp_ack_discover("CAM-1", "10.0.0.1", "10.0.0.2", "255.0.0.0",
                                                                     "10.0.0.3", "00:11:22:33:44:55"));
    // A length field smaller than the record: the rest of the record stays zero.
    QByteArray small = full;
    // Only the low length byte changes, from 0xD8 to 24; the high byte is already 0. Those 24
    // bytes cover the hardware address and the four IP addresses, so deviceIp is read and the text
    // fields are not.
    small[5] = 24;
    EXPECT_EQ(Gvcp::readPayload(small, &p, sizeof p), 24);
    EXPECT_EQ(p.deviceIp, inet_addr("10.0.0.2"));
    EXPECT_EQ(Gvcp::fieldText(p.model), "");
    EXPECT_EQ(Gvcp::fieldText(p.deviceId), "");

    // Truncated: the header announces 216 bytes, 26 arrive.
    EXPECT_EQ(Gvcp::readPayload(full.left(34), &p, sizeof p), 26);
    // Of the 26 bytes, 24 are addresses, which leaves two letters of the manufacturer. The same
    // record is reused from call to call, so this also shows that the unread part is cleared.
    EXPECT_EQ(Gvcp::fieldText(p.manufacturer), "OL") << "bytes after the datagram are zero";
    EXPECT_EQ(Gvcp::fieldText(p.deviceId), "");

    // Oversized: a length field of 65535 and more bytes than the record; cut to the record.
    QByteArray big = full + QByteArray(1500, 'Z');
    big[4] = char(0xFF);
    big[5] = char(0xFF);
    EXPECT_EQ(Gvcp::readPayload(big, &p, sizeof p), 216);
    EXPECT_EQ(Gvcp::fieldText(p.deviceId), "CAM-1");
    // The same datagram read into a smaller record stops at that record's 56 bytes: the count is
    // the smallest of announced length, bytes present and record size.
    gvcp_forceip_ack_payload f;
    EXPECT_EQ(Gvcp::readPayload(big, &f, sizeof f), 56);
}

TEST(GvcpReading, TextFieldsEndAtTheirSize)
{
    gvcp_discover_ack_payload p{};
    std::memset(p.deviceId, 'A', sizeof p.deviceId);
    // The B bytes lie right behind the id, so a reader that ran past the field would return them
    // after the 32 letters.
    std::memset(p.reserved, 'B', sizeof p.reserved);
    EXPECT_EQ(Gvcp::fieldText(p.deviceId), QString(32, 'A')) << "a full field without zero byte";

    Gvcp::setFieldText(p.model, QByteArray(50, 'm'));
    EXPECT_EQ(Gvcp::fieldText(p.model), QString(31, 'm'));
    EXPECT_EQ(p.model[31], '\0');
    EXPECT_EQ(p.version[0], '\0') << "the next field is untouched";
}

// An address and mask in text form, and whether isHostAddress has to accept the pair.
struct HostCase {
    const char* ip;
    const char* mask;
    bool host;
};

TEST(GvcpReading, HostAddresses)
{
    const HostCase cases[] = {
        {"10.77.0.9", "255.255.255.0", true},
        {"0.0.0.0", "255.255.255.0", false},
        {"255.255.255.255", "255.255.255.0", false},
        {"224.0.0.5", "255.255.255.0", false},
        {"239.255.255.250", "255.0.0.0", false},
        {"10.77.0.255", "255.255.255.0", false}, // the subnet's broadcast
        {"10.77.0.0", "255.255.255.0", false},   // the subnet's network address
        {"10.77.0.64", "255.255.255.192", false},
        {"10.77.0.65", "255.255.255.192", true},
        {"10.77.0.3", "255.255.255.254", true},  // /31: both addresses are hosts
        {"10.77.0.2", "255.255.255.254", true},
        {"10.77.0.3", "255.255.255.252", false},
        {"10.77.0.4", "255.255.255.252", false},
        {"10.77.0.5", "255.255.255.252", true},
    };
    for (const HostCase& c : cases)
        EXPECT_EQ(Gvcp::isHostAddress(inet_addr(c.ip), inet_addr(c.mask)), c.host) << c.ip << "/" << c.mask;
}

} // namespace
