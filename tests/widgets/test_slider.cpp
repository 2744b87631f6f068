// The painted slider: geometry from its width, knob grab and drag, buttons, keypad entry.

#include "testmain.h"
#include "touchenv.h"
#include "widgets/colorbutton.h"
#include "widgets/slider.h"

#include <QDir>
#include <QPixmap>
#include <QSignalSpy>

// Drives a real slider widget with synthetic mouse events and checks its layout, value and
// on-screen keypad. The fixture builds one slider, 870 by 60 at (100, 400), on the page shared
// with the keypad, and paints it once before a test starts. Mouse helpers take an x inside the
// slider and keep y at 30. Since the knob's place is worked out while painting, tests that change
// the value grab the widget again before reading the knob's rectangle.
int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}

namespace {

QPixmap* skin(const QColor& color)
{
    auto* p = new QPixmap(20, 20);
    p->fill(color);
    return p;
}

} // namespace

class SliderTest : public TouchEnv
{
protected:
    void SetUp() override
    {
        TouchEnv::SetUp();
        // The pixmaps are globals, made by the first test and reused by later ones. Only the first
        // pointer is checked, so the four must be set together.
        if (!gpPixmapEdit) {
            gpPixmapEdit = skin(QColor(40, 40, 40));
            gpPixmapSliderd = skin(QColor(90, 90, 90));
            gpPixmapSlideru = skin(QColor(0, 160, 230));
            gpPixmapSlidert = skin(QColor(250, 250, 250));
        }
        slider = new Slider(0, 255, 10, 128, page.get(), "Thresh");
        slider->setGeometry(100, 400, 870, 60);
        slider->show();
        slider->grab(); // paints once, which places the knob
    }

    void press(int x) { QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, 30)); }
    // Sent by hand so the event reports the left button as held, even after a release; whether a
    // move drags is then decided by the slider's own state.
    void move(int x)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &e);
    }
    void release(int x) { QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, 30)); }

    Slider* slider = nullptr;
};

TEST_F(SliderTest, GeometryFromTheWidth)
{
    EXPECT_EQ(slider->trackWidth(), 500);
    EXPECT_EQ(slider->trackOffset(), 15);
    EXPECT_EQ(slider->travel(), 475);
    EXPECT_EQ(slider->plusButton()->geometry(), QRect(800, 10, 70, 41));
    EXPECT_EQ(slider->minusButton()->geometry(), QRect(220, 10, 70, 41));
    EXPECT_EQ(slider->plusButton()->text(), "+ 1");
    EXPECT_EQ(slider->minusButton()->text(), "- 1");
    EXPECT_TRUE(slider->plusButton()->autoRepeat());
    EXPECT_EQ(slider->plusButton()->autoRepeatDelay(), 300);
    EXPECT_EQ(slider->minusButton()->autoRepeatInterval(), 50);
    EXPECT_EQ(slider->knobRect(), QRect(548, 3, 10, 54));
    EXPECT_EQ(slider->valueField()->geometry(), QRect(0, 0, 0, 60));
    EXPECT_EQ(slider->valueField()->flags(), 0x9);

    struct Case {
        int w, h;
        int track, offset, travel, buttonY;
    };
    // The track is the width less 370, the offset 3% of the track and the travel 95%, both cut to
    // whole pixels: 1000 gives 630, 18 and 598.
    for (const Case& c : {Case{1000, 80, 630, 18, 598, 20}, Case{600, 45, 230, 6, 218, 2}}) {
        slider->resize(c.w, c.h);
        EXPECT_EQ(slider->trackWidth(), c.track);
        EXPECT_EQ(slider->trackOffset(), c.offset);
        EXPECT_EQ(slider->travel(), c.travel);
        EXPECT_EQ(slider->plusButton()->pos(), QPoint(c.w - 70, c.buttonY));
        EXPECT_EQ(slider->minusButton()->pos(), QPoint(220, c.buttonY));
    }
}

TEST_F(SliderTest, KnobFollowsTheValue)
{
    struct Case {
        int value, knobX;
    };
    // The knob's x is 310 plus value * 475 / 255, rounded down: 128 gives 310 + 238 = 548.
    for (const Case& c : {Case{0, 310}, Case{128, 548}, Case{255, 785}, Case{1, 311}}) {
        slider->setValue(c.value);
        slider->grab();
        EXPECT_EQ(slider->knobRect().x(), c.knobX) << c.value;
    }
    // Minimum equals maximum here, so scaling by the range would divide by zero.
    slider->Reset(5, 5, 1, 5, "Same");
    slider->grab(); // no range: knob at the start of the travel
    EXPECT_EQ(slider->knobRect().x(), 310);
}

TEST_F(SliderTest, PressNearTheKnobGrabsIt)
{
    struct Case {
        int x;
        bool grabbed;
    };
    // The knob covers 548 to 557 and the grab zone reaches 20 pixels further on both sides, so 528
    // and 577 are the last hits.
    for (const Case& c : {Case{530, true}, Case{528, true}, Case{527, false}, Case{577, true}, Case{578, false}}) {
        press(c.x);
        EXPECT_EQ(slider->dragging(), c.grabbed) << c.x;
        release(c.x);
        EXPECT_FALSE(slider->dragging());
    }
}

TEST_F(SliderTest, DragMovesByWholeSteps)
{
    QSignalSpy changed(slider, &QAbstractSlider::valueChanged);
    press(550);
    move(551); // 255 / 475 of a step: nothing
    EXPECT_EQ(slider->value(), 128);
    move(552); // two pixels from the grab: one step
    EXPECT_EQ(slider->value(), 129);
    // 52 pixels left is 52 * 255 / 475 = 27.9 steps, cut toward zero to 27.
    move(500);
    EXPECT_EQ(slider->value(), 129 - 27);
    move(-2000);
    EXPECT_EQ(slider->value(), 0);
    release(0);
    move(800);
    EXPECT_EQ(slider->value(), 0);
    // One signal each for 129, 102 and 0; the moves that left the value alone sent none.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(SliderTest, ResetEndsADrag)
{
    press(550);
    ASSERT_TRUE(slider->dragging());
    slider->Reset(0, 100, 5, 50, "Area");
    EXPECT_FALSE(slider->dragging());
    move(700);
    EXPECT_EQ(slider->value(), 50);
    EXPECT_EQ(slider->objectName(), "Area");
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->pageStep(), 5);
}

TEST_F(SliderTest, ButtonsStopAtTheEnds)
{
    slider->setValue(254);
    QSignalSpy changed(slider, &QAbstractSlider::valueChanged);
    touch(slider->plusButton());
    touch(slider->plusButton());
    touch(slider->plusButton());
    EXPECT_EQ(slider->value(), 255);
    EXPECT_EQ(changed.count(), 1);
    // This setValue sends the second signal; the minus press at 0 adds none.
    slider->setValue(0);
    touch(slider->minusButton());
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(SliderTest, ValueBoxOpensTheKeypadAndDigitsClamp)
{
    slider->Reset(20, 255, 10, 128, "Thresh");
    // x 170 lies left of the minus button, which starts at 220. The value field has zero width, so
    // the slider itself handles the touch.
    release(170);
    EXPECT_EQ(current(), slider->valueField());
    ASSERT_TRUE(gpNumPad->isVisible());
    EXPECT_EQ(gpNumPad->parentWidget(), page.get());
    EXPECT_EQ(gpNumPad->pos(), QPoint(100, 400 + 65));
    EXPECT_EQ(slider->value(), 20); // the emptied field reads 0, clamped to the minimum

    const int keyOf[10] = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    touch(gpNumPad->digitKey(keyOf[3]));
    EXPECT_EQ(slider->value(), 20);
    // The field keeps the typed "3" although the value was clamped to 20, so the next digit makes
    // 30, not 200.
    touch(gpNumPad->digitKey(keyOf[0]));
    EXPECT_EQ(slider->value(), 30);
    touch(gpNumPad->digitKey(keyOf[0]));
    EXPECT_EQ(slider->value(), 255);
    for (int i = 0; i < 15; ++i) {
        touch(gpNumPad->digitKey(keyOf[9]));
        EXPECT_EQ(slider->value(), 255) << "digit " << i; // never wraps to the minimum
    }

    // confirm hides the keypad; the hidden field stays registered
    touch(gpNumPad->confirmKey());
    EXPECT_FALSE(gpNumPad->isVisible());
    EXPECT_EQ(current(), slider->valueField());
    release(600); // elsewhere: no keypad
    EXPECT_FALSE(gpNumPad->isVisible());
}

TEST_F(SliderTest, KeypadNearTheBottomGoesAbove)
{
    setScreen(1280, 800);
    auto* low = new Slider(0, 100, 1, 10, page.get(), "Low");
    low->setGeometry(50, 700, 870, 60);
    low->show();
    // A release without a press is enough to open the keypad. Placed below, it would start at 765
    // on a screen 800 high, so it goes to 490.
    QTest::mouseRelease(low, Qt::LeftButton, Qt::NoModifier, QPoint(135, 30));
    ASSERT_TRUE(gpNumPad->isVisible());
    EXPECT_EQ(gpNumPad->pos(), QPoint(50, 700 + 65 - 275));
}

TEST_F(SliderTest, NonNumbersGiveTheMinimum)
{
    slider->Reset(7, 255, 1, 100, "T");
    slider->SetText("abc");
    EXPECT_EQ(slider->value(), 7);
    slider->SetText("-5");
    EXPECT_EQ(slider->value(), 7);
    // Larger than a signed 32-bit integer holds, yet it must clamp to the maximum, not count as a
    // non-number.
    slider->SetText("4000000000");
    EXPECT_EQ(slider->value(), 255);
}

TEST_F(SliderTest, SavesAPicture)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("slider.png");
    EXPECT_TRUE(slider->grab().save(path));
}
