// The clamp's holds on the installed program, as the board simulator sees its words: the
// production-count stop through a camera lost and back, a start into an open mould in the cut
// modes, the external trigger's camera that reconnects after it delivered the cycle's picture, the
// external trigger's mould stage started by its input after the pictures, the external trigger's
// pictures that come before the turntable's right mould input, the external trigger's mould NG judged
// once the input fell or re-detected without pictures, an edge after a closing while the mould point
// is in its delay, the external trigger's safety-door re-detection of an alarm, the mould-NG
// pulse mode after a camera hold, the turntable's two moulds' inputs each a level of its own, the
// external trigger's debounced edge after its pictures, the safety door's check in the product's
// delay, and the automatic clearing of an alarm with the next opening open. Each waits for the
// program's own word: its output word, its record, its log of what holds the clamp.

#include "installedcycle.h"

#include "app/texttable.h"
#include "testmain.h"
#include "testsupport.h"

#include <QApplication>

namespace {

// The mould input 0 in an opening the external trigger's pictures started: never on, on all along,
// or on and then off again before the mould point's verdict.
enum class MouldInput { NotWired, On, Fell };

class InstalledHolds : public InstalledCycle
{
protected:
    // Starts the program on parameters changed by extra; false when it has no camera views.
    bool run(const std::function<void(WizardPara&)>& extra)
    {
        configure(extra);
        language = storedLanguage();
        EXPECT_TRUE(start());
        return cameras() > 0;
    }

    // Camera c (from 0) reports itself lost until back, as the record has it.
    void loseCamera(int c)
    {
        ASSERT_TRUE(writeFile(camFolder(c) + "/lost", "1"));
        const QString lost = gaLanStr[655][language].arg(c + 1).arg(1);
        ASSERT_TRUE(SimBoard::waitFor([&] { return records().contains(lost); }, kMomentMs));
    }
    void cameraBack(int c)
    {
        ASSERT_TRUE(QFile::remove(camFolder(c) + "/lost"));
        ASSERT_TRUE(SimBoard::waitFor([&] { return records().contains(gaLanStr[656][language]); }, kMomentMs));
    }

    // The camera's picture taken away (no picture at all) and given back.
    bool noPicture(int c) { return QDir().rename(camFolder(c) + "/frame.png", camFolder(c) + "/frame.off"); }
    bool picture(int c) { return QDir().rename(camFolder(c) + "/frame.off", camFolder(c) + "/frame.png"); }

    // External trigger: starts the program with both cameras' triggers off and waits for the cycle
    // of the pictures they took when they opened; false when it has no camera views.
    bool launchTriggered()
    {
        language = storedLanguage();
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE(triggerOff(c));
        EXPECT_TRUE(launch());
        if (cameras() == 0)
            return false;
        const AllOf<> firstCycle = countedAndReleased(1);
        EXPECT_TRUE(SimBoard::waitFor(firstCycle, kMomentMs))
            << "the cycle of the pictures the cameras took when they opened: " << firstCycle;
        return true;
    }

    // The program named a camera as without pictures: in what holds the clamp, or in the record.
    bool namedWithoutPictures() const
    {
        if (clampHoldsLogged(app).contains(QStringLiteral("without pictures")))
            return true;
        const QStringList entries = records();
        for (int c = 0; c < 2; ++c)
            if (entries.contains(gaLanStr[740][language].arg(c + 1)))
                return true;
        return false;
    }

    // External trigger, no product point, the parameters changed further by extra: the cameras'
    // pictures start the cycle, and its mould point, 5 s after them, is NG on camera 1; input 0
    // meanwhile as input says. Waits until the clamp and the alarm are held or a camera is named.
    // startLines: the log's lines before the cycle. noViews: the program has no camera views, and
    // nothing was run.
    void mouldNgOfATriggeredOpening(const std::function<void(WizardPara&)>& extra, MouldInput input, bool& noViews)
    {
        configure([&](WizardPara& p) {
            p.extTrigger = 1;
            p.prodDetectOn = 0;
            p.trigInDelay[1] = 50;
            extra(p);
        });
        addRois(1);
        noViews = !launchTriggered();
        if (noViews)
            return;
        ASSERT_FALSE(HasFailure());
        startLines = programLines(app).size();

        frame(0, true);
        ASSERT_TRUE(triggerOnce({0, 1}));  // the pictures start the cycle
        if (input != MouldInput::NotWired) {
            ASSERT_TRUE(setInput(0, true));
        }
        if (input == MouldInput::Fell) {
            ASSERT_TRUE(setInput(0, false));
        }
        SimBoard::waitFor([&] { return alarmed() || namedWithoutPictures(); }, kMomentMs);
    }

    bool alarmed() { return (word() & (Clamp | Alarm)) == (Clamp | Alarm); }
    int ngCycles() const { return countsOnDisk(app, QStringLiteral("gSyncNGcycleNum")).value(0).toInt(); }
    // The record's entry of camera 1's NG alarm.
    QString cameraOneAlarm() const { return gaLanStr[151][language].arg(1).chopped(1) + gaLanStr[152][language]; }

    // Camera 1's NG stands as an alarm: clamping prohibited with the alarm output, a record entry
    // and an NG cycle more than the entries and the count before it; no camera named as without
    // pictures.
    void expectCameraOneAlarm(int entriesBefore = 0, int ngBefore = 0)
    {
        EXPECT_TRUE(alarmed()) << "the word " << word() << "; the clamp holds: " << qPrintable(clampHoldsLogged(app));
        EXPECT_TRUE(SimBoard::waitFor([&] { return records().count(cameraOneAlarm()) > entriesBefore; },
                                      alarmed() ? kMomentMs : 0))
            << "no alarm entry in the record";
        EXPECT_TRUE(SimBoard::waitFor([&] { return ngCycles() == ngBefore + 1; }, alarmed() ? kMomentMs : 0))
            << "NG cycles counted: " << ngCycles() - ngBefore;
        for (int c = 0; c < 2; ++c)
            EXPECT_FALSE(records().contains(gaLanStr[740][language].arg(c + 1))) << "camera " << c + 1 << " named";
    }

    // The cycle's reads of input k in lines before index until: the last one that read it on, and
    // the first one after that which read it off; -1 for a read there was not.
    struct Reads
    {
        int on = -1;
        int off = -1;
    };
    static Reads readsOf(const QVector<LoggedLine>& lines, int k, int until)
    {
        static const QRegularExpression read(QStringLiteral("^inputs read: 0x([0-9a-f]+)"));
        Reads reads;
        for (int i = 0; i < until && i < lines.size(); ++i) {
            const QRegularExpressionMatch m = read.match(lines[i].text);
            if (!m.hasMatch())
                continue;
            if ((m.captured(1).toInt(nullptr, 16) >> k) & 1) {
                reads.on = i;
                reads.off = -1;
            } else if (reads.on >= 0 && reads.off < 0) {
                reads.off = i;
            }
        }
        return reads;
    }

    int language = 0;
    int startLines = 0;
};

// Count limit 1: the first good cycle, the mould left open, brings the stop. Camera 1 lost and
// back: its mould point is judged again, and clamping and the alarm output stay on; only the
// operator's confirmation ends them.
struct ProductionCase
{
    const char* name;
    bool pulse;
};
CASE_PRINTS_ITS_NAME(ProductionCase);

class InstalledProductionStop : public InstalledHolds, public ::testing::WithParamInterface<ProductionCase>
{
};

TEST_P(InstalledProductionStop, OutlastsACameraLostAndBack)
{
    const bool pulse = GetParam().pulse;
    if (!run([&](WizardPara& p) {
            p.okMoldLimit = 1;
            p.okNgPulse = pulse ? 1 : 0;
            p.clampPulse = 5;
        }))
        GTEST_SKIP() << "the program has no camera views";
    board->send("set 0 1");  // the mould opens and stays open
    ASSERT_TRUE(waitWord(Clamp | Alarm, kMomentMs)) << word();

    const int from = board->events().size();
    loseCamera(0);
    cameraBack(0);
    EXPECT_TRUE(holdsOrRelease([](const QString& holds) { return holds == "production"; }, from))
        << qPrintable(clampHolds(app));
    // The holds are logged as their word is set; the word reaches the board with the polling.
    ASSERT_TRUE(polledOn());
    const QVector<int> words = wordsSince(from);
    EXPECT_FALSE(releases(words)) << ::testing::PrintToString(words);
    EXPECT_TRUE(std::all_of(words.begin(), words.end(), [](int w) { return w & Alarm; }))
        << "the alarm output went off: " << ::testing::PrintToString(words);
    EXPECT_TRUE(waitWord(Clamp | Alarm, kMomentMs)) << word();  // an OK pulse of the second judgement ends
    board->send("set 0 0");
}

INSTANTIATE_TEST_SUITE_P(Styles, InstalledProductionStop,
                         ::testing::Values(ProductionCase{"level", false}, ProductionCase{"pulse", true}),
                         CaseName());

// The program starts into an open mould (as after a kill during a held cycle), in every mode: no
// word releases the clamp before the cycle its first pass starts is counted; the mould OK releases
// it.
struct CutStartCase
{
    const char* name;
    std::function<void(WizardPara&)> mode;
};
CASE_PRINTS_ITS_NAME(CutStartCase);

class InstalledCutStart : public InstalledHolds, public ::testing::WithParamInterface<CutStartCase>
{
};

TEST_P(InstalledCutStart, ReleasesOnlyWithTheFirstMouldVerdict)
{
    configure(GetParam().mode);
    newBoard();
    ASSERT_TRUE(board->leaveOutputs(Clamp ^ inversion));
    board->send("set 0 1");
    const int from = board->events().size();
    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(SimBoard::waitFor([&] { return started(); }, kMomentMs));
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    const AllOf<> released = countedAndReleased(1);
    // What the program said of the clamp and of its counters' file tells a release that did not
    // count from a count that did not reach the file.
    static const QRegularExpression said(QStringLiteral("([^\\n]*(?:clamp holds|count\\.ini)[^\\r\\n]*)"));
    ASSERT_TRUE(SimBoard::waitFor(released, kMomentMs))
        << released << "; counted " << cyclesCounted(app) << ", words " << ::testing::PrintToString(wordsSince(from))
        << "\n" << qPrintable(logged(programLog(), said).join('\n'));
    const QVector<int> words = wordsSince(from);
    EXPECT_FALSE(releases(words.mid(0, words.size() - 1))) << ::testing::PrintToString(words);
    board->send("set 0 0");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, InstalledCutStart,
    ::testing::Values(CutStartCase{"standard", [](WizardPara&) {}},
                      CutStartCase{"preCut", [](WizardPara& p) { p.preCut = 5; }},
                      CutStartCase{"cutOnAlarm", [](WizardPara& p) { p.cutClampOnAlarm = 1; }},
                      CutStartCase{"mouldNgPulse",
                                   [](WizardPara& p) {
                                       p.ngMoldClose = 1;
                                       p.clampPulse = 5;
                                   }}),
    CaseName());

// External trigger: both cameras delivered the cycle's pictures; camera 1 is lost before the mould
// point and back with no new picture (none comes without the machine's next cycle). The picture
// it delivered counts: the held points are judged on the cycle's pictures and the clamp released.
// A camera delivers its picture once it opens, and then only while its trigger is on.
TEST_F(InstalledHolds, ExternalTriggerACameraBackCountsThePictureItDelivered)
{
    configure([](WizardPara& p) {
        p.extTrigger = 1;
        p.trigInDelay[0] = 5;
        p.trigInDelay[1] = 45;  // the mould point 5 s after the pictures
    });
    if (!launchTriggered())
        GTEST_SKIP() << "the program has no camera views";
    ASSERT_FALSE(HasFailure());

    const int from = board->events().size();
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(triggerOn(c));
    ASSERT_TRUE(SimBoard::waitFor([&] { return !wordsSince(from).isEmpty(); }, kMomentMs));  // the cycle
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(triggerOff(c));
    loseCamera(0);
    ASSERT_TRUE(polledOn());
    ASSERT_FALSE(releases(wordsSince(from))) << "the mould point came before the loss";
    ASSERT_TRUE(QFile::remove(camFolder(0) + "/lost"));  // back, with no new picture
    EXPECT_TRUE(SimBoard::waitFor([&] { return word() == 0; }, kMomentMs)) << ::testing::PrintToString(wordsSince(from));
    EXPECT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == 2; }, kMomentMs)) << cyclesCounted(app);
    EXPECT_FALSE(records().contains(gaLanStr[740][language].arg(1)));
}

// External trigger: camera 1's picture of opening A came and camera 2's did not, so the cycle is
// held; the mould closes and opens again (B), and camera 2 delivers its picture of B. Nothing is
// judged on camera 1's picture of A: the clamp stays held, camera 1 named, until camera 1's
// picture of B comes, which is NG: B's verdict is the alarm. A counts nothing.
TEST_F(InstalledHolds, ExternalTriggerAHeldOpeningEndsWithTheMouldsClosing)
{
    configure([](WizardPara& p) { p.extTrigger = 1; });
    addRois(1);
    if (!launchTriggered())
        GTEST_SKIP() << "the program has no camera views";
    ASSERT_FALSE(HasFailure());
    const auto named = [this](int camera) {
        return [this, camera] {
            return clampHoldsLogged(app).contains(QString("camera %1 without pictures").arg(camera));
        };
    };

    const int from = board->events().size();
    ASSERT_TRUE(setInput(0, true));  // opening A
    ASSERT_TRUE(triggerOn(0));
    ASSERT_TRUE(cameOrReleased(named(2), from)) << qPrintable(clampHoldsLogged(app));
    ASSERT_TRUE(triggerOff(0));
    ASSERT_FALSE(named(1)()) << "camera 1 delivered its picture of A";

    ASSERT_TRUE(setInput(0, false));
    EXPECT_TRUE(loggedOrReleased(QStringLiteral("the mould closed before it was judged"), from));
    ASSERT_TRUE(setInput(0, true));  // opening B
    ASSERT_TRUE(triggerOn(1));
    EXPECT_TRUE(cameOrReleased(named(1), from)) << qPrintable(clampHoldsLogged(app));
    ASSERT_TRUE(triggerOff(1));
    EXPECT_FALSE(releases(wordsSince(from))) << "released on the picture of A: "
                                             << ::testing::PrintToString(wordsSince(from));

    frame(0, true);
    ASSERT_TRUE(triggerOn(0));  // camera 1's picture of B, NG
    EXPECT_TRUE(SimBoard::waitFor([&] { return (word() & (Clamp | Alarm)) == (Clamp | Alarm); }, kMomentMs))
        << ::testing::PrintToString(wordsSince(from));
    EXPECT_FALSE(releases(wordsSince(from))) << ::testing::PrintToString(wordsSince(from));
    EXPECT_EQ(cyclesCounted(app), 1) << "the opening the mould closed on counts nothing";
    board->send("set 0 0");
}

// External trigger on a machine whose mould stage starts with its own input 2 (two-colour left
// mould, turntable in semi-auto): the cameras take their pictures when the mould opens, the first
// ones when they open at the start, and the stage's input comes once the product point was judged
// on them. The stage's point is judged on the pictures of its opening: every opening is counted and
// released, and no camera is named as without pictures.
struct ExternalStageCase
{
    const char* name;
    int type;
    bool semiAuto;
};
CASE_PRINTS_ITS_NAME(ExternalStageCase);

class InstalledExternalStage : public InstalledHolds, public ::testing::WithParamInterface<ExternalStageCase>
{
};

TEST_P(InstalledExternalStage, AStagePointJudgesThePicturesOfItsOpening)
{
    const ExternalStageCase sc = GetParam();
    configure([&](WizardPara& p) {
        p.extTrigger = 1;
        p.machineType = p.machineTypeSet = sc.type;
        p.moldSelect = 0;
        p.semiAuto = sc.semiAuto ? 1 : 0;
    });
    language = storedLanguage();
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(triggerOff(c));
    ASSERT_TRUE(launch());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    static const QRegularExpression productJudged(QStringLiteral("slot 0, point [^:]*: judged"));
    for (int n = 1; n <= 3; ++n) {
        if (n > 1) {
            ASSERT_TRUE(setInput(0, true)) << "opening " << n;
            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE(triggerOnce(c)) << "opening " << n;
        }
        EXPECT_TRUE(SimBoard::waitFor([&] { return programLog().count(productJudged) >= n; }, kMomentMs))
            << "opening " << n << ": the product point was not judged";
        ASSERT_TRUE(setInput(2, true)) << "opening " << n;  // the stage's input, after the pictures
        const AllOf<> released = countedAndReleased(n);
        ASSERT_TRUE(SimBoard::waitFor(released, kMomentMs))
            << "opening " << n << ": " << released << "; " << qPrintable(clampHoldsLogged(app));
        ASSERT_TRUE(setInput(2, false));
        ASSERT_TRUE(closeMould());
    }
    for (int c = 0; c < 2; ++c)
        EXPECT_FALSE(records().contains(gaLanStr[740][language].arg(c + 1)));
}

INSTANTIATE_TEST_SUITE_P(Machines, InstalledExternalStage,
                         ::testing::Values(ExternalStageCase{"twoColourLeft", 1, false},
                                           ExternalStageCase{"turntableSemiAuto", 2, true}),
                         CaseName());

// External trigger, the turntable's right mould (its cycle started by input 3), plain and in
// semi-auto: both cameras deliver their pictures of the opening, and its start input comes only once
// the program took them, as when the board's input is a little later than the cameras' trigger.
// Those pictures are the opening's: its points are judged on them (in semi-auto the mould point once
// the stage input 2 came after the product point's verdict), the clamp is released, the opening
// counted, and no camera is named as without pictures.
struct EarlyPicturesCase
{
    const char* name;
    bool semiAuto;
};
CASE_PRINTS_ITS_NAME(EarlyPicturesCase);

class InstalledEarlyPictures : public InstalledHolds, public ::testing::WithParamInterface<EarlyPicturesCase>
{
};

TEST_P(InstalledEarlyPictures, PicturesBeforeTheStartInputAreTheOpenings)
{
    const EarlyPicturesCase ec = GetParam();
    configure([&](WizardPara& p) {
        p.extTrigger = 1;
        p.machineType = p.machineTypeSet = 2;
        p.moldSelect = 1;
        p.semiAuto = ec.semiAuto ? 1 : 0;
    });
    language = storedLanguage();
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(triggerOff(c));
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";

    ASSERT_TRUE(triggerOnce({0, 1}));  // the pictures, grabbed in a pass that read input 3 off
    ASSERT_TRUE(setInput(3, true));
    if (ec.semiAuto) {
        const QString productJudged = QStringLiteral("slot 0, point Right prod: judged");
        SimBoard::waitFor([&] { return programLog().contains(productJudged) || namedWithoutPictures(); }, kMomentMs);
        ASSERT_TRUE(programLog().contains(productJudged))
            << "the product point was not judged; the clamp holds: " << qPrintable(clampHoldsLogged(app));
        ASSERT_TRUE(setInput(2, true));
    }
    const AllOf<> released = countedAndReleased(1);
    SimBoard::waitFor([&] { return released() || namedWithoutPictures(); }, kMomentMs);
    EXPECT_TRUE(released()) << released << "; the clamp holds: " << qPrintable(clampHoldsLogged(app));
    const QString mouldJudged = QStringLiteral("slot 1, point Right mold: judged OK");
    EXPECT_TRUE(programLog().contains(mouldJudged)) << "not logged: " << qPrintable(mouldJudged);
    for (int c = 0; c < 2; ++c)
        EXPECT_FALSE(records().contains(gaLanStr[740][language].arg(c + 1))) << "camera " << c + 1 << " named";
}

INSTANTIATE_TEST_SUITE_P(Modes, InstalledEarlyPictures,
                         ::testing::Values(EarlyPicturesCase{"plain", false}, EarlyPicturesCase{"semiAuto", true}),
                         CaseName());

// External trigger, standard machine, Re-Mold 2, no product point: the cameras' pictures start the
// cycle, and its mould point, 5 s after them, is NG on camera 1. A closing takes 30 s (the debounce
// time), far longer than the cycle. The NG is never dropped:
// - fell: the mould input 0 came on after the pictures and fell before the mould point, which is
//   judged within a closing's time of the fall: no re-detection is asked on pictures of the closing
//   mould;
// - on, notWired: input 0 on all along, or never: the re-detection is asked and no camera delivers
//   (none takes a picture without the machine's trigger), so it ends after a point's wait, with no
//   camera named as without pictures.
// Either way the NG stands as when the re-detections are spent: the alarm with clamping prohibited
// (with "Cut clamp signal when mold detect alarm" too), its record entry, the NG count.
struct StandingNgCase
{
    const char* name;
    MouldInput input;
    bool cutOnAlarm;
};
CASE_PRINTS_ITS_NAME(StandingNgCase);

class InstalledStandingNg : public InstalledHolds, public ::testing::WithParamInterface<StandingNgCase>
{
};

TEST_P(InstalledStandingNg, AMouldNgOfTheOpeningAlarms)
{
    const StandingNgCase nc = GetParam();
    constexpr int kClosingTenths = 300;
    bool noViews = false;
    ASSERT_NO_FATAL_FAILURE(mouldNgOfATriggeredOpening(
        [&](WizardPara& p) {
            p.reMoldTimes = 2;
            p.debounceTime = kClosingTenths;
            p.cutClampOnAlarm = nc.cutOnAlarm ? 1 : 0;
        },
        nc.input, noViews));
    if (noViews)
        GTEST_SKIP() << "the program has no camera views";

    // The moments the row needs, in the program's log: the mould point judged NG, and the input as
    // the cycle last read it before: on, or off within a closing's time after it was on.
    const QVector<LoggedLine> lines = programLines(app).mid(startLines);
    const int judged = lineWith(lines, QStringLiteral("slot 1, point Mold: judged NG"));
    ASSERT_GE(judged, 0) << "the mould point was not judged NG";
    // The last reads before the verdict with input 0 on, and off after it was on.
    const Reads reads = readsOf(lines, 0, judged);
    const int on = reads.on, off = reads.off;
    switch (nc.input) {
    case MouldInput::NotWired:
        ASSERT_LT(on, 0) << "input 0 was read on";
        break;
    case MouldInput::On:
        ASSERT_GE(on, 0) << "input 0 was not read on before the verdict";
        ASSERT_LT(off, 0) << "input 0 was read off before the verdict";
        break;
    case MouldInput::Fell:
        ASSERT_GE(off, 0) << "input 0 was not read on and then off before the verdict";
        ASSERT_LT(lines[judged].ms - lines[off].ms, kClosingTenths * 100) << "judged after a closing's time";
        break;
    }

    expectCameraOneAlarm();
    const bool reDetected = programLog().contains(QStringLiteral("point Mold: NG, detected again"));
    if (nc.input == MouldInput::Fell)
        EXPECT_FALSE(reDetected) << "a re-detection was asked once the input of the opening fell";
    else
        EXPECT_TRUE(reDetected) << "no re-detection was asked";
}

INSTANTIATE_TEST_SUITE_P(Inputs, InstalledStandingNg,
                         ::testing::Values(StandingNgCase{"fell", MouldInput::Fell, false},
                                           StandingNgCase{"fellCutOnAlarm", MouldInput::Fell, true},
                                           StandingNgCase{"on", MouldInput::On, false},
                                           StandingNgCase{"notWired", MouldInput::NotWired, false}),
                         CaseName());

// Words in which the clamp, once held, is let go again.
bool letsTheClampGo(const QVector<int>& words)
{
    bool held = false;
    for (int w : words) {
        if (w & Clamp)
            held = true;
        else if (held)
            return true;
    }
    return false;
}

// Standard machine started by its input, the cameras streaming: the product point 0.5 s after the
// edge, the mould point 3.0 s after it. Opening W: once its product point was judged OK, the mould
// closes (input 0 off 1.5 s, far longer than a closing) and opens again (A) while W's mould point is
// in its delay; camera 1 shows a defect from 2 s after A's edge, after W's mould point was due and
// before A's. A's edge begins a new opening: W's mould point ends there unjudged ("the mould closed
// before it was judged"), and A is judged whole on its own pictures, its product point and then its
// mould point, whose NG alarms (clamping prohibited with the alarm output, its record entry, the NG
// count). Once a word held the clamp from A's edge on, none lets it go: nothing releases on W's
// verdict. Level style, and with Pre-Cut (clamping prohibited 0.5 s before the mould point).
struct ReopeningCase
{
    const char* name;
    int preCut;  // tenths
};
CASE_PRINTS_ITS_NAME(ReopeningCase);

class InstalledReopening : public InstalledHolds, public ::testing::WithParamInterface<ReopeningCase>
{
protected:
    // The sequence by the program's clock (its reads of the inputs): a mould point is due 3.5 s
    // after its opening's edge, and each step keeps this far clear of it.
    static constexpr qint64 kMouldDueMs = 3500;
    static constexpr qint64 kClearMs = 500;
    static constexpr qint64 kClosedMs = 1500;
    static constexpr qint64 kDefectMs = 2000;

    // W, its closing, A and camera 1's defect. late: a step came within kClearMs of a mould
    // point's time (a loaded machine), and the sequence is not the one described.
    void reopen(bool& late)
    {
        late = true;
        const int wLine = programLines(app).size();
        ASSERT_TRUE(setInput(0, true)) << "the program did not read W open";
        const qint64 wOn = inputsLastReadMs();
        ASSERT_TRUE(SimBoard::waitFor(
            [&] { return lineWith(programLines(app), QStringLiteral("slot 0, point Prod: judged OK"), wLine) >= 0; },
            kMomentMs))
            << "W's product point was not judged OK";
        ASSERT_TRUE(setInput(0, false)) << "the program did not read W closed";
        ASSERT_TRUE(passesUntil(inputsLastReadMs(), kClosedMs)) << "the program did not read input 7";
        if (inputsLastReadMs() - wOn >= kMouldDueMs - kClearMs)
            return;
        aLine = programLines(app).size();
        aFrom = board->events().size();
        aWordBefore = word();
        ASSERT_TRUE(setInput(0, true)) << "the program did not read A open";
        const qint64 aOn = inputsLastReadMs();
        if (aOn - wOn >= kMouldDueMs - kClearMs)
            return;
        ASSERT_TRUE(passesUntil(aOn, kDefectMs)) << "the program did not read input 7";
        frame(0, true);
        ASSERT_TRUE(aPassRan()) << "the program did not read input 7";
        late = inputsLastReadMs() - aOn >= kMouldDueMs - kClearMs;
    }

    int aLine = 0;       // the program's log lines before A's edge
    int aFrom = 0;       // the board's events before A's edge
    int aWordBefore = 0; // the board's word before A's edge
};

TEST_P(InstalledReopening, AnEdgeAfterAClosingBeginsItsOwnOpening)
{
    configure([](WizardPara& p) {
        p.trigInDelay[1] = 30;
        p.preCut = GetParam().preCut;
    });
    addRois(1);
    language = storedLanguage();
    int entriesBefore = 0, ngBefore = 0;
    bool late = true;
    // A machine too loaded for the sequence's moments starts the program again for another try.
    for (int attempt = 1; late; ++attempt) {
        ASSERT_LE(attempt, 3) << "three tries came too late for the mould points' times";
        if (attempt > 1) {
            stop();
            frame(0, false);
        }
        ASSERT_TRUE(start());
        if (cameras() == 0)
            GTEST_SKIP() << "the program has no camera views";
        entriesBefore = records().count(cameraOneAlarm());
        ngBefore = ngCycles();
        ASSERT_NO_FATAL_FAILURE(reopen(late));
    }

    // The first verdict of a mould point from A's edge on.
    QVector<LoggedLine> lines;
    const int judged = waitForLine(app, lines, QStringLiteral("slot 1, point Mold: judged"), aLine, kMomentMs);
    ASSERT_GE(judged, 0) << "no mould point judged after A's edge; the clamp holds: " << qPrintable(clampHoldsLogged(app));
    const int ended = lineWith(lines, QStringLiteral("point Mold: the mould closed before it was judged"), aLine);
    EXPECT_TRUE(ended >= 0 && ended < judged) << "W's mould point did not end unjudged at A's edge; the log from A's "
                                                 "edge to the mould verdict:"
                                              << linesFrom(lines.mid(0, judged + 1), aLine);
    const int product = lineWith(lines, QStringLiteral("slot 0, point Prod: judged OK"), aLine);
    EXPECT_TRUE(product >= 0 && product < judged) << "A's product point was not judged before the mould point";
    const bool ng = lines[judged].text.contains(QStringLiteral("judged NG"));
    EXPECT_TRUE(ng) << "the first mould verdict from A's edge on is not the NG of A's defect: " << qPrintable(lines[judged].text);
    if (ng) {
        EXPECT_TRUE(SimBoard::waitFor([&] { return alarmed(); }, kMomentMs)) << "no alarm word";
    }
    expectCameraOneAlarm(entriesBefore, ngBefore);
    const QVector<int> words = QVector<int>{aWordBefore} + wordsSince(aFrom);
    EXPECT_FALSE(letsTheClampGo(words)) << "released from A's edge on: " << ::testing::PrintToString(words);
    board->send("set 0 0");
}

INSTANTIATE_TEST_SUITE_P(Styles, InstalledReopening,
                         ::testing::Values(ReopeningCase{"level", 0}, ReopeningCase{"preCut", 5}), CaseName());

// External trigger, standard machine, level style, Re-Mold 0, no product point: the cameras'
// pictures start the cycle, and its mould point, 5 s after them, is NG on camera 1: the alarm, the
// mould left open. The safety door closes (input 1 on, the door open till then): its re-detection
// judges the first pictures the cameras deliver after the door closed, whenever they come while its
// alarm stands. No camera takes a picture without the machine's trigger, so none is named as without
// pictures meanwhile, and the alarm stands (clamping prohibited, the alarm output on) until those
// pictures, good ones, release it. The cameras deliver 0.3 s or 3 s after the program took the
// door's edge and asked the re-detection, by its clock. In the last row the mould input fell before
// the NG was judged (its NG stood at once, with no re-detection of its own); a closing takes 30 s
// there (the debounce time), and the program takes the door's edge, too, only once it stayed on
// that long: the mould closed before it, the pictures are the next opening's, whose cycle starts
// from them and judges them as well.
struct DoorCase
{
    const char* name;
    MouldInput input;
    int picturesAfterMs;
};
CASE_PRINTS_ITS_NAME(DoorCase);

class InstalledDoorReDetection : public InstalledHolds, public ::testing::WithParamInterface<DoorCase>
{
};

TEST_P(InstalledDoorReDetection, ExternalTriggerJudgesThePicturesAfterTheDoor)
{
    const DoorCase dc = GetParam();
    const bool fell = dc.input == MouldInput::Fell;
    bool noViews = false;
    ASSERT_NO_FATAL_FAILURE(mouldNgOfATriggeredOpening([&](WizardPara& p) { p.debounceTime = fell ? 300 : 0; },
                                                       dc.input, noViews));
    if (noViews)
        GTEST_SKIP() << "the program has no camera views";
    ASSERT_TRUE(alarmed()) << "no alarm of the mould's NG: the word " << word() << "; the clamp holds: "
                           << qPrintable(clampHoldsLogged(app));
    if (fell) {
        const QVector<LoggedLine> lines = programLines(app).mid(startLines);
        const int judged = lineWith(lines, QStringLiteral("slot 1, point Mold: judged NG"));
        ASSERT_GE(judged, 0) << "the mould point was not judged NG";
        ASSERT_GE(readsOf(lines, 0, judged).off, 0) << "input 0 was not read on and then off before the verdict";
    }

    frame(0, false);
    const int doorFrom = board->events().size();
    const int doorLine = programLines(app).size();
    ASSERT_TRUE(setInput(1, true)) << "the program did not read the door closed";
    // The program takes the door's edge (once it stayed on as long as the debounce time) and asks
    // its re-detection: the alarm's hold names it.
    QVector<LoggedLine> lines;
    int asked = -1;
    SimBoard::waitFor(
        [&] {
            if (asked < 0)
                aPassRan();
            lines = programLines(app);
            asked = lineWith(lines, QStringLiteral("clamp holds: cycle (re-detection asked, point Mold)"), doorLine);
            return asked >= 0;
        },
        kMomentMs + (fell ? 30000 : 0));
    ASSERT_GE(asked, 0) << "the door's re-detection was not asked; the log from the door on:"
                        << linesFrom(lines, doorLine);
    ASSERT_TRUE(passesUntil(lines[asked].ms, dc.picturesAfterMs)) << "the program did not read input 7";
    ASSERT_TRUE(polledOn());
    EXPECT_TRUE(alarmed()) << "the alarm did not stand until the pictures: the word " << word()
                           << "; the clamp holds: " << qPrintable(clampHoldsLogged(app));
    EXPECT_FALSE(namedWithoutPictures()) << "named before the pictures: " << qPrintable(clampHoldsLogged(app));
    EXPECT_FALSE(releases(wordsSince(doorFrom))) << ::testing::PrintToString(wordsSince(doorFrom));

    const int picturesFrom = board->events().size();
    const int picturesLine = programLines(app).size();
    ASSERT_TRUE(triggerOnce({0, 1}));  // good pictures
    // The re-detection's verdict on them releases the alarm.
    const int verdict = waitForLine(app, lines, QStringLiteral("the re-detection of point Mold: judged"), picturesLine,
                                    kMomentMs, [&] { return namedWithoutPictures(); });
    ASSERT_GE(verdict, 0) << "the pictures were not judged; the clamp holds: " << qPrintable(clampHoldsLogged(app))
                          << "; the log from the cycle on:" << linesFrom(lines, startLines);
    EXPECT_TRUE(lines[verdict].text.endsWith(QStringLiteral("judged OK"))) << qPrintable(lines[verdict].text);
    EXPECT_TRUE(SimBoard::waitFor([&] { return releases(wordsSince(picturesFrom)) && !alarmed(); }, kMomentMs))
        << "the alarm stands after the good pictures: " << ::testing::PrintToString(wordsSince(picturesFrom))
        << "; the clamp holds: " << qPrintable(clampHoldsLogged(app));
    // Input 0 off for longer than a closing, the mould closed before the door did: the pictures are
    // the next opening's, and its cycle starts from them and judges them. Otherwise they were the
    // open mould's, and start nothing more.
    if (fell) {
        const int judged =
            waitForLine(app, lines, QStringLiteral("slot 1, point Mold: judged"), verdict, kMomentMs + 5000);
        ASSERT_GE(judged, 0) << "the next opening's cycle did not judge the pictures; the log from them on:"
                             << linesFrom(lines, picturesLine);
        EXPECT_TRUE(lines[judged].text.endsWith(QStringLiteral("judged OK"))) << qPrintable(lines[judged].text);
    }
    EXPECT_TRUE(SimBoard::waitFor([&] { return word() == 0; }, kMomentMs))
        << "the clamp holds: " << qPrintable(clampHoldsLogged(app)) << "; the log from the pictures on:"
        << linesFrom(programLines(app), picturesLine);
    if (!fell) {
        EXPECT_LT(lineWith(programLines(app), QStringLiteral("cycle start"), picturesLine), 0)
            << "the open mould's pictures began another cycle:" << linesFrom(programLines(app), picturesLine);
    }
    EXPECT_FALSE(namedWithoutPictures()) << qPrintable(clampHoldsLogged(app));
    board->send("set 1 0");
    board->send("set 0 0");
}

INSTANTIATE_TEST_SUITE_P(Doors, InstalledDoorReDetection,
                         ::testing::Values(DoorCase{"picturesSoon", MouldInput::On, 300},
                                           DoorCase{"picturesAfterThreeSeconds", MouldInput::On, 3000},
                                           DoorCase{"afterTheInputFell", MouldInput::Fell, 300}),
                         CaseName());

// Mould NG pulses the clamp (int 122): a camera that holds the cycle, silent from before the edge
// or lost after the verdict, holds the clamp only until the held point is judged again.
struct PulseHoldCase
{
    const char* name;
    bool lostAfterTheVerdict;
};
CASE_PRINTS_ITS_NAME(PulseHoldCase);

class InstalledPulseHold : public InstalledHolds, public ::testing::WithParamInterface<PulseHoldCase>
{
};

TEST_P(InstalledPulseHold, TheCameraHoldEndsWithTheHeldPointsVerdict)
{
    const PulseHoldCase pc = GetParam();
    if (!run([](WizardPara& p) {
            p.ngMoldClose = 1;
            p.clampPulse = 5;
        }))
        GTEST_SKIP() << "the program has no camera views";
    const int from = board->events().size();
    if (pc.lostAfterTheVerdict) {
        board->send("set 0 1");
        const AllOf<> released = countedAndReleased(1);
        ASSERT_TRUE(SimBoard::waitFor(released, kMomentMs)) << released;
        loseCamera(0);
        ASSERT_TRUE(polledOn());
        ASSERT_EQ(word() & Clamp, Clamp);
        cameraBack(0);
    } else {
        ASSERT_TRUE(noPicture(1));
        board->send("set 0 1");
        const QString silent = gaLanStr[740][language].arg(2);
        ASSERT_TRUE(SimBoard::waitFor([&] { return records().contains(silent); }, kMomentMs));
        ASSERT_TRUE(waitWord(Clamp | Eject, kMomentMs)) << ::testing::PrintToString(wordsSince(from));
        ASSERT_TRUE(picture(1));
    }
    EXPECT_TRUE(SimBoard::waitFor([&] { return word() == 0; }, kMomentMs)) << ::testing::PrintToString(wordsSince(from));
    EXPECT_TRUE(SimBoard::waitFor([&] { return cyclesCounted(app) == 1; }, kMomentMs)) << cyclesCounted(app);
    // The release followed a judgement of the mould point on the pictures after the camera's
    // return: judged again after its OK, or the held point judged at last.
    const QString judged = pc.lostAfterTheVerdict ? QStringLiteral("point Mold: judged OK again")
                                                  : QStringLiteral("slot 1, point Mold: judged OK");
    EXPECT_TRUE(programLog().contains(judged)) << "released with no judgement of the mould point";
    board->send("set 0 0");
}

INSTANTIATE_TEST_SUITE_P(Holds, InstalledPulseHold,
                         ::testing::Values(PulseHoldCase{"silentFromBeforeTheEdge", false},
                                           PulseHoldCase{"lostAfterTheVerdict", true}),
                         CaseName());


// Turntable with both moulds, cameras streaming (started by input) or triggered (the external
// trigger): mould A opens with input 0 and is judged and released; input 0 goes off and input 3
// comes on a moment later, well inside a closing's time (1 s here, the debounce time): B opens.
// Each mould-open input is a level of its own: input 3's edge is no "back on" of input 0, B's cycle
// starts, is judged and releases; no camera is named. (The moment between the two reads is checked
// by the program's clock; a machine too loaded for it starts the program again for another try.)
struct TwoMouldsCase
{
    const char* name;
    bool external;
};
CASE_PRINTS_ITS_NAME(TwoMouldsCase);

class InstalledTwoMoulds : public InstalledHolds, public ::testing::WithParamInterface<TwoMouldsCase>
{
protected:
    static constexpr int kClosingTenths = 10;

    // A judged, its input off, B's input on; late: B's input was read a closing's time or more after
    // A's was read off.
    void aThenB(bool& late)
    {
        late = true;
        const bool external = GetParam().external;
        ASSERT_TRUE(setInput(0, true)) << "the program did not read A open";
        if (external) {
            ASSERT_TRUE(triggerOnce({0, 1}));
        }
        const AllOf<> aJudged = countedAndReleased(external ? 2 : 1);
        ASSERT_TRUE(SimBoard::waitFor(aJudged, kMomentMs)) << "A: " << aJudged;
        bLine = programLines(app).size();
        ASSERT_TRUE(setInput(0, false)) << "the program did not read A's input off";
        const qint64 fall = inputsLastReadMs();
        ASSERT_TRUE(setInput(3, true)) << "the program did not read B open";
        late = inputsLastReadMs() - fall >= kClosingTenths * 100 / 2;
        if (external && !late) {
            // Pictures the pass that read B's input grabs count as taken before its edge (the
            // program cannot order them within one pass): B's are triggered once a later pass ran.
            ASSERT_TRUE(aPassRan()) << "the program did not read input 7";
            ASSERT_TRUE(triggerOnce({0, 1}));
        }
    }

    int bLine = 0;  // the program's log lines before A's input went off
};

TEST_P(InstalledTwoMoulds, TheOtherMouldsInputIsNoBackOn)
{
    const bool external = GetParam().external;
    configure([&](WizardPara& p) {
        p.extTrigger = external ? 1 : 0;
        p.machineType = p.machineTypeSet = 2;
        p.moldSelect = 2;
        p.debounceTime = kClosingTenths;
    });
    language = storedLanguage();
    bool late = true;
    for (int attempt = 1; late; ++attempt) {
        ASSERT_LE(attempt, 3) << "three tries read B's input a closing's time after A's fall";
        if (attempt > 1) {
            stop();
            board->send("set 3 0");
        }
        if (external) {
            if (!launchTriggered())
                GTEST_SKIP() << "the program has no camera views";
        } else {
            ASSERT_TRUE(start());
            if (cameras() == 0)
                GTEST_SKIP() << "the program has no camera views";
        }
        ASSERT_NO_FATAL_FAILURE(aThenB(late));
    }
    const AllOf<> bJudged = countedAndReleased(external ? 3 : 2);
    EXPECT_TRUE(SimBoard::waitFor([&] { return bJudged() || namedWithoutPictures(); }, kMomentMs) && bJudged())
        << "B: " << bJudged << "; the clamp holds: " << qPrintable(clampHoldsLogged(app));
    const QVector<LoggedLine> lines = programLines(app);
    EXPECT_GE(lineWith(lines, QStringLiteral("slot 1, point Right mold: judged OK"), bLine), 0)
        << "B's mould point was not judged; the log from A's fall on:" << linesFrom(lines, bLine);
    EXPECT_LT(lineWith(lines, QStringLiteral("back on after"), bLine), 0)
        << "input 3's edge taken as input 0 back on:" << linesFrom(lines, bLine);
    EXPECT_FALSE(namedWithoutPictures()) << qPrintable(clampHoldsLogged(app));
    board->send("set 3 0");
}

INSTANTIATE_TEST_SUITE_P(Triggers, InstalledTwoMoulds,
                         ::testing::Values(TwoMouldsCase{"byInput", false}, TwoMouldsCase{"external", true}),
                         CaseName());

// External trigger, standard machine, a debounce of 0.5 s, delays of 0.1 s: in each of three
// openings the mould-open input comes, the cameras' pictures come before its debounce ended and
// start the opening's cycle, judged and released; then the input's edge is taken, once its debounce
// ended: it starts no second cycle ("its edge was stood for by the pictures of its opening"), no
// camera is named and nothing is held. An opening whose pictures came only after the debounce (a
// loaded machine) is no opening of this kind: another one is run, six at the most.
TEST_F(InstalledHolds, ExternalTriggerADebouncedEdgeStartsNoSecondCycle)
{
    configure([](WizardPara& p) {
        p.extTrigger = 1;
        p.debounceTime = 5;
        p.trigInDelay[0] = p.trigInDelay[1] = 1;
    });
    if (!launchTriggered())
        GTEST_SKIP() << "the program has no camera views";
    int cycles = 1, tested = 0;
    for (int opening = 1; tested < 3; ++opening) {
        ASSERT_LE(opening, 6) << "six openings, " << tested << " with their pictures inside the debounce";
        const int from = programLines(app).size();
        ASSERT_TRUE(setInput(0, true)) << "the program did not read the mould open";
        ASSERT_TRUE(triggerOnce({0, 1}));
        const AllOf<> judged = countedAndReleased(++cycles);
        ASSERT_TRUE(SimBoard::waitFor(judged, kMomentMs)) << "opening " << opening << ": " << judged;
        // The input's edge, once its debounce ended: stood for by the pictures, or (its pictures
        // late) the cycle's own start.
        const QString stoodFor = QStringLiteral("input 0: its edge was stood for by the pictures of its opening");
        const QString byInput = QStringLiteral("clamp holds: cycle (cycle start, input 0)");
        QVector<LoggedLine> lines;
        SimBoard::waitFor(
            [&] {
                lines = programLines(app);
                return lineWith(lines, stoodFor, from) >= 0 || lineWith(lines, byInput, from) >= 0;
            },
            kMomentMs);
        const int byPictures =
            lineWith(lines, QStringLiteral("clamp holds: cycle (cycle start, every camera's picture"), from);
        const int edge = lineWith(lines, byInput, from);
        ASSERT_TRUE(lineWith(lines, stoodFor, from) >= 0 || edge >= 0)
            << "opening " << opening << ": the input's edge was not taken:" << linesFrom(lines, from);
        if (byPictures >= 0 && (edge < 0 || edge > byPictures)) {
            ++tested;
            EXPECT_LT(edge, 0) << "opening " << opening << ": a second cycle from the input's edge:"
                               << linesFrom(lines, from);
        }
        ASSERT_TRUE(polledOn());
        EXPECT_EQ(word(), 0) << "opening " << opening << ": the clamp holds: " << qPrintable(clampHoldsLogged(app));
        EXPECT_FALSE(namedWithoutPictures()) << qPrintable(clampHoldsLogged(app));
        ASSERT_TRUE(setInput(0, false)) << "the program did not read the mould closed";
        ASSERT_TRUE(passesUntil(inputsLastReadMs(), 700)) << "the program did not read input 7";
        if (HasFailure())
            break;
    }
    EXPECT_EQ(cyclesCounted(app), cycles);
    EXPECT_FALSE(programLog().contains(QStringLiteral("the mould closed before it was judged")));
}

// Turntable left, started by its input, "Safety door trigger detection", mould delay 0, product
// delay 5 s: the mould point is judged OK at the edge and releases. Then camera 1 shows a defect and
// the safety door closes during the product's delay: the door's check judges the mould at once, NG:
// the alarm (clamping prohibited, the alarm output), its record entry and the NG count. The release
// no longer stands on the check from before the door.
TEST_F(InstalledHolds, TheSafetyDoorsCheckRunsInTheProductsDelay)
{
    configure([](WizardPara& p) {
        p.machineType = p.machineTypeSet = 2;
        p.moldSelect = 0;
        p.doorTrigger = 1;
        p.trigInDelay[0] = 50;
        p.trigInDelay[1] = 0;
    });
    addRois(1);
    language = storedLanguage();
    ASSERT_TRUE(start());
    if (cameras() == 0)
        GTEST_SKIP() << "the program has no camera views";
    const int entriesBefore = records().count(cameraOneAlarm());
    const int ngBefore = ngCycles();
    const int from = programLines(app).size();
    ASSERT_TRUE(setInput(0, true)) << "the program did not read the mould open";
    const QString mouldOk = QStringLiteral("slot 1, point Left mold: judged OK");
    ASSERT_TRUE(SimBoard::waitFor([&] { return lineWith(programLines(app), mouldOk, from) >= 0; }, kMomentMs))
        << "the mould point was not judged at the edge";
    ASSERT_TRUE(waitWord(Eject, kMomentMs)) << "the mould's OK did not release";
    frame(0, true);
    const int doorLine = programLines(app).size();
    ASSERT_TRUE(setInput(1, true)) << "the program did not read the door closed";
    SimBoard::waitFor([&] { return alarmed(); }, kMomentMs);
    const QVector<LoggedLine> lines = programLines(app);
    const int product = lineWith(lines, QStringLiteral("slot 0, point Left prod: judged"), from);
    const int door = lineWith(lines, QStringLiteral("slot 1, point Left mold: judged NG"), doorLine);
    ASSERT_GE(door, 0) << "the door's check did not judge the mould:" << linesFrom(lines, doorLine);
    EXPECT_TRUE(product < 0 || product > door) << "judged after the product's delay, not at the door's closing";
    expectCameraOneAlarm(entriesBefore, ngBefore);
    board->send("set 1 0");
    board->send("set 0 0");
}
// Standard machine, level style, no product point, the mould point 0.5 s after its opening's edge,
// the automatic clearing 5 s into a mould NG alarm ("Output 4 pulses"). Opening B's mould is NG on
// camera 1: the alarm. B closes and C opens, its pictures good, while the alarm stands; the clearing
// resolves B's alarm with C open. C's cycle begins in the event of the resolution, so the word that
// resolves the alarm already holds the clamp for C: no word lets it go before C's own mould verdict,
// whose OK releases it. Started by its input (the cameras streaming) and under the external trigger
// (C's pictures taken during the alarm).
struct ClearingCase
{
    const char* name;
    bool external;
};
CASE_PRINTS_ITS_NAME(ClearingCase);

class InstalledClearing : public InstalledHolds, public ::testing::WithParamInterface<ClearingCase>
{
protected:
    // The clamp held again after a word that let it go.
    static bool heldAgainAfterARelease(const QVector<int>& words)
    {
        bool released = false;
        for (int w : words) {
            if (!(w & Clamp))
                released = true;
            else if (released)
                return true;
        }
        return false;
    }
};

TEST_P(InstalledClearing, TheOpeningThatCameDuringTheAlarmIsHeldFromItsResolution)
{
    const bool external = GetParam().external;
    constexpr int kClearingTenths = 50;
    configure([&](WizardPara& p) {
        p.extTrigger = external ? 1 : 0;
        p.prodDetectOn = 0;
        p.ngReleaseOut = 1;
        p.out4Pulse = kClearingTenths;
    });
    addRois(1);
    if (external) {
        if (!launchTriggered())
            GTEST_SKIP() << "the program has no camera views";
    } else {
        language = storedLanguage();
        ASSERT_TRUE(start());
        if (cameras() == 0)
            GTEST_SKIP() << "the program has no camera views";
    }
    ASSERT_FALSE(HasFailure());
    const int bLine = programLines(app).size();

    // B: its mould NG alarms.
    frame(0, true);
    ASSERT_TRUE(setInput(0, true)) << "the program did not read B open";
    if (external) {
        ASSERT_TRUE(triggerOnce({0, 1}));
    }
    ASSERT_TRUE(SimBoard::waitFor([&] { return alarmed(); }, kMomentMs))
        << "no alarm of B's mould NG: the word " << word() << "; the log from B on:"
        << linesFrom(programLines(app), bLine);
    const int from = board->events().size();
    const int alarmLine = programLines(app).size();

    // B closes, C opens with good pictures while the alarm stands.
    ASSERT_TRUE(closeMould());
    frame(0, false);
    ASSERT_TRUE(setInput(0, true)) << "the program did not read C open";
    if (external) {
        ASSERT_TRUE(triggerOnce({0, 1}));
    }

    // The clearing takes C; then C's mould verdict.
    QVector<LoggedLine> lines;
    int taken = -1, judged = -1;
    SimBoard::waitFor(
        [&] {
            lines = programLines(app);
            taken = lineWith(lines, QStringLiteral("the opening that came during the alarm is taken now"), alarmLine);
            judged = taken < 0 ? -1 : lineWith(lines, QStringLiteral("slot 1, point Mold: judged"), taken);
            return judged >= 0;
        },
        kClearingTenths * 100 + kMomentMs);
    ASSERT_GE(taken, 0) << "C was not taken at the clearing; the log from B's alarm on:" << linesFrom(lines, alarmLine);
    ASSERT_GE(judged, 0) << "C's mould point was not judged; the log from B's alarm on:" << linesFrom(lines, alarmLine);
    EXPECT_TRUE(lines[judged].text.contains(QStringLiteral("judged OK"))) << qPrintable(lines[judged].text);
    // Between the resolution and C's verdict nothing was released, by the program's own account.
    for (int i = taken; i < judged; ++i)
        EXPECT_FALSE(lines[i].text.startsWith(QStringLiteral("clamp holds: none")))
            << "released before C's verdict; the log from B's alarm on:" << linesFrom(lines, alarmLine);
    EXPECT_TRUE(waitWord(0, kMomentMs)) << "C's OK did not release: the clamp holds: "
                                        << qPrintable(clampHoldsLogged(app));
    ASSERT_TRUE(polledOn());
    const QVector<int> words = wordsSince(from);
    EXPECT_FALSE(heldAgainAfterARelease(words)) << "a word let the clamp go before C's verdict: "
                                               << ::testing::PrintToString(words);
    board->send("set 0 0");
}

INSTANTIATE_TEST_SUITE_P(Triggers, InstalledClearing,
                         ::testing::Values(ClearingCase{"byInput", false}, ClearingCase{"external", true}),
                         CaseName());

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}
