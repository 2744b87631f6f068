// The installed program started on the board simulator and two file cameras with a damaged
// parameter database whose default copy is damaged too: start after start it restarts nothing,
// keeps the damaged file once and never releases the clamp, not even after a mould-open edge.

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

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}
