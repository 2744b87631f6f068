/*
 * Provides the interface table, a listen loop and sending with an optional wait for an answer.
 * addListen binds a socket, adds it to listenSockets and starts Slot_StartListen on a one-thread
 * pool; the loop polls the sockets and passes datagrams to AnalysisRecvMessage. The base version
 * of that method emits sig_sync_send_core, which is what ends a wait in send_core. listenMutex
 * guards the socket list and the loop's future, and the atomic listening flag asks the loop to
 * end. Sockets may be closed only once the loop has ended, the order closeListen keeps.
 */
#include "NetCore/udp_core.h"

#include <QDebug>
#include <QEventLoop>
#include <QMetaObject>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "NetCore/publictools_2.h"
#include "NetCore/zrp_broadcastsocket.h"

namespace {

// The bytes before the first zero byte.
QByteArray untilZero(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

QString endpointText(const sockaddr_in& addr)
{
    return nint2string(addr.sin_addr.s_addr) + QLatin1Char('/') + QString::number(ntohs(addr.sin_port));
}

sockaddr_in boundAddress(int fd)
{
    // Stays all zero when there is no usable descriptor, so the log then shows port 0.
    sockaddr_in self{};
    socklen_t len = sizeof self;
    if (fd > 0)
        getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len);
    return self;
}

} // namespace

UDP_Core::UDP_Core(QObject* parent) : QObject(parent)
{
    // Queued calls look argument types up by name at run time; without this, the queued
    // AnalysisRecvMessage call could not carry a sockaddr_in.
    qRegisterMetaType<sockaddr_in>("sockaddr_in");
    qRegisterMetaType<std::string>("std::string");
    // With one thread, a newly started loop waits until the former one has returned, so two loops
    // never read the same sockets at once.
    listenPool.setMaxThreadCount(1);

    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        if (iface.name() == QLatin1String("lo"))
            continue;
        NetBase base;
        // Interfaces that share a MAC share a key, and the one read last stays in the table.
        if (readNetBase(iface.name(), base))
            netBases.insert(base.mac, base);
    }
}

bool UDP_Core::readNetBase(const QString& name, NetBase& base)
{
    QByteArray ifname = name.toLatin1();
    char addr[32] = {};
    char mask[32] = {};
    char gateway[32] = "0.0.0.0";
    char mac[32] = {};
    const int rc = GetIfAddr(ifname.data(), addr, mask, gateway, mac);
    // -8: no default route anywhere. The interface is usable all the same (an isolated camera
    // network has no gateway); its gateway reads 0.0.0.0.
    if (rc < 0 && rc != -8)
        return false;
    // base is written only from here on, so a failed read leaves the caller's record as it was.
    base.name = name;
    base.ipv4 = QString::fromLatin1(addr);
    base.netmask = QString::fromLatin1(mask);
    base.gateway = QString::fromLatin1(gateway);
    base.mac = QString::fromLatin1(mac);
    return true;
}

UDP_Core::~UDP_Core()
{
    closeListen();
}

void UDP_Core::closeListen()
{
    // The loop stops first, so that it never polls a descriptor that is closed and reused.
    stopListen();
    QMutexLocker locker(&listenMutex);
    for (int fd : qAsConst(listenSockets)) {
        if (fd > 0)
            close(fd);
    }
    // Emptied so that a second call, such as the destructor's, does not close descriptor numbers
    // that may by then belong to something else.
    listenSockets.clear();
}

ZRP_INTER_ERROR UDP_Core::addListen(std::string ip, int port)
{
    qDebug() << "listen:" << ip.c_str() << "/" << port;
    // Set before the loop can start, because Slot_StartListen returns at once when it finds the
    // flag false.
    listening = true;

    // Not handed down to programs the process starts: a child that outlives this endpoint would
    // keep its port bound, and the next endpoint on it would hear nothing.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return ZRP_ERR_BROADCAST_OPT;
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        close(fd);
        return ZRP_ERR_BROADCAST_OPT;
    }
    // poll may report a datagram that recvfrom then does not get, for instance one with a bad
    // checksum. A blocking socket would hang the loop there, and stopListen with it.
    if (set_socket_nonblock(fd) == -1) {
        close(fd);
        return ZRP_ERR_NONBLOCK;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = inet_addr(ip.c_str());
    local.sin_port = htons(static_cast<uint16_t>(port));
    // The cast above keeps only 16 bits: 69492 would turn into 3956. The range check refuses such
    // a port before bind is tried.
    if (port < 0 || port > 0xFFFF || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        close(fd);
        return ZRP_ERR_BIND;
    }
    {
        // A running loop copies the list on each round, so it takes up the new socket within about
        // 200 ms without a restart.
        QMutexLocker locker(&listenMutex);
        listenSockets.append(fd);
        if (!listenFuture.isRunning())
            listenFuture = QtConcurrent::run(&listenPool, [this] { Slot_StartListen(); });
    }
    return ZRP_OK;
}

void UDP_Core::addListenOnInterfaces(int port, bool withBroadcast)
{
    const QMap<QString, NetBase> table = netBases;
    for (const NetBase& base : table) {
        qDebug().noquote() << base.name << ":" << base.ipv4 << base.netmask;
        addListen(base.ipv4.toStdString(), port);
        const QString broadcast = getSubNetBroadcast(base.ipv4, base.netmask);
        if (withBroadcast && !broadcast.isEmpty())
            addListen(broadcast.toStdString(), port);
    }
}

// Returns once the loop has ended, which can take one poll timeout plus the datagrams in hand. It
// must not be called from the listen thread, for instance by a handler under directAnalysis, as
// the loop would wait for itself.
void UDP_Core::stopListen()
{
    listening = false;
    QFuture<void> future;
    {
        // Only the copy is made under the lock: the loop takes the same mutex on each round, so
        // waiting while holding it would deadlock. A future that was never started counts as
        // finished.
        QMutexLocker locker(&listenMutex);
        future = listenFuture;
    }
    future.waitForFinished();
}

void UDP_Core::Slot_StartListen()
{
    std::vector<pollfd> fds;
    while (listening) {
        QList<int> sockets;
        {
            QMutexLocker locker(&listenMutex);
            sockets = listenSockets;
        }
        // Without sockets the loop ends instead of spinning; a later addListen starts it again.
        if (sockets.isEmpty()) {
            listening = false;
            break;
        }
        fds.clear();
        for (int fd : qAsConst(sockets)) {
            if (fd > 0)
                fds.push_back(pollfd{fd, POLLIN, 0});
        }
        // The timeout bounds how late a cleared flag or a new socket is noticed. Timeouts and
        // interrupted polls both go back to the flag test.
        if (poll(fds.data(), fds.size(), 200) <= 0)
            continue;
        for (const pollfd& p : fds) {
            if (!(p.revents & POLLIN))
                continue;
            const sockaddr_in self = boundAddress(p.fd);
            char buffer[RecvBlockSize];
            sockaddr_in sender{};
            socklen_t senderLen = sizeof sender;
            // A datagram longer than the buffer is cut to 2048 bytes and its rest is lost.
            const ssize_t got = recvfrom(p.fd, buffer, sizeof buffer, 0,
                                         reinterpret_cast<sockaddr*>(&sender), &senderLen);
            // An empty datagram gives 0, not an error, and is handed on as an empty array.
            if (got < 0)
                continue;
            // Exactly the bytes received: handlers never see past the datagram.
            const QByteArray recvbuf(buffer, int(got));
            QString verdict = QStringLiteral("success");
            // A queued call returns nothing, so verdict then stays at its preset. Q_ARG values are
            // copied into the event, which lets the buffer be reused for the next datagram.
            if (!directAnalysis && thread() != QThread::currentThread()) {
                QMetaObject::invokeMethod(this, "AnalysisRecvMessage", Qt::QueuedConnection,
                                          Q_ARG(sockaddr_in, sender), Q_ARG(QByteArray, recvbuf));
            } else {
                verdict = AnalysisRecvMessage(sender, recvbuf);
            }
            // The logged size counts the bytes before the first zero: a discovery command starting
            // 42 11 00 02 is logged with size 2.
            const QByteArray text = untilZero(recvbuf);
            const QString line = QStringLiteral("[UDP_RCV] %1 <- %2 (%3): ")
                                     .arg(endpointText(self), endpointText(sender))
                                     .arg(text.size()) +
                                 QString::fromUtf8(text);
            // Runs in the listen thread here but in the caller's thread from send_core, so an
            // override has to cope with both.
            PrintRecvMsg(verdict, line);
        }
    }
    qDebug() << "finish listening" << QThread::currentThreadId();
}

// A subclass that overrides this without emitting the signal leaves its send_core waits to time
// out.
QString UDP_Core::AnalysisRecvMessage(sockaddr_in saclient, const QByteArray& recvbuf)
{
    emit sig_sync_send_core(QString::fromLatin1(untilZero(recvbuf)), saclient.sin_addr.s_addr);
    return QStringLiteral("success");
}

void UDP_Core::PrintRecvMsg(QString, QString line)
{
    qInfo("%s", qUtf8Printable(line));
}

NetBase UDP_Core::foundNetBaseByIP(const QString& ip)
{
    for (auto it = netBases.cbegin(); it != netBases.cend(); ++it) {
        if (it.value().ipv4 == ip)
            return it.value();
    }
    return NetBase();
}

QString UDP_Core::getSameUseNet(QString ip)
{
    QString found;
    for (auto it = netBases.cbegin(); it != netBases.cend(); ++it) {
        const NetBase& base = it.value();
        // Both addresses are cut with the interface's own mask. The test for empty keeps two
        // failed conversions from counting as a match.
        const QString own = getSubNet(base.ipv4, base.netmask);
        if (!own.isEmpty() && own == getSubNet(ip, base.netmask))
            found = base.ipv4;
    }
    return found;
}

bool UDP_Core::acceptsAnswerFrom(const std::string& dstIp, quint32 senderIp) const
{
    const quint32 dst = inet_addr(dstIp.c_str());
    // Broadcast, multicast or no address at all: whoever answers is the answer.
    if (dst == INADDR_NONE || dst == 0 || IN_MULTICAST(ntohl(dst)))
        return true;
    for (const NetBase& base : netBases) {
        const quint32 ip = inet_addr(base.ipv4.toLatin1().constData());
        const quint32 mask = inet_addr(base.netmask.toLatin1().constData());
        if (dst == ((ip & mask) | ~mask))
            return true;
    }
    // An unknown sender, passed as 0, never matches a unicast destination.
    return senderIp == dst;
}

// With waitMs 0 the result is ZRP_ERR_TIMEOUT even though the datagram was handed to the socket,
// so callers must not read it as a failed send.
ZRP_INTER_ERROR UDP_Core::sendOnce(const QString& srcIp, const std::string& dstIp, int dstPort,
                                   const std::string& data, int waitMs)
{
    Udpsend_Cond cond;
    cond.dstIp = dstIp;
    cond.dstPort = dstPort;
    cond.srcIp = srcIp.toStdString();
    cond.waitMs = waitMs;
    cond.intervalMs = 0;
    std::string reply;
    return send_core(cond, data, reply);
}

ZRP_INTER_ERROR UDP_Core::send_core(Udpsend_Cond cond, std::string data, std::string& reply)
{
    if (cond.waitMs < 0 || cond.intervalMs < 0)
        return ZRP_ERR_BAD_TIMES;
    const int waitMs = std::min(cond.waitMs, 1000);
    ZRP_BroadcastSocket sender(cond);

    auto sendOnce = [&] {
        sender.send(data);
        const QByteArray text = untilZero(QByteArray(data.data(), int(data.size())));
        const QString line = QStringLiteral("[UDP_SND] %1 -> %2/%3 (%4): ")
                                 .arg(endpointText(boundAddress(sender.sock)),
                                      QString::fromStdString(cond.dstIp))
                                 .arg(cond.dstPort)
                                 .arg(data.size()) +
                             QString::fromUtf8(text);
        PrintRecvMsg(line, line);
    };

    // Sent once: it leaves at once. Repeated: the first leaves after one period, so a wait
    // shorter than the period sends nothing.
    if (cond.intervalMs == 0)
        sendOnce();
    if (waitMs == 0)
        return ZRP_ERR_TIMEOUT;

    // Answers come in as events, so a nested loop has to run them; blocking the object's thread
    // would hold up the queued AnalysisRecvMessage. Other slots of this thread can also run
    // meanwhile, even another send_core.
    QEventLoop loop;
    bool timedOut = false;
    QTimer waitTimer;
    waitTimer.setSingleShot(true);
    connect(&waitTimer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // With loop as context, the lambda runs in this thread and the connection ends with loop, so
    // its references to locals stay valid. Called in the object's thread without directAnalysis,
    // an answer that came before this line is not missed: its handler is still queued.
    connect(
        this, &UDP_Core::sig_sync_send_core, &loop,
        [&](const QString& recv, quint32 senderIp) {
            // An answer already queued when the timer fires must not fill reply in a call that
            // reports a timeout.
            if (timedOut || !acceptsAnswerFrom(cond.dstIp, senderIp))
                return;
            reply = recv.toUtf8().toStdString();
            waitTimer.stop();
            loop.quit();
        },
        Qt::QueuedConnection);
    QTimer sendTimer;
    // A wait of 100 ms with a period of 30 sends at about 30, 60 and 90 ms, unless an answer ends
    // the loop earlier.
    if (cond.intervalMs > 0) {
        connect(&sendTimer, &QTimer::timeout, &loop, sendOnce);
        sendTimer.start(cond.intervalMs);
    }
    waitTimer.start(waitMs);
    loop.exec();
    return timedOut ? ZRP_ERR_TIMEOUT : ZRP_OK;
}
