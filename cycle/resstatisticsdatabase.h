#ifndef RESSTATISTICSDATABASE_H
#define RESSTATISTICSDATABASE_H

#include "app/databasestart.h"
#include "cycle/countallcamera.h"

#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// The production statistics on disk: ResStatistics.db holds the current statistics day (table
// resstatistics, one row C<c>_D<d> per counting unit, value1 the 24 hourly OK counts and value2
// the 24 NG counts, each "n " in turn), restime.txt the day's start in seconds since 1970.
//
// Built and first read in the GUI thread by the statistics model, then moved to a thread of its
// own: it keeps the latest live record, saves it when checkDate runs (every 60 s), rolls the day
// over into "./ResStatistics/<date>.db" and loads stored days for the viewer.
//
// Every save is one transaction, so a process killed between or during saves leaves the file
// whole with the last saved minute. A roll-over onto a day that is stored already (the clock was
// set back) adds the day's counts into the stored file row by row instead of replacing it.
class ResStatisticsDatabase : public QObject
{
    Q_OBJECT
public:
    explicit ResStatisticsDatabase(QObject* parent = nullptr);
    ~ResStatisticsDatabase() override;

    // Fills record (its used cameras and points) from ResStatistics.db; false when the file
    // cannot be opened.
    bool loadCount(CountAllCamera& record);
    // The latest live record; what the next save writes.
    void updateCount(CountAllCamera record);
    // Loads a stored day and answers with sigLoadFinish.
    void loadCount(QString path);

    // The steps of a save and a load; query runs on the file to read or write.
    bool saveCount(CountAllCamera record);
    bool saveCountCamera(const CountCamera& camera, int c, QSqlQuery query);
    bool saveCountDetect(const CountDetect& unit, const QString& name, QSqlQuery query);
    bool loadCount(CountAllCamera& record, QSqlQuery& query);
    static void loadCountCamera(CountCamera& camera, int c, QSqlQuery query, int points);
    static bool loadCountDetect(CountDetect& unit, const QString& name, QSqlQuery query);
    // Units of cameras below cameras and points below points, each with its own row (8).
    static void loadRecord(CountAllCamera& record, QSqlQuery& query, int cameras, int points);

    // Sets dayStart and curDate from restime.txt, or, when it holds no day start, from the
    // clock: 08:00 of today (of yesterday before 08:00), which is then written to restime.txt.
    void readTime();

    // curDate, read under its lock (the roll-over replaces it in the database thread).
    QString currentDate() const;

    // Row name of camera c and detection point d (8 = all), e.g. "C3_D8".
    static QString rowName(int c, int d);
    // "n n n ... " as stored, and back (at most 24 numbers; the rest of the 24 entries 0).
    static QString hoursText(const QList<int>& hours);
    static QList<int> parseHours(const QString& text);
    // Reads the day in file path into record (a zeroed record of the same shape when a row is
    // missing); false when the file cannot be opened as a statistics database.
    static bool readDayFile(const QString& path, CountAllCamera& record, int cameras, int points);

    static const char* const kDatabaseFile;  // "ResStatistics.db"
    static const char* const kTemplateFile;  // "ResStatisticsNULL.db"
    static const char* const kDayStartFile;  // "restime.txt"
    static const char* const kStoredFolder;  // "./ResStatistics"

    // What the construction found of ResStatistics.db and its template: a damaged file is kept
    // aside (start.keptAs) and the day starts again from the template; a file another program
    // held for the whole wait is left as it is and this run saves nothing into it.
    DatabaseStart start;

    QSqlDatabase db;
    QSqlQuery query;
    quint32 dayStart = 0;
    QString curDate;
    CountAllCamera dayCount;

signals:
    void sigLoadFinish(CountAllCamera record, bool ok);
    void sigNextDay();

public slots:
    void checkDate();
    void slotUpdateRecord(QString path);

private:
    bool openDatabase();
    bool rollOver(const QDateTime& now);
    bool storeEndedDay(const QString& stored);
    void addLateRecord(const CountAllCamera& record);
    void writeDayStart();
    void setCurDate(const QString& date);

    mutable QMutex dateLock;
    // The day ended by the last roll-over: its date, file and the counts that went into it, so
    // that a record of that day which arrives after the roll-over still lands in its file.
    QString endedDate;
    QString endedPath;
    CountAllCamera endedCount;
};

#endif // RESSTATISTICSDATABASE_H
