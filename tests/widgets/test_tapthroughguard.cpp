// The guard against a second tap going through a page that closed, on a screen of its own: a page
// over the main screen whose button closes it onto the main screen's button, and a box, a window
// of its own, that may come up at that place. Pressed where the screen shows (screenpress.h).

#include "screenpress.h"
#include "testmain.h"
#include "widgets/tapthroughguard.h"

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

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
        screen.show();
        QApplication::setActiveWindow(&screen);
        guard = std::make_unique<TapThroughGuard>([this](const QObject* o) { return o == page; },
                                                  [this] { return !page->isVisible(); }, nullptr);
    }

    QWidget screen;
    QPushButton* mainButton = nullptr;
    QWidget* page = nullptr;
    QPushButton* closer = nullptr;
    std::unique_ptr<TapThroughGuard> guard;
};

// A second tap 200 ms after the one that closed the page, at its place: dropped on the main
// screen, but a box that came up there meanwhile takes it.
TEST_F(TapGuard, ABoxAtThePlaceOfTheClosingTapTakesTheSecondTap)
{
    const QPoint place = closer->mapToGlobal(closer->rect().center());
    for (const bool boxShown : {false, true}) {
        SCOPED_TRACE(boxShown ? "box" : "main screen");
        page->show();
        const int t = fingerTimeNow();
        ASSERT_TRUE(pressOnScreen(closer, closer->rect().center(), tapTime(t)));
        ASSERT_FALSE(page->isVisible());
        ASSERT_TRUE(guard->armed());

        QDialog box;
        auto* boxButton = new QPushButton("ok", &box);
        box.setGeometry(QRect(place - QPoint(150, 100), QSize(300, 200)));
        boxButton->setGeometry(box.rect());
        if (boxShown) {
            box.show();
            QApplication::setActiveWindow(&box);
        }
        QPushButton* under = boxShown ? boxButton : mainButton;
        PressCount arrived(under);
        EXPECT_TRUE(pressOnScreen(under, under->mapFromGlobal(place), tapTime(t + 200)));
        EXPECT_EQ(arrived.count, boxShown ? 1 : 0);
    }
}

} // namespace
