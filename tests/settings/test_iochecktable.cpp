// The I/O check table without widgets: loading from the live record, the ownership rule, the
// trigger cascade, the step count, Reset and what Confirm writes into the edit copy.

#include "app/wizardpara.h"
#include "settings/iochecktable.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A record with n steps, no owners, triggers 0 and the names of the defaults.
WizardPara record(int steps)
{
    WizardPara p;
    p.ioSteps = steps;
    for (int i = 0; i < 8; ++i) {
        // ioStepOut is indexed by column and holds the row that owns it; -1 means no owner.
        p.ioStepOut[i] = -1;
        p.ioStepTrig[i] = 0;
        p.ioStepCut[i] = 0;
        p.inNameIdx[i] = i;
        p.outNameIdx[i] = i;
    }
    return p;
}

IOCheckTable loaded(const WizardPara& p)
{
    IOCheckTable t;
    t.Load(p);
    return t;
}

// The visible square as text, one string per visible row: 'X' checked, '.' available, '-' not.
QStringList grid(const IOCheckTable& t)
{
    // Only the first stepCount rows and columns appear here, so owners left in hidden columns have
    // to be checked through owners().
    QStringList rows;
    for (int i = 0; i < t.stepCount; ++i) {
        QString s;
        for (int c = 0; c < t.stepCount; ++c)
            s += t.rows[i].checked[c] ? 'X' : (t.rows[i].available[c] ? '.' : '-');
        rows << s;
    }
    return rows;
}

std::vector<int> owners(const IOCheckTable& t)
{
    // Covers all eight columns, the hidden ones included.
    return std::vector<int>(t.outputOwner, t.outputOwner + 8);
}

std::vector<int> triggers(const IOCheckTable& t)
{
    std::vector<int> v;
    for (const auto& r : t.rows)
        v.push_back(r.triggerInput);
    return v;
}

} // namespace

// Owners may not decrease from left to right. A checked box therefore closes its own column for
// the other rows, the columns to its right in the rows above and the columns to its left in the
// rows below. With (2, 3) checked, rows 0 and 1 keep columns 0 to 2, and rows 3 to 5 keep columns
// 4 and 5.
TEST(IOCheckTable, OwnershipRuleClosesAndReopensTheBoxesAroundACheckedBox)
{
    struct Click {
        int row, column;
        bool on;
    };
    const struct {
        const char* what;
        int steps;
        std::vector<Click> clicks;
        QStringList grid;
        std::vector<int> owners;
    } cases[] = {
        {"check (2, 3)", 6, {{2, 3, true}},
         {"...---", "...---", "...X..", "----..", "----..", "----.."}, {-1, -1, -1, 2, -1, -1, -1, -1}},
        {"uncheck (2, 3) again", 6, {{2, 3, true}, {2, 3, false}},
         {"......", "......", "......", "......", "......", "......"}, {-1, -1, -1, -1, -1, -1, -1, -1}},
        {"one row owns adjacent columns", 4, {{1, 1, true}, {1, 2, true}},
         {".---", ".XX.", "---.", "---."}, {-1, 1, 1, -1, -1, -1, -1, -1}},
        {"an uncheck leaves the boxes another box closes", 4, {{0, 0, true}, {2, 2, true}, {2, 2, false}},
         {"X...", "-...", "-...", "-..."}, {0, -1, -1, -1, -1, -1, -1, -1}},
        {"a staircase", 3, {{0, 0, true}, {1, 1, true}, {2, 2, true}},
         {"X--", "-X-", "--X"}, {0, 1, 2, -1, -1, -1, -1, -1}},
        {"a closed box cannot be checked", 3, {{1, 1, true}, {0, 2, true}},
         {".--", ".X.", "--."}, {-1, 1, -1, -1, -1, -1, -1, -1}},
        {"unowned columns may stay", 3, {{0, 0, true}, {2, 2, true}},
         {"X.-", "-.-", "-.X"}, {0, -1, 2, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        IOCheckTable t = loaded(record(c.steps));
        // Clicks run in order on one table, so a later click meets the boxes that earlier ones
        // closed: after (1, 1), the click on (0, 2) is ignored and column 2 stays without an
        // owner.
        for (const Click& k : c.clicks)
            t.ClickBox(k.row, k.column, k.on);
        EXPECT_EQ(grid(t), c.grid) << c.what;
        EXPECT_EQ(owners(t), c.owners) << c.what;
    }
}

TEST(IOCheckTable, ColumnsShowTerminalsOneToNMinusOneThenTerminalZero)
{
    WizardPara p = record(2);
    // Descending names make the terminal readable from the result: 13 is terminal 0, 12 is
    // terminal 1, and so on.
    for (int k = 0; k < 8; ++k)
        p.outNameIdx[k] = 13 - k;
    IOCheckTable t = loaded(p);
    EXPECT_EQ(t.ColumnName(0), 12);  // output terminal 1
    EXPECT_EQ(t.ColumnName(1), 13);  // output terminal 0
    EXPECT_FALSE(t.LastColumnOwned());
    t.ClickBox(0, 0, true);
    // Column 0 has an owner now, but with two steps the last column is column 1, which carries
    // terminal 0.
    EXPECT_FALSE(t.LastColumnOwned());
    t.ClickBox(1, 1, true);
    EXPECT_TRUE(t.LastColumnOwned());

    // The argument is the index in the step list, which starts at 2 steps, so index 2 means 4.
    // Terminal 0 moves from column 1 to column 3, and column 1 takes terminal 2.
    t.ChangeDetectNum(2);  // 4 steps
    EXPECT_EQ(t.ColumnName(0), 12);
    EXPECT_EQ(t.ColumnName(2), 10);
    EXPECT_EQ(t.ColumnName(3), 13);
    EXPECT_EQ(t.TriggerItemName(0, 3), p.inNameIdx[3]);
}

TEST(IOCheckTable, LoadShowsTheStoredOwnersAndWritesAllRowsBack)
{
    WizardPara p = record(4);
    const int own[8] = {0, 1, 1, 3, -1, -1, -1, -1};
    for (int i = 0; i < 8; ++i) {
        p.ioStepOut[i] = own[i];
        // Hidden rows 4 to 7 get 3, 2, 1, 0, a falling run that any adjustment of those rows would
        // alter.
        p.ioStepTrig[i] = i < 4 ? i : 7 - i;
        p.ioStepCut[i] = i % 3;
    }
    IOCheckTable t = loaded(p);
    EXPECT_EQ(t.stepCount, 4);
    EXPECT_EQ(grid(t), (QStringList{"X---", "-XX-", "----", "---X"}));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(t.rows[i].visible, i < 4);

    WizardPara before = record(8);
    // The target differs from the table on purpose: this owner must be overwritten by -1, while
    // the exposure time below must survive.
    before.ioStepOut[7] = 5;
    before.exposeTime[0] = 77;
    WizardPara edit = before;
    t.Store(edit);
    EXPECT_EQ(edit.ioSteps, 4);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(edit.ioStepOut[i], own[i]) << i;
        EXPECT_EQ(edit.ioStepTrig[i], p.ioStepTrig[i]) << i;  // hidden rows included
        EXPECT_EQ(edit.ioStepCut[i], i % 3) << i;
    }
    // Only ints 204..228 change.
    for (int i = 0; i < WizardPara::kPositions; ++i) {
        // The range holds 25 ints: the step count and three arrays of eight for owners, triggers
        // and cut modes.
        if (i < 204 || i > 228) {
            EXPECT_EQ(edit[i], before[i]) << i;
        }
    }
}

TEST(IOCheckTable, RecordOwnedByRowZeroChecksRowZeroAndClosesTheRest)
{
    for (int steps : {8, 3}) {
        WizardPara p = record(steps);
        // One row may own every column, because equal neighbours do not break the order of owners.
        for (int& o : p.ioStepOut)
            o = 0;
        IOCheckTable t = loaded(p);
        // Every visible column belongs to row 0, which leaves the other rows no box to check.
        QStringList expected{QString(steps, 'X')};
        for (int i = 1; i < steps; ++i)
            expected << QString(steps, '-');
        EXPECT_EQ(grid(t), expected) << steps;
        // Columns that the step count hides are released when the page is built.
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(t.outputOwner[c], c < steps ? 0 : -1) << steps << " " << c;
    }
}

TEST(IOCheckTable, LoweringTheStepCountReleasesHiddenRowsAndColumnsOnly)
{
    WizardPara p = record(8);
    // Row 4 owns nothing, and column 4 belongs to row 3. With 4 steps that row stays visible but
    // its column does not, so the column must be released too.
    const int own[8] = {0, 0, 1, 2, 3, 5, 6, 7};
    for (int i = 0; i < 8; ++i)
        p.ioStepOut[i] = own[i];
    IOCheckTable t = loaded(p);
    ASSERT_EQ(owners(t), std::vector<int>(own, own + 8));

    t.ChangeDetectNum(2);  // 4 steps: rows 4.. and columns 4.. hidden
    EXPECT_EQ(owners(t), (std::vector<int>{0, 0, 1, 2, -1, -1, -1, -1}));
    EXPECT_EQ(grid(t), (QStringList{"XX--", "--X-", "---X", "----"}));

    t.ChangeDetectNum(0);  // 2 steps
    EXPECT_EQ(owners(t), (std::vector<int>{0, 0, -1, -1, -1, -1, -1, -1}));
    // The last column is now column 1, which row 0 still owns, so lowering the count did not lose
    // it.
    EXPECT_TRUE(t.LastColumnOwned());
}

TEST(IOCheckTable, TriggerPickRunsDownTheRows)
{
    WizardPara p = record(5);
    const int trig[8] = {0, 1, 1, 3, 4, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        p.ioStepTrig[i] = trig[i];
    IOCheckTable t = loaded(p);
    ASSERT_EQ(triggers(t), std::vector<int>(trig, trig + 8));
    // A row offers inputs from the previous row's trigger up to the step count less one. Row 2
    // follows trigger 1 with 5 steps, which gives 5 - 1 = 4 items.
    EXPECT_EQ(t.rows[1].firstInput, 0);
    EXPECT_EQ(t.rows[2].firstInput, 1);
    EXPECT_EQ(t.rows[2].itemCount, 4);  // inputs 1..4

    // Row 0 picks input 3: rows 1 and 2 are raised to 3, rows 3 and 4 stay (3 and 4).
    t.PickTrigger(0, 3);
    // The cascade does not stop at the last visible row: hidden rows 5 to 7 rise from 0 to row 4's
    // trigger, 4.
    EXPECT_EQ(triggers(t), (std::vector<int>{3, 3, 3, 3, 4, 4, 4, 4}));
    EXPECT_EQ(t.rows[1].firstInput, 3);
    EXPECT_EQ(t.rows[1].itemCount, 2);
    // The selection is an offset into the offered inputs, trigger minus firstInput: 3 - 3 = 0 for
    // row 1 and 4 - 3 = 1 for row 4.
    EXPECT_EQ(t.rows[1].selected, 0);
    EXPECT_EQ(t.rows[4].selected, 1);

    // A lower pick leaves the later rows but offers row 1 more inputs.
    t.PickTrigger(0, 1);
    EXPECT_EQ(triggers(t), (std::vector<int>{1, 3, 3, 3, 4, 4, 4, 4}));
    EXPECT_EQ(t.rows[1].firstInput, 1);
    EXPECT_EQ(t.rows[1].itemCount, 4);
    // The trigger is still 3, but the list now starts at 1, so its index moves to 2.
    EXPECT_EQ(t.rows[1].selected, 2);

    // An item that is not offered changes nothing.
    t.PickTrigger(1, 9);
    EXPECT_EQ(triggers(t), (std::vector<int>{1, 3, 3, 3, 4, 4, 4, 4}));
}

TEST(IOCheckTable, StoredTriggerBelowThePreviousRowIsKeptWithoutASelection)
{
    WizardPara p = record(4);
    const int trig[8] = {2, 1, 3, 3, 6, 6, 6, 6};
    for (int i = 0; i < 8; ++i)
        p.ioStepTrig[i] = trig[i];
    IOCheckTable t = loaded(p);
    EXPECT_EQ(t.rows[1].firstInput, 2);
    // Row 1 stores 1 but is offered inputs 2 and 3, so no item matches. The stored value is kept
    // and written back unless the operator picks another.
    EXPECT_EQ(t.rows[1].selected, -1);
    EXPECT_EQ(t.rows[1].triggerInput, 1);
    // Row 2 offers inputs from row 1's (stored) trigger on.
    EXPECT_EQ(t.rows[2].firstInput, 1);
    EXPECT_EQ(t.rows[2].selected, 2);

    WizardPara edit = record(8);
    t.Store(edit);
    EXPECT_EQ(edit.ioStepTrig[1], 1);
    EXPECT_EQ(edit.ioStepTrig[4], 6);  // hidden row kept as stored
}

TEST(IOCheckTable, TriggerAtOrAboveTheStepCountBecomesTheLastInput)
{
    WizardPara p = record(3);
    p.ioStepTrig[0] = 5;
    p.ioStepTrig[1] = 1;
    IOCheckTable t = loaded(p);
    // With 3 steps the inputs are 0 to 2, so 5 is cut to 2. A value that is too low, like the 1 in
    // row 1, is not raised on loading.
    EXPECT_EQ(t.rows[0].triggerInput, 2);
    // The next row then offers only that input.
    EXPECT_EQ(t.rows[1].firstInput, 2);
    EXPECT_EQ(t.rows[1].itemCount, 1);
    EXPECT_EQ(t.rows[1].selected, -1);
}

TEST(IOCheckTable, ResetReleasesEveryColumnAndKeepsTheRest)
{
    WizardPara p = record(3);
    const int own[8] = {0, 1, 2, -1, -1, -1, -1, -1};
    for (int i = 0; i < 8; ++i) {
        p.ioStepOut[i] = own[i];
        p.ioStepTrig[i] = i < 3 ? i : 2;
        p.ioStepCut[i] = 2;
    }
    IOCheckTable t = loaded(p);
    ASSERT_TRUE(t.LastColumnOwned());
    t.Reset();
    // All eight columns are released, while the step count, triggers and cut modes checked below
    // stay as loaded.
    EXPECT_EQ(owners(t), std::vector<int>(8, -1));
    EXPECT_EQ(grid(t), (QStringList{"...", "...", "..."}));
    EXPECT_FALSE(t.LastColumnOwned());
    EXPECT_EQ(t.stepCount, 3);
    EXPECT_EQ(triggers(t), (std::vector<int>{0, 1, 2, 2, 2, 2, 2, 2}));
    for (int m : t.cutMode)
        EXPECT_EQ(m, 2);
}

TEST(IOCheckTable, DamagedRecordIsPulledIntoRange)
{
    WizardPara p = record(8);
    // A step count out of range falls back to 2, not to the nearest limit of 8, so trigger 40
    // below ends at 1, the last input for two steps.
    p.ioSteps = 99;
    p.ioStepOut[0] = 12;
    p.ioStepOut[1] = -7;
    p.ioStepTrig[0] = -3;
    p.ioStepTrig[1] = 40;
    p.ioStepCut[0] = 9;
    // 16 is the first index past the sixteen input names, as 14 is past the fourteen output names.
    // Such an index falls back to 0.
    p.inNameIdx[0] = 16;
    p.outNameIdx[0] = -1;
    p.outNameIdx[1] = 14;
    IOCheckTable t = loaded(p);
    EXPECT_EQ(t.stepCount, 2);
    EXPECT_EQ(t.outputOwner[0], -1);
    EXPECT_EQ(t.outputOwner[1], -1);
    EXPECT_EQ(t.rows[0].triggerInput, 0);
    EXPECT_EQ(t.rows[1].triggerInput, 1);
    EXPECT_EQ(t.cutMode[0], 0);
    EXPECT_EQ(t.inputNameIndex[0], 0);
    EXPECT_EQ(t.outputNameIndex[0], 0);
    EXPECT_EQ(t.outputNameIndex[1], 0);

    // Owners that decrease from left to right (a record the page never writes): the later one
    // that the rule excludes is released, so what is stored is what is shown.
    WizardPara q = record(3);
    q.ioStepOut[0] = 1;
    q.ioStepOut[1] = 0;
    IOCheckTable u = loaded(q);
    // Columns are taken from left to right, so row 1 keeps column 0, and row 0, which may not own
    // anything to the right of it, loses column 1.
    EXPECT_EQ(owners(u), (std::vector<int>{1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(grid(u), (QStringList{"---", "X..", "-.."}));
}
