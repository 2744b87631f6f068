// Seeded random openings of the mould played against the moulding cycle, each checked against the
// README's rules of the clamp after every step (openingbench.h: the rules, the bench; openingscript.h:
// the settings, the step language and the draw). A failing sequence prints its seed, the sequence as
// drawn and as shrunk (steps dropped, settings and times made plainer while the same rule fails
// the same way), in the step language: the shrunk row pastes into the rows below.
//
// Runs, counted in seeds and steps, never by the clock:
//   RANDOM_OPENINGS_SEEDS=N    N seeds, from RANDOM_OPENINGS_FIRST (1 unless given)
//   RANDOM_OPENINGS_SEED=S     seed S alone, with its sequence and, when it fails, its log
//   RANDOM_OPENINGS_ROW="..."  one row of the step language: "settings | step, step, ...", with its
//                              log and what it checked (verdicts, releases, NG alarms)
//   RANDOM_OPENINGS_SHRINK=0   failures as drawn, not shrunk
//   RANDOM_OPENINGS_LIST=1     every failing seed on a line of its own, with its signature
// Any of them runs ChosenSeedsKeepTheRules (skipped without them); for 100,000 sequences start
// processes over seed ranges, e.g. RANDOM_OPENINGS_FIRST=1 RANDOM_OPENINGS_SEEDS=25000, then 25001...
// DefaultSeedsKeepTheRules plays a fixed range in the ordinary test run; it stays disabled until
// the cycle keeps the rules over it.

#include "cycle/openingbench.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace openings;

namespace {

// The seeds of the ordinary run: about 35 s on the idle build machine (1.7 s a thousand seeds).
constexpr int kDefaultSeeds = 20000;

struct Outcome
{
    Breach breach;
    bool valid = true;
    std::array<int, int(Exception::Count)> exceptions{};
    OpeningBench::Checked checked;
    QStringList log;
};

Outcome playScript(const Script& script, bool keepLog = false)
{
    OpeningBench::prepareProcess();
    OpeningBench bench(script.settings);
    Outcome out;
    out.breach = bench.play(script.steps);
    out.valid = bench.valid();
    out.exceptions = bench.exceptionsUsed();
    out.checked = bench.checked();
    if (keepLog)
        out.log = bench.log();
    return out;
}

// The script made shorter and plainer while it fails with the same signature: whole runs of steps
// dropped, then single steps, the settings' options back to their plain values, the waits shorter.
class Shrinker
{
public:
    Shrinker(const QString& signature) : m_signature(signature) {}

    Script shrink(Script s, int failingStep)
    {
        if (failingStep >= 0 && failingStep + 1 < int(s.steps.size())) {
            Script cut = s;
            cut.steps.resize(size_t(failingStep) + 1);
            if (fails(cut))
                s = cut;
        }
        for (int round = 0; round < 4; ++round) {
            const QString before = s.text();
            s = dropSteps(s);
            s = plainerSettings(s);
            s = shorterWaits(s);
            if (s.text() == before)
                break;
        }
        return s;
    }
    int runs() const { return m_runs; }

private:
    bool fails(const Script& s)
    {
        ++m_runs;
        const Outcome o = playScript(s);
        return o.valid && o.breach && o.breach.signature() == m_signature;
    }

    Script dropSteps(Script s)
    {
        for (size_t chunk = std::max<size_t>(s.steps.size() / 2, 1); chunk >= 1; chunk /= 2) {
            for (size_t i = 0; i < s.steps.size();) {
                Script fewer = s;
                const size_t end = std::min(i + chunk, fewer.steps.size());
                fewer.steps.erase(fewer.steps.begin() + long(i), fewer.steps.begin() + long(end));
                if (!fewer.steps.empty() && fails(fewer))
                    s = fewer;
                else
                    i += chunk;
            }
            if (chunk == 1)
                break;
        }
        return s;
    }

    Script plainerSettings(Script s)
    {
        const std::vector<std::function<void(Settings&)>> plainer = {
            [](Settings& x) { x.type = 0, x.moldSelect = 0; },
            [](Settings& x) { x.moldSelect = 0; },
            [](Settings& x) { x.semiAuto = false; },
            [](Settings& x) { x.pulse = false; },
            [](Settings& x) { x.preCut = 0; },
            [](Settings& x) { x.cutOnAlarm = false; },
            [](Settings& x) { x.mouldNgPulse = false; },
            [](Settings& x) { x.clampPulse = 0; },
            [](Settings& x) { x.reMold = 0; },
            [](Settings& x) { x.reMold = std::min(x.reMold, 1); },
            [](Settings& x) { x.delay[0] = 0; },
            [](Settings& x) { x.delay[1] = 0; },
            [](Settings& x) { x.delay[0] = std::min(x.delay[0], 5); },
            [](Settings& x) { x.delay[1] = std::min(x.delay[1], 5); },
            [](Settings& x) { x.debounce = 0; },
            [](Settings& x) { x.doorTrigger = false; },
            [](Settings& x) { x.skipAfterDoor = false; },
            [](Settings& x) { x.clearing = 0; },
            [](Settings& x) { x.inputTimeout = 0; },
            [](Settings& x) { x.productOff = false; },
        };
        for (const auto& change : plainer) {
            Script plain = s;
            change(plain.settings);
            if (plain.settings.text() != s.settings.text() && fails(plain))
                s = plain;
        }
        return s;
    }

    Script shorterWaits(Script s)
    {
        for (size_t i = 0; i < s.steps.size(); ++i) {
            Step& st = s.steps[i];
            if (st.kind != Step::Tick && st.kind != Step::Wait)
                continue;
            for (int value : {st.kind == Step::Tick ? 1 : 10, st.a / 2}) {
                if (value <= 0 || value >= st.a)
                    continue;
                Script shorter = s;
                shorter.steps[i].a = value;
                if (fails(shorter)) {
                    s = shorter;
                    break;
                }
            }
        }
        return s;
    }

    QString m_signature;
    int m_runs = 0;
};

bool envSet(const char* name)
{
    return qEnvironmentVariableIsSet(name);
}

int envInt(const char* name, int otherwise)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : otherwise;
}

QString describe(const Breach& b)
{
    return QString("%1 at step %2: %3").arg(b.signature()).arg(b.step).arg(b.detail);
}

// A failure as the run reports it.
struct Found
{
    std::uint32_t seed = 0;
    Script drawn;
    Script shrunk;
    Breach breach;       // of the shrunk sequence (of the drawn one when not shrunk)
    int shrinkRuns = 0;
};

Found shrinkFailure(std::uint32_t seed, const Script& drawn, const Breach& breach, bool shrinkIt)
{
    Found f{seed, drawn, drawn, breach, 0};
    if (!shrinkIt)
        return f;
    Shrinker shrinker(breach.signature());
    f.shrunk = shrinker.shrink(drawn, breach.step);
    f.shrinkRuns = shrinker.runs();
    f.breach = playScript(f.shrunk).breach;
    return f;
}

void print(const Found& f)
{
    std::cout << "seed " << f.seed << ": " << qPrintable(f.breach.signature()) << "\n"
              << "  drawn:  " << qPrintable(f.drawn.text()) << "\n";
    if (f.shrinkRuns > 0)
        std::cout << "  shrunk (" << f.shrinkRuns << " runs): " << qPrintable(f.shrunk.text()) << "\n";
    std::cout << "  " << qPrintable(describe(f.breach)) << "\n" << std::flush;
}

// The shape of a shrunk sequence: its settings' words and its steps' kinds, numbers left out. Two
// failures of one signature with other shapes may have other causes.
QString shapeOf(const Script& s)
{
    static const QRegularExpression numbers("[=0-9,]+");
    QStringList kinds;
    for (const Step& st : s.steps)
        kinds << QLatin1String(Step::name(st.kind));
    return QString(s.settings.text()).remove(numbers) + " | " + kinds.join(' ');
}

// Plays seeds [first, first + count): the failures kept by their signature, with how many seeds
// failed so; of each signature the first seeds shrunk, each of another shape printed.
struct SeedRun
{
    static constexpr int kShrunkPerSignature = 6;
    QMap<QString, Found> first;
    QMap<QString, int> seeds;
    QMap<QString, QStringList> shapes;
    std::array<int, int(Exception::Count)> exceptions{};
    int failed = 0;
};

SeedRun playSeeds(std::uint32_t first, int count, bool shrinkIt)
{
    const bool list = envInt("RANDOM_OPENINGS_LIST", 0) != 0;
    SeedRun run;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t seed = first + std::uint32_t(i);
        const Script script = drawScript(seed);
        const Outcome o = playScript(script);
        for (size_t e = 0; e < o.exceptions.size(); ++e)
            run.exceptions[e] += o.exceptions[e];
        if (!o.breach)
            continue;
        ++run.failed;
        // Kept apart by the trigger too: a fault of one seldom is the other's.
        const QString sig =
            o.breach.signature() + (script.settings.external ? " [external trigger]" : " [started by input]");
        if (list)
            std::cout << "failed seed " << seed << ": " << qPrintable(sig) << "\n";
        if (run.seeds[sig]++ >= (shrinkIt ? SeedRun::kShrunkPerSignature : 1))
            continue;
        const Found f = shrinkFailure(seed, script, o.breach, shrinkIt);
        if (!run.first.contains(sig))
            run.first[sig] = f;
        const QString shape = shapeOf(f.shrunk);
        if (!run.shapes[sig].contains(shape)) {
            run.shapes[sig] << shape;
            print(f);
        }
    }
    return run;
}

void printSummary(const SeedRun& run, int count)
{
    std::cout << "\n" << count << " seeds, " << run.failed << " failed, " << run.seeds.size()
              << " distinct failures:\n";
    for (auto it = run.seeds.begin(); it != run.seeds.end(); ++it)
        std::cout << "  " << it.value() << " x " << qPrintable(it.key()) << " (first: seed " << run.first[it.key()].seed
                  << ")\n";
    std::cout << "exceptions the README names, used:\n";
    for (int e = 0; e < int(Exception::Count); ++e)
        std::cout << "  " << exceptionName(Exception(e)) << ": " << run.exceptions[size_t(e)] << "\n";
    std::cout << std::flush;
}

QString failureText(const SeedRun& run)
{
    QStringList lines;
    for (const Found& f : run.first)
        lines << QString("seed %1: %2\n    %3").arg(f.seed).arg(describe(f.breach), f.shrunk.text());
    return lines.join('\n');
}

} // namespace

// The step language reads back what it writes, for every step and option a seed draws.
TEST(RandomOpenings, TheStepLanguageReadsWhatItWrites)
{
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        const Script drawn = drawScript(seed);
        Script read;
        ASSERT_TRUE(Script::parse(drawn.text(), &read)) << qPrintable(drawn.text());
        EXPECT_EQ(read.text(), drawn.text());
    }
}

// A seed replays the same sequence with the same result and the same log.
TEST(RandomOpenings, ASeedReplaysItsSequenceAndItsResult)
{
    for (std::uint32_t seed : {3u, 17u, 101u}) {
        const Script a = drawScript(seed);
        const Script b = drawScript(seed);
        ASSERT_EQ(a.text(), b.text());
        const Outcome first = playScript(a, true);
        const Outcome second = playScript(b, true);
        EXPECT_EQ(first.breach.signature(), second.breach.signature());
        EXPECT_EQ(first.breach.step, second.breach.step);
        EXPECT_EQ(first.log, second.log);
    }
}

// Rows of the step language: openings the cycle keeps the rules through, on every machine, with
// the NG alarms each raises (so a row shows it reached what it is about).
struct Row
{
    const char* name;
    const char* row;
    int alarms;
};
CASE_PRINTS_ITS_NAME(Row);

class RandomOpeningRows : public ::testing::TestWithParam<Row>
{
};

TEST_P(RandomOpeningRows, KeepTheRules)
{
    Script script;
    ASSERT_TRUE(Script::parse(QString::fromUtf8(GetParam().row), &script)) << GetParam().row;
    const Outcome o = playScript(script, true);
    EXPECT_TRUE(o.valid);
    EXPECT_FALSE(o.breach) << qPrintable(describe(o.breach)) << "\n" << qPrintable(o.log.join('\n'));
    EXPECT_GT(o.checked.verdicts, 0);
    if (GetParam().alarms >= 0) {
        EXPECT_EQ(o.checked.alarms, GetParam().alarms) << qPrintable(o.log.join('\n'));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plain, RandomOpeningRows,
    ::testing::Values(
        Row{"standardByInput", "standard input level delay=3,5 | open, tick 12, close, open, tick 12, close, tick 5",
            0},
        Row{"standardExternal",
            "standard external level delay=3,5 | open, pic all, tick 12, close, open, pic all, tick 12, close", 0},
        Row{"standardSemiAuto",
            "standard semi-auto input level delay=3,5 | open, tick 5, stage, tick 8, close, open, tick 5, stage, "
            "tick 8, close",
            0},
        Row{"twoColourLeftExternal",
            "two-colour-left external level delay=3,5 | open, pic all, tick 5, stage, tick 8, close, open, pic all, "
            "tick 5, stage, tick 8, close",
            0},
        Row{"twoColourRight",
            "two-colour-right input level remold=1 delay=3,5 | open, tick 5, stage, tick 8, close, open, tick 5, "
            "stage, tick 8, close",
            0},
        Row{"twoColourAllMoulds",
            "two-colour-all input level delay=3,5 | open, tick 5, stage 2, tick 8, close, open, tick 5, stage 3, "
            "tick 8, close",
            0},
        Row{"turntableRightPicturesBeforeTheInput",
            "turntable-right external level delay=3,5 | pic all, wait 30, open, tick 12, close, pic all, wait 30, "
            "open, tick 12, close",
            0},
        Row{"turntableBothMoulds",
            "turntable-both input level delay=3,5 | open 3, tick 12, close, open 0, tick 12, close", 0},
        Row{"turntableLeftSemiAutoExternal",
            "turntable-left semi-auto external level delay=3,5 | open, pic all, tick 5, stage, tick 8, close", 0},
        Row{"mouldAlarmReDetected",
            "standard input level delay=3,5 | open, tick 4, defect 2, tick 5, good 2, redetect, tick 2, close, open, "
            "tick 12, close",
            1},
        Row{"reMoldSpentThenDontDetectAll",
            "standard input level remold=2 delay=3,5 | open, tick 4, defect 2, tick 5, close, good 2, dontdetectall, "
            "open, tick 12, close",
            1},
        Row{"automaticClearing",
            "standard external level delay=3,5 clearing=10 product-off | open, pic all defect, tick 12, tick 12, "
            "close, open, pic all, tick 12, close",
            1},
        Row{"pulseStyle",
            "standard input pulse clamp-p=5 delay=3,5 | defect 2, open, tick 12, close, good 2, open, tick 12, close",
            0},
        Row{"cameraLostInTheDelay",
            "standard input level delay=10,10 | open, tick 3, lose 2, tick 3, back 2, tick 30, close", 0},
        Row{"closeUnchecked",
            "standard external level delay=3,5 | open, stop, start yes, close, open, pic all, tick 12, close", 0},
        Row{"startWaitsForThePictures",
            "standard external level delay=3,5 | open, stop, start no, pic all, tick 12, close", 0},
        Row{"preCut", "standard input level precut=3 delay=3,5 | open, tick 12, close, open, tick 12, close", 0},
        Row{"cutOnAlarmAddTemp",
            "standard input level cut-on-alarm delay=3,5 | open, tick 4, defect 2, tick 5, good 2, addtemp 2, close, "
            "open, tick 12, close",
            1},
        Row{"mouldNgPulse",
            "standard input level mould-ng-pulse clamp-p=5 delay=3,5 | open, tick 4, defect 2, tick 5, good 2, "
            "tick 10, close",
            0},
        Row{"cameraWithoutPictures",
            "standard external level delay=3,5 | open, pic 1, tick 12, close, open, pic all, tick 12, close", 0},
        Row{"doorTrigger", "standard input level delay=3,5 door-trigger | open, tick 12, door, tick 3, close", 0},
        Row{"skipAfterTheDoor",
            "standard input level delay=3,5 skip-after-door | defect 1, open, tick 12, good 1, door, tick 12, close",
            1},
        Row{"debounceAndITime",
            "standard input level delay=3,5 debounce=5 itime=3 | open, tick 17, close, open, tick 17, close", 0}),
    CaseName());

// Rows the seeds found, shrunk, that the cycle now keeps the rules through: each as the README
// now has it.
INSTANTIATE_TEST_SUITE_P(
    Found, RandomOpeningRows,
    ::testing::Values(
        // The next opening's edge ends the delays the closed opening's cycle ran on with, and starts
        // its own cycle, judged on its own pictures.
        Row{"theNextOpeningsEdgeEndsTheClosedOnesDelays",
            "standard input level delay=5,0 | open, close, open, tick 8, close", 0},
        Row{"theNextOpeningIsCheckedBesideTheClosedOnesDelay",
            "turntable-left input level delay=32,0 | open, close, open, tick 3, close", 0},
        // A start edge kept through a camera hold whose input is off again starts nothing; the next
        // opening's own edge starts its cycle.
        Row{"aKeptStartEdgeWhoseInputIsOffStartsNothing",
            "standard input level delay=0,0 | lose 2, open, back 2, close, open, tick 5, close", 0},
        Row{"aKeptStartEdgeWhoseInputIsOffStartsNothingExternal",
            "standard external level delay=0,0 | lose 2, back 2, open, pic all, close, open, pic all, tick 1, close",
            0},
        // An off shorter than a closing is no closing: its edge starts no second cycle.
        Row{"anOffShorterThanAClosingIsNoClosing", "standard input level delay=0,0 | open, blip 27", 0},
        // The product alarm resolved, its opening's other points run (here the mould's NG): no hold is
        // left quiet.
        Row{"aResolvedProductAlarmLeavesNoQuietHold",
            "turntable-left input level delay=0,0 itime=2 | defect 2, open 0, tick 1, dontdetectall, tick 30", 2},
        // The mould point judged again after a camera's return: its NG alarms and is counted, not
        // as a second cycle.
        Row{"theMouldJudgedAgainAlarmsAndCountsItsNg",
            "standard input level delay=0,0 | open, lose 1, defect 2, back 1, tick 18", 1},
        // "Don't Detect" for every camera ends the alarm and the re-detection it left waiting: the
        // next opening's NG raises an alarm of its own.
        Row{"dontDetectAllEndsTheWaitingReDetection",
            "standard external level delay=0,0 | open, pic all defect, close, redetect, open, dontdetectall, pic all "
            "defect, close",
            2},
        // After its opening's closing a resolved alarm starts nothing of that opening.
        Row{"aResolvedAlarmStartsNothingOfItsClosedOpening",
            "standard input level delay=5,0 door-trigger | open, defect 1, tick 5, close, good 1, redetect, open, "
            "tick 10",
            1},
        Row{"aStageEdgeTakenWhileItsOpeningIsOpen",
            "two-colour-left input level delay=0,0 debounce=5 | open, door, door, stage, close", 0},
        // Under the external trigger the answers that judge again judge the opening's pictures at
        // once.
        Row{"theAnswersJudgeTheOpeningsPicturesAtOnce",
            "standard external level delay=0,0 product-off | pic all defect, open, addtemp 1, addtemp 2, close, pic "
            "all, tick 1",
            1},
        // Stop Detection inside a Re-Mold re-detection: the NG recorded and counted, no alarm.
        Row{"stopInAReMoldReDetectionRecordsAndCountsItsNg",
            "standard input level remold=1 delay=0,0 product-off | defect 2, open, stop", 0},
        Row{"stopInAReMoldReDetectionRecordsAndCountsItsNgExternal",
            "standard external level remold=1 delay=0,0 product-off | open, pic all defect, tick 1, stop", 0},
        // "Don't Detect" for every camera with a camera away: the camera holds the clamp on its own
        // and the hold lifts once it is back.
        Row{"dontDetectAllWithACameraAway",
            "standard input level delay=0,0 product-off | defect 2, open, tick 1, lose 1, dontdetectall, back 1, "
            "tick 20, close",
            1},
        // The safety door's re-detection under the external trigger waits through the closing for
        // the first pictures after the door's edge.
        Row{"theDoorsReDetectionWaitsThroughTheClosing",
            "standard external level delay=0,0 | open, pic all defect, door, close, open, pic all, tick 1, close", 1}),
    CaseName());

// Rows the seeds found breaking the rules, shrunk, grouped by cause, each with its outcome on the
// fixed cycle (the NG alarms it raises; -1 where the README leaves that open). The rule each breaks
// today is in the comment. Disabled until the cycle's fixes are in; then they keep the rules.
INSTANTIATE_TEST_SUITE_P(
    DISABLED_FoundBySeeds, RandomOpeningRows,
    ::testing::Values(
        // Rule 2: the safety door's check runs outside its opening: its edge taken at the end of its
        // debounce or once a camera is back, after the mould closed; under the external trigger it
        // waits for pictures taken after the door's edge, which only the next opening brings (also
        // when no cycle of the opening began, after "close unchecked").
        Row{"doorCheckAfterItsDebounce",
            "standard input level delay=0,0 debounce=5 door-trigger | open, door, close, open, tick 8, close", 0},
        Row{"doorCheckKeptThroughACameraHold",
            "standard input level delay=0,0 door-trigger | lose 1, open, door, back 1, close, open, tick 5, close", 0},
        Row{"doorCheckTakesTheNextOpeningsPictures",
            "standard external level delay=0,0 door-trigger | pic 2, door, open, close, pic all, open, tick 3, "
            "close",
            0},
        Row{"doorCheckOfAnOpeningWithoutItsCycle",
            "standard external level delay=0,0 door-trigger | open, stop, start yes, door, close, pic all, tick 1", 0},
        // Rule 3: the safety door's check judged NG after the cycle's mould verdict is not counted, in
        // level style and in pulse style.
        Row{"doorCheckNgIsCounted", "standard input level delay=0,0 door-trigger | open, defect 1, door", 1},
        Row{"doorCheckNgIsCountedInPulseStyle", "standard input pulse delay=0,0 door-trigger | defect 2, open, door",
            0},
        // Rule 2: started by its input, points of an opening judged on pictures taken after its input
        // fell: the points its alarm held run at the next pass, the one that sees the fall; a point
        // waiting for its pictures takes those of the fall, or, starting to wait after the closing,
        // waits on into the next opening, whose edge it keeps from being taken; a stage edge in its
        // debounce, or kept through a camera hold, is entered after the fall; an alarm that came
        // after the closing holds the closed opening's points and its resolution runs them in the
        // next opening.
        Row{"alarmHeldPointRunsInThePassOfTheFall",
            "standard input level delay=0,0 | defect 1, open, dontdetectall, close", 1},
        Row{"waitingPointTakesThePicturesOfTheFall",
            "standard input level delay=0,0 | mute 1, open, unmute 1, close, open, tick 5, close", 0},
        Row{"pointWaitingPastItsClosingBlocksTheNextOpening",
            "standard input level delay=31,0 | open, mute 2, tick 15, close, tick 15, unmute 2, open, tick 35, close",
            0},
        Row{"stageEdgeDebouncedAfterTheFall",
            "two-colour-left input level delay=0,0 debounce=5 | open, tick 6, stage, tick 1, close", 0},
        Row{"keptStageEdgeEnteredAfterTheFall",
            "two-colour-left input level delay=0,0 | open, lose 2, tick 29, back 2, stage, wait 75, wait 47, close", 0},
        Row{"alarmAfterTheClosingHoldsItsOpeningsPoints",
            "standard input level delay=5,0 | defect 1, open, close, tick 5, good 1, redetect, open, tick 5", 1},
        // Rule 5: after its "No Input Signal" the next cycle runs without the I-Time watch.
        Row{"iTimeWatchNotRestartedAfterItsWarning",
            "two-colour-left input level delay=0,0 itime=2 | open, tick 28, close, open, tick 25", 0},
        // Rule 5: the NG alarm stops the I-Time watch and its resolution does not start it again:
        // the stage still to come holds the clamp with nothing on screen.
        Row{"iTimeWatchStoppedByTheAlarm",
            "two-colour-left input level delay=0,0 itime=2 | defect 1, open, tick 1, dontdetect 1, tick 30", 1},
        // Rule 5: an opening begun while the NG alarm of the closed one before it stood is never
        // judged once the alarm is resolved (its edge dropped in the alarm; under the external
        // trigger its pictures taken by the re-detection): the alarm's hold waits for it with
        // nothing on screen.
        Row{"openingBegunInTheAlarmIsNeverJudged",
            "standard input level delay=0,0 itime=2 | defect 1, open, close, open, dontdetectall, tick 24", 2},
        Row{"openingBegunInTheAlarmIsNeverJudgedExternal",
            "standard external level delay=0,0 itime=3 | open, pic all defect, door, close, pic all, tick 12, tick 27",
            1},
        // Rule 5 (seen by the I-Time watch started again): under the external trigger an opening's
        // input edge and its pictures start two cycles, in either order.
        Row{"picturesAndTheirInputStartTwoCycles",
            "two-colour-left external level delay=0,0 itime=3 product-off | pic all defect, tick 16, open, tick 23, "
            "stage, tick 2",
            1},
        Row{"inputAndItsPicturesStartTwoCycles",
            "standard semi-auto external level delay=0,0 itime=4 product-off | open, tick 14, pic all, tick 23, tick "
            "13, stage, tick 2",
            0},
        // Rule 3: the product's NG alarm drops the Re-Mold re-detection of the mould's NG: that NG
        // gets no alarm, entry or count. (What the NG gets once its re-detection ends while another
        // alarm stands is the README's to say.)
        Row{"productAlarmDropsTheMouldsReMold",
            "turntable-left external level remold=1 delay=5,0 | open, pic all defect, tick 7, close", -1},
        Row{"productAlarmDropsTheMouldsReMoldByInput",
            "standard semi-auto input level remold=2 delay=1,0 | open, defect 2, stage, stop, start yes, tick 2, close",
            -1},
        // Rule 1: an off inside the start input's debounce loses the opening's edge: it closes
        // unchecked.
        Row{"offInTheDebounceLosesTheOpening",
            "standard external level delay=0,0 debounce=5 | open, tick 1, blip 462, tick 8, close", 0},
        Row{"offInTheDebounceLosesTheOpeningByInput",
            "standard input level delay=0,0 debounce=5 | open, tick 3, blip 273, tick 11, close", 0},
        // Rule 2: under the external trigger the safety door's re-detection ends with a camera's loss,
        // and the answer after it judges a picture from before the door's edge.
        Row{"doorsReDetectionEndsWithACameraLoss",
            "standard external level delay=0,0 | pic all defect, door, lose 2, tick 1, addtemp 1", 1},
        // Rule 2: a re-detection that waits through a closing takes each camera's first picture after
        // it was asked, of whatever opening: pictures of two openings.
        Row{"doorsReDetectionJudgesTwoOpenings",
            "standard external level delay=0,0 | pic all defect, open, door, close, open, pic 2, close, pic all, "
            "tick 1",
            1},
        // Rules 2 and 3: turntable with both moulds, pictures before either input was seen: the cycle
        // is the left mould's, and the right mould's closing ends neither it nor its re-detection.
        Row{"bothMouldsFirstOpeningOutlivesItsClosing",
            "turntable-both semi-auto external level remold=1 delay=0,28 skip-after-door | pic all defect, door, "
            "tick 26, open 3, tick 1, close",
            -1},
        Row{"bothMouldsFirstOpeningJudgesTheNextPictures",
            "turntable-both external level delay=5,0 | pic all, tick 1, open 3, close, pic all defect, tick 3", 1},
        // Rule 4: a start edge kept through a camera hold outlives its opening's closing (or the stop
        // and start), and starts a cycle beside the next opening's own.
        Row{"staleEdgeBesideTheNextOpeningsCycle",
            "standard input level delay=0,0 debounce=5 | lose 1, open, door, tick 1, door, close, back 1, open, door, "
            "tick 5",
            0},
        Row{"staleEdgeBesideTheStartsCycle",
            "standard input level delay=0,0 debounce=5 | lose 1, stop, open, back 1, start yes, tick 12, door", 0},
        // Rule 3: with all moulds, a Re-Mold re-detection judges the mould of the stage entered
        // since, not its own NG's.
        Row{"reMoldJudgesTheOtherMould",
            "two-colour-all input level remold=1 delay=31,5 | defect 2, lose 1, stage 2, open, back 1, stage 3, "
            "tick 24",
            1},
        // Rule 2: the safety door's path in the alarm takes back the operator's "Don't Detect" while
        // the re-detection waits: the camera left out is judged on its picture of the closed opening.
        Row{"doorTakesBackDontDetect",
            "standard external level delay=0,0 | open, pic all defect, close, open, dontdetect 1, door, pic all "
            "defect, tick 1",
            1}),
    CaseName());

// The seeds the environment names.
TEST(RandomOpenings, ChosenSeedsKeepTheRules)
{
    const bool shrinkIt = envInt("RANDOM_OPENINGS_SHRINK", 1) != 0;
    if (envSet("RANDOM_OPENINGS_ROW")) {
        Script script;
        const QString row = qEnvironmentVariable("RANDOM_OPENINGS_ROW");
        ASSERT_TRUE(Script::parse(row, &script)) << qPrintable(row);
        const Outcome o = playScript(script, true);
        std::cout << qPrintable(o.log.join('\n')) << "\n"
                  << "checked: " << o.checked.verdicts << " verdicts, " << o.checked.releases << " releases, "
                  << o.checked.alarms << " NG alarms\n";
        EXPECT_FALSE(o.breach) << qPrintable(describe(o.breach));
        return;
    }
    if (envSet("RANDOM_OPENINGS_SEED")) {
        const auto seed = std::uint32_t(envInt("RANDOM_OPENINGS_SEED", 1));
        const Script script = drawScript(seed);
        std::cout << "seed " << seed << ": " << qPrintable(script.text()) << "\n";
        const Outcome o = playScript(script, true);
        if (o.breach) {
            std::cout << qPrintable(o.log.join('\n')) << "\n";
            print(shrinkFailure(seed, script, o.breach, shrinkIt));
        }
        EXPECT_FALSE(o.breach) << qPrintable(describe(o.breach));
        return;
    }
    if (!envSet("RANDOM_OPENINGS_SEEDS") && !envSet("RANDOM_OPENINGS_FIRST"))
        GTEST_SKIP() << "no RANDOM_OPENINGS_SEEDS, _FIRST, _SEED or _ROW";
    const int count = envInt("RANDOM_OPENINGS_SEEDS", kDefaultSeeds);
    const SeedRun run = playSeeds(std::uint32_t(envInt("RANDOM_OPENINGS_FIRST", 1)), count, shrinkIt);
    printSummary(run, count);
    EXPECT_EQ(run.failed, 0) << qPrintable(failureText(run));
}

// The ordinary run's seeds. Disabled while the cycle breaks the rules on them (the rows
// DISABLED_FoundBySeeds show how); to be enabled once it keeps them.
TEST(RandomOpenings, DISABLED_DefaultSeedsKeepTheRules)
{
    const SeedRun run = playSeeds(1, kDefaultSeeds, true);
    printSummary(run, kDefaultSeeds);
    EXPECT_EQ(run.failed, 0) << qPrintable(failureText(run));
}

int main(int argc, char** argv)
{
    // Every timer of the main thread on the test's clock.
    QCoreApplication::setEventDispatcher(new VirtualTime);
    return runProgramTests<QCoreApplication>(argc, argv);
}
