// The statistics exporter of the installed application directory: it stands at
// vez_net/sheet_writer/sheet_writer, where the program runs it, and in a copy of the directory
// writes the current day's workbook, which an independent reader opens.

#include "cycle/statisticstest.h"

#include "app/texttable.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace {

TEST(InstalledStatistics, ExporterWritesTheCurrentDaysWorkbook)
{
    ScratchAppDir app;
    ASSERT_TRUE(app.ok()) << "installed application directory missing";
    const QString exporter = app.file("vez_net/sheet_writer/sheet_writer");
    ASSERT_TRUE(QFileInfo(exporter).isExecutable());
    ASSERT_TRUE(QFile::exists(app.file("ResStatistics.db")));
    writeFile(app.file("restime.txt"), QByteArray::number(at("2024-06-01 08:00:00").toSecsSinceEpoch()));
    ASSERT_TRUE(setStatisticsRow(app.file("ResStatistics.db"), "C0_D1", hoursText(hours({{8, 21}})),
                                 hoursText(hours({{8, 2}}))));

    QProcess tool;
    tool.setWorkingDirectory(app.path());
    tool.start(exporter, {"--cameras", "1", "--points", "2", "--language", "1"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    const QJsonObject book = readWorkbook(app.file("ResStatistics/2024-06-01.xlsx"));
    const QJsonArray hour8 = book.value("Camera 1").toArray().at(9).toArray();
    EXPECT_EQ(hour8.at(0).toInt(), 8);
    EXPECT_EQ(hour8.at(5).toInt(), 21);
    EXPECT_EQ(hour8.at(6).toInt(), 2);
}

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QCoreApplication>(argc, argv);
}
