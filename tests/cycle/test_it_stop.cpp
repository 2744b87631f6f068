// The installed program told to stop: SIGTERM (a service stop) and SIGINT (Ctrl-C) end it
// cleanly in the middle of an NG alarm: exit code 0, no crash report, the board's outputs left
// as the cycle set them, the operation record and the counters on disk. A real crash still
// leaves its report.

#include "installedcycle.h"

#include "app/startup.h"
#include "app/texttable.h"
#include "testmain.h"

#include <QApplication>
#include <QSettings>

#include <csignal>

namespace {

// Everything the program wrote to its output and its log files.
QString programOutput(QProcess& program, const ScratchAppDir& app)
{
    QString text = QString::fromUtf8(program.readAll());
    QDir logs(app.file("vez_net/workspace/log"));
    for (const QString& f : logs.entryList(QDir::Files))
        text += QString::fromUtf8(readFile(logs.filePath(f)));
    return text;
}

// NG detections in the hourly statistics file: the NG hours (value2) of every row added up.
int statisticsNg(const QString& path)
{
    int ng = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "it-stop-statistics");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec("SELECT value2 FROM resstatistics WHERE name LIKE 'C%'");
            while (q.next())
                for (const QString& n : q.value(0).toString().split(' ', Qt::SkipEmptyParts))
                    ng += n.toInt();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("it-stop-statistics");
    return ng;
}

struct StopCase
{
    const char* name;
    int signal;
};

CASE_PRINTS_ITS_NAME(StopCase);

class ProgramStop : public InstalledCycle, public ::testing::WithParamInterface<StopCase>
{
protected:
    // Starts the program with its output captured and brings it into an NG alarm: clamping
    // prohibited and the alarm on, held until the operator clears it. False when that cannot be
    // reached.
    bool startIntoAlarm()
    {
        configure([](WizardPara& p) { p.useStatistics = 1; });
        addRois();
        if (!start(QProcess::MergedChannels))
            return false;
        if (cameras() == 0)
            return false;
        frame(1, true);
        openMould();
        return waitWord(Clamp | Eject | Alarm, kMomentMs);
    }
};

TEST_P(ProgramStop, EndsCleanlyAndLeavesTheOutputs)
{
    ASSERT_TRUE(startIntoAlarm());
    int out = -1;
    ASSERT_TRUE(board->state(nullptr, &out));
    const int wire = out;
    const int changes = board->count("outputs");

    ASSERT_EQ(::kill(pid_t(program.processId()), GetParam().signal), 0);
    ASSERT_TRUE(SimBoard::waitFor([&] { return program.state() == QProcess::NotRunning; }, kMomentMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const QString text = programOutput(program, app);
    EXPECT_FALSE(text.contains("*** Aborted at")) << "no crash report";
    EXPECT_FALSE(text.contains(" received (@")) << "no crash report";
    EXPECT_TRUE(text.contains(QString("%1: the program ends").arg(GetParam().name)));

    // The board keeps what the cycle set: nothing switched the outputs off on the way out. What the
    // program wrote before it ended waits on the line, and the board takes it at the latest as it
    // answers the first question asked after the end: the second answer comes after it.
    ASSERT_TRUE(board->state(nullptr, &out));
    ASSERT_TRUE(board->state(nullptr, &out));
    EXPECT_EQ(out, wire);
    EXPECT_EQ(board->count("outputs"), changes);

    // The record holds the alarm, the counters hold the cycle, and both files are closed.
    EXPECT_FALSE(recordTexts(app.file("RECORD.db")).isEmpty());
    EXPECT_FALSE(QFile::exists(app.file("RECORD.db-journal")));
    QSettings counters(app.file("vez_net/workspace/count.ini"), QSettings::IniFormat);
    const QStringList all = counters.value("list_allnum").toStringList();
    int counted = 0;
    for (const QString& n : all)
        counted += n.toInt();
    EXPECT_GE(counted, 2) << "both cameras counted the product";
    const QStringList fail = counters.value("list_failnum").toStringList();
    EXPECT_GE(fail.value(1).toInt(), 1) << "camera 2's NG";
    // The hourly statistics, saved every minute, hold the NG of this minute too.
    EXPECT_GE(statisticsNg(app.file("ResStatistics.db")), 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramStop,
                         ::testing::Values(StopCase{"SIGTERM", SIGTERM}, StopCase{"SIGINT", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstalledCycle, ACrashKeepsItsReport)
{
    configure([](WizardPara&) {});
    ASSERT_TRUE(start(QProcess::MergedChannels));
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGSEGV), 0);
    ASSERT_TRUE(SimBoard::waitFor([&] { return program.state() == QProcess::NotRunning; }, kMomentMs));
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(programOutput(program, app).contains("SIGSEGV")) << "the crash report names the signal";
}

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}
