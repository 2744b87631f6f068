#ifndef DATABASESTART_H
#define DATABASESTART_H

#include <QString>
#include <QStringList>

#include <functional>

// A working database of the application directory at start: looked at before it is used, a
// damaged one kept aside (never deleted) and a missing or damaged one replaced by its template,
// but only by a sound template and only through a copy that is whole on the disk; what copies cut
// off by a kill or a power loss left beside it is removed. A file another program holds is waited
// for and never taken for damaged. What was found and done is kept for the caller, who decides
// what the start shows, records and restarts.
class DatabaseStart
{
public:
    enum class Outcome {
        Sound,    // the working file is whole and holds its tables
        Restored, // it was missing or damaged and the template has been copied in its place
        Busy,     // another program held it for the whole wait (or it cannot be read): left as it is
        Unusable, // it is missing or damaged and the template cannot be used: nothing was copied
    };

    // Prepares file (relative to the working directory) from templ; tables are the tables the
    // file and its template must hold. A lock is waited for up to waitMs.
    static DatabaseStart prepare(const QString& file, const QString& templ, const QStringList& tables,
                                 int waitMs = busyWaitMs);

    // How long the start waits for a database another program holds (tests shorten it).
    static int busyWaitMs;
    // Called when a look at a database begins and at least once a second while it waits for a
    // lock (the program keeps the heartbeat of its I/O board's polling thread fresh with it).
    static std::function<void()> whileWaiting;

    bool usable() const { return outcome == Outcome::Sound || outcome == Outcome::Restored; }
    // The working file was damaged and is now kept as keptAs.
    bool wasDamaged() const { return !keptAs.isEmpty(); }
    // The names of the damaged copies of file kept beside it (this start's and earlier ones').
    QStringList keptCopies() const;
    // What the operator is told when the file cannot be used: which files are damaged or missing
    // and where the kept copies are, or that another program holds the file. Empty when usable.
    QString notice() const;

    Outcome outcome = Outcome::Sound;
    QString file;
    QString templ;
    QString keptAs;      // the name the damaged working file is kept under, empty when it was not
    QStringList damaged; // the files found damaged or missing when the outcome is Unusable
    QString why;         // what was found, for the log
};

#endif // DATABASESTART_H
