// libFuzzer entry for the readers of the camera discovery protocol: the input is one received
// datagram. It is read into every record a receiver fills (the application's discovery and
// force-IP replies, the device's force-IP and time requests) and every field is taken out as the
// receivers do. The datagram is not copied, so a read past its end is caught.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

#include "fuzzsupport.h"
#include "NetCore/publictools_2.h"
#include "NetCore/udp_acam_gvcp.h"

namespace {

using Fuzz::use;

template <class Payload>
void addresses(Payload& p)
{
    use(ethaddr2string(p.mac));
    use(nint2string(p.hostIp));
    use(nint2string(p.deviceIp));
    use(nint2string(p.netmask));
    use(nint2string(p.gateway));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::quietLogs();
    const QByteArray datagram = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));

    Gvcp::Header header;
    if (!Gvcp::readHeader(datagram, header))
        return 0;

    gvcp_discover_ack_payload discovered;
    Gvcp::readRecord(datagram, discovered);
    addresses(discovered);
    use(Gvcp::fieldText(discovered.manufacturer));
    use(Gvcp::fieldText(discovered.model));
    use(Gvcp::fieldText(discovered.version));
    use(Gvcp::fieldText(discovered.info));
    use(Gvcp::fieldText(discovered.deviceId));

    gvcp_forceip_ack_payload moved;
    Gvcp::readRecord(datagram, moved);
    addresses(moved);
    use(Gvcp::fieldText(moved.deviceId));

    gvcp_forceip_payload command;
    Gvcp::readRecord(datagram, command);
    use(Gvcp::fieldText(command.deviceId));
    use(Gvcp::isHostAddress(command.newIp, command.netmask) + Gvcp::isHostAddress(command.gateway, command.netmask));
    use(nint2string(command.newIp));

    gvcp_time_payload time;
    Gvcp::readRecord(datagram, time);
    use(int(Gvcp::subCommand(time)));
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(Gvcp::timeMs(time)).toLocalTime();
    if (when.isValid() && when.date().year() <= 9999)
        use(when.toString(QStringLiteral("yyyyMMdd hh:mm:ss")));
    return 0;
}
