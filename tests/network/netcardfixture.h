#ifndef NETCARDFIXTURE_H
#define NETCARDFIXTURE_H

// A computer's network cards as files: a system root for MOULDMON_SYSROOT with /proc/net/dev,
// /sys/class/net/<if>/{flags,operstate,wireless} and the card files under /etc, plus a folder of
// stand-in tools (iwlist, ping, ...) put in front of PATH.

#include "testsupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

class NetCardFixture
{
public:
    // IFF_UP | IFF_BROADCAST | IFF_MULTICAST, as an Ethernet card that is up has it.
    static constexpr unsigned kUpBroadcast = 0x1003;

    NetCardFixture()
        : m_root(m_dir.path() + "/root"), m_tools(m_dir.path() + "/tools"),
          m_sysroot("MOULDMON_SYSROOT", m_root.toUtf8()),
          m_path("PATH", (m_tools + ":" + qgetenv("PATH")).toUtf8())
    {
        QDir().mkpath(m_root + "/etc/netplan");
        QDir().mkpath(m_root + "/etc/network");
        QDir().mkpath(m_tools);
    }

    QString root() const { return m_root; }
    QString file(const QString& absolute) const { return m_root + absolute; }

    // /proc/net/dev with these received-byte counters ("lo" first, as the kernel lists it).
    void setCounters(const QList<QPair<QString, quint64>>& received)
    {
        QByteArray text = "Inter-|   Receive                                                |  Transmit\n"
                          " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs "
                          "drop fifo colls carrier compressed\n"
                          "    lo:   12345     100    0    0    0     0          0         0    12345     100    0    0 "
                          "   0     0       0          0\n";
        for (const auto& r : received)
            text += QString("%1: %2     200    0    0    0     0          0         0     4321      50    0    0    "
                            "0     0       0          0\n")
                        .arg(r.first, 6)
                        .arg(r.second, 7)
                        .toUtf8();
        writeFile(file("/proc/net/dev"), text);
    }

    // /sys/class/net/<name> with its flags and operational state; wireless adds the folder that
    // marks a wireless card.
    void setLink(const QString& name, unsigned flags, const QString& operstate, bool wireless = false)
    {
        const QString dir = file("/sys/class/net/" + name);
        writeFile(dir + "/flags", QString("0x%1\n").arg(flags, 0, 16).toUtf8());
        writeFile(dir + "/operstate", operstate.toUtf8() + "\n");
        if (wireless)
            QDir().mkpath(dir + "/wireless");
    }

    static QJsonObject card(const QString& name, bool wifi = false)
    {
        QJsonObject c;
        c.insert("name", name);
        c.insert("mac", "00:1a:2b:3c:4d:" + QString::number(name.size() * 11, 16).rightJustified(2, '0'));
        c.insert("address", "192.168.1.10");
        c.insert("netmask", "255.255.255.0");
        c.insert("gateway", "192.168.1.1");
        c.insert("dns", "192.168.1.1");
        c.insert("status", "up");
        c.insert("describe", "card " + name);
        c.insert("isdhcp", false);
        c.insert("iswifi", wifi);
        c.insert("ispriority", false);
        if (wifi) {
            c.insert("use", true);
            c.insert("hotname", "Workshop");
            c.insert("passwd", "secret-1");
        }
        return c;
    }

    static QByteArray cardDocument(const QJsonArray& cards)
    {
        QJsonObject doc;
        doc.insert("netcard_info", cards);
        return QJsonDocument(doc).toJson(QJsonDocument::Indented);
    }

    void setWiredCards(const QJsonArray& cards) { writeFile(wiredFile(), cardDocument(cards)); }
    void setWifiCards(const QJsonArray& cards) { writeFile(wifiFile(), cardDocument(cards)); }
    QString wiredFile() const { return file("/etc/netplan/netplan_prejson.txt"); }
    QString wifiFile() const { return file("/etc/netplan/wifi_prejson.txt"); }
    QString reportFile() const { return file("/etc/network/pyreport.txt"); }

    // The "netcard_info" array of a card file as it is now.
    QJsonArray cardsIn(const QString& path) const
    {
        return QJsonDocument::fromJson(readFile(path)).object().value("netcard_info").toArray();
    }

    static int mode(const QString& path)
    {
        struct stat st;
        return stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }

    // A stand-in for an outside tool: a shell script in the tools folder, first on PATH.
    void setTool(const QString& name, const QByteArray& script)
    {
        const QString path = m_tools + "/" + name;
        writeFile(path, "#!/bin/sh\n" + script);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString toolsDir() const { return m_tools; }

private:
    QTemporaryDir m_dir;
    QString m_root;
    QString m_tools;
    ScopedEnv m_sysroot;
    ScopedEnv m_path;
};

#endif // NETCARDFIXTURE_H
