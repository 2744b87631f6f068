// The clamp's holds on the installed program, as the board simulator sees its words: the
// production-count stop through a camera lost and back, a start into an open mould in the cut
// modes, the external trigger's camera that reconnects after it delivered the cycle's picture, the
// external trigger's mould stage started by its input after the pictures, the external trigger's
// pictures that come before the turntable's right mould input, the external trigger's mould NG judged
// once the input fell or re-detected without pictures, and the mould-NG pulse mode after a camera
// hold. Each waits for the program's own word: its output word, its record, its log of what holds
// the clamp.

#include "installedcycle.h"

#include "app/texttable.h"
#include "testmain.h"
#include "testsupport.h"

#include <QApplication>

namespace {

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

    int language = 0;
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
        ASSERT_TRUE(setInput(0, false));  // the mould closes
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
    enum Input { NotWired, On, Fell } input;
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
    configure([&](WizardPara& p) {
        p.extTrigger = 1;
        p.prodDetectOn = 0;
        p.trigInDelay[1] = 50;
        p.reMoldTimes = 2;
        p.debounceTime = kClosingTenths;
        p.cutClampOnAlarm = nc.cutOnAlarm ? 1 : 0;
    });
    addRois(1);
    if (!launchTriggered())
        GTEST_SKIP() << "the program has no camera views";
    ASSERT_FALSE(HasFailure());
    const int startLines = programLines(app).size();

    frame(0, true);
    ASSERT_TRUE(triggerOnce({0, 1}));  // the pictures start the cycle
    if (nc.input != StandingNgCase::NotWired) {
        ASSERT_TRUE(setInput(0, true));
    }
    if (nc.input == StandingNgCase::Fell) {
        ASSERT_TRUE(setInput(0, false));
    }
    const auto alarmed = [this] { return (word() & (Clamp | Alarm)) == (Clamp | Alarm); };
    SimBoard::waitFor([&] { return alarmed() || namedWithoutPictures(); }, kMomentMs);

    // The moments the row needs, in the program's log: the mould point judged NG, and the input as
    // the cycle last read it before: on, or off within a closing's time after it was on.
    const QVector<LoggedLine> lines = programLines(app).mid(startLines);
    int judged = -1;
    for (int i = 0; i < lines.size() && judged < 0; ++i)
        if (lines[i].text.startsWith(QStringLiteral("slot 1, point Mold: judged NG")))
            judged = i;
    ASSERT_GE(judged, 0) << "the mould point was not judged NG";
    static const QRegularExpression read(QStringLiteral("^inputs read: 0x([0-9a-f]+)"));
    int on = -1, off = -1;  // the last reads before the verdict with input 0 on, and off after it was on
    for (int i = 0; i < judged; ++i) {
        const QRegularExpressionMatch m = read.match(lines[i].text);
        if (!m.hasMatch())
            continue;
        if (m.captured(1).toInt(nullptr, 16) & 1) {
            on = i;
            off = -1;
        } else if (on >= 0 && off < 0) {
            off = i;
        }
    }
    switch (nc.input) {
    case StandingNgCase::NotWired:
        ASSERT_LT(on, 0) << "input 0 was read on";
        break;
    case StandingNgCase::On:
        ASSERT_GE(on, 0) << "input 0 was not read on before the verdict";
        ASSERT_LT(off, 0) << "input 0 was read off before the verdict";
        break;
    case StandingNgCase::Fell:
        ASSERT_GE(off, 0) << "input 0 was not read on and then off before the verdict";
        ASSERT_LT(lines[judged].ms - lines[off].ms, kClosingTenths * 100) << "judged after a closing's time";
        break;
    }

    EXPECT_TRUE(alarmed()) << "the word " << word() << "; the clamp holds: " << qPrintable(clampHoldsLogged(app));
    const QString alarm = gaLanStr[151][language].arg(1).chopped(1) + gaLanStr[152][language];
    EXPECT_TRUE(SimBoard::waitFor([&] { return records().contains(alarm); }, alarmed() ? kMomentMs : 0))
        << "no alarm entry in the record";
    const auto ngCycles = [this] { return countsOnDisk(app, QStringLiteral("gSyncNGcycleNum")).value(0).toInt(); };
    EXPECT_TRUE(SimBoard::waitFor([&] { return ngCycles() == 1; }, alarmed() ? kMomentMs : 0))
        << "NG cycles counted: " << ngCycles();
    for (int c = 0; c < 2; ++c)
        EXPECT_FALSE(records().contains(gaLanStr[740][language].arg(c + 1))) << "camera " << c + 1 << " named";
    const bool reDetected = programLog().contains(QStringLiteral("point Mold: NG, detected again"));
    if (nc.input == StandingNgCase::Fell)
        EXPECT_FALSE(reDetected) << "a re-detection was asked once the input of the opening fell";
    else
        EXPECT_TRUE(reDetected) << "no re-detection was asked";
}

INSTANTIATE_TEST_SUITE_P(Inputs, InstalledStandingNg,
                         ::testing::Values(StandingNgCase{"fell", StandingNgCase::Fell, false},
                                           StandingNgCase{"fellCutOnAlarm", StandingNgCase::Fell, true},
                                           StandingNgCase{"on", StandingNgCase::On, false},
                                           StandingNgCase{"notWired", StandingNgCase::NotWired, false}),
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

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}
