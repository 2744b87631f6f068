/*
 * Styles a check box through palette, font and sheet, and maps its state to an integer and back.
 */
#include "widgets/checkbox.h"

#include "widgets/toolkitfont.h"

CheckBox::CheckBox(QWidget* parent, const QString& text) : QCheckBox(text, parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::WindowText, Qt::yellow);
    setPalette(pal);
    setFont(toolkitFont(28));
    setStyleSheet(QStringLiteral("QCheckBox::indicator {width: %1px; height: %2px;} QCheckBox::indicator:checked "
                                 "{border-radius:5px; background:white; border-image: url(./images/check.png);}")
                      .arg(32)
                      .arg(32));
}

int CheckBox::value() const
{
    return isChecked() ? 1 : 0;
}

void CheckBox::setValue(int v)
{
    // Any value but 0 ends up as 1: after setValue(5), value() returns 1.
    setChecked(v != 0);
}
