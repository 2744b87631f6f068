#ifndef TCP_PUSH2APP_H
#define TCP_PUSH2APP_H

#include <QHostAddress>

#include "NetCore/httpmanager.h"

class QTimer;

// One push of the latest-detection record to one subscriber: its own client reactor connects in
// its worker thread (the caller never waits), sends the record once connected and logs the
// subscriber's answer. The object deletes itself after the answer, after a failed connection or
// 3000 ms after it was made, whichever comes first. Made, started and deleted in the GUI thread.
class Tcp_Push2APP : public HttpManager
{
    Q_OBJECT
public:
    Tcp_Push2APP();
    ~Tcp_Push2APP() override;

    // Connects to address:port without waiting and sends request when connected. The properties
    // "create-time", "uuid" and "type" are set before.
    void push(const QHostAddress& address, quint16 port, const CTask_FormData& request);

    // The log line of an answer: the type, the whole time and the times the subscriber reports
    // ("recv_time", "analysis_time" of its "result" object, -1 when missing).
    static QString answerLine(const QString& type, double totalMs, const QJsonObject& answer);

signals:
    // GUI thread: the connection could not be made (the object is about to go).
    void connectFailed();

public slots:
    void SlotRecvResponse_Async(CTask_FormData resp) override;
    void SlotRecvRequest(CTask_FormData req) override;

private:
    void onStarted(bool ok);

    QTimer* lifeTimer = nullptr;
    CTask_FormData m_request;
};

#endif // TCP_PUSH2APP_H
