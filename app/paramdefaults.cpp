/*
 * Builds the two default SQLite files from code and names the tables they hold. Both writers pass
 * a fill function to makeDatabase, which replaces the file, opens a connection, runs the function
 * and takes the connection down again. A false from the fill function becomes the writer's false,
 * with the reason logged and handed to the caller.
 */
#include "app/paramdefaults.h"

#include "app/wizardpara.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace {

bool fail(QString* error, const QString& text)
{
    qWarning("%s", qUtf8Printable(text));
    if (error)
        *error = text;
    return false;
}

// Creates a fresh SQLite file at path and runs fill on it.
bool makeDatabase(const QString& path, const std::function<bool(QSqlDatabase&)>& fill,
                  QString* error)
{
    // SQLite would open an existing file and keep its tables, and a CREATE TABLE of the same name
    // would then fail.
    if (QFile::exists(path) && !QFile::remove(path))
        return fail(error, QString("%1 cannot be replaced").arg(path));
    static QAtomicInt serial;
    // Qt replaces a connection when its name is used again, so each call takes a new one:
    // defaultdb0, then defaultdb1.
    const QString connection = QString("defaultdb%1").arg(serial.fetchAndAddRelaxed(1));
    bool ok;
    QString reason;
    {
        // The inner scope ends db before removeDatabase, which must not run while a QSqlDatabase
        // object still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(path);
        ok = db.open();
        if (!ok)
            reason = db.lastError().text();
        else {
            ok = fill(db);
            if (!ok)
                reason = db.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        return fail(error, QString("%1 cannot be written: %2").arg(path, reason));
    return true;
}

bool execAll(QSqlDatabase& db, const QStringList& statements)
{
    QSqlQuery query(db);
    for (const QString& statement : statements) {
        if (!query.exec(statement))
            return false;
    }
    return true;
}

} // namespace

bool writeDefaultParamDb(const QString& path, QString* error)
{
    return makeDatabase(path, [](QSqlDatabase& db) {
        QStringList tables;
        for (const QString& table : paramDbTables())
            tables << QString("CREATE TABLE %1(name TEXT, value TEXT)").arg(table);
        // The tables come first, so that the record is saved into a file that already has them.
        if (!execAll(db, tables))
            return false;
        const WizardPara fresh;
        return fresh.SaveToDatabase(db, 0);
    }, error);
}

bool writeDefaultSnDb(const QString& path, QString* error)
{
    return makeDatabase(path, [](QSqlDatabase& db) {
        if (!execAll(db, {"CREATE TABLE sysparam(name TEXT, value TEXT)"}))
            return false;
        QSqlQuery insert(db);
        insert.prepare("INSERT INTO sysparam(name, value) VALUES(?, '0')");
        // The statement is prepared once; after each exec the next addBindValue fills the first
        // placeholder again, giving serialNB0 to serialNB7.
        for (int k = 0; k < 8; ++k) {
            insert.addBindValue(QString("serialNB%1").arg(k));
            if (!insert.exec())
                return false;
        }
        return true;
    }, error);
}

QString defaultDbPath(const QString& fileName)
{
    return "./paraGroup/default/" + fileName;
}

QStringList paramDbTables()
{
    // Also drives the CREATE TABLE statements of writeDefaultParamDb, so a name added here is
    // created there too.
    QStringList tables = {"sysparam"};
    for (int c = 0; c < 8; ++c)
        tables << QString("cammer%1").arg(c);
    return tables;
}

QStringList snDbTables()
{
    return {"sysparam"};
}
