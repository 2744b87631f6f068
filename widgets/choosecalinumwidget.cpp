/*
 * Adds a list of point counts to the yes/no box and moves the question to a strip above it. exec()
 * still returns only yes or no, so the caller reads the count from pointCountList.
 */
#include "widgets/choosecalinumwidget.h"

#include "widgets/boxgeometry.h"
#include "widgets/combobox.h"
#include "widgets/toolkitfont.h"

#include <QPainter>

ChooseCaliNumWidget::ChooseCaliNumWidget(QWidget* parent) : ChooseBox(parent, 750, 370)
{
    pointCountList = new ComboBox(this);
    pointCountList->setFont(toolkitFont(33));
    // The base constructor has already fixed the size at 750 x 370, so the list starts at 275, 122
    // and ends above the buttons, which begin at 235.
    pointCountList->setGeometry((width() - 200) / 2, height() / 4 + 30, 200, 50);
    pointCountList->setFixedSize(200, 50);
    pointCountList->setItemHeight(50);
    pointCountList->addItems({QStringLiteral(" 4 "), QStringLiteral(" 9 "), QStringLiteral(" 25 ")});
}

TextFit::Painted ChooseCaliNumWidget::paintedQuestion(const QString& text) const
{
    return TextFit::fit(text, QRect(50, 50, width(), 50), toolkitFont(40), Qt::AlignCenter);
}

void ChooseCaliNumWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBoxBackground(painter, this);
    painter.setPen(Qt::red);
    TextFit::draw(painter, paintedQuestion(question));
    paintBoxFrame(painter, this);
}
