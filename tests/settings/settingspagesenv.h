#ifndef SETTINGSPAGESENV_H
#define SETTINGSPAGESENV_H

// Shared set-up of the settings-page tests: the text table, the toolkit font, a live record and
// an edit copy, the background skin, the shared message box (confirmed by the test, its texts
// kept) and a screen-sized widget that stands for the main window.

#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "screenpress.h"
#include "xvfbrun.h"
#include "testmain.h"
#include "testsupport.h"
#include "widgets/toolkitfont.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

class SettingsPagesEnv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const int filled = FillTextTable();
        ASSERT_GT(filled, 600);
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "no X server: xvfb-run (deps.sh) is missing";
        installToolkitFont();
        gLan = 1;
        gShowW = 1920;
        gShowH = 1080;
        numCamera = 0;
        for (int k = 0; k < 8; ++k) {
            live.ioStepOut[k] = -1;
            live.ioStepTrig[k] = 0;
            live.inNameIdx[k] = k;
            live.outNameIdx[k] = k;
        }
        live.ioSteps = 8;
        edit = live;
        gpWPara = &live;
        gpWParaBak = &edit;
        if (!gpPixmapBG) {
            gpPixmapBG = new QPixmap(64, 64);
            gpPixmapBG->fill(QColor(20, 40, 70));
        }
        gpWarnBox = new WarnBox(nullptr);
        // The message box is confirmed by the test as soon as the screen shows it; its texts are kept.
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (gpWarnBox && shownOnScreen(gpWarnBox)) {
                warnings << gpWarnBox->text();
                EXPECT_TRUE(answerOnScreen(gpWarnBox, true));
            }
        });
        closer.start();
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setGeometry(0, 0, gShowW, gShowH);
    }

    void TearDown() override
    {
        closer.stop();
        mainWindow.reset();
        delete gpWarnBox;
        gpWarnBox = nullptr;
        gpWPara = nullptr;
        gpWParaBak = nullptr;
        gLan = 1;
    }

    WizardPara live;
    WizardPara edit;
    QStringList warnings;
    QTimer closer;
    std::unique_ptr<QWidget> mainWindow;
};

// main() of a settings-page test program: on an X server of its own at the panel's size
// (xvfb-run), where the pages and their boxes lie where gShowW x gShowH puts them and the boxes
// are found and answered where the screen shows them.
inline int runSettingsPageTests(int argc, char** argv)
{
    runUnderXvfb(argc, argv);
    return runQtTests<QApplication>(argc, argv);
}

#endif // SETTINGSPAGESENV_H
