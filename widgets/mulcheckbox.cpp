/*
 * Shares one list widget as the combo box's model and popup view, so each row can carry a check
 * box.
 */
#include "widgets/mulcheckbox.h"

#include <QCheckBox>
#include <QListWidget>
#include <QStyledItemDelegate>

MulCheckbox::MulCheckbox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new QStyledItemDelegate(this));
    listWidget = new QListWidget(this);
    // Model first: a list widget takes no other model from setView.
    setModel(listWidget->model());
    setView(listWidget);
}

void MulCheckbox::addChkItem(const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(listWidget);
    auto* box = new QCheckBox(text, listWidget);
    box->setFixedWidth(200);
    box->setChecked(checked);
    listWidget->setItemWidget(item, box);
}
