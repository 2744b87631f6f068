/*
 * Sets up a 750 x 370 ChooseBox with a date-time editor and paints only its background.
 */
#include "widgets/modifytimewidget.h"

#include "app/globals.h"
#include "widgets/boxgeometry.h"
#include "widgets/colorbutton.h"
#include "widgets/editdatetime.h"

#include <QPainter>

ModifyTimeWidget::ModifyTimeWidget(QWidget* parent) : ChooseBox(parent, 750, 370)
{
    dateTimeEditor = new EditDateTime(QString(), this);
    dateTimeEditor->setGeometry(0, 50, 280, 60);
    // Set before use: the two setCaption calls below look up their texts through these ids.
    yesCaption = 121;
    noCaption = 124;
    yes->setCaption(gaLanStr[yesCaption][gLan]);
    no->setCaption(gaLanStr[noCaption][gLan]);
}

void ModifyTimeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBoxBackground(painter, this);
}
