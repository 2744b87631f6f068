#ifndef SESSION_H
#define SESSION_H

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <memory>

#include "NetCore/ctask_formdata.h"
#include "NetCore/recvassembler.h"
#include "NetCore/sci_execobj_recv.h"
#include "NetCore/sci_execobj_send.h"

namespace KVNC {
class TcpReactor;
}
class QTimer;

// One TCP connection of a reactor: cuts the received bytes into messages,
// hands finished requests and responses to the reactor, and writes the
// messages the reactor gives it, always in the thread that owns the socket.
class Session : public QThread, private RecvAssembler::Listener
{
    Q_OBJECT
public:
    Session(void* reactor, QTcpSocket* socket, int index);
    ~Session() override;

    bool isWorking();
    int getIndex() const { return index; }
    QTcpSocket* getSocket() const { return socket.get(); }

    // One assembly pass over what the socket holds (the read handler).
    void analyseBuffer_Setup1(QHostAddress address, quint16 port);
    // Finishes the message whose bytes are complete.
    void analyseBuffer_Setup2_5();
    // Starts the worker-thread path for queued finished messages.
    void analyseBuffer_Setup2();

    // Takes received bytes as one read; false when the stream broke a limit
    // (the connection is then closed when there is one).
    bool receiveBytes(const QByteArray& data);

    // Deletes the session once no call of it is running (a send may be
    // running a nested event loop).
    void scheduleDelete();
    // True while a call of the session runs (a send may be in a nested loop).
    bool isBusy() const { return busy > 0; }
    // Deletion asked for while busy: asked again when the call has ended.
    void deferDelete()
    {
        deletePending = true;
        destroyPosted = false;
    }

    // Requests of this connection handed to the reactor owner's thread and
    // not dealt with there yet (worker thread only).
    int requestsAtOwner() const { return atOwner; }
    void handedToOwner() { ++atOwner; }
    void doneAtOwner()
    {
        if (atOwner > 0)
            --atOwner;
    }

signals:
    void sigResponse_sync(CTask_FormData obj);
    void sigRequest(CTask_FormData obj);

public slots:
    int SlotSendAction(SCI_ExecObj_Send send);

protected:
    void run() override;

private:
    void onHeader(SCI_ExecObj_Recv& msg) override;
    void onBodyRead(SCI_ExecObj_Recv& msg) override;
    void onComplete(const std::shared_ptr<SCI_ExecObj_Recv>& msg) override;
    bool admitBody(SCI_ExecObj_Recv& msg) override;
    void releaseBody();
    void watchHeader();
    void closeForLimit(const QString& why);
    void leave();

    int index;
    std::atomic<bool> running{false};
    std::shared_ptr<QTcpSocket> socket;
    QMutex queue_mutex;
    std::shared_ptr<SCI_ExecObj_Recv> current;
    QList<std::shared_ptr<SCI_ExecObj_Recv>> queue;
    bool in_body = false;
    KVNC::TcpReactor* reactor;

    RecvAssembler assembler;
    QHostAddress peerAddress;
    quint16 peerPort = 0;
    QTimer* idleTimer = nullptr;
    int idleMs = 0;
    QTimer* headerTimer = nullptr; // runs while part of a header waits for its end
    int headerMs = 0;
    qint64 bodyReserved = 0; // announced body bytes held in the reactor's budget
    qint64 maxWriteBacklog = 0;
    QList<SCI_ExecObj_Send> pendingSends; // held while a send runs its nested loop
    bool sending = false;
    int busy = 0;
    bool deletePending = false;
    bool destroyPosted = false;
    int atOwner = 0;
};

#endif // SESSION_H
