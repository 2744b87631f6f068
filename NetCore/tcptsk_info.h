#ifndef TCPTSK_INFO_H
#define TCPTSK_INFO_H

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

// Timing record of one task (one request/response exchange). -1 in a time,
// count or length field means "not set yet". The reactor keeps one per task
// id and stamps it by invoking the slots below by name.
class TcpTsk_Info : public QObject
{
    Q_OBJECT
public:
    TcpTsk_Info();
    explicit TcpTsk_Info(const QString& uuid);
    TcpTsk_Info(const TcpTsk_Info& other);
    TcpTsk_Info& operator=(const TcpTsk_Info& other);
    ~TcpTsk_Info() override;

    QMap<QString, QVariant> getReportParam();

    QString url;
    qint64 create_timing = -1;
    qint64 firstrecv_timing = -1;
    qint64 finishrecv_timing = -1;
    qint64 finishact_timing = -1;
    qint64 recv_times = -1;
    QString uuid;
    int recvpacklength = -1;

public slots:
    void tskup_firstrecv_timing();
    void tskup_recv_times();
    void tskup_finishrecv_timing();
    void tskup_chg_recvpacklength(QList<QVariant> params);
    void tskup_finishact_timing();
};

#endif // TCPTSK_INFO_H
