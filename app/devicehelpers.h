#ifndef DEVICEHELPERS_H
#define DEVICEHELPERS_H

#include <QString>

#include <sys/time.h>

// Access to the panel computer's devices: display backlight, indicator LEDs behind /dev/led,
// and the pause before exits and reboots. The serial link is in serialcom.h.

// Backlight on (non-zero) or off (0). On a version-6 generic kernel through the backlight file
// of the Intel panel, otherwise through /dev/led when it is open. Sets lcdOff of the panel state
// (1 off, 0 on) in every case. A backlight file that cannot be written is logged once.
void LCDOnOff(int on);

// True when the kernel text selects the backlight file instead of /dev/led.
bool LCDUsesBacklightFile(const QString& kernelText);

// Sets LED bit (0..7) to the lowest bit of on and sends the whole LED byte to /dev/led when it
// is open. The byte starts as 0xFF and is kept even without the device.
void LEDOnOff(int bit, int on);
// The LED byte as last set.
unsigned char LEDState();

// Clears gisRunWTD and waits 1 s; called right before a reboot, power-off or exit.
void StopWTD();
// StopWTD, then ends the process with code (global destructors run).
[[noreturn]] void Exit(int code);

// Stopwatch statistics since startT (nothing sets startT); prints the interval in ms.
void CaclTime();
// "D<a>_T<b>".
QString funcNumberToQString(int a, int b);

extern struct timeval startT;
extern struct timeval finishT;
extern int nextT;
extern int lastT;
extern int maxT;
extern int minT;
extern int allT;
extern int numT;

#endif // DEVICEHELPERS_H
