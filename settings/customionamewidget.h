#ifndef CUSTOMIONAMEWIDGET_H
#define CUSTOMIONAMEWIDGET_H

#include <QWidget>

class ColorButton;
class ComboBox;
class IOWidget;
class QGridLayout;
class QLabel;

// The terminal-name page: gives each of the I/O board's 8 input terminals one of the 16 input
// signal names and each of its 8 output terminals one of the 14 output signal names. A child of
// the main window, built at start-up (init, then hidden) and opened from the settings window.
//
// The chosen names live in the settings window's I/O check page (IOWidget), whose rows show
// them; the page finds that page below the main window when it is built, or is handed it with
// SetIOWidget. Confirm stores the choices there and into the edit copy (gpWParaBak, ints
// 238..253), relabels the I/O check page and shows the settings window again. Without an I/O
// check page the page works on the live record's names and stores into the edit copy only.
class CustomIONameWidget : public QWidget
{
    Q_OBJECT
public:
    // parent: the main window.
    explicit CustomIONameWidget(QWidget* parent);

    // Takes the I/O check page (and its parent, the settings window) whose names the page edits.
    void SetIOWidget(IOWidget* page);
    IOWidget* ioWidget() const { return ioPage; }

    // Each combo selects its terminal's current name.
    void init();

    ComboBox* inputCombo(int k) const { return inputCombos[k]; }
    ComboBox* outputCombo(int k) const { return outputCombos[k]; }
    QLabel* inputLabel(int k) const { return inputLabels[k]; }
    QLabel* outputLabel(int k) const { return outputLabels[k]; }
    ColorButton* confirmButton() const { return confirm; }

public slots:
    void accept();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int* inputNameIndex();
    int* outputNameIndex();

    IOWidget* ioPage = nullptr;
    QWidget* settingsWindow = nullptr;
    ComboBox* inputCombos[8] = {};
    ComboBox* outputCombos[8] = {};
    QLabel* inputLabels[8] = {};
    QLabel* outputLabels[8] = {};
    ColorButton* confirm = nullptr;
    QGridLayout* grid = nullptr;
    // The live record's names while there is no I/O check page.
    int ownInputNames[8] = {};
    int ownOutputNames[8] = {};
};

#endif // CUSTOMIONAMEWIDGET_H
