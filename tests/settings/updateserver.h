#ifndef UPDATESERVER_H
#define UPDATESERVER_H

// The tests' own update server: HTTP/1.1 on 127.0.0.1:10440 (the port is fixed, so the test
// programs run in network namespaces of their own, netnamespace.h), answered from a table of
// paths by a thread of its own, one connection after the other. A body's end is marked by its
// Content-Length, by the chunked coding or only by the close of the connection; a path may answer
// with less than its announced length or without its last chunk (the connection then closes), and
// the whole server may stay silent:
// it takes connections and never answers. The answer to one path can be held until the test
// releases it.

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

class UpdateServer
{
public:
    // How the end of a body is marked: its Content-Length, the chunked coding's last chunk, or
    // only the close of the connection.
    enum Framing { Length, Chunked, Close };

    struct Reply {
        QByteArray body;
        int status = 200;
        qint64 announced = -1; // Content-Length sent; -1: the body's length
        Framing framing = Length;
        bool cut = false;      // Chunked: the connection closes before the last chunk
    };

    explicit UpdateServer(quint16 port = 10440)
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listening = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::listen(listener, 16) == 0;
        if (listening)
            worker = std::thread([this] { serve(); });
    }

    ~UpdateServer()
    {
        stop = true;
        if (worker.joinable())
            worker.join();
        for (const int fd : held)
            ::close(fd);
        ::close(listener);
    }

    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    bool isListening() const { return listening; }

    void set(const QByteArray& path, const Reply& reply)
    {
        QMutexLocker lock(&mutex);
        replies[path] = reply;
    }
    void set(const QByteArray& path, const QByteArray& body) { set(path, Reply{body, 200, -1}); }

    // Takes connections and never answers them.
    void setSilent(bool on) { silent = on; }

    // The answer to `path` waits until release() is called.
    void hold(const QByteArray& path)
    {
        QMutexLocker lock(&mutex);
        heldPath = path;
        released = false;
    }
    void release() { released = true; }

    // The paths asked for, in order.
    QList<QByteArray> requests() const
    {
        QMutexLocker lock(&mutex);
        return asked;
    }

    // A directory listing in the server's format: names ending in "/" are folders, listed as
    // the name, then "/" and a blank outside the link (a text of blanks alone between two
    // elements does not count as text), the others files with date and size.
    static QByteArray listing(const QByteArray& path, const QList<QByteArray>& entries)
    {
        QByteArray page = "<html>\r\n<head><title>Index of " + path + "</title></head>\r\n<body>\r\n<h1>Index of " +
                          path + "</h1><hr><pre><a href=\"../\">../</a>\r\n";
        for (const QByteArray& entry : entries) {
            if (entry.endsWith('/'))
                page += "<a href=\"" + entry + "\">" + entry.chopped(1) + "</a>/ \r\n";
            else
                page += "<a href=\"" + entry + "\">" + entry + "</a>       12-Dec-2026 10:00     4096\r\n";
        }
        return page + "</pre><hr></body>\r\n</html>\r\n";
    }

    // The text of a "<package>.sha256" file for `data`.
    static QByteArray sha256File(const QByteArray& data, const QByteArray& name)
    {
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "  " + name + "\n";
    }

private:
    void serve()
    {
        while (!stop) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            if (silent) {
                held.push_back(fd);
                continue;
            }
            answer(fd);
            ::close(fd);
        }
    }

    void answer(int fd)
    {
        QByteArray request;
        while (!request.contains("\r\n\r\n") && !stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            request.append(buffer, int(n));
        }
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray path = words.value(1);
        Reply reply{"not found", 404, -1};
        bool wait = false;
        {
            QMutexLocker lock(&mutex);
            asked << path;
            if (replies.contains(path))
                reply = replies.value(path);
            wait = path == heldPath;
        }
        while (wait && !released && !stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const qint64 length = reply.announced >= 0 ? reply.announced : reply.body.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status == 200 ? " OK" : " Not Found") +
                          "\r\nContent-Type: application/octet-stream\r\n";
        QByteArray body = reply.body;
        switch (reply.framing) {
        case Length:
            head += "Content-Length: " + QByteArray::number(length) + "\r\n";
            break;
        case Chunked:
            head += "Transfer-Encoding: chunked\r\n";
            body = chunked(reply.body, reply.cut);
            break;
        case Close:
            break;
        }
        send(fd, head + "Connection: close\r\n\r\n" + body);
    }

    // The body in chunks of at most 16 KiB, with the last (empty) chunk unless cut.
    static QByteArray chunked(const QByteArray& data, bool cut)
    {
        QByteArray coded;
        for (int at = 0; at < data.size(); at += 16384) {
            const QByteArray part = data.mid(at, 16384);
            coded += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
        }
        return cut ? coded : coded + "0\r\n\r\n";
    }

    static void send(int fd, const QByteArray& data)
    {
        qint64 sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }

    int listener = -1;
    bool listening = false;
    std::atomic<bool> stop{false};
    std::atomic<bool> silent{false};
    std::atomic<bool> released{true};
    QByteArray heldPath;
    std::vector<int> held;
    std::thread worker;
    mutable QMutex mutex;
    QMap<QByteArray, Reply> replies;
    QList<QByteArray> asked;
};

#endif // UPDATESERVER_H
