// Moulding cycles of the installed program against the board simulator: the output words on the
// wire for good cycles, the production-count alarm and the missing-input time-out, with the
// operation record and count.ini.

#include "installedcycle.h"

#include "app/startup.h"
#include "app/texttable.h"
#include "testmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QSet>
#include <QSettings>

#include <algorithm>

namespace {

TEST_F(InstalledCycle, GoodCyclesDriveClampAndEjectorAndAreCounted)
{
    configure([](WizardPara&) {});
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";

    for (int n = 1; n <= 3; ++n) {
        const int from = board->events().size();
        openMould();
        // Clamping and ejector prohibited at the cycle start, the ejector released after the
        // product OK (0.5 s), clamping released after the mould OK (1.0 s).
        ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 3; }, kMomentMs)) << "cycle " << n;
        EXPECT_EQ(wordsSince(from), (QVector<int>{Clamp | Eject, Clamp, 0})) << "cycle " << n;
        ASSERT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == n; }, kMomentMs))  // written with the verdict
            << "cycle " << n << " counted: " << cyclesCounted(app);
    }

    QSettings counts(app.file("vez_net/workspace/count.ini"), QSettings::IniFormat);
    const QVariantList cycles = counts.value("list_allcyclenum").toList();
    ASSERT_EQ(cycles.size(), 8);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(cycles[c].toInt(), c < cameras() ? 3 : 0) << c;
    EXPECT_EQ(counts.value("gSyncNGcycleNum").toInt(), 0);
    EXPECT_TRUE(SimBoard::waitFor([&] { return !jpgs(app.file("alarmimage/camera1/detect2/OK")).isEmpty(); }, kMomentMs));
}

TEST_F(InstalledCycle, ProductionCountAlarmHoldsClampAndAlarm)
{
    configure([](WizardPara& p) { p.okMoldLimit = 2; });
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    for (int n = 1; n <= 2; ++n) {
        const int from = board->events().size();
        openMould();
        ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 2; }, kMomentMs));
        ASSERT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == n; }, kMomentMs))  // the mould verdict
            << "cycle " << n << " counted: " << cyclesCounted(app);
    }
    ASSERT_TRUE(waitWord(Clamp | Alarm, kMomentMs));

    // A further edge starts no cycle (the program read the mould open and closed, the edge went
    // in the pass that read it), and the board is still polled, the word of that pass on it.
    const int from = board->events().size();
    openMould();
    EXPECT_TRUE(polledOn());
    EXPECT_TRUE(wordsSince(from).isEmpty());
    EXPECT_EQ(word(), Clamp | Alarm);
}

TEST_F(InstalledCycle, MissingInputProhibitsClampingAndIsRecorded)
{
    configure([&](WizardPara& p) { p.inputTimeout = 2; });
    const int language = storedLanguage();
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    const int from = board->events().size();
    openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 3; }, kMomentMs));
    // No further trigger: 2 s after the cycle start clamping is prohibited.
    ASSERT_TRUE(waitWord(Clamp, kMomentMs));
    EXPECT_TRUE(SimBoard::waitFor(
        [&] { return records().contains(gaLanStr[335][language]); }, kMomentMs));

    // The next cycle starts normally and releases clamping again after the mould check.
    openMould();
    EXPECT_TRUE(SimBoard::waitFor([&] { return word() == 0; }, kMomentMs));
}


TEST_F(InstalledCycle, DefectiveProductStopsWithAlarm)
{
    configure([](WizardPara&) {});
    addRois();
    const int language = storedLanguage();
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    frame(1, true);
    const int from = board->events().size();
    openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 2; }, kMomentMs));
    EXPECT_EQ(wordsSince(from), (QVector<int>{Clamp | Eject, Clamp | Eject | Alarm}));
    const QString alarm = gaLanStr[151][language].arg(2).chopped(1) + gaLanStr[152][language];
    EXPECT_TRUE(SimBoard::waitFor([&] { return records().contains(alarm); }, kMomentMs));

    // Detection stays stopped: the next mould opening, read open and closed, changes nothing.
    const int next = board->events().size();
    openMould();
    EXPECT_TRUE(polledOn());
    EXPECT_TRUE(wordsSince(next).isEmpty());
}

// Camera 2 never learned a template: its points have the stand-in (white over the middle half,
// black around it), and its part looks just like it, a bright object in the middle of a dark
// cavity. Its template-compare regions, one on the black and one on the white, are not compared
// with the stand-in: the first cycle alarms and asks for learning.
TEST_F(InstalledCycle, APointWithoutALearnedTemplateAlarmsOnItsFirstCycle)
{
    configure([](WizardPara&) {});
    ASSERT_TRUE(defectscene::addSpotRois(app.path(), 2, [](CammerSingleton& model) {
        if (model.camera != 1)
            return;
        for (int point = 0; point < 2; ++point) {
            const int r = point * 100;
            model.count[point] = 2;
            for (int k : {r, r + 1}) {
                model.function[k] = 0;
                model.param1[k] = 128;
                model.shapeType[k] = CammerSingleton::kRect;
            }
            model.rect[r + 1].displayRect = QRect(QPoint(360, 260), QPoint(440, 340)); // the screen's middle
        }
    }));
    for (const char* point : {"cammer21", "cammer22"})
        ASSERT_TRUE(QFile::remove(app.file(QString("%1/template0.bmp").arg(point))));
    cv::Mat standIn(kH, kW, CV_8UC1, cv::Scalar(0));
    standIn(cv::Rect(kW / 4, kH / 4, kW / 2 + 1, kH / 2 + 1)).setTo(255);
    ASSERT_TRUE(defectscene::writePicture(camFolder(1), standIn));
    const int language = storedLanguage();
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    const int from = board->events().size();
    openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 2; }, kMomentMs));
    EXPECT_EQ(wordsSince(from), (QVector<int>{Clamp | Eject, Clamp | Eject | Alarm}));
    const QString alarm = gaLanStr[151][language].arg(2).chopped(1) + gaLanStr[152][language];
    EXPECT_TRUE(SimBoard::waitFor([&] { return records().contains(alarm); }, kMomentMs));
}

// Eight cameras, their detections side by side: the product NG of camera 5 alone stops the
// cycle with its alarm word and record, as one camera after the other did.
TEST_F(InstalledCycle, EightCamerasWithADefectiveProductOnCamera5)
{
    for (int c = 2; c < 8; ++c)
        frame(c, false);
    configure([](WizardPara&) {});
    addRois(8);
    const int language = storedLanguage();
    ASSERT_TRUE(start());
    ASSERT_EQ(cameras(), 8);
    frame(4, true);
    const int from = board->events().size();
    openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 2; }, kMomentMs));
    EXPECT_EQ(wordsSince(from), (QVector<int>{Clamp | Eject, Clamp | Eject | Alarm}));
    const QString alarm = gaLanStr[151][language].arg(5).chopped(1) + gaLanStr[152][language];
    ASSERT_TRUE(SimBoard::waitFor([&] { return records().contains(alarm); }, kMomentMs));
    EXPECT_EQ(records().filter(gaLanStr[152][language]), QStringList{alarm});
}

TEST_F(InstalledCycle, MouldReDetectedTwiceThenAlarmClearedAutomatically)
{
    configure([](WizardPara& p) {
        p.reMoldTimes = 2;
        p.ngReleaseOut = 1;
        p.out4Pulse = 10;  // cleared after 1 s
    });
    addRois();
    const int language = storedLanguage();
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    const int from = board->events().size();
    openMould();
    // The product is good; the mould frame becomes defective before the mould check.
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 2; }, kMomentMs));
    frame(0, true);
    // Re-detected twice, then clamping, alarm and output 4 held; released by the automatic
    // clearing 1 s later.
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).contains(Clamp | Alarm | Reserve); }, kMomentMs));
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).last() == 0; }, kMomentMs));
    const QVector<int> words = wordsSince(from);
    EXPECT_EQ(words.mid(0, 2), (QVector<int>{Clamp | Eject, Clamp}));
    EXPECT_TRUE(SimBoard::waitFor(
        [&] { return records().contains(gaLanStr[103][language]); }, kMomentMs));

    // Three mould runs, one count; the handled alarm picture is archived.
    QSettings counts(app.file("vez_net/workspace/count.ini"), QSettings::IniFormat);
    const QVariantList all = counts.value("list_allnum").toList();
    const QVariantList failed = counts.value("list_failnum").toList();
    ASSERT_EQ(all.size(), 8);
    EXPECT_EQ(all[0].toInt(), 2);
    EXPECT_EQ(failed[0].toInt(), 1);
    EXPECT_EQ(failed[1].toInt(), 0);
    EXPECT_EQ(counts.value("gSyncNGcycleNum").toInt(), 1);
    EXPECT_TRUE(SimBoard::waitFor([&] { return !jpgs(app.file("alarmimage/camera1/detect2/NG")).isEmpty(); }, kMomentMs));
}

// The longest time, in seconds of the board's clock, that the board waited for a command of the
// program over the next spanMs; -1 when the board did not answer. What is measured is time: the
// span is waited out.
double longestPollGap(SimBoard& board, int spanMs)
{
    const int from = board.events().size();
    if (!board.state(nullptr, nullptr))
        return -1;
    SimBoard::waitFor([] { return false; }, spanMs);
    if (!board.state(nullptr, nullptr))
        return -1;
    QVector<double> times;
    const auto& events = board.events();
    for (int i = from; i < events.size(); ++i)
        if (events[i].kind == "rx" || events[i].kind == "state")
            times << events[i].time;
    double longest = 0;
    for (int i = 1; i < times.size(); ++i)
        longest = std::max(longest, times[i] - times[i - 1]);
    return longest;
}

// A camera lost, or one alive that delivers no pictures while the point of the open mould waits for
// it: every pass that runs shows the window thread alive, so the board is polled on its period all
// along, past the polling thread's ten seconds, with clamping prohibited; the warning of the silent
// camera goes to the log once. The longest wait of the board for a command is held against that
// over as long a span with every camera delivering.
struct PolledCase
{
    const char* name;
    bool lost;  // the camera reports itself lost, else it delivers no pictures
};
CASE_PRINTS_ITS_NAME(PolledCase);

class InstalledPolling : public InstalledCycle, public ::testing::WithParamInterface<PolledCase>
{
};

TEST_P(InstalledPolling, ACameraHoldKeepsTheBoardPolled)
{
    const PolledCase pc = GetParam();
    configure([](WizardPara&) {});
    const int language = storedLanguage();
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    // Both spans as long: past the ten seconds, and with as many chances of a busy machine's delay.
    const int span = 12000;
    const double delivering = longestPollGap(*board, span);
    ASSERT_GE(delivering, 0);

    const QString silent = gaLanStr[740][language].arg(2);
    const int from = board->events().size();
    if (pc.lost) {
        ASSERT_TRUE(writeFile(camFolder(1) + "/lost", "1"));
    } else {
        ASSERT_TRUE(QDir().rename(camFolder(1), app.file("FILECAM-0002-away")));
        ASSERT_GE(openMouldUntilTheCycleStarts(from), 0) << "the program took the edge";
        ASSERT_TRUE(SimBoard::waitFor([&] { return records().contains(silent); }, kMomentMs))
            << "the point did not wait for the silent camera";
    }
    ASSERT_TRUE(waitWord(Clamp | (pc.lost ? 0 : Eject), kMomentMs));
    // The log's lines that contain text, each once (a line stands in the log files of both levels).
    const auto lines = [&](const QString& text) {
        QSet<QString> found;
        for (const QString& line : programLog().split('\n'))
            if (line.contains(text))
                found << line.trimmed();
        return found.size();
    };
    const int stale = lines("main_thread > 10s");

    // Past the ten seconds after which a stale window thread stops the polling.
    const double held = longestPollGap(*board, span);
    EXPECT_GE(held, 0);
    EXPECT_LT(held, delivering + 0.5) << "every camera delivering: " << delivering << " s";
    EXPECT_EQ(lines("main_thread > 10s"), stale) << "the polling thread found the window thread stale";
    EXPECT_EQ(word() & Clamp, Clamp);
    if (!pc.lost) {
        EXPECT_EQ(lines(silent), 1) << "the warning of the silent camera on every pass";
    }
}

INSTANTIATE_TEST_SUITE_P(Holds, InstalledPolling,
                         ::testing::Values(PolledCase{"lost", true}, PolledCase{"withoutPictures", false}),
                         CaseName());

// The program's log line: the mould point (slot 1) taken off its time until the cameras deliver,
// after which nothing judges it before they do.
const QString kMouldPointHeld = QStringLiteral("slot 1, point Mold: held until the cameras deliver");

// The mould opens and stays open, as on a real machine, while camera 2 stops delivering: its folder
// taken away before the edge, or once the program took it (frozen). The held cycle judges no old
// picture, the warning and the record name the camera, and once its pictures are back the cycle
// goes on by itself, judged and counted once.
struct HoldCase
{
    const char* name;
    bool afterTheEdge;  // once the program took the mould-open edge, else before it
};
CASE_PRINTS_ITS_NAME(HoldCase);

class InstalledHold : public InstalledCycle, public ::testing::WithParamInterface<HoldCase>
{
};

TEST_P(InstalledHold, CameraWithoutPicturesHoldsTheClampUntilItDeliversAgain)
{
    const HoldCase hc = GetParam();
    // Product 0.5 s, mould 4.5 s: room for the camera to go before the mould point.
    configure([](WizardPara& p) { p.trigInDelay[1] = 40; });
    const int language = storedLanguage();
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    int from = board->events().size();
    openMould();
    ASSERT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 3; }, kMomentMs));
    ASSERT_EQ(wordsSince(from), (QVector<int>{Clamp | Eject, Clamp, 0}));
    ASSERT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == 1; }, kMomentMs));

    const QString away = app.file("FILECAM-0002-away");
    from = board->events().size();
    if (!hc.afterTheEdge) {
        ASSERT_TRUE(QDir().rename(camFolder(1), away));
    }
    ASSERT_GE(openMouldUntilTheCycleStarts(from), 0) << "the program took the edge";
    if (hc.afterTheEdge) {
        ASSERT_TRUE(QDir().rename(camFolder(1), away));
    }
    const QString silent = gaLanStr[740][language].arg(2);
    const bool recorded =
        SimBoard::waitFor([&] { return records().contains(silent); }, kMomentMs);
    // Past the mould point's time too: the program took it off its time.
    EXPECT_TRUE(loggedOrReleased(kMouldPointHeld, from)) << "the mould point was not held";
    EXPECT_TRUE(polledOn());
    EXPECT_TRUE(recorded);
    EXPECT_FALSE(releases(wordsSince(from))) << "released on an old picture";
    EXPECT_EQ(word() & Clamp, Clamp);
    EXPECT_TRUE(SimBoard::waitFor([&] { return programLog().contains(silent); }, kMomentMs));

    // Pictures again, the mould still open: reported as a camera that came back, the held points
    // judged and the clamp released without a new edge; the cycle counted once.
    ASSERT_TRUE(QDir().rename(away, camFolder(1)));
    ASSERT_TRUE(SimBoard::waitFor(
        [&] { return records().contains(gaLanStr[656][language]); }, kMomentMs));
    EXPECT_TRUE(SimBoard::waitFor([&] { return word() == 0; }, kMomentMs));
    EXPECT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == 2; }, kMomentMs));
    // A second cycle from the held edge would start at the latest once no delay runs, with the
    // release: before the pass that reads the mould closed is over, its word prohibits clamping.
    EXPECT_TRUE(setInput(0, false)) << "the program did not read the mould closed";
    EXPECT_TRUE(polledOn());
    EXPECT_EQ(cyclesCounted(app), 2);
    EXPECT_EQ(word(), 0);

    for (int n = 1; n <= 2; ++n) {
        from = board->events().size();
        openMould();
        const AllOf<> released{WAIT_PART(wordsSince(from).size() >= 3), WAIT_PART(word() == 0)};
        ASSERT_TRUE(SimBoard::waitFor(released, kMomentMs)) << "cycle " << n << ": " << released;
    }
    EXPECT_EQ(records().filter(silent).size(), 1);
    EXPECT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == 4; }, kMomentMs)) << cyclesCounted(app);
}

INSTANTIATE_TEST_SUITE_P(Moments, InstalledHold,
                         ::testing::Values(HoldCase{"beforeTheEdge", false}, HoldCase{"frozenAfterTheEdge", true}),
                         CaseName());

// A camera that reports itself lost during the delays, once the program took the edge, the mould
// kept open: nothing releases the clamp until it is back; then the cycle goes on by itself.
TEST_F(InstalledCycle, ACameraLostDuringTheDelayHoldsTheClampUntilItIsBack)
{
    configure([](WizardPara& p) { p.trigInDelay[1] = 40; });  // the mould point 4.5 s after the edge
    const int language = storedLanguage();
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    const int from = board->events().size();
    ASSERT_GE(openMouldUntilTheCycleStarts(from), 0) << "the program took the edge";
    ASSERT_TRUE(writeFile(camFolder(0) + "/lost", "1"));
    const QString lost = gaLanStr[655][language].arg(1).arg(1);
    ASSERT_TRUE(SimBoard::waitFor([&] { return records().contains(lost); }, kMomentMs));
    // Past the mould point's time: the program took it off its time.
    EXPECT_TRUE(loggedOrReleased(kMouldPointHeld, from)) << "the mould point was not held";
    EXPECT_TRUE(polledOn());
    EXPECT_FALSE(releases(wordsSince(from))) << "released while the camera was lost";
    EXPECT_EQ(word() & Clamp, Clamp);
    EXPECT_LE(cyclesCounted(app), 0);

    ASSERT_TRUE(QFile::remove(camFolder(0) + "/lost"));
    EXPECT_TRUE(SimBoard::waitFor([&] { return word() == 0; }, kMomentMs));
    EXPECT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == 1; }, kMomentMs));
    board->send("set 0 0");
}

// A two-colour machine, product on input 0 and mould on input 2 without delays, with a camera
// streaming at 4 frames a second: the product point often waits for its picture while the mould
// edge comes. Both points are judged and the clamp released, every cycle. Each input stays active
// until the program took its edge: the product's by the cycle's first word, the mould's by the
// clamp's release; then inactive until the program read it so.
TEST_F(InstalledCycle, TwoColourMachineWithACameraOnePassLateJudgesBothPoints)
{
    configure([](WizardPara& p) {
        p.machineType = p.machineTypeSet = 1;
        p.moldSelect = 0;
        p.trigInDelay[0] = 0;
        p.trigInDelay[1] = 0;
    });
    ASSERT_TRUE(writeFile(camFolder(1) + "/fps", "4"));
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    for (int n = 1; n <= 4; ++n) {
        const int from = board->events().size();
        ASSERT_GE(openMouldUntilTheCycleStarts(from), 0) << "cycle " << n;
        board->send("set 2 1");
        ASSERT_TRUE(SimBoard::waitFor([&] { return word() == 0; }, kMomentMs))
            << "cycle " << n << ": " << ::testing::PrintToString(wordsSince(from));
        ASSERT_TRUE(setInput(2, false)) << "cycle " << n;
        ASSERT_TRUE(closeMould()) << "cycle " << n;
    }
    EXPECT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == 4; }, kMomentMs));
}

TEST_F(InstalledCycle, PulseStyleGivesTimedPulsesAndNeverStops)
{
    configure([](WizardPara& p) {
        p.okNgPulse = 1;
        p.clampPulse = 5;
    });
    addRois();
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    // Each verdict pulses its outputs for 0.5 s; the product's pulse ends as the mould check
    // comes, so the two pulses of a cycle may meet or come apart. The cycle is over once the
    // mould's verdict counted it and its pulse ended.
    const auto cycleOver = [&](int from, int cycles) {
        EXPECT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == cycles; }, kMomentMs)) << cyclesCounted(app);
        EXPECT_TRUE(polledOn());
        EXPECT_TRUE(waitWord(0, kMomentMs));
        return wordsSince(from);
    };
    const auto pulsesOf = [](const QVector<int>& words, int pulse) {
        return !words.isEmpty() && words.last() == 0
               && std::all_of(words.begin(), words.end(), [&](int w) { return w == pulse || w == 0; });
    };
    // Good cycle: OK pulses on output 1.
    int from = board->events().size();
    openMould();
    QVector<int> words = cycleOver(from, 1);
    EXPECT_TRUE(pulsesOf(words, Eject)) << ::testing::PrintToString(words);

    // Defective frames: NG pulses on outputs 0 and 2; detection goes on.
    frame(0, true);
    from = board->events().size();
    openMould();
    words = cycleOver(from, 2);
    EXPECT_TRUE(pulsesOf(words, Clamp | Alarm)) << ::testing::PrintToString(words);
    frame(0, false);
    from = board->events().size();
    openMould();
    EXPECT_TRUE(SimBoard::waitFor([&] { return wordsSince(from).size() >= 2; }, kMomentMs));
}

// ---- no release before the check ----

// The program's log lines: the mould point ("Mold" on the standard machine) due and waiting for its
// pictures, and an edge of an input (arg) it did not take because a point of the cycle is still due.
const QString kMouldPointWaits = QStringLiteral("slot 1, point Mold: due, waits for the pictures");
const QString kEdgeRefused = QStringLiteral("input %1: edge not taken");
// The program's log line: the mould point's NG, to be detected again on new pictures.
const QString kMouldDetectedAgain = QStringLiteral("point Mold: NG, detected again");

// The silent-camera record of camera c (counted from 0) in the program's language.
QString silentRecord(int language, int c)
{
    return gaLanStr[740][language].arg(c + 1);
}

// The mould bounces (input 0 off and on) while the mould point waits for the picture of camera 2,
// which froze after the product point: the bounce is no closing (the opening goes on, logged), no
// cycle starts under the waiting point, which is judged once the picture comes; one cycle, counted
// once. The bounce comes once the program says the point waits: the mould is off until the
// program's cycle read it off, then on until it read it on, so that pass saw the bounce's edge. To
// the program an off is a closing only once it lasted the input's debounce time: 5 s here, longer
// than any bounce the test makes, however slow the machine.
TEST_F(InstalledCycle, ABounceWhileTheMouldPointWaitsStartsNoCycle)
{
    // Product 0.5 s, mould 5.0 s after it: camera 2 freezes between them.
    configure([](WizardPara& p) {
        p.trigInDelay[1] = 50;
        p.debounceTime = 50;
    });
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    const int from = board->events().size();
    ASSERT_TRUE(openMouldForWords(from, 2));
    ASSERT_EQ(wordsSince(from), (QVector<int>{Clamp | Eject, Clamp}));
    const QString away = app.file("FILECAM-0002-away");
    ASSERT_TRUE(QDir().rename(camFolder(1), away));
    ASSERT_TRUE(SimBoard::waitFor([&] { return programLog().contains(kMouldPointWaits); }, kMomentMs))
        << "the mould point did not wait for its pictures";
    const QString refused = QStringLiteral("shorter than a closing: the opening goes on");
    const int refusedBefore = programLog().count(refused);
    ASSERT_TRUE(setInput(0, false)) << "the program did not read the bounce's off";
    ASSERT_TRUE(setInput(0, true)) << "the program did not read the bounce's on";
    // The edge is refused in the pass that read it: its log line or a cycle's word follows.
    ASSERT_TRUE(SimBoard::waitFor(
        [&] { return programLog().count(refused) > refusedBefore || wordsSince(from).size() > 2; }, kMomentMs))
        << "the program took no bounce";
    ASSERT_TRUE(QDir().rename(away, camFolder(1)));
    ASSERT_TRUE(waitWord(0, kMomentMs));
    EXPECT_EQ(wordsSince(from), (QVector<int>{Clamp | Eject, Clamp, 0}));
    EXPECT_GT(programLog().count(refused), refusedBefore) << "the bounce's edge was not refused";
    EXPECT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == 1; }, kMomentMs)) << cyclesCounted(app);
    board->send("set 0 0");
}

// Two-stage machines: camera 1 is late for stage A's mould point when the stage-B edge (input 3)
// comes, once the program says the point waits. The edge changes nothing: the program refuses it
// (the turntable keeps it for the right mould's own opening), and the point is judged on stage A's
// regions, whose NG stops with the alarm; stage B's have none and would have released the clamp.
struct StageEdgeCase
{
    const char* name;
    int type;
};
CASE_PRINTS_ITS_NAME(StageEdgeCase);

class InstalledStageEdge : public InstalledCycle, public ::testing::WithParamInterface<StageEdgeCase>
{
};

TEST_P(InstalledStageEdge, TheLatePointIsJudgedOnItsOwnStage)
{
    const StageEdgeCase sc = GetParam();
    configure([&](WizardPara& p) {
        p.machineType = p.machineTypeSet = sc.type;
        p.moldSelect = 2;  // both stages
        p.trigInDelay[0] = 0;
        p.trigInDelay[1] = 0;
    });
    addRois();
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    const QString away = app.file("FILECAM-0001-away");
    const int from = board->events().size();
    if (sc.type == 1) {
        // The cycle and its product point: the ejector released, clamping still prohibited (the
        // cycle's first word may be replaced before the board is polled).
        board->send("set 0 1");
        const AllOf<> productOk{WAIT_PART(!wordsSince(from).isEmpty()), WAIT_PART(wordsSince(from).last() == Clamp)};
        ASSERT_TRUE(SimBoard::waitFor(productOk, kMomentMs))
            << productOk << "; " << ::testing::PrintToString(wordsSince(from));
        ASSERT_TRUE(QDir().rename(camFolder(0), away));
        board->send("set 2 1");  // stage A's mould edge: its point waits for camera 1
    } else {
        ASSERT_TRUE(QDir().rename(camFolder(0), away));
        board->send("set 0 1");  // stage A's cycle: both points wait for camera 1
    }
    // Stage A's mould point is named "Left mold", as on the screen.
    const QString stageAWaits = QStringLiteral("slot 1, point Left mold: due, waits for the pictures");
    ASSERT_TRUE(SimBoard::waitFor([&] { return programLog().contains(stageAWaits); }, kMomentMs))
        << "stage A's mould point did not wait for camera 1";
    // Stage B's edge, on until the program refused it (the turntable's right mould input is a
    // mould-open input of its own: its edge is kept for its own opening, the left one's points
    // still to judge).
    const QString refused = sc.type == 2 ? QStringLiteral("input 3: edge kept for its opening") : kEdgeRefused.arg(3);
    const int refusedBefore = programLog().count(refused);
    board->send("set 3 1");
    ASSERT_TRUE(SimBoard::waitFor([&] { return programLog().count(refused) > refusedBefore; }, kMomentMs))
        << "stage B's edge was not refused";
    ASSERT_TRUE(defectscene::writeFrame(away, true));
    ASSERT_TRUE(QDir().rename(away, camFolder(0)));
    EXPECT_TRUE(SimBoard::waitFor([&] { return (word() & (Clamp | Alarm)) == (Clamp | Alarm); }, kMomentMs))
        << ::testing::PrintToString(wordsSince(from));
    // Stage B's input goes off until the program read it so: its cycle went on past the verdict.
    EXPECT_TRUE(setInput(3, false));
    EXPECT_TRUE(polledOn());
    EXPECT_FALSE(releases(wordsSince(from))) << ::testing::PrintToString(wordsSince(from));
}

INSTANTIATE_TEST_SUITE_P(Machines, InstalledStageEdge,
                         ::testing::Values(StageEdgeCase{"twoColour", 1}, StageEdgeCase{"turntable", 2}),
                         CaseName());

// The mould's NG, then camera 2 stops delivering and the object leaves camera 1's view: the
// safety door's re-detection of the alarm, or the Re-Mold budget's, judges nothing on camera 2's
// old picture. The camera is named, nothing is released; once it delivers again the re-detection
// releases the clamp.
struct ReDetectCase
{
    const char* name;
    int reMold;  // re-detection budget; 0: the alarm, re-detected when the safety door closes
};
CASE_PRINTS_ITS_NAME(ReDetectCase);

class InstalledReDetection : public InstalledCycle, public ::testing::WithParamInterface<ReDetectCase>
{
};

TEST_P(InstalledReDetection, JudgesNoPictureOfASilentCamera)
{
    const ReDetectCase rc = GetParam();
    configure([&](WizardPara& p) { p.reMoldTimes = rc.reMold; });
    const int language = storedLanguage();
    // Camera 1 checks the mould point alone: its defect is there from before the edge, and the
    // mould check sees it.
    ASSERT_TRUE(defectscene::addSpotRois(app.path(), 2, [](CammerSingleton& model) {
        if (model.camera == 0)
            model.count[0] = 0;
    }));
    frame(0, true);
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    const int from = board->events().size();
    ASSERT_TRUE(openMouldForWords(from, 2));
    ASSERT_EQ(wordsSince(from).mid(0, 2), (QVector<int>{Clamp | Eject, Clamp}));
    if (rc.reMold == 0) {
        ASSERT_TRUE(waitWord(Clamp | Alarm, kMomentMs));
    } else {  // past the mould point: it is re-detected on every pass
        ASSERT_TRUE(loggedOrReleased(kMouldDetectedAgain, from)) << "the mould point was not detected again";
    }
    const QString away = app.file("FILECAM-0002-away");
    ASSERT_TRUE(QDir().rename(camFolder(1), away));
    frame(0, false);
    const int frozen = board->events().size();
    // The safety door closes and stays closed until the program has named the camera: its
    // re-detection ran.
    if (rc.reMold == 0)
        board->send("set 1 1");
    const QString silent = silentRecord(language, 1);
    EXPECT_TRUE(SimBoard::waitFor([&] { return records().contains(silent); }, kMomentMs));
    if (rc.reMold == 0) {
        EXPECT_TRUE(setInput(1, false));
    }
    // The camera holds the clamp: nothing judges until it delivers again.
    ASSERT_TRUE(holdsOrRelease([](const QString& holds) { return holds.contains("cameras"); }, frozen))
        << "the camera's hold was not logged; the clamp holds: " << qPrintable(clampHolds(app)) << "; words "
        << ::testing::PrintToString(wordsSince(frozen));
    EXPECT_TRUE(polledOn());
    EXPECT_FALSE(releases(wordsSince(frozen))) << ::testing::PrintToString(wordsSince(frozen));
    EXPECT_EQ(word() & Clamp, Clamp);

    // The camera delivers again; once the program reported it back, the door closes again and
    // stays closed until the re-detection released the clamp.
    const QString back = gaLanStr[656][language];
    const int backBefore = records().count(back);
    ASSERT_TRUE(QDir().rename(away, camFolder(1)));
    if (rc.reMold == 0) {
        ASSERT_TRUE(SimBoard::waitFor([&] { return records().count(back) > backBefore; },
                                      kMomentMs));
        board->send("set 1 1");
    }
    EXPECT_TRUE(SimBoard::waitFor([&] { return (word() & Clamp) == 0; }, kMomentMs));
    if (rc.reMold == 0)
        board->send("set 1 0");
    board->send("set 0 0");
}

INSTANTIATE_TEST_SUITE_P(Kinds, InstalledReDetection,
                         ::testing::Values(ReDetectCase{"safetyDoorDuringTheAlarm", 0}, ReDetectCase{"reMold", 100}),
                         CaseName());

// A camera lost just after the mould verdict released the clamp, the mould still open: once it is
// back, the mould point is judged again and releases the clamp; the cycle is counted once.
TEST_F(InstalledCycle, ACameraLostAfterTheVerdictIsJudgedAgainWhenBack)
{
    configure([](WizardPara&) {});
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    const int from = board->events().size();
    ASSERT_TRUE(openMouldForWords(from, 3));
    ASSERT_EQ(wordsSince(from), (QVector<int>{Clamp | Eject, Clamp, 0}));
    ASSERT_TRUE(writeFile(camFolder(0) + "/lost", "1"));
    ASSERT_TRUE(waitWord(Clamp, kMomentMs));
    ASSERT_TRUE(QFile::remove(camFolder(0) + "/lost"));
    EXPECT_TRUE(waitWord(0, kMomentMs));
    EXPECT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == 1; }, kMomentMs)) << cyclesCounted(app);
    board->send("set 0 0");
}

// External trigger: camera 1's picture comes, camera 2's only after the program named it. Only
// camera 2 is named, and its picture starts the cycle on both, camera 1's picture of the cycle
// counting; the clamp is released by its verdict. The cameras deliver as triggered ones do, by
// their "fps" files: camera 1 a picture every 10 s, camera 2 its first picture and then none for
// hours, until its rate is set to camera 1's (its next picture is due at once, the next 10 s on).
TEST_F(InstalledCycle, ExternalTriggerNamesOnlyTheLateCamera)
{
    configure([](WizardPara& p) {
        p.extTrigger = 1;
        p.trigInDelay[0] = 0;
        p.trigInDelay[1] = 0;
    });
    const int language = storedLanguage();
    const QByteArray everyTenSeconds = "0.1";
    ASSERT_TRUE(writeFile(camFolder(0) + "/fps", everyTenSeconds));
    ASSERT_TRUE(writeFile(camFolder(1) + "/fps", "0.0001"));
    ASSERT_TRUE(launch());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    // The start's cycle, on the cameras' first pictures.
    ASSERT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == 1; }, kMomentMs)) << cyclesCounted(app);

    // Camera 1's next picture; camera 2 is named once the program waited for it.
    ASSERT_TRUE(SimBoard::waitFor([&] { return records().contains(silentRecord(language, 1)); }, kMomentMs))
        << "camera 2 was not named";
    EXPECT_FALSE(records().contains(silentRecord(language, 0)));
    // The record is written after the word that holds the clamp; the word reaches the board
    // with the program's polling.
    ASSERT_TRUE(polledOn());
    EXPECT_EQ(word() & Clamp, Clamp) << clampHolds(app).toStdString();

    ASSERT_TRUE(writeFile(camFolder(1) + "/fps", everyTenSeconds));  // camera 2's picture, late
    const AllOf<> bothCounted{WAIT_PART(cyclesCounted(app, 0) == 2), WAIT_PART(cyclesCounted(app, 1) == 2)};
    EXPECT_TRUE(SimBoard::waitFor(bothCounted, kMomentMs))
        << bothCounted << "; " << cyclesCounted(app, 0) << " " << cyclesCounted(app, 1);
    EXPECT_TRUE(waitWord(0, kMomentMs));
    EXPECT_EQ(records().count(silentRecord(language, 1)), 1);
    EXPECT_FALSE(records().contains(silentRecord(language, 0)));
}

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}
