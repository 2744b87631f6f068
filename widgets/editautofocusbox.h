#ifndef EDITAUTOFOCUSBOX_H
#define EDITAUTOFOCUSBOX_H

#include <QWidget>

class Edit;

// Stepping editor: title, a step-down button, a number field (1..300) and a step-up button. It
// never changes the number itself; it reports ValueChange(-1 / 0 / 1, field value) and the
// receiver decides what a step means.
class EditAutoFocusBox : public QWidget
{
    Q_OBJECT
public:
    EditAutoFocusBox(QString title, QWidget* parent);

    void setBtnText(int which, QString subText, QString addText);
    Edit* field() const { return number; }

signals:
    void ValueChange(int type, int value);

private:
    Edit* number;
};

#endif // EDITAUTOFOCUSBOX_H
