#ifndef COMBOBOX_H
#define COMBOBOX_H

#include <QComboBox>

class QListView;

// Drop-down list of the touch screens: never takes the keyboard focus, reports every press
// with clicked() and lets the caller size the popup items. Its list opens under the box (above
// it where the screen has no room below), whatever item is current, so a finger finds an item
// where it found it before; it shows the box's font and the style sheet rules the box has when
// it opens.
class ComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Gives the rows of the popup list this height; the style sheet stays as it is.
    void setItemHeight(int height);
    // Fixes the width of the popup list.
    void setItemWidth(int width);

    void showPopup() override;

signals:
    void clicked();

private:
    QListView* listView;
    int itemHeight = 0;
};

#endif // COMBOBOX_H
