/*
 * Asks the system to put files and folders on the disk and turns each failure into false plus a
 * text for the caller. syncOpen works on a descriptor its caller already holds, while the
 * path-based calls open and close their own in syncPath. Both routes end in sync, which picks the
 * injected call or fsync. The why pointer may be null throughout.
 */
#include "app/durablewrite.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

} // namespace

DurableWrite::DurableWrite(Sync sync) : m_sync(std::move(sync)) {}

int DurableWrite::sync(int fd) const
{
    return m_sync ? m_sync(fd) : ::fsync(fd);
}

bool DurableWrite::syncOpen(QFileDevice& file, QString* why) const
{
    // Qt's buffer must reach the kernel first, since fsync covers only what the kernel already
    // has.
    if (!file.flush())
        return fail(why, QStringLiteral("%1 cannot be written: %2").arg(file.fileName(), file.errorString()));
    if (file.handle() < 0 || sync(file.handle()) != 0)
        return fail(why, QStringLiteral("%1 cannot be written through: %2").arg(file.fileName(), qt_error_string(errno)));
    return true;
}

bool DurableWrite::syncPath(const QString& path, bool folder, QString* why) const
{
    // O_DIRECTORY makes the open fail when path is not a folder.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return fail(why, QStringLiteral("%1 cannot be opened: %2").arg(path, qt_error_string(errno)));
    const bool synced = sync(fd) == 0;
    // Saved at once because close may overwrite errno; the message below takes this value when the
    // sync failed and close's errno otherwise.
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed)
        return fail(why, QStringLiteral("%1 cannot be written through: %2")
                             .arg(path, qt_error_string(synced ? errno : syncError)));
    return true;
}

bool DurableWrite::syncFolder(const QString& folder, QString* why) const
{
    return syncPath(folder, true, why);
}

bool DurableWrite::syncEntry(const QString& path, QString* why) const
{
    return syncPath(path, QFileInfo(path).isDir(), why);
}

bool DurableWrite::syncFile(const QString& path, qint64 size, QString* why) const
{
    // The chain stops at the first failure, so why names the step that broke.
    return syncPath(path, false, why) && syncFolder(QFileInfo(path).absolutePath(), why) && hasSize(path, size, why);
}

bool DurableWrite::hasSize(const QString& path, qint64 size, QString* why)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(why, QStringLiteral("%1 is missing").arg(path));
    if (info.size() != size)
        return fail(why, QStringLiteral("%1 holds %2 bytes of %3").arg(path).arg(info.size()).arg(size));
    return true;
}
