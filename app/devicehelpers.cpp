/*
 * Switches the panel's backlight and LEDs, pauses before an exit and gathers interval statistics.
 * The backlight goes through a sysfs file or an ioctl on gfLED, chosen by the kernel text, while
 * the LEDs share one byte held in memory, changed a bit at a time and sent whole.
 */
#include "app/devicehelpers.h"

#include "app/globals.h"
#include "app/panelstate.h"
#include "app/sysroot.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>

struct timeval startT = {0, 0};
struct timeval finishT = {0, 0};
int nextT = 0;
int lastT = 0;
int maxT = 0;
// Starts high so that the first interval below 10000 ms becomes the minimum.
int minT = 10000;
int allT = 0;
int numT = 0;

namespace {

const char* const kBacklightFile = "/sys/class/backlight/intel_backlight/bl_power";
constexpr unsigned long kLedBacklightOn = 0x5A018B00;
constexpr unsigned long kLedBacklightOff = 0x5A018A00;
constexpr unsigned long kLedByte = 0x5A018000;

unsigned char ledByte = 0xFF;

} // namespace

bool LCDUsesBacklightFile(const QString& kernelText)
{
    static const QRegularExpression kernel6("^Linux version 6.\\d+\\.\\d+-\\d+-generic*");
    return kernel6.match(kernelText).hasMatch();
}

void LCDOnOff(int on)
{
    const bool byFile = LCDUsesBacklightFile(linux_kernel_proc_version);
    qInfo("LCDOnOff isOn %d %s", on, byFile ? "true" : "false");
    if (byFile) {
        // One log line while the file cannot be written, again after it could be once more.
        static bool reported = false;
        const QString path = sysRootPath(QLatin1String(kBacklightFile));
        QFile file(path);
        // The file's values run opposite to the argument: 0 lights the panel, 1 darkens it.
        if (!file.open(QIODevice::WriteOnly) || file.write(on ? "0\n" : "1\n") < 0) {
            if (!reported) {
                reported = true;
                qWarning("backlight file %s cannot be written", qUtf8Printable(path));
            }
        } else {
            reported = false;
        }
    } else if (gfLED > 0) {
        ::ioctl(gfLED, on ? kLedBacklightOn : kLedBacklightOff);
    }
    PanelState::current().lcdOff = on ? 0 : 1;
}

void LEDOnOff(int bit, int on)
{
    // Masking with 31 keeps the shift defined for any bit number. From 0xFF, bit 2 set to 0 gives
    // mask 0x04 and the byte 0xFB.
    const unsigned mask = 1u << (bit & 31);
    unsigned value = ledByte;
    value &= ~mask;
    value |= unsigned(on & 1) << (bit & 31);
    ledByte = static_cast<unsigned char>(value);
    if (gfLED > 0)
        ::ioctl(gfLED, kLedByte + ledByte);
}

unsigned char LEDState()
{
    return ledByte;
}

void StopWTD()
{
    // Cleared before the sleep, so the whole pause passes with the flag already false.
    gisRunWTD = false;
    QThread::sleep(1);
}

void Exit(int code)
{
    StopWTD();
    std::exit(code);
}

void CaclTime()
{
    gettimeofday(&finishT, nullptr);
    // The microsecond part may be negative: from 1 s 900000 us to 3 s 100000 us it is 2000 - 800 =
    // 1200 ms.
    const double interval = double(finishT.tv_sec - startT.tv_sec) * 1000.0
                            + double((finishT.tv_usec - startT.tv_usec) / 1000);
    const int ms = int(interval);
    allT += ms;
    ++numT;
    if (ms > maxT)
        maxT = ms;
    if (ms < minT)
        minT = ms;
    lastT = nextT;
    nextT = ms;
    std::printf("%f\n", interval);
}

QString funcNumberToQString(int a, int b)
{
    return QString("D%1_T%2").arg(a).arg(b);
}
