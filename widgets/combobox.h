#ifndef COMBOBOX_H
#define COMBOBOX_H

#include <QComboBox>

class QListView;

// Drop-down list of the touch screens: never takes the keyboard focus, reports every press
// with clicked() and lets the caller size the popup items.
class ComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Replaces the style sheet with the popup item height rule.
    void setItemHeight(int height);
    // Fixes the width of the popup list.
    void setItemWidth(int width);

signals:
    void clicked();

private:
    QListView* listView;
};

#endif // COMBOBOX_H
