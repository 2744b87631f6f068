#ifndef IOWIDGET_H
#define IOWIDGET_H

#include "widgets/textfit.h"

#include <QWidget>

#include "settings/iochecktable.h"

class ColorButton;
class ComboBox;
class IOCheckComBO;

// The I/O check page of the settings window ("Multiple detection IO Settings"): a table of 2 to 8
// detection steps, each with its trigger input, the output columns it owns and its cut mode.
// Built hidden by the settings window, which is its parent; it loads the live record once, when
// it is built. Confirm writes the table into the edit copy (gpWParaBak) only when the last
// visible column has an owner, hides the page and has the settings window show its current
// page again (its slot DoChangePage). Leaving without Confirm keeps the edited table in the page.
//
// The terminal-name page changes the terminal names in `table` and relabels the rows
// (ResetIOName).
class IOWidget : public QWidget, public PaintedTexts
{
    Q_OBJECT
public:
    // The texts it paints, as painted.
    QVector<TextFit::Painted> paintedTexts() const override;
    // parent: the settings window (WizardParaWidget).
    explicit IOWidget(QWidget* parent);

    // Loads the table from the live record, shows it and hides the page.
    void initIOWidget();
    void ResetOutput();
    void ResetIOName();
    // Shows the table in every row and in the step-count combo.
    void refresh();

    // The page of the settings window below the main window, or null while there is none.
    static IOWidget* Find(QWidget* mainWindow);

    ComboBox* stepCombo() const { return steps; }
    IOCheckComBO* row(int i) const { return rows[i]; }
    ColorButton* resetButton() const { return resetBtn; }
    ColorButton* confirmButton() const { return confirmBtn; }

    IOCheckTable table;

public slots:
    void SlotChangeDetectNum(int index);
    void SlotClickCheckBox(int row, int column, int state);
    void SlotChangeTrigin(int row, int input);
    void reset();
    void accept();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ComboBox* steps = nullptr;
    IOCheckComBO* rows[IOCheckTable::kRows] = {};
    ColorButton* resetBtn = nullptr;
    ColorButton* confirmBtn = nullptr;
};

#endif // IOWIDGET_H
