#ifndef TCPREACTOR_H
#define TCPREACTOR_H

#include <QAbstractSocket>
#include <QAtomicInt>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSemaphore>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

#include "NetCore/ctask_formdata.h"
#include "NetCore/session.h"
#include "NetCore/tcptsk_info.h"

// Kind of reactor an owner makes: 0 server, 1 client.
typedef int KVNT_TYPE;

class CQTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;
    // Descriptor of the connection accepted last (-1 before the first).
    qintptr lastDescriptor() const { return lastDescriptor_; }
signals:
    void sigNewDescriptor(qintptr socketDescriptor);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    qintptr lastDescriptor_ = -1;
};

class CQTcpSocket : public QTcpSocket
{
    Q_OBJECT
public:
    using QTcpSocket::QTcpSocket;
};

namespace KVNC {

// One TCP endpoint with a worker thread of its own: the sockets and sessions
// live in that thread; sends from any thread are queued into it. Records are
// correlated by their task id (the "User-Agent" header).
class TcpReactor : public QObject
{
    Q_OBJECT
public:
    TcpReactor();
    ~TcpReactor() override;

    virtual bool reAction(const QHostAddress& address, quint16 port);
    // Starts the worker without waiting for it (a client connects in the worker thread): the
    // outcome comes as sigStarted from the worker. False, with no signal, when the reactor runs
    // already or is asked from its own worker.
    bool reActionAsync(const QHostAddress& address, quint16 port);
    virtual void blockAllRecvSIG();
    virtual bool post_sync(CTask_FormData& req, CTask_FormData& resp, int ms);
    virtual bool post_async(CTask_FormData& task);
    virtual QList<int> getAliveSession();
    virtual qint64 getActFinallyTime();
    virtual bool isRunning() = 0;
    virtual bool onStart() = 0;
    virtual void onFinish() = 0;
    virtual bool initialize();
    virtual void deinitialize();
    virtual void InitSession(Session* session);
    virtual void addSendQueue(CTask_FormData& task);
    virtual void updateSoftCnted();

    void append_ClientSession(void* session);
    void remove_ClientSession(int key);

    // Task lists (sync: outstanding synchronous requests and requests being
    // received; async: asynchronous sends), keyed by exact task id.
    void append_TcpTask(const CTask_FormData& task);
    void append_TcpTask(const QString& uuid);
    void append_TcpTask_Async(const CTask_FormData& task);
    bool isAliveTcpTask(QString uuid);
    bool isAliveTcpTask_Async(QString uuid, TcpTsk_Info& out);
    TcpTsk_Info getTcpTask(QString uuid);
    void getTcpTask_dofunc(QString uuid, QString slot, QList<QVariant> params);
    TcpTsk_Info remove_TaskFromList(QString uuid);
    TcpTsk_Info remove_TaskAsync_FromList(QString uuid);
    // Drops every task record older than 60000 ms at `now` (ms since the epoch).
    void sweepTasks(qint64 now);

    // A new task id: "dovozodi#" + local time "yyyyMMdd_hhmmss_zzz_" + counter.
    static QString makeTaskUuid();

    // Limits of the sessions: header and body sizes apply from their next
    // read, the idle time to connections made from now on.
    void setMaxHeaderBytes(int bytes) { maxHeader_ = bytes; }
    int maxHeaderBytes() const { return maxHeader_; }
    void setMaxBodyBytes(qint64 bytes) { maxBody_ = bytes; }
    qint64 maxBodyBytes() const { return maxBody_; }
    // A connection that sends nothing for this long is closed; 0 never.
    void setIdleTimeoutMs(int ms) { idleMs_ = ms; }
    int idleTimeoutMs() const { return idleMs_; }
    // A connection whose unsent replies exceed this, with the socket written
    // as far as it takes, is closed; 0 no limit.
    void setMaxWriteBacklog(qint64 bytes) { maxBacklog_ = bytes; }
    qint64 maxWriteBacklog() const { return maxBacklog_; }
    // A header must be complete within this time from its first byte (a
    // slow peer cannot hold a connection by trickling); 0 no limit. Applies
    // to connections made from now on.
    void setHeaderTimeoutMs(int ms) { headerMs_ = ms; }
    int headerTimeoutMs() const { return headerMs_; }
    // Sessions a server keeps at once (0 no cap). At the cap, or with fewer
    // than descriptorReserve() free descriptors left to the process, it
    // stops accepting (peers wait in the listen backlog) and resumes when a
    // session ends.
    void setMaxSessions(int n) { maxSessions_ = n; }
    int maxSessions() const { return maxSessions_; }
    void setDescriptorReserve(int n) { fdReserve_ = n; }
    int descriptorReserve() const { return fdReserve_; }
    // Budget of the bodies being received by all sessions of the reactor, in
    // announced bytes (0 no budget): a header whose body does not fit is
    // refused and its connection closed, with a log line.
    void setBodyBudgetBytes(qint64 bytes) { bodyBudget_ = bytes; }
    qint64 bodyBudgetBytes() const { return bodyBudget_; }
    qint64 bodyBytesHeld() const { return bodyHeld_.load(); }
    // Used by the sessions: a body of n bytes enters the budget, or false.
    bool reserveBodyBytes(qint64 n);
    void releaseBodyBytes(qint64 n);
    // Answered records of asynchronous sends are kept at most this many
    // (oldest answered first out); records still waiting for their reply
    // leave only through the sweep. 0 no bound.
    void setMaxAnsweredAsyncTasks(int n) { maxAnswered_ = n; }
    int maxAnsweredAsyncTasks() const { return maxAnswered_; }
    // Folder from which files named in records may be sent; empty: none.
    void setFileBaseDir(const QString& dir);
    QString fileBaseDir();

    // Entries of the session map whose session object still exists.
    int sessionCount();
    int syncTaskCount();
    int asyncTaskCount();

    // Used by a session that is ready to go: deletes it from the worker's
    // event loop, under the session-map lock.
    void postSessionDestroy(Session* session);

    // Offered every finished request in the worker thread before it goes out
    // as sigRequest; returns true when it has answered the request there (its
    // reply posted with post_async). A connection with requests still at the
    // owner's thread has its later ones go there too, so that its replies
    // keep the order of its requests. Set before the reactor starts.
    typedef std::function<bool(const CTask_FormData&)> WorkerRequestHandler;
    void setWorkerRequestHandler(WorkerRequestHandler handler) { workerHandler_ = std::move(handler); }
    // Any thread, once a request delivered by sigRequest has been dealt with
    // (its reply, if any, posted already): requests of that connection may
    // be answered in the worker again once that reply is out.
    void requestDispatched(int sessionIndex);

    static QAtomicInt _increase_index_session;
    static QAtomicInt _increase_index_task;

signals:
    void sigResponse_sync(CTask_FormData obj);
    void sigResponse_async(CTask_FormData obj);
    void sigRequest(CTask_FormData obj);
    void readyToClose();
    // Worker thread, after a start by reActionAsync: whether the server listens or the client
    // connected.
    void sigStarted(bool ok);

protected:
    // Worker thread: a closed connection's session is deleted (and leaves the
    // map) as soon as no call of it runs.
    void closeSession(Session* session);
    // Worker thread, after its event loop: deletes every session at once.
    void dropAllSessionsNow();
    bool inWorkerThread() const;
    // Worker thread, after a session has been deleted.
    virtual void sessionRemoved() {}
    QHostAddress address() const { return address_; }
    quint16 port() const { return port_; }

    std::shared_ptr<QThreadPool> socketThreadPool_;
    QMutex sessionLock_;
    QMap<int, QPointer<Session>> sessions_;
    QMutex taskLock_;
    QMap<QString, TcpTsk_Info> syncTasks_;
    QMap<QString, TcpTsk_Info> asyncTasks_;
    QTimer taskSweepTimer_;
    QTimer sessionSweepTimer_;
    QHostAddress address_;
    quint16 port_ = 0;
    std::atomic<qint64> lastActivity_{0};

private:
    void runWorker(QSemaphore* started, bool* ok);
    void markAsyncAnswered(const QString& uuid);
    void compactAnswered(); // under taskLock_
    void trimAnswered();    // under taskLock_
    void destroySession(Session* session);

    QObject* workerContext_ = nullptr; // lives in the worker thread; guarded by sessionLock_
    std::atomic<QThread*> workerThread_{nullptr};
    // Set by deinitialize: a worker started without waiting may not have its loop yet when the
    // stop is asked, and then ends without running it.
    std::atomic<bool> stopAsked_{false};
    std::atomic<int> maxHeader_{64 * 1024};
    std::atomic<qint64> maxBody_{64 * 1024 * 1024};
    std::atomic<int> idleMs_{0};
    std::atomic<qint64> maxBacklog_{64 * 1024 * 1024};
    std::atomic<int> headerMs_{10000};
    std::atomic<int> maxSessions_{256};
    std::atomic<int> fdReserve_{64};
    std::atomic<qint64> bodyBudget_{64 * 1024 * 1024};
    std::atomic<qint64> bodyHeld_{0};
    std::atomic<int> maxAnswered_{4096};
    QList<QString> answeredAsync_; // answered async task ids, oldest first; under taskLock_
    QSet<QString> answeredSet_;    // the same ids, for lookups; under taskLock_
    QString fileBaseDir_;
    WorkerRequestHandler workerHandler_;
};

class TcpServReactor : public TcpReactor
{
    Q_OBJECT
public:
    TcpServReactor();
    ~TcpServReactor() override;
    bool isRunning() override;
    bool onStart() override;
    void onFinish() override;
    // Port the server listens on (the one chosen when 0 was asked); 0 when not listening.
    quint16 serverPort();

protected:
    void sessionRemoved() override;

private:
    enum Pause { NotPaused, AtCap, NoDescriptors };
    void acceptPending();
    bool descriptorsLow(qintptr newest);
    std::shared_ptr<CQTcpServer> server_;
    Pause paused_ = NotPaused; // worker thread only
    bool retryArmed_ = false;  // worker thread only
};

class TcpCliReactor : public TcpReactor
{
    Q_OBJECT
public:
    TcpCliReactor();
    ~TcpCliReactor() override;
    bool isRunning() override;
    bool onStart() override;
    void onFinish() override;
    QList<int> getAliveSession() override;
    bool hasSession();
};

} // namespace KVNC

#endif // TCPREACTOR_H
