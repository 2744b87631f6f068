#include "NetCore/sci_execobj_recv.h"

#include <QAtomicInt>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>
#include <QVector>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

QAtomicInt gMaxImageSide(16384);

// Needles in UTF-16, so that each test is a plain search.
const QString kHttp11 = QStringLiteral("HTTP/1.1");
const QString kUserAgent = QStringLiteral("User-Agent");
const QString kContentType = QStringLiteral("Content-Type");
const QString kContentLength = QStringLiteral("Content-Length");
const QString kUserId = QStringLiteral("User-ID");

// Whether the line holds the needle anywhere; a plain scan, quicker than QString's search on
// header lines of a few dozen characters, and every line is searched for every name.
bool holds(const QStringRef& line, const QString& needle)
{
    const QStringView l(line);
    const QStringView n(needle);
    return std::search(l.begin(), l.end(), n.begin(), n.end()) != l.end();
}

// Bytes up to (not including) the first zero byte.
int lengthToZero(const char* data, int size)
{
    const void* z = std::memchr(data, 0, size_t(size));
    return z ? int(static_cast<const char*>(z) - data) : size;
}

// Value of a "Name: value" line: the pieces between colons with the empty ones
// dropped; the first piece (the name) goes, the rest is joined with ":".
bool headerValue(const QStringRef& line, QString* value)
{
    const QVector<QStringRef> pieces = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return false;
    QString v = pieces.at(1).toString();
    for (int i = 2; i < pieces.size(); ++i) {
        v += QLatin1Char(':');
        v += pieces.at(i);
    }
    *value = v;
    return true;
}

QString withoutBlanks(QString s)
{
    s.remove(QLatin1Char(' '));
    return s;
}

// C0 controls (CR and LF among them), DEL and C1 controls.
bool hasControl(const QString& s)
{
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            return true;
    }
    return false;
}

bool isSignedDigits(const QString& s)
{
    int i = 0;
    if (!s.isEmpty() && (s.at(0) == QLatin1Char('+') || s.at(0) == QLatin1Char('-')))
        i = 1;
    if (i >= s.size())
        return false;
    for (; i < s.size(); ++i) {
        const ushort c = s.at(i).unicode();
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Name of a multipart part: the first line of the segment (read as UTF-8 up to
// its first zero byte) that holds a name="..." pair decides; on that line the
// last pair whose value has no blanks wins.
bool partName(const QByteArray& segment, QString* name)
{
    static const QRegularExpression re(QStringLiteral(".*name=\"(\\S+)\".*"));
    const int limit = lengthToZero(segment.constData(), segment.size());
    int start = 0;
    while (start <= limit) {
        int end = segment.indexOf('\n', start);
        if (end < 0 || end > limit)
            end = limit;
        // A line without the text name=" cannot match; skip it cheaply.
        const QByteArray line = QByteArray::fromRawData(segment.constData() + start, end - start);
        if (line.contains("name=\"")) {
            const QRegularExpressionMatch m = re.match(QString::fromUtf8(line.constData(), line.size()));
            if (m.hasMatch()) {
                *name = m.captured(1);
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

int jsonInt(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toInt(0);
}

} // namespace

SCI_ExecObj_Recv::SCI_ExecObj_Recv(const QByteArray& header, int index, qint64 maxBodyBytes)
{
    session_index = index;
    is_response = false;
    head = QString::fromUtf8(header.constData(), lengthToZero(header.constData(), header.size()));

    const QVector<QStringRef> lines = head.splitRef(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QStringRef& line : lines) {
        if (holds(line, kHttp11)) {
            if (line.startsWith(kHttp11)) {
                method = QStringLiteral("Response");
                is_response = true;
            } else {
                const QVector<QStringRef> words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (words.size() >= 3) {
                    method = words.at(0).toString();
                    url = words.at(1).toString();
                }
            }
        }
        QString value;
        if (holds(line, kUserAgent) && headerValue(line, &value))
            uuid = withoutBlanks(value);
        if (holds(line, kContentType) && headerValue(line, &value))
            content_type = value;
        if (holds(line, kContentLength) && headerValue(line, &value)) {
            const QString s = value.trimmed();
            content_length = 0;
            if (isSignedDigits(s)) {
                bool ok = false;
                const qlonglong n = s.toLongLong(&ok);
                if (!ok || n < 0 || n > INT_MAX)
                    head_status = HeadBadLength;
                else if (n > maxBodyBytes)
                    head_status = (head_status == HeadOk) ? HeadTooLarge : head_status;
                else
                    content_length = int(n);
            }
            // Anything else that is not a whole number counts as no body.
        }
        if (holds(line, kUserId) && headerValue(line, &value))
            user_id = withoutBlanks(value);
    }
    if (head_status != HeadOk)
        content_length = 0;
    // The task id goes back into the reply's header: a lone CR or LF left in
    // it (a line is only cut at CR LF, and blanks between them are removed)
    // would start a header line of the peer's making there.
    bad_header_value = hasControl(uuid) || hasControl(user_id);

    task.url = url;
    task.uuid = uuid;
    task.user_id = user_id;
    task.session_index = session_index;
}

void SCI_ExecObj_Recv::addBody(QByteArray data)
{
    if (body.isEmpty() && data.size() < content_length) {
        // Room for the announced body, up to 8 MiB at once: a peer that
        // announces much and sends little does not make us allocate it all.
        body.reserve(qMin(content_length, 8 * 1024 * 1024));
    }
    body.append(data);
}

void SCI_ExecObj_Recv::setDuplex_Info(const QHostAddress& address, quint16 port)
{
    task.peer_address = address.toString().remove(QStringLiteral("::ffff:"));
    task.peer_port = port;
}

int SCI_ExecObj_Recv::getNeedLength()
{
    return content_length - body.size();
}

bool SCI_ExecObj_Recv::analysisIntegrality()
{
    if (getNeedLength() > 0)
        return false;
    if (bad_header_value)
        return false;
    if ((method == QLatin1String("GET") || method == QLatin1String("PUT")) && !url.isEmpty())
        return true;
    const bool postRequest = method == QLatin1String("POST") && !url.isEmpty();
    if (!postRequest && method != QLatin1String("Response"))
        return false;
    if (content_type.contains(QLatin1String("application/json")))
        return analysisIntegrality_json(body, task);
    if (content_type.contains(QLatin1String("multipart/form-data"))) {
        const int eq = content_type.indexOf(QLatin1Char('='));
        if (eq < 0)
            return false;
        return analysisIntegrality_multipart(content_type.mid(eq + 1).toUtf8(), body, task);
    }
    if (content_type.contains(QLatin1String("application/octet-stream")))
        return analysisIntegrality_file(body, task);
    return false;
}

CTask_FormData SCI_ExecObj_Recv::getFormData()
{
    return task;
}

bool SCI_ExecObj_Recv::analysisIntegrality_json(const QByteArray& data, CTask_FormData& record)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    if (err.error != QJsonParseError::NoError || doc.isNull())
        return false;
    record.variants.insert(QStringLiteral("body"), doc.object());
    return true;
}

bool SCI_ExecObj_Recv::analysisIntegrality_multipart(const QByteArray& boundary, const QByteArray& data,
                                                     CTask_FormData& record)
{
    QMap<QString, QVariant> fields;
    QMap<QString, QByteArray> blocks;
    if (boundary.isEmpty())
        return true; // every segment would be empty: no parts

    static const QByteArray kHeadEnd("\r\n\r\n");
    int p = 0;
    while (p < data.size()) {
        const int at = data.indexOf(boundary, p);
        if (at < 0)
            break;
        const QByteArray segment = data.mid(p, at - p);
        p = at + boundary.size() + 2;
        if (segment.isEmpty())
            continue;
        const int headEnd = segment.indexOf(kHeadEnd);
        if (headEnd < 0)
            continue;

        const QString partHead =
            QString::fromUtf8(segment.constData(), lengthToZero(segment.constData(), headEnd));
        QByteArray partBody = segment.mid(headEnd + 4);
        if (partBody.size() >= 2)
            partBody.chop(2);

        QString name;
        QString contentType;
        bool nameSearched = false;
        const QVector<QStringRef> lines = partHead.splitRef(QStringLiteral("\r\n"));
        for (const QStringRef& line : lines) {
            if (line.contains(QLatin1String("Content-Disposition"))) {
                if (!nameSearched) {
                    QString found;
                    if (partName(segment, &found))
                        name = found;
                    nameSearched = true;
                }
            } else if (line.contains(QLatin1String("Content-Type"))) {
                const QVector<QStringRef> pieces = line.split(QLatin1Char(':'));
                if (pieces.size() == 2)
                    contentType = pieces.at(1).toString();
            }
        }
        if (name.isEmpty())
            continue;

        if (contentType.contains(QLatin1String("application/json"))) {
            QJsonParseError err;
            const QJsonDocument doc = QJsonDocument::fromJson(partBody, &err);
            if (err.error == QJsonParseError::NoError && !doc.isNull())
                fields.insert(name, doc.object());
        } else if (contentType.contains(QLatin1String("application/octet-stream"))) {
            blocks.insert(name, partBody);
        } else {
            fields.insert(name, QString::fromUtf8(partBody.constData(),
                                                  lengthToZero(partBody.constData(), partBody.size())));
        }
    }

    const qint64 maxSide = maxImageSide();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const QString& n = it.key();
        const QVariant& v = it.value();
        if (v.userType() != QMetaType::QJsonObject || !n.contains(QLatin1String("-info"))) {
            record.variants.insert(n, v);
            continue;
        }
        const QJsonObject desc = v.toJsonObject();
        if (!desc.contains(QLatin1String("data_type"))) {
            record.variants.insert(n, v);
            continue;
        }
        // An image description: every size is checked in 64-bit arithmetic so
        // that no image can cover more bytes than its pixel part holds.
        const qint64 c = jsonInt(desc, "channels");
        const qint64 w = jsonInt(desc, "size_width");
        const qint64 h = jsonInt(desc, "size_height");
        const QString key = desc.value(QLatin1String("datakey")).toString();
        auto blk = blocks.constFind(key);
        if (blk == blocks.cend())
            continue;
        // 8-bit pictures of one to four channels (grey, colour, colour with alpha).
        if (c < 1 || c > 4)
            continue;
        if (w < 1 || h < 1 || w > maxSide || h > maxSide)
            continue;
        if (qint64(blk.value().size()) != w * h * c)
            continue;
        cv::Mat img(int(h), int(w), CV_8UC(int(c)));
        std::memcpy(img.data, blk.value().constData(), size_t(w * h * c));
        record.mats.insert(n, img);
    }
    return true;
}

bool SCI_ExecObj_Recv::analysisIntegrality_file(const QByteArray& data, CTask_FormData& record)
{
    record.bytes.clear();
    record.bytes.insert(QString(), data);
    return true;
}

qint64 SCI_ExecObj_Recv::defaultMaxBodyBytes()
{
    return qint64(64) * 1024 * 1024;
}

void SCI_ExecObj_Recv::setMaxImageSide(int side)
{
    gMaxImageSide.storeRelaxed(side > 0 ? side : 1);
}

int SCI_ExecObj_Recv::maxImageSide()
{
    return gMaxImageSide.loadRelaxed();
}
