/*
 * Handles mouse presses and releases in notify before their receiver gets them. While simulated
 * cameras run, a press starts a 5 s timer; its timeout sets calibrationArmed and shows a message,
 * and the next release runs the calibration tool and then reboots. A release before the timeout,
 * or a dialog calling in through PanelState, stops the timer and nothing is armed.
 */
#include "shell/mapplication.h"

#include "app/commandrunner.h"
#include "app/devicehelpers.h"
#include "app/globals.h"
#include "app/panelstate.h"
#include "app/wizardpara.h"
#include "camera/cameramanager.h"
#include "shell/ravuzurovi.h"
#include "widgets/warnbox.h"


#include <QDateTime>
#include <QEvent>
#include <QThread>
#include <QTimer>

MApplication* MApplication::_instance = nullptr;

namespace {

// These stamps and the count only feed the log line in startCalibration.
QString ts_create;
QString ts_firstpress;
QString ts_calibrate;
int ts_calibrate_times = 0;

QString stamp()
{
    return QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss.zzz");
}

// True while the program runs on simulated cameras (no real camera answered at start-up).
bool simulatedCameras()
{
    // Made on demand, since a press may come before the window's start has made the manager;
    // findCameras then reuses this instance.
    if (!CameraManager::_instance)
        CameraManager::_instance = new CameraManager;
    return CameraManager::_instance->noRealCamera;
}

// The calibration tool runs while the operator works with it; it gets a generous limit.
const int kCalibrationTimeoutMs = 10 * 60 * 1000;

} // namespace

MApplication::MApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    calibrationArmed = false;
    longPressTimer = new QTimer(this);
    QTimer* timer = longPressTimer;
    connect(longPressTimer, &QTimer::timeout, longPressTimer, [this, timer] {
        // A QTimer repeats by default; stopping it here lets one long press fire once.
        timer->stop();
        if (gpWin && simulatedCameras()) {
            calibrationArmed = true;
            WarnBox* box = new WarnBox(nullptr);
            box->setText(gaLanStr[370][gLan]);
            box->show();
        }
    }, Qt::DirectConnection);
    ts_create = stamp();
    // Dialogs of the pages below stop the long-press timer through the panel state.
    PanelState::stopLongPress = [this] { manualStopTscTimeup(); };
}

MApplication::~MApplication()
{
    if (_instance == this)
        _instance = nullptr;
    // The callback captures this object, so it must not outlive it.
    PanelState::stopLongPress = nullptr;
}

void MApplication::manualStopTscTimeup()
{
    longPressTimer->stop();
}

void MApplication::startCalibration()
{
    ts_calibrate = stamp();
    qInfo("ts_calibrate: create/press/release,times %s %s %s %d", qUtf8Printable(ts_create),
          qUtf8Printable(ts_firstpress), qUtf8Printable(ts_calibrate), ts_calibrate_times);
    // The result is not looked at: the reboot below follows even when the tool fails or reaches
    // its limit.
    CommandRunner::run({"./tsc"}, kCalibrationTimeoutMs);
    qInfo("isTs Timeout ./tsc running");
    if (gpWin) {
        QThread::msleep(500);
        gpWin->FLushAll();
        CommandRunner::run({"reboot"}, 30000);
        calibrationArmed = false;
    }
}

bool MApplication::notify(QObject* receiver, QEvent* event)
{
    static qint64 lasttouch = 0;
    static bool ts_first_enable = false;

    if (event->type() == QEvent::MouseButtonPress) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // One press delivered to several receivers in turn is handled once.
        if (now - lasttouch <= 10)
            return QApplication::notify(receiver, event);
        // Only a handled press moves this mark: of presses at 0, 8 and 12 ms the second is skipped
        // and the third handled.
        lasttouch = now;

        if (simulatedCameras() && !longPressTimer->isActive() && !calibrationArmed) {
            ++ts_calibrate_times;
            // The first such press only leaves its stamp and is passed on, so the long press can
            // start from the second one.
            if (!ts_first_enable) {
                ts_firstpress = stamp();
                ts_first_enable = true;
                return QApplication::notify(receiver, event);
            }
            longPressTimer->start(5000);
        }

        // Until the parameters are loaded the idle times are unknown, so a press here can only
        // wake the screen.
        if (!gpWPara) {
            if (gpWin && gpWin->lcdOff) {
                LCDOnOff(1);
                return true;
            }
            return QApplication::notify(receiver, event);
        }
        if (!gpWin)
            return QApplication::notify(receiver, event);
        // A set time of 60 gives 60000 ms from this press; zero or less leaves the timer
        // untouched.
        if (gpWin->logoutTimer && gpWPara->autoLogoutTime > 0)
            gpWin->logoutTimer->start(gpWPara->autoLogoutTime * 1000);
        if (gpWin->screenOffTimer && gpWPara->screenOffTime > 0)
            gpWin->screenOffTimer->start(gpWPara->screenOffTime * 1000);
        if (gpWin->lcdOff) {
            LCDOnOff(1);
            return true;  // the touch only wakes the screen
        }
        return QApplication::notify(receiver, event);
    }

    if (event->type() == QEvent::MouseButtonRelease) {
        if (calibrationArmed)
            startCalibration();
        else if (longPressTimer->isActive())
            longPressTimer->stop();
        return QApplication::notify(receiver, event);
    }

    return QApplication::notify(receiver, event);
}
