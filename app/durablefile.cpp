#include "app/durablefile.h"

#include "app/durablewrite.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// What the temporary files of target's replacements are named with first.
QString partPrefix(const QString& target)
{
    return QStringLiteral(".") + QFileInfo(target).fileName() + QStringLiteral(".part-");
}

// An exclusive lock (flock) on a file, on a descriptor of its own, for as long as the object
// lives, taken when nobody else holds one: the writer of a temporary file holds it until the file
// has its name, so a cleanup tells a file that a live writer fills from one that a kill or a power
// loss cut off.
class FileLock
{
public:
    explicit FileLock(const QString& path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        m_takenElsewhere = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Somebody else holds the file locked.
    bool takenElsewhere() const { return m_takenElsewhere; }

private:
    int m_fd;
    bool m_takenElsewhere = false;
};

// Writes whatever fill puts into the open temporary file beside target, flushes it and renames
// it over target.
template <typename Fill>
bool replaceWith(const QString& target, QString* why, Fill fill)
{
    const QString part = DurableFile::partName(target);
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(why, QStringLiteral("%1 cannot be created: %2").arg(part, out.errorString()));
    const FileLock writing(part);
    QString reason;
    bool ok = fill(out, &reason);
    ok = ok && DurableWrite().syncOpen(out, &reason);
    out.close();
    if (ok && out.error() != QFileDevice::NoError)
        ok = fail(&reason, out.errorString());
    if (ok && !DurableFile::rename(part, target))
        ok = fail(&reason, QStringLiteral("it cannot be renamed to %1").arg(target));
    if (!ok) {
        QFile::remove(part);
        return fail(why, QStringLiteral("%1 cannot be written: %2").arg(target, reason));
    }
    return true;
}

} // namespace

bool DurableFile::sync(const QString& path)
{
    return DurableWrite().syncEntry(path);
}

bool DurableFile::syncTree(const QString& path)
{
    bool ok = true;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        if (!it.fileInfo().isSymLink())
            ok = sync(entry) && ok;
    }
    return sync(path) && ok;
}

bool DurableFile::copy(const QString& source, const QString& target, QString* why)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(why, QStringLiteral("%1 cannot be read: %2").arg(source, in.errorString()));
    return replaceWith(target, why, [&](QFile& out, QString* reason) {
        char buffer[65536];
        for (;;) {
            const qint64 n = in.read(buffer, sizeof buffer);
            if (n < 0)
                return fail(reason, QStringLiteral("%1 cannot be read: %2").arg(source, in.errorString()));
            if (n == 0)
                return true;
            if (out.write(buffer, n) != n)
                return fail(reason, out.errorString());
        }
    });
}

bool DurableFile::write(const QString& path, const QByteArray& data, QString* why)
{
    return replaceWith(path, why, [&](QFile& out, QString* reason) {
        return out.write(data) == data.size() || fail(reason, out.errorString());
    });
}

bool DurableFile::rename(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    const QString toFolder = folderOf(to);
    const QString fromFolder = folderOf(from);
    bool ok = sync(toFolder);
    if (fromFolder != toFolder)
        ok = sync(fromFolder) && ok;
    if (!ok)
        qWarning("the rename of %s to %s may not be on the disk yet", qUtf8Printable(from), qUtf8Printable(to));
    return true;
}

QString DurableFile::partName(const QString& target)
{
    return folderOf(target) + QLatin1Char('/') + partPrefix(target) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QStringList DurableFile::removeLeftovers(const QString& target)
{
    const QString prefix = partPrefix(target);
    const QDir folder(folderOf(target));
    QStringList removed;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix))
            continue;
        const QString path = folder.filePath(name);
        // Held while it is removed, so that no writer can be filling it.
        const FileLock cleaning(path);
        if (cleaning.takenElsewhere())
            continue;  // a live writer's
        if (QFile::remove(path))
            removed << path;
        else
            qWarning("%s cannot be removed", qUtf8Printable(path));
    }
    return removed;
}
