/*
 * Turns each camera operation into one posted request and hands back what the reply holds. The
 * waiting operations share one path: a request record is built, given a body where there are
 * values to send, and passed to post, which reconnects when the session has gone and waits for the
 * reply; its JSON objects and images then fill the caller's outputs. The asynchronous picture goes
 * another way: its task id is kept in lastAsyncUuid, and the response slot compares replies with
 * it. startReactor has to come first, since nothing is sent without a reactor.
 */
#include "OlmCameraCore/tcpmanager_client.h"

#include <QDebug>
#include <QJsonValue>

namespace {

const QString kGetParams = QStringLiteral("/trel2/camera/getparams");
const QString kSetParams = QStringLiteral("/trel2/camera/setparams");
const QString kCommands = QStringLiteral("/trel2/camera/commands");
const QString kGetPic = QStringLiteral("/trel2/camera/getpic");
const QString kResult = QStringLiteral("result");
const int kControlMs = 1000;

// The JSON objects of a reply in key order (other values are skipped).
QList<QJsonObject> jsonObjects(const CTask_FormData& reply)
{
    QList<QJsonObject> out;
    for (auto it = reply.variants.cbegin(); it != reply.variants.cend(); ++it) {
        if (it.value().userType() == QMetaType::QJsonObject)
            out << it.value().toJsonObject();
    }
    return out;
}

} // namespace

TcpManager_Client::TcpManager_Client() : TcpManager(1)
{
    // A queued connection copies the signal's argument and finds its type by name, so cv::Mat must
    // be registered before sigRecvPic can cross threads.
    qRegisterMetaType<cv::Mat>("cv::Mat");
}

TcpManager_Client::~TcpManager_Client() = default;

bool TcpManager_Client::startReactor(const QHostAddress& address, quint16 port)
{
    // Stored before the attempt, so that post knows where to connect even when this first try
    // fails.
    peerAddress = address;
    peerPort = port;
    return TcpManager::startReactor(address, port);
}

bool TcpManager_Client::linked() const
{
    // A missing reactor, or one that is not a client, gives a null pointer here and so counts as
    // not linked.
    auto* client = dynamic_cast<KVNC::TcpCliReactor*>(_netcore.get());
    // The plain list of connected sessions: the client form would restart a dropped link.
    return client && !client->KVNC::TcpReactor::getAliveSession().isEmpty();
}

CTask_FormData TcpManager_Client::request(const QString& url) const
{
    CTask_FormData req;
    req.method = QStringLiteral("POST");
    req.url = url;
    req.uuid.clear();
    req.session_index = -1;
    req.handled = 1;
    return req;
}

bool TcpManager_Client::post(CTask_FormData& req, CTask_FormData& reply, int ms)
{
    // A connection whose session has gone (the camera closed it or restarted) is made anew; a
    // session that is still there but no longer connected is restored by the reactor itself.
    auto* client = dynamic_cast<KVNC::TcpCliReactor*>(_netcore.get());
    // Port 0 means that startReactor was never called with a real port, so there is nowhere to go
    // back to.
    if (client && !client->hasSession() && peerPort != 0)
        startReactor(peerAddress, peerPort);
    // The member is read again instead of using client, because startReactor may have run in
    // between. It is not checked for null here: each caller does that before it builds its
    // request.
    return _netcore->post_sync(req, reply, ms);
}

bool TcpManager_Client::isConnect()
{
    if (!_netcore)
        return false;
    CTask_FormData req = request(kGetParams);
    CTask_FormData reply;
    if (!post(req, reply, kControlMs))
        return false;
    // An answer alone is not enough: one JSON object without "result" makes the check fail,
    // whatever the others hold.
    for (const QJsonObject& o : jsonObjects(reply)) {
        if (!o.contains(kResult))
            return false;
    }
    return true;
}

int TcpManager_Client::getParams(QJsonObject* params, bool* answered)
{
    *answered = false;
    if (!_netcore)
        return Done;
    CTask_FormData req = request(kGetParams);
    CTask_FormData reply;
    if (!post(req, reply, kControlMs))
        return NoReply;
    // Each object overwrites the one before, so with two of them the table of the second remains.
    for (const QJsonObject& o : jsonObjects(reply)) {
        *params = o.value(kResult).toObject();
        *answered = true;
    }
    return Done;
}

int TcpManager_Client::act_getparams(QJsonObject& params)
{
    bool answered = false;
    return getParams(&params, &answered);
}

int TcpManager_Client::act_getparam(QString, QVariantMap& params)
{
    // The camera answers every parameter at once; the map is left alone without an answer.
    QJsonObject all;
    bool answered = false;
    const int code = getParams(&all, &answered);
    // The code alone cannot decide this: Done also comes back without a reactor, or when the reply
    // held no JSON object, and the caller's map must then stay as it is.
    if (answered)
        params = all.toVariantMap();
    return code;
}

QVariantMap TcpManager_Client::readResult(const CTask_FormData& reply, const QString& url)
{
    QVariantMap result;
    for (const QJsonObject& o : jsonObjects(reply)) {
        if (!o.contains(kResult))
            continue;
        // The map is replaced, not merged, so the last object with a "result" decides. A "result"
        // that is not a JSON object becomes an empty map.
        result = o.value(kResult).toVariant().toMap();
        if (url == kSetParams)
            qDebug().noquote() << url << "response:" << result;
    }
    return result;
}

QVariantMap TcpManager_Client::act_setparams(QVariantMap values)
{
    QVariantMap result;
    if (_netcore) {
        CTask_FormData req = request(kSetParams);
        req.variants.insert(QStringLiteral("body"), QJsonObject::fromVariantMap(values));
        CTask_FormData reply;
        if (post(req, reply, kControlMs))
            result = readResult(reply, kSetParams);
        else
            qDebug().noquote() << kSetParams << "act_getParams work error!";
    }
    qDebug().noquote() << QString(47, QLatin1Char('-'));
    return result;
}

QVariantMap TcpManager_Client::act_Command(QVariantMap command)
{
    if (!_netcore)
        return QVariantMap();
    CTask_FormData req = request(kCommands);
    req.variants.insert(QStringLiteral("body"), QJsonObject::fromVariantMap(command));
    CTask_FormData reply;
    if (!post(req, reply, kControlMs)) {
        qDebug().noquote() << kCommands << "act_Command work error!";
        return QVariantMap();
    }
    // Success here means that a reply arrived; whether the camera carried out the command is told
    // by the statuses in the returned map.
    qDebug().noquote() << kCommands << "act_Command success!";
    return readResult(reply, kCommands);
}

namespace {

CTask_FormData pictureRequest()
{
    CTask_FormData req;
    req.method = QStringLiteral("POST");
    req.url = kGetPic;
    req.session_index = -1;
    req.handled = 1;
    QJsonObject body;
    body.insert(QStringLiteral("compulsive"), false);
    req.variants.insert(QStringLiteral("body"), body);
    return req;
}

} // namespace

int TcpManager_Client::act_getPicture(cv::Mat& image, QJsonObject& imageHead, int timeout)
{
    if (!_netcore)
        return Done;
    CTask_FormData req = pictureRequest();
    CTask_FormData reply;
    if (!post(req, reply, timeout))
        return NoReply;
    for (const QJsonObject& o : jsonObjects(reply))
        imageHead = o;
    // Assigning a cv::Mat shares the pixel data instead of copying it. A reply without images
    // leaves image as it was, and the result is still Done.
    for (auto it = reply.mats.cbegin(); it != reply.mats.cend(); ++it)
        image = it.value();
    return Done;
}

int TcpManager_Client::act_getPicture_sync(CTask_FormData& reply, int timeout)
{
    if (!_netcore)
        return NoPicture;
    CTask_FormData req = pictureRequest();
    // A timeout is reported as -1 here, where act_getPicture reports -12.
    return post(req, reply, timeout) ? Done : NoPicture;
}

void TcpManager_Client::act_getPicture_async()
{
    if (!_netcore)
        return;
    CTask_FormData req = pictureRequest();
    _netcore->post_async(req);
    // The id is read after post_async, from the same record that was posted. Only one id is kept:
    // a second request before the first reply replaces it, and the first reply is then dropped.
    lastAsyncUuid = req.uuid;
}

void TcpManager_Client::SlotRecvResponse_async(CTask_FormData reply)
{
    // A response of the framing carries no url, so the task id alone names the reply.
    if (lastAsyncUuid.isEmpty() || reply.uuid != lastAsyncUuid)
        return;
    for (auto it = reply.mats.cbegin(); it != reply.mats.cend(); ++it) {
        if (!it.value().empty())
            emit sigRecvPic(it.value());
    }
    // The request is over even when the reply held no usable image; another reply with the same id
    // is ignored from here on.
    lastAsyncUuid.clear();
}

void TcpManager_Client::SlotRecvRequest(CTask_FormData) {}
