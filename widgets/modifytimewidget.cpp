#include "widgets/modifytimewidget.h"

#include "app/main.h"
#include "widgets/boxgeometry.h"
#include "widgets/colorbutton.h"
#include "widgets/editdatetime.h"

#include <QPainter>

ModifyTimeWidget::ModifyTimeWidget(QWidget* parent) : ChooseBox(parent, 750, 370)
{
    dateTimeEditor = new EditDateTime(QString(), this);
    dateTimeEditor->setGeometry(0, 50, 280, 60);
    yes->setText(gaLanStr[121][gLan]);
    no->setText(gaLanStr[124][gLan]);
}

void ModifyTimeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBoxBackground(painter, this);
}
