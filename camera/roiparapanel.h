#ifndef ROIPARAPANEL_H
#define ROIPARAPANEL_H

// Parameter panel of a camera view: shown next to the selected ROI, with up to three sliders for
// the ROI's parameters (captions and ranges by the ROI's function), the function button, the
// switch between the two halves of a packed parameter, the NG output list, the next-ROI and
// change-object buttons, four stepping buttons, and the fine-tune row (move buttons and the
// mode button) at the bottom of the screen. All widgets are children of the view, created
// hidden. Every slider change is stored at once in the view's editing model and runs the
// detection test of that ROI.

#include <QObject>

#include <functional>

class QLabel;
class QWidget;
class ColorButton;
class ComboBox;
class RoiEditTool;
class Slider;

class RoiParaPanel : public QObject
{
    Q_OBJECT
public:
    // With ownTool the panel deletes the tool with itself.
    RoiParaPanel(QWidget* view, RoiEditTool* tool, bool ownTool = false);
    ~RoiParaPanel() override;
    RoiEditTool* Tool() const { return tool; }

    // Test evaluation of one ROI (detection point, ROI index) on the shown template.
    std::function<void(int point, int roi)> runTest;

    Slider* param3Slider;
    Slider* param1Slider;
    Slider* param2Slider;
    QLabel* functionLabel;
    ColorButton* functionButton;
    ColorButton* paraSwitchButton;
    ComboBox* outNList;
    ColorButton* nextRoiButton;
    ColorButton* changeObjectButton;
    ColorButton* stepButtons[4];
    ColorButton* fineTuneButton;
    ColorButton* moveUpButton;
    ColorButton* moveDownButton;
    ColorButton* moveLeftButton;
    ColorButton* moveRightButton;
    ColorButton* modeButton;

public slots:
    void ShowHideROIPara();
    void SlotMinWH(int v);
    void SlotSensitivity(int v);
    void SlotArea(int v);
    void SlotOutN(int index);
    void SlotChangeFunc();
    void SlotChangeParaShow();
    void SlotNextROI();
    void SlotChangeObject();
    void SlotSize(int step);
    void SlotAdd10() { SlotSize(0); }
    void SlotAdd1() { SlotSize(1); }
    void SlotSub1() { SlotSize(2); }
    void SlotSub10() { SlotSize(3); }
    void SlotMoveAll();

private:
    bool haveSelection() const;
    int slot() const;
    void test();
    void resetSlider(Slider* slider, int minimum, int maximum, int value, int textId,
                     void (RoiParaPanel::*store)(int));

    QWidget* view;
    RoiEditTool* tool;
    bool ownTool;
};

#endif // ROIPARAPANEL_H
