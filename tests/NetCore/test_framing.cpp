// Task record, message writer and received-message parser of the TCP framing.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "NetCore/ctask_formdata.h"
#include "NetCore/recvassembler.h"
#include "NetCore/sci_execobj_recv.h"
#include "NetCore/sci_execobj_send.h"
#include "testmain.h"

namespace {

// The same text serves as the boundary parameter in the header and as the delimiter line in the
// body. No "--" is put before it in the body, so the expected bytes and the part helpers below use
// it bare.
const QByteArray kBoundary("------------------------tcpservreactor");

// Text that does not parse gives a null document and so an empty object. A typo in a literal
// therefore shows up as {} in a comparison, not as a parse error.
QJsonObject obj(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// ---------------------------------------------------------------- task record

TEST(NetTaskRecord, PackageTypeFollowsTheBodyMaps)
{
    // The package type is worked out from which maps hold entries: 1 for an empty record, 2 for
    // images alone, 3 for byte blocks alone and 0 for the mixtures tried here. The other
    // expectations pin the defaults of a new record, where -1 stands for "not set".
    CTask_FormData r;
    EXPECT_EQ(r.getTaskPkgType(), 1);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.session_index, -1);
    EXPECT_EQ(r.handled, 1);
    EXPECT_EQ(r.tsk_info.create_timing, -1);
    EXPECT_EQ(r.tsk_info.recvpacklength, -1);

    CTask_FormData img;
    img.mats.insert("k", cv::Mat(2, 2, CV_8UC1, cv::Scalar(1)));
    EXPECT_EQ(img.getTaskPkgType(), 2);
    // One byte block next to the image turns type 2 into 0. ByteBlockFileAndMissingCases shows the
    // effect: such a record is not written at all.
    img.bytes.insert("", QByteArray("x"));
    EXPECT_EQ(img.getTaskPkgType(), 0);

    CTask_FormData blk;
    blk.bytes.insert("", QByteArray("x"));
    EXPECT_EQ(blk.getTaskPkgType(), 3);

    CTask_FormData mixed;
    // "a" sorts before "b", so extract_jsonobject has to pass over a text entry before it reaches
    // the object.
    mixed.variants.insert("a", QString("text"));
    mixed.variants.insert("b", obj(R"({"v":1})"));
    EXPECT_EQ(mixed.getTaskPkgType(), 0);
    EXPECT_EQ(mixed.extract_jsonobject(), obj(R"({"v":1})"));
}

TEST(NetTaskRecord, SetJsonObject)
{
    CTask_FormData r;
    r.url = "/u";
    r.uuid = "id1";
    r.variants.insert("old", QString("x"));
    // Empty url and uuid arguments leave the record's own values alone, and the 7 is ignored
    // because session_index is -1. The old variants are replaced: "old" is gone and "result" is
    // the one key left.
    r.set_jsonobject(obj(R"({"a":1})"), "", "", 7);
    EXPECT_EQ(r.url, "/u");
    EXPECT_EQ(r.uuid, "id1");
    EXPECT_EQ(r.session_index, -1); // addressed to every connection: stays so
    ASSERT_EQ(r.variants.size(), 1);
    EXPECT_EQ(r.variants.firstKey(), "result");

    // With a session index other than -1, the argument takes effect: 3 becomes 5. Non-empty url
    // and uuid arguments now overwrite as well.
    r.session_index = 3;
    r.set_jsonobject(obj("{}"), "/v", "id2", 5);
    EXPECT_EQ(r.session_index, 5);
    EXPECT_EQ(r.url, "/v");
    EXPECT_EQ(r.uuid, "id2");
}

TEST(NetTaskRecord, TimingRecord)
{
    // Giving an id starts the creation time at once, whereas the record inside a default
    // CTask_FormData keeps -1. The receive counter stays at -1 until the first read is reported.
    TcpTsk_Info t("u1");
    EXPECT_GT(t.create_timing, 0);
    EXPECT_EQ(t.recv_times, -1);
    // The argument list is checked before use. An empty list changes nothing, and neither does the
    // text "12", although QVariant could convert it: the stored type has to be a number.
    t.tskup_chg_recvpacklength({});
    EXPECT_EQ(t.recvpacklength, -1);
    t.tskup_chg_recvpacklength({QVariant(QString("12"))});
    EXPECT_EQ(t.recvpacklength, -1);
    t.tskup_chg_recvpacklength({QVariant(12)});
    EXPECT_EQ(t.recvpacklength, 12);
    // The first read has to be reported before the later ones. The two calls together bring the
    // counter from -1 to 2, so -1 is a marker and not a value to count up from.
    t.tskup_firstrecv_timing();
    t.tskup_recv_times();
    EXPECT_EQ(t.recv_times, 2);

    // The copy takes over the values but no parent, so no other object will delete it; here it
    // lives on the stack.
    TcpTsk_Info copy(t);
    EXPECT_EQ(copy.create_timing, t.create_timing);
    EXPECT_EQ(copy.parent(), nullptr);
    const auto rep = copy.getReportParam();
    EXPECT_EQ(rep.value("_tsk_uuid").toString(), "u1");
    EXPECT_EQ(rep.value("_tsk_recv_times").toLongLong(), 2);
    // Pins the number of report entries, so adding or dropping a key in getReportParam has to be
    // matched here.
    EXPECT_EQ(rep.size(), 8);
}

// ---------------------------------------------------------------- writer: golden bytes

TEST(NetWriter, JsonRequestAndResponseBytes)
{
    CTask_FormData req;
    req.url = "/inline/bymain/heartbeat";
    req.uuid = "abc";
    // QJsonObject keeps its keys sorted, so "b" then "a" goes out as {"a":"x","b":1}. That compact
    // form is 15 bytes, the number in Content-Length.
    req.variants.insert("body", obj(R"({"b":1,"a":"x"})"));
    EXPECT_EQ(SCI_ExecObj_Send::requestJsonBytes(req),
              QByteArray("POST /inline/bymain/heartbeat HTTP/1.1\r\nUser-Agent: abc\r\n"
                         "Content-Type: application/json\r\nContent-Length: 15\r\n\r\n{\"a\":\"x\",\"b\":1}"));

    // A request without variants still carries the two-byte body {}. User-Agent is written even
    // when the id is empty, while the Device-ID line is there because device_id is set; the
    // request above has none.
    CTask_FormData empty;
    empty.url = "/x";
    empty.method = "GET";
    empty.device_id = "dev7";
    EXPECT_EQ(SCI_ExecObj_Send::requestJsonBytes(empty),
              QByteArray("GET /x HTTP/1.1\r\nUser-Agent: \r\nContent-Type: application/json\r\n"
                         "Content-Length: 2\r\nDevice-ID: dev7\r\n\r\n{}"));

    // The status line stays 200 and the 404 travels in the JSON body. Content-Length has to count
    // UTF-8 bytes: the 11 characters of this message take 33 bytes, so a length in characters
    // would cut the body short.
    CTask_FormData unhandled;
    unhandled.uuid = "q";
    const QByteArray body404 = QString(R"({"code":404,"msg":"错误，未处理这条请求！"})").toUtf8();
    EXPECT_EQ(SCI_ExecObj_Send::responseJsonBytes(unhandled, 404, QString::fromUtf8("错误，未处理这条请求！")),
              "HTTP/1.1 200 OK\r\nUser-Agent: q\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body404.size()) + "\r\n\r\n" + body404);

    CTask_FormData ok;
    // A response starts with a status line, which has no place for a path, so the url must not
    // show up in the bytes.
    ok.url = "/ignored/for/a/response";
    ok.variants.insert("result", obj(R"({"z":true})"));
    EXPECT_EQ(SCI_ExecObj_Send::responseJsonBytes(ok, 0, "OK"),
              QByteArray("HTTP/1.1 200 OK\r\nUser-Agent: \r\nContent-Type: application/json\r\nContent-Length: 41\r\n\r\n"
                         "{\"code\":0,\"msg\":\"OK\",\"result\":{\"z\":true}}"));
}

// A reply whose result, code and message equal the previous one's is written from the bytes made
// for it; any difference makes new bytes.
TEST(NetWriter, JsonRepliesFollowTheirResultWhenRepeated)
{
    // Builds a fresh record on each call and returns the body alone, so that what is compared does
    // not depend on the header.
    const auto bytes = [](const QJsonObject& result, int code = 0, const QString& message = "OK") {
        CTask_FormData r;
        r.uuid = "p";
        r.variants.insert("result", result);
        const QByteArray all = SCI_ExecObj_Send::responseJsonBytes(r, code, message);
        return all.mid(all.indexOf("\r\n\r\n") + 4);
    };
    const QJsonObject a = obj(R"({"n":1})");
    EXPECT_EQ(bytes(a), R"({"code":0,"msg":"OK","result":{"n":1}})");
    EXPECT_EQ(bytes(obj(R"({"n":1})")), R"({"code":0,"msg":"OK","result":{"n":1}})") << "equal, not the same";
    // The order of these calls matters. n=1 twice exercises the reuse, n=2 replaces the kept
    // bytes, and going back to n=1 would expose a reply still built from n=2.
    EXPECT_EQ(bytes(obj(R"({"n":2})")), R"({"code":0,"msg":"OK","result":{"n":2}})");
    EXPECT_EQ(bytes(a), R"({"code":0,"msg":"OK","result":{"n":1}})");
    // First the code alone changes, then the message alone. Each of them has to count in the
    // comparison, or the previous body would be sent again.
    EXPECT_EQ(bytes(a, 1, "OK"), R"({"code":1,"msg":"OK","result":{"n":1}})");
    EXPECT_EQ(bytes(a, 1, "no"), R"({"code":1,"msg":"no","result":{"n":1}})");
    // Same code and message as the call before, but no result. That has to count as a difference
    // too, or the old "result" would leak into this reply.
    CTask_FormData none;
    const QByteArray all = SCI_ExecObj_Send::responseJsonBytes(none, 1, "no");
    EXPECT_TRUE(all.endsWith(QByteArray("\r\n\r\n") + R"({"code":1,"msg":"no"})")) << all.constData();
}

// One image under key "K" becomes two parts: a JSON description named "K-info", then the raw
// pixels named "K". The parser relies on this pair, so names, order and the closing boundary are
// checked byte for byte.
TEST(NetWriter, MultipartLayoutOfA640x480ColourImage)
{
    CTask_FormData rec;
    rec.url = "/img";
    rec.uuid = "u";
    cv::Mat img(480, 640, CV_8UC3);
    cv::randu(img, 0, 255);
    rec.mats.insert("K", img);

    qint64 total = 0;
    // The blocks are to be written one after another, and total receives their summed size.
    // Content-Length needs that sum before the first block goes out.
    const QList<QByteArray> blocks = SCI_ExecObj_Send::multipartBlocks(rec, &total);
    const QByteArray bnd = kBoundary + "\r\n";
    // A freshly allocated matrix has no gaps between its rows, so its 640 * 480 * 3 = 921600 bytes
    // can be taken in one piece from data.
    const QByteArray pixels(reinterpret_cast<const char*>(img.data), 640 * 480 * 3);
    const QByteArray expected =
        bnd + "Content-Disposition: form-data; name=\"K-info\"\r\nContent-Type: application/json\r\n\r\n"
              "{\"channels\":3,\"data_type\":\"data_type\",\"datakey\":\"K\",\"size_height\":480,\"size_width\":640}\r\n" +
        bnd + "Content-Disposition: form-data; name=\"K\"\r\nContent-Type: application/octet-stream\r\n\r\n" + pixels +
        "\r\n" + bnd;
    QByteArray joined;
    for (const QByteArray& b : blocks)
        joined += b;
    ASSERT_EQ(blocks.size(), 4);
    // The pixels form a block of their own, with nothing added before or after them.
    EXPECT_EQ(blocks.at(1).size(), 921600);
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(total, expected.size());
    EXPECT_EQ(SCI_ExecObj_Send::headerBytes(rec, "multipart/form-data;boundary=" + QString(kBoundary), total),
              "POST /img HTTP/1.1\r\nUser-Agent: u\r\nContent-Type: multipart/form-data;boundary=" + kBoundary +
                  "\r\nContent-Length: " + QByteArray::number(expected.size()) + "\r\n\r\n");
}

// A connected pair of sockets on 127.0.0.1: the writer writes on `out`, the test reads `in`.
class NetSocketPair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The real
        // number can be read from serverPort only after listen has succeeded.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        out.connectToHost(QHostAddress::LocalHost, server.serverPort());
        ASSERT_TRUE(out.waitForConnected(3000));
        // The wait calls drive the sockets themselves, as no event loop runs during the test.
        // Without this one, nextPendingConnection could still return null.
        ASSERT_TRUE(server.waitForNewConnection(3000));
        in.reset(server.nextPendingConnection());
    }
    // Everything the writer sent, up to `settleMs` of quiet.
    QByteArray drain(int settleMs = 100)
    {
        QByteArray got;
        // Hands what `out` still buffers to the system before the reading starts. The loop ends
        // once a wait of settleMs brings nothing new, so an empty result means that nothing was
        // sent within that time.
        out.flush();
        while (in->waitForReadyRead(settleMs))
            got += in->readAll();
        return got + in->readAll();
    }
    QByteArray send(const CTask_FormData& rec, const QString& baseDir = QString())
    {
        // Each call uses a new writer. After SerializeWrite its socket pointer has to be null
        // again, so the writer keeps no hold on a socket owned by the fixture.
        SCI_ExecObj_Send w(rec, baseDir);
        w.SerializeWrite(&out);
        EXPECT_EQ(w.socket, nullptr);
        return drain();
    }
    QTcpServer server;
    QTcpSocket out;
    // nextPendingConnection returns a socket that is a child of the server. Being declared after
    // `server`, this pointer is destroyed first and the socket leaves its parent; in the reverse
    // order the socket would be deleted twice.
    std::unique_ptr<QTcpSocket> in;
};

// Without a blank line indexOf gives -1 and the cut starts at byte 3. For an empty message that is
// past the end, so the result is empty and a check for code 1 fails, as it should.
QByteArray bodyOf(const QByteArray& msg)
{
    return msg.mid(msg.indexOf("\r\n\r\n") + 4);
}

TEST_F(NetSocketPair, ByteBlockFileAndMissingCases)
{
    CTask_FormData blk;
    blk.uuid = "b";
    // An empty key means that the value itself is the content. A non-empty key, as in the records
    // further down, names a file to be read when sending.
    blk.bytes.insert("", QByteArray("0123456789"));
    EXPECT_EQ(send(blk), QByteArray("HTTP/1.1 200 OK\r\nUser-Agent: b\r\nContent-Type: application/octet-stream\r\n"
                                    "Content-Length: 10\r\n\r\n0123456789"));

    // An empty block counts as "nothing found" and brings a JSON reply with code 1. An empty file,
    // in contrast, is sent as a valid body of length 0, as checked below.
    CTask_FormData emptyBlk;
    emptyBlk.bytes.insert("", QByteArray());
    EXPECT_EQ(QJsonDocument::fromJson(bodyOf(send(emptyBlk))).object().value("code").toInt(), 1);

    QTemporaryDir dir;
    // The served folder is a subfolder of the temporary one, so that secret.txt can lie next to
    // it, outside but reachable through "..".
    QDir(dir.path()).mkdir("base");
    const QString base = dir.filePath("base");
    QFile f(base + "/pic.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The content is larger than a single small read and is not uniform, so chunks that are
    // swapped or repeated at odd offsets show up. Only the low byte is kept: i = 37 gives 259,
    // stored as 3.
    QByteArray content(200000, 'a');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    f.write(content);
    // Closing flushes the data to disk; before that the writer could read a shorter file.
    f.close();
    QFile secret(dir.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    // The link's own path lies inside the folder and only its target is outside, so comparing path
    // text alone would let it through.
    QFile::link(dir.filePath("secret.txt"), base + "/link.txt");
    QFile empty(base + "/empty.bin");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    CTask_FormData file;
    file.bytes.insert(base + "/pic.bin", QByteArray());
    const QByteArray got = send(file, base);
    EXPECT_TRUE(got.startsWith("HTTP/1.1 200 OK\r\nUser-Agent: \r\nContent-Type: application/octet-stream\r\n"
                               "Content-Length: 200000\r\n\r\n"));
    EXPECT_EQ(bodyOf(got), content);

    // A relative name is resolved against the base folder, while the absolute path above is
    // accepted because it lies inside that folder.
    CTask_FormData rel;
    rel.bytes.insert("empty.bin", QByteArray());
    EXPECT_EQ(send(rel, base), QByteArray("HTTP/1.1 200 OK\r\nUser-Agent: \r\nContent-Type: application/octet-stream\r\n"
                                          "Content-Length: 0\r\n\r\n"));

    // Outside the folder, through "..", through a link, or with no folder set: the
    // "not found" reply for a response and nothing for a request.
    for (const QString& name : {base + "/../secret.txt", QString("../secret.txt"), base + "/link.txt",
                                dir.filePath("secret.txt"), base + "/missing.bin"}) {
        CTask_FormData r;
        r.bytes.insert(name, QByteArray());
        const QJsonObject o = QJsonDocument::fromJson(bodyOf(send(r, base))).object();
        EXPECT_EQ(o.value("code").toInt(), 1) << name.toStdString();
        EXPECT_EQ(o.value("msg").toString(), QString::fromUtf8("未查询到需要获取的图片文件"));
    }
    // The file exists, but without a base folder no path can count as inside, so the reply is the
    // same as for an unknown file.
    CTask_FormData noBase;
    noBase.bytes.insert(base + "/pic.bin", QByteArray());
    EXPECT_EQ(QJsonDocument::fromJson(bodyOf(send(noBase))).object().value("code").toInt(), 1);

    CTask_FormData req;
    // The url is what makes this record a request; the records above have none and are answered as
    // responses.
    req.url = "/want";
    req.bytes.insert(base + "/missing.bin", QByteArray());
    EXPECT_TRUE(send(req, base).isEmpty());

    // Images and bytes together give package type 0, for which no layout is written, not even an
    // error reply.
    CTask_FormData both;
    both.mats.insert("k", cv::Mat(2, 2, CV_8UC1));
    both.bytes.insert("", QByteArray("x"));
    EXPECT_TRUE(send(both).isEmpty());
}

TEST_F(NetSocketPair, HandledZeroAndChunkedWrite)
{
    CTask_FormData r;
    // handled starts as 1. Set to 0, it takes precedence over the record's content and the peer
    // gets the 404 body.
    r.handled = 0;
    r.uuid = "x";
    EXPECT_EQ(QJsonDocument::fromJson(bodyOf(send(r))).object(),
              QJsonObject({{"code", 404}, {"msg", QString::fromUtf8("错误，未处理这条请求！")}}));

    QByteArray big(300000, 'z');
    // The braces are needed: with parentheses this line would declare a function. SendFixLand
    // writes to the socket member, so the test sets it by hand, as SerializeWrite is bypassed, and
    // clears it again afterwards.
    SCI_ExecObj_Send w{CTask_FormData()};
    w.socket = &out;
    w.SendFixLand(big);
    w.socket = nullptr;
    EXPECT_EQ(drain(), big);
}

// Qt takes a plain function pointer as message handler, which cannot capture anything, so the
// collected lines have to live outside the test.
QStringList gCaptured;
void captureHandler(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    gCaptured << msg;
}

TEST(NetWriter, ImageSendReportEveryHundredSends)
{
    CTask_FormData rec;
    rec.mats.insert("k", cv::Mat(2, 2, CV_8UC1));
    gCaptured.clear();
    auto old = qInstallMessageHandler(captureHandler);
    // Each pass makes a new writer, so the count has to outlive the single object. Any 200 sends
    // in a row contain exactly two multiples of 100, so the result does not depend on images sent
    // by earlier tests. A null socket is accepted and the send is still counted.
    for (int i = 0; i < 200; ++i) {
        SCI_ExecObj_Send w(rec);
        w.SerializeWrite(nullptr);
    }
    // The old handler is put back before the expectation, so later messages are no longer
    // swallowed.
    qInstallMessageHandler(old);
    EXPECT_EQ(gCaptured.filter("ImgSend_Report --send:").size(), 2);
}

// ---------------------------------------------------------------- parser

// Collects what an assembler hands over, the way a session does.
struct Collector : RecvAssembler::Listener {
    struct Msg {
        bool accepted;
        CTask_FormData rec;
        int reads;
    };
    QList<Msg> msgs;
    int reads = 0;
    // The read that completes the header counts as the first, and each later read that brings body
    // bytes adds one. Setting 1 here, not adding, restarts the count for the next message on the
    // same connection.
    void onHeader(SCI_ExecObj_Recv&) override { reads = 1; }
    void onBodyRead(SCI_ExecObj_Recv&) override { ++reads; }
    void onComplete(const std::shared_ptr<SCI_ExecObj_Recv>& m) override
    {
        // The body check runs before the record is copied, because parsing the body is what fills
        // in variants, bytes and mats. In the other order the copy could lack them.
        const bool ok = m->analysisIntegrality();
        msgs << Msg{ok, m->getFormData(), reads};
    }
};

// Content-Length is taken from the body, so a case that needs a wrong length has to spell out its
// whole stream. Lines passed in extra must each end in CRLF, as the blank line follows directly.
QByteArray msg(const QByteArray& start, const QByteArray& type, const QByteArray& body, const QByteArray& extra = {})
{
    return start + "\r\nUser-Agent: t1\r\nContent-Type: " + type + "\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n" + extra + "\r\n" + body;
}

// Lays out a part as the writer does: bare boundary, two header lines, blank line, content, CRLF.
// That last CRLF belongs to the framing and not to the content.
QByteArray part(const QByteArray& name, const QByteArray& type, const QByteArray& body, const QByteArray& bnd = kBoundary)
{
    return bnd + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\nContent-Type: " + type + "\r\n\r\n" + body +
           "\r\n";
}

// Closes with the bare boundary and CRLF, matching the end of the writer's output.
QByteArray multipart(const QByteArray& parts, const QByteArray& bnd = kBoundary)
{
    return msg("POST /mp HTTP/1.1", "multipart/form-data;boundary=" + bnd, parts + bnd + "\r\n");
}

struct ParseCase {
    const char* name;
    QByteArray stream;
    int messages;   // finished messages
    bool accepted;  // verdict of the last one
    // Run only for an accepted message; a null function means that the verdict alone is checked.
    std::function<void(const CTask_FormData&)> check;
    // Bytes the assembler still holds after the stream has been fed, which it would treat as the
    // start of another message.
    int leftInBuffer = 0;
};

TEST(NetParser, GoldenCases)
{
    // 3 * 2 * 1 = 6 bytes, which matches the pixel part "abcdef".
    const QByteArray desc =
        R"({"channels":1,"data_type":"data_type","datakey":"K","size_height":2,"size_width":3})";
    // 4 * 2 * 1 = 8 bytes are announced while the pixel part brings 6, so no image can be built
    // from it.
    const QByteArray descOff =
        R"({"channels":1,"data_type":"data_type","datakey":"K","size_height":2,"size_width":4})";
    // Without a usable length a message ends at its blank line, and what follows stays in the
    // buffer. "2x" is no number, so the two bytes {} are left over and the JSON body counts as
    // empty. "content-length" in lower case is not recognised, so "abcd" leaves four. In the task
    // id blanks go and a doubled colon shrinks to one: "a b::c" becomes "ab:c".
    const QList<ParseCase> cases = {
        {"GET without length", "GET /a/b HTTP/1.1\r\nUser-Agent: u-1\r\n\r\n", 1, true,
         [](const CTask_FormData& r) {
             EXPECT_EQ(r.url, "/a/b");
             // The parser accepts GET but does not store it; the record keeps its default method.
             EXPECT_EQ(r.method, "POST");
             EXPECT_EQ(r.uuid, "u-1");
             EXPECT_TRUE(r.variants.isEmpty() && r.bytes.isEmpty() && r.mats.isEmpty());
         }},
        {"unknown method", msg("DELETE /a HTTP/1.1", "application/json", "{}"), 1, false, nullptr},
        {"invalid JSON", msg("POST /a HTTP/1.1", "application/json", "{\"a\":"), 1, false, nullptr},
        {"empty JSON body", msg("POST /a HTTP/1.1", "application/json", ""), 1, false, nullptr},
        {"response of unknown type", msg("HTTP/1.1 200 OK", "text/plain", "hi"), 1, false, nullptr},
        {"JSON request", msg("POST /j HTTP/1.1", "application/json", R"({"x":[1,2]})", "User-ID: a b\r\n"), 1, true,
         [](const CTask_FormData& r) {
             EXPECT_EQ(r.variants.value("body").toJsonObject(), obj(R"({"x":[1,2]})"));
             EXPECT_EQ(r.user_id, "ab");
         }},
        {"JSON array gives an empty object", msg("HTTP/1.1 200 OK", "application/json", "[1]"), 1, true,
         [](const CTask_FormData& r) {
             EXPECT_EQ(r.url, "");
             // An array is valid JSON, so the message is accepted, but it is no object and the
             // stored body is therefore empty.
             EXPECT_EQ(r.variants.value("body").toJsonObject(), QJsonObject());
         }},
        {"octet body", msg("HTTP/1.1 200 OK", "application/octet-stream", QByteArray("\0\1\2", 3)), 1, true,
         [](const CTask_FormData& r) { EXPECT_EQ(r.bytes.value(""), QByteArray("\0\1\2", 3)); }},
        {"user agent blanks and colons", "GET /u HTTP/1.1\r\nUser-Agent: a b::c\r\n\r\n", 1, true,
         [](const CTask_FormData& r) { EXPECT_EQ(r.uuid, "ab:c"); }},
        {"length with a letter counts as none",
         "POST /n HTTP/1.1\r\nUser-Agent: x\r\nContent-Type: application/json\r\nContent-Length: 2x\r\n\r\n{}", 1,
         false, nullptr, 2},
        {"length name in other case",
         "GET /c HTTP/1.1\r\nUser-Agent: x\r\ncontent-length: 4\r\n\r\nabcd", 1, true, nullptr, 4},
        {"junk before the start line", "garbage\r\nmore\r\nGET /j HTTP/1.1\r\nUser-Agent: z\r\n\r\n", 1, true,
         [](const CTask_FormData& r) { EXPECT_EQ(r.url, "/j"); }},
        {"start line alone", "GET /only HTTP/1.1\r\n\r\n", 0, false, nullptr},
        {"no start line", "Foo: bar\r\nUser-Agent: x\r\n\r\n", 0, false, nullptr},
        {"quoted boundary", msg("POST /q HTTP/1.1", "multipart/form-data;boundary=\"" + kBoundary + "\"",
                                part("a", "application/json", "{}") + kBoundary + "\r\n"),
         1, true, [](const CTask_FormData& r) { EXPECT_TRUE(r.variants.isEmpty()); }},
        {"multipart without =", msg("POST /q HTTP/1.1", "multipart/form-data", "x"), 1, false, nullptr},
        {"image one byte off",
         multipart(part("t", "text/plain", "hello") + part("K-info", "application/json", descOff) +
                   part("K", "application/octet-stream", "abcdef")),
         1, true,
         [](const CTask_FormData& r) {
             // A size mismatch drops the image, not the message. Neither the description nor the
             // pixels turn up among the variants, while the unrelated text part survives.
             EXPECT_TRUE(r.mats.isEmpty());
             EXPECT_EQ(r.variants.keys(), QStringList({"t"}));
             EXPECT_EQ(r.variants.value("t").toString(), "hello");
         }},
        {"grey image", multipart(part("K-info", "application/json", desc) + part("K", "application/octet-stream", "abcdef")),
         1, true,
         [](const CTask_FormData& r) {
             // The image is filed under the name of its description part, "K-info", and not under
             // "K". Code that looks images up has to use that name.
             ASSERT_EQ(r.mats.keys(), QStringList({"K-info"}));
             const cv::Mat m = r.mats.value("K-info");
             EXPECT_EQ(m.rows, 2);
             EXPECT_EQ(m.cols, 3);
             EXPECT_EQ(m.type(), CV_8UC1);
             // Row 1, column 2 is byte 1 * 3 + 2 = 5 of "abcdef", which is 'f'. Swapped rows and
             // columns would fail here.
             EXPECT_EQ(m.at<uchar>(1, 2), 'f');
             EXPECT_TRUE(r.variants.isEmpty());
         }},
        {"same name twice", multipart(part("n", "text/plain", "first") + part("n", "text/plain", "second")), 1, true,
         [](const CTask_FormData& r) { EXPECT_EQ(r.variants.value("n").toString(), "second"); }},
        {"file name wins over name", multipart(kBoundary + "\r\nContent-Disposition: form-data; name=\"a\"; filename=\"f.txt\""
                                                           "\r\n\r\nbody\r\n"),
         1, true, [](const CTask_FormData& r) { EXPECT_EQ(r.variants.keys(), QStringList({"f.txt"})); }},
        {"dash-dash boundaries",
         msg("POST /d HTTP/1.1", "multipart/form-data;boundary=" + kBoundary,
             "--" + part("t", "text/plain", "x") + "--" + part("j", "application/json", "{\"a\":1}") + "--" +
                 part("K-info", "application/json", desc) + "--" + part("K", "application/octet-stream", "abcdef") +
                 "--" + kBoundary + "--\r\n"),
         1, true,
         [](const CTask_FormData& r) {
             // The split is made at the bare boundary, so the next delimiter's "--" ends up behind
             // this part. Its raw content is "x", CRLF, "--"; the last two bytes are cut as if
             // they were the CRLF, which leaves "x" and CRLF. JSON tolerates that tail, but the
             // pixels become 8 bytes where 6 are announced, so there is no image.
             EXPECT_EQ(r.variants.value("t").toString(), "x\r\n");
             EXPECT_EQ(r.variants.value("j").toJsonObject(), obj(R"({"a":1})"));
             EXPECT_TRUE(r.mats.isEmpty());
         }},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Collector col;
        RecvAssembler a(4, &col);
        // Ok is expected even for messages that are refused: the verdict belongs to the single
        // message, and the stream stays usable as long as its end can be found.
        EXPECT_EQ(a.feed(c.stream), RecvAssembler::Ok);
        ASSERT_EQ(col.msgs.size(), c.messages);
        EXPECT_EQ(a.pendingBytes(), c.leftInBuffer);
        // last() needs a non-empty list, so the cases that finish no message stop here.
        if (c.messages == 0)
            continue;
        EXPECT_EQ(col.msgs.last().accepted, c.accepted);
        EXPECT_EQ(col.msgs.last().rec.session_index, 4);
        if (c.accepted && c.check)
            c.check(col.msgs.last().rec);
    }
}

// Image descriptions whose sizes only match the pixel part through overflow, a
// sign or a channel count outside 1 to 4 never become images.
TEST(NetParser, ImageSizesAreCheckedWholly)
{
    struct Dim {
        // 64 bits wide, so that a product can be described that no longer fits into 32.
        qint64 w, h, c;
        int bytes;
        bool image;
    };
    // Each false row would pass some simpler check. 65536 * 65536 is 0 in 32 bits and matches an
    // empty part; -2 * -2 * 3 is 12 although both sides are negative; 2 * 2 * 5 is 20 but has five
    // channels; 3 * 0 * 1 matches an empty part without being an image.
    const QList<Dim> dims = {
        {1, 1, 1, 1, true},     {2, 2, 3, 12, true},        {-2, -2, 3, 12, false}, {2, 2, 4, 16, true},
        {2, 2, 5, 20, false},
        {65536, 65536, 1, 0, false}, {65537, 65535, 1, 1, false}, {3, 0, 1, 0, false},    {0, 0, 0, 0, false},
        {2147483647, 2, 1, 2, false},
    };
    for (const Dim& d : dims) {
        SCOPED_TRACE(QString("%1x%2x%3").arg(d.w).arg(d.h).arg(d.c).toStdString());
        // The placeholders follow the sorted JSON keys: channels, height, width. The fields of Dim
        // run the other way, so the arguments below are not in the order of the struct.
        const QByteArray desc = QString(R"({"channels":%1,"data_type":"data_type","datakey":"K","size_height":%2,"size_width":%3})")
                                    .arg(d.c)
                                    .arg(d.h)
                                    .arg(d.w)
                                    .toUtf8();
        CTask_FormData rec;
        const QByteArray body = part("K-info", "application/json", desc) +
                                part("K", "application/octet-stream", QByteArray(d.bytes, 'p')) + kBoundary + "\r\n";
        // The static body parser is called directly, without a header. It reports success for each
        // row, since an unusable image does not make the message invalid.
        EXPECT_TRUE(SCI_ExecObj_Recv::analysisIntegrality_multipart(kBoundary, body, rec));
        EXPECT_EQ(rec.mats.size(), d.image ? 1 : 0);
    }
}

TEST(NetParser, WriterOutputRoundTrips)
{
    CTask_FormData out;
    out.url = "/rt";
    out.uuid = "rt-1";
    out.variants.insert("a", obj(R"({"one":1})"));
    out.variants.insert("b", obj(R"({"two":2})"));
    // Only objects are written as parts of a multipart body; this text entry has to be absent on
    // the other side.
    out.variants.insert("c", QString("not sent"));
    cv::Mat img(480, 640, CV_8UC3);
    cv::randu(img, 0, 255);
    out.mats.insert("K", img);
    qint64 total = 0;
    QByteArray wire;
    for (const QByteArray& b : SCI_ExecObj_Send::multipartBlocks(out, &total))
        wire += b;
    // The header comes last because its Content-Length is known only once the blocks have been
    // built.
    wire.prepend(SCI_ExecObj_Send::headerBytes(out, "multipart/form-data;boundary=" + QString(kBoundary), total));

    Collector col;
    RecvAssembler a(1, &col);
    // In pieces of odd sizes, as a socket would deliver them.
    for (int i = 0; i < wire.size(); i += 65521)
        a.feed(wire.mid(i, 65521));
    ASSERT_EQ(col.msgs.size(), 1);
    ASSERT_TRUE(col.msgs[0].accepted);
    const CTask_FormData& r = col.msgs[0].rec;
    EXPECT_EQ(r.variants.keys(), QStringList({"a", "b"}));
    EXPECT_EQ(r.variants.value("b").toJsonObject(), obj(R"({"two":2})"));
    ASSERT_EQ(r.mats.keys(), QStringList({"K-info"}));
    // The largest difference over all pixels is 0, so the image arrives unchanged.
    EXPECT_EQ(cv::norm(r.mats.value("K-info"), img, cv::NORM_INF), 0.0);
    EXPECT_EQ(r.uuid, "rt-1");
    // Division rounded up: the roughly 922000 bytes make 15 pieces. The header fits into the
    // first, so the count of reads equals the count of pieces.
    EXPECT_EQ(col.msgs[0].reads, (wire.size() + 65520) / 65521);
}

TEST(NetParser, PipelinedAndSplitMessages)
{
    QByteArray stream;
    for (int i = 0; i < 5; ++i)
        stream += msg("POST /p HTTP/1.1", "application/json", QString(R"({"i":%1})").arg(i).toUtf8(),
                      "X: " + QByteArray::number(i) + "\r\n");
    stream += "GET /tail HTTP/1.1\r\nUser-Agent: t\r\n\r\nGET /par"; // a partial sixth message

    Collector col;
    RecvAssembler a(2, &col);
    // A single feed has to deliver all finished messages in order: the five with a body and the
    // GET without one. The 8 bytes of "GET /par" wait for more.
    EXPECT_EQ(a.feed(stream), RecvAssembler::Ok);
    ASSERT_EQ(col.msgs.size(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(col.msgs[i].rec.variants.value("body").toJsonObject().value("i").toInt(), i);
    EXPECT_EQ(col.msgs[5].rec.url, "/tail");
    EXPECT_EQ(a.pendingBytes(), 8);
    a.feed("tial HTTP/1.1\r\nUser-");
    // The blank line is torn apart between its last two bytes. Its end has to be found across
    // feeds, so nothing is delivered until the single "\n" arrives.
    a.feed("Agent: y\r\n\r");
    EXPECT_EQ(col.msgs.size(), 6);
    a.feed("\n");
    ASSERT_EQ(col.msgs.size(), 7);
    EXPECT_EQ(col.msgs[6].rec.url, "/partial");

    // Header with the first body bytes, then two more reads: three reads.
    const QByteArray m = msg("POST /s HTTP/1.1", "application/json", R"({"long":"0123456789"})");
    const int h = m.indexOf("\r\n\r\n") + 4;
    Collector c2;
    RecvAssembler b(3, &c2);
    // The body is 21 bytes long and comes as 3, 5 and 13. After the second read 8 are there, so
    // the message is still held back.
    b.feed(m.left(h + 3));
    b.feed(m.mid(h + 3, 5));
    EXPECT_TRUE(c2.msgs.isEmpty());
    // The last piece also carries the start of another message. Only the 13 bytes still due belong
    // to the first one; taking the rest as well would spoil its JSON and lose the GET.
    b.feed(m.mid(h + 8) + "GET /next HTTP/1.1\r\nUser-Agent: n\r\n\r\n");
    ASSERT_EQ(c2.msgs.size(), 2);
    EXPECT_TRUE(c2.msgs[0].accepted);
    EXPECT_EQ(c2.msgs[0].reads, 3);
    EXPECT_EQ(c2.msgs[1].rec.url, "/next");
}

TEST(NetParser, OversizeAndMalformedLengthsCloseTheStream)
{
    struct Bad {
        const char* name;
        QByteArray stream;
        RecvAssembler::Result result;
    };
    // The verdict falls on the header alone: 1025 is above the limit of 1024 before a body byte
    // has come. 3000000000 exceeds the largest 32-bit int, 2147483647. A header that has outgrown
    // 256 bytes is refused even without its end, so the buffer cannot grow without bound.
    const QList<Bad> bad = {
        {"negative", "POST /a HTTP/1.1\r\nUser-Agent: x\r\nContent-Length: -5\r\n\r\nabc", RecvAssembler::BadLength},
        {"beyond 32 bits", "POST /a HTTP/1.1\r\nUser-Agent: x\r\nContent-Length: 3000000000\r\n\r\n",
         RecvAssembler::BadLength},
        {"beyond 64 bits", "POST /a HTTP/1.1\r\nUser-Agent: x\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         RecvAssembler::BadLength},
        {"above the body limit", "POST /a HTTP/1.1\r\nUser-Agent: x\r\nContent-Length: 1025\r\n\r\n",
         RecvAssembler::BodyTooLarge},
        {"header without end", "POST /a HTTP/1.1\r\nUser-Agent: " + QByteArray(300, 'x'), RecvAssembler::HeaderTooLarge},
        {"long complete header", "POST /a HTTP/1.1\r\nUser-Agent: " + QByteArray(300, 'x') + "\r\n\r\n",
         RecvAssembler::HeaderTooLarge},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        Collector col;
        RecvAssembler a(1, &col);
        a.setMaxHeaderBytes(256);
        a.setMaxBodyBytes(1024);
        // A good message first: it is still delivered.
        EXPECT_EQ(a.feed("GET /ok HTTP/1.1\r\nUser-Agent: g\r\n\r\n" + b.stream), b.result);
        EXPECT_TRUE(a.failed());
        EXPECT_FALSE(a.errorText().isEmpty());
        EXPECT_EQ(col.msgs.size(), 1);
        // After a failure it is unknown where the next message would start, so the rest of the
        // buffer is dropped.
        EXPECT_EQ(a.pendingBytes(), 0);
        // The failure is permanent for this assembler: a valid message fed later gets the same
        // result and is not delivered.
        EXPECT_EQ(a.feed("GET /after HTTP/1.1\r\nUser-Agent: g\r\n\r\n"), b.result);
        EXPECT_EQ(col.msgs.size(), 1);
    }
    // At the limit exactly, the body is taken.
    Collector col;
    RecvAssembler a(1, &col);
    // The limit is inclusive: four bytes against a limit of 4 pass.
    a.setMaxBodyBytes(4);
    EXPECT_EQ(a.feed(msg("HTTP/1.1 200 OK", "application/octet-stream", "abcd")), RecvAssembler::Ok);
    ASSERT_EQ(col.msgs.size(), 1);
    EXPECT_EQ(col.msgs[0].rec.bytes.value(""), QByteArray("abcd"));
}

// A task id goes back into the reply's header: a control character left in it
// after the blanks are removed (a lone CR or LF inside a line) refuses the
// message, and the writer never puts one into a header.
TEST(NetParser, ControlCharactersInIdsAreRefused)
{
    struct IdCase {
        const char* name;
        QByteArray line;
        bool accepted;
    };
    // In the first case removing the blank joins CR and LF into a line end, so an id echoed in a
    // reply would add a header line of its own. The check therefore has to look at the text after
    // the blanks are gone. Ordinary blanks and non-ASCII text remain allowed.
    const QList<IdCase> cases = {
        {"CR blank LF in the task id", "User-Agent: a\r \nX-Injected: 1", false},
        {"lone LF", "User-Agent: a\nb", false},
        {"lone CR", "User-Agent: a\rb", false},
        {"tab", "User-Agent: a\tb", false},
        {"DEL", "User-Agent: a\x7f", false},
        {"control in the user id", "User-Agent: ok\r\nUser-ID: u\r \nv", false},
        {"blanks only", "User-Agent: a b c", true},
        {"non-ASCII text", "User-Agent: ab\xc3\xa9", true},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.name);
        Collector col;
        RecvAssembler a(1, &col);
        // The next message on the connection is still read.
        a.feed("GET /a HTTP/1.1\r\n" + c.line + "\r\n\r\nGET /next HTTP/1.1\r\nUser-Agent: n\r\n\r\n");
        // Unlike a bad length, a refused id does not stop the stream: the end of the header is
        // known, so reading goes on behind it.
        ASSERT_EQ(col.msgs.size(), 2);
        EXPECT_EQ(col.msgs[0].accepted, c.accepted);
        EXPECT_TRUE(col.msgs[1].accepted);
    }

    CTask_FormData rec;
    rec.uuid = "a\r\nX-Injected: 1";
    EXPECT_FALSE(SCI_ExecObj_Send::headerValuesSafe(rec));
    // The id is made valid again, so that the next refusal can come only from device_id. A plain
    // blank, as in "dev 1", is no control character and passes.
    rec.uuid = "plain";
    rec.device_id = "dev\n";
    EXPECT_FALSE(SCI_ExecObj_Send::headerValuesSafe(rec));
    rec.device_id = "dev 1";
    EXPECT_TRUE(SCI_ExecObj_Send::headerValuesSafe(rec));
}

TEST(NetParser, PeerAddressIsPlainDotted)
{
    SCI_ExecObj_Recv r("GET /a HTTP/1.1\r\nUser-Agent: x", 9);
    // An IPv4 client on a dual-stack socket is reported in the mapped form ::ffff:a.b.c.d. The
    // prefix has to be removed, so that the same peer has one spelling whichever way it connected.
    r.setDuplex_Info(QHostAddress("::ffff:127.0.0.1"), 4567);
    EXPECT_EQ(r.getFormData().peer_address, "127.0.0.1");
    EXPECT_EQ(r.getFormData().peer_port, 4567);
    EXPECT_EQ(r.getFormData().session_index, 9);
}

} // namespace

int main(int argc, char** argv)
{
    return runQtTests<QCoreApplication>(argc, argv);
}
