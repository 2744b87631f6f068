#ifndef NETWORK_H
#define NETWORK_H

#include <QJsonObject>
#include <QObject>

// The monitoring link to the networking relay on this computer.
class KVN_NETMN : public QObject
{
    Q_OBJECT
public:
    KVN_NETMN();

    static KVN_NETMN* __instance;
    static KVN_NETMN* getInstance();

    // (Re)starts the link as "vez_net/config.json" switches it.
    void InitStart();

    // Reports one operation-record entry ("recordtime", "recordpassword", "remarks") to the
    // relay when the link is on; does not wait.
    void sndRecordOperate(const QJsonObject& record);

    // Reports of the moulding cycle and the picture archiver (sent when the link is on; the
    // archiver calls sndAlarmPicture from its own thread).
    void sndDetectOnceInfo(bool allOk);
    void sndAlarmStartTiming(int detect);
    void addClearMethod(int camera, int method);
    void sndAlarmFinishTiming();
    void sndAlarmPicture(const QJsonObject& info, const QString& path);
    void syncTempList(const QJsonObject& where);

    // Alarm state: 0 none, 1 started, 2 handled (written by the cycle).
    int __AlarmState = 0;

    bool networkFunctionOn() const { return m_netFunc; }
    bool videoOn() const { return m_video; }

private:
    bool m_netFunc = false;
    bool m_video = false;
};

#endif // NETWORK_H
