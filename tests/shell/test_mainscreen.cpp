// The main screen of a main window built offscreen on file cameras: the layout of the camera
// views, zoom and pan, the side bar (its buttons against the parameters, showing on presses on a
// camera view, the auto-hide), the I/O status panel (its drawing, the lamps against the board
// simulator, the logout press), the login checks of the setup actions, start/stop, the
// snapshot buttons, and a double tap on the ROI editor's "End Set" that stops at the side bar.

#include "cycle/mouldcycle.h"
#include "cycle/modalanswers.h"
#include "cycle/simboard.h"
#include "shell/mainscreenhost.h"

#include "app/globals.h"
#include "app/servicecode.h"
#include "app/startup.h"
#include "app/texttable.h"
#include "camera/cammerwidget.h"
#include "cycle/controlport.h"
#include "cycle/resstatisticsparam.h"
#include "cycle/statisticswidget.h"
#include "settings/drawroiwidget.h"
#include "settings/helpwidget.h"
#include "settings/widgetchangecamera.h"
#include "shell/indexbutton.h"
#include "shell/iostatus.h"
#include "shell/screenpages.h"
#include "testmain.h"
#include "widgets/choosebox.h"
#include "widgets/colorbutton.h"
#include "widgets/edit.h"
#include "widgets/passwordbox.h"
#include "widgets/tapthroughguard.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Collects the program's log lines while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        lines().clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            lines() << text;
        });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    bool contains(const QString& part) const
    {
        for (const QString& line : lines())
            if (line.contains(part))
                return true;
        return false;
    }

private:
    QtMessageHandler previous;
};

void touch(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

void press(QWidget* w)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

QString text(int id)
{
    return gaLanStr[id][gLan];
}

class MainScreen : public MainScreenTest<>
{
protected:
    RaVuZurovi* build(int cameras, const std::function<void(WizardPara&)>& params = {},
                      const QString& board = QString())
    {
        EXPECT_TRUE(host.writeCameras(cameras, QSize(320, 240)));
        if (params) {
            EXPECT_TRUE(host.editParams(params));
        }
        RaVuZurovi* w = host.build(board);
        w->show();
        QApplication::setActiveWindow(w);
        return w;
    }

    QStringList records() const { return recordTexts(host.dir.file("RECORD.db")); }
};

// ---------------------------------------------------------------- layout, zoom and pan

TEST_F(MainScreen, GridLayoutFollowsTheCameraCount)
{
    const struct {
        int cameras, W, H;
        QVector<QRect> cells;
    } cases[] = {
        {1, 1920, 1080, {{0, 0, 1920, 1080}}},
        {2, 1920, 1080, {{0, 0, 960, 1080}, {960, 0, 960, 1080}}},
        {3, 1920, 1080, {{0, 0, 960, 540}, {960, 0, 960, 540}, {0, 540, 960, 540}}},
        {4, 1920, 1080, {{0, 0, 960, 540}, {960, 0, 960, 540}, {0, 540, 960, 540}, {960, 540, 960, 540}}},
        // Five and six: t = W / 3, cells t + 1 wide; the last column may end one pixel past the edge.
        {5, 1920, 1080, {{0, 0, 641, 540}, {641, 0, 641, 540}, {1282, 0, 641, 540}, {0, 540, 641, 540}, {641, 540, 641, 540}}},
        {5, 1280, 1024, {{0, 0, 427, 512}, {427, 0, 427, 512}, {854, 0, 427, 512}, {0, 512, 427, 512}, {427, 512, 427, 512}}},
        {6, 1920, 1080, {{0, 0, 641, 540}, {641, 0, 641, 540}, {1282, 0, 641, 540}, {0, 540, 641, 540}, {641, 540, 641, 540},
                         {1282, 540, 641, 540}}},
        {7, 1920, 1080, {{0, 0, 480, 540}, {480, 0, 480, 540}, {960, 0, 480, 540}, {1440, 0, 480, 540}, {0, 540, 480, 540},
                         {480, 540, 480, 540}, {960, 540, 480, 540}}},
        {8, 1920, 1080, {{0, 0, 480, 540}, {480, 0, 480, 540}, {960, 0, 480, 540}, {1440, 0, 480, 540}, {0, 540, 480, 540},
                         {480, 540, 480, 540}, {960, 540, 480, 540}, {1440, 540, 480, 540}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 cameras on %2 x %3").arg(c.cameras).arg(c.W).arg(c.H).toStdString());
        RaVuZurovi* w = build(c.cameras);
        ASSERT_EQ(numCamera, c.cameras);
        gShowW = c.W;
        gShowH = c.H;
        w->zoom = 3.0;
        w->panX = 12;
        w->mouldMachine().state().currentCamera = c.cameras == 1 ? 0 : numCamera;
        w->ChangeCammer();
        EXPECT_EQ(w->zoom, 1.0);
        EXPECT_EQ(w->panX, 0.0);
        for (int i = 0; i < numCamera; ++i) {
            CammerWidget* v = w->cameraViews[i];
            EXPECT_EQ(v->geometry(), c.cells[i]) << "view " << i;
            EXPECT_TRUE(v->isVisible()) << "view " << i;
            if (c.cameras > 1) {
                EXPECT_FLOAT_EQ(v->winScale.x, float(c.cells[0].width()) / float(c.W));
                EXPECT_FLOAT_EQ(v->winScale.y, float(c.cells[0].height()) / float(c.H));
                EXPECT_FLOAT_EQ(v->showScale.x, float(c.cells[0].width()) / float(v->channel().imageWidth));
                EXPECT_FLOAT_EQ(v->showScale.y, float(c.cells[0].height()) / float(v->channel().imageHeight));
            }
        }
        // The grid has no zoom buttons; one camera shows the enlarge button alone.
        EXPECT_EQ(w->zoomButtonsMode, c.cameras == 1 ? 1 : 0);
        EXPECT_EQ(w->enlargeButton->isVisible(), c.cameras == 1);
        EXPECT_FALSE(w->moveUpButton->isVisible());

        if (c.cameras > 1) {
            // One camera chosen out of several takes the screen; the others are hidden.
            w->mouldMachine().state().currentCamera = c.cameras - 1;
            w->ChangeCammer();
            for (int i = 0; i < numCamera; ++i)
                EXPECT_EQ(w->cameraViews[i]->isVisible(), i == c.cameras - 1) << "view " << i;
            EXPECT_EQ(w->cameraViews[c.cameras - 1]->geometry(), QRect(0, 0, c.W, c.H));
            EXPECT_FLOAT_EQ(w->cameraViews[0]->winScale.x, 1.0f);
            EXPECT_EQ(w->zoomButtonsMode, 1);
            // "Multi-screen" goes back to the grid.
            touch(w->sideBar->returnButton);
            EXPECT_EQ(w->mouldMachine().state().currentCamera, numCamera);
            EXPECT_EQ(w->cameraViews[0]->geometry(), c.cells[0]);
            EXPECT_EQ(w->zoomButtonsMode, 0);
        }
    }
}

TEST_F(MainScreen, ZoomStepsPanAndTheFoldingButtons)
{
    RaVuZurovi* w = build(1);
    ASSERT_EQ(numCamera, 1);
    EXPECT_EQ(w->zoomButtonsMode, 1);
    EXPECT_TRUE(w->enlargeButton->isVisible());
    EXPECT_FALSE(w->reduceButton->isVisible());

    // The first press on the enlarge button unfolds the buttons, the next ones zoom.
    touch(w->enlargeButton);
    EXPECT_EQ(w->zoomButtonsMode, 2);
    EXPECT_EQ(w->zoom, 1.0);
    for (ColorButton* b : {w->originButton, w->reduceButton, w->moveUpButton, w->moveDownButton, w->moveLeftButton,
                           w->moveRightButton})
        EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(w->zoomButtonsTimer->isActive());
    EXPECT_EQ(w->zoomButtonsTimer->interval(), 30000);

    // Pan buttons do nothing while not zoomed.
    touch(w->moveRightButton);
    EXPECT_EQ(w->panX, 0.0);

    // Twenty steps reach 32 (not 1.2^20 = 38.3); the point under the zoom centre stays put.
    w->zoomCentreX = 100;
    w->zoomCentreY = 50;
    double expected = 1.0;
    for (int step = 1; step <= 21; ++step) {
        touch(w->enlargeButton);
        expected = std::min(expected * 1.2, 32.0);
        EXPECT_DOUBLE_EQ(w->zoom, expected) << "step " << step;
        EXPECT_NEAR((w->zoomCentreX - w->panX) / w->zoom, 100.0, 1e-3);
        EXPECT_NEAR((w->zoomCentreY - w->panY) / w->zoom, 50.0, 1e-3);
    }
    EXPECT_EQ(w->zoom, 32.0);

    const double panX = w->panX;
    touch(w->moveRightButton);
    EXPECT_DOUBLE_EQ(w->panX, panX + 32.0);
    touch(w->moveUpButton);

    touch(w->originButton);
    EXPECT_EQ(w->zoom, 1.0);
    EXPECT_EQ(w->panX, 0.0);
    EXPECT_EQ(w->panY, 0.0);

    // Out from 1.3 gives 1.083, below 1.1: back to 1 and the pan resets.
    w->zoom = 1.3;
    w->panX = 40;
    touch(w->reduceButton);
    EXPECT_EQ(w->zoom, 1.0);
    EXPECT_EQ(w->panX, 0.0);

    // 30 s without a button fold them back to the enlarge button; the zoom is kept.
    w->zoom = 2.0;
    w->MTimerScale();
    EXPECT_FALSE(w->zoomButtonsTimer->isActive());
    EXPECT_EQ(w->zoomButtonsMode, 1);
    EXPECT_FALSE(w->reduceButton->isVisible());
    EXPECT_EQ(w->zoom, 2.0);
}

// ---------------------------------------------------------------- side bar

TEST_F(MainScreen, SideBarButtonsFollowTheParametersAndExpanded)
{
    RaVuZurovi* w = build(1);
    IndexButton* bar = w->sideBar;
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->geometry(), QRect(gShowW - 240, 0, 240, gShowH));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->expanded);
    const struct {
        ColorButton* button;
        int text;
    } captions[] = {{bar->returnButton, 126},    {bar->startStopButton, 127},  {bar->systemParaButton, 215},
                    {bar->reTrainButton, 129},   {bar->adjustAreaButton, 130}, {bar->statisticsButton, 541},
                    {bar->helpButton, 111},      {bar->moldSnapshotButton, 132}, {bar->productSnapshotButton, 131}};
    for (const auto& c : captions)
        EXPECT_EQ(c.button->text(), text(c.text));

    const struct {
        int snapshot, product, statistics;
        bool expanded;
    } cases[] = {
        {0, 0, 0, true}, {0, 1, 1, true}, {1, 0, 0, true}, {1, 1, 1, true},
        {1, 1, 1, false}, {0, 1, 0, false}, {1, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("163=%1 100=%2 141=%3 expanded=%4")
                         .arg(c.snapshot).arg(c.product).arg(c.statistics).arg(c.expanded).toStdString());
        gpWPara->showSnapshot = c.snapshot;
        gpWPara->prodDetectOn = c.product;
        gpWPara->useStatistics = c.statistics;
        bar->expanded = c.expanded;
        bar->ShowHide(1);
        EXPECT_EQ(bar->isVisible(), c.expanded);
        for (ColorButton* b : {bar->returnButton, bar->startStopButton, bar->systemParaButton, bar->reTrainButton,
                               bar->adjustAreaButton, bar->helpButton})
            EXPECT_EQ(!b->isHidden(), c.expanded);
        EXPECT_EQ(!bar->moldSnapshotButton->isHidden(), c.snapshot != 0);
        EXPECT_EQ(!bar->productSnapshotButton->isHidden(), c.snapshot != 0 && c.product != 0);
        EXPECT_EQ(!bar->statisticsButton->isHidden(), c.statistics != 0);
    }

    // Everything on: the buttons in their order, "Mold snapshot" above "Pro snapshot" (on a
    // screen 1080 px high: the offscreen screen is smaller than the column of buttons).
    bar->resize(240, 1080);
    gpWPara->showSnapshot = gpWPara->prodDetectOn = gpWPara->useStatistics = 1;
    bar->expanded = true;
    bar->ShowHide(1);
    QApplication::processEvents();
    const QVector<QWidget*> order = {bar->logoButton,       bar->returnButton,       bar->startStopButton,
                                     bar->systemParaButton, bar->reTrainButton,      bar->adjustAreaButton,
                                     bar->statisticsButton, bar->helpButton,         bar->moldSnapshotButton,
                                     bar->productSnapshotButton};
    EXPECT_EQ(bar->logoButton->geometry(), QRect(0, 0, 240, 96));
    for (int i = 1; i < order.size(); ++i)
        EXPECT_EQ(order[i]->geometry(), QRect(0, 96 + 1 + (i - 1) * 84, 240, 83)) << "row " << i + 1;

    // Without statistics the help button moves up under "Area Settings".
    gpWPara->useStatistics = 0;
    bar->ShowHide(2);
    QApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->helpButton->y(), bar->adjustAreaButton->y() + 84);
}

TEST_F(MainScreen, SideBarShowsOnViewPressesAndHidesAfterTheTimer)
{
    RaVuZurovi* w = build(1);
    IndexButton* bar = w->sideBar;
    CammerWidget* view = w->cameraViews[0];
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->autoHideTimer->isActive());

    // A press on the camera view shows it expanded and starts the 120 s timer.
    press(view);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->expanded);
    EXPECT_FALSE(bar->returnButton->isHidden());
    EXPECT_TRUE(bar->autoHideTimer->isActive());
    EXPECT_EQ(bar->autoHideTimer->interval(), IndexButton::kAutoHideMs);
    EXPECT_EQ(IndexButton::kAutoHideMs, 120000);

    // Presses on the side bar and on the status panel do not restart it; a press on a view does.
    bar->autoHideTimer->stop();
    touch(bar->helpButton);
    touch(bar->returnButton);
    press(w->ioStatusPanel);
    EXPECT_FALSE(bar->autoHideTimer->isActive());
    EXPECT_TRUE(bar->isVisible());
    press(view);
    EXPECT_TRUE(bar->autoHideTimer->isActive());

    // The timer runs out: hidden, not expanded, the timer stopped.
    bar->autoHideTimer->start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 10000));
    EXPECT_FALSE(bar->expanded);
    EXPECT_FALSE(bar->autoHideTimer->isActive());

    // The logo hides it at once.
    press(view);
    ASSERT_TRUE(bar->isVisible());
    touch(bar->logoButton);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->expanded);

    // While an NG alarm or the area setting holds the screen, a press only restarts the timer.
    for (ResultState state : {ResultState::NgAlarmStop, ResultState::AreaSetting}) {
        w->mouldMachine().state().resultState = state;
        bar->autoHideTimer->stop();
        press(view);
        EXPECT_FALSE(bar->isVisible()) << "resultState " << int(state);
        EXPECT_TRUE(bar->autoHideTimer->isActive()) << "resultState " << int(state);
    }
    w->mouldMachine().state().resultState = ResultState::OkShown;
    press(view);
    EXPECT_TRUE(bar->isVisible());

    // Hidden by the window (an alarm) it stays expandable and comes back with the next press.
    w->mouldMachine().state().resultState = ResultState::None;
    bar->hide();
    EXPECT_TRUE(bar->expanded);
    press(view);
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(MainScreen, CaptionFollowsTheRunStateAndAnNgAlarmHidesTheSideBar)
{
    RaVuZurovi* w = build(2, [](WizardPara& p) {
        p.okNgPulse = 0;
        p.ngMoldClose = 0;
        p.reMoldTimes = 0;
    });
    IndexButton* bar = w->sideBar;
    EXPECT_EQ(bar->startStopButton->text(), text(127));
    w->mouldMachine().cycle().StopDetect();
    EXPECT_EQ(bar->startStopButton->text(), text(136));
    w->mouldMachine().cycle().StartDetect();
    EXPECT_EQ(bar->startStopButton->text(), text(127));

    press(w->cameraViews[1]);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(w->mouldMachine().state().currentCamera, 1);

    // An NG mould check without re-detection stops on the alarm: every camera on the screen, the
    // side bar hidden (still expandable), the ROI editor open on the live images, and presses on
    // the views leave the side bar hidden.
    w->mouldMachine().state().currentDetect = 1;
    w->cameraViews[0]->channel().cameraOk = false;
    w->mouldMachine().cycle().CheckNG(false);
    EXPECT_EQ(w->mouldMachine().state().resultState, ResultState::NgAlarmStop);
    EXPECT_EQ(w->mouldMachine().state().currentCamera, numCamera);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(bar->expanded);
    EXPECT_TRUE(w->roiEditor->isVisible());
    EXPECT_EQ(gSource, 1);
    press(w->cameraViews[0]);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(bar->autoHideTimer->isActive());
}

// ---------------------------------------------------------------- a start without a camera

// No camera opened at the start: the main screen says so and the clamp is held. The message says
// what the clamp does: while detection runs, the way on as "Stop clamping when stopping
// detection" has it; stopped, that the machine runs unchecked, or with that setting that clamping
// stays prohibited. There is no camera view to press: a press on the screen (its middle, or the
// message) brings the side bar, and its Stop Detection releases the clamp unless that setting
// holds it. The setting then turns over, and detection is started and stopped again.
struct NoCameraCase
{
    const char* name;
    bool stopHolds;  // "Stop clamping when stopping detection"
    // The message, as its text ids (769 names the setting): running; stopped; still stopped once
    // the setting turned over; started again and stopped again with it.
    QVector<int> running, stopped, stoppedTurned, startedAgain;
};
CASE_PRINTS_ITS_NAME(NoCameraCase);

class NoCameraScreen : public MainScreen, public ::testing::WithParamInterface<NoCameraCase>
{
protected:
    // Clamping prohibited on the wire (output 0 active, its idle level taken into account).
    static bool clampProhibited()
    {
        return (gpControlIO->IOState(1, 0) != 0) != (gpWPara->outInitState[0] != 0);
    }
    // The last "clamp holds" line of the log.
    QString holdsLogged() const
    {
        const QStringList lines = LogCapture::lines().filter("clamp holds: ");
        return lines.isEmpty() ? QString() : lines.last();
    }
    static QString message(const QVector<int>& ids)
    {
        QStringList lines;
        for (int id : ids)
            lines << (id == 769 ? text(769).arg(text(179)) : text(id));
        return lines.join('\n');
    }
    // Start Detection or Stop Detection (yes to its question) from the side bar, brought out by a
    // press on the message; what was asked.
    QStringList pressStartStop(RaVuZurovi* w)
    {
        IndexButton* bar = w->sideBar;
        if (!shownOnScreen(bar->startStopButton)) {
            EXPECT_TRUE(pressOnScreen(w->noCameraWarning));
        }
        const RunState before = w->mouldMachine().state().runState;
        QStringList asked;
        ModalAnswers answers([&](QWidget* modal) {
            asked << boxText(modal);
            EXPECT_TRUE(answerOnScreen(modal, true));
        });
        EXPECT_TRUE(pressOnScreen(bar->startStopButton));
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->mouldMachine().state().runState != before; }, 20000));
        return asked;
    }
    LogCapture log;
};

TEST_P(NoCameraScreen, SaysSoAndAPressOnTheScreenReachesStopDetection)
{
    const NoCameraCase nc = GetParam();
    RaVuZurovi* w = build(0, [&nc](WizardPara& p) {
        p.stopClampOnStop = nc.stopHolds ? 1 : 2;
        p.pswStopDetect = 0;
        p.isPswUsed = 0;
    });
    ASSERT_EQ(numCamera, 0);
    ASSERT_EQ(w->parametersWarning, nullptr);
    ASSERT_NE(w->noCameraWarning, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return holdsLogged().contains("cameras (no camera)"); }, 20000))
        << qPrintable(holdsLogged());
    EXPECT_EQ(w->mouldMachine().state().runState, RunState::Detecting);
    EXPECT_TRUE(clampProhibited());
    EXPECT_TRUE(shownOnScreen(w->noCameraWarning));
    EXPECT_EQ(w->noCameraWarning->text(), message(nc.running));

    // A press in the middle of the screen, where nothing but the window lies, and one on the
    // message: each brings the side bar.
    IndexButton* bar = w->sideBar;
    ASSERT_FALSE(bar->isVisible());
    const QPoint middle = w->rect().center();
    EXPECT_EQ(QApplication::widgetAt(w->mapToGlobal(middle)), w);
    EXPECT_TRUE(pressOnScreen(w, middle));
    EXPECT_TRUE(bar->isVisible());
    bar->SlotShowHideTimeout();
    ASSERT_FALSE(bar->isVisible());
    EXPECT_TRUE(pressOnScreen(w->noCameraWarning));
    ASSERT_TRUE(shownOnScreen(bar->startStopButton));
    EXPECT_TRUE(shownOnScreen(bar->systemParaButton));

    EXPECT_EQ(pressStartStop(w), QStringList{text(140)});
    ASSERT_EQ(w->mouldMachine().state().runState, RunState::Stopped);
    if (nc.stopHolds) {
        EXPECT_TRUE(holdsLogged().startsWith("clamp holds: stop")) << qPrintable(holdsLogged());
    } else {
        EXPECT_EQ(holdsLogged(), "clamp holds: none");
    }
    EXPECT_EQ(clampProhibited(), nc.stopHolds);
    EXPECT_TRUE(shownOnScreen(w->noCameraWarning));
    EXPECT_EQ(w->noCameraWarning->text(), message(nc.stopped));

    // The setting changed (as the settings commit changes it): the message follows.
    gpWPara->stopClampOnStop = nc.stopHolds ? 2 : 1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->noCameraWarning->text() == message(nc.stoppedTurned); }, 20000))
        << qPrintable(w->noCameraWarning->text());

    // The message follows each start and stop itself, not the next pass (it hears no pass from
    // here on). Start Detection asks nothing and holds the clamp again.
    QObject::disconnect(&w->mouldMachine(), &MouldMachine::passed, w->noCameraWarning, nullptr);
    EXPECT_EQ(pressStartStop(w), QStringList());
    ASSERT_EQ(w->mouldMachine().state().runState, RunState::Detecting);
    EXPECT_EQ(w->noCameraWarning->text(), message(nc.startedAgain));
    EXPECT_TRUE(QTest::qWaitFor([&] { return holdsLogged().contains("cameras (no camera)"); }, 20000))
        << qPrintable(holdsLogged());
    EXPECT_TRUE(clampProhibited());
    EXPECT_EQ(pressStartStop(w), QStringList{text(140)});
    ASSERT_EQ(w->mouldMachine().state().runState, RunState::Stopped);
    EXPECT_EQ(w->noCameraWarning->text(), message(nc.stoppedTurned));
}

INSTANTIATE_TEST_SUITE_P(StopSetting, NoCameraScreen,
                         ::testing::Values(NoCameraCase{"stopReleases", false, {767, 768}, {770}, {767, 769}, {767, 769}},
                                           NoCameraCase{"stopHolds", true, {767, 769}, {767, 769}, {770}, {767, 768}}),
                         CaseName());

// ---------------------------------------------------------------- I/O status panel

// The panel's drawing for a state; the texts of the status line in drawing order.
struct PanelDrawing
{
    explicit PanelDrawing(const IOStatusWidget::State& s)
    {
        for (const IOStatusWidget::Item& item : IOStatusWidget::Layout(s)) {
            if (item.kind == IOStatusWidget::Item::Lamp)
                lamps << item;
            else if (item.rect.isValid())
                labels << item;
            else
                line << item;
        }
    }
    QVector<IOStatusWidget::Item> lamps, labels, line;
};

IOStatusWidget::State panelState()
{
    IOStatusWidget::State s;
    for (int i = 0; i < 8; ++i)
        s.names[i] = QString("sig%1").arg(i);
    s.now = QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9));
    s.language = 1;
    return s;
}

TEST(StatusPanelDrawing, LampsNamesAndTheStatusLine)
{
    IOStatusWidget::State s = panelState();
    s.inputs[1] = 1;
    s.outputs[0] = 1;
    PanelDrawing d(s);
    ASSERT_EQ(d.lamps.size(), 8);
    const int xs[8] = {7, 92, 177, 262, 362, 447, 532, 617};
    // Each lamp stands on its name.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(d.lamps[i].rect, QRect(xs[i], 75, 80, 80)) << i;
        EXPECT_EQ(d.labels[i].rect, QRect(xs[i], 155, 80, 20)) << i;
        EXPECT_EQ(d.labels[i].colour, QColor(0, 255, 255));
        EXPECT_EQ(d.labels[i].pixelSize, 16);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.lamps[i].state, i == 1 ? 1 : 0);
        EXPECT_EQ(d.lamps[4 + i].state, i == 0 ? 1 : 0);
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(d.labels[i].text, QString("sig%1").arg(i));
    // Password protection off and no group: only the clock and the cycle, at x 767.
    ASSERT_EQ(d.line.size(), 1);
    EXPECT_EQ(d.line[0].at, QPoint(767, 155));
    EXPECT_EQ(d.line[0].text, "2025-03-07 14.05.09  Cycle  0.0S");
    EXPECT_EQ(d.line[0].pixelSize, 35);
    EXPECT_EQ(d.line[0].colour, QColor(Qt::green));

    s.cycleTime = 123;
    EXPECT_EQ(PanelDrawing(s).line[0].text, "2025-03-07 14.05.09  Cycle 12.3S");
    s.cycleTime = 52;
    EXPECT_EQ(PanelDrawing(s).line[0].text, "2025-03-07 14.05.09  Cycle  5.2S");
}

TEST(StatusPanelDrawing, NgOutputsMoveTheStatusLine)
{
    IOStatusWidget::State s = panelState();
    s.ngOutputs = true;
    s.outputs[6] = 1;
    PanelDrawing d(s);
    ASSERT_EQ(d.lamps.size(), 12);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.lamps[8 + i].rect.x(), 702 + 85 * i);
        EXPECT_EQ(d.lamps[8 + i].state, i == 2 ? 1 : 0);
    }
    QStringList labels;
    for (const auto& l : d.labels)
        labels << l.text;
    EXPECT_EQ(labels.mid(8), (QStringList{" N 1 ", " N 2 ", " N 3 ", " N 4 "}));
    EXPECT_EQ(d.labels[8].rect.x(), 702);
    EXPECT_EQ(d.line.last().at.x(), 1107);
}

TEST(StatusPanelDrawing, GroupAndLoginTexts)
{
    const struct {
        const char* what;
        int language, group;
        QStringList groups;
        bool password;
        int login;
        QVector<int> xs;        // start of each text of the status line
        QStringList starts;     // its first characters
    } cases[] = {
        // The login text takes 150 + 20 x language px (English: 170).
        {"no group, logged out", 1, 0, {}, true, 0, {767, 937}, {"Unlogged", "2025"}},
        {"group default", 1, 0, {"default"}, true, 1, {767, 937}, {"Logged", "2025"}},
        {"index -1", 1, -1, {"Mould-A"}, true, 0, {767, 937}, {"Unlogged", "2025"}},
        {"index beyond the list", 1, 1, {"Mould-A"}, true, 0, {767, 937}, {"Unlogged", "2025"}},
        // 7 characters: (7 + 1) x 45 x 0.55 + 45 = 243.
        {"group of 7 characters", 1, 0, {"Mould-A"}, true, 2, {767, 1010, 1180}, {"Mould-A", "Logged", "2025"}},
        {"password off", 1, 1, {"a", "Mould-A"}, false, 2, {767, 1010}, {"Mould-A", "2025"}},
        {"Japanese", 3, -1, {}, true, 1, {767, 977}, {gaLanStr[308][3], "2025"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IOStatusWidget::State s = panelState();
        s.language = c.language;
        s.group = c.group;
        s.groups = c.groups;
        s.password = c.password;
        s.loginLevel = c.login;
        const PanelDrawing d(s);
        ASSERT_EQ(d.line.size(), c.xs.size());
        for (int i = 0; i < c.xs.size(); ++i) {
            EXPECT_EQ(d.line[i].at, QPoint(c.xs[i], 155)) << i;
            EXPECT_TRUE(d.line[i].text.startsWith(c.starts[i])) << qPrintable(d.line[i].text);
        }
        for (const auto& item : d.line) {
            if (item.text == "Unlogged") {
                EXPECT_EQ(item.colour, QColor(Qt::red));
            }
            if (item.text == "Logged") {
                EXPECT_EQ(item.colour, QColor(Qt::green));
            }
            if (item.text == "Mould-A") {
                EXPECT_EQ(item.colour, QColor(Qt::red));
                EXPECT_EQ(item.pixelSize, 45);
            }
        }
    }
}

TEST_F(MainScreen, PanelPressLogsOut)
{
    RaVuZurovi* w = build(1);
    IOStatusWidget* panel = w->ioStatusPanel;
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->geometry(), QRect(0, gShowH - 180, gShowW, 180));
    EXPECT_TRUE(panel->isVisible());
    gpWPara->isPswUsed = 1;
    w->loginLevel = 2;
    EXPECT_EQ(PanelDrawing(IOStatusWidget::Current()).line[0].text, text(308));
    press(panel);
    EXPECT_EQ(w->loginLevel, 0);
    EXPECT_EQ(PanelDrawing(IOStatusWidget::Current()).line[0].text, text(156));
}

// ---------------------------------------------------------------- logins and actions

TEST_F(MainScreen, LoginGuardsResampleAndAWrongCodeIsRefused)
{
    const QDateTime now(QDate(2026, 5, 4), QTime(9, 30));
    RaVuZurovi* w = build(2, [](WizardPara& p) {
        p.isPswUsed = 1;
        p.prodDetectOn = 1;
    });
    ASSERT_EQ(numCamera, 2);
    gpPasswordBox->setClock([now] { return now; });
    const int before = records().size();

    // A wrong code keeps the box open and logged out; the box is then cancelled.
    bool wrongStayedOpen = false;
    {
        ModalAnswers answers([&](QWidget* modal) {
            ASSERT_EQ(modal, gpPasswordBox);
            EXPECT_TRUE(logInOnScreen(modal, "1111"));
            wrongStayedOpen = shownOnScreen(gpPasswordBox) && w->loginLevel == 0;
            EXPECT_TRUE(answerOnScreen(modal, false));
        });
        touch(w->sideBar->reTrainButton);
        EXPECT_EQ(answers.count, 1);  // the login only: the confirmation never came
    }
    EXPECT_TRUE(wrongStayedOpen);
    EXPECT_EQ(w->loginLevel, 0);
    EXPECT_EQ(w->mouldMachine().state().retrainState, 0);
    EXPECT_EQ(records().size(), before);

    // The service code of the hour logs in; the confirmation is answered yes.
    QStringList asked;
    {
        ModalAnswers answers([&](QWidget* modal) {
            if (modal == gpPasswordBox) {
                asked << "login";
                EXPECT_TRUE(logInOnScreen(modal, serviceCode(1, now)));
            } else if (modal == gpChooseBox) {
                asked << gpChooseBox->text();
                EXPECT_TRUE(answerOnScreen(modal, true));
            }
        });
        w->mouldMachine().state().currentCamera = numCamera;
        w->SlotReTrain();
    }
    EXPECT_EQ(asked, (QStringList{"login", text(137)}));
    EXPECT_EQ(w->loginLevel, 2);
    EXPECT_EQ(w->mouldMachine().state().retrainState, 1);
    EXPECT_TRUE(records().mid(before).contains(text(585) + text(139)));
    for (int c = 0; c < 2; ++c) {
        EXPECT_TRUE(w->cameraViews[c]->channel().retrainPending[0]) << c;
        EXPECT_TRUE(w->cameraViews[c]->channel().retrainPending[1]) << c;
    }

    // Sampling separately with camera 2 on the screen: only camera 2 learns, and the record names
    // it "Camera 2" (cameras are counted from 1).
    gpWPara->sampleSeparately = 1;
    for (int c = 0; c < 2; ++c)
        for (bool& pending : w->cameraViews[c]->channel().retrainPending)
            pending = false;
    w->mouldMachine().state().currentCamera = 1;
    w->ChangeCammer();
    const int second = records().size();
    {
        ModalAnswers answers([&](QWidget* modal) {
            EXPECT_EQ(modal, gpChooseBox);  // already logged in: no login box
            EXPECT_TRUE(answerOnScreen(modal, true));
        });
        w->SlotReTrain();
        EXPECT_EQ(answers.count, 1);
    }
    EXPECT_TRUE(records().mid(second).contains(text(586).arg(2) + text(139)));
    EXPECT_FALSE(w->cameraViews[0]->channel().retrainPending[0]);
    EXPECT_TRUE(w->cameraViews[1]->channel().retrainPending[0]);

    // Answered no: nothing is relearnt.
    w->mouldMachine().state().retrainState = 0;
    {
        ModalAnswers answers([&](QWidget* modal) { EXPECT_TRUE(answerOnScreen(modal, false)); });
        const int n = records().size();
        w->SlotReTrain();
        EXPECT_EQ(records().size(), n);
    }
    EXPECT_EQ(w->mouldMachine().state().retrainState, 0);
}

// Holds the GUI thread for a while whenever a release reaches a widget: its work takes that long.
class SlowRelease : public QObject
{
public:
    SlowRelease(QWidget* w, int ms) : ms(ms) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            QThread::msleep(ms);
        return false;
    }

private:
    int ms;
};

// "End Set" lies over the side bar's "Resample", which the closing editor shows under the finger.
// The second tap of a double tap on "End Set" is dropped: no resample question, the templates
// stay; so it is when End Set's work takes longer than the double-tap time, and when the second
// tap is handled that much later than the finger made it. A tap there after the double-tap time,
// or a tap at another place, acts. The guard goes by the finger's times (the events' timestamps).
TEST_F(MainScreen, TheSecondTapOfADoubleTapOnEndSetDoesNotReachResample)
{
    RaVuZurovi* w = build(2, [](WizardPara& p) { p.isPswUsed = 0; });
    ASSERT_EQ(numCamera, 2);
    ASSERT_NE(w->tapGuard, nullptr);

    const auto openEditor = [&] {
        EXPECT_TRUE(pressOnScreen(w->cameraViews[0]));
        EXPECT_TRUE(pressOnScreen(w->sideBar->adjustAreaButton));
        EXPECT_TRUE(shownOnScreen(w->roiEditor->endSetButton));
    };
    const auto global = [](QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
    // Taps the widget the screen shows at the global point at finger time t; true when that is
    // target.
    const auto tapAt = [](QWidget* target, QPoint at, int t) {
        return pressOnScreen(target, target->mapFromGlobal(at), tapTime(t));
    };
    // What a tap on "Resample" asked.
    QStringList asked;
    ModalAnswers answers([&](QWidget* modal) {
        asked << boxText(modal);
        EXPECT_TRUE(answerOnScreen(modal, false));
    });
    const auto templatesKept = [&] {
        for (int c = 0; c < 2; ++c)
            for (int d = 0; d < 2; ++d)
                if (w->cameraViews[c]->channel().retrainPending[d])
                    return false;
        return w->mouldMachine().state().retrainState == 0;
    };

    openEditor();
    const QRect endSet = global(w->roiEditor->endSetButton);
    const QRect resample = global(w->sideBar->reTrainButton);
    const QRect both = endSet & resample;
    ASSERT_FALSE(both.isEmpty());
    const QPoint twice = both.center();

    // The double tap, 200 ms from tap to tap: the first closes the editor, the second lands on
    // "Resample" and is dropped; End Set's work taking 600 ms, or the second tap handled 600 ms
    // late, changes nothing.
    const struct {
        const char* name;
        int endSetMs;    // End Set's work
        int handledMs;   // between the first tap's end and the handling of the second
    } slow[] = {{"quick", 0, 0}, {"slow End Set", 600, 0}, {"second tap handled late", 0, 600}};
    for (const auto& c : slow) {
        SCOPED_TRACE(c.name);
        if (!ScreenPages::visible(*w, ScreenPages::RoiEditor))
            openEditor();
        const int t = fingerTimeNow();
        {
            SlowRelease work(w->roiEditor->endSetButton, c.endSetMs);
            ASSERT_TRUE(tapAt(w->roiEditor->endSetButton, twice, t));
        }
        EXPECT_FALSE(ScreenPages::visible(*w, ScreenPages::RoiEditor));
        QThread::msleep(c.handledMs);
        EXPECT_TRUE(tapAt(w->sideBar->reTrainButton, twice, t + 200));  // the screen shows "Resample" there
        EXPECT_TRUE(asked.isEmpty()) << qPrintable(asked.join(" | "));
        EXPECT_TRUE(templatesKept());
    }

    // The same second tap after the double-tap time acts.
    openEditor();
    const int t = fingerTimeNow();
    ASSERT_TRUE(tapAt(w->roiEditor->endSetButton, twice, t));
    EXPECT_TRUE(tapAt(w->sideBar->reTrainButton, twice, t + 50 + TapThroughGuard::kWindowMs + 1));
    EXPECT_EQ(asked, QStringList{text(137)});

    // A tap on "Resample" at another place than the one that closed the editor acts at once.
    asked.clear();
    openEditor();
    const QPoint top(endSet.center().x(), endSet.top() + 2);
    const QPoint elsewhere(resample.center().x(), resample.bottom() - 2);
    ASSERT_FALSE(resample.contains(top));
    ASSERT_FALSE(endSet.contains(elsewhere));
    const int u = fingerTimeNow();
    ASSERT_TRUE(tapAt(w->roiEditor->endSetButton, top, u));
    EXPECT_TRUE(tapAt(w->sideBar->reTrainButton, elsewhere, u + 200));
    EXPECT_EQ(asked, QStringList{text(137)});
    EXPECT_TRUE(templatesKept());  // answered no
}

// A page that the cycle closes arms nothing, whatever the finger did just before. The login box
// that "Don't Detect" asks over the alarm editor takes every digit of "1188", 200 ms apart,
// although the alarm's automatic clearing closes the editor between the two presses of "1". And
// a press where the finger touched the alarm picture just before the clearing reaches the side
// bar's start/stop button that the cleared alarm brings there.
TEST_F(MainScreen, APageTheCycleClosesKeepsNoPressFromItsPlace)
{
    RaVuZurovi* w = build(1, [](WizardPara& p) {
        p.isPswUsed = 1;
        p.pswNoCheck = 1;
        p.setPasswordText("1188");
        p.ngReleaseOut = 1;  // the mould alarm is cleared by its timer
        p.out4Pulse = 600;
    });
    // The alarm's automatic clearing, as its timer runs it.
    const auto clearedByTheCycle = [w] {
        QTimer::singleShot(0, w, [w] { w->mouldMachine().cycle().SlotClearNGAlarm(); });
        return QTest::qWaitFor([w] { return !ScreenPages::visible(*w, ScreenPages::RoiEditor); }, 10000);
    };
    ASSERT_TRUE(pressOnScreen(w->cameraViews[0]));
    const QPoint startStop = w->sideBar->startStopButton->mapToGlobal(w->sideBar->startStopButton->rect().center());

    // The login box over the alarm editor.
    raiseNgAlarm(w);
    int logins = 0;
    {
        ModalAnswers answers([&](QWidget* modal) {
            auto* login = qobject_cast<PasswordBox*>(modal);
            if (!login || logins++ > 0) {
                EXPECT_TRUE(answerOnScreen(modal, false));
                return;
            }
            const int t = fingerTimeNow();
            EXPECT_TRUE(pressOnScreen(login->passwordField()));
            EXPECT_TRUE(typeOnKeypad("1", t));
            EXPECT_TRUE(clearedByTheCycle());
            EXPECT_TRUE(typeOnKeypad("188", t + 200));
            EXPECT_TRUE(pressOnScreen(login->confirmButton()));
        });
        EXPECT_TRUE(pressOnScreen(w->roiEditor->noCheckButton));
    }
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(w->loginLevel, 1);

    // The main screen: the alarm again, the editor's panel moved aside ("Disp Switching"), a touch
    // on the alarm picture where the start/stop button lies when the side bar shows.
    raiseNgAlarm(w);
    ASSERT_TRUE(pressOnScreen(w->roiEditor->showHideButton));
    const int t = fingerTimeNow();
    ASSERT_TRUE(pressOnScreen(w->cameraViews[0], w->cameraViews[0]->mapFromGlobal(startStop), tapTime(t)));
    ASSERT_TRUE(clearedByTheCycle());
    PressCount arrived(w->sideBar->startStopButton);
    QStringList asked;
    ModalAnswers answers([&](QWidget* modal) {
        asked << boxText(modal);
        EXPECT_TRUE(answerOnScreen(modal, false));
    });
    EXPECT_TRUE(pressOnScreen(w->sideBar->startStopButton, QPoint(-1, -1), tapTime(t + 200)));
    EXPECT_EQ(arrived.count, 1);
    EXPECT_EQ(asked, QStringList{text(140)});  // detection runs again: "stop?"
}

TEST_F(MainScreen, PermissionChecks)
{
    RaVuZurovi* w = build(1, [](WizardPara& p) {
        p.isPswUsed = 0;
        p.setPasswordText("2468");
    });
    // Protection off: service level without asking, even logged out.
    {
        ModalAnswers answers([](QWidget* modal) { modal->close(); });
        w->loginLevel = 0;
        EXPECT_EQ(w->CheckPassword(), 2);
        EXPECT_EQ(answers.count, 0);
    }
    // CheckRoot asks whatever the protection says; the operator password is not enough.
    {
        ModalAnswers answers([](QWidget* modal) { EXPECT_TRUE(logInOnScreen(modal, "2468")); });
        EXPECT_EQ(w->CheckRoot(), 0);
        EXPECT_EQ(answers.count, 1);
        EXPECT_EQ(w->loginLevel, 1);
    }
    // Protection on: a logged-in level is returned as it is; logged out, the box asks, and a
    // cancelled box refuses.
    gpWPara->isPswUsed = 1;
    EXPECT_EQ(w->CheckPassword(), 1);
    w->loginLevel = 0;
    {
        ModalAnswers answers([](QWidget* modal) { EXPECT_TRUE(answerOnScreen(modal, false)); });
        EXPECT_EQ(w->CheckPassword(), 0);
        EXPECT_EQ(answers.count, 1);
    }
    // A service login does not carry over into the settings: level 1 without a prompt.
    w->loginLevel = 2;
    {
        ModalAnswers answers([](QWidget* modal) { modal->close(); });
        touch(w->sideBar->systemParaButton);
        EXPECT_EQ(answers.count, 0);
    }
    EXPECT_EQ(w->loginLevel, 1);
    EXPECT_TRUE(ScreenPages::visible(*w, ScreenPages::Settings));
}

TEST_F(MainScreen, HelpButtonShowsTheHelpPagesAtThePageLastViewed)
{
    RaVuZurovi* w = build(2, [](WizardPara&) {});
    ASSERT_NE(w->helpPage, nullptr);
    ASSERT_NE(w->cameraRenumberPage, nullptr);
    EXPECT_FALSE(w->helpPage->isVisible());
    EXPECT_FALSE(w->cameraRenumberPage->isVisible());
    gHelpC = 4;
    press(w->cameraViews[0]);
    touch(w->sideBar->helpButton);
    EXPECT_TRUE(ScreenPages::visible(*w, ScreenPages::Help));
    EXPECT_EQ(gHelpC, 4);
    w->helpPage->SlotReturn();
    EXPECT_FALSE(ScreenPages::visible(*w, ScreenPages::Help));
    gHelpC = 0;
}

TEST_F(MainScreen, StatisticsButtonShowsTheViewerOverTheScreen)
{
    RaVuZurovi* w = build(2, [](WizardPara& p) { p.useStatistics = 1; });
    press(w->cameraViews[0]);
    ASSERT_TRUE(w->sideBar->statisticsButton->isVisible());
    StatisticsWidget* viewer = StatisticsWidget::instance;
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->isVisible());
    touch(w->sideBar->statisticsButton);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->parentWidget(), w);
    EXPECT_EQ(viewer->geometry(), QRect(gShowW / 2 - 960, gShowH / 2 - 540, 1920, 1080));
    EXPECT_EQ(viewer->dateList->item(0)->text(), gpResStatisticsParam->getCurDate());
    EXPECT_TRUE(ScreenPages::visible(*w, ScreenPages::Statistics));
    viewer->SlotConfirm();
    EXPECT_FALSE(ScreenPages::visible(*w, ScreenPages::Statistics));
}

TEST_F(MainScreen, SnapshotButtonsRunAProductAndAMouldCheck)
{
    RaVuZurovi* w = build(1, [](WizardPara& p) {
        p.showSnapshot = 1;
        p.prodDetectOn = 1;
    });
    press(w->cameraViews[0]);
    IndexButton* bar = w->sideBar;
    ASSERT_TRUE(bar->moldSnapshotButton->isVisible());
    ASSERT_TRUE(bar->productSnapshotButton->isVisible());
    // Let the first passes settle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->cameraViews[0]->channel().frameCount > 0; }, 20000));

    touch(bar->moldSnapshotButton);
    EXPECT_EQ(w->mouldMachine().state().pendingPoint, 1);
    const AllOf<> mouldJudged{WAIT_PART(w->mouldMachine().state().pendingPoint == gDNum),
                              WAIT_PART(w->mouldMachine().state().lastJudgedPoint == 1)};
    EXPECT_TRUE(QTest::qWaitFor(mouldJudged, 20000)) << mouldJudged;

    touch(bar->productSnapshotButton);
    EXPECT_EQ(w->mouldMachine().state().pendingPoint, 0);
    const AllOf<> productJudged{WAIT_PART(w->mouldMachine().state().pendingPoint == gDNum),
                                WAIT_PART(w->mouldMachine().state().lastJudgedPoint == 0)};
    EXPECT_TRUE(QTest::qWaitFor(productJudged, 20000)) << productJudged;
}

// ---------------------------------------------------------------- on the board simulator

class MainScreenOnBoard : public MainScreen
{
protected:
    void SetUp() override
    {
        MainScreen::SetUp();
        if (IsSkipped())
            return;
        board = std::make_unique<SimBoard>(QStringLiteral(MOULDMON_BUILD_DIR "/boardsim"));
        ASSERT_FALSE(board->path().isEmpty()) << "board simulator did not start";
    }
    void TearDown() override
    {
        host.destroy();
        board.reset();
    }

    // The board's output word (bits as the board shows them).
    int boardOutputs()
    {
        int out = -1;
        board->state(nullptr, &out);
        return out;
    }

    // The colour in the middle of lamp i of the painted panel.
    static QRgb lampColour(IOStatusWidget* panel, int i)
    {
        const IOStatusWidget::Item lamp = IOStatusWidget::Layout(IOStatusWidget::Current())[i];
        return panel->grab().toImage().pixel(lamp.rect.center());
    }
    static QRgb pictureColour(int state)
    {
        const QImage image = gpPixmapOUT[state]->toImage();
        return image.pixel(image.rect().center());
    }

    std::unique_ptr<SimBoard> board;
};

TEST_F(MainScreenOnBoard, LampsFollowTheBoardsInputsAndOutputs)
{
    RaVuZurovi* w = build(1, {}, board->path());
    IOStatusWidget* panel = w->ioStatusPanel;
    ASSERT_NE(pictureColour(0), pictureColour(1));
    ASSERT_TRUE(SimBoard::waitFor([&] { return board->count("rx") > 5; }, 20000));
    EXPECT_EQ(lampColour(panel, 1), pictureColour(0));

    board->send("set 1 1");
    ASSERT_TRUE(SimBoard::waitFor([&] { return gpControlIO->IOState(0, 1) == 1; }, 20000));
    EXPECT_EQ(IOStatusWidget::Current().inputs[1], 1);
    EXPECT_EQ(lampColour(panel, 1), pictureColour(1));
    EXPECT_EQ(lampColour(panel, 0), pictureColour(0));
    board->send("set 1 0");
    ASSERT_TRUE(SimBoard::waitFor([&] { return gpControlIO->IOState(0, 1) == 0; }, 20000));
    EXPECT_EQ(lampColour(panel, 1), pictureColour(0));

    // Outputs: lamp 4 + i shows output i as the board takes it.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lampColour(panel, 4 + i), pictureColour(gpControlIO->IOState(1, i))) << i;
}

TEST_F(MainScreenOnBoard, StartStopWritesItsRecordAndHoldsTheClampOnStop)
{
    RaVuZurovi* w = build(1, [](WizardPara& p) {
        p.stopClampOnStop = 1;  // int 95
        p.cutClampTimed = 0;
        p.pswStopDetect = 0;
        p.isPswUsed = 0;
    }, board->path());
    IndexButton* bar = w->sideBar;
    press(w->cameraViews[0]);
    ASSERT_TRUE(bar->startStopButton->isVisible());
    ASSERT_TRUE(SimBoard::waitFor([&] { return board->count("rx") > 5; }, 20000));
    ASSERT_TRUE(SimBoard::waitFor([&] { return (boardOutputs() & 1) == 0; }, 20000));

    QStringList asked;
    {
        ModalAnswers answers([&](QWidget* modal) {
            ASSERT_EQ(modal, gpChooseBox);
            asked << gpChooseBox->text();
            EXPECT_TRUE(answerOnScreen(modal, true));
        });
        touch(bar->startStopButton);
    }
    EXPECT_EQ(asked, QStringList{text(140)});
    EXPECT_EQ(w->mouldMachine().state().runState, RunState::Stopped);
    EXPECT_EQ(bar->startStopButton->text(), text(136));
    EXPECT_EQ(records().last(), text(141));
    EXPECT_TRUE(SimBoard::waitFor([&] { return (boardOutputs() & 1) == 1; }, 20000));
    EXPECT_TRUE(SimBoard::waitFor([&] { return lampColour(w->ioStatusPanel, 4) == pictureColour(1); }, 20000));

    // Started again: no question, its record, clamping released.
    touch(bar->startStopButton);
    EXPECT_EQ(w->mouldMachine().state().runState, RunState::Detecting);
    EXPECT_EQ(bar->startStopButton->text(), text(127));
    EXPECT_EQ(records().last(), text(142));
    EXPECT_TRUE(SimBoard::waitFor([&] { return (boardOutputs() & 1) == 0; }, 20000));
}

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}
