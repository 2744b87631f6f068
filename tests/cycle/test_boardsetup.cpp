// The I/O board's setup for the start (port, output contact types, output-3 mirror): read from a
// real PARAM.db without waiting and without changing it, else from the copy kept in the
// application directory, else the default parameters'; the kept copy's file.

#include "app/globals.h"
#include "app/paramdefaults.h"
#include "app/wizardpara.h"
#include "cycle/boardsetup.h"

#include "testmain.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Spells a setup out for the failure messages, so that a mismatch shows its values.
std::string describe(const BoardSetup& s)
{
    std::string text = "port " + std::to_string(s.port) + ", contacts";
    for (int c : s.contacts)
        text += " " + std::to_string(c);
    return text + ", mirror " + std::to_string(s.mirror);
}

// The parameters stored for the machine: output 0 a close contact, port 3, output 3 following
// output 0, NG ejector pulses (so the extra NG outputs are plain contacts whatever is stored for
// them), language 2.
bool storeMachineParameters(const QString& path)
{
    if (!writeDefaultParamDb(path))
        return false;
    return withDatabase(path, [](QSqlDatabase& db) {
        WizardPara p;
        p.outInitState[0] = 1;
        // Stored as close contacts on purpose: with NG ejector pulses on, the load has to ignore
        // them, and machineSetup() expects 0 for contacts 4 to 7.
        for (int i = 4; i < 8; ++i)
            p.outInitState[i] = 1;
        p.ngEjectorPulse = 1;
        p.comPort = 3;
        p.out4Use = 1;
        // Language 2 is stored while the test runs with gLan at 1, so a load that took over the
        // language would be noticed.
        return p.SaveToDatabase(db, 2);
    });
}

BoardSetup machineSetup()
{
    BoardSetup s;
    s.port = 3;
    s.contacts[0] = 1;
    s.mirror = 1;
    return s;
}

// Differs from machineSetup() in port, contacts and mirror, so a result shows which source it came
// from, and a mix of the two equals neither. Its contacts read 0 1 0 0 1 1 1 1.
BoardSetup keptSetup()
{
    BoardSetup s;
    s.port = 5;
    for (int i : {1, 4, 5, 6, 7})
        s.contacts[i] = 1;
    s.mirror = 2;
    return s;
}

// Every file of the folder with its bytes.
QMap<QString, QByteArray> folderContent(const QString& path)
{
    QMap<QString, QByteArray> files;
    const QDir dir(path);
    // Hidden files count too, so that a leftover of any name shows in the comparison.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readFile(dir.filePath(name)));
    return files;
}

TEST(BoardSetup, StartSetupFromTheParametersElseTheKeptCopyElseTheDefaults)
{
    enum Database { Readable, Held, Damaged, Missing, WithoutTable, WithoutContactRow };
    enum Copy { Kept, NoCopy, CutCopy };
    const BoardSetup startValues = [] {
        // The row of the port and contact types missing: the load keeps the start values for them
        // (and the derivation of the extra NG outputs), the other rows read.
        BoardSetup s;
        s.mirror = 1;
        return s;
    }();
    const struct {
        const char* what;
        Database database;
        Copy copy;
        BoardSetup::Source source;
        BoardSetup want;
    } cases[] = {
        {"readable, a stale copy kept", Readable, Kept, BoardSetup::Source::Parameters, machineSetup()},
        {"readable, no copy", Readable, NoCopy, BoardSetup::Source::Parameters, machineSetup()},
        {"held by another program", Held, Kept, BoardSetup::Source::Remembered, keptSetup()},
        {"damaged", Damaged, Kept, BoardSetup::Source::Remembered, keptSetup()},
        {"missing", Missing, Kept, BoardSetup::Source::Remembered, keptSetup()},
        {"without its table", WithoutTable, Kept, BoardSetup::Source::Remembered, keptSetup()},
        {"without the contact types' row", WithoutContactRow, Kept, BoardSetup::Source::Parameters, startValues},
        {"held, first start", Held, NoCopy, BoardSetup::Source::Defaults, BoardSetup::defaults()},
        {"held, the copy cut off", Held, CutCopy, BoardSetup::Source::Defaults, BoardSetup::defaults()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const QString db = dir.file("PARAM.db");
        const QString copy = dir.file("ioboard.ini");
        // Every case starts from a complete database, which the switch then spoils in one way.
        ASSERT_TRUE(storeMachineParameters(db));
        switch (c.database) {
        case Damaged:
            ASSERT_TRUE(damageDatabase(db));
            break;
        case Missing:
            ASSERT_TRUE(QFile::remove(db));
            break;
        case WithoutTable:
            // The file remains a valid database that opens; only the parameters are gone, so a
            // successful open alone must not count as read.
            ASSERT_TRUE(withDatabase(db, [](QSqlDatabase& d) { return QSqlQuery(d).exec("DROP TABLE sysparam"); }));
            break;
        case WithoutContactRow:
            ASSERT_TRUE(withDatabase(db, [](QSqlDatabase& d) {
                return QSqlQuery(d).exec("DELETE FROM sysparam WHERE name = 'system7'");
            }));
            break;
        case Readable:
        case Held:
            break;
        }
        // The cut copy is written whole here first and shortened below.
        if (c.copy != NoCopy) {
            ASSERT_TRUE(keptSetup().remember(copy));
        }
        if (c.copy == CutCopy) {
            const QByteArray whole = readFile(copy);
            // "contacts=" has 9 characters, so 12 keep "contacts=0 1": two contacts of the eight,
            // and nothing after them.
            ASSERT_TRUE(writeFile(copy, whole.left(whole.indexOf("contacts=") + 12)));
        }
        // Declared outside the if, so that the lock is still held while forStart reads.
        std::unique_ptr<LockHolder> lock;
        if (c.database == Held) {
            lock = std::make_unique<LockHolder>(db, -1);
            ASSERT_TRUE(lock->ok);
        }
        // Taken after the database and copy were prepared, so a difference at the end comes from
        // the reading.
        const QMap<QString, QByteArray> before = folderContent(dir.path());
        gLan = 1;

        // Starts as Parameters, so the cases that expect another source also show that forStart
        // sets it.
        BoardSetup::Source source = BoardSetup::Source::Parameters;
        const BoardSetup setup = BoardSetup::forStart(db, copy, &source);
        EXPECT_EQ(int(source), int(c.source));
        EXPECT_EQ(setup, c.want) << describe(setup);
        EXPECT_EQ(gLan, 1) << "the language stays the program's";
        lock.reset();
        // SQLite creates a missing file when it opens one for writing, which would show here as a
        // new PARAM.db. The stale copy must also stay as it was: forStart reads the parameters but
        // does not refresh it.
        EXPECT_EQ(folderContent(dir.path()), before) << "nothing written, inserted or created";
    }
}

TEST(BoardSetup, TheKeptCopyIsTakenOnlyWhole)
{
    ScratchDir dir;
    const QString file = dir.file("ioboard.ini");
    ASSERT_TRUE(keptSetup().remember(file));
    BoardSetup back;
    ASSERT_TRUE(BoardSetup::recall(file, &back));
    EXPECT_EQ(back, keptSetup()) << describe(back);

    const QByteArray whole = readFile(file);
    // Each text spoils the whole copy in one place. QByteArray::replace changes its object, hence
    // the temporary copies. Replacing "0 1" by "1" leaves seven contacts, and the last case is a
    // complete copy with one line too many.
    const struct {
        const char* what;
        QByteArray text;
    } broken[] = {
        {"empty", ""},
        {"no contacts", QByteArray(whole).replace("contacts=", "contacts_=")},
        {"seven contacts", QByteArray(whole).replace("contacts=0 1", "contacts=1")},
        {"a contact no number", QByteArray(whole).replace("contacts=0", "contacts=x")},
        {"no port", QByteArray(whole).replace("port=5", "")},
        {"a port beyond the ports", QByteArray(whole).replace("port=5", "port=101")},
        {"no mirror", QByteArray(whole).replace("mirror=2", "mirror=")},
        {"garbage line", whole + "\x5a\x5a\x5a\n"},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.what);
        ASSERT_TRUE(writeFile(file, b.text));
        // Every part differs from the kept copy, so a recall that stored some values before it
        // found the fault would be caught.
        BoardSetup setup = machineSetup();
        EXPECT_FALSE(BoardSetup::recall(file, &setup));
        EXPECT_EQ(setup, machineSetup()) << "left as it was";
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Qt loads its SQL drivers as plugins, which needs an application object, so the tests run
    // under a QCoreApplication.
    return runProgramTests<QCoreApplication>(argc, argv);
}
