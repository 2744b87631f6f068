#ifndef CCOMP_MOREDIALOG_H
#define CCOMP_MOREDIALOG_H

#include <QDialog>

class QLabel;
class QVBoxLayout;

// Choice dialog: a title bar, a message and a column of buttons added one by one; a click
// reports the button's caption and accepts.
class CComp_MoreDialog : public QDialog
{
    Q_OBJECT
public:
    CComp_MoreDialog(const QString& title, QWidget* parent);

    void addBtn(const QString& text);
    QLabel* messageLabel() const { return message; }

signals:
    void sigClick(const QString& text);

private:
    QLabel* message;
    QLabel* title;
    QVBoxLayout* buttonColumn;
};

#endif // CCOMP_MOREDIALOG_H
