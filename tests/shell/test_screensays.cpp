// What the main screen says holds the clamp, on a main window with its ROI editor driving the board
// simulator (the mould check on two cameras of the defect scene, under the external trigger: the
// cameras take a picture only when the test triggers them).
//
// - The safety door's re-detection of an NG alarm waits for the cameras' next pictures: the
//   warning line names the wait (text 775) until its pictures come and end it, whatever becomes of
//   the box that said it first: left up, confirmed by the operator, or shown while a login box was
//   up. "Re-detected" pressed while it waits says that nothing more was asked (text 782); the door
//   again says nothing more.
// - "Don't Detect" for every camera with camera 2 away: camera 2's view names it in its header
//   (text 780, red) while that holds the clamp, and only then.
//
// The presses land on what the screen shows at their place (QApplication::widgetAt). The program
// runs itself again under xvfb-run when it was not started on an X display: the panel's 1920 x
// 1080 screen, where the line, the boxes and the editor's column lie as the operator sees them.

#include "settings/roieditorboardhost.h"

#include "camera/cammerviewpaint.h"
#include "shell/warningline.h"
#include "testmain.h"
#include "testsupport.h"
#include "widgets/combobox.h"
#include "xvfbrun.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <functional>

namespace {

class ScreenSays : public RoiEditorOnPanel
{
protected:
    static constexpr const char* kCode = "1188";

    // Both cameras take pictures only on their trigger (each has a picture already and takes one
    // more on the trigger left for the window's start), under the external trigger, the mould check
    // 0.1 s after the pictures; more changes the parameters after that.
    void startTriggered(const std::function<void(WizardPara&)>& more = {})
    {
        for (int c = 0; c < 2; ++c) {
            ASSERT_TRUE(writeFile(cameraFolder(c) + "/fps", "0.001"));
            ASSERT_TRUE(writeFile(cameraFolder(c) + "/trigger", ""));
        }
        start(2, [&more](WizardPara& p) {
            p.extTrigger = 1;
            if (more)
                more(p);
        });
        w->showFullScreen();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kMomentMs));
    }

    // Both cameras take a picture, camera 1's with a defect or not, once the program took it.
    void pictures(bool defect)
    {
        ASSERT_TRUE(defectscene::writeFrame(cameraFolder(0), defect));
        ASSERT_TRUE(defectscene::writeFrame(cameraFolder(1), false));
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(writeFile(cameraFolder(c) + "/trigger", ""));
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(SimBoard::waitFor([&] { return !QFile::exists(cameraFolder(c) + "/trigger"); }, kMomentMs))
                << "camera " << c + 1 << " took no picture";
    }

    // The mould's pictures with camera 1's defect: the NG alarm, its word on the board and the
    // editor on its live pictures.
    void alarm()
    {
        pictures(true);
        ASSERT_TRUE(SimBoard::waitFor([&] { return state().resultState == ResultState::NgAlarmStop; }, kMomentMs));
        ASSERT_TRUE(waitWord(Clamp | Alarm));
        ASSERT_TRUE(editor()->isVisible());
    }

    // The safety door opens and closes, each held until the cycle's pass read it.
    void door()
    {
        for (int level : {1, 0}) {
            board->send(QString("set 1 %1").arg(level));
            ASSERT_TRUE(SimBoard::waitFor([&] { return ((state().inputsLogged >> 1) & 1) == level; }, kMomentMs))
                << "the cycle did not read the door " << (level ? "open" : "closed");
        }
    }

    // The warning line as the screen shows it: its text while it lies on the screen, else empty.
    QString lineShown() const
    {
        WarningLine* line = w->warningLine;
        if (!line || !line->isVisible())
            return QString();
        // The line lets touches through: the screen shows the window or a camera view under its
        // centre (what the line lies over), no box or page.
        const QWidget* under = QApplication::widgetAt(line->mapToGlobal(line->rect().center()));
        const bool onTop = under == w || qobject_cast<const CammerWidget*>(under) != nullptr;
        return onTop ? line->text() : QStringLiteral("<covered by %1 %2>").arg(under ? under->metaObject()->className() : "nothing").arg(under ? under->objectName() : QString());
    }

    // The message box that shows text on the screen, if one does.
    static WarnBox* messageShown(const QString& text)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<WarnBox*>(top); box && box->isVisible() && box->text() == text
                                                          && shownOnScreen(box))
                return box;
        return nullptr;
    }

    QString waitText() const { return text(775).arg(QStringLiteral("1, 2")); }

    // Red pixels in the header strip of a view (where its status stands), as the view paints it.
    static int redInHeader(CammerWidget* v)
    {
        const QImage image = v->grab().toImage();
        const QRect strip(0, 0, qMax(1, int(520 * v->winScale.x)), qMax(1, int(45 * v->winScale.y)));
        int red = 0;
        for (int y = strip.top(); y <= strip.bottom() && y < image.height(); ++y)
            for (int x = strip.left(); x <= strip.right() && x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                red += qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80;
            }
        return red;
    }
};

// ---------------------------------------------------------------- the door's re-detection waits

enum class BoxFate {
    Left,       // the 775 box left up
    Confirmed,  // the operator confirms it
    BehindLogin, // the door comes while the login box of "Don't Detect" is up; the login cancelled
    BehindLoginThenNo // ... the operator logs in and answers its question no
};

struct WaitCase
{
    const char* name;
    BoxFate fate;
    bool pressReDetected; // the operator presses "Re-detected" while it waits
    bool doorAgain;       // the door opens and closes again while it waits
};
CASE_PRINTS_ITS_NAME(WaitCase);

class WaitingReDetection : public ScreenSays, public ::testing::WithParamInterface<WaitCase>
{
};

TEST_P(WaitingReDetection, TheWarningLineNamesItUntilItsPicturesCome)
{
    const WaitCase wc = GetParam();
    const bool login = wc.fate == BoxFate::BehindLogin || wc.fate == BoxFate::BehindLoginThenNo;
    ASSERT_NO_FATAL_FAILURE(startTriggered([login](WizardPara& p) {
        p.isPswUsed = login ? 1 : 0;
        p.pswNoCheck = login ? 1 : 0;
        p.setPasswordText(kCode);
    }));
    ASSERT_NO_FATAL_FAILURE(alarm());
    EXPECT_FALSE(w->warningLine->isVisible()) << "nothing waits yet";
    const auto waits = [&] { return lineShown() == waitText(); };

    QStringList boxes;
    if (login) {
        // "Don't Detect" asks for the login; the door comes while it is up, and the wait is named
        // on the line below the box. The login is cancelled.
        ModalAnswers loginUp([&](QWidget* box) {
            boxes << (qobject_cast<PasswordBox*>(box) ? QStringLiteral("login") : boxText(box));
            if (boxes.size() == 1) {
                door();
                EXPECT_TRUE(SimBoard::waitFor(waits, kMomentMs)) << "the line says: " << qPrintable(lineShown());
            }
            if (boxes.size() == 1 && wc.fate == BoxFate::BehindLoginThenNo)
                EXPECT_TRUE(logInOnScreen(box, kCode));
            else
                EXPECT_TRUE(answerOnScreen(box, false));
        });
        ASSERT_TRUE(pressOnScreen(editor()->noCheckButton));
        const QStringList asked = wc.fate == BoxFate::BehindLogin
            ? QStringList{QStringLiteral("login")}
            : QStringList{QStringLiteral("login"), text(102)};
        ASSERT_EQ(boxes, asked);
    } else {
        ASSERT_NO_FATAL_FAILURE(door());
        ASSERT_TRUE(SimBoard::waitFor(waits, kMomentMs)) << "the line says: " << qPrintable(lineShown());
    }
    // The box says it too, once nothing covers it.
    ASSERT_TRUE(SimBoard::waitFor([&] { return messageShown(waitText()) != nullptr; }, kMomentMs))
        << "no box shows " << qPrintable(waitText());
    if (wc.fate == BoxFate::Confirmed) {
        ASSERT_TRUE(pressOnScreen(messageShown(waitText())->confirmButton()));
        EXPECT_EQ(messageShown(waitText()), nullptr);
    }
    EXPECT_EQ(lineShown(), waitText()) << "the line names the wait whatever became of the box";
    EXPECT_TRUE(state().alarmStanding(state().alarmId));
    EXPECT_EQ(clampAndAlarm() & Clamp, Clamp) << "(the door took the alarm output off)";

    {
        BoxAnswers pressed;
        if (wc.pressReDetected) {
            ASSERT_TRUE(pressOnScreen(editor()->reCheckButton));
            EXPECT_EQ(pressed.asked, QStringList{text(782)});
            EXPECT_EQ(lineShown(), waitText()) << "the re-detection still waits";
            EXPECT_EQ(state().resultState, ResultState::NgAlarmStop);
        }
        if (wc.doorAgain) {
            ASSERT_NO_FATAL_FAILURE(door());
        }
        // Its pictures come, good: the re-detection judges them and ends the alarm.
        ASSERT_NO_FATAL_FAILURE(pictures(false));
        ASSERT_TRUE(SimBoard::waitFor([&] { return state().resultState != ResultState::NgAlarmStop; }, kMomentMs));
        EXPECT_TRUE(waitWord(0));
        if (wc.doorAgain) {
            EXPECT_EQ(pressed.asked, QStringList()) << "the door's re-detection while one waits says nothing";
        }
    }
    EXPECT_FALSE(w->warningLine->isVisible()) << "the line goes with the wait";
    EXPECT_EQ(messageShown(waitText()), nullptr) << "the box goes with the wait";
}

INSTANTIATE_TEST_SUITE_P(Boxes, WaitingReDetection,
                         ::testing::Values(WaitCase{"boxLeft", BoxFate::Left, false, false},
                                           WaitCase{"boxConfirmed", BoxFate::Confirmed, false, false},
                                           WaitCase{"behindALogin", BoxFate::BehindLogin, false, false},
                                           WaitCase{"behindALoginThenNo", BoxFate::BehindLoginThenNo, false, false},
                                           WaitCase{"reDetectedPressed", BoxFate::Confirmed, true, false},
                                           WaitCase{"doorAgain", BoxFate::Left, false, true}),
                         CaseName());

// ---------------------------------------------------------------- a camera away holds the clamp

// An NG alarm of camera 1; camera 2 is lost. "Don't Detect" for every camera ends the alarm, and
// camera 2 away holds the clamp on its own: its view says so in red, camera 1's does not. Once
// camera 2 is back and the hold lifts, its view says so no longer.
TEST_F(ScreenSays, ACameraAwayThatHoldsTheClampIsNamedOnItsView)
{
    ASSERT_NO_FATAL_FAILURE(startTriggered());
    ASSERT_NO_FATAL_FAILURE(alarm());
    CammerWidget* camera1 = view(0);
    CammerWidget* camera2 = view(1);

    ASSERT_TRUE(writeFile(cameraFolder(1) + "/lost", ""));
    ASSERT_TRUE(SimBoard::waitFor([&] { return !camera2->channel().cameraAlive; }, kMomentMs));

    editor()->cameraBox->setCurrentIndex(numCamera);
    ASSERT_EQ(state().currentCamera, numCamera);
    {
        BoxAnswers yes;
        ASSERT_TRUE(pressOnScreen(editor()->noCheckButton));
        EXPECT_EQ(yes.asked, QStringList{text(102)});
    }
    ASSERT_NE(state().resultState, ResultState::NgAlarmStop);
    EXPECT_TRUE(board->waitCommands(20));
    EXPECT_EQ(clampAndAlarm(), Clamp) << "camera 2 away holds the clamp";

    const QString lost = text(313).arg(2).arg(PointName(0, 1, gLan)).arg(text(780));
    ASSERT_TRUE(SimBoard::waitFor([&] { return camera2->headerStatus().text == lost; }, kMomentMs))
        << qPrintable(camera2->headerStatus().text);
    EXPECT_EQ(camera2->headerStatus().colour, QColor(Qt::red));
    EXPECT_GT(redInHeader(camera2), 0) << "camera 2's view paints its status red";
    EXPECT_NE(camera1->headerStatus().text, text(313).arg(1).arg(PointName(0, 1, gLan)).arg(text(780)));
    EXPECT_EQ(redInHeader(camera1), 0);


    // Camera 2 back with a picture: the hold lifts, and its view no longer names it.
    ASSERT_TRUE(QFile::remove(cameraFolder(1) + "/lost"));
    ASSERT_TRUE(SimBoard::waitFor([&] { return camera2->channel().cameraAlive; }, kMomentMs));
    ASSERT_NO_FATAL_FAILURE(pictures(false));
    ASSERT_TRUE(waitWord(0)) << "the camera hold did not lift";
    ASSERT_TRUE(SimBoard::waitFor([&] { return camera2->headerStatus().colour != QColor(Qt::red); }, kMomentMs))
        << qPrintable(camera2->headerStatus().text);
    EXPECT_EQ(redInHeader(camera2), 0);
}

} // namespace

int main(int argc, char** argv)
{
    runUnderXvfb(argc, argv);
    return runProgramTests<QApplication>(argc, argv);
}
