// Value boxes, range box, check box and picture label, driven through the numeric keypad and the
// step buttons with synthetic touches.

#include "testmain.h"
#include "touchenv.h"
#include "widgets/checkbox.h"
#include "widgets/colorbutton.h"
#include "widgets/editbox.h"
#include "widgets/editparam.h"
#include "widgets/edittempbox.h"
#include "widgets/edittempparam.h"
#include "widgets/label.h"

#include <QLabel>
#include <QSignalSpy>

#include <limits>

// Checks number entry on a shared page: each test puts a box there, touches a step button or a
// field and keypad keys, and compares the stored integer with the text shown. ValueBoxTest
// supplies the box factory and typeDigits(), and TempBoxTest builds on it for boxes with two
// editable limits. A field must be touched before digits are typed, because that touch opens the
// keypad and ties it to the field. Stored values are raw integers; the divisor changes only how
// they are displayed and how the step buttons are captioned.
int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}

class ValueBoxTest : public TouchEnv
{
protected:
    // The page becomes the parent, so a box that a test doesn't delete goes with the page. The
    // fixed position matters: the keypad test computes its expected position from 200,300.
    EditBox* box(int lo, int hi, int type = 0, int divisor = 1, const QString& unit = QString())
    {
        auto* b = new EditBox(lo, hi, page.get(), "Delay", unit, type, divisor);
        b->move(200, 300);
        b->show();
        return b;
    }

    // Takes decimal digits only: the keys 1 to 9 have the indexes 0 to 8 and 0 has index 9, so "5"
    // presses key 4. Any other character has the digit value -1 and would give the index -2.
    void typeDigits(const QString& digits)
    {
        for (QChar c : digits) {
            const int d = c.digitValue();
            touch(gpNumPad->digitKey(d == 0 ? 9 : d - 1));
        }
    }
};

TEST_F(ValueBoxTest, RowLayoutCaptionsAndRepeat)
{
    EditBox* b = box(0, 100);
    EXPECT_EQ(b->captionLabel()->size(), QSize(160, 50));
    EXPECT_EQ(b->field()->size(), QSize(150, 50));
    EXPECT_EQ(b->field()->flags(), 0x9);
    EXPECT_EQ(b->captionLabel()->font().pixelSize(), 27);
    EXPECT_EQ(b->captionLabel()->palette().color(QPalette::Inactive, QPalette::WindowText), QColor(Qt::yellow));
    // left to right: caption, -5, -1, field, +1, +5, ten pixels apart
    const QWidget* order[] = {b->captionLabel(), b->minusFiveButton(), b->minusOneButton(), b->field(),
                              b->plusOneButton(), b->plusFiveButton()};
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(order[i]->x(), order[i - 1]->x() + order[i - 1]->width() + 10) << i;
    // Held down, a button steps again after 300 ms and then every 50 ms, about 20 steps a second.
    for (ColorButton* s : {b->minusFiveButton(), b->minusOneButton(), b->plusOneButton(), b->plusFiveButton()}) {
        EXPECT_EQ(s->size(), QSize(130, 50));
        EXPECT_TRUE(s->autoRepeat());
        EXPECT_EQ(s->autoRepeatDelay(), 300);
        EXPECT_EQ(s->autoRepeatInterval(), 50);
    }

    struct Captions {
        int divisor;
        const char* m5;
        const char* m1;
        const char* p1;
        const char* p5;
    };
    // The steps are always 1 and 5 raw units, so a caption is the step over the divisor: 5 / 100
    // gives 0.05.
    for (const Captions& c : {Captions{1, "- 5", "- 1", "+ 1", "+ 5"}, Captions{10, "- 0.5", "- 0.1", "+ 0.1", "+ 0.5"},
                              Captions{100, "- 0.05", "- 0.01", "+ 0.01", "+ 0.05"}}) {
        EditBox* d = box(0, 100, 2, c.divisor);
        EXPECT_EQ(d->minusFiveButton()->text(), c.m5);
        EXPECT_EQ(d->minusOneButton()->text(), c.m1);
        EXPECT_EQ(d->plusOneButton()->text(), c.p1);
        EXPECT_EQ(d->plusFiveButton()->text(), c.p5);
    }
}

TEST_F(ValueBoxTest, SampleModeAndSampleShow)
{
    EditBox* b = box(0, 100);
    b->setSampleMode();
    EXPECT_EQ(b->captionLabel()->width(), 120);
    EXPECT_EQ(b->minusOneButton()->width(), 90);
    EXPECT_EQ(b->plusOneButton()->width(), 90);
    EXPECT_EQ(b->field()->width(), 100);
    EXPECT_FALSE(b->minusFiveButton()->isVisible());
    EXPECT_FALSE(b->plusFiveButton()->isVisible());
    // The button that stays visible gives the two hidden checks their meaning, as isVisible() is
    // also false for every child of a hidden parent.
    EXPECT_TRUE(b->plusOneButton()->isVisible());

    EditBox* s = box(0, 100);
    s->setSampleShow();
    for (ColorButton* x : {s->minusFiveButton(), s->minusOneButton(), s->plusOneButton(), s->plusFiveButton()})
        EXPECT_FALSE(x->isVisible());
    EXPECT_TRUE(s->field()->isVisible());
    EXPECT_TRUE(s->captionLabel()->isVisible());
}

TEST_F(ValueBoxTest, RangeTable)
{
    struct Case {
        int lo, hi;
        bool use0;
        int in, out;
    };
    // use0 admits exactly 0 beside the range: with 1..255 an input of 0 stays 0, while -3 still
    // goes to the lower limit 1.
    const Case cases[] = {
        {1, 255, false, 0, 1},   {1, 255, true, 0, 0},     {1, 255, true, -3, 1}, {1, 255, false, 256, 255},
        {10, 500, false, 7, 10}, {10, 500, false, 500, 500}, {-20, 20, false, -21, -20},
    };
    for (const Case& c : cases) {
        EditBox* b = box(c.lo, c.hi);
        b->setUse0(c.use0);
        b->setValue(c.in);
        EXPECT_EQ(b->value(), c.out) << c.lo << ".." << c.hi << " use0 " << c.use0 << " in " << c.in;
        EXPECT_EQ(b->field()->text(), QString::number(c.out));
        delete b;
    }
}

TEST_F(ValueBoxTest, StepsAndDisplayInTenths)
{
    struct Case {
        void (EditBox::*step)();
        const char* shown;
        int raw;
    };
    // Each case starts from raw 123 on a fresh box, so SubFive gives 118, shown as 11.8.
    const Case cases[] = {{&EditBox::AddOne, "12.4", 124}, {&EditBox::SubFive, "11.8", 118},
                          {&EditBox::SubOne, "12.2", 122}, {&EditBox::AddFive, "12.8", 128}};
    for (const Case& c : cases) {
        EditBox* b = box(0, 10000, 2, 10);
        b->setValue(123);
        EXPECT_EQ(b->field()->text(), "12.3");
        (b->*c.step)();
        EXPECT_EQ(b->field()->text(), c.shown);
        EXPECT_EQ(b->value(), c.raw);
        delete b;
    }

    // Touching the step buttons; every step passes the range check.
    EditBox* b = box(0, 7);
    // 4 + 5 = 9 stops at 7, then 7 - 1 - 5 = 1, and 1 - 5 = -4 stops at 0.
    b->setValue(4);
    touch(b->plusFiveButton());
    EXPECT_EQ(b->value(), 7);
    touch(b->minusOneButton());
    touch(b->minusFiveButton());
    EXPECT_EQ(b->value(), 1);
    touch(b->minusFiveButton());
    EXPECT_EQ(b->value(), 0);
}

TEST_F(ValueBoxTest, EverySetValueSignals)
{
    EditBox* b = box(0, 100);
    b->setValue(40);
    // The spy is attached after the first setValue(40), so the two signals counted are those of
    // the repeated 40 and of 400, which is signalled as the clamped 100.
    QSignalSpy changed(b, &EditBox::valueChanged);
    b->setValue(40);
    b->setValue(400);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 40);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 100);

    // Unlike setValue(), this stores the number past the limit and sends no signal, and the field
    // goes on showing 100. Value and text may therefore differ after it.
    b->setInputValue(555);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(b->value(), 555);
    EXPECT_EQ(b->field()->text(), "100");
}

TEST_F(ValueBoxTest, KeypadDigitsClampAsTheValueGrows)
{
    EditBox* b = box(10, 500);
    b->setValue(77);
    touch(b->field());
    ASSERT_TRUE(gpNumPad->isVisible());
    // the keypad lies in the box's parent, below the field
    EXPECT_EQ(gpNumPad->parentWidget(), page.get());
    // The field's position is relative to the box, so the box's own 200,300 is added to get page
    // coordinates. The 55 is the field height of 50 plus a gap of 5.
    EXPECT_EQ(gpNumPad->pos(), QPoint(200 + b->field()->x(), 300 + b->field()->y() + 55));
    EXPECT_EQ(b->field()->text(), "");
    EXPECT_EQ(b->value(), 77);

    // The first digit replaces the 77, and each key works on the already clamped number: 2 becomes
    // 10, then 105, then 1059 becomes 500, and backspace leaves 50. A lower limit of more than one
    // digit thus changes what the next digit is appended to.
    typeDigits("2");
    EXPECT_EQ(b->field()->text(), "10");
    typeDigits("5");
    EXPECT_EQ(b->field()->text(), "105");
    typeDigits("9");
    EXPECT_EQ(b->field()->text(), "500");
    touch(gpNumPad->backspaceKey());
    EXPECT_EQ(b->value(), 50);
}

TEST_F(ValueBoxTest, LongEntryNeverWrapsAround)
{
    const int top = std::numeric_limits<int>::max();
    EditBox* b = box(0, top);
    touch(b->field());
    for (int i = 0; i < 15; ++i) {
        typeDigits("9");
        // Checked after each digit, since a wrapped value could be clamped back into range by a
        // later one.
        EXPECT_GE(b->value(), 0) << "digit " << i;
    }
    EXPECT_EQ(b->value(), top);

    EditBox* n = box(-1000, 1000);
    n->setValue(-5);
    touch(n->field());
    touch(gpNumPad->digitKey(0)); // first digit replaces: 1
    EXPECT_EQ(n->value(), 1);
    n->setValue(-5);
    // Calling addValue() directly appends to -5 instead of starting a new number as the key above
    // did, so the entry stays negative and ends at the lower limit.
    for (int i = 0; i < 15; ++i)
        n->field()->addValue("9", false);
    EXPECT_EQ(n->value(), -1000);
}

TEST_F(ValueBoxTest, BackspaceInTenthsAndConfirmWithoutKey)
{
    EditBox* b = box(0, 10000, 2, 10);
    b->setValue(123);
    touch(b->field());
    EXPECT_EQ(b->field()->text(), "");
    touch(gpNumPad->confirmKey()); // no key: the value comes back
    EXPECT_EQ(b->field()->text(), "12.3");
    EXPECT_EQ(current(), nullptr);

    touch(b->field());
    // Backspace as the first key works on the kept value although the field is blank: 123 becomes
    // 12, shown as 1.2.
    touch(gpNumPad->backspaceKey());
    EXPECT_EQ(b->field()->text(), "1.2");
    // A digit after that backspace still starts a new number: 1, 12, 123. Were it appended to the
    // 12, the entry would run into the limit of 10000.
    typeDigits("1");
    typeDigits("2");
    typeDigits("3");
    EXPECT_EQ(b->field()->text(), "12.3");
}

TEST_F(ValueBoxTest, UnitLabelFollowsTheNumber)
{
    EditBox* b = box(0, 1000, 0, 1, "ms");
    QLabel* unit = b->field()->unitLabel();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->size(), QSize(2 * 27 + 10, 50));
    EXPECT_EQ(b->field()->textMargins().right(), 64);
    b->setValue(123);
    // The number is centred in the room left of the unit: 150 - 64 = 86, three digits at half of
    // 27 give 40 after truncation, and (86 + 40) / 2 = 63.
    EXPECT_EQ(b->field()->unitLabelX(), (150 - 64 + int(3 * 27 * 0.5)) / 2);
    // A box without a unit has no unit label at all, so callers must expect null.
    EXPECT_EQ(box(0, 10)->field()->unitLabel(), nullptr);
}

// ---------------------------------------------------------------------------------------------

class TempBoxTest : public ValueBoxTest
{
protected:
    // Both limits may lie within 0..1000, the range that the tests below see them clamped to.
    EditTempBox* tempBox(int type, int divisor)
    {
        auto* b = new EditTempBox(0, 1000, 0, 0, page.get(), "Temp", QString(), type, divisor);
        b->move(100, 200);
        b->show();
        return b;
    }
};

TEST_F(TempBoxTest, UpperLimitTypedThenClampedOnFocusLoss)
{
    EditTempBox* b = tempBox(0, 1);
    b->setValueRange(5, 50);
    touch(b->upperField());
    typeDigits("1");
    typeDigits("2");
    typeDigits("3");
    EXPECT_EQ(b->upperField()->text(), "123");
    EXPECT_EQ(b->getMaxValue(), 123);
    typeDigits("4");
    typeDigits("5");
    // No clamping while typing: 12345 stands until the field loses the focus.
    EXPECT_EQ(b->getMaxValue(), 12345);
    EXPECT_EQ(b->upperField()->text(), "12345");
    // Confirming ends the entry, which is when the limit is clamped; the lower limit must not
    // change with it.
    touch(gpNumPad->confirmKey());
    EXPECT_EQ(b->getMaxValue(), 1000);
    EXPECT_EQ(b->upperField()->text(), "1000");
    EXPECT_EQ(b->getMinValue(), 5);

    // A long entry never wraps around: digits that would pass the integer range are not taken.
    touch(b->upperField());
    // Direct calls append to the 1000 even after a touch. Six nines fit, giving 1000999999; a
    // seventh would make 10009999999, above the int maximum of 2147483647, so it and the rest are
    // dropped.
    for (int i = 0; i < 15; ++i)
        b->upperField()->addValue("9", false);
    EXPECT_EQ(b->getMaxValue(), 1000999999);
    touch(gpNumPad->confirmKey());
    EXPECT_EQ(b->getMaxValue(), 1000);
}

TEST_F(TempBoxTest, LowerLimitFieldAndJudge)
{
    EditTempBox* b = tempBox(2, 10);
    b->setValueRange(100, 300);
    EXPECT_EQ(b->lowerField()->text(), "10");
    EXPECT_EQ(b->upperField()->text(), "30");
    b->setValue(255);
    EXPECT_EQ(b->valueText()->text(), "25.5");
    EXPECT_TRUE(b->judgeValue());
    // 301 is one raw unit over the upper limit, and 100 below equals the lower one, which still
    // counts as inside.
    b->setValue(301);
    EXPECT_FALSE(b->judgeValue());
    b->setValue(100);
    EXPECT_TRUE(b->judgeValue());

    touch(b->lowerField());
    // Typed digits are raw units: 4 replaces the 100 and reads 0.4, and backspace then leaves 0.
    typeDigits("4");
    EXPECT_EQ(b->getMinValue(), 4);
    EXPECT_EQ(b->lowerField()->text(), "0.4");
    touch(gpNumPad->backspaceKey());
    EXPECT_EQ(b->getMinValue(), 0);
    EXPECT_TRUE(b->checkFocus(b->upperField()));
    EXPECT_FALSE(b->checkFocus(b->lowerField()));
}

TEST_F(TempBoxTest, CheckRangeClampsBothLimits)
{
    EditTempBox* b = tempBox(0, 1);
    b->setValueRange(-7, 5000);
    // Both limits are pulled in, -7 to 0 and 5000 to 1000, and the fields must show the clamped
    // numbers too.
    b->CheckRange();
    EXPECT_EQ(b->getMinValue(), 0);
    EXPECT_EQ(b->getMaxValue(), 1000);
    EXPECT_EQ(b->lowerField()->text(), "0");
    EXPECT_EQ(b->upperField()->text(), "1000");
}

// ---------------------------------------------------------------------------------------------

TEST_F(ValueBoxTest, CheckBoxValue)
{
    CheckBox c(page.get(), "On");
    // Any nonzero number checks the box, but it reads back as 1, so the 5 isn't kept.
    c.setValue(5);
    EXPECT_TRUE(c.isChecked());
    EXPECT_EQ(c.value(), 1);
    c.setValue(0);
    EXPECT_EQ(c.value(), 0);
    EXPECT_EQ(c.font().pixelSize(), 28);
    EXPECT_TRUE(c.styleSheet().contains("width: 32px; height: 32px;"));
}

TEST_F(ValueBoxTest, LabelReportsLeftTouchesOnly)
{
    QPixmap pm(10, 10);
    pm.fill(Qt::red);
    Label l(page.get(), pm);
    l.resize(40, 40);
    QSignalSpy clicked(&l, &Label::clicked);
    // The right button goes first, so the single signal counted afterwards can only come from the
    // left click.
    QTest::mouseClick(&l, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(&l, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(l.hasScaledContents());
}
