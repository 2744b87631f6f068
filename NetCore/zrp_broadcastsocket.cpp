#include "NetCore/zrp_broadcastsocket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "NetCore/publictools_2.h"

namespace {

// inet_addr reads an empty text, or any text that is no address, as 255.255.255.255.
bool isAddress(const std::string& text)
{
    return inet_addr(text.c_str()) != INADDR_NONE || text == "255.255.255.255";
}

} // namespace

ZRP_BroadcastSocket::ZRP_BroadcastSocket(Udpsend_Cond c) : cond(std::move(c))
{
    dstAddr.sin_family = AF_INET;
    dstAddr.sin_addr.s_addr = inet_addr(cond.dstIp.c_str());
    dstAddr.sin_port = htons(static_cast<uint16_t>(cond.dstPort));
    // An empty or malformed address would turn into the broadcast address: such a send (an I/O
    // box without a main camera, for one) goes nowhere instead of to every host.
    if (!isAddress(cond.dstIp) || !isAddress(cond.srcIp))
        return;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        set_socket_nonblock(fd);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = inet_addr(cond.srcIp.c_str());
        local.sin_port = htons(static_cast<uint16_t>(RandPort() & 0xFFFF));
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) {
            sock = fd;
            break;
        }
        close(fd);
    }
}

ZRP_BroadcastSocket::~ZRP_BroadcastSocket()
{
    if (sock > 0)
        close(sock);
}

int ZRP_BroadcastSocket::send(std::string data)
{
    if (sock <= 0)
        return -1;
    return int(sendto(sock, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&dstAddr),
                      sizeof dstAddr));
}

int ZRP_BroadcastSocket::send(const void* data, int len)
{
    if (len < 0 || (data == nullptr && len > 0))
        return -1;
    return send(std::string(static_cast<const char*>(data), size_t(len)));
}
