#ifndef CHECKBOX_H
#define CHECKBOX_H

#include <QCheckBox>

// Check box of the settings pages with a value of 0 or 1 and a 32 x 32 indicator.
class CheckBox : public QCheckBox
{
    Q_OBJECT
public:
    CheckBox(QWidget* parent, const QString& text);

    int value() const;     // 1 when checked
    void setValue(int v);  // checked when v is not 0
};

#endif // CHECKBOX_H
