#include "widgets/edittempparam.h"

#include "widgets/edittempbox.h"
#include "widgets/unitlabel.h"

#include <QLabel>

#include <limits>

EditTempParam::EditTempParam(int flags, QString unitText, EditTempBox* box) : Edit(flags, box, 1), box(box)
{
    if (!unitText.isEmpty()) {
        unit = attachUnitLabel(this, unitText, unitFontSize);
        connect(this, &QLineEdit::textChanged, this, &EditTempParam::ChangeLabelP);
    }
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignCenter);
}

void EditTempParam::setLimit(int v)
{
    if (box->checkFocus(this))
        box->setMaxValue(v);
    else
        box->setMinValue(v);
}

void EditTempParam::addValue(QString key, bool replace)
{
    const int digit = key.toInt(nullptr, 10);
    const int limit = box->checkFocus(this) ? box->getMaxValue() : box->getMinValue();
    if (replace) {
        setLimit(digit);
        return;
    }
    // No clamping while typing: the limit range is enforced when the field loses the focus. A
    // digit that would take the number past the integer range is not taken, so a long entry
    // cannot wrap around.
    const qint64 grown = qint64(limit) * 10 + digit;
    if (grown > std::numeric_limits<int>::max() || grown < std::numeric_limits<int>::min())
        return;
    setLimit(int(grown));
}

void EditTempParam::deleteValue(bool& emptied)
{
    Q_UNUSED(emptied);
    setLimit((box->checkFocus(this) ? box->getMaxValue() : box->getMinValue()) / 10);
}

void EditTempParam::ChangeLabelP(QString text)
{
    if (!unit)
        return;
    labelX = placeUnitLabel(this, unit, text, unitFontSize);
}

void EditTempParam::focusInEvent(QFocusEvent* e)
{
    Edit::focusInEvent(e);
}

void EditTempParam::focusOutEvent(QFocusEvent* e)
{
    emit focusOut();
    Edit::focusOutEvent(e);
}
