// The machine-level actions of the settings window without widgets: parameter groups, software
// update and data export on plain folders (MOULDMON_USB_DIR stands for the stick), system
// actions through the command layer (MOULDMON_COMMAND_LOG records them). A stand-in host answers
// the questions and records what the window would have done.
#include "app/commandrunner.h"
#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "settings/dataexport.h"
#include "settings/filetree.h"
#include "settings/machineactions.h"
#include "settings/paragroupstore.h"
#include "settings/updatepackage.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QThread>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <deque>
#include <thread>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Stands in for the window in both directions: a test scripts what the user and the machine
// answer, and the calls land in one list. Because questions, messages and saves share that list, a
// test can compare the whole order of an action and not just what happened. findDisk and
// chooseTime leave no entry, so an action that probes for a disk or is cancelled in the time
// dialog shows nothing for that step.
class FakeHost : public MachineActions::Host
{
public:
    std::deque<bool> answers;        // answers to the questions, in order; missing: no
    QString disk;                    // what findDisk returns (after `missingDisks` empty probes)
    int missingDisks = 0;
    QString chosenFile;
    bool timeChosen = false;
    QDateTime time;
    QStringList events;              // "ask <text>", "tell <text>", "commit", "record <text>", ...
    // Runs inside commitAndSave, after "commit" is noted and before the result is returned, so it
    // sees the globals exactly as the action left them at the moment of saving.
    std::function<void()> onCommit;
    bool commitSaves = true;         // what commitAndSave returns

    bool ask(const QString& q) override
    {
        events << "ask " + q;
        // An exhausted queue means no, so an action that asks one question more than the test
        // scripted takes the declining path. The check must come before front(), which is
        // undefined on an empty deque.
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void tell(const QString& m) override { events << "tell " + m; }
    bool commitAndSave() override
    {
        events << "commit";
        if (onCommit)
            onCommit();
        return commitSaves;
    }
    void record(const QString& t) override { events << "record " + t; }
    void flushAll() override { events << "flush"; }
    void stopWatchdog() override { events << "watchdog"; }
    void stopCameras() override { events << "cameras"; }
    void exitProgram(int code) override { events << QString("exit %1").arg(code); }
    QString findDisk() override
    {
        // Each empty probe uses up one count. With missingDisks = 1 and a disk set, the first call
        // returns an empty string and the second the disk, as if the stick had been put in between
        // the two.
        if (missingDisks > 0) {
            --missingDisks;
            return {};
        }
        return disk;
    }
    QString chooseFile(const QString& from) override
    {
        events << "choose " + from;
        return chosenFile;
    }
    bool chooseTime(QDateTime* chosen) override
    {
        *chosen = time;
        return timeChosen;
    }
    void runWaiting(const std::function<void()>& job) override
    {
        // The job runs at once on the calling thread, so its results are complete when this
        // returns, and anything it records comes after "wait".
        events << "wait";
        job();
    }
};

// Looks the text up in the language set at the moment of the call. Where an action changes gLan,
// the expected text has to be taken from gaLanStr with a fixed language instead.
QString T(int id)
{
    return gaLanStr[id][gLan];
}

// Every file below root with its content, paths relative to root.
QMap<QString, QByteArray> tree(const QString& root)
{
    // The map keeps its keys sorted, so keys() can be compared with a literal list. The order is
    // by character code, which puts "PARAM.db" before "cammer11/...".
    QMap<QString, QByteArray> files;
    // Hidden files are included so that a leftover with a dot name is noticed. Folders themselves
    // are not listed: an empty folder left behind does not show here and needs a check of its own.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), readFile(path));
    }
    return files;
}

// Works on its own copy of the map, so the caller's snapshot stays whole. erase() hands back the
// next iterator, since the erased one may not be advanced any more.
QMap<QString, QByteArray> without(QMap<QString, QByteArray> files, const QString& prefix)
{
    for (auto it = files.begin(); it != files.end();)
        it = it.key().startsWith(prefix) ? files.erase(it) : std::next(it);
    return files;
}

// Runs work in a child process bound by the permission bits, as the program is on a machine
// whose files it may not all change: as the user "nobody" (everything below root given to it)
// when the tests run as root. Returns what work returned, or "<child failed>".
QByteArray unprivileged(const QString& root, const std::function<QByteArray()>& work)
{
    const uid_t nobody = 65534;
    // Root is not held back by permission bits, so a folder made read-only would still be changed
    // and the failure under test would not come about. Giving the files away first lets the child
    // own them and be bound by their mode.
    if (geteuid() == 0) {
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        // lchown changes a link itself and not what it points to, so nothing outside root gets a
        // new owner through a link.
        bool given = ::lchown(QFile::encodeName(root).constData(), nobody, nobody) == 0;
        while (it.hasNext())
            given = ::lchown(QFile::encodeName(it.next()).constData(), nobody, nobody) == 0 && given;
        if (!given)
            return "<child failed>";
    }
    int out[2];
    if (::pipe(out) != 0)
        return "<child failed>";
    // The child works on a copy of the parent's memory. Changes it makes to the host or to the
    // globals are lost with it; what comes back is the returned bytes through the pipe and
    // whatever was changed on disk.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        // The order matters: supplementary groups first, then the group, then the user. Once the
        // user id is given up, the process no longer has the right to change its groups. _exit
        // leaves without running the exit handlers inherited from the parent.
        if (geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
                               ::setresuid(nobody, nobody, nobody) != 0))
            ::_exit(2);
        const QByteArray result = work();
        // A short write counts as a failure (exit code 3), so a truncated result cannot be taken
        // for a complete one.
        const bool written = ::write(out[1], result.constData(), size_t(result.size())) == result.size();
        ::_exit(written ? 0 : 3);
    }
    ::close(out[1]);
    QByteArray result;
    char buffer[4096];
    ssize_t n;
    // The pipe is read to its end before waiting for the child; otherwise a result larger than the
    // pipe's buffer would leave the child blocked in write and the parent in waitpid. The end is
    // seen only once no write end is open, which is why the parent has closed its own. If fork
    // failed, the loop ends at once for the same reason.
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, int(n));
    ::close(out[0]);
    int status = 0;
    // A child that was killed, for example by a crash inside work, did not exit normally and is
    // reported like one that returned a nonzero code.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<child failed>";
    return result;
}

// Each test gets its own application directory, parameters, host and command log. The members
// depend on one another in the order they are declared: the log path comes from the directory, the
// environment variable from the log path, and the actions from the host. Reordering them would use
// members that are not built yet.
class MachineActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A static local, so the text table is filled once per process however many tests set up
        // the fixture.
        static const int filled = FillTextTable();
        ASSERT_GT(filled, 600);
        gLan = 1;
        // Folder names carry the camera number and then the point number. Two cameras with two
        // points make cammer11, cammer12, cammer21 and cammer22 the folders in use, while cammer31
        // lies outside the range and shows what the actions leave alone.
        numCamera = 2;
        gDNum = 2;
        // The globals outlive a single test, but live belongs to one fixture object. The pointer
        // therefore has to be set again in each SetUp, after live has been reset.
        live = WizardPara();
        gpWPara = &live;
        // The live application directory: two cameras with two points, a third camera's folder
        // that is not in use, the parameters and the raw frames.
        for (const char* f : {"cammer11/template0.bmp", "cammer12/template0.bmp", "cammer21/template0.bmp",
                              "cammer21/ignorepoint.bmp", "cammer22/template1.bmp", "cammer31/template0.bmp"})
            ASSERT_TRUE(writeFile(app.file(f), QByteArray("live ") + f));
        ASSERT_TRUE(writeFile(app.file("PARAM.db"), "live parameters"));
        ASSERT_TRUE(QDir().mkpath(app.file("paraGroup/default")));
        ASSERT_TRUE(writeFile(app.file("paraGroup/default/PARAM.db"), "factory parameters"));
    }

    QStringList commands() const
    {
        // Gives one entry per recorded command, in the order they ran. The log is not cleared
        // within a test, so a second action's commands follow those of the first. Empty parts are
        // skipped, so an empty log gives an empty list and not a list with one empty string.
        return QString::fromUtf8(readFile(log)).split('\n', Qt::SkipEmptyParts);
    }

    ScratchDir app;
    QString log = app.file("commands.log");
    ScopedEnv record{"MOULDMON_COMMAND_LOG", log.toUtf8()};
    WizardPara live;
    FakeHost host;
    MachineActions actions{host};
};

// ---- names ----

TEST(ParaGroupNames, RefusedNamesAndTheirTexts)
{
    // A text of 0 goes with an accepted name. "Default" is accepted because the reserved name is
    // compared with regard to case, and a dot is refused at the start of a name but allowed
    // inside, as in "mould-7_v1.2". Letters outside ASCII are accepted as well.
    const struct {
        const char* name;
        ParaGroupStore::NameCheck check;
        int text;
    } cases[] = {
        {"", ParaGroupStore::NameEmpty, 282},
        {"default", ParaGroupStore::NameDefault, 653},
        {"../x", ParaGroupStore::NameRefused, 690},
        {"a;b", ParaGroupStore::NameRefused, 690},
        {"a/b", ParaGroupStore::NameRefused, 690},
        {"..", ParaGroupStore::NameRefused, 690},
        {".hidden", ParaGroupStore::NameRefused, 690},
        {"a b", ParaGroupStore::NameRefused, 690},
        {"$(reboot)", ParaGroupStore::NameRefused, 690},
        {"a*", ParaGroupStore::NameRefused, 690},
        {"Default", ParaGroupStore::NameOk, 0},
        {"mould-7_v1.2", ParaGroupStore::NameOk, 0},
        {"模具一", ParaGroupStore::NameOk, 0},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(ParaGroupStore::checkName(name), c.check) << c.name;
        EXPECT_EQ(ParaGroupStore::refusalText(ParaGroupStore::checkName(name)), c.text) << c.name;
    }
    // The length limit is inclusive: 64 characters pass, 65 do not.
    EXPECT_EQ(ParaGroupStore::checkName(QString(64, 'a')), ParaGroupStore::NameOk);
    EXPECT_EQ(ParaGroupStore::checkName(QString(65, 'a')), ParaGroupStore::NameRefused);
}

// ---- backup ----

TEST_F(MachineActionsTest, BackupCopiesTheCameraFoldersInUseAndParamDbAndBecomesCurrent)
{
    ASSERT_TRUE(QDir().mkpath(app.file("paraGroup/alpha")));
    // One yes is enough because "beta" is not in the list of groups passed in, so the question
    // about overwriting is not asked. A second question would find the queue empty and make the
    // backup return -1.
    host.answers = {true};
    // The result is the place of the new group in the sorted list: alpha is 0, beta is 1. The same
    // number goes into live.paraGroup and sysadd.txt, so the three have to agree.
    EXPECT_EQ(actions.backupGroup("beta", {"alpha"}), 1);
    EXPECT_EQ(host.events, QStringList({"ask " + T(283), "commit"}));

    const QMap<QString, QByteArray> group = tree(app.file("paraGroup/beta"));
    // The folder cammer31 is missing from the group because only the folders within numCamera and
    // gDNum are copied. The text in each file names its source path, so a file that landed in the
    // wrong folder would be noticed.
    EXPECT_EQ(group.keys(), QStringList({"PARAM.db", "cammer11/template0.bmp", "cammer12/template0.bmp",
                                          "cammer21/ignorepoint.bmp", "cammer21/template0.bmp",
                                          "cammer22/template1.bmp"}));
    EXPECT_EQ(group.value("cammer21/ignorepoint.bmp"), "live cammer21/ignorepoint.bmp");
    EXPECT_EQ(group.value("PARAM.db"), "live parameters");
    EXPECT_EQ(live.paraGroup, 1);
    EXPECT_EQ(readFile(app.file("sysadd.txt")), "1\n");
    EXPECT_EQ(ParaGroupStore().groups(), QStringList({"alpha", "beta"}));
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(MachineActionsTest, BackupOverAListedGroupAsksAndReplacesItWhole)
{
    // This file exists only in the old group. If the backup were merged into the group instead of
    // replacing it, the file would still be there afterwards.
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/only-old.txt"), "old"));
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/PARAM.db"), "old parameters"));

    host.answers = {true, false};  // declined: the commit has happened, the group stays
    EXPECT_EQ(actions.backupGroup("alpha", {"alpha"}), -1);
    EXPECT_EQ(host.events, QStringList({"ask " + T(283), "commit", "ask " + T(284)}));
    EXPECT_EQ(readFile(app.file("paraGroup/alpha/PARAM.db")), "old parameters");

    host.events.clear();
    // The first yes is for the backup itself, the second for overwriting the listed group.
    host.answers = {true, true};
    EXPECT_EQ(actions.backupGroup("alpha", {"alpha"}), 0);
    EXPECT_FALSE(QFile::exists(app.file("paraGroup/alpha/only-old.txt")));
    EXPECT_EQ(readFile(app.file("paraGroup/alpha/PARAM.db")), "live parameters");
    // No staging folder is left behind.
    EXPECT_EQ(QDir(app.file("paraGroup")).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"alpha", "default"}));
}

TEST_F(MachineActionsTest, ANameDifferingInCaseIsAGroupOfItsOwn)
{
    ASSERT_TRUE(writeFile(app.file("paraGroup/Mould/PARAM.db"), "x"));
    // Only one yes is given. If "mould" were matched against "Mould" without regard to case, the
    // overwrite question would be declined and the result would be -1. Upper case sorts first,
    // which makes the new group number 1.
    host.answers = {true};
    EXPECT_EQ(actions.backupGroup("mould", {"Mould"}), 1);
    EXPECT_EQ(ParaGroupStore().groups(), QStringList({"Mould", "mould"}));
}

TEST_F(MachineActionsTest, RefusedNamesChangeNothingOutsideTheMessage)
{
    // Seen from paraGroup, the name "../x" leads to this folder, which really exists. A path built
    // from the name without a check would therefore find something to replace or delete.
    ASSERT_TRUE(writeFile(app.file("x/keep.txt"), "outside"));
    const auto before = tree(app.path());
    for (const char* name : {"", "default", "../x", "a;b", "../../etc", "x/..", "a b"}) {
        host.events.clear();
        // More answers are ready than should be used. The name is checked before the first
        // question and before the commit, so the event list holds nothing but the three refusals,
        // one for each action.
        host.answers = {true, true, true};
        EXPECT_EQ(actions.backupGroup(name, {"x"}), -1) << name;
        EXPECT_FALSE(actions.restoreGroup(name, 0)) << name;
        EXPECT_FALSE(actions.deleteGroup(name)) << name;
        const QString refusal = "tell " + T(ParaGroupStore::refusalText(ParaGroupStore::checkName(name)));
        EXPECT_EQ(host.events, QStringList({refusal, refusal, refusal})) << name;
    }
    EXPECT_EQ(tree(app.path()), before);
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(MachineActionsTest, NoBackupWhenTheParametersCouldNotBeSaved)
{
    host.answers = {true, true};
    // The live PARAM.db is what a backup copies, so a failed save has to end it: the group would
    // otherwise hold outdated parameters. "beta" is passed as a listed group, yet the overwrite
    // question does not appear, which places the save before that question.
    host.commitSaves = false;
    EXPECT_EQ(actions.backupGroup("beta", {"beta"}), -1);
    EXPECT_EQ(host.events, QStringList({"ask " + T(283), "commit", "tell " + T(723)}));
    EXPECT_FALSE(QFileInfo::exists(app.file("paraGroup/beta")));
    EXPECT_FALSE(QFile::exists(app.file("sysadd.txt")));
}

TEST_F(MachineActionsTest, AFailedBackupKeepsTheOldGroup)
{
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/PARAM.db"), "old parameters"));
    // Without the live PARAM.db the copy fails although both questions were answered with yes. The
    // old group must come through complete, with no camera folder of the new copy mixed in, and
    // sysadd.txt must not name a group that was not written.
    ASSERT_TRUE(QFile::remove(app.file("PARAM.db")));
    host.answers = {true, true};
    EXPECT_EQ(actions.backupGroup("alpha", {"alpha"}), -1);
    EXPECT_EQ(host.events.last(), "tell " + T(691));
    EXPECT_EQ(tree(app.file("paraGroup/alpha")).keys(), QStringList({"PARAM.db"}));
    EXPECT_EQ(readFile(app.file("paraGroup/alpha/PARAM.db")), "old parameters");
    EXPECT_FALSE(QFile::exists(app.file("sysadd.txt")));
}

// ---- restore, delete, factory reset ----

TEST_F(MachineActionsTest, RestorePutsTheGroupInPlaceOfTheLiveFilesAndReboots)
{
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/PARAM.db"), "group parameters"));
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/cammer11/template0.bmp"), "group t0"));
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/cammer21/template3.bmp"), "group t3"));
    host.answers = {true};
    // The second argument is the number of the group in the list. It is not derived from the name
    // but written to sysadd.txt as passed, here "0".
    EXPECT_TRUE(actions.restoreGroup("alpha", 0));

    EXPECT_EQ(readFile(app.file("PARAM.db")), "group parameters");
    // The stored groups and the command log lie inside the application directory too; they are
    // taken out so that the list shows the live files alone.
    const auto files = without(without(tree(app.path()), "paraGroup/"), "commands.log");
    // Folders of cameras in use are replaced whole. The group has no cammer12 and no cammer22, so
    // the live ones are gone, and cammer21 holds only template3.bmp without its former
    // template0.bmp and ignorepoint.bmp. The folder cammer31 is not in use and stays.
    EXPECT_EQ(files.keys(), QStringList({"PARAM.db", "cammer11/template0.bmp", "cammer21/template3.bmp",
                                          "cammer31/template0.bmp", "sysadd.txt"}));
    EXPECT_EQ(files.value("cammer11/template0.bmp"), "group t0");
    EXPECT_EQ(readFile(app.file("sysadd.txt")), "0\n");
    EXPECT_EQ(host.events, QStringList({"ask " + T(285), "record Restore the parameter group to alpha", "flush"}));
    // sync comes before reboot so that the files just put in place have been handed to the disk
    // before the machine restarts.
    EXPECT_EQ(commands(), QStringList({"sync", "reboot"}));
}

TEST_F(MachineActionsTest, RestoreTakesWhatABackupWritesAndMergesFoldersOfOtherCameras)
{
    // The group of a three-camera set-up, with files a backup never writes.
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/PARAM.db"), "group parameters"));
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/cammer11/template0.bmp"), "group t0"));
    // Camera 3 is not in use here, so its folder is merged and not replaced: template5.bmp from
    // the group ends up next to the live template0.bmp.
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/cammer31/template5.bmp"), "group camera 3 t5"));
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/notes.txt"), "notes"));
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/log/today.txt"), "log"));
    // The same path exists in the group and in the live directory with different contents. The
    // live content has to win, because log/ is not among the things a backup writes.
    ASSERT_TRUE(writeFile(app.file("log/today.txt"), "live log"));
    host.answers = {true};
    EXPECT_TRUE(actions.restoreGroup("alpha", 0));

    const auto files = without(without(tree(app.path()), "paraGroup/"), "commands.log");
    EXPECT_EQ(files.keys(), QStringList({"PARAM.db", "cammer11/template0.bmp", "cammer31/template0.bmp",
                                          "cammer31/template5.bmp", "log/today.txt", "sysadd.txt"}));
    EXPECT_EQ(files.value("PARAM.db"), "group parameters");
    EXPECT_EQ(files.value("cammer31/template0.bmp"), "live cammer31/template0.bmp");
    EXPECT_EQ(files.value("cammer31/template5.bmp"), "group camera 3 t5");
    EXPECT_EQ(files.value("log/today.txt"), "live log");
    EXPECT_EQ(commands(), QStringList({"sync", "reboot"}));
}

TEST_F(MachineActionsTest, ARestoreThatFailsPutsBackWhatItChanged)
{
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/PARAM.db"), "group parameters"));
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/cammer11/template0.bmp"), "group t0"));
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/cammer21/template3.bmp"), "group t3"));
    // The live folder of camera 2 cannot be moved (nor emptied): the restore fails halfway.
    ASSERT_TRUE(QFile::setPermissions(app.file("cammer21"), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // The snapshot is taken after the permissions are changed and before the child runs, so it is
    // the state the failed restore has to return to.
    const auto before = tree(app.path());
    host.answers = {true};
    // The action runs in the child, so the parent's host.events stays empty. The outcome and the
    // events therefore travel back together as text, while the files and the command log can be
    // checked from the parent.
    const QByteArray events = unprivileged(app.path(), [&] {
        const bool restored = actions.restoreGroup("alpha", 0);
        return QByteArray(restored ? "restored\n" : "refused\n") + host.events.join('\n').toUtf8();
    });
    EXPECT_EQ(events, ("refused\nask " + T(285) + "\ntell " + T(691)).toUtf8());
    EXPECT_EQ(tree(app.path()), before);
    // The tree comparison does not see empty folders, so the restore's own working folder is
    // looked for by name, hidden entries included.
    EXPECT_EQ(QDir(app.path()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).filter("paraGroupRestore"),
              QStringList());
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(MachineActionsTest, RestoreDeclinedOrWithoutParamDbChangesNothing)
{
    // This group has a camera folder but no PARAM.db. It is refused with text 691 even after a
    // yes, since restoring it would leave the machine without matching parameters.
    ASSERT_TRUE(writeFile(app.file("paraGroup/empty/cammer11/template0.bmp"), "group t0"));
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/PARAM.db"), "group parameters"));
    const auto before = tree(app.path());
    host.answers = {false};
    EXPECT_FALSE(actions.restoreGroup("alpha", 0));
    host.answers = {true};
    EXPECT_FALSE(actions.restoreGroup("empty", 1));
    EXPECT_EQ(host.events.last(), "tell " + T(691));
    host.answers = {true};
    EXPECT_FALSE(actions.restoreGroup("missing", 1));
    EXPECT_EQ(tree(app.path()), before);
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(MachineActionsTest, DeleteRemovesTheGroupOnlyWhenConfirmed)
{
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/PARAM.db"), "group parameters"));
    // Deleting a group does not touch the stored number of the current group; the 3 has to be
    // there unchanged at the end.
    ASSERT_TRUE(writeFile(app.file("sysadd.txt"), "3\n"));
    host.answers = {false};
    EXPECT_FALSE(actions.deleteGroup("alpha"));
    EXPECT_TRUE(QFile::exists(app.file("paraGroup/alpha/PARAM.db")));
    host.answers = {true};
    EXPECT_TRUE(actions.deleteGroup("alpha"));
    EXPECT_FALSE(QFileInfo::exists(app.file("paraGroup/alpha")));
    EXPECT_TRUE(QFileInfo::exists(app.file("paraGroup/default/PARAM.db")));
    EXPECT_EQ(readFile(app.file("sysadd.txt")), "3\n");
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(MachineActionsTest, AFailedDeleteIsTold)
{
    ASSERT_TRUE(writeFile(app.file("paraGroup/alpha/PARAM.db"), "group parameters"));
    // The store takes no removal of its folders.
    ASSERT_TRUE(QFile::setPermissions(app.file("paraGroup"), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    host.answers = {true};
    const QByteArray events = unprivileged(app.path(), [&] {
        const bool deleted = actions.deleteGroup("alpha");
        return QByteArray(deleted ? "deleted\n" : "kept\n") + host.events.join('\n').toUtf8();
    });
    EXPECT_EQ(events, ("kept\nask " + T(287) + "\ntell " + T(722)).toUtf8());
    EXPECT_TRUE(QFileInfo(app.file("paraGroup/alpha")).isDir());
}

TEST_F(MachineActionsTest, FactoryResetStagesTheClearingPackageAndReboots)
{
    host.answers = {true};
    // With no clearing package in the default group, the action still asks first and then tells
    // text 692. Nothing is staged and no reboot follows, so the machine stays as it is.
    actions.restoreFactorySet();
    EXPECT_EQ(host.events, QStringList({"ask " + T(551) + "?", "tell " + T(692)}));
    EXPECT_FALSE(QFile::exists(app.file("newupdate.tar.gz")));
    EXPECT_TRUE(commands().isEmpty());

    ASSERT_TRUE(writeFile(app.file("paraGroup/default/20clearsh.tar.gz"), "clearing package"));
    host.events.clear();
    host.answers = {false};
    actions.restoreFactorySet();
    EXPECT_FALSE(QFile::exists(app.file("newupdate.tar.gz")));
    host.answers = {true};
    actions.restoreFactorySet();
    // The package is staged under the same name a chosen .tar.gz update gets, newupdate.tar.gz in
    // the application directory.
    EXPECT_EQ(readFile(app.file("newupdate.tar.gz")), "clearing package");
    EXPECT_EQ(commands(), QStringList({"sync", "reboot"}));
}

// ---- software update ----

TEST(UpdatePackageNames, TargetFollowsTheFirstMatchingSuffix)
{
    // The comparison respects case, so ".TAR.GZ" is not recognised. Only the last part of the path
    // counts: a trailing slash is ignored, but "x.tar.gz/y.bin" gives nothing. In "a.rar.zip" the
    // .rar wins although the name ends in .zip. An empty target means a kind that cannot be
    // installed.
    const struct {
        const char* chosen;
        const char* target;
    } cases[] = {
        {"/mnt/V18_new.tar.gz", "newupdate.tar.gz"}, {"/mnt/pkg.tar.xz", "newupdate.tar.xz"},
        {"/mnt/a.rar.zip", "newupdate.rar"},         {"/mnt/b.zip", "newupdate.zip"},
        {"/mnt/dir.zip/", "newupdate.zip"},          {"/mnt/c.TAR.GZ", ""},
        {"/mnt/readme.txt", ""},                     {"/mnt/x.tar.gz/y.bin", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdatePackage::targetName(c.chosen), QString(c.target)) << c.chosen;
}

TEST_F(MachineActionsTest, UpdateCopiesThePackageAndTheSystemFilesAndReboots)
{
    ScratchDir usb;
    QDir::setCurrent(app.path());
    ASSERT_TRUE(writeFile(usb.file("V18_new.tar.gz"), "package bytes"));
    ASSERT_TRUE(writeFile(app.file("user@example.com"), "[Service]"));
    ASSERT_TRUE(writeFile(app.file("passwd"), "root:x:0:0"));
    host.disk = usb.path();
    // The first probe finds no disk, so the action asks text 320 and probes again after a yes.
    // That uses the first answer; the second is for the question about the chosen package.
    host.missingDisks = 1;
    host.chosenFile = usb.file("V18_new.tar.gz");
    host.answers = {true, true};
    actions.updateApp();

    EXPECT_EQ(readFile(app.file("newupdate.tar.gz")), "package bytes");
    // The watchdog is stopped before the copy starts behind the waiting dialog, so a long copy
    // does not run with it active.
    EXPECT_EQ(host.events, QStringList({"ask " + T(320), "tell " + T(668), "choose " + usb.path(), "ask " + T(323),
                                        "watchdog", "wait", "flush"}));
    const QString dir = QDir(app.path()).absolutePath();
    // The two system files are copied by commands with absolute source paths, and both come before
    // sync and reboot.
    EXPECT_EQ(commands(), QStringList({"cp -f " + dir + "/user@example.com /etc/systemd/system/getty.target.wants/",
                                       "cp -f " + dir + "/passwd /etc/passwd", "sync", "reboot"}));
}

TEST_F(MachineActionsTest, UpdateWithoutBothSystemFilesCopiesNeither)
{
    ScratchDir usb;
    QDir::setCurrent(app.path());
    ASSERT_TRUE(writeFile(usb.file("pkg.zip"), "zip bytes"));
    // Only one of the two system files is there, so neither is copied, and the update itself goes
    // on. A single yes suffices because the disk is found at the first probe and text 320 is not
    // asked.
    ASSERT_TRUE(writeFile(app.file("passwd"), "root:x:0:0"));
    host.disk = usb.path();
    host.chosenFile = usb.file("pkg.zip");
    host.answers = {true};
    actions.updateApp();
    EXPECT_EQ(readFile(app.file("newupdate.zip")), "zip bytes");
    EXPECT_EQ(commands(), QStringList({"sync", "reboot"}));
}

TEST_F(MachineActionsTest, UpdateStopsQuietlyOrReportsAFailedCopy)
{
    ScratchDir usb;
    QDir::setCurrent(app.path());
    ASSERT_TRUE(writeFile(usb.file("notes.txt"), "text"));
    host.disk = usb.path();

    // No disk and the question declined: nothing else.
    host.missingDisks = 1;
    host.answers = {false};
    actions.updateApp();
    EXPECT_EQ(host.events, QStringList({"ask " + T(320)}));

    // A file of no known kind stops after the question.
    host.events.clear();
    host.chosenFile = usb.file("notes.txt");
    host.answers = {true};
    actions.updateApp();
    // Ending at "watchdog" shows that neither the waiting dialog nor a message followed: the
    // unknown kind is noticed after the watchdog has been stopped and before any copy.
    EXPECT_EQ(host.events.last(), "watchdog");

    // A package that cannot be read: reported, no reboot.
    host.events.clear();
    // The suffix is a known one, so the action gets as far as the copy, which then fails because
    // the file does not exist.
    host.chosenFile = usb.file("gone.tar.gz");
    host.answers = {true};
    actions.updateApp();
    EXPECT_EQ(host.events.last(), "tell " + T(693));

    // A path of two characters is no choice.
    host.events.clear();
    host.chosenFile = "/a";
    actions.updateApp();
    // The question about the package does not follow, so the length of the path is checked before
    // anything is asked.
    EXPECT_EQ(host.events.last(), "choose " + usb.path());

    EXPECT_FALSE(QFile::exists(app.file("newupdate.tar.gz")));
    EXPECT_TRUE(commands().isEmpty());
}

// ---- data export ----

class DataExportTest : public MachineActionsTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: it fills the text table and creates the live files and
        // parameters that the export copies.
        MachineActionsTest::SetUp();
        QDir::setCurrent(app.path());
        for (const char* f : {"originalimage/cammer11/1.bmp", "originalimage/cammer11/2.bmp",
                              "originalimage/cammer22/1.bmp", "originalimage/cammer31/1.bmp", "RECORD/2026-01-01.db"})
            ASSERT_TRUE(writeFile(app.file(f), f));
    }
    ScratchDir usb;
    // A fixed time makes the name of the export folder predictable: it becomes
    // 2026-03-04_05.06.07, and a time one second later gives a folder of its own.
    const QDateTime when{QDate(2026, 3, 4), QTime(5, 6, 7)};
    const QString name = QFileInfo(app.path()).fileName();
};

TEST_F(DataExportTest, TheApplicationDirectoryLandsOnTheDiskAndTheRawFramesAreCleared)
{
    // The snapshot has to be taken before the export, which empties the frame folders. The command
    // log does not exist yet at this point and is first written by the closing sync, so it is in
    // neither the snapshot nor the copy.
    const auto before = tree(app.path());
    const DataExport::Result r = DataExport::run(app.path(), usb.path(), when, numCamera, gDNum);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.folder, usb.file("2026-03-04_05.06.07"));
    EXPECT_EQ(tree(usb.file("2026-03-04_05.06.07/" + name)), before);
    // The frame folders of the cameras in use are emptied, not removed.
    EXPECT_TRUE(QDir(app.file("originalimage/cammer11")).isEmpty());
    EXPECT_TRUE(QDir(app.file("originalimage/cammer22")).isEmpty());
    EXPECT_TRUE(QFile::exists(app.file("originalimage/cammer31/1.bmp")));
    EXPECT_EQ(commands(), QStringList({"sync"}));
}

TEST_F(DataExportTest, AFailedCopyIsReportedAndDeletesNothing)
{
    // The export folder's place is taken by a file: no folder.
    ASSERT_TRUE(writeFile(usb.file("2026-03-04_05.06.07"), "in the way"));
    // The three failures have texts of their own: 673 when the export folder cannot be made, 694
    // when a copy fails, and 731 when the copy was made but not written through.
    EXPECT_EQ(DataExport::run(app.path(), usb.path(), when, numCamera, gDNum).text, 673);
    ASSERT_TRUE(QFile::remove(usb.file("2026-03-04_05.06.07")));
    // A target folder whose parent is a regular file: the copy fails part way.
    ASSERT_TRUE(writeFile(usb.file("2026-03-04_05.06.07/" + name + "/originalimage"), "in the way"));
    const DataExport::Result r = DataExport::run(app.path(), usb.path(), when, numCamera, gDNum);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.text, 694);
    EXPECT_TRUE(QFile::exists(app.file("originalimage/cammer11/1.bmp")));
    EXPECT_TRUE(QFile::exists(app.file("originalimage/cammer22/1.bmp")));
    // The rest was copied all the same.
    EXPECT_EQ(readFile(usb.file("2026-03-04_05.06.07/" + name + "/PARAM.db")), "live parameters");
}

TEST_F(DataExportTest, ADiskFolderInsideTheApplicationDirectoryIsNotCopiedIntoItself)
{
    const QString inner = app.file("usb");
    ASSERT_TRUE(QDir().mkpath(inner));
    EXPECT_TRUE(DataExport::run(app.path(), inner, when, numCamera, gDNum).ok());
    // The disk's folder is left out of the copy altogether. Copying it would put the growing
    // export into itself without end.
    EXPECT_FALSE(QFileInfo::exists(inner + "/2026-03-04_05.06.07/" + name + "/usb"));
    EXPECT_TRUE(QFile::exists(inner + "/2026-03-04_05.06.07/" + name + "/PARAM.db"));
}

TEST_F(DataExportTest, FramesTheCycleWritesDuringTheExportAreExportedOrStay)
{
    // A large file after the frames in the copy's order keeps the copy busy while the cycle goes
    // on saving raw frames.
    ASSERT_TRUE(writeFile(app.file("zz-large.bin"), QByteArray(16 << 20, 'L')));
    // Shared by two threads and therefore atomic. The list of written frames needs no lock,
    // because the main thread reads it only after join().
    std::atomic<bool> exported{false};
    QStringList written;
    std::thread cycle([&] {
        // At least three frames are written even if the export ends before the thread gets going,
        // so the checks below have something to look at.
        for (int i = 0; !exported || i < 3; ++i) {
            const QString frame = QString("frame%1.bmp").arg(i, 5, 10, QChar('0'));
            writeFile(app.file("originalimage/cammer11/" + frame), "frame " + QByteArray::number(i));
            written << frame;
            QThread::msleep(1);
        }
    });
    const DataExport::Result r = DataExport::run(app.path(), usb.path(), when, numCamera, gDNum);
    exported = true;
    cycle.join();
    ASSERT_TRUE(r.ok());

    const QString copy = usb.file("2026-03-04_05.06.07/" + name + "/originalimage/cammer11/");
    int deleted = 0;
    // The frames were appended in the order of their numbers, so the index in the list is also the
    // number in the content: entry 7 is frame00007.bmp with "frame 7".
    for (int i = 0; i < written.size(); ++i) {
        const QByteArray content = "frame " + QByteArray::number(i);
        const QString live = app.file("originalimage/cammer11/" + written[i]);
        // Each frame has two permitted outcomes: it is still live with its content, or it is gone
        // and the copy on the disk has the same content. Deleting whatever is in the folder after
        // the copy would lose frames written in the meantime.
        if (QFile::exists(live)) {
            EXPECT_EQ(readFile(live), content) << qPrintable(written[i]);
        } else {
            ++deleted;
            EXPECT_EQ(readFile(copy + written[i]), content) << qPrintable(written[i]) << " deleted but not exported";
        }
    }
    EXPECT_GT(written.size() - deleted, 0) << "frames written after the copy are kept";
}

TEST_F(DataExportTest, DatabasesWrittenDuringTheCopyArriveAsOneCommittedState)
{
    // RECORD.db is rewritten all the time while the exports copy it; every row carries the
    // number of the transaction that wrote it, so a copy torn between two is seen.
    const QString record = app.file("RECORD.db");
    ASSERT_TRUE(withDatabase(record, [](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.exec("CREATE TABLE RECORD(recordtime TEXT, recordpassword TEXT, remarks TEXT)") || !db.transaction())
            return false;
        // All rows start with the same number "0", so even the state before the first update
        // counts as a single version.
        q.prepare("INSERT INTO RECORD VALUES('00.00.00', '0', ?)");
        for (int i = 0; i < 3000; ++i) {
            q.addBindValue(QString(300, QChar('a' + i % 26)));
            if (!q.exec())
                return false;
        }
        return db.commit();
    }));
    std::atomic<bool> stop{false};
    std::atomic<int> commits{0};
    std::thread writer([&] {
        // The connection is opened inside the thread, since a Qt database connection may be used
        // only by the thread that created it.
        withDatabase(record, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.exec("PRAGMA cache_size = 8");  // pages reach the file before their commit
            // Commits do not wait for the disk, which lets the writer get through many
            // transactions while the exports run.
            q.exec("PRAGMA synchronous = OFF");
            for (int v = 1; !stop; ++v) {
                // One transaction gives all 3000 rows the same number, so a committed state has
                // exactly one distinct value. A copy that mixes two states would have two.
                db.transaction();
                q.prepare("UPDATE RECORD SET recordpassword = ?");
                q.addBindValue(QString::number(v));
                q.exec();
                if (db.commit())
                    ++commits;
                QThread::msleep(2);
            }
            return true;
        });
    });
    for (int round = 0; round < 4; ++round) {
        const QDateTime at = when.addSecs(round);
        const DataExport::Result r = DataExport::run(app.path(), usb.path(), at, numCamera, gDNum);
        EXPECT_EQ(r.text, 147) << round;
        const QString copy = usb.file(DataExport::folderName(at) + "/" + name + "/RECORD.db");
        // A journal file next to the copy would mean that the database was copied as plain files
        // in the middle of a transaction, and a reader would have to roll it back first.
        EXPECT_FALSE(QFileInfo::exists(copy + "-journal")) << round;
        EXPECT_EQ(integrityOf(copy), "ok") << round;
        // The starting values match no good result, so a copy that cannot be opened or queried
        // fails the checks below.
        int rows = -1, versions = -1;
        withDatabase(copy, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            if (q.exec("SELECT count(*), count(DISTINCT recordpassword) FROM RECORD") && q.next()) {
                rows = q.value(0).toInt();
                versions = q.value(1).toInt();
            }
            return true;
        });
        EXPECT_EQ(rows, 3000) << round;
        EXPECT_EQ(versions, 1) << round;
    }
    stop = true;
    writer.join();
    // Shows that the writer was really committing. Without this, a writer that failed from the
    // start would let the rounds pass on a file at rest.
    EXPECT_GT(commits, 4);
}

TEST_F(DataExportTest, ACopyThatCannotBeWrittenThroughDeletesNothing)
{
    // The command layer cannot run "sync" (its record cannot be written).
    ScopedEnv failing("MOULDMON_COMMAND_LOG", app.file("no/such/log").toUtf8());
    const DataExport::Result r = DataExport::run(app.path(), usb.path(), when, numCamera, gDNum);
    EXPECT_EQ(r.text, 731);
    EXPECT_TRUE(QFile::exists(app.file("originalimage/cammer11/1.bmp")));
    EXPECT_TRUE(QFile::exists(app.file("originalimage/cammer22/1.bmp")));
}

TEST_F(DataExportTest, CopiesNotWrittenThroughToTheDiskDeleteNothingThoughSyncSaysDone)
{
    // "sync" runs and exits 0 whatever the write-back did, as coreutils' sync does.
    ScratchDir tools;
    // Each run of this script adds a line to the file "ran", so the number of sync runs can be
    // counted.
    ASSERT_TRUE(writeFile(tools.file("sync"), "#!/bin/sh\necho sync >> \"" + tools.file("ran").toUtf8() + "\"\n"));
    ASSERT_TRUE(QFile(tools.file("sync")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The folder is put in front of the search path, so this sync is found before the system's
    // own.
    ScopedEnv path("PATH", tools.path().toUtf8() + ":" + qgetenv("PATH"));
    ScopedEnv run("MOULDMON_COMMAND_LOG", "");
    ASSERT_TRUE(withDatabase(app.file("stats.db"), [](QSqlDatabase& db) {
        return QSqlQuery(db).exec("CREATE TABLE t(v INTEGER)") && QSqlQuery(db).exec("INSERT INTO t VALUES(7)");
    }));
    // A copy is written through before it has a name: a file is told by its folder.
    const auto isFolder = [](const QString& p) { return QFileInfo(p).isDir(); };
    // While a copy is being written through, its name is not yet the final one, so a file is
    // recognised by the end of its folder's path. A path that no longer exists counts as a file
    // here, as isDir() is false for it.
    const auto fileIn = [&](const QString& p, const QString& folder) {
        return !isFolder(p) && QFileInfo(p).path().endsWith(folder);
    };
    const struct {
        const char* what;
        std::function<bool(const QString&)> fails;
    } cases[] = {
        {"the disk fails every write-back", [](const QString&) { return true; }},
        {"a raw frame's copy", [&](const QString& p) { return fileIn(p, "/originalimage/cammer22"); }},
        {"a file's copy", [&](const QString& p) { return fileIn(p, "/cammer21"); }},
        {"a database's snapshot", [&](const QString& p) { return p.endsWith("/stats.db"); }},
        {"the folder of the raw frames' copies",
         [&](const QString& p) { return isFolder(p) && p.endsWith("/originalimage/cammer11"); }},
        {"a folder without files", [&](const QString& p) { return isFolder(p) && p.endsWith("/originalimage"); }},
        {"the disk's folder", [&](const QString& p) { return p == QDir(usb.path()).canonicalPath(); }},
    };
    int exports = 0;
    for (const auto& c : cases) {
        QStringList synced;
        const DataExport::Result r =
            DataExport::run(app.path(), usb.path(), when.addSecs(exports++), numCamera, gDNum,
                            DurableWrite(failingSync(c.fails, &synced)));
        EXPECT_EQ(r.text, 731) << c.what;
        // Makes sure that the path the case is about was really written through. A condition that
        // matches nothing would otherwise go unnoticed.
        EXPECT_TRUE(std::any_of(synced.begin(), synced.end(), c.fails)) << c.what << ": never written through";
        for (const char* frame : {"originalimage/cammer11/1.bmp", "originalimage/cammer11/2.bmp",
                                  "originalimage/cammer22/1.bmp"})
            EXPECT_TRUE(QFile::exists(app.file(frame))) << c.what << " " << frame;
        // One sync per export, also when a single write-through has failed: the failure does not
        // cut the export short before sync.
        EXPECT_EQ(readFile(tools.file("ran")).count("sync"), exports) << c.what;
    }

    // Written through: every file and folder of the copy, and the disk's folder that names it.
    QStringList synced;
    // The seven cases used the seconds 0 to 6, so this export takes 7 and again gets a new folder.
    // The frames are still there because none of the failed exports deleted them.
    const DataExport::Result r = DataExport::run(app.path(), usb.path(), when.addSecs(exports), numCamera, gDNum,
                                                 DurableWrite(failingSync([](const QString&) { return false; }, &synced)));
    EXPECT_EQ(r.text, 147);
    EXPECT_FALSE(QFile::exists(app.file("originalimage/cammer22/1.bmp")));
    const QString copy = QDir(r.folder).canonicalPath() + "/" + name;
    // The iterator below yields only what lies under the copy, so the copy's own folder and the
    // two above it are added by hand.
    QStringList folders{QDir(usb.path()).canonicalPath(), QDir(r.folder).canonicalPath(), copy};
    QDirIterator it(copy, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    for (const QString& folder : folders) {
        EXPECT_TRUE(synced.contains(folder)) << qPrintable(folder) << " not written through";
        const int files = QDir(folder).entryList(QDir::Files | QDir::Hidden).size();
        // The names written through are not the final ones, so they are counted per folder and not
        // compared. The count may be higher than the number of files, but not lower.
        EXPECT_GE(std::count_if(synced.begin(), synced.end(), [&](const QString& p) { return fileIn(p, folder); }), files)
            << qPrintable(folder) << ": not every file written through";
    }
}

TEST_F(DataExportTest, TheActionAsksProbesCopiesBehindTheWaitDialogAndReports)
{
    host.disk = usb.path();
    host.answers = {false};
    actions.exportData();
    EXPECT_EQ(host.events, QStringList({"ask " + T(324)}));
    EXPECT_TRUE(QDir(usb.path()).isEmpty());

    host.events.clear();
    host.missingDisks = 1;
    // The first yes is for the export, the second for the question after the empty probe.
    host.answers = {true, true};
    actions.exportData();
    EXPECT_EQ(host.events, QStringList({"ask " + T(324), "ask " + T(320), "wait", "tell " + T(147)}));
    EXPECT_EQ(QDir(usb.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

// ---- system actions ----

TEST_F(MachineActionsTest, ShutDownRebootsOrPowersOff)
{
    host.answers = {false};
    actions.shutDown();
    EXPECT_EQ(host.events, QStringList({"ask " + T(291)}));
    EXPECT_TRUE(commands().isEmpty());

    host.events.clear();
    // The first answer confirms, the second chooses the way: yes leads to reboot, no to "init 0".
    // Parameters and records are put away before the second question, so both ways start from the
    // same saved state.
    host.answers = {true, true};
    actions.shutDown();
    EXPECT_EQ(host.events, QStringList({"ask " + T(291), "commit", "record " + T(292), "watchdog", "flush",
                                        "ask " + T(293)}));
    host.answers = {true, false};
    actions.shutDown();
    EXPECT_EQ(commands(), QStringList({"reboot", "init 0"}));
}

TEST_F(MachineActionsTest, LanguageIsStoredInSystem2AndRecordedInTheOldLanguage)
{
    {
        // The handle lives in a block of its own, because a connection may be removed only when no
        // handle to it is left.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "langdb");
        db.setDatabaseName(app.file("lang.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("CREATE TABLE sysparam(name TEXT, value TEXT)");
    }
    // Saves with gLan as it is at the commit. The value 2 found in the database afterwards
    // therefore shows that the language was switched before the commit and not after it.
    host.onCommit = [this] {
        QSqlDatabase db = QSqlDatabase::database("langdb");
        ASSERT_TRUE(live.SaveToDatabase(db, gLan));
    };
    actions.changeLanguage(1, 4);   // the language in use
    actions.changeLanguage(4, 4);   // no such item
    actions.changeLanguage(-1, 4);
    EXPECT_TRUE(host.events.isEmpty());
    host.answers = {false};
    actions.changeLanguage(2, 4);
    EXPECT_EQ(gLan, 1);
    EXPECT_TRUE(commands().isEmpty());

    host.events.clear();
    host.answers = {true};
    actions.changeLanguage(2, 4);
    // The texts are taken for language 1 directly: gLan is already 2 here, and T() would give the
    // new language. The record is made before the switch, so it stays in the language the user was
    // working in.
    EXPECT_EQ(host.events, QStringList({"ask " + gaLanStr[318][1], "record " + gaLanStr[319][1], "commit",
                                        "watchdog", "flush"}));
    EXPECT_EQ(gLan, 2);
    EXPECT_EQ(commands(), QStringList({"reboot"}));
    {
        QSqlQuery q(QSqlDatabase::database("langdb"));
        ASSERT_TRUE(q.exec("SELECT value FROM sysparam WHERE name='system2'") && q.next());
        // The language is the thirteenth of the fields separated by spaces, index 12. A shorter
        // value gives an empty string and fails the comparison.
        EXPECT_EQ(q.value(0).toString().split(' ').value(12), "2");
    }
    QSqlDatabase::database("langdb").close();
    QSqlDatabase::removeDatabase("langdb");
    gLan = 1;
}

TEST_F(MachineActionsTest, ExitRecordsCommitsConfirmsAndStopsTheCamerasFirst)
{
    host.answers = {false};
    actions.exitProgram();
    EXPECT_EQ(host.events.size(), 1);
    host.events.clear();
    host.answers = {true};
    actions.exitProgram();
    // The record is made before the commit here, the other way round from shutDown. The cameras
    // are stopped directly before the exit.
    EXPECT_EQ(host.events, QStringList({"ask " + T(294), "record " + T(295), "commit", "tell " + T(296), "cameras",
                                        "exit 0"}));
}

TEST_F(MachineActionsTest, TimeIsSetThroughDateAndHwclockThenRecordedAndRebooted)
{
    // The action can be stopped in two places: first in the time dialog, then, with a time chosen,
    // at the question. Neither may run a command.
    host.timeChosen = false;
    actions.modifyTime();
    host.timeChosen = true;
    host.time = QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5));
    host.answers = {false};
    actions.modifyTime();
    EXPECT_TRUE(commands().isEmpty());

    host.events.clear();
    host.answers = {true};
    actions.modifyTime();
    // date sets the system clock and hwclock copies it into the hardware clock, so this order is
    // needed. Without the second step, the reboot would start again from the old time of the
    // hardware clock.
    EXPECT_EQ(commands(), QStringList({"date -s \"2027-01-02 03:04:05\"", "hwclock --systohc", "reboot"}));
    EXPECT_EQ(host.events, QStringList({"ask " + T(402), "commit", "record " + T(401), "watchdog", "flush"}));
}

TEST_F(MachineActionsTest, CalibrationRunsTheToolAndAlwaysReboots)
{
    // No answers are scripted and no question is asked. The only entry in the list is the flush
    // that goes with the reboot.
    actions.calibration();
    EXPECT_EQ(commands(), QStringList({"./tsc", "reboot"}));
    EXPECT_EQ(host.events, QStringList({"flush"}));
}

// ---- file tree ----

TEST(FileTreeCopy, AFailedCopyLeavesTheOldTarget)
{
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir.file("target"), "old"));
    EXPECT_FALSE(FileTree::copyFile(dir.file("missing"), dir.file("target")));
    EXPECT_EQ(readFile(dir.file("target")), "old");
    ASSERT_TRUE(writeFile(dir.file("blocker"), "a file"));
    // The parent of this target is a regular file, so the copy has no folder to be written into
    // and must report that as a failure.
    EXPECT_FALSE(FileTree::copyFile(dir.file("target"), dir.file("blocker/target")));
    // 3145745 bytes, which is not a multiple of a usual block size. A copy that works in blocks
    // has to handle a partly filled last one, and the comparison would show a tail that is missing
    // or too long.
    QByteArray big(3 * 1024 * 1024 + 17, 'x');
    ASSERT_TRUE(writeFile(dir.file("big"), big));
    EXPECT_TRUE(FileTree::copyFile(dir.file("big"), dir.file("target")));
    EXPECT_EQ(readFile(dir.file("target")), big);
}

TEST(FileTreeCopy, ACopyNotWrittenThroughIsAFailureOfItsOwn)
{
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir.file("source"), "new"));
    ASSERT_TRUE(QDir().mkpath(dir.file("to")));
    const struct {
        const char* what;
        std::function<bool(const QString&)> fails;
        QByteArray target; // what the target holds afterwards
    } cases[] = {
        // The copy is not written through before it takes the target's name: the old one stays.
        {"the file", [](const QString& p) { return !QFileInfo(p).isDir(); }, "old"},
        // Its name in the folder is not written through.
        {"its folder", [](const QString& p) { return QFileInfo(p).isDir(); }, "new"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeFile(dir.file("to/target"), "old"));
        FileTree::CopyError error = FileTree::CopyError::None;
        EXPECT_FALSE(FileTree::copyFile(dir.file("source"), dir.file("to/target"), DurableWrite(failingSync(c.fails)),
                                        &error))
            << c.what;
        EXPECT_EQ(error, FileTree::CopyError::WriteThrough) << c.what;
        // A failure does not imply the old content. When only the folder's write-through fails,
        // the new file already has its name and the target reads "new", although copyFile returns
        // false.
        EXPECT_EQ(readFile(dir.file("to/target")), c.target) << c.what;
        // No working file stays behind in either case, not even a hidden one.
        EXPECT_EQ(QDir(dir.file("to")).entryList(QDir::Files | QDir::Hidden), QStringList{"target"}) << c.what;
    }
    FileTree::CopyError error = FileTree::CopyError::None;
    EXPECT_FALSE(FileTree::copyFile(dir.file("missing"), dir.file("to/target"), DurableWrite(), &error));
    // A missing source is reported as Copy and not as WriteThrough, so a caller can tell a copy
    // that was never made from one that may not have reached the disk.
    EXPECT_EQ(error, FileTree::CopyError::Copy);
}

TEST(FileTreeCopy, LinkedFoldersAreNotFollowed)
{
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir.file("src/a/file"), "a"));
    // The link points back to a folder above it, so following it would go round without end.
    ASSERT_TRUE(QFile::link(dir.file("src"), dir.file("src/a/loop")));
    QStringList failed;
    // The link is left out without counting as a failure: the result is true and the list of
    // failed paths stays empty.
    EXPECT_TRUE(FileTree::copyTree(dir.file("src"), dir.file("dst"), {}, &failed));
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(tree(dir.file("dst")).keys(), QStringList({"a/file"}));
}

} // namespace
