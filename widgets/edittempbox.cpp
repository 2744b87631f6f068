/*
 * Shows a current value between two editable limits and keeps all three as plain integers; the
 * divisor acts on the display alone. Typing in a field comes back through setMinValue or
 * setMaxValue, which store the limit as it is. When a field loses the focus, CheckRange bounds
 * both limits and writes them back to the fields.
 */
#include "widgets/edittempbox.h"

#include "widgets/edittempparam.h"
#include "widgets/toolkitfont.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QLabel* makeLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedSize(135, 50);
    label->setFont(toolkitFont(27));
    QPalette pal = label->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, Qt::black);
    label->setPalette(pal);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

EditTempBox::EditTempBox(int limitMinimum, int limitMaximum, int, int, QWidget* parent, const QString& captionText,
                         QString unit, int type, int divisor)
    : QWidget(parent), limitMin(limitMinimum), limitMax(limitMaximum), currentValue(0), divisor(divisor),
      displayType(type), captionText(captionText), lowerLimit(0), upperLimit(0)
{
    caption = makeLabel(captionText, this);
    valueLabel = makeLabel(QString(), this);

    upperEdit = new EditTempParam(0x9, unit, this);
    lowerEdit = new EditTempParam(0x9, unit, this);
    for (EditTempParam* field : {upperEdit, lowerEdit}) {
        field->setFixedSize(150, 50);
        field->setFrame(true);
        field->setFont(toolkitFont(27));
        connect(field, &EditTempParam::focusOut, this, &EditTempBox::CheckRange);
    }

    row = new QHBoxLayout(this);
    row->addWidget(caption);
    row->addWidget(lowerEdit);
    row->addWidget(valueLabel);
    row->addWidget(upperEdit);
    row->setSpacing(10);
    row->setSizeConstraint(QLayout::SetFixedSize);
}

EditTempBox::~EditTempBox() = default;

void EditTempBox::setValue(int v)
{
    currentValue = v;
    // Type 0 shows the integer, type 2 the quotient with up to six significant digits: 365 with
    // divisor 10 reads 36.5. With another type the text stays as it was.
    if (displayType == 0)
        valueLabel->setText(QString::number(v));
    else if (displayType == 2)
        valueLabel->setText(QString::number(double(v) / divisor, 'g', 6));
}

bool EditTempBox::judgeValue() const
{
    return lowerLimit <= currentValue && currentValue <= upperLimit;
}

void EditTempBox::showLimit(EditTempParam* field, int v)
{
    if (displayType == 0)
        field->Edit::setValue(v);
    else if (displayType == 2)
        field->Edit::setValue(double(v) / divisor);
}

void EditTempBox::setMinValue(int v)
{
    // No bounding here: with a minimum of 20, the 3 typed on the way to 35 would at once become
    // 20.
    lowerLimit = v;
    showLimit(lowerEdit, v);
}

void EditTempBox::setMaxValue(int v)
{
    upperLimit = v;
    showLimit(upperEdit, v);
}

void EditTempBox::setValueRange(int lower, int upper)
{
    lowerLimit = lower;
    upperLimit = upper;
    setValueRange();
}

void EditTempBox::setValueRange()
{
    showLimit(lowerEdit, lowerLimit);
    showLimit(upperEdit, upperLimit);
}

int EditTempBox::getMinValue() const
{
    return lowerLimit;
}

int EditTempBox::getMaxValue() const
{
    return upperLimit;
}

bool EditTempBox::checkFocus(QLineEdit* field) const
{
    // Compares pointers and does not ask about keyboard focus; EditTempParam takes false to mean
    // the lower limit.
    return field == upperEdit;
}

void EditTempBox::CheckRange()
{
    // Both limits are bounded, whichever field lost the focus; qBound expects limitMin not to
    // exceed limitMax.
    lowerLimit = qBound(limitMin, lowerLimit, limitMax);
    upperLimit = qBound(limitMin, upperLimit, limitMax);
    setValueRange();
}
