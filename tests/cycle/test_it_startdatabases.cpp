// The installed program started on the board simulator and two file cameras with a damaged
// parameter database whose default copy is damaged too: start after start it restarts nothing,
// keeps the damaged file once and never releases the clamp, not even after a mould-open edge.
// Started while another program holds its parameters, it keeps clamping prohibited on the board
// for the whole wait.

#include "installedcycle.h"

#include "app/startup.h"
#include "app/texttable.h"
#include "testmain.h"

#include <QApplication>

namespace {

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
        EXPECT_TRUE(SimBoard::waitFor([&] { return (word() & Clamp) == Clamp; }, 10000)) << "clamping prohibited";
        const int from = board->events().size();
        openMould();
        // Time for the detection and verdict a monitor with parameters would make.
        SimBoard::waitFor([] { return false; }, 2000);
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
    // The board as a monitor killed after a good verdict left it: the clamp released.
    newBoard();
    ASSERT_TRUE(board->leaveOutputs(inversion));
    const int from = board->events().size();
    // Another program holds the parameters while the monitor starts.
    LockHolder lock(app.file("PARAM.db"), -1);
    ASSERT_TRUE(lock.ok);
    ASSERT_TRUE(startProgram());

    // Clamping is prohibited on the board while the start waits ...
    double prohibitedAt = -1;
    ASSERT_TRUE(SimBoard::waitFor(
        [&] {
            const auto& events = board->events();
            for (int i = from; i < events.size(); ++i)
                if (events[i].kind == "outputs" && ((events[i].arg(0) ^ inversion) & Clamp)) {
                    prohibitedAt = events[i].time;
                    return true;
                }
            return false;
        },
        60000));
    // ... and the board is polled on past the polling thread's ten seconds without a heartbeat.
    const auto polledAfter = [&](double seconds) {
        const auto& events = board->events();
        for (int i = events.size() - 1; i >= 0 && events[i].time > prohibitedAt + seconds; --i)
            if (events[i].kind == "rx" && events[i].arg(0) == 2)
                return true;
        return false;
    };
    ASSERT_TRUE(SimBoard::waitFor([&] { return polledAfter(12); }, 60000));
    for (int w : wordsSince(from))
        EXPECT_EQ(w & Clamp, Clamp) << "no word the board took released the clamp";
    EXPECT_EQ(word(), int(Clamp));
    QString logs;
    const QDir logFolder(app.file("vez_net/workspace/log"));
    for (const QString& f : logFolder.entryList(QDir::Files))
        logs += QString::fromUtf8(readFile(logFolder.filePath(f)));
    EXPECT_FALSE(logs.contains("main_thread > 10s")) << "the wait kept the heartbeat";

    // Let go before the start stops waiting: it runs on the parameters it waited for, and
    // detection releases the clamp.
    lock.release();
    ASSERT_TRUE(SimBoard::waitFor([&] { return readFile(app.file("commands.log")).contains("notify-send"); }, 60000));
    EXPECT_TRUE(waitWord(0, 20000)) << "the stored parameters are in force";
}

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}
