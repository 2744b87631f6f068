#ifndef UDP_IO_T2V_H
#define UDP_IO_T2V_H

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

#include "NetCore/udp_core.h"
#include "NetCore/zrp_text.h"

class QTimer;

// The networked I/O box's end of the ZRP text protocol: eight inputs, eight outputs, one main
// camera that drives them.
//
// It listens at UDP 10411 on every interface address and subnet broadcast address, keeps its
// uuid and its main camera in "./iocfg.json" (keys "pi_io_uuid", "pi_maincam_uuid",
// "pi_maincam_ip"; a box without a uuid makes one and saves it), answers the application's
// discover (1), modify cells (2) and get all state (7), and keeps the link to its main camera:
// a heartbeat with both words every 300 ms while the camera answers, an input report (5) about
// 1 ms after every input update, output orders (6) from the camera; after 900 ms without an
// answer it switches every output off and broadcasts need repair (4) every second on each of
// its networks until the main camera answers with its current address.
//
// Changes need the box's say: modify cells only with the box's own uuid; output orders and
// heartbeat answers only from the configured main camera's uuid and address (output orders
// with an eight-character 0/1 word); a new main-camera address only from a repair answer that
// carries the main camera's uuid and the address it comes from, while the link is down. These
// checks keep a careless host off the box; the uuids are no secret (the discover answer gives
// them away), so they do not stop one that copies the main camera's uuid and address. Modify
// cells is answered "OK" once the new main camera is saved, an output order once
// sigOutputChged has carried the word to the hardware; a request that is not carried out gets
// no answer.
//
// The hardware layer calls chgInput for every input change and drives the outputs from
// sigOutputChged. Timers and unsolicited sends run in the object's thread, which must run an
// event loop; requests are handled in the listen thread.
class UDP_IO_T2v : public UDP_Core
{
    Q_OBJECT
public:
    explicit UDP_IO_T2v(QObject* parent = nullptr);
    ~UDP_IO_T2v() override;

    // Input channel 0 to 7 on or off (any thread); others are ignored.
    void chgInput(int channel, bool on);
    // Empty uuid, the box's own or its main camera's.
    bool chkThroughPermit(const ZRP_Procotol_IO& record);
    QString AnalysisRecvMessage(sockaddr_in saclient, const QByteArray& recvbuf) override;

    void LoadIOCfg();
    // False when the file could not be written.
    bool SaveIOCfg();

    static QString ChgIO_Int2ASCII(int word) { return ZRP_Text::wordText(word); }
    static int ChgIO_ASCII2Int(const QString& text) { return ZRP_Text::wordValue(text); }

    // 0 no main camera configured, 1 configured and link down, 2 link alive.
    int linkState() const { return link_state; }
    int inputWord() const { return input_word; }
    int outputWord() const { return output_word; }
    // The configured main camera (maincam_uuid, maincam_ip).
    ZRP_Procotol_IO mainCamera() const;

    static constexpr const char* ConfigFile = "./iocfg.json";
    static constexpr int HeartbeatMs = 300;
    static constexpr int RepairMs = 1000;
    static constexpr int LinkLostMs = 900;

signals:
    void sigFlushTimer(QTimer* timer, int msec);
    // The word the outputs are to show; 0 on link loss.
    void sigOutputChged(int output_state);
    void rsv_S4();

public slots:
    void do_req_a2s01_discover(ZRP_Procotol_IO Procotol);
    void do_req_a2s02_modifycells(ZRP_Procotol_IO Procotol);
    void do_rsp_s2c03_heartbeat(ZRP_Procotol_IO Procotol);
    void do_rsp_s2c04_needrepair(ZRP_Procotol_IO Procotol);
    void do_req_c2s06_output(ZRP_Procotol_IO Procotol);
    void do_req_a2s07_getallstate(ZRP_Procotol_IO Procotol);
    void do_snd_s2c03_heartbeat();
    void do_snd_s2c04_needrepair();
    void do_snd_s2c05_input();

private:
    // An answer of the main camera came less than LinkLostMs ago.
    bool linkAlive() const;
    void linkWatch();
    void repair();
    void inputReport();
    void outputChange();
    void answer(const ZRP_Procotol_IO& request, int port, const QStringList& fields);
    void sendWaiting(const QString& dstIp, const QByteArray& text);
    // Stores a new main camera and saves it; the old one stays when the file cannot be written.
    bool storeMainCamera(const QString& uuid, const QString& ip);

    ZRP_Procotol_IO cell_cfg;
    std::atomic<int> link_state{-1};
    mutable QMutex cfg_mutex;
    std::atomic<qint64> last_link_ms{0};
    std::atomic<int> input_word{0};
    std::atomic<int> output_word{0};
    QTimer* link_timer = nullptr;
    QTimer* repair_timer = nullptr;
    QTimer* input_timer = nullptr;
    QTimer* output_timer = nullptr;
    bool lastcnt = false;

    // Requesters of output orders whose word has not yet reached the hardware.
    QMutex ackMutex;
    QStringList pendingOutputAcks;
};

#endif // UDP_IO_T2V_H
