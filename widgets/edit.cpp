/*
 * Ties a line edit to two keypads held in globals, which are created when an event finds one
 * missing. Gaining focus registers the field in PanelState, a mouse release then places and shows
 * a keypad, and losing focus clears the registration and hides both. Text changes, whether typed
 * or set by code, pass through SlotRange, which may rewrite the text, so code that sets text must
 * read it again before relying on it.
 */
#include "widgets/edit.h"

#include "app/globals.h"
#include "app/panelstate.h"
#include "widgets/c_type_com.h"
#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>

namespace {

void hideKeypads()
{
    if (gpNumPad)
        gpNumPad->hide();
    if (gpNumCharPad)
        gpNumCharPad->hide();
}

} // namespace

Edit* currentTouchEdit()
{
    return PanelState::current().currentEdit;
}

void setCurrentTouchEdit(Edit* edit)
{
    PanelState::current().currentEdit = edit;
}

Edit::Edit(int flags, QWidget* parent, int style)
    : QLineEdit(parent), editFlags(flags), rangeMin(-1), rangeMax(-1)
{
    // textChanged also fires for setText, so values set by code are clamped like typed ones.
    connect(this, &QLineEdit::textChanged, this, &Edit::SlotRange);
    if (style == 1) {
        C_Type_COM com(nullptr);
        com.setTxtQss(this, C_Type_COM::Blue);
    }
}

Edit::~Edit()
{
    // Another field may be registered by now, so only this field's own entry is cleared; left in
    // place it would dangle.
    if (currentTouchEdit() == this)
        setCurrentTouchEdit(nullptr);
}

int Edit::value() const
{
    bool ok = false;
    const int v = text().toInt(&ok, 10);
    return ok ? v : 0;
}

double Edit::valueToDouble() const
{
    bool ok = false;
    const double v = text().toDouble(&ok);
    return ok ? v : 0.0;
}

void Edit::setValue(int v)
{
    setText(QString::number(v));
}

void Edit::setValue(double v)
{
    // Six significant digits means 2.5 gives "2.5", but 1234567 gives "1.23457e+06".
    setText(QString::number(v, 'g', 6));
}

void Edit::setRange(int minimum, int maximum)
{
    rangeMin = minimum;
    rangeMax = maximum;
}

void Edit::init()
{
    setText(QString());
}

// Clamps whole numbers by rewriting the text. With the range 1..300, "999" becomes "300" and "007"
// becomes "7"; empty text, "-" and "2.5" stay as they are.
void Edit::SlotRange(const QString& text)
{
    if (rangeMin == -1 || rangeMax == -1)
        return;
    if (rangeMin > rangeMax)
        std::swap(rangeMin, rangeMax);

    bool ok = false;
    const int v = text.toInt(&ok, 10);
    int clamped;
    if (ok) {
        clamped = qBound(rangeMin, v, rangeMax);
    } else {
        // A whole number too long for an int is still a number: it lies beyond one end of the range.
        static const QRegularExpression bigNumber(QStringLiteral("^\\s*([+-]?)\\d+\\s*$"));
        const QRegularExpressionMatch m = bigNumber.match(text);
        if (!m.hasMatch())
            return;
        clamped = m.captured(1) == QLatin1String("-") ? rangeMin : rangeMax;
    }
    // Comparing text rather than numbers also drops leading zeros. It ends the recursion too:
    // setText calls this slot again, and the second pass finds the text already in its final form.
    const QString rewritten = QString::number(clamped);
    if (rewritten != text)
        setText(rewritten);
}

void Edit::addValue(QString key, bool replace)
{
    // Only the first character of the key's caption is entered.
    const QString digit = key.left(1);
    setText(replace ? digit : text() + digit);
    // The length is read again because the clamp may have changed the text: with the range 1..300,
    // "30" plus "5" becomes "305" and then "300".
    setCursorPosition(text().length());
}

void Edit::deleteValue(bool& emptied)
{
    QString t = text();
    if (!t.isEmpty())
        t.chop(1);
    setText(t);
    // emptied is only ever set to true here, so the caller must initialise it to false.
    if (text().isEmpty())
        emptied = true;
    setCursorPosition(text().length());
}

bool Edit::event(QEvent* e)
{
    // The event that finds a keypad missing goes straight to QLineEdit; the focus and touch
    // handling below needs both to exist.
    if (!gpNumCharPad || !gpNumPad) {
        if (!gpNumPad)
            gpNumPad = new NumberInput(nullptr);
        if (!gpNumCharPad)
            gpNumCharPad = new NumCharInput(nullptr);
        return QLineEdit::event(e);
    }

    switch (e->type()) {
    case QEvent::FocusIn:
        if (echoMode() == QLineEdit::Password) {
            setText(QString());
            // clearFocus delivers FocusOut at once, which clears the registration. The field must
            // therefore be registered after it, so that the coming mouse release still opens a
            // keypad.
            clearFocus();
            setPlaceholderText(gaLanStr[125][gLan]);
        }
        setCurrentTouchEdit(this);
        break;
    case QEvent::FocusOut:
        // This runs before QLineEdit::event dispatches to focusOutEvent, so receivers of focusOut
        // find no current field and the keypads hidden.
        setCurrentTouchEdit(nullptr);
        hideKeypads();
        break;
    case QEvent::MouseButtonRelease:
        if (currentTouchEdit())
            openKeypad();
        break;
    default:
        break;
    }
    return QLineEdit::event(e);
}

// Works out a position below the field in the coordinates of the keypad's future parent, moves it
// above when the screen is too low, then keeps it within that parent. Without a parent-selecting
// bit, the field's own parent is used.
void Edit::openKeypad()
{
    int x = this->x();
    int top = y() + height() + 5;

    QWidget* keypad;
    if (editFlags & CharPad) {
        keypad = gpNumCharPad;
    } else {
        gpNumPad->eraseAll();
        keypad = gpNumPad;
    }
    // eraseAll may have run a handler that released a keypad.
    if (!keypad)
        return;

    QWidget* parent = parentWidget();
    QWidget* keypadParent = parent;
    const bool inNetDialog = !(editFlags & (InGrandParent | InGreatGrandParent)) && (editFlags & InNetDialog);
    int mappedY = 0;
    if (editFlags & InGrandParent) {
        if (parent) {
            // Each level climbed adds that widget's offset, which turns the position into
            // coordinates of the next parent up.
            x += parent->x();
            top += parent->y();
            keypadParent = parent->parentWidget();
        }
    } else if (editFlags & InGreatGrandParent) {
        if (parent) {
            x += parent->x();
            top += parent->y();
            QWidget* grand = parent->parentWidget();
            if (grand) {
                x += grand->x();
                top += grand->y();
                keypadParent = grand->parentWidget();
            } else {
                keypadParent = nullptr;
            }
        }
    } else if (inNetDialog) {
        if (gpNetDialog) {
            // mapTo needs an ancestor; a field outside the dialog is mapped through global
            // coordinates instead.
            const QPoint p = gpNetDialog->isAncestorOf(this) ? mapTo(gpNetDialog, QPoint(0, 0))
                                                             : gpNetDialog->mapFromGlobal(mapToGlobal(QPoint(0, 0)));
            x = p.x();
            mappedY = p.y();
            top = mappedY + height() + 5;
        }
        keypadParent = gpNetDialog;
    }

    const int w = keypad->width();
    const int h = keypad->height();
    const int limit = gShowH - 49;
    // For example, with gShowH 768 the limit is 719. A field at y 400 and 50 high gives top 455; a
    // keypad 300 high would end at 755, so top becomes 455 - 345 = 110.
    if (!(top + h < limit)) {
        if (inNetDialog)
            top = mappedY - h - 5;
        else
            top = top - (h + 45);
    }
    if (!inNetDialog && keypadParent) {
        if (x + w > keypadParent->width())
            x = keypadParent->width() - w;
        if (top + h > keypadParent->height())
            top = keypadParent->height() - h;
    }

    // setParent hides the widget and resets its position, so move and show must come after it.
    if (keypad->parentWidget() != keypadParent)
        keypad->setParent(keypadParent);
    keypad->move(x, top);
    keypad->show();
    // Over whatever the parent has shown since the keypad was last there.
    keypad->raise();
    keypad->activateWindow();
}

void Edit::keyPressEvent(QKeyEvent* e)
{
    // 46 is Qt::Key_Period. The signal goes out before QLineEdit handles the key, and the full
    // stop is still passed on to this field.
    if (e->key() == 46 || e->key() == 13)
        emit sig_Dot();
    if (e->key() == Qt::Key_Return) {
        if (gpNumCharPad && gpNumCharPad->isVisible()) {
            gpNumCharPad->HideUpdate();
        } else if (gpNumPad && gpNumPad->isVisible()) {
            gpNumPad->HideUpdate();
        } else {
            // With no keypad visible, Return acts as a touch: the synthetic release goes through
            // event() and opens the keypad if a field is registered.
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), Qt::LeftButton, Qt::LeftButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(this, &release);
        }
    }
    QLineEdit::keyPressEvent(e);
}

void Edit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
}

void Edit::focusOutEvent(QFocusEvent* e)
{
    emit focusOut();
    QLineEdit::focusOutEvent(e);
}
