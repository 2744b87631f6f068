#ifndef MODIFYTIMEWIDGET_H
#define MODIFYTIMEWIDGET_H

#include "widgets/choosebox.h"

class EditDateTime;

// Time box of the system settings: a date-time editor with Confirm and Cancel.
class ModifyTimeWidget : public ChooseBox
{
    Q_OBJECT
public:
    explicit ModifyTimeWidget(QWidget* parent);

    EditDateTime* dateTimeEditor;
    // The box paints no text.
    QVector<TextFit::Painted> paintedTexts() const override { return {}; }

protected:
    void paintEvent(QPaintEvent* e) override;
};

#endif // MODIFYTIMEWIDGET_H
