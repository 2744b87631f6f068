// The ROI editor's alarm commands on a main window driving the board simulator: a level-style
// NG alarm of the mould check holds clamping prohibited and the alarm output until the operator
// handles it with "Re-detected" or "Don't Detect" (one camera or all), or the safety door makes
// the cycle re-detect; the output word on the wire follows and the next mould opening starts the
// next cycle.

#include "settings/roieditorboardhost.h"

#include "app/texttable.h"
#include "cycle/controlport.h"
#include "shell/indexbutton.h"
#include "testmain.h"
#include "testsupport.h"
#include "widgets/combobox.h"

#include <functional>
#include <memory>

namespace {

TEST_F(RoiEditorOnBoard, AlarmCommandsClearALevelStyleAlarmAndTheCycleGoesOn)
{
    start();
    DrawROIWidget* e = editor();
    defect(0, true);

    // 1. "Re-detected" while the defect is still there: the alarm and its outputs hold, and the
    // view moves on to the NG camera.
    alarmOnNextMould();
    EXPECT_EQ(w->mouldMachine().state().currentCamera, numCamera);
    EXPECT_EQ(w->mouldMachine().state().pictureState[0][1], 3);
    press(view(1), QPoint(30, 30));
    release(view(1), QPoint(30, 30));
    ASSERT_EQ(w->mouldMachine().state().currentCamera, 1);
    EXPECT_TRUE(answering(true, [&] { touch(e->reCheckButton); }).isEmpty());
    EXPECT_EQ(w->mouldMachine().state().resultState, ResultState::NgAlarmStop);
    EXPECT_EQ(w->mouldMachine().state().currentCamera, 0);
    EXPECT_EQ(e->cameraBox->currentIndex(), 0);
    EXPECT_EQ(w->mouldMachine().state().pictureState[0][1], 3);
    EXPECT_TRUE(board->waitCommands(20));
    EXPECT_EQ(word(), Clamp | Alarm);

    // 2. "Don't Detect" for camera 1: camera 2 judges the mould again, the alarm ends.
    const int before = records().size();
    EXPECT_EQ(answering(true, [&] { touch(e->noCheckButton); }), QStringList{text(105).arg(1)});
    EXPECT_NE(w->mouldMachine().state().resultState, ResultState::NgAlarmStop);
    EXPECT_EQ(w->mouldMachine().state().runState, RunState::Detecting);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(gSource, -1);
    EXPECT_TRUE(records().mid(before).contains(text(106).arg(1)));
    EXPECT_TRUE(waitWord(0));

    // 3. The next mould raises the alarm again; "Don't Detect" on the grid asks once for all.
    alarmOnNextMould();
    EXPECT_EQ(answering(false, [&] { touch(e->noCheckButton); }), QStringList{text(102)});
    EXPECT_EQ(w->mouldMachine().state().resultState, ResultState::NgAlarmStop);
    EXPECT_TRUE(board->waitCommands(20));
    EXPECT_EQ(word(), Clamp | Alarm);
    EXPECT_EQ(answering(true, [&] { touch(e->noCheckButton); }), QStringList{text(102)});
    EXPECT_NE(w->mouldMachine().state().resultState, ResultState::NgAlarmStop);
    EXPECT_EQ(records().last(), text(103));
    EXPECT_TRUE(waitWord(0));

    // 4. Once more; the part is put right and the safety door opened and closed: the cycle
    // presses "Re-detected" itself and the good frame ends the alarm.
    alarmOnNextMould();
    defect(0, false);
    board->send("set 1 1");
    EXPECT_TRUE(SimBoard::waitFor([&] { return w->mouldMachine().state().resultState != ResultState::NgAlarmStop; }, 20000));
    board->send("set 1 0");
    EXPECT_FALSE(e->isVisible());
    EXPECT_TRUE(waitWord(0));

    // 5. The cycle goes on: a good mould is judged and counted, clamping released.
    const int cycles = gAllCycleNum[0];
    const int failed = gFailCycleNum[0];
    mouldOpenUntil([&] { return gAllCycleNum[0] == cycles + 1; });
    EXPECT_EQ(gFailCycleNum[0], failed);
    EXPECT_NE(w->mouldMachine().state().resultState, ResultState::NgAlarmStop);
    EXPECT_TRUE(waitWord(0));
}

// An NG alarm of the mould point while the operator has the editor open on the product point (one
// camera, "Cut clamp signal when mold detect alarm": nothing holds the clamp before the mould
// verdict). The editor moves itself to the alarm's point and live picture: the alarm's word is on
// the wire while that move asks the operator anything (the one-time notice of "Two same
// parameters", then the login for the template, the operator having been logged out meanwhile),
// and after it the alarm output stays on, from whichever source the editor was moved.
struct ProgramMoveCase
{
    const char* name;
    int source;   // the editor's source when the alarm comes: template, recent NG, stored NG
    bool notice;  // "Two same parameters" on: its notice comes at the mould point
    bool login;   // the login is on
};
CASE_PRINTS_ITS_NAME(ProgramMoveCase);

class RoiEditorProgramMove : public RoiEditorOnBoard, public ::testing::WithParamInterface<ProgramMoveCase>
{
};

TEST_P(RoiEditorProgramMove, TheAlarmsWordIsOutWhateverTheMoveAsksAndTheAlarmOutputStaysOn)
{
    const ProgramMoveCase pc = GetParam();
    roiExtra = [](CammerSingleton& m) { m.count[0] = 0; };  // the product point judges nothing: OK
    start(1, [&pc](WizardPara& p) {
        p.prodDetectOn = 1;
        p.detectOn[0] = 1;
        p.trigInput[0] = 0;
        p.trigInDelay[0] = 1;
        p.cutClampOnAlarm = 1;
        p.sameParam = pc.notice ? 1 : 0;
        p.isPswUsed = pc.login ? 1 : 0;
        p.setPasswordText("1188");
    });
    DrawROIWidget* e = editor();
    defect(0, true);

    // The operator opens the area setting on the product point and the source, and is logged
    // out again by the login's time-out.
    tap(view(0), QPoint(30, 30));
    ASSERT_TRUE(w->sideBar->isVisible());
    answering(true, [&] { touch(w->sideBar->adjustAreaButton); }, QStringLiteral("1188"));
    ASSERT_TRUE(e->isVisible());
    e->detectBox->setCurrentIndex(0);
    e->setSource(pc.source);
    ASSERT_EQ(gSource, pc.source);
    w->TimerLogout();

    QStringList asked;
    {
        ModalAnswers answers([&](QWidget* box) {
            asked << (qobject_cast<PasswordBox*>(box) ? QStringLiteral("login") : boxText(box));
            EXPECT_TRUE(waitWord(Clamp | Alarm)) << "the alarm's word, while the box is up";
            EXPECT_TRUE(board->waitCommands(20));
            EXPECT_EQ(word(), Clamp | Alarm) << "while the box is up";
            if (qobject_cast<PasswordBox*>(box))
                EXPECT_TRUE(logInOnScreen(box, QStringLiteral("1188")));
            else
                EXPECT_TRUE(answerOnScreen(box, true));
        });
        mouldOpenUntil([&] { return w->mouldMachine().state().resultState == ResultState::NgAlarmStop; });
    }
    QStringList expected;
    if (pc.notice && pc.source == 0)
        expected << text(119);
    if (pc.login && pc.source == 0)
        expected << QStringLiteral("login");
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(gSource, 1);
    EXPECT_EQ(e->detectBox->currentIndex(), 1);
    EXPECT_TRUE(board->waitCommands(20));
    EXPECT_EQ(word(), Clamp | Alarm) << "the alarm output stays on";
}

INSTANTIATE_TEST_SUITE_P(Sources, RoiEditorProgramMove,
                         ::testing::Values(ProgramMoveCase{"notice", 0, true, false},
                                           ProgramMoveCase{"login", 0, false, true},
                                           ProgramMoveCase{"noticeThenLogin", 0, true, true},
                                           ProgramMoveCase{"template", 0, false, false},
                                           ProgramMoveCase{"recentNg", 2, false, false},
                                           ProgramMoveCase{"storedNg", 4, false, false}),
                         CaseName());

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}
