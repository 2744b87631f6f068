// libFuzzer entry for a connection session: the input either goes through a
// `Session` of an unstarted server reactor as the bytes of a peer, cut into
// reads, or describes a record that the writer turns into bytes and a
// session reads back. Checked besides memory errors and undefined behaviour:
// a session leaves no timing record and no body budget behind, a received
// task id never holds a control character, and a record of round-trippable
// values comes back as it was written.

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "NetCore/ctask_formdata.h"
#include "NetCore/sci_execobj_send.h"
#include "NetCore/session.h"
#include "NetCore/tcpreactor.h"

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void check(bool ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "fuzz_session: %s\n", what);
        abort();
    }
}

bool hasControl(const QString& s)
{
    for (const QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Reads the input front to back; past its end every read gives zeros.
struct Input {
    const uint8_t* p;
    size_t n;
    uint8_t byte()
    {
        if (n == 0)
            return 0;
        --n;
        return *p++;
    }
    QByteArray take(size_t k)
    {
        k = qMin(k, n);
        QByteArray b(reinterpret_cast<const char*>(p), int(k));
        p += k;
        n -= k;
        return b;
    }
    // Text over letters, digits and "_#.-": no header name, blank or colon can form.
    QString word(size_t max)
    {
        static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_#.-";
        const size_t len = byte() % (max + 1);
        QString s;
        for (size_t i = 0; i < len; ++i)
            s += QLatin1Char(kAlphabet[byte() % (sizeof(kAlphabet) - 1)]);
        return s;
    }
};

// Feeds `stream` through a fresh session of `reactor` in reads of `chunk`
// bytes and returns what the session handed over.
QList<CTask_FormData> throughSession(KVNC::TcpReactor& reactor, const QByteArray& stream, int chunk)
{
    QList<CTask_FormData> out;
    {
        Session s(&reactor, nullptr, 7);
        QObject::connect(&s, &Session::sigRequest, [&](const CTask_FormData& r) { out << r; });
        QObject::connect(&s, &Session::sigResponse_sync, [&](const CTask_FormData& r) { out << r; });
        for (int i = 0; i < stream.size(); i += chunk) {
            if (!s.receiveBytes(stream.mid(i, chunk)))
                break;
        }
    }
    check(reactor.bodyBytesHeld() == 0, "body budget not given back");
    check(reactor.syncTaskCount() == 0, "timing record left behind");
    for (const CTask_FormData& r : out)
        check(!hasControl(r.uuid) && !hasControl(r.user_id), "control character in a received id");
    return out;
}

// The bytes the writer puts on the wire for `rec` (nothing when it refuses it).
QByteArray written(const CTask_FormData& rec)
{
    if (!SCI_ExecObj_Send::headerValuesSafe(rec))
        return QByteArray();
    switch (rec.getTaskPkgType()) {
    case 1:
        return rec.url.isEmpty() ? SCI_ExecObj_Send::responseJsonBytes(rec, 0, QStringLiteral("OK"))
                                 : SCI_ExecObj_Send::requestJsonBytes(rec);
    case 2: {
        qint64 total = 0;
        QByteArray body;
        for (const QByteArray& b : SCI_ExecObj_Send::multipartBlocks(rec, &total))
            body += b;
        return SCI_ExecObj_Send::headerBytes(
                   rec, QStringLiteral("multipart/form-data;boundary=") + QString::fromLatin1(SCI_ExecObj_Send::boundary()),
                   total) +
               body;
    }
    case 3: {
        const QByteArray& b = rec.bytes.first();
        return SCI_ExecObj_Send::headerBytes(rec, QStringLiteral("application/octet-stream"), b.size()) + b;
    }
    default:
        return QByteArray();
    }
}

void roundTrip(KVNC::TcpReactor& reactor, Input in)
{
    CTask_FormData rec;
    const uint8_t mode = in.byte();
    if (mode & 1)
        rec.url = QLatin1Char('/') + in.word(16);
    // A task id of any bytes, or of round-trippable ones.
    const bool anyId = mode & 2;
    rec.uuid = anyId ? QString::fromUtf8(in.take(in.byte() % 24)) : in.word(24);
    const int kind = (mode >> 2) % 3;
    QJsonObject o;
    o.insert(in.word(8), QString::fromUtf8(in.take(in.byte() % 64)));
    o.insert(in.word(8), int(in.byte()) - 128);
    if (kind == 0) {
        rec.variants.insert(QStringLiteral("result"), o);
    } else if (kind == 1) {
        QByteArray b = in.take(in.byte() % 200);
        if (b.isEmpty())
            b = "x";
        rec.bytes.insert(QString(), b);
    } else {
        const int w = 1 + in.byte() % 8, h = 1 + in.byte() % 8, c = (in.byte() & 1) ? 3 : 1;
        cv::Mat img(h, w, c == 1 ? CV_8UC1 : CV_8UC3);
        for (size_t i = 0; i < img.total() * img.elemSize(); ++i)
            img.data[i] = in.byte();
        rec.mats.insert(QStringLiteral("k") + in.word(4), img);
        rec.variants.insert(QStringLiteral("v"), o);
    }
    const int chunk = 1 + in.byte() % 97;

    const QByteArray wire = written(rec);
    const QList<CTask_FormData> got = throughSession(reactor, wire, chunk);
    if (wire.isEmpty()) {
        check(got.isEmpty(), "a refused record was read");
        return;
    }
    if (anyId) {
        check(got.size() <= 1, "one record written, several read");
        return; // any bytes in the id: only the checks of throughSession
    }
    check(got.size() == 1, "a written record was not read back");
    const CTask_FormData& r = got.first();
    check(r.url == rec.url, "url changed");
    check(r.uuid == rec.uuid, "task id changed");
    if (kind == 0) {
        const QJsonObject body = r.variants.value(QStringLiteral("body")).toJsonObject();
        check((rec.url.isEmpty() ? body.value(QStringLiteral("result")).toObject() : body) == o, "JSON body changed");
    } else if (kind == 1) {
        check(r.bytes.value(QString()) == rec.bytes.first(), "byte block changed");
    } else {
        // A part whose bytes hold the boundary is cut there: outside the format.
        const QByteArray& bnd = SCI_ExecObj_Send::boundary();
        const cv::Mat px = rec.mats.first();
        if (QJsonDocument(o).toJson(QJsonDocument::Compact).contains(bnd) ||
            QByteArray::fromRawData(reinterpret_cast<const char*>(px.data), int(px.total() * px.elemSize())).contains(bnd))
            return;
        check(r.variants.value(QStringLiteral("v")).toJsonObject() == o, "JSON part changed");
        const cv::Mat sent = rec.mats.first();
        const cv::Mat back = r.mats.value(rec.mats.firstKey() + QStringLiteral("-info"));
        check(!back.empty() && back.size == sent.size && back.type() == sent.type() &&
                  std::memcmp(back.data, sent.data, sent.total() * sent.elemSize()) == 0,
              "image changed");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_session";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        qInstallMessageHandler(quiet);
        SCI_ExecObj_Recv::setMaxImageSide(4096);
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
    static KVNC::TcpServReactor* reactor = [] {
        auto* r = new KVNC::TcpServReactor();
        r->setMaxHeaderBytes(2048);
        r->setMaxBodyBytes(1 << 16);
        r->setBodyBudgetBytes(1 << 16);
        return r;
    }();
    if (size < 1)
        return 0;
    Input in{data + 1, size - 1};
    if (data[0] & 0x80) {
        roundTrip(*reactor, in);
    } else {
        // The first byte chooses the read size, the rest is a peer's byte stream.
        const int chunk = 1 + (data[0] % 64) * 17;
        throughSession(*reactor, in.take(size - 1), chunk);
    }
    return 0;
}
