/*
 * Keeps the running day's OK and NG counts, 24 values each per detection point, camera and whole
 * record, in an SQLite file, and files each ended day under its date. updateCount replaces the
 * counts in memory; checkDate writes them and, once the day is over, has rollOver store the file
 * and begin a new day from zero. A record that still carries the ended day's date is added to that
 * stored file as a difference. Stored days are read over separate read-only connections. The
 * constructor must prepare the database file before opening it and read the day start before
 * dating the counts.
 */
#include "cycle/resstatisticsdatabase.h"

#include "app/commandrunner.h"
#include "app/globals.h"
#include "app/sqlitefile.h"
#include "app/wizardpara.h"
#include "cycle/resstatisticsparam.h"
#include "cycle/statisticsclock.h"
#include "widgets/warnbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutexLocker>
#include <QSaveFile>
#include <QRegExp>
#include <QSqlError>
#include <QUuid>
#include <QVariant>

const char* const ResStatisticsDatabase::kDatabaseFile = "ResStatistics.db";
const char* const ResStatisticsDatabase::kTemplateFile = "ResStatisticsNULL.db";
const char* const ResStatisticsDatabase::kDayStartFile = "restime.txt";
const char* const ResStatisticsDatabase::kStoredFolder = "./ResStatistics";

namespace {

const char* const kConnection = "dbResStatistics";
const char* const kFindConnection = "dbFindResStatistics";
constexpr quint32 kDaySeconds = 86400;

// The counts of one table row. Default-made lists are empty, which added() reads as zeros.
struct Hours
{
    QList<int> ok;
    QList<int> ng;
};
using Rows = QMap<QString, Hours>;

QList<int> zeroHours()
{
    return QList<int>() << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0
                        << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
}

// Entries missing from either list count as 0 and the result has 24 entries, so callers may index
// it freely. With sign -1 it subtracts: {3, 1} and {1} give 2, 1 and then zeros.
QList<int> added(const QList<int>& a, const QList<int>& b, int sign = 1)
{
    QList<int> sum = zeroHours();
    for (int h = 0; h < 24; ++h)
        sum[h] = (h < a.size() ? a[h] : 0) + sign * (h < b.size() ? b[h] : 0);
    return sum;
}

bool isZero(const QList<int>& hours)
{
    for (int v : hours)
        if (v != 0)
            return false;
    return true;
}

// The table a statistics day holds.
QStringList statisticsTables()
{
    return {QStringLiteral("resstatistics")};
}

// Returns false so that callers can log and leave in one statement. It must run before q is used
// again, because the error text is taken from q.
bool fail(const QSqlQuery& q, const char* what)
{
    qWarning("statistics: %s failed: %s", what, qUtf8Printable(q.lastError().text()));
    return false;
}

// Makes sure table resstatistics (of schema, "main" or an attached one) holds all 81 rows; a
// missing table or row is added with zero counts.
bool ensureRows(QSqlQuery& q, const QString& schema)
{
    if (!q.exec(QString("CREATE TABLE IF NOT EXISTS %1.resstatistics(name TEXT, value1 TEXT, value2 TEXT)").arg(schema)))
        return fail(q, "creating the table");
    // The table has no unique key on name, so names already there must be left out below or a
    // second row of the same name would appear.
    QStringList present;
    if (!q.exec(QString("SELECT name FROM %1.resstatistics").arg(schema)))
        return fail(q, "listing the rows");
    while (q.next())
        present << q.value(0).toString();
    const QString zeros = ResStatisticsDatabase::hoursText(zeroHours());
    // Indexes 0 to 7 are real cameras and points and 8 is the sum level: C2_D8 belongs to camera 2
    // as a whole and C8_D8 to the whole record.
    for (int c = 0; c <= 8; ++c) {
        for (int d = 0; d <= 8; ++d) {
            const QString name = ResStatisticsDatabase::rowName(c, d);
            if (present.contains(name))
                continue;
            // The schema is put into the text because SQL cannot bind an identifier; the values
            // are bound.
            q.prepare(QString("INSERT INTO %1.resstatistics(name, value1, value2) VALUES(?, ?, ?)").arg(schema));
            q.addBindValue(name);
            q.addBindValue(zeros);
            q.addBindValue(zeros);
            if (!q.exec())
                return fail(q, "adding a row");
        }
    }
    return true;
}

bool readRows(QSqlQuery& q, const QString& schema, Rows* rows)
{
    if (!q.exec(QString("SELECT name, value1, value2 FROM %1.resstatistics").arg(schema)))
        return fail(q, "reading the rows");
    while (q.next()) {
        // The first access creates an empty entry. Adding to it instead of assigning means that
        // rows sharing a name are summed.
        Hours& h = (*rows)[q.value(0).toString()];
        h.ok = added(h.ok, ResStatisticsDatabase::parseHours(q.value(1).toString()));
        h.ng = added(h.ng, ResStatisticsDatabase::parseHours(q.value(2).toString()));
    }
    return true;
}

// Adds rows into table resstatistics of schema, row by row; the rows must exist.
bool addRows(QSqlQuery& q, const QString& schema, const Rows& rows)
{
    // The counts are stored as text, so SQL cannot add them; the old values are read first, summed
    // here and written back.
    Rows present;
    if (!readRows(q, schema, &present))
        return false;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        // A unit without counts needs no write, which keeps a late record with few changes cheap.
        if (isZero(it->ok) && isZero(it->ng))
            continue;
        const Hours& old = present.value(it.key(), Hours{zeroHours(), zeroHours()});
        // An UPDATE that matches no row still succeeds, so a missing row would drop its counts
        // without an error.
        q.prepare(QString("UPDATE %1.resstatistics SET value1 = ?, value2 = ? WHERE name = ?").arg(schema));
        q.addBindValue(ResStatisticsDatabase::hoursText(added(old.ok, it->ok)));
        q.addBindValue(ResStatisticsDatabase::hoursText(added(old.ng, it->ng)));
        q.addBindValue(it.key());
        if (!q.exec())
            return fail(q, "adding counts");
    }
    return true;
}

// Every unit of a record by row name.
Rows rowsOf(const CountAllCamera& record)
{
    Rows rows;
    // Takes the base type, so the whole record passes through it like a camera and ends up in rows
    // C8_D0 to C8_D8.
    auto put = [&rows](const CountCamera& camera, int c) {
        for (int d = 0; d < camera.detects.size() && d < 8; ++d)
            rows.insert(ResStatisticsDatabase::rowName(c, d), Hours{camera.detects[d].ok, camera.detects[d].ng});
        rows.insert(ResStatisticsDatabase::rowName(c, 8), Hours{camera.ok, camera.ng});
    };
    for (int c = 0; c < record.cameras.size() && c < 8; ++c)
        put(record.cameras[c], c);
    put(record, 8);
    return rows;
}

// Subtracts hour by hour: 12 now and 10 before give 2. Rows missing from before count as zero, and
// a count that went down gives a negative value.
Rows difference(const Rows& now, const Rows& before)
{
    Rows delta;
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        const Hours old = before.value(it.key(), Hours{zeroHours(), zeroHours()});
        delta.insert(it.key(), Hours{added(it->ok, old.ok, -1), added(it->ng, old.ng, -1)});
    }
    return delta;
}

// Runs work on a connection of its own to the statistics file path, inside one transaction.
template <typename Work>
bool inTransaction(const QString& path, Work work)
{
    // A fresh name per call keeps addDatabase from replacing a connection that is already
    // registered under the same name.
    const QString name = "dbResStatisticsAdd-" + QUuid::createUuid().toString();
    bool ok = false;
    {
        // The connection and its query live in this inner block because Qt requires them to be
        // gone before removeDatabase is called.
        QSqlDatabase day = QSqlDatabase::addDatabase("QSQLITE", name);
        day.setDatabaseName(path);
        if (day.open() && day.transaction()) {
            QSqlQuery q(day);
            ok = work(q);
            // The statement is released first so that no pending read stands in the way of the
            // commit.
            q.finish();
            // The comma expression rolls back and yields false whatever rollback returns; a failed
            // commit makes the result false too.
            ok = ok ? day.commit() : (day.rollback(), false);
        } else {
            qWarning("statistics: %s cannot be opened: %s", qUtf8Printable(path), qUtf8Printable(day.lastError().text()));
        }
        day.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

QString ResStatisticsDatabase::rowName(int c, int d)
{
    return QString("C%1_D%2").arg(c).arg(d);
}

// Writes 24 numbers each followed by a space, filling up with 0 and dropping further entries.
// parseHours skips the trailing space, so the text reads back to the same list.
QString ResStatisticsDatabase::hoursText(const QList<int>& hours)
{
    QString text;
    for (int h = 0; h < 24; ++h)
        text += QString("%1 ").arg(h < hours.size() ? hours[h] : 0);
    return text;
}

// Reading stops at the first word that is no number and keeps what came before: "5 3 x 7" gives 5,
// 3 and then zeros. Words after the 24th are ignored.
QList<int> ResStatisticsDatabase::parseHours(const QString& text)
{
    QList<int> hours = zeroHours();
    const QStringList words = text.split(QRegExp("\\s+"), Qt::SkipEmptyParts);
    for (int h = 0; h < words.size() && h < 24; ++h) {
        bool ok = false;
        const int v = words[h].toInt(&ok);
        if (!ok)
            break;
        hours[h] = v;
    }
    return hours;
}

ResStatisticsDatabase::ResStatisticsDatabase(QObject* parent) : QObject(parent)
{
    // A file that cannot be read is kept beside it and the day starts again from the template,
    // as for a missing file; without a sound template the open makes the table itself.
    start = DatabaseStart::prepare(kDatabaseFile, kTemplateFile, statisticsTables());
    if (start.outcome == DatabaseStart::Outcome::Restored && !start.wasDamaged())
        CommandRunner::run({"sync"}, 30000);
    db = QSqlDatabase::addDatabase("QSQLITE", kConnection);
    db.setDatabaseName(kDatabaseFile);
    // A busy file skips the open altogether and thus the warning and the reboot; the program then
    // runs on without an open database.
    if (start.outcome != DatabaseStart::Outcome::Busy && !openDatabase()) {
        const QString text = gaLanStr[544][gLan];
        qWarning("%s", qUtf8Printable(text));
        if (gpWarnBox) {
            gpWarnBox->setText(text);
            gpWarnBox->exec();
        }
        CommandRunner::run({"reboot"}, 30000);
    }
    // Must follow the open attempt, as a query is tied to its connection when made. saveCount and
    // loadCount make a new one if they open the database later.
    query = QSqlQuery(db);
    // Sets curDate, which the date of the empty counts below is taken from.
    readTime();
    ResStatisticsParam::initStuCountAllCamera(dayCount);
    dayCount.date = curDate;
}

ResStatisticsDatabase::~ResStatisticsDatabase()
{
    // Both members are replaced by empty objects because Qt wants no query or connection copy left
    // when removeDatabase runs.
    query = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(kConnection);
}

// May be called at any time: an open database returns at once, and a busy start refuses for as
// long as this object lives.
bool ResStatisticsDatabase::openDatabase()
{
    if (db.isOpen())
        return true;
    // Held by another program for the whole wait at start: this run could not read the day's
    // counts, so it never writes its own over them.
    if (start.outcome == DatabaseStart::Outcome::Busy)
        return false;
    if (!db.open()) {
        qWarning("statistics: %s cannot be opened: %s", kDatabaseFile, qUtf8Printable(db.lastError().text()));
        return false;
    }
    // A file without the table or some of its rows (no template, an old template) gets them,
    // so that no count is dropped by an update of a missing row.
    QSqlQuery q(db);
    // The rows are completed in one transaction, so the file gets all the missing ones or stays as
    // it was. A failure here does not undo the open.
    if (db.transaction()) {
        if (ensureRows(q, "main"))
            db.commit();
        else
            db.rollback();
    }
    return true;
}

// The copy is made under the lock, so a caller in another thread cannot meet the string while
// setCurDate changes it.
QString ResStatisticsDatabase::currentDate() const
{
    QMutexLocker lock(&dateLock);
    return curDate;
}

void ResStatisticsDatabase::setCurDate(const QString& date)
{
    QMutexLocker lock(&dateLock);
    curDate = date;
}

// Takes the start of the running day, in seconds since 1970, from the file, so that a restart
// continues the same day. The date follows from that start and not from the clock.
void ResStatisticsDatabase::readTime()
{
    bool known = false;
    QFile file(kDayStartFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll().trimmed();
        dayStart = text.toUInt(&known);
        // A file without a day start is taken as missing: day 0 would store the day as 1970-01-01.
        known = known && dayStart != 0;
        if (!known)
            qWarning("statistics: %s holds no day start; the day starts at 08:00", kDayStartFile);
    }
    if (!known) {
        QDateTime start = StatisticsClock::now();
        // Before 08:00 the running day began the morning before: at 03:00 the start is 08:00 of
        // the previous date.
        if (start.time().hour() <= 7)
            start = start.addDays(-1);
        start.setTime(QTime(8, 0));
        dayStart = quint32(start.toSecsSinceEpoch());
        // Stored at once so that the next start reads this value instead of working out another.
        writeDayStart();
    }
    setCurDate(QDateTime::fromSecsSinceEpoch(dayStart).date().toString("yyyy-MM-dd"));
}

void ResStatisticsDatabase::writeDayStart()
{
    // Written whole or not at all.
    QSaveFile file(kDayStartFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(dayStart)) < 0 || !file.commit())
        qWarning("statistics: %s cannot be written", kDayStartFile);
}

// An empty date counts as today. The record replaces the day's counts and is not added to them, so
// it must hold the whole day so far; writing it to the file is left to checkDate.
void ResStatisticsDatabase::updateCount(CountAllCamera record)
{
    const QString today = currentDate();
    if (record.date.isEmpty() || record.date == today) {
        dayCount = record;
        dayCount.date = today;
    } else {
        addLateRecord(record);
    }
}

void ResStatisticsDatabase::addLateRecord(const CountAllCamera& record)
{
    // Only the day last ended in this run can still take a record, since its stored counts are
    // needed for the difference. endedPath is empty until the first rollover.
    if (record.date != endedDate || endedPath.isEmpty()) {
        qWarning("statistics: a record of %s arrived on %s and is dropped", qUtf8Printable(record.date),
                 qUtf8Printable(currentDate()));
        return;
    }
    // Counted in the GUI thread before it heard of the new day: the difference to what was
    // stored with the ended day goes into that day's file.
    const Rows delta = difference(rowsOf(record), rowsOf(endedCount));
    // If 10 were stored and the record says 12, 2 are added. endedCount then moves to 12, so a
    // further record with 13 adds only 1; after a failure it stays, and the next record brings the
    // whole difference again.
    if (inTransaction(endedPath, [&](QSqlQuery& q) { return addRows(q, "main", delta); }))
        endedCount = record;
}

// Writes all units in one transaction, so the file never mixes the counts of two saves. It also
// opens the database if that has not succeeded before.
bool ResStatisticsDatabase::saveCount(CountAllCamera record)
{
    if (!db.isOpen()) {
        if (!openDatabase())
            return false;
        query = QSqlQuery(db);
    }
    if (!db.transaction()) {
        qWarning("statistics: no transaction on %s: %s", kDatabaseFile, qUtf8Printable(db.lastError().text()));
        return false;
    }
    bool ok = true;
    // The first failing camera ends the loop and leads to the rollback; cameras beyond numCamera
    // are not written.
    for (int c = 0; ok && c < numCamera && c < record.cameras.size(); ++c)
        ok = saveCountCamera(record.cameras[c], c, query);
    ok = ok && saveCountCamera(record, 8, query);
    query.finish();
    if (ok && db.commit())
        return true;
    // The error is logged before the rollback, which may overwrite it.
    qWarning("statistics: the save was not written: %s", qUtf8Printable(db.lastError().text()));
    db.rollback();
    return false;
}

bool ResStatisticsDatabase::saveCountCamera(const CountCamera& camera, int c, QSqlQuery query)
{
    for (int d = 0; d < gDNum && d < camera.detects.size(); ++d) {
        if (!saveCountDetect(camera.detects[d], rowName(c, d), query))
            return false;
    }
    // The camera passes as its base type, so its own totals go to row 8 of the camera; for the
    // whole record, c is 8 as well.
    return saveCountDetect(camera, rowName(c, 8), query);
}

// Overwrites the stored hours with the unit's values, so saving the same counts twice changes
// nothing.
bool ResStatisticsDatabase::saveCountDetect(const CountDetect& unit, const QString& name, QSqlQuery query)
{
    query.prepare("UPDATE resstatistics SET value1 = ?, value2 = ? WHERE name = ?");
    query.addBindValue(hoursText(unit.ok));
    query.addBindValue(hoursText(unit.ng));
    query.addBindValue(name);
    return query.exec() || fail(query, "a save");
}

bool ResStatisticsDatabase::loadCount(CountAllCamera& record)
{
    if (!db.isOpen()) {
        if (!openDatabase())
            return false;
        query = QSqlQuery(db);
    }
    return loadCount(record, query);
}

// Rows that are missing do not count as a failure: the units concerned keep the values they came
// with.
bool ResStatisticsDatabase::loadCount(CountAllCamera& record, QSqlQuery& query)
{
    loadRecord(record, query, numCamera, gDNum);
    return true;
}

void ResStatisticsDatabase::loadRecord(CountAllCamera& record, QSqlQuery& query, int cameras, int points)
{
    for (int c = 0; c < cameras && c < record.cameras.size(); ++c) {
        CountCamera camera = record.cameras[c];
        loadCountCamera(camera, c, query, points);
        record.cameras[c] = camera;
    }
    // The record's own totals are loaded into a copy of its base part and only that part is
    // assigned back, which leaves the list of cameras as loaded above.
    CountCamera own = record;
    loadCountCamera(own, 8, query, points);
    static_cast<CountCamera&>(record) = own;
}

void ResStatisticsDatabase::loadCountCamera(CountCamera& camera, int c, QSqlQuery query, int points)
{
    for (int d = 0; d < points && d < camera.detects.size(); ++d) {
        CountDetect unit = camera.detects[d];
        if (loadCountDetect(unit, rowName(c, d), query))
            camera.detects[d] = unit;
    }
    // The same way, only the totals of the camera are replaced here and its list of points stays.
    CountDetect own = camera;
    if (loadCountDetect(own, rowName(c, 8), query))
        static_cast<CountDetect&>(camera) = own;
}

// Changes the unit only when the row was found, so on false the caller's values are intact.
bool ResStatisticsDatabase::loadCountDetect(CountDetect& unit, const QString& name, QSqlQuery query)
{
    query.prepare("SELECT value1, value2 FROM resstatistics WHERE name = ?");
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        return false;
    unit.ok = parseHours(query.value(0).toString());
    unit.ng = parseHours(query.value(1).toString());
    query.finish();
    return true;
}

// The record is initialised first, so a file that is missing or unreadable leaves no counts of an
// earlier day in it.
bool ResStatisticsDatabase::readDayFile(const QString& path, CountAllCamera& record, int cameras, int points)
{
    ResStatisticsParam::initStuCountAllCamera(record);
    if (!QFileInfo(path).isFile())
        return false;
    bool ok = false;
    const QString connection = QString(kFindConnection) + "-" + QUuid::createUuid().toString();
    {
        QSqlDatabase day = QSqlDatabase::addDatabase("QSQLITE", connection);
        day.setDatabaseName(path);
        // Connection options take effect only when set before open. Read-only also keeps SQLite
        // from creating or changing a stored day.
        day.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (day.open()) {
            QSqlQuery q(day);
            // A file that is no statistics database fails here rather than showing zeros.
            ok = q.exec("SELECT count(*) FROM resstatistics");
            q.finish();
            if (ok)
                loadRecord(record, q, cameras, points);
            q.finish();
            day.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

void ResStatisticsDatabase::slotUpdateRecord(QString path)
{
    loadCount(path);
}

void ResStatisticsDatabase::loadCount(QString path)
{
    CountAllCamera record;
    const bool ok = readDayFile(path, record, numCamera, gDNum);
    if (!ok)
        qWarning("statistics: stored day %s cannot be opened", qUtf8Printable(path));
    // The file name without its last suffix is the date, the reverse of how rollOver names a
    // stored day.
    record.date = QFileInfo(path).completeBaseName();
    // Sent on failure too, with ok false, so the receiver gets an answer for each request.
    emit sigLoadFinish(record, ok);
}

// Does nothing while statistics are switched off. Otherwise each call saves the counts, after a
// rollover the new day's zeros.
void ResStatisticsDatabase::checkDate()
{
    if (!gpWPara || gpWPara->useStatistics == 0)
        return;
    const QDateTime now = StatisticsClock::now();
    const quint32 t = quint32(now.toSecsSinceEpoch());
    // Unsigned: a clock set back before the day start rolls the day over as well.
    if (quint32(t - dayStart) > kDaySeconds - 1)
        rollOver(now);
    saveCount(dayCount);
}

// Nothing in memory changes until the file is stored, so after a failed step the old day simply
// goes on and can be tried again.
bool ResStatisticsDatabase::rollOver(const QDateTime& now)
{
    // The ended day's latest counts go into its file before it is stored; without them the day
    // is not stored, and the next check tries again.
    const QString ended = currentDate();
    if (!saveCount(dayCount)) {
        qWarning("statistics: the last counts of %s are not saved; the day is not stored yet", qUtf8Printable(ended));
        return false;
    }
    if (!QDir().mkpath(kStoredFolder))
        qWarning("statistics: folder %s cannot be created", kStoredFolder);
    const QString stored = QDir(kStoredFolder).absoluteFilePath(ended + ".db");
    if (!storeEndedDay(stored)) {
        qWarning("statistics: the day %s cannot be stored as %s; the next check tries again", qUtf8Printable(ended),
                 qUtf8Printable(stored));
        return false;
    }
    // Noted before dayCount is cleared below: addLateRecord compares late records with these
    // counts.
    endedDate = ended;
    endedPath = stored;
    endedCount = dayCount;

    setCurDate(now.date().toString("yyyy-MM-dd"));
    // The new day starts at midnight of the current date, also when the ended one began at 08:00.
    // After several days without a check, the ended day is still one file and the days between get
    // none.
    dayStart = quint32(QDateTime(now.date(), QTime(0, 0)).toSecsSinceEpoch());
    writeDayStart();
    ResStatisticsParam::initStuCountAllCamera(dayCount);
    dayCount.date = currentDate();
    qInfo("statistics: day %s stored, day %s begins", qUtf8Printable(ended), qUtf8Printable(dayCount.date));
    // Emitted last, so that receivers find the new date and the cleared counts in place.
    emit sigNextDay();
    return true;
}

// Moves the current file to its stored name, or merges it into a file already there. True means
// the day is in the stored file and the current one may start from zero.
bool ResStatisticsDatabase::storeEndedDay(const QString& stored)
{
    if (!openDatabase())
        return false;
    // Releases the last statement, which could otherwise hold up the attach or the close.
    query.finish();
    if (QFile::exists(stored)) {
        // The day is stored already (the clock was set back): its counts are added into the
        // stored file and the current file starts from zero, both in one transaction, so a kill
        // at any moment neither loses nor doubles a count.
        QSqlQuery q(db);
        // Attached before the transaction begins and detached after it ends, as SQLite does not
        // detach a database that is part of an open transaction.
        q.prepare("ATTACH DATABASE ? AS stored");
        q.addBindValue(stored);
        if (!q.exec())
            return fail(q, "opening the stored day");
        Rows rows;
        // The order matters: ensureRows comes before addRows, whose updates need the rows to
        // exist, and the chain stops at the first failure.
        bool ok = db.transaction() && ensureRows(q, "stored") && readRows(q, "main", &rows) && addRows(q, "stored", rows);
        if (ok) {
            const QString zeros = hoursText(zeroHours());
            // Without a WHERE clause this clears every row of the current file.
            q.prepare("UPDATE main.resstatistics SET value1 = ?, value2 = ?");
            q.addBindValue(zeros);
            q.addBindValue(zeros);
            ok = q.exec() || fail(q, "clearing the day");
        }
        q.finish();
        ok = ok ? db.commit() : (db.rollback(), false);
        q.exec("DETACH DATABASE stored");
        return ok;
    }

    // The query goes before its connection is closed, and the file is closed before the rename, so
    // no open handle still points to the moved file.
    query = QSqlQuery();
    db.close();
    const bool moved = QFile::rename(kDatabaseFile, stored);
    // A new file is laid down only after the move; if the rename failed, the old file still holds
    // the day and is opened again below.
    if (moved)
        SqliteFile::copyTemplate(kTemplateFile, kDatabaseFile, statisticsTables());
    // Reopened at once; without a sound template the open makes a file with zero rows.
    if (openDatabase())
        query = QSqlQuery(db);
    // The move alone decides the result. If the reopening failed, the next saveCount tries it
    // again.
    return moved;
}
