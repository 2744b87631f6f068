/*
 * Converts IPv4 and MAC addresses between text and numbers, computes subnet and broadcast
 * addresses, and reads an interface's settings, next to small clock, port and socket helpers. Two
 * byte orders are in use: nint2string and string2nint work in network order, while isDottedQuad
 * delivers host order, so their numbers must not be mixed. GetIfAddr ties several helpers
 * together: it asks the kernel through ioctl, turns the answers into text and then searches the
 * routing table.
 */
#include "NetCore/publictools_2.h"

#include "app/sysroot.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QStringList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void writeText(char* buffer, const QString& text)
{
    // At most 31 characters plus the terminator are written, which is why callers must supply 32
    // bytes.
    const QByteArray bytes = text.toLatin1().left(31);
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
}

unsigned int sockaddrIp(const sockaddr& sa)
{
    sockaddr_in in;
    // Copying instead of casting the reference avoids reading a sockaddr through an unrelated
    // type.
    std::memcpy(&in, &sa, sizeof in);
    return in.sin_addr.s_addr;
}

// The gateway of the first default route of the table ("Iface Destination Gateway ..." lines,
// hexadecimal numbers in memory order); false when there is none.
bool firstDefaultGateway(const QByteArray& table, unsigned int& gateway)
{
    const QList<QByteArray> lines = table.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        // simplified() turns tabs and runs of blanks into single blanks, so the split yields one
        // entry per column.
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 3)
            continue;
        bool destOk = false;
        bool gwOk = false;
        const qulonglong dest = fields.at(1).toULongLong(&destOk, 16);
        const qulonglong gw = fields.at(2).toULongLong(&gwOk, 16);
        // Destination 0 marks the default route. A gateway field 0101A8C0 becomes 0x0101A8C0,
        // which a little-endian machine stores as C0 A8 01 01, printed as 192.168.1.1.
        if (destOk && gwOk && dest == 0) {
            gateway = static_cast<unsigned int>(gw & 0xFFFFFFFFu);
            return true;
        }
    }
    return false;
}

} // namespace

int curtime_qint64_2_int()
{
    // The modulo makes the value fit an int, but it starts again from 0 about every 116 days.
    // Example: 1700000012345 ms gives 170000001234, then 1234.
    return int((QDateTime::currentMSecsSinceEpoch() / 10) % 1000000000LL);
}

qint64 gettimeofday_us()
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return qint64(tv.tv_sec) * 1000000 + tv.tv_usec;
}

QString nint2string(unsigned int addr)
{
    in_addr in{};
    in.s_addr = addr;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in, text, sizeof text);
    return QString::fromLatin1(text);
}

unsigned int string2nint(const QString& text)
{
    return inet_addr(text.toUtf8().constData());
}

bool isDottedQuad(const QString& text, quint32* value)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint32 address = 0;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        // Read as decimal even with leading zeros: "010" is 10 here, while inet_addr takes it as
        // octal 8.
        const uint n = part.toUInt();
        if (n > 255)
            return false;
        address = (address << 8) | n;
    }
    if (value)
        *value = address;
    return true;
}

QString ethaddr2string(unsigned char* mac)
{
    QString text;
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            text += QLatin1Char(':');
        text += QString::asprintf("%02x", mac[i]);
    }
    return text;
}

int string2ethaddr(const QString& text, unsigned char* mac)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 6)
        return 0;
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const uint value = parts.at(i).toUInt(&ok, 16);
        // A part that is not a hexadecimal number becomes 0, and a larger one keeps its low byte:
        // "1ff" gives 0xff.
        mac[i] = ok ? static_cast<unsigned char>(value & 0xFF) : 0;
    }
    return 0;
}

int set_socket_nonblock(int fd)
{
    // F_SETFL replaces the whole set of status flags, so the present ones are read first and kept.
    const int flags = fcntl(fd, F_GETFL, 0);
    return fcntl(fd, F_SETFL, flags | O_NONBLOCK) == -1 ? -1 : 0;
}

int RandPort()
{
    for (;;) {
        const int value = rand();
        const unsigned int port = static_cast<unsigned int>(value) & 0xFFFFu;
        // The whole value is returned, not the port, so the caller has to take the low 16 bits:
        // 75537 is accepted because they are 10001, while 75536 gives 10000 and is drawn again.
        if (port > 10000 && (port < 10410 || port > 10419))
            return value;
    }
}

int GetIfAddr(char* ifname, char* addr, char* netmask, char* gateway, char* mac)
{
    // The socket only serves as a handle for the ioctl calls; nothing is sent through it.
    const int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        qWarning("socket error");
        return -1;
    }
    ifreq ifr{};
    // A longer name would be cut to another interface's name: no such interface.
    if (ifname == nullptr || strnlen(ifname, IFNAMSIZ) >= IFNAMSIZ) {
        close(sock);
        qWarning("ioctl SIOCGIFHWADDR error");
        return -2;
    }
    std::strncpy(ifr.ifr_name, ifname, IFNAMSIZ - 1);
    if (ioctl(sock, SIOCGIFHWADDR, &ifr) < 0) {
        close(sock);
        qWarning("ioctl SIOCGIFHWADDR error");
        return -2;
    }
    // The answers share a union inside ifr, so each must be written out before the next ioctl
    // overwrites it. The interface name lies outside that union and stays valid for all three
    // calls.
    writeText(mac, ethaddr2string(reinterpret_cast<unsigned char*>(ifr.ifr_hwaddr.sa_data)));

    if (ioctl(sock, SIOCGIFADDR, &ifr) < 0) {
        close(sock);
        return -4;
    }
    writeText(addr, nint2string(sockaddrIp(ifr.ifr_addr)));

    if (ioctl(sock, SIOCGIFNETMASK, &ifr) < 0) {
        close(sock);
        return -5;
    }
    writeText(netmask, nint2string(sockaddrIp(ifr.ifr_netmask)));
    close(sock);

    QFile routes(sysRootPath(QStringLiteral("/proc/net/route")));
    if (!routes.open(QIODevice::ReadOnly))
        return -6;
    unsigned int gw = 0;
    // The first default route of the whole table counts, whichever interface it names. Without
    // one the table is left alone: the caller learns it from -8.
    if (!firstDefaultGateway(routes.readAll(), gw))
        return -8;
    writeText(gateway, nint2string(gw));
    return 0;
}

bool setIPLast(QString& ip, int last)
{
    QStringList parts = ip.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    // Only the number of parts is checked, neither their content nor the range of last.
    parts[3] = QString::number(last);
    ip = parts.join(QLatin1Char('.'));
    return true;
}

namespace {

// The four decimal parts of a dotted text, unchecked for range; false unless there are four
// numbers.
bool partsOf(const QString& text, int (&parts)[4])
{
    const QStringList split = text.split(QLatin1Char('.'));
    if (split.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        parts[i] = split.at(i).toInt(&ok, 10);
        if (!ok)
            return false;
    }
    return true;
}

QString dottedText(const int (&parts)[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}

} // namespace

QString getSubNet(const QString& ip, const QString& netmask)
{
    int a[4];
    int m[4];
    if (!partsOf(ip, a) || !partsOf(netmask, m))
        return QString();
    int out[4];
    for (int i = 0; i < 4; ++i)
        out[i] = a[i] & m[i];
    return dottedText(out);
}

QString getSubNetBroadcast(const QString& ip, const QString& netmask)
{
    int a[4];
    int m[4];
    if (!partsOf(ip, a) || !partsOf(netmask, m))
        return QString();
    int out[4];
    for (int i = 0; i < 4; ++i) {
        // Unlike getSubNet, parts outside 0 to 255 are refused here, because the inverted mask is
        // cut to eight bits.
        if (a[i] < 0 || a[i] > 255 || m[i] < 0 || m[i] > 255)
            return QString();
        // Example for one part: address 77 and mask 240 give 64 | 15 = 79.
        out[i] = (a[i] & m[i]) | (~m[i] & 0xFF);
    }
    return dottedText(out);
}

bool FirstFoundBaseIP()
{
    bool found = false;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        if (!iface.isValid() || !(iface.flags() & QNetworkInterface::IsUp)) {
            qInfo("iface: NO Valid");
            continue;
        }
        if (iface.name() == QLatin1String("lo"))
            continue;
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            const QString text = entry.ip().toString();
            if (text.isEmpty() || text.contains(QLatin1String("169.254.")))
                continue;
            found = true;
            // Leaves only the address loop; the remaining interfaces are still visited, but found
            // stays true.
            break;
        }
    }
    return found;
}
