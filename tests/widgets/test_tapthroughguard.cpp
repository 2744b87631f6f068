// The guard against a second tap going through what closed, on a screen of its own: a page over
// the main screen whose button closes it onto the main screen's button, the numeric keypad over
// the page whose Confirm lies over the page's "+5", a box over the page whose button lies there
// too, and what may come up at that place after the closing tap. Pressed where the screen shows
// (screenpress.h).

#include "screenpress.h"
#include "testmain.h"
#include "widgets/numberinput.h"
#include "widgets/tapthroughguard.h"

#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}

namespace {

class TapGuard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        screen.setGeometry(0, 0, 800, 600);
        mainButton = new QPushButton("main", &screen);
        mainButton->setGeometry(300, 250, 200, 100);
        page = new QWidget(&screen);
        page->setGeometry(screen.rect());
        page->setAutoFillBackground(true);
        closer = new QPushButton("close", page);
        closer->setGeometry(mainButton->geometry());
        QObject::connect(closer, &QPushButton::clicked, page, &QWidget::hide);
        plusFive = new QPushButton("+5", page);
        plusFive->setGeometry(450, 400, 100, 60);
        // Beside "+5", just right of where the keypad ends.
        beside = new QPushButton("beside", page);
        beside->setGeometry(556, 400, 100, 60);
        // The keypad as a field of the page opens it: its Confirm over "+5".
        keypad = gpNumPad = new NumberInput(page);
        const QPoint confirmCentre = keypad->confirmKey()->geometry().center();
        keypad->move(plusFive->geometry().center() - confirmCentre);
        keypad->hide();
        screen.show();
        QApplication::setActiveWindow(&screen);
        guard = std::make_unique<TapThroughGuard>([this](const QObject* o) { return o == page; }, nullptr);
    }

    void TearDown() override
    {
        guard.reset();
        delete keypad;
    }

    // The centre of w on the screen.
    static QPoint centre(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }

    // Taps the widget the screen shows at the global point at finger time t; the presses that
    // reached it.
    static int tapAt(QPoint at, int t)
    {
        QWidget* under = QApplication::widgetAt(at);
        if (!under) {
            ADD_FAILURE() << "nothing on the screen at " << at.x() << "," << at.y();
            return -1;
        }
        PressCount arrived(under);
        pressOnScreen(under, under->mapFromGlobal(at), tapTime(t));
        return arrived.count;
    }

    QWidget screen;
    QPushButton* mainButton = nullptr;
    QWidget* page = nullptr;
    QPushButton* closer = nullptr;
    QPushButton* plusFive = nullptr;
    QPushButton* beside = nullptr;
    QPointer<NumberInput> keypad;
    std::unique_ptr<TapThroughGuard> guard;
};

// A double tap, 120 ms from tap to tap, on what closes a keypad, a box or a page: the second tap
// reaches nothing of what the closed one covered. The same tap after the double-tap time acts.
TEST_F(TapGuard, TheSecondTapOfADoubleTapReachesNothingTheClosedOneCovered)
{
    QDialog box(&screen, Qt::Dialog | Qt::FramelessWindowHint);
    auto* boxButton = new QPushButton("ok", &box);
    boxButton->setGeometry(0, 0, 200, 100);
    box.resize(300, 200);
    QObject::connect(boxButton, &QPushButton::clicked, &box, &QDialog::accept);

    const struct {
        const char* name;
        std::function<QWidget*()> open;  // shows what the tap closes; its button that closes it
        QWidget* behind;                 // what the screen shows there once it closed
    } cases[] = {
        {"numeric keypad", [&]() -> QWidget* {
             keypad->show();
             keypad->raise();
             return keypad->confirmKey();
         },
         plusFive},
        {"box", [&]() -> QWidget* {
             box.move(centre(plusFive) - boxButton->geometry().center());
             box.show();
             QApplication::setActiveWindow(&box);
             return boxButton;
         },
         plusFive},
        {"page", [&]() -> QWidget* { return closer; }, mainButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int secondAfter : {120, 50 + 10 * TapThroughGuard::kWindowMs}) {
            page->show();
            QWidget* button = c.open();
            ASSERT_TRUE(shownOnScreen(button));
            const QPoint at = centre(button);
            const int t = fingerTimeNow();
            ASSERT_EQ(tapAt(at, t), 1);
            ASSERT_FALSE(button->isVisible());
            ASSERT_EQ(QApplication::widgetAt(at), c.behind);
            EXPECT_EQ(tapAt(at, t + secondAfter), secondAfter < TapThroughGuard::kWindowMs ? 0 : 1)
                << "second tap " << secondAfter << " ms after the first";
        }
    }
}

// After the keypad closed, what is shown and was not under it takes the next press at once: a
// button just beside the keypad's edge, a box or a page that came up at the place since, or a
// button of the page itself that came up there since (stacked under the keypad, it came up later).
TEST_F(TapGuard, WhatTheClosedOneDidNotCoverTakesTheSecondTap)
{
    QDialog box(&screen, Qt::Dialog | Qt::FramelessWindowHint);
    auto* boxButton = new QPushButton("ok", &box);
    boxButton->setGeometry(0, 0, 300, 200);
    box.resize(300, 200);
    auto* raised = new QPushButton("raised page", &screen);
    raised->setGeometry(screen.rect());
    raised->hide();

    // The keypad's Confirm pressed near its right edge; the second tap lands 15 px on, beside it.
    const QRect confirm(keypad->confirmKey()->mapTo(page, QPoint(0, 0)), keypad->confirmKey()->size());
    const QPoint edge = page->mapToGlobal(QPoint(confirm.right() - 4, confirm.center().y()));
    const QPoint besideEdge = edge + QPoint(15, 0);
    // A button of the page at the place, stacked under the keypad: what the cycle shows there.
    auto* shownOnPage = new QPushButton("shown on the page", page);
    QRect shownPlace(0, 0, 120, 80);
    shownPlace.moveCenter(page->mapFromGlobal(edge));
    shownOnPage->setGeometry(shownPlace);
    shownOnPage->stackUnder(keypad);
    shownOnPage->hide();

    const struct {
        const char* name;
        QPoint second;
        std::function<void()> cameUp;  // what comes up after the closing tap was handled
        QWidget* takes;
    } cases[] = {
        {"a button beside the keypad", besideEdge, [] {}, beside},
        {"a box at the place", edge, [&] {
             box.move(edge - QPoint(150, 100));
             box.show();
             QApplication::setActiveWindow(&box);
         },
         boxButton},
        {"a page raised over the place", edge, [&] {
             raised->show();
             raised->raise();
         },
         raised},
        {"a button of the page shown under the keypad's place", edge, [&] { shownOnPage->show(); }, shownOnPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page->show();
        keypad->show();
        keypad->raise();
        const int t = fingerTimeNow();
        ASSERT_EQ(tapAt(edge, t), 1);
        ASSERT_FALSE(keypad->isVisible());
        ASSERT_TRUE(guard->armed());
        // As the cycle does it, once the tap was handled.
        bool done = false;
        QTimer::singleShot(0, [&] {
            c.cameUp();
            done = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
        ASSERT_TRUE(QApplication::widgetAt(c.second) == c.takes) << "the screen shows something else there";
        EXPECT_EQ(tapAt(c.second, t + 120), 1);
        box.hide();
        raised->hide();
        shownOnPage->hide();
        QApplication::setActiveWindow(&screen);
    }
}

} // namespace
