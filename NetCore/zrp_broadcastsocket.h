#ifndef ZRP_BROADCASTSOCKET_H
#define ZRP_BROADCASTSOCKET_H

#include <netinet/in.h>

#include <string>

#include "NetCore/udp_core.h"

// A one-shot sending socket of one send_core: broadcast allowed, non-blocking, bound to
// cond.srcIp on a random port (RandPort), aimed at cond.dstIp:cond.dstPort. It owns the
// descriptor; 0 means that no port could be bound, or an address is empty or malformed, and
// nothing is sent.
class ZRP_BroadcastSocket
{
public:
    explicit ZRP_BroadcastSocket(Udpsend_Cond cond);
    ~ZRP_BroadcastSocket();
    ZRP_BroadcastSocket(const ZRP_BroadcastSocket&) = delete;
    ZRP_BroadcastSocket& operator=(const ZRP_BroadcastSocket&) = delete;

    // Bytes sent, or -1 (no socket, or sendto failed).
    int send(std::string data);
    int send(const void* data, int len);

    Udpsend_Cond cond;
    int sock = 0;
    sockaddr_in dstAddr{};
};

#endif // ZRP_BROADCASTSOCKET_H
