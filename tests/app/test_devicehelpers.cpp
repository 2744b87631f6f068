// Backlight method choice and the LED byte, without the devices of the panel computer.
#include "devicehelpers.h"
#include "main.h"

#include <gtest/gtest.h>

#include <QFile>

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
    const int savedFd = gfLED;
    const QString savedKernel = linux_kernel_proc_version;
    gfLED = -1;
    linux_kernel_proc_version = "Linux version 5.15.0-91-generic";
    LCDOnOff(0);
    LCDOnOff(1);
    linux_kernel_proc_version = "Linux version 6.5.0-14-generic";
    // The backlight file is missing or not writable on a build machine: one log line, no crash.
    if (!QFile::exists("/sys/class/backlight/intel_backlight/bl_power")) {
        LCDOnOff(0);
        LCDOnOff(1);
    }
    linux_kernel_proc_version = savedKernel;
    gfLED = savedFd;
}

TEST(DeviceHelpers, NameFormatter)
{
    EXPECT_EQ(funcNumberToQString(1, 2), "D1_T2");
    EXPECT_EQ(funcNumberToQString(-3, 40), "D-3_T40");
}
