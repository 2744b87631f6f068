#include "editparam.h"

#include "editbox.h"
#include "toolkitfont.h"

#include <QHBoxLayout>
#include <QLabel>

#include <limits>

EditParam::EditParam(int flags, QString unitText, EditBox* box) : Edit(flags, box, 1), box(box)
{
    if (!unitText.isEmpty()) {
        unit = new QLabel(unitText, this);
        unit->setFont(toolkitFont(unitFontSize));
        unit->setFixedSize(unitText.length() * unitFontSize + 10, 50);
        unit->setAlignment(Qt::AlignCenter);
        setTextMargins(0, 0, unit->width(), 0);
        auto* layout = new QHBoxLayout(this);
        layout->addStretch();
        layout->addWidget(unit);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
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
    box->setValue(box->value() / 10);
}

void EditParam::ChangeLabelP(QString text)
{
    if (!unit)
        return;
    labelX = (width() - unit->width() + int(text.length() * unitFontSize * 0.5)) / 2;
    unit->move(labelX, 1);
}
