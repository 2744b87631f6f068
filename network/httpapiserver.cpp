#include "httpapiserver.h"

#include <QTcpServer>
#include <QTcpSocket>

HttpApiServer::HttpApiServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    // Until the routes are served, a client is taken and closed again.
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->disconnectFromHost();
            socket->deleteLater();
        }
    });
}

HttpApiServer::~HttpApiServer() = default;

bool HttpApiServer::startReactor(const QHostAddress& address, quint16 port, Qt::ConnectionType)
{
    if (m_server->isListening())
        m_server->close();
    if (!m_server->listen(address, port)) {
        qWarning("kvnbug: http api server cannot listen on port %u: %s", unsigned(port),
                 qUtf8Printable(m_server->errorString()));
        return false;
    }
    qInfo("kvnbug: http api server listens on port %u", unsigned(m_server->serverPort()));
    return true;
}

bool HttpApiServer::isListening() const
{
    return m_server->isListening();
}

quint16 HttpApiServer::serverPort() const
{
    return m_server->isListening() ? m_server->serverPort() : 0;
}
