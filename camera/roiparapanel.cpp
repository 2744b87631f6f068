/*
 * Shows, places and fills the controls around the selected ROI of a camera view, and writes their
 * changes into the view's editing model. ShowHideROIPara does the main work: from the selection,
 * function code, shape and panel mode it derives visibility, positions, ranges and captions, and
 * the slots that change one of these call it afterwards. The slider slots work the other way,
 * storing one value and then running the test. Selection, panelMode, subObject and secondValue
 * live in the RoiEditTool, so a change made there reaches these widgets at the next
 * ShowHideROIPara call.
 */
#include "camera/roiparapanel.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <iterator>

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/roiedittool.h"
#include "vision/cammersingleton.h"
#include "vision/cammerviewdata.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"
#include "widgets/slider.h"

namespace {

const WizardPara& para()
{
    // Stands in while gpWPara is null; the pointer is tested on each call, so a record loaded
    // later is picked up.
    static const WizardPara defaults;
    return gpWPara ? *gpWPara : defaults;
}

QString text(int id)
{
    // A language outside 0 to 3 falls back to column 0. The id is used as it comes, so it must be
    // an existing row.
    return gaLanStr[id][gLan >= 0 && gLan < 4 ? gLan : 0];
}

QRect span(int x1, int y1, int x2, int y2)
{
    // A QRect built from two points includes both corners, so the width is x2 - x1 + 1: span(400,
    // F, right, F + 44) is 45 pixels high.
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// One of the three parameter sliders for a detection function: range, caption (text id) and
// the bits of the stored parameter it shows.
struct SliderSpec
{
    int minimum;
    int maximum;
    int caption;
    // Applied when a stored value is loaded into the slider: 0xFFFF takes the low half of param2,
    // 0xFF the low byte of param3.
    int mask;
};

// What the panel offers for a detection function (the ROI's function code): the caption of the
// function button, the three sliders and which of them show (the second and third of function
// 0 only with "show all parameters"), and whether the parameter switch shows.
struct FunctionPanel
{
    int function;       // -1: every function not listed
    int buttonText;
    SliderSpec sliders[3];
    bool shown[3];
    bool allParamOnly;
    bool paraSwitch;
};

// With every bit set, value & kAll gives the value back unchanged, negative ones included.
constexpr int kAll = -1;

// The last row must stay last, because functionPanel returns it for codes that are not listed. The
// ranges matter even for sliders that are not shown: ShowHideROIPara resets all three and stores
// back a value that the slider did not accept as it was.
const FunctionPanel kFunctionPanels[] = {
    {0, 25, {{0, 255, 23, kAll}, {0, 1000, 24, kAll}, {1, 10, 22, kAll}}, {true, true, true}, true, false},
    {1, 15, {{0, 99999, 13, kAll}, {0, 99999, 14, kAll}, {0, 255, 10, 0xFF}}, {true, true, true}, false, true},
    {2, 17, {{0, 255, 16, kAll}, {0, 255, 16, kAll}, {0, 255, 16, kAll}}, {false, false, false}, false, false},
    {3, 21, {{0, 100, 16, kAll}, {0, 10, 16, kAll}, {0, 10, 16, kAll}}, {false, false, false}, false, false},
    {4, 392, {{0, 255, 11, kAll}, {0, 50000, 24, kAll}, {0, 255, 16, kAll}}, {true, true, false}, false, false},
    {5, 393, {{0, 255, 10, kAll}, {0, 50000, 24, kAll}, {0, 255, 16, kAll}}, {true, true, false}, false, false},
    {6, 398, {{0, 100, 362, kAll}, {0, 50000, 24, kAll}, {0, 255, 16, kAll}}, {true, false, false}, false, false},
    {7, 521, {{0, 255, 10, kAll}, {0, 100, 627, 0xFFFF}, {1, 100, 22, kAll}}, {true, true, true}, false, true},
    {8, 626, {{0, 255, 11, kAll}, {0, 100, 627, 0xFFFF}, {1, 100, 22, kAll}}, {true, true, true}, false, true},
    {10, 583, {{1, 2, 16, kAll}, {1, 2, 16, kAll}, {1, 2, 16, kAll}}, {true, true, true}, false, false},
    {-1, 25, {{0, 255, 23, kAll}, {0, 1000, 24, kAll}, {1, 10, 22, kAll}}, {true, true, true}, false, false},
};

const FunctionPanel& functionPanel(int function)
{
    for (const FunctionPanel& p : kFunctionPanels)
        if (p.function == function)
            return p;
    // Code 9, for example, has no row and ends here: it gets the ranges of function 0, but all
    // three sliders without the "show all parameters" condition.
    return kFunctionPanels[std::size(kFunctionPanels) - 1];
}

} // namespace

// Ranges and empty captions given here are placeholders until ShowHideROIPara runs. The widgets
// have the view as parent and are destroyed by it. The tool must not be null, since the methods
// use it without a test.
RoiParaPanel::RoiParaPanel(QWidget* v, RoiEditTool* t, bool own)
    : QObject(v), view(v), tool(t), ownTool(own)
{
    param3Slider = new Slider(0, 10, 1, 25, view, "");
    param3Slider->hide();
    connect(param3Slider, &Slider::valueChanged, this, &RoiParaPanel::SlotMinWH);
    param1Slider = new Slider(0, 255, 1, 25, view, "");
    param1Slider->hide();
    connect(param1Slider, &Slider::valueChanged, this, &RoiParaPanel::SlotSensitivity);
    param2Slider = new Slider(0, 1000, 1, 50, view, "");
    param2Slider->hide();
    connect(param2Slider, &Slider::valueChanged, this, &RoiParaPanel::SlotArea);

    functionLabel = new QLabel(text(2), view);
    QFont f = functionLabel->font();
    f.setFamily(QStringLiteral("wqy-microhei"));
    f.setPixelSize(30);
    functionLabel->setFont(f);
    QPalette pal = functionLabel->palette();
    // Each colour group is set separately, so the label stays green when the window loses focus or
    // is disabled.
    pal.setBrush(QPalette::Active, QPalette::WindowText, Qt::green);
    pal.setBrush(QPalette::Inactive, QPalette::WindowText, Qt::green);
    pal.setBrush(QPalette::Disabled, QPalette::WindowText, Qt::green);
    functionLabel->setPalette(pal);
    functionLabel->hide();

    functionButton = new ColorButton("", view, 3);
    functionButton->hide();
    connect(functionButton, &QPushButton::clicked, this, &RoiParaPanel::SlotChangeFunc);
    paraSwitchButton = new ColorButton(text(3), view, 3);
    paraSwitchButton->hide();
    connect(paraSwitchButton, &QPushButton::clicked, this, &RoiParaPanel::SlotChangeParaShow);

    outNList = new ComboBox(view);
    for (int i = 0; i < 4; ++i)
        outNList->addItem(tr("N%1").arg(i + 1), i);
    QFont lf = outNList->font();
    lf.setFamily(QStringLiteral("wqy-microhei"));
    lf.setPixelSize(20);
    outNList->setFont(lf);
    outNList->setItemHeight(50);
    outNList->hide();
    // Connected after the items are in: adding the first item to an empty combo box makes it
    // current and emits the signal, which could store output 0 in the model.
    connect(outNList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &RoiParaPanel::SlotOutN);

    nextRoiButton = new ColorButton(text(4), view, 3);
    nextRoiButton->hide();
    connect(nextRoiButton, &QPushButton::clicked, this, &RoiParaPanel::SlotNextROI);
    changeObjectButton = new ColorButton("", view, 3);
    changeObjectButton->hide();
    connect(changeObjectButton, &QPushButton::clicked, this, &RoiParaPanel::SlotChangeObject);

    // The order fixes the meaning of each button: index 0 to 3 matches the +10, +1, -1, -10
    // captions set in ShowHideROIPara and the step numbers given to SlotSize.
    void (RoiParaPanel::*steps[4])() = {&RoiParaPanel::SlotAdd10, &RoiParaPanel::SlotAdd1,
                                        &RoiParaPanel::SlotSub1, &RoiParaPanel::SlotSub10};
    for (int i = 0; i < 4; ++i) {
        stepButtons[i] = new ColorButton("", view, 3);
        stepButtons[i]->SetRepeat();
        stepButtons[i]->hide();
        connect(stepButtons[i], &QPushButton::clicked, this, steps[i]);
    }

    fineTuneButton = new ColorButton("", view, 4);
    fineTuneButton->setCheckable(true);
    fineTuneButton->setGeometry(350, gShowH - 80, 100, 75);
    fineTuneButton->hide();
    connect(fineTuneButton, &QPushButton::toggled, this, [this](bool on) {
        fineTuneButton->setChecked(on);
        ShowHideROIPara();
    });

    // dx and dy are captured by value in the click handler, because these parameters are gone by
    // the time a button is clicked. Screen y grows downwards, so "up" is dy = -1.
    auto moveButton = [this](int id, int x, int dx, int dy) {
        auto* b = new ColorButton(text(id), view, 4);
        b->SetRepeat();
        b->setGeometry(x, gShowH - 80, 200, 75);
        b->hide();
        connect(b, &QPushButton::clicked, this, [this, dx, dy] { tool->MoveBy(dx, dy); });
        return b;
    };
    moveUpButton = moveButton(5, 460, 0, -1);
    moveDownButton = moveButton(6, 670, 0, 1);
    moveLeftButton = moveButton(7, 880, -1, 0);
    moveRightButton = moveButton(8, 1090, 1, 0);
    modeButton = new ColorButton("", view, 4);
    modeButton->setGeometry(1300, gShowH - 80, 220, 75);
    modeButton->hide();
    connect(modeButton, &QPushButton::clicked, this, &RoiParaPanel::SlotMoveAll);
}

RoiParaPanel::~RoiParaPanel()
{
    if (ownTool)
        delete tool;
}

bool RoiParaPanel::haveSelection() const
{
    // Guards the other methods: slot() and the model may be used only after this returned true.
    // With a count of 3, the indices 0 to 2 pass; -1, a missing view or a missing model do not.
    const CammerSingleton* m = tool->view ? tool->view->editModel : nullptr;
    return m && tool->selected >= 0 && tool->selected < m->count[tool->point()];
}

int RoiParaPanel::slot() const
{
    // Turns the index within the detection point into the index of the model's per-ROI arrays such
    // as function, param1 and shapeType. outN is the exception and takes the plain selected index.
    return tool->Slot(tool->selected);
}

void RoiParaPanel::test()
{
    // Calling an empty std::function throws, so a panel without a test callback skips the test.
    if (runTest)
        runTest(tool->point(), tool->selected);
}

// The store argument is the slot that also serves the slider's own signal, so a corrected value of
// a packed parameter replaces just the active half. tool->secondValue must therefore name the
// right half before this is called.
void RoiParaPanel::resetSlider(Slider* slider, int minimum, int maximum, int value, int textId,
                               void (RoiParaPanel::*store)(int))
{
    slider->Reset(minimum, maximum, 1, value, text(textId));
    // A value outside the range is stored as the slider shows it, also when the slider already
    // stood at that value and so emitted nothing.
    if (slider->value() != value)
        (this->*store)(slider->value());
}

// The order of the steps matters: visibility comes first because placement counts the sliders that
// are not hidden, and secondValue is cleared before the values are loaded because a correction is
// stored through the slider slots.
void RoiParaPanel::ShowHideROIPara()
{
    // The test preview belongs to the ROI the panel showed.
    if (tool->view)
        tool->view->testPreview = false;
    // The fine-tune button and its row are left out of this list, since they stay usable in panel
    // modes 1 and 2, where everything listed here is hidden.
    QWidget* panel[] = {param1Slider, param2Slider, param3Slider, functionLabel, functionButton,
                        paraSwitchButton, changeObjectButton, stepButtons[0], stepButtons[1],
                        stepButtons[2], stepButtons[3], nextRoiButton, outNList};
    if (!haveSelection()) {
        for (QWidget* w : panel)
            w->hide();
        fineTuneButton->hide();
        // Unchecking a checked button emits toggled, which re-enters this function through the
        // handler set in the constructor. The second pass finds it unchecked, so the recursion
        // ends there.
        fineTuneButton->setChecked(false);
        for (QWidget* w : {static_cast<QWidget*>(moveUpButton), static_cast<QWidget*>(moveDownButton),
                           static_cast<QWidget*>(moveLeftButton),
                           static_cast<QWidget*>(moveRightButton), static_cast<QWidget*>(modeButton)})
            w->hide();
        // The next selection starts with the parameter panel and the first sub-object again;
        // caption 12 is the one SlotMoveAll uses for mode 0.
        tool->panelMode = 0;
        tool->subObject = 0;
        modeButton->setText(text(12));
        view->update();
        return;
    }
    CammerSingleton* m = tool->view->editModel;
    const WizardPara& w = para();
    const int g = tool->point();
    const int s = slot();
    const int f = m->function[s];
    const FunctionPanel& fp = functionPanel(f);
    const int type = m->shapeType[s];
    Slider* const sliders[3] = {param1Slider, param2Slider, param3Slider};

    // Image extent of the ROI.
    int top = 0, bottom = 0;
    const QRect ext = tool->ImageExtent(s);
    if (ext.isValid()) {
        top = ext.top();
        // QRect::bottom() is the last row inside, so 1 is added: rows 100 to 149 give top 100 and
        // bottom 150. An invalid extent leaves both at 0.
        bottom = ext.bottom() + 1;
    }

    if (tool->panelMode == 0) {
        // The first slider depends on the table alone. For function 0 with showAllParam off, the
        // other two stay hidden although their shown flags are set.
        for (int i = 0; i < 3; ++i)
            sliders[i]->setVisible(fp.shown[i] && (i == 0 || !fp.allParamOnly || w.showAllParam));
        if (w.spotOn || w.ignoreAreaOn || w.manualLocateOn || w.angleCorrect || w.blackAreaOn
            || w.whiteAreaOn || w.whiteNumOn || w.blackNumOn || w.similarityOn) {
            functionButton->show();
            functionLabel->show();
        }
        changeObjectButton->show();
        for (ColorButton* b : stepButtons)
            b->show();
        nextRoiButton->show();
        if (g == 0 && w.ngEjectorPulse) {
            // Without the blocker, loading the list would call SlotOutN and write the clamped
            // index back. A stored 7 shows as index 3, "N4", while the model keeps 7.
            const QSignalBlocker block(outNList);
            outNList->setCurrentIndex(std::min(std::max(m->outN[tool->selected], 0), 3));
            outNList->show();
        }
    } else {
        for (QWidget* wd : panel)
            wd->hide();
    }

    // Placement.
    const int u = 51 * (2 + (param2Slider->isHidden() ? 0 : 1) + (param3Slider->isHidden() ? 0 : 1));
    // roiScaleY turns image rows into screen rows: row 300 at a scale of 0.5 is screen row 150.
    const int dTop = static_cast<int>(top * tool->roiScaleY);
    const int dBottom = static_cast<int>(bottom * tool->roiScaleY);
    int F;
    // First choice is above the ROI. u is the height needed, 51 pixels a row: two rows are always
    // counted, and each shown optional slider adds one. With three sliders u is 204, so a ROI
    // starting at 300 gives F = 76 and leaves 20 pixels of space.
    if (u + 20 < dTop) {
        F = dTop - u - 20;
    } else if (u + dBottom + 20 < gShowH - 70) {
        // Second choice is below the ROI, as long as the rows end above the bottom strip used by
        // the fine-tune row.
        F = dBottom + 20;
    } else if (type == CammerSingleton::kRect) {
        // A rectangle with no room above or below gets the panel inside, 20 pixels under its top
        // edge.
        F = dTop + 20;
    } else if (type == CammerSingleton::kRing) {
        const Circle& c = m->circle[s];
        // A large enough circle takes the panel in its upper half: with u = 204, r = 300 and cy =
        // 500, F is 276 and the rows end above the centre. A smaller one sends the panel to the
        // bottom of the screen.
        F = (u + 20 < c.r) ? c.cy - u - 20 : gShowH - 70 - u;
    } else if (type == CammerSingleton::kPolygon) {
        QVector<int> ys;
        for (const QPoint& q : m->polygon[s].displayPoints)
            ys.append(q.y());
        // Sorting makes neighbours in the list neighbours in height, so the loop below can look
        // for a vertical gap between corners. Corners at 100, 180 and 500 with u = 204 give the
        // gap 320 > 224, hence F = 276. With no such gap the bottom position stays.
        std::sort(ys.begin(), ys.end());
        F = gShowH - 70 - u;
        if (!ys.isEmpty() && ys.first() > u + 20) {
            F = ys.first() - u - 20;
        } else {
            for (int i = 0; i + 1 < ys.size(); ++i) {
                if (ys[i + 1] - ys[i] > u + 20) {
                    F = ys[i + 1] - u - 20;
                    break;
                }
            }
        }
    } else {
        F = gShowH - 70 - u;
    }
    const int right = gShowW / 2 + 424;
    param1Slider->setGeometry(span(400, F, right, F + 44));
    // F moves down by 50 only for a slider that is shown, so the button row follows directly under
    // the last visible slider.
    if (!param2Slider->isHidden()) {
        param2Slider->setGeometry(span(400, F + 50, right, F + 94));
        F += 50;
    }
    if (!param3Slider->isHidden()) {
        param3Slider->setGeometry(span(400, F + 50, right, F + 94));
        F += 50;
    }
    // Language 3 gets wider caption buttons, 180 pixels instead of 120. Everything to the right
    // shifts with them: by 60 after the first wide button and by 120 after the second.
    const bool jp = gLan == 3;
    const int y1 = F + 50, y2 = F + 94;
    functionLabel->setGeometry(span(400, y1, 479, y2));
    functionButton->setGeometry(span(483, y1, 602, y2));
    paraSwitchButton->setGeometry(span(606, y1, jp ? 785 : 725, y2));
    outNList->setGeometry(span(jp ? 789 : 729, y1, jp ? 853 : 793, y2));
    nextRoiButton->setGeometry(span(jp ? 857 : 797, y1, jp ? 1036 : 916, y2));
    const int objX = jp ? 1040 : 920;
    changeObjectButton->setGeometry(span(objX, y1, objX + 89, y2));
    for (int i = 0; i < 4; ++i) {
        const int x = objX + 93 * (i + 1);
        stepButtons[i]->setGeometry(span(x, y1, x + 89, y2));
    }

    // Sliders by function.
    tool->secondValue = false;
    // secondValue has just been cleared, so packed parameters start with their low part, as the
    // masks in the table expect.
    const int values[3] = {m->param1[s], m->param2[s], m->param3[s]};
    void (RoiParaPanel::*const stores[3])(int) = {&RoiParaPanel::SlotSensitivity, &RoiParaPanel::SlotArea,
                                                  &RoiParaPanel::SlotMinWH};
    for (int i = 0; i < 3; ++i) {
        const SliderSpec& spec = fp.sliders[i];
        // For function 7 with param2 = 0x0032000A the slider gets 10; the 50 in the upper half
        // stays in the model, because SlotArea replaces one half at a time.
        resetSlider(sliders[i], spec.minimum, spec.maximum, values[i] & spec.mask, spec.caption, stores[i]);
    }
    functionButton->setText(text(fp.buttonText));

    // Fine-tune row.
    fineTuneButton->show();
    const bool fine = fineTuneButton->isChecked();
    fineTuneButton->setText(fine ? QStringLiteral("隐藏") : QStringLiteral("微调"));
    for (QWidget* b : {static_cast<QWidget*>(moveUpButton), static_cast<QWidget*>(moveDownButton),
                       static_cast<QWidget*>(moveLeftButton), static_cast<QWidget*>(moveRightButton),
                       static_cast<QWidget*>(modeButton)})
        b->setVisible(fine);

    // The switch belongs to functions 1, 7 and 8. A further packed function needs its table row, a
    // branch in SlotChangeParaShow and the packing in SlotArea or SlotMinWH.
    paraSwitchButton->setVisible(tool->panelMode == 0 && fp.paraSwitch);

    // Just the captions depend on this; the buttons send the same step numbers 0 to 3 either way,
    // and the tool turns them into a change.
    const bool radius = type == CammerSingleton::kRing && tool->subObject <= 1;
    static const char* const radiusTexts[4] = {"+10", "+1", "-1", "-10"};
    static const char* const pointTexts[4] = {"Y -1", "X -1", "Y +1", "X +1"};
    for (int i = 0; i < 4; ++i)
        stepButtons[i]->setText(radius ? tr(radiusTexts[i]) : tr(pointTexts[i]));

    int objText;
    if (type == CammerSingleton::kRect)
        objText = tool->subObject == 1 ? 29 : 30;
    else if (type == CammerSingleton::kRing)
        objText = tool->subObject == 1 ? 26 : (tool->subObject == 2 ? 27 : 28);
    else
        objText = 31;
    // Text 31 takes a number counted from 1, so sub-object 0 is shown as 1.
    changeObjectButton->setText(objText == 31 ? text(31).arg(tool->subObject + 1)
                                              : text(objText));
    view->update();
}

void RoiParaPanel::SlotSensitivity(int v)
{
    if (!haveSelection())
        return;
    // Stored before the test runs, since test() passes on the point and the ROI index but not the
    // value.
    tool->view->editModel->param1[slot()] = v;
    test();
}

void RoiParaPanel::SlotArea(int v)
{
    if (!haveSelection())
        return;
    CammerSingleton* m = tool->view->editModel;
    const int s = slot();
    if (m->function[s] == 7 || m->function[s] == 8) {
        // Replaces one 16-bit half and keeps the other: 0x0032000A with secondValue set and v = 60
        // becomes 0x003C000A. The work is done unsigned so that shifting into the top bit is well
        // defined.
        const unsigned old = static_cast<unsigned>(m->param2[s]);
        const unsigned half = static_cast<unsigned>(v) & 0xFFFFu;
        const unsigned now = tool->secondValue ? ((old & 0xFFFFu) | (half << 16))
                                               : ((old & 0xFFFF0000u) | half);
        m->param2[s] = static_cast<int>(now);
    } else {
        m->param2[s] = v;
    }
    test();
}

void RoiParaPanel::SlotMinWH(int v)
{
    if (!haveSelection())
        return;
    CammerSingleton* m = tool->view->editModel;
    const int s = slot();
    if (m->function[s] == 1) {
        // Function 1 packs two bytes into param3, and the bits above them are kept: 0x00050A14
        // with secondValue set and v = 20 becomes 0x00051414.
        const unsigned old = static_cast<unsigned>(m->param3[s]);
        const unsigned byte = static_cast<unsigned>(v) & 0xFFu;
        const unsigned now = tool->secondValue ? ((old & ~0xFF00u) | (byte << 8))
                                               : ((old & ~0xFFu) | byte);
        m->param3[s] = static_cast<int>(now);
    } else {
        m->param3[s] = v;
    }
    test();
}

void RoiParaPanel::SlotOutN(int index)
{
    // QComboBox reports -1 when no item is current, which is dropped here. Outputs are kept for
    // detection point 0 alone.
    if (tool->point() != 0 || !haveSelection() || index < 0 || index > 3)
        return;
    tool->view->editModel->outN[tool->selected] = index;
}

void RoiParaPanel::SlotChangeParaShow()
{
    // Flipped before the slider is reset: the slots choose the half to write by this flag, so a
    // later flip would let the newly shown value overwrite the other half.
    tool->secondValue = !tool->secondValue;
    if (haveSelection()) {
        CammerSingleton* m = tool->view->editModel;
        const int s = slot();
        const int f = m->function[s];
        const bool second = tool->secondValue;
        if (f == 7 || f == 8) {
            const unsigned p2 = static_cast<unsigned>(m->param2[s]);
            // 0x0032000A gives 50 for the second half and 10 for the first. The unsigned shift
            // keeps the result at 0 to 65535 even with the top bit set. Range and first caption
            // repeat the table rows of functions 7 and 8 and must change with them.
            resetSlider(param2Slider, 0, 100, second ? int(p2 >> 16) : int(p2 & 0xFFFF),
                        second ? 628 : 627, &RoiParaPanel::SlotArea);
        } else if (f == 1) {
            const unsigned p3 = static_cast<unsigned>(m->param3[s]);
            resetSlider(param3Slider, 0, 255, second ? int((p3 >> 8) & 0xFF) : int(p3 & 0xFF),
                        second ? 11 : 10, &RoiParaPanel::SlotMinWH);
        }
    }
    view->update();
}

void RoiParaPanel::SlotChangeFunc()
{
    if (!haveSelection())
        return;
    // The new function brings its own ranges and captions, so the panel is rebuilt after the
    // change.
    tool->ChangeFunction();
    ShowHideROIPara();
    tool->secondValue = false;
}

void RoiParaPanel::SlotNextROI()
{
    if (tool->NextROI()) {
        ShowHideROIPara();
        view->update();
    }
}

void RoiParaPanel::SlotChangeObject()
{
    tool->NextSubObject();
    ShowHideROIPara();
    view->update();
}

void RoiParaPanel::SlotSize(int step)
{
    // The panel is not laid out again here, so its controls keep their place while the ROI is
    // being stepped.
    tool->SizeStep(step);
    view->update();
}

void RoiParaPanel::SlotMoveAll()
{
    if (haveSelection()) {
        // Cycles 0, 1, 2 and back to 0. Mode 0 shows the parameters; the other two leave just the
        // fine-tune row.
        tool->panelMode = (tool->panelMode + 1) % 3;
        static const int captions[3] = {12, 32, 34};
        modeButton->setText(text(captions[tool->panelMode]));
    }
    ShowHideROIPara();
}
