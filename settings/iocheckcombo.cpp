/*
 * Presents one row of the page's IO table as a trigger combo, check boxes and a cut mode combo.
 * The settings live in the IOCheckTable owned by the page, and rowIndex picks the row, so it must
 * be right before a method touches the table. Combo changes go from the slots into the table, box
 * clicks go to the page as a signal, and Refresh copies the table back into the controls with
 * their signals blocked.
 */
#include "settings/iocheckcombo.h"

#include "app/globals.h"
#include "settings/iowidget.h"
#include "settings/terminalnames.h"
#include "widgets/checkbox.h"
#include "widgets/combobox.h"
#include "widgets/textfit.h"
#include "widgets/toolkitfont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {

void setTextColour(QWidget* w, const QColor& colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, colour);
    w->setPalette(pal);
}

ComboBox* rowCombo(QWidget* parent, int width)
{
    ComboBox* combo = new ComboBox(parent);
    combo->setFixedSize(width, 40);
    combo->setFont(toolkitFont(28));
    combo->setItemHeight(40);
    return combo;
}

} // namespace

IOCheckComBO::IOCheckComBO(IOWidget* page, QString name, int boxCount) : QWidget(page), page(page)
{
    QHBoxLayout* layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    // The row is held at the size its layout asks for, so it follows when Refresh hides or shows
    // boxes.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (!name.isEmpty()) {
        nameLabel = new QLabel(name, this);
        nameLabel->setFixedSize(150, 40);
        nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        nameLabel->setFont(toolkitFont(28));
        setTextColour(nameLabel, Qt::yellow);
        layout->addWidget(nameLabel);
    }

    trigger = rowCombo(this, 150);
    layout->addWidget(trigger);
    connect(trigger, SIGNAL(currentIndexChanged(int)), this, SLOT(SlotChangeTrigin(int)));

    // stateChanged carries only the new state, so each box gets its own slot that adds the column.
    // Entry c must forward column c.
    const char* const clickSlots[8] = {SLOT(Slotclick0(int)), SLOT(Slotclick1(int)), SLOT(Slotclick2(int)),
                                       SLOT(Slotclick3(int)), SLOT(Slotclick4(int)), SLOT(Slotclick5(int)),
                                       SLOT(Slotclick6(int)), SLOT(Slotclick7(int))};
    const IOCheckTable& t = table();
    // boxCount is limited to 0 up to kColumns: -1 gives no boxes. kColumns must not exceed the
    // eight entries of clickSlots.
    for (int c = 0; c < qBound(0, boxCount, IOCheckTable::kColumns); ++c) {
        // Until the page relabels its rows the boxes read the terminals in column order.
        CheckBox* box = new CheckBox(this, OutputSignalName(t.outputNameIndex[c]));
        box->setFixedSize(155, 40);
        layout->addWidget(box);
        connect(box, SIGNAL(stateChanged(int)), this, clickSlots[c]);
        boxes.append(box);
    }

    cut = rowCombo(this, 185);
    for (int text : {474, 475, 523})
        cut->addItem(gaLanStr[text][gLan]);
    TextFit::fitComboBox(cut);
    layout->addWidget(cut);
    // Connected only after the items are in, so filling the combo cannot reach SlotChangeCutMode
    // and write to the table.
    connect(cut, SIGNAL(currentIndexChanged(int)), this, SLOT(SlotChangeCutMode(int)));

    connect(this, SIGNAL(clickeCheckBox(int, int, int)), page, SLOT(SlotClickCheckBox(int, int, int)));
    connect(this, SIGNAL(changeTrigin(int, int)), page, SLOT(SlotChangeTrigin(int, int)));
}

// The const covers this widget only; the reference is writable, and the setters below change the
// page's table through it.
IOCheckTable& IOCheckComBO::table() const
{
    return page->table;
}

// Redraws this row alone, whereas the setters below ask the page to refresh.
void IOCheckComBO::SetIONum(int stepCount, int firstInput)
{
    table().SetIONum(rowIndex, stepCount, firstInput);
    Refresh();
}

void IOCheckComBO::updateTriginCombo(int firstInput)
{
    table().UpdateTriginCombo(rowIndex, firstInput);
    page->refresh();
}

void IOCheckComBO::setCheckdisable(int column, bool available)
{
    table().SetBoxAvailable(rowIndex, column, available);
    page->refresh();
}

void IOCheckComBO::setCheckdisables(bool available)
{
    // Runs over all table columns, including those this row has no box for, and refreshes once at
    // the end.
    for (int c = 0; c < IOCheckTable::kColumns; ++c)
        table().SetBoxAvailable(rowIndex, c, available);
    page->refresh();
}

bool IOCheckComBO::getCheckComboStatus(int column) const
{
    // The range test comes first, so a column outside the table reads as unchecked instead of
    // indexing past the row.
    return column >= 0 && column < IOCheckTable::kColumns && table().rows[rowIndex].checked[column];
}

void IOCheckComBO::setCheckComboStatus(int column, bool checked)
{
    table().SetBox(rowIndex, column, checked);
    page->refresh();
}

void IOCheckComBO::resetName()
{
    const IOCheckTable& t = table();
    const IOCheckTable::Row& row = t.rows[rowIndex];
    {
        const QSignalBlocker block(trigger);
        // Bounded by both counts: with 5 steps but 3 items in the combo, only the first 3 are
        // renamed.
        for (int i = 0; i < t.stepCount && i < trigger->count(); ++i)
            trigger->setItemText(i, InputSignalName(t.TriggerItemName(rowIndex, i)));
    }
    for (int c = 0; c < boxes.size(); ++c)
        if (row.boxVisible[c])
            boxes[c]->setText(OutputSignalName(t.ColumnName(c)));
}

// Rebuilds the row from the table. The trigger items are added blank and get their text from
// resetName, which therefore has to run after the combo is filled.
void IOCheckComBO::Refresh()
{
    const IOCheckTable& t = table();
    const IOCheckTable::Row& row = t.rows[rowIndex];
    {
        // Without the block, clearing and selecting would run SlotChangeTrigin and write passing
        // selections back into the table being read.
        const QSignalBlocker block(trigger);
        trigger->clear();
        for (int k = 0; k < row.itemCount; ++k)
            trigger->addItem(QString());
        trigger->setCurrentIndex(row.selected);
    }
    for (int c = 0; c < boxes.size(); ++c) {
        CheckBox* box = boxes[c];
        // Blocked so that a state set from the table is not reported to the page as a click.
        const QSignalBlocker block(box);
        // A Qt button ignores setChecked while it is not checkable, so checkable is switched on
        // before the state is set and off only after the tick is cleared. An unavailable box thus
        // shows no tick, whatever the table holds for it.
        if (row.available[c]) {
            box->setCheckable(true);
            box->setChecked(row.checked[c]);
        } else {
            box->setChecked(false);
            box->setCheckable(false);
        }
        setTextColour(box, row.available[c] ? Qt::yellow : Qt::gray);
        box->setVisible(row.boxVisible[c]);
    }
    {
        const QSignalBlocker block(cut);
        cut->setCurrentIndex(t.cutMode[rowIndex]);
    }
    resetName();
}

void IOCheckComBO::SlotChangeTrigin(int index)
{
    // The table turns the combo index into an input number, and that number is what the page
    // receives. A negative result means there is nothing to announce.
    const int input = table().SelectTrigger(rowIndex, index);
    if (input >= 0)
        emit changeTrigin(rowIndex, input);
}

void IOCheckComBO::SlotChangeCutMode(int mode)
{
    // Goes straight into the table; no signal is emitted to the page.
    table().SetCutMode(rowIndex, mode);
}

void IOCheckComBO::Slotclick(int column, int state)
{
    // The table is not touched here: the page's SlotClickCheckBox gets row, column and state and
    // decides what follows.
    emit clickeCheckBox(rowIndex, column, state);
}

// First of the forwarders listed in clickSlots; the digit in each name is the column it passes on,
// so Slotclick3 reports column 3.
void IOCheckComBO::Slotclick0(int state)
{
    Slotclick(0, state);
}

void IOCheckComBO::Slotclick1(int state)
{
    Slotclick(1, state);
}

void IOCheckComBO::Slotclick2(int state)
{
    Slotclick(2, state);
}

void IOCheckComBO::Slotclick3(int state)
{
    Slotclick(3, state);
}

void IOCheckComBO::Slotclick4(int state)
{
    Slotclick(4, state);
}

void IOCheckComBO::Slotclick5(int state)
{
    Slotclick(5, state);
}

void IOCheckComBO::Slotclick6(int state)
{
    Slotclick(6, state);
}

// Last forwarder; a further column would need another slot like this and its entry in clickSlots.
void IOCheckComBO::Slotclick7(int state)
{
    Slotclick(7, state);
}
