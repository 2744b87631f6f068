#ifndef UDP_ACAM_CLIENT_H
#define UDP_ACAM_CLIENT_H

#include <QByteArray>
#include <QMap>
#include <QString>

#include <string>

#include "NetCore/udp_acam_gvcp.h"
#include "NetCore/udp_core.h"

// The application's end of the camera discovery protocol: finds the networked cameras on every
// local network, moves cameras outside the local subnet (or on an address already in use) onto
// a free address of it, sets the cameras' clocks and asks a camera to restart its daemon.
//
// Every operation sends from each chosen local address to 255.255.255.255:3956 and then pauses
// the calling thread in a local event loop, in which the cameras' replies are handled. Discovery
// replies count while findCamera pauses; force-IP replies count while ActForceIP pauses, and only
// from a camera it commanded that reports the address commanded and answers from it. New
// addresses stay inside the local subnet and are never its network or broadcast address.
class UDP_ACam_Client : public UDP_Core
{
    Q_OBJECT
public:
    // Listens on 255.255.255.255:10400 and sets the cameras' clocks (ActUpdateTime).
    explicit UDP_ACam_Client(QObject* parent = nullptr);
    ~UDP_ACam_Client() override;

    // Discovery: the cameras that answered within 500 ms, by device id.
    QMap<QString, gvcp_discover_ack_payload> findCamera();
    void ActForceIP();
    void ActUpdateTime();
    void ActRebootDaemon(const QString& id);

    static std::string gvcp_cmd_discover();
    // Addresses are dotted texts (one that does not parse is sent as 255.255.255.255); an id of
    // 32 bytes or more is cut to 31.
    static std::string gvcp_cmd_forceip(const char* ip, const char* netmask, const char* gateway,
                                        const char* id);
    static std::string gvcp_cmd_uptime();
    static std::string gvcp_cmd_rebootdaemon();

    // The cameras of the last discovery by device id, with the addresses of force-IP replies.
    QMap<QString, gvcp_discover_ack_payload> cameras;

public slots:
    QString AnalysisRecvMessage(sockaddr_in saclient, const QByteArray& recvbuf) override;

private:
    void sendFrom(const QString& localIp, const std::string& datagram)
    {
        sendOnce(localIp, "255.255.255.255", Gvcp::PortDevice, datagram);
    }
    void pause(int ms);

    int discovering = 0; // findCamera pauses under way
    // Cameras commanded by the ActForceIP calls under way: device id to the address commanded
    // (network order).
    QMap<QString, quint32> forceIpCommands;
};

#endif // UDP_ACAM_CLIENT_H
