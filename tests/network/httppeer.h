#ifndef HTTPPEER_H
#define HTTPPEER_H

// The other side of the HTTP JSON API in tests: a client exchange on one connection, and a
// subscriber that listens for pushes and may answer them. Both run in the test's thread and wait
// with its event loop turning.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>

namespace httppeer {

// Turns the event loop until done() or the time is up.
inline bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Objects that deleteLater() themselves go as they would in the program's event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(200);
    }
    return true;
}

// One message of the framing: its header lines and its body.
struct Message
{
    QByteArray head;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    // The value of a header line, empty when missing.
    QByteArray header(const QByteArray& name) const
    {
        for (const QByteArray& line : head.split('\n')) {
            if (line.startsWith(name + ":"))
                return line.mid(name.size() + 1).trimmed();
        }
        return QByteArray();
    }
    QByteArray startLine() const { return head.left(head.indexOf("\r\n")); }
};

// Takes one whole message off the front of buffer into out; false while it is incomplete.
inline bool takeMessage(QByteArray& buffer, Message* out)
{
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    Message m;
    m.head = buffer.left(end);
    const int length = m.header("Content-Length").toInt();
    if (buffer.size() < end + 4 + length)
        return false;
    m.body = buffer.mid(end + 4, length);
    buffer.remove(0, end + 4 + length);
    *out = m;
    return true;
}

inline QByteArray request(const QByteArray& url, const QByteArray& uuid, const QByteArray& body)
{
    return "POST " + url + " HTTP/1.1\r\nUser-Agent: " + uuid +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
           body;
}

// A client connection to the API.
class Client
{
public:
    explicit Client(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        waitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray& url, const QByteArray& uuid, const QByteArray& body = "{}")
    {
        socket.write(request(url, uuid, body));
        socket.flush();
    }
    // The next reply; false when none came within ms.
    bool next(Message* out, int ms = 10000)
    {
        return waitFor(
            [&] {
                buffer += socket.readAll();
                return takeMessage(buffer, out);
            },
            ms);
    }
    bool call(const QByteArray& url, const QByteArray& body, Message* out)
    {
        send(url, "task-" + QByteArray::number(++counter), body);
        return next(out);
    }

    QTcpSocket socket;
    QByteArray buffer;
    int counter = 0;
};

// A subscriber: collects the requests pushed to it and answers each with answer (nothing when
// empty; the answer carries the request's task id).
class Subscriber
{
public:
    Subscriber()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++connections;
                auto* buffer = new QByteArray;
                QObject::connect(s, &QObject::destroyed, [buffer] { delete buffer; });
                QObject::connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
                QObject::connect(s, &QIODevice::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    Message m;
                    while (takeMessage(*buffer, &m)) {
                        received << m;
                        if (!answer.isEmpty())
                            s->write("HTTP/1.1 200 OK\r\nUser-Agent: " + m.header("User-Agent") +
                                     "\r\nContent-Type: application/json\r\nContent-Length: " +
                                     QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
                    }
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QByteArray answer;
    QList<Message> received;
    int connections = 0;
};

} // namespace httppeer

#endif // HTTPPEER_H
