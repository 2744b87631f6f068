#ifndef EDITDATETIME_H
#define EDITDATETIME_H

#include <QDateTime>
#include <QWidget>

class QDateEdit;
class QLabel;
class QTimeEdit;

// Date and time editor of the time box: a title, a date editor and a time editor stepped with
// their arrows. setSysDateTime() sets the system and hardware clocks from them.
class EditDateTime : public QWidget
{
    Q_OBJECT
public:
    EditDateTime(const QString& title, QWidget* parent);
    ~EditDateTime() override;

    // Loads the current date and time into the editors.
    void ShowDateTime();
    // Sets the system clock ("date -s") and then the hardware clock ("hwclock --systohc").
    void setSysDateTime();

    QDateEdit* dateEditor() const { return dateEdit; }
    QTimeEdit* timeEditor() const { return timeEdit; }
    QDateTime dateTime() const { return value; }

private:
    QDateEdit* dateEdit;
    QTimeEdit* timeEdit;
    QLabel* title;
    QDateTime value;
};

#endif // EDITDATETIME_H
