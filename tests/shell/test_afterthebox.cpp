// What an operator's action does once its last box is answered, on a main window with its ROI
// editor driving the board simulator (the mould check on two cameras of the defect scene). While
// the action's box is up something comes up: an NG alarm (the mould opens on a defect), a page, or
// during an alarm's own answer that alarm ends (the safety door), maybe with the next mould's alarm
// after it; or the alarm's automatic clearing comes due while the editor's save question is up
// (pending edits: camera 2's regions of the mould point deleted on the template; an answer that
// asks for the login, its password protection on, meets none). Answered, the action acts only on
// what still stands: an alarm that came up keeps its clamp, its alarm output and its stop (no
// login or question answered meanwhile writes over it), an answer meant for an alarm that ended
// commits and records nothing, and the operator is told once. An answer the clearing waited for
// is carried out whole before the clearing clears what still stands.
// Each row checks the board's word, the result state, the record entries and the boxes shown.
//
// The program runs itself again under xvfb-run when it was not started on an X display: every
// press lands on what the panel's 1920 x 1080 screen shows at its place, the editor's whole column
// included.

#include "settings/roieditorboardhost.h"

#include "app/texttable.h"
#include "cycle/controlport.h"
#include "shell/indexbutton.h"
#include "shell/productalarmwarnbox.h"
#include "shell/screenpages.h"
#include "testmain.h"
#include "testsupport.h"
#include "widgets/combobox.h"
#include "xvfbrun.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// What the operator presses.
enum class Press {
    AreaSettings,        // the side bar's "Area Settings" (its login)
    SystemParam,         // the side bar's "System Param" (its login)
    Resample,            // the side bar's "Resample" (its question)
    AreaCheck,           // the region check after learning (its login)
    StopDetection,       // the side bar's "Stop Detection" (its question)
    StartDetection,      // "Start Detection" into an open mould without its pictures (its question)
    ProductionConfirm,   // Confirm of the production-count box
    ReDetected,          // the alarm page's "Re-detected" (the save question of pending edits)
    DontDetectTheCamera, // "Don't Detect" with camera 1 shown (its login when it asks for one, its
                         // question, the save question)
    DontDetectAll,       // "Don't Detect" with every camera shown (the same)
    AddAsTemp,           // "Add As Temp" on the alarm's live picture (the same)
    AddAsTempOutside,    // "Add As Temp" on the recent NG pictures in Area Settings (its question)
};

// What comes while the box is up.
enum class Meanwhile {
    Alarm,      // the mould opens on the defect: an NG alarm
    Page,       // the settings window comes up
    AlarmEnds,  // the alarm answered ends: the safety door, the point judged again on a good picture
    NextAlarm,  // that, and then the next mould's alarm
    Clearing,   // the alarm's automatic clearing comes due
};

// Boxes and record entries, by text id; these stand for the others.
constexpr int kLogin = -1;        // a login box
constexpr int kAlarmEntry = -2;   // the NG alarm's entry (camera 1 NG)
constexpr int kDeletion = -3;     // the entry of camera 2's deleted region of the mould point

struct AfterTheBoxCase
{
    const char* name;
    Press press;
    Meanwhile meanwhile;
    int over;                 // the box it comes over
    bool yes;                 // that box answered yes (logged in), else no (cancelled); the others yes
    std::vector<int> boxes;   // shown, in order
    std::vector<int> records; // entries written from the press on, in order
    int word;                 // the board's word at the end (clamp and alarm bits)
    bool alarmStands;         // an NG alarm stop at the end
};
CASE_PRINTS_ITS_NAME(AfterTheBoxCase);

// An answer to the NG alarm whose first box is the login: its password protection is on
// ("Don't detect this password protection", "Add temp password protection"), the operator logged
// out. Such a row starts without pending edits.
bool answerLogsIn(const AfterTheBoxCase& tc)
{
    return tc.press >= Press::ReDetected && tc.press != Press::AddAsTempOutside && !tc.boxes.empty()
        && tc.boxes.front() == kLogin;
}

class AfterTheBox : public RoiEditorOnPanel, public ::testing::WithParamInterface<AfterTheBoxCase>
{
protected:
    void SetUp() override
    {
        gFromTrain = 0;  // what a row before left of the region check
        RoiEditorOnPanel::SetUp();
    }

    static constexpr const char* kCode = "1188";

    QString boxName(int id) const
    {
        switch (id) {
        case kLogin:
            return QStringLiteral("login");
        case 105:
            return text(105).arg(1);
        case 760:
            return text(760).arg(QStringLiteral("1, 2"));
        default:
            return text(id);
        }
    }

    // A record entry as the rows name it.
    QString entryName(int id) const
    {
        switch (id) {
        case kAlarmEntry:
            return text(151).arg(1).chopped(1) + text(152);
        case kDeletion:
            return QStringLiteral("<camera 2's region deleted>");
        case 106:
        case 109:
            return text(id).arg(1);
        default:
            return text(id);
        }
    }
    QStringList recordsNamed(const QStringList& entries) const
    {
        const QString deletion = text(73).arg(2).arg(text(264));
        QStringList named;
        for (const QString& entry : entries)
            named << (entry.startsWith(deletion) ? entryName(kDeletion) : entry);
        return named;
    }

    // The side bar, shown by a press on a camera view (back on the grid).
    void sideBarShown()
    {
        tap(view(0), QPoint(30, 30));
        ASSERT_TRUE(pressOnScreen(w->sideBar->returnButton));
        ASSERT_EQ(state().currentCamera, numCamera);
        ASSERT_TRUE(shownOnScreen(w->sideBar->returnButton));
    }

    // Camera 2's regions of the mould point deleted on the template, not yet committed; the
    // editor back on the alarm's live pictures.
    void pendingEdits()
    {
        DrawROIWidget* e = editor();
        e->setSource(0);
        e->cameraBox->setCurrentIndex(1);
        ASSERT_EQ(state().currentCamera, 1);
        ASSERT_GT(view(1)->channel().activeModel->count[1], 0);
        ASSERT_EQ(answering(true, [&] { touch(e->deleteAllRoiButton); }), QStringList{text(67)});
        const CameraChannel& camera2 = view(1)->channel();
        ASSERT_EQ(camera2.editModel->count[1], 0) << "camera 2's regions were not deleted";
        ASSERT_TRUE(*camera2.editModel != *camera2.activeModel) << "camera 2's deletion is not pending";
        e->setSource(1);
    }

    // The camera the alarm page shows: camera 1 alone, or every camera.
    void showCameras(bool one)
    {
        DrawROIWidget* e = editor();
        e->cameraBox->setCurrentIndex(one ? 0 : numCamera);
        ASSERT_EQ(state().currentCamera, one ? 0 : numCamera);
    }

    // The production count reached on a good mould: its box up.
    void productionStop()
    {
        defect(0, false);
        mouldOpenUntil([&] { return state().productionAlarm == 1; });
        ASSERT_TRUE(SimBoard::waitFor([] { return gpProductAlarmWarnBox && gpProductAlarmWarnBox->isVisible(); },
                                      kMomentMs));
        ASSERT_TRUE(waitWord(Clamp | Alarm));
    }

    // The alarm answered ends: the safety door opens and the cycle judges the point again on a good
    // picture. With next, the next mould opens on the defect: its own alarm.
    void alarmEnds(int answered, bool next)
    {
        defect(0, false);
        int from = board->events().size();
        board->send("set 1 1");
        EXPECT_TRUE(SimBoard::waitFor([&] { return !state().alarmStanding(answered); }, kMomentMs))
            << "the alarm answered did not end";
        EXPECT_TRUE(board->inputRead(from, 1, true));
        from = board->events().size();
        board->send("set 1 0");
        EXPECT_TRUE(board->inputRead(from, 1, false));
        if (!next)
            return;
        defect(0, true);
        mouldOpenUntil([&] { return state().resultState == ResultState::NgAlarmStop; });
        EXPECT_NE(state().alarmId, answered);
    }
};

TEST_P(AfterTheBox, ActsOnlyOnWhatStillStands)
{
    const AfterTheBoxCase tc = GetParam();
    const bool editorAnswer = tc.press >= Press::ReDetected && tc.press != Press::AddAsTempOutside;
    const bool answerLogin = answerLogsIn(tc);
    const bool login = tc.press == Press::AreaSettings || tc.press == Press::SystemParam
        || tc.press == Press::AreaCheck || answerLogin;
    start(2, [&](WizardPara& p) {
        p.isPswUsed = login ? 1 : 0;
        p.pswNoCheck = p.pswAddTemp = answerLogin ? 1 : 0;
        p.setPasswordText(kCode);
        p.pswStopDetect = 0;
        p.stopClampOnStop = 0;
        // The alarm's automatic clearing (output 4 released after a time no row waits for: the
        // row runs it as its timer would).
        if (tc.meanwhile == Meanwhile::Clearing) {
            p.ngReleaseOut = 1;
            p.out4Pulse = 600;
        }
        if (tc.press == Press::ProductionConfirm)
            p.okMoldLimit = 1;
    });
    DrawROIWidget* e = editor();
    w->showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kMomentMs));
    ASSERT_TRUE(waitWord(0));

    // The state the press meets.
    int answered = 0;
    if (tc.press == Press::ProductionConfirm) {
        productionStop();
    } else if (editorAnswer) {
        defect(0, true);
        mouldOpenUntil([&] { return state().resultState == ResultState::NgAlarmStop; });
        ASSERT_TRUE(SimBoard::waitFor([&] { return clampAndAlarm() == (Clamp | Alarm); }, kMomentMs));
        ASSERT_TRUE(shownOnScreen(e->noCheckButton));
        answered = state().alarmId;
        if (!answerLogin)
            pendingEdits();
        showCameras(tc.press != Press::DontDetectAll);
    } else if (tc.press == Press::AddAsTempOutside) {
        sideBarShown();
        touch(w->sideBar->adjustAreaButton);
        ASSERT_TRUE(e->isVisible());
        e->cameraBox->setCurrentIndex(0);
        e->setSource(2);
        ASSERT_TRUE(shownOnScreen(e->addTempButton));
    } else if (tc.press == Press::StartDetection) {
        // Stopped; the cameras take a picture only on their trigger, which does not come; the mould
        // opens: the start asks whether it may close unchecked.
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(writeFile(cameraFolder(c) + "/fps", "0.001"));
        gpWPara->extTrigger = 1;
        w->mouldMachine().cycle().StopDetect();
        // An opening and its closing: the pictures the cameras took before are forgotten with it.
        const int closings = state().fresh.closings;
        int from = board->events().size();
        board->send("set 0 1");
        ASSERT_TRUE(board->inputRead(from, 0, true));
        board->send("set 0 0");
        ASSERT_TRUE(SimBoard::waitFor([&] { return state().fresh.closings > closings; }, kMomentMs));
        ASSERT_EQ(w->mouldMachine().cycle().opening().pictures.newest(), 0);
        from = board->events().size();
        board->send("set 0 1");
        ASSERT_TRUE(board->inputRead(from, 0, true));
    }
    if (tc.meanwhile == Meanwhile::Alarm && tc.press != Press::ProductionConfirm)
        defect(0, true);
    const int before = records().size();

    // The press, the boxes answered, and what comes while the last question is up.
    QStringList shown;
    bool came = false;
    {
        ModalAnswers answers([&](QWidget* box) {
            const bool isLogin = qobject_cast<PasswordBox*>(box) != nullptr;
            shown << (isLogin ? boxName(kLogin) : boxText(box));
            const bool over = !came && shown.last() == boxName(tc.over);
            if (over) {
                came = true;
                switch (tc.meanwhile) {
                case Meanwhile::Alarm:
                    mouldOpenUntil([&] { return state().resultState == ResultState::NgAlarmStop; });
                    break;
                case Meanwhile::Page:
                    ScreenPages::show(*w, ScreenPages::Settings, "a page while the operator is asked");
                    break;
                case Meanwhile::AlarmEnds:
                case Meanwhile::NextAlarm:
                    alarmEnds(answered, tc.meanwhile == Meanwhile::NextAlarm);
                    break;
                case Meanwhile::Clearing:
                    w->mouldMachine().cycle().SlotClearNGAlarm();
                    EXPECT_TRUE(state().alarmStanding(answered)) << "the clearing waits for the answer";
                    // (The template shown for the edits took the alarm output off.)
                    EXPECT_TRUE(board->waitCommands(20));
                    EXPECT_EQ(clampAndAlarm(), Clamp) << "clamping prohibited while the operator decides";
                    break;
                }
            }
            const bool yes = !over || tc.yes;
            if (isLogin && yes)
                EXPECT_TRUE(logInOnScreen(box, kCode));
            else
                EXPECT_TRUE(answerOnScreen(box, yes));
        });
        switch (tc.press) {
        case Press::AreaSettings:
            sideBarShown();
            ASSERT_TRUE(pressOnScreen(w->sideBar->adjustAreaButton));
            break;
        case Press::SystemParam:
            sideBarShown();
            ASSERT_TRUE(pressOnScreen(w->sideBar->systemParaButton));
            break;
        case Press::Resample:
            sideBarShown();
            ASSERT_TRUE(pressOnScreen(w->sideBar->reTrainButton));
            break;
        case Press::AreaCheck:
            // The check as the cycle asks it once templates were learnt. (The cycle judges nothing
            // while it asks its own check; asked here, the check must not lean on that.)
            w->CheckArea(false);
            break;
        case Press::StopDetection:
        case Press::StartDetection:
            sideBarShown();
            ASSERT_TRUE(pressOnScreen(w->sideBar->startStopButton));
            break;
        case Press::ProductionConfirm:
            // The production box waits for its Confirm without holding the screen: the alarm comes
            // while it is up.
            came = true;
            raiseNgAlarm(w);
            ASSERT_TRUE(waitWord(Clamp | Alarm));
            ASSERT_TRUE(pressOnScreen(gpProductAlarmWarnBox->confirmButton()));
            break;
        case Press::ReDetected:
            ASSERT_TRUE(pressOnScreen(e->reCheckButton));
            break;
        case Press::DontDetectTheCamera:
        case Press::DontDetectAll:
            ASSERT_TRUE(pressOnScreen(e->noCheckButton));
            break;
        case Press::AddAsTemp:
        case Press::AddAsTempOutside:
            ASSERT_TRUE(pressOnScreen(e->addTempButton));
            break;
        }
    }
    ASSERT_TRUE(came) << "nothing came while the box was up; shown: " << qPrintable(shown.join(" | "));

    QStringList boxes;
    for (int id : tc.boxes)
        boxes << boxName(id);
    EXPECT_EQ(shown, boxes);
    QStringList entries;
    for (int id : tc.records)
        entries << entryName(id);
    EXPECT_EQ(recordsNamed(records().mid(before)), entries);
    EXPECT_EQ(state().resultState == ResultState::NgAlarmStop, tc.alarmStands);
    if (tc.alarmStands) {
        EXPECT_EQ(state().runState, RunState::Stopped) << "the alarm's stop stands";
        EXPECT_FALSE(state().operatorStopped()) << "the alarm's stop taken for the operator's";
    }
    // The editor shows the standing alarm's live pictures, and nothing else.
    EXPECT_EQ(e->isVisible(), tc.alarmStands);
    if (tc.alarmStands) {
        EXPECT_EQ(gSource, 1);
    }
    if (tc.press == Press::ProductionConfirm) {
        EXPECT_EQ(state().productionAlarm, 0) << "the confirmation ends the production-count stop";
    }
    // The operator's edits are never lost: committed with their entry, or still waiting for the
    // next commit (an answer meant for an alarm that ended, the next alarm's opening meanwhile, or
    // a no).
    if (editorAnswer && !answerLogin) {
        const CameraChannel& camera2 = view(1)->channel();
        const bool committed = std::count(tc.records.begin(), tc.records.end(), kDeletion) > 0;
        EXPECT_EQ(camera2.activeModel->count[1] == 0, committed) << "camera 2's regions of the mould point";
        EXPECT_EQ(camera2.editModel->count[1], 0) << "camera 2's deletion was lost";
    }
    EXPECT_TRUE(SimBoard::waitFor([&] { return clampAndAlarm() == tc.word; }, kMomentMs)) << word();
    EXPECT_TRUE(board->waitCommands(20));
    EXPECT_EQ(clampAndAlarm(), tc.word) << "the word stays";
}

INSTANTIATE_TEST_SUITE_P(
    Actions, AfterTheBox,
    ::testing::Values(
        AfterTheBoxCase{"areaSettingsAlarm", Press::AreaSettings, Meanwhile::Alarm, kLogin, true, {kLogin, 771},
                        {kAlarmEntry}, Clamp | Alarm, true},
        AfterTheBoxCase{"areaSettingsPage", Press::AreaSettings, Meanwhile::Page, kLogin, true, {kLogin, 771}, {}, 0,
                        false},
        AfterTheBoxCase{"systemParamAlarm", Press::SystemParam, Meanwhile::Alarm, kLogin, true, {kLogin},
                        {kAlarmEntry}, Clamp | Alarm, true},
        AfterTheBoxCase{"resampleAlarm", Press::Resample, Meanwhile::Alarm, 137, true, {137}, {kAlarmEntry},
                        Clamp | Alarm, true},
        AfterTheBoxCase{"areaCheckAlarm", Press::AreaCheck, Meanwhile::Alarm, kLogin, true, {kLogin, 771},
                        {kAlarmEntry}, Clamp | Alarm, true},
        AfterTheBoxCase{"areaCheckAlarmLoginCancelled", Press::AreaCheck, Meanwhile::Alarm, kLogin, false, {kLogin},
                        {kAlarmEntry}, Clamp | Alarm, true},
        AfterTheBoxCase{"stopDetectionAlarm", Press::StopDetection, Meanwhile::Alarm, 140, true, {140, 765},
                        {kAlarmEntry}, Clamp | Alarm, true},
        AfterTheBoxCase{"startDetectionPage", Press::StartDetection, Meanwhile::Page, 760, true, {760, 766}, {}, 0,
                        false},
        AfterTheBoxCase{"productionConfirmAlarm", Press::ProductionConfirm, Meanwhile::Alarm, 0, true, {},
                        {kAlarmEntry}, Clamp | Alarm, true},
        AfterTheBoxCase{"reDetectedNextAlarm", Press::ReDetected, Meanwhile::NextAlarm, 72, true, {72, 759},
                        {kAlarmEntry}, Clamp | Alarm, true},
        AfterTheBoxCase{"dontDetectTheCameraNextAlarm", Press::DontDetectTheCamera, Meanwhile::NextAlarm, 72, true,
                        {105, 72, 759}, {kAlarmEntry}, Clamp | Alarm, true},
        AfterTheBoxCase{"dontDetectAllNextAlarm", Press::DontDetectAll, Meanwhile::NextAlarm, 72, true,
                        {102, 72, 759}, {kAlarmEntry}, Clamp | Alarm, true},
        AfterTheBoxCase{"addAsTempNextAlarm", Press::AddAsTemp, Meanwhile::NextAlarm, 72, true, {108, 72, 759},
                        {kAlarmEntry}, Clamp | Alarm, true},
        AfterTheBoxCase{"reDetectedAlarmEnded", Press::ReDetected, Meanwhile::AlarmEnds, 72, true, {72, 759}, {}, 0,
                        false},
        AfterTheBoxCase{"dontDetectTheCameraAlarmEnded", Press::DontDetectTheCamera, Meanwhile::AlarmEnds, 72, true,
                        {105, 72, 759}, {}, 0, false},
        AfterTheBoxCase{"dontDetectAllAlarmEnded", Press::DontDetectAll, Meanwhile::AlarmEnds, 72, true,
                        {102, 72, 759}, {}, 0, false},
        AfterTheBoxCase{"addAsTempAlarmEnded", Press::AddAsTemp, Meanwhile::AlarmEnds, 72, true, {108, 72, 759}, {},
                        0, false},
        // The answer's login: the alarm answered ends behind it (and the next one comes).
        AfterTheBoxCase{"dontDetectTheCameraLoginNextAlarm", Press::DontDetectTheCamera, Meanwhile::NextAlarm, kLogin,
                        true, {kLogin, 759}, {kAlarmEntry}, Clamp | Alarm, true},
        AfterTheBoxCase{"dontDetectAllLoginNextAlarm", Press::DontDetectAll, Meanwhile::NextAlarm, kLogin, true,
                        {kLogin, 759}, {kAlarmEntry}, Clamp | Alarm, true},
        AfterTheBoxCase{"addAsTempLoginNextAlarm", Press::AddAsTemp, Meanwhile::NextAlarm, kLogin, true,
                        {kLogin, 759}, {kAlarmEntry}, Clamp | Alarm, true},
        AfterTheBoxCase{"dontDetectTheCameraLoginAlarmEnded", Press::DontDetectTheCamera, Meanwhile::AlarmEnds,
                        kLogin, true, {kLogin, 759}, {}, 0, false},
        AfterTheBoxCase{"dontDetectAllLoginAlarmEnded", Press::DontDetectAll, Meanwhile::AlarmEnds, kLogin, true,
                        {kLogin, 759}, {}, 0, false},
        AfterTheBoxCase{"addAsTempLoginAlarmEnded", Press::AddAsTemp, Meanwhile::AlarmEnds, kLogin, true,
                        {kLogin, 759}, {}, 0, false},
        AfterTheBoxCase{"addAsTempInAreaSettingsAlarm", Press::AddAsTempOutside, Meanwhile::Alarm, 108, true,
                        {108, 772}, {kAlarmEntry}, Clamp | Alarm, true},
        AfterTheBoxCase{"reDetectedClearingWaits", Press::ReDetected, Meanwhile::Clearing, 72, true, {72},
                        {kDeletion, 103}, 0, false},
        AfterTheBoxCase{"dontDetectTheCameraClearingWaits", Press::DontDetectTheCamera, Meanwhile::Clearing, 72,
                        true, {105, 72}, {kDeletion, 106}, 0, false},
        AfterTheBoxCase{"dontDetectAllClearingWaits", Press::DontDetectAll, Meanwhile::Clearing, 72, true,
                        {102, 72}, {kDeletion, 103}, 0, false},
        AfterTheBoxCase{"dontDetectAllClearingWaitsAnsweredNo", Press::DontDetectAll, Meanwhile::Clearing, 72, false,
                        {102, 72}, {103}, 0, false},
        AfterTheBoxCase{"addAsTempClearingWaits", Press::AddAsTemp, Meanwhile::Clearing, 72, true, {108, 72},
                        {kDeletion, 109}, 0, false}),
    CaseName());

} // namespace

int main(int argc, char** argv)
{
    runUnderXvfb(argc, argv);
    return runProgramTests<QApplication>(argc, argv);
}
