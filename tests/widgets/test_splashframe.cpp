// The start-up splash, the display check and the style-sheet presets.

#include "testmain.h"
#include "testsupport.h"
#include "widgets/c_type_com.h"
#include "widgets/splashframe.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

// Checks the start-up splash, the display check and the style presets by what they leave behind:
// bar value, label text, focus policy and style text. The cases build widgets, so main runs them
// under a QApplication. The splash case is one sequence in which each step starts from the state
// the last one left; the other cases stand alone.
int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}

TEST(SplashFrame, BarClampsNeverMovesBackAndClosesAt100)
{
    SplashFrame splash;
    // Both parts are found by object name, so renaming one in the splash stops the case at the
    // ASSERT.
    auto* bar = splash.findChild<QProgressBar*>("progressbar");
    auto* label = splash.findChild<QLabel*>("loadlabel");
    ASSERT_TRUE(bar && label);
    EXPECT_EQ(label->text(), "程序加载中..");

    splash.flushstep(-5, "");
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(label->text(), "程序加载中..");

    splash.flushstep(60, "加载应用程序...");
    // Bar and label part ways here: a step of 40 after 60 leaves the bar at 60, yet the label
    // takes the new text.
    splash.flushstep(40, "back");
    EXPECT_EQ(bar->value(), 60);
    EXPECT_EQ(label->text(), "back");

    splash.flushstep(150, "done");
    EXPECT_EQ(splash.highestStep(), 100);
    // Reaching 100 takes the panel away, so the bar is looked up anew; the pointer from the start
    // must not be used from here on.
    EXPECT_EQ(splash.findChild<QProgressBar*>("progressbar"), nullptr);
    splash.flushstep(100, "again"); // no panel any more: nothing to do, no crash
}

TEST(DisplayCheck, OnlyTheExactPathCounts)
{
    {
        ScopedEnv env("QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/Qt5.15.7/plugins/platforms");
        EXPECT_TRUE(isOpen_Env());
    }
    {
        // A trailing slash names the same directory, but the text is compared as it stands.
        ScopedEnv env("QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/Qt5.15.7/plugins/platforms/");
        EXPECT_FALSE(isOpen_Env());
    }
    qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    EXPECT_FALSE(isOpen_Env());
}

TEST(StyleSheets, PresetsAndOutOfRangeValues)
{
    C_Type_COM com;
    QLineEdit edit;
    com.setTxtQss(&edit, C_Type_COM::Blue);
    EXPECT_EQ(edit.styleSheet(), "QLineEdit{border-style:none;padding:1px;border-radius:5px;border:2px solid "
                                 "#DCE4EC;}QLineEdit:focus{border:2px solid #3498DB;}");

    QPushButton button;
    button.setStyleSheet("keep");
    // 7 matches no preset, so the sheet set just before must survive untouched.
    com.setBtnQss(&button, static_cast<C_Type_COM::C_Color>(7));
    EXPECT_EQ(button.styleSheet(), "keep");
    com.setBtnQss(&button, C_Type_COM::Red);
    // The preset changes the focus policy as well as the style.
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button.styleSheet().startsWith(
        "QPushButton{border-style:none;padding:3px;border-radius:5px;color:#FFFFFF;background:#E74C3C;}"));

    QSlider slider;
    slider.setStyleSheet("keep");
    com.setSliderQss(&slider, static_cast<C_Type_COM::C_Color>(9));
    EXPECT_EQ(slider.styleSheet(), "keep");
    com.setSliderQss(&slider, C_Type_COM::Dark);
    EXPECT_TRUE(slider.styleSheet().contains("width:16px;margin-top:-3px;margin-bottom:-3px;border-radius:6px;"));
    EXPECT_TRUE(slider.styleSheet().contains("stop:0.8 #191532);}"));

    QProgressBar bar;
    com.setBarQss(&bar, "#111111", "#222222");
    // The first colour goes to background and border, the second to the chunk; two different
    // values would show them swapped.
    EXPECT_EQ(bar.styleSheet(), "QProgressBar{font:9pt;height:8px;background:#111111;border-radius:8px;"
                                "text-align:center;border:1px solid #111111;}QProgressBar:chunk{border-radius:8px;"
                                "background-color:#222222;}");
}
