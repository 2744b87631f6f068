#ifndef TOUCHENV_H
#define TOUCHENV_H

// Shared set-up of the touch-entry tests: the two keypads, the texts they show and a
// screen-sized page to put fields on. No main window is built: the toolkit then keeps the
// keypads' current field itself.

#include "app/globals.h"
#include "app/texttable.h"
#include "widgets/edit.h"
#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"
#include "widgets/toolkitfont.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

// One test's world: keypads and a top-level page of the screen's size.
class TouchEnv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installToolkitFont();
        static const int filled = FillTextTable();
        ASSERT_GT(filled, 600);
        gLan = 1;
        setScreen(1920, 1080);
        gpNumPad = new NumberInput(nullptr);
        gpNumCharPad = new NumCharInput(nullptr);
    }

    void TearDown() override
    {
        page.reset();
        delete gpNumPad;
        delete gpNumCharPad;
        gpNetDialog = nullptr;
    }

    // The page stands for the screen: a top-level widget of the screen's size at (0, 0).
    void setScreen(int w, int h)
    {
        gShowW = w;
        gShowH = h;
        page = std::make_unique<QWidget>();
        page->setGeometry(0, 0, w, h);
        page->show();
        QApplication::setActiveWindow(page.get());
    }

    // A touch on a widget: press and release at its centre.
    static void touch(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

    static Edit* current() { return currentTouchEdit(); }

    std::unique_ptr<QWidget> page;
};

// The two screens the boxes are placed for, and the top-left corner of a 750 x 370 box centred on
// each.
struct BoxScreen {
    int w, h;
    QPoint corner;
};

inline auto boxScreens()
{
    return ::testing::Values(BoxScreen{1920, 1080, QPoint(585, 355)}, BoxScreen{1280, 800, QPoint(265, 215)});
}

// Shows each box in turn and expects it at the centred place of a 750 x 370 box.
inline void expectCentredBoxes(const BoxScreen& screen, std::initializer_list<QWidget*> boxes)
{
    const QRect expected(screen.corner, QSize(750, 370));
    for (QWidget* box : boxes) {
        box->show();
        EXPECT_EQ(box->geometry(), expected) << box->metaObject()->className();
        box->hide();
    }
}

#endif // TOUCHENV_H
