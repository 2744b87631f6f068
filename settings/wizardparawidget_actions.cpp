// The settings window's machine-level actions and the entries to other pages: parameter groups,
// software update and data export, power-off, language, exit, clock, touch calibration, simple
// display, network dialog, update-package library, the I/O check and terminal-name pages.
// Only the last two are part of the program yet: each of the others writes one log line and
// changes nothing.

#include "wizardparawidget.h"

#include "combobox.h"
#include "iowidget.h"
#include "main.h"
#include "ravuzurovi.h"
#include "screenpages.h"
#include "settingsfields.h"

namespace {

void notYet(const char* action)
{
    qInfo("settings: %s is not part of the program yet", action);
}

} // namespace

void WizardParaWidget::SlotParaGroupBackup()
{
    notYet("parameter-group backup");
}

void WizardParaWidget::SlotParaGroupRestore()
{
    notYet("parameter-group restore");
}

void WizardParaWidget::SlotParaGroupDelete()
{
    notYet("parameter-group delete");
}

void WizardParaWidget::SlotRestoreFactorySet()
{
    notYet("factory reset");
}

void WizardParaWidget::SlotUpdateApp()
{
    notYet("software update");
}

void WizardParaWidget::SlotExportData()
{
    notYet("data export");
}

void WizardParaWidget::SlotShutDown()
{
    notYet("power-off");
}

void WizardParaWidget::SlotChangeLan(int lan)
{
    // Filling the combo from gLan is no change.
    const ComboBox* languages = comboAt(SettingsFields::LanguageStore);
    if (lan == gLan || lan < 0 || !languages || lan >= languages->count())
        return;
    notYet("language change");
}

void WizardParaWidget::SlotExit()
{
    notYet("program exit");
}

void WizardParaWidget::SlotModifyTime()
{
    notYet("clock setting");
}

void WizardParaWidget::SlotCalibration()
{
    notYet("touch calibration");
}

void WizardParaWidget::SlotChangeShowMode()
{
    notYet("simple display");
}

void WizardParaWidget::SlotToNetwork()
{
    notYet("network dialog");
}

void WizardParaWidget::SlotToVerion()
{
    notYet("update-package library");
}

void WizardParaWidget::SlotShowIOWidget()
{
    ioPage->show();
    ioPage->raise();
}

void WizardParaWidget::SlotShowCustomIONameWidget()
{
    // The terminal-name page is the main window's; its Confirm brings the settings back.
    auto* window = qobject_cast<RaVuZurovi*>(parentWidget());
    if (!window)
        return;
    hide();
    ScreenPages::show(*window, ScreenPages::IoNames, "show the terminal names");
}

int WizardParaWidget::GetoutSet()
{
    return pageCamera;
}
