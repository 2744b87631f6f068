#include "NetCore/tcpreactor.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QHash>
#include <QMetaMethod>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSet>
#include <QThread>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

void CQTcpServer::incomingConnection(qintptr socketDescriptor)
{
    lastDescriptor_ = socketDescriptor;
    // A connection may wait here while the server is at its cap: what its
    // peer sends meanwhile is held up to 64 KiB, the rest stays with TCP.
    auto* socket = new CQTcpSocket(this);
    socket->setReadBufferSize(64 * 1024);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        ::close(int(socketDescriptor));
        return;
    }
    addPendingConnection(socket);
}

namespace KVNC {

QAtomicInt TcpReactor::_increase_index_session(0);
QAtomicInt TcpReactor::_increase_index_task(0);

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The slot of a timing record with that name (Latin-1), or an invalid method.
// The names are looked up once.
QMetaMethod timingSlot(const QString& name)
{
    static const QHash<QString, int> byName = []() {
        QHash<QString, int> h;
        const QMetaObject* mo = &TcpTsk_Info::staticMetaObject;
        for (int i = 0; i < mo->methodCount(); ++i) {
            const QString n = QString::fromLatin1(mo->method(i).name());
            if (!h.contains(n))
                h.insert(n, i);
        }
        return h;
    }();
    const int i = byName.value(name, -1);
    return i < 0 ? QMetaMethod() : TcpTsk_Info::staticMetaObject.method(i);
}

} // namespace

// ------------------------------------------------------------------ base

TcpReactor::TcpReactor() : socketThreadPool_(std::make_shared<QThreadPool>())
{
    socketThreadPool_->setMaxThreadCount(1);
    qRegisterMetaType<CTask_FormData>("CTask_FormData");
    qRegisterMetaType<QAbstractSocket::SocketState>("QAbstractSocket::SocketState");
    connect(&taskSweepTimer_, &QTimer::timeout, this, [this]() { sweepTasks(nowMs()); }, Qt::QueuedConnection);
    connect(&sessionSweepTimer_, &QTimer::timeout, this, [this]() { remove_ClientSession(-2); }, Qt::QueuedConnection);
    taskSweepTimer_.start(60001);
    sessionSweepTimer_.start(10001);
}

TcpReactor::~TcpReactor()
{
    taskSweepTimer_.stop();
    sessionSweepTimer_.stop();
}

bool TcpReactor::reAction(const QHostAddress& address, quint16 port)
{
    deinitialize();
    address_ = address;
    port_ = port;
    return initialize();
}

bool TcpReactor::initialize()
{
    if (isRunning() || inWorkerThread())
        return false; // the worker cannot start a second job on its own pool
    QSemaphore started(0);
    bool ok = false;
    stopAsked_ = false;
    socketThreadPool_->start([this, &started, &ok]() { runWorker(&started, &ok); });
    started.acquire();
    if (!ok)
        socketThreadPool_->waitForDone(); // the failed job may still be returning
    return isRunning();
}

bool TcpReactor::reActionAsync(const QHostAddress& address, quint16 port)
{
    if (isRunning() || inWorkerThread())
        return false;
    address_ = address;
    port_ = port;
    stopAsked_ = false;
    socketThreadPool_->start([this]() { runWorker(nullptr, nullptr); });
    return true;
}

// `started` and `ok` are those of a waiting initialize(), or both null: the outcome then goes out
// as sigStarted.
void TcpReactor::runWorker(QSemaphore* started, bool* ok)
{
    QEventLoop loop;
    const auto quit = connect(this, &TcpReactor::readyToClose, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    workerThread_ = QThread::currentThread();
    {
        QMutexLocker lock(&sessionLock_);
        workerContext_ = new QObject;
    }
    const bool good = onStart();
    if (started) {
        *ok = good;
        started->release(); // `started` and `ok` are gone from here on
    } else {
        emit sigStarted(good);
    }
    if (good) {
        // A stop asked before the quit was connected has not reached the loop.
        if (!stopAsked_)
            loop.exec();
        disconnect(quit);
        onFinish();
    } else {
        disconnect(quit);
    }
    QObject* ctx = nullptr;
    {
        QMutexLocker lock(&sessionLock_);
        ctx = workerContext_;
        workerContext_ = nullptr;
    }
    delete ctx;
    workerThread_ = nullptr;
}

void TcpReactor::deinitialize()
{
    if (!isRunning())
        return;
    stopAsked_ = true;
    emit readyToClose();
    if (inWorkerThread())
        return; // the worker cannot wait for itself; its loop ends on return
    if (socketThreadPool_->activeThreadCount() > 0) {
        if (!socketThreadPool_->waitForDone(-1))
            qInfo() << "socketThreadPool_->waitForDone error!";
    }
}

bool TcpReactor::inWorkerThread() const
{
    return QThread::currentThread() == workerThread_.load();
}

void TcpReactor::blockAllRecvSIG()
{
    disconnect(this, &TcpReactor::sigResponse_sync, nullptr, nullptr);
    disconnect(this, &TcpReactor::sigRequest, nullptr, nullptr);
}

QList<int> TcpReactor::getAliveSession()
{
    QList<int> alive;
    QMutexLocker lock(&sessionLock_);
    for (auto it = sessions_.cbegin(); it != sessions_.cend(); ++it) {
        if (it.value() && it.value()->isWorking())
            alive << it.key();
    }
    return alive;
}

qint64 TcpReactor::getActFinallyTime()
{
    return lastActivity_.load();
}

void TcpReactor::updateSoftCnted()
{
    lastActivity_ = nowMs();
}

void TcpReactor::InitSession(Session* session)
{
    connect(session, &Session::sigRequest, session,
            [this, session](const CTask_FormData& obj) {
                updateSoftCnted();
                if (workerHandler_) {
                    if (session->requestsAtOwner() == 0 && workerHandler_(obj))
                        return;
                    session->handedToOwner();
                }
                emit sigRequest(obj);
            },
            Qt::DirectConnection);
    connect(session, &Session::sigResponse_sync, session,
            [this](const CTask_FormData& obj) {
                updateSoftCnted();
                TcpTsk_Info info;
                bool sync = false;
                {
                    QMutexLocker lock(&taskLock_);
                    auto it = syncTasks_.find(obj.uuid);
                    if (it != syncTasks_.end()) {
                        info = it.value();
                        info.finishact_timing = nowMs();
                        syncTasks_.erase(it);
                        sync = true;
                    }
                }
                if (sync) {
                    CTask_FormData resp = obj;
                    resp.tsk_info = info;
                    emit sigResponse_sync(resp);
                } else {
                    markAsyncAnswered(obj.uuid);
                    emit sigResponse_async(obj);
                }
            },
            Qt::DirectConnection);
    // Every way a connection ends (peer close, abort, error) passes through
    // the closing or unconnected state; the session goes at once.
    if (QTcpSocket* s = session->getSocket()) {
        connect(s, &QAbstractSocket::stateChanged, session, [this, session](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::ClosingState || state == QAbstractSocket::UnconnectedState)
                closeSession(session);
        });
    }
}

void TcpReactor::closeSession(Session* session)
{
    session->scheduleDelete();
}

void TcpReactor::postSessionDestroy(Session* session)
{
    QMutexLocker lock(&sessionLock_);
    if (!workerContext_)
        return; // the worker is ending: onFinish deletes every session
    const QPointer<Session> p(session);
    QMetaObject::invokeMethod(workerContext_, [this, p]() { destroySession(p.data()); }, Qt::QueuedConnection);
}

void TcpReactor::destroySession(Session* session)
{
    if (!session)
        return;
    if (session->isBusy()) {
        session->deferDelete();
        return;
    }
    // Under the lock, so that no other thread looks at the session while it
    // goes; its entry goes with it.
    {
        QMutexLocker lock(&sessionLock_);
        auto it = sessions_.find(session->getIndex());
        if (it != sessions_.end() && (it.value().isNull() || it.value().data() == session))
            sessions_.erase(it);
        delete session;
    }
    sessionRemoved();
}

void TcpReactor::requestDispatched(int sessionIndex)
{
    if (!workerHandler_)
        return;
    if (inWorkerThread()) {
        QPointer<Session> p;
        {
            QMutexLocker lock(&sessionLock_);
            p = sessions_.value(sessionIndex);
        }
        if (p)
            p->doneAtOwner();
        return;
    }
    QMutexLocker lock(&sessionLock_);
    if (!workerContext_)
        return;
    // Queued behind the reply the owner has just posted, so that the
    // connection's next request is answered after it.
    const QPointer<Session> p = sessions_.value(sessionIndex);
    if (p.isNull())
        return;
    QMetaObject::invokeMethod(workerContext_, [p]() {
        if (p)
            p->doneAtOwner();
    }, Qt::QueuedConnection);
}

bool TcpReactor::reserveBodyBytes(qint64 n)
{
    if (n <= 0)
        return true;
    const qint64 budget = bodyBudget_.load();
    qint64 held = bodyHeld_.load();
    do {
        if (budget > 0 && held + n > budget)
            return false;
    } while (!bodyHeld_.compare_exchange_weak(held, held + n));
    return true;
}

void TcpReactor::releaseBodyBytes(qint64 n)
{
    if (n > 0)
        bodyHeld_ -= n;
}

void TcpReactor::append_ClientSession(void* s)
{
    Session* session = static_cast<Session*>(s);
    QMutexLocker lock(&sessionLock_);
    sessions_.insert(session->getIndex(), QPointer<Session>(session));
}

void TcpReactor::remove_ClientSession(int key)
{
    QList<QPointer<Session>> doomed;
    const bool here = inWorkerThread();
    {
        QMutexLocker lock(&sessionLock_);
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            if (it.value().isNull()) {
                it = sessions_.erase(it);
                continue;
            }
            if (key == -1 || key == it.key()) {
                if (here) {
                    doomed << it.value();
                } else if (workerContext_) {
                    // Deleted in the worker thread, where the session lives;
                    // its entry goes when it is deleted.
                    const QPointer<Session> p = it.value();
                    QMetaObject::invokeMethod(workerContext_, [p]() {
                        if (p)
                            p->scheduleDelete();
                    }, Qt::QueuedConnection);
                }
            }
            ++it;
        }
    }
    for (const QPointer<Session>& p : doomed) {
        if (p)
            p->scheduleDelete();
    }
}

void TcpReactor::dropAllSessionsNow()
{
    QMutexLocker lock(&sessionLock_);
    const QList<QPointer<Session>> all = sessions_.values();
    sessions_.clear();
    for (const QPointer<Session>& p : all)
        delete p.data();
}

int TcpReactor::sessionCount()
{
    QMutexLocker lock(&sessionLock_);
    int n = 0;
    for (const QPointer<Session>& p : qAsConst(sessions_)) {
        if (p)
            ++n;
    }
    return n;
}

void TcpReactor::setFileBaseDir(const QString& dir)
{
    QMutexLocker lock(&sessionLock_);
    fileBaseDir_ = dir;
}

QString TcpReactor::fileBaseDir()
{
    QMutexLocker lock(&sessionLock_);
    return fileBaseDir_;
}

QString TcpReactor::makeTaskUuid()
{
    const int n = _increase_index_task.fetchAndAddOrdered(1) + 1;
    return QStringLiteral("dovozodi#") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz_")) +
           QString::number(n);
}

// ------------------------------------------------------------------ sending and correlation

void TcpReactor::addSendQueue(CTask_FormData& task)
{
    if (task.uuid.isEmpty())
        task.uuid = makeTaskUuid();
    const SCI_ExecObj_Send send(task, fileBaseDir());
    const bool here = inWorkerThread();
    QList<QPointer<Session>> direct;
    {
        QMutexLocker lock(&sessionLock_);
        QList<QPointer<Session>> targets;
        if (task.session_index == -1) {
            targets = sessions_.values();
        } else if (task.session_index != -2) {
            auto it = sessions_.constFind(task.session_index);
            if (it != sessions_.cend())
                targets << it.value();
        }
        for (const QPointer<Session>& p : targets) {
            if (p.isNull())
                continue;
            if (here) {
                direct << p;
            } else if (workerContext_) {
                // Posted to an object of the worker thread, which checks there
                // that the session still exists.
                QMetaObject::invokeMethod(workerContext_, [p, send]() mutable {
                    if (p)
                        p->SlotSendAction(std::move(send));
                }, Qt::QueuedConnection);
            }
        }
    }
    // In the worker thread the write happens now, outside the lock (a file
    // send runs a nested loop that may accept connections).
    for (const QPointer<Session>& p : direct) {
        if (p)
            p->SlotSendAction(send);
    }
}

bool TcpReactor::post_async(CTask_FormData& task)
{
    if (task.uuid.isEmpty())
        task.uuid = makeTaskUuid();
    // Only a request waits for an answer: a reply (empty url) leaves no
    // record. Entered before the hand-over, so a fast reply always finds it.
    if (!task.url.isEmpty())
        append_TcpTask_Async(task);
    addSendQueue(task);
    return true;
}

bool TcpReactor::post_sync(CTask_FormData& req, CTask_FormData& resp, int ms)
{
    if (getAliveSession().isEmpty())
        return false;
    const qint64 start = nowMs();
    if (ms < 1 || ms > 60000)
        return false;

    if (req.uuid.isEmpty())
        req.uuid = makeTaskUuid();
    const QString id = req.uuid;
    const QString url = req.url;

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, [&loop, id, url, start]() {
        if (!loop.isRunning())
            return;
        qDebug() << "*timer timeout" << url << id << double(nowMs() - start) / 1000.0;
        loop.exit(0);
    });
    // Only the response with exactly this task id ends the wait.
    const auto conn = connect(this, &TcpReactor::sigResponse_sync, &loop,
                              [&loop, &resp, id](const CTask_FormData& r) {
                                  if (loop.isRunning() && r.uuid == id) {
                                      resp = r;
                                      loop.exit(1);
                                  }
                              },
                              Qt::QueuedConnection);
    // The task is registered before the request leaves, so that a fast
    // reply is routed to this wait and not taken for an asynchronous one.
    append_TcpTask(req);
    addSendQueue(req);
    timer.start(ms);
    const int code = loop.exec();
    timer.stop();
    disconnect(conn);
    return code == 1;
}

void TcpReactor::append_TcpTask(const CTask_FormData& task)
{
    if (task.uuid.isEmpty())
        return;
    TcpTsk_Info info(task.uuid);
    info.url = task.url;
    QMutexLocker lock(&taskLock_);
    syncTasks_.insert(task.uuid, info);
}

void TcpReactor::append_TcpTask(const QString& uuid)
{
    if (uuid.isEmpty())
        return;
    TcpTsk_Info info(uuid);
    info.url = uuid;
    QMutexLocker lock(&taskLock_);
    syncTasks_.insert(uuid, info);
}

void TcpReactor::append_TcpTask_Async(const CTask_FormData& task)
{
    if (task.uuid.isEmpty())
        return;
    TcpTsk_Info info(task.uuid);
    info.url = task.url;
    QMutexLocker lock(&taskLock_);
    asyncTasks_.insert(task.uuid, info);
    answeredSet_.remove(task.uuid); // sent again: waits for its reply anew
    trimAnswered();
}

void TcpReactor::trimAnswered()
{
    // Past the bound, answered records go, oldest first; a record whose
    // request still waits for its reply stays until the sweep.
    const int cap = maxAnswered_.load();
    while (cap > 0 && asyncTasks_.size() > cap && !answeredAsync_.isEmpty()) {
        const QString id = answeredAsync_.takeFirst();
        if (answeredSet_.remove(id))
            asyncTasks_.remove(id);
    }
}

void TcpReactor::markAsyncAnswered(const QString& uuid)
{
    QMutexLocker lock(&taskLock_);
    if (!asyncTasks_.contains(uuid) || answeredSet_.contains(uuid))
        return;
    answeredSet_.insert(uuid);
    answeredAsync_.append(uuid);
    if (answeredAsync_.size() > 2 * answeredSet_.size() + 64)
        compactAnswered();
    trimAnswered();
}

void TcpReactor::compactAnswered()
{
    QSet<QString> kept;
    QList<QString> order;
    for (const QString& id : qAsConst(answeredAsync_)) {
        if (answeredSet_.contains(id) && asyncTasks_.contains(id) && !kept.contains(id)) {
            kept.insert(id);
            order.append(id);
        }
    }
    answeredAsync_.swap(order);
    answeredSet_.swap(kept);
}

bool TcpReactor::isAliveTcpTask(QString uuid)
{
    QMutexLocker lock(&taskLock_);
    return syncTasks_.contains(uuid);
}

bool TcpReactor::isAliveTcpTask_Async(QString uuid, TcpTsk_Info& out)
{
    QMutexLocker lock(&taskLock_);
    auto it = asyncTasks_.constFind(uuid);
    if (it == asyncTasks_.cend())
        return false;
    out = it.value();
    return true;
}

TcpTsk_Info TcpReactor::getTcpTask(QString uuid)
{
    QMutexLocker lock(&taskLock_);
    auto it = syncTasks_.constFind(uuid);
    return it == syncTasks_.cend() ? TcpTsk_Info() : it.value();
}

void TcpReactor::getTcpTask_dofunc(QString uuid, QString slot, QList<QVariant> params)
{
    QMutexLocker lock(&taskLock_);
    auto it = syncTasks_.find(uuid);
    if (it == syncTasks_.end())
        return;
    // The slots the sessions name on every message are called straight away.
    TcpTsk_Info& info = it.value();
    if (slot == QLatin1String("tskup_recv_times")) {
        info.tskup_recv_times();
        return;
    }
    if (slot == QLatin1String("tskup_firstrecv_timing")) {
        info.tskup_firstrecv_timing();
        return;
    }
    if (slot == QLatin1String("tskup_finishrecv_timing")) {
        info.tskup_finishrecv_timing();
        return;
    }
    if (slot == QLatin1String("tskup_chg_recvpacklength")) {
        info.tskup_chg_recvpacklength(params);
        return;
    }
    const QMetaMethod m = timingSlot(slot);
    if (!m.isValid())
        return;
    if (params.isEmpty() || m.parameterCount() == 0)
        m.invoke(&it.value(), Qt::DirectConnection);
    else
        m.invoke(&it.value(), Qt::DirectConnection, QGenericArgument(m.parameterTypes().at(0).constData(), &params));
}

TcpTsk_Info TcpReactor::remove_TaskFromList(QString uuid)
{
    QMutexLocker lock(&taskLock_);
    auto it = syncTasks_.find(uuid);
    if (it == syncTasks_.end())
        return TcpTsk_Info();
    TcpTsk_Info info = it.value();
    syncTasks_.erase(it);
    info.finishact_timing = nowMs();
    return info;
}

TcpTsk_Info TcpReactor::remove_TaskAsync_FromList(QString uuid)
{
    QMutexLocker lock(&taskLock_);
    auto it = asyncTasks_.find(uuid);
    if (it == asyncTasks_.end())
        return TcpTsk_Info();
    TcpTsk_Info info = it.value();
    asyncTasks_.erase(it);
    info.finishact_timing = nowMs();
    return info;
}

void TcpReactor::sweepTasks(qint64 now)
{
    QMutexLocker lock(&taskLock_);
    for (auto it = syncTasks_.begin(); it != syncTasks_.end();)
        it = (now - it.value().create_timing > 60000) ? syncTasks_.erase(it) : std::next(it);
    for (auto it = asyncTasks_.begin(); it != asyncTasks_.end();)
        it = (now - it.value().create_timing > 60000) ? asyncTasks_.erase(it) : std::next(it);
    compactAnswered();
}

int TcpReactor::syncTaskCount()
{
    QMutexLocker lock(&taskLock_);
    return syncTasks_.size();
}

int TcpReactor::asyncTaskCount()
{
    QMutexLocker lock(&taskLock_);
    return asyncTasks_.size();
}

// ------------------------------------------------------------------ server

TcpServReactor::TcpServReactor()
{
    // Clients of a server that send nothing for two minutes are closed.
    setIdleTimeoutMs(120000);
    // A server takes small JSON requests; large bodies (pictures) are for
    // the client reactors.
    setMaxBodyBytes(1024 * 1024);
}

TcpServReactor::~TcpServReactor()
{
    if (isRunning())
        deinitialize();
    QMutexLocker lock(&sessionLock_);
    server_.reset();
}

bool TcpServReactor::isRunning()
{
    QMutexLocker lock(&sessionLock_);
    return server_ != nullptr;
}

bool TcpServReactor::onStart()
{
    std::shared_ptr<CQTcpServer> server;
    {
        QMutexLocker lock(&sessionLock_);
        server_ = std::make_shared<CQTcpServer>();
        server = server_;
    }
    // Qt takes one connection at a time and stops watching the listening
    // socket while one waits: a connection left waiting (at the session cap,
    // or short of descriptors) holds the others in the listen backlog.
    server->setMaxPendingConnections(1);
    paused_ = NotPaused;
    retryArmed_ = false;
    connect(server.get(), &QTcpServer::newConnection, server.get(), [this]() { acceptPending(); });
    // Qt stops accepting after an accept error (a client that reset its
    // connection before it was taken, or no free descriptor); the server
    // keeps serving the others and tries again a second later.
    CQTcpServer* raw = server.get();
    connect(raw, &QTcpServer::acceptError, raw, [raw](QAbstractSocket::SocketError error) {
        qInfo().noquote() << "kvnbug:" << "accept error" << int(error) << raw->errorString()
                          << "- accepting again in 1 s";
        QTimer::singleShot(1000, raw, [raw]() { raw->resumeAccepting(); });
    });
    if (!server->listen(address_, port_)) {
        QMutexLocker lock(&sessionLock_);
        server_.reset();
        return false;
    }
    return true;
}

quint16 TcpServReactor::serverPort()
{
    QMutexLocker lock(&sessionLock_);
    return server_ ? server_->serverPort() : 0;
}

void TcpServReactor::acceptPending()
{
    std::shared_ptr<CQTcpServer> server;
    {
        QMutexLocker lock(&sessionLock_);
        server = server_;
    }
    if (!server)
        return;
    while (server->hasPendingConnections()) {
        // The waiting connection stays with Qt, which watches for no other
        // until it is taken: at the cap when a session ends, short of
        // descriptors when a session ends or on the next try.
        Pause why = NotPaused;
        const int cap = maxSessions();
        if (cap > 0 && sessionCount() >= cap)
            why = AtCap;
        else if (descriptorsLow(server->lastDescriptor()))
            why = NoDescriptors;
        if (why != NotPaused) {
            if (paused_ != why)
                qInfo().noquote() << "kvnbug:" << "server port" << server->serverPort() << "stops accepting:"
                                  << (why == AtCap ? QStringLiteral("%1 sessions, the cap").arg(cap)
                                                   : QStringLiteral("fewer than %1 free descriptors").arg(descriptorReserve()));
            paused_ = why;
            if (why == NoDescriptors && !retryArmed_) {
                retryArmed_ = true;
                QTimer::singleShot(1000, server.get(), [this]() {
                    retryArmed_ = false;
                    acceptPending();
                });
            }
            return;
        }
        QTcpSocket* socket = server->nextPendingConnection();
        if (!socket)
            break;
        if (paused_ != NotPaused) {
            qInfo().noquote() << "kvnbug:" << "server port" << server->serverPort() << "accepts again";
            paused_ = NotPaused;
        }
        updateSoftCnted();
        socket->setParent(nullptr); // the session owns it, not the server
        const int index = _increase_index_session.fetchAndAddOrdered(1) + 1;
        Session* session = new Session(this, socket, index);
        InitSession(session);
        append_ClientSession(session);
        // A peer that closed before we got here leaves no session behind.
        if (socket->state() != QAbstractSocket::ConnectedState)
            closeSession(session);
    }
}

bool TcpServReactor::descriptorsLow(qintptr newest)
{
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
        return false;
    const qint64 limit = qint64(rl.rlim_cur);
    const qint64 reserve = qMax(0, descriptorReserve());
    // Descriptors are handed out lowest first: every one below the newest is
    // in use. Only when that reaches into the reserve are they counted.
    if (reserve == 0 || newest < limit - reserve)
        return false;
    DIR* d = opendir("/proc/self/fd");
    if (!d)
        return true; // not even one for the listing
    qint64 open = -1; // the listing's own descriptor
    while (struct dirent* e = readdir(d)) {
        if (e->d_name[0] != '.')
            ++open;
    }
    closedir(d);
    return limit - open <= reserve;
}

void TcpServReactor::sessionRemoved()
{
    if (paused_ != NotPaused)
        acceptPending();
}

void TcpServReactor::onFinish()
{
    dropAllSessionsNow();
    std::shared_ptr<CQTcpServer> server;
    {
        QMutexLocker lock(&sessionLock_);
        server.swap(server_);
    }
    server.reset(); // closes the listening socket, in the worker thread
}

// ------------------------------------------------------------------ client

TcpCliReactor::TcpCliReactor() = default;

TcpCliReactor::~TcpCliReactor()
{
    if (isRunning())
        deinitialize();
    remove_ClientSession(-1);
}

bool TcpCliReactor::isRunning()
{
    return socketThreadPool_->activeThreadCount() > 0;
}

bool TcpCliReactor::onStart()
{
    CQTcpSocket* socket = nullptr;
    {
        QMutexLocker lock(&sessionLock_);
        socket = new CQTcpSocket();
    }
    socket->connectToHost(address_, port_, QIODevice::ReadWrite);
    if (!socket->waitForConnected(500)) {
        delete socket; // the worker ends without an event loop to run a deferred delete
        return false;
    }
    updateSoftCnted();
    const int index = _increase_index_session.fetchAndAddOrdered(1) + 1;
    Session* session = new Session(this, socket, index);
    InitSession(session);
    append_ClientSession(session);
    return true;
}

void TcpCliReactor::onFinish()
{
    dropAllSessionsNow();
}

QList<int> TcpCliReactor::getAliveSession()
{
    QList<int> alive;
    bool dropped = false;
    {
        QMutexLocker lock(&sessionLock_);
        for (auto it = sessions_.cbegin(); it != sessions_.cend(); ++it) {
            if (!it.value())
                continue;
            if (it.value()->isWorking())
                alive << it.key();
            else
                dropped = true;
        }
    }
    // A session that exists but is no longer connected is a dropped link:
    // restart it (outside the lock; the restart waits for the worker, which
    // takes the lock itself). The worker thread cannot restart itself.
    if (dropped && !inWorkerThread() && reAction(address_, port_))
        return TcpReactor::getAliveSession();
    return alive;
}

bool TcpCliReactor::hasSession()
{
    QMutexLocker lock(&sessionLock_);
    for (const QPointer<Session>& p : qAsConst(sessions_)) {
        if (p)
            return true;
    }
    return false;
}

} // namespace KVNC
