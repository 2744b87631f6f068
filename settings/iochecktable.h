#ifndef IOCHECKTABLE_H
#define IOCHECKTABLE_H

// The table of the I/O check page without any widget: 2 to 8 detection steps (rows), for each
// step its trigger input, the output columns it owns and its cut mode, plus the state of the
// page's controls (trigger items offered, check boxes checked or available) that the rules of
// the page keep. The page (IOWidget) shows it and hands it the operator's picks.
//
// Ownership rule: while box (r, c) is checked, the boxes (i, c') with i < r and c' >= c and the
// boxes (i, c') with i > r and c' <= c are unavailable (unchecked, not checkable). So a visible
// column has at most one owner, owners never decrease from left to right and one row's columns
// are adjacent. A box change that a check box would report (its own change, or an uncheck
// because the box became unavailable) runs the rule at once, as the widgets' signals do.
//
// Values of a damaged record (outside the ranges of the record) are pulled into range when the
// table is loaded, so that no row or name table is indexed outside its size.

class WizardPara;

class IOCheckTable
{
public:
    static constexpr int kRows = 8;
    static constexpr int kColumns = 8;
    static constexpr int kInputNames = 16;   // rows of gInName
    static constexpr int kOutputNames = 14;  // rows of gOutName

    // Cut modes of a row.
    enum CutMode { CutAll = 0, CutSelf = 1, NotCut = 2 };

    struct Row {
        Row();
        int triggerInput = 0;  // absolute input index
        int firstInput = 0;    // item k of the trigger combo is input firstInput + k
        int itemCount = 0;     // items in the trigger combo
        int selected = -1;     // current trigger item, -1 none
        bool visible = true;
        bool checked[kColumns];
        bool available[kColumns];
        bool boxVisible[kColumns];
    };

    IOCheckTable();

    // The table of the live record (ints 204..228) and the terminal names (ints 238..253), then
    // the step count applied as the page applies it when it is built.
    void Load(const WizardPara& live);
    // Ints 204..228 of the edit copy: step count, owners, trigger inputs and cut modes of all
    // eight rows and columns, hidden ones included.
    void Store(WizardPara& edit) const;
    // Confirmation needs an owner of the last visible column (labelled output terminal 0).
    bool LastColumnOwned() const;

    // Step-count combo item index (0 = 2 steps .. 6 = 8 steps).
    void ChangeDetectNum(int index);
    // The operator picks trigger item `item` of `row`: the row's trigger input changes (no
    // cascade yet) and is returned; -1 when there is no such item.
    int SelectTrigger(int row, int item);
    // A row's trigger input changed to `input`: the next row offers inputs from `input` on and is
    // raised to it when lower; the change runs down through every following row.
    void ChangeTrigin(int row, int input);
    // SelectTrigger followed by ChangeTrigin.
    void PickTrigger(int row, int item);
    // The operator checks or unchecks an available box.
    void ClickBox(int row, int column, bool checked);
    // Checks or unchecks a box with its change reported (nothing when an unavailable box is to
    // be checked).
    void SetBox(int row, int column, bool checked);
    // Makes a box available or unavailable (unchecking it first, reported).
    void SetBoxAvailable(int row, int column, bool available);
    // Redraws the boxes from outputOwner: boxes of the visible square cleared silently, checked
    // boxes outside it released, then the owner's box of every owned column checked.
    void ResetOutput();
    // Reset button: every box made available and unchecked, so every column is released; step
    // count, trigger inputs and cut modes stay.
    void Reset();
    void SetCutMode(int row, int mode);
    // Trigger combo of a row for n steps offering inputs from `first` on (a trigger at or above n
    // becomes n - 1; one below `first` leaves no item selected); boxes 0 .. n - 1 shown. Nothing
    // is reported.
    void SetIONum(int row, int n, int first);
    // The previous row's trigger changed to `input`: the row offers inputs from `input` on and
    // is raised to it when lower, and the change is passed on.
    void UpdateTriginCombo(int row, int input);

    // Input index offered as trigger item `item` of `row`.
    int TriggerItemInput(int row, int item) const { return rows[row].firstInput + item; }
    // Rows of gInName and gOutName that label trigger item `item` of `row` and column `column`:
    // the visible columns show output terminals 1, 2, .., stepCount - 1 and then terminal 0.
    int TriggerItemName(int row, int item) const;
    int ColumnName(int column) const;

    int stepCount = 8;
    int outputOwner[kColumns];  // owning row of each output column, -1 none
    int cutMode[kRows];
    int inputNameIndex[8];      // gInName row of each input terminal
    int outputNameIndex[8];     // gOutName row of each output terminal
    Row rows[kRows];

private:
    void setChecked(int row, int column, bool on, bool reported);
    void setAvailable(int row, int column, bool on);
    // A box changed and reported it: its column's owner, then the rule.
    void boxChanged(int row, int column, bool on);
    // Makes the boxes that a checked box (row, column) excludes, in the visible rows, available
    // or unavailable.
    void setExcluded(int row, int column, bool available);
};

#endif // IOCHECKTABLE_H
