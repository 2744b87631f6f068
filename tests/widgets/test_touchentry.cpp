// Touch fields and the two shared keypads: registration in currentEdit, keypad placement,
// keypad pages, clamps while typing, password shuffling. Driven with synthetic touches.

#include "testmain.h"
#include "testsupport.h"
#include "touchenv.h"
#include "widgets/colorbutton.h"
#include "widgets/passwordbox.h"

#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QSignalSpy>

#include <set>

// Drives Edit fields and the two shared keypads, gpNumPad and gpNumCharPad, with touches, then
// checks text, focus, visibility and position. A touch on a field normally makes it the current
// one and opens the keypad its flags ask for, under a parent the flags also choose. The keypad's
// keys then write into the current field until it loses the focus or is destroyed. The keypads
// serve all fields in turn, so a case that deletes one has to see it built again before using it.
int main(int argc, char** argv)
{
    return runQtTests<QApplication>(argc, argv);
}

namespace {

// Joins the key faces in key order, so the plain layout reads "1234567890" and a shuffled one
// shows its order.
QString keyTexts(const NumberInput* pad)
{
    QString s;
    for (int i = 0; i < 10; ++i)
        s += pad->digitKey(i)->text();
    return s;
}

// Takes a start and a count because the keyboard's rows differ in length: 11, 10, 9 and 7 keys,
// starting at 0, 11, 21 and 30.
QString rowTexts(const NumCharInput* pad, int first, int count)
{
    QString s;
    for (int i = first; i < first + count; ++i)
        s += pad->charKey(i)->text();
    return s;
}

} // namespace

class EditTest : public TouchEnv
{
protected:
    // The field belongs to its parent, the page unless another is given. It is shown at once,
    // since a touch needs a visible target.
    Edit* field(int flags, const QRect& geometry, QWidget* parent = nullptr)
    {
        auto* e = new Edit(flags, parent ? parent : page.get(), 1);
        e->setGeometry(geometry);
        e->show();
        return e;
    }

    // Picks keys by place, not by face: 1 to 9 lie at index 0 to 8 and 0 at index 9. This holds
    // only for the plain order; on a shuffled keypad it would enter other digits.
    void typeDigits(const QString& digits)
    {
        for (QChar c : digits) {
            const int d = c.digitValue();
            touch(gpNumPad->digitKey(d == 0 ? 9 : d - 1));
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Keypad placement

struct Placement {
    const char* name;
    int screenW, screenH;
    int flags;
    QRect field;
    // In the coordinates of the keypad's parent, not of the screen.
    QPoint expected;
};
CASE_PRINTS_ITS_NAME(Placement);

class KeypadPlacement : public EditTest, public ::testing::WithParamInterface<Placement>
{};

TEST_P(KeypadPlacement, OpensBesideTheField)
{
    const Placement& p = GetParam();
    // The screen size goes in before the touch, because the place is worked out when the keypad
    // opens.
    setScreen(p.screenW, p.screenH);
    Edit* e = field(p.flags, p.field);
    touch(e);
    ASSERT_EQ(current(), e);
    // The cast gives both arms of the conditional one common type.
    QWidget* pad = (p.flags & Edit::CharPad) ? static_cast<QWidget*>(gpNumCharPad) : gpNumPad;
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->parentWidget(), page.get());
    EXPECT_EQ(pad->pos(), p.expected);
}

// Below, the top is the field's lower edge plus 5: 300 + 50 + 5 = 355. Above, it is the lower edge
// less the keypad's height and 40: 900 + 50 - 230 - 40 = 680, so a field 50 high is overlapped by
// 10, while one 40 high is just cleared (600 + 40 - 270 = 370). At the right edge the keypad is
// pulled in: 1920 - 427 = 1493. The keyboard, 785 x 295, follows the same sums: 1920 - 785 = 1135
// and 700 + 50 - 295 - 40 = 415.
INSTANTIATE_TEST_SUITE_P(
    Screens, KeypadPlacement,
    ::testing::Values(
        // 1920 x 1080: the keypad goes above when its bottom reaches 1080 - 49.
        Placement{"FhdBelow", 1920, 1080, 0x5, QRect(100, 300, 200, 50), QPoint(100, 355)},
        Placement{"FhdAboveOverlapsField", 1920, 1080, 0x5, QRect(100, 900, 200, 50), QPoint(100, 680)},
        Placement{"FhdRightEdge", 1920, 1080, 0x5, QRect(1800, 300, 100, 50), QPoint(1493, 355)},
        Placement{"FhdKeyboardRightEdge", 1920, 1080, 0x6, QRect(1500, 100, 200, 50), QPoint(1135, 155)},
        Placement{"FhdKeyboardAbove", 1920, 1080, 0x6, QRect(10, 700, 200, 50), QPoint(10, 415)},
        // 1280 x 800: limit 751.
        Placement{"WxgaAboveJustClearsField", 1280, 800, 0x5, QRect(100, 600, 200, 40), QPoint(100, 370)},
        Placement{"WxgaBelow", 1280, 800, 0x5, QRect(100, 400, 200, 50), QPoint(100, 455)},
        Placement{"WxgaKeyboardRightEdge", 1280, 800, 0x6, QRect(600, 300, 200, 50), QPoint(495, 355)},
        Placement{"WxgaKeyboardAbove", 1280, 800, 0x6, QRect(0, 500, 200, 50), QPoint(0, 215)},
        Placement{"WxgaNearBottom", 1280, 800, 0x5, QRect(1200, 700, 80, 50), QPoint(853, 480)}),
    [](const ::testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

TEST_F(EditTest, KeypadStaysInsideASmallParent)
{
    auto* box = new QWidget(page.get());
    box->setGeometry(0, 0, 600, 400);
    box->show();
    // The screen has room below this field, but the parent has not: the keypad is pushed up to 400
    // - 230 = 170 and so lies over the field.
    Edit* e = field(0x5, QRect(10, 200, 100, 50), box);
    touch(e);
    EXPECT_EQ(gpNumPad->parentWidget(), box);
    // Below the field would end at 485, beyond the parent's 400 rows.
    EXPECT_EQ(gpNumPad->pos(), QPoint(10, 170));
}

TEST_F(EditTest, GrandparentAndGreatGrandparentKeypads)
{
    auto* row = new QWidget(page.get());
    row->setGeometry(300, 500, 800, 60);
    row->show();
    // With 0x9 the keypad goes to the field's grandparent, so the row's offset counts: x = 300 +
    // 200, y = 500 + 5 + 50 + 5 = 560. Inside the row, 60 high, it would have no room.
    Edit* inRow = field(0x9, QRect(200, 5, 150, 50), row);
    touch(inRow);
    EXPECT_EQ(gpNumPad->parentWidget(), page.get());
    EXPECT_EQ(gpNumPad->pos(), QPoint(500, 560));

    auto* outer = new QWidget(page.get());
    outer->setGeometry(100, 100, 900, 500);
    auto* inner = new QWidget(outer);
    inner->setGeometry(50, 50, 500, 300);
    outer->show();
    // One level further up with 0x11: the offsets of outer, inner and field add up to 160, and 160
    // + 50 + 5 gives 215.
    Edit* deep = field(0x11, QRect(10, 10, 100, 50), inner);
    touch(deep);
    EXPECT_EQ(current(), deep);
    EXPECT_EQ(gpNumPad->parentWidget(), page.get());
    EXPECT_EQ(gpNumPad->pos(), QPoint(160, 215));
}

TEST_F(EditTest, NetworkDialogKeypadIsNotPulledBackInside)
{
    setScreen(1280, 800);
    auto* dialog = new QWidget(page.get());
    dialog->setGeometry(200, 0, 600, 700);
    auto* frame = new QWidget(dialog);
    frame->setGeometry(20, 20, 580, 680);
    dialog->show();
    // Fields with 0x21 open their keypad on this dialog, so it must be set before the touch.
    gpNetDialog = dialog;

    // In the dialog the field lies at 560 + 20 = 580 and 100 + 20 = 120, which puts the keypad at
    // 120 + 50 + 5 = 175.
    Edit* e = field(0x21, QRect(560, 100, 40, 50), frame);
    touch(e);
    EXPECT_EQ(gpNumPad->parentWidget(), dialog);
    EXPECT_EQ(gpNumPad->pos(), QPoint(580, 175)); // right edge at 1007, beyond the dialog's 600

    // Below, the keypad would run from 655 to 885, past the screen's limit of 751, so it goes
    // above. The gap here is 5 over the field's top, not the 40 under its lower edge used for
    // ordinary fields.
    Edit* low = field(0x21, QRect(10, 580, 100, 50), frame);
    touch(low);
    EXPECT_EQ(gpNumPad->pos(), QPoint(30, 600 - 230 - 5)); // above, 5 px over the field
}

// ---------------------------------------------------------------------------------------------
// Registration, Return and confirm

TEST_F(EditTest, TouchRegistersFieldAndFocusLossReleasesIt)
{
    Edit* a = field(0x5, QRect(100, 100, 200, 50));
    Edit* b = field(0x6, QRect(100, 300, 200, 50));
    touch(a);
    EXPECT_EQ(current(), a);
    EXPECT_TRUE(gpNumPad->isVisible());

    // The touch moves the focus from a to b; losing it must release a and hide its keypad before
    // b's keyboard is up.
    touch(b);
    EXPECT_EQ(current(), b);
    EXPECT_FALSE(gpNumPad->isVisible());
    EXPECT_TRUE(gpNumCharPad->isVisible());
}

TEST_F(EditTest, NumericFieldEmptiesOnTouchKeyboardFieldKeepsText)
{
    Edit* num = field(0x5, QRect(100, 100, 200, 50));
    num->setText("42");
    touch(num);
    EXPECT_EQ(num->text(), "");
    typeDigits("7");
    // Only the first digit after the touch starts afresh; this one must be appended.
    typeDigits("3");
    EXPECT_EQ(num->text(), "73");

    Edit* txt = field(0x6, QRect(100, 300, 200, 50));
    txt->setText("ab");
    touch(txt);
    EXPECT_EQ(txt->text(), "ab");
    touch(gpNumCharPad->charKey(13)); // e
    EXPECT_EQ(txt->text(), "abe");
}

TEST_F(EditTest, BackspaceEmptyingTheFieldMakesTheNextDigitReplace)
{
    Edit* e = field(0x5, QRect(100, 100, 200, 50));
    touch(e);
    typeDigits("12");
    touch(gpNumPad->backspaceKey());
    touch(gpNumPad->backspaceKey());
    EXPECT_EQ(e->text(), "");
    // An emptied field sets the keypad back to its first-digit state. The first digit typed next
    // replaces and the second is appended, so 5 and 6 give 56 and not 6.
    EXPECT_TRUE(gpNumPad->replaceNext());
    typeDigits("5");
    typeDigits("6");
    EXPECT_EQ(e->text(), "56");

    bool emptied = false;
    e->setText("");
    // Deleting in a field that is already empty must still report it as emptied.
    e->deleteValue(emptied);
    EXPECT_EQ(e->text(), "");
    EXPECT_TRUE(emptied);
}

TEST_F(EditTest, ReturnTogglesTheKeypad)
{
    Edit* e = field(0x6, QRect(100, 100, 200, 50));
    // Focus alone registers the field but leaves the keyboard closed, so the first Return has
    // something to open.
    e->setFocus();
    ASSERT_EQ(current(), e);
    EXPECT_FALSE(gpNumCharPad->isVisible());
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_TRUE(gpNumCharPad->isVisible());
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_FALSE(gpNumCharPad->isVisible());
    EXPECT_EQ(current(), e);
}

TEST_F(EditTest, DotAndCarriageReturnSignalNextPart)
{
    // Key codes 46 (".") and 13 (a carriage return) move on to the next part of an address;
    // Return, Enter and other keys do not.
    struct Case
    {
        const char* name;
        int key;
        int dots;
    };
    const Case cases[] = {{"full stop", Qt::Key_Period, 1}, {"carriage return 13", 13, 1}, {"letter", Qt::Key_A, 0},
                          {"Return", Qt::Key_Return, 0},     {"Enter", Qt::Key_Enter, 0},    {"digit", Qt::Key_4, 0}};
    Edit* e = field(0x9, QRect(100, 100, 200, 50));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new spy for each row, so its count holds only that row's key.
        QSignalSpy dot(e, &Edit::sig_Dot);
        e->setFocus();
        // Built by hand to pass the bare code 13, which is the character code and not
        // Qt::Key_Return (0x01000004).
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(e, &press);
        EXPECT_EQ(dot.count(), c.dots);
        // Some of these keys, such as Return, can open the keypad; it is hidden so that each row
        // starts alike.
        if (gpNumPad)
            gpNumPad->hide();
    }
}

TEST_F(EditTest, NumericConfirmTakesTheFocusAndEndsTheEntry)
{
    Edit* e = field(0x5, QRect(100, 100, 200, 50));
    QSignalSpy out(e, &Edit::focusOut);
    touch(e);
    typeDigits("9");
    touch(gpNumPad->confirmKey());
    EXPECT_FALSE(gpNumPad->isVisible());
    // Confirm on the numeric keypad takes the focus away, which releases the field and sends
    // focusOut exactly once; the text typed so far stays.
    EXPECT_EQ(current(), nullptr);
    EXPECT_FALSE(e->hasFocus());
    EXPECT_EQ(out.count(), 1);
    EXPECT_EQ(e->text(), "9");
}

TEST_F(EditTest, KeyboardConfirmOnlyHidesTheKeyboard)
{
    Edit* e = field(0x6, QRect(100, 100, 200, 50));
    e->setText("abc");
    touch(e);
    touch(gpNumCharPad->confirmKey());
    EXPECT_FALSE(gpNumCharPad->isVisible());
    // Unlike the numeric keypad, the keyboard leaves the field registered and focused when
    // confirmed.
    EXPECT_EQ(current(), e);
    EXPECT_TRUE(e->hasFocus());
    EXPECT_EQ(e->text(), "abc");
    // The field still has the focus, so no focus-in comes; the touch itself has to open the
    // keyboard again.
    touch(e);
    EXPECT_TRUE(gpNumCharPad->isVisible());
}

TEST_F(EditTest, ReleasedKeypadIsBuiltAgainOnTheNextEvent)
{
    Edit* e = field(0x5, QRect(100, 100, 200, 50));
    delete gpNumPad;
    // The global pointer reads as null once the keypad is deleted, which is how the loss can be
    // noticed.
    EXPECT_EQ(gpNumPad, nullptr);
    touch(e); // the focus-in only provides the keypad; the field is not registered by it
    ASSERT_NE(gpNumPad, nullptr);
    EXPECT_FALSE(gpNumPad->isVisible());
    EXPECT_EQ(current(), nullptr);
    // Drops the focus so that the next touch brings a new focus-in, this time with a keypad
    // present, and registers the field.
    e->clearFocus();
    touch(e);
    EXPECT_EQ(current(), e);
    EXPECT_TRUE(gpNumPad->isVisible());
}

TEST_F(EditTest, DestroyedFieldIsNoLongerTheCurrentField)
{
    Edit* e = field(0x5, QRect(100, 100, 200, 50));
    touch(e);
    ASSERT_EQ(current(), e);
    // Destroying the field has to clear the registration too, or the key touched next would write
    // into a deleted object.
    delete e;
    EXPECT_EQ(current(), nullptr);
    touch(gpNumPad->digitKey(0)); // a key without a field does nothing
}

// ---------------------------------------------------------------------------------------------
// Range clamp

TEST_F(EditTest, RangeClampsWhileTyping)
{
    Edit* e = field(0x5, QRect(100, 100, 200, 50));
    e->setRange(0, 255);
    touch(e);
    typeDigits("2");
    EXPECT_EQ(e->text(), "2");
    typeDigits("5");
    EXPECT_EQ(e->text(), "25");
    // 256 is above the top and becomes 255 at once; one more 6 would make 2556, which is cut back
    // the same way.
    typeDigits("6");
    EXPECT_EQ(e->text(), "255");
    typeDigits("6");
    EXPECT_EQ(e->text(), "255");
    // Each digit is clamped as it arrives, so the text never grows, however long the typing goes
    // on.
    for (int i = 0; i < 12; ++i)
        typeDigits("9");
    EXPECT_EQ(e->text(), "255");
}

TEST_F(EditTest, RangeClampOfSetTexts)
{
    struct Case {
        int lo, hi;
        const char* in;
        const char* out;
    };
    // A number is written back from its value even when it is in range, so 007 becomes 7 and +12
    // becomes 12. Text that is no number is left as it is.
    const Case cases[] = {
        {0, 255, "007", "7"},
        {0, 255, "-3", "0"},
        {0, 255, "abc", "abc"},
        {0, 255, "", ""},
        {0, 255, "+12", "12"},
        {100, 10, "5", "10"},       // bounds given upside down are swapped
        {100, 10, "500", "100"},
        {0, 255, "99999999999", "255"}, // too long for an int: still beyond the top
        {-50, 255, "-99999999999", "-50"},
        {-1, 255, "999", "999"},    // -1 switches the clamp off
    };
    for (const Case& c : cases) {
        Edit* e = field(0x5, QRect(0, 0, 100, 50));
        // The range comes first, because it is the setText after it that must be clamped.
        e->setRange(c.lo, c.hi);
        e->setText(c.in);
        EXPECT_EQ(e->text(), c.out) << c.in;
        delete e;
    }
}

TEST_F(EditTest, ValueReadingAndWriting)
{
    Edit* e = field(0x5, QRect(0, 0, 100, 50));
    // Text that does not read as a number as a whole counts as 0, even with a digit in it.
    e->setText("x1");
    EXPECT_EQ(e->value(), 0);
    EXPECT_EQ(e->valueToDouble(), 0.0);
    e->setValue(0.5);
    EXPECT_EQ(e->text(), "0.5");
    e->setValue(12.3);
    EXPECT_EQ(e->text(), "12.3");
    // Doubles are written with six significant digits, so a value of seven digits turns to
    // exponent form and loses its last place.
    e->setValue(1234567.0);
    EXPECT_EQ(e->text(), "1.23457e+06");
    e->setValue(-17);
    EXPECT_EQ(e->value(), -17);
    e->init();
    EXPECT_EQ(e->text(), "");
}

// ---------------------------------------------------------------------------------------------
// Numeric keypad

TEST_F(EditTest, NumericKeypadLayout)
{
    EXPECT_EQ(gpNumPad->size(), QSize(427, 230));
    // Rows of four, 106 apart across and 76 down: id 5 is column 1 of row 1, at 5 + 106 = 111 and
    // 5 + 76 = 81.
    for (int id = 0; id < 10; ++id)
        EXPECT_EQ(gpNumPad->digitKey(id)->geometry(), QRect(5 + 106 * (id % 4), 5 + 76 * (id / 4), 100, 70));
    // Backspace and Confirm fill the two places left after ids 8 and 9 in the third row: 5 + 2 *
    // 106 = 217 and 5 + 3 * 106 = 323, at 5 + 2 * 76 = 157.
    EXPECT_EQ(gpNumPad->backspaceKey()->geometry(), QRect(217, 157, 100, 70));
    EXPECT_EQ(gpNumPad->confirmKey()->geometry(), QRect(323, 157, 100, 70));
    EXPECT_EQ(gpNumPad->backspaceKey()->text(), "BS");
    EXPECT_EQ(gpNumPad->confirmKey()->text(), "Confirm");
    // Keypad and keys must not take the focus: the field would lose it on the first key and be
    // released before the digit arrived.
    EXPECT_EQ(gpNumPad->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(gpNumPad->digitKey(3)->focusPolicy(), Qt::NoFocus);

    Edit* e = field(0x5, QRect(100, 100, 200, 50));
    touch(e);
    EXPECT_EQ(keyTexts(gpNumPad), "1234567890");
}

TEST_F(EditTest, RandomDigitsAreAPermutation)
{
    std::set<QVector<int>> orders;
    for (int i = 0; i < 20; ++i) {
        QVector<int> d = NumberInput::genRandomNumber();
        // Stored before the sort below, which would make all the orders equal.
        orders.insert(d);
        std::sort(d.begin(), d.end());
        EXPECT_EQ(d, QVector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
    // Twenty draws from 10! = 3628800 orders; one shuffle repeated twenty times by chance is
    // practically impossible.
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(EditTest, PasswordFieldGetsShuffledDigitsAndEntersTheShownDigit)
{
    Edit* pw = field(0x5, QRect(100, 100, 200, 50));
    // Set before the touch, since the keypad chooses plain or shuffled digits when it opens.
    pw->setEchoMode(QLineEdit::Password);
    pw->setText("old");
    touch(pw);
    EXPECT_EQ(current(), pw);
    // A password field is the current one without holding the focus, unlike an ordinary field.
    EXPECT_FALSE(pw->hasFocus());
    EXPECT_EQ(pw->text(), "");
    EXPECT_EQ(pw->placeholderText(), "Password:");
    ASSERT_TRUE(gpNumPad->isVisible());

    QString shown = keyTexts(gpNumPad);
    // Sorted on a copy: every digit must be there exactly once, whatever the order shown.
    QString sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "0123456789");

    // The place of 7 changes with each shuffle, so it is looked up by its face.
    int seven = -1;
    for (int i = 0; i < 10; ++i)
        if (gpNumPad->digitKey(i)->text() == "7")
            seven = i;
    ASSERT_GE(seven, 0);
    touch(gpNumPad->digitKey(seven));
    // A second key that is surely not the 7: key 0, or key 1 when the 7 lies on key 0. Its face is
    // read for the comparison, so any shuffle will do.
    touch(gpNumPad->digitKey(seven == 0 ? 1 : 0));
    EXPECT_EQ(pw->text(), QString("7") + gpNumPad->digitKey(seven == 0 ? 1 : 0)->text());

    // Opened anew on a normal field, the keypad shows the plain order.
    touch(gpNumPad->confirmKey());
    Edit* plain = field(0x5, QRect(100, 300, 200, 50));
    touch(plain);
    EXPECT_EQ(keyTexts(gpNumPad), "1234567890");
}

TEST_F(EditTest, NumericConfirmChecksThePasswordWhileTheLoginBoxIsUp)
{
    gpPasswordBox = new PasswordBox(nullptr);
    gpPasswordBox->show();
    // The login box is a window of its own and has to be the active one for its field to take
    // part.
    QApplication::setActiveWindow(gpPasswordBox);
    Edit* pw = gpPasswordBox->passwordField();
    QSignalSpy check(gpNumPad, &NumberInput::chkpassword);
    gpNumPad->disconnect(gpPasswordBox); // only the signal is looked at here
    touch(pw);
    ASSERT_EQ(current(), pw);
    touch(gpNumPad->confirmKey());
    // With the login box up, Confirm asks for the password check and hides the keypad, but the
    // field stays current, unlike after an ordinary numeric entry.
    EXPECT_EQ(check.count(), 1);
    EXPECT_FALSE(gpNumPad->isVisible());
    EXPECT_EQ(current(), pw);
    delete gpPasswordBox;
    // Cleared so that later cases do not run as if the login box were still there.
    gpPasswordBox = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Full keyboard

TEST_F(EditTest, KeyboardLayout)
{
    EXPECT_EQ(gpNumCharPad->size(), QSize(785, 295));
    EXPECT_EQ(gpNumCharPad->charKey(0)->geometry(), QRect(10, 10, 65, 65));
    // Keys are 70 apart, so key 10 of the first row lies at 10 + 10 * 70 = 710. The rows start at
    // x = 10, 42, 62 and 106 and are 70 apart as well; key 29 is the ninth of the third row, key
    // 36 the seventh of the fourth.
    EXPECT_EQ(gpNumCharPad->charKey(10)->geometry(), QRect(710, 10, 65, 65));
    EXPECT_EQ(gpNumCharPad->charKey(11)->geometry(), QRect(42, 80, 65, 65));
    EXPECT_EQ(gpNumCharPad->charKey(29)->geometry(), QRect(62 + 8 * 70, 150, 65, 65));
    EXPECT_EQ(gpNumCharPad->charKey(36)->geometry(), QRect(106 + 6 * 70, 220, 65, 65));
    EXPECT_EQ(gpNumCharPad->pageKey()->geometry(), QRect(695, 150, 80, 65));
    EXPECT_EQ(gpNumCharPad->capsKey()->geometry(), QRect(10, 220, 80, 65));
    EXPECT_EQ(gpNumCharPad->backspaceKey()->geometry(), QRect(605, 220, 80, 65));
    EXPECT_EQ(gpNumCharPad->confirmKey()->geometry(), QRect(695, 220, 80, 65));
    EXPECT_EQ(rowTexts(gpNumCharPad, 0, 11), "1234567890_");
}

TEST_F(EditTest, KeyboardPages)
{
    Edit* e = field(0x6, QRect(100, 100, 200, 50));
    touch(e);
    // The two switch keys are labelled differently: caps names the case now shown, the page key
    // names the page it leads to.
    auto lower = [&] {
        EXPECT_EQ(rowTexts(gpNumCharPad, 11, 10), "qwertyuiop");
        EXPECT_EQ(rowTexts(gpNumCharPad, 21, 9), "asdfghjkl");
        EXPECT_EQ(rowTexts(gpNumCharPad, 30, 7), "zxcvbnm");
        EXPECT_EQ(gpNumCharPad->capsKey()->text(), "Lower");
        EXPECT_EQ(gpNumCharPad->pageKey()->text(), "symbol");
    };
    auto upper = [&] {
        EXPECT_EQ(rowTexts(gpNumCharPad, 11, 10), "QWERTYUIOP");
        EXPECT_EQ(rowTexts(gpNumCharPad, 21, 9), "ASDFGHJKL");
        EXPECT_EQ(rowTexts(gpNumCharPad, 30, 7), "ZXCVBNM");
        EXPECT_EQ(gpNumCharPad->capsKey()->text(), "Capital");
        EXPECT_EQ(gpNumCharPad->pageKey()->text(), "symbol");
    };
    // The symbols page carries "Lower" on caps although no letters are shown, and its page key
    // leads back to the characters.
    auto punct = [&] {
        EXPECT_EQ(rowTexts(gpNumCharPad, 11, 10), "-=[]\\;',./");
        EXPECT_EQ(rowTexts(gpNumCharPad, 21, 9), "@#$%^?*()");
        EXPECT_EQ(rowTexts(gpNumCharPad, 30, 7), "`~!{}:\"");
        EXPECT_EQ(gpNumCharPad->capsKey()->text(), "Lower");
        EXPECT_EQ(gpNumCharPad->pageKey()->text(), "character");
    };
    lower();
    touch(gpNumCharPad->capsKey());
    upper();
    touch(gpNumCharPad->charKey(11));
    EXPECT_EQ(e->text(), "Q");
    touch(gpNumCharPad->capsKey());
    lower();
    touch(gpNumCharPad->pageKey());
    punct();
    // Key 15 is the fifth of the row that starts at 11, a backslash on this page; the same key
    // would give t on the lower-case page.
    touch(gpNumCharPad->charKey(15));
    EXPECT_EQ(e->text(), "Q\\");
    // From the symbols, caps leads straight to the capitals, without passing the lower-case page.
    touch(gpNumCharPad->capsKey());
    upper();
    touch(gpNumCharPad->pageKey());
    punct();
    // The symbols were reached from the capitals, yet the way back ends on the lower-case page:
    // the case is not remembered.
    touch(gpNumCharPad->pageKey());
    lower();
    touch(gpNumCharPad->capsKey());
    upper();

    // Every new opening starts on the lower-case page.
    touch(gpNumCharPad->confirmKey());
    touch(e);
    lower();
}

TEST_F(EditTest, KeyboardBackspaceLeavesCursorBeforeTheLastCharacter)
{
    Edit* e = field(0x6, QRect(100, 100, 200, 50));
    e->setText("abc");
    touch(e);
    touch(gpNumCharPad->backspaceKey());
    EXPECT_EQ(e->text(), "ab");
    // After the deletion the cursor stands one before the end, at 2 - 1 = 1, and not behind the b.
    EXPECT_EQ(e->cursorPosition(), 1);
    // Two characters are left, so the third of these presses is meant for an empty field, where
    // the cursor must stay at 0.
    touch(gpNumCharPad->backspaceKey());
    touch(gpNumCharPad->backspaceKey());
    touch(gpNumCharPad->backspaceKey());
    EXPECT_EQ(e->text(), "");
    EXPECT_EQ(e->cursorPosition(), 0);
}

TEST_F(EditTest, KeyboardKeysStillPassTheRangeClamp)
{
    Edit* e = field(0x6, QRect(100, 100, 200, 50));
    e->setRange(0, 100);
    touch(e);
    touch(gpNumCharPad->charKey(4)); // 5
    touch(gpNumCharPad->charKey(9)); // 0
    // The third key would make 500, which the range cuts to 100: the clamp belongs to the field,
    // whichever keypad writes.
    touch(gpNumCharPad->charKey(9)); // 0
    EXPECT_EQ(e->text(), "100");
}

// ---------------------------------------------------------------------------------------------
// Pictures of both keypads, for looking at them.

TEST_F(EditTest, SavesKeypadPictures)
{
    // The pictures are written beside the test program, so that directory has to be writable for
    // the save checks to pass.
    const QString dir = QCoreApplication::applicationDirPath();
    for (int lan : {1, 0}) {
        gLan = lan;
        // Both keypads are built anew after gLan is set, so the pictures do not depend on a
        // standing keypad following a change of language. They start without a parent; the touch
        // on a field gives them one.
        delete gpNumPad;
        delete gpNumCharPad;
        gpNumPad = new NumberInput(nullptr);
        gpNumCharPad = new NumCharInput(nullptr);

        Edit* num = field(0x5, QRect(100, 100, 200, 50));
        // Opened through a field, so the picture shows the keypad as it stands in use.
        touch(num);
        const QString suffix = lan == 0 ? "_zh" : "_en";
        const QImage numImage = gpNumPad->grab().toImage();
        EXPECT_EQ(numImage.size(), QSize(427, 230));
        EXPECT_TRUE(numImage.save(QDir(dir).filePath("keypad_numeric" + suffix + ".png")));

        Edit* txt = field(0x6, QRect(100, 400, 200, 50));
        touch(txt);
        const QImage charImage = gpNumCharPad->grab().toImage();
        EXPECT_EQ(charImage.size(), QSize(785, 295));
        EXPECT_TRUE(charImage.save(QDir(dir).filePath("keypad_keyboard" + suffix + ".png")));
        // The keyboard opens on the letters, so one touch on the page key brings up the symbols
        // for the third picture.
        touch(gpNumCharPad->pageKey());
        EXPECT_TRUE(gpNumCharPad->grab().toImage().save(QDir(dir).filePath("keypad_keyboard_symbols" + suffix + ".png")));
    }
}
