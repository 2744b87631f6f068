#include "widgets/combobox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QListView>
#include <QPointer>
#include <QProxyStyle>
#include <QStyledItemDelegate>

namespace {

// The box's style, whatever the panel's: its list drops down from the box instead of opening
// over the current item (where it would move with the current item under the finger).
class DropDownStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The one drop-down style of all boxes; the application owns it.
QStyle* dropDownStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new DropDownStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

// Rows of the box's item height (none set: as the style makes them).
class RowDelegate : public QStyledItemDelegate
{
public:
    RowDelegate(QObject* parent, const int& height) : QStyledItemDelegate(parent), height(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        return height > 0 ? QSize(size.width(), height) : size;
    }

private:
    const int& height;
};

} // namespace

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    installEventFilter(this);
    setFocusPolicy(Qt::NoFocus);
    setStyle(dropDownStyle());
    listView = new QListView(this);
    setView(listView);
    setItemDelegate(new RowDelegate(this, itemHeight));
}

bool ComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::MouseButtonPress)
        emit clicked();
    return QComboBox::eventFilter(watched, event);
}

void ComboBox::setItemHeight(int height)
{
    itemHeight = height;
    listView->doItemsLayout();
}

void ComboBox::setItemWidth(int width)
{
    listView->setFixedWidth(width);
}

void ComboBox::showPopup()
{
    // The list was polished when it was made, under the style the box had then (a parent's style
    // sheet polishes it at once); a font or style sheet given to the box later reaches it only
    // when it is polished again.
    listView->setFont(font());
    listView->style()->unpolish(listView);
    listView->style()->polish(listView);
    listView->doItemsLayout();
    QComboBox::showPopup();
}
