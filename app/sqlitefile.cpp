/*
 * Examines, copies and sets aside SQLite files, opening each database on a short-lived connection
 * of its own. check() turns SQLite's answers and error codes into a Health, and copyTemplate()
 * relies on it before copying anything. snapshot() lets SQLite write a part file, checks that file
 * and only then renames it over the target. keepDamaged() works on file names alone and opens no
 * database. Failures are passed back as result values, with a text in why where the caller gave
 * one.
 */
#include "app/sqlitefile.h"

#include "app/durablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <cstdio>

const char* const SqliteFile::kJournalSuffixes[3] = {"-journal", "-wal", "-shm"};

namespace {

// SQLite result codes (primary codes; an extended code carries its primary one in the low byte).
constexpr int kBusy = 5;     // SQLITE_BUSY
constexpr int kLocked = 6;   // SQLITE_LOCKED
constexpr int kCorrupt = 11; // SQLITE_CORRUPT
constexpr int kNotADb = 26;  // SQLITE_NOTADB

// Takes the text of Qt's nativeErrorCode(). The extended code 517, for example, gives 517 & 0xff =
// 5, which is kBusy. Text that is no number, the empty one included, gives -1, which matches none
// of the constants.
int primaryCode(const QString& code)
{
    bool ok = false;
    const int n = code.toInt(&ok);
    return ok ? (n & 0xff) : -1;
}

// A file that is no database or a damaged one.
bool damagedCode(const QString& code)
{
    const int n = primaryCode(code);
    return n == kCorrupt || n == kNotADb;
}

// Runs work on a connection of its own to path; the connection is gone afterwards. False when the
// file does not open (why holds the reason).
template <typename Work>
bool onConnection(const QString& path, const QString& options, QString* why, Work work)
{
    // Qt keeps connections in a process-wide list by name, and adding a name again replaces the
    // earlier connection. A fresh UUID keeps overlapping calls apart.
    const QString name = QStringLiteral("sqlitefile-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        // The handle lives in an inner block so that it is destroyed before removeDatabase(); Qt
        // warns that the connection is still in use when a handle or query outlives it. For the
        // same reason work must not keep a copy of db or a query on it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        if (db.open()) {
            ok = work(db);
            db.close();
        } else if (why) {
            *why = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The quick integrity check on an open connection: true when SQLite answers "ok".
bool quickCheck(QSqlDatabase& db, QString* why, QString* code = nullptr)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
        if (why)
            *why = q.lastError().text();
        if (code)
            *code = q.lastError().nativeErrorCode();
        return false;
    }
    QStringList answers;
    while (q.next())
        answers << q.value(0).toString();
    // next() returns false at the end of the rows and on an error alike. Without this test a lock
    // or read error met midway would pass for a finding about the contents.
    if (q.lastError().isValid()) {
        if (why)
            *why = q.lastError().text();
        if (code)
            *code = q.lastError().nativeErrorCode();
        return false;
    }
    if (answers == QStringList{QStringLiteral("ok")})
        return true;
    if (why)
        *why = answers.join(QStringLiteral("; "));
    if (code)
        *code = QStringLiteral("11");
    return false;
}

QString freeName(const QString& base)
{
    QString name = base;
    // exists() follows links and is false for a dangling one, hence the second test. Taken names
    // lead from base to base-2, then base-3.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

} // namespace

bool SqliteFile::looksLikeDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The length is given because the header's sixteenth byte is a zero, which a conversion from a
    // plain C string would drop. A shorter file yields fewer bytes and compares unequal.
    static const QByteArray header("SQLite format 3\0", 16);
    return file.read(header.size()) == header;
}

SqliteFile::Health SqliteFile::check(const QString& path, const QStringList& tables, int waitMs, QString* why)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        if (why)
            *why = QStringLiteral("no such file");
        return Health::Missing;
    }
    // SQLite takes an empty file for an empty database; a working database never is one.
    if (info.isFile() && info.size() == 0) {
        if (why)
            *why = QStringLiteral("the file is empty");
        return Health::Damaged;
    }
    // Unreadable stands until the work below reaches a verdict. If the file does not open at all,
    // code stays empty and this value is what the caller gets.
    Health health = Health::Unreadable;
    QString code;
    const QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, waitMs));
    onConnection(path, options, why, [&](QSqlDatabase& db) {
        if (!quickCheck(db, why, &code))
            return false;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
            if (why)
                *why = q.lastError().text();
            code = q.lastError().nativeErrorCode();
            return false;
        }
        QStringList present;
        // SQLite compares table names without regard to ASCII case, so both sides are lowered
        // before they are compared.
        while (q.next())
            present << q.value(0).toString().toLower();
        QStringList missing;
        for (const QString& table : tables)
            if (!present.contains(table.toLower()))
                missing << table;
        if (!missing.isEmpty()) {
            if (why)
                *why = QStringLiteral("table %1 is missing").arg(missing.join(QStringLiteral(", ")));
            health = Health::Damaged;
            return false;
        }
        health = Health::Sound;
        return true;
    });
    // Only an undecided result is refined by its error code; the Damaged set for a missing table
    // has no code and must stay as it is.
    if (health == Health::Unreadable) {
        const int n = primaryCode(code);
        if (n == kBusy || n == kLocked)
            health = Health::Busy;
        else if (damagedCode(code))
            health = Health::Damaged;
    }
    return health;
}

SqliteFile::TemplateCopy SqliteFile::copyTemplate(const QString& templ, const QString& target,
                                                  const QStringList& tables, QString* why)
{
    QString reason;
    // The wait is 0, so a template locked by another connection counts as unusable at once. The
    // reason goes into a local string because it is logged even when why is null.
    if (check(templ, tables, 0, &reason) != Health::Sound) {
        const QString text = QStringLiteral("%1 cannot be used: %2").arg(templ, reason);
        qWarning("%s", qUtf8Printable(text));
        if (why)
            *why = text;
        return TemplateCopy::TemplateUnusable;
    }
    if (!DurableFile::copy(templ, target, &reason)) {
        qWarning("%s", qUtf8Printable(reason));
        if (why)
            *why = reason;
        return TemplateCopy::Failed;
    }
    return TemplateCopy::Copied;
}

QString SqliteFile::keepDamaged(const QString& path, const QDateTime& now)
{
    const QString kept = freeName(path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-hhmmss")));
    // The database moves first: if that fails, its journals have not been touched and the set
    // stays together.
    if (!QFile::rename(path, kept)) {
        qWarning("%s cannot be moved to %s", qUtf8Printable(path), qUtf8Printable(kept));
        return QString();
    }
    // A journal left beside the damaged file belongs to it; beside a fresh copy it would be played
    // back onto that one.
    for (const char* suffix : kJournalSuffixes) {
        // The suffix is added to the new name as well, because SQLite finds a journal by the
        // database's own name plus the suffix.
        const QString journal = path + QLatin1String(suffix);
        if (QFileInfo::exists(journal) && !QFile::rename(journal, kept + QLatin1String(suffix)))
            qWarning("%s cannot be moved beside %s", qUtf8Printable(journal), qUtf8Printable(kept));
    }
    qWarning("%s is damaged and kept as %s", qUtf8Printable(path), qUtf8Printable(kept));
    return kept;
}

SqliteFile::Snapshot SqliteFile::snapshot(const QString& source, const QString& target, QString* why)
{
    // This also stops a missing source, which SQLite would otherwise create as an empty database
    // on opening.
    if (!looksLikeDatabase(source))
        return Snapshot::NoDatabase;
    const QString part = DurableFile::partName(target);
    QString code;
    // Writers of the program hold their locks for one short transaction: wait for them.
    const bool copied = onConnection(source, QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"), why, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("VACUUM INTO ?"));
        // The path is bound as a value, so quotes in it need no escaping.
        q.addBindValue(part);
        if (q.exec())
            return true;
        if (why)
            *why = q.lastError().text();
        code = q.lastError().nativeErrorCode();
        return false;
    });
    // The error code of this check is not stored in code, which speaks for the source only. A bad
    // copy therefore ends as Failed and not as NoDatabase.
    bool ok = copied && onConnection(part, QString(), why, [&](QSqlDatabase& db) { return quickCheck(db, why); });
    // The copy takes the target's name only once it is whole (rename replaces an older target).
    ok = ok && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0;
    if (ok)
        return Snapshot::Done;
    // Reached after a failed copy, check or rename, so no part file is left behind under its
    // temporary name.
    QFile::remove(part);
    if (!copied && damagedCode(code))
        return Snapshot::NoDatabase;
    return Snapshot::Failed;
}
