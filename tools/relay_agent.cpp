// The monitoring relay beside the mould monitor, installed as vez_net/relay_agent/relay_agent.
//
//   relay_agent <absolute path of vez_net/config.json>
//
// Listens on TCP port 10431 of this computer and speaks the program's message framing. It answers
// every "/inline/bymain/heartbeat" with its four switches ("cntserver", "register", "needokimg",
// "needvideo"), read anew for each heartbeat from "relay_agent.json" beside the program (a missing
// file or switch: accepting and enrolled, no OK pictures, no video), and appends every request it
// takes to "relay_agent.log" beside the program: one line of local time, url and compact JSON
// body. The log is held to 4 MB: past that it becomes "relay_agent.log.1" (the older one goes)
// and a new one is begun. It forwards nothing. With no client connected for 30 s it ends by itself, so a relay
// whose program has gone does not stay behind.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QTimer>

#include <memory>

#include "app/rotatinglog.h"
#include "NetCore/ctask_formdata.h"
#include "NetCore/tcpreactor.h"

namespace {

const quint16 kPort = 10431;
const int kIdleExitMs = 30000;

QJsonObject readSwitches(const QString& path)
{
    QJsonObject out{{"cntserver", true}, {"register", true}, {"needokimg", false}, {"needvideo", false}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QJsonObject given = QJsonDocument::fromJson(file.readAll()).object();
    for (const QString& key : out.keys()) {
        if (given.value(key).isBool())
            out.insert(key, given.value(key).toBool());
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: relay_agent <path of vez_net/config.json>\n";
        return 2;
    }
    const QDir home(QCoreApplication::applicationDirPath());
    const QString switchesPath = home.filePath("relay_agent.json");
    RotatingLog log(home.filePath("relay_agent.log"), RotatingLog::kRelayLimitBytes);
    if (!log.open()) {
        QTextStream(stderr) << "relay_agent: cannot write " << log.fileName() << "\n";
        return 1;
    }
    const auto note = [&log](const QString& line) {
        log.write(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz ").toUtf8() + line.toUtf8());
    };
    if (!QFile::exists(args.at(1)))
        note("config " + args.at(1) + " missing");

    auto reactor = std::make_shared<KVNC::TcpServReactor>();
    QObject::connect(reactor.get(), &KVNC::TcpReactor::sigRequest, reactor.get(),
                     [&](const CTask_FormData& req) {
                         QJsonObject body;
                         CTask_FormData::variantToJsonObject(req.variants.value("body"), &body);
                         note(req.url + ' ' + QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)));
                         CTask_FormData resp;
                         resp.uuid = req.uuid;
                         resp.session_index = req.session_index;
                         resp.variants.insert("result", req.url == "/inline/bymain/heartbeat"
                                                            ? readSwitches(switchesPath)
                                                            : QJsonObject());
                         reactor->post_async(resp);
                     },
                     Qt::QueuedConnection);
    if (!reactor->reAction(QHostAddress::LocalHost, kPort)) {
        note(QString("cannot listen on port %1").arg(kPort));
        return 1;
    }
    note(QString("listening on port %1").arg(kPort));

    // Ends when no client has been connected for a while.
    qint64 lastClient = QDateTime::currentMSecsSinceEpoch();
    QTimer idle;
    QObject::connect(&idle, &QTimer::timeout, &app, [&]() {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (reactor->sessionCount() > 0)
            lastClient = now;
        else if (now - lastClient > kIdleExitMs) {
            note("no client: ending");
            app.quit();
        }
    });
    idle.start(1000);
    const int rc = app.exec();
    reactor.reset();
    return rc;
}
