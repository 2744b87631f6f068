// The mould-open inputs' levels alone: two inputs' on and off moments, each input timed by itself,
// against what the levels answer: the closings a read sees, what an edge's off was, the openings
// of the inputs and of a picture taken then.

#include "cycle/openinputs.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr qint64 kClosingMs = 100;
constexpr int kA = 0;  // the first input (the left mould's, the standard machine's)
constexpr int kB = 3;  // the second (the right mould's; "separate Detection signal": input 2)
constexpr int kBoth = (1 << kA) | (1 << kB);

// One moment: a pass reads the levels (word, bit per input on), or input edge's edge comes before
// the pass reads them; what it answers, and the openings then.
struct Step
{
    qint64 at;
    int word;        // the levels read, -1: an edge of input edge, -2: pictures begin, -3: a picture taken
    int edge = -1;
    int answer = 0;  // a read: the closings it saw, bit per input; an edge: its Off
    int openingA = 0;
    int openingB = 0;
    int picture = 0;  // the opening a picture taken now is of
    int begin = 0;    // pictures of that opening begin it first (beginByPictures), or one is taken
};

constexpr int kNone = int(OpenInputs::Off::None);
constexpr int kShort = int(OpenInputs::Off::Short);
constexpr int kClosing = int(OpenInputs::Off::Closing);

Step read(qint64 at, int word, int closings, int a, int b, int picture)
{
    return Step{at, word, -1, closings, a, b, picture};
}
Step edge(qint64 at, int input, int off, int a, int b, int picture)
{
    return Step{at, -1, input, off, a, b, picture};
}
Step pictures(qint64 at, int opening, int a, int b, int picture)
{
    return Step{at, -2, -1, 0, a, b, picture, opening};
}
// A picture of that opening is taken, its set not yet complete (nothing begun).
Step taken(qint64 at, int opening, int a, int b, int picture)
{
    return Step{at, -3, -1, 0, a, b, picture, opening};
}

struct LevelsCase
{
    const char* name;
    std::vector<Step> steps;
};
CASE_PRINTS_ITS_NAME(LevelsCase);

class OpenInputsTest : public ::testing::TestWithParam<LevelsCase>
{
};

TEST_P(OpenInputsTest, EachInputIsALevelOfItsOwn)
{
    OpenInputs levels;
    int n = 0;
    for (const Step& s : GetParam().steps) {
        ++n;
        if (s.word >= 0) {
            EXPECT_EQ(levels.read(s.word, s.at, kClosingMs), s.answer) << "step " << n << ": the closings read";
        } else if (s.word == -1) {
            EXPECT_EQ(int(levels.edge(s.edge, s.at, kClosingMs)), s.answer) << "step " << n << ": the off the edge ends";
        } else if (s.word == -2) {
            levels.beginByPictures(s.begin);
        } else {
            levels.pictureTaken(s.begin);
        }
        EXPECT_EQ(levels.opening(kA), s.openingA) << "step " << n << ": input " << kA << "'s opening";
        EXPECT_EQ(levels.opening(kB), s.openingB) << "step " << n << ": input " << kB << "'s opening";
        EXPECT_EQ(levels.pictureOpening(s.at, kClosingMs), s.picture) << "step " << n << ": a picture's opening";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, OpenInputsTest,
    ::testing::Values(
        // One input off, the other on 50 ms later: the other's edge is no "back on", it begins an
        // opening of its own, and the first input's closing comes in its own time.
        LevelsCase{"otherInputOn50msAfterTheFall",
                   {read(0, 1 << kA, 0, 1, 0, 1), read(1000, 0, 0, 1, 0, 1), edge(1050, kB, kNone, 1, 2, 2),
                    read(1050, 1 << kB, 0, 1, 2, 2), read(1100, 1 << kB, 1 << kA, 1, 2, 2),
                    read(1200, 1 << kB, 0, 1, 2, 2)}},
        // ... and the other way round, the second input first.
        LevelsCase{"firstInputOn50msAfterTheOthersFall",
                   {read(0, 1 << kB, 0, 0, 1, 1), read(1000, 0, 0, 0, 1, 1), edge(1050, kA, kNone, 2, 1, 2),
                    read(1050, 1 << kA, 0, 2, 1, 2), read(1100, 1 << kA, 1 << kB, 2, 1, 2)}},
        // Both on: each one's off is timed by itself, the later fall too.
        LevelsCase{"bothOnEachClosesByItself",
                   {read(0, 1 << kA, 0, 1, 0, 1), read(500, kBoth, 0, 1, 2, 2), read(3000, 1 << kB, 0, 1, 2, 2),
                    read(3100, 1 << kB, 1 << kA, 1, 2, 2), read(3300, 0, 0, 1, 2, 2), read(3400, 0, 1 << kB, 1, 2, 3),
                    edge(3500, kA, kNone, 3, 2, 3), read(3500, 1 << kA, 0, 3, 2, 3)}},
        // The first input comes on again while the second's off is still short of a closing: a new
        // opening of its own, and the second's closing still comes.
        LevelsCase{"reopenedBeforeTheOthersClosing",
                   {read(0, kBoth, 0, 1, 2, 2), read(1000, 1 << kB, 0, 1, 2, 2), read(1100, 1 << kB, 1 << kA, 1, 2, 2),
                    read(1300, 0, 0, 1, 2, 2), edge(1350, kA, kNone, 3, 2, 3), read(1350, 1 << kA, 0, 3, 2, 3),
                    read(1400, 1 << kA, 1 << kB, 3, 2, 3)}},
        // An off shorter than a closing is no closing: the same opening goes on, by its edge or a
        // read; a picture taken during it is of that opening.
        LevelsCase{"shortOffByTheEdge",
                   {read(0, 1 << kA, 0, 1, 0, 1), read(200, 0, 0, 1, 0, 1), edge(250, kA, kShort, 1, 0, 1),
                    read(250, 1 << kA, 0, 1, 0, 1), read(400, 1 << kA, 0, 1, 0, 1)}},
        LevelsCase{"shortOffByARead",
                   {read(0, 1 << kA, 0, 1, 0, 1), read(200, 0, 0, 1, 0, 1), read(250, 1 << kA, 0, 1, 0, 1),
                    read(400, 1 << kA, 0, 1, 0, 1)}},
        // Off as long as a closing, no read in between: the edge closes the opening and begins the
        // next; a read that sees it on again first says the closing.
        LevelsCase{"closingNoReadSawByTheEdge",
                   {read(0, 1 << kA, 0, 1, 0, 1), read(200, 0, 0, 1, 0, 1), edge(400, kA, kClosing, 2, 0, 2),
                    read(400, 1 << kA, 0, 2, 0, 2)}},
        LevelsCase{"closingNoReadSawByARead",
                   {read(0, 1 << kA, 0, 1, 0, 1), read(200, 0, 0, 1, 0, 1), read(400, 1 << kA, 1 << kA, 2, 0, 2)}},
        // A closing read once is said once: the edge after it ends no off.
        LevelsCase{"edgeAfterAClosingRead",
                   {read(0, 1 << kA, 0, 1, 0, 1), read(200, 0, 0, 1, 0, 1), read(300, 0, 1 << kA, 1, 0, 2),
                    read(900, 0, 0, 1, 0, 2), edge(1000, kA, kNone, 2, 0, 2)}},
        // Pictures before any input begin an opening of their own; the input that comes then
        // takes it as its own (the mould opened before it), and the pictures after it are of it.
        // With none of the inputs seen on yet, each set of pictures before it is an opening of its
        // own.
        LevelsCase{"picturesBeforeAnyInput",
                   {read(0, 0, 0, 0, 0, 1), pictures(10, 1, 0, 0, 2), read(20, 0, 0, 0, 0, 2),
                    edge(300, kA, kNone, 1, 0, 1), read(300, 1 << kA, 0, 1, 0, 1), pictures(310, 1, 1, 0, 1)}},
        LevelsCase{"picturesWithNoInputEverOn",
                   {pictures(10, 1, 0, 0, 2), pictures(1000, 2, 0, 0, 3), edge(1300, kA, kNone, 2, 0, 2)}},
        // ... so a picture of the next one taken after a set began its opening is of the next: the
        // input that comes begins that one, not the opening the set before began.
        LevelsCase{"aPictureOfTheNextBeforeTheFirstInput",
                   {pictures(10, 1, 0, 0, 2), taken(1000, 2, 0, 0, 2), edge(1300, kA, kNone, 2, 0, 2),
                    read(1300, 1 << kA, 0, 2, 0, 2)}},
        // Once an input was seen on, the opening pictures began lasts until the input comes: the
        // pictures taken meanwhile, however late, are of it, and the input takes it.
        LevelsCase{"picturesBeforeTheInputOnceSeen",
                   {read(0, 1 << kA, 0, 1, 0, 1), read(1000, 0, 0, 1, 0, 1), read(1100, 0, 1 << kA, 1, 0, 2),
                    pictures(1200, 2, 1, 0, 2), pictures(5000, 2, 1, 0, 2), read(5000, 0, 0, 1, 0, 2),
                    edge(6000, kA, kNone, 2, 0, 2), read(6000, 1 << kA, 0, 2, 0, 2)}},
        // The newest input off, the other one on: a picture taken then is the open one's, in the
        // newest input's short off and once it closed (it was the newest's, then the next one's).
        LevelsCase{"theNewestOffTheOtherOn",
                   {read(0, 1 << kA, 0, 1, 0, 1), read(100, kBoth, 0, 1, 2, 2), read(200, 1 << kA, 0, 1, 2, 1),
                    read(300, 1 << kA, 1 << kB, 1, 2, 1)}},
        // Pictures of the opening still to come before the second input: it begins that opening,
        // so they are its own.
        LevelsCase{"picturesBeforeTheSecondInput",
                   {read(0, 1 << kA, 0, 1, 0, 1), read(1000, 0, 0, 1, 0, 1), read(1100, 0, 1 << kA, 1, 0, 2),
                    edge(1300, kB, kNone, 1, 2, 2), read(1300, 1 << kB, 0, 1, 2, 2)}}),
    CaseName());

// Whether the last read saw an input go off (what a pass grabbed with that read was taken with it
// still on): only the read of its fall, not a later one, not once it came on again or closed.
TEST(OpenInputs, FellAtTheLastReadOnlyInTheReadOfItsFall)
{
    struct Read
    {
        qint64 at;
        int word;
        bool fellA;
        bool fellB;
    };
    const Read reads[] = {
        {0, kBoth, false, false},      {100, 1 << kB, true, false}, {150, 1 << kB, false, false},
        {180, kBoth, false, false},    {200, 0, true, true},        {250, 1 << kA, false, false},
        {270, 0, true, false},         {400, 0, false, false},
    };
    OpenInputs levels;
    for (const Read& r : reads) {
        levels.read(r.word, r.at, kClosingMs);
        EXPECT_EQ(levels.fellAtLastRead(kA), r.fellA) << "input " << kA << " at " << r.at << " ms";
        EXPECT_EQ(levels.fellAtLastRead(kB), r.fellB) << "input " << kB << " at " << r.at << " ms";
    }
}

// Whether an opening closed: its input's last closing, or an earlier one of the same input once that
// input's next opening closed too (its closed opening no longer names it).
TEST(OpenInputs, AnOpeningStaysClosedOnceItsInputsNextOpeningClosedToo)
{
    struct Read
    {
        qint64 at;
        int word;
        int closings;
    };
    const Read reads[] = {
        {0, 1 << kB, 0},  {100, 0, 0},        {200, 0, 1 << kB},  // B's opening 1 closes
        {300, 1 << kA, 0},                                        // A's opening 2
        {400, kBoth, 0},  {500, 1 << kA, 0},  {600, 1 << kA, 1 << kB},  // B's opening 3 closes
    };
    OpenInputs levels;
    for (const Read& r : reads)
        EXPECT_EQ(levels.read(r.word, r.at, kClosingMs), r.closings) << "the closings read at " << r.at << " ms";
    ASSERT_EQ(levels.opening(kA), 2);
    ASSERT_EQ(levels.opening(kB), 3);
    EXPECT_TRUE(levels.closedByAny(1));
    EXPECT_FALSE(levels.closedByAny(2));
    EXPECT_TRUE(levels.closedByAny(3));
}

} // namespace
