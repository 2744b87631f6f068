/*
 * Runs the box's side of the link to its main camera. Datagrams reach AnalysisRecvMessage in the
 * listen thread, which checks who sent them and hands the accepted ones to a do_req or do_rsp
 * method that stamps the link, stores the camera or answers. Four timers in the object's thread do
 * the rest: two repeating ones keep up or repair the link, two single-shot ones report inputs and
 * carry out output orders. The threads share the main camera under cfg_mutex, the output word with
 * its requesters under ackMutex, and the link stamp and input word as atomics.
 */
#include "NetCore/udp_io_t2v.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>
#include <QMutexLocker>
#include <QTimer>
#include <QUuid>

#include "NetCore/publictools_2.h"

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QTimer* makeTimer(QObject* parent, bool singleShot)
{
    auto* timer = new QTimer(parent);
    timer->setSingleShot(singleShot);
    return timer;
}

} // namespace

// The configuration is loaded before the timers and the port exist, because the timer jobs and the
// request checks both compare against deviceUuid and the stored main camera.
UDP_IO_T2v::UDP_IO_T2v(QObject* parent) : UDP_Core(parent)
{
    qRegisterMetaType<ZRP_Procotol_IO>("ZRP_Procotol_IO");
    // A queued signal stores its arguments by meta type, so QTimer* must be registered before
    // sigFlushTimer is first emitted.
    qRegisterMetaType<QTimer*>("QTimer*");
    directAnalysis = true;
    LoadIOCfg();
    qDebug().noquote() << "device uuid:" << deviceUuid;

    link_timer = makeTimer(this, false);
    connect(link_timer, &QTimer::timeout, this, &UDP_IO_T2v::linkWatch);
    link_timer->start(HeartbeatMs);
    repair_timer = makeTimer(this, false);
    connect(repair_timer, &QTimer::timeout, this, &UDP_IO_T2v::repair);
    repair_timer->start(RepairMs);

    // Timers start only in the object's own thread, whoever asks.
    connect(this, &UDP_IO_T2v::sigFlushTimer, this, [](QTimer* timer, int msec) { timer->start(msec); },
            Qt::QueuedConnection);
    // Starting a running single-shot timer restarts it. Several input changes inside its 1 ms
    // therefore end in one report, which carries the word as it stands when the job runs.
    input_timer = makeTimer(this, true);
    connect(input_timer, &QTimer::timeout, this, &UDP_IO_T2v::inputReport, Qt::QueuedConnection);
    output_timer = makeTimer(this, true);
    connect(output_timer, &QTimer::timeout, this, &UDP_IO_T2v::outputChange, Qt::QueuedConnection);

    // Listening last: every member a request touches exists by then.
    addListenOnInterfaces(Zrp::PortBox, true);
}

UDP_IO_T2v::~UDP_IO_T2v()
{
    // The listen thread uses the mutexes and words of this class, so it has to end before those
    // members are destroyed.
    stopListen();
}

// Returns a copy taken under the lock, so the uuid and the address belong to the same
// configuration even while the other thread stores a new one.
ZRP_Procotol_IO UDP_IO_T2v::mainCamera() const
{
    QMutexLocker locker(&cfg_mutex);
    return cell_cfg;
}

// Keys missing from the file leave the current values alone. The first link state is 0 without a
// main camera and 1 with one; it becomes 2 only after an answer has arrived.
void UDP_IO_T2v::LoadIOCfg()
{
    QJsonObject object;
    const bool opened = ZRP_Text::readJsonObject(ConfigFile, object);
    if (opened) {
        if (object.contains("pi_io_uuid"))
            deviceUuid = object.value("pi_io_uuid").toString();
        QMutexLocker locker(&cfg_mutex);
        if (object.contains("pi_maincam_uuid"))
            cell_cfg.maincam_uuid = object.value("pi_maincam_uuid").toString();
        if (object.contains("pi_maincam_ip"))
            cell_cfg.maincam_ip = object.value("pi_maincam_ip").toString();
    }
    // A readable file without a uuid is rewritten too, so that the new uuid is found again at the
    // next start. The lock of the block above is already released here, as SaveIOCfg needs.
    if (!opened || deviceUuid.isEmpty()) {
        // Every change needs the box's uuid, so a box has one from its first start on.
        if (deviceUuid.isEmpty())
            deviceUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!SaveIOCfg())
            qWarning().noquote() << "kvnbug: cannot write" << ConfigFile;
    }
    link_state = mainCamera().maincam_uuid.isEmpty() ? 0 : 1;
}

// Reads the camera through mainCamera(), which locks cfg_mutex. That mutex is not recursive, so a
// caller that still holds it would deadlock.
bool UDP_IO_T2v::SaveIOCfg()
{
    const ZRP_Procotol_IO cell = mainCamera();
    QJsonObject object;
    object.insert("pi_io_uuid", deviceUuid);
    object.insert("pi_maincam_uuid", cell.maincam_uuid);
    object.insert("pi_maincam_ip", cell.maincam_ip);
    return ZRP_Text::writeJsonObject(ConfigFile, object);
}

bool UDP_IO_T2v::storeMainCamera(const QString& uuid, const QString& ip)
{
    QMutexLocker locker(&cfg_mutex);
    const ZRP_Procotol_IO old = cell_cfg;
    // The new pair is put in place before the write because SaveIOCfg takes what it writes from
    // cell_cfg; the copy in old is what a failed write goes back to.
    cell_cfg.maincam_uuid = uuid;
    cell_cfg.maincam_ip = ip;
    locker.unlock();
    if (SaveIOCfg())
        return true;
    locker.relock();
    cell_cfg = old;
    qWarning().noquote() << "kvnbug: cannot write" << ConfigFile << "- the main camera stays" << old.maincam_uuid
                         << old.maincam_ip;
    return false;
}

// Each channel is one bit of the word: with word 1, switching channel 3 on gives 1 | 8 = 9, and
// switching channel 0 off then gives 8. The atomic operations keep simultaneous changes of
// different channels from overwriting each other. A report is started even if the bit already had
// that value.
void UDP_IO_T2v::chgInput(int channel, bool on)
{
    if (channel < 0 || channel > 7)
        return;
    if (on)
        input_word.fetch_or(1 << channel);
    else
        input_word.fetch_and(~(1 << channel));
    emit sigFlushTimer(input_timer, 1);
}

// Used for the two requests that only read, discover and get all state. An application that does
// not yet know the box's uuid can leave it empty; requests that change something are checked more
// strictly in AnalysisRecvMessage.
bool UDP_IO_T2v::chkThroughPermit(const ZRP_Procotol_IO& record)
{
    if (record.uuid.isEmpty() || record.uuid == deviceUuid)
        return true;
    return record.uuid == mainCamera().maincam_uuid;
}

QString UDP_IO_T2v::AnalysisRecvMessage(sockaddr_in saclient, const QByteArray& recvbuf)
{
    ZRP_Procotol_IO record;
    QString body;
    QStringList fields;
    if (!ZRP_Text::parse(saclient, recvbuf, record, body, fields))
        return Zrp::FormatError;
    const int count = fields.size();
    const QString application = QStringLiteral("A");
    const QString camera = QStringLiteral("C");
    // One copy serves both checks below, so the uuid and the address are compared with the same
    // configuration.
    const ZRP_Procotol_IO cell = mainCamera();
    // A change needs the uuid that owns it, never an empty one; what the main camera steers
    // comes from its configured address as well.
    const bool fromMainCamera = !record.uuid.isEmpty() && record.uuid == cell.maincam_uuid;
    const bool fromMainCamerasAddress = fromMainCamera && record.sender_ip == cell.maincam_ip;

    if (record.number == 1 && record.role == application) {
        if (!chkThroughPermit(record))
            return Zrp::Discard;
        do_req_a2s01_discover(record);
    } else if (record.number == 2 && record.role == application) {
        if (record.uuid.isEmpty() || record.uuid != deviceUuid)
            return Zrp::Discard;
        // The address may be empty, for a camera known by its uuid alone. No heartbeat goes out
        // then; the repair broadcast finds the camera, and its answer fills the address in.
        if (count != 5 || (!fields.at(4).isEmpty() && !ZRP_Text::isIPv4(fields.at(4))))
            return Zrp::FormatError;
        record.maincam_uuid = fields.at(3);
        record.maincam_ip = fields.at(4);
        do_req_a2s02_modifycells(record);
    } else if (record.number == 3 && record.role == camera) {
        // Only the main camera holds the link up: answers from anyone else must not hold off
        // the cut-off of the outputs.
        if (!fromMainCamerasAddress)
            return Zrp::Discard;
        do_rsp_s2c03_heartbeat(record);
    } else if (record.number == 4 && record.role == camera) {
        // A repair answer moves the main camera: only the main camera's uuid, only while the
        // link is down (that is when the box asks), and only to the address it comes from.
        if (!fromMainCamera)
            return Zrp::Discard;
        if (count != 4 || !ZRP_Text::isIPv4(fields.at(3)))
            return Zrp::FormatError;
        if (fields.at(3) != record.sender_ip || linkAlive())
            return Zrp::Discard;
        record.maincam_uuid = fields.at(2);
        record.maincam_ip = fields.at(3);
        do_rsp_s2c04_needrepair(record);
    } else if (record.number == 6 && record.role == camera) {
        if (!fromMainCamerasAddress)
            return Zrp::Discard;
        if (count != 4 || !ZRP_Text::isWord(fields.at(3)))
            return Zrp::FormatError;
        // Stored under ackMutex so that outputChange never takes a word halfway through an order.
        // The lock must be released before do_req_c2s06_output, which takes it again. Should
        // outputChange run in between, it emits the new word without this requester, who is then
        // answered by the run started for him.
        QMutexLocker locker(&ackMutex);
        output_word = ChgIO_ASCII2Int(fields.at(3));
        locker.unlock();
        do_req_c2s06_output(record);
    } else if (record.number == 7 && record.role == application) {
        if (!chkThroughPermit(record))
            return Zrp::Discard;
        do_req_a2s07_getallstate(record);
    }
    return Zrp::UnknownError;
}

// Answers go to the fixed port of the requester's role, not to the port the request came from.
void UDP_IO_T2v::answer(const ZRP_Procotol_IO& request, int port, const QStringList& fields)
{
    sendOnce(getSameUseNet(request.sender_ip), request.sender_ip.toStdString(), port,
             ZRP_Text::build(fields).toStdString());
}

void UDP_IO_T2v::sendWaiting(const QString& dstIp, const QByteArray& text)
{
    // The answer comes as an ordinary datagram: the wait always runs out.
    sendOnce(getSameUseNet(dstIp), dstIp.toStdString(), Zrp::PortCamera, text.toStdString(), 100);
}

void UDP_IO_T2v::do_req_a2s01_discover(ZRP_Procotol_IO Procotol)
{
    const ZRP_Procotol_IO cell = mainCamera();
    answer(Procotol, Zrp::PortApplication,
           {"S", "1", deviceUuid, QString::number(link_state.load()), cell.maincam_uuid, cell.maincam_ip});
}

void UDP_IO_T2v::do_req_a2s02_modifycells(ZRP_Procotol_IO Procotol)
{
    if (!storeMainCamera(Procotol.maincam_uuid, Procotol.maincam_ip))
        return;
    qInfo().noquote() << "<< --Action" << QStringLiteral("APP 修改IO单元组配置：") << Procotol.maincam_uuid
                      << Procotol.maincam_ip << ">>";
    answer(Procotol, Zrp::PortApplication, {"S", "2", deviceUuid, "OK"});
}

// Only stamps the time; linkWatch turns the stamp into link state 2 at its next tick, at most
// about 300 ms later.
void UDP_IO_T2v::do_rsp_s2c03_heartbeat(ZRP_Procotol_IO)
{
    last_link_ms = nowMs();
}

void UDP_IO_T2v::do_rsp_s2c04_needrepair(ZRP_Procotol_IO Procotol)
{
    if (!Procotol.maincam_uuid.isEmpty()) {
        const ZRP_Procotol_IO cell = mainCamera();
        // Compared first so that a repeated answer with the same camera does not write the file
        // again.
        if (cell.maincam_uuid != Procotol.maincam_uuid || cell.maincam_ip != Procotol.maincam_ip)
            storeMainCamera(Procotol.maincam_uuid, Procotol.maincam_ip);
    }
    last_link_ms = nowMs();
}

void UDP_IO_T2v::do_req_c2s06_output(ZRP_Procotol_IO Procotol)
{
    // Answered once the word has reached the hardware (outputChange).
    QMutexLocker locker(&ackMutex);
    // Added before the timer is started, so the run it triggers finds the requester. Two orders
    // from one address are two entries and get two answers.
    pendingOutputAcks << Procotol.sender_ip;
    locker.unlock();
    emit sigFlushTimer(output_timer, 1);
}

void UDP_IO_T2v::do_req_a2s07_getallstate(ZRP_Procotol_IO Procotol)
{
    answer(Procotol, Zrp::PortApplication,
           {"S", "7", deviceUuid, ChgIO_Int2ASCII(input_word.load()), ChgIO_Int2ASCII(output_word.load())});
}

// With the last answer stamped at 10000, the link is alive at 10899 and down at 10900. The stamp
// starts at 0, so a fresh box counts as down and begins with repair.
bool UDP_IO_T2v::linkAlive() const
{
    return nowMs() - last_link_ms < LinkLostMs;
}

// Reports a lost link in the log but leaves link_state at 2; setting it to 1 is left to repair at
// its own tick. Heartbeats go out only while the link is alive, so a lost link comes back through
// a repair answer.
void UDP_IO_T2v::linkWatch()
{
    const bool alive = linkAlive();
    if (alive != lastcnt)
        qInfo().noquote() << "<< --Action" << QStringLiteral("↓↓↓ 连接状态发生改变") << (alive ? "true" : "false")
                          << ">>";
    lastcnt = alive;
    if (mainCamera().maincam_uuid.isEmpty()) {
        link_state = 0;
    } else if (alive) {
        link_state = 2;
        do_snd_s2c03_heartbeat();
    }
}

// Runs once a second, so with a limit of 900 ms the loss can be noticed up to about a second after
// the limit. The outputs are ordered off again at each tick while the link stays down.
void UDP_IO_T2v::repair()
{
    if (mainCamera().maincam_uuid.isEmpty()) {
        link_state = 0;
        return;
    }
    if (linkAlive())
        return;
    link_state = 1;
    do_snd_s2c04_needrepair();
    qInfo().noquote() << "<< --Action" << QStringLiteral("重组中... (中断所有输出)：") << ChgIO_Int2ASCII(0) << ">>";
    emit sigOutputChged(0);
}

void UDP_IO_T2v::do_snd_s2c03_heartbeat()
{
    const ZRP_Procotol_IO cell = mainCamera();
    if (cell.maincam_ip.isEmpty())
        return;
    sendWaiting(cell.maincam_ip,
                ZRP_Text::build({"S", "3", deviceUuid, ChgIO_Int2ASCII(input_word.load()), ChgIO_Int2ASCII(output_word.load())}));
}

void UDP_IO_T2v::do_snd_s2c04_needrepair()
{
    const QMap<QString, NetBase> table = netBases;
    for (const NetBase& base : table) {
        const QString broadcast = getSubNetBroadcast(base.ipv4, base.netmask);
        if (!broadcast.isEmpty())
            sendWaiting(broadcast, ZRP_Text::build({"S", "4", deviceUuid, base.ipv4}));
    }
}

void UDP_IO_T2v::do_snd_s2c05_input()
{
    sendWaiting(mainCamera().maincam_ip, ZRP_Text::build({"S", "5", deviceUuid, ChgIO_Int2ASCII(input_word.load())}));
}

void UDP_IO_T2v::inputReport()
{
    qInfo().noquote() << "<< --Action" << QStringLiteral("改变输入状态：") << ChgIO_Int2ASCII(input_word.load()) << ">>";
    do_snd_s2c05_input();
}

void UDP_IO_T2v::outputChange()
{
    // The word and the requesters it answers are taken together: an order that arrives later
    // gets its own run of this job.
    QMutexLocker locker(&ackMutex);
    const int word = output_word.load();
    const QStringList acks = pendingOutputAcks;
    pendingOutputAcks.clear();
    // Released before the signal and the answers, so that slow receivers or sends do not hold up
    // the listen thread when the next order arrives.
    locker.unlock();
    qInfo().noquote() << "<< --Action" << QStringLiteral("改变输出状态：") << ChgIO_Int2ASCII(word) << ">>";
    emit sigOutputChged(word);
    for (const QString& requester : acks) {
        // The answer needs nothing but the address, so a record with only sender_ip filled in is
        // enough.
        ZRP_Procotol_IO request;
        request.sender_ip = requester;
        answer(request, Zrp::PortCamera, {"S", "6", deviceUuid, "OK"});
    }
}
