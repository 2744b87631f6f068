#ifndef MULCHECKBOX_H
#define MULCHECKBOX_H

#include <QComboBox>

class QListWidget;

// Combo box whose popup is a list of check boxes.
class MulCheckbox : public QComboBox
{
    Q_OBJECT
public:
    explicit MulCheckbox(QWidget* parent);

    void addChkItem(const QString& text, bool checked);
    QListWidget* list() const { return listWidget; }

private:
    QListWidget* listWidget;
};

#endif // MULCHECKBOX_H
