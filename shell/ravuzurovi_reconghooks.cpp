// The detection engine's hooks of the main window (its face for the camera views, CameraHost).

#include "shell/ravuzurovi.h"

#include "network/httpapiserver.h"
#include "network/network.h"

#include <QCoreApplication>
#include <QThread>

// currentDetect and insertRecord through the main window, publish into the monitoring link's and
// the HTTP API's result lists; repaint is left to the view.
RecongHooks RaVuZurovi::recongHooks()
{
    RecongHooks h;
    h.currentDetect = [] { return gpWin ? gpWin->cycleState().currentDetect : 0; };
    h.insertRecord = [](const QString& text) {
        if (gpWin)
            gpWin->InsertRecord(text);
    };
    // The monitoring link collects the ROI results of a detection point while it may report, the
    // HTTP API always. Both lists belong to the GUI thread: detections on the pool's threads keep
    // their results until the GUI thread issues them (DetectRun).
    h.publish = [](const param_roi& r) {
        if (QThread::currentThread() != qApp->thread()) {
            qWarning("ROI result of camera %d point %d published outside the GUI thread; dropped", r.camera, r.detect);
            return;
        }
        if (!KVN_NETMN::__instance)
            KVN_NETMN::__instance = new KVN_NETMN;
        if (KVN_NETMN::__instance->isAllowSnd() > 0)
            KVN_NETMN::__instance->__RoiList.append(r);
        if (gpWin && gpWin->httpApiServer)
            gpWin->httpApiServer->roiList.append(r);
    };
    return h;
}
