#ifndef ROIEDITORBOARDHOST_H
#define ROIEDITORBOARDHOST_H

// The main window with its ROI editor (roieditorhost.h) driving the board simulator: the mould
// check alone on cameras of the defect scene, the output word on the wire, the mould opened and
// closed as the program reads it, and the NG alarm the next mould on a defect raises.

#include "settings/roieditorhost.h"

#include "cycle/simboard.h"

#include <QGuiApplication>
#include <QScreen>

#include <functional>
#include <memory>

enum Out { Clamp = 1, Eject = 2, Alarm = 4 };

class RoiEditorOnBoard : public RoiEditorTest
{
protected:
    void SetUp() override
    {
        RoiEditorTest::SetUp();
        if (IsSkipped())
            return;
        board = std::make_unique<SimBoard>(QStringLiteral(MOULDMON_BUILD_DIR "/boardsim"));
        ASSERT_FALSE(board->path().isEmpty());
    }

    // Only the mould check, 0.1 s after the mould-open edge; cameras (two unless said) with the
    // spot ROIs; more changes the parameters after that.
    void start(int cameras = 2, const std::function<void(WizardPara&)>& more = {})
    {
        build(cameras,
              [&more](WizardPara& p) {
                  p.prodDetectOn = 0;
                  p.detectOn[0] = 0;
                  p.detectOn[1] = 1;
                  p.trigInput[1] = 0;
                  p.trigInDelay[1] = 1;
                  p.debounceTime = 0;
                  p.extTrigger = 0;
                  p.doorTrigger = 0;
                  p.preCut = 0;
                  p.cutClampOnAlarm = 0;
                  p.separateSignal = 0;
                  p.okMoldLimit = 0;
                  p.shieldPin = 0;
                  p.ngSkipRecheck = 0;
                  p.in4Use = p.out4Use = 0;
                  for (int i = 0; i < 8; ++i)
                      p.inInvert[i] = 0;
                  if (more)
                      more(p);
              },
              true, board->path());
        ASSERT_TRUE(SimBoard::waitFor([&] { return board->count("rx") > 5; }, 20000));
        ASSERT_TRUE(waitWord(0));
    }

    // The output word on the wire with the contact inversions taken out.
    int word()
    {
        int out = -1;
        if (!board->state(nullptr, &out))
            return -1;
        int inversion = 0;
        for (int i = 0; i < 8; ++i)
            inversion |= (gpWPara->outInitState[i] != 0) << i;
        return (out ^ inversion) & 0xFF;
    }
    bool waitWord(int wanted) { return SimBoard::waitFor([&] { return word() == wanted; }, 20000); }

    void defect(int camera, bool on)
    {
        ASSERT_TRUE(defectscene::writeFrame(cameraFolder(camera), on));
        waitFrames();
    }

    // The mould opens and stays open until done() says the program judged it; then it closes
    // until the program read it closed.
    void mouldOpenUntil(const std::function<bool()>& done)
    {
        board->send("set 0 1");
        const bool judged = SimBoard::waitFor(done, 20000);
        const int from = board->events().size();
        board->send("set 0 0");
        ASSERT_TRUE(judged) << "the mould was not judged";
        ASSERT_TRUE(board->inputRead(from, 0, false)) << "the program did not read the mould closed";
    }

    // The next mould raises the alarm, which stops the cycle.
    void alarmOnNextMould()
    {
        mouldOpenUntil([&] { return w->mouldMachine().state().resultState == ResultState::NgAlarmStop; });
        ASSERT_TRUE(waitWord(Clamp | Alarm));
        ASSERT_TRUE(editor()->isVisible());
        ASSERT_EQ(gSource, 1);
    }

    std::unique_ptr<SimBoard> board;
};

// The same on the panel's screen (an X server of 1920 x 1080, as xvfb-run gives it; skipped
// without one), where every press lands on what the screen shows at its place.
class RoiEditorOnPanel : public RoiEditorOnBoard
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X server (xvfb-run missing)";
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
        RoiEditorOnBoard::SetUp();
    }

    CycleState& state() { return w->mouldMachine().state(); }
    // The board's word as far as the rows follow it: the clamp and the alarm output.
    int clampAndAlarm() { return word() & (Clamp | Alarm); }
};

#endif // ROIEDITORBOARDHOST_H
