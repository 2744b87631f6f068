// Pictures of the I/O check page, the terminal-name page and the hardware table as they appear on
// a 1920 x 1080 screen. The test runs itself once more under xvfb-run (a display of its own) and
// grabs the whole virtual screen; the pictures are kept as PNG files in the build tree
// (tests/screenshots) to be looked at.

#include "settingspagesenv.h"

#include "app/appdefaults.h"
#include "app/startup.h"
#include "screenshotsupport.h"
#include "settings/customionamewidget.h"
#include "settings/customionamewidget.h"
#include "settings/hardwareconfigurationwidget.h"
#include "settings/hardwareconfigurationwidget.h"
#include "settings/iocheckcombo.h"
#include "settings/iocheckcombo.h"
#include "settings/iowidget.h"
#include "settings/iowidget.h"
#include "testsupport.h"
#include "testsupport.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"
#include "widgets/combobox.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// One binary plays both roles: PageScreens sets this variable to "1" for the process it starts,
// and the PageShots tests run only where it is set.
const char* const kChildVariable = "MOULDMON_PAGE_SHOTS";

// Each name must match one passed to shoot() by a PageShots test; one that no test saves fails the
// size check in PageScreens.
const QStringList kShots{"io_check_table", "io_check_table_zh", "io_check_table_warning", "terminal_names",
                         "hardware_configuration"};

bool inChild()
{
    return qgetenv(kChildVariable) == "1";
}

// The whole screen once the window system has drawn what was shown.
void shoot(QWidget* window, const QString& name)
{
    // A failed ASSERT here leaves only shoot(), so the calling test goes on and the child still
    // ends with a failure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Exposure says only that the window is on screen, so ten rounds of 50 ms, about half a
    // second, let the child widgets paint.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(50);
    }
    // Window 0 is the whole screen, so a message box lying over the page is in the picture too.
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    ASSERT_EQ(screen.size(), QSize(1920, 1080));
    EXPECT_TRUE(screen.save(screenshotDir() + "/" + name + ".png"));
}

class PageShots : public SettingsPagesEnv
{
protected:
    void SetUp() override
    {
        // The skip returns before the base SetUp, and the test body is then not run.
        if (!inChild())
            GTEST_SKIP() << "runs under xvfb-run, started by PageScreens";
        SettingsPagesEnv::SetUp();
        QString error;
        ASSERT_TRUE(writeSkinPictures(dir.file("images"), &error)) << qPrintable(error);
        loadSkinPixmaps();
        // The camera views behind the pages.
        mainWindow->setAutoFillBackground(true);
        QPalette pal = mainWindow->palette();
        pal.setColor(QPalette::Window, QColor(40, 40, 40));
        mainWindow->setPalette(pal);
        // Without a frame the window's contents start at 0,0 and fill the screen exactly.
        mainWindow->setWindowFlags(Qt::FramelessWindowHint);
        mainWindow->setGeometry(0, 0, 1920, 1080);
    }

    // The settings window over the screen with its I/O check page open on a table of 4 steps.
    IOWidget* openCheckPage()
    {
        live.ioSteps = 4;
        // Only the first four entries belong to the 4 steps; the rest hold -1. All of this is set
        // before the page is constructed.
        const int own[8] = {0, 1, 1, 3, -1, -1, -1, -1};
        const int trig[8] = {0, 1, 1, 3, 0, 0, 0, 0};
        for (int i = 0; i < 8; ++i) {
            live.ioStepOut[i] = own[i];
            live.ioStepTrig[i] = trig[i];
            live.ioStepCut[i] = i % 3;
        }
        // Qt's parent chain owns both widgets, so the returned page must not be deleted. The
        // geometry is centred: 60 pixels remain at the left and right, 65 above and below.
        QWidget* settings = new QWidget(mainWindow.get());
        settings->setGeometry(60, 65, 1800, 950);
        IOWidget* page = new IOWidget(settings);
        mainWindow->show();
        page->show();
        return page;
    }

    ScratchDir dir;
};

} // namespace

TEST(PageScreens, TakenOnAVirtualScreen)
{
    if (inChild())
        GTEST_SKIP() << "the child takes the pictures";
    // Old pictures go first, so that one left by an earlier run cannot pass for the child's.
    for (const QString& name : kShots)
        QFile::remove(screenshotDir() + "/" + name + ".png");

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, "1");
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (!startUnderXvfb(child, {"--gtest_filter=PageShots.*"}, env))
        GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_TRUE(child.waitForStarted(20000));
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Skipped tests also give exit code 0, so the pictures themselves are checked below.
    ASSERT_EQ(child.exitCode(), 0) << qPrintable(output);
    for (const QString& name : kShots) {
        // A missing or unreadable file gives a null image of size 0 x 0, which fails the
        // comparison.
        const QImage shot(screenshotDir() + "/" + name + ".png");
        EXPECT_EQ(shot.size(), QSize(1920, 1080)) << qPrintable(name) << "\n" << qPrintable(output);
    }
}

TEST_F(PageShots, CheckTable)
{
    openCheckPage();
    shoot(mainWindow.get(), "io_check_table");
}

TEST_F(PageShots, CheckTableInChinese)
{
    gLan = 0;
    openCheckPage();
    shoot(mainWindow.get(), "io_check_table_zh");
}

TEST_F(PageShots, CheckTableRefusesAnUnownedLastColumn)
{
    IOWidget* page = openCheckPage();
    page->reset();
    ASSERT_FALSE(page->table.LastColumnOwned());
    const WizardPara before = edit;

    // The box the page brings up stays for the picture, then is confirmed.
    closer.stop();
    QString shown;
    QTimer whileUp;
    // The timer fires only while events are processed, which happens inside the click further
    // down; that is why it is started before the click.
    QObject::connect(&whileUp, &QTimer::timeout, [&] {
        if (!gpWarnBox->isVisible())
            return;
        // Stopped first, because shoot() processes events for half a second and the 20 ms timer
        // would otherwise enter this handler again.
        whileUp.stop();
        shown = gpWarnBox->text();
        shoot(gpWarnBox, "io_check_table_warning");
        gpWarnBox->accept();
    });
    whileUp.start(20);
    // Confirm, pressed where the operator presses it.
    QWidget* confirm = page->confirmButton();
    const QPoint centre = confirm->mapToGlobal(confirm->rect().center());
    // mouseClick delivers to the given widget even when another covers it, so this proves that a
    // press at that place would reach the button.
    ASSERT_EQ(QApplication::widgetAt(centre), confirm);
    QTest::mouseClick(confirm, Qt::LeftButton, Qt::NoModifier, confirm->rect().center());

    EXPECT_EQ(shown, gaLanStr[512][gLan]);
    EXPECT_TRUE(page->isVisible()) << "the page stays open";
    EXPECT_TRUE(edit == before) << "nothing is stored";
}

TEST_F(PageShots, TerminalNames)
{
    for (int k = 0; k < 8; ++k) {
        live.inNameIdx[k] = k;
        live.outNameIdx[k] = k;
    }
    // A local with a parent is fine here: it is destroyed before mainWindow and takes itself off
    // the parent's list of children.
    CustomIONameWidget names(mainWindow.get());
    names.init();
    mainWindow->show();
    names.show();
    shoot(mainWindow.get(), "terminal_names");
}

TEST_F(PageShots, HardwareConfiguration)
{
    ASSERT_TRUE(writeFile(dir.file("conf.txt"), "Panel_PC\tJ1900_4G\nCamera_type\tGigE_Vision\nCount\t0\n"
                                                "IO_board\tRS232_8in_8out\nLens\nTouch_screen\t15.6_inch\n"));
    numCamera = 2;
    HardwareConfigurationWidget hardware(mainWindow.get());
    mainWindow->show();
    hardware.show();
    shoot(mainWindow.get(), "hardware_configuration");
}

int main(int argc, char** argv)
{
    return runSettingsPageTests(argc, argv);
}
