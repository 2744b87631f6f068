#ifndef CTASK_FORMDATA_H
#define CTASK_FORMDATA_H

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <opencv2/core.hpp>

#include "NetCore/tcptsk_info.h"

// One request or response of the TCP framing, as the program holds it.
// A plain value type: copied into queued signals, task lists and writers.
class CTask_FormData
{
public:
    CTask_FormData();

    // Which body the record carries: 0 nothing sendable, 1 JSON, 2 images
    // (multipart), 3 a file or one byte block.
    int getTaskPkgType() const;

    void set_jsonobject(QJsonObject json, QString url, QString uuid, int session_index);
    QJsonObject extract_jsonobject() const;

    // True when the value holds a JSON object (a QJsonObject, or a JSON value,
    // document or variant map holding one); the object goes to *out.
    static bool variantToJsonObject(const QVariant& v, QJsonObject* out = nullptr);

    QString peer_address;
    int peer_port = 0;
    QString method = QStringLiteral("POST");
    QString url;
    QString uuid;
    int session_index = -1;
    QString device_id;
    QString user_id;
    int handled = 1;
    QMap<QString, QString> texts;
    QMap<QString, QVariant> variants;
    QMap<QString, cv::Mat> mats;
    QMap<QString, QByteArray> bytes;
    TcpTsk_Info tsk_info;
};

Q_DECLARE_METATYPE(CTask_FormData)

#endif // CTASK_FORMDATA_H
