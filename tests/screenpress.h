#ifndef SCREENPRESS_H
#define SCREENPRESS_H

// Pressing what an operator can press: the widget the screen shows at a point
// (QApplication::widgetAt), pressed at its centre through the window system, so a press lands on
// whatever the screen shows there and a window that a waiting box blocks takes none. Also the
// toolkit's boxes answered that way.

#include "widgets/choosebox.h"
#include "widgets/colorbutton.h"
#include "widgets/edit.h"
#include "widgets/numberinput.h"
#include "widgets/passwordbox.h"
#include "widgets/warnbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <optional>

#include <gtest/gtest.h>

#include "testsupport.h"

// The widget the screen shows at the centre of w, or null.
inline QWidget* widgetOnScreenAt(QWidget* w)
{
    return QApplication::widgetAt(w->mapToGlobal(w->rect().center()));
}

// True when the screen shows w (or one of its children) at w's centre.
inline bool shownOnScreen(QWidget* w)
{
    QWidget* hit = w && w->isVisible() ? widgetOnScreenAt(w) : nullptr;
    return hit && (hit == w || w->isAncestorOf(hit));
}

// A condition to wait for: the widget that widget points at (once it points at one) shown on the
// screen; name says which in a failure. ON_SCREEN(gpNumPad) names it by the pointer's own name.
template <class W>
AllOf<> comesOnScreen(W* const& widget, const std::string& name)
{
    return {{name + " made", [&widget] { return widget != nullptr; }},
            {name + " shown on the screen", [&widget] { return shownOnScreen(widget); }}};
}
#define ON_SCREEN(widget) comesOnScreen(widget, #widget)

// When the finger pressed and lifted (the input events' timestamps, in milliseconds).
struct FingerTimes
{
    int press;
    int release;
};

// A tap at finger time t: lifted 50 ms after it pressed.
inline FingerTimes tapTime(int t)
{
    return {t, t + 50};
}

// A finger time past every press made so far.
inline int fingerTimeNow()
{
    return QTest::lastMouseTimestamp + 10000;
}

// One press and release of the left button at global, on window, at the finger times given.
inline void tapWindow(QWindow* window, QPoint global, std::optional<FingerTimes> at)
{
    const QPoint local = window->mapFromGlobal(global);
    // Press and release come one after the other, each handled as the event loop handles it.
    // QTest stamps an event with one more than its last stamp.
    if (at)
        QTest::lastMouseTimestamp = at->press - 1;
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, local);
    QCoreApplication::processEvents();
    if (at)
        QTest::lastMouseTimestamp = at->release - 1;
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, local);
    QCoreApplication::processEvents();
}

// Presses (and releases) the left button at point (in target's coordinates; its centre when
// not given), on the window the screen shows there; at the finger times given, else after every
// press made so far. True when the press landed on target or one of its children.
//
// The window system tells of a window that went or came (a box answered, a page) in its own time,
// with the pointer's place as it has it, which is not where the finger is: handled between a
// button's press and its release, that takes the button up without a click, as a finger that
// slid off it. The operator sees nothing happen and touches the button again: so does this, while
// the button went down and came up without its click and is still there to be touched. A button
// that clicked, or a press that went to anything but a button, is pressed once.
inline bool pressOnScreen(QWidget* target, QPoint point = QPoint(-1, -1), std::optional<FingerTimes> at = {})
{
    if (!target || !target->isVisible()) {
        ADD_FAILURE() << "nothing to press: " << (target ? qPrintable(target->objectName()) : "no widget");
        return false;
    }
    const QPoint global = target->mapToGlobal(point == QPoint(-1, -1) ? target->rect().center() : point);
    QWidget* hit = QApplication::widgetAt(global);
    if (!hit) {
        ADD_FAILURE() << "the screen shows nothing at " << global.x() << "," << global.y();
        return false;
    }
    const bool onTarget = hit == target || target->isAncestorOf(hit);
    QWindow* window = hit->window()->windowHandle();
    if (!window)
        return false;
    // A touch makes its window the active one, as the panel's window system does; a window that a
    // waiting box blocks stays as it is.
    QWidget* touched = hit->window();
    QWidget* modal = QApplication::activeModalWidget();
    if (QApplication::activeWindow() != touched && (!modal || modal == touched))
        QApplication::setActiveWindow(touched);

    QAbstractButton* found = nullptr;
    for (QWidget* w = hit; w && !found; w = w->isWindow() ? nullptr : w->parentWidget())
        found = qobject_cast<QAbstractButton*>(w);
    const QPointer<QAbstractButton> button(found);
    int downs = 0;
    int clicks = 0;
    QObject watch;
    if (button) {
        QObject::connect(button, &QAbstractButton::pressed, &watch, [&] { ++downs; });
        QObject::connect(button, &QAbstractButton::clicked, &watch, [&] { ++clicks; });
    }
    const QPointer<QWindow> shown(window);
    const QPointer<QWidget> under(hit);
    // The button still there to be touched again, where the screen shows it.
    const auto stillThere = [&] {
        return shown && under && button && button->isVisible() && button->isEnabled()
            && QApplication::widgetAt(global) == under;
    };
    tapWindow(window, global, at);
    // A tap at given finger times is the test's own timing: it is not repeated.
    for (int again = 0; again < 20 && !at && downs > 0 && clicks == 0; ++again) {
        QTest::qWait(50);
        if (!stillThere())
            break;
        downs = 0;
        tapWindow(shown, global, at);
    }
    return onTarget;
}

// Counts the presses that reach a widget while it lives (a press quick after one at the same
// place reaches it as a double click).
class PressCount : public QObject
{
public:
    explicit PressCount(QWidget* w) : widget(w) { w->installEventFilter(this); }
    ~PressCount() override
    {
        if (widget)
            widget->removeEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            ++count;
        return false;
    }

private:
    QPointer<QWidget> widget;
};

// Enters digits on the numeric keypad that is up, key by key at the keys' places on the screen;
// given a finger time, the taps come from it 200 ms apart.
inline bool typeOnKeypad(const QString& digits, std::optional<int> from = {})
{
    if (!gpNumPad || !shownOnScreen(gpNumPad)) {
        ADD_FAILURE() << "no numeric keypad on the screen";
        return false;
    }
    for (int i = 0; i < digits.size(); ++i) {
        ColorButton* key = nullptr;
        for (int id = 0; id < 10 && !key; ++id)
            if (gpNumPad->digitKey(id)->text() == QString(digits[i]))
                key = gpNumPad->digitKey(id);
        std::optional<FingerTimes> at;
        if (from)
            at = tapTime(*from + 200 * i);
        if (!key || !pressOnScreen(key, QPoint(-1, -1), at))
            return false;
    }
    return true;
}

// Logs in on a login box: touches the password field, enters code on the keypad that opens over
// the box and presses the box's Confirm.
inline bool logInOnScreen(QWidget* box, const QString& code)
{
    auto* login = qobject_cast<PasswordBox*>(box);
    if (!login) {
        ADD_FAILURE() << "no login box";
        return false;
    }
    return pressOnScreen(login->passwordField()) && typeOnKeypad(code) && pressOnScreen(login->confirmButton());
}

// Answers a box: YES or NO of a question, Confirm of a message (whatever yes says), Cancel of a
// login when yes is false.
inline bool answerOnScreen(QWidget* box, bool yes)
{
    if (auto* question = qobject_cast<ChooseBox*>(box))
        return pressOnScreen(yes ? question->yesButton() : question->noButton());
    if (auto* message = qobject_cast<WarnBox*>(box))
        return pressOnScreen(message->confirmButton());
    if (auto* login = qobject_cast<PasswordBox*>(box); login && !yes)
        return pressOnScreen(login->cancelButton());
    ADD_FAILURE() << "no answer for this box";
    return false;
}

// The text a question or message box shows; empty for any other box.
inline QString boxText(QWidget* box)
{
    if (auto* question = qobject_cast<ChooseBox*>(box))
        return question->text();
    if (auto* message = qobject_cast<WarnBox*>(box))
        return message->text();
    return QString();
}

#endif // SCREENPRESS_H
