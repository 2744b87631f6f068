// The pages of the main screen, each reached from here only. A page that is not part of the
// program yet keeps its member of the window null: what wants it writes a log line, and its
// visibility is "hidden". When a page joins the program, its creation goes into create() and its
// calls replace the log lines below.

#include "shell/screenpages.h"

#include "app/globals.h"
#include "camera/cameraservices.h"
#include "camera/cammerwidget.h"
#include "cycle/statisticswidget.h"
#include "settings/customionamewidget.h"
#include "settings/drawroiwidget.h"
#include "settings/hardwareconfigurationwidget.h"
#include "settings/helpwidget.h"
#include "settings/widgetchangecamera.h"
#include "settings/wizardparawidget.h"
#include "shell/ravuzurovi.h"
#include "widgets/combobox.h"

#include <QDir>
#include <QtGlobal>

#include <utility>

namespace ScreenPages {

namespace {

const Page kPages[] = {RoiEditor, Settings, Help, CameraRenumber, IoNames, Statistics};

const char* pageName(Page page)
{
    switch (page) {
    case RoiEditor:
        return "ROI editor";
    case Settings:
        return "settings window";
    case Help:
        return "help pages";
    case CameraRenumber:
        return "camera renumbering";
    case IoNames:
        return "terminal names";
    case Statistics:
        return "statistics viewer";
    }
    return "page";
}

// The page's widget while it is part of the program, else null.
QWidget* widget(const RaVuZurovi& w, Page page)
{
    switch (page) {
    case RoiEditor:
        return w.roiEditor;
    case Settings:
        return w.settingsPage;
    case Help:
        return w.helpPage;
    case CameraRenumber:
        return w.cameraRenumberPage;
    case IoNames:
        return w.ioNamePage;
    case Statistics:
        return StatisticsWidget::instance;
    default:
        return nullptr;
    }
}

} // namespace

void create(RaVuZurovi& w)
{
    w.roiEditor = new DrawROIWidget(&w, &w);
    w.roiEditor->hide();
    // The views' editing tools work on the editor's edit state from now on.
    for (CammerWidget* view : w.cameraViews)
        if (view)
            view->WireEditState();
    w.settingsPage = new WizardParaWidget(&w, &w);
    w.settingsPage->hide();
    // While the settings show, the cameras take their settings from the edit copy.
    CameraServices::settingsPageVisible = [] { return gpWin && visible(*gpWin, Settings); };
    w.helpPage = new HelpWidget(&w);
    w.helpPage->hide();
    // The terminal-name page comes after the settings window, whose I/O check page it takes.
    w.ioNamePage = new CustomIONameWidget(&w);
    w.ioNamePage->init();
    w.ioNamePage->hide();
    // The hardware table stands ready; no action shows it.
    w.hardwarePage = new HardwareConfigurationWidget(&w);
    w.hardwarePage->hide();
    w.cameraRenumberPage = new WidgetChangeCamera(&w, &w);
    w.cameraRenumberPage->hide();
}

bool exists(const RaVuZurovi& w, Page page)
{
    switch (page) {
    case RoiEditor:
        return w.roiEditor != nullptr;
    case Settings:
        return w.settingsPage != nullptr;
    case Help:
        return w.helpPage != nullptr;
    case CameraRenumber:
        return w.cameraRenumberPage != nullptr;
    case IoNames:
        return w.ioNamePage != nullptr;
    case Statistics:
        return StatisticsWidget::instance != nullptr;
    }
    return false;
}

void missing(Page page, const char* action)
{
    qInfo("%s: no %s in the program yet", action, pageName(page));
}

bool visible(const RaVuZurovi& w, Page page)
{
    QWidget* p = widget(w, page);
    return p && p->isVisible();
}

bool anyOpen(const RaVuZurovi& w)
{
    return visible(w, Settings) || visible(w, RoiEditor) || visible(w, CameraRenumber) || visible(w, IoNames);
}

bool isPage(const RaVuZurovi& w, const QObject* object)
{
    if (!object)
        return false;
    for (Page page : kPages)
        if (widget(w, page) == object)
            return true;
    return object == w.hardwarePage;
}

bool mainScreenShown(const RaVuZurovi& w)
{
    for (Page page : kPages)
        if (visible(w, page))
            return false;
    return !(w.hardwarePage && w.hardwarePage->isVisible());
}

bool show(RaVuZurovi& w, Page page, const char* action)
{
    // The statistics viewer is made on its first use.
    if (page == Statistics && !StatisticsWidget::instance)
        StatisticsWidget::instance = new StatisticsWidget(&w);
    QWidget* p = widget(w, page);
    if (!p) {
        missing(page, action);
        return false;
    }
    p->show();
    p->raise();
    return true;
}

void hide(RaVuZurovi& w, Page page)
{
    if (QWidget* p = widget(w, page))
        p->hide();
}

void editorReset(RaVuZurovi& w, bool viewTemplates, int source)
{
    if (!exists(w, RoiEditor)) {
        missing(RoiEditor, "open the ROI editor");
        return;
    }
    w.roiEditor->Reset(viewTemplates);
    if (source >= 0)
        w.roiEditor->setSource(source);
}

void editorOpenOnAlarm(RaVuZurovi& w, int alarm)
{
    if (exists(w, RoiEditor))
        w.roiEditor->Reset(false, alarm);
    else
        missing(RoiEditor, "open the ROI editor on the alarm");
}

void editorRestart(RaVuZurovi& w)
{
    if (exists(w, RoiEditor))
        w.roiEditor->Restart();
    else
        missing(RoiEditor, "close the ROI editor");
}

bool editorSaveData(RaVuZurovi& w, std::function<void()> then)
{
    if (exists(w, RoiEditor))
        return w.roiEditor->settleEdits(std::move(then));
    missing(RoiEditor, "commit the region edits");
    return true;
}

void editorNotCheckCurrent(RaVuZurovi& w)
{
    if (exists(w, RoiEditor))
        w.roiEditor->notCheckcur();
    else
        missing(RoiEditor, "do not check the current mould");
}

void editorReCheck(RaVuZurovi& w)
{
    // The cycle presses the editor's "Re-detected" button.
    if (exists(w, RoiEditor))
        w.roiEditor->SlotReCheck();
    else
        missing(RoiEditor, "re-detect");
}

void editorTempDeleteAll(RaVuZurovi& w)
{
    if (exists(w, RoiEditor))
        w.roiEditor->SlotTempDeleteAll();
    else
        missing(RoiEditor, "delete the templates but template 0");
}

void settingsShutDown(RaVuZurovi& w)
{
    if (!exists(w, Settings)) {
        missing(Settings, "power off after the camera renumbering");
        return;
    }
    w.settingsPage->SlotShutDown();
}

QStringList parameterGroups(const RaVuZurovi& w)
{
    QStringList groups;
    if (w.settingsPage && w.settingsPage->groupList) {
        for (int i = 0; i < w.settingsPage->groupList->count(); ++i)
            groups << w.settingsPage->groupList->itemText(i);
    } else {
        // Without the settings window the folders of ./paraGroup but "default", by name.
        groups = QDir("./paraGroup").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        groups.removeAll(QStringLiteral("default"));
    }
    return groups;
}

} // namespace ScreenPages
