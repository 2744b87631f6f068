#include "settings/dataexport.h"

#include "app/commandrunner.h"
#include "app/sqlitefile.h"
#include "settings/filetree.h"
#include "settings/paragroupstore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

#include <sys/stat.h>

namespace {

constexpr int kExported = 147;
constexpr int kNoFolder = 673;
constexpr int kCopyFailed = 694;
constexpr int kNotWritten = 731;
constexpr int kFrameAttempts = 3;
constexpr int kFrameRetryMs = 50;

// A file as the disk describes it: equal states mean the file was not written in between.
struct FileState
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    bool operator==(const FileState& o) const
    {
        return exists == o.exists && size == o.size && modifiedNs == o.modifiedNs && inode == o.inode;
    }
};

FileState stateOf(const QString& path)
{
    FileState s;
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = st.st_size;
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.inode = st.st_ino;
    return s;
}

// A journal file of an SQLite database that is copied as a snapshot.
bool isJournalOfDatabase(const QString& path)
{
    for (const char* suffix : SqliteFile::kJournalSuffixes) {
        const QLatin1String s(suffix);
        if (path.endsWith(s) && SqliteFile::looksLikeDatabase(path.left(path.size() - s.size())))
            return true;
    }
    return false;
}

// Writes the folders of the copy through, from the disk's own folder down: their entries name
// the export folder, the folders in it and the files. False when any could not be.
bool syncFolders(const DurableWrite& durable, const QString& disk, const QString& folder, const QString& copy)
{
    QStringList folders{disk, folder, copy};
    QDirIterator below(copy, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (below.hasNext())
        folders << below.next();
    bool ok = true;
    for (const QString& f : folders) {
        QString why;
        if (!durable.syncFolder(f, &why)) {
            qWarning("export: %s", qUtf8Printable(why));
            ok = false;
        }
    }
    return ok;
}

} // namespace

QString DataExport::folderName(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"));
}

DataExport::Result DataExport::run(const QString& appDir, const QString& disk, const QDateTime& now, int cameras,
                                   int points, const DurableWrite& durable)
{
    Result result;
    const QDir app(appDir);
    const QString source = QDir::cleanPath(app.absolutePath());
    const QDir target(disk);
    result.folder = target.filePath(folderName(now));
    const QString copy = result.folder + QLatin1Char('/') + QFileInfo(source).fileName();
    if (disk.isEmpty() || !QDir().mkpath(result.folder) || !QFileInfo(result.folder).isDir()) {
        qWarning("export: folder %s cannot be created", qUtf8Printable(result.folder));
        result.text = kNoFolder;
        return result;
    }

    QSet<QString> frameFolders;
    for (const QString& folder : ParaGroupStore::cameraFolders(cameras, points))
        frameFolders.insert(QDir::cleanPath(source + QStringLiteral("/originalimage/") + folder));
    // The raw frames that were copied whole and did not change while they were copied, as they
    // were then: only these may be deleted.
    QHash<QString, FileState> verified;
    // Files copied whole that could not be written through to the disk.
    QStringList notWritten;
    // Copies one file whole and writes it through; a copy that could not be written through is
    // noted.
    auto copyThrough = [&](const QString& from, const QString& to) {
        FileTree::CopyError error = FileTree::CopyError::None;
        FileTree::copyFile(from, to, durable, &error);
        if (error == FileTree::CopyError::WriteThrough)
            notWritten << from;
        return error;
    };
    auto copyOne = [&](const QString& from, const QString& to) {
        // Databases are copied as consistent snapshots while the program writes them; a journal
        // beside one belongs to a transaction whose outcome the snapshot already holds.
        if (isJournalOfDatabase(from))
            return true;
        if (!frameFolders.contains(QFileInfo(from).absolutePath())) {
            QString why;
            switch (SqliteFile::snapshot(from, to, &why)) {
            case SqliteFile::Snapshot::Done:
                // SQLite does not write a snapshot through; it must stay the size it was checked at.
                if (!durable.syncFile(to, QFileInfo(to).size(), &why)) {
                    qWarning("export: %s", qUtf8Printable(why));
                    notWritten << from;
                }
                return true;
            case SqliteFile::Snapshot::Failed:
                qWarning("export: database %s cannot be copied: %s", qUtf8Printable(from), qUtf8Printable(why));
                return false;
            case SqliteFile::Snapshot::NoDatabase:
                break;
            }
            return copyThrough(from, to) != FileTree::CopyError::Copy;
        }
        // The cycle may be writing this frame: the copy counts only when the file stayed the same.
        for (int attempt = 0; attempt < kFrameAttempts; ++attempt) {
            const FileState before = stateOf(from);
            switch (copyThrough(from, to)) {
            case FileTree::CopyError::Copy:
                return false;
            case FileTree::CopyError::WriteThrough:
                return true; // copied, not known to be on the disk: it stays
            case FileTree::CopyError::None:
                break;
            }
            if (stateOf(from) == before) {
                verified.insert(from, before);
                return true;
            }
            QThread::msleep(kFrameRetryMs);
        }
        qWarning("export: %s kept changing while it was copied; it stays for the next export", qUtf8Printable(from));
        return true;
    };

    // A disk folder inside the application directory is not copied into itself.
    QStringList failed;
    const bool copied =
        FileTree::copyTree(source, copy, {QDir::cleanPath(QDir(disk).absolutePath())}, &failed, copyOne);
    // Every file was written through as it was copied; the folders that name them follow. "sync"
    // without a file reports no write-back error: those of the copy were taken here.
    const bool foldersWritten = syncFolders(durable, disk, result.folder, copy);
    const bool synced = CommandRunner::run({QStringLiteral("sync")}).ok();
    if (!copied) {
        qWarning("export: %lld entries could not be copied to %s (first: %s); nothing deleted",
                 static_cast<long long>(failed.size()), qUtf8Printable(copy),
                 qUtf8Printable(failed.value(0)));
        result.text = kCopyFailed;
        return result;
    }
    if (!notWritten.isEmpty() || !foldersWritten || !synced) {
        qWarning("export: the copy on %s could not be written through (%lld files, first: %s; folders %s; sync %s); "
                 "nothing deleted",
                 qUtf8Printable(disk), static_cast<long long>(notWritten.size()), qUtf8Printable(notWritten.value(0)),
                 foldersWritten ? "written" : "failed", synced ? "done" : "failed");
        result.text = kNotWritten;
        return result;
    }
    int kept = 0;
    for (auto it = verified.constBegin(); it != verified.constEnd(); ++it) {
        // A frame written again since its copy is not the frame that was copied.
        if (!(stateOf(it.key()) == it.value()) || !QFile::remove(it.key())) {
            qWarning("export: %s stays in place", qUtf8Printable(it.key()));
            ++kept;
        }
    }
    qInfo("export: %s copied to %s; %lld raw frames deleted, %d kept", qUtf8Printable(source), qUtf8Printable(copy),
          static_cast<long long>(verified.size() - kept), kept);
    result.text = kExported;
    return result;
}
