#ifndef RECVASSEMBLER_H
#define RECVASSEMBLER_H

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <memory>

class SCI_ExecObj_Recv;

// Cuts the byte stream of one connection into messages: finds each header
// block, hands it to a new parser, moves the body bytes into it and reports
// every finished message. Holds no socket, so it also serves tests and the
// fuzzer. Every message of one arrival is finished in that arrival.
class RecvAssembler
{
public:
    // Callbacks of the owner (the session) for the task timing and for
    // finished messages.
    class Listener
    {
    public:
        virtual ~Listener();
        // A header has been read (the parser holds it, no body yet).
        virtual void onHeader(SCI_ExecObj_Recv& msg) = 0;
        // A later read brought body bytes for the message being collected.
        virtual void onBodyRead(SCI_ExecObj_Recv& msg) = 0;
        // The message has all its bytes (decoding not done yet).
        virtual void onComplete(const std::shared_ptr<SCI_ExecObj_Recv>& msg) = 0;
        // A header announces a body (Content-Length above 0): false refuses
        // it, and the stream with it (the owner's budget is spent).
        virtual bool admitBody(SCI_ExecObj_Recv& msg);
    };

    enum Result { Ok = 0, HeaderTooLarge, BodyTooLarge, BadLength, OverBudget };

    RecvAssembler(int sessionIndex, Listener* listener);

    void setPeer(const QHostAddress& address, quint16 port);
    void setMaxHeaderBytes(int bytes) { maxHeader = bytes > 0 ? bytes : 1; }
    void setMaxBodyBytes(qint64 bytes) { maxBody = bytes >= 0 ? bytes : 0; }
    int maxHeaderBytes() const { return maxHeader; }
    qint64 maxBodyBytes() const { return maxBody; }

    // Takes the bytes of one read. A result other than Ok means the stream is
    // unusable (see errorText()); the owner must close the connection, and the
    // assembler takes nothing more.
    Result feed(const QByteArray& data);

    bool inBody() const { return current != nullptr; }
    // The message whose body is being collected, or null.
    const SCI_ExecObj_Recv* collecting() const { return current.get(); }
    // Received bytes not yet consumed.
    int pendingBytes() const { return buffer.size() - pos; }
    QString errorText() const { return error; }
    bool failed() const { return result != Ok; }

private:
    Result run();
    void moveBody(int available);
    bool takeHeader(int at);
    void finishIfComplete();
    Result fail(Result r, const QString& text);

    int index;
    Listener* listener;
    QHostAddress peerAddress;
    quint16 peerPort = 0;
    int maxHeader = 64 * 1024;
    qint64 maxBody;
    QByteArray buffer;
    int pos = 0;
    int scanned = 0;
    std::shared_ptr<SCI_ExecObj_Recv> current;
    Result result = Ok;
    QString error;
};

#endif // RECVASSEMBLER_H
