// The ROI editor on a main window built offscreen on file cameras: opening and leaving, the
// pages of each image source and of the NG alarm, camera and point choice, drawing and
// committing regions into PARAM.db with their record entries, the drawing tools in continuation
// mode, deleting regions, templates (adding, browsing, deleting, re-sampling), stored pictures
// and recent NG images, and the editor opened by the cycle's area check.

#include "settings/roieditorhost.h"

#include "app/servicecode.h"
#include "app/texttable.h"
#include "camera/cammerviewhooks.h"
#include "camera/cammerviewpaint.h"
#include "camera/roiparapanel.h"
#include "camera/roiedittool.h"
#include "cycle/mouldcycle.h"
#include "cycle/controlport.h"
#include "settings/helpwidget.h"
#include "settings/roicommitrecords.h"
#include "shell/indexbutton.h"
#include "shell/iostatus.h"
#include "shell/screenpages.h"
#include "testmain.h"
#include "testsupport.h"
#include "vision/cammerframes.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "widgets/combobox.h"
#include "widgets/numberinput.h"
#include "widgets/slider.h"
#include "widgets/textfit.h"
#include "widgets/toolkitfont.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class RoiEditor : public RoiEditorTest
{
protected:
    // Names of the editor's visible controls, in the column's order.
    QStringList shownControls() const
    {
        const DrawROIWidget* e = editor();
        const struct {
            QWidget* control;
            const char* name;
        } all[] = {
            {e->showHideButton, "switch"},    {e->sourceBox, "source"},       {e->cameraBox, "camera"},
            {e->detectBox, "point"},          {e->endSetButton, "end"},       {e->changeOpButton, "page"},
            {e->drawRectButton, "rect"},      {e->drawCircleButton, "circle"}, {e->drawPolygonButton, "polygon"},
            {e->drawHandButton, "hand"},      {e->copyButton, "copy"},        {e->deleteRoiButton, "delete"},
            {e->deleteAllRoiButton, "deleteAll"}, {e->noCheckButton, "noCheck"}, {e->reCheckButton, "reCheck"},
            {e->helpButton, "help"},          {e->autoChangeButton, "liveTemp"}, {e->tempLastButton, "last"},
            {e->tempNextButton, "next"},      {e->tempDeleteButton, "deleteTemp"}, {e->showIgnoreButton, "showIgnored"},
            {e->ignoreAlarmButton, "ignore"}, {e->deleteIgnoreButton, "deleteIgnored"}, {e->addTempButton, "addTemp"},
        };
        QStringList shown;
        for (const auto& c : all)
            if (c.control->isVisibleTo(const_cast<DrawROIWidget*>(e)))
                shown << c.name;
        return shown;
    }

    // The area-setting button of the side bar (shown first by a touch on a camera view).
    void openAreaSetting()
    {
        press(view(0), QPoint(20, 20));
        release(view(0), QPoint(20, 20));
        if (numCamera > 1)
            touch(w->sideBar->returnButton);
        ASSERT_TRUE(w->sideBar->isVisible());
        touch(w->sideBar->adjustAreaButton);
        ASSERT_TRUE(editor()->isVisible());
    }

    // The alarm's automatic clearing on (output 4 released, a time no test waits for): the tests
    // clear the alarm themselves, as its timer would.
    static void clearedByTheTest(WizardPara& p)
    {
        p.ngReleaseOut = 1;
        p.out4Pulse = 600;
    }

    // An NG alarm of the mould point raised by camera 1 (with the interlocks its detection set).
    void raiseAlarm()
    {
        raiseNgAlarm(w);
        ASSERT_EQ(w->mouldMachine().state().resultState, ResultState::NgAlarmStop);
    }

    // During the alarm: camera 2's regions of the mould point all deleted on the template, not
    // yet committed.
    void camera2RegionsDeleted()
    {
        DrawROIWidget* e = editor();
        e->setSource(0);
        e->cameraBox->setCurrentIndex(1);
        ASSERT_EQ(w->mouldMachine().state().currentCamera, 1);
        ASSERT_GT(view(1)->channel().activeModel->count[1], 0);
        ASSERT_EQ(answering(true, [&] { touch(e->deleteAllRoiButton); }), QStringList{text(67)});
    }
};

// ---------------------------------------------------------------- opening, drawing, committing

TEST_F(RoiEditor, DrawnRectangleIsCommittedWithItsRecordAndStoredInTheCameraTable)
{
    build(1);
    CammerWidget* v = view(0);
    openAreaSetting();
    DrawROIWidget* e = editor();
    EXPECT_EQ(gSource, 0);
    EXPECT_EQ(w->mouldMachine().state().resultState, ResultState::AreaSetting);
    EXPECT_EQ(w->roiEditor->editedDetect, 0);
    EXPECT_FALSE(w->sideBar->isVisible());
    EXPECT_FALSE(w->ioStatusPanel->isVisible());
    EXPECT_EQ(e->geometry().topLeft(), QPoint(gShowW - 240, 0));
    EXPECT_EQ(e->width(), 240);
    EXPECT_EQ(shownControls(), (QStringList{"switch", "source", "point", "end", "page", "rect", "circle", "polygon",
                                            "hand", "copy", "delete", "deleteAll"}));
    EXPECT_EQ(e->changeOpButton->text(), text(52));
    // The view shows template 0 of the point, with its file time.
    EXPECT_EQ(std::memcmp(v->displaySource, v->channel().templates[0][0], size_t(v->channel().frameBytes)), 0);

    const int before = records().size();
    touch(e->drawRectButton);
    EXPECT_EQ(w->roiEditor->drawTool, DrawTool::Rectangle);
    drag(v, QPoint(100, 100), QPoint(300, 250));
    EXPECT_EQ(w->roiEditor->drawTool, DrawTool::None);
    ASSERT_EQ(v->channel().editModel->count[0], 1);
    EXPECT_EQ(v->channel().activeModel->count[0], 0);
    EXPECT_EQ(row(0, "ROI0-0"), "<none>");

    const QStringList asked = answering(true, [&] { touch(e->endSetButton); });
    EXPECT_EQ(asked, QStringList{text(72)});
    const CammerSingleton& active = *v->channel().activeModel;
    ASSERT_EQ(active.count[0], 1);
    EXPECT_TRUE(active == *v->channel().editModel);
    const QString added = text(73).arg("1", text(263)) + text(80).arg(text(74), "1", RoiCommitRecords::AddedText(active, 0));
    EXPECT_EQ(records().mid(before), QStringList{added});
    EXPECT_EQ(row(0, "ROI0-0"), active.RoiRowValue(0));
    EXPECT_EQ(row(0, "detect0"), active.DetectRowValue(0));
    EXPECT_TRUE(row(0, "detect0").startsWith("1 "));

    // Left: the main screen is back.
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(gSource, -1);
    EXPECT_EQ(w->mouldMachine().state().resultState, ResultState::None);
    EXPECT_TRUE(w->sideBar->isVisible());
    EXPECT_TRUE(w->ioStatusPanel->isVisible());

    // A second rectangle answered no: nothing stored, nothing recorded; the next opening starts
    // from the stored regions again.
    openAreaSetting();
    touch(e->drawRectButton);
    drag(v, QPoint(400, 100), QPoint(500, 200));
    ASSERT_EQ(v->channel().editModel->count[0], 2);
    EXPECT_EQ(answering(false, [&] { touch(e->endSetButton); }), QStringList{text(72)});
    EXPECT_EQ(active.count[0], 1);
    EXPECT_EQ(row(0, "ROI0-1"), "<none>");
    EXPECT_EQ(records().size(), before + 1);
    openAreaSetting();
    EXPECT_EQ(v->channel().editModel->count[0], 1);
    // Nothing changed: "End Set" asks nothing.
    EXPECT_TRUE(answering(true, [&] { touch(e->endSetButton); }).isEmpty());
}

TEST_F(RoiEditor, PagesFollowTheSourceAndThePanelSwitchesSides)
{
    build(2);
    DrawROIWidget* e = editor();
    ASSERT_EQ(e->cameraBox->count(), 3);
    EXPECT_EQ(e->cameraBox->itemText(0), text(43).arg(1));
    EXPECT_EQ(e->cameraBox->itemText(2), text(44));
    ASSERT_EQ(e->detectBox->count(), 2);
    EXPECT_EQ(e->detectBox->itemText(1), text(46).arg(text(264)));
    ASSERT_EQ(e->sourceBox->count(), 5);

    openAreaSetting();
    // The template needs one camera: the grid gives way to camera 1.
    EXPECT_EQ(w->mouldMachine().state().currentCamera, 0);
    const QStringList common{"switch", "source", "camera", "point", "end"};
    EXPECT_EQ(shownControls(), (common + QStringList{"page", "rect", "circle", "polygon", "hand", "copy", "delete",
                                                     "deleteAll"}));
    touch(e->changeOpButton);
    EXPECT_EQ(e->templatePage, 1);
    EXPECT_EQ(e->changeOpButton->text(), text(50));
    EXPECT_EQ(shownControls(), (common + QStringList{"page", "last", "next", "deleteTemp"}));
    EXPECT_EQ(e->tempLastButton->text(), text(559));

    const struct {
        int source;
        QStringList controls;
    } pages[] = {
        {2, common + QStringList{"last", "next", "addTemp"}},
        {3, common + QStringList{"last", "next"}},
        {4, common + QStringList{"last", "next"}},
        {1, {"switch", "source", "camera", "end"}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.source);
        e->setSource(page.source);
        EXPECT_EQ(gSource, page.source);
        EXPECT_EQ(shownControls(), page.controls);
        EXPECT_EQ(e->tempLastButton->text(), text(59));
        EXPECT_TRUE(w->ioStatusPanel->isVisible());
    }

    // "All Camera" only in the live source; elsewhere the last camera.
    e->cameraBox->setCurrentIndex(2);
    EXPECT_EQ(w->mouldMachine().state().currentCamera, numCamera);
    e->setSource(2);
    EXPECT_EQ(w->mouldMachine().state().currentCamera, 0);
    e->cameraBox->setCurrentIndex(2);
    EXPECT_EQ(w->mouldMachine().state().currentCamera, 1);
    EXPECT_EQ(e->cameraBox->currentIndex(), 1);

    // "Disp Switching" moves the panel; a source change puts it back at the right.
    touch(e->showHideButton);
    EXPECT_EQ(e->x(), 0);
    touch(e->showHideButton);
    EXPECT_EQ(e->x(), gShowW - 240);
    touch(e->showHideButton);
    e->setSource(3);
    EXPECT_EQ(e->x(), gShowW - 240);

    answering(true, [&] { touch(e->endSetButton); });
    EXPECT_FALSE(e->isVisible());

    // An NG alarm opens the editor on the live images with the alarm commands.
    raiseAlarm();
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(gSource, 1);
    EXPECT_EQ(shownControls(), (QStringList{"switch", "source", "camera", "noCheck", "reCheck", "help", "liveTemp",
                                            "addTemp"}));
    EXPECT_EQ(e->showIgnoreButton->text(), text(64));

    // Help shows the help pages at the alarm page.
    ASSERT_NE(w->helpPage, nullptr);
    gHelpC = 0;
    touch(e->helpButton);
    EXPECT_EQ(gHelpC, HelpWidget::kAlarmPage);
    EXPECT_TRUE(ScreenPages::visible(*w, ScreenPages::Help));
    w->helpPage->SlotReturn();
    EXPECT_FALSE(ScreenPages::visible(*w, ScreenPages::Help));
    gHelpC = 0;
}

// The column in each language, page by page: every caption keeps the column's margin clear of
// its button's left and right edges (its ink as the button paints it) and is shown at the largest
// size that does, up to the buttons' own; the drop-downs show their entries at the largest size at
// which the longest keeps the margin before the arrow, up to the drop-downs' own.
class RoiEditorColumn : public RoiEditor, public ::testing::WithParamInterface<int>
{
protected:
    // The visible captions of the column: none nearer an edge than the margin, none smaller than
    // it needs to be. Returns the texts seen.
    QStringList checkColumn(const char* page)
    {
        SCOPED_TRACE(page);
        const int margin = DrawROIWidget::kCaptionMargin;
        QStringList seen;
        for (ColorButton* b : editor()->findChildren<ColorButton*>()) {
            if (!b->isVisible() || b->text().isEmpty())
                continue;
            seen << b->text();
            const QImage face = b->grab().toImage();
            int left = face.width();
            int right = -1;
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x) {
                    const QColor c = face.pixelColor(x, y);
                    if (qMin(c.red(), qMin(c.green(), c.blue())) > 160) { // the white caption
                        left = qMin(left, x);
                        right = qMax(right, x);
                    }
                }
            EXPECT_LE(left, right) << qPrintable(b->text()) << ": no caption painted";
            EXPECT_GE(left, margin) << qPrintable(b->text());
            EXPECT_LE(right, face.width() - 1 - margin) << qPrintable(b->text());
            const TextFit::Painted caption = b->paintedCaption();
            const int px = caption.font.pixelSize();
            if (!caption.text.contains('\n') && px < ColorButton::fontPixelSize(4, gLan)) {
                QFont larger = caption.font;
                larger.setPixelSize(px + 1);
                EXPECT_GT(TextFit::needed(caption.text, larger).width(), b->width() - 2 * margin)
                    << qPrintable(b->text()) << " is shown at " << px << " px";
            }
        }
        for (ComboBox* box : {editor()->sourceBox, editor()->cameraBox, editor()->detectBox}) {
            if (!box->isVisible())
                continue;
            QStyleOptionComboBox opt;
            opt.initFrom(box);
            const int room =
                box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width() -
                margin;
            // The longest entry, at the box's size and one larger.
            QFont larger = box->font();
            larger.setPixelSize(larger.pixelSize() + 1);
            QString longest;
            for (int i = 0; i < box->count(); ++i)
                if (TextFit::needed(box->itemText(i), larger).width() > TextFit::needed(longest, larger).width())
                    longest = box->itemText(i);
            EXPECT_LE(TextFit::needed(longest, box->font()).width(), room) << qPrintable(longest);
            if (box->font().pixelSize() < DrawROIWidget::kComboPixelSize) {
                EXPECT_GT(TextFit::needed(longest, larger).width(), room)
                    << qPrintable(longest) << " is shown at " << box->font().pixelSize() << " px";
            }
        }
        return seen;
    }
};

TEST_P(RoiEditorColumn, CaptionsKeepTheMarginAtTheLargestSizeThatDoes)
{
    installToolkitFont();
    const int language = GetParam();
    build(2, [language](WizardPara&) { gLan = language; }); // stored with the parameters
    ASSERT_EQ(gLan, language);
    DrawROIWidget* e = editor();
    QStringList seen;
    openAreaSetting();
    seen << checkColumn("template: areas");
    ASSERT_TRUE(pressOnScreen(e->changeOpButton));
    seen << checkColumn("template: templates");
    ASSERT_TRUE(pressOnScreen(e->changeOpButton));
    for (int source : {1, 2, 3, 4}) {
        e->setSource(source);
        seen << checkColumn(qPrintable(QString("source %1").arg(source)));
    }
    answering(true, [&] { EXPECT_TRUE(pressOnScreen(e->endSetButton)); });
    ASSERT_FALSE(e->isVisible());
    raiseAlarm();
    seen << checkColumn("NG alarm");
    // The column's longest captions were among them.
    for (int id : {48, 52, 63, 212, 559, 560})
        EXPECT_TRUE(seen.contains(text(id))) << id;
    gLan = 1;
}

std::string languageName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const names[4] = {"SimplifiedChinese", "English", "TraditionalChinese", "Japanese"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Languages, RoiEditorColumn, ::testing::Range(0, 4), languageName);

TEST_F(RoiEditor, TemplateSourceDuringAnAlarmNeedsTheLoginAndSwitchesTheAlarmOff)
{
    const QDateTime now(QDate(2026, 5, 4), QTime(9, 30));
    build(2, [](WizardPara& p) { p.isPswUsed = 1; });
    gpPasswordBox->setClock([now] { return now; });
    DrawROIWidget* e = editor();
    raiseAlarm();
    ASSERT_EQ(gpControlIO->IOState(1, 2), 1);

    // Press on camera 1 of the grid: the editor follows the camera.
    press(view(0), QPoint(30, 30));
    release(view(0), QPoint(30, 30));
    EXPECT_EQ(w->mouldMachine().state().currentCamera, 0);
    EXPECT_EQ(e->cameraBox->currentIndex(), 0);

    // Refused: the live page stays as it was.
    EXPECT_EQ(answering(true, [&] { e->setSource(0); }), QStringList{"login"});
    EXPECT_EQ(gSource, 1);
    EXPECT_EQ(e->sourceBox->currentIndex(), 1);
    EXPECT_EQ(gpControlIO->IOState(1, 2), 1);

    // "Live<->Temp" with the service code: the template, the alarm output off.
    EXPECT_EQ(answering(true, [&] { touch(e->autoChangeButton); }, serviceCode(1, now)), QStringList{"login"});
    EXPECT_EQ(gSource, 0);
    EXPECT_EQ(gpControlIO->IOState(1, 2), 0);
    touch(e->changeOpButton);
    EXPECT_TRUE(e->autoChangeButton->isVisible());
    view(0)->blinkTimer->stop();
    touch(e->autoChangeButton);
    EXPECT_EQ(gSource, 1);
    EXPECT_TRUE(view(0)->blinkTimer->isActive());
    EXPECT_EQ(w->mouldMachine().state().resultState, ResultState::NgAlarmStop);
}

TEST_F(RoiEditor, ProductPointRefusedWhileOffAndTheSameParameterNoticeShownOnce)
{
    build(1, [](WizardPara& p) { p.prodDetectOn = 0; });
    DrawROIWidget* e = editor();
    openAreaSetting();
    EXPECT_EQ(w->roiEditor->editedDetect, 1);
    EXPECT_EQ(answering(true, [&] { e->detectBox->setCurrentIndex(0); }), QStringList{text(118)});
    EXPECT_EQ(e->detectBox->currentIndex(), 1);
    EXPECT_EQ(w->roiEditor->editedDetect, 1);
    answering(true, [&] { touch(e->endSetButton); });

    gpWPara->prodDetectOn = 1;
    gpWPara->detectOn[0] = 1;
    gpWPara->sameParam = 1;
    openAreaSetting();
    EXPECT_EQ(w->roiEditor->editedDetect, 0);  // the product point holds the regions of both
    EXPECT_EQ(answering(true, [&] { e->detectBox->setCurrentIndex(1); }), QStringList{text(119)});
    EXPECT_EQ(w->roiEditor->editedDetect, 1);
    e->detectBox->setCurrentIndex(0);
    EXPECT_TRUE(answering(true, [&] { e->detectBox->setCurrentIndex(1); }).isEmpty());
}

// ---------------------------------------------------------------- drawing tools and deleting

TEST_F(RoiEditor, ContinuationModeKeepsToolsArmedAndLocksTheOtherButtons)
{
    build(1, [](WizardPara& p) { p.continueArea = 1; });
    DrawROIWidget* e = editor();
    CammerWidget* v = view(0);
    openAreaSetting();
    ColorButton* const others[] = {e->drawCircleButton, e->drawPolygonButton, e->drawHandButton, e->copyButton,
                                   e->deleteRoiButton, e->deleteAllRoiButton, e->changeOpButton};

    touch(e->drawRectButton);
    EXPECT_EQ(w->roiEditor->drawTool, DrawTool::Rectangle);
    EXPECT_TRUE(e->drawRectButton->isChecked());
    EXPECT_EQ(e->drawRectButton->text(), QString("结束画矩形"));
    for (ColorButton* b : others)
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    drag(v, QPoint(100, 100), QPoint(200, 200));
    drag(v, QPoint(300, 100), QPoint(400, 200));
    EXPECT_EQ(v->channel().editModel->count[0], 2);
    EXPECT_EQ(w->roiEditor->drawTool, DrawTool::Rectangle);
    touch(e->drawRectButton);
    EXPECT_EQ(w->roiEditor->drawTool, DrawTool::None);
    EXPECT_EQ(e->drawRectButton->text(), text(49));
    for (ColorButton* b : others)
        EXPECT_TRUE(b->isEnabled());

    // Polygon: "End Polygon" without a point leaves the tool; after points it closes the polygon
    // and stays armed.
    touch(e->drawPolygonButton);
    EXPECT_EQ(w->roiEditor->drawTool, DrawTool::Polygon);
    EXPECT_EQ(e->drawPolygonButton->text(), text(33));
    touch(e->drawPolygonButton);
    EXPECT_EQ(w->roiEditor->drawTool, DrawTool::None);
    EXPECT_EQ(e->drawPolygonButton->text(), text(53));
    touch(e->drawPolygonButton);
    for (QPoint p : {QPoint(100, 300), QPoint(200, 300), QPoint(150, 400)})
        tap(v, p);
    EXPECT_EQ(e->drawPolygonButton->text(), text(670));
    touch(e->drawPolygonButton);
    EXPECT_EQ(v->channel().editModel->count[0], 3);
    EXPECT_EQ(v->channel().editModel->shapeType[2], CammerSingleton::kPolygon);
    EXPECT_EQ(w->roiEditor->drawTool, DrawTool::Polygon);
    EXPECT_EQ(e->drawPolygonButton->text(), text(33));
    EXPECT_TRUE(e->drawPolygonButton->isChecked());

    // Gesture: armed and left by its own button.
    touch(e->drawPolygonButton);
    touch(e->drawHandButton);
    EXPECT_EQ(w->roiEditor->drawTool, DrawTool::Polygon);
    EXPECT_TRUE(w->roiEditor->freehandDraw);
    EXPECT_TRUE(e->drawHandButton->isChecked());
    EXPECT_FALSE(e->drawPolygonButton->isEnabled());
    touch(e->drawHandButton);
    EXPECT_EQ(w->roiEditor->drawTool, DrawTool::None);
    EXPECT_FALSE(w->roiEditor->freehandDraw);

    // Without continuation the buttons are plain buttons and a tool makes one shape.
    gpWPara->continueArea = 0;
    touch(e->drawCircleButton);
    EXPECT_FALSE(e->drawCircleButton->isCheckable());
    EXPECT_EQ(w->roiEditor->drawTool, DrawTool::Ring);
    drag(v, QPoint(500, 300), QPoint(560, 360));
    EXPECT_EQ(w->roiEditor->drawTool, DrawTool::None);
    EXPECT_EQ(v->channel().editModel->shapeType[3], CammerSingleton::kRing);
}

// A region's sensitivity typed on the keypad that its slider opens over the camera view: a
// double tap on the keypad's Confirm, 120 ms from tap to tap, leaves the region selected with the
// value typed; the second tap reaches nothing the keypad covered (neither the view, which would
// let go of the region, nor a slider's key).
TEST_F(RoiEditor, TheSecondTapOfADoubleTapOnASliderKeypadsConfirmKeepsTheRegion)
{
    build(1);
    CammerWidget* v = view(0);
    openAreaSetting();
    // The panel at the left edge leaves the region's sliders clear on this small screen.
    touch(editor()->showHideButton);
    touch(editor()->drawRectButton);
    drag(v, QPoint(300, 200), QPoint(700, 500));
    RoiParaPanel* panel = v->ParaPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->Tool()->selected, 0);
    // The slider's painted number opens its keypad.
    Slider* sensitivity = panel->param1Slider;
    ASSERT_TRUE(pressOnScreen(sensitivity, QPoint(175, sensitivity->height() / 2)));
    const AllOf<> keypad = ON_SCREEN(gpNumPad);
    ASSERT_TRUE(QTest::qWaitFor(keypad, 10000)) << keypad;
    ASSERT_TRUE(typeOnKeypad("42"));
    ColorButton* confirm = gpNumPad->confirmKey();
    const QPoint at = confirm->mapToGlobal(confirm->rect().center());
    const int t = fingerTimeNow();
    ASSERT_TRUE(pressOnScreen(confirm, QPoint(-1, -1), tapTime(t)));
    ASSERT_FALSE(gpNumPad->isVisible());
    QWidget* behind = QApplication::widgetAt(at);
    ASSERT_NE(behind, nullptr);
    {
        PressCount arrived(behind);
        pressOnScreen(behind, behind->mapFromGlobal(at), tapTime(t + 120));
        EXPECT_EQ(arrived.count, 0);
    }
    EXPECT_EQ(panel->Tool()->selected, 0);
    EXPECT_EQ(v->channel().editModel->count[0], 1);
    EXPECT_EQ(v->channel().editModel->param1[0], 42);
}

TEST_F(RoiEditor, DeletingRegionsTakesTheIgnorePointsOnlyWithTheCommit)
{
    build(1, {}, true);
    DrawROIWidget* e = editor();
    CammerWidget* v = view(0);
    std::fill(v->channel().ignoreMask[0], v->channel().ignoreMask[0] + v->channel().pixelCount, 255);
    v->SaveIgnorePoint(0);
    const QString ignoreFile = CammerFrames::IgnorePointPath(0, 0);
    const QDateTime stored = QFileInfo(ignoreFile).lastModified();
    openAreaSetting();
    ASSERT_EQ(v->channel().editModel->count[0], 1);

    // Nothing selected.
    EXPECT_EQ(answering(true, [&] { touch(e->deleteRoiButton); }), QStringList{text(65)});
    EXPECT_EQ(v->channel().editModel->count[0], 1);

    // All deleted, answered no at the commit: regions and ignore points stay.
    EXPECT_EQ(answering(true, [&] { touch(e->deleteAllRoiButton); }), QStringList{text(67)});
    EXPECT_EQ(v->channel().editModel->count[0], 0);
    EXPECT_EQ(v->channel().ignoreMask[0][0], 255);
    answering(false, [&] { touch(e->endSetButton); });
    EXPECT_EQ(v->channel().activeModel->count[0], 1);
    EXPECT_EQ(v->channel().ignoreMask[0][v->channel().pixelCount - 1], 255);
    EXPECT_EQ(QFileInfo(ignoreFile).lastModified(), stored);

    // Answered yes: both go, the record names the deleted region.
    openAreaSetting();
    answering(true, [&] { touch(e->deleteAllRoiButton); });
    const int before = records().size();
    answering(true, [&] { touch(e->endSetButton); });
    EXPECT_EQ(v->channel().activeModel->count[0], 0);
    EXPECT_EQ(row(0, "ROI0-0"), "<none>");
    EXPECT_EQ(v->channel().ignoreMask[0][0], 0);
    EXPECT_EQ(v->channel().ignoreMask[0][v->channel().pixelCount - 1], 0);
    EXPECT_EQ(QImage(ignoreFile).pixelIndex(5, 5), 0);
    const QString deleted = text(73).arg("1", text(263)) + text(81).arg(text(74), "1", text(15));
    EXPECT_EQ(records().mid(before), QStringList{deleted});

    // All deleted on the point that has none left: the commit still takes its ignore points.
    std::fill(v->channel().ignoreMask[0], v->channel().ignoreMask[0] + v->channel().pixelCount, 255);
    v->SaveIgnorePoint(0);
    openAreaSetting();
    EXPECT_EQ(answering(true, [&] { touch(e->deleteAllRoiButton); }), QStringList{text(67)});
    EXPECT_EQ(answering(true, [&] { touch(e->endSetButton); }), QStringList{text(72)});
    EXPECT_EQ(v->channel().ignoreMask[0][0], 0);
    EXPECT_EQ(v->channel().ignoreMask[0][v->channel().pixelCount - 1], 0);
    EXPECT_EQ(QImage(ignoreFile).pixelIndex(5, 5), 0);
    EXPECT_EQ(records().mid(before), QStringList{deleted});
}

TEST_F(RoiEditor, SameParametersMirrorTheProductPointAndARefusedSaveChangesNothingButKeepsTheEdits)
{
    build(1, [](WizardPara& p) { p.sameParam = 1; }, true);
    DrawROIWidget* e = editor();
    CammerWidget* v = view(0);
    openAreaSetting();
    ASSERT_EQ(w->roiEditor->editedDetect, 0);
    touch(e->drawRectButton);
    drag(v, QPoint(300, 300), QPoint(500, 450));
    answering(true, [&] { touch(e->endSetButton); });
    // Both points hold the product point's regions, in both models and in the table.
    EXPECT_EQ(v->channel().activeModel->count[1], 2);
    EXPECT_TRUE(v->channel().activeModel->rect[101] == v->channel().activeModel->rect[1]);
    EXPECT_TRUE(*v->channel().editModel == *v->channel().activeModel);
    EXPECT_EQ(row(0, "ROI1-1"), v->channel().activeModel->RoiRowValue(101));

    // The table cannot be written: the operator is told, and nothing is recorded, put in force
    // or stored; the editor stays open with the edit, and the next End Set stores it.
    auto renameTable = [&](const char* from, const char* to) {
        const QString name = "rename-" + QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(host.dir.file("PARAM.db"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QString("alter table %1 rename to %2").arg(from, to)));
        }
        QSqlDatabase::removeDatabase(name);
    };
    renameTable("cammer0", "cammer0_away");
    openAreaSetting();
    touch(e->drawRectButton);
    drag(v, QPoint(600, 300), QPoint(700, 450));
    const int entries = records().size();
    EXPECT_EQ(answering(true, [&] { touch(e->endSetButton); }), (QStringList{text(72), text(720)}));
    EXPECT_EQ(v->channel().activeModel->count[0], 2);
    EXPECT_EQ(v->channel().activeModel->count[1], 2);
    EXPECT_EQ(v->channel().editModel->count[0], 3);
    EXPECT_EQ(records().size(), entries);
    EXPECT_TRUE(e->isVisible());
    renameTable("cammer0_away", "cammer0");
    EXPECT_TRUE(row(0, "detect0").startsWith("2 "));
    EXPECT_EQ(answering(true, [&] { touch(e->endSetButton); }), QStringList{text(72)});
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(v->channel().activeModel->count[0], 3);
    EXPECT_EQ(v->channel().activeModel->count[1], 3);
    EXPECT_TRUE(row(0, "detect0").startsWith("3 "));
    EXPECT_EQ(row(0, "ROI1-2"), v->channel().activeModel->RoiRowValue(102));
    EXPECT_EQ(records().size(), entries + 1);
}

TEST_F(RoiEditor, AnAlarmDuringAreaSettingKeepsTheEditsAndEndingItBringsTheMainScreenBack)
{
    // A mould alarm that its timer clears (a time this test does not wait for: it clears it).
    build(1, clearedByTheTest);
    DrawROIWidget* e = editor();
    CammerWidget* v = view(0);
    openAreaSetting();
    touch(e->drawRectButton);
    drag(v, QPoint(100, 100), QPoint(300, 250));
    ASSERT_EQ(v->channel().editModel->count[0], 1);

    // The alarm takes the editor to the live images; the drawn region waits for the commit that
    // comes with "Don't Detect".
    raiseAlarm();
    EXPECT_EQ(gSource, 1);
    EXPECT_EQ(v->channel().editModel->count[0], 1);
    EXPECT_EQ(answering(true, [&] { touch(e->noCheckButton); }), (QStringList{text(105).arg(1), text(72)}));
    EXPECT_EQ(v->channel().activeModel->count[0], 1);
    EXPECT_NE(w->mouldMachine().state().resultState, ResultState::NgAlarmStop);
    EXPECT_FALSE(e->isVisible());

    // An alarm cleared by its timer while the template is shown: the status panel comes back.
    raiseAlarm();
    e->setSource(0);
    ASSERT_FALSE(w->ioStatusPanel->isVisible());
    w->mouldMachine().cycle().SlotClearNGAlarm();
    EXPECT_NE(w->mouldMachine().state().resultState, ResultState::NgAlarmStop);
    EXPECT_EQ(gSource, -1);
    EXPECT_FALSE(e->isVisible());
    EXPECT_TRUE(w->ioStatusPanel->isVisible());
    EXPECT_TRUE(w->sideBar->isVisible());
}

// ---------------------------------------------------------------- templates

TEST_F(RoiEditor, AddAsTempDuringAnAlarmWritesTheTemplateRetrainsAndEndsTheAlarm)
{
    // A defect ROI of the mould point over the part that the defect darkens: it compares with
    // every template of the point.
    roiExtra = [](CammerSingleton& m) {
        m.count[1] = 2;
        m.function[101] = 0;
        m.param1[101] = 10;
        m.param2[101] = 3;
        m.param3[101] = 30;
        m.shapeType[101] = CammerSingleton::kRect;
        m.rect[101].displayRect = QRect(QPoint(60, 250), QPoint(300, 400));
    };
    build(1, {}, true);
    CammerWidget* v = view(0);
    ASSERT_TRUE(defectscene::writeFrame(cameraFolder(0), true));
    waitFrames();
    detectPoint(1);
    ASSERT_EQ(w->mouldMachine().state().resultState, ResultState::NgAlarmStop);
    ASSERT_FALSE(v->channel().roiOk[1][1]);
    ASSERT_TRUE(editor()->isVisible());
    ASSERT_EQ(w->mouldMachine().state().pictureState[0][1], 3);
    const int before = records().size();

    EXPECT_EQ(answering(true, [&] { touch(editor()->addTempButton); }), QStringList{text(108)});
    const QString file = host.dir.file("cammer12/template1.bmp");
    ASSERT_TRUE(QFile::exists(file));
    const QImage written(file);
    EXPECT_EQ(written.size(), QSize(defectscene::kW, defectscene::kH));
    EXPECT_EQ(qGray(written.pixel(10, 10)), 0);  // the NG frame
    EXPECT_EQ(v->channel().templateValid[1][1], 1);
    EXPECT_EQ(v->channel().templateCount[1], 2);
    EXPECT_TRUE(records().mid(before).contains(text(109).arg(1)));
    // The camera skips this mould: the re-detection ends the alarm, its OK result is shown.
    EXPECT_EQ(w->mouldMachine().state().resultState, ResultState::OkShown);
    EXPECT_EQ(w->mouldMachine().state().runState, RunState::Detecting);
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(gSource, -1);
    EXPECT_EQ(gpControlIO->IOState(1, 2), 0);
    // Retrained: the defect ROI now takes the same frame as good.
    w->mouldMachine().cycle().RunAlgorithm(0, 1);
    EXPECT_TRUE(v->channel().roiOk[1][1]);
    EXPECT_FALSE(v->channel().roiOk[1][0]);
}

// The operator answers the alarm's question after the alarm ended by itself (its automatic
// clearing came while the box was up): nothing is done, no template added (from the live image or
// from the recent NG pictures), no camera left out, no point judged again, and the editor says so.
struct LateAnswerCase
{
    const char* name;
    bool oneCamera;  // the alarm's camera shown alone, else all cameras together
    ColorButton* DrawROIWidget::*button;
    int question;
    bool nextAlarm;  // another alarm stands by the answer, else none
    bool recentNg;   // the editor shows the recent NG pictures, else the live images
};
CASE_PRINTS_ITS_NAME(LateAnswerCase);

class RoiEditorLateAnswer : public RoiEditor, public ::testing::WithParamInterface<LateAnswerCase>
{
};

TEST_P(RoiEditorLateAnswer, DoesNothingButSaySo)
{
    const LateAnswerCase lc = GetParam();
    build(1, clearedByTheTest, true);
    CammerWidget* v = view(0);
    ASSERT_TRUE(defectscene::writeFrame(cameraFolder(0), true));
    waitFrames();
    detectPoint(1);
    ASSERT_EQ(w->mouldMachine().state().resultState, ResultState::NgAlarmStop);
    w->mouldMachine().showCamera(lc.oneCamera ? 0 : numCamera);
    if (lc.recentNg) {
        editor()->setSource(2);
        ASSERT_GT(v->channel().recentNgCount[1], 0) << "the alarm's picture is among the recent NG pictures";
    }
    const int templates = v->channel().templateCount[1];
    const int before = records().size();

    QStringList asked;
    {
        ModalAnswers answers([&](QWidget* box) {
            asked << boxText(box);
            if (asked.size() == 1) {
                w->mouldMachine().cycle().SlotClearNGAlarm();  // the alarm ends while the operator reads
                if (lc.nextAlarm) {
                    detectPoint(1);  // and the next one comes
                    w->mouldMachine().showCamera(lc.oneCamera ? 0 : numCamera);
                }
            }
            EXPECT_TRUE(answerOnScreen(box, true));
        });
        ASSERT_TRUE(pressOnScreen(editor()->*lc.button));
    }
    const QString question = lc.question == 105 ? text(105).arg(1) : text(lc.question);
    EXPECT_EQ(asked, (QStringList{question, text(759)}));
    EXPECT_EQ(w->mouldMachine().state().resultState == ResultState::NgAlarmStop, lc.nextAlarm);
    EXPECT_EQ(gSource, lc.nextAlarm ? 1 : -1) << "the editor still shows the standing alarm's live images";
    EXPECT_EQ(v->channel().templateCount[1], templates);
    EXPECT_FALSE(editor()->retrainPending[0]) << "a template waits for the commit";
    const QStringList added = records().mid(before);
    EXPECT_FALSE(added.contains(text(106).arg(1)));
    EXPECT_FALSE(added.contains(text(109).arg(1)));
    EXPECT_EQ(added.count(text(103)), 1);  // the automatic clearing's own entry
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RoiEditorLateAnswer,
    ::testing::Values(
        LateAnswerCase{"dontDetectAll", false, &DrawROIWidget::noCheckButton, 102, false, false},
        LateAnswerCase{"dontDetectTheCamera", true, &DrawROIWidget::noCheckButton, 105, false, false},
        LateAnswerCase{"addAsTemp", true, &DrawROIWidget::addTempButton, 108, false, false},
        LateAnswerCase{"addAsTempFromTheRecentNgPictures", true, &DrawROIWidget::addTempButton, 108, false, true},
        // The answer to the first alarm leaves the second one standing.
        LateAnswerCase{"dontDetectAllWithTheNextAlarm", false, &DrawROIWidget::noCheckButton, 102, true, false},
        LateAnswerCase{"dontDetectTheCameraWithTheNextAlarm", true, &DrawROIWidget::noCheckButton, 105, true, false},
        LateAnswerCase{"addAsTempWithTheNextAlarm", true, &DrawROIWidget::addTempButton, 108, true, false},
        LateAnswerCase{"addAsTempFromTheRecentNgPicturesWithTheNextAlarm", true, &DrawROIWidget::addTempButton, 108,
                       true, true}),
    CaseName());

// The editor's opening on an NG alarm of the mould point moves it from the product point's template,
// where the operator edits, to the alarm's point and its live pictures, and that move asks: the
// one-time notice of "Two same parameters", or the login for the template (the operator was logged
// out meanwhile). While the box is up the alarm ends by its automatic clearing, and the next alarm
// may come, of the product point. Once answered, the opening goes on for no alarm but its own: an
// ended alarm leaves the main screen as its end left it, a later one keeps its own opening.
struct AlarmOpeningCase
{
    const char* name;
    bool notice;     // the notice is asked, else the login
    bool nextAlarm;  // the product point's alarm comes while the box is up
};
CASE_PRINTS_ITS_NAME(AlarmOpeningCase);

class RoiEditorAlarmOpening : public RoiEditor, public ::testing::WithParamInterface<AlarmOpeningCase>
{
};

TEST_P(RoiEditorAlarmOpening, GoesOnOnlyWhileItsAlarmStands)
{
    const AlarmOpeningCase oc = GetParam();
    build(1, [&oc](WizardPara& p) {
        clearedByTheTest(p);
        p.sameParam = oc.notice ? 1 : 0;
        p.isPswUsed = oc.notice ? 0 : 1;
        p.setPasswordText("1188");
    });
    DrawROIWidget* e = editor();
    CycleState& state = w->mouldMachine().state();
    answering(true, [&] { openAreaSetting(); }, QStringLiteral("1188"));
    e->detectBox->setCurrentIndex(0);
    ASSERT_EQ(gSource, 0);
    ASSERT_EQ(e->editedDetect, 0);
    w->TimerLogout();

    QStringList asked;
    int next = 0;
    {
        ModalAnswers answers([&](QWidget* box) {
            const bool login = qobject_cast<PasswordBox*>(box) != nullptr;
            asked << (login ? QStringLiteral("login") : boxText(box));
            w->mouldMachine().cycle().SlotClearNGAlarm();
            if (oc.nextAlarm) {
                state.currentDetect = 0;
                state.pictureState[0][0] = 1;
                view(0)->channel().cameraOk = false;
                w->mouldMachine().cycle().CheckNG(false);
                next = state.alarmId;
            }
            EXPECT_TRUE(login ? logInOnScreen(box, QStringLiteral("1188")) : answerOnScreen(box, true));
        });
        raiseNgAlarm(w);
    }
    EXPECT_EQ(asked, QStringList{oc.notice ? text(119) : QStringLiteral("login")});
    if (oc.nextAlarm) {
        EXPECT_TRUE(state.alarmStanding(next));
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(gSource, 1);
        EXPECT_EQ(e->editedDetect, 0) << "the standing alarm's point";
        EXPECT_EQ(e->detectBox->currentIndex(), 0);
    } else {
        EXPECT_NE(state.resultState, ResultState::NgAlarmStop);
        EXPECT_FALSE(e->isVisible());
        EXPECT_EQ(gSource, -1);
        EXPECT_TRUE(w->ioStatusPanel->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, RoiEditorAlarmOpening,
                         ::testing::Values(AlarmOpeningCase{"noticeAlarmEnded", true, false},
                                           AlarmOpeningCase{"loginAlarmEnded", false, false},
                                           AlarmOpeningCase{"noticeNextAlarm", true, true},
                                           AlarmOpeningCase{"loginNextAlarm", false, true}),
                         CaseName());

// While the operator's own save question is up (during an alarm, camera 2's regions all deleted
// on the template, End Set), the alarm's automatic clearing or the safety door's skip comes, or
// both, the clearing first, or the skip and then the next mould's alarm, which opens the editor
// again. None asks again: the answer settles the edits (saved with their record entry, or nothing
// saved). The clearing waits for it, the alarm and its clamp standing while the operator decides,
// and then ends the alarm; the skip ends it at once, and a clearing that waited finds it ended. The
// next alarm's opening leaves the edits to the answer: the editor stays on that alarm.
enum class OverTheQuestion {
    Clearing,              // the automatic clearing
    DoorSkip,              // the safety door's skip
    ClearingThenDoorSkip,  // the clearing, which waits, and then the door's skip
    DoorSkipThenNextAlarm, // the door's skip, and then the next mould's alarm
};
struct SaveQuestionCase
{
    const char* name;
    OverTheQuestion comes;
    bool yes;  // the operator's answer
};
CASE_PRINTS_ITS_NAME(SaveQuestionCase);

class RoiEditorOverTheSaveQuestion : public RoiEditor, public ::testing::WithParamInterface<SaveQuestionCase>
{
};

TEST_P(RoiEditorOverTheSaveQuestion, NothingAsksAgainAndTheAnswerSettlesTheEdits)
{
    const SaveQuestionCase qc = GetParam();
    build(2, clearedByTheTest, true);
    DrawROIWidget* e = editor();
    CammerWidget* v = view(1);
    CycleState& state = w->mouldMachine().state();
    raiseAlarm();
    const int alarm = state.alarmId;
    const int regions = v->channel().activeModel->count[1];
    const QString stored = row(1, "detect1");
    ASSERT_NO_FATAL_FAILURE(camera2RegionsDeleted());
    const int before = records().size();
    const bool clearing = qc.comes == OverTheQuestion::Clearing || qc.comes == OverTheQuestion::ClearingThenDoorSkip;
    const bool nextAlarm = qc.comes == OverTheQuestion::DoorSkipThenNextAlarm;

    QStringList asked;
    QPointer<QWidget> question;
    bool came = false;
    {
        ModalAnswers answers([&](QWidget* box) {
            if (!question) {
                question = box;
                asked << boxText(box);
                QTimer::singleShot(0, w, [&] {
                    if (clearing) {
                        w->mouldMachine().cycle().SlotClearNGAlarm();  // its time ran out
                        EXPECT_TRUE(state.alarmStanding(alarm)) << "the clearing waits for the answer";
                    }
                    if (qc.comes != OverTheQuestion::Clearing)
                        e->notCheckcur();
                    if (nextAlarm) {
                        EXPECT_FALSE(e->isVisible()) << "the skip's end of the alarm closed the editor";
                        raiseAlarm();
                        EXPECT_NE(state.alarmId, alarm);
                        EXPECT_TRUE(e->isVisible()) << "the next alarm opened the editor again";
                    }
                    came = true;
                });
                return;
            }
            if (box != question) {  // a second question
                asked << boxText(box);
                EXPECT_TRUE(answerOnScreen(box, qc.yes));
                return;
            }
            if (!came)
                return;
            if (qc.comes == OverTheQuestion::Clearing) {
                EXPECT_TRUE(state.alarmStanding(alarm)) << "while the operator decides";
                EXPECT_EQ(gpControlIO->IOState(1, 0), 1) << "clamping prohibited while the operator decides";
            }
            EXPECT_TRUE(answerOnScreen(box, qc.yes));
        });
        ASSERT_TRUE(pressOnScreen(e->endSetButton));
    }
    EXPECT_EQ(asked, QStringList{text(72)});
    // The next alarm stands on its own live pictures; otherwise the main screen is back.
    EXPECT_EQ(state.resultState == ResultState::NgAlarmStop, nextAlarm);
    EXPECT_EQ(e->isVisible(), nextAlarm);
    EXPECT_EQ(gSource, nextAlarm ? 1 : -1);
    const QStringList added = records().mid(before);
    EXPECT_EQ(added.count(text(103)), 1);
    const QString deletion = text(73).arg("2", text(264));
    const auto deletions = std::count_if(added.begin(), added.end(),
                                         [&](const QString& entry) { return entry.startsWith(deletion); });
    if (qc.yes) {
        EXPECT_EQ(v->channel().activeModel->count[1], 0) << "camera 2's deleted regions stayed in force";
        EXPECT_TRUE(row(1, "detect1").startsWith("0 "));
        EXPECT_EQ(deletions, 1) << "the deletion's entry";
        EXPECT_EQ(added.size(), nextAlarm ? 3 : 2) << "the deletion's entry, the alarm's end (and the next alarm's)";
    } else {
        EXPECT_EQ(v->channel().activeModel->count[1], regions);
        EXPECT_EQ(row(1, "detect1"), stored);
        EXPECT_EQ(deletions, 0);
        EXPECT_EQ(added.size(), nextAlarm ? 2 : 1) << "the alarm's end (and the next alarm's)";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, RoiEditorOverTheSaveQuestion,
                         ::testing::Values(SaveQuestionCase{"clearingYes", OverTheQuestion::Clearing, true},
                                           SaveQuestionCase{"clearingNo", OverTheQuestion::Clearing, false},
                                           SaveQuestionCase{"doorSkipYes", OverTheQuestion::DoorSkip, true},
                                           SaveQuestionCase{"doorSkipNo", OverTheQuestion::DoorSkip, false},
                                           SaveQuestionCase{"clearingThenDoorSkipYes",
                                                            OverTheQuestion::ClearingThenDoorSkip, true},
                                           SaveQuestionCase{"clearingThenDoorSkipNo",
                                                            OverTheQuestion::ClearingThenDoorSkip, false},
                                           SaveQuestionCase{"doorSkipThenNextAlarmYes",
                                                            OverTheQuestion::DoorSkipThenNextAlarm, true},
                                           SaveQuestionCase{"doorSkipThenNextAlarmNo",
                                                            OverTheQuestion::DoorSkipThenNextAlarm, false}),
                         CaseName());

// The automatic clearing asks the save question of the pending edits itself, with no command of
// the operator's under way. While it is up the safety door's skip ends that alarm, the next mould's
// alarm comes and its clearing's time runs out too: that clearing waits for the answer. The door's
// re-detection of the new alarm, a command of the editor, ends while the question is still up (its
// pictures still to come): the new alarm and its clamp stand until the operator answered.
TEST_F(RoiEditor, ALaterClearingWaitsForTheClearingsOwnSaveQuestion)
{
    build(2, clearedByTheTest, true);
    CycleState& state = w->mouldMachine().state();
    ASSERT_TRUE(defectscene::writeFrame(cameraFolder(0), true));
    waitFrames();
    detectPoint(1);
    ASSERT_EQ(state.resultState, ResultState::NgAlarmStop);
    const int first = state.alarmId;
    ASSERT_NO_FATAL_FAILURE(camera2RegionsDeleted());

    QStringList asked;
    int next = 0;
    {
        ModalAnswers answers([&](QWidget* box) {
            asked << boxText(box);
            editor()->notCheckcur();  // the safety door's skip
            EXPECT_FALSE(state.alarmStanding(first));
            detectPoint(1);  // the next mould
            next = state.alarmId;
            EXPECT_TRUE(state.alarmStanding(next));
            w->mouldMachine().cycle().SlotClearNGAlarm();  // the next alarm's time ran out
            EXPECT_TRUE(state.alarmStanding(next)) << "the clearing waits for the answer";
            editor()->SlotReCheck();  // the safety door's re-detection, as the cycle asks it
            EXPECT_TRUE(state.alarmStanding(next)) << "the clearing ran while the question is up";
            EXPECT_EQ(gpControlIO->IOState(1, 0), 1) << "clamping prohibited while the operator decides";
            EXPECT_TRUE(answerOnScreen(box, true));
        });
        w->mouldMachine().cycle().SlotClearNGAlarm();  // the first alarm's time ran out
    }
    EXPECT_EQ(asked, QStringList{text(72)});
    EXPECT_NE(next, first);
}

// An answer to the NG alarm whose alarm ends while one of its boxes is up commits nothing, and the
// editor's log line names the box that was up when it ended: the answer's own question ("Don't
// Detect" for one camera), or the save question of pending edits (camera 2's regions deleted)
// asked after it. The alarm ends by a re-detection on good pictures, which commits nothing itself.
// The safety door's re-detection that reaches the editor once its alarm ended names no question.
struct EndedAnswerCase
{
    const char* name;
    ColorButton* DrawROIWidget::*button; // pressed; null: the safety door's re-detection after the end
    bool edits;                          // camera 2's regions deleted, not yet committed
    int endsDuring;                      // the box up when the alarm ends (0: before the press)
    std::vector<int> boxes;              // by text id, in order
    int named;                           // the question the log names (72: the save question; 0: none)
};
CASE_PRINTS_ITS_NAME(EndedAnswerCase);

class RoiEditorEndedAnswer : public RoiEditor, public ::testing::WithParamInterface<EndedAnswerCase>
{
};

TEST_P(RoiEditorEndedAnswer, TheLogNamesTheQuestionThatWasUp)
{
    const EndedAnswerCase ec = GetParam();
    build(2, clearedByTheTest, true);
    CycleState& state = w->mouldMachine().state();
    raiseAlarm();
    const int alarm = state.alarmId;
    if (ec.edits) {
        ASSERT_NO_FATAL_FAILURE(camera2RegionsDeleted());
        editor()->setSource(1);
    }
    editor()->cameraBox->setCurrentIndex(0);
    ASSERT_EQ(state.currentCamera, 0);
    const auto name = [](int id) { return id == 105 ? text(105).arg(1) : text(id); };
    // The re-detection on the cameras' next (good) pictures ends the alarm.
    const auto alarmEnds = [&] {
        ASSERT_TRUE(w->mouldMachine().cycle().ReDetectPoint(1, alarm));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state.alarmStanding(alarm); }, kMomentMs));
    };
    if (ec.endsDuring == 0) {
        ASSERT_NO_FATAL_FAILURE(alarmEnds());
    }

    LogCapture log;
    QStringList asked;
    {
        ModalAnswers answers([&](QWidget* box) {
            asked << boxText(box);
            if (boxText(box) == name(ec.endsDuring) && state.alarmStanding(alarm))
                alarmEnds();
            EXPECT_TRUE(answerOnScreen(box, true));
        });
        if (ec.button)
            ASSERT_TRUE(pressOnScreen(editor()->*ec.button));
        else
            editor()->SlotReCheck();  // as the cycle asks it
    }
    QStringList boxes;
    for (int id : ec.boxes)
        boxes << name(id);
    EXPECT_EQ(asked, boxes);
    const QString question = ec.named == 72  ? QStringLiteral("its save question")
                             : ec.named == 0 ? QString()
                                             : QString("its question \"%1\"").arg(gaLanStr[ec.named][1].simplified().arg(1));
    const QString line = question.isEmpty()
        ? QString("ROI editor: alarm %1 had ended before its edits were to be settled; nothing committed").arg(alarm)
        : QString("ROI editor: alarm %1 ended while %2 was up; nothing committed").arg(alarm).arg(question);
    EXPECT_EQ(log.lines().filter("ROI editor: alarm"), QStringList{line});
    if (ec.edits) {
        EXPECT_NE(view(1)->channel().activeModel->count[1], 0) << "the deletion was committed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Questions, RoiEditorEndedAnswer,
    ::testing::Values(
        EndedAnswerCase{"dontDetectTheCamera", &DrawROIWidget::noCheckButton, false, 105, {105, 759}, 105},
        EndedAnswerCase{"dontDetectTheCameraWithEdits", &DrawROIWidget::noCheckButton, true, 105, {105, 72, 759},
                        105},
        EndedAnswerCase{"dontDetectTheCameraTheSaveQuestion", &DrawROIWidget::noCheckButton, true, 72,
                        {105, 72, 759}, 72},
        EndedAnswerCase{"reDetectedTheSaveQuestion", &DrawROIWidget::reCheckButton, true, 72, {72, 759}, 72},
        EndedAnswerCase{"theDoorAfterTheEnd", nullptr, false, 0, {759}, 0}),
    CaseName());

// A view shows only its camera's pictures: under the external trigger (no frame comes meanwhile)
// the template the editor showed on camera 1's view (the white stand-in of a point without one)
// gives way to the camera's own picture when the operator leaves the area editor with End Set,
// and when the editor goes back from the template to the live pictures of an NG alarm.
struct OwnPictureCase
{
    const char* name;
    bool alarm;  // during an NG alarm, back to the live source; else Area Settings left by End Set
};
CASE_PRINTS_ITS_NAME(OwnPictureCase);

class RoiEditorOwnPictures : public RoiEditor, public ::testing::WithParamInterface<OwnPictureCase>
{
};

TEST_P(RoiEditorOwnPictures, TheTemplateGivesWayToTheCamerasPicture)
{
    const OwnPictureCase oc = GetParam();
    // The camera takes a picture only on its trigger: one for the window's start.
    ASSERT_TRUE(writeFile(cameraFolder(0) + "/fps", "0.001"));
    ASSERT_TRUE(writeFile(cameraFolder(0) + "/trigger", ""));
    build(1, [](WizardPara& p) { p.extTrigger = 1; });
    CammerWidget* v = view(0);
    const CameraChannel& ch = v->channel();
    const int grey = ch.grabBuffer[(ch.imageHeight / 2) * ch.imageWidth + ch.imageWidth / 2];
    ASSERT_LT(grey, 200) << "the camera's picture is not white at its centre";
    // The centre of the view as the screen shows it.
    const auto centre = [&] { return qGray(v->grab().toImage().pixel(v->width() / 2, v->height() / 2)); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return qAbs(centre() - grey) < 12; }, kMomentMs)) << centre();
    const int frames = ch.frameCount;

    if (oc.alarm) {
        raiseAlarm();
        editor()->setSource(0);
    } else {
        openAreaSetting();
    }
    ASSERT_EQ(gSource, 0);
    EXPECT_EQ(centre(), 255) << "the template's white stand-in";
    if (oc.alarm)
        editor()->setSource(1);
    else
        EXPECT_TRUE(answering(true, [&] { touch(editor()->endSetButton); }).isEmpty());
    EXPECT_EQ(editor()->isVisible(), oc.alarm);
    EXPECT_LT(qAbs(centre() - grey), 12) << "the view shows its camera's picture, not the template: " << centre();
    EXPECT_EQ(ch.frameCount, frames) << "a frame came meanwhile";
}

INSTANTIATE_TEST_SUITE_P(Leaving, RoiEditorOwnPictures,
                         ::testing::Values(OwnPictureCase{"endSet", false}, OwnPictureCase{"alarmBackToLive", true}),
                         CaseName());

TEST_F(RoiEditor, AddAsTempFromARecentNgImageRetrainsAtTheCommit)
{
    build(1, [](WizardPara& p) { p.tempNum = 2; }, true);
    CammerWidget* v = view(0);
    DrawROIWidget* e = editor();
    for (int n = 0; n < 3; ++n)
        std::memset(v->channel().recentNg[0][n], 40 * (n + 1), size_t(v->channel().frameBytes));
    v->channel().recentNgCount[0] = 3;
    openAreaSetting();
    e->setSource(2);
    touch(e->tempNextButton);
    EXPECT_EQ(v->channel().recentNgShown, 1);
    EXPECT_EQ(answering(true, [&] { touch(e->addTempButton); }), QStringList{text(108)});
    EXPECT_EQ(qGray(QImage(host.dir.file("cammer11/template1.bmp")).pixel(3, 3)), 80);
    EXPECT_TRUE(e->retrainPending[0]);
    EXPECT_TRUE(e->isVisible());  // no re-detection from the recent NG images

    // The point is full (two templates): the next one replaces template 1, never template 0.
    touch(e->tempNextButton);
    answering(true, [&] { touch(e->addTempButton); });
    EXPECT_EQ(qGray(QImage(host.dir.file("cammer11/template1.bmp")).pixel(3, 3)), 120);
    EXPECT_EQ(v->channel().templateCount[0], 2);
    EXPECT_FALSE(QFile::exists(host.dir.file("cammer11/template2.bmp")));

    answering(true, [&] { touch(e->endSetButton); });
    EXPECT_FALSE(e->retrainPending[0]);

    // A template that cannot be written is not taken, and the operator is told.
    ASSERT_TRUE(QDir(host.dir.file("cammer11")).removeRecursively());
    ASSERT_TRUE(writeFile(host.dir.file("cammer11"), "not a folder"));
    openAreaSetting();
    e->setSource(2);
    EXPECT_EQ(answering(true, [&] { touch(e->addTempButton); }),
              (QStringList{text(108), text(DrawROIWidget::kTemplateNotSaved)}));
    EXPECT_EQ(v->channel().templateCount[0], 2);
    EXPECT_FALSE(e->retrainPending[0]);
    answering(true, [&] { touch(e->endSetButton); });

    // One template a point: refused.
    gTempNum = 1;
    openAreaSetting();
    e->setSource(2);
    EXPECT_EQ(answering(true, [&] { touch(e->addTempButton); }), QStringList{text(258)});
}

TEST_F(RoiEditor, TemplatesAreBrowsedDeletedOneByOneAndAllButTheBaseOnResampling)
{
    for (int d = 1; d <= 2; ++d)
        for (int k : {0, 2, 4}) {
            const QString folder = host.dir.file(QString("cammer1%1").arg(d));
            QDir().mkpath(folder);
            ASSERT_TRUE(cv::imwrite(QString("%1/template%2.bmp").arg(folder).arg(k).toStdString(),
                                    defectscene::frame(k == 2)));
        }
    build(1);
    DrawROIWidget* e = editor();
    CammerWidget* v = view(0);
    ASSERT_EQ(v->channel().templateCount[0], 3);
    openAreaSetting();
    touch(e->changeOpButton);

    QList<int> shown;
    for (int i = 0; i < 4; ++i) {
        touch(e->tempNextButton);
        shown << v->channel().templateShown;
    }
    EXPECT_EQ(shown, (QList<int>{2, 4, 0, 2}));
    EXPECT_EQ(gTempTime, QFileInfo(host.dir.file("cammer11/template2.bmp")).lastModified().toString("yyyy-MM-dd hh.mm.ss"));
    EXPECT_EQ(std::memcmp(v->displaySource, v->channel().templates[0][2], size_t(v->channel().frameBytes)), 0);
    touch(e->tempLastButton);
    touch(e->tempLastButton);
    EXPECT_EQ(v->channel().templateShown, 4);
    touch(e->tempNextButton);

    // The base template cannot be deleted here.
    EXPECT_EQ(answering(true, [&] { touch(e->tempDeleteButton); }), QStringList{text(68)});
    touch(e->tempNextButton);
    ASSERT_EQ(v->channel().templateShown, 2);
    const int before = records().size();
    EXPECT_EQ(answering(true, [&] { touch(e->tempDeleteButton); }), QStringList{text(69)});
    EXPECT_FALSE(QFile::exists(host.dir.file("cammer11/template2.bmp")));
    EXPECT_EQ(v->channel().templateValid[0][2], 0);
    EXPECT_EQ(v->channel().templateCount[0], 2);
    EXPECT_EQ(v->channel().templateShown, 4);
    EXPECT_EQ(records().mid(before), QStringList{text(70).arg(1).arg(3)});
    EXPECT_TRUE(e->retrainPending[0]);
    answering(true, [&] { touch(e->endSetButton); });
    EXPECT_FALSE(e->retrainPending[0]);

    // Re-sampling from the side bar deletes every template but template 0 of every point.
    press(view(0), QPoint(20, 20));
    release(view(0), QPoint(20, 20));
    const int second = records().size();
    EXPECT_EQ(answering(true, [&] { touch(w->sideBar->reTrainButton); }), QStringList{text(137)});
    for (int d = 1; d <= 2; ++d)
        EXPECT_EQ(QDir(host.dir.file(QString("cammer1%1").arg(d))).entryList({"template*"}, QDir::Files),
                  QStringList{"template0.bmp"});
    EXPECT_EQ(v->channel().templateCount[1], 1);
    EXPECT_EQ(v->channel().templateValid[1][4], 0);
    EXPECT_EQ(records().mid(second, 2), (QStringList{text(71), text(586).arg(1) + text(139)}));
    EXPECT_TRUE(e->retrainPending[0]);
}

// ---------------------------------------------------------------- pictures

TEST_F(RoiEditor, StoredPicturesNewestFirstAndRecentNgImagesCycleThroughThree)
{
    build(1);
    DrawROIWidget* e = editor();
    CammerWidget* v = view(0);
    const QString ngFolder = host.dir.file("alarmimage/camera1/detect1/NG");
    const QDateTime base = QDateTime::currentDateTime().addSecs(-600);
    const char* names[] = {"08.00.00", "09.00.00", "10.00.00"};
    for (int i = 0; i < 3; ++i) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(60 * i, 0, 0));
        const QString path = ngFolder + "/" + names[i] + ".jpg";
        ASSERT_TRUE(picture.save(path));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(base.addSecs(60 * i), QFileDevice::FileModificationTime));
    }

    w->SlotShowAlarmImgae();
    ASSERT_TRUE(e->isVisible());
    EXPECT_EQ(w->mouldMachine().state().resultState, ResultState::AreaSetting);
    EXPECT_EQ(gSource, 4);
    EXPECT_EQ(e->pictureCount, 3);
    EXPECT_EQ(e->pictureOk, 0);
    EXPECT_EQ(e->pictureName, "10.00.00");
    EXPECT_EQ(e->picture.size(), QSize(64, 48));
    QStringList order;
    for (int i = 0; i < 3; ++i) {
        touch(e->tempNextButton);
        order << e->pictureName;
    }
    EXPECT_EQ(order, (QStringList{"09.00.00", "08.00.00", "10.00.00"}));
    touch(e->tempLastButton);
    EXPECT_EQ(e->pictureName, "08.00.00");
    // The camera view paints what the editor holds.
    CammerPaintState st;
    ASSERT_TRUE(CammerViewHooks::editorPictures);
    CammerViewHooks::editorPictures(st);
    EXPECT_EQ(st.alarmPicCount, 3);
    EXPECT_EQ(st.alarmPicIndex, 2);
    EXPECT_EQ(st.alarmPicName, "08.00.00");

    // No OK picture: nothing to browse.
    e->setSource(3);
    EXPECT_EQ(e->pictureCount, 0);
    EXPECT_TRUE(e->pictureName.isEmpty());
    touch(e->tempNextButton);
    EXPECT_EQ(e->pictureIndex, 0);

    // Recent NG images: five kept, three shown in turn; none kept, nothing moves.
    for (int n = 0; n < 3; ++n)
        std::memset(v->channel().recentNg[0][n], 50 + n, size_t(v->channel().frameBytes));
    v->channel().recentNgCount[0] = 5;
    e->setSource(2);
    EXPECT_EQ(v->displaySource[0], 50);
    QList<int> shown;
    for (int i = 0; i < 3; ++i) {
        touch(e->tempNextButton);
        shown << v->channel().recentNgShown << v->displaySource[0];
    }
    EXPECT_EQ(shown, (QList<int>{1, 51, 2, 52, 0, 50}));
    touch(e->tempLastButton);
    EXPECT_EQ(v->channel().recentNgShown, 2);
    v->channel().recentNgCount[0] = 0;
    touch(e->tempNextButton);
    EXPECT_EQ(v->channel().recentNgShown, 0);

    answering(true, [&] { touch(e->endSetButton); });
    EXPECT_EQ(w->mouldMachine().state().resultState, ResultState::None);
    EXPECT_FALSE(e->isVisible());
}

// ---------------------------------------------------------------- opened by the cycle

TEST_F(RoiEditor, AreaCheckAfterLearningOpensTheEditorAndEndSetResumesTheCycle)
{
    build(1, [](WizardPara& p) { p.isPswUsed = 1; });
    // Login refused: detection goes on without the editor.
    w->mouldMachine().state().runState = RunState::Stopped;
    EXPECT_EQ(answering(true, [&] { w->CheckArea(false); }), QStringList{"login"});
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(w->mouldMachine().state().runState, RunState::Detecting);
    EXPECT_EQ(gFromTrain, 0);

    gpWPara->isPswUsed = 0;
    w->CheckArea(false);
    EXPECT_TRUE(editor()->isVisible());
    EXPECT_EQ(gFromTrain, 1);
    EXPECT_EQ(w->mouldMachine().state().resultState, ResultState::AreaSetting);
    EXPECT_TRUE(w->ioStatusPanel->isVisible() == false);  // the template source hides it
    w->mouldMachine().state().runState = RunState::Stopped;
    answering(true, [&] { touch(editor()->endSetButton); });
    EXPECT_EQ(gFromTrain, 0);
    EXPECT_EQ(w->mouldMachine().state().runState, RunState::Detecting);
    EXPECT_FALSE(editor()->isVisible());
}

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}
