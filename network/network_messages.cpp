// The monitoring link's messages to the relay: heartbeat, video offer, detection report, alarm
// start, finish and pictures, operation-record entries and the template-list notice.

#include "network/network.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>

#include "app/cyclestate.h"
#include "app/globals.h"
#include "network/productionstatus.h"

namespace {

// A member of a caller's object, or null when it is missing.
QJsonValue copied(const QJsonObject& from, const char* key)
{
    // Inserting an undefined value into a QJsonObject removes the key, whereas null keeps it. The
    // message therefore has the same members whatever the caller left out.
    const QJsonValue v = from.value(QLatin1String(key));
    return v.isUndefined() ? QJsonValue() : v;
}

} // namespace

QString KVN_NETMN::deviceStateText(ResultState resultState, RunState runState)
{
    // Results are tested before the run state, so they win: NgAlarmStop while Detecting gives the
    // NG text, not the running one. A result not listed here falls through to the run state.
    if (resultState == ResultState::NgAlarmStop)
        return QStringLiteral("检测完毕NG");
    if (resultState == ResultState::AreaSetting)
        return QStringLiteral("设置区域中");
    if (resultState == ResultState::OkShown)
        return QStringLiteral("检测完毕OK");
    if (runState == RunState::Training)
        return QStringLiteral("模板训练中");
    if (runState == RunState::Detecting)
        return QStringLiteral("运行中");
    if (runState == RunState::Stopped)
        return QStringLiteral("停止检测");
    return QStringLiteral("UNKNOW");
}

QString KVN_NETMN::clearMethodPhrase(int method)
{
    // Codes outside 4 to 8 get the default text, so the clear text still has an entry for them.
    switch (method) {
    case 4:
        return QStringLiteral("不检测此模解除");
    case 5:
        return QStringLiteral("添加为模板解除");
    case 6:
        return QStringLiteral("重新检测切换到模腔检测");
    case 7:
        return QStringLiteral("进行重检检测");
    case 8:
        return QStringLiteral("重检检测OK");
    default:
        return QStringLiteral("unknow");
    }
}

// The message name becomes the last part of the path: "heartbeat" goes to
// /inline/bymain/heartbeat. Without a reactor the message is dropped, and the caller isn't told.
void KVN_NETMN::send(const QString& name, const QJsonObject& body)
{
    CTask_FormData task;
    task.url = QStringLiteral("/inline/bymain/") + name;
    task.variants.insert(QStringLiteral("body"), body);
    // Under the lock: the archiver thread sends too, while the GUI thread may replace the reactor.
    QMutexLocker lock(&m_reactorLock);
    if (_netcore)
        _netcore->post_async(task);
}

void KVN_NETMN::sndHeartBeat()
{
    // Unlike the reports further down, the heartbeat doesn't ask isAllowSnd() first.
    const CycleState* state = ProductionStatus::cycleState();
    // Without the cycle's state (no main window) neither state is known: "UNKNOW".
    const ResultState result = state ? state->resultState : ResultState::None;
    const RunState run = state ? state->runState : RunState{};
    QJsonObject body;
    body.insert(QStringLiteral("deviceBaseinfo"), QStringLiteral("cpu：10%，memory：10%，disk：10%"));
    body.insert(QStringLiteral("deviceState"), deviceStateText(result, run));
    body.insert(QStringLiteral("isPutVideo"), bool(__WorkVideo));
    body.insert(QStringLiteral("cameracount"), numCamera);
    send(QStringLiteral("heartbeat"), body);
}

void KVN_NETMN::sndVideoMeminfo()
{
    QJsonArray channels;
    // The mapped address is left out, as it means something only inside this process; another one
    // attaches by shmid. With no shares the array is empty and the message still goes out.
    for (const VideoShareInfo& v : qAsConst(__VideoShares)) {
        QJsonObject o;
        o.insert(QStringLiteral("cameraid"), v.cameraid);
        o.insert(QStringLiteral("shmid"), v.shmid);
        o.insert(QStringLiteral("semid"), v.semid);
        o.insert(QStringLiteral("size"), v.size);
        o.insert(QStringLiteral("width"), v.width);
        o.insert(QStringLiteral("height"), v.height);
        o.insert(QStringLiteral("fps"), v.fps);
        channels.append(o);
    }
    QJsonObject body;
    body.insert(QStringLiteral("memoryinfo"), channels);
    send(QStringLiteral("offervideomem"), body);
}

// Works only on its arguments and leaves the member list alone. An empty list gives an empty
// detect_detail beside the overall result.
QJsonObject KVN_NETMN::detectOnceBody(bool ok, const QList<param_roi>& rois)
{
    // Grouped by "camera;point" in ascending text order; collection order within a group.
    QMap<QString, QJsonArray> groups;
    for (const param_roi& r : rois) {
        QJsonObject o;
        o.insert(QStringLiteral("roi_id"), r.roi);
        o.insert(QStringLiteral("algorithm_type"), r.func);
        o.insert(QStringLiteral("algorithm_result"), r.value);
        o.insert(QStringLiteral("algorithm_sensitivity"), r.low);
        o.insert(QStringLiteral("algorithm_areaMin"), r.high);
        o.insert(QStringLiteral("is_alarm"), r.roiOk); // 1 for an OK ROI, however the ROIs before it went
        // Camera 1, point 2 gives the key "1;2"; the first ROI of a key creates its array. Text
        // order isn't number order: "10;2" comes before "1;2", because '0' sorts before ';'.
        groups[QString::number(r.camera) + ';' + QString::number(r.detect)].append(o);
    }
    QJsonArray detail;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        QJsonObject o;
        // Splits the key again: "10;2" gives camera 10 from the first section and point 2 from the
        // last.
        o.insert(QStringLiteral("camera"), it.key().section(';', 0, 0).toInt());
        o.insert(QStringLiteral("detect"), it.key().section(';', -1).toInt());
        o.insert(QStringLiteral("roi_detail"), it.value());
        detail.append(o);
    }
    QJsonObject body;
    body.insert(QStringLiteral("result"), ok);
    body.insert(QStringLiteral("detect_detail"), detail);
    return body;
}

void KVN_NETMN::sndDetectOnceInfo(bool ok)
{
    const QList<param_roi> rois = __RoiList;
    // Emptied before the permission check, so that ROIs of a cycle that may not be sent don't turn
    // up in the next report.
    __RoiList.clear();
    if (isAllowSnd() < 0)
        return;
    send(QStringLiteral("detectonceinfo"), detectOnceBody(ok, rois));
}

void KVN_NETMN::sndAlarmPicture(QJsonObject info, const QString& path)
{
    if (isAllowSnd() < 0)
        return;
    // A missing result reads as 0 and so passes as a picture that isn't OK.
    if (!__NeedOkImg && info.value(QStringLiteral("result")).toInt(0) != 0)
        return; // OK pictures only when the relay asked for them
    QJsonObject body;
    for (const char* key : {"camera", "detect", "result"})
        body.insert(QLatin1String(key), copied(info, key));
    body.insert(QStringLiteral("alarmpic_path"), path);
    // Ties the picture to the alarm begun last; the id changes only in updataAlarmInfo.
    body.insert(QStringLiteral("uuid"), alarmUuid());
    send(QStringLiteral("alarmpicture"), body);
}

QString KVN_NETMN::alarmUuid() const
{
    // The returned copy is made while the lock is held, so a caller never sees an id that is half
    // replaced.
    QMutexLocker lock(&m_alarmLock);
    return __AlarmUuid;
}

// Begins a new alarm: new id, empty clear text, state 1. It must run before the start message is
// built, which reads the id back through alarmUuid().
void KVN_NETMN::updataAlarmInfo()
{
    if (isAllowSnd() < 0)
        return;
    QString id;
    QFile file(QStringLiteral("/proc/sys/kernel/random/uuid"));
    // The kernel returns a new random UUID at each read, as a line of text; its newline is removed
    // below.
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        const int zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        id = QString::fromUtf8(bytes).remove('\n');
        file.close();
    } else {
        // Without the kernel file the time in milliseconds serves as the id.
        id = QString::number(QDateTime::currentMSecsSinceEpoch());
    }
    {
        // The block limits the lock to the assignment; the file has already been read by then.
        QMutexLocker lock(&m_alarmLock);
        __AlarmUuid = id;
    }
    __ClearMethod.clear();
    __AlarmState = 1;
}

void KVN_NETMN::sndAlarmStartTiming(int detect)
{
    if (isAllowSnd() < 0)
        return;
    updataAlarmInfo();
    QJsonObject body;
    body.insert(QStringLiteral("alarm_detect"), detect);
    body.insert(QStringLiteral("uuid"), alarmUuid());
    send(QStringLiteral("alarm_starttiming"), body);
}

void KVN_NETMN::addClearMethod(int camera, int method)
{
    // While sending isn't allowed, phrases gathered earlier are dropped too, so they can't appear
    // in a later finish message.
    if (isAllowSnd() < 0) {
        __ClearMethod.clear();
        return;
    }
    // Cameras count from 0 here and from 1 in the text: camera 0 with method 8 appends "
    // 相机1:重检检测OK". The leading space separates the entries of several cameras.
    __ClearMethod += QStringLiteral(" 相机%1:").arg(camera + 1) + clearMethodPhrase(method);
}

void KVN_NETMN::sndAlarmFinishTiming()
{
    // updataAlarmInfo sets state 1, so a finish called straight after the start sends nothing; the
    // state must have reached 2.
    if (isAllowSnd() < 0 || __AlarmState != 2)
        return;
    // Reset before sending, so a second call for the same alarm stops at the check above. The
    // clear text stays until the next alarm begins.
    __AlarmState = 0;
    QJsonObject body;
    body.insert(QStringLiteral("clear_method"), __ClearMethod);
    body.insert(QStringLiteral("uuid"), alarmUuid());
    send(QStringLiteral("alarm_finishtiming"), body);
}

void KVN_NETMN::sndRecordOperate(QJsonObject entry)
{
    if (isAllowSnd() < 0)
        return;
    QJsonObject body;
    // Only these three members are passed on; others in the entry are ignored, and a missing one
    // goes out as null.
    for (const char* key : {"recordtime", "recordpassword", "remarks"})
        body.insert(QLatin1String(key), copied(entry, key));
    send(QStringLiteral("recordoperate"), body);
}

void KVN_NETMN::syncTempList(QJsonObject where)
{
    if (isAllowSnd() < 0)
        return;
    QJsonObject body;
    // The relay's names differ from the caller's: "camera" becomes cameraId and "detect" becomes
    // detectId. The page is fixed at the first, with ten entries.
    body.insert(QStringLiteral("cameraId"), copied(where, "camera"));
    body.insert(QStringLiteral("detectId"), copied(where, "detect"));
    body.insert(QStringLiteral("pagenum"), 1);
    body.insert(QStringLiteral("pagesize"), 10);
    send(QStringLiteral("synctemplist"), body);
}
