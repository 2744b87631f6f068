/*
 * Filters the events of the combo box and of its line edit in one place, to control text
 * selection, the Return key and the press signal. The style sheet is rebuilt at each resize
 * because the arrow's size follows the box's height.
 */
#include "widgets/ccomp_editcombobox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>

CComp_EditComboBox::CComp_EditComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setLineEdit(new QLineEdit(this));
    setItemDelegate(new QStyledItemDelegate(this));
    installEventFilter(this);
    // The filter sits on this very line edit, so setLineEdit() has to come first; a line edit set
    // later would need the filter installed again.
    lineEdit()->installEventFilter(this);
}

bool CComp_EditComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == this || watched == lineEdit()) && event->type() == QEvent::FocusIn) {
        QLineEdit* edit = lineEdit();
        edit->selectAll();
        edit->setFocus();
        // A mouse press that brings the focus goes on to place the cursor and drops the selection.
        // The zero timer selects again once that event has been handled.
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    if (watched == this) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QLatin1String("\r"))
            return true;
        if (event->type() == QEvent::MouseButtonPress)
            emit click();
    }
    return QComboBox::eventFilter(watched, event);
}

void CComp_EditComboBox::resizeEvent(QResizeEvent* e)
{
    // Leaves 2 px above and below for the border: a 40 px high box gets a 36 x 36 arrow.
    const int s = height() - 4;
    setStyleSheet(
        QStringLiteral("QComboBox {color:black;font-size:20px;padding: 0 5px 0 5px;background: #ffffff;border:1px solid "
                       "#DCE4EC;border-radius: 4px;margin:0;combobox-popup:0;}"
                       "QComboBox::drop-down{padding: 0px 3px 0px 3px;width: %1px;height: %1px;border-style:none;}"
                       "QComboBox::down-arrow{width: %1px;height: %1px;image:url(:/go-down.png);}"
                       "QComboBox:hover{border:2px solid #3498DB;}"
                       "QComboBox:!hover{border:2px solid #DCE4EC;}"
                       "QComboBox::drop-down:hover{background-color: #DCE4EC;}"
                       "QComboBox::down-arrow:on{image: url(:/go-up.png);}"
                       "QComboBox QAbstractItemView {border: 2px solid #3498DB;selection-background-color: #3498DB;}"
                       "QComboBox QAbstractItemView::item:hover {color: white;background-color: "
                       "#3498DB;selection-background-color: #3498DB;}"
                       "QComboBox QAbstractItemView::item:!hover {color: black;background-color: "
                       "white;selection-background-color: #3498DB;}")
            .arg(s));
    QComboBox::resizeEvent(e);
}
