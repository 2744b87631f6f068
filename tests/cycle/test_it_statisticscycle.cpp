// The statistics in the main window, built in the test process on a copy of the installed
// application directory: moulding cycles on the board simulator with two file cameras, judged by
// the detection engine, reach the statistics model through the window's sendRecord and stand in
// ResStatistics.db as the rows C<c>_D<d> once the minute timer has run by the test's clock. The
// viewer exists, hidden, as a child of the window.

#include "cycle/installedcycle.h"
#include "cycle/statisticstest.h"
#include "mainwindowsupport.h"
#include "shell/mainwindowmain.h"

#include "app/startup.h"
#include "app/texttable.h"
#include "camera/cameramanager.h"
#include "cycle/controlport.h"
#include "cycle/statisticswidget.h"
#include "shell/mapplication.h"

#include <QSignalSpy>

namespace {

using StatisticsCycle = InstalledCycle;

TEST_F(StatisticsCycle, CyclesLandInTheDatabaseWithinAMinuteOfTheTestsClock)
{
    const QString buildDir = QStringLiteral(MOULDMON_BUILD_DIR);
    if (QDir(buildDir + "/Plugins/Cameras").entryList({"*.so"}, QDir::Files).isEmpty())
        GTEST_SKIP() << "file camera plug-in not built";
    addRois();
    // Product and mould detection 0.2 s after the mould opens; NG as pulses, so the cycle goes on.
    configure([](WizardPara& p) {
        p.trigInDelay[0] = 2;
        p.trigInDelay[1] = 2;
        p.okNgPulse = 1;
        p.clampPulse = 2;
        p.useStatistics = 1;
    });

    board = std::make_unique<SimBoard>(buildDir + "/boardsim");
    ASSERT_FALSE(board->path().isEmpty()) << "board simulator did not start";
    const QString previous = QDir::currentPath();
    QDir::setCurrent(app.path());
    ScopedEnv tty("MOULDMON_TTY", board->path().toUtf8());
    ScopedEnv cameras("MOULDMON_FILECAM_DIR", app.file("cams").toUtf8());
    ScopedEnv commandLog("MOULDMON_COMMAND_LOG", app.file("commands.log").toUtf8());
    delete CameraManager::_instance;
    CameraManager::_instance = nullptr;
    CameraManager::pluginRoot = buildDir;
    RaVuZurovi::modbusPort = 0;
    RaVuZurovi::httpApiPort = 0;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start();
    StatisticsClock::set(at("2024-05-09 10:20:00"));

    auto* window = new RaVuZurovi(nullptr);
    ASSERT_EQ(numCamera, 2);
    ASSERT_NE(gpResStatisticsParam, nullptr);
    ASSERT_NE(StatisticsWidget::instance, nullptr);
    EXPECT_EQ(StatisticsWidget::instance->parentWidget(), window);
    EXPECT_FALSE(StatisticsWidget::instance->isVisible());
    EXPECT_TRUE(gpResStatisticsParam->timer->isActive());
    gpControlIO->InitIOThread();
    QSignalSpy records(window, &RaVuZurovi::sendRecord);

    // Three good cycles, then one with camera 2 defective at both points.
    // The mould open until both points were judged, closed until the cycle took it as a closing.
    auto cycle = [&] {
        const int before = records.count();
        const int closings = window->cycleState().fresh.closings;
        board->send("set 0 1");
        const bool judged = SimBoard::waitFor([&] { return records.count() >= before + 2; }, kMomentMs);
        board->send("set 0 0");
        EXPECT_TRUE(SimBoard::waitFor([&] { return window->cycleState().fresh.closings > closings; }, kMomentMs));
        return judged;
    };
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(cycle()) << "cycle " << n;
    frame(1, true);
    ASSERT_TRUE(cycle());
    ASSERT_EQ(records.count(), 8);
    for (const QList<QVariant>& r : records)
        EXPECT_EQ(r[1].toInt(), 10) << "the hour comes from the statistics clock";

    syncStatistics(gpResStatisticsParam);
    EXPECT_EQ(statisticsRows(app.file("ResStatistics.db"))["C8_D8"].first, hours()) << "saved only by the timer";
    StatisticsClock::advance(60);
    runStatisticsTimer(gpResStatisticsParam);
    const auto rows = statisticsRows(app.file("ResStatistics.db"));
    const struct {
        const char* row;
        int ok, ng;
    } expected[] = {
        {"C0_D0", 4, 0}, {"C0_D1", 4, 0}, {"C0_D8", 4, 0}, {"C1_D0", 3, 1}, {"C1_D1", 3, 1},
        {"C1_D8", 3, 1}, {"C8_D0", 3, 1}, {"C8_D1", 3, 1}, {"C8_D8", 3, 1}, {"C2_D0", 0, 0},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(rows[e.row].first, hours({{10, e.ok}})) << e.row;
        EXPECT_EQ(rows[e.row].second, hours({{10, e.ng}})) << e.row;
    }

    destroyMainWindow(window);
    EXPECT_EQ(gpResStatisticsParam, nullptr);
    EXPECT_EQ(StatisticsWidget::instance, nullptr);
    CameraManager::pluginRoot.clear();
    StatisticsClock::set(QDateTime());
    QDir::setCurrent(previous);
}

} // namespace

int main(int argc, char** argv)
{
    return runMainWindowTests(argc, argv);
}
