#ifndef TCPMANAGER_H
#define TCPMANAGER_H

#include <QHostAddress>
#include <QObject>

#include <memory>

#include "NetCore/ctask_formdata.h"
#include "NetCore/tcpreactor.h"

// Base of the message-level TCP clients (monitoring link, camera control
// client): owns one reactor, (re)creates and starts it on demand, and receives
// its requests and asynchronous responses through two slots of the subclass.
class TcpManager : public QObject
{
    Q_OBJECT
public:
    explicit TcpManager(KVNT_TYPE type);
    ~TcpManager() override;

    virtual bool startReactor(const QHostAddress& address, quint16 port);
    virtual void reRecvMethod(Qt::ConnectionType respType, Qt::ConnectionType reqType);

    std::shared_ptr<KVNC::TcpReactor> getReactor() const { return _netcore; }

public slots:
    virtual void SlotRecvResponse_async(CTask_FormData resp) = 0;
    virtual void SlotRecvRequest(CTask_FormData req) = 0;

protected:
    std::shared_ptr<KVNC::TcpReactor> _netcore;
    KVNT_TYPE _type;
};

#endif // TCPMANAGER_H
