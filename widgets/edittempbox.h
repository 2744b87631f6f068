#ifndef EDITTEMPBOX_H
#define EDITTEMPBOX_H

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class EditTempParam;

// Range box: caption, editable lower limit, current value, editable upper limit. Both limits are
// kept inside [limit minimum, limit maximum] when their field loses the focus.
class EditTempBox : public QWidget
{
    Q_OBJECT
public:
    EditTempBox(int limitMinimum, int limitMaximum, int, int, QWidget* parent, const QString& caption,
                QString unit, int type, int divisor);
    ~EditTempBox() override;

    void setValue(int v);
    bool judgeValue() const;
    void setMinValue(int v);
    void setMaxValue(int v);
    void setValueRange(int lower, int upper);
    void setValueRange();
    int getMinValue() const;
    int getMaxValue() const;
    int limitMaximum() const { return limitMax; }
    bool checkFocus(QLineEdit* field) const;

    EditTempParam* lowerField() const { return lowerEdit; }
    EditTempParam* upperField() const { return upperEdit; }
    QLabel* valueText() const { return valueLabel; }

public slots:
    void CheckRange();

private:
    void showLimit(EditTempParam* field, int v);

    QLabel* caption;
    QHBoxLayout* row;
    int limitMin;
    int limitMax;
    int currentValue;
    int divisor;
    int displayType;
    QString captionText;
    EditTempParam* upperEdit;
    EditTempParam* lowerEdit;
    int lowerLimit;
    int upperLimit;
    QLabel* valueLabel;
};

#endif // EDITTEMPBOX_H
