/*
 * Turns one record into an HTTP-style message and writes it to a connected socket. SerializeWrite
 * is the entry point: it refuses header values with control characters, holds the socket for the
 * length of the call and picks a writer by package type. The static builders produce the bytes
 * without touching a socket, body before header because the header carries the body's size. JSON,
 * memory blocks and images go straight into the socket's buffer, while files and SendFixLand are
 * sent in chunks paced by bytesWritten inside a nested event loop. That loop runs other events of
 * the thread, so further sends on the same socket must wait until the call returns.
 */
#include "NetCore/sci_execobj_send.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

#include <climits>

namespace {

const char* const kNotFoundMsg = "未查询到需要获取的图片文件";
// Largest piece handed to the socket per step of a chunked send; it bounds how much of a file is
// in memory at once.
const int kChunk = 65536;

// Image-send statistics of the whole program; they only feed the report line.
struct ImgSendStats {
    // Milliseconds since the epoch; 0 means that no image has been sent yet.
    qint64 periodStart = 0;
    double sum = 0.0;
    // In seconds, like sum and max; 0.0 stands for "no value yet" and is replaced by the next
    // measurement.
    double min = 0.0;
    double max = 0.0;
    qint64 count = 0;
};
ImgSendStats gImgStats;

// Only the first entry is used, and a record without variants gives an empty object, so a JSON
// request always has a valid body.
QJsonObject firstValueAsObject(const CTask_FormData& record)
{
    QJsonObject o;
    if (!record.variants.isEmpty())
        CTask_FormData::variantToJsonObject(record.variants.first(), &o);
    return o;
}

// An empty url marks the record as a response. The status line stays 200 even for a failed
// request, because the outcome travels as "code" in the JSON body.
QString startLine(const CTask_FormData& record)
{
    if (record.url.isEmpty())
        return QStringLiteral("HTTP/1.1 200 OK");
    // Both values are filled in by one arg call, so a "%1" or "%2" inside the method or url is not
    // substituted again.
    return QStringLiteral("%1 %2 HTTP/1.1").arg(record.method, record.url);
}

QByteArray nameLine(const QString& name)
{
    return "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n";
}

} // namespace

SCI_ExecObj_Send::SCI_ExecObj_Send() : create_ms(QDateTime::currentMSecsSinceEpoch()) {}

SCI_ExecObj_Send::SCI_ExecObj_Send(const CTask_FormData& record, const QString& fileBaseDir)
    : create_ms(QDateTime::currentMSecsSinceEpoch()), task(record), file_base_dir(fileBaseDir)
{
}

const QByteArray& SCI_ExecObj_Send::boundary()
{
    static const QByteArray b("------------------------tcpservreactor");
    return b;
}

bool SCI_ExecObj_Send::connected() const
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

namespace {

// The task id travels in the User-Agent line, and Device-ID appears only when it is set. The
// length must be the body's size in bytes after encoding, since the receiver uses it to find the
// end of the message.
QByteArray buildHeader(const QString& start, const CTask_FormData& record, const QString& contentType, qint64 length)
{
    QString h = start;
    h += QStringLiteral("\r\nUser-Agent: ");
    h += record.uuid;
    h += QStringLiteral("\r\nContent-Type: ");
    h += contentType;
    h += QStringLiteral("\r\nContent-Length: ");
    h += QString::number(length);
    h += QStringLiteral("\r\n");
    if (!record.device_id.isEmpty()) {
        h += QStringLiteral("Device-ID: ");
        h += record.device_id;
        h += QStringLiteral("\r\n");
    }
    // The empty line ends the header; the body follows directly.
    h += QStringLiteral("\r\n");
    return h.toUtf8();
}

} // namespace

QByteArray SCI_ExecObj_Send::headerBytes(const CTask_FormData& record, const QString& contentType, qint64 length)
{
    return buildHeader(startLine(record), record, contentType, length);
}

QByteArray SCI_ExecObj_Send::requestJsonBytes(const CTask_FormData& record)
{
    const QByteArray body = QJsonDocument(firstValueAsObject(record)).toJson(QJsonDocument::Compact);
    return headerBytes(record, QStringLiteral("application/json"), body.size()) + body;
}

namespace {

// The body of the last JSON reply written by this thread and what it was made of: a client that
// polls the same figures gets the same bytes without serialising them again. (A result object
// handed on unchanged is the same shared object, which compares equal at once.)
struct JsonReplyMemo
{
    // Without this flag a first call with code 0, an empty message and no result would match the
    // default values and get an empty body.
    bool valid = false;
    int code = 0;
    QString message;
    bool hasResult = false;
    QJsonObject result;
    QByteArray body;
};

// The memo belongs to the thread, so no lock is needed. It holds one reply only: two different
// replies in turn are serialised anew each time.
QByteArray jsonReplyBody(int code, const QString& message, bool hasResult, const QJsonObject& result)
{
    thread_local JsonReplyMemo memo;
    // The cheap comparisons come first, so the result objects are compared only when everything
    // else already matches.
    if (memo.valid && memo.code == code && memo.hasResult == hasResult && memo.message == message
        && memo.result == result)
        return memo.body;
    QJsonObject o;
    o.insert(QStringLiteral("code"), code);
    o.insert(QStringLiteral("msg"), message);
    if (hasResult)
        o.insert(QStringLiteral("result"), result);
    memo.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    memo.code = code;
    memo.message = message;
    memo.hasResult = hasResult;
    memo.result = result;
    memo.valid = true;
    return memo.body;
}

} // namespace

QByteArray SCI_ExecObj_Send::responseJsonBytes(const CTask_FormData& record, int code, const QString& message)
{
    const bool hasResult = !record.variants.isEmpty();
    const QByteArray body =
        jsonReplyBody(code, message, hasResult, hasResult ? firstValueAsObject(record) : QJsonObject());
    // The status line is given explicitly because headerBytes would write a request line for a
    // record that still has its url.
    return buildHeader(QStringLiteral("HTTP/1.1 200 OK"), record, QStringLiteral("application/json"), body.size()) +
           body;
}

// Returns the body as separate blocks to be written in order, so pixel data is not joined into one
// more large array. The total becomes the Content-Length and has to equal the sum of the block
// sizes; a block added here must be counted too.
QList<QByteArray> SCI_ExecObj_Send::multipartBlocks(const CTask_FormData& record, qint64* total)
{
    const QByteArray bnd = boundary() + "\r\n";
    QList<QByteArray> blocks;
    qint64 sum = 0;
    for (auto it = record.variants.cbegin(); it != record.variants.cend(); ++it) {
        QJsonObject o;
        // A value that cannot be turned into an object is left out of both the blocks and the
        // total.
        if (!CTask_FormData::variantToJsonObject(it.value(), &o))
            continue;
        QByteArray part = bnd + nameLine(it.key()) + "Content-Type: application/json\r\n\r\n" +
                          QJsonDocument(o).toJson(QJsonDocument::Compact) + "\r\n";
        sum += part.size();
        blocks << part;
    }
    for (auto it = record.mats.cbegin(); it != record.mats.cend(); ++it) {
        cv::Mat img = it.value();
        // A view into a larger image has gaps between its rows. The clone packs them, since the
        // pixels are copied below as one run starting at img.data.
        if (!img.isContinuous())
            img = img.clone();
        QJsonObject desc;
        desc.insert(QStringLiteral("channels"), img.channels());
        desc.insert(QStringLiteral("data_type"), QStringLiteral("data_type"));
        desc.insert(QStringLiteral("datakey"), it.key());
        desc.insert(QStringLiteral("size_height"), img.rows);
        desc.insert(QStringLiteral("size_width"), img.cols);
        // Each image takes two parts: a description named with the suffix "-info", then the raw
        // pixels under the plain key. The datakey field links the two.
        QByteArray head = bnd + nameLine(it.key() + QStringLiteral("-info")) +
                          "Content-Type: application/json\r\n\r\n" + QJsonDocument(desc).toJson(QJsonDocument::Compact) +
                          "\r\n" + bnd + nameLine(it.key()) + "Content-Type: application/octet-stream\r\n\r\n";
        // The pixel memory of the image as it stands; never more than it holds.
        const qint64 n = qint64(img.total()) * qint64(img.elemSize());
        // For example, 640 x 480 with three 8-bit channels gives 307200 elements of 3 bytes, so
        // 921600 bytes are copied. The copy keeps the block valid after img goes out of scope.
        QByteArray pixels(reinterpret_cast<const char*>(img.data), int(qMin<qint64>(n, INT_MAX)));
        // The 2 counts the line break that follows the pixels as a block of its own.
        sum += head.size() + pixels.size() + 2;
        blocks << head << pixels << QByteArray("\r\n");
    }
    blocks << bnd;
    sum += bnd.size();
    if (total)
        *total = sum;
    return blocks;
}

QString SCI_ExecObj_Send::resolveFile(const QString& name, const QString& baseDir)
{
    if (name.isEmpty() || baseDir.isEmpty())
        return QString();
    // Both paths are made canonical before they are compared, otherwise a link or ".." could make
    // an outside file look like an inside one. The result is empty when the folder does not exist.
    const QString base = QFileInfo(baseDir).canonicalFilePath();
    if (base.isEmpty())
        return QString();
    // An absolute name is taken as it is by filePath, so it passes only if it already points into
    // the folder.
    const QFileInfo fi(QDir(base).filePath(name));
    const QString path = fi.canonicalFilePath();
    if (path.isEmpty() || !fi.isFile())
        return QString();
    // The closing slash makes the match end at a folder name: with base /data/img, the file
    // /data/img2/a.png must not pass. A root folder already ends in a slash.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return QString();
    return path;
}

bool SCI_ExecObj_Send::headerValuesSafe(const CTask_FormData& record)
{
    const QString* values[] = {&record.method, &record.url, &record.uuid, &record.device_id};
    for (const QString* v : values) {
        // Tab and line breaks are refused, while a space (0x20) and characters above 0x7f pass.
        for (const QChar c : *v) {
            const ushort u = c.unicode();
            if (u < 0x20 || u == 0x7f)
                return false;
        }
    }
    return true;
}

void SCI_ExecObj_Send::SerializeWrite(QTcpSocket* s)
{
    if (!headerValuesSafe(task)) {
        // A line break in a header value would let its source write header
        // lines of its own; such a message is not sent.
        qInfo().noquote() << "kvnbug:" << "message not sent, control character in its header values, task id"
                          << QString::fromLatin1(task.uuid.toUtf8().toPercentEncoding());
        return;
    }
    socket = s;
    int code = 0;
    QString message = QStringLiteral("OK");
    // An unhandled record still gets an answer, but this code and text reach the peer only through
    // the JSON response of package type 1.
    if (task.handled == 0) {
        code = 404;
        message = QStringLiteral("错误，未处理这条请求！");
    }
    switch (task.getTaskPkgType()) {
    case 1:
        if (!task.url.isEmpty())
            Integrality_RequestJson(task);
        else
            Integrality_ResponseJson(task, code, message);
        break;
    case 2: {
        // The time covers building the blocks and handing them to the socket's buffer, not their
        // delivery to the peer.
        QElapsedTimer t;
        t.start();
        Integrality_Mat(task);
        const double d = double(t.elapsed()) / 1000.0;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (gImgStats.periodStart == 0)
            gImgStats.periodStart = now;
        gImgStats.sum += d;
        gImgStats.min = (gImgStats.min == 0.0) ? d : qMin(gImgStats.min, d);
        gImgStats.max = (gImgStats.max == 0.0) ? d : qMax(gImgStats.max, d);
        gImgStats.count += 1;
        // The count is never reset, so a report comes after every hundredth image.
        if (gImgStats.count % 100 == 0) {
            // Despite its name this holds the start of the period that has just finished.
            const qint64 ended = gImgStats.periodStart;
            gImgStats.periodStart = now;
            // Average milliseconds per image: 100 images in 5000 ms give 50, hence 20 fps. The
            // check below avoids a division by zero when no time has passed.
            const double per = double(now - ended) / 100.0;
            const double fps = per > 0.0 ? 1000.0 / per : 0.0;
            qInfo().noquote() << "ImgSend_Report --send:" << QStringLiteral("(%1)").arg(gImgStats.sum / 100.0, 0, 'f', 3)
                              << "--min/max:"
                              << QStringLiteral("(%1 / %2)").arg(gImgStats.max, 0, 'f', 3).arg(gImgStats.min, 0, 'f', 3)
                              << "--fps:" << fps;
            gImgStats.sum = 0.0;
            gImgStats.min = 0.0;
            gImgStats.max = 0.0;
        }
        break;
    }
    case 3: {
        // The first key selects the source: a non-empty key names a file on disk, an empty key
        // means that the value itself is the content. firstKey needs at least one entry, so
        // package type 3 has to imply that.
        const QString name = task.bytes.firstKey();
        bool sent = false;
        if (!name.isEmpty()) {
            if (!resolveFile(name, file_base_dir).isEmpty()) {
                Integrality_ResponseFile(task);
                sent = true;
            } else {
                qInfo().noquote() << "kvnbug:" << "requested file not sent, missing or outside the folder"
                                  << (file_base_dir.isEmpty() ? QStringLiteral("(none set)") : file_base_dir)
                                  << ":" << name;
            }
        } else if (!task.bytes.first().isEmpty()) {
            Integrality_ResponseBinaryStream(task);
            sent = true;
        }
        // Only a response reports the missing content to the peer; a request with a url is simply
        // not sent.
        if (!sent && task.url.isEmpty())
            Integrality_ResponseJson(task, 1, QString::fromUtf8(kNotFoundMsg));
        break;
    }
    default:
        break;
    }
    // The pointer is borrowed for this call only. Once it is cleared, the writers called directly
    // do nothing until a socket is set again.
    socket = nullptr;
}

void SCI_ExecObj_Send::Integrality_RequestJson(const CTask_FormData& record)
{
    if (!connected())
        return;
    socket->write(requestJsonBytes(record));
}

void SCI_ExecObj_Send::Integrality_ResponseJson(const CTask_FormData& record, int code, const QString& message)
{
    if (!connected())
        return;
    socket->write(responseJsonBytes(record, code, message));
}

void SCI_ExecObj_Send::Integrality_ResponseBinaryStream(const CTask_FormData& record)
{
    if (record.bytes.isEmpty() || !connected())
        return;
    // Only the first entry is sent, and its key does not reach the peer.
    const QByteArray& block = record.bytes.first();
    socket->write(headerBytes(record, QStringLiteral("application/octet-stream"), block.size()));
    socket->write(block);
}

// Blocks until the file is handed over, the connection ends or the time runs out. Each
// bytesWritten signal triggers the next chunk, so a file of 150000 bytes goes out as 65536, 65536
// and 18928 bytes.
void SCI_ExecObj_Send::Integrality_ResponseFile(const CTask_FormData& record)
{
    if (record.bytes.isEmpty())
        return;
    // The name is resolved here as well, because this method can be called without SerializeWrite.
    const QString path = resolveFile(record.bytes.firstKey(), file_base_dir);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (file.size() > INT_MAX)
        return; // outside the format: the length is a 32-bit count
    int remaining = int(file.size());
    if (!connected())
        return;

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTcpSocket* s = socket;
    // Connected before the header is written, since the header's own bytesWritten signal starts
    // the first chunk. With an empty file that signal ends the loop at once.
    auto onWritten = QObject::connect(s, &QIODevice::bytesWritten, &loop, [&](qint64) {
        if (remaining <= 0) {
            file.close();
            timer.stop();
            loop.quit();
            return;
        }
        const QByteArray chunk = file.read(qMin(remaining, kChunk));
        if (chunk.isEmpty()) { // the file shrank under us
            remaining = 0;
            file.close();
            timer.stop();
            loop.quit();
            return;
        }
        const qint64 w = s->write(chunk);
        remaining -= int(w > 0 ? w : chunk.size());
    });
    // A connection that goes away ends the send at once instead of after 30 s.
    auto onGone = QObject::connect(s, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
    // One limit for the whole transfer; progress does not restart it.
    timer.start(30000);
    s->write(headerBytes(record, QStringLiteral("application/octet-stream"), file.size()));
    loop.exec();
    timer.stop();
    // The handlers refer to local variables, so they are cut off before those go out of scope.
    QObject::disconnect(onWritten);
    QObject::disconnect(onGone);
    if (file.isOpen())
        file.close();
}

void SCI_ExecObj_Send::Integrality_Mat(const CTask_FormData& record)
{
    qint64 total = 0;
    const QList<QByteArray> blocks = multipartBlocks(record, &total);
    if (!connected())
        return;
    const QString type = QStringLiteral("multipart/form-data;boundary=") + QString::fromLatin1(boundary());
    // The header has to go first, with the total already known from the built blocks.
    socket->write(headerBytes(record, type, total));
    for (const QByteArray& b : blocks)
        socket->write(b);
}

// Sends the bytes as they are, without a header. SerializeWrite clears the socket when it ends, so
// the caller has to set it before this call.
void SCI_ExecObj_Send::SendFixLand(const QByteArray& bytes)
{
    if (!connected())
        return;
    QTcpSocket* s = socket;
    qint64 remaining = bytes.size();
    qint64 offset = 0;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The bytes are read in place through the offset, so the caller's array must stay unchanged
    // until the loop ends.
    auto writeNext = [&]() {
        const qint64 len = qMin<qint64>(remaining, kChunk);
        const qint64 w = s->write(bytes.constData() + offset, len);
        remaining -= (w > 0 ? w : len);
        offset += len;
    };
    bool done = false;
    auto onWritten = QObject::connect(s, &QIODevice::bytesWritten, &loop, [&](qint64) {
        if (remaining <= 0) {
            timer.stop();
            done = true;
            loop.quit();
            return;
        }
        writeNext();
    });
    auto onGone = QObject::connect(s, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
    timer.start(10000);
    writeNext();
    // A quit before exec has no effect, so if the handler has already finished during the first
    // write, entering the loop would only wait for the timer.
    if (!done)
        loop.exec();
    timer.stop();
    QObject::disconnect(onWritten);
    QObject::disconnect(onGone);
}
