/*
 * Keeps the page's rules in plain data, with no signals of its own. A trigger change travels
 * forward: ChangeTrigin and UpdateTriginCombo call each other, one row further each time, until
 * the last row. A box change travels through setChecked, boxChanged, setExcluded and setAvailable,
 * which can come back to setChecked when a closed box was checked. outputOwner is what gets
 * stored, while the checked and available flags are rebuilt from it by ResetOutput after each
 * change of the step count.
 */
#include "settings/iochecktable.h"

#include "app/wizardpara.h"

#include <QtGlobal>

namespace {

// Replaces a value outside the range rather than moving it to the nearest limit: 9 for the range 2
// to 8 with otherwise 2 gives 2, not 8.
int inRange(int value, int low, int high, int otherwise)
{
    return (value < low || value > high) ? otherwise : value;
}

} // namespace

IOCheckTable::Row::Row()
{
    for (int c = 0; c < kColumns; ++c) {
        checked[c] = false;
        available[c] = true;
        boxVisible[c] = true;
    }
}

IOCheckTable::IOCheckTable()
{
    // One index serves the column and row arrays alike, which holds only while kRows, kColumns and
    // the two name arrays all have size 8.
    for (int i = 0; i < kColumns; ++i) {
        outputOwner[i] = -1;
        cutMode[i] = CutAll;
        inputNameIndex[i] = 0;
        outputNameIndex[i] = 0;
    }
}

void IOCheckTable::Load(const WizardPara& live)
{
    bool damaged = false;
    auto take = [&damaged](int value, int low, int high, int otherwise) {
        const int v = inRange(value, low, high, otherwise);
        damaged = damaged || v != value;
        return v;
    };
    for (int k = 0; k < 8; ++k) {
        inputNameIndex[k] = take(live.inNameIdx[k], 0, kInputNames - 1, 0);
        outputNameIndex[k] = take(live.outNameIdx[k], 0, kOutputNames - 1, 0);
    }
    stepCount = take(live.ioSteps, 2, 8, 2);
    for (int i = 0; i < kRows; ++i) {
        outputOwner[i] = take(live.ioStepOut[i], -1, kRows - 1, -1);
        cutMode[i] = take(live.ioStepCut[i], CutAll, NotCut, CutAll);
        // A trigger is moved to the nearest limit, unlike the values above: 11 becomes 7 and -3
        // becomes 0.
        rows[i].triggerInput = qBound(0, live.ioStepTrig[i], kRows - 1);
        damaged = damaged || rows[i].triggerInput != live.ioStepTrig[i];
    }
    if (damaged)
        qWarning("I/O check table: values outside their ranges in the parameter record were replaced");
    // The page applies the step count twice when it is built (once by selecting it, once more
    // by itself); the second pass releases owners of columns and rows that the count hides.
    ChangeDetectNum(stepCount - 2);
    // With 2 steps and row 5 as owner of column 0, the first pass checks the hidden box (5, 0);
    // this pass finds it checked outside the visible square, and its reported uncheck sets
    // outputOwner[0] to -1.
    ChangeDetectNum(stepCount - 2);
}

// The terminal name indexes are read by Load but not written back here.
void IOCheckTable::Store(WizardPara& edit) const
{
    edit.ioSteps = stepCount;
    for (int i = 0; i < kRows; ++i) {
        edit.ioStepTrig[i] = rows[i].triggerInput;
        edit.ioStepOut[i] = outputOwner[i];
        edit.ioStepCut[i] = cutMode[i];
    }
}

bool IOCheckTable::LastColumnOwned() const
{
    return outputOwner[stepCount - 1] != -1;
}

void IOCheckTable::ChangeDetectNum(int index)
{
    stepCount = qBound(0, index, 6) + 2;
    // Row 0 offers inputs from 0 on and each later visible row from the trigger of the row before
    // it. Hidden rows keep their triggers, so they return when the count grows again.
    int base = 0;
    for (int i = 0; i < kRows; ++i) {
        rows[i].visible = i < stepCount;
        if (rows[i].visible) {
            SetIONum(i, stepCount, base);
            base = rows[i].triggerInput;
        }
    }
    ResetOutput();
}

void IOCheckTable::SetIONum(int r, int n, int first)
{
    if (r < 0 || r >= kRows || n < 1 || n > kColumns)
        return;
    Row& row = rows[r];
    row.firstInput = first;
    // With n = 5 and first = 2, a trigger of 6 becomes 4 and selects item 2 of 3; a trigger of 1
    // stays 1 with nothing selected. ChangeDetectNum never reaches the other branch, since the
    // trigger it passes on is already at most n - 1.
    if (first < n) {
        row.itemCount = n - first;
        if (row.triggerInput >= n)
            row.triggerInput = n - 1;
        // A trigger below the first offered input leaves the combo without a selection.
        const int item = row.triggerInput - first;
        row.selected = item >= 0 ? item : -1;
    } else {
        row.firstInput = row.triggerInput = n - 1;
        row.itemCount = 1;
        row.selected = 0;
    }
    for (int c = 0; c < kColumns; ++c)
        row.boxVisible[c] = c < n;
}

int IOCheckTable::SelectTrigger(int r, int item)
{
    if (r < 0 || r >= kRows || item < 0 || item >= rows[r].itemCount)
        return -1;
    rows[r].selected = item;
    rows[r].triggerInput = rows[r].firstInput + item;
    return rows[r].triggerInput;
}

void IOCheckTable::ChangeTrigin(int r, int input)
{
    // The last row has no follower, which ends the chain of calls.
    if (r < 0 || r >= kRows - 1)
        return;
    UpdateTriginCombo(r + 1, input);
}

void IOCheckTable::PickTrigger(int r, int item)
{
    const int input = SelectTrigger(r, item);
    if (input >= 0)
        ChangeTrigin(r, input);
}

void IOCheckTable::UpdateTriginCombo(int r, int input)
{
    if (r < 0 || r >= kRows || input < 0 || input >= kRows)
        return;
    Row& row = rows[r];
    // With 5 steps and input 3, a trigger of 1 gives d = -2 and is raised to 3, item 0; a trigger
    // of 4 gives d = 1 and keeps its input as item 1.
    const int d = row.triggerInput - input;
    row.firstInput = input;
    row.itemCount = qMax(0, stepCount - input);
    if (d < 0) {
        row.triggerInput = input;
        row.selected = row.itemCount > 0 ? 0 : -1;
    } else {
        // A hidden row may keep a trigger beyond the offered inputs: no selection then.
        row.selected = d < row.itemCount ? d : -1;
    }
    // Passed on even when this row's trigger stayed the same; rows below then just get the same
    // first input again.
    ChangeTrigin(r, row.triggerInput);
}

void IOCheckTable::ClickBox(int r, int c, bool on)
{
    if (r < 0 || r >= kRows || c < 0 || c >= kColumns || !rows[r].available[c])
        return;
    setChecked(r, c, on, true);
}

void IOCheckTable::SetBox(int r, int c, bool on)
{
    if (r >= 0 && r < kRows && c >= 0 && c < kColumns)
        setChecked(r, c, on, true);
}

void IOCheckTable::SetBoxAvailable(int r, int c, bool on)
{
    if (r >= 0 && r < kRows && c >= 0 && c < kColumns)
        setAvailable(r, c, on);
}

void IOCheckTable::setChecked(int r, int c, bool on, bool reported)
{
    Row& row = rows[r];
    if (on && !row.available[c])
        return;  // not checkable
    // An unchanged box reports nothing. This ends the recursion, because each nested report has
    // unchecked one more box.
    if (row.checked[c] == on)
        return;
    row.checked[c] = on;
    if (reported)
        boxChanged(r, c, on);
}

void IOCheckTable::setAvailable(int r, int c, bool on)
{
    // The uncheck is reported, so closing a checked box also releases its column.
    if (!on && rows[r].checked[c])
        setChecked(r, c, false, true);
    rows[r].available[c] = on;
}

void IOCheckTable::boxChanged(int r, int c, bool on)
{
    outputOwner[c] = on ? r : -1;
    setExcluded(r, c, !on);
    // With 4 steps and boxes (1, 1) and (2, 2) checked, unchecking (1, 1) opens (0, 1) to (0, 3)
    // and columns 0 and 1 of rows 2 and 3. Box (2, 2) then closes (0, 2), (0, 3), (3, 0) and (3,
    // 1) again.
    if (on)
        return;
    // An uncheck opened boxes that another checked box may still close.
    for (int j = 0; j < stepCount; ++j)
        for (int k = 0; k < stepCount; ++k)
            if (rows[j].checked[k])
                setExcluded(j, k, false);
}

void IOCheckTable::setExcluded(int r, int c, bool available)
{
    const int n = stepCount;
    for (int i = 0; i < n; ++i) {
        if (i == r)
            continue;
        // Box (2, 1) with 4 steps covers columns 1 to 3 of rows 0 and 1, and columns 0 and 1 of
        // row 3. Column c lies in both ranges, which keeps it to one owner; row r is skipped, so
        // it may own several columns.
        const int from = i < r ? c : 0;
        const int to = i < r ? n - 1 : c;
        for (int k = from; k <= to && k < kColumns; ++k)
            setAvailable(i, k, available);
    }
}

void IOCheckTable::ResetOutput()
{
    const int n = stepCount;
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j < kColumns; ++j) {
            if (i < n && j < n) {
                // Written directly, because a reported uncheck would erase the owner that the loop
                // below still needs.
                rows[i].available[j] = true;
                rows[i].checked[j] = false;
            } else {
                setAvailable(i, j, true);
                setChecked(i, j, false, true);
            }
        }
    }
    // Columns are restored from left to right, so the earlier one wins a conflict: with 4 steps,
    // owner 3 of column 0 closes box (1, 1), and owner 1 of column 1 is released.
    for (int j = 0; j < kColumns; ++j) {
        const int owner = outputOwner[j];
        if (owner < 0)
            continue;
        setChecked(owner, j, true, true);
        // An owner that the rule excludes (only a record the page never writes holds one) is
        // released, so the stored table is the one shown.
        if (!rows[owner].checked[j] && outputOwner[j] == owner)
            outputOwner[j] = -1;
    }
}

void IOCheckTable::Reset()
{
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j < kColumns; ++j) {
            // A box closed again by a later checked box reopens when that box is unchecked, so all
            // are available at the end.
            setAvailable(i, j, true);
            setChecked(i, j, false, true);
        }
    }
}

void IOCheckTable::SetCutMode(int r, int mode)
{
    if (r >= 0 && r < kRows && mode >= CutAll && mode <= NotCut)
        cutMode[r] = mode;
}

int IOCheckTable::TriggerItemName(int r, int item) const
{
    const int input = TriggerItemInput(r, item);
    return (input >= 0 && input < 8) ? inputNameIndex[input] : 0;
}

int IOCheckTable::ColumnName(int column) const
{
    // With 4 steps, columns 0 to 2 give terminals 1 to 3; column 3 and the hidden columns give 0,
    // which keeps the index in range.
    const int terminal = column + 1 < stepCount ? column + 1 : 0;
    return outputNameIndex[terminal];
}
