/*
 * Keeps a client link to a relay process on this computer: it has the process started, connects to
 * it, supervises the connection and takes its replies. InitStart hands the stop and start commands
 * to the keeper, whose done signal leads through onRelayRestarted and connectRelay to onConnected.
 * From then on the timer's onTick sends heartbeats, reconnects or calls InitStart again. Outcomes
 * that arrive later carry a number (m_attempt, m_restartJob) and are dropped once a newer one
 * exists. The reactor pointer is shared with other threads, so it is read and swapped here under
 * m_reactorLock.
 */
#include "network/network.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScreen>
#include <QTimer>

#include "app/commandrunner.h"
#include "network/relaykeeper.h"
#include "network/videothread.h"

KVN_NETMN* KVN_NETMN::__instance = nullptr;

namespace {

// Both paths are relative, so the process has to run in the directory that holds vez_net.
const char* const kConfigFile = "vez_net/config.json";
const char* const kRelayProgram = "./vez_net/relay_agent/relay_agent";
const quint16 kRelayPort = 10431;

// Process-wide counters: supervision ticks and clock-sync queries.
quint64 gTickCount = 0;
qint64 gSyncCount = 0;

const char* yesNo(bool b)
{
    return b ? "true" : "false";
}

} // namespace

// Worked out on the first call and kept in a static. The result is 0 when the date text does not
// parse; clockTextFromReply then takes 1970 to 2020 as its plausible range.
qint64 KVN_NETMN::buildDayMs()
{
    static const qint64 ms = []() {
        // __DATE__ is "Mmm dd yyyy" in the C locale.
        static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // A one-digit day is padded with a second space, as in "Jan  5 2024"; simplified() reduces
        // it to one, so the split gives three parts.
        const QString text = QString::fromLatin1(__DATE__).simplified();
        const QStringList parts = text.split(' ');
        int month = 0;
        for (int i = 0; i < 12 && parts.size() == 3; ++i) {
            if (parts.at(0) == QLatin1String(months[i]))
                month = i + 1;
        }
        const QDate day(parts.value(2).toInt(), month, parts.value(1).toInt());
        // An unmatched month name leaves month at 0, which makes the date invalid and ends here as
        // 0.
        return day.isValid() ? QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch() : qint64(0);
    }();
    return ms;
}

KVN_NETMN* KVN_NETMN::getInstance()
{
    // Created on the first call. The destructor clears the pointer, so a call after destruction
    // makes a new object.
    if (!__instance)
        __instance = new KVN_NETMN;
    return __instance;
}

KVN_NETMN::KVN_NETMN() : TcpManager(1)
{
    m_keeper = std::make_unique<RelayKeeper>();
    connect(m_keeper.get(), &RelayKeeper::done, this, &KVN_NETMN::onRelayRestarted);
    __TimersndHB = new QTimer(this);
    __TimersndHB->setInterval(m_timing.tickMs);
    connect(__TimersndHB, &QTimer::timeout, this, &KVN_NETMN::onTick);
    __ReplyHandlers.insert(QStringLiteral("/inline/bymain/heartbeat"),
                           [this](const QString& body) { handle_HeartBeat(body); });
    // A missing value, or one that is not a JSON boolean (the string "true", for example), leaves
    // the switch at its default of false.
    const QVariant net = getConfigField(QStringLiteral("device_worknetfunc"));
    if (net.userType() == QMetaType::Bool)
        __WorkNetFunc = net.toBool();
    const QVariant video = getConfigField(QStringLiteral("device_workvideo"));
    if (video.userType() == QMetaType::Bool)
        __WorkVideo = video.toBool();
    if (__WorkNetFunc)
        getNTP_Timing_sync();
}

KVN_NETMN::~KVN_NETMN()
{
    if (__VideoThread)
        __VideoThread->idestory();
    __VideoThread.reset();
    detachShares();
    m_keeper.reset(); // ends the relay this link started
    dropReactor();
    // An object built directly, without getInstance, must not clear the pointer to the shared one.
    if (__instance == this)
        __instance = nullptr;
}

void KVN_NETMN::setTiming(const Timing& timing)
{
    m_timing = timing;
    __TimersndHB->setInterval(m_timing.tickMs);
}

// The file is read and parsed anew on each call, so an edited value is seen by the next one. The
// result keeps its JSON type, which is why callers test userType() before using it.
QVariant KVN_NETMN::getConfigField(const QString& key)
{
    QFile file(QStringLiteral("./") + kConfigFile);
    if (!file.open(QIODevice::ReadOnly))
        return QVariant();
    const QByteArray data = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return QVariant();
    const QJsonObject object = doc.object();
    if (!object.contains(key))
        return QVariant();
    return object.value(key).toVariant();
}

void KVN_NETMN::setWorkTask(bool worknetfunc, bool workvideo)
{
    __WorkNetFunc = worknetfunc;
    __WorkVideo = workvideo;
}

// ------------------------------------------------------------------ start and supervision

std::shared_ptr<KVNC::TcpReactor> KVN_NETMN::freshReactor()
{
    note(QStringLiteral("TcpManager::startReactor reset _netcore: %1").arg(_type));
    // Other threads reach the reactor only under the lock, so the old one always ends here, in
    // the GUI thread, and nobody sees a reactor that is being replaced.
    std::shared_ptr<KVNC::TcpReactor> old;
    {
        QMutexLocker lock(&m_reactorLock);
        old.swap(_netcore);
    }
    // Done outside the lock, so that getSoftCnted in another thread does not have to wait while
    // the old reactor ends.
    old.reset(); // its worker ends before the new one starts
    auto fresh = std::make_shared<KVNC::TcpCliReactor>();
    {
        QMutexLocker lock(&m_reactorLock);
        _netcore = fresh;
    }
    reRecvMethod(Qt::AutoConnection, Qt::AutoConnection);
    return fresh;
}

// Does not touch m_attempt, m_connecting or the outage record, so the retries and noteRelay play
// no part in a connection made this way.
bool KVN_NETMN::startReactor(const QHostAddress& address, quint16 port)
{
    const bool ok = freshReactor()->reAction(address, port);
    note(QStringLiteral("TcpManager::startReactor reAction: %1").arg(yesNo(ok)));
    return ok;
}

// Numbers the attempt and binds that number into the callback, so that onConnected can tell this
// outcome from one of an earlier reactor.
void KVN_NETMN::connectRelay(ConnectFor why)
{
    const std::shared_ptr<KVNC::TcpReactor> reactor = freshReactor();
    const quint64 attempt = ++m_attempt;
    m_connecting = true;
    m_connectFor = why;
    // Connected before the start, so the outcome cannot be missed, and queued, so onConnected runs
    // from this object's event loop after connectRelay has returned.
    connect(reactor.get(), &KVNC::TcpReactor::sigStarted, this,
            [this, attempt](bool ok) { onConnected(attempt, ok); }, Qt::QueuedConnection);
    // A start refused at once takes the same path through a zero timer. Calling onConnected
    // directly would nest the two methods, as onConnected can lead back here.
    if (!reactor->reActionAsync(QHostAddress::LocalHost, kRelayPort))
        QTimer::singleShot(0, this, [this, attempt]() { onConnected(attempt, false); });
}

// A failed Start attempt is repeated for a while and then only noted, which leaves the next try to
// the ticks. A failed Reconnect attempt goes further and restarts the relay through InitStart.
void KVN_NETMN::onConnected(quint64 attempt, bool ok)
{
    if (attempt != m_attempt)
        return; // a later attempt or a stop has taken its place
    m_connecting = false;
    if (m_connectFor == ConnectFor::Start) {
        // The time is checked before the pause, so the last try can begin after connectMs: with
        // 500 ms, a failure at 480 ms still leads to a try at about 530 ms, and a failure there
        // ends the series.
        note(QStringLiteral("TcpManager::startReactor reAction: %1").arg(yesNo(ok)));
        // The relay needs a moment to listen: InitStart's tries go on for connectMs.
        if (!ok && m_startClock.elapsed() < m_timing.connectMs) {
            // Stays set during the pause, or a tick in between would start a Reconnect attempt and
            // void this series.
            m_connecting = true;
            // The number is compared again because InitStart may have run during the pause. If
            // only the network switch went off, the series ends and the flag is released.
            QTimer::singleShot(50, this, [this, attempt]() {
                if (attempt == m_attempt && __WorkNetFunc)
                    connectRelay(ConnectFor::Start);
                else if (attempt == m_attempt)
                    m_connecting = false;
            });
            return;
        }
        // Reached once per series: the tries repeated above return earlier and are not counted as
        // failed attempts.
        noteRelay(ok);
        if (ok && __WorkVideo)
            sndVideoMeminfo();
        return;
    }
    noteRelay(ok);
    note(QStringLiteral("__TimersndHB reconnect %1 %2").arg(yesNo(ok), yesNo(getSoftCnted())));
    if (ok) {
        sndHeartBeat();
        sndVideoMeminfo();
    } else {
        InitStart();
    }
}

// Logs changes of state only. Three failures followed by a success give one line at the first
// failure and one at the success, reading "after 3 failed attempts".
void KVN_NETMN::noteRelay(bool reached)
{
    if (reached) {
        if (m_outage)
            qInfo().noquote() << "kvnbug:" << "relay answers on port" << kRelayPort << "again after"
                              << m_failedAttempts << "failed attempts";
        m_outage = false;
        m_failedAttempts = 0;
        return;
    }
    ++m_failedAttempts;
    if (m_outage)
        return;
    const bool present = QFileInfo(QString::fromLatin1(kRelayProgram)).isExecutable();
    qInfo().noquote() << "kvnbug:" << "relay" << kRelayProgram << (present ? "does not answer" : "missing")
                      << "on port" << kRelayPort
                      << "- the link tries again every tick; noted once until the relay answers";
    m_outage = true;
}

void KVN_NETMN::note(const QString& text) const
{
    if (!m_outage)
        qInfo().noquote() << "kvnbug:" << text;
}

QList<QStringList> KVN_NETMN::stopCommands()
{
    return {{"killall", "-9", "relay_agent"}, {"killall", "-9", "vidsrv_main"}};
}

// The swap leaves _netcore empty, so getSoftCnted answers false at once. The old reactor is
// released at the end of the function, when the lock is already free.
void KVN_NETMN::dropReactor()
{
    std::shared_ptr<KVNC::TcpReactor> old;
    {
        QMutexLocker lock(&m_reactorLock);
        old.swap(_netcore);
    }
}

void KVN_NETMN::onRelayRestarted(quint64 job, qint64 pid)
{
    if (job != m_restartJob || !m_startPending)
        return; // a later restart or a stop has taken its place
    m_startPending = false;
    // A pid of 0 or less does not end the sequence: the connection is tried anyway, and its
    // outcome decides what noteRelay reports.
    if (pid >= 0) {
        // A missing program is told once, with the outage it causes (noteRelay).
        const QString argv = relayArgv().join(' ');
        note("system start " + argv);
        note("system finish " + argv + (pid > 0 ? "" : " (not started)"));
    }
    // Tried in the reactor's thread, again every 50 ms for connectMs: the GUI thread goes on.
    m_startClock.start();
    // The clock starts here and not in InitStart, so the time spent stopping and starting programs
    // does not use up connectMs.
    connectRelay(ConnectFor::Start);
    note(QStringLiteral("KVN_NETMN::InitStart startReactor finish"));
}

QStringList KVN_NETMN::relayArgv()
{
    return {QString::fromLatin1(kRelayProgram), QDir::currentPath() + "/" + kConfigFile};
}

// Serves the first start, the periodic restart, the recovery after a failed reconnect and the
// switching off. It may be called while an earlier run is unfinished, because the new attempt and
// job numbers void what that run still has pending.
void KVN_NETMN::InitStart()
{
    note(QStringLiteral("KVN_NETMN::InitStart start %1 %2").arg(yesNo(__WorkNetFunc), yesNo(__WorkVideo)));
    // The outside programs are stopped, and the relay started again, in the keeper's thread: the
    // GUI thread waits for none of those commands.
    ++m_attempt; // an attempt still under way is void
    if (__WorkNetFunc) {
        dropReactor(); // the link is down until the relay has been restarted
        // The link connects once the relay has been restarted (onRelayRestarted); until then it
        // counts as connecting, so the ticks start no attempt of their own.
        m_connecting = true;
        m_connectFor = ConnectFor::Start;
        m_startPending = true;
        m_restartJob = m_keeper->restart(stopCommands(), relayArgv());
        if (__WorkVideo) {
            note(QStringLiteral("KVN_NETMN::InitStart __WorkVideo restart"));
            // Stays 0 x 0 when there is no primary screen.
            QSize screen(0, 0);
            if (QGuiApplication::primaryScreen())
                screen = QGuiApplication::primaryScreen()->geometry().size();
            createVideoShare(0, screen.width(), screen.height());
            startVideo(true); // the share is offered once the relay is reached (onConnected)
            note(QStringLiteral("KVN_NETMN::InitStart __WorkVideo finish"));
        }
        // Starting a running timer begins its interval anew, so the next tick comes a full tickMs
        // from now.
        __TimersndHB->start(m_timing.tickMs);
        note(QStringLiteral("KVN_NETMN::InitStart finish"));
        return;
    }
    qInfo().noquote() << "kvnbug:" << "!__WorkNetFunc start";
    // Has to be cleared here: the attempt voided above returns early from onConnected and leaves
    // the flag as it was.
    m_connecting = false;
    m_startPending = false;
    m_outage = false;
    m_failedAttempts = 0;
    // With m_startPending false, the done signal of this job leads to no connection.
    m_restartJob = m_keeper->restart(stopCommands(), QStringList());
    __TimersndHB->stop();
    startVideo(false);
    destoryVideoShare();
    qInfo().noquote() << "kvnbug:" << "KVN_NETMN::InitStart !__WorkNetFunc -> return";
}

// The restart is tested first, so it also comes on a dead link and on a heartbeat tick. With the
// defaults, tick 1200 restarts although it is a multiple of 3; on a live link 1203 sends a
// heartbeat and 1204 does nothing, while on a dead one both reconnect. An interval of 0 turns its
// action off and keeps the modulo from dividing by zero.
KVN_NETMN::TickAction KVN_NETMN::tickAction(quint64 tick, bool alive, const Timing& timing)
{
    if (timing.restartTicks > 0 && tick % timing.restartTicks == 0)
        return TickAction::Restart;
    if (alive)
        return (timing.heartbeatTicks > 0 && tick % quint64(timing.heartbeatTicks) == 0) ? TickAction::Heartbeat
                                                                                           : TickAction::Nothing;
    return TickAction::Reconnect;
}

void KVN_NETMN::onTick()
{
    // The count belongs to the process and InitStart does not reset it, so a restart for another
    // reason does not postpone the periodic one.
    const quint64 n = ++gTickCount;
    switch (tickAction(n, getSoftCnted(), m_timing)) {
    case TickAction::Restart:
        qInfo("restart time up by 15min");
        InitStart();
        return;
    case TickAction::Heartbeat:
        sndHeartBeat();
        return;
    case TickAction::Nothing:
        return;
    case TickAction::Reconnect:
        break;
    }
    // After the link returns, isAllowSnd gives -3 until a heartbeat reply sets this again.
    __VezServer = false;
    // A connection under way acts on its own outcome (onConnected): heartbeat and video offer, or
    // a restart of the relay.
    if (!m_connecting)
        connectRelay(ConnectFor::Reconnect);
}

// The limit itself still counts as alive: with 8000 ms and last activity at 10000, the link is
// alive at 18000 and dead at 18001.
bool KVN_NETMN::isLive(bool hasSession, qint64 lastActivityMs, qint64 nowMs, qint64 silenceMs)
{
    return hasSession && nowMs - lastActivityMs <= silenceMs;
}

bool KVN_NETMN::getSoftCnted()
{
    // Held through both queries, so the GUI thread cannot replace the reactor between them. An
    // empty pointer fails the cast and counts as not connected.
    QMutexLocker lock(&m_reactorLock);
    auto* client = dynamic_cast<KVNC::TcpCliReactor*>(_netcore.get());
    if (!client)
        return false;
    return isLive(client->hasSession(), client->getActFinallyTime(), QDateTime::currentMSecsSinceEpoch(),
                  m_timing.silenceMs);
}

// The first condition that fails gives the code, so a dead link on a device that is also not
// enrolled reports -2, not -4.
int KVN_NETMN::isAllowSnd()
{
    if (!__WorkNetFunc)
        return -1;
    if (!getSoftCnted())
        return -2;
    if (!__VezServer)
        return -3;
    if (!__Register)
        return -4;
    return 1;
}

qint64 KVN_NETMN::relayPid() const
{
    return m_keeper->relayPid();
}

// ------------------------------------------------------------------ replies

void KVN_NETMN::SlotRecvResponse_async(CTask_FormData resp)
{
    // The copy keeps the reactor alive to the end of the method, even if a handler replaces
    // _netcore, without holding the lock while handlers run.
    std::shared_ptr<KVNC::TcpReactor> reactor;
    {
        QMutexLocker lock(&m_reactorLock);
        reactor = _netcore;
    }
    if (!reactor)
        return;
    TcpTsk_Info task;
    // The url that selects the handler comes from the stored request. A reply with no such record,
    // such as a second one to the same request, is dropped.
    if (!reactor->isAliveTcpTask_Async(resp.uuid, task))
        return;
    // A reply answers its request once: the record goes with it.
    reactor->remove_TaskAsync_FromList(resp.uuid);
    for (auto it = __ReplyHandlers.cbegin(); it != __ReplyHandlers.cend(); ++it) {
        if (it.key() != task.url || !it.value())
            continue;
        QJsonObject body;
        CTask_FormData::variantToJsonObject(resp.variants.value(QStringLiteral("body")), &body);
        it.value()(QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Indented)));
    }
}

void KVN_NETMN::SlotRecvRequest(CTask_FormData)
{
    // Requests of the relay are not for this program: nothing is done and nothing answered.
}

// The flags start as false and are stored on each reply, so a missing or non-boolean field
// withdraws what an earlier reply granted. A result holding only "cntserver": true sets
// __VezServer and clears the other three; on a live link isAllowSnd then gives -4.
void KVN_NETMN::handle_HeartBeat(const QString& body)
{
    const QJsonObject reply = QJsonDocument::fromJson(body.toUtf8()).object();
    bool cntserver = false, registered = false, needokimg = false, needvideo = false;
    const QJsonValue result = reply.value(QStringLiteral("result"));
    if (result.isObject()) {
        const QJsonObject r = result.toObject();
        const auto flag = [&r](const char* key, bool* out) {
            const QJsonValue v = r.value(QLatin1String(key));
            if (v.isBool())
                *out = v.toBool();
        };
        flag("cntserver", &cntserver);
        flag("register", &registered);
        flag("needokimg", &needokimg);
        flag("needvideo", &needvideo);
    }
    __VezServer = cntserver;
    __Register = registered;
    __NeedOkImg = needokimg;
    __NeedVideo = needvideo;
}

// ------------------------------------------------------------------ clock sync

QString KVN_NETMN::clockTextFromReply(const QByteArray& reply, qint64 builtMs)
{
    const QJsonValue result = QJsonDocument::fromJson(reply).object().value(QStringLiteral("result"));
    if (!result.isObject())
        return QString();
    const QJsonValue time = result.toObject().value(QStringLiteral("time"));
    if (!time.isDouble())
        return QString();
    const double value = time.toDouble();
    // A time before this program was built is a wrong answer, and so is one further after it
    // than a panel runs one program (a time in the wrong unit, say): the clock is left alone.
    // The panel's own clock sets no bound, however far behind it fell.
    const qint64 ceiling = QDateTime::fromMSecsSinceEpoch(builtMs).addYears(kClockYearsAfterBuild).toMSecsSinceEpoch();
    // Compared as doubles, so a number too large for qint64 never reaches the conversion below. A
    // time given in seconds, such as 1700000000, reads as 20 January 1970 and is refused for lying
    // before the build day.
    if (!(value >= double(builtMs)) || !(value < double(ceiling)))
        return QString();
    const qint64 ms = qint64(value);
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyyMMdd hh:mm:ss"));
}

// Blocks its caller for about a second at most while waiting for the answer, but the local event
// loop goes on delivering the thread's other events meanwhile.
void KVN_NETMN::getNTP_Timing_sync()
{
    const QVariant address = getConfigField(QStringLiteral("serveraddr"));
    const QVariant port = getConfigField(QStringLiteral("serverport"));
    // Both values must be JSON strings: a port written as a bare number ends the sync here without
    // a query.
    if (address.userType() != QMetaType::QString || port.userType() != QMetaType::QString)
        return;
    const QUrl url(QStringLiteral("http://%1:%2/halvek17/api/time").arg(address.toString(), port.toString()));
    if (!url.isValid())
        return;
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto done = QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    const qint64 count = ++gSyncCount;
    qInfo().noquote() << "kvnbug:" << "*** KVN_NETMN::getNTP_Timing_sync before" << count;
    timer.start(1000);
    // A reply that has already finished would not emit finished again, and the loop would then run
    // until the timeout.
    if (!reply->isFinished())
        loop.exec();
    qInfo().noquote() << "kvnbug:" << "*** KVN_NETMN::getNTP_Timing_sync after" << count;
    QByteArray data;
    if (!reply->isFinished()) {
        // abort() emits finished, which should no longer reach the loop. After a timeout or a
        // network error data stays empty, and the clock is not touched.
        QObject::disconnect(done);
        reply->abort();
    } else if (reply->error() == QNetworkReply::NoError) {
        data = reply->readAll();
    }
    reply->deleteLater();
    if (data.isEmpty())
        return;
    const QString text = clockTextFromReply(data, buildDayMs());
    if (text.isEmpty()) {
        qInfo().noquote() << "kvnbug:" << "clock sync: no usable time in the answer, clock left alone";
        return;
    }
    // The system clock is set first because hwclock then copies it to the hardware clock; the
    // other way round, the old time would be stored. The text is a single list element, so its
    // space needs no quoting.
    CommandRunner::run({"date", "-s", text}, 5000);
    CommandRunner::run({"hwclock", "--systohc"}, 10000);
}
