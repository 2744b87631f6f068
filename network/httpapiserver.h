#ifndef HTTPAPISERVER_H
#define HTTPAPISERVER_H

#include <QHostAddress>
#include <QObject>

class QTcpServer;

// HTTP JSON API server of the monitor. For now it only holds its port open; the routes and the
// subscriber push come with their own change.
class HttpApiServer : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 10100;

    explicit HttpApiServer(QObject* parent = nullptr);
    ~HttpApiServer() override;

    // Starts listening on address and port (0: any free port). Returns false, with one log line,
    // when the port cannot be bound.
    bool startReactor(const QHostAddress& address, quint16 port = kDefaultPort,
                      Qt::ConnectionType type = Qt::AutoConnection);

    bool isListening() const;
    // The bound port, 0 while not listening.
    quint16 serverPort() const;

private:
    QTcpServer* m_server = nullptr;
};

#endif // HTTPAPISERVER_H
