// The settings window's machine-level actions and the entries to other pages: parameter groups,
// software update and data export, power-off, language, exit, clock, touch calibration, simple
// display, network dialog, update-package library, the I/O check and terminal-name pages. The
// sequences of the machine-level actions are MachineActions'; the window lends them its boxes,
// its commit and the main window's record and flush.

#include "settings/wizardparawidget.h"

#include "app/devicehelpers.h"
#include "app/globals.h"
#include "app/usbdisk.h"
#include "app/wizardpara.h"
#include "channel/camerachannel.h"
#include "network/httpapiserver.h"
#include "network/networksettingdialog.h"
#include "settings/iowidget.h"
#include "settings/machineactions.h"
#include "settings/settingscommit.h"
#include "settings/settingsfields.h"
#include "settings/settingshost.h"
#include "settings/versiondownloaddialog.h"
#include "widgets/ccomp_diawait.h"
#include "widgets/checkbox.h"
#include "widgets/choosebox.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"
#include "widgets/edit.h"
#include "widgets/editbox.h"
#include "widgets/editdatetime.h"
#include "widgets/modifytimewidget.h"
#include "widgets/numcharinput.h"
#include "widgets/warnbox.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QTimeEdit>

namespace {

// What the machine-level actions need of the screen, through the window and the main window.
class WindowHost : public MachineActions::Host
{
public:
    WindowHost(WizardParaWidget& page, SettingsHost* window) : page(page), window(window) {}

    bool ask(const QString& question) override
    {
        if (!gpChooseBox) {
            qWarning("settings: no confirmation box, \"%s\" is answered no", qUtf8Printable(question));
            return false;
        }
        gpChooseBox->setText(question);
        return gpChooseBox->exec() == QDialog::Accepted;
    }
    void tell(const QString& message) override
    {
        qInfo("settings: %s", qUtf8Printable(message.simplified()));
        if (gpWarnBox) {
            gpWarnBox->setText(message);
            gpWarnBox->exec();
        }
    }
    bool commitAndSave() override
    {
        page.accept();
        if (page.saveRefused)
            return false;
        if (gpWPara && !gpWPara->SaveDatatoFile()) {
            qWarning("settings: the system parameters could not be saved");
            return false;
        }
        // Edits that leave no detection function on are not taken: the record in force (with the
        // language) is stored, but not the edits.
        return !gpWParaBak || SettingsCommit::AnyDetectionAlgorithm(*gpWParaBak);
    }
    void record(const QString& text) override
    {
        if (window)
            window->InsertRecord(text);
    }
    void flushAll() override
    {
        if (window)
            window->FLushAll();
    }
    void stopWatchdog() override { StopWTD(); }
    void stopCameras() override
    {
        if (!window)
            return;
        const CameraChannels channels = window->channels();
        for (int c = 0; c < numCamera && c < 8; ++c) {
            if (CameraChannel* ch = channels[c]) {
                ch->CameraStop();
                ch->CameraClose();
            }
        }
    }
    void exitProgram(int code) override { Exit(code); }
    QString findDisk() override { return FindAU(); }
    QString chooseFile(const QString& disk) override
    {
        QFileDialog dialog(&page, QStringLiteral("选择投影数据文件目录"), disk, QStringLiteral("更新包(*.[r,t]ar* *.zip)"));
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setViewMode(QFileDialog::List);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.resize(gShowW - 50, gShowH - 100);
        dialog.setFont(WizardParaWidget::QFont_Pix(QStringLiteral("wqy-microhei"), gShowW <= 800 ? 20 : 30));
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles().value(0);
    }
    bool chooseTime(QDateTime* chosen) override
    {
        ModifyTimeWidget box(&page);
        box.dateTimeEditor->ShowDateTime();
        if (box.exec() != QDialog::Accepted)
            return false;
        *chosen = QDateTime(box.dateTimeEditor->dateEditor()->date(), box.dateTimeEditor->timeEditor()->time());
        return true;
    }
    void runWaiting(const std::function<void()>& job) override
    {
        CComp_DiaWait wait(job, &page);
        wait.exec();
    }

private:
    WizardParaWidget& page;
    SettingsHost* window;
};

} // namespace

void WizardParaWidget::SlotParaGroupBackup()
{
    const QString name = groupNameEdit->text();
    if (gpNumCharPad)
        gpNumCharPad->HideUpdate();
    WindowHost host(*this, window);
    QStringList listed;
    for (int i = 0; i < groupList->count(); ++i)
        listed << groupList->itemText(i);
    const int index = MachineActions(host).backupGroup(name, listed);
    if (index < 0)
        return;
    ParaGroupUpdateList();
    const QSignalBlocker block(groupList);
    groupList->setCurrentIndex(index);
}

void WizardParaWidget::SlotParaGroupRestore()
{
    WindowHost host(*this, window);
    MachineActions(host).restoreGroup(groupList->currentText(), groupList->currentIndex());
}

void WizardParaWidget::SlotParaGroupDelete()
{
    WindowHost host(*this, window);
    // The list's change of item brings the next group's name into the name entry.
    if (MachineActions(host).deleteGroup(groupList->currentText()))
        groupList->removeItem(groupList->currentIndex());
}

void WizardParaWidget::SlotRestoreFactorySet()
{
    WindowHost host(*this, window);
    MachineActions(host).restoreFactorySet();
}

void WizardParaWidget::SlotUpdateApp()
{
    WindowHost host(*this, window);
    MachineActions(host).updateApp();
}

void WizardParaWidget::SlotExportData()
{
    WindowHost host(*this, window);
    MachineActions(host).exportData();
}

void WizardParaWidget::SlotShutDown()
{
    WindowHost host(*this, window);
    MachineActions(host).shutDown();
}

void WizardParaWidget::SlotChangeLan(int lan)
{
    // Filling the combo from gLan is no change.
    const ComboBox* languages = comboAt(SettingsFields::LanguageStore);
    if (!languages)
        return;
    WindowHost host(*this, window);
    MachineActions(host).changeLanguage(lan, languages->count());
}

void WizardParaWidget::SlotExit()
{
    WindowHost host(*this, window);
    MachineActions(host).exitProgram();
}

void WizardParaWidget::SlotModifyTime()
{
    WindowHost host(*this, window);
    MachineActions(host).modifyTime();
}

void WizardParaWidget::SlotCalibration()
{
    WindowHost host(*this, window);
    MachineActions(host).calibration();
}

void WizardParaWidget::SlotChangeShowMode()
{
    simpleDisplay = simpleDisplay ? 0 : 1;
    const bool simple = simpleDisplay == 1;
    if (ColorButton* mode = button(300))
        mode->setText(gaLanStr[simple ? 299 : 300][gLan]);
    for (ColorButton* b : pageBar)
        if (b)
            b->setVisible(!simple);
    if (ColorButton* reorder = button(396))
        reorder->setVisible(!simple);
    // Turned off, the factory widgets come back only while "Display factory param" is checked.
    const CheckBox* factory = check(254);
    const bool factoryShown = !simple && factory && factory->isChecked();
    if (EditBox* speed = box(244))
        speed->setVisible(factoryShown);
    for (int text : {337, 270, 271, 519, 621, 200, 196, 197, 198, 199, 390, 391, 520, 625, 397, 582, 583})
        if (CheckBox* c = check(text))
            c->setVisible(factoryShown);
    if (!simple)
        for (int text : {388, 617, 618})
            if (CheckBox* c = check(text))
                c->setVisible(factoryShown);
    update();
    if (window)
        window->mainScreen->update();
}

void WizardParaWidget::SlotToNetwork()
{
    // Touch keypads opened from the dialog take it as their parent while it is up.
    auto* dialog = new NetworkSettingDialog(nullptr);
    gpNetDialog = dialog;
    if (dialog->exec() == 1)
        dialog->slotUpdateRLY();
    if (PanelState::stopLongPress)
        PanelState::stopLongPress();
    if (window && window->httpApiServer)
        window->httpApiServer->updateLocalBaseInfo();
    // A closed dialog would go on sampling the cards every 500 ms: it goes with its close.
    dialog->deleteLater();
}

void WizardParaWidget::SlotToVerion()
{
    if (!window)
        return;
    VersionDownloadDialog::openFromVersionEntry(window->mainScreen, window->versionDialog, button(615));
}

void WizardParaWidget::SlotShowIOWidget()
{
    ioPage->show();
    ioPage->raise();
}

void WizardParaWidget::SlotShowCustomIONameWidget()
{
    // The terminal-name page is the main window's; its Confirm brings the settings back.
    if (!window)
        return;
    hide();
    window->showPage(SettingsHost::Page::IoNames, "show the terminal names");
}

int WizardParaWidget::GetoutSet()
{
    return pageCamera;
}
