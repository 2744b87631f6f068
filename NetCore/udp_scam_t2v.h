#ifndef UDP_SCAM_T2V_H
#define UDP_SCAM_T2V_H

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

#include "NetCore/udp_core.h"
#include "NetCore/zrp_text.h"

class QTimer;

// One row of the main camera's sub-camera table.
struct ZRP_WorkCamera {
    QString uuid;
    QString address;         // where it was last heard from
    qint64 last_seen_ms = 0; // ms since the epoch; 0 never
    QString reserved;
};

// The sub-camera table, the I/O words and the I/O box's last-receive stamp of a camera.
struct ZRP_WorkDevices {
    QMap<QString, ZRP_WorkCamera> cameras;
    std::atomic<int> report_inputs{0};  // input word as the box last reported it
    std::atomic<int> report_outputs{0}; // output word as the box last reported it in a heartbeat
    std::atomic<int> io_inputs{0};      // the camera's view of the box's inputs
    std::atomic<int> io_outputs{0};     // the output word the camera wants the box to drive
    std::atomic<int> io_last_recv{0};   // last message of the box, 10 ms units modulo 10^9

    ZRP_WorkDevices() = default;
    ZRP_WorkDevices(const ZRP_WorkDevices& other) { *this = other; }
    ZRP_WorkDevices& operator=(const ZRP_WorkDevices& other)
    {
        cameras = other.cameras;
        report_inputs = other.report_inputs.load(std::memory_order_relaxed);
        report_outputs = other.report_outputs.load(std::memory_order_relaxed);
        io_inputs = other.io_inputs.load(std::memory_order_relaxed);
        io_outputs = other.io_outputs.load(std::memory_order_relaxed);
        io_last_recv = other.io_last_recv.load(std::memory_order_relaxed);
        return *this;
    }
};
Q_DECLARE_METATYPE(ZRP_WorkDevices)

// Process-wide: the input and output words the two timer jobs logged last.
extern int easier_inputs;
extern int easier_outputs;

// A smart camera's end of the ZRP text protocol, one per process.
//
// It answers the application's camera discover (21) with its cell configuration text and takes
// a new configuration from modify cells (22, only with the camera's own uuid; answered "OK"
// once the configuration is saved, not answered when it does not parse or cannot be saved). It
// is the main camera of its cell when the configuration names its uuid so: then it discovers
// the cell's other cameras with its own "<A;21>" broadcast and keeps a table of them, and it
// drives the cell's I/O box: it answers the box's heartbeats (3) and input reports (5), which
// it takes only with the configured box's uuid from the configured box's address, and its
// need-repair broadcasts (4), which it takes only with the box's uuid and the address they come
// from, from another address than the configured one only once the configured box has not been
// heard for 5 s; it keeps its view of the box's input word, and sends the output word it wants
// (6). I/O words are taken only as eight "0"/"1" characters. Datagrams from this host's own
// addresses are refused. The uuids are no secret, so these checks keep a careless host off the
// camera, not one that copies the box's uuid and address.
//
// The configuration lives in "./camcfg.json" (ZRP_CellCfg). The manager opens no socket itself:
// its owner calls addListen, or listenCell() for the usual set. Requests are handled in the
// listen thread; timers, queued handlers and the output word's sends run in the thread that
// created the manager, which must run an event loop.
class ZRP_Interaction_Manager : public UDP_Core
{
    Q_OBJECT
public:
    // ownUuid: the camera's uuid (deviceUuid); FlushIO makes the process's instance without one
    // (setOwnUuid gives it later).
    explicit ZRP_Interaction_Manager(const QString& ownUuid = QString());
    ~ZRP_Interaction_Manager() override;

    // Creates the process's instance when there is none, then asks the I/O box for all its
    // state ("<A;7>"); true only when an answer arrived within 5 ms, which never happens here.
    static bool FlushIO();
    static ZRP_Interaction_Manager* instance() { return __instance; }

    void setOwnUuid(const QString& uuid);
    // Listens at 10412 on every interface address and subnet broadcast address, and at 10410 on
    // every interface address (where the cell's cameras answer a discover).
    void listenCell();

    bool IsMainCamera();
    QString AnalysisRecvMessage(sockaddr_in saclient, const QByteArray& recvbuf) override;
    void PrintRecvMsg(QString verdict, QString line) override;
    bool chkThroughPermit(const ZRP_Procotol_Struct& Procotol);
    bool dovozodiera_send_a2c21_discover();
    bool setSubCamera_ZRP(ZRP_WorkCamera camera);
    QList<ZRP_WorkCamera> getSubCamera_ZRP();

    template <class T>
    void QueueRunSlot(void (T::*slot)(ZRP_Procotol_Struct), ZRP_Procotol_Struct Procotol)
    {
        {
            QMutexLocker locker(&mutex);
            queued_slot = [this, slot](ZRP_Procotol_Struct record) { (static_cast<T*>(this)->*slot)(record); };
        }
        emit sig_do_queueslotfunc(Procotol);
    }

    // Cell configuration text and file (ZRP_CellCfg).
    static QString MakeCamCfg2Str(const ZRP_Procotol_Struct& cfg);
    static bool ParseStr2CamCfg(const QString& text, ZRP_Procotol_Struct& out);
    void LoadCamCfg();
    bool SaveCamCfg();

    // The box counts as connected for 5 s after its last message.
    bool IOIsConnected();
    void Update_IOLastRecvMsg();
    // Output channel 0 to 7 on or off (any thread); the wanted word goes to the box about 1 ms
    // later, also for a channel out of range.
    void chgIO_OutputState(int channel, bool on);
    static QString ChgIO_Int2ASCII(int word) { return ZRP_Text::wordText(word); }
    static int ChgIO_ASCII2Int(const QString& text) { return ZRP_Text::wordValue(text); }

    // A copy of the configuration.
    ZRP_Procotol_Struct config();
    int ioInputs() const { return devices.io_inputs; }
    int ioOutputs() const { return devices.io_outputs; }

    // The clock of the link stamp, ms since the epoch; null restores the system clock.
    using Clock = qint64 (*)();
    static void setClock(Clock clock);

    static constexpr const char* ConfigFile = "./camcfg.json";

signals:
    void sig_do_queueslotfunc(ZRP_Procotol_Struct Procotol);
    void sigFlushIOTimer(QTimer* timer, int msec);
    void sig_chgIO_InputState(int io_inputs);
    void sig_do_req_s2c04_needrepair(ZRP_Procotol_Struct Procotol);
    void sig_do_req_a2c22_modifycells(ZRP_Procotol_Struct Procotol);

public slots:
    void do_req_s2c03_heartbeat(ZRP_Procotol_Struct Procotol);
    void do_req_s2c04_needrepair(ZRP_Procotol_Struct Procotol);
    void do_req_s2c05_inputstate(ZRP_Procotol_Struct Procotol);
    void do_req_a2c21_discover(ZRP_Procotol_Struct Procotol);
    void do_req_a2c22_modifycells(ZRP_Procotol_Struct Procotol);
    void do_rsp_a2c21_discover(ZRP_Procotol_Struct Procotol);
    void do_snd_c2s06_OutputIO();

private:
    QString heartbeat(const ZRP_Procotol_Struct& record, const QStringList& fields);
    QString needRepair(ZRP_Procotol_Struct record, const QStringList& fields, const ZRP_Procotol_Struct& current);
    QString inputState(const ZRP_Procotol_Struct& record, const QStringList& fields);
    QString modifyCells(const ZRP_Procotol_Struct& record, const QString& body);
    QString cameraAnswer(const ZRP_Procotol_Struct& record, const QString& body);
    void inputJob();
    void outputJob();
    QString ownUuid();
    void fillTableFromConfig();
    void answer(const ZRP_Procotol_Struct& request, int port, const QStringList& fields);

    ZRP_Procotol_Struct cfg;
    ZRP_WorkDevices devices;
    std::function<void(ZRP_Procotol_Struct)> queued_slot;
    QMutex mutex;
    std::atomic<int> heartbeat_count{0};
    std::atomic<int> needrepair_count{0};
    QTimer* input_timer = nullptr;
    QTimer* output_timer = nullptr;

    static ZRP_Interaction_Manager* __instance;
};

#endif // UDP_SCAM_T2V_H
