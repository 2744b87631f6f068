// The boxes together with a real main window built offscreen in a scratch application
// directory: login levels written to the window, the screen lit by a message, the production
// alarm ended by its box (over a file camera), the lost-camera box's record entry and power-off.

#include "mainwindowsupport.h"
#include "shell/mainscreenhost.h"
#include "testsupport.h"

#include "app/appdefaults.h"
#include "app/devicehelpers.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "cycle/controlport.h"
#include "cycle/mouldcycle.h"
#include "cycle/savefialimagethread.h"
#include "network/videothread.h"
#include "screenpress.h"
#include "shell/lostcamerawarnbox.h"
#include "shell/productalarmwarnbox.h"
#include "shell/ravuzurovi.h"
#include "testmain.h"
#include "widgets/choosebox.h"
#include "widgets/colorbutton.h"
#include "widgets/edit.h"
#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"
#include "widgets/passwordbox.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}

class BoxWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(writeApplicationDefaults(dir.path(), &error)) << qPrintable(error);
        RaVuZurovi::modbusPort = 0;
        RaVuZurovi::httpApiPort = 0;
        window = buildMainWindowAnsweringNo();
        ASSERT_EQ(gpWin, window);
        // The boxes are dialog windows over the window: it is up before them, as in the program.
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(gpPasswordBox && gpWarnBox && gpNumPad);
    }

    void TearDown() override
    {
        destroyMainWindow(window);
    }

    static void touch(QWidget* w) { EXPECT_TRUE(pressOnScreen(w)); }

    void typeDigits(const QString& digits)
    {
        for (QChar c : digits)
            for (int i = 0; i < 10; ++i)
                if (gpNumPad->digitKey(i)->text() == QString(c))
                    touch(gpNumPad->digitKey(i));
    }

    QStringList commands() const
    {
        return QString::fromUtf8(readFile(dir.file("commands.log"))).split('\n', Qt::SkipEmptyParts);
    }

    ScratchDir dir;
    ScopedEnv commandLog{"MOULDMON_COMMAND_LOG", dir.file("commands.log").toUtf8()};
    ScopedEnv tty{"MOULDMON_TTY", dir.file("no-board").toUtf8()};
    RaVuZurovi* window = nullptr;
};

TEST_F(BoxWindowTest, LoginSetsTheWindowsLevel)
{
    gpWPara->isPswUsed = 1;
    gpWPara->setPasswordText("2468");
    window->loginLevel = 2;
    gpPasswordBox->show();

    touch(gpPasswordBox->passwordField());
    ASSERT_EQ(window->currentEdit, gpPasswordBox->passwordField());
    typeDigits("1357");
    touch(gpNumPad->confirmKey());
    EXPECT_EQ(window->loginLevel, 0); // a wrong entry logs out
    EXPECT_TRUE(gpPasswordBox->isVisible());

    touch(gpPasswordBox->passwordField());
    typeDigits("2468");
    touch(gpPasswordBox->confirmButton());
    EXPECT_EQ(window->loginLevel, 1);
    EXPECT_FALSE(gpPasswordBox->isVisible());
    EXPECT_EQ(window->currentEdit, nullptr);

    gpPasswordBox->setClock([] { return QDateTime(QDate(2026, 12, 24), QTime(18, 10)); });
    gpPasswordBox->show();
    touch(gpPasswordBox->passwordField());
    typeDigits("6284122418");
    touch(gpPasswordBox->confirmButton());
    EXPECT_EQ(window->loginLevel, 2);

    window->loginLevel = 1;
    gpPasswordBox->show();
    touch(gpPasswordBox->cancelButton());
    EXPECT_EQ(window->loginLevel, 1);
}

TEST_F(BoxWindowTest, MessageLightsADarkScreen)
{
    gpWPara->screenOffTime = 0;
    window->mouldMachine().state().lcdTimer->stop();
    LCDOnOff(0);
    ASSERT_EQ(window->lcdOff, 1);
    gpWarnBox->show();
    EXPECT_EQ(window->lcdOff, 0);
    EXPECT_FALSE(window->mouldMachine().state().lcdTimer->isActive());
    gpWarnBox->hide();

    gpWPara->screenOffTime = 30;
    LCDOnOff(0);
    gpWarnBox->show();
    EXPECT_TRUE(window->mouldMachine().state().lcdTimer->isActive());
    EXPECT_EQ(window->mouldMachine().state().lcdTimer->interval(), 30000);
    gpWarnBox->hide();

    // While the screen is lit the timer is left as it runs.
    window->mouldMachine().state().lcdTimer->start(5000);
    gpWarnBox->show();
    EXPECT_EQ(window->mouldMachine().state().lcdTimer->interval(), 5000);
    gpWarnBox->hide();

    // A question does not touch the screen.
    LCDOnOff(0);
    gpChooseBox->show();
    EXPECT_EQ(window->lcdOff, 1);
    gpChooseBox->hide();
}

// The screen video share shows a box where the screen shows it, over the main window.
TEST_F(BoxWindowTest, TheVideoShareShowsABoxOverTheWindow)
{
    gpWarnBox->setText("camera disconnect");
    gpWarnBox->show();
    QApplication::processEvents();
    const QImage frame = VideoThread::sourceFrame(); // what the window hands the video share
    const QRect box(window->mapFromGlobal(gpWarnBox->mapToGlobal(QPoint(0, 0))), gpWarnBox->size());
    EXPECT_EQ(frame.size(), window->size());
    EXPECT_EQ(frame.pixelColor(box.left() + 1, box.center().y()), QColor(Qt::white)) << "the box's white frame";
    EXPECT_EQ(frame.pixelColor(box.center().x(), box.top() + 1), QColor(Qt::white));
    gpWarnBox->hide();
}

// The window over one file camera: without a camera the clamp stays prohibited whatever else
// holds it. Skipped where the file camera plug-in is not built.
class BoxWindowCameraTest : public BoxWindowTest
{
protected:
    void SetUp() override
    {
        if (!MainScreenHost::pluginBuilt())
            GTEST_SKIP() << "file camera plug-in not built";
        ASSERT_TRUE(host.ok);
        ASSERT_TRUE(host.writeCameras(1));
        window = host.build();
        ASSERT_EQ(numCamera, 1);
        window->show();
        QApplication::setActiveWindow(window);
    }

    void TearDown() override
    {
        host.destroy();
        window = nullptr;
    }

    MainScreenHost host;
};

TEST_F(BoxWindowCameraTest, ProductionAlarmBoxEndsTheAlarm)
{
    // The clamp's other holds as an NG alarm stop and a lost camera leave them.
    struct Case {
        ResultState resultState;
        int holds;
        int clamp, alarm;
    };
    // The start's first pass has read the inputs: nothing but the alarm holds the clamp. Then the
    // cycle stays still: a pass of its own could put its own message over the box before the press
    // (the outputs set below wake it).
    window->mouldMachine().cycle().Run();
    QObject::disconnect(window->mouldMachine().state().cycleTimer, nullptr, &window->mouldMachine(), nullptr);
    for (const Case& c : {Case{ResultState::None, 0, 0, 0}, Case{ResultState::NgAlarmStop, CycleState::HoldCycle, 1, 1},
                          Case{ResultState::None, CycleState::HoldCameras, 1, 0}}) {
        window->mouldMachine().state().resultState = c.resultState;
        window->mouldMachine().state().gate.holds = c.holds;
        window->mouldMachine().state().okMouldCount = 500;
        window->mouldMachine().state().productionAlarm = 1;
        window->mouldMachine().state().outputs |= 1 << 2;  // the production stop's alarm output
        gpProductAlarmWarnBox->show();
        touch(gpProductAlarmWarnBox->confirmButton());
        EXPECT_FALSE(gpProductAlarmWarnBox->isVisible());
        EXPECT_EQ(window->mouldMachine().state().okMouldCount, 0);
        EXPECT_EQ(window->mouldMachine().state().productionAlarm, 0);
        EXPECT_EQ(gpControlIO->IOState(1, 0), c.clamp) << int(c.resultState) << c.holds;
        EXPECT_EQ(gpControlIO->IOState(1, 2), c.alarm) << int(c.resultState) << c.holds;
    }
    window->mouldMachine().state().resultState = ResultState::None;
    window->mouldMachine().state().gate.holds = 0;
}

TEST_F(BoxWindowTest, LostCameraBoxRecordsAndPowersOff)
{
    ASSERT_NE(gpLostCameraWarnBox, nullptr);
    gpLostCameraWarnBox->show();
    touch(gpLostCameraWarnBox->confirmButton());
    EXPECT_TRUE(recordTexts(dir.file("RECORD.db")).contains(QString::fromUtf8("因丢失相机手动关闭电源")));
    EXPECT_TRUE(commands().contains("init 0"));
}
