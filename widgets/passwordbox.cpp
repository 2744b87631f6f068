#include "widgets/passwordbox.h"

#include "app/globals.h"
#include "app/panelstate.h"
#include "app/servicecode.h"
#include "app/wizardpara.h"
#include "widgets/boxgeometry.h"
#include "widgets/colorbutton.h"
#include "widgets/edit.h"
#include "widgets/numberinput.h"
#include "widgets/toolkitfont.h"

#include <QPainter>

PasswordBox* gpPasswordBox = nullptr;

namespace {

QString text(int id)
{
    return gaLanStr[id][gLan];
}

} // namespace

PasswordBox::PasswordBox(QWidget* parent) : QDialog(parent, Qt::CustomizeWindowHint), wrongEntry(0)
{
    setGeometry(centredBoxRect(750, 370));

    // The keypad opens under the field, from its left edge to the box's right part: the two
    // buttons stand one above the other left of it, both to be pressed while it is up.
    confirm = new ColorButton(text(121), this, 3);
    confirm->setGeometry(12, 130, 220, 100);
    connect(confirm, &QPushButton::clicked, this, &PasswordBox::accept);

    cancel = new ColorButton(text(124), this, 3);
    cancel->setGeometry(12, 240, 220, 100);
    connect(cancel, &QPushButton::clicked, this, &PasswordBox::reject);

    field = new Edit(5, this, 1);
    field->setEchoMode(QLineEdit::Password);
    field->setFont(toolkitFont(27));
    placeField();
    connect(field, &QLineEdit::textChanged, this, &PasswordBox::SlotTextChanged);

    connectKeypad();
    hide();
}

void PasswordBox::placeField()
{
    field->setGeometry(245, 70, gLan == 3 ? 420 : 350, 50);
}

void PasswordBox::connectKeypad()
{
    // The keypad can be released and built anew; every opening makes sure the current one is wired.
    if (gpNumPad)
        connect(gpNumPad, &NumberInput::chkpassword, this, &PasswordBox::accept, Qt::UniqueConnection);
}

int PasswordBox::levelFor(const QString& entry, const QDateTime& now)
{
    if (entry == serviceCode(gpWPara ? gpWPara->isPswUsed : 0, now))
        return 2;
    // An empty entry is never a password, also not when none is stored.
    if (gpWPara && !entry.isEmpty() && entry == gpWPara->passwordText())
        return 1;
    return 0;
}

int PasswordBox::exec()
{
    if (isVisible()) {
        qWarning("a login was asked while the login box waits for one: refused");
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void PasswordBox::accept()
{
    const int level = levelFor(field->text(), clock ? clock() : QDateTime::currentDateTime());
    if (level > 0) {
        PanelState::current().loginLevel = level;
        wrongEntry = 0;
        field->setPlaceholderText(text(125));
        QDialog::accept();
        return;
    }
    wrongEntry = 2;
    PanelState::current().loginLevel = 0;
    field->setText(QString());
    field->setPlaceholderText(text(357));
}

void PasswordBox::SlotTextChanged(const QString& t)
{
    if (!t.isEmpty()) {
        field->setPlaceholderText(QString());
    } else if (wrongEntry == 2) {
        field->setPlaceholderText(text(357));
        wrongEntry = 0;
    } else {
        field->setPlaceholderText(text(125));
    }
}

void PasswordBox::showEvent(QShowEvent* e)
{
    setGeometry(centredBoxRect(750, 370));
    // Captions and the field's width in the language in force: the box may have been made before
    // the parameters named the language.
    confirm->setCaption(text(121));
    cancel->setCaption(text(124));
    placeField();
    field->setText(QString());
    field->setPlaceholderText(text(125));
    connectKeypad();
    bringBoxUp(this);
    QDialog::showEvent(e);
}

void PasswordBox::hideEvent(QHideEvent* e)
{
    if (Edit* edit = currentTouchEdit()) {
        edit->clearFocus();
        setCurrentTouchEdit(nullptr);
    }
    if (gpNumPad)
        gpNumPad->HideUpdate();
    QDialog::hideEvent(e);
}

void PasswordBox::mouseReleaseEvent(QMouseEvent*)
{
    // A touch on the free area only puts the keypad away; the entry is checked by the confirm
    // button or the keypad's confirm key.
    if (gpNumPad && gpNumPad->isVisible()) {
        gpNumPad->hide();
        if (QWidget* screen = PanelState::current().mainScreen)
            screen->update();
    }
}

void PasswordBox::setClock(std::function<QDateTime()> now)
{
    clock = std::move(now);
}

QVector<TextFit::Painted> PasswordBox::paintedTexts() const
{
    const QRect caption = gLan == 3 ? QRect(45, 75, 200, 40) : QRect(95, 75, 200, 40);
    return {TextFit::fit(text(356), caption, toolkitFont(40), Qt::AlignLeft | Qt::AlignVCenter)};
}

void PasswordBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (gpPixmapBG && !gpPixmapBG->isNull())
        painter.drawPixmap(rect(), *gpPixmapBG);
    painter.setPen(Qt::yellow);
    for (const TextFit::Painted& t : paintedTexts())
        TextFit::draw(painter, t);
    painter.setPen(QPen(Qt::white, 5));
    painter.drawRect(0, 0, width() - 2, height() - 2);
}
