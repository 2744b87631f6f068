// The system-parameter record and its storage in PARAM.db, sysadd.txt and name.txt, on real
// SQLite files in a scratch folder.
#include "app/commandrunner.h"
#include "app/databasestart.h"
#include "app/globals.h"
#include "app/paramdefaults.h"
#include "app/servicecode.h"
#include "app/wizardpara.h"
#include "testmain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace {

// Number of values each row holds, for the 22 rows made of numbers. "password" holds plain text
// and is left out, so writeZeroRows() adds it by hand to reach 23.
const QMap<QString, int>& rowCounts()
{
    // Built once and returned by reference, so the begin() and end() taken from two separate calls
    // belong to the same map.
    static const QMap<QString, int> counts = {
        {"trigInDelay", 8}, {"exposeTime", 4}, {"sharp", 4}, {"contrast", 4}, {"adjustPlus", 4},
        {"numFailDetect", 8}, {"numAllDetect", 8}, {"isPswUsed", 1}, {"system1", 9},
        {"system2", 18}, {"system3", 11}, {"system4", 3}, {"system5", 13}, {"system6", 12},
        {"system7", 20}, {"system8", 20}, {"system9", 20}, {"system10", 20}, {"system11", 20},
        {"system12", 20}, {"system13", 20}, {"system14", 20}};
    return counts;
}

// zeros(3) gives "0 0 0". There is no space at either end, so the text can be compared with a
// whole stored row.
QString zeros(int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << "0";
    return parts.join(' ');
}

// A scratch working directory with PARAM.db open on the connection "dbIn".
class ParamDbTest : public ::testing::Test
{
protected:
    // The working directory is moved into the scratch folder because PARAM.db, sysadd.txt,
    // name.txt and service.ini are opened by relative name.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        {
            // The handle lives only in this block; the connection stays registered under its name,
            // and the helpers fetch it from there.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
            db.setDatabaseName("PARAM.db");
            ASSERT_TRUE(db.open());
            exec("PRAGMA synchronous = OFF"); // scratch files: no need to wait for the disk
            // The name column has no unique constraint, so SQLite itself would accept two rows of
            // the same name.
            exec("CREATE TABLE sysparam(name TEXT, value TEXT)");
        }
        // These globals outlive a test. Without the reset, a language, a detection count or signal
        // names loaded by an earlier test would still be there.
        gLan = 0;
        gDNum = 0;
        for (QString& name : gaName)
            name.clear();
    }

    // Runs before the members are destroyed: the database is closed and the working directory left
    // before QTemporaryDir deletes the folder. The temporary handle is gone by the end of its
    // statement, as removeDatabase() needs no handle in use.
    void TearDown() override
    {
        QSqlDatabase::database("dbIn").close();
        QSqlDatabase::removeDatabase("dbIn");
        QDir::setCurrent(oldDir);
        gLan = 0;
    }

    // ASSERT_TRUE needs a void function and leaves only this helper. The calling test records the
    // failure but goes on.
    static void exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database("dbIn"));
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    // Replaces a row by deleting and inserting, so a name occurs once whether or not it was there
    // before. Name and value are bound, so quotes in them reach the table unchanged.
    static void putRow(const QString& name, const QString& value)
    {
        QSqlQuery q(QSqlDatabase::database("dbIn"));
        q.prepare("DELETE FROM sysparam WHERE name = ?");
        q.addBindValue(name);
        ASSERT_TRUE(q.exec());
        q.prepare("INSERT INTO sysparam(name, value) VALUES(?, ?)");
        q.addBindValue(name);
        q.addBindValue(value);
        ASSERT_TRUE(q.exec());
    }

    static void dropRow(const QString& name)
    {
        QSqlQuery q(QSqlDatabase::database("dbIn"));
        q.prepare("DELETE FROM sysparam WHERE name = ?");
        q.addBindValue(name);
        ASSERT_TRUE(q.exec());
    }

    // The stored value of a row, or a null text when the row is missing.
    static QString rowValue(const QString& name)
    {
        QSqlQuery q(QSqlDatabase::database("dbIn"));
        q.prepare("SELECT value FROM sysparam WHERE name = ?");
        q.addBindValue(name);
        // A failed query gives the null text too. Callers that must tell a missing row from an
        // empty value use isNull(), because a null QString compares equal to "".
        if (!q.exec() || !q.next())
            return QString();
        return q.value(0).toString();
    }

    static int rowCount()
    {
        QSqlQuery q(QSqlDatabase::database("dbIn"));
        // -1 can't be a row count, so a failed query never passes as an empty table.
        if (!q.exec("SELECT COUNT(*) FROM sysparam") || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    // All 23 rows, every value 0 and an empty password.
    static void writeZeroRows()
    {
        for (auto it = rowCounts().begin(); it != rowCounts().end(); ++it)
            putRow(it.key(), zeros(it.value()));
        putRow("password", "");
    }

    // Sets value number pos (0-based) of a stored row.
    static void setStored(const QString& row, int pos, int value)
    {
        // The row should exist already, normally from writeZeroRows(). A missing row splits into
        // one empty part, so position 0 would pass the check below and create a row with a single
        // value.
        QStringList parts = rowValue(row).split(' ');
        ASSERT_LT(pos, parts.size());
        parts[pos] = QString::number(value);
        putRow(row, parts.join(' '));
    }

    // Reads one value back as a number. A missing row, a position past the end and text that is no
    // number all read as 0.
    static int stored(const QString& row, int pos)
    {
        return rowValue(row).split(' ').value(pos).toInt();
    }

    QTemporaryDir dir;
    QString oldDir;
};

} // namespace

// Fields can be reached by name and by index, and both must mean the same memory. The rest of the
// tests rely on it when they check a named field's range by its index.
TEST(WizardParaRecord, StartValuesAndIndexAccess)
{
    WizardPara p;
    // 322 positions of four bytes make 1288 bytes. An added field or padding between fields would
    // change the size and could shift the indexes behind it.
    EXPECT_EQ(sizeof(WizardPara), size_t(322 * 4));
    for (int i = 0; i < WizardPara::kPositions; ++i) {
        // The four positions that don't start at 0. Index 204 and the pair 118 and 119 start at
        // the same values the range check falls back to, 2 and 5.
        const int expected = (i == 87) ? 1 : (i == 118 || i == 119) ? 5 : (i == 204) ? 2 : 0;
        EXPECT_EQ(p[i], expected) << "index " << i;
    }
    EXPECT_TRUE(p.passwordText().isEmpty());

    // Written by index and read by name, then the other way round. trigInDelay starts at index 40,
    // so its element 3 is 43; vMirror[7] at 318 puts the start of vMirror at 311.
    p[105] = 600;
    EXPECT_EQ(p.screenOffTime, 600);
    p.trigInDelay[3] = 17;
    EXPECT_EQ(p[40 + 3], 17);
    p.vMirror[7] = 1;
    EXPECT_EQ(p[318], 1);

    WizardPara copy = p;
    EXPECT_TRUE(copy == p);
    copy.setPasswordText("x");
    EXPECT_FALSE(copy == p); // the comparison sees the password too
}

// 99 characters are the longest text accepted. One more is refused as a whole, not cut to fit, and
// the password set before stays.
TEST(WizardParaRecord, PasswordMustFitTheField)
{
    WizardPara p;
    EXPECT_TRUE(p.setPasswordText(QString(99, 'a')));
    EXPECT_EQ(p.passwordText(), QString(99, 'a'));
    EXPECT_FALSE(p.setPasswordText(QString(100, 'b')));
    EXPECT_EQ(p.passwordText(), QString(99, 'a')); // unchanged
}

// With no row to read, the range check still runs over the start values. tempNum starts at 0,
// which is below its range, and so becomes 10; exposeTime[0] may be 0 and stays 0.
TEST_F(ParamDbTest, EmptyTableKeepsStartValuesAndCreatesTheLaterRows)
{
    WizardPara p;
    p.LoadDatafromFile();

    EXPECT_EQ(p.tempNum, 10);
    EXPECT_EQ(p.filterSize, 3);
    EXPECT_EQ(p.minArea, 100);
    EXPECT_EQ(p.minSpot, 3);
    EXPECT_EQ(p.shapeOffset, 8000);
    EXPECT_EQ(p.defectOn, 1); // at least one detection function
    EXPECT_EQ(p.exposeTime[0], 0);
    EXPECT_EQ(p.motionCorrect, 0);
    EXPECT_EQ(p.outInitState[2], 0); // the created rows count only from the next load
    // Machine type 0 is Standard, which has two detections.
    EXPECT_EQ(gDNum, 2);

    // Position 6 is outInitState[2]. It is created as 1, which the second load below reads back.
    EXPECT_EQ(rowValue("system7"), "0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0");
    for (const char* name : {"system8", "system9", "system10", "system11", "system12", "system13",
                             "system14"})
        EXPECT_EQ(rowValue(name), zeros(20)) << name;
    EXPECT_EQ(rowCount(), 8); // the first fifteen rows are not made up by the load

    // The second load finds the eight rows, system7 to system14, and adds none.
    WizardPara next;
    next.LoadDatafromFile();
    EXPECT_EQ(next.outInitState[2], 1);
    EXPECT_EQ(rowCount(), 8);
}

// One stored value and what the load makes of it: row and pos say where it is stored, index where
// it arrives in the record, expected what the record then holds.
struct ClampCase {
    const char* row;
    int pos;
    int stored;
    int index;
    int expected;
};

// A negative number compared as unsigned is huge, so one upper limit catches both ends: -1 becomes
// 4294967295, exceeds 10000, and exposeTime[0] falls back to 30. An out-of-range value gets the
// field's own default, not the nearest limit.
TEST_F(ParamDbTest, RangeCheckComparesAsUnsigned)
{
    // Most entries sit on or just past a limit: system2 position 17 keeps 100000000 and turns -1
    // into 60. Some differ: position 15 keeps 0 and 30 but turns 10 into 600, system1 position 3
    // turns 1 into -1, and system2 position 6 keeps -7 because it has no range check.
    // numFailDetect position 0 fills two indexes, 166 and 167, so it is listed for both.
    const ClampCase cases[] = {
        {"exposeTime", 0, -1, 0, 30},        {"exposeTime", 1, 10000, 1, 10000},
        {"system5", 0, 10001, 4, 30},        {"adjustPlus", 2, -5, 10, 32},
        {"sharp", 3, 10001, 19, 0},          {"contrast", 0, -1, 24, 50},
        {"numAllDetect", 7, 20000, 39, 70},  {"system8", 0, 1, 204, 2},
        {"system8", 0, 9, 204, 2},           {"system8", 0, 8, 204, 8},
        {"system1", 5, -1, 169, 0},          {"system1", 6, 10001, 110, 0},
        {"system4", 1, 0, 116, 3},           {"system4", 1, 100, 116, 100},
        {"system4", 2, 100001, 117, 100},    {"system9", 8, 11, 118, 5},
        {"system9", 9, -1, 119, 5},          {"system2", 1, 0, 102, 10},
        {"system2", 1, 101, 102, 10},        {"system2", 3, 20001, 103, 0},
        {"system1", 7, -1, 104, 0},          {"system2", 4, 10001, 111, 0},
        {"system2", 5, -2, 112, 0},          {"system1", 3, -1, 96, -1},
        {"system1", 3, 1, 96, -1},           {"system5", 9, 181, 176, 0},
        {"system5", 9, 180, 176, 180},       {"system3", 8, 10001, 108, 0},
        {"system3", 2, 5, 107, 0},           {"system2", 14, 0, 143, 8000},
        {"system2", 14, 8001, 143, 8000},    {"system2", 15, 10, 105, 600},
        {"system2", 15, 0, 105, 0},          {"system2", 15, 30, 105, 30},
        {"system2", 15, 10000, 105, 600},    {"system2", 16, 101, 106, 12},
        {"system2", 17, -1, 114, 60},        {"system2", 17, 100000000, 114, 100000000},
        {"system7", 0, 101, 158, 0},         {"system7", 0, 7, 158, 7},
        {"system2", 2, 0, 162, 3},           {"system2", 2, 101, 162, 3},
        {"system14", 19, 100000001, 177, 0}, {"system14", 19, 100000000, 177, 100000000},
        {"numFailDetect", 0, 7, 166, 0},     {"numFailDetect", 0, 7, 167, 0},
        {"numFailDetect", 0, -1, 166, 0},    {"system2", 6, -7, 121, -7},
    };
    for (const ClampCase& c : cases) {
        // All rows go back to 0 for each case, so that a value stored by the case before can't
        // affect this one.
        writeZeroRows();
        setStored(c.row, c.pos, c.stored);
        WizardPara p;
        p.LoadDatafromFile();
        EXPECT_EQ(p[c.index], c.expected)
            << c.row << "[" << c.pos << "] = " << c.stored << " into index " << c.index;
    }
}

// Languages 0 to 3 are valid; the values just outside, -1 and 4, give 0.
TEST_F(ParamDbTest, LanguageOutsideTheTableBecomesTheFirstColumn)
{
    for (int stored : {-1, 4}) {
        writeZeroRows();
        setStored("system2", 12, stored);
        WizardPara p;
        p.LoadDatafromFile();
        EXPECT_EQ(gLan, 0) << stored;
    }
    // SetUp() already left gLan at 0, so only this valid value shows that the load sets it at all.
    setStored("system2", 12, 3);
    WizardPara p;
    p.LoadDatafromFile();
    EXPECT_EQ(gLan, 3);
}

// A row that is too short differs from a missing one: its missing values are read as 0, while a
// missing row leaves the fields as they were.
TEST_F(ParamDbTest, ShortAndLongRows)
{
    writeZeroRows();
    QStringList seventeen;
    // One value fewer than the 18 of system2. The one left out is the last, inputTimeout, so the
    // 99 set below has to turn into 0.
    for (int i = 0; i < 17; ++i)
        seventeen << "1";
    putRow("system2", seventeen.join(' '));
    putRow("system4", "0 5 200 77 88"); // values beyond the count are ignored
    WizardPara p;
    p.inputTimeout = 99;
    p.LoadDatafromFile();
    EXPECT_EQ(p.inputTimeout, 0);
    EXPECT_EQ(p.screenOffTime, 600); // the stored 1 is clamped
    EXPECT_EQ(p.filterSize, 5);
    EXPECT_EQ(p.minArea, 200);
}

// The load leaves a missing early row missing; the save inserts it from the record. Two rows are
// dropped here, so the count goes from 21 back to 23.
TEST_F(ParamDbTest, MissingEarlyRowKeepsStartValueAndIsInsertedBySave)
{
    writeZeroRows();
    dropRow("sharp");
    dropRow("system3");
    WizardPara p;
    p.sharp[0] = 42; // before the load: a missing row leaves the fields alone
    p.LoadDatafromFile();
    EXPECT_EQ(p.sharp[0], 42);
    EXPECT_TRUE(rowValue("sharp").isNull()); // the load does not make these rows

    p.sharp[1] = 7;
    p.amplify = 3;
    ASSERT_TRUE(p.SaveDatatoFile());
    EXPECT_EQ(rowValue("sharp"), "42 7 0 0");
    EXPECT_EQ(stored("system3", 2), 3);
    EXPECT_EQ(rowCount(), 23);

    // A fresh record shows that the inserted rows can be loaded again, not just that they were
    // written.
    WizardPara back;
    back.LoadDatafromFile();
    EXPECT_EQ(back.sharp[1], 7);
    EXPECT_EQ(back.amplify, 3);
}

// Fields spread over the rows get values that differ from their start values, and whole rows are
// compared as text. A swapped position, a value too many or a stray space then shows up.
TEST_F(ParamDbTest, SaveWritesEveryRowInItsLayout)
{
    writeZeroRows();
    WizardPara p;
    p.trigInDelay[0] = 15;
    p.trigInDelay[7] = 3;
    p.exposeTime[5] = 1234;
    p.contrast[6] = 80;
    p.machineType = 2;
    p.machineTypeSet = 1; // the chosen type is what gets stored
    p.moldSelect = 2;
    p.autoShading = 1;
    p.similarityOn = 1;
    p.semiAuto = 1;
    p.motionCorrect = -1;
    p.okPicNum = 500;
    p.tempNum = 20;
    p.shapeOffset = 300;
    p.inputTimeout = 45;
    p.outInitState[2] = 1;
    p.outInitState[3] = 1;
    p.outInitState[7] = 1;
    p.reserved84 = 9;
    p.reserved203 = 8;
    p.whiteNumOn = 1;
    p.ioStepOut[0] = -1;
    p.ioSteps = 4;
    p.tempHigh[7] = 60;
    p.hMirror[0] = 1;
    p.separateSignal = 1;
    p.okMoldLimit = 50;
    p.shieldPin = 2;
    // The language is a global, not a field of the record, but it is stored with it, at position
    // 12 of system2.
    gLan = 1;
    ASSERT_TRUE(p.SaveDatatoFile());

    EXPECT_EQ(rowValue("trigInDelay"), "15 0 0 0 0 0 0 3");
    // Position 0 is 1 from machineTypeSet, not the 2 in machineType. Position 1 is moldSelect.
    EXPECT_EQ(rowValue("numFailDetect"), "1 2 0 1 0 0 0 1");
    EXPECT_EQ(rowValue("system1"), "1 0 0 -1 0 0 0 500 0");
    EXPECT_EQ(rowValue("system2"), "0 20 0 0 0 0 0 0 0 0 0 0 1 0 300 0 0 45");
    // The row "exposeTime" holds elements 0 to 3 and system5 goes on from element 4, so
    // exposeTime[5] lands at position 1.
    EXPECT_EQ(rowValue("system5"), "0 1234 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(rowValue("system6"), "0 0 0 0 0 0 80 0 0 0 0 0");
    // reserved203 and reserved84 appear as 8 at position 11 and 9 at position 18. Reserved fields
    // with a place of their own are written like the others.
    EXPECT_EQ(rowValue("system7"), "0 0 0 0 0 0 1 0 1 0 0 8 0 0 0 0 0 1 9 1");
    EXPECT_EQ(rowValue("system8"), "4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    // The -1 is ioStepOut[0]; the two 5s at positions 8 and 9 are start values this test didn't
    // touch.
    EXPECT_EQ(rowValue("system9"), "-1 0 0 0 0 0 0 0 5 5 0 0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(rowValue("system11"), "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 60 0 0 0 0");
    EXPECT_EQ(rowValue("system12"), "0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1");
    EXPECT_EQ(rowValue("system13"), "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2");
    EXPECT_EQ(rowValue("system14"), "0 0 50 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(rowCount(), 23);
}

// Pasted into the SQL text, the quote would end the literal and the rest would run as a statement;
// QString::arg() would take the %1 as a place marker. The password comes back unchanged only if it
// is passed as a bound value.
TEST_F(ParamDbTest, PasswordWithQuotesIsStoredVerbatim)
{
    writeZeroRows();
    const QString tricky = "it's \"ok\"'); DELETE FROM sysparam; --\\%1";
    WizardPara p;
    ASSERT_TRUE(p.setPasswordText(tricky));
    p.tempNum = 33;
    ASSERT_TRUE(p.SaveDatatoFile());
    EXPECT_EQ(rowValue("password"), tricky);
    EXPECT_EQ(rowCount(), 23);
    EXPECT_EQ(stored("system2", 1), 33); // the other rows are intact

    WizardPara back;
    back.LoadDatafromFile();
    EXPECT_EQ(back.passwordText(), tricky);
}

// The limit of setPasswordText() holds for stored text too: 100 bytes are ignored and the record
// keeps its password, 99 are taken.
TEST_F(ParamDbTest, StoredPasswordOfHundredBytesIsIgnored)
{
    writeZeroRows();
    putRow("password", QString(100, 'z'));
    WizardPara p;
    ASSERT_TRUE(p.setPasswordText("keep"));
    p.LoadDatafromFile();
    EXPECT_EQ(p.passwordText(), "keep");

    putRow("password", QString(99, 'y'));
    p.LoadDatafromFile();
    EXPECT_EQ(p.passwordText(), QString(99, 'y'));
}

// Positions without a field share the one field scratch. The load writes each of them into it in
// turn, and the save writes it out to all of them. The 8 from system13 is therefore overwritten by
// later positions, and the 5 from the end of system14 is what remains and spreads.
TEST_F(ParamDbTest, ScratchValueSpreadsOverEveryUnnamedPosition)
{
    writeZeroRows();
    setStored("system13", 0, 8);
    setStored("system14", 19, 5); // the last unnamed position loaded wins
    WizardPara p;
    p.LoadDatafromFile();
    EXPECT_EQ(p.scratch, 5);
    ASSERT_TRUE(p.SaveDatatoFile());

    // The unnamed positions of each row that has some. Positions of these rows not listed here
    // belong to a field and must still be 0 after the save.
    const QMap<QString, QList<int>> unnamed = {
        {"numFailDetect", {2, 4}},
        {"system1", {8}},
        {"system9", {13, 14, 15, 16, 17, 19}},
        {"system10", {16, 17, 18, 19}},
        {"system11", {16, 17, 18, 19}},
        {"system13", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18}},
        {"system14", {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    for (auto it = unnamed.begin(); it != unnamed.end(); ++it) {
        const QStringList values = rowValue(it.key()).split(' ');
        for (int i = 0; i < values.size(); ++i) {
            const int expected = it.value().contains(i) ? 5 : 0;
            EXPECT_EQ(values.at(i).toInt(), expected)
                << it.key().toStdString() << "[" << i << "] of " << rowValue(it.key()).toStdString();
        }
    }
    // Reserved positions with a row of their own keep their own value.
    EXPECT_EQ(stored("system3", 9), 0);
    // Position 11 of system7 is reserved203, which isn't part of the sharing.
    EXPECT_EQ(stored("system7", 11), 0);
}

// A save is one transaction: if one row is refused, the rows written before it go back to their
// old values as well.
TEST_F(ParamDbTest, FailedSaveIsReportedAndRolledBack)
{
    writeZeroRows();
    // The trigger fires on UPDATE only, so system5 has to exist already, which writeZeroRows()
    // sees to.
    exec("CREATE TRIGGER refuse BEFORE UPDATE ON sysparam WHEN NEW.name = 'system5' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    WizardPara p;
    p.trigInDelay[0] = 77; // written before system5 in the save
    EXPECT_FALSE(p.SaveDatatoFile());
    EXPECT_EQ(rowValue("trigInDelay"), zeros(8)); // nothing of the failed save remains

    // The same record saves once the trigger is gone, so the failed save left no transaction open
    // on the connection.
    exec("DROP TRIGGER refuse");
    EXPECT_TRUE(p.SaveDatatoFile());
    EXPECT_EQ(stored("trigInDelay", 0), 77);

    // Without the table no row can be written at all, and that is reported as false too.
    exec("DROP TABLE sysparam");
    EXPECT_FALSE(p.SaveDatatoFile());
}

// One line of the derivation table. The first five numbers are put into stored rows, the others
// are what the load must make of them. detect holds all four detections, but the last two are
// compared only when dNum is 4.
struct DeriveCase {
    int type, mold, prod, semi, ngEjector;
    int dNum;
    int detect[4];
    int firstStage; // -1: not touched
    int trig0, trig1;
    int out4to7; // -1: not touched
};

// The load works out detections, trigger inputs and output states from machine type, mould
// selection and a few switches. Each case stores the inputs, loads them, then runs the derivation
// a second time on a copy.
TEST_F(ParamDbTest, MachineTypeDerivation)
{
    // For the four-detection types, mould 0 uses detections 0 and 1, mould 1 uses 2 and 3, and the
    // higher selections use both pairs. Two-colour with mould 2 and prod 0 gives {0, 1, 0, 1}:
    // prod goes to the first of each pair, and the second is 1. Standard copies prod as it is, so
    // 7 stays 7, where Two-colour makes it 1.
    const DeriveCase cases[] = {
        // Standard
        {0, 0, 0, 0, 0, 2, {0, 1, 0, 0}, -1, 0, 0, 1},
        {0, 1, 1, 1, 0, 2, {1, 1, 0, 0}, -1, 0, 2, 1},
        {0, 0, 7, 0, 1, 2, {7, 1, 0, 0}, -1, 0, 0, 0}, // the stored value itself
        // Two-colour
        {1, 0, 7, 0, 0, 4, {1, 1, 0, 0}, 1, 0, 2, -1},
        {1, 0, 1, 1, 0, 4, {1, 1, 0, 0}, 1, 0, 2, -1},
        {1, 1, 1, 1, 0, 4, {0, 0, 1, 1}, 0, 0, 3, -1},
        {1, 2, 0, 0, 0, 4, {0, 1, 0, 1}, -1, 0, 255, -1},
        {1, 3, 1, 0, 0, 4, {1, 1, 1, 1}, -1, 0, 255, -1},
        {1, 9, 1, 0, 0, 4, {1, 1, 0, 0}, 1, 0, 2, -1},  // mould selection above 3 is 0
        {1, -1, 1, 0, 0, 4, {1, 1, 0, 0}, 1, 0, 2, -1}, // negative counts as above 3
        // Turntable
        {2, 0, 1, 0, 0, 4, {1, 1, 0, 0}, 1, 0, 0, -1},
        {2, 0, 1, 1, 0, 4, {1, 1, 0, 0}, 1, 0, 2, -1},
        {2, 1, 1, 0, 0, 4, {0, 0, 1, 1}, 0, 3, 3, -1},
        {2, 1, 1, 1, 0, 4, {0, 0, 1, 1}, 0, 3, 2, -1},
        {2, 2, 1, 0, 0, 4, {1, 1, 1, 1}, -1, 255, 255, -1},
        {2, 2, 0, 1, 0, 4, {0, 1, 0, 1}, -1, 255, 2, -1},
        // An unknown type is Standard
        {7, 1, 1, 0, 0, 2, {1, 1, 0, 0}, -1, 0, 0, 1},
    };
    for (const DeriveCase& c : cases) {
        writeZeroRows();
        setStored("numFailDetect", 0, c.type);
        setStored("numFailDetect", 1, c.mold);
        setStored("system1", 1, c.prod);
        setStored("system1", 0, c.semi);
        setStored("system2", 6, c.ngEjector);
        setStored("system7", 14, 9); // outInitState[4], left alone by the two-stage types
        WizardPara p;
        p.detectOn[2] = 5; // sentinels for the fields a type leaves alone
        p.detectOn[3] = 6;
        p.LoadDatafromFile();

        const std::string what = "type " + std::to_string(c.type) + " mould " +
                                 std::to_string(c.mold) + " prod " + std::to_string(c.prod) +
                                 " semi " + std::to_string(c.semi);
        EXPECT_EQ(gDNum, c.dNum) << what;
        EXPECT_EQ(p.detectOn[0], c.detect[0]) << what;
        EXPECT_EQ(p.detectOn[1], c.detect[1]) << what;
        // Each kind of type leaves alone what the other sets. With four detections outInitState[4]
        // keeps the stored 9; with two, detections 2 and 3 keep their sentinels and outputs 4 to 7
        // follow ngEjector, 0 giving 1 and 1 giving 0.
        if (c.dNum == 4) {
            EXPECT_EQ(p.detectOn[2], c.detect[2]) << what;
            EXPECT_EQ(p.detectOn[3], c.detect[3]) << what;
            EXPECT_EQ(p.outInitState[4], 9) << what;
        } else {
            EXPECT_EQ(p.detectOn[2], 5) << what;
            EXPECT_EQ(p.detectOn[3], 6) << what;
            for (int i = 4; i < 8; ++i)
                EXPECT_EQ(p.outInitState[i], c.out4to7) << what;
        }
        EXPECT_EQ(p.trigInput[0], c.trig0) << what;
        EXPECT_EQ(p.trigInput[1], c.trig1) << what;
        // No case expects -2, so a call that didn't write the stage would fail. The -1 in the
        // table must come from the call itself.
        int stage = -2;
        // A copy is derived again so that p still holds the first result to compare with.
        WizardPara again = p;
        again.DeriveMachineType(&stage);
        EXPECT_EQ(stage, c.firstStage) << what;
        EXPECT_TRUE(again == p) << what; // the derivation is stable
        EXPECT_EQ(p.reserved254[0], 4) << what;
    }
}

// paraGroup is kept in sysadd.txt, not in the database. If the file is missing, the load sets 0
// over the 9 and creates the file.
TEST_F(ParamDbTest, SysaddFile)
{
    writeZeroRows();
    {
        WizardPara p;
        p.paraGroup = 9;
        p.LoadDatafromFile();
        EXPECT_EQ(p.paraGroup, 0);
        QFile f("sysadd.txt");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("0")); // created without a line end

        p.paraGroup = 7;
        ASSERT_TRUE(p.SaveAddFile());
        // The handle opened before the save is used again from the start. It sees the new text
        // only if the save writes into the same file and doesn't put a new one in its place.
        f.seek(0);
        EXPECT_EQ(f.readAll(), QByteArray("7\n"));
    }
    // Leading spaces and the line end don't matter, text that is no number and an empty file give
    // 0, and a negative number is kept without a range check.
    const QPair<QByteArray, int> contents[] = {{"  12\n", 12}, {"abc", 0}, {"", 0}, {"-3", -3}};
    for (const auto& c : contents) {
        QFile f("sysadd.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.first);
        // Closed before the load, so that the bytes are in the file and not still in the write
        // buffer.
        f.close();
        WizardPara p;
        p.LoadDatafromFile();
        EXPECT_EQ(p.paraGroup, c.second) << c.first.constData();
    }
}

// Line n of name.txt names signal n. When the file exists it wins over the text table.
TEST_F(ParamDbTest, SignalNamesFromNameTxtOrTheTextTable)
{
    writeZeroRows();
    {
        QFile f("name.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Five lines for eight names: the carriage return is dropped, the blank line counts as an
        // empty name, so Clamp is number 4, and names past the end of the file are empty.
        f.write(QString("开模\r\nDoor\nEject\n\nClamp\n").toUtf8());
    }
    WizardPara p;
    p.LoadDatafromFile();
    EXPECT_EQ(gaName[0], QString("开模"));
    EXPECT_EQ(gaName[1], "Door");
    EXPECT_EQ(gaName[2], "Eject");
    EXPECT_EQ(gaName[3], "");
    EXPECT_EQ(gaName[4], "Clamp");
    EXPECT_EQ(gaName[5], "");
    EXPECT_EQ(gaName[7], "");

    // Without name.txt the names follow the machine type in the current language.
    ASSERT_TRUE(QFile::remove("name.txt"));
    // The text ids that the two machine types below use. Each gets its own number as text, so a
    // wrong id can be read straight from a failed comparison.
    const int ids[] = {301, 302, 303, 304, 305, 306, 307, 376, 377, 378, 379, 380, 381, 382};
    for (int id : ids)
        gaLanStr[id][1] = QString("T%1").arg(id);
    // Language 1 selects the column just filled, and type 2 is the turntable.
    setStored("system2", 12, 1);
    setStored("numFailDetect", 0, 2);
    p.LoadDatafromFile();
    const char* turntable[] = {"T379", "T380", "T381", "T382", "T378", "T306", "T307", "T304"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(gaName[i], turntable[i]) << i;

    setStored("numFailDetect", 0, 7); // becomes Standard
    p.LoadDatafromFile();
    const char* standard[] = {"T301", "T302", "T303", "T304", "T305", "T306", "T307", "T304"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(gaName[i], standard[i]) << i;
    // The text table is global and SetUp() doesn't reset it, so the filled texts are removed here.
    for (int id : ids)
        gaLanStr[id][1].clear();
}

// The second call finds the row and adds none. The quote in the name has to survive both the
// lookup and the insert.
TEST_F(ParamDbTest, SaveChkDBItemInsertsAMissingRowOnce)
{
    WizardPara p;
    p.SaveChkDBItem("it's new");
    p.SaveChkDBItem("it's new");
    EXPECT_EQ(rowValue("it's new"), "0");
    EXPECT_EQ(rowCount(), 1);
}

// The default databases hold what a fresh record holds, so loading them must give back an
// untouched WizardPara.
TEST_F(ParamDbTest, DefaultDatabasesAreMadeFromTheStartValues)
{
    QString error;
    ASSERT_TRUE(QDir().mkpath("paraGroup/default"));
    ASSERT_TRUE(writeDefaultParamDb("paraGroup/default/PARAM.db", &error)) << error.toStdString();
    ASSERT_TRUE(writeDefaultSnDb("paraGroup/default/SN.db", &error)) << error.toStdString();
    {
        // A connection of its own, so "dbIn" stays on the scratch PARAM.db. The block ends the
        // handle and its queries before removeDatabase().
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "checkdefault");
        db.setDatabaseName("paraGroup/default/PARAM.db");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM sysparam") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 23);
        ASSERT_TRUE(q.exec("SELECT value FROM sysparam WHERE name = 'system9'") && q.next());
        EXPECT_EQ(q.value(0).toString(), "0 0 0 0 0 0 0 0 5 5 0 0 0 0 0 0 0 0 0 0");
        for (int c = 0; c < 8; ++c)
            EXPECT_TRUE(q.exec(QString("SELECT COUNT(*) FROM cammer%1").arg(c))) << c;
        WizardPara loaded;
        // Unlike LoadDatafromFile(), this load applies no range check: tempNum comes back as the
        // stored 0, not as 10, or the comparison with a fresh record would fail.
        loaded.LoadFromDatabase(db);
        EXPECT_TRUE(loaded == WizardPara());
        db.close();

        // The same connection is pointed at the second file. A new name takes effect at the next
        // open(), hence the close() before it.
        db.setDatabaseName("paraGroup/default/SN.db");
        ASSERT_TRUE(db.open());
        QSqlQuery sn(db);
        for (int k = 0; k < 8; ++k) {
            ASSERT_TRUE(sn.exec(QString("SELECT value FROM sysparam WHERE name = 'serialNB%1'").arg(k)));
            ASSERT_TRUE(sn.next()) << k;
            EXPECT_EQ(sn.value(0).toString(), "0");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("checkdefault");
}

// PARAM.db is restored by copying the default file, but only after that copy has proved to be a
// usable database. With no good copy, PARAM.db must not be created.
TEST_F(ParamDbTest, MissingParamDbIsRestoredOnlyFromAGoodCopy)
{
    const QString log = dir.filePath("commands.log");
    // With this set, commands are recorded in the log and not run. The log's absence at the end
    // shows that prepare() started none.
    qputenv("MOULDMON_COMMAND_LOG", log.toLocal8Bit());
    QSqlDatabase::database("dbIn").close();
    ASSERT_TRUE(QFile::remove("PARAM.db"));
    const QString copy = defaultDbPath("PARAM.db");

    // No default copy, or a damaged one: nothing is copied, the operator is told which files.
    ASSERT_TRUE(QDir().mkpath("paraGroup/default"));
    // The null array stands for no file at all, "" for an empty file. The two compare equal, so
    // only isNull() tells them apart.
    for (const QByteArray& defaultCopy : {QByteArray(), QByteArray(""), QByteArray("not a database at all")}) {
        QFile::remove(copy);
        if (!defaultCopy.isNull()) {
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(defaultCopy);
        }
        const DatabaseStart start = DatabaseStart::prepare("PARAM.db", copy, paramDbTables(), 0);
        EXPECT_EQ(start.outcome, DatabaseStart::Outcome::Unusable) << defaultCopy.constData();
        EXPECT_EQ(start.damaged, QStringList({"PARAM.db", copy})) << defaultCopy.constData();
        EXPECT_FALSE(QFile::exists("PARAM.db")) << defaultCopy.constData();
    }

    ASSERT_TRUE(writeDefaultParamDb(copy));
    const DatabaseStart start = DatabaseStart::prepare("PARAM.db", copy, paramDbTables(), 0);
    EXPECT_EQ(start.outcome, DatabaseStart::Outcome::Restored);
    EXPECT_TRUE(start.notice().isEmpty());
    // A file that can't be opened gives a marker text, so a missing PARAM.db fails the comparison
    // visibly and doesn't look like an empty file.
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(bytes("PARAM.db"), bytes(copy));
    // Restarting is the caller's: nothing was run here.
    EXPECT_FALSE(QFile::exists(log));
    qunsetenv("MOULDMON_COMMAND_LOG");
}

TEST_F(ParamDbTest, ServiceCodeIsASettingWithTheOldDefault)
{
    const QDateTime at(QDate(2026, 3, 7), QTime(9, 41));
    EXPECT_EQ(serviceCode(0, at), "6284");
    EXPECT_EQ(serviceCode(1, at), "6284030709");
    {
        // QSettings writes its file at the latest when it is destroyed, so the block ends before
        // the code is read again.
        QSettings settings("./service.ini", QSettings::IniFormat);
        settings.setValue("service/code", "9911");
    }
    EXPECT_EQ(serviceCode(0, at), "9911");
    EXPECT_EQ(serviceCode(1, at), "9911030709");
}

// Qt's SQL drivers need an application object; QCoreApplication is the kind without a user
// interface.
int main(int argc, char** argv)
{
    return runQtTests<QCoreApplication>(argc, argv);
}
