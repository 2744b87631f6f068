#include "reconghooks.h"

#include "main.h"
#include "network.h"
#include "ravuzurovi.h"

RecongHooks RecongHooks::ForMainWindow()
{
    RecongHooks h;
    h.currentDetect = [] { return gpWin ? gpWin->currentDetect : 0; };
    h.insertRecord = [](const QString& text) {
        if (gpWin)
            gpWin->InsertRecord(text);
    };
    // The monitoring link collects the ROI results of a detection point while it may report.
    h.publish = [](const param_roi& r) {
        if (!KVN_NETMN::__instance)
            KVN_NETMN::__instance = new KVN_NETMN;
        if (KVN_NETMN::__instance->isAllowSnd() > 0)
            KVN_NETMN::__instance->__RoiList.append(r);
    };
    return h;
}
