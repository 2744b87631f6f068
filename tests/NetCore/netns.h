#ifndef NETNS_H
#define NETNS_H

// Private networks for tests that need real interfaces (UDP broadcasts, interface tables, fixed
// ports). Nothing here touches the routes, addresses or clock of the machine the tests run on.
//
// A test program that uses them starts in namespaces of its own (netnamespace.h), where it is
// root over a network that holds only "lo":
//
//     int main(int argc, char** argv)
//     {
//         return NetNs::runTestsInOwnNamespaces(argc, argv);
//     }
//
// A PeerHost is a second network namespace, the "other computer": links made with addLink() join
// it to the test's namespace by veth pairs (several PeerHosts can share one Bridge, like devices
// on one switch). Programs run there with run()/start(), and test code that plays the peer
// itself takes sockets of that namespace from socket(). A VethPair gives the test's own
// namespace interfaces of its own.
//
//     NetNs::PeerHost camera;
//     ASSERT_TRUE(camera.addLink("mmapp0", "10.77.0.1/24", "mmcam0", "10.77.0.2/24")) << camera.error();
//     QProcess* sim = camera.start({MOULDMON_BUILD_DIR "/camsim", "--id", "CAM-1"});
//
// The namespaces go when their last process ends: the peer's holder and camsim end with the end
// of their standard input, that is with the test program, however it ends.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtGlobal>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "netnamespace.h"

namespace NetNs {

// The whole main of a test program that runs in namespaces of its own.
inline int runTestsInOwnNamespaces(int argc, char** argv)
{
    enterOwnNamespaces(argc, argv);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// True in a program that enterOwnNamespaces() has moved into namespaces of its own.
inline bool inside()
{
    return qgetenv("MOULDMON_TEST_OWN_NAMESPACES") == "1";
}

// Why tests that need the namespaces skip, or empty when they can run.
inline QString unavailableReason()
{
    return inside() ? QString() : QStringLiteral("not in a network namespace of its own (enterOwnNamespaces)");
}

// Runs argv in this namespace and waits up to 20 s. False when it could not start, did not end
// or failed; the program's output then goes to *error.
inline bool run(const QStringList& argv, QString* error = nullptr, QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(argv.first(), argv.mid(1));
    const bool ok = process.waitForStarted(10000) && process.waitForFinished(20000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    const QByteArray out = process.readAll();
    if (output)
        *output = out;
    if (!ok && error)
        *error = argv.join(' ') + ": " + QString::fromLocal8Bit(out).trimmed();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    return ok;
}

// Waits until the link's carrier is up (both ends of a veth pair up), at most 10 s.
inline bool waitLowerUp(const QStringList& ipPrefix, const QString& link)
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QByteArray out;
        if (run(ipPrefix + QStringList{"ip", "-o", "link", "show", "dev", link}, nullptr, &out) &&
            out.contains("LOWER_UP") && !out.contains("NO-CARRIER"))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// A veth pair with both ends in this namespace, without addresses (add them with NetNs::run),
// deleted with the object.
class VethPair
{
public:
    VethPair(const QString& a, const QString& b) : m_name(a)
    {
        m_ok = run({"ip", "link", "add", a, "type", "veth", "peer", "name", b}, &m_error);
    }
    ~VethPair() { run({"ip", "link", "del", m_name}); }
    VethPair(const VethPair&) = delete;
    VethPair& operator=(const VethPair&) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    QString m_name;
    QString m_error;
    bool m_ok = false;
};

// A bridge in this namespace with an address: a switch that several PeerHosts plug into.
class Bridge
{
public:
    Bridge(const QString& name, const QString& cidr) : m_name(name)
    {
        m_ok = run({"ip", "link", "add", name, "type", "bridge"}, &m_error) &&
               run({"ip", "addr", "add", cidr, "dev", name}, &m_error) &&
               run({"ip", "link", "set", name, "up"}, &m_error);
    }
    ~Bridge() { run({"ip", "link", "del", m_name}); }
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString name() const { return m_name; }

private:
    QString m_name;
    QString m_error;
    bool m_ok = false;
};

// Which network namespace a /proc/.../ns/net link stands for: the device and inode of the
// namespace it opens (its text names only the inode, and QFile::symLinkTarget prefixes the
// link's own folder to it). Invalid when it cannot be read (the process has gone).
struct NamespaceId
{
    dev_t dev = 0;
    ino_t ino = 0;
    bool valid() const { return ino != 0; }
    bool operator==(const NamespaceId& o) const { return dev == o.dev && ino == o.ino; }
};

inline NamespaceId networkNamespace(const QString& link)
{
    struct stat st;
    if (::stat(QFile::encodeName(link).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino};
}

// A second network namespace joined to the test's one by veth pairs.
class PeerHost
{
public:
    PeerHost()
    {
        if (!inside()) {
            m_error = unavailableReason();
            return;
        }
        // cat ends when its input does, with the test program at the latest.
        m_holder.start("unshare", {"-n", "--", "cat"});
        if (!m_holder.waitForStarted(10000)) {
            m_error = "unshare -n did not start";
            return;
        }
        m_pid = m_holder.processId();
        // The holder runs in our namespace until unshare has made its own: a link moved to it
        // before would stay here. Its namespace is another once its identity (the device and
        // inode of /proc/PID/ns/net) differs from ours.
        const NamespaceId own = networkNamespace("/proc/thread-self/ns/net");
        const QString theirs = QString("/proc/%1/ns/net").arg(m_pid);
        const auto apart = [&] {
            const NamespaceId peer = networkNamespace(theirs);
            return own.valid() && peer.valid() && !(peer == own);
        };
        const QDeadlineTimer deadline(10000);
        while (!apart() && !deadline.hasExpired())
            QThread::msleep(5);
        m_ok = apart() && NetNs::run(enter() + QStringList{"ip", "link", "set", "lo", "up"}, &m_error);
        if (!m_ok && m_error.isEmpty())
            m_error = "no network namespace for the peer";
    }

    ~PeerHost()
    {
        for (QProcess* process : qAsConst(m_started)) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
            delete process;
        }
        // Deleting one end deletes the pair; the names are free again at once.
        for (const QString& link : qAsConst(m_links))
            NetNs::run({"ip", "link", "del", link});
        if (m_holder.state() != QProcess::NotRunning) {
            m_holder.kill();
            m_holder.waitForFinished(5000);
        }
    }
    PeerHost(const PeerHost&) = delete;
    PeerHost& operator=(const PeerHost&) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    qint64 pid() const { return m_pid; }

    // A veth pair: near in the test's namespace with nearCidr (or, without an address, a port of
    // the bridge), far in the peer's with farCidr; both up, carrier on.
    bool addLink(const QString& nearName, const QString& nearCidr, const QString& farName,
                 const QString& farCidr, const Bridge* bridge = nullptr)
    {
        if (!m_ok)
            return false;
        if (!NetNs::run({"ip", "link", "add", nearName, "type", "veth", "peer", "name", farName, "netns",
                         QString::number(m_pid)},
                        &m_error))
            return false;
        m_links << nearName;
        const bool nearOk =
            (bridge ? NetNs::run({"ip", "link", "set", nearName, "master", bridge->name()}, &m_error)
                    : NetNs::run({"ip", "addr", "add", nearCidr, "dev", nearName}, &m_error)) &&
            NetNs::run({"ip", "link", "set", nearName, "up"}, &m_error);
        return nearOk && run({"ip", "addr", "add", farCidr, "dev", farName}, &m_error) &&
               run({"ip", "link", "set", farName, "up"}, &m_error) && waitLowerUp({}, nearName) &&
               waitLowerUp(enter(), farName);
    }

    // Runs argv in the peer's namespace and waits (see NetNs::run).
    bool run(const QStringList& argv, QString* error = nullptr, QByteArray* output = nullptr)
    {
        return m_ok && NetNs::run(enter() + argv, error, output);
    }

    // Starts argv in the peer's namespace with the given environment (default: the test's).
    // The PeerHost ends it (SIGTERM, then SIGKILL) when it goes.
    QProcess* start(const QStringList& argv,
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        auto* process = new QProcess;
        m_started << process;
        process->setProcessEnvironment(env);
        const QStringList all = enter() + argv;
        process->start(all.first(), all.mid(1));
        return process;
    }

    // A socket (AF_INET, type) of the peer's namespace, for test code that plays the peer. The
    // caller closes it. -1 on failure.
    int socket(int type) const
    {
        if (!m_ok)
            return -1;
        const int own = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const int peer = open(QString("/proc/%1/ns/net").arg(m_pid).toLatin1().constData(), O_RDONLY | O_CLOEXEC);
        int fd = -1;
        if (own >= 0 && peer >= 0 && setns(peer, CLONE_NEWNET) == 0) {
            fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
            if (setns(own, CLONE_NEWNET) != 0)
                qFatal("cannot return to the test's network namespace");
        }
        if (own >= 0)
            close(own);
        if (peer >= 0)
            close(peer);
        return fd;
    }

    // nsenter prefix that runs a program in the peer's namespace.
    QStringList enter() const { return {"nsenter", "-t", QString::number(m_pid), "-n", "--"}; }

private:
    QProcess m_holder;
    qint64 m_pid = 0;
    bool m_ok = false;
    QString m_error;
    QStringList m_links;
    QList<QProcess*> m_started;
};

// ---- Plain UDP endpoints for test code that plays a peer ----

// A descriptor closed when the object goes (or is given another one).
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() { reset(-1); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void reset(int f)
    {
        if (fd >= 0)
            close(fd);
        fd = f;
    }
};

// Binds fd (a socket from PeerHost::socket, or ::socket here) to ip:port with broadcast allowed.
inline bool bindUdp(int fd, const char* ip, quint16 port)
{
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = inet_addr(ip);
    addr.sin_port = htons(port);
    return bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

// A UDP socket of this namespace bound to ip:port, or -1.
inline int udpSocket(const char* ip, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && !bindUdp(fd, ip, port)) {
        close(fd);
        return -1;
    }
    return fd;
}

inline bool sendUdp(int fd, const char* ip, quint16 port, const QByteArray& data)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = inet_addr(ip);
    addr.sin_port = htons(port);
    return sendto(fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<sockaddr*>(&addr),
                  sizeof addr) == data.size();
}

// One datagram received on fd within ms milliseconds; false when none came.
inline bool receiveUdp(int fd, int ms, QByteArray& data, sockaddr_in* from = nullptr)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0)
        return false;
    char buffer[65536];
    sockaddr_in sender{};
    socklen_t len = sizeof sender;
    const ssize_t got = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &len);
    if (got < 0)
        return false;
    data = QByteArray(buffer, int(got));
    if (from)
        *from = sender;
    return true;
}

// A bound UDP socket that keeps every datagram it receives, on a thread of its own, so that the
// test thread stays free to run the event loop of the code under test:
//
//     NetNs::UdpRecorder camera(&peer, "10.77.0.2", 10412);
//     camera.setResponder([&](const NetNs::Received& d) { camera.send(d.from, 10411, "<C;3;CAM1>"); });
//     ASSERT_TRUE(camera.waitFor([](const NetNs::Received& d) { return d.data.startsWith("<S;3;"); }));
struct Received {
    QByteArray data;
    QByteArray from;   // sender's dotted address
    quint16 fromPort = 0;
    qint64 stampUs = 0; // when the kernel took it in, µs since the epoch
};

// A matcher for UdpRecorder::waitFor and matching: datagrams that begin with prefix.
inline std::function<bool(const Received&)> startsWith(const QByteArray& prefix)
{
    return [prefix](const Received& d) { return d.data.startsWith(prefix); };
}

// An IPv4 socket address, for calling a receive handler directly.
inline sockaddr_in address(const char* ip, quint16 port = 40000)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr(ip);
    a.sin_port = htons(port);
    return a;
}

class UdpRecorder
{
public:
    // On host (or in this namespace for nullptr), bound to ip:port with broadcast allowed.
    UdpRecorder(const PeerHost* host, const char* ip, quint16 port)
    {
        m_fd.reset(host ? host->socket(SOCK_DGRAM) : ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        const int on = 1;
        m_ok = m_fd.fd >= 0 && setsockopt(m_fd.fd, SOL_SOCKET, SO_TIMESTAMP, &on, sizeof on) == 0 &&
               bindUdp(m_fd.fd, ip, port);
        if (m_ok)
            m_thread = std::thread([this] { loop(); });
    }
    ~UdpRecorder()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    UdpRecorder(const UdpRecorder&) = delete;
    UdpRecorder& operator=(const UdpRecorder&) = delete;

    bool ok() const { return m_ok; }

    // Called on the recorder's thread for every datagram, after it was kept.
    void setResponder(std::function<void(const Received&)> responder)
    {
        QMutexLocker locker(&m_mutex);
        m_responder = std::move(responder);
    }

    bool send(const char* ip, quint16 port, const QByteArray& data) const { return sendUdp(m_fd.fd, ip, port, data); }
    bool send(const QByteArray& ip, quint16 port, const QByteArray& data) const
    {
        return send(ip.constData(), port, data);
    }

    QList<Received> all() const
    {
        QMutexLocker locker(&m_mutex);
        return m_received;
    }
    QList<Received> matching(const std::function<bool(const Received&)>& match) const
    {
        QList<Received> out;
        for (const Received& d : all()) {
            if (match(d))
                out << d;
        }
        return out;
    }
    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_received.clear();
    }

    // Processes this thread's events until a datagram that matches has arrived (up to ms); the
    // first such datagram goes to *out.
    bool waitFor(const std::function<bool(const Received&)>& match, Received* out = nullptr, int ms = 20000) const
    {
        const QDeadlineTimer deadline(ms);
        do {
            const QList<Received> found = matching(match);
            if (!found.isEmpty()) {
                if (out)
                    *out = found.first();
                return true;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        } while (!deadline.hasExpired());
        return false;
    }
    bool waitFor(const QByteArray& exact, Received* out = nullptr, int ms = 20000) const
    {
        return waitFor([&](const Received& d) { return d.data == exact; }, out, ms);
    }

    // Processes this thread's events for ms, for checks that something does not arrive.
    static void settle(int ms)
    {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
    }

private:
    void loop()
    {
        while (!m_stop) {
            pollfd p{m_fd.fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            char buffer[65536];
            sockaddr_in sender{};
            char control[CMSG_SPACE(sizeof(timeval))];
            iovec io{buffer, sizeof buffer};
            msghdr msg{};
            msg.msg_name = &sender;
            msg.msg_namelen = sizeof sender;
            msg.msg_iov = &io;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            const ssize_t got = recvmsg(m_fd.fd, &msg, 0);
            if (got < 0)
                continue;
            Received d;
            d.data = QByteArray(buffer, int(got));
            d.from = QByteArray(inet_ntoa(sender.sin_addr));
            d.fromPort = ntohs(sender.sin_port);
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMP) {
                    timeval tv;
                    memcpy(&tv, CMSG_DATA(c), sizeof tv);
                    d.stampUs = qint64(tv.tv_sec) * 1000000 + tv.tv_usec;
                }
            }
            std::function<void(const Received&)> responder;
            {
                QMutexLocker locker(&m_mutex);
                m_received << d;
                responder = m_responder;
            }
            if (responder)
                responder(d);
        }
    }

    Fd m_fd;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_mutex;
    QList<Received> m_received;
    std::function<void(const Received&)> m_responder;
    std::thread m_thread;
};

} // namespace NetNs

#endif // NETNS_H
