// The statistics viewer on the statistics model: tabs by camera, detection point and machine
// type, the day list, the sums, NG rate and charts of a page for today and for a stored day, the
// bar chart's drawing, the temperature component, and screenshots of the viewer and a chart on
// a 1920 x 1080 X server (build/tests/screenshots).

#include "cycle/statisticstest.h"

#include "app/texttable.h"
#include "cycle/camerastatisticswidget.h"
#include "cycle/camereatabwidget.h"
#include "cycle/histogram.h"
#include "cycle/statisticswidget.h"
#include "cycle/temperaturestatisticswidget.h"
#include "screenshotsupport.h"
#include "widgets/edittempbox.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

namespace {

// Tests of the viewer drive the real widget and model together rather than a stub. A test moves
// the clock with start(), feeds records through cycles(), lets build() create and connect the
// viewer, then shows it and reads label texts and chart lists straight from the pages. The viewer
// asks for a day by signal and the model answers by signal, so a page's figures have made the
// whole round trip. Settings such as the camera count and machine type are globals and must be set
// before build().
class Viewer : public StatisticsDirTest
{
protected:
    void TearDown() override
    {
        // The viewer is deleted before the base fixture tears down, so it is gone, with its
        // connections, before the base releases what it holds. Deleting a null pointer does
        // nothing, so a test that never calls build() passes through as well.
        delete viewer;
        viewer = nullptr;
        StatisticsDirTest::TearDown();
    }

    // The viewer wired to the model as the main window wires it.
    StatisticsWidget* build()
    {
        // build() may be called several times in one test, as the machine type cases do. Dropping
        // the previous viewer also drops its connections, so the model's answers reach a single
        // viewer.
        delete viewer;
        viewer = new StatisticsWidget(nullptr);
        StatisticsWidget::instance = viewer;
        // The two connections form a loop: the viewer requests a day, the model loads it and
        // reports back to the viewer's slot. The string-based macros are matched at run time, so
        // renaming a signal or slot still compiles and shows up only as a warning and a page that
        // stays stale.
        QObject::connect(viewer, SIGNAL(sigUpdateRecord(int,QString)), model, SLOT(slotUpdateRecord(int,QString)));
        QObject::connect(model, SIGNAL(sigLoadFinish(bool)), viewer, SLOT(slotUpdateRecord(bool)));
        return viewer;
    }

    // Cycles of 2 cameras and 2 points at an hour: ok good ones, then ng with camera 1 NG at the
    // mould point.
    void cycles(int hour, int ok, int ng)
    {
        // A cycle is one record from each of the two cameras, so cycles(9, 12, 3) gives either
        // camera 15 records at hour 9, while the whole machine counts 15 cycles and not 30.
        for (int i = 0; i < ok; ++i) {
            model->addRecord(0, hour, {true, true});
            model->addRecord(1, hour, {true, true});
        }
        for (int i = 0; i < ng; ++i) {
            model->addRecord(0, hour, {true, true});
            // Only the second point of camera index 1 fails, the tab titled "Camera 2". The pages
            // of camera index 0 and of the first point therefore stay free of NG, which the page
            // tests rely on.
            model->addRecord(1, hour, {true, false});
        }
    }

    static QStringList tabTitles(const QTabWidget* tabs)
    {
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        return titles;
    }

    static QStringList values(const CameraStatisticsWidget* page)
    {
        QStringList texts;
        // This order is the key to the expected lists: morning OK and NG, night OK and NG, total,
        // total NG, rate. In "12", "3", "0", "1", "16", "4", "25%" the total is 12 + 3 + 0 + 1 and
        // the rate is 4 / 16.
        for (const QLabel* l : {page->morningOkLabel, page->morningNgLabel, page->nightOkLabel, page->nightNgLabel,
                                page->totalLabel, page->totalNgLabel, page->ngRateLabel})
            texts << l->text();
        return texts;
    }

    StatisticsWidget* viewer = nullptr;
};

TEST_F(Viewer, TabsFollowTheCamerasPointsAndMachineType)
{
    const struct {
        int machineType, points;
        QStringList pointTabs;
    } cases[] = {
        {0, 2, {"All detect", "Prod", "Mold"}},
        {1, 4, {"All detect", "Left prod", "Left mold", "Right prod", "Right mold"}},
        {2, 2, {"All detect", "Left prod", "Left mold"}},
        {7, 3, {"All detect", "1st", "2nd", "3rd"}},
    };
    start(at("2024-05-09 10:00:00"));
    for (const auto& c : cases) {
        // The machine type and point count go in before build(), because the titles are compared
        // right after construction, with no later refresh. Type 7 has no names of its own and
        // falls back to ordinals.
        para.machineType = c.machineType;
        gDNum = c.points;
        StatisticsWidget* v = build();
        EXPECT_EQ(tabTitles(v->tabs), QStringList({"All Camera", "Camera 1", "Camera 2"}));
        // Entry 0 is the tab for all cameras, so two cameras fill entries 0 to 2 and entry 3 stays
        // null.
        EXPECT_EQ(v->cameraTabs[3], nullptr);
        for (int t = 0; t <= 2; ++t) {
            EXPECT_EQ(tabTitles(v->cameraTabs[t]), c.pointTabs) << "type " << c.machineType;
            // The number 8 stands for "all", for points as for cameras. Real indexes start at 0
            // and sit one tab further on: tab 1 is point 0, and camera tab 2 is camera 1.
            EXPECT_EQ(v->cameraTabs[t]->detectWidgets[0]->detect, 8);
            EXPECT_EQ(v->cameraTabs[t]->detectWidgets[1]->detect, 0);
            EXPECT_EQ(v->cameraTabs[t]->detectWidgets[0]->camera, t == 0 ? 8 : t - 1);
        }
    }
    // Points count from 0, so point 7 is titled "8th", while 8 is the value for all points and
    // takes its title from the text table.
    EXPECT_EQ(CamereaTabWidget::detectTitle(7, 7, 1), "8th");
    EXPECT_EQ(CamereaTabWidget::detectTitle(8, 0, 0), gaLanStr[584][0]);
}

TEST_F(Viewer, DayListShowsTodayThenTheStoredDaysNewestFirst)
{
    for (const char* day : {"2024-03-01", "2024-02-29"})
        ASSERT_TRUE(QFile::copy(dir.file("ResStatisticsNULL.db"), dir.file(QString("ResStatistics/%1.db").arg(day))));
    // A file in the folder that is not a stored day must not become a row.
    writeFile(dir.file("ResStatistics/notes.txt"), "not a day");
    start(at("2024-03-02 09:00:00"));
    StatisticsWidget* v = build();
    // The screen size has to be set before show(), which places the page from it.
    gShowW = 1920;
    gShowH = 1080;
    v->show();
    QStringList rows;
    for (int i = 0; i < v->dateList->count(); ++i)
        rows << v->dateList->item(i)->text();
    EXPECT_EQ(rows, QStringList({"2024-03-02", "2024-03-01", "2024-02-29"}));
    EXPECT_EQ(v->dateList->currentRow(), 0);
    EXPECT_EQ(v->pos(), QPoint(0, 0));
    EXPECT_EQ(v->size(), QSize(1920, 1080));
    v->SlotConfirm();
    EXPECT_FALSE(v->isVisible());
    // Each showing centres the page and reads the folder again.
    gShowW = 2000;
    gShowH = 1200;
    // The centred position is half the spare room: (2000 - 1920) / 2 = 40 and (1200 - 1080) / 2 =
    // 60. With one file removed, today and 2024-03-01 remain.
    QFile::remove(dir.file("ResStatistics/2024-02-29.db"));
    v->show();
    EXPECT_EQ(v->pos(), QPoint(40, 60));
    EXPECT_EQ(v->dateList->count(), 2);
}

TEST_F(Viewer, PageShowsShiftSumsTotalAndRate)
{
    start(at("2024-05-09 21:00:00"));
    cycles(9, 12, 3);
    cycles(20, 0, 1);
    StatisticsWidget* v = build();
    v->show();
    const CameraStatisticsWidget* machine = v->cameraTabs[0]->detectWidgets[0];
    EXPECT_EQ(values(machine), QStringList({"12", "3", "0", "1", "16", "4", "25%"}));
    // hours() gives 24 entries, one an hour. The morning chart holds the first twelve and the
    // night chart the rest, so hour 20 is at index 8 of the night lists.
    EXPECT_EQ(machine->morningChart->okValues, hours({{9, 12}}).mid(0, 12));
    EXPECT_EQ(machine->morningChart->ngValues, hours({{9, 3}}).mid(0, 12));
    EXPECT_EQ(machine->nightChart->ngValues, hours({{20, 1}}).mid(12));
    EXPECT_EQ(machine->nightChart->xValues.first(), 12);

    // A page opened later shows the record of that moment: camera 2's mould point.
    v->tabs->setCurrentIndex(2);
    // Here the outer tab is switched first and the inner one second; the next pair does it the
    // other way round. Either order must leave the visible page filled in.
    v->cameraTabs[2]->setCurrentIndex(2);
    EXPECT_EQ(values(v->cameraTabs[2]->detectWidgets[2]), QStringList({"12", "3", "0", "1", "16", "4", "25%"}));
    v->cameraTabs[1]->setCurrentIndex(1);
    v->tabs->setCurrentIndex(1);
    EXPECT_EQ(values(v->cameraTabs[1]->detectWidgets[1]), QStringList({"15", "0", "1", "0", "16", "0", "0%"}));

    // Today follows every record.
    cycles(20, 0, 1);
    // The added cycle is NG for the machine but good for this camera and point, so night OK goes
    // from 1 to 2 and NG stays 0.
    EXPECT_EQ(values(v->cameraTabs[1]->detectWidgets[1]), QStringList({"15", "0", "2", "0", "17", "0", "0%"}));
}

TEST_F(Viewer, RateHasFourDigitsAndNothingCountedIsZero)
{
    // The rate keeps four significant digits and drops trailing zeros: 5 of 8 gives "62.5%", not
    // "62.50%". Very small rates turn to exponent form, as 2 of 3000000 does. A total of 0 must
    // give "0%" instead of a division by zero.
    const struct {
        int ng, total;
        const char* text;
    } cases[] = {{1, 3, "33.33%"}, {5, 8, "62.5%"}, {0, 10, "0%"}, {10, 10, "100%"}, {0, 0, "0%"}, {1, 7, "14.29%"},
                 {2, 3000000, "6.667e-05%"}};
    for (const auto& c : cases)
        EXPECT_EQ(CameraStatisticsWidget::rateText(c.ng, c.total), c.text) << c.ng << "/" << c.total;

    // An empty day shows zeros everywhere and "0%".
    start(at("2024-05-09 10:00:00"));
    build()->show();
    EXPECT_EQ(values(viewer->cameraTabs[0]->detectWidgets[0]), QStringList({"0", "0", "0", "0", "0", "0", "0%"}));
}

TEST_F(Viewer, ChoosingAStoredDayShowsItAndTodayComesBack)
{
    const QString day = dir.file("ResStatistics/2024-05-08.db");
    ASSERT_TRUE(QFile::copy(dir.file("ResStatisticsNULL.db"), day));
    // The row C8_D8 is the one behind the page for all cameras and all points. 30 OK at hour 2 and
    // 10 NG at hour 14 give morning OK 30, night NG 10, total 40 and a rate of 25%.
    ASSERT_TRUE(setStatisticsRow(day, "C8_D8", hoursText(hours({{2, 30}})), hoursText(hours({{14, 10}}))));
    start(at("2024-05-09 10:00:00"));
    cycles(10, 1, 0);
    StatisticsWidget* v = build();
    v->show();
    const CameraStatisticsWidget* machine = v->cameraTabs[0]->detectWidgets[0];
    EXPECT_EQ(machine->totalLabel->text(), "1");

    v->dateList->setCurrentRow(1);
    v->UpdateRecord(v->dateList->item(1));
    // A stored day's figures are compared only after this call, whereas today's are expected as
    // soon as UpdateRecord() returns.
    syncStatistics(model);
    EXPECT_EQ(values(machine), QStringList({"30", "0", "0", "10", "40", "10", "25%"}));
    EXPECT_EQ(machine->morningChart->okValues[2], 30);

    // Records of today do not change the stored day's page.
    cycles(10, 2, 0);
    EXPECT_EQ(machine->totalLabel->text(), "40");

    v->dateList->setCurrentRow(0);
    v->UpdateRecord(v->dateList->item(0));
    // The total is 1 + 2: the two cycles recorded while the stored day was on display were still
    // counted for today.
    EXPECT_EQ(values(machine), QStringList({"3", "0", "0", "0", "3", "0", "0%"}));
}

TEST_F(Viewer, TheDayShownFollowsTheHighlightedRowAfterAPressDraggedToAnotherRow)
{
    // The totals 30, 70 and today's 1 all differ, so the total label alone tells which day is
    // shown.
    const struct {
        const char* day;
        int ok;
    } days[] = {{"2024-05-08", 30}, {"2024-05-07", 70}};
    for (const auto& d : days) {
        const QString file = dir.file(QString("ResStatistics/%1.db").arg(d.day));
        ASSERT_TRUE(QFile::copy(dir.file("ResStatisticsNULL.db"), file));
        ASSERT_TRUE(setStatisticsRow(file, "C8_D8", hoursText(hours({{2, d.ok}})), ""));
    }
    start(at("2024-05-09 10:00:00"));
    cycles(10, 1, 0);
    gShowW = 1920;
    gShowH = 1080;
    StatisticsWidget* v = build();
    v->show();
    // widgetAt() and the mouse positions below need a window that is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
    const CameraStatisticsWidget* machine = v->cameraTabs[0]->detectWidgets[0];
    ASSERT_EQ(machine->totalLabel->text(), "1");

    // The operator's finger lands on 2024-05-07, slides up and lifts on 2024-05-08: no click,
    // but 2024-05-08 is the highlighted row.
    QWidget* rows = v->dateList->viewport();
    auto centreOf = [&](int row) { return v->dateList->visualItemRect(v->dateList->item(row)).center(); };
    const QPoint pressed = centreOf(2);
    const QPoint lifted = centreOf(1);
    // This makes sure the press lands on the list and not on a widget lying over it; otherwise the
    // drag would test nothing.
    ASSERT_EQ(QApplication::widgetAt(rows->mapToGlobal(pressed)), rows);
    QTest::mousePress(rows, Qt::LeftButton, Qt::NoModifier, pressed);
    // A move has no button of its own, but Left must be in the set of held buttons, or the list
    // would take it for plain hovering and not for a drag.
    QMouseEvent move(QEvent::MouseMove, lifted, rows->mapToGlobal(lifted), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(rows, &move);
    QTest::mouseRelease(rows, Qt::LeftButton, Qt::NoModifier, lifted);
    ASSERT_EQ(v->dateList->currentRow(), 1);
    syncStatistics(model);
    EXPECT_EQ(machine->totalLabel->text(), "30");
    // The model must have changed day too, not just the label on the page.
    EXPECT_EQ(model->getCount(WholeDay, true, 8, 8), 30);
}

TEST(Chart, BarsStandSideBySideOnTheScale)
{
    // W = 1000, 12 pairs: step 73, half 36.5; pair 0 centred at x = 93, its OK bar on x 56..91,
    // its NG bar on x 93..128. The tallest bar reaches y = 40.
    QList<int> x, ok, ng;
    for (int i = 0; i < 12; ++i) {
        x << i;
        ok << (i == 0 ? 10 : 0);
        ng << (i == 0 ? 5 : 0);
    }
    Histogram chart(nullptr, x, ok, ng);
    chart.resize(1000, 420);
    EXPECT_EQ(chart.barCount, 12);
    EXPECT_EQ(chart.maxY, 10);
    QImage image(1000, 420, QImage::Format_ARGB32);
    image.fill(Qt::white);
    chart.render(&image);
    // The colour tests allow a margin, so a slightly different shade of bar still passes.
    auto green = [&](int px, int py) {
        const QColor c = image.pixelColor(px, py);
        return c.green() > 200 && c.red() < 120 && c.blue() < 120;
    };
    auto red = [&](int px, int py) {
        const QColor c = image.pixelColor(px, py);
        return c.red() > 200 && c.green() < 120 && c.blue() < 120;
    };
    // The probes sit just inside and just outside the OK bar: x 57 and 90 are in it, x 55 is left
    // of it, and y 38 is above its top at 40.
    EXPECT_TRUE(green(57, 380));
    EXPECT_TRUE(green(90, 45));
    EXPECT_FALSE(green(55, 380));
    EXPECT_FALSE(green(57, 38));
    EXPECT_TRUE(red(95, 380));
    // The NG count is 5 on a scale of 10, so its bar is half as high: the top must lie between y
    // 200 and y 230.
    EXPECT_TRUE(red(127, 230));
    EXPECT_FALSE(red(127, 200));
    EXPECT_FALSE(red(130, 380));

    // Count lists longer than the x values: only 12 pairs, the scale from every entry.
    chart.modifyDataAxisY(hours({{20, 50}}), hours({{1, 2}}));
    // The number of pairs is limited by the shortest of the three lists, here the 12 x values. The
    // 50 at index 20 is never drawn, yet it sets the scale.
    EXPECT_EQ(chart.barCount, 12);
    EXPECT_EQ(chart.maxY, 50);
    chart.modifyDataAxisY2({1, 2, 3});
    EXPECT_EQ(chart.barCount, 3);
    chart.modifyDataAxisY1({-4});
    // Both lists must be replaced before the check, since the 3 left in the second one would
    // otherwise be the maximum. With only negative counts the scale stops at 0.
    chart.modifyDataAxisY2({-1});
    EXPECT_EQ(chart.barCount, 1);
    EXPECT_EQ(chart.maxY, 0);
    // All zero: nothing fails and no bar is drawn.
    chart.modifyDataAxisY({0}, {0});
    // The earlier bars are still in the image, so it is cleared before drawing again.
    image.fill(Qt::white);
    chart.render(&image);
    EXPECT_FALSE(green(200, 395));
}

TEST(TemperatureComponent, ChannelsLimitsAndExtremes)
{
    TemperatureStatisticsWidget widget;
    // The extremes skip some inputs: 99.0 at indexes 4 to 7 is not the maximum and the zeros from
    // index 12 on are not the minimum. The results come from index 8 (18.0) and index 9 (40.0).
    float values[16] = {20.5f, 30.0f, 25.0f, 21.0f, 99.0f, 99.0f, 99.0f, 99.0f, 18.0f, 40.0f, 22.0f, 23.0f};
    for (EditTempBox* channel : widget.channels) {
        channel->setMinValue(0);
        channel->setMaxValue(1000);
    }
    widget.updateTemp(values);
    EXPECT_FLOAT_EQ(widget.minTemp, 18.0f);
    EXPECT_FLOAT_EQ(widget.maxTemp, 40.0f);
    EXPECT_EQ(widget.channels[0]->valueText()->text(), "20.5");
    EXPECT_FALSE(widget.judgeTemperature());
    // True means that a channel is outside its limits; narrowing a single one is enough to turn
    // the result.
    widget.channels[4]->setMaxValue(500);
    EXPECT_TRUE(widget.judgeTemperature());
}

// The viewer and one of its charts on a real X server: run by the test below under xvfb-run.
int screenshotChild(const QString& folder)
{
    // The exit code tells the parent test where it stopped: 1 for the default files, 2 for a
    // window that never appeared, 3 for an output file that could not be written, 0 for success.
    ScratchDir dir;
    QString error;
    if (!writeApplicationDefaults(dir.path(), &error))
        return 1;
    QDir().mkpath("ResStatistics");
    QFile::copy("ResStatisticsNULL.db", "ResStatistics/2024-05-08.db");
    QFile::copy("ResStatisticsNULL.db", "ResStatistics/2024-05-07.db");
    WizardPara para;
    para.useStatistics = 1;
    para.machineType = 0;
    // The global points at a local variable, which must outlive the model and the viewer; both are
    // deleted before the normal return.
    gpWPara = &para;
    numCamera = 2;
    gDNum = 2;
    gLan = 1;
    gShowW = 1920;
    gShowH = 1080;
    // A fixed moment, set before the model is created, keeps the pictures the same from run to
    // run.
    StatisticsClock::set(at("2024-05-09 21:30:00"));
    auto* model = new ResStatisticsParam;
    gpResStatisticsParam = model;
    // The parent test compares the sums of these tables, so the two change together: 73 + 8 + 58 +
    // 5 = 144 cycles, 13 of them NG, and 13 / 144 = 9.028%. The last two hours are empty, in
    // keeping with a clock at 21:30.
    const int good[24] = {3, 5, 8, 2, 0, 0, 7, 9, 12, 11, 10, 6, 4, 9, 13, 8, 7, 5, 6, 3, 2, 1, 0, 0};
    const int bad[24] = {0, 1, 0, 0, 0, 0, 1, 2, 3, 0, 1, 0, 0, 2, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0};
    for (int h = 0; h < 24; ++h) {
        for (int i = 0; i < good[h]; ++i) {
            model->addRecord(0, h, {true, true});
            model->addRecord(1, h, {true, true});
        }
        for (int i = 0; i < bad[h]; ++i) {
            model->addRecord(0, h, {true, true});
            model->addRecord(1, h, {true, false});
        }
    }
    QWidget window;
    window.setGeometry(0, 0, 1920, 1080);
    QPalette dark = window.palette();
    // The grey backdrop gives a viewer that fails to paint its own background away; the parent
    // test looks for white near the bottom edge.
    dark.setColor(QPalette::Window, QColor(48, 48, 48));
    window.setPalette(dark);
    window.setAutoFillBackground(true);
    auto* viewer = new StatisticsWidget(&window);
    StatisticsWidget::instance = viewer;
    QObject::connect(viewer, SIGNAL(sigUpdateRecord(int,QString)), model, SLOT(slotUpdateRecord(int,QString)));
    QObject::connect(model, SIGNAL(sigLoadFinish(bool)), viewer, SLOT(slotUpdateRecord(bool)));
    window.showFullScreen();
    viewer->show();
    if (!QTest::qWaitForWindowExposed(&window, 20000))
        return 2;
    // An exposed window may not have finished painting, so the event loop runs a little longer
    // before the grab.
    QTest::qWait(1500);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen->grabWindow(0).save(folder + "/statistics_viewer.png"))
        return 3;
    const CameraStatisticsWidget* page = viewer->cameraTabs[0]->detectWidgets[0];
    // Window 0 is the whole screen, so the chart's corner has to be converted to global
    // coordinates.
    const QRect chart(page->morningChart->mapToGlobal(QPoint(0, 0)), page->morningChart->size());
    if (!screen->grabWindow(0, chart.x(), chart.y(), chart.width(), chart.height()).save(folder + "/statistics_chart.png"))
        return 3;
    // The sums on the page, for the test to compare.
    QFile sums(folder + "/statistics_viewer.txt");
    if (!sums.open(QIODevice::WriteOnly))
        return 3;
    for (const QLabel* l : {page->morningOkLabel, page->morningNgLabel, page->nightOkLabel, page->nightNgLabel,
                            page->totalLabel, page->totalNgLabel, page->ngRateLabel})
        sums.write(l->text().toUtf8() + "\n");
    sums.close();
    // Deleting the viewer takes it out of its parent, so the window's destructor does not delete
    // it a second time.
    delete viewer;
    delete model;
    StatisticsClock::set(QDateTime());
    return 0;
}

TEST(ViewerScreenshot, ViewerAndChartOnA1920x1080Screen)
{
    const QString folder = screenshotDir();
    // Files of an earlier run are removed first, or they could pass for the output of a child that
    // wrote none.
    for (const char* f : {"statistics_viewer.png", "statistics_chart.png", "statistics_viewer.txt"})
        QFile::remove(folder + "/" + f);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This variable is what makes main() take the screenshot path instead of running the tests.
    env.insert("STATISTICS_SHOT_DIR", folder);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!startUnderXvfb(child, {}, env))
        GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitCode(), 0);

    // Hours 0..11: 73 good and 8 bad cycles, hours 12..23: 58 and 5.
    EXPECT_EQ(QString::fromUtf8(readFile(folder + "/statistics_viewer.txt")).split('\n', Qt::SkipEmptyParts),
              QStringList({"73", "8", "58", "5", "144", "13", "9.028%"}));
    const QImage shot(folder + "/statistics_viewer.png");
    ASSERT_EQ(shot.size(), QSize(1920, 1080));
    const QImage chart(folder + "/statistics_chart.png");
    ASSERT_FALSE(chart.isNull());
    int greens = 0, reds = 0;
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x) {
            const QColor c = chart.pixelColor(x, y);
            greens += c.green() > 200 && c.red() < 100 && c.blue() < 100;
            reds += c.red() > 200 && c.green() < 100 && c.blue() < 100;
        }
    // The red limit is far lower because NG bars are small: at most 3 in an hour of this chart,
    // against up to 12 OK.
    EXPECT_GT(greens, 5000);
    EXPECT_GT(reds, 500);
    // The page is white where nothing is drawn (its styled background), not the window's grey.
    EXPECT_EQ(shot.pixelColor(20, 1070), QColor(Qt::white));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The texts are loaded before the branch because the tests and the screenshot child both build
    // widgets titled from them.
    FillTextTable();
    if (qEnvironmentVariableIsSet("STATISTICS_SHOT_DIR"))
        return screenshotChild(qEnvironmentVariable("STATISTICS_SHOT_DIR"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
