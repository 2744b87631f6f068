// Every text of the four languages fits where it is shown: the main screen (its icon buttons
// showing their icons), every page of the settings window and the pages it opens, the ROI editor
// in each of its sources (on the template with the camera views' legend, the editor at either
// edge), the region parameter panel for every detection function, the network
// dialog, the shared boxes (each with every text of the table) and both keypads (every page of
// the keyboard), built by a main window in each language on a real X server at the panel's
// 1920 x 1080. A text wider or taller than its widget, shown below the readable size or over a
// picture its widget paints, is listed with its page, widget, language, text id and the room it
// needs and has; a text broken where a reader of its language would not break it is listed too.

#include "camera/roiedithost.h"
#include "network/netcardfixture.h"
#include "settings/recordday.h"
#include "shell/mainscreenhost.h"
#include "testmain.h"
#include "widgets/textfitcheck.h"
#include "xvfbrun.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/roiparapanel.h"
#include "cycle/mouldcycle.h"
#include "cycle/statisticswidget.h"
#include "network/network_carditem_setdia.h"
#include "network/networkmanager.h"
#include "network/networksettingdialog.h"
#include "settings/customionamewidget.h"
#include "settings/drawroiwidget.h"
#include "settings/hardwareconfigurationwidget.h"
#include "settings/helpwidget.h"
#include "settings/iowidget.h"
#include "settings/widgetchangecamera.h"
#include "settings/wizardparawidget.h"
#include "shell/indexbutton.h"
#include "shell/lostcamerawarnbox.h"
#include "shell/productalarmwarnbox.h"
#include "shell/screenpages.h"
#include "shell/warningline.h"
#include "widgets/choosebox.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"
#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"
#include "widgets/passwordbox.h"
#include "widgets/toolkitfont.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using textfitcheck::Checker;

const char* const kLanguages[4] = {"simplified Chinese", "English", "traditional Chinese", "Japanese"};

// Shows a box without waiting for it, measures it and hides it again.
void measureShown(Checker& check, const QString& page, QWidget* box)
{
    box->show();
    QCoreApplication::processEvents();
    check.measureTree(page, box);
    box->hide();
}

// The message and question boxes with every text of the table in the language: any of them may
// be the one a box is given.
void measureBoxTexts(Checker& check, const QString& page, QWidget* box,
                     const std::function<TextFit::Painted(const QString&)>& paint)
{
    box->show();
    QCoreApplication::processEvents();
    for (int id = 0; id < 2048; ++id) {
        const QString& text = gaLanStr[id][check.language];
        if (!text.isEmpty())
            check.measurePainted(page, QStringLiteral("text"), paint(text), box);
    }
    box->hide();
}

// The panel as the program shows it: an X server at 1920 x 1080 (skipped without one) and the
// fonts the program installs at start.
template <class Base>
class OnPanel : public Base
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X server (xvfb-run missing)";
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
        installToolkitFont();
        Base::SetUp();
    }
};

class TextsFit : public OnPanel<MainScreenTest<::testing::TestWithParam<int>>>
{
protected:
    // Builds the main window in the language with every page's optional widgets on: factory
    // parameters, snapshots, statistics, the extra NG outputs, every detection function, a
    // two-colour machine (four detection points), parameter groups and a few record days.
    RaVuZurovi* buildWindow(int language)
    {
        EXPECT_TRUE(host.writeCameras(2, QSize(640, 480)));
        EXPECT_TRUE(host.editParams([language](WizardPara& p) {
            gLan = language; // stored with the parameters
            p.isPswUsed = 1;
            p.showFactory = 1;
            p.showSnapshot = 1;
            p.useStatistics = 1;
            p.ngEjectorPulse = 1;
            p.machineType = 1;
            p.defectOn = p.spotOn = p.ignoreAreaOn = p.manualLocateOn = p.angleCorrect = 1;
            p.blackAreaOn = p.whiteAreaOn = p.whiteNumOn = p.blackNumOn = p.similarityOn = 1;
        }));
        QDir().mkpath(host.dir.file("RECORD"));
        for (const char* day : {"2024-05-01", "2024-05-02"})
            EXPECT_TRUE(writeRecordDay(host.dir.file(QString("RECORD/%1.db").arg(day)), {"x"}));
        QStringList today;
        for (int id : {77, 78, 79, 150, 235, 298})
            today << QString(gaLanStr[id][gLan]).replace(QRegularExpression("%\\d"), "12345");
        EXPECT_TRUE(writeRecordDay(host.dir.file("RECORD.db"), today));
        for (const char* g : {"mould-A", "mould-B"})
            QDir().mkpath(host.dir.file(QString("paraGroup/%1").arg(g)));
        RaVuZurovi* w = host.build();
        w->showFullScreen();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, 10000));
        return w;
    }
};

TEST_P(TextsFit, EveryPageBoxAndKeypad)
{
    const int language = GetParam();
    RaVuZurovi* w = buildWindow(language);
    ASSERT_EQ(gLan, language);
    Checker check(language);

    // The main screen with the side bar out, then with the zoom and move buttons out.
    w->sideBar->show();
    QCoreApplication::processEvents();
    check.measureTree("main screen", w);
    w->MShowHide(2);
    check.measureTree("main screen: zoom buttons", w);
    w->MShowHide(0);
    // The warning line with the longest wait it names: every camera's.
    w->warningLine->say(gaLanStr[775][language].arg(QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8")));
    check.measureWidget("main screen: warning line", w->warningLine);
    w->warningLine->say(QString());

    // The settings window, page by page, then the pages it opens.
    w->loginLevel = 2;
    w->SlotSystemPara();
    WizardParaWidget* s = w->settingsPage;
    ASSERT_TRUE(s->isVisible());
    w->loginLevel = 2;
    const struct {
        int button; // page-bar button, or -1 for the record page
        const char* name;
    } pages[] = {{0, "settings: system"}, {1, "settings: camera"}, {3, "settings: I/O"}, {4, "settings: advanced"},
                 {-1, "settings: operation record"}};
    // The record page's entries are read whole by a press on their row.
    check.wholeOnPress << s->recordTable;
    for (const auto& page : pages) {
        if (page.button >= 0)
            s->pageButton(page.button)->click();
        else
            s->button(206)->click();
        if (page.button == 3)
            s->comboAt(167)->setCurrentIndex(2); // the mould selection shows for a turntable
        QCoreApplication::processEvents();
        check.measureTree(page.name, s);
    }
    s->SlotShowIOWidget();
    check.measureTree("I/O check page", s->ioPage);
    s->ioPage->hide();
    s->hide();
    const struct {
        QWidget* page;
        const char* name;
    } others[] = {{w->ioNamePage, "terminal names"},      {w->cameraRenumberPage, "camera renumbering"},
                  {w->hardwarePage, "hardware configuration"}, {w->helpPage, "help"},
                  {StatisticsWidget::instance, "statistics"}};
    for (const auto& other : others) {
        if (!other.page)
            continue;
        other.page->show();
        other.page->raise();
        QCoreApplication::processEvents();
        check.measureTree(other.name, other.page);
        other.page->hide();
    }

    // The ROI editor in every source and page, and on an NG alarm; on the template, the camera
    // views' legend with the editor's panel at either edge.
    DrawROIWidget* e = w->roiEditor;
    ScreenPages::editorReset(*w, false);
    check.measureTree("ROI editor: template", e);
    for (const char* side : {"right", "left"}) {
        for (CammerWidget* view : w->cameraViews)
            if (view && view->isVisible())
                check.measureWidget(QString("ROI editor: template legend, panel at the %1").arg(side), view);
        e->SlotShowHide();
    }
    e->SlotChangeOp();
    check.measureTree("ROI editor: templates", e);
    e->SlotChangeOp();
    for (int source = 1; source <= 4; ++source) {
        e->setSource(source);
        check.measureTree(QString("ROI editor: source %1").arg(source), e);
    }
    e->setSource(0);
    e->Restart();
    w->mouldMachine().state().resultState = ResultState::NgAlarmStop;
    e->Reset(false);
    check.measureTree("ROI editor: NG alarm", e);
    w->mouldMachine().state().resultState = ResultState::None;
    e->Restart();

    // The boxes: their buttons, and their text room with every text of the table.
    measureShown(check, "message box", gpWarnBox);
    measureBoxTexts(check, "message box", gpWarnBox, [](const QString& t) { return gpWarnBox->paintedMessage(t); });
    measureShown(check, "question box", gpChooseBox);
    measureBoxTexts(check, "question box", gpChooseBox,
                    [](const QString& t) { return gpChooseBox->paintedQuestion(t); });
    measureShown(check, "login box", gpPasswordBox);
    gpPasswordBox->passwordField()->setPlaceholderText(gaLanStr[357][language]);
    check.measureWidget("login box", gpPasswordBox->passwordField());
    if (gpLostCameraWarnBox)
        measureShown(check, "lost-camera box", gpLostCameraWarnBox);
    if (gpProductAlarmWarnBox)
        measureShown(check, "production-alarm box", gpProductAlarmWarnBox);

    // The keypads, every page of the keyboard.
    measureShown(check, "numeric keypad", gpNumPad);
    gpNumCharPad->show();
    check.measureTree("keyboard: lower case", gpNumCharPad);
    gpNumCharPad->SlotChgChar_Punc();
    check.measureTree("keyboard: punctuation", gpNumCharPad);
    gpNumCharPad->SlotCap();
    check.measureTree("keyboard: upper case", gpNumCharPad);
    gpNumCharPad->hide();

    // The network dialog over a wired and a wireless card.
    {
        NetCardFixture net;
        net.setWiredCards({NetCardFixture::card("eth0")});
        net.setWifiCards({NetCardFixture::card("wlan0", true)});
        net.setCounters({{"eth0", 5000}, {"wlan0", 0}});
        net.setLink("eth0", NetCardFixture::kUpBroadcast, "up");
        net.setLink("wlan0", NetCardFixture::kUpBroadcast, "up", true);
        auto* dialog = new NetworkSettingDialog(nullptr);
        measureShown(check, "network dialog", dialog);
        delete dialog;
        const QMap<QString, stu_netinfo> cards = NetworkManager::getInstance()->readNetInfo();
        EXPECT_EQ(cards.size(), 2);
        for (const stu_netinfo& card : cards) {
            auto* settings = new Network_CardItem_SetDia(card, nullptr);
            measureShown(check, "card settings of " + card.name, settings);
            delete settings;
        }
    }

    EXPECT_GT(check.measured, 1000);
    // What the README lists as not fitting: in Japanese the settings page's "confirm password"
    // caption, whose room is narrower than its first word at the readable size, breaks inside it.
    const auto readmeCaption = [language](const textfitcheck::Offence& o) {
        return language == 3 && o.page == "settings: advanced" && o.id == 227
            && o.widget.contains("broken inside a word");
    };
    EXPECT_EQ(std::any_of(check.offences.cbegin(), check.offences.cend(), readmeCaption), language == 3)
        << "the README's list of texts that do not fit";
    check.offences.erase(std::remove_if(check.offences.begin(), check.offences.end(), readmeCaption),
                         check.offences.end());
    EXPECT_TRUE(check.offences.isEmpty()) << check.offences.size() << " texts over their widgets in "
                                          << kLanguages[language] << ":\n"
                                          << qPrintable(check.report());
}

// Started without a camera: the main screen's message in each state it has (detection running or
// stopped by the operator, "Stop clamping when stopping detection" off or on) with the side bar
// out, and the message clear of the side bar.
TEST_P(TextsFit, TheNoCameraMessageInEveryState)
{
    const int language = GetParam();
    EXPECT_TRUE(host.writeCameras(0, QSize(640, 480)));
    EXPECT_TRUE(host.editParams([language](WizardPara&) { gLan = language; }));
    RaVuZurovi* w = host.build();
    w->showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 10000));
    ASSERT_EQ(gLan, language);
    ASSERT_EQ(numCamera, 0);
    ASSERT_NE(w->noCameraWarning, nullptr);
    w->sideBar->show();
    Checker check(language);
    QSet<QString> messages;
    for (const bool stopped : {false, true}) {
        if (stopped)
            w->mouldMachine().cycle().StopDetect();
        for (const int stopHolds : {2, 1}) {
            gpWPara->stopClampOnStop = stopHolds;
            w->followNoCamera();
            QCoreApplication::processEvents();
            const QString state = QString("main screen without a camera, detection %1, stop setting %2")
                                      .arg(stopped ? "stopped" : "running", stopHolds == 1 ? "on" : "off");
            SCOPED_TRACE(state.toStdString());
            messages << w->noCameraWarning->text();
            EXPECT_TRUE(shownOnScreen(w->noCameraWarning));
            EXPECT_TRUE(w->rect().contains(w->noCameraWarning->geometry()));
            EXPECT_FALSE(w->noCameraWarning->geometry().intersects(w->sideBar->geometry()));
            check.measureTree(state, w);
        }
    }
    // Running, with the setting off or on, and stopped with it off (on, it reads as running).
    EXPECT_EQ(messages.size(), 3);
    // The message's way on is a text of its own on a line of its own, where the line of the text
    // before it ends with its sentence: no break inside a word, though the Unicode rules keep the
    // opening quote the way on starts with in Chinese with what comes before it.
    const auto line = [](const QString& text, bool last) {
        const QStringList lines = QString(text).remove('\r').split('\n');
        return (last ? lines.last() : lines.first()).trimmed();
    };
    QStringList joins;
    for (const QString& wayOn : {gaLanStr[768][language], gaLanStr[769][language].arg(gaLanStr[179][language])})
        joins << " broken inside a word at " + line(gaLanStr[767][language], true) + '|' + line(wayOn, false);
    check.offences.erase(std::remove_if(check.offences.begin(), check.offences.end(),
                                        [&joins](const textfitcheck::Offence& o) {
                                            return std::any_of(joins.cbegin(), joins.cend(), [&o](const QString& j) {
                                                return o.widget.endsWith(j);
                                            });
                                        }),
                         check.offences.end());
    EXPECT_TRUE(check.offences.isEmpty()) << check.offences.size() << " texts over their widgets in "
                                          << kLanguages[language] << ":\n"
                                          << qPrintable(check.report());
}

// The region parameter panel of a camera view on the panel's screen, for every detection
// function, both halves of a packed parameter, every part of a shape the stepping buttons move,
// every panel mode and the fine-tune row.
class PanelTextsFit : public OnPanel<::testing::TestWithParam<int>>
{
protected:
    void TearDown() override { gLan = 1; }
};

TEST_P(PanelTextsFit, EveryFunctionOfTheRegionPanel)
{
    const int language = GetParam();
    gLan = language;
    RoiEditHost h(1920, 1080, 960, 540);
    h.para->ngEjectorPulse = 1;
    h.para->spotOn = h.para->ignoreAreaOn = h.para->manualLocateOn = h.para->angleCorrect = 1;
    h.para->blackAreaOn = h.para->whiteAreaOn = h.para->whiteNumOn = h.para->blackNumOn = h.para->similarityOn = 1;
    h.para->showAllParam = 1;
    QWidget view;
    view.setGeometry(0, 0, 1920, 1080);
    RoiParaPanel panel(&view, h.tool.get());
    h.tool->showHidePara = [&] { panel.ShowHideROIPara(); };
    panel.runTest = [](int, int) {};
    view.show();
    Checker check(language);

    h.rect(QPoint(400, 500), QPoint(800, 700));
    const int s = h.tool->Slot(h.tool->selected);
    for (int function : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}) {
        h.edit->function[s] = function;
        panel.ShowHideROIPara();
        const QString page = QString("region panel: function %1").arg(function);
        check.measureTree(page, &view);
        panel.SlotChangeParaShow();
        check.measureTree(page + ", second half", &view);
        for (int part = 0; part < 2; ++part) {
            panel.SlotChangeObject();
            check.measureTree(page + QString(", part %1").arg(part + 1), &view);
        }
    }
    // A ring: its radii and centre on the change-object button, the radius steps on the stepping
    // buttons.
    h.tool->DeselectROI();
    *h.tool->drawTool = DrawTool::Ring;
    h.drag(QPoint(1100, 400), {QPoint(1300, 600)});
    panel.ShowHideROIPara();
    ASSERT_GE(h.tool->selected, 0);
    for (int part = 0; part < 3; ++part) {
        check.measureTree(QString("region panel: ring, part %1").arg(part + 1), &view);
        panel.SlotChangeObject();
    }
    panel.fineTuneButton->setChecked(true);
    for (int mode = 0; mode < 3; ++mode) {
        check.measureTree(QString("region panel: fine tune, mode %1").arg(mode), &view);
        panel.SlotMoveAll();
    }

    EXPECT_GT(check.measured, 100);
    EXPECT_TRUE(check.offences.isEmpty()) << check.offences.size() << " texts over their widgets in "
                                          << kLanguages[language] << ":\n"
                                          << qPrintable(check.report());
}

// A long entry of the operation record ends in "…" in its one-line row; a press on the row shows
// it whole, on as many lines as it takes, and a second press folds the row again.
class RecordPage : public OnPanel<MainScreenTest<>>
{
};

TEST_F(RecordPage, APressOnARowShowsItsWholeEntry)
{
    ASSERT_TRUE(host.writeCameras(1, QSize(640, 480)));
    ASSERT_TRUE(host.editParams([](WizardPara& p) {
        gLan = 1;
        p.isPswUsed = 0;
    }));
    const QString entry = QString(gaLanStr[77][1]).arg(120).arg(200).arg(3000).arg(50000);
    ASSERT_TRUE(writeRecordDay(host.dir.file("RECORD.db"), {"Start", entry, "Stop"}));
    RaVuZurovi* w = host.build();
    w->showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 10000));
    w->SlotSystemPara();
    WizardParaWidget* s = w->settingsPage;
    w->loginLevel = 2;
    s->pageButton(4)->click();
    s->button(206)->click();
    QTableView* table = s->recordTable;
    ASSERT_TRUE(table->isVisible());
    QAbstractItemModel* model = table->model();
    ASSERT_NE(model, nullptr);
    QModelIndex index;
    for (int r = 0; r < model->rowCount() && !index.isValid(); ++r)
        if (model->index(r, 2).data().toString() == entry)
            index = model->index(r, 2);
    ASSERT_TRUE(index.isValid());

    // The cell's room for the text, as the view lays the text out.
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    auto room = [&] { return table->visualRect(index).adjusted(margin, 0, -margin, 0); };
    auto wholeFits = [&] {
        const QSize whole = TextFit::needed(entry, table->font(), room().width(), true);
        return whole.width() <= room().width() && whole.height() <= room().height();
    };
    const int oneLine = table->rowHeight(index.row());
    EXPECT_FALSE(wholeFits()) << "the entry is short enough to show whole in one line";

    ASSERT_TRUE(pressOnScreen(table->viewport(), table->visualRect(index).center()));
    EXPECT_TRUE(wholeFits());
    EXPECT_GT(table->rowHeight(index.row()), oneLine);
    // The other rows stay one line high.
    for (int r = 0; r < model->rowCount(); ++r)
        EXPECT_TRUE(r == index.row() || table->rowHeight(r) == oneLine) << r;

    ASSERT_TRUE(pressOnScreen(table->viewport(), table->visualRect(index).center()));
    EXPECT_EQ(table->rowHeight(index.row()), oneLine);
}

std::string languageName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const names[4] = {"SimplifiedChinese", "English", "TraditionalChinese", "Japanese"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFit, ::testing::Range(0, 4), languageName);
INSTANTIATE_TEST_SUITE_P(Languages, PanelTextsFit, ::testing::Range(0, 4), languageName);

} // namespace

int main(int argc, char** argv)
{
    runUnderXvfb(argc, argv);
    return runProgramTests<QApplication>(argc, argv);
}
