#ifndef CHOOSECALINUMWIDGET_H
#define CHOOSECALINUMWIDGET_H

#include "widgets/choosebox.h"

class ComboBox;

// Choice of the number of touch-calibration points (4, 9 or 25) with YES and NO.
class ChooseCaliNumWidget : public ChooseBox
{
    Q_OBJECT
public:
    explicit ChooseCaliNumWidget(QWidget* parent);

    ComboBox* pointCountList;
    TextFit::Painted paintedQuestion(const QString& text) const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};

#endif // CHOOSECALINUMWIDGET_H
