// The I/O check page and the terminal-name page as the operator touches them: what they show of
// the live record, the ownership rule on the check boxes, the trigger cascade in the combos, the
// text 512 refusal and the ints that Confirm writes into the edit copy (204..228 and 238..253).

#include "settingspagesenv.h"

#include "settings/customionamewidget.h"
#include "settings/iocheckcombo.h"
#include "settings/iowidget.h"
#include "settings/terminalnames.h"
#include "widgets/checkbox.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"

#include <QLabel>
#include <QTest>

namespace {

// Stands for the settings window: the I/O check page's parent, counting its page redraws.
class SettingsWindowStandIn : public QWidget
{
    Q_OBJECT
public:
    // The page is later expected to fill this window exactly, at (0, 0) with 1800 x 950.
    explicit SettingsWindowStandIn(QWidget* parent) : QWidget(parent) { setGeometry(60, 65, 1800, 950); }
    int pageRedraws = 0;

public slots:
    void DoChangePage() { ++pageRedraws; }
};

void touch(QWidget* w)
{
    // The click goes through real event handling, so a box that refuses input is tested as the
    // operator would meet it.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// The visible square of the page's boxes: 'X' checked, '.' available, '-' gray and uncheckable.
QStringList boxGrid(IOWidget* page)
{
    QStringList rows;
    // The step list starts at 2, so its index plus 2 is the number of visible rows and columns.
    const int n = page->stepCombo()->currentIndex() + 2;
    for (int i = 0; i < n; ++i) {
        QString s;
        for (int c = 0; c < n; ++c) {
            CheckBox* box = page->row(i)->checkBox(c);
            const bool gray = box->palette().color(QPalette::WindowText) == QColor(Qt::gray);
            // The colour and the checkable flag have to agree for every box. A mismatch is
            // reported with its row and column, and the grid is still completed.
            EXPECT_EQ(gray, !box->isCheckable()) << i << "," << c;
            s += box->isChecked() ? 'X' : (box->isCheckable() ? '.' : '-');
        }
        rows << s;
    }
    return rows;
}

QStringList itemTexts(ComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

class IOPages : public SettingsPagesEnv
{
protected:
    // The page reads the live record while it is built, so a test must fill `live` before calling
    // this. The Qt parents own both widgets; the fixture's pointers do not delete them.
    IOWidget* buildPage()
    {
        settings = new SettingsWindowStandIn(mainWindow.get());
        page = new IOWidget(settings);
        return page;
    }
    void showPage()
    {
        // A child counts as visible only when all its ancestors are shown, so the main window and
        // the settings window must be shown along with the page, which starts hidden.
        mainWindow->show();
        settings->show();
        page->show();
    }

    SettingsWindowStandIn* settings = nullptr;
    IOWidget* page = nullptr;
};

} // namespace

TEST_F(IOPages, PageIsBuiltHiddenWithTheLiveTable)
{
    live.ioSteps = 3;
    const int own[8] = {0, 1, 2, -1, -1, -1, -1, -1};
    for (int i = 0; i < 8; ++i) {
        live.ioStepOut[i] = own[i];
        live.ioStepTrig[i] = i < 3 ? i : 0;
        live.ioStepCut[i] = i % 3;
        // The name indexes run backwards so that a name cannot be mistaken for its terminal
        // number: input 0 shows name 15, and output 1 shows name 12.
        live.inNameIdx[i] = 15 - i;
        live.outNameIdx[i] = 13 - i;
    }
    buildPage();

    EXPECT_TRUE(page->isHidden());
    EXPECT_EQ(page->geometry(), QRect(0, 0, 1800, 950));
    // Seven items stand for 2 to 8 steps, so the live count of 3 is index 1.
    EXPECT_EQ(page->stepCombo()->count(), 7);
    EXPECT_EQ(page->stepCombo()->itemText(0), "twice");
    EXPECT_EQ(page->stepCombo()->currentIndex(), 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(page->row(i)->isHidden(), i >= 3) << i;
        EXPECT_EQ(page->row(i)->pos(), QPoint(30, 100 + 70 * i));
        EXPECT_EQ(page->row(i)->cutModeCombo()->currentIndex(), i % 3);
    }
    EXPECT_EQ(itemTexts(page->row(0)->cutModeCombo()), (QStringList{"Cut All", "Cut self", "Not Cut"}));
    showPage();
    EXPECT_EQ(boxGrid(page), (QStringList{"X--", "-X-", "--X"}));
    // isVisible() would be false for every box before showPage(), which is why this check comes
    // after it.
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(page->row(0)->checkBox(c)->isVisible(), c < 3) << c;

    // Trigger items read the input names; the columns read output terminals 1, 2 and then 0.
    EXPECT_EQ(itemTexts(page->row(0)->triggerCombo()),
              (QStringList{InputSignalName(15), InputSignalName(14), InputSignalName(13)}));
    // Row 1 has trigger 1, so row 2's list starts there, and its own trigger 2 is the second item.
    EXPECT_EQ(page->row(2)->triggerCombo()->currentIndex(), 1);  // inputs 1, 2 offered
    EXPECT_EQ(page->row(1)->checkBox(0)->text(), OutputSignalName(12));
    EXPECT_EQ(page->row(1)->checkBox(1)->text(), OutputSignalName(11));
    EXPECT_EQ(page->row(1)->checkBox(2)->text(), OutputSignalName(13));
    EXPECT_EQ(page->confirmButton()->text(), "Confirm");
    EXPECT_EQ(page->resetButton()->text(), "Reset");
    // The page is a grandchild of the main window, so the search has to go deeper than direct
    // children.
    EXPECT_EQ(IOWidget::Find(mainWindow.get()), page);
}

TEST_F(IOPages, TouchedBoxClosesTheBoxesAroundItUntilItIsUntouched)
{
    live.ioSteps = 5;
    buildPage();
    showPage();
    touch(page->row(0)->checkBox(0));
    // Row 0 is the top row, so this box closes just its own column in the rows below; nothing lies
    // to its left.
    EXPECT_EQ(boxGrid(page), (QStringList{"X....", "-....", "-....", "-....", "-...."}));
    touch(page->row(2)->checkBox(3));
    EXPECT_EQ(boxGrid(page), (QStringList{"X..--", "-..--", "-..X.", "----.", "----."}));
    // A gray box does not take a touch.
    touch(page->row(1)->checkBox(4));
    EXPECT_EQ(boxGrid(page), (QStringList{"X..--", "-..--", "-..X.", "----.", "----."}));
    touch(page->row(2)->checkBox(3));
    // Taking back (2, 3) reopens what it alone had closed; column 0 stays closed because row 0
    // still owns it.
    EXPECT_EQ(boxGrid(page), (QStringList{"X....", "-....", "-....", "-....", "-...."}));
    EXPECT_EQ(page->table.outputOwner[0], 0);
    EXPECT_EQ(page->table.outputOwner[3], -1);
}

TEST_F(IOPages, ConfirmWithoutAnOwnerOfTheLastColumnWarnsAndStoresNothing)
{
    live.ioSteps = 2;
    buildPage();
    showPage();
    const WizardPara before = edit;
    // With two steps the last column is column 1, output terminal 0, which still has no owner, so
    // Confirm must refuse.
    touch(page->row(0)->checkBox(0));  // output terminal 1 only
    LogCapture log;
    touch(page->confirmButton());
    // An ASSERT, since the next line reads the first warning and an empty list has none.
    ASSERT_EQ(warnings, QStringList{gaLanStr[512][1]});
    EXPECT_TRUE(warnings.first().startsWith("No select was made for"));
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(edit == before);
    EXPECT_EQ(settings->pageRedraws, 0);
    EXPECT_FALSE(log.lines().isEmpty());

    // Reset releases every column: the warning again.
    touch(page->row(1)->checkBox(1));
    touch(page->resetButton());
    EXPECT_EQ(boxGrid(page), (QStringList{"..", ".."}));
    touch(page->confirmButton());
    EXPECT_EQ(warnings.size(), 2);
    EXPECT_TRUE(edit == before);
}

TEST_F(IOPages, ConfirmWritesTheTableIntoTheEditCopyOnly)
{
    for (int i = 0; i < 8; ++i) {
        live.ioStepTrig[i] = 7;
        live.ioStepCut[i] = 1;
        // Row 7 owns every column at first. With 4 steps that row is hidden and loses them all, so
        // the boxes touched below start from an empty grid.
        live.ioStepOut[i] = 7;  // hidden once the step count drops
    }
    buildPage();
    showPage();
    const WizardPara liveBefore = live;
    // Expected values start from the edit copy and not from the live record, so any other live
    // value carried over would show as a difference.
    WizardPara expected = edit;

    page->stepCombo()->setCurrentIndex(2);  // 4 steps, as a pick in the combo
    // The visible triggers drop from 7 to 3, the last input of 4 steps. Row 3 follows row 2's
    // trigger 3 and so has one input to offer.
    EXPECT_EQ(page->row(3)->triggerCombo()->count(), 1);
    page->row(0)->triggerCombo()->setCurrentIndex(1);  // input 1
    // Row 1's list starts at row 0's new trigger 1, so index 1 is input 2. Rows 2 and 3 stay at 3,
    // giving 1, 2, 3, 3.
    page->row(1)->triggerCombo()->setCurrentIndex(1);  // input 2
    page->row(2)->cutModeCombo()->setCurrentIndex(2);
    touch(page->row(0)->checkBox(0));
    touch(page->row(1)->checkBox(1));
    touch(page->row(1)->checkBox(2));
    // This box gives the last column its owner, which Confirm requires; row 2 may stay without an
    // output.
    touch(page->row(3)->checkBox(3));
    touch(page->confirmButton());

    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(page->isHidden());
    EXPECT_EQ(settings->pageRedraws, 1);
    expected.ioSteps = 4;
    const int own[8] = {0, 1, 1, 3, -1, -1, -1, -1};
    // Hidden rows keep their stored trigger (beyond the offered inputs).
    const int trig[8] = {1, 2, 3, 3, 7, 7, 7, 7};
    const int cut[8] = {1, 1, 2, 1, 1, 1, 1, 1};
    for (int i = 0; i < 8; ++i) {
        expected.ioStepOut[i] = own[i];
        expected.ioStepTrig[i] = trig[i];
        expected.ioStepCut[i] = cut[i];
    }
    // Comparing int by int names the position that differs; the whole-record comparison after it
    // covers everything outside this range.
    for (int i = 204; i <= 228; ++i)
        EXPECT_EQ(edit[i], expected[i]) << "int " << i;
    EXPECT_TRUE(edit == expected);
    EXPECT_TRUE(live == liveBefore);

    // Opened again, the page shows the table it kept.
    page->show();
    // The grid matches what was confirmed, although the live record still holds the old owners.
    EXPECT_EQ(boxGrid(page), (QStringList{"X---", "-XX-", "----", "---X"}));
}

TEST_F(IOPages, TriggerPickRaisesTheFollowingRowsInTheirCombos)
{
    live.ioSteps = 4;
    const int trig[8] = {0, 1, 2, 3, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        live.ioStepTrig[i] = trig[i];
    buildPage();
    showPage();
    page->row(0)->triggerCombo()->setCurrentIndex(2);  // input 2
    // With 4 steps and a first input of 2 there are 4 - 2 = 2 items. Rows 1 and 2 are raised to
    // input 2, which is index 0 of their new lists.
    EXPECT_EQ(page->row(1)->triggerCombo()->count(), 2);  // inputs 2, 3
    EXPECT_EQ(page->row(1)->triggerCombo()->currentIndex(), 0);
    EXPECT_EQ(page->row(2)->triggerCombo()->currentIndex(), 0);
    // Row 3 already had input 3, above the pick, so it keeps it: 3 - 2 = index 1.
    EXPECT_EQ(page->row(3)->triggerCombo()->currentIndex(), 1);
    EXPECT_EQ(page->row(3)->triggerCombo()->currentText(), InputSignalName(3));

    page->row(0)->triggerCombo()->setCurrentIndex(0);
    EXPECT_EQ(page->row(1)->triggerCombo()->count(), 4);
    // Lowering the first pick does not undo the earlier raise. Row 1 keeps input 2, which is index
    // 2 now that its list starts at 0.
    EXPECT_EQ(page->row(1)->triggerCombo()->currentIndex(), 2);  // still input 2
}

TEST_F(IOPages, TerminalNamesGoToTheCheckTableAndTheEditCopy)
{
    for (int k = 0; k < 8; ++k) {
        live.inNameIdx[k] = (k + 3) % 16;
        live.outNameIdx[k] = (k + 5) % 14;
    }
    live.ioSteps = 2;
    buildPage();
    CustomIONameWidget names(mainWindow.get());
    // The page was not passed in; the dialog found it from the main window, so the page has to
    // exist before the dialog is built.
    EXPECT_EQ(names.ioWidget(), page);
    names.init();
    names.hide();
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(names.inputCombo(k)->count(), 16);
        EXPECT_EQ(names.outputCombo(k)->count(), 14);
        EXPECT_EQ(names.inputCombo(k)->currentIndex(), (k + 3) % 16);
        EXPECT_EQ(names.outputCombo(k)->currentIndex(), (k + 5) % 14);
    }
    EXPECT_EQ(names.inputLabel(1)->text(), "Input 3");
    EXPECT_EQ(names.outputLabel(2)->text(), "Output 4");
    EXPECT_EQ(names.inputCombo(0)->itemText(0), "Mol op");
    EXPECT_EQ(names.outputCombo(0)->itemText(13), "Mac mov");

    // Hidden here so that the check after Confirm proves the dialog brings the settings window
    // back.
    settings->hide();
    mainWindow->show();
    names.show();
    EXPECT_EQ(names.pos(), QPoint((1920 - names.width()) / 2, (1080 - names.height()) / 2));
    // Two terminals may carry the same name.
    names.inputCombo(0)->setCurrentIndex(9);
    names.inputCombo(1)->setCurrentIndex(9);
    names.outputCombo(0)->setCurrentIndex(1);
    names.outputCombo(1)->setCurrentIndex(12);
    const WizardPara liveBefore = live;
    const int stepsBefore = edit.ioSteps;
    touch(names.confirmButton());

    EXPECT_TRUE(names.isHidden());
    EXPECT_TRUE(settings->isVisible());
    for (int k = 0; k < 8; ++k) {
        // Just the first two entries of each list were changed; the other six must come through
        // with the values they were loaded with.
        const int in = k < 2 ? 9 : (k + 3) % 16;
        const int out = k == 0 ? 1 : k == 1 ? 12 : (k + 5) % 14;
        // The inputs take ints 238 to 245 and the outputs 246 to 253.
        EXPECT_EQ(edit[238 + k], in) << k;
        EXPECT_EQ(edit[246 + k], out) << k;
        EXPECT_EQ(page->table.inputNameIndex[k], in);
        EXPECT_EQ(page->table.outputNameIndex[k], out);
    }
    EXPECT_TRUE(live == liveBefore);
    EXPECT_EQ(edit.ioSteps, stepsBefore) << "only the names change in the edit copy";
    // The I/O check page shows the new names at once: columns read terminals 1 and 0.
    EXPECT_EQ(page->row(0)->checkBox(0)->text(), OutputSignalName(12));
    // Output terminal 0 is in the last column, and with two steps that is column 1, so its new
    // name 1 appears here and not in column 0.
    EXPECT_EQ(page->row(0)->checkBox(1)->text(), OutputSignalName(1));
    EXPECT_EQ(page->row(0)->triggerCombo()->itemText(1), InputSignalName(9));
}

TEST_F(IOPages, TerminalPageStandsAloneUntilTheCheckPageIsHandedIn)
{
    for (int k = 0; k < 8; ++k)
        live.inNameIdx[k] = 15;
    live.outNameIdx[0] = 99;  // a damaged record shows the first name
    CustomIONameWidget names(mainWindow.get());
    // No check page exists yet, so init() takes the names from the live record, and accept()
    // further down writes the edit copy without one.
    EXPECT_EQ(names.ioWidget(), nullptr);
    names.init();
    EXPECT_EQ(names.inputCombo(4)->currentIndex(), 15);
    EXPECT_EQ(names.outputCombo(0)->currentIndex(), 0);
    names.inputCombo(4)->setCurrentIndex(2);
    names.accept();
    EXPECT_EQ(edit.inNameIdx[4], 2);
    // What is stored is what was shown: the index 99 was replaced by 0 in the combo, and 0 goes
    // into the edit copy.
    EXPECT_EQ(edit.outNameIdx[0], 0);
    EXPECT_TRUE(names.isHidden());

    // Handed in later, the page edits the check page's names.
    buildPage();
    names.SetIOWidget(page);
    // The value differs from the live record's 15 and from the 2 just accepted, so reading 7
    // proves that init() now takes the names from the page's table.
    page->table.inputNameIndex[4] = 7;
    names.init();
    EXPECT_EQ(names.inputCombo(4)->currentIndex(), 7);
}

TEST_F(IOPages, TraditionalChineseLeavesTheTerminalLabelsBlank)
{
    gLan = 2;
    CustomIONameWidget names(mainWindow.get());
    names.init();
    for (int k = 0; k < 8; ++k) {
        // Only the labels are blank in this language; the name lists checked below are still
        // filled.
        EXPECT_EQ(names.inputLabel(k)->text(), "");
        EXPECT_EQ(names.outputLabel(k)->text(), "");
    }
    EXPECT_EQ(names.inputCombo(0)->itemText(0), QString::fromUtf8("開模到位"));
    EXPECT_EQ(names.outputCombo(0)->itemText(0), QString::fromUtf8("允許合模"));
    gLan = 3;
    // The functions look up the language on each call, so no widget has to be rebuilt. In language
    // 3 the terminal names are translated while this signal name stays English.
    EXPECT_EQ(InputTerminalName(0), QString::fromUtf8("入力 1"));
    EXPECT_EQ(InputSignalName(0), "Mol op");
}

// The moc include after main() is needed because a class with Q_OBJECT is defined in this source
// file; without it the class's meta-object would be missing at link time.
int main(int argc, char** argv)
{
    return runSettingsPageTests(argc, argv);
}

#include "test_iopages.moc"
