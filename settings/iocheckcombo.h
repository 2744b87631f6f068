#ifndef IOCHECKCOMBO_H
#define IOCHECKCOMBO_H

#include <QString>
#include <QVector>
#include <QWidget>

class CheckBox;
class ComboBox;
class IOCheckTable;
class IOWidget;
class QLabel;

// One row (detection step) of the I/O check page: an optional name label, the trigger-input
// combo, eight output check boxes and the cut-mode combo. The row shows its part of the page's
// table (IOCheckTable) and reports the operator's picks: a trigger pick changes the row's trigger
// input and is reported with changeTrigin, a box change with clickeCheckBox, a cut-mode pick goes
// straight into the table.
class IOCheckComBO : public QWidget
{
    Q_OBJECT
public:
    IOCheckComBO(IOWidget* page, QString name, int boxes);

    // Refills the trigger combo for stepCount steps offering inputs from firstInput on and shows
    // check boxes 0 .. stepCount - 1; no trigger change is reported.
    void SetIONum(int stepCount, int firstInput);
    // Refills the trigger combo after the previous row's trigger changed to firstInput and
    // reports the resulting trigger down the rows.
    void updateTriginCombo(int firstInput);
    // Makes one box (or all of them) available or unavailable; unavailable unchecks first.
    void setCheckdisable(int column, bool available);
    void setCheckdisables(bool available);
    bool getCheckComboStatus(int column) const;
    // Checks or unchecks a box; the change is reported like a touch.
    void setCheckComboStatus(int column, bool checked);
    // Relabels the trigger items and the check boxes from the terminal names.
    void resetName();
    // Shows the row's state from the table (no signal is reported).
    void Refresh();

    ComboBox* triggerCombo() const { return trigger; }
    ComboBox* cutModeCombo() const { return cut; }
    CheckBox* checkBox(int column) const { return boxes.value(column); }

    int rowIndex = 0;

signals:
    void clickeCheckBox(int row, int column, int state);
    void changeTrigin(int row, int input);

public slots:
    void SlotChangeTrigin(int index);
    void SlotChangeCutMode(int mode);
    void Slotclick0(int state);
    void Slotclick1(int state);
    void Slotclick2(int state);
    void Slotclick3(int state);
    void Slotclick4(int state);
    void Slotclick5(int state);
    void Slotclick6(int state);
    void Slotclick7(int state);
    void Slotclick(int column, int state);

private:
    IOCheckTable& table() const;

    IOWidget* page;
    QLabel* nameLabel = nullptr;
    ComboBox* trigger = nullptr;
    QVector<CheckBox*> boxes;
    ComboBox* cut = nullptr;
};

#endif // IOCHECKCOMBO_H
