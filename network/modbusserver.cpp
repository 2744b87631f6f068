#include "network/modbusserver.h"

#include "app/globals.h"
#include "network/productionstatus.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QQueue>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace {

// MBAP header: transaction id, protocol id, length (unit id and PDU), unit id.
const int kHeader = 7;
// Largest length field of a Modbus TCP frame (unit id and a PDU of 253 bytes).
const int kMaxLength = 254;
// What one connection may hold of unread requests and unsent replies before it is read no further
// until its peer has taken the replies.
const qint64 kSocketBuffer = 4096;
const qint64 kWriteBacklog = 64 * 1024;

enum : quint8 { IllegalFunction = 1, IllegalAddress = 2, IllegalValue = 3 };

int word(const QByteArray& b, int at)
{
    return (quint8(b.at(at)) << 8) | quint8(b.at(at + 1));
}

void putWord(QByteArray& b, int at, int value)
{
    b[at] = char((value >> 8) & 0xFF);
    b[at + 1] = char(value & 0xFF);
}

quint64 pack(const std::array<quint16, 4>& v)
{
    return quint64(v[0]) | (quint64(v[1]) << 16) | (quint64(v[2]) << 32) | (quint64(v[3]) << 48);
}

std::array<quint16, 4> unpack(quint64 p)
{
    return {quint16(p), quint16(p >> 16), quint16(p >> 32), quint16(p >> 48)};
}

struct Connection
{
    QByteArray buffer;    // bytes read and not yet a whole frame
    bool waiting = false; // a reset runs in the GUI thread; its reply goes first
    qint64 lastActive = 0;
};

} // namespace

// The worker thread's side: the listening socket and the connections.
class ModbusWorker : public QObject
{
public:
    ModbusWorker(ModbusServer* owner, std::atomic<int>* count) : owner_(owner), count_(count) {}
    ~ModbusWorker() override
    {
        // The sockets go with the server after this object's fields: they must not call back.
        for (auto it = conns_.cbegin(); it != conns_.cend(); ++it)
            it.key()->disconnect(this);
        server_.close();
    }

    bool listen(const QHostAddress& address, quint16 port)
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] { acceptPending(); });
        // Qt stops accepting after an accept error (no free descriptor, say); try again later.
        connect(&server_, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
            qInfo().noquote() << "kvnbug: modbus accept error" << server_.errorString() << "- accepting again in 1 s";
            QTimer::singleShot(1000, this, [this] { server_.resumeAccepting(); });
        });
        return server_.listen(address, port);
    }

    quint16 port() const { return server_.serverPort(); }

    // The reset asked for first has run: its reply goes out, and its connection goes on.
    void finishReset()
    {
        if (pending_.isEmpty())
            return;
        const auto next = pending_.dequeue();
        QTcpSocket* socket = next.first.data();
        if (!socket || !conns_.contains(socket))
            return;
        socket->write(next.second);
        conns_[socket].waiting = false;
        process(socket);
    }

private:
    void acceptPending()
    {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            if (conns_.size() >= ModbusServer::kMaxConnections)
                closeQuietest();
            qDebug().noquote() << QStringLiteral("connect ip: %1, port:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
            socket->setReadBufferSize(kSocketBuffer);
            Connection c;
            c.lastActive = QDateTime::currentMSecsSinceEpoch();
            conns_.insert(socket, c);
            *count_ = conns_.size();
            connect(socket, &QIODevice::readyRead, this, [this, socket] { process(socket); });
            connect(socket, &QIODevice::bytesWritten, this, [this, socket] {
                if (socket->bytesToWrite() < kWriteBacklog / 2)
                    process(socket);
            });
            connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { drop(socket); });
            if (socket->state() != QAbstractSocket::ConnectedState)
                drop(socket);
        }
    }

    void closeQuietest()
    {
        QTcpSocket* quietest = nullptr;
        qint64 oldest = 0;
        for (auto it = conns_.cbegin(); it != conns_.cend(); ++it) {
            if (!quietest || it.value().lastActive < oldest) {
                quietest = it.key();
                oldest = it.value().lastActive;
            }
        }
        if (quietest) {
            qInfo().noquote() << "kvnbug: modbus" << ModbusServer::kMaxConnections
                              << "connections; the one quiet the longest is closed";
            drop(quietest);
        }
    }

    // The connection goes, and its socket with it.
    void drop(QTcpSocket* socket)
    {
        if (!conns_.remove(socket))
            return;
        *count_ = conns_.size();
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }

    // Answers every whole frame the connection holds, in order, as far as it may go on.
    void process(QTcpSocket* socket)
    {
        if (!conns_.contains(socket))
            return;
        for (;;) {
            Connection& c = conns_[socket];
            if (c.waiting || socket->bytesToWrite() > kWriteBacklog)
                return;
            const int n = ModbusServer::frameLength(c.buffer);
            if (n < 0) {
                qInfo().noquote() << "kvnbug: modbus peer" << socket->peerAddress().toString()
                                  << "sent no Modbus TCP frame; closed";
                drop(socket);
                return;
            }
            if (n == 0) {
                // Only as much as completes the frame under way, so nothing piles up here.
                const qint64 room = kHeader + kMaxLength - c.buffer.size();
                const QByteArray more = socket->read(room);
                if (more.isEmpty())
                    return;
                c.buffer += more;
                c.lastActive = QDateTime::currentMSecsSinceEpoch();
                continue;
            }
            const QByteArray frame = c.buffer.left(n);
            c.buffer.remove(0, n);
            const ModbusServer::Outcome out = ModbusServer::analysis(frame, owner_->registers());
            if (out.reset) {
                c.waiting = true;
                pending_.enqueue({QPointer<QTcpSocket>(socket), out.reply});
                emit owner_->modifyData();
                return;
            }
            if (!out.reply.isEmpty())
                socket->write(out.reply);
        }
    }

    ModbusServer* owner_;
    std::atomic<int>* count_;
    QTcpServer server_{this};
    QHash<QTcpSocket*, Connection> conns_;
    QQueue<QPair<QPointer<QTcpSocket>, QByteArray>> pending_;
};

struct ModbusServer::Private
{
    std::shared_ptr<QThreadPool> pool = std::make_shared<QThreadPool>();
    mutable QMutex lock;
    ModbusWorker* worker = nullptr; // lives in the worker thread; guarded by lock
    std::atomic<QThread*> workerThread{nullptr};
    std::atomic<quint16> port{0};
    std::atomic<int> connections{0};
};

ModbusServer::ModbusServer(quint16 port, std::function<void()> saveCounters, QObject* parent)
    : QObject(parent), d(new Private)
{
    d->pool->setMaxThreadCount(1);
    counterReset = [this, saveCounters] {
        for (int i = 0; i < 8; ++i) {
            __atomic_store_n(&gAllNum[i], 0, __ATOMIC_RELAXED);
            __atomic_store_n(&gFailNum[i], 0, __ATOMIC_RELAXED);
        }
        if (saveCounters)
            saveCounters();
        getData();
    };
    connect(this, &ModbusServer::modifyData, this, &ModbusServer::resetCounters, Qt::QueuedConnection);
    if (reAction(QHostAddress::Any, port))
        qInfo("kvnbug: modbus server listens on port %u", unsigned(serverPort()));
    else
        qWarning("kvnbug: modbus server cannot listen on port %u", unsigned(port));
}

ModbusServer::~ModbusServer()
{
    if (isRunning())
        deinitialize();
}

bool ModbusServer::reAction(const QHostAddress& address, quint16 port)
{
    deinitialize();
    address_ = address;
    port_ = port;
    return initialize();
}

bool ModbusServer::initialize()
{
    if (QThread::currentThread() == d->workerThread.load())
        return false;
    QSemaphore started(0);
    bool ok = false;
    d->pool->start([this, &started, &ok] { runWorker(&started, &ok); });
    started.acquire();
    if (!ok)
        d->pool->waitForDone();
    return isRunning();
}

void ModbusServer::runWorker(QSemaphore* started, bool* ok)
{
    QEventLoop loop;
    const auto quit = connect(this, &ModbusServer::readyToClose, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    d->workerThread = QThread::currentThread();
    const bool good = onStart();
    *ok = good;
    started->release(); // `started` and `ok` are gone from here on
    if (good)
        loop.exec();
    disconnect(quit);
    onFinish();
    d->workerThread = nullptr;
}

bool ModbusServer::onStart()
{
    auto* worker = new ModbusWorker(this, &d->connections);
    if (!worker->listen(address_, port_)) {
        delete worker;
        return false;
    }
    d->port = worker->port();
    QMutexLocker lock(&d->lock);
    d->worker = worker;
    return true;
}

void ModbusServer::onFinish()
{
    ModbusWorker* worker = nullptr;
    {
        QMutexLocker lock(&d->lock);
        std::swap(worker, d->worker);
    }
    d->port = 0;
    delete worker; // the listening socket and every connection go with it
    d->connections = 0;
}

void ModbusServer::deinitialize()
{
    if (!isRunning())
        return;
    emit readyToClose();
    if (QThread::currentThread() == d->workerThread.load())
        return;
    if (!d->pool->waitForDone(-1))
        qInfo() << "socketThreadPool_->waitForDone error!";
}

bool ModbusServer::isRunning() const
{
    QMutexLocker lock(&d->lock);
    return d->worker != nullptr;
}

quint16 ModbusServer::serverPort() const
{
    return d->port.load();
}

int ModbusServer::connectionCount() const
{
    return d->connections.load();
}

void ModbusServer::getData()
{
    setRegisters(ProductionStatus::current().holdingRegisters());
}

void ModbusServer::setRegisters(const std::array<quint16, 4>& values)
{
    registers_.store(pack(values));
}

std::array<quint16, 4> ModbusServer::registers() const
{
    return unpack(registers_.load());
}

void ModbusServer::resetCounters()
{
    if (counterReset)
        counterReset();
    // The reply of the write that asked for it goes out now.
    QMutexLocker lock(&d->lock);
    if (ModbusWorker* worker = d->worker)
        QMetaObject::invokeMethod(worker, [worker] { worker->finishReset(); }, Qt::QueuedConnection);
}

int ModbusServer::frameLength(const QByteArray& buffer)
{
    if (buffer.size() < 6)
        return 0;
    const int length = word(buffer, 4);
    // At least the unit id and a function code; at most a whole PDU.
    if (length < 2 || length > kMaxLength)
        return -1;
    return buffer.size() >= 6 + length ? 6 + length : 0;
}

QByteArray ModbusServer::exceptionReply(const QByteArray& frame, quint8 code)
{
    QByteArray r = frame.left(kHeader);
    putWord(r, 4, 3);
    r.append(char(quint8(frame.at(7)) | 0x80));
    r.append(char(code));
    return r;
}

ModbusServer::Outcome ModbusServer::analysis(const QByteArray& frame, const std::array<quint16, 4>& registers)
{
    // Only a whole frame of protocol 0 is answered.
    if (frame.size() < kHeader + 1 || frameLength(frame) != frame.size() || word(frame, 2) != 0)
        return {};
    switch (quint8(frame.at(7))) {
    case 3:
        return funcRead(frame, registers);
    case 16:
        return funcWrite(frame);
    default:
        return {exceptionReply(frame, IllegalFunction), false};
    }
}

ModbusServer::Outcome ModbusServer::funcRead(const QByteArray& frame, const std::array<quint16, 4>& registers)
{
    // Function, start address, quantity.
    if (frame.size() != kHeader + 5)
        return {exceptionReply(frame, IllegalValue), false};
    const int start = word(frame, 8);
    const int quantity = word(frame, 10);
    if (quantity > 125)
        return {exceptionReply(frame, IllegalValue), false};
    if (start + quantity > 65536)
        return {exceptionReply(frame, IllegalAddress), false};
    QByteArray r = frame.left(8);
    putWord(r, 4, 2 * quantity + 3);
    r.append(char(2 * quantity));
    appendData(r, start, quantity, registers);
    return {r, false};
}

void ModbusServer::appendData(QByteArray& reply, int start, int quantity, const std::array<quint16, 4>& registers)
{
    for (int reg = start; reg < start + quantity; ++reg) {
        const quint16 v = reg < 4 ? registers[size_t(reg)] : 0;
        reply.append(char(v >> 8));
        reply.append(char(v & 0xFF));
    }
}

ModbusServer::Outcome ModbusServer::funcWrite(const QByteArray& frame)
{
    // Function, start address, quantity, byte count, the values.
    if (frame.size() < kHeader + 6)
        return {exceptionReply(frame, IllegalValue), false};
    const int start = word(frame, 8);
    const int quantity = word(frame, 10);
    const int bytes = quint8(frame.at(12));
    if (bytes != 2 * quantity || frame.size() != kHeader + 6 + bytes)
        return {exceptionReply(frame, IllegalValue), false};
    if (start + quantity > 65536)
        return {exceptionReply(frame, IllegalAddress), false};
    // Only the value 1 in holding register 4 does something: the counters are reset. Every other
    // write is sent back as it came.
    if (start > 4 || start + quantity <= 4 || word(frame, 13 + 2 * (4 - start)) != 1)
        return {frame, false};
    QByteArray r = frame.left(12);
    putWord(r, 4, 6);
    return {r, true};
}
