/*
 * Answers JSON requests for the production figures and the latest detection record, and pushes
 * that record to registered addresses. ROI results gather in roiList until update_DetectOnceInfo
 * turns them into lastDetectInfo; pushnode_lastdetect sends whatever is there, so it belongs after
 * that call. The subscriber map is the working copy of the settings file: the subscription route
 * adds to it, dropExpired thins it and saveSubscribers writes it back. Two routes and the push use
 * these members without a lock, while the production route runs in the worker thread and shares
 * its data under m_infoLock and m_nameLock.
 */
#include "network/httpapiserver.h"

#include "network/tcp_push2app.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

namespace {

const QString kProductInfos = QStringLiteral("/v18/http/get_product_infos");
const QString kLastDetect = QStringLiteral("/v18/http/get_last_detectinfo");
// Serves twice: as the route on which subscribers register and as the URL of the requests pushed
// to them.
const QString kSubscribe = QStringLiteral("/v18/http/subscriber_detectinfo");
const QString kGroupsKey = QStringLiteral("subscriber_groups");
// The largest subscriber limit "vez_net/config.json" may set.
const int kMaxSubscriberLimit = 256;

// The registration time of a subscriber entry, 0 when it is no number.
qint64 registeredAt(const QVariant& v)
{
    // An unreadable time becomes 0, which is more than an hour before any present-day clock, so
    // dropExpired removes such an entry instead of keeping it for good.
    bool ok = false;
    const qint64 t = v.toLongLong(&ok);
    return ok ? t : 0;
}

// The address of a subscription when it is an IPv4 address written plainly ("192.168.1.20"):
// the key "address:port" has room for no other form, and no name is ever looked up.
bool subscriberAddress(const QJsonValue& value, QHostAddress* address)
{
    if (!value.isString())
        return false;
    const QString text = value.toString();
    QHostAddress a;
    // The text must equal the address as Qt prints it. One address thus has one spelling and
    // cannot occupy two keys in the subscriber map.
    if (!a.setAddress(text) || a.protocol() != QAbstractSocket::IPv4Protocol || a.toString() != text)
        return false;
    // These forms name no single host a TCP push could connect to. The output argument is written
    // only after this last test, so a refusal leaves it untouched.
    if (a == QHostAddress(QHostAddress::AnyIPv4) || a == QHostAddress(QHostAddress::Broadcast) || a.isMulticast())
        return false;
    *address = a;
    return true;
}

QJsonArray numbers(const int* values, int count)
{
    QJsonArray a;
    for (int i = 0; i < count; ++i)
        a.append(values[i]);
    return a;
}

} // namespace

HttpApiServer::HttpApiServer() : HttpManager(0)
{
    statusSource = &ProductionStatus::current;
    clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // The path is fixed here from the working directory at construction; the settings object is a
    // child of the server and goes with it.
    subscriberSettings = new QSettings(QDir::currentPath() + "/vez_net/workspace/" + "subscriber.ini",
                                       QSettings::IniFormat, this);
    // Written through a temporary file and renamed: a power loss leaves the old list or the new.
    subscriberSettings->setAtomicSyncRequired(true);
    // Stored registration times are taken over unchanged, so a restart does not prolong a
    // subscription.
    subscribers = subscriberSettings->value(kGroupsKey).toMap();
    addWorkerRoute(kProductInfos, [this](CTask_FormData req) { get_product_infos(req); });
    // These two handlers touch lastDetectInfo and subscribers, which have no mutex. Moving either
    // to addWorkerRoute would need locking here and in the detection and push methods.
    _routeMap.insert(kLastDetect, [this](CTask_FormData req) { get_last_detailinfo(req); });
    _routeMap.insert(kSubscribe, [this](CTask_FormData req) { subscriber_detectinfo(req); });
    updateLocalBaseInfo();
}

HttpApiServer::~HttpApiServer()
{
    // The worker may be answering a route with the members that go now.
    stopReactor();
    // Pushes still on their way end with the server.
    for (const QPointer<Tcp_Push2APP>& p : qAsConst(m_pushes))
        delete p.data();
    m_pushes.clear();
}

bool HttpApiServer::startReactor(const QHostAddress& address, quint16 port, Qt::ConnectionType type)
{
    if (!HttpManager::startReactor(address, port, type)) {
        qWarning("kvnbug: http api server cannot listen on port %u", unsigned(port));
        return false;
    }
    // Logs the bound port rather than the argument, which may be 0 for any free port.
    qInfo("kvnbug: http api server listens on port %u", unsigned(serverPort()));
    return true;
}

bool HttpApiServer::isListening() const
{
    return _netcore && _netcore->isRunning();
}

quint16 HttpApiServer::serverPort() const
{
    // The cast gives null both without a reactor and for one of another type; either way the port
    // reads as 0.
    auto* server = dynamic_cast<KVNC::TcpServReactor*>(_netcore.get());
    return server ? server->serverPort() : 0;
}

void HttpApiServer::updateLocalBaseInfo()
{
    QFile file(QStringLiteral("./vez_net/config.json"));
    // A file that is missing or holds no JSON object leaves the earlier name and limit in force.
    // The two members are also checked separately, so a bad one does not block the other.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return;
    const QJsonObject config = doc.object();
    const QJsonValue name = config.value(QStringLiteral("devicename"));
    if (name.isString()) {
        deviceName = name.toString();
        // The lock covers the copy that the worker thread reads in reply(); deviceName itself
        // stays with the GUI thread.
        QMutexLocker lock(&m_nameLock);
        m_replyName = deviceName;
    }
    // The limit is clamped to 0..256: -5 becomes 0, which admits no new subscriber, and 1000
    // becomes 256. A number that is not whole, such as 12.5, falls back to the default of 16.
    const QJsonValue limit = config.value(QStringLiteral("api_subscriber_limit"));
    if (limit.isDouble())
        subscriberLimit = qBound(0, limit.toInt(kDefaultSubscriberLimit), kMaxSubscriberLimit);
}

void HttpApiServer::reply(const CTask_FormData& req, const QJsonObject& result)
{
    if (!_netcore)
        return;
    CTask_FormData resp;
    // The request's uuid and session index go back with the answer, tying it to the request and
    // session it belongs to.
    resp.uuid = req.uuid;
    resp.session_index = req.session_index;
    {
        QMutexLocker lock(&m_nameLock);
        resp.device_id = m_replyName;
    }
    resp.variants.insert(QStringLiteral("result"), result);
    _netcore->post_async(resp);
}

QJsonObject HttpApiServer::productInfo(const ProductionStatus& s)
{
    // Bounds the reads of the per-camera arrays to 8 entries; a negative count gives empty detail
    // lists. The camera_count member still reports the count as it came.
    const int cameras = qBound(0, s.cameras, 8);
    QJsonObject o;
    o.insert(QStringLiteral("camera_count"), s.cameras);
    o.insert(QStringLiteral("run_status"), s.runStatus());
    o.insert(QStringLiteral("detect_status"), s.detectStatus());
    o.insert(QStringLiteral("detect_all"), s.maxAllCycleNum());
    o.insert(QStringLiteral("detect_ng"), s.syncNgCycle);
    o.insert(QStringLiteral("detect_all_detail"), numbers(s.allNum, cameras));
    o.insert(QStringLiteral("detect_ng_detail"), numbers(s.failNum, cameras));
    return o;
}

QJsonObject HttpApiServer::productInfoOf(const ProductionStatus& status)
{
    // Held across comparison, rebuild and return, so the cached object and the state it was built
    // from always match. The reuse relies on ProductionStatus's comparison covering whatever
    // productInfo reads.
    QMutexLocker lock(&m_infoLock);
    // Without m_hasInfo, a first state equal to a default ProductionStatus would be answered with
    // the still empty m_info.
    if (!m_hasInfo || !(status == m_infoStatus)) {
        m_info = productInfo(status);
        m_infoStatus = status;
        m_hasInfo = true;
    }
    return m_info;
}

void HttpApiServer::get_product_infos(const CTask_FormData& req)
{
    qDebug("hello /v18/http/get_product_infos");
    reply(req, productInfoOf(statusSource ? statusSource() : ProductionStatus()));
}

void HttpApiServer::get_last_detailinfo(const CTask_FormData& req)
{
    qInfo() << "hello" << "get_last_detailinfo";
    // Before the first detection point has been recorded, the result is an empty object.
    reply(req, lastDetectInfo);
}

bool HttpApiServer::dropExpired(qint64 now)
{
    bool dropped = false;
    for (auto it = subscribers.begin(); it != subscribers.end();) {
        // An entry exactly one hour old stays: registered at 1000, it is kept at 3601000 and
        // dropped at 3601001. Nothing is written here; the callers hand the returned flag to
        // saveSubscribers.
        if (now - registeredAt(it.value()) > kSubscriptionMs) {
            it = subscribers.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    return dropped;
}

void HttpApiServer::subscriber_detectinfo(const CTask_FormData& req)
{
    const QJsonObject body = req.extract_jsonobject();
    // A request without the member gets no reply at all.
    if (!body.contains(QStringLiteral("subscriber")))
        return;
    // A member that is no array reads as an empty list, so the request is still answered, with
    // false.
    const QJsonArray list = body.value(QStringLiteral("subscriber")).toArray();
    const qint64 now = clock();
    // Entries past their hour would never be pushed again; they leave room for new ones here.
    const bool dropped = dropExpired(now);
    bool registered = false;
    for (const QJsonValue& element : list) {
        const QJsonObject o = element.toObject();
        if (!o.contains(QStringLiteral("subscriber_ip")) || !o.contains(QStringLiteral("subscriber_port")))
            continue;
        QHostAddress address;
        if (!subscriberAddress(o.value(QStringLiteral("subscriber_ip")), &address)) {
            qInfo().noquote() << "[subscriber_detectinfo] refused: no IPv4 address:"
                              << QJsonDocument(o).toJson(QJsonDocument::Compact).left(200);
            continue;
        }
        // A port past 16 bits would be pushed to another port, the one its low bits name.
        const QJsonValue port = o.value(QStringLiteral("subscriber_port"));
        if (port.isDouble() && (port.toDouble() < 0 || port.toDouble() > 65535)) {
            qInfo().noquote() << "[subscriber_detectinfo] refused: no TCP port:"
                              << QJsonDocument(o).toJson(QJsonDocument::Compact).left(200);
            continue;
        }
        const QString key = address.toString() + ':' + QString::number(port.toInt());
        // The limit applies to new keys only. With 16 of 16 places taken, a known address and port
        // can still renew its hour, while a seventeenth is refused.
        if (!subscribers.contains(key) && subscribers.size() >= subscriberLimit) {
            qInfo().noquote() << "[subscriber_detectinfo] refused:" << key << "- already" << subscribers.size()
                              << "subscribers, the limit";
            continue;
        }
        // Inserting an existing key replaces its time, which is how a subscription is renewed.
        subscribers.insert(key, now);
        registered = true;
    }
    saveSubscribers(dropped || registered);
    CTask_FormData answer = req;
    answer.device_id = deviceName;
    // True when at least one element was accepted, even if others in the same request were
    // refused.
    callback_immediately(answer, registered);
}

void HttpApiServer::saveSubscribers(bool changed)
{
    // Each write goes to the disk (a temporary file, flushed, renamed): it is made only for a
    // change, or again for one that could not be written before.
    if (!changed && !m_unsaved)
        return;
    // The directory may not exist before the first save, and QSettings needs it for its file.
    QDir().mkpath(QFileInfo(subscriberSettings->fileName()).absolutePath());
    subscriberSettings->setValue(kGroupsKey, subscribers);
    subscriberSettings->sync();
    m_unsaved = subscriberSettings->status() != QSettings::NoError;
    if (m_unsaved)
        qWarning("%s cannot be written", qUtf8Printable(subscriberSettings->fileName()));
}

QJsonObject HttpApiServer::detectRecord(int detect, bool ok, int cameras, const QString& time,
                                        const QList<param_roi>& rois)
{
    QMap<QString, QList<param_roi>> groups;
    // Results are grouped by camera and detection point: camera 2 at point 1 gets the key "2;1",
    // which is split again below.
    for (const param_roi& r : rois)
        groups[QString::number(r.camera) + ';' + QString::number(r.detect)].append(r);
    QJsonArray last;
    for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
        QJsonObject camera;
        camera.insert(QStringLiteral("camera_index"), g.key().section(';', 0, 0).toInt());
        camera.insert(QStringLiteral("camera_detect"), g.key().section(';', -1).toInt());
        bool allOk = true;
        // Orders the ROIs by index whatever order they arrived in. If an index occurs twice, the
        // later entry is the one listed, but the earlier one still counts towards allOk.
        QMap<int, QJsonObject> byIndex;
        for (const param_roi& r : g.value()) {
            QJsonObject roi;
            roi.insert(QStringLiteral("roi_index"), r.roi);
            roi.insert(QStringLiteral("roi_result"), r.roiOk != 0); // this ROI's own result
            roi.insert(QStringLiteral("roi_func"), r.func);
            // The value comes first, then the low bytes of low, high and extra, then their second
            // bytes. With low = 0x1E0A, the second element is 10 and the fifth is 30.
            roi.insert(QStringLiteral("roi_algorithm"),
                       QJsonArray{r.value, r.low & 0xFF, r.high & 0xFF, r.extra & 0xFF, (r.low >> 8) & 0xFF,
                                  (r.high >> 8) & 0xFF, (r.extra >> 8) & 0xFF});
            byIndex.insert(r.roi, roi);
            if (r.ok == 0) // the camera's running verdict: an ROI that could not be evaluated counts
                allOk = false;
        }
        QJsonArray roiArray;
        for (const QJsonObject& roi : qAsConst(byIndex))
            roiArray.append(roi);
        camera.insert(QStringLiteral("rois"), roiArray);
        camera.insert(QStringLiteral("camera_result"), allOk);
        last.append(camera);
    }
    QJsonObject record;
    // The overall verdict is the caller's and is not derived from the camera results collected
    // above.
    record.insert(QStringLiteral("result"), ok);
    record.insert(QStringLiteral("detect_time"), time);
    record.insert(QStringLiteral("camera_count"), cameras);
    record.insert(QStringLiteral("detect_index"), detect);
    record.insert(QStringLiteral("last_result"), last);
    return record;
}

void HttpApiServer::update_DetectOnceInfo(int detect, bool ok)
{
    // The results are taken out before the record is built, so the next detection point starts
    // with an empty list.
    const QList<param_roi> rois = roiList;
    roiList.clear();
    const int cameras = statusSource ? statusSource().cameras : 0;
    lastDetectInfo = detectRecord(detect, ok, cameras,
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                                  rois);
}

int HttpApiServer::pushesInFlight() const
{
    int n = 0;
    // A QPointer turns null when its client is deleted, so finished pushes still in the map are
    // not counted.
    for (const QPointer<Tcp_Push2APP>& p : m_pushes)
        n += !p.isNull();
    return n;
}

void HttpApiServer::pushnode_lastdetect()
{
    const qint64 now = clock();
    // Called even when nothing expired, because this is also where a failed write gets its next
    // try.
    saveSubscribers(dropExpired(now));
    for (auto it = m_pushes.begin(); it != m_pushes.end();)
        it = it.value().isNull() ? m_pushes.erase(it) : std::next(it);

    for (auto it = subscribers.cbegin(); it != subscribers.cend(); ++it) {
        // Keys may come from the settings file and have not passed subscriberAddress in this run,
        // so their form and address are checked again.
        const QStringList parts = it.key().split(':');
        if (parts.size() != 2)
            continue;
        const QHostAddress address(parts.at(0));
        const quint16 port = quint16(parts.at(1).toInt());
        if (address.protocol() != QAbstractSocket::IPv4Protocol) {
            qInfo().noquote() << "[POST_2_APP]" << "ERROR NO CONNECTED" << "(/v18/http/subscriber_detectinfo)"
                              << it.key();
            continue;
        }
        // One push per subscriber at a time: one that has not answered the last yet (it has 3 s)
        // misses this one, so a silent subscriber holds one connection, not one per point.
        if (m_pushes.value(it.key())) {
            qInfo().noquote() << "[POST_2_APP]" << it.key() << "still busy with the previous push; skipped";
            continue;
        }
        auto* client = new Tcp_Push2APP;
        client->setProperty("create-time", now);
        client->setProperty("uuid", now);
        client->setProperty("type", QStringLiteral("last_detect_info"));
        CTask_FormData request;
        request.url = kSubscribe;
        request.uuid = QString::number(now);
        request.device_id = deviceName;
        // The request holds its own value of the record; a later detection point replaces
        // lastDetectInfo without altering a push under way.
        request.variants.insert(QStringLiteral("result"), lastDetectInfo);
        // Entered before the push starts, so the busy check of the next round and the destructor
        // can both find the client. An old null entry under the same key is replaced.
        m_pushes.insert(it.key(), client);
        client->push(address, port, request);
    }
}

void HttpApiServer::SlotRecvResponse_Async(CTask_FormData)
{
    // The server takes no responses.
}
