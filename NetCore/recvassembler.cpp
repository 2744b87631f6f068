/*
 * Turns the reads of one connection, cut at arbitrary places, into whole messages. feed gives body
 * bytes directly to the current parser where it can and buffers the rest; run then alternates
 * between finding a header end and moving body bytes until nothing more can be done. takeHeader
 * creates the parser, and finishIfComplete passes it to the listener once no bytes are missing.
 * The unconsumed bytes are those of buffer from pos on. The first failure is final.
 */
#include "NetCore/recvassembler.h"

#include "NetCore/sci_execobj_recv.h"

namespace {
const QByteArray kHeadEnd("\r\n\r\n");
const QByteArray kCrLf("\r\n");
} // namespace

RecvAssembler::Listener::~Listener() = default;

bool RecvAssembler::Listener::admitBody(SCI_ExecObj_Recv&)
{
    return true;
}

// The listener is kept as a plain pointer and called without a null test, so it must be valid and
// outlive the assembler.
RecvAssembler::RecvAssembler(int sessionIndex, Listener* l)
    : index(sessionIndex), listener(l), maxBody(SCI_ExecObj_Recv::defaultMaxBodyBytes())
{
}

void RecvAssembler::setPeer(const QHostAddress& address, quint16 port)
{
    peerAddress = address;
    peerPort = port;
}

RecvAssembler::Result RecvAssembler::feed(const QByteArray& data)
{
    if (result != Ok)
        return result;
    if (data.isEmpty())
        return Ok;

    if (current)
        listener->onBodyRead(*current);
    if (current && pos == buffer.size()) {
        // Body bytes of the message being collected: straight from the read,
        // without passing through the buffer.
        const int need = current->getNeedLength();
        if (data.size() <= need) {
            current->addBody(data);
            buffer.clear();
            pos = 0;
            finishIfComplete();
            return result;
        }
        current->addBody(need > 0 ? data.left(need) : QByteArray());
        buffer = data;
        // The consumed part stays in front of pos. Example: with 100 bytes needed and 150 read,
        // pos becomes 100 and the last 50 bytes are left for run as the next message.
        pos = qMax(need, 0);
        finishIfComplete();
    } else if (pos == buffer.size()) {
        buffer = data;
        pos = 0;
    } else {
        buffer.append(data);
    }
    return run();
}

RecvAssembler::Result RecvAssembler::run()
{
    while (result == Ok) {
        if (current) {
            if (pendingBytes() <= 0)
                break;
            moveBody(pendingBytes());
            finishIfComplete();
            continue;
        }
        // Bytes already searched in an earlier read are not searched again.
        const int at = buffer.indexOf(kHeadEnd, qMax(scanned - 3, pos));
        if (at < 0) {
            // The next search starts three bytes before this point, as the four-byte header end
            // may be split between reads: after 200 bytes it resumes at 197.
            scanned = buffer.size();
            if (pendingBytes() > maxHeader) {
                return fail(HeaderTooLarge, QStringLiteral("header longer than %1 bytes without its end").arg(maxHeader));
            }
            break;
        }
        if (at - pos > maxHeader)
            return fail(HeaderTooLarge, QStringLiteral("header of %1 bytes, limit %2").arg(at - pos).arg(maxHeader));
        scanned = 0;
        // False means the block had no usable start line; it is already consumed, so the search
        // goes on behind it.
        if (!takeHeader(at))
            continue;
        // takeHeader also returns true after a failure, so the result has to be tested separately.
        if (result != Ok)
            break;
        // A message without a body is complete right here, with no further read.
        finishIfComplete();
    }
    // Keep only what has not been consumed.
    if (pos >= buffer.size()) {
        buffer.clear();
        pos = 0;
        scanned = 0;
    } else if (pos > 0) {
        buffer = buffer.mid(pos);
        // The search mark moves with the bytes: 300 searched with pos 250 becomes 50.
        scanned = qMax(0, scanned - pos);
        pos = 0;
    }
    return result;
}

bool RecvAssembler::takeHeader(int at)
{
    // The header block without the closing CR LF CR LF; it leaves the buffer.
    const QByteArray block = buffer.mid(pos, at - pos);
    // Moved before any return, so that a dropped block cannot be found again and keep run looping.
    pos = at + kHeadEnd.size();

    // Lines in front of the start line are thrown away; the start line only
    // counts when a CR LF follows it.
    int s = 0;
    while (s < block.size()) {
        const int crlf = block.indexOf(kCrLf, s);
        // The block was cut before its final CR LF, so a start line without any header line below
        // it also ends up here.
        if (crlf < 0)
            return false;
        const QByteArray line = QByteArray::fromRawData(block.constData() + s, crlf - s);
        if (line.contains("HTTP/1.1"))
            break;
        s = crlf + kCrLf.size();
    }
    if (s >= block.size())
        return false;

    current = std::make_shared<SCI_ExecObj_Recv>(s == 0 ? block : block.mid(s), index, maxBody);
    current->setDuplex_Info(peerAddress, peerPort);
    if (current->shouldClose()) {
        if (current->headStatus() == SCI_ExecObj_Recv::HeadTooLarge)
            fail(BodyTooLarge, QStringLiteral("announced body larger than %1 bytes").arg(maxBody));
        else
            fail(BadLength, QStringLiteral("negative or oversized Content-Length"));
        return true;
    }
    // Asked before onHeader, so the listener gets no onHeader call for a body it refused.
    if (current->content_length > 0 && !listener->admitBody(*current)) {
        fail(OverBudget, QStringLiteral("body of %1 bytes over the budget of bodies being received")
                             .arg(current->content_length));
        return true;
    }
    listener->onHeader(*current);
    if (current && current->getNeedLength() > 0 && pendingBytes() > 0)
        moveBody(pendingBytes());
    return true;
}

void RecvAssembler::moveBody(int available)
{
    // The limit keeps bytes of a following message out of this body.
    const int take = qMin(current->getNeedLength(), available);
    if (take <= 0)
        return;
    if (pos == 0 && take == buffer.size())
        current->addBody(buffer); // shares the bytes, no copy
    else
        current->addBody(buffer.mid(pos, take));
    pos += take;
}

void RecvAssembler::finishIfComplete()
{
    if (!current || current->getNeedLength() > 0)
        return;
    std::shared_ptr<SCI_ExecObj_Recv> done;
    // current is emptied before the callback, so inBody() is already false inside onComplete,
    // while done keeps the message alive.
    done.swap(current);
    listener->onComplete(done);
}

RecvAssembler::Result RecvAssembler::fail(Result r, const QString& text)
{
    result = r;
    error = text;
    buffer.clear();
    pos = 0;
    // This destroys the parser unless someone else holds it, so callers build their error text
    // beforehand and must not use current afterwards.
    current.reset();
    return r;
}
