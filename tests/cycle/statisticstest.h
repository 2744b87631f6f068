#ifndef STATISTICSTEST_H
#define STATISTICSTEST_H

// Shared by the statistics tests: a scratch application directory with the statistics template,
// the parameters and globals the statistics code reads, the test's clock, and readers and
// writers of statistics files.

#include "testsupport.h"

#include "app/appdefaults.h"
#include "app/globals.h"
#include "app/wizardpara.h"
#include "cycle/resstatisticsdatabase.h"
#include "cycle/resstatisticsparam.h"
#include "cycle/statisticsclock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

// 24 hourly counts, zero except the given (hour, count) pairs.
inline QList<int> hours(std::initializer_list<std::pair<int, int>> counts = {})
{
    QList<int> list;
    for (int h = 0; h < 24; ++h)
        list << 0;
    for (const auto& c : counts)
        list[c.first] = c.second;
    return list;
}

using StatisticsRow = QPair<QList<int>, QList<int>>;  // OK and NG hours

// Every row of a statistics file by name, value texts parsed; empty when it cannot be read.
inline QMap<QString, StatisticsRow> statisticsRows(const QString& path)
{
    QMap<QString, StatisticsRow> rows;
    const QString name = "test-stat-" + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (QFile::exists(path) && db.open()) {
            QSqlQuery q(db);
            q.exec("SELECT name, value1, value2 FROM resstatistics");
            while (q.next())
                rows.insert(q.value(0).toString(), {ResStatisticsDatabase::parseHours(q.value(1).toString()),
                                                    ResStatisticsDatabase::parseHours(q.value(2).toString())});
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

inline bool setStatisticsRow(const QString& path, const QString& row, const QString& value1, const QString& value2)
{
    const QString name = "test-stat-" + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare("UPDATE resstatistics SET value1 = ?, value2 = ? WHERE name = ?");
            q.addBindValue(value1);
            q.addBindValue(value2);
            q.addBindValue(row);
            ok = q.exec() && q.numRowsAffected() == 1;
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

inline QString hoursText(const QList<int>& list)
{
    return ResStatisticsDatabase::hoursText(list);
}

// Cells of every sheet of a workbook as read by openpyxl: sheet name -> rows of cell values
// (numbers as numbers, texts as texts, empty cells as null). An empty object when it cannot be
// read.
inline QJsonObject readWorkbook(const QString& path)
{
    const char* script =
        "import json, sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "print(json.dumps({s.title: [list(r) for r in s.iter_rows(values_only=True)] for s in book.worksheets}))\n";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read " << qPrintable(path) << ": " << python.readAllStandardError().constData();
        return QJsonObject();
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Waits until the database thread has handled everything queued to it so far, then lets the
// GUI thread handle what it answered.
inline void syncStatistics(ResStatisticsParam* model, bool gui = true)
{
    QMetaObject::invokeMethod(model->database, [] {}, Qt::BlockingQueuedConnection);
    if (gui)
        QCoreApplication::sendPostedEvents();
}

// What the model's 60 s timer does when it runs: the database thread saves and rolls the day over.
inline void runStatisticsTimer(ResStatisticsParam* model, bool gui = true)
{
    QMetaObject::invokeMethod(model->timer, "timeout", Qt::DirectConnection);
    syncStatistics(model, gui);
}

inline QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd hh:mm:ss");
}

// A scratch application directory with the default files (the statistics template among them),
// statistics switched on, 2 cameras and 2 detection points, the command layer in record mode.
class StatisticsDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(writeApplicationDefaults(dir.path(), &error)) << qPrintable(error);
        QDir().mkpath(dir.file("ResStatistics"));
        ASSERT_TRUE(QFile::exists(dir.file("ResStatistics.db")));
        for (int i = 0; i < WizardPara::kPasswordIndex; ++i)
            para[i] = 0;
        para.useStatistics = 1;
        gpWPara = &para;
        numCamera = 2;
        gDNum = 2;
        gLan = 1;
    }

    void TearDown() override
    {
        delete model;
        model = nullptr;
        gpResStatisticsParam = nullptr;
        gpWPara = nullptr;
        StatisticsClock::set(QDateTime());
    }

    // A model started at the given time, its timer on.
    ResStatisticsParam* start(const QDateTime& now)
    {
        StatisticsClock::set(now);
        delete model;
        model = new ResStatisticsParam;
        gpResStatisticsParam = model;
        model->setTimer(true);
        return model;
    }

    QMap<QString, StatisticsRow> current() const { return statisticsRows(dir.file("ResStatistics.db")); }
    QMap<QString, StatisticsRow> stored(const QString& day) const
    {
        return statisticsRows(dir.file("ResStatistics/" + day + ".db"));
    }
    QStringList storedDays() const
    {
        return QDir(dir.file("ResStatistics")).entryList({"*.db"}, QDir::Files, QDir::Name);
    }

    ScratchDir dir;
    ScopedEnv commandLog{"MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8()};
    WizardPara para;
    ResStatisticsParam* model = nullptr;
};

#endif // STATISTICSTEST_H
