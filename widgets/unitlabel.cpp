/*
 * Puts a unit caption inside a line edit and can shift it beside the value.
 */
#include "widgets/unitlabel.h"

#include "widgets/toolkitfont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

QLabel* attachUnitLabel(QLineEdit* edit, const QString& text, int fontSize)
{
    auto* unit = new QLabel(text, edit);
    unit->setFont(toolkitFont(fontSize));
    // Reckons fontSize pixels per character plus 10: two characters at 20 give 50.
    unit->setFixedSize(text.length() * fontSize + 10, 50);
    unit->setAlignment(Qt::AlignCenter);
    edit->setTextMargins(0, 0, unit->width(), 0);
    auto* layout = new QHBoxLayout(edit);
    layout->addStretch();
    layout->addWidget(unit);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return unit;
}

int placeUnitLabel(QLineEdit* edit, QLabel* unit, const QString& valueText, int fontSize)
{
    // Centres value and unit as a pair: edit 300, unit 50, four characters at 20 give (300 - 50 +
    // 40) / 2 = 145.
    const int x = (edit->width() - unit->width() + int(valueText.length() * fontSize * 0.5)) / 2;
    unit->move(x, 1);
    return x;
}
