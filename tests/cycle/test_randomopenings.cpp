// Seeded random openings of the mould played against the moulding cycle, each checked against the
// README's rules of the clamp after every step (openingbench.h: the rules, the bench; openingscript.h:
// the settings, the step language and the draw). A failing sequence prints its seed, the sequence as
// drawn and as shrunk (steps dropped, settings and times made plainer while the same rule fails
// the same way), in the step language: the shrunk row pastes into the rows below.
//
// Runs, counted in seeds and steps, never by the clock:
//   RANDOM_OPENINGS_SEEDS=N    N seeds, from RANDOM_OPENINGS_FIRST (1 unless given)
//   RANDOM_OPENINGS_SEED=S     seed S alone, with its sequence and, when it fails, its log
//   RANDOM_OPENINGS_ROW="..."  one row of the step language: "settings | step, step, ..."
//   RANDOM_OPENINGS_SHRINK=0   failures as drawn, not shrunk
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

// Rows the seeds found breaking the rules, shrunk, one a fault as it looks (the rule each breaks
// today in the comment). Disabled until the cycle's fixes are in; then they keep the rules.
INSTANTIATE_TEST_SUITE_P(
    DISABLED_FoundBySeeds, RandomOpeningRows,
    ::testing::Values(
        // Rule 2: started by input, the cycle's delays run on past the closing and the next
        // opening's edge is not taken while they run: its point is judged on the next opening's
        // pictures.
        Row{"edgeLostInThePreviousOpeningsDelay", "standard input level delay=5,0 | open, close, open, tick 3", -1},
        // Rule 1: ... and the next opening closes with the clamp released all through it.
        Row{"nextOpeningClosesUnchecked", "turntable-left input level delay=32,0 | open, close, open, tick 3, close",
            -1},
        // Rule 2: an edge taken while a camera is away starts its cycle once the camera is back,
        // after its opening closed; rule 4: and a second cycle beside the next opening's own.
        Row{"staleEdgeAfterACameraHoldByInput", "standard input level delay=0,0 | lose 2, open, back 2, close", -1},
        Row{"staleEdgeAfterACameraHoldExternal",
            "standard external level delay=0,0 | lose 2, back 2, open, pic all, close, pic 1 defect, tick 1", -1},
        Row{"staleEdgeBesideTheNextOpeningsCycle",
            "standard input level delay=0,0 debounce=5 | lose 1, open, door, tick 1, door, close, back 1, open, door, "
            "tick 5",
            -1},
        // Rule 4: started by input, the edge after an off shorter than a closing starts a second
        // cycle in the opening.
        Row{"offShorterThanAClosingStartsASecondCycle", "standard input level delay=0,0 | open, blip 27", -1},
        // Rule 1: under the external trigger with a debounce, an off inside the start input's
        // debounce loses the opening's edge: it closes unchecked.
        Row{"offInTheDebounceLosesTheOpening",
            "standard external level delay=0,0 debounce=5 | open, tick 1, blip 462, tick 8, close", -1},
        // Rule 3: the product's NG alarm drops the Re-Mold re-detection of the mould's NG: that NG
        // gets no alarm, entry or count.
        Row{"productAlarmDropsTheMouldsReMold",
            "turntable-left external level remold=1 delay=5,0 | open, pic all defect, tick 7", -1},
        Row{"productAlarmDropsTheMouldsReMoldByInput",
            "standard semi-auto input level remold=2 delay=1,0 | open, defect 2, stage, stop, start yes, tick 2", -1},
        // Rule 5: the alarm dropped the mould point; once resolved, the product NG's hold stays
        // with nothing on screen and no I-Time watch.
        Row{"resolvedProductAlarmLeavesAQuietHold",
            "turntable-left input level delay=0,0 itime=2 | defect 2, open 0, tick 1, dontdetectall, tick 30", -1},
        // Rule 5: after its "No Input Signal" the next cycle runs without the I-Time watch.
        Row{"iTimeWatchNotRestartedAfterItsWarning",
            "two-colour-left input level delay=0,0 itime=2 | open, tick 28, close, open, tick 25", -1},
        // Rule 5: under the external trigger the start input after its pictures starts a second
        // cycle in the opening (seen here by the I-Time watch it starts again).
        Row{"picturesAndTheirInputStartTwoCycles",
            "two-colour-left external level delay=0,0 itime=3 product-off | pic all defect, tick 16, open, tick 23",
            -1},
        // Rule 3: the mould point judged again after a camera came back: its NG raises the alarm and
        // its entry but is not counted.
        Row{"reJudgedNgNotCounted", "standard input level delay=0,0 | open, lose 1, defect 2, back 1, tick 18", -1},
        // Rule 3: the safety door's check NG after the cycle's mould verdict is not counted
        // (in pulse style it is not counted either).
        Row{"doorCheckNgNotCounted", "standard input level delay=0,0 door-trigger | open, defect 1, door", -1},
        // Rule 2: the safety door's check taken after the door's debounce, on pictures of the
        // closing mould; under the external trigger it waits through the closing and
        // takes the next opening's pictures.
        Row{"doorCheckAfterItsDebounce", "standard input level delay=0,0 debounce=5 door-trigger | open, door, close",
            -1},
        Row{"doorCheckTakesTheNextOpeningsPictures",
            "standard external level delay=0,0 door-trigger | pic 2, door, open, close, pic all, wait 22", -1},
        // Rule 3: the operator's re-detection outlives its alarm (ended by "Don't Detect") and
        // raises an alarm of its own on later pictures.
        Row{"reDetectionOutlivesItsAlarm",
            "standard external level delay=0,0 | open, pic all defect, close, redetect, open, dontdetectall, pic all "
            "defect, close",
            -1},
        // Rule 3: with all moulds, a Re-Mold re-detection judges the mould of the stage entered
        // since, not its own NG's.
        Row{"reMoldJudgesTheOtherMould",
            "two-colour-all input level remold=1 delay=31,5 | defect 2, lose 1, stage 2, open, back 1, stage 3, "
            "tick 24",
            -1},
        // Rule 4: the mould slot a resolved product alarm leaves to input 1 outlives the closing and
        // runs in the next opening beside its own cycle.
        Row{"resolvedAlarmsMouldSlotRunsInTheNextOpening",
            "standard input level delay=5,0 door-trigger | open, defect 1, tick 5, close, good 1, redetect, open, "
            "tick 10",
            -1},
        // Rule 2: started by input, a stage's edge taken at its debounce's end after the start input
        // fell enters the stage on pictures of the closing mould.
        Row{"debouncedStageEdgeAfterTheFall",
            "two-colour-left input level delay=0,0 debounce=5 | open, door, door, stage, close", -1},
        // Rule 1: the alarm's re-detection (every camera given a template meanwhile, or the safety
        // door's) waits through the closing, is judged in the next opening and releases the clamp
        // there, that opening's own cycle never started.
        Row{"reDetectionReleasesTheNextOpening",
            "standard external level delay=0,0 product-off | pic all defect, open, addtemp 1, addtemp 2, close, pic "
            "all, tick 1",
            -1},
        Row{"doorsReDetectionReleasesALaterOpening",
            "turntable-left external level delay=5,0 | pic all defect, open, door, close, open, pic 1, close, pic all, "
            "tick 1",
            -1},
        // Rule 2: the safety door's re-check in the alarm takes back the operator's "Don't Detect"
        // while the re-detection waits: the camera left out is judged on its picture from before
        // the re-detection was asked.
        Row{"doorTakesBackDontDetect",
            "standard external level delay=0,0 | open, pic all defect, close, open, dontdetect 1, door, pic all "
            "defect, tick 1",
            -1},
        // Rule 3: turntable with both moulds, pictures before any start input was seen: the cycle is
        // the left mould's, and the right mould's closing ends neither it nor its re-detection.
        Row{"bothMouldsFirstOpeningOutlivesItsClosing",
            "turntable-both semi-auto external level remold=1 delay=0,28 skip-after-door | pic all defect, door, "
            "tick 26, open 3, tick 1, close",
            -1}),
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
        std::cout << qPrintable(o.log.join('\n')) << "\n";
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
