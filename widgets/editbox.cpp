/*
 * Keeps an integer in rawValue and shows it in a field between step buttons. The buttons and
 * setValue change rawValue and then call CheckRange, which clamps it, writes the field and emits
 * valueChanged. The field's text is never read here: a typed number has to be handed in through
 * setInputValue or setValue.
 */
#include "widgets/editbox.h"

#include "widgets/colorbutton.h"
#include "widgets/editparam.h"
#include "widgets/toolkitfont.h"

#include <QHBoxLayout>
#include <QLabel>

#include <limits>

namespace {

QString stepCaption(const char* pattern, int step, int divisor)
{
    // The cast avoids integer division: step 5 with divisor 10 gives "+ 0.5", not "+ 0".
    return QString::fromLatin1(pattern).arg(QString::number(double(step) / divisor, 'g', 6));
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, color);
    widget->setPalette(pal);
}

} // namespace

EditBox::EditBox(int minimum, int maximum, QWidget* parent, const QString& captionText, QString unit, int type,
                 int divisor)
    : QWidget(parent), minimum(minimum), maximum(maximum), rawValue(0), use0(false), divisor(divisor),
      displayType(type), captionText(captionText)
{
    caption = new QLabel(captionText, this);
    caption->setFixedSize(160, 50);
    caption->setFont(toolkitFont(27));
    setTextColor(caption, Qt::yellow);

    plusOne = new ColorButton(stepCaption("+ %1", 1, divisor), this, 3);
    minusOne = new ColorButton(stepCaption("- %1", 1, divisor), this, 3);
    plusFive = new ColorButton(stepCaption("+ %1", 5, divisor), this, 3);
    minusFive = new ColorButton(stepCaption("- %1", 5, divisor), this, 3);
    for (ColorButton* b : {plusOne, minusOne, plusFive, minusFive}) {
        b->setFixedSize(130, 50);
        b->SetRepeat();
    }
    connect(plusOne, &QPushButton::clicked, this, &EditBox::AddOne);
    connect(minusOne, &QPushButton::clicked, this, &EditBox::SubOne);
    connect(plusFive, &QPushButton::clicked, this, &EditBox::AddFive);
    connect(minusFive, &QPushButton::clicked, this, &EditBox::SubFive);

    valueField = new EditParam(0x9, unit, this);
    valueField->setFixedSize(150, 50);
    valueField->setFrame(true);
    valueField->setFont(toolkitFont(27));
    // Leaving the field rewrites it from rawValue, so typed text that was not handed in before is
    // replaced by the old value.
    connect(valueField, &Edit::focusOut, this, &EditBox::CheckRange);

    row = new QHBoxLayout(this);
    row->addWidget(caption);
    row->addWidget(minusFive);
    row->addWidget(minusOne);
    row->addWidget(valueField);
    row->addWidget(plusOne);
    row->addWidget(plusFive);
    row->setSpacing(10);
    row->setSizeConstraint(QLayout::SetFixedSize);
}

EditBox::~EditBox() = default;

void EditBox::AddOne()
{
    if (rawValue < std::numeric_limits<int>::max())
        ++rawValue;
    CheckRange();
}

void EditBox::SubOne()
{
    if (rawValue > std::numeric_limits<int>::min())
        --rawValue;
    CheckRange();
}

void EditBox::AddFive()
{
    // The sum is formed in 64 bits because adding 5 near the top of int would overflow before the
    // clamp could act.
    rawValue = int(qMin<qint64>(qint64(rawValue) + 5, std::numeric_limits<int>::max()));
    CheckRange();
}

void EditBox::SubFive()
{
    rawValue = int(qMax<qint64>(qint64(rawValue) - 5, std::numeric_limits<int>::min()));
    CheckRange();
}

int EditBox::value() const
{
    return rawValue;
}

// Stores without clamping, display or signal; value() may be out of range until the next
// CheckRange.
void EditBox::setInputValue(int v)
{
    rawValue = v;
}

void EditBox::setValue(int v)
{
    rawValue = v;
    CheckRange();
}

void EditBox::CheckRange()
{
    if (rawValue < minimum) {
        // With use0 on, 0 is allowed below the minimum. For a minimum of 5, SubFive from 5 gives 0
        // and stays there, while SubOne gives 4 and returns to 5.
        if (!(rawValue == 0 && use0))
            rawValue = minimum;
    } else if (rawValue > maximum) {
        rawValue = maximum;
    }

    // Display type 2 with divisor 10 shows 25 as "2.5"; types other than 0 and 2 leave the field
    // untouched. The qualified call picks Edit's setValue whatever EditParam declares.
    if (displayType == 0)
        valueField->Edit::setValue(rawValue);
    else if (displayType == 2)
        valueField->Edit::setValue(double(rawValue) / divisor);

    // Emitted even when the value is unchanged, so a receiver that calls setValue on this box
    // unconditionally would recurse without end.
    emit valueChanged(rawValue);
}

void EditBox::setText(const QString& text)
{
    caption->setText(text);
}

int EditBox::getType() const
{
    return displayType;
}

void EditBox::setUse0(bool on)
{
    use0 = on;
}

void EditBox::setLabelColor(QColor color)
{
    setTextColor(caption, color);
}

// Narrows the row to caption, -1, field and +1. Hidden buttons take no room in the layout, so the
// widths with spacing fall from 880 to 430 pixels.
void EditBox::setSampleMode()
{
    caption->setFixedWidth(120);
    minusOne->setFixedWidth(90);
    plusOne->setFixedWidth(90);
    valueField->setFixedWidth(100);
    minusFive->hide();
    plusFive->hide();
}

void EditBox::setSampleShow()
{
    for (ColorButton* b : {plusOne, minusOne, plusFive, minusFive})
        b->hide();
}
