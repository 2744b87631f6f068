#include "network/networkchecks.h"

#include "app/globals.h"
#include "NetCore/publictools_2.h"
#include "network/networkmanager.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Text ids of the problems' screen texts.
const int kProblemText[] = {0, 700, 701, 702, 703};

bool isNoAddress(quint32 address)
{
    return address == 0;
}

// Whether address is a usable host of the network of prefix length bits (networks of 31 and 32
// bits have no network or broadcast address of their own).
bool isHostOf(quint32 address, int bits)
{
    if (bits >= 31)
        return true;
    const quint32 hostMask = bits == 0 ? 0xFFFFFFFFu : (0xFFFFFFFFu >> bits);
    const quint32 host = address & hostMask;
    return host != 0 && host != hostMask;
}

} // namespace

bool NetworkChecks::isInterfaceName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9_][A-Za-z0-9_.-]{0,14}\\z"));
    return pattern.match(name).hasMatch();
}

bool NetworkChecks::isIPv4(const QString& text, quint32* value)
{
    return isDottedQuad(text, value);
}

bool NetworkChecks::isNetmask(const QString& text, int* bits)
{
    quint32 mask = 0;
    if (!isIPv4(text, &mask) || mask == 0)
        return false;
    // Contiguous: the inverted mask plus one is a power of two.
    const quint32 inverted = ~mask;
    if ((inverted & (inverted + 1)) != 0)
        return false;
    if (bits) {
        int n = 0;
        for (quint32 m = mask; m & 0x80000000u; m <<= 1)
            ++n;
        *bits = n;
    }
    return true;
}

bool NetworkChecks::isUnicast(quint32 address)
{
    const quint32 first = address >> 24;
    return first != 0 && first != 127 && first < 224;
}

NetworkChecks::Problem NetworkChecks::checkCard(const stu_netinfo& info)
{
    quint32 address = 0, gateway = 0, dns = 0;
    const bool addressOk = isIPv4(info.address, &address);
    const bool gatewayOk = isIPv4(info.gateway, &gateway);
    const bool dnsOk = isIPv4(info.dns, &dns);
    if (info.isdhcp) {
        // The script takes the addresses from the DHCP server; the fields only need to be
        // well-formed, as the address editors always give them.
        if (!addressOk)
            return BadAddress;
        if (!isIPv4(info.netmask))
            return BadNetmask;
        if (!gatewayOk)
            return BadGateway;
        return dnsOk ? NoProblem : BadDns;
    }
    int bits = 0;
    if (!addressOk || !isUnicast(address))
        return BadAddress;
    if (!isNetmask(info.netmask, &bits))
        return BadNetmask;
    if (!isHostOf(address, bits))
        return BadAddress;
    if (!gatewayOk)
        return BadGateway;
    if (!isNoAddress(gateway)) {
        const quint32 mask = bits == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> bits);
        if (!isUnicast(gateway) || gateway == address || (gateway & mask) != (address & mask) ||
            !isHostOf(gateway, bits))
            return BadGateway;
    }
    if (!dnsOk)
        return BadDns;
    // A resolver on this computer (127.0.0.53 and the like) is a fine DNS server.
    if (!isNoAddress(dns) && (dns >> 24 == 0 || dns >> 24 >= 224))
        return BadDns;
    return NoProblem;
}

QString NetworkChecks::problemText(Problem problem)
{
    if (problem == NoProblem)
        return QString();
    return gaLanStr[kProblemText[problem]][gLan];
}

bool NetworkChecks::isServerAddress(const QString& text, bool linkOn)
{
    quint32 address = 0;
    if (!isIPv4(text, &address))
        return false;
    return !linkOn || isUnicast(address);
}

bool NetworkChecks::isPingTarget(const QString& text)
{
    if (text.isEmpty() || text.startsWith(QLatin1Char('-')))
        return false;
    QHostAddress host;
    if (host.setAddress(text))
        return true;
    static const QRegularExpression hostName(QStringLiteral(
        "\\A(?=.{1,253}\\z)[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?\\z"));
    return hostName.match(text).hasMatch();
}
