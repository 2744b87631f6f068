/*
 * Picks a removable partition from the output of blkid, mounts it on /mnt by running system
 * commands, and later writes files through to it and unmounts it. The listing is filtered by file
 * system type, disk and path, and only the first candidate left is mounted. The mount table is
 * read before and after: first to count the unmounts needed, then to prove that the mount took
 * effect. Nothing is remembered between calls, so the caller passes the returned path on to
 * ReleaseAU.
 */
#include "app/usbdisk.h"

#include "app/commandrunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtGlobal>

namespace {

const char* const kMountPoint = "/mnt";
constexpr int kCommandTimeoutMs = 1000;

// Text up to the first zero byte, split at line feeds without empty lines.
QList<QByteArray> lines(QByteArray text)
{
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    QList<QByteArray> result;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.isEmpty())
            result << line;
    }
    return result;
}

// The device name of a blkid line: the part before the first colon.
QByteArray deviceOf(const QByteArray& line)
{
    // A line "/dev/sdb1: UUID=..." gives "/dev/sdb1"; a line without such a part gives an empty
    // name, which FindAUCandidates passes over.
    for (const QByteArray& part : line.split(':')) {
        if (!part.isEmpty())
            return part;
    }
    return QByteArray();
}

// Only a plain device path goes on to mount: /dev/ followed by names without "..", options or
// odd characters.
bool isPlainDevicePath(const QString& name)
{
    static const QRegularExpression plain(
        "^/dev(/[A-Za-z0-9_][A-Za-z0-9_.+-]*)+$");
    // The pattern admits dots after the first character of a name, so "/dev/a..b" matches it and
    // is refused only by the second test.
    return plain.match(name).hasMatch() && !name.contains("..");
}

bool readMounts(const QString& path, QByteArray* text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("FindAU: %s cannot be read", qUtf8Printable(path));
        return false;
    }
    *text = file.readAll();
    const int zero = text->indexOf('\0');
    if (zero >= 0)
        text->truncate(zero);
    return true;
}

} // namespace

// The result depends on the order of the listing: each ext4 line sets systemDisk anew, and a stick
// listed before the first ext4 line is dropped, because no system disk is known yet to compare it
// with.
QStringList FindAUCandidates(const QByteArray& blkidOutput)
{
    QString systemDisk;
    QStringList candidates;
    for (const QByteArray& line : lines(blkidOutput)) {
        if (line.contains("TYPE=\"ext4\"")) {
            QByteArray name = deviceOf(line);
            // Cuts the partition number off: "/dev/sda2" becomes "/dev/sda" and "/dev/mmcblk0p2"
            // becomes "/dev/mmcblk0p", so that the contains() test below also recognises the other
            // partitions of that disk.
            while (!name.isEmpty()) {
                const char last = name.at(name.size() - 1);
                if (last >= '0' && last <= '9') {
                    name.chop(1);
                } else {
                    systemDisk = QString::fromLocal8Bit(name);
                    break;
                }
            }
        } else if (line.contains("TYPE=\"vfat\"") || line.contains("TYPE=\"ntfs\"")
                   || line.contains("TYPE=\"exfat\"")) {
            const QString name = QString::fromLocal8Bit(deviceOf(line));
            if (name.isEmpty() || systemDisk.isEmpty() || name.contains(systemDisk))
                continue;
            if (!isPlainDevicePath(name)) {
                qWarning("FindAU: device name %s is not a plain /dev path; skipped",
                         qUtf8Printable(name));
                continue;
            }
            candidates << name;
        }
    }
    return candidates;
}

QString FindAUWith(const QString& mountsFile)
{
    const QString folder = qEnvironmentVariable("MOULDMON_USB_DIR");
    if (!folder.isEmpty()) {
        if (QFileInfo(folder).isDir())
            return folder;
        qInfo("FindAU: %s is no folder; no USB disk", qUtf8Printable(folder));
        return QString();
    }
    const CommandRunner::Result blkid = CommandRunner::run({"blkid"}, kCommandTimeoutMs);
    const QStringList candidates = FindAUCandidates(blkid.output);
    if (candidates.isEmpty())
        return QString();
    const QString device = candidates.first();
    qInfo("FindAU pickdev %s", qUtf8Printable(device));

    QByteArray mounts;
    if (!readMounts(mountsFile, &mounts))
        return QString();
    // Mounts can be stacked on one folder and each umount removes only the topmost, so umount runs
    // once for each line counted here.
    int mounted = 0;
    for (const QByteArray& line : lines(mounts)) {
        if (line.contains(kMountPoint))
            ++mounted;
    }
    for (int i = 0; i < mounted; ++i)
        CommandRunner::run({"umount", kMountPoint}, kCommandTimeoutMs);
    // The result is not looked at; the mount table read next decides, by an entry such as
    // "/dev/sdb1 /mnt".
    CommandRunner::run({"mount", device, kMountPoint}, kCommandTimeoutMs);

    if (!readMounts(mountsFile, &mounts))
        return QString();
    if (mounts.contains((device + ' ' + kMountPoint).toLocal8Bit()))
        return kMountPoint;
    return QString();
}

QString FindAU()
{
    return FindAUWith("/proc/mounts");
}

bool ReleaseAU(const QString& mountPoint, const QMap<QString, qint64>& files, const DurableWrite& durable)
{
    // "sync" without a file reports no write-back error: the files' own are taken first.
    bool written = true;
    const QString root = QDir::cleanPath(QFileInfo(mountPoint).absoluteFilePath());
    QStringList above;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        QString why;
        if (!durable.syncFile(it.key(), it.value(), &why)) {
            qWarning("ReleaseAU: %s", qUtf8Printable(why));
            written = false;
        }
        // Collects the parents of the file's folder, since a new folder's name is stored in its
        // parent. With root /mnt, the file /mnt/a/b/x adds /mnt/a and then /mnt, where the loop
        // ends; a file directly in /mnt adds nothing.
        for (QString folder = QFileInfo(it.key()).absolutePath(); folder.startsWith(root + '/');) {
            folder = QFileInfo(folder).absolutePath();
            if (!above.contains(folder))
                above << folder;
        }
    }
    for (const QString& folder : above) {
        QString why;
        if (!durable.syncFolder(folder, &why)) {
            qWarning("ReleaseAU: %s", qUtf8Printable(why));
            written = false;
        }
    }
    // Flushing can take much longer than a mount, hence 30000 ms instead of kCommandTimeoutMs.
    const CommandRunner::Result sync = CommandRunner::run({"sync"}, 30000);
    if (!sync.ok())
        qWarning("ReleaseAU: sync failed (exit %d): %s", sync.exitCode, sync.output.constData());
    written = written && sync.ok();
    if (!qEnvironmentVariable("MOULDMON_USB_DIR").isEmpty())
        return written;
    const CommandRunner::Result umount = CommandRunner::run({"umount", mountPoint}, kCommandTimeoutMs);
    if (!umount.ok())
        qWarning("ReleaseAU: %s cannot be unmounted (exit %d): %s", qUtf8Printable(mountPoint), umount.exitCode,
                 umount.output.constData());
    return written && umount.ok();
}

bool FindU_ByManual()
{
    // A failure is ignored here, as /mnt may simply have nothing mounted on it.
    CommandRunner::run({"umount", kMountPoint}, kCommandTimeoutMs);
    if (CommandRunner::run({"mount", "/dev/sdb1", kMountPoint}, kCommandTimeoutMs).ok())
        return true;
    return CommandRunner::run({"mount", "/dev/sdc1", kMountPoint}, kCommandTimeoutMs).ok();
}
