#ifndef SCREENPAGES_H
#define SCREENPAGES_H

// The pages that cover the main screen (ROI editor, settings window, help pages, camera
// renumbering, terminal names, statistics viewer) as the main screen, the side bar and the
// cycle reach them. Every use of a page goes through here and nowhere else: while a page is not
// part of the program its member of the window stays null, an operator action that wants it
// writes a log line (missing) and asking whether it is visible answers no.

#include <QStringList>

#include <functional>

class QObject;

class RaVuZurovi;

namespace ScreenPages {

enum Page { RoiEditor, Settings, Help, CameraRenumber, IoNames, Statistics };

// Constructor step of the main window: creates the pages that are part of the program, each
// with the window as parent, hidden.
void create(RaVuZurovi& w);

// True when the page is part of the program.
bool exists(const RaVuZurovi& w, Page page);
// One log line: action wanted page, which the program does not have.
void missing(Page page, const char* action);
// Shown on the screen.
bool visible(const RaVuZurovi& w, Page page);
// True while a page covers the screen: the settings window, the ROI editor, camera renumbering
// or the terminal names.
bool anyOpen(const RaVuZurovi& w);
// True when object is one of the pages (the hardware table included).
bool isPage(const RaVuZurovi& w, const QObject* object);
// True while no page (the hardware table included) is on the screen: the main screen shows.
bool mainScreenShown(const RaVuZurovi& w);
// Shows the page (a log line when it is missing); false when nothing was shown.
bool show(RaVuZurovi& w, Page page, const char* action);
void hide(RaVuZurovi& w, Page page);

// ---- ROI editor ----
// Opens the editor (viewTemplates: on the template-browse page); then, for source >= 0, selects
// that image source.
void editorReset(RaVuZurovi& w, bool viewTemplates, int source = -1);
// Opens the editor on the NG alarm numbered alarm; past the boxes of its move only while that
// alarm stands (DrawROIWidget::Reset).
void editorOpenOnAlarm(RaVuZurovi& w, int alarm);
// Closes the editor view after an alarm ended by an OK re-detection.
void editorRestart(RaVuZurovi& w);
// Settles the operator's pending region edits for the cycle: true once settled; false while the
// editor's own save question is up, then running once that question is answered
// (DrawROIWidget::settleEdits).
bool editorSaveData(RaVuZurovi& w, std::function<void()> then);
// The cycle's requests: do not judge the current point / run the editor's re-detection.
void editorNotCheckCurrent(RaVuZurovi& w);
void editorReCheck(RaVuZurovi& w);
// Deletes every template but template 0 of the affected cameras (re-sampling).
void editorTempDeleteAll(RaVuZurovi& w);

// ---- settings window ----
// The settings window's power-off question and what follows it (the camera renumbering ends so).
void settingsShutDown(RaVuZurovi& w);
// Names of the stored parameter groups in the order of the settings window's list (position =
// WizardPara int 319).
QStringList parameterGroups(const RaVuZurovi& w);

} // namespace ScreenPages

#endif // SCREENPAGES_H
