/*
 * Plays the camera's side of the discovery protocol on top of UDP_Core. A datagram picked up by
 * the base's listen loop arrives in AnalysisRecvMessage, which checks the header and picks a
 * handler by command code. The handlers read the payload into zeroed records, change the address
 * or clock through CommandRunner where asked, and broadcast a reply built by a gvcp_ack function.
 * They share netBases, which supplies the addresses to reply from, and deviceUuid, the id a
 * force-IP request has to match.
 */
#include "NetCore/udp_acam_server.h"

#include <QDateTime>
#include <QDebug>
#include <QStringList>

#include <arpa/inet.h>

#include "app/commandrunner.h"
#include "NetCore/publictools_2.h"

namespace {

// inet_addr yields network order, which is the order of the payload's address fields, so the
// result is stored without swapping.
unsigned int dotted(const char* text)
{
    return inet_addr(text ? text : "");
}

// The first 24 bytes that the discovery and force-IP replies share.
template <class Payload>
void fillAddresses(Payload& p, const char* hostIp, const char* deviceIp, const char* netmask,
                   const char* gateway, const char* mac)
{
    string2ethaddr(QString::fromLatin1(mac ? mac : ""), p.mac);
    p.hostIp = dotted(hostIp);
    p.deviceIp = dotted(deviceIp);
    p.netmask = dotted(netmask);
    p.gateway = dotted(gateway);
}

// Returns a temporary: a pointer taken from it with constData() holds only until the end of the
// full expression, which is long enough for an argument of the gvcp_ack calls.
QByteArray latin1(const QString& text)
{
    return text.toLatin1();
}

} // namespace

UDP_ACam_Server::UDP_ACam_Server(QObject* parent) : UDP_Core(parent)
{
    // Bound to the broadcast address, the socket hears broadcasts only; on Linux a datagram sent
    // to the camera's own address is not delivered to it.
    addListen("255.255.255.255", Gvcp::PortDevice);
}

UDP_ACam_Server::~UDP_ACam_Server()
{
    // The base destructor stops the loop too, but by then this class's AnalysisRecvMessage is
    // gone. Stopping twice is harmless, since waiting for a finished loop returns at once.
    stopListen();
}

std::string UDP_ACam_Server::gvcp_ack_discover(const char* id, const char* hostIp, const char* deviceIp,
                                               const char* netmask, const char* gateway, const char* mac)
{
    // Zeroed first, so that pad and reserved bytes go out as zeros.
    gvcp_discover_ack_payload payload{};
    fillAddresses(payload, hostIp, deviceIp, netmask, gateway, mac);
    Gvcp::setFieldText(payload.manufacturer, Manufacturer);
    Gvcp::setFieldText(payload.model, Model);
    Gvcp::setFieldText(payload.version, Version);
    Gvcp::setFieldText(payload.info, Info);
    // The field keeps at most 31 bytes, while obeyForceIp compares the whole deviceUuid, so an id
    // has to fit in 31 bytes for a requester to echo it successfully.
    Gvcp::setFieldText(payload.deviceId, QByteArray(id ? id : ""));
    return Gvcp::acknowledge(Gvcp::DiscoveryAck, &payload, sizeof payload);
}

std::string UDP_ACam_Server::gvcp_ack_forceip(const char* id, const char* hostIp, const char* deviceIp,
                                              const char* netmask, const char* gateway, const char* mac)
{
    gvcp_forceip_ack_payload payload{};
    fillAddresses(payload, hostIp, deviceIp, netmask, gateway, mac);
    Gvcp::setFieldText(payload.deviceId, QByteArray(id ? id : ""));
    return Gvcp::acknowledge(Gvcp::ForceIpAck, &payload, sizeof payload);
}

std::string UDP_ACam_Server::gvcp_ack_updatetime()
{
    // The time is the camera's clock when the reply is built; after a set-time request it
    // therefore shows the clock as it then stands.
    const gvcp_time_payload payload =
        Gvcp::timePayload(Gvcp::SubUpdateTime, QDateTime::currentMSecsSinceEpoch());
    return Gvcp::acknowledge(Gvcp::TimeAck, &payload, sizeof payload);
}

std::string UDP_ACam_Server::gvcp_ack_rebootdaemon()
{
    const gvcp_time_payload payload =
        Gvcp::timePayload(Gvcp::SubRebootDaemon, QDateTime::currentMSecsSinceEpoch());
    return Gvcp::acknowledge(Gvcp::TimeAck, &payload, sizeof payload);
}

QString UDP_ACam_Server::AnalysisRecvMessage(sockaddr_in saclient, const QByteArray& recvbuf)
{
    Gvcp::Header header;
    if (!Gvcp::readHeader(recvbuf, header))
        return QStringLiteral("no success");
    // Acknowledges start with status 0 instead of 0x42, so replies are dropped here without an
    // answer.
    if (header.key != Gvcp::Key)
        return QStringLiteral("success");
    const QString requester = nint2string(saclient.sin_addr.s_addr);
    switch (header.value) {
    case Gvcp::DiscoveryCmd:
        answerDiscover(requester);
        break;
    case Gvcp::ForceIpCmd:
        obeyForceIp(requester, recvbuf);
        break;
    case Gvcp::TimeCmd:
        obeyTime(recvbuf);
        break;
    default:
        break;
    }
    return QStringLiteral("success");
}

void UDP_ACam_Server::answerDiscover(const QString& requester)
{
    const QByteArray id = deviceUuid.toUtf8();
    // The const copy shares its data with netBases and keeps the range-for from detaching the
    // member.
    const QMap<QString, NetBase> table = netBases;
    for (const NetBase& base : table) {
        // Each reply leaves from the address it reports: a camera with two interfaces sends two
        // datagrams with the same id and different deviceIp.
        sendFrom(base.ipv4, gvcp_ack_discover(id.constData(), latin1(requester).constData(),
                                              latin1(base.ipv4).constData(), latin1(base.netmask).constData(),
                                              latin1(base.gateway).constData(), latin1(base.mac).constData()));
        qInfo().noquote() << "ArmServ-Send(gvcp_ack_discover) callback from:" << deviceUuid << base.ipv4 << "to"
                          << requester;
    }
}

void UDP_ACam_Server::obeyForceIp(const QString& requester, const QByteArray& recvbuf)
{
    gvcp_forceip_payload request{};
    // A short payload leaves the missing fields zero, and the address check below then refuses
    // 0.0.0.0.
    Gvcp::readRecord(recvbuf, request);
    const QString id = Gvcp::fieldText(request.deviceId);
    const QString newIp = nint2string(request.newIp);
    const QString netmask = nint2string(request.netmask);
    const QString gateway = nint2string(request.gateway);
    qInfo().noquote() << "ArmServ-Recv(gvcp_forceip_req):" << id << newIp << netmask << gateway;

    // The request is a broadcast that reaches other cameras too, so a foreign id is passed over
    // without a reply. The second test protects the first() calls below.
    if (id == deviceUuid && !netBases.isEmpty()) {
        // An unset deviceUuid would equal a zeroed id field, and the camera would obey a request
        // addressed to nobody.
        if (id.isEmpty()) {
            qWarning("ArmServ: force IP refused: the request names no device");
        } else if (!Gvcp::isHostAddress(request.newIp, request.netmask) ||
                   !Gvcp::isHostAddress(request.gateway, request.netmask)) {
            qWarning().noquote() << "ArmServ: force IP refused: no host address:" << newIp << netmask << gateway;
        } else {
            // The map is sorted by MAC text, so this is the interface with the lowest MAC.
            const QString iface = netBases.first().name;
            // Order matters: the old addresses and routes go first, ifconfig then brings the route
            // to the new subnet, and the default route comes last because its gateway must already
            // be reachable. Flushing after ifconfig would remove the new subnet route again.
            CommandRunner::run({"ip", "addr", "flush", "dev", iface});
            CommandRunner::run({"ip", "route", "flush", "table", "main"});
            CommandRunner::run({"ifconfig", iface, newIp, "netmask", netmask});
            CommandRunner::run({"route", "add", "default", "gw", gateway});
            // Read back from the system so that the reply reports what the interface really has.
            // The unchanged MAC makes insert replace the old entry; if reading fails, that entry
            // stays.
            NetBase read;
            if (readNetBase(iface, read))
                netBases.insert(read.mac, read);

            const NetBase first = netBases.first();
            sendFrom(first.ipv4, gvcp_ack_forceip(deviceUuid.toUtf8().constData(), latin1(requester).constData(),
                                                  latin1(first.ipv4).constData(), latin1(first.netmask).constData(),
                                                  latin1(first.gateway).constData(), latin1(first.mac).constData()));
            qInfo().noquote() << "ArmServ-Send(gvcp_forceip_req) response new info:" << deviceUuid << first.ipv4;
        }
    }
    qInfo("---------------------------------");
}

void UDP_ACam_Server::obeyTime(const QByteArray& recvbuf)
{
    gvcp_time_payload payload{};
    Gvcp::readRecord(recvbuf, payload);
    // A payload without a sub-command reads as 0, which matches neither branch.
    const quint32 sub = Gvcp::subCommand(payload);
    if (sub == Gvcp::SubUpdateTime) {
        const qint64 ms = Gvcp::timeMs(payload);
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
        // Zero also covers a payload that ends before its time field. Years above 9999 would not
        // fit the four-digit year of the text given to date.
        if (ms <= 0 || !when.isValid() || when.date().year() > 9999) {
            qWarning("ArmServ: set time refused: %lld is no date", static_cast<long long>(ms));
            return;
        }
        CommandRunner::run({"cp", "/usr/share/zoneinfo/Asia/Shanghai", "/etc/localtime"});
        // The hardware clock is written only after date succeeded, so a failed change does not
        // reach it.
        if (CommandRunner::run({"date", "-s", when.toString(QStringLiteral("yyyyMMdd hh:mm:ss"))}).ok())
            CommandRunner::run({"hwclock", "--systohc"});
        emit sig_updatetime();
        if (!netBases.isEmpty())
            sendFrom(netBases.first().ipv4, gvcp_ack_updatetime());
    } else if (sub == Gvcp::SubRebootDaemon) {
        // The restart itself is left to the receivers of the signal. Directly connected slots run
        // before the reply is sent, so one that ends the process at once would suppress it.
        emit sig_rebootdaemon();
        if (!netBases.isEmpty())
            sendFrom(netBases.first().ipv4, gvcp_ack_rebootdaemon());
    }
}
