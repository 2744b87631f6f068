#ifndef NETWORKCHECKS_H
#define NETWORKCHECKS_H

#include <QString>

struct stu_netinfo;

// Checks of what the network pages take from the user and from files before it reaches a path,
// a command's argument vector or the card files.
class NetworkChecks
{
public:
    // A kernel interface name as the program passes it to tools and paths: 1 to 15 letters,
    // digits, '_', '-' and '.', not beginning with '-' or '.' (so never an option, a path part or
    // shell syntax: "eth0;reboot" is refused).
    static bool isInterfaceName(const QString& name);
    // Four decimal parts 0..255 joined by "."; value receives the address (host order).
    static bool isIPv4(const QString& text, quint32* value = nullptr);
    // A contiguous IPv4 mask of 1 to 32 bits; bits receives its length.
    static bool isNetmask(const QString& text, int* bits = nullptr);
    // An IPv4 address a host may have: not 0.x.x.x, not loopback, not multicast or above.
    static bool isUnicast(quint32 address);

    // What is wrong with a card record's addresses: for a static card the address, mask,
    // gateway (0.0.0.0 for none, else in the address's network) and DNS server (0.0.0.0 for
    // none); for an automatic card only that each is a dotted IPv4 text.
    enum Problem { NoProblem = 0, BadAddress, BadNetmask, BadGateway, BadDns };
    static Problem checkCard(const stu_netinfo& info);
    // The screen text of a problem in the current language (empty for NoProblem).
    static QString problemText(Problem problem);

    // The monitoring server's address: a dotted IPv4 text; while the link is on, a unicast one.
    static bool isServerAddress(const QString& text, bool linkOn);
    // What the ping tool may be given: an IPv4 or IPv6 address or a host name (letters, digits,
    // '-' and '.'); never anything beginning with '-'.
    static bool isPingTarget(const QString& text);
};

#endif // NETWORKCHECKS_H
