/*
 * Loads the network cards from the script's JSON files, keeps those the kernel also lists,
 * converts card objects to records and back, and answers questions about interfaces, addresses and
 * processes. initnetcard fills netcards, running the script through runWaiting first when it has
 * to; readNetInfo turns that array into records with json2stu, and stu2json with writeCardFile
 * goes the other way. Failures of loading are left as text in errText. The object is shared
 * through getInstance, and stu2json also reads its priorityCard. System files are reached through
 * sysRootPath, so a different root redirects the reads and writes together.
 */
#include "network/networkmanager.h"

#include "app/commandrunner.h"
#include "app/sysroot.h"
#include "network/networkchecks.h"
#include "widgets/ccomp_diawait.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSaveFile>

NetworkManager* NetworkManager::instance = nullptr;

namespace {

// A relative path, so it is resolved against the working directory the command runs in.
const char* const kCardScript = "./vez_net/rovid20_upnetcard.py";
// The script configures every card; it may take a while on a computer with several.
const int kCardScriptMs = 120000;
// Not plain ASCII, so it has to become a QString through fromUtf8; fromLatin1 would garble it.
const char* const kNoCards = "无法找到网卡信息 请联系开发人员!!";
const char* const kNicsChanged = "Warning: Number of nics Changed";

// An unreadable or missing file gives empty bytes, the same as an empty one; callers that must
// tell them apart check for existence themselves.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The "netcard_info" array of a card file's bytes; false when there is none.
bool cardArray(const QByteArray& bytes, QJsonArray* cards, bool* parsed = nullptr)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (parsed)
        *parsed = error.error == QJsonParseError::NoError;
    // Bytes that do not parse give a null document, whose object is empty, so the value is
    // undefined and the array test below refuses it. In that case cards is left untouched, while
    // parsed, if given, has already been set.
    const QJsonValue value = doc.object().value(QStringLiteral("netcard_info"));
    if (!value.isArray())
        return false;
    *cards = value.toArray();
    return true;
}

// A missing key or a value of another type leaves field as it was, so the defaults of stu_netinfo
// stand.
void readString(const QJsonObject& obj, const char* key, QString& field)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isString())
        field = v.toString();
}

// Same rule as readString: without a real JSON boolean the default stays, so a wireless card
// without "use" counts as enabled.
void readBool(const QJsonObject& obj, const char* key, bool& field)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isBool())
        field = v.toBool();
}

} // namespace

// Takes its argument by value, so cutting it does not touch the caller's bytes.
QString NetworkManager::textUpToNul(QByteArray data)
{
    const int nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    return QString::fromUtf8(data);
}

QString NetworkManager::readSystemText(const QString& path)
{
    return textUpToNul(readBytes(path));
}

// The first call does the constructor's card load, which may run the script and take long. The
// pointer is set only after that load, so code reached from the constructor must not call this.
NetworkManager* NetworkManager::getInstance()
{
    if (!instance)
        instance = new NetworkManager;
    return instance;
}

NetworkManager::NetworkManager()
{
    // Lets records travel in queued signals, which look the type up by its registered name.
    qRegisterMetaType<stu_netinfo>("stu_netinfo");
    initnetcard(false);
}

NetworkManager::~NetworkManager()
{
    // The sampling thread calls speedTick on this object, so it has to end before the members go.
    stopSampling();
    // Clearing the pointer keeps stu2json from reading a deleted model and lets getInstance build
    // a new one.
    if (instance == this)
        instance = nullptr;
}

QString NetworkManager::wiredCardFile()
{
    return sysRootPath(QStringLiteral("/etc/netplan/netplan_prejson.txt"));
}

QString NetworkManager::wifiCardFile()
{
    return sysRootPath(QStringLiteral("/etc/netplan/wifi_prejson.txt"));
}

QString NetworkManager::reportFile()
{
    return sysRootPath(QStringLiteral("/etc/network/pyreport.txt"));
}

void NetworkManager::runWaiting(const std::function<void()>& job)
{
    // The cast fails for a plain QCoreApplication as well as for none at all, and a dialog needs a
    // QApplication; the job then runs on the calling thread.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        job();
        return;
    }
    CComp_DiaWait wait(job, QApplication::activeWindow());
    wait.exec();
}

int NetworkManager::run_upnetcard()
{
    const CommandRunner::Result result =
        CommandRunner::run({QStringLiteral("python3"), QString::fromLatin1(kCardScript)}, kCardScriptMs);
    // A result that did not finish has no usable exit code, hence -1.
    return result.finished ? result.exitCode : -1;
}

QStringList NetworkManager::parseKernelInterfaces(const QString& procNetDev)
{
    static const QRegularExpression pattern(QStringLiteral("\\s+(\\S+):\\s+"));
    QStringList names;
    int from = 0;
    for (;;) {
        const QRegularExpressionMatch m = pattern.match(procNetDev, from);
        if (!m.hasMatch())
            break;
        // The search goes on behind the match. The counters that follow hold no colon, so the next
        // hit is the next row: "\n eth0: 10 0\n wlan0: 5" yields eth0, then wlan0.
        from = m.capturedStart() + m.capturedLength();
        const QString name = m.captured(1);
        if (name == QLatin1String("lo"))
            continue;
        if (!NetworkChecks::isInterfaceName(name)) {
            qWarning().noquote() << "kvnbug: interface name refused:" << name.left(64);
            continue;
        }
        names << name;
    }
    return names;
}

QStringList NetworkManager::kernelInterfaces()
{
    return parseKernelInterfaces(readSystemText(sysRootPath(QStringLiteral("/proc/net/dev"))));
}

bool NetworkManager::initnetcard(bool force)
{
    errText.clear();
    const QString wired = wiredCardFile();
    if (!QFile::exists(wired) || force) {
        runWaiting([this] { run_upnetcard(); });
        // Success is judged by the file and not by the script's exit code. On this return netcards
        // still holds its earlier content.
        if (!QFile::exists(wired)) {
            errText = QString::fromUtf8(kNoCards);
            qWarning().noquote() << "kvnbug: no card file after the network-card script:" << wired;
            return false;
        }
    }
    const QByteArray wiredBytes = readBytes(wired);
    // Works as a list of names still to be claimed: each accepted card takes its name out, so a
    // second record of the same name, in either file, is not accepted again.
    QStringList present = kernelInterfaces();
    netcards = QJsonArray();

    QJsonArray cards;
    if (cardArray(wiredBytes, &cards)) {
        for (const QJsonValue& card : qAsConst(cards)) {
            const QString name = card.toObject().value(QStringLiteral("name")).toString();
            if (present.removeOne(name)) {
                netcards.append(card);
            } else {
                // Only a notice: loading goes on, and the function can still return true with this
                // text set. A duplicate record in the wired file ends here too.
                errText = QString::fromLatin1(kNicsChanged);
                qInfo().noquote() << "kvnbug: card of the card file not present:" << name.left(64);
            }
        }
    }
    // Wired cards decide the result: with none accepted, the wireless file is not read at all.
    if (netcards.isEmpty()) {
        QFile::remove(reportFile());
        errText = QString::fromUtf8(kNoCards);
        qWarning().noquote() << "kvnbug: no present card in" << wired;
        return false;
    }

    bool parsed = false;
    cards = QJsonArray();
    if (cardArray(readBytes(wifiCardFile()), &cards, &parsed) && parsed) {
        for (const QJsonValue& card : qAsConst(cards)) {
            // Only names the wired file left over can match. A wireless card that is not present
            // is skipped without a notice in errText.
            if (present.removeOne(card.toObject().value(QStringLiteral("name")).toString()))
                netcards.append(card);
        }
    }
    return true;
}

QMap<QString, stu_netinfo> NetworkManager::readNetInfo()
{
    QMap<QString, stu_netinfo> cards;
    for (const QJsonValue& card : qAsConst(netcards)) {
        const stu_netinfo info = json2stu(card.toObject());
        // The map orders the cards by name, not in file order.
        cards.insert(info.name, info);
    }
    return cards;
}

stu_netinfo NetworkManager::json2stu(QJsonObject obj)
{
    stu_netinfo info;
    readString(obj, "name", info.name);
    readString(obj, "mac", info.mac);
    readString(obj, "address", info.address);
    readString(obj, "netmask", info.netmask);
    readString(obj, "gateway", info.gateway);
    readString(obj, "dns", info.dns);
    readString(obj, "status", info.status);
    readString(obj, "describe", info.describe);
    const QJsonValue netplan = obj.value(QStringLiteral("describe_netplan"));
    // For example, "describe" of "LAN" and "describe_netplan" of "eth" give "LAN(eth)". stu2json
    // writes the joined text and no "describe_netplan", so reading its output again does not add
    // the suffix twice.
    if (netplan.isString())
        info.describe += QLatin1Char('(') + netplan.toString() + QLatin1Char(')');
    readBool(obj, "isdhcp", info.isdhcp);
    readBool(obj, "iswifi", info.iswifi);
    readBool(obj, "ispriority", info.ispriority);
    // The wireless fields are read only after "iswifi" is known; for a wired card they keep their
    // defaults.
    if (info.iswifi) {
        readBool(obj, "use", info.use);
        readString(obj, "hotname", info.hotname);
        readString(obj, "passwd", info.passwd);
    }
    return info;
}

QJsonObject NetworkManager::stu2json(const stu_netinfo& info)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("name"), info.name);
    obj.insert(QStringLiteral("dns"), info.dns);
    obj.insert(QStringLiteral("gateway"), info.gateway);
    obj.insert(QStringLiteral("netmask"), info.netmask);
    obj.insert(QStringLiteral("address"), info.address);
    obj.insert(QStringLiteral("mac"), info.mac);
    obj.insert(QStringLiteral("isdhcp"), info.isdhcp);
    obj.insert(QStringLiteral("describe"), info.describe);
    obj.insert(QStringLiteral("status"), info.status);
    obj.insert(QStringLiteral("iswifi"), info.iswifi);
    obj.insert(QStringLiteral("ispriority"), info.ispriority);
    // At most the model's priority card is written as the priority card. Without a model no row
    // has named one yet.
    const QString priority = instance ? instance->priorityCard : QString();
    // Inserting an existing key replaces its value, so this overrides the flag written from the
    // record above.
    if (info.name != priority)
        obj.insert(QStringLiteral("ispriority"), false);
    if (info.iswifi) {
        obj.insert(QStringLiteral("use"), info.use);
        obj.insert(QStringLiteral("hotname"), info.hotname);
        obj.insert(QStringLiteral("passwd"), info.passwd);
    }
    return obj;
}

bool NetworkManager::writeCardFile(const QString& path, const QJsonArray& cards, bool secret)
{
    QJsonObject document;
    document.insert(QStringLiteral("netcard_info"), cards);
    // Written beside and renamed over the old file: the script never finds half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning().noquote() << "kvnbug: card file cannot be written:" << path;
        return false;
    }
    // Before the first byte: the passwords are never readable by others, not even for a moment.
    if (secret && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qWarning().noquote() << "kvnbug: card file cannot be made private:" << path;
        // Drops the temporary file, so the card file already at path stays as it was.
        file.cancelWriting();
        return false;
    }
    file.write(QJsonDocument(document).toJson(QJsonDocument::Indented));
    // The result of write() needs no check of its own: QSaveFile remembers a write error, and
    // commit() then fails and leaves the old file in place.
    if (!file.commit()) {
        qWarning().noquote() << "kvnbug: card file cannot be written:" << path;
        return false;
    }
    return true;
}

QMap<QString, QString> NetworkManager::groupByNetwork(const QList<QPair<QString, QString>>& firstAddresses)
{
    QMap<QString, QString> groups;
    for (const auto& entry : firstAddresses) {
        if (entry.first == QLatin1String("lo"))
            continue;
        const QStringList parts = entry.second.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        // IPv6 text such as "fe80::1" has no dots, gives one part and is left out here.
        if (parts.size() != 4)
            continue;
        const QString prefix = parts.mid(0, 3).join(QLatin1Char('.'));
        groups[prefix] += entry.first + QLatin1Char(';');
    }
    return groups;
}

QMap<QString, QString> NetworkManager::NetInfoChk()
{
    QList<QPair<QString, QString>> firstAddresses;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        if (entries.isEmpty())
            continue;
        // Only the first address counts, so an interface whose first entry is IPv6 falls out in
        // groupByNetwork even if it has an IPv4 address further on.
        firstAddresses.append({iface.name(), entries.first().ip().toString()});
    }
    return groupByNetwork(firstAddresses);
}

bool NetworkManager::chkIPformat(const QString& text)
{
    if (text.isEmpty())
        return false;
    QHostAddress address;
    return address.setAddress(text) &&
           (address.protocol() == QAbstractSocket::IPv4Protocol || address.protocol() == QAbstractSocket::IPv6Protocol);
}

bool NetworkManager::isWifi(const QString& name)
{
    // The name becomes part of a path below, so its form is checked first; a slash would lead
    // elsewhere. The kernel's list is read anew on each call.
    if (!NetworkChecks::isInterfaceName(name) || !kernelInterfaces().contains(name))
        return false;
    return QFileInfo(sysRootPath(QStringLiteral("/sys/class/net/") + name + QStringLiteral("/wireless"))).isDir();
}

bool NetworkManager::getProcessAlive(const QString& name)
{
    if (name.isEmpty())
        return false;
    // The process table as "ps" reads it: every numeric folder of /proc is a process, its
    // command line the NUL-separated words of its cmdline file ("[comm]" for kernel threads).
    const QDir proc(sysRootPath(QStringLiteral("/proc")));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : entries) {
        bool numeric = false;
        // Only the success flag matters; it sorts out folders such as "sys" or "net".
        pid.toULongLong(&numeric);
        if (!numeric)
            continue;
        QByteArray cmdline = readBytes(proc.filePath(pid + QStringLiteral("/cmdline")));
        // The last word ends in a NUL too, which would otherwise turn into a trailing space:
        // "python3\0a.py\0" becomes "python3 a.py".
        while (cmdline.endsWith('\0'))
            cmdline.chop(1);
        QString line = QString::fromUtf8(cmdline.replace('\0', ' '));
        // A process that ends during the scan reads as empty in both files and gives "[]", and the
        // scan simply goes on.
        if (line.isEmpty())
            line = QLatin1Char('[') + readSystemText(proc.filePath(pid + QStringLiteral("/comm"))).trimmed() +
                   QLatin1Char(']');
        // A case-sensitive substring test over the whole command line, arguments included: "ssh"
        // also matches "sshd" or a path that contains it.
        if (line.contains(name))
            return true;
    }
    return false;
}
