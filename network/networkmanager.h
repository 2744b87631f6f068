#ifndef NETWORKMANAGER_H
#define NETWORKMANAGER_H

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QThread;
class QTimer;

// One network card as the card files describe it.
struct stu_netinfo {
    bool isdhcp = false;     // automatic address (DHCP), else static
    bool iswifi = false;     // wireless card
    bool ispriority = false; // the preferred card
    QString name;            // kernel interface name
    QString address;
    QString netmask;
    QString gateway;
    QString mac;
    QString dns;
    QString status;          // the network-card script's status text, carried and written back
    QString describe;        // description shown on the card's row
    bool use = true;         // enabled (wireless cards only)
    QString hotname;         // Wi-Fi network to join (wireless cards only)
    QString passwd;          // Wi-Fi password (wireless cards only)
};
Q_DECLARE_METATYPE(stu_netinfo)

// One receive-rate sample of an interface.
struct stu_speedinfo {
    bool active = false;     // traffic in the last counter window; false while not running
    quint64 lastBytes = 0;   // received-byte counter at the last counter pass
    quint64 curBytes = 0;    // counter read by the last counter pass
    QString speed = QStringLiteral("0 kb/s");
    QString remark;
};

// The program's side of the network-card script "vez_net/rovid20_upnetcard.py": the script
// describes every card it knows in "/etc/netplan/netplan_prejson.txt" (wired) and
// "/etc/netplan/wifi_prejson.txt" (wireless); the network dialog writes changed cards back and
// runs the script again, which applies them. The model loads both files, keeps the cards the
// kernel knows, converts card objects to records and back, samples receive rates of the cards
// on a thread of its own and scans for Wi-Fi networks.
//
// System files are read under MOULDMON_SYSROOT; commands go through CommandRunner with
// interface names checked first (NetworkChecks::isInterfaceName). One per process.
class NetworkManager : public QObject
{
    Q_OBJECT
public:
    static NetworkManager* getInstance();
    ~NetworkManager() override;

    // Runs the script when the wired file is missing or force is set, then reloads netcards.
    // True when at least one card was accepted.
    bool initnetcard(bool force);
    // Runs "python3 ./vez_net/rovid20_upnetcard.py" and waits for it; its exit code (-1 when it
    // did not start or end).
    int run_upnetcard();
    // Records of netcards by card name.
    QMap<QString, stu_netinfo> readNetInfo();
    static stu_netinfo json2stu(QJsonObject obj);
    // Writes "ispriority" true only for the card named by the model's priorityCard.
    static QJsonObject stu2json(const stu_netinfo& info);
    // Interfaces grouped by IPv4 network prefix (first three parts): prefix -> "name;name;".
    QMap<QString, QString> NetInfoChk();
    // True when text is an IPv4 or IPv6 host address.
    static bool chkIPformat(const QString& text);
    // True for a present interface with a wireless directory in /sys/class/net.
    static bool isWifi(const QString& name);
    // True when a running process's command line names name.
    static bool getProcessAlive(const QString& name);

    // Receive-rate sampling: stops it, and when on starts it again with that period on a
    // thread of its own.
    void NDSpeed_Touch(bool on, int intervalMs);
    // A copy of the samples by interface name.
    QMap<QString, stu_speedinfo> getSpeedInfos() const;
    bool isSampling() const { return speedThread != nullptr; }
    // One tick of the sampling: the interface pass every tick, the counter pass every fifth.
    void speedTick();

    // Puts card into managed mode, scans in the wait dialog and returns the names found.
    QList<QString> getHotPoints(const QString& card);
    // The scan of wifiCard ("iwlist <card> scan") into hotPoints.
    void run_wireless();

    // The card files and the script's report file, under MOULDMON_SYSROOT.
    static QString wiredCardFile();
    static QString wifiCardFile();
    static QString reportFile();
    // Writes {"netcard_info": cards} as indented JSON over path; with secret, the file is
    // readable by its owner only (it holds Wi-Fi passwords). False when it cannot be written.
    static bool writeCardFile(const QString& path, const QJsonArray& cards, bool secret);

    // Readers of the tools' and the kernel's texts.
    struct LinkState {
        QString name;
        bool running = false;
    };
    // Interface names of /proc/net/dev text, "lo" and unusable names left out.
    static QStringList parseKernelInterfaces(const QString& procNetDev);
    static QStringList kernelInterfaces();
    // Interfaces that are up with broadcast, from "ifconfig" output.
    static QList<LinkState> parseIfconfig(const QString& text);
    // The same from /sys/class/net (flags and operstate); "ifconfig" when that is missing.
    static QList<LinkState> readLinkStates();
    // Received-byte counters of /proc/net/dev text, in file order.
    static QList<QPair<QString, quint64>> parseReceivedBytes(const QString& procNetDev);
    // Rate text of a card row: "1.00kb/s", "1023.50b/s", "1.50mb/s".
    static QString rateText(float bytesPerSecond);
    // Network names of "iwlist scan" output, first appearance first, empty names left out.
    static QStringList parseEssids(const QString& scanOutput);
    // NetInfoChk's grouping of (interface, text of its first address) pairs.
    static QMap<QString, QString> groupByNetwork(const QList<QPair<QString, QString>>& firstAddresses);

    // How a long job runs while the user waits: in the toolkit's wait dialog, or directly when
    // the program has no widgets.
    static void runWaiting(const std::function<void()>& job);

    QJsonArray netcards;
    QString errText;
    QTimer* speedTimer = nullptr;
    int speedTicks = 0;
    QString wifiCard;
    QStringList hotPoints;
    QString priorityCard;

private:
    NetworkManager();
    void stopSampling();
    // Bytes as text up to the first NUL byte, as the kernel's files and the tools give them.
    static QString textUpToNul(QByteArray data);
    // A system file's whole text up to its first NUL byte; empty when it cannot be read.
    static QString readSystemText(const QString& path);

    static NetworkManager* instance;
    QThread* speedThread = nullptr;
    mutable QMutex speedLock; // guards speedInfos and speedTicks against the sampling thread
    QMap<QString, stu_speedinfo> speedInfos;
};

#endif // NETWORKMANAGER_H
