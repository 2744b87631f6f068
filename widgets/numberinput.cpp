/*
 * Feeds digits to the edit that currentTouchEdit returns. The replace flag links the key handlers:
 * while it is true the next digit starts a new number, and after a digit it is false, so later
 * ones append. showEvent picks the digit order from the current edit, so that edit must be set
 * before the pad is shown. HideUpdate ends the entry.
 */
#include "widgets/numberinput.h"

#include "app/globals.h"
#include "app/panelstate.h"
#include "widgets/colorbutton.h"
#include "widgets/edit.h"
#include "widgets/passwordbox.h"

#include <QButtonGroup>
#include <QPainter>
#include <QPaintEvent>
#include <QRandomGenerator>

#include <algorithm>
#include <numeric>

NumberInput* gpNumPad = nullptr;

namespace {

void paintKeypad(QWidget* pad, QPaintEvent* e)
{
    QPainter painter(pad);
    painter.fillRect(e->rect(), QColor(255, 251, 240, 200));
    painter.setPen(QPen(QColor(QStringLiteral("#191532")), 1));
    painter.drawRect(0, 0, pad->width() - 1, pad->height() - 1);
}

} // namespace

NumberInput::NumberInput(QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint), replace(true)
{
    setGeometry(0, 0, 427, 230);
    // The pad must not take the focus: a limit field brings its number into range when it loses
    // it.
    setFocusPolicy(Qt::NoFocus);

    keyGroup = new QButtonGroup(this);
    for (int id = 0; id < 10; ++id) {
        keys[id] = new ColorButton(QString::number((id + 1) % 10), this, 3);
        // Four columns, 106 apart: id 9 shows 0 at x 111, y 157, and the two buttons below fill
        // that row at 217 and 323.
        keys[id]->setGeometry(5 + 106 * (id % 4), 5 + 76 * (id / 4), 100, 70);
        keys[id]->setFocusPolicy(Qt::NoFocus);
        keyGroup->addButton(keys[id], id);
    }
    connect(keyGroup, &QButtonGroup::idClicked, this, &NumberInput::setContent);

    confirmButton = new ColorButton(gaLanStr[121][gLan], this, 3);
    confirmButton->setGeometry(323, 157, 100, 70);
    confirmButton->setFocusPolicy(Qt::NoFocus);
    connect(confirmButton, &QPushButton::clicked, this, &NumberInput::HideUpdate);

    backspaceButton = new ColorButton(gaLanStr[157][gLan], this, 3);
    backspaceButton->setGeometry(217, 157, 100, 70);
    backspaceButton->setFocusPolicy(Qt::NoFocus);
    connect(backspaceButton, &QPushButton::clicked, this, &NumberInput::eraseContent);
}

NumberInput::~NumberInput()
{
    if (gpNumPad == this)
        gpNumPad = nullptr;
}

ColorButton* NumberInput::digitKey(int id) const
{
    return id >= 0 && id < 10 ? keys[id] : nullptr;
}

QVector<int> NumberInput::genRandomNumber()
{
    QVector<int> digits(10);
    std::iota(digits.begin(), digits.end(), 0);
    // Shuffling a full set keeps each digit reachable; ten separate draws could repeat one and
    // lose another.
    std::shuffle(digits.begin(), digits.end(), *QRandomGenerator::global());
    return digits;
}

void NumberInput::setContent(int id)
{
    Edit* edit = currentTouchEdit();
    if (!edit || id < 0 || id >= 10)
        return;
    // The digit comes from the key's text, as the id names only the place: on a shuffled pad key 0
    // may add 7.
    edit->addValue(keys[id]->text(), replace);
    replace = false;
}

void NumberInput::eraseContent()
{
    if (Edit* edit = currentTouchEdit())
        edit->deleteValue(replace);
}

void NumberInput::eraseAll()
{
    if (Edit* edit = currentTouchEdit()) {
        edit->setText(QString());
        edit->setCursorPosition(0);
    }
    // A box still holding 45 would otherwise grow to 453 at the next 3, though the field looks
    // blank.
    replace = true;
}

void NumberInput::HideUpdate()
{
    if (isVisible()) {
        hide();
        if (QWidget* screen = PanelState::current().mainScreen)
            screen->update();
    }
    // With the password box up, its own check follows and the focus stays. Otherwise clearing the
    // focus below sets off a limit field's range check, even if the pad was already hidden.
    if (gpPasswordBox && gpPasswordBox->isVisible()) {
        emit chkpassword();
        return;
    }
    if (Edit* edit = currentTouchEdit())
        edit->clearFocus();
}

void NumberInput::paintEvent(QPaintEvent* e)
{
    paintKeypad(this, e);
}

void NumberInput::showEvent(QShowEvent* e)
{
    Edit* edit = currentTouchEdit();
    if (edit && edit->echoMode() == QLineEdit::Password) {
        const QVector<int> digits = genRandomNumber();
        for (int i = 0; i < 10; ++i)
            keys[i]->setCaption(QString::number(digits[i]));
    } else {
        for (int i = 0; i < 10; ++i)
            keys[i]->setCaption(QStringLiteral("%1").arg((i + 1) % 10));
    }
    // The keys' captions and font size in the language in force: the keypad may have been made
    // before the parameters named the language.
    confirmButton->setCaption(gaLanStr[121][gLan]);
    backspaceButton->setCaption(gaLanStr[157][gLan]);
    QWidget::showEvent(e);
}
