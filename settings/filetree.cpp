/*
 * Replaces files through a temporary copy, repeats that over folder trees, and removes either. A
 * single copy runs in a fixed order: read in chunks into the temporary, sync it, rename it into
 * place, sync the folder, compare the size. The tree copy recurses into subfolders and passes one
 * failure list down through every level, so a bad entry is noted while its neighbours are still
 * copied.
 */
#include "settings/filetree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace FileTree {

namespace {

constexpr qint64 kChunk = 1 << 20;

} // namespace

bool copyFile(const QString& source, const QString& target, const DurableWrite& durable, CopyError* error)
{
    auto failed = [&](CopyError why) {
        if (error)
            *error = why;
        return false;
    };
    // Reset first, so a caller that reuses one variable does not read an earlier failure after a
    // success.
    if (error)
        *error = CopyError::None;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning("copy: %s cannot be read: %s", qUtf8Printable(source), qUtf8Printable(in.errorString()));
        return failed(CopyError::Copy);
    }
    // The copy is written beside the target and takes its place only when complete.
    QSaveFile out(target);
    // With the fallback on, Qt may write straight into an existing target when it cannot create
    // the temporary file, and a broken copy would then have destroyed the old content.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        qWarning("copy: %s cannot be written: %s", qUtf8Printable(target), qUtf8Printable(out.errorString()));
        return failed(CopyError::Copy);
    }
    qint64 copied = 0;
    QByteArray buffer;
    while (true) {
        buffer = in.read(kChunk);
        // An empty chunk means end of file or a read error; in.error() after the loop tells them
        // apart. A file of 2.5 MiB arrives as 1 MiB, 1 MiB, 0.5 MiB and then an empty chunk.
        if (buffer.isEmpty())
            break;
        if (out.write(buffer) != buffer.size()) {
            qWarning("copy: writing %s failed: %s", qUtf8Printable(target), qUtf8Printable(out.errorString()));
            out.cancelWriting();
            return failed(CopyError::Copy);
        }
        copied += buffer.size();
    }
    if (in.error() != QFileDevice::NoError) {
        qWarning("copy: reading %s failed: %s", qUtf8Printable(source), qUtf8Printable(in.errorString()));
        out.cancelWriting();
        return failed(CopyError::Copy);
    }
    // Written through here, on the copy's own descriptor: the commit writes it through as well
    // but does not say whether that worked.
    QString why;
    if (!durable.syncOpen(out, &why)) {
        qWarning("copy: %s", qUtf8Printable(why));
        out.cancelWriting();
        return failed(CopyError::WriteThrough);
    }
    if (!out.commit()) {
        qWarning("copy: %s cannot be completed: %s", qUtf8Printable(target), qUtf8Printable(out.errorString()));
        return failed(CopyError::Copy);
    }
    // The new file already bears the target's name here, so a failure is reported but the old
    // content does not come back.
    if (!durable.syncFolder(QFileInfo(target).absolutePath(), &why) || !DurableWrite::hasSize(target, copied, &why)) {
        qWarning("copy: %s", qUtf8Printable(why));
        return failed(CopyError::WriteThrough);
    }
    return true;
}

bool copyTree(const QString& source, const QString& target, const QStringList& skip, QStringList* failed,
              const FileCopier& copyOne)
{
    bool ok = true;
    auto fail = [&](const QString& path) {
        ok = false;
        if (failed)
            failed->append(path);
    };
    if (!QDir().mkpath(target) || !QFileInfo(target).isDir()) {
        qWarning("copy: folder %s cannot be created", qUtf8Printable(target));
        fail(source);
        return false;
    }
    const QDir from(source);
    // Hidden brings in dot files; System brings in dangling links and special files, which match
    // neither branch below and are passed over.
    const QFileInfoList entries =
        from.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = QDir::cleanPath(entry.absoluteFilePath());
        if (skip.contains(path))
            continue;
        const QString to = target + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            if (entry.isSymLink())
                continue;
            // The nested call has already put its failures on the shared list; calling fail() here
            // would list the folder a second time or beside its own files.
            if (!copyTree(path, to, skip, failed, copyOne))
                ok = false;
        } else if (entry.isFile()) {
            if (!(copyOne ? copyOne(path, to) : copyFile(path, to)))
                fail(path);
        }
    }
    return ok;
}

bool removePath(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so the link test keeps such a link
    // from passing as already gone.
    if (!info.exists() && !info.isSymLink())
        return true;
    // A link to a folder goes to QFile::remove, which takes away the link and leaves the folder it
    // points to alone.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace FileTree
