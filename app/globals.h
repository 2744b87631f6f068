#ifndef GLOBALS_H
#define GLOBALS_H

// Process-wide state shared by the subsystems of the monitor. Everything here is defined in
// globals.cpp; values are zero, false or null at load unless noted.

#include <QString>

class QMutex;
class QPixmap;
class SplashFrame;
class QWidget;
class Posix_QextSerialPort;

// Set by main itself.
extern QString linux_kernel_proc_version;  // whole text of /proc/version, empty when unreadable
extern int gfLED;                          // descriptor of /dev/led, -1 when the open failed
extern SplashFrame* g_splashframe;
extern QMutex* pMutexIO;       // guards gDataIn / gDataOut
extern QMutex* pMutexSaveFail; // guards gpFailImage / gisSaveFail / gFailIndex
extern QMutex* pMutex[8];
extern QMutex* phttpMutex[8];
extern bool isImageFill[8];
extern QString gaLanStr[2048][4]; // text table: row = text id, column = language
extern QPixmap* gpPixmapLogo;
extern QPixmap* gpPixmapBG;
extern QPixmap* gpPixmapTitle;
extern QPixmap* gpPixmapLine;
extern QPixmap* gpPixmapEdit;
extern QPixmap* gpPixmapSlideru;
extern QPixmap* gpPixmapSliderd;
extern QPixmap* gpPixmapSlidert;
extern QPixmap* gpPixmapButton[2];
extern QPixmap* gpPixmapOUT[2];
extern QPixmap* gpPixmapMove[7];
extern QString gAppDirPath;
// The network settings dialog while it exists (set by the system settings page); touch fields
// with keypad flag 0x20 open their keypad inside it.
extern QWidget* gpNetDialog;

// Set by the main window's constructor or by the parameter load.
extern int gLan;     // language column 0..3
extern int gShowW;   // screen width in pixels
extern int gShowH;   // screen height in pixels
extern int numCamera;
extern int gDNum;    // detection points per camera in use
extern int gisCOM;   // serial port number of the I/O board
extern Posix_QextSerialPort* gpCom;
extern int gIOID;    // 1 when the serial I/O board is in use
extern int gisColor;
extern int gisGrayHue;
extern int gTempNum;
extern int gPicNumOK;
extern int gPicNumNG;
extern int gSource;  // image source of the camera views, -1 normal run
extern QString gTempTime;
extern int gHelpC;
extern int gFromTrain;
extern int gDrawHint;

// Shared run-time state of the cycle, the I/O thread and the picture archiver.
extern int gDataIn;   // last 10-bit input word (under pMutexIO)
extern int gDataOut;  // wanted output word (under pMutexIO)
extern int gFTemp[16];
extern bool gisSafeDoorOpen;
extern bool gisTempAlarm;
extern bool gisBeepUsed;
extern bool gisRunWTD;
extern int gRunCount;
extern int gUseCameraType;
extern int gAllNum[8];
extern int gFailNum[8];
extern int gAllCycleNum[8];
extern int gFailCycleNum[8];
extern int gSyncNGNum;
extern int gSyncNGCycleNum;
extern unsigned char* gpFailImage[8][8][2]; // picture buffer per camera, point and kind (0 NG, 1 OK)
extern bool gisSaveFail[8][8][2];
extern int gFailIndex[8][8];

// Version of the program, logged at start and written to vez_net/config.json.
extern const char* const kMouldmonVersion;

#endif // GLOBALS_H
