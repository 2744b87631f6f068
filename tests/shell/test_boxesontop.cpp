// The boxes a page asks for come up on top of that page and take the input until they are
// answered, on a real X server (Xvfb at the panel's 1920 x 1080), as an operator meets them: the
// service login asked by the settings window, the keypad of a settings field, the "save?"
// question of Confirm (the window under it takes no press meanwhile), the statistics export
// question over the full-screen statistics page, a question asked while another waits, and a
// warning of the cycle that comes while a question waits; a press that closes a page (the
// ROI editor, the settings window, the help pages, the statistics viewer) takes no second tap
// through to the main screen, nor one that closes a keypad to the page behind; the login box's
// buttons beside its keypad; the zoom buttons under the settings window and the editor. Every box
// is found and answered where the screen shows it (screenpress.h): a box behind a page cannot be
// answered.
//
// The program runs itself again under xvfb-run when it was not started on an X display.

#include "cycle/mouldcycle.h"
#include "cycle/modalanswers.h"
#include "cycle/xvfbshots.h"
#include "shell/mainscreenhost.h"
#include "testmain.h"

#include "app/globals.h"
#include "app/servicecode.h"
#include "camera/cammerwidget.h"
#include "cycle/statisticswidget.h"
#include "settings/drawroiwidget.h"
#include "settings/helpwidget.h"
#include "settings/wizardparawidget.h"
#include "shell/indexbutton.h"
#include "shell/screenpages.h"
#include "widgets/colorbutton.h"
#include "widgets/editbox.h"
#include "widgets/editparam.h"
#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"
#include "widgets/passwordbox.h"
#include "widgets/tapthroughguard.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString text(int id)
{
    return gaLanStr[id][gLan];
}

// English, Japanese and simplified Chinese.
const int kLanguages[] = {1, 3, 0};

class BoxesOnTop : public xvfbshots::OnScreen<MainScreenTest<>>
{
protected:
    RaVuZurovi* build(const std::function<void(WizardPara&)>& params = {})
    {
        EXPECT_TRUE(host.writeCameras(1, QSize(640, 480)));
        EXPECT_TRUE(host.editParams([&](WizardPara& p) {
            p.isPswUsed = 0;
            p.exposeTime[0] = 30;
            p.trigInDelay[0] = 15;
            gLan = 1;
            if (params)
                params(p);
        }));
        RaVuZurovi* w = host.build();
        w->showFullScreen();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kMomentMs));
        QApplication::setActiveWindow(w);
        return w;
    }

    // The window in the given language.
    RaVuZurovi* buildIn(int language, const std::function<void(WizardPara&)>& params)
    {
        return build([&](WizardPara& p) {
            gLan = language;
            params(p);
        });
    }

    // Opens the settings as the side bar's button does.
    WizardParaWidget* openSettings(RaVuZurovi* w)
    {
        w->SlotSystemPara();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownOnScreen(w->settingsPage); }, kMomentMs));
        return w->settingsPage;
    }

    QStringList records() const { return recordTexts(host.dir.file("RECORD.db")); }
};

// "Input output" of an operator asks the service login over the settings window; the code typed
// on the keypad over the login box opens the I/O page, and "Advanced Param" asks no second login.
TEST_F(BoxesOnTop, TheServiceLoginComesUpOverTheSettingsWindow)
{
    RaVuZurovi* w = build([](WizardPara& p) {
        p.isPswUsed = 1;
        p.setPasswordText("2468");
    });
    w->loginLevel = 1;
    WizardParaWidget* s = openSettings(w);
    const QDateTime now(QDate(2025, 3, 4), QTime(10, 0));
    gpPasswordBox->setClock([now] { return now; });
    int logins = 0;
    {
        ModalAnswers answers([&](QWidget* box) {
            ++logins;
            EXPECT_TRUE(logInOnScreen(box, serviceCode(1, now)));
        });
        EXPECT_TRUE(pressOnScreen(s->pageButton(3)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return s->currentPage == 3; }, kMomentMs)) << s->currentPage;
        // The login box and its keypad leave the screen as the window system takes them away: the
        // page bar's button is pressed once the screen shows it, and the page it leads to comes.
        ColorButton* advanced = s->pageButton(4);
        const AllOf<> button = ON_SCREEN(advanced);
        ASSERT_TRUE(QTest::qWaitFor(button, kMomentMs)) << button;
        EXPECT_TRUE(pressOnScreen(advanced));
        EXPECT_TRUE(QTest::qWaitFor([&] { return s->currentPage == 4; }, kMomentMs)) << s->currentPage;
    }
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(w->loginLevel, 2);
}

// Proc DLY typed on the keypad that comes up over the settings window; Confirm asks "save?" over
// the window, which takes no press while the question waits; Yes saves and records the change.
TEST_F(BoxesOnTop, ConfirmAsksOverTheWindowWhichWaitsForTheAnswer)
{
    RaVuZurovi* w = build();
    WizardParaWidget* s = openSettings(w);
    EditBox* proc = s->box(161);
    ASSERT_TRUE(pressOnScreen(proc->field()));
    const AllOf<> keypad = ON_SCREEN(gpNumPad);
    ASSERT_TRUE(QTest::qWaitFor(keypad, kMomentMs)) << keypad;
    ASSERT_TRUE(typeOnKeypad("25"));
    ASSERT_TRUE(pressOnScreen(gpNumPad->confirmKey()));
    EXPECT_EQ(proc->value(), 25);

    QStringList asked;
    bool pageBarTookAPress = false;
    {
        ModalAnswers answers([&](QWidget* box) {
            asked << boxText(box);
            // The camera page's button lies outside the box: the window under the box takes no press.
            pressOnScreen(s->pageButton(1));
            QApplication::processEvents();
            pageBarTookAPress = s->currentPage != 0;
            EXPECT_TRUE(answerOnScreen(box, true));
        });
        EXPECT_TRUE(pressOnScreen(s->pageButton(5)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !s->isVisible(); }, kMomentMs));
    }
    EXPECT_EQ(asked, QStringList{text(234)});
    EXPECT_FALSE(pageBarTookAPress);
    EXPECT_EQ(gpWPara->trigInDelay[0], 25);
    EXPECT_EQ(records().last(), text(235) + text(236).arg(text(263), "15", "25"));
}

// Every page that a press closes into the main screen keeps the next press at that place, while
// the double-tap time lasts (the finger's time: the events' timestamps), from the widget the main
// screen shows there; after it the press arrives. (The ROI editor's "End Set" over "Resample":
// tests/shell/test_mainscreen.cpp.)
TEST_F(BoxesOnTop, APressAtThePlaceThatClosedAPageIsDroppedForADoubleTapTime)
{
    RaVuZurovi* w = build([](WizardPara& p) { p.useStatistics = 1; });

    // The button, of the page shown, that closes it.
    const auto button = [](QWidget* page, int textId) -> QWidget* {
        for (ColorButton* b : page->findChildren<ColorButton*>())
            if (b->text() == text(textId) && shownOnScreen(b))
                return b;
        return nullptr;
    };
    struct Page
    {
        const char* name;
        ColorButton* IndexButton::*sideBarButton;  // opens the page
        std::function<QWidget*()> closer;
    };
    const Page pages[] = {
        {"ROI editor", &IndexButton::adjustAreaButton,
         [&] { return button(w->roiEditor, 42); }},  // "End Set"
        {"settings window", &IndexButton::systemParaButton,
         [&]() -> QWidget* { return w->settingsPage->pageButton(5); }},  // Confirm, nothing changed
        {"help pages", &IndexButton::helpButton,
         [&] { return button(w->helpPage, 58); }},  // "Return"
        {"statistics viewer", &IndexButton::statisticsButton,
         [&] { return button(StatisticsWidget::instance, 58); }},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        ModalAnswers answers([](QWidget* modal) { EXPECT_TRUE(answerOnScreen(modal, false)); });
        ASSERT_TRUE(pressOnScreen(w->cameraViews[0]));
        ASSERT_TRUE(pressOnScreen(w->sideBar->*page.sideBarButton));
        QWidget* closer = nullptr;
        const AllOf<> closerShown{{"the page's closer", [&] { return (closer = page.closer()) != nullptr; }},
                                  {"the closer shown on the screen", [&] { return shownOnScreen(closer); }}};
        ASSERT_TRUE(QTest::qWaitFor(closerShown, kMomentMs)) << closerShown;
        const QPoint at = closer->mapToGlobal(closer->rect().center());
        const int t = fingerTimeNow();
        ASSERT_TRUE(pressOnScreen(closer, closer->rect().center(), tapTime(t)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ScreenPages::mainScreenShown(*w); }, kMomentMs));
        QWidget* under = QApplication::widgetAt(at);
        ASSERT_NE(under, nullptr);
        PressCount arrived(under);
        pressOnScreen(under, under->mapFromGlobal(at), tapTime(t + 200));
        EXPECT_EQ(arrived.count, 0);
        pressOnScreen(under, under->mapFromGlobal(at), tapTime(t + 200 + 10 * TapThroughGuard::kWindowMs));
        EXPECT_EQ(arrived.count, 1);
        // Whatever that press opened goes again.
        for (ScreenPages::Page p : {ScreenPages::RoiEditor, ScreenPages::Settings, ScreenPages::Help,
                                    ScreenPages::Statistics})
            ScreenPages::hide(*w, p);
    }
}

// The export question of the statistics page comes up over the page, which covers the screen.
TEST_F(BoxesOnTop, TheStatisticsExportQuestionComesUpOverThePage)
{
    RaVuZurovi* w = build([](WizardPara& p) { p.useStatistics = 1; });
    ASSERT_TRUE(ScreenPages::show(*w, ScreenPages::Statistics, "statistics"));
    StatisticsWidget* page = StatisticsWidget::instance;
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownOnScreen(page); }, kMomentMs));
    ColorButton* exportButton = nullptr;
    for (ColorButton* b : page->findChildren<ColorButton*>())
        if (b->text() == text(326))
            exportButton = b;
    ASSERT_NE(exportButton, nullptr);
    QStringList asked;
    {
        ModalAnswers answers([&](QWidget* box) {
            asked << boxText(box);
            EXPECT_TRUE(answerOnScreen(box, false));
        });
        EXPECT_TRUE(pressOnScreen(exportButton));
        const AllOf<> answered{WAIT_PART(!asked.isEmpty()), WAIT_PART(!QApplication::activeModalWidget())};
        EXPECT_TRUE(QTest::qWaitFor(answered, kMomentMs)) << answered;
    }
    EXPECT_EQ(asked, QStringList{text(324)});
    EXPECT_TRUE(page->isVisible());
}

// A question asked while another waits (here from a timer) comes up in a box of its own over the
// waiting one, which keeps its text; each gets its own answer.
TEST_F(BoxesOnTop, AQuestionAskedWhileAnotherWaitsGetsABoxOfItsOwn)
{
    build();
    int second = -1;
    QStringList asked;
    QString waitingText;
    ModalAnswers answers([&](QWidget* box) {
        asked << boxText(box);
        if (asked.size() == 1) {
            // Not answered yet: a timer asks the second question meanwhile.
            QTimer::singleShot(0, [&] {
                gpChooseBox->setText("second");
                second = gpChooseBox->exec();
            });
            return;
        }
        if (box != gpChooseBox) {
            waitingText = gpChooseBox->text();
            EXPECT_TRUE(gpChooseBox->isVisible());
            EXPECT_TRUE(answerOnScreen(box, true));
        } else {
            EXPECT_TRUE(answerOnScreen(box, false));
        }
    });
    gpChooseBox->setText("first");
    const int first = gpChooseBox->exec();
    EXPECT_EQ(first, int(QDialog::Rejected));
    EXPECT_EQ(second, int(QDialog::Accepted));
    EXPECT_EQ(waitingText, "first");
    EXPECT_EQ(asked, (QStringList{"first", "second", "first"}));
}

// A double tap on a keypad's Confirm, 120 ms from tap to tap, in English, Japanese and Chinese:
// the first tap closes the keypad, the second lands where the screen then shows the page behind
// and reaches nothing there. The numeric keypad of the System page's "Mold DLY" closes over the
// filter size's "+5", which keeps its 3; the full keyboard of the Advanced page's group name over
// the "Number of zoom layers" field, which is neither emptied nor opens a keypad. A single tap
// there after the double-tap time acts.
TEST_F(BoxesOnTop, TheSecondTapOfADoubleTapOnAKeypadsConfirmReachesNothingBehind)
{
    for (const int language : kLanguages) {
        SCOPED_TRACE(language);
        RaVuZurovi* w = buildIn(language, [](WizardPara& p) {
            p.filterSize = 3;
            p.zoomLayers = 5;
        });
        WizardParaWidget* s = openSettings(w);
        EditBox* filterSize = s->box(22);
        EditBox* zoomLayers = s->box(664);
        ASSERT_NE(filterSize, nullptr);
        ASSERT_NE(zoomLayers, nullptr);
        const QString zoomLayersText = zoomLayers->field()->text();

        // Mold DLY: 4 on the numeric keypad; "+5" of the filter size lies behind its Confirm.
        ASSERT_TRUE(pressOnScreen(s->box(162)->field()));
        const AllOf<> keypad = ON_SCREEN(gpNumPad);
        ASSERT_TRUE(QTest::qWaitFor(keypad, kMomentMs)) << keypad;
        ASSERT_TRUE(typeOnKeypad("4"));
        const QPoint numConfirm = gpNumPad->confirmKey()->mapToGlobal(gpNumPad->confirmKey()->rect().center());
        int t = fingerTimeNow();
        ASSERT_TRUE(pressOnScreen(gpNumPad->confirmKey(), QPoint(-1, -1), tapTime(t)));
        ASSERT_FALSE(gpNumPad->isVisible());
        QWidget* behind = QApplication::widgetAt(numConfirm);
        ASSERT_EQ(behind, filterSize->plusFiveButton());
        {
            PressCount arrived(behind);
            pressOnScreen(behind, behind->mapFromGlobal(numConfirm), tapTime(t + 120));
            EXPECT_EQ(arrived.count, 0);
        }
        EXPECT_EQ(filterSize->value(), 3);
        EXPECT_EQ(s->box(162)->value(), 4);
        pressOnScreen(behind, behind->mapFromGlobal(numConfirm), tapTime(t + 120 + 2 * TapThroughGuard::kWindowMs));
        EXPECT_EQ(filterSize->value(), 8);

        // The Advanced page (service login) and its group name on the full keyboard.
        w->loginLevel = 2;
        ASSERT_TRUE(pressOnScreen(s->pageButton(4)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return s->currentPage == 4; }, kMomentMs));
        ASSERT_TRUE(pressOnScreen(s->groupNameEdit));
        const AllOf<> charPad = ON_SCREEN(gpNumCharPad);
        ASSERT_TRUE(QTest::qWaitFor(charPad, kMomentMs)) << charPad;
        for (const QChar c : QString("g7")) {
            ColorButton* key = nullptr;
            for (int id = 0; id < 37 && !key; ++id)
                if (gpNumCharPad->charKey(id)->text() == QString(c))
                    key = gpNumCharPad->charKey(id);
            ASSERT_NE(key, nullptr);
            ASSERT_TRUE(pressOnScreen(key));
        }
        ColorButton* charConfirm = gpNumCharPad->confirmKey();
        const QPoint charAt = charConfirm->mapToGlobal(charConfirm->rect().center());
        t = fingerTimeNow();
        ASSERT_TRUE(pressOnScreen(charConfirm, QPoint(-1, -1), tapTime(t)));
        ASSERT_FALSE(gpNumCharPad->isVisible());
        behind = QApplication::widgetAt(charAt);
        ASSERT_TRUE(behind && (behind == zoomLayers || zoomLayers->isAncestorOf(behind)))
            << "the zoom layers field is not behind";
        {
            PressCount arrived(behind);
            pressOnScreen(behind, behind->mapFromGlobal(charAt), tapTime(t + 120));
            EXPECT_EQ(arrived.count, 0);
        }
        EXPECT_EQ(zoomLayers->field()->text(), zoomLayersText);
        EXPECT_FALSE(gpNumPad && gpNumPad->isVisible());
        EXPECT_EQ(s->groupNameEdit->text(), "g7");
    }
}

// The login box with its keypad open, in English, Japanese and Chinese: the screen shows the
// box's Confirm and Cancel whole beside the keypad, and one press on Cancel closes the box. In
// the picture the buttons stand clear of the keypad.
TEST_F(BoxesOnTop, TheLoginBoxShowsConfirmAndCancelBesideItsKeypad)
{
    for (const int language : kLanguages) {
        SCOPED_TRACE(language);
        RaVuZurovi* w = buildIn(language, [](WizardPara& p) {
            p.isPswUsed = 1;
            p.setPasswordText("2468");
        });
        w->loginLevel = 1;
        WizardParaWidget* s = openSettings(w);
        int asked = 0;
        bool closedByOnePress = false;
        {
            ModalAnswers answers([&](QWidget* box) {
                ++asked;
                auto* login = qobject_cast<PasswordBox*>(box);
                ASSERT_NE(login, nullptr);
                ASSERT_TRUE(pressOnScreen(login->passwordField()));
                const AllOf<> keypad = ON_SCREEN(gpNumPad);
                ASSERT_TRUE(QTest::qWaitFor(keypad, kMomentMs)) << keypad;
                const QImage screen = xvfbshots::screenshot(QString("login-keypad-%1").arg(language));
                for (ColorButton* b : {login->confirmButton(), login->cancelButton()}) {
                    EXPECT_FALSE(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())
                                     .intersects(QRect(gpNumPad->mapToGlobal(QPoint(0, 0)), gpNumPad->size())))
                        << qPrintable(b->text());
                    EXPECT_GT(shownShare(screen, b), 0.95) << qPrintable(b->text());
                }
                pressOnScreen(login->cancelButton());
                closedByOnePress = !login->isVisible();
                if (!closedByOnePress)
                    login->reject();
            });
            EXPECT_TRUE(pressOnScreen(s->pageButton(3)));
            const AllOf<> answered{WAIT_PART(asked > 0), WAIT_PART(!QApplication::activeModalWidget())};
            EXPECT_TRUE(QTest::qWaitFor(answered, kMomentMs)) << answered;
        }
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(closedByOnePress);
        EXPECT_EQ(s->currentPage, 0);
        EXPECT_EQ(w->loginLevel, 1);
    }
}

// The zoom and move buttons lie under the settings window and the ROI editor: with the settings
// open the window's left border shows over the magnifier, and the seven buttons unfolded by the
// part of it that shows beside the window stay under the window (the picture shows the window
// there, as it paints itself); the editor's panel moved to the left edge covers the magnifier
// that the buttons fold back to.
TEST_F(BoxesOnTop, TheSettingsWindowAndTheEditorCoverTheZoomButtons)
{
    RaVuZurovi* w = build();
    ASSERT_EQ(w->zoomButtonsMode, 1);
    const QVector<ColorButton*> buttons = {w->enlargeButton,  w->originButton,   w->reduceButton,  w->moveUpButton,
                                           w->moveDownButton, w->moveLeftButton, w->moveRightButton};
    WizardParaWidget* s = openSettings(w);
    const QRect window(s->mapToGlobal(QPoint(0, 0)), s->size());
    const QRect magnifier(w->enlargeButton->mapToGlobal(QPoint(0, 0)), w->enlargeButton->size());
    ASSERT_TRUE(window.intersects(magnifier));
    ASSERT_TRUE(pressOnScreen(w->enlargeButton, w->enlargeButton->mapFromGlobal(QPoint(magnifier.left() + 10,
                                                                                       magnifier.center().y()))));
    ASSERT_EQ(w->zoomButtonsMode, 2);
    const QImage screen = xvfbshots::screenshot("settings-over-zoom-buttons");
    const QImage own = s->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        ColorButton* b = buttons[i];
        const QRect over = QRect(b->mapToGlobal(QPoint(0, 0)), b->size()) & window;
        ASSERT_FALSE(over.isEmpty());
        QWidget* shown = QApplication::widgetAt(over.center());
        EXPECT_TRUE(shown == s || s->isAncestorOf(shown));
        int same = 0;
        int all = 0;
        for (int y = over.top(); y <= over.bottom(); y += 2)
            for (int x = over.left(); x <= over.right(); x += 2, ++all)
                same += (screen.pixel(x, y) & 0xFFFFFF) == (own.pixel(QPoint(x, y) - window.topLeft()) & 0xFFFFFF);
        EXPECT_GT(same, all * 95 / 100);
    }

    // The editor's panel at the left edge.
    ScreenPages::hide(*w, ScreenPages::Settings);
    ASSERT_TRUE(pressOnScreen(w->cameraViews[0]));
    ASSERT_TRUE(pressOnScreen(w->sideBar->adjustAreaButton));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownOnScreen(w->roiEditor->showHideButton); }, kMomentMs));
    ASSERT_TRUE(pressOnScreen(w->roiEditor->showHideButton));
    ASSERT_EQ(w->roiEditor->mapToGlobal(QPoint(0, 0)).x(), 0);
    // The unfolded buttons fold away (30 s without a press) while the editor is open.
    w->MTimerScale();
    ASSERT_EQ(w->zoomButtonsMode, 1);
    xvfbshots::screenshot("editor-over-zoom-buttons");
    EXPECT_FALSE(shownOnScreen(w->enlargeButton));
}

// A warning of the cycle (no trigger within the input time-out) that comes while a question waits
// goes under the question; once the question is answered the warning shows.
TEST_F(BoxesOnTop, ACycleWarningComesUnderAWaitingQuestion)
{
    RaVuZurovi* w = build();
    bool questionStayedOnTop = false;
    {
        ModalAnswers answers([&](QWidget* box) {
            w->mouldMachine().cycle().InCheck();
            QApplication::processEvents();
            questionStayedOnTop = shownOnScreen(box);
            answerOnScreen(box, false);
        });
        gpChooseBox->setText("question");
        EXPECT_EQ(gpChooseBox->exec(), int(QDialog::Rejected));
    }
    EXPECT_TRUE(questionStayedOnTop);
    const AllOf<> warning = ON_SCREEN(gpWarnBox);
    EXPECT_TRUE(QTest::qWaitFor(warning, kMomentMs)) << warning;
    EXPECT_EQ(gpWarnBox->text(), text(335));
}

// A warning the cycle put into a box of its own while a confirmation waited gives way to the next
// warning once the shared box is free again: the screen never shows the cycle's warning twice.
TEST_F(BoxesOnTop, ACycleWarningInItsOwnBoxGivesWayToTheNext)
{
    RaVuZurovi* w = build();
    {
        ModalAnswers answers([&](QWidget* box) {
            w->mouldMachine().cycle().InCheck();
            QApplication::processEvents();
            answerOnScreen(box, true);
        });
        gpWarnBox->setText("confirmation");
        gpWarnBox->exec();
    }
    w->mouldMachine().cycle().InCheck();
    QApplication::processEvents();
    int shown = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<WarnBox*>(top); box && box->isVisible() && box->text() == text(335))
            ++shown;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(shownOnScreen(gpWarnBox));
}

} // namespace

int main(int argc, char** argv)
{
    // Under ctest the program is started offscreen: it runs itself again on an X server of its
    // own, at the panel's screen size. Listing the tests needs no display.
    runUnderXvfb(argc, argv);
    return runProgramTests<QApplication>(argc, argv);
}
