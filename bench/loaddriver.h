#ifndef LOADDRIVER_H
#define LOADDRIVER_H

// Load for the benchmarks of request/reply servers: many connections, each sending its request
// again as soon as the whole reply is in, and a bare QTcpServer that answers HTTP-framed requests
// with fixed bytes, to compare a server with.

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

// A plain server: finds each request by its header end and Content-Length and
// writes the prepared reply.
class BareServer : public QObject
{
public:
    explicit BareServer(const QByteArray& reply) : reply_(reply)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                auto* buffer = new QByteArray;
                connect(s, &QObject::destroyed, [buffer]() { delete buffer; });
                connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QIODevice::readyRead, s, [this, s, buffer]() {
                    buffer->append(s->readAll());
                    for (;;) {
                        const int end = buffer->indexOf("\r\n\r\n");
                        if (end < 0)
                            break;
                        const int at = buffer->indexOf("Content-Length:");
                        int length = 0;
                        if (at >= 0 && at < end)
                            length = buffer->mid(at + 15, buffer->indexOf("\r\n", at) - at - 15).trimmed().toInt();
                        if (buffer->size() < end + 4 + length)
                            break;
                        buffer->remove(0, end + 4 + length);
                        s->write(reply_);
                    }
                });
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
    QByteArray reply_;
};

// `conns` connections, each sending the request again as soon as the whole
// reply is in, for `ms` milliseconds; returns the replies received.
inline qint64 drive(quint16 port, int conns, int ms, const QByteArray& request, int replySize)
{
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    std::vector<int> fds(size_t(conns), -1);
    std::vector<int> pending(size_t(conns), 0);
    for (int i = 0; i < conns; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
            ::close(fd);
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        epoll_event ev {};
        ev.events = EPOLLIN;
        ev.data.u32 = uint32_t(i);
        ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
        fds[size_t(i)] = fd;
        ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    }
    qint64 done = 0;
    std::vector<char> buf(1 << 16);
    std::vector<epoll_event> evs(256);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const int n = ::epoll_wait(ep, evs.data(), int(evs.size()), 50);
        for (int e = 0; e < n; ++e) {
            const size_t i = evs[size_t(e)].data.u32;
            for (;;) {
                const ssize_t k = ::recv(fds[i], buf.data(), buf.size(), 0);
                if (k <= 0)
                    break;
                pending[i] += int(k);
            }
            while (pending[i] >= replySize) {
                pending[i] -= replySize;
                ++done;
                ::send(fds[i], request.constData(), size_t(request.size()), MSG_NOSIGNAL);
            }
        }
    }
    for (int fd : fds) {
        if (fd >= 0)
            ::close(fd);
    }
    ::close(ep);
    return done;
}

// Runs the load of `drive` against `port` from a thread of its own while this thread serves its
// event loop; the replies per second.
inline double exchangesPerSecond(quint16 port, int conns, int ms, const QByteArray& request, int replySize)
{
    std::atomic<qint64> done {-1};
    std::thread load([&]() { done = drive(port, conns, ms, request, replySize); });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (done.load() >= 0)
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    load.join();
    return double(done.load()) * 1000.0 / ms;
}

#endif // LOADDRIVER_H
