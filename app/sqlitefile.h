#ifndef SQLITEFILE_H
#define SQLITEFILE_H

#include <QDateTime>
#include <QString>
#include <QStringList>

// SQLite database files taken as whole files: whether one can be read at all, keeping a damaged
// one aside under a name that says so, and a consistent copy of one that may be written while it
// is copied.
class SqliteFile
{
public:
    // True when the file begins with SQLite's header text.
    static bool looksLikeDatabase(const QString& path);

    // What a look at a database file finds.
    enum class Health {
        Sound,      // it opens, SQLite's quick check passes and it holds its own tables
        Missing,    // there is no such file
        Damaged,    // SQLite finds it corrupt or no database, or it is empty or lacks one of its tables
        Busy,       // another connection holds it locked for longer than the wait
        Unreadable, // it cannot be opened for another reason (permissions, input/output error)
    };
    // Looks at the file at path: opened for writing (so that an interrupted transaction is rolled
    // back first, as the program would do on its first access), SQLite's quick check, and the
    // tables it must hold. A lock held by another connection is waited for up to waitMs. why
    // (when given) holds the reason of anything but Sound.
    static Health check(const QString& path, const QStringList& tables, int waitMs, QString* why = nullptr);

    // Moves the file, with its journal files, beside itself as "<name>.damaged-<yyyyMMdd-hhmmss>"
    // (a number appended when that name is taken). Returns the new path; empty when nothing could
    // be moved, and then the file is left where it is. Nothing is deleted.
    static QString keepDamaged(const QString& path, const QDateTime& now = QDateTime::currentDateTime());

    // Copies the template of a working database to target when the template is Sound (check with
    // tables), through a temporary file flushed to the disk before it takes target's name
    // (DurableFile::copy). A damaged or missing template is never copied.
    enum class TemplateCopy {
        Copied,
        TemplateUnusable, // the template is damaged or missing; target is left as it was
        Failed,           // the copy could not be written; target is left as it was
    };
    static TemplateCopy copyTemplate(const QString& templ, const QString& target, const QStringList& tables,
                                     QString* why = nullptr);

    // A consistent copy of the database source at target, taken by SQLite itself (VACUUM INTO)
    // while other connections may be writing: written beside target, checked, and renamed over it
    // only when complete.
    enum class Snapshot {
        Done,
        NoDatabase, // not an SQLite file, or one that SQLite finds damaged: copy it as bytes
        Failed,     // the copy could not be made or checked; target is left as it was
    };
    static Snapshot snapshot(const QString& source, const QString& target, QString* why = nullptr);

    // The journal files SQLite may keep beside a database ("-journal", "-wal", "-shm").
    static const char* const kJournalSuffixes[3];
};

#endif // SQLITEFILE_H
