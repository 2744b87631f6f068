#ifndef CCOMP_EDITCOMBOBOX_H
#define CCOMP_EDITCOMBOBOX_H

#include <QComboBox>

// Editable combo box that selects its whole text when it gets the focus, eats Return and
// reports presses with click().
class CComp_EditComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CComp_EditComboBox(QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void click();

protected:
    void resizeEvent(QResizeEvent* e) override;
};

#endif // CCOMP_EDITCOMBOBOX_H
