#include "edittempparam.h"

#include "edittempbox.h"
#include "unitlabel.h"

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
    // The lower end is enforced when the field loses the focus; growing past the upper end stops
    // there, so a long entry cannot wrap around.
    const qint64 grown = qint64(limit) * 10 + digit;
    setLimit(int(qBound<qint64>(std::numeric_limits<int>::min(), grown, qMax(box->limitMaximum(), limit))));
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
