#ifndef NETWORK_H
#define NETWORK_H

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

#include "app/cyclestate.h"
#include "NetCore/tcpmanager.h"
#include "network/videoshareinfo.h"
#include "vision/param_roi.h"

class QTimer;
class RelayKeeper;
class VideoThread;

// The monitoring link: the program's report channel to the relay program beside it
// ("vez_net/relay_agent/relay_agent"). It starts the relay, connects to it on TCP port 10431 of
// this computer, keeps the link alive with a 1 s tick (heartbeat every third tick, reconnect and
// relay restart when the link is dead, full restart every 1200 ticks), sends the cycle's, the
// archiver's, the record's and the editor's reports while the relay accepts them, and offers the
// relay a shared-memory copy of the screen. One per process, created by main; lives in the GUI
// thread. isAllowSnd, getSoftCnted and sndAlarmPicture may also be called from other threads.
//
// The link never waits for the relay in the GUI thread, where the moulding cycle runs: each
// connection is made in the new reactor's own thread and its outcome comes back as an event, and
// the relay is stopped and started (the killall commands, the fork of the relay) in a thread of
// its own (RelayKeeper). While the relay cannot be reached the link says so once, not at every
// attempt.
class KVN_NETMN : public TcpManager
{
    Q_OBJECT
public:
    KVN_NETMN();
    ~KVN_NETMN() override;

    static KVN_NETMN* __instance;
    static KVN_NETMN* getInstance();

    // Value of key in "./vez_net/config.json" converted from JSON; invalid when the file, the
    // document or the key is missing.
    static QVariant getConfigField(const QString& key);

    // (Re)starts the link from the current switches.
    void InitStart();
    // Stores the two switches; the caller follows with InitStart.
    void setWorkTask(bool worknetfunc, bool workvideo);

    // A client session exists and something arrived within the last 8000 ms.
    bool getSoftCnted();
    // 1 reporting allowed; -1 network function off; -2 link not alive; -3 the relay does not
    // accept reports; -4 the device is not enrolled.
    int isAllowSnd();

    // Sets the computer's clock from the monitoring server's time service, when the
    // configuration names it and the answer is plausible.
    static void getNTP_Timing_sync();

    // Takes the JSON text of a heartbeat reply.
    void handle_HeartBeat(const QString& body);

    // Reports (the heartbeat and the video offer always go out; the others only while
    // isAllowSnd() is 1).
    void sndHeartBeat();
    void sndVideoMeminfo();
    void sndDetectOnceInfo(bool ok);
    void sndAlarmPicture(QJsonObject info, const QString& path);
    void sndAlarmStartTiming(int detect);
    void updataAlarmInfo();
    void addClearMethod(int camera, int method);
    void sndAlarmFinishTiming();
    void sndRecordOperate(QJsonObject entry);
    void syncTempList(QJsonObject where);

    // Screen video share.
    void createVideoShare(int channel, int width, int height);
    void destoryVideoShare();
    void startVideo(bool on);

    // The client reactor is replaced under a lock, so that other threads never see it half made.
    // Connects waiting for the outcome; the link itself connects without waiting (see above).
    bool startReactor(const QHostAddress& address, quint16 port) override;

    // Intervals of the supervision. The defaults are the program's; tests shorten them.
    struct Timing {
        int tickMs = 1000;         // supervision tick
        int heartbeatTicks = 3;    // a heartbeat every this many ticks of a live link
        quint64 restartTicks = 1200; // full restart every this many ticks
        qint64 silenceMs = 8000;   // the link is dead after this long without traffic
        int connectMs = 500;       // how long InitStart tries to reach the relay (every 50 ms)
    };
    void setTiming(const Timing& timing);
    Timing timing() const { return m_timing; }

    // What one supervision tick does, from its number and whether the link is alive.
    enum class TickAction { Restart, Heartbeat, Nothing, Reconnect };
    static TickAction tickAction(quint64 tick, bool alive, const Timing& timing);
    // Whether a link with a session and that last activity counts as alive at now.
    static bool isLive(bool hasSession, qint64 lastActivityMs, qint64 nowMs, qint64 silenceMs);
    // The clock text ("yyyyMMdd hh:mm:ss", local time) of a time-service answer, or empty when the
    // answer carries no numeric "result"."time", or a time before builtMs (the sync passes
    // buildDayMs()) or kClockYearsAfterBuild years or more after it. The panel's own clock plays no
    // part: the sync exists for a panel whose clock is wrong.
    static QString clockTextFromReply(const QByteArray& reply, qint64 builtMs);
    static constexpr int kClockYearsAfterBuild = 50;
    // The day this program was built, at local midnight, in ms since the epoch.
    static qint64 buildDayMs();
    // The heartbeat's "deviceState" text for the main window's result and run states.
    static QString deviceStateText(ResultState resultState, RunState runState);
    // The clear-method phrase of a method code.
    static QString clearMethodPhrase(int method);
    // Builds the detection report body from collected ROI results.
    static QJsonObject detectOnceBody(bool ok, const QList<param_roi>& rois);

    // The link's current alarm id (safe from any thread).
    QString alarmUuid() const;
    // Process id of the relay program this link started, 0 when none runs.
    qint64 relayPid() const;

    QList<param_roi> __RoiList;
    QString __AlarmUuid;
    QString __ClearMethod;
    int __AlarmState = 0;
    QMap<QString, std::function<void(const QString&)>> __ReplyHandlers;
    std::atomic<bool> __WorkNetFunc{false};
    std::atomic<bool> __WorkVideo{false};
    std::atomic<bool> __VezServer{false};
    std::atomic<bool> __Register{false};
    std::atomic<bool> __NeedOkImg{false};
    std::atomic<bool> __NeedVideo{false};
    QTimer* __TimersndHB = nullptr;
    QMap<int, VideoShareInfo> __VideoShares;
    std::shared_ptr<VideoThread> __VideoThread;

public slots:
    void SlotRecvResponse_async(CTask_FormData resp) override;
    void SlotRecvRequest(CTask_FormData req) override;

private:
    // Why a connection is made: by InitStart (tried again every 50 ms for connectMs, its outcome
    // otherwise unused) or by a tick that found the link dead.
    enum class ConnectFor { Start, Reconnect };

    void onTick();
    // The commands that stop the relay and the video streamer, whoever started them.
    static QList<QStringList> stopCommands();
    // The relay program and its arguments.
    static QStringList relayArgv();
    // GUI thread: the keeper has finished job `job` (pid: see RelayKeeper::done).
    void onRelayRestarted(quint64 job, qint64 pid);
    // No reactor until the next connection attempt makes one.
    void dropReactor();
    void send(const QString& name, const QJsonObject& body);
    void detachShares();
    // A new client reactor in place of the old one, not yet started.
    std::shared_ptr<KVNC::TcpReactor> freshReactor();
    // Starts a connection to the relay in a fresh reactor's thread; returns at once.
    void connectRelay(ConnectFor why);
    // GUI thread: the outcome of connection `attempt` (older attempts are ignored).
    void onConnected(quint64 attempt, bool ok);
    // Notes the relay unreachable (once per outage) or reachable again.
    void noteRelay(bool reached);
    // A supervision line, not written while an outage has been noted.
    void note(const QString& text) const;

    Timing m_timing;
    quint64 m_attempt = 0;      // number of the latest connection attempt; a new one voids the last
    bool m_connecting = false;  // an attempt or InitStart's next try is pending
    ConnectFor m_connectFor = ConnectFor::Start;
    QElapsedTimer m_startClock; // since InitStart's first try
    bool m_outage = false;      // the relay was found unreachable and that was noted
    int m_failedAttempts = 0;   // failed attempts of the outage
    mutable QMutex m_reactorLock; // guards _netcore against readers in other threads
    mutable QMutex m_alarmLock;   // guards __AlarmUuid against the archiver thread
    std::unique_ptr<RelayKeeper> m_keeper; // stops and starts the outside programs
    quint64 m_restartJob = 0;   // the keeper's job of the latest InitStart
    bool m_startPending = false; // InitStart connects once that job is done
};

#endif // NETWORK_H
