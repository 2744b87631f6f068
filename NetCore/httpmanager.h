#ifndef HTTPMANAGER_H
#define HTTPMANAGER_H

#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

#include "NetCore/ctask_formdata.h"
#include "NetCore/tcpreactor.h"

// Base of the HTTP-style services and clients: owns one reactor, receives its
// requests in its own thread and dispatches each by exact url to a route; a
// url without a route gets the default reply with code 404. Routes entered as
// worker routes are answered in the reactor's worker thread instead, without
// the two thread crossings (their handlers touch only state that is safe
// from any thread).
class HttpManager : public QObject
{
    Q_OBJECT
public:
    typedef std::function<void(CTask_FormData)> RouteFunc;

    explicit HttpManager(KVNT_TYPE type);
    ~HttpManager() override;

    virtual bool startReactor(const QHostAddress& address, quint16 port, Qt::ConnectionType type);
    virtual void callback_immediately(const CTask_FormData& req, bool handled);

    std::shared_ptr<KVNC::TcpReactor> getReactor() const { return _netcore; }

public slots:
    virtual void SlotRecvResponse_Async(CTask_FormData resp) = 0;
    virtual void SlotRecvRequest(CTask_FormData req);

protected:
    // Replaces the reactor by a new one of the owner's kind, its requests and responses connected
    // to the slots with type; not started. False when the kind is unknown.
    bool makeReactor(Qt::ConnectionType type);

    std::shared_ptr<KVNC::TcpReactor> _netcore;
    KVNT_TYPE _type;
    // Enters a route whose handler may run in the reactor's worker thread; before the reactor
    // is made.
    void addWorkerRoute(const QString& url, const RouteFunc& handler);
    // Stops the reactor's worker (a subclass whose worker routes use its members calls this
    // first in its destructor).
    void stopReactor();

    // Exact url (case-sensitive) to handler; subclasses enter their routes.
    QMap<QString, RouteFunc> _routeMap;
    // The urls of _routeMap answered in the worker thread.
    QSet<QString> _workerRoutes;

private:
    void logRequest(const CTask_FormData& req) const;
};

#endif // HTTPMANAGER_H
