#ifndef HTTPAPISERVER_H
#define HTTPAPISERVER_H

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

#include "NetCore/httpmanager.h"
#include "network/productionstatus.h"
#include "vision/param_roi.h"

class QSettings;
class Tcp_Push2APP;

// The HTTP JSON API on TCP port 10100: production figures ("/v18/http/get_product_infos"), the
// latest-detection record ("/v18/http/get_last_detectinfo") and subscriptions to pushes of that
// record ("/v18/http/subscriber_detectinfo"). The detection appends every ROI result to roiList;
// after each detection point the cycle builds the record (update_DetectOnceInfo) and pushes it to
// every subscriber registered within the last hour (pushnode_lastdetect). Subscribers persist in
// "vez_net/workspace/subscriber.ini" under the working directory. Lives in the GUI thread; the
// routes run there, except the production figures: they read only the status source and the
// device name, and are answered in the reactor's worker thread, also while the GUI thread is busy.
class HttpApiServer : public HttpManager
{
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 10100;
    static constexpr int kDefaultSubscriberLimit = 16;
    static constexpr qint64 kSubscriptionMs = 3600000;

    HttpApiServer();
    ~HttpApiServer() override;

    // Starts listening (0: any free port); false, with one log line, when the port cannot be had.
    bool startReactor(const QHostAddress& address, quint16 port = kDefaultPort,
                      Qt::ConnectionType type = Qt::AutoConnection) override;
    bool isListening() const;
    // The bound port, 0 while not listening.
    quint16 serverPort() const;

    void get_product_infos(const CTask_FormData& req);
    void get_last_detailinfo(const CTask_FormData& req);
    void subscriber_detectinfo(const CTask_FormData& req);

    // Builds lastDetectInfo from roiList (emptied) for detection point detect with the verdict
    // over all cameras.
    void update_DetectOnceInfo(int detect, bool ok);
    // Drops the subscriptions older than one hour (the subscriber file is written when it drops
    // any) and pushes lastDetectInfo to every other subscriber. Never waits for a subscriber.
    void pushnode_lastdetect();
    // (Re)reads the device name and the subscriber limit from "vez_net/config.json".
    void updateLocalBaseInfo();

    // The product information result for a state.
    static QJsonObject productInfo(const ProductionStatus& status);
    // The latest-detection record of collected ROI results.
    static QJsonObject detectRecord(int detect, bool ok, int cameras, const QString& time,
                                    const QList<param_roi>& rois);

    // Where the routes take the machine's state; ProductionStatus::current by default. Called in
    // the reactor's worker thread; set before the server starts.
    std::function<ProductionStatus()> statusSource;
    // The clock of the subscriptions, ms since the epoch; the system clock by default.
    std::function<qint64()> clock;

    QList<param_roi> roiList;
    // Set by updateLocalBaseInfo (the replies take it from there).
    QString deviceName;
    QJsonObject lastDetectInfo;
    QMap<QString, QVariant> subscribers;
    QSettings* subscriberSettings = nullptr;
    int subscriberLimit = kDefaultSubscriberLimit;

    // Pushes still on their way (connecting or waiting for the answer), by subscriber key.
    int pushesInFlight() const;

public slots:
    void SlotRecvResponse_Async(CTask_FormData resp) override;

private:
    void reply(const CTask_FormData& req, const QJsonObject& result);
    // Writes the subscriber file when the subscriptions changed, or when the last write failed.
    void saveSubscribers(bool changed);
    // Drops the subscriptions older than one hour; whether there were any.
    bool dropExpired(qint64 now);

    // productInfo of the state, built again only when the state differs from the last one asked
    // for (pollers ask many times between two detections).
    QJsonObject productInfoOf(const ProductionStatus& status);

    QMap<QString, QPointer<Tcp_Push2APP>> m_pushes;
    bool m_unsaved = false; // the subscriber file lacks the latest change
    QMutex m_infoLock;
    bool m_hasInfo = false;
    ProductionStatus m_infoStatus;
    QJsonObject m_info;
    // deviceName as the worker thread reads it.
    mutable QMutex m_nameLock;
    QString m_replyName;
};

#endif // HTTPAPISERVER_H
