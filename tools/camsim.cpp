// camsim: stand-in for a networked camera on the discovery protocol and, with --zrp, a smart
// camera of a cell on the ZRP text protocol.
//
// It answers discover, force-IP, set-time and reboot-daemon requests on UDP port 3956 exactly as a
// camera's own software does (UDP_ACam_Server), under the device id given. Meant for a private
// network namespace: it refuses to start unless MOULDMON_COMMAND_LOG is set, so the address and
// clock commands of force IP and set time are only recorded there, never run on this machine.
// With --zrp DIR it also runs the camera's end of the ZRP text protocol (ZRP_Interaction_Manager)
// with the same id as uuid, in the working directory DIR (its camcfg.json), listening at 10412
// and 10410.
//
// Usage: camsim --id ID [--zrp DIR]
//
// Standard output, one line each:
//   iface NAME IP NETMASK GATEWAY MAC   one per interface it answers through, at the start
//   ready                               listening
//   updatetime                          a set-time request was carried out
//   rebootdaemon                        a reboot-daemon request arrived
//   input WORD                          (--zrp) the box's input word changed, as 8 characters
//   needrepair ADDRESS                  (--zrp) the box asked for repair; our answered address
//   modifycells                         (--zrp) the application changed the cell configuration
//   state MAIN CONNECTED INPUTS OUTPUTS (--zrp) answer to "state": 0/1, 0/1 and two words
//   discover RESULT                     (--zrp) answer to "discover": the send's result 0/1
// Lines on the standard input: "quit" ends the program; so does the end of the input. With
// --zrp: "out CHANNEL 0|1" sets an output of the box, "state" reports, "discover" sends the
// cell's camera discover.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "udp_acam_server.h"
#include "udp_scam_t2v.h"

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
    parser.addOption({"zrp", "Also be a smart camera of a cell, working in DIR.", "DIR"});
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

    std::unique_ptr<ZRP_Interaction_Manager> cell;
    if (parser.isSet("zrp")) {
        if (!QDir::setCurrent(parser.value("zrp"))) {
            std::fprintf(stderr, "camsim: no folder %s\n", qUtf8Printable(parser.value("zrp")));
            return 2;
        }
        cell = std::make_unique<ZRP_Interaction_Manager>(parser.value("id"));
        QObject::connect(cell.get(), &ZRP_Interaction_Manager::sig_chgIO_InputState,
                         [](int word) { say("input " + ZRP_Interaction_Manager::ChgIO_Int2ASCII(word)); });
        QObject::connect(cell.get(), &ZRP_Interaction_Manager::sig_do_req_s2c04_needrepair,
                         [](ZRP_Procotol_Struct r) { say("needrepair " + r.main_camera.address); });
        QObject::connect(cell.get(), &ZRP_Interaction_Manager::sig_do_req_a2c22_modifycells,
                         [](ZRP_Procotol_Struct) { say("modifycells"); });
        cell->listenCell();
    }
    // A command of the ZRP camera.
    auto obey = [&](const QList<QByteArray>& words) {
        if (!cell)
            return;
        if (words.value(0) == "out" && words.size() == 3) {
            cell->chgIO_OutputState(words.at(1).toInt(), words.at(2) == "1");
        } else if (words.value(0) == "state") {
            say(QString("state %1 %2 %3 %4")
                    .arg(int(cell->IsMainCamera()))
                    .arg(int(cell->IOIsConnected()))
                    .arg(ZRP_Interaction_Manager::ChgIO_Int2ASCII(cell->ioInputs()),
                         ZRP_Interaction_Manager::ChgIO_Int2ASCII(cell->ioOutputs())));
        } else if (words.value(0) == "discover") {
            say(QString("discover %1").arg(int(cell->dovozodiera_send_a2c21_discover())));
        }
    };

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
            else
                obey(line.split(' '));
        }
    });
    say("ready");
    return app.exec();
}
