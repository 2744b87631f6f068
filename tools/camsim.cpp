// camsim: stand-in for a networked camera on the discovery protocol.
//
// It answers discover, force-IP, set-time and reboot-daemon requests on UDP port 3956 exactly as a
// camera's own software does (UDP_ACam_Server), under the device id given. Meant for a private
// network namespace: it refuses to start unless MOULDMON_COMMAND_LOG is set, so the address and
// clock commands of force IP and set time are only recorded there, never run on this machine.
//
// Usage: camsim --id ID
//
// Standard output, one line each:
//   iface NAME IP NETMASK GATEWAY MAC   one per interface it answers through, at the start
//   ready                               listening
//   updatetime                          a set-time request was carried out
//   rebootdaemon                        a reboot-daemon request arrived
// Lines on the standard input: "quit" ends the program; so does the end of the input.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>

#include "udp_acam_server.h"

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Networked-camera stand-in on the discovery protocol");
    parser.addHelpOption();
    parser.addOption({"id", "Device id the camera reports and obeys.", "ID"});
    parser.process(app);

    if (qEnvironmentVariableIsEmpty("MOULDMON_COMMAND_LOG")) {
        std::fprintf(stderr, "camsim: set MOULDMON_COMMAND_LOG; the simulator never changes this machine\n");
        return 2;
    }

    UDP_ACam_Server server;
    server.deviceUuid = parser.value("id");
    QObject::connect(&server, &UDP_ACam_Server::sig_updatetime, [] { say("updatetime"); });
    QObject::connect(&server, &UDP_ACam_Server::sig_rebootdaemon, [] { say("rebootdaemon"); });
    for (const NetBase& base : qAsConst(server.netBases))
        say(QString("iface %1 %2 %3 %4 %5").arg(base.name, base.ipv4, base.netmask, base.gateway, base.mac));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, int(got));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line == "quit")
                app.quit();
        }
    });
    say("ready");
    return app.exec();
}
