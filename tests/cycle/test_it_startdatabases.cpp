// The installed program started on the board simulator and two file cameras with a damaged
// parameter database whose default copy is damaged too: start after start it restarts nothing,
// keeps the damaged file once and never releases the clamp, not even after a mould-open edge.
// Started while another program holds its parameters, it keeps clamping prohibited on the board
// for the whole wait, by the contact types of the machine (read from the parameters before
// anything else, or kept from the last run when they cannot be read).

#include "installedcycle.h"

#include "app/startup.h"
#include "cycle/boardsetup.h"
#include "app/texttable.h"
#include "testmain.h"

#include <QApplication>

namespace {

// A word that prohibits clamping.
bool prohibits(int word)
{
    return (word & Clamp) != 0;
}

TEST_F(InstalledCycle, DamagedParametersAndDefaultRestartNothingAndNeverReleaseTheClamp)
{
    ASSERT_TRUE(damageDatabase(app.file("PARAM.db")));
    ASSERT_TRUE(damageDatabase(app.file("paraGroup/default/PARAM.db")));
    // The program runs on the record's start values: no output inverted.
    inversion = 0;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("start " + std::to_string(run));
        QFile::remove(app.file("commands.log"));
        ASSERT_TRUE(launch());
        EXPECT_TRUE(SimBoard::waitFor([&] { return (word() & Clamp) == Clamp; }, kMomentMs)) << "clamping prohibited";
        const int from = board->events().size();
        openMould();
        // The program dropped the edge in the pass that read the mould open. A cycle it started
        // there would hold the clamp for itself until its verdict: that is waited out.
        EXPECT_TRUE(SimBoard::waitFor([&] { return !clampHolds(app).split(", ").contains("cycle"); }, kMomentMs))
            << "a cycle holds the clamp: " << qPrintable(clampHoldsLogged(app));
        EXPECT_TRUE(polledOn());
        for (int w : wordsSince(from))
            EXPECT_EQ(w & Clamp, Clamp) << "the clamp is never released";
        EXPECT_EQ(word() & Clamp, Clamp);
        stop();
        EXPECT_FALSE(readFile(app.file("commands.log")).contains("reboot"));
        EXPECT_EQ(QDir(app.path()).entryList({"PARAM.db.damaged-*"}, QDir::Files).size(), 1);
        EXPECT_FALSE(QFile::exists(app.file("PARAM.db"))) << "the damaged default is never copied";
    }
}

TEST_F(InstalledCycle, AStartWaitingForHeldParametersHoldsTheClampOnTheBoard)
{
    configure([](WizardPara&) {});
    ASSERT_NO_FATAL_FAILURE(startBehindHeldParameters());
    const int from = heldFrom;

    // Clamping is prohibited on the board while the start waits ...
    double prohibitedAt = -1;
    ASSERT_TRUE(SimBoard::waitFor([&] { return (prohibitedAt = wordTime(from, prohibits)) >= 0; }, kMomentMs));
    EXPECT_FALSE(started()) << "clamping prohibited while the start waits";
    // ... and the board is polled on past the polling thread's ten seconds without a heartbeat.
    const auto polledAfter = [&](double seconds) {
        const auto& events = board->events();
        for (int i = events.size() - 1; i >= 0 && events[i].time > prohibitedAt + seconds; --i)
            if (events[i].kind == "rx" && events[i].arg(0) == 2)
                return true;
        return false;
    };
    ASSERT_TRUE(SimBoard::waitFor([&] { return polledAfter(12); }, kMomentMs));
    for (int w : wordsSince(from))
        EXPECT_EQ(w & Clamp, Clamp) << "no word the board took released the clamp";
    EXPECT_EQ(word(), int(Clamp));
    EXPECT_FALSE(started()) << "the start still waits";
    QString logs;
    const QDir logFolder(app.file("vez_net/workspace/log"));
    for (const QString& f : logFolder.entryList(QDir::Files))
        logs += QString::fromUtf8(readFile(logFolder.filePath(f)));
    EXPECT_FALSE(logs.contains("main_thread > 10s")) << "the wait kept the heartbeat";
    letGoOfTheParameters();
}

TEST_F(InstalledCycle, TheStartProhibitsClampingByTheMachinesContactTypesBeforeItLoadsItsParameters)
{
    // Output 0 a close contact: clamping prohibited opens it (its bit clear), and the bit a start
    // on the default contact types sets for it releases the clamp.
    configure([](WizardPara& p) { p.outInitState[0] = 1; });
    ASSERT_EQ(inversion & Clamp, int(Clamp));
    // The kept setup of the start before says otherwise (the default contact types).
    ASSERT_TRUE(BoardSetup::defaults().remember(app.file(BoardSetup::kFile)));

    // The parameters can be read: their contact types rule from the first word on, and they are
    // kept for the next start.
    ASSERT_TRUE(start());
    const QVector<int> words = wordsSince(0);
    ASSERT_FALSE(words.isEmpty());
    EXPECT_EQ(words.first() & Clamp, int(Clamp)) << "the first word prohibits clamping";
    stop();
    BoardSetup kept;
    ASSERT_TRUE(BoardSetup::recall(app.file(BoardSetup::kFile), &kept));
    EXPECT_EQ(kept.contacts[0], 1);

    // At the next start another program holds them, and the board is as a monitor killed after a
    // good verdict left it (the clamp released): the kept contact types prohibit clamping while
    // the start waits.
    ASSERT_NO_FATAL_FAILURE(startBehindHeldParameters());
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordTime(heldFrom, prohibits) >= 0; }, kMomentMs))
        << "no word of the start on the board";
    ASSERT_TRUE(board->waitCommands(40, kMomentMs)) << "the board is polled";
    EXPECT_EQ(word() & Clamp, int(Clamp)) << "clamping prohibited while the start waits";
    EXPECT_FALSE(started()) << "the start still waits";
    for (int w : wordsSince(heldFrom))
        EXPECT_EQ(w & Clamp, int(Clamp)) << "no word the board took released the clamp";
    letGoOfTheParameters();
}

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}
