#include "modbusserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

ModbusServer::ModbusServer(quint16 port, QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    if (!m_server->listen(QHostAddress::Any, port)) {
        qWarning("kvnbug: modbus server cannot listen on port %u: %s", unsigned(port),
                 qUtf8Printable(m_server->errorString()));
        return;
    }
    // Until the register protocol is served, a client is taken and closed again.
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->disconnectFromHost();
            socket->deleteLater();
        }
    });
    qInfo("kvnbug: modbus server listens on port %u", unsigned(m_server->serverPort()));
}

ModbusServer::~ModbusServer() = default;

bool ModbusServer::isListening() const
{
    return m_server->isListening();
}

quint16 ModbusServer::serverPort() const
{
    return m_server->isListening() ? m_server->serverPort() : 0;
}
