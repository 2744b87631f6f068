/*
 * Turns keypad digits and backspace into arithmetic on the box's number and hands the result to
 * box->setValue; the code here never edits the field's own text. If there is a unit label, each
 * text change places it anew.
 */
#include "widgets/editparam.h"

#include "widgets/editbox.h"
#include "widgets/unitlabel.h"

#include <QLabel>

#include <limits>

EditParam::EditParam(int flags, QString unitText, EditBox* box) : Edit(flags, box, 1), box(box)
{
    if (!unitText.isEmpty()) {
        unit = attachUnitLabel(this, unitText, unitFontSize);
        connect(this, &QLineEdit::textChanged, this, &EditParam::ChangeLabelP);
    }
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignCenter);
}

void EditParam::addValue(QString key, bool replace)
{
    const int digit = key.toInt(nullptr, 10);
    if (replace) {
        box->setValue(digit);
        return;
    }
    // The grown value is clamped by the box; it must not wrap around on the way there.
    const qint64 grown = qint64(box->value()) * 10 + digit;
    box->setValue(int(qBound<qint64>(std::numeric_limits<int>::min(), grown, std::numeric_limits<int>::max())));
}

void EditParam::deleteValue(bool& emptied)
{
    Q_UNUSED(emptied);
    // Integer division drops the last digit: 57 gives 5, and 5 gives 0, so zero, not blank, is
    // handed over.
    box->setValue(box->value() / 10);
}

void EditParam::ChangeLabelP(QString text)
{
    if (!unit)
        return;
    labelX = placeUnitLabel(this, unit, text, unitFontSize);
}
