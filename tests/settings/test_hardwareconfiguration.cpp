// The hardware-configuration viewer: reading "conf.txt" (well-formed, missing, unreadable and
// malformed files) in both forms, and the page built from it: rows, colours, the camera count
// and the way back to the settings window.

#include "settingspagesenv.h"

#include "settings/hardwareconfigurationwidget.h"
#include "settings/iowidget.h"
#include "testsupport.h"
#include "widgets/colorbutton.h"

#include <QGridLayout>
#include <QLabel>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Entries = QList<QPair<QString, QString>>;

// The list starts with a stale entry, so each comparison on the result also proves that loading
// drops what the list held before, even when the file can't be read.
Entries readList(const QString& path)
{
    Entries list{{"stale", "entry"}};
    HardwareConfigurationWidget::loadConfiguration(list, path);
    return list;
}

// Texts and colours of the page's rows: "key=value" with the key label's colour.
struct Row {
    QString key, value;
    QColor colour;
};

// Collects the grid rows that hold a label in both columns. The confirm button's row fails the
// label cast and is skipped, so an index into the result equals the grid row only while every row
// before it is an entry.
QList<Row> pageRows(HardwareConfigurationWidget& page)
{
    QList<Row> rows;
    QGridLayout* grid = page.layoutGrid();
    for (int r = 0; r < grid->rowCount(); ++r) {
        QLayoutItem* k = grid->itemAtPosition(r, 0);
        QLayoutItem* v = grid->itemAtPosition(r, 1);
        auto* key = k ? qobject_cast<QLabel*>(k->widget()) : nullptr;
        auto* value = v ? qobject_cast<QLabel*>(v->widget()) : nullptr;
        if (!key || !value)
            continue;
        // Row keeps one colour for both labels, so their equality is checked here.
        EXPECT_EQ(key->palette().color(QPalette::WindowText), value->palette().color(QPalette::WindowText));
        rows.append({key->text(), value->text(), key->palette().color(QPalette::WindowText)});
    }
    return rows;
}

class HardwarePage : public SettingsPagesEnv
{
protected:
    // Each test gets a new one, so no conf.txt carries over from another test. Files are written
    // through dir.file() but loaded by bare name, which has to resolve to this directory.
    ScratchDir dir;  // the application directory
};

} // namespace

TEST_F(HardwarePage, ConfFileLinesBecomeKeysAndValues)
{
    const struct {
        const char* what;
        QByteArray text;
        Entries list;
    } cases[] = {
        {"underscores are blanks", "Camera_type\tGigE_Vision\n", {{"Camera type", "GigE Vision"}}},
        {"a key alone", "Lens\n", {{"Lens", ""}}},
        {"fields after the second", "a\tb\tc\td\n", {{"a", "b"}}},
        {"empty fields are kept", "\tonly value\nkey\t\n", {{"", "only value"}, {"key", ""}}},
        {"blank lines and a last line without end", "\n\nA\t1\n\nB\t2", {{"A", "1"}, {"B", "2"}}},
        {"Windows line ends", "CPU\tJ1900\r\nRAM\t4G\r\n\r\n", {{"CPU", "J1900"}, {"RAM", "4G"}}},
        {"UTF-8 text", "相机\t千兆_网\n", {{QString::fromUtf8("相机"), QString::fromUtf8("千兆 网")}}},
        {"an empty file", "", {}},
    };
    for (const auto& c : cases) {
        // Each case replaces the previous conf.txt. A failed write ends the test, while a wrong
        // list is reported under its case name and the next case still runs.
        ASSERT_TRUE(writeFile(dir.file("conf.txt"), c.text));
        EXPECT_EQ(readList("conf.txt"), c.list) << c.what;
    }
}

TEST_F(HardwarePage, MapFormKeepsKeysAsWrittenAndTheLastValue)
{
    // Board_type comes twice and IO_16, the later value, is kept. Underscores become blanks in
    // values only: the key stays Board_type.
    ASSERT_TRUE(writeFile(dir.file("conf.txt"), "Board_type\tIO_8\nCount\t2\nBoard_type\tIO_16\nSolo\n"));
    QMap<QString, QString> map{{"stale", "x"}};
    HardwareConfigurationWidget::loadConfiguration(map, "conf.txt");
    EXPECT_EQ(map, (QMap<QString, QString>{{"Board_type", "IO 16"}, {"Count", "2"}, {"Solo", ""}}));
}

TEST_F(HardwarePage, UnreadableOrMalformedFileIsLoggedAndNeverFatal)
{
    // The capture runs across all the failing loads, so the expected line counts add up: 1, 2,
    // then 3.
    LogCapture log;
    EXPECT_TRUE(readList("conf.txt").isEmpty());  // missing
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains("conf.txt")) << qPrintable(log.lines().first());

    QDir().mkdir(dir.file("folder.txt"));  // a folder in the file's place
    EXPECT_TRUE(readList("folder.txt").isEmpty());
    EXPECT_EQ(log.lines().size(), 2);

    if (::geteuid() != 0) {  // root reads any file
        ASSERT_TRUE(writeFile(dir.file("locked.txt"), "A\tB\n"));
        ::chmod(qPrintable(dir.file("locked.txt")), 0);
        EXPECT_TRUE(readList("locked.txt").isEmpty());
        EXPECT_EQ(log.lines().size(), 3);
    }

    // Binary bytes: shown as far as they go, one log line for the file.
    log.clear();
    QByteArray junk("Good\tline\n");
    // 37 is odd, so i * 37 % 256 goes through all 256 byte values before repeating. The junk
    // therefore holds zero bytes, tabs, line ends and invalid UTF-8, and splits into lines of its
    // own; only the first and last entries are compared.
    for (int i = 0; i < 3000; ++i)
        junk.append(char((i * 37) % 256));
    // The leading line end closes whatever junk line is still open, so Last starts a line of its
    // own.
    junk.append("\nLast\tone\n");
    ASSERT_TRUE(writeFile(dir.file("conf.txt"), junk));
    const Entries list = readList("conf.txt");
    ASSERT_GE(list.size(), 2);
    EXPECT_EQ(list.first(), qMakePair(QString("Good"), QString("line")));
    EXPECT_EQ(list.last(), qMakePair(QString("Last"), QString("one")));
    // The log was cleared above, so this count holds whether or not the locked-file step ran.
    EXPECT_EQ(log.lines().size(), 1);

    // The page of a malformed file is built all the same.
    HardwareConfigurationWidget page(mainWindow.get());
    EXPECT_FALSE(pageRows(page).isEmpty());
}

TEST_F(HardwarePage, MissingFileGivesThePageWithTheConfirmButtonAlone)
{
    LogCapture log;
    HardwareConfigurationWidget page(mainWindow.get());
    // The 1500 x 800 page is centred on the 1920 x 1080 screen, with its corner at 210, 140.
    EXPECT_EQ(page.geometry(), QRect(1920 / 2 - 750, 1080 / 2 - 400, 1500, 800));
    EXPECT_EQ(page.layoutGrid()->count(), 1);
    EXPECT_EQ(page.layoutGrid()->itemAtPosition(0, 0)->widget(), page.confirmButton());
    EXPECT_EQ(page.confirmButton()->text(), "Confirm");
    EXPECT_EQ(page.confirmButton()->size(), QSize(150, 50));
    // Without a Count entry there is no count label, so the pointer stays null.
    EXPECT_EQ(page.countLabel, nullptr);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(HardwarePage, RowsShowTheFileAndTheCountShowsTheCamerasInUse)
{
    ASSERT_TRUE(writeFile(dir.file("conf.txt"),
                          "Camera_type\tGigE_Vision\nCount\t7\nSpare\nCount\t5\nIO\tRS232\textra\n"));
    numCamera = 3;
    HardwareConfigurationWidget page(mainWindow.get());
    const QColor yellow(Qt::yellow), cyan(Qt::cyan);
    QList<Row> rows = pageRows(page);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].key, "Camera type");
    EXPECT_EQ(rows[0].value, "GigE Vision");
    // Rows 0 and 2 differ in colour, so the colours don't simply alternate from row to row.
    EXPECT_EQ(rows[0].colour, yellow);
    EXPECT_EQ(rows[2].key, "Spare");
    EXPECT_EQ(rows[2].value, "");
    EXPECT_EQ(rows[2].colour, cyan);
    EXPECT_EQ(rows[4].value, "RS232");
    // The confirm button sits in the row after the last entry, across both columns.
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    page.layoutGrid()->getItemPosition(page.layoutGrid()->indexOf(page.confirmButton()), &row, &column, &rowSpan,
                                       &columnSpan);
    // The five entries take rows 0 to 4.
    EXPECT_EQ(row, 5);
    EXPECT_EQ(columnSpan, 2);

    // Only the later "Count" row shows the count, taken at every show.
    mainWindow->show();
    page.show();
    // The labels are read again because showing the page changes them: the 7 and 5 from the file
    // give way to a blank and to numCamera.
    rows = pageRows(page);
    EXPECT_EQ(rows[1].value, "");
    EXPECT_EQ(rows[3].value, "3");
    EXPECT_EQ(page.countLabel->text(), "3");
    // show() does nothing on a visible widget, so the page is hidden first to make the next show
    // take the new count.
    page.hide();
    numCamera = 1;
    page.show();
    EXPECT_EQ(page.countLabel->text(), "1");
}

TEST_F(HardwarePage, ConfirmReturnsToTheSettingsWindow)
{
    HardwareConfigurationWidget page(mainWindow.get());
    // The main window owns settings, which owns the IOWidget, so neither is deleted here.
    QWidget* settings = new QWidget(mainWindow.get());
    new IOWidget(settings);
    // Without this explicit hide, showing the main window would show its child too, and the final
    // check would pass without Confirm doing anything.
    settings->hide();
    // A child counts as visible only while its parents are, so the main window has to be up for
    // the check on settings.
    mainWindow->show();
    page.show();
    QTest::mouseClick(page.confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(page.isHidden());
    EXPECT_TRUE(settings->isVisible());

    // Without a settings window the page only hides.
    HardwareConfigurationWidget alone(nullptr);
    alone.show();
    alone.slotConfirm();
    EXPECT_TRUE(alone.isHidden());
}

int main(int argc, char** argv)
{
    // SetUp fails on any platform but xcb, so the tests have to start through this runner, which
    // goes to xvfb-run before it starts the application.
    return runSettingsPageTests(argc, argv);
}
