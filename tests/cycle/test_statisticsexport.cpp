// The statistics export: the spreadsheet exporter sheet_writer on the statistics databases, read
// back by an independent reader (python3 with openpyxl), and the viewer's export through the
// command layer onto the USB disk folder of MOULDMON_USB_DIR: the questions, the folder named by
// the clock, the statistics timer held during the export, and every failed step reported as
// such, never as success.

#include "cycle/statisticstest.h"

#include "app/texttable.h"
#include "cycle/exportresultworker.h"
#include "cycle/statisticswidget.h"
#include "testmain.h"
#include "widgets/choosebox.h"
#include "widgets/colorbutton.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The path is fixed at build time, so the tests run the exporter of their own build. The Export
// fixture links to the same binary.
const QString kSheetWriter = QStringLiteral(MOULDMON_BUILD_DIR "/sheet_writer");

// Row 0 is the header, hour h is at h + 1 and the totals are at 25. A missing sheet or row gives
// an empty array, so a wrong workbook fails the comparison instead of crashing the test.
QJsonArray row(const QJsonObject& book, const QString& sheet, int r)
{
    return book.value(sheet).toArray().at(r).toArray();
}

QJsonArray numbers(std::initializer_list<int> values)
{
    QJsonArray a;
    for (int v : values)
        a << v;
    return a;
}

// Gives the tool's exit code, or -1 when it does not start or has not ended after 60 s. The tool
// works on the databases of its working directory, so the folder decides what is exported.
int runSheetWriter(const QString& folder, const QStringList& arguments = {})
{
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(kSheetWriter, arguments);
    if (!tool.waitForFinished(60000))
        return -1;
    return tool.exitCode();
}

using SheetWriter = StatisticsDirTest;

// Index 8 in a row name means all cameras or all points. For point d the OK column is 3 + 2 * d
// and the NG column follows it; columns 1 and 2 hold the sums over the points. Sheet names count
// from 1, so C1_D1 appears on "Camera 2" in columns 5 and 6.
TEST_F(SheetWriter, OneWorkbookPerDayWithASheetPerCamera)
{
    const QString stored = dir.file("ResStatistics/2024-05-08.db");
    ASSERT_TRUE(QFile::copy(dir.file("ResStatisticsNULL.db"), stored));
    ASSERT_TRUE(setStatisticsRow(stored, "C1_D1", hoursText(hours({{0, 4}, {23, 6}})), hoursText(hours({{12, 2}}))));
    ASSERT_TRUE(setStatisticsRow(stored, "C2_D0", hoursText(hours({{5, 9}})), ""));  // camera not in use
    // The live database carries no date in its name; the day start in this file makes its workbook
    // 2024-05-09.xlsx.
    writeFile(dir.file("restime.txt"), QByteArray::number(at("2024-05-09 08:00:00").toSecsSinceEpoch()));
    ASSERT_TRUE(setStatisticsRow(dir.file("ResStatistics.db"), "C8_D8", hoursText(hours({{10, 7}})),
                                 hoursText(hours({{10, 1}, {11, 2}}))));

    ASSERT_EQ(runSheetWriter(dir.path(), {"--cameras", "2", "--points", "2", "--language", "1"}), 0);
    EXPECT_EQ(QDir(dir.file("ResStatistics")).entryList({"*.xlsx"}), QStringList({"2024-05-08.xlsx", "2024-05-09.xlsx"}));

    const QJsonObject today = readWorkbook(dir.file("ResStatistics/2024-05-09.xlsx"));
    // QJsonObject sorts its keys, so this proves which sheets exist but not their order in the
    // workbook.
    EXPECT_EQ(today.keys(), QStringList({"All Camera", "Camera 1", "Camera 2"}));
    QJsonArray header;
    for (const char* h : {"Hour", "All detect OK", "All detect NG", "Prod OK", "Prod NG", "Mold OK", "Mold NG"})
        header << h;
    EXPECT_EQ(row(today, "All Camera", 0), header);
    // One header, 24 hours and one total row.
    EXPECT_EQ(today.value("All Camera").toArray().size(), 26);
    EXPECT_EQ(row(today, "All Camera", 11), numbers({10, 7, 1, 0, 0, 0, 0}));
    EXPECT_EQ(row(today, "All Camera", 12), numbers({11, 0, 2, 0, 0, 0, 0}));
    // The totals sum each column: 7 OK from hour 10, and 1 + 2 = 3 NG from hours 10 and 11.
    QJsonArray total{"Total"};
    for (int v : {7, 3, 0, 0, 0, 0})
        total << v;
    EXPECT_EQ(row(today, "All Camera", 25), total);

    const QJsonObject day = readWorkbook(dir.file("ResStatistics/2024-05-08.xlsx"));
    EXPECT_EQ(row(day, "Camera 2", 1), numbers({0, 0, 0, 0, 0, 4, 0}));
    EXPECT_EQ(row(day, "Camera 2", 13), numbers({12, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(row(day, "Camera 2", 24), numbers({23, 0, 0, 0, 0, 6, 0}));
    EXPECT_EQ(row(day, "Camera 2", 25).at(5).toInt(), 10);
    // C2_D0 holds counts, but --cameras 2 ends the sheets at camera index 1.
    EXPECT_FALSE(day.contains("Camera 3"));
}

TEST_F(SheetWriter, NamesLanguagesAndFailures)
{
    // The current day stored as well (the clock went back): both are written.
    writeFile(dir.file("restime.txt"), QByteArray::number(at("2024-05-08 00:00:00").toSecsSinceEpoch()));
    ASSERT_TRUE(QFile::copy(dir.file("ResStatisticsNULL.db"), dir.file("ResStatistics/2024-05-08.db")));
    ASSERT_EQ(runSheetWriter(dir.path(), {"--cameras", "1", "--points", "4", "--language", "0", "--machine-type", "1"}), 0);
    // Both days have the same date, so the suffix keeps one workbook from replacing the other.
    EXPECT_EQ(QDir(dir.file("ResStatistics")).entryList({"*.xlsx"}),
              QStringList({"2024-05-08.xlsx", "2024-05-08_current.xlsx"}));
    const QJsonObject book = readWorkbook(dir.file("ResStatistics/2024-05-08_current.xlsx"));
    EXPECT_EQ(book.keys(), QStringList({gaLanStr[585][0], gaLanStr[586][0].arg(1)}));
    EXPECT_EQ(row(book, gaLanStr[585][0], 0).at(3).toString(), gaLanStr[372][0] + " OK");
    // The hour column plus an OK and an NG column for the sum and each of the four points: 1 + 2 *
    // 5 = 11.
    EXPECT_EQ(row(book, gaLanStr[585][0], 0).size(), 11);

    // A stored day that is no database: the others are still written, the exit code says it.
    writeFile(dir.file("ResStatistics/2024-05-07.db"), "broken");
    EXPECT_EQ(runSheetWriter(dir.path()), 1);
    EXPECT_TRUE(QFile::exists(dir.file("ResStatistics/2024-05-08.xlsx")));
    EXPECT_FALSE(QFile::exists(dir.file("ResStatistics/2024-05-07.xlsx")));

    // Exit code 2 means arguments that were refused, which keeps them apart from code 1 for an
    // export that failed. Nine cameras are refused because the tables hold eight, indexes 0 to 7.
    for (const QStringList& bad : {QStringList{"--cameras", "9"}, QStringList{"--points", "x"}, QStringList{"extra"}})
        EXPECT_EQ(runSheetWriter(dir.path(), bad), 2) << qPrintable(bad.join(' '));
    ScratchDir empty;
    EXPECT_EQ(runSheetWriter(empty.path()), 1);
}

// The viewer's export with the shared question box; a box that opens is answered by the test
// (questions from answers, in turn; messages confirmed) and its text noted.
class Export : public StatisticsDirTest
{
protected:
    // The base SetUp comes first, because the steps after it put files into its folder. The
    // exporter is linked at the path where the viewer looks for it, so a test can remove or
    // replace the link without touching the built binary.
    void SetUp() override
    {
        StatisticsDirTest::SetUp();
        QDir().mkpath(dir.file("usb"));
        QDir().mkpath(dir.file("vez_net/sheet_writer"));
        ASSERT_TRUE(QFile::link(kSheetWriter, dir.file("vez_net/sheet_writer/sheet_writer")));
        gpChooseBox = new ChooseBox(nullptr, 750, 370);
        answerer.setInterval(20);
        // An open box blocks SlotExportData in an event loop of its own, so the answer has to come
        // from a timer that fires inside that loop.
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<ChooseBox*>(modal)) {
                questions << box->text();
                // With no answer left the box gets No, so an unexpected question ends the export
                // instead of being asked again and again.
                const bool yes = answers.isEmpty() ? false : answers.takeFirst();
                (yes ? box->yesButton() : box->noButton())->click();
            } else if (auto* box = qobject_cast<WarnBox*>(modal)) {
                messages << box->text();
                box->confirmButton()->click();
            }
        });
        answerer.start();
        // The clock stands still at this time, which is why the export folder is named
        // 2024-05-09_10.20.00 in the tests.
        start(at("2024-05-09 10:20:00"));
        viewer = new StatisticsWidget(nullptr);
        StatisticsWidget::instance = viewer;
    }

    void TearDown() override
    {
        answerer.stop();
        delete viewer;
        delete gpChooseBox;
        gpChooseBox = nullptr;
        StatisticsDirTest::TearDown();
    }

    // Waits up to about 30 s (3000 times 10 ms). qWait keeps the event loop running, which the
    // export's progress and the answering timer both need; a plain sleep would stall them.
    bool waitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 3000 && !done(); ++i)
            QTest::qWait(10);
        return done();
    }

    // Presses Export and waits for the closing message.
    QString exportAndWait()
    {
        const int before = messages.size();
        viewer->SlotExportData();
        // Only a message newer than those noted before counts, and the viewer must be idle again,
        // or the next press would be taken for one during an export. On a timeout the reason is
        // returned as the text, so the caller's comparison fails and shows it.
        const AllOf<> closed{WAIT_PART(messages.size() > before), WAIT_PART(viewer->exportIdle)};
        if (!waitFor(closed))
            return QString::fromStdString(closed.why());
        return messages.last();
    }

    QStringList onDisk(const QString& stamp) const
    {
        // Only files count: a folder that bears a workbook's name is left out, and a missing stamp
        // folder gives an empty list.
        return QDir(dir.file("usb/" + stamp)).entryList({"*.xlsx"}, QDir::Files, QDir::Name);
    }

    QString text(int id) const { return gaLanStr[id][gLan]; }

    ScopedEnv usb{"MOULDMON_USB_DIR", dir.file("usb").toUtf8()};
    // Held by pointer so that one failure case can set the variable and the loop can put it back
    // before the next case.
    std::unique_ptr<ScopedEnv> failingCommands;
    QTimer answerer;
    QList<bool> answers;
    QStringList questions;
    QStringList messages;
    StatisticsWidget* viewer = nullptr;
};

TEST_F(Export, WorkbooksMoveToTheUsbDiskAndReadBackRight)
{
    ASSERT_TRUE(QFile::copy(dir.file("ResStatisticsNULL.db"), dir.file("ResStatistics/2024-05-08.db")));
    ASSERT_TRUE(setStatisticsRow(dir.file("ResStatistics/2024-05-08.db"), "C0_D0", hoursText(hours({{9, 17}})), ""));
    model->addRecord(0, 10, {true, false});
    model->addRecord(1, 10, {true, true});
    runStatisticsTimer(model);

    answers = {true};
    EXPECT_EQ(exportAndWait(), text(147));
    EXPECT_EQ(questions, QStringList{text(324)});
    const QString stamp = "2024-05-09_10.20.00";
    EXPECT_EQ(onDisk(stamp), QStringList({"2024-05-08.xlsx", "2024-05-09.xlsx"}));
    // The workbooks are moved, so none stay behind beside the databases.
    EXPECT_TRUE(QDir(dir.file("ResStatistics")).entryList({"*.xlsx"}).isEmpty());

    const QJsonObject today = readWorkbook(dir.file("usb/" + stamp + "/2024-05-09.xlsx"));
    // Camera 2 was NG at the first point and both were OK at the second. So the machine has 0 OK
    // and 1 NG for the cycle, 0 and 1 for the first point, and 1 and 0 for the second.
    EXPECT_EQ(row(today, "All Camera", 11), numbers({10, 0, 1, 0, 1, 1, 0}));
    EXPECT_EQ(row(today, "Camera 1", 11), numbers({10, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(row(today, "Camera 2", 11), numbers({10, 0, 1, 0, 1, 1, 0}));
    EXPECT_EQ(row(readWorkbook(dir.file("usb/" + stamp + "/2024-05-08.xlsx")), "Camera 1", 10).at(3).toInt(), 17);

    // The disk is synced; the folder of the seam is not unmounted. The statistics timer runs
    // again, as the parameters want it.
    const QStringList log = QString::fromUtf8(readFile(dir.file("commands.log"))).split('\n');
    EXPECT_TRUE(log.contains("sync"));
    EXPECT_FALSE(log.join(' ').contains("umount"));
    EXPECT_FALSE(log.join(' ').contains("sheet_writer"));
    EXPECT_TRUE(model->timer->isActive());

    // Again in the same second: the folder is reused and the files replaced.
    answers = {true};
    EXPECT_EQ(exportAndWait(), text(147));
    EXPECT_EQ(onDisk(stamp).size(), 2);

    // With statistics off the timer stays stopped after the export.
    para.useStatistics = 0;
    answers = {true};
    EXPECT_EQ(exportAndWait(), text(147));
    EXPECT_FALSE(model->timer->isActive());
}

TEST_F(Export, TheWorkbookHoldsTheCountsOfTheMinuteSoFar)
{
    // Saved by the timer a while ago, then counted on: the export saves first.
    model->addRecord(0, 10, {true, true});
    model->addRecord(1, 10, {true, true});
    runStatisticsTimer(model);
    for (int i = 0; i < 3; ++i) {
        model->addRecord(0, 10, {true, false});
        model->addRecord(1, 10, {true, true});
    }
    answers = {true};
    EXPECT_EQ(exportAndWait(), text(147));
    const QJsonObject today = readWorkbook(dir.file("usb/2024-05-09_10.20.00/2024-05-09.xlsx"));
    // One saved good cycle plus three unsaved ones with an NG first point: 1 OK and 3 NG for the
    // cycle and the first point, and 4 OK for the second.
    EXPECT_EQ(row(today, "All Camera", 11), numbers({10, 1, 3, 1, 3, 4, 0}));
    EXPECT_EQ(current()["C8_D8"], StatisticsRow(hours({{10, 1}}), hours({{10, 3}})));
}

TEST_F(Export, WithoutADiskTheQuestionChangesUntilTheAnswerIsNo)
{
    ScopedEnv noDisk("MOULDMON_USB_DIR", dir.file("no-stick").toUtf8());
    answers = {true, true, false};
    // No export gets started here, so the call returns only after the last No and nothing has to
    // be waited for.
    viewer->SlotExportData();
    EXPECT_EQ(questions, QStringList({text(324), text(320), text(320)}));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(viewer->exportIdle);
    EXPECT_TRUE(model->timer->isActive());

    // No at the first question: nothing at all.
    questions.clear();
    answers = {false};
    viewer->SlotExportData();
    EXPECT_EQ(questions, QStringList{text(324)});
    EXPECT_TRUE(QDir(dir.file("usb")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(Export, AFailedStepIsReportedAndNeverAsSuccess)
{
    const QString stamp = "2024-05-09_10.20.00";
    // Each case gives the closing message and the number of workbooks on the disk afterwards. A
    // broken stored day still lets today's workbook through, hence 1. The two sync failures come
    // after the move, so the workbook is there but is not reported as a success.
    const struct {
        const char* what;
        std::function<void()> breakIt;
        int text;
        int onDisk;
    } cases[] = {
        {"no exporter", [&] { QFile::remove(dir.file("vez_net/sheet_writer/sheet_writer")); }, 672, 0},
        {"a stored day is no database",
         [&] { writeFile(dir.file("ResStatistics/2024-05-01.db"), "broken"); }, 672, 1},
        {"the folder's name is taken", [&] { writeFile(dir.file("usb/" + stamp), "a file"); }, 673, 0},
        {"a workbook's name is taken", [&] { QDir().mkpath(dir.file("usb/" + stamp + "/2024-05-09.xlsx/x")); }, 674, 0},
        // The command layer cannot run "sync" (its record cannot be written).
        {"the disk cannot be synced",
         [&] { failingCommands = std::make_unique<ScopedEnv>("MOULDMON_COMMAND_LOG", dir.file("no/such/log").toUtf8()); },
         730, 1},
        // The recorded "sync" counts as done; the workbook's own write-back fails.
        {"the workbooks cannot be written through",
         [&] { viewer->worker->durable = DurableWrite(failingSync([](const QString&) { return true; })); }, 730, 1},
    };
    for (const auto& c : cases) {
        // Every case starts from a working setup, or the damage of the case before would decide
        // its result.
        QDir(dir.file("usb")).removeRecursively();
        QDir().mkpath(dir.file("usb"));
        QFile::remove(dir.file("vez_net/sheet_writer/sheet_writer"));
        ASSERT_TRUE(QFile::link(kSheetWriter, dir.file("vez_net/sheet_writer/sheet_writer")));
        QFile::remove(dir.file("ResStatistics/2024-05-01.db"));
        viewer->worker->durable = DurableWrite();
        c.breakIt();
        answers = {true};
        EXPECT_EQ(exportAndWait(), text(c.text)) << c.what;
        failingCommands.reset();
        EXPECT_EQ(onDisk(stamp).size(), c.onDisk) << c.what;
        EXPECT_TRUE(model->timer->isActive()) << c.what;
    }
    // The messages of all cases are collected in one list, so this single check covers them all.
    EXPECT_FALSE(messages.contains(text(147)));
}

TEST_F(Export, SecondPressWhileExportingOnlySaysPleaseWait)
{
    // An exporter that waits until the test lets it end, and writes nothing.
    const QString fake = dir.file("vez_net/sheet_writer/sheet_writer");
    // The link has to go first: writing through it would overwrite the built exporter itself.
    QFile::remove(fake);
    // The script looks for "release" in its working directory, so the test ends the export by
    // making that file and does not depend on timing.
    writeFile(fake, "#!/bin/sh\nwhile [ ! -e release ]; do sleep 0.05; done\n");
    QFile(fake).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    answers = {true};
    viewer->SlotExportData();
    EXPECT_FALSE(viewer->exportIdle);
    EXPECT_FALSE(model->timer->isActive()) << "no save while the exporter reads the databases";
    viewer->SlotExportData();
    // The second press shows its message and returns; the single question below proves that no
    // second export was begun.
    EXPECT_EQ(messages, QStringList{text(654)});
    EXPECT_EQ(questions.size(), 1);

    writeFile(dir.file("release"), "");
    ASSERT_TRUE(waitFor([&] { return viewer->exportIdle; }));
    // The script ends without an error but leaves no workbook, and that is reported like a failed
    // exporter.
    EXPECT_EQ(messages.last(), text(672));
    EXPECT_TRUE(model->timer->isActive());
}

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}
