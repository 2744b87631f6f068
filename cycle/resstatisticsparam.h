#ifndef RESSTATISTICSPARAM_H
#define RESSTATISTICSPARAM_H

#include "cycle/countallcamera.h"

#include <QList>
#include <QObject>
#include <QString>

class QThread;
class QTimer;
class ResStatisticsDatabase;

// The live model of the per-hour production statistics, one per process (gpResStatisticsParam),
// in the GUI thread. It counts every judged detection point that the main window sends
// (addRecord), keeps the counts of the current statistics day (liveCount) and the record the
// viewer shows (shownCount: today or a stored day), and hands every updated live record to the
// database thread, which saves it each time the 60 s timer runs and rolls the day over.
class ResStatisticsParam : public QObject
{
    Q_OBJECT
public:
    ResStatisticsParam();
    // Stops the database thread; the process normally keeps the model until it ends.
    ~ResStatisticsParam() override;

    // One sum or the hourly counts of shownCount for a shift, OK or NG, a camera and a
    // detection point (8 = all); an unknown shift gives 0 or an empty list.
    int getCount(ShiftType shift, bool ok, int camera, int detect) const;
    QList<int> getRes(ShiftType shift, bool ok, int camera, int detect) const;
    // The "yyyy-MM-dd" date of the start of the current statistics day.
    QString getCurDate() const;
    // Starts or stops the 60 s save and roll-over timer.
    void setTimer(bool on);
    // What the timer's next run would do, done now: the database thread saves the counts sent to
    // it so far (and rolls the day over when due); the caller, in any thread but that one, waits
    // until it is done. Nothing happens while the database thread does not run.
    void saveNow();

    void setFindCount();
    void clcCount();
    static void clcCount(CountCamera& camera);
    static void clcCount(CountDetect& unit);

    static void initStuCount(sCount& sums);
    static void initStuCountDetect(CountDetect& unit);
    static void initStuCountCamera(CountCamera& camera);
    static void initStuCountAllCamera(CountAllCamera& record);

    ResStatisticsDatabase* database = nullptr;
    QTimer* timer = nullptr;
    CountAllCamera liveCount;
    CountAllCamera shownCount;
    QList<bool> cycleCameraOk;
    bool cycleAllOk = true;

signals:
    void addRecordFinish(CountAllCamera record);
    void sigUpdateRecord(QString path);
    void sigLoadFinish(bool ok);

public slots:
    // One judged detection point: camOK holds one flag per camera (true = OK), hour is 0..23.
    void addRecord(int detect, int hour, QList<bool> camOK);
    // The point recorded last as detect, all OK, was judged again and found NG on the cameras whose
    // flag in camOK is false: for them its OK becomes an NG in the hour it was recorded, and so
    // does the cycle it closed (each camera's and the machine's) where it was counted OK. The
    // counts of the cycle stay one.
    void takeBackOk(int detect, QList<bool> camOK);
    // The viewer chose row of its day list: 0 today, else the stored day in file path.
    void slotUpdateRecord(int row, QString path);
    void slotRecvRecord(CountAllCamera record, bool ok);

private:
    void nextDay();

    // The counts changed: today's view follows, and the database thread hears of them.
    void countsChanged();

    QThread* thread = nullptr;
    // True while the viewer shows today, so that shownCount follows every record.
    bool showingToday = true;
    // The last record of each point: its hour (-1 none) and whether every camera was OK; the last
    // cycle closed: its hour and whether it was OK for each camera and for the machine.
    int lastHour[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool lastAllOk[8] = {};
    int lastCycleHour = -1;
    QList<bool> lastCycleCameraOk;
    bool lastCycleAllOk = false;
};

extern ResStatisticsParam* gpResStatisticsParam;

#endif // RESSTATISTICSPARAM_H
