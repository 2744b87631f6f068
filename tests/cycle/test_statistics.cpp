// The per-hour production statistics without the window: the live model counting judged
// detection points and cycles, the database thread saving them into ResStatistics.db when the
// 60 s timer runs, the statistics day with its 08:00 first-day rule and its roll-over into
// ./ResStatistics (also onto a day that is stored already), stored days loaded for the viewer,
// and a process killed between or during saves.

#include "cycle/statisticstest.h"

#include "app/texttable.h"

#include <QApplication>
#include <QProcess>
#include <QSaveFile>
#include <QSignalSpy>
#include <QThread>

namespace {

using Statistics = StatisticsDirTest;

TEST_F(Statistics, RecordsOfACycleCountPointsCamerasAndTheMachine)
{
    ResStatisticsParam* m = start(at("2024-05-09 10:20:00"));
    // Camera 1 NG at the product point: no cycle counted yet.
    m->addRecord(0, 10, {true, false});
    EXPECT_EQ(m->liveCount.cameras[0].detects[0].ok, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.cameras[1].detects[0].ng, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.detects[0].ng, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.ok, hours());
    EXPECT_EQ(m->liveCount.ng, hours());
    // The mould point closes the cycle: camera 0 OK throughout, camera 1 and the machine NG.
    m->addRecord(1, 10, {true, true});
    EXPECT_EQ(m->liveCount.detects[1].ok, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.cameras[0].ok, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.cameras[1].ng, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.ng, hours({{10, 1}}));
    EXPECT_EQ(m->cycleCameraOk, QList<bool>({true, true, true, true, true, true, true, true}));
    EXPECT_TRUE(m->cycleAllOk);

    // A good cycle that ends after the hour changed counts its cycle in the new hour.
    m->addRecord(0, 11, {true, true});
    m->addRecord(1, 12, {true, true});
    EXPECT_EQ(m->liveCount.ok, hours({{12, 1}}));
    EXPECT_EQ(m->liveCount.cameras[1].ok, hours({{12, 1}}));
    EXPECT_EQ(m->liveCount.detects[0].ok, hours({{11, 1}}));

    // Fewer flags than cameras count only those cameras; records out of range count nothing.
    m->addRecord(0, 13, {false});
    EXPECT_EQ(m->liveCount.cameras[0].detects[0].ng, hours({{13, 1}}));
    EXPECT_EQ(m->liveCount.cameras[1].detects[0].ng, hours({{10, 1}}));
    const CountAllCamera before = m->liveCount;
    m->addRecord(8, 10, {true, true});
    m->addRecord(0, 24, {true, true});
    m->addRecord(-1, 10, {true, true});
    EXPECT_EQ(m->liveCount.detects[0].ng, before.detects[0].ng);
    EXPECT_EQ(m->liveCount.cameras[0].detects[0].ok, before.cameras[0].detects[0].ok);
}

// The mould point judged again after a camera's return, NG where it was recorded OK: its OK
// becomes an NG in the hour it was recorded, for the NG camera and the point, and the cycle it closed
// turns NG for that camera and the machine; nothing is counted twice, and a take-back of a point
// not recorded OK changes nothing.
TEST_F(Statistics, AnOkJudgedAgainNgIsTakenBack)
{
    ResStatisticsParam* m = start(at("2024-05-09 10:20:00"));
    m->addRecord(0, 10, {true, true});
    m->addRecord(1, 10, {true, true});
    m->takeBackOk(1, {false, true});
    EXPECT_EQ(m->liveCount.cameras[0].detects[1].ok, hours());
    EXPECT_EQ(m->liveCount.cameras[0].detects[1].ng, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.cameras[1].detects[1].ok, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.detects[1].ng, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.detects[1].ok, hours());
    EXPECT_EQ(m->liveCount.cameras[0].ng, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.cameras[1].ok, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.ng, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.ok, hours());
    const CountAllCamera once = m->liveCount;
    m->takeBackOk(1, {false, false});  // the point is recorded NG now: nothing more
    m->takeBackOk(0, {true, true});
    EXPECT_EQ(m->liveCount.ng, once.ng);
    EXPECT_EQ(m->liveCount.cameras[1].detects[1].ok, once.cameras[1].detects[1].ok);
    EXPECT_EQ(m->liveCount.detects[0].ok, once.detects[0].ok);
}

// A camera whose cycle was counted NG already (its product NG) keeps that one NG cycle when the
// mould point it judged OK is judged again NG: only the point's OK is taken back. Its good cycle of
// the same hour before, the other camera's OK cycles and the machine's, stay as they were.
TEST_F(Statistics, ACamerasNgCycleIsNotTakenBackAgain)
{
    ResStatisticsParam* m = start(at("2024-05-09 10:20:00"));
    m->addRecord(0, 10, {true, true});  // a good cycle
    m->addRecord(1, 10, {true, true});
    m->addRecord(0, 10, {true, false}); // camera 2's product NG: its cycle NG
    m->addRecord(1, 10, {true, true});
    ASSERT_EQ(m->liveCount.cameras[1].ok, hours({{10, 1}}));
    ASSERT_EQ(m->liveCount.cameras[1].ng, hours({{10, 1}}));
    m->takeBackOk(1, {true, false});
    EXPECT_EQ(m->liveCount.cameras[1].detects[1].ok, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.cameras[1].detects[1].ng, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.cameras[1].ok, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.cameras[1].ng, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.cameras[0].ok, hours({{10, 2}}));
    EXPECT_EQ(m->liveCount.ok, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.ng, hours({{10, 1}}));
}

TEST_F(Statistics, SumsAndSelectionsOfTheShownRecord)
{
    ResStatisticsParam* m = start(at("2024-05-09 10:20:00"));
    for (int i = 0; i < 3; ++i) {
        m->addRecord(0, 9, {true, true});
        m->addRecord(1, 9, {true, true});
    }
    m->addRecord(0, 15, {false, true});
    m->addRecord(1, 15, {true, true});
    m->slotUpdateRecord(0, QString());

    const struct {
        ShiftType shift;
        bool ok;
        int camera, detect, sum;
    } cases[] = {
        {MorningShift, true, 8, 8, 3},  {NightShift, false, 8, 8, 1}, {WholeDay, true, 8, 8, 3},
        {WholeDay, false, 0, 8, 1},     {WholeDay, true, 1, 8, 4},    {MorningShift, true, 0, 0, 3},
        {NightShift, false, 0, 0, 1},   {NightShift, true, 1, 0, 1},  {WholeDay, false, 8, 0, 1},
        {ShiftType(3), true, 8, 8, 0},  {WholeDay, true, 9, 8, 0},    {WholeDay, true, 8, 9, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m->getCount(c.shift, c.ok, c.camera, c.detect), c.sum)
            << c.shift << " " << c.ok << " camera " << c.camera << " point " << c.detect;

    EXPECT_EQ(m->getRes(WholeDay, false, 0, 8), hours({{15, 1}}));
    EXPECT_EQ(m->getRes(MorningShift, true, 8, 8), hours({{9, 3}}).mid(0, 12));
    EXPECT_EQ(m->getRes(NightShift, false, 8, 8), hours({{15, 1}}).mid(12));
    EXPECT_TRUE(m->getRes(ShiftType(3), true, 8, 8).isEmpty());
}

TEST_F(Statistics, RecordsLandInTheDatabaseWhenTheMinuteTimerRuns)
{
    // Rows of cameras and points that are not in use keep what they hold.
    ASSERT_TRUE(setStatisticsRow(dir.file("ResStatistics.db"), "C2_D0", hoursText(hours({{1, 9}})), ""));
    ASSERT_TRUE(setStatisticsRow(dir.file("ResStatistics.db"), "C0_D2", hoursText(hours({{1, 7}})), ""));
    ResStatisticsParam* m = start(at("2024-05-09 10:20:00"));
    EXPECT_TRUE(m->timer->isActive());
    EXPECT_EQ(m->timer->interval(), 60000);
    m->addRecord(0, 10, {true, false});
    m->addRecord(1, 10, {true, true});
    syncStatistics(m);
    EXPECT_EQ(current()["C0_D0"].first, hours()) << "nothing is written before the timer runs";

    StatisticsClock::advance(60);
    runStatisticsTimer(m);
    const auto rows = current();
    ASSERT_EQ(rows.size(), 81);
    const struct {
        const char* row;
        QList<int> ok, ng;
    } expected[] = {
        {"C0_D0", hours({{10, 1}}), hours()},  {"C1_D0", hours(), hours({{10, 1}})},
        {"C8_D0", hours(), hours({{10, 1}})},  {"C0_D1", hours({{10, 1}}), hours()},
        {"C1_D1", hours({{10, 1}}), hours()},  {"C8_D1", hours({{10, 1}}), hours()},
        {"C0_D8", hours({{10, 1}}), hours()},  {"C1_D8", hours(), hours({{10, 1}})},
        {"C8_D8", hours(), hours({{10, 1}})},  {"C2_D0", hours({{1, 9}}), hours()},
        {"C0_D2", hours({{1, 7}}), hours()},   {"C7_D7", hours(), hours()},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(rows[e.row].first, e.ok) << e.row;
        EXPECT_EQ(rows[e.row].second, e.ng) << e.row;
    }
    // Stored in the row format of the template: every hour as "n ", hour 0 first.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
    {
        db.setDatabaseName(dir.file("ResStatistics.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT value1, value2 FROM resstatistics WHERE name = 'C0_D0'"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString("0 ").repeated(10) + "1 " + QString("0 ").repeated(13));
        EXPECT_EQ(q.value(1).toString(), QString("0 ").repeated(24));
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("raw");

    // A restart goes on from what was saved.
    delete model;
    model = nullptr;
    m = start(at("2024-05-09 10:22:00"));
    EXPECT_EQ(m->liveCount.cameras[1].detects[0].ng, hours({{10, 1}}));
    EXPECT_EQ(m->liveCount.ng, hours({{10, 1}}));
    m->addRecord(1, 10, {true, true});
    StatisticsClock::advance(60);
    runStatisticsTimer(m);
    EXPECT_EQ(current()["C8_D8"], StatisticsRow(hours({{10, 1}}), hours({{10, 1}})));
}

TEST_F(Statistics, FirstDayStartsAtEightOClock)
{
    const struct {
        const char* now;
        const char* start;
    } cases[] = {
        {"2024-05-09 07:30:00", "2024-05-08 08:00:00"}, {"2024-05-09 09:00:00", "2024-05-09 08:00:00"},
        {"2024-05-09 08:00:00", "2024-05-09 08:00:00"}, {"2024-05-09 07:59:59", "2024-05-08 08:00:00"},
        {"2024-05-09 00:00:00", "2024-05-08 08:00:00"}, {"2024-03-01 03:00:00", "2024-02-29 08:00:00"},
    };
    for (const auto& c : cases) {
        QFile::remove(dir.file("restime.txt"));
        ResStatisticsParam* m = start(at(c.now));
        const qint64 expected = at(c.start).toSecsSinceEpoch();
        EXPECT_EQ(m->database->dayStart, quint32(expected)) << c.now;
        EXPECT_EQ(m->getCurDate(), at(c.start).date().toString("yyyy-MM-dd")) << c.now;
        EXPECT_EQ(readFile(dir.file("restime.txt")), QByteArray::number(expected)) << c.now;
    }

    // A day start in the file is kept; a file without one is taken as missing.
    writeFile(dir.file("restime.txt"), QByteArray::number(at("2024-04-01 00:00:00").toSecsSinceEpoch()));
    EXPECT_EQ(start(at("2024-05-09 09:00:00"))->getCurDate(), "2024-04-01");
    for (const char* text : {"", "garbage", "0"}) {
        writeFile(dir.file("restime.txt"), text);
        EXPECT_EQ(start(at("2024-05-09 09:00:00"))->getCurDate(), "2024-05-09") << text;
        EXPECT_EQ(readFile(dir.file("restime.txt")), QByteArray::number(at("2024-05-09 08:00:00").toSecsSinceEpoch()));
    }
}

TEST_F(Statistics, DayRollsOverIntoTheStoredFolder)
{
    ResStatisticsParam* m = start(at("2024-05-09 07:30:00"));  // first day: 8 May 08:00 .. 9 May 08:00
    m->addRecord(0, 7, {true, true});
    m->addRecord(1, 7, {true, false});
    StatisticsClock::set(at("2024-05-09 07:59:59"));
    runStatisticsTimer(m);
    EXPECT_TRUE(storedDays().isEmpty());
    // Counted after the last save: it still goes with its day.
    m->addRecord(0, 7, {false, true});
    m->addRecord(1, 7, {true, true});

    StatisticsClock::set(at("2024-05-09 08:00:00"));
    QSignalSpy loads(m, &ResStatisticsParam::sigLoadFinish);
    runStatisticsTimer(m);
    ASSERT_EQ(storedDays(), QStringList{"2024-05-08.db"});
    const auto ended = stored("2024-05-08");
    EXPECT_EQ(ended["C0_D0"], StatisticsRow(hours({{7, 1}}), hours({{7, 1}})));
    EXPECT_EQ(ended["C1_D1"], StatisticsRow(hours({{7, 1}}), hours({{7, 1}})));
    EXPECT_EQ(ended["C8_D8"], StatisticsRow(hours(), hours({{7, 2}})));
    EXPECT_EQ(current()["C8_D8"], StatisticsRow(hours(), hours()));
    EXPECT_EQ(m->getCurDate(), "2024-05-09");
    EXPECT_EQ(readFile(dir.file("restime.txt")), QByteArray::number(at("2024-05-09 00:00:00").toSecsSinceEpoch()));
    EXPECT_EQ(m->liveCount.cameras[0].detects[0].ok, hours());
    EXPECT_EQ(m->liveCount.date, "2024-05-09");

    // Later days start at midnight and end with the first check after the next midnight.
    m->addRecord(0, 9, {true, true});
    StatisticsClock::set(at("2024-05-09 23:59:59"));
    runStatisticsTimer(m);
    EXPECT_EQ(storedDays().size(), 1);
    StatisticsClock::set(at("2024-05-10 00:00:30"));
    runStatisticsTimer(m);
    EXPECT_EQ(storedDays(), QStringList({"2024-05-08.db", "2024-05-09.db"}));
    EXPECT_EQ(stored("2024-05-09")["C0_D0"].first, hours({{9, 1}}));
    EXPECT_EQ(m->getCurDate(), "2024-05-10");
}

TEST_F(Statistics, ProgramOffForDaysStoresOneDayUnderItsOwnDate)
{
    writeFile(dir.file("restime.txt"), QByteArray::number(at("2024-05-05 00:00:00").toSecsSinceEpoch()));
    ASSERT_TRUE(setStatisticsRow(dir.file("ResStatistics.db"), "C8_D8", hoursText(hours({{20, 4}})), ""));
    ResStatisticsParam* m = start(at("2024-05-08 10:00:00"));
    EXPECT_EQ(m->liveCount.ok, hours({{20, 4}}));
    runStatisticsTimer(m);
    EXPECT_EQ(storedDays(), QStringList{"2024-05-05.db"});
    EXPECT_EQ(stored("2024-05-05")["C8_D8"].first, hours({{20, 4}}));
    EXPECT_EQ(m->getCurDate(), "2024-05-08");
}

TEST_F(Statistics, DayThatIsStoredAlreadyGetsTheCountsAddedRowByRow)
{
    // The clock was set back: 8 May is stored already, with counts of its own.
    const QString day = dir.file("ResStatistics/2024-05-08.db");
    ASSERT_TRUE(QFile::copy(dir.file("ResStatisticsNULL.db"), day));
    ASSERT_TRUE(setStatisticsRow(day, "C0_D0", hoursText(hours({{3, 5}, {9, 1}})), hoursText(hours({{9, 2}}))));
    ASSERT_TRUE(setStatisticsRow(day, "C5_D5", hoursText(hours({{1, 1}})), ""));
    writeFile(dir.file("restime.txt"), QByteArray::number(at("2024-05-08 00:00:00").toSecsSinceEpoch()));

    ResStatisticsParam* m = start(at("2024-05-08 09:00:00"));
    m->addRecord(0, 9, {true, true});
    m->addRecord(0, 9, {false, true});
    StatisticsClock::set(at("2024-05-09 00:01:00"));
    runStatisticsTimer(m);

    const auto rows = stored("2024-05-08");
    EXPECT_EQ(rows["C0_D0"], StatisticsRow(hours({{3, 5}, {9, 2}}), hours({{9, 3}})));
    EXPECT_EQ(rows["C1_D0"], StatisticsRow(hours({{9, 2}}), hours()));
    EXPECT_EQ(rows["C5_D5"].first, hours({{1, 1}}));
    EXPECT_EQ(rows.size(), 81);
    EXPECT_EQ(current()["C0_D0"], StatisticsRow(hours(), hours()));
    EXPECT_EQ(m->getCurDate(), "2024-05-09");

    // A clock set back before the day start rolls the day over too, and the day it gives is
    // 8 May again: at its end the counts are added into that file once more.
    m->addRecord(0, 1, {true, true});
    StatisticsClock::set(at("2024-05-08 23:00:00"));
    runStatisticsTimer(m);
    EXPECT_EQ(stored("2024-05-09")["C0_D0"].first, hours({{1, 1}}));
    EXPECT_EQ(m->getCurDate(), "2024-05-08");
    m->addRecord(0, 23, {true, true});
    StatisticsClock::set(at("2024-05-09 00:00:00"));
    runStatisticsTimer(m);
    EXPECT_EQ(storedDays(), QStringList({"2024-05-08.db", "2024-05-09.db"}));
    EXPECT_EQ(stored("2024-05-08")["C0_D0"].first, hours({{3, 5}, {9, 2}, {23, 1}}));
    EXPECT_EQ(stored("2024-05-09")["C0_D0"].first, hours({{1, 1}}));
}

TEST_F(Statistics, RecordCountedWhileTheDayRollsOverStaysWithTheEndedDay)
{
    writeFile(dir.file("restime.txt"), QByteArray::number(at("2024-05-09 00:00:00").toSecsSinceEpoch()));
    ResStatisticsParam* m = start(at("2024-05-09 23:59:00"));
    m->addRecord(0, 23, {true, true});
    StatisticsClock::set(at("2024-05-10 00:00:10"));
    // The database thread has rolled over; the GUI thread has not heard of it yet.
    runStatisticsTimer(m, false);
    EXPECT_EQ(stored("2024-05-09")["C0_D0"].first, hours({{23, 1}}));
    m->addRecord(0, 23, {true, false});
    m->addRecord(1, 23, {true, true});
    syncStatistics(m, false);
    EXPECT_EQ(stored("2024-05-09")["C0_D0"].first, hours({{23, 2}}));
    EXPECT_EQ(stored("2024-05-09")["C1_D0"], StatisticsRow(hours({{23, 1}}), hours({{23, 1}})));
    EXPECT_EQ(stored("2024-05-09")["C8_D8"].second, hours({{23, 1}}));

    // Now the new day reaches the model; its records go to the new day only.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m->liveCount.date, "2024-05-10");
    m->addRecord(0, 0, {true, true});
    runStatisticsTimer(m);
    EXPECT_EQ(current()["C0_D0"].first, hours({{0, 1}}));
    EXPECT_EQ(current()["C8_D8"].second, hours());
    EXPECT_EQ(stored("2024-05-09")["C0_D0"].first, hours({{23, 2}}));
}

TEST_F(Statistics, DayRollsOverOnlyOnceTheEndedDaysLastCountsAreSaved)
{
    writeFile(dir.file("restime.txt"), QByteArray::number(at("2024-05-09 00:00:00").toSecsSinceEpoch()));
    ResStatisticsParam* m = start(at("2024-05-09 23:58:00"));
    m->addRecord(0, 23, {true, true});
    runStatisticsTimer(m);
    m->addRecord(0, 23, {true, false});  // counted after the last save

    // For a while the file takes no save (its bytes are no database then).
    const QString file = dir.file("ResStatistics.db");
    const QByteArray whole = readFile(file);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(QByteArray(whole.size(), '\x5a')), whole.size());
    }
    StatisticsClock::set(at("2024-05-10 00:00:30"));
    runStatisticsTimer(m);
    EXPECT_TRUE(storedDays().isEmpty()) << "the day is not stored without its last counts";
    EXPECT_EQ(m->getCurDate(), "2024-05-09");

    // Writable again: the next minute saves the ended day whole and then rolls over.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(whole), whole.size());
    }
    StatisticsClock::set(at("2024-05-10 00:01:30"));
    runStatisticsTimer(m);
    ASSERT_EQ(storedDays(), QStringList{"2024-05-09.db"});
    EXPECT_EQ(stored("2024-05-09")["C0_D0"], StatisticsRow(hours({{23, 2}}), hours()));
    EXPECT_EQ(stored("2024-05-09")["C1_D0"], StatisticsRow(hours({{23, 1}}), hours({{23, 1}})));
    EXPECT_EQ(m->getCurDate(), "2024-05-10");
    EXPECT_EQ(current()["C0_D0"], StatisticsRow(hours(), hours()));
}

TEST_F(Statistics, StatisticsOffSavesNothingAndKeepsTheDay)
{
    ResStatisticsParam* m = start(at("2024-05-09 10:00:00"));
    para.useStatistics = 0;
    m->addRecord(0, 10, {true, true});
    StatisticsClock::set(at("2024-05-12 10:00:00"));
    runStatisticsTimer(m);
    EXPECT_EQ(current()["C0_D0"].first, hours());
    EXPECT_TRUE(storedDays().isEmpty());
    EXPECT_EQ(m->getCurDate(), "2024-05-09");
    m->setTimer(false);
    EXPECT_FALSE(m->timer->isActive());
}

TEST_F(Statistics, StoredDayIsLoadedForTheViewer)
{
    const QString day = dir.file("ResStatistics/2024-05-01.db");
    ASSERT_TRUE(QFile::copy(dir.file("ResStatisticsNULL.db"), day));
    // More than 24 numbers: the rest is ignored.
    ASSERT_TRUE(setStatisticsRow(day, "C8_D8", hoursText(hours({{2, 6}})) + "77 88", hoursText(hours({{14, 2}}))));
    ResStatisticsParam* m = start(at("2024-05-09 10:00:00"));
    m->addRecord(0, 10, {true, true});
    m->addRecord(1, 10, {true, true});
    QSignalSpy finished(m, &ResStatisticsParam::sigLoadFinish);

    m->slotUpdateRecord(1, day);
    syncStatistics(m);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_EQ(m->getRes(WholeDay, true, 8, 8), hours({{2, 6}}));
    EXPECT_EQ(m->getCount(MorningShift, true, 8, 8), 6);
    EXPECT_EQ(m->getCount(NightShift, false, 8, 8), 2);
    EXPECT_EQ(m->getCount(WholeDay, true, 0, 0), 0) << "a stored day never shows today's counts";

    // A record while a stored day is shown changes only today's counts.
    m->addRecord(0, 11, {true, true});
    m->addRecord(1, 11, {true, true});
    EXPECT_EQ(m->getCount(WholeDay, true, 8, 8), 6);

    // A file that is no statistics database shows zeros.
    writeFile(dir.file("ResStatistics/2024-04-30.db"), "not a database");
    for (const QString& path : {dir.file("ResStatistics/2024-04-30.db"), dir.file("ResStatistics/none.db")}) {
        m->slotUpdateRecord(2, path);
        syncStatistics(m);
        EXPECT_FALSE(finished.last()[0].toBool()) << qPrintable(path);
        EXPECT_EQ(m->getCount(WholeDay, true, 8, 8), 0);
    }

    // Today again: the live counts.
    m->slotUpdateRecord(0, QString());
    EXPECT_TRUE(finished.last()[0].toBool());
    EXPECT_EQ(m->getCount(WholeDay, true, 8, 8), 2);
    EXPECT_EQ(m->getCount(MorningShift, true, 1, 1), 2);
}

TEST_F(Statistics, MissingDatabaseIsMadeFromTheTemplateOrFromScratch)
{
    ASSERT_TRUE(QFile::remove(dir.file("ResStatistics.db")));
    ResStatisticsParam* m = start(at("2024-05-09 10:00:00"));
    EXPECT_EQ(current().size(), 81);
    EXPECT_TRUE(QString::fromUtf8(readFile(dir.file("commands.log"))).split('\n').contains("sync"));
    delete model;
    model = nullptr;

    // Without the template the table is made with every row, and counts are still kept.
    ASSERT_TRUE(QFile::remove(dir.file("ResStatistics.db")));
    ASSERT_TRUE(QFile::remove(dir.file("ResStatisticsNULL.db")));
    m = start(at("2024-05-09 10:00:00"));
    m->addRecord(0, 10, {true, true});
    runStatisticsTimer(m);
    EXPECT_EQ(current().size(), 81);
    EXPECT_EQ(current()["C1_D0"].first, hours({{10, 1}}));
    EXPECT_FALSE(QString::fromUtf8(readFile(dir.file("commands.log"))).contains("reboot"));
}

TEST(StatisticsRows, HoursTextAndParse)
{
    EXPECT_EQ(ResStatisticsDatabase::hoursText(hours({{0, 3}, {23, 12}})),
              "3 " + QString("0 ").repeated(22) + "12 ");
    const struct {
        const char* text;
        QList<int> parsed;
    } cases[] = {
        {"", hours()},
        {"1 2 3", hours({{0, 1}, {1, 2}, {2, 3}})},
        {"  4\t5\n6 ", hours({{0, 4}, {1, 5}, {2, 6}})},
        {"1 x 3", hours({{0, 1}})},
        {"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 9 10 11", hours({{23, 9}})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResStatisticsDatabase::parseHours(c.text), c.parsed) << c.text;
    EXPECT_EQ(ResStatisticsDatabase::rowName(3, 8), "C3_D8");
}

// A process that saves all the time and is killed at any moment leaves a whole database with
// every row from the same save.
TEST(StatisticsKill, KilledBetweenOrDuringSavesLeavesAWholeFile)
{
    ScratchDir dir;
    QString error;
    ASSERT_TRUE(writeApplicationDefaults(dir.path(), &error)) << qPrintable(error);
    const QString program = QCoreApplication::applicationFilePath();
    int lastSaved = 0;
    for (int round = 0; round < 6; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("STATISTICS_KILL_DIR", dir.path());
        env.insert("STATISTICS_KILL_FROM", QString::number(lastSaved + 1));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, QStringList());
        ASSERT_TRUE(child.waitForStarted(10000));
        // Let it save a different number of times in each round, then kill it without warning.
        const int wanted = lastSaved + 3 + round * 7;
        QByteArray progress;
        for (int i = 0; i < 2000 && progress.trimmed().toInt() < wanted; ++i) {
            QThread::msleep(10);
            progress = readFile(dir.file("progress"));
        }
        ASSERT_GE(progress.trimmed().toInt(), wanted) << "the child did not save";
        QThread::usleep(round * 1700);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        const int reported = readFile(dir.file("progress")).trimmed().toInt();

        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "killcheck");
        {
            db.setDatabaseName(dir.file("ResStatistics.db"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("PRAGMA integrity_check"));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString(), "ok") << "round " << round;
            q.finish();
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("killcheck");
        const auto rows = statisticsRows(dir.file("ResStatistics.db"));
        ASSERT_EQ(rows.size(), 81);
        const int saved = rows["C0_D0"].first[0];
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            EXPECT_EQ(it->first, hours({{0, saved}, {23, saved}})) << qPrintable(it.key()) << " round " << round;
            EXPECT_EQ(it->second, hours({{5, saved}})) << qPrintable(it.key()) << " round " << round;
        }
        // Every save that was reported as done is there; at most the one running was lost.
        EXPECT_GE(saved, reported) << "round " << round;
        EXPECT_LE(saved, reported + 1) << "round " << round;
        lastSaved = saved;
    }
}

// The child of StatisticsKill: saves records 1, 2, 3, ... (every unit with the save's number)
// until it is killed, noting each finished save in the file "progress".
int savingChild(const QString& folder)
{
    QDir::setCurrent(folder);
    WizardPara para;
    para.useStatistics = 1;
    gpWPara = &para;
    numCamera = 8;
    gDNum = 8;
    ResStatisticsDatabase database;
    for (int n = qEnvironmentVariableIntValue("STATISTICS_KILL_FROM");; ++n) {
        CountAllCamera record;
        ResStatisticsParam::initStuCountAllCamera(record);
        auto fill = [n](CountDetect& unit) {
            unit.ok = hours({{0, n}, {23, n}});
            unit.ng = hours({{5, n}});
        };
        fill(record);
        for (CountDetect& d : record.detects)
            fill(d);
        for (CountCamera& c : record.cameras) {
            fill(c);
            for (CountDetect& d : c.detects)
                fill(d);
        }
        if (!database.saveCount(record))
            return 1;
        QSaveFile progress("progress");
        progress.open(QIODevice::WriteOnly);
        progress.write(QByteArray::number(n));
        progress.commit();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FillTextTable();
    if (qEnvironmentVariableIsSet("STATISTICS_KILL_DIR"))
        return savingChild(qEnvironmentVariable("STATISTICS_KILL_DIR"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
