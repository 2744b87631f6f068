#include "network/tcp_push2app.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>
#include <QTimer>

Tcp_Push2APP::Tcp_Push2APP() : HttpManager(1)
{
    lifeTimer = new QTimer(this);
    lifeTimer->setSingleShot(true);
    connect(lifeTimer, &QTimer::timeout, this, &QObject::deleteLater);
    lifeTimer->start(3000);
}

Tcp_Push2APP::~Tcp_Push2APP()
{
    qDebug() << "~Tcp_Push2APP delete" << this;
    // The worker may be in the answer slot, which reads this object: it ends first.
    _netcore.reset();
}

void Tcp_Push2APP::push(const QHostAddress& address, quint16 port, const CTask_FormData& request)
{
    m_request = request;
    // The answer is taken in the reactor's worker thread; the outcome of the connection comes
    // back to this object's thread.
    if (!makeReactor(Qt::DirectConnection)) {
        onStarted(false);
        return;
    }
    connect(_netcore.get(), &KVNC::TcpReactor::sigStarted, this, &Tcp_Push2APP::onStarted, Qt::QueuedConnection);
    if (!_netcore->reActionAsync(address, port))
        onStarted(false);
}

void Tcp_Push2APP::onStarted(bool ok)
{
    if (!ok || !_netcore) {
        qInfo().noquote() << "[POST_2_APP]" << "ERROR NO CONNECTED" << "(/v18/http/subscriber_detectinfo)";
        emit connectFailed();
        deleteLater();
        return;
    }
    qInfo().noquote() << "[POST_2_APP - 2]" << "++++++++++++++++++++++++ subscriber_detectinfo presend";
    _netcore->post_async(m_request);
}

QString Tcp_Push2APP::answerLine(const QString& type, double totalMs, const QJsonObject& answer)
{
    qint64 recv = -1;
    qint64 parse = -1;
    const QJsonValue result = answer.value(QStringLiteral("result"));
    if (result.isObject()) {
        const QJsonObject r = result.toObject();
        if (r.contains(QStringLiteral("recv_time")))
            recv = r.value(QStringLiteral("recv_time")).toVariant().toLongLong();
        if (r.contains(QStringLiteral("analysis_time")))
            parse = r.value(QStringLiteral("analysis_time")).toVariant().toLongLong();
    }
    return QStringLiteral("[POST_2_APP] - %1 : all-time(ms): %2 app-recv(ms): %3 app-parse(ms): %4")
        .arg(type)
        .arg(totalMs)
        .arg(recv)
        .arg(parse);
}

void Tcp_Push2APP::SlotRecvResponse_Async(CTask_FormData resp)
{
    // Worker thread. The properties are set before the push starts and not changed after.
    if (resp.uuid != property("uuid").toString())
        return;
    const double total = double(QDateTime::currentMSecsSinceEpoch() - property("create-time").toLongLong());
    qInfo().noquote() << answerLine(property("type").toString(), total, resp.extract_jsonobject());
    deleteLater();
}

void Tcp_Push2APP::SlotRecvRequest(CTask_FormData)
{
    // A subscriber's requests are not answered.
}
