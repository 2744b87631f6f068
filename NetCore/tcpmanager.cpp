/*
 * Builds a client or server reactor by type and connects its signals to the subclass's slots
 * before starting it, so the first message already finds its receiver.
 */
#include "NetCore/tcpmanager.h"

#include <QDebug>

TcpManager::TcpManager(KVNT_TYPE type) : QObject(nullptr), _type(type) {}

TcpManager::~TcpManager()
{
    _netcore.reset();
}

bool TcpManager::startReactor(const QHostAddress& address, quint16 port)
{
    qInfo().noquote() << "kvnbug:" << "TcpManager::startReactor reset _netcore:" << _type;
    if (_type == 1) {
        _netcore.reset(); // the old reactor's worker ends before the new one starts
        _netcore = std::make_shared<KVNC::TcpCliReactor>();
    } else if (_type == 0) {
        _netcore.reset();
        _netcore = std::make_shared<KVNC::TcpServReactor>();
    }
    // A type other than 0 or 1 creates nothing: an existing reactor is restarted, and without one
    // the start fails.
    if (!_netcore)
        return false;
    reRecvMethod(Qt::AutoConnection, Qt::AutoConnection);
    const bool ok = _netcore->reAction(address, port);
    qInfo().noquote() << "kvnbug:" << "TcpManager::startReactor reAction:" << (ok ? "true" : "false");
    return ok;
}

void TcpManager::reRecvMethod(Qt::ConnectionType respType, Qt::ConnectionType reqType)
{
    if (!_netcore)
        return;
    // Also cuts off a post_sync still waiting for its response.
    _netcore->blockAllRecvSIG();
    // blockAllRecvSIG leaves this signal connected; without the disconnect, a second call would
    // deliver each response twice.
    disconnect(_netcore.get(), &KVNC::TcpReactor::sigResponse_async, this, &TcpManager::SlotRecvResponse_async);
    connect(_netcore.get(), &KVNC::TcpReactor::sigResponse_async, this, &TcpManager::SlotRecvResponse_async, respType);
    connect(_netcore.get(), &KVNC::TcpReactor::sigRequest, this, &TcpManager::SlotRecvRequest, reqType);
}
