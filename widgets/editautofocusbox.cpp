/*
 * Builds a row of title, two step buttons and a number field, and turns clicks and the field's
 * loss of focus into ValueChange. The number sent is read from the field at that moment, so a
 * receiver has to write the new number back through field() for repeated steps to add up.
 */
#include "widgets/editautofocusbox.h"

#include "widgets/colorbutton.h"
#include "widgets/edit.h"
#include "widgets/toolkitfont.h"

#include <QHBoxLayout>
#include <QLabel>

EditAutoFocusBox::EditAutoFocusBox(QString titleText, QWidget* parent) : QWidget(parent)
{
    auto* title = new QLabel(titleText, this);
    title->setFixedSize(160, 50);
    title->setFont(toolkitFont(27));
    QPalette pal = title->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, Qt::yellow);
    title->setPalette(pal);

    auto* sub = new ColorButton(tr("缩小"), this, 3);
    sub->setFixedSize(270, 50);
    sub->SetRepeat();
    sub->setObjectName(QStringLiteral("pCBtnSub"));
    connect(sub, &QPushButton::clicked, this, [this] { emit ValueChange(-1, number->value()); });

    // 0x9 is NumPad with InGrandParent, so the keypad opens in this box's parent.
    number = new Edit(0x9, this, 1);
    number->setFixedSize(150, 50);
    number->setFont(toolkitFont(27));
    number->setFrame(true);
    number->setAlignment(Qt::AlignCenter);
    // The clamp leaves an empty field alone, so ValueChange can still carry 0.
    number->setRange(1, 300);
    connect(number, &Edit::focusOut, this, [this] { emit ValueChange(0, number->value()); });

    auto* add = new ColorButton(tr("放大"), this, 3);
    add->setFixedSize(270, 50);
    add->SetRepeat();
    add->setObjectName(QStringLiteral("pCBtnAdd"));
    connect(add, &QPushButton::clicked, this, [this] { emit ValueChange(1, number->value()); });

    auto* row = new QHBoxLayout(this);
    row->addWidget(title);
    row->addWidget(sub);
    row->addWidget(number);
    row->addWidget(add);
    row->setSpacing(10);
    row->setSizeConstraint(QLayout::SetFixedSize);
}

void EditAutoFocusBox::setBtnText(int which, QString subText, QString addText)
{
    // Bit 0x1 selects the step-down button and 0x2 the step-up one; 3 changes both. The lookup
    // depends on the object names given in the constructor.
    if (which & 0x1) {
        if (auto* b = findChild<QPushButton*>(QStringLiteral("pCBtnSub")))
            b->setText(subText);
    }
    if (which & 0x2) {
        if (auto* b = findChild<QPushButton*>(QStringLiteral("pCBtnAdd")))
            b->setText(addText);
    }
    update();
}
