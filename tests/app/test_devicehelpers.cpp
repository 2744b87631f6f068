// Backlight method choice and the LED byte, without the devices of the panel computer.
#include "app/devicehelpers.h"
#include "app/globals.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "testsupport.h"

TEST(DeviceHelpers, KernelTextChoosesTheBacklightMethod)
{
    struct Case {
        const char* text;
        bool byFile;
    };
    const Case cases[] = {
        {"Linux version 6.5.0-14-generic (buildd@lcy02) #14~22.04.1-Ubuntu SMP", true},
        {"Linux version 6.8.0-49-generi", true},
        {"Linux version 5.15.0-91-generic (buildd@lcy02-amd64-045)", false},
        {"", false},
        {" Linux version 6.5.0-14-generic", false}, // anchored at the start
        {"linux version 6.5.0-14-generic", false},  // case-sensitive
        {"Linux version 6.5.0-generic", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LCDUsesBacklightFile(c.text), c.byFile) << c.text;
}

TEST(DeviceHelpers, LedByteIsKeptWithoutTheDevice)
{
    const int savedFd = gfLED;
    gfLED = -1; // /dev/led could not be opened
    EXPECT_EQ(LEDState(), 0xFF);
    LEDOnOff(4, 0);
    EXPECT_EQ(LEDState(), 0xEF);
    LEDOnOff(4, 3); // only the lowest bit of on counts
    EXPECT_EQ(LEDState(), 0xFF);
    LEDOnOff(0, 2);
    EXPECT_EQ(LEDState(), 0xFE);
    LEDOnOff(7, 0);
    EXPECT_EQ(LEDState(), 0x7E);
    LEDOnOff(0, 1);
    LEDOnOff(7, 1);
    EXPECT_EQ(LEDState(), 0xFF);
    gfLED = savedFd;
}

TEST(DeviceHelpers, BacklightWithoutDeviceOrFileDoesNotFail)
{
    // The kernel text chooses the way; without /dev/led and without the backlight file every
    // switch is logged, the missing file once, and nothing is written anywhere.
    ScratchDir root;
    ScopedEnv sysroot("MOULDMON_SYSROOT", root.path().toUtf8());
    const QString blPower = root.file("sys/class/backlight/intel_backlight/bl_power");
    const int savedFd = gfLED;
    const QString savedKernel = linux_kernel_proc_version;
    gfLED = -1;
    {
        MessageCapture log;
        linux_kernel_proc_version = "Linux version 5.15.0-91-generic";
        LCDOnOff(0);
        LCDOnOff(1);
        linux_kernel_proc_version = "Linux version 6.5.0-14-generic";
        LCDOnOff(0);
        LCDOnOff(1);
        LCDOnOff(0);
        EXPECT_EQ(log.messages().filter(QRegularExpression("^LCDOnOff isOn [01] (true|false)$")),
                  (QStringList{"LCDOnOff isOn 0 false", "LCDOnOff isOn 1 false", "LCDOnOff isOn 0 true",
                               "LCDOnOff isOn 1 true", "LCDOnOff isOn 0 true"}));
        EXPECT_EQ(log.messages().filter("cannot be written").size(), 1) << log.messages().join('|').toStdString();
    }
    EXPECT_FALSE(QFile::exists(blPower));

    // The backlight file of a version-6 kernel takes 1 for off and 0 for on; /dev/led's kernel
    // leaves it alone.
    ASSERT_TRUE(writeFile(blPower, "0\n"));
    LCDOnOff(0);
    EXPECT_EQ(readFile(blPower), "1\n");
    LCDOnOff(1);
    EXPECT_EQ(readFile(blPower), "0\n");
    linux_kernel_proc_version = "Linux version 5.15.0-91-generic";
    LCDOnOff(0);
    EXPECT_EQ(readFile(blPower), "0\n");

    // A file that goes missing again is reported again.
    linux_kernel_proc_version = "Linux version 6.5.0-14-generic";
    ASSERT_TRUE(QFile::remove(blPower));
    ASSERT_TRUE(QDir().rmdir(QFileInfo(blPower).path()));
    {
        MessageCapture log;
        LCDOnOff(0);
        LCDOnOff(1);
        EXPECT_EQ(log.messages().filter("cannot be written").size(), 1);
    }
    linux_kernel_proc_version = savedKernel;
    gfLED = savedFd;
}

TEST(DeviceHelpers, NameFormatter)
{
    EXPECT_EQ(funcNumberToQString(1, 2), "D1_T2");
    EXPECT_EQ(funcNumberToQString(-3, 40), "D-3_T40");
}
