// Start-up steps: the splash sequence while the environment is prepared, the version file and
// the command layer's record mode.

#include "app/commandrunner.h"
#include "app/globals.h"
#include "app/startup.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

TEST(StartupWaits, StepsOneSecondApartAndTheScriptRecorded)
{
    ScratchDir dir;
    ScopedEnv log("MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8());
    std::vector<std::pair<int, int>> shown; // (step, seconds slept so far)
    int seconds = 0;
    QStringList texts;
    waitForNetworkAndCameras(
        [&](int step, const QString& text) {
            shown.emplace_back(step, seconds);
            texts << text;
        },
        [&] { ++seconds; });
    const std::vector<std::pair<int, int>> expected = {
        {6, 1},   {7, 2},   {8, 3},   {9, 4},   {10, 5},  {15, 5},  {18, 6},  {21, 7},
        {23, 8},  {26, 9},  {29, 10}, {31, 11}, {34, 12}, {37, 13}, {39, 14}, {42, 15},
    };
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(texts.first(), "配置网卡中...");
    EXPECT_EQ(texts.last(), "等待相机开启...");
    EXPECT_EQ(readFile(dir.file("commands.log")), "python3 ./vez_net/rovid20_upnetcard.py\n");
}

struct VersionCase {
    const char* name;
    const char* before; // nullptr: no file
    QJsonObject after;
};

class VersionFile : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionFile, KeepsOtherKeysAndReplacesInvalidText)
{
    ScratchDir dir;
    const VersionCase& c = GetParam();
    QDir().mkpath("vez_net");
    if (c.before) {
        ASSERT_TRUE(writeFile("vez_net/config.json", c.before));
    }
    numCamera = 2;
    writeVersionToJson();
    numCamera = 0;
    const QJsonObject written = QJsonDocument::fromJson(readFile("vez_net/config.json")).object();
    EXPECT_EQ(written, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionFile,
    ::testing::Values(
        VersionCase{"missing", nullptr, QJsonObject{{"version", "18.0.1.41"}, {"camcount", 2}}},
        VersionCase{"other_keys", R"({"devicename":"m1","device_worknetfunc":true,"version":"1"})",
                    QJsonObject{{"devicename", "m1"}, {"device_worknetfunc", true}, {"version", "18.0.1.41"},
                                {"camcount", 2}}},
        VersionCase{"not_json", "{{ this is not json", QJsonObject{{"version", "18.0.1.41"}, {"camcount", 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLayer, MachineCommandsAreRecordedNotRun)
{
    ScratchDir dir;
    ScopedEnv log("MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8());
    EXPECT_TRUE(CommandRunner::run({"reboot"}).ok());
    EXPECT_TRUE(CommandRunner::startDetached({"notify-send", "监视器已开启"}));
    EXPECT_TRUE(CommandRunner::run({"date", "-s", "2026-12-12 10:00:00"}).ok());
    EXPECT_TRUE(CommandRunner::run({"cp", "/usr/share/zoneinfo/Asia/Shanghai", "/etc/localtime"}).ok());
    EXPECT_EQ(QString::fromUtf8(readFile(dir.file("commands.log"))),
              "reboot\nnotify-send \"监视器已开启\"\ndate -s \"2026-12-12 10:00:00\"\n"
              "cp /usr/share/zoneinfo/Asia/Shanghai /etc/localtime\n");
}

// A command asked for while the process exits (the relay keeper's thread ending the monitoring
// relay when the program ends during a restart of the link) is still told a machine command, after
// the process's other objects are gone.
struct CommandAtExit
{
    ~CommandAtExit() { _exit(CommandRunner::changesMachine({"killall", "-9", "relay_agent"}) ? 0 : 3); }
};

TEST(CommandLayer, AMachineCommandIsToldSoWhileTheProcessExits)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe"; // a fresh process: nothing asked before
    EXPECT_EXIT(
        {
            static CommandAtExit atExit; // made before the list of machine commands, so gone after it
            (void)CommandRunner::changesMachine({"ls"});
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(CommandLayer, OtherCommandsRunWithExitCodeAndOutput)
{
    ScratchDir dir;
    ScopedEnv log("MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8());
    const CommandRunner::Result echo = CommandRunner::run({"echo", "a;b $(x)"});
    EXPECT_TRUE(echo.ok());
    EXPECT_EQ(echo.output, "a;b $(x)\n"); // an argument is never read by a shell
    EXPECT_EQ(CommandRunner::run({"false"}).exitCode, 1);
    EXPECT_FALSE(CommandRunner::run({"/nonexistent/program"}).started);
    const CommandRunner::Result slow = CommandRunner::run({"sleep", "5"}, 100);
    EXPECT_TRUE(slow.started);
    EXPECT_FALSE(slow.finished);
    EXPECT_FALSE(QFile::exists(dir.file("commands.log")));
}

// A command is started without copying this process: afterwards the process writes its memory
// without a fault per page. A fork would copy the page tables and write-protect every page, so
// that each thread's next write to each page faults, a cost that grows with the process.
TEST(CommandLayer, RunningACommandCopiesNothingOfTheProcess)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t pages = 4096;
    void* memory = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    madvise(memory, pages * page, MADV_NOHUGEPAGE); // one fault per page, not per huge page
    char* bytes = static_cast<char*>(memory);
    const auto writeAll = [&](char value) {
        for (size_t i = 0; i < pages; ++i)
            bytes[i * page] = value;
    };
    const auto faults = [] {
        rusage usage {};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    writeAll(1); // every page present and writable
    ASSERT_TRUE(CommandRunner::run({"true"}).ok());
    const long before = faults();
    writeAll(2);
    EXPECT_LT(faults() - before, long(pages / 10));
    munmap(memory, pages * page);
}

TEST(StartupFiles, MissingDevicesAreTolerated)
{
    readKernelVersion("/nonexistent/version");
    EXPECT_TRUE(linux_kernel_proc_version.isEmpty());
    openLedDevice("/nonexistent/led");
    EXPECT_LT(gfLED, 0);
    ScratchDir dir;
    ASSERT_TRUE(writeFile("version", QByteArray("Linux version 6.1.0-generic\0junk", 33)));
    readKernelVersion("version");
    EXPECT_EQ(linux_kernel_proc_version, "Linux version 6.1.0-generic");
}
