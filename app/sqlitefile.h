#ifndef SQLITEFILE_H
#define SQLITEFILE_H

#include <QDateTime>
#include <QString>

// SQLite database files taken as whole files: whether one can be read at all, keeping a damaged
// one aside under a name that says so, and a consistent copy of one that may be written while it
// is copied.
class SqliteFile
{
public:
    // True when the file begins with SQLite's header text.
    static bool looksLikeDatabase(const QString& path);

    // True when the existing file opens and SQLite's quick integrity check passes. The file is
    // opened for writing, so that an interrupted transaction is rolled back first, as the program
    // would do on its first access. why (when given) holds the reason of a false.
    static bool readable(const QString& path, QString* why = nullptr);

    // Moves the file, with its journal files, beside itself as "<name>.damaged-<yyyyMMdd-hhmmss>"
    // (a number appended when that name is taken). Returns the new path; empty when nothing could
    // be moved, and then the file is left where it is. Nothing is deleted.
    static QString keepDamaged(const QString& path, const QDateTime& now = QDateTime::currentDateTime());

    // A file that exists but is not readable is logged and kept aside (keepDamaged), so that the
    // path of a missing file replaces it. True when the file was damaged; *keptAs is then the name
    // it is kept under, empty when it could not be moved (it is then left where it is).
    static bool setAsideIfDamaged(const QString& path, QString* keptAs);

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
