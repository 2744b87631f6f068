#include "NetCore/session.h"

#include <QDebug>
#include <QMetaType>
#include <QMutexLocker>
#include <QTimer>

#include "NetCore/tcpreactor.h"

namespace {

// A socket is deleted in the thread it belongs to.
void deleteSocket(QTcpSocket* s)
{
    if (!s)
        return;
    if (QThread::currentThread() == s->thread())
        delete s;
    else
        s->deleteLater();
}

// Bytes the socket may keep unread: reads stop (and TCP holds the peer back)
// until the session has taken them.
const qint64 kSocketReadBuffer = 1024 * 1024;

// Unsent bytes past which a send pushes them to the socket at once, without
// waiting for the event loop (a burst of replies is written as it goes).
const qint64 kFlushAt = 64 * 1024;

} // namespace

Session::Session(void* r, QTcpSocket* s, int idx)
    : QThread(nullptr), index(idx), reactor(static_cast<KVNC::TcpReactor*>(r)), assembler(idx, this)
{
    qRegisterMetaType<SCI_ExecObj_Send>("SCI_ExecObj_Send");
    if (reactor) {
        assembler.setMaxHeaderBytes(reactor->maxHeaderBytes());
        assembler.setMaxBodyBytes(reactor->maxBodyBytes());
        idleMs = reactor->idleTimeoutMs();
        headerMs = reactor->headerTimeoutMs();
        maxWriteBacklog = reactor->maxWriteBacklog();
    }
    if (!s)
        return;
    socket.reset(s, deleteSocket);
    peerAddress = s->peerAddress();
    peerPort = s->peerPort();
    assembler.setPeer(peerAddress, peerPort);
    s->setReadBufferSize(kSocketReadBuffer);
    const QHostAddress address = peerAddress;
    const quint16 port = peerPort;
    connect(s, &QIODevice::readyRead, this, [this, address, port]() { analyseBuffer_Setup1(address, port); });
    // A connection that waited to be taken (the server was at its cap) may
    // hold its peer's bytes already: they are read once the owner has wired
    // the session.
    if (s->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, [this, address, port]() { analyseBuffer_Setup1(address, port); },
                                  Qt::QueuedConnection);
    if (idleMs > 0) {
        idleTimer = new QTimer(this);
        idleTimer->setSingleShot(true);
        connect(idleTimer, &QTimer::timeout, this, [this]() {
            qInfo().noquote() << "kvnbug:" << "session" << index << peerAddress.toString() << peerPort << "sent nothing for"
                              << idleMs << "ms, connection closed";
            if (socket)
                socket->abort();
        });
        idleTimer->start(idleMs);
    }
    if (headerMs > 0) {
        headerTimer = new QTimer(this);
        headerTimer->setSingleShot(true);
        connect(headerTimer, &QTimer::timeout, this, [this]() {
            qInfo().noquote() << "kvnbug:" << "session" << index << peerAddress.toString() << peerPort
                              << "header not complete within" << headerMs << "ms, connection closed";
            if (socket)
                socket->abort();
        });
    }
}

Session::~Session()
{
    // A request cut off in its body leaves no timing record behind.
    const SCI_ExecObj_Recv* open = assembler.collecting();
    if (reactor && open && !open->url.isEmpty())
        reactor->remove_TaskFromList(open->uuid);
    releaseBody();
    if (socket) {
        socket->disconnect(this);
        socket.reset();
    }
    {
        QMutexLocker lock(&queue_mutex);
        queue.clear();
    }
    while (isRunning()) {
        running = false;
        wait(100);
    }
    current.reset();
}

bool Session::isWorking()
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

void Session::scheduleDelete()
{
    if (busy > 0) {
        deletePending = true;
        return;
    }
    deletePending = false;
    if (destroyPosted)
        return;
    destroyPosted = true;
    if (reactor)
        reactor->postSessionDestroy(this);
    else
        deleteLater();
}

void Session::leave()
{
    --busy;
    if (busy == 0 && deletePending)
        scheduleDelete();
}

void Session::analyseBuffer_Setup1(QHostAddress address, quint16 port)
{
    if (!socket)
        return;
    if (address != peerAddress || port != peerPort) {
        peerAddress = address;
        peerPort = port;
        assembler.setPeer(address, port);
    }
    const QByteArray data = socket->readAll();
    if (!data.isEmpty())
        receiveBytes(data);
}

bool Session::receiveBytes(const QByteArray& data)
{
    if (assembler.failed())
        return false;
    ++busy;
    if (idleTimer)
        idleTimer->start(idleMs);
    if (reactor) { // limits changed on the reactor apply from the next read on
        assembler.setMaxHeaderBytes(reactor->maxHeaderBytes());
        assembler.setMaxBodyBytes(reactor->maxBodyBytes());
        maxWriteBacklog = reactor->maxWriteBacklog();
    }
    const RecvAssembler::Result r = assembler.feed(data);
    in_body = assembler.inBody();
    if (r != RecvAssembler::Ok) {
        releaseBody();
        closeForLimit(assembler.errorText());
    } else {
        watchHeader();
    }
    leave();
    return r == RecvAssembler::Ok;
}

void Session::watchHeader()
{
    if (!headerTimer)
        return;
    // The deadline runs from the first byte of a header to its end; it does
    // not restart with later bytes.
    const bool waiting = !assembler.inBody() && assembler.pendingBytes() > 0;
    if (!waiting)
        headerTimer->stop();
    else if (!headerTimer->isActive())
        headerTimer->start(headerMs);
}

bool Session::admitBody(SCI_ExecObj_Recv& msg)
{
    releaseBody();
    if (!reactor)
        return true;
    if (!reactor->reserveBodyBytes(msg.content_length))
        return false;
    bodyReserved = msg.content_length;
    return true;
}

void Session::releaseBody()
{
    if (reactor && bodyReserved > 0)
        reactor->releaseBodyBytes(bodyReserved);
    bodyReserved = 0;
}

void Session::closeForLimit(const QString& why)
{
    qInfo().noquote() << "kvnbug:" << "session" << index << peerAddress.toString().remove(QStringLiteral("::ffff:"))
                      << peerPort << "message refused:" << why << "- connection closed";
    if (socket)
        socket->abort();
}

void Session::onHeader(SCI_ExecObj_Recv& msg)
{
    in_body = true;
    if (!reactor)
        return;
    if (!msg.url.isEmpty())
        reactor->append_TcpTask(msg.uuid);
    reactor->getTcpTask_dofunc(msg.uuid, QStringLiteral("tskup_firstrecv_timing"), QList<QVariant>());
    reactor->getTcpTask_dofunc(msg.uuid, QStringLiteral("tskup_chg_recvpacklength"),
                               QList<QVariant>() << QVariant(msg.content_length));
}

void Session::onBodyRead(SCI_ExecObj_Recv& msg)
{
    if (reactor)
        reactor->getTcpTask_dofunc(msg.uuid, QStringLiteral("tskup_recv_times"), QList<QVariant>());
}

void Session::onComplete(const std::shared_ptr<SCI_ExecObj_Recv>& msg)
{
    releaseBody();
    if (reactor)
        reactor->getTcpTask_dofunc(msg->uuid, QStringLiteral("tskup_finishrecv_timing"), QList<QVariant>());
    current = msg;
    analyseBuffer_Setup2_5();
    current.reset();
    in_body = false;
}

void Session::analyseBuffer_Setup2_5()
{
    if (!current)
        return;
    const std::shared_ptr<SCI_ExecObj_Recv> msg = current;
    if (!msg->analysisIntegrality()) {
        // Dropped without a reply; its timing record goes with it, so that a
        // stream of unusable requests cannot fill the task list.
        if (reactor && !msg->url.isEmpty())
            reactor->remove_TaskFromList(msg->uuid);
        return;
    }
    CTask_FormData record = msg->getFormData();
    if (reactor)
        record.tsk_info = reactor->getTcpTask(record.uuid);
    if (!record.url.isEmpty()) {
        if (reactor)
            reactor->remove_TaskFromList(record.uuid);
        emit sigRequest(record);
    } else {
        emit sigResponse_sync(record);
    }
}

void Session::analyseBuffer_Setup2()
{
    if (!isRunning()) {
        running = true;
        start(QThread::InheritPriority);
    }
}

void Session::run()
{
    while (running) {
        QThread::msleep(1);
        std::shared_ptr<SCI_ExecObj_Recv> msg;
        {
            QMutexLocker lock(&queue_mutex);
            if (queue.isEmpty())
                break;
            msg = queue.takeFirst();
        }
        if (msg && msg->analysisIntegrality()) {
            const CTask_FormData record = msg->getFormData();
            if (!record.url.isEmpty())
                emit sigRequest(record);
            else
                emit sigResponse_sync(record);
        }
    }
    running = false;
}

int Session::SlotSendAction(SCI_ExecObj_Send send)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, "SlotSendAction", Qt::QueuedConnection, Q_ARG(SCI_ExecObj_Send, send));
        return 0;
    }
    if (!socket)
        return 1;
    if (sending) {
        // A file or chunked send of this connection is running its nested
        // loop: this message follows it instead of cutting into it.
        pendingSends.append(send);
        return 1;
    }
    ++busy;
    sending = true;
    if (reactor)
        maxWriteBacklog = reactor->maxWriteBacklog();
    const std::shared_ptr<QTcpSocket> keep = socket;
    bool more = true;
    while (more) {
        // Written as far as the socket takes it now; only what it still
        // refuses counts against the backlog.
        if (keep->bytesToWrite() >= kFlushAt)
            keep->flush();
        if (maxWriteBacklog > 0 && keep->bytesToWrite() > maxWriteBacklog) {
            qInfo().noquote() << "kvnbug:" << "session" << index << peerAddress.toString() << peerPort
                              << "does not read its replies (" << keep->bytesToWrite()
                              << "bytes waiting), connection closed";
            pendingSends.clear();
            keep->abort();
            break;
        }
        send.SerializeWrite(keep.get());
        // Out at once, without waiting for the next turn of the event loop:
        // a peer waiting for its reply gets it sooner, and replies to a
        // burst go out as the socket takes them.
        keep->flush();
        more = !pendingSends.isEmpty();
        if (more)
            send = pendingSends.takeFirst();
    }
    sending = false;
    leave();
    return 1;
}
