#ifndef EDITTEMPPARAM_H
#define EDITTEMPPARAM_H

#include "widgets/edit.h"

class QLabel;
class EditTempBox;

// Limit field of an EditTempBox: numeric keys and backspace change the box's lower or upper limit
// (the one this field shows); the limit is brought into range when the field loses the focus.
class EditTempParam : public Edit
{
    Q_OBJECT
public:
    EditTempParam(int flags, QString unit, EditTempBox* box);

    void addValue(QString key, bool replace) override;
    void deleteValue(bool& emptied) override;

    QLabel* unitLabel() const { return unit; }

signals:
    void focusOut();

public slots:
    void ChangeLabelP(QString text);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void setLimit(int v);

    EditTempBox* box;
    QLabel* unit = nullptr;
    int unitFontSize = 27;
    int labelX = 0;
};

#endif // EDITTEMPPARAM_H
