#ifndef TCPMANAGER_CLIENT_H
#define TCPMANAGER_CLIENT_H

#include <QHostAddress>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <opencv2/core.hpp>

#include "NetCore/ctask_formdata.h"
#include "NetCore/tcpmanager.h"

Q_DECLARE_METATYPE(cv::Mat)

// The program's end of the networked-camera protocol: a client connection (startReactor first)
// to one camera port, 10401 for parameters and commands or 10402 for pictures. Every operation
// posts one JSON request to a fixed url and reads the camera's reply:
//
//   "/trel2/camera/getparams"  body {}                  reply "result": the parameter table
//   "/trel2/camera/setparams"  {name: value, ...}       reply "result": {name: status, ...}
//   "/trel2/camera/commands"   {command: value, ...}    reply "result": {command: status, ...}
//   "/trel2/camera/getpic"     {"compulsive": false}    multipart reply: the picture and its head
//
// A request that finds the link gone connects again first (the camera may have restarted).
// Operations run in the thread that owns the client and wait in a nested event loop there.
class TcpManager_Client : public TcpManager
{
    Q_OBJECT
public:
    enum Result { Done = 0, NoPicture = -1, NoReply = -12 };

    TcpManager_Client();
    ~TcpManager_Client() override;

    // Connects to the camera (waiting up to 500 ms) and remembers where, for reconnecting.
    bool startReactor(const QHostAddress& address, quint16 port) override;
    // Whether a connection to the camera stands now (no request sent).
    bool linked() const;

    // A getparams request answered within 1000 ms whose JSON objects all carry "result".
    bool isConnect();
    // params = the "result" object of the reply (the camera's whole table); 0, or -12 without a
    // reply in 1000 ms (params untouched). Without a reactor: 0, nothing sent.
    int act_getparams(QJsonObject& params);
    // The same request, the table delivered as a variant map; name does not narrow the reply.
    int act_getparam(QString name, QVariantMap& params);
    // The reply's "result" as a map (statuses by parameter name); empty without a reply.
    QVariantMap act_setparams(QVariantMap values);
    // The reply's "result" as a map (statuses by command name); empty without a reply.
    QVariantMap act_Command(QVariantMap command);
    // image and imageHead = the last image and the last JSON part of the reply in key order;
    // 0, or -12 without a reply within timeout ms (outputs untouched).
    int act_getPicture(cv::Mat& image, QJsonObject& imageHead, int timeout);
    // The whole reply record; 0, or -1 without a reply (or without a reactor).
    int act_getPicture_sync(CTask_FormData& reply, int timeout);
    // Sends a picture request without waiting; its reply comes out of sigRecvPic.
    void act_getPicture_async();

    // Task id of the asynchronous picture request waiting for its reply; empty when none.
    QString lastAsyncUuid;

signals:
    void sigRecvPic(cv::Mat image);

public slots:
    // The reply to the pending asynchronous picture request (matched by its task id alone):
    // every non-empty image, in key order, goes out through sigRecvPic.
    void SlotRecvResponse_async(CTask_FormData reply) override;
    // Requests from the camera are ignored.
    void SlotRecvRequest(CTask_FormData request) override;

private:
    CTask_FormData request(const QString& url) const;
    // Reconnects a client whose connection has gone, then posts and waits.
    bool post(CTask_FormData& req, CTask_FormData& reply, int ms);
    QVariantMap readResult(const CTask_FormData& reply, const QString& url);
    // The getparams exchange: *params is the last "result" object of the reply, *answered whether
    // there was one; Done or NoReply.
    int getParams(QJsonObject* params, bool* answered);

    QHostAddress peerAddress;
    quint16 peerPort = 0;
};

#endif // TCPMANAGER_CLIENT_H
