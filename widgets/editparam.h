#ifndef EDITPARAM_H
#define EDITPARAM_H

#include "widgets/edit.h"

class QLabel;
class EditBox;

// Number field of an EditBox: numeric keys and backspace change the box's raw value (value x 10
// + digit, value / 10) instead of the text, so the range check runs after every key.
class EditParam : public Edit
{
    Q_OBJECT
public:
    EditParam(int flags, QString unit, EditBox* box);

    void addValue(QString key, bool replace) override;
    void deleteValue(bool& emptied) override;

    QLabel* unitLabel() const { return unit; }
    int unitLabelX() const { return labelX; }

public slots:
    void ChangeLabelP(QString text);

private:
    EditBox* box;
    QLabel* unit = nullptr;
    int unitFontSize = 27;
    int labelX = 0;
};

#endif // EDITPARAM_H
