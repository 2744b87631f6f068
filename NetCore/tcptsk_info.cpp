/*
 * Stamps the stages of one task with the wall clock, in milliseconds since the epoch, and hands
 * them out as a map of named values. Construction with an id starts the record, the slots fill in
 * the rest as the exchange proceeds, and getReportParam reads whatever is set so far. The record
 * has no lock of its own, so its user must serialise access between threads.
 */
#include "NetCore/tcptsk_info.h"

#include <QDateTime>

TcpTsk_Info::TcpTsk_Info() : QObject(nullptr) {}

TcpTsk_Info::TcpTsk_Info(const QString& id)
    : QObject(nullptr), create_timing(QDateTime::currentMSecsSinceEpoch()), uuid(id)
{
}

// QObject cannot be copied, so the base is built afresh without a parent and only the data fields
// carry over. A new field has to be added here and in the assignment operator.
TcpTsk_Info::TcpTsk_Info(const TcpTsk_Info& other)
    : QObject(nullptr),
      url(other.url),
      create_timing(other.create_timing),
      firstrecv_timing(other.firstrecv_timing),
      finishrecv_timing(other.finishrecv_timing),
      finishact_timing(other.finishact_timing),
      recv_times(other.recv_times),
      uuid(other.uuid),
      recvpacklength(other.recvpacklength)
{
}

TcpTsk_Info& TcpTsk_Info::operator=(const TcpTsk_Info& other)
{
    if (this != &other) {
        url = other.url;
        create_timing = other.create_timing;
        firstrecv_timing = other.firstrecv_timing;
        finishrecv_timing = other.finishrecv_timing;
        finishact_timing = other.finishact_timing;
        recv_times = other.recv_times;
        uuid = other.uuid;
        recvpacklength = other.recvpacklength;
    }
    return *this;
}

TcpTsk_Info::~TcpTsk_Info() = default;

QMap<QString, QVariant> TcpTsk_Info::getReportParam()
{
    QMap<QString, QVariant> m;
    m.insert(QStringLiteral("_tsk_url"), url);
    m.insert(QStringLiteral("_tsk_uuid"), uuid);
    m.insert(QStringLiteral("_tsk_recvpacklength"), recvpacklength);
    m.insert(QStringLiteral("_tsk_create_timing"), create_timing);
    m.insert(QStringLiteral("_tsk_firstrecv_timing"), firstrecv_timing);
    m.insert(QStringLiteral("_tsk_finishrecv_timing"), finishrecv_timing);
    m.insert(QStringLiteral("_tsk_finishact_timing"), finishact_timing);
    m.insert(QStringLiteral("_tsk_recv_times"), recv_times);
    return m;
}

void TcpTsk_Info::tskup_firstrecv_timing()
{
    firstrecv_timing = QDateTime::currentMSecsSinceEpoch();
    recv_times = 1;
}

// Counts on from the 1 set by tskup_firstrecv_timing, which has to run first: from the unset -1
// this would give 0.
void TcpTsk_Info::tskup_recv_times()
{
    recv_times += 1;
}

void TcpTsk_Info::tskup_finishrecv_timing()
{
    finishrecv_timing = QDateTime::currentMSecsSinceEpoch();
}

void TcpTsk_Info::tskup_chg_recvpacklength(QList<QVariant> params)
{
    if (params.isEmpty())
        return;
    const QVariant& v = params.first();
    // Only a variant holding exactly an int is taken; any other type leaves the earlier length in
    // place.
    if (v.userType() == QMetaType::Int)
        recvpacklength = v.toInt();
}

void TcpTsk_Info::tskup_finishact_timing()
{
    finishact_timing = QDateTime::currentMSecsSinceEpoch();
}
