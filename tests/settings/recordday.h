#ifndef RECORDDAY_H
#define RECORDDAY_H

// An operation-record day as the main window writes it: the RECORD table of file with one entry
// per row text, 97 s apart from 08:00, the login levels alternating.

#include "testsupport.h"

#include "app/globals.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTime>

inline bool writeRecordDay(const QString& file, const QStringList& rows)
{
    return withDatabase(file, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.exec("CREATE TABLE IF NOT EXISTS RECORD(recordtime TEXT, recordpassword TEXT, remarks TEXT)"))
            return false;
        for (int i = 0; i < rows.size(); ++i) {
            q.prepare("INSERT INTO RECORD VALUES(?, ?, ?)");
            q.addBindValue(QTime(8, 0).addSecs(i * 97).toString("hh.mm.ss"));
            q.addBindValue(gaLanStr[i % 2 ? 155 : 154][gLan]);
            q.addBindValue(rows[i]);
            if (!q.exec())
                return false;
        }
        return true;
    });
}

#endif // RECORDDAY_H
