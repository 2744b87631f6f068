// Parameter panel of the camera view: packed parameters, function cycle, placement, NG output
// list and the mode button, on real widgets (offscreen).

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "camera/roiparapanel.h"
#include "roiedithost.h"
#include "testmain.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"
#include "widgets/slider.h"

namespace {

QString tx(int id)
{
    return gaLanStr[id][gLan];
}

class RoiPanel : public ::testing::Test
{
protected:
    RoiPanel()
    {
        view.resize(1024, 768);
        panel = new RoiParaPanel(&view, h.tool.get());
        h.tool->showHidePara = [this] { panel->ShowHideROIPara(); };
        panel->runTest = [this](int g, int k) { tests << QPoint(g, k); };
    }
    // A rectangle ROI with the given function and parameters, selected, panel refreshed.
    int roi(int function, int p1, int p2, int p3, QRect display = QRect(100, 300, 200, 100))
    {
        h.rect(display.topLeft(), display.bottomRight());
        const int k = h.tool->selected;
        const int s = h.tool->Slot(k);
        h.edit->function[s] = function;
        h.edit->param1[s] = p1;
        h.edit->param2[s] = p2;
        h.edit->param3[s] = p3;
        panel->ShowHideROIPara();
        return s;
    }

    RoiEditHost h;
    QWidget view;
    RoiParaPanel* panel;
    QList<QPoint> tests;
};

TEST_F(RoiPanel, SpotGrayLimitsArePackedInParam3)
{
    const int s = roi(1, 80, 500, 12800);
    EXPECT_EQ(panel->param3Slider->value(), 0);
    EXPECT_EQ(panel->param3Slider->objectName(), tx(10));
    EXPECT_FALSE(panel->paraSwitchButton->isHidden());
    panel->paraSwitchButton->click();
    EXPECT_EQ(panel->param3Slider->value(), 50);
    EXPECT_EQ(panel->param3Slider->objectName(), tx(11));
    tests.clear();
    panel->param3Slider->setValue(60);
    EXPECT_EQ(h.edit->param3[s], 15360);
    EXPECT_EQ(tests, QList<QPoint>{QPoint(0, 0)});
    // A refreshed panel edits the first half again.
    panel->ShowHideROIPara();
    panel->param3Slider->setValue(7);
    EXPECT_EQ(h.edit->param3[s], 15360 + 7);
}

TEST_F(RoiPanel, CountLimitsArePackedInParam2)
{
    const int s = roi(7, 128, 6553601, 1);
    EXPECT_EQ(panel->param2Slider->value(), 1);
    EXPECT_EQ(panel->param2Slider->objectName(), tx(627));
    panel->SlotChangeParaShow();
    EXPECT_EQ(panel->param2Slider->value(), 100);
    EXPECT_EQ(panel->param2Slider->objectName(), tx(628));
    panel->param2Slider->setValue(80);
    EXPECT_EQ(h.edit->param2[s], 5242881);
}

TEST_F(RoiPanel, OutOfRangeParameterIsStoredClampedEvenWhenTheSliderDidNotMove)
{
    const int a = roi(0, 45, 1500, 3);
    EXPECT_EQ(h.edit->param2[a], 1000);
    // The slider already stands at 1000 for the next ROI.
    const int b = roi(0, 45, 2000, 3, QRect(500, 300, 200, 100));
    EXPECT_EQ(panel->param2Slider->value(), 1000);
    EXPECT_EQ(h.edit->param2[b], 1000);
}

TEST_F(RoiPanel, FunctionButtonCyclesAvailableFunctionsWithTheirDefaults)
{
    h.para->spotOn = 1;
    const int s = roi(0, 45, 30, 3);
    EXPECT_FALSE(panel->functionButton->isHidden());
    EXPECT_EQ(panel->functionButton->text(), tx(25));
    panel->functionButton->click();
    EXPECT_EQ(h.edit->function[s], 1);
    EXPECT_EQ(h.edit->param1[s], 80);
    EXPECT_EQ(h.edit->param2[s], 500);
    EXPECT_EQ(h.edit->param3[s], 12800);
    EXPECT_EQ(panel->functionButton->text(), tx(15));
    panel->functionButton->click();
    EXPECT_EQ(h.edit->function[s], 0);
    EXPECT_EQ(h.edit->param2[s], 30);
    EXPECT_EQ(h.edit->param3[s], 3);
}

TEST_F(RoiPanel, PlacementAboveBelowOrInside)
{
    // Function 4: param1 and param2 sliders, panel height 153. A ROI 30 px below the top.
    roi(4, 50, 100, 0, QRect(QPoint(100, 30), QPoint(300, 129)));
    const QRect img = h.edit->rect[0].imageRect;
    const int below = (img.bottom() + 1) * 2 + 20;
    EXPECT_EQ(panel->param1Slider->geometry().top(), below);
    EXPECT_EQ(panel->param1Slider->geometry().right(), 1024 / 2 + 424);
    EXPECT_EQ(panel->param2Slider->geometry().top(), below + 50);
    EXPECT_TRUE(panel->param3Slider->isHidden());
    EXPECT_EQ(panel->functionButton->geometry().top(), below + 100);

    // A ROI 600 px down: above it.
    roi(4, 50, 100, 0, QRect(QPoint(500, 600), QPoint(700, 700)));
    const int top = h.edit->rect[1].imageRect.top() * 2;
    EXPECT_EQ(panel->param1Slider->geometry().top(), top - 153 - 20);

    // A rectangle filling the screen height: 20 px under its top edge.
    roi(4, 50, 100, 0, QRect(QPoint(300, 3), QPoint(600, 764)));
    EXPECT_EQ(panel->param1Slider->geometry().top(), h.edit->rect[2].imageRect.top() * 2 + 20);
}

TEST_F(RoiPanel, JapaneseButtonsAreWider)
{
    const int oldLan = gLan;
    roi(1, 80, 500, 12800);
    EXPECT_EQ(panel->paraSwitchButton->width(), 120);
    EXPECT_EQ(panel->nextRoiButton->width(), 120);
    gLan = 3;
    panel->ShowHideROIPara();
    EXPECT_EQ(panel->paraSwitchButton->width(), 180);
    EXPECT_EQ(panel->nextRoiButton->width(), 180);
    EXPECT_EQ(panel->stepButtons[3]->geometry().right(), 1501);
    gLan = oldLan;
}

TEST_F(RoiPanel, NgOutputListOnlyForPointZeroWithEjectorPulse)
{
    const int s = roi(0, 45, 30, 3);
    EXPECT_TRUE(panel->outNList->isHidden());
    h.para->ngEjectorPulse = 1;
    panel->ShowHideROIPara();
    ASSERT_FALSE(panel->outNList->isHidden());
    panel->outNList->setCurrentIndex(2);
    EXPECT_EQ(h.edit->outN[s], 2);

    // Point 1: hidden, and a change is not stored.
    h.tool->DeselectROI();
    panel->ShowHideROIPara();
    *h.tool->editedDetect = 1;
    roi(0, 45, 30, 3);
    EXPECT_TRUE(panel->outNList->isHidden());
}

TEST_F(RoiPanel, ModeButtonHidesThePanelAndComesBackAfterThreePresses)
{
    roi(0, 45, 30, 3);
    panel->fineTuneButton->click();
    EXPECT_TRUE(panel->fineTuneButton->isChecked());
    EXPECT_EQ(panel->fineTuneButton->text(), QStringLiteral("隐藏"));
    EXPECT_FALSE(panel->modeButton->isHidden());
    EXPECT_FALSE(panel->moveUpButton->isHidden());
    panel->modeButton->click();
    EXPECT_EQ(h.tool->panelMode, 1);
    EXPECT_EQ(panel->modeButton->text(), tx(32));
    EXPECT_TRUE(panel->param1Slider->isHidden());
    EXPECT_FALSE(panel->moveUpButton->isHidden());
    panel->modeButton->click();
    EXPECT_EQ(panel->modeButton->text(), tx(34));
    EXPECT_EQ(h.tool->panelMode, 2);
    panel->modeButton->click();
    EXPECT_EQ(h.tool->panelMode, 0);
    EXPECT_EQ(panel->modeButton->text(), tx(12));
    EXPECT_FALSE(panel->param1Slider->isHidden());

    // Deselecting hides everything and resets the modes.
    h.tool->panelMode = 2;
    h.tool->DeselectROI();
    panel->ShowHideROIPara();
    EXPECT_TRUE(panel->fineTuneButton->isHidden());
    EXPECT_FALSE(panel->fineTuneButton->isChecked());
    EXPECT_EQ(h.tool->panelMode, 0);
}

TEST_F(RoiPanel, StepCaptionsAndChangeObjectFollowTheShape)
{
    *h.tool->drawTool = DrawTool::Ring;
    h.drag(QPoint(400, 300), {QPoint(500, 400)});
    ASSERT_EQ(h.tool->selected, 0);
    EXPECT_EQ(panel->stepButtons[0]->text(), QStringLiteral("+10"));
    EXPECT_EQ(panel->changeObjectButton->text(), tx(28));
    panel->changeObjectButton->click();
    EXPECT_EQ(panel->changeObjectButton->text(), tx(26));
    panel->changeObjectButton->click();
    EXPECT_EQ(panel->changeObjectButton->text(), tx(27));
    EXPECT_EQ(panel->stepButtons[0]->text(), QStringLiteral("Y -1"));
    panel->changeObjectButton->click();
    EXPECT_EQ(panel->changeObjectButton->text(), tx(28));
}

} // namespace

int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}

// What the operator sees change on the panel when the function button moves a ROI from one
// function to the next: the sliders that show, their captions and the values they stand at, and
// the parameter switch.
TEST_F(RoiPanel, TheFunctionButtonChangesTheSlidersTheOperatorSees)
{
    h.para->defectOn = 1;
    h.para->spotOn = 1;
    h.para->ignoreAreaOn = 1;
    h.para->whiteNumOn = 1;
    h.para->showAllParam = 0;
    roi(0, 45, 100, 3);

    // The sliders on the screen, top to bottom, as "caption value".
    const auto shown = [this] {
        QList<Slider*> sliders{panel->param1Slider, panel->param2Slider, panel->param3Slider};
        sliders.erase(std::remove_if(sliders.begin(), sliders.end(), [](Slider* s) { return s->isHidden(); }),
                      sliders.end());
        std::sort(sliders.begin(), sliders.end(), [](Slider* a, Slider* b) { return a->y() < b->y(); });
        QStringList seen;
        for (Slider* s : sliders)
            seen << s->objectName() + " " + QString::number(s->value());
        return seen;
    };
    struct Step
    {
        int button;         // the function button's caption
        QStringList sliders;
        bool paraSwitch;
    };
    const Step steps[] = {
        {25, {tx(23) + " 45"}, false},                                       // defect: the sensitivity only
        {15, {tx(13) + " 80", tx(14) + " 500", tx(10) + " 0"}, true},        // spot: areas and grey 0..50
        {17, {}, false},                                                      // ignore area: nothing to set
        {521, {tx(10) + " 128", tx(627) + " 1", tx(22) + " 1"}, true},       // white count
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(qPrintable(tx(step.button)));
        EXPECT_EQ(panel->functionButton->text(), tx(step.button));
        EXPECT_EQ(shown(), step.sliders);
        EXPECT_EQ(panel->paraSwitchButton->isHidden(), !step.paraSwitch);
        panel->functionButton->click();
    }

    // Back at the defect function; "show all parameters" adds its area and filter size.
    h.para->showAllParam = 1;
    panel->ShowHideROIPara();
    EXPECT_EQ(panel->functionButton->text(), tx(25));
    EXPECT_EQ(shown(), (QStringList{tx(23) + " 45", tx(24) + " " + QString::number(h.para->minArea),
                                    tx(22) + " " + QString::number(h.para->filterSize)}));
}
