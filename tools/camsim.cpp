// camsim: stand-in for a networked camera and, with --zrp, a smart camera of a cell on the ZRP
// text protocol.
//
// It answers discover, force-IP, set-time and reboot-daemon requests on UDP port 3956 exactly as a
// camera's own software does (UDP_ACam_Server), under the device id given, and serves the
// camera's control endpoint (TCP 10401) and image endpoint (TCP 10402) in the message framing of
// the program's TCP links:
//
//   POST /trel2/camera/getparams  {}                       {"result": {name: {"value","min","max"}}}
//   POST /trel2/camera/setparams  {name: value, ...}       {"result": {name: status, ...}}
//   POST /trel2/camera/commands   {command: value, ...}    {"result": {command: status, ...}}
//   POST /trel2/camera/getpic     {"compulsive": false}    multipart: the picture "image" and its
//                                                          head "head" (mediaType, width, height,
//                                                          frame, file, timestamp)
//
// Parameters: exposure, gain, contrast, gamma, sharp, ispOutFormat (numbers within their limits).
// Commands: play (number), aiqWorkingMode (true or false). Statuses: 0 done, 1 unknown name,
// 2 outside the limits, 3 wrong type. Pictures are the picture files given, one per request, in
// name order, round and round; without pictures getpic answers {"result": {"getpic": 1}}.
//
// Meant for a private network namespace: it refuses to start unless MOULDMON_COMMAND_LOG is set,
// so the address and clock commands of force IP and set time are only recorded there, never run
// on this machine. With --zrp DIR it also runs the camera's end of the ZRP text protocol
// (ZRP_Interaction_Manager) with the same id as uuid, in the working directory DIR (its
// camcfg.json), listening at 10412 and 10410.
//
// Usage: camsim --id ID [--pictures FILE|FOLDER] [--format gray|bgr|bgra|yuv420] [--listen ADDRESS]
//               [--die-mid-frame N] [--zrp DIR]
//   --format          what the camera sends: grey, BGR, BGRA (four channels; media type 0, none
//                     of the named ones), or I420 (one channel of 3/2 the height); without it,
//                     each file as it reads (grey files grey, others BGR)
//   --listen          address of the TCP endpoints (default every address)
//   --die-mid-frame   answers N picture requests, sends half of the next picture and ends at
//                     once (exit code 3), as a camera that loses power while sending
//
// Standard output, one line each:
//   iface NAME IP NETMASK GATEWAY MAC   one per interface it answers through, at the start
//   ready                               listening
//   updatetime                          a set-time request was carried out
//   rebootdaemon                        a reboot-daemon request arrived
//   control URL BODY                    a control request (BODY as compact JSON)
//   dying                               --die-mid-frame: half a picture is out, the end follows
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
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "NetCore/recvassembler.h"
#include "NetCore/sci_execobj_recv.h"
#include "NetCore/sci_execobj_send.h"
#include "NetCore/udp_acam_server.h"
#include "NetCore/udp_scam_t2v.h"
#include "OlmCameraCore/cameraimage.h"

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

// One listening TCP port: every connection is cut into messages by the framing's assembler and
// each well-formed request goes to the handler.
class Endpoint : public QObject
{
public:
    typedef std::function<void(QTcpSocket*, const CTask_FormData&)> Handler;

    explicit Endpoint(Handler handler) : m_handler(std::move(handler))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    bool listen(const QHostAddress& address, quint16 port) { return m_server.listen(address, port); }
    QString errorString() const { return m_server.errorString(); }

private:
    struct Connection : RecvAssembler::Listener {
        Connection(Endpoint* e, QTcpSocket* s) : owner(e), socket(s), assembler(0, this) {}
        void onHeader(SCI_ExecObj_Recv&) override {}
        void onBodyRead(SCI_ExecObj_Recv&) override {}
        void onComplete(const std::shared_ptr<SCI_ExecObj_Recv>& msg) override
        {
            if (msg->analysisIntegrality() && !msg->url.isEmpty())
                owner->m_handler(socket, msg->getFormData());
        }
        Endpoint* owner;
        QTcpSocket* socket;
        RecvAssembler assembler;
    };

    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            m_connections[socket] = std::make_unique<Connection>(this, socket);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                auto it = m_connections.find(socket);
                if (it != m_connections.end() && it->second->assembler.feed(socket->readAll()) != RecvAssembler::Ok)
                    socket->abort();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_connections.erase(socket);
                socket->deleteLater();
            });
        }
    }

    Handler m_handler;
    QTcpServer m_server;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> m_connections;
};

struct Picture {
    cv::Mat pixels;
    int mediaType = 0;
    int width = 0;
    int height = 0;
    QString file;
};

// Reads the picture files (a file, or a folder's image files in name order) as the camera is to
// send them. False with a message on standard error when one cannot be read.
bool loadPictures(const QString& path, const QString& format, QList<Picture>& out)
{
    QStringList files;
    const QFileInfo info(path);
    if (info.isDir()) {
        const QDir dir(path);
        for (const QString& name : dir.entryList({"*.png", "*.bmp", "*.jpg", "*.jpeg", "*.tif", "*.tiff", "*.pgm", "*.ppm"},
                                                 QDir::Files, QDir::Name))
            files << dir.filePath(name);
    } else {
        files << path;
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "camsim: no picture files in %s\n", qUtf8Printable(path));
        return false;
    }
    for (const QString& file : qAsConst(files)) {
        cv::Mat image = cv::imread(file.toStdString(), cv::IMREAD_UNCHANGED);
        if (image.empty()) {
            std::fprintf(stderr, "camsim: cannot read %s\n", qUtf8Printable(file));
            return false;
        }
        if (image.depth() != CV_8U)
            image.convertTo(image, CV_8U, image.depth() == CV_16U ? 1.0 / 256.0 : 1.0);
        if (image.channels() == 4)
            cv::cvtColor(image, image, cv::COLOR_BGRA2BGR);
        Picture p;
        p.file = QFileInfo(file).fileName();
        if (format == "gray" && image.channels() == 3)
            cv::cvtColor(image, image, cv::COLOR_BGR2GRAY);
        else if ((format == "bgr" || format == "yuv420") && image.channels() == 1)
            cv::cvtColor(image, image, cv::COLOR_GRAY2BGR);
        else if (format == "bgra")
            cv::cvtColor(image, image, image.channels() == 1 ? cv::COLOR_GRAY2BGRA : cv::COLOR_BGR2BGRA);
        p.width = image.cols;
        p.height = image.rows;
        if (format == "yuv420") {
            // I420 needs an even size.
            image = image(cv::Rect(0, 0, image.cols & ~1, image.rows & ~1)).clone();
            p.width = image.cols;
            p.height = image.rows;
            cv::cvtColor(image, p.pixels, cv::COLOR_BGR2YUV_I420);
            p.mediaType = CameraImage::MediaYuv420;
        } else {
            p.pixels = image;
            p.mediaType = image.channels() == 1 ? CameraImage::MediaGray
                          : image.channels() == 3 ? CameraImage::MediaBgr
                                                  : 0;
        }
        out << p;
    }
    return true;
}

QJsonObject entry(double value, double min, double max)
{
    return QJsonObject{{"value", value}, {"min", min}, {"max", max}};
}

// The camera itself: its parameters, its run state and its pictures.
class SimCamera
{
public:
    SimCamera()
    {
        params.insert("exposure", entry(10000, 10, 1000000));
        params.insert("gain", entry(1, 1, 16));
        params.insert("contrast", entry(50, 0, 100));
        params.insert("gamma", entry(100, 10, 400));
        params.insert("sharp", entry(0, 0, 10));
        params.insert("ispOutFormat", entry(0, 0, 2));
    }

    void control(QTcpSocket* socket, const CTask_FormData& req)
    {
        const QJsonObject body = req.extract_jsonobject();
        say(QString("control %1 %2").arg(req.url, QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))));
        QJsonObject result;
        if (req.url == "/trel2/camera/getparams") {
            result = params;
        } else if (req.url == "/trel2/camera/setparams") {
            for (auto it = body.constBegin(); it != body.constEnd(); ++it)
                result.insert(it.key(), setParam(it.key(), it.value()));
        } else if (req.url == "/trel2/camera/commands") {
            for (auto it = body.constBegin(); it != body.constEnd(); ++it)
                result.insert(it.key(), command(it.key(), it.value()));
        } else {
            reply(socket, req, QJsonObject(), false);
            return;
        }
        reply(socket, req, result, true);
    }

    void image(QTcpSocket* socket, const CTask_FormData& req)
    {
        if (req.url != "/trel2/camera/getpic") {
            reply(socket, req, QJsonObject(), false);
            return;
        }
        if (pictures.isEmpty()) {
            reply(socket, req, QJsonObject{{"getpic", 1}}, true);
            return;
        }
        const Picture& p = pictures.at(int(served % pictures.size()));
        CTask_FormData resp;
        resp.uuid = req.uuid;
        resp.mats.insert("image", p.pixels);
        resp.variants.insert("head", QJsonObject{{"mediaType", p.mediaType},
                                                 {"width", p.width},
                                                 {"height", p.height},
                                                 {"frame", double(served + 1)},
                                                 {"file", p.file},
                                                 {"timestamp", double(QDateTime::currentMSecsSinceEpoch())}});
        if (dieAfter >= 0 && served >= dieAfter) {
            dieMidFrame(socket, resp);
            return;
        }
        ++served;
        SCI_ExecObj_Send(resp).SerializeWrite(socket);
    }

    QJsonObject params;
    QList<Picture> pictures;
    qint64 served = 0;
    qint64 dieAfter = -1;

private:
    static void reply(QTcpSocket* socket, const CTask_FormData& req, const QJsonObject& result, bool handled)
    {
        CTask_FormData resp;
        resp.uuid = req.uuid;
        resp.handled = handled ? 1 : 0;
        resp.variants.insert("result", result);
        SCI_ExecObj_Send(resp).SerializeWrite(socket);
    }

    int setParam(const QString& name, const QJsonValue& value)
    {
        if (!params.contains(name))
            return 1;
        if (!value.isDouble())
            return 3;
        QJsonObject e = params.value(name).toObject();
        const double v = value.toDouble();
        if (v < e.value("min").toDouble() || v > e.value("max").toDouble())
            return 2;
        e.insert("value", v);
        params.insert(name, e);
        return 0;
    }

    int command(const QString& name, const QJsonValue& value)
    {
        if (name == "play") {
            if (!value.isDouble())
                return 3;
            playing = value.toDouble() != 0;
            return 0;
        }
        if (name == "aiqWorkingMode") {
            if (!value.isBool())
                return 3;
            hdr = value.toBool();
            return 0;
        }
        return 1;
    }

    // Half of the picture's message, then the end: the peer is left with a cut-off body.
    static void dieMidFrame(QTcpSocket* socket, const CTask_FormData& resp)
    {
        qint64 total = 0;
        const QList<QByteArray> blocks = SCI_ExecObj_Send::multipartBlocks(resp, &total);
        QByteArray all = SCI_ExecObj_Send::headerBytes(
            resp, "multipart/form-data;boundary=" + QString::fromLatin1(SCI_ExecObj_Send::boundary()), total);
        for (const QByteArray& b : blocks)
            all += b;
        socket->write(all.left(all.size() / 2));
        while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(2000)) {
        }
        say("dying");
        _exit(3);
    }

    bool playing = false;
    bool hdr = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Networked-camera stand-in: discovery, control and image endpoints");
    parser.addHelpOption();
    parser.addOption({"id", "Device id the camera reports and obeys.", "ID"});
    parser.addOption({"pictures", "Picture file, or folder of picture files, to serve.", "PATH"});
    parser.addOption({"format", "gray, bgr, bgra or yuv420 (default: as each file reads).", "FORMAT"});
    parser.addOption({"listen", "Address of the control and image endpoints.", "ADDRESS", "0.0.0.0"});
    parser.addOption({"die-mid-frame", "Serve N pictures, then end halfway through the next.", "N"});
    parser.addOption({"zrp", "Also be a smart camera of a cell, working in DIR.", "DIR"});
    parser.process(app);

    if (qEnvironmentVariableIsEmpty("MOULDMON_COMMAND_LOG")) {
        std::fprintf(stderr, "camsim: set MOULDMON_COMMAND_LOG; the simulator never changes this machine\n");
        return 2;
    }
    const QString format = parser.value("format");
    if (!format.isEmpty() && format != "gray" && format != "bgr" && format != "bgra" && format != "yuv420") {
        std::fprintf(stderr, "camsim: --format is gray, bgr, bgra or yuv420\n");
        return 2;
    }

    SimCamera camera;
    if (parser.isSet("pictures") && !loadPictures(parser.value("pictures"), format, camera.pictures))
        return 2;
    if (parser.isSet("die-mid-frame")) {
        bool ok = false;
        camera.dieAfter = parser.value("die-mid-frame").toLongLong(&ok);
        if (!ok || camera.dieAfter < 0) {
            std::fprintf(stderr, "camsim: --die-mid-frame takes a count\n");
            return 2;
        }
    }

    UDP_ACam_Server server;
    server.deviceUuid = parser.value("id");
    QObject::connect(&server, &UDP_ACam_Server::sig_updatetime, [] { say("updatetime"); });
    QObject::connect(&server, &UDP_ACam_Server::sig_rebootdaemon, [] { say("rebootdaemon"); });
    for (const NetBase& base : qAsConst(server.netBases))
        say(QString("iface %1 %2 %3 %4 %5").arg(base.name, base.ipv4, base.netmask, base.gateway, base.mac));

    const QHostAddress address(parser.value("listen"));
    Endpoint control([&](QTcpSocket* s, const CTask_FormData& r) { camera.control(s, r); });
    Endpoint images([&](QTcpSocket* s, const CTask_FormData& r) { camera.image(s, r); });
    if (!control.listen(address, 10401) || !images.listen(address, 10402)) {
        std::fprintf(stderr, "camsim: cannot listen on %s ports 10401 and 10402: %s %s\n",
                     qUtf8Printable(address.toString()), qUtf8Printable(control.errorString()),
                     qUtf8Printable(images.errorString()));
        return 2;
    }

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
