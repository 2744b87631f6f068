#include "network.h"

#include "commandrunner.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

KVN_NETMN* KVN_NETMN::__instance = nullptr;

KVN_NETMN* KVN_NETMN::getInstance()
{
    if (!__instance)
        __instance = new KVN_NETMN;
    return __instance;
}

KVN_NETMN::KVN_NETMN()
{
    QFile file("./vez_net/config.json");
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
        if (config.value("device_worknetfunc").isBool())
            m_netFunc = config.value("device_worknetfunc").toBool();
        if (config.value("device_workvideo").isBool())
            m_video = config.value("device_workvideo").toBool();
    }
}

void KVN_NETMN::InitStart()
{
    CommandRunner::run({"killall", "relay_agent"}, 5000);
    CommandRunner::run({"killall", "vidsrv_main"}, 5000);
    if (!m_netFunc) {
        qInfo("kvnbug: network function off, monitoring link idle");
        return;
    }
    qInfo("kvnbug: network function on");
}

void KVN_NETMN::sndRecordOperate(const QJsonObject& record)
{
    if (!m_netFunc)
        return;
    QJsonObject body;
    for (const char* key : {"recordtime", "recordpassword", "remarks"})
        body.insert(key, record.value(key));
    qInfo("kvnbug: /inline/bymain/recordoperate %s",
          QJsonDocument(body).toJson(QJsonDocument::Compact).constData());
}

// Minimal reports of the cycle; the full messages come with the monitoring link itself.

void KVN_NETMN::sndDetectOnceInfo(bool allOk)
{
    if (m_netFunc)
        qInfo("kvnbug: /inline/bymain/detectonceinfo %d", allOk ? 1 : 0);
}

void KVN_NETMN::sndAlarmStartTiming(int detect)
{
    if (!m_netFunc)
        return;
    __AlarmState = 1;
    qInfo("kvnbug: /inline/bymain/alarm_starttiming %d", detect);
}

void KVN_NETMN::addClearMethod(int camera, int method)
{
    if (m_netFunc)
        qInfo("kvnbug: clear method camera %d method %d", camera + 1, method);
}

void KVN_NETMN::sndAlarmFinishTiming()
{
    if (!m_netFunc || __AlarmState != 2)
        return;
    __AlarmState = 0;
    qInfo("kvnbug: /inline/bymain/alarm_finishtiming");
}

void KVN_NETMN::sndAlarmPicture(const QJsonObject& info, const QString& path)
{
    if (m_netFunc)
        qInfo("kvnbug: /inline/bymain/alarmpicture %s %s",
              QJsonDocument(info).toJson(QJsonDocument::Compact).constData(), qUtf8Printable(path));
}

void KVN_NETMN::syncTempList(const QJsonObject& where)
{
    if (m_netFunc)
        qInfo("kvnbug: /inline/bymain/synctemplist %s", QJsonDocument(where).toJson(QJsonDocument::Compact).constData());
}
