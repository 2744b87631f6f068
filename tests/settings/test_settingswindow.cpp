// The settings window in a main window built offscreen on file cameras: opening it, the pages and
// their login guards, filling from the edit copy, Confirm (question, operation record, PARAM.db,
// machine-type derivation, refusals and a save the database refuses), the password, the counter
// reset, the camera page's live adjustments and the operation-record page.

#include "cycle/modalanswers.h"
#include "shell/mainscreenhost.h"

#include "app/globals.h"
#include "app/servicecode.h"
#include "app/startup.h"
#include "app/texttable.h"
#include "channel/camerainterface.h"
#include "camera/cammerwidget.h"
#include "settings/customionamewidget.h"
#include "settings/iowidget.h"
#include "settings/settingsfields.h"
#include "settings/wizardparawidget.h"
#include "shell/indexbutton.h"
#include "shell/screenpages.h"
#include "testmain.h"
#include "vision/cammersingleton.h"
#include "widgets/checkbox.h"
#include "widgets/checkbox.h"
#include "widgets/colorbutton.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"
#include "widgets/combobox.h"
#include "widgets/edit.h"
#include "widgets/edit.h"
#include "widgets/editbox.h"
#include "widgets/editbox.h"
#include "widgets/numberinput.h"
#include "widgets/numberinput.h"
#include "widgets/textfit.h"
#include "widgets/toolkitfont.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QJsonObject>
#include <QListWidget>
#include <QScrollBar>
#include <QSettings>
#include <QSqlTableModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString text(int id)
{
    return gaLanStr[id][gLan];
}

// The values of a row of sysparam in a PARAM.db.
QStringList paramRow(const QString& file, const QString& name)
{
    return nameValueRow(file, "sysparam", name);
}

// Runs statements on a database file.
bool execOn(const QString& file, const QStringList& statements)
{
    return withDatabase(file, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        for (const QString& s : statements)
            if (!q.exec(s))
                return false;
        return true;
    });
}

// Answers the boxes of the settings: questions by yes (or no), messages by their confirm button,
// the login box with the service code (or cancelled); keeps every text shown.
class Boxes : public BoxAnswers
{
public:
    explicit Boxes(bool yes = true, bool serviceLogin = true)
        : BoxAnswers(yes, [serviceLogin](PasswordBox* box) {
              if (!serviceLogin)
                  return QString();
              const QDateTime now(QDate(2025, 3, 4), QTime(10, 0));
              box->setClock([now] { return now; });
              return serviceCode(gpWPara->isPswUsed, now);
          })
    {
    }
};

// A camera object that answers the settings query with fixed values and counts what it is sent.
class ProbeCamera : public CameraInterface
{
public:
    QJsonObject getSettings(int) override { return reply; }
    void setExposure(int v) override { exposures << v; }
    void setGain(int v) override { gains << v; }
    void setHMirror(bool on) override { hMirror = on; }
    void setVMirror(bool on) override { vMirror = on; }
    void setWDR(bool on) override { wdr = on; }
    QJsonObject reply;
    QList<int> exposures;
    QList<int> gains;
    // What the camera was last told; -1 while it was told nothing.
    int hMirror = -1;
    int vMirror = -1;
    int wdr = -1;
};

// Presses what an operator's finger at the centre of `target` presses; fails when something
// else lies there.
void pressAtCentre(QWidget* target)
{
    const QPoint centre = target->mapToGlobal(target->rect().center());
    QWidget* under = QApplication::widgetAt(centre);
    ASSERT_EQ(under, target);
    QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFromGlobal(centre));
}

class SettingsWindow : public MainScreenTest<>
{
protected:
    RaVuZurovi* build(int cameras, const std::function<void(WizardPara&)>& params = {})
    {
        EXPECT_TRUE(host.writeCameras(cameras, QSize(320, 240)));
        EXPECT_TRUE(host.editParams([&](WizardPara& p) {
            p.isPswUsed = 0;
            for (int c = 0; c < 8; ++c)
                p.exposeTime[c] = 30;  // the start values have 0, below the box's range
            gLan = 1;                  // English texts, stored with the parameters
            if (params)
                params(p);
        }));
        RaVuZurovi* w = host.build();
        w->show();
        QApplication::setActiveWindow(w);
        return w;
    }

    // Opens the settings as the side bar's button does.
    WizardParaWidget* open(RaVuZurovi* w)
    {
        w->SlotSystemPara();
        EXPECT_TRUE(w->settingsPage->isVisible());
        return w->settingsPage;
    }

    QString paramDb() const { return host.dir.file("PARAM.db"); }

    // The record page shows today's entries, latest first.
    void expectToday(WizardParaWidget* s)
    {
        QSqlTableModel* m = s->recordModel;
        while (m->canFetchMore())
            m->fetchMore();
        ASSERT_EQ(m->rowCount(), records().size());
        for (int r = 1; r < m->rowCount(); ++r)
            EXPECT_GE(m->data(m->index(r - 1, 0)).toString(), m->data(m->index(r, 0)).toString());
        EXPECT_TRUE(records().contains(m->data(m->index(0, 2)).toString()));
    }
    QStringList records() const { return recordTexts(host.dir.file("RECORD.db")); }

    // Confirm on a window where nothing changed: no question, no entry, and the window closes.
    void expectQuietConfirm(WizardParaWidget* s)
    {
        const int entries = records().size();
        Boxes boxes;
        s->pageButton(5)->click();
        EXPECT_TRUE(boxes.questions.isEmpty());
        EXPECT_FALSE(s->isVisible());
        EXPECT_EQ(records().size(), entries);
    }
};

// ---------------------------------------------------------------- window and pages

TEST_F(SettingsWindow, OpensFromTheSideBarCentredOnTheSystemPageOverTheFirstCamera)
{
    RaVuZurovi* w = build(3);
    ASSERT_NE(w->settingsPage, nullptr);
    EXPECT_FALSE(w->settingsPage->isVisible());
    EXPECT_EQ(w->settingsPage->parentWidget(), w);
    EXPECT_EQ(w->mouldMachine().state().currentCamera, 3);  // the grid
    QTest::mouseClick(w->cameraViews[1], Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    w->mouldMachine().state().currentCamera = 3;
    w->ChangeCammer();
    ASSERT_TRUE(w->sideBar->isVisible());

    gpWParaBak->trigInDelay[0] = 77;  // stale edit copy from an earlier visit
    QTest::mouseClick(w->sideBar->systemParaButton, Qt::LeftButton);
    WizardParaWidget* s = w->settingsPage;
    ASSERT_TRUE(s->isVisible());
    EXPECT_TRUE(ScreenPages::visible(*w, ScreenPages::Settings));
    EXPECT_EQ(s->geometry(), QRect(gShowW / 2 - 900, gShowH / 2 - 475, 1800, 950));
    EXPECT_FALSE(w->sideBar->isVisible());
    EXPECT_EQ(s->currentPage, 0);
    // The edit copy is the live record again, and the grid gave way to the first camera.
    EXPECT_TRUE(*gpWParaBak == *gpWPara);
    EXPECT_EQ(w->mouldMachine().state().currentCamera, 0);
    EXPECT_EQ(s->pageCamera, 0);
    EXPECT_TRUE(s->box(161)->isVisible());
    EXPECT_FALSE(s->box(164)->isVisible());
    for (int k = 0; k < SettingsFields::kPageBarButtons; ++k)
        EXPECT_TRUE(s->pageButton(k)->isVisible());
    // The cameras take their settings from the edit copy while the window shows.
    gpWParaBak->exposeTime[0] = 42;
    w->cameraViews[0]->SetExposeTime();
    EXPECT_EQ(w->cameraViews[0]->channel().cameraObject->getSettings(0).value("ExposureTime").toDouble(), 42.0);
}

TEST_F(SettingsWindow, ServicePagesAskForTheServiceLoginAndARefusalKeepsThePage)
{
    RaVuZurovi* w = build(1, [](WizardPara& p) {
        p.isPswUsed = 1;
        p.setPasswordText("2468");
    });
    w->loginLevel = 1;  // operator
    WizardParaWidget* s = open(w);

    // The current page's button asks nothing and changes nothing.
    {
        Boxes boxes;
        s->pageButton(0)->click();
        EXPECT_EQ(boxes.logins, 0);
    }
    s->pageButton(1)->click();
    EXPECT_EQ(s->currentPage, 1);
    EXPECT_TRUE(s->box(164)->isVisible());
    // An operator asks for "Input output": the login box comes; cancelled, the page stays.
    {
        Boxes boxes(true, false);
        s->pageButton(3)->click();
        EXPECT_EQ(boxes.logins, 1);
    }
    EXPECT_EQ(s->currentPage, 1);
    EXPECT_EQ(w->loginLevel, 1);
    // With the service code the I/O page opens, and the advanced page needs no second login.
    {
        Boxes boxes;
        s->pageButton(3)->click();
        EXPECT_EQ(boxes.logins, 1);
        EXPECT_EQ(s->currentPage, 3);
        s->pageButton(4)->click();
        EXPECT_EQ(boxes.logins, 1);
        EXPECT_EQ(s->currentPage, 4);
        s->pageButton(3)->click();
        EXPECT_EQ(s->currentPage, 3);
    }
    EXPECT_EQ(w->loginLevel, 2);
    EXPECT_TRUE(s->comboAt(123)->isVisible());
    EXPECT_FALSE(s->box(161)->isVisible());

    // Confirm with nothing changed: no question, no entry; the service login ends; the next
    // opening starts on the system page and asks no login.
    expectQuietConfirm(s);
    EXPECT_EQ(w->loginLevel, 1);
    {
        Boxes boxes;
        w->SlotSystemPara();
        EXPECT_EQ(boxes.logins, 0);
    }
    EXPECT_EQ(s->currentPage, 0);
    EXPECT_TRUE(s->isVisible());
}

TEST_F(SettingsWindow, IOCheckAndTerminalNamePagesOpenFromTheWindowAndLeadBack)
{
    RaVuZurovi* w = build(1);
    WizardParaWidget* s = open(w);
    Boxes boxes;
    // The I/O check page is the window's own, built hidden; the terminal-name page works on it.
    IOWidget* io = IOWidget::Find(w);
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->parentWidget(), s);
    EXPECT_FALSE(io->isVisible());
    EXPECT_EQ(w->ioNamePage->ioWidget(), io);

    s->SlotShowIOWidget();
    EXPECT_TRUE(io->isVisible());
    io->confirmButton()->click();
    EXPECT_FALSE(io->isVisible());
    EXPECT_TRUE(s->isVisible());

    s->SlotShowCustomIONameWidget();
    EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(ScreenPages::visible(*w, ScreenPages::IoNames));
    w->ioNamePage->confirmButton()->click();
    EXPECT_FALSE(ScreenPages::visible(*w, ScreenPages::IoNames));
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->currentPage, 0);
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_F(SettingsWindow, FieldsShowTheEditCopyWithinTheirRangesAndByTheirShowConditions)
{
    RaVuZurovi* w = build(1, [](WizardPara& p) {
        p.screenOffTime = 10;
        p.adjustPlus[0] = 80;
        p.motionCorrect = 5;
        p.showFactory = 0;
        p.showAllParam = 0;
        p.inputTimeout = 0;
        p.trigInDelay[0] = 15;
    });
    // The load keeps these as they are stored (it only checks them for wild values).
    gpWPara->motionCorrect = 5;
    gpWPara->screenOffTime = 10;
    WizardParaWidget* s = open(w);
    EXPECT_EQ(s->box(161)->value(), 15);
    EXPECT_EQ(s->box(243)->value(), 30);
    EXPECT_EQ(s->box(165)->value(), 64);
    // Filling is no change: the box shows the gain clamped, the edit copy keeps the stored one.
    EXPECT_EQ(gpWParaBak->adjustPlus[0], 80);
    EXPECT_EQ(s->box(336)->value(), 0);
    EXPECT_TRUE(s->check(176)->isChecked());
    // Screen-off 0 (never) stays 0.
    s->box(243)->setValue(0);
    EXPECT_EQ(s->box(243)->value(), 0);

    // Factory widgets follow "Display factory param" at the next page switch, without Confirm.
    s->pageButton(1)->click();
    EXPECT_TRUE(s->box(164)->isVisible());
    EXPECT_FALSE(s->box(241)->isVisible());
    EXPECT_FALSE(s->check(200)->isVisible());
    w->loginLevel = 2;
    s->pageButton(4)->click();
    ASSERT_TRUE(s->check(254)->isVisible());
    s->check(254)->setChecked(true);
    s->pageButton(1)->click();
    EXPECT_TRUE(s->box(241)->isVisible());
    EXPECT_TRUE(s->check(397)->isVisible());
    EXPECT_TRUE(s->check(200)->isVisible());
    // "Display all the parameters" hides the filter-size and area boxes of the system page.
    s->check(200)->setChecked(true);
    s->pageButton(0)->click();
    EXPECT_FALSE(s->box(22)->isVisible());
    s->check(200)->setChecked(false);
    s->pageButton(1)->click();
    s->pageButton(0)->click();
    EXPECT_TRUE(s->box(22)->isVisible());
    EXPECT_TRUE(s->box(24)->isVisible());

    // The mould selection follows the machine type at once.
    s->pageButton(3)->click();
    ASSERT_EQ(s->currentPage, 3);
    ComboBox* type = s->comboAt(167);
    ComboBox* mould = s->comboAt(168);
    EXPECT_FALSE(mould->isVisible());
    type->setCurrentIndex(2);
    EXPECT_TRUE(mould->isVisible());
    type->setCurrentIndex(1);
    EXPECT_TRUE(mould->isVisible());
    type->setCurrentIndex(0);
    EXPECT_FALSE(mould->isVisible());

    // Confirm stores the value set and "Motion correcte" as 0; the untouched gain stays.
    {
        Boxes boxes;
        s->accept();
    }
    EXPECT_EQ(gpWPara->screenOffTime, 0);
    EXPECT_EQ(gpWPara->adjustPlus[0], 80);
    EXPECT_EQ(gpWPara->motionCorrect, 0);
}

// ---------------------------------------------------------------- Confirm

TEST_F(SettingsWindow, ProcDelayFromOnePointFiveToTwoIsSavedAndRecorded)
{
    RaVuZurovi* w = build(1, [](WizardPara& p) { p.trigInDelay[0] = 15; });
    ASSERT_EQ(paramRow(paramDb(), "trigInDelay").value(0), "15");
    WizardParaWidget* s = open(w);
    w->loginLevel = 2;
    EditBox* proc = s->box(161);
    ASSERT_EQ(proc->value(), 15);
    proc->plusFiveButton()->click();  // + 0.5 s
    EXPECT_EQ(proc->value(), 20);
    EXPECT_EQ(gpWPara->trigInDelay[0], 15);  // nothing reaches the live record before Confirm

    Boxes boxes;
    s->pageButton(5)->click();
    EXPECT_EQ(boxes.questions, QStringList{text(234)});
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(gpWPara->trigInDelay[0], 20);
    EXPECT_TRUE(*gpWPara == *gpWParaBak);
    EXPECT_EQ(paramRow(paramDb(), "trigInDelay").value(0), "20");
    // Text 236 with "Prod", the stored tenths and no blank between %1 and "is".
    const QString entry = text(235) + text(236).arg(text(263), "15", "20");
    EXPECT_EQ(records().last(), entry);
    EXPECT_EQ(entry, "Modify the system parameters, The time delay for detection Prodis changed from 15 to 20");
    // The service login ended with the visit, before the entry was written.
    EXPECT_EQ(w->loginLevel, 0);
}

TEST_F(SettingsWindow, AllDetectionFunctionsOffIsRefusedAndNothingIsSaved)
{
    RaVuZurovi* w = build(1, [](WizardPara& p) {
        p.defectOn = 1;
        p.trigInDelay[1] = 10;
    });
    const QStringList before = paramRow(paramDb(), "system3");
    const WizardPara live = *gpWPara;
    const int entries = records().size();
    WizardParaWidget* s = open(w);
    s->check(254)->setChecked(true);
    s->box(162)->setValue(30);
    for (int t : {196, 197, 390, 391, 520, 625, 397})
        s->check(t)->setChecked(false);

    Boxes boxes;
    s->accept();
    EXPECT_EQ(boxes.messages, QStringList{text(232)});
    EXPECT_TRUE(boxes.questions.isEmpty());
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(*gpWPara == live);
    EXPECT_EQ(paramRow(paramDb(), "system3"), before);
    EXPECT_EQ(paramRow(paramDb(), "trigInDelay").value(1), "10");
    EXPECT_EQ(records().size(), entries);
    // The edit copy keeps what the pages showed.
    EXPECT_EQ(gpWParaBak->defectOn, 0);
    EXPECT_EQ(gpWParaBak->trigInDelay[1], 30);
}

TEST_F(SettingsWindow, WhiteAreaAloneShowsAllParametersAndTheRecordListsBoth)
{
    RaVuZurovi* w = build(1, [](WizardPara& p) {
        p.defectOn = 1;
        p.showAllParam = 0;
        p.whiteAreaOn = 0;
    });
    WizardParaWidget* s = open(w);
    s->check(196)->setChecked(false);
    s->check(391)->setChecked(true);
    Boxes boxes;
    s->accept();
    EXPECT_EQ(gpWPara->whiteAreaOn, 1);
    EXPECT_EQ(gpWPara->showAllParam, 1);
    EXPECT_EQ(records().last(), text(235) + text(240).arg(text(196)) + text(251) + text(240).arg(text(200))
                                    + text(250) + text(240).arg(text(391)) + text(250));
}

TEST_F(SettingsWindow, AnsweringNoPutsTheLiveValuesBackIntoTheEditCopyAndTheCameras)
{
    RaVuZurovi* w = build(2, [](WizardPara& p) {
        p.exposeTime[0] = 30;
        p.exposeTime[1] = 40;
        p.hMirror[0] = 0;
    });
    WizardParaWidget* s = open(w);
    s->pageButton(1)->click();
    s->box(164)->setValue(55);
    CameraInterface* camera0 = w->cameraViews[0]->channel().cameraObject;
    EXPECT_EQ(camera0->getSettings(0).value("ExposureTime").toDouble(), 55.0);
    const int entries = records().size();

    Boxes boxes(false);
    s->accept();
    EXPECT_EQ(boxes.questions, QStringList{text(234)});
    EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(*gpWParaBak == *gpWPara);
    EXPECT_EQ(gpWPara->exposeTime[0], 30);
    EXPECT_EQ(camera0->getSettings(0).value("ExposureTime").toDouble(), 30.0);
    EXPECT_EQ(records().size(), entries);
    EXPECT_EQ(paramRow(paramDb(), "exposeTime").value(0), "30");
}

TEST_F(SettingsWindow, AnsweringNoSendsTheLiveMirrorsAndShadingBackToTheCameras)
{
    RaVuZurovi* w = build(2, [](WizardPara& p) {
        p.hMirror[0] = p.vMirror[0] = p.hMirror[1] = 0;
        p.vMirror[1] = 1;
        p.autoShading = 1;
        p.showFactory = 1;
    });
    WizardParaWidget* s = open(w);
    s->pageButton(1)->click();
    ProbeCamera probe[2];
    CameraInterface* own[2] = {w->cameraViews[0]->channel().cameraObject, w->cameraViews[1]->channel().cameraObject};
    for (int c = 0; c < 2; ++c)
        w->cameraViews[c]->channel().cameraObject = &probe[c];
    // Camera 1 mirrored both ways, automatic shading off for every camera (its box lies beyond
    // the test screen's 600 lines: switched through the box itself).
    pressAtCentre(s->check(617));
    pressAtCentre(s->check(618));
    s->check(388)->setChecked(false);
    EXPECT_EQ(probe[0].hMirror, 1);
    EXPECT_EQ(probe[0].vMirror, 1);
    EXPECT_EQ(probe[0].wdr, 0);
    EXPECT_EQ(probe[1].wdr, 0);
    EXPECT_EQ(probe[1].vMirror, -1);

    Boxes boxes(false);
    s->accept();
    for (int c = 0; c < 2; ++c)
        w->cameraViews[c]->channel().cameraObject = own[c];
    EXPECT_EQ(boxes.questions, QStringList{text(234)});
    EXPECT_TRUE(*gpWParaBak == *gpWPara);
    EXPECT_EQ(probe[0].hMirror, 0);
    EXPECT_EQ(probe[0].vMirror, 0);
    EXPECT_EQ(probe[0].wdr, 1);
    EXPECT_EQ(probe[1].wdr, 1);
    // Camera 2's mirrors were not changed: it is not told them again.
    EXPECT_EQ(probe[1].hMirror, -1);
    EXPECT_EQ(probe[1].vMirror, -1);
}

// A fresh installation stores exposure 0, below the box's range 1..100: the box shows 1, but
// opening the window, going through the camera page of each camera and confirming changes
// nothing, records nothing and asks nothing; the stored 0 stays.
TEST_F(SettingsWindow, AnUntouchedWindowConfirmsWithoutAQuestionAndKeepsTheStoredExposure)
{
    RaVuZurovi* w = build(2, [](WizardPara& p) {
        for (int c = 0; c < 8; ++c)
            p.exposeTime[c] = 0;
    });
    WizardParaWidget* s = open(w);
    s->pageButton(1)->click();
    EXPECT_EQ(s->box(164)->value(), 1);
    s->button(163)->click();  // the next camera
    EXPECT_EQ(s->pageCamera, 1);
    EXPECT_EQ(s->box(164)->value(), 1);
    EXPECT_EQ(gpWParaBak->exposeTime[0], 0);
    EXPECT_EQ(gpWParaBak->exposeTime[1], 0);
    expectQuietConfirm(s);
    EXPECT_EQ(gpWPara->exposeTime[0], 0);
    EXPECT_EQ(paramRow(paramDb(), "exposeTime").mid(0, 2), (QStringList{"0", "0"}));
}

// The same for a box of the system page: a stored repeat count above the box's range shows clamped
// and stays as stored; moving the box stores what it shows.
TEST_F(SettingsWindow, AnUntouchedBoxKeepsAStoredValueItShowsClamped)
{
    RaVuZurovi* w = build(1, [](WizardPara& p) { p.reMoldTimes = 50; });
    ASSERT_EQ(gpWPara->reMoldTimes, 50);
    WizardParaWidget* s = open(w);
    EXPECT_EQ(s->box(167)->value(), 10);
    expectQuietConfirm(s);
    EXPECT_EQ(gpWPara->reMoldTimes, 50);

    s = open(w);
    s->box(167)->setValue(8);
    Boxes boxes;
    s->pageButton(5)->click();
    EXPECT_EQ(boxes.questions, QStringList{text(234)});
    EXPECT_EQ(gpWPara->reMoldTimes, 8);
}

// Machine type, mould selection, "Enable detection prod" and "Semiauto" as set on the pages,
// and what the live record and the main window hold after the commit.
struct MachineTypeCase {
    int type;
    int mould;
    int prod;
    int semi;
    int d86, d87, d88, d89;
    int trig49, trig50;
    int stage;  // -1: kept as it was
};

TEST_F(SettingsWindow, MachineTypeChangeDerivesThePointsAndTriggersOfEveryType)
{
    const MachineTypeCase cases[] = {
        {0, 0, 1, 0, 1, 1, -1, -1, 0, 0, -1},       {0, 2, 0, 1, 0, 1, -1, -1, 0, 2, -1},
        {1, 0, 1, 0, 1, 1, 0, 0, 0, 2, 1},          {1, 0, 0, 1, 0, 1, 0, 0, 0, 2, 1},
        {1, 1, 1, 0, 0, 0, 1, 1, 0, 3, 0},          {1, 2, 1, 1, 1, 1, 1, 1, 0, 255, -1},
        {2, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1},          {2, 0, 1, 1, 1, 1, 0, 0, 0, 2, 1},
        {2, 1, 0, 0, 0, 0, 0, 1, 3, 3, 0},          {2, 1, 1, 1, 0, 0, 1, 1, 3, 2, 0},
        {2, 2, 1, 0, 1, 1, 1, 1, 255, 255, -1},     {2, 2, 0, 1, 0, 1, 0, 1, 255, 2, -1},
        {0, 1, 1, 1, 1, 1, -1, -1, 0, 2, -1},
    };
    RaVuZurovi* w = build(1, [](WizardPara& p) {
        p.machineType = 0;
        p.machineTypeSet = 0;
        p.defectOn = 1;
    });
    const int dNum = gDNum;
    for (const MachineTypeCase& c : cases) {
        SCOPED_TRACE(QString("type %1 mould %2 prod %3 semi %4").arg(c.type).arg(c.mould).arg(c.prod).arg(c.semi).toStdString());
        const int typeBefore = gpWPara->machineType;
        const int entries = records().size();
        w->mouldMachine().state().stageFlag = 7;
        WizardParaWidget* s = open(w);
        s->comboAt(167)->setCurrentIndex(c.type);
        s->comboAt(168)->setCurrentIndex(c.mould);
        s->check(175)->setChecked(c.prod != 0);
        s->check(174)->setChecked(c.semi != 0);
        Boxes boxes;
        s->accept();
        ASSERT_FALSE(s->isVisible());
        const WizardPara& p = *gpWPara;
        EXPECT_EQ(p.machineType, c.type);
        EXPECT_EQ(p.machineTypeSet, c.type);
        EXPECT_EQ(p.detectOn[0], c.d86);
        EXPECT_EQ(p.detectOn[1], c.d87);
        if (c.d88 >= 0) {
            EXPECT_EQ(p.detectOn[2], c.d88);
            EXPECT_EQ(p.detectOn[3], c.d89);
        }
        EXPECT_EQ(p.trigInput[0], c.trig49);
        EXPECT_EQ(p.trigInput[1], c.trig50);
        EXPECT_EQ(p.reserved254[0], 4);
        EXPECT_EQ(w->mouldMachine().state().stageFlag, c.stage < 0 ? 7 : c.stage);
        EXPECT_EQ(gDNum, dNum);  // until the next start
        // Int 167 is what the saved record carries as its machine type.
        EXPECT_EQ(paramRow(paramDb(), "numFailDetect").value(0), QString::number(c.type));
        EXPECT_EQ(paramRow(paramDb(), "numFailDetect").value(1), QString::number(c.mould));
        // A change of type asks for a restart and is named in no record entry.
        EXPECT_EQ(boxes.messages.contains(text(277)), typeBefore != c.type);
        if (records().size() > entries) {
            const QString last = records().last();
            for (int t : {384, 385, 386})
                EXPECT_FALSE(last.contains(text(t)));
        }
    }
}

TEST_F(SettingsWindow, ASaveTheDatabaseRefusesIsReportedAndNothingIsWrittenOrPutInForce)
{
    RaVuZurovi* w = build(1, [](WizardPara& p) {
        p.trigInDelay[0] = 15;
        p.okNgPulse = 0;
    });
    // The database refuses the row "system5", which is saved after "trigInDelay".
    ASSERT_TRUE(execOn(paramDb(), {"CREATE TRIGGER refuse BEFORE UPDATE ON sysparam WHEN old.name = 'system5' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"}));
    const WizardPara live = *gpWPara;
    const int stage = w->mouldMachine().state().stageFlag;
    const int entries = records().size();
    WizardParaWidget* s = open(w);
    s->box(161)->setValue(20);
    s->check(202)->setChecked(true);  // int 126, row "system5"
    {
        Boxes boxes;
        s->accept();
        EXPECT_EQ(boxes.questions, QStringList{text(234)});
        EXPECT_EQ(boxes.messages, QStringList{text(676)});
    }
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(*gpWPara == live);
    EXPECT_EQ(w->mouldMachine().state().stageFlag, stage);
    EXPECT_EQ(records().size(), entries);
    EXPECT_EQ(paramRow(paramDb(), "trigInDelay").value(0), "15");
    EXPECT_EQ(paramRow(paramDb(), "system5").value(8), "0");
    // Every language has the message.
    for (int lan = 0; lan < 4; ++lan)
        EXPECT_FALSE(gaLanStr[676][lan].isEmpty()) << lan;

    // Once the database takes it, the same Confirm saves and records.
    ASSERT_TRUE(execOn(paramDb(), {"DROP TRIGGER refuse"}));
    {
        Boxes boxes;
        s->accept();
        EXPECT_TRUE(boxes.messages.isEmpty());
    }
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(gpWPara->trigInDelay[0], 20);
    EXPECT_EQ(gpWPara->okNgPulse, 1);
    EXPECT_EQ(paramRow(paramDb(), "trigInDelay").value(0), "20");
    EXPECT_EQ(paramRow(paramDb(), "system5").value(8), "1");
    EXPECT_EQ(records().size(), entries + 1);
}

TEST_F(SettingsWindow, SameParametersCopyAllCamerasRegionsInOneTransactionOrNone)
{
    RaVuZurovi* w = build(2, [](WizardPara& p) {
        p.machineType = p.machineTypeSet = 0;
        p.prodDetectOn = 1;
        p.detectOn[0] = p.detectOn[1] = 1;
        p.sameParam = 0;
    });
    // One rectangle on the product point of each camera, none on the mould point.
    for (int c = 0; c < 2; ++c) {
        CammerSingleton* m = w->cameraViews[c]->channel().activeModel;
        m->count[0] = 1;
        m->count[1] = 0;
        m->shapeType[0] = CammerSingleton::kRect;
        m->rect[0].displayRect = QRect(20, 20, 60, 40);
        m->rect[0].setShowA(1.0f, 1.0f);
        m->rect[0].setImageRect(w->cameraViews[c]->channel().context.screen);
        ASSERT_TRUE(m->SaveDatatoFile());
    }
    auto mouldRow = [&](int c) {
        QString value = "<none>";
        withDatabase(paramDb(), [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            if (q.exec(QString("SELECT value FROM cammer%1 WHERE name = 'ROI1-0'").arg(c)) && q.next())
                value = q.value(0).toString();
            return true;
        });
        return value;
    };
    // The second camera's table takes no new row.
    ASSERT_TRUE(execOn(paramDb(), {"CREATE TRIGGER refuse BEFORE INSERT ON cammer1 "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"}));
    WizardParaWidget* s = open(w);
    s->check(177)->setChecked(true);
    {
        Boxes boxes;
        s->accept();
        EXPECT_EQ(boxes.messages, QStringList{text(720)});
    }
    EXPECT_EQ(gpWPara->sameParam, 1);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(mouldRow(c), "<none>") << c;
        EXPECT_EQ(w->cameraViews[c]->channel().activeModel->count[1], 0) << c;
    }

    // Taken: both cameras' mould points hold the product point's rectangle.
    ASSERT_TRUE(execOn(paramDb(), {"DROP TRIGGER refuse"}));
    s = open(w);
    s->check(177)->setChecked(false);
    {
        Boxes boxes;
        s->accept();
    }
    s = open(w);
    s->check(177)->setChecked(true);
    {
        Boxes boxes;
        s->accept();
        EXPECT_TRUE(boxes.messages.isEmpty());
    }
    for (int c = 0; c < 2; ++c) {
        const CammerSingleton* m = w->cameraViews[c]->channel().activeModel;
        EXPECT_EQ(m->count[1], 1) << c;
        EXPECT_EQ(mouldRow(c), m->RoiRowValue(100)) << c;
    }
}

TEST_F(SettingsWindow, NoticesOfChangesThatNeedARestartComeInOrder)
{
    RaVuZurovi* w = build(1, [](WizardPara& p) {
        p.tempNum = 10;
        p.comPort = 0;
    });
    WizardParaWidget* s = open(w);
    s->box(185)->setValue(12);
    s->comboAt(158)->setCurrentIndex(1);
    Boxes boxes;
    s->accept();
    EXPECT_EQ(boxes.messages, (QStringList{text(276), text(309)}));
    EXPECT_EQ(gpWPara->comPort, 1);
    EXPECT_EQ(gpWPara->tempNum, 12);
}

// ---------------------------------------------------------------- password and counters

TEST_F(SettingsWindow, PasswordChangesStayWithinTheFieldAndTakeEffectOnConfirm)
{
    RaVuZurovi* w = build(1, [](WizardPara& p) { p.setPasswordText("1111"); });
    WizardParaWidget* s = open(w);
    const struct {
        QString first;
        QString second;
        int message;
    } refused[] = {{"", "1234", 278}, {"1234", "", 278}, {"1234", "4321", 280}};
    for (const auto& r : refused) {
        Boxes boxes;
        s->newPasswordEdit->setText(r.first);
        s->confirmPasswordEdit->setText(r.second);
        s->ChangePwd();
        EXPECT_EQ(boxes.messages, QStringList{text(r.message)});
        EXPECT_EQ(gpWParaBak->passwordText(), "1111");
    }

    // 40 characters: the first 32 are kept, the rest of the 100 bytes stays zero.
    const QString forty = QString("1234567890").repeated(4);
    {
        Boxes boxes;
        s->newPasswordEdit->setText(forty);
        s->confirmPasswordEdit->setText(forty);
        s->ChangePwd();
        EXPECT_EQ(boxes.messages, QStringList{text(279)});
    }
    EXPECT_EQ(gpWParaBak->passwordText(), forty.left(32));
    for (int i = 32; i < WizardPara::kPasswordBytes; ++i)
        ASSERT_EQ(gpWParaBak->password[i], 0) << i;
    EXPECT_TRUE(s->newPasswordEdit->text().isEmpty());
    EXPECT_EQ(gpWPara->passwordText(), "1111");

    // Far longer input is cut the same way.
    {
        Boxes boxes;
        const QString longer = QString("9").repeated(500);
        s->newPasswordEdit->setText(longer);
        s->confirmPasswordEdit->setText(longer);
        s->ChangePwd();
    }
    EXPECT_EQ(gpWParaBak->passwordText(), QString("9").repeated(32));

    Boxes boxes;
    s->accept();
    EXPECT_EQ(gpWPara->passwordText(), QString("9").repeated(32));
    EXPECT_EQ(records().last(), text(235) + text(249));
    EXPECT_EQ(paramRow(paramDb(), "password").value(0), QString("9").repeated(32));
}

TEST_F(SettingsWindow, ResetCountZeroesCountIniWithARecordEvenWhenTheSettingsAreDiscarded)
{
    RaVuZurovi* w = build(2);
    for (int i = 0; i < 8; ++i) {
        gAllNum[i] = 10 + i;
        gFailNum[i] = 3;
        gAllCycleNum[i] = 9;
        gFailCycleNum[i] = 2;
    }
    gSyncNGNum = 4;
    gSyncNGCycleNum = 5;
    w->CountWrite();
    WizardParaWidget* s = open(w);
    // Answered no: nothing changes.
    {
        Boxes boxes(false);
        s->button(172)->click();
        EXPECT_EQ(boxes.questions, QStringList{text(616)});
    }
    EXPECT_EQ(gAllNum[0], 10);

    const int entries = records().size();
    {
        Boxes boxes;
        s->button(172)->click();
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(gAllNum[i] == 0 && gFailNum[i] == 0 && gAllCycleNum[i] == 0 && gFailCycleNum[i] == 0) << i;
    EXPECT_EQ(gSyncNGNum, 0);
    EXPECT_EQ(gSyncNGCycleNum, 0);
    EXPECT_EQ(records().size(), entries + 1);
    EXPECT_EQ(records().last(), text(255));

    // Discarding the settings afterwards keeps the counters cleared.
    s->box(161)->setValue(s->box(161)->value() + 1);
    {
        Boxes boxes(false);
        s->accept();
    }
    QSettings counts(host.dir.file("vez_net/workspace/count.ini"), QSettings::IniFormat);
    for (const char* key : {"list_allnum", "list_failnum", "list_allcyclenum", "list_failcyclenum"}) {
        const QStringList values = counts.value(key).toStringList();
        ASSERT_EQ(values.size(), 8) << key;
        for (const QString& v : values)
            EXPECT_EQ(v, "0") << key;
    }
    EXPECT_EQ(counts.value("gSyncNGNum").toInt(), 0);
    EXPECT_EQ(counts.value("gSyncNGcycleNum").toInt(), 0);
}

// ---------------------------------------------------------------- camera page

TEST_F(SettingsWindow, CameraPageSendsEachChangeAndSwitchesCameras)
{
    RaVuZurovi* w = build(3, [](WizardPara& p) {
        for (int c = 0; c < 3; ++c)
            p.exposeTime[c] = 20 + c;
        p.showFactory = 1;
    });
    WizardParaWidget* s = open(w);
    s->pageButton(1)->click();
    auto exposureOf = [&](int c) {
        return int(w->cameraViews[c]->channel().cameraObject->getSettings(0).value("ExposureTime").toDouble());
    };
    EXPECT_EQ(s->pageCamera, 0);
    s->box(164)->plusOneButton()->click();
    EXPECT_EQ(gpWParaBak->exposeTime[0], 21);
    EXPECT_EQ(exposureOf(0), 21);
    EXPECT_EQ(gpWPara->exposeTime[0], 20);

    // "Switch C": 1 -> 2 -> 3 -> 1, the main view follows and each camera gets its own values.
    const int expected[] = {1, 2, 0};
    for (int k = 0; k < 3; ++k) {
        s->button(163)->click();
        EXPECT_EQ(s->pageCamera, expected[k]);
        EXPECT_EQ(w->mouldMachine().state().currentCamera, expected[k]);
        EXPECT_TRUE(w->cameraViews[expected[k]]->isVisible());
        EXPECT_EQ(s->box(164)->value(), gpWParaBak->exposeTime[expected[k]]);
    }
    EXPECT_EQ(exposureOf(1), 21);
    EXPECT_EQ(gpWParaBak->exposeTime[0], 21);  // kept for Confirm

    // Mirrors go into the edit copy of the camera shown.
    s->check(617)->click();
    EXPECT_EQ(gpWParaBak->hMirror[0], 1);
    EXPECT_EQ(gpWParaBak->hMirror[1], 0);

    // Automatic shading switched off and on again: no record change, the cameras are restarted
    // at Confirm all the same.
    s->check(388)->setChecked(!s->check(388)->isChecked());
    s->check(388)->setChecked(!s->check(388)->isChecked());
    EXPECT_TRUE(s->wdrChanged);

    // "AutoExpos" changes nothing; "Restore" answered no changes nothing.
    const WizardPara edit = *gpWParaBak;
    s->button(500)->click();
    {
        Boxes boxes(false);
        s->button(526)->click();
        EXPECT_EQ(boxes.questions, QStringList{text(527)});
    }
    EXPECT_TRUE(*gpWParaBak == edit);

    Boxes boxes;
    s->accept();
    EXPECT_EQ(gpWPara->exposeTime[0], 21);
    EXPECT_EQ(gpWPara->hMirror[0], 1);
    EXPECT_TRUE(records().last().contains(text(237).arg("1", "20", "21")));
    EXPECT_FALSE(s->wdrChanged);
}

TEST_F(SettingsWindow, ReorderingLeavesTheSettingsForTheCameraRenumberingPage)
{
    RaVuZurovi* w = build(2);
    WizardParaWidget* s = open(w);
    s->currentPage = 1;
    s->DoChangePage();
    s->SlotTuneCamera();
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->currentPage, 0);
    EXPECT_TRUE(ScreenPages::visible(*w, ScreenPages::CameraRenumber));
}

TEST_F(SettingsWindow, ExposureReadBackTruncatesMicrosecondsToMilliseconds)
{
    RaVuZurovi* w = build(1, [](WizardPara& p) {
        p.exposeTime[0] = 30;
        p.adjustPlus[0] = 10;
    });
    WizardParaWidget* s = open(w);
    CammerWidget* view = w->cameraViews[0];
    ProbeCamera probe;
    probe.reply.insert("ExposureTime", 25999.9);
    probe.reply.insert("Gain", 7);
    CameraInterface* own = view->channel().cameraObject;
    view->channel().cameraObject = &probe;
    s->autoExposeTimer->start(10000);
    s->SlotAutoExposeTimeTimeout();
    view->channel().cameraObject = own;
    EXPECT_FALSE(s->autoExposeTimer->isActive());
    EXPECT_EQ(gpWParaBak->exposeTime[0], 25);
    EXPECT_EQ(gpWParaBak->adjustPlus[0], 7);
    EXPECT_EQ(s->box(164)->value(), 25);
    EXPECT_EQ(s->box(165)->value(), 7);
    // The boxes were set without their setters: nothing was sent back to the camera.
    EXPECT_TRUE(probe.exposures.isEmpty());
    EXPECT_TRUE(probe.gains.isEmpty());
}

// ---------------------------------------------------------------- operation records

TEST_F(SettingsWindow, RecordPageListsTodayThenTheStoredDaysNewestFirst)
{
    for (const char* day : {"2024-01-01", "2024-01-02", "2024-01-03"}) {
        const QString file = host.dir.file(QString("RECORD/%1.db").arg(day));
        ASSERT_TRUE(QDir().mkpath(host.dir.file("RECORD")));
        ASSERT_TRUE(QFile::copy(host.dir.file("RECORDNULL.db"), file));
        ASSERT_TRUE(execOn(file, {QString("INSERT INTO RECORD VALUES('08.00.00', 'op', 'first of %1')").arg(day),
                                  QString("INSERT INTO RECORD VALUES('17.30.00', 'op', 'last of %1')").arg(day)}));
    }
    RaVuZurovi* w = build(1);
    WizardParaWidget* s = open(w);
    w->loginLevel = 2;
    s->pageButton(4)->click();
    s->button(206)->click();
    EXPECT_EQ(s->currentPage, 5);
    EXPECT_TRUE(s->recordTable->isVisible());
    EXPECT_FALSE(s->box(213)->isVisible());
    ASSERT_EQ(s->recordList->count(), 4);
    EXPECT_EQ(s->recordList->item(0)->text(), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(s->recordList->item(1)->text(), "2024-01-03");
    EXPECT_EQ(s->recordList->item(3)->text(), "2024-01-01");
    // Today: the live record, its latest entry first.
    ASSERT_NE(s->recordModel, nullptr);
    expectToday(s);
    EXPECT_EQ(s->recordModel->headerData(2, Qt::Horizontal).toString(), text(290));

    // A stored day, latest entry first; the cells cannot be edited.
    s->recordList->setCurrentRow(2);
    s->UpdateRecord(s->recordList->item(2));
    ASSERT_NE(s->recordModel, nullptr);
    EXPECT_EQ(s->recordModel->rowCount(), 2);
    EXPECT_EQ(s->recordModel->data(s->recordModel->index(0, 2)).toString(), "last of 2024-01-02");
    EXPECT_EQ(s->recordTable->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(s->recordTable->columnWidth(2), 1330);

    // Pressing "Op-Record" again does not rebuild the list.
    ASSERT_TRUE(QFile::copy(host.dir.file("RECORDNULL.db"), host.dir.file("RECORD/2024-01-04.db")));
    s->SlotToRecord();
    EXPECT_EQ(s->recordList->count(), 4);
    // A day that cannot be opened leaves the table empty and creates no file.
    ASSERT_TRUE(QFile::remove(host.dir.file("RECORD/2024-01-01.db")));
    s->recordList->setCurrentRow(3);
    s->UpdateRecord(s->recordList->item(3));
    EXPECT_EQ(s->recordModel, nullptr);
    EXPECT_FALSE(QFile::exists(host.dir.file("RECORD/2024-01-01.db")));
    // Back to today.
    s->recordList->setCurrentRow(0);
    s->UpdateRecord(s->recordList->item(0));
    ASSERT_NE(s->recordModel, nullptr);
    expectToday(s);
}

// The record page's user column shows every login level whole in each language (Japanese
// "未ログイン" among them), its heading too; the entries' column gives up the room it takes, so the
// three columns still fill the table as before.
class RecordPageUserColumn : public SettingsWindow, public ::testing::WithParamInterface<int>
{
};

TEST_P(RecordPageUserColumn, ShowsEveryLoginLevelWhole)
{
    const int language = GetParam();
    installToolkitFont();
    RaVuZurovi* w = build(1, [language](WizardPara&) { gLan = language; });
    ASSERT_EQ(gLan, language);
    // An entry at each login level: logged out, primary, advanced.
    for (int level : {0, 1, 2}) {
        w->loginLevel = level;
        w->InsertRecord(QString("entry at level %1").arg(level));
    }
    WizardParaWidget* s = open(w);
    w->loginLevel = 2;
    s->pageButton(4)->click();
    s->button(206)->click();
    ASSERT_TRUE(s->recordTable->isVisible());
    QSqlTableModel* m = s->recordModel;
    ASSERT_NE(m, nullptr);
    QTableView* table = s->recordTable;
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    QStringList levels;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex cell = m->index(r, 1);
        const QString user = cell.data().toString();
        levels << user;
        const QRect room = table->visualRect(cell).adjusted(margin, 0, -margin, 0);
        EXPECT_TRUE(TextFit::fits(user, table->font(), room.size()))
            << qPrintable(user) << " needs " << TextFit::needed(user, table->font()).width() << " px, has "
            << room.width();
    }
    for (int id : {154, 155, 156})
        EXPECT_TRUE(levels.contains(gaLanStr[id][language])) << qPrintable(gaLanStr[id][language]);
    QHeaderView* heading = table->horizontalHeader();
    const int headingMargin = table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, table);
    EXPECT_LE(QFontMetrics(heading->font()).horizontalAdvance(text(289)) + 2 * headingMargin,
              heading->sectionSize(1));
    EXPECT_EQ(table->columnWidth(0) + table->columnWidth(1) + table->columnWidth(2), 120 + 125 + 1330);
}

INSTANTIATE_TEST_SUITE_P(Languages, RecordPageUserColumn, ::testing::Values(0, 1, 2, 3));

TEST_F(SettingsWindow, RecordPagePagesThroughTenThousandEntriesWhileTheCycleRuns)
{
    const int kRows = 10000;
    {
        QStringList inserts{"BEGIN"};
        for (int i = 0; i < kRows; ++i) {
            const QTime t = QTime(0, 0).addSecs(i * 8);
            inserts << QString("INSERT INTO RECORD VALUES('%1', 'op', 'entry %2')").arg(t.toString("hh.mm.ss")).arg(i);
        }
        inserts << "COMMIT";
        ASSERT_TRUE(execOn(host.dir.file("RECORD.db"), inserts));
    }
    RaVuZurovi* w = build(1);
    WizardParaWidget* s = open(w);
    w->loginLevel = 2;
    s->pageButton(4)->click();
    s->button(206)->click();
    ASSERT_NE(s->recordModel, nullptr);
    // The page opens on the first rows only; the rest are read as the table is scrolled.
    EXPECT_LT(s->recordModel->rowCount(), kRows);
    EXPECT_TRUE(s->recordModel->canFetchMore());

    QScrollBar* bar = s->recordTable->verticalScrollBar();
    int pages = 0;
    int passesSeen = 0;
    while (bar->value() < bar->maximum() || s->recordModel->canFetchMore()) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCoreApplication::processEvents();
        ASSERT_LT(++pages, 5000);
        // Every fifty pages the cycle is seen passing while the page is open.
        if (pages % 50 == 0) {
            const int frames = w->cameraViews[0]->channel().frameCount;
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->cameraViews[0]->channel().frameCount > frames; }, 20000));
            ++passesSeen;
        }
    }
    EXPECT_GT(passesSeen, 0);
    EXPECT_GE(s->recordModel->rowCount(), kRows);
    // The last row is the oldest entry of the day.
    const int last = s->recordModel->rowCount() - 1;
    EXPECT_EQ(s->recordModel->data(s->recordModel->index(last, 0)).toString(), "00.00.00");
    // Entries written while the page is open are in the record at once.
    const int entries = records().size();
    w->InsertRecord("written while the page is open");
    EXPECT_EQ(records().size(), entries + 1);
}

TEST_F(SettingsWindow, ClearingTodaysRecordNeedsTheServiceLoginAndAConfirmation)
{
    RaVuZurovi* w = build(1);
    WizardParaWidget* s = open(w);
    w->InsertRecord("one more entry");
    const int entries = records().size();
    ASSERT_GE(entries, 2);
    {
        Boxes boxes(true, false);  // login cancelled
        s->SlotClearRecord();
        EXPECT_EQ(boxes.logins, 1);
        EXPECT_TRUE(boxes.questions.isEmpty());
    }
    {
        Boxes boxes(false);  // service login, question answered no
        s->SlotClearRecord();
        EXPECT_EQ(boxes.questions, QStringList{text(297)});
    }
    EXPECT_EQ(records().size(), entries);
    {
        Boxes boxes;
        s->SlotClearRecord();
    }
    EXPECT_EQ(records(), QStringList{text(298)});
}

// ---------------------------------------------------------------- the status panel's groups

TEST_F(SettingsWindow, ParameterGroupListHoldsTheStoredGroupsButDefault)
{
    for (const char* g : {"zeta", "alpha", "mould7"})
        ASSERT_TRUE(QDir().mkpath(host.dir.file(QString("paraGroup/%1").arg(g))));
    RaVuZurovi* w = build(1);
    EXPECT_EQ(ScreenPages::parameterGroups(*w), (QStringList{"alpha", "mould7", "zeta"}));
    EXPECT_EQ(w->settingsPage->groupList->count(), 3);
    gpWPara->paraGroup = 1;
    WizardParaWidget* s = open(w);
    EXPECT_EQ(s->groupList->currentIndex(), 1);
    EXPECT_EQ(s->groupNameEdit->text(), "mould7");
}

} // namespace

int main(int argc, char** argv)
{
    return runProgramTests<QApplication>(argc, argv);
}
