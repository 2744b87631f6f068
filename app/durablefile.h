#ifndef DURABLEFILE_H
#define DURABLEFILE_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files that must survive a power loss whole: each change is written beside its target, flushed
// to the disk and only then renamed into place, and the folder that names it is flushed too, so
// after a power loss the target is either the old file or the whole new one, never a part. The
// writer holds its temporary file locked (flock) until it is renamed.
class DurableFile
{
public:
    // Flushes the file or folder at path to the disk (fsync). False when it cannot be opened or
    // the disk reports an error.
    static bool sync(const QString& path);
    // Flushes every file and folder below path, and path itself.
    static bool syncTree(const QString& path);

    // Copies source to target through a temporary file beside target, flushed before the rename;
    // target is replaced only by a whole copy. why (when given) holds the reason of a false.
    static bool copy(const QString& source, const QString& target, QString* why = nullptr);
    // Writes data to path the same way.
    static bool write(const QString& path, const QByteArray& data, QString* why = nullptr);
    // Renames from to to (replacing a file at to) and flushes the folders of both names.
    static bool rename(const QString& from, const QString& to);

    // A new name for the temporary file that a replacement of target is written into, beside it.
    static QString partName(const QString& target);
    // Removes the temporary files that replacements of target cut off by a kill or a power loss
    // left beside it (and nothing else: not those a live writer holds locked); returns their
    // paths.
    static QStringList removeLeftovers(const QString& target);
};

#endif // DURABLEFILE_H
