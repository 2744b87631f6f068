// Network helper functions: address and MAC texts, subnet arithmetic, the random send port, the
// clocks, and the interface queries on interfaces of a private network namespace; and the peer
// host of the tests' private networks.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "NetCore/netns.h"
#include "NetCore/publictools_2.h"
#include "testsupport.h"

namespace {

// Pins the exact results of the address, MAC, port and clock helpers, mostly from literal inputs,
// malformed ones included. The interface tests build veth pairs with ip commands and are skipped
// unless NetNs::inside() holds, which is why main hands the run to NetNs. Their fixture fills the
// result buffers with a marker text before each query, so a test can tell what a failed query had
// already written. Several tests reuse the names mmq0 and mmq1 and so rely on the earlier pair
// being gone.
struct SubnetCase {
    const char* ip;
    const char* mask;
    // Expected text: the subnet in one table, the broadcast address in the other; empty where the
    // helper has to refuse the input.
    const char* subnet;
};

TEST(NetHelpers, SubnetIsThePartwiseAndOfAddressAndMask)
{
    // 300 is 256 + 44, so 300 & 255 leaves 44; -1 has all bits set, so -1 & 255 gives 255.
    const SubnetCase cases[] = {
        {"192.168.1.37", "255.255.255.0", "192.168.1.0"},
        {"10.1.2.3", "255.0.0.0", "10.0.0.0"},
        {"300.1.1.1", "255.0.0.0", "44.0.0.0"}, // no range test
        {"-1.0.0.0", "255.0.0.0", "255.0.0.0"},
        {"10.1.2", "255.0.0.0", ""},            // three parts
        {"10.1.2.3", "255.255.255", ""},
        {"10.1.x.3", "255.255.255.0", ""},      // not a number
        {"10..2.3", "255.255.255.0", ""},       // empty part
        {"", "", ""},
    };
    for (const SubnetCase& c : cases)
        EXPECT_EQ(getSubNet(c.ip, c.mask), QString(c.subnet)) << c.ip << " " << c.mask;
}

TEST(NetHelpers, SubnetBroadcastSetsEveryHostBit)
{
    // Each part is the address part with the bits cleared in the mask set: mask 248 leaves the
    // host bits 7, and 9 | 7 is 15; mask 252 leaves 3, and 3 | 3 stays 3.
    const SubnetCase cases[] = {
        {"192.168.1.37", "255.255.255.0", "192.168.1.255"},
        {"172.16.5.9", "255.255.0.0", "172.16.255.255"}, // not 172.16.0.255
        {"10.1.2.3", "255.0.0.0", "10.255.255.255"},
        {"10.1.2.3", "255.255.255.252", "10.1.2.3"},
        {"10.1.2.9", "255.255.255.248", "10.1.2.15"},
        {"10.1.2.3", "255.255.255.255", "10.1.2.3"},
        {"300.1.1.1", "255.0.0.0", ""}, // parts must be 0 to 255
        {"10.1.2.3", "255.255.256.0", ""},
        {"10.1.2", "255.0.0.0", ""},
        {"", "", ""},
    };
    for (const SubnetCase& c : cases)
        EXPECT_EQ(getSubNetBroadcast(c.ip, c.mask), QString(c.subnet)) << c.ip << " " << c.mask;
}

TEST(NetHelpers, SetIPLastReplacesTheFourthPartOnly)
{
    QString ip = "192.168.1.37";
    EXPECT_TRUE(setIPLast(ip, 200));
    EXPECT_EQ(ip, "192.168.1.200");
    // The number is put in as it stands, so a caller has to keep it within 0 to 255.
    EXPECT_TRUE(setIPLast(ip, -3));
    EXPECT_EQ(ip, "192.168.1.-3");
    // Anything but four parts is refused, and the caller's text must then stay as it was.
    for (const char* bad : {"abc", "1.2.3", "1.2.3.4.5", ""}) {
        QString text = bad;
        EXPECT_FALSE(setIPLast(text, 9)) << bad;
        EXPECT_EQ(text, QString(bad));
    }
}

TEST(NetHelpers, MacTextsRoundTrip)
{
    unsigned char mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    EXPECT_EQ(ethaddr2string(mac), "00:1a:2b:3c:4d:5e");

    unsigned char back[6] = {};
    EXPECT_EQ(string2ethaddr("00:1a:2b:3c:4d:5e", back), 0);
    EXPECT_EQ(std::memcmp(back, mac, 6), 0);

    // A wrong number of parts also returns 0, so the return value does not tell success from
    // refusal; only the unchanged array does.
    unsigned char untouched[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(string2ethaddr("00:1a:2b:3c:4d", untouched), 0);
    EXPECT_EQ(string2ethaddr("00:1a:2b:3c:4d:5e:6f", untouched), 0);
    const unsigned char same[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(untouched, same, 6), 0);

    // The empty text between two colons counts as a part, which makes six here: zz, empty, 1ff, A,
    // b, c. The nines show that the zeros are really written.
    unsigned char odd[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(string2ethaddr("zz::1ff:A:b:c", odd), 0);
    const unsigned char expected[6] = {0, 0, 0xff, 0x0a, 0x0b, 0x0c}; // unreadable parts give 0, low 8 bits kept
    EXPECT_EQ(std::memcmp(odd, expected, 6), 0);
}

TEST(NetHelpers, AddressTextsAndNumbers)
{
    EXPECT_EQ(nint2string(string2nint("192.168.1.1")), "192.168.1.1");
    // Looking at the bytes in memory checks the order without depending on the byte order of the
    // machine.
    const unsigned int n = string2nint("192.168.1.10");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&n);
    EXPECT_EQ(bytes[0], 192); // network order: first octet first
    EXPECT_EQ(bytes[3], 10);
    EXPECT_EQ(string2nint(""), 0xFFFFFFFFu);
    EXPECT_EQ(string2nint("no address"), 0xFFFFFFFFu);
    EXPECT_EQ(string2nint("255.255.255.255"), 0xFFFFFFFFu);
}

TEST(NetHelpers, RandPortAvoidsLowPortsAndTheTextProtocolPorts)
{
    srand(12345);
    for (int i = 0; i < 200000; ++i) {
        // Keeps the low 16 bits, so a port that comes back as a negative 16-bit number is compared
        // correctly: -25536 becomes 40000.
        const unsigned int port = static_cast<unsigned int>(RandPort()) & 0xFFFF;
        ASSERT_GT(port, 10000u);
        ASSERT_FALSE(port >= 10410 && port <= 10419) << port;
    }
}

TEST(NetHelpers, ClocksFollowTheWallClock)
{
    // The helpers are called between two clock readings, so their values must lie within these
    // bounds however slow the machine is.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const int tens = curtime_qint64_2_int();
    const qint64 us = gettimeofday_us();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    // The helper counts units of 10 ms modulo 10^9: 1234567890123 ms gives 456789012. The count
    // wraps about every 116 days.
    const qint64 low = (before / 10) % 1000000000LL;
    const qint64 high = (after / 10) % 1000000000LL;
    if (low <= high) { // no wrap of the 10^9 count in between
        EXPECT_GE(tens, low);
        EXPECT_LE(tens, high);
    }
    EXPECT_GE(us, before * 1000);
    // The reading in milliseconds is cut off, so up to 999 microseconds may have passed beyond it.
    EXPECT_LE(us, after * 1000 + 999);
}

TEST(NetHelpers, NonBlockingSocket)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(set_socket_nonblock(fd), 0);
    EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    close(fd);
    // The descriptor is closed by now, so the call must report failure. Nothing may open a
    // descriptor in between, or its number could be in use again.
    EXPECT_EQ(set_socket_nonblock(fd), -1);
}

// ---- Interface queries, on links of the test's own network namespace ----

class InterfaceQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!NetNs::inside())
            GTEST_SKIP() << NetNs::unavailableReason().toStdString();
    }

    // Returns the code of GetIfAddr. The tests expect 0 for success, -2 for an unknown name, -4
    // for no IPv4 address, -6 for a missing route table and -8 for no default route.
    int query(const char* name)
    {
        std::strcpy(addr, "untouched");
        std::strcpy(mask, "untouched");
        std::strcpy(gateway, "untouched");
        std::strcpy(mac, "untouched");
        // The name is copied because a writable pointer is passed on.
        QByteArray ifname(name);
        return GetIfAddr(ifname.data(), addr, mask, gateway, mac);
    }

    char addr[32];
    char mask[32];
    char gateway[32];
    char mac[32];
};

TEST_F(InterfaceQuery, UnknownOrOverlongNameIsNoInterface)
{
    LogCapture log;
    EXPECT_EQ(query("nosuch0"), -2);
    // 17 characters, while a Linux interface name holds at most 15 and its terminator.
    EXPECT_EQ(query("abcdefghijklmnopq"), -2);
    EXPECT_EQ(log.count("ioctl SIOCGIFHWADDR error"), 2);
    EXPECT_STREQ(mac, "untouched");
}

TEST_F(InterfaceQuery, InterfaceWithoutIPv4HasItsMacOnly)
{
    NetNs::VethPair pair("mmq0", "mmq1");
    ASSERT_TRUE(pair.ok()) << pair.error().toStdString();
    ASSERT_TRUE(NetNs::run({"ip", "link", "set", "mmq0", "address", "02:00:00:aa:bb:cc"}));
    EXPECT_EQ(query("mmq0"), -4);
    EXPECT_STREQ(mac, "02:00:00:aa:bb:cc");
    EXPECT_STREQ(addr, "untouched");
}

TEST_F(InterfaceQuery, NoDefaultRouteLeavesGatewayAndRoutesAlone)
{
    NetNs::VethPair pair("mmq0", "mmq1");
    ASSERT_TRUE(pair.ok()) << pair.error().toStdString();
    ASSERT_TRUE(NetNs::run({"ip", "addr", "add", "10.77.5.9/24", "dev", "mmq0"}));
    // The kernel accepts the gateway route added further down only while the link is up.
    ASSERT_TRUE(NetNs::run({"ip", "link", "set", "mmq0", "up"}));
    // Taken after the address and link are set, since the kernel adds routes of its own for them.
    QByteArray before;
    ASSERT_TRUE(NetNs::run({"ip", "route", "show", "table", "all"}, nullptr, &before));

    EXPECT_EQ(query("mmq0"), -8);
    EXPECT_STREQ(addr, "10.77.5.9");
    EXPECT_STREQ(mask, "255.255.255.0");
    EXPECT_STREQ(gateway, "untouched");
    QByteArray after;
    ASSERT_TRUE(NetNs::run({"ip", "route", "show", "table", "all"}, nullptr, &after));
    EXPECT_EQ(after, before) << "the routing table is only read";

    ASSERT_TRUE(NetNs::run({"ip", "route", "add", "default", "via", "10.77.5.254", "dev", "mmq0"}));
    EXPECT_EQ(query("mmq0"), 0);
    EXPECT_STREQ(gateway, "10.77.5.254");
}

TEST_F(InterfaceQuery, FirstDefaultRouteOfTheWholeTableCounts)
{
    NetNs::VethPair pair("mmq0", "mmq1");
    ASSERT_TRUE(pair.ok()) << pair.error().toStdString();
    ASSERT_TRUE(NetNs::run({"ip", "addr", "add", "10.77.5.9/24", "dev", "mmq0"}));
    ScratchDir root;
    // While this lives, the query reads proc/net/route below the scratch directory, not the real
    // table.
    ScopedEnv sysroot("MOULDMON_SYSROOT", root.path().toUtf8());
    // Header, a malformed line, a network route, then two default routes of other interfaces.
    ASSERT_TRUE(writeFile(root.file("proc/net/route"),
                          "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
                          "garbage\n"
                          "mmq0\t00054D0A\t00000000\t0001\t0\t0\t0\t00FFFFFF\n"
                          "eth9\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\n"
                          "mmq0\t00000000\tFE054D0A\t0003\t0\t0\t0\t00000000\n"));
    EXPECT_EQ(query("mmq0"), 0);
    // The route of eth9 wins although mmq0 was asked for. The table's hex holds the bytes in
    // reverse: 0101A8C0 is C0.A8.01.01, or 192.168.1.1.
    EXPECT_STREQ(gateway, "192.168.1.1");

    QFile::remove(root.file("proc/net/route"));
    EXPECT_EQ(query("mmq0"), -6);
    EXPECT_STREQ(addr, "10.77.5.9") << "texts of the steps before stay written";
}

TEST_F(InterfaceQuery, BaseAddressIgnoresLoopbackAndLinkLocal)
{
    EXPECT_FALSE(FirstFoundBaseIP()) << "only lo";
    NetNs::VethPair pair("mmq0", "mmq1");
    ASSERT_TRUE(pair.ok()) << pair.error().toStdString();
    ASSERT_TRUE(NetNs::run({"ip", "addr", "add", "169.254.3.4/16", "dev", "mmq0"}));
    // This address would count, but its link is still down, so the next check shows that an
    // address alone is not enough.
    ASSERT_TRUE(NetNs::run({"ip", "addr", "add", "10.77.6.1/24", "dev", "mmq1"}));
    ASSERT_TRUE(NetNs::run({"ip", "link", "set", "mmq0", "up"}));
    EXPECT_FALSE(FirstFoundBaseIP()) << "link-local only; mmq1 is down";
    ASSERT_TRUE(NetNs::run({"ip", "link", "set", "mmq1", "up"}));
    // The pair's carrier comes up a moment after both ends are.
    EXPECT_TRUE(QTest::qWaitFor([] { return FirstFoundBaseIP(); }, 10000));
}

// ---- The peer host ----

// A peer host whose holder makes its network namespace late (unshare slow to start, as on a loaded
// machine) is used only once it has it: a link's far end goes to the peer's namespace, never stays
// in this one.
TEST(PeerHost, ANamespaceMadeLateIsWaitedFor)
{
    if (!NetNs::inside())
        GTEST_SKIP() << NetNs::unavailableReason().toStdString();
    // Looked up before PATH changes; afterwards the search would find the script, which would then
    // start itself again and again.
    const QString unshare = QStandardPaths::findExecutable("unshare");
    ASSERT_FALSE(unshare.isEmpty());
    QTemporaryDir bin;
    const QString slow = bin.filePath("unshare");
    ASSERT_TRUE(writeFile(slow, "#!/bin/sh\n# unshare, slow to start\nsleep 0.5\nexec " + unshare.toUtf8() + " \"$@\"\n"));
    ASSERT_TRUE(QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Must be set before the peer is made, so that the slow script is found first.
    const ScopedEnv path("PATH", bin.path().toUtf8() + ':' + qgetenv("PATH"));

    NetNs::PeerHost peer;
    ASSERT_TRUE(peer.ok()) << peer.error().toStdString();
    ASSERT_TRUE(peer.addLink("mmnear0", "10.79.0.1/24", "mmfar0", "10.79.0.2/24")) << peer.error().toStdString();
    // Both checks are needed: the far end would also be absent here if the link had never been
    // made.
    EXPECT_FALSE(NetNs::run({"ip", "link", "show", "dev", "mmfar0"})) << "the far end is in this namespace";
    EXPECT_TRUE(peer.run({"ip", "link", "show", "dev", "mmfar0"}));
}

} // namespace

int main(int argc, char** argv)
{
    return NetNs::runTestsInOwnNamespaces(argc, argv);
}
