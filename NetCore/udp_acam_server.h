#ifndef UDP_ACAM_SERVER_H
#define UDP_ACAM_SERVER_H

#include <QByteArray>
#include <QString>

#include <string>

#include "NetCore/udp_acam_gvcp.h"
#include "NetCore/udp_core.h"

// A networked camera's end of the discovery protocol, for the camera's own software: answers a
// discover once per local interface, takes a new IPv4 address when a force-IP request names its
// id (deviceUuid), sets the clock from a set-time request and reports a reboot-daemon request.
// Requests are handled in the server's thread, which must run an event loop.
//
// Address and clock changes run through CommandRunner (argument vectors; only recorded while
// MOULDMON_COMMAND_LOG is set). A force-IP request is refused for an empty id and for an address
// or gateway that is 0.0.0.0, a broadcast or a multicast address; a set-time request is refused
// for a time that is no date.
class UDP_ACam_Server : public UDP_Core
{
    Q_OBJECT
public:
    // Listens on 255.255.255.255:3956.
    explicit UDP_ACam_Server(QObject* parent = nullptr);
    ~UDP_ACam_Server() override;

    // Identification texts of the device in its discovery replies.
    static constexpr const char* Manufacturer = "OLM";
    static constexpr const char* Model = "OlmCamera";
    static constexpr const char* Version = "1.0.0";
    static constexpr const char* Info = "networked camera";

    static std::string gvcp_ack_discover(const char* id, const char* hostIp, const char* deviceIp,
                                         const char* netmask, const char* gateway, const char* mac);
    static std::string gvcp_ack_forceip(const char* id, const char* hostIp, const char* deviceIp,
                                        const char* netmask, const char* gateway, const char* mac);
    static std::string gvcp_ack_updatetime();
    static std::string gvcp_ack_rebootdaemon();

signals:
    void sig_updatetime();
    void sig_rebootdaemon();

public slots:
    QString AnalysisRecvMessage(sockaddr_in saclient, const QByteArray& recvbuf) override;

private:
    void answerDiscover(const QString& requester);
    void obeyForceIp(const QString& requester, const QByteArray& recvbuf);
    void obeyTime(const QByteArray& recvbuf);
    void sendFrom(const QString& localIp, const std::string& datagram)
    {
        sendOnce(localIp, "255.255.255.255", Gvcp::PortApplication, datagram);
    }
};

#endif // UDP_ACAM_SERVER_H
