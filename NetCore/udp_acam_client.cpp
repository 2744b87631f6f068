/*
 * Broadcasts camera commands from the local addresses and collects the replies while the calling
 * method waits in a nested event loop. findCamera fills the cameras map through
 * AnalysisRecvMessage; ActForceIP and ActRebootDaemon work from that map, so a discovery has to
 * come first. Because the waits keep the thread's events running, these methods can be entered
 * again before an earlier call returns, which is why the discovery state is a counter and the
 * force-IP commands are saved and restored.
 */
#include "NetCore/udp_acam_client.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <arpa/inet.h>

#include "NetCore/publictools_2.h"

namespace {

// inet_addr yields network byte order, so the result goes into a payload without swapping. A null
// pointer is replaced first because inet_addr needs a valid string.
unsigned int dotted(const char* text)
{
    return inet_addr(text ? text : "");
}

// One camera that ActForceIP may command.
struct ForceIpCandidate {
    QString from;    // local address the camera answered through
    QString target;  // address it is to take
    QString netmask;
    // Stays empty until ActForceIP has picked a new address for the camera.
    QString gateway;
    QString id;
};

} // namespace

UDP_ACam_Client::UDP_ACam_Client(QObject* parent) : UDP_Core(parent)
{
    addListen("255.255.255.255", Gvcp::PortApplication);
    ActUpdateTime();
}

// Listening ends while the maps that the reply handler uses still exist.
UDP_ACam_Client::~UDP_ACam_Client()
{
    stopListen();
}

std::string UDP_ACam_Client::gvcp_cmd_discover()
{
    return Gvcp::command(Gvcp::DiscoveryCmd, nullptr, 0);
}

std::string UDP_ACam_Client::gvcp_cmd_forceip(const char* ip, const char* netmask, const char* gateway,
                                              const char* id)
{
    gvcp_forceip_payload payload{};
    payload.newIp = dotted(ip);
    payload.netmask = dotted(netmask);
    payload.gateway = dotted(gateway);
    Gvcp::setFieldText(payload.deviceId, QByteArray(id ? id : ""));
    return Gvcp::command(Gvcp::ForceIpCmd, &payload, sizeof payload);
}

// The time is taken at each call, so every datagram carries the moment it was built. Milliseconds
// since the epoch are UTC and do not depend on the host's time zone.
std::string UDP_ACam_Client::gvcp_cmd_uptime()
{
    const gvcp_time_payload payload =
        Gvcp::timePayload(Gvcp::SubUpdateTime, QDateTime::currentMSecsSinceEpoch());
    return Gvcp::command(Gvcp::TimeCmd, &payload, sizeof payload);
}

// Travels under the same command value as the clock setting; the sub-command tells the two apart,
// and the time field is just 0.
std::string UDP_ACam_Client::gvcp_cmd_rebootdaemon()
{
    const gvcp_time_payload payload = Gvcp::timePayload(Gvcp::SubRebootDaemon, 0);
    return Gvcp::command(Gvcp::TimeCmd, &payload, sizeof payload);
}

void UDP_ACam_Client::pause(int ms)
{
    QEventLoop loop;
    // With the loop as its context object, the timer cannot fire into a loop that is already gone.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QMap<QString, gvcp_discover_ack_payload> UDP_ACam_Client::findCamera()
{
    cameras.clear();
    // A counter rather than a flag: if a second findCamera runs inside the pause of the first, its
    // end must not stop the first from accepting replies.
    ++discovering;
    for (const NetBase& base : qAsConst(netBases)) {
        qDebug().noquote() << "AppCli-Send(gvcp_cmd_discover) by:" << base.ipv4;
        sendFrom(base.ipv4, gvcp_cmd_discover());
    }
    pause(500);
    --discovering;
    return cameras;
}

void UDP_ACam_Client::ActUpdateTime()
{
    for (const NetBase& base : qAsConst(netBases)) {
        qDebug().noquote() << "AppCli-Send(gvcp_cmd_uptime) by:" << base.ipv4;
        sendFrom(base.ipv4, gvcp_cmd_uptime());
    }
    pause(200);
}

void UDP_ACam_Client::ActRebootDaemon(const QString& id)
{
    // The recorded address of the camera decides which local address sends, so an id not in the
    // map cannot be served.
    if (!cameras.contains(id)) {
        qInfo("Reboot OlmCamera error!");
        return;
    }
    const QString local = getSameUseNet(nint2string(cameras.value(id).deviceIp));
    if (local.isEmpty())
        return;
    qDebug().noquote() << "AppCli-Send(gvcp_cmd_rebootdaemon) by:" << local;
    sendFrom(local, gvcp_cmd_rebootdaemon());
    pause(200);
}

void UDP_ACam_Client::ActForceIP()
{
    QList<ForceIpCandidate> candidates;
    for (auto it = cameras.cbegin(); it != cameras.cend(); ++it) {
        // A device never obeys an empty id.
        if (it.key().isEmpty())
            continue;
        const QString cameraIp = nint2string(it.value().deviceIp);
        const QString cameraMask = nint2string(it.value().netmask);
        const QString hostIp = nint2string(it.value().hostIp);
        const NetBase local = foundNetBaseByIP(hostIp);
        if (local.name.isEmpty())
            continue;
        const QString cameraNet = getSubNet(cameraIp, cameraMask);
        const QString localNet = getSubNet(hostIp, local.netmask);
        if (cameraNet.isEmpty() || localNet.isEmpty())
            continue;
        // A camera already in the local subnet keeps its address and mask as the starting point.
        // One outside it starts from the host address it answered through, with the local mask,
        // and the search below looks for a free address near that.
        const bool sameNet = cameraNet == localNet;
        candidates << ForceIpCandidate{hostIp, sameNet ? cameraIp : hostIp,
                                       sameNet ? cameraMask : local.netmask, QString(), it.key()};
    }

    QStringList used;
    for (const NetBase& base : qAsConst(netBases))
        used << base.ipv4;

    QList<ForceIpCandidate> sendList;
    for (ForceIpCandidate& c : candidates) {
        if (!used.contains(c.target)) {
            used << c.target;
            continue;
        }
        const QStringList parts = c.target.split(QLatin1Char('.'));
        if (parts.size() != 4)
            continue;
        const int last = parts.at(3).toInt();
        for (int i = 0; i < 250; ++i) {
            // Each try starts from the unchanged target, which is replaced only once an address
            // has passed the checks.
            QString text = c.target;
            // The last octet runs through 1 to 253 starting just above the current one: 20 gives
            // 21, 252 gives 253, and 253 wraps round to 1. If no try fits, the camera gets no
            // command.
            if (!setIPLast(text, (last + i) % 253 + 1))
                break;
            const quint32 mask = string2nint(c.netmask);
            // Inside the subnet (a subnet narrower than /24 does not hold every last octet), and
            // neither its network nor its broadcast address.
            if (used.contains(text) || (string2nint(text) & mask) != (string2nint(c.target) & mask) ||
                !Gvcp::isHostAddress(string2nint(text), mask))
                continue;
            c.target = text;
            c.gateway = text;
            sendList << c;
            // Claimed at once, so that no later camera in this run is given the same address.
            used << text;
            break;
        }
    }
    if (sendList.isEmpty())
        return;

    // A nested call adds its commands to those of the call it interrupted and removes only its own
    // on return, so replies to the outer call still match.
    const QMap<QString, quint32> outer = forceIpCommands;
    for (const ForceIpCandidate& c : qAsConst(sendList)) {
        qDebug().noquote() << "AppCli-Send(gvcp_cmd_forceip) by:" << c.from;
        sendFrom(c.from, gvcp_cmd_forceip(c.target.toLatin1().constData(), c.netmask.toLatin1().constData(),
                                          c.gateway.toLatin1().constData(), c.id.toLatin1().constData()));
        // Must be recorded before the pause, since replies handled there are checked against this
        // map. The value is in network order, like the address in the reply.
        forceIpCommands.insert(c.id, string2nint(c.target));
    }
    pause(1000);
    forceIpCommands = outer;
}

QString UDP_ACam_Client::AnalysisRecvMessage(sockaddr_in saclient, const QByteArray& recvbuf)
{
    Gvcp::Header header;
    if (!Gvcp::readHeader(recvbuf, header))
        return QStringLiteral("success");

    if (header.value == Gvcp::DiscoveryAck && discovering > 0) {
        gvcp_discover_ack_payload payload{};
        Gvcp::readRecord(recvbuf, payload);
        const QString key = Gvcp::fieldText(payload.deviceId);
        // Keyed by device id, so a repeated reply, or one arriving through a second local address,
        // replaces the earlier entry.
        cameras.insert(key, payload);
        qInfo().noquote() << "AppCli-Recv(GVCP_DISCOVERY_ACK):" << Gvcp::fieldText(payload.model) << key
                          << nint2string(payload.deviceIp) << nint2string(payload.netmask) << "->"
                          << nint2string(payload.hostIp);
    } else if (header.value == Gvcp::ForceIpAck) {
        gvcp_forceip_ack_payload ack{};
        Gvcp::readRecord(recvbuf, ack);
        const QString key = Gvcp::fieldText(ack.deviceId);
        auto it = cameras.find(key);
        // The device commanded, on the address commanded, answering from that address.
        const auto commanded = forceIpCommands.constFind(key);
        if (commanded != forceIpCommands.cend() && ack.deviceIp == commanded.value() &&
            saclient.sin_addr.s_addr == ack.deviceIp && it != cameras.end()) {
            // Only the addresses change; the rest of the entry stays as discovery reported it.
            it->hostIp = ack.hostIp;
            it->deviceIp = ack.deviceIp;
            it->netmask = ack.netmask;
            it->gateway = ack.gateway;
            qInfo().noquote() << "AppCli-Recv(GVCP_FORCEIP_ACK) found:" << key << nint2string(ack.deviceIp)
                              << nint2string(ack.netmask) << "->" << nint2string(ack.hostIp);
        }
    }
    qInfo("-----------------------------------------------------");
    return QStringLiteral("success");
}
