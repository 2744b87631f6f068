#ifndef UDP_CORE_H
#define UDP_CORE_H

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <netinet/in.h>

#include <atomic>
#include <string>

Q_DECLARE_METATYPE(sockaddr_in)
Q_DECLARE_METATYPE(std::string)

// One IPv4 interface of this computer. An empty name marks a failed lookup.
struct NetBase {
    QString name;
    QString ipv4;
    QString netmask;
    QString gateway; // "0.0.0.0" when the routing table has no default route
    QString mac;     // "00:1a:2b:3c:4d:5e"
};

// Parameters of one UDP_Core::send_core.
struct Udpsend_Cond {
    std::string dstIp = "255.255.255.255";
    int dstPort = 10411;
    std::string srcIp = "0.0.0.0"; // local address the sending socket is bound to
    int waitMs = 100;              // wait for an answer; above 1000 counts as 1000
    int intervalMs = 0;            // resend period; 0 sends once
};

// Result bits of addListen and send_core.
typedef int ZRP_INTER_ERROR;
enum : int {
    ZRP_OK = 0,
    ZRP_ERR_BROADCAST_OPT = 2, // SO_BROADCAST on the listening socket failed
    ZRP_ERR_BIND = 4,          // binding the listening socket failed
    ZRP_ERR_NONBLOCK = 8,      // non-blocking mode failed
    ZRP_ERR_TIMEOUT = 16,      // no answer within the wait
    ZRP_ERR_BAD_TIMES = 32,    // negative waitMs or intervalMs; nothing sent
};

// Base class of every UDP endpoint: the table of this computer's IPv4 interfaces (keyed by MAC
// text, built once), listening sockets served by one listen loop on a thread of its own, and
// send_core, which sends a datagram once or repeatedly and waits for an answer.
//
// Received datagrams reach AnalysisRecvMessage as exactly the bytes received (at most 2048).
// With directAnalysis false the call is queued into the object's thread, which must process
// events; with it true the call runs in the listen thread. Subclasses call stopListen() in their
// destructors so that no datagram reaches a half-destroyed object.
class UDP_Core : public QObject
{
    Q_OBJECT
public:
    explicit UDP_Core(QObject* parent = nullptr);
    ~UDP_Core() override;

    ZRP_INTER_ERROR addListen(std::string ip, int port);
    // addListen at port on every interface's address and, with broadcasts, on its subnet
    // broadcast address too; the single results are not reported.
    void addListenOnInterfaces(int port, bool withBroadcast);
    void stopListen();
    // stopListen, then closes the listening sockets: their ports are free for another endpoint.
    void closeListen();

    NetBase foundNetBaseByIP(const QString& ip);
    // The local address in the same subnet as ip (the last match in key order), or empty.
    QString getSameUseNet(QString ip);

    // Sends data (every byte, zeros included) as cond says and waits for an answer, which is
    // stored in reply. With a unicast dstIp only an answer from that address counts.
    ZRP_INTER_ERROR send_core(Udpsend_Cond cond, std::string data, std::string& reply);

    // Received-datagram size limit.
    static constexpr int RecvBlockSize = 2048;

    QMap<QString, NetBase> netBases;
    QString deviceUuid;
    bool directAnalysis = false;

signals:
    // An answer for the send_core calls that wait at that moment; senderIp is the answer's source
    // address (network order), 0 when unknown.
    void sig_sync_send_core(const QString& recv, quint32 senderIp = 0);

public slots:
    void Slot_StartListen();
    virtual QString AnalysisRecvMessage(sockaddr_in saclient, const QByteArray& recvbuf);

public:
    virtual void PrintRecvMsg(QString verdict, QString line);

protected:
    // Reads one interface (GetIfAddr); false when it has no IPv4 address or cannot be read.
    static bool readNetBase(const QString& name, NetBase& base);
    // send_core that sends data once from srcIp and waits waitMs (0: not at all); its result.
    ZRP_INTER_ERROR sendOnce(const QString& srcIp, const std::string& dstIp, int dstPort, const std::string& data,
                             int waitMs = 0);

    QFuture<void> listenFuture;
    std::atomic<bool> listening{false};
    QList<int> listenSockets;
    QMutex listenMutex;

private:
    bool acceptsAnswerFrom(const std::string& dstIp, quint32 senderIp) const;

    // The listen loop runs for as long as the object listens; it has a pool of its own so that it
    // never holds one of the few threads of the global pool.
    QThreadPool listenPool;
};

#endif // UDP_CORE_H
