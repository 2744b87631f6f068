// The machine-level actions reached through the settings window of a main window built offscreen
// on file cameras: power-off, the language stored with the parameters, a parameter-group backup
// from the name entry, the data export behind the wait dialog into the MOULDMON_USB_DIR folder,
// the simple display and the camera renumbering that ends in the power-off question.

#include "cycle/modalanswers.h"
#include "shell/mainscreenhost.h"
#include "testmain.h"

#include "app/globals.h"
#include "app/texttable.h"
#include "camera/filecamtest.h"
#include "network/httpapiserver.h"
#include "network/networksettingdialog.h"
#include "settings/settingsfields.h"
#include "settings/widgetchangecamera.h"
#include "settings/wizardparawidget.h"
#include "shell/screenpages.h"
#include "widgets/checkbox.h"
#include "widgets/choosebox.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"
#include "widgets/edit.h"
#include "widgets/editbox.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the machine-level actions of the settings window and checks what they leave behind: boxes
// shown, operation records, database rows, files and logged commands. Each test gets its main
// window from build(), which leaves the settings page open, and then works the page's widgets or
// slots directly. Where an action raises modal boxes, an answering object is created first,
// because the boxes open and close inside the click or slot call. Results are mostly read back
// from the host's scratch folder rather than from the window. Expected texts come from text(),
// which follows the global gLan at the moment of the call.
QString text(int id)
{
    return gaLanStr[id][gLan];
}

// Answers every question with yes (or no) and confirms every message; keeps their texts.
using Answers = BoxAnswers;

class SettingsMachine : public MainScreenTest<>
{
protected:
    // Cameras and parameters are written before host.build(), so the window starts from them. The
    // checks are EXPECT, not ASSERT, because a gtest ASSERT can only be used in a function
    // returning void.
    RaVuZurovi* build(int cameras)
    {
        EXPECT_TRUE(host.writeCameras(cameras, QSize(320, 240)));
        EXPECT_TRUE(host.editParams([&](WizardPara& p) {
            p.isPswUsed = 0;
            for (int c = 0; c < 8; ++c)
                p.exposeTime[c] = 30;
            // Set inside the edit because the language is stored with the parameters; 1 makes
            // text() give the English texts.
            gLan = 1;
        }));
        RaVuZurovi* w = host.build();
        w->show();
        w->SlotSystemPara();
        EXPECT_TRUE(w->settingsPage->isVisible());
        return w;
    }

    // One logged command per line. SkipEmptyParts drops the piece after the last newline, so a log
    // holding one command compares equal to a one-element list.
    QStringList commands() const
    {
        return QString::fromUtf8(readFile(host.dir.file("commands.log"))).split('\n', Qt::SkipEmptyParts);
    }
    QStringList records() const { return recordTexts(host.dir.file("RECORD.db")); }
};

TEST_F(SettingsMachine, ShutDownCommitsRecordsAndReboots)
{
    RaVuZurovi* w = build(1);
    Answers answers;
    QTest::mouseClick(w->settingsPage->button(209), Qt::LeftButton);
    // Comparing the whole list fixes the order too: 291 is asked first, then 293.
    EXPECT_EQ(answers.questions, QStringList({text(291), text(293)}));
    EXPECT_TRUE(records().contains(text(292)));
    // The filter keeps only commands that start with "reboot" or "init", so other logged commands
    // do not matter, while a second reboot or an init call would fail the test.
    EXPECT_EQ(commands().filter(QRegularExpression("^(reboot|init)")), QStringList({"reboot"}));
}

TEST_F(SettingsMachine, ALanguageChangeIsStoredInSystem2AndReboots)
{
    RaVuZurovi* w = build(1);
    Answers answers;
    ComboBox* languages = w->settingsPage->comboAt(SettingsFields::LanguageStore);
    ASSERT_NE(languages, nullptr);
    // The question, the record and the reboot all happen inside this call, so the answers must
    // already be in place.
    languages->setCurrentIndex(3);
    EXPECT_EQ(gLan, 3);
    // The box was raised while English was in force, but gLan is now 3. text(318) would look up
    // the new language, hence the fixed index 1 here and for the record.
    EXPECT_EQ(answers.questions.value(0), gaLanStr[318][1]);
    EXPECT_TRUE(records().contains(gaLanStr[319][1]));
    EXPECT_TRUE(commands().contains("reboot"));
    QStringList system2;
    withDatabase(host.dir.file("PARAM.db"), [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (q.exec("SELECT value FROM sysparam WHERE name='system2'") && q.next())
            system2 = q.value(0).toString().split(' ');
        return true;
    });
    // value(12) gives an empty string if the row was not read or is too short, so the comparison
    // fails instead of reading out of range.
    EXPECT_EQ(system2.value(12), "3");
    // gLan is global to the process; it is put back so that the change does not outlive this test.
    gLan = 1;
}

TEST_F(SettingsMachine, ABackupFromTheNameEntryBecomesTheSelectedCurrentGroup)
{
    RaVuZurovi* w = build(2);
    WizardParaWidget* s = w->settingsPage;
    Answers answers;
    s->groupNameEdit->setText("mould-7");
    s->SlotParaGroupBackup();
    EXPECT_EQ(answers.questions.value(0), text(283));
    EXPECT_TRUE(QFile::exists(host.dir.file("paraGroup/mould-7/PARAM.db")));
    EXPECT_EQ(s->groupList->currentText(), "mould-7");
    // The selected group is held in three places that must agree: the list's index, paraGroup in
    // the live record and the number in sysadd.txt.
    EXPECT_EQ(gpWPara->paraGroup, s->groupList->currentIndex());
    EXPECT_EQ(readFile(host.dir.file("sysadd.txt")).trimmed(), QByteArray::number(s->groupList->currentIndex()));

    // A refused name: our message, nothing stored.
    s->groupNameEdit->setText("../x");
    s->SlotParaGroupBackup();
    EXPECT_EQ(answers.messages.last(), text(690));
    // Taken as a folder under paraGroup, "../x" would land at "x" in the scratch folder itself, so
    // that is where a stray group would show.
    EXPECT_FALSE(QFileInfo::exists(host.dir.file("x")));

    // Deleting the selected group removes it from the disk and the list.
    s->SlotParaGroupDelete();
    EXPECT_FALSE(QFileInfo::exists(host.dir.file("paraGroup/mould-7")));
    EXPECT_EQ(s->groupList->findText("mould-7"), -1);
}

TEST_F(SettingsMachine, DeletingAGroupBringsTheNextGroupsNameIntoTheEntry)
{
    // Both groups exist before build(), so the list is filled with them when the window starts.
    ASSERT_TRUE(writeFile(host.dir.file("paraGroup/alpha/PARAM.db"), "a"));
    ASSERT_TRUE(writeFile(host.dir.file("paraGroup/beta/PARAM.db"), "b"));
    RaVuZurovi* w = build(1);
    WizardParaWidget* s = w->settingsPage;
    ASSERT_EQ(s->groupList->count(), 2);
    // Going to 1 first makes the step back to 0 a real change of selection, whichever entry was
    // selected at the start.
    s->groupList->setCurrentIndex(1);
    s->groupList->setCurrentIndex(0);
    ASSERT_EQ(s->groupNameEdit->text(), "alpha");
    Answers answers;
    s->SlotParaGroupDelete();
    EXPECT_EQ(answers.questions, QStringList{text(287)});
    EXPECT_FALSE(QFileInfo::exists(host.dir.file("paraGroup/alpha")));
    EXPECT_EQ(s->groupList->count(), 1);
    // "beta" moves up from index 1 to 0, so the index can stay the same while the group behind it
    // changes; the entry must follow all the same.
    EXPECT_EQ(s->groupNameEdit->text(), "beta");
}

TEST_F(SettingsMachine, NoBackupWhenTheParametersCannotBeSaved)
{
    RaVuZurovi* w = build(1);
    WizardParaWidget* s = w->settingsPage;
    // The trigger makes any UPDATE on sysparam fail. It is created after build(), so it cannot
    // disturb the window's start.
    ASSERT_TRUE(withDatabase(host.dir.file("PARAM.db"), [](QSqlDatabase& db) {
        return QSqlQuery(db).exec("CREATE TRIGGER refuse BEFORE UPDATE ON sysparam "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }));
    // Nothing edited: the save of the live record is refused.
    {
        // A fresh Answers in each block keeps the texts of the two backup attempts apart.
        Answers answers;
        s->groupNameEdit->setText("mould-8");
        s->SlotParaGroupBackup();
        EXPECT_EQ(answers.questions, QStringList{text(283)});
        EXPECT_EQ(answers.messages, QStringList{text(723)});
    }
    EXPECT_FALSE(QFileInfo::exists(host.dir.file("paraGroup/mould-8")));
    // An edit the commit cannot save.
    s->box(161)->setValue(s->box(161)->value() + 5);
    {
        Answers answers;
        s->SlotParaGroupBackup();
        // With an unsaved edit the backup also runs the commit, which adds its question 234 and
        // its failure message 676 before the backup's own 723.
        EXPECT_EQ(answers.questions, (QStringList{text(283), text(234)}));
        EXPECT_EQ(answers.messages, (QStringList{text(676), text(723)}));
    }
    EXPECT_FALSE(QFileInfo::exists(host.dir.file("paraGroup/mould-8")));
    EXPECT_EQ(s->groupList->findText("mould-8"), -1);
}

// With every detection function switched off the edits are not taken: no group of the old values.
TEST_F(SettingsMachine, NoBackupWhenTheEditsAreRefused)
{
    RaVuZurovi* w = build(1);
    WizardParaWidget* s = w->settingsPage;
    for (int t : {196, 197, 390, 391, 520, 625, 397})
        s->check(t)->setChecked(false);
    Answers answers;
    s->groupNameEdit->setText("mould-9");
    s->SlotParaGroupBackup();
    EXPECT_EQ(answers.questions, QStringList{text(283)});
    // The refusal 232 comes before the commit could ask 234, so only the backup question was
    // recorded above.
    EXPECT_EQ(answers.messages, (QStringList{text(232), text(723)}));
    EXPECT_FALSE(QFileInfo::exists(host.dir.file("paraGroup/mould-9")));
    EXPECT_EQ(s->groupList->findText("mould-9"), -1);
}

TEST_F(SettingsMachine, ExportLandsInTheUsbFolderWhileTheWindowKeepsRunning)
{
    ScratchDir usb;
    QDir::setCurrent(host.dir.path());
    ScopedEnv disk("MOULDMON_USB_DIR", usb.path().toUtf8());
    RaVuZurovi* w = build(1);
    ASSERT_TRUE(writeFile(host.dir.file("originalimage/cammer11/frame.bmp"), "raw"));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // The test runs no event loop of its own, so the timer can only fire if SlotExportData() keeps
    // events going before it returns.
    timer.start(10);
    Answers answers;
    w->settingsPage->SlotExportData();
    EXPECT_EQ(answers.questions, QStringList({text(324)}));
    EXPECT_EQ(answers.messages, QStringList({text(147)}));
    const QStringList folders = QDir(usb.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The export's folder name is not fixed, so the single new folder is taken, and the data is
    // expected below it under the scratch folder's own name.
    ASSERT_EQ(folders.size(), 1);
    const QString copy = usb.file(folders.first() + "/" + QFileInfo(host.dir.path()).fileName());
    // The databases as SQLite copies them: the same content.
    EXPECT_FALSE(databaseContent(host.dir.file("PARAM.db")).isEmpty());
    EXPECT_EQ(databaseContent(copy + "/PARAM.db"), databaseContent(host.dir.file("PARAM.db")));
    EXPECT_EQ(readFile(copy + "/originalimage/cammer11/frame.bmp"), "raw");
    // The raw images are moved, not just copied. This holds whether the emptied folder stays or is
    // removed.
    EXPECT_TRUE(QDir(host.dir.file("originalimage/cammer11")).isEmpty());
    // The GUI thread's timers ran while the copy was made.
    EXPECT_GT(ticks, 0);
}

TEST_F(SettingsMachine, NetworkParamRunsTheNetworkDialogAndRereadsTheDeviceName)
{
    ScratchDir root;
    ScopedEnv sysroot("MOULDMON_SYSROOT", root.path().toUtf8());
    QDir::setCurrent(host.dir.path());
    RaVuZurovi* w = build(1);
    ASSERT_TRUE(w->httpApiServer);
    // Written after build(), so the server can only get "press-12" by reading the file again once
    // the dialog has closed.
    ASSERT_TRUE(writeFile(host.dir.file("vez_net/config.json"), R"({"devicename": "press-12", "serveraddr": "192.168.1.9"})"));

    QPointer<NetworkSettingDialog> shown;
    int dialogs = 0;
    bool keypadParent = false;
    ModalAnswers answers([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<NetworkSettingDialog*>(modal)) {
            shown = dialog;
            ++dialogs;
            // Noted while the dialog is open, because the pointer is cleared again afterwards.
            keypadParent = gpNetDialog == dialog;
            // The dialog is left by rejecting it, so the name must be read again even without a
            // confirmation.
            dialog->reject();
        } else if (qobject_cast<WarnBox*>(modal)) {
            EXPECT_TRUE(answerOnScreen(modal, true));
        }
    });
    QTest::mouseClick(w->settingsPage->pageButton(2), Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(keypadParent);
    EXPECT_EQ(w->httpApiServer->deviceName, "press-12");
    // The closed dialog goes, and with it its card sampling; keypads no longer take it as parent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(gpNetDialog, nullptr);
}

TEST_F(SettingsMachine, SimpleDisplayHidesThePageBarAndTheReorderingButton)
{
    RaVuZurovi* w = build(1);
    WizardParaWidget* s = w->settingsPage;
    s->SlotToCamera();
    ColorButton* mode = s->button(300);
    ASSERT_NE(mode, nullptr);
    QTest::mouseClick(mode, Qt::LeftButton);
    EXPECT_EQ(s->simpleDisplay, 1);
    // The caption switches between texts 299 and 300, while the button is still looked up as 300.
    EXPECT_EQ(mode->text(), text(299));
    EXPECT_FALSE(s->pageButton(5)->isVisible());
    EXPECT_FALSE(s->button(396)->isVisible());
    QTest::mouseClick(mode, Qt::LeftButton);
    EXPECT_EQ(s->simpleDisplay, 0);
    EXPECT_EQ(mode->text(), text(300));
    EXPECT_TRUE(s->pageButton(5)->isVisible());
    EXPECT_TRUE(s->button(396)->isVisible());
}

TEST_F(SettingsMachine, RenumberingStoresTheOrderAndAsksToPowerOff)
{
    RaVuZurovi* w = build(2);
    WizardParaWidget* s = w->settingsPage;
    s->SlotToCamera();
    QTest::mouseClick(s->button(396), Qt::LeftButton);
    EXPECT_FALSE(s->isVisible());
    WidgetChangeCamera* page = w->cameraRenumberPage;
    ASSERT_TRUE(page->isVisible());
    // Both positions are changed, so the two cameras swap and no position is used twice.
    page->positionCombos[0]->setCurrentIndex(1);
    page->positionCombos[1]->setCurrentIndex(0);
    // Power-off is answered no, which shows that the order is stored regardless of the answer.
    Answers answers(false);
    QTest::mouseClick(page->confirmButton, Qt::LeftButton);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(answers.questions, QStringList({text(291)}));
    // readSnDb() is given no path, so the working folder is set to the scratch folder first.
    QDir::setCurrent(host.dir.path());
    EXPECT_EQ(readSnDb().mid(0, 2), QStringList({"FILECAM-0002", "FILECAM-0001"}));
    EXPECT_TRUE(commands().filter("reboot").isEmpty());
}

} // namespace

int main(int argc, char** argv)
{
    // The tests create widgets, so they need a QApplication.
    return runProgramTests<QApplication>(argc, argv);
}
