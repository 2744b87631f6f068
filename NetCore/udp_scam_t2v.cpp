/*
 * Runs the camera's side of the protocol: it answers the I/O box, applications and other cameras,
 * keeps the cell configuration and a table of live devices, and orders the box's outputs.
 * AnalysisRecvMessage checks each datagram and passes it to a handler, which updates the state and
 * answers. Work for the object's own thread goes there through queued signals and two single-shot
 * timers. The mutex guards the own uuid, the configuration and the camera table, while the I/O
 * words and the link stamp are atomics. The constructor opens no port, so listenCell has to be
 * called before requests arrive.
 */
#include "NetCore/udp_scam_t2v.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include "NetCore/publictools_2.h"
#include "NetCore/zrp_cellcfg.h"

// The words of the last inputJob and outputJob run, kept so that the log can show old and new side
// by side.
int easier_inputs = 0;
int easier_outputs = 0;

ZRP_Interaction_Manager* ZRP_Interaction_Manager::__instance = nullptr;

namespace {

qint64 systemClock()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Atomic because setClock may replace it while the listen thread takes a stamp. Only the link
// stamp uses it; the times in the camera table come from the system clock directly.
std::atomic<ZRP_Interaction_Manager::Clock> gClock{&systemClock};

// The link stamp: (ms since the epoch / 10) modulo 10^9.
int stampNow()
{
    // For example 1700000012345 ms gives 170000001234 units of 10 ms, and the remainder is 1234.
    // The remainder stays below 10^9, so it fits an int.
    return int((gClock.load()() / 10) % 1000000000);
}

constexpr int kConnectedStamps = 500; // 5 s in 10 ms units

const QString kBox = QStringLiteral("S");
const QString kApplication = QStringLiteral("A");
const QString kCamera = QStringLiteral("C");

QString quoted(int word)
{
    return QLatin1Char('"') + ZRP_Text::wordText(word) + QLatin1Char('"');
}

} // namespace

ZRP_Interaction_Manager::ZRP_Interaction_Manager(const QString& ownUuid) : UDP_Core(nullptr)
{
    deviceUuid = ownUuid;
    // The stamp starts at the present, so the box counts as connected for the first 5 s although
    // nothing has been heard from it yet.
    Update_IOLastRecvMsg();
    qInfo() << "start ZRP_Interaction_Manager working" << QThread::currentThreadId();
    qRegisterMetaType<ZRP_Procotol_Struct>("ZRP_Procotol_Struct");
    qRegisterMetaType<ZRP_WorkDevices>("ZRP_WorkDevices");
    qRegisterMetaType<QTimer*>("QTimer*");
    LoadCamCfg();
    directAnalysis = true;
    devices.cameras.clear();
    devices.io_inputs = 0;
    devices.io_outputs = 0;
    // Needs both deviceUuid and the loaded configuration, because the table is filled only if this
    // camera is the main one.
    fillTableFromConfig();

    connect(
        this, &ZRP_Interaction_Manager::sig_do_queueslotfunc, this,
        [this](ZRP_Procotol_Struct record) {
            QMutexLocker locker(&mutex);
            // The slot is copied under the lock and called without it, since do_rsp_a2c21_discover
            // takes the same mutex. The slot that runs is the one stored when the event is
            // handled, not when the signal was emitted.
            const auto slot = queued_slot;
            locker.unlock();
            if (slot)
                slot(record);
        },
        Qt::QueuedConnection);
    // A QTimer can be started only from its own thread, while output changes and box messages may
    // come from others.
    connect(this, &ZRP_Interaction_Manager::sigFlushIOTimer, this, [](QTimer* timer, int msec) { timer->start(msec); },
            Qt::QueuedConnection);
    input_timer = new QTimer(this);
    input_timer->setSingleShot(true);
    connect(input_timer, &QTimer::timeout, this, &ZRP_Interaction_Manager::inputJob);
    output_timer = new QTimer(this);
    output_timer->setSingleShot(true);
    connect(output_timer, &QTimer::timeout, this, &ZRP_Interaction_Manager::outputJob);
}

ZRP_Interaction_Manager::~ZRP_Interaction_Manager()
{
    // Stopped first so that no request is still being handled while the members go away.
    stopListen();
    if (__instance == this)
        __instance = nullptr;
}

// Null brings the system clock back.
void ZRP_Interaction_Manager::setClock(Clock clock)
{
    gClock.store(clock ? clock : &systemClock);
}

void ZRP_Interaction_Manager::setOwnUuid(const QString& uuid)
{
    {
        // The inner scope releases the mutex before fillTableFromConfig takes it again. A new uuid
        // can make this camera the main one, hence the refill; rows already in the table stay.
        QMutexLocker locker(&mutex);
        deviceUuid = uuid;
    }
    fillTableFromConfig();
}

QString ZRP_Interaction_Manager::ownUuid()
{
    QMutexLocker locker(&mutex);
    return deviceUuid;
}

ZRP_Procotol_Struct ZRP_Interaction_Manager::config()
{
    QMutexLocker locker(&mutex);
    return cfg;
}

// Does nothing unless this camera is the main camera. Existing rows are kept with the address and
// time they have learned; new rows start with the uuid alone and are completed by the camera's
// discover answer.
void ZRP_Interaction_Manager::fillTableFromConfig()
{
    QMutexLocker locker(&mutex);
    if (cfg.main_camera.uuid.isEmpty() || cfg.main_camera.uuid != deviceUuid)
        return;
    for (const ZRP_Procotol_Device_Cell& cell : qAsConst(cfg.subcameras)) {
        if (!devices.cameras.contains(cell.uuid)) {
            ZRP_WorkCamera row;
            row.uuid = cell.uuid;
            devices.cameras.insert(cell.uuid, row);
        }
    }
}

void ZRP_Interaction_Manager::listenCell()
{
    addListenOnInterfaces(Zrp::PortCamera, true);
    addListenOnInterfaces(Zrp::PortApplication, false);
}

bool ZRP_Interaction_Manager::IsMainCamera()
{
    QMutexLocker locker(&mutex);
    // The test for empty keeps a camera without a uuid from becoming the main camera of an empty
    // configuration, where both strings would be equal.
    return !cfg.main_camera.uuid.isEmpty() && cfg.main_camera.uuid == deviceUuid;
}

// Works from a copy of the configuration, so the mutex is not held during the comparisons. An
// empty uuid passes here, so a request that changes something needs its own uuid test on top.
bool ZRP_Interaction_Manager::chkThroughPermit(const ZRP_Procotol_Struct& Procotol)
{
    // The camera's own broadcasts come back to it: nothing from this host passes.
    if (!foundNetBaseByIP(Procotol.sender_ip).name.isEmpty())
        return false;
    const QString own = ownUuid();
    if (Procotol.uuid.isEmpty() || Procotol.uuid == own)
        return true;
    const ZRP_Procotol_Struct current = config();
    // The box's uuid counts only on the main camera. A subcamera's uuid passes for message 21
    // alone: its discover answer gets through, but a message 22 or 5 under the same uuid does not.
    bool permit = (Procotol.uuid == current.io.uuid && current.main_camera.uuid == own) ||
                  Procotol.uuid == current.main_camera.uuid;
    if (Procotol.number == 21) {
        for (const ZRP_Procotol_Device_Cell& cell : current.subcameras) {
            if (cell.uuid == Procotol.uuid) {
                permit = true;
                break;
            }
        }
    }
    return permit;
}

// Returns the verdict on the datagram. A well-formed message with a number and role that are not
// handled here changes nothing and returns Success.
QString ZRP_Interaction_Manager::AnalysisRecvMessage(sockaddr_in saclient, const QByteArray& recvbuf)
{
    ZRP_Procotol_Struct record;
    QString body;
    QStringList fields;
    if (!ZRP_Text::parse(saclient, recvbuf, record, body, fields))
        return Zrp::FormatError;
    const ZRP_Procotol_Struct current = config();
    record.main_camera.uuid = current.main_camera.uuid;
    record.main_camera.address = current.main_camera.address;
    // The box's words come from the configured box: its uuid, from its configured address.
    const bool fromBox = !record.uuid.isEmpty() && record.uuid == current.io.uuid;
    // Heartbeats and input reports need this stricter test. Need repair uses fromBox alone,
    // because a box asking for repair may have moved to a new address.
    const bool fromBoxesAddress = fromBox && record.sender_ip == current.io.address;

    if (record.number == 3 && record.role == kBox) {
        if (!fromBoxesAddress || !chkThroughPermit(record))
            return Zrp::Discard;
        return heartbeat(record, fields);
    }
    if (record.number == 4 && record.role == kBox) {
        // Need repair moves the camera's idea of its box: only the configured box may ask, and
        // only the main camera answers.
        if (!fromBox || !chkThroughPermit(record) || !IsMainCamera())
            return Zrp::Discard;
        return needRepair(record, fields, current);
    }
    if (record.number == 5 && record.role == kBox) {
        if (!fromBoxesAddress || !chkThroughPermit(record))
            return Zrp::Discard;
        return inputState(record, fields);
    }
    if (record.number == 21 && record.role == kApplication) {
        if (!chkThroughPermit(record))
            return Zrp::Discard;
        do_req_a2c21_discover(record);
        return Zrp::Success;
    }
    // Only the main camera keeps the table up to date from other cameras' answers.
    if (record.number == 21 && record.role == kCamera) {
        if (!chkThroughPermit(record) || !IsMainCamera())
            return Zrp::Discard;
        return cameraAnswer(record, body);
    }
    if (record.number == 22 && record.role == kApplication) {
        // The permit check lets an empty uuid pass; here the request must name this camera.
        if (!chkThroughPermit(record) || record.uuid.isEmpty() || record.uuid != ownUuid())
            return Zrp::Discard;
        return modifyCells(record, body);
    }
    return Zrp::Success;
}

// Any heartbeat is answered and renews the link stamp, even if its words are malformed; those are
// then simply not taken over.
QString ZRP_Interaction_Manager::heartbeat(const ZRP_Procotol_Struct& record, const QStringList& fields)
{
    do_req_s2c03_heartbeat(record);
    Update_IOLastRecvMsg();
    if (fields.size() == 5 && ZRP_Text::isWord(fields.at(3)) && ZRP_Text::isWord(fields.at(4))) {
        const int inputs = ChgIO_ASCII2Int(fields.at(3));
        devices.report_inputs.store(inputs, std::memory_order_relaxed);
        // The signal goes out only on a change, so the stream of equal heartbeats stays quiet. An
        // input report that was lost is caught up here.
        if (inputs != devices.io_inputs.load(std::memory_order_relaxed)) {
            devices.io_inputs.store(inputs, std::memory_order_relaxed);
            emit sig_chgIO_InputState(inputs);
        }
        const int outputs = ChgIO_ASCII2Int(fields.at(4));
        devices.report_outputs.store(outputs, std::memory_order_relaxed);
        // The box's word is compared with the wanted one. If 5 is wanted and the box reports 0,
        // for instance after a restart, the order is sent again, and so on with later heartbeats
        // until both agree.
        if (outputs != devices.io_outputs.load(std::memory_order_relaxed))
            emit sigFlushIOTimer(output_timer, 1);
    }
    const int n = heartbeat_count.fetch_add(1);
    // Counts 0, 200, 400 and so on return Success, the rest Ignore, which PrintRecvMsg leaves out.
    // At one heartbeat per 300 ms that is about one a minute.
    return n % 200 == 0 ? Zrp::Success : Zrp::Ignore;
}

QString ZRP_Interaction_Manager::needRepair(ZRP_Procotol_Struct record, const QStringList& fields,
                                           const ZRP_Procotol_Struct& current)
{
    if (fields.size() != 4)
        return Zrp::FormatError;
    // The box names the address it asks from. A box at another address than the configured one
    // is followed only once the configured one has gone quiet (or was never known).
    const bool elsewhere = record.sender_ip != current.io.address;
    if (fields.at(3) != record.sender_ip || (elsewhere && !current.io.address.isEmpty() && IOIsConnected()))
        return Zrp::Discard;
    // Must come after the IOIsConnected test above; stamped earlier, the box would always look
    // connected and a new address would never be accepted.
    Update_IOLastRecvMsg();
    const QString own = getSameUseNet(record.sender_ip);
    {
        QMutexLocker locker(&mutex);
        // The box repeats its request every second, so the file is written only if one of the
        // addresses has changed.
        if (cfg.io.address != record.sender_ip || cfg.main_camera.address != own) {
            cfg.io.address = record.sender_ip;
            cfg.main_camera.address = own;
            if (!SaveCamCfg())
                qWarning().noquote() << "kvnbug: cannot write" << ConfigFile << "- the box's address"
                                     << record.sender_ip << "is kept until the camera restarts";
            // Discover answers send this text, so it has to follow the new addresses.
            cfg.camcfg_str = MakeCamCfg2Str(cfg);
        }
        record.main_camera.address = cfg.main_camera.address;
    }
    do_req_s2c04_needrepair(record);
    emit sig_do_req_s2c04_needrepair(record);
    const int n = needrepair_count.fetch_add(1);
    return n % 100 == 0 ? Zrp::Success : Zrp::Ignore;
}

// Stores the word before starting the timer, because inputJob reads it when it runs. Reports
// arriving within the timer's 1 ms merge into one signal. A malformed report renews the link stamp
// but gets no answer.
QString ZRP_Interaction_Manager::inputState(const ZRP_Procotol_Struct& record, const QStringList& fields)
{
    Update_IOLastRecvMsg();
    if (fields.size() == 4 && ZRP_Text::isWord(fields.at(3))) {
        const int inputs = ChgIO_ASCII2Int(fields.at(3));
        devices.io_inputs.store(inputs, std::memory_order_relaxed);
        devices.report_inputs.store(inputs, std::memory_order_relaxed);
        emit sigFlushIOTimer(input_timer, 1);
        do_req_s2c05_inputstate(record);
    }
    return Zrp::Success;
}

QString ZRP_Interaction_Manager::modifyCells(const ZRP_Procotol_Struct& record, const QString& body)
{
    QString text;
    if (!ZRP_Text::cellTextOf(body, QStringLiteral("A;22;"), text))
        return Zrp::FormatError;
    // A repeated request for the configuration already in force is just answered. The file, the
    // table and the output word stay as they are.
    if (text == MakeCamCfg2Str(config())) {
        do_req_a2c22_modifycells(record);
        return Zrp::Success;
    }
    ZRP_Procotol_Struct parsed;
    if (!ParseStr2CamCfg(text, parsed))
        return Zrp::FormatError;
    {
        QMutexLocker locker(&mutex);
        // The lock is held from the change to the end of the save, so no other thread sees a
        // configuration that is then taken back.
        const ZRP_Procotol_Struct old = cfg;
        cfg = parsed;
        if (!SaveCamCfg()) {
            cfg = old;
            qWarning().noquote() << "kvnbug: cannot write" << ConfigFile << "- the cell configuration stays"
                                 << old.camcfg_str;
            return Zrp::UnknownError;
        }
        cfg.camcfg_str = text;
        // The table and both words start afresh with the new cell. Since the wanted output word is
        // now 0, a heartbeat from the box reporting anything else triggers an order on the main
        // camera. A uuid listed twice ends as one row with the later address.
        devices.cameras.clear();
        devices.io_inputs = 0;
        devices.io_outputs = 0;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const ZRP_Procotol_Device_Cell& cell : qAsConst(cfg.subcameras))
            devices.cameras.insert(cell.uuid, ZRP_WorkCamera{cell.uuid, cell.address, now, QString()});
    }
    // Answered once the new configuration is in force and saved.
    do_req_a2c22_modifycells(record);
    // Emitted after the lock is released, so a directly connected slot may call methods that take
    // the mutex.
    emit sig_do_req_a2c22_modifycells(record);
    return Zrp::Success;
}

QString ZRP_Interaction_Manager::cameraAnswer(const ZRP_Procotol_Struct& record, const QString& body)
{
    QString text;
    ZRP_Procotol_Struct parsed;
    if (!ZRP_Text::cellTextOf(body, QStringLiteral("C;21;"), text) || !ParseStr2CamCfg(text, parsed))
        return Zrp::FormatError;
    // The parsed text replaces the received record, so the sender's uuid and address are copied
    // over; do_rsp_a2c21_discover finds and fills the row with them.
    parsed.uuid = record.uuid;
    parsed.sender_ip = record.sender_ip;
    QueueRunSlot(&ZRP_Interaction_Manager::do_rsp_a2c21_discover, parsed);
    return Zrp::Success;
}

void ZRP_Interaction_Manager::answer(const ZRP_Procotol_Struct& request, int port, const QStringList& fields)
{
    sendOnce(getSameUseNet(request.sender_ip), request.sender_ip.toStdString(), port,
             ZRP_Text::build(fields).toStdString());
}

void ZRP_Interaction_Manager::do_req_s2c03_heartbeat(ZRP_Procotol_Struct Procotol)
{
    answer(Procotol, Zrp::PortBox, {"C", "3", ownUuid()});
}

void ZRP_Interaction_Manager::do_req_s2c04_needrepair(ZRP_Procotol_Struct Procotol)
{
    // The box accepts this address only if it equals the one the answer comes from. needRepair
    // sets it with getSameUseNet for the requester, the same call that answer uses to choose its
    // sending address.
    answer(Procotol, Zrp::PortBox, {"C", "4", ownUuid(), Procotol.main_camera.address});
}

void ZRP_Interaction_Manager::do_req_s2c05_inputstate(ZRP_Procotol_Struct Procotol)
{
    answer(Procotol, Zrp::PortBox, {"C", "5", ownUuid(), "OK"});
}

void ZRP_Interaction_Manager::do_req_a2c21_discover(ZRP_Procotol_Struct Procotol)
{
    answer(Procotol, Zrp::PortApplication, {"C", "21", ownUuid(), config().camcfg_str});
}

void ZRP_Interaction_Manager::do_req_a2c22_modifycells(ZRP_Procotol_Struct Procotol)
{
    answer(Procotol, Zrp::PortApplication, {"C", "22", ownUuid(), "OK"});
}

void ZRP_Interaction_Manager::do_rsp_a2c21_discover(ZRP_Procotol_Struct Procotol)
{
    QMutexLocker locker(&mutex);
    auto row = devices.cameras.find(Procotol.uuid);
    // A camera that is not in the table is ignored: an answer refreshes a row but never adds one.
    if (row != devices.cameras.end())
        *row = ZRP_WorkCamera{Procotol.uuid, Procotol.sender_ip, QDateTime::currentMSecsSinceEpoch(), QString()};
}

// Asks the cameras on each network to report; the answers arrive later through
// AnalysisRecvMessage. The result codes are combined with OR, so one failed send makes the whole
// call false. Skipped networks do not count as failures.
bool ZRP_Interaction_Manager::dovozodiera_send_a2c21_discover()
{
    const QMap<QString, NetBase> table = netBases;
    int result = 0;
    for (const NetBase& base : table) {
        if (base.ipv4.isEmpty()) {
            qWarning("dovozodiera_send_a2s01_discover: LocalIp Empty");
            continue;
        }
        QString destination = getSubNetBroadcast(base.ipv4, base.netmask);
        // Without a subnet broadcast address the request goes to the limited broadcast address
        // instead.
        if (destination.isEmpty())
            destination = QStringLiteral("255.255.255.255");
        result |= sendOnce(base.ipv4, destination.toStdString(), Zrp::PortCamera, "<A;21>", 100);
    }
    return result == 0;
}

// Replaces an existing row only. IsMainCamera takes the mutex itself and is therefore called
// before the lock here.
bool ZRP_Interaction_Manager::setSubCamera_ZRP(ZRP_WorkCamera camera)
{
    if (!IsMainCamera())
        return false;
    QMutexLocker locker(&mutex);
    if (!devices.cameras.contains(camera.uuid) || camera.uuid == deviceUuid)
        return false;
    devices.cameras.insert(camera.uuid, camera);
    return true;
}

// Returns copies without this camera's own row. On a camera that is not the main one the list is
// empty.
QList<ZRP_WorkCamera> ZRP_Interaction_Manager::getSubCamera_ZRP()
{
    QList<ZRP_WorkCamera> rows;
    if (!IsMainCamera())
        return rows;
    QMutexLocker locker(&mutex);
    for (const ZRP_WorkCamera& row : qAsConst(devices.cameras)) {
        if (row.uuid != deviceUuid)
            rows << row;
    }
    return rows;
}

void ZRP_Interaction_Manager::PrintRecvMsg(QString verdict, QString line)
{
    // For sent datagrams the verdict holds the text itself. Answers to heartbeats and need repair
    // are frequent and become Ignore, so they are not printed; other sends are printed as Success.
    if (verdict.contains(QLatin1String("UDP_SND")))
        verdict = verdict.contains(QLatin1String("<C;3")) || verdict.contains(QLatin1String("<C;4")) ? Zrp::Ignore
                                                                                                    : Zrp::Success;
    if (verdict == QLatin1String(Zrp::Ignore) || verdict == QLatin1String(Zrp::Discard))
        return;
    qInfo().noquote() << line
                      << QStringLiteral(" ---(%1, %2 %3)").arg(verdict).arg(heartbeat_count.load()).arg(needrepair_count.load());
}

// ---- Cell configuration ----

QString ZRP_Interaction_Manager::MakeCamCfg2Str(const ZRP_Procotol_Struct& cfg)
{
    return ZRP_CellCfg::make(cfg);
}

bool ZRP_Interaction_Manager::ParseStr2CamCfg(const QString& text, ZRP_Procotol_Struct& out)
{
    return ZRP_CellCfg::parse(text, out);
}

void ZRP_Interaction_Manager::LoadCamCfg()
{
    QMutexLocker locker(&mutex);
    ZRP_CellCfg::load(ConfigFile, cfg);
}

// The caller holds the mutex.
bool ZRP_Interaction_Manager::SaveCamCfg()
{
    return ZRP_CellCfg::save(ConfigFile, cfg);
}

// ---- The I/O box link ----

void ZRP_Interaction_Manager::Update_IOLastRecvMsg()
{
    devices.io_last_recv = stampNow();
}

bool ZRP_Interaction_Manager::IOIsConnected()
{
    // 32-bit difference: a wrapped counter (every 115.7 days) counts as connected.
    const int since = int(quint32(stampNow()) - quint32(devices.io_last_recv.load()));
    // With the last message at stamp 1000, stamp 1500 still counts as connected and 1501 does not.
    return since <= kConnectedStamps;
}

// The mutex keeps two callers from overwriting each other's bit between load and store. With word
// 1, channel 2 on gives 5. The conversion to unsigned turns a negative channel into a large
// number, so one comparison checks both ends. The order is sent even if the word did not change.
void ZRP_Interaction_Manager::chgIO_OutputState(int channel, bool on)
{
    QMutexLocker locker(&mutex);
    if (unsigned(channel) < 8) {
        const int word = devices.io_outputs.load(std::memory_order_relaxed);
        devices.io_outputs.store(on ? word | (1 << channel) : word & ~(1 << channel), std::memory_order_relaxed);
    }
    emit sigFlushIOTimer(output_timer, 1);
}

// Reads the word when it sends, so several quick changes go out as one order with the final word.
// The box's acknowledgement is not checked here; a heartbeat with a different word starts the
// order again.
void ZRP_Interaction_Manager::do_snd_c2s06_OutputIO()
{
    if (!IsMainCamera())
        return;
    const QString box = config().io.address;
    const int outputs = devices.io_outputs.load(std::memory_order_relaxed);
    sendOnce(getSameUseNet(box), box.toStdString(), Zrp::PortBox,
             ZRP_Text::build({"C", "6", ownUuid(), ChgIO_Int2ASCII(outputs)}).toStdString(), 100);
}

// Runs in the object's thread after an input report, and signals even if the word equals the
// previous one. The log line comes before easier_inputs is updated because it shows the old word.
void ZRP_Interaction_Manager::inputJob()
{
    const int inputs = devices.io_inputs.load(std::memory_order_relaxed);
    emit sig_chgIO_InputState(inputs);
    qInfo().noquote() << "IO_INPUT: " << quoted(easier_inputs) << "->" << quoted(inputs);
    easier_inputs = inputs;
}

void ZRP_Interaction_Manager::outputJob()
{
    do_snd_c2s06_OutputIO();
    const int outputs = devices.io_outputs.load(std::memory_order_relaxed);
    qInfo().noquote() << "IO_OUTPUT: " << quoted(easier_outputs) << "->" << quoted(outputs);
    easier_outputs = outputs;
}

// Asks the box for its state, without a uuid, which the box allows for this request. The manager
// is created on first use. True means only that the send succeeded, not that the box has answered.
bool ZRP_Interaction_Manager::FlushIO()
{
    if (!__instance)
        __instance = new ZRP_Interaction_Manager();
    const QString box = __instance->config().io.address;
    return __instance->sendOnce(__instance->getSameUseNet(box), box.toStdString(), Zrp::PortBox, "<A;7>", 5) == ZRP_OK;
}
