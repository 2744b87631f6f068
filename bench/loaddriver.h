#ifndef LOADDRIVER_H
#define LOADDRIVER_H

// Load for the benchmarks of request/reply servers: many connections, each sending its request
// again as soon as the whole reply is in, and a bare QTcpServer that answers HTTP-framed requests
// with fixed bytes, to compare a server with. Flood keeps that load on a running program's ports
// from a thread of its own, its replies framed as they come (their sizes may change).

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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// Length of the whole HTTP-framed message at the head of b (header and the body its
// Content-Length announces), 0 while incomplete.
inline int httpMessageLength(const QByteArray& b)
{
    const int end = b.indexOf("\r\n\r\n");
    if (end < 0)
        return 0;
    const int at = b.indexOf("Content-Length:");
    int length = 0;
    if (at >= 0 && at < end)
        length = b.mid(at + 15, b.indexOf("\r\n", at) - at - 15).trimmed().toInt();
    return b.size() >= end + 4 + length ? end + 4 + length : 0;
}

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
                    while (const int length = httpMessageLength(*buffer)) {
                        buffer->remove(0, length);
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

// A non-blocking TCP connection without delay to port of this computer, or -1.
inline int connectLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// `conns` connections, each sending the request again as soon as the whole
// reply is in, for `ms` milliseconds; returns the replies received.
inline qint64 drive(quint16 port, int conns, int ms, const QByteArray& request, int replySize)
{
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    std::vector<int> fds(size_t(conns), -1);
    std::vector<int> pending(size_t(conns), 0);
    for (int i = 0; i < conns; ++i) {
        const int fd = connectLoopback(port);
        if (fd < 0)
            continue;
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

// Length of the whole Modbus TCP frame at the head of b (by its MBAP length), 0 while incomplete.
inline int mbapFrameLength(const QByteArray& b)
{
    if (b.size() < 6)
        return 0;
    const int length = 6 + ((uchar(b[4]) << 8) | uchar(b[5]));
    return b.size() >= length ? length : 0;
}

// Connections to ports of this computer that each send their request again as soon as the whole
// reply is in, from a thread of their own, until the object goes.
class Flood
{
public:
    struct Target
    {
        quint16 port;
        int conns;
        QByteArray request;
        std::function<int(const QByteArray&)> replyLength; // see httpMessageLength
    };

    explicit Flood(std::vector<Target> targets) : targets_(std::move(targets)), replies_(targets_.size())
    {
        for (auto& r : replies_)
            r = 0;
        thread_ = std::thread([this] { run(); });
    }
    ~Flood()
    {
        stop_ = true;
        thread_.join();
    }
    // Whole replies received from target i so far.
    qint64 replies(size_t i) const { return replies_[i].load(); }

private:
    struct Conn
    {
        int fd = -1;
        size_t target = 0;
        QByteArray in;
    };

    void run()
    {
        const int ep = epoll_create1(EPOLL_CLOEXEC);
        std::vector<Conn> conns;
        for (size_t t = 0; t < targets_.size(); ++t) {
            for (int i = 0; i < targets_[t].conns; ++i) {
                const int fd = connectLoopback(targets_[t].port);
                if (fd < 0)
                    continue;
                Conn c;
                c.fd = fd;
                c.target = t;
                conns.push_back(c);
            }
        }
        for (size_t i = 0; i < conns.size(); ++i) {
            epoll_event ev {};
            ev.events = EPOLLIN;
            ev.data.u64 = i;
            ::epoll_ctl(ep, EPOLL_CTL_ADD, conns[i].fd, &ev);
            const QByteArray& request = targets_[conns[i].target].request;
            ::send(conns[i].fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        }
        std::vector<char> buf(1 << 16);
        std::vector<epoll_event> evs(256);
        while (!stop_) {
            const int n = ::epoll_wait(ep, evs.data(), int(evs.size()), 50);
            for (int e = 0; e < n; ++e) {
                Conn& c = conns[size_t(evs[size_t(e)].data.u64)];
                const Target& t = targets_[c.target];
                for (;;) {
                    const ssize_t k = ::recv(c.fd, buf.data(), buf.size(), 0);
                    if (k <= 0)
                        break;
                    c.in.append(buf.data(), int(k));
                }
                while (const int length = t.replyLength(c.in)) {
                    c.in.remove(0, length);
                    ++replies_[c.target];
                    ::send(c.fd, t.request.constData(), size_t(t.request.size()), MSG_NOSIGNAL);
                }
            }
        }
        for (const Conn& c : conns)
            ::close(c.fd);
        ::close(ep);
    }

    std::vector<Target> targets_;
    std::vector<std::atomic<qint64>> replies_;
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

// One connection to port of this computer that sends its request again pauseMs after each whole
// reply, from a thread of its own, and keeps every wait for a reply once warmUpMs have passed (the
// first exchanges meet the set-up of the connection and what a program that has just come up still
// does): with a request that the server answers in its GUI thread, the longest wait is the longest
// time that thread turned no events (to within the pause and one exchange, which a run without
// disturbance shows).
class ReplyWaitProbe
{
public:
    ReplyWaitProbe(quint16 port, const QByteArray& request, int pauseMs, int warmUpMs)
        : port_(port), request_(request), pauseMs_(pauseMs), warmUpMs_(warmUpMs)
    {
        thread_ = std::thread([this] { run(); });
    }
    ~ReplyWaitProbe() { stop(); }
    // Ends the probe; the waits stay.
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // After stop: the waits for the replies in ms, longest first.
    std::vector<double> waitsMs() const
    {
        std::vector<double> out(waitsUs_.begin(), waitsUs_.end());
        for (double& w : out)
            w /= 1000.0;
        std::sort(out.begin(), out.end(), std::greater<double>());
        return out;
    }

private:
    void run()
    {
        const int fd = connectLoopback(port_);
        if (fd < 0)
            return;
        const int ep = epoll_create1(EPOLL_CLOEXEC);
        epoll_event ev {};
        ev.events = EPOLLIN;
        ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
        std::vector<char> buf(1 << 16);
        QByteArray in;
        QElapsedTimer sent, running;
        running.start();
        while (!stop_) {
            sent.start();
            if (::send(fd, request_.constData(), size_t(request_.size()), MSG_NOSIGNAL) != request_.size())
                break;
            bool whole = false;
            while (!whole && !stop_) {
                epoll_event got {};
                if (::epoll_wait(ep, &got, 1, 50) <= 0)
                    continue;
                for (;;) {
                    const ssize_t k = ::recv(fd, buf.data(), buf.size(), 0);
                    if (k <= 0)
                        break;
                    in.append(buf.data(), int(k));
                }
                if (const int length = httpMessageLength(in)) {
                    in.remove(0, length);
                    whole = true;
                }
            }
            if (!whole)
                break;
            if (running.elapsed() >= warmUpMs_)
                waitsUs_.push_back(sent.nsecsElapsed() / 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
        }
        ::close(ep);
        ::close(fd);
    }

    quint16 port_;
    QByteArray request_;
    int pauseMs_;
    int warmUpMs_;
    std::vector<qint64> waitsUs_; // the probe's thread until stop
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

#endif // LOADDRIVER_H
