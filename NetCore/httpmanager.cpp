/*
 * Owns one reactor and hands each request to the handler registered for its url. makeReactor
 * builds and wires the reactor; a request then arrives either through a signal at SlotRecvRequest
 * or, for worker routes, in the function given to the reactor. Both paths log the request before
 * the handler runs. Worker routes are copied when the reactor is made, so they must be entered
 * before that.
 */
#include "NetCore/httpmanager.h"

#include <QDebug>
#include <QJsonObject>

HttpManager::HttpManager(KVNT_TYPE type) : QObject(nullptr), _type(type) {}

HttpManager::~HttpManager()
{
    // Comes first because the worker function captures this and calls logRequest on it.
    stopReactor();
    _netcore.reset();
    _routeMap.clear();
}

void HttpManager::stopReactor()
{
    if (_netcore)
        _netcore->deinitialize();
}

void HttpManager::addWorkerRoute(const QString& url, const RouteFunc& handler)
{
    _routeMap.insert(url, handler);
    _workerRoutes.insert(url);
}

bool HttpManager::startReactor(const QHostAddress& address, quint16 port, Qt::ConnectionType type)
{
    // For an unknown kind makeReactor returns false, and the null _netcore is not touched.
    return makeReactor(type) && _netcore->reAction(address, port);
}

bool HttpManager::makeReactor(Qt::ConnectionType type)
{
    // The old worker ends before its reactor goes (a worker route may be running).
    stopReactor();
    _netcore.reset();
    // Any kind other than 0 or 1 leaves the pointer null; the previous reactor is already gone by
    // then.
    if (_type == 1)
        _netcore = std::make_shared<KVNC::TcpCliReactor>();
    else if (_type == 0)
        _netcore = std::make_shared<KVNC::TcpServReactor>();
    if (!_netcore)
        return false;
    const QVariant name = property("name");
    if (name.isValid() && !name.toString().isEmpty())
        _netcore->setProperty("name", name.toString());
    _netcore->blockAllRecvSIG();
    connect(_netcore.get(), &KVNC::TcpReactor::sigResponse_async, this, &HttpManager::SlotRecvResponse_Async, type);
    connect(_netcore.get(), &KVNC::TcpReactor::sigRequest, this, &HttpManager::SlotRecvRequest, type);
    if (!_workerRoutes.isEmpty()) {
        QMap<QString, RouteFunc> routes;
        for (const QString& url : qAsConst(_workerRoutes)) {
            const RouteFunc f = _routeMap.value(url);
            // A url with an empty handler stays out of the copy.
            if (f)
                routes.insert(url, f);
        }
        // The function owns its copy of the routes, so the worker thread does not read _routeMap
        // while the owner's thread may change it.
        _netcore->setWorkerRequestHandler([this, routes](const CTask_FormData& req) {
            const auto it = routes.constFind(req.url);
            if (it == routes.cend())
                return false;
            logRequest(req);
            it.value()(req);
            return true;
        });
    }
    return true;
}

void HttpManager::logRequest(const CTask_FormData& req) const
{
    // The values of the timing report ("_tsk_finishrecv_timing" minus
    // "_tsk_create_timing", "_tsk_recv_times"), read without building it.
    const qint64 used = req.tsk_info.finishrecv_timing - req.tsk_info.create_timing;
    const qint64 packs = req.tsk_info.recv_times;
    // Formatted in one go rather than through a QDebug stream: this line is written for every
    // request.
    qInfo("[Short_RCV] ********************************* %s usetime_ms: %lld packs: %lld", qUtf8Printable(req.url),
          used, packs);
}

void HttpManager::SlotRecvRequest(CTask_FormData req)
{
    logRequest(req);
    auto it = _routeMap.constFind(req.url);
    // An entry with an empty handler counts as no route, since calling an empty std::function
    // throws.
    if (it != _routeMap.cend() && it.value())
        it.value()(req);
    else
        callback_immediately(req, false);
    // Reached after the handler returns, and for urls without a route as well; the worker path
    // does not pass here.
    if (_netcore)
        _netcore->requestDispatched(req.session_index);
}

void HttpManager::callback_immediately(const CTask_FormData& req, bool handled)
{
    if (!_netcore)
        return;
    CTask_FormData resp;
    resp.uuid = req.uuid;
    resp.session_index = req.session_index;
    resp.device_id = req.device_id;
    // Even an empty object makes getTaskPkgType return 1, so the reply counts as JSON.
    resp.variants.insert(QStringLiteral("result"), QJsonObject());
    if (!handled)
        resp.handled = 0;
    _netcore->post_async(resp);
}
