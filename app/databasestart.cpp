/*
 * Makes a database file usable before it is opened: prepare clears cut-off copies, checks the
 * file's health, and copies the template only when the file is missing or has been moved aside as
 * damaged. Its result object carries the outcome, the names and the reason, from which notice
 * later builds the operator's text. A lock is waited out in short slices so that the whileWaiting
 * callback keeps running.
 */
#include "app/databasestart.h"

#include "app/durablefile.h"
#include "app/globals.h"
#include "app/sqlitefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

int DatabaseStart::busyWaitMs = 30000;
std::function<void()> DatabaseStart::whileWaiting;

namespace {

constexpr int kWaitSliceMs = 1000; // the longest wait between two calls of whileWaiting

QString text(int id)
{
    return gaLanStr[id][qBound(0, gLan, 3)];
}

// SqliteFile::check with a lock waited for up to waitMs, in slices with whileWaiting called
// before each.
SqliteFile::Health checkWaiting(const QString& file, const QStringList& tables, int waitMs, QString* why)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (DatabaseStart::whileWaiting)
            DatabaseStart::whileWaiting();
        const qint64 sliceStart = waited.elapsed();
        // With waitMs 2500 the slices are about 1000, 1000 and 500 ms. The lower bound of 0 still
        // gives one check without waiting when waitMs is 0.
        const int slice = int(qBound<qint64>(0, waitMs - sliceStart, kWaitSliceMs));
        const SqliteFile::Health health = SqliteFile::check(file, tables, slice, why);
        if (health != SqliteFile::Health::Busy || waited.elapsed() >= waitMs)
            return health;
        // A lock SQLite gives up on at once is waited for all the same.
        const qint64 rest = sliceStart + slice - waited.elapsed();
        // Sleeping off the rest of the slice keeps the loop from spinning when the check reports
        // Busy early.
        if (rest > 0)
            QThread::msleep(static_cast<unsigned long>(rest));
    }
}

} // namespace

DatabaseStart DatabaseStart::prepare(const QString& file, const QString& templ, const QStringList& tables, int waitMs)
{
    DatabaseStart start;
    start.file = file;
    start.templ = templ;
    for (const QString& leftover : DurableFile::removeLeftovers(file))
        qWarning("%s, left by a copy that was cut off, has been removed", qUtf8Printable(leftover));
    switch (checkWaiting(file, tables, waitMs, &start.why)) {
    case SqliteFile::Health::Sound:
        return start;
    case SqliteFile::Health::Busy:
    case SqliteFile::Health::Unreadable:
        // Never damage: the file stays as it is for the next start.
        qWarning("%s cannot be read and is left as it is: %s", qUtf8Printable(file), qUtf8Printable(start.why));
        start.outcome = Outcome::Busy;
        return start;
    case SqliteFile::Health::Damaged:
        qWarning("%s is damaged: %s", qUtf8Printable(file), qUtf8Printable(start.why));
        // The damaged file must be out of the way before the template is copied to its name. An
        // empty result means it could not be kept, so prepare ends here instead of copying over
        // it.
        start.keptAs = SqliteFile::keepDamaged(file);
        if (start.keptAs.isEmpty()) {
            start.outcome = Outcome::Unusable;
            start.damaged << file;
            return start;
        }
        break;
    case SqliteFile::Health::Missing:
        break;
    }
    // Kept apart from start.why, so a Restored outcome still carries what the check found; only a
    // failed copy replaces that reason.
    QString why;
    switch (SqliteFile::copyTemplate(templ, file, tables, &why)) {
    case SqliteFile::TemplateCopy::Copied:
        qWarning("%s has been replaced by a copy of %s", qUtf8Printable(file), qUtf8Printable(templ));
        start.outcome = Outcome::Restored;
        return start;
    case SqliteFile::TemplateCopy::TemplateUnusable:
        // Both names go to the operator here, since neither file can serve; a copy that merely
        // failed lists the working file alone.
        start.damaged << file << templ;
        break;
    case SqliteFile::TemplateCopy::Failed:
        start.damaged << file;
        break;
    }
    start.outcome = Outcome::Unusable;
    start.why = why;
    return start;
}

QStringList DatabaseStart::keptCopies() const
{
    const QFileInfo info(file);
    QStringList kept;
    for (const QString& name : info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files,
                                                    QDir::Name)) {
        bool journal = false;
        // Journal files kept along with a damaged copy match the same pattern; they are left out
        // so that only the databases themselves are listed.
        for (const char* suffix : SqliteFile::kJournalSuffixes)
            journal = journal || name.endsWith(QLatin1String(suffix));
        if (!journal)
            kept << QDir::cleanPath(info.dir().path() + QLatin1Char('/') + name);
    }
    return kept;
}

QString DatabaseStart::notice() const
{
    switch (outcome) {
    case Outcome::Sound:
    case Outcome::Restored:
        return QString();
    case Outcome::Busy:
        return text(752).arg(file);
    case Outcome::Unusable:
        break;
    }
    QStringList names;
    for (const QString& name : damaged)
        names << QDir::cleanPath(name);
    QString notice = text(750).arg(names.join(QStringLiteral(", ")));
    // Looked up in the folder at this moment, so the text also names copies kept by earlier
    // starts.
    const QStringList kept = keptCopies();
    if (!kept.isEmpty())
        notice += QStringLiteral("\n") + text(751).arg(kept.join(QStringLiteral(", ")));
    return notice;
}
