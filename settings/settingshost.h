#ifndef SETTINGSHOST_H
#define SETTINGSHOST_H

// What the settings window, the ROI editor and the other pages over the main screen take from
// the main window: what the camera views take (CameraHost: the views, the machine, the operation
// record, the camera switch), the panel state (login level), the record database and folders,
// the version dialog and the HTTP API, and the window's operations they start: the login checks,
// the counters, the side bar, the status panel and the other pages. What they ask of the cycle
// they ask of the machine. The main window implements it.

#include "app/panelstate.h"
#include "camera/camerahost.h"

#include <QDir>
#include <QSharedPointer>
#include <QSqlDatabase>

class HttpApiServer;
class VersionDownloadDialog;

class SettingsHost : public CameraHost, public PanelState
{
public:
    // ---- the window's members the pages use ----
    QDir alarmFolders[8][8][2];   // stored OK/NG pictures by camera, point and kind (1 OK)
    QDir recordFolder;            // the days of the operation record
    QSqlDatabase dbRecord;
    VersionDownloadDialog* versionDialog = nullptr;
    QSharedPointer<HttpApiServer> httpApiServer;

    // ---- login ----
    // The login box when nobody is logged in; the login level (0 none).
    virtual int CheckPassword() = 0;
    // 1 when the service login holds (asked for when needed), else 0.
    virtual int CheckRoot() = 0;

    // ---- the counters and the record ----
    virtual void CountWrite() = 0;
    virtual void ClearRecord() = 0;

    // ---- the screen ----
    // The side bar shown again / folded in (its ShowHide(0)).
    virtual void showSideBar() = 0;
    virtual void foldSideBar() = 0;
    // The I/O status panel shown or hidden.
    virtual void setStatusPanelVisible(bool visible) = 0;
    // Pages over the screen that the settings open.
    enum class Page { Help, CameraRenumber, IoNames };
    // True when the program has the page.
    virtual bool hasPage(Page page) = 0;
    // Shows the page (a log line naming action when it is missing); false when nothing was shown.
    virtual bool showPage(Page page, const char* action) = 0;
    // The settings window's power-off question and what follows it (the camera renumbering ends so).
    virtual void settingsShutDown() = 0;
};

#endif // SETTINGSHOST_H
