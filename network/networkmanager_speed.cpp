// Receive-rate sampling and the Wi-Fi scan of the network-card model.

#include "network/networkmanager.h"

#include "app/commandrunner.h"
#include "app/sysroot.h"
#include "network/networkchecks.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

namespace {

// Interface flags as the kernel keeps them in /sys/class/net/<if>/flags.
const uint kIffUp = 0x1;
const uint kIffBroadcast = 0x2;

// Seconds between two counter passes at the dialog's 500 ms period.
const float kCounterWindow = 2.5f;

} // namespace

// ------------------------------------------------------------------ readers

QList<NetworkManager::LinkState> NetworkManager::parseIfconfig(const QString& text)
{
    static const QRegularExpression header(QStringLiteral("^(\\S+):\\s+flags=\\S+<UP,BROADCAST,\\S+>\\s+.*"));
    QList<LinkState> states;
    const QStringList blocks = text.split(QStringLiteral("\n\n"));
    for (const QString& block : blocks) {
        const QRegularExpressionMatch m = header.match(block);
        if (!m.hasMatch() || !NetworkChecks::isInterfaceName(m.captured(1)))
            continue;
        states.append({m.captured(1), block.contains(QLatin1String("RUNNING"))});
    }
    return states;
}

QList<NetworkManager::LinkState> NetworkManager::readLinkStates()
{
    const QDir net(sysRootPath(QStringLiteral("/sys/class/net")));
    if (!net.exists()) {
        // No kernel tree to read: ask the tool (only recorded under the command-log seam).
        const CommandRunner::Result result = CommandRunner::run({QStringLiteral("ifconfig")}, 200);
        return parseIfconfig(textUpToNul(result.output));
    }
    QList<LinkState> states;
    const QStringList names = net.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (!NetworkChecks::isInterfaceName(name))
            continue;
        bool ok = false;
        const uint flags = readSystemText(net.filePath(name + QStringLiteral("/flags"))).trimmed().toUInt(&ok, 0);
        if (!ok || !(flags & kIffUp) || !(flags & kIffBroadcast))
            continue;
        // The kernel reports an interface as running when it is up and its operational state is
        // up or unknown (what "ifconfig" shows as RUNNING).
        const QString operstate = readSystemText(net.filePath(name + QStringLiteral("/operstate"))).trimmed();
        const bool running = operstate == QLatin1String("up") || operstate == QLatin1String("unknown");
        // "ifconfig" lists at least one more flag after UP and BROADCAST for such a header to count.
        if (!running && !(flags & ~(kIffUp | kIffBroadcast)))
            continue;
        states.append({name, running});
    }
    return states;
}

QList<QPair<QString, quint64>> NetworkManager::parseReceivedBytes(const QString& procNetDev)
{
    static const QRegularExpression line(QStringLiteral("^\\s*(\\S+):\\s+(\\d+)\\s+./*"));
    QList<QPair<QString, quint64>> counters;
    const QStringList lines = procNetDev.split(QLatin1Char('\n'));
    for (const QString& text : lines) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch() || m.captured(1) == QLatin1String("lo"))
            continue;
        bool ok = false;
        const quint64 bytes = m.captured(2).toULongLong(&ok, 10);
        if (ok)
            counters.append({m.captured(1), bytes});
    }
    return counters;
}

QString NetworkManager::rateText(float rate)
{
    const float mega = rate / 1048576.0f;
    if (mega >= 1.0f)
        return QString::number(double(mega), 'f', 2) + QStringLiteral("mb/s");
    const float kilo = rate / 1024.0f;
    if (kilo < 1.0f)
        return QString::number(double(rate), 'f', 2) + QStringLiteral("b/s");
    return QString::number(double(kilo), 'f', 2) + QStringLiteral("kb/s");
}

QStringList NetworkManager::parseEssids(const QString& scanOutput)
{
    static const QRegularExpression essid(QStringLiteral("\\s+ESSID:\"(.*)\""));
    QStringList names;
    const QStringList lines = scanOutput.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = essid.match(line);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

// ------------------------------------------------------------------ sampling

void NetworkManager::stopSampling()
{
    if (!speedThread)
        return;
    speedThread->quit();
    speedThread->wait();
    delete speedThread; // the timer went with the thread's end
    speedThread = nullptr;
    speedTimer = nullptr;
}

void NetworkManager::NDSpeed_Touch(bool on, int intervalMs)
{
    stopSampling();
    {
        QMutexLocker lock(&speedLock);
        speedTicks = 0;
    }
    if (!on)
        return;
    // The samples are taken on a thread of their own: reading the kernel's files never holds up
    // the screen.
    speedThread = new QThread(this);
    speedThread->setObjectName(QStringLiteral("netspeed"));
    speedTimer = new QTimer;
    speedTimer->setInterval(intervalMs);
    speedTimer->moveToThread(speedThread);
    QTimer* timer = speedTimer;
    connect(timer, &QTimer::timeout, timer, [this] { speedTick(); }, Qt::DirectConnection);
    connect(speedThread, &QThread::started, timer, [timer] { timer->start(); }, Qt::DirectConnection);
    connect(speedThread, &QThread::finished, timer, &QObject::deleteLater, Qt::DirectConnection);
    speedThread->start();
}

QMap<QString, stu_speedinfo> NetworkManager::getSpeedInfos() const
{
    QMutexLocker lock(&speedLock);
    return speedInfos;
}

void NetworkManager::speedTick()
{
    // A. Interface pass: every interface that is up with broadcast gets an entry; one that is not
    // running is marked inactive.
    const QList<LinkState> states = readLinkStates();
    int tick = 0;
    {
        QMutexLocker lock(&speedLock);
        for (const LinkState& state : states) {
            stu_speedinfo info = speedInfos.value(state.name);
            if (!state.running)
                info.active = false;
            speedInfos.insert(state.name, info);
        }
        tick = speedTicks++;
    }
    if (tick % 5 != 0)
        return;

    // B. Counter pass: the received bytes since the last pass of the interfaces seen above.
    QFile file(sysRootPath(QStringLiteral("/proc/net/dev")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QPair<QString, quint64>> counters = parseReceivedBytes(textUpToNul(file.readAll()));
    QMutexLocker lock(&speedLock);
    for (const auto& counter : counters) {
        auto it = speedInfos.find(counter.first);
        if (it == speedInfos.end())
            continue;
        const quint64 cur = counter.second;
        // A counter that went down was started again (the card was re-created): count from 0.
        const quint64 delta = cur >= it->lastBytes ? cur - it->lastBytes : cur;
        it->curBytes = cur;
        it->lastBytes = cur;
        const float rate = float(delta) / kCounterWindow;
        it->active = rate != 0.0f;
        it->speed = rateText(rate);
    }
}

// ------------------------------------------------------------------ Wi-Fi scan

QList<QString> NetworkManager::getHotPoints(const QString& card)
{
    hotPoints.clear();
    if (!NetworkChecks::isInterfaceName(card)) {
        qWarning().noquote() << "kvnbug: Wi-Fi scan refused for the interface name" << card.left(64);
        wifiCard.clear();
        return hotPoints;
    }
    wifiCard = card;
    // Down, managed mode, up, then the scan: all of it while the wait dialog shows.
    runWaiting([this, card] {
        CommandRunner::run({QStringLiteral("ifconfig"), card, QStringLiteral("down")});
        CommandRunner::run({QStringLiteral("iwconfig"), card, QStringLiteral("mode"), QStringLiteral("managed")});
        CommandRunner::run({QStringLiteral("ifconfig"), card, QStringLiteral("up")});
        run_wireless();
    });
    return hotPoints;
}

void NetworkManager::run_wireless()
{
    if (!NetworkChecks::isInterfaceName(wifiCard))
        return;
    const CommandRunner::Result result =
        CommandRunner::run({QStringLiteral("iwlist"), wifiCard, QStringLiteral("scan")}, 30000);
    if (!result.started)
        qWarning().noquote() << "kvnbug: iwlist did not start";
    const QStringList names = parseEssids(textUpToNul(result.output));
    for (const QString& name : names) {
        if (!hotPoints.contains(name))
            hotPoints << name;
    }
}
